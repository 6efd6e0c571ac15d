// The example classes' registration: one declaration per class in its body,
// one line per published member here.
#include "tests/platform/classes/samples.h"

#include "platform/classes/typinfo.h"

namespace velmora::sample {

VELMORA_PUBLISHED(TSampleFont) {
    r.Property(u"Name", &TSampleFont::GetName, &TSampleFont::SetName);
    r.Property(u"Size", &TSampleFont::GetSize, &TSampleFont::SetSize).Default(8);
}

void TSampleFont::Assign(TPersistent* Source) {
    if (auto* f = dynamic_cast<TSampleFont*>(Source)) {
        FName = f->FName;
        FSize = f->FSize;
        return;
    }
    TPersistent::Assign(Source);
}

VELMORA_PUBLISHED(TSampleShape) {
    r.Property(u"Caption", &TSampleShape::GetCaption, &TSampleShape::SetCaption);
    r.Property(u"Width", &TSampleShape::GetWidth, &TSampleShape::SetWidth).Default(64);
    r.Property(u"Align", &TSampleShape::GetAlign, &TSampleShape::SetAlign).Default(saNone);
    r.Property(u"Options", &TSampleShape::GetOptions, &TSampleShape::SetOptions).Default(TSampleOptions{soFramed});
    r.Property(u"Visible", &TSampleShape::GetVisible, &TSampleShape::SetVisible).Default(true);
    r.Property(u"Ratio", &TSampleShape::GetRatio, &TSampleShape::SetRatio);
    r.Property(u"Price", &TSampleShape::GetPrice, &TSampleShape::SetPrice);
    r.Property(u"Big", &TSampleShape::GetBig, &TSampleShape::SetBig);
    r.Property(u"Initial", &TSampleShape::GetInitial, &TSampleShape::SetInitial).Default(u'A');
    r.Property(u"Font", &TSampleShape::GetFont, &TSampleShape::SetFont);
    r.Property(u"Buddy", &TSampleShape::GetBuddy, &TSampleShape::SetBuddy);
    r.Property(u"Hint", &TSampleShape::GetHint, &TSampleShape::SetHint).Stored(&TSampleShape::IsHintStored);
    r.Property(u"Area", &TSampleShape::GetArea);
    r.Property(u"Code", &TSampleShape::GetCode, &TSampleShape::SetCode);
    r.Property(u"ShortName", &TSampleShape::GetShortName, &TSampleShape::SetShortName).Type(TypeInfoShortString());
    r.Property(u"Stamp", &TSampleShape::GetStamp, &TSampleShape::SetStamp).Type(TypeInfoDateTime());
    r.Property(u"Count", &TSampleShape::FCount);
    r.Property(u"Secret", &TSampleShape::GetSecret, &TSampleShape::SetSecret).Public();
    r.Event(u"OnChange", &TSampleShape::OnChange);
    r.Method(u"Clicked", &TSampleShape::Clicked);
    r.Method(u"Describe", &TSampleShape::Describe);
}

TSampleShape::TSampleShape(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TSampleFont>()) {}

TSampleShape::~TSampleShape() = default;

void TSampleShape::SetBuddy(TSampleShape* v) {
    if (FBuddy == v) return;
    if (FBuddy) FBuddy->RemoveFreeNotification(this);
    FBuddy = v;
    if (v) v->FreeNotification(this);
}

void TSampleShape::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FBuddy) FBuddy = nullptr;
}

void TSampleShape::Clicked(TObject*) { ++Clicks; }

String TSampleShape::Describe(const String& Prefix, Integer Times) const {
    String out;
    for (Integer i = 0; i < Times; ++i) out += Prefix + FCaption;
    return out;
}

VELMORA_PUBLISHED(TSampleCircle) {
    r.Property(u"Width", &TSampleCircle::GetWidth, &TSampleCircle::SetWidth).Default(100);
    r.Property(u"Radius", &TSampleCircle::GetRadius, &TSampleCircle::SetRadius);
}

} // namespace velmora::sample

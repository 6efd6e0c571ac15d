// The example classes' registration: one declaration per class in its body,
// one line per published member here.
#include "tests/platform/classes/samples.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"
#include "platform/rtl/casing.h"

namespace velmora::sample {

VELMORA_PUBLISHED(TSampleFont) {
    r.Property(u"Name", &TSampleFont::GetName, &TSampleFont::SetName);
    // The default repeats FSize's initializer, so a new font starts at its declared default;
    // change the two together.
    r.Property(u"Size", &TSampleFont::GetSize, &TSampleFont::SetSize).Default(8);
}

// TSampleShape::SetFont relies on this to copy into the font the shape owns. A source of another
// class, or null, fails the cast and is left to TPersistent::Assign.
void TSampleFont::Assign(TPersistent* Source) {
    if (auto* f = dynamic_cast<TSampleFont*>(Source)) {
        FName = f->FName;
        FSize = f->FSize;
        return;
    }
    TPersistent::Assign(Source);
}

VELMORA_PUBLISHED(TSampleItem) {
    r.Property(u"Label", &TSampleItem::GetLabel, &TSampleItem::SetLabel);
    r.Property(u"Value", &TSampleItem::GetValue, &TSampleItem::SetValue).Default(0);
}

// Copies the fields directly, so SetLabel and its Changed(false) call are bypassed.
void TSampleItem::Assign(TPersistent* Source) {
    if (auto* i = dynamic_cast<TSampleItem*>(Source)) {
        FLabel = i->FLabel;
        FValue = i->FValue;
        return;
    }
    TCollectionItem::Assign(Source);
}

// The defaults declared here match the member initializers in the class, such as 64 for FWidth and
// {soFramed} for FOptions; a change on one side needs the same change on the other.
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
    // IsHintStored answers false for the text "(none)" alone, so an empty hint still counts as
    // stored.
    r.Property(u"Hint", &TSampleShape::GetHint, &TSampleShape::SetHint).Stored(&TSampleShape::IsHintStored);
    // Has no setter: the area is computed from the width, 4096 for the default 64.
    r.Property(u"Area", &TSampleShape::GetArea);
    r.Property(u"Code", &TSampleShape::GetCode, &TSampleShape::SetCode);
    r.Property(u"ShortName", &TSampleShape::GetShortName, &TSampleShape::SetShortName).Type(TypeInfoShortString());
    r.Property(u"Stamp", &TSampleShape::GetStamp, &TSampleShape::SetStamp).Type(TypeInfoDateTime());
    r.Property(u"Count", &TSampleShape::FCount).Default(0);
    r.Property(u"Secret", &TSampleShape::GetSecret, &TSampleShape::SetSecret).Public();
    r.Property(u"Items", &TSampleShape::GetItems, &TSampleShape::SetItems);
    r.Property(u"Lines", &TSampleShape::GetLines, &TSampleShape::SetLines);
    r.Event(u"OnChange", &TSampleShape::OnChange);
    r.Method(u"Clicked", &TSampleShape::Clicked);
    r.Method(u"Describe", &TSampleShape::Describe);
}

// Font, items and lines exist from construction on, because SetFont, SetItems and SetLines assign
// into them without a null check.
TSampleShape::TSampleShape(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TSampleFont>()),
      FItems(std::make_unique<TOwnedCollection>(this, TSampleItem::StaticClass())),
      FLines(std::make_unique<TStringList>()) {}

void TSampleShape::DefineProperties(TFiler* Filer) {
    TComponent::DefineProperties(Filer);
    // The reader sizes Data to the stream before filling it, which replaces the old bytes. The
    // last argument tells whether there is something to write.
    Filer->DefineBinaryProperty(
        u"Data",
        [this](TStream* s) {
            Data.resize(static_cast<size_t>(s->GetSize()));
            s->ReadBuffer(Data.data(), s->GetSize());
        },
        [this](TStream* s) { s->WriteBuffer(Data.data(), static_cast<Int64>(Data.size())); }, !Data.empty());
}

void TSampleShape::Loaded() {
    TComponent::Loaded();
    ++LoadedCount;
    // The name is logged when the owner is a TSampleForm with a LoadLog attached; otherwise the
    // shape just counts the call.
    if (auto* form = dynamic_cast<TSampleForm*>(GetOwner()))
        if (form->LoadLog) form->LoadLog->push_back(GetName());
}

TSampleShape::~TSampleShape() = default;

// Keeps the free notifications in step with FBuddy: the old buddy's is withdrawn and the new one's
// requested, so that Notification can clear the pointer before it dangles.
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

// Prefix "a", caption "b" and Times 2 give "abab"; a zero or negative Times gives an empty string.
String TSampleShape::Describe(const String& Prefix, Integer Times) const {
    String out;
    for (Integer i = 0; i < Times; ++i) out += Prefix + FCaption;
    return out;
}

VELMORA_PUBLISHED(TSampleCircle) {
    // Declared again because the circle's constructor sets the width to 100, not the shape's 64.
    r.Property(u"Width", &TSampleCircle::GetWidth, &TSampleCircle::SetWidth).Default(100);
    r.Property(u"Radius", &TSampleCircle::GetRadius, &TSampleCircle::SetRadius).Default(0);
}

PTypeInfo TypeInfoSampleColor() {
    // Defined once, on the first call: the Color property and the RegisterIntegerConsts call must
    // see the same type pointer.
    static PTypeInfo t = DefineIntegerType(u"TSampleColor");
    return t;
}

namespace {
// Identifiers match without regard to case; an unknown one answers false and leaves Int untouched.
bool SampleColorToInt(const String& Ident, Integer& Int) {
    if (SameText(Ident, u"clSampleRed")) Int = 0xFF;
    else if (SameText(Ident, u"clSampleNone")) Int = 0x1FFFFFFF;
    else return false;
    return true;
}
bool SampleIntToColor(Integer Int, String& Ident) {
    if (Int == 0xFF) Ident = u"clSampleRed";
    else if (Int == 0x1FFFFFFF) Ident = u"clSampleNone";
    else return false;
    return true;
}
} // namespace

VELMORA_PUBLISHED(TSampleTable) {
    r.Property(u"Value", &TSampleTable::GetValue, &TSampleTable::SetValue);
    r.Property(u"Color", &TSampleTable::GetColor, &TSampleTable::SetColor).Type(TypeInfoSampleColor()).Default(0);
    r.Method(u"GetVariable", &TSampleTable::GetVariable);
    r.Method(u"GetVariableWithParams2", &TSampleTable::GetVariableWithParams2);
    r.Method(u"GetVariableObject", &TSampleTable::GetVariableObject);
    r.Method(u"SetVariable", &TSampleTable::SetVariable);
    r.Method(u"kxFindRecord", &TSampleTable::kxFindRecord);
    r.Method(u"Adjust", &TSampleTable::Adjust);
}

// Upper-casing makes the names case-insensitive. An unknown name gives a default-constructed
// Variant here, but Null() in GetVariableWithParams2.
Variant TSampleTable::GetVariable(const String& VariableName) {
    if (UpperCase(VariableName) == u"INDEXNAME") return IndexName;
    if (UpperCase(VariableName) == u"INDEXFIELDCOUNT") return Integer(2);
    return Variant();
}

Variant TSampleTable::GetVariableWithParams2(const String& VariableName, TOpenArray StartValues,
                                            TOpenArray EndValues) {
    if (UpperCase(VariableName) != u"SETRANGE") return Null();
    // Start values "a" and "b" with end value "c" give "ab..c".
    String out;
    for (const TVarRec& v : StartValues) out += v.VString();
    out += u"..";
    for (const TVarRec& v : EndValues) out += v.VString();
    return out;
}

TObject* TSampleTable::GetVariableObject(const String& VariableName, const Variant&) {
    return UpperCase(VariableName) == u"SELF" ? this : nullptr;
}

void TSampleTable::SetVariable(const String& VariableName, const Variant& Value) {
    if (UpperCase(VariableName) == u"INDEXNAME") IndexName = VarToStr(Value);
}

bool TSampleTable::kxFindRecord(const String& KeyValue, const String& LookupField, TSampleAlign MatchType,
                                bool CaseSensitive) {
    // Records the arguments for a test to read back: "k", "f", saTop and true give "k/f/saTop/cs".
    LastCall = KeyValue + u"/" + LookupField + u"/" + GetEnumName(TypeInfo<TSampleAlign>(), MatchType) +
               (CaseSensitive ? u"/cs" : u"/ci");
    return KeyValue == u"found";
}

void TSampleTable::Adjust(TObject*, bool& Accept) { Accept = false; }

VELMORA_PUBLISHED(TSampleForm) {
    r.Property(u"Title", &TSampleForm::GetTitle, &TSampleForm::SetTitle);
    r.Method(u"ShapeChanged", &TSampleForm::ShapeChanged);
}

void TSampleForm::ShapeChanged(TObject* Sender) { Changes.push_back(Sender); }

// Passes on the components this form owns, in index order, whatever Root is.
void TSampleForm::GetChildren(TGetChildProc Proc, TComponent*) {
    for (Integer i = 0; i < GetComponentCount(); ++i) Proc(GetComponents(i));
}

void TSampleForm::Loaded() {
    TComponent::Loaded();
    // Shapes owned by this form push to the same log, so it shows the order between the form and
    // its shapes.
    if (LoadLog) LoadLog->push_back(GetName());
}

// The family registers its streamable classes when the program starts.
VELMORA_INITIALIZATION(samples, 100000) {
    RegisterClasses({TSampleForm::StaticClass(), TSampleCircle::StaticClass(), TSampleTable::StaticClass()});
    RegisterIntegerConsts(TypeInfoSampleColor(), &SampleColorToInt, &SampleIntToColor);
}

} // namespace velmora::sample

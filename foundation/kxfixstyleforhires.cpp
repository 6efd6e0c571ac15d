/*
 * Enlarges the sizes and the bitmap a custom style draws with, directly in the style's clean copy,
 * and then has the style rebuild itself from it. The constructor and the style-changed message
 * both lead to ScaleStyle, which chooses the target resolution and hands the bitmap to ScaleBitmap
 * and the element trees to ScaleObject. All of them scale by the same ratio to 96, as coordinates
 * and bitmap must keep matching. Scaling multiplies the stored values, so a second pass would
 * enlarge them again; the names in FScaledStyles prevent that.
 */
#include "foundation/kxfixstyleforhires.h"

#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/forms.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/list.h"
#include "platform/rtl/mathutils.h"
#include "platform/windows/messages.h"
#include "platform/windows/screen.h"

namespace velmora {

namespace {

// MulDiv rounds to the nearest whole number: at 144 a value of 10 becomes 15 and 5 becomes 8.
void ScaleOrd(TObject* Object, const Char* Name, Integer PPI) {
    // A member the object does not have is left out.
    if (PPropInfo p = GetPropInfo(Object, Name, TTypeKinds{tkInteger}))
        SetOrdProp(Object, p, MulDiv(Integer(GetOrdProp(Object, p)), PPI, 96));
}

void ScaleLinks(TObject* Object, std::initializer_list<const Char*> Links, Integer PPI) {
    // The linked objects are found by field name; a link that is absent or null is skipped.
    for (const Char* name : Links)
        if (TObject* link = GetObjectField(Object, name))
            for (const Char* side : {u"Bottom", u"Right", u"Left", u"Top"}) ScaleOrd(link, side, PPI);
}

void ScaleObject(TObject* Object, Integer PPI) {
    if (!Object) return;
    for (const Char* name : {u"Top", u"Left", u"Width", u"Height", u"MarginTop", u"MarginLeft", u"MarginBottom",
                             u"MarginRight", u"TextMarginTop", u"TextMarginLeft", u"TextMarginRight"})
        ScaleOrd(Object, name, PPI);
    // The position and margins above apply to all classes; which bitmap links exist depends on the
    // class, told apart by name.
    const String cls = Object->ClassName();
    if (SameText(cls, u"TSeBitmapObject")) {
        ScaleLinks(Object, {u"FBitmap"}, PPI);
    } else if (SameText(cls, u"TSeActiveBitmap")) {
        ScaleLinks(Object, {u"FBitmap", u"FActiveBitmap"}, PPI);
    } else if (SameText(cls, u"TSeSystemButton")) {
        // The system menu's button takes a fixed width for the scale.
        auto* component = dynamic_cast<TComponent*>(Object);
        // Comes after the general loop on purpose of order: it overwrites the width scaled there,
        // giving 56 at 192.
        if (component && SameText(component->GetName(), u"btnSysMenu"))
            if (PPropInfo width = GetPropInfo(Object, u"Width", TTypeKinds{tkInteger}))
                SetOrdProp(Object, width, MulDiv(28, PPI, 96));
        ScaleLinks(Object, {u"FBitmap", u"FActiveBitmap", u"FBitmapPressed", u"FBitmapHot"}, PPI);
    } else if (SameText(cls, u"TSeButtonObject")) {
        ScaleLinks(Object, {u"FBitmap", u"FBitmapFocused", u"FBitmapHot", u"FBitmapPressed", u"FBitmapDisabled"},
                   PPI);
    }
    // Goes down through the owned components; an object that is not a component has no children to
    // visit.
    if (auto* component = dynamic_cast<TComponent*>(Object))
        for (Integer i = 0; i < component->GetComponentCount(); ++i) ScaleObject(component->GetComponents(i), PPI);
}

void ScaleBitmap(TBitmap* Bitmap, Integer PPI) {
    // The stretched picture is built apart and then assigned back, so the style's list keeps
    // pointing at the same bitmap object. A 200 by 100 bitmap at 192 becomes 400 by 200.
    TBitmap scaled;
    scaled.SetPixelFormat(Bitmap->GetPixelFormat());
    scaled.SetSize(MulDiv(Bitmap->GetWidth(), PPI, 96), MulDiv(Bitmap->GetHeight(), PPI, 96));
    scaled.GetCanvas()->StretchDraw(Rect(0, 0, scaled.GetWidth(), scaled.GetHeight()), Bitmap);
    Bitmap->Assign(&scaled);
}

} // namespace

VELMORA_MESSAGES(TkxFixStyleForHiRes) { m.On(CM_STYLECHANGED, &TkxFixStyleForHiRes::CMStyleChanged); }

VELMORA_PUBLISHED(TkxFixStyleForHiRes) {
    using Self = TkxFixStyleForHiRes;
    // The defaults here must equal the field initialisers, since a property at its default is left
    // out when a form is saved.
    r.Property(u"RoundScalingFactor", &Self::GetRoundScalingFactor, &Self::SetRoundScalingFactor).Default(true);
    r.Property(u"UseCustomScalingFactor", &Self::GetUseCustomScalingFactor, &Self::SetUseCustomScalingFactor)
        .Default(false);
    r.Property(u"CustomPPI", &Self::GetCustomPPI, &Self::SetCustomPPI).Default(96);
}

TkxFixStyleForHiRes::TkxFixStyleForHiRes(TComponent* AOwner)
    : TControl(AOwner), FScaledStyles(std::make_unique<TStringList>()) {
    // Runs with the initial settings, before a caller can change a property; a style recorded here
    // is not scaled again for later settings.
    ScaleStyle(TStyleManager::ActiveStyle());
}

TkxFixStyleForHiRes::~TkxFixStyleForHiRes() = default;

void TkxFixStyleForHiRes::CMStyleChanged(TMessage&) { ScaleStyle(TStyleManager::ActiveStyle()); }

void TkxFixStyleForHiRes::ScaleStyle(TCustomStyleServices* Style) {
    if (!Style || FScaledStyles->IndexOf(Style->GetName()) >= 0) return;
    Integer ppi = FCustomPPI;
    if (!FUseCustomScalingFactor) {
        ppi = Screen->GetPixelsPerInch();
        // Rounds to whole multiples of 96: 144 / 96 = 1.5 gives 192, while 120 gives 96 and so no
        // scaling. A custom value is not rounded.
        if (FRoundScalingFactor) ppi = Integer(Round(ppi / 96.0)) * 96;
    }
    // Returns without recording the name, so the style can still be scaled on a later call with a
    // higher target.
    if (Style == TStyleManager::SystemStyle() || ppi <= 120) return;
    TObject* source = GetObjectField(Style, u"FSource");
    TObject* copy = GetObjectField(source, u"FCleanCopy");
    auto* bitmaps = dynamic_cast<TList*>(GetObjectField(copy, u"FBitmaps"));
    if (bitmaps && bitmaps->GetCount() == 1) {
        if (auto* bitmap = dynamic_cast<TBitmap*>(static_cast<TObject*>(bitmaps->Get(0)))) ScaleBitmap(bitmap, ppi);
        if (auto* objects = dynamic_cast<TList*>(GetObjectField(copy, u"FObjects")))
            for (Integer i = 0; i < objects->GetCount(); ++i) ScaleObject(static_cast<TObject*>(objects->Get(i)), ppi);
        // Must follow the scaling, as the live style is rebuilt from the clean copy as it stands
        // now.
        if (PMethodInfo reset = GetExtendedMethodInfo(source, u"ResetStyle")) InvokeMethod(source, reset, {});
    }
    // Recorded before the windows are remade, so a call for this style arriving meanwhile returns
    // at the first check.
    FScaledStyles->Add(Style->GetName());
    if (Style == TStyleManager::ActiveStyle()) RecreateForms();
}

void TkxFixStyleForHiRes::RecreateForms() {
    for (Integer i = 0; i < Screen->GetFormCount(); ++i) Screen->GetForms(i)->Perform(CM_RECREATEWND, 0, 0);
}

} // namespace velmora

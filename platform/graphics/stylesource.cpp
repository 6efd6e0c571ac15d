// The style engine's objects, and the source of the built-in custom style:
// its element objects and atlas drawn from the look's palette.
#include "platform/graphics/stylesource.h"

#include "platform/classes/publishing.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/styles_internal.h"
#include "platform/rtl/casing.h"

namespace velmora {

// ---- links and element objects

VELMORA_PUBLISHED(TSeBitmapLink) {
    r.Property(u"Left", &TSeBitmapLink::GetLeft, &TSeBitmapLink::SetLeft);
    r.Property(u"Top", &TSeBitmapLink::GetTop, &TSeBitmapLink::SetTop);
    r.Property(u"Right", &TSeBitmapLink::GetRight, &TSeBitmapLink::SetRight);
    r.Property(u"Bottom", &TSeBitmapLink::GetBottom, &TSeBitmapLink::SetBottom);
}

// Only another link is copied here, and just its rectangle. Anything else, null included since
// dynamic_cast then gives null, goes to the base class.
void TSeBitmapLink::Assign(TPersistent* Source) {
    if (auto* link = dynamic_cast<TSeBitmapLink*>(Source)) {
        FRect = link->FRect;
        return;
    }
    TPersistent::Assign(Source);
}

VELMORA_PUBLISHED(TSeStyleObject) {
    using Self = TSeStyleObject;
    r.Property(u"Top", &Self::GetTop, &Self::SetTop);
    r.Property(u"Left", &Self::GetLeft, &Self::SetLeft);
    r.Property(u"Width", &Self::GetWidth, &Self::SetWidth);
    r.Property(u"Height", &Self::GetHeight, &Self::SetHeight);
    r.Property(u"MarginTop", &Self::GetMarginTop, &Self::SetMarginTop);
    r.Property(u"MarginLeft", &Self::GetMarginLeft, &Self::SetMarginLeft);
    r.Property(u"MarginBottom", &Self::GetMarginBottom, &Self::SetMarginBottom);
    r.Property(u"MarginRight", &Self::GetMarginRight, &Self::SetMarginRight);
    r.Property(u"TextMarginTop", &Self::GetTextMarginTop, &Self::SetTextMarginTop);
    r.Property(u"TextMarginLeft", &Self::GetTextMarginLeft, &Self::SetTextMarginLeft);
    r.Property(u"TextMarginRight", &Self::GetTextMarginRight, &Self::SetTextMarginRight);
}

// Each derived class overrides this, calls its base first and then copies its own links, so a new
// metric field must be added here or clones will lose it. Owner, name and owned parts are left to
// Clone.
void TSeStyleObject::CopyFrom(const TSeStyleObject& Source) {
    FTop = Source.FTop;
    FLeft = Source.FLeft;
    FWidth = Source.FWidth;
    FHeight = Source.FHeight;
    FMarginTop = Source.FMarginTop;
    FMarginLeft = Source.FMarginLeft;
    FMarginBottom = Source.FMarginBottom;
    FMarginRight = Source.FMarginRight;
    FTextMarginTop = Source.FTextMarginTop;
    FTextMarginLeft = Source.FTextMarginLeft;
    FTextMarginRight = Source.FTextMarginRight;
}

// Creating through ClassType() gives the copy the object's run-time class, so a TSeSystemButton
// held as a TSeStyleObject stays one. CopyFrom is virtual and fills in that class's links as well.
TSeStyleObject* TSeStyleObject::Clone(TComponent* AOwner) const {
    auto* copy = static_cast<TSeStyleObject*>(ClassType()->CreateOwned(AOwner));
    copy->CopyFrom(*this);
    copy->SetName(GetName());
    // Parts are cloned with the new copy as owner, which rebuilds the tree level by level. Owned
    // components that are not style objects are left out.
    for (Integer i = 0; i < GetComponentCount(); ++i)
        if (auto* part = dynamic_cast<TSeStyleObject*>(GetComponents(i))) part->Clone(copy);
    return copy;
}

// Searches depth first in owner order, testing an object before its parts, so the first of several
// equal names wins.
TSeStyleObject* TSeStyleObject::FindObject(const String& AName) {
    if (SameText(GetName(), AName)) return this;
    for (Integer i = 0; i < GetComponentCount(); ++i)
        if (auto* part = dynamic_cast<TSeStyleObject*>(GetComponents(i)))
            if (TSeStyleObject* found = part->FindObject(AName)) return found;
    return nullptr;
}

namespace {
// Assign takes a non-const source, hence the cast; for a link it only reads the rectangle. The
// target keeps its own link object, so two elements never share one.
void CopyLink(TSeBitmapLink* Target, const TSeBitmapLink* Source) {
    Target->Assign(const_cast<TSeBitmapLink*>(Source));
}
} // namespace

VELMORA_PUBLISHED(TSeBitmapObject) { r.Field(u"FBitmap", &TSeBitmapObject::FBitmap); }

TSeBitmapObject::TSeBitmapObject(TComponent* AOwner)
    : TSeStyleObject(AOwner), FBitmap(std::make_unique<TSeBitmapLink>()) {}

// When Source is not a bitmap object, the metrics are still copied and this object's link stays as
// it was. The overrides below follow the same pattern with their own links.
void TSeBitmapObject::CopyFrom(const TSeStyleObject& Source) {
    TSeStyleObject::CopyFrom(Source);
    if (auto* s = dynamic_cast<const TSeBitmapObject*>(&Source)) CopyLink(FBitmap.get(), s->FBitmap.get());
}

VELMORA_PUBLISHED(TSeActiveBitmap) { r.Field(u"FActiveBitmap", &TSeActiveBitmap::FActiveBitmap); }

TSeActiveBitmap::TSeActiveBitmap(TComponent* AOwner)
    : TSeBitmapObject(AOwner), FActiveBitmap(std::make_unique<TSeBitmapLink>()) {}

void TSeActiveBitmap::CopyFrom(const TSeStyleObject& Source) {
    TSeBitmapObject::CopyFrom(Source);
    if (auto* s = dynamic_cast<const TSeActiveBitmap*>(&Source))
        CopyLink(FActiveBitmap.get(), s->FActiveBitmap.get());
}

VELMORA_PUBLISHED(TSeSystemButton) {
    r.Field(u"FBitmapPressed", &TSeSystemButton::FBitmapPressed);
    r.Field(u"FBitmapHot", &TSeSystemButton::FBitmapHot);
}

TSeSystemButton::TSeSystemButton(TComponent* AOwner)
    : TSeActiveBitmap(AOwner), FBitmapPressed(std::make_unique<TSeBitmapLink>()),
      FBitmapHot(std::make_unique<TSeBitmapLink>()) {}

void TSeSystemButton::CopyFrom(const TSeStyleObject& Source) {
    TSeActiveBitmap::CopyFrom(Source);
    if (auto* s = dynamic_cast<const TSeSystemButton*>(&Source)) {
        CopyLink(FBitmapPressed.get(), s->FBitmapPressed.get());
        CopyLink(FBitmapHot.get(), s->FBitmapHot.get());
    }
}

VELMORA_PUBLISHED(TSeButtonObject) {
    r.Field(u"FBitmapFocused", &TSeButtonObject::FBitmapFocused);
    r.Field(u"FBitmapHot", &TSeButtonObject::FBitmapHot);
    r.Field(u"FBitmapPressed", &TSeButtonObject::FBitmapPressed);
    r.Field(u"FBitmapDisabled", &TSeButtonObject::FBitmapDisabled);
}

// Derives from TSeBitmapObject rather than TSeActiveBitmap, so it has no active face, and its hot
// and pressed links are separate from those of TSeSystemButton.
TSeButtonObject::TSeButtonObject(TComponent* AOwner)
    : TSeBitmapObject(AOwner), FBitmapFocused(std::make_unique<TSeBitmapLink>()),
      FBitmapHot(std::make_unique<TSeBitmapLink>()), FBitmapPressed(std::make_unique<TSeBitmapLink>()),
      FBitmapDisabled(std::make_unique<TSeBitmapLink>()) {}

void TSeButtonObject::CopyFrom(const TSeStyleObject& Source) {
    TSeBitmapObject::CopyFrom(Source);
    if (auto* s = dynamic_cast<const TSeButtonObject*>(&Source)) {
        CopyLink(FBitmapFocused.get(), s->FBitmapFocused.get());
        CopyLink(FBitmapHot.get(), s->FBitmapHot.get());
        CopyLink(FBitmapPressed.get(), s->FBitmapPressed.get());
        CopyLink(FBitmapDisabled.get(), s->FBitmapDisabled.get());
    }
}

// ---- styles and sources

VELMORA_PUBLISHED(TSeStyle) {
    r.Field(u"FBitmaps", &TSeStyle::FBitmaps);
    r.Field(u"FObjects", &TSeStyle::FObjects);
}

// Both lists exist from construction on, so Assign and both lookups use them without a null test.
TSeStyle::TSeStyle() : FBitmaps(std::make_unique<TObjectList>()), FObjects(std::make_unique<TObjectList>()) {}

TSeStyle::~TSeStyle() = default;

// Clearing first destroys the old bitmaps and objects, so pointers taken from this style earlier
// are no longer valid afterwards. Links hold coordinates and no bitmap pointer, so the cloned
// objects fit the copied atlas without being relinked. The casts rely on FBitmaps holding only
// TBitmap and FObjects only TSeStyleObject.
void TSeStyle::Assign(const TSeStyle& Source) {
    FBitmaps->Clear();
    FObjects->Clear();
    for (Integer i = 0; i < Source.FBitmaps->GetCount(); ++i) {
        auto copy = std::make_unique<TBitmap>();
        copy->Assign(static_cast<TBitmap*>(Source.FBitmaps->GetItems(i)));
        FBitmaps->Add(copy.release());
    }
    // Top-level clones get no component owner because the list owns them; their parts belong to
    // the clones.
    for (Integer i = 0; i < Source.FObjects->GetCount(); ++i)
        FObjects->Add(static_cast<TSeStyleObject*>(Source.FObjects->GetItems(i))->Clone(nullptr));
}

// Asks the top-level objects in list order, each searching its own tree, and returns the first
// match. The result still belongs to the style.
TSeStyleObject* TSeStyle::FindObject(const String& Name) const {
    for (Integer i = 0; i < FObjects->GetCount(); ++i)
        if (TSeStyleObject* found = static_cast<TSeStyleObject*>(FObjects->GetItems(i))->FindObject(Name))
            return found;
    return nullptr;
}

VELMORA_PUBLISHED(TSeStyleSource) {
    r.Field(u"FCleanCopy", &TSeStyleSource::FCleanCopy);
    r.Field(u"FStyle", &TSeStyleSource::FStyle);
    r.Method(u"ResetStyle", &TSeStyleSource::ResetStyle).Public();
}

TSeStyleSource::TSeStyleSource(std::unique_ptr<TSeStyle> CleanCopy)
    : FCleanCopy(std::move(CleanCopy)), FStyle(std::make_unique<TSeStyle>()) {
    // Needs both members in place, and a clean copy that is not null, since ResetStyle
    // dereferences it.
    ResetStyle();
}

TSeStyleSource::~TSeStyleSource() = default;

// Changes made to the live style are dropped. Element and bitmap pointers must be fetched again
// after this call, because Assign replaces the objects instead of updating them.
void TSeStyleSource::ResetStyle() { FStyle->Assign(*FCleanCopy); }

// ---- the built-in custom style's source

namespace styles {

namespace {

// The atlas at 96 pixels per inch: the two captions (inactive, active), the
// frame, then one row per title-bar button (normal, active, pressed, hot)
// and the push button's five faces.
constexpr Integer CaptionW = 30, ButtonW = 28, ButtonH = 20, FaceW = 12;
// The first button row starts right below the 22 pixel caption. PushTop is 22 + 7 * 20 = 162,
// where 7 is the number of entries in SystemButtons; a further button needs a larger factor or its
// row would overlap the push button's faces.
constexpr Integer ButtonsTop = 22, PushTop = ButtonsTop + 7 * ButtonH;

struct TButtonSpec {
    const Char* Name;
    Integer Width, Height;
};
// A width may not exceed ButtonW nor a height ButtonH, or a face would run into the next column or
// row. The names must agree with those returned by CaptionButtonObjectName.
constexpr TButtonSpec SystemButtons[] = {
    {u"btnSysMenu", 20, 20},   {u"btnMinimize", 28, 20}, {u"btnMaximize", 28, 20},  {u"btnRestore", 28, 20},
    {u"btnHelp", 28, 20},      {u"btnClose", 28, 20},    {u"btnSmallClose", 20, 16},
};

// Right and bottom are the start of the next cell: Cell(30, 0, 30, 22) gives 30, 0, 60, 22, and
// its neighbour begins at 60.
TRect Cell(Integer Left, Integer Top, Integer W, Integer H) { return Rect(Left, Top, Left + W, Top + H); }

void Fill(TBitmap* Atlas, const TRect& R, COLORREF Color) {
    TCanvas* c = Atlas->GetCanvas();
    c->GetBrush()->SetColor(TColor(Color));
    c->FillRect(R);
}

// With a null Owner nothing owns the result yet, so the caller must put it in a style's object
// list.
template <class T>
T* Make(TComponent* Owner, const Char* Name, Integer Width, Integer Height) {
    auto* o = new T(Owner);
    o->SetName(Name);
    o->SetWidth(Width);
    o->SetHeight(Height);
    return o;
}

// Records the rectangle and paints it in one step, so a link and its patch of the atlas cannot
// disagree.
void Link(TSeBitmapLink* Link, TBitmap* Atlas, const TRect& R, COLORREF Color) {
    Link->SetLeft(R.Left);
    Link->SetTop(R.Top);
    Link->SetRight(R.Right);
    Link->SetBottom(R.Bottom);
    Fill(Atlas, R, Color);
}

} // namespace

std::unique_ptr<TSeStyleSource> MakeStyleSource(const TPalette& P) {
    auto style = std::make_unique<TSeStyle>();
    auto atlas = std::make_unique<TBitmap>();
    atlas->SetPixelFormat(pf24bit);
    // The size is 124 by 174: four caption cells of 30 plus the 4 pixel frame across, and 162 plus
    // the 12 pixel faces down. The button rows need only 4 * 28 = 112 of the width.
    atlas->SetSize(4 * CaptionW + 4, PushTop + FaceW);
    // Must come before any Link call, as it covers the whole atlas. Gaps keep this colour, such as
    // the five rows below the 17 pixel small caption.
    Fill(atlas.get(), Rect(0, 0, atlas->GetWidth(), atlas->GetHeight()), P.Face);
    TBitmap* a = atlas.get();

    // A container of zero size that owns the frame, captions and title-bar buttons, so cloning or
    // searching it reaches them all.
    auto* window = Make<TSeStyleObject>(nullptr, u"Window", 0, 0);
    style->GetObjects()->Add(window);
    auto* frame = Make<TSeBitmapObject>(window, u"Frame", 4, 4);
    frame->SetMarginLeft(4);
    frame->SetMarginRight(4);
    frame->SetMarginBottom(4);
    Link(frame->GetBitmap(), a, Cell(4 * CaptionW, 0, 4, 4), P.Frame);
    // Left is the inactive cell and the active one follows 30 pixels on, so Caption takes 0 to 60
    // and SmallCaption 60 to 120, ending where the frame's cell starts.
    const struct {
        const Char* Name;
        Integer Height;
        Integer Left;
    } captions[] = {{u"Caption", 22, 0}, {u"SmallCaption", 17, 2 * CaptionW}};
    for (const auto& cs : captions) {
        auto* caption = Make<TSeActiveBitmap>(window, cs.Name, 0, cs.Height);
        caption->SetTextMarginLeft(8);
        caption->SetTextMarginRight(8);
        Link(caption->GetBitmap(), a, Cell(cs.Left, 0, CaptionW, cs.Height), P.CaptionInactive);
        Link(caption->GetActiveBitmap(), a, Cell(cs.Left + CaptionW, 0, CaptionW, cs.Height), P.Caption);
    }
    Integer top = ButtonsTop;
    for (const TButtonSpec& b : SystemButtons) {
        auto* button = Make<TSeSystemButton>(window, b.Name, b.Width, b.Height);
        button->SetTop(1);
        // True for both btnClose and btnSmallClose, which get the close colour when hot.
        const bool close = String(b.Name).find(u"Close") != String::npos;
        Link(button->GetBitmap(), a, Cell(0, top, b.Width, b.Height), P.CaptionInactive);
        Link(button->GetActiveBitmap(), a, Cell(ButtonW, top, b.Width, b.Height), P.Caption);
        Link(button->GetBitmapPressed(), a, Cell(2 * ButtonW, top, b.Width, b.Height), P.CaptionButtonPressed);
        Link(button->GetBitmapHot(), a, Cell(3 * ButtonW, top, b.Width, b.Height),
             close ? P.CloseHot : P.CaptionButtonHot);
        // Steps by the full row height even for the 16 pixel btnSmallClose, so rows start at 22,
        // 42 and so on up to 142.
        top += ButtonH;
    }
    // A second top-level object beside Window, so it is found through the style and not through
    // the window.
    auto* push = Make<TSeButtonObject>(nullptr, u"PushButton", FaceW, FaceW);
    style->GetObjects()->Add(push);
    push->SetMarginLeft(3);
    push->SetMarginTop(3);
    push->SetMarginRight(3);
    push->SetMarginBottom(3);
    push->SetTextMarginLeft(2);
    push->SetTextMarginRight(2);
    Link(push->GetBitmap(), a, Cell(0, PushTop, FaceW, FaceW), P.Button);
    Link(push->GetBitmapFocused(), a, Cell(FaceW, PushTop, FaceW, FaceW), P.Accent);
    Link(push->GetBitmapHot(), a, Cell(2 * FaceW, PushTop, FaceW, FaceW), P.ButtonHot);
    Link(push->GetBitmapPressed(), a, Cell(3 * FaceW, PushTop, FaceW, FaceW), P.ButtonPressed);
    Link(push->GetBitmapDisabled(), a, Cell(4 * FaceW, PushTop, FaceW, FaceW), P.ButtonDisabled);
    // The list takes over the atlas here; the raw pointer used for painting above refers to the
    // same bitmap.
    style->GetBitmaps()->Add(atlas.release());
    // The finished style becomes the clean copy, and the constructor clones it, atlas included,
    // into the live style.
    return std::make_unique<TSeStyleSource>(std::move(style));
}

// Maps a window part number to the element name that FindObject accepts. Other parts give null,
// which the caller must test before making a String of it.
const Char* CaptionButtonObjectName(Integer Part) {
    switch (Part) {
    case WP_SYSBUTTON: return u"btnSysMenu";
    case WP_MINBUTTON: return u"btnMinimize";
    case WP_MAXBUTTON: return u"btnMaximize";
    case WP_RESTOREBUTTON: return u"btnRestore";
    case WP_HELPBUTTON: return u"btnHelp";
    case WP_CLOSEBUTTON: return u"btnClose";
    case WP_SMALLCLOSEBUTTON: return u"btnSmallClose";
    default: return nullptr;
    }
}

} // namespace styles

} // namespace velmora

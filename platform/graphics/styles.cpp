// The style services' operations, the built-in styles, the style manager
// and the style-hook registry.
#include "platform/graphics/styles.h"

#include "platform/classes/component.h"
#include "platform/classes/msgfmt.h"
#include "platform/classes/publishing.h"
#include "platform/graphics/canvastrace.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/stylesource.h"
#include "platform/graphics/styles_internal.h"
#include "platform/graphics/text.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/resstrings.h"

#include <algorithm>
#include <memory>

namespace velmora {

using namespace styles;

namespace {

// Zero or a negative value means that the caller has no DPI of its own, and the screen's is used.
Integer EffectiveDPI(Integer dpi) { return dpi > 0 ? dpi : GetScreenLogPixels(); }

// The looks hold their measures for 96 DPI; 16 becomes 24 at 144 DPI.
Integer Scale(Integer v, Integer dpi) { return MulDiv(v, dpi, 96); }

bool IsGridVisual(TVisual v) {
    return v == vCell || v == vFixedCell || v == vGridSortArrow || v == vGridIndicator;
}

// Draws without recording the primitives: the element is recorded once.
class TTraceMute {
public:
    // Remembers both traces before detaching them. While this object lives, drawing on any DC
    // stays out of the global trace, so it should cover no more than the drawing of one element.
    explicit TTraceMute(HDC dc) : FDC(dc), FOwn(GetDCTrace(dc)), FGlobal(GetGlobalCanvasTrace()) {
        if (FOwn) SetDCTrace(dc, nullptr);
        SetGlobalCanvasTrace(nullptr);
    }
    ~TTraceMute() {
        SetGlobalCanvasTrace(FGlobal);
        if (FOwn) SetDCTrace(FDC, FOwn);
    }
    // The trace that would have recorded the drawing, the DC's own before the global one; null
    // when neither is set. It can still be added to while it is detached.
    TCanvasTrace* Target() const { return FOwn ? FOwn : FGlobal; }

private:
    HDC FDC;
    TCanvasTrace* FOwn;
    TCanvasTrace* FGlobal;
};

// GetBkMode answers 0 for a handle that is no DC, which makes it a cheap test without side
// effects.
bool ValidDC(HDC dc) { return GetBkMode(dc) != 0; }

} // namespace

// ---- TCustomStyleServices

TCustomStyleServices::TCustomStyleServices(String AName) : FName(std::move(AName)) {}

TCustomStyleServices::~TCustomStyleServices() = default;

// Classify turns the details into a visual, and one it doesn't know ends the call before anything
// is traced or drawn. Otherwise one trace entry is added for the whole element, and the look
// decides between the classic and the flat painter.
bool TCustomStyleServices::DrawElement(HDC DC, const TThemedElementDetails& Details, const TRect& R,
                                       const TRect* ClipRect, Integer DPI) {
    (void)DPI;
    if (!ValidDC(DC)) return false;
    TElementInfo e = Classify(Details);
    if (e.Visual == vNone) return false;
    // Has to stand before the drawing and last until the end of the function, or the lines and
    // fills of the element would be recorded beside its own entry.
    TTraceMute mute(DC);
    if (TCanvasTrace* t = mute.Target()) {
        TCanvasTraceEntry entry;
        entry.Kind = ctElement;
        entry.Rect = R;
        TPoint pts[2] = {R.TopLeft(), R.BottomRight()};
        LPtoDP(DC, pts, 2);
        // The mapping of the DC may flip an axis, so the corners are sorted again after LPtoDP.
        entry.DeviceRect = {std::min(pts[0].X, pts[1].X), std::min(pts[0].Y, pts[1].Y), std::max(pts[0].X, pts[1].X),
                            std::max(pts[0].Y, pts[1].Y)};
        entry.Text = ElementName(Details);
        // The entry shows the fill the look gives for this state; an element without a fill is
        // recorded with colour 0.
        TColor fill = ElementPaint(Look(), e).Fill;
        entry.Color = fill == clNone ? 0 : ColorToRGB(fill);
        if (ClipRect) {
            TRect clip{std::max(R.Left, ClipRect->Left), std::max(R.Top, ClipRect->Top),
                       std::min(R.Right, ClipRect->Right), std::min(R.Bottom, ClipRect->Bottom)};
            entry.Visible = !clip.IsEmpty();
        }
        // An element counts as visible only if it passes both ClipRect and the clipping the DC
        // already has.
        entry.Visible = entry.Visible && RectVisible(DC, &R);
        t->Add(std::move(entry));
    }
    // SaveDC and RestoreDC enclose the clip changes as well as whatever the painters select, so
    // the caller gets the DC back as it was.
    Integer saved = SaveDC(DC);
    // Both rectangles narrow the existing clip region rather than replace it, so an element can't
    // paint outside R even if its painter draws larger.
    IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
    if (ClipRect) IntersectClipRect(DC, ClipRect->Left, ClipRect->Top, ClipRect->Right, ClipRect->Bottom);
    if (Look().Kind == lkClassic) DrawClassicElement(DC, e, R);
    else DrawFlatElement(DC, Look(), e, R);
    RestoreDC(DC, saved);
    return true;
}

bool TCustomStyleServices::DrawText(HDC DC, const TThemedElementDetails& Details, const String& S, TRect& R,
                                    UINT Flags, TColor Color, Integer DPI) {
    (void)DPI;
    if (!ValidDC(DC)) return false;
    // clNone asks for the style's own text colour. If the element is unknown or the look has none,
    // color stays clNone and the DC's current text colour is used. A given colour goes through
    // GetSystemColor, so system colours take the active style's values.
    TColor color = Color;
    if (color == clNone) {
        TElementInfo e = Classify(Details);
        color = e.Visual == vNone ? clNone : ElementPaint(Look(), e).Text;
    } else {
        color = GetSystemColor(color);
    }
    // Both branches yield the colour that was set before, so the restore below is right in either
    // case.
    COLORREF oldColor = color == clNone ? GetTextColor(DC) : SetTextColor(DC, ColorToRGB(color));
    Integer oldMode = SetBkMode(DC, TRANSPARENT);
    ::velmora::DrawText(DC, S, R, Flags);
    SetBkMode(DC, oldMode);
    SetTextColor(DC, oldColor);
    return true;
}

bool TCustomStyleServices::DrawText(HDC DC, const TThemedElementDetails& Details, const String& S, TRect& R,
                                    TTextFormat Flags, TColor Color, Integer DPI) {
    return DrawText(DC, Details, S, R, TextFormatToFlags(Flags), Color, DPI);
}

bool TCustomStyleServices::DrawIcon(HDC DC, const TThemedElementDetails& Details, const TRect& R, HIMAGELIST Images,
                                    Integer Index) {
    if (!ValidDC(DC)) return false;
    // A handle without a list and an index outside it are both refused before the DC is touched.
    TCustomImageList* list = TCustomImageList::FromHandle(Images);
    if (!list || Index < 0 || Index >= list->GetCount()) return false;
    TElementInfo e = Classify(Details);
    // The two disabled states are told apart elsewhere, but for the icon they count the same.
    bool enabled = e.State != vsDisabled && e.State != vsDisabledHot;
    // The list draws on a canvas; one made for the moment leaves the DC's
    // state and trace as they were.
    TCanvasTrace* trace = GetDCTrace(DC);
    // The order matters: the state is saved before the canvas takes the DC, the canvas is detached
    // and destroyed at the end of the inner block, and only then is the state restored and the
    // trace put back.
    Integer saved = SaveDC(DC);
    {
        TCanvas canvas;
        canvas.SetHandle(DC);
        // Hands the DC's own trace to the temporary canvas, so that drawing the icon is still
        // recorded there.
        canvas.SetTrace(trace);
        list->Draw(&canvas, R.Left, R.Top, Index, enabled);
        canvas.SetHandle(nullptr);
    }
    RestoreDC(DC, saved);
    SetDCTrace(DC, trace);
    return true;
}

bool TCustomStyleServices::GetElementSize(HDC DC, const TThemedElementDetails& Details, TElementSize ElementSize,
                                          TSize& Size, Integer DPI) {
    (void)DC;
    (void)ElementSize;
    TElementInfo e = Classify(Details);
    if (e.Visual == vNone) return false;
    // A size from StyleObjectSize is returned as it is, without scaling; only the look's 96-DPI
    // measures are scaled to the DPI asked for.
    if (StyleObjectSize(Details, Size)) return true;
    TSize s = ElementSize96(Look(), e);
    Integer dpi = EffectiveDPI(DPI);
    Size = {Scale(s.cx, dpi), Scale(s.cy, dpi)};
    return true;
}

bool TCustomStyleServices::GetElementSize(HDC DC, const TThemedElementDetails& Details, const TRect& Rect,
                                          TElementSize ElementSize, TSize& Size, Integer DPI) {
    if (!GetElementSize(DC, Details, ElementSize, Size, DPI)) return false;
    // For esStretch the element grows to the rectangle but never shrinks below its own size: 16 x
    // 16 in a rectangle of 40 x 10 gives 40 x 16.
    if (ElementSize == esStretch) Size = {std::max(Size.cx, Rect.Width()), std::max(Size.cy, Rect.Height())};
    return true;
}

bool TCustomStyleServices::GetElementContentRect(HDC DC, const TThemedElementDetails& Details,
                                                 const TRect& BoundingRect, TRect& ContentRect, Integer DPI) {
    TElementMargins m;
    // The content is the bounding rectangle less the emContent margins, already scaled to DPI.
    // When there are no margins to be had, ContentRect is left alone.
    if (!GetElementMargins(DC, Details, emContent, m, DPI)) return false;
    ContentRect = {BoundingRect.Left + m.cxLeftWidth, BoundingRect.Top + m.cyTopHeight,
                   BoundingRect.Right - m.cxRightWidth, BoundingRect.Bottom - m.cyBottomHeight};
    return true;
}

bool TCustomStyleServices::GetElementMargins(HDC DC, const TThemedElementDetails& Details,
                                             TElementMargin ElementMargin, TElementMargins& Margins, Integer DPI) {
    (void)DC;
    TElementInfo e = Classify(Details);
    if (e.Visual == vNone) return false;
    TElementMargins m = ElementMargins96(e, ElementMargin);
    Integer dpi = EffectiveDPI(DPI);
    // The values go in the order left, right, top, bottom, not clockwise; each is scaled
    // separately from its 96-DPI measure.
    Margins = {Scale(m.cxLeftWidth, dpi), Scale(m.cxRightWidth, dpi), Scale(m.cyTopHeight, dpi),
               Scale(m.cyBottomHeight, dpi)};
    return true;
}

bool TCustomStyleServices::GetElementColor(const TThemedElementDetails& Details, TElementColor ElementColor,
                                           TColor& Color) {
    TElementInfo e = Classify(Details);
    if (e.Visual == vNone) return false;
    // Grid visuals are classified under every look, but a look without GridColors answers false
    // here, so the caller must be ready to choose its own colours.
    if (IsGridVisual(e.Visual) && !Look().GridColors) return false;
    TElementPaint p = ElementPaint(Look(), e);
    // Only the classic look has separate colours for the four edges of a bevel. The others answer
    // the fill for the light edges and the border for the dark ones.
    bool classic = Look().Kind == lkClassic;
    TColor c = clNone;
    switch (ElementColor) {
    case ecFillColor:
    case ecEdgeFillColor:
    case ecGradientColor1: c = p.Fill; break;
    case ecGradientColor2: c = p.Fill2; break;
    case ecBorderColor: c = p.Border; break;
    case ecTextColor: c = p.Text; break;
    case ecGlyphTextColor: c = p.Glyph; break;
    case ecEdgeLightColor: c = classic ? cl3DLight : p.Fill; break;
    case ecEdgeHighLightColor: c = classic ? clBtnHighlight : p.Fill; break;
    case ecEdgeShadowColor: c = classic ? clBtnShadow : p.Border; break;
    case ecEdgeDkShadowColor: c = classic ? cl3DDkShadow : p.Border; break;
    default: break;
    }
    // Covers both a kind of colour not listed above and one this element doesn't have; Color keeps
    // its former value.
    if (c == clNone) return false;
    Color = c;
    return true;
}

// This and the next two methods ask Look() at each call, so an answer kept by a caller goes stale
// when the look changes.
TColor TCustomStyleServices::GetStyleColor(TStyleColor Color) { return StyleColor(Look(), Color); }

TColor TCustomStyleServices::GetStyleFontColor(TStyleFont Font) { return StyleFontColor(Look(), Font); }

TColor TCustomStyleServices::GetSystemColor(TColor Color) { return SystemColor(Look(), Color); }

// ---- the styles

namespace {

// A static inside a function is built on first use, so the flag can be read safely from the
// initialisers of other globals. The handler, the styles, the painter and the hook list below are
// held the same way.
bool& AppThemed() {
    static bool themed = false;
    return themed;
}

TStyleChangedHandler& StyleChangedHandler() {
    static TStyleChangedHandler handler;
    return handler;
}

void StyleChanged() {
    // Does nothing until a handler is set. There is one handler for changes of the theme flag and
    // of the active style alike, and it isn't told which of them happened.
    if (const TStyleChangedHandler& handler = StyleChangedHandler()) handler();
}

} // namespace

bool IsAppThemed() { return AppThemed(); }

void SetAppThemed(bool Value) {
    // Setting the same value again doesn't notify. On a change the flag is stored first, so the
    // handler already sees the new look.
    if (AppThemed() == Value) return;
    AppThemed() = Value;
    StyleChanged();
}

// Replaces the former handler instead of adding to it; an empty one turns notification off.
void SetStyleChangedHandler(TStyleChangedHandler Handler) { StyleChangedHandler() = std::move(Handler); }

TSystemStyleServices::TSystemStyleServices() : TCustomStyleServices(u"Windows") {}

bool TSystemStyleServices::GetEnabled() const { return IsAppThemed(); }

// Chosen at each call, so the one system style object switches between themed and classic as soon
// as SetAppThemed changes the flag.
const TLook& TSystemStyleServices::Look() const { return IsAppThemed() ? ThemedLook() : ClassicLook(); }

// By default a style has no objects that fix a size, so GetElementSize falls back on the look's
// measures.
bool TCustomStyleServices::StyleObjectSize(const TThemedElementDetails&, TSize&) const { return false; }

VELMORA_PUBLISHED(TCustomStyle) { r.Field(u"FSource", &TCustomStyle::FSource); }

TCustomStyle::TCustomStyle(String AName, const TLook& ALook) : TCustomStyleServices(std::move(AName)), FLook(ALook) {
    RestoreSource();
}

TCustomStyle::~TCustomStyle() = default;

// Builds the source afresh from the palette, so changes made to the former one are gone. A look
// without a palette has no source, and FSource is then null.
void TCustomStyle::RestoreSource() { FSource = FLook.Palette ? MakeStyleSource(*FLook.Palette) : nullptr; }

bool TCustomStyle::StyleObjectSize(const TThemedElementDetails& Details, TSize& Size) const {
    if (!FSource) return false;
    const TElementInfo e = Classify(Details);
    // Stays null for visuals that have no object here. Together with the test after the lookup
    // this sends both a missing name and a missing object to the look's measures.
    const Char* name = nullptr;
    if (e.Visual == vCaption) name = e.Variant == 1 ? u"SmallCaption" : u"Caption";
    else if (e.Visual == vCaptionButton) name = CaptionButtonObjectName(e.Variant);
    else if (e.Visual == vFrame) name = u"Frame";
    TSeStyleObject* object = name ? FSource->GetStyle()->FindObject(name) : nullptr;
    if (!object) return false;
    // A caption is as wide as its window; the style gives its height.
    Size = {e.Visual == vCaption ? 1 : object->GetWidth(), object->GetHeight()};
    return true;
}

namespace {

// Holds the styles by value. The static in Styles() never moves, so pointers to its members,
// Active among them, stay valid while the program runs.
struct TStyles {
    TSystemStyleServices System;
    TCustomStyle Slate{u"Velmora Slate", SlateLook()};
    TCustomStyleServices* Active = &System;

    // The system style comes first, which sets the order of StyleNames and of the search by name.
    std::vector<TCustomStyleServices*> All() { return {&System, &Slate}; }
};

TStyles& Styles() {
    static TStyles styles;
    return styles;
}

} // namespace

TCustomStyleServices* StyleServices() { return TStyleManager::ActiveStyle(); }

// ---- TStyleManager

TCustomStyleServices* TStyleManager::ActiveStyle() { return Styles().Active; }

TCustomStyleServices* TStyleManager::SystemStyle() { return &Styles().System; }

// Names are compared without regard to case; an unknown name gives null, which SetStyle turns into
// an exception and TrySetStyle into false.
TCustomStyleServices* TStyleManager::Style(const String& Name) {
    for (TCustomStyleServices* s : Styles().All())
        if (SameText(s->GetName(), Name)) return s;
    return nullptr;
}

std::vector<String> TStyleManager::StyleNames() {
    std::vector<String> names;
    for (TCustomStyleServices* s : Styles().All()) names.push_back(s->GetName());
    return names;
}

// Expects a non-null style, which the three callers check. Active is set before the notification,
// so a handler that asks for ActiveStyle gets the new one; activating the current style again
// notifies nobody.
void TStyleManager::Activate(TCustomStyleServices* Style) {
    if (Styles().Active == Style) return;
    Styles().Active = Style;
    StyleChanged();
}

void TStyleManager::SetStyle(const String& Name) {
    TCustomStyleServices* s = Style(Name);
    if (!s) throw EStyleEngineException(velmora::detail::FormatMsg(SStyleNotFound, {Name}));
    Activate(s);
}

void TStyleManager::SetStyle(TCustomStyleServices* Style) {
    // A null pointer must not reach Active, because IsCustomStyleActive and the users of
    // StyleServices() follow it without a test. The message carries an empty name, as there is
    // none to give.
    if (!Style) throw EStyleEngineException(velmora::detail::FormatMsg(SStyleNotFound, {String()}));
    Activate(Style);
}

bool TStyleManager::TrySetStyle(const String& Name) {
    TCustomStyleServices* s = Style(Name);
    if (!s) return false;
    Activate(s);
    return true;
}

bool TStyleManager::IsCustomStyleActive() { return !Styles().Active->GetIsSystemStyle(); }

TCustomStyleEngine* TStyleManager::Engine() {
    static TCustomStyleEngine engine;
    return &engine;
}

// ---- the parent's background

namespace {
TParentBackgroundPainter& ParentBackgroundPainter() {
    static TParentBackgroundPainter painter;
    return painter;
}
} // namespace

// Among the button parts, radio buttons, check boxes and group boxes leave some of their rectangle
// unpainted, so the parent has to show through.
bool TCustomStyleServices::HasTransparentParts(const TThemedElementDetails& Details) const {
    return Details.Element == teButton &&
           (Details.Part == BP_RADIOBUTTON || Details.Part == BP_CHECKBOX || Details.Part == BP_GROUPBOX);
}

bool TCustomStyleServices::DrawParentBackground(HWND Window, HDC DC, const TThemedElementDetails* Details,
                                                bool OnlyIfTransparent, const TRect* Bounds) {
    // The question is asked only when details are given; without them the background is painted
    // even if OnlyIfTransparent is set.
    if (OnlyIfTransparent && Details && !HasTransparentParts(*Details)) return false;
    const TParentBackgroundPainter& painter = ParentBackgroundPainter();
    if (!Window || !DC || !painter) return false;
    // The painter works on the caller's DC, so its changes and the clip to Bounds are undone
    // afterwards. The result is the painter's own answer, and false if none is set.
    const Integer saved = SaveDC(DC);
    if (Bounds) IntersectClipRect(DC, Bounds->Left, Bounds->Top, Bounds->Right, Bounds->Bottom);
    const bool painted = painter(Window, DC);
    RestoreDC(DC, saved);
    return painted;
}

void SetParentBackgroundPainter(TParentBackgroundPainter Painter) { ParentBackgroundPainter() = std::move(Painter); }

// ---- style hooks

TStyleHook::TStyleHook(TComponent* AControl) : FControl(AControl) {}

// The base hook leaves the message as it came, and the empty methods below draw nothing, so a
// plain TStyleHook has no effect.
void TStyleHook::WndProc(TMessage& Message) { (void)Message; }
void TStyleHook::Paint(TCanvas* Canvas) { (void)Canvas; }
void TStyleHook::PaintNC(TCanvas* Canvas) { (void)Canvas; }
void TStyleHook::PaintBackground(TCanvas* Canvas) { (void)Canvas; }
void TStyleHook::Invalidate() {}

namespace {

// One list for the whole program, whichever engine object is used. The order of registration
// counts, because FindStyleHook searches from the back.
std::vector<THookRegistration>& Hooks() {
    static std::vector<THookRegistration> hooks;
    return hooks;
}

// Accepts null, so the exception for an invalid hook class can be worded even when no class was
// passed.
String ClassNameOf(TClass c) { return c ? c->ClassName() : String(u"nil"); }

} // namespace

void TCustomStyleEngine::RegisterStyleHook(TClass ControlClass, TClass HookClass) {
    // CreateOwned is demanded at registration because CreateStyleHook calls it without a further
    // test.
    if (!ControlClass || !HookClass || !HookClass->InheritsFrom(TStyleHook::StaticClass()) || !HookClass->CreateOwned)
        throw EStyleEngineException(velmora::detail::FormatMsg(SStyleHookClassInvalid, {ClassNameOf(HookClass)}));
    // Only the same pair is refused. A control class may have several hook classes, and the one
    // registered last is used.
    for (const auto& h : Hooks())
        if (h.Control == ControlClass && h.Hook == HookClass)
            throw EStyleEngineException(
                velmora::detail::FormatMsg(SStyleHookClassRegistered, {HookClass->ClassName(), ControlClass->ClassName()}));
    Hooks().push_back({ControlClass, HookClass});
}

void TCustomStyleEngine::UnRegisterStyleHook(TClass ControlClass, TClass HookClass) {
    auto& hooks = Hooks();
    // Removing a pair that isn't registered does nothing. If another hook of the same control
    // class remains, that one takes over again.
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(),
                               [&](const auto& h) { return h.Control == ControlClass && h.Hook == HookClass; }),
                hooks.end());
}

// Lists the hooks of exactly this class in the order they were registered, without those of its
// ancestors, which FindStyleHook does take into account.
std::vector<TClass> TCustomStyleEngine::GetStyleHooks(TClass ControlClass) {
    std::vector<TClass> out;
    for (const auto& h : Hooks())
        if (h.Control == ControlClass) out.push_back(h.Hook);
    return out;
}

TClass TCustomStyleEngine::FindStyleHook(TClass ControlClass) {
    // Controls ask at every message while a custom style is active: no copies.
    const auto& hooks = Hooks();
    // The nearest class wins before the latest registration does. With hooks A and then B on a
    // class and C on its parent, B is found; C comes into play only after A and B are both
    // removed.
    for (TClass c = ControlClass; c; c = c->ClassParent())
        for (auto h = hooks.rbegin(); h != hooks.rend(); ++h)
            if (h->Control == c) return h->Hook;
    return nullptr;
}

TStyleHook* TCustomStyleEngine::CreateStyleHook(TComponent* Control) {
    if (!Control) return nullptr;
    TClass hook = FindStyleHook(Control->ClassType());
    if (!hook) return nullptr;
    // Holds the new object until the cast has succeeded, so one that turns out not to be a
    // TStyleHook is destroyed here. On success the pointer is released to the caller.
    std::unique_ptr<TObject> made(hook->CreateOwned(Control));
    TStyleHook* h = dynamic_cast<TStyleHook*>(made.get());
    if (h) made.release();
    return h;
}

namespace styles {

// Returns a copy, so later registrations don't alter what was saved.
std::vector<THookRegistration> SaveStyleHooks() { return Hooks(); }

// Replaces the whole list, so hooks registered since the save are dropped as well.
void RestoreStyleHooks(const std::vector<THookRegistration>& Saved) { Hooks() = Saved; }

// Slate is the only style here that is a TCustomStyle and so has a source to rebuild.
void RestoreStyleSources() { Styles().Slate.RestoreSource(); }

} // namespace styles

} // namespace velmora

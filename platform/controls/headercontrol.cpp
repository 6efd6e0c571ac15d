// THeaderControl: resizable section captions.
#include "platform/controls/headercontrol.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/comctlpaint.h"
#include "platform/controls/controlpaint.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"

#include <algorithm>

namespace velmora {

namespace {

// The divider catches the mouse this far on either side of the edge.
constexpr Integer DividerReach = 4;
// Applied left and right only. In the classic look it counts from inside the edge, because
// DrawEdge has already shrunk the rectangle by then.
constexpr Integer TextInset = 4;

UINT AlignmentFlags(TAlignment Alignment) {
    switch (Alignment) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    default: return DT_LEFT;
    }
}

} // namespace

// ---- THeaderSection

THeaderSection::THeaderSection(TCollection* Collection) : TCollectionItem(Collection) {}

// Setting the same text again reports nothing. THeaderSections::Update ignores which item changed,
// so this repaints the whole header just as a width change does.
void THeaderSection::SetText(const String& Value) {
    if (FText == Value) return;
    FText = Value;
    Changed(false);
}

// std::clamp needs FMinWidth <= FMaxWidth, which the two limit setters maintain. With limits
// 20..100 a request for 150 stores 100, and asking for 150 again returns early because the
// comparison uses the clamped value.
void THeaderSection::SetWidth(Integer Value) {
    Value = std::clamp(Value, FMinWidth, FMaxWidth);
    if (FWidth == Value) return;
    FWidth = Value;
    Changed(true);
}

// The limits are settled before SetWidth runs, since it clamps against them. With width 50 and
// maximum 100, a minimum of 120 raises the maximum to 120, and SetWidth(120) then stores 120. A
// limit that leaves the width alone reports no change, as nothing painted depends on it.
void THeaderSection::SetMinWidth(Integer Value) {
    Value = std::max(0, Value);
    FMinWidth = Value;
    if (FMaxWidth < Value) FMaxWidth = Value;
    if (FWidth < Value) SetWidth(Value);
}

// Mirror of SetMinWidth. A negative value becomes 0, which also pulls the minimum and the width to
// 0: Paint then skips the section, while DividerAt can still find its edge.
void THeaderSection::SetMaxWidth(Integer Value) {
    Value = std::max(0, Value);
    FMaxWidth = Value;
    if (FMinWidth > Value) FMinWidth = Value;
    if (FWidth > Value) SetWidth(Value);
}

void THeaderSection::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    Changed(false);
}

// The position is not stored but summed from the widths of the sections before this one, so it
// follows every resize by itself. With widths 50, 80 and 30 the third section starts at 130. A
// section without a collection starts at 0.
Integer THeaderSection::GetLeft() const {
    Integer left = 0;
    if (TCollection* c = GetCollection())
        for (Integer i = 0; i < GetIndex(); ++i) left += static_cast<THeaderSection*>(c->GetItems(i))->FWidth;
    return left;
}

String THeaderSection::GetDisplayName() const { return FText.empty() ? TCollectionItem::GetDisplayName() : FText; }

void THeaderSection::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<THeaderSection*>(Source)) {
        // The fields are copied directly, not through the setters: the source's limits and width
        // already agree, and the setters would clamp against this section's old limits and report
        // several changes instead of one.
        FText = s->FText;
        FMinWidth = s->FMinWidth;
        FMaxWidth = s->FMaxWidth;
        FWidth = s->FWidth;
        FAlignment = s->FAlignment;
        FAllowClick = s->FAllowClick;
        Changed(true);
        return;
    }
    TCollectionItem::Assign(Source);
}

// The defaults repeat the initial field values in the class, so change both together. Applied in
// this order to a new section of width 50, a stored 20..30 with width 25 first cuts the width to
// 30, then sets the minimum, then takes 25 unchanged.
VELMORA_PUBLISHED(THeaderSection) {
    r.Property(u"Alignment", &THeaderSection::GetAlignment, &THeaderSection::SetAlignment).Default(taLeftJustify);
    r.Property(u"AllowClick", &THeaderSection::GetAllowClick, &THeaderSection::SetAllowClick).Default(true);
    // The limits before the width, so a stored width is kept within them.
    r.Property(u"MaxWidth", &THeaderSection::GetMaxWidth, &THeaderSection::SetMaxWidth).Default(10000);
    r.Property(u"MinWidth", &THeaderSection::GetMinWidth, &THeaderSection::SetMinWidth).Default(0);
    r.Property(u"Text", &THeaderSection::GetText, &THeaderSection::SetText);
    r.Property(u"Width", &THeaderSection::GetWidth, &THeaderSection::SetWidth).Default(50);
}

// ---- THeaderSections

THeaderSections::THeaderSections(THeaderControl* AHeaderControl)
    : TCollection(THeaderSection::StaticClass()), FHeaderControl(AHeaderControl) {}

TPersistent* THeaderSections::GetOwner() const { return FHeaderControl; }

// A width change moves all the sections after it, so the whole header is repainted whichever item
// is given. A control already being destroyed is not asked to repaint.
void THeaderSections::Update(TCollectionItem*) {
    if (!FHeaderControl->GetComponentState().Contains(csDestroying)) FHeaderControl->Invalidate();
}

// ---- THeaderControl

VELMORA_MESSAGES(THeaderControl) {
    m.On(CM_FONTCHANGED, &THeaderControl::CMFontChanged);
    m.On(CM_MOUSELEAVE, &THeaderControl::CMMouseLeave);
    m.On(WM_CANCELMODE, &THeaderControl::WMCancelMode);
}

THeaderControl::THeaderControl(TComponent* AOwner)
    : TCustomControl(AOwner), FSections(std::make_unique<THeaderSections>(this)) {
    // Capture keeps the moves and the release of a drag coming when the mouse leaves the narrow
    // header. csOpaque holds because Paint fills the whole client area first.
    FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetColor(clBtnFace);
    SetParentColor(false);
    SetBounds(0, 0, 150, 17);
    SetAlign(alTop);
}

THeaderControl::~THeaderControl() = default;

void THeaderControl::SetStyle(THeaderStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    Invalidate();
}

// Each section owns its left edge but not its right one, so neighbours never both match and a
// section of width 0 is never hit. With widths 50, 0 and 80, X = 49 gives 0 and X = 50 gives 2.
// Points left of the header or past the last section give -1.
Integer THeaderControl::SectionAt(Integer X) const {
    Integer left = 0;
    for (Integer i = 0; i < FSections->GetCount(); ++i) {
        const Integer right = left + FSections->GetItems(i)->GetWidth();
        if (X >= left && X < right) return i;
        left = right;
    }
    return -1;
}

Integer THeaderControl::DividerAt(Integer X) const {
    // From the last section back: a section shrunk to nothing can still be
    // widened again.
    for (Integer i = FSections->GetCount() - 1; i >= 0; --i) {
        // An edge at 50 is caught from 46 to 53. With widths 50, 0 and 80 both of the first two
        // edges lie at 50, and the backward search picks section 1, the collapsed one.
        const Integer right = FSections->GetItems(i)->GetRight();
        if (X >= right - DividerReach && X < right + DividerReach) return i;
    }
    return -1;
}

void THeaderControl::SectionClick(THeaderSection* Section) {
    if (OnSectionClick) OnSectionClick(this, Section);
}

void THeaderControl::SectionResize(THeaderSection* Section) {
    if (OnSectionResize) OnSectionResize(this, Section);
}

void THeaderControl::SectionTrack(THeaderSection* Section, Integer Width, TSectionTrackState State) {
    if (OnSectionTrack) OnSectionTrack(this, Section, Width, State);
}

void THeaderControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // The inherited call may run a handler that destroys the control, so the guard is tested
    // before any member is read. A further press during a drag is ignored, which keeps the start
    // values of that drag.
    if (!alive || Button != mbLeft || FTrackSection >= 0) return;
    // Dividers are tried before sections, so a press close to an edge resizes instead of clicking,
    // and sections that do not allow clicks can still be resized.
    const Integer divider = DividerAt(X);
    if (divider >= 0) {
        FTrackSection = divider;
        FTrackStartWidth = FSections->GetItems(divider)->GetWidth();
        FTrackStartX = X;
        // The drag state is complete before the handler runs, and nothing of the control is
        // touched afterwards.
        SectionTrack(FSections->GetItems(divider), FTrackStartWidth, tsTrackBegin);
        return;
    }
    const Integer section = SectionAt(X);
    if (section >= 0 && FSections->GetItems(section)->GetAllowClick()) {
        FPressedSection = section;
        FPressedInside = true;
        Invalidate();
    }
}

void THeaderControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    TCustomControl::MouseMove(Shift, X, Y);
    if (!alive) return;
    if (FTrackSection >= 0) {
        // Sections may have been removed during the drag. The index then points at nothing, so the
        // drag is dropped without any event.
        if (FTrackSection >= FSections->GetCount()) {
            StopTracking(false);
            return;
        }
        THeaderSection* section = FSections->GetItems(FTrackSection);
        // The width is worked out from the start of the drag, not from the last move, so clamping
        // adds up no error. Starting at width 50 with X = 48, a move to 78 gives 80, or 70 if that
        // is the maximum; moving back to 58 gives 60 either way.
        const Integer width = std::clamp(FTrackStartWidth + X - FTrackStartX, section->GetMinWidth(),
                                         section->GetMaxWidth());
        // Moves beyond a limit keep giving the same clamped width and so report nothing.
        if (width != section->GetWidth()) {
            section->SetWidth(width);
            SectionTrack(section, width, tsTrackMove);
        }
        return;
    }
    if (FPressedSection >= 0) {
        // While a section is held down it is drawn pressed only with the mouse over it, and coming
        // back presses it again. The return below leaves cursor and hot section alone until the
        // release.
        const bool inside = SectionAt(X) == FPressedSection && Y >= 0 && Y < GetHeight();
        if (inside != FPressedInside) {
            FPressedInside = inside;
            Invalidate();
        }
        return;
    }
    SetCursor(DividerAt(X) >= 0 ? crHSplit : crDefault);
    const Integer hot = SectionAt(X);
    if (hot != FHotSection) {
        FHotSection = hot;
        // The classic look draws no hot state, so only the other looks need a repaint.
        if (CurrentLook() != TControlLook::Classic) Invalidate();
    }
}

void THeaderControl::StopTracking(bool Commit) {
    const Integer index = FTrackSection;
    // Cleared before any handler runs: GetTrackingSection already returns -1 during tsTrackEnd,
    // and a nested call finds nothing left to stop. With no drag under way the method does
    // nothing.
    FTrackSection = -1;
    if (!Commit || index < 0 || index >= FSections->GetCount()) return;
    THeaderSection* section = FSections->GetItems(index);
    TControlGuard alive(this);
    SectionTrack(section, section->GetWidth(), tsTrackEnd);
    // The tsTrackEnd handler may have destroyed the control, hence the guard. A drag that ends at
    // its starting width reports its end but no resize.
    if (alive && index < FSections->GetCount() && section->GetWidth() != FTrackStartWidth) SectionResize(section);
}

void THeaderControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (!alive || Button != mbLeft) return;
    if (FTrackSection >= 0) {
        StopTracking(true);
        return;
    }
    if (FPressedSection < 0) return;
    const Integer pressed = FPressedSection;
    // The release must lie in the pressed section horizontally; the vertical part comes from
    // FPressedInside as MouseMove last left it.
    const bool inside = FPressedInside && SectionAt(X) == pressed;
    // The press is forgotten before SectionClick, so a handler that shows a dialog or destroys the
    // control leaves no section stuck down. The click comes last for the same reason.
    FPressedSection = -1;
    FPressedInside = false;
    Invalidate();
    if (inside && pressed < FSections->GetCount()) SectionClick(FSections->GetItems(pressed));
}

void THeaderControl::WMCancelMode(TWMCancelMode& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // MouseMove has already applied the dragged width, so it stays and the drag is reported as
    // ended. A pressed section, by contrast, is released below without a click.
    StopTracking(true);
    if (FPressedSection >= 0) {
        FPressedSection = -1;
        Invalidate();
    }
}

void THeaderControl::CMMouseLeave(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (FHotSection < 0) return;
    FHotSection = -1;
    if (CurrentLook() != TControlLook::Classic) Invalidate();
}

void THeaderControl::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // Paint copies the control's font to the canvas each time, so a repaint is all a new font
    // needs.
    Invalidate();
}

void THeaderControl::Paint() {
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    HDC dc = canvas->GetHandle();
    const TControlLook look = CurrentLook();
    TCustomStyleServices* styles = StyleServices();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(LookColor(GetColor()));
    const TRect client = GetClientRect();
    canvas->FillRect(client);

    // Index -1 stands for the empty stretch after the last section: never pressed or hot, and
    // without a caption. The rectangle is taken by value because DrawEdge with BF_ADJUST shrinks
    // it to the area inside the edge.
    auto paintItem = [&](TRect r, Integer index) {
        const bool pressed = index >= 0 && index == FPressedSection && FPressedInside;
        const bool hot = index >= 0 && index == FHotSection;
        if (look == TControlLook::Classic) {
            if (FStyle == hsFlat)
                DrawEdge(dc, r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
            else
                DrawEdge(dc, r, pressed ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST);
        } else {
            // Pressed wins over hot, since the section under a held mouse button is usually both.
            const TThemedHeader element = pressed ? thHeaderItemPressed : hot ? thHeaderItemHot : thHeaderItemNormal;
            styles->DrawElement(dc, styles->GetElementDetails(element), r);
        }
        if (index < 0) return;
        THeaderSection* section = FSections->GetItems(index);
        if (section->GetText().empty()) return;
        TRect text = InflatedRect(r, -TextInset, 0);
        if (pressed) text = MovedRect(text, 1, 1);
        // DT_NOPREFIX shows an ampersand in a caption as it is, and DT_END_ELLIPSIS shortens a
        // caption too long for its section.
        const UINT flags = UINT(DrawTextBiDiModeFlags(
            Integer(DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | AlignmentFlags(section->GetAlignment()))));
        if (!GetEnabled() && look == TControlLook::Classic)
            DrawDisabledText(canvas, section->GetText(), text, flags);
        else
            DrawControlText(canvas, section->GetText(), text, flags,
                            GetEnabled() ? CaptionColor(GetFont(), pressed ? sfHeaderSectionTextPressed
                                                                   : hot   ? sfHeaderSectionTextHot
                                                                           : sfHeaderSectionTextNormal)
                                         : LookColor(clGrayText));
    };
    Integer left = 0;
    for (Integer i = 0; i < FSections->GetCount(); ++i) {
        const Integer w = FSections->GetItems(i)->GetWidth();
        if (w > 0) paintItem({left, 0, left + w, client.Bottom}, i);
        left += w;
    }
    // What lies past the last section shows as an empty one.
    if (left < client.Right) paintItem({left, 0, client.Right, client.Bottom}, -1);
}

VELMORA_PUBLISHED(THeaderControl) {
    // alTop here and hsButtons below match what a new control starts with; keep them in step with
    // the constructor and the field.
    controlpublish::Common(r, alTop);
    controlpublish::Color(r, false);
    r.Property(u"Sections", &THeaderControl::GetSections, &THeaderControl::SetSections);
    r.Property(u"Style", &THeaderControl::GetStyle, &THeaderControl::SetStyle).Default(hsButtons);
    r.Event(u"OnSectionClick", &THeaderControl::OnSectionClick);
    r.Event(u"OnSectionResize", &THeaderControl::OnSectionResize);
    r.Event(u"OnSectionTrack", &THeaderControl::OnSectionTrack);
}

VELMORA_INITIALIZATION(headercontrol, 400) {
    RegisterClasses({THeaderControl::StaticClass()});
}

} // namespace velmora

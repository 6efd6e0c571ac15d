/*
 * Draws a windowless box, frame or line out of one-pixel strokes in a shadow and a highlight
 * colour. The shape and style setters store the new value and ask for a repaint only when it
 * differs, and Paint then reads both fields afresh. The paired strokes of dark and light create
 * the sunken or raised look. The code at the end publishes the properties with their defaults and
 * registers the class.
 */
#include "platform/controls/bevel.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlpaint.h"

#include <utility>

namespace velmora {

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    FControlStyle.Include(csReplicatable);
    SetBounds(GetLeft(), GetTop(), 50, 50);
}

void TBevel::SetShape(TBevelShape Value) {
    if (FShape == Value) return;
    FShape = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas* c = GetCanvas();
    const Integer w = GetWidth(), h = GetHeight();
    if (FShape == bsSpacer) {
        // Seen only while designing: a dashed outline.
        if (!FComponentState.Contains(csDesigning)) return;
        // The clear brush keeps Rectangle from filling the area, so only the outline shows. The
        // pen goes back to solid afterwards.
        c->GetPen()->SetStyle(psDot);
        c->GetPen()->SetColor(clBlack);
        c->GetBrush()->SetStyle(bsClear);
        c->Rectangle(0, 0, w, h);
        c->GetPen()->SetStyle(psSolid);
        return;
    }
    // The shadow towards the top-left of a lowered bevel, the light one
    // towards the bottom-right; a raised bevel the other way round.
    TColor dark = LookColor(clBtnShadow), light = LookColor(clBtnHighlight);
    // Swapping the two colours here is all that raising takes, so the cases below are written for
    // the lowered look only.
    if (FStyle == bsRaised) std::swap(dark, light);
    c->GetPen()->SetWidth(1);
    c->GetPen()->SetStyle(psSolid);
    // LineTo leaves out its end point, so callers pass w or h as the end to reach the last pixel,
    // w - 1 or h - 1.
    auto line = [c](TColor Color, Integer X1, Integer Y1, Integer X2, Integer Y2) {
        c->GetPen()->SetColor(Color);
        c->MoveTo(X1, Y1);
        c->LineTo(X2, Y2);
    };
    // Left and top in the first colour, right and bottom in the second,
    // through the rectangle's corner pixels (lines leave out their last).
    auto box = [c](TColor First, TColor Second, Integer L, Integer T, Integer R, Integer B) {
        // For a 50 by 50 box, R and B are 49. The first stroke covers (0,49) up to (0,0) and on to
        // (48,0), the second (49,0) down to (49,49) and back to (1,49), so no pixel is drawn
        // twice.
        c->GetPen()->SetColor(First);
        c->Polyline({{L, B}, {L, T}, {R, T}});
        c->GetPen()->SetColor(Second);
        c->Polyline({{R, T}, {R, B}, {L, B}});
    };
    switch (FShape) {
    case bsBox:
        box(dark, light, 0, 0, w - 1, h - 1);
        break;
    case bsFrame:
        // Two one-colour rectangles lie one pixel apart. The dark one comes second and so wins
        // where they cross.
        box(light, light, 1, 1, w - 1, h - 1);
        box(dark, dark, 0, 0, w - 2, h - 2);
        break;
    case bsTopLine:
        line(dark, 0, 0, w, 0);
        line(light, 0, 1, w, 1);
        break;
    case bsBottomLine:
        line(dark, 0, h - 2, w, h - 2);
        line(light, 0, h - 1, w, h - 1);
        break;
    case bsLeftLine:
        line(dark, 0, 0, 0, h);
        line(light, 1, 0, 1, h);
        break;
    case bsRightLine:
        line(dark, w - 2, 0, w - 2, h);
        line(light, w - 1, 0, w - 1, h);
        break;
    case bsSpacer:
        break;
    }
}

VELMORA_PUBLISHED(TBevel) {
    r.Property(u"Align", &TBevel::GetAlign, &TBevel::SetAlign).Default(alNone);
    r.Property(u"Anchors", &TBevel::GetAnchors, &TBevel::SetAnchors).Default(TAnchors{akLeft, akTop});
    r.Property(u"Constraints", &TBevel::GetConstraints, &TBevel::SetConstraints);
    r.Property(u"ParentShowHint", &TBevel::GetParentShowHint, &TBevel::SetParentShowHint).Default(true);
    // The defaults of Shape and Style must match the initial values of FShape and FStyle.
    r.Property(u"Shape", &TBevel::GetShape, &TBevel::SetShape).Default(bsBox);
    r.Property(u"ShowHint", &TBevel::GetShowHint, &TBevel::SetShowHint).Stored(&TBevel::IsOwnShowHint);
    r.Property(u"Style", &TBevel::GetStyle, &TBevel::SetStyle).Default(bsLowered);
    r.Property(u"Visible", &TBevel::GetVisible, &TBevel::SetVisible).Default(true);
}

VELMORA_INITIALIZATION(bevel, 400) {
    RegisterClasses({TBevel::StaticClass()});
}

} // namespace velmora

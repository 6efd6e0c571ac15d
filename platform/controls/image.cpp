/*
 * Shows a picture in a control, scaled and placed by the stretch, proportional and center
 * settings, and lets a program draw on it through a bitmap's canvas. DestRect works out the target
 * rectangle, which Paint draws into and PictureChanged uses to decide whether the control is
 * opaque. Changes reported by the picture and by the setters here meet in PictureChanged, which
 * also applies AutoSize and transparency before asking for a repaint. Paint raises FDrawing around
 * its drawing so that a change reported meanwhile does not ask for another one.
 */
#include "platform/controls/image.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"
#include "platform/graphics/bitmap.h"

namespace velmora {

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
    FControlStyle.Include(csReplicatable);
    // The callback holds a bare pointer to this control, so the destructor has to take it away
    // again.
    FPicture->OnChange = [this](TObject* Sender) { PictureChanged(Sender); };
    SetBounds(GetLeft(), GetTop(), 105, 105);
}

TImage::~TImage() {
    // The picture is a member and outlives this destructor body. Without this, a change it
    // reported while being destroyed would call into a control already half gone.
    FPicture->OnChange = nullptr;
}

// Gives the canvas of the picture, not of the control. An empty picture first gets a bitmap of the
// control's present size; a graphic of another kind, such as an icon, raises EInvalidOperation.
TCanvas* TImage::GetCanvas() {
    if (!FPicture->GetGraphic()) {
        TBitmap bitmap(GetWidth(), GetHeight());
        FPicture->SetGraphic(&bitmap);
    }
    // Asked for again because the local bitmap above is gone by now; the canvas must belong to the
    // graphic the picture holds.
    auto* bitmap = dynamic_cast<TBitmap*>(FPicture->GetGraphic());
    if (!bitmap) throw EInvalidOperation(u"Can only modify an image if it contains a bitmap");
    return bitmap->GetCanvas();
}

TRect TImage::DestRect() {
    Integer w = FPicture->GetWidth(), h = FPicture->GetHeight();
    const Integer cw = GetClientWidth(), ch = GetClientHeight();
    // Stretch scales both up and down, while proportional alone only shrinks a picture that is too
    // large. In a 105 by 105 control a 50 by 50 picture therefore keeps its size unless stretch is
    // set.
    if (FStretch || (FProportional && (w > cw || h > ch))) {
        if (FProportional && w > 0 && h > 0) {
            // The longer side fills the control, the other follows; then the
            // result is fitted again should the other side overflow.
            const double aspect = double(w) / double(h);
            // A 200 by 150 picture in a 100 by 50 control first becomes 100 by 75; that is too
            // high, so the height is cut to 50 and the width becomes 66, fractions being dropped.
            if (w > h) {
                w = cw;
                h = Integer(cw / aspect);
                if (h > ch) {
                    h = ch;
                    w = Integer(ch * aspect);
                }
            } else {
                // Square pictures come here too: 100 by 100 in a control of 50 by 80 first becomes
                // 80 by 80, then 50 by 50.
                h = ch;
                w = Integer(ch * aspect);
                if (w > cw) {
                    w = cw;
                    h = Integer(cw / aspect);
                }
            }
        } else {
            // Plain stretching fills the control and ignores the aspect. A picture without width
            // or height also ends here, which keeps the division above away from zero.
            w = cw;
            h = ch;
        }
    }
    TRect r{0, 0, w, h};
    if (FCenter) {
        // The offsets turn negative for a picture larger than the control, which then shows its
        // middle: width 205 in 105 starts at -50.
        const Integer dx = (cw - w) / 2, dy = (ch - h) / 2;
        r = TRect{dx, dy, dx + w, dy + h};
    }
    return r;
}

void TImage::Paint() {
    // Qualified on purpose: this class's own GetCanvas would return the picture's canvas, and
    // create a bitmap for an empty picture.
    TCanvas* c = TGraphicControl::GetCanvas();
    // The dashed frame comes before the test for an empty picture, so such a control can still be
    // seen in the designer.
    if (FComponentState.Contains(csDesigning)) {
        c->GetPen()->SetStyle(psDash);
        c->GetBrush()->SetStyle(bsClear);
        c->Rectangle(0, 0, GetWidth(), GetHeight());
        c->GetPen()->SetStyle(psSolid);
    }
    TGraphic* graphic = FPicture->GetGraphic();
    if (!graphic || graphic->GetEmpty()) return;
    // Drawing a bitmap counts as a change of it: that one repaints nothing.
    const bool drawing = FDrawing;
    FDrawing = true;
    // Should the control be destroyed while drawing, FDrawing must not be written. Otherwise its
    // former value is put back, also when drawing throws, so a nested paint does not clear the
    // flag of the outer one.
    TControlGuard alive(this);
    try {
        c->StretchDraw(DestRect(), graphic);
    } catch (...) {
        if (alive) FDrawing = drawing;
        throw;
    }
    if (alive) FDrawing = drawing;
}

bool TImage::CanAutoSize(Integer& NewWidth, Integer& NewHeight) {
    // With no picture to measure, the sizes passed in stay as they are; the result is false only
    // in the designer.
    if (FPicture->GetWidth() <= 0 || FPicture->GetHeight() <= 0)
        return !FComponentState.Contains(csDesigning);
    const TAlign align = GetAlign();
    // Only the sides that the alignment leaves free follow the picture: the width for alLeft and
    // alRight, the height for alTop and alBottom, both for alNone. With any other alignment
    // neither changes.
    if (align == alNone || align == alLeft || align == alRight) NewWidth = FPicture->GetWidth();
    if (align == alNone || align == alTop || align == alBottom) NewHeight = FPicture->GetHeight();
    return true;
}

void TImage::PictureChanged(TObject*) {
    // The control is resized first, because DestRect below depends on its size.
    if (GetAutoSize() && FPicture->GetWidth() > 0 && FPicture->GetHeight() > 0)
        SetBounds(GetLeft(), GetTop(), FPicture->GetWidth(), FPicture->GetHeight());
    if (TGraphic* graphic = FPicture->GetGraphic()) {
        // Icons keep their own mask.
        if (!dynamic_cast<TIcon*>(graphic) && graphic->GetTransparent() != FTransparent)
            graphic->SetTransparent(FTransparent);
        // An opaque picture covering the control hides what is behind it.
        const TRect d = DestRect();
        // The rectangle must reach all four edges. An opaque 200 by 200 picture in a 105 by 105
        // control does; one of 50 by 50 at its own size does not, and the background must still be
        // painted around it.
        if (!graphic->GetTransparent() && d.Left <= 0 && d.Top <= 0 && d.Right >= GetWidth() &&
            d.Bottom >= GetHeight())
            FControlStyle.Include(csOpaque);
        else
            FControlStyle.Exclude(csOpaque);
    } else {
        FControlStyle.Exclude(csOpaque);
    }
    if (!FDrawing) Invalidate();
}

// The setters go through PictureChanged instead of only repainting, because placement and scaling
// also decide whether the picture covers the control.
void TImage::SetCenter(bool Value) {
    if (FCenter == Value) return;
    FCenter = Value;
    PictureChanged(this);
}

void TImage::SetProportional(bool Value) {
    if (FProportional == Value) return;
    FProportional = Value;
    PictureChanged(this);
}

void TImage::SetStretch(bool Value) {
    if (FStretch == Value) return;
    FStretch = Value;
    PictureChanged(this);
}

// PictureChanged hands the new value on to the graphic, except to an icon.
void TImage::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    PictureChanged(this);
}

VELMORA_PUBLISHED(TImage) {
    r.Property(u"Align", &TImage::GetAlign, &TImage::SetAlign).Default(alNone);
    r.Property(u"Anchors", &TImage::GetAnchors, &TImage::SetAnchors).Default(TAnchors{akLeft, akTop});
    r.Property(u"AutoSize", &TImage::GetAutoSize, &TImage::SetAutoSize).Default(false);
    r.Property(u"Center", &TImage::GetCenter, &TImage::SetCenter).Default(false);
    r.Property(u"Constraints", &TImage::GetConstraints, &TImage::SetConstraints);
    r.Property(u"Enabled", &TImage::GetEnabled, &TImage::SetEnabled).Default(true);
    r.Property(u"Hint", &TImage::GetHint, &TImage::SetHint);
    r.Property(u"ParentShowHint", &TImage::GetParentShowHint, &TImage::SetParentShowHint).Default(true);
    r.Property(u"Picture", &TImage::GetPicture, &TImage::SetPicture);
    r.Property(u"PopupMenu", &TImage::GetPopupMenu, &TImage::SetPopupMenu);
    r.Property(u"Proportional", &TImage::GetProportional, &TImage::SetProportional).Default(false);
    r.Property(u"ShowHint", &TImage::GetShowHint, &TImage::SetShowHint).Stored(&TImage::IsShowHintStored);
    r.Property(u"Stretch", &TImage::GetStretch, &TImage::SetStretch).Default(false);
    r.Property(u"Transparent", &TImage::GetTransparent, &TImage::SetTransparent).Default(false);
    r.Property(u"Visible", &TImage::GetVisible, &TImage::SetVisible).Default(true);
    r.Event(u"OnClick", &TImage::OnClick);
    r.Event(u"OnDblClick", &TImage::OnDblClick);
    r.Event(u"OnMouseDown", &TImage::OnMouseDown);
    r.Event(u"OnMouseMove", &TImage::OnMouseMove);
    r.Event(u"OnMouseUp", &TImage::OnMouseUp);
    r.Event(u"OnMouseEnter", &TImage::OnMouseEnter);
    r.Event(u"OnMouseLeave", &TImage::OnMouseLeave);
    r.Event(u"OnContextPopup", &TImage::OnContextPopup);
}

VELMORA_INITIALIZATION(image, 400) {
    RegisterClasses({TImage::StaticClass()});
}

} // namespace velmora

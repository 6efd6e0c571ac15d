/*
 * Draws an inch or centimetre scale and converts between the places of the markers and the
 * paragraph indents of a rich edit. UpdateSize sets RulerRect, from which CreateDragButtons takes
 * limits and Paint takes the band, so it has to run first; running it again once the markers exist
 * lines the panel up with the text and sets their maximum. From then on UpdateDragIcons carries
 * indents to the markers, and dropping a marker runs UpdateRulerProp, which carries them back.
 * Mind the two pixel scales: Left is set in zoomed pixels, Position from indents without zoom.
 */
#include "richedit/kxruler.h"

#include "richedit/kxriched.h"

#include "foundation/kxcommon.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/forms.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/device.h"
#include "platform/graphics/styles.h"
#include "platform/printing/printers.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/messages.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// PixelsPerUnit divides by this and Paint multiplies the printable inches by it. It cancels out in
// the scale's length only while both use the same value.
constexpr Double kCentimetresPerInch = 2.537;

// n pixels at 96 dots per inch, scaled as the pack scales.
Integer S(Integer n) { return kxAdjustPixels(n, 96); }

} // namespace

VELMORA_PUBLISHED(TkxRulerPanel) {}

VELMORA_MESSAGES(TkxRulerPanel) { m.On(WM_ERASEBKGND, &TkxRulerPanel::WMEraseBkgnd); }

// Looked up at each call rather than kept. Another parent class, or a window without RichEdit1,
// falls back to the field, which may be null, so callers test the result.
TkxCustomRichEdit* TkxRulerPanel::Edit() {
    TWinControl* parent = GetParent();
    if (parent && kxIsClass(parent, u"TkxRichEditForm"))
        if (auto* e = dynamic_cast<TkxCustomRichEdit*>(parent->FindComponent(u"RichEdit1"))) return e;
    return RichEdit;
}

Double TkxRulerPanel::TrackIconZoomFactor() { return Zoom(); }

Double TkxRulerPanel::Zoom() {
    TkxCustomRichEdit* e = Edit();
    return e ? e->GetZoomFactor() : 1.0;
}

// At zoom 1 and 96 dots per inch this is 96 for inches and about 37.8 for centimetres; zoom 2
// doubles both.
Double TkxRulerPanel::PixelsPerUnit() {
    TkxCustomRichEdit* e = Edit();
    const Double inch = Zoom() * (e ? e->ScreenPixelsPerInch : 96);
    return e && e->GetMeasurementUnits() == muCentimeters ? inch / kCentimetresPerInch : inch;
}

// A page 8.5 inches wide with margins of 1 leaves 6.5. The margins are in the rich edit's own
// unit, so centimetres are converted first; max avoids a division by zero when the device reports
// 0 dots per inch.
Double TkxRulerPanel::PrintableInches() {
    TkxCustomRichEdit* e = Edit();
    HDC dc = Printer()->GetHandle();
    const Double width = Double(GetDeviceCaps(dc, PHYSICALWIDTH)) / std::max(GetDeviceCaps(dc, LOGPIXELSX), 1);
    Double margins = e ? e->GetPrintMargins()->GetLeft() + e->GetPrintMargins()->GetRight() : 0;
    if (e && e->GetMeasurementUnits() == muCentimeters) margins /= kCentimetresPerInch;
    return width - margins;
}

// The other methods test these pointers for null, so clearing them here keeps a freed marker or
// rich edit from being used.
void TkxRulerPanel::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == RichEdit) RichEdit = nullptr;
    if (AComponent == LeftDragButton) LeftDragButton = nullptr;
    if (AComponent == RightDragButton) RightDragButton = nullptr;
    if (AComponent == FirstLineDragButton) FirstLineDragButton = nullptr;
}

void TkxRulerPanel::UpdateSize(TkxCustomRichEdit* R) {
    if (!R) return;
    const Integer gutter = R->GetEffectiveGutterWidth();
    // At printer size the scale is as wide as the printable text: 6.5 inches at 96 pixels with a
    // gutter of 20 gives 19 to 643, a width of 624.
    const Integer right = R->EffectiveEditWidth() == rewPrinterSize
                              ? Integer(std::trunc(R->ZoomPixelsPerInch() * PrintableInches())) + gutter - 1
                              : R->GetClientWidth();
    SetLeft(0);
    GetMargins()->SetLeft(0);
    RulerRect = {gutter - 1, S(2), right, GetHeight() - S(4)};
    // RulerRect is set by now even without markers, since CreateDragButtons needs it.
    if (!LeftDragButton || !RightDragButton || !FirstLineDragButton) return;
    // the panel starts half a marker left of the scale's 0
    GetMargins()->SetLeft(RulerRect.Left - LeftDragButton->GetWidth() / 2);
    // The right indent is measured back from this maximum in UpdateRulerProp, so it must equal the
    // width that UpdateDragIcons subtracts from.
    for (TkxTrackIcon* marker : {LeftDragButton, RightDragButton, FirstLineDragButton})
        marker->SetMaxValue(RulerRect.Width());
    for (TkxTrackIcon* marker : {LeftDragButton, RightDragButton})
        marker->SetTop(S(4) + RulerRect.Bottom - marker->GetHeight());
    FirstLineDragButton->SetTop(RulerRect.Top - S(2));
}

void TkxRulerPanel::ScaleForPPI(Integer NewPPI) {
    inherited::ScaleForPPI(NewPPI);
    // RulerRect depends on the panel's height, so it is worked out again after the inherited
    // scaling.
    UpdateSize(Edit());
}

void TkxRulerPanel::CreateDragButtons() {
    const Double z = Zoom();
    const String suffix = kxGetBitmapScaleTrackIcon();
    auto make = [this, &suffix](const Char* Name) {
        // The panel owns the marker, so the handler that captures this does not outlive it.
        auto* marker = new TkxTrackIcon(this);
        marker->SetParent(this);
        marker->SetBitmapName(Name + suffix);
        return marker;
    };
    // Read before the markers are made. Later calls refresh the limits but leave places and drop
    // handlers alone.
    const Boolean created = !LeftDragButton;
    if (!LeftDragButton) LeftDragButton = make(u"kxRulerUp");
    if (!RightDragButton) RightDragButton = make(u"kxRulerUp");
    if (!FirstLineDragButton) FirstLineDragButton = make(u"kxRulerDown");
    LeftDragButton->SetMinValue(0);
    LeftDragButton->SetMaxValue(Integer(std::trunc(RulerRect.Right / z)) - LeftDragButton->GetWidth() / 2);
    RightDragButton->SetMinValue(RulerRect.Left - RightDragButton->GetWidth() / 2);
    RightDragButton->SetMaxValue(Integer(std::trunc((RulerRect.Right - RightDragButton->GetWidth() / 2) / z)));
    FirstLineDragButton->SetMinValue(0);
    FirstLineDragButton->SetMaxValue(Integer(std::trunc(RulerRect.Right / z)) - FirstLineDragButton->GetWidth() / 2);
    if (!created) return;
    LeftDragButton->SetLeft(LeftDragButton->GetMinValue());
    LeftDragButton->SetTop(S(4) + RulerRect.Bottom - LeftDragButton->GetHeight());
    RightDragButton->SetLeft(RightDragButton->GetMaxValue());
    RightDragButton->SetTop(S(4) + RulerRect.Bottom - RightDragButton->GetHeight());
    FirstLineDragButton->SetLeft(S(10) + FirstLineDragButton->GetMinValue());
    FirstLineDragButton->SetTop(RulerRect.Top - S(2));
    for (TkxTrackIcon* marker : {LeftDragButton, RightDragButton, FirstLineDragButton})
        marker->OnEndDrag = [this](TObject* Sender) { UpdateRulerProp(Sender); };
}

void TkxRulerPanel::UpdateDragIcons() {
    TkxCustomRichEdit* e = Edit();
    if (!e || !e->HandleAllocated() || !LeftDragButton || !RightDragButton || !FirstLineDragButton) return;
    const Integer first = e->GetSelectionIndent();
    FirstLineDragButton->SetPosition(first);
    // With a width of 1248, zoom 2 and a right indent of 48 the marker goes to 1152.
    RightDragButton->SetLeft(RulerRect.Width() - Integer(std::trunc(e->GetSelectionRightIndent() * Zoom())));
    // The hanging indent counts from the first line: 48 and -24 put this marker at 24.
    LeftDragButton->SetPosition(e->GetSelectionHangingIndent() + first);
}

// 1440 twips make an inch, so 48 pixels at 96 per inch are 720. Zoom is not taken out here; pass
// unzoomed pixels.
Integer TkxRulerPanel::PixelsToTwipsX(Integer Pixels) {
    TkxCustomRichEdit* e = Edit();
    return Pixels * 1440 / std::max(e ? e->ScreenPixelsPerInch : 96, 1);
}

Integer TkxRulerPanel::PrinterPixelsToTwipsX(Integer Pixels) {
    return Pixels * 1440 / std::max(GetDeviceCaps(Printer()->GetHandle(), LOGPIXELSX), 1);
}

void TkxRulerPanel::UpdateRulerProp(TObject* Sender) {
    TkxCustomRichEdit* e = Edit();
    if (!e || !LeftDragButton || !RightDragButton || !FirstLineDragButton) return;
    const Double ppu = PixelsPerUnit();
    const Integer step = e->GetMeasurementUnits() == muCentimeters ? 250 : 125;
    // the marker's centre, down to the scale's step, back in pixels
    auto snap = [&](TkxTrackIcon* Marker) {
        // At 96 pixels per inch, Left 100 and width 11 give a centre of 105, or 1093 thousandths;
        // the step of 125 cuts that to 1000, so the marker lands at 96.
        Int64 thousandths = Int64(std::trunc((Marker->GetLeft() + Marker->GetWidth() / 2) / ppu * 1000));
        thousandths -= thousandths % step;
        const Integer pixels = Integer(std::trunc(std::trunc(ppu) * (Double(thousandths) / 1000)));
        return std::min(pixels, Marker->GetMaxValue());
    };
    const Integer L = snap(LeftDragButton), R = snap(RightDragButton), F = snap(FirstLineDragButton);
    // Only the dropped marker moves; the others' snapped places act as limits that keep the right
    // marker at least 48 pixels away. With L at 96, F at 48 and R at 120, a dropped right marker
    // goes to 144.
    if (Sender == LeftDragButton) LeftDragButton->SetLeft(std::min(L, R - 48));
    else if (Sender == RightDragButton) RightDragButton->SetLeft(R - 48 < std::max(L, F) ? std::max(L, F) + 48 : R);
    else if (Sender == FirstLineDragButton) FirstLineDragButton->SetLeft(std::min(R - 48, F));

    const Integer leftTwips = PixelsToTwipsX(LeftDragButton->GetPosition());
    const Integer firstTwips = PixelsToTwipsX(FirstLineDragButton->GetPosition());
    if (Sender == LeftDragButton) {
        e->SetSelectionHangingIndent(LeftDragButton->GetPosition() - e->GetSelectionIndent());
    } else if (Sender == RightDragButton) {
        // The reverse of UpdateDragIcons: (1248 - 1152) / 2 is 48 again. A marker beyond its
        // maximum gives a negative value, which is not written.
        const Integer right =
            Integer(std::trunc((RightDragButton->GetMaxValue() - RightDragButton->GetLeft()) / Zoom()));
        if (right >= 0) e->SetSelectionRightIndent(right);
    } else if (Sender == FirstLineDragButton) {
        // For positions of 0 or more, min picks -firstTwips, so the first number passed is the
        // left marker's distance from the first-line one: 720 and 360 give 360.
        e->SetParaFormat(TkxRichEditParaOptions{rpoLeftIndent, rpoFirstLineIndent}, String(), false,
                         leftTwips + std::min(-firstTwips, leftTwips), 0, firstTwips, 0, nullptr, 0, 0, 0, 0);
    }
}

void TkxRulerPanel::AdjustClientRect(TRect& Rect) { inherited::AdjustClientRect(Rect); }

void TkxRulerPanel::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    // the whole panel is painted, and the markers over it are clipped out
    Params.Style |= WS_CLIPCHILDREN;
}

// Paint covers the panel: no separate erase, no flicker.
void TkxRulerPanel::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TkxRulerPanel::Paint() {
    inherited::Paint();
    TkxCustomRichEdit* e = Edit();
    if (!LeftDragButton || !FirstLineDragButton) return;
    TCanvas* c = GetCanvas();
    const Integer mw = LeftDragButton->GetWidth(), mh = LeftDragButton->GetHeight();
    // Starts half a marker in, where the centre of a marker with Left 0 lies. UpdateSize shifts
    // the panel left by the same amount.
    TRect band{mw / 2, (mh - 2) / 2, RulerRect.Width() + mw / 2, RulerRect.Height() + (mh - 2) / 2};
    TRect white{band.Left - S(1) + 4, band.Top + S(1), S(4) + band.Width() - 1, band.Bottom - S(3)};
    const Boolean custom = kxIsCustomStyle(this);
    if (custom) {
        white.Left -= 1;
        white.Right += 1;
    }
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(custom ? StyleServices()->GetSystemColor(clWindow) : clWhite);
    c->FillRect(white);

    const Double ppu = PixelsPerUnit();
    const Boolean cm = e && e->GetMeasurementUnits() == muCentimeters;
    const Double units = e && e->EffectiveEditWidth() == rewPrinterSize
                             ? PrintableInches() * (cm ? kCentimetresPerInch : 1)
                             : (band.Right - band.Left) / ppu;
    const Integer firstBottom = FirstLineDragButton->GetTop() + FirstLineDragButton->GetHeight();
    const Integer y = firstBottom + (LeftDragButton->GetTop() - firstBottom) / 2;
    // The marks match the drop steps of 1/4 centimetre and 1/8 inch. Below 0.51, so at half size
    // too, every second one goes.
    Integer ticks = cm ? 4 : 8;
    if (Zoom() < 0.51) ticks /= 2;
    const TColor ink = custom ? StyleServices()->GetSystemColor(clWindowText) : clBlack;
    c->GetFont()->SetColor(ink);
    c->GetPen()->SetColor(ink);
    c->GetPen()->SetWidth(1);
    // Set after the fill, which needs a solid brush, so that the numbers get no background box.
    c->GetBrush()->SetStyle(bsClear);
    const Integer half = std::max(S(5), LeftDragButton->GetTop() - firstBottom);
    // Tall markers can make this difference negative; the lower bound keeps the marks visible.
    const Integer small = std::max(S(3), (S(2) + band.Height() - 2 * mh) / 2);
    for (Integer r = 0; r <= Integer(std::trunc(units)) + 1 && r < units; ++r) {
        if (r > 0) {
            const String number = IntToStr(r);
            const Integer x = band.Left + Integer(std::trunc(r * ppu));
            c->TextOut(x - c->TextWidth(number) / 2, y - c->TextHeight(u"1") / 2 - 1, number);
        }
        for (Integer i = 1; i < ticks; ++i) {
            const Double at = r + Double(i) / ticks;
            // Ends a part unit: at 6.5 inches with 8 ticks, the last mark is at 6.375.
            if (at >= units) break;
            const Integer x = Integer(std::trunc(at * ppu)) + band.Left;
            const Integer length = 2 * i == ticks ? half : small;
            c->MoveTo(x, y - length / 2);
            c->LineTo(x, y - length / 2 + length);
        }
    }
}

// Registered so that streamed forms can create the panel by its class name.
VELMORA_INITIALIZATION(kxruler, 1310) { RegisterClasses({TkxRulerPanel::StaticClass()}); }

} // namespace velmora

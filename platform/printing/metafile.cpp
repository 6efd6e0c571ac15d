/*
 * Keeps drawing as a list of fills, lines and text runs and replays that list, scaled, onto
 * another DC. A metafile canvas draws through a device DC into a recorder, which appends one
 * record for each call to the metafile's list. Playback walks the list in order and maps the
 * metafile's frame onto the destination rectangle. Constructing the canvas fixes the resolution,
 * settles the frame and empties the list, so an earlier drawing is gone before the first new call
 * arrives.
 */
#include "platform/printing/metafile.h"

#include "platform/graphics/region.h"
#include "platform/graphics/text.h"
#include "platform/rtl/mathutils.h"

#include <algorithm>
#include <cmath>

namespace velmora {

// The device a metafile canvas draws on: it keeps every primitive.
class TMetafileRecorder : public TDrawingDevice {
public:
    // The metafile is borrowed, not owned. The caps are copied once, so a later change of the
    // metafile's frame does not alter what drawing code is told about the device.
    TMetafileRecorder(TMetafile* metafile, const TDeviceCaps& caps) : FMetafile(metafile), FCaps(caps) {}
    TDeviceCaps GetCaps() const override { return FCaps; }

    // Coordinates are stored as they come, in the reference device's pixels; scaling waits for
    // Play. Each record carries its own clip, so no record depends on the one before it.
    void FillRect(const TRect& Rect, COLORREF Color, const std::vector<TRect>& Clip) override {
        TMetafile::TRecord r;
        r.Kind = TMetafile::rkFill;
        r.Rect = Rect;
        r.Color = Color;
        r.Clip = Clip;
        FMetafile->FRecords.push_back(std::move(r));
    }
    void Polyline(const std::vector<TPoint>& Points, const TDevicePen& Pen, const std::vector<TRect>& Clip) override {
        TMetafile::TRecord r;
        r.Kind = TMetafile::rkLine;
        r.Points = Points;
        r.Pen = Pen;
        r.Clip = Clip;
        FMetafile->FRecords.push_back(std::move(r));
    }
    void Text(const TDeviceText& Run, const std::vector<TRect>& Clip) override {
        TMetafile::TRecord r;
        r.Kind = TMetafile::rkText;
        r.Text = Run;
        r.Clip = Clip;
        FMetafile->FRecords.push_back(std::move(r));
    }

private:
    TMetafile* FMetafile;
    TDeviceCaps FCaps;
};

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

// Negative values become 0, which Play treats as nothing to draw. The records keep their
// coordinates, so a new width rescales the drawing: doubling it halves the drawing's width in the
// same destination.
void TMetafile::SetWidth(Integer Value) {
    FWidth = std::max(Value, 0);
    Changed(this);
}

void TMetafile::SetHeight(Integer Value) {
    FHeight = std::max(Value, 0);
    Changed(this);
}

// An inch is 2540 hundredths of a millimetre, so a 4800-pixel frame at 600 dpi gives 20320, or
// 203.2 mm.
Integer TMetafile::GetMMWidth() const { return MulDiv(FWidth, 2540, FDpiX); }
Integer TMetafile::GetMMHeight() const { return MulDiv(FHeight, 2540, FDpiY); }

void TMetafile::Clear() {
    FRecords.clear();
    Changed(this);
}

void TMetafile::LoadFromStream(TStream*) {
    throw EInvalidGraphicOperation(u"Metafiles cannot be read from a stream");
}

void TMetafile::SaveToStream(TStream*) {
    throw EInvalidGraphicOperation(u"Metafiles cannot be written to a stream");
}

void TMetafile::Draw(TCanvas* ACanvas, const TRect& Rect) { Play(ACanvas->GetHandle(), Rect); }

void TMetafile::Play(HDC DC, const TRect& Dest) const {
    // The frame's width and height are divisors below, so neither may be zero.
    if (!DC || FWidth <= 0 || FHeight <= 0) return;
    const Integer dw = Dest.Right - Dest.Left, dh = Dest.Bottom - Dest.Top;
    const double sx = double(dw) / FWidth, sy = double(dh) / FHeight;
    // Positions are mapped rather than sizes, so rectangles that share an edge still share it
    // after rounding. With a frame 1000 wide and a destination 100 wide starting at 10, x = 250
    // lands on 35.
    auto X = [&](Integer x) { return Dest.Left + MulDiv(x, dw, FWidth); };
    auto Y = [&](Integer y) { return Dest.Top + MulDiv(y, dh, FHeight); };
    auto Map = [&](const TRect& r) { return TRect{X(r.Left), Y(r.Top), X(r.Right), Y(r.Bottom)}; };
    for (const TRecord& r : FRecords) {
        // Saved and restored for each record, so one record's clip, font or text settings do not
        // leak into the next.
        const Integer saved = SaveDC(DC);
        // The recorded clip, in the target's device pixels.
        HRGN clip = CreateRectRgn(0, 0, 0, 0);
        for (const TRect& c : r.Clip) {
            TRect m = Map(c);
            TPoint pts[2] = {{m.Left, m.Top}, {m.Right, m.Bottom}};
            // Clip regions are in device units while the mapped rectangle is in logical ones. The
            // minimum and maximum below put the corners in order again if the DC's mapping flips
            // an axis.
            LPtoDP(DC, pts, 2);
            HRGN part = CreateRectRgn(std::min(pts[0].X, pts[1].X), std::min(pts[0].Y, pts[1].Y),
                                      std::max(pts[0].X, pts[1].X), std::max(pts[0].Y, pts[1].Y));
            CombineRgn(clip, clip, part, RGN_OR);
            DeleteObject(ToGdiObj(part));
        }
        // RGN_AND keeps any clip the caller had set on the DC. A record with no clip rectangles
        // leaves an empty region and so draws nothing.
        ExtSelectClipRgn(DC, clip, RGN_AND);
        DeleteObject(ToGdiObj(clip));
        switch (r.Kind) {
        case rkFill: {
            HBRUSH brush = CreateSolidBrush(r.Color);
            const TRect m = Map(r.Rect);
            FillRect(DC, &m, brush);
            DeleteObject(brush);
            break;
        }
        case rkLine: {
            // The pen follows the horizontal scale alone and stays at least one unit wide, so thin
            // lines survive shrinking.
            HPEN pen = CreatePen(Integer(r.Pen.Style), std::max(1, Integer(std::lround(r.Pen.Width * sx))), r.Pen.Color);
            SelectObject(DC, pen);
            std::vector<TPoint> pts;
            for (const TPoint& p : r.Points) pts.push_back({X(p.X), Y(p.Y)});
            Polyline(DC, pts.data(), Integer(pts.size()));
            // The pen has to leave the DC before it is deleted, so the state is restored here and
            // the shared restore after the switch is skipped.
            RestoreDC(DC, saved);
            DeleteObject(pen);
            continue;
        }
        case rkText: {
            const TDeviceText& t = r.Text;
            LOGFONT lf = t.Font;
            lf.lfHeight = Integer(std::lround(lf.lfHeight * t.Scale * sy));
            lf.lfWidth = Integer(std::lround(lf.lfWidth * t.Scale * sx));
            HFONT font = CreateFontIndirect(lf);
            SelectObject(DC, font);
            SetTextAlign(DC, TA_BASELINE | TA_LEFT | (t.Rtl ? UINT(TA_RTLREADING) : 0u));
            SetBkMode(DC, TRANSPARENT);
            SetTextColor(DC, t.Color);
            if (t.BreakCount > 0) SetTextJustification(DC, Integer(std::lround(t.BreakExtra * sx)), t.BreakCount);
            // Each advance is the difference of two mapped positions, so rounding errors do not
            // add up. Advances of 4, 4, 4 from 0 at a tenth of the size give 0, 1, 0; rounding
            // each alone would give 0 in total.
            std::vector<Integer> dx;
            if (!t.Advances.empty()) {
                Integer at = 0;
                for (Integer a : t.Advances) {
                    dx.push_back(X(t.Origin.X + at + a) - X(t.Origin.X + at));
                    at += a;
                }
            }
            ExtTextOut(DC, X(t.Origin.X), Y(t.Origin.Y), 0, nullptr, t.Text.data(), UINT(t.Text.size()),
                       dx.empty() ? nullptr : dx.data());
            RestoreDC(DC, saved);
            DeleteObject(ToGdiObj(font));
            continue;
        }
        }
        RestoreDC(DC, saved);
    }
}

// ---- the canvas

TMetafileCanvas::TMetafileCanvas(TMetafile* AMetafile, HDC ReferenceDevice) {
    if (!AMetafile) throw EInvalidGraphicOperation(u"A metafile canvas needs a metafile");
    TDeviceCaps caps;
    if (ReferenceDevice) {
        // At least 1, because the metafile later divides by the resolution to get millimetres.
        caps.DpiX = std::max(GetDeviceCaps(ReferenceDevice, LOGPIXELSX), 1);
        caps.DpiY = std::max(GetDeviceCaps(ReferenceDevice, LOGPIXELSY), 1);
        caps.Printer = GetDeviceCaps(ReferenceDevice, TECHNOLOGY) == DT_RASPRINTER;
        caps.Printable = {GetDeviceCaps(ReferenceDevice, HORZRES), GetDeviceCaps(ReferenceDevice, VERTRES)};
        caps.Physical = caps.Printer ? TSize{GetDeviceCaps(ReferenceDevice, PHYSICALWIDTH),
                                             GetDeviceCaps(ReferenceDevice, PHYSICALHEIGHT)}
                                     : caps.Printable;
        caps.Offset = caps.Printer ? TPoint{GetDeviceCaps(ReferenceDevice, PHYSICALOFFSETX),
                                            GetDeviceCaps(ReferenceDevice, PHYSICALOFFSETY)}
                                   : TPoint{};
        AMetafile->FWidth = caps.Printable.cx;
        AMetafile->FHeight = caps.Printable.cy;
    } else {
        caps.DpiX = caps.DpiY = GetScreenLogPixels();
        caps.Printer = false;
        // With the screen as reference, a frame set beforehand is kept, and the screen's size
        // serves only when either side is zero.
        if (AMetafile->FWidth <= 0 || AMetafile->FHeight <= 0) {
            AMetafile->FWidth = GetScreenSize().cx;
            AMetafile->FHeight = GetScreenSize().cy;
        }
        caps.Printable = caps.Physical = {AMetafile->FWidth, AMetafile->FHeight};
    }
    AMetafile->FDpiX = caps.DpiX;
    AMetafile->FDpiY = caps.DpiY;
    AMetafile->FRecords.clear();
    FRecorder = std::make_unique<TMetafileRecorder>(AMetafile, caps);
    FDC = CreateDeviceDC(FRecorder.get());
    GetFont()->SetPixelsPerInch(caps.DpiY);
    SetHandle(FDC);
}

TMetafileCanvas::~TMetafileCanvas() {
    // The canvas lets go of the DC before it is deleted. The recorder behind the DC is a member,
    // destroyed after this body, so it outlives the DC.
    SetHandle(nullptr);
    DeleteDC(FDC);
}

} // namespace velmora

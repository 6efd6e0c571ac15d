// The ruler's marker: its resources, shared images, face, region and drag.
#include "buttons/kxtrackicon.h"

#include "foundation/kxbitmap.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/resources.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/mouse.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/stylebits.h"

#include <cmath>
#include <vector>

namespace velmora {

namespace {

// ---- the marker resources: an up and a down marker, drawn at the pixel
// size each scale is designed for (the larger ones are not plain multiples
// of the 11-pixel base).

constexpr TColor MarkerBack = clFuchsia;
const TColor MarkerFace = TColor(RGB(192, 192, 192));
const TColor MarkerEdge = TColor(RGB(64, 64, 64));

// An up marker: a point on top of a square body, one pixel clear of the
// left and right edges so the top-left pixel is always background.
std::vector<std::vector<bool>> UpMarkerShape(Integer n) {
    std::vector<std::vector<bool>> in(std::size_t(n), std::vector<bool>(std::size_t(n), false));
    const Double centre = (n - 1) / 2.0;
    const Integer bodyTop = n / 2;
    for (Integer y = 0; y < n; ++y) {
        // For n = 11 the centre is 5 and the body starts at row 5. Row 0 has half = 0, so just x =
        // 5 is inside; row 1 has half = 0.8 and takes x = 4 to 6; from row 5 down half is 4 and x
        // runs from 1 to 9.
        const Double half = y < bodyTop ? (centre - 1) * y / bodyTop : centre - 1;
        for (Integer x = 1; x < n - 1; ++x)
            in[std::size_t(y)][std::size_t(x)] = std::abs(x - centre) <= half + 0.5;
    }
    return in;
}

void DrawMarker(TBitmap* Bitmap, Integer Size, bool Up) {
    Bitmap->SetSize(Size, Size);
    TCanvas* c = Bitmap->GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(MarkerBack);
    c->FillRect(Rect(0, 0, Size, Size));
    const auto in = UpMarkerShape(Size);
    auto inside = [&](Integer x, Integer y) {
        return x >= 0 && y >= 0 && x < Size && y < Size && in[std::size_t(y)][std::size_t(x)];
    };
    for (Integer y = 0; y < Size; ++y)
        for (Integer x = 0; x < Size; ++x) {
            if (!inside(x, y)) continue;
            // A pixel with a neighbour outside the shape on one of its four sides belongs to the
            // outline. Positions beyond the bitmap count as outside, so the body's bottom row is
            // outlined too.
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            // The down marker is the up marker mirrored top to bottom: with Size 11, row 0 lands
            // on row 10. Columns are not mirrored, so the empty first and last columns stay
            // background in both.
            c->SetPixel(x, Up ? y : Size - 1 - y, edge ? MarkerEdge : MarkerFace);
        }
}

void RegisterMarker(const String& Name, Integer Size, bool Up) {
    // A name that is already registered is kept, so RegisterMarkers can run from both the unit's
    // initialization and InitImages.
    if (BitmapResourceExists(Name)) return;
    // The painter runs with the scale it is given: a base size of 11 at scale 200 is drawn at 22
    // pixels, and the lower limit keeps a tiny scale from giving an empty bitmap.
    RegisterBitmapResource(Name, [Size, Up](TBitmap* Bitmap, Integer Scale) {
        DrawMarker(Bitmap, std::max(1, MulDiv(Size, Scale, 100)), Up);
    });
}

void RegisterMarkers() {
    const struct {
        const Char* Suffix;
        Integer Size;
    } scales[] = {{u"", 11}, {u"150", 18}, {u"200", 22}, {u"300", 33}};
    for (const auto& s : scales) {
        RegisterMarker(String(u"KXRULERUP") + s.Suffix, s.Size, true);
        RegisterMarker(String(u"KXRULERDOWN") + s.Suffix, s.Size, false);
    }
}

// The list lives in a function-level static, so it exists from the first call on, whatever order
// the units start in.
std::unique_ptr<TCustomImageList>& Images() {
    static std::unique_ptr<TCustomImageList> images;
    return images;
}

} // namespace

String kxGetBitmapScaleTrackIcon() {
    if (!kxInternational || !kxInternational->GetHiResSettings()->IsEnabled()) return String();
    // 144 dpi gives 1.5 and "150", 168 dpi gives 1.75 and still "150", 192 dpi gives 2 and "200",
    // while 120 dpi gives 1.25 and no suffix. The two upper limits sit just below 3 and 2 to
    // absorb rounding in the division.
    const Double r = Screen->GetPixelsPerInch() / 96.0;
    if (r >= 2.99) return u"300";
    if (r >= 1.99) return u"200";
    if (r >= 1.5) return u"150";
    return String();
}

// ---- shared images

TCustomImageList* TkxTrackIcon::SharedImages() { return Images().get(); }

void TkxTrackIcon::FreeSharedImages() { Images().reset(); }

void TkxTrackIcon::InitImages() {
    if (Images()) return;
    RegisterMarkers();
    const bool custom = kxIsCustomStyle(nullptr);
    if (custom) TkxIntl::InitStyleColorsAndFonts();
    const String suffix = kxGetBitmapScaleTrackIcon();
    // The order fixes the image indexes ImageIndex relies on: the up marker becomes 0 and the down
    // marker 1.
    for (const Char* name : {u"KXRULERUP", u"KXRULERDOWN"}) {
        TBitmap bitmap;
        if (kxInternational && kxInternational->GetHiResSettings()->IsEnabled()) bitmap.SetPixelFormat(pf24bit);
        bitmap.LoadFromResourceName(nullptr, name + suffix);
        // The grey levels take the style's icon colours, so the markers
        // follow its text and button colours.
        if (custom) kxReplaceColors(&bitmap, TkxIntl::AllGray, TkxIntl::AllIconColor, false);
        // The first bitmap sets the image size for the whole list, so both markers of one scale
        // must have the same dimensions.
        if (!Images()) {
            Images() = std::make_unique<TImageList>(nullptr);
            Images()->SetSize(bitmap.GetWidth(), bitmap.GetHeight());
            Images()->SetBkColor(clFuchsia);
            Images()->SetDrawingStyle(dsTransparent);
        }
        Images()->AddMasked(&bitmap, bitmap.GetTransparentColor());
    }
}

// ---- the marker

VELMORA_PUBLISHED(TkxTrackIcon) {
    using Self = TkxTrackIcon;
    r.Event(u"OnEndDrag", &Self::OnEndDrag);
    r.Property(u"BitmapName", &Self::GetBitmapName, &Self::SetBitmapName);
    r.Property(u"MinValue", &Self::GetMinValue, &Self::SetMinValue).NoDefault();
    r.Property(u"MaxValue", &Self::GetMaxValue, &Self::SetMaxValue).NoDefault();
    r.Property(u"Position", &Self::GetPosition, &Self::SetPosition).NoDefault();
}

// The comma expression runs InitImages before the base constructor, so the shared images are there
// for whatever the base class does while it is being built. Without csOpaque the parent's surface
// is expected to show around the marker.
TkxTrackIcon::TkxTrackIcon(TComponent* AOwner)
    : TkxCustomBitBtn((InitImages(), AOwner)), TrackBmp(std::make_unique<TBitmap>()) {
    TrackBmp->SetPixelFormat(pf24bit);
    TControlStyle style = GetControlStyle();
    style.Exclude(csOpaque);
    SetControlStyle(style);
}

TkxTrackIcon::~TkxTrackIcon() { TrackBmp.reset(); }

// An owner that is null or no ruler gives 1. GetPosition divides by the result, so a ruler must
// not answer 0.
Double TkxTrackIcon::GetZoomFactor() {
    if (auto* ruler = dynamic_cast<IkxTrackIconRuler*>(GetOwner())) return ruler->TrackIconZoomFactor();
    return 1.0;
}

// Adding 0.5 before truncating undoes the truncation in SetPosition. With zoom 1.5 and MinValue 0,
// position 5 puts Left at 7 (from 7.5); reading it back gives 7 / 1.5 + 0.5 = 5.17, which is 5
// again.
Integer TkxTrackIcon::GetPosition() { return Integer(Trunc((GetLeft() - FMinValue) / GetZoomFactor() + 0.5)); }

void TkxTrackIcon::SetPosition(Integer Value) {
    if (Value == GetPosition()) return;
    if (FMinValue != 0 && Value < FMinValue)
        Value = FMinValue;
    else if (FMaxValue != 0 && Value > FMaxValue)
        Value = FMaxValue;
    SetLeft(Integer(Trunc(GetZoomFactor() * Value)) + FMinValue);
}

// TrackBmp supplies the marker's width and height here, while Paint and CreateRegion take their
// pixels from the shared list through ImageIndex. An empty name keeps the previous bitmap and
// bounds.
void TkxTrackIcon::SetBitmapName(const String& Value) {
    if (Value != FBitmapName) {
        FBitmapName = Value;
        if (!Value.empty()) {
            // A name the package does not hold leaves an empty marker.
            if (BitmapResourceExists(Value))
                TrackBmp->LoadFromResourceName(nullptr, Value);
            else
                TrackBmp->SetSize(0, 0);
            SetBounds(GetLeft(), GetTop(), TrackBmp->GetWidth(), TrackBmp->GetHeight());
        }
    }
    Invalidate();
}

// The match ignores case and the scale suffix, so "KxRulerUp150" gives 0. An empty or foreign name
// falls to the down marker.
Integer TkxTrackIcon::ImageIndex() const { return Pos(u"KXRULERUP", UpperCase(FBitmapName)) > 0 ? 0 : 1; }

void TkxTrackIcon::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    // With this style Windows paints the siblings beneath the marker before the marker itself.
    Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TkxTrackIcon::CreateWnd() {
    inherited::CreateWnd();
    kxDisableParentClipping(GetParent());
}

// The marker keeps its size when its form is rescaled: its images are
// chosen by the screen's scale instead.
void TkxTrackIcon::ScaleForPPI(Integer) {}

void TkxTrackIcon::Paint() {
    TCustomImageList* images = Images().get();
    TCanvas* canvas = GetButtonCanvas();
    if (!images || !canvas) return;
    // The canvas lock is released on both paths, so an exception from the drawing does not leave
    // it held.
    canvas->Lock();
    try {
        images->SetDrawingStyle(dsTransparent);
        images->Draw(canvas, 0, 0, ImageIndex(), true);
    } catch (...) {
        canvas->Unlock();
        throw;
    }
    canvas->Unlock();
}

HRGN TkxTrackIcon::CreateRegion(Boolean, Boolean) {
    TCustomImageList* images = Images().get();
    if (!images) return nullptr;
    TBitmap image;
    // Drawn normally, the image comes out with the list's fuchsia background filled in, which
    // gives the region code a background to tell from the marker. The list is shared, so the
    // transparent style is put back at once.
    images->SetDrawingStyle(dsNormal);
    images->GetBitmap(ImageIndex(), &image);
    images->SetDrawingStyle(dsTransparent);
    TkxBitmap face;
    face.LoadFromBitmap(&image);
    return kxRegionFromBitmap(&face, -1);
}

void TkxTrackIcon::MouseDown(TMouseButton, TShiftState Shift, Integer X, Integer Y) {
    if (Shift.Contains(ssLeft)) MouseLoop_Drag(X, Y);
}

// One bound of 0 is still a real limit as long as the other is not 0: with 0 and 300, a Left of -5
// becomes 0.
Integer TkxTrackIcon::BoundLeft(Integer NewLeft) const {
    if (FMinValue == 0 && FMaxValue == 0) return NewLeft;
    if (NewLeft < FMinValue) return FMinValue;
    if (NewLeft > FMaxValue) return FMaxValue;
    return NewLeft;
}

// Runs its own message loop for as long as this window holds the capture. Losing the capture to
// another window, a button release or a quit message ends it. Handlers may destroy the marker, so
// members are touched after a callback or a dispatch just when the guard still holds.
void TkxTrackIcon::MouseLoop_Drag(Integer X, Integer Y) {
    const HWND wnd = GetHandle();
    SetCapture(wnd);
    TControlGuard alive(this);
    Boolean moved = false;
    Boolean started = false;
    auto release = [&] {
        if (GetCapture() == wnd) ReleaseCapture();
    };
    try {
        while (alive && GetCapture() == wnd) {
            TPoint p;
            GetCursorPos(p);
            ::velmora::ScreenToClient(wnd, p);
            TMsg msg;
            const BOOL got = GetMessage(msg, nullptr, 0, 0);
            if (got == -1) break;
            if (!got) {
                // The quit message was taken from the queue here, so it is posted again for the
                // outer message loop to see.
                PostQuitMessage(Integer(msg.wParam));
                break;
            }
            if (msg.message == WM_MOUSEMOVE) {
                // Taken here, not dispatched: the marker follows the cursor.
                if (!started && p == TPoint{X, Y}) continue;
                started = true;
                // p is relative to the marker, which itself moves, so adding p.X - X keeps the
                // grabbed point under the cursor. Pressed at X = 4 with Left 100, a cursor at 10
                // moves Left to 106, where the cursor is at 4 again.
                SetLeft(BoundLeft(GetLeft() + p.X - X));
                moved = true;
                continue;
            }
            if (msg.message == WM_LBUTTONUP) {
                // The handler runs while the capture is still held. If it frees the marker, the
                // function returns without touching the window; otherwise the release ends the
                // loop after this message is dispatched.
                if (moved && OnEndDrag) OnEndDrag(this);
                if (!alive) return;
                release();
            }
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
    } catch (...) {
        if (alive) release();
        throw;
    }
    if (alive) release();
}

VELMORA_INITIALIZATION(kxtrackicon, 2010) {
    RegisterMarkers();
    RegisterClasses({TkxTrackIcon::StaticClass()});
}

// Paint and CreateRegion cope with the list being gone, and InitImages builds it again for a
// marker created later.
VELMORA_FINALIZATION(kxtrackicon) { TkxTrackIcon::FreeSharedImages(); }

} // namespace velmora

/*
 * Lays a background picture out on the owner's paint bitmap and takes tinted copies of it for
 * separate parts of the grid. Setters do no drawing: they store a value, and Touch raises
 * InitBlendBitmapsFlag and invalidates the grid. The work waits for InitBlendBitmaps, which runs
 * Rebuild. Rebuild uses the shared paint bitmap as its drawing surface, so the layout must be
 * finished there before the copies are taken.
 */
#include "foundation/kxpaintoptions.h"

#include "foundation/kxcommon.h"
#include "platform/classes/publishing.h"
#include "platform/controls/grids.h"
#include "platform/graphics/dc.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

namespace velmora {

namespace {

// A blended copy of the paint bitmap (its top Height rows; all of it for 0).
void CopyOf(std::unique_ptr<TkxBitmap>& target, TBitmap* paint, Integer height) {
    // An existing target is reused and resized, so pointers to it stay valid across rebuilds until
    // a reset.
    if (!target) target = std::make_unique<TkxBitmap>();
    Integer h = height > 0 ? std::min(height, paint->GetHeight()) : paint->GetHeight();
    target->SetSize(paint->GetWidth(), h);
    if (target->GetEmpty()) return;
    target->GetCanvas()->CopyRect(Rect(0, 0, paint->GetWidth(), h), paint->GetCanvas(),
                                  Rect(0, 0, paint->GetWidth(), h));
}

void ColorizeWith(TkxBitmap& bmp, TColor color) {
    // ColorToRGB turns a system colour into its actual RGB value; the channel macros would
    // otherwise split a system colour index.
    COLORREF c = ColorToRGB(color);
    bmp.Colorize(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

TkxGridPaintOptions::TkxGridPaintOptions(TComponent* Owner, TBitmap* APaintBitmap)
    : FPaintBitmap(APaintBitmap), FBackgroundBitmap(std::make_unique<TPicture>()) {
    // A null Owner is accepted and leaves Grid null, which is why the other methods test Grid
    // before using it.
    Grid = dynamic_cast<TCustomGrid*>(Owner);
    if (Owner && !Grid) throw EInvalidCast(SInvalidCast);
    FBackgroundBitmap->OnChange = [](TObject*) {};
}

TkxGridPaintOptions::~TkxGridPaintOptions() = default;

// Marks the images stale without rebuilding them, so several property changes before the next
// paint cost one rebuild.
void TkxGridPaintOptions::Touch() {
    InitBlendBitmapsFlag = true;
    if (Grid) Grid->Invalidate();
}

void TkxGridPaintOptions::SetAlternatingRowColor(TColor Value) {
    if (Value == FAlternatingRowColor) return;
    FAlternatingRowColor = Value;
    Touch();
}

void TkxGridPaintOptions::SetActiveRecordColor(TColor Value) {
    if (Value == FActiveRecordColor) return;
    FActiveRecordColor = Value;
    Touch();
}

void TkxGridPaintOptions::SetBackgroundDrawStyle(TkxBackgroundDrawStyle Value) {
    if (Value == FBackgroundDrawStyle) return;
    FBackgroundDrawStyle = Value;
    Touch();
}

void TkxGridPaintOptions::SetBackgroundBitmap(TPicture* Value) {
    FBackgroundBitmap->Assign(Value);
    if (Grid) Touch();
}

void TkxGridPaintOptions::SetBackgroundOptions(TkxBackgroundOptions Value) {
    if (Value == FBackgroundOptions) return;
    FBackgroundOptions = Value;
    if (Grid) Touch();
}

void TkxGridPaintOptions::SetAlternatingRowRegions(TkxAlternatingRowRegions Value) {
    if (Value == FAlternatingRowRegions) return;
    FAlternatingRowRegions = Value;
    if (Grid) Grid->Invalidate();
}

TCanvas* TkxGridPaintOptions::GetCanvas() { return FPaintBitmap ? FPaintBitmap->GetCanvas() : nullptr; }

// OrigBitmap exists only after a rebuild that found a picture, so this is false before the first
// one even when the option is set.
Boolean TkxGridPaintOptions::HaveBackgroundForDataCells() {
    return OrigBitmap != nullptr && FBackgroundOptions.Contains(coFillDataCells);
}

void TkxGridPaintOptions::InitBlendBitmaps(Boolean ForceInit) {
    if (!ForceInit && !InitBlendBitmapsFlag) return;
    try {
        Rebuild();
    } catch (...) {
        // The flag is cleared on failure too: a rebuild that throws is not tried again at each
        // paint, only after the next change or when forced.
        InitBlendBitmapsFlag = false;
        throw;
    }
    InitBlendBitmapsFlag = false;
}

void TkxGridPaintOptions::Rebuild() {
    if (!FPaintBitmap) return;
    const Integer W = Grid ? Grid->GetWidth() : FPaintBitmap->GetWidth();
    const Integer H = Grid ? Grid->GetHeight() : FPaintBitmap->GetHeight();
    FPaintBitmap->SetSize(W, H);
    TCanvas* c = FPaintBitmap->GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clWhite);
    // White shows wherever the picture does not reach, as with bdsTopLeft and a small picture.
    c->FillRect(Rect(0, 0, W, H));

    TGraphic* pic = FBackgroundBitmap->GetGraphic();
    const Integer pw = FBackgroundBitmap->GetWidth(), ph = FBackgroundBitmap->GetHeight();
    // The width test also guards the division by pw in the tile loop; the height has its own test
    // there.
    const bool havePicture = pic && pw > 0;
    if (havePicture) {
        switch (FBackgroundDrawStyle) {
        case bdsTile:
            // The inclusive bounds cover a partial last tile: with W = 250 and pw = 100, columns 0
            // to 2 start at 0, 100 and 200.
            if (ph > 0)
                for (Integer col = 0; col <= W / pw; ++col)
                    for (Integer row = 0; row <= H / ph; ++row) c->Draw(col * pw, row * ph, pic);
            break;
        case bdsStretch: c->StretchDraw(Rect(0, 0, W, H), pic); break;
        case bdsTopLeft: c->Draw(0, 0, pic); break;
        // A picture larger than the control gets a negative offset and is cropped on both sides: W
        // = 200 and pw = 300 give -50.
        case bdsCenter: c->Draw((W - pw) / 2, (H - ph) / 2, pic); break;
        }
    }

    HDC screen = GetDC(nullptr);
    const Integer bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    // At 8 bits per pixel or fewer only the paint bitmap is laid out; OrigBitmap and the tinted
    // copies stay as they were.
    if (bits <= 8) return;

    if (havePicture) {
        if (!OrigBitmap) OrigBitmap = std::make_unique<TBitmap>();
        // Keeps the untinted layout apart from the paint bitmap, which the owner may draw over
        // afterwards.
        OrigBitmap->Assign(FPaintBitmap);
    } else {
        OrigBitmap.reset();
    }

    if (FActiveRecordColor != clNone && havePicture && FBackgroundOptions.Contains(coBlendActiveRecord)) {
        CopyOf(ActiveRecordBitmap, FPaintBitmap, 0);
        ColorizeWith(*ActiveRecordBitmap, FActiveRecordColor);
    } else {
        ActiveRecordBitmap.reset();
    }

    if (FAlternatingRowColor != clNone && havePicture && !FAlternatingRowRegions.Empty() &&
        FBackgroundOptions.Contains(coBlendAlternatingRow)) {
        CopyOf(AlternatingColorBitmap, FPaintBitmap, 0);
        ColorizeWith(*AlternatingColorBitmap, FAlternatingRowColor);
    } else {
        AlternatingColorBitmap.reset();
    }

    const Integer row0 = Grid && Grid->GetRowCount() > 0 ? Grid->GetRowHeights(0) : 0;
    // The height must be above 0 here because CopyOf reads 0 as the whole bitmap; without a grid
    // or rows there is no title image.
    if (havePicture && FBackgroundOptions.Contains(coBlendFixedRow) && row0 > 0) {
        CopyOf(Row1Bitmap, FPaintBitmap, row0);
        ColorizeWith(*Row1Bitmap, Row1Color);
    } else {
        Row1Bitmap.reset();
    }

    if (havePicture && FBackgroundOptions.Contains(coBlendFixedColumn)) {
        CopyOf(Column1Bitmap, FPaintBitmap, 0);
        // Without a fixed colour the copy is kept untinted rather than dropped, so the fixed
        // columns still have an image.
        if (Grid && Grid->GetFixedColor() != clNone) ColorizeWith(*Column1Bitmap, Column1Color);
    } else {
        Column1Bitmap.reset();
    }
}

// The defaults given here repeat the field initialisers in the header and must change together
// with them, since form streaming conventionally omits a property that holds its default.
VELMORA_PUBLISHED(TkxGridPaintOptions) {
    using Self = TkxGridPaintOptions;
    r.Property(u"BackgroundBitmap", &Self::GetBackgroundBitmap, &Self::SetBackgroundBitmap);
    r.Property(u"BackgroundDrawStyle", &Self::GetBackgroundDrawStyle, &Self::SetBackgroundDrawStyle).Default(bdsTile);
    r.Property(u"AlternatingRowRegions", &Self::GetAlternatingRowRegions, &Self::SetAlternatingRowRegions)
        .Default(TkxAlternatingRowRegions{arrFixedColumns, arrDataColumns, arrActiveDataColumn});
    r.Property(u"FastRecordScrolling", &Self::GetFastRecordScrolling, &Self::SetFastRecordScrolling).Default(true);
    r.Property(u"AlternatingRowColor", &Self::GetAlternatingRowColor, &Self::SetAlternatingRowColor)
        .Type(TypeInfoColor())
        .Default(clNone);
    r.Property(u"ActiveRecordColor", &Self::GetActiveRecordColor, &Self::SetActiveRecordColor)
        .Type(TypeInfoColor())
        .Default(clNone);
    r.Property(u"BackgroundOptions", &Self::GetBackgroundOptions, &Self::SetBackgroundOptions)
        .Default(TkxBackgroundOptions{});
}

} // namespace velmora

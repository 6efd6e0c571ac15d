// TkxGridPaintOptions: a grid-like control's background picture and its
// alternating-row and active-record colours. Once per change it lays the
// picture out over the whole control on the owner's off-screen bitmap and
// prepares colour-blended copies for the alternating rows, the active
// record, the title row and the fixed columns. The owner paints its cell
// backgrounds from these images; a null image means plain cells. The owner
// sets InitBlendBitmapsFlag when its size or its fixed and title colours
// change, and calls InitBlendBitmaps(False) before it paints.
#pragma once

#include "foundation/kxbitmap.h"
#include "platform/graphics/picture.h"

#include <memory>

namespace velmora {

class TCustomGrid;

VELMORA_ENUM(TkxBackgroundDrawStyle, bdsTile, bdsStretch, bdsTopLeft, bdsCenter);
VELMORA_ENUM(TkxAlternatingRowRegion, arrFixedColumns, arrDataColumns, arrActiveDataColumn);
using TkxAlternatingRowRegions = TSet<TkxAlternatingRowRegion>;
VELMORA_ENUM(TkxBackgroundOption, coFillDataCells, coBlendFixedRow, coBlendFixedColumn, coBlendActiveRecord,
             coBlendAlternatingRow);
using TkxBackgroundOptions = TSet<TkxBackgroundOption>;

class TkxGridPaintOptions : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxGridPaintOptions, TPersistent)
public:
    // Owner must be a custom grid (EInvalidCast otherwise). The paint
    // bitmap is the owner's and is not freed here.
    TkxGridPaintOptions(TComponent* Owner, TBitmap* APaintBitmap);
    ~TkxGridPaintOptions() override;

    virtual void SetAlternatingRowRegions(TkxAlternatingRowRegions Value);
    virtual void SetAlternatingRowColor(TColor Value);
    virtual void SetActiveRecordColor(TColor Value);
    virtual void SetBackgroundOptions(TkxBackgroundOptions Value);
    virtual void SetBackgroundDrawStyle(TkxBackgroundDrawStyle Value);
    virtual void SetBackgroundBitmap(TPicture* Value);
    virtual TCanvas* GetCanvas();
    virtual Boolean HaveBackgroundForDataCells();
    // Prepares the images when ForceInit or InitBlendBitmapsFlag is set.
    void InitBlendBitmaps(Boolean ForceInit);

    TPicture* GetBackgroundBitmap() const { return FBackgroundBitmap.get(); }
    TkxBackgroundDrawStyle GetBackgroundDrawStyle() const { return FBackgroundDrawStyle; }
    TkxAlternatingRowRegions GetAlternatingRowRegions() const { return FAlternatingRowRegions; }
    Boolean GetFastRecordScrolling() const { return FFastRecordScrolling; }
    void SetFastRecordScrolling(Boolean Value) { FFastRecordScrolling = Value; }
    TColor GetAlternatingRowColor() const { return FAlternatingRowColor; }
    TColor GetActiveRecordColor() const { return FActiveRecordColor; }
    TkxBackgroundOptions GetBackgroundOptions() const { return FBackgroundOptions; }

    TCustomGrid* Grid = nullptr;
    Boolean InitBlendBitmapsFlag = false;
    TColor Column1Color = clNone;
    TColor Row1Color = clNone;
    TBitmap* FPaintBitmap = nullptr;
    std::unique_ptr<TBitmap> OrigBitmap;
    std::unique_ptr<TkxBitmap> AlternatingColorBitmap;
    std::unique_ptr<TkxBitmap> ActiveRecordBitmap;
    std::unique_ptr<TkxBitmap> Column1Bitmap;
    std::unique_ptr<TkxBitmap> Row1Bitmap;

private:
    void Rebuild();
    void Touch();

    TColor FAlternatingRowColor = clNone;
    TColor FActiveRecordColor = clNone;
    TkxBackgroundOptions FBackgroundOptions;
    std::unique_ptr<TPicture> FBackgroundBitmap;
    TkxBackgroundDrawStyle FBackgroundDrawStyle = bdsTile;
    TkxAlternatingRowRegions FAlternatingRowRegions{arrFixedColumns, arrDataColumns, arrActiveDataColumn};
    Boolean FFastRecordScrolling = true;
};

} // namespace velmora

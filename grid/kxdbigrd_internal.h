// Painting helpers the grid unit's files share.
#pragma once

#include "grid/kxdbigrd.h"
#include "platform/graphics/canvas.h"

namespace velmora {

class TCustomImageList;

// Draws image Index of List at (X, Y) with its OldColor pixels in NewColor,
// through a one-image list masked with 0xFF00FF.
void DrawRecolouredImage(TCanvas* Canvas, TCustomImageList* List, Integer Index, Integer X, Integer Y,
                         TColor NewColor, TColor OldColor);

// The grids' shared keyboard hook: installed by the first grid that gets
// the focus, removed when the focus leaves for good (and by the destructor).
void kxInstallGridKeyboardHook();
void kxRemoveGridKeyboardHook();

// Restores the data link's active record however the caller leaves.
class TActiveRecordScope {
public:
    TActiveRecordScope(TkxGridDataLink* Link, Integer Record) : FLink(Link), FSaved(Link->GetActiveRecord()) {
        FMoved = Record >= 0 && Record < Link->GetRecordCount();
        if (FMoved) Link->SetActiveRecord(Record);
    }
    ~TActiveRecordScope() {
        if (FMoved) FLink->SetActiveRecord(FSaved);
    }
    bool Moved() const { return FMoved; }
    TActiveRecordScope(const TActiveRecordScope&) = delete;
    TActiveRecordScope& operator=(const TActiveRecordScope&) = delete;

private:
    TkxGridDataLink* FLink;
    Integer FSaved;
    bool FMoved;
};

} // namespace velmora

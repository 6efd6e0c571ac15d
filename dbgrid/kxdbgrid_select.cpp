// The published grid's multi-selection: selecting and unselecting records,
// all of them and ranges, each change offered to the multi-select events
// first, and the per-row cache that painting reads.
#include "dbgrid/kxdbgrid.h"

#include "foundation/kxcommon.h"
#include "platform/classes/stringlist.h"
#include "platform/data/dataset.h"

namespace velmora {

namespace {

// Enables the dataset's controls however the caller leaves.
class TControlsDisabled {
public:
    // DataSet must not be null. The dataset counts its disable calls, so this scope may sit inside
    // another one.
    explicit TControlsDisabled(TDataSet* DataSet) : FDataSet(DataSet) { FDataSet->DisableControls(); }
    ~TControlsDisabled() { FDataSet->EnableControls(); }
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

private:
    TDataSet* FDataSet;
};

} // namespace

// accept starts true and the handler may clear it through the reference, so without a handler the
// change goes ahead.
Boolean TkxDBGrid::FireSelectRecord(Boolean Selecting) {
    Boolean accept = true;
    if (OnMultiSelectRecord) OnMultiSelectRecord(this, Selecting, accept);
    return accept;
}

// ---- comparisons, as CompareBookmarksAltMethod reads them

Boolean TkxDBGrid::CompareLess(TDataSet* DataSet, const TBookmark& A, const TBookmark& B) {
    // Without the alternative method -1 alone means less, so a result of -2 is not less; with it
    // any negative result counts.
    const Integer c = kxDataSetCompareBookmarks(DataSet, A, B);
    return GetCompareBookmarksAltMethod() ? c < 0 : c == -1;
}

// Without the alternative method a 2 passes here and also counts as equal in CompareEqual; with it
// a 2 is greater and equality needs 0.
Boolean TkxDBGrid::CompareGreaterOrEqual(const TBookmark& A, const TBookmark& B) {
    const Integer c = Bookmarks->Compare(A, B);
    return GetCompareBookmarksAltMethod() ? c >= 0 : (c == 0 || c == 1 || c == 2);
}

Boolean TkxDBGrid::CompareEqual(const TBookmark& A, const TBookmark& B) {
    const Integer c = Bookmarks->Compare(A, B);
    return GetCompareBookmarksAltMethod() ? c == 0 : (c == 0 || c == 2);
}

// ---- the row cache

void TkxDBGrid::RefreshBookmarkList() {
    if (!SelectedRecordList) return;
    SelectedRecordList->Clear();
    const Integer rows = GetVisibleRowCount();
    TkxGridDataLink* link = GetDataLink();
    TDataSet* ds = link->GetDataSet();
    if (!Bookmarks || Bookmarks->Count() == 0 || !link->GetActive() || !ds || !ds->GetActive()) {
        for (Integer i = 0; i < rows; ++i) SelectedRecordList->Add(u"F");
        return;
    }
    // IsSelectedRecord judges the link's active record, so the loop makes the buffered records
    // active in turn. The saved index must go back on the error path too, or the grid would stay
    // on another record.
    const Integer saved = link->GetActiveRecord();
    try {
        // Entries are indexed by position in the link's buffer. With 10 visible rows and an offset
        // of 3 the cache gets 13 entries, F where the buffer has no record.
        for (Integer i = 0; i < rows + FRowOffset; ++i) {
            if (i >= link->GetRecordCount()) {
                SelectedRecordList->Add(u"F");
                continue;
            }
            link->SetActiveRecord(i);
            SelectedRecordList->Add(IsSelectedRecord() ? u"T" : u"F");
        }
    } catch (...) {
        link->SetActiveRecord(saved);
        throw;
    }
    link->SetActiveRecord(saved);
}

Boolean TkxDBGrid::IsSelectedRow(Integer Row) {
    if (!SelectedRecordList || Row < 0 || Row >= SelectedRecordList->GetCount()) return false;
    return SelectedRecordList->GetStrings(Row) == u"T";
}

// Asked right after a click moved the record, before any paint rebuilt the
// row cache: the list answers (a binary search, its cache for a repeat).
Boolean TkxDBGrid::IsSelected() { return IsSelectedRecord(); }

// While the dataset is in edit or insert state the answer is false, whatever the list holds.
Boolean TkxDBGrid::IsSelectedRecord() {
    TDataSet* ds = GetDataLink()->GetDataSet();
    if (!ds || !ds->GetActive() || !GetDataLink()->GetActive()) return false;
    if (ds->GetState() == dsEdit || ds->GetState() == dsInsert) return false;
    return Bookmarks->GetCurrentRowSelected();
}

// Bookmark receives the current record's bookmark; the result is the equal entry of the list, or
// an empty bookmark if there is none. With a closed dataset Bookmark is left as it was.
TBookmark TkxDBGrid::findBookmark(TBookmark& Bookmark) {
    TDataSet* ds = GetDataLink()->GetDataSet();
    if (!ds || !ds->GetActive()) return TBookmark();
    Bookmark = ds->GetBookmark();
    for (Integer i = 0; i < Bookmarks->Count(); ++i)
        if (CompareEqual(Bookmarks->Items(i), Bookmark)) return Bookmarks->Items(i);
    return TBookmark();
}

// ---- one record, all of them

void TkxDBGrid::SelectRecord() {
    TDataSet* ds = GetDataLink()->GetDataSet();
    if (!ds) return;
    if (ShiftSelectMode) {
        // Pending changes are settled before the bookmark is taken. This anchor is set even if the
        // record is already selected or the event then refuses it.
        ds->CheckBrowseMode();
        ShiftSelectBookmark = ds->GetBookmark();
    }
    ds->CheckBrowseMode();
    RefreshBookmarkList();
    if (Bookmarks->GetCurrentRowSelected()) return;
    if (!FireSelectRecord(true)) return;
    Bookmarks->SetCurrentRowSelected(true);
    InvalidateCurrentRow();
    // The cache answers the next IsSelected before the next paint.
    RefreshBookmarkList();
}

void TkxDBGrid::UnselectRecord() {
    if (!Bookmarks->GetCurrentRowSelected()) return;
    if (!FireSelectRecord(false)) return;
    Bookmarks->SetCurrentRowSelected(false);
    RefreshBookmarkList();
}

// Asks once for the whole set and does not fire the per-record event. The old selection is dropped
// before the walk selects record after record.
void TkxDBGrid::SelectAll() {
    if (OnMultiSelectAllRecords) {
        Boolean accept = true;
        OnMultiSelectAllRecords(this, true, accept);
        if (!accept) return;
    }
    TDataSet* ds = GetDataLink()->GetDataSet();
    if (!ds) return;
    Bookmarks->Clear();
    const TBookmark position = ds->GetBookmark();
    {
        TControlsDisabled disabled(ds);
        try {
            ds->First();
            while (!ds->Eof()) {
                Bookmarks->SetCurrentRowSelected(true);
                ds->Next();
            }
        } catch (...) {
            if (!position.empty() && ds->BookmarkValid(position)) ds->GotoBookmark(position);
            throw;
        }
        // Restored inside the block, while the controls are still disabled, so they do not follow
        // the walk.
        if (!position.empty() && ds->BookmarkValid(position)) ds->GotoBookmark(position);
    }
    RefreshBookmarkList();
    Invalidate();
}

void TkxDBGrid::UnselectAll() {
    if (OnMultiSelectAllRecords) {
        Boolean accept = true;
        OnMultiSelectAllRecords(this, false, accept);
        if (!accept) return;
    }
    Bookmarks->Clear();
    Invalidate();
    SelectedRecordList->Clear();
    for (Integer i = 0; i < GetVisibleRowCount(); ++i) SelectedRecordList->Add(u"F");
}

// ---- ranges

void TkxDBGrid::RemoveSelected(const TBookmark& B1, const TBookmark& B2) {
    // B1 is the lower end and B2 the upper, both included. After a deletion the next entry slides
    // into index i, so i moves on only past an entry that stays, be it outside the range or
    // refused by the event.
    Integer i = 0;
    while (i < Bookmarks->Count()) {
        const TBookmark entry = Bookmarks->Items(i);
        if (CompareGreaterOrEqual(B2, entry) && CompareGreaterOrEqual(entry, B1) && FireSelectRecord(false)) {
            Bookmarks->DeleteItem(i);
            continue;
        }
        ++i;
    }
    Invalidate();
}

// The dataset must stand on B1, since the walk for B1 before B2 starts at the current record. Both
// ends are offered: B1 at record 3 and B2 at 6 covers 3 to 6 and returns to 3; B1 at 6 and B2 at 3
// goes to 3 first and ends on 6. Equal bookmarks offer one record.
void TkxDBGrid::SelectRecordRange(const TBookmark& B1, const TBookmark& B2) {
    if (B1.empty() || B2.empty()) return;
    TDataSet* ds = GetDataLink()->GetDataSet();
    if (!ds || !ds->GetActive()) return;
    const Integer r = GetDataLink()->GetActiveRecord();
    auto offer = [&] {
        if (FireSelectRecord(true)) Bookmarks->SetCurrentRowSelected(true);
    };
    // Ends the walk: the controls back, the clicked record's row current
    // again at the row it showed on.
    auto finish = [&] {
        ds->EnableControls();
        TControlsDisabled disabled(ds);
        const Integer now = GetDataLink()->GetActiveRecord();
        // The move overshoots on purpose to scroll the window. With r 4 in a window of 10 rows and
        // the record now on row 9, MoveBy(5) scrolls by 5 and leaves the record on row 4, which
        // SetActiveRow makes current again.
        const Integer distance = now < r ? -r : GetVisibleRowCount() - 1 - r;
        if (distance != 0 && ds->MoveBy(distance) != 0) SetActiveRow(r);
    };
    ds->DisableControls();
    try {
        if (CompareLess(ds, B1, B2)) {
            RemoveSelected(B1, B2);
            if (OnMultiSelectRecordRange) OnMultiSelectRecordRange(this, B2, B1);
            while (true) {
                offer();
                if (!CompareLess(ds, ds->GetBookmark(), B2)) break;
                ds->Next();
                if (ds->Eof()) break;
            }
            ds->GotoBookmark(B1);
        } else {
            ds->GotoBookmark(B2);
            RemoveSelected(B2, B1);
            if (OnMultiSelectRecordRange) OnMultiSelectRecordRange(this, B2, B1);
            while (true) {
                offer();
                if (!CompareLess(ds, ds->GetBookmark(), B1)) break;
                ds->Next();
                if (ds->Eof()) break;
            }
        }
    } catch (...) {
        // What was selected until the error stays selected; the caller
        // hears of the error once the grid is itself again.
        finish();
        RefreshBookmarkList();
        throw;
    }
    finish();
    RefreshBookmarkList();
    Invalidate();
}

} // namespace velmora

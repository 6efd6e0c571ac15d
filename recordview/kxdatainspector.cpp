// TkxDataInspector: construction and properties, the mapping between rows
// and items and between columns and records, the layout, the record link,
// record navigation through the horizontal bar, hints, and the editor hooks
// the editors build on.
#include "recordview/kxdatainspector.h"

#include "datetime/kxdbdatetimepicker.h"
#include "edits/kxdbcomb.h"
#include "edits/kxdbedit.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxpaintoptions.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/drawtools.h"
#include "platform/graphics/text.h"
#include "platform/rtl/casing.h"
#include "platform/windows/application.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/messages.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/screen.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/timercomponent.h"

#include <algorithm>

namespace velmora {

namespace {

// Falls back to 96 when there is no Screen object, so sizes can be worked out without one.
Integer ScreenPPI() { return Screen ? Screen->GetPixelsPerInch() : 96; }

// A size stored at 96 dots per inch, at the screen's resolution above it.
Integer FromDesignPPI(Integer Value) {
    // At 120 dots per inch a stored 20 becomes 20 * 120 / 96 = 25. At 96 or below the value is
    // returned as it is, so sizes never shrink.
    const Integer ppi = ScreenPPI();
    return ppi > 96 ? Value * ppi / 96 : Value;
}

// Picks the blob types whose content is readable text. HintMouseMove shows these through
// GetAsString and gives no hint for other blobs.
Boolean IsMemoLike(TField* Field) {
    switch (Field->GetDataType()) {
    case ftMemo:
    case ftWideMemo:
    case ftOraBlob:
    case ftOraClob: return true;
    default: return false;
    }
}

} // namespace

// ---- indicator row and button options

void TkxInspectorIndicatorRow::Assign(TPersistent* Source) {
    // Goes through the setters so that an attached inspector follows each change. Enabled comes
    // last: when it switches the row on, ApplySettings already finds the new height and caption in
    // place.
    if (auto* s = dynamic_cast<TkxInspectorIndicatorRow*>(Source)) {
        SetTextAlignment(s->FTextAlignment);
        SetColor(s->FColor);
        SetCaption(s->FCaption);
        SetHeight(s->FHeight);
        SetEnabled(s->FEnabled);
        return;
    }
    TPersistent::Assign(Source);
}

void TkxInspectorIndicatorRow::InvalidateCaptionCell() {
    if (FEnabled && FInspector && FInspector->HandleAllocated()) FInspector->InvalidateCell(0, 0);
}

void TkxInspectorIndicatorRow::SetTextAlignment(TAlignment Value) {
    FTextAlignment = Value;
    InvalidateCaptionCell();
}

void TkxInspectorIndicatorRow::SetCaption(const String& Value) {
    FCaption = Value;
    InvalidateCaptionCell();
}

// The colour is kept twice, here and as Row1Color in the paint options, and both must change
// together. The flag is raised because blend bitmaps made for the old colour no longer match.
void TkxInspectorIndicatorRow::SetColor(TColor Value) {
    FColor = Value;
    if (!FInspector) return;
    if (TkxGridPaintOptions* po = FInspector->GetPaintOptions()) {
        po->Row1Color = Value;
        po->InitBlendBitmapsFlag = true;
    }
    if (FEnabled) FInspector->InvalidateRow(0);
}

// Switching the row on or off moves the items to other grid rows, so the row count, fixed rows and
// heights are worked out again by ApplySettings.
void TkxInspectorIndicatorRow::SetEnabled(Boolean Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    if (FInspector) FInspector->ApplySettings();
}

// Zero or less means the grid's default height. The call is qualified with TCustomGrid because the
// inspector's own DefaultRowHeight may be 0, which stands for automatic and is no usable height.
// With a single row nothing is set; ApplySettings applies the height once there are more.
void TkxInspectorIndicatorRow::SetHeight(Integer Value) {
    FHeight = Value;
    if (FInspector && FEnabled && FInspector->GetRowCount() > 1)
        FInspector->SetRowHeights(0, Value > 0 ? FromDesignPPI(Value) : FInspector->TCustomGrid::GetDefaultRowHeight());
}

TkxInspectorButtonOptions::TkxInspectorButtonOptions(TkxDataInspector* AOwner)
    : FInspector(AOwner), FExpandGlyph(std::make_unique<TBitmap>()), FCollapseGlyph(std::make_unique<TBitmap>()) {}

TkxInspectorButtonOptions::~TkxInspectorButtonOptions() = default;

// The glyphs are assigned into the bitmaps this object already owns, so the two option objects do
// not share a bitmap pointer.
void TkxInspectorButtonOptions::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TkxInspectorButtonOptions*>(Source)) {
        SetExpandGlyph(s->FExpandGlyph.get());
        SetCollapseGlyph(s->FCollapseGlyph.get());
        FTransparentGlyphs = s->FTransparentGlyphs;
        return;
    }
    TPersistent::Assign(Source);
}

void TkxInspectorButtonOptions::SetExpandGlyph(TBitmap* Value) {
    FExpandGlyph->Assign(Value);
    if (FInspector) FInspector->Invalidate();
}

void TkxInspectorButtonOptions::SetCollapseGlyph(TBitmap* Value) {
    FCollapseGlyph->Assign(Value);
    if (FInspector) FInspector->Invalidate();
}

// ---- the record link

TkxDataInspectorDataLink::TkxDataInspectorDataLink(TkxDataInspector* AInspector) : FObjectView(AInspector) {
    SetVisualControl(true);
}

void TkxDataInspectorDataLink::ActiveChanged() { FObjectView->LinkActive(GetActive()); }

// The inspector has taken over the dataset's values at this point, so a pending modification no
// longer counts.
void TkxDataInspectorDataLink::DataSetChanged() {
    FObjectView->DataChanged();
    FModified = false;
}

void TkxDataInspectorDataLink::DataSetScrolled(Integer Distance) { FObjectView->Scroll(Distance); }

// A field change that UpdateData itself causes is ignored, or writing the editor's text would
// refresh the editor in the middle of the write. A null Field, meaning the whole record, still
// passes. While the dataset is in edit or insert state, a change of one field is also passed to
// FieldChanged, and the editor's text is then marked as equal to the field.
void TkxDataInspectorDataLink::RecordChanged(TField* Field) {
    if (Field && FInUpdateData) return;
    FObjectView->RecordChanged(Field);
    FModified = false;
    TDataSet* ds = GetDataSet();
    if (Field && ds && (ds->GetState() == dsEdit || ds->GetState() == dsInsert)) {
        FObjectView->FieldChanged(Field);
        FObjectView->FEditorTextEqualsField = true;
    }
}

void TkxDataInspectorDataLink::LayoutChanged() {
    FObjectView->RefreshInplaceEditor();
    FObjectView->Invalidate();
}

// The indicator row is grid row 0 and record n stands in column n + 1, so the cell above the
// active record is the only one repainted.
void TkxDataInspectorDataLink::EditingChanged() {
    if (FObjectView->GetIndicatorRow()->GetEnabled() && FObjectView->HandleAllocated() && GetActive())
        FObjectView->InvalidateCell(GetActiveRecord() + 1, 0);
}

// Acts only when an edit is pending. RecordChanged clears FModified, so a second Reset in a row
// does nothing.
void TkxDataInspectorDataLink::Reset() {
    if (FModified) {
        RecordChanged(nullptr);
        FObjectView->RefreshInplaceEditor();
    }
}

// FInUpdateData stops a nested call and makes RecordChanged ignore the field changes that the
// write sets off. Both flags are cleared on an exception too, before it is passed on; otherwise
// later updates would be taken for nested ones and skipped.
void TkxDataInspectorDataLink::UpdateData() {
    if (FInUpdateData) return;
    FInUpdateData = true;
    try {
        if (FModified) FObjectView->UpdateData();
    } catch (...) {
        FInUpdateData = false;
        FModified = false;
        throw;
    }
    FInUpdateData = false;
    FModified = false;
}

// Setting the caller's field pointer to null reports that the request was met. That happens only
// when the item really shows this very field and the inspector could take the focus; otherwise the
// pointer is left for another control to answer.
void TkxDataInspectorDataLink::FocusControl(TField** Field) {
    if (!Field || !*Field) return;
    TkxInspectorItem* item = FObjectView->GetItemByFieldName((*Field)->GetFieldName());
    if (!item) return;
    FObjectView->SetActiveItem(item);
    if (item->GetField() == *Field && FObjectView->AcquireFocus()) *Field = nullptr;
}

// ---- construction

TkxDataInspector::TkxDataInspector(TComponent* AOwner) : TCustomGrid(AOwner) {
    Patch.assign(2, Variant());
    SetControlStyle(GetControlStyle() + TControlStyle{csAcceptsControls, csReplicatable});
    FPaintBitmap = std::make_unique<TBitmap>();
    // The shared indicator images live from the first inspector to the last.
    extern void kxInspectorUsesBitmap();
    kxInspectorUsesBitmap();
    FDataLink = std::make_unique<TkxDataInspectorDataLink>(this);
    FItems = std::make_unique<TkxInspectorCollection>(this);
    FCaptionFont = std::make_unique<TFont>();
    FCaptionFont->OnChange = [this](TObject*) { Invalidate(); };
    FButtonOptions = std::make_unique<TkxInspectorButtonOptions>(this);
    FIndicatorRow = std::make_unique<TkxInspectorIndicatorRow>(this);
    // The paint options keep a plain pointer to FPaintBitmap, so the bitmap is created before them
    // and the destructor frees it after them.
    FPaintOptions = std::make_unique<TkxGridPaintOptions>(this, FPaintBitmap.get());
    TCustomGrid::SetFixedColor(clBtnFace);
    FPaintOptions->Row1Color = FIndicatorRow->GetColor();
    FPaintOptions->Column1Color = clBtnFace;
    SetColor(clBtnFace);
    TCustomGrid::SetScrollBars(ssVertical);
    // The caption column is an ordinary column, not a fixed one, so the grid may make it current.
    // That is why SetDataColumns and ApplySettings move the current column from 0 to 1.
    SetFixedCols(0);
    SetColCount(2);
    SetFixedRows(0);
    SetRowCount(1);
    SetDefaultDrawing(false);
    // Uses the inspector's own setter, which derives the grid's options from these. It looks at
    // the column count, so the two columns have to exist by now.
    SetOptions({ovColumnResize, ovRowResize, ovEnterToTab, ovHighlightActiveRow, ovCenterCaptionVert});
    TCustomGrid::SetColWidths(0, FCaptionWidth);
}

// The order counts. The hint window and timer go first, and the paint options go before the bitmap
// they point to. Resetting FItems leaves it null, and ApplySettings, LinkActive, Notification and
// UpdateDataColumnWidth test for that, so calls that arrive while the rest is being torn down
// return early.
TkxDataInspector::~TkxDataInspector() {
    extern void kxInspectorReleaseHook();
    kxInspectorReleaseHook();
    FreeHintWindow();
    delete FHintTimer;
    FHintTimer = nullptr;
    FPaintOptions.reset();
    extern void kxInspectorReleaseBitmap();
    kxInspectorReleaseBitmap();
    delete FDesigner;
    FDesigner = nullptr;
    FItems.reset();
    FCaptionFont.reset();
    FDataLink.reset();
    FPaintBitmap.reset();
    FButtonOptions.reset();
    FIndicatorRow.reset();
}

// ---- properties

TDataSource* TkxDataInspector::GetDataSource() const { return FDataLink->GetDataSource(); }

// The free notifications let Notification drop the link when the data source is destroyed first.
// LinkActive runs even when both sources are equally active, because the items and editors have to
// be attached to the new dataset.
void TkxDataInspector::SetDataSource(TDataSource* Value) {
    if (Value == FDataLink->GetDataSource()) return;
    if (FDataLink->GetDataSource()) FDataLink->GetDataSource()->RemoveFreeNotification(this);
    FDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
    LinkActive(FDataLink->GetActive());
}

void TkxDataInspector::SetItems(TkxInspectorCollection* Value) {
    FItems->Assign(Value);
    MarkRowsChanged();
    ApplySettings();
}

// Values below 1 count as 1. The grid gets one column more for the captions and the link buffers
// one record for each data column. The window is made anew because CreateParams gives it the
// horizontal bar only with more than one data column.
void TkxDataInspector::SetDataColumns(Integer Value) {
    if (Value < 1) Value = 1;
    FDataColumns = Value;
    SetColCount(Value + 1);
    if (GetCol() == 0) SetCol(1);
    FDataLink->SetBufferCount(Value);
    UpdateDataColumnWidth();
    if (HandleAllocated()) RecreateWnd();
}

Integer TkxDataInspector::ScaledCaptionWidth() const {
    return FOptions.Contains(ovHideCaptionColumn) ? 0 : FromDesignPPI(FCaptionWidth);
}

Integer TkxDataInspector::ScalePixels(Integer Value) const { return kxAdjustPixels(Value, 96); }

// Keeps the width at 10 or more and leaves 20 for the data. With a client width of 300, a request
// for 400 becomes 280 and one for 3 becomes 10. With a client width of 25 the upper limit would be
// 5, so it is not applied. FCaptionWidth holds the unscaled value; only the grid column gets the
// scaled one.
void TkxDataInspector::SetCaptionWidth(Integer Value) {
    const Integer client = HandleAllocated() ? GetClientWidth() : GetWidth();
    Integer w = std::max(10, Value);
    if (client - 20 >= 10) w = std::min(w, client - 20);
    if (w == FCaptionWidth) return;
    // A hidden caption column stays at width 0, but the new width is remembered and used once the
    // column is shown again.
    if (FOptions.Contains(ovHideCaptionColumn) && GetColCount() == 2) {
        TCustomGrid::SetColWidths(0, 0);
        FCaptionWidth = w;
    } else {
        TCustomGrid::SetColWidths(0, FromDesignPPI(w));
        FCaptionWidth = w;
    }
    UpdateDataColumnWidth();
    Invalidate();
}

void TkxDataInspector::SetCaptionIndent(Integer Value) {
    FCaptionIndent = Value;
    Invalidate();
}

// The grid's fixed colour and Column1Color in the paint options must agree, and blend bitmaps made
// with the old colour are flagged as outdated.
void TkxDataInspector::SetCaptionColor(TColor Value) {
    TCustomGrid::SetFixedColor(Value);
    FPaintOptions->Column1Color = Value;
    FPaintOptions->InitBlendBitmapsFlag = true;
    Invalidate();
}

void TkxDataInspector::SetCaptionFont(TFont* Value) {
    FCaptionFont->Assign(Value);
    Invalidate();
}

// Zero means automatic: ApplySettings then derives the height from the font. Another value goes
// straight to the grid.
void TkxDataInspector::SetDefaultRowHeight(Integer Value) {
    FDefaultRowHeight = Value;
    if (Value != 0) TCustomGrid::SetDefaultRowHeight(Value);
    else ApplySettings();
}

// Translates the inspector's options into the grid's. Editing with an always visible editor and
// thumb tracking are on regardless, ovColumnResize permits moving columns as well as sizing them,
// and Tab stays inside the grid unless ovTabExits is set.
void TkxDataInspector::SetOptions(TkxDataInspectorOptions Value) {
    if (Value == FOptions) return;
    const TkxDataInspectorOptions old = FOptions;
    TGridOptions grid{goEditing, goAlwaysShowEditor, goThumbTracking};
    if (Value.Contains(ovRowResize)) grid.Include(goRowSizing);
    if (Value.Contains(ovColumnResize)) {
        grid.Include(goColSizing);
        grid.Include(goColMoving);
    }
    if (!Value.Contains(ovTabExits)) grid.Include(goTabs);
    TCustomGrid::SetOptions(grid);
    FOptions = Value;
    if (FOptions.Contains(ovHideCaptionColumn) && GetColCount() == 2) TCustomGrid::SetColWidths(0, 0);
    else TCustomGrid::SetColWidths(0, FromDesignPPI(FCaptionWidth));
    if (HandleAllocated()) UpdateDataColumnWidth();
    // The options that differ, whichever way they changed. Going from {A, B} to {B, C} gives {A,
    // C}. Only the four tested below affect the painting.
    const TkxDataInspectorOptions changed = (old - Value) + (Value - old);
    if (changed.Contains(ovHighlightActiveRow) || changed.Contains(ovCenterCaptionVert) ||
        changed.Contains(ovShowTreeLines) || changed.Contains(ovHideCaptionColumn))
        Invalidate();
}

// Copies the settings one at a time. Row1Color and Column1Color are left alone, since they follow
// this inspector's indicator row and caption colour.
void TkxDataInspector::SetPaintOptions(TkxGridPaintOptions* Value) {
    if (!Value) return;
    FPaintOptions->SetAlternatingRowRegions(Value->GetAlternatingRowRegions());
    FPaintOptions->SetAlternatingRowColor(Value->GetAlternatingRowColor());
    FPaintOptions->SetActiveRecordColor(Value->GetActiveRecordColor());
    FPaintOptions->SetBackgroundOptions(Value->GetBackgroundOptions());
    FPaintOptions->SetBackgroundDrawStyle(Value->GetBackgroundDrawStyle());
    FPaintOptions->SetBackgroundBitmap(Value->GetBackgroundBitmap());
    FPaintOptions->SetFastRecordScrolling(Value->GetFastRecordScrolling());
}

void TkxDataInspector::SetLineStyleCaption(TkxDataInspectorLineStyle Value) {
    FLineStyleCaption = Value;
    Invalidate();
}

void TkxDataInspector::SetLineStyleData(TkxDataInspectorLineStyle Value) {
    FLineStyleData = Value;
    Invalidate();
}

void TkxDataInspector::SetDottedLineColor(TColor Value) {
    FDottedLineColor = Value;
    Invalidate();
}

void TkxDataInspector::SetButtonOptions(TkxInspectorButtonOptions* Value) { FButtonOptions->Assign(Value); }
void TkxDataInspector::SetIndicatorRow(TkxInspectorIndicatorRow* Value) { FIndicatorRow->Assign(Value); }

// FScrollBars keeps the full wish, but the grid is told only about the vertical part. The
// horizontal bar moves through records instead of columns, and CreateParams adds it when the
// window is made again.
void TkxDataInspector::SetScrollBars(TScrollStyle Value) {
    if (Value == FScrollBars) return;
    FScrollBars = Value;
    TCustomGrid::SetScrollBars(Value == ssVertical || Value == ssBoth ? ssVertical : ssNone);
    if (HandleAllocated()) RecreateWnd();
}

void TkxDataInspector::SetDisableThemes(Boolean Value) {
    FDisableThemes = Value;
    Invalidate();
}

// The row count is raised first, because a grid needs at least one row that is not fixed. With the
// indicator row on and Value 2, a grid of 3 rows grows to 4 and then gets 3 fixed rows.
void TkxDataInspector::SetFixedDataRows(Integer Value) {
    FFixedDataRows = std::max(0, Value);
    const Integer extra = FIndicatorRow->GetEnabled() ? 1 : 0;
    if (GetRowCount() <= FFixedDataRows + extra) SetRowCount(FFixedDataRows + extra + 1);
    SetFixedRows(FFixedDataRows + extra);
}

// The destructor deletes the control held here.
void TkxDataInspector::SetDesigner(TWinControl* Control) { FDesigner = Control; }

// Sets or clears the style explicitly, so the base grid's choice for a horizontal bar does not
// matter. UpdateScrollBar tests the same condition, and the two must stay in step.
void TkxDataInspector::CreateParams(TCreateParams& Params) {
    TCustomGrid::CreateParams(Params);
    if ((FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == ssBoth) && FDataColumns > 1)
        Params.Style |= WS_HSCROLL;
    else
        Params.Style &= ~DWORD(WS_HSCROLL);
}

// A newly made window has no record range in its bar, so it is set after each creation, including
// those by RecreateWnd.
void TkxDataInspector::CreateWnd() {
    TCustomGrid::CreateWnd();
    UpdateScrollBar();
}

// ApplySettings returns at once while properties are being loaded, so the layout is worked out
// here for the first time, after the inherited call has ended the loading state. FPaintingToBitmap
// is raised only while the blend bitmaps are built, and an exception lowers it too.
void TkxDataInspector::Loaded() {
    TCustomGrid::Loaded();
    ApplySettings();
    FPaintingToBitmap = true;
    try {
        FPaintOptions->InitBlendBitmaps(true);
    } catch (...) {
        FPaintingToBitmap = false;
        throw;
    }
    FPaintingToBitmap = false;
    // From 98 dots per inch on, the loaded caption font is scaled: a height of -11 at 120 becomes
    // -13, as the division drops the fraction. This belongs to loading, because repeating it would
    // enlarge the font again.
    if (ScreenPPI() >= 98) FCaptionFont->SetHeight(FCaptionFont->GetHeight() * ScreenPPI() / 96);
}

// Drops the references to a component that is being destroyed. The search covers collapsed and
// hidden items as well, since they may hold the control or data source too. FCustomControl is
// cleared directly, without going through a setter that could touch the dying control.
void TkxDataInspector::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomGrid::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (FDataLink && AComponent == FDataLink->GetDataSource()) FDataLink->SetDataSource(nullptr);
    if (GetComponentState().Contains(csDestroying) || !FItems) return;
    if (AComponent == FCurrentCustomEdit) FCurrentCustomEdit = nullptr;
    IterateItems(
        [AComponent](TkxInspectorItem* Item, Pointer, Boolean&) {
            if (Item->GetCustomControl() == AComponent) Item->FCustomControl = nullptr;
            if (Item->GetDataSource() == AComponent) Item->GetFieldDataLink()->SetDataSource(nullptr);
        },
        false, nullptr);
}

Boolean TkxDataInspector::ExecuteAction(TBasicAction* Action) {
    return TCustomGrid::ExecuteAction(Action) || (FDataLink && FDataLink->ExecuteAction(Action));
}

Boolean TkxDataInspector::UpdateAction(TBasicAction* Action) {
    return TCustomGrid::UpdateAction(Action) || (FDataLink && FDataLink->UpdateAction(Action));
}

// ---- rows and items

Integer TkxDataInspector::DataRow(Integer N) const { return N + FirstItemRow(); }

// Visits a parent before its children. A callback that sets Continue to false ends the whole walk,
// not just the current level. With ExpandedOnly, a hidden or collapsed item is still passed to the
// callback and only its children are skipped; callers that want listed items alone must check
// visibility themselves.
void TkxDataInspector::IterateItems(const TkxInspectorIterateProc& Callback, Boolean ExpandedOnly, Pointer UserData) {
    std::function<Boolean(TkxInspectorCollection*)> walk = [&](TkxInspectorCollection* c) -> Boolean {
        for (Integer i = 0; i < c->GetCount(); ++i) {
            TkxInspectorItem* item = c->GetItems(i);
            Boolean cont = true;
            Callback(item, UserData, cont);
            if (!cont) return false;
            if (ExpandedOnly && (!item->GetExpanded() || !item->GetVisible())) continue;
            if (!walk(item->GetItems())) return false;
        }
        return true;
    };
    walk(FItems.get());
}

namespace {

// Calls Visit for each listed item (visible, under expanded and visible
// ancestors) in row order until it answers false.
template <class F>
Boolean WalkListed(TkxInspectorCollection* C, F& Visit) {
    for (Integer i = 0; i < C->GetCount(); ++i) {
        TkxInspectorItem* item = C->GetItems(i);
        if (!item->GetVisible()) continue;
        if (!Visit(item)) return false;
        if (item->GetExpanded() && !WalkListed(item->GetItems(), Visit)) return false;
    }
    return true;
}

} // namespace

// Answers -1 for an item that is not listed. While the paint cache is valid, its vector index is
// the row number, which saves walking the tree for each painted cell. The cached branch refuses a
// null Item explicitly, so that an empty slot is not taken for a match.
Integer TkxDataInspector::GetRowByItem(TkxInspectorItem* Item) {
    if (FPaintCache.Valid) {
        const auto& rows = FPaintCache.RowItems;
        const auto it = std::find(rows.begin(), rows.end(), Item);
        return it == rows.end() || !Item ? -1 : Integer(it - rows.begin());
    }
    Integer counter = FirstItemRow(), found = -1;
    auto visit = [&](TkxInspectorItem* i) {
        if (i == Item) {
            found = counter;
            return false;
        }
        ++counter;
        return true;
    };
    WalkListed(FItems.get(), visit);
    return found;
}

// The reverse of GetRowByItem, with the same cache. The counter starts one below the first item
// row because each visit raises it before comparing. Rows above the first item, such as the
// indicator row, and rows past the last one give null.
TkxInspectorItem* TkxDataInspector::GetItemByRow(Integer ARow, Boolean) {
    if (GetRow() < 0) return nullptr;
    if (FPaintCache.Valid) {
        const auto& rows = FPaintCache.RowItems;
        return ARow >= 0 && ARow < Integer(rows.size()) ? rows[size_t(ARow)] : nullptr;
    }
    Integer counter = FirstItemRow() - 1;
    TkxInspectorItem* found = nullptr;
    auto visit = [&](TkxInspectorItem* i) {
        ++counter;
        if (counter == ARow) {
            found = i;
            return false;
        }
        return true;
    };
    WalkListed(FItems.get(), visit);
    return found;
}

// The number of grid rows needed: the rows before the first item plus one for each listed item.
// ApplySettings sizes the grid with it.
Integer TkxDataInspector::GetActiveRows() {
    Integer n = FirstItemRow();
    auto visit = [&](TkxInspectorItem*) {
        ++n;
        return true;
    };
    WalkListed(FItems.get(), visit);
    return n;
}

TkxInspectorItem* TkxDataInspector::GetActiveItem() { return GetItemByRow(GetRow()); }

// An item below a collapsed parent has no row, so its collapsed ancestors are opened first, in one
// update to avoid repainting for each. If the item is still not listed afterwards, for example
// because it is hidden, GetRowByItem answers -1 and the focus stays where it was.
void TkxDataInspector::SetActiveItem(TkxInspectorItem* Item) {
    if (!Item) return;
    std::vector<TkxInspectorItem*> collapsed;
    for (TkxInspectorItem* p = Item->ParentItem; p; p = p->ParentItem)
        if (!p->GetExpanded()) collapsed.push_back(p);
    if (!collapsed.empty()) {
        BeginUpdate();
        try {
            for (TkxInspectorItem* p : collapsed) p->SetExpanded(true);
        } catch (...) {
            EndUpdate(true);
            throw;
        }
        EndUpdate(true);
    }
    const Integer row = GetRowByItem(Item);
    if (row != -1) SetFocusCell(GetCol(), row);
}

namespace {
// Compares without regard to case and answers the first match in tree order, including hidden
// items and those under collapsed parents. An empty S matches the first item whose key is empty,
// so a search by field name can return an item without a field.
TkxInspectorItem* FindItem(TkxDataInspector* I, const std::function<String(TkxInspectorItem*)>& Key, const String& S) {
    const String wanted = AnsiUpperCase(S);
    TkxInspectorItem* found = nullptr;
    I->IterateItems(
        [&](TkxInspectorItem* Item, Pointer, Boolean& Continue) {
            if (AnsiUpperCase(Key(Item)) == wanted) {
                found = Item;
                Continue = false;
            }
        },
        false, nullptr);
    return found;
}
} // namespace

TkxInspectorItem* TkxDataInspector::GetItemByCaption(const String& S) {
    return FindItem(this, [](TkxInspectorItem* i) { return i->GetCaption(); }, S);
}

TkxInspectorItem* TkxDataInspector::GetItemByTagString(const String& S) {
    return FindItem(this, [](TkxInspectorItem* i) { return i->GetTagString(); }, S);
}

TkxInspectorItem* TkxDataInspector::GetItemByFieldName(const String& S) {
    return FindItem(this, [](TkxInspectorItem* i) { return i->GetDataField(); }, S);
}

void TkxDataInspector::MouseToCell(Integer X, Integer Y, Integer& ARow, Integer& ACol) {
    const TGridCoord c = MouseCoord(X, Y);
    ARow = c.Y;
    ACol = c.X;
}

// A point outside the cells gives a negative row and therefore null. The column plays no part, so
// captions and data cells of a row lead to the same item.
TkxInspectorItem* TkxDataInspector::MouseToItem(Integer X, Integer Y) {
    Integer row = -1, col = -1;
    MouseToCell(X, Y, row, col);
    return row >= 0 ? GetItemByRow(row) : nullptr;
}

TRect TkxDataInspector::LevelRect(TkxInspectorItem* Item) {
    const Integer row = GetRowByItem(Item);
    if (row < 0) return TRect{};
    return CellRect(0, row);
}

void TkxDataInspector::InvalidateRow(Integer ARow) { InvalidateRowCol(ARow, -1); }

// A negative ACol means the whole row up to the right edge of the client area. The rectangle is
// then widened by 2 pixels above and 1 below and to the left, which takes in the edge of the
// neighbouring cells.
void TkxDataInspector::InvalidateRowCol(Integer ARow, Integer ACol) {
    if (!HandleAllocated() || ARow < 0 || ARow >= GetRowCount()) return;
    TRect r;
    if (ACol < 0) {
        r = CellRect(0, ARow);
        r.Right = GetClientWidth();
    } else {
        if (ACol >= GetColCount()) return;
        r = CellRect(ACol, ARow);
    }
    r.Top -= 2;
    r.Bottom += 1;
    r.Left -= 1;
    InvalidateRect(GetHandle(), &r, FALSE);
}

// ---- layout

void TkxDataInspector::BeginUpdate() {
    if (!HandleAllocated() || !GetShowing()) return;
    if (FUpdateCount == 0) SendMessage(GetHandle(), WM_SETREDRAW, 0, 0);
    ++FUpdateCount;
}

// A Repaint request is remembered until the outermost call. If an inner EndUpdate(true) is
// followed by an outer EndUpdate(false), the inspector is still repainted, once, after redrawing
// is back on.
void TkxDataInspector::EndUpdate(Boolean Repaint) {
    if (!HandleAllocated() || !GetShowing()) return;
    if (Repaint) FUpdateRepaint = true;
    if (FUpdateCount > 0) --FUpdateCount;
    if (FUpdateCount == 0) {
        SendMessage(GetHandle(), WM_SETREDRAW, 1, 0);
        if (FUpdateRepaint) Invalidate();
        FUpdateRepaint = false;
    }
}

// Brings the grid in line with the items: default row height, items made from the dataset if there
// are none, row count, row heights, fixed rows, then columns. It can be called after any change to
// items or options. During loading and destruction it does nothing; Loaded makes up for the
// skipped calls.
void TkxDataInspector::ApplySettings() {
    if (GetComponentState().Contains(csLoading) || GetComponentState().Contains(csDestroying) || !FItems) return;
    BeginUpdate();
    try {
        TCanvas* canvas = TCustomControl::GetCanvas();
        canvas->SetFont(GetFont());
        FMinRowHeight = canvas->TextHeight(u"0") + 3;
        if (FDefaultRowHeight == 0 && FMinRowHeight != TCustomGrid::GetDefaultRowHeight())
            TCustomGrid::SetDefaultRowHeight(FMinRowHeight);
        // Remembered so that RowHeightsChanged can tell a new default height from a change to a
        // single row. Without it, setting the row heights below could start ApplySettings again.
        FLastDefaultRowHeight = TCustomGrid::GetDefaultRowHeight();

        TDataSet* ds = FDataLink->GetDataSet();
        // An inspector without items shows all fields of an active dataset, one item per field.
        // The items then exist, so later calls leave them alone.
        if (FItems->GetCount() == 0 && FDataLink->GetActive() && ds) {
            for (Integer i = 0; i < ds->GetFieldCount(); ++i) {
                TField* f = ds->GetFields()->GetFields(i);
                TkxInspectorItem* item = FItems->Add();
                item->FCaption = f->GetDisplayLabel();
                item->FReadOnly = f->GetReadOnly();
                item->SetDataField(f->GetFieldName());
            }
        }
        const Integer needed = GetActiveRows();
        if (needed != GetRowCount() && needed > 0) {
            // Fixed rows must stay fewer than all rows, so they are dropped before the grid
            // shrinks and set again further down.
            if (GetFixedRows() >= needed) SetFixedRows(0);
            SetRowCount(needed);
        }
        Integer row = FirstItemRow();
        const Integer defaultHeight = TCustomGrid::GetDefaultRowHeight();
        IterateItems(
            [&](TkxInspectorItem* Item, Pointer, Boolean&) {
                // Done before the visibility test, so the control of a hidden item gets its
                // enabled state too.
                if (TWinControl* c = Item->GetCustomControl()) {
                    if (c->HandleAllocated()) c->SetEnabled(Item->GetEnabled());
                    c->SetControlStyle(c->GetControlStyle() + TControlStyle{csNoDesignVisible});
                }
                if (!Item->GetVisible()) return;
                // Only listed items take a row.
                for (TkxInspectorItem* p = Item->ParentItem; p; p = p->ParentItem)
                    if (!p->GetVisible() || !p->GetExpanded()) return;
                // The counter advances even past the grid's last row, while the height is set only
                // for rows that exist.
                if (row < GetRowCount())
                    SetRowHeights(row, Item->GetCellHeight() >= 1 ? FromDesignPPI(Item->GetCellHeight()) : defaultHeight);
                ++row;
            },
            true, nullptr);
        if (FIndicatorRow->GetEnabled() && GetRowCount() > 1) {
            // Leaves at least one row unfixed: with FFixedDataRows 3 and 3 rows in all, min(4, 2)
            // gives 2 fixed rows.
            SetFixedRows(std::min(FFixedDataRows + 1, GetRowCount() - 1));
            const Integer h = FIndicatorRow->GetHeight();
            SetRowHeights(0, h > 0 ? FromDesignPPI(h) : defaultHeight);
        } else if (FFixedDataRows < GetRowCount()) {
            SetFixedRows(FFixedDataRows);
        }
        UpdateDataColumnWidth();
        if (GetColCount() != FDataColumns + 1) SetColCount(FDataColumns + 1);
        FDataLink->SetBufferCount(FDataColumns);
        if (GetCol() == 0) SetCol(1);
        FRowsChanged = false;
    } catch (...) {
        EndUpdate(true);
        throw;
    }
    EndUpdate(true);
    // Waits until redrawing is on again and the cells have their final size, as the editor is
    // placed by them.
    if (UseDefaultEditor(GetRow())) RefreshInplaceEditor();
}

// Shares the width left of the captions among the data columns and lets the caption column take
// the rounding rest. With a client width of 300, captions of 100 and 3 data columns, each gets 200
// / 3 = 66 and the captions get 300 - 198 = 102, so no gap stays at the right edge. Narrow windows
// give data columns of width 0, not a negative one.
void TkxDataInspector::UpdateDataColumnWidth() {
    if (!FItems) return;
    const Integer W = ScaledCaptionWidth();
    const Integer client = HandleAllocated() ? GetClientWidth() : GetWidth();
    Integer available = client - W;
    if (HandleAllocated() && GetVisibleRowCount() > GetRowCount()) available -= GetSystemMetrics(SM_CXHTHUMB);
    available = std::max(0, available);
    if (GetColCount() == 2) {
        TCustomGrid::SetColWidths(1, available);
        TCustomGrid::SetColWidths(0, W);
    } else if (GetColCount() > 2) {
        const Integer each = available / FDataColumns;
        for (Integer c = 1; c < GetColCount(); ++c) TCustomGrid::SetColWidths(c, each);
        TCustomGrid::SetColWidths(0, std::max(0, client - FDataColumns * each));
    }
    // A visible custom control lies over the current cell and has to follow it, inset by a pixel
    // on each side and at the bottom.
    if (FCurrentCustomEdit && FCurrentCustomEdit->GetVisible()) {
        const TRect r = CellRect(GetCol(), GetRow());
        FCurrentCustomEdit->SetBounds(r.Left + 1, r.Top, r.Width() - 2, r.Height() - 1);
    }
}

// Updates only the height of the item's row. While its collection is inside an update the call is
// skipped, since the rows may not match the items yet.
void TkxDataInspector::RefreshItem(TkxInspectorItem* Item) {
    if (GetComponentState().Contains(csLoading)) return;
    if (TkxInspectorCollection* c = Item->OwnCollection(); c && c->GetUpdateCount() > 0) return;
    const Integer row = GetRowByItem(Item);
    if (row < 0 || row >= GetRowCount()) return;
    SetRowHeights(row, Item->GetCellHeight() >= 1 ? FromDesignPPI(Item->GetCellHeight())
                                                  : TCustomGrid::GetDefaultRowHeight());
}

// A default height that differs from the one ApplySettings last saw was set from elsewhere, so the
// layout is done again. Changes to single rows pass without it.
void TkxDataInspector::RowHeightsChanged() {
    TCustomGrid::RowHeightsChanged();
    if (FLastDefaultRowHeight >= 0 && TCustomGrid::GetDefaultRowHeight() != FLastDefaultRowHeight) ApplySettings();
}

void TkxDataInspector::WMSize(TWMSize& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    UpdateDataColumnWidth();
    const TRect bounds = GetBoundsRect();
    // The blend bitmaps are flagged only when the bounds really differ, so a repeated size message
    // does not cause them to be built again.
    if (bounds != FLastBounds) {
        FLastBounds = bounds;
        FPaintOptions->InitBlendBitmapsFlag = true;
    }
}

// ---- records

Integer TkxDataInspector::BufferedRecords() const { return FDataLink->GetActive() ? FDataLink->GetRecordCount() : 0; }

Boolean TkxDataInspector::RecordCountIsValid() {
    return FDataLink->GetActive() && FDataLink->GetDataSet() && FDataLink->GetDataSet()->GetActive();
}

// Runs when the dataset opens or closes and when the data source is exchanged. Editors are
// detached from their fields first, so that none keeps a field of the old dataset; then the
// layout, the active column and the bar are brought up to date. During destruction only the
// default combo is detached and the editor hidden, because the items are no longer usable.
void TkxDataInspector::LinkActive(Boolean Value) {
    const bool destroying = GetComponentState().Contains(csDestroying) || !FItems;
    if (!destroying) GetDateTimePicker()->SetDataField(String());
    if (FDefaultCombo) FDefaultCombo->SetDataField(String());
    if (!Value) HideEditor();
    if (destroying) return;
    IterateItems(
        [](TkxInspectorItem* Item, Pointer, Boolean&) {
            if (TWinControl* c = Item->GetCustomControl()) {
                c->SetVisible(false);
                kxSetControlDataField(c, String());
            }
        },
        false, nullptr);
    FCurrentCustomEdit = nullptr;
    RefreshInplaceEditor();
    ApplySettings();
    UpdateActive();
    UpdateScrollBar();
    Invalidate();
}

// Moves the focus to the active record's column, so buffer record 0 is column 1. A requested row
// of 0 or more wins over the current one. Without the focus nothing moves, and a cell outside the
// grid is ignored.
void TkxDataInspector::UpdateFocusCell() {
    if (!FDataLink->GetActive() || !Focused()) return;
    const Integer col = FDataLink->GetActiveRecord() + 1;
    const Integer row = FRequestedRow >= 0 ? FRequestedRow : GetRow();
    if (col < GetColCount() && row < GetRowCount()) MoveColRow(col, row, true, false);
}

void TkxDataInspector::DataChanged() {
    if (!HandleAllocated()) return;
    if (FDataColumns > 1 && GetColCount() != FDataLink->GetRecordCount() + 1 && FDataLink->GetRecordCount() > 0) {
        SetColCount(FDataColumns + 1);
        UpdateDataColumnWidth();
    }
    UpdateFocusCell();
    UpdateScrollBar();
    UpdateActive();
    TkxInspectorItem* active = GetActiveItem();
    // An active item without a data source gets no change notice of its own, so its editor is
    // refreshed from here.
    if ((active && !active->GetDataSource()) || FChildDataChanged) RefreshInplaceEditor();
    ValidateRect(GetHandle(), nullptr);
    Invalidate();
}

void TkxDataInspector::Scroll(Integer Distance) {
    if (!HandleAllocated()) return;
    // The current column is noted before and after the move, and both strips are repainted: the
    // old one loses the look of the active record and the new one gains it.
    TRect old = CellRect(GetCol(), 0);
    old.Bottom = GetClientHeight();
    if (FDataLink->GetActive()) UpdateFocusCell();
    UpdateScrollBar();
    UpdateActive();
    TRect now = CellRect(GetCol(), 0);
    now.Bottom = GetClientHeight();
    for (TRect r : {old, now}) {
        r.Left -= 1;
        r.Right += 1;
        r.Top -= 1;
        r.Bottom += 1;
        InvalidateRect(GetHandle(), &r, FALSE);
    }
    if (Distance != 0 && FDataColumns > 1) {
        // Records move sideways: the painted columns move with them when the
        // whole distance is on screen, else the frame is painted anew.
        if (std::abs(Distance) >= FDataColumns || !FPaintOptions->GetFastRecordScrolling()) {
            Invalidate();
        } else {
            const Integer w = TCustomGrid::GetColWidths(1);
            TRect area{GetColWidths(0), 0, GetClientWidth(), GetClientHeight()};
            // Shifts the pixels against the record movement: with Distance 1 and columns 80 wide,
            // everything right of the captions moves 80 to the left. Only the strip that comes
            // free is invalidated. This relies on the data columns sharing one width, which
            // UpdateDataColumnWidth sees to.
            ScrollWindowEx(GetHandle(), -Distance * w, 0, &area, &area, nullptr, nullptr, SW_INVALIDATE);
        }
    }
    // Raised only around the editor refresh, and lowered on an exception as well, so that it
    // cannot stay on after a failed scroll.
    FSkipFocus = true;
    try {
        RefreshInplaceEditor();
    } catch (...) {
        FSkipFocus = false;
        throw;
    }
    FSkipFocus = false;
}

void TkxDataInspector::UpdateActive() {
    TDataSource* source = GetDataSource();
    if (!source || !source->GetDataSet() || !source->GetDataSet()->GetActive()) return;
    // With a single data column the two columns should just fill the client area. They can be too
    // wide after the area has become narrower, for instance through a vertical scroll bar.
    if (GetColCount() == 2 && TCustomGrid::GetColWidths(0) + TCustomGrid::GetColWidths(1) > GetClientWidth())
        UpdateDataColumnWidth();
    const Integer col = FDataLink->GetActiveRecord() + 1;
    if (col < GetColCount() && col != GetCol()) SetCol(col);
}

void TkxDataInspector::RecordChanged(TField* Field) {
    if (!HandleAllocated()) return;
    InvalidateCell(1, GetRow());
    TkxInspectorItem* item = GetActiveItem();
    if (!item) return;
    TField* field = item->GetField();
    const bool equal = field && field->GetEditText() == FEditText;
    // A null Field always refreshes the editor. A named one does so only if it is the active
    // item's field and its text differs from FEditText; refreshing for an equal text would
    // needlessly disturb the editor.
    if (Field && (Field != field || equal)) return;
    RefreshInplaceEditor();
}

// DoFieldChanged runs even without a window. Then all rows from the top one down are searched,
// without stopping at a match, because several items may show the same field.
void TkxDataInspector::FieldChanged(TField* Field) {
    DoFieldChanged(Field);
    if (!HandleAllocated()) return;
    for (Integer row = GetTopRow(); row < GetRowCount(); ++row) {
        TkxInspectorItem* item = GetItemByRow(row);
        if (item && item->GetField() == Field) InvalidateRow(row);
    }
}

void TkxDataInspector::DoItemChanged(TkxInspectorItem* Item, const String& NewValue) {
    if (OnItemChanged) OnItemChanged(this, Item, NewValue);
}

// ---- the horizontal bar: records

void TkxDataInspector::UpdateScrollBar() {
    if (!FDataLink->GetActive() || !HandleAllocated()) return;
    // Only a window made with the record bar has one to set: a range set on
    // another would show a bar the inspector was not asked for.
    if (!((FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == ssBoth) && FDataColumns > 1)) return;
    TDataSet* ds = FDataLink->GetDataSet();
    if (!ds || !ds->GetActive()) return;
    TScrollInfo wanted;
    wanted.fMask = SIF_ALL;
    TScrollInfo current;
    current.fMask = SIF_ALL;
    GetScrollInfo(GetHandle(), SB_HORZ, current);
    // Counts from 1 to the record number. The page is added to the maximum because a bar's last
    // position is nMax - nPage + 1: 50 records in 3 columns give nMax 52, and the thumb stops at
    // 52 - 3 + 1 = 50.
    if (ds->IsSequenced()) {
        ds->UpdateCursorPos();
        wanted.nMin = 1;
        wanted.nPage = UINT(std::max(1, FDataColumns));
        wanted.nMax = ds->GetRecordCount() + Integer(wanted.nPage) - 1;
        const TDataSetState st = ds->GetState();
        // In other states, such as insert, the record number is no guide to the place, so the
        // thumb stays where it is.
        wanted.nPos = st == dsInactive || st == dsBrowse || st == dsEdit ? ds->GetRecNo() : current.nPos;
    } else {
        // Without record numbers the bar has five positions: 0 at the start, 4 at the end and 2
        // anywhere between. WMHScroll reads 1 and 3 as a step back or forward by a screenful.
        wanted.nMin = 0;
        wanted.nPage = 0;
        wanted.nMax = 4;
        wanted.nPos = ds->GetBof() ? 0 : ds->GetEof() ? 4 : 2;
    }
    if (wanted.nMin == current.nMin && wanted.nMax == current.nMax && wanted.nPage == current.nPage &&
        wanted.nPos == current.nPos)
        return;
    // A range this small would make the bar vanish: one record in two columns gives 1 to 2 with a
    // page of 2. The range 1 to 1001 with a page of 1000 keeps the bar there, nearly filled by its
    // thumb.
    if (wanted.nMax - wanted.nMin <= 1) {
        wanted.nMin = 1;
        wanted.nMax = 1001;
        wanted.nPage = 1000;
    }
    wanted.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    SetScrollInfo(GetHandle(), SB_HORZ, wanted, TRUE);
}

// Turns the bar's commands into record moves. Messages from a separate scroll-bar control are
// ignored, and so is scrolling when the focus cannot be had, since the editor in use may refuse to
// give it up.
void TkxDataInspector::WMHScroll(TWMScroll& Message) {
    if (Message.ScrollBar()) return;
    if (!AcquireFocus() || !FDataLink->GetActive()) return;
    TDataSet* ds = FDataLink->GetDataSet();
    if (!ds) return;
    const bool inserting = ds->GetState() == dsInsert;
    // A new record nobody has typed into yet. Leaving it cancels the insert instead of posting an
    // empty record.
    const bool unmodified = inserting && !ds->GetModified() && !FDataLink->isFieldModified();
    switch (Message.ScrollCode()) {
    case SB_LINELEFT:
        if (unmodified && ds->GetEof()) ds->Cancel();
        else if (ds->GetBof() && FDataLink->GetActiveRecord() > 0)
            FDataLink->SetActiveRecord(FDataLink->GetActiveRecord() - 1);
        else ds->Prior();
        break;
    case SB_LINERIGHT:
        if (!unmodified) {
            if (ds->GetEof() && FDataLink->GetActiveRecord() < FDataLink->GetRecordCount() - 1 && !inserting)
                FDataLink->SetActiveRecord(FDataLink->GetActiveRecord() + 1);
            else ds->Next();
        } else if (!ds->GetEof()) {
            ds->Cancel();
        }
        break;
    // One less than the number of columns, so a record stays in view for orientation: 4 columns
    // move by 3.
    case SB_PAGELEFT: FDataLink->MoveBy(1 - FDataColumns); break;
    case SB_PAGERIGHT: FDataLink->MoveBy(FDataColumns - 1); break;
    case SB_THUMBPOSITION: {
        const Integer pos = Message.Pos();
        if (ds->IsSequenced()) {
            // Settles a pending edit or insert before the jump, so the record number is applied to
            // a dataset in browse state.
            ds->CheckBrowseMode();
            if (pos <= 1) ds->First();
            else if (pos < ds->GetRecordCount()) ds->SetRecNo(pos);
            else ds->Last();
        } else {
            switch (pos) {
            case 0: ds->First(); break;
            case 1: FDataLink->MoveBy(-FDataColumns); break;
            case 3: FDataLink->MoveBy(FDataColumns); break;
            case 4: ds->Last(); break;
            default: break;
            }
        }
        break;
    }
    case SB_TOP: ds->First(); break;
    case SB_BOTTOM: ds->Last(); break;
    default: break;
    }
}

// Tab stop is off while the grid scrolls, and during a thumb drag it stays off from the first
// SB_THUMBTRACK to SB_ENDSCROLL. The top row is noted beforehand so that other commands refresh
// the editor and repaint only when rows really moved.
void TkxDataInspector::WMVScroll(TWMScroll& Message) {
    BeginUpdate();
    try {
        const Integer top = GetTopRow();
        if (Message.ScrollCode() == SB_THUMBTRACK) {
            FTrackingThumb = true;
            SetTabStop(false);
            VELMORA_INHERITED_MESSAGE(Message);
        } else if (FTrackingThumb && Message.ScrollCode() == SB_ENDSCROLL) {
            FTrackingThumb = false;
            VELMORA_INHERITED_MESSAGE(Message);
            SetTabStop(true);
            InvalidateRow(GetRow());
        } else {
            SetTabStop(false);
            VELMORA_INHERITED_MESSAGE(Message);
            SetTabStop(true);
            if (GetTopRow() != top) {
                RefreshInplaceEditor();
                Invalidate();
                TCustomGrid::Update();
            }
        }
    } catch (...) {
        EndUpdate(false);
        throw;
    }
    EndUpdate(false);
}

// The wheel scrolls the view by one line through the normal scroll message and leaves the current
// row alone. Answering true marks the wheel as handled, so no further handling moves the
// selection.
bool TkxDataInspector::DoMouseWheelDown(TShiftState, TPoint) {
    if (HandleAllocated()) SendMessage(GetHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
    return true;
}

bool TkxDataInspector::DoMouseWheelUp(TShiftState, TPoint) {
    if (HandleAllocated()) SendMessage(GetHandle(), WM_VSCROLL, SB_LINEUP, 0);
    return true;
}

// A hint belongs to a cell position that has just changed, so it goes first; the editor is moved
// last, when the grid has settled its new top row.
void TkxDataInspector::TopLeftChanged() {
    FreeHintWindow();
    // The grid's handling fires OnTopLeftChanged.
    TCustomGrid::TopLeftChanged();
    UpdateCurrentEditPosition();
}

// ---- hints

void TkxInspectorHintWindow::Paint() {
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->SetColor(clInfoText);
    TRect r = GetClientRect();
    r.Left += 2;
    r.Top += 2;
    TkxWriteTextOptions options{wtoTransparent};
    if (WordWrap) options.Include(wtoWordWrap);
    if (CenterVertically) options.Include(wtoCenterVert);
    kxWriteTextLinesT(canvas, r, 0, 0, GetCaption(), Alignment, options);
}

// Stores the new window in FHintWindow without freeing an earlier one, so FreeHintWindow has to
// run before it, as HintMouseMove does.
TkxInspectorHintWindow* TkxDataInspector::CreateHintWindow(TField* AField) {
    FHintWindow = new TkxInspectorHintWindow(this);
    FHintWindow->SetColor(TColor(GetSysColor(COLOR_INFOBK)));
    TCanvas* canvas = FHintWindow->GetCanvas();
    canvas->GetBrush()->SetColor(TColor(GetSysColor(COLOR_INFOBK)));
    canvas->GetFont()->Assign(GetFont());
    canvas->GetFont()->SetColor(TColor(GetSysColor(COLOR_INFOTEXT)));
    canvas->GetPen()->SetColor(clBlack);
    FHintWindow->Field = AField;
    return FHintWindow;
}

void TkxDataInspector::DoCreateHintWindow(TkxInspectorHintWindow* HintWindow, TField* AField, const TRect& R,
                                          Boolean& WordWrap, Integer& MaxWidth, Integer& MaxHeight,
                                          Boolean& DoDefault) {
    if (OnCreateHintWindow) OnCreateHintWindow(this, HintWindow, AField, R, WordWrap, MaxWidth, MaxHeight, DoDefault);
}

// The timer is only switched off, not deleted, because HintTimerEvent calls this from inside the
// timer's own event. FSkipErase is raised just while the window disappears. Calling it without a
// hint window does no harm.
void TkxDataInspector::FreeHintWindow() {
    FHintTickCount = 0;
    FSkipErase = true;
    delete FHintWindow;
    FHintWindow = nullptr;
    FSkipErase = false;
    if (FHintTimer) FHintTimer->SetEnabled(false);
}

// Shows the full text of a cell that is too small for it. It works once per cell: the cell is
// remembered, the old hint removed, the text fetched and measured, and a window is opened only if
// the text does not fit. HintTimerEvent closes it later.
void TkxDataInspector::HintMouseMove(TShiftState, Integer X, Integer Y) {
    if (GetComponentState().Contains(csDesigning) && FOptions.Contains(ovShowCellHints)) return;
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.X < 0 || cell.Y < 0) return;
    if (cell.X == 0 && !FOptions.Contains(ovShowCaptionHints)) return;
    if (cell.X > 0 && !FOptions.Contains(ovShowCellHints)) return;
    if (cell == FLastHintCell) return;
    FLastHintCell = cell;
    FreeHintWindow();
    delete FHintTimer;
    FHintTimer = nullptr;
    // An open editor already shows the text of this cell, and a hint would cover it.
    if (cell.X == GetCol() && cell.Y == GetRow()) {
        if (TInplaceEdit* e = GetInplaceEditor(); e && e->GetVisible()) return;
        if (FCurrentCustomEdit && FCurrentCustomEdit->GetVisible()) return;
    }
    TkxInspectorItem* item = GetItemByRow(cell.Y);
    if (!item || (item->GetCustomControl() && item->GetCustomControlAlwaysPaints())) return;

    String text;
    TField* field = nullptr;
    if (cell.X == 0) {
        text = item->GetCaption();
    } else if (!(field = item->GetField())) {
        text = item->GetEditText();
    } else if (FDataLink->GetActive() && cell.X - 1 < FDataLink->GetRecordCount()) {
        // Field values are read from the link's active record, so it is switched to the record
        // under the mouse for a moment. It must be put back on every path, or the inspector would
        // go on working with the wrong record.
        const Integer saved = FDataLink->GetActiveRecord();
        FDataLink->SetActiveRecord(cell.X - 1);
        try {
            if (IsMemoLike(field)) text = field->GetAsString();
            else if (!field->IsBlob()) text = field->GetDisplayText();
        } catch (...) {
            FDataLink->SetActiveRecord(saved);
            throw;
        }
        FDataLink->SetActiveRecord(saved);
    }
    if (text.empty()) return;

    TRect R = CellRect(cell.X, cell.Y);
    TCanvas* canvas = TCustomControl::GetCanvas();
    canvas->GetFont()->Assign(cell.X == 0 ? FCaptionFont.get() : GetFont());
    UINT flags = DT_CALCRECT | DT_NOPREFIX;
    if (cell.X > 0 && item->GetWordWrap()) flags |= DT_EDITCONTROL | DT_WORDBREAK;
    if (text.find(u'\t') != String::npos) flags |= DT_EXPANDTABS;
    Integer available = R.Width() - 4;
    // A caption starts further right with each level: in a column of 100 pixels with an indent of
    // 12, an item at level 1 has 100 - 12 * 2 = 76 left at 96 dots per inch.
    if (cell.X == 0) available = R.Right - (R.Left + ScalePixels(FCaptionIndent) * (item->GetLevel() + 1));
    TRect measured{0, 0, available, 0};
    DrawText(canvas->GetHandle(), text, measured, flags);
    // The text fits in both directions, so no hint is needed.
    if (R.Height() >= measured.Height() && measured.Width() < available - 1) return;

    CreateHintWindow(field);
    FHintWindow->GetCanvas()->GetFont()->Assign(canvas->GetFont());
    FHintTimer = new TTimer(this);
    FHintTimer->OnTimer = [this](TObject* Sender) { HintTimerEvent(Sender); };
    FHintTimer->SetInterval(250);
    FHintTimer->SetEnabled(true);
    FHintWindow->WordWrap = item->GetWordWrap();
    FHintWindow->CenterVertically = false;
    // The cell's own height is the limit unless the event handler changes it. The starting value
    // is kept to notice that, and only a changed limit lets the rectangle grow downwards.
    Integer maxHeight = R.Height() - 2;
    const Integer defaultHeight = maxHeight;
    Integer maxWidth = Screen ? Screen->GetWidth() : 1024;
    Boolean doDefault = true;
    DoCreateHintWindow(FHintWindow, field, R, FHintWindow->WordWrap, maxWidth, maxHeight, doDefault);
    // The handler may refuse the standard hint. The window and its timer, which is already
    // running, are then stopped together.
    if (!doDefault || !FHintWindow) {
        FreeHintWindow();
        return;
    }
    UINT hintFlags = DT_CALCRECT | DT_NOPREFIX;
    if (text.find(u'\t') != String::npos) hintFlags |= DT_EXPANDTABS;
    TRect m{0, 0, maxWidth, maxHeight};
    if (cell.X > 0 && FHintWindow->WordWrap) hintFlags |= DT_EDITCONTROL | DT_WORDBREAK;
    if (cell.X == 0) m.Right = available;
    DrawText(canvas->GetHandle(), text, m, hintFlags);
    const Integer W = std::min(m.Width(), maxWidth), H = std::min(m.Height(), maxHeight);
    R.Bottom -= 2;
    if (maxHeight != defaultHeight) R.Bottom = std::max(R.Bottom, R.Top + H);
    if (cell.X == 0) {
        R.Left += ScalePixels(FCaptionIndent) * (item->GetLevel() + 1) - 2;
        R.Top -= 1;
    }
    const Integer screenWidth = Screen ? Screen->GetWidth() : 1024;
    const TPoint origin = ClientToScreen(TPoint{0, 0});
    // Opens to the right from the cell's left edge, with 8 pixels to spare. If that would pass the
    // screen's right edge, the hint keeps the cell's right edge and extends to the left.
    if (origin.X + R.Left + W + 8 <= screenWidth) R.Right = R.Left + W + 8;
    else R.Left = R.Right - W - 8;
    // Up to here R is in client coordinates; the hint window wants screen coordinates.
    R.Left += origin.X - 1;
    R.Right += origin.X - 1;
    R.Top += origin.Y - 2;
    R.Bottom += origin.Y - 2;
    FHintWindow->ActivateHint(R, text);
}

// Polls the mouse position, as no move message arrives once the cursor has left the inspector. A
// margin of one pixel around the cell counts as inside.
void TkxDataInspector::HintTimerEvent(TObject*) {
    if (!FHintWindow) return;
    TPoint p;
    GetCursorPos(p);
    const TPoint local = ScreenToClient(p);
    TRect cell = CellRect(FLastHintCell.X, FLastHintCell.Y);
    cell.Left -= 1;
    cell.Top -= 1;
    cell.Right += 1;
    cell.Bottom += 1;
    const bool inCell = local.X >= cell.Left && local.X < cell.Right && local.Y >= cell.Top && local.Y < cell.Bottom;
    const bool inClient = local.X >= 0 && local.Y >= 0 && local.X < GetClientWidth() && local.Y < GetClientHeight();
    if (!inCell || !inClient) {
        FreeHintWindow();
        // Forgetting the cell allows the hint to appear again when the mouse comes back to it.
        // After a timeout the cell is kept, so the hint does not reopen under a resting mouse.
        FLastHintCell = {-1, -1};
        return;
    }
    ++FHintTickCount;
    const Integer interval = std::max<Integer>(1, Integer(FHintTimer ? FHintTimer->GetInterval() : 250));
    // Counts ticks, 16 at the least. With a pause of 2500 and an interval of 250 the quotient is
    // 10, so 16 applies and the hint closes on the 17th tick, after about 4 seconds. A pause of
    // 10000 allows 40 ticks.
    if (FHintTickCount > std::max(16, Application->GetHintHidePause() / interval)) FreeHintWindow();
}

// Hands out the link as a plain pointer; the inspector still owns it, so the receiver must not
// delete it or keep it beyond the inspector's life.
void TkxDataInspector::CMGetDataLink(TMessage& Message) { Message.Result = reinterpret_cast<LRESULT>(FDataLink.get()); }

VELMORA_MESSAGES(TkxDataInspector) {
    m.On(WM_VSCROLL, &TkxDataInspector::WMVScroll);
    m.On(WM_HSCROLL, &TkxDataInspector::WMHScroll);
    m.On(WM_SIZE, &TkxDataInspector::WMSize);
    m.On(WM_SETFOCUS, &TkxDataInspector::WMSetFocus);
    m.On(WM_KILLFOCUS, &TkxDataInspector::WMKillFocus);
    m.On(WM_SETCURSOR, &TkxDataInspector::WMSetCursor);
    m.On(WM_ERASEBKGND, &TkxDataInspector::WMEraseBkgnd);
    m.On(WM_CHAR, &TkxDataInspector::WMChar);
    m.On(WM_PAINT, &TkxDataInspector::WMPaint);
    m.On(WM_LBUTTONDOWN, &TkxDataInspector::WMLButtonDown);
    m.On(CM_ENTER, &TkxDataInspector::CMEnter);
    m.On(CM_EXIT, &TkxDataInspector::CMExit);
    m.On(CM_MOUSEENTER, &TkxDataInspector::CMMouseEnter);
    m.On(CM_MOUSELEAVE, &TkxDataInspector::CMMouseLeave);
    m.On(CM_GETDATALINK, &TkxDataInspector::CMGetDataLink);
}

// ---- published

VELMORA_PUBLISHED(TkxInspectorIndicatorRow) {
    using Self = TkxInspectorIndicatorRow;
    r.Property(u"TextAlignment", &Self::GetTextAlignment, &Self::SetTextAlignment).Default(taLeftJustify);
    r.Property(u"Color", &Self::GetColor, &Self::SetColor).Type(TypeInfoColor()).Default(clBtnFace);
    r.Property(u"Enabled", &Self::GetEnabled, &Self::SetEnabled).Default(false);
    r.Property(u"Caption", &Self::GetCaption, &Self::SetCaption);
    r.Property(u"Height", &Self::GetHeight, &Self::SetHeight).Default(0);
}

VELMORA_PUBLISHED(TkxInspectorButtonOptions) {
    using Self = TkxInspectorButtonOptions;
    r.Property(u"ExpandGlyph", &Self::GetExpandGlyph, &Self::SetExpandGlyph);
    r.Property(u"CollapseGlyph", &Self::GetCollapseGlyph, &Self::SetCollapseGlyph);
    r.Property(u"TransparentGlyphs", &Self::GetTransparentGlyphs, &Self::SetTransparentGlyphs).Default(false);
}

// A property that equals its declared default is not written to the form, so each default here
// must match the value a new inspector starts with. If the two differ, a saved form comes back
// with another value.
VELMORA_PUBLISHED(TkxDataInspector) {
    using Self = TkxDataInspector;
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    r.Property(u"Items", &Self::GetItems, &Self::SetItems);
    r.Property(u"DataColumns", &Self::GetDataColumns, &Self::SetDataColumns).Default(1);
    // No declared default: always stored.
    r.Property(u"CaptionWidth", &Self::GetCaptionWidth, &Self::SetCaptionWidth);
    r.Property(u"CaptionIndent", &Self::GetCaptionIndent, &Self::SetCaptionIndent).Default(12);
    r.Property(u"CaptionColor", &Self::GetCaptionColor, &Self::SetCaptionColor).Type(TypeInfoColor()).Default(clBtnFace);
    r.Property(u"CaptionFont", &Self::GetCaptionFont, &Self::SetCaptionFont);
    r.Property(u"DefaultRowHeight", &Self::GetDefaultRowHeight, &Self::SetDefaultRowHeight).Default(0);
    r.Property(u"Options", &Self::GetOptions, &Self::SetOptions);
    r.Property(u"PaintOptions", &Self::GetPaintOptions, &Self::SetPaintOptions);
    r.Property(u"LineStyleCaption", &Self::GetLineStyleCaption, &Self::SetLineStyleCaption).Default(ovDark3DLine);
    r.Property(u"LineStyleData", &Self::GetLineStyleData, &Self::SetLineStyleData).Default(ovDark3DLine);
    r.Property(u"DottedLineColor", &Self::GetDottedLineColor, &Self::SetDottedLineColor)
        .Type(TypeInfoColor())
        .Default(clBtnShadow);
    r.Property(u"TreeLineColor", &Self::GetTreeLineColor, &Self::SetTreeLineColor).Type(TypeInfoColor()).Default(clWhite);
    r.Property(u"ButtonOptions", &Self::GetButtonOptions, &Self::SetButtonOptions);
    r.Property(u"IndicatorRow", &Self::GetIndicatorRow, &Self::SetIndicatorRow);
    r.Property(u"ReadOnly", &Self::GetReadOnly, &Self::SetReadOnly).Default(false);
    r.Property(u"PictureMaskFromDataSet", &Self::GetPictureMaskFromDataSet, &Self::SetPictureMaskFromDataSet)
        .Default(false);
    r.Property(u"SetFocusTabStyle", &Self::GetSetFocusTabStyle, &Self::SetSetFocusTabStyle)
        .Default(itsPreserveActiveItem);
    r.Property(u"ScrollBars", &Self::GetScrollBars, &Self::SetScrollBars).Default(ssVertical);
    r.Property(u"DisableThemes", &Self::GetDisableThemes, &Self::SetDisableThemes);
    // Stored only when the colour was set on this control itself; the same goes for the font and
    // ShowHint below.
    r.Property(u"Color", &Self::GetColor, &Self::SetColor).Type(TypeInfoColor()).Stored(&Self::IsOwnColor);
    r.Property(u"Align", &Self::GetAlign, &Self::SetAlign).Default(alNone);
    r.Property(u"Anchors", &Self::GetAnchors, &Self::SetAnchors).Default(TAnchors{akLeft, akTop});
    controlpublish::BiDi(r);
    r.Property(u"BorderStyle", &Self::GetBorderStyle, &Self::SetBorderStyle).Default(bsSingle);
    r.Property(u"Constraints", &Self::GetConstraints, &Self::SetConstraints);
    controlpublish::Ctl3D(r);
    controlpublish::Drag(r);
    r.Property(u"Enabled", &Self::GetEnabled, &Self::SetEnabled).Default(true);
    r.Property(u"Font", &Self::GetFont, &Self::SetFont).Stored(&Self::IsOwnFont);
    r.Property(u"ParentColor", &Self::GetParentColor, &Self::SetParentColor).Default(false);
    r.Property(u"ParentFont", &Self::GetParentFont, &Self::SetParentFont).Default(true);
    r.Property(u"ParentShowHint", &Self::GetParentShowHint, &Self::SetParentShowHint).Default(true);
    r.Property(u"PopupMenu", &Self::GetPopupMenu, &Self::SetPopupMenu);
    r.Property(u"ShowHint", &Self::GetShowHint, &Self::SetShowHint).Stored(&Self::IsOwnShowHint);
    r.Property(u"TabOrder", &Self::GetTabOrder, &Self::SetTabOrder).Default(TTabOrder(-1));
    r.Property(u"TabStop", &Self::GetTabStop, &Self::SetTabStop).Default(true);
    r.Property(u"Visible", &Self::GetVisible, &Self::SetVisible).Default(true);
    controlpublish::Touch(r);
    controlpublish::StyleElements(r);
    controlpublish::DoubleBuffered(r);
    r.Event(u"OnClick", &Self::OnClick);
    r.Event(u"OnDblClick", &Self::OnDblClick);
    r.Event(u"OnEnter", &Self::OnEnter);
    r.Event(u"OnExit", &Self::OnExit);
    r.Event(u"OnKeyDown", &Self::OnKeyDown);
    r.Event(u"OnKeyPress", &Self::OnKeyPress);
    r.Event(u"OnKeyUp", &Self::OnKeyUp);
    r.Event(u"OnMouseDown", &Self::OnMouseDown);
    r.Event(u"OnMouseMove", &Self::OnMouseMove);
    r.Event(u"OnMouseUp", &Self::OnMouseUp);
    r.Event(u"OnMouseWheelDown", &Self::OnMouseWheelDown);
    r.Event(u"OnMouseWheelUp", &Self::OnMouseWheelUp);
    controlpublish::DockEvents(r);
    r.Event(u"OnContextPopup", &Self::OnContextPopup);
    r.Event(u"OnCalcCustomEdit", &Self::OnCalcCustomEdit);
    r.Event(u"OnCreateHintWindow", &Self::OnCreateHintWindow);
    r.Event(u"OnDrawDataCell", &Self::OnDrawDataCell);
    r.Event(u"OnDrawIndicatorCell", &Self::OnDrawIndicatorCell);
    r.Event(u"OnDrawCaptionCell", &Self::OnDrawCaptionCell);
    r.Event(u"OnBeforePaint", &Self::OnBeforePaint);
    r.Event(u"OnTopLeftChanged", &Self::OnTopLeftChanged);
    r.Event(u"OnBeforeSelectCell", &Self::OnBeforeSelectCell);
    r.Event(u"OnAfterSelectCell", &Self::OnAfterSelectCell);
    r.Event(u"OnCanExpand", &Self::OnCanExpand);
    r.Event(u"OnCanCollapse", &Self::OnCanCollapse);
    r.Event(u"OnExpanded", &Self::OnExpanded);
    r.Event(u"OnCollapsed", &Self::OnCollapsed);
    r.Event(u"OnItemChanged", &Self::OnItemChanged);
    r.Event(u"OnCalcDataPaintText", &Self::OnCalcDataPaintText);
    r.Event(u"OnCreateDateTimePicker", &Self::OnCreateDateTimePicker);
    r.Event(u"OnCreateDefaultCombo", &Self::OnCreateDefaultCombo);
    r.Event(u"OnValidationErrorUsingMask", &Self::OnValidationErrorUsingMask);
    r.Property(u"FixedDataRows", &Self::GetFixedDataRows, &Self::SetFixedDataRows).Public();
}

// ---- the style hook

TkxInspectorStyleHook::TkxInspectorStyleHook(TComponent* AControl) : TScrollingStyleHook(AControl) {
    // The inspector does its own painting, so the hook leaves that alone. It takes over erasing
    // only to leave it out, through the empty PaintBackground, which spares the flicker of filling
    // an area that is painted over anyway.
    SetOverridePaint(false);
    SetOverrideEraseBkgnd(true);
}

// The frame is drawn for a visible control only, so a hidden inspector leaves no border behind.
void TkxInspectorStyleHook::PaintNC(TCanvas* Canvas) {
    auto* control = dynamic_cast<TControl*>(GetControl());
    if (control && control->GetVisible()) TScrollingStyleHook::PaintNC(Canvas);
}

void TkxInspectorStyleHook::PaintBackground(TCanvas*) {}

// Registering the classes by name lets form loading create them. The style hook is tied to the
// inspector class here, before any inspector is made.
VELMORA_INITIALIZATION(kxdatainspector, 1900) {
    RegisterClasses({TkxDataInspector::StaticClass(), TkxCollectionStreamComponent::StaticClass()});
    TCustomStyleEngine::RegisterStyleHook(TkxDataInspector::StaticClass(), TkxInspectorStyleHook::StaticClass());
}

} // namespace velmora

// The grid engine: the class with its options and lifecycle, the field list
// and the columns. The data link and scrolling are in kxdbigrd_link.cpp, the
// cell values and the write-back in kxdbigrd_values.cpp.
#include "grid/kxdbigrd.h"
#include "grid/kxdbigrd_internal.h"

#include "foundation/kxcommon.h"
#include "foundation/kxpaintoptions.h"
#include "platform/graphics/bitmap.h"
#include "foundation/kxstr.h"
#include "platform/classes/publishing.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/mathutils.h"
#include "platform/windows/screen.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/paint.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/stylebits.h"

#include <algorithm>

namespace velmora {

// The engine publishes its settings lists and their switches: the
// foundation's readers find a component's lists by published name, and the
// grid's own lists must answer them (every descendant publishes them too).
VELMORA_PUBLISHED(TkxCustomDBGrid) {
    r.Property(u"DataSource", &TkxCustomDBGrid::GetDataSource, &TkxCustomDBGrid::SetDataSource);
    r.Property(u"ControlType", &TkxCustomDBGrid::GetControlType, &TkxCustomDBGrid::SetControlType);
    r.Property(u"PictureMasks", &TkxCustomDBGrid::GetPictureMasks, &TkxCustomDBGrid::SetPictureMasks);
    r.Property(u"RegexMasks", &TkxCustomDBGrid::GetRegexMasks, &TkxCustomDBGrid::SetRegexMasks);
    // The declared default has to agree with the value the constructor stores in
    // FControlInfoInDataset; change the two together. The same holds for PictureMaskFromDataSet
    // below.
    r.Property(u"ControlInfoInDataset", &TkxCustomDBGrid::GetControlInfoInDataset,
               &TkxCustomDBGrid::SetControlInfoInDataset)
        .Default(true);
    r.Property(u"PictureMaskFromDataSet", &TkxCustomDBGrid::GetPictureMaskFromDataSet,
               &TkxCustomDBGrid::SetPictureMaskFromDataSet)
        .Default(true);
}

namespace {

// The tokens of a field-list line, split at every TAB.
std::vector<String> SplitLine(const String& Line) {
    std::vector<String> parts;
    String cur;
    for (Char c : Line) {
        if (c == u'\t') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last token has no TAB after it, so it is added here. The result therefore has at least
    // one element, even for an empty line, and callers read parts[0] without a check. Empty tokens
    // are kept: a name followed by two TABs gives three parts, the last two empty.
    parts.push_back(cur);
    return parts;
}

// A token that is missing and one that is empty give the same answer, an empty string, so callers
// fall back in both cases with a single test.
String Token(const String& Line, size_t Index) {
    std::vector<String> parts = SplitLine(Line);
    return Index < parts.size() ? parts[Index] : String();
}

// Answers the line's position in the list, or -1 for a null list or a field without a line. The
// index counts only when kxFindSelected reports a hit.
Integer FindLine(TStrings* List, const String& FieldName) {
    Integer index = -1;
    if (List && kxFindSelected(List, FieldName, index)) return index;
    return -1;
}

} // namespace

// ---- field-list lines

void UpdateSelectedPropWithGrid(TkxCustomDBGrid* Grid, TStrings* List, const String& FieldName,
                                const String& Value, TkxUpdateSelected Kind, Integer Index) {
    // An Index of -1 means the line is looked up by field name. Any other Index addresses the line
    // directly and FieldName plays no part, which is how ProportionalColWidths gets by with an
    // empty name.
    if (!List) return;
    Integer line = Index;
    if (Index == -1) {
        if (Grid && Kind == sptUpdateVisible) {
            TDataSet* ds = Grid->GetDataSource() ? Grid->GetDataSource()->GetDataSet() : nullptr;
            // Under UseTFields the list may be empty although the grid shows fields. It is then
            // filled with a line for each field of the dataset first, so that hiding one field
            // afterwards leaves the lines of the others in place.
            if (Grid->GetUseTFields() && Grid->GetSelected()->GetCount() == 0 && ds) {
                for (TField* f : *ds->GetFields()) Grid->AddField(f->GetFieldName(), -1, true);
            }
            line = FindLine(List, FieldName);
            if (line >= 0 && Value == u"F") {
                List->Delete(line);
                return;
            }
            if (line < 0) {
                if (Value == u"T") {
                    // MakeVisible has already put the column back in the visible list, so the
                    // lookup finds it and the width and label it remembered go into the new line.
                    // The line joins the end of the list.
                    TkxColumn* col = Grid->ColumnByName(FieldName);
                    List->Add(FieldName + u"\t" + IntToStr(col->GetDisplayWidth()) + u"\t" +
                              col->GetDisplayLabel() + u"\t" + (col->GetReadOnly() ? u"T" : u"F"));
                }
                return;
            }
        } else {
            line = FindLine(List, FieldName);
            if (line < 0) return;
        }
    }
    if (line < 0 || line >= List->GetCount()) return;
    // The value is the target position written as a number. The line moves as a whole, so width,
    // title, read-only mark and group stay with their field.
    if (Kind == sptUpdateIndex) {
        Integer to = StrToInt(Value);
        if (to != line) List->Move(line, to);
        return;
    }
    std::vector<String> parts = SplitLine(List->GetStrings(line));
    // Short lines are widened so that tokens 1 to 4 can be indexed below. With a new width of 12,
    // a line holding Name and 10 becomes Name, 12, an empty title and F. Tokens past the fifth are
    // not written back.
    parts.resize(std::max<size_t>(parts.size(), 5));
    if (parts[3].empty()) parts[3] = u"F";
    switch (Kind) {
    case sptUpdateWidth: parts[1] = Value; break;
    case sptUpdateLabel: parts[2] = Value; break;
    case sptUpdateReadOnly: parts[3] = Value; break;
    case sptUpdateGroup: parts[4] = Value; break;
    // A request to show a field that already has a line ends up here: no token changes, the line
    // is just rewritten with its read-only mark filled in.
    default: break;
    }
    String s = parts[0] + u"\t" + parts[1] + u"\t" + parts[2] + u"\t" + parts[3];
    // The group token is written only when there is one, so clearing a group brings the line back
    // to four tokens.
    if (!parts[4].empty()) s += u"\t" + parts[4];
    List->SetStrings(line, s);
}

// Without a grid a visibility update neither adds nor deletes a line, because both need the column
// data that the grid supplies; a field without a line is then left alone.
void UpdateSelectedProp(TStrings* List, const String& FieldName, const String& Value, TkxUpdateSelected Kind,
                        Integer Index) {
    UpdateSelectedPropWithGrid(nullptr, List, FieldName, Value, Kind, Index);
}

String GetSelectedProp(TStrings* List, const String& FieldName, TkxUpdateSelected Kind) {
    Integer line = FindLine(List, FieldName);
    // Kind serves as the token index below, so the values of the enum must follow the order of the
    // tokens in a line. Kinds past the group have no token and give an empty string.
    if (line < 0 || Kind > sptUpdateGroup) return String();
    std::vector<String> parts = SplitLine(List->GetStrings(line));
    // A line that ends before its read-only token counts as writable, the same default
    // UpdateSelectedPropWithGrid fills in.
    if (Kind == sptUpdateReadOnly && parts.size() < 4) return u"F";
    return size_t(Kind) < parts.size() ? parts[Kind] : String();
}

// ---- columns

TkxColumn::TkxColumn(TkxCustomDBGrid* AGrid, const String& AFieldName) : FFieldName(AFieldName), FGrid(AGrid) {}

TkxColumn::~TkxColumn() = default;

// Looked up by name at each call, so the answer follows a change of dataset; null when there is no
// dataset or it lacks the field.
TField* TkxColumn::DataSetField() {
    TDataSet* ds = FGrid->GetDataLink()->GetDataSet();
    return ds ? ds->FindField(FFieldName) : nullptr;
}

// The sources are tried in a fixed order: the field itself under UseTFields, then the line in
// Selected, then the width remembered when the column was hidden or rebuilt, and last the field's
// own width. The result is in characters, not pixels.
Integer TkxColumn::GetDisplayWidth() {
    if (IsDummy()) return 0;
    TField* f = DataSetField();
    if (FGrid->GetUseTFields() && f) return f->GetDisplayWidth();
    Integer line = FindLine(FGrid->GetSelected(), FFieldName);
    // A line without a width falls back as a column without a line; a width
    // that is no number still raises.
    if (line >= 0) {
        const String width = Token(FGrid->GetSelected()->GetStrings(line), 1);
        if (!width.empty()) return StrToInt(width);
    }
    // Zero stands for "nothing remembered" here, so a remembered width of 0 cannot override the
    // field's.
    if (FDisplayWidth != 0) return FDisplayWidth;
    return f ? f->GetDisplayWidth() : 0;
}

void TkxColumn::SetDisplayWidth(Integer Value) {
    if (IsDummy()) return;
    // The line and the field are written before SetColumnAttributes runs, because that call reads
    // the new width back from them. FDisplayWidth follows last, so a step that raises leaves the
    // remembered width as it was. The lock must come down on both ways out.
    ++FGrid->FUpdateLock;
    try {
        UpdateSelectedProp(FGrid->GetSelected(), FFieldName, IntToStr(Value), sptUpdateWidth, -1);
        if (FGrid->GetUseTFields())
            if (TField* f = DataSetField()) f->SetDisplayWidth(Value);
        FGrid->SetColumnAttributes();
        FDisplayWidth = Value;
    } catch (...) {
        --FGrid->FUpdateLock;
        throw;
    }
    --FGrid->FUpdateLock;
}

String TkxColumn::GetDisplayLabel() {
    if (IsDummy()) return String();
    TField* f = DataSetField();
    if (FGrid->GetUseTFields() && f) return f->GetDisplayLabel();
    // A line's title counts when it has one: a line may end before it or
    // leave it empty, and then the field's label shows.
    Integer line = FindLine(FGrid->GetSelected(), FFieldName);
    if (line >= 0) {
        String title = Token(FGrid->GetSelected()->GetStrings(line), 2);
        if (!title.empty()) return title;
    }
    if (!FDisplayLabel.empty()) return FDisplayLabel;
    TDataSet* ds = FGrid->GetDataLink()->GetDataSet();
    if (!ds) return String();
    return ds->FieldByName(FFieldName)->GetDisplayLabel();
}

void TkxColumn::SetDisplayLabel(const String& Value) {
    if (IsDummy()) return;
    ++FGrid->FUpdateLock;
    try {
        UpdateSelectedProp(FGrid->GetSelected(), FFieldName, Value, sptUpdateLabel, -1);
        if (FGrid->GetUseTFields())
            if (TField* f = DataSetField()) f->SetDisplayLabel(Value);
        // A title can be wider than the data under it, and SetColumnAttributes takes the larger of
        // the two, so a new label may change the column's width as well as its text.
        FGrid->SetColumnAttributes();
        FGrid->Invalidate();
        FDisplayLabel = Value;
    } catch (...) {
        --FGrid->FUpdateLock;
        throw;
    }
    --FGrid->FUpdateLock;
}

// This reads the mark in the Selected line alone and ignores the field's own read-only state.
// SetColumnAttributes combines the two when it decides on the tab stop.
Boolean TkxColumn::GetReadOnly() {
    if (IsDummy()) return false;
    return GetSelectedProp(FGrid->GetSelected(), FFieldName, sptUpdateReadOnly) == u"T";
}

void TkxColumn::SetReadOnly(Boolean Value) {
    if (IsDummy()) return;
    // The mark lives in the line and nowhere in the column object, so setting it on a field
    // without a line has no effect.
    UpdateSelectedProp(FGrid->GetSelected(), FFieldName, Value ? u"T" : u"F", sptUpdateReadOnly, -1);
}

// Neighbouring columns whose lines carry the same name here share one group title;
// GroupNameCellRect joins them by comparing these strings. An empty name means the column belongs
// to no group.
String TkxColumn::GetGroupName() {
    if (IsDummy()) return String();
    return GetSelectedProp(FGrid->GetSelected(), FFieldName, sptUpdateGroup);
}

void TkxColumn::SetGroupName(const String& Value) {
    if (IsDummy()) return;
    ++FGrid->FUpdateLock;
    UpdateSelectedProp(FGrid->GetSelected(), FFieldName, Value, sptUpdateGroup, -1);
    FGrid->Invalidate();
    --FGrid->FUpdateLock;
}

void TkxColumn::SetFooterValue(const String& Value) {
    if (IsDummy() || Value == FFooterValue) return;
    FFooterValue = Value;
    FGrid->InvalidateFooter();
}

void TkxColumn::SetSearchValue(const String& Value) {
    if (IsDummy()) return;
    FSearchValue = Value;
}

void TkxColumn::SetDisableSizing(Boolean Value) {
    if (IsDummy()) return;
    FDisableSizing = Value;
}

// This is the position of the line in Selected, not a grid column: the indicator offset is not
// included. A column without a line answers -1.
Integer TkxColumn::GetIndex() {
    if (IsDummy()) return -1;
    return FindLine(FGrid->GetSelected(), FFieldName);
}

void TkxColumn::SetIndex(Integer Value) {
    if (IsDummy()) return;
    ++FGrid->FUpdateLock;
    // While this counter is raised ColWidthsChanged returns at once. Otherwise the pixel widths
    // SetColumnAttributes sets would be turned back into characters and stored in the fields or
    // lines during the update.
    ++FGrid->FUpdatingColWidths;
    try {
        if (FGrid->GetUseTFields())
            if (TField* f = DataSetField()) f->SetIndex(Value);
        FGrid->SetColumnAttributes();
    } catch (...) {
        --FGrid->FUpdatingColWidths;
        --FGrid->FUpdateLock;
        throw;
    }
    --FGrid->FUpdatingColWidths;
    --FGrid->FUpdateLock;
}

void TkxColumn::SetVisible(Boolean Value) {
    if (IsDummy()) return;
    // MakeVisible finishes its work on the column lists and on Selected, and lowers the update
    // lock, before the grid applies the result.
    MakeVisible(Value);
    FGrid->ApplySelected();
}

// These work on the dummy too: a column without a line (index -1) puts
// the new line at the end when inserting before it and at the top when
// inserting after it, so an insertion next to a field the grid does not
// show still adds the column.
void TkxColumn::InsertBeforeColumn(const String& Name) { FGrid->AddField(Name, GetIndex(), true); }

void TkxColumn::InsertAfterColumn(const String& Name) { FGrid->AddField(Name, GetIndex() + 1, true); }

void TkxColumn::MakeVisible(Boolean Value) {
    if (IsDummy()) return;
    ++FGrid->FUpdateLock;
    try {
        FVisible = Value;
        // A column belongs to one of these two lists at a time. The grid's destructor deletes the
        // contents of both, so a pointer left in both would be deleted twice; hence the removal
        // from one before it joins the other, and the search before each push.
        auto& vis = FGrid->FVisibleColumns;
        auto& saved = FGrid->FSavedColumns;
        auto take = [this](std::vector<TkxColumn*>& from) {
            from.erase(std::remove(from.begin(), from.end(), this), from.end());
        };
        if (Value) {
            take(saved);
            if (std::find(vis.begin(), vis.end(), this) == vis.end()) vis.push_back(this);
        } else {
            // Width and label are read while the line still exists, since the update below deletes
            // it. The remembered values fill the new line when the column is shown again.
            FDisplayWidth = GetDisplayWidth();
            FDisplayLabel = GetDisplayLabel();
            take(vis);
            if (std::find(saved.begin(), saved.end(), this) == saved.end()) saved.push_back(this);
        }
        UpdateSelectedPropWithGrid(FGrid, FGrid->GetSelected(), FFieldName, Value ? u"T" : u"F",
                                   sptUpdateVisible, -1);
    } catch (...) {
        --FGrid->FUpdateLock;
        throw;
    }
    --FGrid->FUpdateLock;
}

// ---- creation and destruction

TkxCustomDBGrid::TkxCustomDBGrid(TComponent* AOwner) : TCustomGrid(AOwner) {
    FControlStyle.Include(csAcceptsControls);
    SetDefaultDrawing(true);
    FShowHorzScrollBar = true;
    FLineStyle = glsDynamic;
    FAcquireFocus = true;
    FIndicatorColor = icBlack;
    FIndicatorIconColor = clNone;
    FTitleOffset = 1;
    FIndicatorOffset = 1;
    FUpdateFields = true;
    // Stored directly, because SetOptions would go on to LayoutChanged while the data link and the
    // lists do not exist yet.
    FOptions = {dgEditing,   dgTitles,          dgIndicator,     dgColumnResize, dgColLines,
                dgRowLines,  dgTabs,            dgConfirmDelete, dgCancelOnExit, dgWordWrap};
    FKeyOptions = {dgAllowDelete, dgAllowInsert};
    SetScrollBars(TScrollStyle::ssHorizontal);
    // These are the platform options SetOptions derives from the defaults above. SetOptions
    // returns early for a value equal to FOptions, so a mismatch here would last until some option
    // changes; keep both sets in step.
    TCustomGrid::SetOptions(
        {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing, goColMoving, goEditing, goTabs});
    SetColCount(2);
    SetRowCount(2);

    FDataLink = std::make_unique<TkxGridDataLink>(this);
    SetColor(clWindow);
    SetParentColor(false);
    FTitleFont = std::make_unique<TFont>();
    // The title font can be edited in place, without passing through SetTitleFont; this handler is
    // how the grid learns of it.
    FTitleFont->OnChange = [this](TObject* Sender) { TitleFontChanged(Sender); };
    FTitleColor = FFooterColor = FFooterCellColor = clBtnFace;
    FUserChange = true;
    FTitleAlignment = taLeftJustify;
    FRowHeightPercent = MinRowHeightPercent = 100;
    FTitleLines = 1;
    SetShowVertScrollBar(true);
    FSelected = std::make_unique<TStringList>();
    SetUseTFields(true);
    FIndicatorWidth = 11;
    FDragVertOffset = 15;
    FControlType = std::make_unique<TStringList>();
    FControlInfoInDataset = true;
    FPictureMasks = std::make_unique<TStringList>();
    FRegexMasks = std::make_unique<TStringList>();
    FPictureMaskFromDataSet = true;
    // Lookups by name or index answer this column instead of null, so callers can chain calls
    // without a check. The setters of TkxColumn return at once on it, which keeps one failed
    // lookup from leaving state behind for the next.
    FDummyColumn = std::make_unique<TkxColumn>(this, String());
    FDummyColumn->FVisible = false;
    FPadColumnStyle = pcsPadHeaderAndData;
    FEditControlOptions = {ecoSearchOwnerForm};
    FPaintBitmap = std::make_unique<TBitmap>();
    FPaintCanvas = FPaintBitmap->GetCanvas();
    // The paint options take the bitmap's pointer, so the bitmap has to be created first.
    FPaintOptions = std::make_unique<TkxGridPaintOptions>(this, FPaintBitmap.get());
    FLineColors = std::make_unique<TkxGridLineColors>(this);
    DrawCellInfo = std::make_unique<TkxCustomDrawGridCellInfo>();
    FDittoAttributes = std::make_unique<TkxDittoAttributes>();
    FTitleMenuAttributes = std::make_unique<TkxTitleMenuAttributes>(this);
    // Paired with ReleaseBitmap at the end of the destructor.
    UsesBitmap();
}

TkxCustomDBGrid::~TkxCustomDBGrid() {
    FreeHintWindow();
    // The hook goes with the grid that holds the focus: another grid
    // destroyed meanwhile leaves it to the focused one.
    if (FFocused && kxGridKeyboardHookInstalled()) kxRemoveGridKeyboardHook();
    if (FIndicatorButton) {
        // The member is cleared before the delete, so that whatever the button's destruction sets
        // off in the grid, Notification included, finds no button there.
        TkxIButton* button = FIndicatorButton;
        FIndicatorButton = nullptr;
        delete button;
    }
    // The link goes before the columns and lists it reaches through the
    // grid, and before the platform grid's editor calls back.
    FDataLink->SetDataSource(nullptr);
    ClearCache();
    FDataLink.reset();
    ClearColumns(FVisibleColumns);
    ClearColumns(FSavedColumns);
    ReleaseBitmap();
}

// The grid owns its columns through plain pointers. DefineFieldMap runs this on the visible list
// at each rebuild, so a column obtained from ColumnByName or GetColumn must not be kept across
// one.
void TkxCustomDBGrid::ClearColumns(std::vector<TkxColumn*>& List) {
    for (TkxColumn* c : List) delete c;
    List.clear();
}

void TkxCustomDBGrid::ClearCache() {
    for (TkxCacheColInfoItem* i : FColCache) delete i;
    FColCache.clear();
}

void TkxCustomDBGrid::Loaded() {
    TCustomGrid::Loaded();
    LayoutChanged();
    if (GetParent() && FPaintOptions->GetBackgroundBitmap() && FPaintOptions->GetBackgroundBitmap()->GetWidth() > 0)
        FPaintOptions->InitBlendBitmaps(true);
    // The grid buffers its own painting.
    if (GetDoubleBuffered()) SetDoubleBuffered(false);
}

void TkxCustomDBGrid::CreateParams(TCreateParams& Params) {
    TCustomGrid::CreateParams(Params);
    // The vertical bar is the grid's own: it shows the dataset, not the rows.
    if (FShowVertScrollBar) Params.Style |= WS_VSCROLL;
}

void TkxCustomDBGrid::CreateWnd() {
    TCustomGrid::CreateWnd();
    LayoutChanged();
    UpdateScrollBar();
    DoCheckRowChanged();
}

void TkxCustomDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomGrid::Notification(AComponent, Operation);
    // A data source, image list or button that goes away is dropped here, so the grid holds no
    // pointer to a dead object. The test on FDataLink covers the stretch of the destructor after
    // the link is gone.
    if (Operation == opRemove && FDataLink && AComponent == GetDataSource()) SetDataSource(nullptr);
    if (Operation == opRemove && AComponent == FTitleImageList) FTitleImageList = nullptr;
    if (Operation == opRemove && AComponent == FImageList) FImageList = nullptr;
    if (Operation == opRemove && AComponent == FIndicatorButton) FIndicatorButton = nullptr;
}

TDataSource* TkxCustomDBGrid::GetDataSource() const { return FDataLink ? FDataLink->GetDataSource() : nullptr; }

void TkxCustomDBGrid::SetDataSource(TDataSource* Value) {
    if (Value == GetDataSource()) return;
    // GetDataSource reads through the link, so the old source has to give up its notification
    // before the link switches to the new one.
    if (TDataSource* old = GetDataSource()) old->RemoveFreeNotification(this);
    FDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
    LinkActive(FDataLink->GetActive());
}

// ---- options and simple setters

void TkxCustomDBGrid::SetOptions(TkxDBGridOptions Value) {
    // The grid's options are translated into the platform grid's. Some depend on others: columns
    // can be moved only if they can be resized, selecting whole rows turns editing off, and the
    // lines of the fixed rows stay unless dgRowLinesDisableFixed is set, whatever dgRowLines says.
    if (Value == FOptions) return;
    TGridOptions go;
    if (Value.Contains(dgColLines)) go.Include(goFixedVertLine).Include(goVertLine);
    if (Value.Contains(dgRowLines)) go.Include(goHorzLine);
    if (!Value.Contains(dgRowLinesDisableFixed)) go.Include(goFixedHorzLine);
    if (Value.Contains(dgColumnResize)) {
        go.Include(goColSizing);
        if (!Value.Contains(dgDisableColumnReorder)) go.Include(goColMoving);
    }
    if (Value.Contains(dgRowResize)) go.Include(goRowSizing);
    if (Value.Contains(dgTabs)) go.Include(goTabs);
    if (Value.Contains(dgRowSelect)) go.Include(goRowSelect);
    if (Value.Contains(dgEditing) && !Value.Contains(dgRowSelect)) go.Include(goEditing);
    if (Value.Contains(dgAlwaysShowEditor)) go.Include(goAlwaysShowEditor);
    TCustomGrid::SetOptions(go);
    if (Value.Contains(dgWordWrap) != FOptions.Contains(dgWordWrap)) {
        // An open editor wraps (or stops wrapping) at once, not at the next cell.
        if (auto* editor = dynamic_cast<TkxInplaceEdit*>(GetInplaceEditor()))
            editor->SetWordWrap(Value.Contains(dgWordWrap));
        Invalidate();
    }
    // The exclusive-or leaves the options that differ: going from titles and tabs to titles and
    // indicator gives tabs and indicator. It must be taken before FOptions is overwritten, while
    // LayoutChanged below has to run after that to see the new options.
    const TkxDBGridOptions changed = TkxDBGridOptions::FromBits(Value.Bits() ^ FOptions.Bits());
    FOptions = Value;
    if (changed.Contains(dgIndicator)) ResetProportionalWidths();
    const TkxDBGridOptions layout = {dgEditing,     dgAlwaysShowEditor,    dgTitles,        dgIndicator,
                                     dgColLines,    dgRowLines,            dgRowSelect,     dgAlwaysShowSelection,
                                     dgPerfectRowFit, dgShowFooter,        dgProportionalColResize};
    // A new layout is made only when a changed option is in the set above; switching dgTabs alone,
    // for example, leaves the layout as it is.
    if (!(changed * layout).Empty()) LayoutChanged();
}

void TkxCustomDBGrid::SetTitleFont(TFont* Value) {
    FTitleFont->Assign(Value);
    LayoutChanged();
}

void TkxCustomDBGrid::TitleFontChanged(TObject*) {
    // A title font set on its own takes the grid off its parent's font. Two changes are exempt:
    // the one CMParentFontChanged makes while it follows the parent, and those that come in while
    // the component loads.
    if (!FTitleFontFromGrid && !GetComponentState().Contains(csLoading)) SetParentFont(false);
    if (FOptions.Contains(dgTitles)) LayoutChanged();
}

void TkxCustomDBGrid::CMParentFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (GetParentFont()) {
        // Following the parent: the titles take the grid's font without
        // the grid leaving its parent's font.
        FTitleFontFromGrid = true;
        try {
            FTitleFont->Assign(GetFont());
        } catch (...) {
            // Were the flag left up after an exception, later changes to the title font would no
            // longer detach the grid from its parent's font.
            FTitleFontFromGrid = false;
            throw;
        }
        FTitleFontFromGrid = false;
        LayoutChanged();
    }
}

void TkxCustomDBGrid::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    LayoutChanged();
    if (Screen && Screen->GetPixelsPerInch() > 97 && !GetParentFont())
        FTitleFont->SetHeight(MulDiv(FTitleFont->GetHeight(), Screen->GetPixelsPerInch(), 96));
}

void TkxCustomDBGrid::SetTitleAlignment(TAlignment Value) {
    if (Value == FTitleAlignment) return;
    FTitleAlignment = Value;
    LayoutChanged();
}

void TkxCustomDBGrid::SetTitleLines(Integer Value) {
    if (Value < 1 || Value == FTitleLines) return;
    FTitleLines = Value;
    LayoutChanged();
}

void TkxCustomDBGrid::SetTitleButtons(Boolean Value) {
    if (Value == FTitleButtons) return;
    FTitleButtons = Value;
    Invalidate();
}

void TkxCustomDBGrid::SetRowHeightPercent(Integer Value) {
    if (Value <= 0) {
        FRowHeightPercent = 100;
        return;
    }
    const bool changed = Value != FRowHeightPercent;
    FRowHeightPercent = Value;
    MinRowHeightPercent = Value;
    if (changed) LayoutChanged();
}

// MinRowHeightPercent keeps the last percentage given to SetRowHeightPercent, so this undoes a
// change made to FRowHeightPercent without the setter.
void TkxCustomDBGrid::RestoreRowHeights() {
    FRowHeightPercent = MinRowHeightPercent;
    LayoutChanged();
}

void TkxCustomDBGrid::SetIndicatorIconColor(TColor Value) {
    FIndicatorIconColor = Value;
    InvalidateRow(GetRow());
}

void TkxCustomDBGrid::SetFooterColor(TColor Value) {
    if (Value == FFooterColor) return;
    FFooterColor = Value;
    LayoutChanged();
}

void TkxCustomDBGrid::SetFooterCellColor(TColor Value) {
    if (Value == FFooterCellColor) return;
    FFooterCellColor = Value;
    LayoutChanged();
}

void TkxCustomDBGrid::SetFooterHeight(Integer Value) {
    if (Value == FFooterHeight) return;
    FFooterHeight = FFooterHeight < 0 ? 0 : Value;
    LayoutChanged();
}

void TkxCustomDBGrid::SetShowHorzScrollBar(Boolean Value) {
    // Proportional columns are fitted to the client width, so they get no horizontal bar. The wish
    // is still kept in FShowHorzScrollBar, apart from what the platform grid is told.
    SetScrollBars(Value && !IsProportionalColumns() ? TScrollStyle::ssHorizontal : TScrollStyle::ssNone);
    FShowHorzScrollBar = Value;
}

void TkxCustomDBGrid::SetShowVertScrollBar(Boolean Value) {
    FShowVertScrollBar = Value;
    // Without a window there is nothing to switch; CreateParams then applies the flag when the
    // window is made.
    if (HandleAllocated()) ShowScrollBar(GetHandle(), SB_VERT, Value ? TRUE : FALSE);
    UpdateScrollBar();
    // The client width changed: a right-to-left corner button follows its edge.
    if (UseRightToLeftAlignment()) PlaceIndicatorButton();
    Invalidate();
}

void TkxCustomDBGrid::PlaceIndicatorButton() {
    if (FIndicatorButton)
        FIndicatorButton->SetBounds(FIndicatorButton->GetLeft(), FIndicatorButton->GetTop(),
                                    FIndicatorButton->GetWidth(), FIndicatorButton->GetHeight());
}

void TkxCustomDBGrid::SetShowSearchRow(Boolean Value) {
    FShowSearchRow = Value;
    LayoutChanged();
}

void TkxCustomDBGrid::SetUseTFields(Boolean Value) {
    if (Value == FUseTFields) return;
    FUseTFields = Value;
    ResetProportionalWidths();
    LayoutChanged();
}

void TkxCustomDBGrid::SetGroupFieldName(const String& Value) {
    if (Value == FGroupFieldName) return;
    FGroupFieldName = Value;
    if (Value.empty() && !FVisibleColumns.empty())
        std::fill(FVisibleColumns[0]->ColumnFlags.begin(), FVisibleColumns[0]->ColumnFlags.end(), Byte(0));
    Invalidate();
}

void TkxCustomDBGrid::SetRowOffset(Integer Value) {
    // Moving the offset by an odd number of rows swaps odd and even, so the flag flips to keep the
    // shading on the same records: from 0 to 3 it flips, from 0 to 2 it does not. The comparison
    // is with 0 because the remainder of a negative odd difference is -1.
    if ((Value - FRowOffset) % 2 != 0) AlternatingEven = !AlternatingEven;
    FRowOffset = Value;
}

void TkxCustomDBGrid::SetIndicatorWidth(Integer Value) {
    if (Value != FIndicatorWidth) FIndicatorWidth = Value;
}

TStrings* TkxCustomDBGrid::GetSelected() const { return FSelected.get(); }
// The text is copied into the grid's own list. The caller keeps its list, and a pointer got from
// GetSelected stays good. The other list setters below work the same way.
void TkxCustomDBGrid::SetSelected(TStrings* Value) { FSelected->Assign(Value); }
TStrings* TkxCustomDBGrid::GetControlType() const { return FControlType.get(); }
void TkxCustomDBGrid::SetControlType(TStrings* Value) { FControlType->Assign(Value); }
TStrings* TkxCustomDBGrid::GetPictureMasks() const { return FPictureMasks.get(); }
void TkxCustomDBGrid::SetPictureMasks(TStrings* Value) { FPictureMasks->Assign(Value); }
TStrings* TkxCustomDBGrid::GetRegexMasks() const { return FRegexMasks.get(); }
void TkxCustomDBGrid::SetRegexMasks(TStrings* Value) { FRegexMasks->Assign(Value); }

Boolean TkxCustomDBGrid::IsAlternatingRow(Integer ADbRow) const {
    const bool odd = (ADbRow & 1) == 1;
    return AlternatingEven ? !odd : odd;
}

TField* TkxCustomDBGrid::GetSelectedField() {
    const Integer index = GetSelectedIndex();
    if (index < 0 || index >= GetFieldCount()) return nullptr;
    return FDataLink->GetFields(index);
}

void TkxCustomDBGrid::SetSelectedField(TField* Value) {
    // Null, or a field the grid does not map, leaves the selection where it is.
    if (!Value) return;
    for (Integer i = 0; i < GetFieldCount(); ++i)
        if (FDataLink->GetFields(i) == Value) SetSelectedIndex(i);
}

void TkxCustomDBGrid::SetSelectedIndex(Integer Value) {
    // Value counts fields, while the grid counts the indicator too: with an offset of 1, field 0
    // is column 1.
    const Integer col = Value + FIndicatorOffset;
    if (col < 0 || col >= GetColCount()) return;
    if (col >= GetFixedCols()) {
        MoveCol(Value);
    } else {
        // A target among the fixed columns does not go through MoveCol, so the steps are spelled
        // out here: pending edits are flushed and the controls hidden before the cell changes, and
        // the editor and the enter event follow once it has.
        FlushChanges();
        HideControls();
        MoveColRow(col, GetRow(), true, false);
        InvalidateEditor();
        ColEnter();
    }
}

// ---- field list and columns

Integer TkxCustomDBGrid::CharWidth(TFont* Font) {
    // The canvas keeps this font after the call; code that measures or draws in another one has to
    // set it again. The width of "0" is the unit in which display widths are turned into pixels.
    GetCanvas()->GetFont()->Assign(Font);
    return GetCanvas()->TextWidth(u"0");
}

// Visible columns are searched before the saved ones, so a hidden column is still found with its
// remembered settings, but a visible one of the same name wins. A miss gives the dummy, not null.
TkxColumn* TkxCustomDBGrid::ColumnByName(const String& Index) {
    for (TkxColumn* c : FVisibleColumns)
        if (kxEqualStr(c->GetFieldName(), Index)) return c;
    for (TkxColumn* c : FSavedColumns)
        if (kxEqualStr(c->GetFieldName(), Index)) return c;
    return FDummyColumn.get();
}

TkxColumn* TkxCustomDBGrid::GetColumn(Integer Index) {
    if (Index < 0) return FDummyColumn.get();
    // Once fields are mapped the index counts them; before that, as with a closed dataset, it
    // counts the lines of Selected.
    if (GetFieldCount() > 0) {
        if (Index >= GetFieldCount()) return FDummyColumn.get();
        TField* f = FDataLink->GetFields(Index);
        return f ? ColumnByName(f->GetFieldName()) : FDummyColumn.get();
    }
    if (Index >= FSelected->GetCount()) return FDummyColumn.get();
    return ColumnByName(Token(FSelected->GetStrings(Index), 0));
}

// This skips the lookup by name and relies on FVisibleColumns having the order of the mapped
// fields, which is how DefineFieldMap builds it. MakeVisible appends to the end, so after it the
// order holds again only once the map is rebuilt.
TkxColumn* TkxCustomDBGrid::GetFastColumn(Integer Index) {
    const Integer limit = GetFieldCount() > 0 ? GetFieldCount() : FSelected->GetCount();
    if (Index < 0 || Index >= limit || Index >= GetVisibleColumnCount()) return FDummyColumn.get();
    return FVisibleColumns[Index];
}

String TkxCustomDBGrid::FieldName(Integer ACol) {
    const Integer i = DbCol(ACol);
    if (i < 0) return String();
    // With an active link the mapped fields decide, since they are what the cells show; otherwise
    // the lines of Selected stand in for them.
    if (FDataLink->GetActive()) {
        TField* f = i < GetFieldCount() ? FDataLink->GetFields(i) : nullptr;
        return f ? f->GetFieldName() : String();
    }
    return i < FSelected->GetCount() ? Token(FSelected->GetStrings(i), 0) : String();
}

void TkxCustomDBGrid::AddField(const String& AFieldName, Integer Position, Boolean Redraw) {
    // A field has at most one line. For a new one, width and label come from a column the grid
    // already knows, visible or hidden, then from the dataset's field; failing both, the width is
    // 10 and the name serves as title.
    if (FindLine(FSelected.get(), AFieldName) >= 0) return;
    String line;
    TkxColumn* col = ColumnByName(AFieldName);
    TDataSet* ds = FDataLink->GetDataSet();
    TField* f = ds ? ds->FindField(AFieldName) : nullptr;
    if (col != FDummyColumn.get())
        line = AFieldName + u"\t" + IntToStr(col->GetDisplayWidth()) + u"\t" + col->GetDisplayLabel();
    else if (f)
        line = AFieldName + u"\t" + IntToStr(f->GetDisplayWidth()) + u"\t" + f->GetDisplayLabel();
    else
        line = AFieldName + u"\t10\t" + AFieldName;
    // A position outside the existing lines, -1 included, means the end.
    if (Position >= 0 && Position < FSelected->GetCount())
        FSelected->Insert(Position, line);
    else
        FSelected->Add(line);
    if (Redraw) ApplySelected();
}

void TkxCustomDBGrid::RemoveField(const String& AFieldName, Boolean Redraw) {
    if (!FUseTFields) {
        Integer line = FindLine(FSelected.get(), AFieldName);
        if (line >= 0) FSelected->Delete(line);
        if (Redraw) ApplySelected();
        return;
    }
    // Under UseTFields the fields' visibility decides what is shown, so the field is hidden and
    // its line in Selected stays; Redraw has no part here.
    TDataSet* ds = FDataLink->GetDataSet();
    if (TField* f = ds ? ds->FindField(AFieldName) : nullptr) f->SetVisible(false);
}

void TkxCustomDBGrid::DefineFieldMap() {
    TDataSet* ds = FDataLink->GetDataSet();
    if (!ds) return;
    if (FUseTFields) {
        for (TField* f : *ds->GetFields())
            if (f->GetVisible()) FDataLink->AddMapping(f);
    } else {
        // The index moves on only past a line that stays, because a deletion brings the next line
        // to the same position. While the dataset is closed, lines without a field are kept, as
        // their fields may not exist until it opens.
        for (Integer i = 0; i < FSelected->GetCount();) {
            const String name = Token(FSelected->GetStrings(i), 0);
            TField* f = ds->FindField(name);
            if (!f && FDataLink->GetActive()) {
                // A line for a field the dataset does not have goes.
                FSelected->Delete(i);
                continue;
            }
            if (f) FDataLink->AddMapping(f);
            ++i;
        }
    }
    // New columns are built in the order of the mapping while the old ones still exist, since
    // ColumnByName has to find those to carry over their state. A field seen for the first time
    // gets the dummy's blank values.
    std::vector<TkxColumn*> fresh;
    for (Integer i = 0; i < FDataLink->GetFieldCount(); ++i) {
        TField* f = FDataLink->GetFields(i);
        auto* c = new TkxColumn(this, f->GetFieldName());
        TkxColumn* old = ColumnByName(f->GetFieldName());
        c->FFooterValue = old->FFooterValue;
        c->FDisableSizing = old->FDisableSizing;
        c->FSearchValue = old->FSearchValue;
        // The column joins the list before its width and label are read, as reading a width that
        // is no number raises. The handler then deletes the new columns, this one included, and
        // the visible list stays untouched.
        fresh.push_back(c);
        try {
            c->FDisplayWidth = old->GetDisplayWidth();
            c->FDisplayLabel = old->GetDisplayLabel();
        } catch (...) {
            ClearColumns(fresh);
            throw;
        }
    }
    ClearColumns(FVisibleColumns);
    FVisibleColumns = std::move(fresh);
}

TRect TkxCustomDBGrid::GroupNameCellRect(Integer ACol, Integer /*ARow*/, Integer& StartCol, Integer& EndCol,
                                         Boolean VisibleOnly) {
    TRect base = CellRect(ACol, 0);
    StartCol = EndCol = ACol;
    const String group = GetColumn(DbCol(ACol))->GetGroupName();
    if (!group.empty()) {
        // The search for neighbours runs in both directions and stops at the first column with
        // another group name, so equal names further off form a group of their own. With
        // VisibleOnly it also stops at the columns in view.
        const Integer low = VisibleOnly ? GetLeftCol() : FIndicatorOffset;
        const Integer high =
            VisibleOnly ? std::min(GetColCount() - 1, GetLeftCol() + GetVisibleColCount()) : GetColCount() - 1;
        while (StartCol - 1 >= low && GetColumn(DbCol(StartCol - 1))->GetGroupName() == group) --StartCol;
        while (EndCol + 1 <= high && GetColumn(DbCol(EndCol + 1))->GetGroupName() == group) ++EndCol;
    }
    const Integer L = LineAllowance();
    TGridDrawInfo info;
    CalcDrawInfo(info);
    Integer left, right;
    if (StartCol < GetLeftCol()) {
        left = info.Horz.FixedBoundary;
        for (Integer c = StartCol; c <= GetFixedCols() - FIndicatorOffset; ++c) left -= GetColWidths(c) + L;
        right = info.Horz.FixedBoundary;
        for (Integer c = GetLeftCol(); c <= EndCol; ++c) right += GetColWidths(c) + L;
    } else {
        left = CellRect(StartCol, 0).Left;
        // Each column adds its width and one line, but the last column's line lies outside the
        // cell. Starting one line short makes up for that: from left 20 with widths 50 and 30 and
        // a line of 1, right is 19 + 51 + 31 = 101.
        right = left - L;
        for (Integer c = StartCol; c <= EndCol; ++c) right += GetColWidths(c) + L;
    }
    // The group name takes the upper half of the title cell and the columns' own titles the lower:
    // a cell from 0 to 41 gives a group cell from 0 to 20.
    return TRect{left, base.Top, right, base.Top + (base.Bottom - base.Top) / 2};
}

TRect TkxCustomDBGrid::DragTitleCellRect(Integer ACol, Integer /*X*/, Integer Y) {
    if (!FOptions.Contains(dgTitles)) return TRect{};
    TRect title = CellRect(ACol, 0);
    if (GetColumn(DbCol(ACol))->GetGroupName().empty()) return title;
    // For a grouped column the height of the mouse decides what is dragged. In the upper half it
    // is the whole group, with a rectangle over all its columns and the full title height; in the
    // lower half just the column's own title.
    const Integer middle = title.Top + (title.Bottom - title.Top) / 2;
    if (Y < middle) {
        Integer start = 0, end = 0;
        TRect group = GroupNameCellRect(ACol, 0, start, end, false);
        group.Bottom = title.Bottom;
        return group;
    }
    title.Top = middle;
    return title;
}

void TkxCustomDBGrid::SizeLastColumn() {
    if (GetComponentState().Contains(csLoading) || !HandleAllocated()) return;
    // SetColumnAttributes works the widths out afresh, and the raised counter keeps
    // ColWidthsChanged from storing them back meanwhile.
    ++FUpdatingColWidths;
    try {
        SetColumnAttributes();
    } catch (...) {
        --FUpdatingColWidths;
        throw;
    }
    --FUpdatingColWidths;
    const Integer lw = GetGridLineWidth();
    TGridDrawInfo info;
    CalcDrawInfo(info);
    Integer used = lw * GetFixedCols();
    if (FShowVertScrollBar) used += GetSystemMetrics(SM_CXHTHUMB) + 5;
    used += info.Horz.FixedBoundary;
    const Integer last = GetColCount() - 1;
    for (Integer c = GetLeftCol(); c < last; ++c) used += GetColWidths(c) + lw;
    // If the columns before the last already fill the grid there is nothing to hand out. Otherwise
    // the last one gets the rest: with a width of 400 and 340 in use it grows by 60. The counter
    // is down again by then, so ColWidthsChanged can store that width.
    if (GetWidth() < used) return;
    used += GetColWidths(last) + lw;
    const Integer left = GetWidth() - used;
    if (left > 0) SetColWidths(last, GetColWidths(last) + left);
}

// Proportional sizing writes its results into the lines of Selected, so it is off while the fields
// supply the widths.
Boolean TkxCustomDBGrid::IsProportionalColumns() {
    return !FUseTFields && FOptions.Contains(dgProportionalColResize);
}

void TkxCustomDBGrid::SetColumnAttributes() {
    TDataSet* ds = FDataLink->GetDataSet();
    if (!ds) return;
    const Integer n = FUseTFields ? GetFieldCount() : FSelected->GetCount();
    InitCacheColInfo();
    const bool proportional = IsProportionalColumns();
    bool toTable = false;
    if (proportional) {
        // OrigColWidths holds the reference widths by grid column, with slot 0 left at zero for
        // the indicator. If the table exists it is refreshed from the widths now on screen. If
        // not, the loop below fills it from the lines and leaves the grid's widths alone, and
        // ProportionalColWidths sets them from the table.
        if (!OrigColWidths.empty()) {
            std::vector<Word> table(n + 1, 0);
            for (Integer c = FIndicatorOffset; c < GetColCount() && c <= n; ++c)
                table[c] = Word(GetColWidths(c));
            OrigColWidths = std::move(table);
        } else {
            OrigColWidths.assign(n + 1, 0);
            toTable = true;
        }
    }
    const Integer zero = CharWidth(GetFont());
    for (Integer i = 0; i < n; ++i) {
        const Integer c = i + FIndicatorOffset;
        if (c >= GetColCount()) break;
        TField* f = nullptr;
        String line;
        if (FUseTFields) {
            f = FDataLink->GetFields(i);
        } else {
            line = FSelected->GetStrings(i);
            f = ds->FindField(Token(line, 0));
        }
        Integer w;
        // Characters become pixels as count times the width of "0" plus 4, so 10 characters at 7
        // pixels give 74. ColWidthsChanged and ProportionalColWidths take off the same 4; a change
        // here has to reach them, or widths drift on each round trip.
        const String width = FUseTFields ? String() : Token(line, 1);
        if (!width.empty())
            w = StrToInt(width) * zero + 4;
        else
            // With UseTFields, or a line without a width (hand-written, or
            // a layout that lost it): the field's own width.
            w = f ? f->GetDisplayWidth() * zero + 4 : 64;
        if (!proportional && FOptions.Contains(dgTitles) && !FOptions.Contains(dgNoLimitColSize)) {
            String title;
            if (FUseTFields) {
                if (f) title = f->GetDisplayLabel();
            } else {
                title = Token(line, 2);
                if (title.empty() && f) title = f->GetDisplayLabel();
            }
            GetCanvas()->GetFont()->Assign(FTitleFont.get());
            Integer widest = 0;
            Integer pos = 1;
            // A "~" breaks a title into lines, and the widest line counts, not the whole text:
            // Unit~Price needs the room of Price or Unit, whichever is wider. An empty part ends
            // the search.
            while (pos > 0) {
                String part = strGetToken(title, u"~", pos);
                if (part.empty()) break;
                widest = std::max(widest, GetCanvas()->TextWidth(part));
            }
            // The title font was needed for measuring only; later measurements on the canvas
            // expect the grid's font.
            GetCanvas()->GetFont()->Assign(GetFont());
            w = std::max(w, widest + 4);
        }
        if (toTable)
            OrigColWidths[c] = Word(w);
        else
            SetColWidths(c, w);
        if (f) {
            // Tab stops at a column only if it can be edited. The field's read-only state, the
            // mark in its line and a calculated field without FEditCalculated each rule it out on
            // their own; the mark counts under UseTFields too, if the field has a line.
            bool stop = !f->GetReadOnly();
            if (!FUseTFields && Token(line, 3) == u"T") stop = false;
            if (FUseTFields && GetSelectedProp(FSelected.get(), f->GetFieldName(), sptUpdateReadOnly) == u"T")
                stop = false;
            if (f->GetCalculated() && !FEditCalculated) stop = false;
            SetTabStops(c, stop);
        }
    }
    if (proportional && n > 0) ProportionalColWidths();
    FSavePrevGridWidth = GetClientWidth();
}

void TkxCustomDBGrid::ProportionalColWidths() {
    if (OrigColWidths.empty() || Integer(OrigColWidths.size()) < GetColCount() - 1 || FUseTFields ||
        FSelected->GetCount() == 0)
        return;
    auto ref = [this](Integer j) { return j < Integer(OrigColWidths.size()) ? Integer(OrigColWidths[j]) : 0; };
    const Integer L = LineAllowance();
    // The font is not set here: when SetColumnAttributes makes the call, its CharWidth has left
    // the grid's font on the canvas.
    const Integer zero = GetCanvas()->TextWidth(u"0");
    // No shared column gets narrower than two characters and the margin, 18 pixels when "0" is 7
    // wide; the last column is the exception, as it takes what remains.
    const Integer m = 2 * zero + 4;
    Integer s = 0;
    Integer R = -1;
    // With no column being sized, all data columns share the client width. During a drag the
    // columns up to the sized one keep theirs and those to its right share what is left.
    if (FSizingIndex < 0) {
        for (Integer c = FIndicatorOffset; c < GetColCount(); ++c) R += ref(c) + L;
    } else {
        s = FSizingIndex;
        const Integer k = FSizingIndex;
        if (!GetColumn(DbCol(k))->GetGroupName().empty()) {
            // The group's columns share the drag in proportion when its last
            // column's border moved.
            Integer first = k, last = k;
            GroupNameCellRect(k, 0, first, last, false);
            Integer D = GetColWidths(k) - FPriorSizingWidth;
            Integer S = 0;
            // S is the group's width before the drag and D the distance dragged. The last column
            // counts with its prior width, because its present one already includes the drag.
            for (Integer j = first; j <= last; ++j) S += (j == last ? FPriorSizingWidth : ref(j)) + L;
            if (k == last && S > 0 && !PatchBoolean(8)) {
                ++FUpdatingColWidths;
                try {
                    for (Integer j = first; j <= last; ++j) {
                        const Integer w =
                            j == last ? std::max(m, FPriorSizingWidth + D) : std::max(m, ref(j) * (S + D) / S);
                        SetColWidths(j, w);
                        // What a column gained comes off D and its old width off S, so rounding
                        // and the minimum are made up further on. With widths 60 and 40, a line of
                        // 1 and a drag of 20, S is 102: the first gets 60 * 122 / 102 = 71, which
                        // leaves 9, and the last gets 49; the total is 120.
                        D += ref(j) - w;
                        S -= ref(j);
                        if (S <= 0) S = 1;
                    }
                } catch (...) {
                    --FUpdatingColWidths;
                    throw;
                }
                --FUpdatingColWidths;
            }
        }
        for (Integer c = s + 1; c < GetColCount(); ++c) R += ref(c) + L;
    }
    // Nothing is left to share, as when the last column is the one being sized.
    if (R <= 0) return;
    Integer A;
    if (FOptions.Contains(dgIndicator) || FSizingIndex >= 0) {
        Integer right = 0;
        for (Integer c = 0; c <= s && c < GetColCount(); ++c) right += GetColWidths(c) + L;
        A = GetClientWidth() - right - L;
    } else {
        A = GetClientWidth() - L;
    }
    // If the bar is wanted but the client area is hardly narrower than the grid, the bar does not
    // take up its room yet, so that room is set aside now.
    if (FShowVertScrollBar && GetWidth() - GetClientWidth() < 10) A -= GetSystemMetrics(SM_CXHTHUMB) + 1;
    const Integer first = FSizingIndex < 0 ? s + FIndicatorOffset : s + 1;
    ++FUpdatingColWidths;
    try {
        for (Integer j = first; j < GetColCount(); ++j) {
            // Each column takes its share of what is left, cut to whole characters so that its
            // line can store it, and the last takes the remainder. With references 74 and 144, "0"
            // 7 wide, a line of 1 and 300 pixels, R starts at 219: the first gets 102, or 14
            // characters, and the last 197. With the line between them that is 300 again.
            Integer q = (ref(j) + 1) * A / R;
            q = (q - 4) / zero;
            const Integer e = std::max(m, q * zero + 4);
            const Integer width = j == GetColCount() - 1 ? std::max(A, 0) : e;
            SetColWidths(j, width);
            UpdateSelectedProp(FSelected.get(), String(), IntToStr((width - 4) / zero), sptUpdateWidth,
                               j - FIndicatorOffset);
            A -= e + L;
            R -= ref(j) + L;
        }
    } catch (...) {
        --FUpdatingColWidths;
        throw;
    }
    --FUpdatingColWidths;
}

// Sets a width for display alone: the raised counter keeps ColWidthsChanged from storing it in the
// field or the line.
void TkxCustomDBGrid::SetColWidthsPixels(Integer Index, Integer Value) {
    ++FUpdatingColWidths;
    try {
        SetColWidths(Index, Value);
    } catch (...) {
        --FUpdatingColWidths;
        throw;
    }
    --FUpdatingColWidths;
}

void TkxCustomDBGrid::ColWidthsChanged() {
    TCustomGrid::ColWidthsChanged();
    // Only a change from outside the grid's own layout, such as a dragged border, is stored.
    // Without an active link or a window the widths say nothing about the fields.
    if (FUpdatingColWidths != 0 || !FUpdateFields || !FDataLink->GetActive() || !HandleAllocated()) return;
    ++FUpdateLock;
    try {
        const Integer w = CharWidth(GetFont());
        // The reverse of the pixel formula, with some slack in larger fonts so that a width just
        // short of a character still counts it. At 7 pixels per character 74 gives 10 and there is
        // no slack; at 12 the slack is 3, so 133 gives 11 although 11 characters need 136.
        auto chars = [w](Integer p) { return (p - 4 + std::max(0, w / 2 - 3)) / w; };
        if (FUseTFields) {
            for (Integer i = 0; i < GetFieldCount(); ++i) {
                const Integer c = i + FIndicatorOffset;
                if (c < GetColCount())
                    if (TField* f = FDataLink->GetFields(i)) f->SetDisplayWidth(chars(GetColWidths(c)));
            }
        } else {
            for (Integer i = 0; i < FSelected->GetCount(); ++i) {
                const Integer c = i + FIndicatorOffset;
                if (c >= GetColCount()) break;
                std::vector<String> parts = SplitLine(FSelected->GetStrings(i));
                // Only the width token is replaced; title, read-only mark and group are copied
                // over. A line that ended before its title gets an empty one.
                String s = parts[0] + u"\t" + IntToStr(chars(GetColWidths(c))) + u"\t" +
                           (parts.size() > 2 ? parts[2] : String());
                if (parts.size() > 3) s += u"\t" + parts[3];
                if (parts.size() > 4) s += u"\t" + parts[4];
                FSelected->SetStrings(i, s);
            }
        }
    } catch (...) {
        --FUpdateLock;
        throw;
    }
    --FUpdateLock;
    // Runs after the lock is lowered, once the stored widths are complete.
    LayoutChanged();
}

void TkxCustomDBGrid::ColumnMoved(Integer FromIndex, Integer ToIndex) {
    TCustomGrid::ColumnMoved(FromIndex, ToIndex);
    const Integer from = FromIndex - FIndicatorOffset, to = ToIndex - FIndicatorOffset;
    if (!FUseTFields) {
        if (from >= 0 && to >= 0 && from < FSelected->GetCount() && to < FSelected->GetCount()) {
            FSelected->Move(from, to);
            LayoutChanged();
        }
    } else if (FDataLink->GetActive() && GetFieldCount() > 0 && from >= 0 && to >= 0 && from < GetFieldCount() &&
               to < GetFieldCount()) {
        TField* moved = FDataLink->GetFields(from);
        TField* target = FDataLink->GetFields(to);
        // The dataset's field list also holds fields the grid does not show, so positions in the
        // two differ. The moved field therefore takes the index of the field it was dropped on,
        // not the grid's position.
        if (moved && target) moved->SetIndex(target->GetIndex());
    }
    InvalidateFooter();
    if (OnColumnMoved) OnColumnMoved(this, from, to);
}

} // namespace velmora

/*
 * Builds the popup menu of a grid's column title, carries out its sort, group and column commands,
 * and keeps the filter criteria in the FieldInfo list of a filter dialog. Commands act on the
 * current Column, whose field name comes from GetFieldName; the data set and field are reached
 * through the grid. Adding or removing a criterion changes the list first and then goes through
 * DialogApplyFilter, which applies the filter and notifies the grid. Group and column commands
 * first let a grid event cancel them. kxGridFilterPeriod stands apart and turns a menu tag into a
 * range of days.
 */
#include "dbgrid/kxgridfilter.h"

#include "dialogs/kxinputstring.h"
#include "dialogs/kxinputstring2.h"
#include "filter/kxfltdlg.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxstr.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/data/fielddefs.h"
#include "platform/graphics/imagelist.h"
#include "platform/rtl/datetime.h"

namespace velmora {

VELMORA_PUBLISHED(TkxFormGridFilterTypes) {
    using Self = TkxFormGridFilterTypes;
    r.Property(u"Grid", &Self::GetGrid);
}

namespace {


// Index fields are separated by semicolons: "City;Name" gives "City", and a single name comes back
// whole.
String FirstIndexField(const String& Fields) {
    const auto p = Fields.find(u';');
    return p == String::npos ? Fields : Fields.substr(0, p);
}

// The month's length depends on the year, so February 2024 ends on the 29th.
TDateTime MonthEnd(Word Y, Word M) { return EncodeDate(Y, M, DaysInAMonth(Y, M)); }

} // namespace

// Tags 111 to 125 are the ones BuildMenu gives to the items from Tomorrow to Last Year. First and
// Last are both part of the period, and both are midnight values, so Last marks the start of the
// last day and not its end. An unknown tag returns false and leaves both untouched.
Boolean kxGridFilterPeriod(Integer Tag, TDateTime Today, TDateTime& First, TDateTime& Last) {
    // Dropping the time of day here makes each result below a whole day.
    const TDateTime T = DateOf(Today);
    Word Y, M, D;
    DecodeDate(T, Y, M, D);
    // DayOfWeek counts from 1 for Sunday to 7 for Saturday whatever the locale, so the weeks below
    // run from Sunday to Saturday.
    const Integer dow = DayOfWeek(T);
    switch (Tag) {
    case 111: First = Last = T + 1; return true;
    case 112: First = Last = T; return true;
    case 113: First = Last = T - 1; return true;
    // T - dow is the Saturday before the current week. For Wednesday 10 January 2024, dow is 4 and
    // that Saturday is 6 January: next week is 14 to 20 January, this week 7 to 13 January, and
    // last week 31 December to 6 January.
    case 114: First = T - dow + 8; Last = T - dow + 14; return true;
    case 115: First = T - dow + 1; Last = T - dow + 7; return true;
    case 116: First = T - dow - 6; Last = T - dow; return true;
    case 117: {
        // The first of the month plus the month's length is the first of the next month, and the
        // year rolls over by itself: 1 December 2024 plus 31 days is 1 January 2025.
        const TDateTime next = EncodeDate(Y, M, 1) + DaysInAMonth(Y, M);
        Word nY, nM, nD;
        DecodeDate(next, nY, nM, nD);
        First = next;
        Last = MonthEnd(nY, nM);
        return true;
    }
    case 118: First = EncodeDate(Y, M, 1); Last = MonthEnd(Y, M); return true;
    case 119: {
        Word pY, pM, pD;
        // The day before the first of this month lies in the previous month, also across a year's
        // end: a day in January 2024 leads to 31 December 2023 and so to December 2023.
        DecodeDate(EncodeDate(Y, M, 1) - 1, pY, pM, pD);
        First = EncodeDate(pY, pM, 1);
        Last = MonthEnd(pY, pM);
        return true;
    }
    case 120:
        if (M <= 9) {
            // (M + 2) / 3 is the number of the current quarter. May gives 2, so m is 7 and the
            // period is July to September. From October on, the next quarter is the first one of
            // the following year.
            const Word m = Word(((M + 2) / 3) * 3 + 1);
            First = EncodeDate(Y, m, 1);
            Last = MonthEnd(Y, Word(m + 2));
        } else {
            First = EncodeDate(Word(Y + 1), 1, 1);
            Last = EncodeDate(Word(Y + 1), 3, 31);
        }
        return true;
    case 121: {
        // q is the number of months before the current quarter: May gives 4 / 3 * 3 = 3 in whole
        // numbers, so the period runs from month 4 to month 6.
        const Word q = Word(((M - 1) / 3) * 3);
        First = EncodeDate(Y, Word(q + 1), 1);
        Last = MonthEnd(Y, Word(q + 3));
        return true;
    }
    case 122:
        if (M >= 4) {
            // August gives (8 - 4) / 3 * 3 + 1 = 4, so April to June. January to March have no
            // earlier quarter in the same year and take the last one of the year before.
            const Word m = Word(((M - 4) / 3) * 3 + 1);
            First = EncodeDate(Y, m, 1);
            Last = MonthEnd(Y, Word(m + 2));
        } else {
            First = EncodeDate(Word(Y - 1), 10, 1);
            Last = EncodeDate(Word(Y - 1), 12, 31);
        }
        return true;
    case 123: case 124: case 125: {
        // Tag 123 moves one year on, 125 one year back, and 124 keeps the year.
        const Word y = Word(Y + (Tag == 123 ? 1 : Tag == 125 ? -1 : 0));
        First = EncodeDate(y, 1, 1);
        Last = EncodeDate(y, 12, 31);
        return true;
    }
    default: return false;
    }
}

// ---- construction

TkxFormGridFilterTypes::TkxFormGridFilterTypes(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"kxFormGridFilterTypes");
    ImageList1 = new TImageList(this);
    ImageList1->SetName(u"ImageList1");
    PopupFilterMenu = new TPopupMenu(this);
    PopupFilterMenu->SetName(u"PopupFilterMenu");
    PopupFilterMenu->SetImages(ImageList1);
    PopupFilterMenu->OnPopup = [this](TObject* Sender) { PopupFilterMenuPopup(Sender); };
    BuildMenu();
    auto* dialog = new TkxFilterDialog(AOwner);
    dialog->SetFieldsFetchMethod(fmUseTFields);
    FilterDialog = dialog;
}

TkxFormGridFilterTypes::~TkxFormGridFilterTypes() {
    delete FilterDialog;
    FilterDialog = nullptr;
}

// The cast is not checked. It holds because the constructor stores a TkxFilterDialog, and nothing
// of another class may be put in FilterDialog.
TkxFilterDialog* TkxFormGridFilterTypes::Dialog() const { return static_cast<TkxFilterDialog*>(FilterDialog); }

// Adds the item at the end of Parent, so the order of the calls is the order of the menu. The form
// owns the item. A null TextOf means that ApplyIntl will not touch the caption.
TkxMenuItem* TkxFormGridFilterTypes::NewItem(TMenuItem* Parent, const String& Name, const String& Caption,
                                             Integer Tag, const String& (TkxGridTitleMenuIntl::*TextOf)() const, TNotifyEvent OnClick) {
    auto* item = new TkxMenuItem(this);
    item->SetName(Name);
    item->SetCaption(Caption);
    item->SetTag(Tag);
    item->OnClick = std::move(OnClick);
    Parent->Add(item);
    // The getter is stored instead of its text, so ApplyIntl can be called again after the texts
    // change and will read the new ones.
    if (TextOf) FTexts.emplace_back(item, TextOf);
    return item;
}

// Component names must be unique within their owner, which is why like items differ by a digit:
// Equals1 is for numbers, Equals2 for text and Equals3 for dates.
void TkxFormGridFilterTypes::BuildMenu() {
    using I = TkxGridTitleMenuIntl;
    TMenuItem* top = PopupFilterMenu->GetItems();
    // The number, date and text filter items share this one handler and differ in their tags.
    const TNotifyEvent filter = [this](TObject* s) { FilterMenuItemClick(s); };
    // A caption of "-" makes the item a separator line.
    auto line = [&](TMenuItem* parent, const String& name) { return NewItem(parent, name, u"-", 0, nullptr, {}); };

    // The sort is called without a field name, so it falls back to the current column's field.
    SortSmallesttoLargest1 = NewItem(top, u"SortSmallesttoLargest1", u"&Sort Smallest to Largest", 0,
                                     &I::GetSortSmallesttoLargestCaption, [this](TObject*) { SortAscending(); });
    SortLargesttoSmallest1 = NewItem(top, u"SortLargesttoSmallest1", u"S&ort Largest to Smallest", 0,
                                     &I::GetSortLargesttoSmallestCaption, [this](TObject*) { SortDescending(); });
    N1 = line(top, u"N1");
    ClearFilter1 = NewItem(top, u"ClearFilter1", u"C&lear Filter", 0, &I::GetClearFilterCaption,
                           [this](TObject* s) { ClearFilter1Click(s); });

    NumberFilters1 = NewItem(top, u"NumberFilters1", u"Number &Filters", 0, &I::GetNumberFiltersCaption, {});
    TMenuItem* n = NumberFilters1;
    // Tags 1 to 5 are the comparisons. The date submenu reuses them: Equals is 1, Before is 3 like
    // Less Than, After is 4 like Greater Than, and Between is 5. A tag changed here must be
    // changed there as well.
    Equals1 = NewItem(n, u"Equals1", u"&Equals...", 1, &I::GetNumberFiltersCaptionEquals, filter);
    Doesnotequal1 =
        NewItem(n, u"Doesnotequal1", u"Does &Not Equal...", 2, &I::GetNumberFiltersCaptionDoesNotEqual, filter);
    LessThan1 = NewItem(n, u"LessThan1", u"&Less Than...", 3, &I::GetNumberFiltersCaptionLessThan, filter);
    GreaterThan1 =
        NewItem(n, u"GreaterThan1", u"&Greater Than...", 4, &I::GetNumberFiltersCaptionGreaterThan, filter);
    Between1 = NewItem(n, u"Between1", u"Bet&ween...", 5, &I::GetNumberFiltersCaptionBetween, filter);
    NullSeparatorNumber = line(n, u"NullSeparatorNumber");
    // Is Null and Is Not Null have tags 301 and 302 in all three submenus. They have no text
    // getter, so ApplyIntl leaves them in English.
    IsNull2 = NewItem(n, u"IsNull2", u"Is Null", 301, nullptr, filter);
    IsNotNull2 = NewItem(n, u"IsNotNull2", u"Is Not Null", 302, nullptr, filter);

    DateFilters1 = NewItem(top, u"DateFilters1", u"Date &Filters", 0, &I::GetDateFiltersCaption, {});
    // The date submenu starts hidden, while the number and text submenus start visible.
    DateFilters1->SetVisible(false);
    TMenuItem* d = DateFilters1;
    Equals3 = NewItem(d, u"Equals3", u"&Equals...", 1, &I::GetDateFiltersCaptionEquals, filter);
    NullSeparatorDate = line(d, u"NullSeparatorDate");
    IsNull3 = NewItem(d, u"IsNull3", u"Is Null", 301, nullptr, filter);
    IsNotNull3 = NewItem(d, u"IsNotNull3", u"Is Not Null", 302, nullptr, filter);
    N3 = line(d, u"N3");
    Before1 = NewItem(d, u"Before1", u"&Before", 3, &I::GetDateFiltersCaptionBefore, filter);
    After1 = NewItem(d, u"After1", u"&After", 4, &I::GetDateFiltersCaptionAfter, filter);
    Between2 = NewItem(d, u"Between2", u"Bet&ween", 5, &I::GetDateFiltersCaptionBetween, filter);
    N4 = line(d, u"N4");
    // From here to LastYear1 the tags must stay in step with the cases of kxGridFilterPeriod.
    Tomorrow1 = NewItem(d, u"Tomorrow1", u"Tomorrow", 111, &I::GetDateFiltersCaptionTomorrow, filter);
    Today1 = NewItem(d, u"Today1", u"Today", 112, &I::GetDateFiltersCaptionToday, filter);
    Yesterday1 = NewItem(d, u"Yesterday1", u"Yesterday", 113, &I::GetDateFiltersCaptionYesterday, filter);
    N5 = line(d, u"N5");
    NextWeek1 = NewItem(d, u"NextWeek1", u"Next Week", 114, &I::GetDateFiltersCaptionNextWeek, filter);
    ThisWeek1 = NewItem(d, u"ThisWeek1", u"This Week", 115, &I::GetDateFiltersCaptionThisWeek, filter);
    LastWeek1 = NewItem(d, u"LastWeek1", u"Last Week", 116, &I::GetDateFiltersCaptionLastWeek, filter);
    N6 = line(d, u"N6");
    NextMonth1 = NewItem(d, u"NextMonth1", u"Next Month", 117, &I::GetDateFiltersCaptionNextMonth, filter);
    ThisMonth1 = NewItem(d, u"ThisMonth1", u"This Month", 118, &I::GetDateFiltersCaptionThisMonth, filter);
    LastMonth1 = NewItem(d, u"LastMonth1", u"Last Month", 119, &I::GetDateFiltersCaptionLastMonth, filter);
    N7 = line(d, u"N7");
    NextQuarter1 = NewItem(d, u"NextQuarter1", u"Next Quarter", 120, &I::GetDateFiltersCaptionNextQuarter, filter);
    ThisQuarter1 = NewItem(d, u"ThisQuarter1", u"This Quarter", 121, &I::GetDateFiltersCaptionThisQuarter, filter);
    LastQuarter1 = NewItem(d, u"LastQuarter1", u"Last Quarter", 122, &I::GetDateFiltersCaptionLastQuarter, filter);
    N8 = line(d, u"N8");
    NextYear1 = NewItem(d, u"NextYear1", u"Next Year", 123, &I::GetDateFiltersCaptionNextYear, filter);
    ThisYear1 = NewItem(d, u"ThisYear1", u"This Year", 124, &I::GetDateFiltersCaptionThisYear, filter);
    LastYear1 = NewItem(d, u"LastYear1", u"Last Year", 125, &I::GetDateFiltersCaptionLastYear, filter);

    TextFilters1 = NewItem(top, u"TextFilters1", u"Text &Filters", 0, &I::GetTextFiltersCaption, {});
    TMenuItem* t = TextFilters1;
    // Text comparisons have their own tags, 11 to 18, so Equals on text can be told from Equals on
    // numbers and dates, which is 1.
    Equals2 = NewItem(t, u"Equals2", u"&Equals...", 11, &I::GetTextFiltersCaptionEquals, filter);
    Doesnotequal2 =
        NewItem(t, u"Doesnotequal2", u"Does &not equal...", 12, &I::GetTextFiltersCaptionDoesNotEqual, filter);
    Startswith1 = NewItem(t, u"Startswith1", u"Starts w&ith...", 13, &I::GetTextFiltersCaptionStartsWith, filter);
    Doesnotstartwith1 = NewItem(t, u"Doesnotstartwith1", u"D&oes not start with...", 14,
                                &I::GetTextFiltersCaptionDoesNotStartWith, filter);
    Contains1 = NewItem(t, u"Contains1", u"Cont&ains...", 15, &I::GetTextFiltersCaptionContains, filter);
    Doesnotcontain1 = NewItem(t, u"Doesnotcontain1", u"&Does not contain...", 16,
                              &I::GetTextFiltersCaptionDoesNotContain, filter);
    Endswith1 = NewItem(t, u"Endswith1", u"Ends wi&th...", 17, &I::GetTextFiltersCaptionEndsWith, filter);
    Doesnotendwith1 = NewItem(t, u"Doesnotendwith1", u"Does not end wit&h...", 18,
                              &I::GetTextFiltersCaptionDoesNotendWith, filter);
    NullSeparatorText = line(t, u"NullSeparatorText");
    IsNull1 = NewItem(t, u"IsNull1", u"Is Null", 301, nullptr, filter);
    IsNotNull1 = NewItem(t, u"IsNotNull1", u"Is Not Null", 302, nullptr, filter);

    N2 = line(top, u"N2");
    ClearGroupBy1 = NewItem(top, u"ClearGroupBy1", u"Clear Group By", 0, &I::GetClearGroupByCaption,
                            [this](TObject* s) { ClearGroupBy1Click(s); });
    ClearGroupBy1->SetVisible(false);
    GroupBy1 = NewItem(top, u"GroupBy1", u"&Group By", 0, &I::GetGroupByCaption,
                       [this](TObject* s) { GroupBy1Click(s); });
    N9 = line(top, u"N9");
    // A menu item with a submenu gets its click when the submenu is about to open, which lets
    // AddRemoveColumns1Click enable or disable the add items in time.
    AddRemoveColumns1 = NewItem(top, u"AddRemoveColumns1", u"&Columns", 0, &I::GetColumnsCaption,
                                [this](TObject* s) { AddRemoveColumns1Click(s); });
    TMenuItem* c = AddRemoveColumns1;
    RemoveColumn1 = NewItem(c, u"RemoveColumn1", u"Remove Column", 0, &I::GetColumnsCaptionRemove,
                            [this](TObject* s) { RemoveColumn1Click(s); });
    // This item and the next share one handler, which tells them apart by the sender.
    AddColumnsAfter1 = NewItem(c, u"AddColumnsAfter1", u"Add Columns After", 0, &I::GetColumnsCaptionAddAfter,
                               [this](TObject* s) { AddColumnsClick(s); });
    AddColumnsBefore1 = NewItem(c, u"AddColumnsBefore1", u"Add Columns Before", 0,
                                &I::GetColumnsCaptionAddBefore, [this](TObject* s) { AddColumnsClick(s); });
}

// An empty text leaves the caption as it is, so the built-in caption, or one set by an earlier
// call, stays in place.
void TkxFormGridFilterTypes::ApplyIntl() {
    TkxGridTitleMenuIntl* texts = kxInternational->GetGridTitleMenu();
    for (auto& [item, textOf] : FTexts) {
        const String text = (texts->*textOf)();
        if (!text.empty()) item->SetCaption(text);
    }
}

// ---- queries

String TkxFormGridFilterTypes::GetFieldName() {
    if (!Column) return String();
    // For the opened column the name stored in OpenedFieldName is used, so it does not depend on
    // what the column itself reports at that moment.
    return Column == OpenedColumn ? OpenedFieldName : Column->GetFieldName();
}

TDataSet* TkxFormGridFilterTypes::GetDataSet() {
    TDataSource* source = Grid ? kxGetDataSource(Grid) : nullptr;
    return source ? kxGetDataSet(source) : nullptr;
}

// FindField returns null for an unknown name instead of raising an exception, so callers must be
// ready for null.
TField* TkxFormGridFilterTypes::GetField() {
    TDataSet* ds = GetDataSet();
    return ds ? ds->FindField(GetFieldName()) : nullptr;
}

// Returns the first entry for the field or null. The entry still belongs to the list. AddCriterion
// does not look for duplicates, so a field may have further entries behind the one found.
TkxFieldInfo* TkxFormGridFilterTypes::FindItem(const String& AFieldName) {
    TList* list = Dialog()->FieldInfo.get();
    for (Integer i = 0; i < list->GetCount(); ++i) {
        auto* info = static_cast<TkxFieldInfo*>(list->GetItems(i));
        if (kxEqualStr(info->FieldName, AFieldName)) return info;
    }
    return nullptr;
}

void TkxFormGridFilterTypes::RemoveItem(const String& AFieldName) {
    TkxFieldInfo* info = FindItem(AFieldName);
    if (!info) return;
    // TList does not free what its pointers refer to, so the entry is taken out first and then
    // deleted; the list must not keep a pointer to a freed entry. One call removes one entry.
    Dialog()->FieldInfo->Remove(info);
    delete info;
}

Boolean TkxFormGridFilterTypes::IsClientCursor() {
    TDataSet* ds = GetDataSet();
    // The grid's sfoClientCursor option decides before the data set is looked at, so the answer
    // can be true even without one.
    if (DBGrid() && DBGrid()->GetTitleMenuAttributes()->GetOptions().Contains(sfoClientCursor)) return true;
    if (!ds) return false;
    if (kxIsClass(ds, u"TClientDataSet")) return true;
    // The two ADO classes count only together with cursor type 1. A data set of another class
    // gives false unless the option above is set.
    return kxGetDatabaseCursorType(ds) == 1 && (kxIsClass(ds, u"TADOTable") || kxIsClass(ds, u"TADODataSet"));
}

// An index counts when its first field is the wanted one and its direction matches. An index on
// "City;Name" serves City but not Name. Without a data set or index definitions the answer is
// false.
static Boolean HaveIndexDefs(TDataSet* ds, const String& FieldName, Boolean Descending) {
    TIndexDefs* defs = nullptr;
    if (!ds || !kxGetIndexDefs(ds, defs) || !defs) return false;
    for (Integer i = 0; i < defs->GetCount(); ++i) {
        TIndexDef* def = defs->GetItems(i);
        if (kxEqualStr(FirstIndexField(def->GetFields()), FieldName) &&
            def->GetOptions().Contains(ixDescending) == Descending)
            return true;
    }
    return false;
}

Boolean TkxFormGridFilterTypes::HaveAscendingIndexDefs() { return HaveIndexDefs(GetDataSet(), GetFieldName(), false); }
Boolean TkxFormGridFilterTypes::HaveDescendingIndexDefs() { return HaveIndexDefs(GetDataSet(), GetFieldName(), true); }

// ---- actions

void TkxFormGridFilterTypes::DialogApplyFilter(const String& AFieldName, TkxGridFilterAction Action) {
    Dialog()->ApplyFilter();
    if (DBGrid()) DBGrid()->DoAfterMenuFilter(AFieldName, Action);
}

// An empty name stands for the current column. SortDescending follows the same rule.
void TkxFormGridFilterTypes::SortAscending(const String& AFieldName) {
    if (DBGrid()) DBGrid()->Sort(AFieldName.empty() ? GetFieldName() : AFieldName, false);
}

void TkxFormGridFilterTypes::SortDescending(const String& AFieldName) {
    if (DBGrid()) DBGrid()->Sort(AFieldName.empty() ? GetFieldName() : AFieldName, true);
}

void TkxFormGridFilterTypes::ClearFilter() {
    if (!FilterDialog) return;
    Dialog()->ClearFilter();
    // The field name is empty because the action concerns the criteria of all fields together.
    DialogApplyFilter(String(), TkxGridFilterAction::ClearAll);
}

// Removes the current column's criterion and leaves other fields alone. The filter is applied and
// the grid notified even when there was nothing to remove.
void TkxFormGridFilterTypes::ClearFilter1Click(TObject*) {
    RemoveItem(GetFieldName());
    DialogApplyFilter(GetFieldName(), TkxGridFilterAction::Remove);
}

// Info must have been created with new, since RemoveItem later deletes the entries of this list.
void TkxFormGridFilterTypes::AddCriterion(TkxFieldInfo* Info) {
    Dialog()->FieldInfo->Add(Info);
    DialogApplyFilter(Info->FieldName, TkxGridFilterAction::Add);
}

void TkxFormGridFilterTypes::GroupBy1Click(TObject*) {
    TkxCustomDBGrid* grid = DBGrid();
    if (!grid) return;
    // The name is copied before the grid is changed, so the steps below keep working on the field
    // that was chosen.
    const String name = GetFieldName();
    Boolean doDefault = true;
    // The event may clear doDefault to cancel the grouping. Without a handler it stays true and
    // the grouping goes ahead.
    if (grid->OnBeforeMenuGroup) grid->OnBeforeMenuGroup(grid, name, doDefault);
    if (!doDefault) return;
    grid->SetGroupFieldName(name);
    // Puts the group column first in the grid. A field without a column is still grouped.
    if (TkxColumn* column = grid->ColumnByName(name)) column->SetIndex(0);
    grid->ApplySelected();
    // Sorting by the group field brings records with equal values next to each other, so that each
    // group is in one piece.
    SortAscending(grid->GetGroupFieldName());
    grid->Invalidate();
}

void TkxFormGridFilterTypes::ClearGroupBy1Click(TObject*) {
    TkxCustomDBGrid* grid = DBGrid();
    if (!grid) return;
    Boolean doDefault = true;
    if (grid->OnBeforeMenuClearGroup) grid->OnBeforeMenuClearGroup(grid, GetFieldName(), doDefault);
    // An empty name ends the grouping. The column's position and the sort order are not put back
    // here.
    if (doDefault) grid->SetGroupFieldName(String());
}

void TkxFormGridFilterTypes::RemoveColumn1Click(TObject*) {
    TkxCustomDBGrid* grid = DBGrid();
    if (!grid) return;
    const String name = GetFieldName();
    Boolean doDefault = true;
    if (grid->OnBeforeMenuColumnRemove) grid->OnBeforeMenuColumnRemove(grid, name, doDefault);
    if (!doDefault) return;
    // The column is hidden and not deleted, and AddRemoveColumns1Click counts hidden columns among
    // those that can be added again.
    if (TkxColumn* column = grid->ColumnByName(name)) column->SetVisible(false);
}

// Enables the two add items when at least one field is not shown and the grid accepts it. Without
// a grid or data set both are disabled.
void TkxFormGridFilterTypes::AddRemoveColumns1Click(TObject*) {
    TkxCustomDBGrid* grid = DBGrid();
    TDataSet* ds = GetDataSet();
    Boolean any = false;
    if (grid && ds) {
        TFields* fields = ds->GetFields();
        for (Integer i = 0; i < fields->GetCount() && !any; ++i) {
            TField* f = fields->GetFields(i);
            TkxColumn* column = grid->ColumnByName(f->GetFieldName());
            if (column && column->GetVisible()) continue;
            String groups;
            // canAdd starts as true, so a field is accepted unless the call below refuses it. The
            // groups text is needed only as an argument and is not used. The loop ends at the
            // first accepted field, so later fields may not be asked about.
            Boolean canAdd = true;
            grid->DoOnAddSelectColumn(f, groups, canAdd);
            any = canAdd;
        }
    }
    AddColumnsAfter1->SetEnabled(any);
    AddColumnsBefore1->SetEnabled(any);
}

void TkxFormGridFilterTypes::AddColumnsClick(TObject* Sender) {
    TkxCustomDBGrid* grid = DBGrid();
    if (!grid) return;
    // Any sender other than AddColumnsBefore1 means that the columns go after the current one.
    const Boolean before = Sender == AddColumnsBefore1;
    const String name = GetFieldName();
    Boolean doDefault = true;
    if (grid->OnBeforeMenuColumnAdd) grid->OnBeforeMenuColumnAdd(grid, name, before, doDefault);
    if (doDefault) grid->ExecuteSelectGridColumnsDialog(name, before);
}

} // namespace velmora

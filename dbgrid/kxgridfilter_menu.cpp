// The title menu's opening (item states) and its filter items.
#include "dbgrid/kxgridfilter.h"

#include "dialogs/kxinputstring.h"
#include "dialogs/kxinputstring2.h"
#include "filter/kxfltdlg.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxstr.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/datetime.h"

namespace velmora {

namespace {

// A ftTime field is left out, although the menu shows it the date submenu. FilterMenuItemClick
// therefore asks for its value with the text prompt, and a one-sided bound for it is stored as
// typed.
Boolean IsDateType(TField* F) {
    if (!F) return false;
    const TFieldType t = F->GetDataType();
    return t == ftDate || t == ftDateTime || t == ftTimeStamp;
}

// The cast rejects a null field and a field of another class that merely reports a date type. Both
// tests must hold before a criterion is written as a range over parts of a day.
Boolean IsDateTimeField(TField* F) { return dynamic_cast<TDateTimeField*>(F) && IsDateType(F); }

// An index on "City;Name" gives "City", and a single field name comes back unchanged, because find
// then answers npos.
String FirstIndexField(const String& Fields) {
    const auto p = Fields.find(u';');
    return p == String::npos ? Fields : Fields.substr(0, p);
}

// Turns a menu caption into prompt text by dropping the accelerator marks, lowering the case and
// cutting trailing dots. "&Less Than..." becomes "less than"; a dot inside the caption stays.
String PromptWords(const String& Caption) {
    String s;
    for (Char c : Caption)
        if (c != u'&') s += c;
    s = AnsiLowerCase(s);
    while (!s.empty() && s.back() == u'.') s.pop_back();
    return s;
}

// The three range tests exclude one another, so a range checks at most one of less, greater and
// between; a range with both bounds empty matches none. They read C without a null test, so the
// caller has to make it first.
Boolean OnlyMax(const TkxFieldInfo* C) {
    return C->MatchType == fdMatchRange && C->MinValue.empty() && !C->MaxValue.empty();
}
Boolean OnlyMin(const TkxFieldInfo* C) {
    return C->MatchType == fdMatchRange && !C->MinValue.empty() && C->MaxValue.empty();
}
Boolean BothBounds(const TkxFieldInfo* C) {
    return C->MatchType == fdMatchRange && !C->MinValue.empty() && !C->MaxValue.empty();
}
// Unlike the range tests above, this one accepts null and then answers false, so callers can pass
// the result of FindItem straight in.
Boolean Exact(const TkxFieldInfo* C, Boolean Inverted) {
    return C && C->MatchType == fdMatchExact && C->NonMatching == Inverted;
}

// The end of a day as text, so the range keeps every moment of it.
String DayEndText(TDateTime Day) { return DateTimeToStr(Day + 0.99999999); }

} // namespace

// ---- opening

void TkxFormGridFilterTypes::PopupFilterMenuPopup(TObject*) {
    // Works out every item state anew at each opening, because the same menu serves all the
    // columns. Visibility comes first, then the check marks, and the application's
    // OnPopupTitleDropDown runs last.
    TkxCustomDBGrid* grid = DBGrid();
    if (!grid) return;
    // Taken down before the application's handlers run. The click handler looks the column up by
    // name again and uses Column itself just as a null test.
    OpenedColumn = Column;
    OpenedFieldName = Column ? Column->GetFieldName() : String();
    ApplyIntl();
    Dialog()->SetDataSource(grid->GetDataSource());
    const TkxSortFilterOptions options = grid->GetTitleMenuAttributes()->GetOptions();
    const String name = GetFieldName();
    TField* field = GetField();
    TDataSet* ds = GetDataSet();

    // These start as allowed and are narrowed below. The results are applied after the branches,
    // so a BLOB field, which skips the whole sort and group part, still gets its items hidden.
    Boolean ascending = true, descending = true, group = true;
    // The null items follow the option for every field, a BLOB's too, so a
    // memo column never shows the state left by the previous column.
    const Boolean nulls = options.Contains(sfoAllowNullFilters);
    for (TMenuItem* item : {NullSeparatorNumber, IsNull2, IsNotNull2, NullSeparatorDate, IsNull3, IsNotNull3,
                            NullSeparatorText, IsNull1, IsNotNull1})
        item->SetVisible(nulls);
    if (dynamic_cast<TBlobField*>(field)) {
        ascending = descending = group = false;
    } else {
        if (!options.Contains(sfoSortDescending)) {
            descending = false;
            SortLargesttoSmallest1->SetEnabled(false);
        } else {
            // Any one of three things allows a descending sort: an existing descending index, a
            // FireDAC dataset, or a client cursor together with the option to create indexes.
            // Ascending below asks less of a client cursor, which needs no sfoCreateIndexes there.
            descending = HaveDescendingIndexDefs() || (ds && kxIsClass(ds, u"TFDDataSet")) ||
                         (IsClientCursor() && options.Contains(sfoCreateIndexes));
        }
        TkxColumn* column = grid->ColumnByName(name);
        // The label falls back from the column to the field and then to the bare field name, so
        // the Group By caption has text even for a field without a column.
        const String label = column ? column->GetDisplayLabel() : field ? field->GetDisplayName() : name;
        const String caption = kxInternational->GetGridTitleMenu()->GetGroupByCaption();
        GroupBy1->SetCaption(caption.empty() ? u"Group By " + label : caption + label);
        GroupBy1->SetChecked(kxEqualStr(grid->GetGroupFieldName(), name));
        ClearGroupBy1->SetVisible(GroupBy1->GetChecked());
        if (!options.Contains(sfoSortAscending)) ascending = false;
        else
            ascending = IsClientCursor() || HaveAscendingIndexDefs() || (ds && kxIsClass(ds, u"TFDDataSet"));
        group = options.Contains(sfoGrouping);
        // The handlers get the answer worked out so far and can change it in either direction, so
        // they must run after the options are read. The third argument of OnCanSort is false for
        // ascending and true for descending.
        if (grid->OnCanGroup) grid->OnCanGroup(grid, name, group);
        if (grid->OnCanSort) {
            grid->OnCanSort(grid, name, false, ascending);
            grid->OnCanSort(grid, name, true, descending);
        }
        SortSmallesttoLargest1->SetChecked(false);
        SortLargesttoSmallest1->SetChecked(false);
        TIndexDef* active = nullptr;
        if (ds && kxDataSetActiveIndexDef(ds, active) && active) {
            // Just the leading field of the active index earns a check mark. With a descending
            // index on "City;Name", the City column shows largest to smallest as checked, and the
            // Name column shows neither.
            if (kxEqualStr(FirstIndexField(active->GetFields()), name)) {
                const Boolean desc = active->GetOptions().Contains(ixDescending);
                SortLargesttoSmallest1->SetChecked(desc);
                SortSmallesttoLargest1->SetChecked(!desc);
            }
        } else if (ds) {
            // Without an active index definition the direction is unknown here, so a match on the
            // index field name counts as ascending.
            SortSmallesttoLargest1->SetChecked(kxEqualStr(kxGetIndexFieldName(ds), name));
        }
    }
    SortSmallesttoLargest1->SetEnabled(ascending);
    SortLargesttoSmallest1->SetEnabled(descending);
    GroupBy1->SetEnabled(group);
    SortSmallesttoLargest1->SetVisible(ascending);
    SortLargesttoSmallest1->SetVisible(descending);
    AddRemoveColumns1->SetVisible(options.Contains(sfoSelectColumns));
    GroupBy1->SetVisible(group);
    // A column that is already grouped keeps the item visible and checked but not clickable;
    // ClearGroupBy1, made visible above, undoes the grouping.
    if (group && GroupBy1->GetChecked()) GroupBy1->SetEnabled(false);

    TkxFieldInfo* C = FindItem(name);
    ClearFilter1->SetEnabled(C != nullptr);
    for (TMenuItem* sub : {NumberFilters1, DateFilters1, TextFilters1}) sub->SetChecked(C != nullptr);

    if (options.Contains(sfoFilter)) {
        const TFieldType t = field ? field->GetDataType() : ftUnknown;
        // The three type lists share no member, so at most one submenu shows. A type in none of
        // them starts with canFilter false; if OnCanFilter turns it on, ClearFilter1 alone
        // appears, since it follows canFilter without a type test.
        const Boolean text = t == ftString || t == ftBlob || t == ftMemo || t == ftWideString || t == ftWideMemo;
        const Boolean number = t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat ||
                               t == ftCurrency || t == ftBCD || t == ftAutoInc || t == ftFMTBcd || t == ftSingle;
        const Boolean date = t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
        Boolean canFilter = text || number || date;
        if (grid->OnCanFilter) grid->OnCanFilter(grid, name, canFilter);
        TextFilters1->SetVisible(canFilter && text);
        NumberFilters1->SetVisible(canFilter && number);
        DateFilters1->SetVisible(canFilter && date);
        ClearFilter1->SetVisible(canFilter);
    } else {
        TextFilters1->SetVisible(false);
        NumberFilters1->SetVisible(false);
        DateFilters1->SetVisible(false);
        ClearFilter1->SetVisible(false);
    }
    // Must follow the visibility code above, because SetItemChecks reads which submenu is visible
    // to decide which items to mark.
    SetItemChecks(C, Dialog()->GetFieldOperators()->GetNullChar());
    if (grid->OnPopupTitleDropDown) grid->OnPopupTitleDropDown(grid, PopupFilterMenu);
}

void TkxFormGridFilterTypes::SetItemChecks(TkxFieldInfo* C, const String& NullChar) {
    // A null filter is stored as an exact match on the null marker text. Without this test, "is
    // null" would also check the equals item, as both are fdMatchExact.
    const Boolean isNullValue = C && C->FilterValue == NullChar;
    const Boolean isNull = isNullValue && Exact(C, false);
    const Boolean notNull = isNullValue && Exact(C, true);
    for (TMenuItem* item : {IsNull1, IsNull2, IsNull3}) item->SetChecked(isNull);
    for (TMenuItem* item : {IsNotNull1, IsNotNull2, IsNotNull3}) item->SetChecked(notNull);

    auto ranges = [C](TMenuItem* less, TMenuItem* greater, TMenuItem* between) {
        less->SetChecked(C && OnlyMax(C));
        greater->SetChecked(C && OnlyMin(C));
        between->SetChecked(C && BothBounds(C));
    };
    if (NumberFilters1->GetVisible()) {
        Equals1->SetChecked(Exact(C, false) && !isNullValue);
        Doesnotequal1->SetChecked(Exact(C, true) && !isNullValue);
        ranges(LessThan1, GreaterThan1, Between1);
    } else if (DateFilters1->GetVisible()) {
        // Every date item is cleared first, because the branch for a period marks a single item
        // and does not touch the others. The null items keep the state set just above.
        for (Integer i = 0; i < DateFilters1->GetCount(); ++i) {
            TMenuItem* item = DateFilters1->GetItems(i);
            if (item != IsNull3 && item != IsNotNull3) item->SetChecked(false);
        }
        // FilterMenuItemClick stores the clicked item's tag in the criterion for periods. A
        // criterion with Tag 115 checks the item tagged 115; judged by its bounds alone, the same
        // range would show as between.
        if (C && C->Tag >= 111 && C->Tag <= 125) {
            for (Integer i = 0; i < DateFilters1->GetCount(); ++i)
                if (DateFilters1->GetItems(i)->GetTag() == C->Tag) DateFilters1->GetItems(i)->SetChecked(true);
        } else {
            // The equals item of a date-time field leaves a range over one
            // whole day: it shows as equals, not as between.
            TDateTime day = 0;
            // This recognises the pair that case 1 of FilterMenuItemClick writes: a date text and
            // the DayEndText of that same day. The upper bounds are compared as text, so both
            // places must keep using the same function.
            const Boolean oneDay = C && BothBounds(C) && TryStrToDate(C->MinValue, day) &&
                                   C->MaxValue == DayEndText(day);
            Equals3->SetChecked((Exact(C, false) && !isNullValue) || oneDay);
            ranges(Before1, After1, Between2);
            if (oneDay) Between2->SetChecked(false);
        }
    } else if (TextFilters1->GetVisible()) {
        Equals2->SetChecked(Exact(C, false) && !isNullValue);
        Doesnotequal2->SetChecked(Exact(C, true) && !isNullValue);
        // The empty-value test keeps a partial match without text from checking an item.
        auto partial = [C](TkxFilterMatchType m, Boolean inverted) {
            return C && C->MatchType == m && !C->FilterValue.empty() && C->NonMatching == inverted;
        };
        Startswith1->SetChecked(partial(fdMatchStart, false));
        Doesnotstartwith1->SetChecked(partial(fdMatchStart, true));
        Contains1->SetChecked(partial(fdMatchAny, false));
        Doesnotcontain1->SetChecked(partial(fdMatchAny, true));
        Endswith1->SetChecked(partial(fdMatchEnd, false));
        Doesnotendwith1->SetChecked(partial(fdMatchEnd, true));
    } else {
        for (TMenuItem* item : {Equals1, Doesnotequal1, LessThan1, GreaterThan1, Between1}) item->SetChecked(false);
    }
}

// ---- the filter items

void TkxFormGridFilterTypes::FilterMenuItemClick(TObject* Sender) {
    // Runs in two phases. First the value is gathered, starting from the present criterion and
    // passing through handlers and prompts, and each early return leaves the old criterion alone.
    // The replacement begins at RemoveItem.
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    TkxCustomDBGrid* grid = DBGrid();
    if (!item || !grid) return;
    const Integer k = item->GetTag();
    const String name = GetFieldName();
    TField* field = GetField();
    TkxColumn* column = Column ? grid->ColumnByName(name) : nullptr; // found again: see OpenedFieldName
    String label = (column && kxEqualStr(column->GetFieldName(), name) ? column->GetDisplayLabel() : name) + u" " +
                   PromptWords(item->GetCaption());
    String V, V2;
    TDateTime D = 0;
    TkxFieldInfo* C = FindItem(name);
    // The old value is offered again when the clicked item has the same shape as the stored
    // criterion. Tag 16 asks for fdMatchAny with NonMatching true; a stored fdMatchAny without
    // inversion then leaves the prompt empty.
    if (C) {
        if ((k == 1 || k == 11) && Exact(C, false)) V = C->FilterValue;
        else if ((k == 2 || k == 12) && Exact(C, true)) V = C->FilterValue;
        else if (k == 3 && OnlyMax(C)) V = C->MaxValue;
        else if (k == 4 && OnlyMin(C)) V = C->MinValue;
        else if (k == 5 && C->MatchType == fdMatchRange && (!C->MinValue.empty() || !C->MaxValue.empty())) {
            // A one-sided range is offered here too: a criterion holding just the upper bound 10
            // opens the range prompt with an empty first box and 10 in the second.
            V = C->MinValue;
            V2 = C->MaxValue;
        } else if (k >= 13 && k <= 18) {
            const TkxFilterMatchType m = k <= 14 ? fdMatchStart : k <= 16 ? fdMatchAny : fdMatchEnd;
            if (C->MatchType == m && C->NonMatching == (k % 2 == 0)) V = C->FilterValue;
        }
    }
    if (k == 301 || k == 302) {
        V = Dialog()->GetFieldOperators()->GetNullChar();
    } else if (k >= 111 && k <= 125) {
        // a period, without a prompt
    } else if (k == 5) {
        Boolean doDefaultDialog = true, apply = true;
        if (grid->OnBeforeMenuGetFilterRange) {
            // A handler's failure is the application's to report; the
            // click then changes nothing.
            grid->OnBeforeMenuGetFilterRange(grid, name, label, V, V2, doDefaultDialog, apply);
        }
        // A handler that clears apply ends the click; one that clears doDefaultDialog supplies V
        // and V2 itself and skips the prompt.
        if (!apply) return;
        if (doDefaultDialog && !kxInputTwoStringDialog(this, field, label, V, V2)) return;
    } else {
        // With this option the current record's value replaces whatever was taken from the old
        // criterion, and the handler below already sees it. It applies to tags 1 and 11.
        if (grid->GetTitleMenuAttributes()->GetOptions().Contains(sfoUseCurrentValueForFilter) &&
            (k == 1 || k == 11) && field)
            V = field->GetAsString();
        Boolean doDefaultDialog = true, apply = true;
        if (grid->OnBeforeMenuGetFilterValue) {
            grid->OnBeforeMenuGetFilterValue(grid, name, label, V, doDefaultDialog, apply);
        }
        if (!apply) return;
        if (IsDateType(field)) {
            if (doDefaultDialog) {
                if (!kxInputDateDialogAsDate(this, field, label, D)) return;
            } else {
                // The handler's text stands for the date when it reads as one.
                TDateTime parsed = 0;
                if (TryStrToDateTime(V, parsed)) D = parsed;
            }
        } else if (doDefaultDialog && !kxInputStringDialog(this, field, label, V)) {
            return;
        }
    }

    // A field has one criterion, so the old one goes before the new one is added. Every way to
    // cancel lies above this line.
    RemoveItem(name);
    auto* info = new TkxFieldInfo;
    info->FieldName = name;
    info->DisplayLabel = name;
    info->CaseSensitive = false;
    info->NonMatching = false;
    info->FilterValue = V;
    // Tags 11 and 301 rely on these defaults and fall through the switch unchanged, giving a plain
    // exact match on V.
    info->MatchType = fdMatchExact;
    const Boolean dateField = IsDateType(field);
    TDateTime first = 0, last = 0;
    // The call doubles as the test for a period item, since it answers False for other tags.
    if (kxGridFilterPeriod(k, Date(), first, last)) {
        info->Tag = k;
        // Tags 111 to 113 on a field without a time part become an exact match on the first day.
        // The remaining combinations need a range.
        if (k <= 113 && !IsDateTimeField(field)) {
            info->FilterValue = DateToStr(first);
        } else {
            info->FilterValue.clear();
            info->MatchType = fdMatchRange;
            info->MinValue = DateToStr(first);
            // A moment of the last day is still inside the period.
            info->MaxValue = IsDateTimeField(field) && field->GetDataType() != ftDate ? DayEndText(last)
                                                                                       : DateToStr(last);
        }
    } else {
        switch (k) {
        case 1:
            // An exact match on a date would miss a value such as 14:30 on that day, so equals
            // becomes a range from the date to the end of the day. SetItemChecks turns it back
            // into equals.
            if (IsDateTimeField(field)) {
                info->MatchType = fdMatchRange;
                info->FilterValue.clear();
                info->MinValue = DateToStr(D);
                info->MaxValue = DayEndText(D);
            }
            break;
        case 2: case 12: case 302: info->NonMatching = true; break;
        case 3:
            info->MatchType = fdMatchRange;
            info->FilterValue.clear();
            // The date prompt fills D and not V, so date fields take the bound from D; other
            // fields take the typed text.
            info->MaxValue = dateField ? DateToStr(D) : V;
            break;
        case 4:
            info->MatchType = fdMatchRange;
            info->FilterValue.clear();
            info->MinValue = dateField ? DateToStr(D) : V;
            break;
        case 5:
            info->MatchType = fdMatchRange;
            info->FilterValue.clear();
            info->MinValue = V;
            info->MaxValue = V2;
            break;
        case 13: case 14: info->MatchType = fdMatchStart; break;
        case 15: case 16: info->MatchType = fdMatchAny; break;
        case 17: case 18: info->MatchType = fdMatchEnd; break;
        default: break;
        }
        // Even tags are the inverted forms: 13, 15 and 17 match, while 14, 16 and 18 exclude.
        if (k >= 13 && k <= 18) info->NonMatching = k % 2 == 0;
    }
    AddCriterion(info);
}

} // namespace velmora

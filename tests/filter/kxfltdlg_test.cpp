// The filter dialog component: splitting values into tokens, its settings,
// Execute with a scripted window, the ways criteria reach a dataset chosen
// by its class and the options, and the index range on the pack's table.
#include "tests/filter/filterfixture.h"

#include "platform/controls/controltypes.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/screen.h"
#include "platform/windows/services.h"

namespace velmora::filtertest {
namespace {

// ---- tokens

TEST(FilterTokens, OperatorsAndTokens) {
    // `words` keeps the operators a new object starts with, which the cases below show to be "or"
    // and "and"; `bar` replaces just the first of them.
    TkxFieldOperators words;
    TkxFieldOperators bar;
    bar.SetOrChar(u"|");
    struct TCase {
        const char16_t* Value;
        TkxFieldOperators* Ops;
        const char16_t* Op;
        std::vector<String> Tokens;
    };
    // A word is an operator when text and a blank stand before it: "or smith" stays one token,
    // while "smith or" has the operator but no empty token after it. In "a and b or c" the one
    // operator reported is "and", so "b or c" stays whole. A run of blanks shrinks to one, except
    // inside quotes, which are themselves removed. An empty value still gives one empty token.
    const std::vector<TCase> cases = {
        {u"smith or jones", &words, u"or", {u"smith", u"jones"}},
        {u"smith OR jones", &words, u"or", {u"smith", u"jones"}},
        {u"or smith", &words, u"", {u"or smith"}},
        {u"a  b", &words, u"", {u"a b"}},
        {u"a and b or c", &words, u"and", {u"a", u"b or c"}},
        {u"\"new  york\" | boston", &bar, u"|", {u"new  york", u"boston"}},
        {u"smith or", &words, u"or", {u"smith"}},
        {u"", &words, u"", {u""}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Value));
        // Both flags start true, so a call that left one of them unwritten would fail on the cases
        // without an operator.
        Boolean isOr = true, isAnd = true;
        const String op = kxGetFilterOperator(c.Value, c.Ops, isOr, isAnd);
        EXPECT_EQ(op, String(c.Op));
        EXPECT_EQ(isOr, op == c.Ops->GetOrChar() && !op.empty());
        EXPECT_EQ(isAnd, op == c.Ops->GetAndChar() && !op.empty());
        std::vector<String> tokens;
        // The position starts at 1, is moved on by the call and becomes -1 after the last token.
        // The body runs before the test because even an empty value owes one token, and the limit
        // of ten ends the loop should the position stop moving.
        Integer pos = 1;
        do tokens.push_back(kxGetFilterToken(c.Value, op, pos));
        while (pos != -1 && tokens.size() < 10);
        EXPECT_EQ(tokens, c.Tokens);
    }
}

TEST(FilterTokens, PadUpperRange) {
    // Length 5 less the two characters of "ab" leaves room for three pad characters. A text longer
    // than the length comes back uncut, and a zero character means no padding at all.
    EXPECT_EQ(kxPadUpperRange(5, u"ab", u'z'), u"abzzz");
    EXPECT_EQ(kxPadUpperRange(2, u"abc", u'z'), u"abc");
    EXPECT_EQ(kxPadUpperRange(5, u"ab", Char(0)), u"ab");
}

// ---- settings

TEST_F(FilterTest, SettingsAfterConstructionAndTheirChecks) {
    TkxFilterDialog dialog(nullptr);
    EXPECT_EQ(GetStrProp(&dialog, u"Caption"), u"Filter");
    // The pad character is read as its ordinal: 122 is "z".
    EXPECT_EQ(GetOrdProp(&dialog, u"UpperRangePadChar"), 122);
    EXPECT_EQ(GetEnumProp(&dialog, u"DefaultMatchType"), u"fdMatchStart");
    EXPECT_EQ(GetSetProp(&dialog, u"OnFilterPropertyOptions"), u"fdClearWhenNoCriteria,fdClearWhenCloseDataSet");
    EXPECT_EQ(dialog.GetRounding()->GetEpsilon(), 0.0001);
    EXPECT_EQ(dialog.GetFilterPropertyOptions()->GetLikeWildcardChar(), u"%");
    // MemoBuffer is sized in characters and kxFilterMemoSize in bytes, hence the multiplication.
    EXPECT_EQ(dialog.MemoBuffer.size() * sizeof(Char), size_t(kxFilterMemoSize()));
    for (Integer i = 0; i <= 5; ++i) EXPECT_FALSE(dialog.Patch.GetElement({i}).AsBoolean());
    EXPECT_EQ(dialog.GetEffectiveSQLUpperString(), u"Upper");

    // A height that is too small is replaced by 300, not raised to the smallest one allowed: 200
    // becomes 300, yet 268 is taken as it stands.
    dialog.SetDlgHeight(200);
    EXPECT_EQ(dialog.GetDlgHeight(), 300);
    dialog.SetDlgHeight(268);
    EXPECT_EQ(dialog.GetDlgHeight(), 268);

    // Operators lose their blanks; two equal ones are warned of, and kept.
    dialog.GetFieldOperators()->SetOrChar(u"  either\t");
    EXPECT_EQ(dialog.GetFieldOperators()->GetOrChar(), u"either");
    EXPECT_TRUE(ScriptedDialogs().Asked().empty());
    // The comparison ignores case, so "AND" clashes with the initial "and" operator.
    dialog.GetFieldOperators()->SetNullChar(u"AND");
    // ASSERT, not EXPECT, because the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"Operators do not have a unique value.");
    EXPECT_EQ(dialog.GetFieldOperators()->GetNullChar(), u"AND");

    TkxSQLTablesCollectionItem* table = dialog.GetSQLTables()->Add();
    // The display name falls back step by step: the alias with a number before it, else the table
    // name, else a placeholder.
    EXPECT_EQ(table->GetDisplayName(), u"<Unassigned>");
    table->SetTableName(u"ORDERS");
    EXPECT_EQ(table->GetDisplayName(), u"ORDERS");
    table->SetTableAliasName(u"O");
    EXPECT_EQ(table->GetDisplayName(), u"0 - O");
}

TEST_F(FilterTest, FilterMethodIsRefusedWhereTheDatasetHasNoSQL) {
    TkxFilterDialog free(FOwner.get());
    // The method is checked against the dataset at the moment it is set, so a dialog without one
    // has nothing to check and keeps the value.
    free.SetFilterMethod(fdByQueryModify);
    EXPECT_EQ(free.GetFilterMethod(), fdByQueryModify); // no dataset yet: stored

    Sql(u"CREATE TABLE T (ID INTEGER)");
    auto* table = new TTable(FOwner.get());
    table->SetDatabaseName(File());
    table->SetTableName(u"T");
    TkxFilterDialog* dialog = Dialog(table);
    // The table is not even open here: the refusal rests on what kind of dataset it is, not on its
    // state. The old method stays, and the user gets a message instead of an exception.
    dialog->SetFilterMethod(fdByQueryModify);
    EXPECT_EQ(dialog->GetFilterMethod(), fdByFilter);
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text,
              u"Invalid FilterMethod for Dataset. \rOnly fdByFilter is supported for this type of Dataset");

    // A client dataset has CommandText, a query SQL.
    TkxFilterDialog* client = Dialog(test::BuildNumbered(FOwner.get(), 3));
    client->SetFilterMethod(fdByQueryModify);
    EXPECT_EQ(client->GetFilterMethod(), fdByQueryModify);
    EXPECT_EQ(client->GetSQLPropertyname(), u"CommandText");
    auto* query = new TQuery(FOwner.get());
    TkxFilterDialog* sql = Dialog(query);
    EXPECT_EQ(sql->GetSQLPropertyname(), u"SQL");
    // A name set by hand wins over the one found on the dataset, and it is taken although the test
    // gives the query no such property.
    sql->SetSQLPropertyName(u"Statement");
    EXPECT_EQ(sql->GetSQLPropertyname(), u"Statement");
}

// ---- Execute

TEST_F(FilterTest, ExecuteRefusesAClosedDatasetAndNeedsADataSource) {
    TWindowScript window;
    TkxFilterDialog none(FOwner.get());
    // Without a data source Execute answers false and does not raise.
    EXPECT_FALSE(none.Execute());

    TClientDataSet* ds = test::BuildNumbered(FOwner.get(), 3);
    // Local filtering works on the rows of an open dataset, so closing it is enough to make
    // Execute refuse.
    ds->Close();
    TkxFilterDialog* dialog = Dialog(ds);
    EXPECT_FALSE(dialog->Execute());
    // The count stays at zero over both calls, so the refusals come before a window is shown.
    EXPECT_EQ(TScriptedWindow::Shown, 0);
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text,
              u"Dataset must be active to perform local filtering (FilterMethod=fdByFilter).");
    EXPECT_EQ(ScriptedDialogs().Asked()[0].DlgType, mtError);
}

TEST_F(FilterTest, ExecuteAppliesWhatTheWindowConfirmed) {
    TWindowScript window;
    // This plays the user's part: it runs on the window's list of criteria. It sets the label but
    // not the field name, so that the dialog has to find the field itself. The new entry is not
    // freed here; it passes to the list.
    window.Edit = [](TList* Criteria) {
        auto* info = new TkxFieldInfo();
        info->DisplayLabel = u"Name";
        info->MatchType = fdMatchExact;
        info->FilterValue = u"n2 or n3";
        Criteria->Add(info);
    };
    TClientDataSet* ds = test::BuildNumbered(FOwner.get(), 5);
    TkxFilterDialog* dialog = Dialog(ds);
    dialog->SetCaption(u"Find people");
    dialog->SetOptions(dialog->GetOptions() - TkxFilterDialogOptions{fdSizeable});
    // An unusual cursor is set first, because with the default one a cursor that was reset instead
    // of restored would look right.
    Screen->SetCursor(crCross);
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(Screen->GetCursor(), crCross);
    EXPECT_EQ(window.Caption, u"Find people");
    EXPECT_FALSE(window.Sizeable);
    ASSERT_EQ(dialog->FieldInfo->GetCount(), 1);
    auto* info = static_cast<TkxFieldInfo*>(dialog->FieldInfo->Get(0));
    EXPECT_EQ(info->FieldName, u"Name"); // found from the label
    // The pointer to the window must not outlast the call.
    EXPECT_EQ(dialog->Form, nullptr);
    // The rows are named "n" plus their ID, so "n2 or n3" splits into two tokens that pick rows 2
    // and 3 out of five.
    EXPECT_EQ(Ids(ds), (std::vector<Integer>{2, 3}));
    // InitFields ran for the window: one entry per field.
    ASSERT_EQ(dialog->GetFieldList()->GetCount(), 2);
    // The lookup by name ignores case: "name" finds the entry for Name.
    EXPECT_EQ(dialog->GetDBInfoForField(u"name")->FieldType, ftString);

    // Cancelled: nothing changes.
    window.Ok = false;
    // Copying an empty list over the criteria wipes them in the window. The dialog still has its
    // one entry afterwards, so the window must be working on a copy that is taken back on OK
    // alone.
    window.Edit = [](TList* Criteria) {
        TList empty;
        kxFilterCopyList(nullptr, &empty, Criteria);
    };
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(dialog->FieldInfo->GetCount(), 1);
    EXPECT_EQ(Ids(ds), (std::vector<Integer>{2, 3}));

    // OK without a change while the filter is on: nothing more to do.
    window.Ok = true;
    window.Changed = false;
    window.Edit = nullptr;
    // The event is removed by hand as a marker: had Execute applied the criteria again, it would
    // be back. It stays empty although Execute answers true.
    ds->SetOnFilterRecord(nullptr);
    EXPECT_TRUE(dialog->Execute());
    EXPECT_FALSE(static_cast<bool>(ds->GetOnFilterRecord()));
    // Three windows were shown, the cancelled one included.
    EXPECT_EQ(TScriptedWindow::Shown, 3);
}

TEST_F(FilterTest, WindowsNotBuiltYetRaiseAClearError) {
    TClientDataSet* ds = test::BuildNumbered(FOwner.get(), 3);
    TkxFilterDialog* dialog = Dialog(ds);
    Screen->SetCursor(crCross);
    // No TWindowScript exists in this test, so there is no window to open. The cursor has to be
    // restored on the way out through the exception too.
    EXPECT_THROW(dialog->Execute(), EInvalidOperation);
    EXPECT_EQ(Screen->GetCursor(), crCross);

    TList list;
    EXPECT_THROW(dialog->FilterDialogView(&list), EInvalidOperation);
    // A summary handler that keeps the default off needs no window.
    Boolean heard = false;
    // DoDefault arrives false, so a handler that leaves it alone suppresses the standard view.
    // Otherwise the call below would raise as the one above did.
    dialog->OnDialogSummary = [&](TObject*, TList*, Boolean&) { heard = true; };
    dialog->FilterDialogView(&list);
    EXPECT_TRUE(heard);
    TList* shown = nullptr;
    // Once a view procedure is registered, a handler that sets DoDefault lets the call go through
    // to it, with the caller's own list and not a copy.
    kxSetFilterDialogViewProc([&](TComponent*, TList* AList) { shown = AList; });
    dialog->OnDialogSummary = [](TObject*, TList*, Boolean& DoDefault) { DoDefault = true; };
    dialog->FilterDialogView(&list);
    EXPECT_EQ(shown, &list);
}

TEST_F(FilterTest, OperatorsThatClashAreWarnedOfAndFilteringGoesOn) {
    TClientDataSet* ds = test::BuildNumbered(FOwner.get(), 3);
    TkxFilterDialog* dialog = Dialog(ds);
    // Making "and" equal to "or" is already warned of here, so the messages are cleared to count
    // those of ApplyFilter alone. The value "2" contains no operator, so the clash does not affect
    // its result.
    dialog->GetFieldOperators()->SetAndChar(u"or");
    ScriptedDialogs().Clear();
    AddCriterion(dialog, u"ID", fdMatchExact, u"2");
    dialog->ApplyFilter();
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"And and Or Operators have the same value.");
    EXPECT_EQ(Ids(ds), (std::vector<Integer>{2}));
}

// ---- the paths by class and options

TEST_F(FilterTest, NoCriteriaClearTheFilterAndClosingForgetsThem) {
    TClientDataSet* ds = test::BuildNumbered(FOwner.get(), 4);
    TkxFilterDialog* dialog = Dialog(ds);
    // Both ends of a range belong to it: 2 to 3 keeps rows 2 and 3.
    AddCriterion(dialog, u"ID", fdMatchRange, u"", u"2", u"3");
    dialog->ApplyFilter();
    EXPECT_EQ(Ids(ds), (std::vector<Integer>{2, 3}));
    // The dialog's own refiltering kept the criteria.
    EXPECT_EQ(dialog->FieldInfo->GetCount(), 1);

    // ClearFilter empties the criteria; it is the ApplyFilter after it, finding none, that
    // switches the dataset's filter off.
    dialog->ClearFilter();
    dialog->ApplyFilter();
    EXPECT_FALSE(ds->GetFiltered());

    AddCriterion(dialog, u"ID", fdMatchExact, u"4");
    // A new dialog has fdClearWhenCloseDataSet set, so closing the dataset empties the criteria
    // without a call to the dialog.
    ds->Close();
    EXPECT_EQ(dialog->FieldInfo->GetCount(), 0);

    // Without fdClearWhenCloseDataSet the criteria outlive the closing.
    ds = test::BuildNumbered(FOwner.get(), 4);
    dialog = Dialog(ds);
    dialog->SetOnFilterPropertyOptions({});
    AddCriterion(dialog, u"ID", fdMatchExact, u"4");
    ds->Close();
    EXPECT_EQ(dialog->FieldInfo->GetCount(), 1);
}

TEST_F(FilterTest, EngineTablesGetTheRecordEventAndRefilter) {
    Sql(u"CREATE TABLE T (ID INTEGER, Name VARCHAR(10))");
    Sql(u"INSERT INTO T VALUES (1, 'ann'), (2, 'bob'), (3, 'bea')");
    auto* table = new TTable(FOwner.get());
    table->SetDatabaseName(File());
    table->SetTableName(u"T");
    table->Open();
    TkxFilterDialog* dialog = Dialog(table);
    AddCriterion(dialog, u"Name", fdMatchStart, u"b");
    dialog->ApplyFilter();
    EXPECT_TRUE(table->GetFiltered());
    EXPECT_TRUE(static_cast<bool>(table->GetOnFilterRecord()));
    EXPECT_EQ(Ids(table), (std::vector<Integer>{2, 3}));
    // The test reads the criteria anew at the next refiltering.
    static_cast<TkxFieldInfo*>(dialog->FieldInfo->Get(0))->FilterValue = u"a";
    // Filtered goes off and on to make the table test its rows again. ApplyFilter is not called,
    // so the changed value can reach the result only through the installed event.
    table->SetFiltered(false);
    table->SetFiltered(true);
    EXPECT_EQ(Ids(table), (std::vector<Integer>{1}));
}

// A dataset as the pack's datasets publish themselves to the filter: its
// own OnFilter and OnFilterOptions, and kxFilterField, which gives the
// values the record test compares (here every Name read as "x" + its ID).
class TPackClient : public TClientDataSet {
    VELMORA_CLASS_PUBLISHED(TPackClient, TClientDataSet)
public:
    explicit TPackClient(TComponent* AOwner) : TClientDataSet(AOwner) {
        // The inherited record event passes the question on to OnFilter while ofoEnabled is set.
        // When it is not, or no handler is there, Accept keeps the value it came with, so
        // switching the option off leaves the rows unfiltered.
        OnFilterRecord = [this](TDataSet* DataSet, Boolean& Accept) {
            if (OnFilter && FOptions.Contains(ofoEnabled)) OnFilter(DataSet, Accept);
        };
    }
    TkxOnFilterOptions GetOnFilterOptions() const { return FOptions; }
    void SetOnFilterOptions(TkxOnFilterOptions Value) { FOptions = Value; }
    // The result points to one parameter that the next call overwrites, so a caller has to use the
    // value before it asks for another field. The caller does not own it.
    TParam* kxFilterField(const String& AFieldName) {
        ++Reads;
        FParam.SetAsString(SameText(AFieldName, u"Name") ? u"x" + FieldByName(u"ID")->GetAsString()
                                                          : FieldByName(AFieldName)->GetAsString());
        return &FParam;
    }

    TkxDataSetFilterEvent OnFilter;
    Integer Reads = 0;

private:
    TkxOnFilterOptions FOptions;
    TParam FParam;
};

// The dialog looks these members up by name at run time, so the published names must stay exactly
// as they are.
VELMORA_PUBLISHED(TPackClient) {
    r.Event(u"OnFilter", &TPackClient::OnFilter);
    r.Property(u"OnFilterOptions", &TPackClient::GetOnFilterOptions, &TPackClient::SetOnFilterOptions);
    r.Method(u"kxFilterField", &TPackClient::kxFilterField);
}

TEST_F(FilterTest, APublishedOnFilterTakesTheTestAndkxFilterFieldTheValues) {
    auto* ds = new TPackClient(FOwner.get());
    ds->GetFieldDefs()->Add(u"ID", ftInteger);
    ds->GetFieldDefs()->Add(u"Name", ftString, 10);
    ds->CreateDataSet();
    // The stored names of rows 1 and 2 are swapped against what kxFilterField reports. For "x2"
    // the stored text would pick row 1 and kxFilterField picks row 2, so the result tells which
    // source was read.
    test::AppendRows(ds, {{u"1", u"x2"}, {u"2", u"x1"}, {u"3", u"x3"}});
    TkxFilterDialog* dialog = Dialog(ds);
    AddCriterion(dialog, u"Name", fdMatchExact, u"x2");
    dialog->ApplyFilter();
    EXPECT_TRUE(static_cast<bool>(ds->OnFilter));
    EXPECT_TRUE(ds->GetOnFilterOptions().Contains(ofoEnabled));
    EXPECT_EQ(Ids(ds), (std::vector<Integer>{2}));
    EXPECT_GT(ds->Reads, 0);

    // The window's unchanged criteria are still applied while the
    // dataset's filter is switched off.
    TWindowScript window;
    window.Changed = false;
    window.Edit = [](TList* Criteria) { static_cast<TkxFieldInfo*>(Criteria->Get(0))->FilterValue = u"x3"; };
    // With the option off the filter counts as not running, so Execute may not skip the work as it
    // does for unchanged criteria under an active filter.
    ds->SetOnFilterOptions({});
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(static_cast<TkxFieldInfo*>(dialog->FieldInfo->Get(0))->FilterValue, u"x3");
    EXPECT_EQ(Ids(ds), (std::vector<Integer>{3}));
}

TEST_F(FilterTest, AnEventLeftInTheDatasetOutlivesItsDialogSafely) {
    TClientDataSet* ds = test::BuildNumbered(FOwner.get(), 3);
    TkxFilterDialog* dialog = Dialog(ds);
    AddCriterion(dialog, u"ID", fdMatchExact, u"2");
    dialog->ApplyFilter();
    EXPECT_EQ(Ids(ds), (std::vector<Integer>{2}));
    // The event stays in the dataset after the dialog is gone. When the rows are tested again it
    // must not reach for the deleted object, and it accepts them all.
    delete dialog;
    ds->SetFiltered(false);
    ds->SetFiltered(true);
    EXPECT_EQ(Ids(ds), (std::vector<Integer>{1, 2, 3}));
}

// ---- the index range of the pack's table

class RangeTest : public FilterTest {
protected:
    // The names beginning with "M" are chosen for their order: "Ma", "Mz", "M{ax", "Mélanie". The
    // last two sort after "Mz", so an upper bound padded with "z" would lose them. The table opens
    // on ByName, which is why results come in name order and not by ID.
    TkxTable* Table() {
        Sql(u"CREATE TABLE People (ID INTEGER, Name VARCHAR(12), Age INTEGER)");
        Sql(u"CREATE INDEX ByName ON People (Name)");
        Sql(u"CREATE INDEX ByAge ON People (Age)");
        Sql(u"INSERT INTO People VALUES (1, 'Smithers', 30), (2, 'Jonesy', 40), (3, 'Bob', 20), "
            u"(5, 'M\u00e9lanie', 35), (6, 'M{ax', 50), (7, 'Mz', 45), (8, 'Nancy', 33), (9, 'Ma', 31)");
        auto* t = new TkxTable(FOwner.get());
        t->SetDatabaseName(File());
        t->SetTableName(u"People");
        t->SetIndexName(u"ByName");
        t->Open();
        return t;
    }
};

TEST_F(RangeTest, TheActiveIndexNarrowsAndEveryTextStartingWithTheBoundStays) {
    TkxTable* t = Table();
    TkxFilterDialog* dialog = Dialog(t);
    dialog->SetFilterOptimization(fdUseActiveIndex);
    AddCriterion(dialog, u"Name", fdMatchStart, u"M");
    dialog->ApplyFilter();
    ASSERT_EQ(t->Log.size(), 1u);
    // The upper bound is the typed text plus the highest Unicode code point, so that whatever
    // follows the "M" still sorts below it.
    EXPECT_EQ(t->Log[0], u"SetRange(M|M\U0010FFFF)");
    EXPECT_TRUE(t->GetRanged());
    EXPECT_TRUE(dialog->GetRangeApplied());
    EXPECT_EQ(Ids(t), (std::vector<Integer>{9, 7, 6, 5}));

    // A range criterion: the upper bound admits "Mélanie" and "M{ax".
    dialog->ClearFilter();
    t->Log.clear();
    AddCriterion(dialog, u"Name", fdMatchRange, u"", u"B", u"M");
    dialog->ApplyFilter();
    // A range left from the last filter is cancelled before the new one is set.
    EXPECT_EQ(t->Log, (std::vector<String>{u"FastCancelRange", u"SetRange(B|M\U0010FFFF)"}));
    EXPECT_EQ(Ids(t), (std::vector<Integer>{3, 2, 9, 7, 6, 5}));

    // With no pad character the bound is taken as it stands.
    dialog->SetUpperRangePadChar(0);
    t->Log.clear();
    dialog->ApplyFilter();
    EXPECT_EQ(t->Log, (std::vector<String>{u"FastCancelRange", u"SetRange(B|M)"}));
    EXPECT_EQ(Ids(t), (std::vector<Integer>{3, 2}));
}

TEST_F(RangeTest, CriteriaThatCannotBeARangeStillFilter) {
    TkxTable* t = Table();
    TkxFilterDialog* dialog = Dialog(t);
    dialog->SetFilterOptimization(fdUseActiveIndex);
    // Two tokens would need two separate ranges, so no range is set and the record test does all
    // the work. It ignores case here: "bob" finds Bob.
    AddCriterion(dialog, u"Name", fdMatchStart, u"bob or nancy");
    dialog->ApplyFilter();
    EXPECT_TRUE(t->Log.empty());
    EXPECT_EQ(Ids(t), (std::vector<Integer>{3, 8}));

    dialog->ClearFilter();
    // The last two arguments are case sensitivity and non-matching. All but Bob pass this
    // criterion, and the age limit of 31 then drops Smithers, who is 30.
    AddCriterion(dialog, u"Name", fdMatchExact, u"Bob", u"", u"", false, true);
    AddCriterion(dialog, u"Age", fdMatchRange, u"", u"31", u"");
    dialog->ApplyFilter();
    EXPECT_TRUE(t->Log.empty()); // non-matching, and Age is not the index field
    EXPECT_EQ(Ids(t), (std::vector<Integer>{2, 9, 7, 6, 5, 8}));
}

TEST_F(RangeTest, OneSidedRangesAndAnyIndex) {
    TkxTable* t = Table();
    TkxFilterDialog* dialog = Dialog(t);
    dialog->SetFilterOptimization(fdUseActiveIndex);
    // With just a lower bound a single call sets the start: Nancy and Smithers are at or above
    // "N".
    AddCriterion(dialog, u"Name", fdMatchRange, u"", u"N", u"");
    dialog->ApplyFilter();
    EXPECT_EQ(t->Log, (std::vector<String>{u"kxSetRangeStart(N)"}));
    EXPECT_EQ(Ids(t), (std::vector<Integer>{8, 1}));

    dialog->ClearFilter();
    t->Log.clear();
    // With just an upper bound the range is built in steps, and applying it comes last. Bob sorts
    // above a bare "B" but still stays.
    AddCriterion(dialog, u"Name", fdMatchRange, u"", u"", u"B");
    dialog->ApplyFilter();
    EXPECT_EQ(t->Log, (std::vector<String>{u"FastCancelRange", u"SetRangeStart", u"SetRangeEnd", u"ApplyRange"}));
    EXPECT_EQ(Ids(t), (std::vector<Integer>{3}));

    // Any index: the one on Age is chosen for the range on Age.
    dialog->ClearFilter();
    t->Log.clear();
    dialog->SetFilterOptimization(fdUseAllIndexes);
    AddCriterion(dialog, u"Age", fdMatchRange, u"", u"31", u"40");
    dialog->ApplyFilter();
    // The index is switched before the range is set, since the bounds are values of the index
    // field. Numbers get no pad character. The rows now come in order of age: 31, 33, 35, 40.
    EXPECT_EQ(t->Log, (std::vector<String>{u"FastCancelRange", u"IndexName", u"SetRange(31|40)"}));
    EXPECT_EQ(t->GetIndexName(), u"ByAge");
    EXPECT_EQ(Ids(t), (std::vector<Integer>{9, 8, 5, 2}));
}

} // namespace
} // namespace velmora::filtertest

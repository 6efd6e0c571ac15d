/*
 * Types into an incremental search box under a test clock and checks which record of an in-memory
 * dataset becomes current, how often the after-search event fires and what the box then shows. The
 * fixture binds the box to a data source, and several tests swap its dataset for a local table or
 * query, then put the fixture's back before the local one is destroyed. The local table and query
 * classes publish methods by name and log the calls they get, so a test can tell which search
 * route ran. The remaining tests cover window styles, the text rectangle, painting and the keys
 * passed on to dialog buttons.
 */
#include "edits/kxkeycb.h"

#include "foundation/kxintl.h"
#include "platform/classes/publishing.h"
#include "platform/controls/buttons.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datalink.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/clock.h"
#include "platform/windows/services.h"
#include "platform/windows/paint.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

// The platform's BDE table, known to the search by its class name.
class TTable : public TClientDataSet {
    VELMORA_CLASS_PUBLISHED(TTable, TClientDataSet)
public:
    using TClientDataSet::TClientDataSet;
};
VELMORA_PUBLISHED(TTable) {}

// The pack's table of a dBASE file, as the search sees it by name: its kind
// and its key steps through the variable protocol.
class TkxTable : public TTable {
    VELMORA_CLASS_PUBLISHED(TkxTable, TTable)
public:
    using TTable::TTable;
    Variant GetVariable(const String& Name) {
        if (UpperCase(Name) == u"ISDBASETABLE") return true;
        return Variant();
    }
    // The name is logged before it is acted on, so Steps would also show a name this class does
    // not know. The two known names are passed to the dataset's own key methods, so a search
    // through this protocol really moves the record.
    void SetVariable(const String& Name, const Variant&) {
        Steps.push_back(UpperCase(Name));
        if (UpperCase(Name) == u"EDITKEY") EditKey();
        else if (UpperCase(Name) == u"GOTONEAREST") GotoNearest();
    }
    std::vector<String> Steps;
};
VELMORA_PUBLISHED(TkxTable) {
    r.Method(u"GetVariable", &TkxTable::GetVariable);
    r.Method(u"SetVariable", &TkxTable::SetVariable);
}

// The pack's query as the search sees it by name: whether it is live and
// fed by a master, and its index test (which may fail).
class TkxQuery : public TClientDataSet {
    VELMORA_CLASS_PUBLISHED(TkxQuery, TClientDataSet)
public:
    using TClientDataSet::TClientDataSet;
    Variant GetVariable(const String& Name) {
        const String n = UpperCase(Name);
        if (n == u"ISLIVEQUERY") return Live;
        if (n == u"ISPARAMETERIZEDQUERY") return Parameterized;
        return Variant();
    }
    // Logs the question before it can throw, so a failing test still leaves its entry: asking
    // about Last without case gives "Last ci".
    Boolean IsValidIndexField(const String& FieldName, Boolean caseSensitive) {
        Asked.push_back(FieldName + (caseSensitive ? u" cs" : u" ci"));
        if (Fails) throw EDatabaseError(u"no index");
        return caseSensitive ? CaseSensitiveIndex : CaseInsensitiveIndex;
    }
    Boolean Live = false, Parameterized = false, Fails = false;
    Boolean CaseInsensitiveIndex = false, CaseSensitiveIndex = false;
    std::vector<String> Asked;
};
VELMORA_PUBLISHED(TkxQuery) {
    r.Method(u"GetVariable", &TkxQuery::GetVariable);
    r.Method(u"IsValidIndexField", &TkxQuery::IsValidIndexField);
}

class IncrementalSearchTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        FForm.reset(ShowForm());
        // Two rows share the last name Smith, so a test can tell the first match (Bob) from a
        // later one, and the rows are in order of last name, with Adams as the first record.
        FData.reset(test::BuildDataSet(nullptr, {{u"Last:String(20)", u"First:String(10)", u"Age:Integer"},
                                                 {u"Adams", u"Dora", u"52"},
                                                 {u"Jones", u"Carl", u"25"},
                                                 {u"Smith", u"Bob", u"31"},
                                                 {u"Smith", u"Jane", u"40"},
                                                 {u"Smythe", u"Ann", u"12"}}));
        FSource = std::make_unique<TDataSource>(nullptr);
        FSource->SetDataSet(FData.get());
        Search = new TkxIncrementalSearch(FForm.get());
        Search->SetName(u"Search");
        Search->SetParent(FForm.get());
        Search->SetDataSource(FSource.get());
        Search->SetSearchField(u"Last");
        // The log keeps one entry for each event, so its size counts the searches reported and its
        // values tell whether each one found a record.
        Search->OnAfterSearch = [this](TkxIncrementalSearch*, Boolean Found) { Searches.push_back(Found); };
        Search->SetFocus();
    }
    void TearDown() override {
        // The form owns the box, so freeing it here takes the box down while the data source and
        // dataset it is bound to still exist. Search must not be used after this.
        FForm.reset();
        test::ControlsTest::TearDown();
    }
    void Wait(UInt64 Ms) {
        // The clock moves first and the pump follows, so work that fell due during the jump is
        // handled before the test looks at the result.
        Clock::Advance(Ms);
        Pump();
    }
    String Last() { return FData->FieldByName(u"Last")->GetAsString(); }
    String First() { return FData->FieldByName(u"First")->GetAsString(); }

    std::unique_ptr<TForm> FForm;
    // Declared before the data source so that it is destroyed after it; the source never outlives
    // the dataset it points to.
    std::unique_ptr<TClientDataSet> FData;
    std::unique_ptr<TDataSource> FSource;
    TkxIncrementalSearch* Search = nullptr;
    std::vector<Boolean> Searches;
};

// The delay counts from the last key, not the first. With delay 0 the keys come at 0 and 150 ms,
// nothing has happened at 349 ms, and the search runs at 350 ms; with 500 the same points are 649
// and 650 ms.
TEST_F(IncrementalSearchTest, SearchesOnceWhenTypingPauses) {
    struct Case {
        const char* Name;
        Integer Delay;
        UInt64 Quiet; // the wait that is still too short
        UInt64 Due;
    } cases[] = {{"client dataset: 200 ms", 0, 199, 1}, {"SearchDelay 500", 500, 499, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The second case would otherwise start with the text, record and log entry left by the
        // first, and the check for an empty log would fail.
        Search->Clear();
        FData->First();
        Searches.clear();
        Search->SetSearchDelay(c.Delay);
        TypeText(u"s");
        Wait(150);
        TypeText(u"mi");
        Wait(c.Quiet);
        EXPECT_TRUE(Searches.empty());
        Wait(c.Due);
        EXPECT_EQ(Searches, (std::vector<Boolean>{true}));
        EXPECT_EQ(Last(), u"Smith");
        EXPECT_EQ(First(), u"Bob");
        // Another quiet second must add no entry: a pause in typing is good for one search, not a
        // repeating one.
        Wait(1000);
        EXPECT_EQ(Searches.size(), 1u);
    }
}

// The typed text is completed from the record found and takes the field's own capitals: "smi"
// becomes "Smith", with the caret after the 3 typed letters and the other 2 selected, so the next
// key typed replaces them.
TEST_F(IncrementalSearchTest, MatchTextShowsTheRestSelected) {
    Search->SetShowMatchText(true);
    TypeText(u"smi");
    Wait(200);
    EXPECT_EQ(Search->GetText(), u"Smith");
    EXPECT_EQ(Search->GetSelStart(), 3);
    EXPECT_EQ(Search->GetSelLength(), 2);
    // Backspace only shortens what is shown.
    PressKey(VK_BACK);
    // Well past the 200 ms delay the count is still 1. A search after Backspace would bring back
    // the ending the user has just removed.
    Wait(500);
    EXPECT_EQ(Searches.size(), 1u);
}

TEST_F(IncrementalSearchTest, EmptiedTextGoesToTheFirstRecord) {
    TypeText(u"j");
    Wait(200);
    // Adams is also the record the test starts on, so the return to it proves something only if
    // the first search really moved away.
    ASSERT_EQ(Last(), u"Jones");
    PressKey(VK_BACK);
    Wait(200);
    EXPECT_EQ(Last(), u"Adams");
    EXPECT_EQ(Searches.size(), 1u); // the empty text fires no event
}

TEST_F(IncrementalSearchTest, SeveralFieldsAtOnceOnATable) {
    TTable table(nullptr);
    table.GetFieldDefs()->Add(u"Last", ftString, 20);
    table.GetFieldDefs()->Add(u"First", ftString, 10);
    table.CreateDataSet();
    test::AppendRows(&table, {{u"Smith", u"Bob"}, {u"Smith", u"Jane"}, {u"Smythe", u"Jo"}});
    table.First();
    FSource->SetDataSet(&table);
    Search->SetSearchField(u"Last;First");
    // The typed text is split at the semicolon like the field list, and each part goes with the
    // field in the same place. The last name alone would stop at Bob; the "j" for First carries
    // the search on to Jane.
    TypeText(u"smith;j");
    Wait(200);
    EXPECT_EQ(table.FieldByName(u"First")->GetAsString(), u"Jane");
    // The data source belongs to the fixture and outlives the local table, so it is pointed back
    // at the fixture's dataset before the table is destroyed.
    FSource->SetDataSet(FData.get());
}

// A search field that is one of the table's index fields searches by the
// nearest key of that index field: the first by itself, a later one with
// the current record's values of the fields before it.
TEST_F(IncrementalSearchTest, ASearchFieldOfTheIndexSearchesByTheNearestKey) {
    TTable table(nullptr);
    table.GetFieldDefs()->Add(u"Last", ftString, 20);
    table.GetFieldDefs()->Add(u"First", ftString, 10);
    // The index ignores case, which lets the lower-case "smy" land on the key Smythe.
    table.GetIndexDefs()->Add(u"ByName", u"Last;First", {ixCaseInsensitive});
    table.CreateDataSet();
    test::AppendRows(&table, {{u"Adams", u"Dora"}, {u"Smith", u"Bob"}, {u"Smith", u"Jane"}, {u"Smythe", u"Ann"}});
    table.SetIndexName(u"ByName");
    FSource->SetDataSet(&table);
    // An empty Field searches Last, the first field of the index. In the case for First the key is
    // made of the current record's Smith and the typed "j", which leads to Smith, Jane.
    struct Case {
        const char16_t* Field;
        const char16_t* StartLast; // the record the search starts on
        const char16_t* Typed;
        const char16_t* Last;
        const char16_t* First;
    } cases[] = {
        {u"Last", u"Adams", u"smy", u"Smythe", u"Ann"},
        {u"", u"Adams", u"smi", u"Smith", u"Bob"},
        {u"First", u"Smith", u"j", u"Smith", u"Jane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        Search->Clear();
        Searches.clear();
        Search->SetSearchField(c.Field);
        // The starting record is part of the input when First is searched, because its Last value
        // fills the front of the key; from Adams the same "j" would be looked for among the wrong
        // names.
        ASSERT_TRUE(table.Locate(u"Last", Variant(String(c.StartLast)), {}));
        TypeText(c.Typed);
        Wait(200);
        EXPECT_EQ(Searches, std::vector<Boolean>{true});
        EXPECT_EQ(table.FieldByName(u"Last")->GetAsString(), c.Last);
        EXPECT_EQ(table.FieldByName(u"First")->GetAsString(), c.First);
    }
    FSource->SetDataSet(FData.get());
}

TEST_F(IncrementalSearchTest, CaseSensitiveOnATableSearchesWithTheLocateRoutine) {
    TTable table(nullptr);
    table.GetFieldDefs()->Add(u"Last", ftString, 20);
    // For this index "smith" and "Smith" are equal keys, so a nearest-key search cannot tell them
    // apart. The case-sensitive search has to compare the field values themselves.
    table.GetIndexDefs()->Add(u"ByLast", u"Last", {ixCaseInsensitive});
    table.CreateDataSet();
    test::AppendRows(&table, {{u"adams"}, {u"smith"}, {u"Smith"}});
    table.SetIndexName(u"ByLast");
    table.First();
    FSource->SetDataSet(&table);
    Search->SetCaseSensitivity(kxcsCaseSensitive);
    TypeText(u"Sm");
    Wait(200);
    EXPECT_EQ(table.FieldByName(u"Last")->GetAsString(), u"Smith");
    Search->Clear();
    // Both halves start from "adams", so the second result cannot be the record left over from the
    // first.
    table.First();
    Search->SetCaseSensitivity(kxcsCaseInsensitive);
    TypeText(u"Sm");
    Wait(200);
    // With case ignored, the same typing stops at the earlier of the two equal names.
    EXPECT_EQ(table.FieldByName(u"Last")->GetAsString(), u"smith");
    FSource->SetDataSet(FData.get());
}

TEST_F(IncrementalSearchTest, InvalidNumberFindsNothing) {
    Search->SetSearchField(u"Age");
    // Moves off the first record, so the last check can tell a search that stays where it was from
    // one that jumps to the start.
    FData->Next();
    TypeText(u"12a");
    Wait(200);
    // The text is no integer, yet the search still counts as made: the event fires once, with
    // false.
    EXPECT_EQ(Searches, (std::vector<Boolean>{false}));
    EXPECT_EQ(Last(), u"Jones");
}

TEST_F(IncrementalSearchTest, CustomSearchGetsTheFieldAndTheCutText) {
    Search->SetSearchField(u"");
    Search->SetShowMatchText(true);
    String field, value;
    // Starts as true so that the later check for false can pass only if the handler was called and
    // wrote the value.
    Boolean lookup = true;
    Search->OnPerformCustomSearch = [&](TObject*, TDataSet* D, const String& F, const String& V, Boolean L,
                                        Boolean& Found) {
        field = F;
        value = V;
        lookup = L;
        // The handler picks the record itself and reports success. The match text is then read
        // from that record, so the box shows "Smythe" although the typed letters have nothing to
        // do with it.
        D->Last();
        Found = true;
    };
    TypeText(u"abcdefghijklmnopqrstuvwxyz");
    Wait(200);
    // With no search field set, the handler is given the dataset's first field.
    EXPECT_EQ(field, u"Last");
    EXPECT_EQ(value, u"abcdefghijklmnopqrst"); // the field holds 20
    EXPECT_FALSE(lookup);
    EXPECT_EQ(Searches, (std::vector<Boolean>{true}));
    EXPECT_EQ(Search->GetText(), u"Smythe");
}

TEST_F(IncrementalSearchTest, WithoutDataSourceAWarning) {
    Search->SetDataSource(nullptr);
    // The answer has to be queued before the key is typed, because the warning comes up during the
    // typing itself; no wait stands between the key and the check.
    ScriptedDialogs().Answer(IDOK);
    TypeText(u"s");
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"DataSource not defined - object Search");
    // A data source without a dataset is a separate case with its own message.
    TDataSource empty(nullptr);
    Search->SetDataSource(&empty);
    ScriptedDialogs().Answer(IDOK);
    TypeText(u"m");
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 2u);
    EXPECT_EQ(ScriptedDialogs().Asked()[1].Text, u"Dataset not defined for DataSource");
    // Unbinds the box before the local data source goes out of scope. The wait after it shows that
    // the two keys left no search behind that would still report.
    Search->SetDataSource(nullptr);
    Wait(500);
    EXPECT_TRUE(Searches.empty());
}

// ---- frame, face and keys

TEST_F(IncrementalSearchTest, WindowStylesFollowTheBorderAndTheFrame) {
    struct Case {
        const char* Name;
        TBorderStyle Border;
        Boolean Frame, Transparent;
        // Every bit in On and ExOn must be set and every bit in Off and ExOff must be clear; a 0
        // makes that check pass without asking anything.
        DWORD On, Off, ExOn, ExOff;
    };
    const Case cases[] = {
        {"plain", bsSingle, false, false, 0, ES_MULTILINE, 0, WS_EX_TRANSPARENT},
        {"borderless takes a text rectangle", bsNone, false, false, ES_MULTILINE, ES_WANTRETURN | ES_AUTOVSCROLL, 0,
         0},
        {"a frame replaces the border", bsSingle, true, false, 0, WS_BORDER, 0, WS_EX_CLIENTEDGE},
        {"unfocused and transparent", bsSingle, true, true, 0, WS_BORDER, WS_EX_TRANSPARENT, WS_EX_CLIENTEDGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* box = new TkxIncrementalSearch(FForm.get());
        box->SetParent(FForm.get());
        box->SetBorderStyle(c.Border);
        box->GetFrame()->SetEnabled(c.Frame);
        box->GetFrame()->SetTransparent(c.Transparent);
        // Set by hand here, since these boxes never go through a focus change; the painting test
        // below expects the flag after a transparent box has lost the focus.
        box->GetFrame()->CreateTransparent = c.Transparent;
        // Window styles are fixed when the window is created, so the settings above are made first
        // and the window is then built anew from them.
        box->RecreateWnd();
        const DWORD style = DWORD(GetWindowLong(box->GetHandle(), GWL_STYLE));
        const DWORD ex = DWORD(GetWindowLong(box->GetHandle(), GWL_EXSTYLE));
        EXPECT_EQ(style & c.On, c.On);
        EXPECT_EQ(style & c.Off, 0u);
        EXPECT_EQ(ex & c.ExOn, c.ExOn);
        EXPECT_EQ(ex & c.ExOff, 0u);
        delete box;
    }
}

TEST_F(IncrementalSearchTest, AnEnabledFrameSetsTheTextRectangleAndClearsTheFontMargins) {
    for (const Boolean framed : {false, true}) {
        SCOPED_TRACE(framed ? "framed" : "plain");
        auto* box = new TkxIncrementalSearch(FForm.get());
        box->SetParent(FForm.get());
        box->SetBounds(10, 60, 120, 24);
        box->GetFrame()->SetEnabled(framed);
        box->RecreateWnd();
        TRect r;
        SendMessage(box->GetHandle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
        TRect expected;
        // The frame routine adjusts a rectangle that starts from the client area, one pixel
        // narrower and one taller, so the test must give it the same starting size as the box
        // does.
        expected.Right = box->GetClientWidth() - 1;
        expected.Bottom = box->GetClientHeight() + 1;
        box->GetFrame()->GetEditRectForFrame(expected);
        // Comparing with framed checks both passes: the framed box must have exactly this
        // rectangle and the plain one must not.
        EXPECT_EQ(r == expected, framed);
        // A new font makes the edit control set margins to suit it, which would shift the text
        // inside the frame's rectangle.
        box->GetFont()->SetSize(box->GetFont()->GetSize() + 4);
        // The message returns the left margin in the low word and the right one in the high word,
        // so 0 means that both are gone.
        EXPECT_EQ(SendMessage(box->GetHandle(), EM_GETMARGINS, 0, 0) == 0, framed);
        delete box;
    }
}

TEST_F(IncrementalSearchTest, AControllerGivesItsFrameAndIsForgottenWhenFreed) {
    auto* controller = new TkxController(FForm.get());
    controller->GetFrame()->SetEnabled(true);
    controller->GetFrame()->SetNonFocusColor(clAqua);
    Search->SetController(controller);
    EXPECT_EQ(TkxEditFrame::Get(Search), Search->GetFrame()); // the frame routines find it by name
    EXPECT_EQ(GetObjectProp(Search, u"Controller"), controller);
    EXPECT_TRUE(Search->GetFrame()->GetEnabled());
    EXPECT_EQ(Search->GetFrame()->GetNonFocusColor(), clAqua);
    EXPECT_EQ(DWORD(GetWindowLong(Search->GetHandle(), GWL_STYLE)) & WS_BORDER, 0u); // the window was remade
    delete controller;
    // The box outlives the controller here and must drop its pointer, or it would go on using a
    // freed object.
    EXPECT_EQ(Search->GetController(), nullptr);
}

TEST_F(IncrementalSearchTest, UnfocusedFramePaintsItsColoursAndFocusHandsThePaintingBack) {
    Search->SetText(u"Smi");
    auto* other = new TEdit(FForm.get());
    other->SetParent(FForm.get());
    other->SetTop(60);
    Search->GetFrame()->SetEnabled(true);
    Search->GetFrame()->SetNonFocusColor(clAqua);
    Search->GetFrame()->SetNonFocusFontColor(clRed);
    // Repaints the box inside its own trace, so only this painting counts, and returns true when
    // there is both a fill in the unfocused colour and the text in the unfocused font colour.
    auto paintsFace = [&] {
        test::TTraceScope scope;
        Search->Repaint();
        Boolean filled = false;
        for (const TCanvasTraceEntry* t : test::TraceEntries(scope.Trace(), ctFillRect))
            if (t->Color == ColorToRGB(clAqua)) filled = true;
        const TCanvasTraceEntry* text = test::FindTracedText(scope.Trace(), u"Smi");
        return filled && text && text->Color == ColorToRGB(clRed);
    };
    other->SetFocus();
    EXPECT_TRUE(paintsFace());
    Search->SetFocus();
    EXPECT_FALSE(paintsFace());

    // Transparent: the parent shows through, unerased and unfilled.
    Search->GetFrame()->SetTransparent(true);
    // A transparent frame takes its font colour from this property, so the text must come out blue
    // although the red set above is still in place.
    Search->GetFrame()->SetNonFocusTransparentFontColor(clBlue);
    other->SetFocus();
    EXPECT_TRUE(Search->GetFrame()->CreateTransparent);
    test::TTraceScope scope;
    // Asks for an erase as well as a repaint, so a background filled while erasing would also show
    // up in the trace.
    RedrawWindow(Search->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Pump();
    for (const TCanvasTraceEntry* t : test::TraceEntries(scope.Trace(), ctFillRect))
        EXPECT_NE(t->Color, ColorToRGB(clAqua));
    const TCanvasTraceEntry* text = test::FindTracedText(scope.Trace(), u"Smi");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Color, ColorToRGB(clBlue));
}

TEST_F(IncrementalSearchTest, EnterAndEscapeOfABorderlessBoxReachTheDialogButtons) {
    Integer oks = 0, cancels = 0;
    auto* ok = new TButton(FForm.get());
    ok->SetParent(FForm.get());
    ok->SetTop(60);
    ok->SetDefault(true);
    ok->OnClick = [&](TObject*) { ++oks; };
    auto* cancel = new TButton(FForm.get());
    cancel->SetParent(FForm.get());
    cancel->SetTop(90);
    cancel->SetCancel(true);
    cancel->OnClick = [&](TObject*) { ++cancels; };
    Search->SetBorderStyle(bsNone);
    // The test rests on this: a borderless box is a multi-line edit, and such a control normally
    // keeps Enter for itself instead of letting the default button have it.
    ASSERT_NE(DWORD(GetWindowLong(Search->GetHandle(), GWL_STYLE)) & ES_MULTILINE, 0u);
    Search->SetFocus();
    PressKey(VK_RETURN);
    EXPECT_EQ(oks, 1);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(cancels, 1);
    // Both buttons were clicked through their keys alone, without the focus leaving the box.
    EXPECT_TRUE(Search->Focused());
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// A dBASE expression index keys on the first field its expression names:
// the key is set through that field between EditKey and GotoNearest.
TEST_F(IncrementalSearchTest, ADBaseExpressionIndexSearchesThroughItsField) {
    TkxTable table(nullptr);
    table.GetFieldDefs()->Add(u"Last", ftString, 20);
    table.GetFieldDefs()->Add(u"Age", ftInteger, 0);
    TIndexDef* byUpper = table.GetIndexDefs()->Add(u"ByUpper", u"Last", {ixCaseInsensitive, ixExpression});
    // The first field named here is Last, so "smy" is set as the value of Last; the age part of
    // the key is not typed.
    byUpper->SetExpression(u"upper(last)+str(age)");
    table.GetIndexDefs()->Add(u"ByAge", u"Age", {ixExpression})->SetExpression(u"AGE*2");
    table.CreateDataSet();
    test::AppendRows(&table, {{u"Adams", u"52"}, {u"Smith", u"31"}, {u"Smythe", u"12"}});
    table.SetIndexName(u"ByUpper");
    table.First();
    FSource->SetDataSet(&table);
    // With no search field set, the field has to come from the index expression.
    Search->SetSearchField(u"");
    Search->SetShowMatchText(true);
    TypeText(u"smy");
    Wait(200);
    // The field's value is assigned directly between the two steps, so it leaves no entry in the
    // log.
    EXPECT_EQ(table.Steps, (std::vector<String>{u"EDITKEY", u"GOTONEAREST"}));
    EXPECT_EQ(Searches, std::vector<Boolean>{true});
    EXPECT_EQ(table.FieldByName(u"Last")->GetAsString(), u"Smythe");
    EXPECT_EQ(Search->GetText(), u"Smythe");
    // A text the expression's field cannot hold ends the search at once:
    // no key step and no event.
    Search->SetShowMatchText(false);
    Search->Clear();
    Searches.clear();
    table.Steps.clear();
    table.SetIndexName(u"ByAge");
    TypeText(u"1a");
    Wait(200);
    EXPECT_TRUE(table.Steps.empty());
    // Unlike the invalid number on an ordinary dataset above, which reports false, this route
    // reports nothing at all.
    EXPECT_TRUE(Searches.empty());
    FSource->SetDataSet(FData.get());
}

// The pack's query: a live query of a master is searched record by record;
// otherwise its index test picks Locate's case, and a failing or missing
// test falls back to the record search.
TEST_F(IncrementalSearchTest, AQueryOfThePackLetsItsIndexTestChooseTheRoad) {
    TkxQuery query(nullptr);
    query.GetFieldDefs()->Add(u"Last", ftString, 20);
    query.CreateDataSet();
    test::AppendRows(&query, {{u"adams"}, {u"smith"}, {u"Smyth"}});
    FSource->SetDataSet(&query);
    // A case-blind index settles the matter after one question. With just a case-sensitive one,
    // Locate respects case, so "Smy" finds Smyth and "SMY" finds nothing. With neither, the record
    // search ignores case and "SMY" finds Smyth again. A throw at the first question means the
    // second is never asked.
    struct Case {
        Boolean Live, Parameterized, Fails, CaseInsensitive, CaseSensitive;
        const char16_t* Typed;
        const char16_t* Found; // empty: nothing found
        std::vector<String> Asked;
    } cases[] = {
        {true, true, false, true, true, u"SMY", u"Smyth", {}},
        {false, false, false, true, false, u"SMY", u"Smyth", {u"Last ci"}},
        {false, false, false, false, true, u"Smy", u"Smyth", {u"Last ci", u"Last cs"}},
        {false, false, false, false, true, u"SMY", u"", {u"Last ci", u"Last cs"}},
        {false, false, false, false, false, u"SMY", u"Smyth", {u"Last ci", u"Last cs"}},
        {true, false, true, false, false, u"SMY", u"Smyth", {u"Last ci"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        query.Live = c.Live;
        query.Parameterized = c.Parameterized;
        query.Fails = c.Fails;
        query.CaseInsensitiveIndex = c.CaseInsensitive;
        query.CaseSensitiveIndex = c.CaseSensitive;
        query.Asked.clear();
        query.First();
        Search->Clear();
        Searches.clear();
        TypeText(c.Typed);
        Wait(200);
        EXPECT_EQ(query.Asked, c.Asked);
        // An empty literal starts with its terminating zero, so it gives an empty string, which
        // below means that the event must report false and no record is compared.
        const String found = *c.Found ? String(c.Found) : String();
        EXPECT_EQ(Searches, std::vector<Boolean>{!found.empty()});
        if (!found.empty()) {
            EXPECT_EQ(query.FieldByName(u"Last")->GetAsString(), found);
        }
    }
    FSource->SetDataSet(FData.get());
}

} // namespace
} // namespace velmora

// The grid engine under the keyboard and the mouse: key scripts against the
// dataset's position, the keyboard hook's decisions for controls placed in
// cells, ditto, the in-place editor's per-keystroke checks, clicks, title
// buttons, sizing, links and the wheel.
#include "grid/kxdbigrd.h"

#include "foundation/kxintl.h"
#include "foundation/kxpaintoptions.h"
#include "platform/classes/publishing.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/panels.h"
#include "platform/graphics/styles.h"
#include "platform/controls/customframe.h"
#include "platform/controls/datamodule.h"
#include "platform/controls/edit.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/application.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/input.h"
#include "platform/windows/queue.h"
#include "platform/windows/services.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/input.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// The engine as the published grid uses it: with its switches.
class TInputGrid : public TkxCustomDBGrid {
public:
    // CreatePatch gives the grid its 15 switches. Without it the grid ignores SetPatch and reads
    // fixed defaults, as SwitchesReadAsTheirDefaultsInTheEngine shows.
    explicit TInputGrid(TComponent* AOwner, bool Published = false) : TkxCustomDBGrid(AOwner) {
        if (Published) CreatePatch();
    }
    // Null when there is no in-place editor or when it is of another class, so tests assert it
    // before they use it.
    TkxInplaceEdit* Editor() { return dynamic_cast<TkxInplaceEdit*>(GetInplaceEditor()); }
    using TkxCustomDBGrid::Loaded;
    using TkxCustomDBGrid::DoGesture;
    // Names the control in the current cell directly, without control-type lines. The grid keeps a
    // plain pointer, so a test sets it back to null when it has finished with the control.
    void SetCurrentCustomEdit(TWinControl* Control) { CurrentCustomEdit = Control; }
    bool DetailFocused = false;
    // Lets a test tell the grid that a detail panel has the focus by setting a flag, without
    // building a real drop-down grid.
    Boolean IsDropDownGridFocused() override { return DetailFocused; }
    // The keys the hook posted (key downs without key data).
    std::vector<Word> Posted;
    void WndProc(TMessage& Message) override {
        // A real key press carries a repeat count of at least 1 in LParam, so a value of 0 singles
        // out the posted keys. The key is noted before the inherited call, whatever the grid then
        // does with it.
        if (Message.Msg == WM_KEYDOWN && Message.LParam == 0) Posted.push_back(Word(Message.WParam));
        TkxCustomDBGrid::WndProc(Message);
    }
};

// Stands for the pack's rich edit, known to the grid by its class name and
// its published click time.
class TkxDBRichEdit : public TEdit {
    VELMORA_CLASS_PUBLISHED(TkxDBRichEdit, TEdit)
public:
    using TEdit::TEdit;
    Integer GetClickTime() const { return FClickTime; }
    void SetClickTime(Integer Value) { FClickTime = Value; }

private:
    Integer FClickTime = 0;
};

VELMORA_PUBLISHED(TkxDBRichEdit) {
    r.Property(u"ClickTime", &TkxDBRichEdit::GetClickTime, &TkxDBRichEdit::SetClickTime).Default(0).Public();
}

// Gives a test a shown form with one data source and one engine grid that has no data yet. The
// usual order is to build a data set, add masks or control types, call Bind, attach handlers and
// then send input. Form owns the source and the grid, so both go with it.
class KxDBGridInputTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 600, 400)));
        Source = new TDataSource(Form.get());
        Make(false);
    }
    // Replaces the grid, so that a loop can start a case with default options and no handlers. The
    // new grid has no data source until Bind runs again. Grid must be null or alive here: a test
    // that deletes it by hand has to set the pointer to null first.
    void Make(bool Published) {
        delete Grid;
        Grid = new TInputGrid(Form.get(), Published);
        Grid->SetBounds(10, 10, 400, 200);
        Grid->SetParent(Form.get());
        Pump();
    }
    // Ends with the focus in the grid, because PressKey names no window and its keys go to the
    // control that has the focus. The same Source is used again for a new data set; the data set
    // is not taken over.
    void Bind(TDataSet* DataSet) {
        Source->SetDataSet(DataSet);
        Grid->SetDataSource(Source);
        Pump();
        Grid->SetFocus();
        Pump();
    }
    TClientDataSet* People() {
        // The first row names the fields and their types, and the rest are records in order. Tests
        // rely on the names rising with the record number: Ann, Bob, Cid are records 1, 2, 3.
        return test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(20)", u"City:String(20)"},
                                               {u"1", u"Ann", u"Oslo"},
                                               {u"2", u"Bob", u"Rome"},
                                               {u"3", u"Cid", u"Lima"}});
    }
    void Keys(std::initializer_list<std::pair<Word, TShiftState>> Script) {
        for (const auto& [key, shift] : Script) PressKey(key, shift);
    }
    TDataSet* DS() { return Source->GetDataSet(); }
    // The client point of a cell's centre.
    TPoint Centre(Integer ACol, Integer ARow) {
        // Takes grid coordinates, where column 0 is the indicator and row 0 holds the titles. With
        // People, Centre(3, 3) is City on record 3, while GetSelectedIndex calls the same column
        // 2.
        const TRect r = Grid->CellRect(ACol, ARow);
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    std::unique_ptr<TForm> Form;
    TDataSource* Source = nullptr;
    TInputGrid* Grid = nullptr;
};

// ---- key scripts

struct TKeyScript {
    const char* Name;
    // Runs after Bind and before the keys, with the first record current. Null leaves the grid at
    // its defaults.
    std::function<void(KxDBGridInputTest&, TInputGrid*)> Arrange;
    std::vector<std::pair<Word, TShiftState>> Keys;
    // Two more negative codes stand for results that depend on the layout: -2 works out the PgDn
    // target from the rows shown, and -3 expects record 2 after a scroll by one row.
    Integer RecNo;     // -1: not checked
    Integer DataCol;   // -1: not checked
    TDataSetState State;
    // An inserted record that is not yet posted does not count, which is why the dsInsert scripts
    // still expect 10.
    Integer RecordCount;
};

constexpr TShiftState None{};
constexpr TShiftState Ctrl{ssCtrl};
constexpr TShiftState ShiftKey{ssShift};

// A script is judged by where it ends, not by its steps; KeysReportTheirMovesInOrder looks at the
// events between. The numbered set has two columns, so two Tabs from column 0 reach column 0 of
// record 2.
TEST_F(KxDBGridInputTest, KeyScriptsMoveThroughCellsAndRecords) {
    auto lastRecord = [](KxDBGridInputTest&, TInputGrid* g) { g->GetDataSource()->GetDataSet()->Last(); };
    const std::vector<TKeyScript> scripts = {
        {"Down and Up move by one record", nullptr, {{VK_DOWN, None}, {VK_DOWN, None}, {VK_UP, None}}, 2, 0,
         dsBrowse, 10},
        {"Up on the first record stays", nullptr, {{VK_UP, None}}, 1, 0, dsBrowse, 10},
        {"Right and Left move by one column", nullptr, {{VK_RIGHT, None}, {VK_RIGHT, None}, {VK_LEFT, None}}, 1, 0,
         dsBrowse, 10},
        {"End and Home go to the last and first column", nullptr, {{VK_END, None}}, 1, 1, dsBrowse, 10},
        {"Ctrl+End and Ctrl+Home go to the last and first record", nullptr,
         {{VK_END, Ctrl}, {VK_HOME, Ctrl}, {VK_END, Ctrl}}, 10, 0, dsBrowse, 10},
        {"Home and End with row select go to the first and last record",
         [](KxDBGridInputTest&, TInputGrid* g) { g->SetOptions(g->GetOptions() + TkxDBGridOptions{dgRowSelect}); },
         {{VK_END, None}}, 10, -1, dsBrowse, 10},
        {"PgDn moves by the rows shown", nullptr, {{VK_NEXT, None}}, -2, 0, dsBrowse, 10},
        {"Ctrl+Down goes to the last record shown, Ctrl+Up back to the first",
         [](KxDBGridInputTest&, TInputGrid* g) { g->SetBounds(10, 10, 400, 100); },
         {{VK_DOWN, Ctrl}, {VK_DOWN, None}, {VK_UP, Ctrl}}, -3, 0, dsBrowse, 10},
        {"Tab goes right, then to the next record's first column", nullptr, {{VK_TAB, None}, {VK_TAB, None}}, 2, 0,
         dsBrowse, 10},
        {"Shift+Tab on the first column goes to the prior record's last column",
         [](KxDBGridInputTest&, TInputGrid* g) { g->GetDataSource()->GetDataSet()->Next(); },
         {{VK_TAB, ShiftKey}}, 1, 1, dsBrowse, 10},
        {"Tab with column 0 the only tab stop goes to the next record's column 0",
         [](KxDBGridInputTest&, TInputGrid* g) {
             // The field changes behind a grid that is already bound, so LayoutChanged makes the
             // grid work out its columns again. With Name no longer a tab stop, one Tab wraps from
             // column 0 to column 0 of record 2.
             g->GetDataSource()->GetDataSet()->FieldByName(u"Name")->SetReadOnly(true);
             g->LayoutChanged();
         },
         {{VK_TAB, None}}, 2, 0, dsBrowse, 10},
        {"Shift+Tab with dgTabExitsOnLastCol on the first column stays on the record",
         [](KxDBGridInputTest&, TInputGrid* g) {
             // Starts on record 2, column 0. Without the option, Shift+Tab would go back to record
             // 1 as in the script for the first column above; here the record must stay 2.
             g->SetOptions(g->GetOptions() + TkxDBGridOptions{dgTabExitsOnLastCol});
             g->GetDataSource()->GetDataSet()->Next();
         },
         {{VK_TAB, ShiftKey}}, 2, 0, dsBrowse, 10},
        {"Down on the last record appends one", lastRecord, {{VK_DOWN, None}}, -1, 0, dsInsert, 10},
        {"Down on an unchanged appended record does nothing", lastRecord, {{VK_DOWN, None}, {VK_DOWN, None}}, -1, 0,
         dsInsert, 10},
        {"Up on an unchanged appended record cancels it", lastRecord, {{VK_DOWN, None}, {VK_UP, None}}, 10, 0,
         dsBrowse, 10},
        {"A read-only grid appends nothing at the last record",
         [lastRecord](KxDBGridInputTest& t, TInputGrid* g) {
             g->SetReadOnly(true);
             lastRecord(t, g);
         },
         {{VK_DOWN, None}}, 10, 0, dsBrowse, 10},
        {"Without dgAllowInsert Down appends nothing",
         [lastRecord](KxDBGridInputTest& t, TInputGrid* g) {
             // Assigns the whole set, so dgAllowDelete is the one key option left and
             // dgAllowInsert is off.
             g->SetKeyOptions({dgAllowDelete});
             lastRecord(t, g);
         },
         {{VK_DOWN, None}}, 10, 0, dsBrowse, 10},
        {"Insert inserts a record", nullptr, {{VK_INSERT, None}}, -1, 0, dsInsert, 10},
        {"Insert in a read-only grid does nothing", [](KxDBGridInputTest&, TInputGrid* g) { g->SetReadOnly(true); },
         {{VK_INSERT, None}}, 1, 0, dsBrowse, 10},
        {"Ctrl+Delete without confirmation deletes at once",
         [](KxDBGridInputTest&, TInputGrid* g) { g->SetOptions(g->GetOptions() - TkxDBGridOptions{dgConfirmDelete}); },
         {{VK_DELETE, Ctrl}}, 1, 0, dsBrowse, 9},
        {"Ctrl+Delete answered Cancel keeps the record",
         [](KxDBGridInputTest&, TInputGrid*) { ScriptedDialogs().Answer(IDCANCEL); }, {{VK_DELETE, Ctrl}}, 1, 0,
         dsBrowse, 10},
        {"Ctrl+Delete answered OK deletes", [](KxDBGridInputTest&, TInputGrid*) { ScriptedDialogs().Answer(IDOK); },
         {{VK_DELETE, Ctrl}}, 1, 0, dsBrowse, 9},
        {"Ctrl+Delete in a read-only grid asks nothing and deletes nothing",
         [](KxDBGridInputTest&, TInputGrid* g) { g->SetReadOnly(true); }, {{VK_DELETE, Ctrl}}, 1, 0, dsBrowse, 10},
    };
    for (const TKeyScript& s : scripts) {
        SCOPED_TRACE(s.Name);
        // Drops answers queued by an earlier script. A leftover would be taken by the next dialog
        // and would upset the pending count at the end of the pass.
        ScriptedDialogs().Clear();
        Make(false);
        Bind(test::BuildNumbered(Form.get(), 10));
        if (s.Arrange) s.Arrange(*this, Grid);
        Pump();
        for (const auto& [key, shift] : s.Keys) PressKey(key, shift);
        const Integer visible = Grid->GetVisibleRowCount();
        if (s.RecNo == -2) {
            // PgDn moves from record 1 by the number of rows shown but stops at the last record: 6
            // rows give min(10, 7) = 7, and 12 rows give 10.
            EXPECT_EQ(DS()->GetRecNo(), std::min(10, 1 + visible));
        } else if (s.RecNo == -3) {
            // Down past the last row shown scrolled by one: the first shown is the second record.
            EXPECT_EQ(DS()->GetRecNo(), 2);
            // Proves that the grid was low enough to scroll. With 3 rows shown, Ctrl+Down reaches
            // record 3, Down reaches 4 and scrolls so that 2 to 4 show, and Ctrl+Up then goes to
            // 2. With all ten in view the script would test nothing of this.
            EXPECT_LT(visible, 9);
        } else if (s.RecNo >= 0) {
            EXPECT_EQ(DS()->GetRecNo(), s.RecNo);
        }
        if (s.DataCol >= 0) {
            EXPECT_EQ(Grid->GetSelectedIndex(), s.DataCol);
        }
        EXPECT_EQ(DS()->GetState(), s.State);
        EXPECT_EQ(DS()->GetRecordCount(), s.RecordCount);
        // The two scripts with a confirmation queue one answer; 0 pending shows that the question
        // was really asked and used it up.
        EXPECT_EQ(ScriptedDialogs().PendingAnswers(), 0);
    }
}

TEST_F(KxDBGridInputTest, KeysReportTheirMovesInOrder) {
    struct TCase {
        const char* Name;
        std::vector<std::pair<Word, TShiftState>> Keys;
        // In the Tab case the End key accounts for the first three events. The Tab then reports
        // the new record first and the new column after it, so CellChanged comes twice for that
        // one key.
        std::vector<std::string> Heard;
    };
    const std::vector<TCase> cases = {
        {"Down: a new record", {{VK_DOWN, None}}, {"RowChanged", "CellChanged"}},
        {"Right: a new column", {{VK_RIGHT, None}}, {"ColExit", "ColEnter", "CellChanged"}},
        {"Tab at the last column: the next record's first column",
         {{VK_END, None}, {VK_TAB, None}},
         {"ColExit", "ColEnter", "CellChanged", "RowChanged", "CellChanged", "ColExit", "ColEnter", "CellChanged"}},
        {"Up on the first record: nothing", {{VK_UP, None}}, {}},
        {"Ctrl+End: the last record", {{VK_END, Ctrl}}, {"RowChanged", "CellChanged"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Make(false);
        Bind(People());
        std::vector<std::string> heard;
        // The handlers are attached after Bind, so whatever the grid reports while it takes up the
        // data set is not in the list.
        Grid->OnRowChanged = [&](TObject*) { heard.push_back("RowChanged"); };
        Grid->OnCellChanged = [&](TObject*) { heard.push_back("CellChanged"); };
        Grid->OnColEnter = [&](TObject*) { heard.push_back("ColEnter"); };
        Grid->OnColExit = [&](TObject*) { heard.push_back("ColExit"); };
        for (const auto& [key, shift] : c.Keys) PressKey(key, shift);
        EXPECT_EQ(heard, c.Heard);
    }
}

TEST_F(KxDBGridInputTest, CtrlDeleteAsksTheDeleteQuestion) {
    Bind(test::BuildNumbered(Form.get(), 3));
    // The answer has to be queued before the key, since the question comes up while PressKey is
    // still running.
    ScriptedDialogs().Answer(IDCANCEL);
    PressKey(VK_DELETE, Ctrl);
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"Delete record?");
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Buttons, (TMsgDlgButtons{mbOK, mbCancel}));
}

TEST_F(KxDBGridInputTest, TabSkipsColumnsWithoutATabStopAndCanLeaveTheGrid) {
    TClientDataSet* ds = People();
    // Set before Bind, so the grid sees the read-only field when it first builds its columns and
    // needs no LayoutChanged.
    ds->FieldByName(u"Name")->SetReadOnly(true);
    auto* next = new TEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 300, 100, 24);
    Bind(ds);
    PressKey(VK_TAB);
    EXPECT_EQ(Grid->GetSelectedIndex(), 2);  // over the read-only Name
    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgTabExitsOnLastCol});
    // City is the last tab stop of the row. With the option on, Tab passes the focus to the next
    // control of the form instead of wrapping to record 2, which is why the record number must
    // still be 1.
    PressKey(VK_TAB);
    EXPECT_TRUE(next->Focused());
    EXPECT_EQ(ds->GetRecNo(), 1);
}

TEST_F(KxDBGridInputTest, ColumnMovesFireColumnEnterAndCellChanged) {
    Bind(People());
    std::vector<std::string> heard;
    Grid->OnColEnter = [&](TObject*) { heard.push_back("ColEnter"); };
    Grid->OnColExit = [&](TObject*) { heard.push_back("ColExit"); };
    Grid->OnCellChanged = [&](TObject*) { heard.push_back("CellChanged"); };
    PressKey(VK_RIGHT);
    EXPECT_EQ(heard, (std::vector<std::string>{"ColExit", "ColEnter", "CellChanged"}));
    heard.clear();
    // A column set from code reports the same three events in the same order as the key did, so
    // handlers need not tell the two apart.
    Grid->SetSelectedIndex(2);
    EXPECT_EQ(Grid->GetSelectedIndex(), 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"ColExit", "ColEnter", "CellChanged"}));
}

TEST_F(KxDBGridInputTest, F2OpensTheEditorAndEscapeClosesIt) {
    Bind(People());
    PressKey(VK_F2);
    // Stops the test on null, because the next lines use the pointer. The editor opened on the
    // current cell, ID of record 1, and shows the number as the text "1".
    ASSERT_TRUE(Grid->Editor());
    EXPECT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(Grid->Editor()->GetText(), u"1");
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(Grid->GetEditorMode());
}

TEST_F(KxDBGridInputTest, AnOpenEditorWrapsAsSoonAsTheOptionChanges) {
    Bind(People());
    PressKey(VK_F2);
    ASSERT_TRUE(Grid->Editor());
    EXPECT_TRUE(Grid->Editor()->GetWordWrap());
    // Wrapping is on by default, so the first step takes the option away. The change must reach
    // the editor that is already open: it stays in editor mode and keeps its text, rather than
    // being closed and opened again.
    Grid->SetOptions(Grid->GetOptions() - TkxDBGridOptions{dgWordWrap});
    EXPECT_FALSE(Grid->Editor()->GetWordWrap());
    EXPECT_TRUE(Grid->GetEditorMode());
    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgWordWrap});
    EXPECT_TRUE(Grid->Editor()->GetWordWrap());
    EXPECT_EQ(Grid->Editor()->GetText(), u"1");
}

TEST_F(KxDBGridInputTest, ReadOnlyColumnsOpenNoEditorWithTheOption) {
    TClientDataSet* ds = People();
    ds->FieldByName(u"ID")->SetReadOnly(true);
    Bind(ds);
    Grid->SetEditControlOptions({ecoDisableEditorIfReadOnly});
    Grid->ShowEditor();
    EXPECT_FALSE(Grid->GetEditorMode());
    // The field is read-only in both halves, so the option alone decides. Without it a read-only
    // column still opens an editor.
    Grid->SetEditControlOptions({});
    Grid->ShowEditor();
    EXPECT_TRUE(Grid->GetEditorMode());
}

// ---- ditto

TEST_F(KxDBGridInputTest, DittoCopiesFromTheRowShownAboveOncePerPress) {
    Bind(People());
    const TShortCut key = ShortCut(Word('D'), {ssCtrl});
    Grid->GetDittoAttributes()->SetShortCutDittoField(key);
    Integer fired = 0;
    // The handler leaves its last argument alone and the copy still goes ahead, so that flag
    // arrives as true; RecordDittoSkipsHiddenAndVetoedFields shows what setting it to false does.
    Grid->OnDitto = [&](TObject*, TDataSet*, TField* f, String& value, Boolean&) {
        ++fired;
        EXPECT_EQ(f->GetFieldName(), u"Name");
        EXPECT_EQ(value, u"Ann");
    };
    // The two keys lead to Name on record 2, which holds Bob. The row shown above is record 1, so
    // Ann is the value offered and copied.
    PressKey(VK_DOWN);
    PressKey(VK_RIGHT);
    PressKey(Word('D'), Ctrl);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(DS()->FieldByName(u"Name")->GetAsString(), u"Ann");
    // The copy puts the record into editing and leaves it there, unposted, so the user can still
    // cancel it.
    EXPECT_EQ(DS()->GetState(), dsEdit);
}

TEST_F(KxDBGridInputTest, DittoDirectionsAndTheirEnds) {
    struct TCase {
        const char* Name;
        // kxDittoPriorOrNext prefers the row above: on record 2 it takes Ann. It turns to the row
        // below on the first row, which has nothing above it, and so takes Bob there.
        TkxDittoDirection Direction;
        Integer Record;  // 0-based record to start on
        // The expected result of DittoField. When it is false the field keeps its own value, such
        // as Cid on the last row.
        bool Found;
        const char16_t* Value;
    };
    const TCase cases[] = {
        {"prior on the first row finds nothing", kxDittoPrior, 0, false, u"Ann"},
        {"next on the first row takes the row below", kxDittoNext, 0, true, u"Bob"},
        {"prior or next on the first row takes the row below", kxDittoPriorOrNext, 0, true, u"Bob"},
        {"prior or next inside takes the row above", kxDittoPriorOrNext, 1, true, u"Ann"},
        {"next on the last row finds nothing", kxDittoNext, 2, false, u"Cid"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ScriptedDialogs().Clear();
        Make(false);
        Bind(People());
        // Counts from 0 while record numbers count from 1: two presses from record 1 reach record
        // 3, the last row.
        for (Integer i = 0; i < c.Record; ++i) PressKey(VK_DOWN);
        PressKey(VK_RIGHT);
        EXPECT_EQ(Grid->DittoField(DS()->FieldByName(u"Name"), c.Direction), c.Found);
        EXPECT_EQ(DS()->FieldByName(u"Name")->GetAsString(), c.Value);
    }
}

TEST_F(KxDBGridInputTest, RecordDittoSkipsHiddenAndVetoedFields) {
    TClientDataSet* ds = People();
    ds->FieldByName(u"City")->SetVisible(false);
    Bind(ds);
    TkxDittoAttributes* ditto = Grid->GetDittoAttributes();
    ditto->SetShortCutDittoRecord(ShortCut(Word('R'), {ssCtrl}));
    ditto->SetShortCutDittoField(ShortCut(Word('R'), {ssCtrl}));  // the record ditto wins
    ditto->SetOptions({kxdoSkipHiddenFields});
    std::vector<String> offered;
    Grid->OnDitto = [&](TObject*, TDataSet*, TField* f, String&, Boolean& allow) {
        offered.push_back(f->GetFieldName());
        // Refuses ID alone. The field is still offered, but its value stays 2, while Name goes on
        // to become Ann; a refusal skips one field and does not end the ditto.
        allow = f->GetFieldName() != u"ID";
    };
    PressKey(VK_DOWN);
    // The current column is Name, yet ID is offered too: a record ditto runs through the fields of
    // the record and does not depend on the current cell.
    PressKey(VK_RIGHT);
    PressKey(Word('R'), Ctrl);
    EXPECT_EQ(offered, (std::vector<String>{u"ID", u"Name"}));
    EXPECT_EQ(ds->FieldByName(u"ID")->GetAsInteger(), 2);
    EXPECT_EQ(ds->FieldByName(u"Name")->GetAsString(), u"Ann");
    EXPECT_EQ(ds->FieldByName(u"City")->GetAsString(), u"Rome");
    // Without the option every field of the dataset, hidden ones too.
    ds->Cancel();
    // Cancel has dropped the first copy, so the second press starts from the stored record 2
    // again. City now changes from Rome to Oslo.
    ditto->SetOptions({});
    offered.clear();
    PressKey(Word('R'), Ctrl);
    EXPECT_EQ(offered, (std::vector<String>{u"ID", u"Name", u"City"}));
    EXPECT_EQ(ds->FieldByName(u"City")->GetAsString(), u"Oslo");
}

// ---- the keyboard hook

TEST_F(KxDBGridInputTest, TheHookIsInstalledWhileAGridHasTheFocus) {
    Bind(People());
    EXPECT_TRUE(kxGridKeyboardHookInstalled());
    auto* other = new TEdit(Form.get());
    other->SetParent(Form.get());
    other->SetBounds(10, 300, 100, 24);
    other->SetFocus();
    Pump();
    EXPECT_FALSE(kxGridKeyboardHookInstalled());
    // Another grid destroyed while this one has the focus leaves the hook.
    Grid->SetFocus();
    Pump();
    delete new TInputGrid(Form.get());
    EXPECT_TRUE(kxGridKeyboardHookInstalled());
    // The focused grid destroyed takes it.
    delete Grid;
    // Make deletes Grid before it creates a new one, so the pointer has to be null by then or the
    // same grid would be deleted twice.
    Grid = nullptr;
    EXPECT_FALSE(kxGridKeyboardHookInstalled());
    Make(false);
}

TEST_F(KxDBGridInputTest, TheHookCarriesKeysFromAnEditInACellToTheGrid) {
    struct TCase {
        const char* Name;
        Word Key;
        TShiftState Shift;
        // The text has four characters, so a length of 4 means that all of it is selected, and a
        // length of 0 places the caret at SelStart: 0 is before "a" and 4 is after "d".
        Integer SelStart, SelLength;  // in "abcd"
        bool EnterToTab;  // also dgAlwaysShowEditor for the caret tests
        bool ToGrid;      // posted to the grid and kept from the edit
    };
    const TCase cases[] = {
        {"Left inside the text stays in the edit", VK_LEFT, None, 2, 0, false, false},
        {"Left at the start stays when the editor does not always show", VK_LEFT, None, 0, 0, false, false},
        {"Left at the start goes to the grid", VK_LEFT, None, 0, 0, true, true},
        {"Home at the start goes to the grid", VK_HOME, None, 0, 0, true, true},
        {"Left with the whole text selected goes to the grid", VK_LEFT, None, 0, 4, false, true},
        {"Right at the end goes to the grid", VK_RIGHT, None, 4, 0, true, true},
        {"Right inside the text stays", VK_RIGHT, None, 1, 0, false, false},
        {"Right with the whole text selected goes to the grid", VK_RIGHT, None, 0, 4, false, true},
        {"Up with the whole text selected goes to the grid", VK_UP, None, 0, 4, false, true},
        {"Up with part selected stays", VK_UP, None, 1, 2, false, false},
        {"Down with nothing selected stays", VK_DOWN, None, 2, 0, false, false},
        {"PgUp always goes to the grid", VK_PRIOR, None, 2, 0, false, true},
        {"Insert always goes to the grid", VK_INSERT, None, 2, 0, false, true},
        {"End is never forwarded without Ctrl", VK_END, None, 0, 4, false, false},
        {"Alt+PgUp stays", VK_PRIOR, TShiftState{ssAlt}, 2, 0, false, false},
        {"Tab goes to the grid", VK_TAB, None, 2, 0, false, true},
        {"Enter stays without dgEnterToTab", VK_RETURN, None, 2, 0, false, false},
        {"Enter goes to the grid with dgEnterToTab", VK_RETURN, None, 2, 0, true, true},
        {"Ctrl+Home in an edit stays", VK_HOME, Ctrl, 2, 0, false, false},
        {"Ctrl+PgDn goes to the grid", VK_NEXT, Ctrl, 2, 0, false, true},
        {"Ctrl+Delete goes to the grid", VK_DELETE, Ctrl, 2, 0, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Make(false);
        Bind(People());
        // One flag turns on two options. dgAlwaysShowEditor lets Left, Home and Right leave from
        // the ends of the text, and dgEnterToTab lets Enter go to the grid. The rows for Left at
        // the start, with and without the flag, show the difference.
        if (c.EnterToTab) {
            Grid->SetKeyOptions(Grid->GetKeyOptions() + TkxDBGridKeyOptions{dgEnterToTab});
            Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgAlwaysShowEditor});
        }
        auto* edit = new TEdit(Form.get());
        // Being a child of the grid is what makes this edit a control in a cell. The hook stays
        // installed while the edit has the focus, unlike with an edit placed directly on the form,
        // as in the test above.
        edit->SetParent(Grid);
        edit->SetBounds(Grid->CellRect(2, 2).Left, Grid->CellRect(2, 2).Top, 60, 18);
        edit->SetText(u"abcd");
        std::vector<Word> seen;
        edit->OnKeyDown = [&](TObject*, Word& key, TShiftState) { seen.push_back(key); };
        edit->SetFocus();
        Pump();
        ASSERT_TRUE(kxGridKeyboardHookInstalled());
        edit->SetSelStart(c.SelStart);
        edit->SetSelLength(c.SelLength);
        Grid->Posted.clear();
        // Meant for the Ctrl+Delete row: the forwarded key makes the grid ask its delete question,
        // and an answer must be waiting by then.
        ScriptedDialogs().Answer(IDCANCEL);
        PressKey(c.Key, c.Shift);
        // Looks for the one key instead of comparing whole lists, so that other key messages, such
        // as the one for a held Ctrl, do not matter.
        const bool posted = std::find(Grid->Posted.begin(), Grid->Posted.end(), c.Key) != Grid->Posted.end();
        const bool editSaw = std::find(seen.begin(), seen.end(), c.Key) != seen.end();
        EXPECT_EQ(posted, c.ToGrid);
        // The key must arrive in exactly one place. If a forwarded key reached the edit as well,
        // it would act twice.
        EXPECT_EQ(editSaw, !c.ToGrid);
        delete edit;
    }
}

TEST_F(KxDBGridInputTest, ForwardedKeysMoveTheGrid) {
    Bind(People());
    PressKey(VK_DOWN);
    auto* edit = new TEdit(Form.get());
    edit->SetParent(Grid);
    edit->SetBounds(40, 40, 60, 18);
    edit->SetText(u"abcd");
    edit->SetFocus();
    Pump();
    // Up is forwarded when the whole text is selected, so without this line the key would stay in
    // the edit. The grid stood on record 2 and must end on record 1 with the focus back in the
    // grid itself.
    edit->SelectAll();
    PressKey(VK_UP);
    EXPECT_EQ(DS()->GetRecNo(), 1);
    EXPECT_TRUE(Grid->Focused());
}

TEST_F(KxDBGridInputTest, InADetailPanelOnlyTabStopsAtTheLastTabStop) {
    Bind(People());
    auto* panel = new TPanel(Form.get());
    panel->SetParent(Grid);
    panel->SetBounds(20, 40, 200, 60);
    auto* first = new TEdit(Form.get());
    first->SetParent(panel);
    first->SetBounds(2, 2, 80, 20);
    auto* last = new TEdit(Form.get());
    last->SetParent(panel);
    last->SetBounds(100, 2, 80, 20);
    last->SetFocus();
    Pump();
    // From here on the hook treats the edits as part of a detail panel. The flag is set after the
    // focus has moved, just before the keys that are tested.
    Grid->DetailFocused = true;
    PressKey(VK_TAB);
    // Tab at the panel's last tab stop is swallowed: the focus does not go back to the first edit,
    // nor out to the grid.
    EXPECT_TRUE(last->Focused());
    TypeText(u"x");
    EXPECT_EQ(last->GetText(), u"x");
    PressKey(VK_LEFT);
    // After "x" the caret stands at 1. A position of 0 shows that Left reached the edit, where
    // outside a detail panel the hook might have carried it to the grid.
    EXPECT_EQ(last->GetSelStart(), 0);
}

// ---- the in-place editor

class KxInplaceEditTest : public KxDBGridInputTest {
protected:
    // Opens the in-place editor on an empty Phone field of up to 12 characters, in a set of one
    // record. A mask line is split by tabs and starts with the field name; an empty argument adds
    // no line. Call it on a grid that is not yet bound, after Make and any switches, because it
    // binds the grid and opens the editor itself.
    void Open(const String& PictureLine, const String& RegexLine = String()) {
        TClientDataSet* ds = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Phone:String(12)"}, {u"1", u""}});
        if (!PictureLine.empty()) Grid->GetPictureMasks()->Add(PictureLine);
        if (!RegexLine.empty()) Grid->GetRegexMasks()->Add(RegexLine);
        Bind(ds);
        Grid->OnCheckValue = [this](TObject*, Boolean valid) { Checks.push_back(valid); };
        PressKey(VK_RIGHT);
        PressKey(VK_F2);
        ASSERT_TRUE(Grid->Editor());
        ASSERT_TRUE(Grid->Editor()->Focused());
        // Drops checks made while the editor opened, so that the list holds the results of the
        // test's own keys.
        Checks.clear();
    }
    std::vector<bool> Checks;
};

TEST_F(KxInplaceEditTest, APictureMaskChecksEveryKeystroke) {
    struct TCase {
        const char* Name;
        const char16_t* Typed;
        const char16_t* Text;
        // Literals count. After "1234" the mask has put in the hyphen, the text is "123-4" and the
        // caret stands at 5.
        Integer Caret;
        Integer Beeps;
        // One entry for a keystroke that was let in, true when the text then fills the mask.
        // "1234567" gives six times false and then true. In "12a" the refused letter adds no entry
        // and shows up as a beep instead.
        std::vector<bool> Checks;
    };
    const TCase cases[] = {
        {"digits fill in the literal", u"1234", u"123-4", 5, 0, {false, false, false, false}},
        {"a complete text is valid", u"1234567", u"123-4567", 8, 0, {false, false, false, false, false, false, true}},
        {"a refused letter at the end beeps and is not typed", u"12a", u"12", 2, 1, {false, false}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Make(false);
        Open(u"Phone\t###-####\tT\tT");
        // The count runs on from case to case, so the difference is compared.
        const Integer beeps = BeepCount();
        TypeText(c.Typed);
        EXPECT_EQ(Grid->Editor()->GetText(), c.Text);
        EXPECT_EQ(Grid->Editor()->GetSelStart(), c.Caret);
        EXPECT_EQ(BeepCount() - beeps, c.Beeps);
        EXPECT_EQ(Checks, c.Checks);
    }
}

TEST_F(KxInplaceEditTest, ThePublishedGridRetriesARefusedCharacterAfterABlank) {
    struct TCase {
        const char* Name;
        bool Published;
        bool NoRetry;  // switch 3
        const char16_t* Text;
        Integer Beeps;
    };
    const TCase cases[] = {
        {"the published grid tries again after a blank", true, false, u"1 2", 0},
        {"its switch 3 turns the retry off", true, true, u"1", 1},
        {"the engine alone does not retry", false, false, u"1", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Make(c.Published);
        // Must come after Make, which creates a new set of switches, and before typing. It has an
        // effect on a published grid; an engine grid would ignore it.
        if (c.NoRetry) Grid->SetPatch(3, Variant(true));
        Open(u"Phone\t# #\tT\tT");
        // A text without its literal (as a paste may leave it).
        DS()->Edit();
        Grid->Editor()->SetText(u"1");
        Grid->Editor()->SetSelStart(1);
        Grid->Editor()->SetSelLength(0);
        const Integer beeps = BeepCount();
        // Added directly, the 2 gives "12", which does not fit "# #". The published grid then
        // tries "1 2", which fits, and keeps that. Where there is no retry the key is refused with
        // one beep and the text stays "1".
        TypeText(u"2");
        EXPECT_EQ(Grid->Editor()->GetText(), c.Text);
        EXPECT_EQ(BeepCount() - beeps, c.Beeps);
    }
}

TEST_F(KxInplaceEditTest, KeysPastTheMaximumLengthAreNotCheckedAndLinksDoNotWrap) {
    Open(String(), u"Phone\t^[0-9]*$\tT\t");
    DS()->Edit();
    Grid->Editor()->SetText(u"123456789012");  // the field's 12 characters
    Grid->Editor()->SetSelStart(12);
    Checks.clear();
    // The letter would fail the digits-only expression and add a false entry. That the list stays
    // empty shows that the length limit stops the key before any check is made.
    TypeText(u"x");
    EXPECT_TRUE(Checks.empty());
    EXPECT_EQ(Grid->Editor()->GetText(), u"123456789012");
    // Word wrap follows dgWordWrap, but never for a link column.
    EXPECT_TRUE(Grid->Editor()->GetWordWrap());
    Grid->GetControlType()->Add(u"Phone;URL-Link");
    // The new control type takes effect in two steps: the column cache is rebuilt, and then the
    // editor is closed and opened again. dgWordWrap is on throughout, so the change to no wrapping
    // comes from the link type alone.
    Grid->InitCacheColInfo();
    Grid->HideEditor();
    Grid->ShowEditor();
    EXPECT_FALSE(Grid->Editor()->GetWordWrap());
}

TEST_F(KxInplaceEditTest, InsideTheTextARefusedCharacterIsTypedAndMarked) {
    kxInternational->GetValidationFeedback()->SetErrorForeColor(clRed);
    kxInternational->GetValidationFeedback()->SetErrorBackColor(clYellow);
    Open(u"Phone\t###\tT\tT");
    TypeText(u"123");
    Grid->Editor()->SetSelStart(1);
    Grid->Editor()->SetSelLength(0);
    Checks.clear();
    const Integer beeps = BeepCount();
    // The caret is at 1, inside "123", so the refused letter is let in and gives "1x23", with a
    // false check and the error colours but no beep. At the end of the text the same refusal drops
    // the key and beeps, as in APictureMaskChecksEveryKeystroke.
    TypeText(u"x");
    EXPECT_EQ(Grid->Editor()->GetText(), u"1x23");
    EXPECT_EQ(BeepCount(), beeps);
    EXPECT_EQ(Checks, (std::vector<bool>{false}));
    EXPECT_EQ(Grid->Editor()->GetFont()->GetColor(), clRed);
    EXPECT_EQ(Grid->Editor()->GetColor(), clYellow);
    // Backspace takes it out again: the colours come back.
    PressKey(VK_BACK);
    EXPECT_EQ(Grid->Editor()->GetText(), u"123");
    EXPECT_EQ(Grid->Editor()->GetFont()->GetColor(), clWindowText);
    EXPECT_EQ(Grid->Editor()->GetColor(), clWindow);
}

TEST_F(KxInplaceEditTest, ARegularExpressionMarksButNeverStopsAKey) {
    kxInternational->GetValidationFeedback()->SetErrorBackColor(clYellow);
    Open(String(), u"Phone\t^[0-9]*$\tT\tDigits only");
    // "1" matches and "1a" does not, yet the letter stays even though it stands at the end of the
    // text, where a picture mask would have dropped it.
    TypeText(u"1a");
    EXPECT_EQ(Grid->Editor()->GetText(), u"1a");
    EXPECT_EQ(Checks, (std::vector<bool>{true, false}));
    EXPECT_EQ(Grid->Editor()->GetColor(), clYellow);
    // Backspace leads to a new check as well: "1" matches again, and the normal background
    // returns.
    PressKey(VK_BACK);
    EXPECT_EQ(Grid->Editor()->GetText(), u"1");
    EXPECT_EQ(Grid->Editor()->GetColor(), clWindow);
}

TEST_F(KxInplaceEditTest, WithoutMasksTypingFiresNoCheck) {
    Open(String());
    TypeText(u"12ab");
    EXPECT_EQ(Grid->Editor()->GetText(), u"12ab");
    // Without a mask the event stays silent; it does not fire with true.
    EXPECT_TRUE(Checks.empty());
}

TEST_F(KxInplaceEditTest, APasteIntoAFreshEditorPutsTheRecordIntoEditing) {
    Open(String());
    Clipboard()->SetAsText(u"555-1234");
    // The paste is the first change in this editor. No key was typed before it, so the paste
    // itself has to put the record into editing, or the text could not be posted.
    PressKey(Word('V'), Ctrl);
    EXPECT_EQ(Grid->Editor()->GetText(), u"555-1234");
    EXPECT_EQ(DS()->GetState(), dsEdit);
    // Enter hands the editor's text over to the field, and Post then stores the record. In the
    // other order the pasted text would still be in the editor when the record is written.
    PressKey(VK_RETURN);
    DS()->Post();
    EXPECT_EQ(DS()->FieldByName(u"Phone")->GetAsString(), u"555-1234");
}

TEST_F(KxInplaceEditTest, APasteIntoAReadOnlyGridChangesNothing) {
    Open(String());
    // Made read-only with the editor already open, so the paste has to look at the grid's state at
    // that moment and cannot rely on a check made on opening.
    Grid->SetReadOnly(true);
    Clipboard()->SetAsText(u"zzz");
    PressKey(Word('V'), Ctrl);
    EXPECT_EQ(Grid->Editor()->GetText(), u"");
    EXPECT_EQ(DS()->GetState(), dsBrowse);
}

TEST_F(KxInplaceEditTest, ResetValidationColorsWithNoneRestoresBoth) {
    kxInternational->GetValidationFeedback()->SetErrorForeColor(clRed);
    kxInternational->GetValidationFeedback()->SetErrorBackColor(clYellow);
    Open(u"Phone\t###\tT\tT");
    // Applied twice on purpose: the second call finds the error colours already in place and must
    // not take them for the normal ones, or the reset below would bring back red and yellow.
    Grid->Editor()->ApplyValidationColors(false);
    Grid->Editor()->ApplyValidationColors(false);
    // clNone in one argument is enough to restore both original colours; the clGreen passed with
    // it is not used.
    Grid->Editor()->ResetValidationColors(clNone, clGreen);
    EXPECT_EQ(Grid->Editor()->GetFont()->GetColor(), clWindowText);
    EXPECT_EQ(Grid->Editor()->GetColor(), clWindow);
}

TEST_F(KxInplaceEditTest, AnEditorOwnedByAnotherControlIsRefused) {
    auto* edit = new TEdit(Form.get());
    // The editor needs a grid as its owner. Its constructor throws for another control instead of
    // going on with a wrong pointer.
    EXPECT_THROW(TkxInplaceEdit(edit, 0), EInvalidCast);
}

// ---- the mouse

TEST_F(KxDBGridInputTest, AClickMovesTheCellAndTheRecordWithOneCellChange) {
    Bind(People());
    Integer changes = 0;
    Grid->OnCellChanged = [&](TObject*) { ++changes; };
    // The click changes the record from 1 to 3 and the column from 0 to 2, yet CellChanged comes
    // once. A Tab that wraps to the next record, by contrast, reports it twice.
    Click(Grid, Centre(3, 3));
    EXPECT_EQ(DS()->GetRecNo(), 3);
    EXPECT_EQ(Grid->GetSelectedIndex(), 2);
    EXPECT_EQ(changes, 1);
    // A second click on the current cell, a while later, opens the editor.
    Clock::Advance(1000);
    Click(Grid, Centre(3, 3));
    EXPECT_TRUE(Grid->GetEditorMode());
}

TEST_F(KxDBGridInputTest, ARightToLeftGridFindsCellsFromItsRightEdge) {
    Bind(People());
    const Integer w = Grid->GetClientWidth();
    const TRect last = Grid->CellRect(Grid->GetColCount() - 1, 0);
    struct TProbe {
        const char* Name;
        Integer X, Y; // in the left-to-right layout
        TGridCoord Cell;
    };
    // A rectangle does not include its Right and Bottom, so a cell's last pixel is at Right - 1,
    // Bottom - 1. Points outside the cells are expected to give {-1, -1}.
    const TRect id = Grid->CellRect(1, 2), city = Grid->CellRect(3, 1);
    const std::vector<TProbe> probes = {
        {"the indicator's first pixel", 0, id.Top + 1, {0, 2}},
        {"a data cell's first pixel", id.Left, id.Top, {1, 2}},
        {"a data cell's last pixel", id.Right - 1, id.Bottom - 1, {1, 2}},
        {"the last column's middle", (city.Left + city.Right) / 2, city.Top + 2, {3, 1}},
        {"beyond the last column", last.Right + 4, city.Top + 2, {-1, -1}},
        {"below the last row", id.Left + 2, Grid->CellRect(1, Grid->GetRowCount() - 1).Bottom + 4, {-1, -1}},
    };
    for (const TProbe& p : probes) {
        SCOPED_TRACE(p.Name);
        // Run first in the left-to-right layout, so that a failure in the second pass points to
        // the mirroring and not to the probes.
        const TGridCoord ltr = Grid->MouseCoord(p.X, p.Y);
        EXPECT_EQ(ltr.X, p.Cell.X);
        EXPECT_EQ(ltr.Y, p.Cell.Y);
    }
    SetMiddleEastLocale(true);
    Grid->SetBiDiMode(bdRightToLeft);
    for (const TProbe& p : probes) {
        SCOPED_TRACE(p.Name);
        // The canvas mirrors the layout: logical x shows at w - 1 - x.
        const TGridCoord rtl = Grid->MouseCoord(w - 1 - p.X, p.Y);
        EXPECT_EQ(rtl.X, p.Cell.X);
        EXPECT_EQ(rtl.Y, p.Cell.Y);
    }
    // A click where the City cell of the third record shows makes it current.
    const TRect target = Grid->CellRect(3, 3);
    // CellRect still gives left-to-right coordinates after the switch, so x is mirrored by hand:
    // in a client width of 400, a logical 120 shows at 400 - 1 - 120 = 279.
    Click(Grid, TPoint{w - 1 - (target.Left + target.Right) / 2, (target.Top + target.Bottom) / 2});
    EXPECT_EQ(DS()->GetRecNo(), 3);
    EXPECT_EQ(Grid->GetSelectedIndex(), 2);
    // The locale setting is not part of the grid and would outlive it, so it is put back here.
    SetMiddleEastLocale(false);
}

TEST_F(KxDBGridInputTest, AClickTellsARichEditInTheCellTheClicksTime) {
    Bind(People());
    auto* rich = new TkxDBRichEdit(Form.get());
    rich->SetParent(Grid);
    // Placed left of the client area, so that the click lands on the grid's cell and not on the
    // edit.
    rich->SetBounds(-100, 0, 40, 18);
    Grid->SetCurrentCustomEdit(rich);
    // The property starts at 0. Moving the clock on gives the click a time other than 0, without
    // which the check below could not tell a set value from an untouched one.
    Clock::Advance(5000);
    Click(Grid, Centre(2, 2));
    EXPECT_EQ(rich->GetClickTime(), Integer(GetMessageTime()));
    EXPECT_NE(rich->GetClickTime(), 0);
    // Taken back before the form destroys the grid and the edit, so the grid is not left with a
    // pointer to a deleted control.
    Grid->SetCurrentCustomEdit(nullptr);
}

TEST_F(KxDBGridInputTest, TitleButtonsClickOnceOnReleaseAndNotAfterADrag) {
    Bind(People());
    Grid->SetTitleButtons(true);
    std::vector<String> clicked;
    Grid->OnTitleButtonClick = [&](TObject*, const String& name) { clicked.push_back(name); };
    // The mouse helpers take screen points, while Click on the fixture takes client points and
    // needs no conversion.
    const TPoint title = Grid->ClientToScreen(Centre(2, 0));
    test::MouseMove(title);
    test::MouseDown(title);
    // Handles the press while the button is still down, to show that pressing alone does not fire
    // the click.
    test::ProcessInput();
    EXPECT_TRUE(clicked.empty());
    test::MouseUp(title);
    Pump();
    EXPECT_EQ(clicked, (std::vector<String>{u"Name"}));
    // Released on another cell: nothing.
    test::MouseDown(title);
    test::MouseUp(Grid->ClientToScreen(Centre(3, 0)));
    Pump();
    EXPECT_EQ(clicked.size(), 1u);
    // Dragged to another column: a column move, no click.
    clicked.clear();
    test::DragTo(title, Grid->ClientToScreen(Centre(3, 0)));
    Pump();
    EXPECT_TRUE(clicked.empty());
    // Name was dragged from grid column 2 to 3, so City moved up to take its place at index 1.
    EXPECT_EQ(Grid->GetColumn(1)->GetFieldName(), u"City");
}

TEST_F(KxDBGridInputTest, ADoubleClickOnATitleBorderSizesTheColumnToItsText) {
    TClientDataSet* ds = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(60)"},
                                                         {u"1", u"a rather long name here"},
                                                         {u"2", u"b"}});
    // Starts too narrow for the longer name, so the double click has something to change.
    ds->FieldByName(u"Name")->SetDisplayWidth(3);
    Bind(ds);
    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgDblClickColSizing});
    Integer dbl = 0;
    Grid->OnDblClick = [&](TObject*) { ++dbl; };
    const TRect r = Grid->CellRect(2, 0);
    // One pixel past the right edge lies on the border behind the Name column, which is the place
    // to take hold of it.
    test::DoubleClick(Grid->GetHandle(), TPoint{r.Right + 1, (r.Top + r.Bottom) / 2});
    Pump();
    // Measures with the grid's own font, whatever font the last painting left in the canvas.
    Grid->GetCanvas()->GetFont()->Assign(Grid->GetFont());
    const Integer zero = Grid->GetCanvas()->TextWidth(u"0");
    const Integer wanted = Grid->GetCanvas()->TextWidth(u"a rather long name here") + 4;
    // The width is set in characters, so the pixels are divided by the width of "0" and rounded
    // down: a text of 150 pixels plus 4, with a zero 7 wide, gives 154 / 7 = 22.
    EXPECT_EQ(ds->FieldByName(u"Name")->GetDisplayWidth(), wanted / zero);
    // A double click that sizes a column is used up by the sizing and is not passed on to
    // OnDblClick.
    EXPECT_EQ(dbl, 0);
}

TEST_F(KxDBGridInputTest, EachWheelNotchMovesOneRecord) {
    Bind(test::BuildNumbered(Form.get(), 10));
    test::MouseMove(Grid->ClientToScreen(Centre(1, 2)));
    // A negative delta goes forward: three notches from record 1 lead to record 4, and the one
    // positive notch after that leads back to 3.
    test::Wheel(-3 * WHEEL_DELTA);
    Pump();
    EXPECT_EQ(DS()->GetRecNo(), 4);
    test::Wheel(WHEEL_DELTA);
    Pump();
    EXPECT_EQ(DS()->GetRecNo(), 3);
}

TEST_F(KxDBGridInputTest, APanMovesTheRecordsByWholeRows) {
    // Sixty records leave room for a whole page, so the end of the set does not cut the move
    // short.
    Bind(test::BuildNumbered(Form.get(), 60));
    auto pan = [this](TPoint At, bool Begin) {
        TGestureEventInfo info;
        info.GestureID = igiPan;
        info.Location = At;
        // The flag marks the start of a pan, from which the distance moved is counted. The calls
        // that follow leave it out.
        if (Begin) info.Flags.Include(gfBegin);
        bool handled = false;
        Grid->DoGesture(info, handled);
        return handled;
    };
    const Integer row = Grid->GetRowHeights(1);
    EXPECT_FALSE(pan({50, 150}, true));
    pan({50, 150 - row}, false);
    EXPECT_EQ(DS()->GetRecNo(), 1) << "without TouchPan nothing moves";
    Grid->SetTouchPan(true);
    pan({50, 150}, true);
    // Half a row is reported as handled although nothing moves yet: the distance is too short to
    // count but still belongs to the pan.
    EXPECT_TRUE(pan({50, 150 - row / 2}, false));
    EXPECT_EQ(DS()->GetRecNo(), 1) << "less than a row";
    // The finger is now one pixel more than a row above its start, which is enough to count as a
    // whole row.
    pan({50, 150 - row - 1}, false);
    // A finger moving up moves by the rows shown below the current one.
    EXPECT_EQ(DS()->GetRecNo(), 1 + Grid->GetDataLink()->GetBufferCount());
}

TEST_F(KxDBGridInputTest, LinksOpenOnlyForWebAndMailAddresses) {
    struct TCase {
        const char16_t* Value;
        const char16_t* Opened;  // null: nothing handed to the shell
        // A refused address raises an exception, so the user is told, and nothing goes to the
        // shell.
        bool Raises;
    };
    const TCase cases[] = {
        {u"Home#https://example.org/a", u"https://example.org/a", false},
        {u"http://example.org", u"http://example.org", false},
        {u"ann@example.org", u"MailTo:ann@example.org", false},
        {u"mailto:bob@example.org", u"mailto:bob@example.org", false},
        {u"Tool#/usr/bin/xterm", nullptr, true},
        {u"file:///etc/passwd", nullptr, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Value));
        ScriptedDialogs().Clear();
        Make(false);
        TClientDataSet* ds = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Link:String(60)"}, {u"1", u"x"}});
        ds->Edit();
        ds->FieldByName(u"Link")->SetAsString(c.Value);
        ds->Post();
        Grid->GetControlType()->Add(u"Link;URL-Link");
        Bind(ds);
        Grid->InitCacheColInfo();
        Integer errors = 0;
        Application->OnException = [&](TObject*, Exception*) { ++errors; };
        // The record of opened links grows from case to case, so the size before the click is what
        // the new size is compared with.
        const size_t before = ShellExecutesRecorded().size();
        Click(Grid, Centre(2, 1));
        const auto& opened = ShellExecutesRecorded();
        if (c.Opened) {
            ASSERT_EQ(opened.size(), before + 1);
            EXPECT_EQ(opened.back().File, c.Opened);
            EXPECT_EQ(opened.back().Operation, u"OPEN");
        } else {
            EXPECT_EQ(opened.size(), before);
        }
        // The exception does not come back out of Click; it ends in Application->OnException,
        // which counts it.
        EXPECT_EQ(errors, c.Raises ? 1 : 0);
        // The handler refers to a variable of this pass and must be taken off before that variable
        // goes out of scope.
        Application->OnException = nullptr;
    }
}

TEST_F(KxDBGridInputTest, OnURLOpenMayRewriteOrStopALink) {
    TClientDataSet* ds = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Link:String(60)"}, {u"1", u"Tool#run"}});
    Grid->GetControlType()->Add(u"Link;URL-Link");
    Bind(ds);
    Grid->InitCacheColInfo();
    Boolean stop = false;
    Grid->OnURLOpen = [&](TObject*, String& link, TField*, Boolean& useDefault) {
        // The handler gets the part after the #, here "run", and the link as it leaves the handler
        // is the one that is opened.
        link = u"https://example.org/" + link;
        useDefault = !stop;
    };
    Click(Grid, Centre(2, 1));
    ASSERT_EQ(ShellExecutesRecorded().size(), 1u);
    EXPECT_EQ(ShellExecutesRecorded()[0].File, u"https://example.org/run");
    // The handler holds this variable by reference, so the second click sees the change and sets
    // useDefault to false. The count then stays at 1.
    stop = true;
    Click(Grid, Centre(2, 1));
    EXPECT_EQ(ShellExecutesRecorded().size(), 1u);
}

TEST_F(KxDBGridInputTest, AFailedOpenIsReported) {
    TClientDataSet* ds =
        test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Link:String(60)"}, {u"1", u"https://example.org"}});
    Grid->GetControlType()->Add(u"Link;URL-Link");
    Bind(ds);
    Grid->InitCacheColInfo();
    // Stands in for a shell that cannot open the link. The failure must lead to a message that
    // names the link, not pass in silence.
    SetShellOpener([](const TShellExecuteRecord&) { return false; });
    String message;
    Application->OnException = [&](TObject*, Exception* e) { message = e->Message(); };
    Click(Grid, Centre(2, 1));
    EXPECT_EQ(message, u"The link \"https://example.org\" could not be opened");
    Application->OnException = nullptr;
    // The opener is set for the whole program. Left in place, it would make links fail in later
    // tests too.
    SetShellOpener(nullptr);
}

TEST_F(KxDBGridInputTest, DraggingARowBorderSetsTheRowHeightPercent) {
    Make(true);
    Bind(People());
    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgRowResize});
    const Integer row = Grid->GetRowHeights(1);
    const TRect r = Grid->CellRect(0, 1);
    // Takes the lower border of the first data row, inside the indicator column, and pulls it down
    // by one more row height. The row is then about twice as high, near 200 percent; the check
    // asks for more than 150, so borders and rounding do not matter.
    test::DragTo(Grid->ClientToScreen(TPoint{4, r.Bottom}), Grid->ClientToScreen(TPoint{4, r.Bottom + row}));
    Pump();
    EXPECT_GT(Grid->GetRowHeightPercent(), 150);
    EXPECT_EQ(Grid->GetMinRowHeightPercent(), 100);
}

TEST_F(KxDBGridInputTest, AColumnBorderDragReportsTheColumnToThePublishedGrid) {
    Make(true);
    Bind(People());
    std::vector<Integer> reported;
    Grid->OnColWidthChanged = [&](TObject*, Integer col) { reported.push_back(col); };
    const TRect r = Grid->CellRect(1, 0);
    test::DragTo(Grid->ClientToScreen(TPoint{r.Right, 5}), Grid->ClientToScreen(TPoint{r.Right + 30, 5}));
    Pump();
    // The drag is reported once, with the grid column, where ID is 1 because the indicator is
    // column 0. Switch 2 then holds the same number.
    EXPECT_EQ(reported, (std::vector<Integer>{1}));
    EXPECT_EQ(Grid->PatchInteger(2), 1);
}

// ---- controls named by control-type lines

TEST_F(KxDBGridInputTest, ControlTypeLinesFindTheirControlsByName) {
    auto* phone = new TEdit(Form.get());
    phone->SetName(u"PhoneEdit");
    auto* frame = new TFrame(Form.get());
    frame->SetName(u"Frame1");
    auto* inFrame = new TEdit(frame);
    inFrame->SetName(u"CityEdit");
    // The module has no owner, so the form does not delete it and the test has to do so at the
    // end. Its controls are found by the module's name in front of the dot.
    auto* module = new TDataModule(nullptr);
    module->SetName(u"Module1");
    auto* inModule = new TEdit(module);
    inModule->SetName(u"ModuleEdit");
    TClientDataSet* ds = test::BuildDataSet(module, {{u"ID:Integer", u"Name:String(20)", u"City:String(20)"},
                                                     {u"1", u"Ann", u"Oslo"}});
    Grid->GetControlType()->SetText(u"Name;CustomEdit;PhoneEdit;T\nCity;CustomEdit;Frame1.CityEdit\n"
                                    u"ID;CustomEdit;Missing\n");
    Bind(ds);
    EXPECT_EQ(Grid->GetComponent(u"PhoneEdit"), phone);
    EXPECT_EQ(Grid->GetComponent(u"Frame1.CityEdit"), inFrame);
    EXPECT_EQ(Grid->GetComponent(u"Module1.ModuleEdit"), inModule);
    // A name that ends at the dot gives null; it does not fall back to the frame itself.
    EXPECT_EQ(Grid->GetComponent(u"Frame1."), nullptr);
    EXPECT_EQ(Grid->GetComponent(u"Module1.Nothing"), nullptr);
    Source->SetName(u"Source1");
    EXPECT_EQ(Grid->GetComponent(u"Source1"), nullptr);  // not a windowed control
    TWinControl* found = nullptr;
    EXPECT_TRUE(Grid->IsCustomEditCell(2, 1, found));
    EXPECT_EQ(found, phone);
    EXPECT_TRUE(Grid->IsCustomEditCell(3, 1, found));
    EXPECT_EQ(found, inFrame);
    // The line for ID names a control that does not exist, so the cell counts as an ordinary one.
    EXPECT_FALSE(Grid->IsCustomEditCell(1, 1, found));
    // The cache keeps what was found; a line without its control loses its type.
    Grid->InitCacheColInfo();
    EXPECT_EQ(Grid->GetCacheColInfo(2)->CustomControl, phone);
    EXPECT_TRUE(Grid->GetCacheColInfo(2)->AlwaysPaints);
    EXPECT_EQ(Grid->GetCacheColInfo(1)->ControlType, u"");
    // The field name matches exactly, letter case included.
    Grid->GetControlType()->SetText(u"name;CustomEdit;PhoneEdit\n");
    EXPECT_FALSE(Grid->IsCustomEditCell(2, 1, found));
    // The line below matches again, and ecoSearchOwnerForm stays in the set, so the lookup itself
    // could succeed. ecoDisableCustomControls is what makes the answer false.
    Grid->SetEditControlOptions({ecoSearchOwnerForm, ecoDisableCustomControls});
    Grid->GetControlType()->SetText(u"Name;CustomEdit;PhoneEdit\n");
    EXPECT_FALSE(Grid->IsCustomEditCell(2, 1, found));
    // The data set belongs to the module, so the source has to let go of it before the module is
    // deleted.
    Source->SetDataSet(nullptr);
    delete module;
}

// ---- switches, geometry and the smaller faults

TEST_F(KxDBGridInputTest, SwitchesReadAsTheirDefaultsInTheEngine) {
    EXPECT_FALSE(Grid->IsPublishedGrid());
    for (Integer i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        // Switches 2, 6 and 7 hold integers and start at 0. The others are Boolean and start as
        // false, except switch 9, which starts as true.
        const bool integer = i == 2 || i == 6 || i == 7;
        if (integer) {
            EXPECT_EQ(Grid->PatchInteger(i), 0);
        } else {
            EXPECT_EQ(Grid->PatchBoolean(i), i == 9);
        }
    }
    Grid->SetPatch(3, Variant(true));
    // The engine takes the call without an error but keeps reading the default. The same call on
    // the published grid below does have an effect.
    EXPECT_FALSE(Grid->PatchBoolean(3));
    // Numbers run from 0 to 14, so 15 is the first one out of range.
    EXPECT_THROW(Grid->GetPatch(15), EListError);
    Make(true);
    ASSERT_EQ(Grid->Patch.size(), 15u);
    Grid->SetPatch(3, Variant(true));
    EXPECT_TRUE(Grid->PatchBoolean(3));
}

TEST_F(KxDBGridInputTest, ThePublishedGridKeepsTheCellLastReportedAndReportsAFieldOnce) {
    Make(true);
    Bind(People());
    std::vector<String> changed;
    Grid->OnFieldChanged = [&](TObject*, TField* f) { changed.push_back(f->GetFieldName()); };
    PressKey(VK_DOWN);
    PressKey(VK_RIGHT);
    // The current cell is now Name on record 2, which is column 2 and row 2 of the grid, so both
    // switches read 2.
    EXPECT_EQ(Grid->PatchInteger(6), 2);
    EXPECT_EQ(Grid->PatchInteger(7), 2);
    PressKey(VK_F2);
    TypeText(u"x");
    PressKey(VK_RETURN);
    EXPECT_EQ(DS()->FieldByName(u"Name")->GetAsString(), u"Bobx");
    // Several steps lead to the change, F2, the typed letter and Enter, but the field is reported
    // once.
    EXPECT_EQ(changed, (std::vector<String>{u"Name"}));
    EXPECT_TRUE(Grid->PatchBoolean(0));
}

TEST_F(KxDBGridInputTest, TitleSearchAndDataCellRectangles) {
    Bind(People());
    const TRect cell = Grid->CellRect(1, 1);
    EXPECT_EQ(cell.Width(), Grid->GetColWidths(1));
    EXPECT_EQ(cell.Height(), Grid->GetDefaultRowHeight());
    Grid->SetShowSearchRow(true);
    const TRect title = Grid->TitleCellRect(1, 0, true);
    const TRect search = Grid->SearchCellRect(1, 0);
    // With the search row on, row 0 is split in two: the title above, and below it the search
    // cell, which starts where the title ends and reaches down to the bottom of the row.
    EXPECT_EQ(search.Top, title.Bottom);
    EXPECT_EQ(search.Bottom, Grid->CellRect(1, 0).Bottom);
    EXPECT_EQ(search.Height(), Grid->GetSearchRowHeight());
    // A click on a search cell opens the search editor there.
    Click(Grid, TPoint{(search.Left + search.Right) / 2, (search.Top + search.Bottom) / 2});
    ASSERT_TRUE(Grid->GetSearchEditor());
    EXPECT_TRUE(Grid->GetSearchMode());
    EXPECT_TRUE(Grid->GetSearchEditor()->Focused());
    TypeText(u"An");
    PressKey(VK_TAB);
    // The index does not count the indicator, so 1 is Name. Tab moved the search editor there from
    // ID and left the typed text with the ID column as its search value.
    EXPECT_EQ(Grid->GetSearchEditor()->Column, 1);
    EXPECT_EQ(Grid->ColumnByName(u"ID")->GetSearchValue(), u"An");
}

TEST_F(KxDBGridInputTest, UnderACustomStyleTheScrollBarIsHitOnlyOnTheBar) {
    Bind(test::BuildNumbered(Form.get(), 50));
    TStyleManager::SetStyle(u"Velmora Slate");
    Pump();
    const TRect bar = GetScrollRect(Grid, true);
    ASSERT_FALSE(bar.IsEmpty());
    // The bar lies outside the client area, so its hits are decided by the hit test and not by the
    // grid's own mouse handling.
    EXPECT_GE(bar.Left, Grid->GetClientWidth());
    auto hit = [this](TPoint Client) {
        // WM_NCHITTEST carries screen coordinates.
        const TPoint p = Grid->ClientToScreen(Client);
        return SendMessage(Grid->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(p.X, p.Y));
    };
    EXPECT_EQ(hit(TPoint{(bar.Left + bar.Right) / 2, (bar.Top + bar.Bottom) / 2}), HTVSCROLL);
    EXPECT_EQ(hit(TPoint{20, 40}), HTCLIENT);
    // There may be no horizontal bar at all; if there is one, it must lie below the client area.
    EXPECT_TRUE(GetScrollRect(Grid, false).IsEmpty() || GetScrollRect(Grid, false).Top >= Grid->GetClientHeight());
}

TEST_F(KxDBGridInputTest, TitleGlyphsFollowTheSortOrderWhenTheTitleMenuIsOn) {
    TClientDataSet* ds = People();
    ds->SetIndexFieldNames(u"Name");
    Bind(ds);
    TkxTitleMenuAttributes* menu = Grid->GetTitleMenuAttributes();
    EXPECT_FALSE(menu->TitleMenuEnabled());
    menu->SetMenuEnabled(true);
    EXPECT_TRUE(menu->TitleMenuEnabled());
    auto glyph = [&](const String& Name) {
        // Uses new attributes for a call, so one title's result cannot carry over to the next.
        TkxTitleImageAttributes a;
        Grid->UpdateTitleImageIndex(a, ds->FieldByName(Name));
        return a.ImageIndex;
    };
    EXPECT_EQ(glyph(u"Name"), 1);  // sorted ascending
    EXPECT_EQ(glyph(u"City"), 0);  // the drop-down mark
    // The handler's answer replaces the data set's index: City, descending, now has glyph 2, and
    // Name drops to the plain mark although the index still names it.
    Grid->OnQuerySortField = [](TObject*, String& field, Boolean& descending) {
        field = u"City";
        descending = true;
    };
    EXPECT_EQ(glyph(u"City"), 2);
    EXPECT_EQ(glyph(u"Name"), 0);
    Grid->OnCanShowTitleDropDown = [](TObject*, const String& name, Boolean& can) { can = name != u"ID"; };
    // -1 stands for no glyph: the handler refused the drop-down for ID, and ID is not the sorted
    // field.
    EXPECT_EQ(glyph(u"ID"), -1);
    // MenuEnabled is still true here. The options count as well, and sfoCreateIndexes alone gives
    // the menu nothing that would enable it.
    menu->SetOptions({sfoCreateIndexes});
    EXPECT_FALSE(menu->TitleMenuEnabled());
}

TEST_F(KxDBGridInputTest, TheHighlightColourFollowsTheActiveRecordColour) {
    EXPECT_EQ(Grid->GetHighlightColor(), clHighlight);
    // With no such colour set, the system highlight is used, as the line above shows.
    Grid->GetPaintOptions()->SetActiveRecordColor(clAqua);
    EXPECT_EQ(Grid->GetHighlightColor(), clAqua);
}

TEST_F(KxDBGridInputTest, AGridLoadedDoubleBufferedBuffersItself) {
    Grid->SetDoubleBuffered(true);
    // Called directly, as streaming would do at the end of loading. It takes the flag back, so a
    // value read from a form does not stay in force.
    Grid->Loaded();
    EXPECT_FALSE(Grid->GetDoubleBuffered());
}

TEST_F(KxDBGridInputTest, IndicatorColourTypesPickTheGlyphColour) {
    Grid->SetIndicatorColor(icYellow);
    EXPECT_EQ(Grid->GetIndicatorIconColor(), clYellow);
    Grid->SetIndicatorColor(icBlack);
    EXPECT_EQ(Grid->GetIndicatorIconColor(), clBlack);
}

TEST_F(KxDBGridInputTest, AnIndicatorButtonGoesWithItsGrid) {
    auto* button = new TkxIButton(Form.get());
    button->SetParent(Grid);
    Grid->SetIndicatorButton(button);
    button->SetBounds(5, 5, 20, 18);
    // The button does not keep the place it was given: 5, 5 becomes 0, 0, the corner of the grid.
    EXPECT_EQ(button->GetLeft(), 0);
    EXPECT_EQ(button->GetTop(), 0);
    std::vector<TComponent*> before;
    for (Integer i = 0; i < Form->GetComponentCount(); ++i) before.push_back(Form->GetComponents(i));
    delete Grid;
    Grid = nullptr;
    // The form owns both the grid and the button. Deleting the grid takes the button along, so the
    // form has two components fewer.
    EXPECT_EQ(Form->GetComponentCount(), Integer(before.size()) - 2);
    Make(false);
}

} // namespace
} // namespace velmora

// The lookup list and the lookup combo against two client datasets (orders
// and customers), the pack's table and the engine's SQLite tables: field
// resolution, the duplicate-source checks, the value against the edited
// record, writing one to three lookup values back, calculated lookup
// fields, and typed searches on the virtual clock.
#include "lookup/kxdblook.h"

#include "datasets/kxtable.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/forms.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/dbengine/dbtables.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"
#include "platform/windows/timercomponent.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/tempfiles.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Turns UTF-8 test text into the platform's String. The case tables keep plain const char*
// entries, which SCOPED_TRACE can print as they are, and pass them through here at the moment of
// comparison.
String S(const std::string& Text) { return Utf8ToString(Text); }

// Two datasets stand against each other in this fixture: Customers is looked up in, Orders is the
// one edited. The form owns them, the data sources and the combos, so the raw pointers below stay
// valid until TearDown resets the form, or until a test deletes an object itself.
class LookupComboTest : public test::ControlsTest {
protected:
    // The base fixture and the form come first because everything after them is created with the
    // form as owner. The three orders cover three situations: two different customers (2 and 3),
    // and a record whose CustNo is null, for which the combo has to show nothing. CustSrc is a
    // second source on Customers, needed for the duplicate-source checks.
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 500, 300)));
        Customers = Make(Form.get(), false);
        Orders = test::BuildDataSet(Form.get(), {{u"OrderNo:Integer", u"CustNo:Integer", u"City:String(10)",
                                                  u"Region:String(2)"},
                                                 {u"100", u"2", u"Rome", u"IT"},
                                                 {u"101", u"3", u"Lima", u"PE"},
                                                 {u"102", u"null", u"", u""}});
        CustSrc = new TDataSource(Form.get());
        CustSrc->SetDataSet(Customers);
        OrderSrc = new TDataSource(Form.get());
        OrderSrc->SetDataSet(Orders);
    }
    // The order matters. The form goes first because it owns the tables that work on the database
    // files, then the sessions are reset, and the folder with the files is removed last, when
    // nothing made by the test should still be using them.
    void TearDown() override {
        Form.reset();
        ResetSessions();
        PackFolder.reset();
        ControlsTest::TearDown();
    }
    // Customers (CustNo, Name, City, Region) as a SQLite file of a folder
    // the fixture keeps.
    String CustomersFile(const char* Name) {
        // The folder is made on the first call and shared by later ones, so a test that needs no
        // file pays nothing. Name must be new within the test: the plain CREATE TABLE below would
        // fail on a file that already has the table.
        if (!PackFolder) PackFolder = std::make_unique<test::TTempFolder>("velmora-lookup-pack");
        const String file = S(PackFolder->File(Name));
        TDatabase* db = Session()->OpenDatabase(file);
        db->Execute(u"CREATE TABLE Customers (CustNo INTEGER, Name VARCHAR(20), City VARCHAR(10), Region VARCHAR(2))");
        db->Execute(u"INSERT INTO Customers VALUES (1,'Adams','Oslo','NO'), (2,'Smith','Rome','IT'), "
                    u"(3,'Jones','Lima','PE'), (4,'Smyth','Oslo','NO')");
        return file;
    }
    // The customers as the pack's table.
    TDataSet* PackCustomers() {
        // The counter is raised before use, giving pack1.db, pack2.db and so on, so one test can
        // ask for several pack tables without a name clash. The temporary string behind c_str()
        // lives until CustomersFile has returned.
        const String file = CustomersFile(("pack" + std::to_string(++PackCount) + ".db").c_str());
        auto* t = new TkxTable(Form.get());
        t->SetDatabaseName(file);
        t->SetTableName(u"Customers");
        t->Open();
        return t;
    }
    // The customers as a plain client dataset.
    static TClientDataSet* Make(TComponent* Owner, bool /*unused*/) {
        // The rows are the same four as in CustomersFile and EngineCustomers. Tests that run over
        // several kinds of table expect identical answers from each, so a changed row has to be
        // changed in all three places.
        TClientDataSet* t = new TClientDataSet(Owner);
        t->GetFieldDefs()->Add(u"CustNo", ftInteger, 0);
        t->GetFieldDefs()->Add(u"Name", ftString, 20);
        t->GetFieldDefs()->Add(u"City", ftString, 10);
        t->GetFieldDefs()->Add(u"Region", ftString, 2);
        t->CreateDataSet();
        test::AppendRows(t, {{u"1", u"Adams", u"Oslo", u"NO"},
                             {u"2", u"Smith", u"Rome", u"IT"},
                             {u"3", u"Jones", u"Lima", u"PE"},
                             {u"4", u"Smyth", u"Oslo", u"NO"}});
        // Leaves the cursor on Adams, wherever appending the rows has put it, so tests start from
        // a known record.
        t->First();
        return t;
    }
    // Builds a combo in the order the lookup needs: the Selected line and the table first, then
    // the lookup field, whose names are resolved against that table. In a Selected line the text
    // before the first TAB names the display field, here Name.
    TkxDBLookupCombo* Combo(TDataSet* Lookup, const String& LookupField, bool Bound) {
        auto* c = new TkxDBLookupCombo(Form.get());
        c->SetBounds(10, 10, 200, 25);
        c->SetParent(Form.get());
        c->GetSelected()->Add(u"Name\t20\tName");
        c->SetLookupTable(Lookup);
        c->SetLookupField(LookupField);
        // Binding comes last, so the value and display fields are already resolved when the edited
        // record's CustNo arrives. Unbound, the combo keeps a value of its own, which the tests
        // set with SetValue, by typing or by a pick.
        if (Bound) {
            c->SetDataSource(OrderSrc);
            c->SetDataField(u"CustNo");
        }
        Pump();
        return c;
    }
    std::unique_ptr<TForm> Form;
    TClientDataSet* Customers = nullptr;
    TClientDataSet* Orders = nullptr;
    TDataSource* CustSrc = nullptr;
    TDataSource* OrderSrc = nullptr;
    // Null until CustomersFile is first called; TearDown relies on reset() doing nothing on a null
    // pointer.
    std::unique_ptr<test::TTempFolder> PackFolder;
    Integer PackCount = 0;
};

// ---- published members

TEST_F(LookupComboTest, EveryPublishedNameAnswersByName) {
    // The names are looked up as text at run time, so a renamed or unpublished property still
    // compiles and shows up here as a null property info. The checks use EXPECT, so one run
    // reports all the missing names, each with its own text.
    const std::vector<const char16_t*> combo = {
        u"Controller", u"DisableThemes", u"ControlInfoInDataset", u"ControlType", u"DropDownAlignment",
        u"Selected", u"DataField", u"DataSource", u"LookupTable", u"LookupField", u"Options", u"Style",
        u"DropDownCount", u"DropDownWidth", u"ButtonStyle", u"ButtonEffects", u"Navigator", u"Frame",
        u"ButtonWidth", u"ButtonGlyph", u"ImageList", u"ReadOnly", u"AutoDropDown", u"ShowButton",
        u"SeqSearchOptions", u"OrderByDisplay", u"SearchDelay", u"UseTFields", u"PreciseEditRegion",
        u"AllowClearKey", u"ShowMatchText", u"Picture", u"OnBeforeDropDown", u"OnDropDown", u"OnCloseUp",
        u"OnNotInList", u"OnPerformCustomSearch", u"OnMouseEnter", u"OnMouseLeave", u"Align", u"AutoSelect",
        u"BevelKind", u"CharCase", u"Ctl3D", u"ImeMode", u"MaxLength", u"StyleElements", u"Touch", u"OnGesture",
        u"OnChange", u"OnKeyPress", u"OnMouseUp"};
    const std::vector<const char16_t*> list = {
        u"Selected", u"LookupTable", u"DataField", u"DataSource", u"LookupField", u"Options", u"OnClick",
        u"ReadOnly", u"Align", u"BorderStyle", u"Color", u"Ctl3D", u"DragMode", u"ParentCtl3D", u"TabStop",
        u"OnDblClick", u"OnKeyUp"};
    TkxDBLookupCombo* c = Combo(Customers, u"CustNo", false);
    for (const char16_t* name : combo) EXPECT_NE(GetPropInfo(c, name), nullptr) << StringToUtf8(name);
    for (const char16_t* name : list) EXPECT_NE(GetPropInfo(c->GetGrid(), name), nullptr) << StringToUtf8(name);
    EXPECT_NE(GetPropInfo(c->GetGrid(), u"ControlType"), nullptr);
    // The glyph is stored only for a custom button.
    EXPECT_FALSE(IsStoredProp(c, u"ButtonGlyph"));
    // Changing the button style alone turns the answer from not stored to stored; no glyph is
    // assigned in between.
    c->SetButtonStyle(cbsCustom);
    EXPECT_TRUE(IsStoredProp(c, u"ButtonGlyph"));
    // Defaults as constructed.
    EXPECT_EQ(c->GetDropDownCount(), 8);
    EXPECT_EQ(c->GetSeqSearchOptions(), TkxSeqSearchOptions{ssoEnabled});
    EXPECT_TRUE(c->GetOrderByDisplay());
    EXPECT_TRUE(c->GetUseTFields());
    // Milliseconds. The typing tests advance the virtual clock by 250 because of this default, so
    // a longer default would leave their search pending.
    EXPECT_EQ(c->GetTimer()->GetInterval(), 200u);
    EXPECT_EQ(c->GetDropDownGridOptions()->GetTitleLines(), 1);
    EXPECT_EQ(c->GetDropDownGridOptions()->GetColor(), clWindow);
    EXPECT_EQ(c->Patch.size(), 2u);
    EXPECT_FALSE(c->GetGrid()->GetVisible());
    EXPECT_FALSE(c->GetGrid()->GetTabStop());
}

// ---- resolving the fields

TEST_F(LookupComboTest, LookupFieldAndSelectedResolveTheValueAndDisplayFields) {
    // Count is the position of the last name that resolved, not the number of resolved fields.
    // "CustNo;Nope;Region" gives 3 with the second field null, since Region keeps its third place,
    // while "CustNo;City;Nope" gives 2.
    struct Case {
        const char* LookupField;
        const char16_t* FirstSelected;  // nullptr: Selected stays empty
        const char* Value2;             // "" for none
        const char* Value3;
        const char* Display;
        Integer Count;
    };
    const Case cases[] = {
        {"CustNo", u"Name\t20\tName", "", "", "Name", 1},
        {"CustNo;City", u"Name\t20\tName", "City", "", "Name", 2},
        {"CustNo;City;Region", u"Name\t20\tName", "City", "Region", "Name", 3},
        // Unknown second or third names leave that field out, without error.
        {"CustNo;Nope;Region", u"Name\t20\tName", "", "Region", "Name", 3},
        {"CustNo;City;Nope", u"Name\t20\tName", "City", "", "Name", 2},
        // A line without TAB names no field: the value field is shown.
        {"CustNo", u"Name", "", "", "CustNo", 1},
        {"CustNo", nullptr, "", "", "CustNo", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.LookupField);
        auto* combo = new TkxDBLookupCombo(Form.get());
        combo->SetParent(Form.get());
        // The line is added before the table and the lookup field are set, so it is already there
        // when they are resolved. A null entry skips the Add, because an empty Selected is a case
        // of its own.
        if (c.FirstSelected) combo->GetSelected()->Add(c.FirstSelected);
        combo->SetLookupTable(Customers);
        combo->SetLookupField(S(c.LookupField));
        TkxPopupGrid* g = combo->GetGrid();
        ASSERT_NE(g->GetValueFld(), nullptr);
        EXPECT_EQ(g->GetValueFld()->GetFieldName(), u"CustNo");
        // A field that was not resolved is a null pointer. It is turned into an empty String here,
        // so that the "" entries of the table can stand for it and nothing is dereferenced.
        EXPECT_EQ(g->GetValueFld2() ? g->GetValueFld2()->GetFieldName() : String(), S(c.Value2));
        EXPECT_EQ(g->GetValueFld3() ? g->GetValueFld3()->GetFieldName() : String(), S(c.Value3));
        ASSERT_NE(g->GetDisplayFld(), nullptr);
        EXPECT_EQ(g->GetDisplayFld()->GetFieldName(), S(c.Display));
        EXPECT_EQ(g->lookupFieldCount, c.Count);
        delete combo;
    }
}

TEST_F(LookupComboTest, AnUnknownFirstLookupFieldRaisesNamingTheWholeText) {
    // The combo starts with a working lookup field on purpose: the null checks at the end then
    // prove that the failed assignment cleared the resolved fields, rather than that they were
    // never set.
    TkxDBLookupCombo* combo = Combo(Customers, u"CustNo", false);
    try {
        combo->SetLookupField(u"Nope;City");
        FAIL() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_NE(e.Message().find(u"Nope;City"), String::npos);
    }
    // After the exception neither field is left over from the earlier CustNo. This differs from a
    // refused duplicate source, which keeps the previous settings.
    EXPECT_EQ(combo->GetGrid()->GetValueFld(), nullptr);
    EXPECT_EQ(combo->GetGrid()->GetDisplayFld(), nullptr);
}

// ---- the list as a grid

TEST_F(LookupComboTest, OptionsSetTheGridsLinesAndTitlesAndTheLastColumnFills) {
    TkxDBLookupCombo* combo = Combo(Customers, u"CustNo", false);
    TkxPopupGrid* g = combo->GetGrid();
    struct Case {
        TkxDBLookupListOptions Options;
        TkxDBGridOptions Grid;
        Integer TitleOffset;
    };
    // dgRowSelect and dgRowLinesDisableFixed are there in all three cases, even with no list
    // option set. loColLines, loRowLines and loTitles each add their grid counterpart;
    // loFixedDropDownHeight adds none, as the third row shows. The title offset is 1 with titles
    // and 0 without.
    const Case cases[] = {
        {{}, {dgRowSelect, dgRowLinesDisableFixed}, 0},
        {{loColLines, loRowLines}, {dgRowSelect, dgRowLinesDisableFixed, dgColLines, dgRowLines}, 0},
        {{loTitles, loFixedDropDownHeight}, {dgRowSelect, dgRowLinesDisableFixed, dgTitles}, 1},
    };
    for (const Case& c : cases) {
        combo->SetOptions(c.Options);
        EXPECT_EQ(combo->GetOptions(), c.Options);
        // The qualified name picks the grid base class's option set, of type TkxDBGridOptions. The
        // combo's own set, compared one line earlier, has the type TkxDBLookupListOptions.
        EXPECT_EQ(g->TkxCustomDBGrid::GetOptions(), c.Grid);
        EXPECT_EQ(g->GetTitleOffset(), c.TitleOffset);
    }
    // The columns come from the table's fields; the last fills the rest of
    // the client width (one pixel per column line with loColLines).
    combo->SetOptions({loColLines});
    g->BeAccurate = true;
    g->SetBounds(0, 0, 600, 120);
    g->BeAccurate = false;
    // The widths have to be worked out again after the size has changed, because the last column
    // depends on the client width.
    g->SetColumnAttributes();
    const Integer cols = g->GetColCount();
    // Four columns, one for each field of Customers, although Selected has a single line. The
    // ASSERT also protects the loop and the cols - 1 index below.
    ASSERT_EQ(cols, 4);
    Integer sum = 0;
    // Each of the first three columns takes its width plus one pixel for its line. With widths of
    // 60, 140 and 70, for example, the sum is 273, and a client width of 600 would leave 327 for
    // the last column.
    for (Integer i = 0; i < cols - 1; ++i) sum += g->GetColWidths(i) + 1;
    EXPECT_EQ(g->GetColWidths(cols - 1), g->GetClientWidth() - sum);
}

TEST_F(LookupComboTest, ThePopupIsATopLevelToolWindowThatLeavesTheFocusToTheCombo) {
    TkxDBLookupCombo* combo = Combo(Customers, u"CustNo", false);
    TkxPopupGrid* g = combo->GetGrid();
    ASSERT_TRUE(g->HandleAllocated());
    // This is the Windows call, not the control's method: the window has no parent window, so the
    // form's edges cannot clip the list. The control's own GetParent() still answers the combo, as
    // checked below. Both relations have to hold side by side.
    EXPECT_EQ(GetParent(g->GetHandle()), nullptr);
    // The tool window style keeps a top-level window out of the taskbar and the Alt+Tab list,
    // where a drop-down has no place.
    EXPECT_NE(GetWindowLongPtr(g->GetHandle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_EQ(g->GetParent(), combo);
    EXPECT_EQ(g->GetOwner(), combo);
    EXPECT_FALSE(g->GetAcquireFocusFlag());
    combo->SetFocus();
    combo->DropDown();
    EXPECT_TRUE(combo->IsDroppedDown());
    // Keys are typed into the combo while the list is open, so opening it must not take the focus
    // away.
    EXPECT_TRUE(combo->Focused());
    combo->CloseUp(false);
    EXPECT_FALSE(combo->IsDroppedDown());
}

TEST_F(LookupComboTest, ANavigationKeyWithNothingHighlightedTakesTheFirstRecordAndInsertIsRefused) {
    TkxDBLookupCombo* combo = Combo(Customers, u"CustNo", false);
    TkxPopupGrid* g = combo->GetGrid();
    std::vector<Word> heard;
    // The listener records the key as it stands at each call and leaves it unchanged, so a change
    // of the key seen in the record comes from the grid.
    g->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { heard.push_back(Key); };
    combo->SetFocus();
    combo->DropDown();
    // Placed as the drop-down will place it: room for the four rows.
    g->BeAccurate = true;
    g->SetBounds(0, 0, 300, 150);
    g->BeAccurate = false;
    g->UpdateRowCount();
    // No highlighted row and nothing found: the first record is taken, the
    // listener hears key 0 and the key itself goes.
    g->SetHiliteRow(-1);
    // Moves the cursor to Smyth first. Without this the test could find Adams current merely
    // because the cursor had never left it.
    Customers->Last();
    // KeyDown takes the key by reference and may change it, so a variable is needed instead of the
    // constant.
    Word down = VK_DOWN;
    g->KeyDown(down, {});
    EXPECT_EQ(Customers->FieldByName(u"CustNo")->GetAsString(), u"1");
    EXPECT_EQ(combo->GetLookupValue(), u"1");
    // One key press reaches the listener twice, first as VK_DOWN and then as 0. The second call is
    // what tells a listener that the list has used the key itself.
    EXPECT_EQ(heard, (std::vector<Word>{VK_DOWN, 0}));
    EXPECT_EQ(combo->GetText(), u"Adams");
    // Painted, the chosen record is the highlighted row.
    g->Repaint();
    EXPECT_EQ(g->GetHiliteRow(), 0);
    Word insert = VK_INSERT;
    // Insert in a data grid would normally open a new record. An unchanged record number together
    // with dsBrowse shows that the table was neither moved nor put into insert state.
    const Integer recNo = Customers->GetRecNo();
    g->KeyDown(insert, {});
    EXPECT_EQ(Customers->GetRecNo(), recNo);
    EXPECT_EQ(Customers->GetState(), dsBrowse);
}

// ---- duplicate sources

TEST_F(LookupComboTest, ADuplicateSourceRaisesAndKeepsThePreviousSourcesEverywhere) {
    TkxDBLookupCombo* combo = Combo(Customers, u"CustNo", true);
    // Taken before the refused assignments, to prove afterwards that none of them disturbed the
    // displayed text.
    const String shown = combo->GetText();
    // The lookup table may not become the edited dataset, nor the edited
    // source the lookup table's.
    EXPECT_THROW(combo->SetLookupTable(Orders), EInvalidOperation);
    EXPECT_THROW(combo->GetGrid()->SetLookupTable(Orders), EInvalidOperation);
    // CustSrc is not the lookup source object; the two merely share the dataset Customers. That
    // this raises shows that the check compares datasets, not data source pointers. The next line
    // tries the lookup source object itself.
    EXPECT_THROW(combo->SetDataSource(CustSrc), EInvalidOperation);
    EXPECT_THROW(combo->SetDataSource(combo->GetGrid()->GetLookupSource()), EInvalidOperation);
    EXPECT_THROW(combo->GetGrid()->SetLookupSource(OrderSrc), EInvalidOperation);
    // Each refused call must leave things as they were, on both the combo and its grid. A setter
    // that stored the new source before checking it would show up in this group.
    EXPECT_EQ(combo->GetLookupTable(), Customers);
    EXPECT_EQ(combo->GetGrid()->GetLookupSource()->GetDataSet(), Customers);
    EXPECT_EQ(combo->GetDataSource(), OrderSrc);
    EXPECT_EQ(combo->GetDataField(), u"CustNo");
    EXPECT_EQ(combo->GetText(), shown);
    // The list's own field link is checked the same way.
    TkxPopupGrid* g = combo->GetGrid();
    // The grid gets a field link of its own, through a source separate from the combo's. Orders is
    // allowed there because the lookup side is Customers; the two calls after it then try to make
    // both sides the same dataset, once from each direction.
    auto* other = new TDataSource(Form.get());
    other->SetDataSet(Orders);
    g->SetDataSource(other);
    EXPECT_THROW(g->SetDataSource(g->GetLookupSource()), EInvalidOperation);
    EXPECT_THROW(g->SetLookupTable(Orders), EInvalidOperation);
    EXPECT_EQ(g->GetDataSource(), other);
    EXPECT_EQ(g->GetLookupTable(), Customers);
    // Still working: the edited record's customer shows.
    Orders->First();
    EXPECT_EQ(combo->GetText(), u"Smith");
}

TEST_F(LookupComboTest, APlainListHasNoComboToLookUpWith) {
    // The standalone list has the form as owner and parent and no combo anywhere. Setting the
    // table and the lookup field works without one; taking a row does not.
    auto* list = new TkxDBLookupList(Form.get());
    list->SetParent(Form.get());
    list->SetLookupTable(Customers);
    list->SetLookupField(u"CustNo");
    list->GetSelected()->Add(u"Name\t20\tName");
    EXPECT_EQ(list->GetLookupTable(), Customers);
    Pump();
    EXPECT_THROW(list->ListClick(), EInvalidCast);
    // Here the constructor itself raises, because the owner is a form and not a combo, so no popup
    // object comes into being. The combo's own popup has the combo as owner, which is what the
    // constructor requires.
    EXPECT_THROW(TkxPopupGrid(Form.get()), EInvalidCast);
}

// ---- the value against the edited record

TEST_F(LookupComboTest, DataChangeShowsTheLookedUpNameAndKeepsTheRestorePoint) {
    TkxDBLookupCombo* combo = Combo(Customers, u"CustNo;City;Region", true);
    struct Step {
        std::function<void()> Act;
        const char* Text;
        const char* Value;
        const char* Value2;
    };
    // The steps depend on each other: each Next starts from the record the step before reached.
    // The third lands on the order without a customer, where text and values must become empty
    // instead of keeping Jones. The last step checks that the combo recovers from that.
    const Step steps[] = {
        {[&] { Orders->First(); }, "Smith", "2", "Rome"},
        {[&] { Orders->Next(); }, "Jones", "3", "Lima"},
        {[&] { Orders->Next(); }, "", "", ""},
        {[&] { Orders->First(); }, "Smith", "2", "Rome"},
    };
    for (const Step& s : steps) {
        s.Act();
        SCOPED_TRACE(s.Text);
        EXPECT_EQ(combo->GetText(), S(s.Text));
        EXPECT_EQ(combo->GetDisplayValue(), S(s.Text));
        EXPECT_EQ(combo->GetLookupValue(), S(s.Value));
        EXPECT_EQ(combo->GetValue2(), S(s.Value2));
        // Browsing, the restore point follows.
        EXPECT_EQ(combo->OldDisplayValue, S(s.Text));
        EXPECT_EQ(combo->OldLookupValue, S(s.Value));
    }
    // Editable, Value is the text; a closed drop-down list without
    // AutoDropDown answers the stored value.
    EXPECT_EQ(combo->GetValue(), u"Smith");
    // Nothing but the style changes, the record stays the same: GetValue turns from the shown
    // name, Smith, to the stored customer number, 2.
    combo->SetStyle(csDropDownList);
    EXPECT_EQ(combo->GetValue(), u"2");
}

TEST_F(LookupComboTest, AnUnboundComboHoldsAValueAndItsDisplayText) {
    TkxDBLookupCombo* combo = Combo(Customers, u"CustNo", false);
    combo->SetValue(u"3");
    EXPECT_EQ(combo->GetText(), u"Jones");
    EXPECT_EQ(combo->GetLookupValue(), u"3");
    // A value the table does not hold shows nothing.
    combo->SetValue(u"9");
    EXPECT_EQ(combo->GetText(), u"");
    // The value is kept although no record has it; an unknown value empties the text but is not
    // lost.
    EXPECT_EQ(combo->GetLookupValue(), u"9");
    // The same value again with an empty text looks up once more.
    combo->SetValue(u"2");
    combo->SetText(u"");
    // The stored value is already 2 at this point, so a setter that compared values alone would
    // return early and leave the text empty.
    combo->SetValue(u"2");
    EXPECT_EQ(combo->GetText(), u"Smith");
}

// ---- writing back

TEST_F(LookupComboTest, APickWritesOneToThreeLookupValuesIntoTheEditedRecord) {
    struct Case {
        const char* LookupField;
        const char* City;    // the edited record's City after the post
        const char* Region;
    };
    // The pick is Smyth: 4, Oslo, NO. Each name in the lookup field is written to the field of
    // that name in Orders, and the others keep the order's own data. With "CustNo;City" the record
    // becomes 4, Oslo and keeps IT as its region; with CustNo alone it keeps Rome as well.
    const Case cases[] = {
        {"CustNo", "Rome", "IT"},
        {"CustNo;City", "Oslo", "IT"},
        {"CustNo;City;Region", "Oslo", "NO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.LookupField);
        TkxDBLookupCombo* combo = Combo(Customers, S(c.LookupField), true);
        Orders->First();
        Orders->Edit();
        TkxPopupGrid* g = combo->GetGrid();
        // The user picks Smyth in the list: the highlighted row is taken.
        ASSERT_TRUE(Customers->Locate(u"CustNo", 4, {}));
        // Row 0 just marks some row as highlighted. The record taken is the one Locate has put the
        // cursor on, customer 4, as the text in the next check shows.
        g->SetHiliteRow(0);
        g->ListClick();
        EXPECT_EQ(combo->GetText(), u"Smyth");
        Orders->Post();
        EXPECT_EQ(Orders->FieldByName(u"CustNo")->GetAsString(), u"4");
        EXPECT_EQ(Orders->FieldByName(u"City")->GetAsString(), S(c.City));
        EXPECT_EQ(Orders->FieldByName(u"Region")->GetAsString(), S(c.Region));
        // No other field changes.
        EXPECT_EQ(Orders->FieldByName(u"OrderNo")->GetAsString(), u"100");
        // SetUp runs once for the whole test, not for each case, so the record is put back by
        // hand. Otherwise the second case would pick customer 4 on an order that already has it,
        // and the third would find City already at Oslo.
        Orders->Edit();
        Orders->FieldByName(u"CustNo")->SetAsString(u"2");
        Orders->FieldByName(u"City")->SetAsString(u"Rome");
        Orders->FieldByName(u"Region")->SetAsString(u"IT");
        Orders->Post();
        // An undeleted combo would stay bound to Orders and react to the edits of the next case
        // too.
        delete combo;
    }
}

// ---- calculated lookup fields

class CalculatedLookupTest : public LookupComboTest {
protected:
    // Customers and orders live in two database files of one folder. The pack table is then
    // pointed at the folder as its database and at orders.db as its table. Order 100 belongs to
    // Smith and 101 to Jones, which are the names the calculated field must give.
    void SetUp() override {
        LookupComboTest::SetUp();
        Folder = std::make_unique<test::TTempFolder>("velmora-lookup");
        const String folder = S(Folder->GetPath());
        TDatabase* customers = Session()->OpenDatabase(folder + u"/customers.db");
        customers->Execute(u"CREATE TABLE customers (CustNo INTEGER, Name VARCHAR(20))");
        customers->Execute(u"INSERT INTO customers VALUES (1,'Adams'), (2,'Smith'), (3,'Jones'), (4,'Smyth')");
        TDatabase* orders = Session()->OpenDatabase(folder + u"/orders.db");
        orders->Execute(u"CREATE TABLE orders (OrderNo INTEGER, CustNo INTEGER)");
        orders->Execute(u"INSERT INTO orders VALUES (100, 2), (101, 3)");
        // The pack's orders table: CustName comes from customers through
        // its link line.
        Table = new TkxTable(Form.get());
        Table->SetDatabaseName(folder);
        Table->SetTableName(u"orders.db");
        // The definitions are read from the file first, so that the loop can create the field
        // objects of the two stored columns. CustName follows as a third field that has no column
        // in orders.db.
        Table->UpdateFieldDefs();
        for (Integer i = 0; i < 2; ++i) Table->GetFieldDefs()->GetItems(i)->CreateField(Table);
        auto* name = new TStringField(Table);
        name->SetFieldName(u"CustName");
        name->SetSize(20);
        name->SetFieldKind(fkCalculated);
        name->SetDataSet(Table);
        Table->GetLookupFields()->Add(u"CustName;" + folder + u";customers.db;Name;;CustNo;F");
        // Pairs the CustNo of the orders with the CustNo of customers.db. The combo gets its
        // lookup field from this pair and its display field, Name, from the line above, so both
        // lines have to be there before the table opens.
        Table->GetLookupLinks()->Add(u"CustNo;CustNo");
        Table->Open();
        Table->First();
        TableSrc = new TDataSource(Form.get());
        TableSrc->SetDataSet(Table);
    }
    // Destroyed with the fixture, which is after the inherited TearDown has released the form's
    // tables and reset the sessions.
    std::unique_ptr<test::TTempFolder> Folder;
    TkxTable* Table = nullptr;
    TDataSource* TableSrc = nullptr;
};

TEST_F(CalculatedLookupTest, ALinkLineGivesTheLookupFieldAndThePickWritesTheLinkField) {
    // The Combo helper is not used here because it sets Selected and the lookup field, and this
    // test has to show that both are derived from the table's lines.
    auto* combo = new TkxDBLookupCombo(Form.get());
    combo->SetBounds(10, 10, 200, 25);
    combo->SetParent(Form.get());
    // The combo searches this client dataset, while CustName is calculated from customers.db. The
    // test holds because both contain the same four customers.
    combo->SetLookupTable(Customers);
    combo->SetDataSource(TableSrc);
    combo->SetDataField(u"CustName");
    Pump();
    EXPECT_TRUE(combo->IsKXCalculatedField());
    // The lookup side of the link pairs; the display field from the line.
    EXPECT_EQ(combo->GetLookupField(), u"CustNo");
    ASSERT_NE(combo->GetGrid()->GetDisplayFld(), nullptr);
    EXPECT_EQ(combo->GetGrid()->GetDisplayFld()->GetFieldName(), u"Name");
    EXPECT_EQ(combo->GetText(), u"Smith");
    Table->Next();
    EXPECT_EQ(combo->GetText(), u"Jones");
    Table->First();
    // A pick writes the link field of the edited record, which recalculates.
    Table->Edit();
    combo->DropDown();
    // Located after the list is open, so whatever record the opening settles on, the pick is
    // Smyth.
    ASSERT_TRUE(Customers->Locate(u"CustNo", 4, {}));
    combo->GetGrid()->SetHiliteRow(0);
    combo->GetGrid()->ListClick();
    combo->CloseUp(true);
    EXPECT_EQ(combo->GetText(), u"Smyth");
    Table->Post();
    EXPECT_EQ(Table->FieldByName(u"CustNo")->GetAsString(), u"4");
    EXPECT_EQ(Table->FieldByName(u"CustName")->GetAsString(), u"Smyth");
}

TEST_F(LookupComboTest, APlatformLookupFieldTakesItsLookupKeyFields) {
    // Local orders with a platform lookup field, separate from the fixture's Orders. The two
    // stored fields are created from their definitions, and CustName is attached as a lookup field
    // before CreateDataSet. It stores nothing, which is why the appended row has two values.
    auto* orders = new TClientDataSet(Form.get());
    orders->GetFieldDefs()->Add(u"OrderNo", ftInteger, 0);
    orders->GetFieldDefs()->Add(u"CustNo", ftInteger, 0);
    for (Integer i = 0; i < 2; ++i) orders->GetFieldDefs()->GetItems(i)->CreateField(orders);
    auto* name = new TStringField(orders);
    name->SetFieldName(u"CustName");
    name->SetSize(20);
    name->SetFieldKind(fkLookup);
    name->SetLookupDataSet(Customers);
    name->SetKeyFields(u"CustNo");
    // KeyFields names the field in the orders and LookupKeyFields the one in Customers; the result
    // field supplies the text. For the row 100, 3 the lookup finds customer 3 and gives Jones.
    name->SetLookupKeyFields(u"CustNo");
    name->SetLookupResultField(u"Name");
    name->SetDataSet(orders);
    orders->CreateDataSet();
    test::AppendRows(orders, {{u"100", u"3"}});
    orders->First();
    auto* src = new TDataSource(Form.get());
    src->SetDataSet(orders);
    auto* combo = new TkxDBLookupCombo(Form.get());
    combo->SetBounds(10, 10, 200, 25);
    combo->SetParent(Form.get());
    combo->GetSelected()->Add(u"Name\t20\tName");
    combo->SetLookupTable(Customers);
    // No lookup field has been set up to here. The combo takes CustNo from the field's
    // LookupKeyFields once it is bound to CustName.
    combo->SetDataSource(src);
    combo->SetDataField(u"CustName");
    Pump();
    EXPECT_TRUE(combo->IsLookup());
    EXPECT_EQ(combo->GetLookupField(), u"CustNo");
    EXPECT_EQ(combo->GetText(), u"Jones");
    orders->Edit();
    combo->DropDown();
    ASSERT_TRUE(Customers->Locate(u"CustNo", 1, {}));
    combo->GetGrid()->SetHiliteRow(0);
    combo->GetGrid()->ListClick();
    combo->CloseUp(true);
    orders->Post();
    // The combo is bound to CustName, yet the pick lands in the key field CustNo. CustName then
    // follows by being looked up again.
    EXPECT_EQ(orders->FieldByName(u"CustNo")->GetAsString(), u"1");
    EXPECT_EQ(orders->FieldByName(u"CustName")->GetAsString(), u"Adams");
}

// ---- typed searches on the virtual clock

class LookupSearchTest : public LookupComboTest {
protected:
    void SetUp() override {
        LookupComboTest::SetUp();
        Folder = std::make_unique<test::TTempFolder>("velmora-lookup-engine");
    }
    // The customers as the engine's SQLite table, indexed by name.
    TDataSet* EngineCustomers() {
        // The file name is fixed and the table is created without a check for an existing one, so
        // call this once per test. The index on Name matters: it is the one the search path test
        // expects the table to switch to.
        const String file = S(Folder->File("shop.db"));
        TDatabase* db = Session()->OpenDatabase(file);
        db->Execute(u"CREATE TABLE Customers (CustNo INTEGER PRIMARY KEY, Name VARCHAR(20), City VARCHAR(10), "
                    u"Region VARCHAR(2))");
        db->Execute(u"CREATE INDEX ByName ON Customers (Name)");
        db->Execute(u"INSERT INTO Customers VALUES (1,'Adams','Oslo','NO'), (2,'Smith','Rome','IT'), "
                    u"(3,'Jones','Lima','PE'), (4,'Smyth','Oslo','NO')");
        auto* t = new TTable(Form.get());
        t->SetDatabaseName(file);
        t->SetTableName(u"Customers");
        t->Open();
        return t;
    }
    // Text other than "plain" and "pack" falls through to the engine's table, so a misspelt kind
    // would run as engine without a message. "plain" returns the fixture's shared Customers, which
    // callers must not delete; the other two create a new table on each call.
    TDataSet* LookupOf(const std::string& Kind) {
        if (Kind == "plain") return Customers;
        if (Kind == "pack") return PackCustomers();
        return EngineCustomers();
    }
    // The focus is needed because typed characters go to the focused window. The combo is unbound,
    // so no edited record overwrites the text during a search.
    TkxDBLookupCombo* Typing(TDataSet* Lookup) {
        TkxDBLookupCombo* c = Combo(Lookup, u"CustNo", false);
        c->SetShowMatchText(true);
        c->SetFocus();
        Pump();
        return c;
    }
    std::unique_ptr<test::TTempFolder> Folder;
};

TEST_F(LookupSearchTest, TypingCompletesWithTheFoundNameOnEveryKindOfTable) {
    struct Case {
        const char* Typed;
        const char* Text;
        Integer SelStart;
        Integer SelLength;
        Boolean InList;
        const char* Value;
    };
    // The typed part stays and the completed rest is selected: "Sm" becomes Smith with the
    // selection from 2 over 3 characters. "jo" finds Jones regardless of case and takes the
    // spelling of the table. "Smx" matches nothing, so the text stays as typed with the caret at
    // its end.
    const Case cases[] = {
        {"Sm", "Smith", 2, 3, true, "2"},
        // The selection is replaced: Smi is searched, not Smith.
        {"Smi", "Smith", 3, 2, true, "2"},
        {"Smy", "Smyth", 3, 2, true, "4"},
        {"jo", "Jones", 2, 3, true, "3"},
        {"Smx", "Smx", 3, 0, false, ""},
    };
    for (const char* kind : {"plain", "pack", "engine"}) {
        SCOPED_TRACE(kind);
        TDataSet* lookup = LookupOf(kind);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Typed);
            // A new combo for each case, so that text, selection and found state of the previous
            // case cannot help the next one.
            TkxDBLookupCombo* combo = Typing(lookup);
            TypeText(S(c.Typed));
            Clock::Advance(250);
            Pump();
            EXPECT_EQ(combo->GetText(), S(c.Text));
            EXPECT_EQ(combo->GetSelStart(), c.SelStart);
            EXPECT_EQ(combo->GetSelLength(), c.SelLength);
            EXPECT_EQ(combo->InList, c.InList);
            if (c.InList) {
                EXPECT_EQ(combo->GetLookupValue(), S(c.Value));
            }
            delete combo;
        }
        if (std::string(kind) == "engine") ResetSessions();
    }
}

TEST_F(LookupSearchTest, WithoutMatchTextTheTimerSearchesTheOpenList) {
    TkxDBLookupCombo* combo = Combo(Customers, u"CustNo", false);
    // The delay is 300, and the clock is advanced by 200 and then by 150. The first step stays
    // under the delay, and the second brings the total to 350, so the search falls between the two
    // groups of checks.
    combo->SetSearchDelay(300);
    combo->SetFocus();
    combo->DropDown();
    ASSERT_TRUE(combo->IsDroppedDown());
    TypeText(u"Jo");
    // Nothing before the delay; one search after it.
    Clock::Advance(200);
    Pump();
    EXPECT_EQ(combo->GetLookupValue(), u"");
    EXPECT_TRUE(combo->GetTimer()->GetEnabled());
    Clock::Advance(150);
    Pump();
    // The timer turns itself off after the search, so one pause in typing leads to one search.
    EXPECT_FALSE(combo->GetTimer()->GetEnabled());
    EXPECT_EQ(combo->GetLookupValue(), u"3");
    EXPECT_EQ(Customers->FieldByName(u"Name")->GetAsString(), u"Jones");
    // Not completed without ShowMatchText.
    EXPECT_EQ(combo->GetText(), u"Jo");
}

TEST_F(LookupSearchTest, TheKeyIsCutToTheFieldsSizeBeforeLocate) {
    TClientDataSet* codes = test::BuildDataSet(Form.get(), {{u"Code:String(3)", u"Name:String(20)"},
                                                          {u"ABC", u"First"},
                                                          {u"XYZ", u"Second"}});
    // Moves away from ABC, so finding it below requires a real move of the cursor.
    codes->Last();
    auto* combo = new TkxDBLookupCombo(Form.get());
    combo->SetBounds(10, 10, 200, 25);
    combo->SetParent(Form.get());
    combo->SetLookupTable(codes);
    combo->SetLookupField(u"Code");
    Pump();
    combo->SetText(u"ABCD");
    // Four characters cannot match a field of three. Cut to the field's size, ABCD becomes ABC and
    // finds the first record.
    EXPECT_TRUE(combo->FindRecord(u"ABCD", u"Code", mtPartialMatchStart, false, false));
    EXPECT_EQ(codes->FieldByName(u"Code")->GetAsString(), u"ABC");
    // A found text shorter than the typed one is not in the list.
    combo->SetShowMatchText(true);
    combo->SetFocus();
    combo->SetText(u"");
    TypeText(u"ABCD");
    EXPECT_FALSE(combo->InList);
    EXPECT_EQ(combo->GetText(), u"ABCD");
}

TEST_F(LookupSearchTest, AClosedTableIsReachedOnlyThroughTheCustomHandler) {
    TkxDBLookupCombo* combo = Combo(Customers, u"CustNo", false);
    Customers->Close();
    std::vector<std::string> heard;
    // The handler captures this variable by reference. Reassigning it further down therefore
    // changes what the copied handler expects too.
    TDataSet* expected = Customers;
    // Without a handler the value is only shown, and nothing is searched.
    combo->SetValue(u"2");
    EXPECT_EQ(combo->GetText(), u"2");
    combo->PerformSearch();
    EXPECT_FALSE(Customers->GetActive());
    combo->OnPerformCustomSearch = [&](TObject*, TDataSet* Table, const String& Field, const String& Value,
                                       Boolean PerformLookup, Boolean& Found) {
        heard.push_back(StringToUtf8(Field + u"=" + Value + (PerformLookup ? u" lookup" : u" typed")));
        EXPECT_EQ(Table, expected);
        // The handler answers found without touching the table, so a true result from FindRecord
        // below is the handler's answer and not that of a search in the data.
        Found = true;
    };
    combo->SetValue(u"3");
    EXPECT_EQ(heard, (std::vector<std::string>{"CustNo=3 lookup"}));
    EXPECT_FALSE(Customers->GetActive());
    // By record the handler takes every search, and an empty key none.
    TkxDBLookupCombo* open = Combo(Make(Form.get(), false), u"CustNo", false);
    open->OnPerformCustomSearch = combo->OnPerformCustomSearch;
    expected = open->GetLookupTable();
    heard.clear();
    EXPECT_TRUE(open->FindRecord(u"Jo", u"Name", mtPartialMatchStart, false, false));
    // The list of calls has a single entry afterwards: the empty key is turned down before the
    // handler is asked, even though the handler would have said yes.
    EXPECT_FALSE(open->FindRecord(u"", u"Name", mtPartialMatchStart, false, false));
    EXPECT_EQ(heard, (std::vector<std::string>{"Name=Jo typed"}));
}

TEST_F(LookupSearchTest, TheSearchPathFollowsTheTablesClassAndAnswers) {
    TDataSet* engine = EngineCustomers();
    TkxDBLookupCombo* plain = Combo(Customers, u"CustNo", false);
    TkxDBLookupCombo* pack = Combo(PackCustomers(), u"CustNo", false);
    TkxDBLookupCombo* table = Combo(engine, u"CustNo", false);
    // Every one searches by record: the pack's table has no active index.
    EXPECT_TRUE(plain->UseSeqSearch());
    EXPECT_TRUE(pack->UseSeqSearch());
    EXPECT_TRUE(table->UseSeqSearch());
    EXPECT_FALSE(pack->UseExprIndex());
    EXPECT_EQ(plain->GetSearchIndex(), -1);
    // Only the pack's table is a pack table by name.
    EXPECT_EQ(plain->LTable(), nullptr);
    EXPECT_NE(pack->LTable(), nullptr);
    EXPECT_EQ(table->LTable(), nullptr);
    // Ordering by the display field switches the client cursor's and the
    // engine table's order.
    plain->UpdateSearchIndex(true);
    // Before the switch the rows stand in the order of their numbers: Adams, Smith, Jones, Smyth.
    // Jones moving ahead of Smith is what proves the new order.
    EXPECT_EQ(test::Column(Customers, u"Name"), (std::vector<String>{u"Adams", u"Jones", u"Smith", u"Smyth"}));
    // The engine's table reads its index definitions from the file: it
    // switches to the index on the display field.
    table->UpdateSearchIndex(true);
    EXPECT_EQ(kxGetIndexName(engine), u"ByName");
    EXPECT_EQ(test::Column(engine, u"Name"), (std::vector<String>{u"Adams", u"Jones", u"Smith", u"Smyth"}));
    // Three letters are needed to tell Smyth from Smith, and the lower-case key shows that this
    // search ignores case.
    EXPECT_TRUE(table->FindRecord(u"smy", u"Name", mtPartialMatchStart, false, false));
    EXPECT_EQ(engine->FieldByName(u"CustNo")->GetAsString(), u"4");
    // The pack's table takes its key search through kxFindRecord.
    EXPECT_TRUE(pack->FindRecord(u"Smy", u"Name", mtPartialMatchStart, false, false));
    EXPECT_EQ(pack->GetLookupTable()->FieldByName(u"CustNo")->GetAsString(), u"4");
    EXPECT_FALSE(pack->FindRecord(u"Nobody", u"Name", mtExactMatch, false, false));
    delete table;
    ResetSessions();
}

TEST_F(LookupSearchTest, TheEditedRecordsCustomerShowsAndIsPickedOnEveryKindOfTable) {
    for (const char* kind : {"plain", "pack", "engine"}) {
        SCOPED_TRACE(kind);
        TDataSet* lookup = LookupOf(kind);
        TkxDBLookupCombo* combo = Combo(lookup, u"CustNo;City;Region", true);
        Orders->First();
        EXPECT_EQ(combo->GetText(), u"Smith");
        EXPECT_EQ(combo->GetValue3(), u"IT");
        Orders->Next();
        EXPECT_EQ(combo->GetText(), u"Jones");
        Orders->First();
        Orders->Edit();
        // Adams has 1, Oslo and NO, all different from the values of the first order, so each of
        // the three written fields shows a change.
        ASSERT_TRUE(lookup->Locate(u"CustNo", 1, {}));
        combo->GetGrid()->SetHiliteRow(0);
        combo->GetGrid()->ListClick();
        Orders->Post();
        // Whole columns are compared, so a write to the wrong record would be noticed. The order
        // without a customer must still read as empty.
        EXPECT_EQ(test::Column(Orders, u"CustNo"), (std::vector<String>{u"1", u"3", u""}));
        EXPECT_EQ(test::Column(Orders, u"City"), (std::vector<String>{u"Oslo", u"Lima", u""}));
        EXPECT_EQ(test::Column(Orders, u"Region"), (std::vector<String>{u"NO", u"PE", u""}));
        // Puts the first order back for the next kind of table. This relies on the cursor still
        // being on that order after the columns have been read.
        Orders->Edit();
        Orders->FieldByName(u"CustNo")->SetAsString(u"2");
        Orders->FieldByName(u"City")->SetAsString(u"Rome");
        Orders->FieldByName(u"Region")->SetAsString(u"IT");
        Orders->Post();
        delete combo;
        if (std::string(kind) == "engine") {
            // The combo is already gone here, since it refers to this table; the table follows,
            // and the sessions are reset once neither is left. The plain and pack tables are left
            // to the form.
            delete lookup;
            ResetSessions();
        }
    }
}

} // namespace
} // namespace velmora

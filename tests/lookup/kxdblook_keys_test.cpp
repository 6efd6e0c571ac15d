// The lookup combo's keys, wheel and clicks: alone and as a grid's in-place
// editor, with the list open and closed.
#include "lookup/kxdblook.h"

#include "platform/controls/grids.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/forms.h"
#include "platform/data/field.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/window.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/input.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

// A platform grid (no keyboard hook of its own) that only records the keys
// its in-place editor hands it.
class TKeyLogGrid : public TCustomGrid {
public:
    explicit TKeyLogGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}
    std::vector<Word> Keys;

protected:
    void KeyDown(Word& Key, TShiftState) override {
        Keys.push_back(Key);
        Key = 0;
    }
};

class LookupKeysTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 500, 300)));
        Customers = test::BuildDataSet(Form.get(), {{u"CustNo:Integer", u"Name:String(20)"},
                                                    {u"1", u"Adams"},
                                                    {u"2", u"Smith"},
                                                    {u"3", u"Jones"},
                                                    {u"4", u"Smyth"}});
    }
    void TearDown() override {
        Form.reset();
        ControlsTest::TearDown();
    }
    TkxDBLookupCombo* Combo(TWinControl* Parent, TkxDBLookupComboStyle Style = csDropDown) {
        auto* c = new TkxDBLookupCombo(Form.get());
        c->SetBounds(10, 10, 200, 25);
        c->SetParent(Parent);
        c->GetSelected()->Add(u"Name\t20\tName");
        c->SetStyle(Style);
        c->SetLookupTable(Customers);
        c->SetLookupField(u"CustNo");
        c->OnDropDown = [this](TObject*) { ++Drops; };
        c->OnCloseUp = [this](TObject*, TDataSet*, TDataSet*, Boolean Modified) { Closes.push_back(Modified); };
        Pump();
        c->SetValue(u"2");
        c->SetFocus();
        Pump();
        return c;
    }
    std::unique_ptr<TForm> Form;
    TClientDataSet* Customers = nullptr;
    Integer Drops = 0;
    std::vector<Boolean> Closes;
};

TEST_F(LookupKeysTest, KeysOpenMoveTakeAndCancelTheList) {
    TkxDBLookupCombo* combo = Combo(Form.get());
    ASSERT_EQ(combo->GetText(), u"Smith");
    // Closed: Up and Down do nothing, F4 and Alt with the arrows open it.
    PressKey(VK_DOWN);
    PressKey(VK_UP);
    EXPECT_FALSE(combo->IsDroppedDown());
    struct Case {
        Word Key;
        TShiftState Shift;
    };
    for (const Case& c : {Case{VK_F4, {}}, Case{VK_DOWN, {ssAlt}}, Case{VK_UP, {ssAlt}}, Case{VK_NEXT, {ssAlt}},
                          Case{VK_PRIOR, {ssAlt}}}) {
        SCOPED_TRACE(c.Key);
        PressKey(c.Key, c.Shift);
        ASSERT_TRUE(combo->IsDroppedDown());
        EXPECT_TRUE(TkxDBCustomLookupCombo::MouseHookInstalled());
        // Escape closes without taking anything and puts the old text back.
        PressKey(VK_ESCAPE);
        EXPECT_FALSE(combo->IsDroppedDown());
        EXPECT_EQ(combo->GetText(), u"Smith");
        EXPECT_EQ(combo->GetLookupValue(), u"2");
    }
    EXPECT_EQ(Drops, 5);
    EXPECT_EQ(Closes, std::vector<Boolean>(5, false));
    // Open: Down moves the highlight, Enter takes the row and closes.
    PressKey(VK_F4);
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    EXPECT_TRUE(combo->IsDroppedDown());
    PressKey(VK_RETURN);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(Closes.back(), true);
    EXPECT_NE(combo->GetText(), u"Smith");
    EXPECT_EQ(combo->GetText(), Customers->FieldByName(u"Name")->GetText());
    EXPECT_FALSE(TkxDBCustomLookupCombo::MouseHookInstalled());
}

TEST_F(LookupKeysTest, EscapeOnAClosedModifiedComboRestoresAndKeepsTheCancelButtonQuiet) {
    TkxDBLookupCombo* combo = Combo(Form.get());
    auto* cancel = new TButton(Form.get());
    cancel->SetBounds(10, 200, 80, 25);
    cancel->SetParent(Form.get());
    cancel->SetCancel(true);
    Integer cancels = 0;
    cancel->OnClick = [&](TObject*) { ++cancels; };
    combo->SetText(u"Smi");
    combo->SetModified(true);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(combo->GetText(), u"Smith");
    EXPECT_EQ(cancels, 0);
    // Not modified: the form's dialog keys see it.
    combo->SetModified(false);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(cancels, 1);
}

TEST_F(LookupKeysTest, AsAGridsEditorTheClosedComboHandsTheGridItsNavigationKeys) {
    auto* grid = new TKeyLogGrid(Form.get());
    grid->SetBounds(0, 0, 400, 200);
    grid->SetParent(Form.get());
    TkxDBLookupCombo* combo = Combo(grid);
    struct Case {
        Word Key;
        TShiftState Shift;
        Boolean ToGrid;
    };
    const Case cases[] = {
        {VK_UP, {}, true},         {VK_DOWN, {}, true},    {VK_NEXT, {}, true},   {VK_PRIOR, {}, true},
        {VK_INSERT, {}, true},     {VK_DELETE, {ssCtrl}, true},
        // Right and Left stay in the text: only a published pack grid that
        // always shows its editor takes them.
        {VK_RIGHT, {}, false},     {VK_LEFT, {ssCtrl}, false},
        // Alt+Down opens the list instead.
        {VK_DOWN, {ssAlt}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Key);
        grid->Keys.clear();
        combo->SetFocus();
        Pump();
        PressKey(c.Key, c.Shift);
        EXPECT_EQ(!grid->Keys.empty() && grid->Keys[0] == c.Key, c.ToGrid);
        if (combo->IsDroppedDown()) {
            // Open, the list takes the keys and the grid gets none.
            grid->Keys.clear();
            PressKey(VK_DOWN);
            EXPECT_TRUE(grid->Keys.empty());
            combo->CloseUp(false);
        }
    }
    EXPECT_EQ(Drops, 1);
}

TEST_F(LookupKeysTest, TheWheelMovesAnOpenListAndIsLeftAloneOnAClosedOne) {
    TkxDBLookupCombo* combo = Combo(Form.get());
    EXPECT_FALSE(combo->GetGrid()->GetVisible());
    test::MouseMove(combo->ClientToScreen(TPoint{5, 5}));
    test::Wheel(-120);
    Pump();
    EXPECT_EQ(combo->GetLookupValue(), u"2");
    EXPECT_FALSE(combo->IsDroppedDown());
    PressKey(VK_F4);
    const Integer before = Customers->GetRecNo();
    test::Wheel(-120);
    Pump();
    EXPECT_TRUE(combo->IsDroppedDown());
    EXPECT_EQ(Customers->GetRecNo(), before + 1);
}

TEST_F(LookupKeysTest, ADropDownListOpensOnAClickAndClearsOnlyWithTheClearKey) {
    TkxDBLookupCombo* combo = Combo(Form.get(), csDropDownList);
    Click(combo, TPoint{20, 10});
    Pump();
    EXPECT_TRUE(combo->IsDroppedDown());
    // A dropped list takes clicks on the text; its button closes it, committing.
    Click(combo->GetButton());
    Pump();
    EXPECT_FALSE(combo->IsDroppedDown());
    ASSERT_FALSE(Closes.empty());
    EXPECT_TRUE(Closes.back());
    // Backspace and Delete do nothing while closed.
    PressKey(VK_BACK);
    PressKey(VK_DELETE);
    EXPECT_EQ(combo->GetText(), u"Smith");
    combo->SetAllowClearKey(true);
    combo->SelectAll();
    PressKey(VK_DELETE);
    EXPECT_EQ(combo->GetText(), u"");
    EXPECT_EQ(combo->GetLookupValue(), u"");
}

} // namespace
} // namespace velmora

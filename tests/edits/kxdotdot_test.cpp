/*
 * Drives the dialog-style combo box with key presses, mouse clicks and direct calls, and checks
 * when its custom dialog runs and where its button sits. A form is shown for each test, and
 * NewCombo puts a combo on it whose OnCustomDlg handler counts the call in Dialogs, samples
 * IsDroppedDown and then runs WhileOpen. A test sets WhileOpen to press keys, throw or look at
 * data from inside the open dialog. The handler reports through these shared fields, so a test
 * with several phases must zero Dialogs between them.
 */
#include "edits/kxdotdot.h"
#include "platform/classes/publishing.h"

#include "foundation/kxcommon.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/data/clientdataset.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/input.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// The form owns the controls, so tests hold plain pointers and must not use them after TearDown
// has reset FForm.
class ComboDlgTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        FForm.reset(ShowForm(Bounds(100, 100, 400, 300)));
        Other = new TEdit(FForm.get());
        Other->SetParent(FForm.get());
        Other->SetBounds(10, 200, 100, 21);
    }
    void TearDown() override {
        FForm.reset();
        test::ControlsTest::TearDown();
    }
    TkxDBComboDlg* NewCombo() {
        auto* c = new TkxDBComboDlg(FForm.get());
        c->SetParent(FForm.get());
        c->SetBounds(10, 10, 150, 21);
        // The handler captures the fixture itself, which is sound because TearDown frees the form,
        // and the combo with it, while the fixture still exists.
        c->OnCustomDlg = [this](TObject* Sender) {
            ++Dialogs;
            auto* combo = static_cast<TkxDBComboDlg*>(Sender);
            // Sampled before WhileOpen runs, because WhileOpen may throw. The value is kept until
            // the next dialog and is not reset between key presses.
            WasDroppedDown = combo->IsDroppedDown();
            if (WhileOpen) WhileOpen(combo);
        };
        return c;
    }
    void ClickButton(TkxDBCustomCombo* C) { Click(C->GetButton()); }

    std::unique_ptr<TForm> FForm;
    TEdit* Other = nullptr;
    int Dialogs = 0;
    bool WasDroppedDown = false;
    std::function<void(TkxDBComboDlg*)> WhileOpen;
};

TEST_F(ComboDlgTest, DropDownKeys) {
    struct Case {
        const char* Name;
        Word Key;
        TShiftState Shift;
        int Dialogs;
    } cases[] = {
        {"F4", VK_F4, {}, 1},          {"Alt+F4", VK_F4, {ssAlt}, 0},   {"Alt+Down", VK_DOWN, {ssAlt}, 1},
        {"Alt+Up", VK_UP, {ssAlt}, 1}, {"Down", VK_DOWN, {}, 0},        {"Up", VK_UP, {}, 0},
        {"Enter", VK_RETURN, {}, 0},   {"Escape", VK_ESCAPE, {}, 0},
    };
    // One combo serves every case, so each key must leave it closed for the next; the check at the
    // end of the loop holds that.
    TkxDBComboDlg* c = NewCombo();
    c->SetFocus();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        Dialogs = 0;
        PressKey(k.Key, k.Shift);
        EXPECT_EQ(Dialogs, k.Dialogs);
        EXPECT_FALSE(c->IsDroppedDown());
    }
    // Still the sample from the last dialog, the Alt+Up case: the four keys after it open nothing
    // and so do not overwrite it.
    EXPECT_TRUE(WasDroppedDown);
}

TEST_F(ComboDlgTest, EnterAndEscapeCloseOnlyWhileOpen) {
    TkxDBComboDlg* c = NewCombo();
    c->SetFocus();
    std::vector<Word> left;
    WhileOpen = [&](TkxDBComboDlg* combo) {
        for (Word key : {Word(VK_RETURN), Word(VK_ESCAPE), Word(VK_F4)}) {
            // HandleDropDownKeys changes its key argument, so it gets a copy. The untouched loop
            // variable is still needed to tell Escape from the other two keys.
            Word k = key;
            // Cleared for each key, so that the flag read below is the work of this key alone:
            // Enter and F4 set it, Escape does not.
            combo->SetModified(false);
            combo->HandleDropDownKeys(k, {});
            left.push_back(k);
            EXPECT_EQ(combo->GetModified(), key != VK_ESCAPE) << key;
        }
    };
    PressKey(VK_F4);
    // Zero means the combo consumed the key. All three were swallowed while the dialog was open.
    EXPECT_EQ(left, (std::vector<Word>{0, 0, 0}));
    EXPECT_EQ(Dialogs, 1); // F4 while open closes, it does not open again
}

TEST_F(ComboDlgTest, AHandlerThatClearsTheKeyStopsTheDropDown) {
    TkxDBComboDlg* c = NewCombo();
    Word seen = 0;
    // The event sees the key before the combo acts on it. Since it takes the key by reference,
    // setting it to 0 cancels the drop-down.
    c->OnHandleDropDownKeys = [&](TObject*, Word& Key, TShiftState) {
        seen = Key;
        if (Key == VK_F4) Key = 0;
    };
    c->SetFocus();
    PressKey(VK_F4);
    EXPECT_EQ(seen, VK_F4);
    EXPECT_EQ(Dialogs, 0);
}

TEST_F(ComboDlgTest, TheButtonRunsTheDialogOnItsClickOrOnThePress) {
    TkxDBComboDlg* c = NewCombo();
    ClickButton(c);
    EXPECT_EQ(Dialogs, 1);
    EXPECT_TRUE(c->Focused());
    EXPECT_TRUE(WasDroppedDown);
    EXPECT_FALSE(c->IsDroppedDown());

    // Press mode: the dialog opens before the button is released.
    c->Patch.PutElement({2}, Variant(false));
    Dialogs = 0;
    // MouseDown takes a screen position, so the point three pixels inside the button is converted
    // first.
    const TPoint p = c->GetButton()->ClientToScreen({3, 3});
    test::MouseDown(p);
    test::ProcessInput();
    EXPECT_EQ(Dialogs, 1);
    test::MouseUp(p);
    test::ProcessInput();
    // The release must not run the dialog a second time, so the count stays at the 1 reached on
    // the press.
    EXPECT_EQ(Dialogs, 1);
}

TEST_F(ComboDlgTest, WithoutADialogNothingDropsDown) {
    TkxDBComboDlg* c = NewCombo();
    // This also removes the counting handler, so the test can only judge by IsDroppedDown, not by
    // Dialogs.
    c->OnCustomDlg = nullptr;
    ClickButton(c);
    c->SetFocus();
    PressKey(VK_F4);
    EXPECT_FALSE(c->IsDroppedDown());
}

TEST_F(ComboDlgTest, DropDownListSwallowsTypingAndAPressOnTheTextOpens) {
    TkxDBComboDlg* c = NewCombo();
    c->SetStyle(csDropDownList);
    c->SetFocus();
    TypeText(u"ab");
    EXPECT_EQ(c->GetText(), u"");
    EXPECT_FALSE(c->Editable());
    // This point lies over the text, well left of the button at the right edge of the 150 pixel
    // wide combo.
    Click(c, {20, 8});
    EXPECT_EQ(Dialogs, 1);
    c->SetStyle(csDropDown);
    Dialogs = 0;
    Click(c, {20, 8});
    EXPECT_EQ(Dialogs, 0);
    TypeText(u"ab");
    EXPECT_EQ(c->GetText(), u"ab");
}

TEST_F(ComboDlgTest, AFailingDialogLeavesTheComboClosedAndPassesOn) {
    TkxDBComboDlg* c = NewCombo();
    WhileOpen = [](TkxDBComboDlg*) { throw EInvalidOperation(u"no dialog today"); };
    // Called directly, not through a key press, so that the exception comes straight back to the
    // test.
    EXPECT_THROW(c->DropDown(), EInvalidOperation);
    EXPECT_FALSE(c->IsDroppedDown());
}

TEST_F(ComboDlgTest, AutoEnableEditPutsTheRecordIntoEditMode) {
    TClientDataSet* data = test::BuildDataSet(FForm.get(), {{u"Name:String(20)"}, {u"Ada"}});
    auto* source = new TDataSource(FForm.get());
    source->SetDataSet(data);
    TkxDBComboDlg* c = NewCombo();
    c->SetDataSource(source);
    c->SetDataField(u"Name");
    TDataSetState state = dsInactive;
    WhileOpen = [&](TkxDBComboDlg* combo) {
        // Recorded inside the dialog, as the question is whether the record was already in edit
        // mode when the dialog opened.
        state = data->GetState();
        // A field may be written only while the dataset is editing, so the second run, in browse
        // state, must skip this.
        if (state == dsEdit) combo->GetField()->SetAsString(u"Grace");
    };
    c->DropDown();
    EXPECT_EQ(state, dsEdit);
    EXPECT_EQ(c->GetText(), u"Grace");
    // Returns the dataset to browse state. Otherwise the second run would find dsEdit left over
    // from the first, whatever AutoEnableEdit says.
    data->Cancel();
    c->SetAutoEnableEdit(false);
    c->DropDown();
    EXPECT_EQ(state, dsBrowse);
}

TEST_F(ComboDlgTest, ButtonPlacement) {
    const Integer sb = GetSystemMetrics(SM_CXVSCROLL);
    TkxDBComboDlg* c = NewCombo();
    // The automatic width is that of a vertical scroll bar, but at least 15. With a 17 pixel
    // scroll bar the host's left edge is 150 - 17 - 4 = 129.
    const Integer automatic = std::max(sb, 15);
    TBtnWinControl* host = c->GetButtonHost();
    EXPECT_EQ(host->GetWidth(), automatic);
    // A sunken border: 4 pixels from the right edge, full client height.
    EXPECT_EQ(host->GetLeft(), c->GetWidth() - automatic - 4);
    EXPECT_EQ(host->GetHeight(), c->GetClientHeight());
    c->SetButtonWidth(25);
    EXPECT_EQ(host->GetWidth(), 25);
    EXPECT_EQ(c->GetButton()->GetWidth(), 25);
    // Zero is not a width but a return to the automatic one.
    c->SetButtonWidth(0);
    EXPECT_EQ(host->GetWidth(), automatic);

    c->SetBorderStyle(bsNone);
    c->UpdateButtonPosition();
    EXPECT_EQ(host->GetLeft(), c->GetWidth() - automatic);
    // Without a border the button starts one pixel above its host and is one pixel taller, so the
    // two bottom edges still meet.
    EXPECT_EQ(c->GetButton()->GetTop(), -1);
    EXPECT_EQ(c->GetButton()->GetHeight(), host->GetHeight() + 1);

    SetMiddleEastLocale(true);
    c->SetBiDiMode(bdRightToLeft);
    c->UpdateButtonPosition();
    // Right to left, the host moves to the left side, and the edit's text rectangle then reaches
    // the full client width on the right.
    EXPECT_EQ(host->GetLeft(), 1);
    TRect r;
    SendMessage(c->GetHandle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.Right, c->GetClientWidth());
    // The setting is not tied to this combo, so it is put back before other tests run.
    SetMiddleEastLocale(false);

    c->SetShowButton(false);
    EXPECT_FALSE(host->GetVisible());
    EXPECT_FALSE(GetOrdProp(c, u"ShowButton"));
}

TEST_F(ComboDlgTest, PublishedDefaults) {
    TkxDBComboDlg* c = NewCombo();
    // Values are read by property name through the published type information, so this checks both
    // the defaults and that the properties are published.
    EXPECT_EQ(GetEnumProp(c, u"ButtonStyle"), u"cbsEllipsis");
    EXPECT_EQ(GetEnumProp(c, u"Style"), u"csDropDown");
    EXPECT_EQ(GetOrdProp(c, u"AutoEnableEdit"), 1);
    EXPECT_EQ(GetOrdProp(c, u"LimitEditRect"), 0);
    EXPECT_NE(GetPropInfo(c, u"OnCustomDlg"), nullptr);
}

} // namespace
} // namespace velmora

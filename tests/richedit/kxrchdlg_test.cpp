// The paragraph and tab dialogs, scripted as a user would work them, against
// the paragraph format and the tab stops they leave.
#include "richedit/kxrchdlg.h"
#include "richedit/kxriched.h"
#include "richedit/kxrichtb.h"

#include "edits/kxdbcomb.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/keyboard.h"
#include "tests/support/controlstest.h"

#include <functional>
#include <vector>

namespace velmora {
namespace {

// Fixture for both dialogs. The dialog functions are modal and come back only when their form has
// closed, so each test hands over a script beforehand and looks at the paragraph format
// afterwards.
class KxRichDialogsTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        form = ShowForm(Bounds(0, 0, 500, 400));
        edit = new TkxDBRichEdit(form);
        edit->SetParent(form);
        edit->SetBounds(0, 0, 400, 300);
        edit->HandleNeeded();
        edit->SetText(u"A paragraph of notes");
        // With the whole text selected, the format calls and both dialogs act on the one paragraph
        // of the edit.
        edit->SelectAll();
    }
    void TearDown() override {
        // The form owns the edit, so this frees both. It has to happen before the base class takes
        // its own environment down.
        delete form;
        test::ControlsTest::TearDown();
    }
    // Runs the paragraph dialog with Script acting on it.
    Boolean Paragraph(std::function<void(TkxRichParagraphDialog*)> Script) {
        // The script is captured by value. A failed ASSERT_TRUE leaves only this lambda, so a form
        // of another class is reported and the script never touches it.
        Responder.OnModalForm([Script](TCustomForm* f) {
            auto* d = dynamic_cast<TkxRichParagraphDialog*>(f);
            ASSERT_TRUE(d);
            Script(d);
        });
        return kxRichEditParagraphDlg(edit);
    }
    Boolean Tabs(std::function<void(TkxRichTabDialog*)> Script) {
        Responder.OnModalForm([Script](TCustomForm* f) {
            auto* d = dynamic_cast<TkxRichTabDialog*>(f);
            ASSERT_TRUE(d);
            Script(d);
        });
        return kxRichTabDlg(edit);
    }
    // GetParaIndent fills offset, right, start, while this helper gives start, offset, right. All
    // are Integer, so a swapped pair would still compile. Start is the first line's indent; offset
    // is how far the later lines stand from it.
    void Indents(Integer& Start, Integer& Offset, Integer& Right) { edit->GetParaIndent(Offset, Right, Start); }
    std::vector<Integer> TabStops() {
        TkxParaFormat2 pf;
        edit->GetParaFormat(pf);
        // Only the first cTabCount entries of rgxTabs are taken. They are in twips, 1440 to the
        // inch.
        return std::vector<Integer>(pf.rgxTabs, pf.rgxTabs + pf.cTabCount);
    }
    static std::vector<String> Lines(TListBox* List) {
        std::vector<String> v;
        for (Integer i = 0; i < List->GetItems()->GetCount(); ++i) v.push_back(List->GetItems()->Get(i));
        return v;
    }
    TForm* form = nullptr;
    TkxDBRichEdit* edit = nullptr;
};

TEST_F(KxRichDialogsTest, ParagraphDialogShowsTheFormatAndWritesItBack) {
    // In twips: offset 360, right 180, start 720. The dialog's left indent is start plus offset,
    // 1080 or 0.75'', and its first-line indent is the negated offset, -0.25''. The spacings 144,
    // 288 and 360 show as 0.1'', 0.2'' and 0.25''.
    edit->SetParaFormat(TkxRichEditParaOptions{rpoAlignment, rpoLeftIndent, rpoRightIndent, rpoFirstLineIndent,
                                               rpoSpaceBefore, rpoSpaceAfter, rpoLineSpacing},
                        u"Right", false, 360, 180, 720, 0, nullptr, 144, 288, 360, 4);
    EXPECT_TRUE(Paragraph([this](TkxRichParagraphDialog* d) {
        EXPECT_EQ(d->GetCaption(), u"Paragraph");
        EXPECT_EQ(d->LeftEdit->GetText(), u"0.75''");
        EXPECT_EQ(d->FirstLineEdit->GetText(), u"-0.25''");
        EXPECT_EQ(d->RightEdit->GetText(), u"0.125''");
        EXPECT_EQ(d->BeforeParagraphEdit->GetText(), u"0.1''");
        EXPECT_EQ(d->AfterParagraphEdit->GetText(), u"0.2''");
        EXPECT_EQ(d->LineSpacingComboBox->GetItemIndex(), 4);
        EXPECT_EQ(d->LineSpacingComboBox->GetText(), u"Exactly");
        EXPECT_EQ(d->WithinParagraphEdit->GetText(), u"0.25''");
        EXPECT_EQ(d->AlignmentCombo->GetText(), u"Right");
        // Values are typed with and without the inch mark, and both forms have to be read. The
        // emptied right indent counts as 0.
        d->LeftEdit->SetText(u"1.5");
        d->FirstLineEdit->SetText(u"0.5''");
        d->RightEdit->SetText(u"");
        d->BeforeParagraphEdit->SetText(u"0.05");
        d->AlignmentCombo->SetText(u"Center");
        d->LineSpacingComboBox->SetItemIndex(5);
        // The index was set from code, so the change handler is called directly, as a user's
        // choice would do. It replaces the old 0.25'' by 1, since rule 5 takes a multiple and not
        // a length.
        d->LineSpacingComboBoxChange(d->LineSpacingComboBox);
        EXPECT_EQ(d->WithinParagraphEdit->GetText(), u"1");
        d->WithinParagraphEdit->SetText(u"2.5");
        Click(d->OKBtn);
    }));
    Integer start = 0, offset = 0, right = 0;
    Indents(start, offset, right);
    EXPECT_EQ(start, 2880);
    EXPECT_EQ(offset, -720);
    EXPECT_EQ(right, 0);
    TkxParaFormat2 pf;
    edit->GetParaFormat(pf);
    EXPECT_EQ(pf.dySpaceBefore, 72);
    // The space after was not edited and has to survive the write.
    EXPECT_EQ(pf.dySpaceAfter, 288);
    EXPECT_EQ(pf.bLineSpacingRule, 5);
    // A multiple is stored in twentieths of a line: 2.5 times 20 is 50.
    EXPECT_EQ(pf.dyLineSpacing, 50);
    EXPECT_EQ(pf.wAlignment, PFA_CENTER);
    // Cancel changes nothing
    EXPECT_FALSE(Paragraph([this](TkxRichParagraphDialog* d) {
        d->LeftEdit->SetText(u"3");
        Click(d->CancelBtn);
    }));
    Indents(start, offset, right);
    EXPECT_EQ(start, 2880);
}

TEST_F(KxRichDialogsTest, HangingIndentsKeepWhatWasTyped) {
    // Start is left plus first line, and offset is the first line negated. For 1 and -0.5 that is
    // 1440 - 720 = 720, with an offset of 720.
    const struct {
        const Char* Left;
        const Char* First;
        Integer Start, Offset;
    } cases[] = {
        {u"1", u"-0.5", 720, 720},
        {u"1", u"-2", -1440, 2880}, // the first line starts left of the edge
        {u"0", u"0.5", 720, -720},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.First));
        // The form is closed through its modal result and not through the button, and the format
        // has to be written on this way too.
        Paragraph([&c](TkxRichParagraphDialog* d) {
            d->LeftEdit->SetText(c.Left);
            d->FirstLineEdit->SetText(c.First);
            d->SetModalResult(mrOk);
        });
        Integer start = 0, offset = 0, right = 0;
        Indents(start, offset, right);
        EXPECT_EQ(start, c.Start);
        EXPECT_EQ(offset, c.Offset);
        // Reopening works the typed pair out again from start and offset. Cancel keeps this second
        // look from writing anything.
        Paragraph([&c, this](TkxRichParagraphDialog* d) {
            EXPECT_EQ(d->LeftEdit->GetText(), edit->FormatUnitStr(StrToFloat(c.Left)));
            EXPECT_EQ(d->FirstLineEdit->GetText(), edit->FormatUnitStr(StrToFloat(c.First)));
            d->SetModalResult(mrCancel);
        });
    }
}

TEST_F(KxRichDialogsTest, ParagraphValuesOutOfRangeKeepTheDialogOpen) {
    // One pass for each measurement field. The edit is not reset in between, so a 22'' accepted in
    // one pass is shown again in the next dialog and must still be valid there.
    for (Integer field = 0; field < 6; ++field) {
        SCOPED_TRACE(field);
        EXPECT_TRUE(Paragraph([&](TkxRichParagraphDialog* d) {
            TEdit* edits[] = {d->LeftEdit,          d->FirstLineEdit,      d->RightEdit,
                              d->BeforeParagraphEdit, d->AfterParagraphEdit, d->WithinParagraphEdit};
            // Under rule 4 the sixth field holds a length like the others, so the same limits hold
            // for it.
            d->LineSpacingComboBox->SetItemIndex(4);
            // Too large, too small and not a number: each has to leave the modal result at mrNone
            // and put the focus on the field at fault. The limit itself, 22'', is then accepted in
            // the same dialog.
            for (const Char* bad : {u"22.5''", u"-23", u"abc"}) {
                edits[field]->SetText(bad);
                Click(d->OKBtn);
                EXPECT_EQ(d->GetModalResult(), mrNone) << StringToUtf8(bad);
                EXPECT_EQ(d->GetActiveControl(), edits[field]);
            }
            edits[field]->SetText(u"22''");
            Click(d->OKBtn);
            EXPECT_EQ(d->GetModalResult(), mrOk);
        }));
    }
}

TEST_F(KxRichDialogsTest, LineSpacingRulesFillTheirValue) {
    edit->SetMeasurementUnits(muCentimeters);
    Paragraph([this](TkxRichParagraphDialog* d) {
        const struct {
            Integer Rule;
            String At;
        } cases[] = {{4, u"0.42 cm"}, {3, u"0.42 cm"}, {0, u""}, {2, u""}, {5, u"1"}};
        for (const auto& c : cases) {
            d->LineSpacingComboBox->SetItemIndex(c.Rule);
            d->LineSpacingComboBoxChange(d->LineSpacingComboBox);
            EXPECT_EQ(d->WithinParagraphEdit->GetText(), c.At) << c.Rule;
        }
        // typing a value while "Double" is chosen asks for a multiple
        d->LineSpacingComboBox->SetItemIndex(2);
        d->LineSpacingComboBoxChange(d->LineSpacingComboBox);
        // The keys go to the focused control, so the field needs the focus before the text is
        // typed.
        d->WithinParagraphEdit->SetFocus();
        TypeText(u"3");
        EXPECT_EQ(d->LineSpacingComboBox->GetItemIndex(), 5);
        EXPECT_EQ(d->WithinParagraphEdit->GetText(), u"3");
        d->SetModalResult(mrOk);
    });
    TkxParaFormat2 pf;
    edit->GetParaFormat(pf);
    EXPECT_EQ(pf.bLineSpacingRule, 5);
    // Three lines at 20 units each.
    EXPECT_EQ(pf.dyLineSpacing, 60);
    // in inches a sixth of an inch
    edit->SetMeasurementUnits(muInches);
    Paragraph([](TkxRichParagraphDialog* d) {
        d->LineSpacingComboBox->SetItemIndex(4);
        d->LineSpacingComboBoxChange(d->LineSpacingComboBox);
        // A sixth is 0.1666, and the text expected is 0.16'', not the rounded 0.17''.
        EXPECT_EQ(d->WithinParagraphEdit->GetText(), u"0.16''");
        d->SetModalResult(mrCancel);
    });
}

TEST_F(KxRichDialogsTest, VersionOneShowsNoSpacing) {
    edit->SetRichEditVersion(1);
    // Under version 1 the spacing controls stay on the form but are disabled, with neutral
    // contents: 0 before and after, rule 0 and no value within.
    Paragraph([](TkxRichParagraphDialog* d) {
        for (TEdit* e : {d->BeforeParagraphEdit, d->AfterParagraphEdit}) {
            EXPECT_EQ(e->GetText(), u"0");
            EXPECT_FALSE(e->GetEnabled());
        }
        EXPECT_EQ(d->WithinParagraphEdit->GetText(), u"");
        EXPECT_FALSE(d->WithinParagraphEdit->GetEnabled());
        EXPECT_EQ(d->LineSpacingComboBox->GetItemIndex(), 0);
        EXPECT_FALSE(d->LineSpacingComboBox->GetEnabled());
        d->SetModalResult(mrCancel);
    });
}

TEST_F(KxRichDialogsTest, TabDialogKeepsStopsInOrderAndWritesOnlyTabs) {
    // A start indent of 360 is set so that the end of the test can show that writing the tabs
    // leaves the indents alone.
    edit->SetParaFormat(TkxRichEditParaOptions{rpoLeftIndent, rpoFirstLineIndent}, String(), false, 0, 0, 360, 0,
                        nullptr, 0, 0, 0, 0);
    EXPECT_TRUE(Tabs([this](TkxRichTabDialog* d) {
        EXPECT_TRUE(Lines(d->ListBox1).empty());
        // The second 1 is a duplicate, and -1, x and 23 are negative, not a number and too large.
        // Each is dropped without closing the dialog, and the three that remain are sorted by
        // position, not by the order of typing.
        for (const Char* stop : {u"2", u"1", u"1.5''", u"1", u"-1", u"x", u"23"}) {
            d->Edit1->SetText(stop);
            Click(d->Button1);
        }
        EXPECT_EQ(Lines(d->ListBox1), (std::vector<String>{u"1''", u"1.5''", u"2''"}));
        // Enter with a value adds it and keeps the dialog open
        d->Edit1->SetFocus();
        d->Edit1->SetText(u"3");
        PressKey(VK_RETURN);
        EXPECT_EQ(d->GetModalResult(), mrNone);
        EXPECT_EQ(Lines(d->ListBox1).back(), u"3''");
        // Clear takes the selected stops
        d->ListBox1->SetSelected(1, true);
        Click(d->Button2);
        EXPECT_EQ(Lines(d->ListBox1), (std::vector<String>{u"1''", u"2''", u"3''"}));
        // Enter in the empty edit closes with OK
        d->Edit1->SetFocus();
        // The script does not empty the edit itself. This Enter closes the form only because the
        // dialog cleared the edit after taking the 3.
        PressKey(VK_RETURN);
        EXPECT_EQ(d->GetModalResult(), mrOk);
    }));
    // The stops at 1, 2 and 3 inches, times 1440.
    EXPECT_EQ(TabStops(), (std::vector<Integer>{1440, 2880, 4320}));
    Integer start = 0, offset = 0, right = 0;
    Indents(start, offset, right);
    EXPECT_EQ(start, 360);
    // the stops come back; OK after Clear All removes them
    EXPECT_TRUE(Tabs([this](TkxRichTabDialog* d) {
        EXPECT_EQ(Lines(d->ListBox1), (std::vector<String>{u"1''", u"2''", u"3''"}));
        // Clear All empties only the list; the paragraph keeps its stops until OK is clicked.
        Click(d->Button4);
        EXPECT_TRUE(Lines(d->ListBox1).empty());
        Click(d->OKButton);
    }));
    EXPECT_TRUE(TabStops().empty());
}

TEST_F(KxRichDialogsTest, ARichEditsCommandsOpenTheDialogs) {
    std::vector<String> shown;
    // Two equal scripts are registered, one for each dialog opened below. Each notes the class
    // name and cancels, so the order of the names shows which command opened which form.
    Responder.OnModalForm([&](TCustomForm* f) {
        shown.push_back(f->ClassName());
        f->SetModalResult(mrCancel);
    });
    Responder.OnModalForm([&](TCustomForm* f) {
        shown.push_back(f->ClassName());
        f->SetModalResult(mrCancel);
    });
    edit->ExecuteParagraphDialog();
    edit->ExecuteTabDialog();
    EXPECT_EQ(shown, (std::vector<String>{u"TkxRichParagraphDialog", u"TkxRichTabDialog"}));
    // Without an edit the function has to raise before it shows a form, so no script is registered
    // for it.
    EXPECT_THROW(kxRichEditParagraphDlg(nullptr), EInvalidOperation);
}

} // namespace
} // namespace velmora

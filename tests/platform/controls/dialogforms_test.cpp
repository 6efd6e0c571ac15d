// The common dialogs' own forms: shown when no service is installed and a
// user at real windows can answer; what the user leaves in them goes into
// the dialog on OK and nowhere on Cancel.
#include "platform/controls/dialogforms.h"

#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/paint.h"
#include "platform/windows/queue.h"
#include "platform/windows/window.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"

#include <vector>

namespace velmora {
namespace {

// Collects direct children only, in the parent's control order, including classes derived from T.
// The tests pick controls by position from it, so their indexes depend on the order in which a
// form adds its controls; at() throws when there are too few.
template <class T> std::vector<T*> All(TWinControl* Parent) {
    std::vector<T*> out;
    for (Integer i = 0; i < Parent->GetControlCount(); ++i)
        if (auto* c = dynamic_cast<T*>(Parent->GetControls(i))) out.push_back(c);
    return out;
}

// Compares the whole caption, so "Replace" does not find "Replace All"; null when no button
// matches.
TButton* ButtonOf(TWinControl* Form, const String& Caption) {
    for (TButton* b : All<TButton>(Form))
        if (b->GetCaption() == Caption) return b;
    return nullptr;
}

class DialogFormsTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // As under a real presenter: no script, someone to ask.
        SetCommonDialogService(nullptr);
        // Having a waiter installed is what lets the dialogs show their own forms; this one
        // returns false at once and never blocks the test.
        SetMessageWaiter([](UInt64) { return false; });
    }
    void TearDown() override {
        // The waiter is global and would otherwise stay installed for later tests.
        SetMessageWaiter(nullptr);
        ControlsTest::TearDown();
    }
    // The next modal form: Fill sees it, then it ends with Result.
    void Answer(std::function<void(TCustomForm*)> Fill, TModalResult Result = mrOk) {
        // Everything is captured by value because the handler runs later, inside Execute. What
        // Fill itself captures by reference must live until then. Calls queue up: two answers
        // before one Execute serve two forms in turn.
        Responder.OnModalForm([this, Fill, Result](TCustomForm* Form) {
            ++Forms;
            Captions.push_back(Form->GetCaption());
            // Filled before the modal result is set, so the controls hold their new contents when
            // the form ends.
            if (Fill) Fill(Form);
            Form->SetModalResult(Result);
        });
    }
    Integer Forms = 0;
    std::vector<String> Captions;
};

TEST_F(DialogFormsTest, OnlyWithAUserToAsk) {
    SetMessageWaiter(nullptr);
    TOpenDialog d(nullptr);
    // An answer is ready all the same, so a form shown by mistake would be counted.
    Answer(nullptr);
    EXPECT_FALSE(d.Execute());
    EXPECT_EQ(Forms, 0) << "headless: cancelled without a form";
}

TEST_F(DialogFormsTest, OpenAndSaveTakeTheFileNameAndType) {
    TSaveDialog d(nullptr);
    d.SetInitialDir(u"/tmp/work");
    d.SetFilter(u"Text files|*.txt|All files|*.*");
    d.SetDefaultExt(u"txt");
    Answer([](TCustomForm* f) {
        // A bare name is completed on OK: the initial directory goes in front and the default
        // extension behind, giving /tmp/work/notes.txt.
        All<TEdit>(f).at(0)->SetText(u"notes");
        All<TListBox>(f).at(0)->SetItemIndex(1);
    });
    ASSERT_TRUE(d.Execute());
    EXPECT_EQ(Captions, std::vector<String>{u"Save As"});
    EXPECT_EQ(d.GetFileName(), u"/tmp/work/notes.txt");
    // The list counts from 0 but the filter index from 1, so item 1 becomes filter 2.
    EXPECT_EQ(d.GetFilterIndex(), 2);

    // Cancel leaves everything; the form shows what the dialog holds.
    String shown;
    // Only reads the edit; the full path from the first run must be there, not the bare "notes"
    // that was typed.
    Answer([&](TCustomForm* f) { shown = All<TEdit>(f).at(0)->GetText(); }, mrCancel);
    EXPECT_FALSE(d.Execute());
    EXPECT_EQ(shown, u"/tmp/work/notes.txt");
    EXPECT_EQ(d.GetFileName(), u"/tmp/work/notes.txt");
}

TEST_F(DialogFormsTest, FontTakesFaceSizeAndStyleAndCancelUndoesApply) {
    TFontDialog d(nullptr);
    d.GetFont()->SetName(u"Liberation Sans");
    d.GetFont()->SetSize(10);
    // The Apply button pressed in the second run is asked for here.
    d.SetOptions({fdEffects, fdApplyButton});
    Integer applied = 0;
    d.OnApply = [&](TObject*, HWND) { ++applied; };
    Answer([](TCustomForm* f) {
        All<TEdit>(f).at(0)->SetText(u"Liberation Serif");
        All<TEdit>(f).at(1)->SetText(u"14");
        // The box between these two stays clear, so a style taken from the wrong box would show in
        // the comparison.
        All<TCheckBox>(f).at(0)->SetChecked(true); // bold
        All<TCheckBox>(f).at(2)->SetChecked(true); // underline
    });
    ASSERT_TRUE(d.Execute());
    EXPECT_EQ(d.GetFont()->GetName(), u"Liberation Serif");
    EXPECT_EQ(d.GetFont()->GetSize(), 14);
    EXPECT_EQ(d.GetFont()->GetStyle(), (TFontStyles{fsBold, fsUnderline}));

    Answer(
        [](TCustomForm* f) {
            All<TEdit>(f).at(1)->SetText(u"30");
            // Apply writes 30 to the dialog's font and fires OnApply while the form is still open.
            // Cancel must then restore the 14 the font had when this run began, so the dialog has
            // to remember it.
            ButtonOf(f, u"Apply")->PerformClick();
        },
        mrCancel);
    EXPECT_FALSE(d.Execute());
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(d.GetFont()->GetSize(), 14) << "cancel takes the applied size back";
}

TEST_F(DialogFormsTest, ColourByNameOrNumberAndAskedAgainWhenNeitherFits) {
    TColorDialog d(nullptr);
    struct TCase {
        String Text;
        TColor Expected;
    };
    // One colour is given by its constant's name, the other as a hexadecimal number; the second
    // also stays in the dialog for the check that follows.
    for (const TCase& c : std::vector<TCase>{{u"clRed", clRed}, {u"$00FF8000", TColor(0x00FF8000)}}) {
        Answer([&](TCustomForm* f) { All<TEdit>(f).at(0)->SetText(c.Text); });
        ASSERT_TRUE(d.Execute());
        EXPECT_EQ(d.GetColor(), c.Expected);
    }
    // Not a colour: the form comes again with the colour the dialog has.
    String second;
    // One Execute uses up both answers: OK with unusable text brings the form back, and the second
    // form is cancelled. With the two runs of the loop that makes 4 forms.
    Answer([](TCustomForm* f) { All<TEdit>(f).at(0)->SetText(u"not a colour"); });
    Answer([&](TCustomForm* f) { second = All<TEdit>(f).at(0)->GetText(); }, mrCancel);
    EXPECT_FALSE(d.Execute());
    EXPECT_EQ(Forms, 4);
    // The edit shows the dialog's colour again, not the rejected text.
    EXPECT_EQ(second, u"$00FF8000");
    EXPECT_EQ(d.GetColor(), TColor(0x00FF8000));
}

TEST_F(DialogFormsTest, PrintAndPageSetupTakeTheirNumbers) {
    TPrintDialog p(nullptr);
    p.SetOptions({poPageNums, poSelection});
    p.SetMinPage(1);
    p.SetMaxPage(9);
    Answer([](TCustomForm* f) {
        // The edits come in the order copies, first page, last page. Pages 2 to 5 lie within the
        // limits of 1 and 9 set above.
        auto edits = All<TEdit>(f);
        edits.at(0)->SetText(u"3");
        All<TListBox>(f).at(0)->SetItemIndex(2); // pages
        edits.at(1)->SetText(u"2");
        edits.at(2)->SetText(u"5");
        All<TCheckBox>(f).at(0)->SetChecked(true);
    });
    ASSERT_TRUE(p.Execute());
    EXPECT_EQ(p.GetCopies(), 3);
    EXPECT_EQ(p.GetPrintRange(), prPageNums);
    EXPECT_EQ(p.GetFromPage(), 2);
    EXPECT_EQ(p.GetToPage(), 5);
    EXPECT_TRUE(p.GetCollate());

    TPageSetupDialog s(nullptr);
    Answer([](TCustomForm* f) {
        auto edits = All<TEdit>(f);
        edits.at(0)->SetText(u"10");
        edits.at(1)->SetText(u"20");
        edits.at(2)->SetText(u"-5"); // no negative margins
        edits.at(3)->SetText(u"x");  // not a number: unchanged
    });
    ASSERT_TRUE(s.Execute());
    EXPECT_EQ(s.GetMarginLeft(), 10);
    EXPECT_EQ(s.GetMarginTop(), 20);
    // The negative entry was raised to 0, while the bottom margin is 0 because the unreadable text
    // left the new dialog's value alone.
    EXPECT_EQ(s.GetMarginRight(), 0);
    EXPECT_EQ(s.GetMarginBottom(), 0);

    TPrinterSetupDialog ps(nullptr);
    // Nothing is filled in; OK alone makes Execute succeed.
    Answer(nullptr);
    EXPECT_TRUE(ps.Execute());
}

TEST_F(DialogFormsTest, ReplaceShowsAModelessFormWhoseButtonsAreTheDialogs) {
    // On the heap, because the test ends by deleting the dialog while its form is still open.
    auto* d = new TReplaceDialog(nullptr);
    d->SetFindText(u"old");
    std::vector<String> replaced;
    d->OnReplace = [&](TObject* Sender) {
        auto* r = static_cast<TReplaceDialog*>(Sender);
        // Builds one line per event, such as "old>new all case", from the dialog's own properties,
        // which shows that the form's contents were copied over before the event fired.
        replaced.push_back(r->GetFindText() + u">" + r->GetReplaceText() +
                           (r->GetOptions().Contains(frReplaceAll) ? u" all" : u" one") +
                           (r->GetOptions().Contains(frMatchCase) ? u" case" : u""));
    };
    TForm* main = ShowForm();
    // Returns with the form still open, so no modal answer is prepared; the form is found through
    // its window caption and driven by clicks.
    ASSERT_TRUE(d->Execute());
    EXPECT_TRUE(d->GetShowing());
    HWND h = FindWindow(u"", u"Replace");
    ASSERT_NE(h, nullptr);
    auto* f = dynamic_cast<TCustomForm*>(FindControl(h));
    ASSERT_NE(f, nullptr);
    Pump();
    if (TSurface* surface = GetWindowSurface(h)) test::SaveSnapshot(*surface, "dialogforms_replace");
    auto edits = All<TEdit>(f);
    EXPECT_EQ(edits.at(0)->GetText(), u"old");
    edits.at(1)->SetText(u"new");
    All<TCheckBox>(f).at(0)->SetChecked(true); // match case
    Click(ButtonOf(f, u"Replace All"));
    Click(ButtonOf(f, u"Replace"));
    // The second line says "one", so the flag set by Replace All does not stick for the next
    // click.
    EXPECT_EQ(replaced, (std::vector<String>{u"old>new all case", u"old>new one case"}));

    Click(ButtonOf(f, SCancelButton));
    // Lets pending messages run before the window is looked for again.
    Pump();
    EXPECT_FALSE(d->GetShowing());
    EXPECT_EQ(FindWindow(u"", u"Replace"), nullptr) << "the form is gone";

    // Shown again and freed with the dialog while it shows.
    ASSERT_TRUE(d->Execute());
    ASSERT_NE(FindWindow(u"", u"Replace"), nullptr);
    // The dialog takes its open form along, with no message handling needed in between.
    delete d;
    EXPECT_EQ(FindWindow(u"", u"Replace"), nullptr);
    delete main;
}

} // namespace
} // namespace velmora

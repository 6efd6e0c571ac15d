/*
 * Drives the memo dialog component through its modal window and checks what reaches the list of
 * lines or the bound field afterwards. The fixture makes a fresh owner and component for a test,
 * Bind attaches a one-record dataset where a field is wanted, and Run hooks the modal window
 * before it calls Execute, so that the test's own action happens while the window is up. The
 * opening state is copied into Shown before that action, and tests read it once Execute has
 * returned. Clicks meant to close the window belong inside the action, since Execute does not
 * return before the window closes.
 */
#include "edits/kxmemo.h"

#include "foundation/kxintl.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/buttons.h"
#include "platform/controls/memo.h"
#include "platform/controls/panels.h"
#include "platform/data/datalink.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/drawtools.h"
#include "platform/rtl/unicode.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/services.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"

#include <memory>

namespace velmora {
namespace {

class MemoEditorTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Owner = std::make_unique<TComponent>(nullptr);
        Dialog = new TkxMemoDialog(Owner.get());
    }

    // Binds the dialog to a one-record dataset with a field of that type.
    TField* Bind(const String& Type, const String& Value) {
        TClientDataSet* ds = test::BuildDataSet(Owner.get(), {{u"ID:Integer", u"Notes:" + Type}, {u"1", Value}});
        auto* source = new TDataSource(Owner.get());
        source->SetDataSet(ds);
        // Source before field name: with the dataset open the name is resolved as it is assigned,
        // so a name it lacks raises here and not in Execute.
        Dialog->SetDataSource(source);
        Dialog->SetDataField(u"Notes");
        return ds->FieldByName(u"Notes");
    }

    // Runs Execute with Act acting on the shown form; what the form looked
    // like when it showed is kept.
    Boolean Run(std::function<void(TkxMemoDlg*)> Act) {
        // Registered before Execute, which blocks until the window closes; the handler runs inside
        // that call, while Act and the form both exist.
        Responder.OnModalForm([&](TCustomForm* f) {
            auto* dlg = dynamic_cast<TkxMemoDlg*>(f);
            // ASSERT_NE leaves only this lambda. With a form of another class, Shown keeps its old
            // values and Act is not called.
            ASSERT_NE(dlg, nullptr);
            Shown.Text = dlg->Memo->GetText();
            Shown.ReadOnly = dlg->Memo->GetReadOnly();
            Shown.OkEnabled = dlg->OKBtn->GetEnabled();
            Shown.CancelVisible = dlg->CancelBtn->GetVisible();
            Shown.OkLeft = dlg->OKBtn->GetLeft();
            // Right carries the memo's width here, not a right edge, and Bottom stays 0.
            Shown.Memo = TRect{dlg->Memo->GetLeft(), dlg->Memo->GetTop(), dlg->Memo->GetWidth(), 0};
            Shown.Width = dlg->GetWidth();
            Shown.Height = dlg->GetHeight();
            Shown.FormSeen = Dialog->Form == dlg;
            // Last, so that whatever Act types or clicks cannot alter the recorded opening state.
            Act(dlg);
        });
        return Dialog->Execute();
    }

    // Not cleared between runs: a second Run overwrites it, so a test that opens several windows
    // has to check it before the next one.
    struct {
        String Text;
        bool ReadOnly = false, OkEnabled = false, CancelVisible = false, FormSeen = false;
        Integer OkLeft = 0, Width = 0, Height = 0;
        TRect Memo{};
    } Shown;

    // Owns the dialog as well as what Bind creates. Replacing it frees them, after which Dialog
    // must be pointed at a new component at once.
    std::unique_ptr<TComponent> Owner;
    TkxMemoDialog* Dialog = nullptr;
};

TEST_F(MemoEditorTest, APlainListIsEditedAndTakesTheLinesOnlyOnOk) {
    // The list uses a bare line feed while the memo shows carriage return and line feed, so
    // one\ntwo\n opens as one\r\ntwo\r\n and comes back in the short form.
    Dialog->GetLines()->SetTextStr(u"one\ntwo\n");
    bool enabledAfterTyping = false;
    EXPECT_TRUE(Run([&](TkxMemoDlg* d) {
        // With the caret at the start the x lands before "one", which gives "xone"; the same
        // keystroke is what enables OK.
        d->Memo->SetSelStart(0);
        TypeText(u"x");
        enabledAfterTyping = d->OKBtn->GetEnabled();
        QueueClick(d->OKBtn);
    }));
    EXPECT_EQ(Shown.Text, u"one\r\ntwo\r\n");
    EXPECT_FALSE(Shown.OkEnabled);  // until the text changes
    EXPECT_TRUE(Shown.CancelVisible);
    EXPECT_TRUE(Shown.FormSeen);
    EXPECT_TRUE(enabledAfterTyping);
    EXPECT_EQ(Dialog->GetLines()->GetTextStr(), u"xone\ntwo\n");
    EXPECT_EQ(Dialog->Form, nullptr);

    // Cancel on an unchanged memo closes without a question and keeps Lines.
    EXPECT_FALSE(Run([&](TkxMemoDlg* d) { QueueClick(d->CancelBtn); }));
    EXPECT_EQ(Dialog->GetLines()->GetTextStr(), u"xone\ntwo\n");
    EXPECT_TRUE(ScriptedDialogs().Asked().empty());
}

TEST_F(MemoEditorTest, BoundFieldsAreReadAndWrittenByTheirKind) {
    struct Case {
        const char16_t* Type;
        const char16_t* Value;
        const char16_t* Written;  // after "x" typed at the start and OK
    };
    // A plain memo goes through the lines (a line break at the end); a wide
    // memo and a string field take the text as it stands.
    const Case cases[] = {
        {u"Memo", u"first\r\nsecond", u"xfirst\nsecond\n"},
        {u"WideMemo", u"first\r\nsecond", u"xfirst\r\nsecond"},
        {u"String(40)", u"plain", u"xplain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Type));
        // A new owner drops the previous case's dialog and dataset, so an edit left pending by one
        // field kind cannot influence the next.
        Owner = std::make_unique<TComponent>(nullptr);
        Dialog = new TkxMemoDialog(Owner.get());
        TField* f = Bind(c.Type, c.Value);
        EXPECT_TRUE(Run([&](TkxMemoDlg* d) {
            d->Memo->SetSelStart(0);
            TypeText(u"x");
            QueueClick(d->OKBtn);
        }));
        // OK leaves the new value in a record that is still being edited; posting it is up to the
        // caller.
        EXPECT_EQ(f->GetDataSet()->GetState(), dsEdit);
        EXPECT_EQ(f->GetAsString(), c.Written);
        EXPECT_FALSE(Shown.ReadOnly);
    }
}

// A read-only field is enough to turn the window into a viewer. Execute still returns true, so the
// result alone does not tell a caller that something was written.
TEST_F(MemoEditorTest, AReadOnlyBlobOpensViewOnlyAndWritesNothing) {
    TField* f = Bind(u"Memo", u"fixed");
    f->SetReadOnly(true);
    EXPECT_TRUE(Run([&](TkxMemoDlg* d) { QueueClick(d->OKBtn); }));
    EXPECT_TRUE(Shown.ReadOnly);
    EXPECT_TRUE(Shown.OkEnabled);
    // The centring check reads Shown.Memo.Right as a width. A memo at 10 that is 500 wide puts a
    // 77 wide button at 10 + 250 - 38 = 222, and one pixel of rounding is allowed.
    EXPECT_FALSE(Shown.CancelVisible);
    // OK alone sits in the middle under the memo.
    EXPECT_NEAR(Shown.OkLeft, Shown.Memo.Left + Shown.Memo.Right / 2 - 77 / 2, 1);
    EXPECT_EQ(f->GetDataSet()->GetState(), dsBrowse);
    EXPECT_EQ(f->GetAsString(), u"fixed");
}

TEST_F(MemoEditorTest, ViewOnlyWritesNothingWhateverCloses) {
    Dialog->GetLines()->SetTextStr(u"keep\n");
    // The setter replaces the whole set, so the size and wrap flags are named again beside the
    // view-only one.
    Dialog->SetMemoAttributes(TkxMemoAttributes{mSizeable, mWordWrap, mViewOnly});
    EXPECT_TRUE(Run([&](TkxMemoDlg* d) { PressKey(VK_F2); (void)d; }));
    EXPECT_TRUE(Shown.ReadOnly);
    EXPECT_EQ(Dialog->GetLines()->GetTextStr(), u"keep\n");
}

// The keys have to yield an OK result by themselves; going by the enabled state of the button
// would make them dead in an unchanged memo.
TEST_F(MemoEditorTest, CtrlEnterAndF2CloseWithOkWhileOkIsStillDisabled) {
    struct Case {
        Word Key;
        TShiftState Shift;
    };
    for (const Case& c : {Case{VK_RETURN, TShiftState{ssCtrl}}, Case{VK_F2, {}}}) {
        SCOPED_TRACE(c.Key);
        // Set again for each key, so that the window opens on unchanged text and OK starts
        // disabled.
        Dialog->GetLines()->SetTextStr(u"a\n");
        bool disabled = false;
        EXPECT_TRUE(Run([&](TkxMemoDlg* d) {
            disabled = !d->OKBtn->GetEnabled();
            PressKey(c.Key, c.Shift);
        }));
        EXPECT_TRUE(disabled);
        // Nothing changed, so the lines come back as they were.
        EXPECT_EQ(Dialog->GetLines()->GetTextStr(), u"a\n");
    }
}

TEST_F(MemoEditorTest, LeavingAnEditedMemoWithoutOkAsksAndNoKeepsItOpen) {
    Dialog->GetLines()->SetTextStr(u"old\n");
    // Answers are used up in order: No goes to the Escape, Yes to the later click on Cancel.
    ScriptedDialogs().Answer(mrNo);
    ScriptedDialogs().Answer(mrYes);
    EXPECT_FALSE(Run([&](TkxMemoDlg* d) {
        TypeText(u"new ");
        PressKey(VK_ESCAPE);  // asked: No, the window stays
        TypeText(u"more ");
        QueueClick(d->CancelBtn);  // asked again: Yes drops the changes
    }));
    // Two questions prove that No kept the window open, since the second can only come from the
    // click made after it. The hard assert also guards the index read below.
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 2u);
    EXPECT_EQ(Shown.Text, u"old\r\n");
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, kxInternational->GetUserMessages()->GetMemoChangesWarning());
    EXPECT_EQ(Dialog->GetLines()->GetTextStr(), u"old\n");
}

TEST_F(MemoEditorTest, AFieldNameTheDatasetLacksRaisesBeforeTheWindowShows) {
    TField* f = Bind(u"Memo", u"x");
    // An open dataset refuses the name at once; a closed one lets it wait.
    EXPECT_THROW(Dialog->SetDataField(u"Missing"), EDatabaseError);
    // On a closed dataset the wrong name is accepted for now, which moves the error to Execute.
    f->GetDataSet()->Close();
    Dialog->SetDataField(u"Missing");
    bool shown = false;
    // Only there to notice a window and to cancel it, so that a failure ends the test instead of
    // leaving it inside the modal loop.
    Responder.OnModalForm([&](TCustomForm* f) {
        shown = true;
        f->SetModalResult(mrCancel);
    });
    EXPECT_THROW(Dialog->Execute(), EDatabaseError);
    EXPECT_FALSE(shown);
}

TEST_F(MemoEditorTest, EventsUserButtonsAndTheWindowRectangle) {
    std::vector<std::string> heard;
    // This hook sits on a shared object and captures locals by reference, so it has to be cleared
    // before the test returns.
    kxInternational->OnInitVelmoraDialog = [&](TObject* c, TCustomForm* f) {
        heard.push_back(c == Dialog && dynamic_cast<TkxMemoDlg*>(f) ? "global init" : "global init?");
    };
    Dialog->OnInitDialog = [&](TkxMemoDlg* d) { heard.push_back(d && d == Dialog->Form ? "init" : "init?"); };
    Dialog->OnCloseDialog = [&](TkxMemoDlg* d) { heard.push_back(d ? "close" : "close?"); };
    Dialog->OnUserButton2Click = [&](TkxMemoDlg* d, TMemo* m) {
        heard.push_back(m == d->Memo ? "button 2" : "button 2?");
    };
    // A caption is what makes a user button visible; button 1 gets none and stays hidden.
    Dialog->SetUserButton2Caption(u"Stamp");
    Dialog->SetCaption(u"Notes");
    bool button1Shown = true, button2Shown = false, panelShown = false;
    String caption;
    Integer button2Left = 0, panelWidth = 0;
    Run([&](TkxMemoDlg* d) {
        caption = d->GetCaption();
        button1Shown = d->UserButton1->GetVisible();
        button2Shown = d->UserButton2->GetVisible();
        panelShown = d->UserButtonPanel->GetVisible();
        button2Left = d->UserButton2->GetLeft();
        panelWidth = d->UserButtonPanel->GetWidth();
        // Clicked directly, so its handler has been heard before the queued Cancel closes the
        // window.
        Click(d->UserButton2);
        QueueClick(d->CancelBtn);
    });
    EXPECT_EQ(heard, (std::vector<std::string>{"global init", "init", "button 2", "close"}));
    EXPECT_EQ(caption, u"Notes");
    EXPECT_FALSE(button1Shown);
    EXPECT_TRUE(button2Shown);
    EXPECT_TRUE(panelShown);
    // The hidden button 1 leaves no gap: button 2 starts at 15 and the panel is 134 wide.
    EXPECT_EQ(button2Left, 15);
    EXPECT_EQ(panelWidth, 15 + 109 + 10);
    // DlgLeft and DlgTop 0: the stored size, the platform's position.
    EXPECT_EQ(Shown.Width, 561);
    EXPECT_EQ(Shown.Height, 396);
    kxInternational->OnInitVelmoraDialog = nullptr;
}

TEST_F(MemoEditorTest, TheWindowRectangleBorderAndWrapFollowTheComponent) {
    // The size the form was designed with, which a negative DlgLeft keeps.
    Integer designedWidth = 0, designedHeight = 0;
    {
        // Built without the component, so its size is the designed one; the inner scope destroys
        // it before the dialog runs.
        TkxMemoDlg designed(nullptr);
        designedWidth = designed.GetWidth();
        designedHeight = designed.GetHeight();
    }
    struct Case {
        const char* Name;
        Integer Left, Top;
        TkxMemoAttributes Attributes;
        TRect Bounds;  // left, top, width, height; -1 where the platform decides
        TFormBorderStyle Border;
        bool Wrap;
    };
    // One coordinate above zero is enough to place the window, which is why 0 and 25 give exactly
    // 0, 25. A negative left wins over the stored size.
    const Case cases[] = {
        {"at the origin: the stored size", 0, 0, {mSizeable, mWordWrap}, {-1, -1, 561, 396}, bsSizeable, true},
        {"placed: position and size", 30, 40, {mWordWrap}, {30, 40, 561, 396}, bsDialog, true},
        {"top only placed", 0, 25, {mSizeable}, {0, 25, 561, 396}, bsSizeable, false},
        {"negative: the designed rectangle", -1, 0, {}, {-1, -1, designedWidth, designedHeight}, bsDialog, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Dialog->SetDlgLeft(c.Left);
        Dialog->SetDlgTop(c.Top);
        Dialog->SetMemoAttributes(c.Attributes);
        TRect seen{};
        TFormBorderStyle border = bsNone;
        bool wrap = false;
        Run([&](TkxMemoDlg* d) {
            // Right and Bottom hold width and height, to match the layout of Bounds in the table.
            seen = TRect{d->GetLeft(), d->GetTop(), d->GetWidth(), d->GetHeight()};
            border = d->GetBorderStyle();
            wrap = d->Memo->GetWordWrap();
            QueueClick(d->CancelBtn);
        });
        if (c.Bounds.Left >= 0) {
            EXPECT_EQ(seen.Left, c.Bounds.Left);
        }
        if (c.Bounds.Top >= 0) {
            EXPECT_EQ(seen.Top, c.Bounds.Top);
        }
        EXPECT_EQ(seen.Right, c.Bounds.Right);
        EXPECT_EQ(seen.Bottom, c.Bounds.Bottom);
        EXPECT_EQ(border, c.Border);
        EXPECT_EQ(wrap, c.Wrap);
    }
}

TEST_F(MemoEditorTest, AboveNinetySixDotsPerInchTheOldSansFaceBecomesSegoeScaledOnce) {
    Screen->SetPixelsPerInch(144);
    Dialog->GetFont()->SetName(u"MS Sans Serif");
    Dialog->GetFont()->SetHeight(-12);
    Dialog->GetFont()->SetStyle(TFontStyles{fsItalic});
    String name;
    Integer height = 0;
    // Starts as bold, so that the comparison with the empty set passes only if the memo's style
    // was really read.
    TFontStyles style{fsBold};
    bool buttonsBelowMemo = false;
    Run([&](TkxMemoDlg* d) {
        name = d->Memo->GetFont()->GetName();
        height = d->Memo->GetFont()->GetHeight();
        style = d->Memo->GetFont()->GetStyle();
        buttonsBelowMemo = d->OKBtn->GetTop() >= d->Memo->GetTop() + d->Memo->GetHeight();
        QueueClick(d->CancelBtn);
    });
    // The screen is shared, so its density is put back for later tests; the values checked below
    // are local copies.
    Screen->SetPixelsPerInch(96);
    EXPECT_EQ(name, u"Segoe UI");
    // Scaling -12 twice would give -27, so this also catches a second pass.
    EXPECT_EQ(height, -18);  // the component's height, scaled by 144 / 96
    EXPECT_EQ(style, TFontStyles{});
    EXPECT_TRUE(buttonsBelowMemo);
}

TEST_F(MemoEditorTest, TheComponentPublishesItsSettingsWithTheirDefaults) {
    // Read by name through the type information, which works only for a published property; a
    // getter would not prove that.
    EXPECT_EQ(GetOrdProp(Dialog, u"DlgWidth"), 561);
    EXPECT_EQ(GetOrdProp(Dialog, u"DlgHeight"), 396);
    EXPECT_EQ(Dialog->GetMemoAttributes(), (TkxMemoAttributes{mSizeable, mWordWrap}));
    EXPECT_EQ(GetStrProp(Dialog, u"Caption"), u"");
    auto* source = new TDataSource(Owner.get());
    Dialog->SetDataSource(source);
    // Deleting the source has to clear the dialog's reference, or the getter would return a
    // pointer to freed memory.
    delete source;
    EXPECT_EQ(Dialog->GetDataSource(), nullptr);
}

} // namespace
} // namespace velmora

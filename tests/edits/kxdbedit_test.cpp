/*
 * Drives real TkxDBEdit windows on a live form with simulated keys, mouse moves, clipboard text
 * and repaints, then checks the text, focus, colours, beeps, dataset state and traced drawing that
 * result. The fixture gives each test a fresh form, a second edit to move the focus to, and a
 * two-row client dataset that is built on first request and shared by the edits bound to it. The
 * flow is to make an edit, configure or bind it, focus it, act as the user, and compare what the
 * edit and the field hold. Small grid and dataset classes stand in for hosts that the edit treats
 * specially. Error colours and the validation event live on the shared kxInternational object, so
 * the fixture resets them around a test.
 */
#include "edits/kxdbedit.h"
#include "platform/classes/publishing.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/grids.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/data/clientdataset.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/application.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/styles.h"
#include "platform/windows/paint.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/shell.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/designerhook.h"
#include "tests/support/formtext.h"
#include "tests/support/input.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// The two key helpers are re-exported as public because the freeing test calls them through a
// DBEditTest pointer. From the class that TEST_F derives, a protected member would not be
// reachable through a pointer to its base.
class DBEditTest : public test::ControlsTest {
public:
    using test::ControlsTest::PressKey;
    using test::ControlsTest::TypeText;

protected:
    // Other gives the tests a place to move the focus to, which is what triggers the leaving
    // logic. At top 200 it stays clear of the edits and grids placed at 10 and 60, the tallest of
    // which ends at 180.
    void SetUp() override {
        test::ControlsTest::SetUp();
        FForm.reset(ShowForm(Bounds(100, 100, 400, 300)));
        Other = new TEdit(FForm.get());
        Other->SetParent(FForm.get());
        Other->SetBounds(10, 200, 100, 21);
        kxInternational->OnValidationErrorUsingMask = nullptr;
    }
    // The form goes first, taking the controls it owns with it while the base fixture is still up.
    // The global event must be emptied because its handlers capture locals of the finished test by
    // reference. Error colours of clNone mean that validation leaves a control's colours alone,
    // which is the state the next test starts from.
    void TearDown() override {
        FForm.reset();
        kxInternational->GetValidationFeedback()->SetErrorForeColor(clNone);
        kxInternational->GetValidationFeedback()->SetErrorBackColor(clNone);
        kxInternational->OnValidationErrorUsingMask = nullptr;
        test::ControlsTest::TearDown();
    }

    // The form owns the edit, so a test need not delete it. One that does delete it early, to
    // reuse the same place, must not use the pointer afterwards.
    TkxDBEdit* NewEdit(Integer Top = 10) {
        auto* e = new TkxDBEdit(FForm.get());
        e->SetParent(FForm.get());
        e->SetBounds(10, Top, 150, 21);
        return e;
    }
    // An unbound edit with the focus and the picture.
    TkxDBEdit* PictureEdit(const String& Mask) {
        // The mask is in place before the edit takes the focus, so the first key typed is already
        // judged against it. The text is still empty at this point.
        TkxDBEdit* e = NewEdit();
        e->SetReadOnly(false);
        e->GetPicture()->SetPictureMask(Mask);
        e->SetFocus();
        return e;
    }
    // A customer table bound through a data source.
    TClientDataSet* Customers() {
        // Built once per test, so a test that calls this and then BoundEdit works on the same
        // dataset and the same current row. The first inner list declares the fields and the
        // others are rows. The second row leaves Phone and Born empty, which the date test needs
        // in order to complete a blank date.
        if (!FData) {
            FData = test::BuildDataSet(FForm.get(),
                                       {{u"ID:Integer", u"Phone:String(12)", u"Born:Date", u"Amount:Float",
                                         u"Code:String(8)"},
                                        {u"1", u"555-1234", u"1970-03-05", u"12.5", u"AB"},
                                        {u"2", u"", u"", u"3", u"CD"}});
            FSource = new TDataSource(FForm.get());
            FSource->SetDataSet(FData);
        }
        return FData;
    }
    // The call to Customers comes first because it creates FSource; without it the edit would be
    // given a null data source.
    TkxDBEdit* BoundEdit(const String& FieldName, Integer Top = 10) {
        Customers();
        TkxDBEdit* e = NewEdit(Top);
        e->SetDataSource(FSource);
        e->SetDataField(FieldName);
        return e;
    }

    std::unique_ptr<TForm> FForm;
    // These three are borrowed pointers: the form owns the objects and destroys them in TearDown.
    TEdit* Other = nullptr;
    TClientDataSet* FData = nullptr;
    TDataSource* FSource = nullptr;
};

// ---- published

TEST_F(DBEditTest, FormTextSetsTheMasksAndThePlatformLook) {
    // holder takes the component that is read in, so e is valid only as long as holder lives.
    std::unique_ptr<TComponent> holder;
    auto* e = test::ReadFormTextAs<TkxDBEdit>(u"object Edit1: TkxDBEdit\n"
                                              u"  Ctl3D = False\n"
                                              u"  UsePictureMask = False\n"
                                              u"  Picture.PictureMask = '###-####'\n"
                                              u"  Picture.AutoFill = False\n"
                                              u"  RegexMask.Mask = '^[0-9-]*$'\n"
                                              u"  RegexMask.ErrorMessage = 'Digits'\n"
                                              u"  Frame.Enabled = True\n"
                                              u"  UnboundDataType = kxEdtDate\n"
                                              u"end\n",
                                              holder);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->GetCtl3D());
    EXPECT_FALSE(e->GetUsePictureMask());
    EXPECT_EQ(e->GetPicture()->GetPictureMask(), u"###-####");
    EXPECT_FALSE(e->GetPicture()->GetAutoFill());
    EXPECT_EQ(e->GetRegexMask()->GetErrorMessage(), u"Digits");
    EXPECT_TRUE(e->GetFrame()->GetEnabled());
    EXPECT_EQ(e->GetUnboundDataType(), kxEdtDate);
    // The property table is queried by name. EpochYear has a setter that the date test uses, yet
    // it must not be found here, so form text cannot carry it.
    EXPECT_NE(GetPropInfo(e, u"BevelKind"), nullptr);
    EXPECT_EQ(GetPropInfo(e, u"EpochYear"), nullptr); // public only
}

TEST_F(DBEditTest, WindowStylesFollowBorderWrapReturnsAndScrollBar) {
    struct Case {
        const char* Name;
        TBorderStyle Border;
        // On lists style bits that must all be set and Off lists bits that must all be clear. The
        // last row gives 0 for Off, so it checks only for presence.
        Boolean WordWrap, WantReturns, ScrollBar;
        DWORD On, Off;
    };
    const Case cases[] = {
        {"plain", bsSingle, false, false, false, ES_AUTOHSCROLL, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL},
        {"borderless is multi-line", bsNone, false, false, false, ES_MULTILINE, ES_WANTRETURN},
        {"word wrap", bsSingle, true, false, false, ES_MULTILINE | ES_AUTOVSCROLL, ES_AUTOHSCROLL},
        {"want returns and a scroll bar", bsSingle, false, true, true, ES_WANTRETURN | WS_VSCROLL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TkxDBEdit* e = NewEdit();
        // The other settings are made before SetWordWrap, so the window style read below already
        // reflects them. GetHandle is asked for afterwards, since a handle taken earlier could
        // belong to a window that has been replaced.
        e->SetBorderStyle(c.Border);
        e->SetWantReturns(c.WantReturns);
        e->SetShowVertScrollBar(c.ScrollBar);
        e->SetWordWrap(c.WordWrap); // recreates the window
        const DWORD style = DWORD(GetWindowLong(e->GetHandle(), GWL_STYLE));
        EXPECT_EQ(style & c.On, c.On);
        EXPECT_EQ(style & c.Off, 0u);
        delete e;
    }
}

TEST_F(DBEditTest, AControllerGivesItsFrame) {
    auto* controller = new TkxController(FForm.get());
    controller->GetFrame()->SetEnabled(true);
    controller->GetFrame()->SetNonFocusColor(clAqua);
    TkxDBEdit* e = NewEdit();
    e->SetController(controller);
    EXPECT_TRUE(e->GetFrame()->GetEnabled());
    EXPECT_EQ(e->GetFrame()->GetNonFocusColor(), clAqua);
    // The edit outlives its controller here and must drop its reference when the controller dies,
    // or it would be left with a dangling pointer.
    delete controller;
    EXPECT_EQ(e->GetController(), nullptr);
}

TEST_F(DBEditTest, UnboundNumbersGoThroughTheDisplayFormat) {
    TkxDBEdit* e = NewEdit();
    e->SetReadOnly(false);
    e->SetDisplayFormat(u"0.00");
    e->SetUnboundValue(3.14159);
    EXPECT_EQ(e->GetText(), u"3.14");
    // The value is read back from the text and not from a stored number: 3.14159 is shown as 3.14,
    // so 3.14 is what comes back.
    EXPECT_DOUBLE_EQ(e->GetUnboundValue(), 3.14);
    e->SetFocus();
    e->SelectAll();
    TypeText(u"2");
    Other->SetFocus();
    EXPECT_EQ(e->GetText(), u"2.00"); // rewritten when left
    e->SetText(u"none");
    // Text that is no number reads as 0 instead of raising. A bound field is stricter, as the
    // conversion test further down shows.
    EXPECT_DOUBLE_EQ(e->GetUnboundValue(), 0);
}

// ---- typing against a picture

TEST_F(DBEditTest, TypingFollowsThePictureAndFillsItsLiterals) {
    // Start is the text before typing (the caret at its end); a program's
    // text misses the literal that typing would have filled in.
    struct Case {
        const char* Name;
        const Char* Mask;
        const Char* Start;
        const Char* Typed;
        // Goes into Patch element 0 before any key is typed. When true, a digit that does not fit
        // is refused at once; when false, it is tried again behind the literal. With "###-####"
        // and a program-set "123", typing 4 gives "123-4" when false, and "123" with one beep when
        // true.
        Boolean NoSpaceRetry; // Patch switch 0
        const Char* Text;
        Integer Beeps;
    };
    const Case cases[] = {
        {"auto-fill types the literal after the third digit", u"###-####", u"", u"1234", false, u"123-4", 0},
        {"the literal is filled in before a digit", u"###-####", u"123", u"4", false, u"123-4", 0},
        {"without the space retry that digit beeps", u"###-####", u"123", u"4", true, u"123", 1},
        {"a typed space becomes the literal", u"###-####", u"123", u" 5", false, u"123-5", 0},
        {"a letter where a digit belongs beeps at the end", u"###-####", u"", u"12a", false, u"12", 1},
        {"& upper-cases", u"&&##", u"", u"ab12", false, u"AB12", 0},
        {"text longer than the picture beeps", u"##", u"", u"123", false, u"12", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TkxDBEdit* e = PictureEdit(c.Mask);
        e->Patch.PutElement({0}, Variant(c.NoSpaceRetry));
        e->SetText(c.Start);
        // The caret has to be at the end, because a key that breaks the picture is refused with a
        // beep there but accepted inside the text. SetText alone is not relied on to put it there.
        e->SetSelStart(Integer(e->GetText().size()));
        // BeepCount is a running total, so only the difference across the typing says anything
        // about this case.
        const Integer before = BeepCount();
        TypeText(c.Typed);
        EXPECT_EQ(e->GetText(), String(c.Text));
        EXPECT_EQ(BeepCount() - before, c.Beeps);
        EXPECT_EQ(e->GetSelStart(), Integer(e->GetText().size()));
        delete e;
    }
}

TEST_F(DBEditTest, AKeyBreakingThePictureInsideTheTextIsTakenAndShownInvalid) {
    kxInternational->GetValidationFeedback()->SetErrorForeColor(clRed);
    kxInternational->GetValidationFeedback()->SetErrorBackColor(clYellow);
    TkxDBEdit* e = PictureEdit(u"#*#");
    // Both colours are set before any invalid text exists, so navy and aqua are what the edit
    // saves when it turns red and yellow, and what it must bring back later.
    e->GetFont()->SetColor(clNavy);
    e->SetColor(clAqua);
    std::vector<Boolean> checks;
    e->OnCheckValue = [&](TObject*, Boolean Valid) { checks.push_back(Valid); };
    TypeText(u"12");
    // Puts the caret between the two digits, so x lands in the middle and "12" becomes "1x2". At
    // the end of the text the same key would have been refused.
    e->SetSelStart(1);
    const Integer before = BeepCount();
    TypeText(u"x"); // in the middle: accepted, and the colours say it is wrong
    EXPECT_EQ(e->GetText(), u"1x2");
    EXPECT_EQ(BeepCount(), before);
    EXPECT_EQ(e->GetFont()->GetColor(), clRed);
    EXPECT_EQ(e->GetColor(), clYellow);
    // While the error colours show, the original font colour is kept here. Once the text is valid
    // again this goes back to clNone, meaning that nothing is saved.
    EXPECT_EQ(e->GetOrigForeColor(), clNavy);
    ASSERT_FALSE(checks.empty());
    EXPECT_FALSE(checks.back());

    // Deleting the wrong character makes the text valid: exactly the saved
    // colours come back.
    e->SetSelStart(2);
    // With the caret at 2, Backspace removes the character before it, the x at index 1, and leaves
    // "12".
    PressKey(VK_BACK);
    EXPECT_EQ(e->GetText(), u"12");
    EXPECT_EQ(e->GetFont()->GetColor(), clNavy);
    EXPECT_EQ(e->GetColor(), clAqua);
    EXPECT_EQ(e->GetOrigForeColor(), clNone);
    EXPECT_TRUE(checks.back());
}

TEST_F(DBEditTest, ValidationColoursOfNoneLeaveTheControlAlone) {
    // No error colours are set in this test, so both are still clNone. The invalid "1x2" must then
    // neither recolour the edit nor save an original colour.
    TkxDBEdit* e = PictureEdit(u"####");
    e->SetColor(clAqua);
    TypeText(u"12");
    e->SetSelStart(1);
    TypeText(u"x");
    EXPECT_EQ(e->GetColor(), clAqua);
    EXPECT_EQ(e->GetOrigBackColor(), clNone);
}

TEST_F(DBEditTest, ResetValidationColorsFallsBackToEachSavedColourAndNeverToNone) {
    kxInternational->GetValidationFeedback()->SetErrorForeColor(clRed);
    kxInternational->GetValidationFeedback()->SetErrorBackColor(clYellow);
    TkxDBEdit* e = PictureEdit(u"####");
    e->GetFont()->SetColor(clNavy);
    e->SetColor(clAqua);
    // Switches to the error colours directly, without typing, which saves navy and aqua as the
    // colours to return to.
    e->ApplyValidationColors(false);
    // A foreground given, no background: the background is the saved one.
    e->ResetValidationColors(clGreen, clNone);
    // The green that was passed wins over the saved navy, while the background falls back to the
    // saved aqua. The reset also empties the saved colours, which is what makes the next call one
    // with nothing to fall back on.
    EXPECT_EQ(e->GetFont()->GetColor(), clGreen);
    EXPECT_EQ(e->GetColor(), clAqua);
    EXPECT_EQ(e->GetOrigBackColor(), clNone);
    // Nothing given and nothing saved: the colours stay.
    e->ResetValidationColors(clNone, clNone);
    // clNone is a marker for "no colour", so it must not end up in the font or the control. Green
    // and aqua survive because neither the arguments nor the saved slots offer anything else.
    EXPECT_EQ(e->GetFont()->GetColor(), clGreen);
    EXPECT_EQ(e->GetColor(), clAqua);
}

TEST_F(DBEditTest, EmptyTextIsAlwaysValidAndTheMaskCheckIsOfThePictureGiven) {
    TkxDBEdit* e = PictureEdit(u"###");
    EXPECT_TRUE(e->IsValidPictureValue(u""));
    // An unfinished text counts as invalid here: "12" is only two of the three digits in "###".
    // While typing, the same prefix is accepted.
    EXPECT_FALSE(e->IsValidPictureValue(u"12"));
    EXPECT_TRUE(e->IsValidPictureValue(u"123"));
    // This judges the syntax of a mask and not a text, and it judges the mask passed in, not the
    // "###" the edit carries. The unclosed bracket makes "[##" malformed.
    EXPECT_FALSE(e->IsValidPictureMask(u"[##"));
    EXPECT_TRUE(e->IsValidPictureMask(u"&&"));
}

// ---- leaving

TEST_F(DBEditTest, LeavingWithAnInvalidPictureKeepsTheFocusUnlessAllowed) {
    // The text "12" fills two of eight positions, so it is a good start while typing but a failure
    // on leaving.
    TkxDBEdit* e = PictureEdit(u"###-####");
    TypeText(u"12");
    std::vector<std::string> events;
    e->OnExit = [&](TObject*) { events.push_back("exit"); };
    const Integer before = BeepCount();
    PressKey(VK_TAB);
    EXPECT_TRUE(e->Focused());
    EXPECT_TRUE(e->GetDoExitPictureError());
    EXPECT_EQ(e->GetSelLength(), 2); // the whole text selected
    EXPECT_EQ(BeepCount() - before, 1);
    // OnExit has run even though the focus stayed, so a handler must not take the event as proof
    // that the edit was left.
    EXPECT_EQ(events, std::vector<std::string>{"exit"});

    // The text is still the invalid "12"; only the permission changes. The next Tab therefore
    // shows that the flag alone decides whether the edit can be left, and that the error mark is
    // cleared with it.
    e->GetPicture()->SetAllowInvalidExit(true);
    PressKey(VK_TAB);
    EXPECT_FALSE(e->Focused());
    EXPECT_FALSE(e->GetDoExitPictureError());
}

TEST_F(DBEditTest, RegexFailureIsReportedOnExitThroughTheGlobalEvent) {
    TkxDBEdit* e = NewEdit();
    e->SetReadOnly(false);
    e->GetRegexMask()->SetMask(u"^[A-Z]+$");
    e->GetRegexMask()->SetErrorMessage(u"Capitals only");
    e->SetFocus();
    // Unlike a picture, the expression is checked on leaving and not key by key, so lower-case
    // letters reach the text although only capitals match.
    TypeText(u"ab"); // typed keys that break the expression are let through
    EXPECT_EQ(e->GetText(), u"ab");

    String heard;
    // The message arrives already filled from the mask's ErrorMessage, and Field is null because
    // the edit is unbound. This handler leaves the last argument alone, so the default follows and
    // an exception with that message is raised, which the application records.
    kxInternational->OnValidationErrorUsingMask = [&](TObject* Sender, TField* Field, String& Msg, Boolean&) {
        heard = Msg;
        EXPECT_EQ(Sender, e);
        EXPECT_EQ(Field, nullptr);
    };
    PressKey(VK_TAB);
    EXPECT_EQ(heard, u"Capitals only");
    EXPECT_TRUE(e->Focused());
    EXPECT_EQ(Application->GetLastExceptionClass(), u"EInvalidOperation");
    EXPECT_EQ(Application->GetLastExceptionMessage(), u"Capitals only");

    // Suppressed by the event: still kept, with a beep, but nothing raised.
    Application->ClearLastException();
    kxInternational->OnValidationErrorUsingMask = [](TObject*, TField*, String&, Boolean& DoDefault) {
        DoDefault = false;
    };
    const Integer before = BeepCount();
    PressKey(VK_TAB);
    EXPECT_TRUE(e->Focused());
    // The record was cleared before this Tab, so an empty class name shows that this attempt
    // raised nothing.
    EXPECT_EQ(Application->GetLastExceptionClass(), u"");
    EXPECT_EQ(BeepCount() - before, 1);

    e->GetRegexMask()->SetAllowInvalidExit(true);
    PressKey(VK_TAB);
    EXPECT_FALSE(e->Focused());
}

TEST_F(DBEditTest, HandlersThatFreeTheEditEndItsWorkSafely) {
    // Each case frees the edit from one of its handlers while the user acts.
    struct Case {
        const char* Name;
        // Arm hooks the freeing callback to one event of the edit, and Act performs the user
        // action that fires it. Act receives the test as an argument because the lambdas in the
        // table capture nothing.
        std::function<void(TkxDBEdit*, std::function<void()>)> Arm;
        std::function<void(DBEditTest*)> Act;
    };
    const Case cases[] = {
        {"OnExit while leaving an invalid text",
         [](TkxDBEdit* e, std::function<void()> free) { e->OnExit = [free](TObject*) { free(); }; },
         [](DBEditTest* t) { t->PressKey(VK_TAB); }},
        {"OnChange while a key rewrites the text",
         [](TkxDBEdit* e, std::function<void()> free) { e->OnChange = [free](TObject*) { free(); }; },
         [](DBEditTest* t) { t->TypeText(u"2"); }},
        {"OnCheckValue while the display is refreshed",
         [](TkxDBEdit* e, std::function<void()> free) { e->OnCheckValue = [free](TObject*, Boolean) { free(); }; },
         [](DBEditTest* t) { t->TypeText(u"2"); }},
        {"OnKeyPress",
         [](TkxDBEdit* e, std::function<void()> free) { e->OnKeyPress = [free](TObject*, Char&) { free(); }; },
         [](DBEditTest* t) { t->TypeText(u"3"); }},
        {"the global report while leaving",
         [](TkxDBEdit* e, std::function<void()> free) {
             // The text at this point is "1", which does not start with 9, so leaving fails the
             // expression and reaches the global report.
             e->GetRegexMask()->SetMask(u"^9");
             kxInternational->OnValidationErrorUsingMask = [free](TObject*, TField*, String&, Boolean& DoDefault) {
                 // Turning the default off keeps the report from raising an exception, so the case
                 // tests only that the edit copes with being gone.
                 DoDefault = false;
                 free();
             };
         },
         [](DBEditTest* t) { t->PressKey(VK_TAB); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        kxInternational->GetValidationFeedback()->SetErrorBackColor(clYellow);
        TkxDBEdit* e = PictureEdit(u"###");
        // Typed before the handler is armed; otherwise OnChange, OnCheckValue or OnKeyPress would
        // free the edit during the preparation instead of during Act.
        TypeText(u"1");
        TkxDBEdit* alive = e;
        // The handler goes with the edit: nothing of it is touched after the delete.
        c.Arm(e, [&alive] {
            // The pointer is copied and alive is nulled before the delete, because destroying the
            // edit also destroys the handler that holds this closure. Using the captured reference
            // after the delete would read freed memory. The null also makes a second firing
            // harmless, since deleting a null pointer does nothing.
            TkxDBEdit* victim = alive;
            alive = nullptr;
            delete victim;
        });
        c.Act(this);
        EXPECT_EQ(alive, nullptr);
        delete alive; // a case that did not free it leaves nothing armed behind
        kxInternational->OnValidationErrorUsingMask = nullptr;
        Other->SetFocus();
    }
}

TEST_F(DBEditTest, UnboundEscapeRestoresTheTextOfFocusTime) {
    TkxDBEdit* e = NewEdit();
    e->SetReadOnly(false);
    e->SetText(u"start");
    e->SetFocus();
    // Caret behind the five letters of "start", so the typed "ed" is appended.
    e->SetSelStart(5);
    TypeText(u"ed");
    EXPECT_EQ(e->GetText(), u"started");
    // The text to return to is the one present when the edit took the focus, so "start" has to be
    // set before SetFocus. Escape also clears the modified mark.
    PressKey(VK_ESCAPE);
    EXPECT_EQ(e->GetText(), u"start");
    EXPECT_FALSE(e->GetModified());
}

// ---- bound to a field

TEST_F(DBEditTest, TypingEditsTheDatasetAndLeavingWritesTheField) {
    TClientDataSet* ds = Customers();
    TkxDBEdit* e = BoundEdit(u"Code");
    EXPECT_EQ(e->GetText(), u"AB");
    EXPECT_EQ(e->GetMaxLength(), 8); // taken from the string field
    e->SetFocus();
    // Taking the focus alone must not put the dataset into edit state; the first key that changes
    // the text does.
    EXPECT_EQ(ds->GetState(), dsBrowse);
    e->SetSelStart(2);
    TypeText(u"X");
    EXPECT_EQ(ds->GetState(), dsEdit);
    EXPECT_EQ(ds->FieldByName(u"Code")->GetAsString(), u"AB"); // not yet written
    Other->SetFocus();
    EXPECT_EQ(ds->FieldByName(u"Code")->GetAsString(), u"ABX");
    ds->Post();
    EXPECT_EQ(ds->FieldByName(u"Code")->GetAsString(), u"ABX");

    // Posting from code while the edit has the focus writes through the link.
    e->SetFocus();
    e->SetSelStart(3);
    TypeText(u"Y");
    // The focus has not moved, so the leaving logic plays no part. Post makes the data link fetch
    // the pending text first, and the Y therefore ends up in the record: "ABX" becomes "ABXY".
    ds->Post();
    EXPECT_EQ(ds->FieldByName(u"Code")->GetAsString(), u"ABXY");
}

TEST_F(DBEditTest, AMemoFieldIsShownAndWrittenAsItsPlainString) {
    // The memo test needs a dataset of its own because the customer table has no memo field.
    TClientDataSet* ds = test::BuildDataSet(FForm.get(), {{u"Notes:Memo"}, {u"first line"}});
    auto* source = new TDataSource(FForm.get());
    source->SetDataSet(ds);
    TkxDBEdit* e = NewEdit();
    e->SetDataSource(source);
    e->SetDataField(u"Notes");
    EXPECT_EQ(e->GetText(), u"first line");
    e->SetFocus();
    e->SetSelStart(10);
    TypeText(u"!");
    Other->SetFocus();
    EXPECT_EQ(ds->FieldByName(u"Notes")->GetAsString(), u"first line!");
    // The write on leaving put the dataset in edit state; cancelling closes that edit before the
    // form is torn down.
    ds->Cancel();
}

TEST_F(DBEditTest, ReadOnlyAndAutoEditOffRefuseTyping) {
    TClientDataSet* ds = Customers();
    TkxDBEdit* e = BoundEdit(u"Code");
    e->SetReadOnly(true);
    e->SetFocus();
    TypeText(u"Z");
    EXPECT_EQ(ds->GetState(), dsBrowse);
    EXPECT_EQ(e->GetText(), u"AB");

    e->SetReadOnly(false);
    // The edit is writable now, but the data source no longer starts an edit on its own. The key
    // has to be refused, since the dataset stays in browse state.
    FSource->SetAutoEdit(false);
    TypeText(u"Z");
    EXPECT_EQ(ds->GetState(), dsBrowse);
    EXPECT_EQ(e->GetText(), u"AB");

    // Unbound and read-only: the text stays as the program set it.
    TkxDBEdit* plain = NewEdit(60);
    plain->SetText(u"fixed");
    plain->SetReadOnly(true);
    plain->SetFocus();
    plain->SetSelStart(5);
    TypeText(u"Z");
    EXPECT_EQ(plain->GetText(), u"fixed");
}

TEST_F(DBEditTest, PictureFailureOnWriteGoesToTheGlobalReportAndStopsTheWrite) {
    TClientDataSet* ds = Customers();
    TkxDBEdit* e = BoundEdit(u"Phone");
    e->GetPicture()->SetPictureMask(u"###-####");
    // This permission covers the check made on leaving, not the write to the field. The Tab below
    // still fails, since "12" does not complete the picture.
    e->GetPicture()->SetAllowInvalidExit(true);
    e->SetFocus();
    e->SelectAll();
    TypeText(u"12");
    std::vector<std::string> order;
    kxInternational->OnValidationErrorUsingMask = [&](TObject*, TField* Field, String&, Boolean&) {
        order.push_back("report");
        EXPECT_EQ(Field, ds->FieldByName(u"Phone"));
    };
    e->OnExit = [&](TObject*) { order.push_back("exit"); };
    PressKey(VK_TAB);
    EXPECT_EQ(order, std::vector<std::string>{"report"}); // the write failed before OnExit
    EXPECT_TRUE(e->Focused());
    EXPECT_EQ(e->GetText(), u"12");
    EXPECT_TRUE(e->GetModified());
    // The rejected text stays in the edit, marked as modified, while the field keeps its old
    // value, so the user can correct the entry.
    EXPECT_EQ(ds->FieldByName(u"Phone")->GetAsString(), u"555-1234");
}

TEST_F(DBEditTest, UnparsableNumberUnderADisplayFormatRaisesAndKeepsTheEntry) {
    TClientDataSet* ds = Customers();
    static_cast<TFloatField*>(ds->FieldByName(u"Amount"))->SetDisplayFormat(u"#,##0.00");
    TkxDBEdit* e = BoundEdit(u"Amount");
    e->GetPicture()->SetPictureMaskFromDataSet(false);
    // Without this switch the numeric key filter would refuse the letters, as the next test shows,
    // and "abc" would not reach the conversion being tested.
    e->Patch.PutElement({4}, Variant(true)); // let every key through to the text
    e->SetFocus();
    e->SelectAll();
    TypeText(u"abc");
    PressKey(VK_TAB);
    EXPECT_TRUE(e->Focused());
    EXPECT_EQ(Application->GetLastExceptionClass(), u"EConvertError");
    EXPECT_EQ(e->GetText(), u"abc");
    EXPECT_TRUE(e->GetModified());
    EXPECT_DOUBLE_EQ(ds->FieldByName(u"Amount")->GetAsFloat(), 12.5);

    // A readable number is written through the display format.
    e->SelectAll();
    // The thousands separator belongs to the display format and must be understood on the way
    // back: "1,234.50" is stored as 1234.5.
    TypeText(u"1,234.50");
    PressKey(VK_TAB);
    EXPECT_FALSE(e->Focused());
    EXPECT_DOUBLE_EQ(ds->FieldByName(u"Amount")->GetAsFloat(), 1234.5);
}

TEST_F(DBEditTest, NumericKeyFilterFollowsTheFieldAndItsDisplayFormat) {
    TClientDataSet* ds = Customers();
    static_cast<TIntegerField*>(ds->FieldByName(u"ID"))->SetDisplayFormat(u"0");
    TkxDBEdit* e = BoundEdit(u"ID");
    e->SetFocus();
    e->SelectAll();
    const Integer before = BeepCount();
    TypeText(u"4x.2");
    // Key by key: 4 is taken, x beeps, the point beeps because the field is an integer, and 2 is
    // taken. That leaves "42" and two beeps.
    EXPECT_EQ(e->GetText(), u"42");
    EXPECT_EQ(BeepCount() - before, 2);
}

TEST_F(DBEditTest, TwoDigitYearsUseTheEpochAndASpaceCompletesTheDate) {
    // The typed dates and the text completed by spaces both depend on the global date format, so
    // it is fixed before the edit is bound.
    FormatSettings.ShortDateFormat = u"dd/mm/yyyy";
    FormatSettings.DateSeparator = u'/';
    TClientDataSet* ds = Customers();
    TkxDBEdit* e = BoundEdit(u"Born");
    e->SetFocus();
    e->SelectAll();
    TypeText(u"05/03/49");
    Other->SetFocus();
    Word y, m, d;
    DecodeDate(ds->FieldByName(u"Born")->GetAsDateTime(), y, m, d);
    EXPECT_EQ(y, 2049); // before the epoch 1950: the next century
    // The epoch is the first year of the hundred-year window for two-digit years. With 1950, 49
    // cannot mean 1949 and becomes 2049; with 1940, 1949 lies inside the window and is chosen.
    e->SetEpochYear(1940);
    e->SetFocus();
    e->SelectAll();
    TypeText(u"05/03/49");
    Other->SetFocus();
    DecodeDate(ds->FieldByName(u"Born")->GetAsDateTime(), y, m, d);
    EXPECT_EQ(y, 1949);

    // Space, space, space: today's day, month and year.
    ds->Next();
    e->SetFocus();
    // The second row has no date, so the text starts empty and each space adds the next part. Day
    // and month are padded to two digits, which the helper below reproduces for the comparison.
    TypeText(u"   ");
    Word ty, tm, td;
    DecodeDate(Now(), ty, tm, td);
    auto two = [](Integer v) { return v < 10 ? u"0" + IntToStr(v) : IntToStr(v); };
    EXPECT_EQ(e->GetText(), two(td) + u"/" + two(tm) + u"/" + IntToStr(Integer(ty)));
}

TEST_F(DBEditTest, SpacesCompleteATimeFromTheClock) {
    Clock::UseVirtual(EncodeDate(2026, 12, 27) + EncodeTime(14, 5, 9, 0));
    TkxDBEdit* e = NewEdit();
    e->SetReadOnly(false);
    e->SetUnboundDataType(kxEdtTime);
    e->SetFocus();
    // The virtual clock stands at 14:05:09. Each space adds one part: the hour on a twelve-hour
    // clock without padding, the minutes, the seconds, and at last the PM mark. The separator is
    // added along with the hour and the minutes.
    const String expected[] = {u"2:", u"2:05:", u"2:05:09", u"2:05:09 PM"};
    for (const String& text : expected) {
        TypeText(u" ");
        EXPECT_EQ(e->GetText(), text);
    }
    EXPECT_TRUE(e->GetModified());
}

TEST_F(DBEditTest, PasteIntoASingleLineEditTakesTheFirstLineAndLeavesTheClipboard) {
    TkxDBEdit* e = NewEdit();
    e->SetReadOnly(false);
    // A borderless edit gets a multi-line window, as the style test shows, so the window itself
    // would accept the line break. The edit has to cut the pasted text at the first line.
    e->SetBorderStyle(bsNone);
    e->SetFocus();
    Clipboard()->SetAsText(u"first\r\nsecond");
    e->PasteFromClipboard();
    EXPECT_EQ(e->GetText(), u"first");
    EXPECT_TRUE(e->GetModified());
    EXPECT_EQ(Clipboard()->GetAsText(), u"first\r\nsecond");

    // A paste that raises leaves the clipboard as it was too.
    e->GetPicture()->SetPictureMask(u"#####");
    // The exception comes from the edit's own change event in the middle of the paste and passes
    // out to the caller. The clipboard is compared only after that.
    e->OnChange = [](TObject*) { throw EInvalidOperation(u"no"); };
    e->SelectAll();
    EXPECT_THROW(e->PasteFromClipboard(), EInvalidOperation);
    EXPECT_EQ(Clipboard()->GetAsText(), u"first\r\nsecond");
}

// The pack's grid as far as hosted edits see it: a TkxDBGrid by class name
// on the platform's grid, that paints a copy of an edit into a cell (the
// cell height in the paint message) and hears the keys the edit hands back.
namespace host {

class THostGrid : public TCustomGrid {
    VELMORA_CLASS(THostGrid, TCustomGrid)
public:
    using TCustomGrid::TCustomGrid;
    // The keys that reached the grid, in order. Tests clear it between steps so that an empty list
    // means the edit kept the key.
    std::vector<Word> KeysHeard;

    // Paints a copy of the edit into a cell of the given height.
    void PaintCell(TWinControl* Edit, Integer CellHeight) {
        // The paint-copy state is on only around the message, so later repaints of the same edit
        // are ordinary ones. The device context goes in wParam and the cell height in lParam, and
        // it is released against the same window it came from.
        HDC dc = GetDC(Edit->GetHandle());
        Edit->SetControlState(Edit->GetControlState() + TControlState{csPaintCopy});
        Edit->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), CellHeight);
        Edit->SetControlState(Edit->GetControlState() - TControlState{csPaintCopy});
        ReleaseDC(Edit->GetHandle(), dc);
    }

protected:
    void KeyDown(Word& Key, TShiftState /*Shift*/) override {
        // The key is recorded before it is zeroed; the other way round, the list would hold only
        // zeros.
        KeysHeard.push_back(Key);
        Key = 0; // the cells stay where they are
    }
};

VELMORA_ENUM(TkxDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines,
             dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgRowLinesDisableFixed);
using TkxDBGridOptions = TSet<TkxDBGridOption>;

class TkxDBGrid : public THostGrid {
    VELMORA_CLASS_PUBLISHED(TkxDBGrid, THostGrid)
public:
    using THostGrid::THostGrid;
    TkxDBGridOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxDBGridOptions Value) { FOptions = Value; }

private:
    // The defaults leave out dgAlwaysShowEditor and dgTabs, so the edit keeps keys such as Left
    // and Home unless a test sets those options.
    TkxDBGridOptions FOptions{dgEditing, dgRowLines};
};

VELMORA_PUBLISHED(TkxDBGrid) { r.Property(u"Options", &TkxDBGrid::GetOptions, &TkxDBGrid::SetOptions); }

} // namespace host

// ---- masks kept by the dataset

// A dataset that publishes a PictureMasks list and OnInvalidValue, as the
// pack's dataset descendants do.
class TMaskedDataSet : public TClientDataSet {
    VELMORA_CLASS_PUBLISHED(TMaskedDataSet, TClientDataSet)
public:
    explicit TMaskedDataSet(TComponent* AOwner) : TClientDataSet(AOwner) {}
    // The dataset keeps ownership of the list. Callers add entries to it but must not delete it.
    TStrings* GetPictureMasks() const { return FPictureMasks.get(); }
    TkxInvalidValueEvent OnInvalidValue;

private:
    std::unique_ptr<TStringList> FPictureMasks = std::make_unique<TStringList>();
};

VELMORA_PUBLISHED(TMaskedDataSet) {
    // Registered with a getter only: the list can be filled but not replaced.
    r.Property(u"PictureMasks", &TMaskedDataSet::GetPictureMasks);
    r.Event(u"OnInvalidValue", &TMaskedDataSet::OnInvalidValue);
}

TEST_F(DBEditTest, DatasetMaskDrivesTypingAndItsInvalidValueEventTheWrite) {
    auto* ds = new TMaskedDataSet(FForm.get());
    ds->GetFieldDefs()->Add(u"Phone", ftString, 12);
    ds->CreateDataSet();
    ds->Append();
    ds->FieldByName(u"Phone")->SetAsString(u"555-1234");
    ds->Post();
    // An entry holds the field name, the mask and two flags, separated by tabs. The name is
    // written in capitals while the field is called Phone, so the match must ignore case. The
    // entry is added before the edit is bound, so binding already finds the mask.
    ds->GetPictureMasks()->Add(u"PHONE\t###-####\tT\tT");
    auto* source = new TDataSource(FForm.get());
    source->SetDataSet(ds);
    TkxDBEdit* e = NewEdit();
    e->SetDataSource(source);
    e->SetDataField(u"Phone");
    EXPECT_EQ(e->GetPicture()->GetPictureMask(), u"###-####");
    e->GetPicture()->SetAllowInvalidExit(true); // ignored: the dataset's mask never allows it
    EXPECT_FALSE(e->GetPicture()->GetAllowInvalidExit());

    std::vector<std::string> order;
    ds->OnInvalidValue = [&](TDataSet* D, TField* F) {
        order.push_back("invalid value");
        EXPECT_EQ(D, ds);
        EXPECT_EQ(F, ds->FieldByName(u"Phone"));
    };
    kxInternational->OnValidationErrorUsingMask = [&](TObject*, TField*, String&, Boolean&) {
        order.push_back("global report");
    };
    // Hooked up after the row has been posted, so it records only what the edit writes.
    ds->FieldByName(u"Phone")->OnChange = [&](TField*) { order.push_back("field written"); };
    e->OnExit = [&](TObject*) { order.push_back("exit"); };
    e->SetFocus();
    e->SelectAll();
    TypeText(u"123");
    EXPECT_EQ(e->GetText(), u"123-"); // the dataset's auto-fill flag
    const Integer before = BeepCount();
    PressKey(VK_TAB);
    // The handler took the failure, so the text was written; then the exit
    // check kept the focus.
    EXPECT_EQ(order, (std::vector<std::string>{"invalid value", "field written", "exit"}));
    EXPECT_EQ(ds->FieldByName(u"Phone")->GetAsString(), u"123-");
    EXPECT_TRUE(e->Focused());
    EXPECT_EQ(BeepCount() - before, 1);
    ds->Cancel();
}

TEST_F(DBEditTest, ADesignedEditWritesTheDatasetMaskAndTellsTheDesigner) {
    auto* ds = new TMaskedDataSet(FForm.get());
    ds->GetFieldDefs()->Add(u"Phone", ftString, 12);
    ds->CreateDataSet();
    auto* source = new TDataSource(FForm.get());
    source->SetDataSet(ds);
    TkxDBEdit* e = NewEdit();
    e->SetDataSource(source);
    e->SetDataField(u"Phone");
    test::TRecordingDesigner designer(FForm.get());
    FForm->SetDesigner(&designer);
    // Design mode is turned on after the binding, so the only change the designer can be told
    // about is the mask set next.
    FForm->SetDesigning(true);
    e->GetPicture()->SetPictureMask(u"###-####");
    EXPECT_EQ(ds->GetPictureMasks()->GetCount(), 1);
    // Fifteen characters cover the name, a tab, the eight-character mask and another tab (5 + 1 +
    // 8 + 1). The flags that follow are left unchecked.
    EXPECT_EQ(ds->GetPictureMasks()->Get(0).substr(0, 15), u"Phone\t###-####\t");
    EXPECT_EQ(designer.ModifiedCount, 1);
    // The designer is a local and the form outlives it, so it must be detached before the test
    // returns.
    FForm->SetDesigning(false);
    FForm->SetDesigner(nullptr);
}

TEST_F(DBEditTest, WithoutUsePictureMaskTypingIsFreeButTheWriteStillChecks) {
    TClientDataSet* ds = Customers();
    TkxDBEdit* e = BoundEdit(u"Phone");
    e->GetPicture()->SetPictureMask(u"###");
    e->SetUsePictureMask(false);
    e->SetFocus();
    e->SelectAll();
    // With the picture switched off for typing, letters and a fourth character both get through
    // although the mask is "###". The mask still applies when the text is written.
    TypeText(u"abcd");
    EXPECT_EQ(e->GetText(), u"abcd");
    PressKey(VK_TAB); // the write reports the mask failure
    EXPECT_TRUE(e->Focused());
    EXPECT_EQ(Application->GetLastExceptionClass(), u"EInvalidOperation");
    EXPECT_EQ(ds->FieldByName(u"Phone")->GetAsString(), u"555-1234");
}

TEST_F(DBEditTest, MaxLengthComesFromEachStringFieldBound) {
    TkxDBEdit* e = BoundEdit(u"Code");
    EXPECT_EQ(e->GetMaxLength(), 8);
    e->SetDataField(u"Phone");
    EXPECT_EQ(e->GetMaxLength(), 12);
    // Once the program sets a length, the field's size no longer replaces it: Code would give 8,
    // but 5 stays.
    e->SetMaxLength(5); // a length of the program's own stays
    e->SetDataField(u"Code");
    EXPECT_EQ(e->GetMaxLength(), 5);
}

TEST_F(DBEditTest, TextOfOnlyTheEditMaskLiteralsClearsTheField) {
    TClientDataSet* ds = Customers();
    // The three parts are the mask, a 1 that keeps literals in the stored value, and the character
    // shown for blanks. The field therefore holds "AB-12" with its dash, and an emptied edit shows
    // "__-__".
    ds->FieldByName(u"Code")->SetEditMask(u"LL-00;1;_");
    ds->Edit();
    ds->FieldByName(u"Code")->SetAsString(u"AB-12");
    ds->Post();
    TkxDBEdit* e = BoundEdit(u"Code");
    e->SetFocus();
    EXPECT_EQ(e->GetEditText(), u"AB-12");
    e->SelectAll();
    PressKey(VK_DELETE);
    EXPECT_EQ(e->GetEditText(), u"__-__");
    PressKey(VK_TAB);
    EXPECT_FALSE(e->Focused());
    // Only the dash is left, so leaving stores null and not a string of blanks around a literal.
    // This goes before the mask check, which would otherwise reject the empty required positions.
    EXPECT_TRUE(ds->FieldByName(u"Code")->IsNull());

    // A partly filled mask fails the platform's edit-mask check instead.
    e->SetFocus();
    e->SelectAll();
    // One letter fills the first of four required positions, so the text is neither empty nor
    // complete.
    TypeText(u"C");
    PressKey(VK_TAB);
    EXPECT_TRUE(e->Focused());
    EXPECT_EQ(Application->GetLastExceptionClass(), u"EDBEditError");
    ds->Cancel();
}

// ---- painting

TEST_F(DBEditTest, UnfocusedRightAlignedNumberShowsItsDisplayTextAtTheRight) {
    TClientDataSet* ds = Customers();
    static_cast<TFloatField*>(ds->FieldByName(u"Amount"))->SetDisplayFormat(u"0.00");
    // The two formats give different texts for 12.5: "12.50" for display and "12.5" for editing.
    // That difference lets the trace tell which one was painted.
    static_cast<TFloatField*>(ds->FieldByName(u"Amount"))->SetEditFormat(u"0.###");
    TkxDBEdit* e = BoundEdit(u"Amount");
    {
        // The block ends the first trace before the edit takes the focus, so the later trace holds
        // only the focused painting.
        test::TTraceScope scope;
        e->Repaint();
        const TCanvasTraceEntry* t = test::FindTracedText(scope.Trace(), u"12.50");
        ASSERT_NE(t, nullptr);
        EXPECT_GT(t->Rect.Left, e->GetClientWidth() / 2); // at the right
    }
    e->SetFocus();
    EXPECT_EQ(e->GetText(), u"12.5"); // the edit text while focused
    test::TTraceScope scope;
    e->Repaint();
    EXPECT_EQ(test::FindTracedText(scope.Trace(), u"12.50"), nullptr);
    EXPECT_NE(test::FindTracedText(scope.Trace(), u"12.5"), nullptr);
}

TEST_F(DBEditTest, MouseOverAFrameThatActsAsFocusLeavesTheMouseStateAlone) {
    TkxDBEdit* plain = NewEdit(10);
    TkxDBEdit* framed = NewEdit(60);
    framed->GetFrame()->SetEnabled(true);
    framed->GetFrame()->SetMouseEnterSameAsFocus(true);
    Integer entered = 0;
    framed->OnMouseEnter = [&](TObject*) { ++entered; };
    test::MouseMove(plain->GetHandle(), {5, 5});
    EXPECT_TRUE(plain->GetMouseInControl());
    test::MouseMove(framed->GetHandle(), {5, 5});
    EXPECT_FALSE(plain->GetMouseInControl());
    // The frame handles the mouse as if the edit had the focus, so the enter event fires but the
    // usual mouse flag stays off. The plain edit still gets its normal leave and enter handling.
    EXPECT_FALSE(framed->GetMouseInControl());
    EXPECT_EQ(entered, 1); // once, not once more by the inherited handling
}

TEST_F(DBEditTest, UnfocusedFrameFillsItsColourAndAFocusedHostGridHighlightsTheCell) {
    TkxDBEdit* framed = BoundEdit(u"Code");
    framed->GetFrame()->SetEnabled(true);
    framed->GetFrame()->SetNonFocusColor(clAqua);
    {
        test::TTraceScope scope;
        framed->Repaint();
        Boolean filled = false;
        for (const TCanvasTraceEntry* t : test::TraceEntries(scope.Trace(), ctFillRect))
            if (t->Color == ColorToRGB(clAqua)) filled = true;
        EXPECT_TRUE(filled);
    }

    auto* grid = new host::TkxDBGrid(FForm.get());
    grid->SetParent(FForm.get());
    grid->SetBounds(10, 60, 300, 120);
    grid->SetTabStop(true);
    auto* cell = new TkxDBEdit(FForm.get());
    cell->SetParent(grid);
    cell->SetBounds(0, 0, 100, 20);
    cell->SetDataSource(FSource);
    cell->SetDataField(u"Phone");
    // The grid has the focus, not the edit inside it. The edit must look at its host to know that
    // it should paint as the highlighted cell.
    grid->SetFocus();
    test::TTraceScope scope;
    cell->Repaint();
    const TCanvasTraceEntry* t = test::FindTracedText(scope.Trace(), u"555-1234");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Color, ColorToRGB(clHighlightText));
    EXPECT_FALSE(test::TraceEntries(scope.Trace(), ctFocusRect).empty());
}

TEST_F(DBEditTest, UnderACustomStyleTheHookShowsTheValidationBackground) {
    EXPECT_EQ(TCustomStyleEngine::FindStyleHook(TkxDBEdit::StaticClass()), TkxEditStyleHook::StaticClass());
    kxInternational->GetValidationFeedback()->SetErrorBackColor(clYellow);
    TStyleManager::SetStyle(u"Velmora Slate");
    // Read after the style is switched, since the colour belongs to the active style.
    const TColor styleEdit = StyleServices()->GetStyleColor(scEdit);
    TkxDBEdit* e = PictureEdit(u"###");
    // Forces an immediate erase and paint of one control and tells whether a fill in the given
    // colour took place. Colours are compared as RGB because the caller may pass a system colour
    // constant.
    auto erasedWith = [&](TWinControl* Control, TColor Color) {
        test::TTraceScope scope;
        RedrawWindow(Control->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        Pump();
        for (const TCanvasTraceEntry* t : test::TraceEntries(scope.Trace(), ctFillRect))
            if (t->Color == ColorToRGB(Color)) return true;
        return false;
    };
    EXPECT_TRUE(erasedWith(e, styleEdit));
    TypeText(u"1");
    // Moves the caret before the 1 so that x falls inside the text and is accepted as invalid; at
    // the end it would be refused and no error colour would appear.
    e->SetSelStart(0);
    TypeText(u"x"); // invalid: the control shows the error colour
    EXPECT_EQ(e->GetColor(), clYellow);
    EXPECT_TRUE(erasedWith(e, clYellow));

    // An unfocused edit with an enabled frame is not erased by the hook.
    TkxDBEdit* framed = NewEdit(60);
    framed->GetFrame()->SetEnabled(true);
    framed->SetColor(clAqua);
    EXPECT_FALSE(erasedWith(framed, styleEdit));
    // The style applies to the whole application, so the system style is put back for later tests.
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
}

TEST_F(DBEditTest, DisabledEditPaintsGreyText) {
    TkxDBEdit* e = BoundEdit(u"Code");
    e->SetEnabled(false);
    test::TTraceScope scope;
    e->Repaint();
    const TCanvasTraceEntry* t = test::FindTracedText(scope.Trace(), u"AB");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Color, ColorToRGB(clGrayText));
}

TEST_F(DBEditTest, GridPaintCopyUsesTheCellHeightFromTheMessage) {
    Customers();
    auto* grid = new host::TkxDBGrid(FForm.get());
    grid->SetParent(FForm.get());
    grid->SetBounds(10, 60, 300, 120);
    auto* e = new TkxDBEdit(FForm.get());
    e->SetParent(grid);
    e->SetBorderStyle(bsNone);
    e->SetWordWrap(true);
    // The window is 100 high on purpose: if the edit measured itself instead of using the message,
    // both heights passed below would give the same number of lines. At 40 wide, the three words
    // do not fit on one line.
    e->SetBounds(0, 0, 40, 100);
    e->SetDataSource(FSource);
    e->SetDataField(u"Phone");
    FData->Edit();
    FData->FieldByName(u"Phone")->SetAsString(u"aaaa bbbb cc");
    // A font height is negative when it gives the character height, so the sign is dropped to get
    // a usable line size.
    const Integer line = e->GetFont()->GetHeight() < 0 ? -e->GetFont()->GetHeight() : e->GetFont()->GetHeight();
    // Paints one cell of the given height and counts the non-empty texts that were visible, which
    // stands for the number of lines shown.
    auto lines = [&](Integer height) {
        test::TTraceScope scope;
        grid->PaintCell(e, height);
        Integer count = 0;
        for (const TCanvasTraceEntry* t : test::TraceEntries(scope.Trace(), ctText))
            if (t->Visible && !t->Text.empty()) ++count;
        return count;
    };
    EXPECT_EQ(lines(line + 2), 1);
    EXPECT_GT(lines(4 * line + 8), 1);
}

TEST_F(DBEditTest, NavigationKeysGoBackToTheHostGrid) {
    Customers();
    auto* grid = new host::TkxDBGrid(FForm.get());
    grid->SetParent(FForm.get());
    grid->SetBounds(10, 60, 300, 120);
    grid->SetTabStop(true);
    auto* e = new TkxDBEdit(FForm.get());
    e->SetParent(grid);
    e->SetBounds(0, 0, 100, 20);
    e->SetDataSource(FSource);
    e->SetDataField(u"Code");
    e->SetFocus();
    PressKey(VK_DOWN);
    // Down is handed over and the focus moves to the grid with it, so the edit has to be focused
    // again before the next key.
    EXPECT_EQ(grid->KeysHeard, std::vector<Word>{VK_DOWN});
    EXPECT_TRUE(grid->Focused());

    // Left stays in the edit unless the grid always shows its editor.
    e->SetFocus();
    grid->KeysHeard.clear();
    PressKey(VK_LEFT);
    EXPECT_TRUE(grid->KeysHeard.empty());
    EXPECT_TRUE(e->Focused());

    // Enter goes to the grid as a dialog key would; Escape only while the
    // text is unchanged.
    PressKey(VK_RETURN);
    EXPECT_EQ(grid->KeysHeard, std::vector<Word>{VK_RETURN});
    EXPECT_TRUE(grid->Focused());
    e->SetFocus();
    grid->KeysHeard.clear();
    TypeText(u"Q");
    // The first Escape undoes the typed Q and is used up by that. Only then is the text unchanged,
    // so the second one goes to the grid.
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(grid->KeysHeard.empty());
    EXPECT_EQ(e->GetText(), u"AB"); // the edit reset itself
    PressKey(VK_ESCAPE);
    EXPECT_EQ(grid->KeysHeard, std::vector<Word>{VK_ESCAPE});
    FData->Cancel();
}

TEST_F(DBEditTest, KeysHandedToAGridThatAlwaysShowsItsEditor) {
    Customers();
    auto* grid = new host::TkxDBGrid(FForm.get());
    grid->SetParent(FForm.get());
    grid->SetBounds(10, 60, 300, 120);
    grid->SetTabStop(true);
    // dgTabs is needed for the Tab row of the table, and dgAlwaysShowEditor for keys such as Home
    // at the start and End at the end.
    grid->SetOptions({host::dgAlwaysShowEditor, host::dgTabs});
    auto* e = new TkxDBEdit(FForm.get());
    e->SetParent(grid);
    e->SetBounds(0, 0, 100, 20);
    e->SetDataSource(FSource);
    e->SetDataField(u"Phone"); // "555-1234"
    struct Case {
        const char* Name;
        Word Key;
        TShiftState Shift;
        // Positions refer to "555-1234", eight characters long. So 0 is the start, 8 is the end, 3
        // is inside, and a length of 8 from 0 selects everything.
        Integer SelStart, SelLength;
        Boolean Handed;
    };
    // Caret keys go to the grid when they have nothing left to do in the text, as with Home at 0,
    // End at 8, or Right with all selected. From position 3 plain Home, End and Left still have
    // work to do, and plain Delete edits the text, so these stay.
    const Case cases[] = {
        {"Home at the start", VK_HOME, {}, 0, 0, true},
        {"Home inside", VK_HOME, {}, 3, 0, false},
        {"Ctrl+Home inside", VK_HOME, {ssCtrl}, 3, 0, true},
        {"End at the end", VK_END, {}, 8, 0, true},
        {"End inside", VK_END, {}, 3, 0, false},
        {"Right with all selected", VK_RIGHT, {}, 0, 8, true},
        {"Left inside", VK_LEFT, {}, 3, 0, false},
        {"Insert", VK_INSERT, {}, 3, 0, true},
        {"Ctrl+Delete", VK_DELETE, {ssCtrl}, 3, 0, true},
        {"Delete", VK_DELETE, {}, 3, 0, false},
        {"Page Up", VK_PRIOR, {}, 3, 0, true},
        {"Tab, the grid moving with Tab", VK_TAB, {}, 3, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        e->SetFocus();
        e->SetSelStart(c.SelStart);
        e->SetSelLength(c.SelLength);
        grid->KeysHeard.clear();
        PressKey(c.Key, c.Shift);
        EXPECT_EQ(!grid->KeysHeard.empty(), c.Handed);
        EXPECT_EQ(grid->Focused(), c.Handed);
        // A key kept by the edit, such as Delete, may have changed the text and opened an edit.
        // Cancelling restores the eight characters that the positions of the next row count on.
        FData->Cancel();
    }

    // Without dgAlwaysShowEditor, Home at the start stays in the edit.
    grid->SetOptions({});
    e->SetFocus();
    e->SetSelStart(0);
    grid->KeysHeard.clear();
    PressKey(VK_HOME);
    EXPECT_TRUE(grid->KeysHeard.empty());
}

} // namespace
} // namespace velmora

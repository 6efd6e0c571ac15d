/*
 * Drives the spin edit and its pair of arrow buttons through simulated mouse, keyboard, focus and
 * clock, then checks the resulting text, value, dataset field or painted elements. Most tests
 * create a control on a real form, set bounds or a value, send input, and compare what the control
 * shows. Time moves when a test advances the clock, so repeat intervals and double-click gaps can
 * be checked exactly. One fixture covers stepping, clamping, data binding and published
 * properties; the other switches the application-wide style and theme to check glyphs and
 * painting. Controls belong to their form, so the tests hold plain pointers to them.
 */
#include "edits/kxdbspin.h"
#include "platform/classes/publishing.h"

#include "foundation/kxintl.h"
#include "foundation/kxsystem.h"
#include "platform/classes/classregistry.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/data/clientdataset.h"
#include "platform/graphics/bitmap.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/application.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/shell.h"
#include "platform/windows/timercomponent.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/input.h"

#include <memory>
#include <string>

namespace velmora {
namespace {

// Gives each test a shown form with a second, ordinary edit on it. Other exists to take the focus:
// the exit handling of a spin edit, which clamps and writes the field, runs when the focus moves
// there.
class SpinEditTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        FForm.reset(ShowForm(Bounds(100, 100, 400, 300)));
        Other = new TEdit(FForm.get());
        Other->SetParent(FForm.get());
        Other->SetBounds(10, 200, 100, 21);
        // kxInternational is shared beyond this form, so the handler is cleared to start each test
        // with none installed.
        kxInternational->OnValidationErrorUsingMask = nullptr;
    }
    void TearDown() override {
        // The form owns Other and the spin edits, so they are destroyed here, while the base
        // fixture is still set up. Other must not be used after this.
        FForm.reset();
        test::ControlsTest::TearDown();
    }
    // The form owns the result, so callers normally do not delete it. Type sets the unbound data
    // type, which decides whether the edit steps a number or a part of a date or time.
    TkxDBSpinEdit* NewSpin(TkxEditDataType Type = kxDefault) {
        auto* s = new TkxDBSpinEdit(FForm.get());
        s->SetParent(FForm.get());
        s->SetBounds(10, 10, 150, 21);
        s->SetUnboundDataType(Type);
        return s;
    }
    // The middle of one arrow, on the screen.
    static TPoint ArrowPoint(TControl* Arrow) {
        // The halves are rounded down: an arrow 15 wide and 16 high gives the client point (7, 8).
        // The result is valid as long as the form does not move.
        return Arrow->ClientToScreen(TPoint{Arrow->GetWidth() / 2, Arrow->GetHeight() / 2});
    }
    // Moving the clock makes a timer due; pumping then lets its message be handled. A test can
    // therefore check the effect of a tick straight after this call.
    void Advance(UInt64 Ms) {
        Clock::Advance(Ms);
        Pump();
    }

    std::unique_ptr<TForm> FForm;
    TEdit* Other = nullptr;
};

// Checks both sides of each interval. With the press at 0 ms, the text is still 0 at 399 and
// becomes 1 at 400, is still 1 at 499 and becomes 2 at 500, then 3 at 600. The release adds its
// own click, giving 4.
TEST_F(SpinEditTest, HeldButtonRepeatsAfter400msThenEvery100msUntilReleasedOrLeft) {
    TkxDBSpinEdit* s = NewSpin();
    ASSERT_EQ(s->GetText(), u"0");
    const TPoint up = ArrowPoint(s->GetButton()->GetUpButton());
    test::MouseMove(up);
    test::MouseDown(up);
    EXPECT_EQ(s->GetText(), u"0"); // the press itself does not step
    Advance(399);
    EXPECT_EQ(s->GetText(), u"0");
    Advance(1);
    EXPECT_EQ(s->GetText(), u"1");
    EXPECT_TRUE(s->Focused()); // a step takes the focus
    Advance(99);
    EXPECT_EQ(s->GetText(), u"1");
    Advance(1);
    EXPECT_EQ(s->GetText(), u"2");
    Advance(100);
    EXPECT_EQ(s->GetText(), u"3");
    test::MouseUp(up); // the click of the release
    EXPECT_EQ(s->GetText(), u"4");
    // A second would hold ten more repeats, so an unchanged 4 shows that the release ended them.
    Advance(1000);
    EXPECT_EQ(s->GetText(), u"4");

    // Leaving the captured button stops the repeat; releasing outside does
    // not click.
    const TPoint down = ArrowPoint(s->GetButton()->GetDownButton());
    test::MouseMove(down);
    test::MouseDown(down);
    Advance(400);
    EXPECT_EQ(s->GetText(), u"3");
    // The arrows sit inside an edit 150 wide, so 60 pixels to the right of one lies beyond the
    // button while the mouse is still captured.
    const TPoint outside{down.X + 60, down.Y};
    test::MouseMove(outside);
    // Three repeat periods pass here; a timer still running would have brought the text from 3
    // down to 0.
    Advance(300);
    EXPECT_EQ(s->GetText(), u"3");
    test::MouseUp(outside);
    EXPECT_EQ(s->GetText(), u"3");
}

// An exception from a repeat tick is reported through the application object instead of reaching
// the test, so the test reads it there and then checks that the timer is off.
TEST_F(SpinEditTest, AFailingRepeatedClickStopsTheTimer) {
    TkxDBSpinEdit* s = NewSpin();
    Integer steps = 0;
    s->AfterUpClick = [&](TObject*) {
        // Counted before the throw, so the failing call is included and a second tick would show
        // as 2.
        ++steps;
        throw Exception(u"no more");
    };
    TkxTimerSpeedButton* arrow = s->GetButton()->GetUpButton();
    const TPoint up = ArrowPoint(arrow);
    test::MouseMove(up);
    test::MouseDown(up);
    // Cleared after the press, so that the message read below can come only from what happens
    // during the 400 ms that follow.
    Application->ClearLastException();
    Advance(400);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(Application->GetLastExceptionMessage(), u"no more");
    // A fatal check, because the next line dereferences the timer.
    ASSERT_NE(arrow->GetRepeatTimer(), nullptr);
    EXPECT_FALSE(arrow->GetRepeatTimer()->GetEnabled());
    Advance(500);
    EXPECT_EQ(steps, 1);
    // The release is itself a click and would call the handler again. Removing it first keeps that
    // click from throwing, and also drops the reference to the local counter before the form is
    // destroyed.
    s->AfterUpClick = nullptr;
    test::MouseUp(up);
}

// Up and Down keys step like the buttons; the bounds clamp unless both are 0.
TEST_F(SpinEditTest, StepsStayWithinTheBounds) {
    // Each row is one key press from a starting text. An empty text with bounds 1 to 10 reads as 1
    // and steps to 2. With the bounds reversed to 10 and 1, 5 steps to 6, which is below 10 and
    // becomes 10; 50 steps to 49, which is above 1 and becomes 1 without being raised to 10 again.
    struct Case {
        Extended Min, Max, Increment;
        const char16_t* Start;
        Word Key;
        const char16_t* Expected;
    } cases[] = {
        {0, 0, 1, u"5", VK_UP, u"6"},
        {0, 0, 1, u"-1000", VK_DOWN, u"-1001"},
        {1, 10, 1, u"10", VK_UP, u"10"},
        {1, 10, 1, u"1", VK_DOWN, u"1"},
        {1, 10, 1, u"", VK_UP, u"2"},     // empty reads as MinValue
        {1, 10, 1, u"abc", VK_UP, u"2"},  // so does an unreadable text
        {0, 0, 2.5, u"1", VK_UP, u"3.5"},
        {10, 1, 1, u"5", VK_UP, u"10"},   // a minimum above the maximum wins below it
        {10, 1, 1, u"50", VK_DOWN, u"1"}, // and the maximum above it
    };
    // One edit serves all rows, so each row sets both bounds, the increment and the text; nothing
    // may carry over from the row before.
    TkxDBSpinEdit* s = NewSpin();
    s->SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Start));
        s->SetMinValue(c.Min);
        s->SetMaxValue(c.Max);
        s->SetIncrement(c.Increment);
        s->SetText(c.Start);
        PressKey(c.Key);
        EXPECT_EQ(s->GetText(), c.Expected);
    }
}

TEST_F(SpinEditTest, ATypedValueOutsideTheBoundsIsClampedOnExit) {
    TkxDBSpinEdit* s = NewSpin();
    s->SetMinValue(1);
    s->SetMaxValue(10);
    s->SetFocus();
    // Selecting the initial 0 makes the typed digits replace it instead of joining it.
    s->SelectAll();
    TypeText(u"50");
    // Typing has already marked the edit as modified. Resetting the flag means that the true value
    // checked below must come from the clamping on exit.
    s->SetModified(false);
    Other->SetFocus();
    EXPECT_EQ(s->GetText(), u"10");
    EXPECT_TRUE(s->GetModified());

    // A value inside stays as typed, an empty text stays empty.
    s->SetFocus();
    s->SelectAll();
    TypeText(u"7");
    Other->SetFocus();
    EXPECT_EQ(s->GetText(), u"7");
    // An empty text counts as MinValue when it is stepped, but leaving the edit must not turn it
    // into 1.
    s->SetText(u"");
    s->SetFocus();
    Other->SetFocus();
    EXPECT_EQ(s->GetText(), u"");
}

TEST_F(SpinEditTest, WithoutEditorEnabledOnlyTheButtonsAndArrowKeysChangeTheText) {
    TkxDBSpinEdit* s = NewSpin();
    s->SetText(u"12");
    s->SetFocus();
    s->SelectAll();
    // Letters are refused even with the editor enabled.
    const Integer beeps = BeepCount();
    TypeText(u"x");
    EXPECT_EQ(s->GetText(), u"12");
    EXPECT_EQ(BeepCount(), beeps + 1);

    s->SetEditorEnabled(false);
    TypeText(u"7");
    PressKey(VK_BACK);
    PressKey(VK_DELETE);
    // The clipboard holds a text that differs from the edit's, so a paste that got through would
    // be visible.
    Clipboard()->SetAsText(u"99");
    s->PasteFromClipboard();
    s->CutToClipboard();
    EXPECT_EQ(s->GetText(), u"12");
    // One beep came from the refused letter, so the five attempts after it add three. The test
    // fixes this total, not which of the attempts beep.
    EXPECT_EQ(BeepCount(), beeps + 4);
    PressKey(VK_UP);
    EXPECT_EQ(s->GetText(), u"13");
    test::Click(ArrowPoint(s->GetButton()->GetDownButton()));
    Advance(500); // two clicks, not a double click
    test::Click(ArrowPoint(s->GetButton()->GetDownButton()));
    EXPECT_EQ(s->GetText(), u"11");
}

// The part under the caret steps, in the order and notation of the locale.
TEST_F(SpinEditTest, DateAndTimePartsStepInTheLocalesNotation) {
    // TwelveHourOnly marks rows that step the AM/PM part, which a locale without such a part
    // cannot run.
    struct Case {
        TkxEditDataType Type;
        TDateTime Start;
        TkxDateTimeSelection Part;
        Boolean Up;
        TDateTime Expected;
        Boolean TwelveHourOnly;
    };
    // A date is a whole number of days and a time a fraction of one, so the two can be added: 8:15
    // adds 0.34375 to its date.
    const auto D = [](Word Y, Word M, Word Day) { return EncodeDate(Y, M, Day); };
    const auto T = [](Word H, Word N, Word S) { return EncodeTime(H, N, S, 0); };
    // Hours, minutes, seconds, days and months wrap within their own range and carry nothing over:
    // an hour up from 23:30 gives 0:30 on the same date. A month or year step shortens the day
    // where the new month lacks it, so 2024-02-29 becomes 2025-02-28. The AM/PM part moves the
    // time by twelve hours.
    const Case cases[] = {
        {kxEdtDate, D(2024, 1, 31), kxdsMonth, true, D(2024, 2, 29), false},
        {kxEdtDate, D(2023, 1, 31), kxdsMonth, true, D(2023, 2, 28), false},
        {kxEdtDate, D(2023, 12, 15), kxdsMonth, true, D(2023, 1, 15), false}, // the year stays
        {kxEdtDate, D(2023, 1, 15), kxdsMonth, false, D(2023, 12, 15), false},
        {kxEdtDate, D(2023, 1, 31), kxdsDay, true, D(2023, 1, 1), false},     // within the month
        {kxEdtDate, D(2023, 3, 1), kxdsDay, false, D(2023, 3, 31), false},
        {kxEdtDate, D(2024, 2, 29), kxdsYear, true, D(2025, 2, 28), false},
        {kxEdtDateTime, D(2023, 5, 6) + T(23, 30, 0), kxdsHour, true, D(2023, 5, 6) + T(0, 30, 0), false},
        {kxEdtDateTime, D(2023, 5, 6) + T(8, 59, 0), kxdsMinute, true, D(2023, 5, 6) + T(8, 0, 0), false},
        {kxEdtDateTime, D(2023, 5, 6) + T(8, 15, 0), kxdsDay, false, D(2023, 5, 5) + T(8, 15, 0), false},
        {kxEdtTime, T(10, 15, 0), kxdsSecond, false, T(10, 15, 59), false},
        {kxEdtTime, T(0, 15, 0), kxdsHour, false, T(23, 15, 0), false},
        {kxEdtTime, T(10, 15, 0), kxdsAMPM, true, T(22, 15, 0), true},
        {kxEdtTime, T(22, 15, 0), kxdsAMPM, false, T(10, 15, 0), true},
    };
    struct Locale {
        const char* Name;
        TFormatSettings Settings;
    } locales[] = {{"en-US", TFormatSettings::EnglishUS()}, {"de-DE", TFormatSettings::German()}};
    for (const Locale& locale : locales) {
        // Must be in place before SetValue formats the text, because the part positions are then
        // looked up in that text.
        FormatSettings = locale.Settings;
        // A locale without an AM string is treated as using the 24-hour clock.
        const Boolean twelveHour = !FormatSettings.TimeAMString.empty();
        TkxDBSpinEdit* s = NewSpin();
        s->SetFocus();
        for (const Case& c : cases) {
            if (c.TwelveHourOnly && !twelveHour) continue;
            s->SetUnboundDataType(c.Type);
            s->SetValue(c.Start);
            const Boolean timeOnly = c.Type == kxEdtTime;
            SCOPED_TRACE(std::string(locale.Name) + " " + StringToUtf8(s->GetText()) + " part " +
                         std::to_string(Integer(c.Part)) + (c.Up ? " up" : " down"));
            Integer start = 0, length = 0;
            kxGetDateTimeSelection(c.Part, s->GetText(), timeOnly, start, length);
            // A length of zero would mean that the part was not found in the text, and the key
            // press would then test some other part.
            ASSERT_GT(length, 0);
            // The caret goes one character into the part with nothing selected. In a part of a
            // single character it then stands directly behind it, which must still count as that
            // part.
            s->SetSelStart(start + 1);
            s->SetSelLength(0);
            PressKey(c.Up ? VK_UP : VK_DOWN);
            // The tolerance is in days: 1e-6 is about 0.09 seconds, enough for rounding but well
            // below a step of one second.
            EXPECT_NEAR(s->GetValue(), c.Expected, 1e-6);
            // The stepped part is selected again.
            kxGetDateTimeSelection(c.Part, s->GetText(), timeOnly, start, length);
            // Start and length were looked up anew, since a step can change the width of a part,
            // as from 12 to 1 where the format does not pad.
            EXPECT_EQ(s->GetSelStart(), start);
            EXPECT_EQ(s->GetSelLength(), length);
        }
        // Removes the edit from the form before the next locale creates its own at the same place.
        delete s;
    }
}

// Three edits share one record through one data source. A step puts the dataset into edit state
// and changes the text; the field itself is checked after the focus has moved on, because leaving
// is what writes it.
TEST_F(SpinEditTest, BoundEditsStepTheirFieldByItsType) {
    TClientDataSet* ds = test::BuildDataSet(
        FForm.get(), {{u"Qty:Integer", u"Price:Float", u"Due:Date"}, {u"5", u"1.5", u"2023-01-31"}});
    auto* source = new TDataSource(FForm.get());
    source->SetDataSet(ds);
    TkxDBSpinEdit* qty = NewSpin();
    qty->SetDataSource(source);
    qty->SetDataField(u"Qty");
    TkxDBSpinEdit* price = NewSpin();
    price->SetTop(40);
    price->SetDataSource(source);
    price->SetDataField(u"Price");
    price->SetIncrement(0.25);
    TkxDBSpinEdit* due = NewSpin();
    due->SetTop(70);
    due->SetDataSource(source);
    due->SetDataField(u"Due");

    qty->SetFocus();
    PressKey(VK_UP);
    EXPECT_EQ(ds->GetState(), dsEdit);
    EXPECT_EQ(qty->GetText(), u"6");
    price->SetFocus(); // leaving writes the field
    EXPECT_EQ(ds->FieldByName(u"Qty")->GetAsInteger(), 6);
    PressKey(VK_DOWN);
    EXPECT_EQ(price->GetText(), u"1.25");
    due->SetFocus();
    EXPECT_DOUBLE_EQ(ds->FieldByName(u"Price")->GetAsFloat(), 1.25);
    Integer start = 0, length = 0;
    kxGetDateTimeSelection(kxdsMonth, due->GetText(), false, start, length);
    // Here the caret stands at the very start of the month, which selects that part just as a
    // caret inside it does.
    due->SetSelStart(start);
    PressKey(VK_UP);
    Other->SetFocus();
    // January 31 steps to February 28. A date without a time is a whole number, so it can be
    // compared exactly.
    EXPECT_EQ(ds->FieldByName(u"Due")->GetAsDateTime(), EncodeDate(2023, 2, 28));

    // An integer field shows a value beyond its range without wrapping.
    qty->SetValue(1e20);
    // 1e20 is beyond even a 64-bit integer, whose maximum is about 9.2e18. It is exact as a
    // floating-point number, so no tolerance is needed.
    EXPECT_EQ(qty->GetValue(), 1e20);
    // Drops the pending changes, so Qty is 5 again; the read-only check at the end relies on that.
    ds->Cancel();

    // A display format formats the value, and the text is read back through it.
    price->SetDisplayFormat(u"#,##0.00");
    price->SetValue(1234.5);
    EXPECT_EQ(price->GetText(), u"1,234.50");
    EXPECT_DOUBLE_EQ(double(price->GetValue()), 1234.5);
    ds->Cancel();

    // A read-only field refuses the step with a beep.
    ds->FieldByName(u"Qty")->SetReadOnly(true);
    const Integer beeps = BeepCount();
    qty->SetFocus();
    PressKey(VK_UP);
    EXPECT_EQ(qty->GetText(), u"5");
    EXPECT_EQ(BeepCount(), beeps + 1);
}

TEST_F(SpinEditTest, PublishedForFormFiles) {
    EXPECT_EQ(GetClass(u"TkxDBSpinEdit"), TkxDBSpinEdit::StaticClass());
    EXPECT_EQ(GetClass(u"TkxSpinButton"), TkxSpinButton::StaticClass());
    TkxDBSpinEdit* s = NewSpin();
    for (const char16_t* name : {u"MinValue", u"MaxValue", u"Increment", u"EditorEnabled", u"ButtonEffects",
                                 u"LimitEditRect", u"Value", u"DataField", u"Picture", u"BeforeUpClick"})
        EXPECT_NE(GetPropInfo(s, name), nullptr) << StringToUtf8(name);
    // Not published does not mean absent: DisplayFormat still has a setter that code can call, but
    // a form file cannot name it.
    for (const char16_t* name : {u"RegexMask", u"WordWrap", u"DisplayFormat", u"OnMouseEnter", u"OnMouseLeave"})
        EXPECT_EQ(GetPropInfo(s, name), nullptr) << StringToUtf8(name);
    // Sets the value by property name, and the text must follow it.
    SetFloatProp(s, u"Value", 42);
    EXPECT_EQ(s->GetText(), u"42");
    EXPECT_EQ(GetFloatProp(s, u"Increment"), 1.0);

    // The pair: 20 by 25 on its own, at least 15 wide, the down half
    // overlapping the up half by a pixel.
    auto* pair = new TkxSpinButton(FForm.get());
    pair->SetParent(FForm.get());
    EXPECT_EQ(pair->GetWidth(), 20);
    EXPECT_EQ(pair->GetHeight(), 25);
    // The requested width of 8 is raised to 15, while the height of 30 is kept. The up half takes
    // rows 0 to 14; the down half begins at 14 and is 16 high.
    pair->SetBounds(200, 10, 8, 30);
    EXPECT_EQ(pair->GetWidth(), 15);
    EXPECT_EQ(pair->GetUpButton()->GetBoundsRect(), Rect(0, 0, 15, 15));
    EXPECT_EQ(pair->GetDownButton()->GetBoundsRect(), Rect(0, 14, 15, 30));
    Integer ups = 0, downs = 0;
    pair->OnUpClick = [&](TObject*) { ++ups; };
    pair->OnDownClick = [&](TObject*) { ++downs; };
    test::Click(ArrowPoint(pair->GetUpButton()));
    // The clock alone is enough here, since what matters is the time between the two clicks and no
    // timer is awaited.
    Clock::Advance(500); // no double click
    test::Click(ArrowPoint(pair->GetDownButton()));
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(downs, 1);
}

} // namespace
} // namespace velmora

#include "tests/platform/controls/looks.h"

namespace velmora {
namespace {

// Style and theming apply to the whole application, so they are put back after each test. The
// forms are local to the tests and are already gone by then.
class SpinLooksTest : public test::LooksTest {
protected:
    void TearDown() override {
        TStyleManager::SetStyle(TStyleManager::SystemStyle());
        SetAppThemed(false);
        test::LooksTest::TearDown();
    }
};

// A glyph given is copied; none brings back the standard arrow, or no glyph
// while themes paint the arrows. Flat reaches both buttons, also from the
// edit's button effects.
TEST_F(SpinLooksTest, GlyphsAndFlatReachBothButtons) {
    std::unique_ptr<TForm> form(ShowForm(Bounds(100, 100, 300, 120)));
    auto* pair = new TkxSpinButton(form.get());
    pair->SetParent(form.get());
    // The width of this glyph is the reference for the standard arrow below, so an empty one would
    // make those comparisons worthless.
    ASSERT_FALSE(pair->GetUpGlyph()->GetEmpty());
    const Integer standard = pair->GetUpGlyph()->GetWidth();
    TBitmap own;
    own.SetSize(12, 6);
    pair->SetUpGlyph(&own);
    EXPECT_EQ(pair->GetUpGlyph()->GetWidth(), 12);
    // Giving one arrow a glyph must leave the other unchanged.
    EXPECT_EQ(pair->GetDownGlyph()->GetWidth(), standard);
    pair->SetUpGlyph(nullptr);
    EXPECT_EQ(pair->GetUpGlyph()->GetWidth(), standard);
    // Theming is turned on before the down glyph is cleared. The same null gave the up glyph its
    // standard arrow while theming was off, and now leaves the down glyph empty.
    SetAppThemed(true);
    pair->SetDownGlyph(nullptr);
    EXPECT_TRUE(pair->GetDownGlyph()->GetEmpty());

    pair->SetFlat(true);
    EXPECT_TRUE(pair->GetUpButton()->GetFlat());
    EXPECT_TRUE(pair->GetDownButton()->GetFlat());
    auto* edit = new TkxDBSpinEdit(form.get());
    edit->SetParent(form.get());
    edit->GetButtonEffects()->SetFlat(true);
    EXPECT_TRUE(edit->GetButton()->GetFlat());
    EXPECT_TRUE(edit->GetButton()->GetDownButton()->GetFlat());
}

// The arrows in each look: the glyphs on push-button faces, the spin
// control's arrows, the custom style's scroll-bar arrows.
TEST_F(SpinLooksTest, SpinEditsPaintInEveryLook) {
    std::unique_ptr<TForm> form(ShowForm(Bounds(100, 100, 300, 120)));
    auto* edit = new TkxDBSpinEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 120, 23);
    edit->SetText(u"42");
    auto* flat = new TkxDBSpinEdit(form.get());
    flat->SetParent(form.get());
    flat->SetBounds(10, 50, 120, 23);
    flat->GetButtonEffects()->SetFlat(true);
    flat->SetUnboundDataType(kxEdtTime);
    flat->SetValue(EncodeTime(9, 30, 0, 0));
    auto* pair = new TkxSpinButton(form.get());
    pair->SetParent(form.get());
    pair->SetBounds(150, 10, 20, 40);
    std::vector<std::size_t> colours;
    {
        // The trace covers the snapshots alone and ends with this block; the loop below opens a
        // fresh one for each look.
        test::TTraceScope trace;
        colours = SnapshotInEveryLook(form.get(), "spinedits");
        // The edit window paints its text although it holds the buttons.
        const TCanvasTraceEntry* text = test::FindTracedText(trace.Trace(), u"42");
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->Visible);
    }
    ASSERT_EQ(colours.size(), 3u);
    // More than two colours means that something beyond a single foreground on a plain background
    // was painted.
    for (std::size_t n : colours) EXPECT_GT(n, 2u);

    // Rows are matched to the looks by position, so their order and number must agree with
    // test::AllLooks(). Null names mark the look that draws glyphs instead of theme elements.
    struct Case {
        const char* Look;
        const char16_t* Up;
        const char16_t* Down;
    } cases[] = {{"system", nullptr, nullptr},
                 {"themed", u"tsUpNormal", u"tsDownNormal"},
                 {"custom", u"tsArrowBtnUpNormal", u"tsArrowBtnDownNormal"}};
    const std::vector<test::TLookCase> looks = test::AllLooks();
    for (std::size_t i = 0; i < looks.size(); ++i) {
        SCOPED_TRACE(cases[i].Look);
        looks[i].Apply();
        test::TTraceScope trace;
        // The trace is already open and the look applied, so forcing the repaint here records the
        // pair as painted in this look.
        pair->Invalidate();
        UpdateWindow(form->GetHandle());
        Pump();
        std::vector<String> elements;
        for (const TCanvasTraceEntry* e : test::TraceEntries(trace.Trace(), ctElement)) elements.push_back(e->Text);
        const auto has = [&](const char16_t* name) {
            return std::find(elements.begin(), elements.end(), String(name)) != elements.end();
        };
        if (!cases[i].Up) {
            // Neither the themed nor the custom up arrow may appear when glyphs are drawn.
            EXPECT_FALSE(has(u"tsUpNormal"));
            EXPECT_FALSE(has(u"tsArrowBtnUpNormal"));
        } else {
            EXPECT_TRUE(has(cases[i].Up));
            EXPECT_TRUE(has(cases[i].Down));
        }
    }
}

} // namespace
} // namespace velmora

// The picker's keys and digits, typed as a user types them, on the test
// clock (2026-12-21 10:00) and the English (US) locale.
#include "datetime/kxdbdatetimepicker.h"

#include "foundation/kxintl.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/graphics/bitmap.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/data/field.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/shell.h"
#include "platform/windows/window.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

// Key presses are sent to a focused picker whose format, value and active token are known, and the
// resulting value, text, selection and beeps are checked. Two tables cover stepping and digit
// entry one case at a time, each on a fresh picker, and separate tests follow longer key sequences
// in which each press depends on the state left by the one before. The last tests place the picker
// inside a small grid class that records the keys it receives. Picker must finish before a key is
// pressed, since it gives the focus, the value on entry and the highlighted token.
TDateTime D(Word Y, Word M, Word Day) { return EncodeDate(Y, M, Day); }
TDateTime T(Word H, Word N, Word S = 0) { return EncodeTime(H, N, S, 0); }

class PickerKeysTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 600, 300)));
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(10, 200, 100, 21);
    }
    void TearDown() override {
        // Destroying the form also destroys the controls it owns, so it happens before the base
        // fixture is taken down.
        Form.reset();
        test::ControlsTest::TearDown();
    }
    // An unbound picker with the format and value, focused, its token
    // highlighted.
    TkxDBDateTimePicker* Picker(const String& Format, TDateTime Value, Integer Token = 1,
                                TkxDTEditDataType Kind = kxDTEdtDateTime) {
        auto* p = new TkxDBDateTimePicker(Form.get());
        p->SetParent(Form.get());
        p->SetBounds(10, 10, 200, 21);
        p->SetUnboundDataType(Kind);
        p->SetDisplayFormat(Format);
        // The value is set before the focus arrives, so it becomes the value on entry, which
        // Escape restores and whose year four typed zeros bring back.
        p->SetDateTime(Value);
        p->SetFocus();
        // Tokens count from 1, left to right, and separators are not counted. HighlightToken then
        // selects the token's text, which is what Selected reads.
        p->SetTokenPos(Token);
        p->HighlightToken(p->GetDateTime());
        return p;
    }
    String Selected(TkxDBDateTimePicker* P) {
        return P->GetText().substr(std::size_t(P->GetSelStart()), std::size_t(P->GetSelLength()));
    }

    std::unique_ptr<TForm> Form;
    TEdit* Other = nullptr;
};

// ---- stepping

struct TStepCase {
    const char* Name;
    const char16_t* Format;
    TDateTime Value;
    // In "hh:nn AMPM" token 1 is the hour, 2 the minute and 3 the AM/PM mark.
    Integer Token;
    Word Key;
    TDateTime Expected;
    // The step in minutes, used by the minute token. With Round the result is also brought to a
    // multiple of it.
    Integer Interval = 1;
    Boolean Round = false;
    // 0 stands for no bound on that side.
    TDateTime MinDate = 0, MaxDate = 0;
    TkxCalDayOfWeek FirstDay = kxdowLocaleDefault;
};

// A step stays inside its own token: it wraps round instead of carrying into the next one, and the
// bounds then limit the result.
TEST_F(PickerKeysTest, KeysStepAndWrapEachTokenWithinTheBounds) {
    const TDateTime jan31 = D(2024, 1, 31);
    // With an interval of 5, minute 58 plus 5 is 63, which wraps to 3. Rounded, 58 goes up to 60,
    // which is minute 0 of the same hour, 7 goes down to 5, and 0 goes down to 55. A month or year
    // step keeps the day where it can and cuts it otherwise, so 31 January becomes 29 February
    // 2024.
    const TStepCase cases[] = {
        {"minute 58 up by 5", u"hh:nn", T(9, 58), 2, VK_UP, T(9, 3), 5},
        {"minute 58 up by 5, rounded", u"hh:nn", T(9, 58), 2, VK_UP, T(9, 0), 5, true},
        {"minute 7 down, rounded", u"hh:nn", T(9, 7), 2, VK_DOWN, T(9, 5), 5, true},
        {"minute 5 down, rounded", u"hh:nn", T(9, 5), 2, VK_DOWN, T(9, 0), 5, true},
        {"minute 0 down, rounded", u"hh:nn", T(9, 0), 2, VK_DOWN, T(9, 55), 5, true},
        {"the minute does not carry into the hour", u"hh:nn", T(9, 59), 2, VK_UP, T(9, 0)},
        {"hour 23 up", u"hh:nn", T(23, 10), 1, VK_UP, T(0, 10)},
        {"second 0 down", u"hh:nn:ss", T(8, 0, 0), 3, VK_DOWN, T(8, 0, 59)},
        {"AM/PM up in the morning", u"hh:nn AMPM", T(9, 0), 3, VK_UP, T(21, 0)},
        {"31 January up wraps in its month", u"dd/mm/yyyy", jan31, 1, VK_UP, D(2024, 1, 1)},
        {"1 January down wraps in its month", u"dd/mm/yyyy", D(2024, 1, 1), 1, VK_DOWN, jan31},
        {"December up is January of the same year", u"dd/mm/yyyy", D(2024, 12, 5), 2, VK_UP, D(2024, 1, 5)},
        {"a month up cuts the day", u"dd/mm/yyyy", jan31, 2, VK_UP, D(2024, 2, 29)},
        {"29 February's year up", u"dd/mm/yyyy", D(2024, 2, 29), 3, VK_UP, D(2025, 2, 28)},
        {"+ is up", u"dd/mm/yyyy", D(2024, 3, 5), 1, VK_OEM_PLUS, D(2024, 3, 6)},
        {"- is down", u"dd/mm/yyyy", D(2024, 3, 5), 1, VK_OEM_MINUS, D(2024, 3, 4)},
        {"the day stops at the maximum", u"dd/mm/yyyy", D(2024, 6, 15), 1, VK_UP, D(2024, 6, 15), 1, false, 0,
         D(2024, 6, 15)},
        {"the year stops at the minimum", u"dd/mm/yyyy", D(2024, 6, 15), 3, VK_DOWN, D(2024, 3, 1), 1, false,
         D(2024, 3, 1)},
        {"End on a day in the maximum's month", u"dd/mm/yyyy", D(2024, 6, 3), 1, VK_END, D(2024, 6, 15), 1, false, 0,
         D(2024, 6, 15)},
        {"End on a day in another month", u"dd/mm/yyyy", D(2024, 5, 3), 1, VK_END, D(2024, 5, 31), 1, false, 0,
         D(2024, 6, 15)},
        {"Home on a year without a minimum", u"dd/mm/yyyy", D(2024, 5, 3), 3, VK_HOME, D(1900, 5, 3)},
        {"Home on the year of 31 December", u"dd/mm/yyyy", D(2024, 12, 31), 3, VK_HOME, D(1899, 12, 31)},
        {"End on a year", u"dd/mm/yyyy", D(2024, 5, 3), 3, VK_END, D(9999, 5, 3)},
        {"End on a month in the maximum's year", u"dd/mm/yyyy", D(2024, 3, 20), 2, VK_END, D(2024, 5, 20), 1, false,
         0, D(2024, 6, 15)},
        {"End on the hour", u"hh:nn", T(9, 30), 1, VK_END, T(23, 30)},
        {"Home on the minute", u"hh:nn", T(9, 30), 2, VK_HOME, T(9, 0)},
        {"Home on a weekday: Monday starts the week", u"dddd dd/mm/yyyy", D(2024, 5, 2), 1, VK_HOME, D(2024, 4, 29),
         1, false, 0, 0, kxdowMonday},
        {"End on a weekday: Sunday ends it", u"dddd dd/mm/yyyy", D(2024, 5, 2), 1, VK_END, D(2024, 5, 5), 1, false, 0,
         0, kxdowMonday},
        {"a weekday up cycles in its week", u"dddd dd/mm/yyyy", D(2024, 5, 5), 1, VK_UP, D(2024, 4, 29), 1, false, 0,
         0, kxdowMonday},
        {"a month letter from 31 March: June is too short", u"dd mmmm yyyy", D(2024, 3, 31), 2, 'J',
         D(2024, 7, 31)},
        {"a month letter taken loosely", u"dd mmmm yyyy", D(2024, 3, 31), 2, 'F', D(2024, 2, 29)},
        {"a weekday letter", u"dddd dd/mm/yyyy", D(2024, 5, 2), 1, 'S', D(2024, 5, 4)},
        {"P at 09:00", u"hh:nn am/pm", T(9, 0), 3, 'P', T(21, 0)},
        {"A at 21:00", u"hh:nn am/pm", T(21, 0), 3, 'A', T(9, 0)},
        {"a letter on a number token does nothing", u"dd/mm/yyyy", D(2024, 3, 5), 1, 'Q', D(2024, 3, 5)},
    };
    // A bound can change what Home and End reach. With a maximum of 15 June 2024, End on the month
    // of 20 March gives 20 May, because 20 June is too late. Home on the year stops at 1900 for 3
    // May, but 31 December can go to 1899: that day is TDateTime 1, one above the 0 that means
    // empty. J from 31 March skips June, which has 30 days, for 31 July, while F has only February
    // and cuts the day to 29.
    for (const TStepCase& k : cases) {
        SCOPED_TRACE(k.Name);
        // A value whose whole part is 0 has no date, so the case gets a time-only picker.
        const Boolean timeOnly = TDateTime(std::trunc(k.Value)) == 0;
        TkxDBDateTimePicker* p = Picker(k.Format, k.Value, k.Token, timeOnly ? kxDTEdtTime : kxDTEdtDateTime);
        p->GetInterval()->SetMinutesInterval(k.Interval);
        p->GetInterval()->SetRoundMinutes(k.Round);
        // The bounds are set after the value, and each case's starting value lies within them, so
        // only the key can run into a bound.
        p->SetMinDate(k.MinDate);
        p->SetMaxDate(k.MaxDate);
        p->GetCalendarAttributes()->SetFirstDayOfWeek(k.FirstDay);
        PressKey(k.Key);
        // Times are fractions of a day and may differ in the last bits. 1e-7 of a day is about 9
        // milliseconds, so an error of one second still fails.
        EXPECT_NEAR(p->GetDateTime(), k.Expected, 1e-7) << StringToUtf8(FormatDateTime(u"yyyy-mm-dd hh:nn:ss", p->GetDateTime()));
        EXPECT_EQ(p->GetText(), p->GetDateTimeDisplayText(p->GetDateTime()));
        // The key keeps its token highlighted.
        EXPECT_EQ(p->GetTokenPos(), k.Token);
        delete p;
    }
}

TEST_F(PickerKeysTest, AMinutesIntervalOutsideAMinuteIsRefused) {
    TkxDBDateTimePicker* p = Picker(u"hh:nn", T(9, 58), 2, kxDTEdtTime);
    TkxDTInterval* interval = p->GetInterval();
    interval->SetMinutesInterval(5);
    // The accepted range is 1 to 59. A value outside it is ignored without an error and the
    // previous 5 stays.
    for (Integer refused : {0, -5, 60, 1000}) {
        interval->SetMinutesInterval(refused);
        EXPECT_EQ(interval->GetMinutesInterval(), 5) << refused;
    }
    interval->SetMinutesInterval(59);
    EXPECT_EQ(interval->GetMinutesInterval(), 59);
    // The same refusal when a form file sets it.
    SetOrdProp(interval, u"MinutesInterval", 0);
    EXPECT_EQ(interval->GetMinutesInterval(), 59);
    interval->SetMinutesInterval(5);
    interval->SetRoundMinutes(true);
    // Rounding down from 58 with the interval of 5 gives 55, so stepping works after the refused
    // values.
    PressKey(VK_DOWN);
    EXPECT_NEAR(p->GetDateTime(), T(9, 55), 1e-7);
}

// ---- moving between tokens

TEST_F(PickerKeysTest, MovingBetweenTokens) {
    // Five tokens: day, month, year, hour and minute. The text is "05/03/2024 14:07".
    TkxDBDateTimePicker* p = Picker(u"dd/mm/yyyy hh:nn", D(2024, 3, 5) + T(14, 7));
    EXPECT_EQ(Selected(p), u"05");
    PressKey(VK_RIGHT);
    EXPECT_EQ(Selected(p), u"03");
    // Space moves one token to the right, as Right does.
    PressKey(VK_SPACE);
    EXPECT_EQ(Selected(p), u"2024");
    PressKey(VK_RIGHT);
    PressKey(VK_RIGHT);
    EXPECT_EQ(Selected(p), u"07");
    PressKey(VK_RIGHT); // the last token stays
    EXPECT_EQ(p->GetTokenPos(), 5);
    PressKey(VK_LEFT);
    EXPECT_EQ(Selected(p), u"14");
    // Backspace with a partial selection moves one token left.
    PressKey(VK_BACK);
    EXPECT_EQ(Selected(p), u"2024");
    // With the separator typed instead of Right when auto-advance is off.
    p->SetOptions({});
    // The slash moves on from the year although a space, not a slash, follows it in the format.
    PressKey(VK_OEM_2); // "/"
    EXPECT_EQ(Selected(p), u"14");
    // Shift+End selects everything; a digit then starts again at token 1.
    PressKey(VK_END, {ssShift});
    EXPECT_EQ(p->GetSelLength(), Integer(p->GetText().size()));
    // No day begins with 7 and has a second digit, so the 7 is complete at once and replaces day
    // 5.
    PressKey('7');
    EXPECT_EQ(p->GetDateTime(), D(2024, 3, 7) + T(14, 7));
    EXPECT_EQ(p->GetTokenPos(), 1); // (no auto-advance)
    // Ctrl+X cuts nothing: the character is swallowed by the picker.
    p->HighlightToken(p->GetDateTime());
    const String text = p->GetText();
    PressKey('X', {ssCtrl});
    EXPECT_EQ(p->GetText(), text);
}

TEST_F(PickerKeysTest, TheCFormatShowsItsTimeOnRight) {
    // An empty format means "c", which leaves out a time of midnight. The time tokens exist but
    // are not visible, so the highest visible token is 3.
    TkxDBDateTimePicker* p = Picker(u"", D(2026, 12, 10), 3);
    ASSERT_EQ(p->GetText(), u"12/10/2026");
    EXPECT_EQ(p->GetMaxVisibleToken(), 3);
    // Right onto the hidden time sets it to now (10:00 on the test clock).
    PressKey(VK_RIGHT);
    EXPECT_EQ(p->GetDateTime(), D(2026, 12, 10) + T(10, 0));
    EXPECT_EQ(p->GetText(), u"12/10/2026 10:00:00 AM");
    EXPECT_EQ(p->GetTokenPos(), 4);
    // Delete on a time token drops the time only.
    PressKey(VK_DELETE);
    EXPECT_EQ(p->GetDateTime(), D(2026, 12, 10));
    EXPECT_EQ(p->GetText(), u"12/10/2026");
    // The time tokens are hidden again, so the position falls back from 4 to the last visible one.
    EXPECT_EQ(p->GetTokenPos(), 3);
}

TEST_F(PickerKeysTest, EmptyingAndFilling) {
    TkxDBDateTimePicker* p = Picker(u"dd/mm/yyyy", D(2024, 3, 5));
    PressKey(VK_DELETE);
    EXPECT_EQ(p->GetDateTime(), 0);
    EXPECT_EQ(p->GetText(), u"");
    // A key on the empty picker fills in today (the test clock's day).
    PressKey(VK_UP);
    // The key fills in 21 December 2026 and is then carried out as usual, so Up moves the day on
    // to the 22nd.
    EXPECT_EQ(p->GetDateTime(), D(2026, 12, 22));
    // Backspace with all text selected empties the value.
    p->SelectAll();
    PressKey(VK_BACK);
    EXPECT_EQ(p->GetText(), u"");
    // Within the bounds: a minimum after today comes first.
    p->SetMinDate(D(2027, 2, 1));
    // Today is before the minimum, so the fill uses 1 February 2027. Right does not change the
    // day, so that date stays as it is.
    PressKey(VK_RIGHT);
    EXPECT_EQ(p->GetDateTime(), D(2027, 2, 1));
    PressKey(VK_DELETE);
    // The minimum is lifted, otherwise the next fill would give 1 February 2027 again.
    p->SetMinDate(0);
    // Automatic date and time: now, unless the picker edits dates only or
    // shows the "c" format.
    p->SetAutoFillDateAndTime(true);
    PressKey(VK_SPACE);
    // The value receives 10:00 although the format shows no time.
    EXPECT_EQ(p->GetDateTime(), D(2026, 12, 21) + T(10, 0));
    EXPECT_TRUE(p->GetModified());
    // An unbound picker returns to its value on entry with Escape.
    Other->SetFocus();
    p->SetDateTime(D(2024, 3, 5));
    p->SetFocus();
    p->SetTokenPos(1);
    p->HighlightToken(p->GetDateTime());
    PressKey(VK_UP);
    ASSERT_EQ(p->GetDateTime(), D(2024, 3, 6));
    PressKey(VK_ESCAPE);
    EXPECT_EQ(p->GetDateTime(), D(2024, 3, 5));
    EXPECT_FALSE(p->GetModified());
    EXPECT_EQ(p->GetSelLength(), Integer(p->GetText().size()));
}

TEST_F(PickerKeysTest, EscapeThatClosesTheCalendarDoesNotReset) {
    TkxDBDateTimePicker* p = Picker(u"dd/mm/yyyy", D(2026, 12, 10));
    // A change made before the calendar opens separates two values: 11 December when it opens and
    // 10 December on entry.
    PressKey(VK_UP);
    ASSERT_EQ(p->GetDateTime(), D(2026, 12, 11));
    PressKey(VK_F4);
    // The arrows move the calendar's date, never the token.
    PressKey(VK_RIGHT);
    PressKey(VK_RIGHT);
    EXPECT_EQ(p->GetDateTime(), D(2026, 12, 13));
    EXPECT_EQ(p->GetTokenPos(), 1);
    // The first Escape closes the calendar and undoes only what was picked in it, from the 13th
    // back to the 11th. The second finds no calendar open and returns to the 10th.
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(p->IsDroppedDown());
    EXPECT_EQ(p->GetDateTime(), D(2026, 12, 11));
    PressKey(VK_ESCAPE);
    EXPECT_EQ(p->GetDateTime(), D(2026, 12, 10));
}

TEST_F(PickerKeysTest, ARequiredFieldCannotBeEmptiedByKeys) {
    TClientDataSet* ds = test::BuildDataSet(Form.get(), {{u"At:DateTime"}, {u"2024-05-01 13:30"}});
    // Required is set before the picker is bound, and both ways of emptying by key are then
    // refused.
    ds->FieldByName(u"At")->SetRequired(true);
    auto* source = new TDataSource(Form.get());
    source->SetDataSet(ds);
    auto* p = new TkxDBDateTimePicker(Form.get());
    p->SetParent(Form.get());
    p->SetBounds(10, 10, 200, 21);
    p->SetDataSource(source);
    p->SetDataField(u"At");
    p->SetFocus();
    PressKey(VK_DELETE);
    p->SelectAll();
    PressKey(VK_BACK);
    EXPECT_EQ(p->GetDateTime(), D(2024, 5, 1) + T(13, 30));
    // Only the time of a "c" format may go.
    p->SetTokenPos(5);
    p->HighlightToken(p->GetDateTime());
    PressKey(VK_DELETE);
    EXPECT_EQ(p->GetDateTime(), D(2024, 5, 1));
    EXPECT_EQ(ds->GetState(), dsEdit);
}

TEST_F(PickerKeysTest, AClickChoosesTheTokenUnderThePointer) {
    TkxDBDateTimePicker* p = Picker(u"dd/mm/yyyy hh:nn", D(2024, 3, 5) + T(14, 7));
    TBitmap measure;
    // Measuring with the picker's own font makes the width match the text on screen.
    measure.GetCanvas()->GetFont()->Assign(p->GetFont());
    const Integer upToYear = measure.GetCanvas()->TextWidth(u"05/03/2024");
    // Two pixels left of the measured end lies inside the last digit of the year.
    Click(p, TPoint{upToYear - 2, 10});
    EXPECT_EQ(p->GetTokenPos(), 3);
    EXPECT_EQ(Selected(p), u"2024");
    // Time passes on the test clock between the clicks, so that two of them are not taken for a
    // double click.
    Clock::Advance(1000);
    Click(p, TPoint{2, 10});
    EXPECT_EQ(Selected(p), u"05");
    Clock::Advance(1000);
    Click(p, TPoint{p->GetClientWidth() - 25, 10}); // beyond the text: the last token
    EXPECT_EQ(Selected(p), u"07");
}

// ---- digits

struct TDigitCase {
    const char* Name;
    const char16_t* Format;
    TDateTime Value;
    Integer Token;
    const char16_t* Typed; // digits; '>' is Right
    TDateTime Expected;
    // The number of beeps expected from the whole typed string, one for each refused digit.
    Integer Beeps = 0;
    Boolean Waiting = false; // still in digit entry afterwards
    // Null means that the text is not compared for this case.
    const char16_t* Shown = nullptr;
    TDateTime MinDate = 0;
};

TEST_F(PickerKeysTest, TypedDigitsBuildTheToken) {
    const TDateTime mar5 = D(2023, 3, 5);
    // A digit waits only while a second could still follow. 3 waits as a day because of 30 and 31,
    // and 4 does not. 2 waits as a 24-hour hour but not as a 12-hour one, where only 10, 11 and 12
    // have two digits starting above 0. With the epoch 1950 two-digit years run from 1950 to 2049,
    // so 49 is 2049. A refused second digit beeps and leaves the first one waiting.
    const TDigitCase cases[] = {
        {"3 waits for a second day digit", u"dd/mm/yyyy", mar5, 1, u"3", mar5, 0, true, u"3/03/2023"},
        {"3 then 1", u"dd/mm/yyyy", mar5, 1, u"31", D(2023, 3, 31)},
        {"4 is a day at once", u"dd/mm/yyyy", mar5, 1, u"4", D(2023, 3, 4)},
        {"0 then 0 is refused, the 0 waits", u"dd/mm/yyyy", mar5, 1, u"00", mar5, 1, true, u"0/03/2023"},
        {"leaving after 2 sets day 2", u"dd/mm/yyyy", mar5, 1, u"2>", D(2023, 3, 2)},
        // A time picker's value follows the digit that waits.
        {"24-hour: 2 waits", u"hh:nn", T(9, 30), 1, u"2", T(2, 30), 0, true, u"2:30"},
        {"24-hour: 2 then 1", u"hh:nn", T(9, 30), 1, u"21", T(21, 30)},
        {"24-hour: 3 at once", u"hh:nn", T(9, 30), 1, u"3", T(3, 30)},
        {"12-hour: 2 at once", u"hh:nn AMPM", T(9, 30), 1, u"2", T(2, 30)},
        {"12-hour: 12 in the morning is hour 0", u"hh:nn AMPM", T(9, 30), 1, u"12", T(0, 30)},
        {"a minute: 5 waits", u"hh:nn", T(9, 30), 2, u"5", T(9, 5), 0, true, u"09:5"},
        {"a minute: 6 at once", u"hh:nn", T(9, 30), 2, u"6", T(9, 6)},
        {"yy: 4 then 9 with the epoch 1950", u"dd/mm/yy", mar5, 3, u"49", D(2049, 3, 5)},
        {"yy: leaving after 4", u"dd/mm/yy", mar5, 3, u"4>", D(2004, 3, 5)},
        {"yy: a decade before the minimum", u"dd/mm/yy", mar5, 3, u"9", mar5, 1, false, u"05/03/23", D(2001, 6, 1)},
        {"yyyy: 2, 0, 2 wait", u"dd/mm/yyyy", mar5, 3, u"202", mar5, 0, true, u"05/03/202"},
        {"yyyy: 2024", u"dd/mm/yyyy", mar5, 3, u"2024", D(2024, 3, 5)},
        {"yyyy: four zeros give the year on entry", u"dd/mm/yyyy", mar5, 3, u"0000", mar5},
        {"day 31 in a 30-day month, the day first: January", u"dd/MM/yyyy", D(2023, 4, 15), 1, u"31",
         D(2023, 1, 31)},
        {"day 31 in a 30-day month, the month first: refused", u"MM/dd/yyyy", D(2023, 4, 15), 2, u"31",
         D(2023, 4, 15), 1, true},
        {"29 in February, MM/dd/yyyy: the next leap year", u"MM/dd/yyyy", D(2023, 2, 10), 2, u"29", D(2024, 2, 29)},
        {"29 in February, dd/MM/yyyy: January", u"dd/MM/yyyy", D(2023, 2, 10), 1, u"29", D(2023, 1, 29)},
        {"29 in February, yyyy-MM-dd: refused", u"yyyy-MM-dd", D(2023, 2, 10), 3, u"29", D(2023, 2, 10), 1, true},
        {"month 2 on the 31st cuts the day", u"dd/mm/yyyy", D(2023, 1, 31), 2, u"2", D(2023, 2, 28)},
        {"a digit on a month name is refused", u"dd mmmm yyyy", mar5, 2, u"4", mar5, 1},
    };
    // A day too large for the month is settled by what comes later in the format. In dd/MM/yyyy
    // the month is still to be typed, so 31 in April moves to 31 January. In MM/dd/yyyy the month
    // stands, so 31 is refused, but the year is still open and 29 February moves from 2023 to
    // 2024. In yyyy-MM-dd both are already fixed, so 29 is refused.
    for (const TDigitCase& k : cases) {
        SCOPED_TRACE(k.Name);
        const Boolean timeOnly = TDateTime(std::trunc(k.Value)) == 0;
        TkxDBDateTimePicker* p = Picker(k.Format, k.Value, k.Token, timeOnly ? kxDTEdtTime : kxDTEdtDateTime);
        p->SetMinDate(k.MinDate);
        // Taken after the set-up, so that only beeps from the typed keys are counted.
        const Integer beeps = BeepCount();
        for (const char16_t* c = k.Typed; *c; ++c) PressKey(*c == u'>' ? Word(VK_RIGHT) : Word(*c));
        EXPECT_NEAR(p->GetDateTime(), k.Expected, 1e-7) << StringToUtf8(FormatDateTime(u"yyyy-mm-dd hh:nn", p->GetDateTime()));
        EXPECT_EQ(BeepCount() - beeps, k.Beeps);
        EXPECT_EQ(p->GetInDigitEdit(), k.Waiting);
        if (k.Shown) {
            EXPECT_EQ(p->GetText(), k.Shown);
        }
        delete p;
    }
}

TEST_F(PickerKeysTest, ACompleteTokenAdvancesAndOnChangeWaitsForIt) {
    TkxDBDateTimePicker* p = Picker(u"dd/mm/yyyy", D(2023, 3, 5));
    Integer changes = 0;
    // Counts the change events. The first digit only waits, so the two digits of a day give one
    // event and not two.
    p->OnChange = [&](TObject*) { ++changes; };
    PressKey('1');
    EXPECT_EQ(changes, 0); // the first digit waits
    PressKey('2');
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(p->GetTokenPos(), 2);
    EXPECT_EQ(Selected(p), u"03");
    // No month starts with 7 and has two digits, so one key completes the token and moves on to
    // the year.
    PressKey('7');
    EXPECT_EQ(p->GetTokenPos(), 3);
    EXPECT_EQ(p->GetDateTime(), D(2023, 7, 12));
    // The last token stays where it is.
    for (Char c : String(u"2025")) PressKey(Word(c));
    EXPECT_EQ(p->GetDateTime(), D(2025, 7, 12));
    EXPECT_EQ(p->GetTokenPos(), 3);
    // A digit entry is completed by reading the date.
    p->SetTokenPos(1);
    p->HighlightToken(p->GetDateTime());
    PressKey('2');
    // The order of these two checks matters: the 2 is still waiting for a second digit until
    // GetDate completes it as day 2.
    EXPECT_EQ(p->GetDate(), D(2025, 7, 2));
    EXPECT_FALSE(p->GetInDigitEdit());
}

// ---- in a grid

// A grid by the pack grid's class name, with its Options and its key-down
// handler; what reaches it is recorded.
VELMORA_ENUM(TTestDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles);
using TTestDBGridOptions = TSet<TTestDBGridOption>;

class TkxDBGrid : public TCustomGrid {
    VELMORA_CLASS_PUBLISHED(TkxDBGrid, TCustomGrid)
public:
    using TCustomGrid::TCustomGrid;
    TTestDBGridOptions GetOptions() const { return FOptions; }
    void SetOptions(TTestDBGridOptions Value) { FOptions = Value; }
    // Keys in the order they arrive, so an empty list proves that the picker passed nothing on.
    std::vector<Word> KeysHeard;

protected:
    // The base KeyDown is not called and the key is set to 0, so a recorded key has no further
    // effect in the grid.
    void KeyDown(Word& Key, TShiftState) override {
        KeysHeard.push_back(Key);
        Key = 0;
    }

private:
    // The editor is not always shown by default; cases that need this turn it on.
    TTestDBGridOptions FOptions{dgEditing};
};

// Publishing makes Options reachable by name through type information, not only through its
// accessors.
VELMORA_PUBLISHED(TkxDBGrid) { r.Property(u"Options", &TkxDBGrid::GetOptions, &TkxDBGrid::SetOptions); }

// A key goes to the grid when it is of no use in the picker or when the caret or selection shows
// that the user is done with the token.
TEST_F(PickerKeysTest, AHostingGridTakesItsNavigationKeys) {
    struct Case {
        const char* Name;
        Word Key;
        TShiftState Shift;
        // These three set the picker's and the grid's state before the key. Right and Home go to
        // the grid only with dgAlwaysShowEditor on, and also need the caret at the end or the
        // whole text selected.
        Boolean AllSelected, AtEnd, AlwaysShowEditor;
        Boolean ToGrid;
    } cases[] = {
        {"Escape while not modified", VK_ESCAPE, {}, false, false, false, true},
        {"Page Down", VK_NEXT, {}, false, false, false, true},
        {"Up on a token", VK_UP, {}, false, false, false, false},
        {"Up with all selected", VK_UP, {}, true, false, false, true},
        {"Ctrl+Down", VK_DOWN, {ssCtrl}, false, false, false, true},
        {"Right at the end without the editor option", VK_RIGHT, {}, false, true, false, false},
        {"Right at the end with the editor option", VK_RIGHT, {}, false, true, true, true},
        {"Right in the middle with the editor option", VK_RIGHT, {}, false, false, true, false},
        {"Home with all selected and the editor option", VK_HOME, {}, true, false, true, true},
        {"Home with all selected", VK_HOME, {}, true, false, false, false},
        {"Insert", VK_INSERT, {}, false, false, false, true},
        {"Shift+Insert", VK_INSERT, {ssShift}, false, false, false, false},
        {"Ctrl+Delete", VK_DELETE, {ssCtrl}, false, false, false, true},
        {"Delete", VK_DELETE, {}, false, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        auto* grid = new TkxDBGrid(Form.get());
        grid->SetParent(Form.get());
        grid->SetBounds(10, 40, 400, 120);
        if (k.AlwaysShowEditor) grid->SetOptions({dgEditing, dgAlwaysShowEditor});
        // The picker has the grid as owner and as parent. Deleting the grid at the end of the loop
        // therefore removes the picker too.
        auto* p = new TkxDBDateTimePicker(grid);
        p->SetParent(grid);
        p->SetBounds(2, 2, 150, 18);
        p->SetDisplayFormat(u"dd/mm/yyyy");
        p->SetDateTime(D(2024, 3, 5));
        p->SetFocus();
        p->SetTokenPos(k.AtEnd ? 3 : 2);
        p->HighlightToken(p->GetDateTime());
        // "05/03/2024" has 10 characters, so this puts the caret after the last one. It must
        // follow the highlighting, which would select the year again.
        if (k.AtEnd) p->SetSelStart(10);
        if (k.AllSelected) p->SelectAll();
        PressKey(k.Key, k.Shift);
        EXPECT_EQ(grid->KeysHeard.size(), k.ToGrid ? 1u : 0u);
        // The focus moves together with the key, so a key that stays in the picker also leaves the
        // focus there.
        EXPECT_EQ(grid->Focused(), k.ToGrid);
        delete grid;
    }
}

TEST_F(PickerKeysTest, F2InAGridAsksTheGridsHandlerFirst) {
    auto* grid = new TkxDBGrid(Form.get());
    grid->SetParent(Form.get());
    grid->SetBounds(10, 40, 400, 120);
    auto* p = new TkxDBDateTimePicker(grid);
    p->SetParent(grid);
    p->SetBounds(2, 2, 150, 18);
    p->SetDisplayFormat(u"dd/mm/yyyy");
    p->SetDateTime(D(2024, 3, 5));
    p->SetFocus();
    // Starting on the year makes the move to the first token visible when F2 is carried out.
    p->SetTokenPos(3);
    std::vector<Word> offered;
    // The handler leaves the key unchanged, so the picker still acts on F2 after offering it.
    grid->OnKeyDown = [&](TObject* Sender, Word& Key, TShiftState) {
        EXPECT_EQ(Sender, grid);
        offered.push_back(Key);
    };
    PressKey(VK_F2);
    EXPECT_EQ(offered, std::vector<Word>{VK_F2});
    EXPECT_EQ(p->GetTokenPos(), 1);
    EXPECT_EQ(Selected(p), u"05");
    // Other keys are offered to the handler too, which may take them.
    grid->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
        if (Key == VK_UP) Key = 0;
    };
    // The handler sets the key to 0, which ends it there, so the day is not stepped.
    PressKey(VK_UP);
    EXPECT_EQ(p->GetDateTime(), D(2024, 3, 5));
    // The keys were offered through OnKeyDown alone; neither F2 nor Up reached the grid's own
    // KeyDown.
    EXPECT_TRUE(grid->KeysHeard.empty());
}

} // namespace
} // namespace velmora

// The month calendar bound to a field: the round trip of a picked day,
// Escape, fields of other types, the single-select rule and the copy paint.
#include "datetime/kxmonthcalendar.h"

#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/windowclasses/commctrl.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/window.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"

#include <cmath>
#include <memory>

namespace velmora {
namespace {

TDateTime D(Word Y, Word M, Word Day) { return EncodeDate(Y, M, Day); }
TDateTime T(Word H, Word N) { return EncodeTime(H, N, 0, 0); }

const String Refused = u"Option mdoMultiSelect not allowed when bound to a database.";

// Each test gets a form with an edit and a two-record data set. The form is created first because
// it is the owner passed to all the other objects. Focusing Other makes the calendar lose the
// focus, which is when a picked day is written to the field.
class DBMonthCalendarTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 600, 400)));
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(400, 10, 100, 21);
        // The first record is filled and the second left empty, so Next takes a bound calendar
        // from a value to a null.
        Data = test::BuildDataSet(Form.get(), {{u"At:DateTime", u"Born:Date", u"Note:String"},
                                               {u"2024-05-01 13:30", u"1970-03-05", u"x"},
                                               {u"", u"", u""}});
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Data);
    }
    void TearDown() override {
        Form.reset();
        test::ControlsTest::TearDown();
    }
    TkxDBMonthCalendar* Bound(const String& Field) {
        auto* c = new TkxDBMonthCalendar(Form.get());
        c->SetParent(Form.get());
        c->SetBounds(10, 10, 200, 160);
        // OnChange is attached last, so changes raised while the link loads the field are not
        // counted in Changes.
        c->SetDataSource(Source);
        c->SetDataField(Field);
        c->HandleNeeded();
        c->OnChange = [this](TObject*) { ++Changes; };
        return c;
    }
    TPoint FindDay(TkxMonthCalendar* C, TDateTime Day) {
        Word y, m, d;
        DecodeDate(Day, y, m, d);
        // Tries the client area pixel by pixel until the control's hit test reports the date. The
        // exact comparison with MCHT_CALENDARDATE leaves out trailing days of the neighbouring
        // months, whose hit codes carry an extra bit.
        for (Integer py = 0; py < C->GetHeight(); ++py)
            for (Integer px = 0; px < C->GetWidth(); ++px) {
                KX_MCHITTESTINFO info;
                info.pt = TPoint{px, py};
                kxMonthCal_HitTest(C->GetHandle(), info);
                if (info.uHit == MCHT_CALENDARDATE && info.st.wYear == y && info.st.wMonth == m && info.st.wDay == d)
                    return TPoint{px, py};
            }
        // This failure does not stop the test: the caller goes on to click the corner, so later
        // expectations may fail as a consequence.
        ADD_FAILURE() << "day not shown";
        return TPoint{0, 0};
    }
    TDateTime At() { return Data->FieldByName(u"At")->GetAsDateTime(); }

    std::unique_ptr<TForm> Form;
    TEdit* Other = nullptr;
    TClientDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
    int Changes = 0;
};

TEST_F(DBMonthCalendarTest, APickedDayIsWrittenOnExitKeepingTheTimeOfDay) {
    TkxDBMonthCalendar* c = Bound(u"At");
    EXPECT_EQ(c->GetDateTime(), D(2024, 5, 1) + T(13, 30));
    c->SetFocus();
    Click(c, FindDay(c, D(2024, 5, 7)));
    // The click alone puts the data set into edit state; the field keeps 1 May until the focus
    // leaves.
    EXPECT_EQ(Data->GetState(), dsEdit);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(At(), D(2024, 5, 1) + T(13, 30)); // not yet written
    Other->SetFocus();
    // Only the day part is replaced: 1 May 13:30 becomes 7 May 13:30.
    EXPECT_EQ(At(), D(2024, 5, 7) + T(13, 30));
    Data->Post();
    // Moving to another record shows its value; a null one clamps.
    Data->Next();
    // With no minimum set, a null field shows as 0. Going back and forth loads the null again with
    // a minimum in force, and 0 is raised to 2020-01-01.
    EXPECT_EQ(c->GetDate(), 0);
    c->SetMinDate(D(2020, 1, 1));
    Data->Prior();
    Data->Next();
    EXPECT_EQ(c->GetDate(), D(2020, 1, 1));
}

TEST_F(DBMonthCalendarTest, EscapeBringsBackTheFieldsDate) {
    TkxDBMonthCalendar* c = Bound(u"Born");
    c->SetFocus();
    Click(c, FindDay(c, D(1970, 3, 20)));
    EXPECT_EQ(c->GetDate(), D(1970, 3, 20));
    // Escape has to come before the focus moves, since leaving the calendar would write the 20th.
    // After it, leaving keeps 5 March in the field.
    PressKey(VK_ESCAPE);
    EXPECT_EQ(c->GetDate(), D(1970, 3, 5));
    Other->SetFocus();
    EXPECT_EQ(Data->FieldByName(u"Born")->GetAsDateTime(), D(1970, 3, 5));
}

TEST_F(DBMonthCalendarTest, AFieldOfAnotherTypeReceivesTheShortDateText) {
    Data->Edit();
    // The text is built with DateToStr, here and in the expectation, so the test holds under any
    // short date format that can be read back.
    Data->FieldByName(u"Note")->SetAsString(DateToStr(D(2025, 2, 10)));
    Data->Post();
    TkxDBMonthCalendar* c = Bound(u"Note");
    EXPECT_EQ(c->GetDate(), D(2025, 2, 10));
    c->SetFocus();
    Click(c, FindDay(c, D(2025, 2, 14)));
    Other->SetFocus();
    EXPECT_EQ(Data->FieldByName(u"Note")->GetAsString(), DateToStr(D(2025, 2, 14)));
}

TEST_F(DBMonthCalendarTest, AReadOnlyLinkStillMovesTheShownDay) {
    TkxDBMonthCalendar* c = Bound(u"At");
    c->SetReadOnly(true);
    c->SetFocus();
    Click(c, FindDay(c, D(2024, 5, 9)));
    // The field carries 13:30, so only whole days are compared.
    EXPECT_EQ(std::trunc(c->GetDate()), D(2024, 5, 9));
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Data->GetState(), dsBrowse);
    // Leaving is the moment a pick would be written; with a read-only link the field keeps its old
    // value.
    Other->SetFocus();
    EXPECT_EQ(At(), D(2024, 5, 1) + T(13, 30));
}

TEST_F(DBMonthCalendarTest, MultiSelectIsRefusedWhileBound) {
    const TkxMonthOptions multi{mdoMultiSelect};
    // By the options setter.
    TkxDBMonthCalendar* c = Bound(u"At");
    // Caught by hand because the message is compared too, not just the type.
    try {
        c->SetOptions(multi);
        ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), Refused);
    }
    EXPECT_FALSE(c->GetOptions().Contains(mdoMultiSelect));
    // At binding time, by either setter; unbound it is allowed.
    auto* u = new TkxDBMonthCalendar(Form.get());
    u->SetParent(Form.get());
    u->SetOptions(multi);
    u->SetDataField(u"At");
    // Whichever setter completes the pair of source and field is the one that raises, and it
    // leaves its own property unset. The field is cleared next so that the source alone can be
    // accepted and the other order tried.
    EXPECT_THROW(u->SetDataSource(Source), Exception);
    EXPECT_EQ(u->GetDataSource(), nullptr);
    u->SetDataField(String());
    u->SetDataSource(Source);
    EXPECT_THROW(u->SetDataField(u"At"), Exception);
    EXPECT_EQ(u->GetField(), nullptr);
    // Data changes of a bound calendar never raise.
    EXPECT_NO_THROW(Data->Next());
    EXPECT_NO_THROW(Data->First());
    EXPECT_EQ(std::trunc(c->GetDate()), D(2024, 5, 1));
}

TEST_F(DBMonthCalendarTest, AnswersItsLinkAndForgetsARemovedSource) {
    TkxDBMonthCalendar* c = Bound(u"At");
    EXPECT_NE(c->Perform(CM_GETDATALINK, 0, 0), 0);
    EXPECT_EQ(c->GetField(), Data->FieldByName(u"At"));
    // The calendar still refers to the source when it is destroyed, and must then answer null
    // instead of the old pointer.
    delete Source;
    Source = nullptr;
    EXPECT_EQ(c->GetDataSource(), nullptr);
}

TEST_F(DBMonthCalendarTest, PaintingACopyDrawsTheFieldsDateWithoutBoldDays) {
    TkxDBMonthCalendar* c = Bound(u"At");
    Data->Edit();
    // The new date is not posted, so the copy has to take it from the edited record.
    Data->FieldByName(u"At")->SetAsDateTime(D(2023, 8, 15));
    // The flag is set by hand only around the one paint, which makes WM_PAINT take the copy path.
    c->SetControlState(c->GetControlState() + TControlState{csPaintCopy});
    c->Perform(WM_PAINT, 0, 0);
    c->SetControlState(c->GetControlState() - TControlState{csPaintCopy});
    TkxDBMonthCalendar* copy = nullptr;
    // The copy is owned by the calendar itself, so it is found among its components.
    for (Integer i = 0; i < c->GetComponentCount(); ++i)
        if (auto* k = dynamic_cast<TkxDBMonthCalendar*>(c->GetComponents(i))) copy = k;
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->GetOptions().Contains(mdoDayState));
    EXPECT_EQ(copy->GetBoundsRect(), c->GetBoundsRect());
    TSystemTime st;
    // Asks the copy's window for the day, as that is what gets painted; st is only meaningful if
    // the call succeeds.
    ASSERT_TRUE(SendMessage(copy->GetHandle(), MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&st)));
    EXPECT_EQ(st.wYear, 2023);
    EXPECT_EQ(st.wMonth, 8);
    EXPECT_EQ(st.wDay, 15);
}

} // namespace
} // namespace velmora

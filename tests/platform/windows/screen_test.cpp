/*
 * Covers the global Screen object: monitor geometry, resolution, cursors, fonts, and the list of
 * forms with the active form and control. Much of it is compared with a lower layer, since Screen
 * has to agree with what the system calls and the graphics code answer. Setting a value through
 * Screen or SetMonitors must therefore show up on the other side as well. The form test uses
 * made-up addresses, so it covers bookkeeping and notification without real forms.
 */
#include "platform/windows/screen.h"

#include "platform/graphics/dc.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/mouse.h"
#include "platform/windows/sysmetrics.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::WindowTest;

// The class library's cursor numbers.
constexpr SmallInt kDefault = 0, kNone = -1, kIBeam = -4, kHourGlass = -11, kHSplit = -14;

class ScreenTest : public WindowTest {};

TEST_F(ScreenTest, SizesFollowTheMonitors) {
    EXPECT_EQ(Screen->GetWidth(), 1920);
    EXPECT_EQ(Screen->GetHeight(), 1080);
    EXPECT_EQ(Screen->GetWorkAreaRect(), Rect(0, 0, 1920, 1040));
    EXPECT_EQ(Screen->GetMonitorCount(), 1);
    EXPECT_TRUE(Screen->GetMonitors(0)->GetPrimary());
    // Indexes start at 0, so with a single monitor 1 is already out of range and raises an error
    // instead of answering null.
    EXPECT_THROW(Screen->GetMonitors(1), EListError);
    // The second monitor lies left of the primary one and so has negative x coordinates. The
    // desktop becomes the union of both, -800 to 1024 across and 0 to 768 down, while the work
    // area stays that of the primary monitor.
    SetMonitors({{Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 740)}, {Rect(-800, 0, 0, 600), Rect(-800, 0, 0, 600)}});
    EXPECT_EQ(Screen->GetMonitorCount(), 2);
    EXPECT_EQ(Screen->GetDesktopRect(), Rect(-800, 0, 1024, 768));
    EXPECT_EQ(Screen->GetWorkAreaHeight(), 740);
    TMonitor* left = Screen->MonitorFromPoint({-10, 10});
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetMonitorNum(), 1);
    EXPECT_EQ(left->GetWidth(), 800);
    // The point lies on neither monitor, so the second argument decides the answer: null or the
    // primary monitor.
    EXPECT_EQ(Screen->MonitorFromPoint({5000, 5000}, mdNull), nullptr);
    EXPECT_EQ(Screen->MonitorFromPoint({5000, 5000}, mdPrimary), Screen->GetPrimaryMonitor());
    TSize graphics = GetScreenSize();
    EXPECT_EQ(graphics, (TSize{1024, 768})) << "the graphics layer follows";
}

TEST_F(ScreenTest, PixelsPerInchIsSettable) {
    EXPECT_EQ(Screen->GetPixelsPerInch(), 96);
    Screen->SetPixelsPerInch(120);
    EXPECT_EQ(Screen->GetPixelsPerInch(), 120);
    EXPECT_EQ(GetDpiForSystem(), 120u);
    EXPECT_EQ(GetScreenLogPixels(), 120) << "device contexts answer the same";
}

TEST_F(ScreenTest, CursorsByIndex) {
    EXPECT_EQ(CursorName(Screen->GetCursors(kIBeam)), u"IDC_IBEAM");
    EXPECT_EQ(CursorName(Screen->GetCursors(kHourGlass)), u"IDC_WAIT");
    EXPECT_EQ(CursorName(Screen->GetCursors(kHSplit)), u"HSPLIT");
    EXPECT_EQ(Screen->GetCursors(kNone), nullptr);
    // An index without an entry falls back to the default cursor, unlike kNone, which is a valid
    // index whose cursor is null.
    EXPECT_EQ(Screen->GetCursors(42), Screen->GetCursors(kDefault)) << "unknown indexes";
    HCURSOR own = LoadCursor(nullptr, u"KXHANDPOINT");
    Screen->SetCursors(1, own);
    EXPECT_EQ(Screen->GetCursors(1), own);
    Screen->SetCursor(kHourGlass);
    EXPECT_EQ(GetCursor(), Screen->GetCursors(kHourGlass));
    // back to the default: the window under the mouse chooses
    HWND w = Make("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
    SetClassLongPtr(w, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(LoadCursor(nullptr, IDC_CROSS)));
    // Puts the mouse over the window first, because restoring the default takes the class cursor
    // of whatever window lies under it.
    QueueMouseInput(WM_MOUSEMOVE, {50, 50});
    Pump();
    Screen->SetCursor(kDefault);
    EXPECT_EQ(CursorName(GetCursor()), u"IDC_CROSS");
}

TEST_F(ScreenTest, FontsAndSystemFonts) {
    TStrings* fonts = Screen->GetFonts();
    EXPECT_GE(fonts->IndexOf(u"Tahoma"), 0);
    EXPECT_GE(fonts->IndexOf(u"Segoe UI"), 0);
    // Strictly less, so a name listed twice would fail too: the two would compare as 0.
    for (Integer i = 1; i < fonts->GetCount(); ++i)
        EXPECT_LT(AnsiCompareText(fonts->Get(i - 1), fonts->Get(i)), 0) << "sorted";
    EXPECT_EQ(Screen->GetHintFont()->GetName(), u"Segoe UI");
    EXPECT_EQ(Screen->GetMenuFont()->GetSize(), 9);
}

TEST_F(ScreenTest, ActiveFormsAndControlsAreKeptForTheControlLayer) {
    // stand-ins: the control layer passes its own objects
    auto* form = reinterpret_cast<TCustomForm*>(0x1000);
    auto* asForm = reinterpret_cast<TForm*>(0x1000);
    auto* other = reinterpret_cast<TCustomForm*>(0x2000);
    Integer formChanges = 0, controlChanges = 0;
    Screen->OnActiveFormChange = [&](TObject*) { ++formChanges; };
    Screen->OnActiveControlChange = [&](TObject*) { ++controlChanges; };
    Screen->AddForm(form, asForm);
    // A null second argument marks a form that is not a TForm. It counts among the custom forms
    // but not among the forms, hence 2 against 1.
    Screen->AddForm(other, nullptr);
    EXPECT_EQ(Screen->GetCustomFormCount(), 2);
    EXPECT_EQ(Screen->GetFormCount(), 1);
    EXPECT_EQ(Screen->GetForms(0), asForm);
    EXPECT_THROW(Screen->GetForms(1), EListError);
    Screen->SetActiveForm(form, asForm);
    // Activating the form that is already active must not notify again, so formChanges stays at 1.
    Screen->SetActiveForm(form, asForm);
    Screen->SetActiveControl(reinterpret_cast<TWinControl*>(0x3000));
    EXPECT_EQ(formChanges, 1);
    EXPECT_EQ(controlChanges, 1);
    Screen->RemoveForm(form);
    EXPECT_EQ(Screen->GetActiveForm(), nullptr) << "a form that goes is no longer active";
    EXPECT_EQ(Screen->GetCustomFormCount(), 1);
    EXPECT_EQ(Screen->GetFormCount(), 0);
}

} // namespace
} // namespace velmora

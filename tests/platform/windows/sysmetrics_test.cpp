/*
 * Checks the system values that programs ask Windows for: metrics, parameters, monitors, versions
 * and DPI. Tests read the defaults, change them through setters such as SetSystemMetric or
 * SetMonitors, and read them again through the ordinary query functions. Some changes are also
 * followed into windows, whose client area, desktop rectangle or DPI must agree with the new
 * values.
 */
#include "platform/windows/sysmetrics.h"

#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::WindowTest;

class SystemTest : public WindowTest {};

TEST_F(SystemTest, MetricsComeFromOneTableTestsChange) {
    struct TCase {
        Integer index;
        Integer value;
    };
    // The last entry is an index with no metric behind it, which answers 0.
    const TCase defaults[] = {
        {SM_CXSCREEN, 1920}, {SM_CYSCREEN, 1080}, {SM_CXVSCROLL, 17}, {SM_CYHSCROLL, 17}, {SM_CXBORDER, 1},
        {SM_CXEDGE, 2},      {SM_CYCAPTION, 23},  {SM_CXDOUBLECLK, 4}, {SM_CMONITORS, 1}, {SM_CXHTHUMB, 17},
        {SM_CXFULLSCREEN, 1920}, {12345, 0},
    };
    for (const TCase& c : defaults) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
    SetSystemMetric(SM_CXVSCROLL, 21);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 21);
    // and the window layer follows
    HWND h = Make("w", WS_POPUP | WS_VSCROLL, Bounds(0, 0, 100, 100));
    TRect c;
    GetClientRect(h, c);
    // The popup has no border, so only the scroll bar takes width: 100 - 21 = 79. The default bar
    // of 17 would leave 83.
    EXPECT_EQ(c.Width(), 79);
}

TEST_F(SystemTest, ParametersAndTheWorkArea) {
    Integer lines = 0;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_EQ(lines, 3);
    // The setter uses the same SPI_GET code that the query uses as its key.
    SetSystemParameter(SPI_GETWHEELSCROLLLINES, 5);
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    EXPECT_EQ(lines, 5);
    // Starts as FALSE so that the TRUE below can only come from the call.
    BOOL flat = FALSE;
    EXPECT_TRUE(SystemParametersInfo(SPI_GETFLATMENU, 0, &flat, 0));
    EXPECT_TRUE(flat);
    TRect work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    // The work area ends 40 pixels above the bottom of the 1080 screen.
    EXPECT_EQ(work, Rect(0, 0, 1920, 1040));
    EXPECT_FALSE(SystemParametersInfo(0x7777, 0, &lines, 0)) << "unknown action";
}

TEST_F(SystemTest, MonitorsCanBeSet) {
    // Rect takes left, top, right and bottom, so the second monitor runs from 1280 to 3200 and is
    // 1920 wide. The first entry becomes the primary monitor.
    SetMonitors({{Rect(0, 0, 1280, 1024), Rect(0, 0, 1280, 1000)}, {Rect(1280, 0, 3200, 1080), Rect(1280, 0, 3200, 1080)}});
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280) << "the primary monitor";
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    TMonitorInfo mi;
    GetMonitorInfo(MonitorFromPoint({2000, 500}, MONITOR_DEFAULTTONULL), mi);
    EXPECT_EQ(mi.rcMonitor.Left, 1280);
    // The primary flag is not set on the second monitor.
    EXPECT_EQ(mi.dwFlags, 0u);
    EXPECT_EQ(MonitorFromPoint({5000, 500}, MONITOR_DEFAULTTONULL), nullptr);
    // The point x = 5000 lies right of both monitors, so the previous lookup finds none, while
    // this one falls back to the closest, which ends at 3200.
    GetMonitorInfo(MonitorFromPoint({5000, 500}, MONITOR_DEFAULTTONEAREST), mi);
    EXPECT_EQ(mi.rcMonitor.Left, 1280);
    // The rectangle covers 80 columns of the first monitor (1200 to 1280) and 220 of the second
    // (1280 to 1500).
    GetMonitorInfo(MonitorFromRect(Rect(1200, 0, 1500, 10), MONITOR_DEFAULTTONULL), mi);
    EXPECT_EQ(mi.rcMonitor.Left, 1280) << "the larger share";
    Integer count = 0;
    EnumDisplayMonitors(nullptr, nullptr, [&](HMONITOR, HDC, const TRect&, LPARAM) {
        ++count;
        return TRUE;
    }, 0);
    EXPECT_EQ(count, 2);
    TRect desk;
    GetWindowRect(GetDesktopWindow(), desk);
    // The desktop window spans both monitors.
    EXPECT_EQ(desk, Rect(0, 0, 3200, 1080));
}

TEST_F(SystemTest, VersionsAreModernAndSettable) {
    TOSVersionInfo vi;
    GetVersionEx(vi);
    EXPECT_EQ(vi.dwMajorVersion, 10u);
    EXPECT_EQ(vi.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_TRUE(CheckWin32Version(6, 1));
    EXPECT_FALSE(CheckWin32Version(11));
    SetOSVersion(5, 1, 2600);
    EXPECT_EQ(Win32MajorVersion, 5);
    EXPECT_FALSE(CheckWin32Version(6));
    // the common controls' file version
    DWORD handle = 7;
    // The full path in capitals and the bare name further down both find the same module.
    const DWORD size = GetFileVersionInfoSize(u"C:\\Windows\\System32\\COMCTL32.DLL", &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<Byte> block(size);
    ASSERT_TRUE(GetFileVersionInfo(u"comctl32.dll", 0, size, block.data()));
    Pointer p = nullptr;
    UINT len = 0;
    // The root query hands back a pointer into block, so block must outlive fi.
    ASSERT_TRUE(VerQueryValue(block.data(), u"\\", &p, &len));
    const auto* fi = static_cast<const TVSFixedFileInfo*>(p);
    // The major version sits in the high 16 bits and the minor in the low 16, so this is 6.10.
    EXPECT_EQ(fi->dwFileVersionMS, (6u << 16) | 10u);
    EXPECT_EQ(GetFileVersion(u"comctl32.dll"), (6u << 16) | 10u);
    SetModuleVersion(u"comctl32.dll", 5, 82);
    EXPECT_EQ(GetFileVersion(u"comctl32.dll"), (5u << 16) | 82u);
    EXPECT_EQ(GetFileVersionInfoSize(u"nosuch.dll", nullptr), 0u);
    // An unknown module answers with all bits set, which no check for a minimum version should
    // take as a real number.
    EXPECT_EQ(GetFileVersion(u"nosuch.dll"), Cardinal(-1));
}

TEST_F(SystemTest, DotsPerInch) {
    EXPECT_EQ(GetDpiForSystem(), 96u);
    SetSystemDpi(144);
    EXPECT_EQ(GetDpiForSystem(), 144u);
    HWND h = Make("w", WS_POPUP, Bounds(0, 0, 10, 10));
    // The window reports the system DPI set before it was made, and a null window reports 0.
    EXPECT_EQ(GetDpiForWindow(h), 144u);
    EXPECT_EQ(GetDpiForWindow(nullptr), 0u);
}

} // namespace
} // namespace velmora

// What the system answers about itself: metrics (GetSystemMetrics), settings
// (SystemParametersInfo), the dots per inch, the monitors, the operating
// system's version and the file versions of system libraries.
//
// Every answer comes from one table that tests (and a real presenter) change
// through the Set... functions; the defaults describe one modern system with
// one 1920 x 1080 monitor at 96 dots per inch.
#pragma once

#include "platform/windows/messages.h"

#include <functional>
#include <vector>

namespace velmora {

// ---- GetSystemMetrics
inline constexpr Integer SM_CXSCREEN = 0;
inline constexpr Integer SM_CYSCREEN = 1;
inline constexpr Integer SM_CXVSCROLL = 2;
inline constexpr Integer SM_CYHSCROLL = 3;
inline constexpr Integer SM_CYCAPTION = 4;
inline constexpr Integer SM_CXBORDER = 5;
inline constexpr Integer SM_CYBORDER = 6;
inline constexpr Integer SM_CXDLGFRAME = 7;
inline constexpr Integer SM_CXFIXEDFRAME = SM_CXDLGFRAME;
inline constexpr Integer SM_CYDLGFRAME = 8;
inline constexpr Integer SM_CYFIXEDFRAME = SM_CYDLGFRAME;
inline constexpr Integer SM_CYVTHUMB = 9;
inline constexpr Integer SM_CXHTHUMB = 10;
inline constexpr Integer SM_CXICON = 11;
inline constexpr Integer SM_CYICON = 12;
inline constexpr Integer SM_CXCURSOR = 13;
inline constexpr Integer SM_CYCURSOR = 14;
inline constexpr Integer SM_CYMENU = 15;
inline constexpr Integer SM_CXFULLSCREEN = 16;
inline constexpr Integer SM_CYFULLSCREEN = 17;
inline constexpr Integer SM_CYKANJIWINDOW = 18;
inline constexpr Integer SM_MOUSEPRESENT = 19;
inline constexpr Integer SM_CYVSCROLL = 20;
inline constexpr Integer SM_CXHSCROLL = 21;
inline constexpr Integer SM_DEBUG = 22;
inline constexpr Integer SM_SWAPBUTTON = 23;
inline constexpr Integer SM_CXMIN = 28;
inline constexpr Integer SM_CYMIN = 29;
inline constexpr Integer SM_CXSIZE = 30;
inline constexpr Integer SM_CYSIZE = 31;
inline constexpr Integer SM_CXFRAME = 32;
inline constexpr Integer SM_CXSIZEFRAME = SM_CXFRAME;
inline constexpr Integer SM_CYFRAME = 33;
inline constexpr Integer SM_CYSIZEFRAME = SM_CYFRAME;
inline constexpr Integer SM_CXMINTRACK = 34;
inline constexpr Integer SM_CYMINTRACK = 35;
inline constexpr Integer SM_CXDOUBLECLK = 36;
inline constexpr Integer SM_CYDOUBLECLK = 37;
inline constexpr Integer SM_CXICONSPACING = 38;
inline constexpr Integer SM_CYICONSPACING = 39;
inline constexpr Integer SM_MENUDROPALIGNMENT = 40;
inline constexpr Integer SM_DBCSENABLED = 42;
inline constexpr Integer SM_CMOUSEBUTTONS = 43;
inline constexpr Integer SM_CXEDGE = 45;
inline constexpr Integer SM_CYEDGE = 46;
inline constexpr Integer SM_CXSMICON = 49;
inline constexpr Integer SM_CYSMICON = 50;
inline constexpr Integer SM_CYSMCAPTION = 51;
inline constexpr Integer SM_CXSMSIZE = 52;
inline constexpr Integer SM_CYSMSIZE = 53;
inline constexpr Integer SM_CXMENUSIZE = 54;
inline constexpr Integer SM_CYMENUSIZE = 55;
inline constexpr Integer SM_CXMAXTRACK = 59;
inline constexpr Integer SM_CYMAXTRACK = 60;
inline constexpr Integer SM_CXMAXIMIZED = 61;
inline constexpr Integer SM_CYMAXIMIZED = 62;
inline constexpr Integer SM_CXDRAG = 68;
inline constexpr Integer SM_CYDRAG = 69;
inline constexpr Integer SM_CXMENUCHECK = 71;
inline constexpr Integer SM_CYMENUCHECK = 72;
inline constexpr Integer SM_MOUSEWHEELPRESENT = 75;
inline constexpr Integer SM_XVIRTUALSCREEN = 76;
inline constexpr Integer SM_YVIRTUALSCREEN = 77;
inline constexpr Integer SM_CXVIRTUALSCREEN = 78;
inline constexpr Integer SM_CYVIRTUALSCREEN = 79;
inline constexpr Integer SM_CMONITORS = 80;
inline constexpr Integer SM_SAMEDISPLAYFORMAT = 81;
inline constexpr Integer SM_CXFOCUSBORDER = 83;
inline constexpr Integer SM_CYFOCUSBORDER = 84;
inline constexpr Integer SM_CXPADDEDBORDER = 92;
inline constexpr Integer SM_REMOTESESSION = 0x1000;

// Screen sizes, the virtual screen and the monitor count follow the
// monitors unless set explicitly; an unknown index answers 0.
Integer GetSystemMetrics(Integer index);
void SetSystemMetric(Integer index, Integer value);

// ---- SystemParametersInfo
inline constexpr UINT SPI_GETBEEP = 0x0001;
inline constexpr UINT SPI_GETBORDER = 0x0005;
inline constexpr UINT SPI_GETKEYBOARDSPEED = 0x000A;
inline constexpr UINT SPI_GETKEYBOARDDELAY = 0x0016;
inline constexpr UINT SPI_GETMENUDROPALIGNMENT = 0x001B;
inline constexpr UINT SPI_GETDRAGFULLWINDOWS = 0x0026;
inline constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;
inline constexpr UINT SPI_SETWORKAREA = 0x002F;
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
inline constexpr UINT SPI_GETSCREENREADER = 0x0046;
inline constexpr UINT SPI_GETFONTSMOOTHING = 0x004A;
inline constexpr UINT SPI_GETSNAPTODEFBUTTON = 0x005F;
inline constexpr UINT SPI_GETMOUSEHOVERWIDTH = 0x0062;
inline constexpr UINT SPI_GETMOUSEHOVERHEIGHT = 0x0064;
inline constexpr UINT SPI_GETMOUSEHOVERTIME = 0x0066;
inline constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
inline constexpr UINT SPI_GETMENUSHOWDELAY = 0x006A;
inline constexpr UINT SPI_GETWHEELSCROLLCHARS = 0x006C;
inline constexpr UINT SPI_GETMOUSESPEED = 0x0070;
inline constexpr UINT SPI_GETMENUANIMATION = 0x1002;
inline constexpr UINT SPI_GETCOMBOBOXANIMATION = 0x1004;
inline constexpr UINT SPI_GETLISTBOXSMOOTHSCROLLING = 0x1006;
inline constexpr UINT SPI_GETGRADIENTCAPTIONS = 0x1008;
inline constexpr UINT SPI_GETKEYBOARDCUES = 0x100A;
inline constexpr UINT SPI_GETMENUUNDERLINES = SPI_GETKEYBOARDCUES;
inline constexpr UINT SPI_GETHOTTRACKING = 0x100E;
inline constexpr UINT SPI_GETMENUFADE = 0x1012;
inline constexpr UINT SPI_GETSELECTIONFADE = 0x1014;
inline constexpr UINT SPI_GETTOOLTIPANIMATION = 0x1016;
inline constexpr UINT SPI_GETTOOLTIPFADE = 0x1018;
inline constexpr UINT SPI_GETCURSORSHADOW = 0x101A;
inline constexpr UINT SPI_GETFLATMENU = 0x1022;
inline constexpr UINT SPI_GETDROPSHADOW = 0x1024;
inline constexpr UINT SPI_GETUIEFFECTS = 0x103E;
inline constexpr UINT SPI_GETCLIENTAREAANIMATION = 0x1042;
inline constexpr UINT SPI_GETCARETWIDTH = 0x2006;
inline constexpr UINT SPI_GETFOCUSBORDERWIDTH = 0x200E;
inline constexpr UINT SPI_GETFOCUSBORDERHEIGHT = 0x2010;

// Scalar settings are written as a 32-bit integer (BOOL or UINT) to pvParam;
// SPI_GETWORKAREA writes the primary monitor's work area (a TRect) and
// SPI_SETWORKAREA reads it. Unknown actions answer false.
BOOL SystemParametersInfo(UINT action, UINT uiParam, Pointer pvParam, UINT winIni);
// Changes the value a SPI_GET... action answers.
void SetSystemParameter(UINT getAction, Integer value);

// ---- dots per inch
UINT GetDpiForSystem();
UINT GetDpiForWindow(HWND hWnd);
void SetSystemDpi(UINT dpi);

// ---- monitors
inline constexpr DWORD MONITOR_DEFAULTTONULL = 0;
inline constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
inline constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct TMonitorInfo {
    DWORD cbSize = sizeof(TMonitorInfo);
    TRect rcMonitor;
    TRect rcWork;
    DWORD dwFlags = 0;
};
using MONITORINFO = TMonitorInfo;

HMONITOR MonitorFromPoint(TPoint pt, DWORD flags);
HMONITOR MonitorFromRect(const TRect& rect, DWORD flags);
HMONITOR MonitorFromWindow(HWND hWnd, DWORD flags);
BOOL GetMonitorInfo(HMONITOR monitor, TMonitorInfo& info);
using TMonitorEnumProc = std::function<BOOL(HMONITOR monitor, HDC dc, const TRect& rect, LPARAM data)>;
BOOL EnumDisplayMonitors(HDC dc, const TRect* clip, const TMonitorEnumProc& proc, LPARAM data);

struct TMonitorSetup {
    TRect Bounds;
    TRect WorkArea;
};
// The first monitor is the primary one, at (0, 0). An empty list restores the default.
void SetMonitors(const std::vector<TMonitorSetup>& monitors);
TMonitorSetup DefaultMonitor(); // 1920 x 1080, work area above a 40-pixel task bar

// ---- the operating system's version
inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct TOSVersionInfo {
    DWORD dwOSVersionInfoSize = sizeof(TOSVersionInfo);
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    String szCSDVersion;
};
using OSVERSIONINFO = TOSVersionInfo;

BOOL GetVersionEx(TOSVersionInfo& info);
// The run-time library's copies of the version (kept equal to GetVersionEx).
extern Integer Win32Platform;
extern Integer Win32MajorVersion;
extern Integer Win32MinorVersion;
extern Integer Win32BuildNumber;
extern String Win32CSDVersion;
// True when the system is at least major.minor.
Boolean CheckWin32Version(Integer major, Integer minor = 0);
// Default: 10.0 build 19045, NT platform.
void SetOSVersion(Integer major, Integer minor, Integer build);

// ---- file versions of system libraries ("comctl32.dll" answers 6.10)
struct TVSFixedFileInfo {
    DWORD dwSignature = 0xFEEF04BD;
    DWORD dwStrucVersion = 0x00010000;
    DWORD dwFileVersionMS = 0;
    DWORD dwFileVersionLS = 0;
    DWORD dwProductVersionMS = 0;
    DWORD dwProductVersionLS = 0;
    DWORD dwFileFlagsMask = 0x3F;
    DWORD dwFileFlags = 0;
    DWORD dwFileOS = 0x00040004;
    DWORD dwFileType = 2;
    DWORD dwFileSubtype = 0;
    DWORD dwFileDateMS = 0;
    DWORD dwFileDateLS = 0;
};
using VS_FIXEDFILEINFO = TVSFixedFileInfo;

// Names are matched case-insensitively and without a directory. An unknown
// file answers 0 (size) or false.
DWORD GetFileVersionInfoSize(const String& fileName, DWORD* handle);
BOOL GetFileVersionInfo(const String& fileName, DWORD handle, DWORD len, Pointer data);
// The root block "\\" answers the VS_FIXEDFILEINFO.
BOOL VerQueryValue(const void* block, const String& subBlock, Pointer* buffer, UINT* len);
// The major version in the high word and the minor in the low word;
// Cardinal(-1) for an unknown file.
Cardinal GetFileVersion(const String& fileName);
void SetModuleVersion(const String& fileName, Word major, Word minor, Word release = 0, Word build = 0);

} // namespace velmora

/*
 * Answers questions about screen metrics, settings, monitors and versions from an in-memory record
 * instead of asking the real system. The record is built with defaults on first use through
 * State(), and getters read it on each call, so a change shows in the next answer. The operating
 * system's version is the exception: it lives in the Win32... globals. Monitor handles are
 * positions in the monitor list in disguise, and the first entry is the primary monitor.
 * SetMonitors, SetSystemDpi and ResetSystemMetrics finish with ScreenChanged, which passes the new
 * resolution and size on to the graphics layer.
 */
#include "platform/windows/sysmetrics.h"

#include "platform/graphics/dc.h"
#include "platform/rtl/casing.h"
#include "platform/windows/geometry.h"
#include "platform/windows/window_internal.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

namespace velmora {

using namespace wnd_detail;

// SetDefaults assigns these same values again, so a new default has to be entered in both places.
Integer Win32Platform = Integer(VER_PLATFORM_WIN32_NT);
Integer Win32MajorVersion = 10;
Integer Win32MinorVersion = 0;
Integer Win32BuildNumber = 19045;
String Win32CSDVersion;

namespace {

// Metrics of a modern system at 96 dots per inch.
const std::map<Integer, Integer>& DefaultMetrics() {
    // Indexes that follow the monitors, such as SM_CXSCREEN, are absent because GetSystemMetrics
    // computes them before it looks here.
    static const std::map<Integer, Integer> m = {
        {SM_CXVSCROLL, 17},     {SM_CYHSCROLL, 17},      {SM_CYCAPTION, 23},     {SM_CXBORDER, 1},
        {SM_CYBORDER, 1},       {SM_CXDLGFRAME, 3},      {SM_CYDLGFRAME, 3},     {SM_CYVTHUMB, 17},
        {SM_CXHTHUMB, 17},      {SM_CXICON, 32},         {SM_CYICON, 32},        {SM_CXCURSOR, 32},
        {SM_CYCURSOR, 32},      {SM_CYMENU, 20},         {SM_CYKANJIWINDOW, 0},  {SM_MOUSEPRESENT, 1},
        {SM_CYVSCROLL, 17},     {SM_CXHSCROLL, 17},      {SM_DEBUG, 0},          {SM_SWAPBUTTON, 0},
        {SM_CXMIN, 136},        {SM_CYMIN, 39},          {SM_CXSIZE, 36},        {SM_CYSIZE, 22},
        {SM_CXFRAME, 4},        {SM_CYFRAME, 4},         {SM_CXMINTRACK, 136},   {SM_CYMINTRACK, 39},
        {SM_CXDOUBLECLK, 4},    {SM_CYDOUBLECLK, 4},     {SM_CXICONSPACING, 75}, {SM_CYICONSPACING, 75},
        {SM_MENUDROPALIGNMENT, 0}, {SM_DBCSENABLED, 0},  {SM_CMOUSEBUTTONS, 3},  {SM_CXEDGE, 2},
        {SM_CYEDGE, 2},         {SM_CXSMICON, 16},       {SM_CYSMICON, 16},      {SM_CYSMCAPTION, 23},
        {SM_CXSMSIZE, 22},      {SM_CYSMSIZE, 22},       {SM_CXMENUSIZE, 19},    {SM_CYMENUSIZE, 19},
        {SM_CXDRAG, 4},         {SM_CYDRAG, 4},          {SM_CXMENUCHECK, 15},   {SM_CYMENUCHECK, 15},
        {SM_MOUSEWHEELPRESENT, 1}, {SM_SAMEDISPLAYFORMAT, 1}, {SM_CXFOCUSBORDER, 1}, {SM_CYFOCUSBORDER, 1},
        {SM_CXPADDEDBORDER, 4}, {SM_REMOTESESSION, 0},
    };
    return m;
}

const std::map<UINT, Integer>& DefaultParameters() {
    // Entries of 0 matter here: SystemParametersInfo fails for an action without an entry, whereas
    // a missing metric merely answers 0.
    static const std::map<UINT, Integer> m = {
        {SPI_GETBEEP, 1},
        {SPI_GETBORDER, 1},
        {SPI_GETKEYBOARDSPEED, 31},
        {SPI_GETKEYBOARDDELAY, 1},
        {SPI_GETMENUDROPALIGNMENT, 0},
        {SPI_GETDRAGFULLWINDOWS, 1},
        {SPI_GETSCREENREADER, 0},
        {SPI_GETFONTSMOOTHING, 1},
        {SPI_GETSNAPTODEFBUTTON, 0},
        {SPI_GETMOUSEHOVERWIDTH, 4},
        {SPI_GETMOUSEHOVERHEIGHT, 4},
        {SPI_GETMOUSEHOVERTIME, 400},
        {SPI_GETWHEELSCROLLLINES, 3},
        {SPI_GETMENUSHOWDELAY, 400},
        {SPI_GETWHEELSCROLLCHARS, 3},
        {SPI_GETMOUSESPEED, 10},
        {SPI_GETMENUANIMATION, 1},
        {SPI_GETCOMBOBOXANIMATION, 1},
        {SPI_GETLISTBOXSMOOTHSCROLLING, 1},
        {SPI_GETGRADIENTCAPTIONS, 1},
        {SPI_GETKEYBOARDCUES, 0},
        {SPI_GETHOTTRACKING, 1},
        {SPI_GETMENUFADE, 1},
        {SPI_GETSELECTIONFADE, 1},
        {SPI_GETTOOLTIPANIMATION, 1},
        {SPI_GETTOOLTIPFADE, 1},
        {SPI_GETCURSORSHADOW, 1},
        {SPI_GETFLATMENU, 1},
        {SPI_GETDROPSHADOW, 1},
        {SPI_GETUIEFFECTS, 1},
        {SPI_GETCLIENTAREAANIMATION, 1},
        {SPI_GETCARETWIDTH, 1},
        {SPI_GETFOCUSBORDERWIDTH, 1},
        {SPI_GETFOCUSBORDERHEIGHT, 1},
    };
    return m;
}

struct TModuleVersion {
    Word Major = 0, Minor = 0, Release = 0, Build = 0;
};

struct TSystemState {
    std::map<Integer, Integer> Metrics;
    // Kept apart from Metrics because it is consulted first, which lets an explicit value also
    // replace one that is computed from the monitors.
    std::map<Integer, Integer> MetricOverrides;
    std::map<UINT, Integer> Parameters;
    // Never empty: SetDefaults and SetMonitors both put in at least one entry, and the calls to
    // front() rely on it.
    std::vector<TMonitorSetup> Monitors;
    UINT Dpi = 96;
    std::map<String, TModuleVersion> Modules; // upper-cased file names
};

// Works on the record it is given and must not call State(), because State() runs it while its own
// static is still being initialised.
void SetDefaults(TSystemState& s) {
    s.Metrics = DefaultMetrics();
    s.MetricOverrides.clear();
    s.Parameters = DefaultParameters();
    s.Monitors = {DefaultMonitor()};
    s.Dpi = 96;
    s.Modules.clear();
    s.Modules[u"COMCTL32.DLL"] = {6, 10, 19041, 1110};
    s.Modules[u"RICHED20.DLL"] = {5, 31, 23, 1230};
    s.Modules[u"MSFTEDIT.DLL"] = {10, 0, 19041, 1};
    Win32Platform = Integer(VER_PLATFORM_WIN32_NT);
    Win32MajorVersion = 10;
    Win32MinorVersion = 0;
    Win32BuildNumber = 19045;
    Win32CSDVersion.clear();
}

TSystemState& State() {
    static TSystemState s = [] {
        TSystemState x;
        SetDefaults(x);
        return x;
    }();
    return s;
}

// Index 0 gives 0x20001 and index 1 gives 0x20003, so no handle is null. A handle names a
// position, not a monitor: after SetMonitors the same value refers to whatever now stands at that
// position.
HMONITOR MonitorHandle(size_t index) { return reinterpret_cast<HMONITOR>(std::uintptr_t(0x20001 + index * 2)); }

// Reverses MonitorHandle and answers -1 for values below the base, values between two handles
// (0x20002) and positions past the end of the current list.
Integer MonitorIndex(HMONITOR m) {
    const auto v = reinterpret_cast<std::uintptr_t>(m);
    if (v < 0x20001 || (v - 0x20001) % 2) return -1;
    const size_t i = (v - 0x20001) / 2;
    return i < State().Monitors.size() ? Integer(i) : -1;
}

// Right and Bottom lie outside the rectangle, hence the + 1: with Right at 1920, a point at X 1920
// is 1 away and one at 1919 is 0 away. Only comparisons are needed, so no root is taken, and the
// 64-bit type leaves room for the squares.
Int64 DistanceSquared(const TRect& r, TPoint p) {
    const Int64 dx = p.X < r.Left ? r.Left - p.X : (p.X >= r.Right ? p.X - r.Right + 1 : 0);
    const Int64 dy = p.Y < r.Top ? r.Top - p.Y : (p.Y >= r.Bottom ? p.Y - r.Bottom + 1 : 0);
    return dx * dx + dy * dy;
}

// Chooses the monitor when nothing was hit. The flags are compared as a whole value, not as bits,
// and anything but the two known defaults gives null. On equal distance the earlier monitor wins,
// since a later one must be strictly nearer.
HMONITOR Fallback(TPoint p, DWORD flags) {
    if (flags == MONITOR_DEFAULTTOPRIMARY) return MonitorHandle(0);
    if (flags != MONITOR_DEFAULTTONEAREST) return nullptr;
    const auto& ms = State().Monitors;
    size_t best = 0;
    for (size_t i = 1; i < ms.size(); ++i)
        if (DistanceSquared(ms[i].Bounds, p) < DistanceSquared(ms[best].Bounds, p)) best = i;
    return MonitorHandle(best);
}

// Produces the key form of Modules, so storing and finding must both go through it:
// "C:\Windows\comctl32.dll" becomes "COMCTL32.DLL". Either kind of slash ends the directory.
String BaseName(const String& path) {
    size_t cut = path.find_last_of(u"\\/");
    return AnsiUpperCase(cut == String::npos ? path : path.substr(cut + 1));
}

// The pointer leads into the map itself. It survives the adding of other modules but not
// SetDefaults, which clears the map.
const TModuleVersion* FindModule(const String& fileName) {
    auto& mods = State().Modules;
    auto it = mods.find(BaseName(fileName));
    return it == mods.end() ? nullptr : &it->second;
}

} // namespace

namespace wnd_detail {

void ScreenChanged();

// With a 1920 x 1080 primary and a 1280 x 1024 monitor to its left, at X -1280, Left is -1280 and
// the width 3200; callers must expect a negative origin.
TRect VirtualScreenRect() {
    TRect r;
    for (const TMonitorSetup& m : State().Monitors) r = UnionRects(r, m.Bounds);
    return r;
}

// The graphics layer answers the screen's resolution and size from here.
void ScreenChanged() {
    SetScreenLogPixels(Integer(State().Dpi));
    const TRect b = State().Monitors.front().Bounds;
    SetScreenSize({b.Width(), b.Height()});
    UpdateDesktopRect();
}

void ResetSystemMetrics() {
    SetDefaults(State());
    ScreenChanged();
}

} // namespace wnd_detail

TMonitorSetup DefaultMonitor() { return {Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040)}; }

// Looks in three places in order: explicit overrides, values computed from the monitors, then the
// table. The computed cases fetch their parts by calling this function again, so an override of a
// part carries through: the default SM_CYFULLSCREEN is 1040 - 23 = 1017, and a caption height set
// to 30 makes it 1010.
Integer GetSystemMetrics(Integer index) {
    TSystemState& s = State();
    auto o = s.MetricOverrides.find(index);
    if (o != s.MetricOverrides.end()) return o->second;
    const TMonitorSetup& primary = s.Monitors.front();
    const TRect virt = VirtualScreenRect();
    switch (index) {
    case SM_CXSCREEN: return primary.Bounds.Width();
    case SM_CYSCREEN: return primary.Bounds.Height();
    case SM_CXFULLSCREEN: return primary.WorkArea.Width();
    case SM_CYFULLSCREEN: return primary.WorkArea.Height() - GetSystemMetrics(SM_CYCAPTION);
    // The frame and the padding count on both sides: 1920 + 2 * (4 + 4) = 1936. The padded border
    // has a single metric, so the height below uses SM_CXPADDEDBORDER too.
    case SM_CXMAXIMIZED: return primary.WorkArea.Width() + 2 * (GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER));
    case SM_CYMAXIMIZED: return primary.WorkArea.Height() + 2 * (GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER));
    case SM_CXMAXTRACK: return virt.Width() + 2 * (GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER));
    case SM_CYMAXTRACK: return virt.Height() + 2 * (GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER));
    case SM_XVIRTUALSCREEN: return virt.Left;
    case SM_YVIRTUALSCREEN: return virt.Top;
    case SM_CXVIRTUALSCREEN: return virt.Width();
    case SM_CYVIRTUALSCREEN: return virt.Height();
    case SM_CMONITORS: return Integer(s.Monitors.size());
    default: break;
    }
    auto it = s.Metrics.find(index);
    return it == s.Metrics.end() ? 0 : it->second;
}

// An override stays until ResetSystemMetrics clears them all; there is no call that removes just
// one.
void SetSystemMetric(Integer index, Integer value) { State().MetricOverrides[index] = value; }

BOOL SystemParametersInfo(UINT action, UINT, Pointer pvParam, UINT) {
    TSystemState& s = State();
    if (action == SPI_GETWORKAREA) {
        if (!pvParam) return FALSE;
        *static_cast<TRect*>(pvParam) = s.Monitors.front().WorkArea;
        return TRUE;
    }
    if (action == SPI_SETWORKAREA) {
        // A null pointer gives the primary monitor its full bounds as work area, as if there were
        // no task bar.
        s.Monitors.front().WorkArea = pvParam ? *static_cast<const TRect*>(pvParam) : s.Monitors.front().Bounds;
        return TRUE;
    }
    auto it = s.Parameters.find(action);
    if (it == s.Parameters.end() || !pvParam) return FALSE;
    // Exactly sizeof(Integer) bytes are written whatever the setting, so the caller's variable
    // must be at least that large, even for a yes-or-no answer.
    std::memcpy(pvParam, &it->second, sizeof(Integer));
    return TRUE;
}

void SetSystemParameter(UINT getAction, Integer value) { State().Parameters[getAction] = value; }

UINT GetDpiForSystem() { return State().Dpi; }
// All windows share the system's value; 0 marks a handle that is not a window.
UINT GetDpiForWindow(HWND hWnd) { return IsWindow(hWnd) ? State().Dpi : 0; }
// Zero falls back to 96. The metrics are not scaled along: at 144 dots per inch SM_CYCAPTION still
// answers 23.
void SetSystemDpi(UINT dpi) {
    State().Dpi = dpi ? dpi : 96;
    ScreenChanged();
}

// The flags matter only when no monitor contains the point. Where bounds overlap, the earlier
// monitor answers.
HMONITOR MonitorFromPoint(TPoint pt, DWORD flags) {
    const auto& ms = State().Monitors;
    for (size_t i = 0; i < ms.size(); ++i)
        if (ms[i].Bounds.Contains(pt)) return MonitorHandle(i);
    return Fallback(pt, flags);
}

HMONITOR MonitorFromRect(const TRect& rect, DWORD flags) {
    const auto& ms = State().Monitors;
    Int64 bestArea = 0;
    size_t best = 0;
    for (size_t i = 0; i < ms.size(); ++i) {
        TRect x = IntersectRects(ms[i].Bounds, rect);
        Int64 area = Int64(x.Width()) * x.Height();
        // The strict comparison gives a tie to the earlier monitor and keeps bestArea at 0 when
        // nothing overlaps; the rectangle's centre then decides through Fallback.
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    if (bestArea > 0) return MonitorHandle(best);
    return Fallback({(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2}, flags);
}

HMONITOR MonitorFromWindow(HWND hWnd, DWORD flags) {
    TRect r;
    // Without a window rectangle there is no position to measure from, so even
    // MONITOR_DEFAULTTONEAREST gets the primary monitor.
    if (!GetWindowRect(hWnd, r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
    // An empty rectangle overlaps nothing, so its corner is looked up as a point instead.
    if (r.IsEmpty()) return MonitorFromPoint(r.TopLeft(), flags);
    return MonitorFromRect(r, flags);
}

BOOL GetMonitorInfo(HMONITOR monitor, TMonitorInfo& info) {
    Integer i = MonitorIndex(monitor);
    if (i < 0) return FALSE;
    const TMonitorSetup& m = State().Monitors[size_t(i)];
    info.rcMonitor = m.Bounds;
    info.rcWork = m.WorkArea;
    info.dwFlags = i == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC dc, const TRect* clip, const TMonitorEnumProc& proc, LPARAM data) {
    // A copy, so that a callback may call SetMonitors without invalidating the loop.
    const std::vector<TMonitorSetup> ms = State().Monitors;
    for (size_t i = 0; i < ms.size(); ++i) {
        // The callback receives only the part inside clip, and monitors wholly outside it are
        // skipped. A callback that answers FALSE ends the enumeration and makes the whole call
        // FALSE.
        TRect r = clip ? IntersectRects(ms[i].Bounds, *clip) : ms[i].Bounds;
        if (r.IsEmpty()) continue;
        if (!proc(MonitorHandle(i), dc, r, data)) return FALSE;
    }
    return TRUE;
}

void SetMonitors(const std::vector<TMonitorSetup>& monitors) {
    State().Monitors = monitors.empty() ? std::vector<TMonitorSetup>{DefaultMonitor()} : monitors;
    ScreenChanged();
}

BOOL GetVersionEx(TOSVersionInfo& info) {
    info.dwMajorVersion = DWORD(Win32MajorVersion);
    info.dwMinorVersion = DWORD(Win32MinorVersion);
    info.dwBuildNumber = DWORD(Win32BuildNumber);
    info.dwPlatformId = DWORD(Win32Platform);
    info.szCSDVersion = Win32CSDVersion;
    return TRUE;
}

// The minor version counts only when the major ones are equal: 10.0 passes for 6.3 but not for
// 10.1.
Boolean CheckWin32Version(Integer major, Integer minor) {
    return Win32MajorVersion > major || (Win32MajorVersion == major && Win32MinorVersion >= minor);
}

// Leaves the platform and Win32CSDVersion as they are.
void SetOSVersion(Integer major, Integer minor, Integer build) {
    Win32MajorVersion = major;
    Win32MinorVersion = minor;
    Win32BuildNumber = build;
}

DWORD GetFileVersionInfoSize(const String& fileName, DWORD* handle) {
    if (handle) *handle = 0;
    return FindModule(fileName) ? DWORD(sizeof(TVSFixedFileInfo)) : 0;
}

BOOL GetFileVersionInfo(const String& fileName, DWORD, DWORD len, Pointer data) {
    const TModuleVersion* m = FindModule(fileName);
    if (!m || !data || len < sizeof(TVSFixedFileInfo)) return FALSE;
    TVSFixedFileInfo fi;
    // Two 16-bit parts share each 32-bit field: 6.10 becomes 0x0006000A, and 19041.1110 below
    // becomes 0x4A610456.
    fi.dwFileVersionMS = (DWORD(m->Major) << 16) | m->Minor;
    fi.dwFileVersionLS = (DWORD(m->Release) << 16) | m->Build;
    fi.dwProductVersionMS = fi.dwFileVersionMS;
    fi.dwProductVersionLS = fi.dwFileVersionLS;
    std::memcpy(data, &fi, sizeof fi);
    return TRUE;
}

BOOL VerQueryValue(const void* block, const String& subBlock, Pointer* buffer, UINT* len) {
    if (!block || subBlock != u"\\") return FALSE;
    const auto* fi = static_cast<const TVSFixedFileInfo*>(block);
    if (fi->dwSignature != 0xFEEF04BD) return FALSE;
    // Points into the caller's own block, so the result is valid only as long as that block and is
    // not freed separately.
    if (buffer) *buffer = const_cast<void*>(block);
    if (len) *len = UINT(sizeof(TVSFixedFileInfo));
    return TRUE;
}

Cardinal GetFileVersion(const String& fileName) {
    const TModuleVersion* m = FindModule(fileName);
    // Cardinal(-1) is the largest value, so a test for "at least version x" passes for an unknown
    // file unless the caller checks for it first.
    if (!m) return Cardinal(-1);
    return (Cardinal(m->Major) << 16) | m->Minor;
}

void SetModuleVersion(const String& fileName, Word major, Word minor, Word release, Word build) {
    State().Modules[BaseName(fileName)] = {major, minor, release, build};
}

} // namespace velmora

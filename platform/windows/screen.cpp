/*
 * Answers questions about the screen by asking the system at the time of the call, and keeps the
 * state that has no other home here: the cursor table, the fonts, the monitor objects, and the
 * list of forms with the active one. Monitor queries first bring the monitor list up to date and
 * then map a system handle to its object. The form list and the active form and control are
 * written from outside through the setters, which store the new value before they fire the change
 * event. One global instance is created at program start and can be put back to its initial state.
 */
#include "platform/windows/screen.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/geometry.h"
#include "platform/windows/mouse.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

namespace {

// The class library's cursor numbers (its TCursor values).
enum : SmallInt {
    crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6, crSizeNS = -7,
    crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crDrag = -12, crNoDrop = -13,
    crHSplit = -14, crVSplit = -15, crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19,
    crHelp = -20, crHandPoint = -21, crSizeAll = -22,
};

TMonitorInfo InfoOf(HMONITOR h) {
    TMonitorInfo mi;
    GetMonitorInfo(h, mi);
    return mi;
}

// The default branch serves mdNearest.
DWORD FlagsOf(TMonitorDefaultTo d) {
    switch (d) {
    case mdNull: return MONITOR_DEFAULTTONULL;
    case mdPrimary: return MONITOR_DEFAULTTOPRIMARY;
    default: return MONITOR_DEFAULTTONEAREST;
    }
}

// The cursor shapes of the indexes the class library defines: system cursors
// and the library's own cursor resources.
std::vector<std::pair<Integer, HCURSOR>> DefaultCursors() {
    // The crDefault entry is more than an alias of the arrow: GetCursors falls back on it for
    // numbers that are not in the table.
    const std::pair<SmallInt, Integer> system[] = {
        {crDefault, IDC_ARROW},   {crArrow, IDC_ARROW},       {crCross, IDC_CROSS},     {crIBeam, IDC_IBEAM},
        {crSizeNESW, IDC_SIZENESW}, {crSizeNS, IDC_SIZENS},   {crSizeNWSE, IDC_SIZENWSE}, {crSizeWE, IDC_SIZEWE},
        {crUpArrow, IDC_UPARROW}, {crHourGlass, IDC_WAIT},    {crNo, IDC_NO},           {crAppStart, IDC_APPSTARTING},
        {crHelp, IDC_HELP},       {crHandPoint, IDC_HAND},    {crSizeAll, IDC_SIZEALL},
    };
    const std::pair<SmallInt, const Char*> own[] = {
        {crDrag, u"DRAG"},   {crNoDrop, u"NODROP"},       {crHSplit, u"HSPLIT"},
        {crVSplit, u"VSPLIT"}, {crMultiDrag, u"MULTIDRAG"}, {crSQLWait, u"SQLWAIT"},
    };
    std::vector<std::pair<Integer, HCURSOR>> map;
    for (auto& [index, id] : system) map.emplace_back(index, LoadCursor(nullptr, id));
    for (auto& [index, name] : own) map.emplace_back(index, LoadCursor(nullptr, String(name)));
    // The null shape needs an entry of its own; without it a lookup of crNone would end at the
    // fallback and show an arrow.
    map.emplace_back(crNone, nullptr);
    return map;
}

// The faces the platform's font mapping serves.
const Char* const kFontNames[] = {
    u"Arial",           u"Consolas",           u"Courier",         u"Courier New",   u"Liberation Mono",
    u"Liberation Sans", u"Liberation Serif",   u"MS Sans Serif",   u"MS Shell Dlg",  u"MS Shell Dlg 2",
    u"Microsoft Sans Serif", u"Segoe UI",      u"System",          u"Tahoma",        u"Times New Roman",
    u"Verdana",
};

TScreen* MakeScreen() { return new TScreen(nullptr); } // never freed, as Application

} // namespace

// Built during static initialisation, so whatever the constructor calls, such as loading the
// cursors, must already work before main begins.
TScreen* Screen = MakeScreen();

// ---- TMonitor

TRect TMonitor::GetBoundsRect() const { return InfoOf(FHandle).rcMonitor; }
TRect TMonitor::GetWorkareaRect() const { return InfoOf(FHandle).rcWork; }
Boolean TMonitor::GetPrimary() const { return (InfoOf(FHandle).dwFlags & MONITORINFOF_PRIMARY) != 0; }
// Every monitor reports the same system-wide value; the handle plays no part.
Integer TMonitor::GetPixelsPerInch() const { return Integer(GetDpiForSystem()); }

// ---- TScreen

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {
    FFonts = std::make_unique<TStringList>();
    FHintFont = std::make_unique<TFont>();
    FIconFont = std::make_unique<TFont>();
    FMenuFont = std::make_unique<TFont>();
    FMessageFont = std::make_unique<TFont>();
    FCaptionFont = std::make_unique<TFont>();
    ResetFonts();
    FCursorMap = DefaultCursors();
}

TScreen::~TScreen() = default;

// Changes the existing font objects instead of replacing them, so pointers handed out by the font
// getters stay valid across Reset.
void TScreen::ResetFonts() {
    for (TFont* f : {FHintFont.get(), FIconFont.get(), FMenuFont.get(), FMessageFont.get(), FCaptionFont.get()}) {
        f->SetName(u"Segoe UI");
        f->SetSize(9);
    }
}

Integer TScreen::GetPixelsPerInch() const { return Integer(GetDpiForSystem()); }

// Zero and negative values are raised to 1.
void TScreen::SetPixelsPerInch(Integer Value) { SetSystemDpi(UINT(std::max(Value, 1))); }

Integer TScreen::GetWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
Integer TScreen::GetHeight() const { return GetSystemMetrics(SM_CYSCREEN); }

TRect TScreen::GetDesktopRect() const {
    return Bounds(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                  GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

TRect TScreen::GetWorkAreaRect() const {
    TRect r;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

// Compares the system's monitors with the kept ones, handle by handle and in order. If nothing
// changed, the TMonitor objects stay and pointers given out earlier remain valid. Any difference,
// even in order alone, rebuilds the whole list and ends the life of the old objects, so callers
// should not hold a TMonitor across a change of monitors.
void TScreen::SyncMonitors() {
    std::vector<HMONITOR> handles;
    EnumDisplayMonitors(nullptr, nullptr, [&](HMONITOR m, HDC, const TRect&, LPARAM) {
        handles.push_back(m);
        return TRUE;
    }, 0);
    bool same = handles.size() == FMonitors.size();
    for (size_t i = 0; same && i < handles.size(); ++i) same = FMonitors[i]->GetHandle() == handles[i];
    if (same) return;
    FMonitors.clear();
    for (size_t i = 0; i < handles.size(); ++i) FMonitors.push_back(std::make_unique<TMonitor>(handles[i], Integer(i)));
}

Integer TScreen::GetMonitorCount() {
    SyncMonitors();
    return Integer(FMonitors.size());
}

TMonitor* TScreen::GetMonitors(Integer Index) {
    SyncMonitors();
    if (Index < 0 || Index >= Integer(FMonitors.size())) throw EListError(Format(SListIndexError, {Index}));
    return FMonitors[size_t(Index)].get();
}

TMonitor* TScreen::GetPrimaryMonitor() {
    SyncMonitors();
    for (auto& m : FMonitors)
        if (m->GetPrimary()) return m.get();
    // If no monitor is marked primary the first one stands in; null comes back only when there are
    // none.
    return FMonitors.empty() ? nullptr : FMonitors.front().get();
}

namespace {

// The objects are searched by handle, so a query that finds no monitor, as mdNull allows, ends in
// null.
TMonitor* Matching(std::vector<std::unique_ptr<TMonitor>>& ms, HMONITOR h) {
    for (auto& m : ms)
        if (m->GetHandle() == h) return m.get();
    return nullptr;
}

} // namespace

TMonitor* TScreen::MonitorFromPoint(TPoint Point, TMonitorDefaultTo Default) {
    SyncMonitors();
    // The qualifier is needed: inside the class the plain name means this method, which hides the
    // system function.
    return Matching(FMonitors, velmora::MonitorFromPoint(Point, FlagsOf(Default)));
}

TMonitor* TScreen::MonitorFromRect(const TRect& Rect, TMonitorDefaultTo Default) {
    SyncMonitors();
    return Matching(FMonitors, velmora::MonitorFromRect(Rect, FlagsOf(Default)));
}

TMonitor* TScreen::MonitorFromWindow(HWND Handle, TMonitorDefaultTo Default) {
    SyncMonitors();
    return Matching(FMonitors, velmora::MonitorFromWindow(Handle, FlagsOf(Default)));
}

TStrings* TScreen::GetFonts() {
    // The list is filled on the first request. Sorting is switched on before the names go in, so
    // each one is inserted at its place.
    if (FFonts->GetCount() == 0) {
        FFonts->SetSorted(true);
        for (const Char* name : kFontNames) FFonts->Add(name);
    }
    return FFonts.get();
}

// The number is stored first, so window code run by the messages below already reads the new value
// from GetCursor.
void TScreen::SetCursor(SmallInt Value) {
    FCursor = Value;
    if (Value != crDefault) {
        velmora::SetCursor(GetCursors(Value));
        return;
    }
    // The window under the mouse chooses its cursor again.
    TPoint p;
    GetCursorPos(p);
    if (HWND h = WindowFromPoint(p)) {
        // A mouse move is imitated without moving the mouse: the window first says which of its
        // parts lies under the point, then gets WM_SETCURSOR with that hit code in the low word
        // and the mouse message in the high word.
        const LRESULT hit = SendMessage(h, WM_NCHITTEST, 0, PointToLParam(p));
        SendMessage(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(Word(hit), WM_MOUSEMOVE));
    }
}

// A single pass looks for the number and picks up the crDefault shape on the way. A number in the
// table answers its own shape even when that is null, as for crNone; an unknown one, say 5 before
// the program has set it, answers the crDefault shape.
HCURSOR TScreen::GetCursors(Integer Index) const {
    HCURSOR fallback = nullptr;
    for (auto& [i, c] : FCursorMap) {
        if (i == Index) return c;
        if (i == crDefault) fallback = c;
    }
    return fallback;
}

void TScreen::SetCursors(Integer Index, HCURSOR Value) {
    for (auto& [i, c] : FCursorMap)
        if (i == Index) {
            // A null value means the default shape, not an invisible cursor. For crDefault itself
            // it therefore changes nothing.
            c = Value ? Value : GetCursors(crDefault);
            return;
        }
    FCursorMap.emplace_back(Index, Value ? Value : GetCursors(crDefault));
}

void TScreen::SetActiveControl(TWinControl* Control) {
    if (FActiveControl == Control) return;
    FActiveControl = Control;
    if (OnActiveControlChange) OnActiveControlChange(this);
}

void TScreen::SetActiveForm(TCustomForm* Form, TForm* AsForm) {
    // Both pointers are compared, so the event fires if either differs, and setting the same pair
    // again is silent.
    if (FActiveCustomForm == Form && FActiveForm == AsForm) return;
    FActiveCustomForm = Form;
    FActiveForm = AsForm;
    if (OnActiveFormChange) OnActiveFormChange(this);
}

TCustomForm* TScreen::GetCustomForms(Integer Index) const {
    if (Index < 0 || Index >= GetCustomFormCount()) throw EListError(Format(SListIndexError, {Index}));
    return FFormList[size_t(Index)].first;
}

Integer TScreen::GetFormCount() const {
    return Integer(std::count_if(FFormList.begin(), FFormList.end(), [](auto& f) { return f.second != nullptr; }));
}

TForm* TScreen::GetForms(Integer Index) const {
    Integer i = 0;
    // The counter advances only on entries that are a TForm, because the test before it fails
    // first for the others. With a plain custom form followed by forms B and C, index 0 gives B
    // and 1 gives C. A negative index matches nothing and raises the error.
    for (auto& f : FFormList)
        if (f.second && i++ == Index) return f.second;
    throw EListError(Format(SListIndexError, {Index}));
}

// A null form or one already listed is ignored. The order of adding is the order of the indexes.
void TScreen::AddForm(TCustomForm* Form, TForm* AsForm) {
    if (!Form) return;
    for (auto& f : FFormList)
        if (f.first == Form) return;
    FFormList.emplace_back(Form, AsForm);
}

void TScreen::RemoveForm(TCustomForm* Form) {
    auto it = std::find_if(FFormList.begin(), FFormList.end(), [&](auto& f) { return f.first == Form; });
    if (it == FFormList.end()) return;
    // The entry goes before the active form is cleared, so a handler of OnActiveFormChange no
    // longer finds the form in the list.
    FFormList.erase(it);
    if (FActiveCustomForm == Form) SetActiveForm(nullptr, nullptr);
}

void TScreen::Reset() {
    FMonitors.clear();
    ResetFonts();
    FCursor = crDefault;
    FCursorMap = DefaultCursors();
    // These fields are set directly and not through the setters, so a reset fires no change event.
    FActiveControl = nullptr;
    FActiveCustomForm = nullptr;
    FActiveForm = nullptr;
    FFormList.clear();
    OnActiveControlChange = nullptr;
    OnActiveFormChange = nullptr;
}

} // namespace velmora

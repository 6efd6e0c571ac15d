/*
 * Keeps the window tree, the class tables and the message procedures in memory, and offers them
 * through the Win32 window calls. Handles are ids into one table of records, each record holding
 * its parent, owner and ordered children. SendMessage runs the hooks and then the window's
 * procedure directly, so a handler can destroy windows, its own included, before the call returns.
 * Code here therefore looks a handle up again after sending, and walks copies of child lists.
 * Destruction marks a window, sends WM_DESTROY down the tree, then sends WM_NCDESTROY and frees
 * records from the leaves up.
 */
#include "platform/windows/window.h"

#include "platform/rtl/casing.h"
#include "platform/windows/geometry.h"
#include "platform/windows/mouse.h"
#include "platform/windows/regionbridge.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window_internal.h"
#include "platform/windows/windowdc.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace velmora {

using namespace wnd_detail;

namespace {

// ---- object instances

struct TObjectInstance {
    TWndMethod Method;
};

// Keyed by the instance's own address, which is also the value handed out as a window procedure.
// CallWindowProc tells the two kinds of procedure apart by looking here.
std::unordered_map<Pointer, std::shared_ptr<TObjectInstance>>& Instances() {
    static std::unordered_map<Pointer, std::shared_ptr<TObjectInstance>> instances;
    return instances;
}

// ---- window records

struct TWindowTable {
    // Records live on the heap, so a TWindowRec pointer survives growth of the map and dies only
    // when its entry is erased.
    std::unordered_map<std::uintptr_t, std::unique_ptr<TWindowRec>> ById;
    // Ids grow and are never reused, so a stale handle never finds a new window.
    std::uintptr_t NextId = 0x10010;
    HWND Desktop = nullptr;
    // Counts top-level windows placed by CW_USEDEFAULT; it picks the next cascade position.
    Integer Cascade = 0;
};

TWindowTable& Table() {
    static TWindowTable t;
    return t;
}

// Ids step by 4, so the first two handles are 0x10010 and 0x10014. The reference stays good after
// the move, since only ownership of the heap record changes hands.
TWindowRec& NewRecord() {
    TWindowTable& t = Table();
    const std::uintptr_t id = t.NextId;
    t.NextId += 4;
    auto rec = std::make_unique<TWindowRec>();
    rec->Handle = reinterpret_cast<HWND>(id);
    TWindowRec& r = *rec;
    t.ById.emplace(id, std::move(rec));
    return r;
}

void EnsureDesktop() {
    TWindowTable& t = Table();
    if (t.Desktop) return;
    TWindowRec& d = NewRecord();
    d.IsDesktop = true;
    d.ClassName = u"#32769";
    d.Style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    d.WndProc = WndProcPointer(&DefWindowProc);
    d.ClassCursor = LoadCursor(nullptr, IDC_ARROW);
    // Must be set before UpdateDesktopRect, which returns at once while there is no desktop
    // handle.
    t.Desktop = d.Handle;
    UpdateDesktopRect();
}

// ---- classes

struct TClassTable {
    std::map<String, TWndClass> User;   // upper-cased name
    std::map<String, TWndClass> System; // upper-cased name
    Word NextAtom = 0xC100;
    // Entries outlive UnregisterClass, so a name registered again gets the atom it had before.
    std::map<String, Word> Atoms;
};

TClassTable& Classes();

// Procedures the controls library gave system classes, by upper-cased name.
std::map<String, TFNWndProc>& SystemClassProcs() {
    // Held apart from TClassTable so that FillSystemClasses can rebuild the system classes without
    // losing these procedures.
    static std::map<String, TFNWndProc> procs;
    return procs;
}

void AddSystemClass(TClassTable& t, const Char* name, UINT style, Integer cursorId) {
    TWndClass wc;
    wc.lpszClassName = name;
    wc.style = style | CS_GLOBALCLASS;
    auto proc = SystemClassProcs().find(AnsiUpperCase(name));
    // Classes without a procedure of their own fall back to DefWindowProc.
    wc.lpfnWndProc = proc != SystemClassProcs().end() ? proc->second : WndProcPointer(&DefWindowProc);
    wc.hCursor = LoadCursor(nullptr, cursorId);
    t.System[AnsiUpperCase(name)] = wc;
}

void FillSystemClasses(TClassTable& t) {
    t.System.clear();
    const UINT std = CS_DBLCLKS | CS_PARENTDC;
    AddSystemClass(t, u"BUTTON", std | CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
    AddSystemClass(t, u"EDIT", std, IDC_IBEAM);
    AddSystemClass(t, u"STATIC", CS_PARENTDC, IDC_ARROW);
    AddSystemClass(t, u"LISTBOX", std, IDC_ARROW);
    AddSystemClass(t, u"COMBOBOX", std | CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
    AddSystemClass(t, u"ComboLBox", CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW);
    AddSystemClass(t, u"SCROLLBAR", std | CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
    AddSystemClass(t, u"MDICLIENT", 0, IDC_ARROW);
    AddSystemClass(t, u"#32770", CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW);
    AddSystemClass(t, u"SysTreeView32", CS_DBLCLKS, IDC_ARROW);
    AddSystemClass(t, u"SysListView32", CS_DBLCLKS, IDC_ARROW);
    AddSystemClass(t, u"SysMonthCal32", CS_DBLCLKS, IDC_ARROW);
    AddSystemClass(t, u"SysDateTimePick32", CS_DBLCLKS, IDC_ARROW);
    AddSystemClass(t, u"SysHeader32", CS_DBLCLKS, IDC_ARROW);
    AddSystemClass(t, u"SysTabControl32", CS_DBLCLKS, IDC_ARROW);
    AddSystemClass(t, u"msctls_updown32", 0, IDC_ARROW);
    AddSystemClass(t, u"msctls_progress32", 0, IDC_ARROW);
    AddSystemClass(t, u"msctls_trackbar32", 0, IDC_ARROW);
    AddSystemClass(t, u"msctls_statusbar32", CS_DBLCLKS, IDC_ARROW);
    AddSystemClass(t, u"tooltips_class32", CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW);
    AddSystemClass(t, u"ToolbarWindow32", CS_DBLCLKS, IDC_ARROW);
    AddSystemClass(t, u"RICHEDIT", CS_DBLCLKS, IDC_IBEAM);
    AddSystemClass(t, u"RichEdit20W", CS_DBLCLKS, IDC_IBEAM);
    AddSystemClass(t, u"RICHEDIT50W", CS_DBLCLKS, IDC_IBEAM);
    AddSystemClass(t, u"TPUtilWindow", 0, IDC_ARROW);
}

TClassTable& Classes() {
    static TClassTable t;
    // Filled on first use. SetSystemClassProc may run before that, and its procedure is then
    // picked up by the fill.
    if (t.System.empty()) FillSystemClasses(t);
    return t;
}

// User classes are searched first, so a program can register a class under a system class's name
// and have its own version used. The pointer refers into the table and is good only while that
// entry exists.
const TWndClass* FindClass(const String& name) {
    TClassTable& t = Classes();
    const String key = AnsiUpperCase(name);
    auto it = t.User.find(key);
    if (it != t.User.end()) return &it->second;
    auto jt = t.System.find(key);
    if (jt != t.System.end()) return &jt->second;
    return nullptr;
}

// Handlers may add, remove or reorder children, which would invalidate iterators into the live
// list.
std::vector<HWND> Snapshot(const std::vector<HWND>& v) { return v; }

// Lists a window before its children and siblings from the top of the z-order down, as the front
// of Children is the topmost.
void CollectPreOrder(HWND h, std::vector<HWND>& out) {
    TWindowRec* w = Find(h);
    if (!w) return;
    out.push_back(h);
    for (HWND c : Snapshot(w->Children)) CollectPreOrder(c, out);
}

// ---- destruction

void SendDestroyTree(HWND h) {
    // Parents hear WM_DESTROY before their children, so a parent's handler can still use its
    // controls.
    if (!Find(h)) return;
    Send(h, WM_DESTROY);
    // The handler may have removed the window, so the pointer is fetched only after the send.
    TWindowRec* w = Find(h);
    if (!w) return;
    for (HWND c : Snapshot(w->Children)) {
        TWindowRec* cw = Find(c);
        if (!cw || cw->Destroying) continue;
        // Marked before its message goes out, so that a DestroyWindow call from a handler answers
        // TRUE and does not start a second teardown.
        cw->Destroying = true;
        SendDestroyTree(c);
    }
}

// Removes the last traces of a window: each subsystem drops what it holds for the handle, the
// parent unlinks it, and windows it owned lose their owner. The record is erased last because the
// steps before it still read from it.
void FreeRecord(HWND h) {
    TWindowRec* w = Find(h);
    if (!w) return;
    TimersWindowDestroyed(h);
    QueueWindowDestroyed(h);
    CaretWindowDestroyed(h);
    InputWindowDestroyed(h);
    ScrollWindowDestroyed(h);
    ClipboardWindowDestroyed(h);
    DCWindowDestroyed(h);
    if (w->Region) FreeRegion(w->Region);
    if (TWindowRec* p = Find(w->Parent)) RemoveChild(*p, h);
    for (auto& [id, rec] : Table().ById)
        if (rec->Owner == h) rec->Owner = nullptr;
    Table().ById.erase(reinterpret_cast<std::uintptr_t>(h));
}

// Works from the leaves up: children are finished and freed before their parent gets WM_NCDESTROY.
// For a parent P with one child C, the whole order is WM_DESTROY to P, WM_DESTROY to C,
// WM_NCDESTROY to C, WM_NCDESTROY to P.
void FinalTree(HWND h) {
    TWindowRec* w = Find(h);
    if (!w) return;
    for (HWND c : Snapshot(w->Children)) {
        if (TWindowRec* cw = Find(c)) cw->Destroying = true;
        FinalTree(c);
    }
    Send(h, WM_NCDESTROY);
    // Children made during WM_NCDESTROY go with their parent, unannounced.
    while ((w = Find(h)) && !w->Children.empty()) {
        // Takes the front child afresh each round, because the list may have changed during the
        // previous one. These late children get WM_NCDESTROY through FinalTree, but no WM_DESTROY
        // from here.
        HWND c = w->Children.front();
        if (TWindowRec* cw = Find(c)) cw->Destroying = true;
        FinalTree(c);
        if (Find(c)) FreeRecord(c);
    }
    FreeRecord(h);
}

} // namespace

// ---- internal lookups

namespace wnd_detail {

// Answers null for a null or dead handle. The pointer must not be kept across anything that sends
// messages, since a handler may free the record; look the handle up again instead.
TWindowRec* Find(HWND h) {
    if (!h) return nullptr;
    EnsureDesktop();
    auto& byId = Table().ById;
    auto it = byId.find(reinterpret_cast<std::uintptr_t>(h));
    return it == byId.end() ? nullptr : it->second.get();
}

HWND DesktopHandle() {
    EnsureDesktop();
    return Table().Desktop;
}

void UpdateDesktopRect() {
    TWindowTable& t = Table();
    if (!t.Desktop) return;
    // Reads the table directly, since EnsureDesktop calls this while it is still setting the
    // desktop up.
    auto it = t.ById.find(reinterpret_cast<std::uintptr_t>(t.Desktop));
    if (it == t.ById.end()) return;
    TRect r = VirtualScreenRect();
    it->second->Rect = r;
    // Rect keeps the virtual screen's origin while Client starts at zero. A screen area from -1920
    // to 1920 gives a Rect starting at -1920 and a Client running from 0 to 3840.
    it->second->Client = Rect(0, 0, r.Width(), r.Height());
}

// Decided by the parent link and not by WS_CHILD, so SetParent can change the answer without
// touching the style.
bool IsTopLevel(const TWindowRec& w) { return !w.IsDesktop && w.Parent == DesktopHandle(); }

HWND TopLevelOf(HWND h) {
    TWindowRec* w = Find(h);
    if (!w || w->IsDesktop) return nullptr;
    while (!IsTopLevel(*w)) {
        TWindowRec* p = Find(w->Parent);
        // A broken parent link ends the climb, and the last window reached is the answer.
        if (!p) return w->Handle;
        w = p;
    }
    return w->Handle;
}

// Climbs from h towards the desktop. A window counts as part of its own subtree, which lets
// SetParent refuse a window as its own parent.
bool IsInSubtree(HWND root, HWND h) {
    for (TWindowRec* w = Find(h); w; w = w->IsDesktop ? nullptr : Find(w->Parent))
        if (w->Handle == root) return true;
    return false;
}

std::vector<HWND> TopLevelWindows() {
    TWindowRec* d = Find(DesktopHandle());
    // Returns a copy, topmost first, so callers can send messages while walking it.
    return d->Children;
}

std::vector<HWND> AllWindowsPreOrder() {
    std::vector<HWND> out;
    for (HWND h : TopLevelWindows()) CollectPreOrder(h, out);
    return out;
}

LRESULT Send(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return SendMessage(h, msg, wp, lp); }

// Puts the child at the top or bottom of its group; the front of the list is the topmost. With
// topmost windows A and B above normal window C, a normal window added at the top gives A, B, new,
// C, and a topmost one added at the bottom lands in the same place. The child's ExStyle must
// already be set, because it picks the group.
void InsertChild(TWindowRec& parent, HWND child, bool atTop) {
    auto& v = parent.Children;
    if (!parent.IsDesktop) {
        v.insert(atTop ? v.begin() : v.end(), child);
        return;
    }
    // Top-level windows: the topmost group stays above the others.
    TWindowRec* c = Find(child);
    const bool topmost = c && (c->ExStyle & WS_EX_TOPMOST);
    auto firstNormal = std::find_if(v.begin(), v.end(), [](HWND h) {
        TWindowRec* w = Find(h);
        return !w || !(w->ExStyle & WS_EX_TOPMOST);
    });
    if (topmost)
        v.insert(atTop ? v.begin() : firstNormal, child);
    else
        v.insert(atTop ? firstNormal : v.end(), child);
}

void RemoveChild(TWindowRec& parent, HWND child) {
    auto& v = parent.Children;
    v.erase(std::remove(v.begin(), v.end(), child), v.end());
}

// One disabled ancestor is enough to disable the window. An unknown handle never enters the loop
// and answers true.
bool IsEffectivelyEnabled(HWND h) {
    for (TWindowRec* w = Find(h); w && !w->IsDesktop; w = Find(w->Parent))
        if (w->Style & WS_DISABLED) return false;
    return true;
}

void ResetWindows() {
    TWindowTable& t = Table();
    // Windows a test left behind go silently: their procedures may refer to
    // objects that no longer exist.
    for (auto it = t.ById.begin(); it != t.ById.end();) {
        if (it->second->IsDesktop) {
            // The desktop record stays, so its handle remains valid across resets; only its list
            // of children is emptied. NextId is not reset either, so handles from before the reset
            // stay dead.
            it->second->Children.clear();
            ++it;
        } else {
            it = t.ById.erase(it);
        }
    }
    t.Cascade = 0;
    TClassTable& c = Classes();
    c.User.clear();
    // Rebuilt to undo changes to the system classes, while procedures given through
    // SetSystemClassProc are applied again.
    FillSystemClasses(c);
    UpdateDesktopRect();
}

void ResetObjectInstances() { Instances().clear(); }

} // namespace wnd_detail

// ---- procedures

TFNWndProc MakeObjectInstance(TWndMethod method) {
    // The result is an address used as a key and not code that can be called directly, so it must
    // go through CallWindowProc. The instance lives until FreeObjectInstance or
    // ResetObjectInstances.
    auto inst = std::make_shared<TObjectInstance>();
    inst->Method = std::move(method);
    Pointer key = inst.get();
    Instances()[key] = std::move(inst);
    return key;
}

// Afterwards the pointer must no longer be set on a window, as CallWindowProc would take it for a
// plain function. A call already running keeps its own reference and can finish.
void FreeObjectInstance(TFNWndProc instance) { Instances().erase(instance); }

LRESULT CallWindowProc(TFNWndProc proc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    auto it = Instances().find(proc);
    if (it != Instances().end()) {
        // Hold the instance: its owner may free it during the call.
        std::shared_ptr<TObjectInstance> inst = it->second;
        TMessage m;
        m.Msg = Msg;
        m.WParam = wParam;
        m.LParam = lParam;
        if (inst->Method) inst->Method(m);
        return m.Result;
    }
    // Not a known instance, so the value is a real function pointer.
    return reinterpret_cast<WNDPROC>(proc)(hWnd, Msg, wParam, lParam);
}

// Calls the procedure directly and returns its result. A broadcast goes to the windows that were
// top-level when it began, skipping those destroyed by earlier recipients, and answers 0.
LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd == HWND_BROADCAST) {
        for (HWND h : TopLevelWindows())
            if (Find(h)) SendMessage(h, Msg, wParam, lParam);
        return 0;
    }
    if (!Find(hWnd)) return 0;
    CallWndProcHooks(hWnd, Msg, wParam, lParam);
    // A hook may have destroyed the window or changed its procedure, so the record is read again.
    TWindowRec* w = Find(hWnd);
    if (!w) return 0;
    return CallWindowProc(w->WndProc, hWnd, Msg, wParam, lParam);
}

// ---- classes

ATOM RegisterClass(const TWndClass& wc) {
    if (wc.lpszClassName.empty() || !wc.lpfnWndProc) return 0;
    TClassTable& t = Classes();
    const String key = AnsiUpperCase(wc.lpszClassName);
    // A second registration is refused, but a system class of the same name is no obstacle;
    // FindClass then prefers the user class.
    if (t.User.count(key)) return 0;
    t.User[key] = wc;
    auto a = t.Atoms.find(key);
    if (a == t.Atoms.end()) a = t.Atoms.emplace(key, t.NextAtom++).first;
    return a->second;
}

BOOL UnregisterClass(const String& className, HINSTANCE) {
    TClassTable& t = Classes();
    const String key = AnsiUpperCase(className);
    auto it = t.User.find(key);
    if (it == t.User.end()) return FALSE;
    // Windows are matched by upper-cased class name, so one remaining window keeps the class
    // registered.
    for (auto& [id, rec] : Table().ById)
        if (!rec->IsDesktop && AnsiUpperCase(rec->ClassName) == key) return FALSE; // still in use
    t.User.erase(it);
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, const String& className, TWndClass& wc) {
    const TWndClass* c = FindClass(className);
    if (!c) return FALSE;
    wc = *c;
    return TRUE;
}

void SetSystemClassProc(const String& className, TFNWndProc proc) {
    const String key = AnsiUpperCase(className);
    SystemClassProcs()[key] = proc;
    TClassTable& t = Classes();
    auto it = t.System.find(key);
    // Also updates the table already built. Existing windows keep the procedure copied into them
    // at creation.
    if (it != t.System.end()) it->second.lpfnWndProc = proc;
}

String GetClassName(HWND hWnd) {
    TWindowRec* w = Find(hWnd);
    return w ? w->ClassName : String();
}

LONG_PTR GetClassLongPtr(HWND hWnd, Integer index) {
    TWindowRec* w = Find(hWnd);
    if (!w) return 0;
    // Style, cursor and background come from the window's own copy taken at creation, whereas the
    // procedure is looked up in the class itself.
    switch (index) {
    case GCL_STYLE: return LONG_PTR(w->ClassStyle);
    case GCLP_HCURSOR: return reinterpret_cast<LONG_PTR>(w->ClassCursor);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<LONG_PTR>(w->ClassBackground);
    case GCLP_WNDPROC: {
        const TWndClass* c = FindClass(w->ClassName);
        return c ? reinterpret_cast<LONG_PTR>(c->lpfnWndProc) : 0;
    }
    default: return 0;
    }
}

LONG_PTR SetClassLongPtr(HWND hWnd, Integer index, LONG_PTR value) {
    TWindowRec* w = Find(hWnd);
    if (!w) return 0;
    LONG_PTR old = GetClassLongPtr(hWnd, index);
    // Changes this window's copy alone; the class and other windows made from it keep their
    // values.
    switch (index) {
    case GCL_STYLE: w->ClassStyle = UINT(value); break;
    case GCLP_HCURSOR: w->ClassCursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HBRBACKGROUND: w->ClassBackground = reinterpret_cast<HBRUSH>(value); break;
    default: return 0;
    }
    return old;
}

// ---- creation and destruction

HWND CreateWindowEx(DWORD dwExStyle, const String& className, const String& windowName, DWORD dwStyle, Integer x,
                    Integer y, Integer nWidth, Integer nHeight, HWND hWndParent, LONG_PTR menuOrId,
                    HINSTANCE hInstance, Pointer lpParam) {
    // Creates the record and links it into the tree first, then sends the creation messages, and
    // shows the window last. Handlers run at several points and may destroy the window, so h is
    // looked up again after them and a null result means that it did not survive.
    EnsureDesktop();
    const TWndClass* cls = FindClass(className);
    if (!cls) return nullptr;
    const bool child = (dwStyle & WS_CHILD) != 0;
    HWND parent = DesktopHandle();
    HWND owner = nullptr;
    if (child) {
        if (!Find(hWndParent)) return nullptr;
        parent = hWndParent;
    } else if (hWndParent && hWndParent != HWND_MESSAGE) {
        if (!Find(hWndParent)) return nullptr;
        // The owner is raised to a top-level window: naming a button as the parent of a popup
        // makes the button's main window the owner.
        owner = TopLevelOf(hWndParent);
    }
    if (!child) {
        // A top-level window that is not a popup is an overlapped one and gets a caption whether
        // asked for or not.
        if (!(dwStyle & WS_POPUP)) dwStyle |= WS_CAPTION | WS_CLIPSIBLINGS;
        if ((dwStyle & (WS_DLGFRAME | WS_THICKFRAME)) || (dwExStyle & WS_EX_DLGMODALFRAME))
            dwExStyle |= WS_EX_WINDOWEDGE;
        TWindowTable& t = Table();
        if (x == CW_USEDEFAULT) {
            // Steps of 26 pixels that start over after ten windows: the first is at 26, 26, the
            // tenth at 260, 260 and the eleventh at 26, 26 again. A default x replaces the
            // caller's y too.
            x = y = 26 * (1 + t.Cascade % 10);
            ++t.Cascade;
        }
        // A default width decides the height as well, so a height given with it is ignored.
        if (nWidth == CW_USEDEFAULT) {
            nWidth = 640;
            nHeight = 480;
        }
    } else {
        if (x == CW_USEDEFAULT) x = y = 0;
        if (nWidth == CW_USEDEFAULT) nWidth = nHeight = 0;
    }

    TWindowRec& w = NewRecord();
    const HWND h = w.Handle;
    // Class values are copied into the record, so the window no longer depends on the class entry
    // for them.
    w.ClassName = cls->lpszClassName;
    w.ClassStyle = cls->style;
    w.ClassCursor = cls->hCursor;
    w.ClassBackground = cls->hbrBackground;
    w.WndProc = cls->lpfnWndProc;
    // Visibility is held back until the creation messages have passed; ShowWindow at the end turns
    // it on.
    w.Style = dwStyle & ~WS_VISIBLE;
    w.ExStyle = dwExStyle;
    w.Id = child ? menuOrId : 0;
    w.Instance = hInstance;
    w.Parent = parent;
    w.Owner = owner;
    // A top-level window takes its size once WM_GETMINMAXINFO has limited it.
    w.Rect = child ? Bounds(x, y, std::max(nWidth, 0), std::max(nHeight, 0)) : Bounds(x, y, 0, 0);
    w.NormalRect = w.Rect;
    w.Client = DefaultClientRect(w, w.Rect);
    // Linked before the first message so that handlers can already reach the window through its
    // parent. It comes after ExStyle is set, which InsertChild reads to choose the topmost group.
    InsertChild(*Find(parent), h, true);

    // cs.lpszClass points into this copy, which stays valid while handlers run, whatever they do
    // to the class table.
    const String classNameCopy = cls->lpszClassName;
    if (!child) {
        const TSize size = LimitedWindowSize(h, {nWidth, nHeight});
        // Limiting the size involves the window's procedure, so from here on the earlier reference
        // w must not be relied on.
        TWindowRec* limited = Find(h);
        if (!limited) return nullptr;
        nWidth = size.cx;
        nHeight = size.cy;
        limited->Rect = Bounds(x, y, std::max(nWidth, 0), std::max(nHeight, 0));
        limited->NormalRect = limited->Rect;
        limited->Client = DefaultClientRect(*limited, limited->Rect);
    }
    TCreateStruct cs;
    cs.lpCreateParams = lpParam;
    cs.hInstance = hInstance;
    cs.hMenu = child ? nullptr : reinterpret_cast<HMENU>(menuOrId);
    cs.hwndParent = hWndParent;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.style = LONG(dwStyle);
    cs.lpszName = windowName.c_str();
    cs.lpszClass = classNameCopy.c_str();
    cs.dwExStyle = dwExStyle;

    // A zero answer to WM_NCCREATE refuses the window. The half-made one goes through the normal
    // DestroyWindow path, so the tree and the subsystems are cleaned up too.
    if (Send(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!Find(h)) return nullptr;
    RecalcClient(h);
    // Unlike WM_NCCREATE, zero means success here and only -1 refuses the window.
    if (Send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    TWindowRec* pw = Find(h);
    if (!pw) return nullptr;
    // Measured once, before either message, so WM_SIZE and WM_MOVE describe the same rectangle.
    const TRect client = ClientRectInParent(*pw);
    Send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Word(client.Width()), Word(client.Height())));
    Send(h, WM_MOVE, 0, PointToLParam(client.TopLeft()));
    pw = Find(h);
    if (!pw) return nullptr;
    if (child && !(dwExStyle & WS_EX_NOPARENTNOTIFY))
        Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, Word(menuOrId)), reinterpret_cast<LPARAM>(h));
    if (!Find(h)) return nullptr;
    if (dwStyle & WS_VISIBLE) ShowWindow(h, (dwExStyle & WS_EX_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    // Showing the window runs handlers as well, so the handle is checked a last time.
    return Find(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND hWnd) {
    TWindowRec* w = Find(hWnd);
    if (!w || w->IsDesktop) return FALSE;
    // Already being destroyed further up the call stack. Answering TRUE lets handlers call this
    // again without doubling the messages.
    if (w->Destroying) return TRUE;
    w->Destroying = true;

    // Owned windows go first.
    for (HWND t : TopLevelWindows()) {
        TWindowRec* o = Find(t);
        // The list is a copy, and an owned window may have gone along with an earlier one. The
        // recursion takes windows owned by owned windows first.
        if (o && o->Owner == hWnd) DestroyWindow(t);
    }
    // Moving the focus away may run handlers, hence the new lookup below.
    FocusBeforeDestroy(hWnd);
    w = Find(hWnd);
    if (!w) return TRUE;
    if (w->Style & WS_VISIBLE) {
        // Read before WS_VISIBLE is cleared, because afterwards the window would count as hidden
        // and the area it covered would not be exposed.
        const bool shown = IsWindowVisible(hWnd);
        w->Style &= ~WS_VISIBLE;
        if (shown) ExposeInParent(w->Parent, w->Rect);
    }
    if ((w->Style & WS_CHILD) && !(w->ExStyle & WS_EX_NOPARENTNOTIFY))
        Send(w->Parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, Word(w->Id)), reinterpret_cast<LPARAM>(hWnd));
    // Two passes: the whole tree hears WM_DESTROY while its records still exist, and only then are
    // records freed.
    SendDestroyTree(hWnd);
    FinalTree(hWnd);
    return TRUE;
}

BOOL IsWindow(HWND hWnd) { return Find(hWnd) != nullptr; }

// Makes a hidden popup whose messages go to the method. The method is installed after creation, so
// it does not see WM_NCCREATE or WM_CREATE. Release it with DeallocateHWnd, which also frees the
// instance.
HWND AllocateHWnd(TWndMethod method) {
    HWND h = CreateWindowEx(WS_EX_TOOLWINDOW, u"TPUtilWindow", u"", WS_POPUP, 0, 0, 0, 0, nullptr, 0, nullptr,
                            nullptr);
    if (h && method) SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(MakeObjectInstance(std::move(method))));
    return h;
}

void DeallocateHWnd(HWND hWnd) {
    TWindowRec* w = Find(hWnd);
    if (!w) return;
    // Remembered first, because the record is gone after DestroyWindow. The instance is freed last
    // so that the method still receives the destruction messages.
    TFNWndProc proc = w->WndProc;
    DestroyWindow(hWnd);
    if (Instances().count(proc)) FreeObjectInstance(proc);
}

// ---- relations

HWND GetDesktopWindow() { return DesktopHandle(); }

HWND GetParent(HWND hWnd) {
    TWindowRec* w = Find(hWnd);
    if (!w || w->IsDesktop) return nullptr;
    // A top-level window answers its owner, which may be null, and never the desktop.
    if (IsTopLevel(*w)) return w->Owner;
    return w->Parent;
}

// Moves the window to the top of the new parent's children and answers the old parent, or null on
// failure. A null new parent means the desktop. The style bits are left alone.
HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
    TWindowRec* w = Find(hWndChild);
    if (!w || w->IsDesktop) return nullptr;
    HWND np = hWndNewParent ? hWndNewParent : DesktopHandle();
    // A window cannot go under itself or a descendant; that would make a loop that the climbs to
    // the top never leave.
    if (!Find(np) || IsInSubtree(hWndChild, np)) return nullptr;
    const HWND old = w->Parent;
    if (np == old) return old;
    // Visibility and place are taken before the move, since they describe the area to expose in
    // the old parent.
    const bool wasShown = IsWindowVisible(hWndChild);
    const TRect oldRect = w->Rect;
    if (TWindowRec* op = Find(old)) RemoveChild(*op, hWndChild);
    w->Parent = np;
    // Only top-level windows have owners, so moving under another window drops the link.
    if (np != DesktopHandle()) w->Owner = nullptr;
    InsertChild(*Find(np), hWndChild, true);
    if (wasShown) ExposeInParent(old, oldRect);
    if (IsWindowVisible(hWndChild)) InvalidateWhole(hWndChild, true);
    return old;
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
    TWindowRec* w = Find(hWnd);
    if (!w || !Find(hWndParent) || hWndParent == DesktopHandle()) return FALSE;
    // Follows parent links only and stops at the top-level window, so an owned popup is not a
    // child of its owner. A window is not its own child either.
    while (w && !IsTopLevel(*w) && !w->IsDesktop) {
        if (w->Parent == hWndParent) return TRUE;
        w = Find(w->Parent);
    }
    return FALSE;
}

HWND GetAncestor(HWND hWnd, UINT flags) {
    TWindowRec* w = Find(hWnd);
    if (!w || w->IsDesktop) return nullptr;
    switch (flags) {
    case GA_PARENT: return w->Parent;
    case GA_ROOT: return TopLevelOf(hWnd);
    case GA_ROOTOWNER: {
        HWND r = TopLevelOf(hWnd);
        // Climbs the owner chain: for a dialog owned by a dialog owned by the main window, the
        // answer is the main window.
        for (TWindowRec* x = Find(r); x && x->Owner; x = Find(x->Owner)) r = x->Owner;
        return r;
    }
    default: return nullptr;
    }
}

HWND GetWindow(HWND hWnd, UINT cmd) {
    TWindowRec* w = Find(hWnd);
    if (!w) return nullptr;
    if (cmd == GW_OWNER) return IsTopLevel(*w) ? w->Owner : nullptr;
    if (cmd == GW_CHILD) return w->Children.empty() ? nullptr : w->Children.front();
    if (cmd == GW_ENABLEDPOPUP) {
        // Goes from the top of the z-order down, so the first visible and enabled owned window
        // wins.
        for (HWND t : TopLevelWindows()) {
            TWindowRec* o = Find(t);
            if (o && o->Owner == hWnd && (o->Style & WS_VISIBLE) && !(o->Style & WS_DISABLED)) return t;
        }
        return nullptr;
    }
    TWindowRec* p = Find(w->Parent);
    if (!p || w->IsDesktop) return nullptr;
    const auto& v = p->Children;
    auto it = std::find(v.begin(), v.end(), hWnd);
    if (it == v.end()) return nullptr;
    switch (cmd) {
    case GW_HWNDFIRST: return v.front();
    case GW_HWNDLAST: return v.back();
    // Next means further down the z-order and previous further up; both answer null at the end of
    // the list.
    case GW_HWNDNEXT: return (it + 1) == v.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == v.begin() ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND hWnd) { return GetWindow(hWnd ? hWnd : DesktopHandle(), GW_CHILD); }

BOOL EnumWindows(const TWndEnumProc& proc, LPARAM lParam) {
    for (HWND h : TopLevelWindows())
        if (Find(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

BOOL EnumChildWindows(HWND hWndParent, const TWndEnumProc& proc, LPARAM lParam) {
    TWindowRec* w = Find(hWndParent ? hWndParent : DesktopHandle());
    if (!w) return FALSE;
    // The handles are gathered before the first callback, so windows created meanwhile are not
    // visited and those destroyed are skipped. Descendants of every depth are included, not just
    // direct children.
    std::vector<HWND> all;
    for (HWND c : w->Children) CollectPreOrder(c, all);
    for (HWND h : all)
        if (Find(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

// An empty class or window name matches anything, and comparison ignores case. Of several matches
// the topmost is answered.
HWND FindWindow(const String& className, const String& windowName) {
    for (HWND h : TopLevelWindows()) {
        TWindowRec* w = Find(h);
        if (!w) continue;
        if (!className.empty() && !AnsiSameText(w->ClassName, className)) continue;
        if (!windowName.empty() && !AnsiSameText(w->Text, windowName)) continue;
        return h;
    }
    return nullptr;
}

// ---- window longs

LONG_PTR GetWindowLongPtr(HWND hWnd, Integer index) {
    TWindowRec* w = Find(hWnd);
    if (!w) return 0;
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->WndProc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->Instance);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(GetParent(hWnd));
    case GWL_ID: return w->Id;
    case GWL_STYLE: return LONG_PTR(w->Style);
    case GWL_EXSTYLE: return LONG_PTR(w->ExStyle);
    case GWL_USERDATA: return w->UserData;
    default: return 0;
    }
}

// Answers the previous value. As 0 also stands for an unknown window, the desktop or an
// unsupported index, it does not by itself prove a failure.
LONG_PTR SetWindowLongPtr(HWND hWnd, Integer index, LONG_PTR value) {
    TWindowRec* w = Find(hWnd);
    if (!w || w->IsDesktop) return 0;
    const LONG_PTR old = GetWindowLongPtr(hWnd, index);
    switch (index) {
    case GWL_WNDPROC: w->WndProc = reinterpret_cast<TFNWndProc>(value); break;
    case GWL_HINSTANCE: w->Instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWL_ID: w->Id = value; break;
    case GWL_USERDATA: w->UserData = value; break;
    case GWL_HWNDPARENT: {
        HWND o = reinterpret_cast<HWND>(value);
        // An owner that is dead or lies inside this window's own subtree is ignored. Others are
        // raised to their top-level window, and null clears the link.
        if (IsTopLevel(*w) && (!o || (Find(o) && !IsInSubtree(hWnd, o)))) w->Owner = o ? TopLevelOf(o) : nullptr;
        break;
    }
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        // The WM_STYLECHANGING handler may edit styleNew, and what it leaves there is what gets
        // stored.
        TStyleStruct ss{DWORD(old), DWORD(value)};
        Send(hWnd, WM_STYLECHANGING, WPARAM(LONG(index)), reinterpret_cast<LPARAM>(&ss));
        w = Find(hWnd);
        if (!w) return old;
        // WS_EX_TOPMOST keeps its present state, because InsertChild groups siblings by it and the
        // window is not moved in the list here.
        if (index == GWL_STYLE)
            w->Style = ss.styleNew;
        else
            w->ExStyle = (ss.styleNew & ~WS_EX_TOPMOST) | (w->ExStyle & WS_EX_TOPMOST);
        // Put back in case the first handler overwrote it.
        ss.styleOld = DWORD(old);
        Send(hWnd, WM_STYLECHANGED, WPARAM(LONG(index)), reinterpret_cast<LPARAM>(&ss));
        break;
    }
    default: return 0;
    }
    return old;
}

Integer GetDlgCtrlID(HWND hWnd) {
    TWindowRec* w = Find(hWnd);
    return w && (w->Style & WS_CHILD) ? Integer(w->Id) : 0;
}

HWND GetDlgItem(HWND hDlg, Integer id) {
    TWindowRec* w = Find(hDlg);
    if (!w) return nullptr;
    // Looks at direct children only, from the top of the z-order; with duplicate ids the topmost
    // child is found.
    for (HWND c : w->Children) {
        TWindowRec* cw = Find(c);
        if (cw && cw->Id == id) return c;
    }
    return nullptr;
}

// ---- text

BOOL SetWindowText(HWND hWnd, const String& text) {
    if (!Find(hWnd)) return FALSE;
    // Text goes through messages, so a window's procedure can keep it in its own way.
    return BOOL(Send(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

Integer GetWindowText(HWND hWnd, Char* buffer, Integer maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    // Terminated up front, so the buffer holds an empty string even if the window is gone or its
    // procedure writes nothing.
    buffer[0] = 0;
    if (!Find(hWnd)) return 0;
    return Integer(Send(hWnd, WM_GETTEXT, WPARAM(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

Integer GetWindowTextLength(HWND hWnd) {
    if (!Find(hWnd)) return 0;
    return Integer(Send(hWnd, WM_GETTEXTLENGTH));
}

String GetWindowTextString(HWND hWnd) {
    const Integer len = GetWindowTextLength(hWnd);
    if (len <= 0) return String();
    // One character more for the terminator: a length of 5 asks for 6 and is cut back to 5 below.
    // The clamp covers a procedure whose two answers disagree, so 7 would be cut to 5 and -1 to 0.
    String buf(size_t(len) + 1, u'\0');
    const Integer got = GetWindowText(hWnd, buf.data(), len + 1);
    buf.resize(size_t(std::clamp(got, 0, len)));
    return buf;
}

// ---- properties

BOOL SetProp(HWND hWnd, const String& name, THandle data) {
    TWindowRec* w = Find(hWnd);
    if (!w || name.empty()) return FALSE;
    // Names are upper-cased here and in the two functions below, so property names ignore case.
    // Setting an existing name replaces its data.
    w->Props[AnsiUpperCase(name)] = data;
    return TRUE;
}

THandle GetProp(HWND hWnd, const String& name) {
    TWindowRec* w = Find(hWnd);
    if (!w) return 0;
    auto it = w->Props.find(AnsiUpperCase(name));
    // A missing property and one stored as 0 give the same answer.
    return it == w->Props.end() ? 0 : it->second;
}

THandle RemoveProp(HWND hWnd, const String& name) {
    TWindowRec* w = Find(hWnd);
    if (!w) return 0;
    auto it = w->Props.find(AnsiUpperCase(name));
    if (it == w->Props.end()) return 0;
    // Read before the erase, which ends the entry's life; the caller gets the data back.
    THandle v = it->second;
    w->Props.erase(it);
    return v;
}

} // namespace velmora

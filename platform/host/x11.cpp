// The X11 presenter. This is the one file that includes Xlib: its macros
// (None, Bool, Status, KeyPress ...) end here.
#include "platform/host/x11.h"

#include "platform/graphics/surface.h"
#include "platform/host/presenter.h"
#include "platform/host/rectmath.h"
#include "platform/host/shellopen.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/caret.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/input.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/queue.h"
#include "platform/windows/shell.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

using XWindow = ::Window;
using XAtom = ::Atom;
using XTime = ::Time;
using XCursor = ::Cursor;

namespace velmora {

using namespace host_detail;

namespace {

// ---- keys

struct TKeySymVk {
    KeySym Sym;
    Word Vk;
};

// KeySymToVirtualKey searches this after its range checks for letters, digits, keypad digits and
// function keys, so those have no rows here. Punctuation follows the US layout: the plain and the
// shifted symbol name one key, as XK_exclam gives '1' and XK_colon gives VK_OEM_1 like
// XK_semicolon.
const TKeySymVk kKeys[] = {
    {XK_BackSpace, VK_BACK}, {XK_Tab, VK_TAB}, {XK_ISO_Left_Tab, VK_TAB}, {XK_Clear, VK_CLEAR},
    {XK_Return, VK_RETURN}, {XK_Pause, VK_PAUSE}, {XK_Scroll_Lock, VK_SCROLL}, {XK_Sys_Req, VK_SNAPSHOT},
    {XK_Escape, VK_ESCAPE}, {XK_Delete, VK_DELETE},
    {XK_Home, VK_HOME}, {XK_Left, VK_LEFT}, {XK_Up, VK_UP}, {XK_Right, VK_RIGHT}, {XK_Down, VK_DOWN},
    {XK_Prior, VK_PRIOR}, {XK_Next, VK_NEXT}, {XK_End, VK_END}, {XK_Begin, VK_CLEAR},
    {XK_Select, VK_SELECT}, {XK_Print, VK_SNAPSHOT}, {XK_Execute, VK_EXECUTE}, {XK_Insert, VK_INSERT},
    {XK_Menu, VK_APPS}, {XK_Help, VK_HELP}, {XK_Break, VK_CANCEL}, {XK_Num_Lock, VK_NUMLOCK},
    {XK_KP_Space, VK_SPACE}, {XK_KP_Tab, VK_TAB}, {XK_KP_Enter, VK_RETURN},
    {XK_KP_Home, VK_HOME}, {XK_KP_Left, VK_LEFT}, {XK_KP_Up, VK_UP}, {XK_KP_Right, VK_RIGHT},
    {XK_KP_Down, VK_DOWN}, {XK_KP_Prior, VK_PRIOR}, {XK_KP_Next, VK_NEXT}, {XK_KP_End, VK_END},
    {XK_KP_Begin, VK_CLEAR}, {XK_KP_Insert, VK_INSERT}, {XK_KP_Delete, VK_DELETE},
    {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD}, {XK_KP_Separator, VK_SEPARATOR},
    {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL}, {XK_KP_Divide, VK_DIVIDE},
    {XK_Shift_L, VK_SHIFT}, {XK_Shift_R, VK_SHIFT}, {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL},
    {XK_Caps_Lock, VK_CAPITAL}, {XK_Shift_Lock, VK_CAPITAL}, {XK_Alt_L, VK_MENU}, {XK_Alt_R, VK_MENU},
    {XK_Meta_L, VK_MENU}, {XK_Meta_R, VK_MENU}, {XK_Super_L, VK_LWIN}, {XK_Super_R, VK_RWIN},
    {XK_space, VK_SPACE},
    // the punctuation keys of the layout, plain and shifted
    {XK_semicolon, VK_OEM_1}, {XK_colon, VK_OEM_1}, {XK_equal, VK_OEM_PLUS}, {XK_plus, VK_OEM_PLUS},
    {XK_comma, VK_OEM_COMMA}, {XK_less, VK_OEM_COMMA}, {XK_minus, VK_OEM_MINUS},
    {XK_underscore, VK_OEM_MINUS}, {XK_period, VK_OEM_PERIOD}, {XK_greater, VK_OEM_PERIOD},
    {XK_slash, VK_OEM_2}, {XK_question, VK_OEM_2}, {XK_grave, VK_OEM_3}, {XK_asciitilde, VK_OEM_3},
    {XK_bracketleft, VK_OEM_4}, {XK_braceleft, VK_OEM_4}, {XK_backslash, VK_OEM_5}, {XK_bar, VK_OEM_5},
    {XK_bracketright, VK_OEM_6}, {XK_braceright, VK_OEM_6}, {XK_apostrophe, VK_OEM_7},
    {XK_quotedbl, VK_OEM_7},
    {XK_exclam, '1'}, {XK_at, '2'}, {XK_numbersign, '3'}, {XK_dollar, '4'}, {XK_percent, '5'},
    {XK_asciicircum, '6'}, {XK_ampersand, '7'}, {XK_asterisk, '8'}, {XK_parenleft, '9'},
    {XK_parenright, '0'},
};

bool IsKeypadSym(KeySym s) { return s >= XK_KP_Space && s <= XK_KP_Equal; }

bool IsControlText(const String& text) {
    return text.size() == 1 && (text[0] < 0x20 || text[0] == 0x7F);
}

// ---- pixels

// A channel of a visual: where its bits sit.
struct TChannel {
    unsigned long Mask = 0;
    int Shift = 0;
    int Bits = 0;
};

// A mask of 0xF800 gives Shift 11 and Bits 5. The bits of a mask are taken to be contiguous, as in
// a TrueColor visual; a zero mask leaves all three fields 0.
TChannel ChannelOf(unsigned long mask) {
    TChannel c;
    c.Mask = mask;
    if (mask) {
        c.Shift = std::countr_zero(mask);
        c.Bits = std::popcount(mask);
    }
    return c;
}

// Scales 8 bits to the channel's width by dropping low bits or adding zeros: 200 in a 5-bit
// channel at shift 11 is 200 >> 3 = 25, stored as 0xC800; in a 10-bit one it becomes 800 before
// the shift.
unsigned long PutChannel(unsigned v8, const TChannel& c) {
    const unsigned long v = c.Bits >= 8 ? (unsigned long)v8 << (c.Bits - 8) : v8 >> (8 - c.Bits);
    return (v << c.Shift) & c.Mask;
}

// The way back from PutChannel, for reading the screen. Narrow channels are stretched so that full
// stays full: of 5 bits, 31 gives 255 and 25 gives 25 * 255 / 31 = 205. A channel without bits
// reads 0, which also keeps the divisor from being zero.
unsigned TakeChannel(unsigned long pixel, const TChannel& c) {
    if (!c.Bits) return 0;
    const unsigned long v = (pixel & c.Mask) >> c.Shift;
    if (c.Bits >= 8) return unsigned(v >> (c.Bits - 8));
    return unsigned(v * 255 / ((1ul << c.Bits) - 1));
}

int NativeByteOrder() { return std::endian::native == std::endian::little ? LSBFirst : MSBFirst; }

// An XImage header over 32-bit pixels held elsewhere (never freed by Xlib).
XImage ImageOver(std::uint32_t* data, int width, int height, int stride, int depth, const Visual* visual) {
    XImage img{};
    img.width = width;
    img.height = height;
    img.format = ZPixmap;
    img.data = reinterpret_cast<char*>(data);
    img.byte_order = NativeByteOrder();
    img.bitmap_unit = 32;
    img.bitmap_bit_order = img.byte_order;
    img.bitmap_pad = 32;
    img.depth = depth;
    img.bytes_per_line = stride;
    img.bits_per_pixel = 32;
    img.red_mask = visual->red_mask;
    img.green_mask = visual->green_mask;
    img.blue_mask = visual->blue_mask;
    XInitImage(&img);
    return img;
}

// Xlib's default handler ends the process on a protocol error. Errors can happen in normal use, as
// when a window that asked for the clipboard is gone before AnswerSelection writes to it, so they
// are dropped while the presenter is open.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

String Latin1ToString(const char* s, int n) {
    String out;
    // Goes through unsigned char, because a signed char 0xE9 would widen to 0xFFE9 instead of
    // U+00E9.
    for (int i = 0; i < n; ++i) out.push_back(Char(static_cast<unsigned char>(s[i])));
    return out;
}

std::string ProgramName() {
    const char* n = program_invocation_short_name;
    return n && *n ? n : "velmora";
}

// ---- the presenter

struct TXWin {
    XWindow Id = 0;
    // Null when there is no input method or it gave no context; OnKey then falls back to
    // XLookupString. WindowHidden destroys it, not this struct, which is copied into the map.
    XIC Ic = nullptr;
    TPresentedWindow Info;
    TRect XRect;   // where the X window is (root coordinates), as last asked or reported
    TRect Damage;  // surface coordinates waiting for the screen
};

struct TCaretMark {
    HWND Top = nullptr;
    TRect Rect; // surface coordinates
    bool operator==(const TCaretMark&) const = default;
};

// The outcomes lead ImportClipboard to different steps: Text replaces the store's text, Refused
// empties the store, TimedOut leaves it alone.
enum class TFetch { Text, Refused, TimedOut };

// A shown top-level window has an X window of its own; FWindows and FByX map both ways and are
// changed together in WindowShown and WindowHidden. PresentChanges drives the TPresenter calls,
// which change X windows or add damage, and Flush later copies the damaged parts of the surfaces
// to the server. In the other direction, Pump takes X events and Handle turns them into queued
// input or window layer calls. Wait ties both together. Open must succeed first: Close and Quit
// allow for a missing display, the drawing and event methods do not.
class TX11Presenter : public TPresenter {
public:
    ~TX11Presenter() override { Close(); }

    void Open(const String& displayName);
    void Close();
    TRect ScreenRect() const { return Rect(0, 0, DisplayWidth(FDpy, FScreen), DisplayHeight(FDpy, FScreen)); }
    TRect WorkArea() const;

    // ---- TPresenter
    void WindowShown(const TPresentedWindow& window) override;
    void WindowHidden(HWND window) override;
    void WindowMoved(const TPresentedWindow& window) override { Place(window); }
    void WindowResized(const TPresentedWindow& window) override { Place(window); }
    void TitleChanged(const TPresentedWindow& window) override;
    void WindowsRestacked(const std::vector<HWND>& topFirst) override;
    void SurfaceChanged(HWND window, const TRect& area) override;
    void CursorChanged(HCURSOR cursor) override;
    void CaptureChanged(HWND capture) override;
    void Quit() override;

    // ---- the loop
    bool Wait(UInt64 timeoutMs);
    void Flush();
    void SyncLockKeys();

    // ---- clipboard
    void ImportClipboard();
    void PublishClipboard();

    // ---- checks
    void SnapshotScreen(const String& fileName);
    void SendTyping(HWND window, const String& text);

private:
    TXWin* Find(HWND h) {
        auto it = FWindows.find(h);
        return it == FWindows.end() ? nullptr : &it->second;
    }
    HWND HandleOf(XWindow w) const {
        auto it = FByX.find(w);
        return it == FByX.end() ? nullptr : it->second;
    }
    XAtom Intern(const char* name) { return XInternAtom(FDpy, name, False); }
    void SetTitle(const TXWin& w);
    void SetSizeHints(const TXWin& w);
    void Place(const TPresentedWindow& window);
    void PutPixels(const TXWin& w, TSurface& surface, const TRect& part);
    XCursor CursorFor(HCURSOR cursor);

    bool Pump();
    void Handle(XEvent& ev);
    void OnKey(XKeyEvent& ev, bool down);
    void OnButton(const XButtonEvent& ev, bool down);
    void OnConfigure(const XConfigureEvent& ev);
    void OnFocusIn(HWND h);
    void Deactivated();
    void AnswerSelection(const XSelectionRequestEvent& req);
    bool WaitForEvent(XEvent& ev, int type, XTime deadlineMs, XAtom property = 0);
    TFetch FetchClipboardText(std::string& text);

    Display* FDpy = nullptr;
    int FScreen = 0;
    XWindow FRoot = 0;
    Visual* FVisual = nullptr;
    int FDepth = 24;
    Colormap FColormap = 0;
    bool FOwnColormap = false;
    bool FPlainPixels = true; // the visual takes the surfaces' 0x00RRGGBB as they are
    TChannel FRed, FGreen, FBlue;
    GC FGC = nullptr;
    GC FCaretGC = nullptr;
    XIM FIm = nullptr;
    XWindow FHelper = 0; // owns the clipboard, receives converted selections
    unsigned FNumLockMask = 0;
    int (*FOldErrorHandler)(Display*, XErrorEvent*) = nullptr;

    XAtom FProtocols = 0, FDeleteWindow = 0, FNetWmName = 0, FNetWmIconName = 0, FUtf8 = 0, FClipboard = 0,
          FTargets = 0, FIncr = 0, FMotifHints = 0, FTransfer = 0, FWorkArea = 0;

    std::map<HWND, TXWin> FWindows;
    std::map<XWindow, HWND> FByX;
    std::vector<HWND> FOrder;
    std::map<std::string, XCursor> FCursors;
    XCursor FCursor = 0;
    TCaretMark FCaret;
    std::map<unsigned, Word> FKeysDown; // keycode -> the virtual key queued down
    // Cleared at the start of Wait and set where input is queued; when it is set, Wait returns
    // without sleeping.
    bool FInputQueued = false;
    bool FFocusLeft = false;

    std::string FOwnText;   // what the desktop gets while the clipboard is ours
    bool FOwnsClipboard = false;
    // The store's sequence number when it was last matched with the desktop. A different current
    // number means the program changed its clipboard since.
    DWORD FSeenSequence = 0;
    bool FSyncingClipboard = false;
};

// Set only while RunX11 runs, which owns the object.
TX11Presenter* gX11 = nullptr;

// Connects and creates what the windows share. The visual is chosen first, because the colormap,
// the helper window and the drawing contexts are made for it. When no TrueColor visual fits, Close
// undoes the connection before the exception leaves.
void TX11Presenter::Open(const String& displayName) {
    const std::string name = StringToUtf8(displayName);
    if (name.empty()) {
        const char* env = std::getenv("DISPLAY");
        if (!env || !*env) throw EDisplayError(SNoDisplay);
    }
    FDpy = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!FDpy) {
        const char* env = std::getenv("DISPLAY");
        throw EDisplayError(Format(SCannotOpenDisplay, {name.empty() ? Utf8ToString(env ? env : "") : displayName}));
    }
    FOldErrorHandler = XSetErrorHandler(IgnoreXError);
    FScreen = DefaultScreen(FDpy);
    FRoot = RootWindow(FDpy, FScreen);
    XVisualInfo vi{};
    if (!XMatchVisualInfo(FDpy, FScreen, 24, TrueColor, &vi) && !XMatchVisualInfo(FDpy, FScreen, 32, TrueColor, &vi)) {
        const String shown = Utf8ToString(DisplayString(FDpy));
        Close();
        throw EDisplayError(Format(SNoTrueColorVisual, {shown}));
    }
    FVisual = vi.visual;
    FDepth = vi.depth;
    FRed = ChannelOf(vi.red_mask);
    FGreen = ChannelOf(vi.green_mask);
    FBlue = ChannelOf(vi.blue_mask);
    // These masks match the surface layout, so PutPixels can hand over the surface's own memory.
    // With any other order, such as red and blue exchanged, it converts pixel by pixel.
    FPlainPixels = vi.red_mask == 0xFF0000 && vi.green_mask == 0xFF00 && vi.blue_mask == 0xFF;
    if (FVisual == DefaultVisual(FDpy, FScreen)) {
        FColormap = DefaultColormap(FDpy, FScreen);
    } else {
        FColormap = XCreateColormap(FDpy, FRoot, FVisual, AllocNone);
        FOwnColormap = true;
    }
    // Programs started with exec, such as xdg-open, must not inherit the connection.
    fcntl(ConnectionNumber(FDpy), F_SETFD, FD_CLOEXEC);
    // Asks that a held key send repeated presses without releases in between; OnKey then queues
    // several downs and one up at the end.
    XkbSetDetectableAutoRepeat(FDpy, True, nullptr);

    FProtocols = Intern("WM_PROTOCOLS");
    FDeleteWindow = Intern("WM_DELETE_WINDOW");
    FNetWmName = Intern("_NET_WM_NAME");
    FNetWmIconName = Intern("_NET_WM_ICON_NAME");
    FUtf8 = Intern("UTF8_STRING");
    FClipboard = Intern("CLIPBOARD");
    FTargets = Intern("TARGETS");
    FIncr = Intern("INCR");
    FMotifHints = Intern("_MOTIF_WM_HINTS");
    FTransfer = Intern("VELMORA_TRANSFER");
    FWorkArea = Intern("_NET_WORKAREA");

    XSetWindowAttributes a{};
    a.event_mask = PropertyChangeMask;
    a.colormap = FColormap;
    a.border_pixel = 0;
    // Never mapped. It has the windows' depth and visual, because a GC can draw only on drawables
    // of the depth and screen it was made for, and FGC and FCaretGC are made from it below.
    FHelper = XCreateWindow(FDpy, FRoot, -10, -10, 1, 1, 0, FDepth, InputOutput, FVisual,
                            CWEventMask | CWColormap | CWBorderPixel, &a);
    FGC = XCreateGC(FDpy, FHelper, 0, nullptr);
    XGCValues caret{};
    caret.function = GXinvert;
    // Limits the inversion to the colour bits. Inverting twice restores the pixels, so the caret
    // has to be drawn on freshly copied ones; Flush sees to that.
    caret.plane_mask = vi.red_mask | vi.green_mask | vi.blue_mask;
    FCaretGC = XCreateGC(FDpy, FHelper, GCFunction | GCPlaneMask, &caret);

    // Which modifier bit Num Lock sets.
    if (XModifierKeymap* map = XGetModifierMapping(FDpy)) {
        // The map holds max_keypermod key codes for each of eight modifiers, and a hit in row m
        // means bit m: Num Lock in row 4 gives 0x10, which is Mod2Mask. Without a Num Lock key the
        // code is 0 and would match the empty slots, hence the test.
        const KeyCode numLock = XKeysymToKeycode(FDpy, XK_Num_Lock);
        for (int m = 0; m < 8; ++m)
            for (int k = 0; k < map->max_keypermod; ++k)
                if (numLock && map->modifiermap[m * map->max_keypermod + k] == numLock) FNumLockMask = 1u << m;
        XFreeModifiermap(map);
    }

    XSetLocaleModifiers("");
    FIm = XOpenIM(FDpy, nullptr, nullptr, nullptr);
}

// Takes down dependents first: windows and their input contexts go before the input method, and
// the connection goes after the resources made on it. A second call returns at once, which lets
// RunX11 close explicitly and the destructor close again.
void TX11Presenter::Close() {
    if (!FDpy) return;
    Quit();
    for (auto& [name, c] : FCursors) XFreeCursor(FDpy, c);
    FCursors.clear();
    if (FIm) XCloseIM(FIm);
    FIm = nullptr;
    if (FGC) XFreeGC(FDpy, FGC);
    if (FCaretGC) XFreeGC(FDpy, FCaretGC);
    FGC = FCaretGC = nullptr;
    if (FHelper) XDestroyWindow(FDpy, FHelper);
    FHelper = 0;
    if (FOwnColormap) XFreeColormap(FDpy, FColormap);
    XCloseDisplay(FDpy);
    FDpy = nullptr;
    XSetErrorHandler(FOldErrorHandler);
}

// Uses the first four values of _NET_WORKAREA, left, top, width and height, cut to the screen;
// without a usable property the whole screen is the answer. On a 1920 by 1080 screen, 0, 30, 1920,
// 1050 gives the rectangle from (0, 30) to (1920, 1080).
TRect TX11Presenter::WorkArea() const {
    TRect work = ScreenRect();
    XAtom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(FDpy, FRoot, FWorkArea, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && count >= 4) {
        // Xlib returns format 32 data as an array of long, 8 bytes each on 64-bit Linux, not as
        // 32-bit integers.
        const long* v = reinterpret_cast<const long*>(data);
        const TRect r = Bounds(Integer(v[0]), Integer(v[1]), Integer(v[2]), Integer(v[3]));
        if (!r.IsEmpty()) work = IntersectRects(r, work);
    }
    if (data) XFree(data);
    return work;
}

// ---- windows

void TX11Presenter::WindowShown(const TPresentedWindow& window) {
    if (Find(window.Handle)) WindowHidden(window.Handle);
    TXWin w;
    w.Info = window;
    const TRect r = window.ShownRect();
    // The protocol refuses windows of width or height 0, so an empty window gets one pixel. Place
    // uses the same rule, so that its comparison with XRect holds.
    w.XRect = Bounds(r.Left, r.Top, std::max(r.Width(), 1), std::max(r.Height(), 1));
    XSetWindowAttributes a{};
    // Colormap and border pixel are given because a window whose depth or visual differs from its
    // parent's cannot inherit them: creation would fail with BadMatch.
    a.colormap = FColormap;
    a.border_pixel = 0;
    // Without a background the server does not clear the window first, and with north-west gravity
    // it can keep the old pixels on a resize; both avoid a flash before Flush copies the new ones.
    a.background_pixmap = 0;
    a.bit_gravity = NorthWestGravity;
    a.override_redirect = window.Kind == fkPopup ? True : False;
    a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                   PointerMotionMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask | StructureNotifyMask;
    a.cursor = FCursor;
    w.Id = XCreateWindow(FDpy, FRoot, w.XRect.Left, w.XRect.Top, unsigned(w.XRect.Width()), unsigned(w.XRect.Height()),
                         0, FDepth, InputOutput, FVisual,
                         CWColormap | CWBorderPixel | CWBackPixmap | CWBitGravity | CWOverrideRedirect | CWEventMask |
                             CWCursor,
                         &a);
    if (window.Kind != fkPopup) {
        XSetWMProtocols(FDpy, w.Id, &FDeleteWindow, 1);
        const std::string name = ProgramName();
        XClassHint cls{const_cast<char*>(name.c_str()), const_cast<char*>("Velmora")};
        XSetClassHint(FDpy, w.Id, &cls);
        XWMHints hints{};
        hints.flags = InputHint | StateHint;
        hints.input = True;
        hints.initial_state = NormalState;
        XSetWMHints(FDpy, w.Id, &hints);
        // The owner can be named only if it has its X window by now; Compare reports windows
        // bottom first, so an owner lying below this one does.
        if (const TXWin* owner = Find(window.Owner)) XSetTransientForHint(FDpy, w.Id, owner->Id);
        if (window.Kind == fkFrameless) {
            const long motif[5] = {2 /* decorations given */, 0, 0 /* none */, 0, 0};
            XChangeProperty(FDpy, w.Id, FMotifHints, FMotifHints, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(motif), 5);
        }
    }
    if (FIm)
        w.Ic = XCreateIC(FIm, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, w.Id, XNFocusWindow,
                         w.Id, nullptr);
    // Damage is in surface coordinates, so it starts at 0, 0 and covers the whole window, frame
    // included; PutPixels cuts it to the part shown.
    w.Damage = Rect(0, 0, window.Bounds.Width(), window.Bounds.Height());
    FByX[w.Id] = window.Handle;
    TXWin& kept = FWindows[window.Handle] = w;
    // Title and hints go before the map request, as the window manager reads them when the window
    // is mapped.
    SetTitle(kept);
    SetSizeHints(kept);
    XMapWindow(FDpy, kept.Id);
}

// Uses the handle as a key only, since the window may be destroyed already. The caret mark is
// forgotten with its X window, so if the window is shown again, Flush sees a new caret and draws
// it.
void TX11Presenter::WindowHidden(HWND window) {
    TXWin* w = Find(window);
    if (!w) return;
    if (FCaret.Top == window) FCaret = TCaretMark{};
    if (w->Ic) XDestroyIC(w->Ic);
    XDestroyWindow(FDpy, w->Id);
    FByX.erase(w->Id);
    FWindows.erase(window);
}

void TX11Presenter::SetTitle(const TXWin& w) {
    if (w.Info.Kind == fkPopup) return;
    const std::string title = StringToUtf8(w.Info.Title);
    char* list[] = {const_cast<char*>(title.c_str())};
    XTextProperty prop{};
    // A positive result counts characters that could not be converted and still fills prop, so
    // anything from Success up is used. The exact text goes into the UTF-8 properties below.
    if (Xutf8TextListToTextProperty(FDpy, list, 1, XStdICCTextStyle, &prop) >= Success) {
        XSetWMName(FDpy, w.Id, &prop);
        XSetWMIconName(FDpy, w.Id, &prop);
        XFree(prop.value);
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
    XChangeProperty(FDpy, w.Id, FNetWmName, FUtf8, 8, PropModeReplace, bytes, int(title.size()));
    XChangeProperty(FDpy, w.Id, FNetWmIconName, FUtf8, 8, PropModeReplace, bytes, int(title.size()));
}

// The window manager puts the window where the program says (static
// gravity: the client window itself, not its frame, goes there) and lets
// the user resize only windows with a sizing border.
void TX11Presenter::SetSizeHints(const TXWin& w) {
    if (w.Info.Kind == fkPopup) return;
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | PPosition | PSize | PWinGravity;
    hints->x = w.XRect.Left;
    hints->y = w.XRect.Top;
    hints->width = w.XRect.Width();
    hints->height = w.XRect.Height();
    hints->win_gravity = StaticGravity;
    // Equal minimum and maximum sizes tell the window manager that the size is fixed. Place calls
    // this again before it changes the size, or the old limits would stand in the way.
    if (!(w.Info.Style & WS_THICKFRAME)) {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = w.XRect.Width();
        hints->min_height = hints->max_height = w.XRect.Height();
    }
    XSetWMNormalHints(FDpy, w.Id, hints);
    XFree(hints);
}

void TX11Presenter::Place(const TPresentedWindow& window) {
    TXWin* w = Find(window.Handle);
    if (!w) return;
    const bool resized = window.Bounds.Width() != w->Info.Bounds.Width() ||
                         window.Bounds.Height() != w->Info.Bounds.Height() || window.Client != w->Info.Client;
    w->Info = window;
    const TRect r = window.ShownRect();
    const TRect want = Bounds(r.Left, r.Top, std::max(r.Width(), 1), std::max(r.Height(), 1));
    if (resized) w->Damage = Rect(0, 0, window.Bounds.Width(), window.Bounds.Height());
    // Nothing to ask when the X window is already there. This ends the loop after the user moves a
    // window: OnConfigure stored the new XRect before it moved the window layer's window, whose
    // report then arrives here.
    if (want == w->XRect) return;
    const bool sized = want.Width() != w->XRect.Width() || want.Height() != w->XRect.Height();
    w->XRect = want;
    if (sized) SetSizeHints(*w);
    XMoveResizeWindow(FDpy, w->Id, want.Left, want.Top, unsigned(want.Width()), unsigned(want.Height()));
}

void TX11Presenter::TitleChanged(const TPresentedWindow& window) {
    if (TXWin* w = Find(window.Handle)) {
        w->Info = window;
        SetTitle(*w);
    }
}

// Raises the windows whose place changed, lowest first, so the top of the
// stack ends as the window layer has it; the windows below keep theirs.
void TX11Presenter::WindowsRestacked(const std::vector<HWND>& topFirst) {
    // Counts the windows at the bottom that kept their place. From A, B, C to B, A, C only C did,
    // so same is 1; the loop below then raises A and after it B.
    std::size_t same = 0;
    while (same < topFirst.size() && same < FOrder.size() &&
           topFirst[topFirst.size() - 1 - same] == FOrder[FOrder.size() - 1 - same])
        ++same;
    for (std::size_t i = topFirst.size() - same; i-- > 0;)
        if (const TXWin* w = Find(topFirst[i])) XRaiseWindow(FDpy, w->Id);
    FOrder = topFirst;
}

void TX11Presenter::SurfaceChanged(HWND window, const TRect& area) {
    // Only collects: Flush copies later, so many small paints cost one transfer of their bounding
    // box. A window not shown yet is passed over, as WindowShown damages the whole of it anyway.
    if (TXWin* w = Find(window)) w->Damage = UnionRects(w->Damage, area);
}

XCursor TX11Presenter::CursorFor(HCURSOR cursor) {
    static const std::map<std::string, unsigned> kShapes = {
        {"IDC_ARROW", XC_left_ptr},          {"IDC_IBEAM", XC_xterm},
        {"IDC_WAIT", XC_watch},              {"IDC_CROSS", XC_crosshair},
        {"IDC_UPARROW", XC_sb_up_arrow},     {"IDC_SIZE", XC_fleur},
        {"IDC_SIZEALL", XC_fleur},           {"IDC_SIZENWSE", XC_bottom_right_corner},
        {"IDC_SIZENESW", XC_bottom_left_corner}, {"IDC_SIZEWE", XC_sb_h_double_arrow},
        {"IDC_SIZENS", XC_sb_v_double_arrow}, {"IDC_NO", XC_X_cursor},
        {"IDC_HAND", XC_hand2},              {"IDC_APPSTARTING", XC_watch},
        {"IDC_HELP", XC_question_arrow},
    };
    // 0 is X's None: the window then takes its parent's cursor.
    if (!cursor) return 0;
    std::string name = StringToUtf8(CursorName(cursor));
    // Names outside the table get the arrow. Cursors are cached by name until Close frees them.
    if (!kShapes.count(name)) name = "IDC_ARROW";
    auto it = FCursors.find(name);
    if (it != FCursors.end()) return it->second;
    const XCursor c = XCreateFontCursor(FDpy, kShapes.at(name));
    FCursors[name] = c;
    return c;
}

void TX11Presenter::CursorChanged(HCURSOR cursor) {
    FCursor = CursorFor(cursor);
    for (auto& [h, w] : FWindows) XDefineCursor(FDpy, w.Id, FCursor);
}

void TX11Presenter::CaptureChanged(HWND capture) {
    // The capture may belong to a child control, but the X window is that of its top-level window.
    // If that one is not shown, any grab is given up.
    const TXWin* w = capture ? Find(GetAncestor(capture, GA_ROOT)) : nullptr;
    if (!w) {
        XUngrabPointer(FDpy, CurrentTime);
        return;
    }
    // Owner events are on: over the program's own windows, events go to the window under the
    // pointer, elsewhere to the grabbing one. Handle and OnButton queue root coordinates, so the
    // position does not depend on which window got the event.
    XGrabPointer(FDpy, w->Id, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                                        LeaveWindowMask,
                 GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
}

void TX11Presenter::Quit() {
    if (!FDpy) return;
    // The handles are copied first, because WindowHidden erases from the map that would be walked.
    std::vector<HWND> shown;
    for (auto& [h, w] : FWindows) shown.push_back(h);
    for (HWND h : shown) WindowHidden(h);
    FOrder.clear();
    XUngrabPointer(FDpy, CurrentTime);
    XFlush(FDpy);
}

// ---- putting pixels on the screen

void TX11Presenter::PutPixels(const TXWin& w, TSurface& surface, const TRect& part) {
    // `part` is in surface coordinates; the X window starts at the shown rectangle.
    const TPoint offset{w.Info.ShownRect().Left - w.Info.Bounds.Left, w.Info.ShownRect().Top - w.Info.Bounds.Top};
    // For a framed window with Bounds starting at (100, 100) and Client at (104, 126), offset is
    // (4, 26): surface pixel (10, 30) goes to (6, 4) of the X window. Clipping to the surface as
    // well keeps XPutImage from reading past its pixels when the two sizes differ.
    const TRect shown = Bounds(offset.X, offset.Y, w.XRect.Width(), w.XRect.Height());
    const TRect r = IntersectRects(IntersectRects(part, shown), Rect(0, 0, surface.Width(), surface.Height()));
    if (r.IsEmpty()) return;
    TPixelView v = surface.PixelView();
    if (FPlainPixels) {
        XImage img = ImageOver(v.Data, v.Width, v.Height, v.StrideBytes, FDepth, FVisual);
        XPutImage(FDpy, w.Id, FGC, &img, r.Left, r.Top, r.Left - offset.X, r.Top - offset.Y, unsigned(r.Width()),
                  unsigned(r.Height()));
        return;
    }
    // Only the visible damaged part is converted, into rows without padding, hence the stride of
    // Width * 4 and the source position 0, 0 below.
    std::vector<std::uint32_t> converted(std::size_t(r.Width()) * std::size_t(r.Height()));
    for (Integer y = r.Top; y < r.Bottom; ++y) {
        const std::uint32_t* from = v.Row(y) + r.Left;
        std::uint32_t* to = converted.data() + std::size_t(y - r.Top) * std::size_t(r.Width());
        for (Integer x = 0; x < r.Width(); ++x) {
            const std::uint32_t p = from[x];
            to[x] = std::uint32_t(PutChannel((p >> 16) & 0xFF, FRed) | PutChannel((p >> 8) & 0xFF, FGreen) | PutChannel(p & 0xFF, FBlue));
        }
    }
    XImage img = ImageOver(converted.data(), r.Width(), r.Height(), r.Width() * 4, FDepth, FVisual);
    XPutImage(FDpy, w.Id, FGC, &img, 0, 0, r.Left - offset.X, r.Top - offset.Y, unsigned(r.Width()),
              unsigned(r.Height()));
}

// Puts what was drawn since the last flush on the screen, and the caret
// (a steady inverted bar) over it.
void TX11Presenter::Flush() {
    TCaretMark caret;
    const TCaretInfo info = GetCaretInfo();
    if (info.Owner && info.Visible) {
        const HWND top = GetAncestor(info.Owner, GA_ROOT);
        if (const TXWin* w = Find(top)) {
            TPoint origin{0, 0};
            ClientToScreen(info.Owner, origin);
            caret.Top = top;
            // The caret's rectangle is relative to its owner's client area; the offset takes it by
            // way of the screen to the top-level window's surface.
            caret.Rect = OffsetRectBy(info.Rect, origin.X - w->Info.Bounds.Left, origin.Y - w->Info.Bounds.Top);
        }
    }
    bool drawCaret = false;
    if (!(caret == FCaret)) {
        // The old place is damaged, so copying the surface there wipes the inverted bar.
        if (TXWin* old = Find(FCaret.Top)) old->Damage = UnionRects(old->Damage, FCaret.Rect);
        drawCaret = caret.Top != nullptr;
    }
    if (TXWin* w = Find(caret.Top)) {
        // Pixels copied under part of the caret would leave it half inverted. So damage that
        // touches it grows to the whole caret, which is then inverted once over fresh pixels; an
        // untouched caret is left as it is.
        if (!IntersectRects(w->Damage, caret.Rect).IsEmpty()) drawCaret = true;
        if (drawCaret) w->Damage = UnionRects(w->Damage, caret.Rect);
    }
    for (auto& [h, w] : FWindows) {
        if (w.Damage.IsEmpty()) continue;
        if (TSurface* surface = GetWindowSurface(h)) PutPixels(w, *surface, w.Damage);
        w.Damage = TRect{};
    }
    if (drawCaret) {
        const TXWin* w = Find(caret.Top);
        const TPoint offset{w->Info.ShownRect().Left - w->Info.Bounds.Left, w->Info.ShownRect().Top - w->Info.Bounds.Top};
        const TRect r = OffsetRectBy(caret.Rect, -offset.X, -offset.Y);
        if (!r.IsEmpty()) XFillRectangle(FDpy, w->Id, FCaretGC, r.Left, r.Top, unsigned(r.Width()), unsigned(r.Height()));
    }
    FCaret = caret;
    XFlush(FDpy);
}

// ---- events

bool TX11Presenter::Wait(UInt64 timeoutMs) {
    // The order matters: events first, as they can change windows, then PresentChanges and the
    // clipboard, so that Flush sends the resulting state before the loop sleeps.
    FInputQueued = false;
    Pump();
    PresentChanges();
    PublishClipboard();
    Flush();
    // Requests that wait for a reply, such as XGetSelectionOwner, can read events into Xlib's own
    // queue. The poll below watches the socket and would not wake for these, so they are handled
    // without sleeping.
    if (FInputQueued || XEventsQueued(FDpy, QueuedAlready) > 0) {
        Pump();
        return true;
    }
    pollfd fd{ConnectionNumber(FDpy), POLLIN, 0};
    // The poll call takes an int of milliseconds; a longer timeout, over about 24 days, becomes
    // -1, a wait without limit.
    const int ms = timeoutMs > UInt64(INT_MAX) ? -1 : int(timeoutMs);
    poll(&fd, 1, ms);
    Pump();
    return true;
}

// Handles every event that arrived; true when input was queued.
bool TX11Presenter::Pump() {
    while (XPending(FDpy) > 0) {
        XEvent ev;
        XNextEvent(FDpy, &ev);
        // The input method takes the events it needs for composing, such as a dead key; Handle
        // must not see those too.
        if (XFilterEvent(&ev, 0)) continue;
        Handle(ev);
    }
    // Focus going between two windows of the program comes as an out and an in. The program is
    // taken as inactive only after the batch, and only if the server names no window of ours as
    // the focus.
    if (FFocusLeft) {
        FFocusLeft = false;
        XWindow focus = 0;
        int revert = 0;
        XGetInputFocus(FDpy, &focus, &revert);
        if (!HandleOf(focus)) Deactivated();
    }
    return FInputQueued;
}

void TX11Presenter::Handle(XEvent& ev) {
    const HWND h = HandleOf(ev.xany.window);
    switch (ev.type) {
    case Expose:
        if (TXWin* w = Find(h)) {
            // Expose coordinates start at the X window's corner; adding the shown offset makes
            // them surface coordinates, as Damage wants.
            const TRect shown = w->Info.ShownRect();
            const TRect r = Bounds(ev.xexpose.x + shown.Left - w->Info.Bounds.Left,
                                   ev.xexpose.y + shown.Top - w->Info.Bounds.Top, ev.xexpose.width, ev.xexpose.height);
            w->Damage = UnionRects(w->Damage, r);
        }
        break;
    case ConfigureNotify:
        if (h) OnConfigure(ev.xconfigure);
        break;
    case ClientMessage:
        if (h && XAtom(ev.xclient.message_type) == FProtocols && XAtom(ev.xclient.data.l[0]) == FDeleteWindow &&
            IsWindowEnabled(h))
            PostMessage(h, WM_CLOSE, 0, 0);
        break;
    case KeyPress:
    case KeyRelease:
        if (h) OnKey(ev.xkey, ev.type == KeyPress);
        break;
    case ButtonPress:
    case ButtonRelease:
        if (h) OnButton(ev.xbutton, ev.type == ButtonPress);
        break;
    case MotionNotify:
        if (h) {
            while (XCheckTypedWindowEvent(FDpy, ev.xmotion.window, MotionNotify, &ev)) {
            }
            QueueMouseInput(WM_MOUSEMOVE, Point(ev.xmotion.x_root, ev.xmotion.y_root));
            FInputQueued = true;
        }
        break;
    case EnterNotify:
    case LeaveNotify:
        // Crossings caused by a grab starting or ending have other modes and are not pointer
        // movement.
        if (h && ev.xcrossing.mode == NotifyNormal) {
            QueueMouseInput(WM_MOUSEMOVE, Point(ev.xcrossing.x_root, ev.xcrossing.y_root));
            FInputQueued = true;
        }
        break;
    case FocusIn:
        // Keyboard grabs, by a window manager's shortcuts for instance, send focus events although
        // the focus stays, and NotifyPointer only says that the pointer is inside. Neither changes
        // which window is active.
        if (h && ev.xfocus.mode != NotifyGrab && ev.xfocus.mode != NotifyUngrab && ev.xfocus.detail != NotifyPointer) {
            FFocusLeft = false;
            if (TXWin* w = Find(h); w && w->Ic) XSetICFocus(w->Ic);
            OnFocusIn(h);
        }
        break;
    case FocusOut:
        if (h && ev.xfocus.mode != NotifyGrab && ev.xfocus.mode != NotifyUngrab && ev.xfocus.detail != NotifyPointer &&
            ev.xfocus.detail != NotifyInferior) {
            if (TXWin* w = Find(h); w && w->Ic) XUnsetICFocus(w->Ic);
            FFocusLeft = true;
        }
        break;
    case SelectionRequest:
        AnswerSelection(ev.xselectionrequest);
        break;
    case SelectionClear:
        if (XAtom(ev.xselectionclear.selection) == FClipboard) FOwnsClipboard = false;
        break;
    case MappingNotify:
        XRefreshKeyboardMapping(&ev.xmapping);
        break;
    default:
        break;
    }
}

void TX11Presenter::OnKey(XKeyEvent& ev, bool down) {
    if (!down) {
        // A release uses the key stored at the press, not the present symbol, which may differ
        // when Shift or the layout changed in between. Presses that queued characters alone left
        // no entry and get no release.
        auto it = FKeysDown.find(ev.keycode);
        if (it != FKeysDown.end()) {
            QueueKeyInput(it->second, false);
            FKeysDown.erase(it);
            FInputQueued = true;
        }
        return;
    }
    KeySym sym = NoSymbol;
    String text;
    char buffer[64];
    const TXWin* w = Find(HandleOf(ev.window));
    if (w && w->Ic) {
        Status status = 0;
        std::vector<char> big;
        int n = Xutf8LookupString(w->Ic, &ev, buffer, int(sizeof buffer), &sym, &status);
        const char* bytes = buffer;
        if (status == XBufferOverflow) {
            big.resize(std::size_t(n));
            n = Xutf8LookupString(w->Ic, &ev, big.data(), n, &sym, &status);
            bytes = big.data();
        }
        // The status says which results are valid: text or sym is used only when it names them.
        if (status == XLookupChars || status == XLookupBoth) text = Utf8ToString(std::string_view(bytes, std::size_t(n)));
        if (status != XLookupKeySym && status != XLookupBoth) sym = NoSymbol;
    } else {
        const int n = XLookupString(&ev, buffer, int(sizeof buffer), &sym, nullptr);
        text = Latin1ToString(buffer, n);
    }
    TX11KeyModifiers mods;
    mods.Shift = GetAsyncKeyState(VK_SHIFT) < 0;
    mods.Control = GetAsyncKeyState(VK_CONTROL) < 0;
    mods.Alt = GetAsyncKeyState(VK_MENU) < 0;
    mods.CapsLock = (ev.state & LockMask) != 0;
    mods.NumLock = FNumLockMask && (ev.state & FNumLockMask) != 0;
    const KeySym base = XLookupKeysym(&ev, 0);
    const TX11KeyPress press = TranslateX11KeyPress(Cardinal(base), Cardinal(sym), text, mods);
    if (press.Key) {
        QueueKeyInput(press.Key, true);
        FKeysDown[ev.keycode] = press.Key;
        FInputQueued = true;
    }
    for (Char c : press.Chars) {
        QueueCharInput(c);
        FInputQueued = true;
    }
}

void TX11Presenter::OnButton(const XButtonEvent& ev, bool down) {
    const HWND h = HandleOf(ev.window);
    const TPoint pt{ev.x_root, ev.y_root};
    UINT msg = 0;
    SmallInt wheel = 0;
    switch (ev.button) {
    case Button1: msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case Button2: msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    case Button3: msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    // X reports a wheel step as a press and release of one of buttons 4 to 7. The press counts as
    // one step of 120; the release leaves msg 0 and is dropped.
    case Button4: msg = down ? WM_MOUSEWHEEL : 0; wheel = 120; break;
    case Button5: msg = down ? WM_MOUSEWHEEL : 0; wheel = -120; break;
    case 6: msg = down ? WM_MOUSEHWHEEL : 0; wheel = -120; break;
    case 7: msg = down ? WM_MOUSEHWHEEL : 0; wheel = 120; break;
    default: break;
    }
    if (!msg) return;
    // What the server shows on top is what was clicked: the window layer's
    // z-order follows (without stealing the mouse from a capture).
    const TXWin* w = Find(h);
    if (down && !wheel && w && w->Info.Kind != fkPopup && !GetCapture() && !FOrder.empty() && FOrder.front() != h) {
        SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    QueueMouseInput(msg, pt, wheel);
    FInputQueued = true;
}

// The window manager moved or resized a window: the window layer follows.
void TX11Presenter::OnConfigure(const XConfigureEvent& ev) {
    const HWND h = HandleOf(ev.window);
    TXWin* w = Find(h);
    if (!w || w->Info.Kind == fkPopup) return;
    int x = ev.x, y = ev.y;
    // A window manager's synthetic event holds root coordinates. A real one is relative to the
    // parent, often the manager's frame, so the server is asked for the position.
    if (!ev.send_event) {
        XWindow child = 0;
        XTranslateCoordinates(FDpy, ev.window, FRoot, 0, 0, &x, &y, &child);
    }
    const TRect now = Bounds(x, y, ev.width, ev.height);
    if (now == w->XRect) return;
    // Stored before SetWindowPos, so that Place finds the X window where it wants it and sends no
    // request back.
    w->XRect = now;
    const TPresentedWindow& info = w->Info;
    TRect bounds = now;
    if (info.Kind == fkFramed) {
        // Adds the frame widths back around the new client area. With Bounds (100, 100, 500, 400)
        // and Client (104, 126, 496, 396), a report of (204, 226, 596, 496) gives (200, 200, 600,
        // 500): a move alone, so SWP_NOSIZE is set below.
        bounds = Rect(now.Left - (info.Client.Left - info.Bounds.Left), now.Top - (info.Client.Top - info.Bounds.Top),
                      now.Right + (info.Bounds.Right - info.Client.Right),
                      now.Bottom + (info.Bounds.Bottom - info.Client.Bottom));
    }
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (bounds.TopLeft() == info.Bounds.TopLeft()) flags |= SWP_NOMOVE;
    if (bounds.Width() == info.Bounds.Width() && bounds.Height() == info.Bounds.Height()) flags |= SWP_NOSIZE;
    if ((flags & SWP_NOMOVE) && (flags & SWP_NOSIZE)) return;
    SetWindowPos(h, nullptr, bounds.Left, bounds.Top, bounds.Width(), bounds.Height(), flags);
}

// Caps Lock and Num Lock as the display has them.
void TX11Presenter::SyncLockKeys() {
    XWindow root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    // Fails when the pointer is on another screen; the lock state then stays as it was.
    if (!XQueryPointer(FDpy, FRoot, &root, &child, &rx, &ry, &wx, &wy, &mask)) return;
    Byte state[256];
    GetKeyboardState(state);
    // Bit 0 is the toggle state; the other bits, with 0x80 for a key held down, are kept.
    auto toggle = [&](Word vk, bool on) { state[vk] = Byte((state[vk] & ~0x01) | (on ? 0x01 : 0)); };
    toggle(VK_CAPITAL, (mask & LockMask) != 0);
    toggle(VK_NUMLOCK, FNumLockMask && (mask & FNumLockMask) != 0);
    SetKeyboardState(state);
}

void TX11Presenter::OnFocusIn(HWND h) {
    SyncLockKeys();
    HWND target = h;
    if (!IsWindowEnabled(h)) {
        // A window with a modal form over it hands the focus to that form.
        target = GetWindow(h, GW_ENABLEDPOPUP);
        if (const TXWin* popup = Find(target)) {
            XRaiseWindow(FDpy, popup->Id);
            XSetInputFocus(FDpy, popup->Id, RevertToParent, CurrentTime);
        }
    }
    if (target && GetActiveWindow() != target) {
        SetActiveWindow(target);
    }
}

// The focus went to another program: keys held are let go, the program is inactive.
void TX11Presenter::Deactivated() {
    // Their releases will go to the other program, so without this the window layer would go on
    // holding the keys as down.
    for (auto& [code, vk] : FKeysDown) QueueKeyInput(vk, false);
    if (!FKeysDown.empty()) FInputQueued = true;
    FKeysDown.clear();
    if (GetActiveWindow()) {
        SetActiveWindow(nullptr);
    }
}

// ---- the clipboard

bool TX11Presenter::WaitForEvent(XEvent& ev, int type, XTime deadlineMs, XAtom property) {
    // Takes events of the helper window alone and of one type; others stay queued for Pump, so no
    // input is handled in the middle of a clipboard call.
    for (;;) {
        while (XCheckTypedWindowEvent(FDpy, FHelper, type, &ev)) {
            if (type != PropertyNotify) return true;
            if (XAtom(ev.xproperty.atom) == property && ev.xproperty.state == PropertyNewValue) return true;
        }
        const UInt64 now = Clock::Milliseconds();
        if (now >= deadlineMs) return false;
        pollfd fd{ConnectionNumber(FDpy), POLLIN, 0};
        poll(&fd, 1, int(std::min<UInt64>(deadlineMs - now, 50)));
    }
}

// Asks the clipboard's owner for its text as UTF-8, waiting a bounded time.
TFetch TX11Presenter::FetchClipboardText(std::string& text) {
    XDeleteProperty(FDpy, FHelper, FTransfer);
    XConvertSelection(FDpy, FClipboard, FUtf8, FTransfer, FHelper, CurrentTime);
    XFlush(FDpy);
    XEvent ev;
    const UInt64 deadline = Clock::Milliseconds() + 500;
    if (!WaitForEvent(ev, SelectionNotify, deadline)) return TFetch::TimedOut;
    // A notify without a property is the owner's refusal, for example when it has no text to give.
    if (ev.xselection.property == 0) return TFetch::Refused;
    auto read = [&](XAtom& type, std::string& into) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool ok = XGetWindowProperty(FDpy, FHelper, FTransfer, 0, LONG_MAX / 4, True, AnyPropertyType, &type,
                                           &format, &count, &after, &data) == Success;
        if (ok && data && format == 8) into.append(reinterpret_cast<const char*>(data), count);
        if (data) XFree(data);
        return ok ? count : 0ul;
    };
    XAtom type = 0;
    std::string first;
    read(type, first);
    if (type == FIncr) {
        // Sent in pieces: each new value of the property is the next piece; an empty one ends it.
        const UInt64 incrDeadline = Clock::Milliseconds() + 3000;
        for (;;) {
            if (!WaitForEvent(ev, PropertyNotify, incrDeadline, FTransfer)) return TFetch::TimedOut;
            XAtom pieceType = 0;
            if (read(pieceType, text) == 0) break;
        }
        return TFetch::Text;
    }
    if (type != FUtf8 && type != XA_STRING) return TFetch::Refused;
    // STRING is Latin-1 by the X conventions, so it is converted; UTF8_STRING is taken as it came.
    text = type == XA_STRING ? StringToUtf8(Latin1ToString(first.data(), int(first.size()))) : first;
    return TFetch::Text;
}

// Before the program reads its clipboard: what another program copied on
// the desktop since comes in (text only; anything else empties the store).
void TX11Presenter::ImportClipboard() {
    if (FSyncingClipboard) return;
    // What the program itself put on the clipboard last is newer than the desktop's.
    if (GetClipboardSequenceNumber() != FSeenSequence) {
        PublishClipboard();
        return;
    }
    const XWindow owner = XGetSelectionOwner(FDpy, FClipboard);
    // No owner means nothing to import, and the helper as owner means the desktop holds our own
    // text.
    if (!owner || owner == FHelper) return;
    std::string utf8;
    const TFetch got = FetchClipboardText(utf8);
    if (got == TFetch::TimedOut) return;
    FSyncingClipboard = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FSyncingClipboard};
    try {
        TClipboard* clip = Clipboard();
        if (got == TFetch::Text) {
            const String text = Utf8ToString(utf8);
            if (!clip->HasFormat(CF_UNICODETEXT) || clip->GetAsText() != text) clip->SetAsText(text);
        } else if (clip->GetFormatCount() > 0) {
            clip->Clear();
        }
    } catch (const Exception&) {
        // The clipboard is held open elsewhere: the store stays as it is.
    }
    // Remembers the number after the import, or PublishClipboard would take the imported text for
    // the program's own and claim the clipboard.
    FSeenSequence = GetClipboardSequenceNumber();
}

// After the program changed its clipboard: its text goes to the desktop.
void TX11Presenter::PublishClipboard() {
    const DWORD seq = GetClipboardSequenceNumber();
    if (seq == FSeenSequence || FSyncingClipboard) return;
    FSyncingClipboard = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FSyncingClipboard};
    bool hasText = false;
    String text;
    try {
        TClipboard* clip = Clipboard();
        hasText = clip->HasFormat(CF_UNICODETEXT);
        if (hasText) text = clip->GetAsText();
    } catch (const Exception&) {
        return; // held open: try again at the next wait
    }
    // Set only now: the early return above must leave the numbers different, so that a later call
    // reads again.
    FSeenSequence = seq;
    if (hasText) {
        FOwnText = StringToUtf8(text);
        XSetSelectionOwner(FDpy, FClipboard, FHelper, CurrentTime);
        // Another program may have taken the selection meanwhile, so the server is asked who owns
        // it now.
        FOwnsClipboard = XGetSelectionOwner(FDpy, FClipboard) == FHelper;
    } else if (FOwnsClipboard) {
        XSetSelectionOwner(FDpy, FClipboard, 0, CurrentTime);
        FOwnsClipboard = false;
        FOwnText.clear();
    }
}

// The reply is sent in every case; its property stays 0, a refusal, unless a branch below has
// written the data. Without a reply the other program would be left waiting.
void TX11Presenter::AnswerSelection(const XSelectionRequestEvent& req) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = FDpy;
    reply.requestor = req.requestor;
    reply.selection = req.selection;
    reply.target = req.target;
    reply.time = req.time;
    reply.property = 0;
    // Older clients leave the property out; by convention the target's name serves instead.
    const XAtom property = req.property ? req.property : req.target;
    if (XAtom(req.selection) == FClipboard && FOwnsClipboard) {
        if (XAtom(req.target) == FTargets) {
            const XAtom targets[] = {FTargets, FUtf8};
            XChangeProperty(FDpy, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), 2);
            reply.property = property;
        } else if (XAtom(req.target) == FUtf8) {
            // Limits count 4-byte units, and 64 bytes are set aside for the rest of the request:
            // with 65535 units a text must be shorter than 65535 * 4 - 64 = 262076 bytes. The
            // extended limit is 0 where the server has no big requests.
            long limit = XExtendedMaxRequestSize(FDpy);
            if (!limit) limit = XMaxRequestSize(FDpy);
            // Larger texts would need the incremental protocol: refused.
            if (long(FOwnText.size()) < limit * 4 - 64) {
                XChangeProperty(FDpy, req.requestor, property, FUtf8, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(FOwnText.data()), int(FOwnText.size()));
                reply.property = property;
            }
        }
    }
    XSendEvent(FDpy, req.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(FDpy);
}

// ---- checks

void TX11Presenter::SnapshotScreen(const String& fileName) {
    XSync(FDpy, False);
    const TRect screen = ScreenRect();
    XImage* img = XGetImage(FDpy, FRoot, 0, 0, unsigned(screen.Width()), unsigned(screen.Height()), AllPlanes, ZPixmap);
    if (!img) throw EDisplayError(SCannotReadScreen);
    // The root's pixels follow the default visual, which may differ from the FVisual of our
    // windows.
    Visual* rootVisual = DefaultVisual(FDpy, FScreen);
    const TChannel r = ChannelOf(rootVisual->red_mask), g = ChannelOf(rootVisual->green_mask),
                   b = ChannelOf(rootVisual->blue_mask);
    TSurface out(screen.Width(), screen.Height());
    TPixelView v = out.PixelView();
    for (Integer y = 0; y < v.Height; ++y) {
        std::uint32_t* row = v.Row(y);
        for (Integer x = 0; x < v.Width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            row[x] = 0xFF000000u | (TakeChannel(p, r) << 16) | (TakeChannel(p, g) << 8) | TakeChannel(p, b);
        }
    }
    XDestroyImage(img);
    out.Changed();
    out.SaveToPNG(fileName);
}

// Sends synthetic key events to the window's own X window, so the text takes the path of real
// typing through Pump, Handle and OnKey. Characters are passed over when the layout has no key for
// them or has them at neither the plain nor the Shift level.
void TX11Presenter::SendTyping(HWND window, const String& text) {
    const TXWin* w = Find(GetAncestor(window, GA_ROOT));
    if (!w) throw EInvalidOperation(SInvalidWindowHandle);
    auto send = [&](KeyCode code, unsigned state, bool down) {
        XKeyEvent ev{};
        ev.type = down ? KeyPress : KeyRelease;
        ev.display = FDpy;
        ev.window = w->Id;
        ev.root = FRoot;
        ev.time = CurrentTime;
        ev.x = ev.y = 1;
        ev.x_root = w->XRect.Left + 1;
        ev.y_root = w->XRect.Top + 1;
        ev.state = state;
        ev.keycode = code;
        ev.same_screen = True;
        XSendEvent(FDpy, w->Id, True, down ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&ev));
    };
    const KeyCode shift = XKeysymToKeycode(FDpy, XK_Shift_L);
    for (Char c : text) {
        // Latin-1 characters are their own keysyms; others use the Unicode range, so U+20AC
        // becomes 0x010020AC.
        KeySym sym = c < 0x100 ? KeySym(c) : KeySym(0x01000000 | c);
        if (c == u'\r' || c == u'\n') sym = XK_Return;
        if (c == u'\t') sym = XK_Tab;
        if (c == u'\b') sym = XK_BackSpace;
        const KeyCode code = XKeysymToKeycode(FDpy, sym);
        if (!code) continue;
        // For 'A' the plain level holds XK_a, so Shift is needed, and the next test confirms that
        // it gives XK_A.
        const bool shifted = XkbKeycodeToKeysym(FDpy, code, 0, 0) != sym;
        if (shifted && XkbKeycodeToKeysym(FDpy, code, 0, 1) != sym) continue;
        // An event's state shows the modifiers before it, so Shift goes down with 0 and up with
        // ShiftMask.
        if (shifted) send(shift, 0, true);
        send(code, shifted ? ShiftMask : 0, true);
        send(code, shifted ? ShiftMask : 0, false);
        if (shifted) send(shift, ShiftMask, false);
    }
    XFlush(FDpy);
}

TX11Presenter& Running() {
    if (!gX11) throw EInvalidOperation(SPresenterNotRunning);
    return *gX11;
}

} // namespace

// ---- keys

Word KeySymToVirtualKey(Cardinal keySym) {
    // The ranges are contiguous on both sides, so the offset carries over: XK_q and XK_Q both give
    // 'Q', and XK_F5 gives VK_F5. 0 means that no virtual key fits.
    const KeySym s = keySym;
    if (s >= XK_a && s <= XK_z) return Word('A' + (s - XK_a));
    if (s >= XK_A && s <= XK_Z) return Word('A' + (s - XK_A));
    if (s >= XK_0 && s <= XK_9) return Word('0' + (s - XK_0));
    if (s >= XK_KP_0 && s <= XK_KP_9) return Word(VK_NUMPAD0 + (s - XK_KP_0));
    if (s >= XK_F1 && s <= XK_F24) return Word(VK_F1 + (s - XK_F1));
    for (const TKeySymVk& k : kKeys)
        if (k.Sym == s) return k.Vk;
    return 0;
}

TX11KeyPress TranslateX11KeyPress(Cardinal baseKeySym, Cardinal keySym, const String& text,
                                  const TX11KeyModifiers& modifiers) {
    TX11KeyPress out;
    // Keypad keys mean what Num Lock makes of them; other keys are named by
    // their plain symbol, whatever the modifiers make them type.
    Word vk = IsKeypadSym(keySym) ? KeySymToVirtualKey(keySym) : KeySymToVirtualKey(baseKeySym);
    // A plain symbol outside the tables, of a non-Latin layout for instance, leaves the symbol
    // typed as the second try.
    if (!vk) vk = KeySymToVirtualKey(keySym);
    out.Key = vk;
    if (text.empty() || IsControlText(text)) return out;
    // With Ctrl or Alt a key is a command, not typing.
    if (vk && (modifiers.Control || modifiers.Alt)) return out;
    Byte state[256] = {};
    if (modifiers.Shift) state[VK_SHIFT] = 0x80;
    if (modifiers.Control) state[VK_CONTROL] = 0x80;
    if (modifiers.Alt) state[VK_MENU] = 0x80;
    if (modifiers.CapsLock) state[VK_CAPITAL] = 0x01;
    if (modifiers.NumLock) state[VK_NUMLOCK] = 0x01;
    // Asks which character the key would give by itself under these modifiers. If that is the
    // text, the key is enough. Where AltGr with Q types '@' and the key alone would give 'q', Key
    // becomes 0 and '@' goes out as a character. A key without a character of its own keeps Key
    // and sends the text too.
    const Char typed = vk ? KeyToChar(vk, state) : Char(0);
    if (typed && text.size() == 1 && text[0] == typed) return out; // the key types it by itself
    if (typed) out.Key = 0; // the key would type something else here
    out.Chars = text;
    return out;
}

// ---- running

void RunX11(const std::function<void()>& mainLoop, const String& displayName) {
    if (gX11) throw EInvalidOperation(SPresenterRunning);
    auto presenter = std::make_unique<TX11Presenter>();
    presenter->Open(displayName);
    TX11Presenter* p = presenter.get();
    gX11 = p;
    // Stands before the hooks are installed, so an exception from here on undoes them too. The
    // hooks go before Close, as they call into the presenter, and the destructor's own Close then
    // finds nothing left to do.
    struct TTearDown {
        std::unique_ptr<TX11Presenter>& Presenter;
        ~TTearDown() {
            SetMessageWaiter(nullptr);
            SetShellOpener(nullptr);
            SetClipboardRefresh(nullptr);
            SetPresenter(nullptr);
            SetMonitors({});
            Presenter->Close();
            gX11 = nullptr;
        }
    } tearDown{presenter};

    Clock::UseReal();
    SetMonitors({TMonitorSetup{p->ScreenRect(), p->WorkArea()}});
    SetPresenter(p);
    SetMessageWaiter([p](UInt64 timeoutMs) { return p->Wait(timeoutMs); });
    SetShellOpener(&OpenOnDesktop);
    SetClipboardRefresh([p] { p->ImportClipboard(); });
    p->SyncLockKeys();
    // The first showing: SetPresenter emptied the memory, so this creates an X window for each
    // visible top-level window, and Flush below fills them before the main loop starts.
    PresentChanges();
    p->PublishClipboard();
    p->Flush();
    mainLoop();
}

bool X11Running() { return gX11 != nullptr; }

void SnapshotX11Screen(const String& fileName) {
    TX11Presenter& p = Running();
    // Brings the X windows and their pixels up to date, as Wait would, since the picture is read
    // from the server's screen.
    PresentChanges();
    p.Flush();
    p.SnapshotScreen(fileName);
}

void SendX11Typing(HWND window, const String& text) {
    TX11Presenter& p = Running();
    PresentChanges(); // the window's X window exists from here on
    p.SendTyping(window, text);
}

} // namespace velmora

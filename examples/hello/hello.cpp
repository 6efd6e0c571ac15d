// The smallest program on the window layer: one top-level window that paints
// a greeting and a rectangle and echoes the keys typed into it.
//
//   hello                          on the X display ($DISPLAY); Esc or the close button ends it
//   hello --headless OUT.png [TEXT]
//                                  no display: types TEXT as key presses, writes the screen to OUT.png
//   hello --x11-snapshot OUT.png [TEXT]
//                                  on the X display: types TEXT through the display server,
//                                  then reads the screen back into OUT.png and ends
#include "platform/graphics/canvas.h"
#include "platform/graphics/color.h"
#include "platform/host/headless.h"
#include "platform/host/x11.h"
#include "platform/rtl/format.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/caret.h"
#include "platform/windows/geometry.h"
#include "platform/windows/input.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/queue.h"
#include "platform/windows/timers.h"
#include "platform/windows/window.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace velmora;

namespace {

constexpr UINT_PTR kSnapshotTimer = 1;

String gTyped;
Word gLastKey = 0;
String gSnapshotFile; // --x11-snapshot: where the screen goes before the program ends

void Paint(HWND h) {
    TPaintStruct ps;
    HDC dc = BeginPaint(h, ps);
    TRect client;
    GetClientRect(h, client);
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.GetBrush()->SetColor(clWhite);
    canvas.FillRect(client);

    canvas.GetPen()->SetColor(clNavy);
    canvas.GetPen()->SetWidth(3);
    canvas.GetBrush()->SetColor(clYellow);
    canvas.Rectangle(20, 20, 220, 110);

    canvas.GetFont()->SetName(u"Liberation Sans");
    canvas.GetFont()->SetSize(16);
    canvas.GetFont()->SetColor(clNavy);
    canvas.GetBrush()->SetStyle(bsClear);
    canvas.TextOut(36, 50, u"Hello, Velmora");

    canvas.GetFont()->SetSize(12);
    canvas.GetFont()->SetColor(clBlack);
    const String typed = u"Typed: " + gTyped;
    canvas.TextOut(20, 135, typed);
    SetCaretPos(20 + canvas.TextWidth(typed) + 1, 135);
    canvas.TextOut(20, 165, Format(u"Last key: %d", {Integer(gLastKey)}));
    canvas.SetHandle(nullptr);
    EndPaint(h, ps);
}

LRESULT HelloProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT:
        Paint(h);
        return 0;
    case WM_KEYDOWN:
        gLastKey = Word(wp);
        if (wp == VK_ESCAPE) DestroyWindow(h);
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_CHAR:
        if (wp == 8) {
            if (!gTyped.empty()) gTyped.pop_back();
        } else if (wp >= 32) {
            gTyped.push_back(Char(wp));
        }
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS:
        CreateCaret(h, nullptr, 2, 18);
        ShowCaret(h);
        return 0;
    case WM_KILLFOCUS:
        DestroyCaret();
        return 0;
    case WM_TIMER:
        if (wp == kSnapshotTimer) {
            KillTimer(h, kSnapshotTimer);
            SnapshotX11Screen(gSnapshotFile);
            DestroyWindow(h);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

HWND MakeWindow() {
    TWndClass wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WndProcPointer(&HelloProc);
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    wc.lpszClassName = u"HelloWindow";
    RegisterClass(wc);
    return CreateWindowEx(0, u"HelloWindow", u"Hello, Velmora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 60, 420, 260,
                          nullptr, 0, nullptr, nullptr);
}

int MessageLoop() {
    TMsg m;
    BOOL got;
    while ((got = GetMessage(m, nullptr, 0, 0)) > 0) {
        TranslateMessage(m);
        DispatchMessage(m);
    }
    return 0;
}

// Types text as the keyboard would: the key of each character (with Shift
// when it needs it), or the character itself when no key types it.
void TypeKeys(const String& text) {
    for (Char c : text) {
        const SHORT scan = VkKeyScan(c);
        if (scan == -1) {
            QueueCharInput(c);
            continue;
        }
        const Word vk = Word(scan & 0xFF);
        const bool shift = (scan & 0x100) != 0;
        if (shift) QueueKeyInput(VK_SHIFT, true);
        QueueKeyInput(vk, true);
        QueueKeyInput(vk, false);
        if (shift) QueueKeyInput(VK_SHIFT, false);
    }
}

int Usage() {
    std::fprintf(stderr, "usage: hello [--headless OUT.png [TEXT] | --x11-snapshot OUT.png [TEXT]]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!mode.empty() && mode != "--headless" && mode != "--x11-snapshot") return Usage();
    if (!mode.empty() && argc < 3) return Usage();
    const String out = argc > 2 ? Utf8ToString(argv[2]) : String();
    try {
        if (mode == "--headless") {
            const HWND h = MakeWindow();
            TypeKeys(argc > 3 ? Utf8ToString(argv[3]) : u"Hello, headless!");
            MessageLoop(); // ends when nothing is left to do
            SnapshotScreen(out);
            DestroyWindow(h);
            return 0;
        }
        RunX11([&] {
            const HWND h = MakeWindow();
            if (mode == "--x11-snapshot") {
                gSnapshotFile = out;
                SendX11Typing(h, argc > 3 ? Utf8ToString(argv[3]) : u"Hello, X11!");
                SetTimer(h, kSnapshotTimer, 800);
            }
            MessageLoop();
        });
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "hello: %s\n", e.what());
        return 1;
    }
}

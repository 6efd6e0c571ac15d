/*
 * Takes messages off the queue one at a time, offers keys to a control first and dispatches the
 * rest. ProcessMessage is the core that HandleMessage and ProcessMessages repeat or wait around.
 * The quit flag, the last exception and its handler live in one static TLoopState, reached through
 * State().
 */
#include "platform/controls/messageloop.h"

#include "platform/controls/wincontrol.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/focus.h"
#include "platform/windows/queue.h"

#include <typeinfo>

namespace velmora {

namespace {

struct TLoopState {
    bool Terminated = false;
    TExceptionEvent OnException;
    String LastClass;
    String LastMessage;
};

TLoopState& State() {
    static TLoopState s;
    return s;
}

String TypeName(const std::exception& e) {
    // The unqualified class name out of the mangled type name
    // (N7velmora6EAbortE gives EAbort).
    const std::string n = typeid(e).name();
    std::string last;
    // Reads each length and the name after it, keeping the last: 7 gives velmora, 6 gives EAbort,
    // and other letters are skipped.
    for (size_t p = 0; p < n.size();) {
        if (n[p] < '0' || n[p] > '9') {
            ++p;
            continue;
        }
        size_t len = 0;
        while (p < n.size() && n[p] >= '0' && n[p] <= '9') len = len * 10 + size_t(n[p++] - '0');
        last = n.substr(p, len);
        p += len;
    }
    return Utf8ToString(last.empty() ? n : last);
}

} // namespace

bool IsKeyMsg(TMsg& Msg) {
    if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
    // A window holding the capture gets the key directly, without the search for a control.
    HWND wnd = GetCapture();
    if (!wnd) {
        wnd = Msg.hwnd;
        // The nearest window with a control: the others do not know CN_.
        while (wnd && !FindControl(wnd)) wnd = GetParent(wnd);
        if (!wnd) return false;
    }
    return SendMessage(wnd, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

bool ProcessMessage(TMsg& Msg) {
    if (!PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (Msg.message == WM_QUIT) {
        State().Terminated = true;
        return true;
    }
    try {
        if (!IsKeyMsg(Msg)) {
            TranslateMessage(Msg);
            DispatchMessage(Msg);
        }
    } catch (...) {
        HandleException(nullptr);
    }
    return true;
}

bool HandleMessage() {
    TMsg msg;
    if (ProcessMessage(msg)) return true;
    // True here means only that waiting succeeded; the message is handled on the next call.
    return WaitMessage() != FALSE;
}

void ProcessMessages() {
    TMsg msg;
    while (ProcessMessage(msg)) {
    }
}

bool Terminated() { return State().Terminated; }
// Terminated() stays false until ProcessMessage takes the resulting WM_QUIT off the queue.
void Terminate() { PostQuitMessage(0); }

void HandleException(TObject* Sender) {
    TLoopState& s = State();
    String cls;
    String text;
    try {
        // Rethrows the exception in flight to sort it by type; with none in flight, this ends the
        // program.
        throw;
    } catch (const EAbort&) {
        return;
    } catch (const Exception& e) {
        cls = TypeName(e);
        text = e.Message();
    } catch (const std::exception& e) {
        cls = TypeName(e);
        text = Utf8ToString(e.what());
    }
    s.LastClass = cls;
    s.LastMessage = text;
    if (s.OnException) s.OnException(Sender, cls, text);
}

void SetOnException(TExceptionEvent Handler) { State().OnException = std::move(Handler); }
String LastExceptionClass() { return State().LastClass; }
String LastExceptionMessage() { return State().LastMessage; }

// Also drops the OnException handler, which must then be set again.
void ResetMessageLoop() { State() = TLoopState{}; }

} // namespace velmora

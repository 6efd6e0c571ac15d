// A fixture for window-layer tests: windows of a class whose procedure logs
// every message (with the window's test name) and runs per-message handlers
// a test installs, then the default procedure.
#pragma once

#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/input.h"
#include "platform/windows/paint.h"
#include "platform/windows/queue.h"
#include "platform/windows/window.h"
#include "tests/support/fixture.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace velmora::test {

struct TLogged {
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
};

// A handler answers the message itself by setting `handled`.
using THandler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, bool& handled)>;

class WindowTest : public VelmoraTest {
public:
    // The logging class's window procedure.
    static LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

protected:
    void SetUp() override;
    void TearDown() override;

    // A window of the logging class ("TestWnd", CS_DBLCLKS; "TestWndPlain" without).
    HWND Make(const std::string& name, DWORD style, TRect bounds, HWND parent = nullptr, DWORD exStyle = 0,
              const String& cls = u"TestWnd");
    void On(HWND h, UINT msg, THandler handler);
    // The same handler for every window.
    void OnAny(UINT msg, THandler handler);

    // "name:WM_X" for every logged message of the given kinds, in order.
    std::vector<std::string> Trace(std::initializer_list<UINT> msgs) const;
    std::vector<TLogged> Logged(HWND h, UINT msg) const;
    std::size_t Count(HWND h, UINT msg) const { return Logged(h, msg).size(); }
    void ClearLog() { FLog.clear(); }

    // Takes and dispatches messages until none is left (fails the test after
    // a thousand, which means a message keeps coming back).
    void Pump();

    std::string NameOf(HWND h) const;

    std::vector<TLogged> FLog;
    std::map<HWND, std::string> FNames;
    std::map<std::pair<HWND, UINT>, THandler> FHandlers;
    std::map<UINT, THandler> FAnyHandlers;
    static WindowTest* Current;
};

std::string MessageName(UINT msg);

} // namespace velmora::test

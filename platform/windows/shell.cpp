/*
 * Keeps in-memory logs of beeps and shell opens, which callers read back through const references.
 * An open request is logged first and then offered to the installed opener, whose answer decides
 * the result; with no opener the request counts as opened.
 */
#include "platform/windows/shell.h"

#include "platform/rtl/clock.h"
#include "platform/windows/window_internal.h"

namespace velmora {

namespace {

struct TShellState {
    std::vector<TBeepRecord> Beeps;
    std::vector<TShellExecuteRecord> Opens;
    TShellOpener Opener;
};

TShellState& State() {
    static TShellState s;
    return s;
}

} // namespace

namespace wnd_detail {

void ResetShell() {
    State().Beeps.clear();
    State().Opens.clear();
}

} // namespace wnd_detail

BOOL MessageBeep(UINT type) {
    State().Beeps.push_back({type, GetTickCount()});
    return TRUE;
}

void Beep() { MessageBeep(MB_OK); }

const std::vector<TBeepRecord>& BeepsHeard() { return State().Beeps; }

Integer BeepCount() { return Integer(State().Beeps.size()); }

HINSTANCE ShellExecute(HWND hWnd, const String& operation, const String& file, const String& parameters,
                       const String& directory, Integer showCmd) {
    // The handle type merely carries a status number here and points to nothing. An empty file
    // name returns before anything is logged.
    if (file.empty()) return reinterpret_cast<HINSTANCE>(std::intptr_t(SE_ERR_FNF));
    TShellExecuteRecord r{hWnd, operation, file, parameters, directory, showCmd};
    State().Opens.push_back(r);
    // Logged already at this point, so a refused request still shows up in the records.
    if (State().Opener && !State().Opener(r)) return reinterpret_cast<HINSTANCE>(std::intptr_t(SE_ERR_ACCESSDENIED));
    return reinterpret_cast<HINSTANCE>(std::intptr_t(42));
}

const std::vector<TShellExecuteRecord>& ShellExecutesRecorded() { return State().Opens; }

void SetShellOpener(TShellOpener opener) { State().Opener = std::move(opener); }

} // namespace velmora

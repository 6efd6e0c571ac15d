// Outside effects that tests record instead of making: beeps and shell
// opens. A presenter may install an opener that really opens a document.
#pragma once

#include "platform/windows/messages.h"

#include <functional>
#include <vector>

namespace velmora {

// ---- message box kinds (also the kinds of beep)
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_DEFBUTTON1 = 0x00000000;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;
inline constexpr UINT MB_APPLMODAL = 0x00000000;
inline constexpr UINT MB_SYSTEMMODAL = 0x00001000;
inline constexpr UINT MB_TASKMODAL = 0x00002000;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
inline constexpr UINT MB_ICONMASK = 0x000000F0;
inline constexpr UINT MB_SIMPLEBEEP = 0xFFFFFFFF;

inline constexpr Integer IDOK = 1;
inline constexpr Integer IDCANCEL = 2;
inline constexpr Integer IDABORT = 3;
inline constexpr Integer IDRETRY = 4;
inline constexpr Integer IDIGNORE = 5;
inline constexpr Integer IDYES = 6;
inline constexpr Integer IDNO = 7;
inline constexpr Integer IDCLOSE = 8;
inline constexpr Integer IDHELP = 9;

// ---- beeps
struct TBeepRecord {
    UINT Kind = 0;   // MB_OK, MB_ICON..., MB_SIMPLEBEEP
    DWORD Time = 0;  // GetTickCount when heard
};

BOOL MessageBeep(UINT type);
// The run-time library's beep: MessageBeep(MB_OK).
void Beep();
// Every beep since the last reset, oldest first.
const std::vector<TBeepRecord>& BeepsHeard();
Integer BeepCount();

// ---- shell
inline constexpr Integer SE_ERR_FNF = 2;
inline constexpr Integer SE_ERR_ACCESSDENIED = 5;

struct TShellExecuteRecord {
    HWND Wnd = nullptr;
    String Operation;
    String File;
    String Parameters;
    String Directory;
    Integer ShowCmd = 0;
};

// Records the request and, when an opener is installed, hands it over.
// Answers a value above 32 on success (as the platform), SE_ERR_ACCESSDENIED
// when the opener refuses and SE_ERR_FNF for an empty file.
HINSTANCE ShellExecute(HWND hWnd, const String& operation, const String& file, const String& parameters,
                       const String& directory, Integer showCmd);
const std::vector<TShellExecuteRecord>& ShellExecutesRecorded();

// The presenter's opener: answers whether it opened the document.
using TShellOpener = std::function<bool(const TShellExecuteRecord& request)>;
void SetShellOpener(TShellOpener opener);

} // namespace velmora

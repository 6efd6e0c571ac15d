// TApplication: the program's message loop and its settings, and the global
// Application object.
//
// The loop takes messages from the thread's queue (queue.h): the message
// filters the control layer registers (keys, dialog keys, hints) and
// OnMessage see each one first, the rest is translated and dispatched.
// Exceptions that reach the loop go to HandleException, which records them
// (tests read the last one) and reports them through OnException or a
// message box. EAbort passes silently.
#pragma once

#include "platform/classes/component.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/window.h"

#include <functional>
#include <vector>

namespace velmora {

class TForm;

using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = std::function<void(TObject* Sender, Exception* E)>;
using TMessageEvent = std::function<void(TMsg& Msg, bool& Handled)>;
// Answers true when it handled the message (no translation, no dispatch).
using TMessageFilter = std::function<bool(TMsg& Msg)>;

// What a hint about to show is made of; the control (CM_HINTSHOW, LParam
// pointing here) and OnShowHint may change any of it. Positions are screen
// coordinates except CursorRect, which is in the hint control's client
// coordinates: moving the mouse out of it counts as moving to another hint.
// Times are milliseconds; 0 means never (hide) or no reshow.
struct THintInfo {
    TControl* HintControl = nullptr;
    TClass HintWindowClass = nullptr; // a THintWindow class
    TPoint HintPos;                   // top-left of the hint window
    Integer HintMaxWidth = 0;         // word-wrap width of the text
    TColor HintColor = 0;
    TRect CursorRect;
    TPoint CursorPos;                 // in HintControl's client coordinates
    Integer ReshowTimeout = 0;        // shows the hint again after this time
    Integer HideTimeout = 0;          // hides the hint after this time
    String HintStr;
    Pointer HintData = nullptr;
};
// Help commands an application hands to its help system.
inline constexpr Word HELP_CONTEXT = 0x0001;
inline constexpr Word HELP_QUIT = 0x0002;
inline constexpr Word HELP_KEY = 0x0101;
inline constexpr Word HELP_COMMAND = 0x0102;
// Data: the context number, or a pointer to the keyword's characters.
// CallHelp false keeps the request from the help system.
using THelpEvent = std::function<bool(Word Command, NativeInt Data, bool& CallHelp)>;

// A request that reached the help system. Nothing opens: the requests are
// kept, oldest first, for the program (and tests) to read.
struct THelpRequest {
    Word Command = 0;
    Integer Context = 0;
    String Keyword;
    String HelpFile;
};

using TShowHintEvent = std::function<void(String& HintStr, bool& CanShow, THintInfo& HintInfo)>;

class TApplication : public TComponent {
    VELMORA_CLASS(TApplication, TComponent)
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    // The application's own window: hidden, top-level, made on first use.
    HWND GetHandle();

    // Handles every message waiting, then returns.
    void ProcessMessages();
    // Handles one message, or idles (OnIdle, then waits) when there is none.
    void HandleMessage();
    // The loop: until Terminate (WM_QUIT). Exceptions go to HandleException.
    // Without a presenter it also ends when the queue is empty and nothing
    // can arrive, as a headless run has nobody to wait for.
    void Run();
    // Ends Run: posts WM_QUIT.
    void Terminate();
    Boolean GetTerminated() const { return FTerminated; }
    Boolean GetRunning() const { return FRunning; }

    // Called inside a catch: handles the exception being caught.
    void HandleException(TObject* Sender);
    // A message box with the exception's message.
    void ShowException(const Exception& E);
    // What HandleException saw last (class name without namespace, message);
    // empty when nothing since ClearLastException.
    Integer GetExceptionCount() const { return FExceptionCount; }
    const String& GetLastExceptionClass() const { return FLastExceptionClass; }
    const String& GetLastExceptionMessage() const { return FLastExceptionMessage; }
    void ClearLastException();

    // A message box owned by the active window; an empty caption is the title.
    Integer MessageBox(const String& Text, const String& Caption, UINT Flags = 0);

    void AddMessageFilter(TMessageFilter Filter);

    // ---- settings
    String GetExeName() const;
    String GetTitle() const;
    void SetTitle(const String& Value);
    // The form whose closing ends the program (set by the control layer).
    TForm* GetMainForm() const { return FMainForm; }
    void SetMainForm(TForm* Value) { FMainForm = Value; }
    // True while one of the application's windows is the active one.
    Boolean GetActive() const { return FActive; }

    // ---- hints (the machinery lives with the controls: platform/controls/apphint.cpp)
    // Off: no hint shows and the hint window is freed.
    Boolean GetShowHint() const { return FShowHint; }
    void SetShowHint(Boolean Value);
    Integer GetHintPause() const { return FHintPause; }
    void SetHintPause(Integer Value) { FHintPause = Value; }
    Integer GetHintShortPause() const { return FHintShortPause; }
    void SetHintShortPause(Integer Value) { FHintShortPause = Value; }
    Integer GetHintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(Integer Value) { FHintHidePause = Value; }
    TColor GetHintColor() const { return FHintColor; }
    void SetHintColor(TColor Value);
    // The hint of what the mouse is over; setting it fires OnHint, or
    // without one hands it to the default hint handler.
    const String& GetHint() const { return FHint; }
    void SetHint(const String& Value);
    // The control layer's handler of hints no OnHint takes (it offers them
    // to the active form's controls, e.g. a status bar showing hints); kept
    // across Reset.
    using THintHandler = void (*)(const String& Hint);
    void SetDefaultHintHandler(THintHandler Handler) { FDefaultHintHandler = Handler; }
    // Hides the hint showing and forgets the hint control: the next hint
    // waits the full HintPause.
    void CancelHint();
    // Hides the hint window but keeps the hint control: a move to another
    // control shows its hint after the short pause.
    void HideHint();
    // Shows the hint of the control at the screen point now, without a pause.
    void ActivateHint(TPoint CursorPos);

    // ---- help
    const String& GetHelpFile() const { return FHelpFile; }
    void SetHelpFile(const String& Value) { FHelpFile = Value; }
    // Asks OnHelp first; unless it clears CallHelp the request goes to the
    // help system. Answers OnHelp's answer, or true when the help system
    // took the request.
    bool HelpCommand(Word Command, NativeInt Data);
    bool HelpContext(Integer Context);
    bool HelpKeyword(const String& Keyword);
    const std::vector<THelpRequest>& GetHelpRequests() const { return FHelpRequests; }
    THelpEvent OnHelp;

    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnHint;
    TShowHintEvent OnShowHint;
    TIdleEvent OnIdle;
    TExceptionEvent OnException;
    TMessageEvent OnMessage;

    // Back to the start state, without the windows it had (the window layer's
    // reset has already taken them). Message filters stay: layers register
    // them once.
    void Reset();

private:
    bool ProcessMessage(TMsg& Msg);
    bool Idle();
    void WndProc(TMessage& Message);
    void RecordException(const String& ClassName, const String& Message);

    HWND FHandle = nullptr;
    TFNWndProc FObjectInstance = nullptr;
    bool FTerminated = false;
    bool FRunning = false;
    bool FActive = false;
    String FTitle;
    TForm* FMainForm = nullptr;
    bool FShowHint = true;
    Integer FHintPause = 500;
    Integer FHintShortPause = 50;
    Integer FHintHidePause = 2500;
    TColor FHintColor;
    String FHint;
    THintHandler FDefaultHintHandler = nullptr;
    std::vector<TMessageFilter> FFilters;
    String FHelpFile;
    std::vector<THelpRequest> FHelpRequests;
    Integer FExceptionCount = 0;
    String FLastExceptionClass;
    String FLastExceptionMessage;
};

// The program's application object; lives as long as the program.
extern TApplication* Application;

} // namespace velmora

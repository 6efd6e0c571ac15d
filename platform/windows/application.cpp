/*
 * Runs the program's message loop and holds its program-wide state, such as title, hint, help
 * requests and the last exception. Run repeats ProcessMessage, which offers a message to
 * OnMessage, then to the filters, and then dispatches it; when the queue is empty, Idle calls
 * OnIdle and waits. WM_QUIT sets FTerminated, which ends Run. Exceptions that leave a pass of the
 * loop go to HandleException, which records them and passes them to OnException or shows them. The
 * application's own window is created when GetHandle is first called.
 */
#include "platform/windows/application.h"

#include "platform/graphics/color.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/focus.h"
#include "platform/windows/queue.h"
#include "platform/windows/services.h"
#include "platform/windows/window.h"

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <typeinfo>

namespace velmora {

namespace {

// "velmora::EInvalidOperation" -> "EInvalidOperation".
String ClassNameOf(const std::type_info& t) {
    int status = 0;
    // The demangler allocates its result with malloc, so it must be released with free. If it
    // fails, the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    std::string s = status == 0 && name ? std::string(name.get()) : std::string(t.name());
    const size_t cut = s.rfind("::");
    if (cut != std::string::npos) s = s.substr(cut + 2);
    return Utf8ToString(s);
}

String BaseNameWithoutExtension(const String& path) {
    // "/opt/app/tool.bin" becomes "tool". A name whose only dot comes first, such as ".profile",
    // is kept whole, as cutting there would leave nothing.
    String name = path.substr(path.find_last_of(u"/\\") == String::npos ? 0 : path.find_last_of(u"/\\") + 1);
    const size_t dot = name.rfind(u'.');
    return dot == String::npos || dot == 0 ? name : name.substr(0, dot);
}

// Never freed: the program's windows and objects may outlive any order of
// static destruction.
TApplication* MakeApplication() { return new TApplication(nullptr); }

} // namespace

// This is set during static initialization, so an initializer in another source file may still
// find it null.
TApplication* Application = MakeApplication();

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner), FHintColor(clInfoBk) {}

TApplication::~TApplication() {
    // The window goes first, because messages sent while it is destroyed still pass through the
    // object instance.
    if (FHandle && IsWindow(FHandle)) DestroyWindow(FHandle);
    if (FObjectInstance) FreeObjectInstance(FObjectInstance);
}

HWND TApplication::GetHandle() {
    // A window destroyed elsewhere fails the IsWindow test and is created again, with the object
    // instance of the first one reused.
    if (FHandle && IsWindow(FHandle)) return FHandle;
    TWndClass wc;
    if (!GetClassInfo(nullptr, u"TApplication", wc)) {
        wc.lpszClassName = u"TApplication";
        wc.lpfnWndProc = WndProcPointer(&DefWindowProc);
        RegisterClass(wc);
    }
    FHandle = CreateWindowEx(WS_EX_TOOLWINDOW, u"TApplication", GetTitle(),
                             WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                             nullptr, 0, nullptr, nullptr);
    if (!FObjectInstance) FObjectInstance = MakeObjectInstance([this](TMessage& m) { WndProc(m); });
    // WndProc is put in place after creation, so messages sent during CreateWindowEx go to
    // DefWindowProc alone.
    SetWindowLongPtr(FHandle, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FObjectInstance));
    return FHandle;
}

void TApplication::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ACTIVATEAPP:
        FActive = Message.WParam != 0;
        if (FActive) {
            if (OnActivate) OnActivate(this);
        } else if (OnDeactivate) {
            OnDeactivate(this);
        }
        break;
    case WM_QUERYENDSESSION:
        Message.Result = TRUE;
        return;
    default: break;
    }
    Message.Result = DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

// True means that a message was taken from the queue, even if it was WM_QUIT or a handler
// swallowed it. False means that the queue was empty.
bool TApplication::ProcessMessage(TMsg& Msg) {
    if (!PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (Msg.message == WM_QUIT) {
        FTerminated = true;
        return true;
    }
    bool handled = false;
    if (OnMessage) OnMessage(Msg, handled);
    if (handled) return true;
    // The loop runs over a copy, so a filter may add another one while it runs. The new one takes
    // part from the next message on.
    for (const TMessageFilter& f : std::vector<TMessageFilter>(FFilters))
        if (f(Msg)) return true;
    TranslateMessage(Msg);
    DispatchMessage(Msg);
    return true;
}

// If OnIdle clears done, this returns without waiting and the loop soon calls it again. Otherwise
// it sleeps until a message arrives. False means that the wait failed, and Run then stops.
bool TApplication::Idle() {
    bool done = true;
    if (OnIdle) OnIdle(this, done);
    if (!done) return true;
    return WaitMessage() != 0;
}

void TApplication::ProcessMessages() {
    TMsg m;
    // WM_QUIT does not end this loop, which goes on until the queue is empty. FTerminated stays
    // set, so an outer Run ends afterwards.
    while (ProcessMessage(m)) {
    }
}

void TApplication::HandleMessage() {
    TMsg m;
    if (!ProcessMessage(m)) Idle();
}

void TApplication::Run() {
    FRunning = true;
    // The destructor clears FRunning even if an exception gets out of HandleException.
    struct TStop {
        bool& Running;
        ~TStop() { Running = false; }
    } stop{FRunning};
    while (!FTerminated) {
        // The try block lies inside the loop, so a handler that throws costs one message and not
        // the whole run.
        try {
            TMsg m;
            if (!ProcessMessage(m) && !Idle()) break; // nothing can ever arrive
        } catch (...) {
            HandleException(this);
        }
    }
}

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::RecordException(const String& ClassName, const String& Message) {
    ++FExceptionCount;
    FLastExceptionClass = ClassName;
    FLastExceptionMessage = Message;
}

void TApplication::HandleException(TObject* Sender) {
    // This works just while an exception is being handled, as in a catch block. Elsewhere there is
    // no current exception and nothing happens.
    std::exception_ptr p = std::current_exception();
    if (!p) return;
    try {
        // Throwing it again lets the catch clauses sort it by type. EAbort has to come before
        // Exception so that it is neither recorded nor shown.
        std::rethrow_exception(p);
    } catch (EAbort&) {
        // Abort ends an operation without a word.
    } catch (Exception& e) {
        RecordException(ClassNameOf(typeid(e)), e.Message());
        if (OnException)
            OnException(Sender, &e);
        else
            ShowException(e);
    } catch (std::exception& e) {
        // OnException and ShowException take an Exception, so the text is wrapped in one. The
        // recorded class name is still that of the original.
        Exception wrapped(Utf8ToString(e.what()));
        RecordException(ClassNameOf(typeid(e)), wrapped.Message());
        if (OnException)
            OnException(Sender, &wrapped);
        else
            ShowException(wrapped);
    } catch (...) {
        // An exception of unknown type is counted with empty texts, but OnException is not called
        // and no box appears.
        RecordException(u"", u"");
    }
}

void TApplication::ShowException(const Exception& E) {
    String msg = E.Message();
    // Letters and digits sort after the full stop, so "File missing" gets one added. A text that
    // ends in a full stop or an exclamation mark stays as it is.
    if (!msg.empty() && msg.back() > u'.') msg += u'.';
    MessageBox(msg, GetTitle(), MB_OK | MB_ICONSTOP);
}

void TApplication::ClearLastException() {
    FExceptionCount = 0;
    FLastExceptionClass.clear();
    FLastExceptionMessage.clear();
}

Integer TApplication::MessageBox(const String& Text, const String& Caption, UINT Flags) {
    HWND owner = GetActiveWindow();
    return velmora::MessageBox(owner, Text, Caption.empty() ? GetTitle() : Caption, Flags);
}

void TApplication::AddMessageFilter(TMessageFilter Filter) {
    // Empty filters are dropped here because ProcessMessage calls each one without testing it.
    if (Filter) FFilters.push_back(std::move(Filter));
}

String TApplication::GetExeName() const {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the name is empty, and so is the title derived from it.
    return ec ? String() : Utf8ToString(p.string());
}

String TApplication::GetTitle() const { return FTitle.empty() ? BaseNameWithoutExtension(GetExeName()) : FTitle; }

void TApplication::SetTitle(const String& Value) {
    FTitle = Value;
    // GetTitle is used instead of Value so that an empty title falls back to the program's name.
    if (FHandle && IsWindow(FHandle)) SetWindowText(FHandle, GetTitle());
}

void TApplication::SetHint(const String& Value) {
    FHint = Value;
    if (OnHint)
        OnHint(this);
    else if (FDefaultHintHandler)
        FDefaultHintHandler(Value);
}

// The fields are cleared directly and not through their setters, so no hint handler runs and no
// window text changes.
void TApplication::Reset() {
    FHandle = nullptr; // the window layer's reset has taken it
    FObjectInstance = nullptr;
    FTerminated = FRunning = FActive = false;
    FTitle.clear();
    FMainForm = nullptr;
    FShowHint = true;
    FHintPause = 500;
    FHintShortPause = 50;
    FHintHidePause = 2500;
    FHintColor = clInfoBk;
    FHint.clear();
    OnActivate = OnDeactivate = OnHint = nullptr;
    OnShowHint = nullptr;
    OnIdle = nullptr;
    OnException = nullptr;
    OnMessage = nullptr;
    OnHelp = nullptr;
    FHelpFile.clear();
    FHelpRequests.clear();
    ClearLastException();
}

bool TApplication::HelpCommand(Word Command, NativeInt Data) {
    bool callHelp = true;
    bool result = false;
    if (OnHelp) result = OnHelp(Command, Data, callHelp);
    // OnHelp's result counts just when it clears callHelp. Otherwise the request is stored and the
    // answer is true.
    if (!callHelp) return result;
    THelpRequest request;
    request.Command = Command;
    request.HelpFile = FHelpFile;
    if (Command == HELP_KEY || Command == HELP_COMMAND) {
        // For these two commands Data is a pointer to null-terminated text, and zero leaves the
        // keyword empty. For the others it is a number.
        if (Data) request.Keyword = reinterpret_cast<const Char*>(Data);
    } else {
        request.Context = Integer(Data);
    }
    FHelpRequests.push_back(std::move(request));
    return true;
}

bool TApplication::HelpContext(Integer Context) { return HelpCommand(HELP_CONTEXT, NativeInt(Context)); }

bool TApplication::HelpKeyword(const String& Keyword) {
    return HelpCommand(HELP_KEY, reinterpret_cast<NativeInt>(Keyword.c_str()));
}

} // namespace velmora

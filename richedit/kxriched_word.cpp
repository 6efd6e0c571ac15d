// TkxCustomRichEdit and the word processor: printing through its
// command-per-method automation object, the base spell check (the event),
// and the monitor that keeps the word processor's window off screen while
// it checks a temporary copy of the text.
#include "richedit/kxriched.h"

#include "foundation/kxintl.h"
#include "platform/automation/comobj.h"
#include "platform/controls/dialogs.h"
#include "platform/rtl/fileutils.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/screen.h"
#include "platform/windows/timers.h"
#include "platform/windows/window.h"

namespace velmora {

namespace {

// A file deleted when the scope ends, however it ends.
struct TRemoveOnExit {
    const String& Name;
    ~TRemoveOnExit() { DeleteFile(Name); }
};

// Runs a closing command of the word processor; one that fails (nothing
// left open after a failed open) keeps none of the others from running.
void Closing(const OleVariant& Word, const String& Command, const std::vector<OleVariant>& Args) {
    try {
        Word.Call(Command, Args);
    } catch (const Exception&) {
    }
}

// At most 100 characters, as the window check reads titles and class names.
String First100(const String& S) { return S.substr(0, std::min<std::size_t>(S.size(), 100)); }

// What one look at the windows is after, and whether it is done.
struct TWindowSearch {
    String TempFileName;
    Boolean Finished = false;
};

// One top-level window against the search: the word processor's window of
// the file is brought forward and moved off screen, shown without a redraw.
BOOL CheckWindow(HWND Window, LPARAM Param) {
    auto* search = reinterpret_cast<TWindowSearch*>(Param);
    const String caption = First100(GetWindowTextString(Window));
    const String className = First100(GetClassName(Window));
    if (FileExists(search->TempFileName)) {
        const String fileName = ExtractFileName(search->TempFileName);
        // the document's name without its extension starts the title
        const String title = fileName.substr(0, fileName.size() > 4 ? fileName.size() - 4 : 0);
        if (className.starts_with(u"OpusApp") && caption.starts_with(title)) {
            SetForegroundWindow(Window);
            SetWindowPos(Window, nullptr, -500, -500, 100, 100, SWP_SHOWWINDOW | SWP_NOREDRAW);
            search->Finished = true;
        }
    } else {
        search->Finished = true;
    }
    return TRUE; // every window is looked at
}

} // namespace

HRESULT CreateOleObject(const String& ProgID, TComPtr<IDispatch>& Obj) {
    Obj.Reset();
    TCLSID classID;
    HRESULT hr = CLSIDFromProgID(ProgID, classID);
    if (Failed(hr)) return hr;
    void* p = nullptr;
    hr = CoCreateInstance(classID, IID_IDispatch, &p);
    if (Succeeded(hr) && p) Obj = TComPtr<IDispatch>::Attach(static_cast<IDispatch*>(p));
    else if (Succeeded(hr)) hr = E_NOINTERFACE;
    return hr;
}

// ---- printing and the spell-check event

Boolean TkxCustomRichEdit::MSWordSpellChecker() {
    if (OnSpellCheck) OnSpellCheck(this);
    return true;
}

Boolean TkxCustomRichEdit::MSWordPrintDocument(const String& TemplateFileName) {
    TComPtr<IDispatch> basic;
    if (Failed(CreateOleObject(u"Word.Basic", basic))) {
        MessageDlg(kxInternational->GetUserMessages()->GetRichEditMSWordNotFound(), mtInformation,
                   TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    String name;
    if (!kxGetUniqueFileName(name)) {
        MessageDlg(u"Fail to create temporary file.", mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    TRemoveOnExit remove{name};
    const OleVariant word(basic);
    Boolean printed = false;
    String failure;
    if (Screen) Screen->SetCursor(crHourGlass);
    try {
        ILines()->SaveToFile(name);
        if (!TemplateFileName.empty()) {
            word.Call(u"FileOpen", {TemplateFileName});
            word.Call(u"InsertFile", {name});
        } else {
            word.Call(u"FileOpen", {name});
        }
        word.Call(u"StartOfDocument");
        word.Call(u"AppMinimize");
        word.Call(u"FilePrint", {0});
        printed = true;
    } catch (const Exception& E) {
        failure = E.Message();
    }
    if (Screen) Screen->SetCursor(crDefault);
    Closing(word, u"FileClose", {2});
    Closing(word, u"FileExit", {});
    // a print that did not happen says why, after the word processor is gone
    if (!printed) MessageDlg(failure, mtError, TMsgDlgButtons{mbOK}, 0);
    return printed;
}

// ---- the monitor

std::shared_ptr<TMonitorThread> TMonitorThread::Create(Boolean CreateSuspended, const String& TempFileName) {
    std::shared_ptr<TMonitorThread> monitor(new TMonitorThread(TempFileName));
    if (!CreateSuspended) monitor->Start();
    return monitor;
}

// No timer to kill here: a monitor goes only once its timer has gone (the
// timer's procedure holds it while it runs).
TMonitorThread::~TMonitorThread() = default;

void TMonitorThread::Start() {
    if (FTimer || FFinished) return;
    FTimer = SetTimer(nullptr, 0, 500, [self = shared_from_this()](HWND, UINT, UINT_PTR, DWORD) { self->Execute(); });
}

void TMonitorThread::Terminate() {
    FTerminated = true;
    Finish();
}

void TMonitorThread::Finish() {
    if (FFinished) return;
    // killing the timer lets go of its hold; keep the monitor to the end of this call
    const std::shared_ptr<TMonitorThread> keep = shared_from_this();
    FFinished = true;
    if (FTimer) KillTimer(nullptr, std::exchange(FTimer, 0));
}

void TMonitorThread::Execute() {
    if (FFinished) return;
    if (FTerminated) {
        Finish();
        return;
    }
    // a file gone ends the watch even without a window to look at
    TWindowSearch search{TempFileName, !FileExists(TempFileName)};
    EnumWindows(&CheckWindow, reinterpret_cast<LPARAM>(&search));
    if (search.Finished) Finish();
}

void TkxCustomRichEdit::StartMSWordMonitoring(const String& TempFileName) {
    if (PatchOn(7)) return;
    MSWordThread = TMonitorThread::Create(false, TempFileName);
}

void TkxCustomRichEdit::StopMSWordMonitoring() {
    if (PatchOn(7)) return;
    if (const std::shared_ptr<TMonitorThread> monitor = MSWordThread.lock()) monitor->Terminate();
}

} // namespace velmora

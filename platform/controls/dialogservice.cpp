/*
 * Keeps the pointer to the dialog service in use and works out which answers a request allows and
 * which one its default button gives. GetDialogService falls back to one shared headless service,
 * which records a copy of the request and then returns DefaultAnswer. The message box cases share
 * BoxButtons, so the default and the validity check agree on the buttons a box has.
 */
#include "platform/controls/dialogservice.h"

#include "platform/controls/controltypes.h"
#include "platform/windows/shell.h"

namespace velmora {

namespace {

TDialogService*& Installed() {
    static TDialogService* service = nullptr;
    return service;
}

// The buttons of a message box kind, left to right.
std::vector<Integer> BoxButtons(UINT Flags) {
    switch (Flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

} // namespace

THeadlessDialogService& HeadlessDialogService() {
    static THeadlessDialogService service;
    return service;
}

TDialogService* GetDialogService() {
    TDialogService* s = Installed();
    return s ? s : &HeadlessDialogService();
}

void SetDialogService(TDialogService* Service) { Installed() = Service; }

Integer THeadlessDialogService::Answer(TDialogRequest& Request) {
    // Request.Values is left alone, so a headless input query hands back the values it was shown.
    FRequests.push_back(Request);
    return DefaultAnswer(Request);
}

Integer ButtonModalResult(TMsgDlgBtn Button) {
    switch (Button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbClose: return mrClose;
    default: return mrNone;
    }
}

Integer DefaultAnswer(const TDialogRequest& Request) {
    switch (Request.Kind) {
    case dkMessageDlg: return ButtonModalResult(Request.DefaultButton);
    case dkInputQuery: return mrOk;
    case dkMessageBox: {
        const std::vector<Integer> buttons = BoxButtons(Request.Flags);
        // The default-button flag sits in bits 8 to 11 and counts from zero. MB_YESNO with
        // MB_DEFBUTTON2 (0x100) gives index 1, hence IDNO; with MB_DEFBUTTON3 the index 2 is past
        // the two buttons and the first, IDYES, is answered.
        const size_t index = (Request.Flags >> 8) & 0x0F;
        return index < buttons.size() ? buttons[index] : buttons.front();
    }
    }
    return mrNone;
}

bool IsValidAnswer(const TDialogRequest& Request, Integer Answer) {
    switch (Request.Kind) {
    case dkMessageDlg:
        // Help is skipped because its result is mrNone, which would otherwise let an unanswered
        // dialog pass as valid.
        for (TMsgDlgBtn b : Request.Buttons)
            if (b != mbHelp && ButtonModalResult(b) == Answer) return true;
        return false;
    case dkInputQuery: return Answer == mrOk || Answer == mrCancel;
    case dkMessageBox:
        for (Integer b : BoxButtons(Request.Flags))
            if (b == Answer) return true;
        return false;
    }
    return false;
}

} // namespace velmora

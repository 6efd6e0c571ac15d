#include "platform/windows/services.h"

#include "platform/windows/window_internal.h"

namespace velmora {

namespace {

TDialogService*& InstalledService() {
    static TDialogService* service = nullptr;
    return service;
}

TModalResult MessageBoxDefault(UINT flags) {
    static const TModalResult buttons[][3] = {
        {IDOK, IDOK, IDOK},               // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},       // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},     // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},          // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},              // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL},    // MB_RETRYCANCEL
    };
    const UINT type = flags & MB_TYPEMASK;
    const UINT def = (flags >> 8) & 0x0F;
    if (type > 5) return IDOK;
    return buttons[type][def > 2 ? 0 : def];
}

} // namespace

namespace wnd_detail {

void ResetDialogs() {
    ScriptedDialogs().Clear();
    InstalledService() = nullptr;
}

} // namespace wnd_detail

TModalResult ModalResultOf(TMsgDlgBtn button) {
    switch (button) {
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
    case mbHelp: return mrHelp;
    case mbClose: return mrClose;
    }
    return mrNone;
}

void SetDialogService(TDialogService* service) { InstalledService() = service; }

TDialogService* GetDialogService() {
    TDialogService* s = InstalledService();
    return s ? s : &ScriptedDialogs();
}

TDialogAnswer DefaultAnswer(const TDialogRequest& request) {
    TDialogAnswer a;
    switch (request.Kind) {
    case dkMessageBox: a.Result = MessageBoxDefault(request.Flags); break;
    case dkMessageDlg: a.Result = ModalResultOf(request.DefaultButton); break;
    case dkInputBox:
    case dkInputQuery:
        a.Result = mrCancel;
        a.Values = request.Values;
        break;
    }
    return a;
}

Integer MessageBox(HWND owner, const String& text, const String& caption, UINT type) {
    TDialogRequest r;
    r.Kind = dkMessageBox;
    r.Owner = owner;
    r.Text = text;
    r.Caption = caption;
    r.Flags = type;
    return GetDialogService()->Ask(r).Result;
}

void TScriptedDialogs::Answer(TModalResult result) { FAnswers.push_back({result, false, {}}); }

void TScriptedDialogs::AnswerInput(const String& value) { AnswerInputs({value}); }

void TScriptedDialogs::AnswerInputs(const std::vector<String>& values) { FAnswers.push_back({mrOk, true, values}); }

void TScriptedDialogs::CancelInput() { FAnswers.push_back({mrCancel, false, {}}); }

void TScriptedDialogs::Clear() {
    FAnswers.clear();
    FAsked.clear();
    FUnanswered = 0;
}

TDialogAnswer TScriptedDialogs::Ask(const TDialogRequest& request) {
    FAsked.push_back(request);
    if (FAnswers.empty()) {
        ++FUnanswered;
        return DefaultAnswer(request);
    }
    TScripted s = FAnswers.front();
    FAnswers.pop_front();
    TDialogAnswer a;
    a.Result = s.Result;
    a.Values = s.HasValues ? s.Values : request.Values;
    if (s.HasValues && a.Values.size() < request.Values.size())
        a.Values.insert(a.Values.end(), request.Values.begin() + std::ptrdiff_t(a.Values.size()), request.Values.end());
    return a;
}

TScriptedDialogs& ScriptedDialogs() {
    static TScriptedDialogs s;
    return s;
}

} // namespace velmora

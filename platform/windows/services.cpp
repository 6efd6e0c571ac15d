/*
 * Routes modal questions to one dialog service and implements the scripted service that answers
 * when no other is installed. MessageBox packs its arguments into a request, GetDialogService
 * picks the service, and its Ask returns the answer. The scripted service takes queued answers
 * front to back and falls back to DefaultAnswer once the queue is empty. The installed pointer and
 * the scripted queue are process-wide, so they carry over from one test to the next until reset.
 */
#include "platform/windows/services.h"

#include "platform/windows/window_internal.h"

namespace velmora {

namespace {

// Returns a reference to the pointer so that callers can assign through it; null means the
// scripted service answers.
TDialogService*& InstalledService() {
    static TDialogService* service = nullptr;
    return service;
}

// The row is the box type, the column the default button: 0x0103 (MB_YESNOCANCEL with
// MB_DEFBUTTON2) gives type 3 and def 1, so IDNO. Shorter rows repeat their last button, so a
// third default on MB_OKCANCEL answers IDCANCEL.
Integer MessageBoxDefault(UINT flags) {
    static const Integer buttons[][3] = {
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

Integer ModalResultOf(TMsgDlgBtn button) {
    switch (button) {
    case mbYes: return IDYES;
    case mbNo: return IDNO;
    case mbOK: return IDOK;
    case mbCancel: return IDCANCEL;
    case mbAbort: return IDABORT;
    case mbRetry: return IDRETRY;
    case mbIgnore: return IDIGNORE;
    case mbAll: return 12;
    case mbNoToAll: return 13;
    case mbYesToAll: return 14;
    case mbHelp: return IDHELP;
    case mbClose: return IDCLOSE;
    }
    return 0;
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
        a.Result = IDCANCEL;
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

void TScriptedDialogs::Answer(Integer result) { FAnswers.push_back({result, false, {}}); }

void TScriptedDialogs::AnswerInput(const String& value) { AnswerInputs({value}); }

void TScriptedDialogs::AnswerInputs(const std::vector<String>& values) { FAnswers.push_back({IDOK, true, values}); }

void TScriptedDialogs::CancelInput() { FAnswers.push_back({IDCANCEL, false, {}}); }

void TScriptedDialogs::Clear() {
    FAnswers.clear();
    FAsked.clear();
    FUnanswered = 0;
}

TDialogAnswer TScriptedDialogs::Ask(const TDialogRequest& request) {
    // Recorded before the queue is looked at, so unanswered questions are logged too.
    FAsked.push_back(request);
    if (FAnswers.empty()) {
        ++FUnanswered;
        return DefaultAnswer(request);
    }
    // Copied, since pop_front destroys the front element.
    TScripted s = FAnswers.front();
    FAnswers.pop_front();
    TDialogAnswer a;
    a.Result = s.Result;
    a.Values = s.HasValues ? s.Values : request.Values;
    // Fewer scripted values than shown ones: the rest keep what was shown. One scripted value
    // against three replaces the first and leaves the second and third.
    if (s.HasValues && a.Values.size() < request.Values.size())
        a.Values.insert(a.Values.end(), request.Values.begin() + std::ptrdiff_t(a.Values.size()), request.Values.end());
    return a;
}

TScriptedDialogs& ScriptedDialogs() {
    static TScriptedDialogs s;
    return s;
}

} // namespace velmora

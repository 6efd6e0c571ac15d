#include "spellcheck/kxrichedspellxp.h"

#include "foundation/kxintl.h"
#include "platform/automation/comobj.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/design/designreg.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/windows/focus.h"
#include "platform/windows/screen.h"

#include <memory>

namespace velmora {

// Nothing of its own to publish: the rich edit's members are its members.
VELMORA_PUBLISHED(TkxDBRichEditMSWord) { (void)r; }

VELMORA_INITIALIZATION(kxrichedspellxp, 11010) { RegisterClass(TkxDBRichEditMSWord::StaticClass()); }

TComPtr<IUnknown> TkxWordApplication::GetServer() {
    ValidServer = false;
    TComPtr<IUnknown> server;
    if (GetConnectKind() == ckNewInstance) {
        void* p = nullptr;
        if (Succeeded(CoCreateInstance(GetServerData().ClassID, IID_IUnknown, &p)) && p)
            server = TComPtr<IUnknown>::Attach(static_cast<IUnknown*>(p));
    } else {
        server = TWordApplication::GetServer();
    }
    ValidServer = bool(server);
    if (!ValidServer) Abort();
    return server;
}

Boolean TkxDBRichEditMSWord::MSWordSpellChecker() { return velmora::MSWordSpellChecker(this); }

namespace {

void Inform(const String& Text) { MessageDlg(Text, mtInformation, TMsgDlgButtons{mbOK}, 0); }

// The control's form back in front once the word processor has gone.
void BringToFront(TkxDBRichEdit* RichEdit) {
    TCustomForm* form = GetParentForm(RichEdit);
    if (form && form->HandleAllocated()) SetForegroundWindow(form->GetHandle());
}

} // namespace

Boolean MSWordSpellChecker(TkxDBRichEdit* RichEdit) {
    if (!RichEdit) throw EInvalidOperation(u"There is no rich edit to spell-check");
    TkxUserMessagesIntl* texts = kxInternational->GetUserMessages();
    String name;
    if (!kxGetUniqueFileName(name)) {
        // no check ran: the failure alone, no completion message after it
        MessageDlg(u"Fail to create temporary file.", mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    Boolean connectFailed = true;
    Boolean noErrors = false;
    // The corrected document reached the file: only then does the control
    // take it back (a failed pass or save leaves the text as it was).
    Boolean saved = false;
    std::unique_ptr<TkxWordApplication> word;
    auto cleanUp = [&] {
        word.reset(); // lets the instance go
        try {
            if (!connectFailed && saved) RichEdit->ILines()->LoadFromFile(name);
        } catch (...) {
            DeleteFile(name);
            if (Screen) Screen->SetCursor(crDefault);
            throw;
        }
        DeleteFile(name);
        BringToFront(RichEdit);
        if (Screen) Screen->SetCursor(crDefault);
    };
    try {
        RichEdit->ILines()->SaveToFile(name);
    } catch (...) {
        // the text could not be written: its own error, not the word processor's
        DeleteFile(name);
        throw;
    }
    try {
        if (Screen) Screen->SetCursor(crHourGlass);
        word = std::make_unique<TkxWordApplication>(RichEdit);
        word->SetConnectKind(ckNewInstance);
        word->Connect();
        connectFailed = !word->ValidServer;
        if (!connectFailed) {
            word->SetWindowState(2); // minimised
            word->GetDocuments().Open(name, false, false, false, String(), String(), false, String(), String(), 0,
                                      false, true);
            word->SetVisible(false);
            Integer errors = word->GetActiveDocument().GetSpellingErrors().GetCount();
            if (errors == 0) errors = word->GetActiveDocument().GetGrammaticalErrors().GetCount();
            noErrors = errors == 0;
            if (!noErrors) {
                RichEdit->StartMSWordMonitoring(name);
                try {
                    word->GetActiveDocument().CheckSpelling();
                } catch (...) {
                    RichEdit->StopMSWordMonitoring();
                    throw;
                }
                RichEdit->StopMSWordMonitoring();
                word->GetActiveDocument().Save();
                saved = true;
            }
            word->GetActiveDocument().Close(0, 1, false);
            word->Quit(0, 1, false);
        }
    } catch (const Exception&) {
        const Boolean notStarted = connectFailed;
        cleanUp();
        if (!notStarted) throw;
        Inform(texts->GetRichEditMSWordNotFound());
        return false;
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
    if (connectFailed) {
        // a connection without a server is a word processor that did not start
        Inform(texts->GetRichEditMSWordNotFound());
        return false;
    }
    if (!noErrors) return true;
    if (!texts->GetRichEditSpellCheckComplete().empty()) Inform(texts->GetRichEditSpellCheckComplete());
    return false;
}

namespace kxrichedspellxp {

void Register() { RegisterComponents(u"Velmora Controls", {TkxDBRichEditMSWord::StaticClass()}); }

} // namespace kxrichedspellxp

} // namespace velmora

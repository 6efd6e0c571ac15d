// The spell-check package: TkxDBRichEditMSWord, the data-aware rich edit
// whose spell check runs in the word processor. The text goes to a private
// temporary RTF file, a new word-processor instance opens it minimised and
// hidden and, when it finds errors, runs its spelling dialog over it while
// the rich edit's monitor keeps the word processor's window off screen;
// the corrected file is saved and loaded back into the control. A check
// that fails leaves the control's text as it was and removes the file.
#pragma once

#include "platform/automation/wordapplication.h"
#include "richedit/kxriched.h"

namespace velmora {

// The word-processor application as the spell check connects to it: a new
// instance, or no connection at all (a silent abort).
class TkxWordApplication : public TWordApplication {
    VELMORA_CLASS(TkxWordApplication, TWordApplication)
public:
    explicit TkxWordApplication(TComponent* AOwner) : TWordApplication(AOwner) {}

    // The last connection produced a server interface.
    Boolean ValidServer = false;

protected:
    // A new instance is made straight from the class (a failure is no
    // server, not an error); the other kinds as the wrapper finds them.
    // Without a server: EAbort.
    TComPtr<IUnknown> GetServer() override;
};

class TkxDBRichEditMSWord : public TkxDBRichEdit {
    VELMORA_CLASS_PUBLISHED(TkxDBRichEditMSWord, TkxDBRichEdit)
public:
    explicit TkxDBRichEditMSWord(TComponent* AOwner) : TkxDBRichEdit(AOwner) {}

    Boolean MSWordSpellChecker() override;
};

// Spell-checks RichEdit's text in the word processor: True when errors were
// found, checked and the corrected text loaded back. False with a message
// otherwise: the word processor could not be started, no temporary file
// could be made, or the text had no errors (the completion message, unless
// its text is empty). Any other failure of the word processor passes on as
// its exception, the control's text unchanged.
Boolean MSWordSpellChecker(TkxDBRichEdit* RichEdit);

namespace kxrichedspellxp {
// The package's palette registration: TkxDBRichEditMSWord on "Velmora Controls".
void Register();
} // namespace kxrichedspellxp

} // namespace velmora

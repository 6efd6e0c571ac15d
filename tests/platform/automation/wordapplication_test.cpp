// The Office automation wrapper over the word-processor stand-in: how the
// component connects for each kind, and its typed calls.
#include "platform/automation/wordapplication.h"

#include "platform/automation/comobj.h"
#include "platform/automation/oleerrors.h"
#include "platform/automation/wordprocessor.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/window.h"
#include "tests/support/tempfiles.h"

#include <fstream>

namespace velmora::test {
namespace {

class WordApplicationTest : public VelmoraTest {
protected:
    TTempFolder Folder{"velmora-wordapp"};
};

// An object with no dispatch interface.
class TPlainObject : public TInterfacedObject {};

TEST_F(WordApplicationTest, ConnectsAsItsKindSays) {
    TWordApplication word(nullptr);
    // A new wrapper holds no application, and a property read must raise instead of connecting by
    // itself.
    EXPECT_FALSE(word.GetConnected());
    EXPECT_THROW(word.GetVisible(), EOleError);
    // Connects and Code are separate because a kind can fail quietly: ckAttachToInterface expects
    // no exception and still no connection.
    struct Case {
        TConnectKind Kind;
        bool Connects;
        HRESULT Code; // of the failure
    } cases[] = {
        {ckRunningOrNew, true, S_OK},
        {ckNewInstance, true, S_OK},
        {ckRunningInstance, false, MK_E_UNAVAILABLE},
        {ckRemote, false, MK_E_UNAVAILABLE},
        {ckAttachToInterface, false, S_OK},
    };
    // One wrapper serves all rows, so each row has to end disconnected. The ckRunningInstance row
    // depends on it: an instance left over from the rows before would be found and connected to.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        word.SetConnectKind(c.Kind);
        // The code stays S_OK unless Connect raises, so rows without an exception are compared by
        // the same line.
        HRESULT code = S_OK;
        try {
            word.Connect();
        } catch (const EOleSysError& E) {
            code = E.ErrorCode;
        }
        EXPECT_EQ(code, c.Code);
        EXPECT_EQ(word.GetConnected(), c.Connects);
        // The window stands for a living instance: it must exist exactly when the wrapper is
        // connected.
        EXPECT_EQ(FindWindow(WordProcessorWindowClass, String()) != nullptr, c.Connects);
        word.Disconnect();
        EXPECT_EQ(FindWindow(WordProcessorWindowClass, String()), nullptr); // the last reference ends it
    }
    // attached to an object made elsewhere
    word.ConnectTo(CreateOleObject(WordProcessorApplicationProgID));
    EXPECT_TRUE(word.GetConnected());
    EXPECT_FALSE(word.GetVisible());
    word.Disconnect();

    // a class without a dispatch interface
    RegisterComClass({CLSID_WordProcessorApplication, WordProcessorApplicationProgID, u"Plain", u"Plain",
                      [] { return TComPtr<IUnknown>(new TPlainObject); }});
    // The ProgID now leads to TPlainObject, so a new instance is made but has no dispatch
    // interface to offer. This step comes last because the changed registration would spoil the
    // connections above.
    word.SetConnectKind(ckNewInstance);
    try {
        word.Connect();
        ADD_FAILURE() << "connected to an object without a dispatch interface";
    } catch (const EOleSysError& E) {
        EXPECT_EQ(E.ErrorCode, E_NOINTERFACE);
    }
    EXPECT_FALSE(word.GetConnected());
}

TEST_F(WordApplicationTest, TheTypedCallsReachTheApplicationAndItsDocuments) {
    const std::string file = Folder.File("notes.rtf");
    // The temporary stream closes at the end of the statement, so the file is complete before Open
    // reads it. "Teh" and "hre" are the two spelling errors counted below.
    std::ofstream(file) << "{\\rtf1\\ansi\\deflang1033 Teh notes are hre.\\par}";
    TWordApplication word(nullptr);
    word.Connect();
    word.SetWindowState(2);
    EXPECT_EQ(word.GetWindowState(), 2);
    WordDocument doc = word.GetDocuments().Open(S(file), false, false, false, String(), String(), false, String(),
                                                String(), 0, false, true);
    word.SetVisible(false);
    EXPECT_FALSE(word.GetVisible());
    EXPECT_EQ(word.GetDocuments().GetCount(), 1);
    EXPECT_EQ(doc.GetName(), u"notes.rtf");
    EXPECT_EQ(word.GetActiveDocument().GetFullName(), S(file));
    // Items count from 1, not 0.
    EXPECT_EQ(word.GetDocuments().Item(1).GetName(), u"notes.rtf");
    EXPECT_EQ(doc.GetSpellingErrors().GetCount(), 2);
    EXPECT_EQ(doc.GetGrammaticalErrors().GetCount(), 0);
    doc.CheckSpelling(); // the unscripted corrector cancels: nothing changes
    doc.Save();
    doc.Close(0, 1, false);
    EXPECT_EQ(word.GetDocuments().GetCount(), 0);
    // doc still refers to the document after Close, and a call through it must raise.
    EXPECT_THROW(doc.Save(), EOleException); // closed
    // word is still connected when the window is looked for, so it is Quit that ends the instance
    // here, not the release of the last reference.
    word.Quit(0, 1, false);
    EXPECT_EQ(FindWindow(WordProcessorWindowClass, String()), nullptr);
}

} // namespace
} // namespace velmora::test

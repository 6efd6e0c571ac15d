/*
 * Implements a word processor that runs in the process and answers automation calls: it opens RTF
 * and UTF-8 text files, saves, spell-checks and prints them. Each application object creates a
 * TWpSession, which holds the window and the open documents, the last of them being the active
 * one. Document objects share the session and their document's data, so they may outlive the
 * application object; their calls then fail with WP_E_CLOSED. The handlers set up in the
 * constructors check the session and then work through it or the free functions above them. The
 * initialization block at the end registers both application classes.
 */
#include "platform/automation/wordprocessor.h"

#include "platform/automation/comobj.h"
#include "platform/automation/oleerrors.h"
#include "platform/automation/speller.h"
#include "platform/automation/spellingcorrector.h"
#include "platform/classes/unitinit.h"
#include "platform/graphics/dc.h"
#include "platform/printing/printers.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"
#include "platform/rtl/wholefile.h"
#include "platform/windows/geometry.h"
#include "platform/windows/window.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace velmora {

namespace {

// Being noreturn lets a function such as SpellerFor end in Fail without returning a value.
[[noreturn]] void Fail(HRESULT Code, const String& Text) {
    throw EOleException(Text, Code, WordProcessorName, String(), 0);
}

// The language of an RTF text: its \deflang, else its first \lang; 0 when
// it names none.
Integer RtfLanguage(const std::string& Rtf) {
    // Takes the first occurrence of Word that is followed by digits: "\deflang1033" gives 1033,
    // while "\deflangfe1033" has no digit right after the word and the search goes on behind it.
    // The limit of six digits keeps the number within what stol and Integer can hold.
    auto Find = [&](const std::string& Word) -> Integer {
        std::size_t P = 0;
        while ((P = Rtf.find(Word, P)) != std::string::npos) {
            std::size_t D = P + Word.size();
            std::size_t E = D;
            while (E < Rtf.size() && E - D < 6 && Rtf[E] >= '0' && Rtf[E] <= '9')
                ++E;
            // \langfe, \langnp ... are other words.
            if (E > D && (E == Rtf.size() || !std::isalpha(static_cast<unsigned char>(Rtf[E]))))
                return Integer(std::stol(Rtf.substr(D, E - D)));
            P = D;
        }
        return 0;
    };
    // A \deflang of 0 counts as none and falls back to \lang. The leading backslash keeps the
    // second search from matching inside \deflang.
    Integer L = Find("\\deflang");
    return L ? L : Find("\\lang");
}

// One open document: its text and formats, where it came from and how it is
// written back.
struct TWpDocumentData {
    String FullName;
    Boolean Rtf = true;
    Boolean ReadOnly = false;
    Boolean Saved = true;
    // Set when the document or its session ends, since automation objects may still hold this
    // data; they test it before using the document.
    Boolean Closed = false;
    Integer LCID = 1033;
    Integer Cursor = 0; // where InsertFile puts a file
    TRichDocument Doc;

    String Name() const {
        // Either slash separates: "docs\a.rtf" and "docs/a.rtf" both give "a.rtf", and a name
        // without a slash is returned whole.
        std::size_t P = FullName.find_last_of(u"/\\");
        return P == String::npos ? FullName : FullName.substr(P + 1);
    }
};

// The format RTF text starts from, and the one all text of a plain file gets.
TRichCharFormat BaseFormat() {
    TRichCharFormat F;
    F.Face = u"Times New Roman";
    F.Size = 240;
    return F;
}

// Reads a file into D: RTF when it looks like RTF, else UTF-8 text.
void ReadFileInto(const String& FileName, TRichDocument& D, Boolean& Rtf, Integer& LCID) {
    TBytes Data;
    String Reason;
    // Reason stays empty when the name is empty or the file does not exist, and the message then
    // ends in a plain full stop.
    if (FileName.empty() || !FileExists(FileName) || !TryReadWholeFile(FileName, Data, Reason))
        Fail(WP_E_FILENOTFOUND, u"The file " + FileName + u" cannot be opened" +
                                    (Reason.empty() ? String(u".") : u": " + Reason));
    std::string Bytes(Data.begin(), Data.end());
    // The answer is kept with an opened document and decides whether Save writes RTF or plain
    // text.
    Rtf = TRtfReader::LooksLikeRtf(reinterpret_cast<const Byte*>(Bytes.data()), Bytes.size());
    if (Rtf) {
        D = TRtfReader::Read(Bytes, BaseFormat());
        LCID = RtfLanguage(Bytes);
        if (!LCID)
            LCID = 1033;
    } else {
        // Checked before D is cleared, so a rejected file leaves D as it was.
        if (!IsValidUtf8(reinterpret_cast<const Byte*>(Bytes.data()), Bytes.size()))
            Fail(WP_E_FILENOTFOUND, u"The file " + FileName + u" is neither RTF nor UTF-8 text.");
        D.Clear();
        D.Load(TRichFragment::FromText(Utf8ToString(Bytes), BaseFormat(), TRichParaFormat()));
        LCID = 1033;
    }
}

// The state of one running instance, shared by its application object and
// every object it hands out (which may outlive the application object).
struct TWpSession {
    // Null when the window could not be created and after End; UpdateTitle and ApplyShow then do
    // nothing.
    HWND Window = nullptr;
    Boolean Visible = false;
    // 0 is normal, 1 maximized and 2 minimized, as ApplyShow maps them.
    Integer WindowState = 0;
    Boolean Quit = false;
    // In the order of opening; Active answers the last one, so closing it makes the one opened
    // before it active again.
    std::vector<std::shared_ptr<TWpDocumentData>> Documents;

    TWpSession() {
        TWndClass Wc;
        // The window class is registered once and shared by later sessions; only the first one
        // finds it missing.
        if (!GetClassInfo(nullptr, WordProcessorWindowClass, Wc)) {
            Wc.lpfnWndProc = WndProcPointer(&DefWindowProc);
            Wc.lpszClassName = WordProcessorWindowClass;
            RegisterClass(Wc);
        }
        Window = CreateWindowEx(0, WordProcessorWindowClass, WordProcessorName, WS_OVERLAPPEDWINDOW, 0, 0, 800,
                                600, nullptr, 0, nullptr, nullptr);
    }
    ~TWpSession() { End(); }

    // May run more than once: Quit or FileExit calls it, then the application object's destructor,
    // then the session's. The documents are marked closed before the list lets them go, because
    // document objects may still hold them, and Window is set to null before it is destroyed.
    // Nothing is saved here; a caller that wants that saves first.
    void End() {
        for (auto& D : Documents)
            D->Closed = true;
        Documents.clear();
        if (Window)
            DestroyWindow(std::exchange(Window, nullptr));
        Quit = true;
    }
    void CheckRunning() const {
        if (Quit)
            Fail(WP_E_CLOSED, u"The application has quit.");
    }
    std::shared_ptr<TWpDocumentData> Active() const {
        // Comes before the test for an empty list, because End empties it: after a quit the caller
        // gets WP_E_CLOSED, not WP_E_NODOCUMENT.
        CheckRunning();
        if (Documents.empty())
            Fail(WP_E_NODOCUMENT, u"This command is not available because no document is open.");
        return Documents.back();
    }
    void UpdateTitle() {
        if (Window)
            SetWindowText(Window, Documents.empty() ? String(WordProcessorName)
                                                    : Documents.back()->Name() + u" - " + WordProcessorName);
    }
    // Visible wins over WindowState: a state set while the window is hidden is only remembered and
    // takes effect once Visible turns true.
    void ApplyShow() {
        if (!Window)
            return;
        if (!Visible)
            ShowWindow(Window, SW_HIDE);
        else
            ShowWindow(Window, WindowState == 2 ? SW_SHOWMINNOACTIVE : WindowState == 1 ? SW_SHOWMAXIMIZED
                                                                                        : SW_SHOWNA);
    }

    // The document joins the list only after the file has been read, so a failed open leaves the
    // list, the active document and the title unchanged. Opening the same file twice gives two
    // independent documents.
    std::shared_ptr<TWpDocumentData> Open(const String& FileName, Boolean ReadOnly) {
        CheckRunning();
        auto D = std::make_shared<TWpDocumentData>();
        D->FullName = FileName;
        D->ReadOnly = ReadOnly;
        ReadFileInto(FileName, D->Doc, D->Rtf, D->LCID);
        Documents.push_back(D);
        UpdateTitle();
        return D;
    }
    void Save(TWpDocumentData& D) {
        if (D.ReadOnly)
            Fail(WP_E_READONLY, u"The document " + D.Name() + u" is read-only.");
        std::string Bytes;
        if (D.Rtf) {
            Bytes = WriteRtf(D.Doc);
        } else {
            // The document's text marks a paragraph end with a single carriage return, which the
            // file gets as a CR LF pair: "a\rb" is written as "a\r\nb".
            String T = D.Doc.GetText();
            String Out;
            for (Char C : T)
                Out += C == u'\r' ? String(u"\r\n") : String(1, C);
            Bytes = StringToUtf8(Out);
        }
        String Reason;
        if (!TryReplaceWholeFile(D.FullName, Bytes.data(), Bytes.size(), Reason))
            Fail(WP_E_SAVEFAILED, u"The document " + D.Name() + u" cannot be saved: " + Reason);
        // Reached only when the file was replaced; after a failure the flag keeps its old value.
        D.Saved = true;
    }
    // Saves first, so a failed save throws while the document is still open and listed. D must be
    // the caller's own pointer and not a reference to an element of Documents, because std::erase
    // compares against D while it moves the elements; FData and the copy Active returns both meet
    // this.
    void Close(const std::shared_ptr<TWpDocumentData>& D, Boolean SaveIt) {
        if (SaveIt)
            Save(*D);
        D->Closed = true;
        std::erase(Documents, D);
        UpdateTitle();
    }
};

std::unique_ptr<TSpeller> SpellerFor(const TWpDocumentData& D) {
    String Lang = LanguageOfLCID(D.LCID);
    if (Lang.empty())
        Fail(WP_E_NODICTIONARY, u"There is no dictionary for the language " + IntToStr(D.LCID) + u".");
    // An EOleSysError goes through unchanged with its own code. Other EOleErrors become
    // WP_E_NODICTIONARY and keep their message.
    try {
        return OpenSpeller(Lang);
    } catch (const EOleSysError&) {
        throw;
    } catch (const EOleError& E) {
        Fail(WP_E_NODICTIONARY, E.Message());
    }
}

// The misspelled words of a document, in order.
std::vector<TSpellingWord> Misspelled(const TWpDocumentData& D, TSpeller& S) {
    std::vector<TSpellingWord> Out;
    const String Text = D.Doc.GetText();
    for (const TSpellingWord& W : SpellingWords(Text))
        if (!S.Check(Text.substr(std::size_t(W.Start), std::size_t(W.Length))))
            Out.push_back(W);
    return Out;
}

// The proofing pass: each unknown word to the corrector, its answers into
// the document.
void CheckSpelling(TWpDocumentData& D) {
    std::unique_ptr<TSpeller> S = SpellerFor(D);
    // Ignored and ChangeAll last for this one pass and match the exact spelling, case included. A
    // later CheckSpelling asks about the same words again.
    std::set<String> Ignored;
    std::map<String, String> ChangeAll;
    // Everything before this offset is settled. Each round either returns or moves it past the
    // word just handled, so the pass comes to an end.
    Integer From = 0;
    for (;;) {
        // Read anew in each round, because a replacement of another length shifts the offsets of
        // all words after it.
        const String Text = D.Doc.GetText();
        const TSpellingWord* Next = nullptr;
        std::vector<TSpellingWord> Words = SpellingWords(Text);
        String Word;
        for (const TSpellingWord& W : Words) {
            if (W.Start < From)
                continue;
            Word = Text.substr(std::size_t(W.Start), std::size_t(W.Length));
            if (Ignored.count(Word) || S->Check(Word))
                continue;
            Next = &W;
            break;
        }
        if (!Next)
            return;
        TSpellingWord W = *Next;
        TSpellingAnswer A;
        // A word already answered with change-all is replaced without asking again.
        if (auto It = ChangeAll.find(Word); It != ChangeAll.end()) {
            A = {saChange, It->second};
        } else {
            TSpellingQuestion Q{D.Name(), Word, W.Start, S->Suggest(Word)};
            A = SpellingCorrector().Correct(Q);
        }
        switch (A.Action) {
        // Cancelling ends the pass but keeps the replacements made so far.
        case saCancel: return;
        case saIgnoreAll: Ignored.insert(Word); [[fallthrough]];
        case saIgnore: From = W.Start + W.Length; break;
        case saChangeAll: ChangeAll[Word] = A.ChangeTo; [[fallthrough]];
        case saChange:
            // From then moves on by the length of the new text, not of the old: when "teh" at 4
            // becomes "there", From is 4 + 5 = 9, the first position after the replacement.
            D.Doc.ReplaceText(W.Start, W.Start + W.Length, A.ChangeTo, TRichDocument::esLoad);
            D.Saved = false;
            // What replaced the word is not asked about again.
            From = W.Start + Integer(A.ChangeTo.size());
            break;
        }
    }
}

// Prints a document on the platform's printer, page by page through a
// hidden rich edit's EM_FORMATRANGE (the layout the rich edit prints with).
void PrintDocument(const TWpDocumentData& D) {
    // The RTF and how far it has been read. The stream callback reaches it through the cookie, so
    // it must stay alive until EM_STREAMIN returns, which SendMessage waits for.
    struct TSource {
        std::string Rtf;
        std::size_t Pos = 0;
    } Src{WriteRtf(D.Doc)};
    HWND Layout = CreateWindowEx(0, u"RICHEDIT50W", String(), WS_POPUP | ES_MULTILINE, 0, 0, 600, 400, nullptr, 0,
                                 nullptr, nullptr);
    if (!Layout)
        Fail(WP_E_PRINTFAILED, u"The document cannot be laid out for printing.");
    TEditStream Es;
    Es.dwCookie = reinterpret_cast<DWORD_PTR>(&Src);
    // Captures nothing, as it has to convert to a plain function pointer. Each call hands out at
    // most Cb bytes; once the text is used up it reports 0 bytes, which ends the streaming.
    Es.pfnCallback = [](DWORD_PTR Cookie, Byte* Buf, LONG Cb, LONG* Pcb) -> DWORD {
        auto* S = reinterpret_cast<TSource*>(Cookie);
        std::size_t N = std::min<std::size_t>(std::size_t(Cb), S->Rtf.size() - S->Pos);
        std::memcpy(Buf, S->Rtf.data() + S->Pos, N);
        S->Pos += N;
        *Pcb = LONG(N);
        return 0;
    };
    SendMessage(Layout, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&Es));
    TPrinter* P = Printer();
    try {
        P->SetTitle(D.Name());
        P->BeginDoc();
        HDC Dc = P->GetHandle();
        const Integer Dpi = GetDeviceCaps(Dc, LOGPIXELSX);
        TFormatRange Fr;
        Fr.hdc = Dc;
        Fr.hdcTarget = Dc;
        // EM_FORMATRANGE measures in twips, 1440 to the inch, while the printer answers in pixels.
        // A width of 5100 pixels at 600 dpi is 8.5 inches and becomes 5100 * 1440 / 600 = 12240.
        Fr.rcPage = TRect{0, 0, MulDiv(P->GetPageWidth(), 1440, Dpi), MulDiv(P->GetPageHeight(), 1440, Dpi)};
        // An inch of margin all round.
        Fr.rc = TRect{1440, 1440, Fr.rcPage.Right - 1440, Fr.rcPage.Bottom - 1440};
        const LONG Length = LONG(D.Doc.Length());
        LONG Start = 0;
        for (;;) {
            // An end of -1 means up to the end of the text; the control stops by itself where the
            // page is full.
            Fr.chrg = {Start, -1};
            // Prints one page and answers the index of the first character that did not fit. With
            // 5000 characters, an answer of 3000 starts a second page from there, and an answer of
            // 5000 ends the loop without an empty page behind it.
            LONG Next = LONG(SendMessage(Layout, EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&Fr)));
            // An answer that does not go past Start means nothing fitted; without this test the
            // loop would add pages for ever.
            if (Next <= Start || Next >= Length)
                break;
            Start = Next;
            P->NewPage();
        }
        // Makes the control release what it cached for the printer's device; the error path has to
        // do the same.
        SendMessage(Layout, EM_FORMATRANGE, FALSE, 0);
        P->EndDoc();
    } catch (const Exception& E) {
        SendMessage(Layout, EM_FORMATRANGE, FALSE, 0);
        // The exception may come from before the job began or after it ended, and then there is no
        // job to abort.
        if (P->GetPrinting())
            P->Abort();
        // Has to happen before Fail, which throws and would leave the hidden window behind.
        DestroyWindow(Layout);
        Fail(WP_E_PRINTFAILED, u"The document cannot be printed: " + E.Message());
    }
    DestroyWindow(Layout);
}

// ---- the objects

class TWpCount : public TAutoDispatch {
public:
    // The function runs at each read of Count and not when the object is made, so a count taken
    // after corrections shows the new state.
    explicit TWpCount(std::function<Integer()> Count) : TAutoDispatch(WordProcessorName) {
        DefineProperty(u"Count", [Count] { return OleVariant(Count()); });
    }
};

// The automation object of one document. Item, Open and ActiveDocument make a new one at each
// call; those for the same document share its data, so a change or a close through one shows in
// the others.
class TWpDocument : public TAutoDispatch {
public:
    TWpDocument(std::shared_ptr<TWpSession> Session, std::shared_ptr<TWpDocumentData> Data)
        : TAutoDispatch(WordProcessorName), FSession(std::move(Session)), FData(std::move(Data)) {
        DefineProperty(u"Name", [this] { return OleVariant(Live().Name()); });
        DefineProperty(u"FullName", [this] { return OleVariant(Live().FullName); });
        DefineProperty(u"Saved", [this] { return OleVariant(Live().Saved); });
        DefineProperty(u"Text", [this] { return OleVariant(Live().Doc.GetText()); });
        DefineProperty(u"SpellingErrors", [this] {
            Live();
            // The count object gets its own share of the data instead of this, because a caller
            // may keep it longer than the document object. Testing Closed is enough there, since
            // End sets it as well when the application quits.
            auto Data = FData;
            return OleVariant(TComPtr<IDispatch>(new TWpCount([Data] {
                if (Data->Closed)
                    Fail(WP_E_CLOSED, u"The document has been closed.");
                std::unique_ptr<TSpeller> S = SpellerFor(*Data);
                return Integer(Misspelled(*Data, *S).size());
            })));
        });
        DefineProperty(u"GrammaticalErrors", [this] {
            Live();
            // No grammar is checked, so the count is 0 for every document.
            return OleVariant(TComPtr<IDispatch>(new TWpCount([] { return 0; })));
        });
        DefineMethod(u"CheckSpelling", {}, [this](const TDispArgs&) {
            CheckSpelling(Live());
            return OleVariant();
        });
        DefineMethod(u"Save", {}, [this](const TDispArgs&) {
            FSession->Save(Live());
            return OleVariant();
        });
        DefineMethod(u"Close", {u"SaveChanges", u"OriginalFormat", u"RouteDocument"}, [this](const TDispArgs& A) {
            // Makes a second Close fail with WP_E_CLOSED before anything could be saved again.
            Live();
            // Only -1 saves; with any other number the changes are dropped.
            FSession->Close(FData, A.AsInteger(0) == -1);
            return OleVariant();
        });
    }

private:
    // The handlers that touch the document go through here, so that a document object kept after a
    // close or a quit raises an error instead of working on a document no longer in the session.
    TWpDocumentData& Live() {
        FSession->CheckRunning();
        if (FData->Closed)
            Fail(WP_E_CLOSED, u"The document has been closed.");
        return *FData;
    }
    std::shared_ptr<TWpSession> FSession;
    std::shared_ptr<TWpDocumentData> FData;
};

OleVariant DocumentObject(const std::shared_ptr<TWpSession>& S, const std::shared_ptr<TWpDocumentData>& D) {
    return OleVariant(TComPtr<IDispatch>(new TWpDocument(S, D)));
}

class TWpDocuments : public TAutoDispatch {
public:
    explicit TWpDocuments(std::shared_ptr<TWpSession> Session)
        : TAutoDispatch(WordProcessorName), FSession(std::move(Session)) {
        DefineProperty(u"Count", [this] {
            FSession->CheckRunning();
            return OleVariant(Integer(FSession->Documents.size()));
        });
        DefineMethod(u"Item", {u"Index"}, [this](const TDispArgs& A) {
            FSession->CheckRunning();
            Integer I = A.AsInteger(0);
            if (I < 1 || I > Integer(FSession->Documents.size()))
                Fail(WP_E_BADINDEX, u"The requested member of the collection does not exist.");
            // Index 1 is element 0. The numbers are positions in the current list, so closing a
            // document moves those opened after it down by one.
            return DocumentObject(FSession, FSession->Documents[std::size_t(I - 1)]);
        });
        DefineMethod(u"Open",
                     {u"FileName", u"AskConversion", u"ReadOnly", u"AddToRecent", u"Password", u"TemplatePassword",
                      u"Revert", u"WritePassword", u"TemplateWritePassword", u"Format", u"Encoding", u"Visible"},
                     [this](const TDispArgs& A) {
                         // Reads just the file name (argument 0) and the read-only flag (argument
                         // 2). The other names hold their places, as WordDocuments::Open passes
                         // all twelve by position.
                         return DocumentObject(FSession, FSession->Open(A.AsString(0), A.AsBoolean(2)));
                     });
    }

private:
    std::shared_ptr<TWpSession> FSession;
};

class TWpApplication : public TAutoDispatch {
public:
    TWpApplication() : TAutoDispatch(WordProcessorName), FSession(std::make_shared<TWpSession>()) {
        DefineProperty(u"Name", [] { return OleVariant(String(WordProcessorName)); });
        DefineProperty(
            u"Visible",
            [this] {
                FSession->CheckRunning();
                return OleVariant(FSession->Visible);
            },
            [this](const OleVariant& V) {
                FSession->CheckRunning();
                FSession->Visible = V.AsVariant().AsBoolean();
                FSession->ApplyShow();
            });
        DefineProperty(
            u"WindowState",
            [this] {
                FSession->CheckRunning();
                return OleVariant(FSession->WindowState);
            },
            [this](const OleVariant& V) {
                FSession->CheckRunning();
                Integer S = V.AsVariant().AsInteger();
                // Tested before the value is stored, so a refused state leaves both the old one
                // and the window alone.
                if (S < 0 || S > 2)
                    Fail(E_INVALIDARG, u"The window state must be 0, 1 or 2.");
                FSession->WindowState = S;
                FSession->ApplyShow();
            });
        DefineProperty(u"Documents", [this] {
            FSession->CheckRunning();
            return OleVariant(TComPtr<IDispatch>(new TWpDocuments(FSession)));
        });
        DefineProperty(u"ActiveDocument", [this] { return DocumentObject(FSession, FSession->Active()); });
        DefineMethod(u"Quit", {u"SaveChanges", u"OriginalFormat", u"RouteDocument"}, [this](const TDispArgs& A) {
            FSession->CheckRunning();
            // With -1 all documents are saved before the session ends. When one save fails, for
            // instance on a read-only document, the error leaves here before End: the application
            // keeps running with its documents open, and those earlier in the list are already
            // written.
            if (A.AsInteger(0) == -1)
                for (auto& D : FSession->Documents)
                    FSession->Save(*D);
            FSession->End();
            return OleVariant();
        });
    }
    // Document objects may still share the session, so its own destructor could run much later.
    // Calling End here closes the window and the documents as soon as the application object goes.
    ~TWpApplication() override { FSession->End(); }

private:
    std::shared_ptr<TWpSession> FSession;
};

// The command-per-method object: one current document at a time.
class TWpBasic : public TAutoDispatch {
public:
    TWpBasic() : TAutoDispatch(WordProcessorName), FSession(std::make_shared<TWpSession>()) {
        DefineMethod(u"FileOpen", {u"Name"}, [this](const TDispArgs& A) {
            // Opens for writing and makes the file the active document. Documents opened earlier
            // stay open behind it.
            FSession->Open(A.AsString(0), false);
            return OleVariant();
        });
        DefineMethod(u"InsertFile", {u"Name"}, [this](const TDispArgs& A) {
            auto D = FSession->Active();
            TRichDocument Inserted;
            Boolean Rtf = true;
            Integer LCID = 0;
            // The inserted file's kind and language are read into locals and dropped; the active
            // document keeps its own, so it is still saved in the format it was opened in.
            ReadFileInto(A.AsString(0), Inserted, Rtf, LCID);
            // Keeps the insertion point inside the document.
            Integer At = std::min(D->Cursor, D->Doc.Length());
            D->Doc.Replace(At, At, Inserted.Whole(), TRichDocument::esLoad);
            // Moves behind the inserted text, so that files inserted one after another appear in
            // that order: from 0, a file of 100 characters leaves the cursor at 100, where the
            // next one goes. StartOfDocument sets it back to 0.
            D->Cursor = At + Inserted.Length();
            D->Saved = false;
            return OleVariant();
        });
        DefineMethod(u"StartOfDocument", {}, [this](const TDispArgs&) {
            FSession->Active()->Cursor = 0;
            return OleVariant();
        });
        DefineMethod(u"AppMinimize", {}, [this](const TDispArgs&) {
            FSession->CheckRunning();
            // Stored even while the window is hidden; ApplyShow uses it only when Visible is true.
            FSession->WindowState = 2;
            FSession->ApplyShow();
            return OleVariant();
        });
        DefineMethod(u"FilePrint", {u"Background"}, [this](const TDispArgs&) -> OleVariant {
            // Printed at once; a background print would end the same way.
            PrintDocument(*FSession->Active());
            return OleVariant();
        });
        DefineMethod(u"FileClose", {u"Option"}, [this](const TDispArgs& A) {
            // Here 1 asks for saving, where Close and Quit of the other application class use -1.
            // Active returns its own copy of the pointer, as TWpSession::Close needs.
            FSession->Close(FSession->Active(), A.AsInteger(0) == 1);
            return OleVariant();
        });
        DefineMethod(u"FileExit", {u"Option"}, [this](const TDispArgs&) {
            FSession->CheckRunning();
            FSession->End();
            return OleVariant();
        });
    }
    ~TWpBasic() override { FSession->End(); }

private:
    std::shared_ptr<TWpSession> FSession;
};

} // namespace

// The factories make a new object at each call, each with its own session, so two clients that
// each create an application share neither documents nor a window.
VELMORA_INITIALIZATION(wordprocessor, 420) {
    RegisterPlatformComClass({CLSID_WordProcessorApplication, WordProcessorApplicationProgID,
                              u"Microsoft Word Document Application", u"Word Application",
                              [] { return TComPtr<IUnknown>(static_cast<IDispatch*>(new TWpApplication)); }});
    RegisterPlatformComClass({CLSID_WordProcessorBasic, WordProcessorBasicProgID, u"Microsoft Word Basic",
                              u"Word Basic",
                              [] { return TComPtr<IUnknown>(static_cast<IDispatch*>(new TWpBasic)); }});
}

} // namespace velmora

// Embedded and linked objects: class names, verbs, the cache and its icon,
// saving into storage, and object runs of the rich text model through RTF.
#include "platform/automation/oleobject.h"
#include "platform/automation/richobject.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/rtl/unicode.h"
#include "tests/support/tempfiles.h"

#include <fstream>

namespace velmora::test {
namespace {

// Takes embedded and linked objects through creation, verbs, caching, saving and loading, using
// in-memory storage and a client site that counts how often it is asked to show an object. The
// fixture makes notes attached to that site, turns them into icons, and reads verbs and icon
// labels back as plain strings, so the same comparison works before and after a trip. The trips go
// through OleSave and OleLoad, or through a rich text document written as RTF. An object attached
// to the site has to be closed at the end.
class TTestSite : public TInterfacedObject, public IOleClientSite {
public:
    HRESULT SaveObject() override { return S_OK; }
    HRESULT ShowObject() override {
        ++Shown;
        return S_OK;
    }
    Integer Shown = 0;

protected:
    void* QueryOwnInterface(const TIID& IID) override {
        return IID == IID_IOleClientSite ? static_cast<IOleClientSite*>(this) : nullptr;
    }
};

class OleObjectTest : public VelmoraTest {
protected:
    // The byte store is a temporary here, so the storage has to keep it alive. A test that opens
    // the same bytes twice must hold them itself.
    TComPtr<IStorage> NewStorage() {
        TComPtr<IStorage> Stg;
        EXPECT_EQ(StgCreateDocfileOnILockBytes(CreateILockBytesOnMemory().Get(), STGM_CREATE | STGM_READWRITE, Stg),
                  S_OK);
        return Stg;
    }
    // The note holds a reference to Site, so a test that calls this must also call Close on the
    // note.
    TComPtr<IOleObject> NewNote() {
        TComPtr<IOleObject> O;
        EXPECT_EQ(OleCreate(CLSID_VelmoraNote, Site.Get(), NewStorage().Get(), O), S_OK);
        return O;
    }
    // The object shown as an icon labelled Label, as the insert-object path
    // does: an icon entry in its cache, the content entry gone.
    static void ShowAsIcon(IOleObject* O, const String& Label) {
        // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own
        // checks.
        TComPtr<IOleCache> Cache = QueryAs<IOleCache>(O);
        ASSERT_TRUE(Cache);
        DWORD Content = 0, Icon = 0;
        ASSERT_EQ(Cache->Cache({0, DVASPECT_CONTENT, -1, 0}, ADVF_PRIMEFIRST, Content), S_OK);
        ASSERT_EQ(Cache->Cache({0, DVASPECT_ICON, -1, 0}, ADVF_NODATA, Icon), S_OK);
        TStgMedium M{TYMED_MFPICT, OleGetIconOfClass(CLSID_VelmoraNote, Label)};
        ASSERT_EQ(Cache->SetData({CF_METAFILEPICT, DVASPECT_ICON, -1, TYMED_MFPICT}, M), S_OK);
        // Uncache takes the connection number that Cache handed out. Removing the content entry
        // leaves the icon as the only one, which the save test counts on.
        ASSERT_EQ(Cache->Uncache(Content), S_OK);
    }
    // Answers "(none)" when there is no data object, GetData fails or no picture came, so callers
    // can compare text without null checks. The order of the tests matters: D is used only once it
    // is known to be set.
    static String IconLabel(IOleObject* O) {
        TStgMedium M;
        TComPtr<IDataObject> D = QueryAs<IDataObject>(O);
        if (!D || D->GetData({CF_METAFILEPICT, DVASPECT_ICON, -1, TYMED_MFPICT}, M) != S_OK || !M.Picture)
            return u"(none)";
        return M.Picture->Label;
    }
    // Folds the container-menu flag into the name, so one list comparison checks names, order and
    // flags together.
    static std::vector<String> VerbNames(IOleObject* O) {
        std::vector<TOleVerb> Verbs;
        O->EnumVerbs(Verbs);
        std::vector<String> Names;
        for (const TOleVerb& V : Verbs)
            Names.push_back(V.Name + ((V.Attribs & OLEVERBATTRIB_ONCONTAINERMENU) ? u" (menu)" : u""));
        return Names;
    }

    // Kept as the concrete type rather than the interface, so that tests can read Shown.
    TComPtr<TTestSite> Site{new TTestSite};
};

TEST_F(OleObjectTest, AnObjectNamesItsClassAndRunsItsVerbs) {
    TComPtr<IOleObject> O = NewNote();
    String S;
    ASSERT_EQ(O->GetUserType(USERCLASSTYPE_FULL, S), S_OK);
    EXPECT_EQ(S, u"Velmora Note");
    ASSERT_EQ(O->GetUserType(USERCLASSTYPE_SHORT, S), S_OK);
    EXPECT_EQ(S, u"Note");
    EXPECT_EQ(VerbNames(O.Get()), (std::vector<String>{u"&Edit (menu)", u"&Open (menu)", u"&Print copy"}));
    // No site is passed here, yet the count of 2 below includes this call: the object shows itself
    // through the site it was created with.
    EXPECT_EQ(O->DoVerb(OLEIVERB_SHOW, nullptr, nullptr, TRect{}), S_OK);
    EXPECT_EQ(O->DoVerb(OLEIVERB_PRIMARY, Site.Get(), nullptr, TRect{}), S_OK);
    EXPECT_EQ(Site->Shown, 2);
    // Three verbs are listed, so 3 lies just past them. The negative -4 is refused as well, unlike
    // OLEIVERB_SHOW.
    EXPECT_EQ(O->DoVerb(3, nullptr, nullptr, TRect{}), OLEOBJ_E_INVALIDVERB);
    EXPECT_EQ(O->DoVerb(-4, nullptr, nullptr, TRect{}), OLEOBJ_E_INVALIDVERB);
    EXPECT_FALSE(QueryAs<IOleLink>(O)); // an embedding is no link
    // Without a cached icon the data object answers the class's icon.
    EXPECT_EQ(IconLabel(O.Get()), u"Note");
    TStgMedium M;
    // The right format with an aspect that has no picture gives DV_E_DVASPECT; the next check has
    // the right aspect with a wrong format and gives DV_E_FORMATETC.
    EXPECT_EQ(QueryAs<IDataObject>(O)->GetData({CF_METAFILEPICT, DVASPECT_CONTENT, -1, TYMED_MFPICT}, M),
              DV_E_DVASPECT);
    EXPECT_EQ(QueryAs<IDataObject>(O)->GetData({1, DVASPECT_ICON, -1, TYMED_MFPICT}, M), DV_E_FORMATETC);
    O->Close(0); // the site and the object hold each other until then
}

TEST_F(OleObjectTest, TheCacheKeepsAspectsAndTheIconThroughSaveAndLoad) {
    TComPtr<IOleObject> O = NewNote();
    ShowAsIcon(O.Get(), u"My note");
    TComPtr<IOleCache> Cache = QueryAs<IOleCache>(O);
    std::vector<TStatData> Entries;
    Cache->EnumCache(Entries);
    ASSERT_EQ(Entries.size(), 1u);
    EXPECT_EQ(Entries[0].Format.Aspect, DVASPECT_ICON);
    EXPECT_EQ(Cache->Uncache(999), OLE_E_NOCONNECTION);
    // SetData only fills entries that exist. No thumbnail entry was made, so the picture is
    // refused and the cached icon stays as it was.
    EXPECT_EQ(Cache->SetData({CF_METAFILEPICT, DVASPECT_THUMBNAIL, -1, TYMED_MFPICT},
                             {TYMED_MFPICT, OleGetIconOfClass(CLSID_VelmoraNote, u"x")}),
              OLE_E_BLANK);
    EXPECT_EQ(IconLabel(O.Get()), u"My note");

    // Held in a variable because the bytes are opened twice, first to save into and then to load
    // from.
    TComPtr<ILockBytes> Bytes = CreateILockBytesOnMemory();
    TComPtr<IStorage> Stg;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(Bytes.Get(), STGM_READWRITE, Stg), S_OK);
    ASSERT_EQ(OleSave(O.Get(), Stg.Get()), S_OK);
    TComPtr<IStorage> Back;
    ASSERT_EQ(StgOpenStorageOnILockBytes(Bytes.Get(), STGM_READ, Back), S_OK);
    TComPtr<IOleObject> Loaded;
    ASSERT_EQ(OleLoad(Back.Get(), nullptr, Loaded), S_OK);
    EXPECT_EQ(IconLabel(Loaded.Get()), u"My note");
    // Entries still holds the one item from before, so a size of 1 also shows that EnumCache
    // replaces the list and does not append to it.
    QueryAs<IOleCache>(Loaded)->EnumCache(Entries);
    ASSERT_EQ(Entries.size(), 1u);
    EXPECT_EQ(Entries[0].Advf, ADVF_NODATA);
    O->Close(0);

    // A storage of an unknown class loads nothing.
    TComPtr<IStorage> Stranger = NewStorage();
    Stranger->SetClass(TCLSID{1, 2, 3, {4}});
    EXPECT_EQ(OleLoad(Stranger.Get(), nullptr, Loaded), REGDB_E_CLASSNOTREG);
    // Loaded held the note from the earlier load, so this checks that a failed load clears the
    // pointer.
    EXPECT_FALSE(Loaded);
}

TEST_F(OleObjectTest, ALinkNamesItsFileThroughAFileMoniker) {
    TTempFolder Folder("velmora-ole");
    std::string Path = Folder.File("source.txt");
    std::ofstream(Path) << "first";
    TComPtr<IOleObject> O;
    ASSERT_EQ(OleCreateLinkToFile(S(Path), nullptr, NewStorage().Get(), O), S_OK);
    TComPtr<IOleLink> Link = QueryAs<IOleLink>(O);
    ASSERT_TRUE(Link);
    TComPtr<IMoniker> M;
    ASSERT_EQ(Link->GetSourceMoniker(M), S_OK);
    // The path makes a single file moniker, not a composite of several parts.
    ASSERT_EQ(M->Parts().size(), 1u);
    EXPECT_TRUE(M->Parts()[0]->IsFileMoniker());
    String Name;
    M->GetDisplayName(Name);
    EXPECT_EQ(Name, S(Path));
    DWORD Options = 0;
    Link->GetUpdateOptions(Options);
    EXPECT_EQ(Options, OLEUPDATE_ALWAYS);
    EXPECT_EQ(Link->SetUpdateOptions(OLEUPDATE_ONCALL), S_OK);
    EXPECT_EQ(Link->SetUpdateOptions(7), E_INVALIDARG);
    EXPECT_EQ(Link->SetSourceDisplayName(String()), MK_E_NOOBJECT);
    // Naming a file that does not exist is accepted, and only Update, which has to find it, fails.
    // Creating a link to such a file fails at once.
    ASSERT_EQ(Link->SetSourceDisplayName(S(Folder.File("gone.txt"))), S_OK);
    EXPECT_EQ(O->Update(), MK_E_NOOBJECT);
    EXPECT_EQ(OleCreateLinkToFile(S(Folder.File("gone.txt")), nullptr, NewStorage().Get(), O), MK_E_NOOBJECT);
    // O held the working link until the failed call, which has to clear it.
    EXPECT_FALSE(O);
}

// An object inserted into a document, written as RTF and read back.
TEST_F(OleObjectTest, AnObjectRunComesBackFromRtfWithItsVerbsAndIcon) {
    TComPtr<IOleObject> O = NewNote();
    ShowAsIcon(O.Get(), u"Minutes");
    TRichDocument Doc;
    TRichCharFormat F;
    // These four characters take positions 0 to 3, so the object's single placeholder character
    // lands at position 4.
    Doc.AppendText(u"See ", 4, F);
    Doc.AppendObject(RichObjectOf(O.Get()), F);
    Doc.AppendText(u" here.", 6, F);
    // The object is closed before the RTF is written, so its data must come from the run that
    // RichObjectOf made.
    O->Close(0);
    std::string Rtf = WriteRtf(Doc);
    EXPECT_NE(Rtf.find("{\\object\\objemb{\\*\\objclass Velmora.Note}"), std::string::npos);

    TRichDocument Back = TRtfReader::Read(Rtf, F);
    ASSERT_EQ(Back.GetText(), String(u"See ") + RichObjectChar + u" here.");
    const TRichObject* Run = Back.ObjectAt(4);
    ASSERT_NE(Run, nullptr);
    TComPtr<IOleObject> Loaded;
    ASSERT_EQ(OleObjectOf(*Run, Site.Get(), Loaded), S_OK);
    EXPECT_EQ(VerbNames(Loaded.Get()), (std::vector<String>{u"&Edit (menu)", u"&Open (menu)", u"&Print copy"}));
    EXPECT_EQ(IconLabel(Loaded.Get()), u"Minutes");
    EXPECT_EQ(Loaded->GetClientSite(), TComPtr<IOleClientSite>(Site.Get()));
    // This object was loaded with Site as its client site, so it needs closing as well.
    Loaded->Close(0);

    // Runs that hold no object, or damaged data.
    TRichObject Bad = *Run;
    struct Case {
        const char* Label;
        std::string Raw;
    };
    // The digits 565 make one and a half bytes, and "unterminated" stops before its groups close.
    // The digits 0102 decode well into two bytes, but those hold no storage. All six give the same
    // code.
    const Case Cases[] = {
        {"no object group", "{\\pict 00}"},
        {"no data", "{\\object\\objemb{\\*\\objclass Velmora.Note}}"},
        {"odd hex", "{\\object{\\*\\objdata 565}}"},
        {"not hex", "{\\object{\\*\\objdata zz}}"},
        {"unterminated", "{\\object{\\*\\objdata 56"},
        {"no storage in it", "{\\object{\\*\\objdata 0102}}"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Label);
        Bad.Raw = C.Raw;
        // Before the first case Loaded still holds the closed note, so the check after this call
        // shows that a failure clears it.
        EXPECT_EQ(OleObjectOf(Bad, nullptr, Loaded), STG_E_INVALIDHEADER);
        EXPECT_FALSE(Loaded);
    }
}

TEST_F(OleObjectTest, TaskAllocatorStringsAreZeroTerminatedCopies) {
    Char* P = CoTaskMemString(u"Velmora Note");
    ASSERT_NE(P, nullptr);
    // Building a String from the pointer reads up to the zero, so equal text shows that the
    // terminator is in the right place.
    EXPECT_EQ(String(P), u"Velmora Note");
    CoTaskMemFree(P);
    // Freeing null is allowed and does nothing.
    CoTaskMemFree(nullptr);
}

} // namespace
} // namespace velmora::test

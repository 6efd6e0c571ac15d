// The insert-object and object-properties dialogs through the scripted
// service: what they create, what they answer, and an inserted object's
// way through RTF.
#include "platform/automation/oledialogs.h"
#include "platform/automation/richobject.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/rtl/unicode.h"
#include "tests/support/tempfiles.h"

#include <fstream>

namespace velmora::test {
namespace {

// The flags the rich edit's insert-object command passes.
constexpr DWORD RichEditInsertFlags = IOF_SELECTCREATENEW | IOF_CREATENEWOBJECT | IOF_CREATEFILEOBJECT |
                                      IOF_CREATELINKOBJECT | IOF_VERIFYSERVERSEXIST;

// Builds a scripted answer without touching the icon fields, which is why the table test can
// expect no MetaPict in any case. The icon test writes the whole structure out instead.
TInsertObjectAnswer Answer(Cardinal Result, Boolean FromFile = false, const String& ProgID = String(),
                           const String& File = String(), Boolean Link = false) {
    TInsertObjectAnswer A;
    A.Result = Result;
    A.FromFile = FromFile;
    A.ProgID = ProgID;
    A.File = File;
    A.Link = Link;
    return A;
}

class OleDialogsTest : public VelmoraTest {
protected:
    // Gives each request its own in-memory storage, set up before the dialog runs because a
    // created object needs somewhere to keep its data.
    TOleUIInsertObject Request() {
        TOleUIInsertObject P;
        P.Flags = RichEditInsertFlags;
        // EXPECT and not ASSERT, since ASSERT returns without a value and so cannot be used in a
        // function that returns one.
        EXPECT_EQ(StgCreateDocfileOnILockBytes(CreateILockBytesOnMemory().Get(), STGM_CREATE | STGM_READWRITE, P.Storage),
                  S_OK);
        return P;
    }
};

TEST_F(OleDialogsTest, AnObjectInsertedAsAnIconGoesThroughRtfAndBack) {
    // The last two values ask for display as an icon and give its label.
    ScriptedOleDialogs().AddInsertObject({OLEUI_OK, false, VelmoraNoteProgID, String(), false, true, u"Plan"});
    TOleUIInsertObject P = Request();
    ASSERT_EQ(OleUIInsertObject(P), OLEUI_OK);
    // The service records the flags as the caller passed them. P.Flags itself is rewritten to
    // report the choice, so the icon flag checked below was not in the request.
    EXPECT_EQ(ScriptedOleDialogs().InsertRequests, std::vector<DWORD>{RichEditInsertFlags});
    ASSERT_TRUE(P.Object);
    EXPECT_EQ(P.ClassID, CLSID_VelmoraNote);
    EXPECT_TRUE(P.Flags & IOF_SELECTCREATENEW);
    EXPECT_TRUE(P.Flags & IOF_CHECKDISPLAYASICON);
    ASSERT_TRUE(P.MetaPict);
    EXPECT_EQ(P.MetaPict->Label, u"Plan");

    // The container shows it as the icon the dialog gave.
    TComPtr<IOleCache> Cache = QueryAs<IOleCache>(P.Object);
    DWORD Conn = 0;
    // The entry must exist before SetData can fill it. ADVF_NODATA makes it without asking the
    // object for a picture, as the dialog's own is put in next.
    ASSERT_EQ(Cache->Cache({0, DVASPECT_ICON, -1, 0}, ADVF_NODATA, Conn), S_OK);
    ASSERT_EQ(Cache->SetData({CF_METAFILEPICT, DVASPECT_ICON, -1, TYMED_MFPICT}, {TYMED_MFPICT, P.MetaPict}), S_OK);

    TRichDocument Doc;
    // The one character takes position 0, which puts the object at position 1, where ObjectAt
    // looks for it after the trip.
    Doc.AppendText(u"A", 1, TRichCharFormat());
    Doc.AppendObject(RichObjectOf(P.Object.Get()), TRichCharFormat());
    TRichDocument Back = TRtfReader::Read(WriteRtf(Doc), TRichCharFormat());
    ASSERT_EQ(Back.ObjectCount(), 1);
    TComPtr<IOleObject> Loaded;
    ASSERT_EQ(OleObjectOf(*Back.ObjectAt(1), nullptr, Loaded), S_OK);
    std::vector<TOleVerb> Verbs;
    Loaded->EnumVerbs(Verbs);
    ASSERT_EQ(Verbs.size(), 3u);
    EXPECT_EQ(Verbs[0].Name, u"&Edit");
    TStgMedium M;
    ASSERT_EQ(QueryAs<IDataObject>(Loaded)->GetData({CF_METAFILEPICT, DVASPECT_ICON, -1, TYMED_MFPICT}, M), S_OK);
    // The class's own icon is labelled "Note", so "Plan" shows that the cached picture itself was
    // saved in the RTF and loaded again.
    EXPECT_EQ(M.Picture->Label, u"Plan");
}

TEST_F(OleDialogsTest, TheChoiceDecidesWhatIsCreated) {
    TTempFolder Folder("velmora-oledlg");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a case reads it.
    std::ofstream(Folder.File("notes.txt")) << "text";
    const String File = S(Folder.File("notes.txt"));
    const String Missing = S(Folder.File("none.txt"));
    struct Case {
        const char* Label;
        TInsertObjectAnswer Answer;
        DWORD Flags;
        Cardinal Result;
        HRESULT Sc;
        int Made; // 0 nothing, 1 embedding, 2 link
    };
    // Result is what the dialog call returns, Sc the reason left in ScCreate. Without
    // IOF_CREATENEWOBJECT a new object is chosen but not made, and the call still answers
    // OLEUI_OK. A missing file gives STG_E_FILENOTFOUND when embedding but MK_E_NOOBJECT when
    // linking.
    const Case Cases[] = {
        {"cancelled", Answer(OLEUI_CANCEL), RichEditInsertFlags, OLEUI_CANCEL, S_OK, 0},
        {"an unknown class", Answer(OLEUI_OK, false, u"No.Such"), RichEditInsertFlags, OLEUI_IOERR_SCODEHASERROR,
         CO_E_CLASSSTRING, 0},
        {"new, but creation not asked for", Answer(OLEUI_OK, false, VelmoraNoteProgID), IOF_SELECTCREATENEW, OLEUI_OK,
         S_OK, 0},
        {"from a file", Answer(OLEUI_OK, true, String(), File), RichEditInsertFlags, OLEUI_OK, S_OK, 1},
        {"linked to a file", Answer(OLEUI_OK, true, String(), File, true), RichEditInsertFlags, OLEUI_OK, S_OK, 2},
        {"from a missing file", Answer(OLEUI_OK, true, String(), Missing), RichEditInsertFlags,
         OLEUI_IOERR_SCODEHASERROR, STG_E_FILENOTFOUND, 0},
        {"linked to a missing file", Answer(OLEUI_OK, true, String(), Missing, true), RichEditInsertFlags,
         OLEUI_IOERR_SCODEHASERROR, MK_E_NOOBJECT, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Label);
        // One scripted answer serves one dialog call, so each case adds its own just before the
        // call that uses it up.
        ScriptedOleDialogs().AddInsertObject(C.Answer);
        TOleUIInsertObject P = Request();
        P.Flags = C.Flags;
        EXPECT_EQ(OleUIInsertObject(P), C.Result);
        EXPECT_EQ(P.ScCreate, C.Sc);
        EXPECT_EQ(bool(P.Object), C.Made != 0);
        if (P.Object) {
            // An embedding and a link both arrive as P.Object; only a link also answers IOleLink.
            EXPECT_EQ(bool(QueryAs<IOleLink>(P.Object)), C.Made == 2);
        }
        EXPECT_FALSE(P.MetaPict);
    }
    // An empty script cancels.
    TOleUIInsertObject P = Request();
    EXPECT_EQ(OleUIInsertObject(P), OLEUI_CANCEL);
}

class TFakeObjInfo : public TInterfacedObject, public IOleUIObjInfo {
public:
    // The caller may pass null for what it does not want, so each pointer is tested before it is
    // written. The label comes from the task allocator and belongs to the caller, who must free it
    // with CoTaskMemFree.
    HRESULT GetObjectInfo(DWORD, DWORD* Size, Char** Label, Char**, Char**, Char**) override {
        if (Size)
            *Size = DWORD(-1);
        if (Label)
            *Label = CoTaskMemString(u"Velmora Note");
        return S_OK;
    }
    HRESULT GetConvertInfo(DWORD, TCLSID*, Word*, TCLSID*, TCLSID**, Cardinal*) override { return S_OK; }
    HRESULT ConvertObject(DWORD, const TCLSID&) override { return E_NOTIMPL; }
    HRESULT GetViewInfo(DWORD, std::shared_ptr<const TIconPicture>*, DWORD*, Integer*) override { return S_OK; }
    HRESULT SetViewInfo(DWORD, std::shared_ptr<const TIconPicture>, DWORD, Integer, Boolean) override {
        return S_OK;
    }

protected:
    // The cast comes before the change to void*, because with two bases the interface part need
    // not lie at the object's own address.
    void* QueryOwnInterface(const TIID& IID) override {
        return IID == IID_IOleUIObjInfo ? static_cast<IOleUIObjInfo*>(this) : nullptr;
    }
};

TEST_F(OleDialogsTest, ThePropertiesDialogCallsTheCallersInformation) {
    TOleUIObjectProps P;
    P.Caption = u"Velmora Note Properties";
    P.Flags = OPF_DISABLECONVERT;
    EXPECT_EQ(OleUIObjectProperties(P), OLEUI_CANCEL); // no information: nothing to show
    // The call gave up before reaching the service, so no request was recorded.
    EXPECT_TRUE(ScriptedOleDialogs().PropertiesRequests.empty());

    P.ObjInfo = TComPtr<IOleUIObjInfo>(new TFakeObjInfo);
    String Seen;
    // The lambda fills Seen by reference and runs inside the OleUIObjectProperties call below,
    // while Seen is still in scope.
    ScriptedOleDialogs().AddObjectProperties([&](TOleUIObjectProps& R) {
        Char* Label = nullptr;
        DWORD Size = 0;
        R.ObjInfo->GetObjectInfo(R.Object, &Size, &Label, nullptr, nullptr, nullptr);
        Seen = Label;
        CoTaskMemFree(Label); // the dialog owns what it was handed
        return OLEUI_OK;
    });
    EXPECT_EQ(OleUIObjectProperties(P), OLEUI_OK);
    EXPECT_EQ(Seen, u"Velmora Note");
    EXPECT_EQ(OleUIObjectProperties(P), OLEUI_CANCEL); // the script is used up
    // Both calls that had information are recorded, even the one that found the script empty; the
    // first call, without it, is not.
    EXPECT_EQ(ScriptedOleDialogs().PropertiesRequests,
              (std::vector<String>{u"Velmora Note Properties", u"Velmora Note Properties"}));
}

} // namespace
} // namespace velmora::test

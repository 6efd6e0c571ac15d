// The rich edit window's OLE interface: the objects of its text, inserted,
// read by index, position or selection, and their aspect kept in the run.
#include "platform/automation/richole.h"

#include "platform/automation/richobject.h"
#include "tests/support/windowtest.h"

namespace velmora {
namespace {

// Each test gets a rich edit holding "ab" as a child of a popup form, and the window's OLE
// interface in Ole. A failed fetch in SetUp does not stop a test, so a test that uses Ole should
// assert it first.
class RichEditOleTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Form = Make("form", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 400, 300));
        Rich = CreateWindowEx(0, u"RICHEDIT50W", u"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 300, 200, Form, 1,
                              nullptr, nullptr);
        SendMessage(Rich, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"ab"));
        IRichEditOle* raw = nullptr;
        EXPECT_TRUE(SendMessage(Rich, EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&raw)));
        // The message hands back a counted reference. Attach takes that count over without adding
        // one, so Reset in TearDown is enough to release it.
        Ole = TComPtr<IRichEditOle>::Attach(raw);
    }
    void TearDown() override {
        Ole.Reset();
        WindowTest::TearDown();
    }
    // Each note is created in its own memory-backed storage, so two notes share no saved state.
    TComPtr<IOleObject> NewNote() {
        TComPtr<IStorage> Stg;
        EXPECT_EQ(StgCreateDocfileOnILockBytes(CreateILockBytesOnMemory().Get(), STGM_CREATE | STGM_READWRITE, Stg),
                  S_OK);
        TComPtr<IOleObject> O;
        EXPECT_EQ(OleCreate(CLSID_VelmoraNote, nullptr, Stg.Get(), O), S_OK);
        return O;
    }
    void Select(LONG A, LONG B) { SendMessage(Rich, EM_SETSEL, WPARAM(A), LPARAM(B)); }
    HWND Form = nullptr, Rich = nullptr;
    TComPtr<IRichEditOle> Ole;
};

TEST_F(RichEditOleTest, ObjectsGoInAndAreFoundByIndexPositionAndSelection) {
    ASSERT_TRUE(Ole);
    IRichEditOle* again = nullptr;
    SendMessage(Rich, EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&again));
    EXPECT_EQ(again, Ole.Get()); // one interface per window
    // The second fetch counted a reference too; the temporary takes it and drops it at the end of
    // the statement.
    TComPtr<IRichEditOle>::Attach(again);

    // The caret stands between "a" and "b", so REO_CP_SELECTION resolves to position 1, the cp
    // read back below.
    Select(1, 1);
    TREOBJECT In;
    In.cp = REO_CP_SELECTION;
    In.oleobj = NewNote();
    In.dvaspect = DVASPECT_CONTENT;
    ASSERT_EQ(Ole->InsertObject(In), S_OK);
    TREOBJECT Missing;
    EXPECT_EQ(Ole->InsertObject(Missing), E_INVALIDARG);
    EXPECT_EQ(Ole->GetObjectCount(), 1);
    EXPECT_EQ(Ole->GetLinkCount(), 0);

    TREOBJECT ByIndex;
    ASSERT_EQ(Ole->GetObject(0, ByIndex, REO_GETOBJ_ALL_INTERFACES), S_OK);
    EXPECT_EQ(ByIndex.cp, 1);
    EXPECT_EQ(ByIndex.oleobj, In.oleobj); // the live object, not a copy
    EXPECT_TRUE(ByIndex.olesite);
    TComPtr<IOleClientSite> Site;
    Ole->GetClientSite(Site);
    EXPECT_EQ(ByIndex.olesite, Site);

    TREOBJECT ByCp;
    ByCp.cp = 1;
    EXPECT_EQ(Ole->GetObject(REO_IOB_USE_CP, ByCp, REO_GETOBJ_NO_INTERFACES), S_OK);
    EXPECT_FALSE(ByCp.oleobj);
    // Position 0 holds the letter "a" and index 1 lies past the single object, so both lookups are
    // refused.
    ByCp.cp = 0;
    EXPECT_EQ(Ole->GetObject(REO_IOB_USE_CP, ByCp, 0), E_INVALIDARG);
    EXPECT_EQ(Ole->GetObject(1, ByCp, 0), E_INVALIDARG);

    TREOBJECT Sel;
    Select(0, 1);
    EXPECT_EQ(Ole->GetObject(REO_IOB_SELECTION, Sel, 0), E_INVALIDARG); // a letter
    // The object takes up one position: the text is now "a", the object, "b", and the range 1 to 2
    // covers exactly the object.
    Select(1, 2);
    ASSERT_EQ(Ole->GetObject(REO_IOB_SELECTION, Sel, REO_GETOBJ_POLEOBJ), S_OK);
    EXPECT_EQ(Sel.clsid, CLSID_VelmoraNote);

    // a new aspect is kept, and the run saved again
    TRichObject Before, After;
    SendMessage(Rich, EM_GETOBJECTRUN, 1, reinterpret_cast<LPARAM>(&Before));
    DWORD Conn = 0;
    QueryAs<IOleCache>(Sel.oleobj)->Cache({0, DVASPECT_ICON, -1, 0}, ADVF_NODATA, Conn);
    EXPECT_EQ(Ole->SetDvaspect(REO_IOB_SELECTION, DVASPECT_ICON), S_OK);
    SendMessage(Rich, EM_GETOBJECTRUN, 1, reinterpret_cast<LPARAM>(&After));
    EXPECT_NE(Before.Raw, After.Raw);
    ASSERT_EQ(Ole->GetObject(REO_IOB_SELECTION, Sel, REO_GETOBJ_POLEOBJ), S_OK);
    EXPECT_EQ(Sel.dvaspect, DVASPECT_ICON);
    EXPECT_EQ(Sel.oleobj, In.oleobj);
}

TEST_F(RichEditOleTest, TheWindowsStateGoesWithIt) {
    TREOBJECT In;
    In.cp = 0;
    In.oleobj = NewNote();
    ASSERT_EQ(Ole->InsertObject(In), S_OK);
    // This reference keeps the object alive once In is emptied and the window destroyed, so its
    // site can still be asked for.
    TComPtr<IOleObject> Object = In.oleobj;
    In = TREOBJECT();
    DestroyWindow(Rich);
    // the object let go of the window's site
    EXPECT_FALSE(Object->GetClientSite());
    EXPECT_FALSE(RichEditOleCallbackOf(Rich));
}

} // namespace
} // namespace velmora

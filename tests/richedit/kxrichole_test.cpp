// Embedded objects in the pack's rich edit: the window's OLE interface and
// the container callback, inserting objects through the insert-object
// dialog, dropping data, the object items of the popup menu and the
// information objects of the object-properties dialog.
#include "richedit/kxriched.h"
#include "richedit/kxrichobjinfo.h"
#include "richedit/kxricholecallback.h"

#include "platform/automation/oledialogs.h"
#include "platform/automation/oleerrors.h"
#include "platform/automation/richobject.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/application.h"
#include "platform/windows/messages.h"
#include "platform/windows/services.h"
#include "tests/support/controlstest.h"
#include "tests/support/menuscript.h"
#include "tests/support/tempfiles.h"

#include <fstream>
#include <memory>

namespace velmora {
namespace {

// Builds the answer a confirmed insert-object dialog gives for a new note. Tests change single
// fields afterwards to get other cases, such as an unregistered ProgID.
TInsertObjectAnswer NewNote(Boolean AsIcon = false) {
    TInsertObjectAnswer a;
    a.Result = OLEUI_OK;
    a.ProgID = VelmoraNoteProgID;
    a.DisplayAsIcon = AsIcon;
    return a;
}

// Copies the string and then releases it with CoTaskMemFree, since the information objects hand
// their strings over to the caller. A null pointer gives an empty string, and freeing null does
// nothing, so an out parameter left unset needs no check.
String Take(Char* S) {
    String r = S ? String(S) : String();
    CoTaskMemFree(S);
    return r;
}

// Starts a test with a shown form and a rich edit holding "ab", the caret between the two letters.
// An object inserted there takes position 1 and pushes b to 2; the positions used in the tests
// rest on this layout.
class KxRichOleTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        form = ShowForm(Bounds(100, 100, 500, 400));
        edit = new TkxDBRichEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 300, 150);
        // Makes the window now, because the tests ask at once for its OLE interface and send
        // messages to its handle.
        edit->HandleNeeded();
        edit->SetText(u"ab");
        edit->SetSelStart(1);
        edit->SetSelLength(0);
    }
    void TearDown() override {
        // The edit was created with the form as its owner, so it is not deleted separately. This
        // goes before the base TearDown, while the environment set up by the base class still
        // stands.
        delete form;
        test::ControlsTest::TearDown();
    }
    // Inserts a new note at the caret; it is selected afterwards.
    void InsertNote(Boolean AsIcon = false) {
        // The answer has to be queued before the dialog opens. A failed ASSERT leaves this helper
        // but not the calling test, which is marked as failed and still runs on.
        ScriptedOleDialogs().AddInsertObject(NewNote(AsIcon));
        ASSERT_TRUE(edit->InsertObjectDialog());
    }
    TREOBJECT Selected() {
        TREOBJECT o;
        // Asks for the interface pointers too, because callers go on to use oleobj. The check is
        // an EXPECT since ASSERT cannot be used in a function that returns a value; after a
        // failure the caller gets whatever the structure holds.
        EXPECT_EQ(edit->GetRichEditOle()->GetObject(REO_IOB_SELECTION, o, REO_GETOBJ_ALL_INTERFACES), S_OK);
        return o;
    }
    TForm* form = nullptr;
    TkxDBRichEdit* edit = nullptr;
};

// ---- the window's interface and the callback

TEST_F(KxRichOleTest, TheWindowGivesItsInterfaceAndTakesTheCallback) {
    ASSERT_TRUE(edit->GetRichEditOle());
    TComPtr<IRichEditOleCallback> callback = RichEditOleCallbackOf(edit->GetHandle());
    ASSERT_TRUE(callback);
    EXPECT_TRUE(QueryAs<IRichEditOleCallback>(callback));
    TComPtr<IRichEditOle> asked;
    // The message answers nonzero for success rather than an HRESULT, hence the comparison with 0.
    // The pointer it yields must be the one the edit itself holds.
    EXPECT_NE(RichEdit_GetOleInterface(edit->GetHandle(), asked), 0);
    EXPECT_EQ(asked.Get(), edit->GetRichEditOle());
    EXPECT_EQ(asked->GetObjectCount(), 0);
    // OLE off: a new window without either
    edit->SetOleOptions(TkxRichEditOleOptions{reoDisableOLE});
    edit->HandleNeeded();
    EXPECT_FALSE(edit->GetRichEditOle());
    EXPECT_FALSE(RichEditOleCallbackOf(edit->GetHandle()));
    EXPECT_FALSE(edit->InsertObjectDialog());
    EXPECT_FALSE(edit->ObjectPropertiesDialog());
    // The old window's text has to be carried over into the new one when the OLE option changes.
    EXPECT_EQ(edit->GetText(), u"ab");
}

TEST_F(KxRichOleTest, TheCallbacksFixedAnswers) {
    // The raw pointer gives access to the concrete class, while hold keeps the reference that ends
    // the object's life. Deleting it directly would bypass the reference count.
    auto* made = new TRichEditOleCallback(edit);
    TComPtr<IRichEditOleCallback> hold(made);
    TRichEditOleCallback& callback = *made;
    TComPtr<IStorage> storage;
    EXPECT_EQ(callback.GetNewStorage(storage), S_OK);
    ASSERT_TRUE(storage);
    TComPtr<IStream> stream;
    // Creating a stream shows that the storage can be written to, which a non-null pointer alone
    // would not.
    EXPECT_EQ(storage->CreateStream(u"x", STGM_CREATE | STGM_READWRITE, stream), S_OK);
    // Both pointers start out filled, with the callback standing in as a handy IUnknown. Otherwise
    // the checks below could not tell that GetInPlaceContext clears them even though it answers
    // E_NOTIMPL.
    TComPtr<IUnknown> frame(hold.Get()), doc(hold.Get());
    EXPECT_EQ(callback.GetInPlaceContext(frame, doc, nullptr), E_NOTIMPL);
    EXPECT_FALSE(frame);
    EXPECT_FALSE(doc);
    TComPtr<IDataObject> data;
    EXPECT_EQ(callback.GetClipboardData({0, 1}, RECO_COPY, data), E_NOTIMPL);
    UINT format = 0;
    // Acceptance does not depend on the data: a null data object and format 0 still give S_OK.
    EXPECT_EQ(callback.QueryAcceptData(nullptr, format, RECO_DROP, true, nullptr), S_OK);
    EXPECT_EQ(callback.QueryInsertObject(CLSID_VelmoraNote, nullptr, 0), S_OK);
    EXPECT_EQ(callback.ShowContainerUI(true), E_NOTIMPL);
}

// The keys name one wanted effect, and it replaces the mask only if the source's mask contains it.
// With Ctrl and Shift the wish is a link; if just copy and move are allowed, the mask comes back
// with both bits unchanged.
TEST_F(KxRichOleTest, TheDropEffectFollowsTheKeysWhenTheSourceAllowsIt) {
    TComPtr<IRichEditOleCallback> callback = RichEditOleCallbackOf(edit->GetHandle());
    const DWORD all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    const struct {
        const char* Label;
        Boolean Drag;
        DWORD Keys, Allowed, Expected;
    } cases[] = {
        {"ctrl and shift link", false, MK_CONTROL | MK_SHIFT, all, DROPEFFECT_LINK},
        {"ctrl copies", false, MK_CONTROL, all, DROPEFFECT_COPY},
        {"no key moves", false, 0, all, DROPEFFECT_MOVE},
        {"copy-only source keeps its effects", false, 0, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {"link not allowed", false, MK_CONTROL | MK_SHIFT, DROPEFFECT_COPY | DROPEFFECT_MOVE,
         DROPEFFECT_COPY | DROPEFFECT_MOVE},
        {"the drag source is left alone", true, MK_CONTROL, all, all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // The same variable carries the allowed mask in and the chosen effect out, so it is loaded
        // afresh for each case.
        DWORD effect = c.Allowed;
        EXPECT_EQ(callback->GetDragDropEffect(c.Drag, c.Keys, effect), S_OK);
        EXPECT_EQ(effect, c.Expected);
    }
}

TEST_F(KxRichOleTest, ADroppedObjectRunGoesInWhereItFalls) {
    InsertNote();
    TRichObject run;
    // The note stands at character 1. Its raw RTF is taken from the document so that the drop
    // below carries a genuine object run.
    ASSERT_TRUE(edit->Perform(EM_GETOBJECTRUN, 1, reinterpret_cast<LPARAM>(&run)));
    // Puts an x in front of the run, so the drop adds two characters, the x and the object. That
    // is the selection length of 2 checked after the drop.
    const std::string rtf = "{\\rtf1 x" + run.Raw + "}";
    TPoint end;
    // The text is now a, the object and b at positions 0 to 2, so 3 is the end of the text. This
    // form of the message takes the point to fill in WPARAM and the index in LPARAM.
    edit->Perform(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&end), 3);
    // a copy-only source dropped without keys: still a copy
    EXPECT_EQ(RichEditDrop(edit->GetHandle(), rtf, {end.X + 2, end.Y + 2}, 0, DROPEFFECT_COPY), DROPEFFECT_COPY);
    EXPECT_EQ(edit->GetRichEditOle()->GetObjectCount(), 2);
    EXPECT_EQ(edit->GetSelLength(), 2);
    // linking refused by the source
    EXPECT_EQ(RichEditDrop(edit->GetHandle(), rtf, {1, 1}, MK_CONTROL | MK_SHIFT, DROPEFFECT_NONE),
              DROPEFFECT_NONE);
    EXPECT_EQ(edit->GetRichEditOle()->GetObjectCount(), 2);
    // a read-only control takes no drop
    edit->SetReadOnly(true);
    // The source allows the move here, so the refusal can come from the read-only state alone.
    EXPECT_EQ(RichEditDrop(edit->GetHandle(), rtf, {1, 1}, 0, DROPEFFECT_MOVE), DROPEFFECT_NONE);
}

// ---- inserting objects

TEST_F(KxRichOleTest, AnInsertedObjectIsSelectedShownAndKeptInTheText) {
    ScriptedOleDialogs().AddInsertObject({}); // cancelled
    EXPECT_FALSE(edit->InsertObjectDialog());
    EXPECT_EQ(edit->GetRichEditOle()->GetObjectCount(), 0);

    InsertNote();
    EXPECT_EQ(ScriptedOleDialogs().InsertRequests.back(),
              IOF_SELECTCREATENEW | IOF_CREATENEWOBJECT | IOF_CREATEFILEOBJECT | IOF_CREATELINKOBJECT |
                  IOF_VERIFYSERVERSEXIST);
    // An object counts as one character, so start 1 and length 1 cover exactly the note.
    EXPECT_EQ(edit->GetSelStart(), 1);
    EXPECT_EQ(edit->GetSelLength(), 1);
    EXPECT_EQ(edit->GetSelectionType(), TkxRichSelectionType{kxstObject});
    TREOBJECT o = Selected();
    EXPECT_EQ(o.cp, 1);
    EXPECT_EQ(o.clsid, CLSID_VelmoraNote);
    EXPECT_EQ(o.dvaspect, DVASPECT_CONTENT);
    EXPECT_FALSE(o.dwFlags & REO_LINK);
    // asked again, the same live object
    EXPECT_EQ(Selected().oleobj, o.oleobj);
    // the object is saved in the RTF and comes back from it
    const String rtf = edit->GetRTFText();
    EXPECT_NE(rtf.find(u"\\object"), String::npos);
    // Emptied first, so that the object counted below can only have come out of the RTF.
    edit->SetText(u"");
    edit->SetRtfText(rtf);
    EXPECT_EQ(edit->GetRichEditOle()->GetObjectCount(), 1);
    // an unknown class is reported
    TInsertObjectAnswer unknown = NewNote();
    // The dialog itself is confirmed and the failure comes afterwards, when the object is made.
    // That is why an exception is expected and not the false of a cancelled dialog.
    unknown.ProgID = u"No.Such.Class";
    ScriptedOleDialogs().AddInsertObject(unknown);
    EXPECT_THROW(edit->InsertObjectDialog(), EOleSysError);
}

TEST_F(KxRichOleTest, AnObjectShownAsAnIconKeepsItsAspect) {
    InsertNote(true);
    TREOBJECT o = Selected();
    EXPECT_EQ(o.dvaspect, DVASPECT_ICON);
    std::vector<TStatData> entries;
    // One entry is expected, for the icon: the cache does not keep a content entry beside it.
    QueryAs<IOleCache>(o.oleobj)->EnumCache(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Format.Aspect, DVASPECT_ICON);
    // and back to its content: the icon's entries go
    DWORD aspect = DVASPECT_ICON;
    // The last argument goes in as the present aspect and comes back as the new one. The call
    // changes the object's cache, so the entries are read again below; the vector is refilled, not
    // appended to.
    EXPECT_EQ(OleSetDrawAspect(o.oleobj.Get(), false, nullptr, aspect), S_OK);
    EXPECT_EQ(aspect, DVASPECT_CONTENT);
    QueryAs<IOleCache>(o.oleobj)->EnumCache(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Format.Aspect, DVASPECT_CONTENT);
}

// ---- the popup's object items and verbs

TEST_F(KxRichOleTest, TheMenuOffersTheSelectedObjectsVerbs) {
    TPopupMenu* menu = edit->GetPopupMenu();
    // Counted before an object exists. The positions below are offsets from this number, so they
    // hold whatever other items the menu has.
    const Integer plain = menu->GetItems()->GetCount();
    InsertNote();
    for (Integer round = 0; round < 2; ++round) {
        menu = edit->GetPopupMenu();
        // The three extra items are a separator, the properties item and the object's own submenu.
        // Building the menu a second time must first take out those of the first round, or the
        // count would be plain + 6.
        ASSERT_EQ(menu->GetItems()->GetCount(), plain + 3); // made again, not added twice
    }
    TMenuItem* items = menu->GetItems();
    EXPECT_EQ(items->GetItems(plain)->GetCaption(), u"-");
    EXPECT_EQ(items->GetItems(plain + 1)->GetCaption(), u"Object P&roperties");
    TMenuItem* object = items->GetItems(plain + 2);
    EXPECT_EQ(object->GetCaption(), u"Velmora Note &Object");
    // the verbs meant for menus, the primary one the default
    ASSERT_EQ(object->GetCount(), 2);
    EXPECT_EQ(object->GetItems(0)->GetCaption(), u"&Edit");
    EXPECT_TRUE(object->GetItems(0)->GetDefault());
    EXPECT_EQ(object->GetItems(1)->GetCaption(), u"&Open");
    EXPECT_EQ(object->GetItems(1)->GetTag(), 1);
    EXPECT_EQ(edit->GetObjectVerbs()->GetCount(), 2);
    // With two verbs, 1 is the last valid index and 2 the first that raises. The large negative
    // number is not treated as a place in the list and passes without an exception.
    EXPECT_NO_THROW(edit->DoVerb(1));
    EXPECT_NO_THROW(edit->DoVerb(-65536));
    try {
        // A try block is used because the message is checked as well as the type; ADD_FAILURE
        // covers the case where nothing is raised.
        edit->DoVerb(2);
        ADD_FAILURE() << "a verb past the list ran";
    } catch (const EOleError& e) {
        EXPECT_EQ(e.Message(), u"Invalid Verb");
    }
    // read-only: the object item offers no verbs
    edit->SetReadOnly(true);
    menu = edit->GetPopupMenu();
    EXPECT_FALSE(menu->GetItems()->GetItems(plain + 2)->GetEnabled());
    // no object selected: no object items
    edit->SetReadOnly(false);
    edit->SetSelStart(0);
    // The note stays in the text at position 1, but a bare caret at 0 no longer selects it, so the
    // menu shrinks back to its plain size.
    edit->SetSelLength(0);
    EXPECT_EQ(edit->GetPopupMenu()->GetItems()->GetCount(), plain);
    EXPECT_FALSE(edit->GetOleSelObject());
}

TEST_F(KxRichOleTest, TheCallbackShowsTheOwnersMenuOnlyAfterAPress) {
    InsertNote();
    TComPtr<IRichEditOleCallback> callback = RichEditOleCallbackOf(edit->GetHandle());
    HMENU menu = nullptr;
    // a request with no press before it shows nothing
    edit->BeforePopup = false;
    callback->GetContextMenu(SEL_OBJECT, nullptr, {1, 2}, menu);
    EXPECT_TRUE(test::PopupsShown().empty());
    // after a press: the owner's menu with the object items, once
    edit->BeforePopup = true;
    callback->GetContextMenu(SEL_OBJECT, nullptr, {1, 2}, menu);
    // The owner shows its menu itself, so the rich edit is handed no menu handle to show a second
    // time.
    EXPECT_FALSE(menu);
    ASSERT_EQ(test::PopupsShown().size(), 1u);
    EXPECT_NE(std::find(test::PopupsShown()[0].Captions.begin(), test::PopupsShown()[0].Captions.end(),
                        u"Velmora Note &Object"),
              test::PopupsShown()[0].Captions.end());
    // Showing the menu uses up the flag. The next request therefore finds it false, and the number
    // of popups stays at 1.
    EXPECT_FALSE(edit->BeforePopup);
    callback->GetContextMenu(SEL_OBJECT, nullptr, {1, 2}, menu);
    EXPECT_EQ(test::PopupsShown().size(), 1u);
    // an owner without a popup menu shows nothing
    edit->SetPopupMenu(nullptr);
    // Set again so that the missing menu is what stops the popup, not a used-up flag.
    edit->BeforePopup = true;
    callback->GetContextMenu(SEL_OBJECT, nullptr, {1, 2}, menu);
    EXPECT_EQ(test::PopupsShown().size(), 1u);
}

// ---- the object-properties dialog

TEST_F(KxRichOleTest, ThePropertiesOfAnEmbeddedObject) {
    EXPECT_FALSE(edit->ObjectPropertiesDialog()); // no object selected
    InsertNote();
    Application->SetTitle(u"Customers");
    // The handler runs while the dialog is open, so it copies what it sees out to here. Link
    // starts as true, against the expected false, so a handler that did not run would be noticed.
    struct {
        String Location, Label, ShortType;
        Boolean Link = true;
        DWORD Flags = 0, ViewFlags = 0;
    } seen;
    // The location joins the edit's title and the application's with a dash. A title of three
    // spaces counts as none and leaves just "Customers".
    for (const String& title : {String(u"Letter"), String(u"   ")}) {
        edit->SetTitle(title);
        ScriptedOleDialogs().AddObjectProperties([&](TOleUIObjectProps& P) {
            Char *label = nullptr, *type = nullptr, *shortType = nullptr, *location = nullptr;
            DWORD size = 0;
            EXPECT_EQ(P.ObjInfo->GetObjectInfo(P.Object, &size, &label, &type, &shortType, &location), S_OK);
            EXPECT_EQ(size, DWORD(-1));
            seen.Label = Take(label);
            EXPECT_EQ(Take(type), seen.Label);
            seen.ShortType = Take(shortType);
            seen.Location = Take(location);
            seen.Link = bool(P.LinkInfo);
            seen.Flags = P.Flags;
            seen.ViewFlags = P.ViewFlags;
            return OLEUI_OK;
        });
        EXPECT_TRUE(edit->ObjectPropertiesDialog());
        EXPECT_EQ(seen.Location, title == u"Letter" ? u"Letter - Customers" : u"Customers");
    }
    EXPECT_EQ(seen.Label, u"Velmora Note");
    EXPECT_EQ(seen.ShortType, u"Note");
    EXPECT_FALSE(seen.Link);
    // Conversion is switched off in the dialog because ConvertObject answers E_NOTIMPL. Scaling is
    // off in the same way: GetViewInfo reports a scale of 0.
    EXPECT_EQ(seen.Flags, OPF_DISABLECONVERT);
    EXPECT_EQ(seen.ViewFlags, VPF_DISABLESCALE);
    EXPECT_EQ(ScriptedOleDialogs().PropertiesRequests.back(), u"Velmora Note Properties");
    // cancelled
    EXPECT_FALSE(edit->ObjectPropertiesDialog());
}

TEST_F(KxRichOleTest, TheViewPageSwitchesTheAspectOfTheSelection) {
    InsertNote();
    TkxOleUIObjInfo* info = new TkxOleUIObjInfo(edit, Selected());
    TComPtr<IOleUIObjInfo> hold(info);
    // The note starts out showing its content, so this order makes each pass a real change of
    // aspect.
    for (DWORD aspect : {DVASPECT_ICON, DVASPECT_CONTENT, DVASPECT_ICON}) {
        EXPECT_EQ(info->SetViewInfo(0, nullptr, aspect, 100, false), S_OK);
        // Asks the document again instead of trusting info, which was built from a record taken
        // before the change.
        EXPECT_EQ(Selected().dvaspect, aspect);
        std::shared_ptr<const TIconPicture> picture;
        // The starting values 0 and 7 differ from what is expected, so an out parameter left
        // untouched fails the test. The 100 passed to SetViewInfo is not kept as a scale.
        DWORD now = 0;
        Integer scale = 7;
        EXPECT_EQ(info->GetViewInfo(0, &picture, &now, &scale), S_OK);
        EXPECT_EQ(now, aspect);
        EXPECT_EQ(scale, 0);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->ClassID, CLSID_VelmoraNote);
    }
    // another aspect keeps whether it shows as an icon
    EXPECT_EQ(info->SetViewInfo(0, nullptr, DVASPECT_THUMBNAIL, 0, false), S_OK);
    EXPECT_EQ(Selected().dvaspect, DVASPECT_ICON);
    TCLSID cls;
    EXPECT_EQ(info->GetConvertInfo(0, &cls, nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(cls, CLSID_VelmoraNote);
    EXPECT_EQ(info->ConvertObject(0, cls), E_NOTIMPL);
}

TEST_F(KxRichOleTest, ThePropertiesOfALinkedObject) {
    test::TTempFolder folder("velmora-richole");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // link is made.
    std::ofstream(folder.File("plan.txt")) << "plan";
    const String path = Utf8ToString(folder.File("plan.txt"));
    TInsertObjectAnswer link;
    link.Result = OLEUI_OK;
    link.FromFile = true;
    link.File = path;
    link.Link = true;
    ScriptedOleDialogs().AddInsertObject(link);
    ASSERT_TRUE(edit->InsertObjectDialog());
    TREOBJECT o = Selected();
    EXPECT_TRUE(o.dwFlags & REO_LINK);
    EXPECT_EQ(edit->GetRichEditOle()->GetLinkCount(), 1);

    // The checks run inside the dialog call. Cancelling at the end makes that call return false,
    // although the link was already changed through the interface.
    ScriptedOleDialogs().AddObjectProperties([&](TOleUIObjectProps& P) {
        EXPECT_EQ(P.LinkFlags, ELF_DISABLECANCELLINK);
        IOleUILinkInfo* l = P.LinkInfo.Get();
        // ASSERT cannot leave a lambda that returns a value, so the failure is recorded by hand
        // and the dialog cancelled before the null pointer is used.
        if (!l) {
            ADD_FAILURE() << "no link information";
            return OLEUI_CANCEL;
        }
        // Walks the links by token: 0 asks for the first, and a returned 0 ends the walk. One link
        // is listed here, the selected one.
        const DWORD token = l->GetNextLink(0);
        EXPECT_NE(token, 0u);
        EXPECT_EQ(l->GetNextLink(token), 0u);
        Char *name = nullptr, *full = nullptr, *shortType = nullptr;
        Cardinal length = 0;
        EXPECT_EQ(l->GetLinkSource(token, &name, &length, &full, &shortType, nullptr, nullptr), S_OK);
        EXPECT_EQ(Take(name), path);
        EXPECT_EQ(length, path.size());
        EXPECT_EQ(Take(full), u"Velmora Note");
        EXPECT_EQ(Take(shortType), u"Note");
        // Cleared so that the modified flag checked next can only stem from the new update option.
        edit->SetModified(false);
        EXPECT_EQ(l->SetLinkUpdateOptions(token, OLEUPDATE_ONCALL), S_OK);
        EXPECT_TRUE(edit->GetModified());
        DWORD options = 0;
        EXPECT_EQ(l->GetLinkUpdateOptions(token, &options), S_OK);
        EXPECT_EQ(options, OLEUPDATE_ONCALL);
        // Drops earlier requests, so the comparison after the dialog starts with the message from
        // CancelLink.
        ScriptedDialogs().Clear();
        EXPECT_EQ(l->CancelLink(token), E_NOTIMPL);
        Cardinal eaten = 0;
        // With the validating flag off the call fails and reports no characters used. With it on,
        // the same name is taken whole, and its 13 characters are the count expected.
        EXPECT_EQ(l->SetLinkSource(token, u"elsewhere.txt", 0, &eaten, false), E_FAIL);
        EXPECT_EQ(eaten, 0u);
        // a missing source after a valid change goes to the exception handler
        Application->ClearLastException();
        EXPECT_EQ(l->SetLinkSource(token, u"elsewhere.txt", 0, &eaten, true), S_OK);
        EXPECT_EQ(eaten, 13u);
        EXPECT_EQ(Application->GetExceptionCount(), 1);
        EXPECT_EQ(l->OpenLinkSource(token), S_OK);
        EXPECT_EQ(l->UpdateLink(token, true, true), S_OK);
        return OLEUI_CANCEL;
    });
    EXPECT_FALSE(edit->ObjectPropertiesDialog());
    std::vector<String> texts;
    for (const TDialogRequest& r : ScriptedDialogs().Asked())
        if (r.Caption == SLinkProperties) texts.push_back(r.Text + u"|" + r.Caption);
    // The order counts as well: first the refusal to break the link, then the invalid source.
    EXPECT_EQ(texts, (std::vector<String>{String(SCannotBreakLink) + u"|" + SLinkProperties,
                                          String(SInvalidLinkSource) + u"|" + SLinkProperties}));
    // a link object of something that is no link
    InsertNote();
    // The refusal comes from the constructor, so no link information object for a plain embedded
    // note can reach a dialog.
    EXPECT_THROW(TkxOleUILinkInfo(edit, Selected()), EOleSysError);
}

} // namespace
} // namespace velmora

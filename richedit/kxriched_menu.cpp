// TkxCustomRichEdit's popup menu with its object items, the verbs of the
// selected object, inserting objects and their properties dialog, and the
// links of the text.
#include "richedit/kxriched.h"
#include "richedit/kxriched_internal.h"
#include "richedit/kxrichobjinfo.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/automation/oleerrors.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/menus.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/format.h"
#include "platform/rtl/list.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/geometry.h"
#include "platform/windows/screen.h"
#include "platform/windows/shell.h"

namespace velmora {

namespace {

// Runs the popup menu, the selected embedded object and link clicks through window messages and
// the OLE interface in FRichEditOle. CreatePopup builds the fixed items, and PopupMenuPopup
// refreshes their visibility and check marks as the menu opens, which the toggling click handlers
// rely on. GetPopupMenu appends items for the selected object, kept in OleMenuItemList so they can
// be removed later. AdjustObjectItems sets FOleSelObject, UpdateVerbs lists its verbs in
// FObjectVerbs, and DoVerb turns an index into that list back into a verb number. A link is armed
// by the button press and opened on release.
LRESULT Send(TkxCustomRichEdit* Edit, UINT Msg, WPARAM wp = 0, LPARAM lp = 0) {
    return SendMessage(Edit->GetHandle(), Msg, wp, lp);
}

// Fetched anew on each call rather than cached, so SetPopupCaptions picks up whatever labels are
// current.
TkxRichEditPopupMenuLabels* Labels() { return kxInternational->GetRichEdit()->GetPopupMenuLabels(); }

// Links the shell opens without asking the program: web pages and mail.
Boolean OpensByDefault(const String& Link) {
    const String lower = LowerCase(Trim(Link));
    // rfind with position 0 can match only at the start, so a scheme in the middle of the text
    // doesn't count.
    for (const Char* scheme : {u"http://", u"https://", u"mailto:"})
        if (lower.rfind(scheme, 0) == 0) return true;
    return false;
}

} // namespace

// ---- the menu

void TkxCustomRichEdit::CreatePopup() {
    // The order of the item calls below is the order in the menu. The separator rules in
    // PopupMenuPopup assume these groups, so a new item or a moved one needs those rules changed
    // too, and its caption added to SetPopupCaptions.
    DefaultPopupMenu = new TPopupMenu(this);
    DefaultPopupMenu->OnPopup = [this](TObject* Sender) { PopupMenuPopup(Sender); };
    // Item is a reference to the member pointer, so each call both creates the item and stores it
    // in its field. A null Click, used for the separators, leaves OnClick unset.
    auto item = [this](TMenuItem*& Item, const String& Caption, void (TkxCustomRichEdit::*Click)(TObject*)) {
        Item = new TMenuItem(DefaultPopupMenu);
        Item->SetCaption(Caption);
        if (Click) Item->OnClick = [this, Click](TObject* Sender) { (this->*Click)(Sender); };
        DefaultPopupMenu->GetItems()->Add(Item);
    };
    TkxRichEditPopupMenuLabels* l = Labels();
    item(PopupEdit, l->GetEditCaption(), &TkxCustomRichEdit::PopupEditclick);
    item(PopupSep1, u"-", nullptr);
    item(PopupCut, l->GetCutCaption(), &TkxCustomRichEdit::PopupCutClick);
    item(PopupCopy, l->GetCopyCaption(), &TkxCustomRichEdit::PopupCopyClick);
    item(PopupPaste, l->GetPasteCaption(), &TkxCustomRichEdit::PopupPasteClick);
    item(PopupSep2, u"-", nullptr);
    item(PopupBold, l->GetBoldCaption(), &TkxCustomRichEdit::PopupBoldClick);
    item(PopupItalic, l->GetItalicCaption(), &TkxCustomRichEdit::PopupItalicClick);
    item(PopupUnderline, l->GetUnderlineCaption(), &TkxCustomRichEdit::PopupUnderlineClick);
    item(PopupSep3, u"-", nullptr);
    item(PopupFont, l->GetFontCaption(), &TkxCustomRichEdit::PopupFontClick);
    item(PopupBullet, l->GetBulletStyleCaption(), &TkxCustomRichEdit::PopupBulletClick);
    item(PopupParagraph, l->GetParagraphCaption(), &TkxCustomRichEdit::PopupParagraphClick);
    item(PopupTabs, l->GetTabsCaption(), &TkxCustomRichEdit::PopupTabsClick);
    item(PopupSep4, u"-", nullptr);
    item(PopupFind, l->GetFindCaption(), &TkxCustomRichEdit::PopupFindClick);
    item(PopupReplace, l->GetReplaceCaption(), &TkxCustomRichEdit::PopupReplaceClick);
    item(PopupSep5, u"-", nullptr);
    item(PopupInsertObject, l->GetInsertObjectCaption(), &TkxCustomRichEdit::PopupInsertObjectClick);
    item(PopupSpellCheck, l->GetSpellCheckCaption(), &TkxCustomRichEdit::PopupSpellCheckClick);
}

void TkxCustomRichEdit::SetPopupCaptions() {
    // Without a menu the item pointers have nothing to point at, so there is nothing to relabel.
    // Separators are left out because their "-" is no translatable text.
    if (!DefaultPopupMenu) return;
    TkxRichEditPopupMenuLabels* l = Labels();
    PopupEdit->SetCaption(l->GetEditCaption());
    PopupCut->SetCaption(l->GetCutCaption());
    PopupCopy->SetCaption(l->GetCopyCaption());
    PopupPaste->SetCaption(l->GetPasteCaption());
    PopupBold->SetCaption(l->GetBoldCaption());
    PopupItalic->SetCaption(l->GetItalicCaption());
    PopupUnderline->SetCaption(l->GetUnderlineCaption());
    PopupFont->SetCaption(l->GetFontCaption());
    PopupBullet->SetCaption(l->GetBulletStyleCaption());
    PopupParagraph->SetCaption(l->GetParagraphCaption());
    PopupTabs->SetCaption(l->GetTabsCaption());
    PopupFind->SetCaption(l->GetFindCaption());
    PopupReplace->SetCaption(l->GetReplaceCaption());
    PopupInsertObject->SetCaption(l->GetInsertObjectCaption());
    PopupSpellCheck->SetCaption(l->GetSpellCheckCaption());
}

void TkxCustomRichEdit::PopupEditclick(TObject*) { Execute(); }
void TkxCustomRichEdit::PopupCutClick(TObject*) { CutToClipboard(); }
void TkxCustomRichEdit::PopupCopyClick(TObject*) { CopyToClipboard(); }
void TkxCustomRichEdit::PopupPasteClick(TObject*) { PasteFromClipboard(); }

void TkxCustomRichEdit::PopupBoldClick(TObject*) {
    // The check mark holds the state read from the selection when the menu opened, so its opposite
    // is the style to apply. The mark is flipped afterwards; flipping it first would apply the old
    // state again.
    SetBold(!PopupBold->GetChecked());
    PopupBold->SetChecked(!PopupBold->GetChecked());
}

void TkxCustomRichEdit::PopupItalicClick(TObject*) {
    SetItalic(!PopupItalic->GetChecked());
    PopupItalic->SetChecked(!PopupItalic->GetChecked());
}

void TkxCustomRichEdit::PopupUnderlineClick(TObject*) {
    SetUnderline(!PopupUnderline->GetChecked());
    PopupUnderline->SetChecked(!PopupUnderline->GetChecked());
}

void TkxCustomRichEdit::PopupFontClick(TObject*) { ExecuteFontDialog(); }

void TkxCustomRichEdit::PopupBulletClick(TObject*) {
    SetBullet(!PopupBullet->GetChecked());
    PopupBullet->SetChecked(!PopupBullet->GetChecked());
}

void TkxCustomRichEdit::PopupParagraphClick(TObject*) { ExecuteParagraphDialog(); }
void TkxCustomRichEdit::PopupTabsClick(TObject*) { ExecuteTabDialog(); }
void TkxCustomRichEdit::PopupFindClick(TObject*) { ExecuteFindDialog(); }
void TkxCustomRichEdit::PopupReplaceClick(TObject*) { ExecuteReplaceDialog(); }
void TkxCustomRichEdit::PopupInsertObjectClick(TObject*) { InsertObjectDialog(); }
void TkxCustomRichEdit::PopupSpellCheckClick(TObject*) { MSWordSpellChecker(); }

// Works out which items show from a local copy of the options, so FPopupOptions itself is never
// narrowed by read-only mode or a missing spell checker.
void TkxCustomRichEdit::PopupMenuPopup(TObject*) {
    BeforePopup = false;
    if (!DefaultPopupMenu) return;
    TkxRichEditPopupOptions options = FPopupOptions;
    // Spell checking needs either an OnSpellCheck handler or the one class named here; with
    // neither the item is hidden.
    if (!kxIsClass(this, u"TkxDBRichEditMSWord") && !OnSpellCheck) options.Exclude(rpoPopupMSWordSpellCheck);
    const Boolean readOnly = GetReadOnly();
    // The set intersection can only remove options, so an item the program switched off stays off
    // in read-only mode. Cut and Paste may remain visible but are disabled further down.
    if (readOnly) options = options * TkxRichEditPopupOptions{rpoPopupEdit, rpoPopupCut, rpoPopupCopy,
                                                               rpoPopupPaste, rpoPopupFind};
    // Set on each opening because read-only may have changed since, and because SetPopupCaptions
    // writes the edit caption whatever the mode.
    PopupEdit->SetCaption(readOnly ? Labels()->GetViewCaption() : Labels()->GetEditCaption());
    const std::pair<TMenuItem*, TkxRichEditPopupOption> byOption[] = {
        {PopupEdit, rpoPopupEdit},       {PopupCut, rpoPopupCut},           {PopupCopy, rpoPopupCopy},
        {PopupPaste, rpoPopupPaste},     {PopupBold, rpoPopupBold},         {PopupItalic, rpoPopupItalic},
        {PopupUnderline, rpoPopupUnderline}, {PopupFont, rpoPopupFont},     {PopupBullet, rpoPopupBullet},
        {PopupParagraph, rpoPopupParagraph}, {PopupTabs, rpoPopupTabs},     {PopupFind, rpoPopupFind},
        {PopupReplace, rpoPopupReplace}, {PopupInsertObject, rpoPopupInsertObject},
        {PopupSpellCheck, rpoPopupMSWordSpellCheck}};
    for (const auto& [item, option] : byOption) item->SetVisible(options.Contains(option));
    // Inserting objects has a second condition besides its option, so this overrides the
    // visibility the loop gave the item. The separators below test this value and not the option.
    const Boolean insertObject = options.Contains(rpoPopupInsertObject) && !FOleOptions.Contains(reoDisableOLE);
    PopupInsertObject->SetVisible(insertObject);
    auto any = [&](std::initializer_list<TkxRichEditPopupOption> list) {
        for (TkxRichEditPopupOption o : list)
            if (options.Contains(o)) return true;
        return false;
    };
    const Boolean spell = options.Contains(rpoPopupMSWordSpellCheck);
    const Boolean findReplace = any({rpoPopupFind, rpoPopupReplace});
    // A separator shows when its own group above has a visible item and something follows below.
    // With only Cut, Bold and Find enabled, Sep2 and Sep3 show, while Sep4 stays hidden since the
    // font group is empty, giving Cut, Bold and Find with one line between neighbours.
    PopupSep1->SetVisible(PopupEdit->GetVisible() &&
                          (any({rpoPopupCut, rpoPopupCopy, rpoPopupPaste, rpoPopupBold, rpoPopupItalic,
                                rpoPopupUnderline, rpoPopupFont, rpoPopupBullet, rpoPopupParagraph, rpoPopupTabs,
                                rpoPopupFind, rpoPopupReplace}) ||
                           insertObject || spell));
    PopupSep2->SetVisible(any({rpoPopupCut, rpoPopupCopy, rpoPopupPaste}) &&
                          (any({rpoPopupBold, rpoPopupItalic, rpoPopupUnderline, rpoPopupFont, rpoPopupBullet,
                                rpoPopupParagraph, rpoPopupTabs, rpoPopupFind, rpoPopupReplace}) ||
                           insertObject || spell));
    PopupSep3->SetVisible(any({rpoPopupBold, rpoPopupItalic, rpoPopupUnderline}) &&
                          (any({rpoPopupFont, rpoPopupBullet, rpoPopupParagraph, rpoPopupTabs, rpoPopupFind,
                                rpoPopupReplace}) ||
                           insertObject || spell));
    PopupSep4->SetVisible(any({rpoPopupFont, rpoPopupBullet, rpoPopupParagraph, rpoPopupTabs}) &&
                          (findReplace || insertObject || spell));
    PopupSep5->SetVisible(insertObject && findReplace);
    PopupCut->SetEnabled(CanCut() && !readOnly);
    // Copying changes nothing in the text, so it shares the test for Cut but ignores read-only.
    PopupCopy->SetEnabled(CanCut());
    PopupPaste->SetEnabled(CanPaste() && !readOnly);
    PopupBullet->SetChecked(GetNumbering() == renBullet);
    // These marks must match the selection before a click arrives, since the Bold, Italic and
    // Underline handlers toggle from them.
    const TFontStyles style = GetSelAttributes()->GetStyle();
    PopupBold->SetChecked(style.Contains(fsBold));
    PopupItalic->SetChecked(style.Contains(fsItalic));
    PopupUnderline->SetChecked(style.Contains(fsUnderline));
}

TPopupMenu* TkxCustomRichEdit::GetPopupMenu() {
    // The inherited call decides which menu is used, so the object items may go into a menu other
    // than DefaultPopupMenu.
    TPopupMenu* menu = TControl::GetPopupMenu();
    if (!menu) return nullptr;
    menu->SetPopupComponent(this);
    if (FOleOptions.Contains(reoAdjustPopupMenu) && FRichEditOle) AdjustObjectItems(menu);
    return menu;
}

void TkxCustomRichEdit::FreeObjectItems() {
    // Runs from the last item to the first, so the verb submenu and the properties item go before
    // the separator that was added ahead of them.
    for (Integer i = OleMenuItemList->GetCount() - 1; i >= 0; --i)
        delete static_cast<TMenuItem*>(OleMenuItemList->Get(i));
    OleMenuItemList->Clear();
    // FVerbMenu is one of the items just deleted. Left set, it would make the next DestroyVerbs
    // clear a freed item.
    FVerbMenu = nullptr;
}

void TkxCustomRichEdit::AdjustObjectItems(TPopupMenu* Menu) {
    // The previous object's items go first, even when nothing is selected now; otherwise they
    // would pile up with each call.
    FreeObjectItems();
    TREOBJECT object;
    // Asks for the object in the selection and only its IOleObject interface. A failure is the
    // normal case of a selection without an object, so it resets the object and its verbs instead
    // of raising an error.
    if (Failed(FRichEditOle->GetObject(REO_IOB_SELECTION, object, REO_GETOBJ_POLEOBJ)) || !object.oleobj) {
        FOleSelObject.Reset();
        DestroyVerbs();
        return;
    }
    FOleSelObject = object.oleobj;
    auto add = [&](const String& Caption) {
        auto* item = new TMenuItem(Menu);
        item->SetCaption(Caption);
        // The item goes into the menu to be shown and into OleMenuItemList to be deleted by
        // FreeObjectItems; one missing from the list would stay in the menu.
        Menu->GetItems()->Add(item);
        OleMenuItemList->Add(item);
        return item;
    };
    add(u"-");
    TMenuItem* properties = add(Labels()->GetObjectPropertiesCaption());
    properties->OnClick = [this](TObject* Sender) { ObjectPropertiesMenuClick(Sender); };
    // the full name: the form value 0 the menu asked for names no form
    String typeName;
    FOleSelObject->GetUserType(USERCLASSTYPE_FULL, typeName);
    FVerbMenu = add(typeName + u" &Object");
    // In read-only mode the entry still names the object, but it is greyed and gets no verbs.
    if (GetReadOnly()) FVerbMenu->SetEnabled(false);
    else UpdateVerbs();
}

void TkxCustomRichEdit::UpdateVerbs() {
    // Clears before the check on the object, so a call without one, or one whose verbs can't be
    // enumerated, ends with an empty list and not with old verbs.
    DestroyVerbs();
    if (!FOleSelObject) return;
    std::vector<TOleVerb> verbs;
    if (Failed(FOleSelObject->EnumVerbs(verbs))) return;
    for (const TOleVerb& verb : verbs) {
        // Ends the whole enumeration, not just this verb: whatever follows the first negative or
        // non-menu verb is not listed.
        if (verb.Verb < 0 || !(verb.Attribs & OLEVERBATTRIB_ONCONTAINERMENU)) break;
        // Packs two values into the object slot: flags in the high word, verb number in the low
        // one. Flags 8 and verb 2 give 0x80002, from which DoVerb takes the low word, 2. The slot
        // is never a real object pointer and must not be used as one.
        const Integer index = FObjectVerbs->AddObject(
            verb.Name, reinterpret_cast<TObject*>(std::uintptr_t((verb.Flags << 16) | (Word(verb.Verb)))));
        // DoVerb can get here with no menu built; the list is then still filled.
        if (!FVerbMenu) continue;
        auto* item = new TMenuItem(FVerbMenu);
        item->SetCaption(verb.Name);
        // The tag is the index in FObjectVerbs, not the OLE verb number, because DoVerb expects an
        // index for positive values.
        item->SetTag(index);
        // Verb 0 is OLE's primary verb, the one a double click runs, hence the default item.
        item->SetDefault(verb.Verb == 0);
        item->OnClick = [this](TObject* Sender) { PopupVerbMenuClick(Sender); };
        FVerbMenu->Add(item);
    }
}

void TkxCustomRichEdit::DestroyVerbs() {
    if (FVerbMenu) FVerbMenu->Clear();
    FObjectVerbs->Clear();
}

void TkxCustomRichEdit::PopupVerbMenuClick(TObject* Sender) {
    if (auto* item = dynamic_cast<TComponent*>(Sender)) DoVerb(Integer(item->GetTag()));
}

void TkxCustomRichEdit::ObjectPropertiesMenuClick(TObject*) { ObjectPropertiesDialog(); }

void TkxCustomRichEdit::DoVerb(Integer Verb) {
    if (!FRichEditOle || !FOleSelObject) return;
    // A positive value is an index into FObjectVerbs. Zero and negative values go to the object as
    // OLE verb numbers, such as -1 for OLEIVERB_SHOW, with -65536 standing for 0. With verbs
    // numbered 0, 1 and 3 in the list, index 2 runs verb 3.
    if (Verb > 0) {
        // An empty list may just mean that no menu has been built yet, so it is filled on demand
        // before the index is checked.
        if (FObjectVerbs->GetCount() == 0) UpdateVerbs();
        if (Verb >= FObjectVerbs->GetCount()) throw EOleError(u"Invalid Verb");
        Verb = Integer(SmallInt(Word(reinterpret_cast<std::uintptr_t>(FObjectVerbs->GetObject(Verb)))));
    } else if (Verb == -65536) {
        Verb = 0;
    }
    TComPtr<IOleClientSite> site;
    OleCheck(FRichEditOle->GetClientSite(site));
    OleCheck(FOleSelObject->DoVerb(Verb, site.Get(), GetHandle(), GetClientRect()));
}

// ---- embedded objects

Boolean TkxCustomRichEdit::InsertObjectDialog() {
    if (!FRichEditOle) return false;
    TComPtr<IOleClientSite> site;
    OleCheck(FRichEditOle->GetClientSite(site));
    // The new object's storage is a compound file held in memory, so no file on disk is needed.
    // The same storage goes to the dialog, which creates the object in it, and then to the control
    // with the object.
    TComPtr<ILockBytes> bytes = CreateILockBytesOnMemory();
    TComPtr<IStorage> storage;
    OleCheck(StgCreateDocfileOnILockBytes(bytes.Get(), STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, storage));
    TOleUIInsertObject data;
    data.Owner = GetHandle();
    // Flags works in both directions: here it preselects "create new" and limits the choices, and
    // after the dialog it tells what the user picked, which the tests further down read.
    data.Flags = IOF_SELECTCREATENEW | IOF_CREATENEWOBJECT | IOF_CREATEFILEOBJECT | IOF_CREATELINKOBJECT |
                 IOF_VERIFYSERVERSEXIST;
    data.Site = site;
    data.Storage = storage;
    const Cardinal answer = OleUIInsertObject(data);
    // The dialog reports a failed creation through ScCreate, and that code is raised as an error;
    // a cancelled dialog just returns false.
    if (answer == OLEUI_IOERR_SCODEHASERROR) throw EOleSysError(String(), data.ScCreate);
    if (answer != OLEUI_OK || !data.Object) return answer == OLEUI_OK;
    if (GetTextLen() == 0) BeginEditing();
    TREOBJECT object;
    object.cp = REO_CP_SELECTION;
    object.clsid = data.ClassID;
    object.oleobj = data.Object;
    object.stg = storage;
    object.olesite = site;
    object.dvaspect = DVASPECT_CONTENT;
    // REO_BLANK marks an object created empty; one made from a file already has content.
    object.dwFlags = REO_RESIZABLE | ((data.Flags & IOF_SELECTCREATENEW) ? REO_BLANK : 0);
    // Applies the user's "display as icon" choice with the icon picture from the dialog. It comes
    // before InsertObject because the object's aspect must be settled when the control takes it.
    OleCheck(OleSetDrawAspect(data.Object.Get(), (data.Flags & IOF_CHECKDISPLAYASICON) != 0, data.MetaPict,
                              object.dvaspect));
    BeginEditing();
    // Remembered because inserting moves the selection. An object takes up one character, so with
    // the caret at 12 it is selected as start 12, length 1, and REO_IOB_SELECTION below then means
    // this object.
    const Integer start = GetSelStart();
    OleCheck(FRichEditOle->InsertObject(object));
    SetSelStart(start);
    SetSelLength(1);
    Send(this, EM_SCROLLCARET);
    FRichEditOle->SetDvaspect(REO_IOB_SELECTION, object.dvaspect);
    // A newly created object is opened at once for the user to fill; one made from a file is just
    // shown in the text.
    if (data.Flags & IOF_SELECTCREATENEW)
        OleCheck(data.Object->DoVerb(OLEIVERB_SHOW, site.Get(), GetHandle(), GetClientRect()));
    return true;
}

Boolean TkxCustomRichEdit::ObjectPropertiesDialog() {
    if (!FRichEditOle) return false;
    // Compares the whole set, so a selection holding text as well as an object is refused.
    if (GetSelectionType() != TkxRichSelectionType{kxstObject}) return false;
    TREOBJECT object;
    if (Failed(FRichEditOle->GetObject(REO_IOB_SELECTION, object, REO_GETOBJ_ALL_INTERFACES)) || !object.oleobj)
        return false;
    // An object open in its own server window is left alone.
    if (object.dwFlags & REO_OPEN) return false;
    TOleUIObjectProps props;
    props.Flags = OPF_DISABLECONVERT;
    props.ObjInfo = TComPtr<IOleUIObjInfo>(new TkxOleUIObjInfo(this, object));
    // Link information is supplied only for linked objects; an embedded one has no source to show.
    if (object.dwFlags & REO_LINK) {
        props.LinkInfo = TComPtr<IOleUILinkInfo>(new TkxOleUILinkInfo(this, object));
        props.LinkFlags = ELF_DISABLECANCELLINK;
    }
    props.ViewFlags = VPF_DISABLESCALE;
    props.Owner = GetHandle();
    String typeName;
    object.oleobj->GetUserType(USERCLASSTYPE_FULL, typeName);
    props.Caption = Format(SOleObjectPropertiesCaption, {typeName});
    return OleUIObjectProperties(props) == OLEUI_OK;
}

// ---- links

void TkxCustomRichEdit::SetAutoURLDetect(Boolean Value) {
    if (FAutoURLDetect == Value) return;
    // Stored before the handle check, so the setting is kept even when there is no window to tell
    // yet.
    FAutoURLDetect = Value;
    if (!HandleAllocated()) return;
    Send(this, EM_AUTOURLDETECT, Value ? 1 : 0);
    // The mask is read and written back with one bit changed, so the other notifications stay as
    // they were. Without ENM_LINK the control sends no link notifications.
    const LRESULT mask = Send(this, EM_GETEVENTMASK);
    Send(this, EM_SETEVENTMASK, 0, Value ? (mask | LPARAM(ENM_LINK)) : (mask & ~LPARAM(ENM_LINK)));
}

void TkxCustomRichEdit::URLLinkNotification(TENLink& Link) {
    // A reversed range counts as empty, which keeps the buffer size below from going negative.
    const Integer length = std::max<Integer>(Link.chrg.cpMax - Link.chrg.cpMin, 0);
    // One character more than the link, since EM_GETTEXTRANGE also writes a terminating null. A
    // link from 10 to 28 has 18 characters and gets a buffer of 19; the resize to the returned
    // count then drops the null.
    String text(std::size_t(length) + 1, Char(0));
    TTextRange range;
    range.chrg = Link.chrg;
    range.lpstrText = text.data();
    text.resize(std::size_t(std::clamp<Integer>(Integer(Send(this, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range))), 0, length)));
    if (Link.msg == WM_LBUTTONDOWN && (Link.wParam & MK_LBUTTON)) {
        URLDetectButtonPressed = true;
        if (!PatchOn(11)) {
            TPoint at{GET_X_LPARAM(Link.lParam), GET_Y_LPARAM(Link.lParam)};
            const Integer pos = Integer(Send(this, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&at)));
            // Disarms the click when the character nearest the mouse lies outside the link; both
            // ends count as inside, so for a link from 10 to 28 position 28 still passes.
            if (pos < Link.chrg.cpMin || pos > Link.chrg.cpMax) URLDetectButtonPressed = false;
        }
        return;
    }
    // A release counts only after an armed press, so dragging onto a link from elsewhere doesn't
    // open it.
    if (Link.msg != WM_LBUTTONUP || !URLDetectButtonPressed) return;
    // Reset before the event runs, so the press is used up even if the handler raises an error.
    URLDetectButtonPressed = false;
    Boolean useDefault = true;
    TControlGuard alive(this);
    DoURLOpen(text, useDefault);
    // The handler may have destroyed the control, so alive is tested before anything else. After
    // that the handler can veto by clearing useDefault, and links of other schemes are left to it
    // entirely.
    if (!alive || !useDefault || !OpensByDefault(text)) return;
    if (Screen) Screen->SetCursor(crHourGlass);
    // Trimmed just as OpensByDefault did for its test, while the handler got the text as it stands
    // in the control.
    ShellExecute(GetHandle(), u"OPEN", Trim(text), String(), String(), SW_SHOWNORMAL);
    if (Screen) Screen->SetCursor(crDefault);
}

} // namespace velmora

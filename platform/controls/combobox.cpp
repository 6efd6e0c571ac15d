/*
 * Wraps the system's combo box window as a control and offers its rows as a string list. The rows
 * live in the window while there is one, and in FSaved and FSavedIndex otherwise, so most methods
 * first ask which of the two holds. CreateWnd moves the saved rows into the new window and
 * DestroyWnd copies them back, which lets a property that needs another window style simply
 * recreate the window. Messages for the inner edit pass through EditWndProc before the edit's own
 * procedure, and the window's notifications reach the events through CNCommand.
 */
#include "platform/controls/combobox.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlpaint.h"
#include "platform/controls/savedrows.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/windowclasses/combownd.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"

#include <algorithm>

namespace velmora {

// ---- TComboBoxStrings

namespace {

// The messages the shared base class works with on a combo box. They are matched to the fields of
// TRowMessages by position, so their order matters.
constexpr TRowMessages ComboBoxRowMessages{CB_GETCOUNT,  CB_GETLBTEXTLEN, CB_GETLBTEXT,
                                           CB_ADDSTRING, CB_INSERTSTRING, CB_FINDSTRINGEXACT};

} // namespace

TComboBoxStrings::TComboBoxStrings(TCustomComboBox* ACombo)
    : TWindowRowStrings(ACombo, ComboBoxRowMessages), FCombo(ACombo) {}

Integer TComboBoxStrings::SavedCount() const { return Integer(FCombo->FSaved.size()); }

// Index is not checked here; the caller must keep it below SavedCount.
String TComboBoxStrings::SavedText(Integer Index) const { return FCombo->FSaved[std::size_t(Index)].Text; }

Integer TComboBoxStrings::AddSaved(const String& S) {
    TCustomComboBox* cb = FCombo;
    // The new row's data starts at 0, which GetObject gives back as a null object.
    return AddSavedRow(cb->FSaved, cb->FSavedIndex, TCustomComboBox::TSavedRow{S, 0}, cb->FSorted);
}

void TComboBoxStrings::InsertSaved(Integer Index, const String& S) {
    TCustomComboBox* cb = FCombo;
    InsertSavedRow(cb->FSaved, cb->FSavedIndex, Index, TCustomComboBox::TSavedRow{S, 0});
}

void TComboBoxStrings::Put(Integer Index, const String& S) {
    CheckIndex(Index);
    TCustomComboBox* cb = FCombo;
    if (!cb->HandleAllocated()) {
        cb->FSaved[std::size_t(Index)].Text = S;
        return;
    }
    // the row keeps its data, and the choice stays on it
    const HWND h = cb->FHandle;
    // A combo box has no message to change a row's text, so the row is deleted and inserted again.
    // That loses its data and, if it was the chosen row, the choice, so both are read first.
    // CB_INSERTSTRING does not sort, so the row keeps its index even in a sorted combo.
    const Integer chosen = cb->GetItemIndex();
    const LRESULT data = SendMessage(h, CB_GETITEMDATA, WPARAM(Index), 0);
    SendMessage(h, CB_DELETESTRING, WPARAM(Index), 0);
    SendMessage(h, CB_INSERTSTRING, WPARAM(Index), reinterpret_cast<LPARAM>(S.c_str()));
    SendMessage(h, CB_SETITEMDATA, WPARAM(Index), data);
    if (chosen >= 0) cb->SetItemIndex(chosen);
}

TObject* TComboBoxStrings::GetObject(Integer Index) const {
    CheckIndex(Index);
    if (!FCombo->HandleAllocated())
        return reinterpret_cast<TObject*>(FCombo->FSaved[std::size_t(Index)].Data);
    const LRESULT r = SendMessage(FCombo->FHandle, CB_GETITEMDATA, WPARAM(Index), 0);
    // CB_ERR reports failure and must not be handed out as a pointer.
    return r == CB_ERR ? nullptr : reinterpret_cast<TObject*>(r);
}

void TComboBoxStrings::PutObject(Integer Index, TObject* AObject) {
    CheckIndex(Index);
    if (!FCombo->HandleAllocated()) {
        FCombo->FSaved[std::size_t(Index)].Data = reinterpret_cast<std::uintptr_t>(AObject);
        return;
    }
    SendMessage(FCombo->FHandle, CB_SETITEMDATA, WPARAM(Index), reinterpret_cast<LPARAM>(AObject));
}

void TComboBoxStrings::Delete(Integer Index) {
    CheckIndex(Index);
    TCustomComboBox* cb = FCombo;
    if (!cb->HandleAllocated()) {
        DeleteSavedRow(cb->FSaved, cb->FSavedIndex, Index);
        return;
    }
    SendMessage(cb->FHandle, CB_DELETESTRING, WPARAM(Index), 0);
}

void TComboBoxStrings::Clear() {
    TCustomComboBox* cb = FCombo;
    if (!cb->HandleAllocated()) {
        cb->FSaved.clear();
        // No row is left for the saved choice to name.
        cb->FSavedIndex = -1;
        return;
    }
    // the edited text stays: only the rows go
    const String text = cb->IsEditable() ? cb->GetText() : String();
    // CB_RESETCONTENT empties the edit as well, so the text is read before it and written back
    // after it.
    SendMessage(cb->FHandle, CB_RESETCONTENT, 0, 0);
    if (!text.empty()) SendMessage(cb->FHandle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// ---- TCustomComboBox

VELMORA_PUBLISHED(TCustomComboBox) {
    r.Property(u"Items", &TCustomComboBox::GetItems, &TCustomComboBox::SetItems).Public();
    r.Property(u"ItemIndex", &TCustomComboBox::GetItemIndex, &TCustomComboBox::SetItemIndex)
        .Default(-1)
        .Public();
    r.Property(u"Style", &TCustomComboBox::GetStyle, &TCustomComboBox::SetStyle).Default(csDropDown).Public();
    r.Property(u"Sorted", &TCustomComboBox::GetSorted, &TCustomComboBox::SetSorted).Default(false).Public();
    r.Property(u"DropDownCount", &TCustomComboBox::GetDropDownCount, &TCustomComboBox::SetDropDownCount)
        .Default(8)
        .Public();
    // Not stored: this, like the selection properties below, is a state of the live window and not
    // a setting of the control.
    r.Property(u"DroppedDown", &TCustomComboBox::GetDroppedDown, &TCustomComboBox::SetDroppedDown)
        .Stored(false)
        .Public();
    r.Property(u"MaxLength", &TCustomComboBox::GetMaxLength, &TCustomComboBox::SetMaxLength)
        .Default(0)
        .Public();
    r.Property(u"CharCase", &TCustomComboBox::GetCharCase, &TCustomComboBox::SetCharCase)
        .Default(ecNormal)
        .Public();
    r.Property(u"SelStart", &TCustomComboBox::GetSelStart, &TCustomComboBox::SetSelStart)
        .Stored(false)
        .Public();
    r.Property(u"SelLength", &TCustomComboBox::GetSelLength, &TCustomComboBox::SetSelLength)
        .Stored(false)
        .Public();
    r.Property(u"SelText", &TCustomComboBox::GetSelText, &TCustomComboBox::SetSelText).Stored(false).Public();
    r.Event(u"OnChange", &TCustomComboBox::OnChange).Public();
    r.Event(u"OnSelect", &TCustomComboBox::OnSelect).Public();
    r.Event(u"OnDropDown", &TCustomComboBox::OnDropDown).Public();
    r.Event(u"OnCloseUp", &TCustomComboBox::OnCloseUp).Public();
    r.Event(u"OnDrawItem", &TCustomComboBox::OnDrawItem).Public();
    r.Event(u"OnMeasureItem", &TCustomComboBox::OnMeasureItem).Public();
}

VELMORA_MESSAGES(TCustomComboBox) {
    m.On(CN_COMMAND, &TCustomComboBox::CNCommand);
    m.On(CN_DRAWITEM, &TCustomComboBox::CNDrawItem);
    m.On(CN_MEASUREITEM, &TCustomComboBox::CNMeasureItem);
    m.On(CN_CTLCOLOREDIT, &TCustomComboBox::CNCtlColor);
    m.On(CN_CTLCOLORLISTBOX, &TCustomComboBox::CNCtlColor);
    // A disabled or read-only edit asks for its colours with the static message, so it needs the
    // same answer as the other two.
    m.On(CN_CTLCOLORSTATIC, &TCustomComboBox::CNCtlColor);
    m.On(CM_FONTCHANGED, &TCustomComboBox::CMFontChanged);
    m.On(CM_RECREATEWND, &TCustomComboBox::CMRecreateWnd);
}

VELMORA_PUBLISHED(TComboBox) {
    PublishComboMembers(r);
}

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner) {
    // the window holds the mouse itself while its list is down
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csFixedHeight};
    FItems = std::make_unique<TComboBoxStrings>(this);
    FCanvas = std::make_unique<TCanvas>();
    // Makes a window procedure out of EditWndProc. It is made once and serves each edit that
    // CreateWnd finds, until the destructor frees it.
    FEditInstance = MakeObjectInstance([this](TMessage& m) { EditWndProc(m); });
    SetBounds(FLeft, FTop, 145, 21);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
}

TCustomComboBox::~TCustomComboBox() {
    // the edit must not call into this control once it is gone
    if (FEditHandle && IsWindow(FEditHandle) && FDefEditProc)
        SetWindowLongPtr(FEditHandle, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FDefEditProc));
    // Freed only after the edit has its own procedure back; a message to the edit would otherwise
    // run through freed memory.
    FreeObjectInstance(FEditInstance);
}

bool TCustomComboBox::Focused() {
    if (TWinControl::Focused()) return true;
    // In the editable styles the keyboard focus sits in the inner edit, a window of its own, so
    // the inherited test alone would miss it.
    return FEditHandle && GetFocus() == FEditHandle;
}

void TCustomComboBox::CMRecreateWnd(TMessage& Message) {
    // the focus in the old edit comes back to the new window
    const bool had = FEditHandle && GetFocus() == FEditHandle;
    TControlGuard alive(this);
    // Recreating the window destroys the old edit, so whether it had the focus is read before this
    // call.
    VELMORA_INHERITED_MESSAGE(Message);
    if (alive && had && FHandle) ::velmora::SetFocus(FHandle);
}

void TCustomComboBox::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, u"COMBOBOX");
    // CBS_HASSTRINGS makes the window keep the row texts in the owner-drawn styles too. Without
    // it, reading a row and searching by prefix would not work there.
    Params.Style |= CBS_HASSTRINGS | CBS_AUTOHSCROLL;
    switch (FStyle) {
    case csDropDown:
        Params.Style |= CBS_DROPDOWN;
        break;
    case csSimple:
        Params.Style |= CBS_SIMPLE;
        break;
    case csDropDownList:
        Params.Style |= CBS_DROPDOWNLIST;
        break;
    case csOwnerDrawFixed:
        // Both owner-drawn styles build on the drop-down list, so they have no edit to type in.
        Params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED;
        break;
    case csOwnerDrawVariable:
        Params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE;
        break;
    }
    if (FSorted) Params.Style |= CBS_SORT;
    if (FCharCase == ecUpperCase)
        Params.Style |= CBS_UPPERCASE;
    else if (FCharCase == ecLowerCase)
        Params.Style |= CBS_LOWERCASE;
    // Without these class styles a change of size does not repaint the whole window.
    Params.WindowClass.style &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

void TCustomComboBox::CreateWnd() {
    const String text = GetText(); // kept by the control while there was no window
    TWinControl::CreateWnd();
    const HWND h = FHandle;
    TComboBoxInfo info;
    GetComboBoxInfo(h, &info);
    FEditHandle = info.hwndItem;
    FListHandle = info.hwndList;
    if (FEditHandle) {
        // the control hears the edit's keys and focus first
        FDefEditProc = reinterpret_cast<TFNWndProc>(
            SetWindowLongPtr(FEditHandle, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FEditInstance)));
    } else {
        // Null tells DestroyWnd and the destructor that there is no procedure to put back.
        FDefEditProc = nullptr;
    }
    // A limit of 0 leaves the window at its own, very large maximum.
    SendMessage(h, CB_LIMITTEXT, WPARAM(FMaxLength), 0);
    SendMessage(h, CB_SETDROPPEDWIDTH, WPARAM(FDropDownWidth), 0);
    // the window asked for the heights before it knew its id
    if (IsOwnerDrawn()) SendMessage(h, CB_SETITEMHEIGHT, WPARAM(-1), MAKELPARAM(Word(FItemHeight), 0));
    // Index -1 above sets the height of the field, index 0 the height of all rows. Rows of
    // variable height are asked for one by one through CNMeasureItem instead.
    if (FStyle == csOwnerDrawFixed) SendMessage(h, CB_SETITEMHEIGHT, 0, MAKELPARAM(Word(FItemHeight), 0));
    ApplyDropDownCount();
    // the rows kept while there was no window
    std::vector<TSavedRow> rows = std::move(FSaved);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    FSaved.clear();
    // CB_ADDSTRING puts rows in order when the combo is sorted, so the saved choice may not fit
    // the window. With saved rows "b", "a" and row 0 chosen, "b" lands at 0 and moves to 1 when
    // "a" arrives. Added is therefore told both the saved and the new position of each row.
    TFollowedRow choice{FSavedIndex};
    FSavedIndex = -1;
    SendMessage(h, WM_SETREDRAW, 0, 0);
    for (Integer k = 0; k < Integer(rows.size()); ++k) {
        const TSavedRow& row = rows[std::size_t(k)];
        const LRESULT i = SendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.Text.c_str()));
        // A negative answer means the window did not take the row; it is left out and the rest go
        // on.
        if (i < 0) continue;
        SendMessage(h, CB_SETITEMDATA, WPARAM(i), LPARAM(row.Data));
        choice.Added(k, Integer(i));
    }
    SendMessage(h, WM_SETREDRAW, 1, 0);
    const Integer index = choice.Index;
    if (index >= 0)
        SendMessage(h, CB_SETCURSEL, WPARAM(index), 0);
    else if (!text.empty())
        SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // CB_SETCURSEL has just written the chosen row's text into the edit. The kept text goes back
    // over it, so text that differs from the row survives a new window.
    if (index >= 0 && IsEditable() && !text.empty())
        SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TCustomComboBox::DestroyWnd() {
    const HWND h = FHandle;
    FSaved.clear();
    const Integer n = Integer(SendMessage(h, CB_GETCOUNT, 0, 0));
    for (Integer i = 0; i < n; ++i) {
        TSavedRow row;
        // Reads from the window, so this loop must run before the inherited DestroyWnd.
        row.Text = FItems->Get(i);
        row.Data = std::uintptr_t(SendMessage(h, CB_GETITEMDATA, WPARAM(i), 0));
        FSaved.push_back(std::move(row));
    }
    // Gives -1 when no row is chosen, the same value FSavedIndex uses for that.
    const Integer index = Integer(SendMessage(h, CB_GETCURSEL, 0, 0));
    if (FEditHandle && IsWindow(FEditHandle) && FDefEditProc)
        SetWindowLongPtr(FEditHandle, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FDefEditProc));
    FEditHandle = FListHandle = nullptr;
    FDefEditProc = nullptr;
    TWinControl::DestroyWnd();
    FSavedIndex = index;
}

// ---- rows and choice

void TCustomComboBox::AddItem(const String& Item, TObject* AObject) {
    FItems->AddObject(Item, AObject);
}

void TCustomComboBox::Clear() {
    FItems->Clear();
    // Clearing the rows keeps the edited text, so it is emptied separately.
    SetText(String());
}

void TCustomComboBox::ClearSelection() {
    SetItemIndex(-1);
}

void TCustomComboBox::DeleteSelected() {
    const Integer i = GetItemIndex();
    if (i >= 0) FItems->Delete(i);
}

void TCustomComboBox::SelectAll() {
    // The low word is the start and the high word the end; an end of -1 selects up to the end of
    // the text.
    if (FHandle && IsEditable()) SendMessage(FHandle, CB_SETEDITSEL, 0, MAKELPARAM(0, Word(-1)));
}

Integer TCustomComboBox::GetItemIndex() {
    if (!FHandle) return FSavedIndex;
    return Integer(SendMessage(FHandle, CB_GETCURSEL, 0, 0));
}

void TCustomComboBox::SetItemIndex(Integer Value) {
    if (!FHandle) {
        // Without a window, this does what the window would: choosing a row also takes over its
        // text, and -1 empties the text. Another index out of range, such as 5 with three rows,
        // drops the choice but leaves the text.
        FSavedIndex = Value >= 0 && Value < FItems->GetCount() ? Value : -1;
        if (FSavedIndex >= 0)
            SetText(FSaved[std::size_t(FSavedIndex)].Text);
        else if (Value == -1)
            SetText(String());
        return;
    }
    // Choosing the same row again would overwrite what was typed in the edit. -1 goes through even
    // when no row is chosen, because CB_SETCURSEL then clears the edit. It sends no CBN_SELCHANGE,
    // so no event fires from here.
    if (GetItemIndex() == Value && Value >= 0) return;
    SendMessage(FHandle, CB_SETCURSEL, WPARAM(Value), 0);
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    // The combo's kind is fixed when its window is created, so a new window is needed; the rows
    // and the choice travel through FSaved.
    RecreateWnd();
}

void TCustomComboBox::ApplyDropDownCount() {
    if (FHandle) SendMessage(FHandle, CB_SETMINVISIBLE, WPARAM(FDropDownCount), 0);
}

void TCustomComboBox::SetDropDownCount(Integer Value) {
    if (Value < 1) Value = 1;
    if (FDropDownCount == Value) return;
    FDropDownCount = Value;
    ApplyDropDownCount();
}

bool TCustomComboBox::GetDroppedDown() {
    return FHandle && SendMessage(FHandle, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(bool Value) {
    // Closing a combo that has no window ends here, so GetHandle below makes a window only to open
    // the list.
    if (GetDroppedDown() == Value) return;
    SendMessage(GetHandle(), CB_SHOWDROPDOWN, Value ? 1 : 0, 0);
}

void TCustomComboBox::SetDropDownWidth(Integer Value) {
    // 0 asks for no minimum width, and the list is then as wide as the combo.
    if (Value < 0) Value = 0;
    if (FDropDownWidth == Value) return;
    FDropDownWidth = Value;
    if (FHandle) SendMessage(FHandle, CB_SETDROPPEDWIDTH, WPARAM(Value), 0);
}

void TCustomComboBox::SetSorted(bool Value) {
    if (FSorted == Value) return;
    FSorted = Value;
    if (FHandle) {
        // CBS_SORT counts only at creation. The new window sorts the rows as CreateWnd adds them;
        // when sorting is switched off they stay in the order they had.
        RecreateWnd();
    } else if (Value) {
        SortSavedRows(FSaved, FSavedIndex);
    }
}

void TCustomComboBox::SetMaxLength(Integer Value) {
    if (Value < 0) Value = 0;
    if (FMaxLength == Value) return;
    FMaxLength = Value;
    if (FHandle) SendMessage(FHandle, CB_LIMITTEXT, WPARAM(Value), 0);
}

void TCustomComboBox::SetCharCase(TEditCharCase Value) {
    if (FCharCase == Value) return;
    FCharCase = Value;
    RecreateWnd();
}

Integer TCustomComboBox::GetItemHeight() {
    // Without owner drawing the window picks its row height from the font, so it is asked;
    // otherwise FItemHeight is what CreateWnd gave it.
    if (FHandle && !IsOwnerDrawn()) return Integer(SendMessage(FHandle, CB_GETITEMHEIGHT, 0, 0));
    return FItemHeight;
}

void TCustomComboBox::SetItemHeight(Integer Value) {
    if (Value <= 0 || FItemHeight == Value) return;
    FItemHeight = Value;
    if (IsOwnerDrawn()) RecreateWnd();
}

// ---- the edit's selection

Integer TCustomComboBox::GetSelStart() {
    if (!IsEditable()) return 0;
    DWORD start = 0, end = 0;
    // The answer is taken through the two pointers because the message's result packs both
    // positions into 16 bits each.
    SendMessage(GetHandle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return Integer(start);
}

void TCustomComboBox::SetSelStart(Integer Value) {
    if (!IsEditable()) return;
    Value = std::max(Value, 0);
    // Start and end are the same, so this places the caret and selects nothing.
    SendMessage(GetHandle(), CB_SETEDITSEL, 0, MAKELPARAM(Word(Value), Word(Value)));
}

Integer TCustomComboBox::GetSelLength() {
    if (!IsEditable()) return 0;
    DWORD start = 0, end = 0;
    SendMessage(GetHandle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return Integer(end - start);
}

void TCustomComboBox::SetSelLength(Integer Value) {
    if (!IsEditable()) return;
    const Integer start = GetSelStart();
    // GetSelStart has already made sure of the window through GetHandle, so FHandle can be used.
    // Start 3 and length 4 select from 3 to 7; a negative length selects nothing.
    SendMessage(FHandle, CB_SETEDITSEL, 0, MAKELPARAM(Word(start), Word(start + std::max(Value, 0))));
}

String TCustomComboBox::GetSelText() {
    if (!IsEditable()) return String();
    const Integer start = GetSelStart(), length = GetSelLength();
    return GetText().substr(std::size_t(start), std::size_t(length));
}

void TCustomComboBox::SetSelText(const String& Value) {
    if (!IsEditable()) return;
    // Called for its effect: it makes the window if there is none, and CreateWnd then fills in
    // FEditHandle.
    GetHandle();
    if (FEditHandle) SendMessage(FEditHandle, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(Value.c_str()));
}

// ---- events

void TCustomComboBox::Change() {
    if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
    if (OnSelect) OnSelect(this);
}

void TCustomComboBox::DropDown() {
    if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
    if (OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::CNCommand(TWMCommand& Message) {
    TControlGuard alive(this);
    switch (Message.NotifyCode()) {
    case CBN_EDITCHANGE:
        Change();
        break;
    case CBN_SELCHANGE:
        // Each of these three may run a handler that frees the control, so alive is asked before
        // the next one. KeyPress keeps the same order when it changes the choice itself.
        Change();
        if (alive) Select();
        if (alive) Click();
        break;
    case CBN_DROPDOWN:
        DropDown();
        break;
    case CBN_CLOSEUP:
        CloseUp();
        break;
    case CBN_DBLCLK:
        DblClick();
        break;
    default:
        break;
    }
}

// ---- drawing

void TCustomComboBox::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) {
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    // The field is drawn with index -1 when no row is chosen, which leaves it blank.
    if (Index < 0 || Index >= FItems->GetCount()) FCanvas->FillRect(Rect);
    else DrawStandardItem(FCanvas.get(), Rect, FItems->Get(Index));
}

void TCustomComboBox::MeasureItem(Integer Index, Integer& Height) {
    if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

void TCustomComboBox::CNDrawItem(TWMDrawItem& Message) {
    TDrawItemStruct* dis = Message.DrawItemStruct();
    if (!dis) return;
    const auto draw = [&](TOwnerDrawState State) { DrawItem(Integer(dis->itemID), dis->rcItem, State); };
    if (DrawOwnerDrawnItem(this, FCanvas.get(), *dis, draw)) Message.Result = 1;
}

void TCustomComboBox::CNMeasureItem(TWMMeasureItem& Message) {
    TMeasureItemStruct* mis = Message.MeasureItemStruct();
    if (!mis) return;
    Integer height = FItemHeight;
    // The field asks with an item id of -1 and keeps FItemHeight, as there is no row to ask about.
    // For a row, height goes in as the default and stays if there is no handler.
    if (FStyle == csOwnerDrawVariable && Integer(mis->itemID) >= 0) MeasureItem(Integer(mis->itemID), height);
    // A handler may leave 0 or less; cast to UINT, -1 would become 4294967295.
    mis->itemHeight = UINT(std::max(height, 1));
    Message.Result = 1;
}

void TCustomComboBox::CNCtlColor(TWMCtlColor& Message) {
    AnswerStyledCtlColor(this, Message);
}

void TCustomComboBox::CMFontChanged(TMessage& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    // the window takes its height from the font
    if (alive && FHandle) {
        TRect r;
        GetWindowRect(FHandle, r);
        // Set only when it differs, so the control takes over the window's new height without a
        // needless resize.
        if (r.Height() != GetHeight()) SetHeight(r.Height());
    }
}

// ---- keys

void TCustomComboBox::EditWndProc(TMessage& Message) {
    TControlGuard alive(this);
    // Both are copied before any handler runs, since a handler may recreate the window and so
    // change or clear the members. The test before CallWindowProc then asks whether this same edit
    // still exists.
    const HWND edit = FEditHandle;
    const TFNWndProc next = FDefEditProc;
    switch (Message.Msg) {
    case WM_SETFOCUS: {
        // the combo becomes the form's focused control
        TCustomForm* form = GetParentForm(this);
        // When the form refuses the focus, the edit never sees the message.
        if (form && !form->SetFocusedControl(this)) return;
        if (!alive) return;
        break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        TWMKey key(Message);
        if (DoKeyDown(key) || !alive) return;
        break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        TWMKey key(Message);
        if (DoKeyUp(key) || !alive) return;
        break;
    }
    case WM_CHAR: {
        TWMKey key(Message);
        if (DoKeyPress(key) || !alive) return;
        // Completion runs after the key handlers, so a key they use up completes nothing. True
        // means the edit already shows the character and must not get it again.
        if (FAutoComplete && CompleteEdit(Char(key.CharCode()))) return;
        if (!alive) return;
        break;
    }
    default:
        break;
    }
    if (!next || !IsWindow(edit)) return;
    Message.Result = CallWindowProc(next, edit, Message.Msg, Message.WParam, Message.LParam);
}

bool TCustomComboBox::CompleteEdit(Char Key) {
    // Characters below the space, such as backspace, are left to the edit; completing after one
    // would bring back what the user just deleted.
    if (Key < u' ' || !FEditHandle || FItems->GetCount() == 0) return false;
    TControlGuard alive(this);
    const String text = GetText();
    // With the text "Green", "een" selected and the key "e", start is 2 and length 3. The typed
    // text is then "Gre", and 2 + 3 reaches the end of the text, so completion goes on.
    const Integer start = GetSelStart(), length = GetSelLength();
    // the text as it will be once the key replaced the selection
    String typed = text.substr(0, std::size_t(start)) + Key;
    if (start + length < Integer(text.size())) return false; // typed inside the text: no completion
    // The edit would change the case of the typed character itself; as the key does not reach it
    // on a match, that is done here.
    if (FCharCase == ecUpperCase)
        typed = AnsiUpperCase(typed);
    else if (FCharCase == ecLowerCase)
        typed = AnsiLowerCase(typed);
    // Past the limit the key goes to the edit, which applies the limit itself.
    if (FMaxLength > 0 && Integer(typed.size()) > FMaxLength) return false;
    // Looks from the first row for one that starts with the typed text, whatever its case.
    const LRESULT found =
        SendMessage(FHandle, CB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(typed.c_str()));
    if (found < 0) return false;
    const String row = FItems->Get(Integer(found));
    // the row's text, its part beyond what was typed selected
    const String completed = row;
    // The row's own spelling replaces the typed letters: "gr" becomes "Green".
    SendMessage(FEditHandle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(completed.c_str()));
    if (!alive || !FEditHandle) return true;
    // Selects from 3 to 5 when "Gre" became "Green", so the next key replaces the part that was
    // only proposed.
    SendMessage(FEditHandle, EM_SETSEL, WPARAM(typed.size()), LPARAM(completed.size()));
    // WM_SETTEXT clears the edit's modified flag, but here the change came from the user's typing.
    SendMessage(FEditHandle, EM_SETMODIFY, 1, 0);
    return true;
}

void TCustomComboBox::KeyPress(Char& Key) {
    TControlGuard alive(this);
    TWinControl::KeyPress(Key);
    // Also ends here when OnKeyPress set Key to 0.
    if (!alive || Key < u' ') return;
    if (FAutoDropDown && !GetDroppedDown()) {
        SetDroppedDown(true);
        if (!alive) return;
    }
    // The editable styles are completed in CompleteEdit, so only the drop-down lists go on from
    // here.
    if (IsEditable() || !FAutoComplete || FItems->GetCount() == 0 || !FHandle) return;
    // a drop-down list: the characters typed in quick succession are one prefix
    const Cardinal now = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 4294967290 to 10 is 16
    // milliseconds.
    if (now - FLastTime >= FAutoCompleteDelay) FFilter.clear();
    FLastTime = now;
    FFilter += Key;
    if (FFilter.size() == 1) return; // the window's own next-row search
    // Keeps the window from also searching for this single character and moving the choice away.
    Key = 0;
    const Integer current = GetItemIndex();
    // The search starts at the row after the given one, so current - 1 tries the current row
    // first. With row 4 chosen and still matching the longer prefix, the answer is 4 and nothing
    // moves.
    const LRESULT found =
        SendMessage(FHandle, CB_FINDSTRING, WPARAM(current - 1), reinterpret_cast<LPARAM>(FFilter.c_str()));
    if (found < 0 || Integer(found) == current) return;
    // While the list is down only its highlighted row moves, and no event fires here.
    if (GetDroppedDown()) {
        SendMessage(FListHandle, LB_SETCURSEL, WPARAM(found), 0);
        return;
    }
    SetItemIndex(Integer(found));
    if (!alive) return;
    // SetItemIndex brings no notification from the window, so the events are fired here.
    Change();
    if (alive) Select();
    if (alive) Click();
}

VELMORA_INITIALIZATION(combobox, 400) {
    RegisterClasses({TComboBox::StaticClass()});
}

} // namespace velmora

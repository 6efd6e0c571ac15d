/*
 * Wraps the system LISTBOX window and keeps the rows itself while there is no window. The rows are
 * in the window when FHandle is set and otherwise in FSaved, with FSavedIndex and FSavedTop
 * holding the current and the top row, so most row methods have a branch for each case. DestroyWnd
 * reads the rows out and CreateWnd adds them back, which lets properties that are window styles
 * change by recreating the window. TListBoxStrings presents these same rows as Items and stores no
 * text of its own. Notifications return as CN_ messages and become clicks, measuring and drawing.
 */
#include "platform/controls/listbox.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/msgfmt.h"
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
#include "platform/windowclasses/listboxwnd.h"

#include <algorithm>

namespace velmora {

namespace {

[[noreturn]] void IndexError(Integer Index) {
    throw EListError(detail::FormatMsg(SListIndexError, {detail::IntText(Index)}));
}

} // namespace

// ---- TListBoxStrings

namespace {

// The base class works with rows through these messages, so their order must fit the fields of
// TRowMessages.
constexpr TRowMessages ListBoxRowMessages{LB_GETCOUNT,  LB_GETTEXTLEN,   LB_GETTEXT,
                                          LB_ADDSTRING, LB_INSERTSTRING, LB_FINDSTRINGEXACT};

} // namespace

// The list box owns this object through FItems, so the plain back pointer stays valid for as long
// as the strings exist.
TListBoxStrings::TListBoxStrings(TCustomListBox* AListBox)
    : TWindowRowStrings(AListBox, ListBoxRowMessages), FListBox(AListBox) {}

Integer TListBoxStrings::SavedCount() const { return Integer(FListBox->FSaved.size()); }

String TListBoxStrings::SavedText(Integer Index) const { return FListBox->FSaved[std::size_t(Index)].Text; }

// FSavedIndex goes along with the rows because a row placed before the current one shifts its
// index. The new row starts with no data and unselected.
Integer TListBoxStrings::AddSaved(const String& S) {
    TCustomListBox* lb = FListBox;
    return AddSavedRow(lb->FSaved, lb->FSavedIndex, TCustomListBox::TSavedRow{S, 0, false}, lb->FSorted);
}

void TListBoxStrings::InsertSaved(Integer Index, const String& S) {
    TCustomListBox* lb = FListBox;
    InsertSavedRow(lb->FSaved, lb->FSavedIndex, Index, TCustomListBox::TSavedRow{S, 0, false});
}

void TListBoxStrings::Put(Integer Index, const String& S) {
    CheckIndex(Index);
    TCustomListBox* lb = FListBox;
    if (!lb->HandleAllocated()) {
        lb->FSaved[std::size_t(Index)].Text = S;
        return;
    }
    // the row keeps its data and selection
    const HWND h = lb->FHandle;
    // The control has no message for replacing a row's text, so the row is deleted and inserted
    // again. Everything the deletion loses is read beforehand: the current index, the selection
    // state and the data.
    const Integer itemIndex = lb->GetItemIndex();
    const bool selected = SendMessage(h, LB_GETSEL, WPARAM(Index), 0) > 0;
    const LRESULT data = SendMessage(h, LB_GETITEMDATA, WPARAM(Index), 0);
    SendMessage(h, LB_DELETESTRING, WPARAM(Index), 0);
    // LB_INSERTSTRING puts the row at the given index even in a sorted list, whereas LB_ADDSTRING
    // could place it elsewhere and make the later calls with Index hit another row.
    SendMessage(h, LB_INSERTSTRING, WPARAM(Index), reinterpret_cast<LPARAM>(S.c_str()));
    SendMessage(h, LB_SETITEMDATA, WPARAM(Index), data);
    if (lb->FMultiSelect) SendMessage(h, LB_SETSEL, selected ? 1 : 0, LPARAM(Index));
    lb->SetItemIndex(itemIndex);
}

TObject* TListBoxStrings::GetObject(Integer Index) const {
    CheckIndex(Index);
    return FListBox->InternalGetObject(Index);
}

void TListBoxStrings::PutObject(Integer Index, TObject* AObject) {
    CheckIndex(Index);
    FListBox->InternalSetObject(Index, AObject);
}

void TListBoxStrings::Delete(Integer Index) {
    CheckIndex(Index);
    FListBox->DeleteString(Index);
}

void TListBoxStrings::Exchange(Integer Index1, Integer Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    BeginUpdate();
    // The first row's text and data are held in locals because they are overwritten before they
    // reach the second row. Put changes only the text, so the data is swapped separately.
    const String s = Get(Index1);
    const std::uintptr_t d = FListBox->GetItemData(Index1);
    Put(Index1, Get(Index2));
    FListBox->SetItemData(Index1, FListBox->GetItemData(Index2));
    Put(Index2, s);
    FListBox->SetItemData(Index2, d);
    EndUpdate();
}

void TListBoxStrings::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    BeginUpdate();
    const String s = Get(CurIndex);
    const std::uintptr_t d = FListBox->GetItemData(CurIndex);
    FListBox->SetItemData(CurIndex, 0);
    // NewIndex counts positions after the removal. Moving row 0 of a, b, c to 2 deletes a, leaving
    // b, c, and inserts it at 2, which gives b, c, a.
    FListBox->DeleteString(CurIndex);
    Insert(NewIndex, s);
    FListBox->SetItemData(NewIndex, d);
    EndUpdate();
}

void TListBoxStrings::Clear() { FListBox->ResetContent(); }

// ---- TCustomListBox

VELMORA_PUBLISHED(TCustomListBox) {
    r.Property(u"Items", &TCustomListBox::GetItems, &TCustomListBox::SetItems).Public();
    r.Property(u"ItemIndex", &TCustomListBox::GetItemIndex, &TCustomListBox::SetItemIndex).Stored(false).Public();
    r.Property(u"Style", &TCustomListBox::GetStyle, &TCustomListBox::SetStyle).Default(lbStandard).Public();
    r.Property(u"Sorted", &TCustomListBox::GetSorted, &TCustomListBox::SetSorted).Default(false).Public();
    r.Property(u"MultiSelect", &TCustomListBox::GetMultiSelect, &TCustomListBox::SetMultiSelect)
        .Default(false)
        .Public();
    r.Event(u"OnDrawItem", &TCustomListBox::OnDrawItem).Public();
    r.Event(u"OnMeasureItem", &TCustomListBox::OnMeasureItem).Public();
}

VELMORA_MESSAGES(TCustomListBox) {
    m.On(CN_COMMAND, &TCustomListBox::CNCommand);
    m.On(CN_DRAWITEM, &TCustomListBox::CNDrawItem);
    m.On(CN_MEASUREITEM, &TCustomListBox::CNMeasureItem);
    m.On(CN_CTLCOLORLISTBOX, &TCustomListBox::CNCtlColor);
}

VELMORA_PUBLISHED(TListBox) { PublishListMembers(r); }

TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner) {
    // Replaces the inherited style set as a whole instead of adding to it.
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
    FItems = std::make_unique<TListBoxStrings>(this);
    FCanvas = std::make_unique<TCanvas>();
    SetBounds(FLeft, FTop, 121, 97);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, u"LISTBOX");
    // LBS_HASSTRINGS makes the control keep the text even when rows are owner-drawn, which reading
    // them back depends on. Without LBS_NOTIFY the parent would not be told of selection changes
    // and double clicks.
    Params.Style |= WS_VSCROLL | LBS_HASSTRINGS | LBS_NOTIFY;
    if (FStyle == lbOwnerDrawFixed) Params.Style |= LBS_OWNERDRAWFIXED;
    else if (FStyle == lbOwnerDrawVariable) Params.Style |= LBS_OWNERDRAWVARIABLE;
    if (FSorted) Params.Style |= LBS_SORT;
    // FExtendedSelect matters only together with FMultiSelect: it chooses between Shift and Ctrl
    // selection and toggling rows by single clicks.
    if (FMultiSelect) Params.Style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
    if (!FIntegralHeight) Params.Style |= LBS_NOINTEGRALHEIGHT;
    if (FTabWidth != 0) Params.Style |= LBS_USETABSTOPS;
    if (FBorderStyle == bsSingle) AddSingleBorder(Params);
    Params.WindowClass.style &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

void TCustomListBox::CreateWnd() {
    TWinControl::CreateWnd();
    const HWND h = FHandle;
    if (FStyle == lbOwnerDrawFixed) SendMessage(h, LB_SETITEMHEIGHT, 0, MAKELPARAM(Word(FItemHeight), 0));
    // With a count of one, the single value is the distance between evenly spaced tab stops.
    if (FTabWidth != 0) SendMessage(h, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&FTabWidth));
    // the rows kept while there was no window
    std::vector<TSavedRow> rows = std::move(FSaved);
    FSaved.clear();
    // In a sorted list a row may land at another index than it had in FSaved. The follower starts
    // from the old current index and is told where each added row went, so that the same row
    // becomes current again.
    TFollowedRow selection{FSavedIndex};
    // Repainting is held back while the rows are added, and must be switched on again afterwards
    // or the list would stay undrawn.
    SendMessage(h, WM_SETREDRAW, 0, 0);
    for (Integer k = 0; k < Integer(rows.size()); ++k) {
        const TSavedRow& row = rows[std::size_t(k)];
        const LRESULT i = SendMessage(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.Text.c_str()));
        // A row the window refuses is skipped, and the remaining ones are still added.
        if (i < 0) continue;
        // Data and selection go to i, the index the window returned, not to k. With b, a saved and
        // LBS_SORT set, a has k = 1 but lands at i = 0.
        SendMessage(h, LB_SETITEMDATA, WPARAM(i), LPARAM(row.Data));
        if (FMultiSelect && row.Selected) SendMessage(h, LB_SETSEL, 1, LPARAM(i));
        selection.Added(k, Integer(i));
    }
    SendMessage(h, WM_SETREDRAW, 1, 0);
    if (const Integer index = selection.Index; index >= 0) {
        if (FMultiSelect) SendMessage(h, LB_SETCARETINDEX, WPARAM(index), 0);
        else SendMessage(h, LB_SETCURSEL, WPARAM(index), 0);
    }
    // The top row can be set only now that there are rows to scroll to.
    SendMessage(h, LB_SETTOPINDEX, WPARAM(FSavedTop), 0);
    FSavedIndex = -1;
    FSavedTop = 0;
}

void TCustomListBox::DestroyWnd() {
    const HWND h = FHandle;
    FSaved.clear();
    // A list box being destroyed gets no window again: its rows go with
    // this one, unread.
    if (FComponentState.Contains(csDestroying)) {
        FSavedIndex = -1;
        FSavedTop = 0;
        TWinControl::DestroyWnd();
        return;
    }
    // The rows must be read before the inherited call, which destroys the window holding them.
    const Integer n = Integer(SendMessage(h, LB_GETCOUNT, 0, 0));
    for (Integer i = 0; i < n; ++i) {
        TSavedRow row;
        row.Text = FItems->Get(i);
        row.Data = std::uintptr_t(SendMessage(h, LB_GETITEMDATA, WPARAM(i), 0));
        row.Selected = SendMessage(h, LB_GETSEL, WPARAM(i), 0) > 0;
        FSaved.push_back(std::move(row));
    }
    FSavedIndex = Integer(SendMessage(h, FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
    FSavedTop = Integer(SendMessage(h, LB_GETTOPINDEX, 0, 0));
    TWinControl::DestroyWnd();
}

Integer TCustomListBox::GetCount() const { return FItems->GetCount(); }

void TCustomListBox::AddItem(const String& Item, TObject* AObject) { FItems->AddObject(Item, AObject); }

void TCustomListBox::Clear() { FItems->Clear(); }

void TCustomListBox::ClearSelection() {
    if (FMultiSelect) {
        // An index of -1 makes LB_SETSEL act on all rows at once.
        if (FHandle) SendMessage(FHandle, LB_SETSEL, 0, -1);
        else
            for (TSavedRow& row : FSaved) row.Selected = false;
    } else {
        SetItemIndex(-1);
    }
}

void TCustomListBox::SelectAll() {
    if (!FMultiSelect) return;
    if (FHandle) SendMessage(FHandle, LB_SETSEL, 1, -1);
    else
        for (TSavedRow& row : FSaved) row.Selected = true;
}

void TCustomListBox::DeleteSelected() {
    if (FMultiSelect) {
        // Goes from the last row up, so a deletion shifts only rows already visited. With rows 1
        // and 2 selected, deleting 1 first would move the other to index 1 and the loop would pass
        // it by.
        for (Integer i = GetCount() - 1; i >= 0; --i)
            if (GetSelected(i)) FItems->Delete(i);
    } else if (const Integer i = GetItemIndex(); i >= 0) {
        FItems->Delete(i);
    }
}

void TCustomListBox::CopySelection(TCustomListBox* Destination) {
    // Only the object pointer is handed over with the text, so both lists then refer to the same
    // object.
    if (!Destination) return;
    for (Integer i = 0; i < GetCount(); ++i)
        if (GetSelected(i)) Destination->AddItem(FItems->Get(i), FItems->GetObject(i));
}

void TCustomListBox::MoveSelection(TCustomListBox* Destination) {
    CopySelection(Destination);
    DeleteSelected();
}

Integer TCustomListBox::GetItemIndex() {
    if (!FHandle) return FSavedIndex;
    return Integer(SendMessage(FHandle, FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(Integer Value) {
    if (!FHandle) {
        // Without a window nothing else would refuse a bad index, so anything outside the rows
        // becomes -1, meaning no current row.
        FSavedIndex = Value >= 0 && Value < GetCount() ? Value : -1;
        return;
    }
    if (GetItemIndex() == Value) return;
    if (FMultiSelect) SendMessage(FHandle, LB_SETCARETINDEX, WPARAM(Value), 0);
    else SendMessage(FHandle, LB_SETCURSEL, WPARAM(Value), 0);
}

Integer TCustomListBox::GetTopIndex() {
    if (!FHandle) return FSavedTop;
    return Integer(SendMessage(FHandle, LB_GETTOPINDEX, 0, 0));
}

void TCustomListBox::SetTopIndex(Integer Value) {
    if (!FHandle) FSavedTop = std::max(Value, 0);
    else if (GetTopIndex() != Value) SendMessage(FHandle, LB_SETTOPINDEX, WPARAM(Value), 0);
}

Integer TCustomListBox::GetItemHeight() {
    // In the standard style the window derives the row height from its font, so it is asked;
    // FItemHeight is what counts in the owner-drawn styles or without a window.
    if (FHandle && FStyle == lbStandard) return Integer(SendMessage(FHandle, LB_GETITEMHEIGHT, 0, 0));
    return FItemHeight;
}

void TCustomListBox::SetItemHeight(Integer Value) {
    if (Value <= 0 || FItemHeight == Value) return;
    FItemHeight = Value;
    // Only the fixed style has one height to set for all rows. In the variable style CNMeasureItem
    // uses FItemHeight as the starting value for each row it is asked about.
    if (FHandle && FStyle == lbOwnerDrawFixed) {
        SendMessage(FHandle, LB_SETITEMHEIGHT, 0, MAKELPARAM(Word(Value), 0));
        Invalidate();
    }
}

bool TCustomListBox::GetSelected(Integer Index) {
    if (!FHandle) {
        if (Index < 0 || Index >= Integer(FSaved.size())) IndexError(Index);
        return FMultiSelect ? FSaved[std::size_t(Index)].Selected : FSavedIndex == Index;
    }
    const LRESULT r = SendMessage(FHandle, LB_GETSEL, WPARAM(Index), 0);
    // LB_GETSEL answers a bad index with LB_ERR, which is negative, so the window does the range
    // check here that the saved rows need done by hand.
    if (r < 0) IndexError(Index);
    return r != 0;
}

void TCustomListBox::SetSelected(Integer Index, bool Value) {
    if (Index < 0 || Index >= GetCount()) IndexError(Index);
    if (!FMultiSelect) {
        if (Value) SetItemIndex(Index);
        else if (GetItemIndex() == Index) SetItemIndex(-1);
        return;
    }
    if (!FHandle) FSaved[std::size_t(Index)].Selected = Value;
    else SendMessage(FHandle, LB_SETSEL, Value ? 1 : 0, LPARAM(Index));
}

Integer TCustomListBox::GetSelCount() {
    // A count makes sense only with multiple selection; -1 says that it does not apply, as opposed
    // to 0 for nothing selected.
    if (!FMultiSelect) return -1;
    if (!FHandle) return Integer(std::count_if(FSaved.begin(), FSaved.end(), [](auto& r) { return r.Selected; }));
    return Integer(SendMessage(FHandle, LB_GETSELCOUNT, 0, 0));
}

Integer TCustomListBox::ItemAtPos(TPoint Pos, bool Existing) {
    const LRESULT r = SendMessage(GetHandle(), LB_ITEMFROMPOINT, 0, PointToLParam(Pos));
    // A nonzero high word means that the point lies outside the client area. Existing then decides
    // the answer: -1, or the row count as the position after the last row. In a list of 5 rows
    // that is -1 or 5.
    if (HIWORD(std::uintptr_t(r)) != 0 || GetCount() == 0) return Existing ? -1 : GetCount();
    return Integer(LOWORD(std::uintptr_t(r)));
}

TRect TCustomListBox::ItemRect(Integer Index) {
    TRect r;
    if (SendMessage(GetHandle(), LB_GETITEMRECT, WPARAM(Index), reinterpret_cast<LPARAM>(&r)) < 0) IndexError(Index);
    return r;
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    // The style is read by the control when it is created, so changing it takes a new window. The
    // other setters that call RecreateWnd do so for the same reason.
    RecreateWnd();
}

void TCustomListBox::SetSorted(bool Value) {
    if (FSorted == Value) return;
    FSorted = Value;
    if (FHandle) {
        RecreateWnd();
    } else if (Value) {
        // Without a window the saved rows are sorted at once, so indices already follow the sorted
        // order. Switching sorting off leaves the rows in the order they have.
        SortSavedRows(FSaved, FSavedIndex);
    }
}

void TCustomListBox::SetMultiSelect(bool Value) {
    if (FMultiSelect == Value) return;
    FMultiSelect = Value;
    RecreateWnd();
}

void TCustomListBox::SetExtendedSelect(bool Value) {
    if (FExtendedSelect == Value) return;
    FExtendedSelect = Value;
    RecreateWnd();
}

void TCustomListBox::SetIntegralHeight(bool Value) {
    if (FIntegralHeight == Value) return;
    FIntegralHeight = Value;
    RecreateWnd();
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TCustomListBox::SetTabWidth(Integer Value) {
    if (Value < 0) Value = 0;
    if (FTabWidth == Value) return;
    FTabWidth = Value;
    RecreateWnd();
}

// ---- rows' data

std::uintptr_t TCustomListBox::GetItemData(Integer Index) {
    // An index out of range yields 0 here instead of an exception, with or without a window.
    // Callers that need an error check the index first, as TListBoxStrings::GetObject does.
    if (!FHandle) return Index >= 0 && Index < Integer(FSaved.size()) ? FSaved[std::size_t(Index)].Data : 0;
    const LRESULT r = SendMessage(FHandle, LB_GETITEMDATA, WPARAM(Index), 0);
    return r == LB_ERR ? 0 : std::uintptr_t(r);
}

void TCustomListBox::SetItemData(Integer Index, std::uintptr_t AData) {
    if (!FHandle) {
        if (Index >= 0 && Index < Integer(FSaved.size())) FSaved[std::size_t(Index)].Data = AData;
        return;
    }
    SendMessage(FHandle, LB_SETITEMDATA, WPARAM(Index), LPARAM(AData));
}

TObject* TCustomListBox::InternalGetObject(Integer Index) { return reinterpret_cast<TObject*>(GetItemData(Index)); }

void TCustomListBox::InternalSetObject(Integer Index, TObject* AObject) {
    SetItemData(Index, reinterpret_cast<std::uintptr_t>(AObject));
}

void TCustomListBox::DeleteString(Integer Index) {
    if (!FHandle) {
        DeleteSavedRow(FSaved, FSavedIndex, Index);
        return;
    }
    SendMessage(FHandle, LB_DELETESTRING, WPARAM(Index), 0);
}

void TCustomListBox::ResetContent() {
    if (!FHandle) {
        FSaved.clear();
        FSavedIndex = -1;
        FSavedTop = 0;
        return;
    }
    SendMessage(FHandle, LB_RESETCONTENT, 0, 0);
}

// ---- drawing

void TCustomListBox::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) {
    // A handler replaces the standard drawing completely, so it has to paint the whole row.
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    if (Index < 0 || Index >= GetCount()) FCanvas->FillRect(Rect);
    else DrawStandardItem(FCanvas.get(), Rect, FItems->Get(Index));
}

void TCustomListBox::MeasureItem(Integer Index, Integer& Height) {
    if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

void TCustomListBox::CNDrawItem(TWMDrawItem& Message) {
    TDrawItemStruct* dis = Message.DrawItemStruct();
    if (!dis) return;
    const auto draw = [&](TOwnerDrawState State) {
        // An empty list sends an itemID of -1 to have its focus drawn. There is no row to pass to
        // DrawItem then, so only the background is filled.
        if (Integer(dis->itemID) >= 0) DrawItem(Integer(dis->itemID), dis->rcItem, State);
        else FCanvas->FillRect(dis->rcItem);
    };
    if (DrawOwnerDrawnItem(this, FCanvas.get(), *dis, draw)) Message.Result = 1;
}

void TCustomListBox::CNMeasureItem(TWMMeasureItem& Message) {
    TMeasureItemStruct* mis = Message.MeasureItemStruct();
    if (!mis) return;
    if (FStyle == lbOwnerDrawVariable) {
        // The height starts at FItemHeight, so a list without an OnMeasureItem handler gets that
        // for its rows. The result is held to at least 1: a handler that sets 0 gives rows of 1.
        Integer height = FItemHeight;
        MeasureItem(Integer(mis->itemID), height);
        mis->itemHeight = UINT(std::max(height, 1));
    } else {
        mis->itemHeight = UINT(FItemHeight);
    }
    Message.Result = 1;
}

void TCustomListBox::CNCtlColor(TWMCtlColor& Message) {
    AnswerStyledCtlColor(this, Message);
}

void TCustomListBox::CNCommand(TWMCommand& Message) {
    switch (Message.NotifyCode()) {
    case LBN_SELCHANGE: Click(); break;
    case LBN_DBLCLK: DblClick(); break;
    default: break;
    }
}

// ---- keys

void TCustomListBox::KeyPress(Char& Key) {
    // Key handlers may destroy the control, so the guard is asked before members are used again.
    TControlGuard alive(this);
    TWinControl::KeyPress(Key);
    // Characters below the space, such as Enter, Escape and Backspace, stay out of the search and
    // keep their usual effect.
    if (!alive || !FAutoComplete || Key < u' ' || GetCount() == 0) return;
    // the characters typed in quick succession are one prefix
    const Cardinal now = GetTickCount();
    // A pause of 500 ms or more starts a new prefix. Typing "a" and, 200 ms later, "b" looks for
    // "ab"; after 600 ms it looks for "b".
    if (now - FLastTime >= 500) FFilter.clear();
    FLastTime = now;
    FFilter += Key;
    Key = 0;
    const Integer current = GetItemIndex();
    // a new prefix looks past the current row; a longer one includes it
    const Integer start = FFilter.size() == 1 ? current : current - 1;
    // LB_FINDSTRING begins at the row after the one given and wraps round at the end. With row 3
    // current, the first character looks from row 4 on, so repeating a letter steps through its
    // matches, while a second character looks from row 3 and can stay there.
    const LRESULT found =
        SendMessage(GetHandle(), LB_FINDSTRING, WPARAM(start), reinterpret_cast<LPARAM>(FFilter.c_str()));
    if (found < 0 || Integer(found) == current) return;
    if (FMultiSelect) {
        // Selecting a row in a multiple-selection list adds to the selection, so the old one is
        // cleared first.
        ClearSelection();
        SetSelected(Integer(found), true);
    }
    SetItemIndex(Integer(found));
    // The window sends no LBN_SELCHANGE for a selection made by message, so Click is called
    // directly.
    if (alive) Click();
}

VELMORA_INITIALIZATION(listbox, 400) {
    RegisterClasses({TListBox::StaticClass()});
}

} // namespace velmora

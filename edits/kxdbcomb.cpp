/*
 * Runs a data-bound combo box whose drop-down list is a top-level window, filled from the Items
 * lines and a history list. Changes to Items mark the rows dirty, and ListBoxItemsNeeded or
 * ApplyList rebuilds them before they are searched or shown. While the list is open the focus
 * stays with the combo: its WndProc forwards keys to the list, which answers through SetText and
 * ProcessSearchKey, and CloseUp takes over the chosen row. FListVisible, FItemIndex and the list's
 * own selection are the state they share. User code can destroy the combo during many of these
 * steps, hence the TControlGuard checks.
 */
#include "edits/kxdbcomb.h"
#include "platform/classes/publishing.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxstr.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/text.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/clock.h"
#include "platform/windows/caret.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windowclasses/listboxwnd.h"
#include "platform/windows/hooks.h"
#include "platform/windows/queue.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// The parts of an Items line: before the first TAB, and from there to the
// next TAB.
String FirstPart(const String& Line) {
    // A line without a TAB is all first part: "Red\t1" gives "Red", and so does "Red".
    const auto tab = Line.find(u'\t');
    return tab == String::npos ? Line : Line.substr(0, tab);
}

String SecondPart(const String& Line) {
    const auto tab = Line.find(u'\t');
    if (tab == String::npos) return String();
    // A second TAB ends the part: in "Red\t1\tx" the TABs are at 3 and 5, so one character, "1",
    // is taken. Without any TAB the part is empty, and callers cannot tell that from a line ending
    // in its TAB.
    const auto next = Line.find(u'\t', tab + 1);
    return Line.substr(tab + 1, next == String::npos ? String::npos : next - tab - 1);
}

// The size test comes first, so a prefix longer than S is refused without a comparison. Equality
// is kxEqualStr's, the same that IndexOf uses for whole rows.
Boolean StartsTextI(const String& Prefix, const String& S) {
    return S.size() >= Prefix.size() && kxEqualStr(S.substr(0, Prefix.size()), Prefix);
}

// The shared mouse hook. It is counted by the combo boxes that exist while
// it is installed, so that destroying one combo leaves it to the others;
// the last combo box to go removes it.
HHOOK gMouseHook = nullptr;
// Raised in the combo's constructor and lowered in its destructor, whether or not that combo was
// ever opened; the hook itself is installed only by DropDown.
Integer gComboBoxes = 0;

// Watches presses without swallowing them: the chain is called first, and its result is returned
// on every path.
LRESULT kxHookProc(Integer Code, WPARAM WParam, LPARAM LParam) {
    const LRESULT result = CallNextHookEx(gMouseHook, Code, WParam, LParam);
    // A negative code has to be passed on unprocessed, as the hook contract demands. Of the rest
    // only left presses count, in client areas and on captions, borders and scroll bars alike.
    if (Code < 0 || (WParam != WM_LBUTTONDOWN && WParam != WM_NCLBUTTONDOWN)) return result;
    auto* combo = dynamic_cast<TkxDBCustomComboBox*>(Screen->GetActiveControl());
    if (!combo || !combo->IsDroppedDown()) return result;
    const auto* info = reinterpret_cast<const TMouseHookStruct*>(LParam);
    TRect listRect, comboRect;
    GetWindowRect(combo->GetListbox()->GetHandle(), listRect);
    GetWindowRect(combo->GetHandle(), comboRect);
    // Right and bottom edges lie outside, as usual for window rectangles: a list from 100 to 300
    // holds x = 299 but not 300.
    const auto inside = [&](const TRect& R) {
        return info->pt.X >= R.Left && info->pt.X < R.Right && info->pt.Y >= R.Top && info->pt.Y < R.Bottom;
    };
    // Posted, so that the list closes after the hook has returned and not inside it. The zero
    // LParam reaches CMCancelMode as a null sender, which is neither the combo nor its list.
    if (!inside(listRect) && !inside(comboRect))
        PostMessage(combo->GetHandle(), CM_CANCELMODE, 0, 0);
    return result;
}

// The thread id limits the hook to this thread, which is why no module handle is needed. If
// Windows refuses the hook the handle stays null, and the next DropDown tries again.
void InstallMouseHook() {
    if (!gMouseHook) gMouseHook = SetWindowsHookEx(WH_MOUSE, kxHookProc, nullptr, GetCurrentThreadId());
}

} // namespace

Boolean TkxDBCustomComboBox::MouseHookInstalled() { return gMouseHook != nullptr; }

// ---- items

Boolean TkxComboStringList::ListBoxReady() {
    // Combo is null once the combo's destructor has detached the strings.
    return Combo && Combo->GetListbox() && Combo->GetListbox()->HandleAllocated();
}

// Only a mark: a run of twenty Adds costs one rebuild, at the next ListBoxItemsNeeded. Without a
// combo it does nothing.
void TkxComboStringList::Dirty() {
    if (Combo) Combo->DirtyListBox = true;
}

// This and the overrides below change the strings first and mark afterwards. The rows are not
// patched in place, because an index here need not be a row's index: the list may be sorted and
// may have history entries on top.
Integer TkxComboStringList::Add(const String& S) {
    const Integer r = TStringList::Add(S);
    Dirty();
    return r;
}

Integer TkxComboStringList::AddObject(const String& S, TObject* AObject) {
    const Integer r = TStringList::AddObject(S, AObject);
    Dirty();
    return r;
}

void TkxComboStringList::Clear() {
    TStringList::Clear();
    Dirty();
}

void TkxComboStringList::Delete(Integer Index) {
    TStringList::Delete(Index);
    Dirty();
}

void TkxComboStringList::Exchange(Integer Index1, Integer Index2) {
    TStringList::Exchange(Index1, Index2);
    Dirty();
}

void TkxComboStringList::Insert(Integer Index, const String& S) {
    TStringList::Insert(Index, S);
    Dirty();
}

// ---- the list window

VELMORA_MESSAGES(TkxPopupListbox) {
    m.On(WM_KEYDOWN, &TkxPopupListbox::WMKeyDown);
    m.On(WM_MOUSEACTIVATE, &TkxPopupListbox::WMMouseActivate);
    m.On(WM_LBUTTONDOWN, &TkxPopupListbox::WMLButtonDown);
    m.On(CN_COMMAND, &TkxPopupListbox::CNCommand);
}

// A press in the list neither activates it nor takes the focus from the
// combo: losing the focus would close the list at once, accepting the row
// selected before the press. The press only selects its row; the release
// closes the list with it.
void TkxPopupListbox::WMMouseActivate(TMessage& Message) { Message.Result = MA_NOACTIVATE; }

// The inherited handler is not called, so the list box's own press handling, which would take the
// focus, does not run. ItemAtPos answers -1 below the last row, and the selection then stays. The
// combo's text does not change yet, since DoSelChange is off.
void TkxPopupListbox::WMLButtonDown(TWMLButtonDown& Message) {
    const Integer row = ItemAtPos(Message.Point(), true);
    if (row >= 0) SetItemIndex(row);
}

TkxPopupListbox::TkxPopupListbox(TComponent* AOwner) : TCustomListBox(AOwner) {
    SetControlStyle(GetControlStyle() + TControlStyle{csReplicatable, csNoDesignVisible});
}

// Null when the owner is no combo box, so the methods here test the result before using it.
TkxDBCustomComboBox* TkxPopupListbox::Combo() const { return dynamic_cast<TkxDBCustomComboBox*>(GetOwner()); }

// Under themes the client edge replaces the thin border. Otherwise the extended style is assigned,
// not added to, which drops whatever the inherited call put there. WS_EX_TOOLWINDOW keeps this
// top-level window out of the taskbar.
void TkxPopupListbox::CreateParams(TCreateParams& Params) {
    TCustomListBox::CreateParams(Params);
    Params.Style |= WS_BORDER;
    if (kxUseThemes(Combo())) {
        Params.Style &= ~WS_BORDER;
        Params.ExStyle |= WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW;
    } else {
        Params.ExStyle = WS_EX_TOOLWINDOW;
    }
    // Replaces the whole class style, so other inherited class bits are dropped too.
    Params.WindowClass.style = CS_SAVEBITS;
}

void TkxPopupListbox::CreateWnd() {
    // The handle must exist before it can be reparented. This method runs again when the window is
    // recreated, so the parent and the owner of the notices are set anew each time.
    TCustomListBox::CreateWnd();
    // A top-level window of its own: the desktop is its parent.
    ::velmora::SetParent(GetHandle(), nullptr);
    // Its row drawing and selection notices still go to the combo, which
    // hands them back to this list.
    if (TkxDBCustomComboBox* c = Combo()) SetListBoxOwner(GetHandle(), c->GetHandle());
    // Shows its selection as focused without taking the focus.
    TMessage m{WM_SETFOCUS, 0, 0, 0};
    DefaultHandler(m);
}

void TkxPopupListbox::CNCommand(TMessage& Message) {
    // Copies the new row's text into the combo, but only while WMKeyDown has DoSelChange up.
    // Selections made by the search or by SetItemIndex therefore leave the text to their callers.
    // A combo with a data source must also be in edit mode already.
    if (HIWORD(Message.WParam) == LBN_SELCHANGE) {
        TkxDBCustomComboBox* c = Combo();
        const Integer row = GetItemIndex();
        if (c && row >= 0 && c->IsDroppedDown() && c->DoSelChange &&
            (!c->GetDataSource() || c->GetDataLink()->GetEditing())) {
            // Without a field, ReadOnly alone protects the text; the selection in the list still
            // moves.
            if (c->GetField() || !c->GetReadOnly()) c->SetText(GetItems()->Get(row));
            if (c->Editable()) c->SelectAll();
        }
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

// Raises DoSelChange just for the inherited call, during which the list box reports its selection
// change synchronously. The guard is there because the text change may run handlers that destroy
// the list.
void TkxPopupListbox::WMKeyDown(TWMKeyDown& Message) {
    TkxDBCustomComboBox* c = Combo();
    const Word key = Message.CharCode();
    const Boolean nav = key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN;
    if (c && nav) c->DoSelChange = true;
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (alive && c && nav) c->DoSelChange = false;
}

void TkxPopupListbox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    TCustomListBox::MouseUp(Button, Shift, X, Y);
    if (!alive || Button != mbLeft) return;
    // The coordinates can lie outside the client area, even below zero, when the button is
    // released elsewhere. Such a release leaves the list open.
    if (X >= 0 && Y >= 0 && X < GetClientWidth() && Y < GetClientHeight())
        if (TkxDBCustomComboBox* c = Combo()) c->CloseUp(true);
}

// The incremental search. It works out the text as it would be after the key, selects the first
// row starting with it and lets the combo's ProcessSearchKey adjust the edit. Other keys go to the
// inherited handler; Escape first forgets the search text.
void TkxPopupListbox::KeyPress(Char& Key) {
    TkxDBCustomComboBox* c = Combo();
    if (Key == Char(VK_ESCAPE)) FSearchText.clear();
    if (c && (Key == Char(VK_BACK) || (Key >= 32 && Key <= 255))) {
        if (c->OwnerDraw()) {
            // An owner-draw combo has no typed text to search by, so the characters are gathered
            // here. "a" and "b" within 1500 ms search for "ab"; after a longer pause "b" starts
            // afresh.
            if (GetTickCount() - FSearchTickCount > 1500) FSearchText.clear();
            FSearchTickCount = GetTickCount();
            if (Key != Char(VK_BACK)) FSearchText += Key;
        } else {
            const String text = c->GetText();
            const Integer start = c->GetSelStart();
            const Integer len = c->GetSelLength();
            if (Key == Char(VK_BACK)) {
                // With no selection the character before the caret goes: "Green" with the caret at
                // 3 becomes "Gr" + "en". With a selection only the selected part goes. At the
                // start of the text nothing does.
                if (len > 0)
                    FSearchText = text.substr(0, start) + text.substr(std::min<size_t>(text.size(), start + len));
                else if (start > 0)
                    FSearchText = text.substr(0, start - 1) + text.substr(start);
                else
                    FSearchText = text;
            } else {
                // The key replaces the selection: "Green" with 2 to 5 selected and "a" typed gives
                // "Gra". The min keeps substr from throwing when the selection reaches past the
                // text.
                FSearchText = text.substr(0, start) + String(1, Key) +
                              text.substr(std::min<size_t>(text.size(), size_t(start + len)));
            }
        }
        // Remembered so that ProcessSearchKey can put the selection back.
        const Integer old = GetItemIndex();
        const String search = FSearchText.substr(0, 255);
        const Integer mru = c->GetHistoryList()->EffectiveMRUCount();
        Integer found = -1;
        const Integer n = GetCount();
        for (Integer i = 0; i < n && found < 0; ++i) {
            // The search starts below the history rows and reaches them last. With 2 of them among
            // 6 rows the order is 2, 3, 4, 5, 0, 1, so an item's own row wins over its copy on
            // top. With no rows the loop body, and so the division by n, is not reached.
            const Integer row = (mru + i) % n;
            if (StartsTextI(search, GetItems()->Get(row))) found = row;
        }
        if (found >= 0) SetItemIndex(found);
        // Read after the selection may have moved. When nothing was found it is the text of the
        // row selected before, or empty.
        const String rowText = GetItemIndex() >= 0 ? GetItems()->Get(GetItemIndex()) : String();
        c->ProcessSearchKey(Key, found, old, FSearchText, rowText);
        // Cleared and not passed on, so that the list box's built-in letter search does not move
        // the selection again.
        Key = 0;
        return;
    }
    TCustomListBox::KeyPress(Key);
}

void TkxPopupListbox::DrawDefaultItem(Integer Index, const TRect& Rect, TOwnerDrawState) {
    TCanvas* canvas = GetCanvas();
    // The background is filled even for an index outside the list; only the text needs a valid
    // row.
    canvas->FillRect(Rect);
    if (Index >= 0 && Index < GetCount()) canvas->TextOut(Rect.Left + 2, Rect.Top, GetItems()->Get(Index));
}

// Paints in layers: first the combo's OnDrawItem under an owner-draw style, then the two columns
// or the default text, and last the line that parts history rows from items.
void TkxPopupListbox::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) {
    TkxDBCustomComboBox* c = Combo();
    TCanvas* canvas = GetCanvas();
    if (!c) {
        DrawDefaultItem(Index, Rect, State);
        return;
    }
    const Boolean ownerDrawStyle = c->OwnerDraw();
    Boolean failed = false;
    if (c->OnDrawItem && ownerDrawStyle) {
        // A selected row keeps the colours already on the canvas; the others are reset to the
        // list's before the handler draws.
        if (!State.Contains(odSelected)) {
            canvas->GetBrush()->SetColor(GetColor());
            canvas->GetFont()->SetColor(GetFont()->GetColor());
            canvas->FillRect(Rect);
        }
        try {
            c->OnDrawItem(c, Index, Rect, State);
        } catch (...) {
            // A handler that throws must not break the list's painting; its row is left without
            // the two columns.
            failed = true;
        }
    }
    if (!failed && c->GetTwoColumnDisplay() && Index >= 0 && Index < GetCount()) {
        // A zero width splits the list in half: 200 pixels wide gives a first column of 100.
        const Integer col1 = c->GetColumn1Width() != 0 ? c->GetColumn1Width() : GetWidth() / 2;
        const String row = GetItems()->Get(Index);
        canvas->FillRect(Rect);
        TRect first = Rect;
        first.Right = std::min(Rect.Right, Rect.Left + col1);
        canvas->TextRect(first, Rect.Left + 1, Rect.Top + 1, row);
        TRect second = Rect;
        second.Left = Rect.Left + col1;
        // The rows hold first parts with MapList and second parts without, so the other column
        // needs the opposite lookup. "Red\t1" shows "Red" and "1" when mapped, "1" and "Red" when
        // not.
        const String other = c->GetMapList() ? c->GetComboValue(row) : c->GetComboDisplay(row);
        canvas->TextRect(second, second.Left + 1, Rect.Top + 1, other);
    } else if (!(c->OnDrawItem && ownerDrawStyle)) {
        // Also the rows of a combo whose handler is not for this list (no
        // owner-draw style): they get the standard look, never a blank row.
        DrawDefaultItem(Index, Rect, State);
    }
    const Integer mru = c->GetHistoryList()->EffectiveMRUCount();
    if (mru > 0 && (Index == mru - 1 || Index == mru)) {
        canvas->GetPen()->SetColor(clBtnShadow);
        // With 3 history rows, row 2 gets a line at its bottom and row 3 one near its top, which
        // together make a double rule.
        const Integer y = Index == mru - 1 ? Rect.Bottom - 1 : Rect.Top + 1;
        canvas->MoveTo(0, y);
        canvas->LineTo(GetClientWidth(), y);
    }
}

// ---- combo box

VELMORA_MESSAGES(TkxDBCustomComboBox) {
    m.On(WM_PASTE, &TkxDBCustomComboBox::WMPaste);
    m.On(WM_CUT, &TkxDBCustomComboBox::WMCut);
    m.On(WM_CLEAR, &TkxDBCustomComboBox::WMClear);
    m.On(WM_KILLFOCUS, &TkxDBCustomComboBox::WMKillFocus);
    m.On(CM_CANCELMODE, &TkxDBCustomComboBox::CMCancelMode);
    m.On(CM_ENTER, &TkxDBCustomComboBox::CMEnter);
    m.On(CM_EXIT, &TkxDBCustomComboBox::CMExit);
    m.On(CN_KEYDOWN, &TkxDBCustomComboBox::CNKeyDown);
}

TkxDBCustomComboBox::TkxDBCustomComboBox(TComponent* AOwner)
    : TkxDBCustomCombo(AOwner), FItems(std::make_unique<TkxComboStringList>(this)),
      FHistoryList(std::make_unique<TkxHistoryList>()) {
    ++gComboBoxes;
    FHistoryList->Owner = this;
    SetButtonStyle(cbsDownArrow);
    // The link's changes come to this class's DataChange, which deals with mapped and owner-draw
    // texts before it hands on to the base.
    GetDataLink()->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
}

TkxDBCustomComboBox::~TkxDBCustomComboBox() {
    // The history list goes first, while the strings and the list it may reach through Owner still
    // exist. The strings are detached before they are freed, so that a late Dirty does not write
    // to this object.
    FHistoryList.reset();
    FItems->Combo = nullptr;
    FItems.reset();
    delete FListbox;
    FListbox = nullptr;
    // Lowered once per combo; the last one takes the hook away, which otherwise would outlive
    // every combo it serves.
    if (--gComboBoxes == 0 && gMouseHook) {
        UnhookWindowsHookEx(gMouseHook);
        gMouseHook = nullptr;
    }
}

void TkxDBCustomComboBox::Loaded() { TkxDBCustomCombo::Loaded(); }

void TkxDBCustomComboBox::Notification(TComponent* AComponent, TOperation Operation) {
    TkxDBCustomCombo::Notification(AComponent, Operation);
    // The list can be destroyed by others. FListVisible falls with it, so that a later CloseUp
    // does not reach for a list that is gone.
    if (Operation == opRemove && AComponent == FListbox) {
        FListbox = nullptr;
        FListVisible = false;
    }
}

void TkxDBCustomComboBox::SetItems(TStrings* Value) {
    FItems->Assign(Value);
    // The same stored value can have another display text in the new lines, so the field is shown
    // again.
    DataChange(this);
}

void TkxDBCustomComboBox::SetStyle(TkxDBLookupComboStyle Value) {
    const TkxDBLookupComboStyle old = GetStyle();
    TkxDBCustomCombo::SetStyle(Value);
    // The button goes with csSimple and comes back on leaving it. Changes among the other styles
    // leave ShowButton as the user set it.
    if (Value == csSimple) SetShowButton(false);
    else if (old == csSimple) SetShowButton(true);
}

Boolean TkxDBCustomComboBox::OwnerDraw() { return GetStyle() == csOwnerDrawFixed || GetStyle() == csOwnerDrawVariable; }

// With ShowMatchText a csDropDownList combo counts as editable, since the keyboard moves a
// selection through its matched text. MouseEditable refuses that style regardless.
Boolean TkxDBCustomComboBox::Editable() {
    if (OwnerDraw()) return false;
    return !(GetStyle() == csDropDownList && !FShowMatchText);
}

Boolean TkxDBCustomComboBox::MouseEditable() { return !OwnerDraw() && GetStyle() != csDropDownList; }

Integer TkxDBCustomComboBox::MRUCount() const { return FHistoryList->EffectiveMRUCount(); }
Integer TkxDBCustomComboBox::RowCount() const { return FListbox ? FListbox->GetCount() : 0; }
// Needs the list window, so callers stay below RowCount, which is 0 while there is none.
String TkxDBCustomComboBox::RowText(Integer Row) const { return FListbox->GetItems()->Get(Row); }

String TkxDBCustomComboBox::GetComboValue(const String& DisplayText) {
    if (!FMapList && !FTwoColumnDisplay) return DisplayText;
    // With "Red\t1" among the lines, "Red" gives "1". A text that no line has is returned as it is
    // in two-column display and as an empty string with MapList alone.
    String result = FTwoColumnDisplay ? DisplayText : String();
    for (Integer i = 0; i < FItems->GetCount(); ++i) {
        const String line = FItems->Get(i);
        if (kxEqualStr(FirstPart(line), DisplayText)) return SecondPart(line);
    }
    return result;
}

String TkxDBCustomComboBox::GetComboDisplay(const String& Value) {
    if (!FMapList && !FTwoColumnDisplay) return Value;
    for (Integer i = 0; i < FItems->GetCount(); ++i) {
        const String line = FItems->Get(i);
        // The way back compares exactly, case included, while GetComboValue goes by kxEqualStr.
        // The first of several lines with the same value wins, and an unlisted value gives an
        // empty string.
        if (SecondPart(line) == Value) return FirstPart(line);
    }
    return String();
}

String TkxDBCustomComboBox::GetStoredText() {
    const String text = GetText();
    // An emptied drop-down edit stores an empty value without asking the lines, even if one has an
    // empty first part.
    if (GetStyle() == csDropDown && text.empty()) return String();
    return GetComboValue(text);
}

// MapText is written only when the answer is True.
Boolean TkxDBCustomComboBox::GetFieldMapText(const String& Value, String& MapText) {
    if (!FMapList) return false;
    // A value no item stores does not map: its holder shows it as it is.
    for (Integer i = 0; i < FItems->GetCount(); ++i) {
        const String line = FItems->Get(i);
        if (SecondPart(line) == Value) {
            MapText = FirstPart(line);
            return true;
        }
    }
    return false;
}

void TkxDBCustomComboBox::UpdateData(TObject* Sender) {
    // Typed text that names no item would store nothing: refuse it and keep
    // the field's value.
    if (FMapList && GetStyle() == csDropDown && GetModified() && !GetText().empty()) {
        Boolean known = false;
        for (Integer i = 0; i < FItems->GetCount() && !known; ++i)
            known = kxEqualStr(FirstPart(FItems->Get(i)), GetText());
        if (!known) {
            ValidationErrorUsingMask(u"\"" + GetText() + u"\" is not one of the combo box's items.");
            return;
        }
    }
    TkxDBCustomCombo::UpdateData(Sender);
}

// Searches the rows when there are some, going round from StartIndex: from 3 of 5 the order is 3,
// 4, 0, 1, 2. A text that is also in the history is found at its upper row when searching from 0.
// Without rows the raw Items lines are compared, TAB and all, StartIndex is ignored and the result
// is an index into Items.
Integer TkxDBCustomComboBox::IndexOf(const String& S, Integer StartIndex) {
    const Integer n = RowCount();
    if (n > 0) {
        if (StartIndex == 0) {
            for (Integer i = 0; i < n; ++i)
                if (kxEqualStr(RowText(i), S)) return i;
            return -1;
        }
        for (Integer i = 0; i < n; ++i) {
            const Integer row = (StartIndex + i) % n;
            if (kxEqualStr(RowText(row), S)) return row;
        }
        return -1;
    }
    for (Integer i = 0; i < FItems->GetCount(); ++i)
        if (kxEqualStr(FItems->Get(i), S)) return i;
    return -1;
}

void TkxDBCustomComboBox::CreateListBox() {
    FListbox = new TkxPopupListbox(this);
}

// Creates the list on first need and refills it when it is empty or marked dirty. Code that uses
// rows or RowCount calls this or ApplyList first; before that the combo has none.
void TkxDBCustomComboBox::ListBoxItemsNeeded() {
    if (!FListbox) {
        CreateListBox();
        FListbox->SetVisible(false);
        FListbox->SetIntegralHeight(true);
        FListbox->SetItemHeight(11);
        FListbox->SetShowHint(false);
        // The parent comes before HandleNeeded, since a child control's window is created in its
        // parent's. CreateWnd then moves it to the desktop, so it is hidden explicitly.
        FListbox->SetParent(this);
        FListbox->HandleNeeded();
        ShowWindow(FListbox->GetHandle(), SW_HIDE);
    }
    if (FListbox->GetCount() == 0 || DirtyListBox) ApplyList();
    DirtyListBox = false;
}

// Rebuilds the rows from scratch: the items, then the saved history if it goes to the list, then
// the most recent entries on top.
void TkxDBCustomComboBox::ApplyList() {
    if (!FListbox) {
        // This call creates the list and comes back here to fill it, so the work is usually done
        // on return. The recursion ends because FListbox is set by then.
        ListBoxItemsNeeded();
        if (!DirtyListBox && FListbox->GetCount() > 0) return;
    }
    TStrings* rows = FListbox->GetItems();
    rows->Clear();
    // A sorting list would reorder the rows as they are added. DropDown sets the list's sorting
    // again before showing it.
    if (FListbox->GetSorted() && !FItems->GetSorted()) FListbox->SetSorted(false);
    for (Integer i = 0; i < FItems->GetCount(); ++i) {
        const String line = FItems->Get(i);
        const String second = SecondPart(line);
        // "Red\t1" gives the row "Red" with MapList and "1" without. "Blue", having no second
        // part, gives "Blue" both ways.
        rows->Add(FMapList || second.empty() ? FirstPart(line) : second);
    }
    if (FHistoryList->GetEnabled() && FHistoryList->GetSaveToList()) FHistoryList->Load(rows);
    const Integer mru = MRUCount();
    // A sorting list could not keep the recent entries on top, so the items are sorted in a copy
    // and the list's own sorting is turned off.
    if (FHistoryList->GetEnabled() && FHistoryList->GetMRUEnabled()) {
        TStringList temp;
        temp.Assign(rows);
        if (GetSorted()) temp.Sort();
        FListbox->SetSorted(false);
        rows->Clear();
        rows->AddStrings(&temp);
        TStrings* entries = FHistoryList->GetList();
        const Integer n = entries->GetCount();
        // Runs from older to newer, each entry going in at row 0. With history A, B, C, D and a
        // count of 2, C goes in and then D above it: D, C, items.
        for (Integer i = n - mru; i < n; ++i) rows->Insert(0, entries->Get(i));
    }
    DirtyListBox = false;
}

Integer TkxDBCustomComboBox::CalcItemHeight() {
    ListBoxItemsNeeded();
    // An open list keeps its font; a closed one may still have that of an earlier opening.
    if (!FListVisible) FListbox->GetCanvas()->GetFont()->Assign(GetFont());
    // Measured off screen: the list's canvas draws only while it paints.
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.GetCanvas()->GetFont()->Assign(FListbox->GetCanvas()->GetFont());
    // Two pixels more than the text: a height of 13 gives rows of 15, which leaves room for the
    // two-column text that DrawItem starts one pixel down.
    return measure.GetCanvas()->TextHeight(u"A") + 2;
}

Integer TkxDBCustomComboBox::GetItemIndex() {
    // While the list is open its selection is the index, and FItemIndex catches up only in
    // CloseUp.
    if (FListVisible && FListbox) return FListbox->GetItemIndex();
    return FItemIndex;
}

// Selects the row and shows its text; -1 empties the text. Other indexes outside the rows leave
// the text alone. Modified is not touched: callers acting for the user set it themselves.
void TkxDBCustomComboBox::SetItemIndex(Integer Index) {
    FItemIndex = Index;
    ListBoxItemsNeeded();
    FListbox->SetItemIndex(Index);
    if (Index == -1)
        SetText(String());
    else if (Index >= 0 && Index < RowCount())
        SetText(RowText(Index));
}

// Takes the stored value, not the display text: with MapList and the line "Red\t1", "1" shows
// "Red", and a value no line has empties the text. Without MapList the text is shown as given,
// with index -1 when no row matches.
void TkxDBCustomComboBox::SetValue(const String& Value) {
    EnableEdit();
    ListBoxItemsNeeded();
    if (FMapList) {
        FItemIndex = -1;
        for (Integer i = 0; i < FItems->GetCount(); ++i) {
            const String line = FItems->Get(i);
            if (SecondPart(line) != Value) continue;
            if (IndexOf(FirstPart(line), 0) >= 0) {
                FItemIndex = i;
                SetText(FirstPart(line));
                FListbox->SetItemIndex(i);
                return;
            }
            break;
        }
        SetText(String());
    } else {
        FItemIndex = IndexOf(Value, 0);
        SetText(Value);
    }
}

void TkxDBCustomComboBox::SetComboText(const String& S) {
    // Nothing to do when the text already stands for S. An empty mapped value is the exception:
    // GetStoredText is also empty for a text no line has, and that text must still be cleared.
    if (S == GetStoredText() && !(S.empty() && FMapList)) return;
    Integer index;
    // Any text may stand in a plain drop-down edit, so it is shown even when no row matches it.
    if (GetStyle() == csDropDown && !FMapList) {
        SetText(S);
        FItemIndex = IndexOf(S, 0);
        return;
    }
    if (S.empty() && !FMapList) {
        index = -1;
    } else if (FMapList) {
        index = -1;
        for (Integer i = 0; i < FItems->GetCount(); ++i) {
            const String line = FItems->Get(i);
            if (SecondPart(line) == S) {
                index = IndexOf(FirstPart(line), 0);
                // Set here as well, because without a list the index is merely noted below and
                // SetItemIndex does not run to show the text.
                SetText(FirstPart(line));
                break;
            }
        }
    } else {
        index = IndexOf(S, 0);
    }
    if (FListbox)
        SetItemIndex(index);
    else
        FItemIndex = index;
    // No row stands for S, so nothing is left showing that the list does not offer.
    if (index < 0 && GetItemIndex() < 0) SetText(String());
}

void TkxDBCustomComboBox::DataChange(TObject* Sender) {
    // CloseUp raises Patch element 1 while it writes the chosen text. Starting the edit then
    // reports a data change, which would put the field's old text back over the choice.
    if (PatchOn(1) || GetComponentState().Contains(csDestroying)) return;
    // SetComboText looks the value up in the rows, so they have to be there first.
    if (FMapList || FHistoryList->GetEnabled()) ListBoxItemsNeeded();
    TField* field = GetField();
    // Mapped display texts are no field values: they take the unbound
    // alignment, not the field's.
    if (field) SetAlignment(FMapList ? GetUnboundAlignment() : field->GetAlignment());
    // Mapped, the field's stored string is translated and the base's handling is left out. A text
    // shown by the program is no edit of the user's, hence Modified goes down.
    if (FMapList) {
        if (field)
            SetComboText(field->GetAsString());
        else if (GetComponentState().Contains(csDesigning))
            SetComboText(GetName());
        else
            SetComboText(String());
        SetModified(false);
        return;
    }
    if (field) {
        SetComboText(field->GetDisplayText());
        SetModified(false);
        // OnDrawItem is told FItemIndex, so the row is looked up by the field's stored string and
        // the face is painted again.
        if (OwnerDraw()) {
            FItemIndex = IndexOf(field->GetAsString(), 0);
            Invalidate();
        }
    }
    TkxDBCustomCombo::DataChange(Sender);
}

void TkxDBCustomComboBox::Reset() {
    // Element 5 stays up just for the base's Reset, and comes down also when that throws.
    Patch.PutElement({5}, Variant(true));
    try {
        TkxDBCustomCombo::Reset();
    } catch (...) {
        Patch.PutElement({5}, Variant(false));
        throw;
    }
    Patch.PutElement({5}, Variant(false));
    // Without a field the index is found again from the restored text. Empty text is looked up
    // only with MapList, where a line may have an empty first part.
    if (!GetField()) {
        const String text = GetText();
        FItemIndex = -1;
        if (!text.empty() || FMapList)
            for (Integer i = 0; i < FItems->GetCount(); ++i)
                if (FirstPart(FItems->Get(i)) == text) {
                    FItemIndex = IndexOf(FirstPart(FItems->Get(i)), 0);
                    break;
                }
    }
}

// Trailing blanks are stripped first, so "Red " and "Red" make one entry, and a blank text makes
// none. OnAddHistoryItem is asked only about texts not yet in the history.
void TkxDBCustomComboBox::AddItem(const String& Value, Boolean AddToHistory) {
    String v = Value;
    strStripTrailing(v, u" \t");
    if (v.empty()) return;
    TStrings* entries = FHistoryList->GetList();
    if (entries->IndexOf(v) < 0 && OnAddHistoryItem) {
        Boolean accept = true;
        OnAddHistoryItem(this, v, accept);
        if (!accept) return;
    }
    if (AddToHistory) {
        // Looked up afresh, since the handler has run in between. Known text moves to the end, and
        // ApplyList takes the end as the most recent.
        const Integer at = entries->IndexOf(v);
        if (at >= 0) entries->Delete(at);
        entries->Add(v);
    }
    if (FListbox && FHistoryList->GetSaveToList() && IndexOf(v, 0) < 0) FListbox->GetItems()->Add(v);
}

void TkxDBCustomComboBox::DeleteItem(const String& Value, Boolean DeleteFromHistory) {
    if (DeleteFromHistory) {
        const Integer at = FHistoryList->GetList()->IndexOf(Value);
        if (at >= 0) FHistoryList->GetList()->Delete(at);
    }
    if (!FListbox) return;
    // Up to two rows go, as a text may have a history row besides its own. Items is not changed,
    // so a text that is also an item returns with the next ApplyList.
    for (Integer k = 0; k < 2; ++k) {
        const Integer at = IndexOf(Value, 0);
        if (at < 0) break;
        FListbox->GetItems()->Delete(at);
    }
}

void TkxDBCustomComboBox::ClearHistory() {
    FHistoryList->GetList()->Clear();
    FHistoryList->Save();
}

// While ShowText runs this is the canvas it was given, so that an OnDrawItem handler paints the
// combo's face there; otherwise it is the list's. Null when there is neither.
TCanvas* TkxDBCustomComboBox::GetCanvas() {
    if (FCanvas) return FCanvas;
    return FListbox ? FListbox->GetCanvas() : nullptr;
}

void TkxDBCustomComboBox::ShowText(TCanvas* Canvas, const TRect& Rect, Integer X, Integer Y, const String& Text,
                                   Boolean Transparent) {
    FCanvas = Canvas;
    // Clears FCanvas however ShowText is left, the early return included, so that GetCanvas does
    // not keep a canvas whose painting is over.
    struct TReset {
        TCanvas*& C;
        ~TReset() { C = nullptr; }
    } reset{FCanvas};
    if (OnDrawItem && OwnerDraw()) {
        if (FListVisible) {
            Canvas->GetBrush()->SetColor(GetColor());
            Canvas->GetFont()->SetColor(GetFont()->GetColor());
        }
        // Drawing an empty text fills the rectangle, giving the handler a clean background.
        if (!Transparent) Canvas->TextRect(Rect, Rect.Left, Rect.Top, String());
        try {
            OnDrawItem(this, FItemIndex, Rect, TOwnerDrawState{odFocused});
        } catch (...) {
        }
        return;
    }
    Canvas->TextRect(Rect, X, Y, Text);
}

// Closing this way accepts the selected row, as losing the focus does.
void TkxDBCustomComboBox::SetDroppedDown(Boolean Value) {
    if (Value && !FListVisible)
        DropDown();
    else if (!Value && FListVisible)
        CloseUp(true);
}

// The order counts: rows, the handler, style and sorting, row height, then size and place, which
// are worked out from all of these. FListVisible goes up only after the window is shown.
void TkxDBCustomComboBox::DropDown() {
    if (FListVisible || GetStyle() == csSimple) return;
    Invalidate();
    ApplyList();
    FListbox->SetColor(GetColor());
    FListbox->GetFont()->Assign(GetFont());
    TControlGuard alive(this);
    if (OnDropDown) {
        OnDropDown(this);
        if (!alive) return;
        // The handler may have changed Items, so the rows are built again.
        if (!FDisableDropDownList) ApplyList();
    }
    // The list stays away, but OnDropDown has been called by now.
    if (FDisableDropDownList) return;
    TListBoxStyle style = lbStandard;
    // Recent entries and two columns need owner drawing even under a plain style, because DrawItem
    // paints the dividing line and the second column.
    if (GetStyle() == csOwnerDrawFixed) style = lbOwnerDrawFixed;
    else if (GetStyle() == csOwnerDrawVariable) style = lbOwnerDrawVariable;
    else if ((FHistoryList->GetEnabled() && FHistoryList->GetMRUEnabled()) || FTwoColumnDisplay) style = lbOwnerDrawFixed;
    if (kxIsClass(this, u"TkxImageCombo") || kxIsCustomStyle(this)) style = lbOwnerDrawFixed;
    FListbox->SetStyle(style);
    // Sorting stays off with recent entries, which would otherwise be mixed in among the items.
    FListbox->SetSorted(FHistoryList->GetEnabled() && FHistoryList->GetMRUEnabled() ? false : GetSorted());
    const Integer rowHeight = FItemHeight != 0 ? FItemHeight : CalcItemHeight();
    FListbox->SetItemHeight(rowHeight);
    // A plain list box keeps the row height of its font whatever its
    // ItemHeight says; its window is told the height itself, so that its
    // rows fill the height worked out below.
    if (style == lbStandard)
        SendMessage(FListbox->GetHandle(), LB_SETITEMHEIGHT, 0, MAKELPARAM(Word(rowHeight), 0));
    // The rows and the list's frame: four pixels with the client edge of the
    // themed list. The classic list's border is thinner, and a list of
    // whole rows would come out shorter than worked out (opening above the
    // combo, it would leave a gap), so its own frame counts.
    TRect listWindow, listClient;
    GetWindowRect(FListbox->GetHandle(), listWindow);
    ::velmora::GetClientRect(FListbox->GetHandle(), listClient);
    const Integer frame = listWindow.Height() - listClient.Height();
    // 20 rows with a DropDownCount of 8, a row height of 15 and a frame of 4 give 8 * 15 + 4 =
    // 124.
    const Integer height = std::min(RowCount(), FDropDownCount) * rowHeight + frame;
    Integer width = FDropDownWidth;
    // Without a set width a first column of 100 gives a list of 150; with no column width either,
    // the list is as wide as the combo.
    if (width == 0) width = FColumn1Width != 0 ? FColumn1Width * 3 / 2 : GetWidth();
    Integer row;
    // An owner-draw combo with a field looks up even an empty text, since a row may stand for it.
    // Elsewhere empty text selects nothing.
    if (OwnerDraw() && GetField())
        row = IndexOf(GetText(), 0);
    else
        row = GetText().empty() ? -1 : IndexOf(GetText(), 0);
    SendMessage(FListbox->GetHandle(), LB_SETCURSEL, WPARAM(row), 0);
    FListbox->SetItemIndex(row);

    const TPoint p = GetParent() ? GetParent()->ClientToScreen(TPoint{GetLeft(), GetTop()}) : TPoint{GetLeft(), GetTop()};
    // With a border the list overlaps the combo's bottom line by one pixel.
    Integer top = GetBorderStyle() == bsNone ? p.Y + GetHeight() : p.Y + GetHeight() - 1;
    const TRect work = Screen->GetWorkAreaRect();
    const Integer workHeight = work.Height() > 0 ? work.Height() : Screen->GetHeight();
    // Too low on the screen, the list opens upwards. With a work height of 1040, a borderless
    // combo at 1000 that is 21 high and a list of 124, 1021 + 124 is too much, and the list goes
    // to 876.
    if (workHeight < top + height) top = p.Y - height;
    Integer left = p.X;
    // The list would pass the right edge of the screen, so its right side is aligned with the
    // combo's. A combo at 900, 121 wide, with a list of 200 puts it at 820, ending at 1020.
    if (p.X + width >= Screen->GetWidth()) left = p.X + GetWidth() - width - 1;
    SetWindowPos(FListbox->GetHandle(), HWND_TOPMOST, left, top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ShowWindow(FListbox->GetHandle(), SW_SHOWNOACTIVATE);

    FListVisible = true;
    FNoKeysEnteredYet = true;
    ::velmora::SetFocus(GetHandle());
    // On automatic opening the typed key is still on its way to the edit, and with everything
    // selected it would replace the whole text.
    if (!InAutoDropDown && Editable()) SelectAll();
    if (Editable()) ShowCaret(GetHandle());
    // No hints while the list is open; CloseUp restores the setting.
    LastShowHint = GetShowHint();
    SetShowHint(false);
    Invalidate();
    InstallMouseHook();
    // CloseUp compares with this, not with the current text, because the arrow keys may have put a
    // row's text into the edit already.
    PreDropDownText = GetText();
}

// May be called at any time; with the list closed it only drops the index of an emptied text.
// Accept takes over the selected row, and without it the list is merely hidden.
void TkxDBCustomComboBox::CloseUp(Boolean Accept) {
    if (!FListVisible) {
        if (Accept && !FMapList && GetText().empty()) FItemIndex = -1;
        return;
    }
    // A scroll bar drag or another capture is ended first, so that it does not go on with a hidden
    // window.
    if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
    const Integer selected = FListbox->GetItemIndex();
    String chosen;
    // A selected row wins. Failing that, the edit's own text counts, which is how text that
    // matches no row survives closing.
    if (Accept && !GetReadOnly() && selected >= 0 && RowCount() > 0)
        chosen = RowText(selected);
    else if (GetStyle() == csDropDown || (GetStyle() == csDropDownList && selected < 0))
        chosen = GetText();
    SetWindowPos(FListbox->GetHandle(), nullptr, 0, 0, 0, 0,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    FListVisible = false;
    TControlGuard alive(this);
    if (Accept && (GetField() || !GetReadOnly())) {
        Patch.PutElement({1}, Variant(true));
        try {
            // EditCanModify is asked only when the text differs from the one at opening, so that
            // opening and closing does not start an edit.
            if (chosen != PreDropDownText && EditCanModify()) {
                FItemIndex = selected;
                if (!chosen.empty() || GetStyle() == csDropDownList || FMapList) SetText(chosen);
                // Read again, as setting the text may have moved the list's selection.
                FItemIndex = FListbox->GetItemIndex();
                SetModified(true);
                if (FHistoryList->GetEnabled() && GetModified()) {
                    AddItem(GetText(), true);
                    FHistoryList->Save();
                }
            }
        } catch (...) {
            // The guard is tested before Patch is touched: a handler may have destroyed the combo
            // and then thrown.
            if (alive) Patch.PutElement({1}, Variant(false));
            throw;
        }
        if (!alive) return;
        Patch.PutElement({1}, Variant(false));
    }
    if (!Editable() && HandleAllocated()) HideCaret(GetHandle());
    Invalidate();
    if (Editable()) SelectAll();
    if (OnCloseUp && InheritsFrom(TkxDBComboBox::StaticClass())) {
        OnCloseUp(this, Accept);
        if (!alive) return;
    }
    SetShowHint(LastShowHint);
}

// Second half of the list's search: brings the edit into line with the row found. Backspace is
// carried out here in full. For another character only a missing match matters, and the character
// itself goes on to the edit afterwards.
void TkxDBCustomComboBox::ProcessSearchKey(Char Key, Integer Found, Integer OldIndex, const String& SearchText,
                                           const String& RowText) {
    // Shortens the matched part by one and selects the rest: in "Green" the caret goes from 3 to 2
    // and "een" is selected.
    const auto goBack = [this] {
        const Integer start = std::max(0, GetSelStart() - 1);
        SetSelStart(start);
        SetSelLength(Integer(GetText().size()) - start);
    };
    const Boolean list = GetStyle() == csDropDownList;
    if (Found < 0) {
        if (Key == Char(VK_BACK)) {
            if (list && FShowMatchText && SearchText.empty()) {
                goBack();
            } else if (!list) {
                // Read first, since SetText may move the caret.
                const Integer caret = GetSelStart();
                FListbox->SetItemIndex(-1);
                SetText(SearchText);
                SetSelStart(std::max(0, caret - 1));
            }
        } else if (!list && FListVisible) {
            // With no row selected, CloseUp keeps the typed text and does not replace it with the
            // row that was selected before.
            FListbox->SetItemIndex(-1);
        }
        return;
    }
    if (Key != Char(VK_BACK)) return;
    if (list) {
        // The text is already this row's, so only the matched part shrinks.
        if (kxEqualStr(GetText(), RowText)) {
            goBack();
        } else if (StartsTextI(RowText, GetText())) {
            SetText(RowText);
            SetSelStart(Integer(RowText.size()));
        } else {
            // The row found does not continue the shown text, so the earlier selection returns.
            FListbox->SetItemIndex(OldIndex);
            goBack();
        }
    } else {
        SetText(SearchText);
        SetSelStart(Integer(SearchText.size()));
        // The row stays selected only if the shortened text is all of it; otherwise closing would
        // complete the text again.
        if (FListVisible && !kxEqualStr(SearchText, RowText)) FListbox->SetItemIndex(-1);
    }
}

// Decides who gets a key: first the drop-down keys, then the open list, then the edit through the
// inherited call.
void TkxDBCustomComboBox::WndProc(TMessage& Message) {
    const UINT msg = Message.Msg;
    if (msg == WM_KEYDOWN || msg == WM_CHAR || msg == WM_SYSKEYDOWN) {
        const Word key = Word(Message.WParam);
        const Boolean keyDown = msg != WM_CHAR;
        // These move the caret in the edit while the list is open, so the list does not see them.
        const Boolean passThrough =
            FListVisible && keyDown && (key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT);
        if (!passThrough) {
            if (keyDown && key == VK_F4) {
                TControlGuard alive(this);
                // The base goes first with F4, so its key handling can clear the key and so
                // prevent the drop-down.
                TkxDBCustomCombo::WndProc(Message);
                if (!alive) return;
                if (Word(Message.WParam) == VK_F4) {
                    Word k = VK_F4;
                    HandleDropDownKeys(k, KeyDataToShiftState(LONG(Message.LParam)));
                }
                return;
            }
            // Characters skip the drop-down keys: the letter s has the code of
            // F4 and goes to the list's search as every other letter does.
            {
                Word k = key;
                TControlGuard alive(this);
                // Tells an Escape that has just closed the list from one pressed with the list
                // closed.
                const Boolean wasOpen = FListVisible;
                if (keyDown) HandleDropDownKeys(k, KeyDataToShiftState(LONG(Message.LParam)));
                if (!alive) return;
                // A zeroed key was used up by opening or closing the list.
                if (k == 0) {
                    if (msg == WM_KEYDOWN && key == VK_ESCAPE && wasOpen && !FListVisible) PassEscapeCharacterToList();
                    return;
                }
                // Sent, not posted, so the list has finished its search or selection before the
                // edit gets the same message.
                if (FListVisible && FListbox) SendMessage(FListbox->GetHandle(), msg, Message.WParam, Message.LParam);
                if (!alive) return;
            }
            // Only the Up and Down key-downs stay with the list: the
            // characters "&" and "(" share their codes and go on to the edit.
            if (FListVisible && keyDown && !(GetKeyState(VK_SHIFT) < 0) && (key == VK_UP || key == VK_DOWN)) return;
        }
    }
    TkxDBCustomCombo::WndProc(Message);
}

// The Escape that closed the list has its character waiting in the queue.
// It goes to the list, whose search forgets what was typed, and not to the
// edit, whose Escape would undo the edit as well.
void TkxDBCustomComboBox::PassEscapeCharacterToList() {
    TMsg m;
    // Looks without removing, so that another character stays in the queue.
    if (!PeekMessage(m, GetHandle(), WM_CHAR, WM_CHAR, PM_NOREMOVE) || m.wParam != WPARAM(VK_ESCAPE)) return;
    PeekMessage(m, GetHandle(), WM_CHAR, WM_CHAR, PM_REMOVE);
    if (FListbox && FListbox->HandleAllocated()) SendMessage(FListbox->GetHandle(), WM_CHAR, m.wParam, m.lParam);
}

// False with nothing changed for a row outside the list, so Down on the last row stays there. A
// bound combo must get into edit mode first. A calculated field is let through without that if
// EditCanModify agrees.
Boolean TkxDBCustomComboBox::SelectRowFromKeyboard(Integer Row) {
    if (Row < 0 || Row >= RowCount()) return false;
    if (GetDataSource()) {
        GetDataLink()->Edit();
        if (!GetDataLink()->GetEditing()) {
            TField* f = GetField();
            if (!(f && f->GetCalculated() && EditCanModify())) return false;
        }
    }
    SetItemIndex(Row);
    SetModified(true);
    return true;
}

void TkxDBCustomComboBox::KeyDown(Word& Key, TShiftState Shift) {
    TControlGuard alive(this);
    // Added in memory only; CloseUp and CMExit do the saving.
    if (Key == VK_RETURN && FHistoryList->GetEnabled()) AddItem(GetText(), true);
    const Boolean alt = GetKeyState(VK_MENU) < 0 || Shift.Contains(ssAlt);
    if (!FListVisible && Key < 0x100 && kxIsValidChar(Char(Key)) && Key != VK_BACK && Key != VK_DELETE && !alt &&
        FAutoDropDown) {
        InAutoDropDown = true;
        DropDown();
        InAutoDropDown = false;
        if (!alive) return;
    }
    if (alt) Shift.Include(ssAlt);
    // With ShowMatchText the text is a row's, so deleting part of it is refused. These keys clear
    // the whole text if it is all selected and AllowClearKey permits, and are used up either way.
    if (FShowMatchText && GetStyle() == csDropDownList &&
        (Key == VK_DELETE || Key == VK_BACK || (Key == 'X' && Shift.Contains(ssCtrl)))) {
        if (FAllowClearKey && GetSelLength() == Integer(GetText().size()) && (GetField() || !GetReadOnly())) {
            if (!GetText().empty() && GetDataSource()) GetDataLink()->Edit();
            SetItemIndex(-1);
            SetModified(true);
        }
        Key = 0;
        return;
    }
    if (FListVisible) {
        // Only the first character after opening asks for edit mode; DropDown arms the flag again.
        if (FNoKeysEnteredYet && Key < 0x100 && kxIsValidChar(Char(Key)) &&
            (GetStyle() == csDropDownList || FAutoDropDown)) {
            FNoKeysEnteredYet = false;
            EnableEdit();
        }
    } else if (!kxIsClass(GetParent(), u"TCustomGrid") && !alt && (Key == VK_DOWN || Key == VK_UP)) {
        // With the list closed, Up and Down step through the rows in place, except inside a grid,
        // which needs them itself. From index -1 Down gives row 0, while Up gives -2, which
        // SelectRowFromKeyboard refuses.
        ListBoxItemsNeeded();
        if (GetField() || !GetReadOnly()) {
            SelectRowFromKeyboard(Key == VK_DOWN ? FItemIndex + 1 : FItemIndex - 1);
            if (Editable()) SelectAll();
        }
        // Called here because the inherited KeyDown, which follows for other keys, is skipped.
        if (OnKeyDown) OnKeyDown(this, Key, Shift);
        Key = 0;
        return;
    }
    TkxDBCustomCombo::KeyDown(Key, Shift);
}

void TkxDBCustomComboBox::KeyPress(Char& Key) {
    TControlGuard alive(this);
    ListBoxItemsNeeded();
    if (Key == Char(VK_BACK) || Key == Char(24)) {
        // WndProc has already sent this character to the open list, which did the work; the edit
        // must not delete a second time.
        if (FListVisible) {
            Key = 0;
            return;
        }
        if (GetStyle() == csDropDownList) {
            ApplyList();
            // The hidden list's search shortens the match and answers through ProcessSearchKey.
            SendMessage(FListbox->GetHandle(), WM_CHAR, WPARAM(Key), 0);
            Key = 0;
            return;
        }
    }
    const String text = GetText();
    const String p = NewTextFor(Key);
    if (FShowMatchText && Key >= 32 && Key <= 254 && p != text) {
        Boolean found = false;
        // Rows are matched only when typing at the end. With "Gr", the caret at 2 and "e" typed,
        // the new text has 3 characters and 2 >= 2 holds.
        if (GetSelStart() >= Integer(p.size()) - 1) {
            const Integer n = RowCount();
            const Integer mru = MRUCount();
            for (Integer i = 0; i < n; ++i) {
                const Integer row = (mru + i) % n;
                if (StartsTextI(p, RowText(row))) {
                    SelectRowFromKeyboard(row);
                    if (!alive) return;
                    if (!GetDataSource() || GetDataLink()->GetEditing()) {
                        // The completed part is selected, so the next key replaces it: "Gre"
                        // finding "Green" puts the caret at 3 and selects "en".
                        SetSelStart(Integer(p.size()));
                        SetSelLength(Integer(GetText().size()) - Integer(p.size()));
                        found = true;
                    }
                    break;
                }
            }
        }
        Key = 0;
        (void)found;
        return;
    }
    if (!Editable() && Key >= 32 && Key <= 254) {
        const Integer n = RowCount();
        for (Integer i = 0; i < n; ++i) {
            // Starts below the current row, so repeating a letter walks through its rows. From
            // index 2 of 5 the order is 3, 4, 0, 1, 2.
            const Integer row = (FItemIndex + 1 + i) % n;
            if (StartsTextI(String(1, Key), RowText(row))) {
                SelectRowFromKeyboard(row);
                break;
            }
        }
        if (!alive) return;
        if (GetStyle() == csDropDownList) {
            Key = 0;
            return;
        }
    }
    // A key typed while browsing puts the record into edit mode, and the
    // texts of a field whose display text is not its stored text are shown
    // again, the caret at the start: the key still goes where it was typed.
    TField* field = GetField();
    const Boolean reshown = field && !FMapList && field->GetDataSet() && field->GetDataSet()->GetState() == dsBrowse &&
                            field->GetAsString() != field->GetDisplayText();
    // Taken before the inherited call, which may show the text again and move the caret.
    const Integer selStart = GetSelStart(), selLength = GetSelLength();
    const Boolean autoFill = GetAutoFillDate();
    if (FMapList) SetAutoFillDate(false);
    TkxDBCustomCombo::KeyPress(Key);
    if (!alive) return;
    SetAutoFillDate(autoFill);
    // Puts the caret back only if it ended up at the start without having been there with the same
    // selection.
    if (reshown && GetSelStart() == 0 && (selStart != 0 || GetSelLength() != selLength)) {
        const Integer length = Integer(GetText().size());
        SetSelStart(std::min(selStart, length));
        // Both values are cut to the new text: a caret at 6 with 3 selected in a text of 5 becomes
        // 5 and 0.
        SetSelLength(std::min(selLength, length - std::min(selStart, length)));
    }
    // Used up after the base has seen it; a single-line edit would answer Enter with a beep.
    if (Key == Char(VK_RETURN)) Key = 0;
}

// A plain csDropDownList is cleared on the release of Delete or Backspace. With ShowMatchText the
// press has done it in KeyDown, so that case is left out here.
void TkxDBCustomComboBox::KeyUp(Word& Key, TShiftState Shift) {
    if (FAllowClearKey && (Key == VK_DELETE || Key == VK_BACK)) {
        if (FListVisible) {
            if (GetText().empty()) FItemIndex = -1;
        } else if (GetStyle() == csDropDownList && !FShowMatchText) {
            EnableEdit();
            SetText(String());
            FItemIndex = -1;
            SetModified(true);
        }
    }
    TkxDBCustomCombo::KeyUp(Key, Shift);
}

void TkxDBCustomComboBox::WMPaste(TMessage& Message) {
    // Pasted text might match no row, so this style refuses it.
    if (GetStyle() == csDropDownList) return;
    VELMORA_INHERITED_MESSAGE(Message);
}

// Cutting would remove matched text, so it needs AllowClearKey, as the keys in KeyDown do. WMClear
// keeps the same rule.
void TkxDBCustomComboBox::WMCut(TMessage& Message) {
    if (GetStyle() == csDropDownList && FShowMatchText && !FAllowClearKey) return;
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDBCustomComboBox::WMClear(TMessage& Message) {
    if (GetStyle() == csDropDownList && FShowMatchText && !FAllowClearKey) return;
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDBCustomComboBox::WMKillFocus(TMessage& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    // Losing the focus accepts the selected row. The guard is needed because the inherited handler
    // may run user code.
    if (alive) CloseUp(true);
}

void TkxDBCustomComboBox::CMCancelMode(TMessage& Message) {
    auto* sender = reinterpret_cast<TControl*>(Message.LParam);
    // Presses on the combo, its list or its button are theirs to handle. Closing for the button
    // here would let its click open the list again.
    if (sender == this || (FListbox && sender == FListbox) || sender == GetButton()) return;
    CloseUp(true);
}

void TkxDBCustomComboBox::CMEnter(TCMEnter& Message) {
    if (FHistoryList->GetEnabled()) {
        ListBoxItemsNeeded();
        // Rebuilt even when nothing is marked dirty, so that the rows show the history as it is on
        // entering.
        ApplyList();
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDBCustomComboBox::CMExit(TCMExit& Message) {
    TControlGuard alive(this);
    // Comes before the inherited exit, so that the row chosen last is already in the text when the
    // base deals with leaving the control.
    CloseUp(true);
    if (!alive) return;
    if (FHistoryList->GetEnabled() && GetModified()) {
        AddItem(GetText(), true);
        FHistoryList->Save();
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

// With the list open, Enter and Escape skip the inherited handling, where the form's default and
// cancel buttons would take them, and go on to WndProc. Tab accepts the row first and then moves
// on as usual.
void TkxDBCustomComboBox::CNKeyDown(TWMKeyDown& Message) {
    const Word key = Message.CharCode();
    if (FListVisible && (key == VK_RETURN || key == VK_ESCAPE)) return;
    if (FListVisible && key == VK_TAB && !GetComponentState().Contains(csDesigning)) CloseUp(true);
    VELMORA_INHERITED_MESSAGE(Message);
}

// Publishes nothing of its own; the descendant below chooses which members a designer sees.
VELMORA_PUBLISHED(TkxDBCustomComboBox) {}

VELMORA_PUBLISHED(TkxDBComboBox) {
    using Self = TkxDBComboBox;
    PublishComboBoxMembers(r);
    r.Property(u"Column1Width", &Self::GetColumn1Width, &Self::SetColumn1Width).Default(0);
    r.Property(u"HistoryList", &Self::GetHistoryList, &Self::SetHistoryList);
    r.Property(u"Items", &Self::GetItems, &Self::SetItems);
    r.Property(u"ItemIndex", &Self::GetItemIndex, &Self::SetItemIndex).Default(-1);
    r.Property(u"Sorted", &Self::GetSorted, &Self::SetSorted);
    r.Property(u"TwoColumnDisplay", &Self::GetTwoColumnDisplay, &Self::SetTwoColumnDisplay).Default(false);
    r.Event(u"OnAddHistoryItem", &Self::OnAddHistoryItem);
    r.Event(u"OnDropDown", &Self::OnDropDown);
    r.Event(u"OnCloseUp", &Self::OnCloseUp);
    r.Event(u"OnDrawItem", &Self::OnDrawItem);
    r.Event(u"OnMeasureItem", &Self::OnMeasureItem);
    r.Property(u"Text", &Self::GetText, &Self::SetText);
}

VELMORA_INITIALIZATION(kxdbcomb, 1120) {
    RegisterClasses({TkxDBComboBox::StaticClass()});
    TCustomStyleEngine::RegisterStyleHook(TkxDBComboBox::StaticClass(), TkxEditStyleHook::StaticClass());
    // The list is a window of its own and so needs a hook besides the combo's.
    TCustomStyleEngine::RegisterStyleHook(TkxPopupListbox::StaticClass(), TkxPopupListBoxStyleHook::StaticClass());
}

VELMORA_FINALIZATION(kxdbcomb) {
    // Taken back in the reverse order of registration.
    TCustomStyleEngine::UnRegisterStyleHook(TkxPopupListbox::StaticClass(), TkxPopupListBoxStyleHook::StaticClass());
    TCustomStyleEngine::UnRegisterStyleHook(TkxDBComboBox::StaticClass(), TkxEditStyleHook::StaticClass());
}

} // namespace velmora

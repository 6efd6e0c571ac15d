// The grid's in-place editor: TInplaceEdit, and the grid's side of its
// lifecycle (showing, filling, hiding, handing its text back).
#include "platform/controls/grids.h"

#include "platform/rtl/resstrings.h"
#include "platform/windows/focus.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/paint.h"
#include "platform/windows/shell.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

// ---- TInplaceEdit

VELMORA_MESSAGES(TInplaceEdit) {
    m.On(WM_GETDLGCODE, &TInplaceEdit::WMGetDlgCode);
    m.On(CM_FONTCHANGED, &TInplaceEdit::CMFontChanged);
    // Clipboard commands and undo change the text without a printable key reaching KeyPress, so
    // all four go through one handler that asks the grid first.
    m.On(WM_PASTE, &TInplaceEdit::WMClipboardEdit);
    m.On(WM_CUT, &TInplaceEdit::WMClipboardEdit);
    m.On(WM_CLEAR, &TInplaceEdit::WMClipboardEdit);
    m.On(WM_UNDO, &TInplaceEdit::WMClipboardEdit);
}

namespace {

// A null AOwner fails the cast too, so a constructed editor has a grid from the start and the
// methods below use FGrid without testing it.
TCustomGrid* GridOwner(TComponent* AOwner) {
    auto* grid = dynamic_cast<TCustomGrid*>(AOwner);
    if (!grid) throw EInvalidCast(SInvalidCast);
    return grid;
}

} // namespace

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner), FGrid(GridOwner(AOwner)) {
    // Hidden before SetParent, so the editor stays out of sight until Move has given it a cell's
    // bounds.
    SetVisible(false);
    SetTabStop(false);
    SetAutoSize(false);
    // The grid places the caret; entering the editor selects nothing.
    SetAutoSelect(false);
    SetBorderStyle(bsNone);
    SetParent(FGrid);
}

TInplaceEdit::~TInplaceEdit() {
    // Only the editor the grid currently holds clears the pointer. Resetting the coordinate makes
    // the next editor fill itself, even for the same cell.
    if (FGrid && FGrid->FInplaceEdit == this) {
        FGrid->FInplaceEdit = nullptr;
        FGrid->FInplaceCoord = {-1, -1};
    }
}

void TInplaceEdit::CreateParams(TCreateParams& Params) {
    TCustomMaskEdit::CreateParams(Params);
    Params.Style &= ~WS_BORDER;
    Params.ExStyle &= ~WS_EX_CLIENTEDGE;
}

void TInplaceEdit::UpdateContents() {
    const Integer col = FGrid->GetCol(), row = FGrid->GetRow();
    // UpdateEdit records the new cell only after this method returns, so FInplaceCoord may still
    // name the previous one. Without the flag, Change would write the new cell's text into that
    // old cell.
    FUpdating = true;
    try {
        // Limit and mask go in before the text, so the text is set under this cell's rules and not
        // the last cell's.
        SetMaxLength(FGrid->GetEditLimit());
        SetEditMask(FGrid->GetEditMask(col, row));
        FGridText = FGrid->GetEditText(col, row);
        SetText(FGridText);
    } catch (...) {
        // Left set, the flag would keep later typing from reaching the grid.
        FUpdating = false;
        throw;
    }
    FUpdating = false;
    SetModified(false);
}

void TInplaceEdit::Move(const TRect& Loc) {
    if (Loc.Left >= Loc.Right || Loc.Top >= Loc.Bottom) {
        // The cell scrolled out of sight: so does the editor.
        Hide();
        return;
    }
    SetBounds(Loc.Left, Loc.Top, Loc.Width(), Loc.Height());
    BoundsChanged();
    Show();
    // Focus moves on only from the grid itself; when another control has it, placing the editor
    // does not take it away.
    if (FGrid->Focused()) SetFocus();
}

void TInplaceEdit::BoundsChanged() {
    if (!HandleAllocated()) return;
    // A small margin, so the text sits where the cell's own text would.
    TRect r{2, 2, std::max(2, GetWidth() - 2), GetHeight()};
    // A 64 pixel wide editor gets text from 2 to 62. At width 3 the right edge would be 1, left of
    // the margin, so max holds it at 2.
    SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    SendMessage(GetHandle(), EM_SCROLLCARET, 0, 0);
}

void TInplaceEdit::Hide() {
    if (!TControl::GetVisible()) return;
    // Kept from before the hiding, to repaint the part of the grid the editor covered.
    const TRect r = GetBoundsRect();
    // The focus goes back to the grid before the editor goes.
    if (HandleAllocated() && Focused() && FGrid->CanFocus()) {
        // Lowered again on both paths; a count left raised would make the grid treat later focus
        // changes as part of this hiding.
        ++FGrid->FEditorLeaving;
        try {
            FGrid->SetFocus();
        } catch (...) {
            --FGrid->FEditorLeaving;
            throw;
        }
        --FGrid->FEditorLeaving;
    }
    SetVisible(false);
    if (FGrid->HandleAllocated()) InvalidateRect(FGrid->GetHandle(), &r, FALSE);
}

void TInplaceEdit::Show() {
    if (TControl::GetVisible()) return;
    SetVisible(true);
    FGrid->InvalidateCell(FGrid->GetCol(), FGrid->GetRow());
}

void TInplaceEdit::SetFocus() {
    if (!CanFocus()) return;
    TCustomMaskEdit::SetFocus();
}

void TInplaceEdit::Deselect() {
    // The shown text's end: a mask's literals and blanks count.
    const Integer length = HandleAllocated() ? GetWindowTextLength(GetHandle()) : Integer(GetText().size());
    SetSelStart(length);
    SetSelLength(0);
}

// The key is cleared whatever the grid left in it, so the edit does not act on it as well. No
// member is touched after the call, because the grid's handling may hide or destroy the editor.
void TInplaceEdit::SendToGrid(Word& Key, TShiftState Shift) {
    FGrid->KeyDown(Key, Shift);
    Key = 0;
}

void TInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
    TControlGuard alive(this);
    const Integer length = HandleAllocated() ? GetWindowTextLength(GetHandle()) : 0;
    const Integer start = GetSelStart(), selected = GetSelLength();
    const bool plain = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE: SendToGrid(Key, Shift); return;
    case VK_TAB:
        if (!Shift.Contains(ssAlt)) {
            SendToGrid(Key, Shift);
            return;
        }
        break;
    case VK_LEFT:
        // At the text's start the key leaves the cell.
        if (plain && start == 0 && selected == 0) {
            SendToGrid(Key, Shift);
            return;
        }
        break;
    case VK_RIGHT:
        if (plain && start >= length && selected == 0) {
            SendToGrid(Key, Shift);
            return;
        }
        break;
    // With "abc", a caret at 0 or all three characters selected sends Home to the grid; with only
    // "a" selected it stays in the edit. End follows the same rule from the other side.
    case VK_HOME:
        // Already at the start (or the whole text selected): the grid's Home.
        if (plain && start == 0 && (selected == 0 || selected == length)) {
            SendToGrid(Key, Shift);
            return;
        }
        break;
    case VK_END:
        if (plain && start + selected >= length && (selected == 0 || selected == length)) {
            SendToGrid(Key, Shift);
            return;
        }
        break;
    // Delete produces no character message, so the check in KeyPress would miss it.
    case VK_DELETE:
        if (!FGrid->CanEditModify()) {
            Key = 0;
            return;
        }
        break;
    default: break;
    }
    if (!alive || Key == 0) return;
    TCustomMaskEdit::KeyDown(Key, Shift);
}

void TInplaceEdit::KeyPress(Char& Key) {
    TControlGuard alive(this);
    FGrid->KeyPress(Key);
    if (!alive || Key == 0) return;
    // Asked before CanEditModify, which may put a record into editing: a character the cell
    // refuses must not start an edit.
    if (Key >= u' ' && !FGrid->CanEditAcceptKey(Key)) {
        Key = 0;
        MessageBeep(0);
        return;
    }
    // Backspace is below the space character but still changes text, so it is named here. Other
    // control characters pass without this question.
    if ((Key >= u' ' || Key == Char(VK_BACK)) && !FGrid->CanEditModify()) {
        Key = 0;
        MessageBeep(0);
        return;
    }
    // Enter, Tab and Escape are the grid's; the edit would only beep.
    if (Key == Char(VK_RETURN) || Key == Char(VK_TAB) || Key == Char(VK_ESCAPE)) {
        Key = 0;
        return;
    }
    TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEdit::KeyUp(Word& Key, TShiftState Shift) {
    TControlGuard alive(this);
    FGrid->KeyUp(Key, Shift);
    if (alive && Key != 0) TCustomMaskEdit::KeyUp(Key, Shift);
}

Boolean TInplaceEdit::EditCanModify() { return FGrid->CanEditModify(); }

void TInplaceEdit::Change() {
    TControlGuard alive(this);
    TCustomMaskEdit::Change();
    // The write goes to the cell the editor was filled from, which need not be the current one; a
    // negative X means no cell is attached.
    if (!alive || FUpdating) return;
    // Each change goes to the cell at once.
    if (FGrid->FInplaceCoord.X >= 0) FGrid->SetEditText(FGrid->FInplaceCoord.X, FGrid->FInplaceCoord.Y, GetText());
}

void TInplaceEdit::DblClick() { FGrid->DblClick(); }

void TInplaceEdit::WMGetDlgCode(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    Message.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (FGrid->GetOptions().Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
}

// When the grid refuses, the message goes no further and the text stays as it was.
void TInplaceEdit::WMClipboardEdit(TMessage& Message) {
    if (!EditCanModify()) return;
    VELMORA_INHERITED_MESSAGE(Message);
}

void TInplaceEdit::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    BoundsChanged();
}

// ---- the grid's side

TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }

// Editor mode is required even with goAlwaysShowEditor, which only lifts the focus condition.
// Focus inside the editor counts as the grid's; otherwise an update during typing would hide it.
bool TCustomGrid::CanEditShow() {
    if (!FOptions.Contains(goEditing) || FOptions.Contains(goRowSelect) || !FEditorMode) return false;
    if (GetComponentState().Contains(csDesigning) || !HandleAllocated()) return false;
    if (FCurrent.X < FFixedCols || FCurrent.Y < FFixedRows) return false;
    if (FOptions.Contains(goAlwaysShowEditor)) return true;
    return Focused() || (FInplaceEdit && FInplaceEdit->HandleAllocated() && FInplaceEdit->Focused());
}

// The base answers from here to SetEditText allow every change but store nothing, so a descendant
// supplies and keeps the text.
bool TCustomGrid::CanEditAcceptKey(Char) { return true; }

bool TCustomGrid::CanEditModify() { return true; }

Integer TCustomGrid::GetEditLimit() { return 0; }

String TCustomGrid::GetEditMask(Integer, Integer) { return {}; }

String TCustomGrid::GetEditText(Integer, Integer) { return {}; }

void TCustomGrid::SetEditText(Integer, Integer, const String&) {}

void TCustomGrid::SetEditorMode(bool Value) {
    if (Value) ShowEditor();
    else HideEditor();
}

// The mode is set first because CanEditShow tests it. It stays on when the cell cannot show an
// editor, so a later UpdateEdit can still bring one up.
void TCustomGrid::ShowEditor() {
    FEditorMode = true;
    UpdateEdit();
}

void TCustomGrid::HideEditor() {
    if (FInplaceEdit && FInplaceEdit->TControl::GetVisible()) {
        // A refused text (SetEditText raising) keeps the editor and its text.
        UpdateText();
    }
    FEditorMode = false;
    HideEdit();
}

void TCustomGrid::CancelEditor() {
    if (!FInplaceEdit || !FInplaceEdit->TControl::GetVisible() || FInplaceCoord.X < 0) {
        if (!FOptions.Contains(goAlwaysShowEditor)) FEditorMode = false;
        return;
    }
    // Change has already written each edit to the cell, so cancelling means writing the original
    // back. The comparison uses the text shown after filling, since a mask may make that differ
    // from the original with nothing typed.
    if (FInplaceEdit->GetText() != FEditShown) SetEditText(FInplaceCoord.X, FInplaceCoord.Y, FEditOriginal);
    if (FOptions.Contains(goAlwaysShowEditor)) {
        InvalidateEditor();
    } else {
        FEditorMode = false;
        HideEdit();
    }
}

void TCustomGrid::UpdateText() {
    if (!FInplaceEdit || FInplaceCoord.X < 0) return;
    SetEditText(FInplaceCoord.X, FInplaceCoord.Y, FInplaceEdit->GetText());
}

// No current cell equals (-1, -1), so UpdateEdit must fetch the text again.
void TCustomGrid::InvalidateEditor() {
    FInplaceCoord = {-1, -1};
    if (FEditorMode) UpdateEdit();
}

void TCustomGrid::UpdateEdit() {
    if (!CanEditShow()) {
        HideEdit();
        return;
    }
    if (!FInplaceEdit) {
        FInplaceEdit = CreateEditor();
        if (!FInplaceEdit) return;
    }
    // For an unchanged cell the editor is only placed again, keeping what is being typed. If
    // UpdateContents raises, the coordinate stays unmatched and the next call tries again.
    if (FInplaceCoord != FCurrent) {
        FInplaceEdit->UpdateContents();
        FInplaceCoord = FCurrent;
        FEditOriginal = FInplaceEdit->FGridText;
        FEditShown = FInplaceEdit->GetText();
    }
    // An empty rectangle hides the editor but keeps FInplaceCoord, so a cell scrolled back into
    // view returns with its text and no refill.
    FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
    if (FInplaceEdit->TControl::GetVisible() && FInplaceEdit->HandleAllocated()) FInplaceEdit->Deselect();
}

// Nothing is saved here; HideEditor calls UpdateText beforehand. Detaching the cell before Hide
// keeps a change raised during the focus move from being written to it.
void TCustomGrid::HideEdit() {
    if (!FInplaceEdit) return;
    FInplaceCoord = {-1, -1};
    FInplaceEdit->Hide();
}

} // namespace velmora

/*
 * Drives a single-line EDIT window through messages and keeps in fields what must outlive that
 * window. A property setter such as SetAlignment ignores an equal value, stores a new one, then
 * either messages the live window or recreates it, because some styles are read by the window at
 * creation alone. CreateParams turns the fields into style bits, CreateWnd sends the rest, and
 * DestroyWnd saves the Modified flag so that it survives a recreation. Edits come back as
 * EN_CHANGE through CNCommand to Change, except while the window is being created.
 */
#include "platform/controls/edit.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlpaint.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/windowclasses/editwnd.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/sysmetrics.h"

namespace velmora {

// The defaults repeat the members' initial values in the class (AutoSelect true, MaxLength 0,
// BorderStyle bsSingle), so the two have to change together.
VELMORA_PUBLISHED(TCustomEdit) {
    r.Property(u"Alignment", &TCustomEdit::GetAlignment, &TCustomEdit::SetAlignment).Default(taLeftJustify).Public();
    r.Property(u"AutoSelect", &TCustomEdit::GetAutoSelect, &TCustomEdit::SetAutoSelect).Default(true).Public();
    r.Property(u"BorderStyle", &TCustomEdit::GetBorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle).Public();
    r.Property(u"CharCase", &TCustomEdit::GetCharCase, &TCustomEdit::SetCharCase).Default(ecNormal).Public();
    r.Property(u"HideSelection", &TCustomEdit::GetHideSelection, &TCustomEdit::SetHideSelection)
        .Default(true)
        .Public();
    r.Property(u"MaxLength", &TCustomEdit::GetMaxLength, &TCustomEdit::SetMaxLength).Default(0).Public();
    r.Property(u"NumbersOnly", &TCustomEdit::GetNumbersOnly, &TCustomEdit::SetNumbersOnly).Default(false).Public();
    r.Property(u"OEMConvert", &TCustomEdit::GetOEMConvert, &TCustomEdit::SetOEMConvert).Default(false).Public();
    r.Property(u"PasswordChar", &TCustomEdit::GetPasswordChar, &TCustomEdit::SetPasswordChar)
        .Default(Char(0))
        .Public();
    r.Property(u"ReadOnly", &TCustomEdit::GetReadOnly, &TCustomEdit::SetReadOnly).Default(false).Public();
    r.Property(u"TextHint", &TCustomEdit::GetTextHint, &TCustomEdit::SetTextHint).Public();
    r.Property(u"Modified", &TCustomEdit::GetModified, &TCustomEdit::SetModified).Stored(false).Public();
    r.Property(u"SelStart", &TCustomEdit::GetSelStart, &TCustomEdit::SetSelStart).Stored(false).Public();
    r.Property(u"SelLength", &TCustomEdit::GetSelLength, &TCustomEdit::SetSelLength).Stored(false).Public();
    r.Property(u"SelText", &TCustomEdit::GetSelText, &TCustomEdit::SetSelText).Stored(false).Public();
    r.Event(u"OnChange", &TCustomEdit::OnChange).Public();
}

VELMORA_MESSAGES(TCustomEdit) {
    m.On(CN_COMMAND, &TCustomEdit::CNCommand);
    m.On(CN_CTLCOLOREDIT, &TCustomEdit::CNCtlColor);
    m.On(CN_CTLCOLORSTATIC, &TCustomEdit::CNCtlColor);
    m.On(CM_ENTER, &TCustomEdit::CMEnter);
    m.On(CM_FONTCHANGED, &TCustomEdit::CMFontChanged);
}

VELMORA_PUBLISHED(TEdit) {
    PublishEditMembers(r);
    r.Property(u"Text", &TEdit::GetText, &TEdit::SetText);
}

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    FControlStyle = TControlStyle{csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
    SetBounds(FLeft, FTop, 121, 21);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    // The base setter is named so that the override, which would measure the font and set the
    // height at once, is passed by; csFixedHeight, which goes with AutoSize, is already in the
    // style above.
    TControl::SetAutoSize(true);
}

TCustomEdit::~TCustomEdit() = default;

// The base call comes first because the EDIT bits are added to the Style it fills in. The bits
// reach the window at creation, so a change of alignment, case, HideSelection, OEMConvert or
// border needs RecreateWnd, while ReadOnly, NumbersOnly and PasswordChar also have a way to change
// a live window.
void TCustomEdit::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, u"EDIT");
    Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
    switch (FAlignment) {
    case taRightJustify: Params.Style |= ES_RIGHT; break;
    case taCenter: Params.Style |= ES_CENTER; break;
    default: break;
    }
    if (FCharCase == ecUpperCase) Params.Style |= ES_UPPERCASE;
    else if (FCharCase == ecLowerCase) Params.Style |= ES_LOWERCASE;
    if (FPasswordChar) Params.Style |= ES_PASSWORD;
    if (FReadOnly) Params.Style |= ES_READONLY;
    if (!FHideSelection) Params.Style |= ES_NOHIDESEL;
    if (FOEMConvert) Params.Style |= ES_OEMCONVERT;
    if (FNumbersOnly) Params.Style |= ES_NUMBER;
    // a single border is the sunken client edge
    if (FBorderStyle == bsSingle) AddSingleBorder(Params);
}

void TCustomEdit::CreateWnd() {
    // CNCommand drops EN_CHANGE while this is set, so that filling the new window does not fire
    // OnChange. It has to be cleared when the base call throws too, or later edits would go
    // unreported.
    FCreating = true;
    try {
        TWinControl::CreateWnd();
    } catch (...) {
        FCreating = false;
        throw;
    }
    FCreating = false;
    // Limit and Modified flag go into the window now that it exists: without one, DoSetMaxLength
    // does nothing and SetModified would write the field back to itself.
    DoSetMaxLength(FMaxLength);
    SetModified(FModified);
    if (FPasswordChar) SendMessage(FHandle, EM_SETPASSWORDCHAR, FPasswordChar, 0);
    AdjustHeight();
}

void TCustomEdit::DestroyWnd() {
    // Read before the base call, while the window can still answer; CreateWnd hands the flag to
    // the next window.
    FModified = GetModified();
    TWinControl::DestroyWnd();
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

void TCustomEdit::DoSetMaxLength(Integer Value) {
    if (FHandle) SendMessage(FHandle, EM_LIMITTEXT, WPARAM(Value), 0);
}

// Measures the font on a screen device context and sets the control's height from it. A line of 13
// pixels with a border whose edge is 2 pixels gives 13 + 4 + 2 * 2 = 21; without the border it is
// 17. Nothing happens while the control loads, when font and border may still be unread.
void TCustomEdit::AdjustHeight() {
    if (!GetAutoSize() || FComponentState.Contains(csLoading)) return;
    // the font's line with room around it: the client edge and a margin of
    // two pixels above and below
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ToGdiObj(GetFont()->GetHandle()));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    Integer extra = 4;
    if (FBorderStyle == bsSingle) extra += 2 * GetSystemMetrics(SM_CYEDGE);
    SetHeight(tm.tmHeight + extra);
}

void TCustomEdit::SetAutoSize(bool Value) {
    if (GetAutoSize() == Value) return;
    TControl::SetAutoSize(Value);
    if (Value) {
        FControlStyle.Include(csFixedHeight);
        AdjustHeight();
    } else {
        FControlStyle.Exclude(csFixedHeight);
    }
}

// ---- text and selection

void TCustomEdit::Clear() { SetText(String()); }

void TCustomEdit::ClearSelection() { SendMessage(GetHandle(), WM_CLEAR, 0, 0); }

void TCustomEdit::CopyToClipboard() { SendMessage(GetHandle(), WM_COPY, 0, 0); }

void TCustomEdit::CutToClipboard() { SendMessage(GetHandle(), WM_CUT, 0, 0); }

void TCustomEdit::PasteFromClipboard() { SendMessage(GetHandle(), WM_PASTE, 0, 0); }

void TCustomEdit::SelectAll() {
    if (FHandle) SendMessage(FHandle, EM_SETSEL, 0, -1);
}

void TCustomEdit::Undo() {
    if (FHandle) SendMessage(FHandle, WM_UNDO, 0, 0);
}

void TCustomEdit::ClearUndo() {
    if (FHandle) SendMessage(FHandle, EM_EMPTYUNDOBUFFER, 0, 0);
}

bool TCustomEdit::GetCanUndo() { return FHandle && SendMessage(FHandle, EM_CANUNDO, 0, 0) != 0; }

bool TCustomEdit::GetModified() {
    if (!FHandle) return FModified;
    return SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0;
}

void TCustomEdit::SetModified(bool Value) {
    if (FHandle) SendMessage(FHandle, EM_SETMODIFY, Value ? 1 : 0, 0);
    else FModified = Value;
}

Integer TCustomEdit::GetSelStart() {
    DWORD start = 0, end = 0;
    SendMessage(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return Integer(start);
}

// Both ends get the same position, so a selection collapses to the caret; SelLength has to be set
// after SelStart, not before.
void TCustomEdit::SetSelStart(Integer Value) {
    SendMessage(GetHandle(), EM_SETSEL, WPARAM(Value), LPARAM(Value));
    SendMessage(FHandle, EM_SCROLLCARET, 0, 0);
}

Integer TCustomEdit::GetSelLength() {
    DWORD start = 0, end = 0;
    SendMessage(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return Integer(end - start);
}

// Keeps the start and moves the end: with start 3 and Value 4 the range becomes 3 to 7.
void TCustomEdit::SetSelLength(Integer Value) {
    DWORD start = 0, end = 0;
    SendMessage(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    SendMessage(FHandle, EM_SETSEL, WPARAM(start), LPARAM(Integer(start) + Value));
    SendMessage(FHandle, EM_SCROLLCARET, 0, 0);
}

// The end is the position after the last selected character: start 2 and end 5 in abcdef give cde,
// and equal ends give an empty string.
String TCustomEdit::GetSelText() {
    DWORD start = 0, end = 0;
    SendMessage(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return GetText().substr(start, end - start);
}

void TCustomEdit::SetSelText(const String& Value) {
    SendMessage(GetHandle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(Value.c_str()));
}

// The count returned leaves out the closing zero: with BufSize 5 and 8 characters selected, 4 are
// copied, Buffer[4] becomes zero and 4 is returned. A null buffer or a size below 1 gives 0 and
// writes nothing.
Integer TCustomEdit::GetSelTextBuf(Char* Buffer, Integer BufSize) {
    if (!Buffer || BufSize <= 0) return 0;
    const String s = GetSelText();
    const Integer n = std::min(Integer(s.size()), BufSize - 1);
    std::copy_n(s.data(), n, Buffer);
    Buffer[n] = 0;
    return n;
}

void TCustomEdit::SetSelTextBuf(const Char* Buffer) { SetSelText(Buffer ? String(Buffer) : String()); }

// ---- behaviour

void TCustomEdit::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    RecreateWnd();
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    // AdjustHeight reads FBorderStyle, and it runs before RecreateWnd so that the new window is
    // made at the new height.
    AdjustHeight();
    RecreateWnd();
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
    if (FCharCase == Value) return;
    FCharCase = Value;
    RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool Value) {
    if (FHideSelection == Value) return;
    FHideSelection = Value;
    RecreateWnd();
}

void TCustomEdit::SetMaxLength(Integer Value) {
    // Negative values become 0 before the comparison, so -1 on a control without a limit changes
    // nothing.
    if (Value < 0) Value = 0;
    if (FMaxLength == Value) return;
    FMaxLength = Value;
    DoSetMaxLength(Value);
}

void TCustomEdit::SetNumbersOnly(bool Value) {
    if (FNumbersOnly == Value) return;
    FNumbersOnly = Value;
    // The style bit is changed in the live window, so no recreation is needed; without a window,
    // CreateParams picks the field up later.
    if (FHandle) {
        const LONG style = GetWindowLong(FHandle, GWL_STYLE);
        SetWindowLong(FHandle, GWL_STYLE, Value ? style | LONG(ES_NUMBER) : style & ~LONG(ES_NUMBER));
    }
}

void TCustomEdit::SetOEMConvert(bool Value) {
    if (FOEMConvert == Value) return;
    FOEMConvert = Value;
    RecreateWnd();
}

void TCustomEdit::SetPasswordChar(Char Value) {
    if (FPasswordChar == Value) return;
    FPasswordChar = Value;
    if (FHandle) {
        SendMessage(FHandle, EM_SETPASSWORDCHAR, Value, 0);
        Invalidate();
    }
}

void TCustomEdit::SetReadOnly(bool Value) {
    if (FReadOnly == Value) return;
    FReadOnly = Value;
    if (FHandle) SendMessage(FHandle, EM_SETREADONLY, Value ? 1 : 0, 0);
}

void TCustomEdit::SetTextHint(const String& Value) {
    if (FTextHint == Value) return;
    FTextHint = Value;
    if (FHandle) SendMessage(FHandle, EM_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(FTextHint.c_str()));
}

// ---- messages

void TCustomEdit::CNCommand(TWMCommand& Message) {
    if (Message.NotifyCode() == EN_CHANGE && !FCreating) Change();
}

void TCustomEdit::CNCtlColor(TWMCtlColor& Message) {
    AnswerStyledCtlColor(this, Message);
}

// Selects the text when the focus arrives by keyboard or code. A press of the left button is left
// out, since the click places the caret itself, and so are multi-line descendants, told by the
// window's style.
void TCustomEdit::CMEnter(TCMEnter& Message) {
    if (FAutoSelect && !FControlState.Contains(csLButtonDown) &&
        !(GetWindowLong(GetHandle(), GWL_STYLE) & LONG(ES_MULTILINE)))
        SelectAll();
    VELMORA_INHERITED_MESSAGE(Message);
}

void TCustomEdit::CMFontChanged(TMessage& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    // The inherited handler may free the control, so its members are touched only when the guard
    // still holds.
    if (!alive) return;
    if (FHandle || !FComponentState.Contains(csLoading)) AdjustHeight();
}

VELMORA_INITIALIZATION(edit, 400) {
    RegisterClasses({TEdit::StaticClass()});
}

} // namespace velmora

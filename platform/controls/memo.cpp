/*
 * Presents the text of a multi-line edit window as a string list, and its caret as column and
 * line. No copy of the lines is kept: list operations ask the window for line starts and lengths,
 * then select a range and replace it. Window styles are read from the fields when the window is
 * created, so the scroll bar and word wrap setters recreate it.
 */
#include "platform/controls/memo.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/strutils.h"

namespace velmora {

// ---- TMemoStrings

namespace {

LRESULT Send(TCustomMemo* memo, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    return SendMessage(memo->GetHandle(), msg, wp, lp);
}

// Equal from and to insert without removing. The selection moves as a side effect, and the 0 in
// EM_REPLACESEL makes the change one that Undo cannot take back.
void ReplaceRange(TCustomMemo* memo, Integer from, Integer to, const String& s) {
    Send(memo, EM_SETSEL, WPARAM(from), LPARAM(to));
    Send(memo, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(s.c_str()));
}

} // namespace

void TMemoStrings::CheckIndex(Integer Index, Integer Count) const {
    if (Index < 0 || Index >= Count) Error(SListIndexError, Index);
}

Integer TMemoStrings::GetCount() const {
    // The window reports one line even for empty text, which gives 1 - 1 = 0. The text "a", break,
    // "b", break has three window lines and a count of 2.
    Integer n = Integer(Send(FMemo, EM_GETLINECOUNT));
    // an empty last line (after a final line break) is no line of the list
    if (n > 0 && Send(FMemo, EM_LINELENGTH, WPARAM(Send(FMemo, EM_LINEINDEX, WPARAM(n - 1)))) == 0) --n;
    return n;
}

String TMemoStrings::Get(Integer Index) const {
    CheckIndex(Index, GetCount());
    const Integer start = Integer(Send(FMemo, EM_LINEINDEX, WPARAM(Index)));
    const Integer len = Integer(Send(FMemo, EM_LINELENGTH, WPARAM(start)));
    // EM_GETLINE takes the room in a word: a longer line comes from the text
    if (len > 0xFFFF) return FMemo->GetText().substr(std::size_t(start), std::size_t(len));
    String s(std::size_t(std::max(len, 1)), Char(0));
    // EM_GETLINE reads the room from the buffer's first character, so the buffer has one even for
    // an empty line. No terminator is written; the returned count sets the length.
    s[0] = Char(len);
    const Integer got = Integer(Send(FMemo, EM_GETLINE, WPARAM(Index), reinterpret_cast<LPARAM>(s.data())));
    s.resize(std::size_t(got));
    return s;
}

void TMemoStrings::Put(Integer Index, const String& S) {
    CheckIndex(Index, GetCount());
    const Integer start = Integer(Send(FMemo, EM_LINEINDEX, WPARAM(Index)));
    const Integer len = Integer(Send(FMemo, EM_LINELENGTH, WPARAM(start)));
    ReplaceRange(FMemo, start, start + len, S);
}

void TMemoStrings::Insert(Integer Index, const String& S) {
    const Integer count = GetCount();
    if (Index < 0 || Index > count) Error(SListIndexError, Index);
    const String line = AdjustLineBreaks(S, tlbsCRLF);
    const Integer windowLines = Integer(Send(FMemo, EM_GETLINECOUNT));
    // With "a" and a break the window has 2 lines and count is 1, so Index 1 goes into the empty
    // last line. With "a" alone both are 1, and Index 1 takes the other branch.
    if (Index < windowLines && (Index < count || count == windowLines - 1)) {
        // before line Index, or into the empty line after a final break
        const Integer at = Integer(Send(FMemo, EM_LINEINDEX, WPARAM(Index)));
        ReplaceRange(FMemo, at, at, line + u"\r\n");
    } else {
        // after a last line that has no break of its own
        const Integer end = FMemo->GetTextLen();
        ReplaceRange(FMemo, end, end, u"\r\n" + line + u"\r\n");
    }
}

void TMemoStrings::Delete(Integer Index) {
    CheckIndex(Index, GetCount());
    const Integer start = Integer(Send(FMemo, EM_LINEINDEX, WPARAM(Index)));
    // Ending at the next line's start takes the break along. The last line has no next one (-1):
    // deleting "b" from "a", break, "b" leaves an empty last line, which GetCount drops.
    Integer end = Integer(Send(FMemo, EM_LINEINDEX, WPARAM(Index + 1)));
    if (end < 0) end = start + Integer(Send(FMemo, EM_LINELENGTH, WPARAM(start)));
    ReplaceRange(FMemo, start, end, String());
}

void TMemoStrings::Clear() { FMemo->SetText(String()); }

String TMemoStrings::GetTextStr() const { return TStrings::GetTextStr(); }

void TMemoStrings::SetTextStr(const String& Value) { FMemo->SetText(AdjustLineBreaks(Value, tlbsCRLF)); }

void TMemoStrings::SetUpdateState(Boolean Updating) {
    if (!FMemo->HandleAllocated()) return;
    // Turning redraw back on paints nothing by itself, hence the Refresh.
    SendMessage(FMemo->GetHandle(), WM_SETREDRAW, Updating ? 0 : 1, 0);
    if (!Updating) FMemo->Refresh();
}

// ---- TCustomMemo

VELMORA_PUBLISHED(TCustomMemo) {
    r.Property(u"Lines", &TCustomMemo::GetLines, &TCustomMemo::SetLines).Public();
    r.Property(u"ScrollBars", &TCustomMemo::GetScrollBars, &TCustomMemo::SetScrollBars).Default(ssNone).Public();
    r.Property(u"WantReturns", &TCustomMemo::GetWantReturns, &TCustomMemo::SetWantReturns).Default(true).Public();
    r.Property(u"WantTabs", &TCustomMemo::GetWantTabs, &TCustomMemo::SetWantTabs).Default(false).Public();
    r.Property(u"WordWrap", &TCustomMemo::GetWordWrap, &TCustomMemo::SetWordWrap).Default(true).Public();
}

VELMORA_MESSAGES(TCustomMemo) { m.On(WM_GETDLGCODE, &TCustomMemo::WMGetDlgCode); }

VELMORA_PUBLISHED(TMemo) { PublishMemoMembers(r); }

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
    FLines = std::make_unique<TMemoStrings>(this);
    SetAutoSize(false);
    SetBounds(FLeft, FTop, 185, 89);
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    // A multi-line edit wraps words when it lacks ES_AUTOHSCROLL, so the inherited flag is cleared
    // and FWordWrap alone decides.
    Params.Style &= ~DWORD(ES_AUTOHSCROLL);
    Params.Style |= ES_MULTILINE;
    if (!FWordWrap) Params.Style |= ES_AUTOHSCROLL;
    if (FWantReturns) Params.Style |= ES_WANTRETURN;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
    if (FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
}

TPoint TCustomMemo::GetCaretPos() {
    DWORD start = 0, end = 0;
    const HWND h = GetHandle();
    // The pointers receive full 32-bit positions; the message's return value has just 16 bits for
    // each.
    SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // the caret is the selection's active end
    const Integer caret = Integer(end);
    const Integer line = Integer(SendMessage(h, EM_LINEFROMCHAR, WPARAM(caret), 0));
    const Integer lineStart = Integer(SendMessage(h, EM_LINEINDEX, WPARAM(line), 0));
    return {caret - lineStart, line};
}

void TCustomMemo::SetCaretPos(const TPoint& Value) {
    const HWND h = GetHandle();
    const Integer start = Integer(SendMessage(h, EM_LINEINDEX, WPARAM(Value.Y), 0));
    // A line past the end gives -1 and leaves the caret alone, while a column out of range is
    // clamped to the line.
    if (start < 0) return;
    const Integer len = Integer(SendMessage(h, EM_LINELENGTH, WPARAM(start), 0));
    const Integer pos = start + std::clamp(Value.X, 0, len);
    SendMessage(h, EM_SETSEL, WPARAM(pos), LPARAM(pos));
    SendMessage(h, EM_SCROLLCARET, 0, 0);
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
    if (FScrollBars == Value) return;
    FScrollBars = Value;
    RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    RecreateWnd();
}

void TCustomMemo::KeyPress(Char& Key) {
    // The inherited call may run a handler that frees the memo, so the guard is asked before the
    // flags are read.
    TControlGuard alive(this);
    TCustomEdit::KeyPress(Key);
    if (!alive) return;
    if ((Key == Char(VK_RETURN) && !FWantReturns) || (Key == Char(VK_TAB) && !FWantTabs)) Key = 0;
}

void TCustomMemo::WMGetDlgCode(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (FWantTabs) Message.Result |= DLGC_WANTTAB;
    else Message.Result &= ~DLGC_WANTTAB;
    // Dropping the claim on all keys lets the form have Enter.
    if (!FWantReturns) Message.Result &= ~DLGC_WANTALLKEYS;
}

VELMORA_INITIALIZATION(memo, 400) {
    RegisterClasses({TMemo::StaticClass()});
}

} // namespace velmora

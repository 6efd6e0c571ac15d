#include "platform/richtext/richedit.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strutils.h"

#include <algorithm>

namespace velmora {

namespace {

LRESULT Send(TCustomRichEdit* edit, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    return SendMessage(edit->GetHandle(), msg, wp, lp);
}

void ReplaceRange(TCustomRichEdit* edit, Integer from, Integer to, const String& s) {
    Send(edit, EM_SETSEL, WPARAM(from), LPARAM(to));
    Send(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(s.c_str()));
}

// The stream callbacks: the cookie is the TStream.
DWORD StreamReader(DWORD_PTR cookie, Byte* buffer, LONG cb, LONG* pcb) {
    try {
        *pcb = reinterpret_cast<TStream*>(cookie)->Read(buffer, cb);
        return 0;
    } catch (...) {
        *pcb = 0;
        return 1;
    }
}

DWORD StreamWriter(DWORD_PTR cookie, Byte* buffer, LONG cb, LONG* pcb) {
    try {
        *pcb = reinterpret_cast<TStream*>(cookie)->Write(buffer, cb);
        return *pcb == cb ? 0 : 1;
    } catch (...) {
        *pcb = 0;
        return 1;
    }
}

} // namespace

// ---- TRichEditStrings

void TRichEditStrings::CheckIndex(Integer Index, Integer Count) const {
    if (Index < 0 || Index >= Count) Error(SListIndexError, Index);
}

Integer TRichEditStrings::GetCount() const {
    Integer n = Integer(Send(FRichEdit, EM_GETLINECOUNT));
    // the empty line after a final paragraph mark is no line of the list
    if (n > 0 && Send(FRichEdit, EM_LINELENGTH, WPARAM(Send(FRichEdit, EM_LINEINDEX, WPARAM(n - 1)))) == 0) --n;
    return n;
}

String TRichEditStrings::Get(Integer Index) const {
    CheckIndex(Index, GetCount());
    const Integer start = Integer(Send(FRichEdit, EM_LINEINDEX, WPARAM(Index)));
    const Integer len = Integer(Send(FRichEdit, EM_LINELENGTH, WPARAM(start)));
    if (len == 0) return String();
    String s(std::size_t(len) + 1, Char(0));
    TTextRange range;
    range.chrg = {start, start + len};
    range.lpstrText = s.data();
    const Integer got = Integer(Send(FRichEdit, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range)));
    s.resize(std::size_t(std::max(got, 0)));
    while (!s.empty() && (s.back() == u'\r' || s.back() == u'\n')) s.pop_back();
    return s;
}

void TRichEditStrings::Put(Integer Index, const String& S) {
    CheckIndex(Index, GetCount());
    const Integer start = Integer(Send(FRichEdit, EM_LINEINDEX, WPARAM(Index)));
    const Integer len = Integer(Send(FRichEdit, EM_LINELENGTH, WPARAM(start)));
    ReplaceRange(FRichEdit, start, start + len, AdjustLineBreaks(S, tlbsCRLF));
}

void TRichEditStrings::Insert(Integer Index, const String& S) {
    const Integer count = GetCount();
    if (Index < 0 || Index > count) Error(SListIndexError, Index);
    const String line = AdjustLineBreaks(S, tlbsCRLF);
    const Integer windowLines = Integer(Send(FRichEdit, EM_GETLINECOUNT));
    if (Index < windowLines && (Index < count || count == windowLines - 1)) {
        const Integer at = Integer(Send(FRichEdit, EM_LINEINDEX, WPARAM(Index)));
        ReplaceRange(FRichEdit, at, at, line + u"\r\n");
    } else {
        // after a last paragraph that has no mark of its own
        const Integer end = Integer(Send(FRichEdit, WM_GETTEXTLENGTH));
        ReplaceRange(FRichEdit, end, end, u"\r\n" + line + u"\r\n");
    }
}

void TRichEditStrings::Delete(Integer Index) {
    CheckIndex(Index, GetCount());
    const Integer start = Integer(Send(FRichEdit, EM_LINEINDEX, WPARAM(Index)));
    Integer end = Integer(Send(FRichEdit, EM_LINEINDEX, WPARAM(Index + 1)));
    if (end < 0) end = start + Integer(Send(FRichEdit, EM_LINELENGTH, WPARAM(start)));
    ReplaceRange(FRichEdit, start, end, String());
}

void TRichEditStrings::Clear() { FRichEdit->SetText(String()); }

String TRichEditStrings::GetTextStr() const { return TStrings::GetTextStr(); }

void TRichEditStrings::SetTextStr(const String& Value) {
    FRichEdit->SetText(AdjustLineBreaks(Value, tlbsCRLF));
}

void TRichEditStrings::LoadFromStream(TStream* Stream, TEncoding* Encoding) {
    if (FRichEdit->GetPlainText()) {
        // decoded as a string list decodes a file, then handed over as
        // characters: text that looks like RTF stays text
        TStringList decoded;
        decoded.LoadFromStream(Stream, Encoding);
        const String text = AdjustLineBreaks(decoded.GetTextStr(), tlbsCRLF);
        TBytesStream wide;
        wide.WriteBuffer(text.data(), Int64(text.size() * sizeof(Char)));
        wide.SetPosition(0);
        FRichEdit->StreamIn(&wide, false);
        return;
    }
    FRichEdit->StreamIn(Stream, true);
}

void TRichEditStrings::SaveToStream(TStream* Stream, TEncoding* Encoding) {
    if (FRichEdit->GetPlainText()) {
        TStrings::SaveToStream(Stream, Encoding);
        return;
    }
    FRichEdit->StreamOut(Stream, true);
}

void TRichEditStrings::SetUpdateState(Boolean Updating) {
    if (!FRichEdit->HandleAllocated()) return;
    SendMessage(FRichEdit->GetHandle(), WM_SETREDRAW, Updating ? 0 : 1, 0);
    if (!Updating) FRichEdit->Refresh();
}

// ---- TCustomRichEdit

VELMORA_PUBLISHED(TCustomRichEdit) {
    r.Property(u"Lines", &TCustomRichEdit::GetLines, &TCustomRichEdit::SetLines).Public();
    r.Property(u"PlainText", &TCustomRichEdit::GetPlainText, &TCustomRichEdit::SetPlainText).Default(false).Public();
    r.Property(u"ScrollBars", &TCustomRichEdit::GetScrollBars, &TCustomRichEdit::SetScrollBars)
        .Default(ssBoth)
        .Public();
    r.Property(u"WantReturns", &TCustomRichEdit::GetWantReturns, &TCustomRichEdit::SetWantReturns)
        .Default(true)
        .Public();
    r.Property(u"WantTabs", &TCustomRichEdit::GetWantTabs, &TCustomRichEdit::SetWantTabs).Default(false).Public();
    r.Property(u"WordWrap", &TCustomRichEdit::GetWordWrap, &TCustomRichEdit::SetWordWrap).Default(true).Public();
}

VELMORA_MESSAGES(TCustomRichEdit) { m.On(WM_GETDLGCODE, &TCustomRichEdit::WMGetDlgCode); }

VELMORA_PUBLISHED(TRichEdit) { PublishRichEditMembers(r); }

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    FLines = std::make_unique<TRichEditStrings>(this);
    SetAutoSize(false);
    SetBounds(FLeft, FTop, 185, 89);
}

TCustomRichEdit::~TCustomRichEdit() = default;

void TCustomRichEdit::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    CreateSubClass(Params, u"RICHEDIT50W");
    Params.Style &= ~DWORD(ES_AUTOHSCROLL);
    Params.Style |= ES_MULTILINE;
    if (!FWordWrap) Params.Style |= ES_AUTOHSCROLL;
    if (FWantReturns) Params.Style |= ES_WANTRETURN;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
    if (FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
}

void TCustomRichEdit::CreateWnd() {
    TCustomEdit::CreateWnd();
    if (!FWordWrap) SendMessage(FHandle, EM_SETTARGETDEVICE, 0, 1);
    if (FMemStream) {
        // the text of the window before, with its formats
        std::unique_ptr<TMemoryStream> saved = std::move(FMemStream);
        saved->SetPosition(0);
        const bool modified = GetModified();
        StreamIn(saved.get(), true);
        SetModified(modified);
    }
}

void TCustomRichEdit::DestroyWnd() {
    if (FHandle && !FComponentState.Contains(csDestroying)) {
        auto saved = std::make_unique<TMemoryStream>();
        StreamOut(saved.get(), true);
        const bool modified = GetModified();
        FMemStream = std::move(saved);
        TCustomEdit::DestroyWnd();
        // the saved RTF brings the text back; the plain copy would only be read over
        SetModified(modified);
        return;
    }
    TCustomEdit::DestroyWnd();
}

void TCustomRichEdit::StreamOut(TStream* Stream, bool Rtf) {
    TEditStream es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(Stream);
    es.pfnCallback = &StreamWriter;
    Send(this, EM_STREAMOUT, Rtf ? SF_RTF : SF_TEXT, reinterpret_cast<LPARAM>(&es));
    if (es.dwError != 0) throw EWriteError(u"The rich text could not be written to the stream");
}

void TCustomRichEdit::StreamIn(TStream* Stream, bool Rtf) {
    TEditStream es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(Stream);
    es.pfnCallback = &StreamReader;
    Send(this, EM_STREAMIN, Rtf ? SF_RTF : SF_TEXT | SF_UNICODE, reinterpret_cast<LPARAM>(&es));
    if (es.dwError == ERROR_INVALID_RTF) throw EReadError(u"The stream holds broken rich text");
    if (es.dwError != 0) throw EReadError(u"The rich text could not be read from the stream");
}

void TCustomRichEdit::DoSetMaxLength(Integer Value) {
    // 0 is no limit of the control's own: the window's largest
    if (FHandle) SendMessage(FHandle, EM_EXLIMITTEXT, 0, LPARAM(Value ? Value : 0x7FFFFFFF));
}

void TCustomRichEdit::SetScrollBars(TScrollStyle Value) {
    if (FScrollBars == Value) return;
    FScrollBars = Value;
    RecreateWnd();
}

void TCustomRichEdit::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    RecreateWnd();
}

void TCustomRichEdit::KeyPress(Char& Key) {
    TControlGuard alive(this);
    TCustomEdit::KeyPress(Key);
    if (!alive) return;
    if ((Key == Char(VK_RETURN) && !FWantReturns) || (Key == Char(VK_TAB) && !FWantTabs)) Key = 0;
}

void TCustomRichEdit::WMGetDlgCode(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (FWantTabs) Message.Result |= DLGC_WANTTAB;
    else Message.Result &= ~DLGC_WANTTAB;
    if (!FWantReturns) Message.Result &= ~DLGC_WANTALLKEYS;
}

VELMORA_INITIALIZATION(richedit, 400) {
    RegisterClasses({TRichEdit::StaticClass()});
}

} // namespace velmora

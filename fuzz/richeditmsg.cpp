// The rich edit control's messages: the input is a run of messages with
// their parameters (typing, selections, replacements, character and
// paragraph formats, undo and redo, keys, limits, RTF and text loads), sent
// to one control. Nothing raises out of the window procedure; the control's
// RTF then loads into a second control without an error, with the same text,
// and that one writes the same RTF.
#include "fuzz/fuzz.h"

#include "platform/richtext/richedit_messages.h"
#include "platform/richtext/richeditwnd.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <cstring>

using namespace velmora;

namespace {

// Decodes the input into messages for control a, then carries a's RTF into control b and compares
// the two. Loads and saves go through EM_STREAMIN and EM_STREAMOUT, whose callbacks find their
// TStreamData through the cookie: Bytes is the data, Pos how far it has been read, Chunk the most
// one read hands over. That struct sits on the stack of StreamIn or StreamOut, which works because
// SendMessage returns after the transfer is done.
struct TStreamData {
    std::string Bytes;
    std::size_t Pos = 0;
    std::size_t Chunk = 4096;
};

// Hands over the least of what is asked for, the chunk and what is left. At the end that is 0,
// which tells the control the stream is over: ten bytes in chunks of 7 arrive as 7, 3 and 0.
// Returning 0 means no error.
DWORD ReadCallback(DWORD_PTR Cookie, Byte* Buf, LONG Cb, LONG* Pcb) {
    auto* s = reinterpret_cast<TStreamData*>(Cookie);
    const std::size_t n = std::min({std::size_t(Cb), s->Chunk, s->Bytes.size() - s->Pos});
    std::memcpy(Buf, s->Bytes.data() + s->Pos, n);
    s->Pos += n;
    *Pcb = LONG(n);
    return 0;
}

DWORD WriteCallback(DWORD_PTR Cookie, Byte* Buf, LONG Cb, LONG* Pcb) {
    reinterpret_cast<TStreamData*>(Cookie)->Bytes.append(reinterpret_cast<const char*>(Buf), std::size_t(Cb));
    *Pcb = Cb;
    return 0;
}

// Some messages write through Lp (WM_GETTEXT fills the buffer, the stream messages set dwError),
// so for those the caller must pass an object that is not really const.
LRESULT Send(HWND H, UINT Msg, WPARAM Wp, const void* Lp) {
    return SendMessage(H, Msg, Wp, reinterpret_cast<LPARAM>(Lp));
}

DWORD StreamIn(HWND H, WPARAM Format, std::string Bytes, std::size_t Chunk) {
    TStreamData in;
    in.Bytes = std::move(Bytes);
    // A chunk of 0 would make the first read look like the end of the stream, so it is raised to
    // 1.
    in.Chunk = std::max<std::size_t>(Chunk, 1);
    TEditStream es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&in);
    es.pfnCallback = &ReadCallback;
    Send(H, EM_STREAMIN, Format, &es);
    return es.dwError;
}

std::string StreamOut(HWND H, WPARAM Format) {
    TStreamData out;
    TEditStream es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&out);
    es.pfnCallback = &WriteCallback;
    Send(H, EM_STREAMOUT, Format, &es);
    return out.Bytes;
}

// WM_GETTEXTLENGTH leaves out the closing zero, while the size given to WM_GETTEXT includes it:
// five characters need a buffer of 6, and the count returned cuts it back to 5.
String Text(HWND H) {
    const LRESULT n = SendMessage(H, WM_GETTEXTLENGTH, 0, 0);
    String s(std::size_t(n) + 1, u'\0');
    const LRESULT got = Send(H, WM_GETTEXT, WPARAM(s.size()), s.data());
    s.resize(std::size_t(got));
    return s;
}

// One byte modulo 14 picks the message, and each case then takes its own parameters. Adding a case
// or changing what one reads gives saved inputs another meaning.
void SendOne(HWND H, fuzz::TFuzzInput& In) {
    switch (In.TakeByte() % 14) {
    case 0: SendMessage(H, WM_CHAR, In.TakeChar(), 0); break;
    case 1: {
        // (each value taken in a statement of its own: the order in which
        // a call's arguments are evaluated differs between compilers)
        const Integer from = In.TakeInt(-2, 300);
        const Integer to = In.TakeInt(-2, 300);
        SendMessage(H, EM_SETSEL, WPARAM(from), LPARAM(to));
        break;
    }
    case 2: {
        const String s = In.TakeString();
        const WPARAM canUndo = In.TakeByte() & 1;
        Send(H, EM_REPLACESEL, canUndo, s.c_str());
        break;
    }
    case 3: {
        TCharFormat2 cf;
        cf.dwMask = DWORD(In.TakeInt(-2147483647 - 1, 2147483647));
        cf.dwEffects = DWORD(In.TakeInt(-2147483647 - 1, 2147483647));
        // Heights are in twips, a twentieth of a point, so 40000 is 2000 points.
        cf.yHeight = In.TakeInt(-100, 40000);
        cf.crTextColor = COLORREF(In.TakeInt(0, 0xFFFFFF));
        cf.crBackColor = COLORREF(In.TakeInt(0, 0xFFFFFF));
        cf.bCharSet = In.TakeByte();
        cf.bPitchAndFamily = In.TakeByte();
        // faces from a few: every new name costs the font library a lookup
        // whose caches outlive the input (the RTF fuzz target covers names)
        static constexpr const char16_t* faces[] = {u"Arial", u"Courier New", u"Times New Roman", u"No Such Face",
                                                    u"A;B{C}\\ D"};
        const String face = faces[In.TakeByte() % 5];
        // The copy checks no bound, so a face added to the list must fit szFaceName with its
        // closing zero.
        std::copy_n(face.begin(), face.size(), cf.szFaceName);
        // The control tells the two versions of the structure apart by cbSize, so this sends the
        // shorter one.
        if (In.TakeByte() & 1) cf.cbSize = sizeof(TCharFormat);
        static constexpr WPARAM which[] = {SCF_SELECTION, SCF_ALL, SCF_DEFAULT, SCF_SELECTION | SCF_WORD, 0x77};
        Send(H, EM_SETCHARFORMAT, which[In.TakeByte() % 5], &cf);
        break;
    }
    case 4: {
        TParaFormat2 pf;
        pf.dwMask = DWORD(In.TakeInt(-2147483647 - 1, 2147483647));
        pf.wNumbering = Word(In.TakeInt(0, 9));
        pf.dxStartIndent = In.TakeInt(-20000, 20000);
        pf.dxRightIndent = In.TakeInt(-20000, 20000);
        pf.dxOffset = In.TakeInt(-20000, 20000);
        pf.wAlignment = Word(In.TakeInt(0, 5));
        // The count is drawn apart from the tabs, so it can be negative or differ from the number
        // of entries filled below.
        pf.cTabCount = SHORT(In.TakeInt(-2, 40));
        for (LONG& t : pf.rgxTabs) t = In.TakeInt(-2147483647 - 1, 2147483647);
        pf.dySpaceBefore = In.TakeInt(-20000, 20000);
        pf.dySpaceAfter = In.TakeInt(-20000, 20000);
        pf.dyLineSpacing = In.TakeInt(-20000, 20000);
        pf.bLineSpacingRule = Byte(In.TakeInt(0, 6));
        pf.wNumberingStart = Word(In.TakeInt(0, 0xFFFF));
        pf.wNumberingStyle = Word(In.TakeInt(0, 0xFFFF));
        pf.wNumberingTab = Word(In.TakeInt(0, 0xFFFF));
        if (In.TakeByte() & 1) pf.cbSize = sizeof(TParaFormat);
        Send(H, EM_SETPARAFORMAT, 0, &pf);
        break;
    }
    case 5: SendMessage(H, (In.TakeByte() & 1) ? EM_UNDO : EM_REDO, 0, 0); break;
    case 6: {
        static constexpr Word keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END,
                                        VK_BACK, VK_DELETE, VK_RETURN, VK_PRIOR, VK_NEXT};
        // The modulus must match the length of keys.
        SendMessage(H, WM_KEYDOWN, keys[In.TakeByte() % 11], 0);
        break;
    }
    case 7: SendMessage(H, EM_EXLIMITTEXT, 0, LPARAM(In.TakeInt(0, 20000))); break;
    case 8: {
        const WPARAM format = SF_RTF | (In.TakeByte() & 1 ? SFF_SELECTION : 0);
        // Small chunks split RTF control words between two reads. The load's error code is dropped
        // because malformed RTF is an expected input here.
        const std::size_t chunk = In.TakeByte();
        StreamIn(H, format, In.TakeBytes(), chunk);
        break;
    }
    case 9: {
        const String s = In.TakeString();
        Send(H, WM_SETTEXT, 0, s.c_str());
        break;
    }
    case 10: (void)StreamOut(H, SF_RTF | SFF_SELECTION); break;
    case 11: {
        // One statement is enough here: a braced list is evaluated left to right, unlike the
        // arguments of a call.
        TCharRange r{In.TakeInt(-2, 300), In.TakeInt(-2, 300)};
        Send(H, EM_EXSETSEL, 0, &r);
        break;
    }
    case 12: SendMessage(H, EM_AUTOURLDETECT, In.TakeByte() & 1, 0); break;
    default: {
        WPARAM format = (In.TakeByte() & 1) ? SF_TEXT : SF_TEXT | SF_UNICODE;
        if (In.TakeByte() & 1) format |= SFF_SELECTION;
        // The odd chunk of 7 splits two-byte characters between reads when the format is
        // SF_UNICODE.
        StreamIn(H, format, In.TakeBytes(), 7);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size > 1 << 13) return 0;
    fuzz::TFuzzInput in(Data, Size);
    // Both windows get the same class, style and size, so a difference found later comes from
    // their content.
    HWND a = CreateWindowEx(0, u"RICHEDIT50W", u"", WS_POPUP | ES_MULTILINE, 0, 0, 300, 200, nullptr, 0, nullptr,
                            nullptr);
    HWND b = CreateWindowEx(0, u"RICHEDIT50W", u"", WS_POPUP | ES_MULTILINE, 0, 0, 300, 200, nullptr, 0, nullptr,
                            nullptr);
    VELMORA_FUZZ_CHECK(a && b, "no rich edit window");
    try {
        // At most 64 messages are sent, which bounds the time one input can take.
        for (Integer i = 0; i < 64 && !in.Empty(); ++i) SendOne(a, in);
        const std::string rtf = StreamOut(a, SF_RTF);
        // room for all of the text (a limit lowered below it cuts nothing)
        SendMessage(b, EM_EXLIMITTEXT, 0,
                    std::max(SendMessage(a, EM_GETLIMITTEXT, 0, 0), SendMessage(a, WM_GETTEXTLENGTH, 0, 0)));
        VELMORA_FUZZ_CHECK(StreamIn(b, SF_RTF, rtf, 4096) == 0, "the control's RTF reads with an error:\n" + rtf);
        // Texts are compared before the RTF, so lost characters are reported as such and the last
        // check is left with differences in formatting.
        VELMORA_FUZZ_CHECK(Text(b) == Text(a), "the control's RTF reads another text:\n" + rtf);
        const std::string again = StreamOut(b, SF_RTF);
        VELMORA_FUZZ_CHECK(again == rtf, "the RTF read back writes otherwise:\n" + rtf + "\n---\n" + again);
    } catch (const std::exception& e) {
        fuzz::Fail("a message raised", e.what());
    }
    // Inputs share one process, so windows left open would pile up from one to the next.
    DestroyWindow(a);
    DestroyWindow(b);
    return 0;
}

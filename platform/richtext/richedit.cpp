/*
 * Puts a rich edit window behind a control, a string list and objects for character and paragraph
 * attributes. The list and the attribute objects hold no text or formats of their own: a read asks
 * the window by message, and a write sends the change back to it. Loads and saves pass through a
 * stream callback pair, with a conversion class chosen by file extension or by the control's
 * default. Window styles are fixed at creation, so changing one recreates the window, and the text
 * crosses over as RTF in FMemStream. Notifications from the window come back through CNNotify and
 * end in the control's events.
 */
#include "platform/richtext/richedit.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/styles.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strutils.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

LRESULT Send(TCustomRichEdit* edit, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    return SendMessage(edit->GetHandle(), msg, wp, lp);
}

// Works through the window's selection, so the selection it finds is lost. The 0 passed with
// EM_REPLACESEL means that the change can't be undone.
void ReplaceRange(TCustomRichEdit* edit, Integer from, Integer to, const String& s) {
    Send(edit, EM_SETSEL, WPARAM(from), LPARAM(to));
    Send(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(s.c_str()));
}

// The stream callbacks' cookie: the stream, and the conversion in between.
struct TStreamCookie {
    // Both pointers are borrowed for the length of one stream message. A null Conversion means
    // that the bytes go straight to or from the stream.
    TStream* Stream;
    TConversion* Conversion;
};

// The window calls this repeatedly for the next block until a count of 0 ends the input. A nonzero
// return stops the transfer and shows up as dwError in StreamIn. Exceptions are turned into that
// return value because they must not unwind through the window's own code.
DWORD StreamReader(DWORD_PTR cookie, Byte* buffer, LONG cb, LONG* pcb) {
    const auto* c = reinterpret_cast<const TStreamCookie*>(cookie);
    try {
        *pcb = c->Conversion ? c->Conversion->ConvertReadStream(c->Stream, buffer, cb) : c->Stream->Read(buffer, cb);
        // A conversion class can be written by anyone, so its count is checked. One above cb would
        // have the window read past what the buffer holds, and a negative one is no length at all.
        if (*pcb < 0 || *pcb > cb) {
            *pcb = 0;
            return 1;
        }
        return 0;
    } catch (...) {
        *pcb = 0;
        return 1;
    }
}

// The counterpart of StreamReader for EM_STREAMOUT, with the same rule that no exception leaves
// it.
DWORD StreamWriter(DWORD_PTR cookie, Byte* buffer, LONG cb, LONG* pcb) {
    const auto* c = reinterpret_cast<const TStreamCookie*>(cookie);
    try {
        *pcb = c->Conversion ? c->Conversion->ConvertWriteStream(c->Stream, buffer, cb) : c->Stream->Write(buffer, cb);
        // A short write counts as a failure. With cb 4096 and 4000 bytes taken, the window gets 1
        // and StreamOut throws.
        return *pcb == cb ? 0 : 1;
    } catch (...) {
        *pcb = 0;
        return 1;
    }
}

struct TConversionFormat {
    String Extension; // lower case, no dot
    TConversionClass Class;
};

// The list is a local static, so it exists from the first call on, whatever order the units are
// initialised in.
std::vector<TConversionFormat>& ConversionFormats() {
    static std::vector<TConversionFormat> formats;
    return formats;
}

// Refuses null, a class outside the TConversion family and one without a default creator.
// MakeConversion casts and calls without looking again, so a class has to pass here before it is
// stored.
void CheckConversionClass(TConversionClass Class) {
    if (!Class || !Class->InheritsFrom(TConversion::StaticClass()) || !Class->CreateDefault)
        throw EInvalidOperation(u"A conversion class inherits from TConversion and can be made without arguments");
}

// The caller owns the result. Each load or save makes a fresh one, so a conversion may keep state
// between blocks without it leaking into the next transfer.
std::unique_ptr<TConversion> MakeConversion(TConversionClass Class) {
    return std::unique_ptr<TConversion>(static_cast<TConversion*>(Class->CreateDefault()));
}

} // namespace

// ---- TRichEditStrings

void TRichEditStrings::CheckIndex(Integer Index, Integer Count) const {
    if (Index < 0 || Index >= Count) Error(SListIndexError, Index);
}

// The window counts paragraphs, and text that ends with a mark has an empty one after it. For "a"
// and a mark the window says 2, the last has length 0, and the list has 1 line. An empty text
// gives 1 in the window and 0 here.
Integer TRichEditStrings::GetCount() const {
    Integer n = Integer(Send(FRichEdit, EM_GETHARDLINECOUNT));
    // the empty line after a final paragraph mark is no line of the list
    if (n > 0 && Send(FRichEdit, EM_HARDLINELENGTH, WPARAM(Send(FRichEdit, EM_HARDLINEINDEX, WPARAM(n - 1)))) == 0) --n;
    return n;
}

// The line index is first turned into a character position, because EM_HARDLINELENGTH takes a
// position and not an index.
String TRichEditStrings::Get(Integer Index) const {
    CheckIndex(Index, GetCount());
    const Integer start = Integer(Send(FRichEdit, EM_HARDLINEINDEX, WPARAM(Index)));
    const Integer len = Integer(Send(FRichEdit, EM_HARDLINELENGTH, WPARAM(start)));
    if (len == 0) return String();
    // One character more than the line, since EM_GETTEXTRANGE also writes a terminating null.
    String s(std::size_t(len) + 1, Char(0));
    TTextRange range;
    range.chrg = {start, start + len};
    range.lpstrText = s.data();
    const Integer got = Integer(Send(FRichEdit, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range)));
    // Cut to the count the window reports, which drops the extra null as well.
    s.resize(std::size_t(std::max(got, 0)));
    while (!s.empty() && (s.back() == u'\r' || s.back() == u'\n')) s.pop_back();
    return s;
}

// Replaces the characters of the line but not its paragraph mark, so the following line stays
// separate. Line breaks inside S split the line into several.
void TRichEditStrings::Put(Integer Index, const String& S) {
    CheckIndex(Index, GetCount());
    const Integer start = Integer(Send(FRichEdit, EM_HARDLINEINDEX, WPARAM(Index)));
    const Integer len = Integer(Send(FRichEdit, EM_HARDLINELENGTH, WPARAM(start)));
    ReplaceRange(FRichEdit, start, start + len, AdjustLineBreaks(S, tlbsCRLF));
}

// Index may equal the count, which appends. Normally the line goes in before the paragraph at
// Index with a break after it.
void TRichEditStrings::Insert(Integer Index, const String& S) {
    const Integer count = GetCount();
    if (Index < 0 || Index > count) Error(SListIndexError, Index);
    const String line = AdjustLineBreaks(S, tlbsCRLF);
    const Integer windowLines = Integer(Send(FRichEdit, EM_GETHARDLINECOUNT));
    // Tells the two ways of appending apart. With "a" and a mark the window has 2 paragraphs and
    // the count is 1, so index 1 is the empty last paragraph and the line goes there. With "a"
    // alone both are 1, there is no paragraph to insert before, and the other branch first ends
    // the last one.
    if (Index < windowLines && (Index < count || count == windowLines - 1)) {
        const Integer at = Integer(Send(FRichEdit, EM_HARDLINEINDEX, WPARAM(Index)));
        ReplaceRange(FRichEdit, at, at, line + u"\r\n");
    } else {
        // after a last paragraph that has no mark of its own
        const Integer end = Integer(Send(FRichEdit, WM_GETTEXTLENGTH));
        ReplaceRange(FRichEdit, end, end, u"\r\n" + line + u"\r\n");
    }
}

// Removes the line together with its mark, by deleting up to the start of the next line.
void TRichEditStrings::Delete(Integer Index) {
    CheckIndex(Index, GetCount());
    const Integer start = Integer(Send(FRichEdit, EM_HARDLINEINDEX, WPARAM(Index)));
    Integer end = Integer(Send(FRichEdit, EM_HARDLINEINDEX, WPARAM(Index + 1)));
    // The last paragraph has no next one and the index lookup gives a negative value. Then just
    // its text goes, and the mark before it stays as the end of the previous line.
    if (end < 0) end = start + Integer(Send(FRichEdit, EM_HARDLINELENGTH, WPARAM(start)));
    ReplaceRange(FRichEdit, start, end, String());
}

void TRichEditStrings::Clear() { FRichEdit->SetText(String()); }

String TRichEditStrings::GetTextStr() const { return TStrings::GetTextStr(); }

void TRichEditStrings::SetTextStr(const String& Value) {
    FRichEdit->SetText(AdjustLineBreaks(Value, tlbsCRLF));
}

// ---- conversions

Integer TConversion::ConvertReadStream(TStream* Stream, Byte* Buffer, Integer BufSize) {
    // The plain conversion copies bytes unchanged. An override returns the number of bytes it put
    // in Buffer, from 0 to BufSize, and 0 means the end of the input.
    return Integer(Stream->Read(Buffer, BufSize));
}

// An override has to return BufSize once it has taken the whole block, even if it wrote a
// different number of bytes to the stream; the callers treat any other count as a failed write.
Integer TConversion::ConvertWriteStream(TStream* Stream, Byte* Buffer, Integer BufSize) {
    return Integer(Stream->Write(Buffer, BufSize));
}

// The extension is given without its dot, as ConversionFor strips the dot before comparing. Both
// checks come before the list is touched, so a refused registration leaves the earlier one in
// place.
void TCustomRichEdit::RegisterConversionFormat(const String& AExtension, TConversionClass AConversionClass) {
    if (AExtension.empty()) throw EInvalidOperation(u"A conversion format needs a file extension");
    CheckConversionClass(AConversionClass);
    const String ext = AnsiLowerCase(AExtension);
    auto& formats = ConversionFormats();
    // Removing the old entry first keeps one entry per extension, and the latest registration
    // wins.
    std::erase_if(formats, [&](const TConversionFormat& f) { return f.Extension == ext; });
    formats.push_back({ext, AConversionClass});
}

// Returns null for a name without an extension or with an unregistered one, and the file methods
// then use the control's default converter. "Notes.RTF" gives ".RTF", then "rtf", which matches a
// format registered as "Rtf".
TConversionClass TCustomRichEdit::ConversionFor(const String& FileName) {
    String ext = ExtractFileExt(FileName);
    if (ext.empty()) return nullptr;
    ext = AnsiLowerCase(ext.substr(1));
    for (const TConversionFormat& f : ConversionFormats())
        if (f.Extension == ext) return f.Class;
    return nullptr;
}

// Null goes back to the plain TConversion, so that streams and files of unregistered extensions
// still have a class to make a conversion from.
void TCustomRichEdit::SetDefaultConverter(TConversionClass Value) {
    if (!Value) Value = TConversion::StaticClass();
    CheckConversionClass(Value);
    FDefaultConverter = Value;
}

void ResetConversionFormats() { ConversionFormats().clear(); }

// Rich text is streamed straight into the window, converted block by block, and Encoding plays no
// part. Plain text is converted completely first, because decoding needs the whole input: a
// character may lie across two blocks.
void TRichEditStrings::Load(TStream* Stream, TEncoding* Encoding, TConversionClass Conversion) {
    const std::unique_ptr<TConversion> conversion = MakeConversion(Conversion);
    if (FRichEdit->GetPlainText()) {
        // the converted bytes, decoded as a string list decodes a file, then
        // handed over as characters: text that looks like RTF stays text
        TBytesStream bytes;
        Byte block[4096];
        // A result of 0 ends the loop. A negative one doesn't, and so reaches the check inside,
        // which throws.
        while (const Integer n = conversion->ConvertReadStream(Stream, block, Integer(sizeof(block)))) {
            if (n < 0 || n > Integer(sizeof(block))) throw EReadError(u"The conversion read more than it was asked");
            bytes.WriteBuffer(block, n);
        }
        // Writing left the position at the end, and the decoder would find nothing to read from
        // there.
        bytes.SetPosition(0);
        TStringList decoded;
        decoded.LoadFromStream(&bytes, Encoding);
        const String text = AdjustLineBreaks(decoded.GetTextStr(), tlbsCRLF);
        TBytesStream wide;
        // The stream counts bytes and not characters: a text of 3 characters writes 6 bytes.
        wide.WriteBuffer(text.data(), Int64(text.size() * sizeof(Char)));
        wide.SetPosition(0);
        // The conversion has already run over these bytes, so none is named here.
        FRichEdit->StreamIn(&wide, false);
        return;
    }
    FRichEdit->StreamIn(Stream, true, conversion.get());
}

// Mirrors Load: plain text is encoded as a whole and then converted in one call, while rich text
// goes through the window's stream callback and ignores Encoding.
void TRichEditStrings::Save(TStream* Stream, TEncoding* Encoding, TConversionClass Conversion) {
    const std::unique_ptr<TConversion> conversion = MakeConversion(Conversion);
    if (FRichEdit->GetPlainText()) {
        TBytesStream bytes;
        // The base class must be named here. An unqualified call would reach this class's
        // SaveToStream, which calls Save again without end.
        TStrings::SaveToStream(&bytes, Encoding);
        TBytes data = bytes.GetBytes();
        // The byte array may be longer than what was written, so it is cut to the stream's size
        // before it is passed on.
        data.resize(std::size_t(bytes.GetSize()));
        // An empty text makes no call to the conversion. Otherwise the conversion must take the
        // whole block at once.
        if (!data.empty() && conversion->ConvertWriteStream(Stream, data.data(), Integer(data.size())) !=
                                 Integer(data.size()))
            throw EWriteError(u"The rich text could not be written to the stream");
        return;
    }
    FRichEdit->StreamOut(Stream, true, conversion.get());
}

void TRichEditStrings::LoadFromStream(TStream* Stream, TEncoding* Encoding) {
    Load(Stream, Encoding, FRichEdit->GetDefaultConverter());
}

void TRichEditStrings::SaveToStream(TStream* Stream, TEncoding* Encoding) {
    Save(Stream, Encoding, FRichEdit->GetDefaultConverter());
}

void TRichEditStrings::LoadFromFile(const String& FileName, TEncoding* Encoding) {
    TConversionClass conversion = TCustomRichEdit::ConversionFor(FileName);
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    Load(&file, Encoding, conversion ? conversion : FRichEdit->GetDefaultConverter());
}

void TRichEditStrings::SaveToFile(const String& FileName, TEncoding* Encoding) {
    TConversionClass conversion = TCustomRichEdit::ConversionFor(FileName);
    TFileStream file(FileName, fmCreate);
    Save(&file, Encoding, conversion ? conversion : FRichEdit->GetDefaultConverter());
}

// Without a window there is no drawing to hold back. Turning redraw on again doesn't paint what
// changed meanwhile, hence the Refresh.
void TRichEditStrings::SetUpdateState(Boolean Updating) {
    if (!FRichEdit->HandleAllocated()) return;
    SendMessage(FRichEdit->GetHandle(), WM_SETREDRAW, Updating ? 0 : 1, 0);
    if (!Updating) FRichEdit->Refresh();
}

// ---- TTextAttributes

void TTextAttributes::GetFormat(TCharFormat2& Format) const {
    Send(FRichEdit, EM_GETCHARFORMAT, FType == atSelected ? SCF_SELECTION : SCF_DEFAULT,
         reinterpret_cast<LPARAM>(&Format));
}

// The window changes just the members whose bits are in dwMask. The setters therefore fill one
// member and its bit, and the rest of the selection's format stays as it is.
void TTextAttributes::SetFormat(TCharFormat2& Format) {
    Send(FRichEdit, EM_SETCHARFORMAT, FType == atSelected ? SCF_SELECTION : SCF_DEFAULT,
         reinterpret_cast<LPARAM>(&Format));
}

// A font is copied member by member through the setters, and another TTextAttributes in one
// message. Any other source is left to the base class.
void TTextAttributes::Assign(TPersistent* Source) {
    if (auto* font = dynamic_cast<TFont*>(Source)) {
        SetName(font->GetName());
        SetSize(font->GetSize());
        SetStyle(font->GetStyle());
        SetColor(font->GetColor());
        SetCharset(font->GetCharset());
        // The pitch comes after the name because it is sent together with the face. A name set
        // later would send its own pitch field and replace this one.
        SetPitch(font->GetPitch());
        return;
    }
    if (auto* attrs = dynamic_cast<TTextAttributes*>(Source)) {
        TCharFormat2 cf;
        // The window leaves out of dwMask what differs within the source's selection, so the same
        // structure can be sent on as it is.
        attrs->GetFormat(cf);
        // only what the source has throughout
        SetFormat(cf);
        return;
    }
    TPersistent::Assign(Source);
}

TColor TTextAttributes::GetColor() const {
    TCharFormat2 cf;
    GetFormat(cf);
    return (cf.dwEffects & CFE_AUTOCOLOR) ? clWindowText : TColor(cf.crTextColor);
}

// clWindowText stands for the automatic colour in both directions: it sets CFE_AUTOCOLOR here and
// GetColor gives it back for that bit. Other colours are resolved to RGB first, as the window
// knows no system colour constants.
void TTextAttributes::SetColor(TColor Value) {
    TCharFormat2 cf;
    cf.dwMask = CFM_COLOR;
    if (Value == clWindowText) cf.dwEffects = CFE_AUTOCOLOR;
    else cf.crTextColor = ColorToRGB(Value);
    SetFormat(cf);
}

TFontCharset TTextAttributes::GetCharset() const {
    TCharFormat2 cf;
    GetFormat(cf);
    return cf.bCharSet;
}

void TTextAttributes::SetCharset(TFontCharset Value) {
    TCharFormat2 cf;
    cf.dwMask = CFM_CHARSET;
    cf.bCharSet = Value;
    SetFormat(cf);
}

// Reads the answer from dwMask and not from the values. If half the selection is bold, CFM_BOLD is
// clear and caBold is left out, whatever dwEffects says.
TConsistentAttributes TTextAttributes::GetConsistentAttributes() const {
    TCharFormat2 cf;
    GetFormat(cf);
    TConsistentAttributes out;
    const std::pair<DWORD, TConsistentAttribute> map[] = {
        {CFM_BOLD, caBold},       {CFM_COLOR, caColor},         {CFM_FACE, caFace},
        {CFM_ITALIC, caItalic},   {CFM_SIZE, caSize},           {CFM_STRIKEOUT, caStrikeOut},
        {CFM_UNDERLINE, caUnderline}, {CFM_PROTECTED, caProtected}};
    for (const auto& [mask, attr] : map)
        if (cf.dwMask & mask) out.Include(attr);
    return out;
}

namespace {
// The device context of the screen is shared, so it is released at once and just the number is
// kept.
Integer ScreenPixelsPerInch() {
    HDC dc = GetDC(nullptr);
    const Integer ppi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return ppi;
}
} // namespace

// Points to pixels: at 96 pixels per inch a size of 12 gives 12 * 96 / 72 = 16.
Integer TTextAttributes::GetHeight() const { return MulDiv(GetSize(), ScreenPixelsPerInch(), 72); }

// Sizes are whole points, so a height may not read back as it was set: 14 pixels at 96 per inch
// would be 10.5 points. The result must also pass the range check in SetSize.
void TTextAttributes::SetHeight(Integer Value) { SetSize(MulDiv(Value, 72, ScreenPixelsPerInch())); }

TFontName TTextAttributes::GetName() const {
    TCharFormat2 cf;
    GetFormat(cf);
    return String(cf.szFaceName);
}

// The longest name is one character short of the array, which leaves room for the terminating
// null. The copy below writes no null itself and relies on cf starting out zeroed.
void TTextAttributes::SetName(const TFontName& Value) {
    if (Value.size() >= std::size_t(LF_FACESIZE)) throw EConvertError(u"A font name has at most 31 characters");
    TCharFormat2 cf;
    cf.dwMask = CFM_FACE;
    std::copy(Value.begin(), Value.end(), cf.szFaceName);
    SetFormat(cf);
}

TFontPitch TTextAttributes::GetPitch() const {
    TCharFormat2 cf;
    GetFormat(cf);
    // The low two bits hold the pitch and the bits above them the font family, which is masked
    // off.
    switch (cf.bPitchAndFamily & 3) {
    case 1: return fpFixed;
    case 2: return fpVariable;
    default: return fpDefault;
    }
}

// Reads the current format first, because the face has to be sent along and would otherwise be
// replaced by an empty name.
void TTextAttributes::SetPitch(TFontPitch Value) {
    TCharFormat2 cf;
    GetFormat(cf);
    const Byte pitch = Value == fpFixed ? 1 : Value == fpVariable ? 2 : 0;
    TCharFormat2 set;
    // the pitch travels with the face
    set.dwMask = CFM_FACE;
    std::copy(std::begin(cf.szFaceName), std::end(cf.szFaceName), set.szFaceName);
    // Keeps the family and swaps the pitch: 0x22 set to fixed becomes 0x20 | 1 = 0x21.
    set.bPitchAndFamily = Byte((cf.bPitchAndFamily & ~3) | pitch);
    SetFormat(set);
}

bool TTextAttributes::GetProtected() const {
    TCharFormat2 cf;
    GetFormat(cf);
    return (cf.dwEffects & CFE_PROTECTED) != 0;
}

// The bit is in dwMask either way. With dwEffects left at 0 the window takes the protection off.
void TTextAttributes::SetProtected(bool Value) {
    TCharFormat2 cf;
    cf.dwMask = CFM_PROTECTED;
    cf.dwEffects = Value ? CFE_PROTECTED : 0;
    SetFormat(cf);
}

// The window measures in twips, 20 to the point. Half points are cut off, so 210 twips read as 10.
Integer TTextAttributes::GetSize() const {
    TCharFormat2 cf;
    GetFormat(cf);
    return cf.yHeight / 20;
}

void TTextAttributes::SetSize(Integer Value) {
    if (Value <= 0 || Value > 1638) throw EConvertError(u"A font size is from 1 to 1638 points");
    TCharFormat2 cf;
    cf.dwMask = CFM_SIZE;
    cf.yHeight = Value * 20;
    SetFormat(cf);
}

TFontStyles TTextAttributes::GetStyle() const {
    TCharFormat2 cf;
    GetFormat(cf);
    TFontStyles out;
    if (cf.dwEffects & CFE_BOLD) out.Include(fsBold);
    if (cf.dwEffects & CFE_ITALIC) out.Include(fsItalic);
    if (cf.dwEffects & CFE_UNDERLINE) out.Include(fsUnderline);
    if (cf.dwEffects & CFE_STRIKEOUT) out.Include(fsStrikeOut);
    return out;
}

// All four bits are in the mask, so a style missing from Value is switched off and not left alone.
// Setting just fsBold clears italic, underline and strikeout.
void TTextAttributes::SetStyle(TFontStyles Value) {
    TCharFormat2 cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    if (Value.Contains(fsBold)) cf.dwEffects |= CFE_BOLD;
    if (Value.Contains(fsItalic)) cf.dwEffects |= CFE_ITALIC;
    if (Value.Contains(fsUnderline)) cf.dwEffects |= CFE_UNDERLINE;
    if (Value.Contains(fsStrikeOut)) cf.dwEffects |= CFE_STRIKEOUT;
    SetFormat(cf);
}

// ---- TParaAttributes

namespace {
constexpr Integer kTwipsPerPoint = 20;
}

void TParaAttributes::GetFormat(TParaFormat2& Format) const {
    Send(FRichEdit, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&Format));
}

void TParaAttributes::SetFormat(TParaFormat2& Format) {
    Send(FRichEdit, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&Format));
}

// Copies what the source's paragraphs have in common, in a single message.
void TParaAttributes::Assign(TPersistent* Source) {
    auto* other = dynamic_cast<TParaAttributes*>(Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    TParaFormat2 pf;
    other->GetFormat(pf);
    // Keeps the members that PFM_ALL covers and drops any further bits the window reported.
    pf.dwMask &= PFM_ALL;
    SetFormat(pf);
}

// Anything but right or centred, justified text included, reads as left.
TAlignment TParaAttributes::GetAlignment() const {
    TParaFormat2 pf;
    GetFormat(pf);
    switch (pf.wAlignment) {
    case PFA_RIGHT: return taRightJustify;
    case PFA_CENTER: return taCenter;
    default: return taLeftJustify;
    }
}

void TParaAttributes::SetAlignment(TAlignment Value) {
    TParaFormat2 pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = Value == taRightJustify ? PFA_RIGHT : Value == taCenter ? PFA_CENTER : PFA_LEFT;
    SetFormat(pf);
}

Integer TParaAttributes::GetFirstIndent() const {
    TParaFormat2 pf;
    GetFormat(pf);
    return pf.dxStartIndent / kTwipsPerPoint;
}

// Indents are in points here and in twips in the window: 36 becomes 720. PFM_STARTINDENT sets the
// value outright, while PFM_OFFSETINDENT would add it to the present indent.
void TParaAttributes::SetFirstIndent(Integer Value) {
    TParaFormat2 pf;
    pf.dwMask = PFM_STARTINDENT;
    pf.dxStartIndent = Value * kTwipsPerPoint;
    SetFormat(pf);
}

Integer TParaAttributes::GetLeftIndent() const {
    TParaFormat2 pf;
    GetFormat(pf);
    return pf.dxOffset / kTwipsPerPoint;
}

// This is the offset of the second and later lines from the first line, not from the margin. With
// a first indent of 10 and a left indent of 20, the later lines start at 30.
void TParaAttributes::SetLeftIndent(Integer Value) {
    TParaFormat2 pf;
    pf.dwMask = PFM_OFFSET;
    pf.dxOffset = Value * kTwipsPerPoint;
    SetFormat(pf);
}

Integer TParaAttributes::GetRightIndent() const {
    TParaFormat2 pf;
    GetFormat(pf);
    return pf.dxRightIndent / kTwipsPerPoint;
}

void TParaAttributes::SetRightIndent(Integer Value) {
    TParaFormat2 pf;
    pf.dwMask = PFM_RIGHTINDENT;
    pf.dxRightIndent = Value * kTwipsPerPoint;
    SetFormat(pf);
}

// Only bullets have a value here; a paragraph with any other kind of numbering reads as nsNone.
TNumberingStyle TParaAttributes::GetNumbering() const {
    TParaFormat2 pf;
    GetFormat(pf);
    return pf.wNumbering == PFN_BULLET ? nsBullet : nsNone;
}

void TParaAttributes::SetNumbering(TNumberingStyle Value) {
    TParaFormat2 pf;
    pf.dwMask = PFM_NUMBERING;
    pf.wNumbering = Value == nsBullet ? PFN_BULLET : 0;
    SetFormat(pf);
}

Integer TParaAttributes::GetTab(Byte Index) const {
    if (Index >= MAX_TAB_STOPS) throw ERangeError(u"A tab stop index is from 0 to 31");
    TParaFormat2 pf;
    GetFormat(pf);
    return pf.rgxTabs[Index] / kTwipsPerPoint;
}

// PFM_TABSTOPS replaces the whole list of stops, so the present list is read, changed in one place
// and sent back. An index past the end raises the count: with 1 stop, setting index 3 makes it 4.
void TParaAttributes::SetTab(Byte Index, Integer Value) {
    if (Index >= MAX_TAB_STOPS) throw ERangeError(u"A tab stop index is from 0 to 31");
    TParaFormat2 pf;
    GetFormat(pf);
    // The mask filled in by GetFormat is overwritten, so that the tabs alone are sent and not the
    // other members read with them.
    pf.dwMask = PFM_TABSTOPS;
    if (pf.cTabCount <= Index) pf.cTabCount = SHORT(Index + 1);
    pf.rgxTabs[Index] = Value * kTwipsPerPoint;
    SetFormat(pf);
}

Integer TParaAttributes::GetTabCount() const {
    TParaFormat2 pf;
    GetFormat(pf);
    return pf.cTabCount;
}

// Lowering the count drops stops from the end. Raising it repeats the last stop: one stop at 720
// twips raised to 3 gives 720, 720, 720, and the first stop of an empty list is 0.
void TParaAttributes::SetTabCount(Integer Value) {
    if (Value < 0 || Value > MAX_TAB_STOPS) throw ERangeError(u"A paragraph has from 0 to 32 tab stops");
    TParaFormat2 pf;
    GetFormat(pf);
    pf.dwMask = PFM_TABSTOPS;
    // new stops start where the last kept one is, so they stay in order
    for (Integer i = pf.cTabCount; i < Value; ++i) pf.rgxTabs[i] = i > 0 ? pf.rgxTabs[i - 1] : 0;
    pf.cTabCount = SHORT(Value);
    SetFormat(pf);
}

// ---- TCustomRichEdit

VELMORA_PUBLISHED(TCustomRichEdit) {
    r.Property(u"Lines", &TCustomRichEdit::GetLines, &TCustomRichEdit::SetLines).Public();
    r.Property(u"PlainText", &TCustomRichEdit::GetPlainText, &TCustomRichEdit::SetPlainText).Default(false).Public();
    r.Property(u"ScrollBars", &TCustomRichEdit::GetScrollBars, &TCustomRichEdit::SetScrollBars)
        .Default(ssNone)
        .Public();
    r.Property(u"WantReturns", &TCustomRichEdit::GetWantReturns, &TCustomRichEdit::SetWantReturns)
        .Default(true)
        .Public();
    r.Property(u"WantTabs", &TCustomRichEdit::GetWantTabs, &TCustomRichEdit::SetWantTabs).Default(false).Public();
    r.Property(u"WordWrap", &TCustomRichEdit::GetWordWrap, &TCustomRichEdit::SetWordWrap).Default(true).Public();
    r.Property(u"HideScrollBars", &TCustomRichEdit::GetHideScrollBars, &TCustomRichEdit::SetHideScrollBars)
        .Default(true)
        .Public();
}

VELMORA_MESSAGES(TCustomRichEdit) {
    m.On(WM_GETDLGCODE, &TCustomRichEdit::WMGetDlgCode);
    m.On(CN_NOTIFY, &TCustomRichEdit::CNNotify);
    m.On(WM_PAINT, &TCustomRichEdit::WMPaint);
    m.On(CM_COLORCHANGED, &TCustomRichEdit::CMColorChanged);
    m.On(CM_FONTCHANGED, &TCustomRichEdit::CMFontChanged);
    m.On(CM_STYLECHANGED, &TCustomRichEdit::CMStyleChanged);
}

VELMORA_PUBLISHED(TRichEdit) { PublishRichEditMembers(r); }

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner)
    : TCustomEdit(AOwner), FDefaultConverter(TConversion::StaticClass()) {
    // These helpers belong to the control and point back to it, so none of them may be used after
    // it is gone.
    FLines = std::make_unique<TRichEditStrings>(this);
    FSelAttributes = std::make_unique<TTextAttributes>(this, atSelected);
    FDefAttributes = std::make_unique<TTextAttributes>(this, atDefaultText);
    FParagraph = std::make_unique<TParaAttributes>(this);
    SetAutoSize(false);
    SetBounds(FLeft, FTop, 185, 89);
}

TCustomRichEdit::~TCustomRichEdit() = default;

void TCustomRichEdit::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    CreateSubClass(Params, u"RICHEDIT50W");
    // Cleared first and set again below when word wrap is off, so the result depends on FWordWrap
    // alone and not on what the base class chose.
    Params.Style &= ~DWORD(ES_AUTOHSCROLL);
    Params.Style |= ES_MULTILINE;
    if (!FWordWrap) Params.Style |= ES_AUTOHSCROLL;
    if (FWantReturns) Params.Style |= ES_WANTRETURN;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
    if (FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
    // Bars that aren't needed are shown disabled instead of being hidden.
    if (!FHideScrollBars) Params.Style |= ES_DISABLENOSCROLL;
}

// The order matters: the event mask, default format and background are set first, and then the
// text saved by DestroyWnd is streamed in over them with its own formats.
void TCustomRichEdit::CreateWnd() {
    TCustomEdit::CreateWnd();
    // A line width of 1 with no device is the rich edit window's way of turning wrapping off.
    if (!FWordWrap) SendMessage(FHandle, EM_SETTARGETDEVICE, 0, 1);
    // The window sends these notifications only when asked. Without the mask CNNotify would see no
    // selection change, protected edit or resize request.
    SendMessage(FHandle, EM_SETEVENTMASK, 0,
                LPARAM(ENM_CHANGE | ENM_SELCHANGE | ENM_PROTECTED | ENM_REQUESTRESIZE));
    // text typed into an empty control, or loaded as plain text, takes the font
    FDefAttributes->Assign(GetFont());
    SendBackColor();
    if (FMemStream) {
        // the text of the window before, with its formats
        std::unique_ptr<TMemoryStream> saved = std::move(FMemStream);
        // DestroyWnd left the position at the end of the RTF.
        saved->SetPosition(0);
        // Loading the text is not an edit by the user, so the modified flag is read before it and
        // put back after.
        const bool modified = GetModified();
        StreamIn(saved.get(), true);
        SetModified(modified);
    }
}

// A window that is being recreated has its content saved as RTF, which CreateWnd reads back. A
// control that is itself being destroyed needs no copy.
void TCustomRichEdit::DestroyWnd() {
    if (FHandle && !FComponentState.Contains(csDestroying)) {
        auto saved = std::make_unique<TMemoryStream>();
        StreamOut(saved.get(), true);
        // Read while the window still exists, and stored again once it is gone, for CreateWnd to
        // pick up.
        const bool modified = GetModified();
        // FMemStream is set only after the stream was written in full. If StreamOut throws, the
        // window and its text are still there.
        FMemStream = std::move(saved);
        TCustomEdit::DestroyWnd();
        // the saved RTF brings the text back; the plain copy would only be read over
        SetModified(modified);
        return;
    }
    TCustomEdit::DestroyWnd();
}

void TCustomRichEdit::StreamOut(TStream* Stream, bool Rtf, TConversion* Conversion) {
    // The cookie can live on the stack because the message returns only when the whole transfer is
    // over.
    TStreamCookie cookie{Stream, Conversion};
    TEditStream es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&cookie);
    es.pfnCallback = &StreamWriter;
    Send(this, EM_STREAMOUT, Rtf ? SF_RTF : SF_TEXT, reinterpret_cast<LPARAM>(&es));
    if (es.dwError != 0) throw EWriteError(u"The rich text could not be written to the stream");
}

void TCustomRichEdit::StreamIn(TStream* Stream, bool Rtf, TConversion* Conversion) {
    TStreamCookie cookie{Stream, Conversion};
    TEditStream es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&cookie);
    es.pfnCallback = &StreamReader;
    // SF_UNICODE belongs to the plain text case alone: there the stream holds 16-bit characters,
    // as TRichEditStrings::Load prepares them.
    Send(this, EM_STREAMIN, Rtf ? SF_RTF : SF_TEXT | SF_UNICODE, reinterpret_cast<LPARAM>(&es));
    if (es.dwError == ERROR_INVALID_RTF) throw EReadError(u"The stream holds broken rich text");
    if (es.dwError != 0) throw EReadError(u"The rich text could not be read from the stream");
}

void TCustomRichEdit::DoSetMaxLength(Integer Value) {
    // 0 is no limit of the control's own: the window's largest
    if (FHandle) SendMessage(FHandle, EM_EXLIMITTEXT, 0, LPARAM(Value ? Value : 0x7FFFFFFF));
}

// Scroll bars are window styles that CreateParams reads, so the window has to be made again. That
// takes the whole text through RTF and back, which the early return avoids when nothing changes.
void TCustomRichEdit::SetScrollBars(TScrollStyle Value) {
    if (FScrollBars == Value) return;
    FScrollBars = Value;
    RecreateWnd();
}

void TCustomRichEdit::SetHideScrollBars(bool Value) {
    if (FHideScrollBars == Value) return;
    FHideScrollBars = Value;
    RecreateWnd();
}

void TCustomRichEdit::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    RecreateWnd();
}

void TCustomRichEdit::KeyPress(Char& Key) {
    // The key handler may free the control. After it, no member is touched until the guard has
    // been asked.
    TControlGuard alive(this);
    TCustomEdit::KeyPress(Key);
    if (!alive) return;
    // A key set to 0 is swallowed, so the window inserts no line break or tab where the control
    // doesn't want them.
    if ((Key == Char(VK_RETURN) && !FWantReturns) || (Key == Char(VK_TAB) && !FWantTabs)) Key = 0;
}

void TCustomRichEdit::SendBackColor() {
    if (!FHandle) return;
    // Remembers the style the colour was sent under. WMPaint compares against it and so sends the
    // colour again once per change of style, not at each paint.
    FColorStyle = StyleServices();
    SendMessage(FHandle, EM_SETBKGNDCOLOR, 0, LPARAM(ColorToRGB(GetColor())));
}

void TCustomRichEdit::WMPaint(TMessage& Message) {
    // another style may have come since: its colours, before the paint
    if (FColorStyle != StyleServices()) SendBackColor();
    VELMORA_INHERITED_MESSAGE(Message);
}

void TCustomRichEdit::CMColorChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    SendBackColor();
}

void TCustomRichEdit::CMFontChanged(TMessage& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    // a new font is the default format from now on, as at the window's making
    if (alive && FHandle) FDefAttributes->Assign(GetFont());
}

void TCustomRichEdit::CMStyleChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    SendBackColor();
}

// SendBackColor sends the control's own colour, and this swaps in the style's colour before the
// message goes on, with a separate one for a disabled control. When the style doesn't draw the
// client area, the message passes unchanged.
void TRichEditStyleHook::WndProc(TMessage& Message) {
    if (Message.Msg == EM_SETBKGNDCOLOR && StylesPart(seClient)) {
        const TWinControl* c = Control();
        Message.WParam = 0;
        Message.LParam = LPARAM(ColorToRGB(
            StyleServices()->GetStyleColor(c && !c->GetEnabled() ? scEditDisabled : scEdit)));
    }
    TEditStyleHook::WndProc(Message);
}

void TCustomRichEdit::WMGetDlgCode(TMessage& Message) {
    // The inherited answer comes first, because the lines below add to it or take from it.
    VELMORA_INHERITED_MESSAGE(Message);
    if (FWantTabs) Message.Result |= DLGC_WANTTAB;
    else Message.Result &= ~DLGC_WANTTAB;
    // Without this bit a dialog gets the Enter key for its default button.
    if (!FWantReturns) Message.Result &= ~DLGC_WANTALLKEYS;
}

// Length runs from StartPos: 10 and 5 search the characters from 10 up to 15. The result is the
// position of the match, or -1 when there is none.
Integer TCustomRichEdit::FindText(const String& SearchStr, Integer StartPos, Integer Length, TSearchTypes Options) {
    if (StartPos < 0 || Length < 0) throw ERangeError(u"A search range starts and runs at 0 or more");
    TFindTextEx find;
    find.chrg = {StartPos, StartPos + Length};
    find.lpstrText = SearchStr.c_str();
    // Without FR_DOWN the window would search backwards.
    WPARAM flags = FR_DOWN;
    if (Options.Contains(stWholeWord)) flags |= FR_WHOLEWORD;
    if (Options.Contains(stMatchCase)) flags |= FR_MATCHCASE;
    return Integer(Send(this, EM_FINDTEXTEX, flags, reinterpret_cast<LPARAM>(&find)));
}

void TCustomRichEdit::SelectionChange() {
    if (OnSelectionChange) OnSelectionChange(this);
}

void TCustomRichEdit::RequestSize(const TRect& Rect) {
    if (OnResizeRequest) OnResizeRequest(this, Rect);
}

// Starts from a refusal, so protected text stays unchanged unless a handler sets allow to true.
bool TCustomRichEdit::ProtectChange(Integer StartPos, Integer EndPos) {
    bool allow = false;
    if (OnProtectChange) OnProtectChange(this, StartPos, EndPos, allow);
    return allow;
}

// The notification code decides which larger structure the header begins, so each cast is valid in
// its own case only.
void TCustomRichEdit::CNNotify(TMessage& Message) {
    const auto* hdr = reinterpret_cast<const TNMHdr*>(Message.LParam);
    if (!hdr) return;
    switch (hdr->code) {
    case EN_SELCHANGE: SelectionChange(); break;
    case EN_REQUESTRESIZE: RequestSize(reinterpret_cast<const TReqResize*>(hdr)->rc); break;
    case EN_PROTECTED: {
        const auto* p = reinterpret_cast<const TENProtected*>(hdr);
        // The window reads the result the other way round: 0 lets the edit through and 1 stops it.
        Message.Result = ProtectChange(p->chrg.cpMin, p->chrg.cpMax) ? 0 : 1;
        break;
    }
    default: break;
    }
}

VELMORA_INITIALIZATION(richedit, 420) {
    RegisterClasses({TRichEdit::StaticClass()});
    TCustomStyleEngine::RegisterStyleHook(TCustomRichEdit::StaticClass(), TRichEditStyleHook::StaticClass());
}

VELMORA_FINALIZATION(richedit) {
    // Has to name the same pair of classes as the registration above.
    TCustomStyleEngine::UnRegisterStyleHook(TCustomRichEdit::StaticClass(), TRichEditStyleHook::StaticClass());
}

} // namespace velmora

// TkxCustomRichEdit's formatting and searching: paragraph formats with
// bullets and numbering, character formats and highlight, RTF and pictures
// put into the selection, measurement units, the clipboard and undo
// queries, and the find and replace dialogs with their wrap-around search.
#include "richedit/kxriched.h"
#include "richedit/kxriched_internal.h"
#include "richedit/kxrchdlg.h"
#include "richedit/kxrichtb.h"

#include "foundation/kxintl.h"
#include "platform/controls/commondialogs.h"
#include "platform/controls/dialogs.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/streams.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora {

using kxriched_detail::TScopedValue;

namespace {

LRESULT Send(TkxCustomRichEdit* Edit, UINT Msg, WPARAM wp = 0, LPARAM lp = 0) {
    return SendMessage(Edit->GetHandle(), Msg, wp, lp);
}

constexpr Double kCentimetresPerInch = 2.537;
constexpr Integer kTwipsPerInch = 1440;

DWORD EffectOf(TFontStyle Attr) {
    switch (Attr) {
    case fsBold: return CFE_BOLD;
    case fsItalic: return CFE_ITALIC;
    case fsUnderline: return CFE_UNDERLINE;
    case fsStrikeOut: return CFE_STRIKEOUT;
    }
    return 0;
}

// The stream's bytes as text: by their byte-order mark, else as UTF-8.
String BytesText(TBytesStream& Stream) {
    TBytes bytes = Stream.GetBytes();
    bytes.resize(std::size_t(Stream.GetSize()));
    TEncoding* encoding = nullptr;
    const Integer mark = TEncoding::GetBufferEncoding(bytes, encoding, TEncoding::UTF8());
    return encoding->GetString(bytes, mark, Integer(bytes.size()) - mark);
}

} // namespace

// ---- paragraph format

void TkxCustomRichEdit::GetParaFormat(TkxParaFormat2& Format) {
    Format = TkxParaFormat2();
    if (FRichEditVersion < 2) Format.cbSize = sizeof(TParaFormat);
    if (HandleAllocated()) Send(this, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&Format));
}

void TkxCustomRichEdit::GetParaIndent(Integer& LeftIndent, Integer& RightIndent, Integer& FirstIndent) {
    LeftIndent = RightIndent = FirstIndent = 0;
    if (!HandleAllocated()) return;
    TParaFormat basic;
    Send(this, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&basic));
    LeftIndent = basic.dxOffset;
    RightIndent = basic.dxRightIndent;
    FirstIndent = basic.dxStartIndent;
}

void TkxCustomRichEdit::SetParaFormat(TkxRichEditParaOptions Options, const String& Alignment, Boolean BulletStyle,
                                      Integer LeftIndent, Integer RightIndent, Integer FirstLineIndent,
                                      Integer TabCount, const Integer* TabArray, Integer SpaceBefore,
                                      Integer SpaceAfter, Integer LineSpacing, Integer LineSpacingRule) {
    BeginEditing();
    TkxParaFormat2 pf;
    if (FRichEditVersion < 2) pf.cbSize = sizeof(TParaFormat);
    static constexpr std::pair<TkxRichEditParaOption, DWORD> kMasks[] = {
        {rpoAlignment, PFM_ALIGNMENT},      {rpoBullet, PFM_NUMBERING},         {rpoLeftIndent, PFM_OFFSET},
        {rpoRightIndent, PFM_RIGHTINDENT},  {rpoFirstLineIndent, PFM_STARTINDENT}, {rpoTabs, PFM_TABSTOPS},
        {rpoSpaceBefore, PFM_SPACEBEFORE},  {rpoSpaceAfter, PFM_SPACEAFTER},    {rpoLineSpacing, PFM_LINESPACING}};
    for (const auto& [option, mask] : kMasks)
        if (Options.Contains(option)) pf.dwMask |= mask;
    pf.wNumbering = BulletStyle ? PFN_BULLET : 0;
    pf.dxStartIndent = FirstLineIndent;
    pf.dxRightIndent = RightIndent;
    pf.dxOffset = LeftIndent;
    pf.dySpaceBefore = SpaceBefore;
    pf.dySpaceAfter = SpaceAfter;
    if (LineSpacingRule == 1 || LineSpacingRule == 2) {
        // one and a half, double: in twentieths of a line
        pf.bLineSpacingRule = 5;
        pf.dyLineSpacing = LineSpacingRule == 1 ? 30 : 40;
    } else {
        pf.bLineSpacingRule = Byte(LineSpacingRule);
        pf.dyLineSpacing = LineSpacing;
    }
    TkxRichEditParagraphDlg* texts = kxInternational->GetRichEdit()->GetParagraphDialog();
    if (Alignment == texts->GetAlignLeft()) pf.wAlignment = PFA_LEFT;
    else if (Alignment == texts->GetAlignRight()) pf.wAlignment = PFA_RIGHT;
    else if (Alignment == texts->GetAlignJustify()) pf.wAlignment = PFA_JUSTIFY;
    else pf.wAlignment = PFA_CENTER;
    if (Options.Contains(rpoTabs)) {
        const Integer count = TabArray ? std::clamp(TabCount, 0, MAX_TAB_STOPS) : 0;
        pf.cTabCount = SHORT(count);
        for (Integer i = 0; i < count; ++i) pf.rgxTabs[i] = TabArray[i];
    }
    Send(this, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
}

void TkxCustomRichEdit::SetBullet(Boolean Value) {
    BeginEditing();
    if (Value) {
        SetNumbering(renBullet);
        SetParaFormat(TkxRichEditParaOptions{rpoBullet, rpoLeftIndent}, String(), true,
                      FBulletIndent != 0 ? FBulletIndent : 720, 0, 0, 0, nullptr, 0, 0, 0, 0);
    } else if (FRichEditVersion < 2) {
        // the basic record has no numbering kinds: the bullet goes by itself
        SetParaFormat(TkxRichEditParaOptions{rpoBullet, rpoLeftIndent}, String(), false, 0, 0, 0, 0, nullptr, 0, 0,
                      0, 0);
    } else {
        SetNumbering(renNone);
    }
}

TkxRichEditNumberingLetter TkxCustomRichEdit::GetNumbering() {
    if (FRichEditVersion <= 1) return renNone;
    TkxParaFormat2 pf;
    GetParaFormat(pf);
    if (!(pf.dwMask & PFM_NUMBERING) || pf.wNumbering > PFN_CHARSEQUENCE) return renNone;
    return TkxRichEditNumberingLetter(pf.wNumbering);
}

void TkxCustomRichEdit::SetNumbering(TkxRichEditNumberingLetter Value) {
    const TkxRichEditNumberingLetter now = GetNumbering();
    if (Value == now || FRichEditVersion < 2) return;
    TkxParaFormat2 pf;
    GetParaFormat(pf);
    DWORD mask = PFM_NUMBERING | PFM_OFFSET;
    if (Value > renBullet) mask |= PFM_NUMBERINGSTYLE;
    if (Value == renNone) {
        pf.wNumbering = 0;
        pf.dxOffset = 0;
        pf.wNumberingStyle = 0;
    } else if (now == renNone || now == renBullet) {
        if (Value > renBullet) {
            mask |= PFM_NUMBERINGSTART;
            pf.wNumberingStart = 1;
            if (FBulletIndent == 0) FBulletIndent = 360;
        }
        pf.wNumbering = Word(Value);
        if (FBulletIndent > 0) pf.dxOffset = FBulletIndent;
        pf.wNumberingStyle = FNumberingStyle;
    } else {
        // from one numbered kind to another: the kind changes, the
        // paragraph keeps its indent, style and start
        pf.wNumbering = Word(Value);
    }
    pf.dwMask = mask;
    Send(this, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
}

void TkxCustomRichEdit::SetBulletIndent(Integer Value) {
    if (Value < 0) return;
    FBulletIndent = Value;
    if (HandleAllocated() && GetNumbering() == renBullet) SetBullet(true);
}

void TkxCustomRichEdit::SetNumberingStyle(Word Value) {
    FNumberingStyle = Value;
    if (!HandleAllocated()) return;
    const TkxRichEditNumberingLetter numbering = GetNumbering();
    if (numbering == renBullet) {
        SetBullet(true);
    } else if (numbering > renBullet) {
        TkxParaFormat2 pf;
        GetParaFormat(pf);
        pf.dwMask = PFM_NUMBERING | PFM_NUMBERINGSTYLE | PFM_OFFSET | PFM_NUMBERINGSTART;
        pf.wNumbering = Word(numbering);
        pf.wNumberingStyle = Value;
        if (FBulletIndent > 0) pf.dxOffset = FBulletIndent;
        pf.wNumberingStart = 1;
        Send(this, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
    }
}

Integer TkxCustomRichEdit::GetSelectionIndent() {
    HandleNeeded();
    Integer left = 0, right = 0, first = 0;
    GetParaIndent(left, right, first);
    return TwipsToPixels(first);
}

void TkxCustomRichEdit::SetSelectionIndent(Integer Pixels) {
    SetParaFormat(TkxRichEditParaOptions{rpoFirstLineIndent}, String(), false, 0, 0, PixelsToTwips(Pixels), 0,
                  nullptr, 0, 0, 0, 0);
}

Integer TkxCustomRichEdit::GetSelectionHangingIndent() {
    HandleNeeded();
    Integer left = 0, right = 0, first = 0;
    GetParaIndent(left, right, first);
    return TwipsToPixels(left);
}

void TkxCustomRichEdit::SetSelectionHangingIndent(Integer Pixels) {
    SetParaFormat(TkxRichEditParaOptions{rpoLeftIndent}, String(), false, PixelsToTwips(Pixels), 0, 0, 0, nullptr,
                  0, 0, 0, 0);
}

Integer TkxCustomRichEdit::GetSelectionRightIndent() {
    HandleNeeded();
    Integer left = 0, right = 0, first = 0;
    GetParaIndent(left, right, first);
    return TwipsToPixels(right);
}

void TkxCustomRichEdit::SetSelectionRightIndent(Integer Pixels) {
    SetParaFormat(TkxRichEditParaOptions{rpoRightIndent}, String(), false, 0, PixelsToTwips(Pixels), 0, 0, nullptr,
                  0, 0, 0, 0);
}

void TkxCustomRichEdit::ExecuteParagraphDialog() {
    if (kxRichEditWindowHooks().ParagraphDialog) kxRichEditWindowHooks().ParagraphDialog(this);
    else kxRichEditParagraphDlg(this);
}

void TkxCustomRichEdit::ExecuteTabDialog() {
    if (kxRichEditWindowHooks().TabDialog) kxRichEditWindowHooks().TabDialog(this);
    else kxRichTabDlg(this);
}

// ---- character format

void TkxCustomRichEdit::SetRichEditFontAttributes(const String& FontName, Integer FontSize, TFontStyles FontStyle,
                                                  TColor FontColor) {
    TkxCharFormat2 cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_CHARSET | CFM_FACE | CFM_SIZE;
    if (FontColor != clNone) cf.dwMask |= CFM_COLOR;
    for (TFontStyle style : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
        if (FontStyle.Contains(style)) cf.dwEffects |= EffectOf(style);
    const std::size_t face = std::min<std::size_t>(FontName.size(), LF_FACESIZE - 1);
    std::copy_n(FontName.data(), face, cf.szFaceName);
    cf.bCharSet = GetCharSetOfFontName(FontName);
    if (FontColor != clNone) cf.crTextColor = COLORREF(ColorToRGB(FontColor));
    cf.yHeight = FontSize * 20;
    Send(this, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

void TkxCustomRichEdit::SetStyleAttribute(TFontStyle Attr, Boolean AttrOn) {
    const DWORD bit = EffectOf(Attr);
    TkxCharFormat2 cf;
    Send(this, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    cf.dwMask = bit;
    if (AttrOn) cf.dwEffects |= bit;
    else cf.dwEffects &= ~bit;
    Send(this, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

void TkxCustomRichEdit::SetBold(Boolean Value) {
    BeginEditing();
    SetStyleAttribute(fsBold, Value);
}

void TkxCustomRichEdit::SetItalic(Boolean Value) {
    BeginEditing();
    SetStyleAttribute(fsItalic, Value);
}

void TkxCustomRichEdit::SetUnderline(Boolean Value) {
    BeginEditing();
    SetStyleAttribute(fsUnderline, Value);
}

void TkxCustomRichEdit::ExecuteFontDialog() {
    if (!FFontDialog) return;
    TTextAttributes* sel = GetSelAttributes();
    const TColor oldColor = sel->GetColor();
    TFont* font = FFontDialog->GetFont();
    font->SetName(sel->GetName());
    font->SetStyle(sel->GetStyle());
    font->SetColor(oldColor);
    font->SetSize(sel->GetSize());
    font->SetPitch(sel->GetPitch());
    TFontDialogOptions options = FFontDialog->GetOptions();
    if (EffectiveEditWidth() == rewPrinterSize) options.Include(fdWysiwyg);
    else options.Exclude(fdWysiwyg);
    FFontDialog->SetOptions(options);
    if (!FFontDialog->Execute()) return;
    BeginEditing();
    // the same colour: the selection keeps each character's own
    const TColor color = font->GetColor() == oldColor ? clNone : font->GetColor();
    SetRichEditFontAttributes(font->GetName(), font->GetSize(), font->GetStyle(), color);
}

Byte TkxCustomRichEdit::GetCharSetOfFontName(const String& FaceName) {
    if (PatchOn(4) || !Screen) return Byte(GetFont()->GetCharset());
    // this platform's screen fonts are Unicode faces of one character set
    TStrings* fonts = Screen->GetFonts();
    for (Integer i = 0; fonts && i < fonts->GetCount(); ++i)
        if (CompareText(fonts->Get(i), FaceName) == 0) return Byte(ANSI_CHARSET);
    return Byte(GetFont()->GetCharset());
}

void TkxCustomRichEdit::AssignDefaultFont() {
    if (!HandleAllocated()) return;
    TTextAttributes* def = GetDefAttributes();
    TFont* font = GetFont();
    if (def->GetName() != font->GetName()) def->SetName(font->GetName());
    if (def->GetSize() != font->GetSize()) def->SetSize(font->GetSize());
    if (def->GetStyle() != font->GetStyle()) def->SetStyle(font->GetStyle());
    if (def->GetColor() != font->GetColor()) def->SetColor(font->GetColor());
    if (def->GetCharset() != font->GetCharset()) def->SetCharset(font->GetCharset());
    if (def->GetPitch() != font->GetPitch()) def->SetPitch(font->GetPitch());
}

// ---- highlight

void TkxCustomRichEdit::SetTextBackgroundColor(TColor BackColor) {
    BeginEditing();
    if (BackColor == TColor(-1)) {
        ClearSelectedBackgroundColor();
        BackColor = GetColor();
    }
    if (FRichEditVersion < 2) return;
    TkxCharFormat2 cf;
    cf.dwMask = CFM_BACKCOLOR;
    cf.crBackColor = COLORREF(ColorToRGB(BackColor));
    Send(this, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    SetSelLength(0);
}

TColor TkxCustomRichEdit::GetTextBackgroundColor() {
    if (FRichEditVersion < 2 || !HandleAllocated()) return ColorToRGB(GetColor());
    TkxCharFormat2 cf;
    Send(this, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    // no highlight: the control's own colour shows
    if (cf.dwEffects & CFE_AUTOBACKCOLOR) return ColorToRGB(GetColor());
    return TColor(cf.crBackColor);
}

void TkxCustomRichEdit::ClearSelectedBackgroundColor() {
    TBytesStream stream;
    GetRTFSelection(&stream);
    TBytes bytes = stream.GetBytes();
    std::string rtf(bytes.begin(), bytes.begin() + std::ptrdiff_t(stream.GetSize()));
    static constexpr std::string_view kWord = "\\highlight";
    std::size_t at = 0;
    while ((at = rtf.find(kWord, at)) != std::string::npos) {
        // an escaped backslash before it makes it text, not a control word
        if (at > 0 && rtf[at - 1] == '\\') {
            at += kWord.size();
            continue;
        }
        std::size_t end = at + kWord.size();
        while (end < rtf.size() && rtf[end] >= '0' && rtf[end] <= '9') ++end;
        if (end < rtf.size() && rtf[end] == ' ') ++end;
        rtf.erase(at, end - at);
    }
    TBytesStream edited;
    if (!rtf.empty()) edited.WriteBuffer(rtf.data(), Integer(rtf.size()));
    PutRTFSelection(&edited);
}

// ---- RTF transfer

void TkxCustomRichEdit::GetRTFSelection(TStream* Stream) {
    TEditStream es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(Stream);
    es.pfnCallback = [](DWORD_PTR c, Byte* buf, LONG cb, LONG* pcb) -> DWORD {
        try {
            *pcb = LONG(reinterpret_cast<TStream*>(c)->Write(buf, cb));
            return *pcb == cb ? 0 : 1;
        } catch (...) {
            *pcb = 0;
            return 1;
        }
    };
    Send(this, EM_STREAMOUT, SF_RTF | SFF_SELECTION, reinterpret_cast<LPARAM>(&es));
    if (es.dwError != 0) throw EWriteError(u"The rich text could not be written to the stream");
}

void TkxCustomRichEdit::PutRTFSelection(TStream* Stream) {
    Stream->SetPosition(0);
    LoadPacketsFromStream(Stream, true, 0);
}

void TkxCustomRichEdit::SetRtfText(const String& Value) {
    TBytesStream stream;
    const TBytes bytes = TEncoding::UTF8()->GetBytes(Value);
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), Integer(bytes.size()));
    PutRTFSelection(&stream);
}

String TkxCustomRichEdit::GetRTFText() {
    TBytesStream stream;
    FLines->SaveToStream(&stream);
    return BytesText(stream);
}

// ---- pictures

void TkxCustomRichEdit::InsertBitmap(TBitmap* Pict) {
    if (!Pict || Pict->GetEmpty()) return;
    TBytesStream bmp;
    Pict->SaveToStream(&bmp);
    // the device-independent form: the BMP file without its 14-byte header
    constexpr Int64 kFileHeader = 14;
    TBytes bytes = bmp.GetBytes();
    bytes.resize(std::size_t(bmp.GetSize()));
    static const char kHex[] = "0123456789ABCDEF";
    String rtf = u"{\\rtf1 {\\pict\\dibitmap ";
    rtf.reserve(rtf.size() + bytes.size() * 2 + 4);
    for (std::size_t i = std::size_t(kFileHeader); i < bytes.size(); ++i) {
        rtf += Char(kHex[bytes[i] >> 4]);
        rtf += Char(kHex[bytes[i] & 15]);
    }
    rtf += u" }}";
    SetRtfText(rtf);
}

void TkxCustomRichEdit::InsertImageFromFile(const String& AFileName) {
    TPicture picture;
    picture.LoadFromFile(AFileName);
    InsertImageFromGraphic(picture.GetGraphic());
}

void TkxCustomRichEdit::InsertImageFromGraphic(TGraphic* AGraphic) {
    if (!AGraphic || AGraphic->GetEmpty()) return;
    TBitmap bitmap(AGraphic->GetWidth(), AGraphic->GetHeight());
    bitmap.GetCanvas()->Draw(0, 0, AGraphic);
    InsertBitmap(&bitmap);
}

// ---- units

String TkxCustomRichEdit::FormatUnitStr(Double Value) {
    return FloatToStr(Value) + (FMeasurementUnits == muCentimeters ? u" cm" : u"''");
}

String TkxCustomRichEdit::RoundedFormatUnitStr(Double Units, Integer Intervals) {
    if (Intervals <= 0) Intervals = FMeasurementUnits == muCentimeters ? 20 : 8;
    const Double third = 1 / (Intervals * 1.5);
    Units += Units < 0 ? -third : third;
    Int64 n = Int64(std::trunc(Units * 1000));
    n -= n % (1000 / Intervals);
    return FormatUnitStr(Double(n) / 1000);
}

Integer TkxCustomRichEdit::UnitStrToTwips(const String& Str) {
    String s = Str;
    while (!s.empty() && String(u"' cmCM").find(s.back()) != String::npos) s.pop_back();
    return UnitsToTwips(StrToFloat(s));
}

Integer TkxCustomRichEdit::UnitsToTwips(Double Value) {
    Double twips = Value * kTwipsPerInch;
    if (FMeasurementUnits == muCentimeters) twips /= kCentimetresPerInch;
    return Integer(std::trunc(twips));
}

Double TkxCustomRichEdit::TwipsToUnits(Integer Value) {
    Double units = Double(Value) / kTwipsPerInch;
    if (FMeasurementUnits == muCentimeters) units *= kCentimetresPerInch;
    return std::round(units * 100) / 100;
}

// ---- queries

Boolean TkxCustomRichEdit::CanPaste() {
    Boolean answer = false;
    {
        const Boolean readOnly = TCustomEdit::GetReadOnly();
        if (readOnly) TCustomEdit::SetReadOnly(false);
        answer = Send(this, EM_CANPASTE, 0, 0) != 0;
        if (readOnly) TCustomEdit::SetReadOnly(true);
    }
    if (!OpenClipboard(GetHandle())) return answer;
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
        // a picture as a bitmap is not pasted; as a metafile it is
        if (format == CF_BITMAP || format == CF_DIB) answer = false;
        if (format == CF_METAFILEPICT || format == CF_ENHMETAFILE) {
            answer = true;
            break;
        }
    }
    CloseClipboard();
    return answer;
}

Boolean TkxCustomRichEdit::CanUndo() { return Send(this, EM_CANUNDO) != 0; }
Boolean TkxCustomRichEdit::CanRedo() { return Send(this, EM_CANREDO) != 0; }
void TkxCustomRichEdit::Undo() { Send(this, EM_UNDO); }
void TkxCustomRichEdit::Redo() { Send(this, EM_REDO); }
Boolean TkxCustomRichEdit::CanCut() { return !GetSelText().empty(); }

TkxRichSelectionType TkxCustomRichEdit::GetSelectionType() {
    TkxRichSelectionType result;
    if (!HandleAllocated()) return result;
    const LRESULT bits = Send(this, EM_SELECTIONTYPE);
    if (bits & SEL_TEXT) result.Include(kxstText);
    if (bits & SEL_OBJECT) result.Include(kxstObject);
    if (bits & SEL_MULTICHAR) result.Include(kxstMultiChar);
    if (bits & SEL_MULTIOBJECT) result.Include(kxstMultiObject);
    return result;
}

// ---- finding

namespace {

WPARAM FindFlags(TSearchTypes Options) {
    WPARAM flags = 0;
    if (Options.Contains(stWholeWord)) flags |= FR_WHOLEWORD;
    if (Options.Contains(stMatchCase)) flags |= FR_MATCHCASE;
    return flags;
}

} // namespace

Integer TkxCustomRichEdit::FindText(const String& SearchStr, Integer StartPos, Integer Length,
                                    TSearchTypes Options) {
    return FindTextAfter(SearchStr, StartPos, Length, Options);
}

Integer TkxCustomRichEdit::FindTextAfter(const String& S, Integer Start, Integer Length, TSearchTypes Options) {
    if (S.empty()) return -1;
    const String text = S;
    TFindTextEx ft;
    ft.chrg = {Start, Start + std::max(Length, 0)};
    ft.lpstrText = text.c_str();
    return Integer(Send(this, EM_FINDTEXTEX, FR_DOWN | FindFlags(Options), reinterpret_cast<LPARAM>(&ft)));
}

Integer TkxCustomRichEdit::FindTextBefore(const String& S, Integer Start, Integer Length, TSearchTypes Options) {
    if (S.empty()) return -1;
    const String text = S;
    TFindTextEx ft;
    // from the end of the range back to its start
    ft.chrg = {Start + std::max(Length, 0), Start};
    ft.lpstrText = text.c_str();
    // the control's message handling adds the down flag unless Patch 0 is on
    TScopedValue<Boolean> up(FSearchingUp, true);
    if (VarIsArray(Patch)) Patch.PutElement({0}, Variant(true));
    Integer found = -1;
    try {
        found = Integer(Send(this, EM_FINDTEXTEX, FindFlags(Options), reinterpret_cast<LPARAM>(&ft)));
    } catch (...) {
        if (VarIsArray(Patch)) Patch.PutElement({0}, Variant(false));
        throw;
    }
    if (VarIsArray(Patch)) Patch.PutElement({0}, Variant(false));
    return found;
}

Boolean TkxCustomRichEdit::FindReplaceText(const String& SearchText, const String& ReplaceText,
                                           TSearchTypes Options) {
    const Integer start = GetSelStart();
    const Integer found = FindText(SearchText, start, std::max(GetTextLen() - start, 0), Options);
    if (found < 0) return false;
    SetSelStart(found);
    SetSelLength(Integer(SearchText.size()));
    SetSelText(ReplaceText);
    SetSelStart(found + Integer(ReplaceText.size()));
    SetSelLength(0);
    return true;
}

void TkxCustomRichEdit::CreateRuntimeComponents() {
    if (FComponentState.Contains(csDesigning)) return;
    FFindDialog = std::make_unique<TFindDialog>(nullptr);
    // searching is always forward
    FFindDialog->SetOptions(TFindOptions{frDown, frHideUpDown});
    FFindDialog->OnFind = [this](TObject* Sender) { FindDialog1Find(Sender); };
    FFindDialog->OnClose = [this](TObject* Sender) { FindDialog1Close(Sender); };
    FReplaceDialog = std::make_unique<TReplaceDialog>(nullptr);
    FReplaceDialog->OnFind = [this](TObject* Sender) { FindDialog1Find(Sender); };
    FReplaceDialog->OnReplace = [this](TObject* Sender) { ReplaceDialog1Replace(Sender); };
    FReplaceDialog->OnClose = [this](TObject* Sender) { FindDialog1Close(Sender); };
    FFontDialog = std::make_unique<TFontDialog>(nullptr);
    FFontDialog->SetDevice(fdBoth);
    FFontDialog->SetMinFontSize(0);
    FFontDialog->SetMaxFontSize(0);
    CreatePopup();
    if (!TControl::GetPopupMenu()) SetPopupMenu(DefaultPopupMenu);
}

namespace {

// The text a dialog starts with: the selection unless it is empty or spans
// a paragraph.
String StartingSearchText(TkxCustomRichEdit* Edit) {
    const String selected = Edit->GetSelText();
    if (selected.empty() || selected.find(u'\r') != String::npos) return Edit->LastSearchText;
    return selected;
}

} // namespace

void TkxCustomRichEdit::ExecuteFindDialog() {
    if (!FFindDialog) return;
    FFindDialog->SetFindText(StartingSearchText(this));
    InResetToStart = false;
    StartingFindPos = GetSelStart();
    OrigHideSelection = GetHideSelection();
    SetHideSelection(false);
    FFindDialog->Execute();
}

void TkxCustomRichEdit::ExecuteReplaceDialog() {
    if (!FReplaceDialog) return;
    FReplaceDialog->SetFindText(StartingSearchText(this));
    InResetToStart = false;
    StartingFindPos = GetSelStart();
    OrigHideSelection = GetHideSelection();
    SetHideSelection(false);
    FReplaceDialog->Execute();
}

void TkxCustomRichEdit::FindDialog1Close(TObject*) { SetHideSelection(OrigHideSelection); }

void TkxCustomRichEdit::FindDialog1Find(TObject* Sender) {
    auto* dialog = dynamic_cast<TFindDialog*>(Sender);
    if (!dialog) dialog = FFindDialog.get();
    if (!dialog) return;
    LastSearchText = dialog->GetFindText();
    if (FFindDialog) FFindDialog->SetFindText(LastSearchText);
    // the dialog whose button was pressed decides case and whole word
    TScopedValue<TFindDialog*> searching(FSearchDialog, dialog);
    FindNextMatch();
}

void TkxCustomRichEdit::ReplaceDialog1Replace(TObject*) {
    if (!FReplaceDialog) return;
    LastSearchText = FReplaceDialog->GetFindText();
    FindReplace();
}

void TkxCustomRichEdit::FindNextMatch() {
    TFindDialog* dialog = FSearchDialog ? FSearchDialog : FFindDialog.get();
    if (dialog) Search(dialog, false, String());
}

void TkxCustomRichEdit::FindReplace() {
    if (FReplaceDialog) Search(FReplaceDialog.get(), true, FReplaceDialog->GetReplaceText());
}

void TkxCustomRichEdit::Search(TFindDialog* Dialog, Boolean Replacing, const String& Replacement) {
    const String what = LastSearchText;
    const Integer length = Integer(what.size());
    TControlGuard alive(this);
    do {
        const TFindOptions options = Dialog->GetOptions();
        TSearchTypes types;
        if (options.Contains(frMatchCase)) types.Include(stMatchCase);
        if (options.Contains(frWholeWord)) types.Include(stWholeWord);
        Boolean replaced = false;
        if (Replacing) {
            const Integer start = GetSelStart();
            const Integer found = FindText(what, start, std::max(GetTextLen() - start, 0), types);
            if (found >= 0 && found == start && GetSelLength() == length) {
                if (InResetToStart) StartingFindPos += Integer(Replacement.size()) - length;
                BeginEditing();
                SetSelText(Replacement);
                SetSelStart(start + Integer(Replacement.size()));
                SetSelLength(0);
                replaced = true;
            }
        }
        // Past the match in hand; after a replacement (and from a bare
        // caret) the text right at the caret is searched too, so adjacent
        // matches are not skipped.
        const Integer from = GetSelStart() + (replaced || GetSelLength() == 0 ? 0 : 1);
        // After the wrap the search ends at the starting position; when
        // replacing, the match there was the first one replaced.
        auto pastStart = [&](Integer At) { return Replacing ? At >= StartingFindPos : At > StartingFindPos; };
        Integer found = FindText(what, from, std::max(GetTextLen() - from, 0), types);
        if (InResetToStart && pastStart(found)) found = -1;
        if (!InResetToStart && found < 0 && GetSelStart() > 0) {
            found = FindText(what, 0, std::max(GetTextLen(), 0), types);
            InResetToStart = true;
            if (pastStart(found)) found = -1;
        }
        if (found < 0) {
            MessageDlg(kxInternational->GetUserMessages()->GetLocateNoMoreMatches(), mtInformation,
                       TMsgDlgButtons{mbOK}, 0);
            if (!alive) return;
            StartingFindPos = GetSelStart();
            InResetToStart = false;
            return;
        }
        SetSelStart(found);
        SetSelLength(length);
    } while (alive && Dialog->GetOptions().Contains(frReplaceAll));
}

} // namespace velmora

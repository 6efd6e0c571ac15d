// Theme, style and painting helpers: themed text and the common text
// writer, styled backgrounds, small geometry and colour values, window
// invalidation, the clipboard's HTML fragment and menu copies.
#include "foundation/kxcommon.h"

#include "foundation/kxstr.h"
#include "platform/controls/control.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/controls/wincontrol.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/text.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/geometry.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace velmora {

namespace {

// D is added on all four sides, so the width and height each grow by twice D.
TRect Inflated(const TRect& R, Integer D) { return Rect(R.Left - D, R.Top - D, R.Right + D, R.Bottom + D); }

// Whether the two rectangles share a pixel.
Boolean Overlap(const TRect& A, const TRect& B) {
    // Right and bottom edges are exclusive. Rectangles that merely touch, one ending at 10 and the
    // other starting at 10, share no pixel, which is why the comparison is strict.
    return std::max(A.Left, B.Left) < std::min(A.Right, B.Right) && std::max(A.Top, B.Top) < std::min(A.Bottom, B.Bottom);
}

} // namespace

// ---- theme and style tests, themed text

Boolean kxIsDesigning(TComponent* Control) {
    // For a control the parent form's state decides. A control without a form, or a component that
    // is no control, is judged by its own state, and null gives false.
    if (auto* control = dynamic_cast<TControl*>(Control))
        if (TCustomForm* form = GetParentForm(control))
            return form->GetComponentState().Contains(csDesigning);
    return Control && Control->GetComponentState().Contains(csDesigning);
}

namespace {

// With styles disabled the result is false and Color is left as the caller set it, so a default
// can be stored there beforehand.
Boolean ThemedEditColor(TThemedEdit Element, TColor& Color) {
    TCustomStyleServices* style = StyleServices();
    if (!style->GetEnabled()) return false;
    return style->GetElementColor(style->GetElementDetails(Element), ecTextColor, Color);
}

} // namespace

Boolean kxGetThemedTextColor(TColor& Color) { return ThemedEditColor(teEditTextNormal, Color); }

Boolean kxGetThemedDisabledTextColor(TColor& Color) { return ThemedEditColor(teEditTextDisabled, Color); }

namespace {

// Draws through the style when styles are enabled and with plain DrawText otherwise, using the
// same handle, rectangle and flags, so callers need not tell the two cases apart.
template <class TElement>
void ThemedText(TCanvas* Canvas, const String& Text, TRect& Rect, TElement Element, UINT Flags) {
    if (!Canvas) return;
    TCustomStyleServices* style = StyleServices();
    HDC dc = Canvas->GetHandle();
    if (style->GetEnabled())
        style->DrawText(dc, style->GetElementDetails(Element), Text, Rect, Flags);
    else
        DrawText(dc, Text, Rect, Flags);
}

} // namespace

void kxDrawThemedText(TCanvas* Canvas, const String& Text, TRect& Rect, TThemedEdit Element, UINT Flags) {
    ThemedText(Canvas, Text, Rect, Element, Flags);
}

void kxDrawThemedTitleText(TCanvas* Canvas, const String& Text, TRect& Rect, UINT Flags) {
    // Titles borrow the look of a fixed grid cell.
    ThemedText(Canvas, Text, Rect, tgFixedCellNormal, Flags);
}

// Writes text into Rect, with DX and DY as offsets from its top left corner. The text area is
// worked out first, then the background is filled, then the options become DrawText flags, and
// last the drawing route is chosen.
void kxWriteTextLinesT(TCanvas* Canvas, const TRect& Rect, Integer DX, Integer DY, const String& Text,
                       TAlignment Alignment, TkxWriteTextOptions Options) {
    if (!Canvas) return;
    const Integer w = Rect.Right - Rect.Left;
    const Integer h = Rect.Bottom - Rect.Top;
    TRect r;
    switch (Alignment) {
    // The qualified name is needed because the parameter Rect hides the function. For a rectangle
    // of (10, 20, 110, 40) with DX and DY 2, right alignment gives (2, 2, 98, 19), which the shift
    // below turns into (12, 22, 108, 39).
    case taRightJustify: r = velmora::Rect(DX, DY, w - 2, h - 1); break;
    // Centred text uses DX only to choose between a left edge of 0 and one of 2, so that a large
    // offset does not push the text off centre.
    case taCenter: r = velmora::Rect(DX < 4 ? 0 : 2, DY, w, h - 1); break;
    default: r = velmora::Rect(DX, DY, w, h - 1); break;
    }
    r = velmora::Rect(r.Left + Rect.Left, r.Top + Rect.Top, r.Right + Rect.Left, r.Bottom + Rect.Top);

    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->Refresh(); // the next handle selects the canvas's font, colour and brush again
    if (!Options.Contains(wtoTransparent)) Canvas->FillRect(Rect);
    HDC dc = Canvas->GetHandle();
    // Glyphs are drawn without a background box, which matters when the caller asked to keep what
    // is already painted.
    SetBkMode(dc, TRANSPARENT);

    UINT flags = DT_NOPREFIX | DT_EXPANDTABS;
    if (Alignment == taRightJustify) flags |= DT_RIGHT;
    else if (Alignment == taCenter) flags |= DT_CENTER;
    // Without DT_NOPREFIX, DrawText takes an ampersand as the mark for underlining the next
    // character.
    if (Options.Contains(wtoAmpersandToUnderline)) flags &= ~UINT(DT_NOPREFIX);
    if (Options.Contains(wtoWordWrap)) flags |= DT_WORDBREAK;
    // DrawText centres vertically only together with DT_SINGLELINE.
    if (Options.Contains(wtoCenterVert)) flags |= DT_VCENTER | DT_SINGLELINE;
    // This must follow the word wrap option, since it takes that flag back for an ellipsis or for
    // an area that holds one line. The test receives the flags gathered so far.
    if (Options.Contains(wtoEllipsis) || kxIsSingleLineEdit(dc, r, flags)) flags &= ~UINT(DT_WORDBREAK);
    if (Options.Contains(wtoEllipsis)) flags |= DT_END_ELLIPSIS;

    // The plain route draws in the canvas's own font colour, and wtoDisabledText has no effect
    // there. On the themed route the title option wins over the disabled one.
    if (!kxIsCustomStyle(nullptr) || Options.Contains(wtoDisableThemes)) {
        DrawText(dc, Text, r, flags);
    } else if (Options.Contains(wtoIsTitle)) {
        kxDrawThemedTitleText(Canvas, Text, r, flags);
    } else {
        kxDrawThemedText(Canvas, Text, r, Options.Contains(wtoDisabledText) ? teEditTextDisabled : teEditTextNormal,
                         flags);
    }
}

// Measures each line by itself. The result is the widest line by the sum of the heights plus the
// spacing between lines: three lines of 13 with spacing 2 give 39 + 4 = 43. A null canvas gives a
// zero size.
TSize kxMultiLineTextSize(TCanvas* Canvas, const String& Text, Integer LineSpacing, Integer Width, UINT Flags) {
    TSize size{0, 0};
    if (!Canvas) return size;
    const String separator = u"\r\n";
    const Integer count = kxCountTokens(Text, separator);
    for (Integer i = 0; i < count; ++i) {
        const String line = kxGetToken(Text, separator, i);
        Integer lineWidth, lineHeight;
        // A given width limits the measuring rectangle, so a line may wrap into several rows if
        // Flags contain DT_WORDBREAK. Width 0 measures the line unwrapped and ignores Flags.
        if (Width != 0) {
            TRect r = Rect(0, 0, Width, 0);
            DrawTextEx(Canvas->GetHandle(), line, r, Flags | DT_CALCRECT);
            lineWidth = r.Right - r.Left;
            lineHeight = r.Bottom - r.Top;
        } else {
            lineWidth = Canvas->TextWidth(line);
            lineHeight = Canvas->TextHeight(line);
        }
        size.cx = std::max(size.cx, lineWidth);
        size.cy += lineHeight;
    }
    if (count > 1) size.cy += LineSpacing * (count - 1);
    return size;
}

Integer kxLineHeight(TCanvas* Canvas, UINT Flags, Integer Width, const String& Text) {
    if (!Canvas) return 0;
    TRect r = Rect(0, 0, Width, 0);
    // DT_CALCRECT makes the call adjust the rectangle and draw nothing, so the height can be read
    // from it.
    DrawTextEx(Canvas->GetHandle(), Text, r, Flags | DT_CALCRECT);
    return r.Bottom - r.Top;
}

String kxStripAmpersands(const String& Caption) {
    // Doubled ampersands are parked as a zero character while the single ones are removed, then
    // return as one. "Save && E&xit" becomes "Save & Exit"; removing single ones first would lose
    // the literal ampersand. The length is given explicitly because a zero character would end an
    // ordinary literal.
    const String placeholder(1, Char(0));
    String s = strReplace(Caption, u"&&", placeholder);
    s = strReplace(s, u"&", String());
    return strReplace(s, placeholder, u"&");
}

// ---- backgrounds in the style's look

namespace {

// With Clip null the element may paint over the whole of R; callers that enlarge R pass a clip if
// the surroundings must stay untouched.
template <class TElement>
void DrawStyleElement(TCanvas* Canvas, TElement Element, const TRect& R, const TRect* Clip = nullptr) {
    if (!Canvas) return;
    TCustomStyleServices* style = StyleServices();
    style->DrawElement(Canvas->GetHandle(), style->GetElementDetails(Element), R, Clip);
}

// The element's text colour as the cell's font colour; the highlight text
// colour when the style gives none.
void SelectedCellBackground(TCanvas* Canvas, TThemedGrid Element, const TRect& Rect) {
    if (!Canvas) return;
    TCustomStyleServices* style = StyleServices();
    // The grid colour goes underneath first, so parts the element leaves transparent do not show
    // earlier content.
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(style->GetStyleColor(scGrid));
    Canvas->FillRect(Rect);
    const TThemedElementDetails details = style->GetElementDetails(Element);
    style->DrawElement(Canvas->GetHandle(), details, Rect, &Rect);
    TColor text = clNone;
    if (!style->GetElementColor(details, ecTextColor, text) || text == clNone) text = clHighlightText;
    Canvas->GetFont()->SetColor(text);
    // The canvas is left with a clear brush and the new font colour on purpose of the text that
    // follows: drawn with this brush, it does not cover the background.
    Canvas->GetBrush()->SetStyle(bsClear);
}

} // namespace

void kxFillEditThemeBackground(Boolean Pressed, Boolean Hot, const TRect& Rect, TCanvas* Canvas) {
    // Pressed takes precedence over Hot when both are set.
    const TThemedButton element = Pressed ? tbPushButtonPressed : Hot ? tbPushButtonHot : tbPushButtonNormal;
    // Drawing three pixels larger puts the element's border outside Rect: (10, 10, 50, 30) is
    // drawn as (7, 7, 53, 33). There is no clip, so those outer pixels are painted too.
    DrawStyleElement(Canvas, element, Inflated(Rect, 3));
}

void kxFillEditThemeBackgroundDefault(const TRect& Rect, TCanvas* Canvas) {
    DrawStyleElement(Canvas, tcBackground, Inflated(Rect, 3));
}

void kxFillTabThemeBackgroundDefault(const TRect& Rect, TCanvas* Canvas, Boolean Selected) {
    // The enlarged tab is clipped to Rect, so its edges are cut off and the neighbouring area is
    // not painted.
    DrawStyleElement(Canvas, Selected ? ttTabItemSelected : ttTabItemNormal, Inflated(Rect, 3), &Rect);
}

void kxPaintActiveGridCellBackgroundColor(TControl*, TCanvas* Canvas, const TRect& Rect) {
    SelectedCellBackground(Canvas, tgCellSelected, Rect);
}

// Covers the whole client area; the overload with a rectangle does the painting and does not look
// at the control.
void kxPaintActiveGridCellBackgroundColor(TControl* Control, TCanvas* Canvas) {
    if (!Control) return;
    kxPaintActiveGridCellBackgroundColor(Control, Canvas, Control->GetClientRect());
}

void kxPaintFixedGridCellBackgroundColor(TControl*, TCanvas* Canvas, const TRect& Rect) {
    SelectedCellBackground(Canvas, tgFixedCellNormal, Rect);
}

void kxPaintFixedGridCellBackgroundColor(TControl* Control, TCanvas* Canvas) {
    if (!Control) return;
    kxPaintFixedGridCellBackgroundColor(Control, Canvas, Control->GetClientRect());
}

void kxPaintGridCellBackgroundColor(TControl*, TCanvas* Canvas, const TRect& Rect) {
    if (!Canvas) return;
    TCustomStyleServices* style = StyleServices();
    TColor fill = clNone;
    // If the style has no fill colour, the brush the caller selected is used as it is. A colour
    // taken from the style stays in the brush afterwards.
    if (style->GetElementColor(style->GetElementDetails(tgCellNormal), ecFillColor, fill) && fill != clNone)
        Canvas->GetBrush()->SetColor(fill);
    Canvas->FillRect(Rect);
}

// ---- geometry and small values

Integer kxRectWidth(const TRect& Rect) { return Rect.Right - Rect.Left; }
Integer kxRectHeight(const TRect& Rect) { return Rect.Bottom - Rect.Top; }
TSize kxSize(Integer Width, Integer Height) { return TSize{Width, Height}; }

// The lower bound is tested first, so with crossed bounds a small value still yields Low: 5 with
// Low 10 and High 3 gives 10.
Integer kxlimit(Integer Value, Integer Low, Integer High) { return Value < Low ? Low : std::min(Value, High); }

// This is an ordinary function, so both values are evaluated before the choice is made.
Integer kxThisThat(Boolean Condition, Integer First, Integer Second) { return Condition ? First : Second; }

void kxAdjustFlag(Boolean Set, UINT& Flags, UINT Mask) {
    if (Set) Flags |= Mask;
    else Flags &= ~Mask;
}

// The values add up, so Shift with Alt gives 5. Other states, such as mouse buttons, are ignored.
Integer kxGetEventShift(TShiftState Shift) {
    Integer mask = 0;
    if (Shift.Contains(ssShift)) mask |= 1;
    if (Shift.Contains(ssCtrl)) mask |= 2;
    if (Shift.Contains(ssAlt)) mask |= 4;
    return mask;
}

void kxColorToByteValues(TColor Color, Byte& HighByte, Byte& Blue, Byte& Green, Byte& Red) {
    // System colours are resolved to real ones first. Red sits in the lowest byte: 0xFF8040 gives
    // Blue 255, Green 128 and Red 64.
    const Cardinal c = Cardinal(ColorToRGB(Color));
    HighByte = Byte(c >> 24);
    Blue = Byte(c >> 16);
    Green = Byte(c >> 8);
    Red = Byte(c);
}

// Lightens or darkens each channel separately. In percent mode a positive amount covers part of
// the way to 255 and a negative one part of the way to 0: channel 100 becomes 100 + 50 * 155 / 100
// = 177 with 50, and 50 with -50.
TColor kxModifyColor(TColor Color, Integer Amount, Boolean Percent) {
    const Cardinal c = Cardinal(ColorToRGB(Color));
    auto change = [&](Integer channel) {
        Int64 value;
        if (!Percent) value = Int64(channel) + Amount;
        else if (Amount > 0) value = channel + Int64(Amount) * (255 - channel) / 100;
        else value = channel + Int64(Amount) * channel / 100;
        // Plain amounts can leave the byte range, so 200 plus 100 is held at 255. The Int64
        // arithmetic keeps large amounts from overflowing before this point.
        return Integer(std::clamp<Int64>(value, 0, 255));
    };
    const Integer red = change(Integer(c & 0xFF));
    const Integer blue = change(Integer((c >> 16) & 0xFF));
    const Integer green = change(Integer((c >> 8) & 0xFF));
    return TColor(red | (green << 8) | (blue << 16));
}

TPoint kxGetCursorPos() {
    // The point is preset, so a failed call gives the origin.
    TPoint p{0, 0};
    GetCursorPos(p);
    return p;
}

// The caller owns the returned brush and must delete it.
HBRUSH kxGetDitherBrush() {
    Word rows[8];
    // Rows of a monochrome bitmap are aligned to words, hence one Word for eight pixels. Alternate
    // rows are shifted by one pixel, which gives a checkerboard.
    for (Integer i = 0; i < 8; ++i) rows[i] = (i % 2 == 0) ? 0xAAAA : 0x5555;
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(bitmap);
    // The pattern brush keeps its own copy of the pattern, so the bitmap can go at once.
    DeleteObject(bitmap);
    return brush;
}

// Centres glyph, spacing and text as one block. For centre (100, 50), glyph 16 by 16 on the left,
// text 40 by 12 and spacing 4, the block is 60 wide: the glyph starts at (70, 42) and the text at
// (90, 44), ending at 130.
void kxCalcButtonLayout(TPoint Centre, TRect* TextRect, TRect* GlyphRect, TSize TextSize, TSize GlyphSize,
                        TButtonLayout Layout, Integer Spacing) {
    const Integer cx = Centre.X, cy = Centre.Y;
    const Integer tw = TextSize.cx, th = TextSize.cy, gw = GlyphSize.cx, gh = GlyphSize.cy;
    Integer s = Spacing;
    // Without a glyph the spacing shrinks before it enters the formulas: 10 becomes 2, and 4
    // becomes -1.
    if (gw == 0 || gh == 0) s = (s - 6) / 2;
    TPoint text{}, glyph{};
    switch (Layout) {
    case blGlyphLeft:
        text = {cx - (s + gw + tw) / 2 + s + gw, cy - th / 2};
        glyph = {cx - (s + gw + tw) / 2, cy - (gh + 1) / 2};
        break;
    case blGlyphRight:
        text = {cx - (s + gw + tw) / 2, cy - th / 2};
        glyph = {cx - (s + gw + tw) / 2 + s + tw, cy - (gh + 1) / 2};
        break;
    case blGlyphTop:
        // With glyph height 16, text height 12, spacing 4 and centre 50, half the block is 33 / 2
        // = 16. The glyph therefore starts at 34 and the text at 54.
        text = {cx - tw / 2, cy - (s + gh + 1 + th) / 2 + s + gh};
        glyph = {cx - gw / 2, cy - (s + gh + 1 + th) / 2};
        break;
    case blGlyphBottom:
        text = {cx - tw / 2, cy - (s + gh + 1 + th) / 2};
        glyph = {cx - gw / 2, cy - (s + gh + 1 + th) / 2 + s + th};
        break;
    }
    // Either rectangle may be null when the caller needs just the other.
    if (TextRect) *TextRect = Bounds(text.X, text.Y, tw, th);
    if (GlyphRect) *GlyphRect = Bounds(glyph.X, glyph.Y, gw, gh);
}

// ---- windows and controls

void kxDisableParentClipping(TWinControl* Control) {
    // Works on an existing window only, so the call does not create one. Without WS_CLIPCHILDREN
    // the window's own painting also reaches the area under its children.
    if (!Control || !Control->HandleAllocated()) return;
    HWND wnd = Control->GetHandle();
    SetWindowLong(wnd, GWL_STYLE, GetWindowLong(wnd, GWL_STYLE) & ~LONG(WS_CLIPCHILDREN));
}

// Looks for a visible windowed child whose top left corner lies outside the client area. Children
// with that corner inside do not count, nor do controls without a window of their own.
Boolean kxHaveVisibleChild(TWinControl* Control) {
    if (!Control) return false;
    const TRect client = Control->GetClientRect();
    for (Integer i = 0; i < Control->GetControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(Control->GetControls(i));
        if (!child || !child->HandleAllocated() || !IsWindowVisible(child->GetHandle())) continue;
        if (!client.Contains(Point(child->GetLeft(), child->GetTop()))) return true;
    }
    return false;
}

void kxParentInvalidate(TControl* Control, Boolean Erase) {
    if (!Control || !Control->GetParent() || !Control->GetParent()->HandleAllocated()) return;
    // The bounds are in the parent's client coordinates, which is what invalidating the parent's
    // window needs.
    const TRect r = Control->GetBoundsRect();
    InvalidateRect(Control->GetParent()->GetHandle(), &r, Erase);
}

void kxInvalidateChildren(HWND Wnd) {
    // The enumeration already reaches every level, so each window is
    // invalidated once (walking it again from every descendant would cost
    // twice as much for each level of nesting).
    InvalidateRect(Wnd, nullptr, FALSE);
    EnumChildWindows(
        Wnd,
        [](HWND Child, LPARAM) {
            InvalidateRect(Child, nullptr, FALSE);
            return TRUE;
        },
        0);
}

// Both rectangles are in screen coordinates, so windows at different levels can be compared. Wnd
// itself is included when it lies below Parent and has an area.
void kxInvalidateOverlappedWindows(HWND Parent, HWND Wnd) {
    TRect target;
    if (!GetWindowRect(Wnd, target)) return;
    std::vector<HWND> overlapping;
    EnumChildWindows(
        Parent,
        [&](HWND Child, LPARAM) {
            TRect r;
            if (GetWindowRect(Child, r) && Overlap(r, target)) overlapping.push_back(Child);
            return TRUE;
        },
        0);
    // Handles are collected first and invalidated after the enumeration. A window may have gone in
    // the meantime, so each is checked again.
    for (HWND w : overlapping)
        if (IsWindow(w)) kxInvalidateChildren(w);
}

void kxDottedLine(TCanvas* Canvas, TPoint P1, TPoint P2) {
    if (!Canvas) return;
    Canvas->Refresh();
    const Integer dx = P2.X - P1.X;
    const Integer dy = P2.Y - P1.Y;
    const Integer n = std::max(std::abs(dx), std::abs(dy));
    // A dot is drawn at every second count, so n / 2 moves cover the distance. From (0, 0) to (10,
    // 0), n is 10 and step 5, giving dots at 0, 2, 4, 6, 8 and 10. The minimum of 1 avoids
    // dividing by zero when both points coincide.
    const Integer step = std::max(1, n / 2);
    TPoint p = P1;
    for (Integer i = 0; i <= n; ++i) {
        if (i % 2 != 0) continue;
        // GDI leaves out the last point of a polyline, so with a thin pen this segment is a single
        // dot.
        Canvas->Polyline({p, Point(p.X + 1, p.Y + 1)});
        p.X += dx / step;
        p.Y += dy / step;
    }
}

namespace {

// The desktop's "HTML Format": a header of byte offsets into the UTF-8
// data, then the document holding the fragment.
std::string HtmlClipboardData(const String& Html) {
    // Converted before anything is measured, because the offsets count UTF-8 bytes and not
    // characters.
    const std::string fragment = StringToUtf8(Html);
    const std::string before = "<html><body>\r\n<!--StartFragment-->";
    const std::string after = "<!--EndFragment-->\r\n</body></html>";
    const char* layout = "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\n"
                         "StartFragment:%010zu\r\nEndFragment:%010zu\r\n";
    char probe[160];
    // Every number is padded to ten digits, so a header of zeros is as long as the final one and
    // its length can be known before the offsets. Here it is 105 bytes; with 34 bytes before the
    // fragment, an eight-byte fragment runs from 139 to 147.
    const size_t headerLength = size_t(std::snprintf(probe, sizeof probe, layout, size_t(0), size_t(0),
                                                     size_t(0), size_t(0)));
    const size_t startHtml = headerLength;
    const size_t startFragment = startHtml + before.size();
    const size_t endFragment = startFragment + fragment.size();
    const size_t endHtml = endFragment + after.size();
    char header[160];
    std::snprintf(header, sizeof header, layout, startHtml, endHtml, startFragment, endFragment);
    return std::string(header) + before + fragment + after;
}

// Hands Size bytes of Data (its terminator included) to the clipboard in a
// new block; false when no block could be had.
Boolean PutBlock(UINT Format, const void* Data, size_t Size) {
    // The clipboard takes movable global memory, so the data is copied into such a block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, Size);
    if (!block) return false;
    void* p = GlobalLock(block);
    if (!p) {
        GlobalFree(block);
        return false;
    }
    std::memcpy(p, Data, Size);
    GlobalUnlock(block);
    // Once accepted, the block belongs to the system and must not be freed here; a refused block
    // is still ours. The result is true in both cases, since it reports the allocation only.
    if (!SetClipboardData(Format, block)) GlobalFree(block);
    return true;
}

} // namespace

// The clipboard is neither opened nor emptied here, so the caller must do that around the call. An
// empty text adds no format, and if no block can be had for the HTML the plain text is not tried.
void kxcopyToClipBoard(const String& PlainText, const String& HTMLText) {
    if (!HTMLText.empty()) {
        const std::string html = HtmlClipboardData(HTMLText);
        if (!PutBlock(RegisterClipboardFormat(u"HTML Format"), html.c_str(), html.size() + 1)) return;
    }
    if (!PlainText.empty())
        PutBlock(CF_UNICODETEXT, PlainText.c_str(), (PlainText.size() + 1) * sizeof(Char));
}

// Builds a popup from the top level of Menu; the items' own children are not walked. Popup and
// items are owned by Owner, the image list is shared with the source, and a null Menu gives an
// empty popup.
TPopupMenu* kxCloneMenu(TMenu* Menu, TComponent* Owner) {
    auto* popup = new TPopupMenu(Owner);
    if (!Menu) return popup;
    popup->SetImages(Menu->GetImages());
    TMenuItem* items = Menu->GetItems();
    for (Integer i = 0; i < items->GetCount(); ++i) {
        TMenuItem* source = items->GetItems(i);
        auto* item = new TMenuItem(Owner);
        item->SetCaption(source->GetCaption());
        item->SetImageIndex(source->GetImageIndex());
        item->SetEnabled(source->GetEnabled());
        // The handler is copied with its original target, so a click on the copy runs the same
        // code as the source item, with the copy as the item clicked.
        item->OnClick = source->OnClick;
        item->SetTag(source->GetTag());
        popup->GetItems()->Add(item);
    }
    return popup;
}

} // namespace velmora

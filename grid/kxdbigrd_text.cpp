// The grid unit's shared services: the text writer every grid text goes
// through, and the image lists all grids share (row indicators, column-drag
// arrows, title glyphs), built by the first grid and freed with the last.
#include "grid/kxdbigrd.h"
#include "grid/kxdbigrd_internal.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/classes/unitinit.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/pixelsketch.h"
#include "platform/graphics/resources.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/casing.h"
#include "platform/windows/screen.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace velmora {

namespace {

std::unique_ptr<TImageList> Indicators;
std::unique_ptr<TImageList> DragImages;
std::unique_ptr<TImageList> DefaultTitleImages;
// Counts the UsesBitmap calls not yet matched by ReleaseBitmap. The indicator and drag lists are
// built when it leaves 0, and all three lists are freed when it returns to 0.
Integer UserCount = 0;

TSize GetTextSize(TCanvas* Canvas, const String& Text) {
    // Lines separated by CR, each measured, five pixels between them.
    TSize size{0, 0};
    Integer count = 0;
    String::size_type start = 0;
    while (true) {
        const String::size_type end = Text.find(u'\r', start);
        String line = Text.substr(start, end == String::npos ? String::npos : end - start);
        // In a CR LF pair the LF ends up at the head of the next line and would be measured with
        // it.
        if (!line.empty() && line[0] == u'\n') line.erase(0, 1);
        TRect r = Rect(0, 0, 0, 0);
        DrawText(Canvas->GetHandle(), line, r, DT_CALCRECT);
        size.cx = std::max(size.cx, r.Right - r.Left);
        size.cy += r.Bottom - r.Top;
        ++count;
        if (end == String::npos) break;
        start = end + 1;
    }
    if (count > 1) size.cy += 5 * (count - 1);
    size.cx += 1;
    return size;
}

// x - 0.4999 rounded: the floor of positive values, as the rotated layout
// expects.
Integer kxTrunc(Double X) { return static_cast<Integer>(std::lround(X - 0.4999)); }

// The rectangle a rotated title's text starts in: its centre moved back by
// half the rotated text box.
void CalcRotatedRect(TCanvas* Canvas, const String& Text, const TRect& Source, TRect& R, UINT& Flags) {
    // Replaces the alignment, wrapping and ellipsis flags the caller built, as the position alone
    // now places the text. Clipping must be off because the rectangle is merely a starting point
    // for rotated text.
    Flags = DT_NOCLIP;
    R = Source;
    R.Top += (Source.Bottom - Source.Top) / 2;
    R.Left += (Source.Right - Source.Left) / 2;
    const TSize size = GetTextSize(Canvas, Text);
    // The font gives tenths of a degree, so 900 means 90 degrees. A text of 60 x 13 then starts 60
    // / 2 = 30 below the centre and 13 / 2 = 6 to its left, and runs upwards.
    const Double a = Canvas->GetFont()->GetOrientation() / 10.0 * M_PI / 180.0;
    R.Left -= kxTrunc(std::cos(a) * size.cx) / 2;
    R.Top += kxTrunc(std::sin(a) * size.cx) / 2;
    R.Top -= kxTrunc(std::cos(a) * size.cy) / 2;
    R.Left -= kxTrunc(std::sin(a) * size.cy) / 2;
    R.Top = std::min(R.Top, Source.Bottom);
}

// Cuts lines the same way as GetTextSize, so measured and drawn lines agree. The result has at
// least one line, and a CR at the end adds an empty one.
std::vector<String> SplitAtCR(const String& Text) {
    std::vector<String> lines;
    String::size_type start = 0;
    while (true) {
        const String::size_type end = Text.find(u'\r', start);
        String line = Text.substr(start, end == String::npos ? String::npos : end - start);
        if (!line.empty() && line[0] == u'\n') line.erase(0, 1);
        lines.push_back(line);
        if (end == String::npos) break;
        start = end + 1;
    }
    return lines;
}

// A rotated title under a custom style: each line in the style's header
// text colour, stepped across by its height.
void DrawRotatedThemedTitle(TCanvas* Canvas, const TRect& Source, TRect R, const String& Text, UINT Flags) {
    // Expects R and Flags from CalcRotatedRect. Angles below 1800 (180 degrees) step further lines
    // to the right, as for text running upwards at 900; larger ones step them to the left, as for
    // 2700.
    TCustomStyleServices* style = StyleServices();
    const TColor color = style->GetStyleFontColor(sfHeaderSectionTextNormal);
    const std::vector<String> lines = SplitAtCR(Text);
    const Integer half = Canvas->TextHeight(u"A") / 2;
    const Integer angle = Canvas->GetFont()->GetOrientation();
    const Integer height = Source.Bottom - Source.Top;
    if (lines.size() == 1) {
        if (angle < 1800) {
            R.Left += half - 7;
        } else {
            R.Left += 4 - half;
            R.Top = Source.Top;
        }
    } else if (angle < 1800) {
        R.Left -= half;
    } else {
        R.Left += half;
        R.Top = Source.Top;
    }
    HDC dc = Canvas->GetHandle();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TSize ext = Canvas->TextExtent(lines[i]);
        if (lines.size() == 1) {
            // The text's length ext.cx lies along the height here: 60 in a title 100 high starts
            // 20 below the top.
            R.Top = Source.Top + (height - ext.cx) / 2;
        } else if (i > 0) {
            if (angle < 1800) {
                R.Left += ext.cy;
                R.Top += 5 - (height - ext.cx) / 2;
            } else {
                R.Left -= ext.cy;
                R.Top += (R.Bottom - R.Top - ext.cx) / 2 - 2;
            }
        }
        TRect line = R;
        SetTextColor(dc, ColorToRGB(color));
        DrawText(dc, lines[i], line, Flags);
    }
}

// ---- the images, drawn anew at their designed sizes

COLORREF Black() { return RGB(0, 0, 0); }

// A bitmap of W x H on Back, with Draw drawing its shape at the scale
// (the designed size times Scale per cent).
TBitmapResourceGenerator Glyph(Integer W, Integer H, TColor Back,
                               std::function<void(TPixelSketch&, Integer W, Integer H)> Draw) {
    // The settings are captured by value because the generator outlives this call and may run much
    // later. Sizes are cut to whole pixels: 11 at 150 per cent gives 16.
    return [W, H, Back, Draw](TBitmap* Bitmap, Integer Scale) {
        const Integer w = W * Scale / 100, h = H * Scale / 100;
        Bitmap->SetPixelFormat(pf24bit);
        Bitmap->SetSize(w, h);
        TCanvas* c = Bitmap->GetCanvas();
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(Back);
        c->FillRect(Rect(0, 0, w, h));
        TPixelSketch sketch(c->GetHandle(), Rect(0, 0, w, h));
        Draw(sketch, w, h);
        sketch.Paint();
    };
}

void IndicatorArrow(TPixelSketch& s, Integer w, Integer h) {
    const Integer depth = std::max(2, (w * 2) / 3);
    s.Arrow({w - 2 + (w > 6 ? 0 : 1), h / 2}, depth, adRight, Black());
}

void IndicatorEdit(TPixelSketch& s, Integer w, Integer h) {
    // A pencil leaning right: a thick stroke with its point at the bottom.
    const Integer t = std::max(1, w / 4);
    // In 6 x 11 the stroke runs from 4,1 to 1,8 and is 2 thick, and the point is the single pixel
    // 0,10.
    s.Line({w - 1 - t, 1}, {1, h - 2 - t}, Black(), t + 1);
    s.Set(0, h - 1, Black());
}

void IndicatorInsert(TPixelSketch& s, Integer w, Integer h) {
    // In 6 x 11 the centre is 3,5 with r = 3; cx + r would be column 6, outside the bitmap, hence
    // the - 1 at the right ends.
    const Integer cx = w / 2, cy = h / 2, r = std::max(2, w / 2);
    const Integer t = std::max(1, w / 6);
    s.Line({cx, cy - r}, {cx, cy + r}, Black(), t);
    s.Line({cx - r, cy}, {cx + r - 1, cy}, Black(), t);
    s.Line({cx - r + 1, cy - r + 1}, {cx + r - 1, cy + r - 1}, Black(), t);
    s.Line({cx - r + 1, cy + r - 1}, {cx + r - 1, cy - r + 1}, Black(), t);
}

void IndicatorDot(TPixelSketch& s, Integer w, Integer h) {
    const Integer d = std::max(3, w - 2);
    const Integer left = (w - d) / 2, top = (h - d) / 2;
    s.Disc(Rect(left, top, left + d, top + d), Black());
}

void IndicatorMultiArrow(TPixelSketch& s, Integer w, Integer h) {
    s.Chevron({w - 1, h / 2}, std::max(2, w / 2), adRight, Black(), std::max(1, w / 6));
    const Integer d = std::max(2, w / 3);
    // The bottom is the top plus d, not h / 2 + d / 2, which would make a disc of odd size one
    // pixel short.
    s.Disc(Rect(0, h / 2 - d / 2, d, h / 2 - d / 2 + d), Black());
}

void DragArrow(TPixelSketch& s, Integer w, Integer h, bool right) {
    // A shaft and a head, dark blue on white.
    const COLORREF c = RGB(0, 0, 128);
    // In 13 x 14 the head takes 6 columns and the shaft 2 * 2 + 1 = 5 rows around row 7. The left
    // arrow mirrors the right one.
    const Integer cy = h / 2, head = std::max(3, w / 2);
    const Integer shaft = std::max(1, h / 7);
    if (right) {
        s.Fill(Rect(0, cy - shaft, w - head, cy + shaft + 1), c);
        s.Arrow({w - 1, cy}, head, adRight, c);
    } else {
        s.Fill(Rect(head, cy - shaft, w, cy + shaft + 1), c);
        s.Arrow({0, cy}, head, adLeft, c);
    }
}

// The title glyphs at 16 x 16: the drop-down triangle on the left, a sort
// arrow and a filter mark on the right.
void TitleTriangle(TPixelSketch& s, Integer x, Integer y) { s.Arrow({x, y}, 4, adDown, Black()); }

void SortArrow(TPixelSketch& s, Integer x, bool up) {
    // Rows are fixed, not derived from the size, because the title glyphs are registered at 16 x
    // 16 alone. The head sits at the upper or lower end of the same shaft.
    s.Fill(Rect(x, 4, x + 1, 13), Black());
    if (up) s.Arrow({x, 3}, 3, adUp, Black());
    else s.Arrow({x, 13}, 3, adDown, Black());
}

void FilterMark(TPixelSketch& s, Integer x) {
    s.Line({x - 2, 3}, {x + 2, 3}, Black());
    s.Line({x - 2, 3}, {x - 2, 6}, Black());
    s.Line({x + 2, 3}, {x + 2, 6}, Black());
    s.Line({x - 2, 6}, {x + 2, 6}, Black());
    s.Fill(Rect(x - 1, 7, x + 1, 13), Black());
}

// Names that already exist are skipped, so this may run again, as it does at start-up, for the
// first grid and for the title images, and a program's own images take precedence.
void RegisterGridImages() {
    struct TIndicatorImage {
        const char16_t* Name;
        void (*Draw)(TPixelSketch&, Integer, Integer);
    };
    const TIndicatorImage indicators[] = {{u"KXDBGARROW", IndicatorArrow},
                                          {u"KXDBEDIT", IndicatorEdit},
                                          {u"KXDBINSERT", IndicatorInsert},
                                          {u"KXDBMULTISELECT", IndicatorDot},
                                          {u"KXDBMULTIARROW", IndicatorMultiArrow}};
    for (const TIndicatorImage& i : indicators) {
        const String name = i.Name;
        if (BitmapResourceExists(name)) continue;
        RegisterBitmapResource(name, Glyph(6, 11, clFuchsia, i.Draw));
        RegisterBitmapResource(name + u"200", Glyph(12, 22, clFuchsia, i.Draw));
    }
    if (!BitmapResourceExists(u"KXDBMULTISELECT150"))
        RegisterBitmapResource(u"KXDBMULTISELECT150", Glyph(9, 16, clFuchsia, IndicatorDot));
    struct TDragSize {
        const char16_t* Suffix;
        Integer W, H;
    };
    // The suffixes are the ones kxGetBitmapScale can return; a new step there needs its size here,
    // or UsesBitmap asks for an image that was not registered.
    const TDragSize drags[] = {{u"", 13, 14}, {u"125", 17, 17}, {u"150", 20, 21}, {u"200", 26, 28}};
    for (const TDragSize& d : drags) {
        const String suffix = d.Suffix;
        if (BitmapResourceExists(u"KXRIGHT" + suffix)) continue;
        RegisterBitmapResource(u"KXRIGHT" + suffix, Glyph(d.W, d.H, clWhite, [](TPixelSketch& s, Integer w, Integer h) {
                                   DragArrow(s, w, h, true);
                               }));
        RegisterBitmapResource(u"KXLEFT" + suffix, Glyph(d.W, d.H, clWhite, [](TPixelSketch& s, Integer w, Integer h) {
                                   DragArrow(s, w, h, false);
                               }));
    }
    using TDraw = void (*)(TPixelSketch&, Integer, Integer);
    const std::pair<const char16_t*, TDraw> titles[] = {
        {u"KXTMDROPDOWN", [](TPixelSketch& s, Integer, Integer) { TitleTriangle(s, 8, 9); }},
        {u"KXSORTASCENDING",
         [](TPixelSketch& s, Integer, Integer) {
             TitleTriangle(s, 5, 9);
             SortArrow(s, 12, true);
         }},
        {u"KXSORTDESCENDING",
         [](TPixelSketch& s, Integer, Integer) {
             TitleTriangle(s, 5, 9);
             SortArrow(s, 12, false);
         }},
        {u"KXFILTERED",
         [](TPixelSketch& s, Integer, Integer) {
             TitleTriangle(s, 5, 9);
             FilterMark(s, 12);
         }},
        {u"KXFILTEREDASCENDING",
         [](TPixelSketch& s, Integer, Integer) {
             SortArrow(s, 4, true);
             FilterMark(s, 11);
         }},
        {u"KXFILTEREDDESCENDING",
         [](TPixelSketch& s, Integer, Integer) {
             SortArrow(s, 4, false);
             FilterMark(s, 11);
         }},
    };
    for (const auto& t : titles)
        if (!BitmapResourceExists(t.first)) RegisterBitmapResource(t.first, Glyph(16, 16, clFuchsia, t.second));
}

// The indicator images come in one larger variant only, for twice the
// designed scaling.
String GetBitmapScale() {
    if (!kxInternational || !kxInternational->GetHiResSettings()->GetEnabled()) return String();
    // Without a Screen object GetScreenLogPixels answers instead. 192 pixels per inch is a scale
    // of 2 and takes the 200 images; 144 is 1.5 and stays with the designed ones.
    const Integer ppi = Screen ? Screen->GetPixelsPerInch() : GetScreenLogPixels();
    return ppi / 96.0 >= 1.99 ? u"200" : String();
}

// Adds one image to the end of Indicators, so the order of the calls sets the image indexes. The
// first bitmap also fixes the list's image size, which the later ones must share.
void LoadIndicatorBitmap(TBitmap* Bitmap, const String& Name) {
    LoadBitmapResource(Bitmap, Name + GetBitmapScale());
    if (kxIsCustomStyle(nullptr)) {
        if (TkxIntl::AllGray.empty() || TkxIntl::AllIconColor.empty()) TkxIntl::InitBitmapGrayScaleConverter();
        if (TkxIntl::AllGray.size() == TkxIntl::AllIconColor.size())
            kxReplaceColors(Bitmap, TkxIntl::AllGray, TkxIntl::AllIconColor, false);
    }
    if (!Indicators) {
        Indicators.reset(TImageList::CreateSize(Bitmap->GetWidth(), Bitmap->GetHeight()));
        Indicators->SetBkColor(clFuchsia);
        Indicators->SetDrawingStyle(dsTransparent);
    }
    const String lower = LowerCase(Name);
    // These are masked by fuchsia outright. A bitmap's default transparent colour is that of its
    // bottom left pixel, where the pencil of KXDBEDIT has its black point; black would then be
    // masked out.
    if (lower.find(u"kxdbgarrow") != String::npos || lower.find(u"kxdbedit") != String::npos ||
        lower.find(u"kxdbmultiarrow") != String::npos)
        Indicators->AddMasked(Bitmap, TColor(0xFF00FF));
    else
        Indicators->AddMasked(Bitmap, Bitmap->GetTransparentColor());
}

void InitIndicators() {
    // Starts afresh so that LoadIndicatorBitmap creates the list at the present scale. Image 0 is
    // the arrow, then come edit, insert, multiselect and, as 4, the multi arrow.
    Indicators.reset();
    TBitmap work;
    if (kxInternational && kxInternational->GetHiResSettings()->GetEnabled()) work.SetPixelFormat(pf24bit);
    for (const char16_t* name : {u"KXDBGARROW", u"KXDBEDIT", u"KXDBINSERT", u"KXDBMULTISELECT", u"KXDBMULTIARROW"})
        LoadIndicatorBitmap(&work, name);
}

void InitDefaultTitleImages() {
    DefaultTitleImages.reset(TImageList::CreateSize(16, 16));
    DefaultTitleImages->SetBkColor(clFuchsia);
    DefaultTitleImages->SetDrawingStyle(dsTransparent);
    DefaultTitleImages->SetBlendColor(TColor(0xFF00FF));
    TBitmap work;
    // The order fixes the indexes, from 0 for the plain drop-down to 5 for filtered and
    // descending. The names carry no scale suffix, so the glyphs stay 16 x 16.
    for (const char16_t* name : {u"KXTMDROPDOWN", u"KXSORTASCENDING", u"KXSORTDESCENDING", u"KXFILTERED",
                                 u"KXFILTEREDASCENDING", u"KXFILTEREDDESCENDING"}) {
        LoadBitmapResource(&work, name);
        DefaultTitleImages->AddMasked(&work, TColor(0xFF00FF));
    }
}

// Does no harm when the lists are already gone, so the last ReleaseBitmap and the unit's end may
// both call it. Pointers handed out by the getters are invalid afterwards.
void FreeGridImages() {
    Indicators.reset();
    DragImages.reset();
    DefaultTitleImages.reset();
}

} // namespace

// ---- the text writer

void kxWriteTextLines(TCanvas* Canvas, const TRect& Rect, Integer DX, Integer DY, const String& Text,
                      TAlignment Alignment, TkxWriteTextOptions Options) {
    if (!Canvas) return;
    const bool rtl = Canvas->GetCanvasOrientation() == coRightToLeft;
    if (rtl) {
        if (Alignment == taLeftJustify) Alignment = taRightJustify;
        else if (Alignment == taRightJustify) Alignment = taLeftJustify;
    }
    const Integer W = Rect.Right - Rect.Left, H = Rect.Bottom - Rect.Top;
    TRect r;
    // Insets within the cell, moved to its place below. For DX = DY = 2 in a cell of 100 x 20,
    // left text gets 2 to 100, right text 2 to 98, and centred text the full 0 to 100.
    switch (Alignment) {
    case taRightJustify: r = velmora::Rect(DX, DY, W - 2, H - 1); break;
    case taCenter: r = velmora::Rect(DX < 3 ? 0 : 2, DY, W, H - 1); break;
    default: r = velmora::Rect(DX, DY, W, H - 1); break;
    }
    r = velmora::Rect(r.Left + Rect.Left, r.Top + Rect.Top, r.Right + Rect.Left, r.Bottom + Rect.Top);

    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->Refresh(); // the next handle selects the font and brush again
    if (!Options.Contains(wtoTransparent)) Canvas->FillRect(Rect);
    HDC dc = Canvas->GetHandle();
    SetBkMode(dc, TRANSPARENT);

    UINT flags = DT_EXPANDTABS | DT_NOPREFIX;
    flags |= Alignment == taRightJustify ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
    if (rtl) {
        // The canvas is mirrored, so the rectangle is handed over with its ends exchanged, Left
        // greater than Right. For a cell from 0 to 100, DX below 3 and a text 40 wide, centred
        // text gets Left 70 and Right 30. Measuring works on a copy because DT_CALCRECT overwrites
        // the rectangle.
        TRect m = r;
        DrawText(dc, Text, m, flags | DT_CALCRECT | DT_RTLREADING);
        const Integer tw = m.Right - m.Left;
        if (Alignment == taLeftJustify) {
            const Integer right = r.Right;
            r.Right = r.Left;
            r.Left = right - 2;
        } else if (Alignment == taRightJustify) {
            flags &= ~UINT(DT_RIGHT);
            r.Left = Rect.Left + tw + 2;
            r.Right = Rect.Left;
        } else {
            flags &= ~UINT(DT_CENTER);
            const Integer left = r.Left + (r.Right - r.Left - tw) / 2;
            r.Right = left;
            r.Left = left + tw;
        }
        flags |= DT_RTLREADING;
    }
    if (Options.Contains(wtoAmpersandToUnderline)) flags &= ~UINT(DT_NOPREFIX);
    if (Options.Contains(wtoWordWrap)) flags |= DT_WORDBREAK;
    if (Options.Contains(wtoCenterVert)) flags |= DT_VCENTER;
    if ((flags & DT_WORDBREAK) && (Options.Contains(wtoEllipsis) || kxIsSingleLineEdit(dc, r, flags)))
        flags &= ~UINT(DT_WORDBREAK);
    if (Options.Contains(wtoEllipsis)) flags |= DT_END_ELLIPSIS;

    const bool rotated = Options.Contains(wtoIsTitle) && Canvas->GetFont()->GetOrientation() != 0;
    // Must come after the flags are complete, since it replaces both r and flags.
    if (rotated) CalcRotatedRect(Canvas, Text, Rect, r, flags);

    if (!kxIsCustomStyle(nullptr) || Options.Contains(wtoDisableThemes)) {
        if (Options.Contains(wtoCenterVert)) {
            TRect m = r;
            DrawText(dc, Text, m, flags | DT_CALCRECT);
            // Centred by hand from the measured height: text 13 high in a cell of 20 starts
            // lround(3.5) = 4 down. Text higher than the cell gives a negative shift and begins
            // above it.
            const Integer shift = static_cast<Integer>(std::lround((H - (m.Bottom - m.Top)) / 2.0));
            TRect d = velmora::Rect(r.Left, Rect.Top + shift, r.Right, Rect.Top + shift + (m.Bottom - m.Top));
            DrawText(dc, Text, d, flags);
        } else {
            DrawText(dc, Text, r, flags);
        }
        return;
    }
    if (rotated) {
        DrawRotatedThemedTitle(Canvas, Rect, r, Text, flags);
        return;
    }
    // Centred and right-aligned texts may not spill left of their rectangle.
    const bool clipLeft = Alignment != taLeftJustify;
    const Integer saved = clipLeft ? SaveDC(dc) : 0;
    // The strip left of r is taken out of the clip region; both the normal end and the catch
    // restore it, so that later drawing is not clipped.
    if (clipLeft) ExcludeClipRect(dc, Rect.Left - 0x4000, Rect.Top, r.Left, Rect.Bottom);
    try {
        if (Options.Contains(wtoIsTitle)) {
            if (Text.find(u'\r') == String::npos) {
                kxDrawThemedTitleText(Canvas, Text, r, flags);
            } else {
                TRect back = r;
                kxDrawThemedTitleText(Canvas, String(), back, flags);
                DrawText(dc, Text, r, flags);
            }
        } else if (Options.Contains(wtoGridSelected)) {
            TCustomStyleServices* style = StyleServices();
            style->DrawText(dc, style->GetElementDetails(tgCellSelected), Text, r, flags);
        } else {
            kxDrawThemedText(Canvas, Text, r, teEditTextNormal, flags);
        }
    } catch (...) {
        if (clipLeft) RestoreDC(dc, saved);
        throw;
    }
    if (clipLeft) RestoreDC(dc, saved);
}

void ChangeColorBitmap(TBitmap* Bitmap, TColor NewColor, TColor OldColor) {
    if (!Bitmap || Bitmap->GetEmpty()) return;
    // The bitmap onto itself with the brush in NewColor in place of OldColor.
    TBitmap copy;
    // BrushCopy needs a source other than its target, so it reads from a copy. Pixels of a colour
    // other than OldColor stay as they are.
    copy.Assign(Bitmap);
    TCanvas* c = Bitmap->GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(NewColor);
    const TRect r = Rect(0, 0, Bitmap->GetWidth(), Bitmap->GetHeight());
    c->BrushCopy(r, &copy, r, OldColor);
}

void DrawRecolouredImage(TCanvas* Canvas, TCustomImageList* List, Integer Index, Integer X, Integer Y,
                         TColor NewColor, TColor OldColor) {
    if (!List || Index < 0 || Index >= List->GetCount()) return;
    TBitmap image;
    image.SetPixelFormat(pf24bit);
    image.SetSize(List->GetWidth(), List->GetHeight());
    // The image's transparent parts stay in the mask colour.
    image.GetCanvas()->GetBrush()->SetColor(TColor(0xFF00FF));
    image.GetCanvas()->FillRect(Rect(0, 0, List->GetWidth(), List->GetHeight()));
    List->Draw(image.GetCanvas(), 0, 0, Index);
    // Recolouring must precede AddMasked. A NewColor equal to the mask colour would make the
    // recoloured parts transparent.
    ChangeColorBitmap(&image, NewColor, OldColor);
    std::unique_ptr<TImageList> one(TImageList::CreateSize(List->GetWidth(), List->GetHeight()));
    one->AddMasked(&image, TColor(0xFF00FF));
    one->Draw(Canvas, X, Y, 0);
}

void RaiseGridError(const String& Message) { throw EInvalidGridOperation(Message); }

// ---- the shared lists

void UsesBitmap() {
    // The scale is read when the first user arrives; a later change shows only after the last has
    // gone and the lists are built again.
    if (UserCount == 0) {
        // A program that runs no unit start-up still gets the images.
        RegisterGridImages();
        InitIndicators();
        TBitmap work;
        LoadBitmapResource(&work, u"KXRIGHT" + kxGetBitmapScale());
        DragImages.reset(TImageList::CreateSize(work.GetWidth(), work.GetHeight()));
        DragImages->AddMasked(&work, clWhite);
        LoadBitmapResource(&work, u"KXLEFT" + kxGetBitmapScale());
        DragImages->AddMasked(&work, clWhite);
        DragImages->SetBkColor(clWhite);
    }
    // Counted last, so that if building raises, the count is still 0 and the next call builds
    // again.
    ++UserCount;
}

void ReleaseBitmap() {
    if (UserCount <= 0) return;
    if (--UserCount == 0) FreeGridImages();
}

// Null before the first UsesBitmap and after the last ReleaseBitmap. The caller borrows the list
// and must not free it.
TImageList* kxGetIndicators() { return Indicators.get(); }
TImageList* kxGetDragImages() { return DragImages.get(); }

TImageList* kxGetDefaultTitleImages() {
    // Built on first request and not counted in UserCount; if the last ReleaseBitmap has freed it,
    // the next request makes it anew.
    if (!DefaultTitleImages) {
        RegisterGridImages();
        InitDefaultTitleImages();
    }
    return DefaultTitleImages.get();
}

String kxGetBitmapScale() {
    if (!kxInternational || !kxInternational->GetHiResSettings()->GetEnabled()) return String();
    const Integer ppi = Screen ? Screen->GetPixelsPerInch() : GetScreenLogPixels();
    const Double scale = ppi / 96.0;
    // Tested from the largest down, so a scale between two steps takes the smaller one: 120 pixels
    // per inch is 1.25 and gives 125, 168 is 1.75 and gives 150.
    if (scale >= 1.99) return u"200";
    if (scale >= 1.5) return u"150";
    if (scale >= 1.25) return u"125";
    return String();
}

VELMORA_INITIALIZATION(kxdbigrd, 1400) { RegisterGridImages(); }

VELMORA_FINALIZATION(kxdbigrd) { FreeGridImages(); }

} // namespace velmora

// The shaped button's face, bevels and window regions, and the evaluator of
// custom point lists.
#include "buttons/kxbutton.h"

#include "foundation/kxcommon.h"
#include "foundation/kxframe.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/forms.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/region.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/geometry.h"
#include "platform/windows/paint.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace velmora {

// ---- the evaluator

namespace {

// Each blank ends a token, so a leading, trailing or doubled blank yields an empty one: " - 5"
// gives "", "-" and "5". An empty string gives one empty token, so the result has at least one
// element.
std::vector<String> SplitAtBlanks(const String& s) {
    std::vector<String> out;
    String cur;
    for (Char c : s) {
        if (c == u' ') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// Undoes SplitAtBlanks: empty tokens turn back into the blanks they came from.
String JoinWithBlanks(const std::vector<String>& tokens) {
    String out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i) out += u' ';
        out += tokens[i];
    }
    return out;
}

// The operands are multiplied and added as Int64, so the true result is there to be compared with
// Integer's range before it is narrowed.
Integer CheckedResult(Int64 v) {
    if (v < std::numeric_limits<Integer>::min() || v > std::numeric_limits<Integer>::max())
        throw EIntOverflow(u"Integer overflow");
    return Integer(v);
}

} // namespace

// Works on the text itself: each round replaces one operator and its two operands by their result,
// first for * and /, then for + and -. "10+6/2" is spaced out to "10 + 6 / 2", then becomes "10 +
// 3" and at last "13". Letters are refused, so GetCustomPoints puts numbers in place of WIDTH and
// HEIGHT before it calls.
Integer TkxEvaluator::Evaluate(const String& S) {
    static const String ops = u"*/+-";
    for (Char c : S)
        if (!(c == u' ' || c == u'*' || c == u'+' || c == u',' || c == u'-' || c == u'/' || (c >= u'0' && c <= u'9')))
            throw EInvalidOperation(u"Only alpha characters \"+\", \"-\", \"*\", and \"/\" are allowed.");
    String text = S;
    for (Char op : ops) text = StringReplace(text, String(1, op), String(u" ") + op + u" ", {rfReplaceAll});
    while (text.find(u"  ") != String::npos) text = StringReplace(text, u"  ", u" ", {rfReplaceAll});

    for (const String& level : {String(u"*/"), String(u"+-")}) {
        for (;;) {
            std::vector<String> tokens = SplitAtBlanks(text);
            std::size_t at = tokens.size();
            // The leftmost operator of the level is taken, so equal ranks go from left to right:
            // 7/2*2 gives 3*2 = 6. Only a token of one character is an operator; a negative result
            // such as "-3" stays a number in the next round.
            for (std::size_t i = 0; i < tokens.size(); ++i)
                if (tokens[i].size() == 1 && level.find(tokens[i][0]) != String::npos) {
                    at = i;
                    break;
                }
            if (at == tokens.size()) break;
            // A missing operand becomes an empty string for StrToInt. That includes a leading
            // minus, because the spacing above has already cut it off from its number.
            const String left = at > 0 ? tokens[at - 1] : String();
            const String right = at + 1 < tokens.size() ? tokens[at + 1] : String();
            const Int64 l = StrToInt(left), r = StrToInt(right);
            Int64 v = 0;
            switch (tokens[at][0]) {
            case u'*': v = l * r; break;
            case u'/':
                if (r == 0) throw EInvalidOperation(u"Divide By Zero Error");
                v = l / r;
                break;
            case u'+': v = l + r; break;
            default: v = l - r; break;
            }
            const String result = IntToStr(CheckedResult(v));
            // Copies what stands before the left operand; the result and the tokens after the
            // right operand follow. With the operator in first place there is nothing to copy.
            std::vector<String> next(tokens.begin(), tokens.begin() + std::ptrdiff_t(at > 0 ? at - 1 : 0));
            next.push_back(result);
            if (at + 2 < tokens.size()) next.insert(next.end(), tokens.begin() + std::ptrdiff_t(at + 2), tokens.end());
            text = JoinWithBlanks(next);
        }
    }
    return StrToInt(text);
}

// ---- key colour and colour correction

TColor TkxCustomBitBtn::UnusableColor() {
    // The key colour marks what lies outside the shape, so it must differ from the face: red as a
    // rule, blue for a button that is itself red. GetDrawBitmap fills with it and CreateRegion
    // cuts by it, and both must get the same answer.
    return ColorToRGB(GetColor()) == COLORREF(0x0000FF) ? TColor(0xFF0000) : TColor(0x0000FF);
}

namespace {

// Whether the display turns RGB(192, 192, 192) into a channel of 200 or
// more: asked once per process.
bool PoorDisplayDriver() {
    static const bool poor = [] {
        TkxBitmap probe;
        probe.LoadBlank(1, 1);
        probe.Pixels[0][0] = kxRGB(192, 192, 192);
        TBitmap device;
        // A device-dependent bitmap holds colours in the display's own format, so the pixel read
        // back shows what the display made of the grey.
        device.SetHandleType(bmDDB);
        device.SetSize(1, 1);
        device.GetCanvas()->Draw(0, 0, &probe);
        COLORREF c = ColorToRGB(device.GetCanvas()->GetPixel(0, 0));
        return GetRValue(c) >= 200 || GetGValue(c) >= 200 || GetBValue(c) >= 200;
    }();
    return poor;
}

// Lowers a channel that is a multiple of 8 by one: 192 becomes 191, while 100 stays, and 0 stays
// because it would wrap round to 255.
Byte Corrected(Byte c) { return c != 0 && c % 8 == 0 ? Byte(c - 1) : c; }

} // namespace

TColor TkxCustomBitBtn::CorrectedColor() {
    const COLORREF c = ColorToRGB(GetColor());
    if (!PoorDisplayDriver()) return TColor(c);
    return TColor(RGB(Corrected(GetRValue(c)), Corrected(GetGValue(c)), Corrected(GetBValue(c))));
}

// ---- point lists

Boolean TkxCustomBitBtn::RoundShape() { return FShape == kxbsRoundRect || FShape == kxbsEllipse; }

// Fills in the star's ten corners clockwise from the top, tips and inner corners by turns. The
// eleventh element is a spare that the count leaves out, and GetPolygonPoints cuts it off before
// it adds its own closing point.
Integer TkxCustomBitBtn::GetStarPoints(TkxPolyGonPoints& Points, const TSize& Size) {
    const Integer W = Size.cx, H = Size.cy;
    const Double deg = M_PI / 180.0;
    const Double c18 = std::cos(18 * deg), s18 = std::sin(18 * deg), t18 = std::tan(18 * deg);
    // A is the length of a line from the top tip to a foot, and it consists of two tip edges B and
    // one side D of the inner pentagon. As D is 2 * sin 18 * B, B is A / (2 * sin 18 + 2). For H =
    // 100 this gives A = 105, B = 40, D = 25, C = 38 and E = 32.
    const Integer A = Integer(std::trunc(H / c18));
    const Integer B = Integer(std::trunc(A / (2 * s18 + 2)));
    const Integer D = A - 2 * B;
    const Integer C = Integer(std::trunc(c18 * B));
    const Integer E = Integer(std::trunc(t18 * H));
    Points.assign(11, TPoint{});
    Points[0] = {W / 2, 0};
    Points[1] = {W / 2 + D / 2, C};
    // The side tips reach the full width, whereas the other corners get their distance from the
    // middle out of the height alone.
    Points[2] = {W, C};
    Points[3] = {Points[1].X + Integer(std::trunc(s18 * D)), Points[1].Y + Integer(std::trunc(c18 * D))};
    Points[4] = {W / 2 + E, H};
    Points[5] = {W / 2, H - Integer(std::trunc(std::sin(36 * deg) * B))};
    Points[6] = {W / 2 - E, H};
    // The left half mirrors points already set: 7 comes from 3 and 9 from 1, so those must be
    // computed first.
    Points[7] = {W - Points[3].X, Points[3].Y};
    Points[8] = {0, C};
    Points[9] = {W - Points[1].X, Points[1].Y};
    return 10;
}

// Reads one point from each line, as two expressions parted by a comma. With Size.cx = 74 the line
// "Width/2,0" becomes "74/2, 0" and gives the point (37, 0). Fewer than three lines make no area
// and return 0.
Integer TkxCustomBitBtn::GetCustomPoints(TkxPolyGonPoints& Points, const TSize& Size) {
    const Integer n = FPointList->GetCount();
    if (n <= 2) return 0;
    try {
        Points.assign(std::size_t(n) + 1, TPoint{});
        for (Integer i = 0; i < n; ++i) {
            String line = UpperCase(FPointList->Get(i));
            if (line.find(u',') == String::npos)
                throw EInvalidOperation(
                    u"Invalid Custom Points Format.  X and Y Coordinates must be separated by a comma and space.");
            // Gives every comma exactly one blank if the line had none or one after it: "1, 2"
            // first becomes "1,  2" and is then folded back. The search for ", " below relies on
            // this.
            line = StringReplace(line, u",", u", ", {rfReplaceAll});
            line = StringReplace(line, u",  ", u", ", {rfReplaceAll});
            line = StringReplace(line, u"WIDTH", IntToStr(Size.cx), {rfReplaceAll});
            line = StringReplace(line, u"HEIGHT", IntToStr(Size.cy), {rfReplaceAll});
            const std::size_t first = line.find(u", ");
            const String xs = line.substr(0, first);
            const String rest = line.substr(first + 2);
            // What follows a second comma is ignored.
            const String ys = rest.substr(0, rest.find(u", "));
            const Integer y = TkxEvaluator::Evaluate(ys);
            const Integer x = TkxEvaluator::Evaluate(xs);
            Points[i] = {x, y};
        }
    } catch (...) {
        // A faulty list also resets the shape to kxbsSystemStyle, so later paints don't read the
        // same list and fail again. The caller still gets the exception.
        Points.clear();
        FShape = kxbsSystemStyle;
        throw;
    }
    return n;
}

// Turns the points clockwise by quarter turns and stretches them after each turn, so the shape
// keeps filling the same cx by cy box. In a box of 100 by 50, an upward tip at (50, 0) goes to
// (100, 25) after one turn and to (50, 50) after two.
void TkxCustomBitBtn::SetPointToOrientation(TkxPolyGonPoints& Points, Integer Count,
                                            TkxShapeOrientation AOrientation, const TSize& Size) {
    const Integer cx = Size.cx, cy = Size.cy;
    // A degenerate face has nothing to turn, and the turn would divide by 0.
    if (cx < 1 || cy < 1) return;
    Integer turns = 0;
    switch (AOrientation) {
    case kxsoUp: turns = 0; break;
    case kxsoRight: turns = 1; break;
    case kxsoDown: turns = 2; break;
    case kxsoLeft: turns = 3; break;
    }
    // Count may not reach past the points there are.
    Count = std::min<Integer>(Count, Integer(Points.size()));
    for (Integer t = 0; t < turns; ++t)
        for (Integer i = 0; i < Count; ++i) {
            // Int64 keeps the products of coordinate and size from overflowing before the
            // division.
            const Int64 x = Points[i].X, y = Points[i].Y;
            Points[i] = {Integer(cx - y * cx / cy), Integer(x * cy / cx)};
        }
}

// Returns the number of points including the closing one, so a triangle gives 4. For round shapes
// and for custom lists that are too short it returns 0, and callers then have no polygon to draw.
Integer TkxCustomBitBtn::GetPolygonPoints(TkxPolyGonPoints& Points) {
    // The last pixel column is at width - 1, and the last row at height - 1.
    const Integer cx = GetWidth() - 1, cy = GetHeight() - 1;
    Points.clear();
    Integer count = 0;
    switch (FShape) {
    case kxbsRoundRect:
    case kxbsEllipse: return 0;
    case kxbsTriangle: Points = {{cx / 2, 0}, {cx, cy}, {0, cy}}; break;
    case kxbsArrow:
        Points = {{0, cy / 3},           {cx / 2, 0},      {cx, cy / 3},          {cx - cx / 4, cy / 3},
                  {cx - cx / 4, cy},     {cx / 4, cy},     {cx / 4, cy / 3}};
        break;
    case kxbsDiamond: Points = {{cx / 2, 0}, {cx, cy / 2}, {cx / 2, cy}, {0, cy / 2}}; break;
    case kxbsRect:
    case kxbsSystemStyle: Points = {{0, 0}, {cx, 0}, {cx, cy}, {0, cy}}; break;
    case kxbsStar: GetStarPoints(Points, TSize{cx, cy}); Points.resize(10); break;
    case kxbsTrapezoid: {
        // The slanted sides move in by half the height, but by no more than a quarter of the
        // width. For cx = 74 and cy = 24, m is 12 and the top edge runs from 12 to 62.
        const Integer m = std::min(cy / 2, cx / 4);
        Points = {{m, 0}, {cx - m, 0}, {cx, cy}, {0, cy}};
        break;
    }
    case kxbsCustom:
        if (GetCustomPoints(Points, TSize{cx, cy}) == 0) return 0;
        Points.resize(std::size_t(FPointList->GetCount()));
        break;
    }
    count = Integer(Points.size());
    if (count <= 0) return 0;
    // The first point is repeated so that Draw3dLines can take each edge as a pair of neighbours.
    // It must be added before the turn, or it would no longer meet the turned first point.
    Points.push_back(Points[0]);
    SetPointToOrientation(Points, count + 1, FOrientation, TSize{cx, cy});
    return count + 1;
}

// ---- the face

void TkxCustomBitBtn::ThemedFace(TkxBitmap* Bitmap, const TRect& Target, Boolean Themed, Boolean ADown) {
    TCanvas* c = Bitmap->GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(GetClientRect());
    Bitmap->SetTransparentColor(clWhite);
    // A paint copy shows the button's picture elsewhere, so the mouse over the control itself must
    // not light it up.
    const bool hot = MouseInControl(-1, -1, false) && !GetControlState().Contains(csPaintCopy);
    // The first condition that holds wins, from disabled down to focused. The values index the two
    // tables below, so the enum and the tables must keep the same order.
    enum { Disabled, Pressed, Hot, Defaulted, Normal } state = !GetEnabled() ? Disabled
                                                               : ADown        ? Pressed
                                                               : hot          ? Hot
                                                               : Focused()    ? Defaulted
                                                                              : Normal;
    // A flat button uses the tool-bar element, except when it is focused.
    const bool toolbar = FFlat && state != Defaulted;
    TThemedElementDetails details;
    if (toolbar) {
        // The fourth entry only fills the place of Defaulted, which toolbar excludes.
        static const TThemedToolBar bar[] = {ttbButtonDisabled, ttbButtonPressed, ttbButtonHot, ttbButtonNormal,
                                             ttbButtonNormal};
        details = StyleServices()->GetElementDetails(bar[state]);
    } else {
        static const TThemedButton push[] = {tbPushButtonDisabled, tbPushButtonPressed, tbPushButtonHot,
                                             tbPushButtonDefaulted, tbPushButtonNormal};
        details = StyleServices()->GetElementDetails(push[state]);
    }
    TRect r = Target;
    // Drawing the element 10 pixels larger on each side pushes its own border out of the bitmap,
    // so that only its inner surface shows on the face.
    if (!Themed) r = TRect{r.Left - 10, r.Top - 10, r.Right + 10, r.Bottom + 10};
    StyleServices()->DrawElement(c->GetHandle(), details, r);
    if (toolbar && state == Pressed) c->GetFont()->SetColor(clHighlightText);
}

// Paints the face without glyph and caption. ForRegion leaves out the bevels, since only the
// outline matters then. Without a themed background the bitmap starts out filled with the key
// colour, and what the shape doesn't cover keeps it for CreateRegion and the bevel scan to find.
void TkxCustomBitBtn::GetDrawBitmap(TkxBitmap* Bitmap, Boolean ForRegion, TkxShadeStyle AShadeStyle, Boolean ADown,
                                    Boolean PaintBackground) {
    const bool designing = GetComponentState().Contains(csDesigning);
    // A flat button still gets its bevel in the designer, while it is pressed, and while the mouse
    // is over it and it is enabled.
    const bool bevel =
        AShadeStyle != kxbsFlat || designing || (MouseInControl(-1, -1, false) && GetEnabled()) || ADown;
    Bitmap->SetSize(GetWidth(), GetHeight());
    if (GetWidth() < 1 || GetHeight() < 1) return;
    const bool themed = FShape == kxbsSystemStyle && StyleServices()->GetEnabled();
    const bool customStyle = kxIsCustomStyle(this);
    const TColor key = UnusableColor();
    TCanvas* c = Bitmap->GetCanvas();
    if (!themed || !PaintBackground) {
        Bitmap->Fill(key);
    } else if (ParentIsGrid() && kxUseThemes(this) && !GetControlState().Contains(csPaintCopy)) {
        // Inside a grid the face shows the active cell's background.
        kxPaintActiveGridCellBackgroundColor(this, c, Rect(0, 0, GetWidth(), GetHeight()));
        // The published grid paints its current row's own background there.
        if (kxIsClass(GetParent(), u"TkxDBGrid"))
            if (PMethodInfo m = GetExtendedMethodInfo(GetParent(), u"PaintActiveRowBackground"))
                InvokeMethod(GetParent(), m, {c, 0, 1, GetWidth(), GetHeight()});
    } else if (!kxIsTransparentParent(this)) {
        ThemedFace(Bitmap, Rect(0, 0, GetWidth(), GetHeight()), themed, ADown);
    }
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(CorrectedColor());
    // Called once the button's colour is on the brush, so that it can change it. The pen colour
    // below is read afterwards and follows such a change.
    DoComputeCanvasAttributes(c);
    c->GetPen()->SetColor(bevel ? TColor(ColorToRGB(FDitherColor)) : c->GetBrush()->GetColor());
    // A pressed group button is filled with a two-colour checkerboard.
    const bool dither = ADown && FDitherColor != clNone && FGroupIndex != 0;
    if (dither) c->GetBrush()->SetBitmap(AllocPatternBitmap(FDitherColor, GetColor()));

    if (RoundShape()) {
        // The outline has the face's own colour, because the bevel of a round shape is laid over
        // its edge pixels later.
        c->GetPen()->SetColor(CorrectedColor());
        auto shape = [this](TCanvas* cv) {
            if (FShape == kxbsRoundRect)
                cv->RoundRect(0, 0, GetWidth() - 1, GetHeight() - 1, FRoundRectBias, FRoundRectBias);
            else
                cv->Ellipse(0, 0, GetWidth() - 1, GetHeight() - 1);
        };
        if (!PaintBackground || !customStyle) {
            shape(c);
            if (bevel && !ForRegion) Draw3dLines(Bitmap, {}, 0, key, Bitmap);
        } else if (bevel && !ForRegion) {
            // A themed face has no key-coloured pixels that would show where the shape ends. The
            // shape is therefore drawn on a bitmap of its own, which Draw3DLines scans while it
            // paints the bevel on the themed one.
            TkxBitmap plain;
            plain.LoadBlank(GetWidth(), GetHeight());
            plain.Fill(key);
            plain.GetCanvas()->GetBrush()->SetColor(CorrectedColor());
            DoComputeCanvasAttributes(plain.GetCanvas());
            shape(plain.GetCanvas());
            ThemedFace(Bitmap, Rect(0, 0, GetWidth(), GetHeight()), themed, ADown);
            Draw3DLines(&plain, Bitmap, key, EffectiveDown());
        } else {
            ThemedFace(Bitmap, Rect(0, 0, GetWidth(), GetHeight()), themed, ADown);
        }
    } else {
        TkxPolyGonPoints points;
        const Integer count = GetPolygonPoints(points);
        const bool useThemes = kxUseThemes(this);
        if (count > 0 && !themed) {
            if (PaintBackground && customStyle) {
                ThemedFace(Bitmap, Rect(0, 0, GetWidth(), GetHeight()), themed, ADown);
            } else {
                // With ALTERNATE, a part that a self-crossing custom outline encloses twice is not
                // filled and keeps the key colour.
                SetPolyFillMode(c->GetHandle(), ALTERNATE);
                c->Polygon(points);
            }
        }
        if (themed) {
            if (ParentIsGrid() || customStyle)
                ThemedFace(Bitmap, Rect(0, 0, GetWidth(), GetHeight()), themed, ADown);
            else
                ThemedFace(Bitmap, Rect(0, 0, GetWidth() - 1, GetHeight() - 1), themed, ADown);
        }
        if (!themed && (FShape == kxbsRect || FShape == kxbsSystemStyle) && useThemes && !customStyle)
            ThemedFace(Bitmap, Rect(0, 0, GetWidth() - 1, GetHeight() - 1), themed, ADown);
        // The edges of a themed face come from the theme, so lines are added only where no theme
        // draws them.
        if (bevel && !ForRegion && count > 0 && (!useThemes || !themed))
            Draw3dLines(Bitmap, points, count, key, nullptr);
    }
    // Takes the pattern off the brush again, so that later drawing on this canvas doesn't fill
    // with the checkerboard.
    if (dither) c->GetBrush()->SetBitmap(nullptr);
    // GDI may hold drawing calls back in a batch. They must be carried out before a caller reads
    // the pixels straight from memory.
    GdiFlush();
}

// ---- bevels

void TkxCustomBitBtn::Draw3DLines(TkxBitmap* Source, TkxBitmap* Target, TColor KeyColor, Boolean ADown) {
    // Positions found in Source are painted at the same place in Target, so both must have one
    // size. They may also be the same bitmap.
    if (!Source || !Target || Source->GetEmpty() || Source->GetWidth() != Target->GetWidth() ||
        Source->GetHeight() != Target->GetHeight())
        return;
    GdiFlush();
    const Integer W = Source->GetWidth(), H = Source->GetHeight();
    // The scan reads a copy, so pixels painted on one diagonal never count
    // as the shape's edge on the next.
    TkxBitmap copy;
    copy.Assign(Source);
    // A KeyColor of -1 takes the top left pixel as the key instead.
    const TkxColor key = KeyColor == TColor(-1) ? copy.Pixels[0][0] : kxGetColor(KeyColor);
    TkxColor c1 = kxGetColor(FShadeColors->GetBtnHighlight()), c2 = kxGetColor(FShadeColors->GetBtn3DLight());
    TkxColor c3 = kxGetColor(FShadeColors->GetBtnShadow()), c4 = kxGetColor(FShadeColors->GetBtnBlack());
    // Swapping light and dark makes the same edges look sunk in.
    if (ADown) {
        std::swap(c1, c4);
        std::swap(c2, c3);
    }
    const bool customStyle = kxIsCustomStyle(this);
    const bool focusable = FOptions.Contains(boFocusable);
    const bool focused = Focused();
    // The insets below can step outside the bitmap on short runs, so each write is checked.
    auto put = [&](TPoint p, const TkxColor& col) {
        if (p.X >= 0 && p.Y >= 0 && p.X < W && p.Y < H) Target->Pixels[p.Y][p.X] = col;
    };
    auto isKey = [&](Integer x, Integer y) { return copy.Pixels[y][x] == key; };
    // Follows one diagonal down to the right and treats each run of pixels that aren't
    // key-coloured as a cut through the shape. Where it enters, the light colours go, where it
    // leaves, the dark ones. An unfocused run from (3, 3) to (20, 20) gets c1 and c2 at 3 and 4,
    // c3 and c4 at 19 and 20.
    auto scan = [&](Integer sx, Integer sy) {
        Integer x = sx, y = sy;
        while (x < W && y < H) {
            while (x < W && y < H && isKey(x, y)) {
                ++x;
                ++y;
            }
            if (x >= W || y >= H) return;
            TPoint S{x, y};
            Integer ex = x + 1, ey = y + 1;
            while (ex < W && ey < H && !isKey(ex, ey)) {
                ++ex;
                ++ey;
            }
            // One step back from the first key pixel, or the diagonal's last.
            TPoint E{ex - 1, ey - 1};
            // A focused or default button keeps its outermost pixel free, so the bevel moves in by
            // one at both ends.
            if (!customStyle && (focused || FDefault)) {
                S = {S.X + 1, S.Y + 1};
                E = {E.X - 1, E.Y - 1};
            }
            // The inner pixels come first, so the outer colours win on a short run. On a run of
            // two pixels, c3 and c2 are overwritten by c1 and c4.
            if (customStyle || !(focusable && focused)) {
                put({E.X - 1, E.Y - 1}, c3);
                put({S.X + 1, S.Y + 1}, c2);
            }
            TPoint s = S;
            if (!customStyle && focusable && focused) s = {s.X + 1, s.Y + 1};
            put(E, c4);
            put(s, c1);
            if (focusable && focused && ADown) put({s.X - 1, s.Y - 1}, TkxColor{0, 0, 0});
            // The pixel at ex is key-coloured or past the edge, so the search goes on behind it.
            x = ex + 1;
            y = ey + 1;
        }
    };
    // Starting from the top row and then from the left column covers each diagonal once; the
    // second loop begins at 1 because the first has already done the one through (0, 0).
    for (Integer sx = W - 1; sx >= 0; --sx) scan(sx, 0);
    for (Integer sy = 1; sy < H; ++sy) scan(0, sy);
}

// Round shapes are bevelled by scanning their pixels. Polygons get lines along their edges, drawn
// inward in up to three layers, and need Points to be closed. Target matters only for the scan.
void TkxCustomBitBtn::Draw3dLines(TkxBitmap* Bitmap, const TkxPolyGonPoints& Points, Integer NumPoints,
                                  TColor KeyColor, TkxBitmap* Target) {
    if (FShadeStyle == kxbsFlat && kxIsCustomStyle(this)) return;
    const Boolean down = EffectiveDown();
    if (RoundShape()) {
        Draw3DLines(Bitmap, Target ? Target : Bitmap, KeyColor, down);
        return;
    }
    NumPoints = std::min<Integer>(NumPoints, Integer(Points.size()));
    if (NumPoints < 2) return;
    // The region serves only to ask on which side of an edge the shape lies.
    HRGN rgn = CreatePolygonRgn(Points.data(), NumPoints, WINDING);
    if (!rgn) return;
    const Integer edges = NumPoints - 1;
    std::vector<bool> inside(edges);
    std::vector<TPoint> offset(edges);
    for (Integer i = 0; i < edges; ++i) {
        const TPoint a = Points[i], b = Points[i + 1];
        const Integer dx = std::abs(b.X - a.X), dy = std::abs(b.Y - a.Y);
        const TPoint m{a.X + (b.X - a.X) / 2, a.Y + (b.Y - a.Y) / 2};
        // Tests one pixel beside the middle of the edge, below it for a flat edge and to the right
        // for a steep one. A hit means an upper or left edge. In a rectangle 74 wide, the top
        // edge's middle (37, 0) has (37, 1) inside, so its offset points down; each offset leads
        // into the shape.
        if (dy < dx) {
            inside[i] = PtInRegion(rgn, m.X, m.Y + 1);
            offset[i] = inside[i] ? TPoint{0, 1} : TPoint{0, -1};
        } else {
            inside[i] = PtInRegion(rgn, m.X + 1, m.Y);
            offset[i] = inside[i] ? TPoint{1, 0} : TPoint{-1, 0};
        }
        // An upright or level edge is also shifted along itself, in a direction that depends on
        // whether the shape goes on past its lower or right end.
        if (dx == 0) offset[i].Y = PtInRegion(rgn, a.X, std::max(a.Y, b.Y) + 1) ? 1 : -1;
        if (dy == 0) offset[i].X = PtInRegion(rgn, std::max(a.X, b.X), a.Y) ? 1 : -1;
    }
    DeleteObject(rgn);
    // F moves the bevel in by one pixel to make room for the focus line. A paint copy never gets
    // that line.
    const Integer F = !GetControlState().Contains(csPaintCopy) && (Focused() || FDefault) ? 1 : 0;
    TCanvas* c = Bitmap->GetCanvas();
    auto segment = [&](Integer i, Integer k) {
        c->MoveTo(Points[i].X + k * offset[i].X, Points[i].Y + k * offset[i].Y);
        c->LineTo(Points[i + 1].X + k * offset[i].X, Points[i + 1].Y + k * offset[i].Y);
    };
    c->GetPen()->SetStyle(psSolid);
    c->GetPen()->SetWidth(1);
    // The inner lines go first, so the outer ones drawn next stay whole where they cross. While
    // the button is up, edges with inside false, those below and to the right, are dark; pressing
    // it turns this round.
    for (Integer i = 0; i < edges; ++i) {
        c->GetPen()->SetColor(inside[i] == down ? FShadeColors->GetBtnShadow() : FShadeColors->GetBtn3DLight());
        segment(i, F + 1);
    }
    for (Integer i = 0; i < edges; ++i) {
        c->GetPen()->SetColor(inside[i] == down ? FShadeColors->GetBtnBlack() : FShadeColors->GetBtnHighlight());
        segment(i, F);
    }
    if (F == 1) {
        c->GetPen()->SetColor(FShadeColors->GetBtnFocus());
        for (Integer i = 0; i < edges; ++i) segment(i, 0);
    }
}

// ---- regions

Boolean TkxCustomBitBtn::ParentIsGrid() const { return GetParent() && kxIsClass(GetParent(), u"TCustomGrid"); }

// Returns a region that the caller must pass on or delete, or null. Stored data goes first;
// without it, only a call with Save set draws the face, cuts out the key colour and stores the
// result for next time. A rectangular button in a grid gets none.
HRGN TkxCustomBitBtn::CreateRegion(Boolean Save, Boolean ADown) {
    const TkxRegionData& data = ADown ? FDownRegionData : FRegionData;
    if (data.HasData() && data.rgnData.size() >= sizeof(RGNDATAHEADER)) {
        RGNDATAHEADER h;
        std::memcpy(&h, data.rgnData.data(), sizeof(h));
        // The header states how long the data is, but no more is passed on than the buffer holds.
        const UInt64 length = std::min<UInt64>(UInt64(h.dwSize) + h.nRgnSize, data.rgnData.size());
        return ExtCreateRegion(nullptr, DWORD(length), data.rgnData.data());
    }
    if (!Save || (FShape == kxbsRect && ParentIsGrid())) return nullptr;
    TkxBitmap face;
    GetDrawBitmap(&face, true, FShadeStyle, ADown, false);
    HRGN region = kxRegionFromBitmap(&face, UnusableColor());
    SaveRegion(region, ADown);
    return region;
}

void TkxCustomBitBtn::ClearRegion(TkxRegionData& Data) {
    Data.rgnData.clear();
    // clear() alone would keep the memory. dwSize isn't touched here; SaveRegion and ReadRegion
    // set it themselves.
    Data.rgnData.shrink_to_fit();
}

void TkxCustomBitBtn::SaveRegion(HRGN Region, Boolean ADown) {
    TkxRegionData& data = ADown ? FDownRegionData : FRegionData;
    ClearRegion(data);
    // The first call, without a buffer, asks for the size, and the second fills it in. A null
    // region stays stored as empty, so CreateRegion will draw the face again.
    data.dwSize = Region ? ::velmora::GetRegionData(Region, 0, nullptr) : 0;
    if (data.dwSize == 0) return;
    data.rgnData.resize(data.dwSize);
    ::velmora::GetRegionData(Region, data.dwSize, data.rgnData.data());
}

namespace {

// Region data larger than this in a form file is refused: a button's face
// of the platform's largest size, one rectangle a pixel row, stays far below.
constexpr DWORD MaxRegionDataSize = 16u << 20;

[[noreturn]] void BadRegionData() { throw EReadError(SReadError); }

} // namespace

// The stream holds a size of four bytes and then that many bytes of region data. Apart from a
// stored "none", Data changes only after every check has passed, so a failed read leaves the
// earlier region in place.
void TkxCustomBitBtn::ReadRegion(TStream* Stream, TkxRegionData& Data) {
    DWORD size = 0;
    Stream->ReadBuffer(&size, 4);
    if (size == 0) {
        // A stored "none" replaces whatever region was there.
        ClearRegion(Data);
        Data.dwSize = 0;
        return;
    }
    if (size > MaxRegionDataSize || size < sizeof(RGNDATAHEADER)) BadRegionData();
    // A count the stream cannot hold is refused before its buffer is made:
    // a few bytes of a damaged file must not cost megabytes.
    if (Int64(size) > Stream->GetSize() - Stream->GetPosition()) BadRegionData();
    std::vector<Byte> buffer(size);
    Stream->ReadBuffer(buffer.data(), Integer(size));
    RGNDATAHEADER h;
    std::memcpy(&h, buffer.data(), sizeof(h));
    if (h.dwSize < sizeof(RGNDATAHEADER) || h.dwSize > size) BadRegionData();
    // Added as 64-bit numbers, since two DWORDs could wrap round and pass the test.
    if (UInt64(h.dwSize) + h.nRgnSize > size) BadRegionData();
    // Each rectangle takes 16 bytes, and the data must have room for as many as the header counts.
    if (UInt64(h.nCount) * 16 > h.nRgnSize) BadRegionData();
    try {
        // The result isn't kept; the call is a trial of whether the bytes make a region, and a
        // refusal becomes the same read error as above.
        RegionFromBytes(buffer.data(), std::size_t(UInt64(h.dwSize) + h.nRgnSize));
    } catch (const EInvalidGraphic&) {
        BadRegionData();
    }
    Data.rgnData = std::move(buffer);
    Data.dwSize = size;
}

// Writes the layout that ReadRegion expects, with a size of 0 standing for no region. The size
// comes from the buffer itself, not from the earlier dwSize.
void TkxCustomBitBtn::WriteRegion(TStream* Stream, TkxRegionData& Data) {
    if (Data.HasData()) {
        Data.dwSize = DWORD(Data.rgnData.size());
        Stream->WriteBuffer(&Data.dwSize, 4);
        Stream->WriteBuffer(Data.rgnData.data(), Integer(Data.rgnData.size()));
    } else {
        Data.dwSize = 0;
        Stream->WriteBuffer(&Data.dwSize, 4);
    }
}

void TkxCustomBitBtn::ReadRegionData(TStream* Stream) { ReadRegion(Stream, FRegionData); }
void TkxCustomBitBtn::ReadDownRegionData(TStream* Stream) { ReadRegion(Stream, FDownRegionData); }
void TkxCustomBitBtn::WriteRegionData(TStream* Stream) { WriteRegion(Stream, FRegionData); }
void TkxCustomBitBtn::WriteDownRegionData(TStream* Stream) { WriteRegion(Stream, FDownRegionData); }

void TkxCustomBitBtn::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    // One answer decides for both properties, so the up and the down region are stored together or
    // not at all.
    const bool store = StoreRegionData();
    Filer->DefineBinaryProperty(
        u"RegionData", [this](TStream* s) { ReadRegionData(s); }, [this](TStream* s) { WriteRegionData(s); }, store);
    Filer->DefineBinaryProperty(
        u"DownRegionData", [this](TStream* s) { ReadDownRegionData(s); },
        [this](TStream* s) { WriteDownRegionData(s); }, store);
}

void TkxCustomBitBtn::ApplyRegion() {
    if (!HandleAllocated() || !UseRegions() || ParentIsGrid()) return;
    const Boolean down = EffectiveDown();
    // The system frees the region the window had, so FRegion is stale until the next line replaces
    // it.
    SetWindowRgn(GetHandle(), nullptr, false);
    FRegion = CreateRegion(true, down);
    if (IsMultipleRegions()) {
        if (FLastRegion && FRegion) {
            // What the new face uncovers or covers, on every level up to the form.
            HRGN changed = CreateRectRgn(0, 0, 0, 0);
            // XOR leaves the pixels that belong to just one of the two shapes.
            CombineRgn(changed, FLastRegion, FRegion, RGN_XOR);
            TControl* level = this;
            for (TWinControl* a = GetParent(); a; level = a, a = a->GetParent()) {
                // The region starts in the button's coordinates, and each level adds its own
                // position to reach those of its parent. The shifts add up, so no level may be
                // left out.
                OffsetRgn(changed, level->GetLeft(), level->GetTop());
                if (a->HandleAllocated()) InvalidateRgn(a->GetHandle(), changed, true);
                if (a == GetParentForm(this)) break;
            }
            DeleteObject(changed);
        }
        if (FLastRegion) DeleteObject(FLastRegion);
        FLastRegion = nullptr;
        if (FRegion) {
            // Keeps a copy for the next comparison, because FRegion itself is about to be given to
            // the window.
            FLastRegion = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(FLastRegion, FRegion, nullptr, RGN_COPY);
        }
    }
    // The window owns the region from here on.
    SetWindowRgn(GetHandle(), FRegion, false);
    if (IsMultipleRegions() && GetParent() && GetParent()->HandleAllocated())
        kxInvalidateOverlappedWindows(GetParent()->GetHandle(), GetHandle());
}

void TkxCustomBitBtn::CleanUp() {
    // FRegion isn't deleted here because the window owns it; taking it off lets the system free
    // it. FLastRegion is the button's own copy and must be deleted.
    if (FRegion && !GetComponentState().Contains(csDestroying) && HandleAllocated())
        SetWindowRgn(GetHandle(), nullptr, false);
    FRegion = nullptr;
    if (FLastRegion) DeleteObject(FLastRegion);
    FLastRegion = nullptr;
}

void TkxCustomBitBtn::InvalidateNotRegion(Boolean Erase) {
    if (!GetParent() || !GetParent()->HandleAllocated()) return;
    HRGN outside = CreateRectRgnIndirect(GetClientRect());
    // With Save false this uses stored data only. If there is none, the button's whole rectangle
    // is invalidated in the parent, otherwise just the part outside the shape.
    if (HRGN shape = CreateRegion(false, EffectiveDown())) {
        CombineRgn(outside, outside, shape, RGN_DIFF);
        DeleteObject(shape);
    }
    OffsetRgn(outside, GetLeft(), GetTop());
    InvalidateRgn(GetParent()->GetHandle(), outside, Erase);
    DeleteObject(outside);
}

void TkxCustomBitBtn::WMSize(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // The stored regions fit the old size. They must go before ApplyRegion runs, or CreateRegion
    // would build the old outline from them again.
    ClearRegion(FRegionData);
    ClearRegion(FDownRegionData);
    if (HandleAllocated()) SetWindowRgn(GetHandle(), nullptr, true);
    ApplyRegion();
    Invalidate();
}

} // namespace velmora

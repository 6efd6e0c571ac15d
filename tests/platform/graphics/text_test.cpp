/*
 * Checks text measuring, layout and drawing on an in-memory surface. The fixture gives each test a
 * DC with a small font and a trace attached, and results are read in three ways: from return
 * values and extents, from the text and rectangle of each traced line, and from the pixels left on
 * the surface. Expected positions are built from Width and Tm, so they follow the installed font.
 * The trace grows with each drawing call, so tests clear it or look at its last entry. A font made
 * by a test must be deselected before it is deleted.
 */
#include "platform/graphics/text.h"

#include "platform/graphics/surface.h"
#include "platform/rtl/unicode.h"
#include "tests/support/canvastrace.h"
#include "tests/support/fixture.h"

namespace velmora {
namespace {

using test::CountPixels;

// The surface starts in this colour, and a pixel of any other colour counts as ink.
constexpr COLORREF White = RGB(255, 255, 255);

// A white surface, a DC on it with an 8-point sans font and a trace.
class TextTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        Surface = std::make_unique<TSurface>(W, H);
        DC = CreateSurfaceDC(Surface.get(), {0, 0, W, H}, {0, 0, W, H});
        // A negative height asks for the character height without internal leading: 8 points at 96
        // dpi are 8 * 96 / 72 = 10.67, rounded to 11.
        Font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Sans Serif");
        SelectObject(DC, Font);
        SetBkMode(DC, TRANSPARENT);
        // The DC is given the address of a fixture member, which outlives it because TearDown
        // deletes the DC.
        SetDCTrace(DC, &Trace);
        // Metrics describe the font selected at the time, so this has to follow SelectObject.
        GetTextMetrics(DC, &Tm);
    }
    void TearDown() override {
        // A font cannot be deleted properly while it is selected, so a stock font takes its place
        // first. The surface goes last, with the fixture.
        SelectObject(DC, FromGdiObj<HFONT>(GetStockObject(SYSTEM_FONT)));
        DeleteDC(DC);
        DeleteObject(Font);
        VelmoraTest::TearDown();
    }
    // Measures with the font and spacing the DC has at the moment, so a test must take its
    // expected width under the same settings as the drawing.
    Integer Width(const String& s) {
        TSize sz;
        GetTextExtentPoint32(DC, s, &sz);
        return sz.cx;
    }
    // The pointers lead into Trace, so they must not be used after Trace.Clear.
    std::vector<const TCanvasTraceEntry*> Lines() { return test::TraceEntries(Trace, ctText); }
    // A painted background counts as ink too, and an empty rectangle gives false because 0 < 0
    // fails.
    bool Inked(const TRect& r) { return CountPixels(*Surface, r, White) < r.Width() * r.Height(); }

    static constexpr Integer W = 400, H = 200;
    std::unique_ptr<TSurface> Surface;
    HDC DC = nullptr;
    HFONT Font = nullptr;
    TCanvasTrace Trace;
    TEXTMETRIC Tm;
};

TEST_F(TextTest, MetricsAreConsistentWithExtents) {
    EXPECT_GT(Tm.tmHeight, 11);
    EXPECT_EQ(Tm.tmHeight, Tm.tmAscent + Tm.tmDescent);
    // The font was asked for with 11 pixels of character height, and the rest of the cell is
    // internal leading: a cell of 13 would give 2.
    EXPECT_EQ(Tm.tmInternalLeading, Tm.tmHeight - 11);
    EXPECT_GT(Tm.tmAveCharWidth, 2);
    EXPECT_GE(Tm.tmMaxCharWidth, Tm.tmAveCharWidth);
    TSize s;
    GetTextExtentPoint32(DC, u"Hello", &s);
    EXPECT_EQ(s.cy, Tm.tmHeight);
    // Holds because the pair "oH" at the join is not kerned and advances are not rounded anew for
    // the longer text.
    EXPECT_EQ(Width(u"HelloHello"), 2 * Width(u"Hello"));
    EXPECT_EQ(Width(u""), 0);
    EXPECT_EQ(GetTextFace(DC), u"MS Sans Serif");
    // A positive height is the cell height.
    HFONT cell = CreateFont(Tm.tmHeight, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, u"MS Sans Serif");
    // The fixture's font is kept and put back, since TearDown and later measuring rely on it.
    HFONT old = SelectObject(DC, cell);
    TEXTMETRIC tm2;
    GetTextMetrics(DC, &tm2);
    EXPECT_EQ(tm2.tmHeight, Tm.tmHeight);
    SelectObject(DC, old);
    DeleteObject(cell);
}

TEST_F(TextTest, ThePlatformsFaceNamesMapToTheInstalledFamilies) {
    // Measures a text in a temporary font and leaves the DC as it was. The metrics have to be read
    // before the old font returns.
    auto extentIn = [&](const String& face, const String& text, TEXTMETRIC* tm = nullptr) {
        HFONT f = CreateFont(-13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, face);
        HFONT old = SelectObject(DC, f);
        TSize s;
        GetTextExtentPoint32(DC, text, &s);
        if (tm) GetTextMetrics(DC, tm);
        SelectObject(DC, old);
        DeleteObject(f);
        return s;
    };
    const String sample = u"Velmora grid 0123";
    TSize sans = extentIn(u"Liberation Sans", sample);
    // Equal width and height for a mixed sample stand as proof that a name leads to the same
    // family as Liberation Sans.
    for (const Char* face : {u"MS Sans Serif", u"Tahoma", u"Segoe UI", u"Arial", u"Microsoft Sans Serif", u"Verdana"})
        EXPECT_EQ(extentIn(face, sample), sans) << StringToUtf8(face);
    TSize mono = extentIn(u"Liberation Mono", sample);
    for (const Char* face : {u"Courier New", u"Courier", u"Consolas"})
        EXPECT_EQ(extentIn(face, sample), mono) << StringToUtf8(face);
    EXPECT_EQ(extentIn(u"Courier New", u"iii").cx, extentIn(u"Courier New", u"WWW").cx);
    TEXTMETRIC tm;
    extentIn(u"Courier New", u"x", &tm);
    // TMPF_FIXED_PITCH works against its name: the bit is set for variable pitch, so a fixed-pitch
    // font has it clear.
    EXPECT_EQ(tm.tmPitchAndFamily & 1, 0); // fixed pitch
    EXPECT_EQ(extentIn(u"Times New Roman", sample), extentIn(u"Liberation Serif", sample));
    // Guards against the serif name falling back to the sans family.
    EXPECT_NE(extentIn(u"Times New Roman", sample), sans);
}

TEST_F(TextTest, MeasuringAndDrawingBreakLinesAlike) {
    const String text = u"The quick brown fox jumps over the lazy dog; a remarkably_long_word_here and more.\r\n"
                        u"Second paragraph.\r\n\r\nAfter an empty line";
    // The last case has no DT_WORDBREAK, so its lines end at the CR LF pairs alone, whatever their
    // width.
    struct Case {
        Integer Width;
        UINT Flags;
    } cases[] = {
        {60, DT_WORDBREAK}, {120, DT_WORDBREAK}, {250, DT_WORDBREAK}, {60, DT_WORDBREAK | DT_EDITCONTROL},
        {60, DT_WORDBREAK | DT_CENTER}, {400, 0},
    };
    for (const auto& c : cases) {
        // The rectangle starts with no height. DT_CALCRECT fills in the height and width without
        // drawing.
        TRect calc{10, 5, 10 + c.Width, 5};
        Integer measured = DrawText(DC, text, calc, c.Flags | DT_CALCRECT);
        EXPECT_EQ(measured, calc.Height());
        EXPECT_EQ(calc.Height() % Tm.tmHeight, 0);
        // Without this the lines of the previous case would be counted again.
        Trace.Clear();
        TRect box{10, 5, 10 + c.Width, 5 + H};
        Integer drawn = DrawText(DC, text, box, c.Flags);
        auto lines = Lines();
        EXPECT_EQ(drawn, measured) << c.Width;
        // Empty lines are measured but draw nothing.
        Integer nonEmpty = Integer(lines.size());
        // The text has one empty line. Unwrapped, it measures four lines and draws three, and
        // wrapping adds equally to both counts.
        EXPECT_EQ(measured / Tm.tmHeight, nonEmpty + 1) << c.Width;
        Integer widest = 0;
        for (const auto* l : lines) {
            widest = std::max(widest, l->Rect.Width());
            EXPECT_EQ(l->Rect.Width(), Width(l->Text));
            EXPECT_EQ((l->Rect.Top - 5) % Tm.tmHeight, 0);
            // Only a word too long for a line of its own may stick out.
            bool oneWord = l->Text.find(u' ') == String::npos;
            // Unwrapped lines are left out, as they may run past the box.
            if ((c.Flags & DT_WORDBREAK) && !oneWord) {
                EXPECT_LE(l->Rect.Width(), c.Width) << StringToUtf8(l->Text);
            }
        }
        // The measured width is that of the widest line, which can be less than the width asked
        // for, or more when a long word sticks out.
        EXPECT_EQ(calc.Width(), widest) << c.Width;
        // DT_EDITCONTROL breaks inside a word that is too long, so here a lone word gets no
        // exemption.
        if (c.Flags & DT_EDITCONTROL) {
            for (const auto* l : lines) EXPECT_LE(l->Rect.Width(), c.Width) << StringToUtf8(l->Text);
        }
        if (c.Flags & DT_CENTER) {
            // The division truncates towards zero. In a box of 60 a line of 41 starts at 10 + 9 =
            // 19, and one of 81 would start at 10 - 10 = 0.
            for (const auto* l : lines) EXPECT_EQ(l->Rect.Left, 10 + (c.Width - l->Rect.Width()) / 2);
        }
    }
}

TEST_F(TextTest, WrappedWordsKeepTheirOrderAndLoseOnlyTheBreakingBlanks) {
    const String text = u"alpha beta gamma delta epsilon zeta eta theta";
    // The two spare pixels are too few for another word, so the first line must end after "beta".
    TRect box{0, 0, Width(u"alpha beta") + 2, H};
    DrawText(DC, text, box, DT_WORDBREAK);
    String joined;
    // One blank is put back for each break. The result equals the text when each break has dropped
    // exactly one blank and no word has moved.
    for (const auto* l : Lines()) joined += (joined.empty() ? u"" : u" ") + l->Text;
    EXPECT_EQ(joined, text);
    EXPECT_EQ(Lines().front()->Text, u"alpha beta");
}

TEST_F(TextTest, EndEllipsisShortensTheTextToFit) {
    const String text = u"A long caption that cannot fit in a narrow cell";
    for (Integer w : {40, 75, 120, 200}) {
        Trace.Clear();
        TRect r{0, 0, w, 20};
        DrawText(DC, text, r, DT_SINGLELINE | DT_END_ELLIPSIS);
        ASSERT_EQ(Lines().size(), 1u);
        // The reference is to the text inside the trace entry, so it stays good after the
        // temporary vector from Lines is gone.
        const String& shown = Lines()[0]->Text;
        EXPECT_EQ(shown.substr(shown.size() - 3), u"...");
        // If "A long..." is shown, its size is 9: the first 6 characters are compared here, and
        // the last check of the loop tries 7 with the dots.
        EXPECT_EQ(text.substr(0, shown.size() - 3), shown.substr(0, shown.size() - 3));
        EXPECT_LE(Width(shown), w);
        // One more character would not have fitted.
        EXPECT_GT(Width(text.substr(0, shown.size() - 2) + u"..."), w);
    }
    // What fits is left alone; DT_MODIFYSTRING hands back what was shown.
    Trace.Clear();
    TRect wide{0, 0, W, 20};
    DrawText(DC, text, wide, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_EQ(Lines()[0]->Text, text);
    std::vector<Char> buffer(text.begin(), text.end());
    // DT_MODIFYSTRING may add up to four characters to the text. The fifth extra zero keeps the
    // buffer terminated for the String built from it below.
    buffer.resize(text.size() + 5, 0);
    TRect narrow{0, 0, 75, 20};
    DrawText(DC, buffer.data(), Integer(text.size()), &narrow, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
    EXPECT_EQ(String(buffer.data()), Lines().back()->Text);
}

TEST_F(TextTest, PathAndWordEllipsesKeepTheirEnds) {
    const String path = u"C:\\Program Files\\Velmora\\Data\\customers.db";
    // The box is sized from a shortened path, so the full path cannot fit but the file name can.
    TRect r{0, 0, Width(u"C:\\Pro...\\customers.db") + 1, 20};
    DrawText(DC, path, r, DT_SINGLELINE | DT_PATH_ELLIPSIS);
    String shown = Lines().back()->Text;
    // The 13 characters are the backslash and "customers.db": the last path element must survive
    // whole.
    EXPECT_EQ(shown.substr(shown.size() - 13), u"\\customers.db");
    EXPECT_NE(shown.find(u"..."), String::npos);
    EXPECT_LE(Width(shown), r.Width());

    // There is room for the text up to "beta" and the dots with two pixels over, so "gamma" has to
    // go.
    TRect w{0, 0, Width(u"alpha beta...") + 2, 20};
    DrawText(DC, u"alpha beta gamma", w, DT_SINGLELINE | DT_WORD_ELLIPSIS);
    EXPECT_EQ(Lines().back()->Text, u"alpha beta...");
}

TEST_F(TextTest, AmpersandsMarkAcceleratorsUnlessPrefixesAreOff) {
    struct Case {
        const Char* Text;
        UINT Flags;
        const Char* Shown;
    } cases[] = {
        {u"&File", 0, u"File"},
        {u"Save && Exit", 0, u"Save & Exit"},
        {u"&File", DT_NOPREFIX, u"&File"},
        {u"&File", DT_HIDEPREFIX, u"File"},
        {u"Trailing&", 0, u"Trailing"},
    };
    for (const auto& c : cases) {
        Trace.Clear();
        TRect r{0, 0, W, 20};
        DrawText(DC, c.Text, r, c.Flags);
        ASSERT_EQ(Lines().size(), 1u);
        EXPECT_EQ(Lines()[0]->Text, c.Shown);
        TRect calc{0, 0, 0, 0};
        DrawText(DC, c.Text, calc, c.Flags | DT_CALCRECT);
        // Width counts an ampersand as a plain character, so the expected value is taken from the
        // text as shown, not from the marked one.
        EXPECT_EQ(calc.Width(), Width(c.Shown));
    }
    // The underline sits below the baseline under the marked letter only.
    auto underlined = [&](UINT flags) {
        // Both calls draw in the same strip, so it is wiped first or the second would see the
        // first one's underline.
        TRect clear{0, 40, W, 80};
        FillRect(DC, &clear, FromGdiObj<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        TRect r{0, 40, W, 80};
        DrawText(DC, u"a&bc", r, flags);
        Integer base = 40 + Tm.tmAscent;
        Integer a = Width(u"a"), ab = Width(u"ab");
        // Starting one row below the baseline leaves out the feet of the letters, and the extra
        // column after "ab" lets the underline end a pixel late.
        return std::pair{Inked({a, base + 1, ab, 40 + Tm.tmHeight}), Inked({ab + 1, base + 1, W, 40 + Tm.tmHeight})};
    };
    EXPECT_EQ(underlined(0), (std::pair{true, false}));
    EXPECT_EQ(underlined(DT_HIDEPREFIX), (std::pair{false, false}));
}

TEST_F(TextTest, AlignmentFlagsPlaceTheLineInTheRectangle) {
    const String text = u"Cell";
    Integer tw = Width(text);
    TRect r{100, 20, 200, 60};
    struct Case {
        UINT Flags;
        Integer Left, Top;
    } cases[] = {
        {DT_LEFT, 100, 20},
        {DT_CENTER, 100 + (100 - tw) / 2, 20},
        {DT_RIGHT, 200 - tw, 20},
        {DT_SINGLELINE | DT_VCENTER, 100, 20 + (40 - Tm.tmHeight) / 2},
        {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, 200 - tw, 60 - Tm.tmHeight},
        {DT_VCENTER, 100, 20}, // centring needs a single line
    };
    for (const auto& c : cases) {
        Trace.Clear();
        // Each case works on a copy, so nothing DrawText writes to its rectangle reaches the next
        // case.
        TRect box = r;
        Integer h = DrawText(DC, text, box, c.Flags);
        ASSERT_EQ(Lines().size(), 1u);
        EXPECT_EQ(Lines()[0]->Rect.TopLeft(), (TPoint{c.Left, c.Top})) << std::hex << c.Flags;
        // The result runs from the top of the rectangle to the bottom of the text, not just over
        // the line: with DT_BOTTOM it is the full 40.
        EXPECT_EQ(h, c.Top - 20 + Tm.tmHeight);
    }
}

TEST_F(TextTest, TabsExpandToStopsOfEightAverageCharacters) {
    TRect calc{0, 0, 0, 0};
    DrawText(DC, u"a\tb", calc, DT_CALCRECT | DT_EXPANDTABS);
    // The tab jumps to the stop from wherever "a" ended, so the width of "a" drops out. With an
    // average width of 5, "b" starts at 40.
    EXPECT_EQ(calc.Width(), 8 * Tm.tmAveCharWidth + Width(u"b"));
    DRAWTEXTPARAMS p;
    p.iTabLength = 4;
    TRect calc4{0, 0, 0, 0};
    DrawTextEx(DC, u"a\tb", calc4, DT_CALCRECT | DT_EXPANDTABS, &p);
    EXPECT_EQ(calc4.Width(), 4 * Tm.tmAveCharWidth + Width(u"b"));
    // The tab counts as one character, however wide it becomes.
    EXPECT_EQ(p.uiLengthDrawn, 3u);
}

TEST_F(TextTest, EmptyTextTakesNoRoom) {
    TRect r{5, 5, 100, 5};
    EXPECT_EQ(DrawText(DC, u"", r, DT_CALCRECT | DT_WORDBREAK), 0);
    // The right edge is pulled in to the left one as well, from 100 to 5.
    EXPECT_EQ(r, (TRect{5, 5, 5, 5}));
    // The value 8 is not the handle of a DC, and the call reports that by returning 0.
    EXPECT_EQ(DrawText(reinterpret_cast<HDC>(std::uintptr_t(8)), u"x", r, 0), 0);
}

TEST_F(TextTest, ClippingKeepsTextInsideItsRectangleUnlessTold) {
    TRect r{10, 10, 30, 30};
    DrawText(DC, u"WWWWWWWWWW", r, DT_SINGLELINE);
    EXPECT_TRUE(Inked({10, 10, 30, 30}));
    // This looks at the whole height of the surface, so it has to come before the unclipped text
    // is drawn.
    EXPECT_FALSE(Inked({30, 0, W, H}));
    // The second box lies lower, so ink from the first cannot satisfy the check on its rows.
    TRect n{10, 50, 30, 70};
    DrawText(DC, u"WWWWWWWWWW", n, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_TRUE(Inked({30, 50, W, 70}));

    TRect clip{100, 100, 110, 120};
    ExtTextOut(DC, 100, 100, ETO_CLIPPED, &clip, u"WWWWWWWW");
    EXPECT_TRUE(Inked(clip));
    EXPECT_FALSE(Inked({110, 90, W, 130}));
}

TEST_F(TextTest, TextOutHonoursAlignmentBackgroundAndCurrentPosition) {
    Integer tw = Width(u"Go");
    // The given point is now the bottom right corner of the text, so the box extends left and up
    // from (100, 50).
    SetTextAlign(DC, TA_RIGHT | TA_BOTTOM);
    TextOut(DC, 100, 50, u"Go");
    EXPECT_EQ(Lines().back()->Rect, (TRect{100 - tw, 50 - Tm.tmHeight, 100, 50}));
    SetTextAlign(DC, TA_BASELINE | TA_CENTER);
    TextOut(DC, 200, 50, u"Go");
    EXPECT_EQ(Lines().back()->Rect.Top, 50 - Tm.tmAscent);
    EXPECT_EQ(Lines().back()->Rect.Left, 200 - tw / 2);

    // With TA_UPDATECP the coordinates passed to TextOut are ignored. Text starts at the current
    // position and moves it on: 10, then 10 + tw, then 10 + 2 * tw.
    SetTextAlign(DC, TA_UPDATECP);
    MoveToEx(DC, 10, 100, nullptr);
    TextOut(DC, 0, 0, u"Go");
    TextOut(DC, 0, 0, u"Go");
    EXPECT_EQ(Lines().back()->Rect.Left, 10 + tw);
    TPoint pos;
    GetCurrentPositionEx(DC, &pos);
    EXPECT_EQ(pos, (TPoint{10 + 2 * tw, 100}));
    // Turned off again, or the TextOut calls below would ignore their coordinates.
    SetTextAlign(DC, 0);

    SetBkMode(DC, OPAQUE);
    SetBkColor(DC, RGB(0, 0, 255));
    TextOut(DC, 300, 150, u"Go");
    EXPECT_GT(CountPixels(*Surface, {300, 150, 300 + tw, 150 + Tm.tmHeight}, RGB(0, 0, 255)), 0);
    TRect opaque{300, 100, 350, 120};
    // With empty text, ETO_OPAQUE still fills the rectangle with the background colour.
    ExtTextOut(DC, 0, 0, ETO_OPAQUE, &opaque, u"");
    EXPECT_TRUE(test::AllPixels(*Surface, opaque, RGB(0, 0, 255)));
}

// Characters at given advances look exactly as if each were written on its
// own at its place: against that reference on texts with natural, wider,
// narrower and zero advances, clipped or not, on an opaque background or a
// clear one, in a plain face, an underlined one (which the glyph cache
// cannot draw) and with a character that has no glyph.
TEST_F(TextTest, CharactersAtGivenAdvancesLookLikeEachWrittenOnItsOwn) {
    TSurface refSurface(W, H);
    HDC ref = CreateSurfaceDC(&refSurface, {0, 0, W, H}, {0, 0, W, H});
    HFONT underlined = CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 1, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    const String texts[] = {u"Hello, world", u"caf\u00E9 na\u00EFve fin", u"AVAWAY To.", u"a\u0378b"};
    const HFONT fonts[] = {Font, underlined};
    for (HFONT font : fonts)
        for (const String& text : texts)
            for (int advances = 0; advances < 4; ++advances)
                for (bool opaque : {false, true})
                    for (bool clipped : {false, true}) {
                        SCOPED_TRACE(::testing::Message() << StringToUtf8(text) << " advances " << advances
                                                          << (opaque ? " opaque" : "") << (clipped ? " clipped" : "")
                                                          << (font == underlined ? " underlined" : ""));
                        // Both DCs get the same white area, font and colours for each combination,
                        // so a differing pixel can come from the text calls alone.
                        for (HDC dc : {DC, ref}) {
                            TRect all{0, 0, W, H};
                            FillRect(dc, &all, FromGdiObj<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                            SelectObject(dc, font);
                            SetTextColor(dc, RGB(20, 60, 140));
                            SetBkColor(dc, RGB(250, 220, 90));
                        }
                        std::vector<Integer> dx(text.size());
                        std::vector<Integer> natural(text.size());
                        GetTextExtentExPoint(DC, text.data(), Integer(text.size()), 0, nullptr, natural.data(), nullptr);
                        for (std::size_t i = 0; i < text.size(); ++i) {
                            // The extents are running totals, so an advance is the difference of
                            // two neighbours: totals of 7, 10 and 17 give 7, 3 and 7.
                            const Integer own = natural[i] - (i ? natural[i - 1] : 0);
                            // An own advance of 7 becomes 7, 10, 3 or 0 in the four rounds. With 0
                            // all the characters land on one spot.
                            dx[i] = advances == 0 ? own : advances == 1 ? own + 3 : advances == 2 ? own / 2 : Integer(0);
                        }
                        // The clip starts 4 pixels right of the text and 2 below its top, so it
                        // cuts through glyphs as well as leaving some out.
                        const TRect clip{14, 12, 70, 24};
                        const Integer x = 10, y = 10;
                        SetBkMode(DC, opaque ? Integer(OPAQUE) : Integer(TRANSPARENT));
                        ExtTextOut(DC, x, y, clipped ? UINT(ETO_CLIPPED) : 0u, clipped ? &clip : nullptr, text.data(),
                                   UINT(text.size()), dx.data());
                        // the reference: the background box, then each character alone
                        const Integer saved = SaveDC(ref);
                        if (clipped) IntersectClipRect(ref, clip.Left, clip.Top, clip.Right, clip.Bottom);
                        TEXTMETRIC tm;
                        GetTextMetrics(ref, &tm);
                        // The background box is as wide as the sum of the advances, so with zero
                        // advances it is empty.
                        Integer width = 0;
                        for (Integer d : dx) width += d;
                        if (opaque) {
                            HBRUSH b = CreateSolidBrush(RGB(250, 220, 90));
                            TRect box{x, y, x + width, y + tm.tmHeight};
                            FillRect(ref, &box, b);
                            DeleteObject(ToGdiObj(b));
                        }
                        // The background is already down. Drawn opaquely, each character would
                        // wipe out parts of its neighbour where advances are narrow.
                        SetBkMode(ref, TRANSPARENT);
                        Integer at = x;
                        for (std::size_t i = 0; i < text.size(); ++i) {
                            TextOut(ref, at, y, &text[i], 1);
                            at += dx[i];
                        }
                        RestoreDC(ref, saved);
                        Integer differing = 0;
                        for (Integer py = 0; py < 40; ++py)
                            for (Integer px = 0; px < W; ++px)
                                if (test::PixelAt(*Surface, px, py) != test::PixelAt(refSurface, px, py)) ++differing;
                        EXPECT_EQ(differing, 0);
                    }
    // The underlined font is still selected in both DCs after the loops and must leave them before
    // it is deleted.
    SelectObject(DC, Font);
    SelectObject(ref, FromGdiObj<HFONT>(GetStockObject(SYSTEM_FONT)));
    DeleteDC(ref);
    DeleteObject(underlined);
}

TEST_F(TextTest, JustificationSpreadsExtraSpaceOverTheBlanks) {
    Integer plain = Width(u"a b c");
    // Nine pixels do not divide evenly between two blanks, and the total must still grow by nine
    // with none lost to rounding.
    SetTextJustification(DC, 9, 2);
    EXPECT_EQ(Width(u"a b c"), plain + 9);
    TextOut(DC, 0, 0, u"a b c");
    EXPECT_EQ(Lines().back()->Rect.Width(), plain + 9);
    SetTextJustification(DC, 0, 0);
    EXPECT_EQ(Width(u"a b c"), plain);
}

TEST_F(TextTest, RotatedFontsTurnTheText) {
    // Angles are in tenths of a degree, counted anticlockwise, so 900 makes the text run straight
    // up.
    HFONT up = CreateFont(-15, 0, 900, 900, 0, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    SelectObject(DC, up);
    TextOut(DC, 100, 150, u"Upwards");
    const auto* e = Lines().back();
    EXPECT_GT(e->Rect.Height(), e->Rect.Width());
    EXPECT_LE(e->Rect.Bottom, 151);
    EXPECT_EQ(e->FontEscapement, 900);
    // The turned cell extends to the right of the reference point, because what was down in the
    // line now points right.
    EXPECT_TRUE(Inked({100, 60, 100 + 20, 150}));
    EXPECT_FALSE(Inked({0, 150, W, H}));
    SelectObject(DC, Font);
    DeleteObject(up);
}

TEST_F(TextTest, TextOnAMirroredDCReadsNormallyAtTheMirroredPlace) {
    // The mode comes first, since window and viewport extents cannot be set in the default MM_TEXT
    // mode.
    SetMapMode(DC, MM_ANISOTROPIC);
    // With these settings a logical x lands at W - x: 100 becomes 300 and 10 becomes 390. The
    // scale stays 1 to 1, so tw holds in device pixels too.
    SetWindowOrgEx(DC, W, 0, nullptr);
    SetWindowExtEx(DC, -W, H, nullptr);
    SetViewportExtEx(DC, W, H, nullptr);
    Integer tw = Width(u"Mirror");
    // A text box exchanged end for end, as right-to-left painting does.
    TRect r{100, 10, 10, 40};
    DrawText(DC, u"Mirror", r, DT_LEFT | DT_SINGLELINE);
    EXPECT_TRUE(Inked({W - 100, 10, W - 100 + tw, 40}));
    EXPECT_FALSE(Inked({0, 0, W - 100 - 1, H}));
}

TEST_F(TextTest, TheTraceRecordsTextWithItsFontAndColour) {
    SetTextColor(DC, RGB(200, 0, 0));
    TextOut(DC, 5, 6, u"Traced");
    const auto* e = test::FindTracedText(Trace, u"Traced");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Rect.TopLeft(), (TPoint{5, 6}));
    EXPECT_EQ(e->Color, RGB(200, 0, 0));
    EXPECT_EQ(e->FontName, u"MS Sans Serif");
    // The trace keeps the height as it was asked for, with its sign, not the height of the cell.
    EXPECT_EQ(e->FontHeight, -11);
    EXPECT_FALSE(e->Opaque);
    EXPECT_TRUE(e->Visible);
    // White must remain beside the ink: this tells drawn glyphs from a filled box.
    EXPECT_GT(CountPixels(*Surface, e->Rect, White), 0);
    EXPECT_LT(CountPixels(*Surface, e->Rect, White), e->Rect.Width() * e->Rect.Height());
}

// The partial extents (dx) and fit count of a text, with its size.
struct TExtentEx {
    std::vector<Integer> Dx;
    // The extents and the fit count start at -1, so a value the call leaves unwritten shows up in
    // the comparisons.
    Integer Fit = -1;
    TSize Size;
};

TExtentEx ExtentEx(HDC dc, const String& s, Integer maxExtent) {
    TExtentEx r;
    r.Dx.assign(s.size(), -1);
    EXPECT_EQ(GetTextExtentExPoint(dc, s.data(), Integer(s.size()), maxExtent, &r.Fit, r.Dx.data(), &r.Size),
              1);
    return r;
}

TEST_F(TextTest, ExtentExPointGivesTheExtentOfEachPrefixAndHowManyFit) {
    const String s = u"minimum 0123 words";
    // The limit is far wider than the text, so everything fits and each extent can be compared
    // with its prefix.
    TExtentEx e = ExtentEx(DC, s, 1 << 20);
    for (std::size_t i = 0; i < s.size(); ++i)
        EXPECT_EQ(e.Dx[i], Width(s.substr(0, i + 1))) << i;
    EXPECT_EQ(e.Size, (TSize{Width(s), Tm.tmHeight}));
    EXPECT_EQ(e.Fit, Integer(s.size()));
    // The limit is inclusive: exactly Dx[4] fits five characters, and one pixel less than Dx[5]
    // still fits five.
    struct Case {
        Integer MaxExtent;
        Integer Fit;
    } cases[] = {
        {-1, 0},
        {0, 0},
        {e.Dx[0] - 1, 0},
        {e.Dx[0], 1},
        {e.Dx[4], 5},
        {e.Dx[5] - 1, 5},
        {e.Dx.back() - 1, Integer(s.size()) - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtentEx(DC, s, c.MaxExtent).Fit, c.Fit) << c.MaxExtent;

    // Each output is optional; no text is no room; bad input fails.
    EXPECT_EQ(GetTextExtentExPoint(DC, s.data(), Integer(s.size()), 10, nullptr, nullptr, nullptr), 1);
    // Both outputs start at values the call must overwrite, and empty text still reports the line
    // height.
    Integer fit = -1;
    TSize size{-1, -1};
    EXPECT_EQ(GetTextExtentExPoint(DC, nullptr, 0, 10, &fit, nullptr, &size), 1);
    EXPECT_EQ(fit, 0);
    EXPECT_EQ(size, (TSize{0, Tm.tmHeight}));
    EXPECT_EQ(GetTextExtentExPoint(DC, s.data(), -1, 10, &fit, nullptr, nullptr), 0);
    EXPECT_EQ(GetTextExtentExPoint(DC, nullptr, 3, 10, &fit, nullptr, nullptr), 0);
    EXPECT_EQ(GetTextExtentExPoint(reinterpret_cast<HDC>(std::uintptr_t(8)), s.data(), 1, 10, &fit, nullptr,
                                   nullptr),
              0);
}

// A character made of several code units (a base with its marks, a surrogate
// pair, an emoji with its modifier) adds its width at its last code unit; the
// ones before it add nothing.
TEST_F(TextTest, ExtentExPointCountsACharacterOfSeveralCodeUnitsAtItsLastUnit) {
    const String before = u"ab", after = u"cd";
    for (const String& cluster : {String(u"e\u0301"), String(u"o\u0308\u0301"), String(u"\U0001F600"),
                                 String(u"\U0001F44D\U0001F3FD"), String(u"\U0001D400")}) {
        const String s = before + cluster + after;
        TExtentEx e = ExtentEx(DC, s, 1 << 20);
        // For "e" with one mark, first is 2 and last is 3: Dx[2] must equal Dx[1], and Dx[3] holds
        // the new width. A limit of Dx[1] therefore fits three units.
        const std::size_t first = before.size(), last = first + cluster.size() - 1;
        for (std::size_t i = first; i < last; ++i)
            EXPECT_EQ(e.Dx[i], e.Dx[first - 1]) << StringToUtf8(s) << " " << i;
        EXPECT_EQ(e.Dx[last], Width(before + cluster)) << StringToUtf8(s);
        EXPECT_GT(e.Dx[last], e.Dx[first - 1]) << StringToUtf8(s);
        EXPECT_EQ(e.Dx.back(), e.Size.cx);
        // The code units before the last take no room, so they fit.
        EXPECT_EQ(ExtentEx(DC, s, e.Dx[first - 1]).Fit, Integer(last)) << StringToUtf8(s);
        EXPECT_EQ(ExtentEx(DC, s, e.Dx[last]).Fit, Integer(last + 1)) << StringToUtf8(s);
    }
    // A lone surrogate is a character of its own.
    const String lone = u"a\xD800"
                        u"b";
    TExtentEx e = ExtentEx(DC, lone, 1 << 20);
    EXPECT_LT(e.Dx[0], e.Dx[1]);
    EXPECT_LT(e.Dx[1], e.Dx[2]);
}

// Right-to-left words in a line read left to right: the extents still grow
// with the characters, and the whole line's extent is its width.
TEST_F(TextTest, ExtentExPointOfMixedDirectionTextGrowsWithTheCharacters) {
    for (const String& s : {String(u"abc \u05E9\u05DC\u05D5\u05DD xyz"), String(u"\u05E9\u05DC\u05D5\u05DD"),
                           String(u"1 \u0627\u0644\u0639\u0631\u0628\u064A\u0629 2")}) {
        TExtentEx e = ExtentEx(DC, s, 1 << 20);
        for (std::size_t i = 1; i < s.size(); ++i)
            EXPECT_LE(e.Dx[i - 1], e.Dx[i]) << StringToUtf8(s) << " " << i;
        EXPECT_EQ(e.Dx.back(), Width(s));
        EXPECT_EQ(e.Size.cx, Width(s));
        // The count may exceed i + 1, because characters that follow without adding width fit as
        // well.
        for (std::size_t i = 0; i < s.size(); ++i)
            EXPECT_GE(ExtentEx(DC, s, e.Dx[i]).Fit, Integer(i + 1));
    }
}

// A long line (measured in one pass, not per character) gives at every
// place what its prefix measures on its own.
TEST_F(TextTest, ExtentExPointOfALongTextMatchesItsPrefixes) {
    static const char16_t* words[] = {
        u"lorem", u"caf\u00E9",  u"ipsum", u"nai\u0308ve", u"dolor",
        u"12.50", u"\U0001F600", u"sit",   u"amet",        u"re\u0301sume\u0301"};
    String s;
    // Steps of 7 through ten words reach all of them before repeating, as 7 and 10 share no
    // factor. The text outgrows 65535, the largest 16-bit count.
    for (std::size_t i = 0; s.size() < 70000; ++i)
        s += String(words[(i * 7) % std::size(words)]) + u" ";
    TExtentEx e = ExtentEx(DC, s, 1 << 30);
    EXPECT_EQ(e.Size.cx, Width(s));
    EXPECT_EQ(e.Dx.back(), e.Size.cx);
    Integer samples = 0;
    // A step of 1733 gives about 40 samples. Moving k past marks and low surrogates makes each
    // prefix end on a whole character, and it cannot run off the end because the text closes with
    // a blank.
    for (std::size_t k = 1; k < s.size(); k += 1733) {
        // Ends inside a character of several code units are counted above.
        while (s[k] == 0x0301 || s[k] == 0x0308 || (s[k] >= 0xDC00 && s[k] <= 0xDFFF))
            ++k;
        Integer prefix = Width(s.substr(0, k));
        EXPECT_EQ(e.Dx[k - 1], prefix) << k;
        Integer fit = ExtentEx(DC, s, prefix).Fit;
        EXPECT_GE(fit, Integer(k));
        // The fit count is also the index of the first unit left out, whose extent must pass the
        // limit. It stays in range because each prefix leaves out at least the final blank.
        EXPECT_GT(e.Dx[std::size_t(fit)], prefix) << k;
        ++samples;
    }
    EXPECT_GT(samples, 30);
}

} // namespace
} // namespace velmora

/*
 * Exercises the style services under three looks: the classic and themed forms of the system
 * style, and the custom style Velmora Slate. A test picks a look through the style manager, asks
 * the active services for element details, then requests colours, sizes or drawing for them and
 * checks answers, pixels and the canvas trace. The chosen style and the themed flag are
 * process-wide state, so loops over the looks reset the globals before each choice and fetch the
 * services again after it. The last part registers style hook classes for control classes and
 * checks how they are looked up through ancestors.
 */
#include "platform/graphics/styles.h"

#include "platform/classes/component.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/pixelsketch.h"
#include "platform/graphics/surface.h"
#include "platform/graphics/text.h"
#include "platform/rtl/unicode.h"
#include "tests/support/canvastrace.h"
#include "tests/support/fixture.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velmora {
namespace {

// An unlikely colour, so a pixel that still has it can be taken as not drawn on.
constexpr COLORREF Back = RGB(1, 2, 3);

// The three looks, by what a program does to get them.
struct TLookCase {
    const char* Name;
    std::function<void()> Select;
};

// The order is fixed, because the colour test addresses its results by position. The classic entry
// does not switch theming off; it relies on the globals having been reset beforehand, or it would
// repeat the themed look.
const TLookCase Looks[] = {
    {"classic", [] { TStyleManager::SetStyle(u"Windows"); }},
    {"themed",
     [] {
         SetAppThemed(true);
         TStyleManager::SetStyle(u"Windows");
     }},
    {"slate", [] { TStyleManager::SetStyle(u"Velmora Slate"); }},
};

// Every member of every element enumeration.
struct TMember {
    TThemedElementDetails Details;
    bool Placeholder; // a DontCare or Root member
};

// Walks each enumeration from 0 to the member passed in, so the values must be consecutive and the
// argument must be the last one. A member added after it goes untested until the argument is
// changed. Results stay grouped by enumeration, which the sheet drawing relies on.
std::vector<TMember> AllMembers() {
    TCustomStyleServices* s = StyleServices();
    std::vector<TMember> out;
    auto add = [&](auto last, bool hasRoot) {
        using E = decltype(last);
        // The enumeration type is taken from the argument, and the cast back to it selects the
        // matching GetElementDetails overload. Where an enumeration has a DontCare and a Root
        // member, they are values 0 and 1.
        for (int i = 0; i <= int(last); ++i) out.push_back({s->GetElementDetails(E(i)), hasRoot && i < 2});
    };
    add(tbUserButton, true);
    add(tcDropDownButtonLeftDisabled, true);
    add(teEditBorderNoScrollDisabled, true);
    // The grid enumeration has no such leading pair, so even its first two members are expected to
    // draw.
    add(tgIndicatorMultiArrow, false);
    add(thHeaderSortArrowSortedDown, true);
    add(thHintBalloon, true);
    add(tmPopupSubMenuDisabled, true);
    add(tpChunkVert, true);
    add(tsSizeBoxLeftAlign, true);
    add(tsDownHorzDisabled, true);
    add(ttBody, true);
    add(ttbSeparatorVertNormal, true);
    add(tttClosePressed, true);
    add(ttHotGlyphOpened, true);
    add(twHelpButtonDisabled, true);
    return out;
}

// Names an element by its three numbers, so a failure inside a loop can be traced to its case.
std::string Describe(const TThemedElementDetails& d) {
    return "element " + std::to_string(d.Element) + " part " + std::to_string(d.Part) + " state " +
           std::to_string(d.State);
}

class StylesTest : public test::VelmoraTest {
protected:
    // The drawing objects go before the base class cleans up, and the resolution returns to 96 for
    // the tests that follow, even if a test stopped halfway.
    void TearDown() override {
        Release();
        SetScreenLogPixels(96);
        VelmoraTest::TearDown();
    }
    // Gives the test a fresh surface filled with Back. What was drawn before is lost, so pixels
    // must be checked before the next call.
    void Make(Integer w, Integer h) {
        Release();
        FSurface = std::make_unique<TSurface>(w, h);
        FDC = CreateSurfaceDC(FSurface.get(), {0, 0, w, h}, {0, 0, w, h});
        FillSolidRect(FDC, {0, 0, w, h}, Back);
    }
    // The DC draws into the surface and is therefore deleted first. Clearing both members lets
    // Make and TearDown call this repeatedly.
    void Release() {
        if (FDC) DeleteDC(FDC);
        FDC = nullptr;
        FSurface.reset();
    }
    // Scans the whole surface and fails on the first changed pixel that lies outside r. Passing an
    // empty rectangle asks whether anything was drawn at all.
    bool UntouchedOutside(const TRect& r) {
        for (Integer y = 0; y < FSurface->Height(); ++y)
            for (Integer x = 0; x < FSurface->Width(); ++x)
                if (!r.Contains({x, y}) && test::PixelAt(*FSurface, x, y) != Back) return false;
        return true;
    }
    // A missing colour is recorded as a failure but does not stop the test; the caller then goes
    // on with the value left in c.
    TColor Color(TThemedElementDetails d, TElementColor kind) {
        TColor c = clNone;
        EXPECT_TRUE(StyleServices()->GetElementColor(d, kind, c));
        return c;
    }

    // Owns the pixels behind FDC, so it must live longer than the DC.
    std::unique_ptr<TSurface> FSurface;
    HDC FDC = nullptr;
};

TEST_F(StylesTest, TheStylesReportWhatTheyAre) {
    TCustomStyleServices* s = StyleServices();
    // With nothing selected, the system style is the active one.
    EXPECT_EQ(s, TStyleManager::SystemStyle());
    EXPECT_EQ(s->GetName(), u"Windows");
    EXPECT_FALSE(s->GetEnabled()); // classic
    EXPECT_TRUE(s->GetAvailable());
    EXPECT_TRUE(s->GetIsSystemStyle());
    EXPECT_FALSE(TStyleManager::IsCustomStyleActive());

    // The themed flag changes what the system style reports about being enabled, but it remains
    // the same kind of style: still the system's, not a custom one.
    SetAppThemed(true);
    EXPECT_TRUE(StyleServices()->GetEnabled());
    EXPECT_TRUE(StyleServices()->GetIsSystemStyle());

    EXPECT_EQ(TStyleManager::StyleNames(), (std::vector<String>{u"Windows", u"Velmora Slate"}));
    // Names are matched without regard to case, while GetName answers the registered spelling.
    TStyleManager::SetStyle(u"velmora SLATE");
    s = StyleServices();
    EXPECT_EQ(s->GetName(), u"Velmora Slate");
    EXPECT_EQ(s, TStyleManager::ActiveStyle());
    EXPECT_TRUE(s->GetEnabled());
    EXPECT_FALSE(s->GetIsSystemStyle());
    EXPECT_TRUE(TStyleManager::IsCustomStyleActive());
    EXPECT_EQ(TStyleManager::Style(u"WINDOWS"), TStyleManager::SystemStyle());
    // Looking up an unknown name gives null and does not throw, unlike SetStyle.
    EXPECT_EQ(TStyleManager::Style(u"Aqua"), nullptr);
}

TEST_F(StylesTest, UnknownStyleNamesAreRefused) {
    // A style other than the default is chosen first, so the check after the refusal can tell
    // keeping the style from falling back to Windows.
    TStyleManager::SetStyle(u"Velmora Slate");
    try {
        TStyleManager::SetStyle(u"Carbon");
        FAIL() << "no exception";
    } catch (const EStyleEngineException& e) {
        EXPECT_EQ(e.Message(), u"Style 'Carbon' not found");
    }
    EXPECT_EQ(StyleServices()->GetName(), u"Velmora Slate");
    EXPECT_FALSE(TStyleManager::TrySetStyle(u""));
    EXPECT_TRUE(TStyleManager::TrySetStyle(u"Windows"));
    EXPECT_FALSE(TStyleManager::IsCustomStyleActive());
    // The cast selects the overload that takes a style object instead of a name.
    EXPECT_THROW(TStyleManager::SetStyle(static_cast<TCustomStyleServices*>(nullptr)), EStyleEngineException);
}

TEST_F(StylesTest, DetailsCarryThePlatformPartsAndStates) {
    TCustomStyleServices* s = StyleServices();
    // Details are three numbers: the element class, and the platform's own part and state within
    // it.
    EXPECT_EQ(s->GetElementDetails(tbPushButtonPressed), (TThemedElementDetails{teButton, BP_PUSHBUTTON, PBS_PRESSED}));
    EXPECT_EQ(s->GetElementDetails(tbCheckBoxMixedHot), (TThemedElementDetails{teButton, BP_CHECKBOX, CBS_MIXEDHOT}));
    EXPECT_EQ(s->GetElementDetails(tmPopupItemHot), (TThemedElementDetails{teMenu, MENU_POPUPITEM, MPI_HOT}));
    EXPECT_EQ(s->GetElementDetails(tmPopupCheckBackgroundNormal),
              (TThemedElementDetails{teMenu, MENU_POPUPCHECKBACKGROUND, MCB_NORMAL}));
    EXPECT_EQ(s->GetElementDetails(tsArrowBtnRightDisabled),
              (TThemedElementDetails{teScrollBar, SBP_ARROWBTN, ABS_RIGHTDISABLED}));
    EXPECT_EQ(s->GetElementDetails(ttGlyphOpened), (TThemedElementDetails{teTreeview, TVP_GLYPH, GLPS_OPENED}));
    EXPECT_EQ(s->GetElementDetails(twCloseButtonHot), (TThemedElementDetails{teWindow, WP_CLOSEBUTTON, CBS_HOT}));
    // Every member names distinct details within its class.
    std::set<std::tuple<int, int, int>> seen;
    for (const TMember& m : AllMembers()) {
        // Placeholders stand for no drawable element, so the rule of distinct details is not
        // applied to them.
        if (m.Placeholder) continue;
        // The insertion reports false if the same three numbers were seen before, which would mean
        // that two members draw the same thing.
        EXPECT_TRUE(seen.insert({m.Details.Element, m.Details.Part, m.Details.State}).second)
            << m.Details.Element << " " << m.Details.Part << " " << m.Details.State;
    }
}

// The test that the looks are real: the colours they answer differ, and the
// pixels they draw are those colours.
TEST_F(StylesTest, TheThreeLooksGiveDifferentElementColours) {
    struct TColorCase {
        TThemedElementDetails Details;
        TElementColor Kind;
    };
    TCustomStyleServices* s = StyleServices();
    // The details are fetched once, under the first style, and reused for all looks. That works
    // because they are plain numbers and not tied to the style that answered them.
    const TColorCase cases[] = {
        {s->GetElementDetails(tbPushButtonNormal), ecFillColor},
        {s->GetElementDetails(tbPushButtonNormal), ecBorderColor},
        {s->GetElementDetails(tbCheckBoxUncheckedNormal), ecBorderColor},
        {s->GetElementDetails(tbCheckBoxCheckedNormal), ecGlyphTextColor},
        {s->GetElementDetails(teEditTextNormal), ecBorderColor},
        {s->GetElementDetails(teEditTextNormal), ecTextColor},
        {s->GetElementDetails(thHeaderItemNormal), ecFillColor},
        {s->GetElementDetails(tmPopupItemHot), ecFillColor},
        {s->GetElementDetails(tttStandardNormal), ecFillColor},
        {s->GetElementDetails(ttTabItemNormal), ecFillColor},
        {s->GetElementDetails(tsThumbBtnVertNormal), ecFillColor},
    };
    for (const TColorCase& c : cases) {
        SCOPED_TRACE(Describe(c.Details));
        std::vector<COLORREF> seen;
        for (const TLookCase& look : Looks) {
            // Without the reset, the themed flag set by one case would carry over into the classic
            // look of the next.
            test::ResetGlobals();
            look.Select();
            // The styles may answer a symbolic system colour, so it is resolved to RGB before
            // comparing.
            seen.push_back(ColorToRGB(Color(c.Details, c.Kind)));
        }
        // All three pairs are compared, because two differences alone would not rule out that the
        // remaining pair is equal.
        EXPECT_NE(seen[0], seen[1]);
        EXPECT_NE(seen[0], seen[2]);
        EXPECT_NE(seen[1], seen[2]);
    }
    for (const TLookCase& look : Looks) {
        SCOPED_TRACE(look.Name);
        test::ResetGlobals();
        look.Select();
        Make(40, 30);
        TThemedElementDetails d = StyleServices()->GetElementDetails(tbPushButtonNormal);
        ASSERT_TRUE(StyleServices()->DrawElement(FDC, d, {0, 0, 40, 30}));
        // The middle of the button lies well inside its border, so it must show the fill colour
        // that the same style reports.
        EXPECT_EQ(test::PixelAt(*FSurface, 20, 15), ColorToRGB(Color(d, ecFillColor)));
    }
}

// Every element of every enumeration draws in each look, inside its
// rectangle; the sheet of all of them is written for a person to look at.
TEST_F(StylesTest, EveryElementDrawsInEveryLookInsideItsRect) {
    const Integer cw = 34, ch = 22, gap = 4;
    for (const TLookCase& look : Looks) {
        SCOPED_TRACE(look.Name);
        test::ResetGlobals();
        look.Select();
        TCustomStyleServices* s = StyleServices();
        std::vector<TMember> members = AllMembers();
        // The sheet: one row per element class.
        TSurface sheet(46 * (cw + gap) + gap, 15 * (ch + gap) + gap);
        // The sheet has room for 46 cells in each of 15 rows, one row per enumeration in
        // AllMembers: 46 * 38 + 4 = 1752 by 15 * 26 + 4 = 394 pixels.
        HDC sdc = CreateSurfaceDC(&sheet, {0, 0, sheet.Width(), sheet.Height()}, {0, 0, sheet.Width(), sheet.Height()});
        FillSolidRect(sdc, {0, 0, sheet.Width(), sheet.Height()}, RGB(128, 128, 128));
        Integer col = 0, row = -1;
        // Starts with a value that no element class has, so the first member opens row 0.
        TThemedElement current = TThemedElement(-1);
        for (const TMember& m : members) {
            // A change of class begins a new row. This needs the members of a class to be
            // adjacent, or the rows would outgrow the sheet.
            if (m.Details.Element != current) {
                current = m.Details.Element;
                ++row;
                col = 0;
            }
            SCOPED_TRACE(Describe(m.Details));
            // Leaves a margin of 4 pixels around the rectangle, where overdrawing can be seen.
            Make(cw + 8, ch + 8);
            TRect r{4, 4, 4 + cw, 4 + ch};
            // A new trace for each member, so the count below concerns one DrawElement call.
            test::TTraceScope trace;
            bool drawn = s->DrawElement(FDC, m.Details, r);
            EXPECT_EQ(drawn, !m.Placeholder);
            EXPECT_TRUE(UntouchedOutside(r));
            TSize size{-1, -1};
            // Placeholders must have no size either, just as they are not drawn.
            EXPECT_EQ(s->GetElementSize(FDC, m.Details, esActual, size), !m.Placeholder);
            TRect content;
            // An element may have no content rectangle. If it has one, it must not stick out to
            // the left or right of the element.
            if (s->GetElementContentRect(FDC, m.Details, r, content)) {
                EXPECT_GE(content.Left, r.Left);
                EXPECT_LE(content.Right, r.Right);
            }
            if (drawn) {
                // Checked before the same element is drawn a second time, onto the sheet, so that
                // only the first call is counted.
                ASSERT_EQ(trace.Trace().Count(), 1u);
                EXPECT_EQ(trace.Trace().Entries[0].Kind, ctElement);
                EXPECT_EQ(trace.Trace().Entries[0].Rect, r);
                EXPECT_FALSE(trace.Trace().Entries[0].Text.empty());
                TRect cell = Bounds(gap + col * (cw + gap), gap + row * (ch + gap), cw, ch);
                s->DrawElement(sdc, m.Details, cell);
            }
            // Advances for placeholders as well, so they show as empty cells and a column keeps
            // matching the member's position.
            ++col;
        }
        // Drawing is finished, so the DC is given up before the surface is saved and goes out of
        // scope.
        DeleteDC(sdc);
        std::string file = std::string("styles_sheet_") + look.Name + ".png";
        sheet.SaveToPNG(Utf8ToString(file));
        test::SaveSnapshot(sheet, std::string("styles_sheet_") + look.Name);
    }
}

TEST_F(StylesTest, DrawElementRecordsOneNamedEntryAndHonoursTheClip) {
    Make(40, 30);
    test::TTraceScope trace;
    TCustomStyleServices* s = StyleServices();
    ASSERT_TRUE(s->DrawElement(FDC, s->GetElementDetails(tbCheckBoxCheckedNormal), {2, 3, 15, 16}));
    ASSERT_EQ(trace.Trace().Count(), 1u);
    // Refers to an entry inside the trace, so it must not be used after the Clear below.
    const TCanvasTraceEntry& e = trace.Trace().Entries[0];
    EXPECT_EQ(e.Text, u"tbCheckBoxCheckedNormal");
    EXPECT_EQ(e.Rect, (TRect{2, 3, 15, 16}));
    EXPECT_EQ(e.Color, GetSysColor(COLOR_WINDOW));
    // Details built from numbers are named by their member too.
    trace.Trace().Clear();
    // The trace finds the name by the three numbers, so a caller that never used the enumeration
    // gets the same entry.
    s->DrawElement(FDC, TThemedElementDetails::Create(teMenu, MENU_POPUPITEM, MPI_HOT), {0, 0, 30, 20});
    EXPECT_EQ(trace.Trace().Entries.at(0).Text, u"tmPopupItemHot");

    // Only the part inside the clip changes.
    Make(40, 30);
    TRect clip{0, 0, 20, 30};
    // The button spans x from 2 to 38, but the clip ends at 20. The check at (10, 10) makes sure
    // that something was drawn, since an empty result would pass the outside check too.
    ASSERT_TRUE(s->DrawElement(FDC, s->GetElementDetails(tbPushButtonNormal), {2, 2, 38, 28}, &clip));
    EXPECT_TRUE(UntouchedOutside(clip));
    EXPECT_NE(test::PixelAt(*FSurface, 10, 10), Back);
    // The DC's own clipping is left as it was.
    TRect box;
    GetClipBox(FDC, &box);
    // The clip applied for the one call must not remain in the DC, so the clip box is again the
    // full surface.
    EXPECT_EQ(box, (TRect{0, 0, 40, 30}));
}

TEST_F(StylesTest, UnknownDetailsDrawAndAnswerNothing) {
    Make(20, 20);
    TCustomStyleServices* s = StyleServices();
    // Three ways to be unknown: a part that does not exist, a state that a real part does not
    // have, and a Root member.
    const TThemedElementDetails unknown[] = {
        TThemedElementDetails::Create(teButton, 42, 1),
        TThemedElementDetails::Create(teButton, BP_PUSHBUTTON, 9),
        s->GetElementDetails(tbButtonRoot),
    };
    for (const TThemedElementDetails& d : unknown) {
        // The outputs start with recognisable values, so the comparisons after the calls show
        // whether a refused query wrote to them.
        TSize size{7, 7};
        TElementMargins m{};
        TColor c = clRed;
        TRect content{1, 2, 3, 4};
        EXPECT_FALSE(s->DrawElement(FDC, d, {0, 0, 20, 20}));
        EXPECT_FALSE(s->GetElementSize(FDC, d, esMinimum, size));
        EXPECT_FALSE(s->GetElementMargins(FDC, d, emContent, m));
        EXPECT_FALSE(s->GetElementColor(d, ecFillColor, c));
        EXPECT_FALSE(s->GetElementContentRect(FDC, d, {0, 0, 20, 20}, content));
        EXPECT_EQ(size, (TSize{7, 7}));
        EXPECT_EQ(c, clRed);
        EXPECT_EQ(content, (TRect{1, 2, 3, 4}));
    }
    EXPECT_TRUE(UntouchedOutside({0, 0, 0, 0}));
    // A handle that no DC was created for. Drawing with it must answer false, even for valid
    // details.
    HDC bogus = reinterpret_cast<HDC>(std::uintptr_t(0x6543));
    TRect r{0, 0, 10, 10};
    EXPECT_FALSE(s->DrawElement(bogus, s->GetElementDetails(tbPushButtonNormal), r));
    EXPECT_FALSE(s->DrawText(bogus, s->GetElementDetails(tbPushButtonNormal), u"x", r, UINT(0)));
}

TEST_F(StylesTest, SizesAndMarginsScaleWithTheResolution) {
    TCustomStyleServices* s = StyleServices();
    TThemedElementDetails check = s->GetElementDetails(tbCheckBoxCheckedNormal);
    TSize size;
    // Sizes can be asked without a DC. The screen resolution applies unless one is passed: 13 at
    // 96 dpi, 26 at 192, and 13 * 1.5 = 19.5 rounded to 20 once the screen is at 144.
    ASSERT_TRUE(s->GetElementSize(nullptr, check, esActual, size));
    EXPECT_EQ(size, (TSize{13, 13}));
    ASSERT_TRUE(s->GetElementSize(nullptr, check, esActual, size, 192));
    EXPECT_EQ(size, (TSize{26, 26}));
    SetScreenLogPixels(144);
    ASSERT_TRUE(s->GetElementSize(nullptr, check, esActual, size));
    EXPECT_EQ(size, (TSize{20, 20}));
    // A stretched size is that of the rectangle passed in and does not depend on the resolution.
    ASSERT_TRUE(s->GetElementSize(nullptr, check, {0, 0, 40, 30}, esStretch, size));
    EXPECT_EQ(size, (TSize{40, 30}));
    // The content rectangles below are worked out for 96 dpi.
    SetScreenLogPixels(96);

    TRect content;
    ASSERT_TRUE(s->GetElementContentRect(nullptr, s->GetElementDetails(tbPushButtonNormal), {0, 0, 75, 25}, content));
    // The margin is 3 pixels on each side, so 75 by 25 becomes 3 to 72 and 3 to 22. At 192 dpi it
    // doubles to 6.
    EXPECT_EQ(content, (TRect{3, 3, 72, 22}));
    ASSERT_TRUE(
        s->GetElementContentRect(nullptr, s->GetElementDetails(tbPushButtonNormal), {0, 0, 150, 50}, content, 192));
    EXPECT_EQ(content, (TRect{6, 6, 144, 44}));
    TElementMargins m;
    ASSERT_TRUE(s->GetElementMargins(nullptr, s->GetElementDetails(tmPopupCheckMarkNormal), emContent, m));
    EXPECT_EQ(m, (TElementMargins{3, 3, 3, 3}));
    // The tree glyph is a small box in the classic look, a larger chevron
    // area in the flat ones.
    ASSERT_TRUE(s->GetElementSize(nullptr, s->GetElementDetails(ttGlyphClosed), esActual, size));
    EXPECT_EQ(size, (TSize{9, 9}));
    // Theming is switched on only now, because the size checked just before is that of the classic
    // look.
    SetAppThemed(true);
    ASSERT_TRUE(s->GetElementSize(nullptr, s->GetElementDetails(ttGlyphClosed), esActual, size));
    EXPECT_EQ(size, (TSize{16, 16}));
}

TEST_F(StylesTest, StyleAndSystemColours) {
    TCustomStyleServices* s = StyleServices();
    // The system style answers the system colours themselves.
    EXPECT_EQ(s->GetSystemColor(clBtnFace), clBtnFace);
    EXPECT_EQ(s->GetStyleColor(scWindow), clBtnFace);
    EXPECT_EQ(s->GetStyleColor(scEdit), clWindow);
    EXPECT_EQ(s->GetStyleColor(scGrid), clWindow);
    EXPECT_EQ(s->GetStyleFontColor(sfButtonTextDisabled), clGrayText);
    EXPECT_EQ(s->GetStyleFontColor(sfHeaderSectionTextNormal), clBtnText);
    EXPECT_EQ(s->GetStyleFontColor(sfEditBoxTextSelected), clHighlightText);
    SetAppThemed(true);
    EXPECT_EQ(s->GetSystemColor(clWindow), clWindow);

    TStyleManager::SetStyle(u"Velmora Slate");
    s = StyleServices();
    // The custom style replaces system colours with its own, so the answer differs from what the
    // system colour itself resolves to.
    TColor face = s->GetSystemColor(clBtnFace);
    EXPECT_GE(face, 0); // a plain colour
    EXPECT_NE(ColorToRGB(face), ColorToRGB(clBtnFace));
    // Colours that are not system colours pass through unchanged, and so does clNone.
    EXPECT_EQ(s->GetSystemColor(clRed), clRed);
    EXPECT_EQ(s->GetSystemColor(clNone), clNone);
    EXPECT_EQ(s->GetStyleColor(scWindow), face);
    // A dark style: its window text is lighter than its buttons, which is how
    // the glyph recolouring tells dark styles apart.
    auto sum = [](TColor c) {
        // The colour is resolved first; the sum of its channels then serves as a rough measure of
        // brightness.
        COLORREF v = ColorToRGB(c);
        return GetRValue(v) + GetGValue(v) + GetBValue(v);
    };
    EXPECT_GT(sum(s->GetStyleFontColor(sfWindowTextNormal)), sum(s->GetStyleColor(scButtonNormal)));
    EXPECT_EQ(s->GetStyleFontColor(sfButtonTextNormal), s->GetSystemColor(clBtnText));
}

TEST_F(StylesTest, GridCellsHaveColoursOnlyUnderTheCustomStyle) {
    TColor c = clNone;
    // Covers both forms of the system style. The header colour in the last check shows that the
    // refusal concerns the grid cells and not colours in general.
    for (bool themed : {false, true}) {
        SetAppThemed(themed);
        TCustomStyleServices* s = StyleServices();
        EXPECT_FALSE(s->GetElementColor(s->GetElementDetails(tgCellNormal), ecFillColor, c));
        EXPECT_FALSE(s->GetElementColor(s->GetElementDetails(tgClassicCellNormal), ecBorderColor, c));
        EXPECT_TRUE(s->GetElementColor(s->GetElementDetails(thHeaderItemNormal), ecTextColor, c));
    }
    TStyleManager::SetStyle(u"Velmora Slate");
    TCustomStyleServices* s = StyleServices();
    EXPECT_TRUE(s->GetElementColor(s->GetElementDetails(tgCellNormal), ecFillColor, c));
    // The cell fill must agree with the general grid colour, so that cells and the empty part of a
    // grid match.
    EXPECT_EQ(c, s->GetStyleColor(scGrid));
    EXPECT_TRUE(s->GetElementColor(s->GetElementDetails(tgFixedCellNormal), ecTextColor, c));
    EXPECT_TRUE(s->GetElementColor(s->GetElementDetails(tgCellSelected), ecTextColor, c));
}

TEST_F(StylesTest, DrawTextUsesTheElementColourAndRestoresTheDC) {
    Make(120, 30);
    // The DC gets a text colour and mode unlike those used for styled text, so a missing restore
    // would be noticed at the end.
    SetTextColor(FDC, RGB(10, 20, 30));
    SetBkMode(FDC, OPAQUE);
    TStyleManager::SetStyle(u"Velmora Slate");
    TCustomStyleServices* s = StyleServices();
    TThemedElementDetails d = s->GetElementDetails(teEditTextNormal);
    TColor expected = clNone;
    // Asked after the style change, because the expected colour comes from the style in force when
    // the text is drawn.
    ASSERT_TRUE(s->GetElementColor(d, ecTextColor, expected));
    test::TTraceScope trace;
    TRect r{0, 0, 120, 30};
    ASSERT_TRUE(s->DrawText(FDC, d, u"Styled", r, DT_SINGLELINE | DT_VCENTER));
    // Points into the trace, so it is looked up again after each Clear.
    const TCanvasTraceEntry* t = test::FindTracedText(trace.Trace(), u"Styled");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Color, ColorToRGB(expected));
    // The text is drawn without a background although the DC was set to OPAQUE.
    EXPECT_FALSE(t->Opaque);
    EXPECT_EQ(GetTextColor(FDC), RGB(10, 20, 30));
    EXPECT_EQ(GetBkMode(FDC), OPAQUE);

    // A colour given is shown as the style shows it.
    trace.Trace().Clear();
    // This overload takes a colour from the caller in place of the element's. A system colour is
    // still translated by the style, so clBtnText appears in the shade Slate uses for it.
    s->DrawText(FDC, d, u"Button", r, TTextFormat{tfSingleLine}, clBtnText);
    t = test::FindTracedText(trace.Trace(), u"Button");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Color, ColorToRGB(s->GetSystemColor(clBtnText)));

    // Measuring changes the rectangle and draws nothing.
    trace.Trace().Clear();
    TRect calc{0, 0, 0, 0};
    // Starts from an empty rectangle, so a positive width and height can only come from the
    // measuring.
    s->DrawText(FDC, d, u"Measure me", calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_GT(calc.Width(), 0);
    EXPECT_GT(calc.Height(), 0);
    EXPECT_EQ(test::FindTracedText(trace.Trace(), u"Measure me"), nullptr);
}

TEST_F(StylesTest, DrawIconShowsTheImageGreyedWhenDisabled) {
    std::unique_ptr<TImageList> list(TImageList::CreateSize(8, 8));
    TBitmap image(8, 8);
    // A solid red image makes the check simple: the enabled icon must be exactly this colour.
    image.GetCanvas()->GetBrush()->SetColor(clRed);
    image.GetCanvas()->FillRect({0, 0, 8, 8});
    list->Add(&image, nullptr);
    Make(30, 20);
    TCustomStyleServices* s = StyleServices();
    test::TTraceScope trace;
    ASSERT_TRUE(s->DrawIcon(FDC, s->GetElementDetails(tbPushButtonNormal), {2, 2, 10, 10}, list->GetHandle(), 0));
    EXPECT_EQ(test::PixelAt(*FSurface, 5, 5), RGB(255, 0, 0));
    // Drawn beside the first icon, so both can be read from one surface.
    ASSERT_TRUE(s->DrawIcon(FDC, s->GetElementDetails(tbPushButtonDisabled), {12, 2, 20, 10}, list->GetHandle(), 0));
    // Neither red nor the background: the disabled image must be visible but changed.
    EXPECT_NE(test::PixelAt(*FSurface, 15, 5), RGB(255, 0, 0));
    EXPECT_NE(test::PixelAt(*FSurface, 15, 5), Back);
    EXPECT_TRUE(UntouchedOutside({2, 2, 21, 11})); // the embossed copy sits one pixel down-right
    // The list holds one image, so index 1 is out of range. That and a null list are both refused
    // with false.
    EXPECT_FALSE(s->DrawIcon(FDC, s->GetElementDetails(tbPushButtonNormal), {0, 0, 8, 8}, list->GetHandle(), 1));
    EXPECT_FALSE(s->DrawIcon(FDC, s->GetElementDetails(tbPushButtonNormal), {0, 0, 8, 8}, nullptr, 0));
}

// ---- style hooks

class TTestControl : public TComponent {
    // Hooks are registered by class object, so each test class needs one of its own, and the error
    // messages quote its name.
    VELMORA_CLASS(TTestControl, TComponent)
public:
    using TComponent::TComponent;
};

class TTestChildControl : public TTestControl {
    // Derives from TTestControl so that the search through ancestors has a step to take.
    VELMORA_CLASS(TTestChildControl, TTestControl)
public:
    using TTestControl::TTestControl;
};

class TTestHookA : public TStyleHook {
    VELMORA_CLASS(TTestHookA, TStyleHook)
public:
    // A hook is built for one control; CreateStyleHook passes the control on through this
    // constructor.
    explicit TTestHookA(TComponent* AControl) : TStyleHook(AControl) {}
};

class TTestHookB : public TStyleHook {
    VELMORA_CLASS(TTestHookB, TStyleHook)
public:
    explicit TTestHookB(TComponent* AControl) : TStyleHook(AControl) {}
};

TEST_F(StylesTest, StyleHooksAreFoundByClassAndAncestors) {
    TCustomStyleEngine* engine = TStyleManager::Engine();
    EXPECT_EQ(engine->FindStyleHook(TTestChildControl::StaticClass()), nullptr);
    // One registration for the base class serves the derived class too, because the search moves
    // up the ancestors until it finds an entry.
    engine->RegisterStyleHook(TTestControl::StaticClass(), TTestHookA::StaticClass());
    EXPECT_EQ(engine->FindStyleHook(TTestControl::StaticClass()), TTestHookA::StaticClass());
    EXPECT_EQ(engine->FindStyleHook(TTestChildControl::StaticClass()), TTestHookA::StaticClass());
    // Called on the class here and through the engine pointer above; both reach the same registry.
    // The derived class now has an entry of its own, which is found before the inherited one.
    TCustomStyleEngine::RegisterStyleHook(TTestChildControl::StaticClass(), TTestHookB::StaticClass());
    EXPECT_EQ(engine->FindStyleHook(TTestChildControl::StaticClass()), TTestHookB::StaticClass());
    // The parent's list has only its own hook, so registering for a descendant does not affect it.
    EXPECT_EQ(engine->GetStyleHooks(TTestControl::StaticClass()), (std::vector<TClass>{TTestHookA::StaticClass()}));

    TTestChildControl control(nullptr);
    // The caller owns the created hook. It is declared after the control, so it is destroyed first
    // and never refers to a dead control.
    std::unique_ptr<TStyleHook> hook(TCustomStyleEngine::CreateStyleHook(&control));
    ASSERT_NE(hook, nullptr);
    EXPECT_TRUE(hook->ClassNameIs(u"TTestHookB"));
    EXPECT_EQ(hook->GetControl(), &control);
    EXPECT_FALSE(hook->GetHandled());

    // With its own entry gone, the derived class falls back to the hook of its parent.
    engine->UnRegisterStyleHook(TTestChildControl::StaticClass(), TTestHookB::StaticClass());
    engine->UnRegisterStyleHook(TTestChildControl::StaticClass(), TTestHookB::StaticClass()); // not there: nothing
    EXPECT_EQ(engine->FindStyleHook(TTestChildControl::StaticClass()), TTestHookA::StaticClass());
    // The search goes upwards only: a plain TComponent is an ancestor of the registered class and
    // gets no hook.
    TComponent plain(nullptr);
    EXPECT_EQ(TCustomStyleEngine::CreateStyleHook(&plain), nullptr);
    EXPECT_EQ(TCustomStyleEngine::CreateStyleHook(nullptr), nullptr);
}

TEST_F(StylesTest, StyleHookRegistrationErrors) {
    TCustomStyleEngine::RegisterStyleHook(TTestControl::StaticClass(), TTestHookA::StaticClass());
    try {
        // The same pair of hook and control class may be registered only once; the message names
        // both.
        TCustomStyleEngine::RegisterStyleHook(TTestControl::StaticClass(), TTestHookA::StaticClass());
        FAIL() << "no exception";
    } catch (const EStyleEngineException& e) {
        EXPECT_EQ(e.Message(), u"Style hook class 'TTestHookA' already registered for 'TTestControl'");
    }
    try {
        // A class not derived from TStyleHook is refused at registration, before anything could
        // try to create it as a hook.
        TCustomStyleEngine::RegisterStyleHook(TTestControl::StaticClass(), TComponent::StaticClass());
        FAIL() << "no exception";
    } catch (const EStyleEngineException& e) {
        EXPECT_EQ(e.Message(), u"'TComponent' is not a style hook class");
    }
    EXPECT_THROW(TCustomStyleEngine::RegisterStyleHook(nullptr, TTestHookB::StaticClass()), EStyleEngineException);
    // The failed attempts added nothing, so the first registration is still the only one.
    EXPECT_EQ(TCustomStyleEngine::GetStyleHooks(TTestControl::StaticClass()).size(), 1u);
}

} // namespace
} // namespace velmora

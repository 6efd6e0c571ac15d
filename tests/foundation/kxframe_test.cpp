/*
 * Checks the edit frame settings, their effect on the host control, the button effects and the
 * repainting of transparent areas. Small helper classes at the top publish properties or carry
 * class names that the foundation code looks up at run time, so those names are part of the test.
 * FrameTest shows a form that owns the controls. Painting is checked by comparing bitmaps with
 * ones drawn by plain platform calls or by reading traced fills. Invalidation is checked through
 * each window's update rectangle, which must be validated just before the call under test.
 */
#include "foundation/kxframe.h"

#include "foundation/kxcommon.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/controls/label.h"
#include "platform/controls/panels.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/geometry.h"
#include "platform/windows/messages.h"
#include "platform/windows/paint.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

// An edit publishing its frame, counting the recreations it is asked for.
class TFramedEdit : public TEdit {
    VELMORA_CLASS_PUBLISHED(TFramedEdit, TEdit)
public:
    // The frame receives the edit as its owner, and because the edit is windowed it also becomes
    // the frame's Control.
    explicit TFramedEdit(TComponent* AOwner) : TEdit(AOwner), FFrame(std::make_unique<TkxEditFrame>(this)) {}
    TkxEditFrame* GetFrame() const { return FFrame.get(); }
    Integer Recreations = 0;

protected:
    void WndProc(TMessage& Message) override {
        // The message is counted and then passed on, so the window is still recreated as usual.
        if (Message.Msg == CM_RECREATEWND) ++Recreations;
        TEdit::WndProc(Message);
    }

private:
    // The frame is destroyed before the TEdit part of the object, so nothing may ask for it once
    // the base destructor runs.
    std::unique_ptr<TkxEditFrame> FFrame;
};

// Only a getter is given: the frame object can be reached by name but not replaced.
VELMORA_PUBLISHED(TFramedEdit) { r.Property(u"Frame", &TFramedEdit::GetFrame); }

// Known to the frame by its class name only.
class TkxCustomRichEdit : public TFramedEdit {
    // Renaming this class would make the frame treat it as an ordinary edit, and the test of
    // repeated SetTransparent calls would fail.
    VELMORA_CLASS(TkxCustomRichEdit, TFramedEdit)
public:
    using TFramedEdit::TFramedEdit;
};

// A component publishing EditFrame (as the record-view dialog does), and one
// publishing both names.
class TFrameHolder : public TComponent {
    VELMORA_CLASS_PUBLISHED(TFrameHolder, TComponent)
public:
    // Two separate frames are made, so a test can tell which of the two names was found first.
    explicit TFrameHolder(TComponent* AOwner)
        : TComponent(AOwner), FFrame(std::make_unique<TkxEditFrame>(this)),
          FEditFrame(std::make_unique<TkxEditFrame>(this)) {}
    TkxEditFrame* GetFrame() const { return FFrame.get(); }
    TkxEditFrame* GetEditFrame() const { return FEditFrame.get(); }

private:
    std::unique_ptr<TkxEditFrame> FFrame;
    std::unique_ptr<TkxEditFrame> FEditFrame;
};

VELMORA_PUBLISHED(TFrameHolder) {
    r.Property(u"Frame", &TFrameHolder::GetFrame);
    r.Property(u"EditFrame", &TFrameHolder::GetEditFrame);
}

class TEditFrameOnly : public TComponent {
    VELMORA_CLASS_PUBLISHED(TEditFrameOnly, TComponent)
public:
    explicit TEditFrameOnly(TComponent* AOwner) : TComponent(AOwner), FFrame(std::make_unique<TkxEditFrame>(this)) {}
    TkxEditFrame* GetEditFrame() const { return FFrame.get(); }

private:
    std::unique_ptr<TkxEditFrame> FFrame;
};

VELMORA_PUBLISHED(TEditFrameOnly) { r.Property(u"EditFrame", &TEditFrameOnly::GetEditFrame); }

// A transparent container of the pack's neighbours, known by name.
class TpqPanel : public TCustomControl {
    VELMORA_CLASS_PUBLISHED(TpqPanel, TCustomControl)
public:
    using TCustomControl::TCustomControl;
    // A bare field without a setter: writing it changes what a lookup by name reads and repaints
    // nothing, so the tests control every invalidation themselves.
    Boolean FTransparent = false;
};

VELMORA_PUBLISHED(TpqPanel) { r.Property(u"Transparent", &TpqPanel::FTransparent); }

// With ParentBackground left False this serves as an opaque panel; with it True, or with a
// transparent window style, the same class shows through.
class TBackgroundPanel : public TCustomControl {
    VELMORA_CLASS_PUBLISHED(TBackgroundPanel, TCustomControl)
public:
    using TCustomControl::TCustomControl;
    Boolean FParentBackground = false;
};

VELMORA_PUBLISHED(TBackgroundPanel) { r.Property(u"ParentBackground", &TBackgroundPanel::FParentBackground); }

// A control carrying a button and publishing its effects.
class TButtonHost : public TCustomControl {
    VELMORA_CLASS_PUBLISHED(TButtonHost, TCustomControl)
public:
    explicit TButtonHost(TComponent* AOwner)
        : TCustomControl(AOwner), Button(new TSpeedButton(this)),
          FEffects(std::make_unique<TkxButtonEffects>(this, Button)) {}
    TkxButtonEffects* GetButtonEffects() const { return FEffects.get(); }
    // Must stay declared before FEffects, since members are initialised in declaration order and
    // the effects are given this pointer.
    TSpeedButton* Button;

private:
    std::unique_ptr<TkxButtonEffects> FEffects;
};

VELMORA_PUBLISHED(TButtonHost) { r.Property(u"ButtonEffects", &TButtonHost::GetButtonEffects); }

// Effects that count their refreshes, as the combo family redraws glyphs.
class TCountingEffects : public TkxButtonEffects {
    VELMORA_CLASS(TCountingEffects, TkxButtonEffects)
public:
    using TkxButtonEffects::TkxButtonEffects;
    // The inherited Refresh is not called, so the count is the only effect.
    void Refresh() override { ++Refreshes; }
    Integer Refreshes = 0;
};

// Check boxes keep their own background under the frame.
class TkxCheckBox : public TFramedEdit {
    VELMORA_CLASS(TkxCheckBox, TFramedEdit)
public:
    using TFramedEdit::TFramedEdit;
};

class FrameTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        FForm.reset(ShowForm(Bounds(100, 100, 400, 300)));
    }
    void TearDown() override {
        // The form goes first and takes the controls it owns with it, while the base fixture is
        // still set up.
        FForm.reset();
        test::ControlsTest::TearDown();
    }
    // The form owns the edit whatever its parent is, so callers hold a plain pointer that is valid
    // until TearDown. The parameter hides the function of the same name, which is why the default
    // value is written with the namespace.
    TFramedEdit* NewEdit(TWinControl* Parent, TRect Bounds = velmora::Bounds(10, 10, 120, 24)) {
        auto* edit = new TFramedEdit(FForm.get());
        edit->SetParent(Parent);
        edit->SetBoundsRect(Bounds);
        return edit;
    }
    std::unique_ptr<TForm> FForm;
};

// ---- the settings object

TEST_F(FrameTest, DefaultsAndPublishedDefaults) {
    TkxEditFrame frame(nullptr);
    EXPECT_EQ(frame.Control, nullptr);
    EXPECT_FALSE(frame.GetEnabled());
    EXPECT_EQ(frame.GetFocusBorders(), (TkxEditFrameEnabledSet{efLeftBorder, efTopBorder, efRightBorder, efBottomBorder}));
    EXPECT_EQ(frame.GetNonFocusBorders(), TkxEditFrameEnabledSet{efBottomBorder});
    EXPECT_EQ(frame.GetNonFocusColor(), clNone);
    EXPECT_FALSE(frame.GetTransparentClearsBackground());
    EXPECT_FALSE(frame.CreateTransparent);
    // Published in order with their defaults; TransparentClearsBackground
    // is public only.
    const std::vector<String> names = {u"Enabled", u"Transparent", u"AutoSizeHeightAdjust", u"FocusBorders",
                                       u"NonFocusBorders", u"FocusStyle", u"NonFocusStyle", u"NonFocusTextOffsetX",
                                       u"NonFocusTextOffsetY", u"NonFocusTransparentFontColor", u"NonFocusColor",
                                       u"NonFocusFontColor", u"MouseEnterSameAsFocus"};
    for (const String& name : names) {
        SCOPED_TRACE(StringToUtf8(name));
        PPropInfo p = GetPropInfo(&frame, name);
        ASSERT_NE(p, nullptr);
        // A stored property with a default must start at that default. Streaming leaves out values
        // equal to the default, so a mismatch would make a loaded frame differ from the saved one.
        EXPECT_FALSE(IsStoredProp(&frame, p) && p->HasDefault && p->Default != GetOrdProp(&frame, p));
    }
    EXPECT_EQ(GetPropInfo(&frame, u"TransparentClearsBackground"), nullptr);
    TkxRGEditFrame buttons(nullptr);
    EXPECT_TRUE(buttons.GetFocusBorders().Empty());
    EXPECT_TRUE(buttons.GetNonFocusBorders().Empty());
    // The set is compared as its ordinal value, in which the empty set is 0.
    EXPECT_EQ(GetPropInfo(&buttons, u"FocusBorders")->Default, 0);
    // The owner is the control only when it is windowed.
    auto* edit = NewEdit(FForm.get());
    EXPECT_EQ(edit->GetFrame()->Control, edit);
}

// The name Frame wins over EditFrame, and EditFrame is used when it is the only one. A component
// with neither, or no component at all, gives null, so callers have to test the result.
TEST_F(FrameTest, GetFindsFrameBeforeEditFrame) {
    TFrameHolder both(nullptr);
    EXPECT_EQ(TkxEditFrame::Get(&both), both.GetFrame());
    TEditFrameOnly dialog(nullptr);
    EXPECT_EQ(TkxEditFrame::Get(&dialog), dialog.GetEditFrame());
    TComponent neither(nullptr);
    EXPECT_EQ(TkxEditFrame::Get(&neither), nullptr);
    EXPECT_EQ(TkxEditFrame::Get(nullptr), nullptr);
}

// Indent depends on the style alone: 2 for box and single, 3 for the others. Left is that same
// thickness when the left side is drawn and 1 when it is not. In the rectangle the top equals
// Indent and the bottom is untouched, while left and right vary by style; raised with all sides,
// for example, starts at 2 although its text position is 3.
TEST_F(FrameTest, TextPositionAndEditRectByStyleAndSides) {
    struct Case {
        const char* Name;
        TkxEditFocusStyle Style;
        TkxEditFrameEnabledSet Sides;
        Integer Left, Indent;    // GetFrameTextPosition
        TRect Loc;               // GetEditRectForFrame from (?, ?, 99, 21)
    };
    const TkxEditFrameEnabledSet all{efLeftBorder, efTopBorder, efRightBorder, efBottomBorder};
    const std::vector<Case> cases = {
        {"box, all sides", efsFrameBox, all, 2, 2, Rect(2, 2, 98, 21)},
        {"single, all sides", efsFrameSingle, all, 2, 2, Rect(2, 2, 99, 21)},
        {"sunken, all sides", efsFrameSunken, all, 3, 3, Rect(3, 3, 97, 21)},
        {"bump, all sides", efsFrameBump, all, 3, 3, Rect(3, 3, 97, 21)},
        {"raised, all sides", efsFrameRaised, all, 3, 3, Rect(2, 3, 97, 21)},
        {"etched, no left", efsFrameEtched, {efTopBorder}, 1, 3, Rect(1, 3, 97, 21)},
        {"box, bottom only", efsFrameBox, {efBottomBorder}, 1, 2, Rect(2, 2, 99, 21)},
        {"sunken, bottom only", efsFrameSunken, {efBottomBorder}, 1, 2, Rect(1, 3, 97, 21)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TkxEditFrame frame(nullptr);
        frame.SetFocusStyle(c.Style);
        frame.SetFocusBorders(c.Sides);
        // Both states get the same style and sides, so the focused and unfocused calls must give
        // equal answers.
        frame.SetNonFocusStyle(c.Style);
        frame.SetNonFocusBorders(c.Sides);
        for (bool focused : {false, true}) {
            Integer left = -1, indent = -1;
            frame.GetFrameTextPosition(left, indent, focused);
            EXPECT_EQ(left, c.Left);
            EXPECT_EQ(indent, c.Indent);
        }
        // In spite of their names the offsets apply to the focused state too: the first row goes
        // from 2, 2 to 7, 1. They do not move the edit rectangle, whose expected top is still the
        // one without the -1.
        frame.SetNonFocusTextOffsetX(5);
        frame.SetNonFocusTextOffsetY(-1);
        Integer left = 0, indent = 0;
        frame.GetFrameTextPosition(left, indent, true);
        EXPECT_EQ(left, c.Left + 5);
        EXPECT_EQ(indent, c.Indent - 1);
        // Left and Top start with values that no row expects, so the check fails if the call does
        // not overwrite them.
        TRect loc = Rect(-7, -7, 99, 21);
        frame.GetEditRectForFrame(loc);
        EXPECT_EQ(loc, c.Loc);
    }
}

TEST_F(FrameTest, AssignCopiesOnlyEnabledAndTransparentFromADisabledFrame) {
    TkxEditFrame source(nullptr);
    source.SetTransparent(true);
    source.SetAutoSizeHeightAdjust(4);
    source.SetFocusStyle(efsFrameBump);
    source.SetNonFocusColor(clYellow);
    source.SetTransparentClearsBackground(true);
    TkxEditFrame target(nullptr);
    // The source is disabled, so its height adjustment of 4 and its bump style must not arrive;
    // the target keeps 0 and the box style.
    target.Assign(&source);
    EXPECT_TRUE(target.GetTransparent());
    EXPECT_EQ(target.GetAutoSizeHeightAdjust(), 0);
    EXPECT_EQ(target.GetFocusStyle(), efsFrameBox);
    TkxEditFrame all(nullptr);
    // AssignAll copies the remaining settings even though the source is disabled.
    all.AssignAll(&source, true);
    EXPECT_EQ(all.GetAutoSizeHeightAdjust(), 4);
    EXPECT_EQ(all.GetFocusStyle(), efsFrameBump);
    EXPECT_EQ(all.GetNonFocusColor(), clYellow);
    EXPECT_TRUE(all.GetTransparentClearsBackground());
    // Once the source is enabled, plain Assign carries the borders and colours across as well.
    source.SetEnabled(true);
    source.SetNonFocusBorders({efLeftBorder});
    target.Assign(&source);
    EXPECT_TRUE(target.GetEnabled());
    EXPECT_EQ(target.GetNonFocusBorders(), TkxEditFrameEnabledSet{efLeftBorder});
    EXPECT_EQ(target.GetNonFocusColor(), clYellow);
    TComponent other(nullptr);
    target.AssignAll(&other, true); // ignored
    // Assign raises for an object of a foreign class, where AssignAll returns without doing
    // anything.
    EXPECT_THROW(target.Assign(&other), EConvertError);
}

// ---- the frame on its control

TEST_F(FrameTest, FrameIsNeverEffectiveInsideAGrid) {
    // The form owns both edits; only the parent differs, so the parent is what decides whether the
    // frame is effective.
    auto* grid = new TCustomGrid(FForm.get());
    grid->SetParent(FForm.get());
    grid->SetBounds(0, 100, 200, 100);
    auto* inGrid = NewEdit(grid);
    auto* onForm = NewEdit(FForm.get());
    Pump();
    for (TFramedEdit* e : {inGrid, onForm}) e->GetFrame()->SetEnabled(true);
    EXPECT_FALSE(inGrid->GetFrame()->IsFrameEffective());
    // NCPaint answers 1 when the frame is not effective and has done no painting, and 0 when it
    // has handled the call.
    EXPECT_EQ(inGrid->GetFrame()->NCPaint(true, false, nullptr), 1);
    EXPECT_TRUE(onForm->GetFrame()->IsFrameEffective());
    EXPECT_EQ(onForm->GetFrame()->NCPaint(true, false, nullptr), 0);
    onForm->GetFrame()->SetEnabled(false);
    EXPECT_EQ(onForm->GetFrame()->NCPaint(true, false, nullptr), 1);
    // Enabled alone is not enough: this frame has no control to act on.
    TkxEditFrame controllers(nullptr);
    controllers.SetEnabled(true);
    EXPECT_FALSE(controllers.IsFrameEffective());
}

TEST_F(FrameTest, EnablingTakesTheEditsBorderAndSizesItFromItsFont) {
    auto* edit = NewEdit(FForm.get());
    // The heights below follow from the font only while the edit sizes itself, so the test stops
    // here if it does not.
    ASSERT_TRUE(edit->GetAutoSize());
    // The font is measured on a screen DC, giving the same text height that the expected sizes are
    // built on.
    HDC dc = GetDC(nullptr);
    SelectObject(dc, edit->GetFont()->GetHandle());
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    ReleaseDC(nullptr, dc);
    TkxEditFrame* frame = edit->GetFrame();
    // Set before enabling, because enabling already computes the height. With a font height of 13
    // the edit becomes 13 + 6 + 3 = 22.
    frame->SetAutoSizeHeightAdjust(3);
    frame->SetEnabled(true);
    EXPECT_EQ(edit->GetBorderStyle(), bsNone);
    // Without a border the extra is 6, plus the frame's own adjustment.
    EXPECT_EQ(edit->GetHeight(), tm.tmHeight + 6 + 3);
    edit->SetBorderStyle(bsSingle);
    frame->AdjustHeight();
    // A 3-D control: eight border heights; a flat one six.
    const Integer border = GetSystemMetrics(SM_CYBORDER);
    EXPECT_EQ(edit->GetHeight(), tm.tmHeight + 8 * border + 3);
    // With the frame off its adjustment of 3 drops out, but the border part of the height remains.
    frame->SetEnabled(false);
    frame->AdjustHeight();
    EXPECT_EQ(edit->GetHeight(), tm.tmHeight + 8 * border);
    edit->SetCtl3D(false);
    frame->AdjustHeight();
    EXPECT_EQ(edit->GetHeight(), tm.tmHeight + 6 * border);
    // The older look: a quarter of the smaller of the system and control
    // font heights, plus four border heights.
    HDC screen = GetDC(nullptr);
    SelectObject(screen, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC system{};
    GetTextMetrics(screen, &system);
    ReleaseDC(nullptr, screen);
    // This flag is global, so it is set back right after the one call that needs it. With a system
    // font of 16 and a control font of 13, and a border height of 1, the result is 13 + 13 / 4 + 4
    // = 20.
    NewStyleControls = false;
    frame->AdjustHeight();
    NewStyleControls = true;
    EXPECT_EQ(edit->GetHeight(), tm.tmHeight + std::min(system.tmHeight, tm.tmHeight) / 4 + 4 * border);
}

TEST_F(FrameTest, TransparencyRecreatesWhereItMust) {
    auto* edit = NewEdit(FForm.get());
    Pump();
    TkxEditFrame* frame = edit->GetFrame();
    frame->SetEnabled(true);
    edit->Recreations = 0; // the border went
    HWND formWnd = FForm->GetHandle();
    // The clipping style is cleared on the parent's window to set up the case in which turning
    // transparency on needs no new window.
    SetWindowLong(formWnd, GWL_STYLE, GetWindowLong(formWnd, GWL_STYLE) & ~LONG(WS_CLIPCHILDREN));
    frame->SetTransparent(true);
    EXPECT_TRUE(frame->CreateTransparent);
    EXPECT_EQ(edit->Recreations, 0);
    frame->SetTransparent(false);
    EXPECT_FALSE(frame->CreateTransparent);
    // A parent clipping its children: the edit recreates itself.
    SetWindowLong(formWnd, GWL_STYLE, GetWindowLong(formWnd, GWL_STYLE) | LONG(WS_CLIPCHILDREN));
    frame->SetTransparent(true);
    EXPECT_EQ(edit->Recreations, 1);
    // Not while designing.
    frame->SetTransparent(false);
    edit->SetDesigning(true);
    frame->SetTransparent(true);
    // Still 1, which also shows that switching transparency off under a clipping parent did not
    // recreate the edit.
    EXPECT_EQ(edit->Recreations, 1);
    edit->SetDesigning(false);

    // The rich edit recreates even when the value does not change.
    auto* rich = new TkxCustomRichEdit(FForm.get());
    rich->SetParent(FForm.get());
    rich->SetBounds(10, 50, 100, 24);
    Pump();
    rich->GetFrame()->SetTransparent(false);
    rich->GetFrame()->SetTransparent(false);
    // Both calls pass the value the frame already has, and each one still counts.
    EXPECT_EQ(rich->Recreations, 2);
}

TEST_F(FrameTest, EdgesFollowStyleSidesAndTransparency) {
    auto* edit = NewEdit(FForm.get(), Bounds(0, 0, 40, 20));
    Pump();
    const TRect client = edit->GetClientRect();
    struct Case {
        const char* Name;
        TkxEditFocusStyle Style;
        TkxEditFrameEnabledSet Sides;
        bool Transparent;
        UINT Edge, Flags;
        // Pixels taken off the right of the client rectangle before the expected edge is drawn.
        // Only the transparent frame without a right side needs it; the transparent bump frame has
        // its right side and keeps the full width.
        Integer RightCut;
    };
    const std::vector<Case> cases = {
        {"box", efsFrameBox, {efLeftBorder, efTopBorder, efRightBorder, efBottomBorder}, false, EDGE_SUNKEN,
         BF_RECT | BF_MONO, 0},
        {"sunken bottom", efsFrameSunken, {efBottomBorder}, false, EDGE_SUNKEN, BF_BOTTOM, 0},
        {"raised left top", efsFrameRaised, {efLeftBorder, efTopBorder}, false, EDGE_RAISED, BF_LEFT | BF_TOP, 0},
        {"etched", efsFrameEtched, {efTopBorder, efBottomBorder}, false, EDGE_ETCHED, BF_TOP | BF_BOTTOM, 0},
        {"bump", efsFrameBump, {efRightBorder}, true, EDGE_BUMP, BF_RIGHT, 0},
        {"single, transparent without the right side", efsFrameSingle, {efLeftBorder, efBottomBorder}, true,
         BDR_SUNKENOUTER, BF_LEFT | BF_BOTTOM | BF_MONO, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TkxEditFrame* frame = edit->GetFrame();
        frame->SetFocusStyle(c.Style);
        frame->SetFocusBorders(c.Sides);
        // The unfocused state is given no sides, so the later call with focus False must draw
        // nothing, whatever the focused style is.
        frame->SetNonFocusStyle(efsFrameBox);
        frame->SetNonFocusBorders({});
        frame->SetTransparent(c.Transparent);
        TBitmap drawn, expected;
        // Both bitmaps start out equally white, so any difference between them comes from the
        // edges.
        for (TBitmap* b : {&drawn, &expected}) {
            b->SetSize(40, 20);
            b->GetCanvas()->GetBrush()->SetColor(clWhite);
            b->GetCanvas()->FillRect(Rect(0, 0, 40, 20));
        }
        kxDrawEdge(edit, frame, drawn.GetCanvas(), true);
        TRect r = client;
        // The expected picture comes from the platform's own DrawEdge with the flags in the table,
        // so box and single must carry BF_MONO to match.
        r.Right -= c.RightCut;
        DrawEdge(expected.GetCanvas()->GetHandle(), r, c.Edge, c.Flags);
        EXPECT_EQ(test::PixelMap(*drawn.GetSurface(), Rect(0, 0, 40, 20), ColorToRGB(clWhite)),
                  test::PixelMap(*expected.GetSurface(), Rect(0, 0, 40, 20), ColorToRGB(clWhite)));
        // Unfocused with no sides: nothing on a DC.
        TBitmap none;
        none.SetSize(40, 20);
        none.GetCanvas()->GetBrush()->SetColor(clWhite);
        none.GetCanvas()->FillRect(Rect(0, 0, 40, 20));
        kxDrawEdge(edit, frame, none.GetCanvas()->GetHandle(), false);
        EXPECT_TRUE(test::AllPixels(*none.GetSurface(), Rect(0, 0, 40, 20), ColorToRGB(clWhite)));
    }
    // The cast selects the canvas overload instead of the one that takes a DC.
    kxDrawEdge(edit, edit->GetFrame(), static_cast<TCanvas*>(nullptr), true); // nothing
}

TEST_F(FrameTest, NonClientPaintWipesTheOuterRingsUnlessTransparent) {
    auto* edit = NewEdit(FForm.get(), Bounds(0, 0, 40, 20));
    // Enabling a frame resizes an edit that sizes itself, and the pixel counts need it to stay 40
    // by 20.
    edit->SetAutoSize(false);
    edit->SetColor(clYellow);
    Pump();
    TkxEditFrame* frame = edit->GetFrame();
    frame->SetEnabled(true);
    // No sides in either state, so the yellow pixels counted later can only come from the wiping.
    frame->SetNonFocusBorders({});
    frame->SetFocusBorders({});
    // Each call paints on a new white bitmap and returns how many pixels turned yellow, so the
    // results do not add up from call to call.
    auto paint = [&](bool focused, bool alwaysTransparent) {
        TBitmap b;
        b.SetSize(40, 20);
        b.GetCanvas()->GetBrush()->SetColor(clWhite);
        b.GetCanvas()->FillRect(Rect(0, 0, 40, 20));
        EXPECT_EQ(frame->NCPaint(focused, alwaysTransparent, b.GetCanvas()->GetHandle()), 0);
        return test::CountPixels(*b.GetSurface(), Rect(0, 0, 40, 20), ColorToRGB(clYellow));
    };
    // The two outer rings in the control's colour, as FrameRect draws them.
    TBitmap reference;
    reference.SetSize(40, 20);
    HBRUSH yellow = CreateSolidBrush(ColorToRGB(clYellow));
    // The outer frame is 40 by 20 and the inner one 38 by 18, one pixel further in on every side.
    TRect outer = Rect(0, 0, 40, 20), inner = Rect(1, 1, 39, 19);
    FrameRect(reference.GetCanvas()->GetHandle(), &outer, yellow);
    FrameRect(reference.GetCanvas()->GetHandle(), &inner, yellow);
    DeleteObject(yellow);
    const Integer rings = test::CountPixels(*reference.GetSurface(), Rect(0, 0, 40, 20), ColorToRGB(clYellow));
    // Nothing yellow lies inside the two rings, so the total counts the rings alone.
    EXPECT_EQ(test::CountPixels(*reference.GetSurface(), Rect(2, 2, 38, 18), ColorToRGB(clYellow)), 0);
    EXPECT_GT(rings, 0);
    EXPECT_EQ(paint(false, false), rings);
    // Transparency stops the wiping only while the edit is unfocused. With focus the rings are
    // wiped again, unless the caller passes True to force transparency.
    frame->SetTransparent(true);
    EXPECT_EQ(paint(false, false), 0);
    EXPECT_EQ(paint(true, false), rings);
    EXPECT_EQ(paint(true, true), 0);

    auto* check = new TkxCheckBox(FForm.get());
    check->SetParent(FForm.get());
    check->SetAutoSize(false);
    check->SetBounds(0, 40, 40, 20);
    check->SetColor(clYellow);
    // This frame is not transparent and an ordinary edit would be wiped here, so the zero count
    // below comes from the class name.
    check->GetFrame()->SetEnabled(true);
    check->GetFrame()->SetNonFocusBorders({});
    TBitmap b;
    b.SetSize(40, 20);
    b.GetCanvas()->GetBrush()->SetColor(clWhite);
    b.GetCanvas()->FillRect(Rect(0, 0, 40, 20));
    EXPECT_EQ(check->GetFrame()->NCPaint(false, false, b.GetCanvas()->GetHandle()), 0);
    EXPECT_EQ(test::CountPixels(*b.GetSurface(), Rect(0, 0, 40, 20), ColorToRGB(clYellow)), 0);
}

// ---- button effects

TEST_F(FrameTest, ButtonEffectsStyleTheButtonAndHideUnderACustomStyle) {
    auto* host = new TButtonHost(FForm.get());
    host->SetParent(FForm.get());
    TkxButtonEffects* effects = TkxButtonEffects::Get(host);
    ASSERT_EQ(effects, host->GetButtonEffects());
    EXPECT_EQ(TkxButtonEffects::Get(FForm.get()), nullptr);
    // The button starts opaque, so the test can see that SetFlat leaves Transparent alone and that
    // SetTransparent changes it.
    host->Button->SetTransparent(false);
    effects->SetFlat(true);
    EXPECT_TRUE(host->Button->GetFlat());
    EXPECT_FALSE(host->Button->GetTransparent());
    effects->SetFlat(false);
    EXPECT_FALSE(host->Button->GetFlat());
    effects->SetTransparent(true);
    EXPECT_TRUE(host->Button->GetTransparent());
    // A transparent button is also made flat, although the stored Flat of the effects remains
    // False; the copy made at the end of the test confirms this.
    EXPECT_TRUE(host->Button->GetFlat());
    // Under a custom style the run-time reads are False; the designer keeps
    // the stored values.
    TStyleManager::SetStyle(u"Velmora Slate");
    EXPECT_FALSE(effects->GetTransparent());
    // The same object answers differently according to the state of its owner, so the stored value
    // survives and returns with the system style.
    host->SetDesigning(true);
    EXPECT_TRUE(effects->GetTransparent());
    host->SetDesigning(false);
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
    EXPECT_TRUE(effects->GetTransparent());

    // A button without the properties is skipped silently; Refresh runs.
    TComponent plainButton(nullptr);
    // A component without Flat or Transparent takes the place of the button: setting the value
    // must not raise, and Refresh still runs once for the change.
    TCountingEffects counting(nullptr, &plainButton);
    counting.SetFlat(true);
    counting.SetFlat(true); // unchanged: nothing
    EXPECT_EQ(counting.Refreshes, 1);
    // With no button at all the value is stored but Refresh is not called.
    TCountingEffects shared(nullptr, nullptr);
    shared.SetTransparent(true);
    EXPECT_EQ(shared.Refreshes, 0);

    TkxButtonEffects copy(nullptr, nullptr);
    // Only the stored settings are copied; the target has no button and needs none.
    copy.Assign(effects);
    EXPECT_TRUE(copy.GetTransparent());
    EXPECT_FALSE(copy.GetFlat());
    EXPECT_THROW(copy.Assign(&plainButton), EConvertError);
}

// ---- transparent parents and their invalidation

TEST_F(FrameTest, TransparentParentsByNamePropertyClassAndStyle) {
    // All the parents start opaque except the scroll box, which shows through by its class alone.
    auto* pq = new TpqPanel(FForm.get());
    auto* background = new TBackgroundPanel(FForm.get());
    auto* scroll = new TScrollBox(FForm.get());
    auto* plain = new TBackgroundPanel(FForm.get());
    auto* exStyled = new TBackgroundPanel(FForm.get());
    for (TWinControl* p : std::vector<TWinControl*>{pq, background, scroll, plain, exStyled}) {
        p->SetParent(FForm.get());
        p->SetBounds(0, 0, 100, 50);
    }
    Pump();
    struct Case {
        const char* Name;
        TWinControl* Parent;
        // Run between the two checks, so each row shows the parent's answer change and not just
        // its final state. An empty function marks a parent whose answer must stay the same.
        std::function<void()> Make;
        bool Before, After;
    };
    const std::vector<Case> cases = {
        {"named panel with Transparent", pq, [&] { pq->FTransparent = true; }, false, true},
        {"ParentBackground", background, [&] { background->FParentBackground = true; }, false, true},
        {"scroll box", scroll, [] {}, true, true},
        {"transparent window", exStyled,
         [&] {
             HWND w = exStyled->GetHandle();
             // The style bit is set on the live window, so the answer has to be read from the
             // window and not from a property.
             SetWindowLong(w, GWL_EXSTYLE, GetWindowLong(w, GWL_EXSTYLE) | LONG(WS_EX_TRANSPARENT));
         },
         false, true},
        {"plain panel", plain, [] {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* child = new TLabel(FForm.get());
        // kxIsTransparentParent takes the child and judges its parent, so a label is placed in the
        // panel under test.
        child->SetParent(c.Parent);
        EXPECT_EQ(kxIsTransparentParent(child), c.Before);
        c.Make();
        EXPECT_EQ(kxIsTransparentParent(child), c.After);
    }
    // A control without a parent, and no control at all, both answer False and do not raise.
    TLabel orphan(nullptr);
    EXPECT_FALSE(kxIsTransparentParent(&orphan));
    EXPECT_FALSE(kxIsTransparentParent(nullptr));
}

// The edit lies at 5, 6 in the middle panel, which lies at 10, 10 in the outer one. Each level the
// walk climbs adds the offset of the control it leaves, and the walk ends at the first parent that
// does not show through.
TEST_F(FrameTest, InvalidationClimbsWhileTheLevelBelowShowsThrough) {
    auto* outer = new TBackgroundPanel(FForm.get());
    outer->SetParent(FForm.get());
    outer->SetBounds(20, 20, 300, 200);
    auto* middle = new TpqPanel(FForm.get());
    middle->SetParent(outer);
    middle->SetBounds(10, 10, 200, 150);
    auto* edit = NewEdit(middle, Bounds(5, 6, 50, 20));
    edit->SetAutoSize(false);
    edit->SetBorderStyle(bsNone); // the client area starts at the bounds
    Pump();
    auto validateAll = [&] {
        // Clears what earlier steps left to be painted, so each update rectangle read afterwards
        // comes from the last call alone.
        for (TWinControl* w : std::vector<TWinControl*>{FForm.get(), outer, middle}) ValidateRect(w->GetHandle(), nullptr);
    };
    TRect update;
    validateAll();
    kxInvalidateTransparentArea2(edit, false, false);
    ASSERT_TRUE(GetUpdateRect(middle->GetHandle(), &update, FALSE));
    EXPECT_EQ(update, Bounds(5, 6, 50, 20));
    EXPECT_FALSE(GetUpdateRect(outer->GetHandle(), &update, FALSE)); // the pq panel is not transparent yet
    middle->FTransparent = true;
    validateAll();
    kxInvalidateTransparentArea2(edit, false, false);
    ASSERT_TRUE(GetUpdateRect(outer->GetHandle(), &update, FALSE));
    // In the outer panel's coordinates the edit starts at 10 + 5 and 10 + 6, with its size
    // unchanged.
    EXPECT_EQ(update, Bounds(15, 16, 50, 20));
    EXPECT_FALSE(GetUpdateRect(FForm->GetHandle(), &update, FALSE)); // the plain panel stops the walk
    // Partly scrolled out: the visible part is invalidated.
    edit->SetBounds(-10, -4, 50, 20);
    validateAll();
    kxInvalidateTransparentArea2(edit, false, false);
    ASSERT_TRUE(GetUpdateRect(middle->GetHandle(), &update, FALSE));
    // The bounds run from -10, -4 to 40, 16, and an update rectangle is clipped to the client
    // area, so it starts at 0, 0.
    EXPECT_EQ(update, Rect(0, 0, 40, 16));
    // The frame's TransparentClearsBackground makes the first form erase.
    edit->GetFrame()->SetTransparentClearsBackground(true);
    validateAll();
    kxInvalidateTransparentArea(edit, true, false);
    EXPECT_TRUE(GetUpdateRect(middle->GetHandle(), &update, FALSE));
}

TEST_F(FrameTest, TransparentTextRefreshPathsByWhatIsBehindTheEdit) {
    auto* edit = NewEdit(FForm.get(), Bounds(50, 50, 120, 24));
    edit->SetAutoSize(false);
    // A colour of its own for the form, so that a fill in the parent's colour cannot be mistaken
    // for the edit's.
    FForm->SetColor(clAqua);
    Pump();
    TkxEditFrame* frame = edit->GetFrame();
    frame->SetEnabled(true); // no border now
    frame->SetTransparent(true);
    Pump();
    TRect formRect;
    // Nothing behind it: the edit's own area is painted in the parent's colour.
    {
        // Each block has its own trace, so exactly one fill must belong to the one refresh inside
        // it.
        test::TTraceScope scope;
        // The first argument asks for the whole client area; with False only the text area is
        // refreshed.
        frame->RefreshTransparentText(true, false, false, false);
        auto fills = test::TraceEntries(scope.Trace(), ctFillRect);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0]->Color, ColorToRGB(clAqua));
        EXPECT_EQ(fills[0]->Rect, edit->GetClientRect());
    }
    {
        TRect e{};
        // The formatting rectangle is read before the trace starts, as the expected area is built
        // from it.
        SendMessage(edit->GetHandle(), EM_GETRECT, 0, LPARAM(&e));
        test::TTraceScope scope;
        frame->RefreshTransparentText(false, true, false, false);
        auto fills = test::TraceEntries(scope.Trace(), ctFillRect);
        ASSERT_EQ(fills.size(), 1u);
        // The formatting rectangle grown by 1, one more to the left without
        // a left side, and lowered by 2 where the client area has room.
        TRect expected = Rect(std::max(0, e.Left - 2), e.Top - 1, e.Right + 1, e.Bottom + 1);
        // With a client bottom of 24 a rectangle ending at 19 leaves 5 and is lowered to 21; one
        // ending at 21 leaves only 3 and stays.
        if (edit->GetClientRect().Bottom - expected.Bottom >= 4) expected.Bottom += 2;
        EXPECT_EQ(fills[0]->Rect, expected);
    }
    // A label behind its top-left corner: the parent is invalidated instead.
    auto* label = new TLabel(FForm.get());
    label->SetParent(FForm.get());
    // The label covers 45 to 75 across and 45 to 60 down, so the edit's corner at 50, 50 falls
    // inside it.
    label->SetBounds(45, 45, 30, 15);
    Pump();
    ValidateRect(FForm->GetHandle(), nullptr);
    frame->RefreshTransparentText(false, false, false, false);
    ASSERT_TRUE(GetUpdateRect(FForm->GetHandle(), &formRect, FALSE));
    // Shrunk by 2, widened 2 to the left again (no left side), bottom back.
    EXPECT_EQ(formRect, Rect(50, 52, 168, 74));
    ValidateRect(FForm->GetHandle(), nullptr);
    // Asking for the whole area skips these adjustments and invalidates the full bounds in the
    // parent.
    frame->RefreshTransparentText(true, false, false, false);
    ASSERT_TRUE(GetUpdateRect(FForm->GetHandle(), &formRect, FALSE));
    EXPECT_EQ(formRect, edit->GetBoundsRect());
    // A parent that shows through: its area is invalidated.
    auto* scroll = new TScrollBox(FForm.get());
    scroll->SetParent(FForm.get());
    scroll->SetBounds(200, 100, 150, 100);
    edit->SetParent(scroll);
    edit->SetBounds(5, 5, 100, 24);
    Pump();
    // Moving the edit here leaves areas to paint, which are cleared so that only the refresh is
    // measured.
    ValidateRect(scroll->GetHandle(), nullptr);
    frame->RefreshTransparentText(false, false, false, false);
    ASSERT_TRUE(GetUpdateRect(scroll->GetHandle(), &formRect, FALSE));
    // Under a parent that shows through, the full bounds are invalidated even though the whole
    // area was not asked for.
    EXPECT_EQ(formRect, Bounds(5, 5, 100, 24));
}

} // namespace
} // namespace velmora

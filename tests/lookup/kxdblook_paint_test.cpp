// The lookup combo's button host placement, edit rectangle, button face and
// its own painting: text, highlight, focus rectangle, alignment and the
// three looks.
#include "lookup/kxdblook.h"

#include "foundation/kxframe.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/styles.h"
#include "platform/windows/focus.h"
#include "platform/windows/messages.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/window.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"

#include <algorithm>
#include <memory>

namespace velmora {
namespace {

class LookupPaintTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 500, 300)));
    }
    void TearDown() override {
        Form.reset();
        ControlsTest::TearDown();
    }
    std::unique_ptr<TForm> Form;
};

TEST_F(LookupPaintTest, TheButtonHostAndEditRectFollowDirectionBorderAndFrame) {
    struct Case {
        const char* Name;
        Boolean RightToLeft;
        TBorderStyle Border;
        Boolean Frame;
        // Host bounds, relative: left from Width - w (ltr) or absolute (rtl),
        // top, width beyond w, height below the client height.
        Integer Left, Top, ExtraWidth, LessHeight;
    };
    const Case cases[] = {
        {"ltr 3d", false, bsSingle, false, -4, 0, 0, 0},
        {"ltr flat", false, bsNone, false, 0, 0, 0, 0},
        {"ltr frame", false, bsNone, true, -2, 2, 0, 4},
        {"rtl 3d", true, bsSingle, false, 0, 0, 0, 0},
        {"rtl flat", true, bsNone, false, 1, 0, 0, 0},
        {"rtl frame", true, bsNone, true, 1, 2, 2, 4},
    };
    SetMiddleEastLocale(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* combo = new TkxDBLookupCombo(Form.get());
        combo->SetBounds(10, 10, 200, 25);
        combo->SetParent(Form.get());
        combo->SetBorderStyle(c.Border);
        combo->SetBiDiMode(c.RightToLeft ? bdRightToLeft : bdLeftToRight);
        combo->GetFrame()->SetEnabled(c.Frame);
        combo->HandleNeeded();
        combo->UpdateButtonPosition();
        const Integer w = combo->GetButton()->GetWidth();
        const TBtnWinControl* host = combo->GetButtonHost();
        // Right to left, the platform mirrors the host's left; its width and
        // height tell the cases apart there.
        if (!c.RightToLeft) {
            EXPECT_EQ(host->GetLeft(), combo->GetWidth() - w + c.Left);
        } else {
            EXPECT_TRUE(combo->UseRightToLeftAlignment());
            EXPECT_EQ(host->GetLeft(), c.Left);
        }
        EXPECT_EQ(host->GetTop(), c.Top);
        EXPECT_EQ(host->GetWidth(), w + c.ExtraWidth);
        EXPECT_EQ(host->GetHeight(), combo->GetClientHeight() - c.LessHeight);
        // The button fills the host; without a border it reaches one pixel above.
        EXPECT_EQ(combo->GetButton()->GetTop(), c.Border == bsNone ? -1 : 0);
        const TRect r = combo->CalcEditRect();
        EXPECT_EQ(r.Bottom, combo->GetClientHeight() + 1);
        if (!c.Frame) {
            // (with a frame the frame narrows the right edge itself)
            EXPECT_EQ(r.Right, c.RightToLeft ? combo->GetClientWidth() : host->GetLeft() - 2);
            EXPECT_EQ(r.Left, c.Border == bsNone ? 1 : 0);
            EXPECT_EQ(r.Top, c.Border == bsNone ? 1 : 0);
        } else {
            EXPECT_GE(r.Top, 2);
        }
        delete combo;
    }
    SetMiddleEastLocale(false);
}

TEST_F(LookupPaintTest, WithoutTheButtonTheEditReachesTheRightEdgeLessTwo) {
    auto* combo = new TkxDBLookupCombo(Form.get());
    combo->SetBounds(10, 10, 200, 25);
    combo->SetParent(Form.get());
    combo->SetShowButton(false);
    EXPECT_EQ(combo->CalcEditRect().Right, combo->GetClientWidth() - 2);
    // The window's formatting rectangle is the one worked out.
    combo->SetEditRect();
    TRect sent;
    SendMessage(combo->GetHandle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&sent));
    EXPECT_EQ(sent.Right, combo->GetClientWidth() - 2);
}

TEST_F(LookupPaintTest, TheButtonFaceFollowsTheButtonStyle) {
    auto* combo = new TkxDBLookupCombo(Form.get());
    combo->SetBounds(10, 10, 200, 25);
    combo->SetParent(Form.get());
    TBitmap bmp;
    bmp.SetWidth(20);
    bmp.SetHeight(20);
    const TRect r{0, 0, 20, 20};
    struct Case {
        TkxComboButtonStyle Style;
        Boolean DefaultDraw;
    };
    for (const Case& c : {Case{cbsDownArrow, false}, Case{cbsEllipsis, false}, Case{cbsCustom, true}}) {
        SCOPED_TRACE(Integer(c.Style));
        combo->SetButtonStyle(c.Style);
        Boolean defaultDraw = true;
        combo->DrawButton(bmp.GetCanvas(), r, bsUp, {}, defaultDraw);
        EXPECT_EQ(defaultDraw, c.DefaultDraw);
    }
    // The button follows the combo's Enabled.
    combo->SetEnabled(false);
    EXPECT_FALSE(combo->GetButton()->GetEnabled());
    combo->SetEnabled(true);
    EXPECT_TRUE(combo->GetButton()->GetEnabled());
    // A flat down arrow shows the drop-down glyph.
    combo->SetButtonStyle(cbsCustom);
    combo->GetButtonEffects()->SetFlat(true);
    combo->SetButtonStyle(cbsDownArrow);
    EXPECT_FALSE(combo->GetButtonGlyph()->GetEmpty());
}

// ---- the combo's own face

class LookupFaceTest : public test::LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 500, 300)));
        Customers = test::BuildDataSet(Form.get(), {{u"CustNo:Integer", u"Name:String(300)"},
                                                    {u"1", u"Adams"},
                                                    {u"2", u"Smith"}});
        Orders = test::BuildDataSet(Form.get(), {{u"OrderNo:Integer", u"CustNo:Integer"}, {u"100", u"2"}});
        OrderSrc = new TDataSource(Form.get());
        OrderSrc->SetDataSet(Orders);
    }
    void TearDown() override {
        Form.reset();
        TStyleManager::SetStyle(TStyleManager::SystemStyle());
        SetAppThemed(false);
        LooksTest::TearDown();
    }
    TkxDBLookupCombo* Combo(Integer Top, TkxDBLookupComboStyle Style) {
        auto* c = new TkxDBLookupCombo(Form.get());
        c->SetBounds(10, Top, 200, 25);
        c->SetParent(Form.get());
        c->SetStyle(Style);
        c->GetSelected()->Add(u"Name\t20\tName");
        c->SetLookupTable(Customers);
        c->SetLookupField(u"CustNo");
        c->SetDataSource(OrderSrc);
        c->SetDataField(u"CustNo");
        Pump();
        return c;
    }
    // What one repaint of Control drew.
    template <typename Check>
    void Painted(TWinControl* Control, Check check) {
        test::TTraceScope scope;
        Control->Repaint();
        Pump();
        check(scope.Trace());
    }
    std::unique_ptr<TForm> Form;
    TClientDataSet* Customers = nullptr;
    TClientDataSet* Orders = nullptr;
    TDataSource* OrderSrc = nullptr;
};

TEST_F(LookupFaceTest, ANonEditableComboPaintsItsTextHighlightedWhileFocused) {
    TkxDBLookupCombo* c = Combo(10, csDropDownList);
    ASSERT_EQ(c->GetText(), u"Smith");
    Painted(c, [&](const TCanvasTrace& trace) {
        const TCanvasTraceEntry* t = test::FindTracedText(trace, u"Smith");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Color, ColorToRGB(clWindowText));
        EXPECT_TRUE(test::TraceEntries(trace, ctFocusRect).empty());
    });
    c->SetFocus();
    Painted(c, [&](const TCanvasTrace& trace) {
        const TCanvasTraceEntry* t = test::FindTracedText(trace, u"Smith");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Color, ColorToRGB(clHighlightText));
        EXPECT_EQ(test::TraceEntries(trace, ctFocusRect).size(), 1u);
        // The focus rectangle ends at the button host.
        EXPECT_LE(test::TraceEntries(trace, ctFocusRect)[0]->Rect.Right, c->GetButtonHost()->GetLeft());
    });
    // The themed read-only look keeps the theme's text colour and fills the
    // face with the push-button element; the focus rectangle stays.
    SetAppThemed(true);
    ASSERT_TRUE(c->IsVistaComboNonEditable());
    Painted(c, [&](const TCanvasTrace& trace) {
        const TCanvasTraceEntry* t = test::FindTracedText(trace, u"Smith");
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t->Color, ColorToRGB(clHighlightText));
        Boolean element = false;
        for (const TCanvasTraceEntry* e : test::TraceEntries(trace, ctElement))
            if (e->Text.rfind(u"tbPushButton", 0) == 0) element = true;
        EXPECT_TRUE(element);
        EXPECT_EQ(test::TraceEntries(trace, ctFocusRect).size(), 1u);
    });
}

TEST_F(LookupFaceTest, AlignmentAndLengthOfThePaintedText) {
    TkxDBLookupCombo* c = Combo(10, csDropDown);
    Customers->FieldByName(u"Name")->SetAlignment(taRightJustify);
    c->RefreshDisplay();
    ASSERT_EQ(c->GetEffectiveAlignment(), taRightJustify);
    Painted(c, [&](const TCanvasTrace& trace) {
        const TCanvasTraceEntry* t = test::FindTracedText(trace, u"Smith");
        ASSERT_NE(t, nullptr);
        // Against the button: its right edge two pixels from the host, one
        // back for the button.
        EXPECT_LE(t->Rect.Right, c->GetButtonHost()->GetLeft());
        EXPECT_GE(t->Rect.Right, c->GetButtonHost()->GetLeft() - 3);
    });

    // A display text over 255 characters is painted cut to 255.
    TkxDBLookupCombo* d = Combo(50, csDropDownList);
    const String name(300, u'x');
    Customers->Locate(u"CustNo", Variant(2), {});
    Customers->Edit();
    Customers->FieldByName(u"Name")->SetAsString(name);
    Customers->Post();
    d->RefreshDisplay();
    ASSERT_EQ(d->GetText(), name);
    Painted(d, [&](const TCanvasTrace& trace) {
        EXPECT_NE(test::FindTracedText(trace, String(255, u'x')), nullptr);
        EXPECT_EQ(test::FindTracedText(trace, name), nullptr);
    });
}

TEST_F(LookupFaceTest, AnUnfocusedFrameShowsItsColoursAndEntersLikeFocus) {
    TkxDBLookupCombo* c = Combo(10, csDropDown);
    c->GetFrame()->SetEnabled(true);
    c->GetFrame()->SetNonFocusColor(clAqua);
    c->GetFrame()->SetNonFocusFontColor(clRed);
    Painted(c, [&](const TCanvasTrace& trace) {
        Boolean filled = false;
        for (const TCanvasTraceEntry* t : test::TraceEntries(trace, ctFillRect))
            if (t->Color == ColorToRGB(clAqua)) filled = true;
        EXPECT_TRUE(filled);
        const TCanvasTraceEntry* t = test::FindTracedText(trace, u"Smith");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Color, ColorToRGB(clRed));
    });
    // With the frame acting as focus, the mouse only draws the edge; the
    // events fire once each.
    c->GetFrame()->SetMouseEnterSameAsFocus(true);
    Integer entered = 0, left = 0;
    c->OnMouseEnter = [&](TObject*) { ++entered; };
    c->OnMouseLeave = [&](TObject*) { ++left; };
    c->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(entered, 1);
    EXPECT_FALSE(c->FMouseInControl);
    // A handler that raises ends the step, not the program.
    c->OnMouseEnter = [&](TObject*) { throw Exception(u"no"); };
    c->GetFrame()->SetMouseEnterSameAsFocus(false);
    c->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_FALSE(c->FMouseInControl);
    c->OnMouseEnter = nullptr;
    c->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(c->FMouseInControl);
    SetCursorPos(0, 0); // outside the combo
    c->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(c->FMouseInControl);
}

TEST_F(LookupFaceTest, TheButtonFaceFollowsStyleEffectsAndLook) {
    TkxDBLookupCombo* plain = Combo(10, csDropDown);
    TkxDBLookupCombo* flat = Combo(50, csDropDownList);
    flat->GetButtonEffects()->SetFlat(true);
    EXPECT_FALSE(flat->GetButtonGlyph()->GetEmpty()); // the flat arrow's glyph
    TkxDBLookupCombo* dots = Combo(90, csDropDown);
    dots->SetButtonStyle(cbsEllipsis);
    const std::vector<std::size_t> colours = SnapshotInEveryLook(Form.get(), "lookupcombos");
    ASSERT_EQ(colours.size(), 3u);
    for (std::size_t n : colours) EXPECT_GT(n, 2u);

    struct Case {
        const char* Look;
        Boolean Themed;
    } cases[] = {{"system", false}, {"themed", true}, {"custom", true}};
    const std::vector<test::TLookCase> looks = test::AllLooks();
    for (std::size_t i = 0; i < looks.size(); ++i) {
        SCOPED_TRACE(cases[i].Look);
        looks[i].Apply();
        test::TTraceScope trace;
        RedrawWindow(Form->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        Pump();
        // Every combo's text shows in every look.
        EXPECT_NE(test::FindTracedText(trace.Trace(), u"Smith"), nullptr);
        std::vector<String> elements;
        for (const TCanvasTraceEntry* e : test::TraceEntries(trace.Trace(), ctElement)) elements.push_back(e->Text);
        // The classic look draws the buttons itself: edges, an arrow and
        // three dots; the themed looks through the style's elements.
        const bool push = std::any_of(elements.begin(), elements.end(),
                                      [](const String& e) { return e.rfind(u"tbPushButton", 0) == 0; });
        EXPECT_EQ(push, cases[i].Themed);
        if (!cases[i].Themed) {
            // The ellipsis button's three black dots.
            Integer dots = 0;
            for (const TCanvasTraceEntry* e : test::TraceEntries(trace.Trace(), ctFillRect))
                if (e->Color == ColorToRGB(clBlack)) ++dots;
            EXPECT_GE(dots, 3);
        }
    }
    (void)plain;
}

// A grid painting a copy of the combo into a cell: the copy shows the
// record's looked-up text, and a value missing from the list shows nothing.
class TCellHost : public TCustomGrid {
public:
    using TCustomGrid::TCustomGrid;
    void PaintCopy(TWinControl* Control) {
        HDC dc = GetDC(Control->GetHandle());
        Control->SetControlState(Control->GetControlState() + TControlState{csPaintCopy});
        Control->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        Control->SetControlState(Control->GetControlState() - TControlState{csPaintCopy});
        ReleaseDC(Control->GetHandle(), dc);
    }
};

TEST_F(LookupFaceTest, ACopyInAGridCellShowsTheLookedUpText) {
    auto* grid = new TCellHost(Form.get());
    grid->SetParent(Form.get());
    grid->SetBounds(10, 100, 300, 120);
    TkxDBLookupCombo* c = Combo(10, csDropDown);
    c->SetParent(grid);
    c->SetBounds(0, 0, 150, 20);
    Pump();
    const auto copied = [&] {
        test::TTraceScope scope;
        grid->PaintCopy(c);
        return test::TracedTexts(scope.Trace());
    };
    auto has = [](const std::vector<String>& Texts, const String& Text) {
        return std::find(Texts.begin(), Texts.end(), Text) != Texts.end();
    };
    EXPECT_TRUE(has(copied(), u"Smith"));
    Orders->Edit();
    Orders->FieldByName(u"CustNo")->SetAsInteger(1);
    EXPECT_TRUE(has(copied(), u"Adams"));
    Orders->FieldByName(u"CustNo")->SetAsInteger(9); // in no customer
    const std::vector<String> missing = copied();
    EXPECT_FALSE(has(missing, u"Adams"));
    EXPECT_FALSE(has(missing, u"Smith"));
    Orders->Cancel();
}

} // namespace
} // namespace velmora

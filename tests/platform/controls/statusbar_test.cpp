/*
 * Checks a status bar at the bottom of a shown form: where its panels lie, what it paints, which
 * hints it takes and how it is stored as text. The fixture makes the bar without panels, and tests
 * add them through AddPanel as needed. Painted texts are read from a trace of the canvas calls,
 * colours from the window's surface. The hint tests go through the application object, which
 * passes its hint on to a bar with AutoHint set.
 */
#include "platform/controls/statusbar.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/controls/controlpaint.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/application.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/formtext.h"
#include "tests/support/input.h"

#include <memory>

namespace velmora {
namespace {

using test::LooksTest;

// Form owns Bar, so the plain pointer is good for as long as the form lives and is not freed here.
class StatusBarTest : public LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 400, 200)));
        Bar = new TStatusBar(Form.get());
        Bar->SetParent(Form.get());
        Pump();
    }
    // The bar's collection owns the new panel; it is returned so that a caller can go on setting
    // it up in the same expression.
    TStatusPanel* AddPanel(const String& Text, Integer Width) {
        TStatusPanel* p = Bar->GetPanels()->Add();
        p->SetText(Text);
        p->SetWidth(Width);
        return p;
    }
    std::unique_ptr<TForm> Form;
    TStatusBar* Bar = nullptr;
};

TEST_F(StatusBarTest, SitsAlongTheBottomAndLaysPanelsOutLeftToRight) {
    EXPECT_EQ(Bar->GetAlign(), alBottom);
    EXPECT_EQ(Bar->GetTop() + Bar->GetHeight(), Form->GetClientHeight());
    EXPECT_EQ(Bar->GetWidth(), Form->GetClientWidth());
    AddPanel(u"Hints", 100);
    AddPanel(u"CAPS", 32);
    AddPanel(u"Rest", 40);
    const Integer h = Bar->GetClientHeight();
    const TRect grip = Bar->GetSizeGripRect();
    ASSERT_FALSE(grip.IsEmpty()) << "a sizeable form's bar shows the grip";
    EXPECT_EQ(grip.Right, Bar->GetClientWidth());
    // Each panel starts where the one before ends, at 0, 100 and 100 + 32 = 132, and leaves the
    // top 2 pixels of the bar free. The third one's own width of 40 plays no part while it is the
    // last.
    EXPECT_EQ(Bar->GetPanelRect(0), Rect(0, 2, 100, h));
    EXPECT_EQ(Bar->GetPanelRect(1), Rect(100, 2, 132, h));
    // The last panel takes what is left, up to the grip.
    EXPECT_EQ(Bar->GetPanelRect(2), Rect(132, 2, grip.Left, h));
    EXPECT_THROW(Bar->GetPanelRect(3), EListError);
    EXPECT_THROW(Bar->GetPanelRect(-1), EListError);

    // Without the grip (or on a form that does not size) the panels reach
    // the right edge.
    Bar->SetSizeGrip(false);
    EXPECT_TRUE(Bar->GetSizeGripRect().IsEmpty());
    EXPECT_EQ(Bar->GetPanelRect(2).Right, Bar->GetClientWidth());
    Bar->SetSizeGrip(true);
    // SizeGrip is still true here: the grip also depends on the form having a border that can be
    // dragged.
    Form->SetBorderStyle(bsDialog);
    Pump();
    EXPECT_TRUE(Bar->GetSizeGripRect().IsEmpty());

    // Panels wider than the bar are cut at its edge; negative widths are 0.
    Bar->GetPanels()->GetItems(0)->SetWidth(5000);
    EXPECT_EQ(Bar->GetPanelRect(0).Right, Bar->GetClientWidth());
    EXPECT_TRUE(Bar->GetPanelRect(1).IsEmpty());
    // The width is corrected when it is set, not just when laid out, so the next panel starts at
    // 0.
    Bar->GetPanels()->GetItems(0)->SetWidth(-3);
    EXPECT_EQ(Bar->GetPanels()->GetItems(0)->GetWidth(), 0);
    EXPECT_EQ(Bar->GetPanelRect(1).Left, 0);
}

TEST_F(StatusBarTest, PaintsPanelTextsOrTheSimplePanel) {
    AddPanel(u"Table name", 120);
    TStatusPanel* right = AddPanel(u"Record 3 of 9", 100);
    right->SetAlignment(taRightJustify);
    {
        // The scope ends with the block, so it holds this repaint and not the later one.
        test::TTraceScope trace;
        Bar->Repaint();
        EXPECT_NE(test::FindTracedText(trace.Trace(), u"Table name"), nullptr);
        EXPECT_NE(test::FindTracedText(trace.Trace(), u"Record 3 of 9"), nullptr);
    }
    // The simple panel hides the panels and shows its text alone.
    Bar->SetSimpleText(u"Loading");
    Bar->SetSimplePanel(true);
    EXPECT_TRUE(Bar->GetPanelRect(0).IsEmpty());
    {
        test::TTraceScope trace;
        Bar->Repaint();
        // Comparing the whole list, and not searching it, shows that no panel text was drawn
        // besides.
        EXPECT_EQ(test::TracedTexts(trace.Trace()), std::vector<String>{u"Loading"});
    }
}

TEST_F(StatusBarTest, OwnerDrawnPanelsDrawThroughOnDrawPanel) {
    AddPanel(u"plain", 60);
    TStatusPanel* drawn = AddPanel(u"own", 80);
    drawn->SetStyle(psOwnerDraw);
    std::vector<TRect> rects;
    // The parameter Rect hides the function of that name inside the handler.
    Bar->OnDrawPanel = [&](TStatusBar* Sender, TStatusPanel* Panel, const TRect& Rect) {
        EXPECT_EQ(Sender, Bar);
        EXPECT_EQ(Panel, drawn);
        rects.push_back(Rect);
        Sender->GetCanvas()->GetBrush()->SetColor(clRed);
        Sender->GetCanvas()->FillRect(Rect);
    };
    test::TTraceScope trace;
    Bar->Repaint();
    // Stops the test when the handler was not called exactly once, as the first rectangle is read
    // below.
    ASSERT_EQ(rects.size(), 1u);
    // Inside the panel's bevel.
    const TRect panel = Bar->GetPanelRect(1);
    EXPECT_EQ(rects[0], InflatedRect(panel, -1, -1));
    EXPECT_EQ(test::FindTracedText(trace.Trace(), u"own"), nullptr) << "an owner-drawn panel's text is the handler's";
    TSurface* surface = GetWindowSurface(Form->GetHandle());
    ASSERT_NE(surface, nullptr);
    // The surface starts at the window's corner, so the screen position has to be reduced by the
    // window's origin. The panel is the last one and reaches to the grip, which is why its centre
    // is worked out from its rectangle and not from the width of 80.
    const TPoint centre = Bar->ClientToScreen({(panel.Left + panel.Right) / 2, (panel.Top + panel.Bottom) / 2});
    TRect window;
    GetWindowRect(Form->GetHandle(), window);
    EXPECT_EQ(test::PixelAt(*surface, centre.X - window.Left, centre.Y - window.Top), ColorToRGB(clRed));
}

TEST_F(StatusBarTest, AutoHintShowsTheApplicationsHint) {
    AddPanel(u"", 200);
    AddPanel(u"NUM", 40);
    // Without AutoHint the bar must leave its panels alone.
    Application->SetHint(u"Not shown");
    EXPECT_EQ(Bar->GetPanels()->GetItems(0)->GetText(), u"");
    Bar->SetAutoHint(true);
    Application->SetHint(u"Saves the text");
    EXPECT_EQ(Bar->GetPanels()->GetItems(0)->GetText(), u"Saves the text");
    EXPECT_EQ(Bar->GetPanels()->GetItems(1)->GetText(), u"NUM");
    // The simple panel takes it when it shows.
    Bar->SetSimplePanel(true);
    Application->SetHint(u"Prints");
    EXPECT_EQ(Bar->GetSimpleText(), u"Prints");
    // The bar's OnHint replaces the display; the application's OnHint
    // takes the hint before any bar sees it.
    Integer hints = 0;
    Bar->OnHint = [&](TObject*) { ++hints; };
    Application->SetHint(u"Other");
    EXPECT_EQ(hints, 1);
    // The text is still the previous hint, as a bar with a handler no longer shows hints by
    // itself.
    EXPECT_EQ(Bar->GetSimpleText(), u"Prints");
    // A handler that does nothing is enough to keep the hint from the bar.
    Application->OnHint = [](TObject*) {};
    Application->SetHint(u"Mine");
    EXPECT_EQ(hints, 1);
    // The application object does not belong to the fixture, so the handler is taken off again;
    // left in place it would go on swallowing hints.
    Application->OnHint = nullptr;
}

TEST_F(StatusBarTest, AutoHintFollowsTheMouse) {
    Bar->SetAutoHint(true);
    auto* save = new TWinControl(Form.get());
    save->SetBounds(10, 10, 60, 25);
    // The text before the bar character is the short hint, the one after it the long hint that a
    // status bar shows.
    save->SetHint(u"Save|Saves the text");
    save->SetParent(Form.get());
    Pump();
    test::MouseMove(save->ClientToScreen({5, 5}));
    test::ProcessInput();
    EXPECT_EQ(Bar->GetSimpleText(), u"Saves the text") << "without panels the simple panel shows it";
    // The control covers x from 10 to 70 and y from 10 to 35, so this point is on the bare form
    // and the hint is cleared.
    test::MouseMove(Form->ClientToScreen({200, 60}));
    test::ProcessInput();
    EXPECT_EQ(Bar->GetSimpleText(), u"");
}

TEST_F(StatusBarTest, PanelsAreReadFromAFormFile) {
    // The reader finds classes by their name in the text, so the bar's class must be registered
    // first. The form needs no entry, as an existing one is filled.
    RegisterClasses({TStatusBar::StaticClass()});
    const String text = u"object Form1: TForm\n"
                        u"  object StatusBar: TStatusBar\n"
                        u"    Align = alNone\n"
                        u"    Panels = <\n"
                        u"      item\n"
                        u"        Bevel = pbNone\n"
                        u"        Width = 300\n"
                        u"      end\n"
                        u"      item\n"
                        u"        Alignment = taCenter\n"
                        u"        Bevel = pbRaised\n"
                        u"        Text = 'CAPS'\n"
                        u"        Width = 32\n"
                        u"      end>\n"
                        u"    SimplePanel = False\n"
                        u"  end\n"
                        u"end\n";
    auto form = std::make_unique<TForm>(nullptr);
    test::ReadFormText(text, form.get());
    // The cast gives null both for a missing component and for one of another class.
    auto* bar = dynamic_cast<TStatusBar*>(form->FindComponent(u"StatusBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetAlign(), alNone);
    ASSERT_EQ(bar->GetPanels()->GetCount(), 2);
    EXPECT_EQ(bar->GetPanels()->GetItems(0)->GetBevel(), pbNone);
    EXPECT_EQ(bar->GetPanels()->GetItems(0)->GetWidth(), 300);
    EXPECT_EQ(bar->GetPanels()->GetItems(1)->GetText(), u"CAPS");
    EXPECT_EQ(bar->GetPanels()->GetItems(1)->GetAlignment(), taCenter);
    EXPECT_EQ(bar->GetPanels()->GetItems(1)->GetBevel(), pbRaised);

    // Written back, the defaults are left out.
    TBytesStream out;
    WriteComponent(&out, bar);
    const String written = ObjectBinaryToText(out.GetBytes());
    EXPECT_NE(written.find(u"Text = 'CAPS'"), String::npos);
    EXPECT_EQ(written.find(u"Bevel = pbLowered"), String::npos);
    EXPECT_NE(written.find(u"Align = alNone"), String::npos) << "alBottom is the bar's default";
    bar->SetAlign(alBottom);
    TBytesStream again;
    WriteComponent(&again, bar);
    const String second = ObjectBinaryToText(again.GetBytes());
    // The search text has a space after the name, so a panel's Alignment line does not match it.
    // On failure the whole text is printed.
    EXPECT_EQ(second.find(u"Align ="), String::npos) << StringToUtf8(second);
}

TEST_F(StatusBarTest, PaintsInEveryLook) {
    AddPanel(u"Lowered", 100);
    AddPanel(u"Raised", 80)->SetBevel(pbRaised);
    AddPanel(u"Plain", 80)->SetBevel(pbNone);
    AddPanel(u"Last", 50)->SetAlignment(taCenter);
    // Panels of each bevel style are on the bar, so a picture with three colours or fewer means
    // that something was not drawn.
    for (std::size_t colours : SnapshotInEveryLook(Form.get(), "statusbar")) EXPECT_GT(colours, 3u);
}

} // namespace
} // namespace velmora

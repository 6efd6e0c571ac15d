/*
 * Moves a panel between its form, a dock site and floating host windows, first by direct calls and
 * then by simulated dragging. The fixture records the target of each finished docking in Docked
 * and notes the number of forms at the start, so a host that appears shows as one more and a freed
 * one as a return to that number. Tests that expect a host to go after docking elsewhere pump
 * messages before they count.
 */
#include "platform/controls/dockform.h"

#include "platform/controls/panels.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/geometry.h"
#include "platform/windows/screen.h"
#include "tests/support/controlstest.h"
#include "tests/support/input.h"

#include <vector>

namespace velmora {
namespace {

using test::ControlsTest;

class DockFormTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form = ShowForm();
        View = new TPanel(Form);
        View->SetBounds(10, 10, 120, 80);
        View->SetParent(Form);
        View->OnEndDock = [this](TObject*, TObject* Target, Integer, Integer) { Docked.push_back(Target); };
        // Counted after the main form is shown, so only floating hosts can raise the number.
        Forms = Screen->GetCustomFormCount();
    }
    void TearDown() override {
        // The panel is owned by the form and goes with it, even if it sits in a floating host at
        // that time.
        delete Form;
        ControlsTest::TearDown();
    }
    TForm* Form = nullptr;
    TPanel* View = nullptr;
    Integer Forms = 0;
    std::vector<TObject*> Docked;
};

TEST_F(DockFormTest, ManualFloatPutsTheControlInAHostAtTheRectangleAsked) {
    const TRect where = Bounds(300, 200, 250, 150);
    ASSERT_TRUE(View->ManualFloat(where));
    auto* host = dynamic_cast<TCustomDockForm*>(View->GetParent());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(View->GetHostDockSite(), host);
    EXPECT_TRUE(View->GetFloating());
    EXPECT_TRUE(host->GetVisible());
    // The rectangle describes the client area, not the outer frame: the client origin lands on
    // 300, 200 and the size is 250 by 150. The panel then fills it from 0, 0.
    EXPECT_EQ(host->ClientToScreen({0, 0}), where.TopLeft());
    EXPECT_EQ(host->GetClientWidth(), 250);
    EXPECT_EQ(host->GetClientHeight(), 150);
    EXPECT_EQ(View->GetBoundsRect(), (TRect{0, 0, 250, 150}));
    EXPECT_EQ(Docked, std::vector<TObject*>{host});
    EXPECT_EQ(Screen->GetCustomFormCount(), Forms + 1);

    // Closing the floating window hides it; the control stays inside.
    host->Close();
    EXPECT_FALSE(host->GetVisible());
    EXPECT_EQ(View->GetParent(), host);
}

TEST_F(DockFormTest, DockingBackFreesTheEmptyHost) {
    View->ManualFloat(Bounds(300, 200, 250, 150));
    TWinControl* host = View->GetParent();
    ASSERT_TRUE(View->ManualDock(Form, nullptr, alBottom));
    EXPECT_EQ(View->GetParent(), Form);
    EXPECT_EQ(View->GetAlign(), alBottom);
    EXPECT_FALSE(View->GetFloating());
    EXPECT_EQ(Docked.back(), Form);
    // A host must not vanish in the middle of a call that came from it, so the count waits until
    // queued messages have run.
    Pump();
    EXPECT_EQ(Screen->GetCustomFormCount(), Forms) << "the empty host went";
    (void)host;

    // Docking nowhere floats the control where it stands.
    const TPoint at = View->ClientToScreen({0, 0});
    ASSERT_TRUE(View->ManualDock(nullptr));
    EXPECT_TRUE(View->GetFloating());
    EXPECT_EQ(View->GetParent()->ClientToScreen({0, 0}), at);
}

TEST_F(DockFormTest, AFloatingControlTakesItsHostAlongWhenFreed) {
    View->ManualFloat(Bounds(300, 200, 250, 150));
    EXPECT_EQ(Screen->GetCustomFormCount(), Forms + 1);
    delete View;
    View = nullptr;
    // Checked before pumping: here the host goes together with the control, not later.
    EXPECT_EQ(Screen->GetCustomFormCount(), Forms);
    // Messages still queued for the freed window must do no harm.
    Pump();
}

TEST_F(DockFormTest, AHostClassThatIsNoWindowedControlIsRefused) {
    View->SetFloatingDockSiteClass(TComponent::StaticClass());
    // The class is rejected before anything moves, so the parent, the form count and the docking
    // record are all as before.
    EXPECT_THROW(View->ManualFloat(Bounds(0, 0, 10, 10)), EInvalidOperation);
    EXPECT_EQ(View->GetParent(), Form);
    EXPECT_EQ(Screen->GetCustomFormCount(), Forms);
    EXPECT_TRUE(Docked.empty());
}

// ---- docking by dragging

TEST_F(DockFormTest, DraggingADockableControlDocksItInASiteOrFloatsIt) {
    auto* site = new TPanel(Form);
    site->SetBounds(200, 10, 150, 200);
    site->SetParent(Form);
    auto* plain = new TPanel(Form);
    plain->SetBounds(10, 150, 120, 60);
    plain->SetParent(Form);
    // Only this panel accepts docking; the other one serves as a place where a drop must float.
    site->SetDockSite(true);
    View->SetDragKind(dkDock);
    // Automatic mode lets a mouse press start the drag, and the kind set above makes it a docking
    // drag.
    View->SetDragMode(dmAutomatic);
    Integer starts = 0;
    View->OnStartDock = [&](TObject*, TDragDockObject*& Object) {
        ++starts;
        // The handler may supply its own drag object; leaving the pointer null still lets the drag
        // go ahead.
        EXPECT_EQ(Object, nullptr);
    };
    Pump();

    // Onto the dock site: docked there.
    test::DragTo(View->ClientToScreen({20, 20}), site->ClientToScreen({30, 30}));
    Pump();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(View->GetParent(), site);
    EXPECT_EQ(View->GetHostDockSite(), site);
    EXPECT_EQ(Docked, std::vector<TObject*>{site});

    // Onto a control that is no dock site: floating, its client area's
    // corner at the drop point.
    const TPoint drop = plain->ClientToScreen({10, 10});
    test::DragTo(View->ClientToScreen({20, 20}), drop);
    Pump();
    ASSERT_TRUE(View->GetFloating());
    TWinControl* host = View->GetHostDockSite();
    // The client corner sits exactly on the drop point; the grab offset of 20, 20 inside the panel
    // is not subtracted.
    EXPECT_EQ(host->ClientToScreen({0, 0}), drop);
    EXPECT_EQ(Docked.back(), host);

    // The floating window's caption drags the control: back into the site,
    // and the empty window goes.
    const TPoint caption = host->ClientToScreen({20, -4});
    ASSERT_EQ(SendMessage(host->GetHandle(), WM_NCHITTEST, 0, PointToLParam(caption)), LRESULT(HTCAPTION));
    test::DragTo(caption, site->ClientToScreen({40, 120}));
    Pump();
    EXPECT_EQ(View->GetParent(), site);
    EXPECT_EQ(Docked.back(), site);
    EXPECT_EQ(Screen->GetCustomFormCount(), Forms);

    // Escape cancels: nothing moves, OnEndDock hears no target.
    test::MouseDown(View->ClientToScreen({20, 20}));
    test::MouseMove(View->ClientToScreen({60, 60}));
    // The moves have to be processed before Dragging can be true; 40 pixels each way is enough to
    // start the drag.
    test::ProcessInput();
    ASSERT_TRUE(View->Dragging());
    // Sent while the button is still down, so the release that follows finds no drag left to drop.
    test::KeyPress(VK_ESCAPE);
    test::MouseUp(View->ClientToScreen({60, 60}));
    Pump();
    EXPECT_EQ(View->GetParent(), site);
    EXPECT_EQ(Docked.back(), nullptr);
    // Each drag fired the event once: into the site, out to floating, back by the caption, and the
    // cancelled one.
    EXPECT_EQ(starts, 4);
}

} // namespace
} // namespace velmora

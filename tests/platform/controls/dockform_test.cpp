#include "platform/controls/dockform.h"

#include "platform/controls/panels.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/geometry.h"
#include "platform/windows/screen.h"
#include "tests/support/controlstest.h"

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
        Forms = Screen->GetCustomFormCount();
    }
    void TearDown() override {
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
    EXPECT_EQ(Screen->GetCustomFormCount(), Forms);
    Pump();
}

TEST_F(DockFormTest, AHostClassThatIsNoWindowedControlIsRefused) {
    View->SetFloatingDockSiteClass(TComponent::StaticClass());
    EXPECT_THROW(View->ManualFloat(Bounds(0, 0, 10, 10)), EInvalidOperation);
    EXPECT_EQ(View->GetParent(), Form);
    EXPECT_EQ(Screen->GetCustomFormCount(), Forms);
    EXPECT_TRUE(Docked.empty());
}

} // namespace
} // namespace velmora

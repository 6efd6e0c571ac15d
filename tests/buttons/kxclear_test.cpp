/*
 * Checks the transparent group box and the transparent panel as containers on a form or in a grid.
 * Whether they count as transparent, what their window styles say and what they draw are tested
 * apart, because setting the property does not change an existing window: the style follows only
 * when the window is made again. Drawing is judged by tracing the canvas while PaintTo runs.
 */
#include "buttons/kxclearbuttongroup.h"
#include "buttons/kxclearpanel.h"

#include "platform/controls/forms.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/windows/messages.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"

#include <memory>

namespace velmora {
namespace {

namespace standin {
// Has no behaviour of its own; a container inside it differs from one on the form only by the
// class of its parent.
class TCustomGrid : public TCustomControl {
    VELMORA_CLASS(TCustomGrid, TCustomControl)
public:
    using TCustomControl::TCustomControl;
};
} // namespace standin

class TransparentContainerTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form = ShowForm();
    }
    void TearDown() override {
        delete Form;
        ControlsTest::TearDown();
    }
    TForm* Form = nullptr;
};

// The setting stays on throughout and only the parent changes, so the group box must work out its
// answer from the current parent at each call. Back on the form it is transparent again without
// being set anew. The panel ignores the grid.
TEST_F(TransparentContainerTest, AGroupBoxInAGridIsNeverTransparentAPanelIs) {
    auto* grid = new standin::TCustomGrid(Form);
    grid->SetParent(Form);
    auto* box = new TkxCustomTransparentGroupBox(Form);
    auto* panel = new TpqTransparentPanel(Form);
    box->SetTransparentProp(true);
    panel->SetTransparentProp(true);
    EXPECT_TRUE(box->IsTransparent()); // no parent yet
    box->SetParent(grid);
    panel->SetParent(grid);
    EXPECT_FALSE(box->IsTransparent());
    EXPECT_TRUE(panel->IsTransparent());
    box->SetParent(Form);
    EXPECT_TRUE(box->IsTransparent());
}

TEST_F(TransparentContainerTest, TransparencyReachesTheWindowWhenItIsMadeAndErasesNothing) {
    auto* panel = new TpqTransparentPanel(Form);
    panel->SetParent(Form);
    panel->SetBounds(10, 10, 100, 50);
    EXPECT_EQ(GetWindowLong(panel->GetHandle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
    // The property alone leaves the live window as it was; RecreateWnd below is what carries it
    // into the extended style.
    panel->SetTransparentProp(true);
    EXPECT_EQ(GetWindowLong(panel->GetHandle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
    panel->RecreateWnd();
    EXPECT_NE(GetWindowLong(panel->GetHandle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
    TBitmap target;
    target.SetSize(100, 50);
    // A result of 1 tells Windows that the background has been dealt with, so what lies behind the
    // panel is not erased.
    EXPECT_EQ(panel->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(target.GetCanvas()->GetHandle()), 0), 1);
}

// With BevelOuter off there is no frame left to draw, so a transparent panel must trace neither
// text nor a filled rectangle, although it has a caption. Once a handler is set it replaces the
// panel's drawing, which is why the caption is missing even when the panel is opaque.
TEST_F(TransparentContainerTest, ATransparentPanelPaintsOnlyItsFramesOrItsHandler) {
    auto* panel = new TpqTransparentPanel(Form);
    panel->SetParent(Form);
    panel->SetBounds(10, 10, 100, 50);
    panel->SetCaption(u"Caption");
    panel->SetBevelOuter(bvNone);
    panel->SetTransparentProp(true);
    TBitmap target;
    target.SetSize(100, 50);
    {
        test::TTraceScope scope;
        panel->PaintTo(target.GetCanvas()->GetHandle(), 0, 0);
        EXPECT_TRUE(test::TracedTexts(scope.Trace()).empty());
        EXPECT_TRUE(test::TraceEntries(scope.Trace(), ctFillRect).empty());
    }
    // The handler paints the panel whether or not it is transparent.
    for (bool transparent : {true, false}) {
        SCOPED_TRACE(transparent);
        panel->SetTransparentProp(transparent);
        Pump(); // the repaint the change asked for
        Integer calls = 0;
        // Set only after Pump, so the repaint caused by changing the property is not counted and
        // exactly one call remains.
        panel->OnBeforePaint = [&](TObject* Sender) {
            EXPECT_EQ(Sender, panel);
            ++calls;
        };
        test::TTraceScope scope;
        panel->PaintTo(target.GetCanvas()->GetHandle(), 0, 0);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(test::TracedTexts(scope.Trace()).empty());
        // The handler refers to calls, which ends with this pass of the loop; a later paint
        // through it would write to a dead variable.
        panel->OnBeforePaint = nullptr;
    }
}

// The method is called on the box but acts on the window of its parent. Clearing the style first
// makes sure that the second call really sets it.
TEST_F(TransparentContainerTest, ClipChildrenSetsTheParentsStyle) {
    auto* box = new TkxCustomTransparentGroupBox(Form);
    box->SetParent(Form);
    box->ClipChildren(false);
    EXPECT_EQ(GetWindowLong(Form->GetHandle(), GWL_STYLE) & WS_CLIPCHILDREN, 0);
    box->ClipChildren(true);
    EXPECT_NE(GetWindowLong(Form->GetHandle(), GWL_STYLE) & WS_CLIPCHILDREN, 0);
}

} // namespace
} // namespace velmora

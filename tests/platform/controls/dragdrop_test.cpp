/*
 * Drives drags with simulated mouse and key input and checks the order in which the controls hear
 * of them. The fixture puts two boxes on a form, Source on the left with automatic dragging and
 * Target on the right, and both write into one shared Log. A gesture test decides whether Target
 * accepts, then presses, moves and releases at points given in a box's own coordinates and turned
 * into screen points by At. Nothing is logged until the mouse has passed the drag threshold, so
 * GetDragObject is what tells a waiting press from a running drag.
 */
#include "platform/controls/dragdrop.h"

#include "platform/classes/typinfo.h"
#include "platform/controls/edit.h"
#include "platform/controls/wincontrol.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/imagelist.h"
#include "platform/windows/mouse.h"
#include "platform/windows/screen.h"
#include "tests/support/controlstest.h"
#include "tests/support/input.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::ControlsTest;

// A windowed box that logs the drag events it hears, by name, and may carry
// drag images.
class TDragBox : public TWinControl {
    VELMORA_CLASS(TDragBox, TWinControl)
public:
    // The log is borrowed, not owned: it must outlive the box, since the handlers below write
    // through it for as long as the box exists.
    TDragBox(TComponent* AOwner, std::vector<std::string>* Log, std::string Name)
        : TWinControl(AOwner), FLog(Log), FName(std::move(Name)) {
        OnStartDrag = [this](TObject*, TDragObject*&) { Add("OnStartDrag"); };
        OnEndDrag = [this](TObject*, TObject* Target, Integer, Integer) {
            // The cast gives null both for no target and for a target that is not a TDragBox, so
            // "null" in the log covers either.
            auto* box = dynamic_cast<TDragBox*>(Target);
            Add("OnEndDrag(" + (box ? box->FName : std::string("null")) + ")");
        };
        OnDragDrop = [this](TObject*, TObject* Source, Integer X, Integer Y) {
            auto* box = dynamic_cast<TDragBox*>(Source);
            Add("OnDragDrop(" + (box ? box->FName : std::string("?")) + ")");
            DropPoint = {X, Y};
        };
    }
    // Accept drops (the handler says yes) or refuse them.
    void Accepting(bool Accept) {
        OnDragOver = [this, Accept](TObject*, TObject*, Integer, Integer, TDragState State, bool& A) {
            // The state is used as an index, so the names must stay in the order of TDragState's
            // values.
            static const char* names[] = {"enter", "leave", "move"};
            Add(std::string("OnDragOver(") + names[State] + ")");
            A = Accept;
        };
    }
    void ShowsDragImages() { FControlStyle.Include(csDisplayDragImage); }
    // Answers null until a test fills Images; the box stays the owner of the list.
    TDragImageList* GetDragImages() override { return Images.get(); }

    std::unique_ptr<TDragImageList> Images;
    TPoint DropPoint;

private:
    void Add(const std::string& What) { FLog->push_back(FName + ":" + What); }
    std::vector<std::string>* FLog;
    std::string FName;
};

class DragDropTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The boxes below have this form as their parent, so their bounds are in its client
        // coordinates.
        Form = ShowForm(Bounds(100, 100, 400, 300));
        Source = Make("Source", Bounds(10, 10, 100, 100));
        Target = Make("Target", Bounds(200, 10, 100, 100));
        // With automatic mode a left press starts the wait for a drag without any handler calling
        // BeginDrag.
        Source->SetDragMode(dmAutomatic);
    }
    void TearDown() override {
        // The form owns the boxes and frees those still alive, while Log, a member of the fixture,
        // still exists.
        delete Form;
        ControlsTest::TearDown();
    }
    TDragBox* Make(const char* Name, TRect R) {
        auto* b = new TDragBox(Form, &Log, Name);
        b->SetBoundsRect(R);
        b->SetParent(Form);
        return b;
    }
    TPoint At(TControl* C, TPoint Local) { return C->ClientToScreen(Local); }
    // Compares the cursor the system has now with the handle Screen keeps for that number, so it
    // sees what was really set.
    bool CursorIs(TCursor C) { return GetCursor() == Screen->GetCursors(C); }

    TForm* Form = nullptr;
    TDragBox* Source = nullptr;
    TDragBox* Target = nullptr;
    std::vector<std::string> Log;
};

TEST_F(DragDropTest, ADropOnAnAcceptingControlRunsTheEventsInOrder) {
    Target->Accepting(true);
    test::MouseDown(At(Source, {50, 50}));
    EXPECT_TRUE(Source->Dragging()) << "waiting for the threshold";
    EXPECT_EQ(GetDragObject(), nullptr);
    EXPECT_TRUE(Log.empty());

    // Ten pixels to the right is past the threshold, so the drag object exists from here on and
    // OnStartDrag has run.
    test::MouseMove(At(Source, {60, 50}));
    ASSERT_NE(GetDragObject(), nullptr);
    EXPECT_TRUE(CursorIs(crNoDrop)) << "nothing takes it over its own source";

    // The first move onto Target logs both enter and move; the second, below, logs one more move.
    // Two mouse moves thus make three entries.
    test::MouseMove(At(Target, {20, 30}));
    EXPECT_TRUE(CursorIs(crDrag));
    test::MouseMove(At(Target, {25, 35}));
    // The release tells Target the drag has left before it delivers the drop, which is why leave
    // stands ahead of OnDragDrop in the list.
    test::MouseUp(At(Target, {25, 35}));

    const std::vector<std::string> expected = {
        "Source:OnStartDrag",       "Target:OnDragOver(enter)", "Target:OnDragOver(move)",
        "Target:OnDragOver(move)",  "Target:OnDragOver(leave)", "Target:OnDragDrop(Source)",
        "Source:OnEndDrag(Target)"};
    EXPECT_EQ(Log, expected);
    // The drop arrives in Target's own coordinates, not the screen's.
    EXPECT_EQ(Target->DropPoint, (TPoint{25, 35}));
    EXPECT_FALSE(Source->Dragging());
    EXPECT_EQ(GetDragObject(), nullptr);
    EXPECT_TRUE(CursorIs(crDefault));
    // A drag that kept the mouse capture would steal the input of whatever comes next.
    EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST_F(DragDropTest, ARefusedDropEndsWithoutDroppingAndWithNoTarget) {
    Target->Accepting(false);
    // Target refuses but still hears enter, move and leave; only the drop is missing, and the
    // source is told of a null target.
    test::DragTo(At(Source, {50, 50}), At(Target, {20, 20}));
    const std::vector<std::string> expected = {"Source:OnStartDrag", "Target:OnDragOver(enter)",
                                               "Target:OnDragOver(move)", "Target:OnDragOver(leave)",
                                               "Source:OnEndDrag(null)"};
    EXPECT_EQ(Log, expected);
}

TEST_F(DragDropTest, LeavingATargetTellsItBeforeTheNextOneHearsOfTheDrag) {
    TDragBox* other = Make("Other", Bounds(10, 150, 100, 100));
    Target->Accepting(true);
    other->Accepting(true);
    test::MouseDown(At(Source, {50, 50}));
    test::MouseMove(At(Target, {10, 10}));
    test::MouseMove(At(other, {10, 10}));
    // Drops the start and the first crossings, so the list below holds just the step from Other
    // back to Target.
    Log.clear();
    test::MouseMove(At(Target, {10, 10}));
    const std::vector<std::string> expected = {"Other:OnDragOver(leave)", "Target:OnDragOver(enter)",
                                               "Target:OnDragOver(move)"};
    EXPECT_EQ(Log, expected);
    test::MouseUp(At(Target, {10, 10}));
    EXPECT_EQ(Log.back(), "Source:OnEndDrag(Target)");
}

TEST_F(DragDropTest, APressReleasedWithinTheThresholdIsNoDrag) {
    Target->Accepting(true);
    test::MouseDown(At(Source, {50, 50}));
    // One pixel each way stays under the threshold, so the release ends a plain click and no drag
    // event is logged.
    test::MouseMove(At(Source, {51, 51}));
    EXPECT_EQ(GetDragObject(), nullptr);
    test::MouseUp(At(Source, {51, 51}));
    EXPECT_FALSE(Source->Dragging());
    EXPECT_TRUE(Log.empty());

    // A manual drag with a threshold of its own.
    Source->SetDragMode(dmManual);
    Source->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, Integer, Integer) {
        // False asks for a delayed start, and 20 replaces the default threshold: 65 is 15 pixels
        // from the press and does nothing, 71 is 21 pixels away and starts the drag.
        Source->BeginDrag(false, 20);
    };
    test::MouseDown(At(Source, {50, 50}));
    test::MouseMove(At(Source, {65, 50}));
    EXPECT_EQ(GetDragObject(), nullptr);
    test::MouseMove(At(Source, {71, 50}));
    EXPECT_NE(GetDragObject(), nullptr);
    test::MouseUp(At(Source, {71, 50}));
    EXPECT_EQ(Log.back(), "Source:OnEndDrag(null)");
}

TEST_F(DragDropTest, EscapeAndTheRightButtonCancelTheDrag) {
    Target->Accepting(true);
    // Both rounds share the same boxes, so the second also shows that a cancelled drag leaves the
    // source able to start another.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "escape" : "right button");
        Log.clear();
        test::MouseDown(At(Source, {50, 50}));
        test::MouseMove(At(Target, {10, 10}));
        if (escape)
            test::KeyPress(VK_ESCAPE);
        else
            test::MouseDown(At(Target, {10, 10}), ssRight);
        EXPECT_FALSE(Source->Dragging());
        // Target accepts, yet the source is told null: a cancel discards the target even when the
        // mouse is over it.
        EXPECT_EQ(Log.back(), "Source:OnEndDrag(null)");
        EXPECT_EQ(std::count(Log.begin(), Log.end(), "Target:OnDragDrop(Source)"), 0);
        test::MouseUp(At(Target, {10, 10}), escape ? ssLeft : ssRight);
    }
}

TEST_F(DragDropTest, TheDragImageFollowsTheCursorOverControlsThatShowIt) {
    Source->Images = std::make_unique<TDragImageList>(nullptr);
    Source->Images->SetSize(16, 16);
    TBitmap image;
    image.SetSize(16, 16);
    Source->Images->Add(&image, nullptr);
    // Image 0 is dragged with its hot spot at 4, 5, the point that stays under the cursor.
    ASSERT_TRUE(Source->Images->SetDragImage(0, 4, 5));
    Target->Accepting(true);
    Target->ShowsDragImages();

    test::MouseDown(At(Source, {50, 50}));
    test::MouseMove(At(Source, {60, 50}));
    // The image list is already dragging here but hidden, because Source lacks the
    // csDisplayDragImage style that Target was given.
    EXPECT_TRUE(Source->Images->GetDragging());
    EXPECT_FALSE(Source->Images->GetDragImageVisible()) << "the source does not show drag images";

    const TPoint over = At(Target, {30, 40});
    test::MouseMove(over);
    EXPECT_TRUE(Source->Images->GetDragImageVisible());
    // The position is the cursor less the hot spot: over point 30, 40 of Target the image's corner
    // lies at 26, 35 of Target, expressed on the screen.
    EXPECT_EQ(Source->Images->GetDragImagePos(), (TPoint{over.X - 4, over.Y - 5}));

    test::MouseUp(over);
    EXPECT_FALSE(Source->Images->GetDragging());
    EXPECT_FALSE(Source->Images->GetDragImageVisible());
}

TEST_F(DragDropTest, AControlFreedDuringTheDragIsForgotten) {
    // The target goes while the drag is over it: the drop finds no target.
    Target->OnDragOver = [this](TObject*, TObject*, Integer, Integer, TDragState, bool& Accept) {
        Accept = true;
        // The handler goes with its control: nothing of it is touched after.
        TDragBox** slot = &Target;
        // The address was taken first because naming Target reads the captured this, and the
        // delete destroys the closure that holds it; slot is a local and survives.
        delete *slot;
        *slot = nullptr;
    };
    test::MouseDown(At(Source, {50, 50}));
    test::MouseMove(At(Source, {60, 50}));
    // The point goes through the form because Target is null after this move; 220, 20 on the form
    // is 20, 10 inside Target's old place.
    test::MouseMove(Form->ClientToScreen({220, 20}));
    test::MouseUp(Form->ClientToScreen({220, 20}));
    EXPECT_EQ(Log.back(), "Source:OnEndDrag(null)");

    // The source goes during its own drag: the drag ends without its events.
    test::MouseDown(At(Source, {50, 50}));
    test::MouseMove(At(Source, {60, 50}));
    // The drag is past its threshold here, so the delete hits a running drag and not just a
    // waiting press.
    delete Source;
    Source = nullptr;
    EXPECT_EQ(GetDragObject(), nullptr);
    EXPECT_EQ(GetDragControl(), nullptr);
    // The button is still down from the press; letting it go with no drag left must do no harm.
    test::MouseUp(Form->ClientToScreen({220, 20}));
}

TEST_F(DragDropTest, TheDragPropertiesArePublished) {
    auto* edit = new TEdit(Form);
    // Sets the property by its name through type information, then reads it with the getter, so
    // both must reach the same value.
    SetOrdProp(edit, u"DragMode", dmAutomatic);
    EXPECT_EQ(edit->GetDragMode(), dmAutomatic);
    SetOrdProp(edit, u"DragCursor", crHandPoint);
    EXPECT_EQ(edit->GetDragCursor(), crHandPoint);
    EXPECT_NE(GetPropInfo(edit, u"OnDragOver"), nullptr);
    EXPECT_NE(GetPropInfo(edit, u"OnStartDrag"), nullptr);
}

} // namespace
} // namespace velmora

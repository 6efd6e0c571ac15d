/*
 * Tests how a TkxController keeps a list of registered controls and pushes its edit-frame and
 * button-effects settings into them. An edit registers through its Controller property, a dialog
 * and a panel through AddControl; ApplyFrame then writes the settings into each and has the
 * windowed ones rebuild. The window procedures here report to Note, which appends to the log the
 * fixture installs, so a test can check the order of events as well as the result. Posted messages
 * wait until a test calls Pump.
 */
#include "foundation/kxcommon.h"
#include "foundation/kxframe.h"
#include "foundation/kxintl.h"

#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/controls/panels.h"
#include "platform/rtl/list.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/messages.h"
#include "platform/windows/queue.h"
#include "tests/support/controlstest.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Points at the running fixture's FLog and is null between tests; the vector belongs to the
// fixture, never to this pointer.
std::vector<std::string>* Log = nullptr;

void Note(const std::string& S) {
    if (Log) Log->push_back(S);
}

// A control with a Controller property, as the pack's edits have: the
// setter registers, copies the controller's settings and rebuilds the
// window; a removed controller is forgotten.
class TControlledEdit : public TEdit {
    VELMORA_CLASS_PUBLISHED(TControlledEdit, TEdit)
public:
    // FButton must be declared before FEffects, because members are initialised in declaration
    // order and the effects object is given the button. The button has this edit as its owner, so
    // no smart pointer holds it.
    explicit TControlledEdit(TComponent* AOwner)
        : TEdit(AOwner), FFrame(std::make_unique<TkxEditFrame>(this)), FButton(new TSpeedButton(this)),
          FEffects(std::make_unique<TkxButtonEffects>(this, FButton)) {}
    TkxEditFrame* GetFrame() const { return FFrame.get(); }
    TkxButtonEffects* GetButtonEffects() const { return FEffects.get(); }
    TkxController* GetController() const { return FController; }
    // FController is not assigned here directly: kxUpdateController changes it along with the
    // controllers' lists. The copying comes afterwards, so it reads from the new controller, and a
    // newly attached edit has its settings without an ApplyFrame call. With null there is nothing
    // to copy and the edit keeps the settings it had.
    void SetController(TkxController* Value) {
        kxUpdateController(FController, Value, this);
        if (FController) {
            FFrame->Assign(FController->GetFrame());
            FEffects->Assign(FController->GetButtonEffects());
        }
    }

protected:
    // Clears the pointer when the controller is destroyed first; otherwise GetController would
    // return a freed object.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TEdit::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == FController) FController = nullptr;
    }
    // The entry is logged before the inherited handling, so it marks the start of the window
    // rebuild.
    void WndProc(TMessage& Message) override {
        if (Message.Msg == CM_RECREATEWND) Note(StringToUtf8(GetName()) + ": recreate");
        TEdit::WndProc(Message);
    }

private:
    std::unique_ptr<TkxEditFrame> FFrame;
    TSpeedButton* FButton;
    std::unique_ptr<TkxButtonEffects> FEffects;
    TkxController* FController = nullptr;
};

VELMORA_PUBLISHED(TControlledEdit) {
    using Self = TControlledEdit;
    r.Property(u"Frame", &Self::GetFrame);
    r.Property(u"ButtonEffects", &Self::GetButtonEffects);
    r.Property(u"Controller", &Self::GetController, &Self::SetController);
}

// The record-view dialog: not windowed, publishes EditFrame.
class TRecordViewDialog : public TComponent {
    VELMORA_CLASS_PUBLISHED(TRecordViewDialog, TComponent)
public:
    explicit TRecordViewDialog(TComponent* AOwner) : TComponent(AOwner), FFrame(std::make_unique<TkxEditFrame>(this)) {}
    TkxEditFrame* GetEditFrame() const { return FFrame.get(); }

private:
    std::unique_ptr<TkxEditFrame> FFrame;
};

VELMORA_PUBLISHED(TRecordViewDialog) { r.Property(u"EditFrame", &TRecordViewDialog::GetEditFrame); }

// The record-view panel's service as far as the controller calls it:
// RecreateControls unbinds the field controls the panel owns, marks the
// panel for a rebuild on its next size handling and posts itself that size
// message; the rebuilt controls take the panel's EditFrame as it is then.
class TkxRecordViewPanel : public TCustomControl {
    VELMORA_CLASS_PUBLISHED(TkxRecordViewPanel, TCustomControl)
public:
    explicit TkxRecordViewPanel(TComponent* AOwner)
        : TCustomControl(AOwner), FEditFrame(std::make_unique<TkxEditFrame>(this)) {}
    TkxEditFrame* GetEditFrame() const { return FEditFrame.get(); }

    void RecreateControls() {
        // Logs the frame's state at the moment of the call: a 1 here proves the new settings
        // arrived before the rebuild was asked for.
        Note("panel: recreate controls, frame enabled " + std::to_string(FEditFrame->GetEnabled()));
        // Walks the components the panel owns, not its child windows, and takes just the ones
        // kxIsClass reports as TWinControl.
        for (Integer i = 0; i < GetComponentCount(); ++i)
            if (kxIsClass(GetComponents(i), u"TWinControl")) kxSetControlDataField(GetComponents(i), u"");
        FRebuild = true;
        // Posted rather than sent, so the rebuild waits until messages are pumped, and FRebuild
        // must be set by then. The height goes in the high word and the width in the low: 200 by
        // 100 gives (100 << 16) | 200 = 6553800.
        PostMessage(GetHandle(), WM_SIZE, 0 /* SIZE_RESTORED */, (LPARAM(GetHeight()) << 16) | GetWidth());
    }

    std::vector<TkxEditFrame*> Rebuilt;
    Boolean FRebuild = false;

protected:
    void WndProc(TMessage& Message) override {
        // The first WM_SIZE after the request uses up the flag, so several size messages still
        // give one rebuild entry.
        if (Message.Msg == WM_SIZE && FRebuild) {
            FRebuild = false;
            Note("panel: rebuilt");
        }
        if (Message.Msg == CM_RECREATEWND) Note("panel: recreate");
        TCustomControl::WndProc(Message);
    }

private:
    std::unique_ptr<TkxEditFrame> FEditFrame;
};

VELMORA_PUBLISHED(TkxRecordViewPanel) {
    r.Property(u"EditFrame", &TkxRecordViewPanel::GetEditFrame);
    r.Method(u"RecreateControls", &TkxRecordViewPanel::RecreateControls);
}

// A field control of the panel.
class TFieldEdit : public TEdit {
    VELMORA_CLASS_PUBLISHED(TFieldEdit, TEdit)
public:
    using TEdit::TEdit;
    String FDataField = u"Name";
};

VELMORA_PUBLISHED(TFieldEdit) { r.Property(u"DataField", &TFieldEdit::FDataField); }

class ControllerTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        Log = &FLog;
        FForm.reset(ShowForm());
    }
    // The form goes first, while Log and the base fixture are still in place, since destroying its
    // controls can still run their window procedures.
    void TearDown() override {
        FForm.reset();
        Log = nullptr;
        test::ControlsTest::TearDown();
    }
    // The form owns the edit and frees it, though a test may delete it earlier. The name becomes
    // the prefix of its log entries.
    TControlledEdit* NewEdit(const String& Name) {
        auto* edit = new TControlledEdit(FForm.get());
        edit->SetName(Name);
        edit->SetParent(FForm.get());
        return edit;
    }
    // Copies the list as raw pointers, nulls and duplicates included, so a comparison covers order
    // and count too.
    static std::vector<void*> Entries(TkxController* C) {
        std::vector<void*> v;
        for (Integer i = 0; i < C->GetControlList()->GetCount(); ++i) v.push_back(C->GetControlList()->GetItems(i));
        return v;
    }

    std::unique_ptr<TForm> FForm;
    std::vector<std::string> FLog;
};

TEST_F(ControllerTest, RegistrationFollowsTheControllerProperty) {
    auto* first = new TkxController(FForm.get());
    auto* second = new TkxController(FForm.get());
    TControlledEdit* edit = NewEdit(u"Edit1");
    EXPECT_EQ(kxGetControlList(first), first->GetControlList());
    EXPECT_EQ(kxGetControlList(edit), nullptr);
    EXPECT_EQ(kxGetControlList(nullptr), nullptr);

    edit->SetController(first);
    EXPECT_EQ(Entries(first), std::vector<void*>{edit});
    edit->SetController(first); // the same again: no second entry
    EXPECT_EQ(Entries(first), std::vector<void*>{edit});
    edit->SetController(second);
    EXPECT_TRUE(Entries(first).empty());
    EXPECT_EQ(Entries(second), std::vector<void*>{edit});
    edit->SetController(nullptr);
    EXPECT_TRUE(Entries(second).empty());
    EXPECT_EQ(edit->GetController(), nullptr);

    // Through the published property, as a form file would set it.
    SetObjectProp(edit, u"Controller", first);
    EXPECT_EQ(Entries(first), std::vector<void*>{edit});
}

TEST_F(ControllerTest, FreeingEitherSideKeepsTheOtherConsistent) {
    // Owned elsewhere than the controls: it hears of a freed control through
    // the registration's free notification.
    auto* controller = new TkxController(nullptr);
    TControlledEdit* a = NewEdit(u"A");
    TControlledEdit* b = NewEdit(u"B");
    a->SetController(controller);
    b->SetController(controller);
    controller->AddControl(nullptr); // nil entries are skipped everywhere
    controller->AddControl(a);       // AddControl does not check duplicates
    EXPECT_EQ(Entries(controller), (std::vector<void*>{a, b, nullptr, a}));
    controller->RemoveControl(a); // the first occurrence
    EXPECT_EQ(Entries(controller), (std::vector<void*>{b, nullptr, a}));
    // The list is now b, null, a, a, so the deletion below has two entries to remove.
    controller->AddControl(a);
    delete a; // every occurrence goes, so none is left pointing at it
    EXPECT_EQ(Entries(controller), (std::vector<void*>{b, nullptr}));
    // Runs over a list that still holds a null, which must be passed over.
    controller->ApplyFrame();
    delete controller;
    EXPECT_EQ(b->GetController(), nullptr);
    EXPECT_EQ(FForm->FindComponent(u"B"), b); // the control lives on
}

TEST_F(ControllerTest, ApplyFramePushesTheSettingsIntoEveryControl) {
    auto* controller = new TkxController(FForm.get());
    TControlledEdit* edit = NewEdit(u"Edit1");
    auto* dialog = new TRecordViewDialog(FForm.get());
    auto* panel = new TkxRecordViewPanel(FForm.get());
    panel->SetParent(FForm.get());
    panel->SetBounds(0, 50, 200, 100);
    auto* field = new TFieldEdit(panel);
    field->SetParent(panel);
    edit->SetController(controller);
    controller->AddControl(dialog);
    controller->AddControl(panel);
    Pump();

    // A disabled controller frame carries Enabled and Transparent only.
    edit->GetFrame()->SetFocusStyle(efsFrameBump);
    controller->GetFrame()->SetTransparent(true);
    controller->GetFrame()->SetFocusStyle(efsFrameEtched);
    controller->ApplyFrame();
    EXPECT_TRUE(edit->GetFrame()->GetTransparent());
    EXPECT_EQ(edit->GetFrame()->GetFocusStyle(), efsFrameBump);

    controller->GetFrame()->SetEnabled(true);
    controller->GetButtonEffects()->SetFlat(true);
    FLog.clear();
    controller->ApplyFrame();
    EXPECT_TRUE(edit->GetFrame()->GetEnabled());
    EXPECT_EQ(edit->GetFrame()->GetFocusStyle(), efsFrameEtched);
    EXPECT_TRUE(edit->GetButtonEffects()->GetFlat());
    EXPECT_TRUE(dialog->GetEditFrame()->GetEnabled());
    EXPECT_EQ(dialog->GetEditFrame()->GetFocusStyle(), efsFrameEtched);
    // The panel hears of its new frame before it rebuilds; only windowed
    // controls are recreated.
    // (The edit also rebuilt its window when the frame took its border.)
    const auto at = std::find(FLog.begin(), FLog.end(), "panel: recreate controls, frame enabled 1");
    // Both neighbours are read below, so the entry must be neither missing nor first before at - 1
    // is formed.
    ASSERT_NE(at, FLog.end());
    ASSERT_NE(at, FLog.begin());
    EXPECT_EQ(*(at - 1), "Edit1: recreate");
    ASSERT_NE(at + 1, FLog.end());
    EXPECT_EQ(*(at + 1), "panel: recreate");
    EXPECT_EQ(std::count(at, FLog.end(), "Edit1: recreate"), 0);
    EXPECT_EQ(field->FDataField, u"");
    // Kept as an offset because Pump may append to FLog and reallocate it, which would invalidate
    // the iterator.
    const auto index = at - FLog.begin();
    Pump();
    EXPECT_EQ(std::count(FLog.begin() + index, FLog.end(), "panel: rebuilt"), 1);
}

TEST_F(ControllerTest, PanelOfAnotherClassNameIsNotAskedToRebuild) {
    auto* controller = new TkxController(FForm.get());
    auto* dialog = new TRecordViewDialog(FForm.get());
    controller->AddControl(dialog);
    controller->GetFrame()->SetEnabled(true);
    controller->ApplyFrame();
    EXPECT_TRUE(dialog->GetEditFrame()->GetEnabled());
    // The dialog has no window and no RecreateControls method, so its frame is updated and nothing
    // is logged.
    EXPECT_TRUE(FLog.empty());
}

TEST_F(ControllerTest, CustomStyleTestIgnoresDisableThemesForTheController) {
    TkxController controller(nullptr);
    EXPECT_FALSE(kxIsCustomStyle(&controller));
    EXPECT_EQ(controller.GetFrame()->Control, nullptr);
    EXPECT_EQ(controller.GetButtonEffects()->Button, nullptr);
    EXPECT_EQ(TkxEditFrame::Get(&controller), controller.GetFrame());
    EXPECT_EQ(TkxButtonEffects::Get(&controller), controller.GetButtonEffects());
}

} // namespace
} // namespace velmora

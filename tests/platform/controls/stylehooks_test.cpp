/*
 * Checks that a custom style paints controls through their style hooks and that the system style
 * does without them. The style engine makes hooks from a registered class, so the recording hook
 * cannot be handed a log and writes to the one the fixture points gLog at. Tests switch the style,
 * let the messages run, and then compare the log and pixels of the edit's frame and client.
 */
#include "platform/controls/stylehooks.h"

#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/styles.h"
#include "tests/platform/controls/pixelprobe.h"
#include "tests/support/controlstest.h"

#include <vector>

namespace velmora {
namespace {

using test::ControlsTest;

// The messages a hook is fed and the frames it paints, for every hook made.
struct THookLog {
    std::vector<UINT> Messages;
    Integer FramesPainted = 0;
    Integer Made = 0;
};
// Null except while a fixture is set up, so the hook checks it before each use.
THookLog* gLog = nullptr;

// Each override notes the call and passes it on, so the edit behaves as it does with the standard
// hook.
class TRecordingEditHook : public TEditStyleHook {
    VELMORA_CLASS(TRecordingEditHook, TEditStyleHook)
public:
    explicit TRecordingEditHook(TComponent* AControl) : TEditStyleHook(AControl) {
        if (gLog) ++gLog->Made;
    }
    void WndProc(TMessage& Message) override {
        if (gLog) gLog->Messages.push_back(Message.Msg);
        TEditStyleHook::WndProc(Message);
    }
    void PaintNC(TCanvas* Canvas) override {
        if (gLog) ++gLog->FramesPainted;
        TEditStyleHook::PaintNC(Canvas);
    }
};

// A class of its own keeps the recording hook away from TEdit, whose standard registration is
// checked below.
class THookedEdit : public TEdit {
    VELMORA_CLASS(THookedEdit, TEdit)
public:
    explicit THookedEdit(TComponent* AOwner) : TEdit(AOwner) {}
};

class StyleHooksTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        gLog = &Log;
        TCustomStyleEngine::RegisterStyleHook(THookedEdit::StaticClass(), TRecordingEditHook::StaticClass());
        Form = ShowForm();
        Edit = new THookedEdit(Form);
        Edit->SetBounds(20, 20, 120, 24);
        Edit->SetParent(Form);
        Pump();
    }
    void TearDown() override {
        // The form goes first, while its edit's hook can still write to the log. The pointer is
        // cleared after that, since Log goes with the fixture.
        delete Form;
        gLog = nullptr;
        ControlsTest::TearDown();
    }
    // The outer left pixel of the edit's border.
    COLORREF BorderPixel() { return test::PixelOf(Form, Edit, {-2, 10}); }
    void Repaint() {
        // A new window has its border painted afresh along with its client.
        Edit->RecreateWnd();
        Pump();
    }

    THookLog Log;
    TForm* Form = nullptr;
    THookedEdit* Edit = nullptr;
};

TEST_F(StyleHooksTest, TheHookIsFedTheControlsMessagesOnlyUnderTheCustomStyle) {
    EXPECT_EQ(Log.Made, 0);
    EXPECT_TRUE(Log.Messages.empty()) << "the system style has no hooks";
    const COLORREF classic = BorderPixel();

    TStyleManager::SetStyle(u"Velmora Slate");
    Pump();
    EXPECT_EQ(Log.Made, 1);
    EXPECT_GT(Log.FramesPainted, 0) << "the style's repaint went through the hook";
    Edit->SetText(u"typed");
    EXPECT_NE(std::find(Log.Messages.begin(), Log.Messages.end(), UINT(WM_SETTEXT)), Log.Messages.end());
    const COLORREF styled = BorderPixel();
    EXPECT_NE(styled, classic);

    // Without seBorder the control keeps its own border under the style.
    Edit->SetStyleElements({seFont, seClient});
    Repaint();
    EXPECT_NE(BorderPixel(), styled);

    // Back to the system style: the hook goes and hears no more.
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
    Pump();
    // Counted after the pump, so messages from the switch itself are in the number and anything
    // above it would come from a hook still listening.
    const size_t heard = Log.Messages.size();
    Edit->SetText(u"again");
    Repaint();
    EXPECT_EQ(Log.Messages.size(), heard);
    EXPECT_EQ(BorderPixel(), classic);
}

TEST_F(StyleHooksTest, TheStandardEditAndListBoxHaveTheirHooks) {
    EXPECT_EQ(TCustomStyleEngine::FindStyleHook(TEdit::StaticClass()), TEditStyleHook::StaticClass());
    EXPECT_EQ(TCustomStyleEngine::FindStyleHook(TListBox::StaticClass()), TListBoxStyleHook::StaticClass());

    // The edit's background erase fills with the style's edit colour, or the
    // control's own without seClient.
    auto* plain = new TEdit(Form);
    plain->SetParent(Form);
    plain->SetColor(clYellow);
    TStyleManager::SetStyle(u"Velmora Slate");
    TBitmap target;
    target.SetSize(200, 40);
    // The erase is sent with a bitmap's device context, so the fill can be read back without the
    // screen. An answer of 1 says that the control erased the background itself.
    const WPARAM dc = reinterpret_cast<WPARAM>(target.GetCanvas()->GetHandle());
    EXPECT_EQ(plain->Perform(WM_ERASEBKGND, dc, 0), 1);
    EXPECT_EQ(ColorToRGB(target.GetCanvas()->GetPixel(3, 3)), ColorToRGB(StyleServices()->GetStyleColor(scEdit)));
    plain->SetStyleElements({seFont, seBorder});
    EXPECT_EQ(plain->Perform(WM_ERASEBKGND, dc, 0), 1);
    EXPECT_EQ(ColorToRGB(target.GetCanvas()->GetPixel(3, 3)), ColorToRGB(clYellow));
}

TEST_F(StyleHooksTest, BevelsStillShowWhenTheHookPaintsTheFrame) {
    TStyleManager::SetStyle(u"Velmora Slate");
    Edit->SetColor(clWhite);
    // Without seClient the inside stays white under the style, which gives a fixed pixel to
    // compare with later.
    Edit->SetStyleElements({seFont, seBorder});
    Repaint();
    const COLORREF plain = test::PixelOf(Form, Edit, {1, 10});
    Edit->SetBevelKind(bkTile);
    // With the outer bevel off, the inner one is the only ring and lies at x = -1, just outside
    // the client.
    Edit->SetBevelOuter(bvNone);
    Edit->SetBevelInner(bvLowered);
    Pump();
    EXPECT_GT(Log.FramesPainted, 0);
    // The client moved in by the bevel, whose ring shows the cut it has.
    const COLORREF lowered = test::PixelOf(Form, Edit, {-1, 10});
    Edit->SetBevelInner(bvRaised);
    Pump();
    EXPECT_NE(test::PixelOf(Form, Edit, {-1, 10}), lowered);
    EXPECT_EQ(test::PixelOf(Form, Edit, {1, 10}), plain);
}

} // namespace
} // namespace velmora

/*
 * Exercises TkxButton from the outside, on a form that the fixture creates before each test and
 * destroys after it. Tests change a button either through its setters or through simulated mouse
 * and keyboard input, and then read its state, its events or the form's result. Tests that send
 * input show the form first. Buttons are owned by the form, so test bodies create them with plain
 * new and never delete them. Two small subclasses near the end replace the offsets factory and
 * expose the palette getter for the last tests.
 */
#include "buttons/kxbutton.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/actions.h"
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/controls/edit.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/resstrings.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"
#include "tests/support/formtext.h"
#include "tests/support/input.h"

#include <memory>

namespace velmora {
namespace {

using test::VelmoraTest;

class KxButtonTest : public VelmoraTest {
protected:
    // The base fixture is set up before the form exists and torn down after the form is gone, so
    // the form's whole life falls inside it.
    void SetUp() override {
        VelmoraTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
    }
    void TearDown() override {
        form.reset();
        VelmoraTest::TearDown();
    }
    // Each button is 60 by 30, so lefts of 0 and 100 give two buttons that do not overlap. Group 0
    // means ungrouped: such a button refuses SetDown(true), which is why tests about a lasting
    // down state pass a group number.
    TkxButton* Add(Integer left, Integer group = 0) {
        auto* b = new TkxButton(form.get());
        b->SetParent(form.get());
        b->SetBounds(left, 10, 60, 30);
        b->SetShape(kxbsRect);
        b->SetGroupIndex(group);
        return b;
    }
    // The point is relative to the button, and the default lies inside its 60 by 30 area.
    void ClickOn(TkxButton* b, TPoint p = {20, 15}) { test::Click(b->GetHandle(), p); }
    std::unique_ptr<TForm> form;
};

TEST_F(KxButtonTest, ConstructionDefaults) {
    TkxButton* b = Add(0);
    EXPECT_EQ(b->GetColor(), clBtnFace);
    EXPECT_EQ(b->GetImageIndex(), -1);
    EXPECT_EQ(b->GetMargin(), -1);
    EXPECT_EQ(b->GetSpacing(), 4);
    EXPECT_EQ(b->GetRoundRectBias(), 25);
    EXPECT_EQ(b->GetDitherColor(), clWhite);
    EXPECT_TRUE(b->GetTabStop());
    EXPECT_FALSE(b->BasePatch[0].AsBoolean());
    // Shape and its companions are public, not published.
    PPropInfo shape = GetPropInfo(b, u"Shape");
    // Both outcomes pass: no property info at all, or info marked unpublished. The null test comes
    // first so that Published is not read through a null pointer.
    EXPECT_TRUE(shape == nullptr || !shape->Published);
    EXPECT_NE(GetPropInfo(b, u"ShadeStyle"), nullptr);
}

TEST_F(KxButtonTest, KindSetsTheStandardValuesUntilOneChanges) {
    TkxButton* b = Add(0);
    b->SetKind(bkOK);
    EXPECT_TRUE(b->GetDefault());
    EXPECT_EQ(b->GetModalResult(), mrOk);
    EXPECT_EQ(b->GetNumGlyphs(), 2);
    EXPECT_EQ(b->GetCaption(), String(SOKButton));
    // With NumGlyphs at 2, a width of 36 is two images of 18 side by side.
    EXPECT_EQ(b->GetGlyph()->GetWidth(), 36);
    EXPECT_FALSE(b->CaptionStored());
    EXPECT_FALSE(b->GlyphStored());
    // Moving one value away from the bkOK set, here mrOk to mrCancel, drops the kind to bkCustom.
    // The kind can then no longer supply the glyph, so GlyphStored turns true.
    b->SetModalResult(mrCancel);
    EXPECT_EQ(b->GetKind(), bkCustom);
    EXPECT_TRUE(b->GlyphStored());
    b->SetKind(bkAll);
    EXPECT_EQ(b->GetGlyph()->GetHeight(), 19);
}

TEST_F(KxButtonTest, MarginAndNumGlyphsKeepTheirRanges) {
    TkxButton* b = Add(0);
    b->SetMargin(-5);
    EXPECT_EQ(b->GetMargin(), -1);
    b->SetNumGlyphs(9);
    EXPECT_EQ(b->GetNumGlyphs(), 4);
    b->SetNumGlyphs(0);
    EXPECT_EQ(b->GetNumGlyphs(), 1);
}

TEST_F(KxButtonTest, ClickSetsTheFormsModalResult) {
    TkxButton* b = Add(0);
    form->Show();
    Integer clicks = 0;
    b->OnClick = [&](TObject*) {
        ++clicks;
        // The flag is checked inside the handler because it is true only while the click runs; it
        // reads false again once ClickOn has returned.
        EXPECT_TRUE(b->BasePatch[0].AsBoolean());
    };
    b->SetModalResult(mrYes);
    ClickOn(b);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form->GetModalResult(), mrYes);
    EXPECT_FALSE(b->BasePatch[0].AsBoolean());
    // The second click must not reach OnClick, so the count stays at 1.
    b->DisableButton = true;
    ClickOn(b);
    EXPECT_EQ(clicks, 1);
}

TEST_F(KxButtonTest, GroupButtonsAreExclusive) {
    TkxButton* a = Add(0, 1);
    TkxButton* b = Add(100, 1);
    form->Show();
    Integer changes = 0;
    // Only a's changes are counted: its first click puts it down (1), its second changes nothing,
    // and the click on b releases it (2).
    a->OnSelChange = [&](TObject*) { ++changes; };
    ClickOn(a);
    EXPECT_TRUE(a->GetDown());
    EXPECT_TRUE(a->GetSelected());
    ClickOn(a); // AllowAllUp is off: it stays down
    EXPECT_TRUE(a->GetDown());
    ClickOn(b);
    EXPECT_TRUE(b->GetDown());
    EXPECT_FALSE(a->GetDown());
    EXPECT_EQ(changes, 2);
    // With AllowAllUp on, clicking the button that is down releases it and leaves the group with
    // none down.
    b->SetAllowAllUp(true);
    ClickOn(b);
    EXPECT_FALSE(b->GetDown());
}

TEST_F(KxButtonTest, DraggingOutAndBackClicksOnce) {
    TkxButton* b = Add(0);
    form->Show();
    Integer clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    test::MouseDown(test::ScreenPoint(b->GetHandle(), {20, 15}));
    EXPECT_TRUE(b->GetDown());
    // x = 200 is beyond the 60 wide button, so it comes up although the mouse button is still
    // held. Moving back to x = 25 presses it again, and the release there gives the single click.
    test::MouseMove(b->GetHandle(), {200, 15});
    EXPECT_FALSE(b->GetDown());
    test::MouseMove(b->GetHandle(), {25, 15});
    EXPECT_TRUE(b->GetDown());
    test::MouseUp(test::ScreenPoint(b->GetHandle(), {25, 15}));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->GetDown());
    // Released outside: no click.
    test::MouseDown(test::ScreenPoint(b->GetHandle(), {20, 15}));
    test::MouseMove(b->GetHandle(), {200, 15});
    test::MouseUp(test::ScreenPoint(b->GetHandle(), {200, 15}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(KxButtonTest, ToggleOnUpChangesOnRelease) {
    TkxButton* b = Add(0, 3);
    b->SetOptions({boToggleOnUp});
    form->Show();
    test::MouseDown(test::ScreenPoint(b->GetHandle(), {20, 15}));
    // With boToggleOnUp the press alone leaves Down false; the release makes the change.
    EXPECT_FALSE(b->GetDown());
    test::MouseUp(test::ScreenPoint(b->GetHandle(), {20, 15}));
    EXPECT_TRUE(b->GetDown());
}

TEST_F(KxButtonTest, AutoBoldFollowsTheDownState) {
    TkxButton* b = Add(0, 2);
    b->SetOptions({boAutoBold});
    b->SetDown(true);
    EXPECT_TRUE(b->GetFont()->GetStyle().Contains(fsBold));
    b->SetAllowAllUp(true);
    b->SetDown(false);
    EXPECT_FALSE(b->GetFont()->GetStyle().Contains(fsBold));
    TkxButton* single = Add(100);
    single->SetDown(true); // no group: never down
    EXPECT_FALSE(single->GetDown());
}

TEST_F(KxButtonTest, ChangeLinksHearDownStateAndLoading) {
    TkxButton* b = Add(0, 6);
    TkxChangeLink link;
    std::vector<std::string> heard;
    link.SetOnChanging([&](TObject* s) { heard.push_back(s == b ? "changing" : "?"); });
    link.SetOnChange([&](TObject* s) { heard.push_back(s == b ? "change" : "?"); });
    link.SetOnLoaded([&](TObject*) { heard.push_back("loaded"); });
    b->RegisterChanges(&link);
    b->SetDown(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"changing", "change"}));
    // The link is a local that dies with the test body, while the button lives until TearDown, so
    // it has to be unregistered here. The later SetDown(false) then adds nothing to the two
    // entries heard.
    b->UnRegisterChanges(&link);
    b->SetAllowAllUp(true);
    b->SetDown(false);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(KxButtonTest, AnActionsImageBecomesTheGlyph) {
    auto* images = new TImageList(form.get());
    images->SetSize(4, 4);
    TBitmap img;
    img.SetSize(4, 4);
    img.GetCanvas()->GetBrush()->SetColor(clRed);
    img.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
    images->Add(&img, nullptr);
    auto* list = new TActionList(form.get());
    list->SetImages(images);
    auto* action = new TAction(form.get());
    // The image index means something only through the list's images, so the chain of images, list
    // and action is complete before the button receives the action.
    action->SetActionList(list);
    action->SetImageIndex(0);
    TkxButton* b = Add(0);
    b->SetAction(action);
    ASSERT_EQ(b->GetGlyph()->GetWidth(), 4);
    EXPECT_EQ(b->GetGlyph()->GetCanvas()->GetPixel(2, 2), clRed);
}

TEST_F(KxButtonTest, ShowDownAsUpPaintsASelectedButtonUp) {
    TkxButton* b = Add(0, 4);
    b->SetShowDownAsUp(true);
    b->SetDown(true);
    // The same steps without ShowDownAsUp give true in APaintCopyNeverShowsItselfDown, so the
    // option alone makes the difference.
    EXPECT_FALSE(b->EffectiveDown());
}

TEST_F(KxButtonTest, CaptionComesFromTheField) {
    // The first row declares the field and the others are records, so the cursor starts on Smith
    // and Next moves it to Jones.
    TClientDataSet* ds = test::BuildDataSet(form.get(), {{u"Name:String(20)"}, {u"Smith"}, {u"Jones"}});
    auto* src = new TDataSource(form.get());
    src->SetDataSet(ds);
    TkxButton* b = Add(0);
    String seen;
    b->OnGetCaption = [&](TObject*, String& c) { seen = c; };
    b->SetDataSource(src);
    b->SetDataField(u"Name");
    EXPECT_EQ(b->GetCaption(), u"Smith");
    ds->Next();
    EXPECT_EQ(b->GetCaption(), u"Jones");
    EXPECT_EQ(seen, u"Jones");
    b->SetStaticCaption(true);
    b->SetCaption(u"Fixed");
    // Going back to Smith would change a caption tied to the field; a static one keeps Fixed.
    ds->First();
    EXPECT_EQ(b->GetCaption(), u"Fixed");
    EXPECT_EQ(b->GetDBCaption(), u"Fixed");
    // Painted as a copy (a grid's cells), each record shows its own value.
    b->SetStaticCaption(false);
    TControlState st = b->GetControlState();
    st.Include(csPaintCopy);
    b->SetControlState(st);
    ds->Last();
    // The button's own caption and the current record now differ, which shows that GetDBCaption
    // reads the field while csPaintCopy is set.
    b->SetCaption(u"Fixed");
    EXPECT_EQ(b->GetDBCaption(), u"Jones");
    st.Exclude(csPaintCopy);
    b->SetControlState(st);
    // The data source going away leaves no dangling link.
    delete src;
    EXPECT_EQ(b->GetDataSource(), nullptr);
}

TEST_F(KxButtonTest, MouseActivationCanHandTheClickToTheButton) {
    TkxButton* b = Add(0);
    form->Show();
    // WM_MOUSEACTIVATE carries no coordinates, so the cursor is put over the button beforehand.
    test::MouseMove(b->GetHandle(), {20, 15});
    const LPARAM lp = MAKELPARAM(1, WM_LBUTTONDOWN);
    EXPECT_NE(b->Perform(WM_MOUSEACTIVATE, 0, lp), MA_NOACTIVATEANDEAT); // the platform's way
    b->BasePatch.PutElement({1}, true);
    // This result makes Windows discard the mouse message, so the button has to send the press
    // again itself to end up down.
    EXPECT_EQ(b->Perform(WM_MOUSEACTIVATE, 0, lp), MA_NOACTIVATEANDEAT);
    EXPECT_TRUE(b->GetDown()); // pressed by the re-sent click
    // boFocusable brings the platform's answer back even though the BasePatch element is still on.
    b->SetOptions({boFocusable});
    EXPECT_NE(b->Perform(WM_MOUSEACTIVATE, 0, lp), MA_NOACTIVATEANDEAT);
}

TEST_F(KxButtonTest, APaintCopyNeverShowsItselfDown) {
    TkxButton* b = Add(0, 5);
    b->SetDown(true);
    EXPECT_TRUE(b->EffectiveDown());
    TControlState st = b->GetControlState();
    st.Include(csPaintCopy);
    b->SetControlState(st);
    EXPECT_FALSE(b->EffectiveDown());
}

TEST_F(KxButtonTest, EnterClicksTheDefaultAndEscapeTheCancelButton) {
    TkxButton* ok = Add(0);
    TkxButton* cancel = Add(100);
    ok->SetDefault(true);
    cancel->SetCancel(true);
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(0, 100, 80, 20);
    form->Show();
    // Focus sits in the edit, so both keys must travel through the form to reach the default and
    // cancel buttons.
    edit->SetFocus();
    Integer okClicks = 0, cancelClicks = 0;
    ok->OnClick = [&](TObject*) { ++okClicks; };
    cancel->OnClick = [&](TObject*) { ++cancelClicks; };
    test::KeyPress(VK_RETURN);
    test::KeyPress(VK_ESCAPE);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(cancelClicks, 1);
}

TEST_F(KxButtonTest, AButtonInAGridKeepsARectangularWindow) {
    auto* grid = new TCustomGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 200, 100);
    // Add is bypassed because it would parent the button to the form; here the form owns it but
    // the grid is its parent.
    auto* b = new TkxButton(form.get());
    b->SetParent(grid);
    b->SetShape(kxbsEllipse);
    form->Show();
    EXPECT_EQ(b->GetRegion(), nullptr);
}

// A button class that brings offsets of its own.
class TLoggedOffsets : public TkxOffsets {
    // Adds no behaviour; its separate class identity lets a test tell which factory made the
    // offsets.
    VELMORA_CLASS(TLoggedOffsets, TkxOffsets)
public:
    using TkxOffsets::TkxOffsets;
};

class TOffsetsButton : public TkxButton {
    VELMORA_CLASS(TOffsetsButton, TkxButton)
public:
    using TkxButton::TkxButton;
    using TkxCustomBitBtn::GetPalette;

protected:
    // In C++ a virtual call made from a base constructor does not reach this override, so the
    // offsets get this class only if they are created after that constructor has finished.
    std::unique_ptr<TkxOffsets> CreateOffsets() override { return std::make_unique<TLoggedOffsets>(this); }
};

TEST_F(KxButtonTest, OffsetsComeFromTheClassesFactoryAlsoWhenRead) {
    EXPECT_EQ(Add(0)->GetOffsets()->ClassType(), TkxOffsets::StaticClass());
    // Registration lets the reader find the class by the name in the text. The dotted names then
    // write into the offsets object that the factory supplied.
    RegisterClass(TOffsetsButton::StaticClass());
    std::unique_ptr<TComponent> holder;
    auto* read = test::ReadFormTextAs<TOffsetsButton>(
        u"object B: TOffsetsButton\n  Offsets.GlyphX = 3\n  Offsets.TextDownY = 2\nend\n", holder);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetOffsets()->ClassType(), TLoggedOffsets::StaticClass());
    EXPECT_EQ(read->GetOffsets()->GetGlyphX(), 3);
    EXPECT_EQ(read->GetOffsets()->GetTextDownY(), 2);
    UnRegisterClass(TOffsetsButton::StaticClass());
}

TEST_F(KxButtonTest, ThePaletteIsTheGlyphs) {
    auto* b = new TOffsetsButton(form.get());
    EXPECT_EQ(b->GetPalette(), nullptr) << "no glyph, no palette";
    b->GetGlyph()->SetPixelFormat(pf8bit);
    b->GetGlyph()->SetSize(4, 4);
    // Without this check the comparison below could pass with both palettes null.
    ASSERT_NE(b->GetGlyph()->GetPalette(), nullptr);
    EXPECT_EQ(b->GetPalette(), b->GetGlyph()->GetPalette());
}

} // namespace
} // namespace velmora

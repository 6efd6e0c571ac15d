/*
 * Exercises the radio group and its single buttons on a live form: how buttons are laid out, how
 * the group's value follows a data field and is written back, how keys and clicks behave in and
 * outside a grid, and what gets painted. The fixture supplies a form and a three-record dataset;
 * NewGroup fills a group with items, and ClickButton hits a button's circle. Value and item index
 * are separate things here: the group can hold a value that no button stands for.
 */
#include "buttons/kxradiogroup.h"

#include "platform/classes/typinfo.h"
#include "platform/controls/customcontrol.h"
#include "platform/controls/forms.h"
#include "platform/controls/panels.h"
#include "platform/data/field.h"
#include "platform/graphics/imagelist.h"
#include "platform/rtl/clock.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/screen.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/datasetbuilder.h"

#include <memory>

namespace velmora {
namespace {

namespace standin {
// These classes matter for their names and their descent; a group or button placed somewhere
// inside the last of them follows the grid rules for arrows and clicks.
class TCustomGrid : public TCustomControl {
    VELMORA_CLASS(TCustomGrid, TCustomControl)
public:
    using TCustomControl::TCustomControl;
};
class TkxCustomDBGrid : public TCustomGrid {
    VELMORA_CLASS(TkxCustomDBGrid, TCustomGrid)
public:
    using TCustomGrid::TCustomGrid;
};
// Records the keys it is handed back.
class TkxDBGrid : public TkxCustomDBGrid {
    VELMORA_CLASS(TkxDBGrid, TkxCustomDBGrid)
public:
    explicit TkxDBGrid(TComponent* AOwner) : TkxCustomDBGrid(AOwner) { SetTabStop(true); }
    std::vector<Word> KeysDown;

protected:
    // The key is noted before the inherited call, which receives it by reference and may change
    // it.
    void KeyDown(Word& Key, TShiftState Shift) override {
        KeysDown.push_back(Key);
        TkxCustomDBGrid::KeyDown(Key, Shift);
    }
    // A grid takes the arrow keys itself.
    void WndProc(TMessage& Message) override {
        // Answering that it wants the arrows keeps dialog navigation from using them to move the
        // focus, so they reach the grid as ordinary keys. The inherited answer is skipped
        // altogether.
        if (Message.Msg == WM_GETDLGCODE) {
            Message.Result = DLGC_WANTARROWS;
            return;
        }
        TkxCustomDBGrid::WndProc(Message);
    }
};
} // namespace standin

// Form owns the data source and the groups, so the pointers kept here end with it.
class RadioGroupTest : public test::LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        Form = ShowForm(Bounds(100, 100, 500, 400));
        // Record 1 matches items the tests define, record 2 holds values that most groups here
        // have no button for, and record 3 is null in both fields.
        Data = test::BuildDataSet(Form, {
                                            {u"Kind:String(10)", u"Level:Integer"},
                                            {u"B", u"2"},
                                            {u"Other", u"9"},
                                            {u"null", u"null"},
                                        });
        Source = new TDataSource(Form);
        Source->SetDataSet(Data);
    }
    void TearDown() override {
        // Must come before the base teardown, since the form still relies on what the base fixture
        // set up.
        delete Form;
        LooksTest::TearDown();
    }
    // Items are added last, when the group already has its parent and its size. The group is owned
    // by Form even if it sits in a grid.
    TkxRadioGroup* NewGroup(std::initializer_list<const char16_t*> Items, TWinControl* Parent = nullptr) {
        auto* group = new TkxRadioGroup(Form);
        group->SetParent(Parent ? Parent : Form);
        group->SetBounds(10, 10, 300, 120);
        group->SetCaption(u"Kind");
        for (const char16_t* item : Items) group->GetItems()->Add(item);
        return group;
    }
    void ClickButton(TkxRadioGroup* Group, Integer Index) {
        // Moves the clock on so that two clicks in a row are not joined into a double click.
        Clock::Advance(1000);
        TkxRadioButton* b = Group->GetButton(Index);
        TRect g;
        b->ComputeImageRect(g);
        Click(b, TPoint{(g.Left + g.Right) / 2, (g.Top + g.Bottom) / 2});
    }

    TForm* Form = nullptr;
    TClientDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
};

// ---- layout

TEST_F(RadioGroupTest, SevenItemsInThreeColumnsFillColumnsFirst) {
    TkxRadioGroup* group = NewGroup({u"1", u"2", u"3", u"4", u"5", u"6", u"7"});
    group->SetColumns(3);
    ASSERT_EQ(group->ButtonCount(), 7);
    auto left = [&](Integer i) { return group->GetButton(i)->GetLeft(); };
    auto top = [&](Integer i) { return group->GetButton(i)->GetTop(); };
    EXPECT_EQ(left(0), left(2));
    EXPECT_EQ(left(3), left(5));
    EXPECT_LT(left(0), left(3));
    EXPECT_LT(left(3), left(6));
    EXPECT_EQ(top(0), top(3));
    EXPECT_EQ(top(6), top(0));
    EXPECT_LT(top(0), top(1));
    EXPECT_LT(top(1), top(2));
    for (Integer i = 0; i < 7; ++i) EXPECT_TRUE(group->GetButton(i)->GetVisible());
}

TEST_F(RadioGroupTest, ColumnsAreClampedAndNoSpacingFillsTheRemainder) {
    TkxRadioGroup* group = NewGroup({u"a", u"b", u"c", u"d", u"e"});
    // Values outside 1 to 16 are pulled to the nearer limit. The last pair is also the setting the
    // rest of the test works with.
    for (auto [set, expected] : {std::pair{0, 1}, {20, 16}, {2, 2}}) {
        group->SetColumns(set);
        EXPECT_EQ(group->GetColumns(), expected);
    }
    group->SetShowBorder(false);
    group->SetNoSpacing(true);
    // Two columns of three rows: the last column and the last row take what
    // the division left.
    const Integer width = group->GetWidth() - 4, total = group->GetHeight();
    // For a group 300 by 120 the usable width is 296, giving two columns of 148, and the rows are
    // 40 high. With a width of 297 the first column would still get 148 and the last would get
    // 149.
    const Integer colWidth = width / 2, rowHeight = total / 3;
    EXPECT_EQ(group->GetButton(0)->GetWidth(), colWidth);
    // Five items in two columns make three rows, so button 3 opens the last column and button 2
    // stands in the last row.
    EXPECT_EQ(group->GetButton(3)->GetWidth(), width - colWidth);
    EXPECT_EQ(group->GetButton(0)->GetHeight(), rowHeight);
    EXPECT_EQ(group->GetButton(2)->GetHeight(), total - 2 * rowHeight);
}

// Deleting the selected last item moves the selection to the new last one, from 2 to 1. An index
// of 7 with two items leaves it at 1 as well, and only an empty group reports -1.
TEST_F(RadioGroupTest, ButtonsFollowTheItemsAndItemIndexSurvivesWhatItCan) {
    TkxRadioGroup* group = NewGroup({u"a", u"b", u"c"});
    group->SetItemIndex(2);
    EXPECT_TRUE(group->GetButton(2)->GetChecked());
    group->GetItems()->Delete(2);
    EXPECT_EQ(group->ButtonCount(), 2);
    EXPECT_EQ(group->GetItemIndex(), 1);
    group->SetItemIndex(7);
    EXPECT_EQ(group->GetItemIndex(), 1);
    group->GetItems()->Clear();
    EXPECT_EQ(group->ButtonCount(), 0);
    EXPECT_EQ(group->GetItemIndex(), -1);
}

TEST_F(RadioGroupTest, GroupSettingsReachEveryButton) {
    TkxRadioGroup* group = NewGroup({u"a", u"b"});
    std::vector<TkxRadioButton*> created;
    // Despite its name the event comes for existing buttons too: both were there before the
    // handler was set, and each later layout reports them again.
    group->OnCreateRadioButton = [&](TkxCustomRadioGroup* Sender, TkxRadioButton* Button) {
        EXPECT_EQ(Sender, group);
        created.push_back(Button);
    };
    group->GetIndents()->SetButtonX(5);
    group->SetAlignment(taLeftJustify);
    for (Integer i = 0; i < 2; ++i) {
        EXPECT_EQ(group->GetButton(i)->GetIndents()->GetButtonX(), 5);
        EXPECT_EQ(group->GetButton(i)->GetAlignment(), taLeftJustify);
    }
    EXPECT_EQ(created.size(), 4u); // both buttons at each of the two layouts
    // The handler holds a reference to created, which ends with this test, while the group lives
    // on until the form is deleted.
    group->OnCreateRadioButton = nullptr;
}

// ---- the field

TEST_F(RadioGroupTest, TheFieldSelectsByValueAndAnUnknownTextSelectsNone) {
    TkxRadioGroup* group = NewGroup({u"Alpha", u"Beta", u"Gamma"});
    group->GetValues()->Add(u"A");
    group->GetValues()->Add(u"B");
    group->GetValues()->Add(u""); // empty: the item's caption is the value
    std::vector<String> changes;
    group->OnChange = [&](TObject*) { changes.push_back(group->GetValue()); };
    group->SetDataSource(Source);
    group->SetDataField(u"Kind");
    EXPECT_EQ(group->GetItemIndex(), 1);
    EXPECT_EQ(group->GetButtonValue(2), u"Gamma");
    EXPECT_EQ(group->GetDisplayValue(u"B"), u"Beta");
    Data->SetRecNo(2);
    EXPECT_EQ(group->GetItemIndex(), -1);
    EXPECT_EQ(group->GetValue(), u"Other");
    Data->SetRecNo(3);
    EXPECT_EQ(group->GetValue(), u"");
    // Three changes are reported. The first comes from binding the field, and the last although
    // neither "Other" nor the null has a button, so OnChange follows the value rather than the
    // index.
    EXPECT_EQ(changes, (std::vector<String>{u"B", u"Other", u""}));
    EXPECT_FALSE(IsStoredProp(group, u"ItemIndex")); // the field keeps it
}

// Only the first item has an entry in Values; the others write their caption. Two buttons are
// clicked before the Post, and the later choice is the one stored. When read-only, a click may
// neither move the selection nor open an edit.
TEST_F(RadioGroupTest, ClickingWritesTheButtonsValueAndReadOnlyRefuses) {
    TkxRadioGroup* group = NewGroup({u"Alpha", u"Beta", u"Gamma"});
    group->GetValues()->Add(u"A");
    group->SetDataSource(Source);
    group->SetDataField(u"Kind");
    ClickButton(group, 0);
    EXPECT_EQ(group->GetItemIndex(), 0);
    EXPECT_EQ(Data->GetState(), dsEdit);
    ClickButton(group, 2);
    Data->Post();
    EXPECT_EQ(Data->FieldByName(u"Kind")->GetAsString(), u"Gamma");

    group->SetReadOnly(true);
    ClickButton(group, 0);
    EXPECT_EQ(group->GetItemIndex(), 2);
    EXPECT_EQ(Data->GetState(), dsBrowse);
}

// The number 2 is matched through its text, so Level selects the second button. On the way back
// the text "3" is turned into the integer 3.
TEST_F(RadioGroupTest, IntegerFieldsTakeTheValueText) {
    TkxRadioGroup* group = NewGroup({u"Low", u"Mid", u"High"});
    for (const char16_t* v : {u"1", u"2", u"3"}) group->GetValues()->Add(v);
    group->SetDataSource(Source);
    group->SetDataField(u"Level");
    EXPECT_EQ(group->GetItemIndex(), 1);
    ClickButton(group, 2);
    Data->Post();
    EXPECT_EQ(Data->FieldByName(u"Level")->GetAsInteger(), 3);
}

// ---- keys

TEST_F(RadioGroupTest, ArrowsPastTheEndGoBackToTheGridOnlyInAGrid) {
    auto* grid = new standin::TkxDBGrid(Form);
    grid->SetParent(Form);
    grid->SetBounds(0, 150, 400, 200);
    TkxRadioGroup* inGrid = NewGroup({u"a", u"b"}, grid);
    inGrid->GetButton(1)->SetFocus();
    PressKey(VK_RIGHT);
    Pump();
    EXPECT_TRUE(grid->Focused());
    ASSERT_EQ(grid->KeysDown.size(), 1u);
    EXPECT_EQ(grid->KeysDown[0], VK_RIGHT);

    TkxRadioGroup* plain = NewGroup({u"a", u"b"});
    plain->GetButton(1)->SetFocus();
    PressKey(VK_RIGHT);
    Pump();
    EXPECT_TRUE(plain->GetButton(1)->Focused());
    PressKey(VK_LEFT);
    EXPECT_TRUE(plain->GetButton(0)->Focused());
}

TEST_F(RadioGroupTest, InAGridAClickAwayFromTheCircleOnlyFocuses) {
    auto* grid = new standin::TkxDBGrid(Form);
    grid->SetParent(Form);
    grid->SetBounds(0, 150, 400, 200);
    TkxRadioGroup* group = NewGroup({u"a", u"b"}, grid);
    group->SetShowBorder(false);
    TkxRadioButton* b = group->GetButton(1);
    // Five pixels from the right edge, at half height, is inside the button but away from its
    // circle. The press gives the focus and selects nothing until AnyClickToggles makes the same
    // point count.
    Click(b, TPoint{b->GetWidth() - 5, b->GetHeight() / 2});
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(group->GetItemIndex(), -1);
    group->SetAnyClickToggles(true);
    // Keeps the second click at the same point from being taken as a double click.
    Clock::Advance(1000);
    Click(b, TPoint{b->GetWidth() - 5, b->GetHeight() / 2});
    EXPECT_EQ(group->GetItemIndex(), 1);
}

// A button on its own leaves its tab stop at a press, as the group's buttons
// do; in a grid a press away from its circle only focuses it.
TEST_F(RadioGroupTest, AStandAloneButtonLosesItsTabStopAtAPress) {
    auto* button = new TkxRadioButton(Form);
    button->SetParent(Form);
    button->SetBounds(10, 150, 150, 20);
    button->SetCaption(u"Alone");
    button->SetChecked(true);
    ASSERT_TRUE(button->GetTabStop()) << "the platform makes a checked button the tab stop";
    Click(button);
    EXPECT_FALSE(button->GetTabStop());
    EXPECT_TRUE(button->GetChecked());

    auto* grid = new standin::TkxDBGrid(Form);
    grid->SetParent(Form);
    grid->SetBounds(0, 180, 400, 100);
    auto* inGrid = new TkxRadioButton(Form);
    // The panel stands between the button and the grid, so the button has to find the grid further
    // up its chain of parents, not just as its direct one.
    inGrid->SetParent(new TPanel(Form));
    inGrid->GetParent()->SetParent(grid);
    inGrid->GetParent()->SetBounds(0, 0, 200, 40);
    inGrid->SetBounds(5, 5, 150, 20);
    // This button is unchecked and has no tab stop from that side, so it is given one here for the
    // press to take away.
    inGrid->SetTabStop(true);
    Clock::Advance(1000);
    Click(inGrid, TPoint{inGrid->GetWidth() - 5, inGrid->GetHeight() / 2});
    EXPECT_FALSE(inGrid->GetTabStop());
    EXPECT_TRUE(inGrid->Focused());
    EXPECT_FALSE(inGrid->GetChecked());
}

// The group mirrors by the control's own rule, whatever field it shows.
TEST_F(RadioGroupTest, RightToLeftAlignmentIgnoresTheFieldsType) {
    SetMiddleEastLocale(true);
    TkxRadioGroup* group = NewGroup({u"2", u"9"});
    group->SetDataSource(Source);
    group->SetDataField(u"Level");
    group->SetBiDiMode(bdRightToLeft);
    EXPECT_TRUE(group->UseRightToLeftAlignment());
    group->SetBiDiMode(bdRightToLeftNoAlign);
    EXPECT_FALSE(group->UseRightToLeftAlignment());
    SetMiddleEastLocale(false);
    group->SetBiDiMode(bdRightToLeft);
    EXPECT_FALSE(group->UseRightToLeftAlignment());
}

TEST_F(RadioGroupTest, PaintedAsACopyInAGridTheButtonsShowTheRowsField) {
    // The classic look without themes draws the dot in the window text colour, which the pixel
    // test below relies on; a theme would draw it in colours of its own.
    SetAppThemed(false);
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
    auto* grid = new standin::TkxDBGrid(Form);
    grid->SetParent(Form);
    grid->SetBounds(0, 150, 400, 200);
    TkxRadioGroup* group = NewGroup({u"Alpha", u"Beta"}, grid);
    group->SetShowBorder(false);
    group->GetValues()->Add(u"A");
    group->GetValues()->Add(u"B");
    group->SetDataSource(Source);
    group->SetDataField(u"Kind"); // "B": Beta
    EXPECT_EQ(group->GetItemIndex(), 1);
    group->SetItemIndex(0);       // the control's own choice differs from the row
    // Setting the index in code leaves the field alone, so control and row now disagree and the
    // copy shows which of them was painted.
    EXPECT_EQ(Data->FieldByName(u"Kind")->GetAsString(), u"B");
    Pump();
    TBitmap target;
    target.SetSize(grid->GetWidth(), grid->GetHeight());
    grid->PaintTo(target.GetCanvas()->GetHandle(), 0, 0);
    auto dotIsBlack = [&](Integer Index) {
        TkxRadioButton* b = group->GetButton(Index);
        TRect g;
        b->ComputeImageRect(g);
        // The bitmap is a picture of the grid, so the offsets of the group in the grid, of the
        // button in the group and of the circle in the button are added up. The group's border is
        // off.
        const TColor c = target.GetCanvas()->GetPixel(group->GetLeft() + b->GetLeft() + (g.Left + g.Right) / 2,
                                                      group->GetTop() + b->GetTop() + (g.Top + g.Bottom) / 2);
        // clWindowText stands for a system setting rather than a plain colour, so both sides are
        // converted to RGB before they are compared.
        return ColorToRGB(c) == ColorToRGB(clWindowText);
    };
    EXPECT_FALSE(dotIsBlack(0));
    EXPECT_TRUE(dotIsBlack(1));
    test::SaveSnapshot(target, "kxradiogroup_gridcopy");
}

// ---- the button

TEST_F(RadioGroupTest, OneImageIsNoRadioGlyph) {
    auto* button = new TkxRadioButton(Form);
    button->SetParent(Form);
    auto* images = new TImageList(Form);
    images->SetSize(12, 12);
    TBitmap bmp;
    bmp.SetSize(12, 12);
    images->Add(&bmp, nullptr);
    button->SetImages(images);
    EXPECT_FALSE(button->HaveImage());
    images->Add(&bmp, nullptr);
    EXPECT_TRUE(button->HaveImage());
}

// The theme element the button picks, seen from a descendant.
class TProbeRadioButton : public TkxRadioButton {
public:
    using TkxRadioButton::TkxRadioButton;
    // Passes Pressed straight through, so the pressed elements can be asked for without holding a
    // mouse button down or painting anything.
    TThemedButton Element(Boolean Pressed) { return GetRadioButtonThemeStyle(Pressed); }
};

TEST_F(RadioGroupTest, TheThemedElementFollowsEnabledCheckedAndPressed) {
    auto* button = new TProbeRadioButton(Form);
    button->SetParent(Form);
    button->SetBounds(300, 300, 100, 20); // away from the cursor: never hot
    struct Case {
        bool Enabled, Checked, Pressed;
        TThemedButton Expected;
    };
    // Enabled is decided first: a disabled button gives the Disabled element even with Pressed
    // set, as the second row shows. Checked then chooses the family of elements and Pressed the
    // variant within it.
    const Case cases[] = {
        {false, true, false, tbRadioButtonCheckedDisabled},
        {false, false, true, tbRadioButtonUncheckedDisabled},
        {true, true, true, tbRadioButtonCheckedPressed},
        {true, true, false, tbRadioButtonCheckedNormal},
        {true, false, true, tbRadioButtonUncheckedPressed},
        {true, false, false, tbRadioButtonUncheckedNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Enabled << c.Checked << c.Pressed);
        button->SetEnabled(c.Enabled);
        button->SetChecked(c.Checked);
        EXPECT_EQ(button->Element(c.Pressed), c.Expected);
    }
}

// At 192 dpi the list for that scale is used as it is. Without it the 150 % list is enlarged by
// 192 / 144, and 18 pixels become 24. Both rows expect the same width, so only the colour proves
// which list was drawn.
TEST_F(RadioGroupTest, PicturesComeFromTheGlyphListForTheScreensScale) {
    auto solidList = [&](Integer Size, TColor Colour) {
        auto* list = new TImageList(Form);
        list->SetSize(Size, Size);
        TBitmap bmp;
        bmp.SetSize(Size, Size);
        bmp.GetCanvas()->GetBrush()->SetColor(Colour);
        bmp.GetCanvas()->FillRect(Rect(0, 0, Size, Size));
        list->Add(&bmp, nullptr);
        return list;
    };
    const TColor c150 = RGB(0, 160, 0), c200 = RGB(0, 0, 220);
    TImageList* l150 = solidList(18, c150);
    TImageList* l200 = solidList(24, c200);
    struct Case {
        const char* Name;
        bool With200;
        TColor Expected;
        Integer ExpectedWidth;
    };
    const Case cases[] = {{"own 200 list", true, c200, 24}, {"150 list scaled by 4/3", false, c150, 24}};
    Screen->SetPixelsPerInch(192);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* button = new TkxRadioButton(Form);
        button->SetParent(Form);
        button->SetBounds(10, 10, 200, 40);
        button->SetCaption(u"Pictured");
        button->SetGlyphImages150(l150);
        button->SetGlyphImages200(c.With200 ? l200 : nullptr);
        Pump();
        TBitmap target;
        target.SetSize(button->GetWidth(), button->GetHeight());
        button->PaintTo(target.GetCanvas()->GetHandle(), 0, 0);
        // Starts outside the bitmap on both sides, so a colour that never appears gives a negative
        // width and not an accidental match.
        Integer left = 1000, right = -1;
        for (Integer y = 0; y < target.GetHeight(); ++y)
            for (Integer x = 0; x < target.GetWidth(); ++x)
                if (target.GetCanvas()->GetPixel(x, y) == c.Expected) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_EQ(right - left + 1, c.ExpectedWidth);
        delete button;
    }
}

// With no caption there is no text to frame, so the rectangle has to match the picture exactly and
// be drawn once.
TEST_F(RadioGroupTest, WithoutACaptionTheFocusRectangleSurroundsThePicture) {
    auto* list = new TImageList(Form);
    list->SetSize(16, 16);
    TBitmap bmp;
    bmp.SetSize(16, 16);
    list->Add(&bmp, nullptr);
    auto* button = new TkxRadioButton(Form);
    button->SetParent(Form);
    button->SetBounds(10, 10, 200, 30);
    button->SetGlyphImages(list);
    button->SetFocus();
    // Lets the paint caused by the focus change finish before tracing, so that only the one asked
    // for by Invalidate is recorded.
    Pump();
    test::TTraceScope scope;
    button->Invalidate();
    Pump();
    TRect picture;
    button->ComputeGlyphRect(picture);
    const auto focus = test::TraceEntries(scope.Trace(), ctFocusRect);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0]->Rect, picture);
}

// ---- painting

TEST_F(RadioGroupTest, PaintsInEveryLook) {
    // Four items in two columns, one of them selected, are drawn together with a checked button
    // outside the group. More than two colours in each look rules out an empty picture.
    TkxRadioGroup* group = NewGroup({u"Alpha", u"Beta", u"Gamma", u"Delta"});
    group->SetColumns(2);
    group->SetItemIndex(1);
    auto* lone = new TkxRadioButton(Form);
    lone->SetParent(Form);
    lone->SetBounds(10, 150, 150, 20);
    lone->SetCaption(u"On its own");
    lone->SetChecked(true);
    const std::vector<std::size_t> colours = SnapshotInEveryLook(Form, "kxradiogroup");
    for (std::size_t c : colours) EXPECT_GT(c, 2u);
}

} // namespace
} // namespace velmora

/*
 * Runs the check box on a live form: the state it reads from a data field, what it writes back,
 * its keys and clicks, its geometry and its painting. The fixture supplies the form, a four-record
 * dataset and a data source; NewBox makes the boxes and ClickGlyph, PressKey or posted messages
 * drive them. Painting is judged by traced canvas calls, by single pixels or by a count of
 * colours. Boxes bound in one test share the dataset, so its current record, edit state and
 * read-only flag reach them together.
 */
#include "buttons/kxcheckbox.h"

#include "foundation/kxintl.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/customcontrol.h"
#include "platform/controls/forms.h"
#include "platform/data/datalink.h"
#include "platform/data/field.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/resources.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/keyboard.h"
#include "platform/classes/classregistry.h"
#include "platform/windows/messages.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/datasetbuilder.h"

#include <memory>

namespace velmora {
namespace {

// The pack's grid, known to the check box only by its class names; it
// records the keys it is handed and publishes the options the box reads.
namespace standin {
// The three grid classes add nothing to how a control looks; their names and their order of
// descent are what matter. A box placed in one of them follows the grid rules for clicks, Space
// and Escape, so a renamed class would turn the grid tests into tests of a plain parent.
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
class TkxDBGrid : public TkxCustomDBGrid {
    VELMORA_CLASS(TkxDBGrid, TkxCustomDBGrid)
public:
    explicit TkxDBGrid(TComponent* AOwner) : TkxCustomDBGrid(AOwner) { SetTabStop(true); }
    std::vector<Word> KeysDown;

protected:
    // Key arrives by reference and the inherited call may change it, so the value is recorded
    // first. KeysDown therefore holds what the box handed over, in order of arrival.
    void KeyDown(Word& Key, TShiftState Shift) override {
        KeysDown.push_back(Key);
        TkxCustomDBGrid::KeyDown(Key, Shift);
    }
};
} // namespace standin

// Holds what the tests share. Form owns the data source and the boxes, so the raw pointers here
// are borrowed and die with it.
class CheckBoxTest : public test::LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        Form = ShowForm(Bounds(100, 100, 400, 300));
        // Records count from 1. Record 1 is true in each field and record 2 false, record 3 is
        // null throughout, and record 4 holds values that only a suitable list can match, such as
        // "maybe" and 7.
        Data = test::BuildDataSet(Form, {
                                            {u"Active:Boolean", u"Flag:String(10)", u"Level:Integer"},
                                            {u"True", u"Yes", u"1"},
                                            {u"False", u"no", u"0"},
                                            {u"null", u"null", u"null"},
                                            {u"True", u"maybe", u"7"},
                                        });
        Source = new TDataSource(Form);
        Source->SetDataSet(Data);
    }
    // The form goes first, while what the base fixture set up for it still exists; the base
    // teardown must stay last.
    void TearDown() override {
        delete Form;
        LooksTest::TearDown();
    }

    // An empty Field gives an unbound box, with neither data source nor field set. The box is
    // owned by Form even when Parent is a grid, and it starts at the same place each time, so a
    // test that clicks several boxes has to move the later ones apart.
    TkxCheckBox* NewBox(const String& Field, TWinControl* Parent = nullptr) {
        auto* box = new TkxCheckBox(Form);
        box->SetParent(Parent ? Parent : Form);
        box->SetBounds(10, 10, 150, 20);
        box->SetCaption(u"Active");
        if (!Field.empty()) {
            box->SetDataSource(Source);
            box->SetDataField(Field);
        }
        return box;
    }
    // A left click on the box's glyph, never taken with the one before it
    // as a double click.
    void ClickGlyph(TkxCheckBox* Box) {
        Clock::Advance(1000);
        TRect g;
        Box->ComputeGlyphRect(g);
        // The middle comes from the box's own rectangle, so the click still hits after a change of
        // indents or alignment. For a glyph spanning 1 to 14 across, (1 + 14) / 2 gives x = 7.
        Click(Box, TPoint{(g.Left + g.Right) / 2, (g.Top + g.Bottom) / 2});
    }

    TForm* Form = nullptr;
    TClientDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
};

// ---- reading the field

TEST_F(CheckBoxTest, StateFollowsTheFieldByTypeAndValueLists) {
    // One row of the table: the field and record to show, the two value lists, the state to use
    // for null, and the state that must result.
    struct Case {
        const char* Name;
        const char16_t* Field;
        Integer Record;
        const char16_t* Checked;
        const char16_t* Unchecked;
        TCheckBoxState Null;
        TCheckBoxState Expected;
    };
    // Entries are separated by semicolons, trimmed and compared without regard to case: " Y ; yes
    // ;1" finds "Yes" through its second entry. The checked list is asked first, which decides the
    // row where "yes" stands in both lists. Text found in neither list falls back to the same
    // state as null, as "maybe" does.
    const Case cases[] = {
        {"Boolean true", u"Active", 1, u"True", u"False", cbUnchecked, cbChecked},
        {"Boolean false", u"Active", 2, u"True", u"False", cbUnchecked, cbUnchecked},
        // A Boolean field ignores the lists: "Nope" never matches its text.
        {"Boolean ignores lists", u"Active", 1, u"Nope", u"True", cbUnchecked, cbChecked},
        {"null shows NullAndBlankState", u"Active", 3, u"True", u"False", cbGrayed, cbGrayed},
        {"entries trimmed, any case", u"Flag", 1, u" Y ; yes ;1", u"N", cbGrayed, cbChecked},
        {"unchecked list", u"Flag", 2, u"Y;Yes", u"N;No", cbGrayed, cbUnchecked},
        {"text in neither list", u"Flag", 4, u"Y;Yes", u"N;No", cbGrayed, cbGrayed},
        {"text in both lists shows checked", u"Flag", 1, u"yes", u"YES", cbUnchecked, cbChecked},
        {"empty entry matches nothing but empty", u"Flag", 4, u"Y;;", u"N", cbGrayed, cbGrayed},
        {"integer field by its text", u"Level", 4, u"1;7", u"0", cbGrayed, cbChecked},
        {"integer zero", u"Level", 2, u"1;7", u"0", cbGrayed, cbUnchecked},
        {"integer null", u"Level", 3, u"1", u"0", cbGrayed, cbGrayed},
    };
    // Each row gets a new box, so no list or null state is carried over from the row before. The
    // dataset does carry over: two rows in a row use record 4, and the second must come out right
    // although that record is already current.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TkxCheckBox* box = NewBox(c.Field);
        box->SetValueChecked(c.Checked);
        box->SetValueUnchecked(c.Unchecked);
        box->SetNullAndBlankState(c.Null);
        Data->SetRecNo(c.Record);
        EXPECT_EQ(box->GetState(), c.Expected);
        delete box;
    }
}

// Without an open dataset there is no value to read, so the bound box drops to its
// NullAndBlankState, here grayed. The unbound box must not do so: its state belongs to the
// control, and setting NullAndBlankState after SetState leaves it checked.
TEST_F(CheckBoxTest, ClosedDatasetShowsNullStateAndAnUnboundBoxKeepsItsOwn) {
    TkxCheckBox* bound = NewBox(u"Active");
    bound->SetNullAndBlankState(cbGrayed);
    Data->Close();
    EXPECT_EQ(bound->GetState(), cbGrayed);

    TkxCheckBox* unbound = NewBox(u"");
    unbound->SetState(cbChecked);
    unbound->SetNullAndBlankState(cbGrayed);
    EXPECT_EQ(unbound->GetState(), cbChecked);
}

// Record 2 is false and record 1 true, so the state changes on the way there and again on the way
// back. Neither change may reach OnClick, or handlers meant for the user's own toggles would run
// while browsing.
TEST_F(CheckBoxTest, BrowsingToAnotherRecordFiresNoClick) {
    TkxCheckBox* box = NewBox(u"Active");
    Integer clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    Data->SetRecNo(2);
    Data->SetRecNo(1);
    EXPECT_EQ(box->GetState(), cbChecked);
    EXPECT_EQ(clicks, 0);
}

// ---- writing the field

TEST_F(CheckBoxTest, ClickingWritesTheBooleanOrTheFirstListEntry) {
    TkxCheckBox* active = NewBox(u"Active");
    Data->SetRecNo(2);
    active->SetFocus();
    ClickGlyph(active);
    EXPECT_TRUE(active->GetModified());
    // The click alone puts the dataset into edit state; the test never calls Edit itself. Post
    // then has a changed record to store.
    EXPECT_EQ(Data->GetState(), dsEdit);
    Data->Post();
    EXPECT_TRUE(Data->FieldByName(u"Active")->GetAsBoolean());

    TkxCheckBox* flag = NewBox(u"Flag");
    flag->SetBounds(10, 40, 150, 20);
    flag->SetValueChecked(u" Y ; Yes ;1");
    flag->SetValueUnchecked(u"N;No");
    flag->SetFocus();
    ClickGlyph(flag); // "no" is unchecked: checking writes the first entry, trimmed
    Data->Post();
    EXPECT_EQ(Data->FieldByName(u"Flag")->GetAsString(), u"Y");
    // The field now holds "Y", which the checked list recognises, so this click goes the other way
    // and writes the first unchecked entry.
    ClickGlyph(flag);
    Data->Post();
    EXPECT_EQ(Data->FieldByName(u"Flag")->GetAsString(), u"N");
}

// With AllowGrayed the cycle runs from unchecked to grayed to checked. Grayed has no value of its
// own in the field and is stored as null, and the null must read back as grayed for the next click
// to continue to checked. That works because NullAndBlankState is grayed as well.
TEST_F(CheckBoxTest, GrayedWritesNullAndTheDynamicCaptionEmpties) {
    TkxCheckBox* box = NewBox(u"Level");
    box->SetAllowGrayed(true);
    box->SetValueChecked(u"1");
    box->SetValueUnchecked(u"0");
    box->SetDynamicCaption(true);
    box->SetDisplayValueChecked(u"On");
    box->SetNullAndBlankState(cbGrayed);
    Data->SetRecNo(2); // 0: unchecked
    // No display value was given for unchecked, and the caption shows the same text as the
    // unchecked value.
    EXPECT_EQ(box->GetCaption(), u"0");
    box->SetFocus();
    ClickGlyph(box); // unchecked goes to grayed
    EXPECT_EQ(box->GetState(), cbGrayed);
    EXPECT_EQ(box->GetCaption(), u"");
    Data->Post();
    EXPECT_TRUE(Data->FieldByName(u"Level")->IsNull());
    EXPECT_EQ(box->GetState(), cbGrayed); // null reads back as NullAndBlankState
    ClickGlyph(box);
    EXPECT_EQ(box->GetCaption(), u"On");
    Data->Post();
    EXPECT_EQ(Data->FieldByName(u"Level")->GetAsInteger(), 1);
}

// Three separate locks are tried: the bound box's own ReadOnly, a dataset that is read-only, and
// ReadOnly on a box with no field. In each case the state has to stay as it was, not merely the
// stored value, or the box would show something the record does not hold.
TEST_F(CheckBoxTest, ReadOnlyRefusesEveryToggle) {
    TkxCheckBox* bound = NewBox(u"Active");
    bound->SetReadOnly(true);
    Data->SetRecNo(1);
    bound->SetFocus();
    ClickGlyph(bound);
    PressKey(VK_SPACE);
    EXPECT_EQ(bound->GetState(), cbChecked);
    // A refused toggle must not open an edit either; a record left in edit state would later be
    // posted or have to be cancelled for nothing.
    EXPECT_EQ(Data->GetState(), dsBrowse);
    EXPECT_FALSE(bound->GetModified());

    TkxCheckBox* fixed = NewBox(u"Active");
    // This box is not read-only itself, so the refusal has to come from the dataset behind it.
    Data->SetReadOnly(true);
    fixed->SetBounds(10, 40, 150, 20);
    fixed->SetFocus();
    ClickGlyph(fixed);
    EXPECT_EQ(fixed->GetState(), cbChecked);
    EXPECT_TRUE(Data->FieldByName(u"Active")->GetAsBoolean());

    TkxCheckBox* unbound = NewBox(u"");
    unbound->SetBounds(10, 70, 150, 20);
    unbound->SetReadOnly(true);
    unbound->SetFocus();
    ClickGlyph(unbound);
    EXPECT_EQ(unbound->GetState(), cbUnchecked);
}

// A toggle can end in two ways. Escape drops it: the box returns to the field's false and is no
// longer modified. Moving the focus keeps it: no Post comes before the field is read, so the new
// value must be in the field by the time the other box has the focus.
TEST_F(CheckBoxTest, EscapePutsTheFieldBackAndLeavingWritesTheRecord) {
    TkxCheckBox* box = NewBox(u"Active");
    auto* other = new TkxCheckBox(Form);
    other->SetParent(Form);
    other->SetBounds(10, 60, 100, 20);
    Data->SetRecNo(2);
    box->SetFocus();
    ClickGlyph(box);
    EXPECT_EQ(box->GetState(), cbChecked);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(box->GetState(), cbUnchecked);
    EXPECT_FALSE(box->GetModified());

    ClickGlyph(box);
    other->SetFocus();
    EXPECT_TRUE(other->Focused());
    EXPECT_TRUE(Data->FieldByName(u"Active")->GetAsBoolean());
}

// When the field rejects the value, the exception has to reach the caller of SetFocus and the
// focus has to stay on the box, so that the user still stands on the entry that was refused.
TEST_F(CheckBoxTest, AFailedRecordWriteOnExitKeepsTheFocus) {
    TkxCheckBox* box = NewBox(u"Active");
    auto* other = new TkxCheckBox(Form);
    other->SetParent(Form);
    other->SetBounds(10, 60, 100, 20);
    box->SetFocus();
    ClickGlyph(box);
    // The handler is set after the click, so the toggle itself goes through and the exception can
    // come only from what the change of focus starts.
    Data->FieldByName(u"Active")->OnValidate = [](TField*) { throw EDatabaseError(u"refused"); };
    EXPECT_THROW(other->SetFocus(), EDatabaseError);
    EXPECT_TRUE(box->Focused());
}

// Code that knows the box only as a window can still ask it questions. EM_GETMODIFY answers 0 or 1
// as an edit control would, and CM_GETDATALINK returns the address of the data link as the message
// result, hence the cast back to a pointer.
TEST_F(CheckBoxTest, ModifiedIsAnsweredToTheEditMessage) {
    TkxCheckBox* box = NewBox(u"Active");
    Data->SetRecNo(2);
    box->SetFocus();
    EXPECT_EQ(box->Perform(EM_GETMODIFY, 0, 0), 0);
    ClickGlyph(box);
    EXPECT_EQ(box->Perform(EM_GETMODIFY, 0, 0), 1);
    TDataLink* link = reinterpret_cast<TDataLink*>(box->Perform(CM_GETDATALINK, 0, 0));
    EXPECT_EQ(link, box->GetDataLink());
}

// ---- inside a grid

TEST_F(CheckBoxTest, InAGridOnlyTheGlyphAndTheSpaceReleaseToggle) {
    auto* grid = new standin::TkxDBGrid(Form);
    grid->SetParent(Form);
    grid->SetBounds(0, 0, 300, 200);
    TkxCheckBox* box = NewBox(u"Active", grid);
    Data->SetRecNo(2);
    box->SetFocus();
    Click(box, TPoint{120, 10}); // on the caption
    EXPECT_EQ(box->GetState(), cbUnchecked);
    ClickGlyph(box);
    EXPECT_EQ(box->GetState(), cbChecked);

    // Space toggles on its release only.
    PostMessage(box->GetHandle(), WM_KEYDOWN, VK_SPACE, 0);
    Pump();
    // Key down and key up are posted separately, with a Pump after each, so that the moment
    // between them can be examined: the flag is up while the state is still the old one. The
    // release clears the flag and toggles.
    EXPECT_TRUE(box->SpaceKeyPressed);
    EXPECT_EQ(box->GetState(), cbChecked);
    PostMessage(box->GetHandle(), WM_KEYUP, VK_SPACE, 0);
    Pump();
    EXPECT_FALSE(box->SpaceKeyPressed);
    EXPECT_EQ(box->GetState(), cbUnchecked);
}

// Escape has two meanings in a grid. An unmodified box has nothing to undo, so it gives the focus
// and the key to the grid. After a toggle the first Escape belongs to the box, and the grid must
// not see it, or it could act on a key already used up.
TEST_F(CheckBoxTest, EscapeInAGridGoesToTheGridUnlessModified) {
    auto* grid = new standin::TkxDBGrid(Form);
    grid->SetParent(Form);
    grid->SetBounds(0, 0, 300, 200);
    TkxCheckBox* box = NewBox(u"Active", grid);
    box->SetFocus();
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(grid->Focused());
    ASSERT_EQ(grid->KeysDown.size(), 1u);
    EXPECT_EQ(grid->KeysDown[0], VK_ESCAPE);

    // A modified box keeps Escape for itself: it puts the field back.
    grid->KeysDown.clear();
    box->SetFocus();
    ClickGlyph(box);
    EXPECT_TRUE(box->GetModified());
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(box->Focused());
    EXPECT_TRUE(grid->KeysDown.empty());
    EXPECT_FALSE(box->GetModified());
}

// PaintTo asks for a picture of the row, not of the control. Record 1 is true while the control
// was set to unchecked, so "Yes" has to be drawn and "No" must not be. Showing the other state for
// the length of the paint must not count as a click.
TEST_F(CheckBoxTest, PaintedAsACopyTheBoxShowsTheRowsField) {
    TkxCheckBox* box = NewBox(u"Active");
    box->SetDynamicCaption(true);
    box->SetDisplayValueChecked(u"Yes");
    box->SetDisplayValueUnchecked(u"No");
    Data->SetRecNo(1);
    box->SetState(cbUnchecked); // the control's own state differs from the row
    // Finishes the repaint caused by the settings above before tracing starts; its text would
    // otherwise mix with that of the copy.
    Pump();
    Integer clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    TBitmap target;
    target.SetSize(box->GetWidth(), box->GetHeight());
    test::TTraceScope scope;
    box->PaintTo(target.GetCanvas()->GetHandle(), 0, 0);
    EXPECT_NE(test::FindTracedText(scope.Trace(), u"Yes"), nullptr);
    EXPECT_EQ(test::FindTracedText(scope.Trace(), u"No"), nullptr);
    EXPECT_EQ(clicks, 0);
}

// ---- geometry

TEST_F(CheckBoxTest, GlyphRectangleFollowsAlignmentIndentsAndResolution) {
    TkxCheckBox* box = NewBox(u"");
    box->SetBounds(10, 10, 150, 21);
    TRect g;
    box->ComputeGlyphRect(g);
    // 96 dpi without images: 13 x 13, one pixel in, centred on Height div 2.
    EXPECT_EQ(g, Rect(1, 4, 14, 17));
    box->GetIndents()->SetButtonX(4);
    box->GetIndents()->SetButtonY(2);
    box->ComputeGlyphRect(g);
    EXPECT_EQ(g, Rect(5, 6, 18, 19));
    box->SetAlignment(taLeftJustify); // the box at the right
    box->ComputeGlyphRect(g);
    // The sum comes to 144, so the glyph spans 131 to 144 in a box 150 wide. The button indent of
    // 4 now moves it left, away from the right edge, and the width stays 13.
    EXPECT_EQ(g.Right, 150 - 4 - 1 - 6 - 2 + 6 + 1);
    EXPECT_EQ(g.Right - g.Left, 13);
}

// The caption reads "On", but the rectangle must already have room for "Switched off", so that the
// text does not shift when the state changes.
TEST_F(CheckBoxTest, DynamicCaptionSizesTheTextForTheLongerDisplayValue) {
    TkxCheckBox* box = NewBox(u"");
    box->SetDynamicCaption(true);
    box->SetDisplayValueChecked(u"On");
    box->SetDisplayValueUnchecked(u"Switched off");
    box->SetCaption(u"On");
    TRect r;
    box->ComputeTextRect(r);
    // The canvas must carry the box's font before TextWidth is called; with another font the two
    // widths would not be comparable.
    box->GetCanvasProp()->GetFont()->Assign(box->GetFont());
    EXPECT_EQ(r.Right - r.Left, box->GetCanvasProp()->TextWidth(u"Switched off"));
}

// Without themes and with the system style, the size must equal one cell of the system's check box
// strip. With a named style the exact size is left open and only has to be positive.
TEST_F(CheckBoxTest, CheckSizeIsMeasuredFromTheStyleOrTheSystemStrip) {
    SetAppThemed(false);
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
    Integer w = 0, h = 0;
    TkxCustomCheckBox::GetCheckSize(w, h);
    const TSize cell = SystemCheckSize();
    EXPECT_EQ(w, cell.cx);
    EXPECT_EQ(h, cell.cy);

    // The texts object refreshes the shared size when the style changes.
    TkxCustomCheckBox::CheckWidth = 0;
    TkxCustomCheckBox::CheckHeight = 0;
    SetAppThemed(true);
    TStyleManager::SetStyle(u"Velmora Slate");
    // The sizes were set to 0 just before, so a positive value afterwards can only have come from
    // this call or the style change above it.
    TkxIntl::InitStyleColorsAndFonts();
    EXPECT_GT(TkxCustomCheckBox::CheckWidth, 0);
    EXPECT_GT(TkxCustomCheckBox::CheckHeight, 0);
    // Compares addresses, not values: both classes have to name one and the same variable, so a
    // refresh through either is seen by both.
    EXPECT_EQ(&TkxCustomCheckBox::CheckWidth, &TkxIntl::CheckWidth);
}

// RegisterWindowMessage gives the same number for the same string, and 0 when it fails. The first
// check is needed because two failed registrations would also be equal.
TEST_F(CheckBoxTest, TheExpandButtonMessageIsRegistered) {
    EXPECT_NE(WM_EXPANDBUTTONDROPDOWN, 0u);
    EXPECT_EQ(WM_EXPANDBUTTONDROPDOWN, RegisterWindowMessage(u"VLEXPANDBUTTONDROPDOWN"));
}

// ---- publishing

TEST_F(CheckBoxTest, PublishedDefaultsByName) {
    TkxCheckBox* box = NewBox(u"");
    EXPECT_EQ(GetStrProp(box, u"ValueChecked"), u"True");
    EXPECT_EQ(GetStrProp(box, u"ValueUnchecked"), u"False");
    EXPECT_EQ(GetStrProp(box, u"DisplayValueChecked"), u"True");
    EXPECT_EQ(GetOrdProp(box, u"ShowFocusRect"), 1);
    EXPECT_EQ(GetOrdProp(box, u"ImagesAutoScale"), 1);
    EXPECT_EQ(GetEnumProp(box, u"Alignment"), u"taRightJustify");
    EXPECT_NE(GetObjectProp(box, u"Frame"), nullptr);
    EXPECT_NE(GetObjectProp(box, u"Indents"), nullptr);
    // Both properties count as stored on a box nobody has changed, so being at the default does
    // not keep them out of a saved form.
    EXPECT_TRUE(IsStoredProp(box, u"NullAndBlankState"));
    EXPECT_TRUE(IsStoredProp(box, u"AlwaysTransparent"));
    EXPECT_EQ(FindClass(u"TkxCheckBox"), TkxCheckBox::StaticClass());
}

// Right to left, a box mirrors as data-aware controls do: not over a numeric
// field, and never outside a Middle-East locale.
TEST_F(CheckBoxTest, RightToLeftAlignmentKeepsNumericFieldsAsTheyAre) {
    struct Case {
        const char16_t* Field;
        bool MiddleEast;
        TBiDiMode Mode;
        bool Mirrored;
    } cases[] = {
        {u"", true, bdRightToLeft, true},         {u"Flag", true, bdRightToLeft, true},
        {u"Active", true, bdRightToLeft, true},   {u"Level", true, bdRightToLeft, false},
        {u"Flag", true, bdRightToLeftNoAlign, false}, {u"Flag", false, bdRightToLeft, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Field) + (c.MiddleEast ? " middle east" : " elsewhere"));
        SetMiddleEastLocale(c.MiddleEast);
        TkxCheckBox* box = NewBox(c.Field);
        box->SetBiDiMode(c.Mode);
        EXPECT_EQ(box->UseRightToLeftAlignment(), c.Mirrored);
        delete box;
    }
    // The locale setting does not belong to the form and would outlast it. Resetting it here keeps
    // the result independent of which row stands last in the table.
    SetMiddleEastLocale(false);
}

// One list fills two slots, so a single delete must clear both. A slot that kept the pointer would
// refer to freed memory at the next paint.
TEST_F(CheckBoxTest, ImageListsAreForgottenWhenFreed) {
    TkxCheckBox* box = NewBox(u"");
    auto* images = new TImageList(Form);
    box->SetImages(images);
    box->SetImages150(images);
    delete images;
    EXPECT_EQ(box->GetImages(), nullptr);
    EXPECT_EQ(box->GetImages150(), nullptr);
}

// Transparency is a window style here, and it has to go while the box is focused and come back
// afterwards. The change is visible on the window itself, not only in a property.
TEST_F(CheckBoxTest, ATransparentBoxDropsTransparencyWhileFocused) {
    TkxCheckBox* box = NewBox(u"");
    TkxCheckBox* other = NewBox(u"");
    other->SetBounds(10, 60, 150, 20);
    box->GetFrame()->SetEnabled(true);
    box->GetFrame()->SetTransparent(true);
    // The frame's settings are in place before the window is made again, so the new window can
    // start with the style.
    box->RecreateWnd();
    // Asks for the handle on every call, since a window that is made again gets a new one and a
    // stored handle would go stale.
    auto transparent = [&] { return (GetWindowLong(box->GetHandle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0; };
    EXPECT_TRUE(transparent());
    box->SetFocus();
    EXPECT_FALSE(transparent());
    other->SetFocus();
    EXPECT_TRUE(transparent());
    // Erasing is left to the parent while unfocused.
    TBitmap target;
    target.SetSize(10, 10);
    EXPECT_EQ(box->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(target.GetCanvas()->GetHandle()), 0), 1);
}

// ---- painting

TEST_F(CheckBoxTest, TheThemedBoxShowsTheElementOfItsState) {
    SetAppThemed(true);
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
    struct Case {
        TCheckBoxState State;
        bool Enabled;
        const char16_t* Element;
    };
    const Case cases[] = {
        {cbChecked, true, u"tbCheckBoxCheckedNormal"},
        {cbUnchecked, true, u"tbCheckBoxUncheckedNormal"},
        {cbGrayed, true, u"tbCheckBoxUncheckedDisabled"},
        {cbChecked, false, u"tbCheckBoxCheckedDisabled"},
        {cbUnchecked, false, u"tbCheckBoxUncheckedDisabled"},
    };
    TkxCheckBox* box = NewBox(u"");
    box->SetBounds(200, 200, 150, 20); // away from the cursor: never hot
    box->SetAllowGrayed(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.State) << c.Enabled);
        box->SetState(c.State);
        box->SetEnabled(c.Enabled);
        Pump();
        test::TTraceScope scope;
        box->Invalidate();
        Pump();
        String element;
        // The search from position 0 accepts only names that begin with tbCheckBox. If several
        // were drawn, the last one counts; if none was, the string stays empty and the comparison
        // fails.
        for (const TCanvasTraceEntry* e : test::TraceEntries(scope.Trace(), ctElement))
            if (e->Text.rfind(u"tbCheckBox", 0) == 0) element = e->Text;
        EXPECT_EQ(element, c.Element);
    }
}

// A bound, an unbound and a disabled grayed box are drawn together in each look. More than two
// colours must appear, so a blank or single-coloured picture does not pass.
TEST_F(CheckBoxTest, PaintsInEveryLook) {
    NewBox(u"Active");
    TkxCheckBox* off = NewBox(u"");
    off->SetBounds(10, 40, 150, 20);
    off->SetCaption(u"Unbound");
    TkxCheckBox* disabled = NewBox(u"");
    disabled->SetBounds(10, 70, 150, 20);
    disabled->SetState(cbGrayed);
    disabled->SetEnabled(false);
    disabled->SetCaption(u"Disabled");
    Data->SetRecNo(1);
    const std::vector<std::size_t> colours = SnapshotInEveryLook(Form, "kxcheckbox");
    for (std::size_t c : colours) EXPECT_GT(c, 2u);
}

// A list of three solid glyphs (unchecked, checked, grayed) of one colour.
TImageList* GlyphList(TComponent* Owner, Integer Size, TColor Colour) {
    // The three pictures are identical on purpose of the measurement: the colour tells which list
    // was used, not which state was drawn.
    auto* list = new TImageList(Owner);
    list->SetSize(Size, Size);
    for (Integer i = 0; i < 3; ++i) {
        TBitmap bmp;
        bmp.SetSize(Size, Size);
        bmp.GetCanvas()->GetBrush()->SetColor(Colour);
        bmp.GetCanvas()->FillRect(Rect(0, 0, Size, Size));
        list->Add(&bmp, nullptr);
    }
    return list;
}

// The screen's scale picks the list: 96 dpi takes the first, 144 the second and 192 the third.
// Where the third is absent, the second is enlarged by 192 / 144, so 20 pixels become 26.67 and
// round to 27.
TEST_F(CheckBoxTest, ImageGlyphsComeFromTheListForTheScreensScale) {
    const TColor c100 = RGB(200, 0, 0), c150 = RGB(0, 160, 0), c200 = RGB(0, 0, 220);
    TImageList* l100 = GlyphList(Form, 13, c100);
    TImageList* l150 = GlyphList(Form, 20, c150);
    TImageList* l200 = GlyphList(Form, 26, c200);
    struct Case {
        const char* Name;
        Integer PPI;
        bool With200;
        TColor Expected;
        Integer ExpectedWidth;
    };
    const Case cases[] = {
        {"100", 96, true, c100, 13},
        {"150", 144, true, c150, 20},
        {"200", 192, true, c200, 26},
        // Only the 150 % list at 200 %: its glyphs scaled by 4/3.
        {"200_from_150", 192, false, c150, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Screen->SetPixelsPerInch(c.PPI);
        TkxCheckBox* box = NewBox(u"");
        box->SetBounds(10, 10, 150, 40);
        box->SetState(cbChecked);
        box->SetImages(l100);
        box->SetImages150(l150);
        box->SetImages200(c.With200 ? l200 : nullptr);
        Pump();
        TBitmap target;
        target.SetSize(box->GetWidth(), box->GetHeight());
        box->PaintTo(target.GetCanvas()->GetHandle(), 0, 0);
        // The start values lie outside the bitmap on both sides. If the colour never appears, the
        // width becomes -1 - 1000 + 1 = -1000 and the comparison fails instead of passing by
        // chance.
        Integer left = 1000, right = -1;
        for (Integer y = 0; y < target.GetHeight(); ++y)
            for (Integer x = 0; x < target.GetWidth(); ++x)
                if (target.GetCanvas()->GetPixel(x, y) == c.Expected) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_EQ(right - left + 1, c.ExpectedWidth);
        test::SaveSnapshot(target, std::string("kxcheckbox_glyphs_") + c.Name);
        delete box;
    }
}

} // namespace
} // namespace velmora

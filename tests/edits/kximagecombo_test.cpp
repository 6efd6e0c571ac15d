/*
 * Checks the image combo: how its items map a shown text to a stored value, how they sort and keep
 * their images, and what the edit and the open list paint. The fixture shows a form with four
 * single-colour images, and NewCombo adds Red (stored R, image 0) and Green (stored G, image 1).
 * Painting is judged by forcing a repaint and reading a pixel back from the window's surface. Data
 * tests call Colours before binding, because it creates Source, and move the focus to Other so
 * that the edit reaches the field. A second fixture repeats the pixel checks in every look.
 */
#include "edits/kximagecombo.h"
#include "platform/classes/publishing.h"

#include "foundation/kxintl.h"
#include "platform/classes/classregistry.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/data/clientdataset.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/imagelist.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/paint.h"
#include "platform/windows/window.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/canvastrace.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/formtext.h"
#include "tests/support/input.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// One plain colour per image: red, green, blue, yellow, magenta-free so that
// none is the lists' transparent colour.
const TColor kColours[] = {clRed, clGreen, clBlue, clYellow};

// The brush is set to solid explicitly because FillRect paints with whatever brush the canvas
// holds.
void FillBitmap(TBitmap& B, TColor Colour, Integer Size = 16) {
    B.SetSize(Size, Size);
    B.GetCanvas()->GetBrush()->SetStyle(bsSolid);
    B.GetCanvas()->GetBrush()->SetColor(Colour);
    B.GetCanvas()->FillRect(Rect(0, 0, Size, Size));
}

// The form owns the controls, the image list and the data source, so resetting FForm in TearDown
// ends them all and tests hold plain pointers.
class ImageComboTest : public test::LooksTest {
protected:
    void SetUp() override {
        test::LooksTest::SetUp();
        FForm.reset(ShowForm(Bounds(100, 100, 400, 300)));
        Other = new TEdit(FForm.get());
        Other->SetParent(FForm.get());
        Other->SetBounds(10, 200, 100, 21);
        Images = new TImageList(FForm.get());
        Images->SetSize(16, 16);
        for (TColor c : kColours) {
            TBitmap b;
            FillBitmap(b, c);
            // Images are numbered in the order added: red 0, green 1, blue 2, yellow 3. The tests
            // refer to them by these numbers.
            Images->AddMasked(&b, clFuchsia);
        }
    }
    void TearDown() override {
        FForm.reset();
        test::LooksTest::TearDown();
    }
    // Needs Images from SetUp. Pass false for MapList to make the shown text itself the value.
    TkxImageCombo* NewCombo(Boolean MapList = true) {
        auto* c = new TkxImageCombo(FForm.get());
        c->SetParent(FForm.get());
        c->SetBounds(10, 10, 150, 23);
        c->SetImages(Images);
        c->SetMapList(MapList);
        AddItem(c, u"Red", u"R", 0);
        AddItem(c, u"Green", u"G", 1);
        // Closings are logged as text in one list, so a test can compare both how many there were
        // and whether each one chose a row.
        c->OnCloseUp = [this](TObject*, Boolean Select) { Events.push_back(Select ? "CloseUp(True)" : "CloseUp(False)"); };
        return c;
    }
    // Static and independent of NewCombo, so tests can also fill combos they build themselves. An
    // Image of -1 means no image.
    static TkxComboExItem* AddItem(TkxCustomImageCombo* C, const String& Shown, const String& Stored, Integer Image) {
        TkxComboExItem* item = C->GetItemsEx()->Add();
        item->SetDisplayedText(Shown);
        item->SetStoredText(Stored);
        item->SetImageIndex(Image);
        return item;
    }
    // Builds a dataset with one string field and one record holding Value. Each call replaces
    // Source, so a combo must be bound after the call it belongs to.
    TClientDataSet* Colours(const String& Value) {
        auto* ds = test::BuildDataSet(FForm.get(), {{u"Colour:String(10)"}, {Value}});
        Source = new TDataSource(FForm.get());
        Source->SetDataSet(ds);
        return ds;
    }
    // The colour in the middle of the combo's image rectangle, as painted.
    COLORREF EditImageColour(TkxImageCombo* C) {
        // Invalidate only marks the area; UpdateWindow paints it at once and Pump handles what is
        // still queued. Without this the pixel could be from before the last change.
        C->Invalidate();
        UpdateWindow(FForm->GetHandle());
        Pump();
        const TRect r = C->GetImageRect();
        // The centre keeps clear of the image's edges. It is converted from the combo's
        // coordinates to those of the form's surface, where the combo is painted.
        const TPoint p = test::SurfacePoint(C, TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        return test::PixelAt(*GetWindowSurface(FForm->GetHandle()), p.X, p.Y);
    }
    // The colour at a point of the open list's row (Y from the row's top;
    // its middle by default).
    COLORREF ListColour(TkxImageCombo* C, Integer Row, Integer X, Integer Y = -1) {
        // The list must be open and Row must exist. X counts from the list's client edge, while Y
        // counts from the top of the row.
        TkxPopupListbox* list = C->GetListbox();
        list->Invalidate();
        UpdateWindow(list->GetHandle());
        Pump();
        const TRect r = list->ItemRect(Row);
        // The list is a window of its own, on its own surface.
        const TPoint screen = list->ClientToScreen(TPoint{X, Y < 0 ? (r.Top + r.Bottom) / 2 : r.Top + Y});
        // The point went to screen coordinates so that the window's corner can be subtracted. This
        // accounts for any frame between the window's edge and its client area.
        TRect wr;
        GetWindowRect(list->GetHandle(), wr);
        return test::PixelAt(*GetWindowSurface(list->GetHandle()), screen.X - wr.Left, screen.Y - wr.Top);
    }
    // Clicks 40 pixels in, at the row's middle height. The list must already be open, since its
    // window receives the click.
    void ClickRow(TkxImageCombo* C, Integer Row) {
        TkxPopupListbox* list = C->GetListbox();
        const TRect r = list->ItemRect(Row);
        test::Click(list->GetHandle(), TPoint{r.Left + 40, (r.Top + r.Bottom) / 2});
        Pump();
    }

    std::unique_ptr<TForm> FForm;
    TEdit* Other = nullptr;
    TImageList* Images = nullptr;
    TDataSource* Source = nullptr;
    std::vector<std::string> Events;
};

TEST_F(ImageComboTest, MapListShowsTheItemOfTheFieldsValueAndStoresTheChosenOne) {
    TClientDataSet* ds = Colours(u"G");
    TkxImageCombo* c = NewCombo();
    c->SetDataSource(Source);
    c->SetDataField(u"Colour");
    EXPECT_EQ(c->GetText(), u"Green");
    EXPECT_EQ(c->GetValue(), u"G");
    EXPECT_EQ(EditImageColour(c), ColorToRGB(clGreen));

    // Chosen with a click in the open list: Red shows, R is written.
    c->SetFocus();
    PressKey(VK_F4);
    ASSERT_TRUE(c->IsDroppedDown());
    // Asserted, not expected, because the click below needs row 0 to exist.
    ASSERT_EQ(c->GetListbox()->GetCount(), 2);
    ClickRow(c, 0);
    EXPECT_FALSE(c->IsDroppedDown());
    EXPECT_EQ(c->GetText(), u"Red");
    EXPECT_EQ(c->GetValue(), u"R");
    EXPECT_EQ(EditImageColour(c), ColorToRGB(clRed));
    // Leaving the combo writes the edit to the field. Until then only the combo shows the choice.
    Other->SetFocus();
    EXPECT_EQ(ds->FieldByName(u"Colour")->GetAsString(), u"R");
    EXPECT_EQ(Events, (std::vector<std::string>{"CloseUp(True)"}));

    // Chosen with keys: Down and Enter.
    c->SetFocus();
    PressKey(VK_F4);
    // The list opens on Red in row 0, so one Down reaches Green and Enter accepts it.
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    Other->SetFocus();
    EXPECT_EQ(ds->FieldByName(u"Colour")->GetAsString(), u"G");

    // Escape closes and leaves the text the arrow copied; a second Escape,
    // with the list closed, undoes the edit.
    Events.clear();
    c->SetFocus();
    PressKey(VK_F4);
    // Up moves from Green to Red, and the text follows the arrow while the list is still open.
    PressKey(VK_UP);
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(c->IsDroppedDown());
    EXPECT_EQ(c->GetText(), u"Red");
    EXPECT_EQ(Events, (std::vector<std::string>{"CloseUp(False)"}));
    // With the list closed, Escape goes to the edit itself and brings back the field's value, so G
    // maps to Green again.
    PressKey(VK_ESCAPE);
    EXPECT_EQ(c->GetText(), u"Green");
    EXPECT_EQ(c->GetValue(), u"G");
    Other->SetFocus();
    // The undone edit must leave no trace in the field when the focus moves away.
    EXPECT_EQ(ds->FieldByName(u"Colour")->GetAsString(), u"G");
}

TEST_F(ImageComboTest, TheFieldsAlignmentHolds) {
    TClientDataSet* ds = Colours(u"G");
    TkxImageCombo* c = NewCombo();
    c->SetDataSource(Source);
    c->SetDataField(u"Colour");
    EXPECT_EQ(c->GetEffectiveAlignment(), taLeftJustify);
    ds->FieldByName(u"Colour")->SetAlignment(taRightJustify);
    // The alignment was changed after binding, so the combo must look it up in the field and not
    // keep an earlier copy.
    EXPECT_EQ(c->GetEffectiveAlignment(), taRightJustify);
}

TEST_F(ImageComboTest, AValueOfNoItemShowsTheNullTextAndNoImage) {
    TClientDataSet* ds = Colours(u"X");
    TkxImageCombo* c = NewCombo();
    c->SetStyle(csDropDownList); // the combo paints its own face
    c->SetNullTextDisplay(u"(no colour)");
    c->SetDataSource(Source);
    c->SetDataField(u"Colour");
    EXPECT_EQ(c->GetItemIndex(), -1);
    // The null text is only painted. It must not appear as the combo's text, where it could be
    // taken for a value.
    EXPECT_EQ(c->GetText(), u"");
    // Opened before the repaint in the next line, so that the text drawn there is caught in the
    // trace.
    test::TTraceScope trace;
    EXPECT_EQ(EditImageColour(c), ColorToRGB(clWindow));
    EXPECT_NE(test::FindTracedText(trace.Trace(), u"(no colour)"), nullptr);

    // The field moving on to a known value shows that item.
    ds->Edit();
    // The combo follows the field during the edit, before anything is posted.
    ds->FieldByName(u"Colour")->SetAsString(u"R");
    EXPECT_EQ(c->GetText(), u"Red");
    EXPECT_EQ(EditImageColour(c), ColorToRGB(clRed));
}

TEST_F(ImageComboTest, WithoutMapListTheShownTextIsTheValue) {
    TClientDataSet* ds = Colours(u"Green");
    TkxImageCombo* c = NewCombo(false);
    c->SetDataSource(Source);
    c->SetDataField(u"Colour");
    EXPECT_EQ(c->GetText(), u"Green");
    EXPECT_EQ(c->GetComboValue(u"Green"), u"Green");
    // Without mapping the text passes through unchanged, even though an item stores G.
    EXPECT_EQ(c->GetComboDisplay(u"G"), u"G");
    c->SetFocus();
    PressKey(VK_UP); // the row before, from the keyboard without the list
    EXPECT_EQ(c->GetText(), u"Red");
    EXPECT_EQ(c->GetValue(), u"Red");
    Other->SetFocus();
    EXPECT_EQ(ds->FieldByName(u"Colour")->GetAsString(), u"Red");

    // With MapList the two directions map through the items, exactly.
    c->SetMapList(true);
    EXPECT_EQ(c->GetComboValue(u"Green"), u"G");
    // The match is case-sensitive, and a text of no item gives an empty value, not the text
    // itself.
    EXPECT_EQ(c->GetComboValue(u"green"), u"");
    EXPECT_EQ(c->GetComboDisplay(u"R"), u"Red");
    EXPECT_EQ(c->GetComboDisplay(u"X"), u"");
}

// Each case adds the same three items in the same order, cherry, apple, Banana, so a different
// result comes from the sort type or the compare event alone.
TEST_F(ImageComboTest, ItemsSortByTheirTextsUnlessTheSortTypeIsNone) {
    struct Case {
        TkxComboItemsSortType Sort;
        Boolean WithCompare;
        std::vector<String> Expected;
    } cases[] = {
        {icstDisplayedText, false, {u"apple", u"Banana", u"cherry"}},
        {icstStoredText, false, {u"Banana", u"apple", u"cherry"}}, // stored: 1, 2, 3
        {icstNone, true, {u"cherry", u"apple", u"Banana"}},        // as designed
        {icstDisplayedText, true, {u"cherry", u"Banana", u"apple"}}, // the event decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Sort));
        auto* combo = new TkxImageCombo(FForm.get());
        combo->SetParent(FForm.get());
        TkxComboExItems* items = combo->GetItemsEx();
        if (c.WithCompare)
            items->OnCompare = [](TkxComboExItems*, TkxComboExItem* A, TkxComboExItem* B) {
                // Negating the comparison reverses the order, giving cherry, Banana, apple. That
                // differs from the built-in order and so shows that the event was used.
                return -AnsiCompareText(A->GetDisplayedText(), B->GetDisplayedText());
            };
        AddItem(combo, u"cherry", u"3", -1);
        AddItem(combo, u"apple", u"2", -1);
        AddItem(combo, u"Banana", u"1", -1);
        // Set after the items are added, so this checks that changing the type reorders items
        // already there.
        items->SetSortType(c.Sort);
        std::vector<String> order;
        for (Integer i = 0; i < items->GetCount(); ++i) order.push_back(items->GetComboItem(i)->GetDisplayedText());
        EXPECT_EQ(order, c.Expected);
        // The list's rows follow the items.
        combo->ApplyList();
        ASSERT_EQ(combo->GetListbox()->GetCount(), 3);
        EXPECT_EQ(combo->GetListbox()->GetItems()->Get(0), c.Expected[0]);
        // Freed in each round so that combos do not pile up on the form. If an assertion leaves
        // early, the form still owns the combo and frees it.
        delete combo;
    }

    // Many equal keys among others sort, and come to rest.
    auto* combo = new TkxImageCombo(FForm.get());
    combo->SetParent(FForm.get());
    // Nine items with only three distinct keys: three a, four b, two c. An exchange sort that
    // mishandles equal keys could loop or run past its bounds here.
    for (const char16_t* s : {u"b", u"a", u"b", u"c", u"a", u"b", u"a", u"c", u"b"}) AddItem(combo, s, s, -1);
    combo->GetItemsEx()->SetSortType(icstDisplayedText);
    String all;
    for (Integer i = 0; i < combo->GetItemsEx()->GetCount(); ++i) all += combo->GetItemsEx()->GetComboItem(i)->GetDisplayedText();
    EXPECT_EQ(all, u"aaabbbbcc");
}

TEST_F(ImageComboTest, ItemsKeepTheirImagesInStep) {
    // The combo is given no parent, as the items are tested without any window.
    auto* combo = new TkxImageCombo(FForm.get());
    TkxComboExItem* item = combo->GetItemsEx()->Add();
    EXPECT_EQ(item->GetImageIndex(), -1);
    EXPECT_EQ(item->GetSelectedImageIndex(), -1);
    EXPECT_EQ(item->GetIndent(), -1);
    EXPECT_EQ(item->GetDisplayedText(), u"");
    EXPECT_EQ(item->GetStoredText(), u"");
    // With no displayed text the item falls back to its class name; once a text is set, that is
    // used instead.
    EXPECT_EQ(item->GetDisplayName(), u"TkxComboExItem");

    // The selected image follows while it was none or the same image.
    item->SetImageIndex(3);
    EXPECT_EQ(item->GetSelectedImageIndex(), 3);
    item->SetImageIndex(5);
    // Both indices were 3 before the change, so the selected one moves along to 5.
    EXPECT_EQ(item->GetSelectedImageIndex(), 5);
    item->SetSelectedImageIndex(7);
    item->SetImageIndex(2);
    // The selected index had been set to 7, apart from the image's 5, so changing the image to 2
    // no longer touches it.
    EXPECT_EQ(item->GetSelectedImageIndex(), 7);

    item->SetDisplayedText(u"Shown");
    item->SetImageName(u"name");
    item->SetSelectedImageName(u"selected");
    item->SetIndent(4);
    EXPECT_EQ(item->GetDisplayName(), u"Shown");
    TkxComboExItem* copy = combo->GetItemsEx()->Add();
    // Assign must carry over the texts, both indices, both names and the indent; a new item
    // property needs the same care.
    copy->Assign(item);
    EXPECT_EQ(copy->GetDisplayedText(), u"Shown");
    EXPECT_EQ(copy->GetImageIndex(), 2);
    EXPECT_EQ(copy->GetSelectedImageIndex(), 7);
    EXPECT_EQ(copy->GetImageName(), u"name");
    EXPECT_EQ(copy->GetSelectedImageName(), u"selected");
    EXPECT_EQ(copy->GetIndent(), 4);
    delete combo;
}

TEST_F(ImageComboTest, ListRowsDrawTheirImagesSelectedImagesAndIndents) {
    TkxImageCombo* c = NewCombo();
    // Items added (each empty at first) choose none of themselves.
    EXPECT_EQ(c->GetItemIndex(), -1);
    EXPECT_EQ(c->GetValue(), u"");
    // Until now this index followed the normal image and was 0. Setting it to 2 makes the two
    // states of the row tell apart by colour.
    c->GetItemsEx()->GetComboItem(0)->SetSelectedImageIndex(2); // Red: blue while selected
    TkxComboExItem* third = AddItem(c, u"Far", u"F", 3);
    third->SetIndent(20);
    c->SetFocus();
    PressKey(VK_F4);
    PressKey(VK_DOWN); // Red selected
    // Nothing was chosen before, so the first Down lands on row 0.
    ASSERT_EQ(c->GetListbox()->GetItemIndex(), 0);
    const Integer x = 2 + 8; // inside a 16 pixel image from the row's left + 2
    EXPECT_EQ(ListColour(c, 0, x), ColorToRGB(clBlue));
    EXPECT_EQ(ListColour(c, 1, x), ColorToRGB(clGreen));
    EXPECT_NE(ListColour(c, 2, x), ColorToRGB(clYellow)); // moved right by its indent
    // The indent of 20 puts the 16 pixel image at 22 to 38. The point 10 falls before it, and 10 +
    // 20 = 30 falls inside.
    EXPECT_EQ(ListColour(c, 2, x + 20), ColorToRGB(clYellow));
    // Green selected: its selected image is none, so its own image shows.
    PressKey(VK_DOWN);
    EXPECT_EQ(ListColour(c, 1, x), ColorToRGB(clGreen));
    // Red is no longer the selected row, so it goes back from blue to its normal image.
    EXPECT_EQ(ListColour(c, 0, x), ColorToRGB(clRed));
    PressKey(VK_ESCAPE);

    // Images at their own size, or stretched when ImageWidth is set.
    EXPECT_EQ(EditImageColour(c), ColorToRGB(clWindow)); // Escape chose nothing
    // An image at its own size covers 2 to 18, so 22 lies beyond it. At a width of 28 it covers 2
    // to 30, and the same point is inside.
    const Integer beyond = 2 + 20;
    PressKey(VK_F4);
    EXPECT_NE(ListColour(c, 1, beyond), ColorToRGB(clGreen));
    PressKey(VK_ESCAPE);
    c->SetImageWidth(28);
    PressKey(VK_F4);
    EXPECT_EQ(ListColour(c, 1, beyond), ColorToRGB(clGreen));
    PressKey(VK_ESCAPE);
    // A row height of its own stretches the image to the row's height.
    c->SetImageWidth(0);
    c->SetItemHeight(30);
    PressKey(VK_F4);
    EXPECT_EQ(c->GetListbox()->ItemRect(1).Height(), 30);
    // Only 3 pixels below the row's top: an unstretched 16 pixel image centred in 30 would start
    // at 7, so green here proves the stretching.
    EXPECT_EQ(ListColour(c, 1, x, 3), ColorToRGB(clGreen));
    PressKey(VK_ESCAPE);
    // Zero returns the rows to a height worked out by the combo.
    c->SetItemHeight(0);
    PressKey(VK_F4);
    const Integer own = c->GetListbox()->ItemRect(1).Height();
    EXPECT_NE(ListColour(c, 1, x, 0), ColorToRGB(clGreen)); // 16 high, centred in its row
    // At least one pixel is left above and below a 16 pixel image.
    EXPECT_GE(own, 18);
    PressKey(VK_ESCAPE);
}

TEST_F(ImageComboTest, ImageNamesResolveThroughTheListsNames) {
    auto* collection = new TImageCollection(FForm.get());
    // The order matters: go becomes index 0 and stop index 1 in the list below, and the last check
    // relies on index 0 being the green image.
    for (auto [name, colour] : {std::pair{u"go", clGreen}, std::pair{u"stop", clRed}}) {
        TBitmap b;
        FillBitmap(b, colour);
        collection->Add(name, b.ToImage());
    }
    auto* named = new TVirtualImageList(FForm.get());
    named->SetSize(16, 16);
    named->SetImageCollection(collection);
    named->Add(u"go");
    named->Add(u"stop");
    TkxImageCombo* c = NewCombo();
    c->SetImages(named);
    c->GetItemsEx()->GetComboItem(1)->SetImageName(u"stop"); // Green, by name the red image
    // Set by stored value, so G selects the Green item, whose picture is now the red one.
    c->SetValue(u"G");
    EXPECT_EQ(EditImageColour(c), ColorToRGB(clRed));
    c->SetValue(u"R"); // by index 0: go
    EXPECT_EQ(EditImageColour(c), ColorToRGB(clGreen));
    // The list going away leaves the combo without images.
    delete named;
    // The combo must drop its pointer when the list is freed, or the next repaint would use a dead
    // object.
    EXPECT_EQ(c->GetImages(), nullptr);
    const COLORREF left = EditImageColour(c); // now the text's place
    EXPECT_NE(left, ColorToRGB(clGreen));
    EXPECT_NE(left, ColorToRGB(clRed));
}

TEST_F(ImageComboTest, ReadFromAFormFileWithItsItemsAndValue) {
    RegisterClasses({TImageList::StaticClass()});
    auto* holder = new TForm(nullptr);
    // Owns the form from here on, so an assertion that leaves the test early does not leak it.
    std::unique_ptr<TForm> keep(holder);
    // In the text, Value stands after ItemsEx, so the items that G maps through have been read
    // before it. Sizes and MapList come earlier still.
    test::ReadFormText(u"object Holder: TForm\n"
                       u"  object Combo: TkxImageCombo\n"
                       u"    Left = 8\n"
                       u"    Top = 8\n"
                       u"    MapList = True\n"
                       u"    NullTextDisplay = '(none)'\n"
                       u"    ImageWidth = 20\n"
                       u"    ItemsEx = <\n"
                       u"      item\n"
                       u"        DisplayedText = 'Red'\n"
                       u"        StoredText = 'R'\n"
                       u"        ImageIndex = 0\n"
                       u"      end\n"
                       u"      item\n"
                       u"        DisplayedText = 'Green'\n"
                       u"        StoredText = 'G'\n"
                       u"        ImageIndex = 1\n"
                       u"        Indent = 8\n"
                       u"      end>\n"
                       u"    Value = 'G'\n"
                       u"  end\n"
                       u"end\n",
                       holder);
    auto* c = test::FindComponentAs<TkxImageCombo>(holder, u"Combo");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->GetItemsEx()->GetCount(), 2);
    EXPECT_EQ(c->GetItemsEx()->GetComboItem(1)->GetIndent(), 8);
    // The text gives no selected image, so 0 shows that the follow rule also works while a form is
    // being read.
    EXPECT_EQ(c->GetItemsEx()->GetComboItem(0)->GetSelectedImageIndex(), 0);
    EXPECT_EQ(c->GetImageWidth(), 20);
    EXPECT_EQ(c->GetNullTextDisplay(), u"(none)");
    EXPECT_EQ(c->GetValue(), u"G");
    // The first list must be published and the second must not be: those names have to stay out of
    // form files and property lookup for this combo.
    for (const char16_t* name : {u"Images", u"ItemsEx", u"ImageMargins", u"ItemHeight", u"OnCloseUp", u"Style"})
        EXPECT_NE(GetPropInfo(c, name), nullptr) << StringToUtf8(name);
    for (const char16_t* name : {u"Items", u"ItemIndex", u"Sorted", u"Column1Width", u"TwoColumnDisplay", u"HistoryList"})
        EXPECT_EQ(GetPropInfo(c, name), nullptr) << StringToUtf8(name);
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// Reuses the image fixture but changes the style and theming of the whole application, so its
// TearDown must undo both.
class ImageComboLooksTest : public ImageComboTest {
protected:
    void TearDown() override {
        // Put back before the base TearDown, so that no later test starts in a look left over from
        // this one.
        TStyleManager::SetStyle(TStyleManager::SystemStyle());
        SetAppThemed(false);
        ImageComboTest::TearDown();
    }
};

// The edit's image and text, the list's rows with theirs, in each look.
TEST_F(ImageComboLooksTest, ImageCombosPaintInEveryLook) {
    // Three combos at tops 10, 50 and 90: one editable with an image, one list-style with a
    // stretched image, and one with no value that shows its null text.
    TkxImageCombo* editable = NewCombo();
    editable->SetValue(u"G");
    TkxImageCombo* list = NewCombo();
    list->SetTop(50);
    list->SetStyle(csDropDownList);
    list->SetImageWidth(24);
    list->SetValue(u"R");
    TkxImageCombo* none = NewCombo();
    none->SetTop(90);
    none->SetStyle(csDropDownList);
    none->SetNullTextDisplay(u"(none)");
    const std::vector<std::size_t> colours = SnapshotInEveryLook(FForm.get(), "imagecombos");
    // One count for each look. A count above four tells a form with its images painted from a
    // nearly blank one.
    ASSERT_EQ(colours.size(), 3u);
    for (std::size_t n : colours) EXPECT_GT(n, 4u);
    for (const test::TLookCase& look : test::AllLooks()) {
        SCOPED_TRACE(look.Name);
        look.Apply();
        // Images must keep their exact colours whatever the look does to the borders and
        // background around them.
        EXPECT_EQ(EditImageColour(editable), ColorToRGB(clGreen));
        EXPECT_EQ(EditImageColour(list), ColorToRGB(clRed));
    }
    // The open list of the first, in the custom look it is left in.
    editable->SetFocus();
    PressKey(VK_F4);
    TkxPopupListbox* rows = editable->GetListbox();
    // The popup has a surface of its own, so it is repainted whole, frame included, before the
    // snapshot is taken from it.
    RedrawWindow(rows->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    Pump();
    test::SaveSnapshot(*GetWindowSurface(rows->GetHandle()), "imagecombo_list");
    // Closes the list so that it is not still open when the form is torn down.
    PressKey(VK_ESCAPE);
}

} // namespace
} // namespace velmora

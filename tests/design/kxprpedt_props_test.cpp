/*
 * Covers the property editors for combo items, picture and expression masks, multi-line captions,
 * the grid's indicator button, field lists and image names. The tests make components with Make,
 * join them in one editor with EditorOn and then run its dialog, read its values or let it draw.
 * For a selection of several components the tests pin down which settings reach all of them and
 * which only the first. Dialogs are played by a handler set on Responder before Edit; drawing is
 * checked by reading single pixels from a bitmap.
 */
#include "design/kxprpedt.h"

#include "buttons/kxbutton.h"
#include "design/kximagenamepropeditor.h"
#include "design/kxpiced2.h"
#include "design/kxprpcom.h"
#include "design/kxrgxed2.h"
#include "edits/kxdbcomb.h"
#include "edits/kxdbedit.h"
#include "edits/kxdotdot.h"
#include "edits/kxmemo.h"
#include "lookup/kxdblook.h"
#include "platform/classes/publishing.h"
#include "grid/kxdbigrd.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/memo.h"
#include "platform/controls/stringgrid.h"
#include "platform/design/designintf.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/rasterimage.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/services.h"
#include "tests/design/designfixtures.h"
#include "tests/design/designtest.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

// A caption published as a plain string, as inspector items keep it.
class TCaptioned : public TComponent {
    VELMORA_CLASS_PUBLISHED(TCaptioned, TComponent)
public:
    using TComponent::TComponent;
    String Caption;
};

// Registers the field under the name "Caption", which is what lets GetPropInfo find it for the
// editor.
VELMORA_PUBLISHED(TCaptioned) { r.Property(u"Caption", &TCaptioned::Caption); }

class PropertyEditorsTest : public test::DesignTest {
protected:
    void SetUp() override {
        test::DesignTest::SetUp();
        Root = std::make_unique<TForm>(nullptr);
        Root->SetName(u"Form1");
        Designer = std::make_unique<TFormDesigner>(Root.get());
    }
    void TearDown() override {
        // The designer holds a raw pointer to the form, so it is released before the form; the
        // form then frees the components it owns.
        Designer.reset();
        Root.reset();
        test::DesignTest::TearDown();
    }
    // An editor of Property on every component given, as the inspector
    // makes one for a multiple selection.
    template <class E>
    std::unique_ptr<E> EditorOn(std::vector<TPersistent*> Components, const Char* Property) {
        // The editor is told its number of entries up front, and the loop then fills each index
        // once. Entry 0 is the first component given, which the tests rely on where only the first
        // one is changed.
        auto e = std::make_unique<E>(Designer.get(), Integer(Components.size()));
        for (size_t i = 0; i < Components.size(); ++i)
            e->SetPropEntry(Integer(i), Components[i], GetPropInfo(dynamic_cast<TObject*>(Components[i]), Property));
        return e;
    }
    // The form owns whatever is made. Only controls get a parent as well; the test has to be made
    // at compile time, because SetParent would not compile for a class that is not a control.
    template <class C>
    C* Make(const Char* Name) {
        auto* c = new C(Root.get());
        c->SetName(Name);
        if constexpr (std::is_base_of_v<TControl, C>) c->SetParent(Root.get());
        return c;
    }
    std::unique_ptr<TForm> Root;
    std::unique_ptr<TFormDesigner> Designer;
};

TEST_F(PropertyEditorsTest, ComboItemsShowTheirCountAndGoToEverySelectedCombo) {
    auto* first = Make<TkxDBComboBox>(u"Combo1");
    auto* second = Make<TkxDBComboBox>(u"Combo2");
    for (const Char* s : {u"A", u"B", u"C"}) first->GetItems()->Add(s);
    // Combo1 is entry 0 and holds three items while Combo2 has none, so "<3 Items>" is the count
    // of the first and not a total.
    auto editor = EditorOn<TkxComboItemsProperty>({first, second}, u"Items");
    EXPECT_EQ(editor->GetValue(), u"<3 Items>");
    EXPECT_TRUE(editor->GetAttributes().Contains(paMultiSelect));
    Responder.OnModalForm([](TCustomForm* F) {
        auto* f = dynamic_cast<TkxPrpEditComboList*>(F);
        ASSERT_NE(f, nullptr);
        f->SeparateStoredList->SetChecked(true);
        // Checking the box has copied A, B and C into both columns. Row 0 is the heading, so row 2
        // is B and its line becomes "B\tb".
        f->StringGrid1->SetCells(1, 2, u"b");
        f->OKBtn->Click();
    });
    editor->Edit();
    const std::vector<String> expected{u"A\tA", u"B\tb", u"C\tC"};
    // The mapping flag has to travel with the items: without it the second combo would hold lines
    // with tabs but not treat them as pairs.
    for (TkxDBComboBox* c : {first, second}) {
        SCOPED_TRACE(StringToUtf8(c->GetName()));
        EXPECT_TRUE(c->GetMapList());
        ASSERT_EQ(c->GetItems()->GetCount(), 3);
        for (Integer i = 0; i < 3; ++i) EXPECT_EQ(c->GetItems()->GetStrings(i), expected[i]);
    }
    EXPECT_GT(Designer->GetModifiedCount(), 0);
}

TEST_F(PropertyEditorsTest, PictureGoesToAllEditsExpressionCopiesOnlyMaskAndCase) {
    std::vector<TkxDBEdit*> edits{Make<TkxDBEdit>(u"E1"), Make<TkxDBEdit>(u"E2"), Make<TkxDBEdit>(u"E3")};
    // A different message on each edit shows later exactly which ones were overwritten.
    for (TkxDBEdit* e : edits) e->GetRegexMask()->SetErrorMessage(u"own " + e->GetName());
    // A vector of TkxDBEdit pointers does not convert to one of TPersistent pointers, so the
    // elements are converted one by one.
    std::vector<TPersistent*> all(edits.begin(), edits.end());
    auto picture = EditorOn<TkxPictureProperty>(all, u"Picture");
    Responder.OnModalForm([](TCustomForm* F) {
        auto* f = dynamic_cast<TkxEditPictureMaskdlg*>(F);
        ASSERT_NE(f, nullptr);
        f->PictureMaskEdit->SetText(u"###");
        f->AutoFillCheckbox->SetChecked(false);
        f->AllowInvalidCheckbox->SetChecked(true);
        f->UsePictureMask->SetChecked(true);
        f->OKBtn->Click();
    });
    picture->Edit();
    EXPECT_EQ(picture->GetValue(), u"###");
    for (TkxDBEdit* e : edits) {
        SCOPED_TRACE(StringToUtf8(e->GetName()));
        EXPECT_EQ(e->GetPicture()->GetPictureMask(), u"###");
        EXPECT_FALSE(e->GetPicture()->GetAutoFill());
        EXPECT_TRUE(e->GetPicture()->GetAllowInvalidExit());
        EXPECT_TRUE(e->GetUsePictureMask());
    }

    auto regex = EditorOn<TkxRegexProperty>(all, u"RegexMask");
    Responder.OnModalForm([](TCustomForm* F) {
        auto* f = dynamic_cast<TkxEditRegexMaskdlg*>(F);
        ASSERT_NE(f, nullptr);
        f->RegexMaskEdit->SetText(u"^a+$");
        f->CaseSensitiveCheckbox->SetChecked(true);
        f->RegexErrorMsgEdit->SetText(u"only a");
        f->OKBtn->Click();
    });
    regex->Edit();
    EXPECT_EQ(regex->GetValue(), u"^a+$");
    for (TkxDBEdit* e : edits) {
        SCOPED_TRACE(StringToUtf8(e->GetName()));
        EXPECT_EQ(e->GetRegexMask()->GetMask(), u"^a+$");
        EXPECT_TRUE(e->GetRegexMask()->GetCaseSensitive());
    }
    EXPECT_EQ(edits[0]->GetRegexMask()->GetErrorMessage(), u"only a");
    // The message typed in the dialog reaches entry 0 only, while mask and case sensitivity reach
    // all three. The inspector item editor TkxObjRegexProperty differs here: it copies the message
    // too.
    EXPECT_EQ(edits[1]->GetRegexMask()->GetErrorMessage(), u"own E2");

    // Cancel changes nothing
    Responder.OnModalForm([](TCustomForm* F) { F->SetModalResult(mrCancel); });
    picture->Edit();
    EXPECT_EQ(edits[2]->GetPicture()->GetPictureMask(), u"###");
}

TEST_F(PropertyEditorsTest, ACaptionOnTwoLinesIsStoredWithOneCarriageReturn) {
    auto* item = Make<TCaptioned>(u"Item1");
    auto* other = Make<TCaptioned>(u"Item2");
    item->Caption = u"Old\r\nText";
    auto editor = EditorOn<TkxMultiLineStringProperty>({item, other}, u"Caption");
    Responder.OnModalForm([](TCustomForm* F) {
        auto* f = dynamic_cast<TkxMemoDlg*>(F);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Memo->GetLines()->GetCount(), 2);
        EXPECT_EQ(f->Memo->GetLines()->GetStrings(1), u"Text");
        f->Memo->GetLines()->Clear();
        f->Memo->GetLines()->Add(u"First");
        f->Memo->GetLines()->Add(u"Second");
        f->OKBtn->Click();
    });
    editor->Edit();
    // The memo's two lines are joined by a single carriage return, with no line feed and no break
    // at the end, although the old caption used both characters.
    EXPECT_EQ(item->Caption, u"First\rSecond");
    // The second component is part of the selection but keeps its empty caption: this editor
    // writes to the first entry only.
    EXPECT_EQ(other->Caption, u"");
}

TEST_F(PropertyEditorsTest, ValueTextsAndAttributes) {
    auto* grid = Make<TkxCustomDBGrid>(u"Grid1");
    auto* owner = Make<test::TFieldListComponent>(u"Holder");
    struct Case {
        std::unique_ptr<TPropertyEditor> Editor;
        String Text;
        TPropertyAttributes Attributes;
    };
    // The cases hold a unique_ptr and can only be moved, so they are added one at a time; an
    // initializer list would need to copy them.
    std::vector<Case> cases;
    // "Name" only supplies a published property for the entry. The text does not come from it: the
    // component is called Grid1, yet the editor answers "<TSpeedButton>".
    cases.push_back({EditorOn<TkxGridIndicatorProperty>({grid}, u"Name"), u"<TSpeedButton>", {paDialog}});
    cases.push_back({EditorOn<TkxControllerListProperty>({grid}, u"Name"), u"<Velmora use only>", {paReadOnly}});
    cases.push_back({EditorOn<TkxIndexDefsProperty>({grid}, u"Name"), u"<Velmora use only>", {paReadOnly}});
    cases.push_back({EditorOn<TkxFilterFieldsProperty>({owner}, u"Name"), u"<TStringList>", {paDialog}});
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        EXPECT_EQ(c.Editor->GetValue(), c.Text);
        // The sets are compared whole, so an extra attribute fails as well as a missing one.
        EXPECT_EQ(c.Editor->GetAttributes(), c.Attributes);
    }
}

TEST_F(PropertyEditorsTest, IndicatorButtonIsMadeOnceAndSelected) {
    auto* grid = Make<TkxCustomDBGrid>(u"Grid1");
    auto editor = EditorOn<TkxGridIndicatorProperty>({grid}, u"Name");
    editor->Edit();
    TkxIButton* button = grid->GetIndicatorButton();
    ASSERT_NE(button, nullptr);
    // The name is the grid's own name followed by "IButton".
    EXPECT_EQ(button->GetName(), u"Grid1IButton");
    EXPECT_EQ(button->GetParent(), grid);
    // The form is the owner while the grid is the parent, so the button is a component of the form
    // but is shown inside the grid.
    EXPECT_EQ(button->GetOwner(), Root.get());
    EXPECT_EQ(button->GetWidth(), 13);
    editor->Edit();
    // A second Edit must find the existing button and keep it, not make another.
    EXPECT_EQ(grid->GetIndicatorButton(), button);
    std::vector<TPersistent*> selection;
    Designer->GetSelections(selection);
    // Edit also moves the designer's selection, which now holds the button alone.
    EXPECT_EQ(selection, (std::vector<TPersistent*>{button}));
}

TEST_F(PropertyEditorsTest, FieldValueListsComeFromTheDataSet) {
    auto* table = test::BuildTable(Root.get(), {u"CustNo:Integer", u"Name:String"});
    auto* source = new TDataSource(Root.get());
    auto* holder = Make<test::TFieldListComponent>(u"Holder");
    auto search = EditorOn<TkxSearchFieldProperty>({holder}, u"Name");
    std::vector<String> values;
    auto collect = [&values](const String& S) { values.push_back(S); };
    search->GetValues(collect);
    EXPECT_TRUE(values.empty()); // no data source
    holder->SetDataSource(source);
    // The data source has been assigned without a dataset until here; the fields appear once both
    // links are in place.
    source->SetDataSet(table);
    search->GetValues(collect);
    EXPECT_EQ(values, (std::vector<String>{u"CustNo", u"Name"}));

    auto* combo = Make<TkxDBCustomLookupCombo>(u"Lookup1");
    auto index = EditorOn<TkxIndexFieldProperty>({combo}, u"Name");
    // collect appends to the shared vector, so the names from the previous editor have to be
    // removed first.
    values.clear();
    index->GetValues(collect);
    EXPECT_TRUE(values.empty());
    // This editor takes its fields from the lookup table; no data source is set on the combo.
    combo->SetLookupTable(table);
    index->GetValues(collect);
    EXPECT_EQ(values, (std::vector<String>{u"CustNo", u"Name"}));
}

TEST_F(PropertyEditorsTest, ImageNamesComeFromTheButtonsNamedImageList) {
    auto* button = Make<TkxButton>(u"Button1");
    auto editor = EditorOn<TkxImageNameProperty>({button}, u"ImageName");
    std::vector<String> values;
    auto collect = [&values](const String& S) { values.push_back(S); };
    editor->GetValues(collect);
    EXPECT_TRUE(values.empty()); // no Images
    EXPECT_EQ(editor->GetImages(), nullptr);

    auto* collection = new TImageCollection(Root.get());
    TRasterImage picture(16, 16);
    // One blank picture serves under both names, since this test looks at the names only.
    collection->Add(u"open", picture);
    collection->Add(u"save", picture);
    auto* images = new TVirtualImageList(Root.get());
    images->SetImageCollection(collection);
    // The image list picks pictures from the collection by name, and its own order is the order of
    // the offered values.
    images->Add(u"open");
    images->Add(u"save");
    button->SetImages(images);
    editor->GetValues(collect);
    EXPECT_EQ(values, (std::vector<String>{u"open", u"save"}));
    EXPECT_TRUE(editor->GetAttributes().Contains(paValueList));
}

TEST_F(PropertyEditorsTest, ImageNameDrawsTheNamedPictureBesideTheValueAndInTheList) {
    auto* button = Make<TkxButton>(u"Button1");
    auto editor = EditorOn<TkxImageNameProperty>({button}, u"ImageName");
    TBitmap surface;
    surface.SetSize(120, 30);
    TCanvas* canvas = surface.GetCanvas();
    // Wipes the bitmap to white before each drawing, so that a pixel left from an earlier one
    // cannot satisfy a check.
    auto clear = [&] {
        canvas->GetBrush()->SetColor(clWhite);
        canvas->FillRect(Rect(0, 0, 120, 30));
    };
    // no image list: a plain 18-pixel value area, nothing drawn
    EXPECT_EQ(editor->GetPropDrawImageWidth(Rect(0, 0, 100, 20)), 0);
    // The right edge 23 is the left edge 5 plus 18. The name's rectangle, checked next, comes back
    // unchanged.
    EXPECT_EQ(editor->PropDrawValueRect(Rect(5, 0, 100, 20)), Rect(5, 0, 23, 20));
    EXPECT_EQ(editor->PropDrawNameRect(Rect(5, 0, 100, 20)), Rect(5, 0, 100, 20));
    clear();
    editor->PropDrawValue(canvas, Rect(0, 0, 100, 20), false);
    // This is the middle of the 18 by 20 value area, where a picture would show if one were drawn.
    EXPECT_EQ(canvas->GetPixel(9, 10), clWhite);

    auto* collection = new TImageCollection(Root.get());
    // A picture of one solid colour, read back as clRed below, lets single pixels show where its
    // edges fall.
    collection->Add(u"open", TRasterImage(16, 16, 0xFFFF0000u));
    auto* images = new TVirtualImageList(Root.get());
    images->SetWidth(16);
    images->SetHeight(16);
    images->SetImageCollection(collection);
    images->Add(u"open");
    button->SetImages(images);
    // a name the list lacks: the least width
    editor->SetValue(u"none");
    EXPECT_EQ(editor->GetPropDrawImageWidth(Rect(0, 0, 100, 20)), 18);
    editor->SetValue(u"open");
    struct TCase {
        Integer CellHeight, ImageWidth;
    };
    // The width is the cell height less 2, up to a limit of 32: 20 gives 18 and 30 gives 28, but
    // 40 gives 32 and not 38.
    for (const TCase& c : {TCase{20, 18}, TCase{30, 28}, TCase{40, 32}}) {
        SCOPED_TRACE(c.CellHeight);
        EXPECT_EQ(editor->GetPropDrawImageWidth(Rect(0, 0, 100, c.CellHeight)), c.ImageWidth);
        // The value area is 2 pixels wider than the picture, so the three cases end at 20, 30 and
        // 34.
        EXPECT_EQ(editor->PropDrawValueRect(Rect(0, 0, 100, c.CellHeight)), Rect(0, 0, c.ImageWidth + 2, c.CellHeight));
    }
    // a square picture in a 20-pixel cell: 18 by 18, one pixel down
    clear();
    editor->PropDrawValue(canvas, Rect(0, 0, 100, 20), false);
    // The picture covers columns 0 to 17 and rows 1 to 18. This pixel and the next are its
    // opposite corners; the two white ones after them lie just above it and just to its right.
    EXPECT_EQ(canvas->GetPixel(0, 1), clRed);
    EXPECT_EQ(canvas->GetPixel(17, 18), clRed);
    EXPECT_EQ(canvas->GetPixel(0, 0), clWhite);
    EXPECT_EQ(canvas->GetPixel(18, 10), clWhite);

    // the drop-down list: room for the picture, the picture centred by height
    Integer width = 40, height = 10;
    // The width passed in is added to, not replaced: 40 for the text, 16 for the picture and 8
    // more make 64.
    editor->ListMeasureWidth(u"open", canvas, width);
    editor->ListMeasureHeight(u"open", canvas, height);
    EXPECT_EQ(width, 40 + 16 + 8);
    // The height of 10 passed in is too small for a 16-pixel picture and comes back as 20.
    EXPECT_EQ(height, 20);
    clear();
    editor->ListDrawValue(u"open", canvas, Rect(0, 0, 120, 24), false);
    // In a row 24 high a 16-pixel picture starts at (24 - 16) / 2 = 4 and ends at row 19. So row 4
    // is red, row 3 above it is white and row 19 is the last red one.
    EXPECT_EQ(canvas->GetPixel(8, 4), clRed);
    EXPECT_EQ(canvas->GetPixel(8, 3), clWhite);
    EXPECT_EQ(canvas->GetPixel(15, 19), clRed);
}

} // namespace
} // namespace velmora

/*
 * Checks the collection editor window on a navigator's five buttons, from opening it by double
 * click or property editor to its being freed with the navigator. The fixture builds a form, its
 * designer and the navigator; the tests then drive the window's buttons and handlers and compare
 * three views of the same state: the button collection, the numbered lines in the list and the
 * designer's selection. The window is reached through the global kxCollectionEditorForm, so the
 * navigator must be deleted before the next test starts.
 */
#include "design/kxcollectioneditor.h"

#include "design/kxdbnavedt.h"
#include "navigator/kxdbnavigator.h"
#include "platform/controls/listbox.h"
#include "platform/controls/toolbar.h"
#include "platform/graphics/imagelist.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/input.h"
#include "platform/windows/keyboard.h"
#include "tests/design/designtest.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace velmora {
namespace {

class CollectionEditorTest : public test::DesignTest {
protected:
    void SetUp() override {
        test::DesignTest::SetUp();
        Root = std::make_unique<TForm>(nullptr);
        Root->SetName(u"Form1");
        Designer = std::make_unique<TFormDesigner>(Root.get());
        Nav = new TkxDBNavigator(Root.get());
        Nav->SetName(u"Nav1");
        Nav->SetParent(Root.get());
        Nav->SetWidth(600);
        // These five buttons, at indexes 0 to 4, are the starting point the tests count from.
        for (TkxNavButtonStyle s : {nbsFirst, nbsPrior, nbsNext, nbsLast, nbsRefresh}) Buttons()->Add(s, nullptr);
    }
    void TearDown() override {
        delete Nav; // frees the editor window with its button list
        // The designer was made on Root, so it goes before the form does.
        Designer.reset();
        Root.reset();
        test::DesignTest::TearDown();
    }
    TkxNavButtons* Buttons() const { return Nav->GetButtons(); }
    // Edit stands for the double click. The component editor is a local and ends here, while the
    // window it opened lives on in kxCollectionEditorForm.
    TkxCollectionEditorForm* Open() {
        TkxDBNavigatorEditor editor(Nav, Designer.get());
        editor.Edit();
        return kxCollectionEditorForm;
    }
    static std::vector<String> Lines(TkxCollectionEditorForm* F) {
        std::vector<String> v;
        for (Integer i = 0; i < F->ItemsList->GetItems()->GetCount(); ++i) v.push_back(F->ItemsList->GetItems()->GetStrings(i));
        return v;
    }
    // Gives the selected indexes in ascending order, whatever order they were selected in.
    static std::vector<Integer> Marked(TkxCollectionEditorForm* F) {
        std::vector<Integer> v;
        for (Integer i = 0; i < F->ItemsList->GetItems()->GetCount(); ++i)
            if (F->ItemsList->GetSelected(i)) v.push_back(i);
        return v;
    }
    // The user selecting these lines (the list's click, as the list box fires it).
    static void SelectLines(TkxCollectionEditorForm* F, const std::vector<Integer>& Lines) {
        F->ItemsList->ClearSelection();
        for (Integer i : Lines) F->ItemsList->SetSelected(i, true);
        // Lines must not be empty, because its first entry becomes the item index.
        F->ItemsList->SetItemIndex(Lines.front());
        // Selected once more, so that the full set stands when the handler runs even if setting
        // the item index changed the selection.
        for (Integer i : Lines) F->ItemsList->SetSelected(i, true);
        F->ItemsList->OnClick(F->ItemsList);
    }
    std::vector<TPersistent*> Selection() const {
        std::vector<TPersistent*> v;
        Designer->GetSelections(v);
        return v;
    }
    // The handler takes the key by reference and sets it to 0 to swallow it. Expected is therefore
    // 0 for a swallowed key, or K itself for one left to the list box.
    void Key(TkxCollectionEditorForm* F, Word K, TShiftState Shift, Word Expected) {
        Word k = K;
        F->ItemsListBoxKeyDown(F->ItemsList, k, Shift);
        EXPECT_EQ(k, Expected);
    }
    std::unique_ptr<TForm> Root;
    std::unique_ptr<TFormDesigner> Designer;
    TkxDBNavigator* Nav = nullptr;
};

TEST_F(CollectionEditorTest, NavigatorDoubleClickListsTheButtonsWithTheDialogsTool) {
    const Integer before = Designer->GetModifiedCount();
    TkxCollectionEditorForm* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetCaption(), u"Editing Nav1.Buttons");
    EXPECT_TRUE(f->GetVisible());
    EXPECT_GT(Designer->GetModifiedCount(), before);
    const std::vector<String> lines = Lines(f);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], u"0 - " + Buttons()->GetItems(0)->GetName());
    EXPECT_EQ(lines[4], u"4 - " + Buttons()->GetItems(4)->GetName());
    EXPECT_TRUE(f->UserButtonDivider->GetVisible());
    EXPECT_TRUE(f->UserButton1->GetVisible());
    EXPECT_FALSE(f->UserButton2->GetVisible());
    EXPECT_EQ(f->UserButton1->GetCaption(), u"Add Velmora Dialogs");
    EXPECT_EQ(f->UserButton1->GetHint(), u"Add Velmora Dialogs");
    // Index 4 is the fifth image, which is why the image list is expected to hold five.
    EXPECT_EQ(f->UserButton1->GetImageIndex(), 4);
    EXPECT_EQ(f->EnabledImageList->GetCount(), 5);
    EXPECT_EQ(f->ToolBar1->GetDisabledImages(), f->DisabledImageList);
    // no line selected yet: the commands that need one are off
    EXPECT_FALSE(f->DeleteButton->GetEnabled());

    // opening again reuses the window and its fifth image
    EXPECT_EQ(Open(), f);
    EXPECT_EQ(f->EnabledImageList->GetCount(), 5);
}

TEST_F(CollectionEditorTest, NavigatorMenuVerbs) {
    TkxDBNavigatorEditor editor(Nav, Designer.get());
    std::vector<String> verbs;
    for (Integer i = 0; i < editor.GetVerbCount(); ++i) verbs.push_back(editor.GetVerb(i));
    EXPECT_EQ(verbs, (std::vector<String>{u"Add &Button", u"Add &Velmora Dialogs", u"&Select All Buttons",
                                          u"&About Velmora"}));
    const Integer modified = Designer->GetModifiedCount();
    // Verb 0 appends one custom button, 5 to 6; verb 1 appends four dialog buttons, 6 to 10, at
    // indexes 6 to 9.
    editor.ExecuteVerb(0);
    ASSERT_EQ(Buttons()->GetCount(), 6);
    EXPECT_EQ(Buttons()->GetItems(5)->GetStyle(), nbsCustom);
    editor.ExecuteVerb(1);
    ASSERT_EQ(Buttons()->GetCount(), 10);
    EXPECT_EQ(Buttons()->GetItems(6)->GetStyle(), nbsFilterDialog);
    EXPECT_EQ(Buttons()->GetItems(9)->GetStyle(), nbsSearchDialog);
    // Each of the two verbs notes one change, however many buttons it adds: the four of the second
    // still count once.
    EXPECT_EQ(Designer->GetModifiedCount(), modified + 2);
    editor.ExecuteVerb(2);
    const std::vector<TPersistent*> selection = Selection();
    ASSERT_EQ(selection.size(), 10u);
    for (Integer i = 0; i < 10; ++i) EXPECT_EQ(selection[size_t(i)], Buttons()->GetItems(i));
}

TEST_F(CollectionEditorTest, ButtonsPropertyOpensTheSameWindow) {
    TkxDBNavigatorButtonsEditor editor(Designer.get(), 1);
    // Entry 0 ties the editor to the navigator's Buttons property, which it needs before it can be
    // asked for a value or opened.
    editor.SetPropEntry(0, Nav, FindPropInfo(Nav, u"Buttons"));
    EXPECT_EQ(editor.GetValue(), u"(TkxNavButtons)");
    EXPECT_EQ(editor.GetAttributes(), TPropertyAttributes{paDialog});
    editor.Edit();
    ASSERT_NE(kxCollectionEditorForm, nullptr);
    EXPECT_EQ(kxCollectionEditorForm->GetCaption(), u"Editing Nav1.Buttons");
    EXPECT_EQ(Lines(kxCollectionEditorForm).size(), 5u);
}

TEST_F(CollectionEditorTest, SelectedLinesAreTheDesignersSelectionAndAButtonsEditorMarksItsLine) {
    TkxCollectionEditorForm* f = Open();
    SelectLines(f, {1, 3});
    EXPECT_EQ(Selection(), (std::vector<TPersistent*>{Buttons()->GetItems(1), Buttons()->GetItems(3)}));
    EXPECT_TRUE(f->DeleteButton->GetEnabled());
    EXPECT_TRUE(f->MoveUpButton->GetEnabled());

    // the IDE making the component editor of a button, for its context menu
    {
        auto marking = std::make_unique<TkxNavButtonEditor>(Buttons()->GetItems(4), Designer.get());
        EXPECT_EQ(Marked(f), (std::vector<Integer>{1, 3, 4}));
    }
    EXPECT_EQ(Marked(f), (std::vector<Integer>{1, 3}));
    // marking does not reach the designer
    EXPECT_EQ(Selection().size(), 2u);
}

TEST_F(CollectionEditorTest, DeleteFreesTheSelectedButtonsAndSelectsTheLineInTheirPlace) {
    struct TCase {
        std::vector<Integer> Selected;
        Integer LinesLeft;
        Integer SelectedAfter;
    };
    for (const TCase& c : {TCase{{0, 1, 2}, 2, 0}, TCase{{2, 3, 4}, 2, 1}}) {
        SCOPED_TRACE(c.Selected.front());
        while (Buttons()->GetCount() > 0) delete Buttons()->GetItems(0);
        for (TkxNavButtonStyle s : {nbsFirst, nbsPrior, nbsNext, nbsLast, nbsRefresh}) Buttons()->Add(s, nullptr);
        TkxCollectionEditorForm* f = Open();
        // The names are taken before the delete, since the deleted buttons cannot be asked
        // afterwards and remaining ones may get new indexes.
        std::vector<String> survivors;
        for (Integer i = 0; i < 5; ++i)
            if (std::find(c.Selected.begin(), c.Selected.end(), i) == c.Selected.end())
                survivors.push_back(Buttons()->GetItems(i)->GetName());
        SelectLines(f, c.Selected);
        const Integer modified = Designer->GetModifiedCount();
        f->DeleteButton->Click();
        ASSERT_EQ(Buttons()->GetCount(), c.LinesLeft);
        for (Integer i = 0; i < c.LinesLeft; ++i) EXPECT_EQ(Buttons()->GetItems(i)->GetName(), survivors[size_t(i)]);
        EXPECT_EQ(Lines(f).size(), size_t(c.LinesLeft));
        EXPECT_EQ(Marked(f), (std::vector<Integer>{c.SelectedAfter}));
        EXPECT_EQ(Selection(), (std::vector<TPersistent*>{Buttons()->GetItems(c.SelectedAfter)}));
        EXPECT_GT(Designer->GetModifiedCount(), modified);
    }
}

TEST_F(CollectionEditorTest, MovesStopAtTheEndsAndCtrlArrowsSwallowTheKey) {
    TkxCollectionEditorForm* f = Open();
    TkxNavButton* first = Buttons()->GetItems(0);
    TkxNavButton* last = Buttons()->GetItems(4);
    SelectLines(f, {4});
    // At the last line the move does nothing, yet the key is swallowed all the same, so the list
    // box does not act on it.
    Key(f, VK_DOWN, TShiftState{ssCtrl}, 0);
    EXPECT_EQ(Buttons()->GetItems(4), last);
    SelectLines(f, {0});
    Key(f, VK_UP, TShiftState{ssCtrl}, 0);
    EXPECT_EQ(Buttons()->GetItems(0), first);
    // a plain arrow is the list's own
    Key(f, VK_DOWN, {}, VK_DOWN);
    EXPECT_EQ(Buttons()->GetItems(0), first);

    Key(f, VK_DOWN, TShiftState{ssCtrl}, 0);
    EXPECT_EQ(Buttons()->GetItems(1), first);
    // Lines carry the index, so the moved button's line must be renumbered too.
    EXPECT_EQ(Lines(f)[1], u"1 - " + first->GetName());
    EXPECT_EQ(Marked(f), (std::vector<Integer>{1}));
    f->MoveUpButton->Click();
    EXPECT_EQ(Buttons()->GetItems(0), first);
    EXPECT_EQ(Marked(f), (std::vector<Integer>{0}));
}

TEST_F(CollectionEditorTest, DraggedLineTakesTheIndexOfTheLineDroppedOn) {
    TkxCollectionEditorForm* f = Open();
    TkxNavButton* first = Buttons()->GetItems(0);
    SelectLines(f, {0});
    TListBox* list = f->ItemsList;
    const TRect third = list->ItemRect(2);
    bool accept = false;
    f->ItemsListDragOver(list, list, 2, list->ItemRect(0).Top + 1, dsDragMove, accept);
    EXPECT_FALSE(accept); // not onto the selected line
    f->ItemsListDragOver(list, list, 2, third.Top + 1, dsDragMove, accept);
    EXPECT_TRUE(accept);
    f->ItemsListDragOver(list, Nav, 2, third.Top + 1, dsDragMove, accept);
    EXPECT_FALSE(accept); // only lines of the list itself
    // The button leaves index 0 and lands on 2, so the two between move up: the order 0, 1, 2, 3,
    // 4 becomes 1, 2, 0, 3, 4.
    f->ItemsListDragDrop(list, list, 2, third.Top + 1);
    EXPECT_EQ(Buttons()->GetItems(2), first);
    EXPECT_EQ(Marked(f), (std::vector<Integer>{2}));
    // below the last line: the end
    f->ItemsListDragDrop(list, list, 2, list->GetClientHeight() - 1);
    EXPECT_EQ(Buttons()->GetItems(4), first);
}

TEST_F(CollectionEditorTest, AddAndTheDialogsToolShowNewButtonsAtOnce) {
    TkxCollectionEditorForm* f = Open();
    // Insert adds a button but is not swallowed, unlike the Ctrl arrows.
    Key(f, VK_INSERT, {}, VK_INSERT);
    ASSERT_EQ(Buttons()->GetCount(), 6);
    EXPECT_EQ(Buttons()->GetItems(5)->GetStyle(), nbsCustom);
    EXPECT_EQ(Lines(f).size(), 6u);
    f->UserButton1->Click();
    ASSERT_EQ(Buttons()->GetCount(), 10);
    EXPECT_EQ(Lines(f).size(), 10u);
    EXPECT_EQ(Lines(f)[9], u"9 - " + Buttons()->GetItems(9)->GetName());
    // a renamed button shows its new name
    Buttons()->GetItems(9)->SetName(u"SearchButton");
    EXPECT_EQ(Lines(f)[9], u"9 - SearchButton");
}

TEST_F(CollectionEditorTest, FailuresAndTheWindowsEnd) {
    // Caught by hand instead of with EXPECT_THROW, because the message text is checked as well.
    try {
        kxExecuteCollectionEditor(u"x", Designer.get(), nullptr, nullptr);
        FAIL() << "a nil collection opened";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), u"Parameter ACollection of kxExecuteCollectionEditor cannot be nil");
    }
    EXPECT_EQ(kxCollectionEditorForm, nullptr);
    TkxCollectionEditorForm* f = Open();
    // Five buttons give the indexes 0 to 4, so 5 is the first one out of range.
    EXPECT_THROW(f->GetSelectedComponent(5), EInvalidOperation);
    // without a selected line the commands do nothing
    f->ItemsList->ClearSelection();
    f->DeleteButton->Click();
    f->MoveDownButton->Click();
    EXPECT_EQ(Buttons()->GetCount(), 5);
    // the button list frees the window when it goes
    delete Nav;
    // TearDown deletes Nav too; deleting null does nothing.
    Nav = nullptr;
    EXPECT_EQ(kxCollectionEditorForm, nullptr);
}

} // namespace
} // namespace velmora

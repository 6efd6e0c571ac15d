/*
 * Runs a single list window over a collection's items, where list line numbers double as
 * collection indexes. kxExecuteCollectionEditor connects the window, the designer and the
 * collection, then Reload fills the list and gives the items callbacks into the form. Commands
 * change the collection first, then call Reload and tell the designer it was modified. Selection
 * flows from the list to the designer in ItemsListChange, and IgnoreChange stops that step from
 * re-entering itself. Reload rebuilds the lines and so loses their marks, which is why the move
 * and delete commands select a line again afterwards.
 */
#include "design/kxcollectioneditor.h"

#include "design/kxdesign.h"
#include "design/kxdsgnlayout_internal.h"
#include "foundation/kxcommon.h"
#include "platform/controls/listbox.h"
#include "platform/controls/toolbar.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/imagelist.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/format.h"
#include "platform/windows/application.h"
#include "platform/windows/keyboard.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace velmora {

// Set when kxExecuteCollectionEditor first needs a window and cleared by the form's destructor, so
// a later open creates a new one instead of using a freed pointer.
TkxCollectionEditorForm* kxCollectionEditorForm = nullptr;

namespace {

using design::Place;

// The four tool-bar pictures: add, delete, up, down, drawn in Colour on the
// transparent olive background.
std::unique_ptr<TBitmap> ToolPicture(Integer Index, TColor Colour) {
    auto b = std::make_unique<TBitmap>();
    b->SetSize(17, 17);
    TCanvas* c = b->GetCanvas();
    c->GetBrush()->SetColor(clOlive);
    c->FillRect(Rect(0, 0, 17, 17));
    c->GetBrush()->SetColor(Colour);
    c->GetPen()->SetColor(Colour);
    switch (Index) {
    case 0: // a plus
        // Two bars of 3 by 11 pixels cross in the middle of the 17 by 17 picture: one spans x 7 to
        // 10, the other y 7 to 10.
        c->FillRect(Rect(7, 3, 10, 14));
        c->FillRect(Rect(3, 7, 14, 10));
        break;
    case 1: // a cross
        // Two diagonals of small squares: the first runs from (3, 3) at i = 0 to (12, 12) at i =
        // 9, the second from (12, 3) down to (3, 12).
        for (Integer i = 0; i < 10; ++i) {
            c->FillRect(Rect(3 + i, 3 + i, 5 + i, 5 + i));
            c->FillRect(Rect(12 - i, 3 + i, 14 - i, 5 + i));
        }
        break;
    case 2: c->Polygon({Point(8, 3), Point(14, 11), Point(2, 11)}); break;
    default: c->Polygon({Point(2, 5), Point(14, 5), Point(8, 13)}); break;
    }
    return b;
}

void FillImages(TImageList* List, TColor Colour) {
    List->SetWidth(17);
    List->SetHeight(17);
    // The order of adding fixes the image indexes that the constructor passes to PlaceTool: 0 add,
    // 1 delete, 2 up, 3 down. Olive is masked out, so Colour must not be olive or the shape would
    // vanish with the background.
    for (Integer i = 0; i < 4; ++i) List->AddMasked(ToolPicture(i, Colour).get(), clOlive);
}

TToolButton* PlaceTool(TToolBar* Bar, TComponent* Owner, const Char* Name, TToolButtonStyle Style, Integer Image,
                       const String& Hint) {
    auto* b = new TToolButton(Owner);
    b->SetName(Name);
    b->SetStyle(Style);
    b->SetParent(Bar);
    // Separators pass -1 and keep the button's default image index.
    if (Image >= 0) b->SetImageIndex(Image);
    b->SetHint(Hint);
    return b;
}

} // namespace

TkxCollectionEditorForm::TkxCollectionEditorForm(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"kxCollectionEditorForm");
    SetCaption(u"kxCollectionEditorForm");
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetPosition(poScreenCenter);
    SetClientWidth(163);
    SetClientHeight(223);

    // Both lists must hold the same pictures in the same order, because the tool bar uses one
    // image index for a button's enabled and disabled look.
    EnabledImageList = new TImageList(this);
    EnabledImageList->SetName(u"EnabledImageList");
    FillImages(EnabledImageList, clNavy);
    DisabledImageList = new TImageList(this);
    DisabledImageList->SetName(u"DisabledImageList");
    FillImages(DisabledImageList, clGray);

    ToolBar1 = Place<TToolBar>(this, this, u"ToolBar1", 0, 0, 163, 30);
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetButtonWidth(24);
    ToolBar1->SetButtonHeight(24);
    ToolBar1->SetShowHint(true);
    ToolBar1->SetWrapable(false);
    ToolBar1->SetImages(EnabledImageList);
    ToolBar1->SetDisabledImages(DisabledImageList);
    AddButton = PlaceTool(ToolBar1, this, u"AddButton", tbsButton, 0, u"Add New (Ins)");
    AddButton->OnClick = [this](TObject* Sender) { AddButtonClick(Sender); };
    DeleteButton = PlaceTool(ToolBar1, this, u"DeleteButton", tbsButton, 1, u"Delete Selected");
    DeleteButton->OnClick = [this](TObject* Sender) { DeleteButtonClick(Sender); };
    ToolButton3 = PlaceTool(ToolBar1, this, u"ToolButton3", tbsSeparator, -1, String());
    MoveUpButton = PlaceTool(ToolBar1, this, u"MoveUpButton", tbsButton, 2, u"Move Selected Up (Ctrl-Up)");
    // MoveButtonClick serves both move buttons and adds this tag to the selected line number, so
    // the sign decides the direction.
    MoveUpButton->SetTag(-1);
    MoveUpButton->OnClick = [this](TObject* Sender) { MoveButtonClick(Sender); };
    MoveDownButton = PlaceTool(ToolBar1, this, u"MoveDownButton", tbsButton, 3, u"Move Selected Down (Ctrl-Down)");
    MoveDownButton->SetTag(1);
    MoveDownButton->OnClick = [this](TObject* Sender) { MoveButtonClick(Sender); };
    UserButtonDivider = PlaceTool(ToolBar1, this, u"UserButtonDivider", tbsSeparator, -1, String());
    UserButtonDivider->SetVisible(false);
    UserButton1 = PlaceTool(ToolBar1, this, u"UserButton1", tbsButton, 4, String());
    UserButton1->SetVisible(false);
    UserButton2 = PlaceTool(ToolBar1, this, u"UserButton2", tbsButton, 5, String());
    UserButton2->SetVisible(false);

    ItemsList = Place<TListBox>(this, this, u"ItemsList", 0, 30, 163, 193);
    ItemsList->SetAlign(alClient);
    ItemsList->SetMultiSelect(true);
    // The button refresh comes first and on its own, because ItemsListChange returns early during
    // a drag.
    ItemsList->OnClick = [this](TObject* Sender) {
        ItemsListClick(Sender);
        ItemsListChange(Sender);
    };
    ItemsList->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) {
        ItemsListBoxKeyDown(Sender, Key, Shift);
    };
    ItemsList->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
        ItemsListMouseDown(Sender, Button, Shift, X, Y);
    };
    ItemsList->OnMouseMove = [this](TObject* Sender, TShiftState Shift, Integer X, Integer Y) {
        ItemsListMouseMove(Sender, Shift, X, Y);
    };
    ItemsList->OnDragOver = [this](TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State,
                                   bool& Accept) { ItemsListDragOver(Sender, Source, X, Y, State, Accept); };
    ItemsList->OnDragDrop = [this](TObject* Sender, TObject* Source, Integer X, Integer Y) {
        ItemsListDragDrop(Sender, Source, X, Y);
    };

    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    OnResize = [this](TObject* Sender) { FormResize(Sender); };
    // Must follow the creation of the list and the buttons, which it dereferences. The list is
    // still empty here, so delete and both moves start disabled.
    EnableButtons();
    AfterConstruction();
}

TkxCollectionEditorForm::~TkxCollectionEditorForm() {
    *FAlive = false;
    // The collection was given this form through SetDesigner, so the link is cut here; otherwise
    // the collection would keep a pointer to a destroyed window.
    if (Collection) Collection->SetDesigner(nullptr);
    Collection = nullptr;
    if (kxCollectionEditorForm == this) kxCollectionEditorForm = nullptr;
}

// ---------------------------------------------------------------- the list

String TkxCollectionEditorForm::GetItemText(IkxCollectionItem* Item) {
    return IntToStr(Item->GetIndex()) + u" - " + Item->GetDisplayName();
}

// A missing collection, an index out of range, a nil item and an Exception raised by GetItem all
// end in the same EInvalidOperation, so callers use the result without a nil check.
IkxCollectionItem* TkxCollectionEditorForm::GetSelectedComponent(Integer Index) {
    IkxCollectionItem* item = nullptr;
    try {
        if (Collection && Index >= 0 && Index < Collection->GetCount()) item = Collection->GetItem(Index);
    } catch (const Exception&) {
        item = nullptr;
    }
    if (!item) throw EInvalidOperation(u"GetSelectedComponent is returning nil");
    return item;
}

void TkxCollectionEditorForm::Reload() {
    TStrings* lines = ItemsList->GetItems();
    lines->BeginUpdate();
    try {
        lines->Clear();
        const Integer count = Collection ? Collection->GetCount() : 0;
        for (Integer i = 0; i < count; ++i) {
            IkxCollectionItem* item = Collection->GetItem(i);
            if (!item) continue;
            lines->Add(GetItemText(item));
            // The callbacks capture a raw this, so they also carry a weak pointer to the window's
            // flag. Once the window is gone the lock fails and the call does nothing. A shared
            // pointer here would keep the flag alive for as long as the item holds the callback.
            std::weak_ptr<bool> alive = FAlive;
            item->SetOnUpdateName([this, alive](IkxCollectionItem* Item) {
                if (auto a = alive.lock(); a && *a) ItemUpdateName(Item);
            });
            item->SetSelectionMethod([this, alive](IkxCollectionItem* Item) {
                if (auto a = alive.lock(); a && *a) ItemUpdateSelection(Item);
            });
        }
    } catch (...) {
        // EndUpdate has to run on the failing path too, to balance BeginUpdate; otherwise the list
        // would stay in its suspended update state.
        lines->EndUpdate();
        throw;
    }
    lines->EndUpdate();
    // The rebuilt lines carry no marks, so this turns the delete and move buttons off until a line
    // is selected and the buttons are refreshed.
    EnableButtons();
}

void TkxCollectionEditorForm::ItemUpdateName(IkxCollectionItem* Item) {
    Reload();
    // The index is read after the rebuild, and an item whose index lies outside the listed lines
    // is skipped.
    const Integer index = Item->GetIndex();
    if (index >= 0 && index < ItemsList->GetItems()->GetCount())
        ItemsList->GetItems()->SetStrings(index, GetItemText(Item));
}

void TkxCollectionEditorForm::ItemUpdateSelection(IkxCollectionItem* Item) {
    const Integer index = Item->GetIndex();
    if (index >= 0 && index < ItemsList->GetItems()->GetCount()) SelectLine(index);
}

Integer TkxCollectionEditorForm::SelectedLine() {
    for (Integer i = 0; i < ItemsList->GetItems()->GetCount(); ++i)
        if (ItemsList->GetSelected(i)) return i;
    return -1;
}

void TkxCollectionEditorForm::SelectLine(Integer Index) {
    // The list allows several marks, and SetSelected only adds one, so the old marks are cleared
    // first. Index is passed on unchecked: callers must give an existing line.
    ItemsList->ClearSelection();
    ItemsList->SetItemIndex(Index);
    ItemsList->SetSelected(Index, true);
}

void TkxCollectionEditorForm::EnableButtons() {
    // The move buttons are enabled on the first and last line too; MoveButtonClick itself refuses
    // a step beyond either end.
    const bool any = ItemsList && SelectedLine() >= 0;
    DeleteButton->SetEnabled(any);
    MoveUpButton->SetEnabled(any);
    MoveDownButton->SetEnabled(any);
}

// ---------------------------------------------------------------- selection

void TkxCollectionEditorForm::ItemsListChange(TObject*) {
    // While a line is being dragged, selection changes are not passed to the designer.
    if (GetComponentState().Contains(csDestroying) || InDrag) return;
    EnableButtons();
    if (!FDesigner || IgnoreChange) return;
    std::vector<TPersistent*> selection;
    for (Integer i = 0; i < ItemsList->GetItems()->GetCount(); ++i)
        if (ItemsList->GetSelected(i)) selection.push_back(GetSelectedComponent(i)->GetInstance());
    // With no line marked, the designer keeps the selection it has.
    if (selection.empty()) return;
    // SetSelections may lead back into this form, for example through an item's selection
    // callback. The flag keeps such a change from starting another round, and it is lowered on the
    // exception path as well.
    IgnoreChange = true;
    try {
        FDesigner->SetSelections(selection);
        DeleteButton->SetEnabled(true);
        MoveUpButton->SetEnabled(true);
        MoveDownButton->SetEnabled(true);
        // Marks are set again from the saved selection in case the designer's call altered them;
        // SelectLine, for one, leaves a single line marked. Lines that share a selected instance
        // all end up marked.
        for (Integer i = 0; i < ItemsList->GetItems()->GetCount(); ++i) {
            TPersistent* instance = GetSelectedComponent(i)->GetInstance();
            if (std::find(selection.begin(), selection.end(), instance) != selection.end())
                ItemsList->SetSelected(i, true);
        }
    } catch (...) {
        IgnoreChange = false;
        throw;
    }
    IgnoreChange = false;
}

void TkxCollectionEditorForm::ItemsListClick(TObject*) { EnableButtons(); }

void TkxCollectionEditorForm::SetSelection(TPersistent* Instance, Boolean Selected) {
    // The old value is restored instead of plain false, so a call made while another method holds
    // the flag does not lower it too early.
    const Boolean saved = IgnoreChange;
    IgnoreChange = true;
    for (Integer i = 0; i < ItemsList->GetItems()->GetCount(); ++i)
        if (GetSelectedComponent(i)->GetInstance() == Instance) {
            ItemsList->SetSelected(i, Selected);
            break;
        }
    IgnoreChange = saved;
}

void TkxCollectionEditorForm::Notification(TComponent* AComponent, TOperation Operation) {
    // The designer of a form that goes is gone with it: its selection is
    // emptied and the window no longer speaks to it.
    if (Operation == opRemove && FDesigner && AComponent == FDesigner->GetRoot()) {
        // The root's removal is reported here because kxExecuteCollectionEditor registered this
        // form with FreeNotification. FDesigner is cleared after its last use, and the commands
        // test it for nil before calling it.
        FDesigner->SetSelections({});
        FDesigner = nullptr;
    }
    TForm::Notification(AComponent, Operation);
}

// ---------------------------------------------------------------- commands

void TkxCollectionEditorForm::AddButtonClick(TObject*) {
    if (!Collection) return;
    Collection->Add();
    Reload();
    if (FDesigner) FDesigner->Modified();
}

void TkxCollectionEditorForm::DeleteButtonClick(TObject*) {
    // Remembered before anything is deleted, since Reload drops the marks. What gets deleted is
    // the designer's selection, which ItemsListChange sets from the marked lines; the list only
    // supplies the position to return to.
    const Integer line = SelectedLine();
    if (line < 0) return;
    IgnoreChange = true;
    try {
        if (FDesigner) {
            std::vector<TPersistent*> selection;
            FDesigner->GetSelections(selection);
            for (TPersistent* p : selection) {
                auto* c = dynamic_cast<TComponent*>(p);
                // Components marked csAncestor are inherited from an ancestor form and cannot be
                // removed in a descendant, so they stay. Selected objects that are not components
                // skip this test and are deleted.
                if (c && c->GetComponentState().Contains(csAncestor)) continue;
                delete p;
            }
        }
        Reload();
        const Integer count = ItemsList->GetItems()->GetCount();
        if (count > 0) SelectLine(std::min(line, count - 1));
    } catch (...) {
        IgnoreChange = false;
        throw;
    }
    IgnoreChange = false;
    // The flag held back designer updates during the deletion, so the new selection is handed over
    // here, after the flag is lowered.
    if (ItemsList->GetItems()->GetCount() > 0) ItemsListChange(ItemsList);
    if (FDesigner) FDesigner->Modified();
}

void TkxCollectionEditorForm::Moved(IkxCollectionItem* Item) {
    // The list is rebuilt before selecting because the rebuild drops the marks, and the line is
    // taken from the item's new index, not from its old position.
    Reload();
    SelectLine(Item->GetIndex());
    if (FDesigner) FDesigner->Modified();
}

void TkxCollectionEditorForm::MoveButtonClick(TObject* Sender) {
    const Integer line = SelectedLine();
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (line < 0 || !button || !Collection) return;
    const Integer step = Integer(button->GetTag());
    const Integer target = line + step;
    if (target < 0 || target >= Collection->GetCount()) return;
    // The item pointer is fetched before the index changes, because afterwards the old line number
    // stands for a different item.
    IkxCollectionItem* item = GetSelectedComponent(line);
    item->SetIndex(target);
    Moved(item);
}

void TkxCollectionEditorForm::ItemsListBoxKeyDown(TObject*, Word& Key, TShiftState Shift) {
    const bool ctrl = Shift.Contains(ssCtrl);
    switch (Key) {
    // Keys call the handlers directly, past the enabled state of the buttons, so the handlers make
    // their own checks for a collection or a selected line.
    case VK_INSERT: AddButtonClick(AddButton); break;
    case VK_DELETE: DeleteButtonClick(DeleteButton); break;
    case VK_UP:
    case VK_DOWN:
        if (!ctrl) break;
        MoveButtonClick(Key == VK_UP ? MoveUpButton : MoveDownButton);
        // Zeroing the key marks it as handled, so the list box does not also move its own cursor.
        // Arrows without Ctrl leave the switch earlier and keep their normal effect.
        Key = 0;
        break;
    case VK_RETURN: kxPlayKeystroke(GetHandle(), VK_F11, 0); break;
    default: break;
    }
}

// ---------------------------------------------------------------- dragging lines

void TkxCollectionEditorForm::ItemsListMouseDown(TObject*, TMouseButton Button, TShiftState Shift, Integer X,
                                                 Integer Y) {
    // Shift and Ctrl clicks extend or toggle the multiple selection, so only a plain left press
    // may begin a drag.
    if (Button == mbLeft && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl)) {
        MouseDownX = X;
        MouseDownY = Y;
    } else {
        MouseDownX = -1;
        MouseDownY = -1;
    }
}

void TkxCollectionEditorForm::ItemsListMouseMove(TObject*, TShiftState Shift, Integer X, Integer Y) {
    if (!Shift.Contains(ssLeft) || Shift.Contains(ssShift) || Shift.Contains(ssCtrl)) return;
    if (MouseDownX == -1 || InDrag) return;
    // The pointer must travel more than 5 pixels along one axis, so that a slightly unsteady click
    // is no drag: from x = 40, moving to 45 does nothing and 46 starts it.
    if (std::abs(X - MouseDownX) > 5 || std::abs(Y - MouseDownY) > 5) {
        // Raised before BeginDrag so that further mouse moves do not start a second drag and
        // ItemsListChange already sees the drag as running.
        InDrag = true;
        ItemsList->BeginDrag(false);
    }
}

void TkxCollectionEditorForm::ItemsListDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState,
                                                bool& Accept) {
    // Only lines of this list may be dropped, and not onto the dragged line itself. Below the last
    // line ItemAtPos gives -1, which differs from the selected line, so empty space is accepted
    // and means the end of the list.
    Accept = Sender == ItemsList && Source == ItemsList &&
             ItemsList->ItemAtPos(Point(X, Y), true) != SelectedLine();
}

void TkxCollectionEditorForm::ItemsListDragDrop(TObject*, TObject*, Integer X, Integer Y) {
    InDrag = false;
    MouseDownX = MouseDownY = -1;
    const Integer line = SelectedLine();
    if (line < 0 || !Collection) return;
    Integer target = ItemsList->ItemAtPos(Point(X, Y), true);
    // A drop on empty space moves the item to the end: with five items the target is index 4.
    if (target < 0) target = Collection->GetCount() - 1;
    IkxCollectionItem* item = GetSelectedComponent(line);
    item->SetIndex(target);
    Moved(item);
    // Reload, called inside Moved, switched the buttons off while no line was marked; the line is
    // selected again by now, so they are refreshed.
    EnableButtons();
}

// ---------------------------------------------------------------- the window

void TkxCollectionEditorForm::FormShow(TObject*) { kxRestoreFormPosition(this, u"CollectionEditor"); }
// The key must match the one in FormShow, or the saved position would not be found when the window
// is shown again.
void TkxCollectionEditorForm::FormClose(TObject*, TCloseAction&) { kxSaveFormPosition(this, u"CollectionEditor"); }
// A list box line is always as wide as the list: nothing to widen.
void TkxCollectionEditorForm::FormResize(TObject*) {}

void TkxCollectionEditorForm::Update() {
    TForm::Update();
    Reload();
}

// ---------------------------------------------------------------- opening

void kxExecuteCollectionEditor(const String& Caption, IDesigner* Designer, IkxCollection* ACollection,
                               const TkxCollectionCustomizeEvent& Customize) {
    if (Designer) Designer->Modified();
    if (!ACollection)
        throw EInvalidOperation(Format(u"Parameter %s of %s cannot be %s",
                                       {u"ACollection", u"kxExecuteCollectionEditor", u"nil"}));
    // The application owns the window, and later calls reuse it for whatever collection they
    // bring.
    if (!kxCollectionEditorForm) kxCollectionEditorForm = new TkxCollectionEditorForm(Application);
    TkxCollectionEditorForm* form = kxCollectionEditorForm;
    ACollection->SetDesigner(form);
    form->FDesigner = Designer;
    if (Designer && Designer->GetRoot()) Designer->GetRoot()->FreeNotification(form);
    // The previous collection is released only when it is a different one. Reopening the same
    // collection would otherwise undo the SetDesigner call made just above.
    if (form->Collection && form->Collection != ACollection) form->Collection->SetDesigner(nullptr);
    form->Collection = ACollection;
    // Reads form->Collection, so it has to follow that assignment. Customize then receives a form
    // whose list is already filled and can still change the caption.
    form->Reload();
    form->SetCaption(Caption);
    if (Customize) Customize(form);
    form->Show();
}

// With no window the pointer is nil and delete does nothing; the destructor resets it, so a
// repeated call has no effect.
void kxFreeCollectionEditor() { delete kxCollectionEditorForm; }

} // namespace velmora

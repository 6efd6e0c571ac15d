// The collection editor: a small modeless window listing the items of an
// editable collection (IkxCollection), one line per item ("index - name").
// It adds, deletes and reorders items and keeps its selected lines and the
// designer's selection in step. One window serves every collection; the
// collection it shows frees it when the collection goes.
#pragma once

#include "foundation/kxcollection.h"
#include "platform/controls/forms.h"
#include "platform/design/designintf.h"

#include <functional>
#include <memory>

namespace velmora {

class TImageList;
class TListBox;
class TToolBar;
class TToolButton;
class TkxCollectionEditorForm;

// Lets a caller adjust the window before it shows.
using TkxCollectionCustomizeEvent = std::function<void(TkxCollectionEditorForm* EditorForm)>;

class TkxCollectionEditorForm : public TForm {
    VELMORA_CLASS(TkxCollectionEditorForm, TForm)
public:
    explicit TkxCollectionEditorForm(TComponent* AOwner);
    ~TkxCollectionEditorForm() override;

    Boolean IgnoreChange = false;
    // The press a drag may start from; -1 when none is pending.
    Integer MouseDownX = -1;
    Integer MouseDownY = -1;
    Boolean InDrag = false;
    IkxCollection* Collection = nullptr;
    IDesigner* FDesigner = nullptr;

    TToolBar* ToolBar1 = nullptr;
    TToolButton* AddButton = nullptr;
    TToolButton* DeleteButton = nullptr;
    TToolButton* ToolButton3 = nullptr;
    TToolButton* MoveUpButton = nullptr;
    TToolButton* MoveDownButton = nullptr;
    TToolButton* UserButtonDivider = nullptr;
    TToolButton* UserButton1 = nullptr;
    TToolButton* UserButton2 = nullptr;
    TImageList* EnabledImageList = nullptr;
    TImageList* DisabledImageList = nullptr;
    // One line per item, several selectable at once.
    TListBox* ItemsList = nullptr;

    // Lists the collection again and hands each item the two callbacks.
    void Reload();
    // "index - display name".
    String GetItemText(IkxCollectionItem* Item);
    // The collection's item at Index; EInvalidOperation when there is none.
    IkxCollectionItem* GetSelectedComponent(Integer Index);
    // Marks or unmarks the first line of Instance, without telling the
    // designer.
    virtual void SetSelection(TPersistent* Instance, Boolean Selected);

    void AddButtonClick(TObject* Sender);
    void DeleteButtonClick(TObject* Sender);
    // Both move buttons: the sender's Tag is the step (-1 up, +1 down).
    void MoveButtonClick(TObject* Sender);
    // The selected lines changed: the buttons follow, the designer selects
    // their components.
    void ItemsListChange(TObject* Sender);
    void ItemsListClick(TObject* Sender);
    void ItemsListBoxKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void ItemsListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void ItemsListMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
    void ItemsListDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
    void ItemsListDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormResize(TObject* Sender);
    void ItemUpdateName(IkxCollectionItem* Item);
    void ItemUpdateSelection(IkxCollectionItem* Item);

    // The collection's owner asks for a repaint when its items change: the
    // list is read again.
    void Update() override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // The line the commands act on: the first selected one; -1 when none is.
    Integer SelectedLine();
    void SelectLine(Integer Index);
    void EnableButtons();
    void Moved(IkxCollectionItem* Item);
    // The items' callbacks may outlive the window: they check this first.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// The one window; nil when none exists.
extern TkxCollectionEditorForm* kxCollectionEditorForm;

// Opens (or reuses) the window on ACollection with the caption; Customize,
// when given, adjusts it before it shows. A nil collection raises
// EInvalidOperation before anything shows.
void kxExecuteCollectionEditor(const String& Caption, IDesigner* Designer, IkxCollection* ACollection,
                               const TkxCollectionCustomizeEvent& Customize);
// Frees the window (the design package unloading).
void kxFreeCollectionEditor();

} // namespace velmora

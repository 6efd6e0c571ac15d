// The navigator's design editors: its context menu (add a custom button,
// add the dialog buttons, select every button), its double click and its
// Buttons property, which open the collection editor on the buttons with
// one more tool button ("Add Velmora Dialogs"), and the editor of one
// button, which marks that button's line while the IDE holds it.
#pragma once

#include "design/kxcollectioneditor.h"
#include "design/kxprpedt.h"

namespace velmora {

class TkxDBNavigator;

class TkxDBNavigatorEditor : public TkxComponentEditor {
    VELMORA_CLASS(TkxDBNavigatorEditor, TkxComponentEditor)
public:
    using TkxComponentEditor::TkxComponentEditor;
    // The collection editor on the navigator's buttons.
    void Edit() override;
    void ExecuteVerb(Integer Index) override;
    String GetVerb(Integer Index) override;
    Integer GetVerbCount() override;
    void CollectionCustomize(TkxCollectionEditorForm* EditorForm);
};

class TkxDBNavigatorButtonsEditor : public TPropertyEditor {
    VELMORA_CLASS(TkxDBNavigatorButtonsEditor, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
    void Edit() override;
    void CollectionCustomize(TkxCollectionEditorForm* EditorForm);
};

// No verbs of its own: while it exists its button's line is marked in an
// open collection editor.
class TkxNavButtonEditor : public TComponentEditor {
    VELMORA_CLASS(TkxNavButtonEditor, TComponentEditor)
public:
    TkxNavButtonEditor(TComponent* AComponent, IDesigner* ADesigner);
    ~TkxNavButtonEditor() override;
};

class TkxDBNavigatorEditorEvents {
public:
    // The click of "Add Velmora Dialogs" in the collection editor.
    static void AddVelmoraDialogsClick(TObject* Sender);
};

// Opens the collection editor on Navigator's buttons ("Editing Nav1.Buttons").
void kxEditNavigatorButtons(TkxDBNavigator* Navigator, IDesigner* Designer);

} // namespace velmora

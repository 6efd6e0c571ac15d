/*
 * Ties the navigator's design-time editors to the shared collection editor window. The double
 * click and the Buttons property both end in kxEditNavigatorButtons, which opens that window with
 * NavCollectionCustomize as its callback. The callback shows the extra tool button and wires it to
 * AddVelmoraDialogsClick, which finds the window and its collection again from the clicked
 * control, so no state is kept between the two. The editor of a single button reaches the same
 * window through the global kxCollectionEditorForm, which is null while no window is open.
 */
#include "design/kxdbnavedt.h"

#include "navigator/kxdbnavigator.h"
#include "platform/controls/toolbar.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/resources.h"

namespace velmora {

namespace {

const Char kAddDialogsResource[] = u"KX_DBN_ADDVLDIALOGS";
const Char kAddDialogs[] = u"Add Velmora Dialogs";

// The picture of the "Add Velmora Dialogs" button: a small window with a
// plus, 17 by 17 on the transparent olive background.
void DrawAddDialogs(TBitmap* Bitmap, Integer) {
    Bitmap->SetSize(17, 17);
    TCanvas* c = Bitmap->GetCanvas();
    // The background must stay the colour that NavCollectionCustomize passes to AddMasked, or the
    // button would show an olive square.
    c->GetBrush()->SetColor(clOlive);
    c->FillRect(Rect(0, 0, 17, 17));
    c->GetBrush()->SetColor(clNavy);
    c->FillRect(Rect(1, 2, 12, 4));
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Rect(1, 4, 12, 12));
    c->GetBrush()->SetColor(clGreen);
    // Right and bottom edges are exclusive: the bars cover columns 11 to 13 and 8 to 16 and cross
    // at pixel (12, 11), the centre of the plus.
    c->FillRect(Rect(11, 7, 14, 16));
    c->FillRect(Rect(8, 10, 17, 13));
}

void NavCollectionCustomize(TkxCollectionEditorForm* EditorForm) {
    EditorForm->UserButtonDivider->SetVisible(true);
    EditorForm->UserButton1->SetVisible(true);
    EditorForm->UserButton1->SetCaption(kAddDialogs);
    EditorForm->UserButton1->SetHint(kAddDialogs);
    // The handler is a static method, so it needs no editor object to stay alive while the window
    // is open.
    EditorForm->UserButton1->OnClick = &TkxDBNavigatorEditorEvents::AddVelmoraDialogsClick;
    // The window is reused: its fifth image is added once.
    if (EditorForm->EnabledImageList->GetCount() > 4) return;
    // The drawing function is registered on first use; a bitmap already registered under this name
    // is used instead.
    if (!BitmapResourceExists(kAddDialogsResource)) RegisterBitmapResource(kAddDialogsResource, DrawAddDialogs);
    std::unique_ptr<TBitmap> picture = LoadBitmapResource(kAddDialogsResource);
    EditorForm->EnabledImageList->AddMasked(picture.get(), clOlive);
}

// Gives null for a null pointer or another class; the callers below rely on that to do nothing.
TkxDBNavigator* Navigator(TPersistent* P) { return dynamic_cast<TkxDBNavigator*>(P); }

} // namespace

void kxEditNavigatorButtons(TkxDBNavigator* Navigator, IDesigner* Designer) {
    if (!Navigator) return;
    kxExecuteCollectionEditor(u"Editing " + Navigator->GetName() + u".Buttons", Designer, Navigator->GetButtons(),
                              NavCollectionCustomize);
}

void TkxDBNavigatorEditorEvents::AddVelmoraDialogsClick(TObject* Sender) {
    auto* control = dynamic_cast<TControl*>(Sender);
    auto* form = control ? dynamic_cast<TkxCollectionEditorForm*>(GetParentForm(control)) : nullptr;
    if (!form || !form->Collection) return;
    // A collection that does not implement IkxNavButtons gets no buttons.
    if (auto* buttons = dynamic_cast<IkxNavButtons*>(form->Collection)) buttons->AddVelmoraDialogs();
    form->Reload();
}

// ---------------------------------------------------------------- the navigator

void TkxDBNavigatorEditor::Edit() { kxEditNavigatorButtons(Navigator(GetComponent()), GetDesigner()); }

// Must match the cases of GetVerb and ExecuteVerb: three verbs of its own, then the inherited verb
// 0 as number 3.
Integer TkxDBNavigatorEditor::GetVerbCount() { return 4; }

String TkxDBNavigatorEditor::GetVerb(Integer Index) {
    switch (Index) {
    case 0: return u"Add &Button";
    case 1: return u"Add &Velmora Dialogs";
    case 2: return u"&Select All Buttons";
    case 3: return TkxComponentEditor::GetVerb(0);
    default: return String();
    }
}

void TkxDBNavigatorEditor::ExecuteVerb(Integer Index) {
    TkxDBNavigator* nav = Navigator(GetComponent());
    if (!nav) return;
    switch (Index) {
    case 0:
        nav->GetButtons()->Add(nbsCustom, nullptr);
        // The designer is told of the change because the button was added directly, not through
        // it; without a designer the button is still added.
        if (GetDesigner()) GetDesigner()->Modified();
        break;
    case 1:
        nav->GetButtons()->AddVelmoraDialogs();
        if (GetDesigner()) GetDesigner()->Modified();
        break;
    case 2: {
        // The selection belongs to the designer, so without one there is nothing to select in.
        if (!GetDesigner()) break;
        std::vector<TPersistent*> all;
        for (Integer i = 0; i < nav->GetButtons()->GetCount(); ++i) all.push_back(nav->GetButtons()->GetItems(i));
        GetDesigner()->SetSelections(all);
        break;
    }
    case 3: TkxComponentEditor::ExecuteVerb(0); break;
    default: break;
    }
}

void TkxDBNavigatorEditor::CollectionCustomize(TkxCollectionEditorForm* EditorForm) {
    NavCollectionCustomize(EditorForm);
}

// ---------------------------------------------------------------- Buttons

TPropertyAttributes TkxDBNavigatorButtonsEditor::GetAttributes() { return TPropertyAttributes{paDialog}; }
String TkxDBNavigatorButtonsEditor::GetValue() { return u"(TkxNavButtons)"; }
void TkxDBNavigatorButtonsEditor::Edit() { kxEditNavigatorButtons(Navigator(GetComponent(0)), GetDesigner()); }
void TkxDBNavigatorButtonsEditor::CollectionCustomize(TkxCollectionEditorForm* EditorForm) {
    NavCollectionCustomize(EditorForm);
}

// ---------------------------------------------------------------- one button

TkxNavButtonEditor::TkxNavButtonEditor(TComponent* AComponent, IDesigner* ADesigner)
    : TComponentEditor(AComponent, ADesigner) {
    if (kxCollectionEditorForm) kxCollectionEditorForm->SetSelection(AComponent, true);
}

TkxNavButtonEditor::~TkxNavButtonEditor() {
    if (!kxCollectionEditorForm) return;
    // A destructor is implicitly noexcept, so an exception leaving it would end the program; it
    // has to be caught here.
    try {
        kxCollectionEditorForm->SetSelection(GetComponent(), false);
    } catch (const Exception&) {
        // A list out of step with its buttons has no line to unmark.
    }
}

} // namespace velmora

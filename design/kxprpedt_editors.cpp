// The pack's component editors: the About verb, the grid's and inspector's
// custom controls, and the double clicks of the record-view dialog and the
// rich edit.
#include "design/kxprpedt.h"

#include "buttons/kxbutton.h"
#include "buttons/kxcheckbox.h"
#include "buttons/kxradiogroup.h"
#include "dbgrid/kxexpandbutton.h"
#include "design/kxinspectorprop.h"
#include "design/kxprpcom.h"
#include "edits/kxdbcomb.h"
#include "edits/kxdbedit.h"
#include "edits/kxdbspin.h"
#include "edits/kxdotdot.h"
#include "edits/kximagecombo.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "dbgrid/kxdbgrid.h"
#include "lookup/kxdblook.h"
#include "dbgrid/kxdbdlg.h"
#include "platform/controls/control.h"
#include "platform/controls/menus.h"
#include "recordview/kxdatainspector.h"
#include "recordview/kxrcdvw.h"
#include "richedit/kxriched.h"
#include "richedit/kxricheditbar.h"

namespace velmora {

namespace {

// Each entry wraps one class reference, and the order here is the order of the submenu. The
// position in this list is also what a menu item carries as its tag, so it has to match between
// building the menu and handling the click.
std::vector<std::unique_ptr<TComponentData>> BuildComponentList() {
    std::vector<std::unique_ptr<TComponentData>> list;
    for (TClass c : {TkxDBEdit::StaticClass(), TkxDBComboBox::StaticClass(), TkxDBSpinEdit::StaticClass(),
                     TkxDBComboDlg::StaticClass(), TkxDBLookupCombo::StaticClass(), TkxDBLookupComboDlg::StaticClass(),
                     TkxDBRichEdit::StaticClass(),
                     TkxCheckBox::StaticClass(), TkxButton::StaticClass(), TkxRadioGroup::StaticClass(),
                     TkxImageCombo::StaticClass(), TkxExpandButton::StaticClass()})
        list.push_back(std::make_unique<TComponentData>(c));
    return list;
}

const Char kAbout[] = u"&About Velmora";
const Char kAddCustom[] = u"&Add Custom Control";
const Char kClearCustom[] = u"&Clear Custom Control Information";

// One sub-item per droppable control, each calling back the editor.
void AddControlItems(TkxComponentEditor* Editor, TMenuItem* Item) {
    // The sub-items are owned by the parent item. The handler captures the editor as a plain
    // pointer, so the editor must outlive the menu: a click after its destruction would call into
    // freed memory.
    const auto& list = EditComponentList();
    for (size_t i = 0; i < list.size(); ++i) {
        auto* sub = new TMenuItem(Item);
        sub->SetCaption(list[i]->classdesc->ClassName());
        // The tag is the link back to the class: the third item has tag 2, and DoCreateControlItem
        // uses that 2 to index EditComponentList again.
        sub->SetTag(NativeInt(i));
        sub->OnClick = [Editor](TObject* Sender) { Editor->DoCreateControlItem(Sender); };
        Item->Add(sub);
    }
}

} // namespace

// Built on the first call and kept for the rest of the run. The reference stays valid and the
// indexes stored in menu tags keep their meaning, since nothing can change the const list.
const std::vector<std::unique_ptr<TComponentData>>& EditComponentList() {
    static const std::vector<std::unique_ptr<TComponentData>> list = BuildComponentList();
    return list;
}

void ShowAboutBox() {
    auto about = std::make_unique<TVLAboutForm>(nullptr);
    // kxInternational may be null, in which case the version text is just the prefix.
    about->AVersion = u"Version: " + (kxInternational ? kxInternational->GetVersionVelmora() : String());
    about->ShowModal();
}

// ---------------------------------------------------------------- base

TkxComponentEditor::TkxComponentEditor(TComponent* AComponent, IDesigner* ADesigner)
    : TComponentEditor(AComponent, ADesigner) {}

// Does nothing by default; editors with an action of their own override it.
void TkxComponentEditor::Edit() {}
void TkxComponentEditor::ExecuteVerb(Integer Index) {
    if (Index == 0) ShowAboutBox();
}
String TkxComponentEditor::GetVerb(Integer Index) { return Index == 0 ? String(kAbout) : String(); }
Integer TkxComponentEditor::GetVerbCount() { return 1; }

// Turns the clicked sub-item back into a class and has the designer create it under the edited
// component. A sender that is no menu item, or a tag outside the list, is ignored; a missing
// designer raises an exception, because nothing else here can create the component.
void TkxComponentEditor::DoCreateControlItem(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    const auto& list = EditComponentList();
    const NativeInt index = item->GetTag();
    if (index < 0 || size_t(index) >= list.size()) return;
    if (!GetDesigner()) throw EInvalidOperation(u"A custom control needs the form's designer");
    TComponent* made = GetDesigner()->CreateComponent(list[size_t(index)]->classdesc, GetComponent(), 0, 0, 0, 0);
    auto* control = dynamic_cast<TControl*>(made);
    // Created components that are not controls have no border or position to set, so the work ends
    // here for them.
    if (!control) return;
    kxSetBoolean(control, u"Ctl3D", false);
    if (!kxIsClass(control, u"TkxDataInspector")) kxSetBorder(control, false);
    // The component was created with zero bounds; this moves it to 20, 20 inside its parent.
    control->SetLeft(20);
    control->SetTop(20);
}

// ---------------------------------------------------------------- grid

Integer TkxGridComponentEditor::GetVerbCount() { return TkxComponentEditor::GetVerbCount() + 2; }
String TkxGridComponentEditor::GetVerb(Integer Index) {
    String verb = TkxComponentEditor::GetVerb(Index);
    if (Index == GetVerbCount() - 1) verb = kClearCustom;
    if (Index == GetVerbCount() - 2) verb = kAddCustom;
    return verb;
}
void TkxGridComponentEditor::ExecuteVerb(Integer Index) {
    if (Index == GetVerbCount() - 1) {
        kxClearControls(GetComponent());
        // The controls are cleared for whatever component is edited, but the repaint applies just
        // to a TkxDBGrid.
        if (auto* grid = dynamic_cast<TkxDBGrid*>(GetComponent())) grid->RefreshDisplay();
        return;
    }
    // The add verb has no action of its own; its sub-items, attached in PrepareItem, do the work.
    // Returning keeps the index from reaching the base class.
    if (Index == GetVerbCount() - 2) return;
    TkxComponentEditor::ExecuteVerb(Index);
}

void TkxDBGridComponentEditor::PrepareItem(Integer Index, TMenuItem* AItem) {
    TkxGridComponentEditor::PrepareItem(Index, AItem);
    if (Index == GetVerbCount() - 2) AddControlItems(this, AItem);
}

// ---------------------------------------------------------------- inspector

Integer TkxObjectViewComponentEditor::GetVerbCount() { return TkxComponentEditor::GetVerbCount() + 1; }
String TkxObjectViewComponentEditor::GetVerb(Integer Index) {
    return Index == GetVerbCount() - 1 ? String(kAddCustom) : TkxComponentEditor::GetVerb(Index);
}
void TkxObjectViewComponentEditor::Edit() {
    auto* inspector = dynamic_cast<TkxDataInspector*>(GetComponent());
    if (!inspector) return;
    ExecuteInspectorEditor(GetDesigner(), inspector);
    if (GetDesigner()) GetDesigner()->Modified();
}

void TkxObjectViewComponentEditor::PrepareItem(Integer Index, TMenuItem* AItem) {
    TkxComponentEditor::PrepareItem(Index, AItem);
    // The index must be the same one GetVerb captions as the add verb, or the sub-items would hang
    // under another entry.
    if (Index == GetVerbCount() - 1) AddControlItems(this, AItem);
}

// ---------------------------------------------------------------- double clicks

void TkxRecordViewComponentEditor::Edit() { As<TkxRecordViewDialog>(GetComponent())->Execute(); }

namespace {

// The editor window on the design-time text, offering to load a file; the
// options are the rich edit's own again afterwards.
void EditRichText(TkxCustomRichEdit* rich, IDesigner* Designer) {
    // A copy taken before the change, so that both the normal and the failing path can put back
    // exactly what the component had. Without it the load option would stay in the options of the
    // design-time component.
    const TkxRichEditOptions saved = rich->GetEditorOptions();
    TkxRichEditOptions options = saved;
    options.Include(reoShowLoad);
    rich->SetEditorOptions(options);
    try {
        // The designer is told of a change when Execute answers true, and just if there is a
        // designer.
        if (rich->Execute() && Designer) Designer->Modified();
    } catch (...) {
        rich->SetEditorOptions(saved);
        // Rethrown after the options are back, so the caller still sees the failure.
        throw;
    }
    rich->SetEditorOptions(saved);
}

} // namespace

void TkxRichEditComponentEditor::Edit() { EditRichText(As<TkxCustomRichEdit>(GetComponent()), GetDesigner()); }

void TkxRichEditBarComponentEditor::Edit() {
    // The bar edits the rich edit it is linked to; with no link the double click does nothing.
    if (TkxCustomRichEdit* rich = As<TkxRichEditBar>(GetComponent())->GetRichEdit())
        EditRichText(rich, GetDesigner());
}

TPropertyAttributes TkxRichEditItemsProperty::GetAttributes() { return TPropertyAttributes{paDialog}; }
String TkxRichEditItemsProperty::GetValue() { return u"<TStringList>"; }
void TkxRichEditItemsProperty::Edit() {
    // The property opens the same window as a double click on the component, for the first
    // selected one.
    EditRichText(As<TkxCustomRichEdit>(dynamic_cast<TObject*>(GetComponent(0))), GetDesigner());
}

} // namespace velmora

// The inspector's item tree: items with their settings, values and tree
// walks, the collections that hold them, the pick list, the item's own
// field link and the saving and loading of a whole tree as a stream.
#include "recordview/kxdatainspector.h"

#include "edits/kxdbedit.h"
#include "foundation/kxstr.h"
#include "platform/classes/filer.h"
#include "platform/classes/publishing.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/streams.h"

#include <memory>

namespace velmora {

namespace {

// Yields null for a null control and for a component of another class, such as the stream helper
// that holds items during saving and loading. Callers have to test the result, because items can
// exist without an inspector.
TkxDataInspector* InspectorOf(TComponent* Control) { return dynamic_cast<TkxDataInspector*>(Control); }

// The display and stored parts of a "display<TAB>stored" line.
void SplitMapLine(const String& Line, String& Display, String& Stored) {
    // The position runs on from the first token into the second. Once it is no longer positive,
    // nothing is left to read and Stored becomes empty. The line "Yes<TAB>Y" gives Display "Yes"
    // and Stored "Y".
    Integer pos = 1;
    Display = strGetToken(Line, u"\t", pos);
    Stored = pos > 0 ? strGetToken(Line, u"\t", pos) : String();
}

} // namespace

// ---- pick list

TkxInspectorPickList::TkxInspectorPickList()
    : FItems(std::make_unique<TStringList>()), FButtonGlyph(std::make_unique<TBitmap>()) {}

TkxInspectorPickList::~TkxInspectorPickList() = default;

// Copies the lines into the list this object owns, so the caller keeps ownership of the list it
// passed in.
void TkxInspectorPickList::SetItems(TStrings* Value) { FItems->Assign(Value); }

void TkxInspectorPickList::SetButtonGlyph(TBitmap* Value) { FButtonGlyph->Assign(Value); }

// Copies from this object into Dest, which is how assigning one pick list to another gets its
// values. A destination of another class goes to the base class. The settings are written straight
// to the fields, so a setting added to the class needs a line here too, or it is lost when items
// are copied.
void TkxInspectorPickList::AssignTo(TPersistent* Dest) {
    auto* dest = dynamic_cast<TkxInspectorPickList*>(Dest);
    if (!dest) {
        TPersistent::AssignTo(Dest);
        return;
    }
    dest->FItems->Assign(FItems.get());
    dest->FMapList = FMapList;
    dest->FStyle = FStyle;
    dest->FShowMatchText = FShowMatchText;
    dest->FAllowClearKey = FAllowClearKey;
    dest->FButtonStyle = FButtonStyle;
    dest->FDisplayAsCheckbox = FDisplayAsCheckbox;
    dest->FButtonGlyph->Assign(FButtonGlyph.get());
    dest->FButtonWidth = FButtonWidth;
}

// ---- the item's field link

void TkxInspectorFieldDataLink::DataSetChanged() {
    // The base class handles the change for the item's own link first. The inspector is then told
    // through its own link, as if its own dataset had changed.
    TFieldDataLink::DataSetChanged();
    if (!InspectorItem) return;
    TkxDataInspector* inspector = InspectorItem->GetInspector();
    // Changes are passed on just for the active item. A link on another item stops here.
    if (!inspector || inspector->GetActiveItem() != InspectorItem) return;
    // The flag marks the nested call as coming from an item's link. It has to be lowered on both
    // ways out, since a flag left up after an exception would mislabel later changes of the
    // inspector's own dataset.
    inspector->FChildDataChanged = true;
    try {
        inspector->FDataLink->DataSetChanged();
    } catch (...) {
        inspector->FChildDataChanged = false;
        throw;
    }
    inspector->FChildDataChanged = false;
}

// ---- collection

TkxInspectorCollection::TkxInspectorCollection(TComponent* AControl, TkxInspectorItem* AParentItem)
    : TCollection(TkxInspectorItem::StaticClass()), ParentItem(AParentItem), Control(AControl) {}

// The owner is the component, at whatever depth the collection sits. The item above a nested
// collection is reached through ParentItem instead.
TPersistent* TkxInspectorCollection::GetOwner() const { return Control; }

// Deliberately does nothing: the inspector is refreshed by the item's constructor, destructor and
// setters, not by the collection's change notice.
void TkxInspectorCollection::Update(TCollectionItem*) {}

// Saves the inspector's whole tree, even when called on a nested collection, because the items
// come from the inspector and not from this object. They are first copied into a helper component,
// since the stream writer works on components.
void TkxInspectorCollection::SaveToStream(TStream* Stream) {
    TkxDataInspector* inspector = InspectorOf(Control);
    if (!inspector) throw EInvalidCast(u"Invalid class typecast");
    TkxCollectionStreamComponent helper(Control);
    helper.GetItems()->Assign(inspector->GetItems());
    WriteComponent(Stream, &helper);
}

// Replaces the inspector's whole tree with the one in the stream. The editor is hidden first
// because the item it is editing is about to be destroyed.
void TkxInspectorCollection::LoadFromStream(TStream* Stream) {
    TkxDataInspector* inspector = InspectorOf(Control);
    if (!inspector) throw EInvalidCast(u"Invalid class typecast");
    inspector->HideEditor();
    TkxCollectionStreamComponent helper(Control);
    // Reading fills the helper and not the inspector, so an exception during the read leaves the
    // existing items in place.
    ReadComponent(Stream, &helper);
    inspector->GetItems()->Assign(helper.GetItems());
    // The rows are marked as changed before the settings are applied, so that the layout is worked
    // out from the new items; the repaint comes last.
    inspector->MarkRowsChanged();
    inspector->ApplySettings();
    inspector->Invalidate();
}

void TkxInspectorCollection::SaveToFile(const String& FileName) {
    // Creating the file replaces the contents of an existing one. The stream is a local object, so
    // the file is closed on an exception as well.
    TFileStream stream(FileName, fmCreate);
    SaveToStream(&stream);
}

void TkxInspectorCollection::LoadFromFile(const String& FileName) {
    TFileStream stream(FileName, fmOpenRead);
    LoadFromStream(&stream);
}

// ---- the stream helper

TkxCollectionStreamComponent::TkxCollectionStreamComponent(TComponent* AOwner)
    : TComponent(AOwner), FItems(std::make_unique<TkxInspectorCollection>(this)) {}

TkxCollectionStreamComponent::~TkxCollectionStreamComponent() = default;

// Copies the items into the helper's own collection. Items held there have the helper as their
// control, so they find no inspector and their setters refresh nothing.
void TkxCollectionStreamComponent::SetItems(TkxInspectorCollection* Value) { FItems->Assign(Value); }

// ---- items: construction

TkxInspectorItem::TkxInspectorItem(TCollection* Collection) : TCollectionItem(Collection) {
    // The collection supplies both the control and the parent item. Without a collection of this
    // class both stay null, and the item works unattached.
    auto* owner = dynamic_cast<TkxInspectorCollection*>(Collection);
    TComponent* control = owner ? owner->Control : nullptr;
    // The nested collection gets the same control and this item as parent. Items at each depth
    // therefore reach the inspector directly, without climbing the tree.
    FItems = std::make_unique<TkxInspectorCollection>(control, this);
    ParentItem = owner ? owner->ParentItem : nullptr;
    FPickList = std::make_unique<TkxInspectorPickList>();
    FPicture = std::make_unique<TkxDBPicture>(nullptr);
    FRegexMask = std::make_unique<TkxRegexMask>(control);
    FDataLink = std::make_unique<TkxInspectorFieldDataLink>();
    // The link needs this back pointer to find the inspector when its dataset changes; until it is
    // set, the link ignores such changes.
    FDataLink->InspectorItem = this;
    FDataLink->SetControl(control);
    // The handlers capture the inspector pointer, so they are installed just for items that live
    // in an inspector. A field change repaints it, and a request to write pending data is handed
    // to the inspector's own link.
    if (TkxDataInspector* inspector = InspectorOf(control)) {
        FDataLink->OnDataChange = [inspector](TObject*) { inspector->Invalidate(); };
        FDataLink->OnUpdateData = [inspector](TObject*) { inspector->FDataLink->UpdateData(); };
        inspector->MarkRowsChanged();
    }
}

void TkxInspectorItem::BeforeDestruction() {
    // Remembers the inspector while the item is still in its collection. GetInspector goes through
    // the collection, so it returns null once the item has been taken out, and the destructor
    // still needs the inspector for its clean-up.
    FLeavingInspector = GetInspector();
    TCollectionItem::BeforeDestruction();
}

TkxInspectorItem::~TkxInspectorItem() {
    TkxDataInspector* inspector = FLeavingInspector ? FLeavingInspector : GetInspector();
    // An inspector that is itself being destroyed must not be called or written to, so the steps
    // that touch it depend on this test.
    const bool inspectorAlive = inspector && !inspector->GetComponentState().Contains(csDestroying);
    // At design time the custom control goes back to its form, so that it stays usable there after
    // the item is gone.
    if (inspectorAlive && FCustomControl && inspector->GetComponentState().Contains(csDesigning))
        SetCustomControl(nullptr);
    // The inspector holds plain pointers to the current custom editor and the last active item.
    // They are cleared here, or they would dangle after the item is freed.
    if (inspectorAlive && inspector->FCurrentCustomEdit == FCustomControl) inspector->FCurrentCustomEdit = nullptr;
    if (inspectorAlive && inspector->FLastActiveItem == this) inspector->FLastActiveItem = nullptr;
    // Children go first, while this item still answers their walks.
    FItems.reset();
    FPickList.reset();
    FPicture.reset();
    FRegexMask.reset();
    // Runs after the children are gone, so the inspector's rows are marked as changed once for the
    // finished removal of this subtree, in addition to the marks made by the children.
    if (inspectorAlive) {
        inspector->MarkRowsChanged();
        inspector->Invalidate();
    }
    FDataLink.reset();
}

TComponent* TkxInspectorItem::GetControl() const {
    TkxInspectorCollection* c = OwnCollection();
    return c ? c->Control : nullptr;
}

TkxDataInspector* TkxInspectorItem::GetInspector() const { return InspectorOf(GetControl()); }

TkxInspectorCollection* TkxInspectorItem::OwnCollection() const {
    return dynamic_cast<TkxInspectorCollection*>(GetCollection());
}

// ---- data

TDataSource* TkxInspectorItem::GetDataSource() const { return FDataLink->GetDataSource(); }

// The inspector's own source is stored as null, which means "use the inspector's". An item set
// this way follows the inspector if it is later given another source, instead of staying tied to
// the old one.
void TkxInspectorItem::SetDataSource(TDataSource* Value) {
    TkxDataInspector* inspector = GetInspector();
    if (inspector && Value && Value == inspector->GetDataSource()) Value = nullptr;
    FDataLink->SetDataSource(Value);
}

// The item's own source takes precedence, and the inspector's source is the fallback. The result
// is null when neither exists.
TDataSource* TkxInspectorItem::GetEffectiveDataSource() const {
    if (FDataLink->GetDataSource()) return FDataLink->GetDataSource();
    TkxDataInspector* inspector = GetInspector();
    return inspector ? inspector->GetDataSource() : nullptr;
}

// Makes the same test as GetEffectiveDataSource, so that the link and the source returned belong
// together. Keep the two in step.
TDataLink* TkxInspectorItem::GetEffectiveDataLink() const {
    if (FDataLink->GetDataSource()) return FDataLink.get();
    TkxDataInspector* inspector = GetInspector();
    return inspector ? inspector->GetRecordDataLink() : nullptr;
}

String TkxInspectorItem::GetDataField() const {
    return FDataLink->GetDataSource() ? FDataLink->GetFieldName() : FDataField;
}

// The name is kept both in the item and in its link. GetDataField reads the link when the item has
// its own source and the item's copy otherwise, so both must be written for the name to survive a
// change of source.
void TkxInspectorItem::SetDataField(const String& Value) {
    FDataField = Value;
    FDataLink->SetFieldName(Value);
}

// Looks the field up by name on each call and keeps no pointer, so a dataset that rebuilds its
// fields leaves nothing stale here. Null means no source, no dataset, no field name or no such
// field, and callers treat the item as unbound.
TField* TkxInspectorItem::GetField() const {
    TDataSource* source = GetEffectiveDataSource();
    TDataSet* dataset = source ? source->GetDataSet() : nullptr;
    const String name = GetDataField();
    if (!dataset || name.empty()) return nullptr;
    return dataset->FindField(name);
}

// ---- setters that refresh the inspector

void TkxInspectorItem::SetCaption(const String& Value) {
    FCaption = Value;
    TkxDataInspector* inspector = GetInspector();
    if (inspector && inspector->FDesigner) {
        // The design-time items editor shows the new caption.
        inspector->FDesigner->Update();
        inspector->Invalidate();
    }
}

void TkxInspectorItem::SetCellHeight(Integer Value) {
    if (Value == FCellHeight) return;
    FCellHeight = Value;
    // A new height concerns this one item, so a refresh of the item is enough.
    if (TkxDataInspector* inspector = GetInspector()) inspector->RefreshItem(this);
}

void TkxInspectorItem::SetVisible(Boolean Value) {
    if (Value == FVisible) return;
    FVisible = Value;
    // Hiding or showing an item changes which rows exist, so the inspector applies its settings
    // again instead of refreshing one row. SetExpanded does the same for the same reason.
    if (TkxDataInspector* inspector = GetInspector()) inspector->ApplySettings();
}

void TkxInspectorItem::SetExpanded(Boolean Value) {
    if (Value == FExpanded) return;
    FExpanded = Value;
    if (TkxDataInspector* inspector = GetInspector()) inspector->ApplySettings();
}

// Stores the raw text and raises no change event, which suits loading and copying. SetDisplayText
// is the route that maps the text, updates the editor and notifies.
void TkxInspectorItem::SetEditText(const String& Value) {
    if (Value != FEditText) FEditText = Value;
}

void TkxInspectorItem::SetItems(TkxInspectorCollection* Value) { FItems->Assign(Value); }
void TkxInspectorItem::SetPickList(TkxInspectorPickList* Value) { FPickList->Assign(Value); }
void TkxInspectorItem::SetPicture(TkxDBPicture* Value) { FPicture->Assign(Value); }
void TkxInspectorItem::SetRegexMask(TkxRegexMask* Value) { FRegexMask->Assign(Value); }

void TkxInspectorItem::SetCustomControl(TWinControl* Value) {
    TComponent* control = GetControl();
    // The inspector cannot serve as the editor inside itself, so this request is ignored.
    if (Value && Value == control) return;
    TkxDataInspector* inspector = InspectorOf(control);
    if (Value != FCustomControl) {
        if (Value) {
            // The control is hidden both at design time and at run time, so it does not show at
            // its old place on the form.
            Value->SetControlStyle(Value->GetControlStyle() + TControlStyle{csNoDesignVisible});
            Value->SetVisible(false);
            if (inspector) {
                // Asks for the inspector to be told when the control is destroyed, because the
                // control may be freed independently of the item.
                Value->FreeNotification(inspector);
                // Without a data source in effect there is nothing to bind the control to, so this
                // preparation is skipped.
                if (GetEffectiveDataSource()) inspector->InitCustomEdit(this, Value);
            }
        } else if (FCustomControl) {
            FCustomControl->SetControlStyle(FCustomControl->GetControlStyle() - TControlStyle{csNoDesignVisible});
            // Back to the form it belongs to.
            if (TCustomForm* form = GetParentForm(FCustomControl)) FCustomControl->SetParent(form);
            else if (auto* owner = dynamic_cast<TWinControl*>(FCustomControl->GetOwner()))
                FCustomControl->SetParent(owner);
            if (inspector && inspector->FCurrentCustomEdit == FCustomControl) inspector->FCurrentCustomEdit = nullptr;
        }
        FCustomControl = Value;
    }
    TkxInspectorCollection* collection = OwnCollection();
    // During a batch change of the collection, such as an assignment of many items, the repaint is
    // left out to avoid one per item.
    if (inspector && !(collection && collection->GetUpdateCount() > 0)) {
        // The first Update finishes painting already pending, Invalidate queues a full repaint,
        // and the second Update carries it out at once.
        inspector->Update();
        inspector->Invalidate();
        inspector->Update();
    }
}

// ---- assign, names

void TkxInspectorItem::Assign(TPersistent* Source) {
    // The copy goes through the setters so that their side effects, such as preparing a custom
    // control, happen here too. Saving and loading a tree both copy items through this method.
    auto* source = dynamic_cast<TkxInspectorItem*>(Source);
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetEditText(source->FEditText);
    SetCaption(source->FCaption);
    SetCellHeight(source->FCellHeight);
    SetReadOnly(source->FReadOnly);
    SetCustomControl(source->FCustomControl);
    // Uses the getter and not FDataField, since the name in force may be the one held by the
    // source's link.
    SetDataField(source->GetDataField());
    SetResizeable(source->FResizeable);
    SetVisible(source->FVisible);
    SetTag(source->FTag);
    SetTagString(source->FTagString);
    SetExpanded(source->FExpanded);
    // Copying the nested collection assigns its items in turn, which brings this method back for
    // the next level down until an item has no children.
    if (source->HaveItems()) SetItems(source->FItems.get());
    SetPickList(source->FPickList.get());
}

// An item at index 2 with caption "Name" shows as "2 - Name"; without a caption it shows as "2 -
// <InspectorItem>".
String TkxInspectorItem::GetDisplayName() const {
    String s = IntToStr(GetIndex());
    s.append(u" - ");
    s.append(FCaption.empty() ? String(u"<InspectorItem>") : FCaption);
    return s;
}

String TkxInspectorItem::GetNamePath() const {
    TComponent* control = GetControl();
    String path = control ? control->GetName() : String();
    path.append(u".");
    std::vector<const TkxInspectorItem*> chain;
    // The chain is gathered from this item up to the top level and then written in reverse, so the
    // outermost index comes first. A top-level item at index 3 in a control named Insp gives
    // "Insp.Items[3]".
    for (const TkxInspectorItem* i = this; i; i = i->ParentItem) chain.push_back(i);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        path.append(u"Items[");
        path.append(IntToStr((*it)->GetIndex()));
        path.append(u"]");
    }
    return path;
}

// ---- tree walks

Boolean TkxInspectorItem::HaveItems() const { return FItems && FItems->GetCount() > 0; }

Boolean TkxInspectorItem::HaveVisibleItem() const {
    for (Integer i = 0; FItems && i < FItems->GetCount(); ++i)
        if (FItems->GetItems(i)->GetVisible()) return true;
    return false;
}

// Counts the parents: a top-level item is at level 0, its child at 1 and its grandchild at 2.
Integer TkxInspectorItem::GetLevel() const {
    Integer level = 0;
    for (const TkxInspectorItem* p = ParentItem; p; p = p->ParentItem) ++level;
    return level;
}

// With ExpandedOnly a collapsed item counts as having no children, which is how the walks skip a
// closed branch.
TkxInspectorItem* TkxInspectorItem::GetFirstChild(Boolean VisibleItemsOnly, Boolean ExpandedOnly) const {
    if (ExpandedOnly && !FExpanded) return nullptr;
    for (Integer i = 0; i < FItems->GetCount(); ++i) {
        TkxInspectorItem* child = FItems->GetItems(i);
        if (!VisibleItemsOnly || child->GetVisible()) return child;
    }
    return nullptr;
}

TkxInspectorItem* TkxInspectorItem::GetLastChild(Boolean VisibleItemsOnly, Boolean ExpandedOnly) const {
    if (ExpandedOnly && !FExpanded) return nullptr;
    for (Integer i = FItems->GetCount() - 1; i >= 0; --i) {
        TkxInspectorItem* child = FItems->GetItems(i);
        if (!VisibleItemsOnly || child->GetVisible()) return child;
    }
    return nullptr;
}

// Searches this item's own collection and does not climb to the parent; GetNext does the climbing.
TkxInspectorItem* TkxInspectorItem::GetNextSibling(Boolean VisibleItemsOnly) const {
    TkxInspectorCollection* c = OwnCollection();
    if (!c) return nullptr;
    for (Integer i = GetIndex() + 1; i < c->GetCount(); ++i) {
        TkxInspectorItem* item = c->GetItems(i);
        if (!VisibleItemsOnly || item->GetVisible()) return item;
    }
    return nullptr;
}

TkxInspectorItem* TkxInspectorItem::GetPriorSibling(Boolean VisibleItemsOnly) const {
    TkxInspectorCollection* c = OwnCollection();
    if (!c) return nullptr;
    for (Integer i = GetIndex() - 1; i >= 0; --i) {
        TkxInspectorItem* item = c->GetItems(i);
        if (!VisibleItemsOnly || item->GetVisible()) return item;
    }
    return nullptr;
}

// Walks depth first: a child, then the next sibling, then the next sibling of the nearest ancestor
// that has one. With A holding A1 and A2, followed by B, the order is A, A1, A2, B. If A is
// collapsed and ExpandedOnly is set, A leads straight to B. Null marks the end of the tree.
TkxInspectorItem* TkxInspectorItem::GetNext(Boolean VisibleItemsOnly, Boolean ExpandedOnly) const {
    if (TkxInspectorItem* child = GetFirstChild(VisibleItemsOnly, ExpandedOnly)) return child;
    if (TkxInspectorItem* sibling = GetNextSibling(VisibleItemsOnly)) return sibling;
    for (const TkxInspectorItem* p = ParentItem; p; p = p->ParentItem)
        if (TkxInspectorItem* sibling = p->GetNextSibling(VisibleItemsOnly)) return sibling;
    return nullptr;
}

// The reverse of GetNext. With A holding A1 and A2, followed by B, going back from B first finds
// sibling A and then descends to A2. From A1, which has no earlier sibling, it returns the parent
// A. The first top-level item gives null.
TkxInspectorItem* TkxInspectorItem::GetPrior(Boolean VisibleItemsOnly, Boolean ExpandedOnly) const {
    TkxInspectorItem* prior = GetPriorSibling(VisibleItemsOnly);
    if (!prior) return ParentItem;
    // Down to the last item GetNext would reach before coming here, so that
    // walking back visits every item walking forward does.
    while (TkxInspectorItem* last = prior->GetLastChild(VisibleItemsOnly, ExpandedOnly)) prior = last;
    return prior;
}

// ---- values

String TkxInspectorItem::GetMappedPaintText(const String& Value) {
    // Without mapping the stored text is shown as it is.
    if (!FPickList->GetMapList()) return Value;
    TStrings* lines = FPickList->GetItems();
    for (Integer i = 0; i < lines->GetCount(); ++i) {
        String display, stored;
        SplitMapLine(lines->GetStrings(i), display, stored);
        // The comparison is exact, and the first matching line wins if a stored value appears
        // twice. With the line "Yes<TAB>Y", "Y" is painted as "Yes", while "y" finds no match and
        // gives an empty text.
        if (stored == Value) return display;
    }
    return String();
}

String TkxInspectorItem::GetDisplayText() { return GetMappedPaintText(FEditText); }

void TkxInspectorItem::SetDisplayText(const String& S) {
    // Kept so that the end of the method can tell whether the stored value really changed.
    const String old = FEditText;
    if (FPickList->GetMapList()) {
        TStrings* lines = FPickList->GetItems();
        const String wanted = AnsiUpperCase(S);
        for (Integer i = 0; i < lines->GetCount(); ++i) {
            String display, stored;
            SplitMapLine(lines->GetStrings(i), display, stored);
            // Typed text is matched without regard to case: with the line "Yes<TAB>Y", "yes"
            // stores "Y". Text that matches no line leaves the stored value as it was.
            if (AnsiUpperCase(display) == wanted) {
                FEditText = stored;
                break;
            }
        }
    } else {
        FEditText = S;
    }
    // An editor is on show just for the active item, so other items skip this. The item's own
    // custom control is tried before the built-in editor, and either one receives the display
    // text, not the stored value.
    if (TkxDataInspector* inspector = GetInspector(); inspector && inspector->GetActiveItem() == this) {
        if (TWinControl* editor = inspector->GetCurrentCustomEdit(); editor && editor == FCustomControl) {
            editor->SetText(S);
        } else if (inspector->UseDefaultEditor(inspector->GetRow())) {
            if (TInplaceEdit* inplace = inspector->GetInplaceEditor()) inplace->SetText(S);
        }
    }
    // Compares stored values, so a different spelling of the same choice raises no event. The
    // notice comes last, when item and editor already hold their new text.
    if (FEditText != old) DoItemTextChanged();
}

void TkxInspectorItem::DoItemTextChanged() {
    TkxDataInspector* inspector = GetInspector();
    if (!inspector) throw EInvalidCast(u"Invalid class typecast");
    // The item's own handler runs before the inspector's. FEditText is read again for the second
    // call, so a change made by the handler reaches the inspector.
    if (OnItemChanged) OnItemChanged(inspector, this, FEditText);
    inspector->DoItemChanged(this, FEditText);
}

Boolean TkxInspectorItem::GetChecked() {
    TStrings* lines = FPickList->GetItems();
    // The first line of the pick list is the checked value, so an empty list cannot be checked.
    // With lines "Y" and "N", "Y" means checked and other values mean unchecked. A bound field
    // takes precedence over the item's own text.
    if (lines->GetCount() < 1) return false;
    TField* field = GetField();
    const String value = field ? field->GetEditText() : FEditText;
    return value == lines->GetStrings(0);
}

void TkxInspectorItem::SetChecked(Boolean Value) {
    TStrings* lines = FPickList->GetItems();
    if (lines->GetCount() < 2) return;
    const String text = lines->GetStrings(Value ? 0 : 1);
    if (TField* field = GetField()) {
        TkxDataInspector* inspector = GetInspector();
        // The inspector has to allow editing before the field is written; if it refuses, neither
        // the field nor the item changes.
        if (!inspector || !inspector->CanEditModify()) return;
        field->SetEditText(text);
        // Read back from the field, so the item holds the text as the field presents it after the
        // assignment.
        FEditText = field->GetEditText();
        return;
    }
    FEditText = text;
}

// Pick list lines call for the combo box unless they serve as checkbox values. A button handler
// calls for it in either case, even with an empty list, because the button needs a place to
// appear.
Boolean TkxInspectorItem::UseDefaultComboBox() const {
    return (!FPickList->GetDisplayAsCheckbox() && FPickList->GetItems()->GetCount() > 0) ||
           static_cast<bool>(OnEditButtonClick);
}

// ---- published

VELMORA_PUBLISHED(TkxInspectorPickList) {
    using Self = TkxInspectorPickList;
    r.Property(u"Items", &Self::GetItems, &Self::SetItems);
    // A value equal to its declared default is left out when streaming. The default given here
    // must therefore match what a new object starts with, or that value would come back different
    // after loading.
    r.Property(u"MapList", &Self::GetMapList, &Self::SetMapList).Default(false);
    r.Property(u"Style", &Self::GetStyle, &Self::SetStyle).Default(csDropDown);
    r.Property(u"ShowMatchText", &Self::GetShowMatchText, &Self::SetShowMatchText).Default(true);
    r.Property(u"AllowClearKey", &Self::GetAllowClearKey, &Self::SetAllowClearKey).Default(false);
    r.Property(u"ButtonStyle", &Self::GetButtonStyle, &Self::SetButtonStyle).Default(cbsDownArrow);
    r.Property(u"DisplayAsCheckbox", &Self::GetDisplayAsCheckbox, &Self::SetDisplayAsCheckbox).Default(false);
    r.Property(u"ButtonGlyph", &Self::GetButtonGlyph, &Self::SetButtonGlyph);
    r.Property(u"ButtonWidth", &Self::GetButtonWidth, &Self::SetButtonWidth).Default(0);
}

VELMORA_PUBLISHED(TkxInspectorItem) {
    using Self = TkxInspectorItem;
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    r.Property(u"DataField", &Self::GetDataField, &Self::SetDataField);
    r.Property(u"Caption", &Self::GetCaption, &Self::SetCaption);
    r.Property(u"CellHeight", &Self::GetCellHeight, &Self::SetCellHeight).Default(0);
    r.Property(u"EditText", &Self::GetEditText, &Self::SetEditText);
    r.Property(u"Alignment", &Self::GetAlignment, &Self::SetAlignment).Default(taLeftJustify);
    r.Property(u"ReadOnly", &Self::GetReadOnly, &Self::SetReadOnly).Default(false);
    r.Property(u"CustomControl", &Self::GetCustomControl, &Self::SetCustomControl);
    r.Property(u"CustomControlAlwaysPaints", &Self::GetCustomControlAlwaysPaints,
               &Self::SetCustomControlAlwaysPaints)
        .Default(true);
    r.Property(u"CustomControlHighlight", &Self::GetCustomControlHighlight, &Self::SetCustomControlHighlight)
        .Default(false);
    r.Property(u"Expanded", &Self::GetExpanded, &Self::SetExpanded).Default(false);
    r.Property(u"PickList", &Self::GetPickList, &Self::SetPickList);
    r.Property(u"Picture", &Self::GetPicture, &Self::SetPicture);
    r.Property(u"RegexMask", &Self::GetRegexMask, &Self::SetRegexMask);
    r.Property(u"Resizeable", &Self::GetResizeable, &Self::SetResizeable).Default(false);
    // The nested collection is itself a property of the item, so writing one item writes the
    // branch below it.
    r.Property(u"Items", &Self::GetItems, &Self::SetItems);
    r.Property(u"Visible", &Self::GetVisible, &Self::SetVisible).Default(true);
    r.Property(u"Tag", &Self::GetTag, &Self::SetTag).Default(0);
    r.Property(u"TagString", &Self::GetTagString, &Self::SetTagString);
    r.Property(u"TabStop", &Self::GetTabStop, &Self::SetTabStop).Default(true);
    // The default is a set with one option in it, so an item whose options are all cleared differs
    // from it and is stored.
    r.Property(u"Options", &Self::GetOptions, &Self::SetOptions).Default(TkxInspectorItemOptions{iioAutoDateTimePicker});
    // No declared default: always stored.
    r.Property(u"WordWrap", &Self::GetWordWrap, &Self::SetWordWrap);
    r.Property(u"DisableDefaultEditor", &Self::GetDisableDefaultEditor, &Self::SetDisableDefaultEditor)
        .Default(false);
    r.Property(u"Enabled", &Self::GetEnabled, &Self::SetEnabled).Default(true);
    r.Event(u"OnItemChanged", &Self::OnItemChanged);
    r.Event(u"OnEditButtonClick", &Self::OnEditButtonClick);
    r.Event(u"OnCanShowCustomControl", &Self::OnCanShowCustomControl);
}

VELMORA_PUBLISHED(TkxInspectorCollection) {}

VELMORA_PUBLISHED(TkxCollectionStreamComponent) {
    using Self = TkxCollectionStreamComponent;
    // The single property that carries the tree: SaveToStream and LoadFromStream write and read
    // the helper, and the items travel through it.
    r.Property(u"Items", &Self::GetItems, &Self::SetItems);
}

} // namespace velmora

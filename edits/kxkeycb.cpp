/*
 * Offers the sort orders of a dataset in a drop-down and keeps the two in step. The data link
 * reports activation and data changes: activation rebuilds the list through InitCombo, while a
 * data change goes to RefreshDisplay, which normally keeps the entries and just selects the one
 * matching the dataset's present index. A choice by the user travels the other way, through
 * Change, which sets the dataset's index from the entry text. Since entries are matched by text,
 * InitComboWithGrid and Change must build labels and the " - Desc" suffix identically. Depending
 * on the dataset and the two ShowAll flags, entries are field labels or index names.
 */
#include "edits/kxkeycb.h"
#include "platform/classes/publishing.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxstr.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlpublish_look.h"
#include "platform/controls/dialogs.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/windows/caret.h"

namespace velmora {

namespace {

const String kBindingRefused = u"DataSource must point to a dataset containing index information.";
const String kQueryTable = u"TkxKeyCombo: DataSet cannot be a TkxTable using a Query.";
const String kNoIndexes = u"TkxKeyCombo: Virtual DataSet does not have index information available.";

void Warn(const String& Text) { MessageDlg(Text, mtWarning, {mbOK}, 0); }

// Tildes in the display label become spaces, so "Order~No" is listed as "Order No". Both filling
// and lookup go through here, which keeps their texts comparable.
String Label(TField* Field) {
    String s = Field->GetDisplayLabel();
    for (Char& c : s)
        if (c == u'~') c = u' ';
    return s;
}

// Field lists are separated by semicolons: "CustNo;Date" gives "CustNo", and a list without a
// semicolon is returned whole, also when it is empty.
String FirstField(const String& Fields) {
    const auto semi = Fields.find(u';');
    return semi == String::npos ? Fields : Fields.substr(0, semi);
}

Boolean IsBDETable(TDataSet* DataSet) { return kxIsClass(DataSet, u"TTable"); }

} // namespace

void TkxKeyDataLink::ActiveChanged() { FkxKeyCombo->LinkActive(GetActive()); }
void TkxKeyDataLink::DataSetChanged() { FkxKeyCombo->DataChanged(); }

TkxKeyCombo::TkxKeyCombo(TComponent* AOwner)
    : TkxDBCustomComboBox(AOwner), FDataLink(std::make_unique<TkxKeyDataLink>(this)) {
    // Element 0 is raised by Change while it sets the index field names, and DataChanged does
    // nothing as long as it is true.
    Patch = VarArrayCreate({0, 1}, varVariant);
    Patch.PutElement({0}, Variant(false));
    Patch.PutElement({1}, Variant(false));
    SetStyle(csDropDownList);
}

// The link calls back into this combo, so it is detached while the combo's members still exist.
TkxKeyCombo::~TkxKeyCombo() { FDataLink->SetDataSource(nullptr); }

TDataSource* TkxKeyCombo::GetKeySource() const { return FDataLink->GetDataSource(); }

// Decides whether the list is built from the dataset's fields instead of its index definitions.
// ShowAllFields forces this for other dataset classes too, but callers test IsBDETable first, so a
// BDE table keeps using its indexes. The two ADO classes qualify depending on their
// CursorLocation, read by name.
Boolean TkxKeyCombo::UseAllFields(TDataSet* DataSet) {
    if (!DataSet) return false;
    if (kxIsClass(DataSet, u"TUniTable") || kxIsClass(DataSet, u"TClientDataSet") || FShowAllFields) return true;
    if (kxIsClass(DataSet, u"TADOTable") || kxIsClass(DataSet, u"TADODataSet")) {
        PPropInfo info = GetPropInfo(DataSet, u"CursorLocation");
        return info && GetOrdProp(DataSet, info) == 1;
    }
    return false;
}

void TkxKeyCombo::SetKeySource(TDataSource* Value) {
    TDataSet* ds = Value ? Value->GetDataSet() : nullptr;
    TIndexDefs* defs = nullptr;
    // A dataset that is neither a BDE table nor listed by fields must supply index definitions;
    // otherwise the old source stays bound. A null source, or one without a dataset yet, is
    // accepted.
    if (Value && ds && !IsBDETable(ds) && !UseAllFields(ds) && !kxGetIndexDefs(ds, defs)) {
        Warn(kBindingRefused);
        return;
    }
    FDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
    // Fills the list at once when the new source is already active, without depending on the link
    // to report it.
    LinkActive(FDataLink->GetActive());
}

void TkxKeyCombo::SetShowAllIndexes(Boolean Value) {
    FShowAllIndexes = Value;
    if (GetKeySource()) InitCombo();
}

void TkxKeyCombo::SetShowAllFields(Boolean Value) {
    FShowAllFields = Value;
    if (GetKeySource()) InitCombo();
}

// The entry text for an index with an empty name. Change translates this text back to an empty
// IndexName, so both directions must use this method.
String TkxKeyCombo::GetPrimaryName() const { return FPrimaryKeyName.empty() ? String(u"PrimaryKey") : FPrimaryKeyName; }

// Deactivation leaves the entries and the selection as they are.
void TkxKeyCombo::LinkActive(Boolean Active) {
    if (Active) InitCombo();
}

void TkxKeyCombo::InitCombo() { InitComboWithGrid(nullptr); }

// FRefreshing tells InitComboWithGrid to keep the entries where it can. It must be cleared on the
// exception path too, or later InitCombo calls would stop rebuilding the list.
void TkxKeyCombo::RefreshDisplay() {
    FRefreshing = true;
    try {
        InitComboWithGrid(nullptr);
    } catch (...) {
        FRefreshing = false;
        throw;
    }
    FRefreshing = false;
}

void TkxKeyCombo::DataChanged() {
    if (Patch[0].AsBoolean() == true) return;
    // Edits and inserts also change data but not the choice of index, so the display is refreshed
    // in browse state alone, and not before the window exists.
    if (!HandleAllocated() || !GetKeySource() || GetKeySource()->GetState() != dsBrowse) return;
    RefreshDisplay();
}

// With a Selected list, membership in it decides and the field's own Visible is ignored. Without
// one, the field must exist and be visible.
Boolean TkxKeyCombo::Visible(TDataSet* DataSet, const String& FieldName, TStrings* Selected) {
    if (Selected) {
        Integer index = -1;
        return kxFindSelected(Selected, FieldName, index);
    }
    TField* f = DataSet->FindField(FieldName);
    return f && f->GetVisible();
}

void TkxKeyCombo::InitComboWithGrid(TControl* Grid) {
    TDataSource* source = GetKeySource();
    TDataSet* ds = source ? source->GetDataSet() : nullptr;
    if (!ds) return;
    // The grid's Selected list, read by name: the fields that grid shows.
    TStrings* selected = nullptr;
    // The method is preferred to the property. A result of another type casts to null, and Visible
    // then falls back to the fields' own setting.
    if (PMethodInfo m = Grid ? GetExtendedMethodInfo(Grid, u"GetSelectedFields") : nullptr)
        selected = dynamic_cast<TStrings*>(InvokeMethodObject(Grid, m, {}));
    else if (Grid && GetPropInfo(Grid, u"Selected"))
        selected = dynamic_cast<TStrings*>(GetObjectProp(Grid, u"Selected"));
    TStrings* items = GetItems();
    TIndexDefs* defs = nullptr;
    if (IsBDETable(ds)) {
        if (kxIsTableQuery(ds)) {
            Warn(kQueryTable);
            return;
        }
        kxGetIndexDefs(ds, defs);
    } else if (UseAllFields(ds)) {
        // A refresh skips the filling and goes straight to selecting the current entry.
        if (!FRefreshing) {
            items->Clear();
            for (Integer i = 0; i < ds->GetFieldCount(); ++i) {
                TField* f = ds->GetFields()->GetFields(i);
                if (!kxValidFilterableFieldType(f->GetDataType()) || f->GetLookup() || f->GetCalculated()) continue;
                // In this mode ShowAllIndexes has another effect: it also lists fields that are
                // not visible.
                if (Visible(ds, f->GetFieldName(), selected) || FShowAllIndexes) items->Add(Label(f));
            }
        }
        // The leading field determines the selection: IndexFieldNames "CustNo;Date" selects the
        // label of CustNo. An empty list of names, or a label not among the entries, gives -1,
        // which is no selection.
        const String names = GetStrProp(ds, u"IndexFieldNames");
        const String first = FirstField(names);
        TField* f = ds->FindField(first);
        const Integer at = first.empty() ? -1 : items->IndexOf(f ? Label(f) : first);
        if (GetItemIndex() != at) SetItemIndex(at);
        return;
    } else if (!kxGetIndexDefs(ds, defs)) {
        return;
    }
    if (!defs) return;
    // A dataset linked to a master source leaves the entries and the selection untouched.
    if (GetObjectProp(ds, u"MasterSource")) return;
    // Outside a refresh the list is rebuilt. During one, it is rebuilt if an entry no longer leads
    // back to a field name, as can happen after a display label changed. Index names are not field
    // titles, so ShowAllIndexes skips that check.
    Boolean rebuild = !FRefreshing;
    if (FRefreshing && !FShowAllIndexes)
        for (Integer i = 0; i < items->GetCount() && !rebuild; ++i)
            rebuild = kxGetFieldNameFromTitle(ds, items->Get(i)).empty();
    if (rebuild) {
        FRefreshing = false;
        items->Clear();
        defs->Update();
    }
    const String indexFieldNames = GetStrProp(ds, u"IndexFieldNames");
    const String indexName = GetStrProp(ds, u"IndexName");
    if (FShowAllIndexes) {
        if (rebuild)
            for (Integer i = 0; i < defs->GetCount(); ++i)
                items->Add(defs->GetItems(i)->GetName().empty() ? GetPrimaryName() : defs->GetItems(i)->GetName());
        // An empty IndexName stands for the primary index, which is listed under its substitute
        // name.
        const Integer at = items->IndexOf(indexName.empty() ? GetPrimaryName() : indexName);
        if (GetItemIndex() != at) SetItemIndex(at);
        return;
    }
    String current;
    Boolean descending = false;
    for (Integer i = 0; i < defs->GetCount(); ++i) {
        TIndexDef* def = defs->GetItems(i);
        const String first = FirstField(def->GetFields());
        if (!kxDataSetIsValidField(ds, first) || !Visible(ds, first, selected)) continue;
        TField* f = ds->FindField(first);
        const String label = f ? Label(f) : String();
        if (label.empty()) continue;
        const Boolean desc = def->GetOptions().Contains(ixDescending);
        // IndexFieldNames takes precedence and is compared with the whole field list of the index,
        // not just its first field. Otherwise names are compared, so an empty IndexName matches
        // the unnamed primary index.
        const Boolean isCurrent = !indexFieldNames.empty() ? kxEqualStr(indexFieldNames, def->GetFields())
                                                           : kxEqualStr(def->GetName(), indexName);
        if (isCurrent) {
            current = label;
            descending = desc;
        }
        const String entry = desc ? label + u" - Desc" : label;
        // Indexes on "Name" and "Name;City" both yield "Name", which is added once; a descending
        // index on Name gets its own entry, "Name - Desc".
        if (rebuild && items->IndexOf(entry) < 0) items->Add(entry);
    }
    // If no listed index is current, the label stays empty and matches nothing added above,
    // because empty labels were skipped; the selection becomes -1.
    Integer at = -1;
    for (Integer i = 0; i < items->GetCount(); ++i) {
        if (!descending && kxEqualStr(items->Get(i), current)) at = i;
        if (descending && items->Get(i) == current + u" - Desc") at = i;
    }
    if (GetItemIndex() != at) SetItemIndex(at);
}

// Applies the chosen entry to the dataset, then runs the inherited Change. Without an active
// dataset just the inherited part runs.
void TkxKeyCombo::Change() {
    TDataSource* source = GetKeySource();
    TDataSet* ds = source ? source->GetDataSet() : nullptr;
    if (!ds || !ds->GetActive()) {
        TkxDBCustomComboBox::Change();
        return;
    }
    // The text is copied first, because changing the index can refresh the combo while this method
    // is still running.
    String t = GetText();
    TIndexDefs* defs = nullptr;
    if (IsBDETable(ds)) {
        if (kxIsTableQuery(ds)) {
            Warn(kQueryTable);
            return;
        }
        kxGetIndexDefs(ds, defs);
    } else {
        if (UseAllFields(ds) && !t.empty()) {
            // Setting the field names makes the dataset report a change; the flag keeps
            // DataChanged from refreshing the combo in the middle of it. It is lowered on failure
            // as well, or the combo would stop following the dataset.
            Patch.PutElement({0}, Variant(true));
            try {
                kxSetIndexFieldNames(ds, kxGetFieldNameFromTitle(ds, t));
            } catch (...) {
                Patch.PutElement({0}, Variant(false));
                throw;
            }
            Patch.PutElement({0}, Variant(false));
        }
        // Reached with an empty text too: the dataset's order is then left alone, but the
        // inherited Change still runs.
        if (UseAllFields(ds)) {
            TkxDBCustomComboBox::Change();
            return;
        }
        if (!kxGetIndexDefs(ds, defs)) {
            Warn(kNoIndexes);
            TkxDBCustomComboBox::Change();
            return;
        }
    }
    if (defs && FShowAllIndexes) {
        if (t == GetPrimaryName()) t.clear();
        SetStrProp(ds, u"IndexName", t);
    } else if (defs) {
        defs->Update();
        TIndexDef* chosen = nullptr;
        // Several indexes can share one label, so three passes rank them: case-insensitive ones
        // first, then those on a single field, then the rest. For "Name" with case-sensitive
        // indexes on "Name;City" and "Name", pass 1 finds nothing and pass 2 takes the second.
        // Within a pass the first definition wins.
        for (Integer pass = 1; pass <= 3 && !chosen; ++pass) {
            for (Integer i = 0; i < defs->GetCount() && !chosen; ++i) {
                TIndexDef* def = defs->GetItems(i);
                const String first = FirstField(def->GetFields());
                if (!kxDataSetIsValidField(ds, first)) continue;
                if (pass == 1 && !def->GetOptions().Contains(ixCaseInsensitive)) continue;
                if (pass == 2 && def->GetFields() != first) continue;
                TField* f = ds->FindField(first);
                if (!f) continue;
                const String label = Label(f) + (def->GetOptions().Contains(ixDescending) ? u" - Desc" : u"");
                if (label == t) chosen = def;
            }
        }
        if (chosen) {
            if (kxIsClass(ds, u"TBDEDataSet"))
                kxTableChangeIndex(ds, chosen);
            else
                SetStrProp(ds, u"IndexName", chosen->GetName());
            // Switching the index may have moved the selection through the data link, so the entry
            // the user chose is looked up by its text and selected again.
            const Integer at = GetItems()->IndexOf(t);
            if (at >= 0 && GetItemIndex() != at) SetItemIndex(at);
        }
    }
    TkxDBCustomComboBox::Change();
}

// The match text is switched on before the list opens and off again in CloseUp.
void TkxKeyCombo::DropDown() {
    SetShowMatchText(true);
    TkxDBCustomComboBox::DropDown();
}

void TkxKeyCombo::CloseUp(Boolean Select) {
    TControlGuard alive(this);
    TkxDBCustomComboBox::CloseUp(Select);
    // Handlers run by the inherited CloseUp may destroy the combo; after that no member may be
    // touched.
    if (!alive) return;
    SetShowMatchText(false);
    if (GetStyle() == csDropDownList && HandleAllocated()) HideCaret(GetHandle());
    if (OnCloseUp) OnCloseUp(this, Select);
}

// Answers the FreeNotification request made in SetKeySource: when the bound source is destroyed,
// the link lets go of it and keeps no dangling pointer.
void TkxKeyCombo::Notification(TComponent* AComponent, TOperation Operation) {
    TkxDBCustomComboBox::Notification(AComponent, Operation);
    if (Operation == opRemove && FDataLink && AComponent == FDataLink->GetDataSource()) FDataLink->SetDataSource(nullptr);
}

// The names given here are the ones by which properties and events are found at run time. Style
// carries no default, since the constructor sets it to csDropDownList.
VELMORA_PUBLISHED(TkxKeyCombo) {
    using Self = TkxKeyCombo;
    r.Property(u"DataSource", &Self::GetKeySource, &Self::SetKeySource);
    r.Property(u"ShowAllIndexes", &Self::GetShowAllIndexes, &Self::SetShowAllIndexes).Default(false);
    r.Property(u"PrimaryKeyName", &Self::GetPrimaryKeyName, &Self::SetPrimaryKeyName);
    r.Property(u"DisableThemes", &Self::GetDisableThemes, &Self::SetDisableThemes).Default(false);
    r.Property(u"Frame", &Self::GetFrame, &Self::SetFrame);
    r.Property(u"Controller", &Self::GetController, &Self::SetController);
    r.Property(u"ButtonEffects", &Self::GetButtonEffects, &Self::SetButtonEffects);
    r.Property(u"ButtonWidth", &Self::GetButtonWidth, &Self::SetButtonWidth).Default(0);
    r.Property(u"ButtonGlyph", &Self::GetButtonGlyph, &Self::SetButtonGlyph).Stored(&Self::IsButtonGlyphStored);
    r.Property(u"ButtonStyle", &Self::GetButtonStyle, &Self::SetButtonStyle).Default(cbsDownArrow);
    r.Property(u"Style", &Self::GetStyle, &Self::SetStyle);
    r.Property(u"Sorted", &Self::GetSorted, &Self::SetSorted);
    r.Property(u"DropDownCount", &Self::GetDropDownCount, &Self::SetDropDownCount);
    r.Property(u"ItemHeight", &Self::GetItemHeight, &Self::SetItemHeight);
    r.Property(u"Text", &Self::GetText, &Self::SetText);
    r.Property(u"MaxLength", &Self::GetMaxLength, &Self::SetMaxLength).Default(0);
    // The platform's appearance, layout and focus members; only these, as the
    // key combo shows no edit text of its own to align, select or hint.
    r.Property(u"Anchors", &Self::GetAnchors, &Self::SetAnchors).Default(TAnchors{akLeft, akTop});
    r.Property(u"Constraints", &Self::GetConstraints, &Self::SetConstraints);
    r.Property(u"AutoSize", &Self::GetAutoSize, &Self::SetAutoSize).Default(true);
    r.Property(u"BorderStyle", &Self::GetBorderStyle, &Self::SetBorderStyle).Default(bsSingle);
    r.Property(u"Color", &Self::GetColor, &Self::SetColor).Type(TypeInfoColor()).Stored(&Self::IsColorStored);
    controlpublish::Ctl3D(r);
    r.Property(u"Enabled", &Self::GetEnabled, &Self::SetEnabled).Default(true);
    r.Property(u"Font", &Self::GetFont, &Self::SetFont).Stored(&Self::IsFontStored);
    r.Property(u"ParentColor", &Self::GetParentColor, &Self::SetParentColor).Default(false);
    r.Property(u"ParentFont", &Self::GetParentFont, &Self::SetParentFont).Default(true);
    r.Property(u"ParentShowHint", &Self::GetParentShowHint, &Self::SetParentShowHint).Default(true);
    r.Property(u"PopupMenu", &Self::GetPopupMenu, &Self::SetPopupMenu);
    r.Property(u"ShowHint", &Self::GetShowHint, &Self::SetShowHint).Stored(&Self::IsShowHintStored);
    r.Property(u"TabOrder", &Self::GetTabOrder, &Self::SetTabOrder).Default(TTabOrder(-1));
    r.Property(u"TabStop", &Self::GetTabStop, &Self::SetTabStop).Default(true);
    r.Property(u"Visible", &Self::GetVisible, &Self::SetVisible).Default(true);
    r.Property(u"DragCursor", &Self::GetDragCursor, &Self::SetDragCursor).Type(TypeInfoCursor()).Default(crDrag);
    r.Property(u"DragKind", &Self::GetDragKind, &Self::SetDragKind).Default(dkDrag);
    r.Property(u"DragMode", &Self::GetDragMode, &Self::SetDragMode).Default(dmManual);
    r.Event(u"OnChange", &Self::OnChange);
    r.Event(u"OnClick", &Self::OnClick);
    r.Event(u"OnCloseUp", &Self::OnCloseUp);
    r.Event(u"OnDblClick", &Self::OnDblClick);
    r.Event(u"OnDragDrop", &Self::OnDragDrop);
    r.Event(u"OnDragOver", &Self::OnDragOver);
    r.Event(u"OnDrawItem", &Self::OnDrawItem);
    r.Event(u"OnDropDown", &Self::OnDropDown);
    r.Event(u"OnEndDrag", &Self::OnEndDrag);
    r.Event(u"OnEnter", &Self::OnEnter);
    r.Event(u"OnExit", &Self::OnExit);
    r.Event(u"OnKeyDown", &Self::OnKeyDown);
    r.Event(u"OnKeyPress", &Self::OnKeyPress);
    r.Event(u"OnKeyUp", &Self::OnKeyUp);
    r.Event(u"OnMeasureItem", &Self::OnMeasureItem);
}

// Registers the class at start-up so that it can be found by its name.
VELMORA_INITIALIZATION(kxkeycb, 1130) { RegisterClasses({TkxKeyCombo::StaticClass()}); }

} // namespace velmora

// The lookup list: sources and their checks, field resolution, the value
// and its display text, the lookup of the edited value, highlighting, keys
// and mouse; then the popup grid's window and the drop-down button.
#include "lookup/kxdblooklist.h"

#include "foundation/kxcommon.h"
#include "foundation/kxframe.h"
#include "foundation/kxstr.h"
#include "lookup/kxdblook.h"
#include "platform/classes/publishing.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/input.h"
#include "platform/windows/messages.h"
#include "platform/windows/paint.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/timers.h"
#include "platform/windows/window.h"
#include "platform/windows/focus.h"
#include "platform/windows/scrollbars.h"

#include <vector>

namespace velmora {

namespace {

// A variable the dataset does not answer reads as Null or as unassigned.
Boolean NoAnswer(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V); }

const Char* const SDuplicateSources = u"Unable to use duplicate DataSource and LookupSource";
const Char* const SNotADataSet = u"LookupSource must be connected to a TDataSet component";

// The ";"-separated names of S, empty names skipped at the end.
std::vector<String> Names(const String& S) {
    // Empty names in the middle stay in the result, because InitFields and DoLookup pair names by
    // position and a dropped entry would shift the pairs after it.
    std::vector<String> out;
    Integer pos = 1;
    while (pos > 0 && pos <= Integer(S.size())) out.push_back(strGetToken(S, u";", pos));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// A field that was not found reads as an empty string, so callers may pass an unresolved field
// pointer directly.
String FieldText(TField* F) { return F ? F->GetAsString() : String(); }

} // namespace

VELMORA_PUBLISHED(TkxDBLookupList) {
    using Self = TkxDBLookupList;
    r.Property(u"Selected", &Self::getSelectedFields, &Self::setSelectedFields);
    r.Property(u"LookupTable", &Self::GetLookupTable, &Self::SetLookupTable);
    r.Property(u"DataField", &Self::GetDataField, &Self::SetDataField);
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    r.Property(u"LookupField", &Self::GetLookupField, &Self::SetLookupField);
    r.Property(u"Options", &Self::GetOptions, &Self::SetOptions).Default(TkxDBLookupListOptions{});
    // OnClick is stored in FOnListClick and fired by ListClick, that is, when a record is taken by
    // key or mouse.
    r.Event(u"OnClick", &Self::FOnListClick);
    r.Property(u"ReadOnly", &Self::GetReadOnly, &Self::SetReadOnly).Default(false);
    r.Property(u"Align", &Self::GetAlign, &Self::SetAlign).Default(alNone);
    r.Property(u"Anchors", &Self::GetAnchors, &Self::SetAnchors).Default(TAnchors{akLeft, akTop});
    r.Property(u"BorderStyle", &Self::GetBorderStyle, &Self::SetBorderStyle).Default(bsSingle);
    r.Property(u"Color", &Self::GetColor, &Self::SetColor).Type(TypeInfoColor()).Default(clWindow);
    r.Property(u"Constraints", &Self::GetConstraints, &Self::SetConstraints);
    r.Property(u"Ctl3D", &Self::GetCtl3D, &Self::SetCtl3D).Stored(&Self::IsCtl3DStored);
    r.Property(u"DragCursor", &Self::GetDragCursor, &Self::SetDragCursor).Type(TypeInfoCursor()).Default(crDrag);
    r.Property(u"DragMode", &Self::GetDragMode, &Self::SetDragMode).Default(dmManual);
    r.Property(u"Enabled", &Self::GetEnabled, &Self::SetEnabled).Default(true);
    r.Property(u"Font", &Self::GetFont, &Self::SetFont).Stored(&Self::IsOwnFont);
    r.Property(u"ParentColor", &Self::GetParentColor, &Self::SetParentColor).Default(false);
    r.Property(u"ParentCtl3D", &Self::GetParentCtl3D, &Self::SetParentCtl3D).Default(true);
    r.Property(u"ParentFont", &Self::GetParentFont, &Self::SetParentFont).Default(true);
    r.Property(u"ParentShowHint", &Self::GetParentShowHint, &Self::SetParentShowHint).Default(true);
    r.Property(u"PopupMenu", &Self::GetPopupMenu, &Self::SetPopupMenu);
    r.Property(u"ShowHint", &Self::GetShowHint, &Self::SetShowHint).Stored(&Self::IsShowHintStored);
    r.Property(u"TabOrder", &Self::GetTabOrder, &Self::SetTabOrder).Default(TTabOrder(-1));
    r.Property(u"TabStop", &Self::GetTabStop, &Self::SetTabStop).Default(true);
    r.Property(u"Visible", &Self::GetVisible, &Self::SetVisible).Default(true);
    r.Event(u"OnDblClick", &Self::OnDblClick);
    r.Event(u"OnDragDrop", &Self::OnDragDrop);
    r.Event(u"OnDragOver", &Self::OnDragOver);
    r.Event(u"OnEndDrag", &Self::OnEndDrag);
    r.Event(u"OnEnter", &Self::OnEnter);
    r.Event(u"OnExit", &Self::OnExit);
    r.Event(u"OnKeyDown", &Self::OnKeyDown);
    r.Event(u"OnKeyPress", &Self::OnKeyPress);
    r.Event(u"OnKeyUp", &Self::OnKeyUp);
}

VELMORA_MESSAGES(TkxDBLookupList) {
    m.On(WM_SIZE, &TkxDBLookupList::WMSize);
    m.On(WM_VSCROLL, &TkxDBLookupList::WMVScroll);
    m.On(CM_ENTER, &TkxDBLookupList::CMEnter);
    m.On(CM_EXIT, &TkxDBLookupList::CMExit);
}

// ---- construction

TkxDBLookupList::TkxDBLookupList(TComponent* AOwner, TkxDBCustomLookupCombo* ACombo)
    : TkxCustomDBGrid(AOwner), FCombo(ACombo), FFieldLink(std::make_unique<TFieldDataLink>()) {
    // The link's callbacks hold a bare pointer to this list. The destructor has to clear them
    // before it frees the link.
    FFieldLink->SetControl(this);
    FFieldLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
    FFieldLink->OnEditingChange = [this](TObject* Sender) { EditingChange(Sender); };
    FFieldLink->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
    FFieldLink->OnActiveChange = [this](TObject* Sender) { FieldLinkActive(Sender); };
    FTitleOffset = 0;
    FInCellSelect = false;
    // Column widths stay the list's own: they are not written into Selected.
    FUpdateFields = false;
    FValue.clear();
    FValue2.clear();
    FValue3.clear();
    FDisplayValue.clear();
    FLookupField.clear();
    // FHiliteRow counts data rows from 0 without the title row; -1 means that no visible row is
    // highlighted.
    FHiliteRow = -1;
    // The qualified call reaches the grid's own option set. The list's SetOptions takes a
    // different set and translates it into this one.
    TkxCustomDBGrid::SetOptions({dgRowSelect, dgRowLinesDisableFixed});
    SetFixedCols(0);
    SetFixedRows(0);
    SetWidth(121);
    SetHeight(97);
    // The list creates and owns its lookup source; setting LookupTable only puts a dataset into
    // it. This call runs SharesEditedData and NewLayout, so it has to come after FFieldLink is
    // built and the value members are cleared.
    SetLookupSource(new TDataSource(this));
    lookupFieldCount = 0;
}

// The callbacks go first, so that nothing the links do while being freed can call into a list that
// is partly destroyed.
TkxDBLookupList::~TkxDBLookupList() {
    FFieldLink->OnDataChange = nullptr;
    FFieldLink->OnActiveChange = nullptr;
    FFieldLink->OnUpdateData = nullptr;
    FFieldLink->OnEditingChange = nullptr;
    FFieldLink.reset();
    if (FNavigatorLink) FNavigatorLink->OnDataChange = nullptr;
    FNavigatorLink.reset();
}

// The value is read again once the window exists, because DoLookup finds nothing without a window
// handle.
void TkxDBLookupList::CreateWnd() {
    TkxCustomDBGrid::CreateWnd();
    DataChange(this);
}

// DataChange does nothing while csLoading is set, so the edited field's value is fetched here,
// after the properties have been streamed in.
void TkxDBLookupList::Loaded() {
    TkxCustomDBGrid::Loaded();
    DataChange(this);
}

// Detaches the edited source when it is freed elsewhere. The notice arrives because SetDataSource
// registered this list with FreeNotification. The FFieldLink test covers a notice that comes while
// there is no link.
void TkxDBLookupList::Notification(TComponent* AComponent, TOperation Operation) {
    TkxCustomDBGrid::Notification(AComponent, Operation);
    if (Operation == opRemove && FFieldLink && AComponent == FFieldLink->GetDataSource()) SetDataSource(nullptr);
}

// Gives the combo to the methods that search or take a record, and throws instead of returning
// null, so they use the result unchecked. The cast succeeds only for a fully typed popup grid:
// while this base constructor runs, the object is not yet a TkxPopupGrid and the call would throw.
TkxDBCustomLookupCombo* TkxDBLookupList::Combo() const {
    auto* popup = dynamic_cast<const TkxPopupGrid*>(this);
    if (!popup || !FCombo) throw EInvalidCast(u"Invalid class typecast");
    return FCombo;
}

// ---- options

void TkxDBLookupList::SetOptions(TkxDBLookupListOptions Value) {
    if (Value == FOptions) return;
    FOptions = Value;
    // FTitleOffset is 0 or 1 and turns a data row into a grid row: with titles shown, data row 3
    // is grid row 4. It has to change together with dgTitles, or highlighting and clicks would be
    // off by one row.
    FTitleOffset = 0;
    // Row selection and the fixed-line option are put back on every change, whatever options the
    // caller chose.
    TkxDBGridOptions go{dgRowSelect, dgRowLinesDisableFixed};
    if (Value.Contains(loColLines)) go.Include(dgColLines);
    if (Value.Contains(loRowLines)) go.Include(dgRowLines);
    if (Value.Contains(loTitles)) {
        go.Include(dgTitles);
        FTitleOffset = 1;
    }
    TkxCustomDBGrid::SetOptions(go);
}

// ---- sources

TDataSet* TkxDBLookupList::GetLookupTable() const {
    return GetLookupSource() ? GetLookupSource()->GetDataSet() : nullptr;
}

TDataSource* TkxDBLookupList::GetDataSource() const { return FFieldLink ? FFieldLink->GetDataSource() : nullptr; }

void TkxDBLookupList::SetDataSource(TDataSource* Value) {
    TDataSource* lookup = GetLookupSource();
    // Two different sources on one dataset are refused just like one shared source. A lookup moves
    // the lookup dataset's current record, and on the same dataset that would move the edited
    // record.
    if (Value && (Value == lookup || (Value->GetDataSet() && lookup && Value->GetDataSet() == lookup->GetDataSet())))
        throw EInvalidOperation(SDuplicateSources);
    // The old source is released before the link moves to the new one, so the list no longer waits
    // for the removal of a source it does not use.
    if (TDataSource* old = FFieldLink->GetDataSource()) old->RemoveFreeNotification(this);
    FFieldLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
}

// Tells whether a proposed lookup source or dataset is already in use as edited data. Either
// argument may be null, which skips its test; SetLookupTable passes no source and compares
// datasets alone.
Boolean TkxDBLookupList::SharesEditedData(TDataSource* Source, TDataSet* DataSet) const {
    // The edited data is the list's own field link's and, for a popup grid,
    // its combo's: the combo binds its own link, which the list's checks
    // must see too, or a lookup table equal to the edited dataset would get
    // in and only fail later, half set.
    TDataSource* own[2] = {FFieldLink->GetDataSource(), FCombo ? FCombo->GetDataSource() : nullptr};
    for (TDataSource* o : own) {
        if (!o) continue;
        if (Source && Source == o) return true;
        if (DataSet && DataSet == o->GetDataSet()) return true;
    }
    return false;
}

// Both checks run before anything is assigned, so a refused source leaves the previous one in
// place.
void TkxDBLookupList::SetLookupSource(TDataSource* Value) {
    if (Value && SharesEditedData(Value, Value->GetDataSet())) throw EInvalidOperation(SDuplicateSources);
    if (Value && Value->GetDataSet() && !Value->GetDataSet()->InheritsFrom(TDataSet::StaticClass()))
        throw EInvalidOperation(SNotADataSet);
    // In the base grid the data source is the table being listed, while this class's own
    // SetDataSource binds the edited data. Without the qualifier the lookup source would land in
    // the field link.
    TkxCustomDBGrid::SetDataSource(Value);
    NewLayout();
}

// Puts a dataset into the existing lookup source. Null is accepted and detaches the table; a
// refused dataset leaves the old one attached, because the checks come first.
void TkxDBLookupList::SetLookupTable(TDataSet* Value) {
    TDataSource* lookup = GetLookupSource();
    // A missing lookup source is reported in a message box and the call returns normally, so the
    // caller sees no exception.
    if (!lookup) {
        MessageDlg(u"Lookup Source is not created", mtInformation, {mbOK}, 0);
        return;
    }
    if (Value && SharesEditedData(nullptr, Value)) throw EInvalidOperation(SDuplicateSources);
    if (Value && !Value->InheritsFrom(TDataSet::StaticClass())) throw EInvalidOperation(SNotADataSet);
    lookup->SetDataSet(Value);
    NewLayout();
}

String TkxDBLookupList::GetDataField() const { return FFieldLink->GetFieldName(); }
void TkxDBLookupList::SetDataField(const String& Value) { FFieldLink->SetFieldName(Value); }
Boolean TkxDBLookupList::GetReadOnly() const { return FFieldLink->GetReadOnly(); }
void TkxDBLookupList::SetReadOnly(Boolean Value) { FFieldLink->SetReadOnly(Value); }

// Takes up to three names separated by semicolons; InitFields splits them and looks them up in the
// lookup table.
void TkxDBLookupList::SetLookupField(const String& Value) {
    if (Value == FLookupField) return;
    FLookupField = Value;
    NewLayout();
}

// Rebuilds everything that depends on the table or the lookup field. Fields are resolved before
// the columns are laid out. The stored values are then cleared because SetValue skips a value
// equal to FValue, and the text would otherwise stay that of the old table. If InitFields throws,
// the later steps do not run.
void TkxDBLookupList::NewLayout() {
    InitFields(true);
    LayoutChanged();
    FValue.clear();
    FValue2.clear();
    FValue3.clear();
    DataChange(this);
}

// ---- fields

Boolean TkxDBLookupList::isKXCalculatedField() { return FCombo && FCombo->IsKXCalculatedField(); }

// Resolves the value and display fields afresh and returns whether the first value field is known.
// The pointers are cleared first, so an inactive link, an empty lookup field or a missing table
// leaves all four null.
Boolean TkxDBLookupList::InitFields(Boolean ShowError) {
    FDisplayFld = FValueFld = FValueFld2 = FValueFld3 = nullptr;
    TkxGridDataLink* link = GetDataLink();
    TDataSet* lookup = GetLookupTable();
    if (!link->GetActive() || FLookupField.empty() || !lookup) return false;
    Integer pos = 1;
    // For "A;B" the first name is A, the second is B and the third is empty, which leaves
    // FValueFld3 null. The lookups elsewhere test these pointers to decide how many keys to use.
    const String name1 = strGetToken(FLookupField, u";", pos);
    const String name2 = pos > 0 ?  strGetToken(FLookupField, u";", pos) : String();
    const String name3 = pos > 0 ?  strGetToken(FLookupField, u";", pos) : String();
    FValueFld = lookup->FindField(name1);
    // Only the first name must exist, and only if the caller wants errors. A second or third name
    // that is not found leaves its field null without an error.
    if (!FValueFld && ShowError) throw EInvalidOperation(Format(SFieldNotFound, {FLookupField}));
    if (!name2.empty()) FValueFld2 = lookup->FindField(name2);
    if (!name3.empty()) FValueFld3 = lookup->FindField(name3);
    // The highest field found sets the count; when none is found, the previous count stays.
    if (FValueFld3) lookupFieldCount = 3;
    else if (FValueFld2) lookupFieldCount = 2;
    else if (FValueFld) lookupFieldCount = 1;

    // For a calculated field the links stored for the edited dataset replace the fields found
    // through LookupField. They are read as pairs of edited name and lookup name.
    if (isKXCalculatedField()) {
        TDataSet* edited = FCombo->GetDataSource()->GetDataSet();
        const String links = kxDataSetGetLinks(edited, FCombo->GetDataField());
        // The dataset's own display field counts only while Selected is empty; otherwise the first
        // Selected line decides below.
        if (GetSelected()->GetCount() == 0)
            FDisplayFld = lookup->FindField(kxDataSetGetDisplayField(edited, FCombo->GetDataField()));
        const std::vector<String> parts = Names(links);
        TField** slots[3] = {&FValueFld, &FValueFld2, &FValueFld3};
        // From parts A, X, B, Y, pair 0 takes X for FValueFld and pair 1 takes Y for FValueFld2.
        // The size test ignores an unpaired last name: with three parts, pair 1 would need index 3
        // and the loop stops.
        for (size_t pair = 0; pair < 3 && 2 * pair + 1 < parts.size(); ++pair) {
            if (parts[2 * pair + 1].empty()) break;
            *slots[pair] = lookup->FindField(parts[2 * pair + 1]);
        }
    }
    if (FValueFld) {
        if (GetSelected()->GetCount() > 0) {
            // The display field is named by the first Selected line up to its first TAB. For a
            // line starting with "Name" and a TAB, tab is 4 and substr yields "Name".
            const String line = GetSelected()->GetStrings(0);
            const Integer tab = Integer(line.find(u'\t'));
            // A line without a TAB names no field.
            if (tab >= 0) FDisplayFld = lookup->FindField(line.substr(0, tab));
        }
        // With nothing better the value shows itself. SetValue recognises the two equal pointers
        // and then needs no search.
        if (!FDisplayFld) FDisplayFld = FValueFld;
    }
    // A combo working as a navigator has its extra link follow the display field in the lookup
    // table. This is repeated on each resolution, since the display field may have changed.
    if (FCombo && FCombo->GetNavigator() && FDisplayFld && FNavigatorLink) {
        FNavigatorLink->SetFieldName(FDisplayFld->GetFieldName());
        FNavigatorLink->SetDataSource(GetLookupSource());
    }
    return FValueFld != nullptr;
}

// Resolves the fields again before mapping, without raising an error, so a wrong field name leaves
// the grid without a map instead of throwing while it is laid out.
void TkxDBLookupList::DefineFieldMap() {
    InitFields(false);
    if (!FValueFld) return;
    if (!GetUseTFields()) {
        TkxCustomDBGrid::DefineFieldMap();
        return;
    }
    // The engine maps every visible field of the table; a table without
    // field objects shows its value field alone.
    if (GetLookupTable()->GetFields()->GetCount() == 0) GetDataLink()->AddMapping(FValueFld);
    TkxCustomDBGrid::DefineFieldMap();
}

// Stretches the last column over the width the others leave free. With a client width of 117,
// column lines on and other columns of 40 and 30, sum is 41 + 31 = 72 and the last column becomes
// 45 wide.
void TkxDBLookupList::SetColumnAttributes() {
    TkxCustomDBGrid::SetColumnAttributes();
    const Integer count = GetColCount();
    if (count < 1) return;
    Integer sum = 0;
    for (Integer i = 0; i < count - 1; ++i) sum += GetColWidths(i) + (FOptions.Contains(loColLines) ? 1 : 0);
    const Integer client = GetClientWidth();
    // If the other columns leave 15 pixels or less, the last one keeps its own width instead of
    // shrinking to a sliver. A single column takes the full client width.
    if (count == 1 || sum < client - 15) SetColWidths(count - 1, client - sum);
}

void TkxDBLookupList::WMSize(TWMSize& Message) {
    if (GetComponentState().Contains(csDestroying)) return;
    // A hidden list ignores size changes unless BeAccurate asks for exact columns.
    if (!GetVisible() && !BeAccurate) return;
    VELMORA_INHERITED_MESSAGE(Message);
    SetColumnAttributes();
}

// ---- the value

void TkxDBLookupList::SetValue(const String& Value) {
    // DoLookup gives up without a window handle, so one is created here as soon as the list sits
    // on a form.
    if (GetParentForm(this) && !HandleAllocated()) HandleNeeded();
    TDataSource* own = FFieldLink->GetDataSource();
    TDataSource* lookup = GetLookupSource();
    // The setters checked for shared data too, but a dataset can be attached to either source
    // afterwards, so the check is repeated once both links are active.
    if (FFieldLink->GetActive() && GetDataLink()->GetActive() &&
        (own == lookup || (own && lookup && own->GetDataSet() == lookup->GetDataSet())))
        throw EInvalidOperation(SDuplicateSources);
    // An unchanged value is skipped, except when the grid stands on its first data row. There the
    // lookup runs again, since that row may just be where the table was reset to.
    if (Value == FValue && GetRow() != FTitleOffset) return;
    if (!GetDataLink()->GetActive() || !FValueFld) return;
    FValue = Value;
    FHiliteRow = -1;
    // During DataChanged the lookup table is reporting its own change, so the text comes from the
    // edited field and no search moves the table again. A calculated field implies that FCombo is
    // set.
    if (inDataChanged > 0 && isKXCalculatedField()) {
        TField* f = FCombo->GetDataSource()->GetDataSet()->FindField(FCombo->GetDataField());
        FDisplayValue = FieldText(f);
    } else if (FValueFld == FDisplayFld) {
        FDisplayValue = FValue;
    } else {
        // The search leaves the found record current in the lookup table, so the display field can
        // be read straight afterwards.
        const Boolean found = DoLookup(false);
        if (found) FDisplayValue = FieldText(FDisplayFld);
        else FDisplayValue.clear();
    }
}

// Takes a new display text and brings the table to the matching record. The search key is the
// stored FValue; Value is only compared and stored. Works only for a list with a combo, because
// Combo throws otherwise.
void TkxDBLookupList::SetDisplayValue(const String& Value) {
    if (Value == FDisplayValue && GetRow() != FTitleOffset) return;
    FFoundValue = false;
    if (!GetDataLink()->GetActive() || !FDisplayFld) return;
    TkxDBCustomLookupCombo* combo = Combo();
    FHiliteRow = -1;
    const Boolean cs = combo->GetSeqSearchOptions().Contains(ssoCaseSensitive);
    Boolean found;
    // The search is chosen in this order: several keys without an index, one search through
    // FindRecord, several keys through the index, a table under a master source, and finally a
    // single key. A custom search handler takes the multi-key case away from LocateKeys.
    // FastLookup uses the same order.
    if (combo->UseSeqSearch() && FValueFld2 && !combo->OnPerformCustomSearch) {
        found = LocateKeys(FValue, cs);
    } else if (combo->UseSeqSearch()) {
        found = combo->FindRecord(FValue, FLookupField, mtExactMatch, cs, false);
    } else if (FValueFld2) {
        std::vector<String> keys{FValue, combo->SetValue2()};
        if (FValueFld3) keys.push_back(combo->SetValue3());
        found = combo->kxFindKey(keys);
    } else if (kxGetControlMasterSource(GetLookupTable())) {
        found = combo->DoFindRecord(FValue, FLookupField, mtExactMatch);
    } else {
        // A table that reports no index fields, or does not answer at all, cannot be searched by
        // key, so the record is looked for by field value.
        const Variant count = kxGetVariable(GetLookupTable(), u"IndexFieldCount");
        if (!NoAnswer(count) && count.AsInteger() != 0) found = combo->kxFindKey({FValue});
        else found = combo->kxFindRecord(FValue, FLookupField, mtExactMatch, cs);
    }
    FFoundValue = found;
    combo->InList = found;
    combo->TypedInText = combo->GetText();
    // An empty combo value counts as in the list, so clearing the combo is not treated as an
    // unknown entry.
    if (combo->GetValue().empty()) combo->InList = true;
    FDisplayValue = Value;
    // If value and display share a field, the text is the value. Otherwise the value comes from
    // the found record, and without a record both are emptied so that they cannot disagree.
    if (FValueFld == FDisplayFld) FValue = FDisplayValue;
    else if (found) FValue = FieldText(FValueFld);
    else FDisplayValue = FValue = String();
}

// Reads a field of the combo's edited dataset. A missing combo, source, dataset or field gives an
// empty string.
String TkxDBLookupList::EditedText(const String& FieldName) const {
    TDataSet* ds = FCombo && FCombo->GetDataSource() ? FCombo->GetDataSource()->GetDataSet() : nullptr;
    TField* f = ds ? ds->FindField(FieldName) : nullptr;
    return FieldText(f);
}

// Moves the lookup table to the record for the edited value and returns whether it was found.
// Calculated fields search through their key pairs and fill FValue, FValue2 and FValue3 here;
// other combos go through FastLookup. SetToDisplayIndex also switches the table to the display
// order afterwards: SetValue passes false, CanGridAcceptKey true.
Boolean TkxDBLookupList::DoLookup(Boolean SetToDisplayIndex) {
    FFoundValue = false;
    if (!HandleAllocated()) return false;
    TkxDBCustomLookupCombo* combo = Combo();
    TDataSet* lookup = GetLookupTable();
    if (!lookup) return false;
    const Boolean isTable = kxIsClass(lookup, u"TkxTable");
    // Marks the table as searching. DataChanged stays out while the table's find counter is above
    // zero, so the record moves made here do not start another lookup. The early returns lie
    // before this line; from here on, both the normal and the throwing way out must run the
    // matching DEC.
    if (isTable) kxSetVariable(lookup, u"INFINDRECORDCOUNT_INC", Variant());
    Boolean found = false;
    try {
        if (combo->IsKXCalculatedField()) {
            TDataSet* edited = combo->GetDataSource()->GetDataSet();
            if (combo->IsLookup()) {
                TField* f = edited->FindField(combo->GetDataField());
                const std::vector<String> keys = Names(f->GetKeyFields());
                const std::vector<String> lkeys = Names(f->GetLookupKeyFields());
                // Names without a partner are ignored: two key fields and one lookup key field
                // make one pair.
                const size_t pairs = std::min(keys.size(), lkeys.size());
                if (pairs > 0) {
                    const String lastKey = EditedText(keys[pairs - 1]);
                    // Under a master source only the last pair is searched, for example the second
                    // of two.
                    if (isTable && combo->HasMasterSource()) {
                        found = combo->DoFindRecord(lastKey, lkeys[pairs - 1], mtExactMatch);
                    } else if (isTable) {
                        // The index for searching by value has to be in place before the search,
                        // since the table may still be in display order.
                        combo->UpdateSearchIndex(false);
                        if (pairs == 1) {
                            found = combo->DoFindRecord(lastKey, lkeys[0], mtExactMatch);
                        } else {
                            // The array bounds are inclusive, so two pairs give elements 0 and 1,
                            // in the order of the lookup key fields passed to Locate.
                            Variant values = VarArrayCreate({0, Integer(pairs) - 1}, varVariant);
                            for (size_t i = 0; i < pairs; ++i) values.PutElement({Integer(i)}, EditedText(keys[i]));
                            found = lookup->Locate(f->GetLookupKeyFields(), values, {});
                        }
                    } else {
                        found = combo->FindRecord(lastKey, lkeys[pairs - 1], mtExactMatch, false, false);
                    }
                }
            } else if (isTable && !combo->HasMasterSource()) {
                // The flag is up only while the tables are being synchronised, and it is lowered
                // on the throwing path too; left set, it would outlive this lookup.
                kxSetVariable(lookup, u"inLookupLink", true);
                try {
                    found = kxDataSetSyncLookupTable(edited, lookup, combo->GetDataField(), DummyString);
                } catch (...) {
                    kxSetVariable(lookup, u"inLookupLink", false);
                    throw;
                }
                kxSetVariable(lookup, u"inLookupLink", false);
            } else {
                const std::vector<String> parts = Names(kxDataSetGetLinks(edited, combo->GetDataField()));
                if (isTable) combo->UpdateSearchIndex(false);
                // Four parts make two pairs: the key is the edited field named in parts[2] and it
                // is searched in the lookup field parts[3]. The division drops an odd last name.
                const size_t pairs = parts.size() / 2;
                if (pairs > 0) {
                    const String key = EditedText(parts[2 * pairs - 2]);
                    const String field = parts[2 * pairs - 1];
                    found = isTable ? combo->DoFindRecord(key, field, mtExactMatch)
                                    : combo->FindRecord(key, field, mtExactMatch, false, false);
                }
            }
            if (SetToDisplayIndex) combo->UpdateSearchIndex(true);
            if (found) {
                FValue = FieldText(FValueFld);
                if (FValueFld2) FValue2 = FieldText(FValueFld2);
                if (FValueFld3) FValue3 = FieldText(FValueFld3);
            } else {
                // Without a match the list goes to the first record and forgets its values. The
                // repaint removes a highlight that no longer applies.
                lookup->First();
                FValue.clear();
                FValue2.clear();
                FValue3.clear();
                Invalidate();
            }
            FFoundValue = found;
        } else {
            if (!FLookupField.empty()) combo->UpdateSearchIndex(false);
            // A table in dsSetKey is collecting values for a key search, so it is neither searched
            // nor moved; the method then returns false.
            if (lookup->GetState() != dsSetKey) {
                TDataSource* own = combo->GetDataSource();
                // A combo without an edited dataset has no field to read, so its text serves as
                // both value and display when the two share a field.
                if ((!own || !own->GetDataSet()) && FValueFld == FDisplayFld) FValue = FDisplayValue = combo->GetText();
                FastLookup();
                if (SetToDisplayIndex) {
                    combo->InList = FFoundValue;
                    combo->TypedInText = combo->GetText();
                    if (combo->GetValue().empty()) combo->InList = true;
                    combo->UpdateSearchIndex(true);
                    // A failed search may leave the table anywhere, so the list starts from the
                    // top again.
                    if (!FFoundValue) lookup->First();
                }
            }
        }
    } catch (...) {
        if (isTable) kxSetVariable(lookup, u"INFINDRECORDCOUNT_DEC", Variant());
        throw;
    }
    if (isTable) kxSetVariable(lookup, u"INFINDRECORDCOUNT_DEC", Variant());
    // The member is returned, not the local found, because FastLookup reports only through
    // FFoundValue.
    return FFoundValue;
}

// Searches for the edited value of an ordinary, not calculated, field and leaves the result in
// FFoundValue. Each early return counts as not found.
void TkxDBLookupList::FastLookup() {
    FFoundValue = false;
    if (!HandleAllocated()) return;
    TkxDBCustomLookupCombo* combo = Combo();
    // A hidden combo placed inside a grid does no search, which spares the lookup table needless
    // moves.
    if (!combo->GetVisible() && dynamic_cast<TkxCustomDBGrid*>(GetParent())) return;
    if (FLookupField.empty()) return;
    TField* own = combo->GetFieldLink()->GetField();
    // A bound combo searches for the text of its field, an unbound one for the lookup value it
    // keeps itself.
    const String key = own ? own->GetAsString() : combo->GetLookupValue();
    Boolean found;
    const Boolean cs = combo->GetSeqSearchOptions().Contains(ssoCaseSensitive);
    if (combo->UseSeqSearch() && FValueFld2 && !combo->OnPerformCustomSearch) {
        found = LocateKeys(key, cs);
    } else if (combo->UseSeqSearch()) {
        found = combo->FindRecord(key, FLookupField, mtExactMatch, cs, true);
    } else if (FValueFld2) {
        std::vector<String> keys{key, combo->SetValue2()};
        if (FValueFld3) keys.push_back(combo->SetValue3());
        found = combo->kxFindKey(keys);
    } else if (combo->HasMasterSource()) {
        found = combo->DoFindRecord(key, FLookupField, mtExactMatch);
    } else {
        found = combo->kxFindKey({key});
    }
    FFoundValue = found;
}

// Needs FValueFld and FValueFld2 to be resolved; its callers test the second before they choose
// this search.
Boolean TkxDBLookupList::LocateKeys(const String& Key, Boolean CaseSensitive) {
    // Two or three key values: every one of them names the record, so all
    // are located at once (a single value cannot stand for the field list).
    TkxDBCustomLookupCombo* combo = Combo();
    std::vector<String> keys{Key, combo->SetValue2()};
    String names = FValueFld->GetFieldName() + u";" + FValueFld2->GetFieldName();
    if (FValueFld3) {
        keys.push_back(combo->SetValue3());
        names += u";" + FValueFld3->GetFieldName();
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        TField* f = i == 0 ? FValueFld : i == 1 ? FValueFld2 : FValueFld3;
        // A value that does not suit its field ends the search as not found before Locate gets it.
        // Empty values pass this test and are dealt with below.
        if (!kxFieldIsValidLocateValue(f, keys[i]) && !keys[i].empty()) return false;
    }
    // The first key may not be empty, while an empty second or third key is searched as Null.
    if (Key.empty()) return false;
    Variant values = VarArrayCreate({0, Integer(keys.size()) - 1}, varVariant);
    for (size_t i = 0; i < keys.size(); ++i)
        values.PutElement({Integer(i)}, keys[i].empty() ? Variant::Null() : Variant(keys[i]));
    TLocateOptions options;
    if (!CaseSensitive) options.Include(loCaseInsensitive);
    return GetLookupTable()->Locate(names, values, options);
}

// ---- taking a record

void TkxDBLookupList::ListClick() {
    // Takes the current lookup record as the new value. It reads the fields directly, so callers
    // must first make the picked row the active record, as MouseUp does.
    TkxDBCustomLookupCombo* combo = Combo();
    if (CanEdit() && !combo->GetReadOnly() && FDisplayFld) {
        // Marks the link as changed, so that its next UpdateRecord calls UpdateData, which writes
        // FValue to the edited field.
        if (FFieldLink->GetEditing()) FFieldLink->Modified();
        FDisplayValue = FieldText(FDisplayFld);
        FValue = FValueFld == FDisplayFld ? FDisplayValue : FieldText(FValueFld);
        if (FValueFld2) FValue2 = FieldText(FValueFld2);
        if (FValueFld3) FValue3 = FieldText(FValueFld3);
    }
    // The event fires even when the list may not be edited and the value stayed as it was.
    if (FOnListClick) FOnListClick(this);
}

// Without an edited source the list is free to change; with one, the link must already be in edit
// mode. The popup grid replaces this with its combo's state.
Boolean TkxDBLookupList::CanEdit() { return !FFieldLink->GetDataSource() || FFieldLink->GetEditing(); }

// ---- field link events

void TkxDBLookupList::DataChange(TObject*) {
    if (GetComponentState().Contains(csLoading)) return;
    // With no bound field the value is left alone, so an unbound list keeps what was set in it.
    if (TField* f = FFieldLink->GetField()) SetValue(f->GetAsString());
}

void TkxDBLookupList::EditingChange(TObject*) {}

void TkxDBLookupList::UpdateData(TObject*) {
    if (TField* f = FFieldLink->GetField()) f->SetAsString(FValue);
}

// Waits until both the edited data and the lookup table are open, in whichever order that happens,
// since SetValue needs the lookup side active.
void TkxDBLookupList::FieldLinkActive(TObject*) {
    if (FFieldLink->GetActive() && GetDataLink()->GetActive()) DataChange(this);
}

void TkxDBLookupList::LinkActive(Boolean Value) {
    // A closed table takes its fields with it.
    if (!GetDataLink()->GetActive()) FDisplayFld = FValueFld = FValueFld2 = FValueFld3 = nullptr;
    TkxCustomDBGrid::LinkActive(Value);
    // A custom search or a navigator looks after the combo's value itself, so opening the table
    // must not reset it in those cases.
    if (GetDataLink()->GetActive() && FCombo && !FCombo->InCustomSearch && !FCombo->GetNavigator()) {
        // The empty value comes first so that DataChange does not find an equal FValue and skip
        // the lookup in the newly opened table.
        SetValue(String());
        DataChange(this);
    }
}

// Refreshes the combo when a lookup table under a master changes its records. The tests before the
// refresh leave out tables without master fields, tables not in browse state, loading components,
// and changes caused by a running search.
void TkxDBLookupList::DataChanged() {
    TkxCustomDBGrid::DataChanged();
    if (!FCombo || !FCombo->HasMasterSource()) return;
    TDataSet* lookup = GetLookupTable();
    const Variant master = kxGetVariable(lookup, u"MASTERFIELDS");
    if (NoAnswer(master) || master.AsString().empty()) return;
    if (lookup->GetState() != dsBrowse || FCombo->GetDataField().empty()) return;
    if (GetComponentState().Contains(csLoading) || !kxIsClass(lookup, u"TkxTable")) return;
    const Variant counter = kxGetVariable(lookup, u"inFindRecordCount");
    if (!NoAnswer(counter) && counter.AsInteger() > 0) return;
    // Refreshing the combo can move the lookup table and bring control back here; the counter
    // stops that recursion. SetValue reads it too, to avoid a search.
    if (inDataChanged != 0) return;
    ++inDataChanged;
    try {
        // Clearing the value makes SetValue work again even if the edited value itself is the
        // same, because the records behind it have changed.
        FValue.clear();
        FCombo->DataChange(this);
    } catch (...) {
        --inDataChanged;
        throw;
    }
    --inDataChanged;
}

// Brings the combo in line with the record the navigator has moved to: its text first, then the
// list's value. Selecting comes last so that it covers the new text.
void TkxDBLookupList::NavigatorDataChange(TObject*) {
    if (GetComponentState().Contains(csLoading) || !FCombo || !FCombo->GetNavigator()) return;
    if (!FDisplayFld || !FDisplayFld->GetDataSet()) return;
    FCombo->SetText(FDisplayFld->GetDisplayText());
    SetValue(FieldText(FValueFld));
    FCombo->SelectAll();
}

// ---- highlighting and painting

Boolean TkxDBLookupList::HighlightCell(Integer, Integer DataRow, const String&, TGridDrawState) {
    // Decides whether a row is drawn as selected and, on a match, records it in FHiliteRow. Keys,
    // scrolling and the focus rectangle all work from that side effect.
    TkxGridDataLink* link = GetDataLink();
    if (!link->GetActive() || !FValueFld) return false;
    // While a mouse or key selection is under way FValue is still the old value, so the grid's
    // current row is highlighted instead of the matching one.
    if (CanEdit() && (GetGridState() == gsSelecting || FInCellSelect)) {
        const Boolean current = DataRow + FTitleOffset == GetRow();
        if (current) FHiliteRow = DataRow;
        return current;
    }
    // To read another row's fields the link is pointed at that row for a moment. The active record
    // must be put back on every path, or painting would move the selection.
    const Integer saved = link->GetActiveRecord();
    Boolean match = false;
    try {
        link->SetActiveRecord(DataRow);
        // Every resolved value field has to match; a second or third field that is null does not
        // count.
        match = FValueFld->GetAsString() == FValue && (!FValueFld2 || FValueFld2->GetAsString() == FValue2) &&
                (!FValueFld3 || FValueFld3->GetAsString() == FValue3);
    } catch (...) {
        link->SetActiveRecord(saved);
        throw;
    }
    link->SetActiveRecord(saved);
    if (match) FHiliteRow = DataRow;
    return match;
}

void TkxDBLookupList::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) {
    TkxCustomDBGrid::DrawCell(ACol, ARow, ARect, AState);
}

void TkxDBLookupList::Paint() {
    TkxCustomDBGrid::Paint();
    // The focus rectangle spans all columns of the highlighted row. With titles, data row 2 is
    // drawn at grid row 3.
    if (Focused() && FHiliteRow != -1) {
        const TRect r = BoxRect(0, FHiliteRow + FTitleOffset, GetColCount() - 1, FHiliteRow + FTitleOffset);
        GetCanvas()->DrawFocusRect(r);
    }
}

// Does nothing without a window or a highlighted row, so callers need not check.
void TkxDBLookupList::InvalidateHiliteRow() {
    if (HandleAllocated() && FHiliteRow >= 0) InvalidateRow(FHiliteRow + FTitleOffset);
}

void TkxDBLookupList::CMEnter(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    InvalidateHiliteRow();
}

// Writes a pending value to the edited field before the focus leaves. If that fails, the focus
// comes back and the exception goes on, so the inherited exit handling does not run.
void TkxDBLookupList::CMExit(TMessage& Message) {
    try {
        FFieldLink->UpdateRecord();
    } catch (...) {
        SetFocus();
        throw;
    }
    VELMORA_INHERITED_MESSAGE(Message);
    InvalidateHiliteRow();
}

void TkxDBLookupList::Scroll(Integer Distance) {
    if (!GetVisible()) return;
    if (FHiliteRow >= 0) {
        // The highlight travels with its record: scrolling by 2 takes it from row 4 to row 2.
        // Scrolling by -3 takes it to row 7, and if only 6 rows are visible it becomes -1.
        FHiliteRow -= Distance;
        if (FHiliteRow >= GetVisibleRowCount()) FHiliteRow = -1;
    }
    TkxCustomDBGrid::Scroll(Distance);
}

// ---- keys

bool TkxDBLookupList::CanGridAcceptKey(Word Key, TShiftState) {
    // Insert is refused so that the key cannot add a record to the lookup table.
    if (Key == VK_INSERT) return false;
    // The range from VK_PRIOR to VK_DOWN covers Page Up, Page Down, End, Home and the four arrows.
    // Other keys need no preparation and go on to the grid.
    if (Key < VK_PRIOR || Key > VK_DOWN) return true;
    // Editing is requested first because the CanEdit test below depends on its outcome. The arrows
    // are then refused if editing did not start, while the paging keys, Home and End still go
    // through.
    FFieldLink->Edit();
    if (FCombo) FCombo->SetModified(true);
    if (Key >= VK_LEFT && Key <= VK_DOWN && !CanEdit()) return false;
    TDataSource* lookup = GetLookupSource();
    TkxGridDataLink* link = GetDataLink();
    if (!lookup || !link->GetActive()) return true;
    // The key should move from the highlighted record, so the grid first returns to it if the
    // active record has drifted elsewhere.
    if (FHiliteRow >= 0 && FHiliteRow != link->GetActiveRecord()) {
        SetRow(FTitleOffset + FHiliteRow);
        link->SetActiveRecord(FHiliteRow);
        return true;
    }
    if (FHiliteRow >= 0) return true;
    // The value exists in the table but its row is not visible, so the table is brought back to it
    // before the key moves on.
    if (FFoundValue) {
        DoLookup(true);
        return true;
    }
    // With no current value, the first navigation key picks the first record. Returning false
    // keeps the grid from moving one row further with the same key.
    lookup->GetDataSet()->First();
    SetRow(FTitleOffset);
    Word none = 0;
    if (OnKeyDown) OnKeyDown(this, none, {});
    InvalidateRow(FTitleOffset);
    ListClick();
    return false;
}

void TkxDBLookupList::KeyDown(Word& Key, TShiftState Shift) {
    // The engine clears a key it handled; the pick follows the key pressed.
    const Word pressed = Key;
    // Lets HighlightCell follow the moving row while the grid handles the key. It must be cleared
    // on the throwing path too, or the list would stop highlighting by value.
    FInCellSelect = true;
    try {
        TkxCustomDBGrid::KeyDown(Key, Shift);
    } catch (...) {
        FInCellSelect = false;
        throw;
    }
    FInCellSelect = false;
    switch (pressed) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN:
        // The grid has already moved, so ListClick takes the new record. Left and Right are not
        // among these cases and do not pick.
        if (CanEdit()) {
            Invalidate();
            ListClick();
        }
        break;
    default: break;
    }
}

void TkxDBLookupList::KeyPress(Char& Key) {
    TkxCustomDBGrid::KeyPress(Key);
    // Escape drops the pending change of the edited field, and zeroing the key keeps it from being
    // handled further.
    if (Key == Char(VK_ESCAPE)) {
        FFieldLink->Reset();
        Key = 0;
    } else if (Key >= 32 && Key <= 255) {
        GetDataLink()->Edit();
    }
}

// ---- mouse

void TkxDBLookupList::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // Taking the focus can fail, for instance when the control being left refuses to exit; the
    // click is then given up. The popup grid has TabStop off, so it skips this and the combo keeps
    // the focus.
    if (!GetComponentState().Contains(csDesigning) && CanFocus() && GetTabStop()) {
        SetFocus();
        TCustomForm* form = GetParentForm(this);
        if (form && form->GetActiveControl() != this) {
            ReleaseCapture();
            return;
        }
    }
    // The first click has already taken the record, so a double click starts no new selection.
    if (Shift.Contains(ssDouble)) {
        DblClick();
        return;
    }
    FPressSelecting = false;
    if (Button == mbLeft && GetLookupSource() && FDisplayFld) {
        const TGridCoord cell = MouseCoord(X, Y);
        // A press on the title row selects nothing, though OnMouseDown below still fires for it.
        if (cell.Y >= FTitleOffset) {
            FFieldLink->Edit();
            // From here until MouseUp, HighlightCell shows the row under the mouse. The timer,
            // number 1 at 60 milliseconds, lasts as long as this state, and MouseUp stops it.
            FGridState = gsSelecting;
            SetTimer(GetHandle(), 1, 60, nullptr);
            FPressSelecting = true;
            // The old highlight and the newly pressed row are both repainted, since the highlight
            // passes from one to the other.
            if (cell.Y != GetRow()) {
                InvalidateHiliteRow();
                InvalidateRow(cell.Y);
            }
            SetRow(cell.Y);
            // The row and the active record have to stay in step: with titles, grid row 3 is
            // record 2 of the visible ones. ListClick later reads its fields from that record.
            GetDataLink()->SetActiveRecord(GetRow() - FTitleOffset);
        }
    }
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

// The grid moves its row during a drag, and the link follows, so that the release takes the record
// last dragged over.
void TkxDBLookupList::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TkxCustomDBGrid::MouseMove(Shift, X, Y);
    if (GetGridState() == gsSelecting && GetRow() >= FTitleOffset)
        GetDataLink()->SetActiveRecord(GetRow() - FTitleOffset);
}

void TkxDBLookupList::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TkxCustomDBGrid::MouseUp(Button, Shift, X, Y);
    // Only a press that began on a data row of this list may pick a record; a release after any
    // other press ends here.
    if (!FPressSelecting) return;
    FPressSelecting = false;
    if (FGridState == gsSelecting) {
        FGridState = gsNormal;
        if (HandleAllocated()) KillTimer(GetHandle(), 1);
    }
    // The active record is set before ListClick, which reads the field values from it.
    if (GetRow() >= FTitleOffset) GetDataLink()->SetActiveRecord(GetRow() - FTitleOffset);
    ListClick();
}

void TkxDBLookupList::WMVScroll(TWMScroll& Message) {
    TkxGridDataLink* link = GetDataLink();
    if (GetVisible() && link->GetActive()) {
        if (Message.ScrollCode() == SB_LINEUP) {
            // The move goes from the active record to one above the first visible row, so a single
            // step scrolls the list by a line. With active record 3, it moves by -4.
            link->MoveBy(-(link->GetActiveRecord() + 1));
            return;
        }
        if (Message.ScrollCode() == SB_LINEDOWN) {
            // Likewise one row below the last visible one: with 10 buffered records and active
            // record 3, the move is 7 and lands just past index 9.
            link->MoveBy(link->GetRecordCount() - link->GetActiveRecord());
            return;
        }
        // Dragging the thumb can land anywhere in the table, so the row is forgotten and
        // HighlightCell finds it again if it comes into view.
        if (Message.ScrollCode() == SB_THUMBPOSITION) FHiliteRow = -1;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

// ---- the popup grid

VELMORA_PUBLISHED(TkxPopupGrid) {
    using Self = TkxPopupGrid;
    r.Property(u"ControlType", &Self::GetControlType, &Self::SetControlType);
}

VELMORA_MESSAGES(TkxPopupGrid) { m.On(WM_LBUTTONUP, &TkxPopupGrid::WMLButtonUp); }

namespace {
// The popup's combo must be known before the list's constructor runs: the
// list reaches it while it builds.
TkxDBCustomLookupCombo* ComboOwner(TComponent* AOwner) {
    auto* combo = dynamic_cast<TkxDBCustomLookupCombo*>(AOwner);
    // Throwing here stops construction before the list is built, so a popup grid cannot exist
    // without its combo.
    if (!combo) throw EInvalidCast(u"Invalid class typecast");
    return combo;
}
} // namespace

TkxPopupGrid::TkxPopupGrid(TComponent* AOwner) : TkxDBLookupList(AOwner, ComboOwner(AOwner)) {
    SetControlStyle(GetControlStyle() + TControlStyle{csNoDesignVisible, csReplicatable});
    // The popup takes no focus when clicked, because typing has to stay with the combo while the
    // list is open.
    SetAcquireFocusFlag(false);
    SetTabStop(false);
}

void TkxPopupGrid::CreateParams(TCreateParams& Params) {
    TkxDBLookupList::CreateParams(Params);
    Params.Style |= WS_BORDER;
    // The extended style is built anew: a tool window stays off the taskbar, and only the bits for
    // right-to-left layout are kept from the inherited style.
    Params.ExStyle = WS_EX_TOOLWINDOW | (Params.ExStyle & (WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR));
    // CS_SAVEBITS lets Windows keep the screen area under the popup and restore it on closing,
    // without a repaint of the windows below.
    Params.WindowClass.style = CS_SAVEBITS;
}

void TkxPopupGrid::CreateWnd() {
    TkxDBLookupList::CreateWnd();
    if (!GetComponentState().Contains(csDesigning)) {
        // A top-level window of its own: the desktop is its parent.
        ::velmora::SetParent(GetHandle(), nullptr);
        // Paints as focused while the combo keeps the keyboard focus.
        TMessage m{WM_SETFOCUS, 0, 0, 0};
        DefaultHandler(m);
    }
    // The combo passes its current value on only now, because the lookup needs the window that was
    // just created.
    FCombo->DataChange(this);
}

// Editing depends on the combo's link, not on the list's own. For a calculated field that is not
// in edit mode through the link, it is enough that the source is editing, inserting, or able to
// start editing by itself.
Boolean TkxPopupGrid::CanEdit() {
    TFieldDataLink* link = FCombo->GetFieldLink();
    if (!link->GetDataSource() || link->GetEditing()) return true;
    if (!FCombo->IsKXCalculatedField()) return false;
    TDataSource* src = FCombo->GetDataSource();
    return src->GetState() == dsEdit || src->GetState() == dsInsert || src->GetAutoEdit();
}

void TkxPopupGrid::LinkActive(Boolean Value) {
    // Without a parent the popup is not in use yet, so opening or closing the table does nothing
    // here.
    if (!GetParent()) return;
    TkxDBLookupList::LinkActive(Value);
    if (!GetDataLink()->GetActive()) return;
    if (!FValueFld) InitFields(true);
    if (!FCombo->InCustomSearch && !FCombo->GetNavigator()) {
        SetValue(String());
        // The edited value belongs to the combo's link, so the combo has to supply it after the
        // reset; the inherited handler only asks the list's own link.
        FCombo->DataChange(this);
    }
}

void TkxPopupGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // Editing has to be enabled before the inherited press handling, since HighlightCell and
    // ListClick both ask CanEdit.
    FCombo->EnableEdit();
    TkxDBLookupList::MouseDown(Button, Shift, X, Y);
}

// The inherited handling runs MouseUp first, which takes the record; closing before that would
// lose the pick.
void TkxPopupGrid::WMLButtonUp(TWMMouse& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    FCombo->CloseUp(true);
}

// ---- the drop-down button

TkxDBCustomLookupCombo* TkxLookupComboButton::Combo() const {
    // The button sits in a host control inside the combo, so the combo is the parent's parent.
    // Null is returned while the button is not placed that way.
    TWinControl* host = GetParent();
    return host ? dynamic_cast<TkxDBCustomLookupCombo*>(host->GetParent()) : nullptr;
}

void TkxLookupComboButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TkxDBCustomLookupCombo* combo = Combo();
    if (!combo) {
        TkxComboButton::MouseDown(Button, Shift, X, Y);
        return;
    }
    // Remembered before the focus moves, because taking the focus may itself open the list. A list
    // opened that way must stay open and not be closed by the same press.
    const Boolean wasVisible = combo->GetGrid()->GetVisible();
    if (!wasVisible && !combo->Focused() && combo->CanFocus()) {
        combo->SetFocus();
        TCustomForm* form = GetParentForm(combo);
        const Boolean mdiChild = form && form->GetFormStyle() == fsMDIChild;
        // If the combo did not get the focus, the list is not dropped down. On an MDI child form
        // it is enough that the combo is the active control, as the form may not hold the focus
        // yet.
        if (mdiChild ? !(combo->Focused() || form->GetActiveControl() == combo) : !combo->Focused()) return;
    }
    TkxComboButton::MouseDown(Button, Shift, X, Y);
    if (!kxIsTransparentParent(combo)) Repaint();
    combo->InvalidateTransparentButton();
    if (!wasVisible && combo->GetGrid()->GetVisible()) return;
    if (combo->GetGrid()->GetVisible()) {
        // A second press on the button closes the open list. The highlighted record is taken
        // first, but only if the combo's text was found in the list.
        if (combo->InList) combo->GridClick(this);
        combo->CloseUp(true);
    } else {
        combo->DropDown();
    }
}

void TkxLookupComboButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TkxComboButton::MouseUp(Button, Shift, X, Y);
    if (TkxDBCustomLookupCombo* combo = Combo()) combo->InvalidateTransparentButton();
}

void TkxLookupComboButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TkxComboButton::MouseMove(Shift, X, Y);
    TkxDBCustomLookupCombo* combo = Combo();
    // Dragging with the left button from the combo button into the open list continues as a drag
    // in the grid.
    if (combo && Shift.Contains(ssLeft) && combo->IsDroppedDown()) {
        // The button's point, taken to the combo's client coordinates.
        const TPoint p = combo->ScreenToClient(ClientToScreen(TPoint{X, Y}));
        MouseDragToGrid(combo, combo->GetGrid(), p.X, p.Y);
    }
}

// True only on Vista with themes in use, for an editable combo whose frame is disabled or not
// transparent. Without a combo the button is drawn normally.
Boolean TkxLookupComboButton::IsVistaTransparentButton() {
    TkxDBCustomLookupCombo* combo = Combo();
    if (!combo) return false;
    TkxEditFrame* frame = combo->GetFrame();
    return kxUseThemes(combo) && IsVista() && !combo->IsVistaComboNonEditable() &&
           (!frame->GetEnabled() || !frame->GetTransparent());
}

Boolean TkxLookupComboButton::IsVistaComboNonEditable() {
    TkxDBCustomLookupCombo* combo = Combo();
    return combo && combo->IsVistaComboNonEditable();
}

Boolean TkxLookupComboButton::ParentMouseInControl() {
    TkxDBCustomLookupCombo* combo = Combo();
    return combo && combo->FMouseInControl;
}

// Safe to ask while the combo has no grid yet; the button then counts as not dropped down.
Boolean TkxLookupComboButton::ParentDroppedDown() {
    TkxDBCustomLookupCombo* combo = Combo();
    return combo && combo->GetGrid() && combo->GetGrid()->GetVisible();
}

} // namespace velmora

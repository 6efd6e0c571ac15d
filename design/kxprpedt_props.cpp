// The pack's property editors other than those for field lists: value
// texts, value lists and dialogs, several selected components at once.
#include "design/kxprpedt.h"

#include "design/kxfltfld.h"
#include "design/kxpiced2.h"
#include "design/kxprppic.h"
#include "design/kxprpcom.h"
#include "design/kxrgxed2.h"
#include "edits/kxdbedit.h"
#include "edits/kxmemo.h"
#include "filter/kxfltdlg.h"
#include "foundation/kxcommon.h"
#include "grid/kxdbigrd.h"
#include "lookup/kxdblook.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/dialogs.h"
#include "platform/data/datalink.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/numconv.h"

#include <memory>
#include <set>

namespace velmora {

namespace {

// Gives null when the selected component is not a TObject, so callers either test the result or
// pass it through a cast of their own.
TObject* Selected(const TPropertyEditor* Editor, Integer Index) { return dynamic_cast<TObject*>(Editor->GetComponent(Index)); }

// Shared by the picture and regex mask properties. The multi-select attribute lets them be shown
// for several components, which is why their Edit methods copy the result to the rest of the
// selection.
const TPropertyAttributes kMultiDialog{paSubProperties, paDialog, paMultiSelect, paReadOnly};
const Char kUseOnly[] = u"<Velmora use only>";

} // namespace

// ---------------------------------------------------------------- grid indicator

TPropertyAttributes TkxGridIndicatorProperty::GetAttributes() { return TPropertyAttributes{paDialog}; }
String TkxGridIndicatorProperty::GetValue() { return u"<TSpeedButton>"; }
// Creates the indicator button the first time and selects it in the designer every time, so its
// properties can then be edited like those of another component. A second call finds the button
// and skips the creation, leaving the form unmodified.
void TkxGridIndicatorProperty::Edit() {
    auto* grid = As<TkxCustomDBGrid>(Selected(this, 0));
    if (!grid->GetIndicatorButton()) {
        TComponent* owner = kxGetOwnerForm(grid);
        // The owner form is preferred as owner; the grid's own owner is the fallback when no form
        // is found.
        auto* button = new TkxIButton(owner ? owner : grid->GetOwner());
        grid->SetIndicatorButton(button);
        button->SetParent(grid);
        // The name is derived from the grid's: a grid named Grid1 gets Grid1IButton.
        button->SetName(grid->GetName() + u"IButton");
        button->SetWidth(13);
        button->SetAllowAllUp(true);
        Modified();
    }
    if (GetDesigner()) GetDesigner()->SelectComponent(grid->GetIndicatorButton());
}

// ---------------------------------------------------------------- value lists

TPropertyAttributes TkxIndexFieldProperty::GetAttributes() { return TPropertyAttributes{paValueList, paSortList}; }
// Chooses the offered names by the kind of lookup table. A dataset that is not a TTable offers all
// its fields, a table query offers nothing, and a TTable offers the leading field of each index.
// No combo or no lookup table gives an empty list.
void TkxIndexFieldProperty::GetValues(const TGetStrProc& Proc) {
    auto* combo = dynamic_cast<TkxDBCustomLookupCombo*>(Selected(this, 0));
    TDataSet* table = combo ? combo->GetLookupTable() : nullptr;
    if (!table) return;
    if (!kxIsClass(table, u"TTable")) {
        for (Integer i = 0; i < table->GetFieldCount(); ++i) Proc(table->GetFields()->GetFields(i)->GetFieldName());
        return;
    }
    if (kxIsTableQuery(table)) return;
    TIndexDefs* defs = nullptr;
    if (!kxGetIndexDefs(table, defs) || !defs) return;
    // Brings the index definitions up to date before they are counted and read.
    defs->Update();
    std::set<String> offered;
    for (Integer i = 0; i < defs->GetCount(); ++i) {
        const String& fields = defs->GetItems(i)->GetFields();
        // Index fields are separated by semicolons, so "LastName;FirstName" gives "LastName".
        // Without a semicolon find returns npos and substr takes the whole text.
        const String first = fields.substr(0, fields.find(u';'));
        // Several indexes can begin with the same field; insert reports whether the name is new,
        // so it is offered once.
        if (offered.insert(first).second) Proc(first);
    }
}

TPropertyAttributes TkxSearchFieldProperty::GetAttributes() { return TPropertyAttributes{paValueList, paSortList}; }
void TkxSearchFieldProperty::GetValues(const TGetStrProc& Proc) {
    TObject* dialog = Selected(this, 0);
    // The property is looked up by name, so this works for different dialog classes. Testing that
    // it is published comes first, as reading a property the class lacks is an error.
    auto* source = IsPublishedProp(dialog, u"DataSource")
                       ? dynamic_cast<TDataSource*>(GetObjectProp(dialog, u"DataSource"))
                       : nullptr;
    TDataSet* dataSet = source ? source->GetDataSet() : nullptr;
    if (!dataSet) return;
    for (Integer i = 0; i < dataSet->GetFieldCount(); ++i) {
        TField* field = dataSet->GetFields()->GetFields(i);
        const TFieldType type = field->GetDataType();
        // Fields of these four types are left out of the list; a field of another type is offered.
        if (type == ftBlob || type == ftGraphic || type == ftVarBytes || type == ftBytes) continue;
        Proc(field->GetFieldName());
    }
}

// ---------------------------------------------------------------- combo items

TPropertyAttributes TkxComboItemsProperty::GetAttributes() { return TPropertyAttributes{paDialog, paMultiSelect}; }
String TkxComboItemsProperty::GetValue() {
    auto* items = dynamic_cast<TStrings*>(GetObjectValue());
    // A property holding three strings shows "<3 Items>"; a value that is not a string list counts
    // as 0.
    return u"<" + IntToStr(items ? items->GetCount() : 0) + u" Items>";
}
// The editor works directly on the first component's list, then the result is assigned to the same
// property of the others. When the dialog answers false, nothing is copied and the form is not
// marked modified.
void TkxComboItemsProperty::Edit() {
    TObject* first = Selected(this, 0);
    auto* items = dynamic_cast<TStrings*>(GetObjectValue());
    if (!items) return;
    const Boolean hasMapList = IsPublishedProp(first, u"MapList");
    // mapList is passed to the dialog by name and read again afterwards, so it carries the setting
    // both ways. It starts false when the component has no published MapList.
    Boolean mapList = hasMapList && GetOrdProp(first, u"MapList") != 0;
    if (!kxEditComboList(items, mapList)) return;
    if (hasMapList) SetOrdProp(first, u"MapList", mapList);
    // Starts at 1 because component 0 holds the source list.
    for (Integer i = 1; i < GetPropCount(); ++i) {
        TObject* other = Selected(this, i);
        if (auto* otherItems = dynamic_cast<TStrings*>(GetObjectProp(other, GetPropInfo()))) otherItems->Assign(items);
        if (IsPublishedProp(other, u"MapList")) SetOrdProp(other, u"MapList", mapList);
    }
    Modified();
}

// ---------------------------------------------------------------- masks

TPropertyAttributes TkxPictureProperty::GetAttributes() { return kMultiDialog; }
String TkxPictureProperty::GetValue() {
    auto* edit = dynamic_cast<TkxCustomMaskEdit*>(Selected(this, 0));
    return edit ? edit->GetPicture()->GetPictureMask() : String();
}
// The dialog works on the first edit, and on success its picture settings are copied to the other
// selected edits. Selected components that are no mask edits are skipped.
void TkxPictureProperty::Edit() {
    auto* first = As<TkxCustomMaskEdit>(Selected(this, 0));
    if (!kxPrpEdit_PictureMask2(first)) return;
    TkxDBPicture* picture = first->GetPicture();
    for (Integer i = 1; i < GetPropCount(); ++i) {
        auto* edit = dynamic_cast<TkxCustomMaskEdit*>(Selected(this, i));
        if (!edit) continue;
        edit->GetPicture()->SetPictureMask(picture->GetPictureMask());
        edit->GetPicture()->SetAutoFill(picture->GetAutoFill());
        edit->GetPicture()->SetAllowInvalidExit(picture->GetAllowInvalidExit());
        // This switch belongs to the edit, not to its picture object, so it needs a copy of its
        // own.
        edit->SetUsePictureMask(first->GetUsePictureMask());
    }
    Modified();
}

TPropertyAttributes TkxRegexProperty::GetAttributes() { return kMultiDialog; }
String TkxRegexProperty::GetValue() {
    auto* edit = dynamic_cast<TkxCustomMaskEdit*>(Selected(this, 0));
    return edit ? edit->GetRegexMask()->GetMask() : String();
}
void TkxRegexProperty::Edit() {
    auto* first = As<TkxCustomMaskEdit>(Selected(this, 0));
    // On OK the dialog has already written its values to the first edit, so the loop below reads
    // the finished state from there and starts with the second component.
    if (!kxPrpEdit_RegexMask2(first)) return;
    for (Integer i = 1; i < GetPropCount(); ++i) {
        auto* edit = dynamic_cast<TkxCustomMaskEdit*>(Selected(this, i));
        if (!edit) continue;
        edit->GetRegexMask()->SetMask(first->GetRegexMask()->GetMask());
        edit->GetRegexMask()->SetCaseSensitive(first->GetRegexMask()->GetCaseSensitive());
    }
    Modified();
}

TPropertyAttributes TkxPicturePropertyGen::GetAttributes() { return TPropertyAttributes{paDialog}; }
String TkxPicturePropertyGen::GetValue() { return kxGetControlPictureMask(Selected(this, 0)); }
void TkxPicturePropertyGen::Edit() {
    // The routine writes the mask to the edit itself and answers true on OK, so marking the form
    // modified is all that is left.
    if (kxPrpEdit_PictureMaskGen(As<TCustomEdit>(Selected(this, 0)))) Modified();
}

// ---------------------------------------------------------------- lists

TPropertyAttributes TkxFilterFieldsProperty::GetAttributes() { return TPropertyAttributes{paDialog}; }
String TkxFilterFieldsProperty::GetValue() { return u"<TStringList>"; }
void TkxFilterFieldsProperty::Edit() {
    auto* dialog = As<TkxFilterDialog>(Selected(this, 0));
    // Without a data source there are no fields to choose from, so the user gets a message instead
    // of an empty dialog.
    if (!dialog->GetDataSource()) {
        MessageDlg(u"Missing Datasource Property", mtInformation, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    if (kxSelectFilterableFields(dialog, dialog->GetSelectedFields())) Modified();
}

TPropertyAttributes TkxMultiLineStringProperty::GetAttributes() { return TPropertyAttributes{paDialog}; }
String TkxMultiLineStringProperty::GetValue() { return GetStrValue(); }
// Writes the first selected component through its property info, without the inherited SetValue,
// and then reports the change. Edit ends here too, so typed and dialog text take the same path.
void TkxMultiLineStringProperty::SetValue(const String& Value) {
    SetStrProp(Selected(this, 0), GetPropInfo(), Value);
    Modified();
}
// Converts the text to lines for the memo dialog and back. Line feeds are dropped and carriage
// returns split, so "a\r\nb" becomes the lines "a" and "b" and is stored as "a\rb" after OK.
void TkxMultiLineStringProperty::Edit() {
    auto dialog = std::make_unique<TkxMemoDialog>(nullptr);
    String caption = GetStrValue();
    String withoutFeeds;
    for (Char c : caption)
        if (c != u'\n') withoutFeeds += c;
    TStrings* lines = dialog->GetLines();
    lines->Clear();
    size_t start = 0;
    // Adds a line before testing for the end, so empty text gives one empty line and "a\r" gives
    // "a" and an empty line. start never passes the end of the text, which keeps substr in range.
    for (;;) {
        const size_t cr = withoutFeeds.find(u'\r', start);
        lines->Add(withoutFeeds.substr(start, cr == String::npos ? String::npos : cr - start));
        if (cr == String::npos) break;
        start = cr + 1;
    }
    if (!dialog->Execute()) return;
    String joined;
    // The separator goes before each line but the first, so no carriage return is added at the
    // end.
    for (Integer i = 0; i < lines->GetCount(); ++i) joined += (i ? String(u"\r") : String()) + lines->GetStrings(i);
    SetValue(joined);
}

TPropertyAttributes TkxControllerListProperty::GetAttributes() { return TPropertyAttributes{paReadOnly}; }
// A fixed text in place of the value; with the read-only attribute and no dialog, the property
// cannot be edited in the inspector. The index definitions below do the same.
String TkxControllerListProperty::GetValue() { return kUseOnly; }
TPropertyAttributes TkxIndexDefsProperty::GetAttributes() { return TPropertyAttributes{paReadOnly}; }
String TkxIndexDefsProperty::GetValue() { return kUseOnly; }

} // namespace velmora

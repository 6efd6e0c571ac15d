// Components the design dialogs edit, for the tests: an edit publishing a
// picture mask by name, a dataset that stands in for the pack's table (its
// own pictures, the settings lists, a BDE ancestry), and a component with a
// dataset and a field list as the grid and record views publish them.
#pragma once

#include "platform/classes/stringlist.h"
#include "platform/controls/edit.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datalink.h"

#include <initializer_list>
#include <map>
#include <memory>

namespace velmora::test {

class TPictureEdit : public TEdit {
    VELMORA_CLASS_PUBLISHED(TPictureEdit, TEdit)
public:
    using TEdit::TEdit;
    String PictureMask;
    Boolean PictureMaskAutoFill = false;
};

// A BDE dataset by name.
class TBDEDataSet : public TClientDataSet {
    VELMORA_CLASS_PUBLISHED(TBDEDataSet, TClientDataSet)
public:
    using TClientDataSet::TClientDataSet;
};

class TkxTable : public TBDEDataSet {
    VELMORA_CLASS_PUBLISHED(TkxTable, TBDEDataSet)
public:
    using TBDEDataSet::TBDEDataSet;
    Variant GetVariableWithParams(const String& VariableName, const Variant& Params);
    TStrings* GetPictureMasks() const { return FPictureMasks.get(); }
    TStrings* GetControlType() const { return FControlType.get(); }
    TStrings* GetLookupFields() const { return FLookupFields.get(); }
    TStrings* GetLookupLinks() const { return FLookupLinks.get(); }
    // The table's own pictures, by field.
    std::map<String, String> OwnPictures;

private:
    std::unique_ptr<TStringList> FPictureMasks = std::make_unique<TStringList>();
    std::unique_ptr<TStringList> FControlType = std::make_unique<TStringList>();
    std::unique_ptr<TStringList> FLookupFields = std::make_unique<TStringList>();
    std::unique_ptr<TStringList> FLookupLinks = std::make_unique<TStringList>();
};

// An open table of persistent fields, "Name:String" or "Name:Integer", and
// "Name:Calc" for a calculated string field; Rows fill the stored fields.
TkxTable* BuildTable(TComponent* Owner, std::initializer_list<String> Fields,
                     std::initializer_list<std::vector<String>> Rows = {});

// What the published grid and record views publish of their field list.
class TFieldListComponent : public TComponent {
    VELMORA_CLASS_PUBLISHED(TFieldListComponent, TComponent)
public:
    explicit TFieldListComponent(TComponent* AOwner);
    ~TFieldListComponent() override;
    TDataSource* GetDataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value) { FDataSource = Value; }
    TStrings* GetSelected() const { return FSelected.get(); }
    TStrings* GetControlType() const { return FControlType.get(); }
    TStrings* GetPictureMasks() const { return FPictureMasks.get(); }
    TStrings* GetRegexMasks() const { return FRegexMasks.get(); }
    Boolean ControlInfoInDataSet = false;
    Boolean PictureMaskFromDataSet = false;

private:
    TDataSource* FDataSource = nullptr;
    std::unique_ptr<TStringList> FSelected = std::make_unique<TStringList>();
    std::unique_ptr<TStringList> FControlType = std::make_unique<TStringList>();
    std::unique_ptr<TStringList> FPictureMasks = std::make_unique<TStringList>();
    std::unique_ptr<TStringList> FRegexMasks = std::make_unique<TStringList>();
};

} // namespace velmora::test

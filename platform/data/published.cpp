// The published members of the data-access classes: what form files store
// and what the pack reads and writes by name.
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/data/datalink.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/data/params.h"

namespace velmora {

// The quoted names are what stored data refers to, so an accessor can be renamed freely while a
// changed string no longer matches what was written under the old one. Subclasses below register
// only what they add.
VELMORA_PUBLISHED(TField) {
    r.Property(u"Alignment", &TField::GetAlignment, &TField::SetAlignment).Default(taLeftJustify);
    // No fixed default fits here: a member function of the field decides, for each object, whether
    // the label is stored. DisplayWidth does the same.
    r.Property(u"DisplayLabel", &TField::GetDisplayLabel, &TField::SetDisplayLabel)
        .Stored(&TField::IsDisplayLabelStored);
    r.Property(u"DisplayWidth", &TField::GetDisplayWidth, &TField::SetDisplayWidth)
        .Stored(&TField::IsDisplayWidthStored);
    r.Property(u"EditMask", &TField::GetEditMask, &TField::SetEditMask);
    r.Property(u"FieldKind", &TField::GetFieldKind, &TField::SetFieldKind).Default(fkData);
    r.Property(u"FieldName", &TField::GetFieldName, &TField::SetFieldName);
    // Reachable by name but kept out of what is stored, whatever its value.
    r.Property(u"Index", &TField::GetIndex, &TField::SetIndex).Stored(false);
    r.Property(u"KeyFields", &TField::GetKeyFields, &TField::SetKeyFields);
    r.Property(u"LookupCache", &TField::GetLookupCache, &TField::SetLookupCache).Default(false);
    r.Property(u"LookupDataSet", &TField::GetLookupDataSet, &TField::SetLookupDataSet);
    r.Property(u"LookupKeyFields", &TField::GetLookupKeyFields, &TField::SetLookupKeyFields);
    r.Property(u"LookupResultField", &TField::GetLookupResultField, &TField::SetLookupResultField);
    r.Property(u"Origin", &TField::GetOrigin, &TField::SetOrigin);
    r.Property(u"ReadOnly", &TField::GetReadOnly, &TField::SetReadOnly).Default(false);
    r.Property(u"Required", &TField::GetRequired, &TField::SetRequired).Default(false);
    r.Property(u"Visible", &TField::GetVisible, &TField::SetVisible).Default(true);
    // Events are registered by a pointer to the member itself, without a getter and setter pair,
    // so assigning one by name runs no code of the class.
    r.Event(u"OnChange", &TField::OnChange);
    r.Event(u"OnGetText", &TField::OnGetText);
    r.Event(u"OnSetText", &TField::OnSetText);
    r.Event(u"OnValidate", &TField::OnValidate);
}

VELMORA_PUBLISHED(TStringField) {
    r.Property(u"FixedChar", &TStringField::GetFixedChar, &TStringField::SetFixedChar).Default(false);
    // Size is registered by each class that wants it, not by TField, because the defaults differ:
    // 20 here, 4 for TBCDField and 0 for TBlobField. A default has to equal what a new object
    // starts with, or a value left out as the default would come back as another.
    r.Property(u"Size", &TStringField::GetSize, &TStringField::SetSize).Default(20);
    r.Property(u"Transliterate", &TStringField::GetTransliterate, &TStringField::SetTransliterate).Default(true);
}

// Registered at this level so that the numeric classes need not repeat the two formats.
VELMORA_PUBLISHED(TNumericField) {
    r.Property(u"DisplayFormat", &TNumericField::GetDisplayFormat, &TNumericField::SetDisplayFormat);
    r.Property(u"EditFormat", &TNumericField::GetEditFormat, &TNumericField::SetEditFormat);
}

// Neither limit declares a default, so no value of them is singled out as the usual one.
VELMORA_PUBLISHED(TIntegerField) {
    r.Property(u"MaxValue", &TIntegerField::GetMaxValue, &TIntegerField::SetMaxValue);
    r.Property(u"MinValue", &TIntegerField::GetMinValue, &TIntegerField::SetMinValue);
}

VELMORA_PUBLISHED(TFloatField) {
    r.Property(u"Currency", &TFloatField::GetCurrency, &TFloatField::SetCurrency).Default(false);
    r.Property(u"MaxValue", &TFloatField::GetMaxValue, &TFloatField::SetMaxValue);
    r.Property(u"MinValue", &TFloatField::GetMinValue, &TFloatField::SetMinValue);
    // The default differs from TBCDField's, which is 0; keep each in step with its own class when
    // changing either.
    r.Property(u"Precision", &TFloatField::GetPrecision, &TFloatField::SetPrecision).Default(15);
}

VELMORA_PUBLISHED(TBCDField) {
    r.Property(u"Currency", &TBCDField::GetCurrency, &TBCDField::SetCurrency).Default(false);
    r.Property(u"Precision", &TBCDField::GetPrecision, &TBCDField::SetPrecision).Default(0);
    r.Property(u"Size", &TBCDField::GetSize, &TBCDField::SetSize).Default(4);
}

VELMORA_PUBLISHED(TBooleanField) {
    r.Property(u"DisplayValues", &TBooleanField::GetDisplayValues, &TBooleanField::SetDisplayValues);
}

VELMORA_PUBLISHED(TDateTimeField) {
    r.Property(u"DisplayFormat", &TDateTimeField::GetDisplayFormat, &TDateTimeField::SetDisplayFormat);
}

VELMORA_PUBLISHED(TBlobField) {
    // Has no declared default, unlike Size below it.
    r.Property(u"BlobType", &TBlobField::GetBlobType, &TBlobField::SetBlobType);
    r.Property(u"Size", &TBlobField::GetSize, &TBlobField::SetSize).Default(0);
}

VELMORA_PUBLISHED(TDataSet) {
    r.Property(u"Active", &TDataSet::GetActive, &TDataSet::SetActive).Default(false);
    // This is the one switch of the data set whose default is true; Active and Filtered default to
    // false.
    r.Property(u"AutoCalcFields", &TDataSet::GetAutoCalcFields, &TDataSet::SetAutoCalcFields).Default(true);
    r.Property(u"Filter", &TDataSet::GetFilter, &TDataSet::SetFilter);
    // Listed after Filter, so in list order the filter text is in place before filtering is
    // switched on.
    r.Property(u"Filtered", &TDataSet::GetFiltered, &TDataSet::SetFiltered).Default(false);
    r.Property(u"FilterOptions", &TDataSet::GetFilterOptions, &TDataSet::SetFilterOptions);
    // Marked Public, which sets it apart from the other properties of this list.
    r.Property(u"FieldDefs", &TDataSet::GetFieldDefs, &TDataSet::SetFieldDefs).Public();
    r.Event(u"BeforeOpen", &TDataSet::BeforeOpen);
    r.Event(u"AfterOpen", &TDataSet::AfterOpen);
    r.Event(u"BeforeClose", &TDataSet::BeforeClose);
    r.Event(u"AfterClose", &TDataSet::AfterClose);
    r.Event(u"BeforeInsert", &TDataSet::BeforeInsert);
    r.Event(u"AfterInsert", &TDataSet::AfterInsert);
    r.Event(u"BeforeEdit", &TDataSet::BeforeEdit);
    r.Event(u"AfterEdit", &TDataSet::AfterEdit);
    r.Event(u"BeforePost", &TDataSet::BeforePost);
    r.Event(u"AfterPost", &TDataSet::AfterPost);
    r.Event(u"BeforeCancel", &TDataSet::BeforeCancel);
    r.Event(u"AfterCancel", &TDataSet::AfterCancel);
    r.Event(u"BeforeDelete", &TDataSet::BeforeDelete);
    r.Event(u"AfterDelete", &TDataSet::AfterDelete);
    r.Event(u"BeforeScroll", &TDataSet::BeforeScroll);
    r.Event(u"AfterScroll", &TDataSet::AfterScroll);
    r.Event(u"BeforeRefresh", &TDataSet::BeforeRefresh);
    r.Event(u"AfterRefresh", &TDataSet::AfterRefresh);
    r.Event(u"OnCalcFields", &TDataSet::OnCalcFields);
    r.Event(u"OnDeleteError", &TDataSet::OnDeleteError);
    r.Event(u"OnEditError", &TDataSet::OnEditError);
    r.Event(u"OnFilterRecord", &TDataSet::OnFilterRecord);
    r.Event(u"OnNewRecord", &TDataSet::OnNewRecord);
    r.Event(u"OnPostError", &TDataSet::OnPostError);
}

VELMORA_PUBLISHED(TDataSource) {
    // AutoEdit and Enabled both default to true, so it is the value false that differs from the
    // default for them.
    r.Property(u"AutoEdit", &TDataSource::GetAutoEdit, &TDataSource::SetAutoEdit).Default(true);
    r.Property(u"DataSet", &TDataSource::GetDataSet, &TDataSource::SetDataSet);
    r.Property(u"Enabled", &TDataSource::GetEnabled, &TDataSource::SetEnabled).Default(true);
    r.Event(u"OnStateChange", &TDataSource::OnStateChange);
    r.Event(u"OnDataChange", &TDataSource::OnDataChange);
    r.Event(u"OnUpdateData", &TDataSource::OnUpdateData);
}

VELMORA_PUBLISHED(TFieldDef) {
    r.Property(u"Name", &TFieldDef::GetName, &TFieldDef::SetName);
    // The defaults of ftUnknown and 0 describe a definition not yet filled in; Name and Attributes
    // declare none.
    r.Property(u"DataType", &TFieldDef::GetDataType, &TFieldDef::SetDataType).Default(ftUnknown);
    r.Property(u"Precision", &TFieldDef::GetPrecision, &TFieldDef::SetPrecision).Default(0);
    r.Property(u"Size", &TFieldDef::GetSize, &TFieldDef::SetSize).Default(0);
    r.Property(u"Attributes", &TFieldDef::GetAttributes, &TFieldDef::SetAttributes);
}

VELMORA_PUBLISHED(TIndexDef) {
    r.Property(u"Name", &TIndexDef::GetName, &TIndexDef::SetName);
    r.Property(u"Fields", &TIndexDef::GetFields, &TIndexDef::SetFields);
    r.Property(u"DescFields", &TIndexDef::GetDescFields, &TIndexDef::SetDescFields);
    r.Property(u"CaseInsFields", &TIndexDef::GetCaseInsFields, &TIndexDef::SetCaseInsFields);
    r.Property(u"Expression", &TIndexDef::GetExpression, &TIndexDef::SetExpression);
    r.Property(u"Options", &TIndexDef::GetOptions, &TIndexDef::SetOptions);
    r.Property(u"Source", &TIndexDef::GetSource, &TIndexDef::SetSource);
    // The only member of an index definition with a declared default.
    r.Property(u"GroupingLevel", &TIndexDef::GetGroupingLevel, &TIndexDef::SetGroupingLevel).Default(0);
}

VELMORA_PUBLISHED(TParam) {
    // The defaults repeat the member initializers of TParam: ftUnknown, ptUnknown and 0 for the
    // three sizes. A change to one side needs the same change on the other. With DataType ahead of
    // Value in the list, a value set in this order finds its type known and SetValue derives none.
    r.Property(u"DataType", &TParam::GetDataType, &TParam::SetDataType).Default(ftUnknown);
    r.Property(u"Name", &TParam::GetName, &TParam::SetName);
    r.Property(u"NumericScale", &TParam::GetNumericScale, &TParam::SetNumericScale).Default(0);
    r.Property(u"ParamType", &TParam::GetParamType, &TParam::SetParamType).Default(ptUnknown);
    r.Property(u"Precision", &TParam::GetPrecision, &TParam::SetPrecision).Default(0);
    r.Property(u"Size", &TParam::GetSize, &TParam::SetSize).Default(0);
    // Goes through SetValue, so giving a value by name also sets the bound flag, which is not
    // published itself. An untyped parameter takes its type from the value here.
    r.Property(u"Value", &TParam::GetValue, &TParam::SetValue);
}

} // namespace velmora

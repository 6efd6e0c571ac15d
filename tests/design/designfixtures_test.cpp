// The definitions of designfixtures.h (the folder's build takes its
// *_test.cpp files), and the fixtures' own checks.
#include "tests/design/designfixtures.h"

#include "foundation/kxcommon.h"
#include "platform/classes/publishing.h"
#include "platform/data/field.h"
#include "platform/rtl/casing.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"

namespace velmora::test {

// Both properties are registered under their names, so that code holding a plain component can
// reach them by name instead of through the class.
VELMORA_PUBLISHED(TPictureEdit) {
    r.Property(u"PictureMask", &TPictureEdit::PictureMask);
    r.Property(u"PictureMaskAutoFill", &TPictureEdit::PictureMaskAutoFill);
}

// Nothing of its own is published here; the class counts by its name, which the kxIsClass check at
// the end finds for a TkxTable.
VELMORA_PUBLISHED(TBDEDataSet) {}

// Answers the one variable GETDBPICTURE, compared in upper case, so its letter case does not
// matter. Another name gives an unassigned Variant, while a field without an entry in OwnPictures
// gives an empty string.
Variant TkxTable::GetVariableWithParams(const String& VariableName, const Variant& Params) {
    if (UpperCase(VariableName) != u"GETDBPICTURE") return Variant();
    auto it = OwnPictures.find(Params.AsString());
    return it == OwnPictures.end() ? Variant(String()) : Variant(it->second);
}

VELMORA_PUBLISHED(TkxTable) {
    using Self = TkxTable;
    r.Method(u"GetVariableWithParams", &Self::GetVariableWithParams);
    r.Property(u"PictureMasks", &Self::GetPictureMasks);
    r.Property(u"ControlType", &Self::GetControlType);
    r.Property(u"LookupFields", &Self::GetLookupFields);
    r.Property(u"LookupLinks", &Self::GetLookupLinks);
}

// Each spec reads Name:Type. Integer makes an integer field; another type, Calc included, makes a
// string field of size 20. Owner gets the table and the table its fields, so callers do not delete
// the result.
TkxTable* BuildTable(TComponent* Owner, std::initializer_list<String> Fields,
                     std::initializer_list<std::vector<String>> Rows) {
    auto* table = new TkxTable(Owner);
    for (const String& spec : Fields) {
        const size_t colon = spec.find(u':');
        const String name = spec.substr(0, colon);
        const String type = spec.substr(colon + 1);
        TField* field = nullptr;
        if (type == u"Integer") {
            field = new TIntegerField(table);
        } else {
            auto* s = new TStringField(table);
            s->SetSize(20);
            field = s;
        }
        field->SetFieldName(name);
        if (type == u"Calc") field->SetFieldKind(fkCalculated);
        field->SetDataSet(table);
        // A calculated field gets no definition, as it is not stored. ID:Integer adds a definition
        // of size 0, Zip:String one of size 20, the same as its field.
        if (type != u"Calc") table->GetFieldDefs()->Add(name, type == u"Integer" ? ftInteger : ftString, type == u"Integer" ? 0 : 20);
    }
    table->CreateDataSet();
    for (const auto& row : Rows) {
        table->Append();
        Integer i = 0;
        // Values fill the fields by position, so a row may stop early: with ID, Zip and Total the
        // row 1, 12345 leaves the calculated Total alone. Calculated fields therefore belong at
        // the end.
        for (const String& v : row) AssignLiteral(table->GetFields()->GetFields(i++), v);
        table->Post();
    }
    // Appending leaves the cursor on the last row added.
    table->First();
    return table;
}

TFieldListComponent::TFieldListComponent(TComponent* AOwner) : TComponent(AOwner) {}
TFieldListComponent::~TFieldListComponent() = default;

VELMORA_PUBLISHED(TFieldListComponent) {
    using Self = TFieldListComponent;
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    r.Property(u"Selected", &Self::GetSelected);
    r.Property(u"ControlType", &Self::GetControlType);
    r.Property(u"PictureMasks", &Self::GetPictureMasks);
    r.Property(u"RegexMasks", &Self::GetRegexMasks);
    r.Property(u"ControlInfoInDataSet", &Self::ControlInfoInDataSet);
    r.Property(u"PictureMaskFromDataSet", &Self::PictureMaskFromDataSet);
}

namespace {

class DesignFixturesTest : public VelmoraTest {};

TEST_F(DesignFixturesTest, TableAnswersByNameAsThePacksTable) {
    TComponent owner(nullptr);
    TkxTable* table = BuildTable(&owner, {u"ID:Integer", u"Zip:String", u"Total:Calc"}, {{u"1", u"12345"}});
    table->OwnPictures[u"Zip"] = u"#####";
    EXPECT_EQ(kxPdxPictureMask(table, u"Zip"), u"#####");
    EXPECT_TRUE(kxIsClass(table, u"TBDEDataSet"));
    EXPECT_EQ(table->FieldByName(u"Total")->GetFieldKind(), fkCalculated);
    EXPECT_EQ(table->FieldByName(u"Zip")->GetAsString(), u"12345");
    EXPECT_EQ(kxGetPictureMasks(table), table->GetPictureMasks());
}

} // namespace
} // namespace velmora::test

// The pack's client dataset: the settings lists it publishes, the picture
// check before posting, the record filter published as OnFilter, the
// filter dialog's value reader and the FieldInfo lines.
#include "datasets/kxclient.h"

#include "foundation/kxcommon.h"
#include "platform/classes/typinfo.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

// Each test starts with the same two in-memory datasets. Data holds three people whose CityCode
// points into Cities, and CityName is looked up from there. Both are created under Owner, so the
// raw pointers are valid until TearDown resets it.
class ClientDataSetTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        Owner = std::make_unique<TComponent>(nullptr);
        Cities = test::BuildDataSet(Owner.get(), {{u"Code:Integer", u"City:String(20)"}, {u"1", u"Paris"},
                                                  {u"2", u"Rome"}});
        Data = new TkxClientDataSet(Owner.get());
        Data->GetFieldDefs()->Add(u"ID", ftInteger);
        Data->GetFieldDefs()->Add(u"Zip", ftString, 5);
        Data->GetFieldDefs()->Add(u"CityCode", ftInteger);
        // The definitions become field objects first. CityName has no definition, because its
        // value is looked up and not stored, so it is built by hand below.
        for (Integer i = 0; i < 3; ++i) Data->GetFieldDefs()->GetItems(i)->CreateField(Owner.get());
        auto* city = new TStringField(Owner.get());
        city->SetFieldName(u"CityName");
        city->SetFieldKind(fkLookup);
        city->SetLookupDataSet(Cities);
        // CityCode in Data is matched with Code in Cities and the City found there is the value:
        // code 2 gives Rome.
        city->SetKeyFields(u"CityCode");
        city->SetLookupKeyFields(u"Code");
        city->SetLookupResultField(u"City");
        city->SetDataSet(Data);
        Data->CreateDataSet();
        // Three values per row fill the stored fields in definition order; CityName gets none.
        test::AppendRows(Data, {{u"1", u"12345", u"2"}, {u"2", u"54321", u"1"}, {u"3", u"11111", u"2"}});
        // Tests read the record with ID 1 without moving first, so the cursor must be left there.
        Data->First();
    }
    void TearDown() override {
        // The datasets go before the base fixture is taken down, while what it set up still
        // exists.
        Owner.reset();
        VelmoraTest::TearDown();
    }
    std::unique_ptr<TComponent> Owner;
    TClientDataSet* Cities = nullptr;
    TkxClientDataSet* Data = nullptr;
};

// What the controls and the filter dialog find by name: the two lists, the
// filter event, the FieldInfo lines; no lookup lists, no variables.
TEST_F(ClientDataSetTest, PublishesControlTypesPictureMasksAndTheFilterEvent) {
    ASSERT_NE(kxGetStrings(Data, u"ControlType"), nullptr);
    // The same object is expected, not an equal copy, so edits made through either route reach one
    // list.
    EXPECT_EQ(kxGetPictureMasks(Data), Data->GetPictureMasks());
    EXPECT_EQ(kxGetStrings(Data, u"LookupFields"), nullptr);
    EXPECT_NE(GetPropInfo(Data, u"OnFilter", TTypeKinds{tkMethod}), nullptr);
    EXPECT_NE(GetPropInfo(Data, u"OnInvalidValue"), nullptr);
    EXPECT_TRUE(Data->GetValidateWithMask());
    EXPECT_TRUE(GetPropInfo(Data, u"ValidateWithMask")->Default == NoDefaultValue) << "always stored";
    // FieldInfo: an empty list at run time, read-only, not stored.
    PPropInfo info = GetPropInfo(Data, u"FieldInfo");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(kxGetStrings(Data, u"FieldInfo"), Data->GetFieldInfo());
    EXPECT_EQ(Data->GetFieldInfo()->GetCount(), 0);
    EXPECT_EQ(MethodAddress(Data, u"kxFilterField"), nullptr) << "public, not published";
    EXPECT_EQ(MethodAddress(Data, u"GetVariable"), nullptr);
}

TEST_F(ClientDataSetTest, OnFilterRunsForEveryRecordAndUnsequencesTheDataSet) {
    EXPECT_TRUE(Data->IsSequenced());
    std::vector<Integer> seen;
    // D shows the record under test, not the cursor's. The remainder is 1 for IDs 1 and 3, which
    // stay, and 0 for ID 2.
    TFilterRecordEvent keepOdd = [&](TDataSet* D, Boolean& Accept) {
        seen.push_back(D->FieldByName(u"ID")->GetAsInteger());
        Accept = D->FieldByName(u"ID")->GetAsInteger() % 2 == 1;
    };
    Data->SetOnFilter(keepOdd);
    // Assigning the handler is enough to end sequencing; Filtered is still false here.
    EXPECT_FALSE(Data->IsSequenced());
    EXPECT_TRUE(bool(Data->GetOnFilter()));
    EXPECT_TRUE(bool(Data->GetOnFilterRecord())) << "the platform's record filter";
    Data->SetFiltered(true);
    EXPECT_EQ(test::Column(Data, u"ID"), (std::vector<String>{u"1", u"3"}));
    // Only presence is checked, since the number and order of handler calls are not part of the
    // contract.
    for (Integer id : {1, 2, 3}) EXPECT_NE(std::find(seen.begin(), seen.end(), id), seen.end());
    Data->SetOnFilter(nullptr);
    EXPECT_TRUE(Data->IsSequenced());
    // Filtered goes off and on again to show that, with no handler left, switching it on hides
    // nothing.
    Data->SetFiltered(false);
    Data->SetFiltered(true);
    EXPECT_EQ(test::Column(Data, u"ID").size(), 3u);
}

TEST_F(ClientDataSetTest, PostingChecksPictureMasksUnlessSwitchedOff) {
    // The entry is tab-separated and starts with the field name and its mask. "12a45" below has
    // the right length but a letter in the third place.
    Data->GetPictureMasks()->Add(u"Zip\t#####\tT\tT");
    std::vector<String> reported;
    Data->OnInvalidValue = [&](TDataSet*, TField* F) { reported.push_back(F->GetFieldName()); };
    Data->Edit();
    Data->FieldByName(u"Zip")->SetAsString(u"12a45");
    try {
        Data->Post();
        ADD_FAILURE() << "posted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), u"Invalid characters. Field : Zip");
    }
    // The event fires once for the failed post, in addition to the exception.
    EXPECT_EQ(reported, std::vector<String>{u"Zip"});
    // A refused post leaves the record in edit mode, so the caller must correct the value or
    // cancel.
    EXPECT_EQ(Data->GetState(), dsEdit);
    Data->Cancel();
    EXPECT_EQ(Data->FieldByName(u"Zip")->GetAsString(), u"12345");

    // The mask stays in the list; only the switch changes, and the same text is now accepted.
    Data->SetValidateWithMask(false);
    Data->Edit();
    Data->FieldByName(u"Zip")->SetAsString(u"12a45");
    Data->Post();
    EXPECT_EQ(Data->FieldByName(u"Zip")->GetAsString(), u"12a45");
}

TEST_F(ClientDataSetTest, FilterFieldReadsValuesAndLookups) {
    TParam* p = Data->kxFilterField(u"Zip");
    EXPECT_EQ(p->GetDataType(), ftString);
    EXPECT_EQ(p->GetValue().AsString(), u"12345");
    // A lookup field gives the value it looks up, of that field's type.
    p = Data->kxFilterField(u"CityName");
    EXPECT_EQ(p->GetDataType(), ftString);
    EXPECT_EQ(p->GetValue().AsString(), u"Rome");
    Data->Next();
    EXPECT_EQ(Data->kxFilterField(u"CityName")->GetValue().AsString(), u"Paris");
    // Each call refills the same parameter, so a caller must take the value out before asking for
    // another field. Here p, fetched for CityName, now describes ID.
    EXPECT_EQ(Data->kxFilterField(u"ID"), p) << "one parameter, overwritten";
    EXPECT_EQ(p->GetDataType(), ftInteger);
    EXPECT_THROW(Data->kxFilterField(u"Nope"), EDatabaseError);
}

TEST_F(ClientDataSetTest, FieldInfoIsNilInTheDesigner) {
    TkxClientDataSet designed(nullptr);
    EXPECT_NE(designed.GetFieldInfo(), nullptr);
    designed.SetDesigning(true);
    EXPECT_EQ(designed.GetFieldInfo(), nullptr);
}

} // namespace
} // namespace velmora

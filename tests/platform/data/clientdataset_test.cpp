// The client dataset: indexes, keys, ranges, masters, data packets and the
// named stand-in classes.
#include "platform/data/clientdataset.h"
#include "platform/data/standins.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/iofaults.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"
#include "tests/support/tempfiles.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

namespace velmora {
namespace {

using Col = std::vector<String>;

// Each test gets a fresh dataset of five records. The data is chosen so that orders differ: names
// mix upper and lower case, Rome and Paris occur twice, Amount runs against ID, and record 4 has a
// null Amount. Changing a row here changes expected lists and record numbers throughout the tests
// below.
class ClientDataSetTest : public test::VelmoraTest {
protected:
    // The base fixture is set up first. The first row given to the builder declares the fields as
    // name, type and size; the rows after it are records in their natural order, with the text
    // null standing for a null value.
    void SetUp() override {
        VelmoraTest::SetUp();
        ds = test::BuildDataSet(&owner, {
            {u"ID:Integer", u"Name:String(20)", u"City:String(20)", u"Amount:Float"},
            {u"1", u"delta", u"Rome", u"10"},
            {u"2", u"Alpha", u"Paris", u"5"},
            {u"3", u"charlie", u"Rome", u"7.5"},
            {u"4", u"Bravo", u"Oslo", u"null"},
            {u"5", u"echo", u"Paris", u"1"},
        });
    }
    // Reads the Name column as the dataset currently shows it, so the result depends on the
    // current index and on a range if one is applied.
    Col Names() { return test::Column(ds, u"Name"); }
    // Datasets created with this owner are never deleted by the tests; those created with nullptr
    // are deleted by hand where they are used.
    TComponent owner{nullptr};
    TClientDataSet* ds = nullptr;
};

// ---- indexes

TEST_F(ClientDataSetTest, IndexFieldNamesOrdersTheRecords) {
    struct Case {
        const char* Fields;
        Col Expected;
    };
    // A field takes an optional :D for descending, semicolons separate fields, and brackets may
    // enclose a name. Nulls sort first, so Bravo leads by Amount, followed by 1, 5, 7.5 and 10.
    // With "[City];ID:D" the two Paris records come as 5 then 2 and the two Rome records as 3 then
    // 1. An empty list returns to the natural order.
    const Case cases[] = {
        {"Name", {u"Alpha", u"Bravo", u"charlie", u"delta", u"echo"}},
        {"Name:D", {u"echo", u"delta", u"charlie", u"Bravo", u"Alpha"}},
        {"City;Name", {u"Bravo", u"Alpha", u"echo", u"charlie", u"delta"}},
        {"Amount", {u"Bravo", u"echo", u"Alpha", u"charlie", u"delta"}},
        {"[City];ID:D", {u"Bravo", u"echo", u"Alpha", u"charlie", u"delta"}},
        {"", {u"delta", u"Alpha", u"charlie", u"Bravo", u"echo"}},
    };
    // The same dataset goes through all the cases, so each one also checks that the previous order
    // is fully replaced, the last being a return from an index to no index.
    for (const Case& c : cases) {
        ds->SetIndexFieldNames(S(c.Fields));
        EXPECT_EQ(Names(), c.Expected) << c.Fields;
    }
    EXPECT_THROW(ds->SetIndexFieldNames(u"Nope"), EDatabaseError);
}

// Follows one dataset through insert, edit, delete and index changes. The steps build on each
// other: the expected lists at the end contain the record added, the one renamed and not the one
// deleted near the start.
TEST_F(ClientDataSetTest, IndexesStaySortedAsRecordsChange) {
    ds->AddIndex(u"ByName", u"Name", {ixCaseInsensitive});
    ds->AddIndex(u"ByAmountDesc", u"Amount", {ixDescending});
    ds->SetIndexName(u"ByName");
    // Without regard to case, able comes before Alpha because b sorts before l, so the new record
    // lands first. Compared with case it would come after Bravo, since capitals sort before small
    // letters.
    ds->InsertRecord({6, u"able", u"Bern", 3});
    EXPECT_EQ(ds->GetRecNo(), 1);
    EXPECT_TRUE(ds->Locate(u"Name", u"echo", {}));
    ds->Edit();
    // Renaming echo changes the key of the current index, so Post has to move the record from last
    // place to fourth while it stays current.
    ds->FieldByName(u"Name")->SetAsString(u"Bz");
    ds->Post();
    EXPECT_EQ(ds->FieldByName(u"Name")->GetAsString(), u"Bz");
    EXPECT_EQ(ds->GetRecNo(), 4);  // able Alpha Bravo Bz ...
    ds->Locate(u"Name", u"Alpha", {});
    ds->Delete();
    EXPECT_EQ(Names(), (Col{u"able", u"Bravo", u"Bz", u"charlie", u"delta"}));
    // This index was added before the insert, the edit and the delete, so choosing it now shows
    // whether it took them in. The amounts run 10, 7.5, 3, 1 and then null: descending order puts
    // the null last.
    ds->SetIndexName(u"ByAmountDesc");
    EXPECT_EQ(Names(), (Col{u"delta", u"charlie", u"able", u"Bz", u"Bravo"}));
    EXPECT_EQ(ds->GetIndexFieldCount(), 1);
    EXPECT_EQ(ds->GetIndexField(0)->GetFieldName(), u"Amount");
    EXPECT_TRUE(ds->FieldByName(u"Amount")->GetIsIndexField());
    // Deleting the index in use leaves no index selected and takes its definition out of
    // IndexDefs, which leaves ByName alone there.
    ds->DeleteIndex(u"ByAmountDesc");
    EXPECT_EQ(ds->GetIndexName(), u"");
    EXPECT_EQ(ds->GetIndexDefs()->GetCount(), 1);
    EXPECT_THROW(ds->SetIndexName(u"ByAmountDesc"), EDatabaseError);
    EXPECT_THROW(ds->AddIndex(u"ByName", u"City", {}), EDatabaseError);
    // A definition added to IndexDefs on an open dataset is usable at once.
    ds->GetIndexDefs()->Add(u"ByCity", u"City;ID", {ixDescending});
    // ixDescending applies to both fields of the index: Rome comes first, and within Rome ID 3
    // precedes ID 1. Bern, the lowest city, ends the list.
    ds->SetIndexName(u"ByCity");
    EXPECT_EQ(Names(), (Col{u"charlie", u"delta", u"Bz", u"Bravo", u"able"}));
}

// Choosing an index reorders the records but must not move the cursor to another one. By name,
// charlie comes third after Alpha and Bravo, hence record number 3.
TEST_F(ClientDataSetTest, ChangingTheIndexKeepsTheCurrentRecord) {
    ds->Locate(u"ID", 3, {});
    ds->SetIndexFieldNames(u"Name");
    EXPECT_EQ(ds->FieldByName(u"ID")->GetAsInteger(), 3);
    EXPECT_EQ(ds->GetRecNo(), 3);
}

// Changes made while another index is current leave the natural order to
// be made again: saved, chosen again and inserted into, it is as it was.
TEST_F(ClientDataSetTest, TheNaturalOrderHoldsChangesMadeUnderAnotherIndex) {
    ds->AddIndex(u"ByName", u"Name", {});
    ds->SetIndexName(u"ByName");
    ds->AppendRecord({6, u"foxtrot", u"Oslo", 2});
    ds->AppendRecord({7, u"golf", u"Rome", 3});
    // A fatal check, because the Delete that follows acts on whatever record is current: if the
    // search failed, a different record would be removed and the later lists would mislead.
    ASSERT_TRUE(ds->Locate(u"ID", 3, {}));
    ds->Delete();
    ASSERT_TRUE(ds->Locate(u"ID", 4, {}));
    ds->Edit();
    ds->FieldByName(u"Name")->SetAsString(u"Bz");
    ds->Post();
    // Record 3 is gone, record 4 keeps its place under its new name, and the two appended records
    // come last in the order they were added, although ByName was current during all of it.
    const Col natural{u"delta", u"Alpha", u"Bz", u"echo", u"foxtrot", u"golf"};

    auto* copy = new TClientDataSet(&owner);
    // The packet is saved while ByName is still current, so this shows that records are written in
    // natural order and not in the order of the index in use.
    copy->LoadFromString(ds->SaveToString());
    EXPECT_EQ(test::Column(copy, u"Name"), natural);

    ds->SetIndexName(u"");
    EXPECT_EQ(Names(), natural);
    ASSERT_TRUE(ds->Locate(u"ID", 6, {}));
    EXPECT_EQ(ds->GetRecNo(), 5);
    // Insert puts the new record before the current one. Foxtrot is fifth in natural order, so
    // hotel takes the fifth place and foxtrot moves to the sixth.
    ds->Insert();
    ds->FieldByName(u"ID")->SetAsInteger(8);
    ds->FieldByName(u"Name")->SetAsString(u"hotel");
    ds->Post();
    EXPECT_EQ(Names(), (Col{u"delta", u"Alpha", u"Bz", u"echo", u"hotel", u"foxtrot", u"golf"}));
    // The record inserted without an index must also be found in ByName when that is chosen again.
    // This index compares with case, but the capitals here are on the two lowest names, so the
    // order looks the same either way.
    ds->SetIndexName(u"ByName");
    EXPECT_EQ(Names(), (Col{u"Alpha", u"Bz", u"delta", u"echo", u"foxtrot", u"golf", u"hotel"}));
}

// Uniqueness is checked at two moments: when a record is posted against an existing unique index,
// and when a unique index is added over records already there.
TEST_F(ClientDataSetTest, UniqueIndexesRefuseDuplicates) {
    ds->AddIndex(u"PK", u"ID", {ixPrimary, ixUnique});
    ds->Append();
    ds->FieldByName(u"ID")->SetAsInteger(3);
    // A refused Post leaves the dataset in dsInsert with the new record still being edited, so the
    // caller can correct the key and post again. With ID 30 in place of 3 the same record goes in
    // as the sixth.
    EXPECT_THROW(ds->Post(), EDatabaseError);
    EXPECT_EQ(ds->GetState(), dsInsert);
    ds->FieldByName(u"ID")->SetAsInteger(30);
    ds->Post();
    EXPECT_EQ(ds->GetRecordCount(), 6);
    // Paris and Rome each occur twice, so the index cannot be built and AddIndex itself raises,
    // without waiting for a later Post.
    EXPECT_THROW(ds->AddIndex(u"ByCity", u"City", {ixUnique}), EDatabaseError);
}

// ---- keys

TEST_F(ClientDataSetTest, FindKeyAndFindNearest) {
    // The searches below compare against this index, which gives the order Bravo in Oslo, Alpha
    // and echo in Paris, charlie and delta in Rome.
    ds->SetIndexFieldNames(u"City;Name");
    EXPECT_TRUE(ds->FindKey({u"Rome", u"delta"}));
    EXPECT_EQ(ds->FieldByName(u"ID")->GetAsInteger(), 1);
    // With one value for a two-field index, only City is compared, and the first of the matching
    // records becomes current: Alpha, not echo.
    EXPECT_TRUE(ds->FindKey({u"Paris"}));  // fewer values: the first fields
    EXPECT_EQ(ds->FieldByName(u"Name")->GetAsString(), u"Alpha");
    EXPECT_FALSE(ds->FindKey({u"Lima"}));
    EXPECT_EQ(ds->FieldByName(u"Name")->GetAsString(), u"Alpha");  // did not move

    struct Case {
        const char* City;
        const char* Name;  // found by FindNearest
    };
    // FindNearest goes to the first record whose key is not below the value. Pb sorts after Paris
    // because b follows a, so it lands on charlie, the first in Rome. A lies before all cities and
    // gives the first record, Zurich lies beyond them and gives the last.
    const Case cases[] = {{"Paris", "Alpha"}, {"Pb", "charlie"}, {"A", "Bravo"}, {"Zurich", "delta"}};
    for (const Case& c : cases) {
        ds->FindNearest({S(c.City)});
        EXPECT_EQ(ds->FieldByName(u"Name")->GetAsString(), S(c.Name)) << c.City;
    }
    // In dsSetKey, writing to a field fills the key buffer and leaves the current record alone.
    // Name is not set here, so the search goes by City.
    ds->SetKey();
    EXPECT_EQ(ds->GetState(), dsSetKey);
    ds->FieldByName(u"City")->SetAsString(u"Paris");
    // An exclusive key skips records equal to it. GotoNearest therefore passes both Paris records
    // and stops at the first one in Rome.
    ds->SetKeyExclusive(true);
    ds->GotoNearest();
    EXPECT_EQ(ds->FieldByName(u"City")->GetAsString(), u"Rome");
    // EditKey returns to the key buffer as it was last filled, so City reads Paris again although
    // the current record is in Rome. Cancel leaves key editing for dsBrowse.
    ds->EditKey();
    EXPECT_EQ(ds->FieldByName(u"City")->GetAsString(), u"Paris");  // the key buffer kept its value
    ds->Cancel();
    EXPECT_EQ(ds->GetState(), dsBrowse);
    ds->SetIndexFieldNames(u"");
    // Keys are made of the index fields, so without an index there is nothing to set and SetKey
    // raises.
    EXPECT_THROW(ds->SetKey(), EDatabaseError);
}

// ---- ranges

TEST_F(ClientDataSetTest, RangesRestrictTheRecords) {
    ds->SetIndexFieldNames(u"ID");
    // Both ends belong to the range. Records outside it disappear from the count, and record
    // numbers are counted inside it, so the last of the three is number 3.
    ds->SetRange({2}, {4});
    EXPECT_EQ(test::Column(ds, u"ID"), (Col{u"2", u"3", u"4"}));
    EXPECT_EQ(ds->GetRecordCount(), 3);
    EXPECT_TRUE(ds->GetRanged());
    ds->Last();
    EXPECT_EQ(ds->GetRecNo(), 3);

    ds->SetRangeStart();
    ds->FieldByName(u"ID")->SetAsInteger(2);
    // The exclusive flag belongs to the key being edited, here the start of the range. Set before
    // SetRangeEnd, it drops record 2 but leaves the end, 4, included.
    ds->SetKeyExclusive(true);
    ds->SetRangeEnd();
    ds->FieldByName(u"ID")->SetAsInteger(4);
    ds->ApplyRange();
    EXPECT_EQ(test::Column(ds, u"ID"), (Col{u"3", u"4"}));

    // EditRangeEnd reopens the end key alone; the exclusive start at 2 stays in force, which is
    // why the list still begins with 3. A null end value lets the range run to the last record.
    ds->EditRangeEnd();
    ds->FieldByName(u"ID")->Clear();  // open end
    ds->ApplyRange();
    EXPECT_EQ(test::Column(ds, u"ID"), (Col{u"3", u"4", u"5"}));

    // Inserting is allowed whether or not the new key falls in the range. Record 9 shows up at
    // once, while record 0 is stored but hidden, even from Locate, until CancelRange brings the
    // count to 5 + 2 = 7.
    ds->InsertRecord({9, u"new"});  // inside the open range
    ds->InsertRecord({0, u"out"});  // outside it
    EXPECT_EQ(test::Column(ds, u"ID"), (Col{u"3", u"4", u"5", u"9"}));
    EXPECT_FALSE(ds->Locate(u"ID", 0, {}));
    ds->CancelRange();
    EXPECT_EQ(ds->GetRecordCount(), 7);

    ds->SetIndexFieldNames(u"City");
    // The same value at both ends selects all the records that share it, here the two in Paris.
    ds->SetRange({u"Paris"}, {u"Paris"});
    EXPECT_EQ(Names(), (Col{u"Alpha", u"echo"}));
    ds->CancelRange();
}

// ---- masters

TEST_F(ClientDataSetTest, DetailFollowsItsMaster) {
    // Customer 1 has two orders, customers 2 and 3 one each, and customers 4 and 5 none, so moving
    // the master through its records meets several, single and empty sets of details.
    TClientDataSet* orders = test::BuildDataSet(&owner, {
        {u"OrderNo:Integer", u"CustID:Integer", u"Item:String(10)"},
        {u"100", u"1", u"pen"}, {u"101", u"3", u"ink"}, {u"102", u"1", u"pad"}, {u"103", u"2", u"cap"}});
    TDataSource master(nullptr);
    master.SetDataSet(ds);
    // The fields of the detail's index are matched with the master fields: CustID of an order is
    // compared with ID of the current customer. The index and the field names are set before the
    // link is made.
    orders->SetIndexFieldNames(u"CustID");
    orders->SetMasterFields(u"ID");
    orders->SetMasterSource(&master);
    EXPECT_EQ(test::Column(orders, u"Item"), (Col{u"pen", u"pad"}));
    // No call is made on orders between the checks. Moving the master alone restricts the detail
    // to the new key.
    ds->Next();
    EXPECT_EQ(test::Column(orders, u"Item"), (Col{u"cap"}));
    // Record 5 has no orders. The detail then stays open but empty, and a record can still be
    // appended to it.
    ds->Last();
    EXPECT_TRUE(orders->IsEmpty());
    // CustID is filled in by Append and not by the test. Without it the posted record would not
    // belong to customer 5 and would vanish from the detail at once.
    orders->Append();  // a new detail takes the master's key
    EXPECT_EQ(orders->FieldByName(u"CustID")->GetAsInteger(), 5);
    orders->FieldByName(u"Item")->SetAsString(u"mug");
    orders->Post();
    EXPECT_EQ(test::Column(orders, u"Item"), (Col{u"mug"}));
    ds->First();
    EXPECT_EQ(orders->GetRecordCount(), 2);
    TDataSource back(nullptr);
    back.SetDataSet(orders);
    // The orders already follow ds, so making ds follow the orders would have each one move the
    // other without end. The link is refused when it is set.
    EXPECT_THROW(ds->SetMasterSource(&back), EDatabaseError);   // would loop
    // Without a master the restriction is lifted and all the orders show: the four built at the
    // start and the one appended.
    orders->SetMasterSource(nullptr);
    EXPECT_EQ(orders->GetRecordCount(), 5);
}

// ---- data packets

std::string TempFile(const char* Name) { return test::TempFilePath(Name); }

// Saves one record full of edge values and one that is null except for its required integer and
// its auto-increment, then loads the file into a new dataset and compares field by field. The
// exclamation mark after a type makes the field required, which is checked again after loading.
TEST_F(ClientDataSetTest, DataPacketsRoundTripEveryTypeWithNulls) {
    TClientDataSet* all = test::BuildDataSet(&owner, {
        {u"I:Integer!", u"S:String(10)", u"WS:WideString(10)", u"Sm:Smallint", u"W:Word", u"L:Largeint",
         u"A:AutoInc", u"B:Boolean", u"F:Float", u"C:Currency", u"N:BCD", u"SG:Single", u"D:Date", u"T:Time",
         u"DT:DateTime", u"TS:TimeStamp", u"M:Memo", u"WM:WideMemo", u"Bl:Blob", u"G:Graphic", u"Y:Bytes(3)",
         u"VY:VarBytes(8)", u"FM:FMTBcd"},
        {u"1", u"a&b<c>\"d\"", u"\u00e9\u4e2d", u"-32768", u"65535", u"-9000000000000", u"", u"True", u"0.1",
         u"-12.3456", u"99.99", u"0.25", u"1899-12-30", u"23:59:59.999", u"2024-02-29 12:00:00", u"1600-01-01",
         u"line1\r\nline2\ttab", u"\u00fc", u"null", u"null", u"null", u"null", u"3.5"},
        {u"2", u"null", u"null", u"null", u"null", u"null", u"", u"null", u"null", u"null", u"null", u"null",
         u"null", u"null", u"null", u"null", u"null", u"null", u"null", u"null", u"null", u"null", u"null"},
    });
    all->First();
    all->Edit();
    // The builder's rows are text, so raw bytes are set through the fields. They include 0, 10 and
    // 13, which would not survive being treated as text.
    all->FieldByName(u"Bl")->SetAsBytes(TBytes{0, 255, 10, 13, 1});
    all->FieldByName(u"G")->SetAsBytes(TBytes{1, 2});
    all->FieldByName(u"Y")->SetAsBytes(TBytes{7, 8, 9});
    // One third has no exact decimal form, so it comes back equal only if enough digits are
    // written to identify the double.
    all->FieldByName(u"F")->SetAsFloat(1.0 / 3.0);
    // A control character and a lone surrogate: the first is not allowed in XML 1.0, the second
    // has no valid UTF-8 form, so neither can be written as it is.
    all->FieldByName(u"S")->SetAsString(String(u"x\x01") + Char(0xD800));
    all->Post();
    all->AddIndex(u"ByS", u"S", {ixCaseInsensitive}, u"", u"S");

    String path = S(TempFile("velmora_all.xml"));
    all->SaveToFile(path);
    auto* back = new TClientDataSet(&owner);
    back->LoadFromFile(path);
    // Fatal, because the loop below reads the same field numbers from both datasets and would run
    // past the end of the loaded one if it had fewer.
    ASSERT_EQ(back->GetFieldCount(), all->GetFieldCount());
    EXPECT_EQ(back->GetRecordCount(), 2);
    EXPECT_EQ(back->GetIndexDefs()->GetCount(), 1);
    EXPECT_TRUE(back->GetFieldDefs()->GetItems(0)->GetRequired());
    for (Integer rec = 0; rec < 2; ++rec) {
        // Record numbers start at 1 while the loop counts from 0. Both datasets must be moved
        // together, as each comparison reads their current records.
        all->SetRecNo(rec + 1);
        back->SetRecNo(rec + 1);
        for (Integer i = 0; i < all->GetFieldCount(); ++i) {
            TField* a = all->GetFields()->GetFields(i);
            TField* b = back->GetFields()->GetFields(i);
            EXPECT_EQ(b->ClassName(), a->ClassName());
            EXPECT_EQ(b->GetIsNull(), a->GetIsNull()) << StringToUtf8(a->GetFieldName()) << " record " << rec;
            // Blobs and byte fields are compared byte by byte and the others by value. The null
            // check before this also tells a null from an empty value, which these comparisons
            // alone might not.
            if (a->IsBlob() || NativeKindOf(a->GetDataType()) == TNativeKind::Bytes)
                EXPECT_EQ(b->GetAsBytes(), a->GetAsBytes()) << StringToUtf8(a->GetFieldName());
            else
                EXPECT_TRUE(VarSameValue(b->GetValue(), a->GetValue())) << StringToUtf8(a->GetFieldName());
        }
    }
    back->First();
    EXPECT_EQ(back->FieldByName(u"A")->GetAsInteger(), 1);  // the auto-increment was assigned
    back->Append();
    back->FieldByName(u"I")->SetAsInteger(3);
    back->Post();
    // The loaded dataset continues the numbering: two records were loaded with 1 and 2, so the
    // appended one gets 3.
    EXPECT_EQ(back->FieldByName(u"A")->GetAsInteger(), 3);
    std::filesystem::remove(StringToUtf8(path));
}

// A dataset that takes another's records holds what loading the other's
// packet would give: every type and null, the natural order after inserts
// and deletes, the indexes, the next auto-increment; and each goes its own
// way afterwards.
TEST_F(ClientDataSetTest, ADatasetTakingAnothersRecordsHoldsWhatItsPacketWouldGive) {
    TClientDataSet* src = test::BuildDataSet(&owner, {
        {u"I:Integer!", u"S:String(10)", u"WS:WideString(10)", u"A:AutoInc", u"B:Boolean", u"F:Float",
         u"C:Currency", u"SG:Single", u"DT:DateTime", u"M:Memo", u"Bl:Blob", u"Y:Bytes(3)"},
        {u"1", u"a&b<c>", u"\u00e9\u4e2d", u"", u"True", u"0.1", u"-12.3456", u"0.25", u"2024-02-29 12:00:00",
         u"line1\r\nline2", u"null", u"null"},
        {u"2", u"null", u"null", u"", u"null", u"null", u"null", u"null", u"null", u"null", u"null", u"null"},
        {u"3", u"", u"", u"", u"False", u"-1e300", u"0", u"-2", u"1600-01-01", u"", u"null", u"null"},
    });
    src->First();
    src->Next();
    // Insert places I = 4 before I = 2. With I = 1 deleted further down, the natural order becomes
    // 4, 2, 3, which the copy must show.
    src->Insert(); // before the second record: ids no longer follow the natural order
    src->FieldByName(u"I")->SetAsInteger(4);
    src->FieldByName(u"S")->SetAsString(String(u"x\x01") + Char(0xD800));
    src->FieldByName(u"Bl")->SetAsBytes(TBytes{0, 255, 10, 13, 1});
    src->FieldByName(u"Y")->SetAsBytes(TBytes{7, 8, 9});
    src->Post();
    src->First();
    src->Delete();
    // The last argument names the fields compared without case; it is read back from the copy's
    // index definition through GetCaseInsFields.
    src->AddIndex(u"ByS", u"S", {ixCaseInsensitive}, u"", u"S");
    src->SetIndexFieldNames(u"F");
    // Taken before any copying, this text is the reference for both the copy and the source: the
    // copy must save to it, and the source must still do so after the copies have been changed.
    const std::string packet = src->SaveToString();

    auto* copy = new TClientDataSet(&owner);
    copy->LoadFromDataSet(src);
    auto* viaPacket = new TClientDataSet(&owner);
    viaPacket->LoadFromString(packet);
    EXPECT_EQ(copy->SaveToString(), viaPacket->SaveToString());
    EXPECT_EQ(copy->SaveToString(), packet);
    EXPECT_EQ(test::Column(copy, u"I"), (Col{u"4", u"2", u"3"}));
    ASSERT_EQ(copy->GetIndexDefs()->GetCount(), 1);
    EXPECT_EQ(copy->GetIndexDefs()->GetItems(0)->GetCaseInsFields(), u"S");
    // Appending to both shows that the next auto-increment came along with the records and agrees
    // on either route. It also changes the copy, so the comparison of src after the loop shows
    // that the two do not share records.
    for (TClientDataSet* d : {copy, viaPacket}) {
        d->Append();
        d->FieldByName(u"I")->SetAsInteger(5);
        d->Post();
    }
    EXPECT_EQ(copy->FieldByName(u"A")->GetAsInteger(), viaPacket->FieldByName(u"A")->GetAsInteger());
    EXPECT_EQ(src->SaveToString(), packet);

    // Its own records, and a source that is not open.
    const std::string own = copy->SaveToString();
    // Loading from itself must leave the records as they were. Clearing the target before reading
    // the source would lose them all.
    copy->LoadFromDataSet(copy);
    EXPECT_EQ(copy->SaveToString(), own);
    auto* closed = new TClientDataSet(&owner);
    EXPECT_THROW(copy->LoadFromDataSet(closed), EDatabaseError);
}

// Texts and bytes as the packet holds them: ASCII as it is, the rest as
// UTF-8, references for what XML cannot carry in a value (a lone surrogate
// among them), base64 for bytes; each reads back as written.
TEST_F(ClientDataSetTest, PacketValuesAreWrittenAsTheFormatSays) {
    struct Case {
        String Text;
        TBytes Bytes;
        const char* Written;
    };
    // A high and a low surrogate that together make U+1F600, ended by a zero so that the array can
    // be joined to a String. As a valid pair it is written as four bytes of UTF-8, unlike the
    // halves standing alone in the last case.
    const Char pair[] = {0xD83D, 0xDE00, 0};
    // Tab, carriage return and line feed are written as references because an XML reader turns
    // them into spaces when they stand raw in an attribute. The apostrophe needs no escape, since
    // values are enclosed in double quotes. The byte arrays of one, two, three and four bytes
    // cover base64 with two, one and no padding signs.
    const Case cases[] = {
        {u"plain text", {}, "f0=\"plain text\""}, // no bytes: no value
        {u"a&b<c>\"d\"'", {1}, "f0=\"a&amp;b&lt;c&gt;&quot;d&quot;'\" f1=\"AQ==\""},
        {u"\u00e9\u4e2d x\u00fc", {1, 2}, "f0=\"\xc3\xa9\xe4\xb8\xad x\xc3\xbc\" f1=\"AQI=\""},
        {u"tab\there\x01\r\n", {1, 2, 3}, "f0=\"tab&#x9;here&#x1;&#xd;&#xa;\" f1=\"AQID\""},
        {String(u"smile ") + pair + u"!", {255, 0, 128, 7}, "f0=\"smile \xf0\x9f\x98\x80!\" f1=\"/wCABw==\""},
        {String(u"a") + Char(0xD800) + u"b" + Char(0xDC00) + u"\u00e9" + Char(0xD83D),
         {},
         "f0=\"a&#xd800;b&#xdc00;\xc3\xa9&#xd83d;\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Written);
        auto* d = new TClientDataSet(&owner);
        d->GetFieldDefs()->Add(u"S", ftWideString, 40);
        d->GetFieldDefs()->Add(u"B", ftBlob);
        d->CreateDataSet();
        d->Append();
        d->FieldByName(u"S")->SetAsString(c.Text);
        d->FieldByName(u"B")->SetAsBytes(c.Bytes);
        d->Post();
        const std::string packet = d->SaveToString();
        // The search text covers the whole element from <ROW to the closing mark, so an extra
        // attribute fails the test too. That is how the cases with no bytes show that f1 is left
        // out altogether.
        EXPECT_NE(packet.find(std::string("<ROW ") + c.Written + "/>"), std::string::npos) << packet;
        auto* back = new TClientDataSet(&owner);
        back->LoadFromString(packet);
        EXPECT_EQ(back->FieldByName(u"S")->GetAsString(), c.Text);
        EXPECT_EQ(back->FieldByName(u"B")->GetAsBytes(), c.Bytes);
    }
}

TEST_F(ClientDataSetTest, MalformedPacketsRaiseNamingTheProblem) {
    const char* head = "<?xml version=\"1.0\"?><DATAPACKET Version=\"1\"><METADATA><FIELDS>"
                       "<FIELD Name=\"ID\" Type=\"ftInteger\"/><FIELD Name=\"D\" Type=\"ftDate\"/></FIELDS></METADATA>";
    struct Case {
        std::string Packet;
        const char* MessagePart;
    };
    // Each case gives only the part of the message that matters, so the wording around it may
    // change. The cases go from the packet as a whole through field definitions to row values,
    // entities and closing tags.
    const Case cases[] = {
        {"", "<DATAPACKET> expected"},
        {"not xml at all", "text is not allowed here"},
        {"<DATAPACKET><METADATA></METADATA></DATAPACKET>", "<FIELDS> with at least one <FIELD> expected"},
        {"<DATAPACKET><METADATA><FIELDS><FIELD Name=\"A\" Type=\"ftNothing\"/></FIELDS></METADATA></DATAPACKET>",
         "unknown field type 'ftNothing'"},
        {"<DATAPACKET><METADATA><FIELDS><FIELD Type=\"ftInteger\"/></FIELDS></METADATA></DATAPACKET>",
         "field without a name"},
        {std::string(head) + "<ROWDATA><ROW f0=\"x1\"/></ROWDATA></DATAPACKET>", "bad value 'x1' for field 'ID'"},
        {std::string(head) + "<ROWDATA><ROW f1=\"2024-13-45\"/></ROWDATA></DATAPACKET>", "for field 'D'"},
        {std::string(head) + "<ROWDATA><ROW f7=\"1\"/></ROWDATA></DATAPACKET>", "unknown attribute 'f7'"},
        {std::string(head) + "<ROWDATA><ROW f0=\"1\" f0=\"2\"/></ROWDATA></DATAPACKET>", "duplicate attribute 'f0'"},
        {std::string(head) + "<ROWDATA><ROW f0=\"1\"/>", "missing </ROWDATA>"},
        {std::string(head) + "<ROWDATA><ROW f0=\"1", "unterminated attribute value"},
        {std::string(head) + "<ROWDATA><ROW f0=\"&bogus;\"/></ROWDATA></DATAPACKET>", "unknown entity '&bogus;'"},
        {std::string(head) + "<ROWDATA></ROWDATA></DATAPACKET><extra/>", "text after </DATAPACKET>"},
        {std::string(head) + "\n\n<ROWDATA><BOGUS/></ROWDATA></DATAPACKET>", "line 3: unknown element <BOGUS>"},
        {std::string(head) + "<ROWDATA></WRONG></DATAPACKET>", "expected </ROWDATA>"},
    };
    for (const Case& c : cases) {
        // Made without an owner and deleted at the end of each round. ADD_FAILURE records the
        // failure without leaving the test, so the delete is reached and the remaining cases still
        // run.
        auto* d = new TClientDataSet(nullptr);
        try {
            d->LoadFromString(c.Packet, u"orders.xml");
            ADD_FAILURE() << "no error for: " << c.Packet;
        } catch (EDatabaseError& e) {
            EXPECT_NE(e.Message().find(S(c.MessagePart)), String::npos) << c.Packet << " -> " << e.what();
            // The second argument of LoadFromString is the name used in messages, so an error in a
            // packet held in memory can still say where the packet came from.
            EXPECT_NE(e.Message().find(u"orders.xml"), String::npos) << e.what();
        }
        // A failed load must leave the dataset closed and not open with the rows read before the
        // error.
        EXPECT_FALSE(d->GetActive());
        delete d;
    }
    auto* d = new TClientDataSet(&owner);
    // A missing file is reported as EDatabaseError, the same type as for bad content, so callers
    // need to catch only one.
    EXPECT_THROW(d->LoadFromFile(u"/nonexistent/dir/file.xml"), EDatabaseError);
    EXPECT_THROW(d->Open(), EDatabaseError);  // no data, no provider
}

// Dates as the writer puts them and in the looser forms a hand-made packet
// may hold (fewer digits, no milliseconds, a day number) read to the same
// moments; impossible ones are refused whichever way they are read.
TEST_F(ClientDataSetTest, PacketDatesReadInEveryFormTheyAreWritten) {
    // The date parts are compared only when Loads is true; in the refused cases they are zeros
    // that nothing reads.
    struct Case {
        const char* Text;
        Word Y, Mo, D, H, Mi, S, Ms;
        bool Loads;
    };
    // The digits after the point are a count of milliseconds and not a decimal fraction: .25 gives
    // 25 ms, .250 gives 250. A time has to bring that part along, as T13:45:30 alone is refused.
    // So are a 29 February outside a leap year, hour 24, minute 60, another letter in place of T
    // and a trailing space.
    const Case cases[] = {
        {"2024-02-29", 2024, 2, 29, 0, 0, 0, 0, true},
        {"2024-02-29T13:45:30.250", 2024, 2, 29, 13, 45, 30, 250, true},
        {"0001-01-01T00:00:00.000", 1, 1, 1, 0, 0, 0, 0, true},
        {"9999-12-31T23:59:59.999", 9999, 12, 31, 23, 59, 59, 999, true},
        {"2024-02-29T13:45:30.25", 2024, 2, 29, 13, 45, 30, 25, true},
        {"2024-02-29T1:2:3.4", 2024, 2, 29, 1, 2, 3, 4, true},
        {"2024-02-29T13:45:30", 0, 0, 0, 0, 0, 0, 0, false},
        {"2024-02-30", 0, 0, 0, 0, 0, 0, 0, false},
        {"2023-02-29T00:00:00.000", 0, 0, 0, 0, 0, 0, 0, false},
        {"2024-02-29T24:00:00.000", 0, 0, 0, 0, 0, 0, 0, false},
        {"2024-02-29T13:60:00.000", 0, 0, 0, 0, 0, 0, 0, false},
        {"2024-02-29X13:45:30.250", 0, 0, 0, 0, 0, 0, 0, false},
        {"2024-02-29 ", 0, 0, 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::string packet = std::string("<DATAPACKET Version=\"1\"><METADATA><FIELDS>"
                                               "<FIELD Name=\"D\" Type=\"ftDateTime\"/></FIELDS></METADATA>"
                                               "<ROWDATA><ROW f0=\"") +
                                   c.Text + "\"/></ROWDATA></DATAPACKET>";
        auto* d = new TClientDataSet(nullptr);
        if (c.Loads) {
            // Fatal on failure, since the lines after it read the field of a record that would not
            // exist.
            ASSERT_NO_THROW(d->LoadFromString(packet, u"dates.xml"));
            EXPECT_EQ(d->FieldByName(u"D")->GetAsDateTime(), EncodeDateTime(c.Y, c.Mo, c.D, c.H, c.Mi, c.S, c.Ms));
            // Written back in the writer's form, it reads as the same moment.
            const std::string again = d->SaveToString();
            auto* back = new TClientDataSet(nullptr);
            back->LoadFromString(again, u"again.xml");
            EXPECT_EQ(back->FieldByName(u"D")->GetAsDateTime(), d->FieldByName(u"D")->GetAsDateTime());
            delete back;
        } else {
            EXPECT_THROW(d->LoadFromString(packet, u"dates.xml"), EDatabaseError);
        }
        delete d;
    }
}

TEST_F(ClientDataSetTest, APacketValueThatDoesNotFitItsFieldIsRefusedWithTheFieldAndRow) {
    // The values must not wrap, be cut or load only to raise when shown.
    auto packet = [](const char* type, const char* value) {
        return std::string("<DATAPACKET Version=\"1\"><METADATA><FIELDS>"
                           "<FIELD Name=\"F\" Type=\"") + type +
               "\" Size=\"3\"/></FIELDS></METADATA><ROWDATA><ROW f0=\"1\"/><ROW f0=\"" + value +
               "\"/></ROWDATA></DATAPACKET>";
    };
    struct Case {
        const char* type;
        const char* good; // the edge of the range: loads
        const char* bad;  // just beyond it: refused
    };
    // Sizes count characters, not UTF-8 bytes: the wide string is three characters in four bytes
    // and fits, and the line feed written as a reference makes a fourth character and does not.
    // Its literal is in two pieces because a hex escape would otherwise swallow the b and c. YWJj
    // is three bytes, YWJjZA== four. The texts nan, inf and 1e300 can be read as numbers but are
    // no dates.
    const Case cases[] = {
        {"ftSmallint", "-32768", "32768"},   {"ftSmallint", "32767", "-32769"},
        {"ftWord", "65535", "-1"},           {"ftWord", "0", "65536"},
        {"ftByte", "255", "256"},            {"ftShortint", "-128", "128"},
        {"ftInteger", "2147483647", "2147483648"}, {"ftInteger", "-2147483648", "-2147483649"},
        {"ftAutoInc", "2147483647", "9999999999"}, {"ftLongWord", "4294967295", "4294967296"},
        {"ftLongWord", "0", "-1"},
        {"ftString", "abc", "abcd"},         {"ftWideString", "\xC3\xA4" "bc", "abc&#xA;"},
        {"ftBytes", "YWJj", "YWJjZA=="},     {"ftVarBytes", "YWI=", "YWJjZA=="},
        {"ftDate", "9999-12-31", "nan"},     {"ftDate", "0001-01-01", "1e300"},
        {"ftDateTime", "2958465.5", "inf"},  {"ftTime", "-693593", "-693595"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.bad);
        auto* good = new TClientDataSet(nullptr);
        EXPECT_NO_THROW(good->LoadFromString(packet(c.type, c.good), u"fit.xml"));
        // The count shows that the edge value was stored as a row and not passed over.
        EXPECT_EQ(good->GetRecordCount(), 2);
        delete good;
        auto* bad = new TClientDataSet(nullptr);
        try {
            bad->LoadFromString(packet(c.type, c.bad), u"fit.xml");
            ADD_FAILURE() << "no error";
        } catch (EDatabaseError& e) {
            EXPECT_NE(e.Message().find(u"for field 'F' in row 2"), String::npos) << e.what();
        }
        EXPECT_FALSE(bad->GetActive());
        delete bad;
    }
    // Blobs and memos have no size limit.
    auto* blob = new TClientDataSet(nullptr);
    // Eight bytes under a declared size of 3: for a blob the size does not limit the value.
    EXPECT_NO_THROW(blob->LoadFromString(packet("ftBlob", "YWJjZGVmZ2g="), u"fit.xml"));
    delete blob;
    // A field without a size has its type's usual one, and is held to it:
    // the packet written says so, and must read back.
    auto sizeless = [](const char* type, const std::string& value) {
        return std::string("<DATAPACKET Version=\"1\"><METADATA><FIELDS><FIELD Name=\"F\" Type=\"") + type +
               "\"/></FIELDS></METADATA><ROWDATA><ROW f0=\"" + value + "\"/></ROWDATA></DATAPACKET>";
    };
    // Strings without a size hold 20 characters. A null character written as a reference counts as
    // the 21st and is refused, not taken as the end of the text. The two byte values are equally
    // long in base64, but one padding sign in place of two means one more byte.
    const std::tuple<const char*, std::string, std::string> usual[] = {
        {"ftString", std::string(20, 'x'), std::string(21, 'x')},
        {"ftWideString", std::string(20, 'x'), std::string(20, 'x') + "&#x0;"},
        {"ftBytes", "AAAAAAAAAAAAAAAAAAAAAA==", "AAAAAAAAAAAAAAAAAAAAAAA="},
    };
    for (const auto& [type, fits, beyond] : usual) {
        SCOPED_TRACE(type);
        auto* fit = new TClientDataSet(nullptr);
        EXPECT_NO_THROW(fit->LoadFromString(sizeless(type, fits), u"fit.xml"));
        auto* again = new TClientDataSet(nullptr);
        // A packet that was accepted without a size must load again after being saved, so the size
        // written must be one that the value fits.
        EXPECT_NO_THROW(again->LoadFromString(fit->SaveToString(), u"again.xml"));
        delete again;
        delete fit;
        auto* bad = new TClientDataSet(nullptr);
        EXPECT_THROW(bad->LoadFromString(sizeless(type, beyond), u"fit.xml"), EDatabaseError);
        EXPECT_FALSE(bad->GetActive());
        delete bad;
    }

    // The packets fuzzing found, each loading values that did not fit.
    const std::pair<const char*, const char*> found[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET Version=\"1\"><METADATA><FIELDS>"
         "<FIELD Name=\"S\" Type=\"ftSmallint\"/><FIELD Name=\"W\" Type=\"ftWord\"/><FIELD Name=\"B\" "
         "Type=\"ftByte\"/><FIELD Name=\"I\" Type=\"ftInteger\"/></FIELDS></METADATA><ROWDATA><ROW "
         "f0=\"99999\" f1=\"-5\" f2=\"300\" f3=\"9999999999\"/></ROWDATA></DATAPACKET>",
         "bad value '99999' for field 'S' in row 1"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET Version=\"1\"><METADATA><FIELDS>"
         "<FIELD Name=\"N\" Type=\"ftString\" Size=\"3\"/><FIELD Name=\"R\" Type=\"ftBytes\" "
         "Size=\"2\"/></FIELDS></METADATA><ROWDATA><ROW f0=\"abcdefgh\" f1=\"YWJjZGVm\"/></ROWDATA></DATAPACKET>",
         "bad value 'abcdefgh' for field 'N' in row 1"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET Version=\"1\"><METADATA><FIELDS>"
         "<FIELD Name=\"D\" Type=\"ftDate\"/></FIELDS></METADATA><ROWDATA><ROW f0=\"nan\"/></ROWDATA></DATAPACKET>",
         "bad value 'nan' for field 'D' in row 1"},
    };
    for (const auto& [text, message] : found) {
        auto* d = new TClientDataSet(nullptr);
        try {
            d->LoadFromString(text, u"found.xml");
            ADD_FAILURE() << "no error for " << text;
        } catch (EDatabaseError& e) {
            EXPECT_NE(e.Message().find(S(message)), String::npos) << e.what();
        }
        EXPECT_FALSE(d->GetActive());
        delete d;
    }
}

TEST_F(ClientDataSetTest, ADatasetWithAFileKeepsItsRecordsThere) {
    String path = S(TempFile("velmora_kept.xml"));
    // Removes what an earlier run may have left, so that the file found after Close must have been
    // written by it.
    std::filesystem::remove(StringToUtf8(path));
    auto* d = new TClientDataSet(&owner);
    d->GetFieldDefs()->Add(u"ID", ftInteger);
    d->CreateDataSet();
    d->SetFileName(path);
    d->AppendRecord({7});
    // No save is called: with a file name set, Close writes the records and Open reads them back.
    d->Close();
    EXPECT_TRUE(std::filesystem::exists(StringToUtf8(path)));
    d->Open();
    EXPECT_EQ(d->FieldByName(u"ID")->GetAsInteger(), 7);
    // With the name cleared, d has no file to write to when it is closed or freed at the end, so
    // the file removed next does not come back.
    d->SetFileName(u"");
    std::filesystem::remove(StringToUtf8(path));
}

// Opened in binary so that no line ends are translated and the comparison is exact. A file that
// cannot be opened gives an empty string.
std::string ReadBytes(const String& File) {
    std::ifstream in(StringToUtf8(File), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A save writes the new packet beside the file and puts it in place only
// once it is complete: one that fails part way raises, naming the file and
// the reason, and leaves the old file as it was, with nothing beside it.
TEST_F(ClientDataSetTest, AFailedSaveRaisesAndLeavesTheOldFile) {
    // The folder starts with nothing in it but the packet saved below, which is what allows the
    // entry count in the loop to prove that no partial file was left behind.
    test::TTempFolder folder("velmora-packets");
    const String path = Utf8ToString(folder.File("data.xml"));
    ds->SaveToFile(path);
    const std::string old = ReadBytes(path);
    auto* big = new TClientDataSet(&owner);
    big->GetFieldDefs()->Add(u"ID", ftInteger);
    big->GetFieldDefs()->Add(u"Text", ftString, 60);
    big->CreateDataSet();
    for (Integer i = 1; i <= 3000; ++i) big->AppendRecord({i, u"a line of text to make the packet longer " + IntToStr(i)});
    // The packet has to be long enough for the faults to strike: a save that finished before its
    // third write or within 100000 bytes would succeed and fail the cases below.
    ASSERT_GT(big->SaveToString().size(), 3u * 65536u);  // written in several pieces

    struct Case {
        const char* Name;
        TWriteFaults Faults;
        const char16_t* Reason;
    };
    // The first number says which write fails, with 0 for none, and the second how many bytes fit
    // before the disk is full, with -1 for no limit. The reasons are the system's texts for an I/O
    // error and a full disk.
    const Case cases[] = {
        {"the first write fails", {1, -1}, u"Input/output error"},
        {"a write part way fails", {3, -1}, u"Input/output error"},
        {"the disk fills up part way", {0, 100000}, u"No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The faults last as long as this object, so each round starts with its own and the save
        // after the loop runs without any.
        TWriteFaultScope faults(c.Faults);
        try {
            big->SaveToFile(path);
            ADD_FAILURE() << "no error";
        } catch (EWriteError& e) {
            EXPECT_EQ(e.Message(), u"Cannot write data packet '" + path + u"': " + c.Reason);
        }
        EXPECT_EQ(ReadBytes(path), old);
        // The one entry is data.xml itself; anything more would be an unfinished packet beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.GetPath()), {}), 1);
    }
    // The failures must not have spoiled the dataset or the path: the same save now replaces the
    // old file with all 3000 records.
    big->SaveToFile(path);
    auto* back = new TClientDataSet(&owner);
    back->LoadFromFile(path);
    EXPECT_EQ(back->GetRecordCount(), 3000);
}

// Closing a dataset with a file saves it; a save that fails raises and keeps
// the dataset open with its records, unless the file already holds them.
TEST_F(ClientDataSetTest, AFailedSaveOnCloseRaisesAndKeepsTheRecords) {
    test::TTempFolder folder("velmora-packets");
    const String path = Utf8ToString(folder.File("data.xml"));
    ds->SaveToFile(path);
    auto* file = new TClientDataSet(&owner);
    file->SetFileName(path);
    file->Open();
    const Integer before = file->GetRecordCount();
    {
        // Unchanged: the file already holds the records, so nothing is lost.
        TWriteFaultScope faults({1, -1});
        EXPECT_NO_THROW(file->Close());
    }
    file->Open();
    file->AppendRecord({99, u"hotel", u"Lima", 4});
    {
        // Ten bytes are far too few for a packet, so the save made by Close fails part way.
        TWriteFaultScope faults({0, 10});
        EXPECT_THROW(file->Close(), EWriteError);
    }
    // Close gives up before the records are released: the dataset is still open and the appended
    // record is still in it, so the user can try again.
    EXPECT_TRUE(file->GetActive());
    EXPECT_EQ(file->GetRecordCount(), before + 1);
    // The fault scope has ended, so this second Close saves. Opening again reads the file and
    // shows that the appended record reached it.
    file->Close();
    file->Open();
    EXPECT_EQ(file->GetRecordCount(), before + 1);
}

TEST_F(ClientDataSetTest, StreamsAndProviders) {
    TMemoryStream m;
    ds->SaveToStream(&m);
    // Saving leaves the position at the end of the stream, and loading reads from where the stream
    // stands, so it has to be set back first.
    m.SetPosition(0);
    auto* copy = new TClientDataSet(&owner);
    copy->LoadFromStream(&m);
    EXPECT_EQ(test::Column(copy, u"Name"), Names());

    auto* prov = new TDataSetProvider(&owner);
    prov->SetName(u"Prov");
    prov->SetDataSet(ds);
    auto* fetched = new TClientDataSet(&owner);
    // The dataset knows its provider by name and not by pointer. Opening it fetches the records of
    // the dataset the provider is linked to, while the command text is simply kept.
    fetched->SetProviderName(u"Prov");
    fetched->SetCommandText(u"select * from people");
    fetched->Open();
    EXPECT_EQ(test::Column(fetched, u"Name"), Names());
    EXPECT_EQ(fetched->GetCommandText(), u"select * from people");
    // The fetched records do not depend on the provider once loaded, but opening again needs it.
    // With the provider gone the name leads nowhere and Open raises.
    delete prov;
    fetched->Close();
    EXPECT_THROW(fetched->Open(), EDatabaseError);
}

// ---- nested datasets

TEST_F(ClientDataSetTest, NestedDatasetsLiveInTheirParentsField) {
    auto* parent = new TClientDataSet(&owner);
    parent->GetFieldDefs()->Add(u"Name", ftString, 10);
    parent->GetFieldDefs()->Add(u"Lines", ftDataSet);
    // The parent must be created before the nested dataset is attached, because the Lines field
    // that holds the nested records exists only from then on. The nested one is merely opened, and
    // its records come from that field.
    parent->CreateDataSet();
    auto* lines = new TClientDataSet(&owner);
    lines->GetFieldDefs()->Add(u"Item", ftString, 10);
    lines->SetDataSetField(static_cast<TDataSetField*>(parent->FieldByName(u"Lines")));
    test::AppendRows(parent, {{u"first"}, {u"second"}});
    parent->First();
    // The rows were added with a value for Name only, so the nested dataset opens empty on the
    // first record.
    lines->Open();
    EXPECT_TRUE(lines->IsEmpty());
    // Changing nested records changes a field of the parent, which therefore goes into dsEdit by
    // itself. Post on the parent then keeps both lines with the first record before the parent
    // moves on.
    lines->AppendRecord({u"a"});
    lines->AppendRecord({u"b"});
    EXPECT_EQ(parent->GetState(), dsEdit);
    parent->Post();
    parent->Next();
    EXPECT_TRUE(lines->IsEmpty());
    lines->AppendRecord({u"c"});
    parent->Post();
    // Going back and forth shows that each parent record has its own lines and that lines follows
    // the parent without being opened again.
    parent->First();
    EXPECT_EQ(test::Column(lines, u"Item"), (Col{u"a", u"b"}));
    parent->Next();
    EXPECT_EQ(test::Column(lines, u"Item"), (Col{u"c"}));
    EXPECT_EQ(parent->FieldByName(u"Lines")->GetDisplayText(), u"(DataSet)");
}

// ---- stand-in classes

TEST_F(ClientDataSetTest, StandInsAnswerByClassNameAndPublishedProperties) {
    // Each case names the expected direct parent class and one published property, looked up by
    // name as form streaming and other code working on run-time type information would do.
    struct Case {
        TCustomClientDataSet* DataSet;
        const char* Parent;
        const char* Property;
    };
    auto* conn = new TComponent(&owner);
    auto* ado = new TADODataSet(&owner);
    auto* table = new TADOTable(&owner);
    auto* ib = new TIBCustomDataSet(&owner);
    auto* fd = new TFDRdbmsDataSet(&owner);
    auto* sql = new TSQLDataSet(&owner);
    auto* uni = new TUniTable(&owner);
    auto* simple = new TSimpleDataSet(&owner);
    const Case cases[] = {
        {ado, "TCustomADODataSet", "CursorLocation"}, {table, "TCustomADODataSet", "TableName"},
        {ib, "TCustomClientDataSet", "Database"},     {fd, "TFDDataSet", "SQL"},
        {sql, "TCustomClientDataSet", "CommandText"}, {uni, "TCustomClientDataSet", "TableName"},
        {simple, "TCustomClientDataSet", "DataSet"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.DataSet->InheritsFrom(TDataSet::StaticClass()));
        EXPECT_EQ(String(c.DataSet->ClassParent()->Name), S(c.Parent));
        EXPECT_NE(GetPropInfo(c.DataSet, S(c.Property)), nullptr) << c.Property;
    }
    EXPECT_EQ(GetOrdProp(ado, u"CursorLocation"), 1);  // client side
    // A plain component serves as the connection, as the test needs only an object that can be
    // linked and later deleted.
    ado->SetConnection(conn);
    EXPECT_EQ(GetObjectProp(ado, u"Connection"), conn);
    // The property is set on the inner dataset that the simple one exposes, not on the simple
    // dataset itself, and must arrive in the same place the getter reads.
    SetStrProp(simple->GetDataSet(), u"CommandText", u"select 1");
    EXPECT_EQ(simple->GetDataSet()->GetCommandText(), u"select 1");
    // The dataset is not open, so the field list cannot be checked against fields and is kept word
    // for word, brackets included.
    SetStrProp(table, u"IndexFieldNames", u"[Last Name];City");
    EXPECT_EQ(table->GetIndexFieldNames(), u"[Last Name];City");
    EXPECT_NE(GetPropInfo(ds, u"IndexDefs"), nullptr);
    // Deleting a linked component must clear the reference to it, otherwise the dataset would be
    // left with a dangling pointer.
    delete conn;
    EXPECT_EQ(ado->GetConnection(), nullptr);
}

} // namespace
} // namespace velmora

// Small datasets for tests, from a table literal, and recorders of what a
// dataset and its links announce.
//
//   TClientDataSet* ds = test::BuildDataSet(owner, {
//       {u"ID:Integer!", u"Name:String(20)", u"Born:Date"},   // name:type[(size)][!required]
//       {u"1", u"Smith", u"1970-03-05"},
//       {u"2", u"null", u""}});                               // "null" and "" are no value
// Dates are yyyy-mm-dd, times hh:nn[:ss[.zzz]], date-times both with a
// blank between; numbers use "."; everything else goes through AsString.
#pragma once

#include "platform/data/clientdataset.h"
#include "platform/data/datalink.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace velmora::test {

using TTableRow = std::vector<String>;

// An open client dataset owned by Owner (may be null), positioned on the
// first record.
TClientDataSet* BuildDataSet(TComponent* Owner, std::initializer_list<TTableRow> Table);
// A dataset of Count records with fields ID (1..Count) and Name ("n1"...).
TClientDataSet* BuildNumbered(TComponent* Owner, Integer Count);
// Appends rows (values as in BuildDataSet) to an open dataset.
void AppendRows(TDataSet* DataSet, std::initializer_list<TTableRow> Rows);
// Assigns a literal to a field as BuildDataSet does.
void AssignLiteral(TField* Field, const String& Value);

// The values of one field over all records (from the first, restoring the
// position), as text.
std::vector<String> Column(TDataSet* DataSet, const String& FieldName);

// One operation on a dataset of 20 records (ID 1..20, Name "n1"...) on its
// first record, seen by a link with a 5-record window, and what the link,
// the data source and the dataset's events announce, in order.
struct TOrderCase {
    const char* Name;
    std::function<void(TDataSet*)> Arrange;
    std::function<void(TDataSet*)> Act;
    std::vector<std::string> Expected;
};
// The order every dataset of the platform keeps (opening aside, which
// differs by how a dataset gets its records).
const std::vector<TOrderCase>& DataLinkOrderTable();

// Records every notification a link hears, e.g. "DataSetScrolled(3)".
class TRecordingLink : public TDataLink {
public:
    explicit TRecordingLink(std::vector<std::string>* Log = nullptr) : FLog(Log) {}
    std::vector<std::string>& Log() { return FLog ? *FLog : FOwnLog; }
    void SetLog(std::vector<std::string>* Log) { FLog = Log; }
    // The records of the link's slice, through the fields (moves
    // ActiveRecord and restores it).
    std::vector<String> Visible(const String& FieldName);

protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void DataSetChanged() override;
    void DataSetScrolled(Integer Distance) override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

private:
    std::vector<std::string>* FLog;
    std::vector<std::string> FOwnLog;
};

// Hooks every Before/After event of a dataset and the three events of a
// data source into one log ("BeforePost", "ds.OnDataChange(nil)").
void RecordEvents(TDataSet* DataSet, TDataSource* Source, std::vector<std::string>& Log);

} // namespace velmora::test

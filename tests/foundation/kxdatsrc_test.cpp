/*
 * Checks that TkxDataSource keeps its own class name yet serves links and the DataSet property as
 * a TDataSource does.
 */
#include "foundation/kxdatsrc.h"

#include "foundation/kxcommon.h"
#include "platform/data/clientdataset.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"

namespace velmora {
namespace {

using test::VelmoraTest;

class KxDataSourceTest : public VelmoraTest {};

TEST_F(KxDataSourceTest, IsThePlatformsDataSourceUnderThePacksName) {
    TComponent owner(nullptr);
    TClientDataSet* ds = test::BuildDataSet(&owner, {{u"ID:Integer"}, {u"1"}, {u"2"}});
    auto* source = new TkxDataSource(&owner);
    EXPECT_EQ(source->ClassName(), u"TkxDataSource");
    EXPECT_TRUE(kxIsClass(source, u"TDataSource"));
    // The link is attached before the data set, so it must also hear from a set assigned later;
    // Next moves one record, hence the 1 in the log.
    test::TRecordingLink link;
    link.SetDataSource(source);
    source->SetDataSet(ds);
    ds->Next();
    EXPECT_EQ(link.Log().back(), "DataSetScrolled(1)");
    EXPECT_EQ(GetObjectProp(source, u"DataSet"), ds);
    link.SetDataSource(nullptr);
}

} // namespace
} // namespace velmora

// Uses the dataset package through its installed headers: the pack's table
// is found by its class name once the units are initialised, opens a table
// file by its folder and name, and serves the foundation's lookup calls.
#include "datasets/kxtable.h"
#include "foundation/kxcommon.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/unitinit.h"
#include "platform/data/clientdataset.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/unicode.h"

#include <cstdio>

using namespace velmora;

int main() {
    RunUnitInitialization();
    const String file = GetTempFileName(u"velmora_consumer");
    bool ok = GetClass(u"TkxTable") != nullptr;
    {
        TClientDataSet data(nullptr);
        data.GetFieldDefs()->Add(u"Name", ftString, 20);
        data.CreateDataSet();
        data.AppendRecord({u"table"});
        data.SaveToFile(file);
    }
    {
        TkxTable table(nullptr);
        table.SetDatabaseName(ExtractFileDir(file));
        table.SetTableName(ExtractFileName(file));
        table.Open();
        ok = ok && table.FieldByName(u"Name")->GetAsString() == u"table" &&
             kxGetLookupTables(&table) == table.GetLookupTables();
        std::printf("%s\n", StringToUtf8(table.FieldByName(u"Name")->GetAsString()).c_str());
    }
    DeleteFile(file);
    RunUnitFinalization();
    return ok ? 0 : 1;
}

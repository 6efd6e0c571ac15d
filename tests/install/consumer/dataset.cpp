// Uses the dataset package through its installed headers: the pack's table
// is found by its class name once the units are initialised, opens a
// SQLite table by its database file and name, and serves the foundation's
// lookup calls.
#include "datasets/kxtable.h"
#include "foundation/kxcommon.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/unitinit.h"
#include "platform/dbengine/dbtables.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/unicode.h"

#include <cstdio>

using namespace velmora;

int main() {
    RunUnitInitialization();
    const String file = GetTempFileName(u"velmora_consumer");
    bool ok = GetClass(u"TkxTable") != nullptr;
    {
        TDatabase* db = Session()->OpenDatabase(file);
        db->Execute(u"CREATE TABLE Names (Name VARCHAR(20))");
        db->Execute(u"INSERT INTO Names VALUES ('table')");
    }
    {
        TkxTable table(nullptr);
        table.SetDatabaseName(file);
        table.SetTableName(u"Names");
        table.Open();
        ok = ok && table.FieldByName(u"Name")->GetAsString() == u"table" &&
             kxGetLookupTables(&table) == table.GetLookupTables();
        std::printf("%s\n", StringToUtf8(table.FieldByName(u"Name")->GetAsString()).c_str());
    }
    ResetSessions();
    DeleteFile(file);
    RunUnitFinalization();
    return ok ? 0 : 1;
}

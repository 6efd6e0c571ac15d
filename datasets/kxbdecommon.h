// Routines the engine datasets share: keeping a query's answer as a
// permanent table, an alias's folder, memo values read out of a record
// buffer while the engine filters, a lookup value written back as the
// detail record's key, and the text a statement is prepared from.
#pragma once

#include "platform/classes/stringlist.h"
#include "platform/dbengine/dbiapi.h"
#include "platform/dbengine/dbtables.h"

#include <memory>

namespace velmora {

class TField;

// Saves the answer of Cursor under TableName: a name ":ALIAS:path" lies in
// the alias's folder, a path in the dataset's database folder (a path
// outside that folder is refused: nothing outside it is deleted or
// written), any other name is a table of the dataset's database. Reports
// failures in message boxes and answers False; never raises.
Boolean kxSaveAnswerTable(TDBDataSet* DataSet, hDBICur Cursor, const String& TableName);
// The alias's folder (its PATH), empty for an unknown alias.
String kxGetAlias(const String& Alias);
// Reads the memo or blob of Field in the record buffer into Dest, which
// holds MaxLen bytes: at most MaxLen - 1 bytes of the value (and never more
// than kxFilterMemoSize), then a zero. Answers the bytes placed before the
// zero. Raises EDBEngineError when the value cannot be opened or read.
Integer kxCallbackMemoRead(TBDEDataSet* DataSet, TRecordBuffer RecBuf, Byte* Dest, Integer MaxLen, TField* Field);
// After a control edited the lookup field Field of DataSet's record (in
// edit or insert): finds the lookup record whose display value is Field's
// text and writes its key into the detail record's key fields, as the
// lookup field defines them. The lookup table is never written and no
// dataset is put into edit mode. False when nothing was found or written.
Boolean kxSetLookupField(TDataSet* DataSet, TField* Field);
// The lines joined with a blank (SQLMode) or CR LF, zero-terminated, in
// the engine's narrow form (UTF-8); the size is counted in full.
std::unique_ptr<char[]> kxGetQueryText(TStrings* Strings, Boolean SQLMode);

} // namespace velmora

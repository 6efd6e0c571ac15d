// The engine's calls on cursors, record buffers and tables that the engine
// datasets' own helpers use below the dataset classes: filters installed on
// a cursor (expression buffers the engine interprets per row, and record
// callbacks called per fetched record), field and blob reads out of a
// record buffer, answer tables and the batch move that fills them, the
// validity checks kept per field, packing and restructuring, statements
// with their properties, and the alias configuration.
//
// Every call answers an engine result code (DBIERR_NONE on success) and
// raises nothing for the failures it reports by code. Handles are typed and
// opaque; a nil handle (and a filter handle the cursor does not hold)
// answers DBIERR_INVALIDHNDL.
#pragma once

#include "platform/dbengine/dbtables.h"

#include <vector>

namespace velmora {

struct TDbiFilterObj;
using hDBIFilter = TDbiFilterObj*;

inline constexpr DBIResult DBIERR_INVALIDHNDL = 0x2705;
inline constexpr DBIResult DBIERR_INVALIDFILTER = 0x2706;
inline constexpr DBIResult DBIERR_BLOBNOTOPENED = 0x2707;
inline constexpr DBIResult DBIERR_INVALIDBLOBOFFSET = 0x270E;
inline constexpr DBIResult DBIERR_INVALIDTABLENAME = 0x2708;
inline constexpr DBIResult DBIERR_NOTABLETYPE = 0x3002;

// ---------------------------------------------------------------- filters
//
// An expression buffer, little-endian throughout:
//   header   +0 version (1), +2 total size, +4 node count, +6 node area
//            start, +8 literal area start (16-bit each)
//   nodes    14 bytes each, at node area start + node offset:
//     binary   +0 nodeBINARY, +4 operator, +8 offset of the left operand,
//              +10 offset of the right one, +12 0
//     field    +0 nodeFIELD, +4 canFIELD, +8 field number (order of
//              writing), +10 literal offset of the name, +12 0
//     constant +0 nodeCONST, +4 canCONST, +8 field type (fldZSTRING ...),
//              +10 size in bytes, +12 literal offset of the value
//   literals names and strings zero-terminated in the database's native
//            character set (UTF-8); numbers in the widths of their types.
// The root is the node at offset 0. A record passes when the root is true;
// a comparison with a blank value is false, so AND and OR keep exactly the
// rows an SQL WHERE of the same condition keeps.

inline constexpr Integer nodeBINARY = 2;
inline constexpr Integer nodeFIELD = 4;
inline constexpr Integer nodeCONST = 5;

inline constexpr Integer canEQ = 3;
inline constexpr Integer canNE = 4;
inline constexpr Integer canGT = 5;
inline constexpr Integer canLT = 6;
inline constexpr Integer canGE = 7;
inline constexpr Integer canLE = 8;
inline constexpr Integer canAND = 10;
inline constexpr Integer canOR = 11;
inline constexpr Integer canFIELD = 13;
inline constexpr Integer canCONST = 14;
inline constexpr Integer canADD = 16;
inline constexpr Integer canSUB = 17;
inline constexpr Integer canMUL = 18;
inline constexpr Integer canDIV = 19;

// Constant types of an expression.
inline constexpr Word fldZSTRING = 1;
inline constexpr Word fldDATE = 2;
inline constexpr Word fldBOOL = 4;
inline constexpr Word fldINT16 = 5;
inline constexpr Word fldINT32 = 6;
inline constexpr Word fldFLOAT = 7;
inline constexpr Word fldBCD = 8;
inline constexpr Word fldTIME = 10;
inline constexpr Word fldTIMESTAMP = 11;

// A record callback: the client data given when it was added, the record
// buffer being fetched and its record number; non-zero keeps the record.
using pfGENFilter = Word (*)(NativeInt ClientData, TRecordBuffer RecBuf, Integer RecNo);

// Adds a filter to the cursor, inactive: an expression (copied; checked
// against the cursor's fields now), a callback, or both. Filters of lower
// priority run first. DBIERR_INVALIDFILTER for an expression that is not
// well formed or names a field the cursor lacks.
DBIResult DbiAddFilter(hDBICur Cursor, NativeInt ClientData, Word Priority, Boolean CanAbort, const Byte* Expr,
                       pfGENFilter Callback, hDBIFilter& Filter);
DBIResult DbiActivateFilter(hDBICur Cursor, hDBIFilter Filter);
DBIResult DbiDeactivateFilter(hDBICur Cursor, hDBIFilter Filter);
// Drops the filter (a nil handle drops every filter of the cursor).
DBIResult DbiDropFilter(hDBICur Cursor, hDBIFilter Filter);
// Whether the cursor's active filters keep the record in RecBuf.
Boolean DbiFiltersAccept(hDBICur Cursor, TRecordBuffer RecBuf);

// The engine's BCD form: precision, then the sign (bit 7) with the number of
// decimals, then the digits two to a byte, the first digit in the high half.
struct FMTBcd {
    Byte iPrecision = 0;
    Byte iSignSpecialPlaces = 0;
    Byte iFraction[32] = {};
};
static_assert(sizeof(FMTBcd) == 34);
// DBIERR_INVALIDPARAM when the number needs more digits than Precision.
DBIResult DbiBcdFromFloat(Double Value, Word Precision, Word Places, FMTBcd& Bcd);
DBIResult DbiBcdToFloat(const FMTBcd& Bcd, Double& Value);

// ---------------------------------------------------------------- record buffers

// Reads field FieldNumber (from 1) of the record in RecBuf into Dest in the
// platform's native form (field.h); Blank tells a null value. Dest may be
// nil to learn only Blank. Blob fields answer DBIERR_NOTSUPPORTED: their
// values are read through the blob calls.
DBIResult DbiGetField(hDBICur Cursor, Word FieldNumber, TRecordBuffer RecBuf, void* Dest, Boolean& Blank);

enum DBIOpenMode { dbiREADWRITE, dbiREADONLY };
// Opens the blob of a field of the record in RecBuf; reading it needs it open.
DBIResult DbiOpenBlob(hDBICur Cursor, TRecordBuffer RecBuf, Word FieldNumber, DBIOpenMode OpenMode);
DBIResult DbiGetBlobSize(hDBICur Cursor, TRecordBuffer RecBuf, Word FieldNumber, Cardinal& Size);
// Reads up to Len bytes from Offset into Dest. DBIERR_ENDOFBLOB when fewer
// than Len were there (Read counts them); DBIERR_INVALIDBLOBOFFSET, with
// nothing read, for an offset past the end or a blank value.
DBIResult DbiGetBlob(hDBICur Cursor, TRecordBuffer RecBuf, Word FieldNumber, Cardinal Offset, Cardinal Len,
                     Byte* Dest, Cardinal& Read);
DBIResult DbiFreeBlob(hDBICur Cursor, TRecordBuffer RecBuf, Word FieldNumber);

// ---------------------------------------------------------------- answer tables

DBIResult DbiSetToBegin(hDBICur Cursor);

enum eBATMode { batAPPEND, batUPDATE, batAPPENDUPDATE, batSUBTRACT, batCOPY };
// Copies the records of Source (through its filters) into the table
// TableName of Db. batCOPY makes a new table of the source's fields,
// replacing one of that name; the copy is written to a new table and put in
// place only when complete, so a failed move leaves the old table as it
// was. The other modes are not supported by this engine. A TableName that
// is a path names a table file (Name.db); it must lie in AllowedFolder when
// that is given (else DBIERR_INVALIDTABLENAME, nothing touched).
// DriverType is recorded (every table is a SQLite table). Moved counts the
// records written.
DBIResult DbiBatchMove(hDBICur Source, hDBIDb Db, const String& TableName, const String& DriverType,
                       eBATMode Mode, Boolean AbortOnFirstProblem, Boolean AbortOnKeyViol, Boolean Transliterate,
                       const String& AllowedFolder, Integer& Moved);
// Keeps the answer of a query cursor as the table TableName of the
// cursor's database (a batch copy of the whole answer); DBIERR_TABLEEXISTS
// when such a table exists and Overwrite is false.
DBIResult DbiMakePermanent(hDBICur Cursor, const String& TableName, Boolean Overwrite);
// The N-th record (from 1) a batch move writes fails, for tests; 0 for none.
void DbiSetBatchMoveFault(Integer FailAtRecord);
// Writes what the cursor holds unwritten: this engine writes every change
// at once, so there is nothing left to write.
DBIResult DbiSaveChanges(hDBICur Cursor);

// ---------------------------------------------------------------- tables

// A cursor's properties: its table, its number of fields, and whether the
// table is protected by a password (SQLite files never are).
struct CURProps {
    String szName;
    String szTableType;
    Word iFields = 0;
    Boolean bProtected = false;
};
DBIResult DbiGetCursorProps(hDBICur Cursor, CURProps& Props);

// A validity check: the picture a field (by number, from 1) must match.
// The engine keeps them in a side table of the table's file
// ("velmora_vchk"), one row per table and field.
struct VCHKDesc {
    Word iFldNum = 0;
    String szPict;
};
// The checks of a table, in field order; none (and DBIERR_NONE) when the
// table has no side table. DriverType is recorded (every table is a SQLite
// table).
DBIResult DbiOpenVchkList(hDBIDb Db, const String& TableName, const String& DriverType, std::vector<VCHKDesc>& Checks);

// What a restructure does to a table: with bSetVchks its validity checks
// become Vchks (an empty picture removes a field's check); with bPack the
// table is rebuilt without the room its deleted rows took (VACUUM of its
// file). Everything but the rebuild runs in one savepoint.
struct CRTblDesc {
    String szTblName;
    String szTblType;
    Boolean bProtected = false;
    Boolean bPack = false;
    Boolean bSetVchks = false;
    std::vector<VCHKDesc> Vchks;
};
DBIResult DbiDoRestructure(hDBIDb Db, const CRTblDesc& Desc);

// The soft-delete flag of the dBASE kind: a table of that kind may carry an
// INTEGER column of this name, non-zero for a row deleted but still kept.
inline constexpr const char16_t* DbaseDeletedColumn = u"_DELETED";
// Packs a dBASE-kind table: the rows flagged deleted go, the indexes are
// rebuilt when RegenIdxs, and the file gives back the room. The table named
// must be of DriverType "DBASE" (DBIERR_NOTSUPPORTED otherwise).
DBIResult DbiPackTable(hDBIDb Db, const String& TableName, const String& DriverType, Boolean RegenIdxs);

// ---------------------------------------------------------------- statements
//
// A statement allocated on a database for a query language, prepared from
// a text and run into a cursor over its answer (read-only). Statement
// properties are recorded and read back; SQLite has no switches they could
// set, so they change nothing in what the statement does.

struct TDbiStmtObj;
using hDBIStmt = TDbiStmtObj*;
enum DBIQryLang { qrylangSQL, qrylangQBE };
// Auxiliary tables of a query by example (0 or 1), blanks counted as zero (0
// or 1).
inline constexpr Cardinal stmtAUXTBLS = 0x00060026;
inline constexpr Cardinal stmtBLANKS = 0x00060023;

DBIResult DbiQAlloc(hDBIDb Db, DBIQryLang Lang, hDBIStmt& Stmt);
DBIResult DbiSetProp(hDBIStmt Stmt, Cardinal Prop, NativeInt Value);
// DBIERR_INVALIDPARAM for a property never set.
DBIResult DbiGetProp(hDBIStmt Stmt, Cardinal Prop, NativeInt& Value);
// SQL only: this engine has no query-by-example language
// (DBIERR_NOTSUPPORTED for a QBE statement).
DBIResult DbiQPrepare(hDBIStmt Stmt, const std::string& Query);
// Runs the prepared statement once: one that answers rows gives a cursor
// over them, one that changes the file runs in a savepoint and gives nil.
DBIResult DbiQExec(hDBIStmt Stmt, hDBICur& Cursor);
DBIResult DbiQFree(hDBIStmt& Stmt);
// Frees a cursor a statement gave.
DBIResult DbiCloseCursor(hDBICur& Cursor);

// ---------------------------------------------------------------- configuration

// The entries of a configuration node as NAME=VALUE lines. The node
// "\Databases\<alias>\db info" holds the alias's parameters (PATH ...) from
// the default session; DBIERR_UNKNOWNALIAS for an alias it lacks.
DBIResult DbiOpenCfgInfoList(const String& CfgPath, TStrings* Entries);

// ---------------------------------------------------------------- driver modules
//
// Driver libraries from outside the engine are used only when a program has
// already loaded them: they are never loaded here. A program (or a test)
// that has one makes it known by registering its entry points under the
// module's name; an entry point takes its one argument and answers a 16-bit
// value.
using TDriverEntry = Word (*)(NativeInt Argument);
void DbiRegisterDriverModule(const String& ModuleName, const String& EntryName, TDriverEntry Entry);
void DbiUnregisterDriverModules();
// Whether a module of that name is loaded (names compared ignoring case).
Boolean DbiDriverModuleLoaded(const String& ModuleName);
// The entry point of a loaded module; nil when the module or the entry is
// not there.
TDriverEntry DbiDriverEntry(const String& ModuleName, const String& EntryName);

} // namespace velmora

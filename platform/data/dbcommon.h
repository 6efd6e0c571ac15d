// Types shared by the whole data-access layer: the database error, field
// types and kinds, dataset states, the descendant protocol's enumerations,
// bookmarks and the option sets of Locate, filters and indexes.
#pragma once

#include "platform/classes/alignment.h"
#include "platform/classes/typinfo.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/types.h"

#include <initializer_list>
#include <vector>

namespace velmora {

// The one error class of data access; every message comes from resstrings.h.
VELMORA_EXCEPTION(EDatabaseError, Exception);

[[noreturn]] void DatabaseError(const String& Message);
// Substitutes the arguments, in order, for the %s and %d placeholders.
[[noreturn]] void DatabaseErrorFmt(const Char* Fmt, std::initializer_list<String> Args);
String DbFormat(const Char* Fmt, std::initializer_list<String> Args);

VELMORA_ENUM(TFieldType, ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency,
             ftBCD, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
             ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
             ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
             ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo,
             ftOraTimeStamp, ftOraInterval, ftLongWord, ftShortint, ftByte, ftExtended, ftConnection,
             ftParams, ftStream, ftTimeStampOffset, ftObject, ftSingle);
using TFieldTypes = std::vector<TFieldType>;

VELMORA_ENUM(TFieldKind, fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate);

VELMORA_ENUM(TDataSetState, dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter,
             dsNewValue, dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening);

// What a data link is told through TDataSource; Info carries a field or a
// distance depending on the event.
VELMORA_ENUM(TDataEvent, deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
             deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange,
             deFocusControl, deParentScroll, deConnectChange, deReconcileError, deDisabledStateChange);

// The descendant protocol.
enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };
// Where a buffer's record stands: a stored record, a new one inserted before
// the cursor or appended, or one of the cracks before the first and after the
// last record.
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };

enum TResyncModeItem { rmExact, rmCenter };
using TResyncMode = TSet<TResyncModeItem>;

VELMORA_ENUM(TLocateOption, loCaseInsensitive, loPartialKey);
using TLocateOptions = TSet<TLocateOption>;

VELMORA_ENUM(TFilterOption, foCaseInsensitive, foNoPartialCompare);
using TFilterOptions = TSet<TFilterOption>;

VELMORA_ENUM(TIndexOption, ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression,
             ixNonMaintained);
using TIndexOptions = TSet<TIndexOption>;

VELMORA_ENUM(TFieldAttribute, faHiddenCol, faReadonly, faRequired, faLink, faUnNamed, faFixed);
using TFieldAttributes = TSet<TFieldAttribute>;

VELMORA_ENUM(TProviderFlag, pfInUpdate, pfInWhere, pfInKey, pfHidden);
using TProviderFlags = TSet<TProviderFlag>;

VELMORA_ENUM(TBlobStreamMode, bmRead, bmWrite, bmReadWrite);

VELMORA_ENUM(TDataAction, daFail, daAbort, daRetry);

// A bookmark is an opaque value the dataset hands out; empty means none.
using TBookmark = TBytes;
using TBookmarkStr = TBytes;

// A record buffer is memory laid out by the descendant.
using TRecordBuffer = Byte*;

// The answers of CompareBookmarks: -1, 0, 1, and 2 when a bookmark cannot be
// compared (empty or foreign).
inline constexpr Integer CMPLess = -1;
inline constexpr Integer CMPEql = 0;
inline constexpr Integer CMPGtr = 1;
inline constexpr Integer CMPNotComparable = 2;

// Splits "A;B;C" into the names, trimmed, empty parts dropped.
std::vector<String> SplitFieldNames(const String& Names);

String FieldTypeName(TFieldType T);
// By the enumeration's member name ("ftString"); ftUnknown when none.
TFieldType FieldTypeFromName(const String& Name);

} // namespace velmora

/*
 * Opens either a named table or the answer of a Query text through the same dataset, and adds
 * picture checks, lookup fields and packing. The two sources exclude each other: writing Query
 * lines empties the table name, and writing a table name empties Query. On opening, OpenCursor
 * settles the text's language before the base step, and CreateHandle then takes its cursor from
 * PerformQuery. While Query has lines, the overrides bypass the steps that need a real table.
 * CloseCursor drops whatever belonged to the cursor, so each open starts afresh.
 */
#include "datasets/kxtable.h"

#include "datasets/kxbdecommon.h"
#include "datasets/kxdatasets_internal.h"
#include "foundation/kxcommon.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controltypes.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/screen.h"

#include <algorithm>
#include <utility>

namespace velmora {

VELMORA_PUBLISHED(TkxTable) {
    using Self = TkxTable;
    r.Property(u"LookupFields", &Self::GetLookupFields, &Self::SetLookupFields);
    r.Property(u"LookupLinks", &Self::GetLookupLinks, &Self::SetLookupLinks);
    r.Property(u"ControlType", &Self::GetControlType, &Self::SetControlType);
    r.Property(u"PictureMasks", &Self::GetPictureMasks, &Self::SetPictureMasks);
    r.Property(u"kxFilter", &Self::GetkxFilter, &Self::SetkxFilter);
    r.Property(u"SyncSQLByRange", &Self::GetSyncSQLByRange, &Self::SetSyncSQLByRange);
    r.Property(u"NarrowSearch", &Self::GetNarrowSearch, &Self::SetNarrowSearch);
    // The default equals the value the field starts with, so an untouched table counts as
    // unchanged.
    r.Property(u"NarrowSearchUpperChar", &Self::GetNarrowSearchUpperChar, &Self::SetNarrowSearchUpperChar)
        .Default(255);
    r.Property(u"Query", &Self::GetQuery, &Self::SetQuery);
    r.Property(u"TableName", &Self::GetTableName, &Self::SetTableName);
    r.Property(u"ValidateWithMask", &Self::GetValidateWithMask, &Self::SetValidateWithMask);
    r.Event(u"OnInvalidValue", &Self::OnInvalidValue);
    r.Property(u"OnFilter", &Self::GetOnFilter, &Self::SetOnFilter);
    r.Event(u"OnFilterEscape", &Self::OnFilterEscape);
    r.Property(u"OnFilterOptions", &Self::GetOnFilterOptions, &Self::SetOnFilterOptions)
        .Default(TkxOnFilterOptions{ofoEnabled, ofoShowHourGlass});
    r.Property(u"IsSequencable", &Self::GetIsSequencable).Public();
    r.Property(u"FilterCount", &Self::GetFilterCount).Public();
    r.Property(u"IndexFieldName", &Self::GetIndexFieldName, &Self::SetIndexFieldName).Public();
    r.Event(u"OnDestroy", &Self::OnDestroy).Public();
    // In the order name lookup lists them.
    r.Method(u"SetToIndexContainingFields", &Self::SetToIndexContainingFields);
    r.Method(u"SetToIndexContainingField", &Self::SetToIndexContainingField);
    r.Method(u"GetVariableWithParams", &Self::GetVariableWithParams);
    r.Method(u"GetVariableWithParams2", &Self::GetVariableWithParams2);
    r.Method(u"GetVariable", &Self::GetVariable);
    r.Method(u"GetVariableObject", &Self::GetVariableObject);
    r.Method(u"SetVariable", &Self::SetVariable);
    r.Method(u"SetVariableObject", &Self::SetVariableObject);
    r.Method(u"kxFilterField", &Self::kxFilterField);
    r.Method(u"kxFindRecord", &Self::kxFindRecord);
}

// The foundation creates lookup tables by finding this class by name.
VELMORA_INITIALIZATION(kxtable, 10010) { RegisterClass(TkxTable::StaticClass()); }

TkxTable::TkxTable(TComponent* AOwner)
    : TTable(AOwner), FLookupFields(std::make_unique<TStringList>()), FLookupLinks(std::make_unique<TStringList>()),
      FControlType(std::make_unique<TStringList>()), FPictureMasks(std::make_unique<TStringList>()),
      FkxFilter(std::make_unique<TStringList>()), FQuery(std::make_unique<TStringList>()),
      FPdxMasks(std::make_unique<TStringList>()), FLookupTables(std::make_unique<TList>()),
      FFilter(std::make_unique<TkxFilterState>()) {}

TkxTable::~TkxTable() {
    FFilter->Destroying = true;
    // Close while the filter state still exists: the engine may call back.
    try {
        // An exception leaving a destructor would end the program, so a failed close is swallowed
        // and the rest of the teardown still runs.
        SetActive(false);
    } catch (...) {
    }
    // CloseCursor frees these too, but it may not have run or finished. The list is emptied as it
    // is freed, so a second call finds nothing to delete.
    FreeLookupTables();
    // Writes through pointers owned by others: a holder must call RemoveDependentTablePtr before
    // its flag goes out of existence.
    for (Boolean* flag : FDependentPtrs) *flag = true;
    FDependentPtrs.clear();
    if (OnDestroy) OnDestroy(this);
}

void TkxTable::AddDependentTablePtr(Boolean* Flag) {
    // Null and repeated flags are ignored, so one removal is enough however often a flag was
    // added.
    if (Flag && std::find(FDependentPtrs.begin(), FDependentPtrs.end(), Flag) == FDependentPtrs.end())
        FDependentPtrs.push_back(Flag);
}

void TkxTable::RemoveDependentTablePtr(Boolean* Flag) { std::erase(FDependentPtrs, Flag); }

// ---- the query text

void TkxTable::InternalOpen() {
    // Asked before the base open, which creates fields when there are none. Fields that existed
    // beforehand leave the mark alone, so DropOwnFields does not destroy fields set up by the
    // program.
    if (GetFieldCount() == 0) FOwnFields = true;
    TTable::InternalOpen();
}

void TkxTable::DropOwnFields() {
    // Does nothing on an active table, whose fields are in use; SetQuery therefore closes first.
    if (!FOwnFields || GetActive()) return;
    DestroyFields();
    FOwnFields = false;
}

void TkxTable::SetQuery(TStrings* Value) {
    if (GetActive()) Close();
    DropOwnFields();
    // A null or empty list leaves the table name, index and master as they are, so clearing Query
    // does not disturb a table already chosen.
    if (Value && Value->GetCount() > 0) {
        TTable::SetTableName(String());
        SetIndexFieldNames(String());
        SetMasterSource(nullptr);
        SetMasterFields(String());
    }
    if (Value) FQuery->Assign(Value);
    else FQuery->Clear();
}

void TkxTable::SetTableName(const String& Value) {
    // Compared before the base stores the new name. Writing the same name again keeps the fields.
    if (Value != GetTableName()) DropOwnFields();
    TTable::SetTableName(Value);
    if (!Value.empty()) FQuery->Clear();
}

Word TkxTable::PerformQuery(hDBICur& Handle) {
    // Any type other than QBE runs as SQL, which is also the field's initial value.
    const Boolean sql = FQueryType != u"QBE";
    auto text = kxGetQueryText(FQuery.get(), sql);
    hDBIStmt stmt = nullptr;
    // A failure here raises before there is a statement to free, so it stays outside the try
    // block.
    Check(DbiQAlloc(GetDBHandle(), sql ? qrylangSQL : qrylangQBE, stmt));
    DBIResult code = DBIERR_NONE;
    try {
        if (!sql) {
            // A query by example runs without auxiliary tables and counts
            // blanks as zero.
            Check(DbiSetProp(stmt, stmtAUXTBLS, 0));
            Check(DbiSetProp(stmt, stmtBLANKS, 1));
        }
        // A refused prepare or execution is returned as a code and not raised here, so the
        // statement is freed and the mouse cursor put back first. CreateHandle raises it
        // afterwards.
        code = DbiQPrepare(stmt, text.get());
        if (code == DBIERR_NONE) {
            if (Screen) Screen->SetCursor(crHourGlass);
            code = DbiQExec(stmt, Handle);
        }
    } catch (...) {
        // The result of this call is not checked, so the exception already under way is the one
        // that reaches the caller.
        DbiQFree(stmt);
        if (Screen) Screen->SetCursor(crDefault);
        throw;
    }
    if (Screen) Screen->SetCursor(crDefault);
    // Only the statement is released; the cursor in Handle goes on to serve the dataset.
    Check(DbiQFree(stmt));
    return Word(code);
}

hDBICur TkxTable::CreateHandle() {
    if (FQuery->GetCount() == 0) return TTable::CreateHandle();
    // Cleared again because lines added directly to the list from GetQuery do not pass through
    // SetQuery, and an index or master may have been set since.
    TTable::SetTableName(String());
    SetIndexFieldNames(String());
    SetMasterSource(nullptr);
    SetMasterFields(String());
    hDBICur handle = nullptr;
    Check(PerformQuery(handle));
    // A statement that answers no rows gives no cursor to show.
    if (!handle) throw EDBEngineError(DBIERR_QRYEMPTY, u"The query text answers no records.");
    return handle;
}

void TkxTable::OpenCursor(Boolean InfoQuery) {
    if (FQuery->GetCount() > 0) {
        // Only the first line decides. "SELECT * FROM t" has its first blank at position 7, so
        // characters 1 to 6 give "select" and the type is SQL; a line holding just "Query" has no
        // blank, is compared whole and gives QBE.
        const String line = Trim(LowerCase(FQuery->Get(0)));
        const Integer blank = Pos(u" ", line);
        FQueryType = (blank ? Copy(line, 1, blank - 1) : line) == u"query" ? u"QBE" : u"SQL";
    }
    TTable::OpenCursor(InfoQuery);
    // Must follow the base step, since the handle exists only after it.
    FIsSequencable = GetHandle() != nullptr && IsParadoxTable();
}

void TkxTable::InitFieldDefs() {
    if (FQuery->GetCount() == 0 || GetHandle()) {
        TTable::InitFieldDefs();
        return;
    }
    if (GetActive()) return;
    // A closed query has no table to ask for its fields, so its cursor is opened for information
    // only and closed again. Errors from opening reach the caller; errors from closing are
    // dropped.
    OpenCursor(true);
    try {
        CloseCursor();
    } catch (...) {
    }
}

void TkxTable::ConfigureCursor() {
    if (FQuery->GetCount() == 0) TTable::ConfigureCursor();
}

void TkxTable::InternalInitFieldDefs() {
    // The base class is skipped on purpose in the second case: TBDEDataSet describes the fields
    // from the cursor, with no table behind it.
    if (FQuery->GetCount() == 0) TTable::InternalInitFieldDefs();
    else TBDEDataSet::InternalInitFieldDefs();
}

void TkxTable::CloseCursor() {
    FreeLookupTables();
    // Both filter handles belong to the cursor about to close. Forgetting them keeps a later open
    // from using handles of a cursor that is gone.
    FCompiledFilter = nullptr;
    FFilter->CallbackFilter = nullptr;
    FIsSequencable = false;
    TTable::CloseCursor();
    if (FQuery->GetCount() > 0) TTable::SetTableName(String());
}

void TkxTable::DoAfterOpen() {
    if (!FPendingIndexFields.empty()) {
        // Emptied as it is read, so the request is applied once even if switching the index fails.
        // This comes before the base step, so an AfterOpen handler already sees the requested
        // order.
        const String fields = std::exchange(FPendingIndexFields, String());
        const String name = FieldsToIndex(fields);
        // FieldsToIndex answers "?" when no index fits; the field list itself is then handed to
        // the platform.
        if (name != u"?") SetIndexName(name);
        else SetIndexFieldNames(fields);
    }
    TTable::DoAfterOpen();
}

// ---- validation and lookups

void TkxTable::DoBeforePost() {
    TTable::DoBeforePost();
    if (FValidateWithMask) kxValidatePictureFields(this, OnInvalidValue);
}

void TkxTable::DoOnCalcFields() {
    // Pruning comes first because the calculation reads the same lists. OnCalcFields fires last
    // and can use the lookup results.
    RemoveObsoleteLinks();
    kxDataSetDoOnCalcFields(this, FLookupFields.get(), FLookupLinks.get(), FLookupTables.get());
    TTable::DoOnCalcFields();
}

void TkxTable::RemoveObsoleteLinks() {
    kxDataSetRemoveObsolete(this, FLookupFields.get(), FLookupLinks.get(), FControlType.get());
}

void TkxTable::FreeLookupTables() {
    // Walks from the end so that deleting an entry does not shift those still to come. Entries are
    // untyped pointers that RefreshLinks casts to TDataSet, so only datasets owned by this table
    // may be put in the list.
    for (Integer i = FLookupTables->GetCount() - 1; i >= 0; --i) {
        delete static_cast<TObject*>(FLookupTables->Get(i));
        FLookupTables->Delete(i);
    }
}

void TkxTable::RefreshLinks() {
    for (Integer i = 0; i < FLookupTables->GetCount(); ++i) {
        auto* t = static_cast<TDataSet*>(FLookupTables->Get(i));
        if (t->GetActive()) t->Refresh();
    }
}

Boolean TkxTable::SetLookupField(TField* Field) { return kxSetLookupField(this, Field); }

// ---- the kinds of table

// The file name's extension tells the kind when the table type does not; a
// ".db" elsewhere in the path (a folder's name) says nothing.
Boolean TkxTable::IsParadoxTable() const {
    // An explicit type settles the matter; the extension counts only for ttDefault. Case is
    // ignored, so "orders.db" qualifies, while a name without an extension does not.
    if (GetTableType() != ttDefault) return GetTableType() == ttParadox;
    return SameText(ExtractFileExt(GetTableName()), u".DB");
}

Boolean TkxTable::IsDBaseTable() const {
    return GetTableType() == ttDBase || SameText(ExtractFileExt(GetTableName()), u".DBF");
}

// ---- picture masks kept with the table
//
// The pictures of a Paradox-kind table are its validity checks, which the
// engine keeps in a side table of the table's file (one row per field).

void TkxTable::DoInitPdxMasks() {
    // The request stays pending for other kinds of table, so a later change to a Paradox table
    // still gets its pictures read.
    if (!FInitPdxMasks || !IsParadoxTable()) return;
    // A closed table is not opened in the designer merely to read pictures; the request waits
    // until it is open.
    if (!GetActive() && (GetComponentState().Contains(csDesigning) || GetComponentState().Contains(csAncestor)))
        return;
    // Cleared before the attempt, so a table that cannot be opened is not tried again on every
    // GetDBPicture. LoadPdxMasks asks for another try.
    FInitPdxMasks = false;
    // True when the cursor is opened here and so must be closed here; a table that was already
    // active is left open.
    const Boolean opened = !GetActive();
    FPdxMasks->Clear();
    if (opened) {
        try {
            OpenCursor(true);
        } catch (const Exception&) {
            try {
                CloseCursor();
            } catch (...) {
            }
            return;
        }
    }
    std::vector<VCHKDesc> checks;
    // When the engine reports an error the list stays empty, and GetDBPicture answers an empty
    // text.
    if (DbiOpenVchkList(GetDBHandle(), GetTableName(), u"PARADOX", checks) == DBIERR_NONE) {
        for (const VCHKDesc& c : checks)
            for (Integer i = 0; i < GetFieldDefs()->GetCount(); ++i) {
                TFieldDef* d = GetFieldDefs()->GetItems(i);
                // Checks carry field numbers, so the name is looked up and stored with the
                // picture, parted by a tab.
                if (d->GetFieldNo() == c.iFldNum) FPdxMasks->Add(d->GetName() + u"\t" + c.szPict);
            }
    }
    if (opened) CloseCursor();
}

String TkxTable::GetDBPicture(const String& FieldName) {
    DoInitPdxMasks();
    for (Integer i = 0; i < FPdxMasks->GetCount(); ++i) {
        const String line = FPdxMasks->Get(i);
        const Integer tab = Pos(u"\t", line);
        // For "Phone", a tab and "###", the tab is at position 6: characters 1 to 5 are the name
        // and the picture starts at 7. The count passed is larger than what remains, and Copy
        // stops at the end.
        if (tab && Copy(line, 1, tab - 1) == FieldName) return Copy(line, tab + 1, Length(line));
    }
    return String();
}

void TkxTable::LoadPdxMasks() {
    // Reading is tried at once; if it has to wait, the flag stays set for the next GetDBPicture.
    FInitPdxMasks = true;
    DoInitPdxMasks();
}

// ---- packing

Boolean TkxTable::Pack(String& statusMsg) {
    statusMsg.clear();
    const Boolean paradox = IsParadoxTable();
    const Boolean dbase =
        GetTableType() != ttDefault ? GetTableType() == ttDBase : Pos(u".dbf", LowerCase(GetTableName())) > 0;
    if (!paradox && !dbase) {
        statusMsg = u"Invalid table type for packing.";
        return false;
    }
    const Boolean wasExclusive = GetExclusive();
    const Boolean wasActive = GetActive();
    DisableControls();
    DBIResult code = DBIERR_NONE;
    // Brings back the earlier exclusive and active state, closing first because the mode can only
    // change on a closed table. Controls are enabled again even if this fails, to balance
    // DisableControls.
    auto restore = [&] {
        try {
            Close();
            SetExclusive(wasExclusive);
            SetActive(wasActive);
        } catch (...) {
            EnableControls();
            throw;
        }
        EnableControls();
    };
    try {
        Close();
        SetExclusive(true);
        if (paradox) {
            CRTblDesc desc;
            desc.szTblName = GetTableName();
            desc.szTblType = u"PARADOX";
            // Opened just to read whether the table is protected, so that the rebuild is told the
            // same. It is closed again before the restructure, which needs the table free.
            Open();
            CURProps props;
            Check(DbiGetCursorProps(GetHandle(), props));
            desc.bProtected = props.bProtected;
            Close();
            desc.bPack = true;
            // The restructure works through a database handle and not a table cursor;
            // CloseDatabase pairs with this call.
            TDatabase* db = OpenDatabase();
            if (Screen) Screen->SetCursor(crHourGlass);
            code = DbiDoRestructure(db->GetHandle(), desc);
            CloseDatabase();
        } else {
            if (Screen) Screen->SetCursor(crHourGlass);
            // Unlike the Paradox branch, this one packs while the table is open.
            Open();
            code = DbiPackTable(GetDBHandle(), GetTableName(), u"DBASE", true);
        }
        if (Screen) Screen->SetCursor(crDefault);
    } catch (...) {
        if (Screen) Screen->SetCursor(crDefault);
        restore();
        throw;
    }
    // An engine refusal gives False and a message cut to 128 characters, whereas exceptions are
    // passed on after the state is restored.
    if (code != DBIERR_NONE) statusMsg = Copy(DbiErrorText(code), 1, 128);
    // Reopening can raise, so a caller may get an exception even when the pack itself succeeded.
    restore();
    return code == DBIERR_NONE;
}

} // namespace velmora

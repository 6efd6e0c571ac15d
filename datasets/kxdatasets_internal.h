// What the pack's engine datasets (query, query by example, stored
// procedure) share: the state of their record-filter callback, the value
// reader that hands a filter handler the fields of the record the engine is
// testing, and the settings lists every one of them publishes. Included only
// inside datasets/.
#pragma once

#include "foundation/kxtypes.h"
#include "platform/classes/stringlist.h"
#include "platform/data/params.h"
#include "platform/dbengine/dbiapi.h"
#include "platform/dbengine/dbtables.h"
#include "platform/rtl/list.h"

#include <functional>
#include <memory>

namespace velmora {

struct TkxSettingsLists {
    std::unique_ptr<TStringList> ControlType = std::make_unique<TStringList>();
    std::unique_ptr<TStringList> LookupFields = std::make_unique<TStringList>();
    std::unique_ptr<TStringList> LookupLinks = std::make_unique<TStringList>();
    std::unique_ptr<TStringList> PictureMasks = std::make_unique<TStringList>();
    // The private lookup tables; the dataset owns them as components.
    std::unique_ptr<TList> LookupTables = std::make_unique<TList>();

    void FreeLookupTables();
    // GetVariableObject's answer: the lookup tables for "LOOKUPTABLES".
    TObject* VariableObject(const String& VariableName) const;
};

struct TkxFilterState {
    TkxOnFilterOptions Options{ofoEnabled, ofoShowHourGlass};
    TRecordBuffer FilterBuffer = nullptr;
    std::unique_ptr<Byte[]> FieldBuffer;
    std::unique_ptr<TParam> Param = std::make_unique<TParam>(nullptr);
    hDBIFilter CallbackFilter = nullptr;
    Boolean InFilterEvent = false;
    Boolean ProcessingOnFilter = false;
    Boolean Destroying = false;
    Integer CallCount = 0;
};

// The value of the named field in the record the engine is filtering (the
// active record outside a callback). An unknown name raises EDatabaseError;
// a lookup field that cannot be resolved gives a null value.
TParam* kxReadFilterField(TBDEDataSet* DataSet, TkxFilterState& State, const String& AFieldName,
                          const TkxFilterFieldMethod& Method);

// The rules of the record-filter callback around the dataset's handler:
// answers 1 to keep the record, 0 to skip it. With HonourOptions false only
// the handler runs (no enabled test, hourglass or Escape test).
struct TkxFilterCallbackHooks {
    std::function<void(Boolean& Accept)> Fire;
    std::function<void()> OnEscape;
};
Word kxRunFilterCallback(TDataSet* DataSet, TkxFilterState& State, TRecordBuffer RecBuf, Boolean HonourOptions,
                         const TkxFilterCallbackHooks& Hooks);
// After a fetch: the arrow cursor comes back once the callback showed the
// hourglass.
void kxResetFilterCursor(TkxFilterState& State);
// Writing OnFilterOptions: turning ofoEnabled off shows the unfiltered
// records at once.
void kxApplyFilterOptions(TBDEDataSet* DataSet, TkxFilterState& State, TkxOnFilterOptions Value, Boolean HasOnFilter);
// The warning of an open live query whose engine refuses a record filter.
inline constexpr const Char* SLiveQueryRefusesFilter =
    u"Local filtering is not supported on a Live-Query which contains a Where clause in the SQL string. To "
    u"perform a local filter on this query, you will need to set its RequestLive property to False.";

// Writing OnFilter: an open dataset installs (or removes) its callback at
// once, a closed one drops the filter it had; when an open dataset's engine
// refuses the callback, Refused is shown as a warning.
void kxChangeOnFilter(TBDEDataSet* DataSet, TkxFilterState& State, Boolean HasOnFilter,
                      const std::function<Boolean()>& InstallCallback, const String& Refused);

} // namespace velmora

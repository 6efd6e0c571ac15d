// The incremental search box: an edit bound to a data source that moves the
// dataset to the first record matching what the user types, once typing
// pauses (200 ms, 100 ms for a local table of the pack, or SearchDelay). It
// takes the road the dataset offers: the nearest key of a table's index,
// several fields through Locate, the dataset's Locate, the pack's locate
// routine, or the application's own search in OnPerformCustomSearch.
#pragma once

#include "foundation/kxtypes.h"
#include "platform/controls/edit.h"

#include <functional>
#include <memory>

namespace velmora {

class TDataLink;
class TDataSet;
class TDataSource;
class TTimer;

VELMORA_ENUM(TkxSearchCaseSensitivity, kxcsAutoDetect, kxcsCaseSensitive, kxcsCaseInsensitive);

class TkxIncrementalSearch;
using TkxAfterSearchEvent = std::function<void(TkxIncrementalSearch* Sender, Boolean MatchFound)>;

class TkxIncrementalSearch : public TCustomEdit {
    VELMORA_CLASS_PUBLISHED(TkxIncrementalSearch, TCustomEdit)
public:
    explicit TkxIncrementalSearch(TComponent* AOwner);
    ~TkxIncrementalSearch() override;

    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    const String& GetSearchField() const { return FSearchField; }
    void SetSearchField(const String& ASearchField) { FSearchField = ASearchField; }
    Boolean GetShowMatchText() const { return FShowMatchText; }
    void SetShowMatchText(Boolean Value) { FShowMatchText = Value; }
    Integer GetSearchDelay() const { return FSearchDelay; }
    void SetSearchDelay(Integer Value) { FSearchDelay = Value; }
    TkxSearchCaseSensitivity GetCaseSensitivity() const { return FCaseSensitivity; }
    void SetCaseSensitivity(TkxSearchCaseSensitivity Value) { FCaseSensitivity = Value; }
    const String& GetPictureMask() const { return FPictureMask; }
    void SetPictureMask(const String& Value) { FPictureMask = Value; }
    Boolean GetPictureMaskAutoFill() const { return FPictureMaskAutoFill; }
    void SetPictureMaskAutoFill(Boolean Value) { FPictureMaskAutoFill = Value; }
    Boolean GetPictureMaskFromField() const { return FPictureMaskFromField; }
    void SetPictureMaskFromField(Boolean Value) { FPictureMaskFromField = Value; }
    Boolean GetDisableThemes() const { return FDisableThemes; }
    void SetDisableThemes(Boolean Value) { FDisableThemes = Value; }

    // Runs one search now.
    void FindValue();
    void OnEditTimerEvent(TObject* Sender);
    // Empties the text and forgets the last search.
    void Clear();

    TkxAfterSearchEvent OnAfterSearch;
    TkxPerformSearchEvent OnPerformCustomSearch;
    // The text at the last search.
    String LastValue;

protected:
    virtual void PerformCustomSearch(const String& SearchField, const String& SearchValue, Boolean PerformLookup,
                                     Boolean& Found);
    void KeyPress(Char& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;

private:
    TDataSet* DataSet() const;
    String FindSearchField() const;
    // Several fields at once: the names of SearchField paired with the
    // ";" parts of T.
    Boolean LocateSeveral(TDataSet* DataSet, const String& T, Boolean CaseSensitive);

    std::unique_ptr<TDataLink> FDataLink;
    Integer FTimerInterval = 200;
    TTimer* FTimer = nullptr;
    Boolean FShowMatchText = false;
    String FSearchField;
    String FPictureMask;
    Boolean FPictureMaskAutoFill = true;
    Boolean FPictureMaskFromField = false;
    Integer FSearchDelay = 0;
    TkxSearchCaseSensitivity FCaseSensitivity = kxcsAutoDetect;
    Boolean FDisableThemes = false;
};

} // namespace velmora

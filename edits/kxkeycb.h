// The key combo and the incremental search, which usually sit side by side.
//
// The key combo: a drop-down-list combo that lets the user choose a dataset's order. Bound
// to a data source (not a field), it lists the dataset's indexes, each by the
// display label of its first field (" - Desc" behind a descending one), or,
// for datasets that sort by field names, the dataset's fields; choosing an
// entry switches the dataset to that index or field. A host grid given to
// InitComboWithGrid limits the entries to the fields the grid shows (its
// published Selected list).
//
// The incremental search box: an edit bound to a data source that moves the
// dataset to the first record matching what the user types, once typing
// pauses (200 ms, 100 ms for a local table of the pack, or SearchDelay). It
// takes the road the dataset offers: the nearest key of a table's index,
// several fields through Locate, the dataset's Locate, the pack's locate
// routine, or the application's own search in OnPerformCustomSearch.
#pragma once

#include "edits/kxdbcomb.h"
#include "foundation/kxframe.h"
#include "foundation/kxtypes.h"
#include "platform/controls/controlcanvas.h"
#include "platform/controls/edit.h"
#include "platform/data/datalink.h"

#include <functional>
#include <memory>

namespace velmora {

class TkxKeyCombo;
class TDataSet;

using TkxKeyComboCloseUpEvent = std::function<void(TkxKeyCombo* Sender, Boolean Select)>;

class TkxKeyDataLink : public TDataLink {
    VELMORA_CLASS(TkxKeyDataLink, TDataLink)
public:
    explicit TkxKeyDataLink(TkxKeyCombo* ACombo) : FkxKeyCombo(ACombo) {}

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;

private:
    TkxKeyCombo* FkxKeyCombo;
};

class TkxKeyCombo : public TkxDBCustomComboBox {
    VELMORA_CLASS_PUBLISHED(TkxKeyCombo, TkxDBCustomComboBox)
public:
    explicit TkxKeyCombo(TComponent* AOwner);
    ~TkxKeyCombo() override;

    TDataSource* GetKeySource() const;
    // Refuses, with a warning box, a data source whose dataset offers no
    // order to choose; the old binding stays then.
    void SetKeySource(TDataSource* Value);
    Boolean GetShowAllIndexes() const { return FShowAllIndexes; }
    void SetShowAllIndexes(Boolean Value);
    Boolean GetShowAllFields() const { return FShowAllFields; }
    void SetShowAllFields(Boolean Value);
    const String& GetPrimaryKeyName() const { return FPrimaryKeyName; }
    void SetPrimaryKeyName(const String& Value) { FPrimaryKeyName = Value; }
    String GetPrimaryName() const;

    virtual void DataChanged();
    virtual Boolean UseAllFields(TDataSet* DataSet);
    void LinkActive(Boolean Active);
    void InitCombo();
    void InitComboWithGrid(TControl* Grid);
    void RefreshDisplay();

    void DropDown() override;
    void CloseUp(Boolean Select) override;

    TkxKeyComboCloseUpEvent OnCloseUp;
    // The key combo's own switches 0 and 1 (it hides the edit's array):
    // 0 is True while the combo writes a field-mode dataset's
    // IndexFieldNames, 1 belongs to descendants.
    Variant Patch;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Change() override;

private:
    Boolean Visible(TDataSet* DataSet, const String& FieldName, TStrings* Selected);

    std::unique_ptr<TkxKeyDataLink> FDataLink;
    Boolean FShowAllIndexes = false;
    String FPrimaryKeyName = u"PrimaryKey";
    Boolean FRefreshing = false;
    Boolean FShowAllFields = false;
};

// ---------------------------------------------------------------- incremental search


class TDataSource;
class TTimer;
class TkxController;

VELMORA_ENUM(TkxSearchCaseSensitivity, kxcsAutoDetect, kxcsCaseSensitive, kxcsCaseInsensitive);

class TkxIncrementalSearch;
using TkxAfterSearchEvent = std::function<void(TkxIncrementalSearch* Sender, Boolean MatchFound)>;

class TkxIncrementalSearch : public TCustomEdit {
    VELMORA_CLASS_PUBLISHED(TkxIncrementalSearch, TCustomEdit)
    VELMORA_MESSAGE_MAP(TkxIncrementalSearch)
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
    TkxEditFrame* GetFrame() const { return FFrame.get(); }
    void SetFrame(TkxEditFrame* Value) { FFrame->Assign(Value); }
    TkxController* GetController() const { return FController; }
    // The controller's frame replaces the own one (the window is remade).
    void SetController(TkxController* Value);

    // An unfocused control shows its parent through: the frame is enabled
    // and transparent, and the control is not being designed.
    Boolean isTransparentEffective();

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
    // The text rectangle inside an enabled frame (nothing otherwise).
    virtual void SetEditRect();
    virtual void PerformCustomSearch(const String& SearchField, const String& SearchValue, Boolean PerformLookup,
                                     Boolean& Found);
    void KeyPress(Char& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;

    void CMEnter(TCMEnter& Message);
    void CMExit(TCMExit& Message);
    void CNKeyDown(TWMKeyDown& Message);
    void WMPaint(TWMPaint& Message);
    void WMEraseBkgnd(TWMEraseBkgnd& Message);
    void WMSetFont(TMessage& Message);

private:
    // The unfocused face inside an enabled frame: the text written over the
    // frame's colour (or the parent, when transparent), then the edge.
    void PaintOwnFace(TWMPaint& Message);
    TDataSet* DataSet() const;
    String FindSearchField() const;
    // Several fields at once: the names of SearchField paired with the
    // ";" parts of T.
    Boolean FindInQuery(TDataSet* DataSet, const String& Name, const String& T);
    Boolean LocateSeveral(TDataSet* DataSet, const String& T, Boolean CaseSensitive);

    std::unique_ptr<TDataLink> FDataLink;
    Integer FTimerInterval = 200;
    TTimer* FTimer = nullptr;
    Boolean FShowMatchText = false;
    String FSearchField;
    String FPictureMask;
    Boolean FPictureMaskAutoFill = true;
    Boolean FPictureMaskFromField = false;
    std::unique_ptr<TkxEditFrame> FFrame;
    Boolean FFocused = false;
    std::unique_ptr<TControlCanvas> FCanvas;
    Integer FSearchDelay = 0;
    TkxSearchCaseSensitivity FCaseSensitivity = kxcsAutoDetect;
    TkxController* FController = nullptr;
    Boolean FDisableThemes = false;
};

} // namespace velmora

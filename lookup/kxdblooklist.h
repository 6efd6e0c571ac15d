// The lookup list: the grid engine turned into a list of a lookup table's
// records that tracks one lookup value (up to three key values) and the text
// shown for it. TkxPopupGrid is the same list as the lookup combo's
// drop-down window, TkxLookupComboButton the combo's drop-down button.
//
// Contract: the grid's own data source is the lookup source; a second link
// (field link) points at the edited dataset's field. The two never share a
// dataset: a setter that would make them share one raises and leaves both
// as they were. The list resolves its value and display fields from
// LookupField and Selected, positions the lookup table on the current value
// by key searches (never by scanning the records itself), highlights the
// matching row while painting and turns picks into a new value. Its lookup
// operations reach its combo: only a popup grid with its combo set looks up.
#pragma once

#include "edits/kxcombobutton.h"
#include "grid/kxdbigrd.h"
#include "platform/data/datalink.h"

#include <memory>

namespace velmora {

class TkxDBCustomLookupCombo;
class TDataSource;

VELMORA_ENUM(TkxDBLookupListOption, loColLines, loRowLines, loTitles, loFixedDropDownHeight, loSearchOnBackspace);
using TkxDBLookupListOptions = TSet<TkxDBLookupListOption>;

class TkxDBLookupList : public TkxCustomDBGrid {
    VELMORA_CLASS_PUBLISHED(TkxDBLookupList, TkxCustomDBGrid)
    VELMORA_MESSAGE_MAP(TkxDBLookupList)
public:
    explicit TkxDBLookupList(TComponent* AOwner) : TkxDBLookupList(AOwner, nullptr) {}
    ~TkxDBLookupList() override;

    // ---- sources and fields
    TDataSet* GetLookupTable() const;
    // Without a lookup source: an information box "Lookup Source is not
    // created" and nothing changes.
    void SetLookupTable(TDataSet* Value);
    TDataSource* GetLookupSource() const { return TkxCustomDBGrid::GetDataSource(); }
    void SetLookupSource(TDataSource* Value);
    // The field link's source and field (the edited dataset's).
    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    String GetDataField() const;
    void SetDataField(const String& Value);
    Boolean GetReadOnly() const;
    void SetReadOnly(Boolean Value);
    const String& GetLookupField() const { return FLookupField; }
    void SetLookupField(const String& Value);
    TStrings* getSelectedFields() const { return GetSelected(); }
    void setSelectedFields(TStrings* Value) { SetSelected(Value); }
    TkxDBLookupListOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxDBLookupListOptions Value);
    TFieldDataLink* GetFieldLink() const { return FFieldLink.get(); }

    // ---- the value
    const String& GetValue() const { return FValue; }
    const String& GetValue2() const { return FValue2; }
    const String& GetValue3() const { return FValue3; }
    const String& GetDisplayValue() const { return FDisplayValue; }
    TField* GetDisplayFld() const { return FDisplayFld; }
    TField* GetValueFld() const { return FValueFld; }
    TField* GetValueFld2() const { return FValueFld2; }
    TField* GetValueFld3() const { return FValueFld3; }
    Integer GetHiliteRow() const { return FHiliteRow; }
    void SetHiliteRow(Integer Value) { FHiliteRow = Value; }
    Boolean GetFoundValue() const { return FFoundValue; }
    Integer GetVisibleRowCount() { return TkxCustomDBGrid::GetVisibleRowCount(); }
    // Makes Value the current key value and works out its display text.
    void SetValue(const String& Value);
    // Makes Value the display text after positioning the lookup table on
    // the current key value.
    void SetDisplayValue(const String& Value);
    // Resolves the value and display fields; with ShowError an unknown first
    // lookup field raises.
    Boolean InitFields(Boolean ShowError);
    void NewLayout();
    // Positions the lookup table on the edited field's current value.
    Boolean DoLookup(Boolean SetToDisplayIndex);
    void FastLookup();
    virtual void ListClick();
    virtual Boolean CanEdit();
    Boolean isKXCalculatedField();

    // ---- field link and navigator link handlers
    void NavigatorDataChange(TObject* Sender);
    void DataChange(TObject* Sender);
    void EditingChange(TObject* Sender);
    // The field link's handler; the engine's write of the editor text keeps
    // its own name beside it.
    void UpdateData(TObject* Sender);
    using TkxCustomDBGrid::UpdateData;
    void FieldLinkActive(TObject* Sender);

    // The combo's back reference: set before the list is built for a popup
    // grid, and again by the combo.
    TkxDBCustomLookupCombo* FCombo = nullptr;
    // The second link to the lookup source's display field, made by the
    // combo in navigator mode; the list frees it.
    std::unique_ptr<TFieldDataLink> FNavigatorLink;
    // Set while the combo sizes the popup: size changes re-fit the columns
    // even while the list is hidden.
    Boolean BeAccurate = false;
    Integer inDataChanged = 0;
    // The second answer of the lookup-table synchronisation; never read.
    String DummyString;
    Integer lookupFieldCount = 0;
    // The popup's first paint after a drop-down.
    Boolean firstPaint = false;
    // Fired by ListClick; published as OnClick.
    TNotifyEvent FOnListClick;

    // The current values, which the combo reads and writes in place.
    String FValue;
    String FValue2;
    String FValue3;
    String FDisplayValue;
    TField* FDisplayFld = nullptr;
    TField* FValueFld = nullptr;
    TField* FValueFld2 = nullptr;
    TField* FValueFld3 = nullptr;
    Integer FHiliteRow = -1;
    Boolean FFoundValue = false;

    // Entry points the popup window and the combo use; public so the
    // drop-down can drive them.
    void SetColumnAttributes() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;

protected:
    // The popup grid's constructor: its combo is known before the list builds.
    TkxDBLookupList(TComponent* AOwner, TkxDBCustomLookupCombo* ACombo);
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateWnd() override;
    void Paint() override;
    void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) override;
    void Scroll(Integer Distance) override;
    Boolean HighlightCell(Integer DataCol, Integer DataRow, const String& Value, TGridDrawState State) override;
    void DefineFieldMap() override;
    void LinkActive(Boolean Value) override;
    void DataChanged() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    bool CanGridAcceptKey(Word Key, TShiftState Shift) override;
    void WMSize(TWMSize& Message);
    void WMVScroll(TWMScroll& Message);
    void CMEnter(TMessage& Message);
    void CMExit(TMessage& Message);

    // The combo the lookup operations use; a list that is no popup grid with
    // its combo set has none (EInvalidCast).
    TkxDBCustomLookupCombo* Combo() const;
    // The data row whose focus rectangle Paint draws, repainted.
    void InvalidateHiliteRow();
    // The edited record's text of a field of the edited dataset; empty when
    // there is none.
    String EditedText(const String& FieldName) const;
    // Whether Source, or DataSet, is the edited data of the list or its combo.
    Boolean SharesEditedData(TDataSource* Source, TDataSet* DataSet) const;
    // The sequential search for two or three key values.
    Boolean LocateKeys(const String& Key, Boolean CaseSensitive);

    std::unique_ptr<TFieldDataLink> FFieldLink;
    String FLookupField;
    TkxDBLookupListOptions FOptions;
    Boolean FInCellSelect = false;

private:
    // A left press on a data row started selecting.
    Boolean FPressSelecting = false;
};

// The drop-down window: a bordered top-level tool window that never takes
// the focus, owned and parented by one combo.
class TkxPopupGrid : public TkxDBLookupList {
    VELMORA_CLASS_PUBLISHED(TkxPopupGrid, TkxDBLookupList)
    VELMORA_MESSAGE_MAP(TkxPopupGrid)
public:
    // AOwner must be a lookup combo (EInvalidCast otherwise).
    explicit TkxPopupGrid(TComponent* AOwner);

    Boolean CanEdit() override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void LinkActive(Boolean Value) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void WMLButtonUp(TWMMouse& Message);
};

// The combo's drop-down button; it sits on the combo's button host, so the
// combo is its parent's parent.
class TkxLookupComboButton : public TkxComboButton {
    VELMORA_CLASS(TkxLookupComboButton, TkxComboButton)
public:
    explicit TkxLookupComboButton(TComponent* AOwner) : TkxComboButton(AOwner) {}

    TkxDBCustomLookupCombo* Combo() const;
    Boolean IsVistaComboNonEditable() override;
    Boolean IsVistaTransparentButton() override;
    Boolean ParentMouseInControl() override;
    Boolean ParentDroppedDown() override;

protected:
    // The combo's own face for its style and effects, then the edge.
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
};

} // namespace velmora

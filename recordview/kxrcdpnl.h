// The record-view panel: a scroll box placed on a form that always shows the
// current record of its data source as one label and one data-aware control
// per field, laid out as the record-view dialog does (kxrcdvw.h), vertically
// or in wrapping rows.
//
// It builds its controls when the data link becomes active (through a posted
// WM_SIZE, so rebuilding happens in the resize handler) and when its style,
// options or memo lines change; a resize, a font change or a label-font
// change only measures and moves what is there, working every position out
// first and moving the controls in one pass. Controls named in a ControlType
// line (on the owner form or frame, then on the dataset's owner) are lent to
// the panel and given back with their old parent, bounds and visibility.
#pragma once

#include "recordview/kxrcdvw.h"

#include "platform/controls/panels.h"
#include "platform/data/datalink.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class TkxRecordViewPanel;

VELMORA_ENUM(TkxRecordViewPanelStyle, rvpsVertical, rvpsHorizontal);
VELMORA_ENUM(TkxRecordViewPanelOption, rvopHideReadOnly, rvopHideCalculated, rvopUseCustomControls,
             rvopShortenEditBox, rvopConsistentEditWidth, rvopMaximizeMemoWidth, rvopUseDateTimePicker,
             rvopLabelsBeneathControl);
using TkxRecordViewPanelOptions = TSet<TkxRecordViewPanelOption>;

using TkxRecordOnBeforeCreateControl = std::function<void(TObject* Sender, TField* curField, Boolean& Accept)>;
using TkxRecordOnAfterCreateControl = std::function<void(TObject* Sender, TField* curField, TControl* Control)>;
using TkxRecordSetControlEffects = std::function<void(TObject* Sender, TField* curField, TControl* Control,
                                                      TkxEditFrame* Frame, TkxButtonEffects* ButtonEffects)>;

// The panel's data link: becoming active or inactive rebuilds the panel.
class TkxRecordViewDataLink : public TDataLink {
public:
    explicit TkxRecordViewDataLink(TkxRecordViewPanel* Panel) : FRecordViewPanel(Panel) {}
    TkxRecordViewPanel* FRecordViewPanel;

protected:
    void ActiveChanged() override;
    void LayoutChanged() override {}
};

// One placement worked out by a layout, applied when all are known.
struct TControlPosition {
    TControl* control = nullptr;
    Integer Left = 0;
    Integer Top = 0;
    Integer Width = 0;
    Integer Height = 0;
};

class TkxRecordViewPanel : public TScrollBox {
    VELMORA_CLASS_PUBLISHED(TkxRecordViewPanel, TScrollBox)
    VELMORA_MESSAGE_MAP(TkxRecordViewPanel)
public:
    explicit TkxRecordViewPanel(TComponent* AOwner);
    ~TkxRecordViewPanel() override;

    // Lays the record out: with Recreate the panel's own controls are built
    // anew, else the existing ones are measured and moved. False while
    // loading or while a layout runs.
    virtual Boolean Apply(Boolean Recreate);
    virtual void LinkActive(Boolean Value);
    // Unbinds the panel's own controls and rebuilds at the next resize (a
    // WM_SIZE is posted).
    void RecreateControls();
    void RefreshControls() { Apply(false); }
    void ClearControls() { FreeNonCustomControls(true); }
    // Gives borrowed controls back; the panel's own are freed (FreeThem) or
    // only unbound.
    void FreeNonCustomControls(Boolean FreeThem);

    virtual Boolean IsSingleLineEditControl(TWinControl* Control);
    virtual TkxDBEdit* CreateDefaultEditControl(TComponent* Owner);
    virtual void DoOnBeforeCreateControl(TObject* Sender, TField* curField, Boolean& Accept);
    virtual void DoOnAfterCreateControl(TObject* Sender, TField* curField, TControl* Control);
    virtual void DoSetControlEffects(TObject* Sender, TField* curField, TControl* Control, TkxEditFrame* Frame,
                                     TkxButtonEffects* ButtonEffects);
    Boolean HasFrame(TControl* Control) { return kxHasFrame(Control); }
    Boolean HasButtonEffects(TControl* Control) { return kxHasButtonEffects(Control); }
    Boolean ShowField(TField* Field, Boolean ReadOnly);
    void AddCustomControl(TWinControl* Control);
    Boolean UseCustomControls() const { return FOptions.Contains(rvopUseCustomControls); }
    Boolean IsCustomEditCell(TField* Field, TWinControl*& Control);
    void AddControlPosition(TControl* Control, Integer Left, Integer Top, Integer Width, Integer Height);

    // ---- properties
    TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
    void SetDataSource(TDataSource* Value);
    TkxRecordViewPanelStyle GetStyle() const { return FStyle; }
    void SetStyle(TkxRecordViewPanelStyle Value);
    TkxRecordViewPanelOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxRecordViewPanelOptions Value);
    TkxRecordViewControlOptions GetControlOptions() const { return FControlOptions; }
    void SetControlOptions(TkxRecordViewControlOptions Value);
    TFont* GetLabelFont() const { return FLabelFont.get(); }
    void SetLabelFont(TFont* Value);
    TColor GetReadOnlyColor() const { return FReadOnlyColor; }
    void SetReadOnlyColor(TColor Value) { FReadOnlyColor = Value; }
    TkxEditSpacing* GetEditSpacing() const { return FEditSpacing.get(); }
    void SetEditSpacing(TkxEditSpacing* Value) { FEditSpacing->Assign(Value); }
    TkxMargin* GetMargin() const { return FMargin.get(); }
    void SetMargin(TkxMargin* Value) { FMargin->Assign(Value); }
    TkxEditFrame* GetEditFrame() const { return FEditFrame.get(); }
    void SetEditFrame(TkxEditFrame* Value) { FEditFrame->Assign(Value); }
    TkxController* GetController() const { return FController; }
    void SetController(TkxController* Value);
    TStrings* GetSelected() const { return FSelected.get(); }
    void SetSelected(TStrings* Value) { FSelected->Assign(Value); }
    TStrings* GetControlType() const { return FControlType.get(); }
    void SetControlType(TStrings* Value) { FControlType->Assign(Value); }
    TStrings* GetPictureMasks() const { return FPictureMasks.get(); }
    void SetPictureMasks(TStrings* Value) { FPictureMasks->Assign(Value); }
    TStrings* GetRegexMasks() const { return FRegexMasks.get(); }
    void SetRegexMasks(TStrings* Value) { FRegexMasks->Assign(Value); }
    Boolean GetControlInfoInDataset() const { return FControlInfoInDataset; }
    void SetControlInfoInDataset(Boolean Value) { FControlInfoInDataset = Value; }
    Boolean GetPictureMaskFromDataSet() const { return FPictureMaskFromDataSet; }
    void SetPictureMaskFromDataSet(Boolean Value) { FPictureMaskFromDataSet = Value; }
    Integer GetLinesPerMemoControl() const { return FLinesPerMemoControl; }
    void SetLinesPerMemoControl(Integer Value);

    TkxRecordOnBeforeCreateControl OnBeforeCreateControl;
    TkxRecordOnAfterCreateControl OnAfterCreateControl;
    TkxRecordSetControlEffects OnSetControlEffects;

    // Element 0 (False): a borrowed control of a read-only entry is
    // disabled, loses its tab stop and takes ReadOnlyColor. Element 1
    // (True): with a transparent enabled frame and a graphic control other
    // than a label on the panel, it repaints at once as controls show.
    Variant Patch;

    Integer GetEditStartOffset() const { return EditStartOffset; }
    Boolean GetRecreateNextTime() const { return RecreateNextTime; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Resize() override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void WMPaint(TWMPaint& Message);
    void WMSetFocus(TMessage& Message);
    void CMFontChanged(TMessage& Message);

private:
    // The layouts; Recreate builds, else only measures and moves.
    void DisplayVertical(Boolean Recreate);
    void DisplayHorizontal(Boolean Recreate);
    // One entry's label and control: built (Recreate), or the existing ones
    // found; False when the entry gets nothing.
    Boolean EntryControls(const TkxRecordViewEntry& Entry, Boolean Recreate, TLabel*& Label, TControl*& Control,
                          Boolean& IsCheck, Boolean& Borrowed);
    void Place(Boolean Recreate, TControl* Control, Integer Left, Integer Top, Integer Width, Integer Height);
    TControlPosition* PositionOf(TControl* Control);
    void ApplyPositions();
    void ShowChildren();
    Boolean IsCustomItem(TControl* Control);
    void LabelFontChanged(TObject* Sender);

    std::unique_ptr<TkxRecordViewDataLink> FDataLink;
    TkxRecordViewPanelStyle FStyle = rvpsVertical;
    TkxRecordViewPanelOptions FOptions{rvopUseCustomControls, rvopShortenEditBox, rvopMaximizeMemoWidth,
                                       rvopUseDateTimePicker};
    TkxRecordViewControlOptions FControlOptions;
    std::unique_ptr<TFont> FLabelFont;
    TColor FReadOnlyColor = clInactiveCaptionText;
    std::unique_ptr<TkxEditSpacing> FEditSpacing;
    std::unique_ptr<TkxMargin> FMargin;
    std::unique_ptr<TkxEditFrame> FEditFrame;
    TkxController* FController = nullptr;
    std::unique_ptr<TStringList> FSelected;
    std::unique_ptr<TStringList> FControlType;
    std::unique_ptr<TStringList> FPictureMasks;
    std::unique_ptr<TStringList> FRegexMasks;
    Boolean FControlInfoInDataset = true;
    Boolean FPictureMaskFromDataSet = true;
    Integer FLinesPerMemoControl = 2;

    std::vector<std::unique_ptr<TkxCustomControlItem>> FCustomControls;
    std::vector<TControlPosition> FPositions;
    std::unique_ptr<TBitmap> FMeasure;
    Integer EditStartOffset = 0;
    TLabel* FCurrentLabel = nullptr;
    Boolean InApply = false;
    Boolean RecreateNextTime = false;
    Integer FTabOrder = 0;
};

} // namespace velmora

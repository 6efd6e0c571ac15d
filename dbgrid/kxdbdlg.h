// The lookup combo whose ellipsis button opens the modal lookup dialog
// instead of the drop-down grid. Typing, searching and writing the value
// back stay the lookup combo's; this class replaces only the drop-down and
// carries the settings it hands to the dialog. Its popup grid is never
// shown: it still resolves the value and display fields.
#pragma once

#include "dbgrid/kxidlg.h"
#include "lookup/kxdblook.h"

#include <memory>

namespace velmora {

class TkxDBLookupComboDlg : public TkxDBLookupCombo {
    VELMORA_CLASS_PUBLISHED(TkxDBLookupComboDlg, TkxDBLookupCombo)
public:
    explicit TkxDBLookupComboDlg(TComponent* AOwner);
    ~TkxDBLookupComboDlg() override;

    // Runs the dialog: nothing while read-only; a missing or inactive
    // lookup table is a warning and no event.
    void DropDown() override;
    Boolean IsLookupDlg() override { return true; }

    TkxDBGridOptions GetGridOptions() const { return FGridOptions; }
    void SetGridOptions(TkxDBGridOptions Value) { FGridOptions = Value; }
    TColor GetGridColor() const { return FGridColor; }
    void SetGridColor(TColor Value) { FGridColor = Value; }
    TAlignment GetGridTitleAlignment() const { return FGridTitleAlignment; }
    void SetGridTitleAlignment(TAlignment Value) { FGridTitleAlignment = Value; }
    TkxDBLookupDlgOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxDBLookupDlgOptions Value) { FOptions = Value; }
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }
    Integer GetMaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(Integer Value) { FMaxWidth = Value; }
    Integer GetMaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(Integer Value) { FMaxHeight = Value; }
    const String& GetUserButton1Caption() const { return FUserButton1Caption; }
    void SetUserButton1Caption(const String& Value) { FUserButton1Caption = Value; }
    const String& GetUserButton2Caption() const { return FUserButton2Caption; }
    void SetUserButton2Caption(const String& Value) { FUserButton2Caption = Value; }
    Boolean GetPictureMaskFromField() const { return FPictureMaskFromField; }
    void SetPictureMaskFromField(Boolean Value) { FPictureMaskFromField = Value; }
    TStrings* GetPictureMasks() const { return FPictureMasks.get(); }
    void SetPictureMasks(TStrings* Value) { FPictureMasks->Assign(Value); }
    Boolean GetPictureMaskFromDataSet() const { return FPictureMaskFromDataSet; }
    void SetPictureMaskFromDataSet(Boolean Value) { FPictureMaskFromDataSet = Value; }

    TkxUserButtonEvent FUserButton1Click;
    TkxUserButtonEvent FUserButton2Click;
    TkxOnInitDialogEvent FOnInitDialog;
    TkxOnInitDialogEvent FOnCloseDialog;
    TNotifyEvent FOnSortChange;

private:
    Boolean RunDialog(TDataSet* Lookup, const String& SearchText);

    TkxDBGridOptions FGridOptions;
    TColor FGridColor = clWhite;
    TAlignment FGridTitleAlignment = taLeftJustify;
    TkxDBLookupDlgOptions FOptions{opShowOKCancel, opShowSearchBy};
    String FCaption = u"Lookup";
    Integer FMaxWidth = 0;
    Integer FMaxHeight = 372;
    String FUserButton1Caption;
    String FUserButton2Caption;
    Boolean FPictureMaskFromField = false;
    std::unique_ptr<TStringList> FPictureMasks;
    Boolean FPictureMaskFromDataSet = true;
};

} // namespace velmora

// The pack's edit family. TkxCustomMaskEdit checks every typed character
// against a regular expression and a picture mask (kxpict.h), completes the
// picture's literals while typing, keeps the focus while a modified text
// fails either, and shows validity in the global validation colours.
// TkxDBCustomEdit binds it to one field through a field data link: it shows
// the field's edit text while focused and its display text otherwise, puts
// the dataset into edit mode when the user types, validates before it writes
// the field, reads dates with its epoch year and numbers with its display
// format, completes dates and times on a space, hands navigation keys to a
// host grid, and paints its own face whenever the edit window would not
// (unfocused and aligned or framed, not editable, or painted into a grid
// cell). Unbound, it is a plain edit for text, numbers, dates or times.
//
// Leaving a bound edit writes the field first (a failing mask raises and
// keeps the focus), then fires OnExit, then runs the exit checks.
#pragma once

#include "foundation/kxframe.h"
#include "foundation/kxtypes.h"
#include "platform/classes/persistent.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/controlcanvas.h"
#include "platform/controls/maskedit.h"
#include "platform/controls/stylehooks.h"
#include "platform/data/datalink.h"
#include "platform/graphics/color.h"
#include "platform/rtl/variant.h"

#include <functional>
#include <memory>

namespace velmora {

class TCanvas;
class TField;
class TkxController;
class TkxCustomMaskEdit;
class TkxDBCustomEdit;

// Sender's text was checked: whether it passes its masks.
using TkxValidateEvent = std::function<void(TObject* Sender, Boolean PassesPictureTest)>;

VELMORA_ENUM(TkxEditDataType, kxDefault, kxEdtDate, kxEdtTime, kxEdtDateTime);

// The picture-mask settings of one edit: its own mask, or the line of its
// field in the bound dataset's PictureMasks list.
class TkxDBPicture : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxDBPicture, TPersistent)
public:
    explicit TkxDBPicture(TComponent* Owner);

    // From another TkxDBPicture: its effective mask and auto-fill flag.
    void Assign(TPersistent* Source) override;

    Boolean GetPictureMaskFromDataSet() const { return FPictureMaskFromDataSet; }
    void SetPictureMaskFromDataSet(Boolean Value) { FPictureMaskFromDataSet = Value; }
    String GetPictureMask() const;
    // A mask the table itself defines refuses the change with a warning.
    void SetPictureMask(const String& S);
    Boolean GetAutoFill() const;
    void SetAutoFill(Boolean Value);
    Boolean GetAllowInvalidExit() const;
    void SetAllowInvalidExit(Boolean Value);

    // The mask lives in the owner's dataset: the owner is a bound data-aware
    // edit whose dataset publishes PictureMasks, and the settings ask for it.
    Boolean IsDatasetMask() const;
    // Writes the owner's field line into the dataset's list.
    void FlushToDataset();

    TComponent* RelatedComponent = nullptr;

private:
    friend class TkxDBCustomEdit;
    Boolean FPictureMaskFromDataSet = true;
    String FPictureMask;
    Boolean FAutoFill = true;
    Boolean FAllowInvalidExit = false;
};

// The regular-expression settings of one edit; an empty mask checks nothing.
class TkxRegexMask : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxRegexMask, TPersistent)
public:
    explicit TkxRegexMask(TComponent* Owner);

    // From another TkxRegexMask: Mask, CaseSensitive and ErrorMessage.
    void Assign(TPersistent* Source) override;

    const String& GetMask() const { return FMask; }
    void SetMask(const String& S) { FMask = S; }
    Boolean GetCaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(Boolean Value) { FCaseSensitive = Value; }
    Boolean GetAllowInvalidExit() const { return FAllowInvalidExit; }
    void SetAllowInvalidExit(Boolean Value) { FAllowInvalidExit = Value; }
    // Empty: the platform's mask-error text is reported.
    const String& GetErrorMessage() const { return FErrorMessage; }
    void SetErrorMessage(const String& Value) { FErrorMessage = Value; }

    TComponent* RelatedComponent = nullptr;

private:
    String FMask;
    Boolean FCaseSensitive = true;
    Boolean FAllowInvalidExit = false;
    String FErrorMessage;
};

class TkxCustomMaskEdit : public TCustomMaskEdit {
    VELMORA_CLASS_PUBLISHED(TkxCustomMaskEdit, TCustomMaskEdit)
    VELMORA_MESSAGE_MAP(TkxCustomMaskEdit)
public:
    explicit TkxCustomMaskEdit(TComponent* AOwner);
    ~TkxCustomMaskEdit() override;

    // ---- properties
    virtual TkxDBPicture* GetPicture();
    virtual void SetPicture(TkxDBPicture* Value);
    TkxRegexMask* GetRegexMask() const { return FRegexMask.get(); }
    void SetRegexMask(TkxRegexMask* Value) { FRegexMask->Assign(Value); }
    TkxEditFrame* GetFrame() const { return FFrame.get(); }
    void SetFrame(TkxEditFrame* Value) { FFrame->Assign(Value); }
    TkxController* GetController() const { return FController; }
    void SetController(TkxController* Value);
    Boolean GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(Boolean Value);
    Boolean GetUsePictureMask() const { return FUsePictureMask; }
    void SetUsePictureMask(Boolean Value) { FUsePictureMask = Value; }
    Boolean GetWantReturns() const { return FWantReturns; }
    void SetWantReturns(Boolean Value) { FWantReturns = Value; }
    Boolean GetShowVertScrollBar() const { return FShowVertScrollBar; }
    void SetShowVertScrollBar(Boolean Value);
    Boolean GetMaskStoreLiteralTemplate() const { return FMaskStoreLiteralTemplate; }
    void SetMaskStoreLiteralTemplate(Boolean Value) { FMaskStoreLiteralTemplate = Value; }

    TkxValidateEvent OnCheckValue;

    // ---- checks
    // UsePictureMask is on and the effective picture mask is not empty.
    Boolean HavePictureMask();
    // An empty text or mask passes; otherwise only a complete text.
    Boolean IsValidPictureValue(const String& S);
    Boolean IsValidRegexValue(const String& S);
    // Whether S (not the control's own picture) is a well-formed picture.
    Boolean IsValidPictureMask(const String& S);
    Boolean IsValidRegexMask(const String& S);
    // Runs the picture over the whole text and puts the rewritten text back.
    void ApplyMask();
    // The characters of the platform edit mask's edit positions of S, with
    // its blanks turned to spaces and the padding on the free side stripped.
    String RemoveEditFormat(const String& S);
    // The text shows only the edit mask's literals (and the template is not
    // to be stored).
    Boolean JustHaveLiteralTemplate();
    Char GetMaskBlank();
    Boolean Is3DBorder() const { return true; }

    // The colours saved while the validation colours show (clNone: none).
    TColor GetOrigForeColor() const { return OrigForeColor; }
    TColor GetOrigBackColor() const { return OrigBackColor; }
    // The last exit was refused.
    Boolean GetDoExitPictureError() const { return DoExitPictureError; }

    // Behaviour switches 0 to 7 (made by the data-aware edit).
    Variant Patch;

    virtual Boolean OwnerDraw() { return false; }
    virtual Boolean CustomDraw() { return false; }
    virtual void SetEditRect();
    virtual void DoOnCheckValue(Boolean Valid);
    virtual void ValidationErrorUsingMask(const String& Msg);
    virtual void ApplyValidationColors(Boolean Valid);
    virtual void ResetValidationColors(TColor ForeColor, TColor BackColor);
    virtual void DoRefreshValidationDisplay(Boolean Valid);
    // An empty Input tests the current text.
    virtual void DoRefreshValidationDisplay(const String& Input);
    // A text literal would pick the Boolean overload.
    void DoRefreshValidationDisplay(const Char*) = delete;

protected:
    // Puts the dataset into edit mode (nothing for an unbound edit).
    virtual void EnableEdit() {}
    // The window's own read-only state (the data-aware edit keeps it apart
    // from its ReadOnly property).
    Boolean WindowReadOnly() const { return TCustomEdit::GetReadOnly(); }
    void SetWindowReadOnly(Boolean Value) { TCustomEdit::SetReadOnly(Value); }
    Boolean PatchOn(Integer Index) const;
    // The text a typed key would leave: the selection (or, for backspace,
    // the selection or the character before the caret) replaced by it.
    String NewTextFor(Char Key);
    // Sets the text as the user's change (the change event marks it modified).
    void SetTextModified(const String& Value);

    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void KeyPress(Char& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void DoExit() override;
    void WMSize(TWMSize& Message);
    void WMVScroll(TMessage& Message);

    std::unique_ptr<TkxDBPicture> FkxPicture;
    std::unique_ptr<TkxRegexMask> FRegexMask;
    std::unique_ptr<TkxEditFrame> FFrame;
    TkxController* FController = nullptr;
    Boolean FWordWrap = false;
    Boolean FUsePictureMask = false;
    Boolean FWantReturns = false;
    Boolean FShowVertScrollBar = false;
    Boolean FMaskStoreLiteralTemplate = false;
    Boolean DoExitPictureError = false;
    TColor OrigForeColor = clNone;
    TColor OrigBackColor = clNone;
    Boolean ModifiedInKeyPress = false;
    Boolean SetModifiedInChangeEvent = false;
};

class TkxDBCustomEdit : public TkxCustomMaskEdit {
    VELMORA_CLASS_PUBLISHED(TkxDBCustomEdit, TkxCustomMaskEdit)
    VELMORA_MESSAGE_MAP(TkxDBCustomEdit)
public:
    explicit TkxDBCustomEdit(TComponent* AOwner);
    ~TkxDBCustomEdit() override;

    // ---- binding
    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    const String& GetDataField() const;
    void SetDataField(const String& Name);
    // The data link's read-only flag (the window follows it unless bound).
    Boolean GetReadOnly() const;
    void SetReadOnly(Boolean Value);
    TField* GetField() const;
    TFieldDataLink* GetDataLink() const { return FDataLink.get(); }

    // ---- properties
    Boolean GetAutoFillDate() const { return FAutoFillDate; }
    void SetAutoFillDate(Boolean Value) { FAutoFillDate = Value; }
    TkxEditDataType GetUnboundDataType() const { return FDataType; }
    void SetUnboundDataType(TkxEditDataType Value) { FDataType = Value; }
    TAlignment GetUnboundAlignment() const { return FUnboundAlignment; }
    void SetUnboundAlignment(TAlignment Value);
    TkxEditAlignment GetEditAlignment() const { return FEditAlignment; }
    void SetEditAlignment(TkxEditAlignment Value);
    const String& GetDisplayFormatValue() const { return FDisplayFormat; }
    Boolean GetDisableThemes() const { return FDisableThemes; }
    void SetDisableThemes(Boolean Value);
    // 0: two-digit years fall in the hundred years from 1950.
    Integer GetEpochYear() const { return FEpochYear; }
    void SetEpochYear(Integer Value) { FEpochYear = Value; }
    // The text as a number through the display format (unbound only; 0 when
    // it does not read).
    Double GetUnboundValue();
    void SetUnboundValue(Double X);
    // The platform's mouse events fire through DoMouseEnter / DoMouseLeave.
    Boolean GetMouseInControl() const { return FMouseInControl; }
    Boolean GetFocusedFace() const { return FFocused; }

    TkxDBPicture* GetPicture() override;
    void SetPicture(TkxDBPicture* Value) override;
    // A TkxTable's own picture for the field, else the own picture mask.
    String GetDBPicture();
    Boolean StorePictureProperty() const;

    // ---- operations
    Boolean isDateField() const;
    Boolean isTimeField() const;
    Boolean isDateTimeField() const;
    TAlignment GetEffectiveAlignment() const;
    // The data source's AutoEdit is off while its dataset does not edit; a
    // bound edit also while it is read-only.
    Boolean PreventEdit();
    void EnableEdit() override;
    Boolean EditCanModify() override;
    void SetModified(bool Value) override;
    void Reset() override;
    void InitText(const String& Value);
    // Writes the record; a failure selects all, keeps the focus and the
    // modified flag, and passes on.
    void UpdateRecord();
    Boolean AllSelected();
    void ValidationErrorUsingMask(const String& Msg) override;
    Boolean ExecuteAction(TBasicAction* Action) override;
    Boolean UpdateAction(TBasicAction* Action) override;

    // ---- virtual operations of the family
    virtual void Paint() {}
    virtual void UpdateData(TObject* Sender);
    virtual Boolean IsVistaComboNonEditable();
    virtual String GetDisplayFormat();
    virtual void SetDisplayFormat(const String& Value) { FDisplayFormat = Value; }
    virtual void DataChange(TObject* Sender);
    virtual Boolean IsMemoField();
    virtual Boolean Editable() { return true; }
    virtual TRect GetClientEditRect();
    virtual String GetStoredText() { return GetText(); }
    virtual void ShowText(TCanvas* Canvas, const TRect& Rect, Integer X, Integer Y, const String& Text,
                          Boolean Transparent);
    virtual Boolean GetShowButton() { return false; }
    virtual void SetShowButton(Boolean) {}
    virtual void DrawFrame(TWinControl* Control, TCanvas* Canvas);
    virtual Boolean IsDroppedDown() { return false; }
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();
    virtual void SetAlignment(TAlignment Value) { FAlignment = Value; }
    virtual void DrawFocusRect(TCanvas* Canvas, const TRect& Rect);
    virtual Boolean GetFieldMapText(const String& /*Value*/, String& /*MapText*/) { return false; }

    Boolean isTransparentEffective();
    Boolean ParentGridFocused();
    virtual Integer GetIconLeft() { return GetClientWidth() - 1; }
    virtual Integer GetIconIndent() { return 0; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Loaded() override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void DoEnter() override;
    void WndProc(TMessage& Message) override;

    void EditingChange(TObject* Sender);
    void ResetMaxLength();
    void SetFocused(Boolean Value);
    void CalcTextMargin();
    // Completes the date or time part at the caret; True when it did.
    Boolean DoAutoFillDate();
    // The grid the edit sits in (any TCustomGrid by class name), else nil.
    TWinControl* ParentGrid();
    // Hands a key to the host grid's key-down handling.
    void GridKeyDown(TWinControl* Grid, Word& Key, TShiftState Shift);

    void CMEnter(TCMEnter& Message);
    void CMExit(TCMExit& Message);
    void CMGetDataLink(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void CMTextChanged(TMessage& Message);
    void CNKeyDown(TWMKeyDown& Message);
    void WMPaint(TWMPaint& Message);
    void WMEraseBkgnd(TWMEraseBkgnd& Message);
    // A non-editable themed combo draws its whole window as the style's
    // read-only combo box; the client area is left to its own painting.
    void WMNCPaint(TMessage& Message);
    void WMPaste(TMessage& Message);
    void WMCut(TMessage& Message);
    void WMUndo(TMessage& Message);
    void WMSetFocus(TMessage& Message);
    void WMSetFont(TMessage& Message);

    std::unique_ptr<TFieldDataLink> FDataLink;
    std::unique_ptr<TControlCanvas> FCanvas;
    TAlignment FAlignment = taLeftJustify;
    TAlignment FUnboundAlignment = taLeftJustify;
    Integer FTextMargin = 1;
    String StartValue;
    Boolean FAutoFillDate = true;
    TkxEditDataType FDataType = kxDefault;
    Integer FEpochYear = 0;
    TkxEditAlignment FEditAlignment = eaLeftAlignEditing;
    String FDisplayFormat;
    Boolean FDisableThemes = false;
    Boolean FMouseInControl = false;
    Boolean FFocused = false;

private:
    // The own painting of the unfocused, non-editable or copied face.
    void PaintOwnFace(TWMPaint& Message);
    // The control is only one line of its font high.
    Boolean SingleLineHigh();
    Boolean PaintsItself();
};

// The custom style's hook for the pack's edits: it leaves the border to an
// enabled frame, and its background shows the validation colours while the
// edit shows them.
class TkxEditStyleHook : public TEditStyleHook {
    VELMORA_CLASS(TkxEditStyleHook, TEditStyleHook)
public:
    explicit TkxEditStyleHook(TComponent* AControl);

    // The styled border, only for a bordered edit without an enabled frame.
    void PaintNC(TCanvas* Canvas) override;
    // Nothing for an unfocused edit with an enabled frame; otherwise the
    // style's edit colours, or the validation colours the edit shows.
    void PaintBackground(TCanvas* Canvas) override;
};

// Whether a host grid's published Options hold the named member, and
// whether a TkxDBGrid host draws row lines (dgRowLines, or no
// dgRowLinesDisableFixed).
Boolean kxGridHasOption(TControl* Grid, const String& Option);
Boolean kxGridDrawsRowLines(TControl* Grid);

// The published data-aware edit.
class TkxDBEdit : public TkxDBCustomEdit {
    VELMORA_CLASS_PUBLISHED(TkxDBEdit, TkxDBCustomEdit)
public:
    explicit TkxDBEdit(TComponent* AOwner) : TkxDBCustomEdit(AOwner) {}
};

} // namespace velmora

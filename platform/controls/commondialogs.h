// The common dialogs: file open and save, font, colour, print, printer
// setup, page setup, find and replace. Their properties are what the program
// sets before Execute and reads after it; the dialog itself is shown by the
// common-dialog service, which plays the user: in tests a script changes the
// properties as the user would and answers OK or Cancel, in a presenter our
// own simple forms do (dialogforms.h). Without a service, and with no user at
// real windows to ask, every dialog is cancelled.
//
// Find and replace dialogs are modeless: Execute shows them and returns at
// once; the user's buttons are the Click... operations below (the presenter's
// buttons and a test's script call them), which fire OnFind / OnReplace, and
// CloseDialog closes them.
#pragma once

#include "platform/classes/component.h"
#include "platform/classes/stringlist.h"
#include "platform/graphics/drawtools.h"

#include <functional>
#include <memory>

namespace velmora {

class TCommonDialog;

// ---- the service
// Shows the dialog: changes its properties as the user does and answers
// true for OK, false for Cancel. For the modeless find and replace dialogs
// the answer is whether the dialog could be shown.
using TCommonDialogService = std::function<bool(TCommonDialog* Dialog, HWND ParentWnd)>;
// Installs the service (null: none, every dialog is cancelled); answers the
// previous one.
TCommonDialogService SetCommonDialogService(TCommonDialogService Service);

class TCommonDialog : public TComponent {
    VELMORA_CLASS_PUBLISHED(TCommonDialog, TComponent)
public:
    explicit TCommonDialog(TComponent* AOwner);

    // Shows the dialog over the active window; answers true when the user
    // accepted it. OnShow before, OnClose after.
    virtual bool Execute();
    virtual bool Execute(HWND ParentWnd);
    // The window of a dialog while it shows (null otherwise).
    HWND GetHandle() const { return FHandle; }
    bool GetCtl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value) { FCtl3D = Value; }
    Integer GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

protected:
    virtual void DoShow();
    virtual void DoClose();
    // Runs the service; the base of every Execute.
    bool ShowThroughService(HWND ParentWnd);

    HWND FHandle = nullptr;

private:
    bool FCtl3D = true;
    Integer FHelpContext = 0;
};

// ---- file open and save
VELMORA_ENUM(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
             ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
             ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames,
             ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent,
             ofForceShowHidden);
using TOpenOptions = TSet<TOpenOption>;
VELMORA_ENUM(TOpenOptionEx, ofExNoPlacesBar);
using TOpenOptionsEx = TSet<TOpenOptionEx>;
VELMORA_ENUM(TFileEditStyle, fsEdit, fsComboBox);

using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TOpenDialog : public TCommonDialog {
    VELMORA_CLASS_PUBLISHED(TOpenDialog, TCommonDialog)
public:
    explicit TOpenDialog(TComponent* AOwner);
    ~TOpenDialog() override;

    // OK needs a file name: with ofAllowMultiSelect, Files holds every name
    // chosen (FileName the first), else Files holds FileName. The dialog's
    // OnCanClose may keep it open (the answer is then Cancel). With
    // ofExtensionDifferent set on return when the name's extension is not
    // DefaultExt.
    using TCommonDialog::Execute;
    bool Execute(HWND ParentWnd) override;

    const String& GetDefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const String& Value) { FDefaultExt = Value; }
    const String& GetFileName() const { return FFileName; }
    void SetFileName(const String& Value) { FFileName = Value; }
    TStrings* GetFiles() const { return FFiles.get(); }
    // "Text files (*.txt)|*.txt|All files (*.*)|*.*"
    const String& GetFilter() const { return FFilter; }
    void SetFilter(const String& Value) { FFilter = Value; }
    // 1-based index of the filter chosen.
    Integer GetFilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(Integer Value) { FFilterIndex = Value; }
    const String& GetInitialDir() const { return FInitialDir; }
    void SetInitialDir(const String& Value) { FInitialDir = Value; }
    TOpenOptions GetOptions() const { return FOptions; }
    void SetOptions(TOpenOptions Value) { FOptions = Value; }
    TOpenOptionsEx GetOptionsEx() const { return FOptionsEx; }
    void SetOptionsEx(TOpenOptionsEx Value) { FOptionsEx = Value; }
    const String& GetTitle() const { return FTitle; }
    void SetTitle(const String& Value) { FTitle = Value; }
    TFileEditStyle GetFileEditStyle() const { return FFileEditStyle; }
    void SetFileEditStyle(TFileEditStyle Value) { FFileEditStyle = Value; }
    TStrings* GetHistoryList() const { return FHistoryList.get(); }
    void SetHistoryList(TStrings* Value) { FHistoryList->Assign(Value); }
    // The filter descriptions and patterns, in order.
    std::vector<std::pair<String, String>> FilterPairs() const;

    TCloseQueryEvent OnCanClose;
    TNotifyEvent OnFolderChange;
    TNotifyEvent OnSelectionChange;
    TNotifyEvent OnTypeChange;

private:
    String FDefaultExt;
    String FFileName;
    std::unique_ptr<TStringList> FFiles;
    String FFilter;
    Integer FFilterIndex = 1;
    String FInitialDir;
    TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
    TOpenOptionsEx FOptionsEx;
    String FTitle;
    TFileEditStyle FFileEditStyle = fsEdit;
    std::unique_ptr<TStringList> FHistoryList;
};

class TSaveDialog : public TOpenDialog {
    VELMORA_CLASS(TSaveDialog, TOpenDialog)
public:
    explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
};

// ---- font
VELMORA_ENUM(TFontDialogDevice, fdScreen, fdPrinter, fdBoth);
VELMORA_ENUM(TFontDialogOption, fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist,
             fdNoFaceSel, fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts, fdShowHelp,
             fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton);
using TFontDialogOptions = TSet<TFontDialogOption>;
using TFDApplyEvent = std::function<void(TObject* Sender, HWND Wnd)>;

class TFontDialog : public TCommonDialog {
    VELMORA_CLASS_PUBLISHED(TFontDialog, TCommonDialog)
public:
    explicit TFontDialog(TComponent* AOwner);
    ~TFontDialog() override;

    // With fdLimitSize an accepted size outside MinFontSize..MaxFontSize is
    // brought into the range.
    using TCommonDialog::Execute;
    bool Execute(HWND ParentWnd) override;
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    TFontDialogDevice GetDevice() const { return FDevice; }
    void SetDevice(TFontDialogDevice Value) { FDevice = Value; }
    Integer GetMinFontSize() const { return FMinFontSize; }
    void SetMinFontSize(Integer Value) { FMinFontSize = Value; }
    Integer GetMaxFontSize() const { return FMaxFontSize; }
    void SetMaxFontSize(Integer Value) { FMaxFontSize = Value; }
    TFontDialogOptions GetOptions() const { return FOptions; }
    void SetOptions(TFontDialogOptions Value) { FOptions = Value; }
    // The Apply button (shown with fdApplyButton): fires OnApply.
    void ClickApply();

    TFDApplyEvent OnApply;

private:
    std::unique_ptr<TFont> FFont;
    TFontDialogDevice FDevice = fdScreen;
    Integer FMinFontSize = 0;
    Integer FMaxFontSize = 0;
    TFontDialogOptions FOptions{fdEffects};
};

// ---- colour
VELMORA_ENUM(TColorDialogOption, cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor);
using TColorDialogOptions = TSet<TColorDialogOption>;

class TColorDialog : public TCommonDialog {
    VELMORA_CLASS_PUBLISHED(TColorDialog, TCommonDialog)
public:
    explicit TColorDialog(TComponent* AOwner);
    ~TColorDialog() override;

    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    // Lines "ColorA=808022" ... "ColorP=..." for the sixteen custom colours.
    TStrings* GetCustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(TStrings* Value) { FCustomColors->Assign(Value); }
    TColorDialogOptions GetOptions() const { return FOptions; }
    void SetOptions(TColorDialogOptions Value) { FOptions = Value; }

private:
    TColor FColor = clBlack;
    std::unique_ptr<TStringList> FCustomColors;
    TColorDialogOptions FOptions;
};

// ---- printing
VELMORA_ENUM(TPrintRange, prAllPages, prSelection, prPageNums);
VELMORA_ENUM(TPrintDialogOption, poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile);
using TPrintDialogOptions = TSet<TPrintDialogOption>;

class TPrintDialog : public TCommonDialog {
    VELMORA_CLASS_PUBLISHED(TPrintDialog, TCommonDialog)
public:
    explicit TPrintDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

    // An accepted page range outside MinPage..MaxPage (with poPageNums) is
    // brought into it; FromPage never ends above ToPage.
    using TCommonDialog::Execute;
    bool Execute(HWND ParentWnd) override;
    bool GetCollate() const { return FCollate; }
    void SetCollate(bool Value) { FCollate = Value; }
    Integer GetCopies() const { return FCopies; }
    void SetCopies(Integer Value) { FCopies = Value; }
    Integer GetFromPage() const { return FFromPage; }
    void SetFromPage(Integer Value) { FFromPage = Value; }
    Integer GetToPage() const { return FToPage; }
    void SetToPage(Integer Value) { FToPage = Value; }
    Integer GetMinPage() const { return FMinPage; }
    void SetMinPage(Integer Value) { FMinPage = Value; }
    Integer GetMaxPage() const { return FMaxPage; }
    void SetMaxPage(Integer Value) { FMaxPage = Value; }
    TPrintDialogOptions GetOptions() const { return FOptions; }
    void SetOptions(TPrintDialogOptions Value) { FOptions = Value; }
    TPrintRange GetPrintRange() const { return FPrintRange; }
    void SetPrintRange(TPrintRange Value) { FPrintRange = Value; }
    bool GetPrintToFile() const { return FPrintToFile; }
    void SetPrintToFile(bool Value) { FPrintToFile = Value; }

private:
    bool FCollate = false;
    Integer FCopies = 0;
    Integer FFromPage = 0;
    Integer FToPage = 0;
    Integer FMinPage = 0;
    Integer FMaxPage = 0;
    TPrintDialogOptions FOptions;
    TPrintRange FPrintRange = prAllPages;
    bool FPrintToFile = false;
};

class TPrinterSetupDialog : public TCommonDialog {
    VELMORA_CLASS(TPrinterSetupDialog, TCommonDialog)
public:
    explicit TPrinterSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
};

VELMORA_ENUM(TPageSetupDialogOption, psoDefaultMinMargins, psoDisableMargins, psoDisableOrientation,
             psoDisablePagePainting, psoDisablePaper, psoDisablePrinter, psoMargins, psoMinMargins, psoShowHelp,
             psoWarning, psoNoNetworkButton);
using TPageSetupDialogOptions = TSet<TPageSetupDialogOption>;
VELMORA_ENUM(TPageMeasureUnits, pmDefault, pmMillimeters, pmInches);

// Margins and page sizes are in thousandths of an inch (pmInches) or
// hundredths of a millimetre (pmMillimeters; pmDefault means inches here).
class TPageSetupDialog : public TCommonDialog {
    VELMORA_CLASS_PUBLISHED(TPageSetupDialog, TCommonDialog)
public:
    explicit TPageSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

    // With psoMinMargins, accepted margins below the minimum margins are
    // raised to them.
    using TCommonDialog::Execute;
    bool Execute(HWND ParentWnd) override;
    Integer GetMarginLeft() const { return FMarginLeft; }
    void SetMarginLeft(Integer Value) { FMarginLeft = Value; }
    Integer GetMarginTop() const { return FMarginTop; }
    void SetMarginTop(Integer Value) { FMarginTop = Value; }
    Integer GetMarginRight() const { return FMarginRight; }
    void SetMarginRight(Integer Value) { FMarginRight = Value; }
    Integer GetMarginBottom() const { return FMarginBottom; }
    void SetMarginBottom(Integer Value) { FMarginBottom = Value; }
    Integer GetMinMarginLeft() const { return FMinMarginLeft; }
    void SetMinMarginLeft(Integer Value) { FMinMarginLeft = Value; }
    Integer GetMinMarginTop() const { return FMinMarginTop; }
    void SetMinMarginTop(Integer Value) { FMinMarginTop = Value; }
    Integer GetMinMarginRight() const { return FMinMarginRight; }
    void SetMinMarginRight(Integer Value) { FMinMarginRight = Value; }
    Integer GetMinMarginBottom() const { return FMinMarginBottom; }
    void SetMinMarginBottom(Integer Value) { FMinMarginBottom = Value; }
    Integer GetPageWidth() const { return FPageWidth; }
    void SetPageWidth(Integer Value) { FPageWidth = Value; }
    Integer GetPageHeight() const { return FPageHeight; }
    void SetPageHeight(Integer Value) { FPageHeight = Value; }
    TPageSetupDialogOptions GetOptions() const { return FOptions; }
    void SetOptions(TPageSetupDialogOptions Value) { FOptions = Value; }
    TPageMeasureUnits GetUnits() const { return FUnits; }
    void SetUnits(TPageMeasureUnits Value) { FUnits = Value; }

private:
    Integer FMarginLeft = 0, FMarginTop = 0, FMarginRight = 0, FMarginBottom = 0;
    Integer FMinMarginLeft = 0, FMinMarginTop = 0, FMinMarginRight = 0, FMinMarginBottom = 0;
    Integer FPageWidth = 0, FPageHeight = 0;
    TPageSetupDialogOptions FOptions{psoDefaultMinMargins};
    TPageMeasureUnits FUnits = pmDefault;
};

// ---- find and replace
VELMORA_ENUM(TFindOption, frDown, frFindNext, frHideMatchCase, frHideWholeWord, frHideUpDown, frMatchCase,
             frDisableMatchCase, frDisableUpDown, frDisableWholeWord, frReplace, frReplaceAll, frWholeWord,
             frShowHelp);
using TFindOptions = TSet<TFindOption>;

class TFindDialog : public TCommonDialog {
    VELMORA_CLASS_PUBLISHED(TFindDialog, TCommonDialog)
public:
    explicit TFindDialog(TComponent* AOwner);
    ~TFindDialog() override;

    // Shows the dialog (again, when it shows already) and returns at once.
    using TCommonDialog::Execute;
    bool Execute(HWND ParentWnd) override;
    // Closes a showing dialog: OnClose.
    void CloseDialog();
    bool GetShowing() const { return FShowing; }

    const String& GetFindText() const { return FFindText; }
    void SetFindText(const String& Value) { FFindText = Value; }
    TFindOptions GetOptions() const { return FOptions; }
    void SetOptions(TFindOptions Value) { FOptions = Value; }
    // The dialog's screen position (-1: where the system puts it).
    TPoint GetPosition() const { return FPosition; }
    void SetPosition(TPoint Value) { FPosition = Value; }
    Integer GetLeft() const { return FPosition.X; }
    void SetLeft(Integer Value) { FPosition.X = Value; }
    Integer GetTop() const { return FPosition.Y; }
    void SetTop(Integer Value) { FPosition.Y = Value; }

    // The user's Find Next button: frFindNext on (frReplace and
    // frReplaceAll off), then OnFind. EInvalidOperation when not showing.
    void ClickFindNext();

    TNotifyEvent OnFind;

protected:
    virtual void Find();
    void CheckShowing() const;

    bool FShowing = false;
    TFindOptions FOptions{frDown};

private:
    String FFindText;
    TPoint FPosition{-1, -1};
};

class TReplaceDialog : public TFindDialog {
    VELMORA_CLASS_PUBLISHED(TReplaceDialog, TFindDialog)
public:
    explicit TReplaceDialog(TComponent* AOwner) : TFindDialog(AOwner) {}

    const String& GetReplaceText() const { return FReplaceText; }
    void SetReplaceText(const String& Value) { FReplaceText = Value; }
    // The Replace and Replace All buttons: frReplace or frReplaceAll on (the
    // other and frFindNext off), then OnReplace.
    void ClickReplace();
    void ClickReplaceAll();

    TNotifyEvent OnReplace;

protected:
    virtual void Replace();

private:
    String FReplaceText;
};

} // namespace velmora

// The rich edit bar: a panel carrying a data-aware rich edit with a tool
// bar, a format bar and a ruler stacked above it, a small word processor on
// a form. The bars, menus, dialogs and image lists live on a frame
// (TkxRichBarFrame) made when the bar first needs it; the frame's inner
// panel moves into the bar and the frame itself stays invisible. The
// controls follow the rich edit's selection (RefreshControls); the file
// commands defer to the editor window when the rich edit sits on one.
#pragma once

#include "platform/controls/customframe.h"
#include "platform/controls/panels.h"
#include "platform/windows/messages.h"

#include <initializer_list>
#include <memory>

namespace velmora {

class TBevel;
class TCanvas;
class TControl;
class TCustomImageList;
class TImageList;
class TMenuItem;
class TOpenDialog;
class TPopupMenu;
class TPrintDialog;
class TReader;
class TSaveDialog;
class TkxDBComboBox;
class TkxDBRichEdit;
class TkxRichEditBar;
class TkxRulerPanel;
class TkxToolBar;
class TkxToolButton;

VELMORA_ENUM(TkxRichEditBarOption, rebShowLoad, rebShowSaveAs, rebShowPrint, rebShowPrintPreview,
             rebShowPageSetup, rebShowFormatBar, rebShowToolBar, rebShowHints, rebShowRuler, rebFlatButtons,
             rebShowSpellCheck, rebShowJustifyButton, rebShowZoomCombo, rebGradientToolbars,
             rebInvertColorsInToolbar);
using TkxRichEditBarOptions = TSet<TkxRichEditBarOption>;

// The options a new bar has.
TkxRichEditBarOptions DefaultRichEditBarOptions();

// The bar's controls, menus, dialogs and image lists; owned by the bar.
class TkxRichBarFrame : public TFrame {
    VELMORA_CLASS(TkxRichBarFrame, TFrame)
public:
    explicit TkxRichBarFrame(TComponent* AOwner);
    ~TkxRichBarFrame() override;

    // Keeps the ruler's right marker inside the ruler.
    virtual void ResizeBar();
    // Makes the ruler, fills the font and zoom combos and the colour menu.
    void Initialize();
    // The buttons and combos as the selection says; nothing without a window.
    void RefreshControls();
    void InitColorMenu();
    // NewColorMenu under a custom style once it exists, else ColorMenu.
    TPopupMenu* EffectiveColorMenu();
    // The selection's face (and its character set) when it differs.
    void SetRichEditFontName(const String& Name);

    // ---- handlers of the format bar
    void FontNameComboCloseUp(TObject* Sender, Boolean Select);
    void FontSizeComboCloseUp(TObject* Sender, Boolean Select);
    void FontSizeComboExit(TObject* Sender);
    void FontSizeComboEnter(TObject* Sender);
    void FontSizeComboKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    // The state of a style button when the mouse went down on it.
    void BoldButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void NumberingButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                  Integer Y);
    void BoldButtonClick(TObject* Sender);
    void ItalicButtonClick(TObject* Sender);
    void UnderlineButtonClick(TObject* Sender);
    void ColorButtonClick(TObject* Sender);
    void LeftButtonClick(TObject* Sender);
    void CenterButtonClick(TObject* Sender);
    void RightButtonClick(TObject* Sender);
    void JustifyButtonClick(TObject* Sender);
    void NumberingButtonClick(TObject* Sender);
    void BulletButtonClick(TObject* Sender);
    void HighlightButtonClick(TObject* Sender);
    // A colour menu item: the selection takes the item's Tag as colour.
    void ColorClick(TObject* Sender);

    // ---- handlers of the tool bar
    void NewButtonClick(TObject* Sender);
    void LoadButtonClick(TObject* Sender);
    void SaveAsButtonClick(TObject* Sender);
    void PrintButtonClick(TObject* Sender);
    void PrintPreviewButtonClick(TObject* Sender);
    void FindButtonClick(TObject* Sender);
    void SpellButtonClick(TObject* Sender);
    void CutButtonClick(TObject* Sender);
    void CopyButtonClick(TObject* Sender);
    void PasteButtonClick(TObject* Sender);
    void UndoButtonClick(TObject* Sender);
    void RedoButtonClick(TObject* Sender);
    void FormatOptionsButtonClick(TObject* Sender);
    void InsertObjectButtonClick(TObject* Sender);
    void ZoomComboCloseUp(TObject* Sender, Boolean Select);
    // ---- the format menu
    void Font1Click(TObject* Sender);
    void Paragraph1Click(TObject* Sender);
    void Tabs1Click(TObject* Sender);
    void RichEditBarEnter(TObject* Sender);

    // The inner panel that becomes the bar's client, and what it holds.
    TPanel* RichEditBar = nullptr;
    TBevel* FormatBarBevel = nullptr;
    TBevel* RulerBevel = nullptr;
    TBevel* RichEditBevel = nullptr;
    TkxToolBar* Toolbar = nullptr;
    TkxToolBar* FormatBar = nullptr;

    // Format bar, left to right.
    TkxDBComboBox* FontNameCombo = nullptr;
    TkxDBComboBox* FontSizeCombo = nullptr;
    TkxToolButton* BoldButton = nullptr;
    TkxToolButton* ItalicButton = nullptr;
    TkxToolButton* UnderlineButton = nullptr;
    TkxToolButton* ColorButton = nullptr;
    TkxToolButton* FontStyleSep = nullptr;
    TkxToolButton* LeftButton = nullptr;
    TkxToolButton* CenterButton = nullptr;
    TkxToolButton* RightButton = nullptr;
    TkxToolButton* JustifyButton = nullptr;
    TkxToolButton* AlignmentSep = nullptr;
    TkxToolButton* NumberingButton = nullptr;
    TkxToolButton* BulletButton = nullptr;
    TkxToolButton* HighlightButton = nullptr;

    // Tool bar, left to right.
    TkxToolButton* NewButton = nullptr;
    TkxToolButton* LoadButton = nullptr;
    TkxToolButton* SaveAsButton = nullptr;
    TkxToolButton* Sep1 = nullptr;
    TkxToolButton* PrintButton = nullptr;
    TkxToolButton* PrintPreviewButton = nullptr;
    TkxToolButton* Sep2 = nullptr;
    TkxToolButton* FindButton = nullptr;
    TkxToolButton* SpellButton = nullptr;
    TkxToolButton* Sep3 = nullptr;
    TkxToolButton* CutButton = nullptr;
    TkxToolButton* CopyButton = nullptr;
    TkxToolButton* PasteButton = nullptr;
    TkxToolButton* Sep4 = nullptr;
    TkxToolButton* UndoButton = nullptr;
    TkxToolButton* RedoButton = nullptr;
    TkxToolButton* Sep5 = nullptr;
    TkxToolButton* FormatOptionsButton = nullptr;
    TkxToolButton* InsertObjectButton = nullptr;
    TkxToolButton* Sep6 = nullptr;
    TkxToolButton* UserButtonSep = nullptr;
    TkxDBComboBox* ZoomCombo = nullptr;

    TImageList* RichEditButtonIcons = nullptr;
    TImageList* RichEditButtonIcons150 = nullptr;
    TImageList* RichEditButtonIcons200 = nullptr;
    TImageList* FormatImages = nullptr;
    TImageList* FormatImages150 = nullptr;
    TImageList* FormatImages200 = nullptr;
    TImageList* ColorImages = nullptr;

    TPrintDialog* PrintDialog1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;

    TPopupMenu* ColorMenu = nullptr;
    TPopupMenu* FormatMenu = nullptr;
    TMenuItem* Font1 = nullptr;
    TMenuItem* Paragraph1 = nullptr;
    TMenuItem* Tabs1 = nullptr;

    std::unique_ptr<TCanvas> FCanvas;
    Boolean tempDown = false;
    TkxDBRichEdit* RichEdit1 = nullptr;
    // Copies of the format and colour menus made under a custom style.
    TPopupMenu* NewFormatMenu = nullptr;
    TPopupMenu* NewColorMenu = nullptr;
    TkxRulerPanel* kxRulerPanel = nullptr;

protected:
    // Forgets a menu copy that its owner freed first.
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TkxRichEditBar* Bar() const;
    // Pops Menu up one pixel left of Button's bottom-left corner.
    void PopupBelow(TPopupMenu* Menu, TControl* Button);
    void StyleClick(TObject* Sender, Integer Style);
    void AlignmentClick(const String& Alignment);
};

class TkxRichEditBar : public TPanel {
    VELMORA_CLASS_PUBLISHED(TkxRichEditBar, TPanel)
    VELMORA_MESSAGE_MAP(TkxRichEditBar)
public:
    explicit TkxRichEditBar(TComponent* AOwner);
    ~TkxRichEditBar() override;

    TkxDBRichEdit* GetRichEdit() const { return RichEdit1; }
    TkxRichEditBarOptions GetOptions() const { return FOptions; }
    // Stores the options and lays the bar out again once the frame exists.
    void SetOptions(TkxRichEditBarOptions Value);

    // Makes the frame (once) and moves its inner panel into the bar.
    void RichEditBarFrameNeeded();
    void UpdateControlPositions();
    // Hints from kxInternational and the order of the bars' controls.
    virtual void ApplyIntl();
    // The first control stays; each further one goes just right of the one
    // before, which fixes their order within the left-aligned row.
    void AdjustToolBarComponents(std::initializer_list<TControl*> Controls);
    // The icon set for the screen's resolution and the menu copies under a
    // custom style.
    void UpdateForDpi();
    // Inverts the line icons of the tool bar for dark custom styles.
    void InvertIcons();
    void RichEditSelectionChange(TObject* Sender);
    void RichEditGutterWidthChange(TObject* Sender);

    TkxRichBarFrame* GetRichEditBarFrame() const { return RichEditBarFrame; }
    // Shorthands for the frame's parts (the frame is made when needed).
    TkxToolBar* GetToolBar();
    TkxToolBar* GetFormatBar();
    TkxRulerPanel* GetRuler();
    // The frame's RefreshControls.
    void RefreshControls();
    // The owner-drawn colour item: its size in the menu font, and its
    // caption beside a swatch of its colour (Tag).
    void MeasureColorItem(TMenuItem* Item, TCanvas* ACanvas, Integer& Width, Integer& Height);
    void DrawColorItem(TMenuItem* Item, TCanvas* ACanvas, const TRect& ARect, Boolean Selected);

    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    void SetParent(TWinControl* AParent) override;
    void ScaleForPPI(Integer NewPPI) override;

    // Null until the frame is needed.
    TkxRichBarFrame* RichEditBarFrame = nullptr;
    TkxDBRichEdit* RichEdit1 = nullptr;

protected:
    void Loaded() override;
    void ReadState(TReader* Reader) override;
    void CreateWnd() override;
    void Resize() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WMCommand(TMessage& Message);
    void WMMeasureItem(TMessage& Message);
    void WMDrawItem(TMessage& Message);

private:
    friend class TkxRichBarFrame;
    std::unique_ptr<TCanvas> FCanvas;
    TkxRichEditBarOptions FOptions;
};

} // namespace velmora

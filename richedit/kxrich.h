// The rich edit's editor window: the modal "Edit Rich Text" form in which a
// working copy of a rich edit's text is edited with a main menu, the rich
// edit bar's tool bars and ruler, and a status bar; and the page-setup
// dialog its File menu opens. TkxCustomRichEdit::Execute makes the window,
// fills the working copy RichEdit1 from the source control and writes the
// result back when the window closes with OK.
//
// Closing: OK (Save and Exit, Yes to the question) keeps the changes; a
// close that already carries Cancel (Exit, Escape) never keeps them, and a
// close from the window's frame asks first unless the source control's
// reoNoConfirmation says to keep them without asking.
#pragma once

#include "richedit/kxriched.h"

#include "platform/controls/commondialogs.h"
#include "platform/controls/controls_messages.h"
#include "platform/controls/forms.h"

#include <memory>

namespace velmora {

class TBevel;
class TCanvas;
class TImageList;
class TMainMenu;
class TMenuItem;
class TOpenDialog;
class TPopupMenu;
class TPrintDialog;
class TSaveDialog;
class TSpeedButton;
class TStatusBar;
class TkxRichEditBar;
class TkxRulerPanel;
class TkxToolBar;

class TkxRichEditForm : public TForm {
    VELMORA_CLASS_PUBLISHED(TkxRichEditForm, TForm)
    VELMORA_MESSAGE_MAP(TkxRichEditForm)
public:
    explicit TkxRichEditForm(TComponent* AOwner);
    ~TkxRichEditForm() override;

    // Appends a tab to the caption of every sub-item with a shortcut, down
    // the whole tree under Item (the hi-res menus draw the shortcut after it).
    virtual void FixMenus(TMenuItem* Item);

    // ---- form events
    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyPress(TObject* Sender, Char& Key);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FormKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
    void FormResize(TObject* Sender);
    void FormChangeHint(TObject* Sender);
    void HorzScrollRichEdit(TObject* Sender);
    void HandleDropDownKeysForCombo(TObject* Sender, Word& Key, TShiftState Shift);
    void RichEdit1SelectionChange(TObject* Sender);

    // ---- menu commands
    void Load1Click(TObject* Sender);
    void SaveAs1Click(TObject* Sender);
    void SaveExit1Click(TObject* Sender);
    void PrintPreviewButtonClick(TObject* Sender);
    void Print1Click(TObject* Sender);
    void PageSetup1Click(TObject* Sender);
    void Exit1Click(TObject* Sender);
    void Edit1Click(TObject* Sender);
    void Undo1Click(TObject* Sender);
    void Redo1Click(TObject* Sender);
    void Cut1Click(TObject* Sender);
    void Copy1Click(TObject* Sender);
    void Paste1Click(TObject* Sender);
    void Clear1Click(TObject* Sender);
    void SelectAll1Click(TObject* Sender);
    void Find1Click(TObject* Sender);
    void FindNext1Click(TObject* Sender);
    void Replace1Click(TObject* Sender);
    void Toolbar1Click(TObject* Sender);
    void FormatBar1Click(TObject* Sender);
    void StatusBar1Click(TObject* Sender);
    void Ruler1Click(TObject* Sender);
    void InsertObject1Click(TObject* Sender);
    void Font1Click(TObject* Sender);
    void Paragraph1Click(TObject* Sender);
    void Tabs1Click(TObject* Sender);
    void Spelling1Click(TObject* Sender);

    // ---- handlers for buttons an application adds (the style and
    // highlight ones expect a TSpeedButton as Sender)
    void BoldButtonClick(TObject* Sender);
    void ItalicButtonClick(TObject* Sender);
    void UnderlineButtonClick(TObject* Sender);
    void BoldButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void LeftButtonClick(TObject* Sender);
    void CenterButtonClick(TObject* Sender);
    void RightButtonClick(TObject* Sender);
    void JustifyButtonClick(TObject* Sender);
    void BulletButtonClick(TObject* Sender);
    void NumberingButtonClick(TObject* Sender);
    void HighlightButtonClick(TObject* Sender);
    void NewButtonClick(TObject* Sender);
    void SaveAsButtonClick(TObject* Sender);
    void PrintButtonClick(TObject* Sender);
    void FindButtonClick(TObject* Sender);
    void CutButtonClick(TObject* Sender);
    void CopyButtonClick(TObject* Sender);
    void PasteButtonClick(TObject* Sender);
    void UndoButtonClick(TObject* Sender);
    void RedoButtonClick(TObject* Sender);
    void SpellButtonClick(TObject* Sender);
    void FontNameComboCloseUp(TObject*) {}
    void FontSizeComboCloseUp(TObject*) {}
    void FontNameComboDropDown(TObject*) {}
    void BulletStyle1Click(TObject*) {}

    // ---- state and texts
    void RefreshControls();
    void UpdateStatusBar();
    void ApplyIntl();
    TkxToolBar* GetToolBar();
    TkxToolBar* GetFormatBar();
    void UpdateFormatToolBar(Boolean ShowToolBar, Boolean ShowFormatBar);

    // ---- components
    TBevel* ToolBarBevel = nullptr;
    TStatusBar* StatusBar = nullptr;
    TPrintDialog* PrintDialog1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    TImageList* RichEditButtonIcons = nullptr;
    TImageList* RichEditButtonIcons200 = nullptr;
    TImageList* ImageList1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem* File1 = nullptr;
    TMenuItem* Load1 = nullptr;
    TMenuItem* SaveAs1 = nullptr;
    TMenuItem* SaveExit1 = nullptr;
    TMenuItem* FileSep1 = nullptr;
    TMenuItem* PrintPreview1 = nullptr;
    TMenuItem* Print1 = nullptr;
    TMenuItem* PageSetup1 = nullptr;
    TMenuItem* FileSep2 = nullptr;
    TMenuItem* Exit1 = nullptr;
    TMenuItem* Edit1 = nullptr;
    TMenuItem* Undo1 = nullptr;
    TMenuItem* Redo1 = nullptr;
    TMenuItem* EditSep1 = nullptr;
    TMenuItem* Cut1 = nullptr;
    TMenuItem* Copy1 = nullptr;
    TMenuItem* Paste1 = nullptr;
    TMenuItem* Clear1 = nullptr;
    TMenuItem* SelectAll1 = nullptr;
    TMenuItem* EditSep2 = nullptr;
    TMenuItem* Find1 = nullptr;
    TMenuItem* FindNext1 = nullptr;
    TMenuItem* Replace1 = nullptr;
    TMenuItem* View1 = nullptr;
    TMenuItem* Toolbar1 = nullptr;
    TMenuItem* FormatBar1 = nullptr;
    TMenuItem* StatusBar1 = nullptr;
    TMenuItem* Ruler1 = nullptr;
    TMenuItem* OptionsSep = nullptr;
    TMenuItem* Options1 = nullptr;
    TMenuItem* Insert1 = nullptr;
    TMenuItem* DateandTime1 = nullptr;
    TMenuItem* InsertObject1 = nullptr;
    TMenuItem* Format1 = nullptr;
    TMenuItem* Font1 = nullptr;
    TMenuItem* Paragraph1 = nullptr;
    TMenuItem* Tabs1 = nullptr;
    TMenuItem* Help1 = nullptr;
    TMenuItem* Tools1 = nullptr;
    TMenuItem* Spelling1 = nullptr;

    // ---- fields
    Boolean tempDown = false;
    TNotifyEvent OrigOnHint;
    // The last Escape only closed a combo's drop-down.
    Boolean SkipClose = false;
    TkxCustomRichEdit* OrigRichEdit = nullptr;
    TkxDBRichEdit* RichEdit1 = nullptr;
    TkxRichEditBar* RichEditBar1 = nullptr;
    TkxRulerPanel* RulerPanel = nullptr;

protected:
    void WMCommand(TMessage& Message);
    void WMClose(TMessage& Message);

private:
    void BuildMenus();
    // Fires one of the source control's menu events; whether the window's
    // own action should run.
    Boolean DoMenuEvent(const TkxRTFNotifyEvent& Event);
    Boolean ReadOnly();
    Boolean HasText();
    Boolean HasSelection();

    std::unique_ptr<TCanvas> FCanvas;
    // The close under way came from the window's frame (no modal result of
    // its own yet).
    Boolean FFrameClose = false;
    // Undo ran while Ctrl+Z was down; its key release does not undo again.
    Boolean FUndoneOnKey = false;
};

// The page-setup dialog for a rich edit: margins in the rich edit's
// measurement units, the printer, its paper and orientation. On OK the rich
// edit's margins and paper and the current printer change; a Cancel leaves
// them as they were.
class TkxPageSetupDialog : public TCommonDialog {
    VELMORA_CLASS(TkxPageSetupDialog, TCommonDialog)
public:
    explicit TkxPageSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
    using TCommonDialog::Execute;
    bool Execute(HWND ParentWnd) override;

    TkxCustomRichEdit* RichEdit1 = nullptr;
};

} // namespace velmora

// The memo editor: a modal window that edits a memo field, or a plain list
// of lines, with OK and Cancel and up to two buttons of the application's,
// and the non-visual memo-dialog component that runs it. The text goes back
// (into the field or the component's Lines) only when the window closes
// with OK and was editable; a read-only blob field makes it view-only. The
// grid opens the same component for its memo cells; the component lives
// beside its form here because the grid sits above the edits.
#pragma once

#include "platform/classes/component.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/forms.h"
#include "platform/rtl/types.h"
#include "platform/rtl/variant.h"

#include <memory>

namespace velmora {

class TButton;
class TDataSource;
class TFieldDataLink;
class TFont;
class TMemo;
class TPanel;
class TPopupMenu;
class TStrings;
class TkxMemoDialog;
class TkxMemoDlg;

VELMORA_ENUM(TkxMemoAttribute, mSizeable, mWordWrap, mGridShow, mViewOnly, mDisableDialog);
using TkxMemoAttributes = TSet<TkxMemoAttribute>;

using TkxMemoUserButtonEvent = std::function<void(TkxMemoDlg* Dialog, TMemo* Memo)>;
using TkxOnInitMemoDlgEvent = std::function<void(TkxMemoDlg* Dialog)>;

// Runs the editor for Component: Form (may be null) is the calling form, a
// stay-on-top one makes the editor stay on top too; without AllowEdit the
// window is view-only. True when the user closed it with OK. A DataField
// the dataset lacks raises the platform's field-not-found error before the
// window shows.
Boolean kxEditMemoField(TCustomForm* Form, TkxMemoDialog* Component, Boolean AllowEdit);

class TkxMemoDlg : public TForm {
    VELMORA_CLASS(TkxMemoDlg, TForm)
public:
    explicit TkxMemoDlg(TComponent* AOwner);

    TMemo* Memo;
    TPanel* UserButtonPanel;
    TButton* UserButton1;
    TButton* UserButton2;
    TPopupMenu* PopupMenu1;
    TButton* OKBtn;
    TButton* CancelBtn;

    void ResizeControls(TObject* Sender);
    void OKBtnClick(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormShow(TObject* Sender);
    void MemoKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void UserButton1Click(TObject* Sender);
    void UserButton2Click(TObject* Sender);
    void MemoChange(TObject* Sender);
    void ApplyIntl();

protected:
    void KeyPress(Char& Key) override;

private:
    friend Boolean kxEditMemoField(TCustomForm*, TkxMemoDialog*, Boolean);

    TkxMemoDialog* CallingComponent = nullptr;
    std::unique_ptr<TFont> TempMemoFont;
    String TempTitle;
    // The requested window rectangle: left, top, right, bottom.
    TRect FRequested{};
    Boolean init = false;
    Boolean changed = false;
    Boolean OKBtnpressed = false;
    Boolean allowClose = false;
};

class TkxMemoDialog : public TComponent {
    VELMORA_CLASS_PUBLISHED(TkxMemoDialog, TComponent)
public:
    explicit TkxMemoDialog(TComponent* AOwner);
    ~TkxMemoDialog() override;

    virtual void DoInitDialog();
    virtual void DoCloseDialog();
    // Runs the editor with the screen's active form, editable unless
    // mViewOnly; True when closed with OK.
    virtual Boolean Execute();

    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    String GetDataField() const;
    void SetDataField(const String& Value);
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value);
    TkxMemoAttributes GetMemoAttributes() const { return FMemoAttributes; }
    void SetMemoAttributes(TkxMemoAttributes Value) { FMemoAttributes = Value; }
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }
    TStrings* GetLines() const;
    void SetLines(TStrings* Value);
    Integer GetDlgLeft() const { return FLeft; }
    void SetDlgLeft(Integer Value) { FLeft = Value; }
    Integer GetDlgTop() const { return FTop; }
    void SetDlgTop(Integer Value) { FTop = Value; }
    Integer GetDlgWidth() const { return FWidth; }
    void SetDlgWidth(Integer Value) { FWidth = Value; }
    Integer GetDlgHeight() const { return FHeight; }
    void SetDlgHeight(Integer Value) { FHeight = Value; }
    const String& GetUserButton1Caption() const { return FUserButton1Caption; }
    void SetUserButton1Caption(const String& Value) { FUserButton1Caption = Value; }
    const String& GetUserButton2Caption() const { return FUserButton2Caption; }
    void SetUserButton2Caption(const String& Value) { FUserButton2Caption = Value; }

    TkxMemoUserButtonEvent OnUserButton1Click;
    TkxMemoUserButtonEvent OnUserButton2Click;
    TkxOnInitMemoDlgEvent OnInitDialog;
    TkxOnInitMemoDlgEvent OnCloseDialog;

    // The memo form while Execute runs, else null.
    TkxMemoDlg* Form = nullptr;
    // Left unassigned; kept for applications that store a value there.
    Variant Patch;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TFieldDataLink> FDataLink;
    TkxMemoAttributes FMemoAttributes{mSizeable, mWordWrap};
    String FCaption;
    Integer FLeft = 0;
    Integer FTop = 0;
    Integer FWidth = 561;
    Integer FHeight = 396;
    String FUserButton1Caption;
    String FUserButton2Caption;
    std::unique_ptr<TStrings> FLines;
};

} // namespace velmora

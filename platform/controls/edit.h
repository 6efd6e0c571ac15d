// TCustomEdit and TEdit: the class library's single-line edit, a subclass of
// the "EDIT" window class (editwnd.h). Its properties live in the window
// while there is one (text, selection, Modified, limits) and in the control
// otherwise; every edit the user or a program makes goes through the
// window's procedure, and EN_CHANGE from it fires Change and OnChange.
#pragma once

#include "platform/classes/alignment.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/controlpublish_look.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/controls/wincontrol.h"

namespace velmora {

VELMORA_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase);
// The border of a control: bsNone or bsSingle of the form border styles.
using TBorderStyle = TFormBorderStyle;

class TCustomEdit : public TWinControl {
    VELMORA_CLASS_PUBLISHED(TCustomEdit, TWinControl)
    VELMORA_MESSAGE_MAP(TCustomEdit)
public:
    explicit TCustomEdit(TComponent* AOwner);
    ~TCustomEdit() override;

    // ---- text and selection
    void Clear();
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void SelectAll();
    void Undo();
    void ClearUndo();
    bool GetCanUndo();
    bool GetModified();
    virtual void SetModified(bool Value);
    Integer GetSelStart();
    void SetSelStart(Integer Value);
    Integer GetSelLength();
    void SetSelLength(Integer Value);
    String GetSelText();
    // Replaces the selection (not undoable), leaving the caret after it.
    void SetSelText(const String& Value);
    // Copies at most BufSize-1 selected characters and a zero.
    Integer GetSelTextBuf(Char* Buffer, Integer BufSize);
    void SetSelTextBuf(const Char* Buffer);

    // ---- behaviour
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool GetAutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }
    void SetAutoSize(bool Value) override;
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TEditCharCase GetCharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    bool GetHideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    // The most characters the user can enter; 0 is no limit of the control's own.
    Integer GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(Integer Value);
    bool GetNumbersOnly() const { return FNumbersOnly; }
    void SetNumbersOnly(bool Value);
    bool GetOEMConvert() const { return FOEMConvert; }
    void SetOEMConvert(bool Value);
    Char GetPasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(Char Value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    const String& GetTextHint() const { return FTextHint; }
    void SetTextHint(const String& Value);

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    // The text changed (EN_CHANGE): fires OnChange.
    virtual void Change();
    // Sets the height from the font when AutoSize is on.
    virtual void AdjustHeight();
    virtual void DoSetMaxLength(Integer Value);

    void CNCommand(TWMCommand& Message);
    void CNCtlColor(TWMCtlColor& Message);
    void CMEnter(TCMEnter& Message);
    void CMFontChanged(TMessage& Message);

    bool FCreating = false;

    // The published members TEdit and its kin share (all but Text);
    // MouseEnterLeave: whether OnMouseEnter and OnMouseLeave are among them.
    template <class T>
    static void PublishEditMembers(TPublishedBuilder<T>& r, bool MouseEnterLeave = true) {
        r.Property(u"Align", &T::GetAlign, &T::SetAlign).Default(alNone);
        r.Property(u"Alignment", &T::GetAlignment, &T::SetAlignment).Default(taLeftJustify);
        r.Property(u"Anchors", &T::GetAnchors, &T::SetAnchors).Default(TAnchors{akLeft, akTop});
        r.Property(u"AutoSelect", &T::GetAutoSelect, &T::SetAutoSelect).Default(true);
        r.Property(u"AutoSize", &T::GetAutoSize, &T::SetAutoSize).Default(true);
        r.Property(u"BiDiMode", &T::GetBiDiMode, &T::SetBiDiMode).Stored(&T::IsBiDiModeStored);
        r.Property(u"BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(bsSingle);
        r.Property(u"CharCase", &T::GetCharCase, &T::SetCharCase).Default(ecNormal);
        r.Property(u"Color", &T::GetColor, &T::SetColor).Type(TypeInfoColor()).Stored(&T::IsColorStored);
        r.Property(u"Constraints", &T::GetConstraints, &T::SetConstraints);
        r.Property(u"DoubleBuffered", &T::GetDoubleBuffered, &T::SetDoubleBuffered).Default(false);
        r.Property(u"Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
        r.Property(u"Font", &T::GetFont, &T::SetFont).Stored(&T::IsFontStored);
        r.Property(u"HideSelection", &T::GetHideSelection, &T::SetHideSelection).Default(true);
        r.Property(u"MaxLength", &T::GetMaxLength, &T::SetMaxLength).Default(0);
        r.Property(u"NumbersOnly", &T::GetNumbersOnly, &T::SetNumbersOnly).Default(false);
        r.Property(u"OEMConvert", &T::GetOEMConvert, &T::SetOEMConvert).Default(false);
        r.Property(u"ParentBiDiMode", &T::GetParentBiDiMode, &T::SetParentBiDiMode).Default(true);
        r.Property(u"ParentColor", &T::GetParentColor, &T::SetParentColor).Default(false);
        r.Property(u"ParentDoubleBuffered", &T::GetParentDoubleBuffered, &T::SetParentDoubleBuffered).Default(true);
        r.Property(u"ParentFont", &T::GetParentFont, &T::SetParentFont).Default(true);
        r.Property(u"ParentShowHint", &T::GetParentShowHint, &T::SetParentShowHint).Default(true);
        r.Property(u"PasswordChar", &T::GetPasswordChar, &T::SetPasswordChar).Default(Char(0));
        r.Property(u"PopupMenu", &T::GetPopupMenu, &T::SetPopupMenu);
        r.Property(u"ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Default(false);
        r.Property(u"ShowHint", &T::GetShowHint, &T::SetShowHint).Stored(&T::IsShowHintStored);
        r.Property(u"TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(TTabOrder(-1));
        r.Property(u"TabStop", &T::GetTabStop, &T::SetTabStop).Default(true);
        r.Property(u"TextHint", &T::GetTextHint, &T::SetTextHint);
        r.Property(u"Visible", &T::GetVisible, &T::SetVisible).Default(true);
        controlpublish::WindowedLook(r);
        PublishEditEvents(r, MouseEnterLeave);
    }
    // The published events of TEdit, TMemo and their kin, in the order form
    // files list them.
    template <class T>
    static void PublishEditEvents(TPublishedBuilder<T>& r, bool MouseEnterLeave = true) {
        r.Event(u"OnChange", &T::OnChange);
        r.Event(u"OnClick", &T::OnClick);
        r.Event(u"OnContextPopup", &T::OnContextPopup);
        r.Event(u"OnDblClick", &T::OnDblClick);
        r.Event(u"OnEnter", &T::OnEnter);
        r.Event(u"OnExit", &T::OnExit);
        r.Event(u"OnKeyDown", &T::OnKeyDown);
        r.Event(u"OnKeyPress", &T::OnKeyPress);
        r.Event(u"OnKeyUp", &T::OnKeyUp);
        r.Event(u"OnMouseDown", &T::OnMouseDown);
        if (MouseEnterLeave) {
            r.Event(u"OnMouseEnter", &T::OnMouseEnter);
            r.Event(u"OnMouseLeave", &T::OnMouseLeave);
        }
        r.Event(u"OnMouseMove", &T::OnMouseMove);
        r.Event(u"OnMouseUp", &T::OnMouseUp);
    }

private:
    bool IsHeightStored() const { return !GetAutoSize(); }

    TAlignment FAlignment = taLeftJustify;
    bool FAutoSelect = true;
    TBorderStyle FBorderStyle = bsSingle;
    TEditCharCase FCharCase = ecNormal;
    bool FHideSelection = true;
    Integer FMaxLength = 0;
    bool FModified = false;
    bool FNumbersOnly = false;
    bool FOEMConvert = false;
    Char FPasswordChar = 0;
    bool FReadOnly = false;
    String FTextHint;
};

class TEdit : public TCustomEdit {
    VELMORA_CLASS_PUBLISHED(TEdit, TCustomEdit)
public:
    explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

} // namespace velmora

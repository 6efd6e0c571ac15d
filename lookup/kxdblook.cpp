// The lookup combo: construction, properties, the value model and the data
// binding. Searching is in kxdblook_search.cpp.
#include "lookup/kxdblook.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxstr.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlcanvas.h"
#include "platform/controls/controlpublish_look.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/controls/stylehooks.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/messages.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/timercomponent.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

namespace {

const Char* const SDuplicateSources = u"Unable to use duplicate DataSource and LookupSource";

// A change of Flat or Transparent gives the down arrow its glyph.
class TkxLookupComboButtonEffects : public TkxComboButtonEffects {
public:
    using TkxComboButtonEffects::TkxComboButtonEffects;
    void Refresh() override {
        if (auto* combo = dynamic_cast<TkxDBCustomLookupCombo*>(Control)) combo->UpdateButtonGlyph();
    }
};

Integer ScrollBarWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

String FieldText(TField* F) { return F ? F->GetAsString() : String(); }

// strGetToken moves pos, which counts from 1, past each name it returns. An empty S gives an empty
// list, not one empty name, and KxChangeFromLink relies on that when it tests names.empty().
std::vector<String> Names(const String& S) {
    std::vector<String> out;
    Integer pos = 1;
    while (pos > 0 && pos <= Integer(S.size())) out.push_back(strGetToken(S, u";", pos));
    return out;
}

} // namespace

// ---- the drop-down grid's look

VELMORA_PUBLISHED(TkxDropDownGridOptions) {
    using Self = TkxDropDownGridOptions;
    r.Property(u"TitleLines", &Self::GetTitleLines, &Self::SetTitleLines).Default(1);
    r.Property(u"Color", &Self::GetColor, &Self::SetColor).Type(TypeInfoColor()).Default(clWindow);
    r.Property(u"TitleAlignment", &Self::GetTitleAlignment, &Self::SetTitleAlignment).Default(taLeftJustify);
}

// Copies the three look settings from another options object; a source of a different type is
// passed to the base class.
void TkxDropDownGridOptions::Assign(TPersistent* Source) {
    if (auto* o = dynamic_cast<TkxDropDownGridOptions*>(Source)) {
        FTitleLines = o->FTitleLines;
        FColor = o->FColor;
        FTitleAlignment = o->FTitleAlignment;
        return;
    }
    TPersistent::Assign(Source);
}

// ---- published members

VELMORA_PUBLISHED(TkxDBCustomLookupCombo) {}

// A property that equals its Default is not written to the form file, so the Default given here
// must match what the constructor sets, such as 8 for DropDownCount, {ssoEnabled} for
// SeqSearchOptions and true for OrderByDisplay. If only one side changes, a saved form loads back
// with a different value.
VELMORA_PUBLISHED(TkxDBLookupCombo) {
    using Self = TkxDBLookupCombo;
    // The platform edit's members the combo shows.
    r.Property(u"Align", &Self::GetAlign, &Self::SetAlign).Default(alNone);
    r.Property(u"Anchors", &Self::GetAnchors, &Self::SetAnchors).Default(TAnchors{akLeft, akTop});
    r.Property(u"AutoSelect", &Self::GetAutoSelect, &Self::SetAutoSelect).Default(true);
    r.Property(u"AutoSize", &Self::GetAutoSize, &Self::SetAutoSize).Default(true);
    r.Property(u"BevelEdges", &Self::GetBevelEdges, &Self::SetBevelEdges)
        .Default(TBevelEdges{beLeft, beTop, beRight, beBottom});
    r.Property(u"BevelInner", &Self::GetBevelInner, &Self::SetBevelInner).Default(bvRaised);
    r.Property(u"BevelKind", &Self::GetBevelKind, &Self::SetBevelKind).Default(bkNone);
    r.Property(u"BevelOuter", &Self::GetBevelOuter, &Self::SetBevelOuter).Default(bvLowered);
    r.Property(u"BiDiMode", &Self::GetBiDiMode, &Self::SetBiDiMode).Stored(&Self::IsBiDiModeStored);
    r.Property(u"BorderStyle", &Self::GetBorderStyle, &Self::SetBorderStyle).Default(bsSingle);
    r.Property(u"CharCase", &Self::GetCharCase, &Self::SetCharCase).Default(ecNormal);
    r.Property(u"Color", &Self::GetColor, &Self::SetColor).Type(TypeInfoColor()).Stored(&Self::IsColorStored);
    r.Property(u"Constraints", &Self::GetConstraints, &Self::SetConstraints);
    controlpublish::Ctl3D(r);
    r.Property(u"DoubleBuffered", &Self::GetDoubleBuffered, &Self::SetDoubleBuffered).Default(false);
    r.Property(u"DragCursor", &Self::GetDragCursor, &Self::SetDragCursor).Type(TypeInfoCursor()).Default(crDrag);
    r.Property(u"DragMode", &Self::GetDragMode, &Self::SetDragMode).Default(dmManual);
    r.Property(u"Enabled", &Self::GetEnabled, &Self::SetEnabled).Default(true);
    r.Property(u"Font", &Self::GetFont, &Self::SetFont).Stored(&Self::IsFontStored);
    controlpublish::Ime(r);
    r.Property(u"MaxLength", &Self::GetMaxLength, &Self::SetMaxLength).Default(0);
    r.Property(u"NumbersOnly", &Self::GetNumbersOnly, &Self::SetNumbersOnly).Default(false);
    r.Property(u"OEMConvert", &Self::GetOEMConvert, &Self::SetOEMConvert).Default(false);
    r.Property(u"ParentBiDiMode", &Self::GetParentBiDiMode, &Self::SetParentBiDiMode).Default(true);
    r.Property(u"ParentColor", &Self::GetParentColor, &Self::SetParentColor).Default(false);
    r.Property(u"ParentDoubleBuffered", &Self::GetParentDoubleBuffered, &Self::SetParentDoubleBuffered)
        .Default(true);
    r.Property(u"ParentFont", &Self::GetParentFont, &Self::SetParentFont).Default(true);
    r.Property(u"ParentShowHint", &Self::GetParentShowHint, &Self::SetParentShowHint).Default(true);
    r.Property(u"PopupMenu", &Self::GetPopupMenu, &Self::SetPopupMenu);
    r.Property(u"ShowHint", &Self::GetShowHint, &Self::SetShowHint).Stored(&Self::IsShowHintStored);
    controlpublish::StyleElements(r);
    r.Property(u"TabOrder", &Self::GetTabOrder, &Self::SetTabOrder).Default(TTabOrder(-1));
    r.Property(u"TabStop", &Self::GetTabStop, &Self::SetTabStop).Default(true);
    controlpublish::Touch(r);
    r.Property(u"Visible", &Self::GetVisible, &Self::SetVisible).Default(true);
    r.Event(u"OnChange", &Self::OnChange);
    r.Event(u"OnClick", &Self::OnClick);
    r.Event(u"OnDblClick", &Self::OnDblClick);
    r.Event(u"OnDragDrop", &Self::OnDragDrop);
    r.Event(u"OnDragOver", &Self::OnDragOver);
    r.Event(u"OnEndDrag", &Self::OnEndDrag);
    r.Event(u"OnEnter", &Self::OnEnter);
    r.Event(u"OnExit", &Self::OnExit);
    r.Event(u"OnKeyDown", &Self::OnKeyDown);
    r.Event(u"OnKeyPress", &Self::OnKeyPress);
    r.Event(u"OnKeyUp", &Self::OnKeyUp);
    r.Event(u"OnMouseDown", &Self::OnMouseDown);
    r.Event(u"OnMouseMove", &Self::OnMouseMove);
    r.Event(u"OnMouseUp", &Self::OnMouseUp);
    r.Property(u"Controller", &Self::GetController, &Self::SetController);
    r.Property(u"DisableThemes", &Self::GetDisableThemes, &Self::SetDisableThemes).Default(false);
    r.Property(u"ControlInfoInDataset", &Self::GetControlInfoInDataset, &Self::SetControlInfoInDataset).Default(true);
    r.Property(u"ControlType", &Self::GetControlType, &Self::SetControlType);
    r.Property(u"DropDownAlignment", &Self::GetDropDownAlignment, &Self::SetDropDownAlignment);
    r.Property(u"Selected", &Self::GetSelected, &Self::SetSelected);
    r.Property(u"DataField", &Self::GetDataField, &Self::SetDataField);
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    r.Property(u"LookupTable", &Self::GetLookupTable, &Self::SetLookupTable);
    r.Property(u"LookupField", &Self::GetLookupField, &Self::SetLookupField);
    r.Property(u"Options", &Self::GetOptions, &Self::SetOptions).Default(TkxDBLookupListOptions{});
    r.Property(u"Style", &Self::GetStyle, &Self::SetStyle).Default(csDropDown);
    r.Property(u"DropDownCount", &Self::GetDropDownCount, &Self::SetDropDownCount).Default(8);
    r.Property(u"DropDownWidth", &Self::GetDropDownWidth, &Self::SetDropDownWidth).Default(0);
    r.Property(u"ButtonStyle", &Self::GetButtonStyle, &Self::SetButtonStyle).Default(cbsDownArrow);
    r.Property(u"ButtonEffects", &Self::GetButtonEffects, &Self::SetButtonEffects);
    r.Property(u"Navigator", &Self::GetNavigator, &Self::SetNavigator).Default(false);
    r.Property(u"Frame", &Self::GetFrame, &Self::SetFrame);
    r.Property(u"ButtonWidth", &Self::GetButtonWidth, &Self::SetButtonWidth).Default(0);
    r.Property(u"ButtonGlyph", &Self::GetButtonGlyph, &Self::SetButtonGlyph).Stored(&Self::IsButtonGlyphStored);
    r.Property(u"ImageList", &Self::GetImageList, &Self::SetImageList);
    r.Property(u"ReadOnly", &Self::GetReadOnly, &Self::SetReadOnly).Default(false);
    r.Property(u"AutoDropDown", &Self::GetAutoDropDown, &Self::SetAutoDropDown);
    r.Property(u"ShowButton", &Self::GetShowButton, &Self::SetShowButton);
    r.Property(u"SeqSearchOptions", &Self::GetSeqSearchOptions, &Self::SetSeqSearchOptions)
        .Default(TkxSeqSearchOptions{ssoEnabled});
    r.Property(u"OrderByDisplay", &Self::GetOrderByDisplay, &Self::SetOrderByDisplay).Default(true);
    r.Property(u"SearchDelay", &Self::GetSearchDelay, &Self::SetSearchDelay).Default(0);
    r.Property(u"UseTFields", &Self::GetUseTFields, &Self::SetUseTFields).Default(true);
    r.Property(u"PreciseEditRegion", &Self::GetPreciseEditRegion, &Self::SetPreciseEditRegion);
    r.Property(u"AllowClearKey", &Self::GetAllowClearKey, &Self::SetAllowClearKey);
    r.Property(u"ShowMatchText", &Self::GetShowMatchText, &Self::SetShowMatchText).Default(false);
    r.Property(u"Picture", &Self::GetPicture, &Self::SetPicture);
    r.Event(u"OnBeforeDropDown", &Self::OnBeforeDropDown);
    r.Event(u"OnDropDown", &Self::OnDropDown);
    r.Event(u"OnCloseUp", &Self::OnCloseUp);
    r.Event(u"OnNotInList", &Self::OnNotInList);
    r.Event(u"OnPerformCustomSearch", &Self::OnPerformCustomSearch);
    r.Event(u"OnMouseEnter", &Self::OnMouseEnter);
    r.Event(u"OnMouseLeave", &Self::OnMouseLeave);
}

VELMORA_MESSAGES(TkxDBCustomLookupCombo) {
    m.On(CM_GETDATALINK, &TkxDBCustomLookupCombo::CMGetDataLink);
    m.On(CM_CANCELMODE, &TkxDBCustomLookupCombo::CMCancelMode);
    m.On(CN_KEYDOWN, &TkxDBCustomLookupCombo::CNKeyDown);
    m.On(WM_CHAR, &TkxDBCustomLookupCombo::WMChar);
    m.On(WM_PASTE, &TkxDBCustomLookupCombo::WMPaste);
    m.On(WM_CUT, &TkxDBCustomLookupCombo::WMCut);
    m.On(WM_LBUTTONDOWN, &TkxDBCustomLookupCombo::WMLButtonDown);
    m.On(WM_LBUTTONDBLCLK, &TkxDBCustomLookupCombo::WMLButtonDblClk);
    m.On(WM_LBUTTONUP, &TkxDBCustomLookupCombo::WMLButtonUp);
    m.On(WM_SETFOCUS, &TkxDBCustomLookupCombo::WMSetFocus);
    m.On(WM_KILLFOCUS, &TkxDBCustomLookupCombo::WMKillFocus);
    m.On(CM_ENTER, &TkxDBCustomLookupCombo::CMEnter);
    m.On(CM_EXIT, &TkxDBCustomLookupCombo::CMExit);
    m.On(WM_SIZE, &TkxDBCustomLookupCombo::WMSize);
    m.On(CM_ENABLEDCHANGED, &TkxDBCustomLookupCombo::CMEnabledChanged);
    m.On(CM_FONTCHANGED, &TkxDBCustomLookupCombo::CMFontChanged);
    m.On(WM_PAINT, &TkxDBCustomLookupCombo::WMPaint);
    m.On(WM_NCPAINT, &TkxDBCustomLookupCombo::WMNCPaint);
    m.On(WM_ERASEBKGND, &TkxDBCustomLookupCombo::WMEraseBkgnd);
    m.On(WM_SETFONT, &TkxDBCustomLookupCombo::WMSetFont);
    m.On(CM_TEXTCHANGED, &TkxDBCustomLookupCombo::CMTextChanged);
    m.On(CM_MOUSEENTER, &TkxDBCustomLookupCombo::CMMouseEnter);
    m.On(CM_MOUSELEAVE, &TkxDBCustomLookupCombo::CMMouseLeave);
}

// ---- construction

TkxDBCustomLookupCombo::TkxDBCustomLookupCombo(TComponent* AOwner)
    : TCustomEdit((TkxIntl::InitStyleColorsAndFonts(), AOwner)) {
    FDropDownGridOptions = std::make_unique<TkxDropDownGridOptions>();
    FPicture = std::make_unique<TkxDBPicture>(this);
    FButtonStyle = cbsDownArrow;
    FLastSearchKey.clear();
    SetControlStyle(GetControlStyle() + TControlStyle{csReplicatable});
    ExtraHeight = 0;

    FFieldLink = std::make_unique<TFieldDataLink>();
    // The link's four callbacks capture this combo as a raw pointer. They drive the binding:
    // DataChange loads the field, UpdateData writes it back, EditingChange follows the edit state
    // and FieldLinkActive reacts to the dataset opening or closing. The destructor clears them
    // before it drops the link.
    FFieldLink->SetControl(this);
    FFieldLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
    FFieldLink->OnEditingChange = [this](TObject* Sender) { EditingChange(Sender); };
    FFieldLink->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
    FFieldLink->OnActiveChange = [this](TObject* Sender) { FieldLinkActive(Sender); };

    FBtnControl = new TBtnWinControl(this);
    FBtnControl->SetControlStyle(FBtnControl->GetControlStyle() + TControlStyle{csReplicatable});
    // The host is wider than the button inside it by up to four pixels. With a scroll bar of 17
    // pixels the host gets 21 and the button 17; with one of 10 the minimums of 17 and 15 apply.
    FBtnControl->SetWidth(std::max(ScrollBarWidth() + 4, 17));
    FBtnControl->SetHeight(17);
    FBtnControl->SetVisible(true);
    FBtnControl->SetParent(this);

    FButton = new TkxLookupComboButton(this);
    FButton->SetControlStyle(FButton->GetControlStyle() + TControlStyle{csReplicatable});
    FButton->SetBounds(0, 0, FBtnControl->GetWidth(), FBtnControl->GetHeight());
    FButton->SetWidth(std::max(ScrollBarWidth(), 15));
    FButton->SetVisible(true);
    FButton->SetParent(FBtnControl);

    // The popup grid is more than the visible list. It holds the lookup table, the value and
    // display fields, up to three key values and the display value, and most of the combo's
    // getters and setters pass through to it. It must therefore exist while the list is hidden.
    FGrid = new TkxPopupGrid(this);
    FGrid->SetHeight(0);
    FGrid->FCombo = this;
    FGrid->SetParent(this);
    FGrid->SetVisible(false);
    FGrid->FOnListClick = [this](TObject* Sender) { GridClick(Sender); };
    FGrid->SetCtl3D(GetCtl3D());
    FGrid->SetPadColumnStyle(pcsPlain);
    FGrid->SetOptions(TkxDBLookupListOptions{});

    SetHeight(25);
    FDropDownCount = 8;

    FTimer = new TTimer(this);
    FTimer->SetEnabled(false);
    FSearchDelay = 0;
    FTimer->SetInterval(200);
    FTimer->OnTimer = [this](TObject* Sender) { OnEditTimerEvent(Sender); };

    FAutoDropDown = InAutoDropDown = ChangingFromLink = false;
    // InList starts as true, so a combo in which nothing has been typed yet does not count as
    // holding an unknown value.
    InList = true;
    FSeqSearchOptions = {ssoEnabled};
    FOrderByDisplay = true;
    FGrid->SetUseTFields(true);
    FControlInfoInDataset = true;

    FFrame = std::make_unique<TkxEditFrame>(this);
    FButtonEffects = std::make_unique<TkxLookupComboButtonEffects>(this, FButton);
    // Two slots, both off. PatchOn answers false for an index outside this array, so a caller need
    // not check the size.
    Patch = {Variant(false), Variant(false)};
}

TkxDBCustomLookupCombo::~TkxDBCustomLookupCombo() {
    // The hook is shared and not counted: a combo going away takes it along,
    // also when another combo's list is dropped.
    RemoveMouseHook();
    if (FController) kxUpdateController(FController, nullptr, this);
    // The helpers go before the controls they work on: FButtonEffects was given a pointer to
    // FButton, which is deleted further down.
    FPicture.reset();
    FDropDownGridOptions.reset();
    FFrame.reset();
    FButtonEffects.reset();
    delete FTimer;
    FTimer = nullptr;
    // The callbacks are cleared before the link is destroyed, so that its teardown cannot call
    // DataChange or UpdateData on a combo that is already half taken apart.
    if (FFieldLink) {
        FFieldLink->OnDataChange = nullptr;
        FFieldLink->OnActiveChange = nullptr;
        FFieldLink->OnUpdateData = nullptr;
        FFieldLink->OnEditingChange = nullptr;
        FFieldLink.reset();
    }
    delete FButton; // nil when the host freed it with its children
    FButton = nullptr;
    FCanvas.reset();
    delete FGrid;
    FGrid = nullptr;
}

// A FButtonWidth of 0 means automatic, so the width is worked out again from the current scroll
// bar size, with a minimum of 15.
void TkxDBCustomLookupCombo::Loaded() {
    if (FButtonWidth == 0 && FButton) FButton->SetWidth(std::max(ScrollBarWidth(), 15));
    if (GetParent() || GetOwner()) UpdateButtonPosition();
    TCustomEdit::Loaded();
    // This has to follow the base call, which ends the loading state. While csLoading is set,
    // DataChange does not show the field's value.
    DataChange(this);
}

// Drops each pointer to a component that is being destroyed. The checks on FFieldLink and
// FController allow for notifications that arrive while the combo is itself being built or torn
// down.
void TkxDBCustomLookupCombo::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomEdit::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // A dying data source is taken off through SetDataSource, so the link is unbound along with
    // it.
    if (FFieldLink && AComponent == GetDataSource()) SetDataSource(nullptr);
    if (AComponent == FImageList) FImageList = nullptr;
    if (FController && AComponent == static_cast<TComponent*>(FController)) FController = nullptr;
    if (AComponent == FButton) {
        FButton = nullptr;
        // The effects object keeps its own pointer to the button, which has to be cleared together
        // with FButton.
        if (FButtonEffects) FButtonEffects->Button = nullptr;
    }
    if (AComponent == FBtnControl) FBtnControl = nullptr;
    if (AComponent == FGrid) FGrid = nullptr;
    if (AComponent == FTimer) FTimer = nullptr;
}

// The base class is asked first; the field link gets the action only when the base declines it.
bool TkxDBCustomLookupCombo::UpdateAction(TBasicAction* Action) {
    return TCustomEdit::UpdateAction(Action) || FFieldLink->UpdateAction(Action);
}

bool TkxDBCustomLookupCombo::ExecuteAction(TBasicAction* Action) {
    return TCustomEdit::ExecuteAction(Action) || FFieldLink->ExecuteAction(Action);
}

// The result is the address of the link itself. The combo keeps ownership, so the receiver must
// not free it or hold it longer than the combo lives.
void TkxDBCustomLookupCombo::CMGetDataLink(TMessage& Message) {
    Message.Result = reinterpret_cast<LRESULT>(FFieldLink.get());
}

Boolean TkxDBCustomLookupCombo::PatchOn(Integer Index) const {
    return Index >= 0 && Index < Integer(Patch.size()) && Patch[Index].AsBoolean();
}

void TkxDBCustomLookupCombo::SetModified(bool Value) { TCustomEdit::SetModified(Value); }

// ---- properties

TStrings* TkxDBCustomLookupCombo::GetControlType() const { return FGrid->GetControlType(); }
// Copies the lines into the grid's own list, so the caller keeps the list it passed in.
void TkxDBCustomLookupCombo::SetControlType(TStrings* Value) { FGrid->GetControlType()->Assign(Value); }
TStrings* TkxDBCustomLookupCombo::GetSelected() const { return FGrid->GetSelected(); }
void TkxDBCustomLookupCombo::SetSelected(TStrings* Value) { FGrid->setSelectedFields(Value); }
TDataSet* TkxDBCustomLookupCombo::GetLookupTable() const { return FGrid->GetLookupTable(); }
void TkxDBCustomLookupCombo::SetLookupTable(TDataSet* Value) { FGrid->SetLookupTable(Value); }
const String& TkxDBCustomLookupCombo::GetLookupField() const { return FGrid->GetLookupField(); }
TkxDBLookupListOptions TkxDBCustomLookupCombo::GetOptions() const { return FGrid->GetOptions(); }
void TkxDBCustomLookupCombo::SetOptions(TkxDBLookupListOptions Value) { FGrid->SetOptions(Value); }
Boolean TkxDBCustomLookupCombo::GetUseTFields() const { return FGrid->GetUseTFields(); }
void TkxDBCustomLookupCombo::SetUseTFields(Boolean Value) { FGrid->SetUseTFields(Value); }
const String& TkxDBCustomLookupCombo::GetLookupValue() const { return FGrid->FValue; }
const String& TkxDBCustomLookupCombo::GetValue2() const { return FGrid->FValue2; }
const String& TkxDBCustomLookupCombo::GetValue3() const { return FGrid->FValue3; }
TkxButtonEffects* TkxDBCustomLookupCombo::GetButtonEffects() const { return FButtonEffects.get(); }
void TkxDBCustomLookupCombo::SetButtonEffects(TkxButtonEffects* Value) { FButtonEffects->Assign(Value); }
Boolean TkxDBCustomLookupCombo::GetReadOnly() const { return FFieldLink->GetReadOnly(); }
// There is no separate field for this property: the visibility of the button's host is the
// setting.
Boolean TkxDBCustomLookupCombo::GetShowButton() const { return FBtnControl && FBtnControl->GetVisible(); }
String TkxDBCustomLookupCombo::GetDataField() const { return FFieldLink->GetFieldName(); }
TDataSource* TkxDBCustomLookupCombo::GetDataSource() const { return FFieldLink->GetDataSource(); }
TBitmap* TkxDBCustomLookupCombo::GetButtonGlyph() const { return FButton ? FButton->GetGlyph() : nullptr; }

// The order matters: the grid takes the new names, InitFields finds the fields for them, and only
// then can DataChange look up the current value and show its text.
void TkxDBCustomLookupCombo::SetLookupField(const String& Value) {
    FGrid->SetLookupField(Value);
    FGrid->InitFields(true);
    DataChange(this);
}

// Once the link knows the field, its lookup definition or link line can supply the lookup field
// names.
void TkxDBCustomLookupCombo::SetDataField(const String& Value) {
    FFieldLink->SetFieldName(Value);
    ComputeLookupFields();
}

void TkxDBCustomLookupCombo::SetDataSource(TDataSource* Value) {
    // Checked before anything changes: the old source stays bound.
    if (Value && ((Value->GetDataSet() && Value->GetDataSet() == GetLookupTable()) ||
                  (FGrid && Value == FGrid->GetLookupSource())))
        throw EInvalidOperation(SDuplicateSources);
    // The free notification is what lets Notification unbind a source that is destroyed first. The
    // old source is released before the new one is registered, so only the bound source keeps an
    // entry for this combo.
    if (TDataSource* old = FFieldLink->GetDataSource()) old->RemoveFreeNotification(this);
    FFieldLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
}

void TkxDBCustomLookupCombo::SetReadOnly(Boolean Value) {
    FFieldLink->SetReadOnly(Value);
    // The edit box's own read-only flag follows CanEdit and not Value alone. Setting ReadOnly to
    // false on a bound combo can leave the box locked until the link goes into edit state, when
    // EditingChange works the flag out again.
    TCustomEdit::SetReadOnly(!CanEdit());
}

void TkxDBCustomLookupCombo::EditingChange(TObject*) { TCustomEdit::SetReadOnly(!CanEdit()); }

void TkxDBCustomLookupCombo::SetButtonStyle(TkxComboButtonStyle Value) {
    if (Value == FButtonStyle) return;
    FButtonStyle = Value;
    if (FButton) {
        FButton->SetEllipsis(Value == cbsEllipsis);
        UpdateButtonGlyph();
        FButton->Invalidate();
    }
}

void TkxDBCustomLookupCombo::SetButtonGlyph(TBitmap* Value) {
    if (!FButton) return;
    FButton->SetGlyph(Value);
    FButton->Invalidate();
}

void TkxDBCustomLookupCombo::SetButtonWidth(Integer Value) {
    if (Value == FButtonWidth) return;
    FButtonWidth = Value;
    // A Value of 0 goes back to the automatic width, the scroll bar's width or 15 if that is
    // larger, as in Loaded.
    if (FButton) FButton->SetWidth(Value != 0 ? Value : std::max(ScrollBarWidth(), 15));
    UpdateButtonPosition();
}

void TkxDBCustomLookupCombo::SetShowButton(Boolean Value) {
    if (!FBtnControl || Value == FBtnControl->GetVisible()) return;
    FBtnControl->SetVisible(Value);
    Invalidate();
}

// The new setting is applied by building the window again. Without a handle there is nothing to
// rebuild, and the value simply waits for the first window.
void TkxDBCustomLookupCombo::SetPreciseEditRegion(Boolean Value) {
    if (Value == FPreciseEditRegion) return;
    FPreciseEditRegion = Value;
    if (HandleAllocated()) RecreateWnd();
}

void TkxDBCustomLookupCombo::SetImageList(TCustomImageList* Value) {
    if (Value == FImageList) return;
    // Works like the data source: the old list is released and the new one watched, and
    // Notification clears FImageList if the list is destroyed before the combo.
    if (FImageList) FImageList->RemoveFreeNotification(this);
    FImageList = Value;
    if (Value) Value->FreeNotification(this);
}

void TkxDBCustomLookupCombo::SetController(TkxController* Value) {
    if (Value == FController) return;
    kxUpdateController(FController, Value, this);
    if (FController) {
        // The controller's frame settings are copied into the combo's own FFrame. Detaching with a
        // null controller does not run this block, so nothing here resets the frame.
        FFrame->Assign(FController->GetFrame());
        if (HandleAllocated()) RecreateWnd();
    }
}

// The navigator link is created on first use and kept from then on. Turning the navigator off
// removes only its callback, and turning it on again assigns the callback to the same link.
void TkxDBCustomLookupCombo::SetNavigator(Boolean Value) {
    if (Value == FNavigator) return;
    FNavigator = Value;
    if (Value) {
        if (!FGrid->FNavigatorLink) {
            FGrid->FNavigatorLink = std::make_unique<TFieldDataLink>();
            FGrid->FNavigatorLink->SetControl(this);
        }
        FGrid->FNavigatorLink->OnDataChange = [grid = FGrid](TObject* Sender) { grid->NavigatorDataChange(Sender); };
        // The link is bound only when the display field is known. The callback is assigned first,
        // so it is in place for any change that the binding itself reports.
        if (TField* display = FGrid->FDisplayFld) {
            FGrid->FNavigatorLink->SetFieldName(display->GetFieldName());
            FGrid->FNavigatorLink->SetDataSource(FGrid->GetLookupSource());
        }
    } else if (FGrid->FNavigatorLink) {
        FGrid->FNavigatorLink->OnDataChange = nullptr;
    }
}

Boolean TkxDBCustomLookupCombo::IsVistaComboNonEditable() {
    return kxUseThemes(this) && IsVista() && FStyle == csDropDownList && !FAutoDropDown;
}

// ---- questions

Boolean TkxDBCustomLookupCombo::IsDroppedDown() const { return FGrid && FGrid->GetVisible(); }

Boolean TkxDBCustomLookupCombo::HasMasterSource() {
    TDataSet* lookup = GetLookupTable();
    return lookup && kxIsClass(lookup, u"TkxTable") && kxGetControlMasterSource(lookup) != nullptr;
}

Boolean TkxDBCustomLookupCombo::IsLookup() {
    TField* f = FFieldLink->GetField();
    return f && f->GetLookup();
}

// Despite the name, this is true for lookup fields as well as calculated ones. Such a field is not
// written directly: UpdateData and GridClick take a separate path for it, and KxChangeFromLink
// changes the key fields behind it.
Boolean TkxDBCustomLookupCombo::IsKXCalculatedField() {
    TDataSource* src = GetDataSource();
    if (!src || !src->GetDataSet() || GetDataField().empty()) return false;
    if (!kxDataSetIsValidField(src->GetDataSet(), GetDataField())) return false;
    TField* f = src->GetDataSet()->FindField(GetDataField());
    return f && (f->GetCalculated() || f->GetLookup());
}

TDataSet* TkxDBCustomLookupCombo::LTable() {
    TDataSet* lookup = GetLookupTable();
    return kxIsClass(lookup, u"TkxTable") ? lookup : nullptr;
}

// The two tests differ in one case: a closed list-style combo with FAutoDropDown is Editable but
// not MouseEditable. GetValue and CanEdit go by Editable.
Boolean TkxDBCustomLookupCombo::Editable() { return IsDroppedDown() || FStyle == csDropDown || FAutoDropDown; }
Boolean TkxDBCustomLookupCombo::MouseEditable() { return IsDroppedDown() || FStyle == csDropDown; }

// An unbound combo starts as editable, and so does a bound one without a field name. For an
// ordinary field the link must already be editing, so a bound combo in browse state gives false.
// The two tests at the end can only take permission away, and ReadOnly has the last word.
Boolean TkxDBCustomLookupCombo::CanEdit() {
    Boolean result = true;
    if (TDataSource* src = GetDataSource()) {
        if (GetDataField().empty() || (FFieldLink->GetEditing() && Editable())) result = true;
        else if (IsKXCalculatedField())
            result = src->GetState() == dsEdit || src->GetState() == dsInsert || src->GetAutoEdit();
        else result = false;
    }
    if (!IsDroppedDown() && FStyle == csDropDownList) result = result && FAutoDropDown;
    if (GetReadOnly()) result = false;
    return result;
}

void TkxDBCustomLookupCombo::EnableEdit() {
    // Going into edit state can make the link report a data change. With SkipDataChange set,
    // DataChange ignores it and the text in the combo is not replaced by the field's old value.
    // Both flags are put back on the exception path too, or the combo would stop following its
    // field.
    SkipDataChange = true;
    TkxCustomDBGrid* grid = dynamic_cast<TkxCustomDBGrid*>(GetParent());
    // The published grid keeps its controls while the combo edits.
    const Boolean inPublishedGrid = grid && kxIsClass(grid, u"TkxDBGrid");
    if (inPublishedGrid) kxSetBoolean(grid, u"SkipHideControls", true);
    try {
        FFieldLink->Edit();
    } catch (...) {
        if (inPublishedGrid) kxSetBoolean(grid, u"SkipHideControls", false);
        SkipDataChange = false;
        throw;
    }
    if (inPublishedGrid) kxSetBoolean(grid, u"SkipHideControls", false);
    SkipDataChange = false;
}

// True when the lookup table's current row no longer matches the remembered key values. The first
// value is compared in any case, with a missing field read as empty text; the second and third
// count only if their fields exist.
Boolean TkxDBCustomLookupCombo::IsLookupRequired() {
    if (FieldText(FGrid->FValueFld) != GetLookupValue()) return true;
    if (FGrid->FValueFld2 && FieldText(FGrid->FValueFld2) != GetValue2()) return true;
    return FGrid->FValueFld3 && FieldText(FGrid->FValueFld3) != GetValue3();
}

// ---- lookup fields from the edited field

void TkxDBCustomLookupCombo::ComputeLookupFields() {
    // Derives the lookup field names from the edited dataset, so that they need not be set by
    // hand. A lookup field names its keys itself; for other fields the dataset's link line is
    // used. When neither gives a name, the present LookupField stays as it is.
    if (GetDataField().empty() || !GetDataSource() || !GetDataSource()->GetDataSet()) return;
    TDataSet* edited = GetDataSource()->GetDataSet();
    TField* f = edited->FindField(GetDataField());
    if (!f) return;
    String text;
    if (IsLookup()) {
        text = f->GetLookupKeyFields();
    } else {
        const String line = kxDataSetGetLinks(edited, GetDataField());
        if (line.empty()) return;
        // The line holds pairs of edited field and lookup field. "CustNo;Id;Region;Area" gives
        // "Id;Area".
        const std::vector<String> parts = Names(line);
        for (size_t i = 0; i + 1 < parts.size() + 1; i += 2) {
            // A name without a partner, or with an empty one, ends the list; the pairs before it
            // are kept.
            if (i + 1 >= parts.size() || parts[i + 1].empty()) break;
            if (!text.empty()) text += u";";
            text += parts[i + 1];
        }
    }
    if (text.empty()) return;
    SetLookupField(text);
    FGrid->InitFields(true);
}

// ---- the value model

String TkxDBCustomLookupCombo::GetValue() { return Editable() ? GetText() : GetLookupValue(); }

void TkxDBCustomLookupCombo::SetValue(const String& Value) {
    TDataSource* src = GetDataSource();
    if (FGrid->GetDataLink()->GetActive() && FFieldLink->GetActive() && src && src->GetDataSet() &&
        src->GetDataSet() == GetLookupTable())
        throw EInvalidOperation(SDuplicateSources);
    // In this case the stored value is also the text that is shown, so no separate display text
    // has to be fetched.
    const Boolean sameField = FGrid->FValueFld && FGrid->FValueFld == FGrid->FDisplayFld;
    // An unchanged value is skipped unless the text needs repair. With "7" stored and "7" passed
    // in, the call still goes on if the text is empty, or if value and display share a field and
    // the text is not "7".
    if (FGrid->FValue == Value && !(GetText().empty() && !Value.empty()) && !(sameField && GetText() != Value))
        return;
    if (FGrid->GetDataLink()->GetActive()) {
        // While KxChangeFromLink is writing, the grid's value is the source of the change, so it
        // is not set again from the field.
        if (!ChangingFromLink) FGrid->SetValue(Value);
        if (sameField) {
            SetText(Value);
            // The shared value is shown even if no lookup row has it. With the navigator on, the
            // grid's method is called; otherwise only the stored display value is changed.
            if (FNavigator) FGrid->SetDisplayValue(Value);
            else FGrid->FDisplayValue = Value;
        } else {
            SetText(FGrid->FDisplayValue);
        }
        return;
    }
    TDataSet* lookup = GetLookupTable();
    // Without a lookup field and a lookup table there is nothing to translate with, so the raw
    // value is shown.
    if (GetLookupField().empty() && !lookup) {
        SetText(Value);
    } else if (lookup && !lookup->GetActive()) {
        if (OnPerformCustomSearch) {
            Boolean found = false;
            // The handler may open tables or move their records. SkipDataChange holds back
            // DataChange and InCustomSearch holds back the refresh in FieldLinkActive, so neither
            // starts again in the middle of the search.
            SkipDataChange = InCustomSearch = true;
            try {
                PerformCustomSearch(GetLookupField(), Value, true, found);
            } catch (...) {
                SkipDataChange = InCustomSearch = false;
                throw;
            }
            SkipDataChange = InCustomSearch = false;
            if (found && FGrid->FDisplayFld) FGrid->FDisplayValue = FGrid->FDisplayFld->GetAsString();
        } else {
            SetText(Value);
        }
    }
}

void TkxDBCustomLookupCombo::SetDisplayValue(const String& Value) {
    // Does nothing while the lookup table is closed. The text is read back from the grid and not
    // taken from Value, so it shows what the grid settled on.
    if (FGrid->FDisplayValue != Value && FGrid->GetDataLink()->GetActive()) {
        FGrid->SetDisplayValue(Value);
        SetText(FGrid->FDisplayValue);
    }
}

// Takes no value: it reads the second key from the edited dataset, from the field that has the
// same name as the second lookup field. The display text is renewed only if that key differs from
// the remembered one. The caller must have placed the lookup table on the right row before, as
// DataChange does with DoLookup.
String TkxDBCustomLookupCombo::SetValue2() {
    TDataSource* src = GetDataSource();
    if (src && src->GetDataSet() && FGrid->FValueFld2) {
        if (TField* f = src->GetDataSet()->FindField(FGrid->FValueFld2->GetFieldName())) {
            if (f->GetAsString() != FGrid->FValue2 && FGrid->FDisplayFld) {
                SetText(FGrid->FDisplayFld->GetAsString());
                FGrid->FDisplayValue = GetText();
            }
            FGrid->FValue2 = f->GetAsString();
        }
    }
    return FGrid->FValue2;
}

String TkxDBCustomLookupCombo::SetValue3() {
    TDataSource* src = GetDataSource();
    if (src && src->GetDataSet() && FGrid->FValueFld3)
        if (TField* f = src->GetDataSet()->FindField(FGrid->FValueFld3->GetFieldName()))
            FGrid->FValue3 = f->GetAsString();
    return FGrid->FValue3;
}

void TkxDBCustomLookupCombo::RefreshDisplay() {
    const String kept = GetLookupValue();
    SetValue(String());
    FGrid->DoLookup(false);
    if (FGrid->FFoundValue && FGrid->FDisplayFld) FGrid->FDisplayValue = FGrid->FDisplayFld->GetAsString();
    else FGrid->FDisplayValue.clear();
    SetText(FGrid->FDisplayValue);
    // The key is put back directly. Going through SetValue would run the lookup and the text
    // again.
    FGrid->FValue = kept;
}

// ---- data binding

void TkxDBCustomLookupCombo::FieldLinkActive(TObject*) {
    if (!GetDataSource()) return;
    // At design time a field name that the dataset does not know is cleared. At run time it is
    // left as it is.
    if (GetComponentState().Contains(csDesigning) && FFieldLink->GetActive() &&
        !kxDataSetIsValidField(GetDataSource()->GetDataSet(), GetDataField()))
        SetDataField(String());
    if (FFieldLink->GetActive()) ComputeLookupFields();
    // Both tables have to be open before a value can be translated. The grid's value is blanked
    // first because SetValue returns early when the value seems unchanged, and the text would then
    // not be renewed.
    if (FFieldLink->GetActive() && FGrid->GetDataLink()->GetActive() && !InCustomSearch) {
        FGrid->SetValue(String());
        DataChange(this);
    }
}

void TkxDBCustomLookupCombo::DataChange(TObject*) {
    if (SkipDataChange || !FGrid) return;
    TField* field = FFieldLink->GetField();
    const Boolean loading = GetComponentState().Contains(csLoading);
    if (!field || loading) {
        // An unbound combo keeps its text once loading is over, as does a combo with a custom
        // search handler. A bound combo without a field is blanked.
        if (!OnPerformCustomSearch && (loading || GetDataSource())) SetText(String());
        return;
    }
    // The counter is above zero while a change is already being handled. The two tests for a
    // lookup table with a master source are made only by the outermost call.
    if (FGrid->inDataChanged == 0) {
        if (IsKXCalculatedField() && HasMasterSource()) {
            SetText(field->GetAsString());
            return;
        }
        TDataSet* lookup = GetLookupTable();
        if (lookup && lookup->GetActive() && HasMasterSource() && GetDataSource() == kxGetControlMasterSource(lookup)) {
            Integer pos = 1;
            // The lookup table is a detail of the edited table here. If its first index field
            // differs from the first master field, its rows belong to another master record, and
            // the text is left alone. For "CustNo;OrderNo" only CustNo is compared. A null field
            // goes on, so that the combo can be emptied.
            const String master = strGetToken(kxGetVariable(lookup, u"MASTERFIELDS").AsString(), u";", pos);
            TField* mf = GetDataSource()->GetDataSet()->FindField(master);
            TField* first = IndexFields(0);
            if (first && mf && first->GetAsString() != mf->GetAsString() && !field->GetIsNull()) return;
        }
    }
    ++FGrid->inDataChanged;
    try {
        // SetValue compares the first key only and would miss a change in the second or third.
        // With several keys the row is therefore looked up first and the text taken from it.
        if (FGrid->FValueFld2 || FGrid->FValueFld3) {
            FGrid->DoLookup(false);
            SetText(FieldText(FGrid->FDisplayFld));
            FGrid->FDisplayValue = GetText();
        }
        SetValue(field->GetAsString());
        if (FGrid->FValueFld2) SetValue2();
        if (FGrid->FValueFld3) SetValue3();
        // Outside an edit these two hold the stored state. They are not touched during an edit, so
        // they still tell what the combo showed before it began.
        if (GetDataSource()->GetState() == dsBrowse) {
            OldDisplayValue = GetText();
            OldLookupValue = GetLookupValue();
        }
        // For this case the outermost call has already returned above, so the line matters to
        // nested calls, where SetValue may have replaced the field's text.
        if (IsKXCalculatedField() && HasMasterSource()) SetText(field->GetAsString());
    } catch (...) {
        // The counter must go down on the exception path too, or later calls would be taken for
        // nested ones and skip the master tests.
        --FGrid->inDataChanged;
        throw;
    }
    --FGrid->inDataChanged;
    if (Focused() && Editable()) SelectAll();
}

void TkxDBCustomLookupCombo::UpdateData(TObject*) {
    TField* field = FFieldLink->GetField();
    if (!field) return;
    // Text typed with the list closed is settled by CloseUp before anything is written.
    // ProcessingNotInList keeps the not-in-list handling from starting this a second time.
    if (!ProcessingNotInList && !GetText().empty() && !IsDroppedDown()) CloseUp(true);
    if (IsKXCalculatedField()) {
        // Only a highlighted row counts as a choice here. Without one, the key fields behind the
        // calculated or lookup field stay as they are.
        if (FGrid->FHiliteRow >= 0) {
            Boolean modified = false;
            KxChangeFromLink(GetDataSource()->GetDataSet(), modified);
        }
        return;
    }
    // When value and display share a field, the text itself is stored, even if no lookup row
    // contains it. Otherwise the key is stored: with "Berlin" shown and "12" in FValue, the field
    // gets "12". Both branches compare first, so an unchanged field is not written.
    if (FGrid->FValueFld && FGrid->FValueFld == FGrid->FDisplayFld) {
        if (field->GetText() != GetText()) {
            field->SetText(GetText());
            if (FGrid->FValue != GetText() && !InAutoDropDown) FGrid->FValue = GetText();
        }
    } else if (field->GetAsString() != FGrid->FValue) {
        field->SetAsString(FGrid->FValue);
    }
    // The second and third keys are copied from the lookup table's current row, which is the
    // chosen one only after a pick in the list or in the dialog. The target field must have the
    // same name as the lookup field; if there is none, that key is skipped.
    if (FGrid->FHiliteRow >= 0 || IsLookupDlg()) {
        TDataSet* edited = GetDataSource()->GetDataSet();
        for (TField* lf : {FGrid->FValueFld2, FGrid->FValueFld3}) {
            if (!lf) continue;
            if (TField* ef = edited->FindField(lf->GetFieldName())) ef->Assign(lf);
        }
    }
}

void TkxDBCustomLookupCombo::Change() {
    if (FFieldLink->GetEditing()) {
        FFieldLink->Modified();
        // Setting an edit's text from code clears its modified flag. GridClick raises
        // SetModifiedInChangeEvent around its SetText so that a picked row still counts as a
        // change by the user.
        if (SetModifiedInChangeEvent) SetModified(true);
    }
    TCustomEdit::Change();
}

// Carries the grid's key values into the edited dataset's key fields. ChangingFromLink makes a
// nested call return at once, before it touches Modified, and keeps SetValue from changing the
// grid's value meanwhile.
void TkxDBCustomLookupCombo::KxChangeFromLink(TDataSet*, Boolean& Modified) {
    if (ChangingFromLink) return;
    ChangingFromLink = true;
    TDataSet* edited = GetDataSource() ? GetDataSource()->GetDataSet() : nullptr;
    try {
        std::vector<String> names;
        TField* own = FFieldLink->GetField();
        if (own && own->GetLookup()) {
            names = Names(own->GetKeyFields());
        } else if (edited) {
            const std::vector<String> parts = Names(kxDataSetGetLinks(edited, GetDataField()));
            // Takes the first name of each pair, the edited side. "CustNo;Id;Region;Area" gives
            // CustNo and Region, whereas ComputeLookupFields takes Id and Area from the same line.
            for (size_t i = 0; i < parts.size(); i += 2) {
                if (parts[i].empty()) break;
                names.push_back(parts[i]);
            }
        }
        // Without key names there is nothing to compare, so the change counts as made. Otherwise
        // one differing key is enough, and a key field that is not found reads as empty text.
        Modified = names.empty();
        auto text = [&](size_t i) {
            TField* f = i < names.size() && edited ? edited->FindField(names[i]) : nullptr;
            return f ? f->GetText() : String();
        };
        if (names.size() > 0 && text(0) != FGrid->FValue) Modified = true;
        if (names.size() > 1 && FGrid->FValueFld2 && text(1) != FGrid->FValue2) Modified = true;
        if (names.size() > 2 && FGrid->FValueFld3 && text(2) != FGrid->FValue3) Modified = true;
        if (Modified && edited) {
            // Each key written below can raise a data change. DataChange must ignore these, or it
            // would reload the combo from a record that is only partly updated.
            SkipDataChange = true;
            const Boolean readOnlyTable = kxIsClass(edited, u"TTable") && kxGetReadOnly(edited);
            if (!readOnlyTable && edited->GetCanModify() && !GetReadOnly()) {
                GetDataSource()->Edit();
                if (edited->GetState() == dsEdit || edited->GetState() == dsInsert) {
                    // With a master source the leading keys belong to the master record, so only
                    // the last one is written. For CustNo and ShipNo start is 1, and CustNo keeps
                    // its value; without a master source start is 0 and up to three keys are
                    // written.
                    const size_t start = HasMasterSource() && !names.empty() ? names.size() - 1 : 0;
                    const String* values[3] = {&FGrid->FValue, &FGrid->FValue2, &FGrid->FValue3};
                    TField* lookupFields[3] = {FGrid->FValueFld, FGrid->FValueFld2, FGrid->FValueFld3};
                    for (size_t i = start; i < names.size() && i < 3; ++i) {
                        // The second and third values mean something only if the lookup table has
                        // a field for them. The first is written without this test.
                        if (i > 0 && !lookupFields[i]) continue;
                        TField* f = edited->FindField(names[i]);
                        if (f && f->GetText() != *values[i]) f->SetText(*values[i]);
                    }
                    Modified = true;
                }
            }
        }
    } catch (...) {
        // Both flags must come down here as well. With ChangingFromLink left on, later calls would
        // return without writing any key.
        SkipDataChange = false;
        Invalidate();
        ChangingFromLink = false;
        throw;
    }
    SkipDataChange = false;
    Invalidate();
    ChangingFromLink = false;
}

// ---- choosing a row (dropping down and closing up: kxdblook_dropdown.cpp)

void TkxDBCustomLookupCombo::GridClick(TObject*) {
    InList = true;
    TDataSource* src = GetDataSource();
    // On a bound combo a click counts only if an edit is under way or the text has been modified;
    // otherwise the record is left alone.
    if (src && !FFieldLink->GetEditing() && !GetModified()) return;
    FFieldLink->Edit();
    if (src && !FFieldLink->GetEditing()) {
        // If the link refuses to edit, a calculated or lookup field can still go on, since
        // UpdateData changes its key fields instead. A read-only table or combo stops it.
        if (!IsKXCalculatedField()) return;
        TDataSet* edited = src->GetDataSet();
        if ((kxIsClass(edited, u"TTable") && kxGetReadOnly(edited)) || GetReadOnly()) return;
    }
    // The link is marked before the text changes, so that the new value is written back when the
    // record is posted or the focus leaves.
    FFieldLink->Modified();
    SetModifiedInChangeEvent = true;
    try {
        SetText(FGrid->FDisplayValue);
    } catch (...) {
        SetModifiedInChangeEvent = false;
        throw;
    }
    SetModifiedInChangeEvent = false;
    SelectAll();
    FLastSearchKey = GetText();
}

// ---- unit initialization

VELMORA_INITIALIZATION(kxdblook, 1500) {
    // Registering the class by name is what lets a form file create the combo when it is loaded.
    RegisterClasses({TkxDBLookupCombo::StaticClass()});
    TCustomStyleEngine::RegisterStyleHook(TkxDBCustomLookupCombo::StaticClass(),
                                          TkxLookupComboStyleHook::StaticClass());
    TCustomStyleEngine::RegisterStyleHook(TkxDBLookupCombo::StaticClass(), TkxLookupComboStyleHook::StaticClass());
    TCustomStyleEngine::RegisterStyleHook(TkxPopupGrid::StaticClass(), TkxDBGridStyleHook::StaticClass());
}

// Removes the same three pairs of control and hook in reverse order. A hook added to the
// initialization needs its counterpart here.
VELMORA_FINALIZATION(kxdblook) {
    TCustomStyleEngine::UnRegisterStyleHook(TkxPopupGrid::StaticClass(), TkxDBGridStyleHook::StaticClass());
    TCustomStyleEngine::UnRegisterStyleHook(TkxDBLookupCombo::StaticClass(), TkxLookupComboStyleHook::StaticClass());
    TCustomStyleEngine::UnRegisterStyleHook(TkxDBCustomLookupCombo::StaticClass(),
                                            TkxLookupComboStyleHook::StaticClass());
}

} // namespace velmora

// The published grid's in-cell controls (bound by name, shown over the
// current cell, hidden and moved with it), its date-time picker and lookup
// combos, and the text each data cell shows.
#include "dbgrid/kxdbgrid.h"

#include "buttons/kxradiogroup.h"
#include "edits/kxdbedit.h"
#include "foundation/kxcommon.h"
#include "foundation/kxpaintoptions.h"
#include "lookup/kxdblook.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/windows/focus.h"
#include "platform/windows/messages.h"
#include "platform/windows/screen.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/window.h"
#include "richedit/kxriched.h"

namespace velmora {

namespace {

// The ";"-separated parts of S.
std::vector<String> SplitAt(const String& S, Char Separator) {
    // Starting with one empty part means an empty S gives one empty part, not none. Two separators
    // in a row, or one at the end, give empty parts too: "Notes;RichEdit;" yields "Notes",
    // "RichEdit" and "".
    std::vector<String> parts(1);
    for (Char c : S) {
        if (c == Separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// The first ";"-part of S.
String FirstPart(const String& S) {
    const size_t at = S.find(u';');
    return at == String::npos ? S : S.substr(0, at);
}

// A control that does not publish the property is skipped, so the callers can pass controls of
// differing classes.
void SetBoolByName(TObject* Control, const Char* Name, Boolean Value) {
    if (GetPropInfo(Control, Name)) SetOrdProp(Control, Name, Value ? 1 : 0);
}

// A control without a border: bsNone where it publishes BorderStyle.
void RemoveBorder(TWinControl* Control) {
    if (GetPropInfo(Control, u"BorderStyle")) SetEnumProp(Control, u"BorderStyle", u"bsNone");
}

// Both classes are matched by name, so this code needs neither declaration.
Boolean IsInspector(TObject* Control) { return kxIsClass(Control, u"TkxDataInspector"); }
Boolean IsExpandButton(TObject* Control) { return kxIsClass(Control, u"TkxExpandButton"); }

} // namespace

// ---- binding

void TkxDBGrid::AttachControl(TWinControl* Control, const String& FieldName, Boolean KeepFont) {
    // Hidden before it gets its new parent, so the control does not appear at its old coordinates
    // inside the grid. It stays hidden until ShowCurrentControl needs it.
    Control->SetVisible(false);
    Control->SetParent(this);
    if (GetPropInfo(Control, u"DataSource")) SetObjectProp(Control, u"DataSource", GetDataSource());
    if (GetPropInfo(Control, u"DataField")) SetStrProp(Control, u"DataField", FieldName);
    SetBoolByName(Control, u"Ctl3D", false);
    // SetControlType passes KeepFont as true for rich edits, so those keep their own font. The
    // others take the grid's font where they publish one.
    if (!KeepFont && GetPropInfo(Control, u"Font"))
        if (auto* font = dynamic_cast<TFont*>(GetObjectProp(Control, u"Font"))) font->Assign(GetFont());
    // An inspector keeps its border and gives up its scroll bars. Other controls lose the border,
    // since the cell's own lines surround them.
    if (IsInspector(Control)) {
        if (GetPropInfo(Control, u"ScrollBars")) SetEnumProp(Control, u"ScrollBars", u"ssNone");
    } else {
        RemoveBorder(Control);
    }
}

void TkxDBGrid::InitControls() {
    // At design time the controls are bound again on each call. At run time one full pass is
    // enough until RefreshDisplay clears the flag.
    if (doneInitControls && !GetComponentState().Contains(csDesigning)) return;
    TDataSet* ds = GetDataLink()->GetDataSet();
    if (!ds || GetComponentState().Contains(csLoading) || !GridIsLoaded ||
        GetEditControlOptions().Contains(ecoDisableCustomControls))
        return;
    TStrings* list = GetControlTypeList();
    const bool sourceDesigning = GetDataSource()->GetComponentState().Contains(csDesigning);
    for (Integer i = 0; list && i < list->GetCount(); ++i) {
        // An entry reads field;kind;component. "Notes;RichEdit;Edit1" binds the component Edit1 to
        // the field Notes. Entries with fewer than two parts, or with a kind that is no edit
        // control, are passed over.
        std::vector<String> parts = SplitAt(list->GetStrings(i), u';');
        if (parts.size() < 2 || !isKXEditControl(parts[1])) continue;
        TWinControl* control = GetComponent(parts.size() > 2 ? parts[2] : String());
        if (!control || sourceDesigning) continue;
        AttachControl(control, parts[0], false);
    }
    // Set only after the checks above have passed. A call that comes while loading or without a
    // dataset leaves the flag clear, so a later call still does the binding.
    doneInitControls = true;
}

void TkxDBGrid::RefreshDisplay() {
    // Clearing the flag makes InitControls bind again. After the new layout the current cell may
    // have no control, and CurrentCustomEdit must then not keep pointing at the old one.
    doneInitControls = false;
    InitControls();
    LayoutChanged();
    TWinControl* control = nullptr;
    if (!IsCustomEditCell(GetCol(), GetRow(), control)) CurrentCustomEdit = nullptr;
}

void TkxDBGrid::ClearControls() {
    kxClearControls(this);
    RefreshDisplay();
}

void TkxDBGrid::SetControlType(const String& AFieldName, TkxFieldControlType AComponentType,
                               const String& AParameters) {
    String kind;
    // Custom edits, lookup combos and combo boxes are all stored as "CustomEdit"; the component
    // named in AParameters makes the difference. A type not listed leaves the kind empty, and it
    // is stored that way.
    switch (AComponentType) {
    case fctCheckBox: kind = u"CheckBox"; break;
    case fctBitmap: kind = u"Bitmap"; break;
    case fctImageIndex: kind = u"ImageIndex"; break;
    case fctURLLink: kind = u"URL-Link"; break;
    case fctRichEdit: kind = u"RichEdit"; break;
    case fctCustom:
    case fctLookupCombo:
    case fctComboBox: kind = u"CustomEdit"; break;
    default: break;
    }
    if (isKXEditControl(kind)) {
        TWinControl* control = GetComponent(FirstPart(AParameters));
        // An expand button is attached even when custom controls are not to be shown, the same
        // exception ControlMayShow makes.
        if (control && (ShouldShowCustomControls() || IsExpandButton(control)))
            AttachControl(control, AFieldName, AComponentType == fctRichEdit);
    }
    TDataSet* ds = GetDataLink()->GetDataSet();
    // The dataset holds the setting only when the grid is told to use it and it publishes
    // ControlType. Otherwise the grid keeps it.
    TObject* owner = GetControlInfoInDataset() && ds && GetPropInfo(ds, u"ControlType") ? static_cast<TObject*>(ds)
                                                                                         : static_cast<TObject*>(this);
    kxDataSet_SetControl(owner, AFieldName, kind, AParameters);
    // GetFieldValue takes the control type from the cached column info, so the cache has to follow
    // the change.
    InitCacheColInfo();
}

void TkxDBGrid::GetControlInfo(const String& AFieldName, String& AControlType, String& AParameters) {
    TkxCustomDBGrid::GetControlInfo(AFieldName, AControlType, AParameters);
    // With the kind cleared, callers such as IsKXControl and IsRichEditCell treat the field as
    // having no edit control. AParameters keeps its value.
    if (GetEditControlOptions().Contains(ecoDisableCustomControls) && isKXEditControl(AControlType))
        AControlType.clear();
}

Boolean TkxDBGrid::IsDateLike(TField* Field) const {
    if (!Field) return false;
    const TFieldType t = Field->GetDataType();
    // Either test is enough: a field whose class is not a TDateTimeField still counts when its
    // data type is a date or time one. A null field was answered above.
    return dynamic_cast<TDateTimeField*>(Field) || t == ftDate || t == ftTime || t == ftDateTime ||
           t == ftTimeStamp;
}

// True when the cell is served by something other than the in-place editor; CanEditShow and
// ShowCurrentControl use it to keep that editor away. Check boxes, bitmaps and image indexes count
// by their kind alone. An edit control counts only if its named component is found, and a field
// with no special kind counts if the date-time picker would serve it.
Boolean TkxDBGrid::IsKXControl(Integer ACol, Integer ARow) {
    if (!IsValidCell(ACol, ARow)) return false;
    TField* field = GetDataLink()->GetFields(DbCol(ACol));
    if (!field) return false;
    String kind, parameters;
    GetControlInfo(field->GetFieldName(), kind, parameters);
    const bool special = SameText(kind, u"Bitmap") || SameText(kind, u"ImageIndex") ||
                         SameText(kind, u"CheckBox") || isKXEditControl(kind);
    if (!special) return IsDateLike(field) && !GetEditControlOptions().Contains(ecoDisableDateTimePicker);
    if (isKXEditControl(kind)) return GetComponent(FirstPart(parameters)) != nullptr;
    return true;
}

bool TkxDBGrid::CanEditShow() {
    // The inherited answer is asked for first but can only be narrowed here. With
    // dgAlwaysShowEditor, an editor that is hidden while the grid lacks the focus stays hidden;
    // one already visible is not refused for that reason.
    bool answer = TkxCustomDBGrid::CanEditShow();
    TInplaceEdit* editor = GetInplaceEditor();
    if (GetOptions().Contains(dgAlwaysShowEditor) && !FFocused && editor && !editor->GetVisible()) return false;
    if (IsKXControl(GetCol(), GetRow()) || IsMemoField(GetCol(), GetRow())) return false;
    return answer;
}

// ---- placing and showing

Boolean TkxDBGrid::ControlMayShow(TWinControl* Control) {
    return Control && (ShouldShowCustomControls() || IsExpandButton(Control));
}

void TkxDBGrid::PlaceControl(TWinControl* Control, TRect Rect) {
    TkxColumn* column = GetColumn(GetSelectedIndex());
    // With sizing disabled the control keeps its own size at the cell's top left. If it would pass
    // the parent's client height, its bottom is set to the cell's bottom instead. A cell from 180
    // to 200 and a control 60 high end at 240; with a client height of 220 the control goes to 140
    // to 200.
    if (column && column->GetDisableSizing()) {
        Rect.Right = Rect.Left + Control->GetWidth();
        Rect.Bottom = Rect.Top + Control->GetHeight();
        TWinControl* parent = GetParent();
        if (parent && Rect.Bottom > parent->GetClientHeight()) {
            const Integer h = Rect.Height();
            Rect.Bottom = CellRect(GetCol(), GetRow()).Bottom;
            Rect.Top = Rect.Bottom - h;
        }
    }
    if (UseRightToLeftAlignment()) {
        const Integer w = GetClientWidth();
        // Both edges are worked out before either is stored, because each new edge depends on the
        // opposite old one. In a client width of 400, a cell from 10 to 60 becomes 341 to 390.
        const Integer left = w - Rect.Right + 1, right = w - Rect.Left;
        Rect.Left = left;
        Rect.Right = right;
    }
    // DrawCell calls this while painting, so an unchanged rectangle must not cause another move
    // and with it more painting.
    if (Control->GetBoundsRect() != Rect) Control->SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
}

// Does the binding of AttachControl again for the current column, but writes parent, source and
// field only where they differ, so a control that is already bound is not set up anew on each
// column entry. The font is left alone.
void TkxDBGrid::BindControl(TWinControl* Control, const String& FieldName) {
    if (Control->GetParent() != this) Control->SetParent(this);
    if (GetPropInfo(Control, u"DataSource") && GetObjectProp(Control, u"DataSource") != GetDataSource())
        SetObjectProp(Control, u"DataSource", GetDataSource());
    if (GetPropInfo(Control, u"DataField") && !SameText(GetStrProp(Control, u"DataField"), FieldName))
        SetStrProp(Control, u"DataField", FieldName);
    SetBoolByName(Control, u"Ctl3D", false);
    if (IsInspector(Control)) {
        if (GetPropInfo(Control, u"ScrollBars")) SetEnumProp(Control, u"ScrollBars", u"ssNone");
    } else {
        RemoveBorder(Control);
    }
    UpdateCustomEdit();
}

void TkxDBGrid::UpdateCustomEdit() {
    TWinControl* control = nullptr;
    if (!IsCustomEditCell(GetCol(), GetRow(), control) || !ControlMayShow(control)) return;
    // Recorded even at design time, where the control is known but not moved.
    CurrentCustomEdit = control;
    if (GetComponentState().Contains(csDesigning) || control->GetParent() != this) return;
    const TRect cell = CellRect(GetCol(), GetRow());
    if (cell.IsEmpty()) return;
    // Top, left and right decide whether the control already sits on the cell. Height is not
    // compared, so a control that is only taller or shorter stays where it is.
    if (control->GetTop() == cell.Top && control->GetLeft() == cell.Left &&
        control->GetLeft() + control->GetWidth() == cell.Right)
        return;
    PlaceControl(control, cell);
}

TkxDBCustomDateTimePicker* TkxDBGrid::CreateDateTimePicker() { return new TkxDBDateTimePicker(this); }

void TkxDBGrid::DoCreateDateTimePicker(TkxDBCustomDateTimePicker* Picker) {
    if (OnCreateDateTimePicker) OnCreateDateTimePicker(this, Picker);
}

TkxDBCustomDateTimePicker* TkxDBGrid::GetExistingDateTimePicker() const {
    // Never creates the picker: the answer is null until GetDateTimePicker has run.
    return dynamic_cast<TkxDBCustomDateTimePicker*>(FDateTimePicker);
}

TkxDBCustomDateTimePicker* TkxDBGrid::GetDateTimePicker() {
    if (!FDateTimePicker) {
        TkxDBCustomDateTimePicker* picker = CreateDateTimePicker();
        // Stored before the event fires, so a handler that asks the grid for its picker gets this
        // one and does not start a second creation.
        FDateTimePicker = picker;
        picker->FreeNotification(this);
        DoCreateDateTimePicker(picker);
    }
    return GetExistingDateTimePicker();
}

void TkxDBGrid::RefreshActiveControl() {
    if (GetComponentState().Contains(csDesigning) || GetOptions().Contains(dgRowSelect)) return;
    if (!GetDataLink()->GetActive()) return;
    TField* field = GetSelectedField();
    TWinControl* control = nullptr;
    // A control assigned to the field goes before the date-time picker. The picker itself is kept
    // out of this branch, because it must pass through the lines below that set its read-only
    // state.
    if (IsCustomEditCell(GetCol(), GetRow(), control) && control && control != FDateTimePicker &&
        ControlMayShow(control)) {
        BindControl(control, field ? field->GetFieldName() : String());
        return;
    }
    if (!field || !IsDateLike(field) || GetEditControlOptions().Contains(ecoDisableDateTimePicker)) return;
    TkxDBCustomDateTimePicker* picker = GetDateTimePicker();
    TkxColumn* column = GetColumn(GetSelectedIndex());
    // One picker serves all date columns, so its read-only state is set again for each field.
    // Either the field or the column can make it read-only.
    picker->SetPickerReadOnly(field->GetReadOnly() || (column && column->GetReadOnly()));
    picker->SetVisible(false);
    BindControl(picker, field->GetFieldName());
    // The window must exist before WM_SIZE is sent, so that the picker can lay out its inner parts
    // for the new bounds.
    picker->HandleNeeded();
    picker->Perform(WM_SIZE, SIZE_RESTORED, 0);
}

// The focus may be on the control itself, on a child window that only Windows knows about, such as
// the edit inside a combo, or on another control it contains. Each needs its own test.
Boolean TkxDBGrid::ControlHoldsFocus(TWinControl* Control) {
    if (!Control) return false;
    if (Control->Focused()) return true;
    HWND focus = GetFocus();
    if (focus && Control->HandleAllocated() && IsChild(Control->GetHandle(), focus)) return true;
    TWinControl* active = Screen ? Screen->GetActiveControl() : nullptr;
    return active && active != Control && Control->ContainsControl(active);
}

void TkxDBGrid::HideControls() {
    if (SkipHideControls) return;
    TWinControl* control = CurrentCustomEdit;
    if (!control || !control->GetVisible() || control->GetParent() != this) return;
    const bool held = ControlHoldsFocus(control);
    if (held) {
        // Moved past the right edge first, so the control is out of sight even if it keeps the
        // focus and is not hidden below. The grid then takes the focus before the hiding, since
        // hiding a focused control would send the focus elsewhere.
        control->SetLeft(GetClientWidth() + 10);
        if (CanFocus()) SetFocus();
    }
    if (FFocused || Focused() || !held) {
        // The flag is set for the hiding only and is reset on both ways out, so an exception
        // cannot leave it on.
        SkipErase = true;
        try {
            control->SetVisible(false);
        } catch (...) {
            SkipErase = false;
            throw;
        }
        SkipErase = false;
    }
    // The control would not give the focus back: the caller stops here.
    if (held && ControlHoldsFocus(control)) Abort();
}

// Runs after each paint and acts on what DrawCell left behind: CurrentCustomEdit is the control of
// the current cell, and MakeCustomControlVisible tells that this cell was drawn in that paint. A
// cell without a control gets the in-place editor if dgAlwaysShowEditor asks for it.
void TkxDBGrid::ShowCurrentControl() {
    TInplaceEdit* editor = GetInplaceEditor();
    if (FFocused && !SuppressShowEditor && !IsMemoField(GetCol(), GetRow()) &&
        GetOptions().Contains(dgAlwaysShowEditor) && !IsKXControl(GetCol(), GetRow())) {
        CurrentCustomEdit = nullptr;
        if (editor && editor->Focused())
            editor->Invalidate();
        else
            ShowEditor();
        return;
    }
    TWinControl* control = CurrentCustomEdit;
    if (!control) {
        if (editor && editor->Focused()) editor->Invalidate();
        return;
    }
    if (!FFocused) return;
    Boolean canShow = true;
    DoOnCanShowCustomControl(control, GetSelectedField(), canShow);
    // A handler can refuse the control. It is then hidden, and the blocks that show and focus it
    // are passed over.
    if (!canShow) {
        control->SetVisible(false);
        MakeCustomControlVisible = false;
    }
    if (canShow && !control->GetVisible()) {
        // If the current cell was not part of this paint, the control has no valid place yet, so
        // it is made visible beyond the right edge.
        if (!MakeCustomControlVisible) control->SetLeft(GetWidth() + 10);
        control->SetVisible(true);
        // DrawCell has put the cell's text into the edit. That must not count as a change by the
        // user.
        if (auto* edit = dynamic_cast<TCustomEdit*>(control)) edit->SetModified(false);
    }
    if (canShow && MakeCustomControlVisible) {
        if (GetOptions().Contains(dgAlwaysShowEditor) && !IsDropDownGridShowing()) {
            TCustomForm* form = GetParentForm(this);
            // The focus moves only if it is already close by. An inspector takes it unless it
            // holds the active control; other controls take it only from the grid itself in the
            // active form, so a repaint does not pull the focus out of another window.
            if (IsInspector(control)) {
                TWinControl* active = Screen ? Screen->GetActiveControl() : nullptr;
                if (active && !control->ContainsControl(active) && control->CanFocus()) control->SetFocus();
            } else if (form && Screen && Screen->GetActiveForm() == form && form->GetActiveControl() == this &&
                       control->CanFocus()) {
                control->SetFocus();
            }
        }
        control->Repaint();
    }
    if (editor && editor->GetVisible()) HideEditor();
}

void TkxDBGrid::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) {
    // Placing the control or setting its text can cause painting again, so a nested call returns
    // at once. The reset object clears the flag on each return and on an exception.
    if (drawingCell) return;
    drawingCell = true;
    struct TReset {
        Boolean& Flag;
        ~TReset() { Flag = false; }
    } reset{drawingCell};
    TWinControl* control = nullptr;
    const bool current = ACol == GetCol() && ARow == GetRow();
    if (current && IsCustomEditCell(ACol, ARow, control) && ControlMayShow(control)) {
        CurrentCustomEdit = control;
        MakeCustomControlVisible = true;
        const bool highlighted =
            AState.Contains(gdSelected) || (ARow == GetRow() && GetPaintOptions()->GetActiveRecordColor() != clNone);
        const bool shownFocused =
            highlighted && (GetOptions().Contains(dgAlwaysShowSelection) || (FFocused && !IsDropDownGridFocused()));
        if (AState.Contains(gdSelected) && !GetComponentState().Contains(csDesigning)) {
            TCustomForm* form = GetParentForm(this);
            // The control has the focus and may hold unsaved typing, so its text is left alone and
            // it is only moved onto the cell. The inherited drawing still follows.
            if (control->GetParent() == this && form && form->GetActiveControl() == control) {
                if (control->GetLeft() != ARect.Left || control->GetLeft() + control->GetWidth() != ARect.Right)
                    PlaceControl(control, ARect);
            } else if (shownFocused && form && form->GetActiveControl() == this) {
                String text;
                {
                    // Fields read from the active record, so the link is moved to the record of
                    // the drawn row and back again, also after an exception. A row with no record,
                    // such as a title row, moves nothing.
                    const Integer saved = GetDataLink()->GetActiveRecord();
                    const Integer record = DbRow(ARow);
                    const bool moved = record >= 0 && record < GetDataLink()->GetRecordCount();
                    if (moved) GetDataLink()->SetActiveRecord(record);
                    try {
                        TField* f = GetDataLink()->GetFields(DbCol(ACol));
                        // A lookup combo needs the field's own value to find its row. Other
                        // controls get the text the cell would show.
                        if (kxIsClass(control, u"TkxDBCustomLookupCombo"))
                            text = f ? f->GetAsString() : String();
                        else
                            text = WideGetFieldValue(DbCol(ACol));
                    } catch (...) {
                        if (moved) GetDataLink()->SetActiveRecord(saved);
                        throw;
                    }
                    if (moved) GetDataLink()->SetActiveRecord(saved);
                }
                if (kxIsClass(control, u"TCustomEdit") && !kxIsClass(control, u"TCustomRichEdit") &&
                    !kxIsClass(control, u"TpqTreeCombo"))
                    if (auto* edit = dynamic_cast<TCustomEdit*>(control)) edit->SetText(text);
                if (control->GetParent() != this) {
                    control->SetParent(this);
                    SetBoolByName(control, u"Ctl3D", false);
                    if (!IsInspector(control)) RemoveBorder(control);
                }
                PlaceControl(control, ARect);
                // The control will cover the cell, so the inherited drawing is skipped.
                return;
            }
        }
    }
    TkxCustomDBGrid::DrawCell(ACol, ARow, ARect, AState);
}

void TkxDBGrid::Paint() {
    RefreshBookmarkList();
    // An empty range from 0 to 0 makes Windows hide the scroll bar.
    if (!GetShowVertScrollBar() && HandleAllocated()) SetScrollRange(GetHandle(), SB_VERT, 0, 0, false);
    TDataSet* ds = GetDataLink()->GetDataSet();
    if (CurrentCustomEdit && CurrentCustomEdit->GetVisible() && ds && ds->GetActive() &&
        GetPropInfo(CurrentCustomEdit, u"DataField")) {
        const String name = GetStrProp(CurrentCustomEdit, u"DataField");
        bool shown;
        // A control whose field has been hidden, or taken out of the selected columns, has no cell
        // left to sit on and is hidden before painting.
        if (GetUseTFields()) {
            TField* f = ds->FindField(name);
            shown = f && f->GetVisible();
        } else {
            Integer index = 0;
            shown = kxFindSelected(GetSelected(), name, index);
        }
        if (!shown) HideControls();
    }
    // Cleared for each paint; DrawCell sets it again only if it draws the current cell and that
    // cell has a control.
    MakeCustomControlVisible = false;
    TkxCustomDBGrid::Paint();
}

void TkxDBGrid::WMPaint(TWMPaint& Message) {
    TkxCustomDBGrid::WMPaint(Message);
    // Has to follow the inherited painting, because that is when DrawCell picks the control and
    // the flag.
    ShowCurrentControl();
}

// ---- when the control goes

void TkxDBGrid::ColExit() {
    const bool designing = GetComponentState().Contains(csDesigning);
    TCustomForm* form = GetParentForm(this);
    TWinControl* active = form ? form->GetActiveControl() : nullptr;
    // Decided before anything else runs, since both the inherited ColExit and HideControls may
    // move the focus. The control goes only if the grid or the control itself is active.
    const bool hide = !designing && (active == this || (active && active == CurrentCustomEdit));
    const bool exitFirst = PatchBoolean(4);
    if (exitFirst) TkxCustomDBGrid::ColExit();
    if (hide) {
        // If the control keeps the focus, HideControls aborts. CurrentCustomEdit then stays set
        // and, unless exitFirst holds, the inherited ColExit does not run.
        HideControls();
        CurrentCustomEdit = nullptr;
    }
    if (!exitFirst) TkxCustomDBGrid::ColExit();
}

void TkxDBGrid::ColEnter() {
    // The control is bound to the new column before the inherited ColEnter runs.
    RefreshActiveControl();
    TkxCustomDBGrid::ColEnter();
}

void TkxDBGrid::DoExit() {
    HideControls();
    HideEditor();
    TkxCustomDBGrid::DoExit();
}

void TkxDBGrid::ColumnMoved(Integer FromIndex, Integer ToIndex) {
    HideControls();
    TkxCustomDBGrid::ColumnMoved(FromIndex, ToIndex);
}

void TkxDBGrid::TopLeftChanged() {
    // With dgRowSelect the top row is held at FTitleOffset. SetTopRow can lead back into this
    // method, and the flag stops it from correcting a second time.
    if (GetOptions().Contains(dgRowSelect) && !inTopLeftChanged && GetTopRow() != FTitleOffset) {
        inTopLeftChanged = true;
        try {
            SetTopRow(FTitleOffset);
        } catch (...) {
            inTopLeftChanged = false;
            throw;
        }
        inTopLeftChanged = false;
    }
    TkxCustomDBGrid::TopLeftChanged();
    TWinControl* control = CurrentCustomEdit;
    if (!control || !control->GetVisible()) return;
    const TRect cell = CellRect(GetCol(), GetRow());
    // An empty rectangle means the current cell is scrolled out of view, so the control is just
    // hidden. If the cell only moved, the repaint lets DrawCell and ShowCurrentControl put the
    // control back in its new place.
    if (cell.IsEmpty()) {
        control->SetVisible(false);
    } else if (control->GetBoundsRect() != cell) {
        HideControls();
        Invalidate();
    }
}

void TkxDBGrid::Scroll(Integer Distance) {
    TWinControl* control = CurrentCustomEdit;
    // The grid takes the focus back only from its own control, so a scroll started elsewhere does
    // not draw the focus to the grid.
    if (GetVisible() && control && control->GetVisible() && !GetComponentState().Contains(csDesigning) &&
        ControlHoldsFocus(control) && CanFocus())
        SetFocus();
    TkxCustomDBGrid::Scroll(Distance);
}

void TkxDBGrid::FlushChanges() {
    TkxCustomDBGrid::FlushChanges();
    // CM_EXIT is what a control gets when it loses the focus, and data-aware controls write their
    // pending text to the field on it. Sending it flushes the edit without moving the focus.
    if (CurrentCustomEdit && CurrentCustomEdit->GetVisible()) CurrentCustomEdit->Perform(CM_EXIT, 0, 0);
}

void TkxDBGrid::CMCtl3DChanged(TMessage& /*Message*/) {
    if (GetControlStyle().Contains(csFramed)) RedrawGrid();
}

TWinControl* TkxDBGrid::ActiveExpandButton() {
    return CurrentCustomEdit && IsExpandButton(CurrentCustomEdit) ? CurrentCustomEdit : nullptr;
}

// ---- cell texts

Boolean TkxDBGrid::IsRichEditCell(Integer ACol, Integer ARow, TWinControl*& CustomEdit) {
    CustomEdit = nullptr;
    if (!IsValidCell(ACol, ARow)) return false;
    TField* field = GetDataLink()->GetFields(DbCol(ACol));
    if (!field) return false;
    String kind, parameters;
    GetControlInfo(field->GetFieldName(), kind, parameters);
    if (!SameText(kind, u"RichEdit")) return false;
    CustomEdit = GetComponent(FirstPart(parameters));
    // True tells only that the field is of the RichEdit kind. CustomEdit is still null if the
    // named component is not found.
    return true;
}

void TkxDBGrid::RichProtectChange(TObject*, Integer, Integer, bool& AllowChange) { AllowChange = true; }

String TkxDBGrid::RichText(TField* Field) {
    // One hidden rich edit is made on first use and serves each later cell. It needs the grid as
    // parent to have a window, without which it could not turn RTF into text.
    if (!TempRichEdit) {
        TempRichEdit = new TkxDBRichEdit(this);
        TempRichEdit->FreeNotification(this);
        TempRichEdit->SetVisible(false);
        TempRichEdit->SetParent(this);
        RemoveBorder(TempRichEdit);
        if (GetComponentState().Contains(csDesigning)) {
            // At design time the control is parked above the grid: from a top of -2000, a height
            // of at most 2000 ends at 0, just out of sight.
            TempRichEdit->SetTop(-2000);
            if (TempRichEdit->GetHeight() > 2000) TempRichEdit->SetHeight(2000);
        }
    }
    TkxDBRichEdit* rich = TempRichEdit;
    // Protected text loads too: the change is allowed for the load only.
    TRichEditProtectChange saved = std::move(rich->OnProtectChange);
    rich->OnProtectChange = [this](TObject* S, Integer A, Integer B, bool& Allow) { RichProtectChange(S, A, B, Allow); };
    // The destructor puts the handler back even if loading fails. The saved handler is declared
    // earlier and so outlives this object.
    struct TRestore {
        TkxDBRichEdit* Rich;
        TRichEditProtectChange& Saved;
        ~TRestore() { Rich->OnProtectChange = std::move(Saved); }
    } restore{rich, saved};
    const bool wide = Field->GetDataType() == ftWideMemo;
    String start;
    // Only the first five characters are needed to recognise RTF. Wide text is read as a string,
    // because its bytes would not match one to one; other blobs are widened byte by byte. Shorter
    // content cannot match and is loaded as plain text.
    if (wide) {
        start = Field->GetAsString().substr(0, 5);
    } else {
        TMemoryStream stream;
        Field->SaveToStream(&stream);
        const auto* bytes = static_cast<const Byte*>(stream.GetMemory());
        const size_t n = std::min<size_t>(5, size_t(stream.GetSize()));
        for (size_t i = 0; i < n; ++i) start += Char(bytes[i]);
    }
    if (start == u"{\\rtf") {
        if (FLoadAllRTF || wide) {
            if (wide)
                rich->GetLines()->SetText(Field->GetAsString());
            else
                rich->CopyRichEditFromBlob(Field);
        } else {
            rich->LoadBlobStart(Field, 2);
        }
    } else {
        // Plain text mode is on for this load only, since the next cell may hold RTF.
        rich->SetPlainText(true);
        rich->GetLines()->SetText(Field->GetAsString());
        rich->SetPlainText(false);
    }
    // The lines end in a line break the cell does not show.
    String text = rich->GetText();
    // One line break is removed at most, so "a" followed by two breaks keeps the first.
    if (text.size() >= 2 && text.substr(text.size() - 2) == u"\r\n") text.resize(text.size() - 2);
    return text;
}

// ACol counts data columns, while the cell methods count grid columns, hence the added
// FIndicatorOffset: with an offset of 1, data column 0 is grid column 1. The cases run from
// special to general: rich text, memos, links, mapped values, then the field's display text.
String TkxDBGrid::GetFieldValue(Integer ACol) {
    TField* field = GetColField(ACol);
    if (!field) return String();
    TWinControl* control = nullptr;
    if (dynamic_cast<TBlobField*>(field) && IsRichEditCell(ACol + FIndicatorOffset, 1, control))
        return RichText(field);
    const TFieldType t = field->GetDataType();
    if (t == ftMemo || t == ftOraClob || t == ftWideMemo) {
        TDataSet* ds = GetDataLink()->GetDataSet();
        // Bof and Eof together mean an empty dataset, where a "(Memo)" mark would be misleading.
        // While inserting there is a record to show.
        if (ds && ds->Bof() && ds->Eof() && ds->GetState() != dsInsert) return String();
        if (FMemoAttributes.Contains(mGridShow)) {
            // A memo that cannot be read must not break the painting of the grid, so the cell
            // falls back to "(Memo)".
            try {
                if (ds && GetDataLink()->GetActiveRecord() == DbRow(GetRow()) + FRowOffset) ds->UpdateCursorPos();
                return field->GetAsString();
            } catch (const Exception&) {
            }
        }
        return u"(Memo)";
    }
    TkxCacheColInfoItem* item = GetCacheColInfo(ACol + FIndicatorOffset);
    if (item && item->ControlType == u"URL-Link") {
        String display, address;
        GetURLLink(field->GetDisplayText(), display, address);
        return display;
    }
    // Cleared before the mapping is tried, so a true from an earlier cell does not carry over. If
    // the edit has no mapping for the value, the display text is used.
    FieldMappedText = false;
    if (!GetEditControlOptions().Contains(ecoDisableCustomControls) &&
        IsCustomEditCell(ACol + FIndicatorOffset, FTitleOffset, control) && control && control != FDateTimePicker) {
        if (auto* edit = dynamic_cast<TkxDBCustomEdit*>(control)) {
            String text;
            if (edit->GetFieldMapText(field->GetAsString(), text)) {
                FieldMappedText = true;
                return text;
            }
        } else if (auto* group = dynamic_cast<TkxRadioGroup*>(control)) {
            return group->GetDisplayValue(field->GetAsString());
        }
    }
    return field->GetDisplayText();
}

String TkxDBGrid::WideGetFieldValue(Integer ACol) { return GetFieldValue(ACol); }

// ---- lookup combos for lookup fields

void TkxDBGrid::InitializeDefaultLookupFields() {
    TDataSource* source = GetDataSource();
    TDataSet* ds = source ? source->GetDataSet() : nullptr;
    if (!ds) throw EInvalidOperation(u"InitializeDefaultLookupFields needs a data source with a dataset");
    TCustomForm* form = GetParentForm(this);
    // The form owns the combos where there is one, and the same owner is searched for them by name
    // on the next run.
    TComponent* owner = form ? static_cast<TComponent*>(form) : GetOwner();
    for (TField* f : *ds->GetFields()) {
        if (!f->GetLookup()) continue;
        TkxColumn* column = ColumnByName(f->GetFieldName());
        if (!column || column->GetFieldName().empty()) return;
        // Dataset Orders and field CustName give "kxDBLookupComboOrdersCustName". The name is the
        // same on each run, so an existing combo is reused and no second component with that name
        // is made.
        const String name = u"kxDBLookupCombo" + ds->GetName() + f->GetFieldName();
        auto* combo = dynamic_cast<TkxDBLookupCombo*>(owner ? owner->FindComponent(name) : nullptr);
        if (!combo) {
            combo = new TkxDBLookupCombo(owner);
            combo->SetName(name);
        }
        combo->SetParent(this);
        combo->SetShowMatchText(true);
        combo->SetLookupTable(f->GetLookupDataSet());
        // Stays -1 if the field has no column in the grid; the drop-down width is then left as it
        // is.
        Integer col = -1;
        for (Integer i = 0; i < GetFieldCount(); ++i)
            if (GetDataLink()->GetFields(i) == f) col = i + FIndicatorOffset;
        if (col >= 0 && col < GetColCount()) combo->SetDropDownWidth(GetColWidths(col));
        const String result = f->GetLookupResultField();
        // Cleared first, because a reused combo still has the entry from the run before.
        combo->GetSelected()->Clear();
        combo->GetSelected()->Add(result + u"\t20\t" + result);
        // Comes last because SetControlType looks the combo up by name and attaches it, so the
        // combo must already be named and set up.
        SetControlType(f->GetFieldName(), fctLookupCombo, name);
    }
}

} // namespace velmora

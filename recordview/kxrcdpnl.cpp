/*
 * Shows one dataset record as a column or a flow of labelled controls inside a scroll box. Changes
 * to the data, fields or options lead to Apply, which runs the vertical or horizontal layout
 * either as a rebuild, which frees and makes the controls again, or as a re-layout, which only
 * moves those already there. EntryControls supplies the label and control for an entry, creating
 * the control or borrowing one from the form, and borrowed controls are recorded so that
 * FreeNonCustomControls can give them back. A rebuild places controls at once, while a re-layout
 * collects bounds in FPositions and applies them at the end. Rebuilds asked for by the data link
 * are posted as a size message, so they run later through Resize.
 */
#include "recordview/kxrcdpnl.h"

#include "datetime/kxdbdatetimepicker.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controls_messages.h"
#include "platform/controls/controlpublish_look.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/mathutils.h"
#include "platform/windows/geometry.h"
#include "platform/windows/messages.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

namespace {

// Converts a pixel count given for 96 dots per inch, so the fixed sizes and row gaps below can be
// written as plain numbers.
Integer Scaled(Integer Value) { return kxAdjustPixels(Value, 96); }

// Gives the extra width a date picker needs beside its text. Anything that is not a picker, or a
// picker with no visible button, gives 0, so callers can add the result without checking the
// control's type first.
Integer PickerButtonWidth(TControl* Control) {
    auto* picker = dynamic_cast<TkxDBCustomDateTimePicker*>(Control);
    if (!picker || !picker->GetShowButton() || !picker->GetButton()) return 0;
    return picker->GetButton()->GetWidth();
}

// Inside the platform's control grid, given-back controls keep their data
// binding: the grid binds its copies itself.
Boolean InsideCtrlGrid(TControl* Control) {
    // The walk starts at the control itself and follows the parents up, so the answer depends on
    // where the control sits at the moment of the call.
    for (TControl* c = Control; c; c = c->GetParent())
        if (kxIsClass(c, u"TDBCtrlGrid")) return true;
    return false;
}

} // namespace

void TkxRecordViewDataLink::ActiveChanged() {
    // The pointer is null once the panel's destructor has begun, so detaching the data source
    // there does not ask a dying panel to rebuild.
    if (FRecordViewPanel) FRecordViewPanel->RecreateControls();
}

// ---------------------------------------------------------------- published

VELMORA_PUBLISHED(TkxRecordViewPanel) {
    using Self = TkxRecordViewPanel;
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    r.Property(u"Style", &Self::GetStyle, &Self::SetStyle).Default(rvpsVertical);
    r.Property(u"Options", &Self::GetOptions, &Self::SetOptions)
        .Default(TkxRecordViewPanelOptions{rvopUseCustomControls, rvopShortenEditBox, rvopMaximizeMemoWidth,
                                           rvopUseDateTimePicker});
    r.Property(u"ControlOptions", &Self::GetControlOptions, &Self::SetControlOptions)
        .Default(TkxRecordViewControlOptions{});
    r.Property(u"LabelFont", &Self::GetLabelFont, &Self::SetLabelFont);
    r.Property(u"ReadOnlyColor", &Self::GetReadOnlyColor, &Self::SetReadOnlyColor)
        .Type(TypeInfoColor())
        .Default(clInactiveCaptionText);
    r.Property(u"EditSpacing", &Self::GetEditSpacing, &Self::SetEditSpacing);
    r.Property(u"Margin", &Self::GetMargin, &Self::SetMargin);
    r.Property(u"EditFrame", &Self::GetEditFrame, &Self::SetEditFrame);
    r.Property(u"Controller", &Self::GetController, &Self::SetController);
    r.Property(u"Selected", &Self::GetSelected, &Self::SetSelected);
    r.Property(u"ControlType", &Self::GetControlType, &Self::SetControlType);
    r.Property(u"PictureMasks", &Self::GetPictureMasks, &Self::SetPictureMasks);
    r.Property(u"RegexMasks", &Self::GetRegexMasks, &Self::SetRegexMasks);
    r.Property(u"ControlInfoInDataset", &Self::GetControlInfoInDataset, &Self::SetControlInfoInDataset).Default(true);
    r.Property(u"PictureMaskFromDataSet", &Self::GetPictureMaskFromDataSet, &Self::SetPictureMaskFromDataSet)
        .Default(true);
    r.Property(u"LinesPerMemoControl", &Self::GetLinesPerMemoControl, &Self::SetLinesPerMemoControl).Default(2);
    r.Property(u"Anchors", &Self::GetAnchors, &Self::SetAnchors).Default(TAnchors{akLeft, akTop});
    r.Property(u"Constraints", &Self::GetConstraints, &Self::SetConstraints);
    r.Event(u"OnBeforeCreateControl", &Self::OnBeforeCreateControl);
    r.Event(u"OnAfterCreateControl", &Self::OnAfterCreateControl);
    r.Event(u"OnSetControlEffects", &Self::OnSetControlEffects);
    r.Method(u"RecreateControls", &Self::RecreateControls);
}

VELMORA_MESSAGES(TkxRecordViewPanel) {
    m.On(WM_PAINT, &TkxRecordViewPanel::WMPaint);
    m.On(WM_SETFOCUS, &TkxRecordViewPanel::WMSetFocus);
    m.On(CM_FONTCHANGED, &TkxRecordViewPanel::CMFontChanged);
}

namespace {
// Runs as an argument of the base constructor call, which is the only place that comes before the
// base class is built. The owner is passed through unchanged.
TComponent* WithStyleColors(TComponent* AOwner) {
    TkxIntl::InitStyleColorsAndFonts();
    return AOwner;
}
} // namespace

// The edit spacing, margin and edit frame objects receive the panel itself while it is still being
// constructed. The label font's handler is hooked up only in the body, when the members that a
// layout uses already exist.
TkxRecordViewPanel::TkxRecordViewPanel(TComponent* AOwner)
    : TScrollBox(WithStyleColors(AOwner)), FDataLink(std::make_unique<TkxRecordViewDataLink>(this)),
      FLabelFont(std::make_unique<TFont>()), FEditSpacing(std::make_unique<TkxEditSpacing>(this)),
      FMargin(std::make_unique<TkxMargin>(this)), FEditFrame(std::make_unique<TkxEditFrame>(this)),
      FSelected(std::make_unique<TStringList>()), FControlType(std::make_unique<TStringList>()),
      FPictureMasks(std::make_unique<TStringList>()), FRegexMasks(std::make_unique<TStringList>()),
      FMeasure(std::make_unique<TBitmap>()) {
    SetControlStyle(GetControlStyle() + TControlStyle{csReplicatable});
    FLabelFont->OnChange = [this](TObject* Sender) { LabelFontChanged(Sender); };
    // Two behaviour switches. Element 0, off at first, makes EntryControls disable and recolour
    // borrowed controls of read-only fields. Element 1, on at first, lets ShowChildren repaint the
    // panel for transparent frames.
    Patch = VarArrayCreate({0, 1}, varVariant);
    Patch.PutElement({0}, false);
    Patch.PutElement({1}, true);
}

TkxRecordViewPanel::~TkxRecordViewPanel() {
    // The order matters: the link's back pointer and the font handler are cut first, so nothing
    // below can start a new layout. The borrowed controls then go home before the data source is
    // detached.
    FDataLink->FRecordViewPanel = nullptr;
    FLabelFont->OnChange = nullptr;
    FreeNonCustomControls(true);
    FDataLink->SetDataSource(nullptr);
    if (FController) kxUpdateController(FController, nullptr, this);
}

// ---------------------------------------------------------------- setters

void TkxRecordViewPanel::SetDataSource(TDataSource* Value) {
    // The child count tells whether assigning the source has already led to a new layout. If the
    // count is the same, the rebuild is run here directly. Apply refuses to work while the panel
    // is loading, so a source set by the form stream builds nothing at this point.
    const Integer before = GetControlCount();
    FDataLink->SetDataSource(Value);
    // Asks to be told when the source is destroyed, so that Notification can detach the link from
    // it.
    if (Value) Value->FreeNotification(this);
    if (GetControlCount() == before) LinkActive(FDataLink->GetActive());
}

// The argument is ignored, because the layout methods ask the data link themselves whether it is
// active.
void TkxRecordViewPanel::LinkActive(Boolean) { Apply(true); }

void TkxRecordViewPanel::SetStyle(TkxRecordViewPanelStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    if (!GetComponentState().Contains(csLoading)) Apply(true);
}

// The options decide which fields are shown and which kind of control they get, so a change needs
// a full rebuild and not just new positions.
void TkxRecordViewPanel::SetOptions(TkxRecordViewPanelOptions Value) {
    if (Value == FOptions) return;
    FOptions = Value;
    Apply(true);
}

// These flags are applied while labels and controls are being created, so a mere re-layout would
// not pick them up.
void TkxRecordViewPanel::SetControlOptions(TkxRecordViewControlOptions Value) {
    if (Value == FControlOptions) return;
    FControlOptions = Value;
    Apply(true);
}

void TkxRecordViewPanel::SetLinesPerMemoControl(Integer Value) {
    // Zero and negative values are ignored and the old value stays, which keeps the memo height
    // calculation at one line of text or more.
    if (Value <= 0 || Value == FLinesPerMemoControl) return;
    FLinesPerMemoControl = Value;
    Apply(true);
}

// The text settings are copied into the panel's own font, so the caller keeps its object. The
// font's change handler then starts the re-layout.
void TkxRecordViewPanel::SetLabelFont(TFont* Value) { FLabelFont->Assign(Value); }

// A re-layout is enough here: it measures the captions again and hands the font on to the existing
// labels.
void TkxRecordViewPanel::LabelFontChanged(TObject*) { Apply(false); }

void TkxRecordViewPanel::SetController(TkxController* Value) {
    // The same helper is called with null in the destructor to leave the controller.
    kxUpdateController(FController, Value, this);
    if (!FController) return;
    // The controller's frame settings overwrite the panel's own. Clearing the controller returns
    // earlier, so the panel then keeps the last settings it was given.
    FEditFrame->Assign(FController->GetFrame());
    if (HandleAllocated()) RecreateWnd();
}

// ---------------------------------------------------------------- small operations

Boolean TkxRecordViewPanel::IsSingleLineEditControl(TWinControl* Control) {
    // Decides by class whether a control keeps its own height. Everything else counts as
    // multi-line, check boxes included, so callers must deal with check boxes before they rely on
    // a false result.
    return kxIsClass(Control, u"TkxDBEdit") || kxIsClass(Control, u"TkxDBDateTimePicker");
}

TkxDBEdit* TkxRecordViewPanel::CreateDefaultEditControl(TComponent* Owner) { return new TkxDBEdit(Owner); }

// A null field is not shown. The read-only flag comes from the caller's entry and not from the
// field, while the calculated state is read from the field itself.
Boolean TkxRecordViewPanel::ShowField(TField* Field, Boolean ReadOnly) {
    if (!Field) return false;
    if (ReadOnly && FOptions.Contains(rvopHideReadOnly)) return false;
    if (Field->GetCalculated() && FOptions.Contains(rvopHideCalculated)) return false;
    return true;
}

// Records where a borrowed control came from and how it looked. It must run before the control is
// moved into the panel, because the parent, bounds and visibility are read from the control as it
// stands.
void TkxRecordViewPanel::AddCustomControl(TWinControl* Control) {
    auto item = std::make_unique<TkxCustomControlItem>();
    item->control = Control;
    item->Left = Control->GetLeft();
    item->Top = Control->GetTop();
    item->Width = Control->GetWidth();
    item->Height = Control->GetHeight();
    item->OldParent = Control->GetParent();
    item->OldVisible = Control->GetVisible();
    if (TkxButtonEffects* effects = TkxButtonEffects::Get(Control)) {
        item->ButtonFlat = effects->GetFlat();
        item->ButtonTransparent = effects->GetTransparent();
    }
    // Both the control and its former parent may be destroyed while the control is on loan.
    // Notification then drops the record or picks another parent to return to.
    Control->FreeNotification(this);
    if (item->OldParent) item->OldParent->FreeNotification(this);
    FCustomControls.push_back(std::move(item));
}

Boolean TkxRecordViewPanel::IsCustomItem(TControl* Control) {
    for (auto& item : FCustomControls)
        if (item->control == Control) return true;
    return false;
}

Boolean TkxRecordViewPanel::IsCustomEditCell(TField* Field, TWinControl*& Control) {
    // The panel's own form or frame is searched first. The dataset's owner is tried only after
    // that, which finds controls declared where the dataset lives, and a dataset without an owner
    // ends the search.
    if (kxIsCustomEditCell(this, kxGetOwnerFrameOrForm(this), Field, Control)) return true;
    TDataSet* dataSet = GetDataSource() ? GetDataSource()->GetDataSet() : nullptr;
    return dataSet && dataSet->GetOwner() && kxIsCustomEditCell(this, dataSet->GetOwner(), Field, Control);
}

void TkxRecordViewPanel::AddControlPosition(TControl* Control, Integer Left, Integer Top, Integer Width,
                                            Integer Height) {
    FPositions.push_back({Control, Left, Top, Width, Height});
}

TControlPosition* TkxRecordViewPanel::PositionOf(TControl* Control) {
    // Returns a pointer into the vector, so it is good only until the next position is added or
    // removed.
    for (auto& p : FPositions)
        if (p.control == Control) return &p;
    return nullptr;
}

void TkxRecordViewPanel::Place(Boolean Recreate, TControl* Control, Integer Left, Integer Top, Integer Width,
                               Integer Height) {
    // A rebuild moves the control straight away. A re-layout keeps one record per control, and a
    // second call for the same control replaces the first, which the horizontal layout uses when
    // it puts a label beneath its control.
    if (Recreate)
        Control->SetBounds(Left, Top, Width, Height);
    else if (TControlPosition* p = PositionOf(Control))
        *p = {Control, Left, Top, Width, Height};
    else
        AddControlPosition(Control, Left, Top, Width, Height);
}

// Shows every child; a transparent frame over a graphic control (other
// than a label) needs the panel painted again at once.
void TkxRecordViewPanel::ShowChildren() {
    Boolean graphic = false;
    for (Integer i = 0; i < GetControlCount(); ++i) {
        TControl* c = GetControls(i);
        c->SetVisible(true);
        if (!dynamic_cast<TWinControl*>(c) && !dynamic_cast<TLabel*>(c)) graphic = true;
    }
    if (graphic && Patch.GetElement({1}).AsBoolean() && FEditFrame->GetEnabled() && FEditFrame->GetTransparent())
        Repaint();
}

void TkxRecordViewPanel::ApplyPositions() {
    // After a rebuild the list is empty and this does nothing. In a re-layout, windows that exist
    // are moved without changing the focus or the stacking order, and SetBounds then sets the same
    // bounds on the control object, which also serves controls without a window.
    for (const TControlPosition& p : FPositions) {
        auto* windowed = dynamic_cast<TWinControl*>(p.control);
        if (windowed && windowed->HandleAllocated())
            SetWindowPos(windowed->GetHandle(), nullptr, p.Left, p.Top, p.Width, p.Height,
                         SWP_NOACTIVATE | SWP_NOZORDER);
        p.control->SetBounds(p.Left, p.Top, p.Width, p.Height);
    }
}

// ---------------------------------------------------------------- events

void TkxRecordViewPanel::DoOnBeforeCreateControl(TObject* Sender, TField* curField, Boolean& Accept) {
    if (OnBeforeCreateControl) OnBeforeCreateControl(Sender, curField, Accept);
}

void TkxRecordViewPanel::DoOnAfterCreateControl(TObject* Sender, TField* curField, TControl* Control) {
    // Called for labels as well as for the data controls, and the button effects may be null. The
    // panel's settings go in first and the events fire afterwards, so a handler can override them
    // for a single control.
    TkxButtonEffects* effects = TkxButtonEffects::Get(Control);
    if (effects) {
        effects->SetTransparent(FControlOptions.Contains(rvcTransparentButtons));
        effects->SetFlat(FControlOptions.Contains(rvcFlatButtons));
    }
    if (TkxEditFrame* frame = TkxEditFrame::Get(Control)) {
        frame->Assign(FEditFrame.get());
        // Fires only for controls that have an edit frame, and passes on a null effects pointer
        // when the control has no button effects.
        DoSetControlEffects(Sender, curField, Control, frame, effects);
    }
    if (OnAfterCreateControl) OnAfterCreateControl(Sender, curField, Control);
}

void TkxRecordViewPanel::DoSetControlEffects(TObject* Sender, TField* curField, TControl* Control,
                                             TkxEditFrame* Frame, TkxButtonEffects* ButtonEffects) {
    if (OnSetControlEffects) OnSetControlEffects(Sender, curField, Control, Frame, ButtonEffects);
}

// ---------------------------------------------------------------- rebuilding

void TkxRecordViewPanel::RecreateControls() {
    // Only windowed children owned by the panel are unbound here. Borrowed controls keep their
    // binding until FreeNonCustomControls returns them.
    for (Integer i = 0; i < GetControlCount(); ++i) {
        TControl* c = GetControls(i);
        if (c->GetOwner() == this && dynamic_cast<TWinControl*>(c)) kxSetControlDataField(c, u"");
    }
    // The rebuild is put off because this can be called from inside a dataset event. The posted
    // size message reaches Resize, which passes the flag to Apply. Without a window handle nothing
    // is posted, and the flag waits for the next resize.
    RecreateNextTime = true;
    if (HandleAllocated())
        PostMessage(GetHandle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(Word(GetWidth()), Word(GetHeight())));
}

void TkxRecordViewPanel::FreeNonCustomControls(Boolean FreeThem) {
    const Boolean designing = GetComponentState().Contains(csDesigning);
    // Goes backwards because deleting or moving a child shortens the list: after child 5 is gone,
    // child 4 still has its index. The extra range check covers a deletion that takes other
    // children along with it.
    for (Integer i = GetControlCount() - 1; i >= 0; --i) {
        if (i >= GetControlCount()) continue;
        TControl* child = GetControls(i);
        TkxCustomControlItem* item = nullptr;
        for (auto& it : FCustomControls)
            if (it->control == child) item = it.get();
        if (item) {
            auto* control = item->control;
            if (!dynamic_cast<TWinControl*>(control->GetOwner())) continue;
            // Visibility and bounds are restored from the record made when the control was
            // borrowed, before the control changes parent.
            control->SetVisible(item->OldVisible);
            control->SetBounds(item->Left, item->Top, item->Width, item->Height);
            TWinControl* oldParent = item->OldParent;
            // A former parent that is being destroyed must not receive the control back. A null
            // parent passes the test, and the control then simply leaves the panel.
            if (!oldParent || !oldParent->GetComponentState().Contains(csDestroying)) {
                if (TkxButtonEffects* effects = TkxButtonEffects::Get(control)) {
                    effects->SetTransparent(item->ButtonTransparent);
                    effects->SetFlat(item->ButtonFlat);
                }
                // At design time a control that was lying on the panel itself goes to the form
                // instead, because returning it to the panel would leave it among the children
                // being cleared.
                if (designing && oldParent == this)
                    control->SetParent(GetParentForm(this));
                else
                    control->SetParent(oldParent);
            }
            // This test follows the parent change, so it looks at the place the control has
            // returned to. At design time the binding stays.
            if (oldParent && !InsideCtrlGrid(control) && !designing) {
                kxSetControlDataSource(control, nullptr);
                kxSetControlDataField(control, u"");
            }
            continue;
        }
        // Deletes the labels as well as the controls, since the panel owns both. Children that are
        // neither owned nor borrowed are left alone.
        if (child->GetOwner() == this) {
            if (FreeThem)
                delete child;
            else if (dynamic_cast<TWinControl*>(child))
                kxSetControlDataField(child, u"");
        }
    }
    // The notification is withdrawn before the records go, so the panel is no longer told about
    // controls it has given up.
    for (auto& item : FCustomControls)
        if (item->control) item->control->RemoveFreeNotification(this);
    FCustomControls.clear();
}

Boolean TkxRecordViewPanel::Apply(Boolean Recreate) {
    // Moving children and setting scroll ranges can resize the panel and lead back here through
    // Resize. The flag turns such a nested call away, so a layout never starts inside another one.
    if (GetComponentState().Contains(csLoading) || InApply) return false;
    InApply = true;
    try {
        // The layouts compute positions from an unscrolled origin. With the panel still scrolled
        // down by 40 pixels, the rows would end up 40 pixels off.
        GetHorzScrollBar()->SetPosition(0);
        GetVertScrollBar()->SetPosition(0);
        if (FStyle == rvpsHorizontal)
            DisplayHorizontal(Recreate);
        else
            DisplayVertical(Recreate);
        // If the panel itself has the focus after a rebuild, the form is asked to move it to the
        // next control. The message is posted, so it is handled after this layout has finished.
        if (Recreate && Screen && Screen->GetActiveControl() == this)
            if (TCustomForm* form = GetParentForm(this); form && form->HandleAllocated())
                PostMessage(form->GetHandle(), WM_NEXTDLGCTL, 0, 0);
    } catch (...) {
        // Resets the state before passing the error on. If InApply stayed set, the panel would
        // refuse all later layouts, and leftover positions could point to controls that no longer
        // exist.
        FPositions.clear();
        InApply = false;
        RecreateNextTime = false;
        throw;
    }
    InApply = false;
    RecreateNextTime = false;
    return true;
}

// One entry's label and control. Rebuilding makes them (or borrows the
// control); re-laying out finds what the last build left.
Boolean TkxRecordViewPanel::EntryControls(const TkxRecordViewEntry& Entry, Boolean Recreate, TLabel*& Label,
                                          TControl*& Control, Boolean& IsCheck, Boolean& Borrowed) {
    // False means the entry is skipped. True with a null Control means that only the label is
    // there, so callers must test Control before using it.
    TField* field = Entry.Field;
    Label = nullptr;
    Control = nullptr;
    IsCheck = false;
    Borrowed = false;
    if (!Recreate) {
        for (Integer i = 0; i < GetControlCount() && !Control; ++i) {
            TControl* c = GetControls(i);
            // The field name is the only tie between an entry and the control made for it, and it
            // is compared without regard to case. A control whose field name has been cleared is
            // therefore not found.
            if (dynamic_cast<TWinControl*>(c) && SameText(kxGetControlDataField(c), field->GetFieldName())) Control = c;
        }
        if (!Control) return false;
        // Labels have no field name and are recognised by the control they point to.
        for (Integer i = 0; i < GetControlCount() && !Label; ++i)
            if (auto* l = dynamic_cast<TLabel*>(GetControls(i)); l && l->GetFocusControl() == Control) Label = l;
        IsCheck = dynamic_cast<TkxDBCheckBox*>(Control) != nullptr;
        Borrowed = IsCustomItem(Control);
        if (Label) {
            Label->SetAutoSize(FStyle == rvpsHorizontal);
            Label->SetAlignment(FStyle == rvpsHorizontal ? taLeftJustify : taRightJustify);
            // A label whose colour differs from the panel's label font, for example because an
            // event handler changed it, keeps its own font.
            if (Label->GetFont()->GetColor() == FLabelFont->GetColor()) Label->GetFont()->Assign(FLabelFont.get());
        }
        return true;
    }

    // A handler can refuse the field before anything is created, and then neither a label nor a
    // control exists for it.
    Boolean accept = true;
    DoOnBeforeCreateControl(this, field, accept);
    if (!accept) return false;
    TDataSet* dataSet = GetDataSource() ? GetDataSource()->GetDataSet() : nullptr;
    const TkxFieldControlChoice choice =
        kxChooseFieldControl(this, kxGetOwnerFrameOrForm(this), dataSet ? dataSet->GetOwner() : nullptr, field,
                             UseCustomControls(), FOptions.Contains(rvopUseDateTimePicker),
                             GetComponentState().Contains(csDesigning));
    IsCheck = choice.Kind == fckCheckBox;
    Borrowed = choice.Kind == fckCustom;
    Label = IsCheck ? new TkxLabel(this) : new TLabel(this);
    // New labels and controls start hidden and are shown together by ShowChildren at the end, so
    // the user does not see them being moved about.
    Label->SetVisible(false);
    Label->SetParent(this);
    Label->GetFont()->Assign(FLabelFont.get());
    Label->SetCaption(Entry.DisplayLabel);
    Label->SetAutoSize(FStyle == rvpsHorizontal);
    if (FControlOptions.Contains(rvcTransparentLabels)) Label->SetTransparent(true);
    FCurrentLabel = Label;
    // Handlers get the label here, before the control for the same field exists, and the control
    // in a second call made by the layout after placing it.
    DoOnAfterCreateControl(this, field, Label);

    const Boolean readOnly = Entry.ReadOnly;
    const Boolean calculated = field->GetCalculated();
    if (Borrowed) {
        TWinControl* control = choice.Custom;
        // The record must be made before SetParent, or the panel itself would be stored as the
        // place to return to.
        AddCustomControl(control);
        Label->SetFocusControl(control);
        control->SetParent(this);
        if (!kxBindFieldControl(control, GetDataSource(), field)) return true; // the label stays
        if (readOnly && Patch.GetElement({0}).AsBoolean()) {
            control->SetEnabled(false);
            control->SetTabStop(false);
            control->SetColor(FReadOnlyColor);
        }
        Control = control;
        return true;
    }
    TControl* control = kxCreateFieldControl(choice, this);
    // When no special control is made for the field, the overridable factory method supplies a
    // plain edit.
    if (!control) {
        TkxDBEdit* edit = CreateDefaultEditControl(this);
        edit->SetControlStyle(edit->GetControlStyle() + TControlStyle{csNoDesignVisible});
        control = edit;
    }
    control->SetVisible(false);
    auto* windowed = dynamic_cast<TWinControl*>(control);
    if (windowed) {
        Label->SetFocusControl(windowed);
        windowed->SetParent(this);
    }
    if (auto* box = dynamic_cast<TkxDBCheckBox*>(control)) box->LabelControl = Label;
    // A control that cannot be bound is deleted again. The entry still returns true, so the caller
    // lays out its label alone.
    if (!kxBindFieldControl(control, GetDataSource(), field)) {
        delete control;
        return true;
    }
    // Lets Notification hear when the field is destroyed, which at design time clears the panel.
    field->FreeNotification(this);
    if (IsCheck) {
        control->SetWidth(Scaled(17));
        if (readOnly || calculated) {
            windowed->SetTabStop(false);
            control->SetEnabled(false);
        }
    } else {
        // Read-only and calculated fields share the colour and drop out of the tab order. Only
        // read-only ones are also disabled further down, so a calculated value stays enabled,
        // whereas a check box above is disabled in both cases.
        if (readOnly || calculated) {
            control->SetColor(FReadOnlyColor);
            if (windowed) windowed->SetTabStop(false);
        }
        if (auto* edit = dynamic_cast<TkxDBEdit*>(control)) {
            auto* stringField = dynamic_cast<TStringField*>(field);
            // The field size limits typing only when the field has no edit mask. With a mask, the
            // edit's length limit is left as it was.
            if (stringField && stringField->GetEditMask().empty()) edit->SetMaxLength(stringField->GetSize());
        }
        if (readOnly) control->SetEnabled(false);
        // The panel gives a created edit its mask only when the panel is the
        // mask's source; else the edit reads the dataset's mask itself. Both
        // layouts give it the field's regular-expression mask.
        if (auto* edit = dynamic_cast<TkxDBCustomEdit*>(control)) {
            if (kxGetPictureControl(this, field->GetDataSet()) == this) {
                kxInitFieldMasks(this, edit, field, true);
            } else {
                String regex;
                String message;
                Boolean caseSensitive = true;
                kxRegexByField(this, field->GetFieldName(), regex, caseSensitive, message);
                edit->GetRegexMask()->SetMask(regex);
                edit->GetRegexMask()->SetCaseSensitive(caseSensitive);
                edit->GetRegexMask()->SetErrorMessage(message);
                edit->GetRegexMask()->SetAllowInvalidExit(false);
            }
        }
    }
    Control = control;
    return true;
}

// ---------------------------------------------------------------- vertical

void TkxRecordViewPanel::DisplayVertical(Boolean Recreate) {
    // With no children there is nothing to move, so a re-layout becomes a rebuild.
    if (GetControlCount() == 0) Recreate = true;
    TDataSet* dataSet = GetDataSource() ? GetDataSource()->GetDataSet() : nullptr;
    // Returns before anything is freed, so the controls of the last build stay while the link is
    // inactive. With no dataset at all they are freed and the panel stays empty.
    if (dataSet && !FDataLink->GetActive()) return;
    if (Recreate) FreeNonCustomControls(true);
    if (!dataSet || !dataSet->GetActive()) return;

    const std::vector<TkxRecordViewEntry> entries = kxRecordViewEntries(dataSet, FSelected.get());
    FPositions.clear();
    TCanvas* canvas = FMeasure->GetCanvas();
    TkxVertEditSpacing* spacing = FEditSpacing->GetVerticalView();
    // Entries without a field are skipped in this layout. The horizontal one treats them as row
    // breaks.
    auto shown = [this](const TkxRecordViewEntry& e) { return e.Field && ShowField(e.Field, e.ReadOnly); };

    // Text is measured on an off-screen bitmap, which works before the panel has a window. The
    // label font is used for the captions, then the panel's font for the edit sizes.
    canvas->GetFont()->Assign(FLabelFont.get());
    Integer labelColumn = 0;
    for (const auto& e : entries)
        if (shown(e)) labelColumn = std::max(labelColumn, canvas->TextWidth(e.DisplayLabel));
    canvas->GetFont()->Assign(GetFont());
    const Integer zero = canvas->TextWidth(u"0");
    // With a text height of 13 and 2 lines per memo this gives 13 * 2 + 8 = 34 pixels.
    const Integer memoHeight = canvas->TextHeight(u"0") * FLinesPerMemoControl + 8;
    // One extra character and 3 pixels are added to the display width: with a digit 7 pixels wide,
    // 10 characters need 7 * 11 + 3 = 80 pixels.
    auto charWidth = [zero](Integer w) { return zero * (w + 1) + 3; };
    // All edits start at one x position, just past the longest caption. A left offset of 4, a
    // label column of 90 and a gap of 6 put them at 100.
    EditStartOffset = FMargin->GetLeftOffset() + labelColumn + spacing->GetBetweenLabelEdit();
    Integer available = GetWidth() - EditStartOffset - FMargin->GetRightOffset();
    if (GetBorderStyle() == bsSingle) available -= 4;
    // One option only cuts and the other only widens. With 206 pixels available, shortening turns
    // 300 into 206, consistent width turns 80 into 206, and both together make every clamped box
    // exactly 206 wide.
    auto clamp = [&](Integer w) {
        if (FOptions.Contains(rvopShortenEditBox) && w > available) w = available;
        if (FOptions.Contains(rvopConsistentEditWidth) && w < available) w = available;
        return w;
    };

    // Borrowed controls must be children again before the loop, because a re-layout looks for them
    // among the panel's children only.
    if (!Recreate)
        for (auto& item : FCustomControls)
            if (item->control) item->control->SetParent(this);
    Integer y = FMargin->GetTopOffset();
    Integer lastHeight = 8;
    Integer widest = 0;
    FTabOrder = 0;
    std::vector<TControl*> multiLine;
    for (const auto& e : entries) {
        if (!shown(e)) continue;
        TLabel* label = nullptr;
        TControl* control = nullptr;
        Boolean isCheck = false;
        Boolean borrowed = false;
        if (!EntryControls(e, Recreate, label, control, isCheck, borrowed)) continue;
        if (label) {
            // The label is lowered slightly to line up with the text in the box beside it. It gets
            // the width of the whole column and is right-aligned, so captions end next to their
            // edits.
            Place(Recreate, label, FMargin->GetLeftOffset(), y + (isCheck ? 1 : 4), labelColumn, label->GetHeight());
            label->SetAlignment(taRightJustify);
        }
        if (!control) continue;
        // The numbers are given out in entry order, so the Tab key follows the rows from top to
        // bottom.
        if (auto* w = dynamic_cast<TWinControl*>(control)) w->SetTabOrder(FTabOrder++);
        Integer width;
        Integer height = control->GetHeight();
        if (isCheck) {
            width = Scaled(17);
        } else {
            auto* windowed = dynamic_cast<TWinControl*>(control);
            const Boolean single = windowed && IsSingleLineEditControl(windowed);
            if (borrowed && kxIsClass(control, u"TkxCustomRichEdit"))
                width = available;
            else if (!single)
                width = available;
            else
                width = charWidth(e.DisplayWidth) + PickerButtonWidth(control);
            width = clamp(width);
            // Controls that are not single-line take the memo height and are remembered, because
            // they were sized to the full width and must shrink if a vertical scroll bar appears.
            if (!single) {
                height = memoHeight;
                multiLine.push_back(control);
            }
        }
        Place(Recreate, control, EditStartOffset, y, width, height);
        if (Recreate) {
            // The handler may resize the control. A changed width is clamped again, and the real
            // size is read back so that the next row starts below what is actually there.
            DoOnAfterCreateControl(this, e.Field, control);
            if (!isCheck && control->GetWidth() != width) control->SetWidth(clamp(control->GetWidth()));
            width = control->GetWidth();
            height = control->GetHeight();
        }
        widest = std::max(widest, width);
        lastHeight = height;
        y += Scaled(spacing->GetBetweenRow()) + height;
    }
    // The gap after the last row is taken back and the bottom margin added. With a top offset of
    // 4, two rows of 21, a scaled gap of 5 and a bottom offset of 4, y goes 4, 30, 56 and ends at
    // 55.
    y += FMargin->GetBottomOffset() - Scaled(spacing->GetBetweenRow());
    GetVertScrollBar()->SetMargin(6);
    // One scroll step is about one row, using the height of the last control placed, or the
    // starting value of 8 when there was none. The clamp keeps the step within 1 to 32767.
    GetVertScrollBar()->SetIncrement(std::clamp(Scaled(spacing->GetBetweenRow()) + lastHeight, 1, 32767));
    GetVertScrollBar()->SetRange(std::max(y, 0));

    const Boolean needsVertical = GetClientHeight() < y;
    // The vertical bar takes room from the rows, so boxes that are too wide are narrowed after the
    // fact. Without a width option only the multi-line ones shrink, and single-line boxes keep the
    // width of their field.
    if (needsVertical) {
        available -= GetSystemMetrics(SM_CXHTHUMB);
        const Boolean all = FOptions.Contains(rvopShortenEditBox) || FOptions.Contains(rvopConsistentEditWidth);
        auto narrows = [&](TControl* c) {
            return all || std::find(multiLine.begin(), multiLine.end(), c) != multiLine.end();
        };
        // After a rebuild the controls already have their bounds and are changed directly. In a
        // re-layout only the records are changed, since nothing has been moved yet.
        if (Recreate) {
            for (Integer i = 0; i < GetControlCount(); ++i) {
                TControl* c = GetControls(i);
                if (dynamic_cast<TWinControl*>(c) && c->GetWidth() > available && narrows(c)) c->SetWidth(available);
            }
        } else {
            for (auto& p : FPositions)
                if (dynamic_cast<TWinControl*>(p.control) && p.Width > available && narrows(p.control))
                    p.Width = available;
        }
        if (FOptions.Contains(rvopShortenEditBox) || FOptions.Contains(rvopConsistentEditWidth)) {
            widest = std::min(widest, available);
        } else if (!Recreate) {
            widest = 0;
            for (auto& p : FPositions) widest = std::max(widest, p.Width);
        }
    }
    Integer range = FOptions.Contains(rvopConsistentEditWidth) ? widest
                                                               : EditStartOffset + widest + FMargin->GetRightOffset();
    if (needsVertical) range -= GetSystemMetrics(SM_CXHTHUMB);
    GetHorzScrollBar()->SetMargin(6);
    GetHorzScrollBar()->SetRange(std::max(range, 0));

    // The records are applied after the last width corrections, so a control is not first moved to
    // a size that is then revised.
    ApplyPositions();
    FPositions.clear();
    ShowChildren();
}

// ---------------------------------------------------------------- horizontal

void TkxRecordViewPanel::DisplayHorizontal(Boolean Recreate) {
    if (GetControlCount() == 0) Recreate = true;
    TDataSet* dataSet = GetDataSource() ? GetDataSource()->GetDataSet() : nullptr;
    if (dataSet && !FDataLink->GetActive()) return;
    if (Recreate) FreeNonCustomControls(true);
    if (!dataSet) return;

    const std::vector<TkxRecordViewEntry> entries = kxRecordViewEntries(dataSet, FSelected.get());
    FPositions.clear();
    TCanvas* canvas = FMeasure->GetCanvas();
    TkxHorzEditSpacing* spacing = FEditSpacing->GetHorizontalView();
    canvas->GetFont()->Assign(GetFont());
    const Integer zero = canvas->TextWidth(u"0");
    const Integer memoHeight = canvas->TextHeight(u"0") * FLinesPerMemoControl + 8;
    auto charWidth = [zero](Integer w) { return zero * (w + 1) + 3; };
    Integer widestC = 0;
    // The widest edit any shown field would need, used further down as the lower limit for
    // maximized memos before they are shortened.
    for (const auto& e : entries)
        if (e.Field && ShowField(e.Field, e.ReadOnly)) widestC = std::max(widestC, charWidth(e.DisplayWidth));
    EditStartOffset = FMargin->GetLeftOffset();
    Integer available = GetWidth() - EditStartOffset - FMargin->GetRightOffset();
    if (GetBorderStyle() == bsSingle) available -= 4;
    const Integer betweenInRow = spacing->GetBetweenEditsInRow();
    const Integer indent = spacing->GetLabelIndent();
    auto shorten = [&](Integer w) { return FOptions.Contains(rvopShortenEditBox) && w > available ? available : w; };

    if (!Recreate)
        for (auto& item : FCustomControls)
            if (item->control) item->control->SetParent(this);
    Integer y = FMargin->GetTopOffset();
    Integer x = 0;
    Integer rowHeight = 0;
    Integer labelHeight = 0;
    Integer widest = 0;
    FTabOrder = 0;
    // Moves down by the whole finished row: a row gap of 5, a label gap of 2, a control height of
    // 21 and a label height of 13 add up to 41. The label height is kept, so a break straight
    // after another one still moves down and leaves an empty band.
    auto rowBreak = [&] {
        x = 0;
        y += Scaled(spacing->GetBetweenRow()) + spacing->GetBetweenLabelEdit() + rowHeight + labelHeight;
        rowHeight = 0;
    };
    for (const auto& e : entries) {
        // An entry without a field is a forced line break.
        if (!e.Field) {
            rowBreak();
            continue;
        }
        if (!ShowField(e.Field, e.ReadOnly)) continue;
        canvas->GetFont()->Assign(FLabelFont.get());
        // The caption is measured with the label font, and the panel's font is put back at once
        // because the canvas is shared.
        const Integer labelWidth = canvas->TextWidth(e.DisplayLabel);
        canvas->GetFont()->Assign(GetFont());
        TWinControl* custom = nullptr;
        // Decides before the control exists whether the field wants a full row, which is why the
        // custom control is looked up here and again when the entry is built.
        const Boolean wide = FOptions.Contains(rvopMaximizeMemoWidth) &&
                             (e.Field->IsBlob() || (UseCustomControls() && IsCustomEditCell(e.Field, custom) &&
                                                    kxIsClass(custom, u"TkxCustomRichEdit")));
        const Integer wanted = wide ? available : charWidth(e.DisplayWidth);
        // Wraps when the entry would come within 8 pixels of the right edge. With 300 available, x
        // at 180 and a spacing of 6, a box of 80 ends at 266 and stays, while one of 110 reaches
        // 296 and wraps. The first entry of a row never wraps, so one that is too wide cannot
        // cause a break of its own.
        if (x > 0 && std::max(wanted, labelWidth + indent) + betweenInRow + x >= available - 8) rowBreak();

        TLabel* label = nullptr;
        TControl* control = nullptr;
        Boolean isCheck = false;
        Boolean borrowed = false;
        if (!EntryControls(e, Recreate, label, control, isCheck, borrowed)) continue;
        Integer labelTop = y;
        if (label) {
            label->SetAutoSize(true);
            label->SetAlignment(taLeftJustify);
            Place(Recreate, label, FMargin->GetLeftOffset() + x + indent, y, label->GetWidth(), label->GetHeight());
            labelHeight = label->GetHeight();
        }
        if (!control) continue;
        if (auto* w = dynamic_cast<TWinControl*>(control)) w->SetTabOrder(FTabOrder++);
        Integer left = EditStartOffset + x;
        Integer top = y + spacing->GetBetweenLabelEdit() + labelHeight;
        Integer width;
        Integer height = control->GetHeight();
        auto* windowed = dynamic_cast<TWinControl*>(control);
        const Boolean single = windowed && IsSingleLineEditControl(windowed);
        if (isCheck) {
            width = Scaled(17);
            // A check box counts as at least as tall as the row so far, so with a label beneath it
            // the label lines up with the others in the row.
            height = std::max(rowHeight, height);
        } else if (!single && FOptions.Contains(rvopMaximizeMemoWidth) &&
                   (!borrowed || kxIsClass(control, u"TkxCustomRichEdit"))) {
            // A maximized control starts at the left margin whatever x is. For blob fields, the
            // wrap test above has already moved on to a new row.
            left = EditStartOffset;
            width = shorten(std::max(widestC, available));
            height = memoHeight;
        } else {
            width = shorten(charWidth(e.DisplayWidth) + PickerButtonWidth(control));
            if (!single) height = memoHeight;
        }
        // Swaps the two: the control takes the label's place and the label goes under it. With the
        // top at 10, a height of 21 and a gap of 2, the label moves to 32. The row as a whole
        // needs the same height, so the row break sum holds for both arrangements.
        if (FOptions.Contains(rvopLabelsBeneathControl) && label) {
            top = labelTop;
            Place(Recreate, label, FMargin->GetLeftOffset() + x + indent,
                  top + height + spacing->GetBetweenLabelEdit() - 1, label->GetWidth(), label->GetHeight());
        }
        Place(Recreate, control, left, top, width, height);
        if (Recreate) {
            DoOnAfterCreateControl(this, e.Field, control);
            if (control->GetWidth() != width) control->SetWidth(shorten(control->GetWidth()));
            width = control->GetWidth();
            height = control->GetHeight();
        }
        widest = std::max(widest, width);
        rowHeight = std::max(rowHeight, height);
        // The wider of the box and its indented caption decides where the next entry starts, so a
        // long caption over a short box is not overlapped.
        x += std::max(width, labelWidth + indent) + betweenInRow;
    }
    // Closes the last row, which no row break has added to y yet, and adds the bottom margin.
    y += spacing->GetBetweenLabelEdit() + rowHeight + labelHeight + FMargin->GetBottomOffset();
    GetVertScrollBar()->SetMargin(6);
    GetVertScrollBar()->SetRange(std::max(y, 0));

    const Boolean needsVertical = GetHeight() - 5 < y;
    if (needsVertical) {
        available -= GetSystemMetrics(SM_CXHTHUMB);
        const Boolean all = FOptions.Contains(rvopShortenEditBox) || FOptions.Contains(rvopConsistentEditWidth);
        // Check boxes are ruled out by type here, because the single-line test does not recognise
        // them and they must keep their small width.
        auto multi = [this](TControl* c) {
            auto* w = dynamic_cast<TWinControl*>(c);
            return w && !IsSingleLineEditControl(w) && !dynamic_cast<TkxDBCheckBox*>(c);
        };
        if (Recreate) {
            for (Integer i = 0; i < GetControlCount(); ++i) {
                TControl* c = GetControls(i);
                if (dynamic_cast<TWinControl*>(c) && c->GetWidth() > available && (all || multi(c)))
                    c->SetWidth(available);
            }
            // Nothing is recorded while rebuilding: the widest control now
            // placed keeps every control reachable.
            widest = 0;
            for (Integer i = 0; i < GetControlCount(); ++i)
                if (dynamic_cast<TWinControl*>(GetControls(i))) widest = std::max(widest, GetControls(i)->GetWidth());
        } else {
            widest = 0;
            // Takes the widest from the corrected records, labels included, so the horizontal
            // range matches what is about to be applied.
            for (auto& p : FPositions) {
                if (dynamic_cast<TWinControl*>(p.control) && p.Width > available && (all || multi(p.control)))
                    p.Width = available;
                widest = std::max(widest, p.Width);
            }
        }
        if (FOptions.Contains(rvopShortenEditBox)) widest = std::min(widest, available);
    }
    Integer range = EditStartOffset + widest + FMargin->GetRightOffset();
    if (needsVertical) range -= GetSystemMetrics(SM_CXHTHUMB);
    GetHorzScrollBar()->SetMargin(6);
    GetHorzScrollBar()->SetRange(std::max(range, 0));

    ApplyPositions();
    FPositions.clear();
    ShowChildren();
}

// ---------------------------------------------------------------- reacting to changes

void TkxRecordViewPanel::Resize() {
    TScrollBox::Resize();
    // Carries out a rebuild that was asked for earlier, or just moves the controls. While the
    // panel is hidden nothing is done and the request stays pending for a later resize.
    if (GetVisible()) Apply(RecreateNextTime);
}

void TkxRecordViewPanel::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    const Integer ppi = Screen ? Screen->GetPixelsPerInch() : 96;
    if (ppi > 97 && !GetParentFont()) {
        // The handler is silenced while the height changes, so the layout runs once at the end and
        // not twice. At 144 dots per inch a height of -12 becomes -18.
        auto keep = FLabelFont->OnChange;
        FLabelFont->OnChange = nullptr;
        FLabelFont->SetHeight(MulDiv(FLabelFont->GetHeight(), ppi, 96));
        FLabelFont->OnChange = keep;
    }
    Apply(false);
}

void TkxRecordViewPanel::Notification(TComponent* AComponent, TOperation Operation) {
    TScrollBox::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    const Boolean designing = GetComponentState().Contains(csDesigning);
    const Boolean destroying = GetComponentState().Contains(csDestroying);
    if (dynamic_cast<TField*>(AComponent)) {
        // At design time the loss of one field clears all the controls. At run time, or while the
        // panel is being destroyed, the event is ignored.
        if (designing && !destroying) FreeNonCustomControls(true);
        return;
    }
    if (FDataLink && AComponent == GetDataSource()) FDataLink->SetDataSource(nullptr);
    if (AComponent == FController) FController = nullptr;
    for (auto& item : FCustomControls)
        if (item->OldParent == AComponent) item->OldParent = GetParentForm(this);
    for (size_t i = 0; i < FCustomControls.size(); ++i) {
        if (FCustomControls[i]->control != AComponent) continue;
        // The record goes first, so that nothing tries to give back a control that is being
        // destroyed. Leaving the loop right after the erase is needed because the positions have
        // shifted.
        FCustomControls.erase(FCustomControls.begin() + Integer(i));
        RecreateNextTime = true;
        if (designing && !destroying) RecreateControls();
        break;
    }
    // A control destroyed in the middle of a layout must not stay in the list, because
    // ApplyPositions uses the pointers without checking them.
    FPositions.erase(std::remove_if(FPositions.begin(), FPositions.end(),
                                    [AComponent](const TControlPosition& p) { return p.control == AComponent; }),
                     FPositions.end());
}

void TkxRecordViewPanel::CreateParams(TCreateParams& Params) {
    TScrollBox::CreateParams(Params);
    // Without these class styles Windows does not invalidate the whole client area each time the
    // size changes, which reduces flicker while the layout moves the children itself.
    Params.WindowClass.style &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

void TkxRecordViewPanel::CreateWnd() {
    // A panel created by a control grid may not have a parent yet. It has to get one before the
    // inherited call creates the window, since a child window needs a parent.
    if (!GetParent() && GetOwner() && kxIsClass(GetOwner(), u"TDBCtrlGrid"))
        if (auto* grid = dynamic_cast<TWinControl*>(GetOwner())) SetParent(grid);
    TScrollBox::CreateWnd();
    // Children are hidden until the next layout has placed them, and ShowChildren makes them
    // visible again.
    for (Integer i = 0; i < GetControlCount(); ++i)
        if (GetControls(i)->GetVisible()) GetControls(i)->SetVisible(false);
}

void TkxRecordViewPanel::WMPaint(TWMPaint& Message) {
    // A control grid paints the panel's copy for its other rows into the
    // device context it gives.
    if (kxInPaintCopyState(GetControlState()) && Message.DC()) {
        HDC dc = Message.DC();
        TCanvas canvas;
        canvas.SetHandle(dc);
        canvas.GetBrush()->Assign(GetBrush());
        canvas.FillRect(Rect(0, 0, GetWidth(), GetHeight()));
        // The device context belongs to the grid, so the canvas lets go of it before it is
        // destroyed. The child controls are then drawn into the same context, on top of the
        // background just filled.
        canvas.SetHandle(nullptr);
        PaintControls(dc, nullptr);
        Message.Message().Result = 0;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxRecordViewPanel::WMSetFocus(TMessage& Message) { VELMORA_INHERITED_MESSAGE(Message); }

bool TkxRecordViewPanel::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    // The inherited handler goes first. If it does not deal with the wheel, the panel scrolls by
    // 20 pixels and reports the message as handled, so it is not passed on to the parent.
    if (TScrollBox::DoMouseWheelDown(Shift, MousePos)) return true;
    GetVertScrollBar()->SetPosition(GetVertScrollBar()->GetPosition() + 20);
    return true;
}

bool TkxRecordViewPanel::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (TScrollBox::DoMouseWheelUp(Shift, MousePos)) return true;
    GetVertScrollBar()->SetPosition(GetVertScrollBar()->GetPosition() - 20);
    return true;
}

// Registers the class by name, so that form streams containing this panel can create it.
VELMORA_INITIALIZATION(kxrcdpnl, 9102) { RegisterClasses({TkxRecordViewPanel::StaticClass()}); }

} // namespace velmora

// The record-view dialog's two layouts: labels beside their controls in one
// column (vertical), or above them in rows that wrap (horizontal); and the
// making of each entry's label and control that both share.
#include "recordview/kxrcdvw.h"

#include "datetime/kxdbdatetimepicker.h"
#include "foundation/kxcommon.h"
#include "lookup/kxdblook.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/buttons.h"
#include "platform/controls/menus.h"
#include "platform/controls/panels.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/windows/screen.h"
#include "platform/windows/sysmetrics.h"

#include <algorithm>

namespace velmora {

namespace {

// Brings a length written for 96 pixels per inch, the base density also tested in
// MakeEntryControl, to the current one. Values passed in must not be scaled already.
Integer Scaled(Integer Value) { return kxAdjustPixels(Value, 96); }

// Extra width for a date picker's drop-down button, added to the text width so that the button
// does not eat into the room for characters. Returns 0 for a null control, any other kind of
// control, or a picker whose button is hidden or not there.
Integer PickerButtonWidth(TControl* Control) {
    auto* picker = dynamic_cast<TkxDBCustomDateTimePicker*>(Control);
    if (!picker || !picker->GetShowButton() || !picker->GetButton()) return 0;
    return picker->GetButton()->GetWidth();
}

Boolean IsRichEdit(TControl* Control) { return Control && kxIsClass(Control, u"TkxCustomRichEdit"); }

} // namespace

// Width in pixels for DisplayWidth characters, taking "0" as the typical one, with one spare
// character and 3 pixels over. If "0" is 7 pixels wide, 10 characters give 7 * 11 + 3 = 80. The
// result depends on the font now on the form's canvas, so callers must put the form's font back
// after measuring captions.
Integer TkxRecordViewDialog::CharWidth(Integer DisplayWidth) {
    return FForm->GetCanvas()->TextWidth(u"0") * (DisplayWidth + 1) + 3;
}

// Height of any control that is not a single-line edit. With text 13 pixels high and
// FLinesPerMemoControl at 3, it is 13 * 3 + 8 = 47.
Integer TkxRecordViewDialog::MultiLineHeight() {
    return FForm->GetCanvas()->TextHeight(u"0") * FLinesPerMemoControl + 8;
}

// Shortens first, then widens, each under its own option. With 300 available, 400 becomes 300 only
// under rvoShortenEditBox, and 200 becomes 300 only under rvoConsistentEditWidth with
// ConsistentToo set. With neither option the width passes through, even when it is too wide.
Integer TkxRecordViewDialog::ClampWidth(Integer Width, Integer Available, Boolean ConsistentToo) {
    if (FOptions.Contains(rvoShortenEditBox) && Width > Available) Width = Available;
    if (ConsistentToo && FOptions.Contains(rvoConsistentEditWidth) && Width < Available) Width = Available;
    return Width;
}

TLabel* TkxRecordViewDialog::MakeEntryLabel(const TkxRecordViewEntry& Entry) {
    String checked;
    String unchecked;
    // IsCheckBox also hands back its two strings, but here just its answer counts: a check box
    // entry gets a TkxLabel, which MakeEntryControl later ties to the box.
    const Boolean checkBox = FOptions.Contains(rvoUseCustomControls) && IsCheckBox(Entry.Field, checked, unchecked);
    TScrollBox* box = FForm->ScrollBox;
    TLabel* label = checkBox ? new TkxLabel(box) : new TLabel(box);
    label->SetParent(box);
    label->GetFont()->Assign(FLabelFont.get());
    label->SetCaption(Entry.DisplayLabel);
    // The layouts give the label its bounds. An auto-sizing label would shrink to its caption and
    // spoil the right-justified column of the vertical layout.
    label->SetAutoSize(false);
    if (FControlOptions.Contains(rvcTransparentLabels)) label->SetTransparent(true);
    // Set before the event fires, so a handler already finds the new label as the current one.
    FCurrentLabel = label;
    DoOnAfterCreateControl(FForm, Entry.Field, label);
    return label;
}

// Chooses, parents and binds the control for one entry, leaving its bounds to the calling layout.
// IsCheck and Borrowed are set before any return, so they hold even when the result is null, which
// means that the field could not be bound. Entry.Field must not be null.
TControl* TkxRecordViewDialog::MakeEntryControl(const TkxRecordViewEntry& Entry, TLabel* Label, Boolean& IsCheck,
                                                Boolean& Borrowed) {
    TField* field = Entry.Field;
    TScrollBox* box = FForm->ScrollBox;
    const TkxFieldControlChoice choice =
        kxChooseFieldControl(this, kxGetOwnerFrameOrForm(this), nullptr, field, FOptions.Contains(rvoUseCustomControls),
                             FOptions.Contains(rvoUseDateTimePicker));
    IsCheck = choice.Kind == fckCheckBox;
    // A borrowed control already exists and is only moved into the scroll box, whereas the other
    // kinds are created here with the scroll box as owner. The layouts use the flag to leave more
    // of its own settings alone.
    Borrowed = choice.Kind == fckCustom;
    const Boolean readOnly = Entry.ReadOnly;
    const Boolean calculated = field->GetCalculated();

    // A check box is bound directly through its data source and field name rather than through
    // kxBindFieldControl, so this branch has no null result.
    if (IsCheck) {
        auto* box17 = static_cast<TkxDBCheckBox*>(kxCreateFieldControl(choice, box));
        box17->LabelControl = Label;
        Label->SetFocusControl(box17);
        box17->SetParent(box);
        box17->SetDataSource(GetDataSource());
        box17->SetDataField(field->GetFieldName());
        box17->SetWidth(Scaled(17));
        if (readOnly || calculated) box17->SetTabStop(false);
        // Above 96 pixels per inch the height follows the real size of the check mark, plus a
        // scaled 4 pixels. The 13s are starting values for GetCheckSize to replace; the width it
        // reports is not used.
        if (Screen && Screen->GetPixelsPerInch() > 96) {
            Integer w = 13;
            Integer h = 13;
            TkxCustomCheckBox::GetCheckSize(w, h);
            box17->SetHeight(Scaled(4) + h);
        }
        return box17;
    }

    if (Borrowed) {
        TWinControl* control = choice.Custom;
        // Called before the parent and visibility change, while the control still stands where its
        // owner put it.
        AddCustomControl(control);
        Label->SetFocusControl(control);
        control->SetParent(box);
        control->SetVisible(true);
        if (!kxBindFieldControl(control, GetDataSource(), field)) return nullptr;
        // A lookup combo on a plain data field has its display refreshed after binding; calculated
        // and lookup fields are passed over.
        if (auto* lookup = dynamic_cast<TkxDBCustomLookupCombo*>(control))
            if (!calculated && !field->GetLookup()) lookup->RefreshDisplay();
        control->SetCtl3D(true);
        if (!HasFrame(control)) kxSetBorder(control, true);
        return control;
    }

    TControl* control = kxCreateFieldControl(choice, box);
    // When the factory yields nothing for this choice, a plain edit stands in, so that the field
    // still gets a control.
    if (!control) {
        TkxDBEdit* edit = CreateDefaultEditControl(box);
        edit->SetControlStyle(edit->GetControlStyle() + TControlStyle{csNoDesignVisible});
        control = edit;
    }
    auto* windowed = dynamic_cast<TWinControl*>(control);
    if (windowed) Label->SetFocusControl(windowed);
    if (windowed) windowed->SetParent(box);
    if (!kxBindFieldControl(control, GetDataSource(), field)) return nullptr;
    // Read-only and calculated fields share the colour and leave the tab order, but only a
    // read-only entry is also disabled further down. A calculated field's control stays enabled
    // and can still be clicked into.
    if (readOnly || calculated) {
        control->SetColor(FReadOnlyColor);
        if (windowed) windowed->SetTabStop(false);
    }
    if (auto* edit = dynamic_cast<TkxDBEdit*>(control)) {
        auto* stringField = dynamic_cast<TStringField*>(field);
        // Stops the user from typing more than the string field can hold. A field with an edit
        // mask is left out, and its control keeps the limit it has.
        if (stringField && stringField->GetEditMask().empty()) edit->SetMaxLength(stringField->GetSize());
    }
    // A memo that wants returns would take Enter as a line break, and the key could then not move
    // on to the next control.
    if (FOptions.Contains(rvoEnterToTab)) {
        if (auto* memo = dynamic_cast<TCustomMemo*>(control)) memo->SetWantReturns(false);
        if (auto* memo = dynamic_cast<TkxDBEditMemo*>(control)) memo->SetWantReturns(false);
    }
    if (readOnly) control->SetEnabled(false);
    return control;
}

// ---------------------------------------------------------------- vertical

void TkxRecordViewDialog::DisplayVertical() {
    // Works in passes: measure the captions and display widths, size the form, place one entry per
    // row while y moves down, then settle height, scroll bars and buttons from what was really
    // placed.
    TkxRecordViewForm* form = FForm;
    TCanvas* canvas = form->GetCanvas();
    TkxVertEditSpacing* spacing = FEditSpacing->GetVerticalView();
    const Integer marginLeft = FMargin->GetLeftOffset();
    const Integer marginRight = FMargin->GetRightOffset();
    const Integer navWidth = FOptions.Contains(rvoHideNavigator) || !form->Navigator ? 0 : form->Navigator->GetWidth();
    const Integer buttonHeight = form->ButtonPanel ? form->ButtonPanel->GetHeight() : 0;
    // Tests Field first because an entry may have none; such an entry marks a row break in the
    // horizontal layout and is simply passed over here.
    auto shown = [this](const TkxRecordViewEntry& e) { return e.Field && ShowField(e.Field, e.ReadOnly); };
    const Boolean stretchMemos = FOptions.Contains(rvoMaximizeMemoWidth) || Patch.GetElement({0}).AsBoolean();

    // Captions are measured in the label font and edits in the form's font, so the canvas font is
    // switched between the two loops. CharWidth would give wrong widths if the label font were
    // left in place.
    canvas->GetFont()->Assign(FLabelFont.get());
    Integer labelColumn = 0;
    for (const auto& e : FEntries)
        if (shown(e)) labelColumn = std::max(labelColumn, canvas->TextWidth(e.DisplayLabel));
    canvas->GetFont()->Assign(form->GetFont());
    // All edits start at this one x. A left margin of 10, a widest caption of 80 and a gap of 5
    // put them at 95.
    EditStartOffset = marginLeft + labelColumn + spacing->GetBetweenLabelEdit();
    Integer widestC = 0;
    for (const auto& e : FEntries)
        if (shown(e)) widestC = std::max(widestC, CharWidth(e.DisplayWidth));

    TRect work;
    kxGetWorkingRect(work);
    const Integer offsets = form->RecordPanel->GetLeft() + form->ScrollBox->GetLeft();
    const Integer minimum = FixedEditWidthConst + navWidth + marginRight - 6;
    // A requested width below 1 means that none was given, and the width then comes from the
    // widest entry. Either way the form has at least room for the navigator.
    if (FFormPosition->GetWidth() < 1)
        FormWidth = std::max(offsets + EditStartOffset + widestC + FixedEditWidthConst + marginRight - 6, minimum);
    else
        FormWidth = std::max(FFormPosition->GetWidth(), minimum);
    form->SetWidth(std::min(FormWidth, work.Width() - FixedEditWidthConst - marginRight + 6));
    // Read back from the form, since the width just set may have been cut to the working area. The
    // room left for edits has to follow the real width, not FormWidth.
    const Integer formWidth = form->GetWidth();
    const Integer available = formWidth - FixedEditWidthConst - marginRight - EditStartOffset;

    Integer y = FMargin->GetTopOffset();
    Integer lastHeight = 8;
    Integer widest = 0;
    for (const auto& e : FEntries) {
        if (!shown(e)) continue;
        // Starts true, so the entry is built unless the handler turns it down. A refused entry has
        // already counted towards the column widths above, but takes up no row.
        Boolean accept = true;
        DoOnBeforeCreateControl(form, e.Field, accept);
        if (!accept) continue;
        TLabel* label = MakeEntryLabel(e);
        Boolean isCheck = false;
        Boolean borrowed = false;
        TControl* control = MakeEntryControl(e, label, isCheck, borrowed);
        // The label spans the whole column and is right-justified, so captions end next to their
        // edits. It sits 4 pixels below the top of the row, or 1 beside a check box.
        label->SetBounds(marginLeft, y + (isCheck ? 1 : 4), labelColumn, label->GetHeight());
        label->SetAlignment(taRightJustify);
        if (!control) continue; // not bound: the label stays, the row does not advance

        // A check box keeps its fixed width, so it goes round the stretching and clamping below
        // and has no say in the widest edit.
        if (isCheck) {
            control->SetBounds(EditStartOffset, y, Scaled(17), control->GetHeight());
            DoOnAfterCreateControl(form, e.Field, control);
            lastHeight = control->GetHeight();
            y += Scaled(spacing->GetBetweenRow()) + lastHeight;
            continue;
        }
        auto* windowed = dynamic_cast<TWinControl*>(control);
        const Boolean singleLine = windowed && IsSingleLineEditControl(windowed);
        Integer width = CharWidth(e.DisplayWidth);
        // A borrowed rich edit fills the room to the right margin whatever the memo option says.
        // Other borrowed controls keep their display width, raised to the caption's width if
        // rvoSetControlMinWidth is set.
        if (borrowed && IsRichEdit(control)) {
            width = formWidth - EditStartOffset - FixedEditWidthConst - marginRight;
        } else if (borrowed) {
            if (FOptions.Contains(rvoSetControlMinWidth)) {
                const Integer labelWidth = canvas->TextWidth(e.DisplayLabel) + 1;
                if (width < labelWidth) width = labelWidth;
            }
        } else if (!singleLine && stretchMemos) {
            width = formWidth - EditStartOffset - marginRight - FixedEditWidthConst;
        }
        // Added before clamping, so the button counts towards the limit: 80 for the text and 17
        // for the button ask for 97.
        width += PickerButtonWidth(control);
        width = ClampWidth(width, available, true);
        const Integer height = singleLine ? control->GetHeight() : MultiLineHeight();
        if (!borrowed) InitPictureMask(control, e.Field);
        control->SetBounds(EditStartOffset, y, width, height);
        // Forces the borrowed control's window to exist before the event, so a handler can work
        // with its handle.
        if (borrowed && windowed) windowed->HandleNeeded();
        FControlList->Add(control);
        DoOnAfterCreateControl(form, e.Field, control);
        // The handler may have resized the control, so its width is read again and clamped a
        // second time. Under rvoConsistentEditWidth a width that the handler made smaller is
        // therefore widened again. The height is read after the event for the same reason.
        if (control->GetWidth() != width) width = control->GetWidth();
        width = ClampWidth(width, available, true);
        control->SetWidth(width);
        widest = std::max(widest, width);
        lastHeight = control->GetHeight();
        y += Scaled(spacing->GetBetweenRow()) + lastHeight;
    }

    if (FMenu && FMenu->GetItems()->GetCount() > 0) form->SetMenu(FMenu);
    // Each row added a gap after itself, so the last one is taken back. With a top margin of 10,
    // two rows of 21 and a gap of 6, y reaches 64; minus 6 and plus a bottom margin of 10 it ends
    // at 68.
    y += FMargin->GetBottomOffset() - Scaled(spacing->GetBetweenRow());
    FormHeight = GetSystemMetrics(SM_CYCAPTION) + form->RecordPanel->GetTop() + y + FixedEditWidthConst + buttonHeight;
    if (FMenu && form->GetBorderStyle() != bsDialog) FormHeight += GetSystemMetrics(SM_CYMENU);
    // A requested height is an upper limit, not a fixed size: if 500 is asked for, a form needing
    // 380 gets 380 and one needing 700 gets 500.
    Integer formHeight = FFormPosition->GetHeight() >= 1 ? std::min(FFormPosition->GetHeight(), FormHeight) : FormHeight;
    Boolean clipped = false;
    if (work.Height() - 12 < formHeight) {
        formHeight = work.Height() - 12;
        clipped = true;
    }
    form->SetHeight(formHeight);

    TControlScrollBar* vert = form->ScrollBox->GetVertScrollBar();
    vert->SetMargin(6);
    // One click on the scroll arrow moves by about one row, taken from the last one placed. The
    // clamp keeps the value within what a scroll bar increment accepts.
    vert->SetIncrement(std::clamp(Scaled(spacing->GetBetweenRow()) + lastHeight, 1, 32767));
    vert->SetRange(std::max(y, 0));
    // When the fields are taller than the panel a vertical scroll bar appears, and the form grows
    // by its width so that the bar does not cover the edits.
    if (form->RecordPanel->GetHeight() - 12 < y) form->SetWidth(form->GetWidth() + GetSystemMetrics(SM_CXHTHUMB));
    // Worked out again from the widths actually placed, which events and clamping may have
    // changed. If the form is still narrower, a horizontal bar is needed and the form gets taller
    // to make room for it.
    FormWidth = offsets + EditStartOffset + widest + FixedEditWidthConst + marginRight - 6;
    if (form->GetWidth() > work.Width()) form->SetWidth(work.Width());
    if (form->GetWidth() < FormWidth) form->SetHeight(form->GetHeight() + GetSystemMetrics(SM_CYVTHUMB));
    TControlScrollBar* horz = form->ScrollBox->GetHorzScrollBar();
    horz->SetMargin(6);
    Integer range = FOptions.Contains(rvoConsistentEditWidth) ? widest : EditStartOffset + widest + marginRight;
    if (clipped) range -= GetSystemMetrics(SM_CXHTHUMB);
    horz->SetRange(std::max(range, 0));

    // Comes last because it needs the form's final width. Both positions use the OK button's
    // width: on a panel of 400 with buttons of 75, OK starts at 214 and Cancel at 302, leaving 13
    // between them and 23 at the right.
    if (form->ButtonPanel && FOKButton && FCancelButton) {
        form->ButtonPanel->SetWidth(form->GetWidth());
        const Integer panelWidth = form->ButtonPanel->GetWidth();
        FOKButton->SetLeft(panelWidth - 2 * FOKButton->GetWidth() - 36);
        FCancelButton->SetLeft(panelWidth - FOKButton->GetWidth() - 23);
    }
}

// ---------------------------------------------------------------- horizontal

void TkxRecordViewDialog::DisplayHorizontal() {
    // Entries run from left to right, each label above its control. x is the offset within the
    // current row and y the top of that row; a row ends when the next entry does not fit or when
    // an entry without a field asks for it.
    TkxRecordViewForm* form = FForm;
    TCanvas* canvas = form->GetCanvas();
    TkxHorzEditSpacing* spacing = FEditSpacing->GetHorizontalView();
    const Integer marginLeft = FMargin->GetLeftOffset();
    const Integer marginRight = FMargin->GetRightOffset();
    const Integer navWidth = FOptions.Contains(rvoHideNavigator) || !form->Navigator ? 0 : form->Navigator->GetWidth();
    const Integer buttonHeight = form->ButtonPanel ? form->ButtonPanel->GetHeight() : 0;
    const Boolean maximizeMemos = FOptions.Contains(rvoMaximizeMemoWidth);
    auto shown = [this](const TkxRecordViewEntry& e) { return e.Field && ShowField(e.Field, e.ReadOnly); };
    canvas->GetFont()->Assign(form->GetFont());

    Integer widestC = 0;
    for (const auto& e : FEntries)
        if (shown(e)) widestC = std::max(widestC, CharWidth(e.DisplayWidth));
    EditStartOffset = marginLeft;

    TRect work;
    kxGetWorkingRect(work);
    const Integer scrollLeft = form->ScrollBox->GetLeft();
    const Integer offsets = form->RecordPanel->GetLeft() + scrollLeft;
    const Integer minimum = FixedEditWidthConst + navWidth + marginRight - 6;
    // Without a requested width the form is at least a scaled 400 wide, so that short fields can
    // still share a row: a computed 320 becomes 400 at 96 pixels per inch.
    if (FFormPosition->GetWidth() < 1)
        FormWidth = std::max({offsets + EditStartOffset + widestC + FixedEditWidthConst + marginRight - 6, minimum,
                              Scaled(400)});
    else
        FormWidth = Scaled(std::max(FFormPosition->GetWidth(), minimum));
    form->SetWidth(std::min(FormWidth, work.Width() - FixedEditWidthConst - marginRight + 6));
    const Integer available = form->GetWidth() - scrollLeft - FixedEditWidthConst - marginRight - EditStartOffset;

    Integer y = FMargin->GetTopOffset();
    Integer x = 0;
    Integer rowHeight = 0;
    Integer labelHeight = 0;
    Integer widest = 0;
    Integer widestRow = 0;
    const Integer betweenInRow = Scaled(spacing->GetBetweenEditsInRow());
    // Closes the current row by moving y past its label, its tallest control and the gaps. With a
    // label of 13, a label gap of 2, a control of 21 and a row gap of 6, y goes from 10 to 52.
    // labelHeight is kept, so two breaks in a row leave an empty band.
    auto rowBreak = [&] {
        x = 0;
        y += Scaled(spacing->GetBetweenRow()) + spacing->GetBetweenLabelEdit() + rowHeight + labelHeight;
        rowHeight = 0;
    };

    for (const auto& e : FEntries) {
        if (!e.Field) {
            rowBreak();
            continue;
        }
        if (!ShowField(e.Field, e.ReadOnly)) continue;
        // The label font is on the canvas just for this one measurement; CharWidth below needs the
        // form's font again.
        canvas->GetFont()->Assign(FLabelFont.get());
        const Integer labelWidth = canvas->TextWidth(e.DisplayLabel);
        canvas->GetFont()->Assign(form->GetFont());
        // Whether the entry takes a full row must be known before its label is placed, when no
        // control exists yet. So the field is examined instead: a blob, or a field whose custom
        // control is a rich edit.
        Boolean wideEntry = false;
        if (maximizeMemos) {
            TWinControl* custom = nullptr;
            wideEntry = e.Field->IsBlob() ||
                        (FOptions.Contains(rvoUseCustomControls) &&
                         kxIsCustomEditCell(this, kxGetOwnerFrameOrForm(this), e.Field, custom) && IsRichEdit(custom));
        }
        const Integer wanted = wideEntry ? available : CharWidth(e.DisplayWidth);
        // With 400 available, a gap of 10 and x at 300, an entry of 80 still fits at 390, while
        // one of 95 would reach 405 and wraps. The test on x keeps an entry wider than the form
        // from leaving an empty row before it.
        if (x > 0 && available < betweenInRow + x + std::max(wanted, labelWidth + spacing->GetLabelIndent()))
            rowBreak();

        Boolean accept = true;
        DoOnBeforeCreateControl(form, e.Field, accept);
        if (!accept) continue;
        TLabel* label = MakeEntryLabel(e);
        label->SetAlignment(taLeftJustify);
        label->SetBounds(marginLeft + x + spacing->GetLabelIndent(), y,
                         label->GetCanvas()->TextWidth(e.DisplayLabel) + Scaled(3), label->GetHeight());
        labelHeight = label->GetHeight();
        Boolean isCheck = false;
        Boolean borrowed = false;
        TControl* control = MakeEntryControl(e, label, isCheck, borrowed);
        if (!control) continue;
        const Integer top = y + spacing->GetBetweenLabelEdit() + labelHeight;

        if (isCheck) {
            control->SetBounds(EditStartOffset + x, top, Scaled(17), control->GetHeight());
            FControlList->Add(control);
            DoOnAfterCreateControl(form, e.Field, control);
            // Stretches the box to the tallest control so far in the row, so that it lines up with
            // the edits to its left: a box of 17 after an edit of 21 becomes 21.
            control->SetHeight(std::max(rowHeight, control->GetHeight()));
        } else {
            auto* windowed = dynamic_cast<TWinControl*>(control);
            const Boolean singleLine = windowed && IsSingleLineEditControl(windowed);
            Integer left = EditStartOffset + x;
            Integer width = CharWidth(e.DisplayWidth);
            if (borrowed) {
                if (IsRichEdit(control) && maximizeMemos) width = std::max(widestC, available);
                if (FOptions.Contains(rvoSetControlMinWidth) && width < label->GetWidth() + 1)
                    width = label->GetWidth() + 1;
                // Passing false means that a borrowed control may be shortened but is not widened
                // for rvoConsistentEditWidth.
                width = ClampWidth(width, available, false);
            } else {
                if (!singleLine && maximizeMemos) {
                    // A maximized memo starts at the left margin rather than at x, as it is to
                    // take the full width.
                    left = EditStartOffset;
                    width = std::max(widestC, available);
                }
                width += PickerButtonWidth(control);
                width = ClampWidth(width, available, true);
            }
            const Integer height = singleLine ? control->GetHeight() : MultiLineHeight();
            control->SetBounds(left, top, width, height);
            if (!borrowed) InitPictureMask(control, e.Field);
            if (borrowed && windowed) windowed->HandleNeeded();
            FControlList->Add(control);
            DoOnAfterCreateControl(form, e.Field, control);
            // Only controls made here are measured and clamped again after the event; a borrowed
            // control keeps the width that its handler gave it. The minimum width comes after the
            // clamp, so the caption wins: a width of 60 under a caption of 90 becomes 91.
            if (!borrowed) {
                if (control->GetWidth() != width) width = control->GetWidth();
                width = ClampWidth(width, available, true);
                if (FOptions.Contains(rvoSetControlMinWidth) && width < labelWidth) width = labelWidth + 1;
                control->SetWidth(width);
            }
            // The property is looked up first because reading one that the class does not publish
            // raises an exception. With labelHeight at 0, the next row break or the final height
            // adds no label band, unless a later entry in the row sets it again.
            if (borrowed && kxIsClass(control, u"TkxRadioGroup") && GetPropInfo(control, u"ShowGroupCaption") &&
                GetOrdProp(control, u"ShowGroupCaption") != 0)
                labelHeight = 0;
        }
        widest = std::max(widest, control->GetWidth());
        rowHeight = std::max(rowHeight, control->GetHeight());
        // Moves on by the wider of control and caption, so that neighbouring labels do not
        // overlap. A control of 60 under a caption of 85 with an indent of 2 and a gap of 10 moves
        // x from 0 to 97, and the row counts as 87 wide without its trailing gap.
        x += std::max(control->GetWidth(), labelWidth + spacing->GetLabelIndent()) + betweenInRow;
        widestRow = std::max(widestRow, x - betweenInRow);
    }

    if (FMenu && FMenu->GetItems()->GetCount() > 0) form->SetMenu(FMenu);
    // No row break follows the last row, so its label and control heights are added here, with the
    // bottom margin in place of the row gap.
    y += spacing->GetBetweenLabelEdit() + rowHeight + labelHeight + FMargin->GetBottomOffset();
    FormHeight = GetSystemMetrics(SM_CYCAPTION) + form->RecordPanel->GetTop() + y + FixedEditWidthConst + buttonHeight;
    if (FMenu && form->GetBorderStyle() != bsDialog) FormHeight += GetSystemMetrics(SM_CYMENU);
    Integer formHeight = FFormPosition->GetHeight() >= 1 ? std::min(FFormPosition->GetHeight(), FormHeight) : FormHeight;
    Boolean clipped = false;
    if (work.Height() - 12 < formHeight) {
        formHeight = work.Height() - 12;
        clipped = true;
    }
    form->SetHeight(formHeight);

    TControlScrollBar* vert = form->ScrollBox->GetVertScrollBar();
    vert->SetMargin(6);
    vert->SetIncrement(std::clamp(rowHeight + Scaled(spacing->GetBetweenRow()), 1, 32767));
    vert->SetRange(std::max(y, 0));
    const Integer thumb = GetSystemMetrics(SM_CXHTHUMB);
    if (form->RecordPanel->GetHeight() - 12 < y) form->SetWidth(form->GetWidth() + thumb);
    FormWidth = offsets + EditStartOffset + widestRow + FixedEditWidthConst + marginRight - 6;
    if (form->GetWidth() > work.Width()) {
        form->SetWidth(work.Width());
    }
    // Too narrow a form gets taller to hold a horizontal bar. A wider one shrinks to its longest
    // row, so 600 becomes 450 if 450 is enough; that discards the width added earlier for the
    // vertical bar, which is why it is added again.
    if (form->GetWidth() < FormWidth) {
        form->SetHeight(form->GetHeight() + GetSystemMetrics(SM_CYVTHUMB));
    } else {
        form->SetWidth(FormWidth);
        if (form->RecordPanel->GetHeight() - 12 < y) form->SetWidth(form->GetWidth() + thumb);
    }
    TControlScrollBar* horz = form->ScrollBox->GetHorzScrollBar();
    horz->SetMargin(6);
    Integer range = EditStartOffset + widest + marginRight;
    if (clipped) range -= thumb;
    horz->SetRange(std::max(range, 0));

    if (form->ButtonPanel && FOKButton && FCancelButton) {
        form->ButtonPanel->SetWidth(form->GetWidth());
        const Integer panelWidth = form->ButtonPanel->GetWidth();
        FOKButton->SetLeft(panelWidth - 2 * FOKButton->GetWidth() - 36);
        FCancelButton->SetLeft(panelWidth - FOKButton->GetWidth() - 23);
    }
}

} // namespace velmora

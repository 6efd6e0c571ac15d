/*
 * Runs a data-aware edit whose two buttons and arrow keys step a number or one part of a date or
 * time. The text is the value: GetValue reads it, SetValue clamps a number and writes it back
 * formatted, and Step goes through both. For dates and times, the caret decides which part
 * StepDateTime changes. The button sits inside the edit's window, so window creation, resizing and
 * painting keep the text clear of it and redraw it. Leaving the edit clamps typed input before the
 * inherited exit handling runs.
 */
#include "edits/kxdbspin.h"
#include "platform/classes/publishing.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxframe.h"
#include "foundation/kxsystem.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/unitinit.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/paint.h"
#include "platform/windows/shell.h"
#include "platform/windows/window.h"

#include <cmath>

namespace velmora {

namespace {

// The spin edit's button effects: flat or transparent buttons let the
// parent show through, so the edit's window stops clipping its children.
class TkxSpinEditButtonEffects : public TkxButtonEffects {
    VELMORA_CLASS(TkxSpinEditButtonEffects, TkxButtonEffects)
public:
    TkxSpinEditButtonEffects(TComponent* Owner, TComponent* AButton) : TkxButtonEffects(Owner, AButton) {}
    // Changes the style of an existing window. Without a window it does nothing, because
    // CreateParams applies the same rule when one is created.
    void Refresh() override {
        auto* edit = dynamic_cast<TWinControl*>(Control);
        if (!edit || !edit->HandleAllocated()) return;
        const HWND wnd = edit->GetHandle();
        LONG style = GetWindowLong(wnd, GWL_STYLE);
        if (GetFlat() || GetTransparent())
            style &= ~LONG(WS_CLIPCHILDREN);
        else
            style |= LONG(WS_CLIPCHILDREN);
        SetWindowLong(wnd, GWL_STYLE, style);
    }
};

// Day, month and year parts step inside the date; the others inside the time.
Boolean IsDatePart(TkxDateTimeSelection Part) {
    return Part == kxdsDay || Part == kxdsMonth || Part == kxdsYear;
}

} // namespace

VELMORA_MESSAGES(TkxDBSpinEdit) {
    m.On(WM_PAINT, &TkxDBSpinEdit::WMPaint);
    m.On(WM_SIZE, &TkxDBSpinEdit::WMSize);
    m.On(WM_PASTE, &TkxDBSpinEdit::WMPaste);
    m.On(WM_CUT, &TkxDBSpinEdit::WMCut);
    m.On(CM_ENTER, &TkxDBSpinEdit::CMEnter);
    m.On(CM_EXIT, &TkxDBSpinEdit::CMExit);
}

// The edit owns the button and is its parent. Its click events lead to Step, and csReplicatable
// lets the button appear when the edit is painted as a copy.
TkxDBSpinEdit::TkxDBSpinEdit(TComponent* AOwner) : TkxDBCustomEdit(AOwner) {
    FButton = new TkxSpinButton(this);
    FButton->SetWidth(15);
    FButton->SetHeight(17);
    FButton->SetVisible(true);
    FButton->SetControlStyle(FButton->GetControlStyle() + TControlStyle{csReplicatable} - TControlStyle{csFramed});
    for (TControl* b : {static_cast<TControl*>(FButton->GetUpButton()), static_cast<TControl*>(FButton->GetDownButton())})
        b->SetControlStyle(b->GetControlStyle() + TControlStyle{csReplicatable});
    FButton->SetParent(this);
    FButton->OnUpClick = [this](TObject* Sender) { UpClick(Sender); };
    FButton->OnDownClick = [this](TObject* Sender) { DownClick(Sender); };
    SetText(u"0");
    // Without this, renaming the control in the designer would also overwrite its text with the
    // new name.
    SetControlStyle(GetControlStyle() - TControlStyle{csSetCaption});
    // Comes after the button because the effects are built around it.
    FButtonEffects = std::make_unique<TkxSpinEditButtonEffects>(this, FButton);
}

TkxDBSpinEdit::~TkxDBSpinEdit() {
    // The effects refer to the button, so they go first.
    FButtonEffects.reset();
    delete FButton;
    FButton = nullptr;
}

void TkxDBSpinEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TkxDBCustomEdit::Notification(AComponent, Operation);
    // Covers a button freed from elsewhere as well. Both references are cleared, which is why
    // other methods test FButton before using it.
    if (Operation == opRemove && AComponent == FButton) {
        FButton = nullptr;
        if (FButtonEffects) FButtonEffects->Button = nullptr;
    }
}

void TkxDBSpinEdit::SetButtonEffects(TkxButtonEffects* Value) { FButtonEffects->Assign(Value); }

void TkxDBSpinEdit::SetLimitEditRect(Boolean Value) {
    if (FLimitEditRect == Value) return;
    FLimitEditRect = Value;
    // The limit decides on ES_MULTILINE in CreateParams, a style an edit window takes at creation,
    // so the window has to be built again.
    if (HandleAllocated()) RecreateWnd();
}

// Floats have no stored default: these leave out 0 (1 for the increment).
Boolean TkxDBSpinEdit::IsMinValueStored() const { return FMinValue != 0; }
Boolean TkxDBSpinEdit::IsMaxValueStored() const { return FMaxValue != 0; }
Boolean TkxDBSpinEdit::IsIncrementStored() const { return FIncrement != 1.0; }
Boolean TkxDBSpinEdit::IsValueStored() const {
    // A bound edit gets its value from the field, so it is not stored with the form.
    return !GetField() && const_cast<TkxDBSpinEdit*>(this)->GetValue() != 0;
}

Boolean TkxDBSpinEdit::IsDateTimeEdit() const { return isDateTimeField() || isDateField() || isTimeField(); }

// ---- values

Extended TkxDBSpinEdit::CheckValue(Extended X) const {
    // Two zeros mean no limits. With 0 and 10, a value of 12 becomes 10 and -3 becomes 0; with
    // both at 0, 12 stays.
    if (FMinValue == 0 && FMaxValue == 0) return X;
    if (X < FMinValue) return FMinValue;
    if (X <= FMaxValue) return X;
    return FMaxValue;
}

// Text that is empty or cannot be read yields FMinValue rather than an error. The order of tests
// counts: numeric fields and edits with a display format come first, then dates and times, then
// plain numbers.
Extended TkxDBSpinEdit::GetValue() {
    const String text = GetText();
    if (text.empty()) return FMinValue;
    TField* field = GetField();
    const String format = GetDisplayFormat();
    const Boolean isFloat = dynamic_cast<TFloatField*>(field) != nullptr;
    const Boolean isInteger = dynamic_cast<TIntegerField*>(field) != nullptr;
    // The display format goes along because the text may carry the format's own decoration around
    // the number.
    if (isFloat || !format.empty() || isInteger) {
        Extended value = 0;
        return kxStrToFloat2(text, value, format) ? value : FMinValue;
    }
    // The scanners read more notations than the platform's conversions (two
    // digit years, month names); what only they read takes their value.
    TDateTime value = 0;
    if (isDateField()) {
        if (!kxStrToDate(text)) return FMinValue;
        return TryStrToDate(text, value) ? value : kxStrToDateVal(text);
    }
    if (isTimeField()) {
        if (!kxStrToTime(text)) return FMinValue;
        return TryStrToTime(text, value) ? value : kxStrToTimeVal(text);
    }
    if (isDateTimeField()) {
        // Tries a full date and time first, then a date alone, which means midnight, and last a
        // scan for a date within the text.
        const Boolean full = kxStrToDateTime(text);
        if (!full && kxStrToDate(text)) return TryStrToDate(text, value) ? value : kxStrToDateVal(text);
        if (full) return kxStrToDateTimeVal(text);
        if (kxScanDate(text, value)) return value;
        return FMinValue;
    }
    Extended number = 0;
    if (kxStrToFloat(text) && TryStrToFloat(text, number)) return number;
    return FMinValue;
}

void TkxDBSpinEdit::SetValue(Extended X) {
    TField* field = GetField();
    const String format = GetDisplayFormat();
    const Boolean isFloat = dynamic_cast<TFloatField*>(field) != nullptr;
    const Boolean isInteger = dynamic_cast<TIntegerField*>(field) != nullptr;
    // Numbers are limited here, so callers such as Step may pass a value beyond the limits.
    const Extended v = CheckValue(X);
    if ((isInteger || isFloat) && !format.empty()) {
        // The formatted text is selected as a whole, so the next typed character replaces it.
        SetText(FormatFloat(format, v));
        if (HandleAllocated()) SelectAll();
    } else if (isFloat) {
        SetText(FloatToStr(v));
    } else if (isInteger) {
        // Formatted rather than converted: a value beyond the integers'
        // range must not wrap.
        SetText(FormatFloat(u"0", std::trunc(v)));
    } else if (isDateField()) {
        SetText(DateToStr(v));
    } else if (isTimeField()) {
        SetText(TimeToStr(v));
    } else if (isDateTimeField()) {
        // DateTimeToStr leaves out the time at midnight. An unbound edit writes it explicitly, so
        // there is still a time part for the caret and the buttons.
        if (!field && X == std::trunc(X))
            SetText(DateToStr(X) + u" " + TimeToStr(0));
        else
            SetText(DateTimeToStr(v));
    } else {
        SetText(format.empty() ? FloatToStr(v) : FormatFloat(format, v));
    }
    // A value set while loading or designing is not a user's change.
    if (!GetComponentState().Contains(csLoading) && !GetComponentState().Contains(csDesigning)) SetModified(true);
}

void TkxDBSpinEdit::SetDisplayFormat(const String& Value) {
    TkxDBCustomEdit::SetDisplayFormat(Value);
    // Reads the value and writes it again, so the text takes on the new format at once.
    SetValue(CheckValue(GetValue()));
}

// ---- stepping

void TkxDBSpinEdit::UpClick(TObject*) { Step(true); }
void TkxDBSpinEdit::DownClick(TObject*) { Step(false); }

// Changes just the part under the caret. Parts wrap without carrying over: minute 59 goes up to 0
// and the hour stays. Value is written only if the result is a valid date or time.
Boolean TkxDBSpinEdit::StepDateTime(Boolean Up, TDateTime& Value) {
    const Boolean timeEdit = isTimeField();
    const TDateTime value = GetValue();
    Word y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    DecodeDate(value, y, m, d);
    // Splits off the fraction of the day: 45000.75 leaves 0.75, which is 18:00.
    const TDateTime timePart = timeEdit ? value : value - std::trunc(value);
    DecodeTime(timePart, h, n, s, ms);
    const TkxDateTimeSelection part = kxGetDateTimeCursorPosition(GetSelStart(), GetText(), timeEdit);
    switch (part) {
    case kxdsDay: d = Word(Up ? kxNextDay(y, m, d) : kxPriorDay(y, m, d)); break;
    // Twelve goes up to 1, since 12 % 12 + 1 is 1. One goes down to 12, since (1 + 10) % 12 + 1 is
    // 12.
    case kxdsMonth: m = Word(Up ? m % 12 + 1 : (m + 10) % 12 + 1); break;
    case kxdsYear: y = Word(Up ? y + 1 : y - 1); break;
    case kxdsHour: h = Word(Up ? (h + 1) % 24 : (h + 23) % 24); break;
    case kxdsMinute: n = Word(Up ? (n + 1) % 60 : (n + 59) % 60); break;
    case kxdsSecond: s = Word(Up ? (s + 1) % 60 : (s + 59) % 60); break;
    // Both directions switch between the halves of the day: 9 becomes 21, and 21 becomes 9.
    case kxdsAMPM: h = Word(h < 12 ? h + 12 : h - 12); break;
    }
    Boolean valid;
    if (IsDatePart(part)) {
        TDateTime date = 0;
        // A day beyond the new month's end comes down to its last day.
        valid = kxDoEncodeDate(y, m, d, date);
        // From 31 January up to February, 31, 30 and 29 are tried in turn, and 28 fits in a common
        // year. The lower bound ends the loop if the date is invalid for some other reason, such
        // as the year.
        while (!valid && d >= 28) {
            --d;
            valid = kxDoEncodeDate(y, m, d, date);
        }
        if (valid) Value = date + timePart;
    } else {
        TDateTime time = 0;
        valid = kxDoEncodeTime(h, n, s, ms, time);
        // The date is kept, so stepping from hour 23 up to 0 stays on the same day.
        if (valid) Value = timeEdit ? time : std::trunc(value) + time;
    }
    if (valid) {
        SetValue(Value);
        // Writing the text loses the caret's place. Selecting the same part again lets repeated
        // clicks go on stepping it.
        kxSetDateTimeCursorSelection(part, this, timeEdit);
    }
    return valid;
}

// The way for both buttons and both arrow keys. The before event comes ahead of the permission
// test, and the edit may be gone after focusing or after a handler.
void TkxDBSpinEdit::Step(Boolean Up) {
    if (!GetVisible()) return;
    TControlGuard alive(this);
    if (CanFocus()) SetFocus();
    if (!alive) return;
    const TNotifyEvent& before = Up ? BeforeUpClick : BeforeDownClick;
    if (before) {
        before(this);
        if (!alive) return;
    }
    TField* field = GetField();
    // The dataset, the edit and the field can each refuse the step, which then ends in a beep.
    if (!EditCanModify() || GetReadOnly() || (field && field->GetReadOnly())) {
        MessageBeep(0);
    } else if (IsDateTimeEdit()) {
        TDateTime value = 0;
        StepDateTime(Up, value);
    } else {
        // SetValue limits the result: 9 with an increment of 2 and a maximum of 10 becomes 10.
        SetValue(GetValue() + (Up ? FIncrement : -FIncrement));
    }
    if (!alive) return;
    SetModified(true);
    const TNotifyEvent& after = Up ? AfterUpClick : AfterDownClick;
    if (after) after(this);
}

// ---- keys

Boolean TkxDBSpinEdit::IsValidChar(Char C) {
    // Date and time edits accept any character here, since separators and month names vary.
    // Numbers accept digits, signs, the decimal separator and control characters.
    Boolean valid;
    if (IsDateTimeEdit()) {
        valid = true;
    } else {
        static const String digits = u"0123456789+-";
        valid = digits.find(C) != String::npos || kxDecimalSeparator().find(C) != String::npos || C < 32;
    }
    // With typing disabled, control characters such as Ctrl+C still pass, but Backspace would
    // change the text.
    if (valid && !FEditorEnabled) valid = C < 32 && C != Char(VK_BACK);
    return valid;
}

void TkxDBSpinEdit::KeyDown(Word& Key, TShiftState Shift) {
    TControlGuard alive(this);
    // The second test reads the keyboard itself, for calls whose Shift does not include Alt.
    const Boolean alt = Shift.Contains(ssAlt) || GetKeyState(VK_MENU) < 0;
    // Fully selected text in the pack's grid without Alt leaves the arrows to the inherited
    // handling, which can hand them to the grid to change rows. In other cases they step the
    // value.
    if (!(kxIsClass(GetParent(), u"TkxCustomDBGrid") && AllSelected() && !alt)) {
        if (Key == VK_UP || Key == VK_DOWN) {
            const Boolean up = Key == VK_UP;
            // Zeroed so that the inherited handling below does not also move the caret or leave
            // the cell.
            Key = 0;
            if (up)
                UpClick(this);
            else
                DownClick(this);
            if (!alive) return;
        }
    }
    // Refused before the edit's own handling, which would put the record
    // into edit mode for a key that changes nothing.
    if (Key == VK_DELETE && !FEditorEnabled) {
        Key = 0;
        MessageBeep(0);
        return;
    }
    TkxDBCustomEdit::KeyDown(Key, Shift);
}

void TkxDBSpinEdit::KeyPress(Char& Key) {
    // Refused before the inherited handling, which would open the record for editing.
    if (Key != 0 && !IsValidChar(Key)) {
        Key = 0;
        MessageBeep(0);
        return;
    }
    TkxDBCustomEdit::KeyPress(Key);
}

void TkxDBSpinEdit::WMPaste(TMessage& Message) {
    // A paste would get around the disabled typing, so it is dropped without a beep.
    if (!FEditorEnabled || GetReadOnly()) return;
    TkxDBCustomEdit::WMPaste(Message);
}

void TkxDBSpinEdit::WMCut(TMessage& Message) {
    if (!FEditorEnabled || GetReadOnly()) return;
    TkxDBCustomEdit::WMCut(Message);
}

// ---- window

void TkxDBSpinEdit::CreateParams(TCreateParams& Params) {
    TkxDBCustomEdit::CreateParams(Params);
    // The window may become multi-line below; without these two styles it still does not take
    // Return or scroll vertically.
    Params.Style &= ~(ES_WANTRETURN | ES_AUTOVSCROLL);
    // Keeps the edit from painting over its button. Flat and transparent buttons need the opposite
    // and remove the style again at the end.
    Params.Style |= WS_CLIPCHILDREN;
    // EM_SETRECTNP has no effect on a single-line edit, so limiting the text to a rectangle needs
    // this style.
    if (UseRightToLeftAlignment() || FLimitEditRect || GetEditAlignment() == eaRightAlignEditing)
        Params.Style |= ES_MULTILINE;
    if (FButtonEffects && (FButtonEffects->GetFlat() || FButtonEffects->GetTransparent()))
        Params.Style &= ~WS_CLIPCHILDREN;
}

void TkxDBSpinEdit::CreateWnd() {
    TkxDBCustomEdit::CreateWnd();
    // A new window starts with the default text rectangle, so it is set after each creation.
    SetEditRect();
}

void TkxDBSpinEdit::SetEditRect() {
    if (!HandleAllocated() || !FButton) return;
    TRect loc;
    // A client width of 100 and a button of 15 leave the right edge at 83, or at 82 with an
    // effective frame.
    loc.Right = GetClientWidth() - FButton->GetWidth() - 2;
    if (GetFrame()->IsFrameEffective()) loc.Right -= 1;
    loc.Left = loc.Top = GetBorderStyle() == bsNone ? 2 : 0;
    loc.Bottom = GetClientHeight();
    SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&loc));
}

void TkxDBSpinEdit::WMSize(TWMSize& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (!FButton) return;
    // In the pack's grid the button fills the cell's height without a gap.
    const Integer g = kxIsClass(GetParent(), u"TkxCustomDBGrid") ? 0 : 1;
    const Integer bw = FButton->GetWidth();
    // A 3D border takes space from the client area, hence the larger deductions: at width 100 with
    // a button of 15, the left side is 81. A frame gives 83 outside the grid, and a plain edit 84.
    if (NewStyleControls && GetCtl3D() && GetBorderStyle() != bsNone)
        FButton->SetBounds(GetWidth() - bw - 4, 0, bw, GetHeight() - 3);
    else if (GetFrame()->IsFrameEffective())
        FButton->SetBounds(GetWidth() - bw - g - 1, 1, bw, GetClientHeight() - 3);
    else
        FButton->SetBounds(GetWidth() - bw - g, g, bw, GetClientHeight() - 2 * g);
    // Needed after every resize, because the edit window resets its text rectangle when its size
    // changes.
    SetEditRect();
}

Integer TkxDBSpinEdit::GetIconIndent() { return FButton ? FButton->GetWidth() : 0; }
// The base class's painting uses this as the right limit for right-aligned text, so it lies one
// pixel left of the button.
Integer TkxDBSpinEdit::GetIconLeft() { return FButton ? FButton->GetLeft() - 1 : GetClientWidth() - 1; }
Boolean TkxDBSpinEdit::GetShowButton() { return FButton && FButton->GetVisible(); }

void TkxDBSpinEdit::CMEnter(TCMEnter& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    // A flat button is redrawn once the edit has received the focus.
    if (alive && FButton && FButtonEffects->GetFlat()) FButton->Repaint();
}

void TkxDBSpinEdit::WMPaint(TWMPaint& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    // The edit's painting may have covered the button, above all without WS_CLIPCHILDREN, so the
    // button is drawn last.
    if (alive && FButton) FButton->Repaint();
}

void TkxDBSpinEdit::Loaded() {
    TkxDBCustomEdit::Loaded();
    // The constructor's "0" is no date. The data type is known only after loading, so an unbound
    // date or time edit is emptied here.
    if (!GetField() && IsDateTimeEdit() && GetText() == u"0") SetText(String());
}

void TkxDBSpinEdit::CMExit(TCMExit& Message) {
    TControlGuard alive(this);
    const Extended value = GetValue();
    const Extended clamped = CheckValue(value);
    // Must come before the inherited exit handling, so that it finds a value within the limits. An
    // input of 15 with a maximum of 10 leaves as 10, while a value already in range keeps its text
    // as typed.
    if (clamped != value) {
        const String before = GetText();
        SetValue(clamped);
        if (!alive) return;
        if (GetText() != before) TCustomEdit::SetModified(true);
    }
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive || !FButton) return;
    for (TkxTimerSpeedButton* b : {FButton->GetUpButton(), FButton->GetDownButton()}) {
        if (!b) continue;
        // Disabling resets a press the exit cut short.
        b->SetEnabled(false);
        b->SetEnabled(true);
        b->MouseInControl = false;
    }
    const Boolean flat = FButtonEffects->GetFlat();
    if (flat || FButtonEffects->GetTransparent()) {
        for (TkxTimerSpeedButton* b : {FButton->GetUpButton(), FButton->GetDownButton()})
            if (b) b->SetTransparent(true);
        // The same style rule as in Refresh, applied again to the existing window when the focus
        // leaves.
        if (HandleAllocated())
            SetWindowLong(GetHandle(), GWL_STYLE, GetWindowLong(GetHandle(), GWL_STYLE) & ~LONG(WS_CLIPCHILDREN));
        Invalidate();
    }
    if (flat) {
        FButton->Repaint();
        // The message makes the button drop its hover look, even if the mouse is still over it.
        FButton->Perform(CM_MOUSELEAVE, 0, 0);
    }
}

VELMORA_PUBLISHED(TkxDBSpinEdit) {
    using Self = TkxDBSpinEdit;
    PublishEditMembers(r, false);
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    r.Property(u"DataField", &Self::GetDataField, &Self::SetDataField);
    // A property equal to its Default is not written to the form, so each default has to match the
    // state a new edit starts with.
    r.Property(u"AutoFillDate", &Self::GetAutoFillDate, &Self::SetAutoFillDate).Default(true);
    r.Property(u"UnboundDataType", &Self::GetUnboundDataType, &Self::SetUnboundDataType).Default(kxDefault);
    r.Property(u"EditAlignment", &Self::GetEditAlignment, &Self::SetEditAlignment).Default(eaLeftAlignEditing);
    r.Property(u"DisableThemes", &Self::GetDisableThemes, &Self::SetDisableThemes).Default(false);
    r.Property(u"Frame", &Self::GetFrame, &Self::SetFrame);
    r.Property(u"Controller", &Self::GetController, &Self::SetController);
    r.Property(u"Picture", &Self::GetPicture, &Self::SetPicture).Stored(&Self::StorePictureProperty);
    r.Property(u"UsePictureMask", &Self::GetUsePictureMask, &Self::SetUsePictureMask).Default(true);
    r.Event(u"OnCheckValue", &Self::OnCheckValue);
    r.Property(u"MinValue", &Self::GetMinValue, &Self::SetMinValue).Stored(&Self::IsMinValueStored);
    r.Property(u"MaxValue", &Self::GetMaxValue, &Self::SetMaxValue).Stored(&Self::IsMaxValueStored);
    r.Property(u"Increment", &Self::GetIncrement, &Self::SetIncrement).Stored(&Self::IsIncrementStored);
    r.Property(u"EditorEnabled", &Self::GetEditorEnabled, &Self::SetEditorEnabled).Default(true);
    r.Property(u"ButtonEffects", &Self::GetButtonEffects, &Self::SetButtonEffects);
    r.Property(u"LimitEditRect", &Self::GetLimitEditRect, &Self::SetLimitEditRect).Default(false);
    r.Event(u"BeforeUpClick", &Self::BeforeUpClick);
    r.Event(u"BeforeDownClick", &Self::BeforeDownClick);
    r.Event(u"AfterUpClick", &Self::AfterUpClick);
    r.Event(u"AfterDownClick", &Self::AfterDownClick);
    r.Property(u"Text", &Self::GetText, &Self::SetText);
    // SetValue clamps to the limits in force at that moment; here Value comes after MinValue and
    // MaxValue.
    r.Property(u"Value", &Self::GetValue, &Self::SetValue).Stored(&Self::IsValueStored);
}

VELMORA_INITIALIZATION(kxdbspin, 1140) {
    // Lets a form being loaded find the class by its name.
    RegisterClasses({TkxDBSpinEdit::StaticClass()});
    // The spin edit has its own registration for the style hook it shares with the other
    // data-aware edits; the finalization below takes it back.
    TCustomStyleEngine::RegisterStyleHook(TkxDBSpinEdit::StaticClass(), TkxEditStyleHook::StaticClass());
}

VELMORA_FINALIZATION(kxdbspin) {
    TCustomStyleEngine::UnRegisterStyleHook(TkxDBSpinEdit::StaticClass(), TkxEditStyleHook::StaticClass());
}

} // namespace velmora

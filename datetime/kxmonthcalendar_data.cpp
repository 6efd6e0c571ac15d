// The data-aware month calendar: the field data link's handlers, writing a
// picked day back, Escape and exit, and painting a copy of the field's date.
#include "datetime/kxmonthcalendar.h"
#include "platform/classes/publishing.h"

#include "foundation/kxcommon.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/forms.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/application.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/window.h"

#include <cmath>

namespace velmora {

namespace {

const char16_t* const MultiSelectRefused = u"Option mdoMultiSelect not allowed when bound to a database.";

// Fills each part from one DecodeDateTime call. DayOfWeek counts from 1 for Sunday, while
// wDayOfWeek counts from 0, hence the minus one: a Saturday gives 7 and is stored as 6.
TSystemTime SystemTimeOf(TDateTime Value) {
    TSystemTime st;
    Word y, m, d, h, n, s, ms;
    DecodeDateTime(Value, y, m, d, h, n, s, ms);
    st.wYear = y;
    st.wMonth = m;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = n;
    st.wSecond = s;
    st.wMilliseconds = ms;
    st.wDayOfWeek = Word(DayOfWeek(Value) - 1);
    return st;
}

} // namespace

VELMORA_MESSAGES(TkxDBCustomMonthCalendar) {
    m.On(CM_EXIT, &TkxDBCustomMonthCalendar::CMExit);
    m.On(CM_GETDATALINK, &TkxDBCustomMonthCalendar::CMGetDataLink);
    m.On(WM_PAINT, &TkxDBCustomMonthCalendar::WMPaint);
}

TkxDBCustomMonthCalendar::TkxDBCustomMonthCalendar(TComponent* AOwner) : TkxMonthCalendar(AOwner) {
    // The link is made after the base constructor has run, so code that can be reached without it
    // tests FDataLink first. Both handlers capture this, which ties the link's life to the
    // calendar's.
    FDataLink = std::make_unique<TFieldDataLink>();
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
    FDataLink->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
}

TkxDBCustomMonthCalendar::~TkxDBCustomMonthCalendar() {
    // The painting copy goes while the link still exists. reset clears FDataLink before it
    // destroys the link, so a handler fired during that destruction gets a null field from
    // GetField and returns.
    delete FPaintControl;
    FPaintControl = nullptr;
    FDataLink.reset();
}

// ---- binding

void TkxDBCustomMonthCalendar::CheckSingleSelect(TkxMonthOptions Options, TDataSource* Source,
                                                 const String& Field) const {
    // All three conditions must hold, so a multi-select calendar may have a data source or a field
    // name alone. With mdoMultiSelect on, setting DataSource first passes and the DataField that
    // follows raises.
    if (Options.Contains(mdoMultiSelect) && Source && !Field.empty()) throw Exception(MultiSelectRefused);
}

const String& TkxDBCustomMonthCalendar::GetDataField() const { return FDataLink->GetFieldName(); }

void TkxDBCustomMonthCalendar::SetDataField(const String& Value) {
    // Checked against the new name before the link sees it, so a refused call leaves the old
    // binding in place.
    CheckSingleSelect(GetOptions(), FDataLink->GetDataSource(), Value);
    FDataLink->SetFieldName(Value);
}

TDataSource* TkxDBCustomMonthCalendar::GetDataSource() const { return FDataLink->GetDataSource(); }

void TkxDBCustomMonthCalendar::SetDataSource(TDataSource* Value) {
    CheckSingleSelect(GetOptions(), Value, FDataLink->GetFieldName());
    FDataLink->SetDataSource(Value);
    // The source may belong to another owner, such as a data module. Without this request its
    // destruction would not reach Notification, and the link would keep a dangling pointer.
    if (Value) Value->FreeNotification(this);
}

Boolean TkxDBCustomMonthCalendar::GetReadOnly() const { return FDataLink->GetReadOnly(); }
void TkxDBCustomMonthCalendar::SetReadOnly(Boolean Value) { FDataLink->SetReadOnly(Value); }
TField* TkxDBCustomMonthCalendar::GetField() const { return FDataLink ? FDataLink->GetField() : nullptr; }

void TkxDBCustomMonthCalendar::SetOptions(TkxMonthOptions Value) {
    // The check runs before the inherited setter, so refused options are never stored.
    if (FDataLink) CheckSingleSelect(Value, FDataLink->GetDataSource(), FDataLink->GetFieldName());
    TkxMonthCalendar::SetOptions(Value);
}

void TkxDBCustomMonthCalendar::Notification(TComponent* AComponent, TOperation Operation) {
    TkxMonthCalendar::Notification(AComponent, Operation);
    // Passing null cannot raise here, because CheckSingleSelect lets a missing source through
    // whatever the options are.
    if (Operation == opRemove && FDataLink && AComponent == FDataLink->GetDataSource()) SetDataSource(nullptr);
    if (Operation == opRemove && AComponent == FPaintControl) FPaintControl = nullptr;
}

bool TkxDBCustomMonthCalendar::ExecuteAction(TBasicAction* Action) {
    // The inherited class gets the action first; the link is asked only when that answers false.
    return TkxMonthCalendar::ExecuteAction(Action) || (FDataLink && FDataLink->ExecuteAction(Action));
}

bool TkxDBCustomMonthCalendar::UpdateAction(TBasicAction* Action) {
    return TkxMonthCalendar::UpdateAction(Action) || (FDataLink && FDataLink->UpdateAction(Action));
}

void TkxDBCustomMonthCalendar::CMGetDataLink(TMessage& Message) {
    // Hands out a borrowed pointer: the calendar keeps ownership, and the address is good only
    // while the calendar lives.
    Message.Result = reinterpret_cast<LRESULT>(FDataLink.get());
}

// ---- the link's handlers

void TkxDBCustomMonthCalendar::DataChange(TObject* /*Sender*/) {
    TField* field = GetField();
    // Entry 0 is True while Change puts the data set into edit mode. A data change arriving in
    // that time would load the field's old date over the day just picked.
    if (!field || PatchEntry(0)) return;
    // The setters keep a bound calendar single-select, so the value always
    // loads here.
    SetDateTime(field->GetIsNull() ? 0 : field->GetAsDateTime());
    Invalidate();
}

void TkxDBCustomMonthCalendar::UpdateData(TObject* /*Sender*/) {
    TField* field = GetField();
    if (!field) return;
    TSystemTime st;
    // The stored date is the fallback. It is used when there is no window, when the window does
    // not answer, or when its answer does not encode to a date; otherwise the window's selection
    // wins.
    TDateTime day = std::trunc(GetDate());
    if (HandleAllocated() && SendMessage(GetHandle(), MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&st))) {
        TDateTime picked = 0;
        if (TryEncodeDate(st.wYear, st.wMonth, st.wDay, picked)) day = picked;
    }
    if (dynamic_cast<TDateTimeField*>(field)) {
        // Picking a day changes the date only; the time of day stays.
        const TDateTime old = field->GetIsNull() ? 0 : field->GetAsDateTime();
        // The whole part comes from the calendar and the fraction from the old value: a field at
        // 45000.75 with day 45010 picked becomes 45010.75. A null field counts as 0, so its new
        // value falls at midnight.
        field->SetAsDateTime(day + std::fabs(old - std::trunc(old)));
    } else {
        // Other field types receive the date as text and convert it themselves.
        field->SetText(DateToStr(day));
    }
}

void TkxDBCustomMonthCalendar::Change() {
    // The switch covers just the Edit call and must be cleared on both ways out. Left on, it would
    // make DataChange ignore every later record. When Edit raises, the inherited Change does not
    // run.
    SetPatchEntry(0, true);
    Boolean editing = false;
    try {
        editing = FDataLink->Edit();
    } catch (...) {
        SetPatchEntry(0, false);
        throw;
    }
    SetPatchEntry(0, false);
    TkxMonthCalendar::Change();
    // A day picked on a read-only link is only shown: marking it modified
    // would make the exit write into a record that is not being edited.
    if (editing) FDataLink->Modified();
}

// ---- keys and focus

void TkxDBCustomMonthCalendar::KeyPress(Char& Key) {
    TkxMonthCalendar::KeyPress(Key);
    // Tested after the inherited call, so a key handler that changes Key also keeps the link from
    // being reset.
    if (Key == Char(VK_ESCAPE)) FDataLink->Reset();
}

void TkxDBCustomMonthCalendar::CMExit(TCMExit& Message) {
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        // A failed write keeps the user on the calendar: the focus comes back and the exception
        // passes on before the inherited exit handling. CanFocus is asked first because focusing a
        // hidden or disabled control would itself raise.
        if (CanFocus()) SetFocus();
        throw;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

// ---- painting a copy

void TkxDBCustomMonthCalendar::WMPaint(TWMPaint& Message) {
    TField* field = GetField();
    // csPaintCopy marks a paint that shows the current record's value on behalf of another
    // control, while the live window keeps its own date. Any other paint, or one without a field,
    // takes the normal route.
    if (!field || !GetControlState().Contains(csPaintCopy)) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    if (!FPaintControl) {
        // Owned by this calendar and made once, at the first copy. It is never bound to a field,
        // so its own WMPaint takes the inherited branch and does not build a further copy.
        FPaintControl = new TkxDBMonthCalendar(this);
        FPaintControl->SetVisible(false);
        FPaintControl->SetParentWindow(Application->GetHandle());
        // The copy gets no OnCalcBoldDay handler, so day states would have nobody to ask.
        FPaintControl->SetOptions(FPaintControl->GetOptions() - TkxMonthOptions{mdoDayState});
        FPaintControl->GetFont()->Assign(GetFont());
    }
    // The bounds are taken over at each paint, since the calendar may have been resized since the
    // last one. The window must exist before the two messages below are sent.
    FPaintControl->SetBoundsRect(GetBoundsRect());
    FPaintControl->HandleNeeded();
    TSystemTime st = SystemTimeOf(field->GetIsNull() ? 0 : field->GetAsDateTime());
    // Drawing depends on the window accepting the date; if it refuses, nothing is painted. The
    // target DC travels in wParam, so the hidden window draws there instead of on itself.
    if (SendMessage(FPaintControl->GetHandle(), MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st)))
        SendMessage(FPaintControl->GetHandle(), WM_PAINT, reinterpret_cast<WPARAM>(Message.DC()), 0);
}

// ---- published

VELMORA_PUBLISHED(TkxDBCustomMonthCalendar) {
    using Self = TkxDBCustomMonthCalendar;
    // Published on the custom class, so descendants inherit the binding properties without listing
    // them again.
    r.Property(u"DataField", &Self::GetDataField, &Self::SetDataField);
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    r.Property(u"ReadOnly", &Self::GetReadOnly, &Self::SetReadOnly).Default(false);
}

VELMORA_PUBLISHED(TkxDBMonthCalendar) {
    using Self = TkxDBMonthCalendar;
    r.Property(u"Anchors", &Self::GetAnchors, &Self::SetAnchors).Default(TAnchors{akLeft, akTop});
    r.Property(u"Align", &Self::GetAlign, &Self::SetAlign).Default(alNone);
    r.Property(u"Constraints", &Self::GetConstraints, &Self::SetConstraints);
    r.Property(u"DragCursor", &Self::GetDragCursor, &Self::SetDragCursor).Type(TypeInfoCursor()).Default(crDrag);
    r.Property(u"DragMode", &Self::GetDragMode, &Self::SetDragMode).Default(dmManual);
    r.Property(u"Enabled", &Self::GetEnabled, &Self::SetEnabled).Default(true);
    r.Property(u"Font", &Self::GetFont, &Self::SetFont).Stored(&Self::IsOwnFont);
    controlpublish::Ime(r);
    r.Property(u"ParentFont", &Self::GetParentFont, &Self::SetParentFont).Default(true);
    r.Property(u"ParentShowHint", &Self::GetParentShowHint, &Self::SetParentShowHint).Default(true);
    r.Property(u"ShowHint", &Self::GetShowHint, &Self::SetShowHint).Stored(&Self::IsOwnShowHint);
    r.Property(u"Visible", &Self::GetVisible, &Self::SetVisible).Default(true);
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
    r.Event(u"OnStartDrag", &Self::OnStartDrag);
}

// Registration lets a form being loaded find the class by its name.
VELMORA_INITIALIZATION(kxmonthcalendar_data, 1505) { RegisterClasses({TkxDBMonthCalendar::StaticClass()}); }

} // namespace velmora

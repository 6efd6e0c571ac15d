// The picker's life, properties, button and drop-down calendar.
#include "datetime/kxdbdatetimepicker.h"
#include "platform/classes/publishing.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/data/dbcommon.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/resources.h"
#include "platform/rtl/datetime.h"
#include "platform/windowclasses/monthcalwnd.h"
#include "platform/windows/caret.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/hooks.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/paint.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

TDateTime WholeDay(TDateTime Value) { return std::trunc(Value); }

Integer ScrollBarWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

// The pickers' shared mouse hook and the number of pickers alive. The hook
// belongs to the picker whose calendar is dropped down: its close-up or its
// destructor removes it, and so does the last picker to go; destroying any
// other picker leaves it to the open calendar.
HHOOK gMouseHook = nullptr;
TkxDBCustomDateTimePicker* gHookOwner = nullptr;
// Counts up in the constructor and down in the destructor; at zero the hook is removed whoever
// owns it.
Integer gPickers = 0;

// Stays zero until the unit's initialization registers the message. DoExit posts it and WndProc
// answers it by deleting a calendar that is no longer needed; both test for zero first.
UINT gDestroyCalendarMessage = 0;

// Clears handle and owner together, so a repeated call does nothing. The destructor can reach it
// twice, once as owner and once as the last picker.
void RemoveMouseHook() {
    if (gMouseHook) UnhookWindowsHookEx(gMouseHook);
    gMouseHook = nullptr;
    gHookOwner = nullptr;
}

// Right and bottom edges lie outside, as Windows rectangles have it: in a rectangle from 10 to 20,
// x = 19 is inside and x = 20 is not.
Boolean PointIn(const TRect& R, TPoint P) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; }

// Watches for a left click outside an open picker and its calendar. The next hook is called first
// and its result returned, so the click itself is not swallowed and still reaches its target.
LRESULT kxHookProc(Integer Code, WPARAM WParam, LPARAM LParam) {
    const LRESULT result = CallNextHookEx(gMouseHook, Code, WParam, LParam);
    if (WParam != WM_LBUTTONDOWN && WParam != WM_NCLBUTTONDOWN) return result;
    // Only the active control is looked at, since the picker keeps the focus while its calendar is
    // open. The calendar's year and month popups reach outside its rectangle, so clicks made while
    // one shows do not count.
    auto* picker = dynamic_cast<TkxDBCustomDateTimePicker*>(Screen->GetActiveControl());
    if (!picker || !picker->IsDroppedDown() || picker->GetCalendar()->IsPopupYearMonthShowing()) return result;
    const auto* info = reinterpret_cast<const TMouseHookStruct*>(LParam);
    TRect calendarRect, pickerRect;
    GetWindowRect(picker->GetCalendar()->GetHandle(), calendarRect);
    GetWindowRect(picker->GetHandle(), pickerRect);
    // Posted and not sent, so the calendar closes after the hook has returned. The zero LParam
    // means no sender, which CMCancelMode answers with an accepting close-up.
    if (!PointIn(calendarRect, info->pt) && !PointIn(pickerRect, info->pt))
        PostMessage(picker->GetHandle(), CM_CANCELMODE, 0, 0);
    return result;
}

} // namespace

UINT kxDatePickerDestroyCalendarMessage() { return gDestroyCalendarMessage; }

Boolean TkxDBCustomDateTimePicker::MouseHookInstalled() { return gMouseHook != nullptr; }

// ---- popup calendar

VELMORA_MESSAGES(TkxPopupCalendar) { m.On(WM_LBUTTONUP, &TkxPopupCalendar::WMLButtonUp); }

// Picker stays null when the owner is some other component, and the methods that use it test for
// that.
TkxPopupCalendar::TkxPopupCalendar(TComponent* AOwner)
    : TkxMonthCalendar(AOwner), Picker(dynamic_cast<TkxDBCustomDateTimePicker*>(AOwner)) {}

void TkxPopupCalendar::CreateParams(TCreateParams& Params) {
    TkxMonthCalendar::CreateParams(Params);
    // The extended style is assigned whole, dropping what the base class chose. As a tool window
    // the calendar gets no taskbar button, and CS_SAVEBITS lets Windows restore the screen beneath
    // it.
    Params.Style |= WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW;
    Params.WindowClass.style = CS_SAVEBITS;
}

void TkxPopupCalendar::CreateWnd() {
    TkxMonthCalendar::CreateWnd();
    // A top-level window over the desktop that reports to its picker and
    // leaves the focus with it.
    ::velmora::SetParent(GetHandle(), nullptr);
    if (Picker) SetMonthCalOwner(GetHandle(), Picker->GetHandle());
    SetMonthCalTakesFocus(GetHandle(), false);
    // The native calendar is handed a focus message directly, though the real focus remains with
    // the picker.
    TMessage m{WM_SETFOCUS, 0, 0, 0};
    DefaultHandler(m);
}

void TkxPopupCalendar::Change() {
    TkxMonthCalendar::Change();
    if (!Picker || !Picker->CanEdit()) return;
    // DropDown sets up the calendar while it is hidden, and this test keeps those changes from
    // flowing back as if the user had picked a date. PatchEntry(1) lifts the restriction.
    if (!GetVisible() && !PatchEntry(1)) return;
    // The order matters: the dataset enters the edit state and the change is marked before
    // FollowCalendar passes the day to SetDate, which keeps the time.
    Picker->EnableEdit();
    Picker->SetModified(true);
    Picker->FollowCalendar(GetDate());
}

void TkxPopupCalendar::KeyDown(Word& Key, TShiftState Shift) { TkxMonthCalendar::KeyDown(Key, Shift); }

void TkxPopupCalendar::WMLButtonUp(TWMLButtonUp& Message) {
    // The inherited handler can run code that closes or destroys the calendar, so the guard and
    // the handle are tested before the hit test.
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive || !Picker || !HandleAllocated()) return;
    KX_MCHITTESTINFO info;
    info.cbSize = 32;
    info.pt = Message.Point();
    // A result of -1 means the hit test failed, and the calendar stays open.
    if (kxMonthCal_HitTest(GetHandle(), info) == LRESULT(-1)) return;
    const UINT hit = info.uHit;
    // The hit codes share bits, so each test compares the whole masked value. The title bar and
    // the month arrows lack the calendar bits and leave the popup open, which lets the user page
    // through the months.
    if ((hit & MCHT_CALENDAR) != MCHT_CALENDAR) return;
    // Day-of-week headers and week numbers carry no day to take.
    if ((hit & MCHT_CALENDARDAY) == MCHT_CALENDARDAY) return;
    // In a year or decade view a cell opens the next view down.
    if (SendMessage(GetHandle(), MCM_GETCURRENTVIEW, 0, 0) != 0 && (hit & MCHT_CALENDARDATE) == MCHT_CALENDARDATE)
        return;
    // Only a click on a day gets this far: it accepts the date and closes the calendar.
    Picker->CloseUp(true);
}

// ---- button host

VELMORA_MESSAGES(TkxDateBtnWinControl) {
    m.On(WM_ERASEBKGND, &TkxDateBtnWinControl::WMEraseBkgnd);
    m.On(CM_MOUSELEAVE, &TkxDateBtnWinControl::CMMouseLeave);
}

TkxDateBtnWinControl::TkxDateBtnWinControl(TComponent* AOwner)
    : TBtnWinControl(AOwner), Picker(dynamic_cast<TkxDBCustomDateTimePicker*>(AOwner)) {}

void TkxDateBtnWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    TkxDBCustomDateTimePicker* p = Picker;
    if (!p) {
        Message.Result = 1;
        return;
    }
    // The parent is repainting the area under the button at this moment. Answering 1 keeps the
    // host from erasing over it.
    if (p->FSkipUpdate) {
        Message.Result = 1;
        return;
    }
    const Boolean transparent = p->GetFrame()->IsFrameEffective() && p->GetFrame()->GetTransparent();
    // Outside a grid and without a transparent frame the host is an ordinary opaque window and
    // erases normally. In the other cases the result is 1 and no background is drawn.
    if (!IsInGridPaint(p) && !transparent) {
        TWinControl::DefaultHandler(Message.Message());
        return;
    }
    TkxButtonEffects* effects = p->GetButtonEffects();
    if (!IsInGridPaint(p) && (effects->GetFlat() || effects->GetTransparent()) && p->GetButton() &&
        p->GetButton()->GetDragging() && p->GetParent()) {
        // While the button is dragged, the parent's area beneath it is redrawn first so that the
        // old picture does not show through. FSkipUpdate is on during that synchronous update,
        // which keeps the host and the button from painting in the middle of it.
        const TPoint tl = p->ClientToParent(GetBoundsRect().TopLeft());
        TRect r = Rect(tl.X, tl.Y, tl.X + GetWidth(), tl.Y + GetHeight());
        InvalidateRect(p->GetParent()->GetHandle(), &r, false);
        p->FSkipUpdate = true;
        p->GetParent()->Update();
        p->FSkipUpdate = false;
    }
    Message.Result = 1;
}

void TkxDateBtnWinControl::CMMouseLeave(TMessage& Message) {
    TWinControl::DefaultHandler(Message);
    TkxDBCustomDateTimePicker* p = Picker;
    // A flat button over a transparent frame leaves its hover look on pixels that belong to the
    // parent, so the parent's area has to be invalidated as well. While the picker has the focus
    // this is not done.
    if (p && p->GetButtonEffects()->GetFlat() && !p->Focused() && p->GetFrame()->GetTransparent()) {
        if (kxIsTransparentParent(this)) {
            kxInvalidateTransparentArea(this, false, false);
        } else if (p->GetParent()) {
            const TPoint tl = p->ClientToParent(GetBoundsRect().TopLeft());
            TRect r = Rect(tl.X, tl.Y, tl.X + GetWidth(), tl.Y + GetHeight());
            // A single border shifts the client area, so the rectangle moves two pixels right and
            // down: 80,0 to 97,17 becomes 82,2 to 99,19.
            if (p->GetBorderStyle() == bsSingle) r = Rect(r.Left + 2, r.Top + 2, r.Right + 2, r.Bottom + 2);
            InvalidateRect(p->GetParent()->GetHandle(), &r, true);
        }
    }
    Invalidate();
}

// ---- button

TkxDateComboButton::TkxDateComboButton(TComponent* AOwner) : TkxComboButton(AOwner) {}

// The picker owns the button but is not its parent; the button sits inside the host control. With
// another kind of owner the result is null, and the callers test for it.
TkxDBCustomDateTimePicker* TkxDateComboButton::Picker() const {
    return dynamic_cast<TkxDBCustomDateTimePicker*>(GetOwner());
}

// Needs themes and Vista or later. The answer is then true unless the picker's frame is both
// enabled and transparent.
Boolean TkxDateComboButton::IsVistaTransparentButton() {
    TkxDBCustomDateTimePicker* p = Picker();
    if (!p || !kxUseThemes(p) || !IsVista()) return false;
    return !p->GetFrame()->GetEnabled() || !p->GetFrame()->GetTransparent();
}

Boolean TkxDateComboButton::ParentMouseInControl() {
    TkxDBCustomDateTimePicker* p = Picker();
    return p && p->GetMouseInControl();
}

Boolean TkxDateComboButton::ParentDroppedDown() {
    TkxDBCustomDateTimePicker* p = Picker();
    return p && p->IsDroppedDown();
}

void TkxDateComboButton::Paint() {
    TkxDBCustomDateTimePicker* p = Picker();
    if (!p) {
        TkxComboButton::Paint();
        return;
    }
    // Set while WMEraseBkgnd repaints the parent; drawing now would put the button into the
    // parent's picture.
    if (p->FSkipUpdate) return;
    // A copy painted for replicated rows shows no button, except in the designer.
    if (GetControlState().Contains(csPaintCopy) && !GetComponentState().Contains(csDesigning)) return;
    const TRect r = GetClientRect();
    // Passed on because DrawButton belongs to the picker and uses it to tell an idle flat button
    // from a hovered one.
    p->FMouseInButton = FMouseInControl;
    // DrawButton turns this off once it has drawn the button. If it is not called, or the style is
    // cbsCustom, the flag stays on and the inherited painting does the work.
    Boolean defaultDraw = true;
    TkxButtonEffects* effects = p->GetButtonEffects();
    const Boolean inGrid = kxIsClass(p->GetParent(), u"TkxDBGrid");
    const Boolean themes = kxUseThemes(p);
    const Boolean noGlyph = !GetGlyph() || GetGlyph()->GetEmpty();
    TCanvas* canvas = GetCanvas();
    // The picker draws the button itself only without themes. A glyph of the button's own goes to
    // the inherited painting unless the mouse is over the button, the picker has the focus or it
    // sits in a grid. A transparent down arrow goes there as well.
    if ((noGlyph || FMouseInControl || p->Focused() || inGrid) &&
        (!effects->GetTransparent() || p->GetButtonStyle() != cbsDownArrow) && !themes)
        p->DrawButton(canvas, r, FState, GetControlState(), defaultDraw);
    if (defaultDraw) {
        FEllipsis = p->GetButtonStyle() == cbsEllipsis;
        TkxComboButton::Paint();
    }
    // Without themes the raised or sunken edge is added last, over whichever painting ran. A flat
    // button gets it only under the mouse, with the focus or in a grid.
    if (!themes && (FMouseInControl || !effects->GetFlat() || p->Focused() || inGrid)) {
        TRect edge = r;
        DrawEdge(canvas->GetHandle(), edge, FState == bsDown ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    }
}

// Changing the effects may call for a different glyph. UpdateButtonGlyph returns early while the
// picker's effects object is not assigned yet, so a call during construction does no harm.
void TkxDateComboButtonEffects::Refresh() {
    if (auto* picker = dynamic_cast<TkxDBCustomDateTimePicker*>(Control)) picker->UpdateButtonGlyph();
}

// ---- style hook

TkxDateTimeEditStyleHook::TkxDateTimeEditStyleHook(TComponent* AControl) : TEditStyleHook(AControl) {}

// The styled border is drawn only for a picker that has a border and whose own frame is off.
// Otherwise nothing is painted here, which avoids a second border around the frame.
void TkxDateTimeEditStyleHook::PaintNC(TCanvas* Canvas) {
    auto* picker = dynamic_cast<TkxDBCustomDateTimePicker*>(GetControl());
    if (picker && !picker->GetFrame()->GetEnabled() && kxGetBorder(picker)) TEditStyleHook::PaintNC(Canvas);
}

void TkxDateTimeEditStyleHook::WndProc(TMessage& Message) {
    if (Message.Msg == WM_ERASEBKGND) {
        auto* picker = dynamic_cast<TkxDBCustomDateTimePicker*>(GetControl());
        if (picker && !picker->Focused() && picker->GetFrame()->GetEnabled()) {
            // An unfocused picker with a frame erases itself.
            SetHandled(false);
            return;
        }
    }
    TEditStyleHook::WndProc(Message);
}

// ---- picker: life

VELMORA_MESSAGES(TkxDBCustomDateTimePicker) {
    m.On(CM_CANCELMODE, &TkxDBCustomDateTimePicker::CMCancelMode);
    m.On(WM_KILLFOCUS, &TkxDBCustomDateTimePicker::WMKillFocus);
    m.On(WM_SIZE, &TkxDBCustomDateTimePicker::WMSize);
    m.On(WM_SETFONT, &TkxDBCustomDateTimePicker::WMSetFont);
    m.On(CM_ENABLEDCHANGED, &TkxDBCustomDateTimePicker::CMEnabledChanged);
    m.On(CN_KEYDOWN, &TkxDBCustomDateTimePicker::CNKeyDown);
    m.On(CM_ENTER, &TkxDBCustomDateTimePicker::CMEnter);
    m.On(CM_EXIT, &TkxDBCustomDateTimePicker::CMExit);
    m.On(WM_SETFOCUS, &TkxDBCustomDateTimePicker::WMSetFocus);
    m.On(WM_CUT, &TkxDBCustomDateTimePicker::WMCut);
    m.On(WM_PASTE, &TkxDBCustomDateTimePicker::WMPaste);
    m.On(CM_GETDATALINK, &TkxDBCustomDateTimePicker::CMGetDataLink);
    m.On(WM_PAINT, &TkxDBCustomDateTimePicker::WMPaint);
    m.On(WM_ERASEBKGND, &TkxDBCustomDateTimePicker::WMEraseBkgnd);
    m.On(CM_TEXTCHANGED, &TkxDBCustomDateTimePicker::CMTextChanged);
    m.On(CM_FONTCHANGED, &TkxDBCustomDateTimePicker::CMFontChanged);
    m.On(CM_MOUSEENTER, &TkxDBCustomDateTimePicker::CMMouseEnter);
    m.On(CM_MOUSELEAVE, &TkxDBCustomDateTimePicker::CMMouseLeave);
    m.On(WM_LBUTTONDOWN, &TkxDBCustomDateTimePicker::WMLButtonDown);
    m.On(WM_LBUTTONDBLCLK, &TkxDBCustomDateTimePicker::WMLButtonDblClk);
    m.On(WM_LBUTTONUP, &TkxDBCustomDateTimePicker::WMLButtonUp);
}

// The comma expression runs InitStyleColorsAndFonts before the base constructor receives its
// owner, so the style colors and fonts exist when the edit is built.
TkxDBCustomDateTimePicker::TkxDBCustomDateTimePicker(TComponent* AOwner) : TCustomEdit((TkxIntl::InitStyleColorsAndFonts(), AOwner)) {
    ++gPickers;
    FButtonStyle = cbsDownArrow;
    SetControlStyle(GetControlStyle() + TControlStyle{csReplicatable});
    FCalendarAttributes = std::make_unique<TkxCalendarOptions>(this);
    FInCloseUp = false;
    FDataLink = std::make_unique<TFieldDataLink>();
    FDataLink->SetControl(this);
    // The handlers capture the picker by raw pointer. That holds because the picker owns the link
    // and destroys it in its own destructor.
    FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
    FDataLink->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
    // A new picker counts as cleared, in line with its zero value.
    FCleared = true;
    FBtnControl = new TkxDateBtnWinControl(this);
    FBtnControl->SetControlStyle(FBtnControl->GetControlStyle() + TControlStyle{csReplicatable});
    // The width is only a start: UpdateButtonPosition later gives the host the width of the
    // button. With a 17 pixel scroll bar the host begins at 21 and the button at 17.
    FBtnControl->SetWidth(std::max(ScrollBarWidth() + 4, 17));
    FBtnControl->SetHeight(17);
    FBtnControl->SetVisible(true);
    FBtnControl->SetParent(this);
    SetShowButton(true);
    FButton = new TkxDateComboButton(this);
    FButton->SetControlStyle(FButton->GetControlStyle() + TControlStyle{csReplicatable});
    FButton->SetBounds(0, 0, FBtnControl->GetWidth(), FBtnControl->GetHeight());
    FButton->SetWidth(std::max(ScrollBarWidth(), 15));
    FButton->SetParent(FBtnControl);
    FButton->OnClick = [this](TObject* Sender) { BtnClick(Sender); };
    FButton->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
        BtnMouseDown(Sender, Button, Shift, X, Y);
    };
    FButton->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
        BtnMouseDown(Sender, Button, Shift, X, Y);
    };
    FDateTime = 0;
    FTokenPos = 1;
    // The shared international component decides the epoch if there is one, otherwise 1950.
    FEpoch = kxInternational ? kxInternational->GetDefaultEpochYear() : 1950;
    FOptions = TkxDTOptions{kxDTOAutoAdvance};
    SetParentCtl3D(false);
    SetCtl3D(true);
    // The frame comes late, after the button and its host. Layout and window code that may run
    // earlier therefore tests FFrame for null.
    FFrame = std::make_unique<TkxEditFrame>(this);
    // Takes the button as an argument, so it has to follow the button's creation.
    FButtonEffects = std::make_unique<TkxDateComboButtonEffects>(this, FButton);
    FInterval = std::make_unique<TkxDTInterval>();
}

// The helpers go first because they refer to the picker or its button. Deleting the button and the
// calendar comes back through Notification, which copes with the missing link and effects. The
// button host is not deleted here, since it belongs to the picker's component list. The hook goes
// if this picker owns it or is the last one.
TkxDBCustomDateTimePicker::~TkxDBCustomDateTimePicker() {
    FInterval.reset();
    FFrame.reset();
    FButtonEffects.reset();
    FCalendarAttributes.reset();
    FDataLink.reset();
    delete FButton; // nil when the host went first
    FButton = nullptr;
    delete FCalendar;
    FCalendar = nullptr;
    if (gHookOwner == this) RemoveMouseHook();
    if (--gPickers == 0) RemoveMouseHook();
}

// Forgets components that are destroyed elsewhere. The destructor relies on this: it deletes
// FButton and FCalendar by pointer, and one already freed must be null by then. The effects hold a
// second pointer to the button, which is cleared with the first.
void TkxDBCustomDateTimePicker::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomEdit::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FCalendar) FCalendar = nullptr;
    if (AComponent == FButton) {
        FButton = nullptr;
        if (FButtonEffects) FButtonEffects->Button = nullptr;
    }
    if (AComponent == FBtnControl) FBtnControl = nullptr;
    // The link is tested because notifications can arrive before it is created or after it is
    // destroyed.
    if (FDataLink && AComponent == FDataLink->GetDataSource()) SetDataSource(nullptr);
    if (AComponent == FController) FController = nullptr;
}

// ---- properties

TDataSource* TkxDBCustomDateTimePicker::GetDataSource() const { return FDataLink->GetDataSource(); }

// No link and no field both give null, so callers treat the picker as unbound in either case.
TField* TkxDBCustomDateTimePicker::GetField() const { return FDataLink ? FDataLink->GetField() : nullptr; }

void TkxDBCustomDateTimePicker::SetUnboundDataType(TkxDTEditDataType Value) {
    FUnboundDataType = Value;
    RefreshText();
}

void TkxDBCustomDateTimePicker::SetDisplayFormat(const String& Value) {
    FDisplayFormat = Value;
    RefreshText();
}

void TkxDBCustomDateTimePicker::SetDateFormat(TDTDateFormat Value) {
    FDateFormat = Value;
    RefreshText();
}

// The link holds the read-only setting of record. The edit's own flag is a working copy that
// DropDown and WMPaste change for a time, so it must not be read as the property.
Boolean TkxDBCustomDateTimePicker::GetPickerReadOnly() const { return FDataLink->GetReadOnly(); }

void TkxDBCustomDateTimePicker::SetPickerReadOnly(Boolean Value) {
    FDataLink->SetReadOnly(Value);
    TCustomEdit::SetReadOnly(Value);
}


TBitmap* TkxDBCustomDateTimePicker::GetButtonGlyph() const { return FButton ? FButton->GetGlyph() : nullptr; }

void TkxDBCustomDateTimePicker::SetButtonGlyph(TBitmap* Value) {
    if (!FButton) return;
    FButton->SetGlyph(Value);
    FButton->Invalidate();
}

void TkxDBCustomDateTimePicker::SetButtonStyle(TkxComboButtonStyle Value) {
    FButtonStyle = Value;
    UpdateButtonGlyph();
    if (FButton) FButton->Invalidate();
}

// The scroll bar's width with a floor of 15 pixels: a 17 pixel scroll bar gives 17, a 12 pixel one
// gives 15.
Integer TkxDBCustomDateTimePicker::DefaultButtonWidth() const { return std::max(ScrollBarWidth(), 15); }

// Zero is stored as zero and stands for the default width. Loaded tests for that zero and works
// out the width on the running system.
void TkxDBCustomDateTimePicker::SetButtonWidth(Integer Value) {
    FButtonWidth = Value;
    if (FButton) FButton->SetWidth(Value != 0 ? Value : DefaultButtonWidth());
    UpdateButtonPosition();
}

// Only a down arrow that is flat or transparent uses the bitmap from the resources. In other
// cases, or when the resource is missing, the present glyph stays.
void TkxDBCustomDateTimePicker::UpdateButtonGlyph() {
    if (!FButton || FButtonStyle != cbsDownArrow || !FButtonEffects ||
        !(FButtonEffects->GetFlat() || FButtonEffects->GetTransparent()))
        return;
    if (!BitmapResourceExists(u"KXDROPDOWN")) return;
    TBitmap glyph;
    LoadBitmapResource(&glyph, u"KXDROPDOWN");
    FButton->SetGlyph(&glyph);
}

void TkxDBCustomDateTimePicker::SetShowButton(Boolean Value) {
    if (FShowButton == Value) return;
    FShowButton = Value;
    if (FBtnControl) FBtnControl->SetVisible(Value);
    if (HandleAllocated()) {
        // The text rectangle depends on FShowButton, so it is set again, and the message used for
        // that does not repaint the edit.
        SetEditRect();
        Invalidate();
    }
}

// While the flag is on, Change marks the picker modified again after the new text has cleared that
// mark. The flag is dropped on the failing path too; left on, later text changes would count as
// the user's edits.
void TkxDBCustomDateTimePicker::FollowCalendar(TDate Value) {
    FSetModifiedInChange = true;
    try {
        SetDate(Value);
    } catch (...) {
        FSetModifiedInChange = false;
        throw;
    }
    FSetModifiedInChange = false;
}

// ---- layout

void TkxDBCustomDateTimePicker::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    // The picker stays a one-line field even when ES_MULTILINE is added below: no vertical
    // scrolling and no line breaks from Enter.
    Params.Style &= ~(DWORD(ES_AUTOVSCROLL) | DWORD(ES_WANTRETURN));
    // Keeps the edit from painting over the button host, which is its child window.
    Params.Style |= WS_CLIPCHILDREN;
    // Windows honors a formatting rectangle only in a multiline edit, so these cases need the
    // style for SetEditRect to have an effect.
    if (GetBorderStyle() == bsNone || (UseRightToLeftReading() && FShowButton && !isTimeOnlyField()))
        Params.Style |= ES_MULTILINE;
    // CreateTransparent follows the focus: CMEnter turns it off and CMExit turns it on before
    // recreating the window.
    if (FFrame && FFrame->IsFrameEffective() && FFrame->GetTransparent() && FFrame->CreateTransparent)
        Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TkxDBCustomDateTimePicker::CreateWnd() {
    TCustomEdit::CreateWnd();
    // A borderless picker that sizes itself takes its height from the frame, except in a grid,
    // where the cell sets the height.
    if (GetBorderStyle() == bsNone && GetAutoSize() && !dynamic_cast<TCustomGrid*>(GetParent())) FFrame->AdjustHeight();
    SetEditRect();
    if (FFrame->IsFrameEffective() && FFrame->GetTransparent() && GetParent()) kxDisableParentClipping(GetParent());
    if (Screen->GetPixelsPerInch() > 96 && FButton) FButton->SetWidth(DefaultButtonWidth());
}

void TkxDBCustomDateTimePicker::Loaded() {
    TCustomEdit::Loaded();
    if (FButtonWidth == 0 && FButton) FButton->SetWidth(DefaultButtonWidth());
    if (GetParent() || GetOwner()) UpdateButtonPosition();
}

// Places the host at the right edge, or at the left when reading right to left, and fits the
// button into it. With a 3-D border, a width of 121 and a button of 17, the host starts at 121 -
// 17 - 4 = 100. An effective frame moves it down 2 pixels and shortens it.
void TkxDBCustomDateTimePicker::UpdateButtonPosition() {
    if (!FBtnControl || !FButton) return;
    const Boolean frame = FFrame && FFrame->IsFrameEffective();
    const Boolean border = GetBorderStyle() != bsNone;
    const Boolean newLook = NewStyleControls && border && GetCtl3D();
    const Integer buttonWidth = FButton->GetWidth();
    Integer left = 0, height = 0;
    if (UseRightToLeftReading()) {
        left = newLook ? 0 : 1;
        height = GetClientHeight() - (newLook ? (frame ? 2 : 0) : (frame ? 4 : 0));
    } else if (newLook) {
        left = GetWidth() - buttonWidth - 4;
        height = GetClientHeight() - (frame ? 2 : 0);
    } else {
        left = GetWidth() - buttonWidth - (frame ? 2 : 0);
        height = GetClientHeight() - (frame ? 4 : 0);
    }
    FBtnControl->SetBounds(left, frame ? 2 : 0, buttonWidth, height);
    // Without a border the button starts one pixel above the host and is one pixel taller, so its
    // top edge is clipped and its bottom edge stays in place.
    if (border)
        FButton->SetBounds(0, 0, buttonWidth, height);
    else
        FButton->SetBounds(0, -1, buttonWidth, height + 1);
    // Has to come after the host's move, because the text ends one pixel left of the host.
    SetEditRect();
}

// Sets the area the edit may write in. With the button shown at 100 the text ends at 99, and
// without it two pixels before the client edge. Before the window exists there is nothing to set;
// CreateWnd calls this again.
void TkxDBCustomDateTimePicker::SetEditRect() {
    if (!HandleAllocated()) return;
    TRect r;
    r.Bottom = GetClientHeight() + 1;
    if (UseRightToLeftReading())
        r.Right = GetClientWidth();
    else if (FShowButton && FBtnControl)
        r.Right = FBtnControl->GetLeft() - 1;
    else
        r.Right = GetClientWidth() - 2;
    if (IsInkxObjectView(this)) {
        r.Top = r.Left = 1;
    } else if (IsInGrid(this) && GetBorderStyle() == bsNone) {
        r.Top = r.Left = 2;
    } else if (FFrame && FFrame->IsFrameEffective()) {
        FFrame->GetEditRectForFrame(r);
    } else if (GetBorderStyle() != bsNone) {
        r.Top = r.Left = 0;
    } else {
        r.Top = r.Left = 1;
    }
    // This form of the message does not redraw, so a caller that changes the visible layout has to
    // invalidate the picker itself.
    SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

TRect TkxDBCustomDateTimePicker::GetClientEditRect() {
    TRect r = GetClientRect();
    // Reading right to left, the button takes the left side: a host of 17 pixels moves the left
    // edge by 17, or by 18 with the frame enabled.
    if (FShowButton && UseRightToLeftReading() && FBtnControl && FBtnControl->GetWidth() > 0)
        r.Left += FBtnControl->GetWidth() + (FFrame->GetEnabled() ? 1 : 0);
    return r;
}

Integer TkxDBCustomDateTimePicker::GetIconIndent() { return FBtnControl ? FBtnControl->GetWidth() : 0; }

Integer TkxDBCustomDateTimePicker::GetIconLeft() { return FBtnControl ? FBtnControl->GetLeft() - 1 : 0; }

void TkxDBCustomDateTimePicker::WMSize(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // Runs after the inherited handler, when the control already has its new size.
    UpdateButtonPosition();
}

void TkxDBCustomDateTimePicker::WMSetFont(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // A new font makes the native edit choose its margins again, so with a frame they are set back
    // to zero on both sides.
    if (FFrame && FFrame->GetEnabled() && NewStyleControls && HandleAllocated())
        SendMessage(GetHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
}

void TkxDBCustomDateTimePicker::CMEnabledChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (FButton) FButton->SetEnabled(GetEnabled());
}

// ---- painting entry points (the painting itself comes with the picker's look)

void TkxDBCustomDateTimePicker::DrawButton(TCanvas* Canvas, const TRect& R, TButtonState State,
                                           TControlState ControlState, Boolean& DefaultDraw) {
    // Leaving DefaultDraw untouched tells the button's Paint to go on with its inherited drawing.
    if (FButtonStyle == cbsCustom) return;
    DefaultDraw = false;
    if (FButtonStyle == cbsDownArrow) {
        kxDrawDropDownArrow(Canvas, R, State, GetEnabled(), ControlState);
    } else {
        const Boolean flatIdle =
            FButton && FButton->GetFlat() && !FMouseInButton && !Focused();
        kxDrawEllipsis(Canvas, R, State, GetEnabled(), flatIdle, FButtonEffects->GetTransparent(), ControlState);
    }
}

// A flat or transparent button shows the parent behind it, so the parent's area is repainted
// before the button. The parent is updated at once unless it is transparent itself.
void TkxDBCustomDateTimePicker::InvalidateTransparentButton() {
    if (!FButton || !FBtnControl || !FButtonEffects) return;
    if ((FButtonEffects->GetFlat() || FButtonEffects->GetTransparent()) && GetParent() && GetParent()->HandleAllocated()) {
        const TPoint tl = ClientToParent(FBtnControl->GetBoundsRect().TopLeft());
        TRect r = Rect(tl.X, tl.Y, tl.X + FBtnControl->GetWidth(), tl.Y + FBtnControl->GetHeight());
        InvalidateRect(GetParent()->GetHandle(), &r, false);
        if (!kxIsTransparentParent(this)) GetParent()->Update();
    }
    FButton->Invalidate();
}

// ---- drop-down

Boolean TkxDBCustomDateTimePicker::IsDroppedDown() {
    // The handle is checked before it is read, because asking a control for its handle creates the
    // window. The question alone must not bring a calendar window into being.
    return FCalendar && FCalendar->HandleAllocated() && FCalendar->GetVisible() &&
           IsWindowVisible(FCalendar->GetHandle());
}

// Top arrives as the position below the picker and may be changed; Left is worked out here.
// ScreenLeft and ScreenTop are the picker's own corner.
void TkxDBCustomDateTimePicker::UpdateXY(Integer ScreenLeft, Integer ScreenTop, Integer CalWidth, Integer CalHeight,
                                         Integer& Left, Integer& Top) {
    TRect work;
    kxGetWorkingRect(work);
    Integer lowest = 0;
    // With several monitors the left limit is the edge of the active form's monitor, which is
    // negative for a monitor left of the primary one.
    if (Screen->GetMonitorCount() > 1) {
        if (TForm* form = Screen->GetActiveForm())
            if (TMonitor* monitor = Screen->MonitorFromWindow(form->GetHandle())) lowest = monitor->GetLeft();
    }
    // Flips the calendar above the picker when it would pass the bottom and there is room above.
    // With a work area ending at 1040, a top of 900, a height of 160 and the picker at 880, 1060
    // is too low and the top becomes 720.
    if (Top + CalHeight > work.Bottom && ScreenTop - CalHeight > 0) Top = ScreenTop - CalHeight;
    const Integer buttonWidth = DefaultButtonWidth();
    const TkxDTCalAlignment alignment = FCalendarAttributes->GetAlignment();
    switch (alignment) {
    case kxdtaLeft: Left = ScreenLeft; break;
    case kxdtaRight: Left = ScreenLeft + GetWidth() - buttonWidth - CalWidth - 1; break;
    // Centers on the picker without its button: widths of 200 for the picker, 160 for the calendar
    // and 17 for the button give (200 - 160 - 17 - 1) / 2 = 11 pixels from the left.
    default: Left = ScreenLeft + Integer(std::trunc((GetWidth() - CalWidth - buttonWidth - 1) / 2.0)); break;
    }
    // Near the right edge of the screen the alignment gives way and the calendar's right side
    // lines up with the picker's.
    if (ScreenLeft + CalWidth >= Screen->GetWidth()) Left = ScreenLeft + GetWidth() - 1 - CalWidth;
    if (alignment != kxdtaLeft && Left < lowest) Left = lowest;
}

void TkxDBCustomDateTimePicker::DropDown() {
    if (IsDroppedDown()) return;
    // A picker that names a source or field but has no field to write to does not open. A fully
    // unbound one does.
    if (!GetField() && (GetDataSource() || !GetDataField().empty())) return;
    if (isTimeOnlyField()) return;
    // A picker that may not be edited has its edit locked here. The link's read-only setting is
    // not touched, and the next successful drop-down or paste unlocks the edit.
    if (!CanEdit()) {
        if (HandleAllocated()) HideCaret(GetHandle());
        TCustomEdit::SetReadOnly(true);
        return;
    }
    TCustomEdit::SetReadOnly(false);
    // Taken before the digit edit is finished; CloseUp(false) returns to this value.
    FDropDownDateTime = FDateTime;
    InDigitEditUpdateRecord();
    FInDigitEdit = false;
    if (HandleAllocated()) HideCaret(GetHandle());

    const TPoint screen = GetParent() ? GetParent()->ClientToScreen(TPoint{GetLeft(), GetTop()})
                                      : TPoint{GetLeft(), GetTop()};
    Integer top = screen.Y + GetHeight() - 1 + (GetBorderStyle() == bsNone ? GetHeight() : 0);

    TControlGuard alive(this);
    const Boolean created = !FCalendar;
    if (created) {
        FCalendar = new TkxPopupCalendar(this);
        // Must stay hidden during the setup below, since the calendar's Change ignores a hidden
        // calendar.
        FCalendar->SetVisible(false);
        FCalendar->SetParent(this);
    }
    // The local pointer lets the code after OnDropDown notice that the handler removed or replaced
    // the calendar.
    TkxPopupCalendar* calendar = FCalendar;
    calendar->SetBorder(bsSingle);
    calendar->GetCalColors()->Assign(FCalendarAttributes->GetColors());
    calendar->OnCalcBoldDay = OnCalcBoldDay;
    calendar->SetOptions(FCalendarAttributes->GetOptions());
    calendar->GetFont()->Assign(FCalendarAttributes->GetFont());
    calendar->GetPopupYearOptions()->Assign(FCalendarAttributes->GetPopupYearOptions());
    calendar->SetFirstDayOfWeek(FCalendarAttributes->GetFirstDayOfWeek());
    calendar->SetMaxDate(GetValidMaxDate());
    calendar->SetMinDate(GetValidMinDate());
    TRect minimal;
    // Asked for after the font and options are set, because both affect the space a month needs.
    SendMessage(calendar->GetHandle(), MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&minimal));
    FCalMinRect = minimal;

    // Opening an empty picker already counts as an edit, because a date is filled in at once.
    if (GetText().empty() || FDateTime == 0) {
        EnableEdit();
        SetModified(true);
        if (GetText().empty()) {
            const TDateTime today = Date();
            // Today is held to the valid range by day: after the maximum the maximum is taken,
            // before the minimum the minimum. The current time is added only with
            // FAutoFillDateAndTime and a picker that is not limited to dates.
            if (WholeDay(today) > WholeDay(GetValidMaxDate()))
                SetDateTime(GetValidMaxDate());
            else if (WholeDay(today) < WholeDay(GetValidMinDate()))
                SetDateTime(GetValidMinDate());
            else if (FAutoFillDateAndTime)
                SetDateTime(IsDateOnlyField() || IscFormat() ? today : Now());
            else
                SetDateTime(today);
        }
    }
    if (!alive) return;
    SetText(GetDateTimeDisplayText(FDateTime));
    // Done while the calendar is hidden, so the date does not come back through its Change as a
    // user's choice.
    calendar->SetDateTime(FDateTime);
    SetSelStart(0);
    SetSelLength(0);

    if (OnDropDown) {
        OnDropDown(this);
        if (!alive || FCalendar != calendar) return;
    }
    // Hints are off while the calendar is open, and CloseUp restores the saved setting.
    FSavedShowHint = GetShowHint();
    SetShowHint(false);

    // A wanted size counts only from the minimum upward: with a minimum height of 160, 0 and 100
    // both give 160, and 200 gives 200.
    const auto sizeFrom = [&](const TRect& Minimal, Integer& Width, Integer& Height) {
        const Integer wanted = FCalendarAttributes->GetHeight();
        Height = wanted != 0 && wanted >= Minimal.Bottom ? wanted : Minimal.Bottom;
        const Integer wantedWidth = FCalendarAttributes->GetWidth();
        Width = wantedWidth != 0 && wantedWidth >= Minimal.Right ? wantedWidth : Minimal.Right;
    };
    Integer width = 0, height = 0;
    sizeFrom(minimal, width, height);
    Integer left = screen.X;
    UpdateXY(screen.X, screen.Y, width, height, left, top);
    const HWND h = calendar->GetHandle();
    const Boolean monitors = Screen->GetMonitorCount() > 1;
    if (created || monitors) {
        // SWP_NOACTIVATE keeps the picker focused. That matters because losing the focus closes
        // the calendar through WMKillFocus.
        SetWindowPos(h, HWND_TOPMOST, left + 1, top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        if (monitors) {
            // On another monitor the calendar's metrics may differ.
            calendar->SetOptions(FCalendarAttributes->GetOptions());
            TRect again;
            SendMessage(calendar->GetHandle(), MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&again));
            if (again != minimal) {
                sizeFrom(again, width, height);
                // UpdateXY may have moved top above the picker for the old height, so the position
                // below is worked out afresh before it is called again.
                top = screen.Y + GetHeight() - 1 + (GetBorderStyle() == bsNone ? GetHeight() : 0);
                UpdateXY(screen.X, screen.Y, width, height, left, top);
                SetWindowPos(calendar->GetHandle(), HWND_TOPMOST, left + 1, top, width, height, SWP_SHOWWINDOW);
            }
        }
        calendar->SetVisible(true);
    } else {
        calendar->SetVisible(true);
        SetWindowPos(h, HWND_TOPMOST, left + 1, top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    // One hook serves all pickers and watches this thread only. Whoever installs it becomes the
    // owner, and that decides whose close-up removes it.
    if (!gMouseHook) {
        gMouseHook = SetWindowsHookEx(WH_MOUSE, kxHookProc, nullptr, GetCurrentThreadId());
        gHookOwner = this;
    }
}

void TkxDBCustomDateTimePicker::CloseUp(Boolean Accept) {
    // Hiding the calendar, canceling the capture or a handler can lead back here through
    // WMKillFocus or CMCancelMode. The nested call returns and the outer one finishes the job.
    if (FInCloseUp) return;
    FInCloseUp = true;
    TControlGuard alive(this);
    // Runs on the normal and the failing path. If the picker was destroyed meanwhile it touches
    // nothing, as the destructor has dealt with the hook.
    const auto finish = [&] {
        if (!alive) return;
        FInCloseUp = false;
        if (gHookOwner == this) RemoveMouseHook();
    };
    try {
        // Losing the focus calls this method whether or not the calendar is open, so a closed one
        // skips the whole block, events included.
        if (FCalendar && IsDroppedDown()) {
            // Ends a mouse capture still in progress before the window disappears.
            if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
            TDateTime value = 0;
            String text;
            if (Accept) {
                // The value and its text are read before the calendar is hidden.
                value = FCalendar->GetDateTime();
                text = GetDateTimeStoredText(value);
            }
            SetWindowPos(FCalendar->GetHandle(), nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
            FCalendar->SetVisible(false);
            if (Accept) {
                if (TField* f = GetField()) {
                    const TDateTime fieldValue = f->IsNull() ? 0 : f->GetAsDateTime();
                    // The field's picker is changed only if the chosen text differs from the
                    // field's and the field may be changed now. Closing on the same date thus
                    // leaves the record unmarked. SetDate takes just the day, so the time is kept.
                    // An unbound picker needs nothing here, as it followed the calendar while it
                    // was open.
                    if (text != GetDateTimeStoredText(fieldValue) && EditCanModify()) {
                        if (text.empty())
                            SetText(String());
                        else
                            SetDate(FCalendar->GetDate());
                        SetModified(true);
                    }
                }
            } else {
                // A rejected choice goes back to the value saved by DropDown, undoing the days the
                // picker followed meanwhile.
                SetDateTime(FDropDownDateTime);
            }
            if (alive && OnCloseUp) OnCloseUp(this);
            if (alive) {
                SetShowHint(FSavedShowHint);
                if (HandleAllocated()) {
                    ShowCaret(GetHandle());
                    HideCaret(GetHandle());
                }
                Invalidate();
                HighlightToken(FDateTime);
                SelectAll();
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Key set to zero tells WndProc that the key is used up. F4 without Alt, or Alt with Up or Down,
// toggles the calendar, and closing it that way accepts the date. On an open calendar Enter
// accepts and Escape rejects.
void TkxDBCustomDateTimePicker::HandleDropDownKeys(Word& Key, TShiftState Shift) {
    const Boolean alt = Shift.Contains(ssAlt);
    if ((Key == VK_F4 && !alt) || ((Key == VK_DOWN || Key == VK_UP) && alt)) {
        if (IsDroppedDown())
            CloseUp(true);
        else
            DropDown();
        Key = 0;
        return;
    }
    if ((Key == VK_RETURN || Key == VK_ESCAPE) && IsDroppedDown() && !alt) {
        const Boolean enter = Key == VK_RETURN;
        CloseUp(enter);
        FSkipEscapeReset = !enter;
        Key = 0;
    }
}

void TkxDBCustomDateTimePicker::BtnClick(TObject* /*Sender*/) {
    InvalidateTransparentButton();
    if (IsDroppedDown()) {
        CloseUp(true);
        return;
    }
    TControlGuard alive(this);
    // CMEnter reads this during SetFocus and then leaves the text unselected. It is dropped right
    // afterwards so that an ordinary focus change selects again.
    FSkipFocusSelect = true;
    if (CanFocus()) SetFocus();
    if (!alive) return;
    FSkipFocusSelect = false;
    if (Focused()) {
        DropDown();
        return;
    }
    // An MDI child that is not the active form keeps its active control
    // without the focus.
    if (TCustomForm* form = GetParentForm(this); form && form->GetFormStyle() == fsMDIChild &&
                                                 form->GetActiveControl() == this)
        DropDown();
}

void TkxDBCustomDateTimePicker::WndProc(TMessage& Message) {
    // The zero test keeps an unregistered message from matching a message whose number is 0.
    if (gDestroyCalendarMessage != 0 && Message.Msg == gDestroyCalendarMessage) {
        // The focus did not come back since the picker was left.
        if (!FIsFocused) {
            delete FCalendar;
            FCalendar = nullptr;
        }
        return;
    }
    // The focus stays with the picker while the calendar is open, so the picker receives the keys.
    // The closing keys are tried first, the others are sent on to the calendar, and the day it
    // lands on is copied back. The key then goes to the edit as well.
    if (Message.Msg == WM_KEYDOWN && IsDroppedDown()) {
        Word key = Word(Message.WParam);
        TControlGuard alive(this);
        HandleDropDownKeys(key, KeyDataToShiftState(LONG(Message.LParam)));
        if (!alive || key == 0) return;
        if (FCalendar) {
            SendMessage(FCalendar->GetHandle(), WM_KEYDOWN, key, Message.LParam);
            if (!alive) return;
            // Tested again because the forwarded key may have made the calendar go away.
            if (FCalendar && CanEdit()) {
                EnableEdit();
                SetModified(true);
                FollowCalendar(FCalendar->GetDate());
            }
        }
        if (!alive) return;
        Message.WParam = key;
    }
    TCustomEdit::WndProc(Message);
}

void TkxDBCustomDateTimePicker::DoExit() {
    TCustomEdit::DoExit();
    // Posted, so the calendar is judged after the focus change is complete: CMExit clears
    // FIsFocused after this call, and WndProc deletes the calendar only if the flag is still
    // clear. A quick return to the picker keeps the calendar for the next drop-down.
    if (HandleAllocated() && gDestroyCalendarMessage != 0) PostMessage(GetHandle(), gDestroyCalendarMessage, 0, 0);
}

void TkxDBCustomDateTimePicker::CMCancelMode(TMessage& Message) {
    auto* sender = reinterpret_cast<TControl*>(Message.LParam);
    // A click on the picker's own calendar or button must not close it from here; only the digit
    // edit is finished. A null sender, as posted by the mouse hook, closes and accepts.
    if (sender && (sender == FCalendar || sender == FButton)) {
        InDigitEditUpdateRecord();
        return;
    }
    CloseUp(true);
}

void TkxDBCustomDateTimePicker::WMKillFocus(TMessage& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    // Leaving the picker accepts the date shown, in contrast to Escape. With no open calendar the
    // call has almost no effect.
    if (alive) CloseUp(true);
}

// ---- published

VELMORA_PUBLISHED(TkxDTInterval) {
    using Self = TkxDTInterval;
    // A value equal to its declared default is not written to the form, so each default here has
    // to match what a newly built object holds. Changing one without the other alters forms that
    // rely on it.
    r.Property(u"MinutesInterval", &Self::GetMinutesInterval, &Self::SetMinutesInterval).Default(1);
    r.Property(u"RoundMinutes", &Self::GetRoundMinutes, &Self::SetRoundMinutes).Default(false);
}

VELMORA_PUBLISHED(TkxCalendarOptions) {
    using Self = TkxCalendarOptions;
    r.Property(u"Alignment", &Self::GetAlignment, &Self::SetAlignment).Default(kxdtaLeft);
    r.Property(u"Colors", &Self::GetColors, &Self::SetColors);
    r.Property(u"Font", &Self::GetFont, &Self::SetFont);
    r.Property(u"Options", &Self::GetOptions, &Self::SetOptions).Default(TkxMonthOptions{mdoDayState});
    r.Property(u"PopupYearOptions", &Self::GetPopupYearOptions, &Self::SetPopupYearOptions);
    r.Property(u"FirstDayOfWeek", &Self::GetFirstDayOfWeek, &Self::SetFirstDayOfWeek).Default(kxdowLocaleDefault);
    // Width and Height can be set from code but are not stored with the form. Zero makes DropDown
    // use the calendar's minimum size.
    r.Property(u"Width", &Self::GetWidth, &Self::SetWidth).Default(0).Stored(false).Public();
    r.Property(u"Height", &Self::GetHeight, &Self::SetHeight).Default(0).Stored(false).Public();
}

VELMORA_PUBLISHED(TkxDBCustomDateTimePicker) {
    using Self = TkxDBCustomDateTimePicker;
    // The combined value is available to code but not stored; the published class below stores its
    // Date and Time parts instead.
    r.Property(u"DateTime", &Self::GetDateTime, &Self::SetDateTime).Type(TypeInfoDateTime()).Stored(false).Public();
    r.Property(u"TokenPos", &Self::GetTokenPos, &Self::SetTokenPos).Stored(false).Public();
    r.Property(u"Options", &Self::GetOptions, &Self::SetOptions).Default(TkxDTOptions{kxDTOAutoAdvance}).Public();
    r.Property(u"DroppedDown", &Self::GetDroppedDown).Public();
    r.Property(u"Calendar", &Self::GetCalendar).Public();
    r.Property(u"Field", &Self::GetField).Public();
    r.Property(u"Button", &Self::GetButton).Public();
}

VELMORA_PUBLISHED(TkxDBDateTimePicker) {
    using Self = TkxDBDateTimePicker;
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    r.Property(u"DataField", &Self::GetDataField, &Self::SetDataField);
    r.Property(u"UnboundDataType", &Self::GetUnboundDataType, &Self::SetUnboundDataType).Default(kxDTEdtDateTime);
    r.Property(u"DisplayFormat", &Self::GetDisplayFormat, &Self::SetDisplayFormat);
    r.Property(u"DateFormat", &Self::GetDateFormat, &Self::SetDateFormat).Default(dfShort);
    // Date and Time are two views of one value, and each setter keeps the other's part. Date 45000
    // and Time 0.5 therefore load as 45000.5 in either order.
    r.Property(u"Date", &Self::GetDate, &Self::SetDate).Type(TypeInfoDate());
    r.Property(u"Time", &Self::GetTime, &Self::SetTime).Type(TypeInfoTime());
    r.Property(u"MinDate", &Self::GetMinDate, &Self::SetMinDate).Type(TypeInfoDate());
    r.Property(u"MaxDate", &Self::GetMaxDate, &Self::SetMaxDate).Type(TypeInfoDate());
    // Has no fixed default to compare with, because the constructor may take the epoch from the
    // international component.
    r.Property(u"Epoch", &Self::GetEpoch, &Self::SetEpoch).NoDefault();
    r.Property(u"Interval", &Self::GetInterval, &Self::SetInterval);
    r.Property(u"AutoFillDateAndTime", &Self::GetAutoFillDateAndTime, &Self::SetAutoFillDateAndTime).Default(false);
    r.Property(u"CalendarAttributes", &Self::GetCalendarAttributes, &Self::SetCalendarAttributes);
    r.Property(u"ShowButton", &Self::GetShowButton, &Self::SetShowButton).NoDefault();
    r.Property(u"ButtonStyle", &Self::GetButtonStyle, &Self::SetButtonStyle).Default(cbsDownArrow);
    r.Property(u"ButtonGlyph", &Self::GetButtonGlyph, &Self::SetButtonGlyph).Stored(&Self::IsButtonGlyphStored);
    // Zero is the default width here too, so a form without a stored width follows the scroll bar
    // width of the system it runs on.
    r.Property(u"ButtonWidth", &Self::GetButtonWidth, &Self::SetButtonWidth).Default(0);
    r.Property(u"ButtonEffects", &Self::GetButtonEffects, &Self::SetButtonEffects);
    r.Property(u"Frame", &Self::GetFrame, &Self::SetFrame);
    r.Property(u"Controller", &Self::GetController, &Self::SetController);
    r.Property(u"ReadOnly", &Self::GetPickerReadOnly, &Self::SetPickerReadOnly).Default(false);
    r.Property(u"DisableThemes", &Self::GetDisableThemes, &Self::SetDisableThemes).Default(false);
    r.Property(u"Velmora", &Self::GetVelmora, &Self::SetVelmora).NoDefault();
    r.Property(u"AutoSize", &Self::GetAutoSize, &Self::SetAutoSize).Default(true);
    r.Property(u"BorderStyle", &Self::GetBorderStyle, &Self::SetBorderStyle).Default(bsSingle);
    r.Property(u"Color", &Self::GetColor, &Self::SetColor).Type(TypeInfoColor()).Default(clWindow);
    r.Property(u"ParentColor", &Self::GetParentColor, &Self::SetParentColor).Default(false);
    r.Property(u"Align", &Self::GetAlign, &Self::SetAlign).Default(alNone);
    r.Property(u"Anchors", &Self::GetAnchors, &Self::SetAnchors).Default(TAnchors{akLeft, akTop});
    controlpublish::Bevels(r);
    r.Property(u"BiDiMode", &Self::GetBiDiMode, &Self::SetBiDiMode).Stored(&Self::IsBiDiModeStored);
    r.Property(u"Constraints", &Self::GetConstraints, &Self::SetConstraints);
    r.Property(u"DoubleBuffered", &Self::GetDoubleBuffered, &Self::SetDoubleBuffered).Default(false);
    controlpublish::Drag(r);
    r.Property(u"Enabled", &Self::GetEnabled, &Self::SetEnabled).Default(true);
    r.Property(u"Font", &Self::GetFont, &Self::SetFont).Stored(&Self::IsOwnFont);
    controlpublish::Ime(r);
    r.Property(u"NumbersOnly", &Self::GetNumbersOnly, &Self::SetNumbersOnly).Default(false);
    r.Property(u"OEMConvert", &Self::GetOEMConvert, &Self::SetOEMConvert).Default(false);
    r.Property(u"ParentBiDiMode", &Self::GetParentBiDiMode, &Self::SetParentBiDiMode).Default(true);
    r.Property(u"ParentDoubleBuffered", &Self::GetParentDoubleBuffered, &Self::SetParentDoubleBuffered).Default(true);
    r.Property(u"ParentFont", &Self::GetParentFont, &Self::SetParentFont).Default(true);
    r.Property(u"ParentShowHint", &Self::GetParentShowHint, &Self::SetParentShowHint).Default(true);
    r.Property(u"PopupMenu", &Self::GetPopupMenu, &Self::SetPopupMenu);
    r.Property(u"ShowHint", &Self::GetShowHint, &Self::SetShowHint).Stored(&Self::IsOwnShowHint);
    controlpublish::StyleElements(r);
    r.Property(u"TabOrder", &Self::GetTabOrder, &Self::SetTabOrder).Default(TTabOrder(-1));
    controlpublish::Touch(r);
    r.Property(u"Visible", &Self::GetVisible, &Self::SetVisible).Default(true);
    r.Event(u"OnCalcBoldDay", &Self::OnCalcBoldDay);
    r.Event(u"OnDropDown", &Self::OnDropDown);
    r.Event(u"OnCloseUp", &Self::OnCloseUp);
    r.Event(u"OnMouseEnter", &Self::OnMouseEnter);
    r.Event(u"OnMouseLeave", &Self::OnMouseLeave);
    r.Event(u"OnChange", &Self::OnChange);
    r.Event(u"OnClick", &Self::OnClick);
    r.Event(u"OnDblClick", &Self::OnDblClick);
    r.Event(u"OnEnter", &Self::OnEnter);
    r.Event(u"OnExit", &Self::OnExit);
    r.Event(u"OnKeyDown", &Self::OnKeyDown);
    r.Event(u"OnKeyPress", &Self::OnKeyPress);
    r.Event(u"OnKeyUp", &Self::OnKeyUp);
}

VELMORA_INITIALIZATION(kxdbdatetimepicker, 1510) {
    // Windows gives the same number for the same name within a session and keeps it apart from
    // other registered messages. If registration fails the number is 0, DoExit posts nothing, and
    // a calendar lives until its picker is destroyed.
    gDestroyCalendarMessage = RegisterWindowMessage(u"VLDATEPICKERDESTROYCALENDAR");
    RegisterClasses({TkxDBDateTimePicker::StaticClass()});
    // The style hook is registered for the base picker and for the published one by their own
    // classes.
    TCustomStyleEngine::RegisterStyleHook(TkxDBCustomDateTimePicker::StaticClass(),
                                          TkxDateTimeEditStyleHook::StaticClass());
    TCustomStyleEngine::RegisterStyleHook(TkxDBDateTimePicker::StaticClass(), TkxDateTimeEditStyleHook::StaticClass());
}

} // namespace velmora

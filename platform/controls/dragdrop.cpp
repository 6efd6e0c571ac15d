/*
 * Runs drag and drop from the press to the drop around a single shared session. BeginDrag stores
 * the source and takes the mouse capture; DragMouseMessage then starts the drag once the mouse has
 * gone far enough, feeds later moves to DragTo and ends it through DragDone. Targets are asked by
 * CM_DRAG messages, which CMDrag turns into DragOver and DragDrop, while dock drags only look for
 * a site. Handlers may end the drag or destroy controls on the way, so state is checked again
 * after several of these calls.
 */
#include "platform/controls/dragdrop.h"

#include "platform/classes/unitinit.h"
#include "platform/controls/wincontrol.h"
#include "platform/graphics/imagelist.h"
#include "platform/windows/application.h"
#include "platform/windows/geometry.h"
#include "platform/windows/mouse.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/sysmetrics.h"

#include <cstdlib>
#include <memory>

namespace velmora {

namespace {

// The one drag there can be at a time.
struct TDragSession {
    TControl* Control = nullptr;       // the source
    TDragObject* Object = nullptr;     // null until the drag starts
    std::unique_ptr<TDragObject> Own;  // the drag object made for the source
    TPoint StartPos;
    // The distance, on either axis, at which a waiting press becomes a drag.
    Integer Threshold = 0;
    // The outcome of the last DragTo; DragDone relies on it and does not ask the target again.
    bool Accepted = false;
    // Set only once an image drag has begun, so it is null as well when the list's BeginDrag
    // failed.
    TDragImageList* Images = nullptr;
};

TDragSession& Session() {
    static TDragSession session;
    return session;
}

bool DragMessage(TControl* Target, TDragMessage Msg, TDragObject* Object, TPoint Pos) {
    TDragRec rec;
    rec.Pos = Pos;
    rec.Source = Object;
    rec.Target = Target;
    // The record lives in this call's stack frame, so a handler must not keep the pointer.
    return Target->Perform(CM_DRAG, WPARAM(Msg), reinterpret_cast<LPARAM>(&rec)) != 0;
}

void ShowCursor(TCursor Cursor) { SetCursor(Screen->GetCursors(Cursor)); }

// Where the mouse was for the message being handled (the cursor may have
// moved on since, with more input waiting).
TPoint MessagePos() {
    const DWORD p = GetMessagePos();
    // The halves are signed, since screen coordinates go negative on a monitor left of or above
    // the primary one: a low word of 65526 means -10.
    return {SmallInt(LOWORD(p)), SmallInt(HIWORD(p))};
}

// Forgets the session, releasing the mouse the source held.
void EndSession() {
    TDragSession& s = Session();
    // The source is cleared from the session before the capture is let go: losing the capture
    // sends WM_CAPTURECHANGED, and DragMouseMessage must then find nothing to cancel. Own is not
    // touched here; DragDone and DragControlDestroyed deal with it first.
    TControl* control = s.Control;
    s.Control = nullptr;
    s.Object = nullptr;
    s.Images = nullptr;
    s.Accepted = false;
    if (control && GetCaptureControl() == control) SetCaptureControl(nullptr);
}

void DragTo(TPoint Pos) {
    TDragSession& s = Session();
    TDragObject* object = s.Object;
    if (auto* dock = dynamic_cast<TDragDockObject*>(object)) {
        // A dock drag talks to no target: it docks or floats when it ends.
        dock->DragPos = Pos;
        dock->DragTarget = dock->FindDockSite(Pos);
        if (dock->DragTarget) dock->DragTargetPos = dock->DragTarget->ScreenToClient(Pos);
        // Set whether or not a site was found, because a drop outside any site is valid and floats
        // the control.
        s.Accepted = true;
        ShowCursor(dock->GetDragCursor(true, Pos.X, Pos.Y));
        return;
    }
    TControl* target = FindDragTarget(Pos, false);
    if (target) {
        TDragRec rec;
        rec.Pos = Pos;
        rec.Source = object;
        rec.Target = target;
        // The control under the mouse may name another one as the target through its result;
        // CMDrag answers with the control itself.
        if (LRESULT other = target->Perform(CM_DRAG, dmFindTarget, reinterpret_cast<LPARAM>(&rec)))
            target = reinterpret_cast<TControl*>(other);
    }
    object->DragPos = Pos;
    if (target != object->DragTarget) {
        if (TControl* left = object->DragTarget) {
            // Cleared before the message goes out, so that a leave handler that ends the drag does
            // not make DragDone send a second leave to the same control.
            object->DragTarget = nullptr;
            DragMessage(left, dmDragLeave, object, Pos);
            if (Session().Object != object) return; // the handler ended the drag
        }
        object->DragTarget = target;
        if (target) DragMessage(target, dmDragEnter, object, Pos);
        if (Session().Object != object) return;
    }
    // Read again from the object, because DragControlDestroyed clears DragTarget when the target
    // is destroyed in its own enter handler.
    target = object->DragTarget;
    bool accepted = false;
    if (target) {
        object->DragTargetPos = target->ScreenToClient(Pos);
        accepted = DragMessage(target, dmDragMove, object, Pos);
        if (Session().Object != object) return;
    }
    s.Accepted = accepted;
    ShowCursor(object->GetDragCursor(accepted, Pos.X, Pos.Y));
    if (s.Images) {
        s.Images->DragMove(Pos.X, Pos.Y);
        if (target && target->GetControlStyle().Contains(csDisplayDragImage))
            object->ShowDragImage();
        else
            object->HideDragImage();
    }
}

void StartDrag() {
    TDragSession& s = Session();
    TControl* control = s.Control;
    TControlGuard alive(control);
    TDragObject* object = nullptr;
    if (control->GetDragKind() == dkDock) {
        TDragDockObject* dock = nullptr;
        control->DoStartDock(dock);
        // The event handler may have destroyed the source or ended the drag, and then there is
        // nothing left to start.
        if (!alive || Session().Control != control) return;
        if (!dock) {
            s.Own = std::make_unique<TDragDockObject>(control);
            dock = static_cast<TDragDockObject*>(s.Own.get());
        }
        object = dock;
    } else {
        control->DoStartDrag(object);
        if (!alive || Session().Control != control) return;
        // A handler may supply its own drag object. Only one made here goes into Own, so the
        // session does not free a supplied one.
        if (!object) {
            s.Own = std::make_unique<TDragControlObject>(control);
            object = s.Own.get();
        }
    }
    s.Object = object;
    const TPoint pos = MessagePos();
    object->DragPos = pos;
    s.Images = object->GetDragImages();
    if (s.Images && !s.Images->BeginDrag(nullptr, pos.X, pos.Y)) s.Images = nullptr;
    // The image starts hidden; DragTo shows it while the target has csDisplayDragImage in its
    // style.
    if (s.Images) s.Images->HideDragImage();
    DragTo(pos);
}

void DragDone(bool Drop) {
    TDragSession& s = Session();
    TDragObject* object = s.Object;
    if (!object) {
        // Still waiting for the threshold: it never began.
        EndSession();
        return;
    }
    // Held locally so that the object outlives the session and the callbacks below, and is freed
    // on return.
    std::unique_ptr<TDragObject> own = std::move(s.Own);
    TDragImageList* images = s.Images;
    const bool accepted = Drop && object->DragTarget && s.Accepted;
    TControl* target = object->DragTarget;
    const TPoint pos = object->DragPos;
    object->Cancelling = !Drop;
    // The session ends before any handler is told, so a handler may begin a new drag, and a
    // CancelDrag from it does not touch this one.
    EndSession();
    if (images) {
        images->HideDragImage();
        images->EndDrag();
    }
    ShowCursor(crDefault);
    if (auto* dock = dynamic_cast<TDragDockObject*>(object)) {
        object->Dropped = accepted;
        // Drop is passed and not accepted: a null target with Drop true means float here, while
        // Drop false means the drag was cancelled.
        dock->Finished(accepted ? target : nullptr, pos.X, pos.Y, Drop);
        return;
    }
    TPoint local = pos;
    if (target) {
        TControlGuard alive(target);
        // The target gets its leave message even when a drop follows. If it is destroyed by either
        // handler, the guard notices and the source is told of a null target.
        DragMessage(target, dmDragLeave, object, pos);
        if (alive && accepted) {
            object->Dropped = true;
            DragMessage(target, dmDragDrop, object, pos);
        }
        if (!alive) target = nullptr;
        if (target) local = target->ScreenToClient(pos);
    }
    object->Finished(accepted ? target : nullptr, local.X, local.Y, accepted);
}

bool DragEscapeFilter(TMsg& Msg) {
    // Control is set from BeginDrag on, so Escape also calls off a press that has not yet become a
    // drag.
    if (Msg.message != WM_KEYDOWN || Msg.wParam != VK_ESCAPE || !Session().Control) return false;
    CancelDrag();
    return true;
}

} // namespace

// ---- drag objects

TDragObject::~TDragObject() = default;

TCursor TDragObject::GetDragCursor(bool Accepted, Integer, Integer) { return Accepted ? crDrag : crNoDrop; }

void TDragObject::Finished(TObject*, Integer, Integer, bool) {}

void TDragObject::ShowDragImage() {
    if (TDragImageList* images = GetDragImages()) images->ShowDragImage();
}

void TDragObject::HideDragImage() {
    if (TDragImageList* images = GetDragImages()) images->HideDragImage();
}

TObject* TBaseDragControlObject::GetSource() { return FControl; }

void TBaseDragControlObject::Finished(TObject* Target, Integer X, Integer Y, bool) {
    // Runs for cancelled and refused drags too, with a null Target, so the source hears of the end
    // in those cases as well.
    if (FControl) FControl->DoEndDrag(Target, X, Y);
}

TCursor TDragControlObject::GetDragCursor(bool Accepted, Integer, Integer) {
    return Accepted && FControl ? FControl->GetDragCursor() : crNoDrop;
}

TDragImageList* TDragControlObject::GetDragImages() { return FControl ? FControl->GetDragImages() : nullptr; }

// ---- the session

TDragObject* GetDragObject() { return Session().Object; }

bool IsDragObject(TObject* Sender) { return dynamic_cast<TDragObject*>(Sender) != nullptr; }

TControl* GetDragControl() { return Session().Control; }

TControl* FindDragTarget(TPoint Pos, bool AllowDisabled) {
    HWND wnd = WindowFromPoint(Pos);
    TWinControl* window = nullptr;
    // A window of the system class inside a control (a combo box's edit)
    // counts as the control.
    for (; wnd && !window; wnd = GetParent(wnd)) window = FindControl(wnd);
    if (!window) return nullptr;
    if (TControl* child = window->ControlAtPos(window->ScreenToClient(Pos), AllowDisabled)) return child;
    return window;
}

void CancelDrag() {
    if (Session().Control) DragDone(false);
}

void TControl::BeginDrag(bool Immediate, Integer Threshold) {
    TDragSession& s = Session();
    // One session at a time: a second call is ignored, even while the first still waits for its
    // threshold.
    if (s.Control) return;
    // A negative threshold asks for the system's drag distance; zero makes the first mouse move
    // start the drag.
    if (Threshold < 0) Threshold = GetSystemMetrics(SM_CXDRAG);
    s.Control = this;
    s.Threshold = Threshold;
    s.StartPos = MessagePos();
    SetCaptureControl(this);
    if (Immediate) StartDrag();
}

void TControl::EndDrag(bool Drop) {
    if (Session().Control == this) DragDone(Drop);
}

bool TControl::Dragging() const { return Session().Control == this; }

void TControl::DoStartDrag(TDragObject*& DragObject) {
    if (OnStartDrag) OnStartDrag(this, DragObject);
}

void TControl::DoEndDrag(TObject* Target, Integer X, Integer Y) {
    if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

void TControl::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
    // Having a handler counts as acceptance unless the handler says otherwise; without one the
    // control refuses.
    Accept = bool(OnDragOver);
    if (OnDragOver) OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, Integer X, Integer Y) {
    if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::CMDrag(TMessage& Message) {
    auto* rec = reinterpret_cast<TDragRec*>(Message.LParam);
    Message.Result = 0;
    if (!rec) return;
    const TPoint local = ScreenToClient(rec->Pos);
    TObject* source = rec->Source ? rec->Source->GetSource() : nullptr;
    switch (TDragMessage(Message.WParam)) {
    case dmDragEnter:
    case dmDragLeave:
    case dmDragMove: {
        const TDragState state = Message.WParam == dmDragEnter   ? dsDragEnter
                                 : Message.WParam == dmDragLeave ? dsDragLeave
                                                                 : dsDragMove;
        bool accept = false;
        DragOver(source, local.X, local.Y, state, accept);
        Message.Result = accept ? 1 : 0;
        break;
    }
    case dmDragDrop: DragDrop(source, local.X, local.Y); break;
    case dmFindTarget: Message.Result = reinterpret_cast<LRESULT>(this); break;
    case dmDragCancel: break;
    }
}

namespace detail {

bool DragMouseMessage(TControl* Control, TMessage& Message) {
    TDragSession& s = Session();
    if (s.Control != Control) return false;
    switch (Message.Msg) {
    case WM_MOUSEMOVE: {
        const TPoint pos = Control->ClientToScreen(LParamToPoint(Message.LParam));
        if (!s.Object) {
            // Both axes must stay below the threshold for the press to go on waiting. With a
            // threshold of 5, a move by (3, 4) waits and one by (5, 0) starts the drag.
            if (std::abs(pos.X - s.StartPos.X) < s.Threshold && std::abs(pos.Y - s.StartPos.Y) < s.Threshold)
                return false;
            StartDrag();
            // A start handler may have ended the session, so the object is looked up afresh before
            // the move is handled.
            if (Session().Object) DragTo(pos);
            return true;
        }
        DragTo(pos);
        return true;
    }
    case WM_LBUTTONUP:
        if (!s.Object) {
            // Released before the drag began: the press stays a press.
            EndSession();
            return false;
        }
        // Only the position is brought up to date; the target and its answer stay those of the
        // last DragTo.
        if (Session().Object) Session().Object->DragPos = Control->ClientToScreen(LParamToPoint(Message.LParam));
        DragDone(true);
        return true;
    case WM_RBUTTONDOWN:
        CancelDrag();
        return true;
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
        CancelDrag();
        // Not reported as handled, so the control can still do its own work for the message.
        return false;
    default:
        // During a drag the remaining mouse messages are swallowed; before it starts they go
        // through as usual.
        return s.Object && Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST;
    }
}

void DragControlDestroyed(TControl* Control) {
    TDragSession& s = Session();
    // A dying target is forgotten, so that no leave or drop message is sent to it later.
    if (s.Object && s.Object->DragTarget == Control) s.Object->DragTarget = nullptr;
    if (s.Control != Control) return;
    if (s.Images) s.Images->EndDrag();
    // When the source itself goes, its drag object is dropped without Finished, so no end event is
    // raised.
    s.Own.reset();
    EndSession();
}

void ResetDragState() {
    TDragSession& s = Session();
    // Clears the state alone: no messages or events are sent, and the capture and cursor stay as
    // they are.
    s.Own.reset();
    s.Control = nullptr;
    s.Object = nullptr;
    s.Images = nullptr;
    s.Accepted = false;
}

} // namespace detail

VELMORA_INITIALIZATION(dragdrop, 215) { Application->AddMessageFilter(&DragEscapeFilter); }

} // namespace velmora

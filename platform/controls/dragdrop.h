// Drag and drop between controls, driven by the mouse.
//
// A drag starts with BeginDrag (or a press on a control whose DragMode is
// dmAutomatic). Not immediate, it waits until the mouse has moved Threshold
// pixels (SM_CXDRAG when -1) with the button down; a release before then
// ends it unseen. Once it starts: the source's DoStartDrag (OnStartDrag may
// give a drag object; otherwise a TDragControlObject of the source serves),
// the drag images begin, and every mouse move finds the control under the
// cursor (which may name another target in answer to dmFindTarget) and
// sends it CM_DRAG:
//     dmDragLeave to the control left, dmDragEnter to the control entered,
//     then dmDragMove;
// each is the target's DragOver (OnDragOver) with dsDragLeave, dsDragEnter or
// dsDragMove, whose Accept (false without OnDragOver) sets the cursor: the
// drag object's accepting cursor (the source's DragCursor) or crNoDrop.
// Releasing the button drops: the target hears dmDragLeave, then, when it
// accepted, dmDragDrop (OnDragDrop); the drag object is told Finished, which
// for a control's drag is the source's DoEndDrag (OnEndDrag) with the target,
// or null when the drop was refused. Escape, the right button or losing the
// capture cancel: the same end without the drop.
//
// The drag images (the drag object's GetDragImages, for a control its
// GetDragImages) follow the cursor in screen coordinates and show only over
// controls whose style has csDisplayDragImage.
#pragma once

#include "platform/controls/control.h"

namespace velmora {

class TDragImageList;

class TDragObject : public TObject {
    VELMORA_CLASS(TDragObject, TObject)
public:
    TDragObject() = default;
    ~TDragObject() override;

    // Where the cursor is and what it is over (screen coordinates).
    TPoint DragPos;
    TControl* DragTarget = nullptr;
    TPoint DragTargetPos;
    bool Cancelling = false;
    bool Dropped = false;

    virtual TCursor GetDragCursor(bool Accepted, Integer X, Integer Y);
    virtual TDragImageList* GetDragImages() { return nullptr; }
    // The drag ended on Target (null when refused or cancelled).
    virtual void Finished(TObject* Target, Integer X, Integer Y, bool Accepted);
    // What the target's events receive as Source.
    virtual TObject* GetSource() { return this; }
    virtual void ShowDragImage();
    virtual void HideDragImage();
};

class TBaseDragControlObject : public TDragObject {
    VELMORA_CLASS(TBaseDragControlObject, TDragObject)
public:
    explicit TBaseDragControlObject(TControl* AControl) : FControl(AControl) {}
    TControl* GetControl() const { return FControl; }
    TObject* GetSource() override;
    void Finished(TObject* Target, Integer X, Integer Y, bool Accepted) override;

protected:
    TControl* FControl;
};

class TDragControlObject : public TBaseDragControlObject {
    VELMORA_CLASS(TDragControlObject, TBaseDragControlObject)
public:
    using TBaseDragControlObject::TBaseDragControlObject;
    TCursor GetDragCursor(bool Accepted, Integer X, Integer Y) override;
    TDragImageList* GetDragImages() override;
};

// The drag of a control whose DragKind is dkDock. The target is the dock
// site under the cursor (a windowed control with DockSite set, not the
// control itself nor one inside it), or none; a drop there docks the control
// in it (ManualDock), a drop anywhere else floats it with its top left at
// the drop point (ManualFloat, or its floating window moved there). The
// drop always counts: there is no refused dock drag. Escape or the right
// button cancel, and OnEndDock hears a null target.
class TDragDockObject : public TBaseDragControlObject {
    VELMORA_CLASS(TDragDockObject, TBaseDragControlObject)
public:
    using TBaseDragControlObject::TBaseDragControlObject;
    // The dock site under a screen point for this control, or null.
    TWinControl* FindDockSite(TPoint Pos) const;
    TCursor GetDragCursor(bool Accepted, Integer X, Integer Y) override;
    // Docks or floats the control; X and Y are screen coordinates.
    void Finished(TObject* Target, Integer X, Integer Y, bool Accepted) override;
};

// The drag under way (started), or null.
TDragObject* GetDragObject();
bool IsDragObject(TObject* Sender);
// The control dragged, also while a drag waits for its threshold; or null.
TControl* GetDragControl();
// The control under a screen point that a drag would go to.
TControl* FindDragTarget(TPoint Pos, bool AllowDisabled);
// Ends the drag under way (or waiting) without a drop.
void CancelDrag();

namespace detail {
// The drag state back to none (tests' reset); the drag object made for the
// drag is freed.
void ResetDragState();
// The source's mouse messages while it drags; true when the drag took it.
bool DragMouseMessage(TControl* Control, TMessage& Message);
// A control going: a drag of it ends without its events, a drag over it
// forgets it as the target.
void DragControlDestroyed(TControl* Control);
} // namespace detail

} // namespace velmora

// The look, input-method and touch properties that windowed controls
// publish from TControl and TWinControl, as groups a control class calls in
// its VELMORA_PUBLISHED body (beside those of controlpublish.h).
#pragma once

#include "platform/classes/typinfo.h"
#include "platform/controls/touchmanager.h"
#include "platform/controls/wincontrol.h"

namespace velmora::controlpublish {

// T must have the accessors named here, and IsCtl3DStored as well; they are looked up only when a
// class calls the group.
template <class T>
void Ctl3D(TPublishedBuilder<T>& r) {
    // No fixed default: IsCtl3DStored decides for each control whether the value is stored.
    r.Property(u"Ctl3D", &T::GetCtl3D, &T::SetCtl3D).Stored(&T::IsCtl3DStored);
    r.Property(u"ParentCtl3D", &T::GetParentCtl3D, &T::SetParentCtl3D).Default(true);
}

// Default names the value that is left out of storage and does not set it, so a class must be made
// with these same values. A BevelWidth of 1 is not stored, one of 2 is.
template <class T>
void Bevels(TPublishedBuilder<T>& r) {
    r.Property(u"BevelEdges", &T::GetBevelEdges, &T::SetBevelEdges)
        .Default(TBevelEdges{beLeft, beTop, beRight, beBottom});
    r.Property(u"BevelInner", &T::GetBevelInner, &T::SetBevelInner).Default(bvRaised);
    r.Property(u"BevelOuter", &T::GetBevelOuter, &T::SetBevelOuter).Default(bvLowered);
    r.Property(u"BevelKind", &T::GetBevelKind, &T::SetBevelKind).Default(bkNone);
    r.Property(u"BevelWidth", &T::GetBevelWidth, &T::SetBevelWidth).Default(1);
}

template <class T>
void Ime(TPublishedBuilder<T>& r) {
    r.Property(u"ImeMode", &T::GetImeMode, &T::SetImeMode).Default(imDontCare);
    // Unlike ImeMode, declared with neither a default nor a stored condition.
    r.Property(u"ImeName", &T::GetImeName, &T::SetImeName);
}

template <class T>
void Touch(TPublishedBuilder<T>& r) {
    r.Property(u"Touch", &T::GetTouch, &T::SetTouch);
    r.Event(u"OnGesture", &T::OnGesture);
}

template <class T>
void StyleElements(TPublishedBuilder<T>& r) {
    r.Property(u"StyleElements", &T::GetStyleElements, &T::SetStyleElements).Default(AllStyleElements);
}

template <class T>
void Drag(TPublishedBuilder<T>& r) {
    // The cursor type information is given explicitly, as Color does with TypeInfoColor.
    r.Property(u"DragCursor", &T::GetDragCursor, &T::SetDragCursor).Type(TypeInfoCursor()).Default(crDrag);
    r.Property(u"DragKind", &T::GetDragKind, &T::SetDragKind).Default(dkDrag);
    r.Property(u"DragMode", &T::GetDragMode, &T::SetDragMode).Default(dmManual);
    r.Event(u"OnDragDrop", &T::OnDragDrop);
    r.Event(u"OnDragOver", &T::OnDragOver);
    r.Event(u"OnEndDrag", &T::OnEndDrag);
    r.Event(u"OnStartDrag", &T::OnStartDrag);
}

// BiDiMode and ParentBiDiMode, the mode stored only while not the parent's.
template <class T>
void BiDi(TPublishedBuilder<T>& r) {
    // The stored condition stands in for a default, as with Ctl3D.
    r.Property(u"BiDiMode", &T::GetBiDiMode, &T::SetBiDiMode).Stored(&T::IsBiDiModeStored);
    r.Property(u"ParentBiDiMode", &T::GetParentBiDiMode, &T::SetParentBiDiMode).Default(true);
}

template <class T>
void DoubleBuffered(TPublishedBuilder<T>& r) {
    // Both defaults must match the state the class is made with: its own buffering off, the
    // parent's setting followed.
    r.Property(u"DoubleBuffered", &T::GetDoubleBuffered, &T::SetDoubleBuffered).Default(false);
    r.Property(u"ParentDoubleBuffered", &T::GetParentDoubleBuffered, &T::SetParentDoubleBuffered).Default(true);
}

template <class T>
void DockEvents(TPublishedBuilder<T>& r) {
    r.Event(u"OnEndDock", &T::OnEndDock);
    r.Event(u"OnStartDock", &T::OnStartDock);
}

// All of them: what an edit-like control shows.
template <class T>
void WindowedLook(TPublishedBuilder<T>& r) {
    // These six groups only. BiDi, DoubleBuffered and DockEvents are not called here, so a class
    // that publishes them calls them itself, beside this one.
    Ctl3D(r);
    Bevels(r);
    Ime(r);
    Touch(r);
    StyleElements(r);
    Drag(r);
}

} // namespace velmora::controlpublish

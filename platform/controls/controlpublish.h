// The properties and events the standard controls publish from TControl and
// TWinControl, in one place: each control class calls the groups it shows in
// its VELMORA_PUBLISHED body.
#pragma once

#include "platform/classes/typinfo.h"
#include "platform/controls/controlpublish_look.h"
#include "platform/controls/menus.h"
#include "platform/controls/wincontrol.h"

// In the body of a class that publishes Font, Color or ShowHint: they are
// stored only while they are the control's own, not its parent's (a value
// stored would read back as the control's own).
#define VELMORA_OWN_APPEARANCE_STORED                                   \
public:                                                                 \
    bool IsOwnColor() const { return !this->GetParentColor(); }         \
    bool IsOwnFont() const { return !this->GetParentFont(); }           \
    bool IsOwnShowHint() const { return !this->GetParentShowHint(); }

namespace velmora::controlpublish {

// Bounds are TControl's own; these are what every visual control shows.
// AlignDefault: the alignment the class is made with (a status bar's
// alBottom), which is not stored.
template <class T>
void Common(TPublishedBuilder<T>& r, TAlign AlignDefault = alNone) {
    r.Property(u"Align", &T::GetAlign, &T::SetAlign).Default(AlignDefault);
    r.Property(u"Anchors", &T::GetAnchors, &T::SetAnchors).Default(TAnchors{akLeft, akTop});
    r.Property(u"Constraints", &T::GetConstraints, &T::SetConstraints);
    r.Property(u"Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
    r.Property(u"Visible", &T::GetVisible, &T::SetVisible).Default(true);
    r.Property(u"Font", &T::GetFont, &T::SetFont).Stored(&T::IsOwnFont);
    r.Property(u"ParentFont", &T::GetParentFont, &T::SetParentFont).Default(true);
    r.Property(u"Hint", &T::GetHint, &T::SetHint);
    r.Property(u"ShowHint", &T::GetShowHint, &T::SetShowHint).Stored(&T::IsOwnShowHint);
    r.Property(u"ParentShowHint", &T::GetParentShowHint, &T::SetParentShowHint).Default(true);
    r.Property(u"PopupMenu", &T::GetPopupMenu, &T::SetPopupMenu);
    r.Event(u"OnClick", &T::OnClick);
    r.Event(u"OnDblClick", &T::OnDblClick);
    r.Event(u"OnMouseDown", &T::OnMouseDown);
    r.Event(u"OnMouseMove", &T::OnMouseMove);
    r.Event(u"OnMouseUp", &T::OnMouseUp);
    r.Event(u"OnMouseEnter", &T::OnMouseEnter);
    r.Event(u"OnMouseLeave", &T::OnMouseLeave);
    r.Event(u"OnContextPopup", &T::OnContextPopup);
}

template <class T>
void Caption(TPublishedBuilder<T>& r) {
    r.Property(u"Caption", &T::GetCaption, &T::SetCaption);
}

// Color and ParentColor, the colour stored only while not the parent's.
template <class T>
void Color(TPublishedBuilder<T>& r, bool ParentColorDefault) {
    r.Property(u"Color", &T::GetColor, &T::SetColor).Type(TypeInfoColor()).Stored(&T::IsOwnColor);
    r.Property(u"ParentColor", &T::GetParentColor, &T::SetParentColor).Default(ParentColorDefault);
}

template <class T>
void Windowed(TPublishedBuilder<T>& r, bool TabStopDefault) {
    r.Property(u"TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(-1);
    r.Property(u"TabStop", &T::GetTabStop, &T::SetTabStop).Default(TabStopDefault);
    r.Event(u"OnEnter", &T::OnEnter);
    r.Event(u"OnExit", &T::OnExit);
    r.Event(u"OnKeyDown", &T::OnKeyDown);
    r.Event(u"OnKeyPress", &T::OnKeyPress);
    r.Event(u"OnKeyUp", &T::OnKeyUp);
}

} // namespace velmora::controlpublish

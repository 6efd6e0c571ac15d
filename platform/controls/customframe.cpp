/*
 * Sets up what a frame publishes for streaming, its starting size and style, the loading of its
 * resources and the list of children it reports. A frame can be the root of its own resources or
 * one control on a form, and GetChildren answers differently in the two cases.
 */
#include "platform/controls/customframe.h"

#include "platform/classes/filer.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"

namespace velmora {

VELMORA_PUBLISHED(TFrame) {
    r.Property(u"Align", &TFrame::GetAlign, &TFrame::SetAlign).Default(alNone);
    r.Property(u"Anchors", &TFrame::GetAnchors, &TFrame::SetAnchors).Default(TAnchors{akLeft, akTop});
    // There is no fixed default to compare with, so a predicate of the frame decides whether the
    // value is written. Font, ShowHint and OnClick work the same way.
    r.Property(u"Color", &TFrame::GetColor, &TFrame::SetColor).Type(TypeInfoColor()).Stored(&TFrame::IsColorStored);
    r.Property(u"Constraints", &TFrame::GetConstraints, &TFrame::SetConstraints);
    r.Property(u"Enabled", &TFrame::GetEnabled, &TFrame::SetEnabled).Default(true);
    r.Property(u"Font", &TFrame::GetFont, &TFrame::SetFont).Stored(&TFrame::IsFontStored);
    r.Property(u"Padding", &TFrame::GetPadding, &TFrame::SetPadding);
    r.Property(u"ParentBackground", &TFrame::GetParentBackground, &TFrame::SetParentBackground);
    r.Property(u"ParentColor", &TFrame::GetParentColor, &TFrame::SetParentColor).Default(true);
    r.Property(u"ParentFont", &TFrame::GetParentFont, &TFrame::SetParentFont).Default(true);
    r.Property(u"ParentShowHint", &TFrame::GetParentShowHint, &TFrame::SetParentShowHint).Default(true);
    r.Property(u"ShowHint", &TFrame::GetShowHint, &TFrame::SetShowHint).Stored(&TFrame::IsShowHintStored);
    r.Property(u"TabOrder", &TFrame::GetTabOrder, &TFrame::SetTabOrder).Default(TTabOrder(-1));
    r.Property(u"TabStop", &TFrame::GetTabStop, &TFrame::SetTabStop).Default(false);
    r.Property(u"Visible", &TFrame::GetVisible, &TFrame::SetVisible).Default(true);
    r.Event(u"OnClick", &TFrame::OnClick).Stored(&TFrame::IsOnClickStored);
    r.Event(u"OnDblClick", &TFrame::OnDblClick);
    r.Event(u"OnEnter", &TFrame::OnEnter);
    r.Event(u"OnExit", &TFrame::OnExit);
    r.Event(u"OnMouseDown", &TFrame::OnMouseDown);
    r.Event(u"OnMouseMove", &TFrame::OnMouseMove);
    r.Event(u"OnMouseUp", &TFrame::OnMouseUp);
    r.Event(u"OnMouseWheel", &TFrame::OnMouseWheel);
    r.Event(u"OnResize", &TFrame::OnResize);
}

TCustomFrame::TCustomFrame(TComponent* AOwner) : TWinControl(AOwner) {
    // Replaces the whole set, so a style given by the base constructor survives only if it is
    // listed here.
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                     csParentBackground};
    FWidth = 320;
    FHeight = 240;
}

void TCustomFrame::AfterConstruction() {
    // The class at which the search for inherited resources stops: TFrame for itself and its
    // descendants, TCustomFrame for a class derived straight from that.
    TClass root = InheritsFrom(TFrame::StaticClass()) ? TFrame::StaticClass() : TCustomFrame::StaticClass();
    InitInheritedComponent(this, root);
}

void TCustomFrame::GetChildren(TGetChildProc Proc, TComponent* Root) {
    TWinControl::GetChildren(Proc, Root);
    if (Root != this) return;
    for (Integer i = 0; i < GetComponentCount(); ++i) {
        TComponent* c = GetComponents(i);
        // A component with a parent is left to the inherited call above; passing it here as well
        // could report it twice.
        if (!c->HasParent()) Proc(c);
    }
}

void TCustomFrame::CreateParams(TCreateParams& Params) {
    // Comes first because it fills Params; the style bit is then added to what it chose.
    TWinControl::CreateParams(Params);
    // A frame is a container: its children clip out of its painting.
    Params.Style |= WS_CLIPCHILDREN;
}

} // namespace velmora

// What the glyph speed button and the tool button both publish.
#pragma once

#include "buttons/kxbutton.h"
#include "buttons/kxquietbitmap_internal.h"
#include "platform/classes/typinfo.h"

namespace velmora::kxbutton {

// AlignDefault: the alignment the class is made with, which is not written.
template <class T>
void PublishSpeedButton(TPublishedBuilder<T>& r, TAlign AlignDefault = alNone) {
    // Default declares the value that need not be written and sets nothing itself, so each one
    // here must equal what T's constructor leaves. If the two part, a property left at its
    // declared default is not written and comes back as the constructor's value.
    r.Property(u"Action", &T::GetPublishedAction, &T::SetAction);
    r.Property(u"Align", &T::GetAlign, &T::SetAlign).Default(AlignDefault);
    r.Property(u"Anchors", &T::GetAnchors, &T::SetAnchors).Default(TAnchors{akLeft, akTop});
    // Stored asks the object at writing time instead of comparing with a fixed value. It suits
    // settings whose usual value depends on the object, as with Font and ShowHint below.
    r.Property(u"BiDiMode", &T::GetBiDiMode, &T::SetBiDiMode).Stored(&T::IsBiDiModeStored);
    r.Property(u"Constraints", &T::GetConstraints, &T::SetConstraints);
    r.Property(u"Caption", &T::GetCaption, &T::SetCaption);
    r.Property(u"Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
    r.Property(u"Font", &T::GetFont, &T::SetFont).Stored(&T::IsOwnFont);
    r.Property(u"ParentFont", &T::GetParentFont, &T::SetParentFont).Default(true);
    r.Property(u"ParentShowHint", &T::GetParentShowHint, &T::SetParentShowHint).Default(true);
    r.Property(u"ParentBiDiMode", &T::GetParentBiDiMode, &T::SetParentBiDiMode).Default(true);
    r.Property(u"PopupMenu", &T::GetPopupMenu, &T::SetPopupMenu);
    r.Property(u"ShowHint", &T::GetShowHint, &T::SetShowHint).Stored(&T::IsOwnShowHint);
    r.Property(u"Visible", &T::GetVisible, &T::SetVisible).Default(true);
    r.Property(u"StyleElements", &T::GetStyleElements, &T::SetStyleElements).Default(AllStyleElements);
    // An event is given as one member of T, with no getter and setter pair and no default.
    r.Event(u"OnClick", &T::OnClick);
    r.Event(u"OnDblClick", &T::OnDblClick);
    r.Event(u"OnMouseDown", &T::OnMouseDown);
    r.Event(u"OnMouseEnter", &T::OnMouseEnter);
    r.Event(u"OnMouseLeave", &T::OnMouseLeave);
    r.Event(u"OnMouseMove", &T::OnMouseMove);
    r.Event(u"OnMouseUp", &T::OnMouseUp);
    r.Property(u"AllowAllUp", &T::GetAllowAllUp, &T::SetAllowAllUp).Default(false);
    r.Property(u"GroupIndex", &T::GetGroupIndex, &T::SetGroupIndex).Default(0);
    r.Property(u"Down", &T::GetDown, &T::SetDown).Default(false);
    // Flat declares no default, so T may start flat or raised without this list having to know
    // which.
    r.Property(u"Flat", &T::GetFlat, &T::SetFlat);
    // A picture has no constant to compare with, so T::GlyphStored decides whether it is written.
    r.Property(u"Glyph", &T::GetGlyph, &T::SetGlyph).Stored(&T::GlyphStored);
    r.Property(u"Images", &T::GetOwnImages, &T::SetImages);
    r.Property(u"ImageIndex", &T::GetImageIndex, &T::SetImageIndex);
    r.Property(u"Layout", &T::GetLayout, &T::SetLayout).Default(blGlyphLeft);
    // The defaults of Margin, NumGlyphs and Spacing bind both classes that use this list: a T that
    // starts with other values needs its own registration.
    r.Property(u"Margin", &T::GetMargin, &T::SetMargin).Default(-1);
    r.Property(u"NumGlyphs", &T::GetNumGlyphs, &T::SetNumGlyphs).Default(1);
    r.Property(u"Spacing", &T::GetSpacing, &T::SetSpacing).Default(4);
    r.Property(u"Transparent", &T::GetTransparent, &T::SetTransparent).Default(true);
}

} // namespace velmora::kxbutton

/*
 * Registers the sides of the stored form rectangle and of the margins as published properties,
 * each by name with its getter and setter.
 */
#include "foundation/kxtypes.h"

#include "platform/classes/publishing.h"

namespace velmora {

VELMORA_PUBLISHED(TkxFormPosition) {
    r.Property(u"Left", &TkxFormPosition::GetLeft, &TkxFormPosition::SetLeft);
    r.Property(u"Top", &TkxFormPosition::GetTop, &TkxFormPosition::SetTop);
    r.Property(u"Width", &TkxFormPosition::GetWidth, &TkxFormPosition::SetWidth);
    r.Property(u"Height", &TkxFormPosition::GetHeight, &TkxFormPosition::SetHeight);
}

// The declared defaults match the 0 each field starts with in the class; change both together.
VELMORA_PUBLISHED(TkxMargins) {
    r.Property(u"Left", &TkxMargins::GetLeft, &TkxMargins::SetLeft).Default(0);
    r.Property(u"Top", &TkxMargins::GetTop, &TkxMargins::SetTop).Default(0);
    r.Property(u"Right", &TkxMargins::GetRight, &TkxMargins::SetRight).Default(0);
    r.Property(u"Bottom", &TkxMargins::GetBottom, &TkxMargins::SetBottom).Default(0);
}

} // namespace velmora

/*
 * Runs the reset of each control module in a fixed sequence, drag state first and hints last; the
 * locale goes back through its ordinary setter.
 */
#include "platform/controls/controlsreset.h"

#include "platform/controls/control.h"
#include "platform/controls/dragdrop.h"
#include "platform/controls/forms.h"
#include "platform/controls/hintwindow.h"

namespace velmora {

namespace detail {
void ResetControlGlobals();
} // namespace detail

void ResetControlsLayer() {
    detail::ResetDragState();
    ResetFormsState();
    SetMiddleEastLocale(false);
    detail::ResetControlGlobals();
    detail::ResetApplicationHints();
}

} // namespace velmora

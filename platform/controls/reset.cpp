/*
 * Clears the form state first, then the dialog service and what the headless one holds, then the
 * message loop and locale, and last the control globals.
 */
#include "platform/controls/reset.h"

#include "platform/controls/control.h"
#include "platform/controls/dialogservice.h"
#include "platform/controls/forms.h"
#include "platform/controls/messageloop.h"

namespace velmora {

namespace detail {
void ResetControlGlobals();
} // namespace detail

void ResetControlsLayer() {
    ResetFormsState();
    SetDialogService(nullptr);
    HeadlessDialogService().Clear();
    ResetMessageLoop();
    SetMiddleEastLocale(false);
    detail::ResetControlGlobals();
}

} // namespace velmora

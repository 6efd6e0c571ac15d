// Puts the control framework's global state back to its start: no focus
// bookkeeping or modal-form handler, no captured or hovered control,
// left-to-right locale. Controls left over are not freed. The test fixture
// calls it around every test (after the window layer's reset).
#pragma once

namespace velmora {

void ResetControlsLayer();

} // namespace velmora

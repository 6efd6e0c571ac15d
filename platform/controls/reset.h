// Puts the control framework's global state back to its start: no forms on
// the screen's lists, the headless dialog service, a fresh message loop, no
// captured or hovered control, left-to-right locale. Controls left over are
// not freed. The test fixture calls it around every test.
#pragma once

namespace velmora {

void ResetControlsLayer();

} // namespace velmora

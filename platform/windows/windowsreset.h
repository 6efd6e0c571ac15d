// Puts the whole window layer back to its start state: no windows (the
// desktop stays), empty queues, no hooks or timers, keys up, default metrics,
// empty clipboard and recorders. Windows left over go silently, without
// messages. The test fixture calls it around every test.
#pragma once

namespace velmora {

void ResetWindowLayer();

} // namespace velmora

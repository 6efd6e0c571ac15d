// Input as a user gives it. Each helper queues the raw input the system gets
// from the keyboard and mouse (QueueKeyInput, QueueMouseInput), so it takes
// the same path real input takes: the hooks see it first, then it goes to
// the focused window (keys) or to the captured window or the window under the
// cursor (mouse). Then the application handles every message waiting.
//
// A mouse button is named by its shift-state item: ssLeft, ssRight, ssMiddle.
//
// The virtual clock does not move: two clicks at the same place make a
// double click, as for a quick user. Advance the clock between clicks that
// must stay single.
#pragma once

#include "platform/windows/keyboard.h"

namespace velmora::test {

// Shift, Ctrl and Alt in `shift` are held around the key.
void KeyDown(Word vk, TShiftState shift = {});
void KeyUp(Word vk, TShiftState shift = {});
void KeyPress(Word vk, TShiftState shift = {});
// Each character by the key that types it (with Shift when the layout needs
// it; Ctrl for control characters), or as a character without a key.
void TypeText(const String& text);

void MouseMove(TPoint screen);
void MouseMove(HWND wnd, TPoint client);
void MouseDown(TPoint screen, TShiftStateItem button = ssLeft, TShiftState shift = {});
void MouseUp(TPoint screen, TShiftStateItem button = ssLeft, TShiftState shift = {});
// Moves there, presses and releases.
void Click(TPoint screen, TShiftStateItem button = ssLeft, TShiftState shift = {});
void Click(HWND wnd, TPoint client, TShiftStateItem button = ssLeft, TShiftState shift = {});
void DoubleClick(TPoint screen, TShiftStateItem button = ssLeft);
void DoubleClick(HWND wnd, TPoint client, TShiftStateItem button = ssLeft);
// One notch is WHEEL_DELTA (120); negative turns towards the user. At the cursor.
void Wheel(SmallInt delta, TShiftState shift = {});
// Presses at `from`, moves there in `steps` moves, releases at `to`.
void DragTo(TPoint from, TPoint to, Integer steps = 4, TShiftStateItem button = ssLeft);

// Lets the application handle every message waiting.
void ProcessInput();

TPoint ScreenPoint(HWND wnd, TPoint client);

} // namespace velmora::test

/*
 * Turns user gestures into queued raw input and lets the application handle it. Each gesture
 * helper queues all its input, modifiers included, before its single ProcessInput call, so a
 * handler runs only when the whole gesture is waiting. Modifiers go down before the key or button
 * and come up after it. The forms that take a window convert the client point and pass on to the
 * screen forms.
 */
#include "tests/support/input.h"

#include "platform/windows/application.h"
#include "platform/windows/geometry.h"
#include "platform/windows/input.h"
#include "platform/windows/mouse.h"

namespace velmora::test {

namespace {

// Presses in the order Shift, Ctrl, Alt and releases in reverse, so the keys nest. Other items in
// the state are ignored.
void HoldShift(TShiftState shift, bool down) {
    const std::pair<TShiftStateItem, Word> keys[] = {{ssShift, VK_SHIFT}, {ssCtrl, VK_CONTROL}, {ssAlt, VK_MENU}};
    if (down) {
        for (auto& [s, vk] : keys)
            if (shift.Contains(s)) QueueKeyInput(vk, true);
    } else {
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            if (shift.Contains(it->first)) QueueKeyInput(it->second, false);
    }
}

// Any item but ssRight and ssMiddle means the left button. Callers add 1 for the release:
// WM_LBUTTONDOWN is 0x201 and WM_LBUTTONUP 0x202, and the other two pairs are spaced alike.
UINT DownMessage(TShiftStateItem b) {
    switch (b) {
    case ssRight: return WM_RBUTTONDOWN;
    case ssMiddle: return WM_MBUTTONDOWN;
    default: return WM_LBUTTONDOWN;
    }
}

void QueueClick(TPoint p, TShiftStateItem button) {
    QueueMouseInput(WM_MOUSEMOVE, p);
    QueueMouseInput(DownMessage(button), p);
    QueueMouseInput(DownMessage(button) + 1, p);
}

} // namespace

void ProcessInput() { Application->ProcessMessages(); }

TPoint ScreenPoint(HWND wnd, TPoint client) {
    ClientToScreen(wnd, client);
    return client;
}

void KeyDown(Word vk, TShiftState shift) {
    HoldShift(shift, true);
    QueueKeyInput(vk, true);
    ProcessInput();
}

void KeyUp(Word vk, TShiftState shift) {
    QueueKeyInput(vk, false);
    HoldShift(shift, false);
    ProcessInput();
}

void KeyPress(Word vk, TShiftState shift) {
    HoldShift(shift, true);
    QueueKeyInput(vk, true);
    QueueKeyInput(vk, false);
    HoldShift(shift, false);
    ProcessInput();
}

void TypeText(const String& text) {
    for (Char ch : text) {
        const SHORT scan = VkKeyScan(ch);
        if (scan == -1) {
            QueueCharInput(ch);
            continue;
        }
        // The low byte of scan is the virtual key, the bits above it the modifiers: on a US layout
        // "A" gives 0x141, so Shift is held around key 0x41.
        TShiftState shift;
        if (scan & 0x100) shift.Include(ssShift);
        if (scan & 0x200) shift.Include(ssCtrl);
        if (scan & 0x400) shift.Include(ssAlt);
        HoldShift(shift, true);
        QueueKeyInput(Word(scan & 0xFF), true);
        QueueKeyInput(Word(scan & 0xFF), false);
        HoldShift(shift, false);
    }
    ProcessInput();
}

void MouseMove(TPoint screen) {
    QueueMouseInput(WM_MOUSEMOVE, screen);
    ProcessInput();
}

void MouseMove(HWND wnd, TPoint client) { MouseMove(ScreenPoint(wnd, client)); }

void MouseDown(TPoint screen, TShiftStateItem button, TShiftState shift) {
    // These modifiers stay down after the call, until a MouseUp or KeyUp with the same shift
    // releases them.
    HoldShift(shift, true);
    QueueMouseInput(WM_MOUSEMOVE, screen);
    QueueMouseInput(DownMessage(button), screen);
    ProcessInput();
}

void MouseUp(TPoint screen, TShiftStateItem button, TShiftState shift) {
    QueueMouseInput(DownMessage(button) + 1, screen);
    HoldShift(shift, false);
    ProcessInput();
}

void Click(TPoint screen, TShiftStateItem button, TShiftState shift) {
    HoldShift(shift, true);
    QueueClick(screen, button);
    HoldShift(shift, false);
    ProcessInput();
}

void Click(HWND wnd, TPoint client, TShiftStateItem button, TShiftState shift) {
    Click(ScreenPoint(wnd, client), button, shift);
}

void DoubleClick(TPoint screen, TShiftStateItem button) {
    QueueClick(screen, button);
    QueueClick(screen, button);
    ProcessInput();
}

void DoubleClick(HWND wnd, TPoint client, TShiftStateItem button) { DoubleClick(ScreenPoint(wnd, client), button); }

void Wheel(SmallInt delta, TShiftState shift) {
    TPoint p;
    GetCursorPos(p);
    HoldShift(shift, true);
    QueueMouseInput(WM_MOUSEWHEEL, p, delta);
    HoldShift(shift, false);
    ProcessInput();
}

void DragTo(TPoint from, TPoint to, Integer steps, TShiftStateItem button) {
    QueueMouseInput(WM_MOUSEMOVE, from);
    QueueMouseInput(DownMessage(button), from);
    // Zero or fewer steps count as one. Multiplying before dividing makes the last move land
    // exactly on `to`: X from 0 to 10 in 4 steps gives 2, 5, 7, 10.
    const Integer n = steps > 0 ? steps : 1;
    for (Integer i = 1; i <= n; ++i)
        QueueMouseInput(WM_MOUSEMOVE, {from.X + (to.X - from.X) * i / n, from.Y + (to.Y - from.Y) * i / n});
    QueueMouseInput(DownMessage(button) + 1, to);
    ProcessInput();
}

} // namespace velmora::test

// The X11 presenter: the program's visible top-level windows as windows on
// a real X display, and the display's input, clipboard and time feeding the
// window layer. Nothing here names an X type: Xlib stays inside x11.cpp.
//
// Each visible top-level window is one X window showing the window's
// surface: a framed window shows its client area inside the window
// manager's frame, a popup (drop-down, hint) is placed by the program above
// the others. Keys, characters, buttons, motion and the wheel go into the
// window layer's input queue at screen coordinates (the screen is the X
// screen); moves and resizes by the window manager become SetWindowPos, its
// close button WM_CLOSE. Text on the clipboard is shared with the desktop;
// shell opens of web and mail addresses (and files the user picked) go to
// the desktop's opener.
#pragma once

#include "platform/rtl/exceptions.h"
#include "platform/windows/messages.h"

#include <functional>

namespace velmora {

VELMORA_EXCEPTION(EDisplayError, Exception);

// Opens the display (empty name: $DISPLAY) and, while mainLoop runs, presents
// the windows there: the X11 presenter is installed with the real clock, the
// screen's size as the one monitor, the desktop clipboard and shell opener,
// and a message waiter, so the waits of mainLoop (Application->Run(), a
// GetMessage loop, a modal loop) sleep on the display until input arrives or
// the next timer is due. Afterwards everything is taken down again, also when
// mainLoop raises (the exception passes on). Raises EDisplayError when no
// display can be opened or it cannot show 24-bit colour, EInvalidOperation
// when the presenter already runs.
void RunX11(const std::function<void()>& mainLoop, const String& displayName = String());
bool X11Running();

// ---- keys: translations that need no display
// The virtual key of an X key symbol; 0 for a symbol no key of the layout has.
Word KeySymToVirtualKey(Cardinal keySym);

struct TX11KeyModifiers {
    bool Shift = false;
    bool Control = false;
    bool Alt = false;
    bool CapsLock = false;
    bool NumLock = false;
};

// What an X key press becomes. Key is the virtual key to queue (0: none);
// Chars are characters to queue as typed characters, because the key alone
// would not type them on the window layer's keyboard layout (a character of
// another layout, a composed or dead-key character).
struct TX11KeyPress {
    Word Key = 0;
    String Chars;
};
// baseKeySym: the key's symbol without modifiers; keySym and text: what the
// key types with the modifiers held (as the display looks them up).
TX11KeyPress TranslateX11KeyPress(Cardinal baseKeySym, Cardinal keySym, const String& text,
                                  const TX11KeyModifiers& modifiers);

// ---- checking against the display while RunX11 runs (EInvalidOperation otherwise)
// The display's screen as it now is, read back from the server, as a PNG file.
void SnapshotX11Screen(const String& fileName);
// Sends to the X window of `window`'s top-level window, through the server,
// the key presses and releases that type `text` (characters no key of the
// display's keyboard types are left out).
void SendX11Typing(HWND window, const String& text);

} // namespace velmora

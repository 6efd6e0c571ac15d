// The message loop of the class library: how a queued message reaches the
// controls. A key message goes first to its control as CN_KEYDOWN, CN_CHAR
// ... (dialog keys and navigation are taken there), then it is translated
// and dispatched. An exception that leaves a handler ends at this boundary
// and goes to HandleException (EAbort silently).
//
// The application object will hold this loop; until it exists, the loop and
// its exception record live here.
#pragma once

#include "platform/classes/object.h"
#include "platform/windows/messages.h"

#include <functional>

namespace velmora {

// Sends a key message to its control as the matching CN_ message; true when
// the control took it (it is then not dispatched).
bool IsKeyMsg(TMsg& Msg);
// Takes one message from the queue and handles it; false when none waited.
// WM_QUIT sets Terminated.
bool ProcessMessage(TMsg& Msg);
// Handles one message, or waits for one; false when the queue is empty and
// nothing can arrive (headless, no timers due).
bool HandleMessage();
// Handles messages until none waits.
void ProcessMessages();
bool Terminated();
void Terminate();

// Call from a catch block: the exception in flight is recorded (and handed
// to the OnException handler when one is set); EAbort is ignored.
void HandleException(TObject* Sender);
using TExceptionEvent = std::function<void(TObject* Sender, const String& ClassName, const String& Message)>;
void SetOnException(TExceptionEvent Handler);
// The last exception HandleException recorded: its class name and message
// (empty when none).
String LastExceptionClass();
String LastExceptionMessage();
// Puts the loop back to its start: not terminated, nothing recorded.
void ResetMessageLoop();

} // namespace velmora

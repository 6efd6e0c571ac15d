// THintWindow: the small popup that shows a hint. It belongs to no form: a
// top-level window of the desktop (WS_POPUP, a topmost tool window that never
// takes the activation and lets the mouse through to what lies below). It is
// shown by ActivateHint at a screen rectangle, kept inside the work area of
// the monitor it lands on, and painted in the current look: the classic
// look fills it with Color (the system's clInfoBk) inside a thin frame, the
// themed system look draws the tool-tip element, a custom style its hint
// element; the text is word-wrapped in the canvas font's colour (clInfoText)
// or the style's hint text colour. The canvas font (the screen's hint font
// at first) is the one measured and painted with, so an owner that sets it
// gets hints in its own font.
//
// The application's hint machinery (Application->HintPause and the rest)
// makes one of HintWindowClass, or of the class THintInfo names.
//
// Hint texts have two parts, "short|long": the short part shows in the hint
// window, the long part goes to Application->Hint (a status bar).
#pragma once

#include "platform/controls/customcontrol.h"
#include "platform/windows/application.h"

namespace velmora {

class THintWindow : public TCustomControl {
    VELMORA_CLASS(THintWindow, TCustomControl)
    VELMORA_MESSAGE_MAP(THintWindow)
public:
    explicit THintWindow(TComponent* AOwner);
    ~THintWindow() override;

    // Shows AHint in Rect (screen coordinates, moved into the work area).
    virtual void ActivateHint(const TRect& Rect, const String& AHint);
    // The same with the data a descendant may paint; the base ignores it.
    virtual void ActivateHintData(const TRect& Rect, const String& AHint, Pointer AData);
    // The window's rectangle at (0, 0) that shows AHint word-wrapped within
    // MaxWidth pixels of text (no wrapping when MaxWidth is 0 or less), with
    // the margins and the frame added.
    virtual TRect CalcHintRect(Integer MaxWidth, const String& AHint, Pointer AData);
    // Whether Msg should take the hint down: keys, mouse buttons and
    // activation while the hint shows.
    virtual bool IsHintMsg(const TMsg& Msg);
    // Hides the hint by destroying its window.
    void ReleaseHandle();
    // Whether the hint window is on the screen.
    bool IsShowing();

    // Text margins inside the frame, in pixels.
    static constexpr Integer HintBorder = 1;
    static constexpr Integer HintMarginX = 2;
    static constexpr Integer HintMarginY = 1;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    // Paints the background of the current look into R; TextColor comes in
    // as the canvas font's colour and leaves as the colour to write with.
    void PaintBackground(const TRect& R, TColor& TextColor);

    void WMNCHitTest(TMessage& Message);
    void WMMouseActivate(TMessage& Message);
    void CMTextChanged(TMessage& Message);

    bool FActivating = false;
};

// The class the application makes its hint window of (a THintWindow class).
extern TClass HintWindowClass;

// The part of a hint before the first "|" (all of it when there is none),
// and the part after it (all of it when there is none).
String GetShortHint(const String& Hint);
String GetLongHint(const String& Hint);

namespace detail {
// The application's hint state back to its start (the test fixture).
void ResetApplicationHints();
} // namespace detail

} // namespace velmora

// The style hooks of the standard windowed controls: under a custom style
// they paint the control's frame (border and scroll bars) and its
// background in the style's look, as far as the control's StyleElements let
// them: without seBorder the border keeps the classic look, without
// seClient the background keeps the control's own colour. Registered at
// start-up for the edit (and so the memo) and the list box.
#pragma once

#include "platform/graphics/styles.h"

namespace velmora {

class TWinControl;

// The frame: border and scroll bars.
class TScrollingStyleHook : public TStyleHook {
    VELMORA_CLASS(TScrollingStyleHook, TStyleHook)
public:
    explicit TScrollingStyleHook(TComponent* AControl);

    void PaintNC(TCanvas* Canvas) override;

protected:
    TWinControl* Control() const;
    // Whether the style paints this part of the control.
    bool StylesPart(Integer Element) const;
};

// The edit's frame, focused look included, and its background.
class TEditStyleHook : public TScrollingStyleHook {
    VELMORA_CLASS(TEditStyleHook, TScrollingStyleHook)
public:
    explicit TEditStyleHook(TComponent* AControl);

    void PaintBackground(TCanvas* Canvas) override;
};

// The list box's frame and background.
class TListBoxStyleHook : public TScrollingStyleHook {
    VELMORA_CLASS(TListBoxStyleHook, TScrollingStyleHook)
public:
    explicit TListBoxStyleHook(TComponent* AControl);

    void PaintBackground(TCanvas* Canvas) override;
};

} // namespace velmora

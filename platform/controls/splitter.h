// TSplitter: a bar between two aligned controls that the user drags to
// resize the control it is aligned next to (the sibling with the same Align
// whose edge touches the splitter's). The control keeps at least MinSize and
// leaves at least MinSize to the space not taken by other aligned controls.
// OnCanResize may change or refuse each proposed size; OnMoved fires after
// the control changed size. ResizeStyle: rsUpdate resizes as the mouse
// moves; rsLine and rsPattern show a line where the edge will go and resize
// on release; rsNone shows nothing and resizes on release.
#pragma once

#include "platform/controls/controlpublish.h"
#include "platform/controls/graphiccontrol.h"

#include <functional>

namespace velmora {

VELMORA_ENUM(TResizeStyle, rsNone, rsLine, rsUpdate, rsPattern);

using TCanResizeSplitterEvent = std::function<void(TObject* Sender, Integer& NewSize, bool& Accept)>;

class TSplitter : public TGraphicControl {
    VELMORA_CLASS_PUBLISHED(TSplitter, TGraphicControl)
    VELMORA_MESSAGE_MAP(TSplitter)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TSplitter(TComponent* AOwner);
    ~TSplitter() override;

    // Values below 1 count as 1.
    Integer GetMinSize() const { return FMinSize; }
    void SetMinSize(Integer Value);
    TResizeStyle GetResizeStyle() const { return FResizeStyle; }
    void SetResizeStyle(TResizeStyle Value) { FResizeStyle = Value; }
    // The control a drag resizes: the visible, enabled sibling touching the
    // splitter's side away from its alignment edge (null when none does, or
    // when the splitter is not aligned to a side).
    TControl* FindResizeControl();
    // A drag is going on.
    bool GetSizing() const { return FControl != nullptr; }

    TCanResizeSplitterEvent OnCanResize;
    TNotifyEvent OnMoved;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    using TGraphicControl::CanResize;
    // Asks OnCanResize about a size the drag proposes.
    virtual bool CanResize(Integer& NewSize);
    // The cursor follows the direction the splitter drags in.
    void RequestAlign() override;
    void WMCancelMode(TWMCancelMode& Message);

private:
    bool Horizontal() const;
    // The proposed size for the mouse at X, Y (splitter coordinates) and
    // the splitter's move it means.
    void CalcSplitSize(Integer X, Integer Y, Integer& NewSize, Integer& Split);
    void UpdateControlSize();
    void DrawLine();
    void StopSizing(bool Apply);

    Integer FMinSize = 30;
    TResizeStyle FResizeStyle = rsPattern;
    TControl* FControl = nullptr;
    TPoint FDownPos;
    Integer FOldSize = 0;
    Integer FNewSize = 0;
    Integer FMaxSize = 0;
    Integer FSplit = 0;
    bool FLineVisible = false;
    // Where the line was drawn, in the parent's client coordinates.
    TRect FLineRect;
};

} // namespace velmora

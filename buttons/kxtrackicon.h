// The draggable marker of the rich-text ruler: the left-indent, right-indent
// and first-line-indent tabs. A TkxTrackIcon is a shaped button whose
// window region is cut from its marker image, so only the marker's pixels
// catch the mouse; a left press runs a modal loop that moves it along the
// ruler between MinValue and MaxValue and fires OnEndDrag when it moved.
// Position is in ruler units: pixels from MinValue divided by the zoom of
// the ruler's rich edit.
//
// The ruler lives above this folder, so a marker reaches it through
// IkxTrackIconRuler: the ruler panel that owns its markers implements it.
#pragma once

#include "buttons/kxbutton.h"

#include <memory>

namespace velmora {

class TBitmap;
class TCustomImageList;

// What a marker asks of the ruler that owns it.
class IkxTrackIconRuler {
public:
    // The zoom of the ruler's rich edit, 1 without one.
    virtual Double TrackIconZoomFactor() = 0;

protected:
    virtual ~IkxTrackIconRuler() = default;
};

// The suffix of the marker resources for the screen: "300", "200", "150" or
// empty (always empty without the hi-res settings).
String kxGetBitmapScaleTrackIcon();

class TkxTrackIcon : public TkxCustomBitBtn {
    VELMORA_CLASS_PUBLISHED(TkxTrackIcon, TkxCustomBitBtn)
public:
    explicit TkxTrackIcon(TComponent* AOwner);
    ~TkxTrackIcon() override;

    String GetBitmapName() const { return FBitmapName; }
    // Loads the named marker resource into TrackBmp and takes its size.
    void SetBitmapName(const String& Value);
    Integer GetMinValue() const { return FMinValue; }
    void SetMinValue(Integer Value) { FMinValue = Value; }
    Integer GetMaxValue() const { return FMaxValue; }
    void SetMaxValue(Integer Value) { FMaxValue = Value; }
    Integer GetPosition();
    void SetPosition(Integer Value);
    // The owning ruler's zoom, 1 when the owner is no ruler.
    Double GetZoomFactor();

    void ScaleForPPI(Integer NewPPI) override;
    HRGN CreateRegion(Boolean Save, Boolean ADown) override;
    void Paint() override;

    // The marker resource as loaded.
    std::unique_ptr<TBitmap> TrackBmp;
    TNotifyEvent OnEndDrag;

    // The image list the markers share (null before the first marker).
    static TCustomImageList* SharedImages();
    // Frees the shared image list (the unit's finalization does it too).
    static void FreeSharedImages();

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    // The drag, from the press point (X, Y) in the marker's coordinates.
    void MouseLoop_Drag(Integer X, Integer Y);

private:
    static void InitImages();
    // Index of the marker image: 0 for an up marker, 1 otherwise.
    Integer ImageIndex() const;
    // Left during a drag: within MinValue .. MaxValue unless both are 0.
    Integer BoundLeft(Integer NewLeft) const;

    String FBitmapName;
    Integer FMinValue = 0;
    Integer FMaxValue = 0;
};

} // namespace velmora

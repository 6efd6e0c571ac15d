// The ruler above a rich edit: a white scale in inches or centimetres,
// scaled by the rich edit's zoom, with three draggable markers for the
// selection's left indent (of the lines after the first), right indent and
// first-line indent. Dropping a marker snaps it to 1/8 inch or 1/4
// centimetre and writes the indents of the selected paragraphs. On the
// editor window the window's RichEdit1 is the rich edit served.
#pragma once

#include "buttons/kxtrackicon.h"
#include "platform/controls/panels.h"

namespace velmora {

class TkxCustomRichEdit;

class TkxRulerPanel : public TPanel, public IkxTrackIconRuler {
    VELMORA_CLASS_PUBLISHED(TkxRulerPanel, TPanel)
    VELMORA_MESSAGE_MAP(TkxRulerPanel)
public:
    explicit TkxRulerPanel(TComponent* AOwner) : TPanel(AOwner) {}

    // The zoom of the rich edit served, 1 without one.
    Double TrackIconZoomFactor() override;

    // The scale's area and the markers' places for R.
    void UpdateSize(TkxCustomRichEdit* R);
    // Makes the markers (once) and sets their limits.
    void CreateDragButtons();
    // The markers at the selection's indents (only while the rich edit has
    // its window).
    void UpdateDragIcons();
    // A marker was dropped: snap it and write the indents.
    void UpdateRulerProp(TObject* Sender);
    Integer PixelsToTwipsX(Integer Pixels);
    Integer PrinterPixelsToTwipsX(Integer Pixels);

    TRect RulerRect;
    TkxTrackIcon* LeftDragButton = nullptr;
    TkxTrackIcon* RightDragButton = nullptr;
    TkxTrackIcon* FirstLineDragButton = nullptr;
    // Set by the owner; cleared when that rich edit goes.
    TkxCustomRichEdit* RichEdit = nullptr;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Paint() override;
    void AdjustClientRect(TRect& Rect) override;
    void CreateParams(TCreateParams& Params) override;
    void ScaleForPPI(Integer NewPPI) override;
    void WMEraseBkgnd(TMessage& Message);

private:
    // RichEdit, or the editor window's RichEdit1 when that is the parent.
    TkxCustomRichEdit* Edit();
    Double Zoom();
    // Pixels per inch or centimetre at the zoom.
    Double PixelsPerUnit();
    // The printable width of the printer's page, in inches.
    Double PrintableInches();
};

} // namespace velmora

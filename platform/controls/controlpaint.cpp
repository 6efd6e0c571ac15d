/*
 * Answers a colour request by setting the colours on the child's device context and returning a
 * brush of the same background.
 */
#include "platform/controls/controlpaint.h"

#include "platform/controls/wincontrol.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/styles.h"

namespace velmora {

void AnswerStyledCtlColor(TWinControl* Control, TWMCtlColor& Message) {
    TCustomStyleServices* styles = StyleServices();
    HDC dc = Message.ChildDC();
    // The style maps the colour first; ColorToRGB then makes the RGB value GDI takes.
    SetTextColor(dc, ColorToRGB(styles->GetSystemColor(Control->GetFont()->GetColor())));
    const TColor back = styles->GetSystemColor(Control->GetColor());
    SetBkColor(dc, ColorToRGB(back));
    Control->GetBrush()->SetColor(back);
    Message.Result = reinterpret_cast<LRESULT>(Control->GetBrush()->GetHandle());
}

} // namespace velmora

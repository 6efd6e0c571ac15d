/*
 * Readies the control's canvas with its font and colour, outlines the area with a dashed frame
 * while designing, then calls the program's OnPaint handler, if one is set.
 */
#include "platform/controls/paintbox.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"

namespace velmora {

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
    FControlStyle.Include(csReplicatable);
    SetBounds(GetLeft(), GetTop(), 105, 105);
}

void TPaintBox::Paint() {
    TCanvas* c = GetCanvas();
    c->GetFont()->Assign(GetFont());
    c->GetBrush()->SetColor(GetColor());
    if (FComponentState.Contains(csDesigning)) {
        c->GetPen()->SetStyle(psDash);
        c->GetBrush()->SetStyle(bsClear);
        c->Rectangle(0, 0, GetWidth(), GetHeight());
        // Pen and brush go back to solid so that a handler run at design time does not inherit the
        // outline's dashed pen and clear brush.
        c->GetPen()->SetStyle(psSolid);
        c->GetBrush()->SetStyle(bsSolid);
    }
    if (OnPaint) OnPaint(this);
}

VELMORA_PUBLISHED(TPaintBox) {
    controlpublish::Common(r);
    controlpublish::Color(r, true);
    r.Event(u"OnPaint", &TPaintBox::OnPaint);
}

VELMORA_INITIALIZATION(paintbox, 400) {
    RegisterClasses({TPaintBox::StaticClass()});
}

} // namespace velmora

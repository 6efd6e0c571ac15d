/*
 * Runs an installed responder on a copy of the caller's record, checks the answers and moves the
 * copy back only once they all pass, so a cancel or an exception changes nothing for the caller.
 */
#include "platform/printing/pagesetup.h"

#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"

namespace velmora {

namespace {
TPageSetupResponder& Responder() {
    static TPageSetupResponder r;
    return r;
}
} // namespace

TPageSetupResponder SetPageSetupResponder(TPageSetupResponder NewResponder) {
    TPageSetupResponder old = std::move(Responder());
    Responder() = std::move(NewResponder);
    return old;
}

bool PageSetupDlg(TPageSetupDlg& Dlg) {
    if (!Responder()) return false;
    TPageSetupDlg answer = Dlg;
    // The hook runs before the responder and gets a null window.
    if (answer.Flags & PSD_ENABLEPAGESETUPHOOK && answer.lpfnPageSetupHook) answer.lpfnPageSetupHook(nullptr);
    if (!Responder()(answer)) return false;
    if (Printer()->GetPrinters()->IndexOf(answer.Device) < 0)
        throw EPrinter(Format(u"There is no printer named \"%s\"", {answer.Device}));
    TSize paper;
    if (!PaperSizeOf(answer.DevMode.dmPaperSize, paper))
        throw EPrinter(Format(u"Paper size %d is not offered by %s", {Integer(answer.DevMode.dmPaperSize), answer.Device}));
    const TRect& m = answer.rtMargin;
    if (m.Left < 0 || m.Top < 0 || m.Right < 0 || m.Bottom < 0) throw EPrinter(u"Margins cannot be negative");
    if (answer.DevMode.dmOrientation == DMORIENT_LANDSCAPE) std::swap(paper.cx, paper.cy);
    // The paper table is in thousandths of an inch; 254/100 turns that into hundredths of a
    // millimetre, so 8500 becomes 21590.
    if (answer.Flags & PSD_INHUNDREDTHSOFMILLIMETERS)
        paper = {MulDiv(paper.cx, 254, 100), MulDiv(paper.cy, 254, 100)};
    answer.ptPaperSize = {paper.cx, paper.cy};
    Dlg = std::move(answer);
    return true;
}

} // namespace velmora

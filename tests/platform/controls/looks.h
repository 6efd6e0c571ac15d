// Painting a form of controls in each look (classic, themed, the custom
// style) and keeping a PNG snapshot of each under $VELMORA_SNAPSHOT_DIR.
#pragma once

#include "platform/controls/forms.h"
#include "platform/graphics/styles.h"
#include "platform/windows/geometry.h"
#include "platform/windows/paint.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace velmora::test {

struct TLookCase {
    const char* Name;
    std::function<void()> Apply;
};

inline std::vector<TLookCase> AllLooks() {
    return {
        {"system", [] {
             SetAppThemed(false);
             TStyleManager::SetStyle(TStyleManager::SystemStyle());
         }},
        {"themed", [] {
             SetAppThemed(true);
             TStyleManager::SetStyle(TStyleManager::SystemStyle());
         }},
        {"custom", [] { TStyleManager::SetStyle(u"Velmora Slate"); }},
    };
}

// Where a control's client point lies on the surface of its form's window.
inline TPoint SurfacePoint(TControl* Control, TPoint Client) {
    TWinControl* form = Control->GetParent();
    while (form && form->GetParent()) form = form->GetParent();
    const TPoint screen = Control->ClientToScreen(Client);
    TRect wr;
    GetWindowRect(form->GetHandle(), wr);
    return {screen.X - wr.Left, screen.Y - wr.Top};
}

class LooksTest : public ControlsTest {
protected:
    // Repaints the whole form in each look, keeps a snapshot per look and
    // answers the number of distinct colours seen in each (a control that
    // paints nothing leaves the form's one colour).
    std::vector<std::size_t> SnapshotInEveryLook(TForm* Form, const std::string& Name) {
        std::vector<std::size_t> colours;
        for (const TLookCase& look : AllLooks()) {
            look.Apply();
            RedrawWindow(Form->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
            Pump();
            TSurface* surface = GetWindowSurface(Form->GetHandle());
            if (!surface) {
                ADD_FAILURE() << "no surface for " << Name;
                return colours;
            }
            SaveSnapshot(*surface, Name + "_" + look.Name);
            std::set<COLORREF> seen;
            TRect r;
            GetWindowRect(Form->GetHandle(), r);
            for (Integer y = 0; y < r.Height(); y += 2)
                for (Integer x = 0; x < r.Width(); x += 2) seen.insert(PixelAt(*surface, x, y));
            colours.push_back(seen.size());
        }
        return colours;
    }
};

} // namespace velmora::test

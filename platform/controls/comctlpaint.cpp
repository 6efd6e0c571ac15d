/*
 * Measures captions on a screen device context and picks their colour by the current look.
 */
#include "platform/controls/comctlpaint.h"

#include "platform/controls/controlpaint.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/text.h"

namespace velmora {

TSize MeasureCaption(TFont* Font, const String& Text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ToGdiObj(Font->GetHandle()));
    TSize size{0, 0};
    // An empty text is measured as "0" to get a line's height; the next line resets the width to
    // 0.
    GetTextExtentPoint32(dc, Text.empty() ? String(u"0") : Text, &size);
    if (Text.empty()) size.cx = 0;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size;
}

TColor CaptionColor(TFont* Font, TStyleFont StyleFont) {
    if (CurrentLook() == TControlLook::Custom) return StyleServices()->GetStyleFontColor(StyleFont);
    return Font->GetColor();
}

} // namespace velmora

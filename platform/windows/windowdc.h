// Where windows meet device contexts: the paint and GetDC contexts are made
// and released only through these two calls. Until the graphics layer's
// surface contexts are available, a context here records which window it
// draws on, its origin and its clip, and nothing more.
#pragma once

#include "platform/rtl/handles.h"
#include "platform/windows/rectset.h"

namespace velmora::wnd_detail {

struct TWindowDCInfo {
    HWND Wnd = nullptr;
    TPoint Origin;  // the context's (0, 0) in window coordinates
    TRectSet Clip;  // context coordinates
    bool ForPaint = false;
};

HDC AcquireWindowDC(const TWindowDCInfo& info);
// False when dc is not a live window context.
bool ReleaseWindowDC(HDC dc);
const TWindowDCInfo* WindowDCInfo(HDC dc);
void ResetDCs();

} // namespace velmora::wnd_detail

#include "platform/windows/windowdc.h"

#include <map>

namespace velmora::wnd_detail {

namespace {

struct TDCTable {
    std::map<HDC, TWindowDCInfo> Live;
    std::uintptr_t NextId = 0x40010;
};

TDCTable& Table() {
    static TDCTable t;
    return t;
}

} // namespace

HDC AcquireWindowDC(const TWindowDCInfo& info) {
    TDCTable& t = Table();
    HDC dc = reinterpret_cast<HDC>(t.NextId);
    t.NextId += 4;
    t.Live[dc] = info;
    return dc;
}

bool ReleaseWindowDC(HDC dc) { return Table().Live.erase(dc) != 0; }

const TWindowDCInfo* WindowDCInfo(HDC dc) {
    auto it = Table().Live.find(dc);
    return it == Table().Live.end() ? nullptr : &it->second;
}

void ResetDCs() { Table().Live.clear(); }

} // namespace velmora::wnd_detail

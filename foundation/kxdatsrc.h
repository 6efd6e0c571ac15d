// The pack's own data source component: the platform's, under the pack's
// name on its palette.
#pragma once

#include "platform/data/datalink.h"

namespace velmora {

class TkxDataSource : public TDataSource {
    VELMORA_CLASS(TkxDataSource, TDataSource)
public:
    using TDataSource::TDataSource;
};

} // namespace velmora

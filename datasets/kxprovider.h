// The pack's dataset provider: the platform's provider, under the pack's
// name, for applications that pair it with the pack's client dataset.
#pragma once

#include "platform/data/clientdataset.h"

namespace velmora {

class TkxProvider : public TDataSetProvider {
    VELMORA_CLASS_PUBLISHED(TkxProvider, TDataSetProvider)
public:
    explicit TkxProvider(TComponent* AOwner) : TDataSetProvider(AOwner) {}
};

} // namespace velmora

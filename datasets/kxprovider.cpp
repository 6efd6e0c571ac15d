/*
 * Registers the provider class without publishing any properties of its own.
 */
#include "datasets/kxprovider.h"

#include "platform/classes/publishing.h"

namespace velmora {

VELMORA_PUBLISHED(TkxProvider) {}

} // namespace velmora

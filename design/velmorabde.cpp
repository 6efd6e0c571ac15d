#include "design/velmorabde.h"

#include "datasets/kxqbe.h"
#include "datasets/kxquery.h"
#include "datasets/kxstorep.h"
#include "datasets/kxtable.h"
#include "platform/design/designreg.h"

namespace velmora::velmorabde {

void Register() {
    // One call per class, so each is its own palette entry in this order.
    RegisterComponents(u"Velmora Access", {TkxTable::StaticClass()});
    RegisterComponents(u"Velmora Access", {TkxQuery::StaticClass()});
    RegisterComponents(u"Velmora Access", {TkxStoredProc::StaticClass()});
    RegisterComponents(u"Velmora Access", {TkxQBE::StaticClass()});
}

} // namespace velmora::velmorabde

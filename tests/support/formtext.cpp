/*
 * Converts form text to the binary format in memory, then has ReadComponent build a new component,
 * which the caller owns, or fill Root.
 */
#include "tests/support/formtext.h"

#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/rtl/streams.h"

namespace velmora::test {

std::unique_ptr<TComponent> ReadFormText(const String& Text) {
    TBytesStream in(ObjectTextToBinary(Text));
    return std::unique_ptr<TComponent>(ReadComponent(&in));
}

void ReadFormText(const String& Text, TComponent* Root) {
    TBytesStream in(ObjectTextToBinary(Text));
    ReadComponent(&in, Root);
}

} // namespace velmora::test

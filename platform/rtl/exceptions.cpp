#include "platform/rtl/exceptions.h"

#include "platform/rtl/resstrings.h"
#include "platform/rtl/unicode.h"

namespace velmora {

Exception::Exception(String message) : FMessage(std::move(message)), FUtf8(StringToUtf8(FMessage)) {}

Exception::~Exception() = default;

void Exception::SetMessage(const String& m) {
    FMessage = m;
    FUtf8 = StringToUtf8(m);
}

EAbort::EAbort() : Exception(SOperationAborted) {}

void Abort() { throw EAbort(); }

} // namespace velmora

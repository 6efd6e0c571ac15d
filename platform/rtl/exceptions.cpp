/*
 * Keeps each message in two forms that must agree, UTF-16 for Message() and UTF-8 for what(), and
 * raises the abort and assertion errors.
 */
#include "platform/rtl/exceptions.h"

#include "platform/rtl/resstrings.h"
#include "platform/rtl/unicode.h"

namespace velmora {

// FUtf8 converts FMessage, since `message` is already moved from; this needs FMessage declared
// before FUtf8.
Exception::Exception(String message) : FMessage(std::move(message)), FUtf8(StringToUtf8(FMessage)) {}

Exception::~Exception() = default;

void Exception::SetMessage(const String& m) {
    FMessage = m;
    FUtf8 = StringToUtf8(m);
}

EAbort::EAbort() : Exception(SOperationAborted) {}

void Abort() { throw EAbort(); }

void Assert(bool Condition, const String& Msg, const char* File, Integer Line) {
    if (Condition) return;
    String text = Msg.empty() ? String(SAssertionFailed) : Msg;
    // The file as the caller's build named it, without its directories.
    std::string file = File ? File : "";
    auto slash = file.find_last_of("/\\");
    // src/a.cpp becomes a.cpp; a name without a slash stays whole.
    if (slash != std::string::npos) file.erase(0, slash + 1);
    text += u" (" + Utf8ToString(file) + u", line " + Utf8ToString(std::to_string(Line)) + u")";
    throw EAssertionFailed(text);
}

} // namespace velmora

// The platform's exception classes. Every error the platform or the pack
// raises derives from Exception, which carries the user-facing Message.
#pragma once

#include "platform/rtl/types.h"

#include <exception>
#include <string>

namespace velmora {

class Exception : public std::exception {
public:
    explicit Exception(String message);
    ~Exception() override;

    const String& Message() const { return FMessage; }
    void SetMessage(const String& m);
    const char* what() const noexcept override { return FUtf8.c_str(); }
    // The platform's HelpContext travels with some errors.
    Integer HelpContext = 0;

private:
    String FMessage;
    std::string FUtf8;
};

#define VELMORA_EXCEPTION(Name, Base)                 \
    class Name : public Base {                        \
    public:                                           \
        using Base::Base;                             \
    }

VELMORA_EXCEPTION(EConvertError, Exception);
VELMORA_EXCEPTION(EInvalidOperation, Exception);
VELMORA_EXCEPTION(EAbstractError, Exception);
VELMORA_EXCEPTION(EInvalidCast, Exception);
VELMORA_EXCEPTION(EInvalidPointer, Exception);
VELMORA_EXCEPTION(EListError, Exception);
VELMORA_EXCEPTION(EStringListError, Exception);
VELMORA_EXCEPTION(EArgumentException, Exception);
VELMORA_EXCEPTION(EArgumentOutOfRangeException, EArgumentException);
VELMORA_EXCEPTION(ENotSupportedException, Exception);
VELMORA_EXCEPTION(EStreamError, Exception);
VELMORA_EXCEPTION(EFilerError, EStreamError);
VELMORA_EXCEPTION(EReadError, EFilerError);
VELMORA_EXCEPTION(EWriteError, EFilerError);
VELMORA_EXCEPTION(EClassNotFound, EFilerError);
VELMORA_EXCEPTION(EResNotFound, Exception);
VELMORA_EXCEPTION(EParserError, Exception);
VELMORA_EXCEPTION(EFOpenError, EStreamError);
VELMORA_EXCEPTION(EFCreateError, EStreamError);
VELMORA_EXCEPTION(EOutOfResources, Exception);
VELMORA_EXCEPTION(EOutOfMemory, Exception);
VELMORA_EXCEPTION(EIntError, Exception);
VELMORA_EXCEPTION(EDivByZero, EIntError);
VELMORA_EXCEPTION(ERangeError, EIntError);
VELMORA_EXCEPTION(EIntOverflow, EIntError);
VELMORA_EXCEPTION(EMathError, Exception);
VELMORA_EXCEPTION(EOverflow, EMathError);
VELMORA_EXCEPTION(EZeroDivide, EMathError);
VELMORA_EXCEPTION(EInvalidOp, EMathError);
VELMORA_EXCEPTION(EVariantError, Exception);
VELMORA_EXCEPTION(EInOutError, Exception);
VELMORA_EXCEPTION(EEncodingError, Exception);
VELMORA_EXCEPTION(EIniFileException, Exception);
VELMORA_EXCEPTION(ERegistryException, Exception);
VELMORA_EXCEPTION(ERegularExpressionError, Exception);
VELMORA_EXCEPTION(EComponentError, Exception);
VELMORA_EXCEPTION(EPropertyError, Exception);
VELMORA_EXCEPTION(EPropertyConvertError, Exception);
VELMORA_EXCEPTION(EInvalidGraphic, Exception);
VELMORA_EXCEPTION(EInvalidGraphicOperation, Exception);
VELMORA_EXCEPTION(EAssertionFailed, Exception);
VELMORA_EXCEPTION(EInvalidGridOperation, Exception);
VELMORA_EXCEPTION(EDateTimeError, Exception);
VELMORA_EXCEPTION(ETreeViewError, Exception);

// Raised by Abort(): ends an operation silently; the message loop shows nothing.
class EAbort : public Exception {
public:
    EAbort();
    using Exception::Exception;
};

[[noreturn]] void Abort();

// Raises EAssertionFailed when Condition is false. The message is Msg (or
// "Assertion failed") followed by the file and line of the call, so a
// failure read in a log points at the broken expectation.
// (The builtins rather than std::source_location: clang 14 with this
// standard library has no source_location.)
void Assert(bool Condition, const String& Msg = String(), const char* File = __builtin_FILE(),
            Integer Line = __builtin_LINE());

} // namespace velmora

// The errors of interface calls, raised to the caller: EOleSysError for a
// failing result code (with the code and its text), EOleException for an
// exception an automation object reported (its code, source, description
// and help), both descending from EOleError.
#pragma once

#include "platform/automation/olebase.h"
#include "platform/rtl/exceptions.h"

namespace velmora {

VELMORA_EXCEPTION(EOleError, Exception);

class EOleSysError : public EOleError {
public:
    // An empty message takes the text of the code.
    EOleSysError(const String& Message, HRESULT ErrorCode, Integer HelpContext = 0);
    HRESULT ErrorCode;
};

class EOleException : public EOleSysError {
public:
    EOleException(const String& Message, HRESULT ErrorCode, const String& Source, const String& HelpFile,
                  Integer HelpContext);
    String Source;
    String HelpFile;
};

// The text of a result code ("Unknown name.", "Class not registered", ...),
// or "OLE error XXXXXXXX" for one it does not know.
String SysErrorMessageOf(HRESULT Code);
// Raises EOleSysError for a failing code; answers it otherwise.
HRESULT OleCheck(HRESULT Result);

} // namespace velmora

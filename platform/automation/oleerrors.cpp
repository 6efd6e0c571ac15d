/*
 * Turns failing result codes into exceptions that carry the code and a readable text. OleCheck is
 * the gate: a failing code is thrown with an empty message, and the EOleSysError constructor then
 * looks the text up by code.
 */
#include "platform/automation/oleerrors.h"

#include "platform/rtl/numconv.h"

namespace velmora {

String SysErrorMessageOf(HRESULT Code) {
    switch (Code) {
    case E_NOTIMPL: return u"Not implemented";
    case E_NOINTERFACE: return u"Interface not supported";
    case E_POINTER: return u"Invalid pointer";
    case E_FAIL: return u"Unspecified error";
    case E_UNEXPECTED: return u"Catastrophic failure";
    case E_OUTOFMEMORY: return u"Not enough memory resources are available to complete this operation";
    case E_INVALIDARG: return u"The parameter is incorrect";
    case DISP_E_MEMBERNOTFOUND: return u"Member not found.";
    case DISP_E_PARAMNOTFOUND: return u"Parameter not found.";
    case DISP_E_TYPEMISMATCH: return u"Type mismatch.";
    case DISP_E_UNKNOWNNAME: return u"Unknown name.";
    case DISP_E_EXCEPTION: return u"Exception occurred.";
    case DISP_E_BADPARAMCOUNT: return u"Invalid number of parameters.";
    case REGDB_E_CLASSNOTREG: return u"Class not registered";
    case CO_E_CLASSSTRING: return u"Invalid class string";
    // The step through Cardinal keeps the top bit from spreading: 0x80040004 shows as "OLE error
    // 80040004", not as a sign-extended 64-bit number.
    default: return u"OLE error " + IntToHex(Int64(Cardinal(Code)), 8);
    }
}

EOleSysError::EOleSysError(const String& Message, HRESULT Code, Integer Help)
    : EOleError(Message.empty() ? SysErrorMessageOf(Code) : Message), ErrorCode(Code) {
    // Set in the body because an inherited member cannot stand in this class's initializer list.
    HelpContext = Help;
}

EOleException::EOleException(const String& Message, HRESULT Code, const String& Src, const String& Help,
                             Integer HelpCtx)
    : EOleSysError(Message, Code, HelpCtx), Source(Src), HelpFile(Help) {}

HRESULT OleCheck(HRESULT Result) {
    // Success codes other than S_OK, such as S_FALSE, pass through unchanged.
    if (Failed(Result))
        throw EOleSysError(String(), Result);
    return Result;
}

} // namespace velmora

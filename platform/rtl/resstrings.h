// The platform's resource texts, as fixed English strings in one place.
// Placeholders follow Format: %s, %d.
#pragma once

#include "platform/rtl/types.h"

namespace velmora {

// ---- general
inline constexpr Char SOperationAborted[] = u"Operation aborted";
inline constexpr Char SInvalidCast[] = u"Invalid class typecast";
inline constexpr Char SAssignError[] = u"Cannot assign a %s to a %s";
inline constexpr Char SOutOfResources[] = u"Out of system resources";
inline constexpr Char SInvalidPointer[] = u"Invalid pointer operation";
inline constexpr Char SRangeError[] = u"Range check error";
inline constexpr Char SDivByZero[] = u"Division by zero";

// ---- conversions
inline constexpr Char SInvalidInteger[] = u"'%s' is not a valid integer value";
inline constexpr Char SInvalidFloat[] = u"'%s' is not a valid floating point value";
inline constexpr Char SInvalidCurrency[] = u"'%s' is not a valid currency value";
inline constexpr Char SInvalidBoolean[] = u"'%s' is not a valid boolean value";
inline constexpr Char SInvalidFormat[] = u"Format '%s' invalid or incompatible with argument";
inline constexpr Char SArgumentMissing[] = u"No argument for format '%s'";

// ---- dates and times
inline constexpr Char SInvalidDate[] = u"'%s' is not a valid date";
inline constexpr Char SInvalidTime[] = u"'%s' is not a valid time";
inline constexpr Char SInvalidDateTime[] = u"'%s' is not a valid date and time";
inline constexpr Char SDateEncodeError[] = u"Invalid argument to date encode";
inline constexpr Char STimeEncodeError[] = u"Invalid argument to time encode";

// ---- lists and strings
inline constexpr Char SListIndexError[] = u"List index out of bounds (%d)";
inline constexpr Char SListCapacityError[] = u"List capacity out of bounds (%d)";
inline constexpr Char SListCountError[] = u"List count out of bounds (%d)";
inline constexpr Char SDuplicateString[] = u"String list does not allow duplicates";
inline constexpr Char SSortedListError[] = u"Operation not allowed on sorted list";

// ---- streams and files
inline constexpr Char SReadError[] = u"Stream read error";
inline constexpr Char SWriteError[] = u"Stream write error";
inline constexpr Char SFOpenError[] = u"Cannot open file \"%s\". %s";
inline constexpr Char SFCreateError[] = u"Cannot create file \"%s\". %s";
inline constexpr Char SMemoryStreamError[] = u"Out of memory while expanding memory stream";

// ---- variants
inline constexpr Char SInvalidVarCast[] = u"Invalid variant type conversion";
inline constexpr Char SInvalidVarOp[] = u"Invalid variant operation";
inline constexpr Char SVarArrayBounds[] = u"Variant or safe array index out of bounds";
inline constexpr Char SVarArrayCreate[] = u"Error creating variant or safe array";

// ---- components and streaming
inline constexpr Char SDuplicateName[] = u"A component named %s already exists";
inline constexpr Char SInvalidName[] = u"''%s'' is not a valid component name";
inline constexpr Char SClassNotFound[] = u"Class %s not found";
inline constexpr Char SUnknownProperty[] = u"Property %s does not exist";
inline constexpr Char SInvalidPropertyValue[] = u"Invalid property value";
inline constexpr Char SInvalidImage[] = u"Invalid stream format";
inline constexpr Char SPropertyException[] = u"Error reading %s%s%s: %s";

// ---- graphics
inline constexpr Char SInvalidImageSize[] = u"Invalid image size";
inline constexpr Char SNoCanvasHandle[] = u"Canvas does not allow drawing";
inline constexpr Char SInvalidPixelFormat[] = u"Invalid pixel format";
inline constexpr Char SScanLine[] = u"Scan line index out of range";
inline constexpr Char SInvalidCanvasHandle[] = u"Invalid device context handle";
inline constexpr Char SCannotWriteImage[] = u"Cannot write image file \"%s\"";

// ---- windows and controls
inline constexpr Char SCannotFocus[] = u"Cannot focus a disabled or invisible window";
inline constexpr Char SParentRequired[] = u"Control '%s' has no parent window";

// ---- data access
inline constexpr Char SFieldNotFound[] = u"Field '%s' not found";
inline constexpr Char SDataSetClosed[] = u"Cannot perform this operation on a closed dataset";
inline constexpr Char SNotEditing[] = u"Dataset not in edit or insert mode";
inline constexpr Char SFieldRequired[] = u"Field '%s' must have a value";

} // namespace velmora

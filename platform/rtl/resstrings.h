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
inline constexpr Char SInvalidOp[] = u"Invalid floating point operation";
inline constexpr Char SAbstractError[] = u"Abstract Error";
inline constexpr Char SAssertionFailed[] = u"Assertion failed";
inline constexpr Char STextTrue[] = u"True";
inline constexpr Char STextFalse[] = u"False";

// ---- conversions
inline constexpr Char SInvalidInteger[] = u"'%s' is not a valid integer value";
inline constexpr Char SInvalidFloat[] = u"'%s' is not a valid floating point value";
inline constexpr Char SInvalidCurrency[] = u"'%s' is not a valid currency value";
inline constexpr Char SInvalidBoolean[] = u"'%s' is not a valid boolean value";
inline constexpr Char SInvalidFormat[] = u"Format '%s' invalid or incompatible with argument";
inline constexpr Char SArgumentMissing[] = u"No argument for format '%s'";

// ---- regular expressions
inline constexpr Char SRegExMissingExpression[] = u"A regular expression specified in RegEx is required";
inline constexpr Char SRegExExpressionError[] = u"Error in regular expression at offset %d: %s";
inline constexpr Char SRegExMatchError[] = u"Error matching the regex: %s";
inline constexpr Char SRegExIndexOutOfBounds[] = u"Index out of bounds (%d)";
inline constexpr Char SRegExInvalidGroupName[] = u"Invalid group name (%s)";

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
inline constexpr Char SInsertLineError[] = u"Unable to insert a line";
inline constexpr Char SInvalidIndex[] = u"Invalid index";

// ---- streams and files
inline constexpr Char SReadError[] = u"Stream read error";
inline constexpr Char SWriteError[] = u"Stream write error";
inline constexpr Char SFOpenError[] = u"Cannot open file \"%s\". %s";
inline constexpr Char SFCreateError[] = u"Cannot create file \"%s\". %s";
inline constexpr Char SMemoryStreamError[] = u"Out of memory while expanding memory stream";
inline constexpr Char SSeekError[] = u"Cannot seek in the stream. %s";
inline constexpr Char SSetSizeError[] = u"Cannot change the size of the stream. %s";
inline constexpr Char SReadOnlyStreamError[] = u"Cannot write to a read-only stream";

// ---- encodings
inline constexpr Char SCharIndexOutOfBounds[] = u"Character index out of bounds (%d)";
inline constexpr Char SByteIndexOutOfBounds[] = u"Start index out of bounds (%d)";
inline constexpr Char SInvalidCharCount[] = u"Invalid count (%d)";
inline constexpr Char SUnsupportedCodePage[] = u"Code page %d is not supported";

// ---- ini files and the registry
inline constexpr Char SIniFileWriteError[] = u"Unable to write to %s: %s";
inline constexpr Char SIniFileReadError[] = u"Unable to read %s: %s";
inline constexpr Char SIniInvalidSection[] = u"'%s' is not a valid ini file section name";
inline constexpr Char SIniInvalidKey[] = u"'%s' is not a valid ini file key name";
inline constexpr Char SIniLineBreak[] = u"The value of '%s' holds a line break, which an ini file cannot keep";
inline constexpr Char SIniUnpairedSurrogate[] =
    u"The value of '%s' holds an unpaired surrogate, which an ini file cannot keep";
inline constexpr Char SIniInvalidBinary[] = u"The value of '%s' is not hexadecimal binary data";
inline constexpr Char SRegCreateFailed[] = u"Failed to create key %s";
inline constexpr Char SRegSetDataFailed[] = u"Failed to set data for '%s'";
inline constexpr Char SRegGetDataFailed[] = u"Failed to get data for '%s'";
inline constexpr Char SInvalidRegType[] = u"Invalid data type for '%s'";
inline constexpr Char SRegStoreDamaged[] = u"The registry store %s is damaged at line %d (%s); it was left as it is";
inline constexpr Char SRegStoreReadError[] = u"Unable to read the registry store %s: %s";
inline constexpr Char SRegStoreWriteError[] = u"Unable to write the registry store %s: %s";

// ---- variants
inline constexpr Char SInvalidVarCast[] = u"Invalid variant type conversion";
inline constexpr Char SInvalidVarOp[] = u"Invalid variant operation";
inline constexpr Char SVarArrayBounds[] = u"Variant or safe array index out of bounds";
inline constexpr Char SVarArrayCreate[] = u"Error creating variant or safe array";
inline constexpr Char SVarNotArray[] = u"Variant is not an array";
inline constexpr Char SVarOverflow[] = u"Variant overflow";

// ---- components and streaming
inline constexpr Char SDuplicateName[] = u"A component named %s already exists";
inline constexpr Char SInvalidName[] = u"'%s' is not a valid component name";
inline constexpr Char SClassNotFound[] = u"Class %s not found";
inline constexpr Char SUnknownProperty[] = u"Property %s does not exist";
inline constexpr Char SInvalidPropertyValue[] = u"Invalid property value";
inline constexpr Char SInvalidImage[] = u"Invalid stream format";
inline constexpr Char SPropertyException[] = u"Error reading %s%s%s: %s";
inline constexpr Char SInvalidPropertyType[] = u"Invalid property type: %s";
inline constexpr Char SInvalidPropertyElement[] = u"Invalid property element: %s";
inline constexpr Char SReadOnlyProperty[] = u"Property is read-only";
inline constexpr Char SDuplicateClass[] = u"A class named %s already exists";
inline constexpr Char SAbstractClass[] = u"Cannot create an instance of class %s";
inline constexpr Char SMethodNotFound[] = u"Method %s not found";
inline constexpr Char SParameterCountMismatch[] = u"Parameter count mismatch";
inline constexpr Char SInvalidArgument[] = u"Invalid argument %d for method %s";
inline constexpr Char SNotInvocable[] = u"Method %s cannot be called by name";
inline constexpr Char SResNotFound[] = u"Resource %s not found";
inline constexpr Char SAncestorNotFound[] = u"Ancestor for '%s' not found";
inline constexpr Char SInvalidString[] = u"Invalid string constant";
inline constexpr Char SParseError[] = u"%s on line %d";
inline constexpr Char SIdentifierExpected[] = u"Identifier expected";
inline constexpr Char SStringExpected[] = u"String expected";
inline constexpr Char SNumberExpected[] = u"Number expected";
inline constexpr Char SCharExpected[] = u"'%s' expected";
inline constexpr Char SNameTooLong[] = u"Name '%s...' is longer than %s bytes";
inline constexpr Char SInvalidBinary[] = u"Invalid binary value";
inline constexpr Char SUnresolvedReference[] = u"Component %s not found";

// ---- graphics
inline constexpr Char SInvalidImageSize[] = u"Invalid image size";
inline constexpr Char SNoCanvasHandle[] = u"Canvas does not allow drawing";
inline constexpr Char SInvalidPixelFormat[] = u"Invalid pixel format";
inline constexpr Char SInvalidColorDepth[] = u"Invalid display colour depth of %d bits per pixel";
inline constexpr Char SScanLine[] = u"Scan line index out of range";
inline constexpr Char SInvalidCanvasHandle[] = u"Invalid device context handle";
inline constexpr Char SCannotWriteImage[] = u"Cannot write image file \"%s\"";
inline constexpr Char SUnknownExtension[] = u"Unknown picture file extension (.%s)";
inline constexpr Char SJpegNotWritten[] = u"JPEG images cannot be saved";

// ---- windows and controls
inline constexpr Char SCannotFocus[] = u"Cannot focus a disabled or invisible window";
inline constexpr Char SParentRequired[] = u"Control '%s' has no parent window";
inline constexpr Char SInvalidInputKey[] = u"Not a virtual-key code";
inline constexpr Char SInvalidInputMouse[] = u"Not a mouse input message";
inline constexpr Char SCannotOpenClipboard[] = u"Cannot open clipboard";
inline constexpr Char SNoTimers[] = u"Not enough timers available";
inline constexpr Char SDateTimeMax[] = u"Date exceeds maximum of %s";
inline constexpr Char SDateTimeMin[] = u"Date is less than minimum of %s";
inline constexpr Char SIndexOutOfRange[] = u"Grid index out of range";
inline constexpr Char STooManyColumns[] = u"Grid requested to display more than 256 columns";
inline constexpr Char SMaskEditErr[] = u"Invalid input value.  Use escape key to abandon changes";

// ---- grids
inline constexpr Char SGridTooSmall[] = u"A grid has at least one column and one row";
inline constexpr Char SFixedColTooBig[] = u"Fixed column count must be less than column count";
inline constexpr Char SFixedRowTooBig[] = u"Fixed row count must be less than row count";

// ---- presenters: headless and X11
inline constexpr Char SInvalidWindowHandle[] = u"Invalid window handle";
inline constexpr Char SNoDisplay[] = u"Cannot open an X display: DISPLAY is not set";
inline constexpr Char SCannotOpenDisplay[] = u"Cannot open the X display \"%s\"";
inline constexpr Char SNoTrueColorVisual[] = u"The X display \"%s\" has no 24-bit true-colour visual";
inline constexpr Char SPresenterRunning[] = u"The X11 presenter is already running";
inline constexpr Char SPresenterNotRunning[] = u"The X11 presenter is not running";
inline constexpr Char SCannotReadScreen[] = u"Cannot read the X screen back";

// ---- control framework
inline constexpr Char SControlParentSetToSelf[] = u"A control cannot have itself as its parent";
inline constexpr Char SParentNotAncestor[] = u"Control '%s' is not inside the given parent";
inline constexpr Char SInvalidBevelWidth[] = u"Invalid bevel width %d: it must be at least 1";
inline constexpr Char SInvalidDockSiteClass[] = u"%s cannot be a floating dock site";
inline constexpr Char SInvalidPPI[] = u"Invalid resolution of %d pixels per inch";
inline constexpr Char SWindowClassError[] = u"Cannot register window class %s";
inline constexpr Char SWindowCreateError[] = u"Error creating window of class %s";
inline constexpr Char SVisibleChanged[] = u"Cannot change Visible in OnShow or OnHide";
inline constexpr Char SCannotShowModal[] = u"Cannot make a visible window modal";
inline constexpr Char SMDINotSupported[] = u"Multiple-document forms are not supported";
inline constexpr Char SModalNoInput[] = u"Modal form '%s' waits for input that cannot arrive";
inline constexpr Char SMsgDlgWarning[] = u"Warning";
inline constexpr Char SMsgDlgError[] = u"Error";
inline constexpr Char SMsgDlgInformation[] = u"Information";
inline constexpr Char SMsgDlgConfirm[] = u"Confirm";
inline constexpr Char SMsgDlgNoButtons[] = u"A message dialog needs at least one button";
inline constexpr Char SPromptArrayEmpty[] = u"Prompt array must not be empty";
inline constexpr Char SPromptArrayTooShort[] = u"Length of value array must be >= length of prompt array";
inline constexpr Char SDialogAnswerInvalid[] = u"The dialog was answered with a button it does not have";

// ---- graphics: images, regions, image lists
inline constexpr Char SInvalidBitmap[] = u"Bitmap image is not valid";
inline constexpr Char SInvalidGraphicImage[] = u"Invalid image";
inline constexpr Char SUnknownImageFormat[] = u"Unsupported image format";
inline constexpr Char SInvalidRegionData[] = u"Invalid region data";
inline constexpr Char SImageIndexError[] = u"Invalid ImageList Index";
inline constexpr Char SReplaceImage[] = u"Unable to Replace Image";

// ---- graphics: styles and resources
inline constexpr Char SStyleNotFound[] = u"Style '%s' not found";
inline constexpr Char SStyleHookClassRegistered[] = u"Style hook class '%s' already registered for '%s'";
inline constexpr Char SStyleHookClassInvalid[] = u"'%s' is not a style hook class";
inline constexpr Char SBitmapResourceRegistered[] = u"Resource %s is already registered";
inline constexpr Char SInvalidBitmapResource[] = u"Invalid bitmap resource '%s'";
inline constexpr Char SInvalidResourceScale[] = u"Invalid scale for resource %s: %d percent";

// ---- data access
inline constexpr Char SDeleteRecordQuestion[] = u"Delete record?";
inline constexpr Char SDeleteMultipleRecordsQuestion[] = u"Delete all selected records?";
inline constexpr Char SFieldNotFound[] = u"Field '%s' not found";
inline constexpr Char SDataSetClosed[] = u"Cannot perform this operation on a closed dataset";
inline constexpr Char SNotEditing[] = u"Dataset not in edit or insert mode";
inline constexpr Char SFieldRequired[] = u"Field '%s' must have a value";
inline constexpr Char SDataSetOpen[] = u"Cannot perform this operation on an open dataset";
inline constexpr Char SDataSetEmpty[] = u"Cannot perform this operation on an empty dataset";
inline constexpr Char SDataSetReadOnly[] = u"Cannot modify a read-only dataset";
inline constexpr Char SFieldReadOnly[] = u"Field '%s' cannot be modified";
inline constexpr Char SFieldTypeMismatch[] = u"Type mismatch for field '%s', expecting: %s actual: %s";
inline constexpr Char SFieldAccessError[] = u"Cannot access field '%s' as type %s";
inline constexpr Char SFieldValueError[] = u"Invalid value for field '%s'";
inline constexpr Char SFieldRangeError[] = u"%s is not a valid value for field '%s'. The allowed range is %s to %s";
inline constexpr Char SInvalidBoolValue[] = u"'%s' is not a valid boolean value for field '%s'";
inline constexpr Char SNotIndexField[] = u"Field '%s' is not indexed and cannot be modified";
inline constexpr Char SDuplicateFieldName[] = u"Duplicate field name '%s'";
inline constexpr Char SFieldIndexError[] = u"Field index out of range";
inline constexpr Char SFieldDefNotFound[] = u"Field definition '%s' not found";
inline constexpr Char SIndexNotFound[] = u"Index '%s' not found";
inline constexpr Char SDuplicateIndexName[] = u"Duplicate index name '%s'";
inline constexpr Char SNoFieldIndexes[] = u"No index currently active";
inline constexpr Char SParameterNotFound[] = u"Parameter '%s' not found";
inline constexpr Char SCircularDataLink[] = u"Circular datalinks are not allowed";
inline constexpr Char SNoDataSet[] = u"Missing DataSet property";
inline constexpr Char SRecordNotFound[] = u"Record not found";
inline constexpr Char SBookmarkNotFound[] = u"Bookmark not found for dataset";
inline constexpr Char SKeyViolation[] = u"Key violation";
inline constexpr Char SInvalidFieldSize[] = u"Invalid field size";
inline constexpr Char SInvalidFieldKind[] = u"Invalid FieldKind";
inline constexpr Char SUnknownFieldType[] = u"Field '%s' is of an unknown type";
inline constexpr Char SFieldNameMissing[] = u"Field name missing";
inline constexpr Char SLookupInfoError[] = u"Lookup information for field '%s' is incomplete";
inline constexpr Char SMasterFieldsMismatch[] = u"Master fields and detail index fields do not match";
inline constexpr Char SNoFieldDefs[] = u"Field definitions are empty: cannot create the dataset";
inline constexpr Char SNotInSetKey[] = u"Dataset not in key-editing mode";
inline constexpr Char SFilterExprInvalid[] = u"Invalid filter expression at position %d: %s";
inline constexpr Char SFilterExprEmpty[] = u"Filter expression is incomplete";
inline constexpr Char SFilterNoOperand[] = u"operand expected";
inline constexpr Char SFilterUnterminated[] = u"unterminated string literal";
inline constexpr Char SFilterUnclosedBracket[] = u"missing ']' after field name";
inline constexpr Char SFilterUnexpected[] = u"unexpected '%s'";
inline constexpr Char SFilterMissingParen[] = u"missing ')'";
inline constexpr Char SFilterTooDeep[] = u"expression nested too deeply";
inline constexpr Char SFilterUnknownFunction[] = u"unknown function '%s'";
inline constexpr Char SFilterBadValue[] = u"'%s' cannot be compared with field '%s'";
inline constexpr Char SDataPacketMalformed[] = u"Malformed data packet '%s', line %d: %s";
inline constexpr Char SDataPacketFieldType[] = u"Malformed data packet '%s': unknown field type '%s'";
inline constexpr Char SDataPacketValue[] =
    u"Malformed data packet '%s', line %d: bad value '%s' for field '%s' in row %d";
inline constexpr Char SDataPacketOpen[] = u"Cannot open data packet '%s'";
inline constexpr Char SDataPacketWrite[] = u"Cannot write data packet '%s': %s";
inline constexpr Char SNoProvider[] = u"Missing data provider or data packet";
inline constexpr Char SArenaFull[] = u"Client dataset storage is full";
inline constexpr Char SInvalidRecNo[] = u"Invalid record number %d";

// ---- controls: buttons, menus, hints, common dialogs
inline constexpr Char SMenuIndexError[] = u"Menu index out of range";
inline constexpr Char SMenuReinserted[] = u"Menu inserted twice";
inline constexpr Char SMenuNotFound[] = u"Sub-menu is not in menu";
inline constexpr Char SMenuChoiceInvalid[] = u"Menu item '%s' cannot be chosen";
inline constexpr Char SmkcBkSp[] = u"BkSp";
inline constexpr Char SmkcTab[] = u"Tab";
inline constexpr Char SmkcEsc[] = u"Esc";
inline constexpr Char SmkcEnter[] = u"Enter";
inline constexpr Char SmkcSpace[] = u"Space";
inline constexpr Char SmkcPgUp[] = u"PgUp";
inline constexpr Char SmkcPgDn[] = u"PgDn";
inline constexpr Char SmkcEnd[] = u"End";
inline constexpr Char SmkcHome[] = u"Home";
inline constexpr Char SmkcLeft[] = u"Left";
inline constexpr Char SmkcUp[] = u"Up";
inline constexpr Char SmkcRight[] = u"Right";
inline constexpr Char SmkcDown[] = u"Down";
inline constexpr Char SmkcIns[] = u"Ins";
inline constexpr Char SmkcDel[] = u"Del";
inline constexpr Char SmkcShift[] = u"Shift+";
inline constexpr Char SmkcCtrl[] = u"Ctrl+";
inline constexpr Char SmkcAlt[] = u"Alt+";
inline constexpr Char SFindDialogNotShowing[] = u"The find dialog is not showing";
inline constexpr Char SOKButton[] = u"OK";
inline constexpr Char SCancelButton[] = u"Cancel";
inline constexpr Char SYesButton[] = u"&Yes";
inline constexpr Char SNoButton[] = u"&No";
inline constexpr Char SHelpButton[] = u"&Help";
inline constexpr Char SCloseButton[] = u"&Close";
inline constexpr Char SIgnoreButton[] = u"&Ignore";
inline constexpr Char SRetryButton[] = u"&Retry";
inline constexpr Char SAbortButton[] = u"Abort";
inline constexpr Char SAllButton[] = u"&All";

// ---- OLE: the link and object-properties dialogs
inline constexpr Char SCannotBreakLink[] = u"The Break Link operation is not supported.";
inline constexpr Char SInvalidLinkSource[] = u"Cannot link to an invalid source.";
inline constexpr Char SLinkProperties[] = u"Link Properties";
// The object-properties sheet's caption, with the object's full user type name.
inline constexpr Char SOleObjectPropertiesCaption[] = u"%s Properties";

} // namespace velmora

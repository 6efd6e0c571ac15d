// The pack's toolbox: small shared helpers, pixel scaling, and access by
// name. The pack's controls never link the dataset classes of its dataset
// packages, nor most of each other's classes: they test classes by name up
// the parent chain, read and write published properties by name, and call a
// dataset's optional services through its published methods (the variable
// protocol). A missing property or method yields the default value each
// routine names; none raises for it.
#pragma once

#include "foundation/kxtypes.h"
#include "platform/data/dbcommon.h"
#include "platform/rtl/handles.h"
#include "platform/rtl/types.h"
#include "platform/rtl/variant.h"
#include "platform/rtl/varrec.h"

#include <vector>

namespace velmora {

class TBitmap;
class TCanvas;
class TComponent;
class TCustomImageList;
class TkxBitmap;
class TControl;
class TCustomEdit;
class TDataSet;
class TField;
class TDataSource;
class TIndexDefs;
class TObject;
class TParams;
class TStrings;
struct TMethod;

Integer kxmin(Integer A, Integer B);
Integer kxmax(Integer A, Integer B);

// Pixel scaling of sizes designed at BasePPI dots per inch (96 for the
// pack's own designs, the form's resolution for sizes taken from a form) to
// the screen's resolution, while kxInternational's HiResSettings.Enabled is
// set; otherwise the value itself. The integer form works in 32-bit integers
// with truncating divisions: (Value × BasePPI div 96) × PixelsPerInch div 96.
// The real form truncates PixelsPerInch × (BasePPI × Value / 96) / 96, or
// rounds Value (halves to even) when scaling is off; a result outside the
// Integer range raises ERangeError.
Integer kxAdjustPixels(Integer Value, Integer BasePPI);
Integer kxAdjustPixels(Double Value, Integer BasePPI);

// Whether a typed key starts a combo box's own handling: backspace, blank,
// period, codes 0x30 to 0x6F, and every code above 0x91.
Boolean kxIsValidChar(Char C);

// False for byte, blob and graphic fields; memo fields are filterable.
Boolean kxValidFilterableFieldType(TFieldType FieldType);

// The desktop's work area.
void kxGetWorkingRect(TRect& R);

// The next SQL token of S from Pos: a quoted string with its quotes, or a run
// of upper-case letters, digits, '$', '.' and '_' (at least one character).
// Blanks and TABs before it are skipped. An unterminated quote answers empty
// and leaves Pos on it.
String kxGetSQLWord(const String& S, Integer& Pos);

// The buffer size the filter code allots to memo values
// (kxInternational's FilterMemoSize).
Integer kxFilterMemoSize();

// Help hooks for applications; they do nothing.
void kxALinkHelp(HWND Wnd, const String& Keyword);
void kxHelp(HWND Wnd, const String& Keyword);

// Shows Msg in an information message dialog with one OK button; for
// applications (the pack never calls it).
void kxDebug(const String& Msg);

// ---- class tests by name

// Whether the class, or one of its ancestors, has that name (compared after
// full Unicode upper-casing, so any letter case matches). False for nil.
Boolean kxIsClass(TClass ClassRef, const String& Name);
Boolean kxIsClass(const TObject* Component, const String& Name);

// ---- theme tests

// Whether Control paints with themes: the style services are enabled, and
// the nearest of Control, its parent and its grandparent that publishes a
// Boolean DisableThemes does not set it. A nil control, or a chain with no
// such property up to the grandparent, gives the enabled state; a component
// that is no control has no parent to ask.
Boolean kxUseThemes(TComponent* Control);
// Whether a custom style is active and Control uses themes; for a nil
// control or a TkxController only whether a custom style is active.
Boolean kxIsCustomStyle(TComponent* Control);

// ---- published properties by name
//
// Getters answer the default named for them when the instance publishes no
// property of that name, or one of another kind. Setters answer True when
// they set the property. "Windowed" routines act only on TWinControl
// descendants.

// The string list published under PropName; nil for a nil component.
TStrings* kxGetStrings(TObject* Component, const String& PropName);
TStrings* kxGetPictureMasks(TObject* Component);
TStrings* kxGetRegexMasks(TObject* Component);
TStrings* kxGetControlType(TObject* Component);
TStrings* kxGetLookupFields(TObject* DataSet);
TStrings* kxGetLookupLinks(TObject* DataSet);
// DataSource, DataSet, MasterSource, Connection, DataBase; nil when absent.
TDataSource* kxGetControlDataSource(TObject* Component);
TDataSource* kxGetDataSource(TObject* Component);
TDataSet* kxGetDataSet(TObject* Component);
TDataSource* kxGetControlMasterSource(TObject* Component);
TComponent* kxGetConnection(TObject* DataSet);
TComponent* kxGetIBDatabase(TObject* DataSet);
// Params, when it is an object property.
TParams* kxGetParamsProp(TObject* DataSet);
// Any ordinal property; 0 when absent.
Integer kxGetOrdProp(TObject* Instance, const String& PropName);
Integer kxGetCommandType(TObject* DataSet);
Integer kxGetDatabaseCursorType(TObject* DataSet);
Boolean kxGetValidateWithMask(TObject* DataSet);
// True when absent.
Boolean kxGetControlInfoInDataSet(TObject* Component);
Boolean kxGetPictureMaskFromDataSet(TObject* Component);
Boolean kxGetReadOnly(TObject* Component);
// Whether BorderStyle is not bsNone.
Boolean kxGetBorder(TObject* Control);
Boolean kxGetWantReturns(TObject* Control);
Boolean kxGetParamCheck(TObject* DataSet);
// PictureMaskAutoFill.
Boolean kxGetControlAutoFill(TObject* Edit);
Boolean kxGetEditCalculated(TObject* Control);
// AlwaysTransparent, else Transparent; False when neither exists.
Boolean kxGetAlwaysTransparent(TObject* Control);
// Whether a Database property exists.
Boolean kxHaveDatabase(TObject* DataSet);
String kxGetDatabaseName(TObject* DataSet);
String kxGetConnectionString(TObject* DataSet);
String kxGetTableName(TObject* DataSet);
String kxGetSessionName(TObject* DataSet);
// DataField of a windowed control.
String kxGetControlDataField(TObject* Control);
String kxGetControlPictureMask(TObject* Edit);
// Events; empty when absent or unassigned.
TkxInvalidValueEvent kxGetOnInvalidValue(TObject* DataSet);
TkxPerformSearchEvent kxGetOnPerformCustomSearch(TObject* Component);
// The grid's OnCalcCellColors as the by-name value (As<its type>()).
TMethod kxGetCalcCellColorsEvent(TObject* Control);

// Any ordinal property: 1 for True, 0 for False.
Boolean kxSetBoolean(TObject* Component, const String& PropName, Boolean Value);
// Long, wide and Unicode string properties only (not short strings).
Boolean kxSetString(TObject* Component, const String& PropName, const String& Value);
// Object properties of windowed controls.
Boolean kxSetControlDataSet(TObject* Component, TDataSet* DataSet, const String& PropName);
Boolean kxSetControlDataSource(TObject* Control, TDataSource* DataSource);
Boolean kxSetControlDataField(TObject* Control, const String& FieldName);
Boolean kxSetRequestLive(TObject* DataSet, Boolean Value);
Boolean kxSetParamCheck(TObject* DataSet, Boolean Value);
Boolean kxSetReadOnly(TObject* Component, Boolean Value);
// BorderStyle bsSingle for True, bsNone for False.
Boolean kxSetBorder(TObject* Control, Boolean Value);
Boolean kxSetConnection(TObject* DataSet, TComponent* Connection);
Boolean kxSetIBDatabase(TObject* DataSet, TComponent* Database);
Boolean kxSetConnectionString(TObject* DataSet, const String& Value);
Boolean kxSetDatabaseName(TObject* DataSet, const String& Value);
Boolean kxSetTableName(TObject* DataSet, const String& Value);
Boolean kxSetSessionName(TObject* DataSet, const String& Value);
// ADO tables and datasets get each name holding a blank in brackets.
Boolean kxSetIndexFieldNames(TObject* DataSet, const String& Names);
Boolean kxSetDatabaseCursorType(TObject* DataSet, Integer Value);
Boolean kxSetDatabaseMaxRecords(TObject* DataSet, Integer Value);
void kxSetControlPictureMask(TObject* Edit, const String& Mask);
void kxSetControlAutoFill(TObject* Edit, Boolean Value);
// Writes Lines to the property PropName (of the inner dataset of a
// TSimpleDataSet): a string property gets them joined with CR LF and the
// answer is False; an object property copies them and the answer is True.
Boolean kxSetSQLProp(TObject* DataSet, TStrings* Lines, const String& PropName);
// The dataset's Params collection copies Params.
Boolean kxSetParamsProp(TObject* DataSet, TParams* Params);

// ---- filter options and the Escape key while filtering

// OnFilterOptions; without it [ofoEnabled] when the dataset is Filtered.
TkxOnFilterOptions kxGetOnFilterOptions(TDataSet* DataSet);
// Adds or removes ofoEnabled; nothing when OnFilterOptions is absent.
void kxSetOnFilterEnabled(TDataSet* DataSet, Boolean Enable);
// Whether the user pressed Escape: when the first pending keyboard message
// of the thread is the Escape key going down, takes it from the queue,
// switches the dataset's filter event off and answers True. Any other key
// message stays queued for its window.
Boolean kxProcessEscapeFilterEvent(TDataSet* DataSet);

// ---- dataset services

Integer kxDataSetCompareBookmarks(TDataSet* DataSet, const TBookmark& Bookmark1, const TBookmark& Bookmark2);
Boolean kxDataSet(TDataSet* DataSet);
// Whether Component is a dataset with a field of that name (ASCII case
// ignored).
Boolean kxDataSetIsValidField(TObject* Component, const String& FieldName);
// The dataset's published kxFindRecord; False when it has none.
Boolean kxTableFindRecord(TObject* DataSet, const String& KeyValue, const String& LookupField,
                          TkxLocateMatchType MatchType, Boolean CaseSensitive);
// The dataset's IndexDefs: with VLUseOldGetIndexDefs only a published
// property; otherwise the first property of that name the extended type
// information lists (public ones too).
Boolean kxGetIndexDefs(TObject* DataSet, TIndexDefs*& IndexDefs);
extern Boolean VLUseOldGetIndexDefs;

// ---- the variable protocol, caller side
//
// Each calls the published method of the same name without "kx" with the
// variable name first; a nil component or one without the method answers
// Null (nil for the object) or does nothing. What the method raises passes
// on.

Variant kxGetVariable(TObject* Component, const String& Name);
Variant kxGetVariableWithParams(TObject* Component, const String& Name, const Variant& Params);
Variant kxGetVariableWithParams2(TObject* Component, const String& Name, TOpenArray StartValues,
                                 TOpenArray EndValues);
TObject* kxGetVariableObject(TObject* Component, const String& Name, const Variant& Param);
void kxSetVariable(TObject* Component, const String& Name, const Variant& Value);
void kxSetVariableObject(TObject* Component, const String& Name, TObject* Obj);

// ---- per-field settings lists
//
// One line per field, in the order the owner keeps them (TAB is character 9):
//   PictureMasks  FieldName TAB Mask TAB AutoFill TAB UsePictureMask
//   RegexMasks    FieldName TAB Regex TAB CaseSensitive TAB ErrorMsg
//   ControlType   FieldName;ControlType;Parameters
//   Selected      FieldName TAB DisplayWidth TAB DisplayLabel [TAB ...]
// PictureMasks, RegexMasks and Selected match the field name without regard
// to ASCII case and take the first matching line; ControlType matches it
// exactly and takes the last. Flags are "T" for true; anything else, an
// empty part included, is false. A missing line means no mask (AutoFill and
// UsePictureMask true), no expression (CaseSensitive true), no control type.

// The component whose PictureMasks apply to Control: its dataset (DataSet,
// or the dataset of Control's DataSource when nil) when Control takes masks
// from the dataset and the dataset publishes PictureMasks; else Control.
TObject* kxGetPictureControl(TObject* Control, TDataSet* DataSet);
// The same for ControlType, with ControlInfoInDataSet.
TObject* kxGetControlTypeControl(TObject* Control, TDataSet* DataSet);

// The field's picture mask settings in Component's PictureMasks. With
// FromTable, a TkxTable's own picture for the field wins over the list.
void kxPictureByField(TObject* Component, const String& FieldName, Boolean FromTable, String& Mask,
                      Boolean& AutoFill, Boolean& UsePictureMask);
void kxRegexByField(TObject* Component, const String& FieldName, String& Regex, Boolean& CaseSensitive,
                    String& ErrorMsg);
// The kind and parameters (at most 255 characters) of the field's
// ControlType line.
void kxDataSet_GetControl(TObject* Component, const String& FieldName, String& ControlType, String& Parameters);
// A TkxTable's own picture for one of its fields ("GetDBPicture"); empty for
// any other dataset.
String kxPdxPictureMask(TObject* DataSet, const String& FieldName);
// The first line of a Selected list for the field.
Boolean kxFindSelected(TStrings* List, const String& FieldName, Integer& Index);

// Writers; each changes only the list of the component given, and nothing
// when it publishes none. The Take flags say which values come from the
// arguments; the others are kept from the field's line. An empty mask
// removes the line.
void kxSetPictureMask(TObject* Component, const String& FieldName, const String& Mask, Boolean AutoFill,
                      Boolean UsePictureMask, Boolean TakeMask, Boolean TakeAutoFill, Boolean TakeUsePictureMask);
// An empty Regex removes the field's line.
void kxSetRegexMasks(TObject* Component, const String& FieldName, const String& Regex, Boolean CaseSensitive,
                     const String& ErrorMsg);
// An empty kind or "field" removes the field's line; a field without a line
// gets one whatever the kind.
void kxDataSet_SetControl(TObject* Component, const String& FieldName, const String& ControlType,
                          const String& Parameters);
// Fills List with a Selected line for every visible field, in field order.
void kxDataSetUpdateSelected(TDataSet* DataSet, TStrings* List);
// Shows the fields a Selected list names, in its order, with its widths and
// labels, and hides the others. Every line is applied; a line whose width is
// not a number (EConvertError) or that has fewer than three parts
// (EListError) still shows its field, and the first such error is raised
// once all lines are applied.
void kxDataSetUpdateFieldProperties(TDataSet* DataSet, TStrings* List);

// Typing support for edits outside the masked-edit family: a key typed at
// the end of the text (the selection reaching the end) is checked against
// Mask, with AutoFill adding the literals that follow. Answers False, Key
// untouched, for control characters, the character 255 and keys typed
// elsewhere; otherwise consumes the key (Key becomes #0): a complete or
// incomplete text is stored with the caret after it, an error beeps and
// leaves the text.
Boolean kxApplyPictureMask(TCustomEdit* Edit, const String& Mask, Boolean AutoFill, Char& Key);
// Whether the edit's text fits Mask completely (an empty text or mask always
// does).
Boolean kxValidPictureValue(TCustomEdit* Edit, const String& Mask);
// Unbinds the edit, lookup combo, combo and rich-edit controls that the
// ControlType list of Control (or of its dataset) names, found by name on
// the nearest frame or form owning Control, and empties that list.
void kxClearControls(TComponent* Control);

// The datasets' check before posting: the first field whose text fails its
// picture mask and that is not read-only gets the focus, OnInvalidValue
// hears of it, and EDatabaseError says which field it is.
void kxValidatePictureFields(TDataSet* DataSet, const TkxInvalidValueEvent& OnInvalidValue);

// Whether Regex matches anywhere in Text (an empty Text always matches). A
// malformed expression raises the platform's regular-expression error.
Boolean RegexMatch(const String& Regex, Boolean IgnoreCase, const String& Text);
// Whether Regex is a well-formed, non-empty-matching expression.
Boolean RegexSyntaxValid(const String& Regex);

// ---- images, image lists and regions. Each routine frees the temporary
// bitmaps and image lists it makes.

// Dest becomes the size of Source and shows its embossed disabled look on
// clBtnFace.
void kxCreateDisabledBitmap(TBitmap* Source, TBitmap* Dest);
// The image at (X, Y) at its own size; disabled, embossed in clBtnHighlight
// and clBtnShadow. Nothing without an image-list handle.
void kxImageListDraw(TCustomImageList* ImageList, Integer Index, TCanvas* Canvas, Integer X, Integer Y, UINT Style,
                     Boolean Enabled);
// The same, but an enabled image lands on an even X (X rounded down).
void kxImageListDrawFixBug(TCustomImageList* ImageList, Integer Index, TCanvas* Canvas, Integer X, Integer Y,
                           UINT Style, Boolean Enabled);
// The image stretched into Rect, clFuchsia transparent.
void kxImageListDrawRect(TCustomImageList* ImageList, Integer Index, TCanvas* Canvas, const TRect& Rect);
// An image-list image centred in Rect at the screen's scaling.
void kxDrawScaledImage(TCanvas* Canvas, TCustomImageList* ImageList, const TRect& Rect, Integer Index,
                       TColor TransparentColor, Boolean HalfSize);
// The first glyph of a strip of NumGlyphs, scaled from DesignPPI to the
// screen and centred in Rect; clNone keys on the strip's top-left pixel.
void kxDrawScaledImage(TCanvas* Canvas, TBitmap* Bitmap, Integer NumGlyphs, const TRect& Rect, Integer DesignPPI,
                       TColor TransparentColor);
// An image-list image enlarged by Factor (from 96 pixels per inch up).
void kxDrawScaledImage2(TCanvas* Canvas, const TRect& Rect, TCustomImageList* ImageList, Integer Index,
                        Double Factor);
void kxResizeBitmap(TBitmap* Bitmap, Integer Width, Integer Height);
// Rebuilds ImageList's 16-pixel images for the screen; Work receives copies
// of the images as they were. Nothing at 96 pixels per inch.
void ResizeImageListImagesforHighDPI(TCustomImageList* ImageList, TCustomImageList* Work, Integer Width,
                                     Integer Height);
// Each pixel equal to an old colour takes the new colour of the same place
// (the first match wins); with Reverse old colour 255 - l is compared. The
// lists must have the same length, and 256 entries with Reverse
// (EInvalidOperation otherwise).
void kxReplaceColors(TBitmap* Bitmap, const std::vector<TColor>& OldColors, const std::vector<TColor>& NewColors,
                     Boolean Reverse);
// Every pixel of a 24-bit bitmap becomes the gray (R + G + B) div 3; other
// formats raise Exception and leave the bitmap as it was.
void kxConvertToGray(TBitmap* Bitmap);
// Recolours the gray pixels of every image whose index is not excluded.
void kxConvertToGrayScale(TCustomImageList* ImageList, const std::vector<Integer>& ExcludedIndexes,
                          TColor FromColor, TColor ToColor);
// An anti-aliased ring into an 8-bit bitmap (one byte a pixel).
void kxDrawCircle(TBitmap* Bitmap, Double CenterX, Double CenterY, Double Radius, Double LineWidth, Double Feather);
// The region of all pixels whose colour differs from TransparentColor (-1:
// the top-left pixel's). Null for an empty image or one made only of the
// transparent colour. The caller owns the region.
HRGN kxRegionFromBitmap(TkxBitmap* Bitmap, TColor TransparentColor);

} // namespace velmora

// The pack's toolbox: small shared helpers, pixel scaling, and access by
// name. The pack's controls never link the dataset classes of its dataset
// packages, nor most of each other's classes: they test classes by name up
// the parent chain, read and write published properties by name, and call a
// dataset's optional services through its published methods (the variable
// protocol). A missing property or method yields the default value each
// routine names; none raises for it.
#pragma once

#include "foundation/kxtypes.h"
#include "platform/controls/buttons.h"
#include "platform/controls/controltypes.h"
#include "platform/graphics/styles.h"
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
class TCustomForm;
class TList;
class TMenu;
class TkxController;
class TPopupMenu;
class TCustomRichEdit;
class TStream;
class TWinControl;
class TCustomEdit;
class TDataSet;
class TField;
class TDataSource;
class TIndexDef;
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
// A control painting itself highlighted in Grid's current cell lets the
// grid's OnCalcCellColors (Sender the grid, an empty draw state, Highlight
// true) adjust Canvas's font and brush; nothing when the grid has none.
void kxFireGridCalcCellColors(TObject* Grid, TField* Field, TCanvas* Canvas);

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
// Makes a record holding KeyValue in LookupField current (kxFindMatch from
// the first record, without Locate), unless the current record already holds
// it: exactly when CaseSensitive, ignoring ASCII case otherwise, whatever
// the match type. A field the dataset lacks raises the field-not-found error.
// ---- lookup fields
//
// LookupFields line: field;database;table;display;index name[;index
// fields...;flag]; flag "N" opens and compares the table by its name before
// the first ".". LookupLinks line (same index): master;lookup pairs, 1 to 6.

// The dataset's list of lookup tables (variable "LookupTables") for the
// pack's table, query, QBE and stored procedure; nil for any other class.
TList* kxGetLookupTables(TDataSet* DataSet);
// Fills every lookup field of the current record, opening a lookup table
// of class TkxTable per distinct table and link line. A table that cannot
// be opened, or a master field the dataset lacks, leaves that field empty
// and the other lines go on.
void kxDataSetDoOnCalcFields(TDataSet* DataSet, TStrings* LookupFields, TStrings* LookupLinks, TList* LookupTables);
// Positions LookupTable on the record the current record of DataSet points
// to; Links is a LookupLinks line split at ";".
Boolean kxDoLookupTable(TDataSet* LookupTable, TDataSet* DataSet, const std::vector<String>& Links);
// The variable "KXFINDKEY" with Values as start values.
Boolean kxFindKey(TObject* LookupTable, const std::vector<String>& Values);
Boolean kxDataSetSyncLookupTable(TDataSet* DataSet, TDataSet* LookupTable, const String& FieldName,
                                 String& MasterField);
// Positions the lookup table of a lookup field on the record every key
// field of its link matches; DisplayField becomes the table's display
// field, KeyText the first master value. False (DisplayField = Field) when
// the dataset has no lookup table for the field.
Boolean kxDataSetLookupDisplayField(TField* Field, String& KeyText, TField*& DisplayField);
// The field whose value a record filter compares for a lookup field (the
// platform's or one of the pack's calculated ones), with the lookup table
// positioned for the record being filtered; nil when none or while another
// such positioning is in progress.
TField* kxDataSet_GetFilterLookupField(TDataSet* DataSet, TField* Field, const TkxFilterFieldMethod& FilterFieldMethod);
String kxDataSetGetLinks(TObject* DataSet, const String& FieldName);
String kxDataSetGetDisplayField(TObject* DataSet, const String& FieldName);
void kxDataSet_SetLookupLink(TObject* DataSet, const String& FieldName, const String& DatabaseName,
                             const String& TableName, const String& DisplayField, const String& IndexFields,
                             const String& Links, Char Flag);
void kxDataSetRemoveObsolete(TComponent* Component, TStrings* List1, TStrings* List2, TStrings* List3);
Boolean kxisNonPhysicalField(TField* Field);
Boolean kxisNonBDEField(TField* Field);

Boolean kxDataSetFindRecord(TDataSet* DataSet, const String& KeyValue, const String& LookupField,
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

// ---- controls painted into a host's cells
//
// A grid or the data inspector has a hosted control paint a copy of itself
// into the cell: csPaintCopy is in the control's state for that time. Each
// parent test answers False for a control without a parent.

Boolean kxInPaintCopyState(TControlState ControlState);
// The parent descends from TCustomGrid (any grid).
Boolean IsInGrid(TControl* Control);
Boolean IsInGridPaint(TControl* Control);
// The parent descends from the pack's grid engine.
Boolean IsInkxGridPaint(TControl* Control);
// The parent descends from the data inspector.
Boolean IsInkxObjectView(TControl* Control);
Boolean IsInkxObjectViewPaint(TControl* Control);

// ---- combo button faces and focus

// The "..." face: a raised edge (unless NoEdge; flat while pressed outside
// a paint copy; filled unless Transparent), then three black squares of a
// side an eighth of the width, one pixel right and down while pressed.
// Enabled does not change the drawing.
void kxDrawEllipsis(TCanvas* Canvas, const TRect& Rect, TButtonState State, Boolean Enabled, Boolean NoEdge,
                    Boolean Transparent, TControlState ControlState);
// The same edge, then Bitmap's pixels of Rect copied to the canvas at Rect.
void kxDrawGlyph(TBitmap* Bitmap, TCanvas* Canvas, const TRect& Rect, TButtonState State, Boolean Enabled,
                 Boolean NoEdge, Boolean Transparent, TControlState ControlState);
// The system's combo-box arrow: inactive when disabled, pushed and flat
// while not up outside a paint copy.
void kxDrawDropDownArrow(TCanvas* Canvas, const TRect& Rect, TButtonState State, Boolean Enabled,
                         TControlState ControlState);
// A highlight-coloured outline with the system focus rectangle in it; the
// canvas's brush style, pen colour and text colour come back as they were.
void kxDrawFocusRect(TCanvas* Canvas, const TRect& Rect);
// Whether Rect holds only one line of text drawn with Flags.
Boolean kxIsSingleLineEdit(HDC DC, const TRect& Rect, UINT Flags);

// ---- keyboard and mouse

// Posts Key down and up to Window with Key and ShiftKey marked pressed in
// the thread's keyboard state while posting; the state is restored.
void kxPlayKeystroke(HWND Window, Word Key, Word ShiftKey);
// Clears the Alt key in the thread's keyboard state.
void kxClearAltChar();
// Ends a left-button press the active form (or its first windowed child in
// that state) still believes in, by posting it a button-up.
void kxFixMouseDown();
// Always False.
Boolean kxMemAvail(Integer Size);

// ---- owners, lists and fields

// The first form up the owner chain from Component itself; nil when none.
TCustomForm* kxGetOwnerForm(TComponent* Component);
// The first frame or form up the owner chain.
TWinControl* kxGetOwnerFrameOrForm(TComponent* Component);
// The first line equal to Text (kxEqualStr); -1 when none (also for nil).
Integer kxGetListIndex(TStrings* Strings, const String& Text);
// The field whose display label equals Title, "~" read as a blank in both.
String kxGetFieldNameFromTitle(TDataSet* DataSet, const String& Title);
// The ControlType kinds that name an edit-style control of the form.
Boolean isKXEditControl(const String& Kind);
// Whether Field's ControlType line (of Owner, or of the dataset when Owner
// takes its control information from there) names an edit-style control
// of Form; the windowed control found by that name comes back in Control.
Boolean kxIsCustomEditCell(TComponent* Owner, TComponent* Form, TField* Field, TWinControl*& Control);
// Whether a blob field holds rich text: its dataset's ControlType says so,
// or, with CheckContent, its value starts with "{\rtf".
Boolean kxIsRichEditField(TField* Field, Boolean CheckContent);
// The plain text of an RTF text (a text that is no RTF comes back as it
// is), read by a hidden rich edit: the pack's TkxDBRichEdit, found by its
// class name, else the platform's TRichEdit. The rich edit and the stream
// are kept in the caller's variables and reused by the next call; a new rich
// edit is owned by Parent (its window sits on Parent when that is a windowed
// control), the stream by the caller.
String RichEditTextToPlainText(TComponent* Parent, const String& Text, TCustomRichEdit*& RichEdit, TStream*& Stream);
// The same in place on a zero-terminated buffer: the whole RTF text up to
// its terminator is read; at most Size characters, the terminator included,
// are written back (nothing for a Size of 0 or less), and Size becomes the
// length of the plain text written.
void RichEditTextToPlainText(TComponent* Parent, Char* Buffer, Integer& Size, TCustomRichEdit*& RichEdit,
                             TStream*& Stream);

// ---- system versions

Boolean IsVista();
// comctl32.dll's file version (major in the high word), read once; 0 while
// it cannot be read.
Cardinal kxGetComCtlVersion();
Boolean IsVistaComCtrlVersion();
// Whether vcldb40.bpl has no version resource or is at least x.x.5.104.
Boolean UpdatedVCL4Version();

// ---- theme and style tests, themed text

// The design state of the control's parent form (at any level), or of the
// control itself when it has none.
Boolean kxIsDesigning(TComponent* Control);
// The text colour of the normal (disabled) edit element while the style is
// enabled; False when it is not or gives none.
Boolean kxGetThemedTextColor(TColor& Color);
Boolean kxGetThemedDisabledTextColor(TColor& Color);
// The element's text in its own colour while the style is enabled, else
// the system's DrawText in the DC's colours.
void kxDrawThemedText(TCanvas* Canvas, const String& Text, TRect& Rect, TThemedEdit Element, UINT Flags);
void kxDrawThemedTitleText(TCanvas* Canvas, const String& Text, TRect& Rect, UINT Flags);
// The pack's writer of cell and edit texts: Text in Rect at (DX, DY) from
// its corner, aligned, on the canvas brush unless wtoTransparent, in the
// canvas font colour, or in the custom style's element colour while one is
// active (not with wtoDisableThemes). Word wrap only where the rectangle
// holds more than one line and no ellipsis is asked for.
void kxWriteTextLinesT(TCanvas* Canvas, const TRect& Rect, Integer DX, Integer DY, const String& Text,
                       TAlignment Alignment, TkxWriteTextOptions Options);
// The size of CR LF separated lines: the widest line, and the heights plus
// LineSpacing between lines. With Width, each line is measured wrapped to it.
TSize kxMultiLineTextSize(TCanvas* Canvas, const String& Text, Integer LineSpacing, Integer Width, UINT Flags);
// The height DrawTextEx computes for Text in a rectangle Width wide.
Integer kxLineHeight(TCanvas* Canvas, UINT Flags, Integer Width, const String& Text);
// The caption without accelerator marks; "&&" stays as one "&".
String kxStripAmpersands(const String& Caption);

// ---- backgrounds in the style's look

// The push-button element (pressed, hot or normal) over Rect grown by 3.
void kxFillEditThemeBackground(Boolean Pressed, Boolean Hot, const TRect& Rect, TCanvas* Canvas);
// The combo-box background element over Rect grown by 3.
void kxFillEditThemeBackgroundDefault(const TRect& Rect, TCanvas* Canvas);
// The tab element over Rect grown by 3, clipped to Rect.
void kxFillTabThemeBackgroundDefault(const TRect& Rect, TCanvas* Canvas, Boolean Selected);
// The selected (fixed) grid cell: the style's grid colour, the element over
// it, its text colour in the canvas font and a clear brush for the text
// that follows. Without a rectangle, the control's client rectangle.
void kxPaintActiveGridCellBackgroundColor(TControl* Control, TCanvas* Canvas, const TRect& Rect);
void kxPaintActiveGridCellBackgroundColor(TControl* Control, TCanvas* Canvas);
void kxPaintFixedGridCellBackgroundColor(TControl* Control, TCanvas* Canvas, const TRect& Rect);
void kxPaintFixedGridCellBackgroundColor(TControl* Control, TCanvas* Canvas);
// Rect in the normal grid cell's fill colour, or in the brush's colour when
// the style gives none.
void kxPaintGridCellBackgroundColor(TControl* Control, TCanvas* Canvas, const TRect& Rect);

// ---- geometry and small values

Integer kxRectWidth(const TRect& Rect);
Integer kxRectHeight(const TRect& Rect);
TSize kxSize(Integer Width, Integer Height);
Integer kxlimit(Integer Value, Integer Low, Integer High);
Integer kxThisThat(Boolean Condition, Integer First, Integer Second);
void kxAdjustFlag(Boolean Set, UINT& Flags, UINT Mask);
// Shift 1, Ctrl 2, Alt 4.
Integer kxGetEventShift(TShiftState Shift);
// The four bytes of the colour, system colours resolved.
void kxColorToByteValues(TColor Color, Byte& HighByte, Byte& Blue, Byte& Green, Byte& Red);
// Each channel plus Amount, or, with Percent, Amount per cent of the way to
// white (Amount > 0) or black; clamped to 0..255.
TColor kxModifyColor(TColor Color, Integer Amount, Boolean Percent);
TPoint kxGetCursorPos();
// A new one-pixel checkerboard brush; the caller deletes it.
HBRUSH kxGetDitherBrush();
// Places text and glyph of the sizes around Centre for the layout; either
// result rectangle may be nil.
void kxCalcButtonLayout(TPoint Centre, TRect* TextRect, TRect* GlyphRect, TSize TextSize, TSize GlyphSize,
                        TButtonLayout Layout, Integer Spacing);

// ---- windows and controls

// Removes WS_CLIPCHILDREN from the control's window (nothing without one).
void kxDisableParentClipping(TWinControl* Control);
// Whether a windowed child shows its window with its top-left point outside
// the control's client area (as a dropped-down list does).
Boolean kxHaveVisibleChild(TWinControl* Control);
// Invalidates the control's bounds on its parent's window.
void kxParentInvalidate(TControl* Control, Boolean Erase);
// Invalidates the window and every window inside it, without erasing.
void kxInvalidateChildren(HWND Wnd);
// kxInvalidateChildren on every window inside Parent that overlaps Wnd on
// the screen.
void kxInvalidateOverlappedWindows(HWND Parent, HWND Wnd);
// Every other pixel from P1 towards P2 in the canvas pen.
void kxDottedLine(TCanvas* Canvas, TPoint P1, TPoint P2);
// Puts HTMLText as an "HTML Format" fragment and PlainText as Unicode text
// on the clipboard, which the caller has opened (and emptied); empty texts
// are skipped.
void kxcopyToClipBoard(const String& PlainText, const String& HTMLText);
// A popup menu owned by Owner with Menu's images and a copy of each of its
// top-level items (caption, image, enabled, click, tag).
TPopupMenu* kxCloneMenu(TMenu* Menu, TComponent* Owner);

// ---- the controller

// The list Component publishes as ControlList; nil for a nil component or
// one without that property.
TList* kxGetControlList(TComponent* Component);
// The registration step of every control's Controller setter: Control hears
// when NewController goes, leaves the former controller's list and joins
// the new one's (once).
void kxUpdateController(TkxController*& ControllerRef, TkxController* NewController, TComponent* Control);

// ---- value validity for a field type
//
// Groups: integer (ftSmallint, ftInteger, ftWord, ftAutoInc), float
// (ftFloat, ftCurrency, ftBCD, ftFMTBcd, ftSingle), ftDate, ftTime, and
// date-time (ftDateTime, ftTimeStamp). Every other type passes.

Boolean kxIsValidValue(TFieldType DataType, const String& Text);
Boolean kxFieldIsValidValue(TField* Field, const String& Text);
// As kxFieldIsValidValue, but an empty text fails for the typed groups and a
// nil field always fails.
Boolean kxFieldIsValidLocateValue(TField* Field, const String& Text);
// Converts Text (trailing blanks stripped) with the platform's conversion
// for the type, so that an invalid text raises its EConvertError.
void kxIsValidValue2(TFieldType DataType, const String& Text);

// ---- index information
//
// Read through the dataset's published IndexName, IndexFieldNames,
// IndexDefs and MasterFields; a dataset without them answers the defaults.

String kxGetIndexName(TObject* DataSet);
void kxSetIndexName(TObject* DataSet, const String& Name);
// IndexFieldNames without square brackets.
String kxGetIndexFieldNames(TObject* DataSet);
// The definition the dataset's order uses: with IndexFieldNames, the first
// ascending one whose fields begin with them; else the one named IndexName.
Boolean kxDataSetActiveIndexDef(TDataSet* DataSet, TIndexDef*& IndexDef);
String kxGetIndexFieldName(TDataSet* DataSet);
Integer kxGetIndexFieldCount(TDataSet* DataSet);
// The field of the I-th (0-based) name of the active definition.
TField* kxGetIndexFields(TDataSet* DataSet, Integer I);
// Position of FieldName in the active index of a TkxTable with index
// fields; 0 for an empty name, -1 otherwise.
Integer kxGetSearchIndex(TDataSet* DataSet, const String& FieldName);
Boolean kxDataSetIsCaseSensitiveIndex(TDataSet* DataSet);
Boolean kxDataSetIsDescendingIndex(TDataSet* DataSet);
// Whether the active index's case sensitivity is CaseSensitive (the field
// name takes no part); the overload also answers IndexName.
Boolean kxDataSetIsValidIndexField(TDataSet* DataSet, const String& FieldName, Boolean CaseSensitive);
Boolean kxDataSetIsValidIndexField(TDataSet* DataSet, const String& FieldName, Boolean CaseSensitive,
                                   String& IndexName);
// An ascending (or descending) definition on exactly Fields, else one that
// begins with them; nil when none.
TIndexDef* kxGetIndexForFields(TDataSet* DataSet, const String& Fields, Boolean CaseInsensitive, Boolean Ascending);
Boolean kxHasIndex(TDataSet* DataSet);
Boolean kxIsTableQuery(TDataSet* DataSet);
// Client datasets, and ADO tables and datasets with a client-side cursor.
Boolean kxIsClientCursor(TDataSet* DataSet);

// ---- index switching and searching

// Selects an index on Fields; a client cursor without one sorts on them.
void kxSetTableIndex(TDataSet* DataSet, const String& Fields);
// Sorts on one field (after the master fields of a detail dataset), through
// a fitting index when there is one.
void kxDataSetSort(TDataSet* DataSet, const String& FieldName, Boolean Descending, Boolean CreateIndex);
void kxSetToIndexContainingField(TDataSet* DataSet, const String& FieldName);
// The nearest-key search of a search box on a table's active index:
// narrowed ranges, range synchronisation or Locate; answers whether the
// record reached matches Value.
Boolean kxTableFindNearest(TDataSet* DataSet, const String& Value, Integer FieldIndex);
// Switches a table to IndexDef, keeping the current key in view on a table
// synchronised by ranges.
void kxTableChangeIndex(TDataSet* DataSet, TIndexDef* IndexDef);

} // namespace velmora

// The pack's rich edit and the ruler above it.
//
// TkxCustomRichEdit is the platform's rich edit with the pack's services on
// top: it keeps its text in the form file as one RTF block ("RichEditVersion"
// and "Data"), loads RTF and text of any encoding through a stream loader of
// its own, keeps its text, selection and formats across a new window, zooms,
// leaves a gutter left of the text and lays lines out at the window's or the
// printer's width. TkxDBRichEdit is its published, data-aware face: it shows
// and edits the RTF or plain text of memo, wide-memo, BLOB and string fields,
// writes it back when the record is posted, paints copies of itself into grid
// cells and hands navigation keys to a grid parent.
//
// The ruler panel above a rich edit is TkxRulerPanel (kxruler.h).
#pragma once

#include "foundation/kxtypes.h"
#include "platform/classes/filer.h"
#include "platform/controls/panels.h"
#include "platform/automation/dispatch.h"
#include "platform/automation/oleobject.h"
#include "platform/richtext/richedit.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/variant.h"

#include <memory>

namespace velmora {

class TBasicAction;
class TCanvas;
class TControlCanvas;
class TDataSource;
class TFindDialog;
class TFontDialog;
class TGraphic;
class TMenuItem;
class TReplaceDialog;
class IRichEditOle;
class IRichEditOleCallback;
class TBitmap;
class TField;
class TFieldDataLink;
class TFont;
class TForm;
class TList;
class TPopupMenu;
class TSpeedButton;
class TkxController;
class TkxCustomRichEdit;
class TkxDBRichEdit;
class TMonitorThread;
class TkxEditFrame;

VELMORA_ENUM(TkxRTFSaveFormat, kxrsfRTF, kxrsfPlainText, kxrsfPlainTextUnicode);
VELMORA_ENUM(TkxMeasurementUnits, muInches, muCentimeters);
VELMORA_ENUM(TkxRichEditWidth, rewWindowSize, rewPrinterSize);
VELMORA_ENUM(TkxRichEditCopyMethod, recmByMemory, recmByTempFile);
VELMORA_ENUM(TkxRichEditOleOption, reoAdjustPopupMenu, reoDisableOLE);
using TkxRichEditOleOptions = TSet<TkxRichEditOleOption>;
VELMORA_ENUM(TkxRichEditPopupOption, rpoPopupEdit, rpoPopupCut, rpoPopupCopy, rpoPopupPaste, rpoPopupBold,
             rpoPopupItalic, rpoPopupUnderline, rpoPopupFont, rpoPopupBullet, rpoPopupParagraph, rpoPopupTabs,
             rpoPopupFind, rpoPopupReplace, rpoPopupInsertObject, rpoPopupMSWordSpellCheck);
using TkxRichEditPopupOptions = TSet<TkxRichEditPopupOption>;
VELMORA_ENUM(TkxRichEditOption, reoShowLoad, reoShowSaveAs, reoShowSaveExit, reoShowPrint, reoShowPrintPreview,
             reoShowPageSetup, reoShowFormatBar, reoShowToolBar, reoShowStatusBar, reoShowHints, reoShowRuler,
             reoShowInsertObject, reoCloseOnEscape, reoFlatButtons, reoShowSpellCheck, reoShowMainMenuIcons,
             reoShowJustifyButton, reoUseBackColor, reoNoConfirmation, reoShowZoomCombo, reoShowHorzScroll);
using TkxRichEditOptions = TSet<TkxRichEditOption>;
VELMORA_ENUM(TkxRichEditParaOption, rpoAlignment, rpoBullet, rpoLeftIndent, rpoRightIndent, rpoFirstLineIndent,
             rpoTabs, rpoSpaceBefore, rpoSpaceAfter, rpoLineSpacing);
using TkxRichEditParaOptions = TSet<TkxRichEditParaOption>;
// In the order of the control's numbering codes 0 to 7.
VELMORA_ENUM(TkxRichEditNumberingLetter, renNone, renBullet, renArabic, renLowercaseLetter, renUppercaseLetter,
             renLowercaseRoman, renUppercaseRoman, renCharacterSequence);
// The control's selection-type bits 1, 2, 4 and 8, in that order.
VELMORA_ENUM(TkxRichSelectionTypes, kxstText, kxstObject, kxstMultiChar, kxstMultiObject);
using TkxRichSelectionType = TSet<TkxRichSelectionTypes>;
// The extended paragraph and character formats; a control of version 1
// uses only the basic paragraph format at the start of the record.
using TkxParaFormat2 = TParaFormat2;
using TkxCharFormat2 = TCharFormat2;

using TkxURLOpenEvent = std::function<void(TkxCustomRichEdit* Sender, const String& URLLink, Boolean& UseDefault)>;
using TkxOnRichEditDlgEvent = std::function<void(TForm* Form)>;
using TkxRTFNotifyEvent = std::function<void(TForm* Form, TkxCustomRichEdit* RichEdit, Boolean& DoDefault)>;
using TkxRTFDrawHeaderFooter =
    std::function<void(TkxCustomRichEdit* Sender, TRect DrawRect, Integer PageNumber, String& LeftText,
                       String& CenterText, String& RightText, Boolean& DoDefault)>;

// The margins of a printed page, in the control's MeasurementUnits.
class TkxPrintMargins : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxPrintMargins, TPersistent)
public:
    TkxPrintMargins() = default;
    void Assign(TPersistent* Source) override;

    Double GetTop() const { return FTop; }
    void SetTop(Double Value) { FTop = Value; }
    Double GetBottom() const { return FBottom; }
    void SetBottom(Double Value) { FBottom = Value; }
    Double GetLeft() const { return FLeft; }
    void SetLeft(Double Value) { FLeft = Value; }
    Double GetRight() const { return FRight; }
    void SetRight(Double Value) { FRight = Value; }

private:
    Double FTop = 1, FBottom = 1, FLeft = 1, FRight = 1;
};

// The three texts of a printed header or footer, their font and the line
// that may separate them from the page's text.
class TkxRTFHeaderFooter : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxRTFHeaderFooter, TPersistent)
public:
    TkxRTFHeaderFooter();
    ~TkxRTFHeaderFooter() override;
    void Assign(TPersistent* Source) override;

    Double GetVertMargin() const { return FVertMargin; }
    void SetVertMargin(Double Value) { FVertMargin = Value; }
    const String& GetLeftText() const { return FLeftText; }
    void SetLeftText(const String& Value) { FLeftText = Value; }
    const String& GetCenterText() const { return FCenterText; }
    void SetCenterText(const String& Value) { FCenterText = Value; }
    const String& GetRightText() const { return FRightText; }
    void SetRightText(const String& Value) { FRightText = Value; }
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value);
    Boolean GetLineSeparator() const { return FLineSeparator; }
    void SetLineSeparator(Boolean Value) { FLineSeparator = Value; }

private:
    Double FVertMargin = 0.5;
    String FLeftText, FCenterText, FRightText;
    std::unique_ptr<TFont> FFont;
    Boolean FLineSeparator = false;
};

// A memory stream of the rich edit's own: the text kept while its window is
// made again.
class TkxRichMemoryStream : public TMemoryStream {
    VELMORA_CLASS(TkxRichMemoryStream, TMemoryStream)
public:
    TkxRichMemoryStream() = default;
};

// The lines of a TkxCustomRichEdit: its paragraphs, whole however long;
// loading a rich control goes through the control's own stream loader.
class TkxRichEditStrings : public TStrings {
    VELMORA_CLASS(TkxRichEditStrings, TStrings)
public:
    explicit TkxRichEditStrings(TkxCustomRichEdit* ARichEdit) : RichEdit(ARichEdit) {}
    ~TkxRichEditStrings() override;

    String Get(Integer Index) const override;
    Integer GetCount() const override;
    void Put(Integer Index, const String& S) override;
    void Insert(Integer Index, const String& S) override;
    void Delete(Integer Index) override;
    void Clear() override;
    void AddStrings(TStrings* Strings) override;
    void SetTextStr(const String& Value) override;
    using TStrings::LoadFromFile;
    using TStrings::LoadFromStream;
    using TStrings::SaveToFile;
    using TStrings::SaveToStream;
    void LoadFromFile(const String& FileName, TEncoding* Encoding) override;
    void LoadFromStream(TStream* Stream, TEncoding* Encoding) override;
    void SaveToFile(const String& FileName, TEncoding* Encoding) override;
    void SaveToStream(TStream* Stream, TEncoding* Encoding) override;

    TkxCustomRichEdit* RichEdit;

protected:
    void SetUpdateState(Boolean Updating) override;

private:
    Boolean UsePlatformLines() const;
};

// A conversion through a text converter failed: the converter's message and
// its conversion code (FErrorCode).
class EkxRTFError : public Exception {
public:
    // The third number is not used (callers pass 0).
    EkxRTFError(const String& Msg, Integer ErrorCode, Integer /*Unused*/)
        : Exception(Msg), FErrorCode(ErrorCode) {}
    Integer FErrorCode;
};

class TkxCustomRichEdit : public TCustomRichEdit {
    VELMORA_CLASS_PUBLISHED(TkxCustomRichEdit, TCustomRichEdit)
    VELMORA_MESSAGE_MAP(TkxCustomRichEdit)
public:
    explicit TkxCustomRichEdit(TComponent* AOwner);
    ~TkxCustomRichEdit() override;

    // ---- the virtual operations of the rich-edit family, in slot order.
    // Those whose behaviour belongs to the editor window, printing, OLE,
    // find and replace and the word processor do nothing here yet (their
    // Boolean answers are False).
    // Prints the whole text as one job named Caption on the current
    // printer, page by page with the print header and footer, within the
    // page range of Patch 8 and 9 (reset to 0 afterwards). A failure aborts
    // the job (no file) and passes on; a silent abort from the header event
    // skips that page, from the footer event leaves that footer out.
    virtual void Print(const String& Caption);
    virtual void ClearSelectedBackgroundColor();
    // The platform's read-only state here; the data-aware control's own.
    virtual Boolean GetReadOnly();
    virtual void BeginEditing() {}
    virtual void UpdateField() {}
    virtual Boolean IsMemoLoaded() { return true; }
    virtual TField* GetField() { return nullptr; }
    virtual void DoURLOpen(const String& URLLink, Boolean& UseDefault);
    // Streams the rest of Stream into the control: the whole text, or only
    // the selection with SelectionOnly. RTF (also after a byte-order mark)
    // is read as RTF; anything else as text in the encoding its byte-order
    // mark names, else as UTF-8 when it is valid UTF-8, else in the ANSI
    // code page. Line ends become CR LF. RTF the control cannot read is read
    // again as text. NumPackets is not used. Raises EOutOfResources when
    // nothing could be loaded.
    virtual void LoadPacketsFromStream(TStream* Stream, Boolean SelectionOnly, Integer NumPackets);
    virtual Boolean isTransparentEffective();
    virtual void LoadMemo() {}
    virtual void CreatePopup();
    virtual void CreateRuntimeComponents();
    // The selection replaced by S.
    virtual void SetSelText(const String& S);
    // The first match of S in Start .. Start + Length, searching down (After)
    // or up (Before) with whole word and case as Options say; -1 for none.
    virtual Integer FindTextAfter(const String& S, Integer Start, Integer Length, TSearchTypes Options);
    virtual Integer FindTextBefore(const String& S, Integer Start, Integer Length, TSearchTypes Options);
    virtual Boolean InsertObjectDialog();
    virtual Boolean ObjectPropertiesDialog();
    // The editor window, modally; True when the user confirmed.
    virtual Boolean Execute();
    virtual void ExecuteFindDialog();
    virtual void ExecuteReplaceDialog();
    virtual void ExecuteFontDialog();
    virtual void ExecuteParagraphDialog();
    virtual void ExecuteTabDialog();
    virtual void FindNextMatch();
    virtual void FindReplace();
    // Replaces the first match of SearchText from the selection on.
    virtual Boolean FindReplaceText(const String& SearchText, const String& ReplaceText, TSearchTypes Options);
    virtual void DoInitDialog(TForm* Form);
    virtual void DoCloseDialog(TForm* Form);
    virtual void DoCreateDialog(TForm* Form);
    // ---- the word processor (kxriched_word.cpp)
    // Fires OnSpellCheck when assigned; True. The spell-check package's
    // control has the word processor check the text.
    virtual Boolean MSWordSpellChecker();
    // Prints the text through the word processor, inside the template
    // TemplateFileName when one is named. False, with a message, when it
    // did not print: no word processor, no temporary file, or a command
    // that failed.
    virtual Boolean MSWordPrintDocument(const String& TemplateFileName);
    // A monitor that keeps the word processor's window of TempFileName off
    // screen (none while Patch 7 is on); the stop request is safe however
    // the monitor ended, and asked twice.
    void StartMSWordMonitoring(const String& TempFileName);
    void StopMSWordMonitoring();
    virtual void DoPrintHeader(TRect DrawRect, Integer PageNumber, String& LeftText, String& CenterText,
                               String& RightText, Boolean& DoDefault);
    virtual void DoPrintFooter(TRect DrawRect, Integer PageNumber, String& LeftText, String& CenterText,
                               String& RightText, Boolean& DoDefault);

    // ---- lines, loading and copying
    TStrings* GetLines() const;
    void SetLines(TStrings* Value);
    // The platform's own line list of the control.
    TStrings* ILines() const { return TCustomRichEdit::GetLines(); }
    String GetSelText();
    // Reads FileName through the registered import converter of the format
    // class Format (matched with case) and loads the result; writes the
    // text to FileName through the export converter. No converter of the
    // class: nothing happens. A failed conversion raises EkxRTFError and
    // leaves the text as it was.
    void Import(const String& Format, const String& FileName);
    void Export(const String& Format, const String& FileName);
    // The whole content of Field's BLOB (rich text unless the control is
    // plain text), without change notifications.
    void CopyRichEditFromBlob(TField* Field);
    // Copies the control's content into Target: through a temporary file
    // or memory (RichEditCopyMethod). No temporary file: the message
    // "Fail to create temporary file." and no copy.
    void CopyRichEditTo(TCustomRichEdit* Target);
    void CopyRichEdittoBlob(TField* Field);
    // Source's rich text at the end of the control's text.
    void AppendRichEditFrom(TCustomRichEdit* Source);

    // ---- paragraph format
    void GetParaFormat(TkxParaFormat2& Format);
    void GetParaIndent(Integer& LeftIndent, Integer& RightIndent, Integer& FirstIndent);
    void SetParaFormat(TkxRichEditParaOptions Options, const String& Alignment, Boolean BulletStyle,
                       Integer LeftIndent, Integer RightIndent, Integer FirstLineIndent, Integer TabCount,
                       const Integer* TabArray, Integer SpaceBefore, Integer SpaceAfter, Integer LineSpacing,
                       Integer LineSpacingRule);
    void SetBullet(Boolean Value);
    void SetNumbering(TkxRichEditNumberingLetter Value);
    TkxRichEditNumberingLetter GetNumbering();
    // Twips; 0 is unset.
    void SetBulletIndent(Integer Value);
    Integer GetBulletIndent() const { return FBulletIndent; }
    void SetNumberingStyle(Word Value);
    Word GetNumberingStyle() const { return FNumberingStyle; }
    // Indents in screen pixels: the first line, the following lines
    // (relative to the first) and the right one.
    Integer GetSelectionIndent();
    void SetSelectionIndent(Integer Pixels);
    Integer GetSelectionHangingIndent();
    void SetSelectionHangingIndent(Integer Pixels);
    Integer GetSelectionRightIndent();
    void SetSelectionRightIndent(Integer Pixels);

    // ---- character format
    // FontColor clNone keeps the selection's colours.
    void SetRichEditFontAttributes(const String& FontName, Integer FontSize, TFontStyles FontStyle, TColor FontColor);
    void SetStyleAttribute(TFontStyle Attr, Boolean AttrOn);
    void SetBold(Boolean Value);
    void SetItalic(Boolean Value);
    void SetUnderline(Boolean Value);
    // -1 first removes every highlight from the selection.
    void SetTextBackgroundColor(TColor BackColor);
    TColor GetTextBackgroundColor();

    // ---- pictures
    void InsertBitmap(TBitmap* Pict);
    void InsertImageFromFile(const String& AFileName);
    void InsertImageFromGraphic(TGraphic* AGraphic);

    // ---- measurement units (one inch is 1440 twips and 2.537 centimetres)
    String FormatUnitStr(Double Value);
    // Snapped down to 1/Intervals of a unit after rounding up from a third
    // of a step; 0 intervals: 20 for centimetres, 8 for inches.
    String RoundedFormatUnitStr(Double Units, Integer Intervals);
    Integer UnitStrToTwips(const String& Str);
    Integer UnitsToTwips(Double Value);
    Double TwipsToUnits(Integer Value);

    // ---- queries and commands
    Boolean CanPaste();
    Boolean CanUndo();
    Boolean CanRedo();
    void Undo();
    void Redo();
    Boolean CanCut();
    Boolean CanFindNext() const { return !LastSearchText.empty(); }
    TkxRichSelectionType GetSelectionType();
    // Searches with FindTextAfter.
    Integer FindText(const String& SearchStr, Integer StartPos, Integer Length, TSearchTypes Options);
    void FindDialog1Find(TObject* Sender);
    void ReplaceDialog1Replace(TObject* Sender);
    void FindDialog1Close(TObject* Sender);

    // ---- the popup menu
    // The control's popup menu, brought up to date with the object at the
    // selection and its verbs (with reoAdjustPopupMenu and OLE).
    TPopupMenu* GetPopupMenu();
    void PopupEditclick(TObject* Sender);
    void PopupCutClick(TObject* Sender);
    void PopupCopyClick(TObject* Sender);
    void PopupPasteClick(TObject* Sender);
    void PopupBoldClick(TObject* Sender);
    void PopupItalicClick(TObject* Sender);
    void PopupUnderlineClick(TObject* Sender);
    void PopupFontClick(TObject* Sender);
    void PopupBulletClick(TObject* Sender);
    void PopupParagraphClick(TObject* Sender);
    void PopupTabsClick(TObject* Sender);
    void PopupFindClick(TObject* Sender);
    void PopupReplaceClick(TObject* Sender);
    void PopupInsertObjectClick(TObject* Sender);
    void PopupSpellCheckClick(TObject* Sender);
    void PopupMenuPopup(TObject* Sender);
    void PopupVerbMenuClick(TObject* Sender);
    void ObjectPropertiesMenuClick(TObject* Sender);

    // ---- embedded objects
    void UpdateVerbs();
    void DestroyVerbs();
    // Runs verb V of the selected object (an index into the verb list when
    // above 0; -65536 the primary verb). Raises EOleError "Invalid Verb" for
    // an index past the list.
    void DoVerb(Integer Verb);
    // The control's OLE interface while a window exists (null with OLE off).
    IRichEditOle* GetRichEditOle() const { return FRichEditOle.Get(); }
    IOleObject* GetOleSelObject() const { return FOleSelObject.Get(); }
    TStringList* GetObjectVerbs() const { return FObjectVerbs.get(); }

    // ---- links and the other windows
    // A link notification of the control (its ENLINK record).
    void URLLinkNotification(TENLink& Link);
    void PrintPreview();
    // The text area of a printed page in twips, relative to the printable
    // area, from PrintMargins.
    TRect GetPrinterRect();
    // The current printer takes the paper PrintPageSize.
    void UpdatePrinter();
    void DblClick() override;

    // ---- layout, zoom and gutter
    // rewPrinterSize only while EditWidth asks for it and a printer is installed.
    TkxRichEditWidth EffectiveEditWidth();
    void SetEditRect();
    Double GetZoomFactor();
    void SetZoomFactor(Double Value);
    void SendZoomFactor(Double Value);
    Boolean StoreZoomFactor() const;
    Integer ZoomPixelsPerInch();
    Integer TwipsToPixels(Integer Twips) const;
    Integer PixelsToTwips(Integer Pixels) const;
    Integer GetEffectiveGutterWidth();
    Integer GetGutterWidth() const { return FGutterWidth; }
    void SetGutterWidth(Integer Value);
    Integer GetRightMargin() const { return FRightMargin; }
    void SetRightMargin(Integer Value);
    void AssignDefaultFont();
    Byte GetCharSetOfFontName(const String& FaceName);

    // ---- form file
    void Loaded() override;
    void ReadState(TReader* Reader) override;
    void ReadData(TStream* Stream);
    void WriteData(TStream* Stream);
    void ReadVersion(TReader* Reader);
    void WriteVersion(TWriter* Writer);

    // ---- RTF
    void SetRtfText(const String& Value);
    String GetRTFText();
    void GetRTFSelection(TStream* Stream);
    void PutRTFSelection(TStream* Stream);

    // ---- properties
    // The version of the control's paragraph and character formats: 1
    // knows only the basic paragraph format (no spacing, no line spacing).
    Integer GetRichEditVersion() const { return FRichEditVersion; }
    void SetRichEditVersion(Integer Value) { FRichEditVersion = Value; }
    Integer GetMSVersion() const { return FMSVersion; }
    void SetMSVersion(Integer Value) { FMSVersion = Value; }
    TkxRTFSaveFormat GetSaveFormat() const { return FSaveFormat; }
    void SetSaveFormat(TkxRTFSaveFormat Value);
    Boolean StoreScrollBars() const;
    Boolean GetAutoURLDetect() const { return FAutoURLDetect; }
    void SetAutoURLDetect(Boolean Value);
    TkxEditFrame* GetFrame() const { return FFrame.get(); }
    void SetFrame(TkxEditFrame* Value);
    Boolean GetHideSelection() const { return FHideSelection; }
    void SetHideSelection(Boolean Value);
    Boolean GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(Boolean Value);
    Boolean GetWantNavigationKeys() const { return FWantNavigationKeys; }
    void SetWantNavigationKeys(Boolean Value) { FWantNavigationKeys = Value; }
    TkxRichEditOleOptions GetOleOptions() const { return FOleOptions; }
    void SetOleOptions(TkxRichEditOleOptions Value);
    TkxRichEditPopupOptions GetPopupOptions() const { return FPopupOptions; }
    void SetPopupOptions(TkxRichEditPopupOptions Value) { FPopupOptions = Value; }
    TkxRichEditOptions GetEditorOptions() const { return FEditorOptions; }
    void SetEditorOptions(TkxRichEditOptions Value) { FEditorOptions = Value; }
    const String& GetEditorCaption() const { return FEditorCaption; }
    void SetEditorCaption(const String& Value) { FEditorCaption = Value; }
    TkxFormPosition* GetEditorPosition() const { return FEditorPosition.get(); }
    void SetEditorPosition(TkxFormPosition* Value);
    TkxMeasurementUnits GetMeasurementUnits() const { return FMeasurementUnits; }
    void SetMeasurementUnits(TkxMeasurementUnits Value) { FMeasurementUnits = Value; }
    TkxRichEditWidth GetEditWidth() const { return FEditWidth; }
    void SetEditWidth(TkxRichEditWidth Value);
    TkxPrintMargins* GetPrintMargins() const { return FPrintMargins.get(); }
    void SetPrintMargins(TkxPrintMargins* Value);
    TkxRTFHeaderFooter* GetPrintHeader() const { return FHeader.get(); }
    void SetPrintHeader(TkxRTFHeaderFooter* Value);
    TkxRTFHeaderFooter* GetPrintFooter() const { return FFooter.get(); }
    void SetPrintFooter(TkxRTFHeaderFooter* Value);
    Integer GetPrintPageSize() const { return FPrintPageSize; }
    // With a parent form in printer-width mode the printer takes the paper
    // at once and the lines are laid out again.
    void SetPrintPageSize(Integer Value);
    const String& GetPrintJobName() const { return FPrintJobName; }
    void SetPrintJobName(const String& Value) { FPrintJobName = Value; }
    const String& GetPrintPreviewCaption() const { return FPrintPreviewCaption; }
    void SetPrintPreviewCaption(const String& Value) { FPrintPreviewCaption = Value; }
    TColor GetHighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor Value) { FHighlightColor = Value; }
    const String& GetTitle() const { return FTitle; }
    void SetTitle(const String& Value) { FTitle = Value; }
    TSpeedButton* GetUserSpeedButton1() const { return FUserSpeedButton1; }
    void SetUserSpeedButton1(TSpeedButton* Value);
    TSpeedButton* GetUserSpeedButton2() const { return FUserSpeedButton2; }
    void SetUserSpeedButton2(TSpeedButton* Value);
    TkxRichEditCopyMethod GetRichEditCopyMethod() const { return FRichEditCopyMethod; }
    void SetRichEditCopyMethod(TkxRichEditCopyMethod Value) { FRichEditCopyMethod = Value; }
    // The window's read-only state (the platform's).
    void SetReadOnly(Boolean Value);

    TkxURLOpenEvent OnURLOpen;
    TkxOnRichEditDlgEvent OnInitDialog;
    TkxOnRichEditDlgEvent OnCloseDialog;
    TkxOnRichEditDlgEvent OnCreateDialog;
    TkxRTFNotifyEvent OnMenuLoadClick;
    TkxRTFNotifyEvent OnMenuPrintClick;
    TkxRTFNotifyEvent OnMenuSaveAsClick;
    TkxRTFNotifyEvent OnMenuSaveAndExitClick;
    TNotifyEvent OnSpellCheck;
    TkxRTFDrawHeaderFooter OnPrintHeader;
    TkxRTFDrawHeaderFooter OnPrintFooter;
    // Public, not published: after every horizontal scroll, and after the
    // gutter changed while there is a window.
    TNotifyEvent OnHorzScroll;
    TNotifyEvent OnGutterWidthChange;

    // Switch Index of Patch is on (equal to True); an Integer entry's value.
    Boolean PatchOn(Integer Index) const;
    Integer PatchInt(Integer Index) const;

    // Behaviour switches, indices 0 to 14 (the data-aware control makes them).
    Variant Patch;
    // The latest monitor of StartMSWordMonitoring; expired once it ended.
    std::weak_ptr<TMonitorThread> MSWordThread;
    // The text kept while the window is made again.
    std::unique_ptr<TkxRichMemoryStream> ReloadStream;
    Boolean UseReloadStream = false;
    // The form file held "Data".
    Boolean NewDataFormat = false;
    // While set, change notifications are ignored by the data-aware control.
    Boolean SkipChange = false;
    Boolean SkipPaint = false;
    Boolean SkipErase = false;
    Boolean InParentChanging = false;
    Boolean BoundMode = false;
    // The screen's vertical resolution when the control was made.
    Integer ScreenPixelsPerInch = 96;
    TColor LastColor = clNone;
    // Message time of the click a grid forwarded; see WndProc.
    Integer ClickTime = 0;
    Integer OldCharPos = -1;
    Integer OldLineCount = -1;
    Integer TotalPages = 0;

    // The editor window's rich edit and the window itself while Execute
    // runs; null otherwise.
    TkxCustomRichEdit* DialogRichEdit = nullptr;
    TForm* RichEditForm = nullptr;
    // The built-in popup menu and its items, in menu order (none while
    // designing).
    TPopupMenu* DefaultPopupMenu = nullptr;
    TMenuItem* PopupEdit = nullptr;
    TMenuItem* PopupSep1 = nullptr;
    TMenuItem* PopupCut = nullptr;
    TMenuItem* PopupCopy = nullptr;
    TMenuItem* PopupPaste = nullptr;
    TMenuItem* PopupSep2 = nullptr;
    TMenuItem* PopupBold = nullptr;
    TMenuItem* PopupItalic = nullptr;
    TMenuItem* PopupUnderline = nullptr;
    TMenuItem* PopupSep3 = nullptr;
    TMenuItem* PopupFont = nullptr;
    TMenuItem* PopupBullet = nullptr;
    TMenuItem* PopupParagraph = nullptr;
    TMenuItem* PopupTabs = nullptr;
    TMenuItem* PopupSep4 = nullptr;
    TMenuItem* PopupFind = nullptr;
    TMenuItem* PopupReplace = nullptr;
    TMenuItem* PopupSep5 = nullptr;
    TMenuItem* PopupInsertObject = nullptr;
    TMenuItem* PopupSpellCheck = nullptr;
    // Set by a mouse press, cleared when the default menu pops up: the OLE
    // callback shows the menu for an object only while it is set.
    Boolean BeforePopup = false;
    // A left press on a link has been seen.
    Boolean URLDetectButtonPressed = false;
    // Find and replace.
    String LastSearchText;
    Integer StartingFindPos = 0;
    Boolean InResetToStart = false;
    Boolean OrigHideSelection = false;
    TFindDialog* GetFindDialog() const { return FFindDialog.get(); }
    TReplaceDialog* GetReplaceDialog() const { return FReplaceDialog.get(); }
    TFontDialog* GetFontDialog() const { return FFontDialog.get(); }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DefineProperties(TFiler* Filer) override;
    void WriteState(TWriter* Writer) override;
    void WndProc(TMessage& Message) override;
    void ScaleForPPI(Integer NewPPI) override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void SelectionChange() override;
    void Resize() override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

    void WMEraseBkgnd(TMessage& Message);
    void WMHScroll(TMessage& Message);
    void WMVScroll(TMessage& Message);
    void WMNCDestroy(TMessage& Message);
    void WMGetDlgCode(TMessage& Message);
    void CMShowingChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CNKeyDown(TMessage& Message);
    void CNChar(TMessage& Message);

    // The parent is a grid (TCustomGrid by class name) and the control is
    // not being designed.
    Boolean InGridParent() const;
    void RepaintFrame();

    std::unique_ptr<TkxRichEditStrings> FLines;
    std::unique_ptr<TkxEditFrame> FFrame;
    std::unique_ptr<TControlCanvas> FCanvas;
    Integer FRichEditVersion = 2;
    // The rich-edit library the window was made with (this platform builds
    // its rich-edit classes in; the name records which one was asked for).
    String FLibHandle;
    Double FZoomMultiplier = 1;
    Integer FGutterWidth = 0;
    Integer FRightMargin = 0;
    Boolean FFocused = false;
    Boolean FHideSelection = true;
    Boolean FWordWrap = true;
    Boolean FInMouseUp = false;
    // where the selection was, and whether the text was modified, when the
    // window went
    Integer FReloadSelStart = 0;
    Integer FReloadSelEnd = 0;
    Boolean FReloadModified = false;
    TkxRichEditCopyMethod FRichEditCopyMethod = recmByMemory;
    Integer FBulletIndent = 0;
    Word FNumberingStyle = 0;
    TComPtr<IRichEditOle> FRichEditOle;
    TComPtr<IRichEditOleCallback> FRichEditOleCallback;
    TComPtr<IOleObject> FOleSelObject;
    std::unique_ptr<TStringList> FObjectVerbs;
    // The object items added to the popup menu last time.
    std::unique_ptr<TList> OleMenuItemList;
    // The object item whose sub-items are the verbs (null without one).
    TMenuItem* FVerbMenu = nullptr;
    std::unique_ptr<TFindDialog> FFindDialog;
    std::unique_ptr<TReplaceDialog> FReplaceDialog;
    std::unique_ptr<TFontDialog> FFontDialog;

private:
    void LoadSavedLines(TStream* Stream);
    // The find-and-replace search on Dialog, repeated while it asks to
    // replace all.
    void Search(TFindDialog* Dialog, Boolean Replacing, const String& Replacement);
    // The editor window's text into the control's field.
    void WriteEditorResult(TkxCustomRichEdit* Edit, TField* Field);
    // The object items of the popup menu: made for the object at the
    // selection, freed before the next popup.
    void AdjustObjectItems(TPopupMenu* Menu);
    void FreeObjectItems();
    // The popup items' captions from the texts-and-options object.
    void SetPopupCaptions();
    // Fetches the window's OLE interface and installs the callback (unless
    // OLE is off); EOleError "Unable to get interface" or "Unable to set
    // callback" when the window refuses.
    void SetUpOle();

    // The dialog whose Find Next is being handled.
    TFindDialog* FSearchDialog = nullptr;
    // An upward search is being sent (the down flag is not added).
    Boolean FSearchingUp = false;

    Integer FMSVersion = 3;
    TkxRTFSaveFormat FSaveFormat = kxrsfRTF;
    Boolean FAutoURLDetect = false;
    Boolean FWantNavigationKeys = false;
    TkxRichEditOleOptions FOleOptions{reoAdjustPopupMenu};
    TkxRichEditPopupOptions FPopupOptions;
    TkxRichEditOptions FEditorOptions;
    String FEditorCaption;
    std::unique_ptr<TkxFormPosition> FEditorPosition;
    TkxMeasurementUnits FMeasurementUnits = muInches;
    TkxRichEditWidth FEditWidth = rewWindowSize;
    std::unique_ptr<TkxPrintMargins> FPrintMargins;
    std::unique_ptr<TkxRTFHeaderFooter> FHeader;
    std::unique_ptr<TkxRTFHeaderFooter> FFooter;
    Integer FPrintPageSize = 1;
    String FPrintJobName;
    String FPrintPreviewCaption;
    TColor FHighlightColor = clYellow;
    String FTitle;
    TSpeedButton* FUserSpeedButton1 = nullptr;
    TSpeedButton* FUserSpeedButton2 = nullptr;
};

// The windows the rich edit opens, for a program or a later unit to put its
// own in: the editor window (a form and the rich edit on it that Execute
// prepares), the paragraph and tab dialogs and the print preview. Without an
// editor factory Execute uses a plain form holding one rich edit; without
// the others the rich edit's own dialogs and preview show.
struct TkxRichEditWindowHooks {
    std::function<TForm*(TkxCustomRichEdit* Control, TkxCustomRichEdit*& RichEdit1)> CreateEditorForm;
    std::function<void(TkxCustomRichEdit* Control)> ParagraphDialog;
    std::function<void(TkxCustomRichEdit* Control)> TabDialog;
    std::function<void(TkxCustomRichEdit* Control)> PrintPreview;
};
void kxSetRichEditWindowHooks(TkxRichEditWindowHooks Hooks);
const TkxRichEditWindowHooks& kxRichEditWindowHooks();

// Watches the top-level windows while the word processor works on a
// temporary file: every 500 ms it looks for the word processor's window of
// that file, brings it to the foreground moved off screen to (-500, -500) at
// 100 by 100 pixels, and ends once it has, once the file is gone, or when
// asked to stop. The window layer belongs to the main thread, so the watch
// runs there, on a timer of the platform clock, rather than beside it; it
// keeps its own copy of the file name and touches no control, so a control
// that goes while it runs changes nothing. The running timer holds the
// monitor: it frees itself when it ends.
class TMonitorThread : public TObject, public std::enable_shared_from_this<TMonitorThread> {
    VELMORA_CLASS(TMonitorThread, TObject)
public:
    // A new monitor of TempFileName, watching at once unless CreateSuspended.
    static std::shared_ptr<TMonitorThread> Create(Boolean CreateSuspended, const String& TempFileName);
    ~TMonitorThread() override;
    // Begins the watch of a suspended monitor; nothing once it runs or ended.
    void Start();
    // The stop request: the watch ends now. Safe at any time, also twice.
    void Terminate();
    Boolean GetTerminated() const { return FTerminated; }
    // The watch has ended, for any of its reasons.
    Boolean GetFinished() const { return FFinished; }

    const String TempFileName;

protected:
    explicit TMonitorThread(const String& ATempFileName) : TempFileName(ATempFileName) {}
    // One look at every top-level window, 500 ms after the last.
    virtual void Execute();

private:
    void Finish();

    UINT_PTR FTimer = 0;
    Boolean FTerminated = false;
    Boolean FFinished = false;
};

// The object of the automation class ProgID, as its dispatch interface:
// S_OK, or the system's code (an unknown name, a class that cannot be made
// or has no dispatch interface) and null.
HRESULT CreateOleObject(const String& ProgID, TComPtr<IDispatch>& Obj);

// A new, empty file "_KXnnnn.tmp" of the process's own temporary folder
// (readable by the owner only); False and an empty name when none could be
// made. The caller deletes the file after use.
Boolean kxGetUniqueFileName(String& FileName);
// Removes the process's temporary folder and what is left in it.
void kxRemoveTemporaryFolder();

// Protected text never blocks a load of field content.
class TRichProtectClass : public TObject {
    VELMORA_CLASS(TRichProtectClass, TObject)
public:
    TRichProtectClass() = default;
    void RichProtectChange(TObject* Sender, Integer StartPos, Integer EndPos, bool& AllowChange);
};

class TkxDBRichEdit : public TkxCustomRichEdit {
    VELMORA_CLASS_PUBLISHED(TkxDBRichEdit, TkxCustomRichEdit)
    VELMORA_MESSAGE_MAP(TkxDBRichEdit)
public:
    explicit TkxDBRichEdit(TComponent* AOwner);
    ~TkxDBRichEdit() override;

    Boolean GetReadOnly() override;
    void SetReadOnly(Boolean Value);
    void BeginEditing() override;
    void UpdateField() override;
    Boolean IsMemoLoaded() override { return FMemoLoaded; }
    TField* GetField() override;
    void LoadMemo() override;

    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    const String& GetDataField() const;
    void SetDataField(const String& Value);
    Boolean GetAutoDisplay() const { return FAutoDisplay; }
    void SetAutoDisplay(Boolean Value);
    TkxController* GetController() const { return FController; }
    void SetController(TkxController* Value);
    // The field is a BLOB of the platform (memo and wide memo included).
    Boolean isBlob();
    // Field's BLOB for display: read as plain text first (a rich control),
    // then again as RTF; the content counts as not loaded afterwards.
    // NumPackets goes to the stream loader, which does not use it.
    void LoadBlobStart(TField* Field, Integer NumPackets);
    void DataChange(TObject* Sender);
    void EditingChange(TObject* Sender);
    void UpdateData(TObject* Sender);
    TFieldDataLink* GetDataLink() const { return FDataLink.get(); }

    Boolean ExecuteAction(TBasicAction* Action) override;
    Boolean UpdateAction(TBasicAction* Action) override;
    void SetParent(TWinControl* AParent) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateWnd() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void Change() override;

    void CMEnter(TMessage& Message);
    void CMExit(TMessage& Message);
    void WMCut(TMessage& Message);
    void WMPaste(TMessage& Message);
    void WMLButtonDblClk(TMessage& Message);
    void WMPaint(TMessage& Message);
    void CMGetDataLink(TMessage& Message);

private:
    // Streams Text into the lines (RTF, or text for a plain-text control),
    // without change notifications.
    void StreamString(const String& Text);
    void RenderCopy(TkxCustomRichEdit* Rendered, HDC DC);
    void PaintCopy(HDC DC);

    TkxController* FController = nullptr;
    std::unique_ptr<TFieldDataLink> FDataLink;
    Boolean FAutoDisplay = true;
    Boolean FMemoLoaded = false;
    String FDataSave;
    TkxDBRichEdit* FPaintControl = nullptr;
};

// Under a custom style: the control erases its own background, a plain-text
// control takes the style's edit colours, and the non-client area is the
// style's only while the control's frame is off.
class TkxRichEditStyleHook : public TRichEditStyleHook {
    VELMORA_CLASS(TkxRichEditStyleHook, TRichEditStyleHook)
public:
    explicit TkxRichEditStyleHook(TComponent* AControl) : TRichEditStyleHook(AControl) {}
    void WndProc(TMessage& Message) override;
    void PaintNC(TCanvas* Canvas) override;
};

// The clipboard formats registered at start-up.
UINT kxCF_RTF();
UINT kxCF_RTFUTF8();
UINT kxCF_RTFNCR();

} // namespace velmora

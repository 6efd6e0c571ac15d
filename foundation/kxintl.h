// The texts-and-options object of the pack. One TkxIntl, the global
// kxInternational, holds every caption, hint and user message that the
// pack's dialogs, navigator, title menus, calendar and rich-edit forms show,
// and the options several controls share (pixel scaling, epoch year, default
// ini file name, grid check-box and paint styles, dialog buttons, validation
// colours, compatibility switches). An application localises the pack by
// placing its own TkxIntl on a form and setting Connected: the component
// then copies its values into kxInternational.
//
// It is also the one path that reports input failing a picture mask or a
// regular-expression mask (ValidationErrorUsingMask), and it keeps the
// colour ramps that controls derive from the active visual style.
#pragma once

#include "foundation/kxframe.h"
#include "foundation/kxtypes.h"
#include "platform/classes/component.h"
#include "platform/controls/buttons.h"
#include "platform/graphics/color.h"
#include "platform/graphics/drawtools.h"
#include "platform/rtl/list.h"
#include "platform/rtl/variant.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class TField;
class TCustomForm;
class TCustomStyleServices;
class TkxFixStyleForHiRes;

VELMORA_ENUM(TkxCheckBoxInGridStyle, cbStyleAuto, cbStyleCheckmark, cbStyleXmark, cbStyleCheckmarkFlat);
VELMORA_ENUM(TkxGridPaintStyle, gpsBitmapCanvas, gpsDynamicDeviceContext);
VELMORA_ENUM(TkxHiResDefaultIconSize, Small, Medium, Large);
VELMORA_ENUM(TkxGlobalGridPadColumnStyle, UseGridSettings, PadBottom, PadAll, PadNone);

// A ramp of 256 colours.
using TkxColorArray = std::vector<TColor>;

// A value that failed its mask: the handler may reword Msg, or clear
// DoDefault to let the input pass for now.
using TkxPictureValidationError =
    std::function<void(TObject* Sender, TField* Field, String& Msg, Boolean& DoDefault)>;
// Fired by the pack's dialog forms when they are set up.
using TkxOnInitVelmoraDialogEvent = std::function<void(TObject* VelmoraComponent, TCustomForm* Dialog)>;

// A text property: GetName / SetName over FName, starting at its default.
#define VELMORA_KX_TEXT(Name, Default)                                                                 \
public:                                                                                                \
    const String& Get##Name() const { return F##Name; }                                                \
    void Set##Name(const String& Value) { F##Name = Value; }                                           \
                                                                                                       \
private:                                                                                               \
    String F##Name = Default;

// ---- the text lists, one per class, in published order

#define VELMORA_KX_GRIDTITLEMENU_TEXTS(X)                                                              \
    X(SortSmallesttoLargestCaption, u"") X(SortLargesttoSmallestCaption, u"") X(ClearFilterCaption, u"") \
    X(NumberFiltersCaption, u"") X(NumberFiltersCaptionEquals, u"") X(NumberFiltersCaptionDoesNotEqual, u"") \
    X(NumberFiltersCaptionLessThan, u"") X(NumberFiltersCaptionGreaterThan, u"")                        \
    X(NumberFiltersCaptionBetween, u"") X(DateFiltersCaption, u"") X(DateFiltersCaptionEquals, u"")     \
    X(DateFiltersCaptionBefore, u"") X(DateFiltersCaptionAfter, u"") X(DateFiltersCaptionBetween, u"")  \
    X(DateFiltersCaptionTomorrow, u"") X(DateFiltersCaptionToday, u"") X(DateFiltersCaptionYesterday, u"") \
    X(DateFiltersCaptionNextWeek, u"") X(DateFiltersCaptionThisWeek, u"") X(DateFiltersCaptionLastWeek, u"") \
    X(DateFiltersCaptionNextMonth, u"") X(DateFiltersCaptionThisMonth, u"")                            \
    X(DateFiltersCaptionLastMonth, u"") X(DateFiltersCaptionNextQuarter, u"")                          \
    X(DateFiltersCaptionThisQuarter, u"") X(DateFiltersCaptionLastQuarter, u"")                        \
    X(DateFiltersCaptionNextYear, u"") X(DateFiltersCaptionThisYear, u"") X(DateFiltersCaptionLastYear, u"") \
    X(TextFiltersCaption, u"") X(TextFiltersCaptionEquals, u"") X(TextFiltersCaptionDoesNotEqual, u"")  \
    X(TextFiltersCaptionStartsWith, u"") X(TextFiltersCaptionDoesNotStartWith, u"")                    \
    X(TextFiltersCaptionContains, u"") X(TextFiltersCaptionDoesNotContain, u"")                        \
    X(TextFiltersCaptionEndsWith, u"") X(TextFiltersCaptionDoesNotendWith, u"") X(ClearGroupByCaption, u"") \
    X(GroupByCaption, u"") X(ColumnsCaption, u"") X(ColumnsCaptionRemove, u"")                          \
    X(ColumnsCaptionAddAfter, u"") X(ColumnsCaptionAddBefore, u"") X(BetweenDialogLargestCaption, u"")  \
    X(BetweenDialogSmallestCaption, u"") X(BetweenDialogOldestCaption, u"")                            \
    X(BetweenDialogNewestCaption, u"") X(BetweenDialogCaption, u"") X(SelectColumnsDialogCaption, u"")

#define VELMORA_KX_FILTERDIALOG_TEXTS(X)                                                               \
    X(BtnViewSummary, u"View Su&mmary")                                                                \
    X(BtnViewSummaryHint, u"View summary of current search criteria")                                  \
    X(BtnNewSearch, u"&New Search")                                                                    \
    X(BtnNewSearchHint, u"Start a new search")                                                         \
    X(FieldOrderLabel, u"Field Order")                                                                 \
    X(FieldOrderHint, u"Sort field list alphabetically or in their natural logical order")             \
    X(AlphabeticLabel, u"Alpha&betic")                                                                 \
    X(LogicalLabel, u"&Logical")                                                                       \
    X(AllFieldsLabel, u"&All")                                                                         \
    X(SearchedFieldsLabel, u"&Searched")                                                               \
    X(StartingRangeLabel, u"&Starting Range")                                                          \
    X(EndingRangeLabel, u"En&ding Range")                                                              \
    X(StartingRangeHint, u"Enter starting range for field")                                            \
    X(EndingRangeHint, u"Enter ending range for field")                                                \
    X(BtnClearMin, u"&Clear")                                                                          \
    X(BtnClearMax, u"Cl&ear")                                                                          \
    X(BtnClearFilterValue, u"&Clear")                                                                  \
    X(BtnClearMinHint, u"Clear starting range for field")                                              \
    X(BtnClearMaxHint, u"Clear ending range for field")                                                \
    X(BtnClearFilterValueHint, u"Clear the current field's search value")                              \
    X(ByValueLabel, u"By &Value")                                                                      \
    X(ByRangeLabel, u"By &Range")                                                                      \
    X(FieldValueLabel, u"Field &Value")                                                                \
    X(FieldValueHint, u"Enter field's search value")                                                   \
    X(SearchTypeLabel, u"Search Type")                                                                 \
    X(SearchTypeHint, u"Specify how the Field Value should be compared")                               \
    X(MatchExactLabel, u"&Exact Match")                                                                \
    X(MatchStartLabel, u"&Partial Match at Beginning")                                                 \
    X(MatchAnyLabel, u"Partial Match Any&where")                                                       \
    X(CaseSensitiveLabel, u"Case Sensi&tive")                                                          \
    X(CaseSensitiveHint, u"Searching is case-sensitive")                                               \
    X(NonMatchingLabel, u"N&on-matching records")                                                      \
    X(NonMatchingHint, u"Show records that do not match the field value criteria")                     \
    X(SummaryFieldLabel, u"Field")                                                                     \
    X(SummarySearchLabel, u"Search Type")                                                              \
    X(SummaryValueLabel, u"Value")                                                                     \
    X(SummaryCaption, u"")                                                                             \
    X(FieldsLabel, u"&Fields")                                                                         \
    X(ValueRangeTabHint, u"Search fields by value or by range")                                        \
    X(AllSearchedTabHint, u"Show all fields or only currently searched fields")                        \
    X(ViewSummaryNotText, u"NOT")

#define VELMORA_KX_LOCATEDIALOG_TEXTS(X)                                                               \
    X(FieldValueLabel, u"Field &Value")                                                                \
    X(SearchTypeLabel, u"&Search Type")                                                                \
    X(CaseSensitiveLabel, u"&Case-sensitive")                                                          \
    X(MatchExactLabel, u"&Exact Match")                                                                \
    X(MatchStartLabel, u"&Partial Match at Beginning")                                                 \
    X(MatchAnyLabel, u"Partial Match &Anywhere")                                                       \
    X(FieldsLabel, u"&Fields")                                                                         \
    X(BtnFirst, u"Fi&rst")                                                                             \
    X(BtnNext, u"&Next")                                                                               \
    X(BtnCancel, u"Cancel")                                                                            \
    X(BtnClose, u"Close")                                                                              \
    X(FieldValueHint, u"Enter field's search value")                                                   \
    X(CaseSensitiveHint, u"Searching is case-sensitive")                                               \
    X(MatchExactHint, u"Match occurs only if there is an exact match")                                 \
    X(MatchStartHint, u"Match occurs if the start of the field's value matches")                       \
    X(MatchAnyHint, u"Match occurs if any part of the field matches")                                  \
    X(BtnFirstHint, u"Find first match")                                                               \
    X(BtnNextHint, u"Find next match from current record")                                             \
    X(FieldNameHint, u"Select the field to search on")

#define VELMORA_KX_SEARCHDIALOG_TEXTS(X)                                                               \
    X(SearchCharLabel, u"&Search Characters")                                                          \
    X(SearchCharShortLabel, u"&Search Char")                                                           \
    X(SearchByLabel, u"Search &By")                                                                    \
    X(StatusRecLabel, u"Rec #")                                                                        \
    X(StatusOfLabel, u"of")                                                                            \
    X(SearchCharHint, u"Enter characters for incremental search")                                      \
    X(SearchByHint, u"Incremental searching and sorting order")

#define VELMORA_KX_USERMESSAGES_TEXTS(X)                                                               \
    X(kxDBGridDiscardChanges, u"Discard changes to this record?")                                      \
    X(PictureValidateError, u"Invalid characters. Field : ")                                           \
    X(LocateNoMatches, u"No matches found")                                                            \
    X(LocateNoMoreMatches, u"No more matches found")                                                   \
    X(MemoChangesWarning, u"Changes have been made!  Are you sure you wish to cancel?")                \
    X(RichEditExitWarning, u"Changes have been made!  Do you wish to save your changes?")              \
    X(RichEditClearWarning, u"Clear entire text?")                                                     \
    X(RichEditSpellCheckComplete, u"The spell check is complete.")                                     \
    X(RichEditMSWordNotFound, u"Unable to start Microsoft Word's Spell Checker.")                      \
    X(FilterDlgNoCriteria, u"You have not selected any search criteria")                               \
    X(RecordViewExitWarning, u"Changes have been made!  Do you wish to save your changes?")

#define VELMORA_KX_NAVIGATORHINTS_TEXTS(X)                                                             \
    X(FirstHint, u"Move to first record")                                                              \
    X(PriorHint, u"Move to prior record")                                                              \
    X(NextHint, u"Move to next record")                                                                \
    X(LastHint, u"Move to last record")                                                                \
    X(InsertHint, u"Insert new record")                                                                \
    X(DeleteHint, u"Delete current record")                                                            \
    X(EditHint, u"Edit current record")                                                                \
    X(PostHint, u"Post changes of current record")                                                     \
    X(CancelHint, u"Cancel changes made to current record")                                            \
    X(RefreshHint, u"Refresh the contents of the dataset")                                             \
    X(PriorPageHint, u"Move backward %d records")                                                      \
    X(NextPageHint, u"Move forward %d records")                                                        \
    X(SaveBookmarkHint, u"Bookmark current record")                                                    \
    X(RestoreBookmarkHint, u"Go back to saved bookmark")                                               \
    X(RecordViewDialogHint, u"View current record")                                                    \
    X(LocateDialogHint, u"Locate a specific record")                                                   \
    X(FilterDialogHint, u"Filter the dataset")                                                         \
    X(SearchDialogHint, u"Search the dataset")

#define VELMORA_KX_RICHEDIT_TEXTS(X)                                                                   \
    X(FontNameComboHint, u"Font | Changes the font of the selection")                                  \
    X(FontSizeComboHint, u"Font Size | Changes the font size of the selection")                        \
    X(NewButtonHint, u"New | Creates a new document")                                                  \
    X(LoadButtonHint, u"Load | Load from file")                                                        \
    X(SaveAsButtonHint, u"Save As | Save to file")                                                     \
    X(PrintButtonHint, u"Print | Prints the active document")                                          \
    X(PrintPreviewButtonHint, u"Print Preview | Print Preview the active document")                    \
    X(FindButtonHint, u"Find | Finds the specified text")                                              \
    X(CutButtonHint, u"Cut | Cuts the selection and puts it on the Clipboard")                         \
    X(CopyButtonHint, u"Copy | Copies the selection and puts it on the Clipboard")                     \
    X(UndoButtonHint, u"Undo | Reverses the last action")                                              \
    X(RedoButtonHint, u"Redo | Reverses the last undo action")                                         \
    X(ZoomComboHint, u"Zoom | Zoom the text")                                                          \
    X(PasteButtonHint, u"Paste | Inserts Clipboard contents")                                          \
    X(BoldButtonHint, u"Bold | Makes the selection bold (toggle)")                                     \
    X(ColorButtonHint, u"Color | Formats the selection with a color")                                  \
    X(UnderlineButtonHint, u"Underline | Formats the selection with a continuous underline (toggle)")   \
    X(ItalicButtonHint, u"Italic | Makes the selection italic (toggle)")                               \
    X(LeftButtonHint, u"Align Left | Left-justifies paragraph (toggle)")                               \
    X(CenterButtonHint, u"Center | Center-justifies paragraph (toggle)")                               \
    X(RightButtonHint, u"Align Right | Right-justifies paragraph (toggle)")                            \
    X(JustifyButtonHint, u"Justify | Full Justification for paragraph (toggle)")                       \
    X(BulletButtonHint, u"Bullets | Inserts a bullet on this line (toggle)")                           \
    X(NumberingButtonHint, u"Numbering | Makes the selection numbered")                                \
    X(HighlightButtonHint, u"Highlight Text | Makes the selection highlighted")                        \
    X(FormatCaptionHint, u"Format | Formats the current selection")                                    \
    X(SaveExitHint, u"Save And Exit | Saves changes and exits editor")                                 \
    X(PageSetupHint, u"Page Setup | Changes page layout settings")                                     \
    X(ExitHint, u"Exit")                                                                               \
    X(ClearHint, u"Erases the Selection")                                                              \
    X(SelectAllHint, u"Selects all of the text")                                                       \
    X(FindNextHint, u"Repeats the last find")                                                          \
    X(ReplaceHint, u"Replaces specific text with different text")                                      \
    X(InsertObjectHint, u"Inserts new embedded object")                                                \
    X(SpellCheckHint, u"Check spelling")                                                               \
    X(ToolbarHint, u"Shows or hides the toolbar")                                                      \
    X(FormatBarHint, u"Shows or hides the format bar")                                                 \
    X(ViewStatusBarHint, u"Shows or hides the status bar")                                             \
    X(OptionsHint, u"Sets options")                                                                    \
    X(FontHint, u"Selects font for current selection")                                                 \
    X(ParagraphHint, u"Formats current or selected paragraph(s)")                                      \
    X(TabsHint, u"Sets tabs")                                                                          \
    X(CAPLockCaption, u"CAP")                                                                          \
    X(NUMLockCaption, u"NUM")

#define VELMORA_KX_RICHEDITMENU_TEXTS(X)                                                               \
    X(FileCaption, u"&File")                                                                           \
    X(LoadCaption, u"&Load")                                                                           \
    X(SaveAsCaption, u"Save &As")                                                                      \
    X(SaveExitCaption, u"&Save and Exit")                                                              \
    X(PrintCaption, u"&Print")                                                                         \
    X(PrintPreviewCaption, u"&Print Pre&view")                                                         \
    X(PageSetupCaption, u"Page Set&up")                                                                \
    X(ExitCaption, u"E&xit")                                                                           \
    X(EditCaption, u"&Edit")                                                                           \
    X(UndoCaption, u"&Undo")                                                                           \
    X(RedoCaption, u"")                                                                                \
    X(CutCaption, u"Cu&t")                                                                             \
    X(CopyCaption, u"&Copy")                                                                           \
    X(PasteCaption, u"&Paste")                                                                         \
    X(ClearCaption, u"Cle&ar")                                                                         \
    X(SelectallCaption, u"Select A&ll")                                                                \
    X(FindCaption, u"&Find")                                                                           \
    X(FindNextCaption, u"Find &Next")                                                                  \
    X(ReplaceCaption, u"R&eplace")                                                                     \
    X(InsertObjectCaption, u"&Object...")                                                              \
    X(ToolCaption, u"&Tools")                                                                          \
    X(SpellCheckCaption, u"Check &Spelling")                                                           \
    X(InsertCaption, u"&Insert")                                                                       \
    X(RulerCaption, u"&Ruler")                                                                         \
    X(ViewCaption, u"&View")                                                                           \
    X(ToolbarCaption, u"&Toolbar")                                                                     \
    X(FormatBarCaption, u"&Format Bar")                                                                \
    X(ViewStatusBarCaption, u"&Status Bar")                                                            \
    X(OptionsCaption, u"&Options")                                                                     \
    X(FormatCaption, u"F&ormat")                                                                       \
    X(FontCaption, u"&Font")                                                                           \
    X(BulletStyleCaption, u"&Bullet Style")                                                            \
    X(ParagraphCaption, u"&Paragraph")                                                                 \
    X(TabsCaption, u"&Tabs")                                                                           \
    X(HelpCaption, u"Help")

#define VELMORA_KX_RICHEDITPOPUP_TEXTS(X)                                                              \
    X(EditCaption, u"&Edit")                                                                           \
    X(ViewCaption, u"&View")                                                                           \
    X(CutCaption, u"Cu&t")                                                                             \
    X(CopyCaption, u"&Copy")                                                                           \
    X(PasteCaption, u"&Paste")                                                                         \
    X(FontCaption, u"&Font")                                                                           \
    X(BulletStyleCaption, u"&Bullet Style")                                                            \
    X(BoldCaption, u"B&old")                                                                           \
    X(ItalicCaption, u"&Italic")                                                                       \
    X(UnderlineCaption, u"&Underline")                                                                 \
    X(ParagraphCaption, u"P&aragraph")                                                                 \
    X(TabsCaption, u"&Tabs")                                                                           \
    X(FindCaption, u"Fin&d")                                                                           \
    X(ReplaceCaption, u"&Replace")                                                                     \
    X(InsertObjectCaption, u"Insert &Object...")                                                       \
    X(ObjectPropertiesCaption, u"Object P&roperties")                                                  \
    X(SpellCheckCaption, u"Check &Spelling")

#define VELMORA_KX_PARAGRAPHDLG_TEXTS(X)                                                               \
    X(ParagraphDlgCaption, u"Paragraph")                                                               \
    X(IndentationGroupBoxCaption, u"Indentation")                                                      \
    X(LeftEditHint, u"Left Indentation")                                                               \
    X(RightEditHint, u"Right Indentation")                                                             \
    X(FirstLineEditHint, u"First Line of Paragraph Indentation")                                       \
    X(AlignmentHint, u"Changes Alignment of Paragraph")                                                \
    X(LeftEditCaption, u"Left:")                                                                       \
    X(RightEditCaption, u"Right:")                                                                     \
    X(FirstLineEditCaption, u"First line:")                                                            \
    X(SpacingGroupCaption, u"Spacing")                                                                 \
    X(BeforeParagraphCaption, u"&Before")                                                              \
    X(AfterParagraphCaption, u"Aft&er")                                                                \
    X(WithinParagraphCaption, u"Li&ne Spacing")                                                        \
    X(WithinParagraphAtCaption, u"&At")                                                                \
    X(AlignmentCaption, u"Alignment")                                                                  \
    X(AlignLeft, u"Left")                                                                              \
    X(AlignRight, u"Right")                                                                            \
    X(AlignCenter, u"Center")                                                                          \
    X(AlignJustify, u"Justify")                                                                        \
    X(SpacingSingle, u"")                                                                              \
    X(Spacing1_5, u"")                                                                                 \
    X(SpacingDouble, u"")                                                                              \
    X(SpacingAtLeast, u"")                                                                             \
    X(SpacingExactly, u"")                                                                             \
    X(SpacingMultiple, u"")

#define VELMORA_KX_TABDLG_TEXTS(X)                                                                     \
    X(TabDlgCaption, u"Tab")                                                                           \
    X(TabGroupBoxCaption, u"&Tab Stop Position")                                                       \
    X(SetTabButtonCaption, u"Set")                                                                     \
    X(ClearTabButtonCaption, u"Clear")                                                                 \
    X(ClearAllButtonCaption, u"Clear All")                                                             \
    X(TabPositionEditHint, u"Tab Position Edit Box")                                                   \
    X(ListBoxHint, u"List of tabs and their positions")                                                \
    X(SetButtonHint, u"Set a new tab position")                                                        \
    X(ClearButtonHint, u"Clear the selected tab position")                                             \
    X(ClearAllButtonHint, u"Clear all the tabs")

#define VELMORA_KX_MONTHCALENDAR_TEXTS(X)                                                              \
    X(PopupYearLabel, u"Edit Year")                                                                    \
    X(EnterYearPrompt, u"Enter Valid Year")

// ---- option classes

class TkxHiResSettings : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxHiResSettings, TPersistent)
public:
    // AOwner is the component that made the settings (its name path leads
    // there).
    explicit TkxHiResSettings(TComponent* AOwner) : FOwner(AOwner) {}

    Boolean GetEnabled() const { return FEnabled; }
    void SetEnabled(Boolean Value) { FEnabled = Value; }
    Boolean GetNavAlwaysUseHiResStyleGlyphs() const { return FNavAlwaysUseHiResStyleGlyphs; }
    void SetNavAlwaysUseHiResStyleGlyphs(Boolean Value) { FNavAlwaysUseHiResStyleGlyphs = Value; }
    TkxHiResDefaultIconSize GetNavDefaultIconSize() const { return FNavDefaultIconSize; }
    void SetNavDefaultIconSize(TkxHiResDefaultIconSize Value) { FNavDefaultIconSize = Value; }
    Boolean GetFixTitleBar() const { return FFixTitleBar; }
    // Switched on at run time under a custom style, makes the process's
    // style fixer (TkxIntl::FixStyleForHiRes) when there is none yet.
    void SetFixTitleBar(Boolean Value);
    Boolean GetFixMenuFont() const { return FFixMenuFont; }
    void SetFixMenuFont(Boolean Value) { FFixMenuFont = Value; }

    // Enabled, and the screen shows more than 96 dots per inch.
    Boolean IsEnabled() const;
    // Copies every setting of another TkxHiResSettings (FixTitleBar through
    // its setter); anything else goes to the platform's Assign.
    void Assign(TPersistent* Source) override;

protected:
    TPersistent* GetOwner() const override { return FOwner; }

private:
    TComponent* FOwner;
    Boolean FEnabled = true;
    Boolean FNavAlwaysUseHiResStyleGlyphs = true;
    TkxHiResDefaultIconSize FNavDefaultIconSize = Large;
    Boolean FFixTitleBar = false;
    Boolean FFixMenuFont = false;
};

class TkxCompatibilityIntl : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxCompatibilityIntl, TPersistent)
public:
    Boolean GetPaintNonEditableComboAsButton() const { return FPaintNonEditableComboAsButton; }
    void SetPaintNonEditableComboAsButton(Boolean Value) { FPaintNonEditableComboAsButton = Value; }
    Boolean GetRichEditEnableZoom() const { return FRichEditEnableZoom; }
    void SetRichEditEnableZoom(Boolean Value) { FRichEditEnableZoom = Value; }
    Boolean GetGridLinePaintingAsVL10() const { return FGridLinePaintingAsVL10; }
    void SetGridLinePaintingAsVL10(Boolean Value) { FGridLinePaintingAsVL10 = Value; }
    Boolean GetFilterDialogTabsUseThemes() const { return FFilterDialogTabsUseThemes; }
    void SetFilterDialogTabsUseThemes(Boolean Value) { FFilterDialogTabsUseThemes = Value; }
    TkxGlobalGridPadColumnStyle GetGlobalGridPadColumnStyle() const { return FGlobalGridPadColumnStyle; }
    void SetGlobalGridPadColumnStyle(TkxGlobalGridPadColumnStyle Value) { FGlobalGridPadColumnStyle = Value; }

private:
    Boolean FPaintNonEditableComboAsButton = false;
    Boolean FRichEditEnableZoom = false;
    Boolean FGridLinePaintingAsVL10 = false;
    Boolean FFilterDialogTabsUseThemes = false;
    TkxGlobalGridPadColumnStyle FGlobalGridPadColumnStyle = UseGridSettings;
};

// Colours an edit shows while its text breaks its mask; clNone keeps the
// control's own colour.
class TkxValidationFeedback : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxValidationFeedback, TPersistent)
public:
    TColor GetErrorForeColor() const { return FErrorForeColor; }
    void SetErrorForeColor(TColor Value) { FErrorForeColor = Value; }
    TColor GetErrorBackColor() const { return FErrorBackColor; }
    void SetErrorBackColor(TColor Value) { FErrorBackColor = Value; }

private:
    TColor FErrorForeColor = clNone;
    TColor FErrorBackColor = clNone;
};

class TkxADOIntl : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxADOIntl, TPersistent)
public:
    // ADO datasets are searched with their own locate operation.
    Boolean GetUseLocateWhenFindingValue() const { return FUseLocateWhenFindingValue; }
    void SetUseLocateWhenFindingValue(Boolean Value) { FUseLocateWhenFindingValue = Value; }

private:
    Boolean FUseLocateWhenFindingValue = true;
};

class TkxDBNavigatorIntlHints : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxDBNavigatorIntlHints, TPersistent)
    VELMORA_KX_NAVIGATORHINTS_TEXTS(VELMORA_KX_TEXT)
};

class TkxDBNavigatorIntl : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxDBNavigatorIntl, TPersistent)
    VELMORA_KX_TEXT(ConfirmDeleteMessage, u"Delete record?")
public:
    TkxDBNavigatorIntl();
    ~TkxDBNavigatorIntl() override;
    TkxDBNavigatorIntlHints* GetHints() const { return FHints.get(); }

private:
    std::unique_ptr<TkxDBNavigatorIntlHints> FHints;
};

class TkxSearchDialogIntl : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxSearchDialogIntl, TPersistent)
    VELMORA_KX_SEARCHDIALOG_TEXTS(VELMORA_KX_TEXT)
};

class TkxLocateDialogIntl : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxLocateDialogIntl, TPersistent)
    VELMORA_KX_LOCATEDIALOG_TEXTS(VELMORA_KX_TEXT)
};

class TkxFilterDialogIntl : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxFilterDialogIntl, TPersistent)
    VELMORA_KX_FILTERDIALOG_TEXTS(VELMORA_KX_TEXT)
};

class TkxUserMessagesIntl : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxUserMessagesIntl, TPersistent)
    VELMORA_KX_USERMESSAGES_TEXTS(VELMORA_KX_TEXT)
};

// Captions of the grid's title menu; an empty caption leaves the grid's own.
class TkxGridTitleMenuIntl : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxGridTitleMenuIntl, TPersistent)
    VELMORA_KX_GRIDTITLEMENU_TEXTS(VELMORA_KX_TEXT)
};

class TkxMonthCalendarIntl : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxMonthCalendarIntl, TPersistent)
    VELMORA_KX_MONTHCALENDAR_TEXTS(VELMORA_KX_TEXT)
public:
    // The first year the calendar's year pop-up offers.
    Integer GetPopupYearStart() const { return FPopupYearStart; }
    void SetPopupYearStart(Integer Value) { FPopupYearStart = Value; }

private:
    Integer FPopupYearStart = 2000;
};

class TkxRichEditMenuLabels : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxRichEditMenuLabels, TPersistent)
    VELMORA_KX_RICHEDITMENU_TEXTS(VELMORA_KX_TEXT)
};

class TkxRichEditPopupMenuLabels : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxRichEditPopupMenuLabels, TPersistent)
    VELMORA_KX_RICHEDITPOPUP_TEXTS(VELMORA_KX_TEXT)
};

class TkxRichEditParagraphDlg : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxRichEditParagraphDlg, TPersistent)
    VELMORA_KX_PARAGRAPHDLG_TEXTS(VELMORA_KX_TEXT)
public:
    Integer GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }

private:
    Integer FHelpContext = 0;
};

class TkxRichEditTabDlg : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxRichEditTabDlg, TPersistent)
    VELMORA_KX_TABDLG_TEXTS(VELMORA_KX_TEXT)
public:
    Integer GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }

private:
    Integer FHelpContext = 0;
};

class TkxDBRichEditIntl : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxDBRichEditIntl, TPersistent)
    VELMORA_KX_RICHEDIT_TEXTS(VELMORA_KX_TEXT)
public:
    TkxDBRichEditIntl();
    ~TkxDBRichEditIntl() override;
    TkxRichEditMenuLabels* GetMenuLabels() const { return FMenuLabels.get(); }
    TkxRichEditPopupMenuLabels* GetPopupMenuLabels() const { return FPopupMenuLabels.get(); }
    TkxRichEditParagraphDlg* GetParagraphDialog() const { return FParagraphDialog.get(); }
    TkxRichEditTabDlg* GetTabDialog() const { return FTabDialog.get(); }

private:
    std::unique_ptr<TkxRichEditMenuLabels> FMenuLabels;
    std::unique_ptr<TkxRichEditPopupMenuLabels> FPopupMenuLabels;
    std::unique_ptr<TkxRichEditParagraphDlg> FParagraphDialog;
    std::unique_ptr<TkxRichEditTabDlg> FTabDialog;
};

// ---- the texts-and-options component

class TkxIntl : public TComponent {
    VELMORA_CLASS_PUBLISHED(TkxIntl, TComponent)
public:
    // Builds every part with its default texts and options.
    explicit TkxIntl(TComponent* AOwner);
    // When this is kxInternational, the global becomes nil.
    ~TkxIntl() override;

    TkxADOIntl* GetADO() const { return FADO.get(); }
    TkxDBNavigatorIntl* GetNavigator() const { return FNavigator.get(); }
    TkxSearchDialogIntl* GetSearchDialog() const { return FSearchDialog.get(); }
    TkxLocateDialogIntl* GetLocateDialog() const { return FLocateDialog.get(); }
    TkxMonthCalendarIntl* GetMonthCalendar() const { return FMonthCalendar.get(); }
    TkxGridTitleMenuIntl* GetGridTitleMenu() const { return FGridTitleMenu.get(); }
    TkxFilterDialogIntl* GetFilterDialog() const { return FFilterDialog.get(); }
    TkxValidationFeedback* GetValidationFeedback() const { return FValidationFeedback.get(); }
    TkxDBRichEditIntl* GetRichEdit() const { return FRichEdit.get(); }
    TkxUserMessagesIntl* GetUserMessages() const { return FUserMessages.get(); }
    // Published under this spelling.
    TkxCompatibilityIntl* GetCompatibilty() const { return FCompatibilty.get(); }
    TkxHiResSettings* GetHiResSettings() const { return FHiResSettings.get(); }
    void SetHiResSettings(TkxHiResSettings* Value) { FHiResSettings->Assign(Value); }

    // Grid titles follow the visual style.
    Boolean GetGridTitlesAlwaysUseStyle() const { return FGridTitlesAlwaysUseStyle; }
    void SetGridTitlesAlwaysUseStyle(Boolean Value) { FGridTitlesAlwaysUseStyle = Value; }
    // The dialogs' OK and Cancel buttons carry glyphs (at 96 dots per inch).
    Boolean GetOKCancelBitmapped() const { return FOKCancelBitmapped; }
    void SetOKCancelBitmapped(Boolean Value) { FOKCancelBitmapped = Value; }
    const String& GetBtnOKCaption() const { return FBtnOKCaption; }
    void SetBtnOKCaption(const String& Value) { FBtnOKCaption = Value; }
    const String& GetBtnCancelCaption() const { return FBtnCancelCaption; }
    void SetBtnCancelCaption(const String& Value) { FBtnCancelCaption = Value; }
    // These two reach kxInternational from a connected component even after
    // connecting.
    TkxCheckBoxInGridStyle GetCheckBoxInGridStyle() const { return FCheckBoxInGridStyle; }
    void SetCheckBoxInGridStyle(TkxCheckBoxInGridStyle Value);
    TkxGridPaintStyle GetGridPaintStyle() const { return FGridPaintStyle; }
    void SetGridPaintStyle(TkxGridPaintStyle Value);
    // The pack's product name and version; writes are ignored.
    const String& GetVersionVelmora() const { return FVersionVelmora; }
    void SetVersionVelmora(const String&) {}
    // Buffer size for memo values while filtering.
    Integer GetFilterMemoSize() const { return FFilterMemoSize; }
    void SetFilterMemoSize(Integer Value) { FFilterMemoSize = Value; }
    // Base name of the default ini file of history lists and grid layouts;
    // kxInternational holds it with its extension once a component connects.
    const String& GetIniFileName() const { return FIniFileName; }
    void SetIniFileName(const String& Value) { FIniFileName = Value; }
    Boolean GetUseLocateMethodForSearch() const { return FUseLocateMethodForSearch; }
    void SetUseLocateMethodForSearch(Boolean Value) { FUseLocateMethodForSearch = Value; }
    // Font style of the dialogs' glyph buttons.
    TFontStyles GetDialogFontStyle() const { return FDialogFontStyle; }
    void SetDialogFontStyle(TFontStyles Value) { FDialogFontStyle = Value; }
    // Two-digit years fall in the hundred years from this one.
    Integer GetDefaultEpochYear() const { return FDefaultEpochYear; }
    void SetDefaultEpochYear(Integer Value) { FDefaultEpochYear = Value; }
    Boolean GetConnected() const { return FConnected; }
    // Stores the value; True copies this component into kxInternational.
    void SetConnected(Boolean Value);
    // Public, not published: the table's fast range cancel closes and
    // reopens an SQL-based table instead.
    Boolean GetFastSQLCancelRange() const { return FFastSQLCancelRange; }
    void SetFastSQLCancelRange(Boolean Value) { FFastSQLCancelRange = Value; }

    TkxPictureValidationError OnValidationErrorUsingMask;
    TkxOnInitVelmoraDialogEvent OnInitVelmoraDialog;
    // Behaviour switches 0 and 1, empty (none is read).
    Variant Patch;

    // Copies this component's texts and options into kxInternational.
    void Connect();
    // The one report of input that fails a picture or regular-expression
    // mask: OnValidationErrorUsingMask may reword Msg or clear DoDefault;
    // by default it beeps and raises EInvalidOperation with Msg (an empty
    // Msg becomes the platform's mask error text).
    virtual void ValidationErrorUsingMask(TComponent* Component, TField* Field, String Msg);

    void Loaded() override;

    // ---- class-wide state (one copy for the process)

    // Controls a program may keep here; the pack never fills or reads it.
    // Made at unit initialization, freed at finalization.
    static inline TList* GridCheckControls = nullptr;
    // The style fixer made when HiResSettings.FixTitleBar is switched on
    // under a custom style (null until then); freed at finalization.
    static inline TkxFixStyleForHiRes* FixStyleForHiRes = nullptr;
    // The style the ramps were last built for (null: not built yet).
    static inline TCustomStyleServices* LastActiveStyle = nullptr;
    static inline TkxColorArray AllGray;
    static inline TkxColorArray AllIconColor;
    static inline TkxColorArray AllCheckboxInGridColor;
    static inline TkxColorArray AllDisabled;
    // Text and fill colours of check boxes in the active style.
    static inline TColor CheckboxColor = clBlack;
    static inline TColor CheckboxBackColor = clWindow;
    // The check-glyph size the check box and radio button classes read
    // (TkxCustomCheckBox::CheckWidth and CheckHeight are these two); 0 until
    // first measured, refreshed with the ramps.
    static inline Integer CheckWidth = 0;
    static inline Integer CheckHeight = 0;
    // Measures the check glyph: the active style's checked check box at the
    // screen's resolution (13 x 13 when it answers less than 1 on a side),
    // or, without style services, one cell of the system's check-box strip.
    static void GetCheckSize(Integer& CheckWidth, Integer& CheckHeight);

    // When the active style changed since the last call: with
    // HiResSettings.FixMenuFont, re-reads the system fonts into the screen
    // and scales the menu font back for a high-resolution screen without a
    // custom style; then rebuilds the ramps and measures the check glyph.
    static void InitStyleColorsAndFonts();
    // The four ramps, from the active style's colours: AllGray black to
    // white, AllIconColor window text to button face, AllCheckboxInGridColor
    // check-box text to check-box fill, AllDisabled disabled button text to
    // check-box fill.
    static void InitBitmapGrayScaleConverter();
    // Fills AllIconColor with 256 steps from newColor to the style's button
    // face, reversed for a dark style when SupportReverse is set.
    static void InitColorArray(TColor newColor, TkxColorArray& AllIconColor, Boolean SupportReverse);

private:
    std::unique_ptr<TkxADOIntl> FADO;
    std::unique_ptr<TkxDBNavigatorIntl> FNavigator;
    std::unique_ptr<TkxSearchDialogIntl> FSearchDialog;
    std::unique_ptr<TkxLocateDialogIntl> FLocateDialog;
    std::unique_ptr<TkxMonthCalendarIntl> FMonthCalendar;
    std::unique_ptr<TkxGridTitleMenuIntl> FGridTitleMenu;
    std::unique_ptr<TkxFilterDialogIntl> FFilterDialog;
    std::unique_ptr<TkxValidationFeedback> FValidationFeedback;
    std::unique_ptr<TkxDBRichEditIntl> FRichEdit;
    std::unique_ptr<TkxUserMessagesIntl> FUserMessages;
    std::unique_ptr<TkxCompatibilityIntl> FCompatibilty;
    std::unique_ptr<TkxHiResSettings> FHiResSettings;
    Boolean FGridTitlesAlwaysUseStyle = true;
    Boolean FOKCancelBitmapped = true;
    String FBtnOKCaption = u"&OK";
    String FBtnCancelCaption = u"Cancel";
    TkxCheckBoxInGridStyle FCheckBoxInGridStyle = cbStyleAuto;
    TkxGridPaintStyle FGridPaintStyle = gpsDynamicDeviceContext;
    String FVersionVelmora;
    Integer FFilterMemoSize = 65536;
    String FIniFileName;
    Boolean FUseLocateMethodForSearch = true;
    TFontStyles FDialogFontStyle;
    Integer FDefaultEpochYear = 1950;
    Boolean FConnected = false;
    Boolean FFastSQLCancelRange = true;
};

// One look for many controls: every control whose Controller property
// points here takes this Frame and these ButtonEffects when ApplyFrame runs.
// Controls register through kxUpdateController and leave the list when they
// are freed; a freed controller leaves its controls and their last settings.
class TkxController : public TComponent {
    VELMORA_CLASS_PUBLISHED(TkxController, TComponent)
public:
    explicit TkxController(TComponent* AOwner);
    ~TkxController() override;

    TkxEditFrame* GetFrame() const { return FFrame.get(); }
    void SetFrame(TkxEditFrame* Value) { FFrame->Assign(Value); }
    TkxButtonEffects* GetButtonEffects() const { return FButtonEffects.get(); }
    void SetButtonEffects(TkxButtonEffects* Value) { FButtonEffects->Assign(Value); }
    // The registered controls in registration order; may hold nil entries.
    TList* GetControlList() const { return FControlList.get(); }

    // No duplicate check.
    void AddControl(TComponent* Control);
    // Removes the first occurrence.
    void RemoveControl(TComponent* Control);
    // Copies the frame and effects into every registered control, has a
    // record-view panel rebuild its field controls, and recreates each
    // windowed control's window.
    void ApplyFrame();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    std::unique_ptr<TkxEditFrame> FFrame;
    std::unique_ptr<TkxButtonEffects> FButtonEffects;
    std::unique_ptr<TList> FControlList;
};

// The global texts-and-options object, made at unit initialization and
// owned by the application object.
extern TkxIntl* kxInternational;

// A button for one of the pack's dialog forms, parented to (and owned by)
// Parent and hidden: a glyph button of that kind when OKCancelBitmapped is
// set and the screen has at most 96 dots per inch, else a plain push button;
// 77 by 24 pixels at 96 dots per inch. OK and Cancel take kxInternational's
// captions and their modal results (Cancel is the form's cancel button),
// Help the caption "Help".
TButton* kxCreateCommonButton(TWinControl* Parent, TBitBtnKind Kind);

// Re-reads the system's fonts into the screen object (icon, hint, menu,
// message and caption fonts and their colours) with the application's hint
// display off meanwhile.
void ScreenGetMetricSettings();

// The pack's product name and version, as VersionVelmora answers it.
extern const Char kxVersionVelmora[];

} // namespace velmora

// The published members of the texts-and-options classes.
#include "foundation/kxintl.h"

#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"

namespace velmora {

// Turns one entry of a text list into a property registration: an entry named Caption becomes the
// property "Caption" read by GetCaption and written by SetCaption. It expands inside a publishing
// body, so both r and a Self alias must be in scope there. Default is accepted because the lists
// pass two arguments, but it is dropped: no text gets a declared default through this macro.
#define VELMORA_KX_PUBLISH_TEXT(Name, Default) r.Property(VELMORA_WIDEN_(#Name), &Self::Get##Name, &Self::Set##Name);

// No object is at hand while these lines run, so Default can only record a value for the property
// and does not set one. An object's starting values have to come from its own class; when one
// changes there, the value recorded here must change with it.
VELMORA_PUBLISHED(TkxHiResSettings) {
    using Self = TkxHiResSettings;
    r.Property(u"Enabled", &Self::GetEnabled, &Self::SetEnabled).Default(true);
    r.Property(u"NavAlwaysUseHiResStyleGlyphs", &Self::GetNavAlwaysUseHiResStyleGlyphs,
               &Self::SetNavAlwaysUseHiResStyleGlyphs)
        .Default(true);
    r.Property(u"NavDefaultIconSize", &Self::GetNavDefaultIconSize, &Self::SetNavDefaultIconSize).Default(Large);
    r.Property(u"FixTitleBar", &Self::GetFixTitleBar, &Self::SetFixTitleBar).Default(false);
    r.Property(u"FixMenuFont", &Self::GetFixMenuFont, &Self::SetFixMenuFont).Default(false);
}

// RichEditEnableZoom is the one switch here recorded as on; the other three are recorded as off,
// and the pad column style as UseGridSettings.
VELMORA_PUBLISHED(TkxCompatibilityIntl) {
    using Self = TkxCompatibilityIntl;
    r.Property(u"PaintNonEditableComboAsButton", &Self::GetPaintNonEditableComboAsButton,
               &Self::SetPaintNonEditableComboAsButton)
        .Default(false);
    r.Property(u"RichEditEnableZoom", &Self::GetRichEditEnableZoom, &Self::SetRichEditEnableZoom).Default(true);
    r.Property(u"GridLinePaintingAsVL10", &Self::GetGridLinePaintingAsVL10, &Self::SetGridLinePaintingAsVL10)
        .Default(false);
    r.Property(u"FilterDialogTabsUseThemes", &Self::GetFilterDialogTabsUseThemes,
               &Self::SetFilterDialogTabsUseThemes)
        .Default(false);
    r.Property(u"GlobalGridPadColumnStyle", &Self::GetGlobalGridPadColumnStyle, &Self::SetGlobalGridPadColumnStyle)
        .Default(UseGridSettings);
}

VELMORA_PUBLISHED(TkxValidationFeedback) {
    using Self = TkxValidationFeedback;
    // The explicit Type gives the property the colour's own type information instead of leaving it
    // to follow from the accessors. With clNone recorded for both colours, neither counts as
    // chosen until someone sets it.
    r.Property(u"ErrorForeColor", &Self::GetErrorForeColor, &Self::SetErrorForeColor)
        .Type(TypeInfoColor())
        .Default(clNone);
    r.Property(u"ErrorBackColor", &Self::GetErrorBackColor, &Self::SetErrorBackColor)
        .Type(TypeInfoColor())
        .Default(clNone);
}

// No Self alias is needed here, since the text macro is not used and the accessors name the class
// in full.
VELMORA_PUBLISHED(TkxADOIntl) {
    r.Property(u"UseLocateWhenFindingValue", &TkxADOIntl::GetUseLocateWhenFindingValue,
               &TkxADOIntl::SetUseLocateWhenFindingValue)
        .Default(true);
}

VELMORA_PUBLISHED(TkxDBNavigatorIntlHints) {
    using Self = TkxDBNavigatorIntlHints;
    // The list macro applies the macro above to each of its entries, so a hint added to that list
    // is published here without touching this body.
    VELMORA_KX_NAVIGATORHINTS_TEXTS(VELMORA_KX_PUBLISH_TEXT)
}

VELMORA_PUBLISHED(TkxDBNavigatorIntl) {
    using Self = TkxDBNavigatorIntl;
    r.Property(u"ConfirmDeleteMessage", &Self::GetConfirmDeleteMessage, &Self::SetConfirmDeleteMessage);
    // Registered with a getter alone: the hints object can be reached and its own properties
    // changed, but it cannot be replaced by assigning to Hints.
    r.Property(u"Hints", &Self::GetHints);
}

VELMORA_PUBLISHED(TkxSearchDialogIntl) {
    using Self = TkxSearchDialogIntl;
    VELMORA_KX_SEARCHDIALOG_TEXTS(VELMORA_KX_PUBLISH_TEXT)
}

VELMORA_PUBLISHED(TkxLocateDialogIntl) {
    using Self = TkxLocateDialogIntl;
    VELMORA_KX_LOCATEDIALOG_TEXTS(VELMORA_KX_PUBLISH_TEXT)
}

VELMORA_PUBLISHED(TkxFilterDialogIntl) {
    using Self = TkxFilterDialogIntl;
    VELMORA_KX_FILTERDIALOG_TEXTS(VELMORA_KX_PUBLISH_TEXT)
}

VELMORA_PUBLISHED(TkxUserMessagesIntl) {
    using Self = TkxUserMessagesIntl;
    VELMORA_KX_USERMESSAGES_TEXTS(VELMORA_KX_PUBLISH_TEXT)
}

VELMORA_PUBLISHED(TkxGridTitleMenuIntl) {
    using Self = TkxGridTitleMenuIntl;
    VELMORA_KX_GRIDTITLEMENU_TEXTS(VELMORA_KX_PUBLISH_TEXT)
}

// PopupYearStart is a number with a recorded default of 2000, which the text macro would discard,
// so it is registered by hand after the texts.
VELMORA_PUBLISHED(TkxMonthCalendarIntl) {
    using Self = TkxMonthCalendarIntl;
    VELMORA_KX_MONTHCALENDAR_TEXTS(VELMORA_KX_PUBLISH_TEXT)
    r.Property(u"PopupYearStart", &Self::GetPopupYearStart, &Self::SetPopupYearStart).Default(2000);
}

VELMORA_PUBLISHED(TkxRichEditMenuLabels) {
    using Self = TkxRichEditMenuLabels;
    VELMORA_KX_RICHEDITMENU_TEXTS(VELMORA_KX_PUBLISH_TEXT)
}

VELMORA_PUBLISHED(TkxRichEditPopupMenuLabels) {
    using Self = TkxRichEditPopupMenuLabels;
    VELMORA_KX_RICHEDITPOPUP_TEXTS(VELMORA_KX_PUBLISH_TEXT)
}

// HelpContext is written out for its recorded default of 0; the tab dialog below repeats the same
// pattern.
VELMORA_PUBLISHED(TkxRichEditParagraphDlg) {
    using Self = TkxRichEditParagraphDlg;
    VELMORA_KX_PARAGRAPHDLG_TEXTS(VELMORA_KX_PUBLISH_TEXT)
    r.Property(u"HelpContext", &Self::GetHelpContext, &Self::SetHelpContext).Default(0);
}

VELMORA_PUBLISHED(TkxRichEditTabDlg) {
    using Self = TkxRichEditTabDlg;
    VELMORA_KX_TABDLG_TEXTS(VELMORA_KX_PUBLISH_TEXT)
    r.Property(u"HelpContext", &Self::GetHelpContext, &Self::SetHelpContext).Default(0);
}

// Combines the rich edit's own texts with four nested objects, each published above as a class of
// its own and exposed here through a getter without a setter.
VELMORA_PUBLISHED(TkxDBRichEditIntl) {
    using Self = TkxDBRichEditIntl;
    VELMORA_KX_RICHEDIT_TEXTS(VELMORA_KX_PUBLISH_TEXT)
    r.Property(u"MenuLabels", &Self::GetMenuLabels);
    r.Property(u"PopupMenuLabels", &Self::GetPopupMenuLabels);
    r.Property(u"ParagraphDialog", &Self::GetParagraphDialog);
    r.Property(u"TabDialog", &Self::GetTabDialog);
}

// Gathers the classes above under one root object. The quoted names are the keys by which run-time
// lookups such as GetPropInfo find a property, so changing one breaks whoever asks for the old
// name, even though everything still compiles.
VELMORA_PUBLISHED(TkxIntl) {
    using Self = TkxIntl;
    r.Property(u"ADO", &Self::GetADO);
    r.Property(u"Navigator", &Self::GetNavigator);
    r.Property(u"SearchDialog", &Self::GetSearchDialog);
    r.Property(u"LocateDialog", &Self::GetLocateDialog);
    r.Property(u"MonthCalendar", &Self::GetMonthCalendar);
    r.Property(u"GridTitleMenu", &Self::GetGridTitleMenu);
    // NoDefault states that no default value is recorded, so nothing here tells a reader of the
    // property what its untouched value is.
    r.Property(u"GridTitlesAlwaysUseStyle", &Self::GetGridTitlesAlwaysUseStyle, &Self::SetGridTitlesAlwaysUseStyle)
        .NoDefault();
    r.Property(u"FilterDialog", &Self::GetFilterDialog);
    r.Property(u"ValidationFeedback", &Self::GetValidationFeedback);
    r.Property(u"RichEdit", &Self::GetRichEdit);
    r.Property(u"UserMessages", &Self::GetUserMessages);
    r.Property(u"Compatibilty", &Self::GetCompatibilty);
    r.Property(u"OKCancelBitmapped", &Self::GetOKCancelBitmapped, &Self::SetOKCancelBitmapped).NoDefault();
    r.Property(u"BtnOKCaption", &Self::GetBtnOKCaption, &Self::SetBtnOKCaption);
    r.Property(u"BtnCancelCaption", &Self::GetBtnCancelCaption, &Self::SetBtnCancelCaption);
    r.Property(u"CheckBoxInGridStyle", &Self::GetCheckBoxInGridStyle, &Self::SetCheckBoxInGridStyle)
        .Default(cbStyleAuto);
    r.Property(u"GridPaintStyle", &Self::GetGridPaintStyle, &Self::SetGridPaintStyle)
        .Default(gpsDynamicDeviceContext);
    r.Property(u"VersionVelmora", &Self::GetVersionVelmora, &Self::SetVersionVelmora);
    r.Property(u"FilterMemoSize", &Self::GetFilterMemoSize, &Self::SetFilterMemoSize).NoDefault();
    r.Property(u"IniFileName", &Self::GetIniFileName, &Self::SetIniFileName);
    r.Property(u"UseLocateMethodForSearch", &Self::GetUseLocateMethodForSearch, &Self::SetUseLocateMethodForSearch)
        .Default(true);
    r.Property(u"DialogFontStyle", &Self::GetDialogFontStyle, &Self::SetDialogFontStyle).NoDefault();
    r.Property(u"DefaultEpochYear", &Self::GetDefaultEpochYear, &Self::SetDefaultEpochYear).Default(1950);
    // Events are registered with one pointer to the handler member itself, not with a getter and
    // setter pair.
    r.Event(u"OnValidationErrorUsingMask", &Self::OnValidationErrorUsingMask);
    r.Event(u"OnInitVelmoraDialog", &Self::OnInitVelmoraDialog);
    // Unlike the nested objects above, this one has a setter as well and can be assigned as a
    // whole.
    r.Property(u"HiResSettings", &Self::GetHiResSettings, &Self::SetHiResSettings);
    r.Property(u"Connected", &Self::GetConnected, &Self::SetConnected).Default(false);
    // The one entry marked Public, which sets it apart from the published properties before it.
    r.Property(u"FastSQLCancelRange", &Self::GetFastSQLCancelRange, &Self::SetFastSQLCancelRange).Public();
}

} // namespace velmora

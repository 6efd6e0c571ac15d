/*
 * Keeps the process-wide texts and options object and copies a connected component's settings into
 * it. Unit initialization makes the global object; a placed component with its connected flag set
 * then pushes its values over in Connect, once when the flag is set and again after loading. Apart
 * from that, the static colour ramps and check-glyph size are rebuilt only when the active style
 * differs from the one last seen, so callers run InitStyleColorsAndFonts before reading them.
 * Dialog buttons and mask errors draw on the same settings, and the button code also works while
 * the global is null.
 */
#include "foundation/kxintl.h"
#include "foundation/kxcommon.h"
#include "foundation/kxfixstyleforhires.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/control.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/strutils.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/resources.h"
#include "platform/graphics/styles.h"
#include "platform/windows/application.h"
#include "platform/windows/screen.h"
#include "platform/windows/shell.h"

#include <cmath>

namespace velmora {

// Null before unit initialization and again once the object is destroyed, so code that may run at
// either end has to test it.
TkxIntl* kxInternational = nullptr;

const Char kxVersionVelmora[] = u"Velmora 28.0";

// ---- option classes

void TkxHiResSettings::SetFixTitleBar(Boolean Value) {
    // The flag is stored in every case; only making the fixer depends on the tests below.
    // Switching the flag off leaves an existing fixer in place until finalization.
    FFixTitleBar = Value;
    // Settings without an owner count as running, not as being designed. The null test on the
    // shared pointer keeps it to one fixer, however many settings objects switch the flag on.
    if (Value && !TkxIntl::FixStyleForHiRes && !(FOwner && FOwner->GetComponentState().Contains(csDesigning)) &&
        kxIsCustomStyle(nullptr))
        TkxIntl::FixStyleForHiRes = new TkxFixStyleForHiRes(nullptr);
}

// Exactly 96 dots per inch counts as normal resolution, so the flag alone changes nothing there.
Boolean TkxHiResSettings::IsEnabled() const { return FEnabled && Screen->GetPixelsPerInch() > 96; }

void TkxHiResSettings::Assign(TPersistent* Source) {
    if (auto* source = dynamic_cast<TkxHiResSettings*>(Source)) {
        FNavAlwaysUseHiResStyleGlyphs = source->FNavAlwaysUseHiResStyleGlyphs;
        FEnabled = source->FEnabled;
        FNavDefaultIconSize = source->FNavDefaultIconSize;
        // Goes through the setter because the copy may have to make the style fixer. The
        // design-time test then looks at the owner of this object, not at the owner of Source.
        SetFixTitleBar(source->FFixTitleBar);
        FFixMenuFont = source->FFixMenuFont;
        return;
    }
    TPersistent::Assign(Source);
}

TkxDBNavigatorIntl::TkxDBNavigatorIntl() : FHints(std::make_unique<TkxDBNavigatorIntlHints>()) {}

TkxDBNavigatorIntl::~TkxDBNavigatorIntl() = default;

TkxDBRichEditIntl::TkxDBRichEditIntl()
    : FMenuLabels(std::make_unique<TkxRichEditMenuLabels>()),
      FPopupMenuLabels(std::make_unique<TkxRichEditPopupMenuLabels>()),
      FParagraphDialog(std::make_unique<TkxRichEditParagraphDlg>()),
      FTabDialog(std::make_unique<TkxRichEditTabDlg>()) {}

TkxDBRichEditIntl::~TkxDBRichEditIntl() = default;

// ---- TkxIntl

TkxIntl::TkxIntl(TComponent* AOwner)
    : TComponent(AOwner),
      FADO(std::make_unique<TkxADOIntl>()),
      FNavigator(std::make_unique<TkxDBNavigatorIntl>()),
      FSearchDialog(std::make_unique<TkxSearchDialogIntl>()),
      FLocateDialog(std::make_unique<TkxLocateDialogIntl>()),
      FMonthCalendar(std::make_unique<TkxMonthCalendarIntl>()),
      FGridTitleMenu(std::make_unique<TkxGridTitleMenuIntl>()),
      FFilterDialog(std::make_unique<TkxFilterDialogIntl>()),
      FValidationFeedback(std::make_unique<TkxValidationFeedback>()),
      FRichEdit(std::make_unique<TkxDBRichEditIntl>()),
      FUserMessages(std::make_unique<TkxUserMessagesIntl>()),
      FCompatibilty(std::make_unique<TkxCompatibilityIntl>()),
      FHiResSettings(std::make_unique<TkxHiResSettings>(this)),
      FVersionVelmora(kxVersionVelmora) {
    // Bounds 0 to 1 inclusive give two elements, each a variant of its own.
    Patch = VarArrayCreate({0, 1}, varVariant);
    // The option class itself starts with zoom off; settings made by this component start with it
    // on.
    FCompatibilty->SetRichEditEnableZoom(true);
}

TkxIntl::~TkxIntl() {
    // The application owns the global and may free it before finalization runs. Clearing the
    // pointer here keeps the delete there from freeing it a second time.
    if (kxInternational == this) kxInternational = nullptr;
}

void TkxIntl::SetCheckBoxInGridStyle(TkxCheckBoxInGridStyle Value) {
    FCheckBoxInGridStyle = Value;
    // The test against this ends the forwarding: the global is marked connected too, and would
    // otherwise call itself without end.
    if (FConnected && kxInternational && kxInternational != this) kxInternational->SetCheckBoxInGridStyle(Value);
}

void TkxIntl::SetGridPaintStyle(TkxGridPaintStyle Value) {
    FGridPaintStyle = Value;
    if (FConnected && kxInternational && kxInternational != this) kxInternational->SetGridPaintStyle(Value);
}

void TkxIntl::SetConnected(Boolean Value) {
    FConnected = Value;
    // Only True acts. Setting False later stops the two style setters from forwarding, but what
    // was already copied stays in the global.
    if (Value) Connect();
}

void TkxIntl::Loaded() {
    TComponent::Loaded();
    // While a form is read, the connected flag may be set before other properties have their
    // values. Copying again here, with everything read, brings the late ones over.
    if (FConnected) Connect();
}

namespace {

// Copies every published text and number of a text class, and of the text
// classes it owns, into another object of the same class.
void CopyTexts(TPersistent* From, TPersistent* To) {
    // Walks the property list of From and uses the same entries on To, so both must be of the same
    // class.
    for (PPropInfo p : GetPropList(From)) {
        const TTypeKind kind = p->PropType->Kind;
        // Tested before writability, so an owned text object behind a read-only property is still
        // entered. Its texts are copied one by one and the object itself is never replaced; a null
        // on either side skips it.
        if (kind == tkClass) {
            auto* from = dynamic_cast<TPersistent*>(GetObjectProp(From, p));
            auto* to = dynamic_cast<TPersistent*>(GetObjectProp(To, p));
            if (from && to) CopyTexts(from, to);
        } else if (!p->IsWritable()) {
            continue;
        } else if (tkStrings.Contains(kind)) {
            SetStrProp(To, p, GetStrProp(From, p));
        } else if (tkOrdinals.Contains(kind)) {
            SetOrdProp(To, p, GetOrdProp(From, p));
        }
    }
}

// The ini file name kxInternational takes from a connected component: the
// base name with ".ini" added, kept as it is when it already has that
// extension; nothing for an empty name or ".ini" alone.
String GlobalIniFileName(const String& Name) {
    // "grid" becomes "grid.ini", while "grid.ini" stays as it is. The bare extension is treated as
    // empty, since it has no base name.
    if (Name.empty() || SameText(Name, u".ini")) return String();
    if (EndsText(u".ini", Name)) return Name;
    return Name + u".ini";
}

} // namespace

void TkxIntl::Connect() {
    TkxIntl* global = kxInternational;
    if (!global) return;
    // Set before the self test, so connecting the global object itself still marks it connected
    // although there is nothing to copy.
    global->FConnected = true;
    if (global == this) return;

    global->FValidationFeedback->SetErrorForeColor(FValidationFeedback->GetErrorForeColor());
    global->FValidationFeedback->SetErrorBackColor(FValidationFeedback->GetErrorBackColor());
    // These calls copy text by text into the objects the global already owns, so pointers other
    // code holds to them stay valid.
    CopyTexts(FFilterDialog.get(), global->FFilterDialog.get());
    CopyTexts(FRichEdit.get(), global->FRichEdit.get());
    CopyTexts(FSearchDialog.get(), global->FSearchDialog.get());
    CopyTexts(FMonthCalendar.get(), global->FMonthCalendar.get());
    CopyTexts(FGridTitleMenu.get(), global->FGridTitleMenu.get());
    CopyTexts(FLocateDialog.get(), global->FLocateDialog.get());
    CopyTexts(FUserMessages.get(), global->FUserMessages.get());
    CopyTexts(FNavigator.get(), global->FNavigator.get());
    global->FGridTitlesAlwaysUseStyle = FGridTitlesAlwaysUseStyle;
    global->FADO->SetUseLocateWhenFindingValue(FADO->GetUseLocateWhenFindingValue());
    global->FOKCancelBitmapped = FOKCancelBitmapped;
    global->FBtnOKCaption = FBtnOKCaption;
    global->FBtnCancelCaption = FBtnCancelCaption;
    global->FCompatibilty->SetRichEditEnableZoom(FCompatibilty->GetRichEditEnableZoom());
    global->FCompatibilty->SetPaintNonEditableComboAsButton(FCompatibilty->GetPaintNonEditableComboAsButton());
    global->FCompatibilty->SetGridLinePaintingAsVL10(FCompatibilty->GetGridLinePaintingAsVL10());
    global->FCompatibilty->SetGlobalGridPadColumnStyle(FCompatibilty->GetGlobalGridPadColumnStyle());
    // May make the style fixer, when the title bar option is on under a custom style.
    global->FHiResSettings->Assign(FHiResSettings.get());

    // Only the global's copy gets the extension; this component keeps the name as entered, so
    // connecting again gives the same result.
    global->FIniFileName = GlobalIniFileName(FIniFileName);

    // The setters run on the global itself, where their test against this fails, so nothing is
    // forwarded further.
    global->SetCheckBoxInGridStyle(FCheckBoxInGridStyle);
    global->SetGridPaintStyle(FGridPaintStyle);
    global->OnValidationErrorUsingMask = OnValidationErrorUsingMask;
    global->OnInitVelmoraDialog = OnInitVelmoraDialog;
    global->FDialogFontStyle = FDialogFontStyle;
    global->FUseLocateMethodForSearch = FUseLocateMethodForSearch;
    global->FFastSQLCancelRange = FFastSQLCancelRange;
    global->FDefaultEpochYear = FDefaultEpochYear;
    global->FFilterMemoSize = FFilterMemoSize;
}

void TkxIntl::ValidationErrorUsingMask(TComponent* Component, TField* Field, String Msg) {
    // Filled in before the handler runs, so the handler sees the final default text. Msg is a
    // copy, and rewording it does not touch the caller's string.
    if (Msg.empty()) Msg = Format(SMaskEditErr, {String()});
    Boolean DoDefault = true;
    if (OnValidationErrorUsingMask) OnValidationErrorUsingMask(Component, Field, Msg, DoDefault);
    // A handler that clears the flag makes this return normally, so callers must expect to go on
    // with the input unaccepted by the mask.
    if (!DoDefault) return;
    MessageBeep(MB_OK);
    throw EInvalidOperation(Msg);
}

// ---- system fonts

namespace {

// The window layer keeps no icon-title font and no non-client metrics, so
// the screen's fonts come from the system font, as when the system cannot
// tell them.
void TakeSystemFont(TFont* Font) { Font->SetHandle(FromGdiObj<HFONT>(GetStockObject(SYSTEM_FONT))); }

} // namespace

void ScreenGetMetricSettings() {
    // Remembered so that both the normal and the failing path put back the caller's setting rather
    // than simply switching hints on.
    const Boolean showHint = Application->GetShowHint();
    Application->SetShowHint(false);
    try {
        TakeSystemFont(Screen->GetIconFont());
        // The hint font only gets a size and a colour; its face is left as it was.
        Screen->GetHintFont()->SetSize(8);
        TakeSystemFont(Screen->GetMenuFont());
        TakeSystemFont(Screen->GetMessageFont());
        TakeSystemFont(Screen->GetCaptionFont());
        Screen->GetHintFont()->SetColor(clInfoText);
        Screen->GetMenuFont()->SetColor(clMenuText);
        Screen->GetMessageFont()->SetColor(clWindowText);
    } catch (...) {
        Application->SetShowHint(showHint);
        throw;
    }
    Application->SetShowHint(showHint);
}

// ---- colour ramps

namespace {

// Channels stay in floating point until the weighted sum is done, so each is rounded once only.
struct TRGB {
    double R, G, B;
};

// A colour as the active style shows it, in RGB.
TRGB ToRGB(TColor Color) {
    // ColorToRGB turns a symbolic system colour into real channel values, which the mixing needs.
    const COLORREF c = ColorToRGB(StyleServices()->GetSystemColor(Color));
    return TRGB{double(GetRValue(c)), double(GetGValue(c)), double(GetBValue(c))};
}

// Each channel rounded on its own, halves to even.
Byte RoundChannel(double Value) { return static_cast<Byte>(std::nearbyint(Value)); }

// A weighted mix of two colours: A × wa + B × wb per channel.
TColor Mix(const TRGB& A, double wa, const TRGB& B, double wb) {
    // Halves go to the even neighbour: 126.5 gives 126 and 127.5 gives 128. The weights must add
    // up to at most 1, or a channel could leave the byte range.
    return TColor(RGB(RoundChannel(A.R * wa + B.R * wb), RoundChannel(A.G * wa + B.G * wb),
                      RoundChannel(A.B * wa + B.B * wb)));
}

// Fills Ramp with 256 steps from From (entry 0) to To (entry 255).
void FillRamp(TkxColorArray& Ramp, const TRGB& From, const TRGB& To) {
    Ramp.resize(256);
    for (Integer i = 0; i < 256; ++i) {
        // The two weights add up to 1. From black to white, entry 51 has w = 0.2 and gives 255 ×
        // 0.2 = 51 per channel; entries 0 and 255 are exactly the end colours.
        const double w = i / 255.0;
        const double v = (255 - i) / 255.0;
        Ramp[i] = Mix(To, w, From, v);
    }
}

// The element whose colours check boxes take.
TThemedElementDetails CheckBoxElement() { return StyleServices()->GetElementDetails(tbCheckBoxCheckedNormal); }

} // namespace

void TkxIntl::InitStyleColorsAndFonts() {
    TCustomStyleServices* style = TStyleManager::ActiveStyle();
    // Compares the style object's address only, so repeated calls are cheap. Colours changed
    // inside the same style object do not trigger a rebuild.
    if (style == LastActiveStyle) return;
    LastActiveStyle = style;
    if (kxInternational && kxInternational->GetHiResSettings()->GetFixMenuFont()) {
        ScreenGetMetricSettings();
        const Integer ppi = Screen->GetPixelsPerInch();
        // The fonts have just been read afresh, so the scaling never adds up over several style
        // changes. At 144 dots per inch a size of 9 becomes 9 × 96 / 144 = 6.
        if (ppi > 96 && !TStyleManager::IsCustomStyleActive()) {
            TFont* menu = Screen->GetMenuFont();
            menu->SetSize(static_cast<Integer>(std::nearbyint(menu->GetSize() * 96.0 / ppi)));
        }
    }
    InitBitmapGrayScaleConverter();
    GetCheckSize(CheckWidth, CheckHeight);
}

// The parameters hide the static members of the same names: results go to the caller's variables,
// and the shared size changes only when the caller passes those members, as
// InitStyleColorsAndFonts does.
void TkxIntl::GetCheckSize(Integer& CheckWidth, Integer& CheckHeight) {
    TCustomStyleServices* style = StyleServices();
    if (style->GetEnabled()) {
        TSize size{0, 0};
        // A memory device context is enough for measuring, so no window is needed.
        HDC dc = CreateCompatibleDC(nullptr);
        style->GetElementSize(dc, CheckBoxElement(), esActual, size, Screen->GetPixelsPerInch());
        DeleteDC(dc);
        if (size.cx < 1 || size.cy < 1) size = TSize{13, 13};
        CheckWidth = size.cx;
        CheckHeight = size.cy;
        return;
    }
    HBITMAP strip = LoadBitmap(nullptr, OBM_CHECKBOXES);
    BITMAP info;
    // The dimensions are copied into info, so the bitmap can be released before they are used, and
    // it is released on the failing path too.
    const bool read = strip && GetObject(ToGdiObj(strip), sizeof(info), &info) != 0;
    if (strip) DeleteObject(strip);
    if (!read) throw EOutOfResources(u"The system check-box bitmap cannot be read");
    // The strip holds four cells across and three down; a 52 by 39 bitmap gives 13 by 13.
    CheckWidth = info.bmWidth / 4;
    CheckHeight = info.bmHeight / 3;
}

void TkxIntl::InitBitmapGrayScaleConverter() {
    TCustomStyleServices* style = StyleServices();
    TColor text = clBlack;
    // Assigned again on failure, so the fallback holds whatever the call left in the variable.
    if (!style->GetElementColor(CheckBoxElement(), ecTextColor, text)) text = clBlack;
    TColor fill = clWindow;
    if (!style->GetElementColor(CheckBoxElement(), ecFillColor, fill)) fill = clWindow;
    // Must be stored before C and K are taken below, because the check-box and disabled ramps are
    // built from these two members.
    CheckboxColor = text;
    CheckboxBackColor = fill;
    const TRGB B = ToRGB(style->GetStyleColor(scButtonNormal));
    const TRGB T = ToRGB(style->GetStyleFontColor(sfWindowTextNormal));
    const TRGB D = ToRGB(style->GetStyleFontColor(sfButtonTextDisabled));
    const TRGB C = ToRGB(CheckboxColor);
    const TRGB K = ToRGB(CheckboxBackColor);
    AllGray.resize(256);
    // Entry i is the grey of level i, so a brightness can be used directly as the index.
    for (Integer i = 0; i < 256; ++i) AllGray[i] = TColor(RGB(Byte(i), Byte(i), Byte(i)));
    FillRamp(AllIconColor, T, B);
    FillRamp(AllCheckboxInGridColor, C, K);
    FillRamp(AllDisabled, D, K);
}

// The ramp parameter hides the static member of the same name; the shared ramp changes only if the
// caller passes it in.
void TkxIntl::InitColorArray(TColor newColor, TkxColorArray& AllIconColor, Boolean SupportReverse) {
    TCustomStyleServices* style = StyleServices();
    const TRGB B = ToRGB(style->GetStyleColor(scButtonNormal));
    const TRGB T = ToRGB(style->GetStyleFontColor(sfWindowTextNormal));
    const TRGB N = ToRGB(newColor);
    // Text brighter than the button face, by the sum of the channels, marks a dark style. White
    // text (765) on a face of 40, 40, 40 (120) reverses the ramp: entry 0 is then the face and
    // entry 255 newColor.
    const Boolean reverse = SupportReverse && T.R + T.G + T.B > B.R + B.G + B.B;
    if (reverse)
        FillRamp(AllIconColor, B, N);
    else
        FillRamp(AllIconColor, N, B);
}

// ---- dialog buttons

TButton* kxCreateCommonButton(TWinControl* Parent, TBitBtnKind Kind) {
    TkxIntl* intl = kxInternational;
    const Integer ppi = Screen->GetPixelsPerInch();
    const Boolean bitmapped = (!intl || intl->GetOKCancelBitmapped()) && ppi <= 96;
    // When set, this and button below are the same object, so the shared steps apply to both sorts
    // of button.
    TBitBtn* glyphButton = bitmapped ? new TBitBtn(Parent) : nullptr;
    TButton* button = glyphButton ? glyphButton : new TButton(Parent);
    button->SetParent(Parent);
    button->SetVisible(false);
    // Multiplied before dividing, to keep the fraction until the end: at 120 dots per inch 77 ×
    // 120 / 96 gives 96, cut down from 96.25.
    button->SetWidth(ppi * 77 / 96);
    button->SetHeight(ppi * 24 / 96);
    if (glyphButton) {
        glyphButton->SetMargin(2);
        glyphButton->SetKind(Kind);
        glyphButton->SetLayout(blGlyphLeft);
        glyphButton->SetNumGlyphs(2);
        glyphButton->SetSpacing(-1);
        // Replaces the height set above, as glyph buttons are slightly taller: 27 instead of 24 at
        // 96 dots per inch.
        glyphButton->SetHeight(ppi * 27 / 96);
        TFont* font = glyphButton->GetFont();
        font->SetColor(clWindowText);
        font->SetHeight(-11);
        font->SetName(u"MS Sans Serif");
        font->SetStyle(intl ? intl->GetDialogFontStyle() : TFontStyles());
    }
    // Runs after SetKind, so the captions and modal results set here are the ones that remain.
    switch (Kind) {
    case bkOK:
        button->SetCaption(intl ? intl->GetBtnOKCaption() : String(u"&OK"));
        button->SetModalResult(mrOk);
        break;
    case bkCancel:
        button->SetCaption(intl ? intl->GetBtnCancelCaption() : String(u"Cancel"));
        button->SetModalResult(mrCancel);
        button->SetCancel(true);
        break;
    case bkHelp:
        button->SetCaption(u"Help");
        break;
    default:
        // A push button shows the caption a glyph button of that kind has.
        if (!glyphButton) button->SetCaption(TBitBtn::KindCaption(Kind));
        break;
    }
    return button;
}

// ---- start-up and shut-down

VELMORA_INITIALIZATION(kxintl, 1050) {
    // The IDE's framework filter lists the non-visual class with the
    // visual controls.
    GroupDescendentsWith(TkxIntl::StaticClass(), TControl::StaticClass());
    // Owned by the application object, which frees it if it goes before finalization.
    kxInternational = new TkxIntl(Application);
    TkxIntl::GridCheckControls = new TList();
}

VELMORA_FINALIZATION(kxintl) {
    FreeAndNil(TkxIntl::FixStyleForHiRes);
    // Does nothing when the application has already freed the object, since its destructor cleared
    // the pointer.
    delete kxInternational;
    FreeAndNil(TkxIntl::GridCheckControls);
}

} // namespace velmora

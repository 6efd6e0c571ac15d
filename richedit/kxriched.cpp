// TkxCustomRichEdit: the window it makes and keeps its text across, the
// formatting rectangle with its gutter, zoom and line width, the form-file
// data, and the window messages it answers; the unit's start-up.
#include "richedit/kxriched.h"
#include "richedit/kxriched_internal.h"
#include "richedit/kxrtfconverter.h"
#include "richedit/kxricholecallback.h"
#include "richedit/kxrichole.h"
#include "platform/automation/oleerrors.h"
#include "platform/controls/commondialogs.h"
#include "platform/controls/menus.h"
#include "platform/rtl/list.h"

#include "edits/kxdbedit.h"
#include "foundation/kxcommon.h"
#include "foundation/kxframe.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/data/field.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/strutils.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/buttons.h"
#include "platform/controls/controlcanvas.h"
#include "platform/controls/forms.h"
#include "platform/controls/stylehooks.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/device.h"
#include "platform/printing/printers.h"
#include "platform/graphics/styles.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/windows/application.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/geometry.h"
#include "platform/windows/paint.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/mouse.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace velmora {

using kxriched_detail::TScopedValue;

namespace {

// These ids stay zero until the unit's start-up block registers the formats, so kxCF_RTF and its
// two companions return 0 before then.
UINT gCF_RTF = 0;
UINT gCF_RTFUTF8 = 0;
UINT gCF_RTFNCR = 0;

// SendMessage runs the window procedure before it returns, and event handlers may run inside it.
// Code that goes on using the control after such a call therefore holds a TControlGuard where a
// handler could free it.
LRESULT Send(TkxCustomRichEdit* Edit, UINT Msg, WPARAM wp = 0, LPARAM lp = 0) {
    return SendMessage(Edit->GetHandle(), Msg, wp, lp);
}

// One inch is 2.537 centimetres in the rich-edit family.
constexpr Double kCentimetresPerInch = 2.537;

Boolean PrinterInstalled() { return Printer()->GetPrinters()->GetCount() > 0; }

// Dividing a pixel size by the matching resolution gives inches: 5100 pixels at 600 per inch is
// 8.5 inches.
struct TPrinterPage {
    Integer PhysicalWidth = 0;  // printer pixels
    Integer PhysicalHeight = 0; // printer pixels
    Integer PixelsPerInchX = 0;
    Integer PixelsPerInchY = 0;
};

// The current printer's page; false while there is no printer.
Boolean CurrentPrinterPage(TPrinterPage& Page) {
    // With no printer Page is left as the caller passed it, so the result must be tested before
    // its fields are used.
    if (!PrinterInstalled()) return false;
    // The device context belongs to the Printer object, so it is not deleted here.
    HDC dc = Printer()->GetHandle();
    Page.PhysicalWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
    Page.PhysicalHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
    Page.PixelsPerInchX = GetDeviceCaps(dc, LOGPIXELSX);
    Page.PixelsPerInchY = GetDeviceCaps(dc, LOGPIXELSY);
    return true;
}

} // namespace

UINT kxCF_RTF() { return gCF_RTF; }
UINT kxCF_RTFUTF8() { return gCF_RTFUTF8; }
UINT kxCF_RTFNCR() { return gCF_RTFNCR; }

// ---- print margins and header/footer

VELMORA_PUBLISHED(TkxPrintMargins) {
    // NoDefault leaves the filer no value to compare with, so a margin goes into the form file
    // whatever it holds, zero included.
    r.Property(u"Top", &TkxPrintMargins::GetTop, &TkxPrintMargins::SetTop).NoDefault();
    r.Property(u"Bottom", &TkxPrintMargins::GetBottom, &TkxPrintMargins::SetBottom).NoDefault();
    r.Property(u"Left", &TkxPrintMargins::GetLeft, &TkxPrintMargins::SetLeft).NoDefault();
    r.Property(u"Right", &TkxPrintMargins::GetRight, &TkxPrintMargins::SetRight).NoDefault();
}

// Copies the four fields directly from another set of margins. A source of another class, or a
// null one, fails the cast and is left to the base class.
void TkxPrintMargins::Assign(TPersistent* Source) {
    if (auto* m = dynamic_cast<TkxPrintMargins*>(Source)) {
        FTop = m->FTop;
        FBottom = m->FBottom;
        FLeft = m->FLeft;
        FRight = m->FRight;
        return;
    }
    TPersistent::Assign(Source);
}

VELMORA_PUBLISHED(TkxRTFHeaderFooter) {
    using Self = TkxRTFHeaderFooter;
    r.Property(u"VertMargin", &Self::GetVertMargin, &Self::SetVertMargin).NoDefault();
    r.Property(u"LeftText", &Self::GetLeftText, &Self::SetLeftText);
    r.Property(u"CenterText", &Self::GetCenterText, &Self::SetCenterText);
    r.Property(u"RightText", &Self::GetRightText, &Self::SetRightText);
    r.Property(u"Font", &Self::GetFont, &Self::SetFont);
    r.Property(u"LineSeparator", &Self::GetLineSeparator, &Self::SetLineSeparator).Default(false);
}

TkxRTFHeaderFooter::TkxRTFHeaderFooter() : FFont(std::make_unique<TFont>()) {}
TkxRTFHeaderFooter::~TkxRTFHeaderFooter() = default;

// Copies the settings into the font this object owns. Value stays the caller's, and the pointer
// GetFont hands out does not change.
void TkxRTFHeaderFooter::SetFont(TFont* Value) { FFont->Assign(Value); }

void TkxRTFHeaderFooter::Assign(TPersistent* Source) {
    if (auto* h = dynamic_cast<TkxRTFHeaderFooter*>(Source)) {
        FVertMargin = h->FVertMargin;
        FLeftText = h->FLeftText;
        FCenterText = h->FCenterText;
        FRightText = h->FRightText;
        // The font is copied by content, so each header or footer keeps its own TFont and neither
        // depends on the other's lifetime.
        FFont->Assign(h->FFont.get());
        FLineSeparator = h->FLineSeparator;
        return;
    }
    TPersistent::Assign(Source);
}

// ---- TkxCustomRichEdit

VELMORA_PUBLISHED(TkxCustomRichEdit) {}

// These handlers are reached only through the inherited call at the end of WndProc. A message that
// WndProc answers itself with an early return, such as EM_FORMATRANGE, never gets to this table.
VELMORA_MESSAGES(TkxCustomRichEdit) {
    m.On(WM_ERASEBKGND, &TkxCustomRichEdit::WMEraseBkgnd);
    m.On(WM_HSCROLL, &TkxCustomRichEdit::WMHScroll);
    m.On(WM_VSCROLL, &TkxCustomRichEdit::WMVScroll);
    m.On(WM_NCDESTROY, &TkxCustomRichEdit::WMNCDestroy);
    m.On(WM_GETDLGCODE, &TkxCustomRichEdit::WMGetDlgCode);
    m.On(CM_SHOWINGCHANGED, &TkxCustomRichEdit::CMShowingChanged);
    m.On(CM_FONTCHANGED, &TkxCustomRichEdit::CMFontChanged);
    m.On(CN_KEYDOWN, &TkxCustomRichEdit::CNKeyDown);
    m.On(CN_CHAR, &TkxCustomRichEdit::CNChar);
}

TkxCustomRichEdit::TkxCustomRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner) {
    // clNone stands for "no colour remembered yet". CreateWnd stores the control's normal colour
    // here only while this value is still in place.
    LastColor = clNone;
    FEditWidth = rewWindowSize;
    FPrintMargins = std::make_unique<TkxPrintMargins>();
    FHeader = std::make_unique<TkxRTFHeaderFooter>();
    FFooter = std::make_unique<TkxRTFHeaderFooter>();
    FPrintPageSize = 1;
    // Both loops walk the enumerators by their order of declaration, so a new one placed between
    // the two ends is switched on by default. Bold, italic and underline are left out of the popup
    // menu here.
    for (Integer o = rpoPopupEdit; o <= rpoPopupMSWordSpellCheck; ++o)
        if (o != rpoPopupBold && o != rpoPopupItalic && o != rpoPopupUnderline)
            FPopupOptions.Include(TkxRichEditPopupOption(o));
    for (Integer o = reoShowSaveExit; o <= reoShowMainMenuIcons; ++o) FEditorOptions.Include(TkxRichEditOption(o));
    FEditorOptions.Include(reoShowZoomCombo);
    FEditorCaption = u"Edit Rich Text";
    FWordWrap = true;
    FHideSelection = false;
    FMeasurementUnits = muInches;
    SetAutoSelect(false);
    FObjectVerbs = std::make_unique<TStringList>();
    OleMenuItemList = std::make_unique<TList>();
    CreateRuntimeComponents();
    {
        // The screen's vertical resolution is read once and used for every twip, zoom and page
        // conversion. It is also a divisor in PixelsToTwips, which is why a zero or negative
        // answer is replaced by 96.
        HDC dc = GetDC(nullptr);
        ScreenPixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
        if (ScreenPixelsPerInch <= 0) ScreenPixelsPerInch = 96;
    }
    // The callback object is made once and held here for the control's whole life. SetUpOle hands
    // the same one to each new window.
    FRichEditOleCallback = TComPtr<IRichEditOleCallback>(new TRichEditOleCallback(this));
    // A control made in code counts as version 2. One read from a form file is set back to 1 by
    // ReadState until the file's own RichEditVersion arrives.
    FRichEditVersion = 2;
    FEditorPosition = std::make_unique<TkxFormPosition>();
    if (Application) FPrintJobName = Application->GetTitle();
    FLines = std::make_unique<TkxRichEditStrings>(this);
    FHighlightColor = clYellow;
    FFrame = std::make_unique<TkxEditFrame>(this);
    FCanvas = std::make_unique<TControlCanvas>();
    FCanvas->SetControl(this);
    FZoomMultiplier = 1;
    FSaveFormat = kxrsfRTF;
}

TkxCustomRichEdit::~TkxCustomRichEdit() {
    FreeObjectItems();
    FOleSelObject.Reset();
    FCanvas.reset();
    // The window must go while this class's members and overrides still exist, because DestroyWnd
    // and WMNCDestroy use them. In the base destructor it would be too late for both.
    if (HandleAllocated()) DestroyHandle();
    // The buttons can outlive this control, so they must drop their reference to it or they would
    // notify a destroyed object.
    if (FUserSpeedButton1) FUserSpeedButton1->RemoveFreeNotification(this);
    if (FUserSpeedButton2) FUserSpeedButton2->RemoveFreeNotification(this);
}

// Patch is an optional array of switches. Without an array every switch is off, and an element
// counts as on only when it holds a Boolean true: an integer 1 reads as off.
Boolean TkxCustomRichEdit::PatchOn(Integer Index) const {
    if (!VarIsArray(Patch)) return false;
    const Variant v = Patch[Index];
    return VarType(v) == varBoolean && v.AsBoolean();
}

// A missing array and a null or empty element all read as 0, so the caller cannot tell them from a
// stored 0.
Integer TkxCustomRichEdit::PatchInt(Integer Index) const {
    if (!VarIsArray(Patch)) return 0;
    const Variant v = Patch[Index];
    return VarIsNull(v) || VarIsEmpty(v) ? 0 : v.AsInteger();
}

// This is false while designing, so the grid rules for Tab, Enter and WM_CHAR apply only in the
// running program.
Boolean TkxCustomRichEdit::InGridParent() const {
    return GetParent() && kxIsClass(GetParent(), u"TCustomGrid") && !FComponentState.Contains(csDesigning);
}

// ---- the family's virtual operations that later subsystems give a body

Boolean TkxCustomRichEdit::GetReadOnly() { return TCustomEdit::GetReadOnly(); }

void TkxCustomRichEdit::SetReadOnly(Boolean Value) { TCustomEdit::SetReadOnly(Value); }

// UseDefault is passed by reference, so a handler can change it. With no handler assigned the
// caller's value stands.
void TkxCustomRichEdit::DoURLOpen(const String& URLLink, Boolean& UseDefault) {
    if (OnURLOpen) OnURLOpen(this, URLLink, UseDefault);
}

// CreateParams turns this answer into WS_EX_TRANSPARENT, and CreateWnd uses it again to switch off
// the parent's clipping.
Boolean TkxCustomRichEdit::isTransparentEffective() {
    return FFrame->GetTransparent() && FFrame->IsFrameEffective() && !FComponentState.Contains(csDesigning);
}

void TkxCustomRichEdit::SetSelText(const String& S) {
    // Element 11 is written by CreateParams and says whether the window is a RICHEDIT50W. Only
    // that class gets the direct message here, and GetSelText makes the same choice.
    if (!PatchOn(11)) {
        TCustomEdit::SetSelText(S);
        return;
    }
    const String wide = S;
    Send(this, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

String TkxCustomRichEdit::GetSelText() {
    if (!PatchOn(11)) return TCustomEdit::GetSelText();
    TCharRange range;
    Send(this, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    // A selection from 3 to 8 gives a length of 5 and a buffer of 6, the extra place being for the
    // terminator the control writes. A negative span counts as empty.
    const Integer length = std::max<Integer>(range.cpMax - range.cpMin, 0);
    String buffer(std::size_t(length) + 1, Char(0));
    const Integer got = Integer(Send(this, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data())));
    // The count the control reports is held between 0 and length, so the returned string never
    // includes the terminator or unused places.
    buffer.resize(std::size_t(std::clamp(got, 0, length)));
    return buffer;
}




void TkxCustomRichEdit::DoInitDialog(TForm* Form) {
    if (OnInitDialog) OnInitDialog(Form);
}

void TkxCustomRichEdit::DoCloseDialog(TForm* Form) {
    if (OnCloseDialog) OnCloseDialog(Form);
}

void TkxCustomRichEdit::DoCreateDialog(TForm* Form) {
    if (OnCreateDialog) OnCreateDialog(Form);
}

// The three texts and DoDefault are references: what the handler puts in them is what the caller
// goes on with. Without a handler they come back unchanged. DoPrintFooter works the same way.
void TkxCustomRichEdit::DoPrintHeader(TRect DrawRect, Integer PageNumber, String& LeftText, String& CenterText,
                                      String& RightText, Boolean& DoDefault) {
    if (OnPrintHeader) OnPrintHeader(this, DrawRect, PageNumber, LeftText, CenterText, RightText, DoDefault);
}

void TkxCustomRichEdit::DoPrintFooter(TRect DrawRect, Integer PageNumber, String& LeftText, String& CenterText,
                                      String& RightText, Boolean& DoDefault) {
    if (OnPrintFooter) OnPrintFooter(this, DrawRect, PageNumber, LeftText, CenterText, RightText, DoDefault);
}

// ---- lines and copying

TStrings* TkxCustomRichEdit::GetLines() const { return FLines.get(); }

void TkxCustomRichEdit::SetLines(TStrings* Value) { ILines()->Assign(Value); }

// Plain text, or Patch element 12, sends the stream through the platform's own lines; otherwise it
// goes through FLines. CreateWnd and ReadState both load through here, so the plain-text mode has
// to be right before the call.
void TkxCustomRichEdit::LoadSavedLines(TStream* Stream) {
    if (PatchOn(12) || GetPlainText()) ILines()->LoadFromStream(Stream);
    else FLines->LoadFromStream(Stream);
}

void TkxCustomRichEdit::CopyRichEditFromBlob(TField* Field) {
    // A null field leaves the present text alone, while an empty field clears it, because the
    // Clear below still runs.
    if (!Field) return;
    auto* blob = dynamic_cast<TBlobField*>(Field);
    TScopedValue<Boolean> skip(SkipChange, true);
    TMemoryStream stream;
    if (blob) blob->SaveToStream(&stream);
    else {
        // A field that is not a blob has no stream of its own, so its string is turned into UTF-8
        // bytes and loaded the same way as blob data.
        const TBytes bytes = TEncoding::UTF8()->GetBytes(Field->GetAsString());
        if (!bytes.empty()) stream.WriteBuffer(bytes.data(), Integer(bytes.size()));
    }
    // Writing left the position at the end, and a load from there would find nothing.
    stream.SetPosition(0);
    ILines()->Clear();
    const Integer maxLength = GetMaxLength();
    // A length limit is raised by one for the load, so 100 becomes 101, and is put back on both
    // the normal and the failing way out. A limit of 0 is not touched.
    if (maxLength > 0) SetMaxLength(maxLength + 1);
    try {
        if (!PatchOn(12) && !GetPlainText()) FLines->LoadFromStream(&stream);
        else ILines()->LoadFromStream(&stream);
    } catch (...) {
        if (maxLength > 0) SetMaxLength(maxLength);
        throw;
    }
    if (maxLength > 0) SetMaxLength(maxLength);
}

// ---- properties

void TkxCustomRichEdit::SetSaveFormat(TkxRTFSaveFormat Value) {
    // The save format and the plain-text mode change together: any format but kxrsfRTF makes the
    // control plain text.
    FSaveFormat = Value;
    SetPlainText(Value != kxrsfRTF);
}

// Decides whether the scroll-bar setting goes into the form file. ssNone is stored only for an
// edit on a panel that sits directly in a TkxRichEditBar.
Boolean TkxCustomRichEdit::StoreScrollBars() const {
    if (GetScrollBars() != ssNone) return true;
    TWinControl* panel = GetParent();
    return panel && kxIsClass(panel, u"TPanel") && panel->GetParent() &&
           kxIsClass(panel->GetParent(), u"TkxRichEditBar");
}


void TkxCustomRichEdit::SetFrame(TkxEditFrame* Value) { FFrame->Assign(Value); }

void TkxCustomRichEdit::SetHideSelection(Boolean Value) {
    // The field is what CreateParams reads for ES_NOHIDESEL, so a value set before the window
    // exists still takes effect when it is made.
    FHideSelection = Value;
    if (HandleAllocated()) TCustomEdit::SetHideSelection(Value);
}

void TkxCustomRichEdit::SetWordWrap(Boolean Value) {
    FWordWrap = Value;
    TCustomRichEdit::SetWordWrap(Value);
}

void TkxCustomRichEdit::SetOleOptions(TkxRichEditOleOptions Value) {
    if (FOleOptions == Value) return;
    FOleOptions = Value;
    // The OLE interface and callback are set up while the window is created, so a change of
    // options needs a new one. DestroyWnd and CreateWnd carry the text, selection and modified
    // state across.
    if (HandleAllocated()) RecreateWnd();
}

void TkxCustomRichEdit::SetEditorPosition(TkxFormPosition* Value) { FEditorPosition->Assign(Value); }

void TkxCustomRichEdit::SetEditWidth(TkxRichEditWidth Value) {
    if (FEditWidth == Value) return;
    FEditWidth = Value;
    if (HandleAllocated()) SetEditRect();
}

void TkxCustomRichEdit::SetPrintMargins(TkxPrintMargins* Value) { FPrintMargins->Assign(Value); }
void TkxCustomRichEdit::SetPrintHeader(TkxRTFHeaderFooter* Value) { FHeader->Assign(Value); }
void TkxCustomRichEdit::SetPrintFooter(TkxRTFHeaderFooter* Value) { FFooter->Assign(Value); }

// The old button is released from the notification before the new one is registered, so only the
// button held now reports its destruction. In the running program the button itself is hidden.
// SetUserSpeedButton2 follows the same steps.
void TkxCustomRichEdit::SetUserSpeedButton1(TSpeedButton* Value) {
    if (FUserSpeedButton1 == Value) return;
    if (FUserSpeedButton1) FUserSpeedButton1->RemoveFreeNotification(this);
    FUserSpeedButton1 = Value;
    if (Value) {
        Value->FreeNotification(this);
        if (!FComponentState.Contains(csDesigning)) Value->SetVisible(false);
    }
}

void TkxCustomRichEdit::SetUserSpeedButton2(TSpeedButton* Value) {
    if (FUserSpeedButton2 == Value) return;
    if (FUserSpeedButton2) FUserSpeedButton2->RemoveFreeNotification(this);
    FUserSpeedButton2 = Value;
    if (Value) {
        Value->FreeNotification(this);
        if (!FComponentState.Contains(csDesigning)) Value->SetVisible(false);
    }
}

void TkxCustomRichEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomRichEdit::Notification(AComponent, Operation);
    // Once a button is being freed its pointer is cleared. Otherwise the setters and the
    // destructor would call RemoveFreeNotification on a dead object.
    if (Operation != opRemove) return;
    if (AComponent == FUserSpeedButton1) FUserSpeedButton1 = nullptr;
    if (AComponent == FUserSpeedButton2) FUserSpeedButton2 = nullptr;
}

// ---- window

void TkxCustomRichEdit::CreateParams(TCreateParams& Params) {
    // Version 1 keeps the platform's own window class and styles, and none of the choices below
    // apply to it.
    if (FRichEditVersion <= 1) {
        TCustomRichEdit::CreateParams(Params);
        return;
    }
    // The platform builds its rich-edit classes in; the library asked for
    // decides which class the window is made of.
    FLibHandle.clear();
    Boolean newest = false;
    if (FMSVersion >= 4) {
        FLibHandle = u"MSFTEDIT.DLL";
        newest = true;
    }
    if (FLibHandle.empty()) FLibHandle = u"RICHED20.DLL";
    TCustomRichEdit::CreateParams(Params);
    String className;
    // RICHEDIT50W needs FMSVersion 4 or more with switches 1 and 10 both off. Switch 1 alone
    // selects RICHEDIT. With FMSVersion 4 and only switch 10 on, the result is RICHEDIT20W.
    if (newest && !PatchOn(1) && !PatchOn(10)) className = u"RICHEDIT50W";
    else className = PatchOn(1) ? u"RICHEDIT" : u"RICHEDIT20W";
    // This comes after the inherited call, which fills Params, and before the style changes, which
    // add to what both have set.
    CreateSubClass(Params, className);
    // ES_DISABLENOSCROLL greys a scroll bar that is not needed instead of hiding it, so the text
    // width does not jump as lines come and go.
    if (!GetHideScrollBars()) Params.Style |= ES_DISABLENOSCROLL;
    if (!FHideSelection) Params.Style |= ES_NOHIDESEL;
    // Without these two class bits a change of size no longer repaints the whole window, which
    // reduces flicker.
    Params.WindowClass.style &= ~UINT(CS_HREDRAW | CS_VREDRAW);
    if (isTransparentEffective()) Params.ExStyle |= WS_EX_TRANSPARENT;
    // Records the class chosen for this window, which GetSelText and SetSelText look up later.
    // When Patch is no array there is nowhere to note it, and both use the inherited code.
    if (VarIsArray(Patch)) Patch.PutElement({11}, Variant(className == u"RICHEDIT50W"));
}

// The old interface is dropped first, so with reoDisableOLE the pointer stays null. A failure
// throws out of CreateWnd.
void TkxCustomRichEdit::SetUpOle() {
    FRichEditOle.Reset();
    if (FOleOptions.Contains(reoDisableOLE)) return;
    if (!RichEdit_GetOleInterface(GetHandle(), FRichEditOle)) throw EOleError(u"Unable to get interface");
    if (!RichEdit_SetOleCallback(GetHandle(), FRichEditOleCallback.Get())) {
        // The interface is let go before throwing, so FRichEditOle is never set without the
        // callback being in place.
        FRichEditOle.Reset();
        throw EOleError(u"Unable to set callback");
    }
}

void TkxCustomRichEdit::CreateWnd() {
    {
        TScopedValue<Boolean> skip(SkipChange, true);
        TCustomRichEdit::CreateWnd();
    }
    // The same bit is passed as value and as mask, so only advanced typography is switched on and
    // other typography options keep their state.
    if (FRichEditVersion > 1 && !PatchOn(14))
        Send(this, EM_SETTYPOGRAPHYOPTIONS, TO_ADVANCEDTYPOGRAPHY, TO_ADVANCEDTYPOGRAPHY);
    // The callback has to be in place before the text is loaded again, because the rich edit asks
    // it for storage when RTF brings in embedded objects.
    SetUpOle();
    // True only when the last DestroyWnd saved the text, so a first window and one made after a
    // parent change skip the reload.
    if (UseReloadStream && ReloadStream) {
        ReloadStream->SetPosition(0);
        const Integer maxLength = GetMaxLength();
        // The limit is raised by one for the load and restored even when the load throws, as in
        // CopyRichEditFromBlob.
        if (maxLength > 0) SetMaxLength(maxLength + 1);
        {
            TScopedValue<Boolean> skip(SkipChange, true);
            try {
                LoadSavedLines(ReloadStream.get());
            } catch (...) {
                if (maxLength > 0) SetMaxLength(maxLength);
                throw;
            }
        }
        if (maxLength > 0) SetMaxLength(maxLength);
        // where the user was, and whether the text was changed
        Send(this, EM_SETSEL, WPARAM(FReloadSelStart), LPARAM(FReloadSelEnd));
        // This follows the load, because putting text in can itself alter the modified flag.
        SetModified(FReloadModified);
    }
    if (FAutoURLDetect) {
        Send(this, EM_AUTOURLDETECT, 1);
        // The current event mask is read and ENM_LINK added to it, so notifications already asked
        // for are kept. The resulting EN_LINK arrives in WndProc as CN_NOTIFY.
        Send(this, EM_SETEVENTMASK, 0, Send(this, EM_GETEVENTMASK) | LPARAM(ENM_LINK));
    }
    // A new window starts unzoomed, so the remembered factor has to be sent again.
    if (FZoomMultiplier != 1) SendZoomFactor(FZoomMultiplier);
    if (isTransparentEffective()) kxDisableParentClipping(this);
    SetEditRect();
    if (!FFrame->GetTransparent() && !IsInGridPaint(this) && FFrame->GetEnabled() && !Focused() &&
        FFrame->GetNonFocusColor() != clNone && !FComponentState.Contains(csDesigning)) {
        // The normal colour is saved only the first time. When the window is made again GetColor
        // may already return the non-focus colour, and saving that would lose the real one.
        if (LastColor == clNone) LastColor = GetColor();
        SetColor(FFrame->GetNonFocusColor());
    }
}

void TkxCustomRichEdit::DestroyWnd() {
    UseReloadStream = false;
    // The text is not kept while the parent is changing or the control is being destroyed.
    // UseReloadStream then stays false, and the next CreateWnd does not load stale text.
    if (!InParentChanging && !FComponentState.Contains(csDestroying)) {
        if (!ReloadStream) ReloadStream = std::make_unique<TkxRichMemoryStream>();
        ReloadStream->Clear();
        ILines()->SaveToStream(ReloadStream.get());
        TCharRange range;
        Send(this, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
        // Both ends are kept, not just the caret, so CreateWnd can select the same range again.
        FReloadSelStart = range.cpMin;
        FReloadSelEnd = range.cpMax;
        FReloadModified = GetModified();
        UseReloadStream = true;
    }
    if (!FComponentState.Contains(csDestroying)) {
        TScopedValue<Boolean> skip(SkipChange, true);
        // This runs only after the text is in the stream. SkipChange is held around it because
        // emptying the old window is no edit by the user.
        ILines()->Clear();
    }
    TCustomRichEdit::DestroyWnd();
}

// The interfaces belong to the window that is going away, so they are released before the
// inherited handling finishes with it. Being tied to the message, this also covers a window
// destroyed without DestroyWnd.
void TkxCustomRichEdit::WMNCDestroy(TMessage& Message) {
    FLibHandle.clear();
    FOleSelObject.Reset();
    FRichEditOle.Reset();
    VELMORA_INHERITED_MESSAGE(Message);
}

// ---- layout

TkxRichEditWidth TkxCustomRichEdit::EffectiveEditWidth() {
    // The printer's width needs an installed printer; without one the control falls back to the
    // window's width.
    return FEditWidth == rewPrinterSize && PrinterInstalled() ? rewPrinterSize : rewWindowSize;
}

// Works out the rectangle in which the control formats its text and sends it with EM_SETRECT. At
// printer width the height comes from the paper and the line width goes through SetRightMargin.
// Otherwise the rectangle follows the window, with offsets that depend on border, grid and frame.
// Without a window nothing happens, and CreateWnd calls it again later.
void TkxCustomRichEdit::SetEditRect() {
    if (!HandleAllocated()) return;
    TScopedValue<Boolean> skip(SkipChange, true);
    const Integer gutter = GetEffectiveGutterWidth();
    const TRect client = GetClientRect();
    TRect r;
    TPrinterPage page;
    // A page without a usable resolution is treated like no printer, which also protects the
    // divisions below.
    if (EffectiveEditWidth() == rewPrinterSize && CurrentPrinterPage(page) && page.PixelsPerInchX > 0 &&
        page.PixelsPerInchY > 0) {
        const Double toInches = FMeasurementUnits == muCentimeters ? 1 / kCentimetresPerInch : 1;
        // The line width in inches is the paper less both margins. A sheet of 5100 pixels at 600
        // per inch is 8.5 inches, and margins of 1 inch each leave 6.5.
        const Double printable = Double(page.PhysicalWidth) / page.PixelsPerInchX -
                                 (FPrintMargins->GetLeft() + FPrintMargins->GetRight()) * toInches;
        r.Left = gutter;
        r.Top = 0;
        r.Right = client.Right - 4;
        // Paper height in screen pixels: 6600 printer pixels at 600 per inch become 1056 at a
        // screen resolution of 96. The 64-bit product keeps a large page from overflowing.
        r.Bottom = Integer(Int64(page.PhysicalHeight) * ScreenPixelsPerInch / page.PixelsPerInchY);
        Send(this, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
        if (!FComponentState.Contains(csDesigning)) {
            // SetRightMargin ignores a value it already holds. Clearing the field first makes it
            // send the line width again, which a newly made window needs even when the width is
            // the same.
            FRightMargin = 0;
            // For 6.5 inches at 96 pixels per inch this passes 623, one pixel less than the full
            // 624.
            SetRightMargin(Integer(std::trunc(printable * ScreenPixelsPerInch - 1)));
        }
        return;
    }
    r.Bottom = GetHeight();
    r.Right = client.Right - 2;
    const Boolean noBorder = GetBorderStyle() == bsNone;
    if (noBorder && IsInkxObjectView(this)) {
        r.Top = 0;
        r.Left = gutter - 2;
    } else if (noBorder && IsInGrid(this)) {
        r.Top = 1;
        r.Left = gutter - 1;
    } else if (FFrame->GetEnabled()) {
        // The frame adjusts the rectangle it is given, so the gutter is added to its answer and
        // not set beforehand.
        r = TRect{0, 0, client.Right - 1, client.Bottom + 1};
        FFrame->GetEditRectForFrame(r);
        r.Left += gutter - 2;
        if (GetWindowLong(GetHandle(), GWL_EXSTYLE) & LONG(WS_EX_TRANSPARENT)) r.Top -= 1;
        r.Bottom -= 2;
    } else {
        // The plain case: a gutter of 10 starts the text at 8, while a gutter of 0 gives -2, which
        // the limit below turns into 0.
        r.Top = 2;
        r.Left = gutter - 2;
        r.Bottom -= 2;
        r.Right = client.Right - 2;
    }
    // a rectangle left of the client area would cut the first characters
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    Send(this, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
}

void TkxCustomRichEdit::Resize() {
    TCustomRichEdit::Resize();
    // At printer width the lines are wrapped by the paper and not by the window, so a resize does
    // not set the rectangle again.
    if (EffectiveEditWidth() == rewWindowSize) SetEditRect();
}

// Takes the line width in pixels. Negative and unchanged values are ignored, and 0 goes back to
// wrapping at the window's edge.
void TkxCustomRichEdit::SetRightMargin(Integer Value) {
    if (Value < 0 || Value == FRightMargin) return;
    FRightMargin = Value;
    if (Value == 0) {
        // no target device: the window's width again
        if (HandleAllocated()) RecreateWnd();
        return;
    }
    if (!HandleAllocated()) return;
    HDC ic = CreateIC(u"DISPLAY", u"", u"", nullptr);
    // The control wants the line width in twips: 623 pixels at 96 per inch are sent as 9345.
    Send(this, EM_SETTARGETDEVICE, WPARAM(ic), LPARAM(PixelsToTwips(Value)));
    if (ic) DeleteDC(ic);
}

// An inch is 1440 twips, so at 96 pixels per inch one pixel is 15 twips. Both conversions multiply
// in 64 bits and drop the fraction, so a trip through pixels and back can lose up to a pixel's
// worth of twips.
Integer TkxCustomRichEdit::TwipsToPixels(Integer Twips) const { return Integer(Int64(Twips) * ScreenPixelsPerInch / 1440); }

Integer TkxCustomRichEdit::PixelsToTwips(Integer Pixels) const { return Integer(Int64(Pixels) * 1440 / ScreenPixelsPerInch); }

// FGutterWidth is held as a measure for 96 pixels per inch. Layout code has to use this adjusted
// value instead of the field.
Integer TkxCustomRichEdit::GetEffectiveGutterWidth() { return kxAdjustPixels(FGutterWidth, 96); }

void TkxCustomRichEdit::SetGutterWidth(Integer Value) {
    if (FGutterWidth == Value) return;
    FGutterWidth = Value;
    // While loading, or before there is a window, only the field changes and no event fires.
    // CreateWnd's own SetEditRect picks the new width up.
    if (FComponentState.Contains(csLoading) || !HandleAllocated()) return;
    SetEditRect();
    if (OnGutterWidthChange) OnGutterWidthChange(this);
    Invalidate();
}

// ---- zoom

Double TkxCustomRichEdit::GetZoomFactor() {
    if (HandleAllocated()) {
        DWORD numerator = 0, denominator = 0;
        // The control answers 0 over 0 when no zoom is set, and that reads as 1. The result is
        // cached, so the factor is still known when there is no window.
        Perform(EM_GETZOOM, WPARAM(&numerator), LPARAM(&denominator));
        FZoomMultiplier = numerator != 0 && denominator != 0 ? Double(numerator) / denominator : 1;
    }
    return FZoomMultiplier;
}

void TkxCustomRichEdit::SetZoomFactor(Double Value) {
    const Double now = GetZoomFactor();
    // EM_SETZOOM takes only ratios strictly between 1/64 and 64. A value outside that range is
    // ignored and the present zoom stays.
    if (Value != now && Value > 1.0 / 64 && Value < 64) SendZoomFactor(Value);
}

void TkxCustomRichEdit::SendZoomFactor(Double Value) {
    DWORD numerator = 0, denominator = 0;
    // A factor of 1 is sent as 0 over 0, which switches zooming off.
    if (Value != 1) {
        // The ratio is expressed in thousandths, rounded up: 1.5 gives 1500 and 1.2345 gives 1235.
        numerator = DWORD(std::trunc(Value * 1000 + 0.999999));
        // Rounding up must not reach 64. For 63.9995 the line above gives 64000, and cutting the
        // fraction instead gives 63999, which is still accepted.
        if (numerator > 63999) numerator = DWORD(std::trunc(Value * 1000));
        denominator = 1000;
    }
    if (HandleAllocated()) Perform(EM_SETZOOM, WPARAM(numerator), LPARAM(denominator));
    // The cache takes the ratio actually sent, so 1.2345 reads back as 1.235. Without a window
    // this is all that happens, and CreateWnd sends the factor later.
    FZoomMultiplier = denominator ? Double(numerator) / denominator : 1;
}

Boolean TkxCustomRichEdit::StoreZoomFactor() const {
    // GetZoomFactor refreshes its cached value and so cannot be const, hence the cast.
    return const_cast<TkxCustomRichEdit*>(this)->GetZoomFactor() != 1;
}

// Screen pixels per inch as the zoomed text shows them: 96 at a factor of 1.5 gives 144.
Integer TkxCustomRichEdit::ZoomPixelsPerInch() { return Integer(std::trunc(GetZoomFactor() * ScreenPixelsPerInch)); }

void TkxCustomRichEdit::ScaleForPPI(Integer NewPPI) {
    // The base class knows nothing of the header and footer fonts, which this class owns, so they
    // are adjusted separately.
    TCustomRichEdit::ScaleForPPI(NewPPI);
    for (TkxRTFHeaderFooter* part : {FHeader.get(), FFooter.get()})
        part->GetFont()->SetSize(kxAdjustPixels(part->GetFont()->GetSize(), 96));
}

// ---- fonts



void TkxCustomRichEdit::CMFontChanged(TMessage& Message) {
    TControlGuard alive(this);
    // The edit's handling, not the platform rich edit's, which would make
    // every new font the default format: that is only so at 96 pixels per
    // inch or less, or for plain text.
    TCustomEdit::CMFontChanged(Message);
    // Handlers run by the inherited call may have freed the control, and without a window there is
    // no default format to set.
    if (!alive || !HandleAllocated()) return;
    if (ScreenPixelsPerInch <= 96 || GetPlainText()) AssignDefaultFont();
}

// ---- RTF

// ---- import and export through the registered text converters

namespace {

// Runs the first converter of the direction registered for Format.
void Convert(TkxCustomRichEdit* Edit, Boolean Import, const String& Format, const String& FileName) {
    // Stays at fceNoErr when no entry matches Format, so an unregistered format returns without an
    // error and without touching the text.
    FCE code = fceNoErr;
    String message;
    {
        TkxRtfConverterList list(Import);
        for (Integer i = 0; i < list.formatClass->GetCount(); ++i) {
            // The lists run in parallel: the entry at i in libpath is the converter library for
            // the format at i in formatClass.
            if (list.formatClass->Get(i) != Format) continue;
            TkxRTFConverter converter(Edit->GetHandle(), list.libpath->Get(i));
            code = Import ? converter.ForeignToRTF(Edit, FileName, String())
                          : converter.RTFToForeign(Edit, FileName, String());
            // The text is fetched here because only the converter can supply it, and the converter
            // is gone by the time the exception is thrown.
            if (code != fceNoErr) message = converter.GetErrorMessage(code);
            break;
        }
    }
    // Thrown outside the block, so the converter and the list have already been destroyed.
    if (code != fceNoErr) throw EkxRTFError(message, code, 0);
}

} // namespace

void TkxCustomRichEdit::Import(const String& Format, const String& FileName) {
    Convert(this, true, Format, FileName);
}

void TkxCustomRichEdit::Export(const String& Format, const String& FileName) {
    Convert(this, false, Format, FileName);
}





// ---- form file

void TkxCustomRichEdit::DefineProperties(TFiler* Filer) {
    TCustomRichEdit::DefineProperties(Filer);
    // The version is defined ahead of the data, so on reading the right kind of window is chosen
    // before the text goes in. It is written every time, the data only when no field is bound.
    Filer->DefineProperty(
        u"RichEditVersion", [this](TReader* r) { ReadVersion(r); }, [this](TWriter* w) { WriteVersion(w); }, true);
    Filer->DefineBinaryProperty(
        u"Data", [this](TStream* s) { ReadData(s); }, [this](TStream* s) { WriteData(s); }, GetField() == nullptr);
}

void TkxCustomRichEdit::ReadVersion(TReader* Reader) {
    const Integer version = Integer(Reader->ReadInteger());
    const Boolean changed = version != FRichEditVersion;
    FRichEditVersion = version;
    // The version decides the window class in CreateParams, so a window that already exists has to
    // be made anew.
    if (changed && HandleAllocated()) RecreateWnd();
}

void TkxCustomRichEdit::WriteVersion(TWriter* Writer) {
    // A saved control counts as version 2 from then on, whatever version it was read with.
    FRichEditVersion = 2;
    Writer->WriteInteger(2);
}

void TkxCustomRichEdit::ReadData(TStream* Stream) {
    // ReadState has forced plain-text mode for the older form files. The proper mode must be back
    // before the data is loaded, or RTF would appear as its source.
    SetPlainText(FSaveFormat != kxrsfRTF);
    std::int32_t length = 0;
    // The layout is a four-byte length followed by that many bytes, as WriteData puts them.
    Stream->ReadBuffer(&length, 4);
    if (length < 0) throw EReadError(u"The rich edit's stored text has a negative length");
    if (length > 0 && !GetField()) {
        TMemoryStream data;
        // The data is read in pieces of at most 1 MiB: 2,500,000 bytes arrive as 1,048,576, again
        // 1,048,576, and 402,848. A wrong, huge length then fails when the stream runs out instead
        // of claiming all that memory at once.
        constexpr std::int32_t kBlock = 1 << 20;
        std::int32_t left = length;
        std::vector<Byte> big;
        while (left > 0) {
            const std::int32_t part = std::min(left, kBlock);
            big.resize(std::size_t(part));
            Stream->ReadBuffer(big.data(), part);
            data.WriteBuffer(big.data(), part);
            left -= part;
        }
        data.SetPosition(0);
        if ((!PatchOn(12) || FComponentState.Contains(csDesigning)) && !GetPlainText()) FLines->LoadFromStream(&data);
        else ILines()->LoadFromStream(&data);
    } else if (length > 0) {
        // a bound control shows its field: the stored bytes are passed over
        Stream->Seek(length, soCurrent);
    }
    // Tells ReadState that the text came through this block, so it does not read the lines a
    // second time.
    NewDataFormat = true;
}

void TkxCustomRichEdit::WriteData(TStream* Stream) {
    // The length goes in front of the text and is known only after saving, so the text is
    // collected in memory first.
    TMemoryStream data;
    ILines()->SaveToStream(&data);
    const std::int32_t size = std::int32_t(data.GetSize());
    Stream->WriteBuffer(&size, 4);
    if (size > 0) Stream->WriteBuffer(data.GetMemory(), size);
}

void TkxCustomRichEdit::ReadState(TReader* Reader) {
    // Version 1 is assumed until ReadVersion says otherwise, so a form file that holds no version
    // entry is handled as an old one.
    FRichEditVersion = 1;
    NewDataFormat = false;
    if (BoundMode) {
        TCustomRichEdit::ReadState(Reader);
        return;
    }
    const TCursor cursor = Screen ? Screen->GetCursor() : crDefault;
    if (Screen) Screen->SetCursor(crHourGlass);
    try {
        // In plain-text mode lines stored as strings are taken literally, which keeps any RTF
        // source intact for the second reading below.
        SetPlainText(true);
        TCustomRichEdit::ReadState(Reader);
        if (!NewDataFormat && HandleAllocated()) {
            // older form files keep the lines as strings: their RTF is read again
            TMemoryStream saved;
            ILines()->SaveToStream(&saved);
            saved.SetPosition(0);
            // The order matters: the source is saved while still plain, then the mode is switched,
            // and only then does the load interpret it as RTF.
            SetPlainText(FSaveFormat != kxrsfRTF);
            LoadSavedLines(&saved);
        }
    } catch (...) {
        // The forced plain-text mode and the hourglass cursor are undone on the failing way out as
        // well as on the normal one.
        SetPlainText(FSaveFormat != kxrsfRTF);
        if (Screen) Screen->SetCursor(cursor);
        throw;
    }
    SetPlainText(FSaveFormat != kxrsfRTF);
    if (Screen) Screen->SetCursor(cursor);
}

void TkxCustomRichEdit::WriteState(TWriter* Writer) { TCustomRichEdit::WriteState(Writer); }

void TkxCustomRichEdit::Loaded() {
    TCustomRichEdit::Loaded();
    if (!GetParentForm(this)) return;
    if (!FComponentState.Contains(csDesigning)) {
        // A window that already exists for an invisible control is hidden explicitly.
        if (!GetVisible() && HandleAllocated()) ShowWindow(GetHandle(), SW_HIDE);
        SetPopupCaptions();
    }
    // MS Sans Serif is a bitmap font that does not scale well on high-resolution screens, so Segoe
    // UI at 9 points replaces it there and any style is cleared.
    if (ScreenPixelsPerInch > 96 && GetFont()->GetName() == u"MS Sans Serif") {
        GetFont()->SetName(u"Segoe UI");
        GetFont()->SetStyle(TFontStyles{});
        GetFont()->SetSize(9);
    }
    // This comes after the replacement above, so the default text format takes the final font.
    AssignDefaultFont();
}

// ---- messages

void TkxCustomRichEdit::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case EM_FORMATRANGE:
        // printing and the preview measure and draw pages through the
        // window itself
        DefaultHandler(Message);
        return;
    case EM_FINDTEXT:
    case EM_FINDTEXTEX:
        // From version 2 on a rich edit searches backwards unless FR_DOWN is set, so the flag is
        // added for every search not marked as upward. Switch 0 leaves the message as it came.
        if (!PatchOn(0) && !FSearchingUp) Message.WParam |= FR_DOWN;
        break;
    case WM_LBUTTONDOWN:
        BeforePopup = true;
        if (GetParent() && kxIsClass(GetParent(), u"TkxDBGrid")) {
            // A press that follows the time in ClickTime closely enough is turned into a double
            // click. The unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to
            // 0x10 is 32 milliseconds.
            if (ClickTime != 0 && DWORD(GetMessageTime() - DWORD(ClickTime)) <= GetDoubleClickTime())
                Message.Msg = WM_LBUTTONDBLCLK;
            // The time is used once, so a further press starts as an ordinary single click.
            ClickTime = 0;
        }
        break;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        BeforePopup = true;
        break;
    case CN_NOTIFY:
        if (const auto* hdr = reinterpret_cast<TNMHdr*>(Message.LParam); hdr && hdr->code == EN_LINK) {
            // links are this control's: the platform does not see them
            URLLinkNotification(*reinterpret_cast<TENLink*>(Message.LParam));
            Message.Result = 0;
            return;
        }
        break;
    case WM_CHAR:
        // a Tab is never typed into a control that sits in a grid
        if (Message.WParam == VK_TAB && InGridParent()) return;
        break;
    default: break;
    }
    TCustomRichEdit::WndProc(Message);
}

void TkxCustomRichEdit::CNKeyDown(TMessage& Message) {
    if (InGridParent()) {
        const Word key = Word(Message.WParam);
        const Boolean ctrl = GetKeyState(VK_CONTROL) < 0;
        TWinControl* grid = GetParent();
        const Boolean gridTabs = kxGridHasOption(grid, u"dgTabs") || kxGridHasOption(grid, u"goTabs");
        // With WantReturns a bare Enter stays in the text as a new line, while Ctrl+Enter still
        // goes to the grid.
        const Boolean keepEnter = GetWantReturns() && !ctrl;
        if ((key == VK_RETURN && !keepEnter) || (key == VK_TAB && gridTabs)) {
            TControlGuard alive(this);
            // Moving the focus can make the grid destroy this in-place editor. The guard is
            // therefore tested before anything else is done, and the key is passed on only if the
            // grid really took the focus.
            if (grid->GetVisible() && grid->CanFocus()) grid->SetFocus();
            if (alive && grid->Focused()) grid->Perform(WM_KEYDOWN, key, Message.LParam);
            // The key is marked as handled even when the grid did not take the focus, so the edit
            // never acts on it too.
            Message.Result = 1;
            return;
        }
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomRichEdit::CNChar(TMessage& Message) { VELMORA_INHERITED_MESSAGE(Message); }

void TkxCustomRichEdit::WMGetDlgCode(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // inside a grid the grid takes the Tab
    if (InGridParent()) Message.Result &= ~DLGC_WANTTAB;
}

void TkxCustomRichEdit::WMEraseBkgnd(TMessage& Message) {
    const Boolean paintCopy = GetControlState().Contains(csPaintCopy);
    if ((FFrame->GetTransparent() && paintCopy) || IsInGridPaint(this) || SkipErase) {
        // A result of 1 tells Windows the background is done, so what is already painted beneath
        // stays.
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomRichEdit::WMHScroll(TMessage& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    // The event fires after the inherited scroll, so a handler sees the new position.
    if (alive && OnHorzScroll) OnHorzScroll(this);
}

void TkxCustomRichEdit::WMVScroll(TMessage& Message) {
    TControlGuard alive(this);
    // A transparent control takes the focus before it scrolls. Focus handlers may free it, so the
    // guard is tested again afterwards.
    if (isTransparentEffective() && CanFocus()) SetFocus();
    if (!alive) return;
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    const Word code = LOWORD(Message.WParam);
    // With a frame, line steps and thumb movement repaint the whole control, since scrolling only
    // shifts the pixels already there.
    if (FFrame->GetEnabled() &&
        (code == SB_LINEUP || code == SB_LINEDOWN || code == SB_THUMBPOSITION || code == SB_THUMBTRACK))
        Invalidate();
}

void TkxCustomRichEdit::CMShowingChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // An aligned parent that is still without width or height when the control appears has not
    // been laid out yet, so a new alignment is requested.
    if (!PatchOn(2) && GetShowing() && GetParent() && GetParent()->GetAlign() != alNone &&
        (GetParent()->GetWidth() == 0 || GetParent()->GetHeight() == 0))
        RequestAlign();
}

void TkxCustomRichEdit::SelectionChange() {
    TControlGuard alive(this);
    TCustomRichEdit::SelectionChange();
    if (!alive || !HandleAllocated() || !FFrame->GetEnabled() || !Focused()) return;
    TRect rect;
    Send(this, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    TPoint corner{rect.Left, rect.Top};
    // The character at the rectangle's top left corner is the first one visible. If it or the line
    // count differs from last time, the text has scrolled or its lines have changed.
    const Integer charPos = Integer(Send(this, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&corner)));
    const Integer lineCount = Integer(Send(this, EM_GETLINECOUNT));
    if (charPos != OldCharPos || lineCount != OldLineCount) {
        if (rect.Left > 2) {
            // Only the gutter strip left of the text is repainted, from pixel 2 to the text's left
            // edge. With a gutter edge of 2 or less there is no strip.
            TRect band{2, 0, rect.Left, GetClientRect().Bottom};
            InvalidateRect(GetHandle(), &band, TRUE);
        }
    }
    OldCharPos = charPos;
    OldLineCount = lineCount;
}

void TkxCustomRichEdit::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    // The right button does not move the caret by itself, so a left click is played at the same
    // point. FInMouseUp keeps the button-up sent below from starting this again.
    if (Button == mbRight && !FInMouseUp && HandleAllocated()) {
        TScopedValue<Boolean> inMouseUp(FInMouseUp, true);
        // the click below is no press of the user's: a popup shown for this
        // release stays shown once
        TScopedValue<Boolean> popupState(BeforePopup, BeforePopup);
        TCharRange kept;
        Send(this, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&kept));
        const LPARAM at = MAKELPARAM(Word(X), Word(Y));
        Send(this, WM_LBUTTONDOWN, MK_LBUTTON, at);
        if (!alive) return;
        Send(this, WM_LBUTTONUP, 0, at);
        if (!alive) return;
        TCharRange now;
        Send(this, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&now));
        // If the played click left only a caret, the user's earlier selection is put back, so a
        // popup command still applies to it. If the click selected something, such as an object,
        // that selection stays.
        if (now.cpMin == now.cpMax) Send(this, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&kept));
    }
    if (!alive) return;
    TCustomRichEdit::MouseUp(Button, Shift, X, Y);
    if (alive && Button == mbRight) URLDetectButtonPressed = false;
}

void TkxCustomRichEdit::RepaintFrame() {
    if (FFrame->GetEnabled()) Invalidate();
}

// ---- the style hook

void TkxRichEditStyleHook::WndProc(TMessage& Message) {
    auto* edit = dynamic_cast<TkxCustomRichEdit*>(Control());
    // Controls of another class, and those whose client area is not styled, get the platform's
    // handling unchanged.
    if (!edit || !StylesPart(seClient)) {
        TRichEditStyleHook::WndProc(Message);
        return;
    }
    const Boolean enabled = edit->GetEnabled();
    if (Message.Msg == EM_SETBKGNDCOLOR) {
        // the style's edit colour for plain text, the control's own for rich text
        Message.WParam = 0;
        Message.LParam = edit->GetPlainText()
                             ? LPARAM(ColorToRGB(StyleServices()->GetStyleColor(enabled ? scEdit : scEditDisabled)))
                             : LPARAM(ColorToRGB(edit->GetColor()));
        return;
    }
    if (Message.Msg == EM_SETCHARFORMAT && edit->GetPlainText() && Message.LParam) {
        auto* cf = reinterpret_cast<TCharFormat2*>(Message.LParam);
        if (cf->dwMask & CFM_COLOR) {
            cf->crTextColor =
                ColorToRGB(StyleServices()->GetStyleFontColor(enabled ? sfEditBoxTextNormal : sfEditBoxTextDisabled));
            // With the automatic-colour effect set the control would ignore crTextColor, so the
            // bit is cleared along with setting the colour.
            cf->dwEffects &= ~CFE_AUTOCOLOR;
            // The older, shorter structure has no background fields. Writing them without this
            // size test would run past the end of the caller's memory.
            if (cf->cbSize >= sizeof(TCharFormat2)) {
                cf->dwMask |= CFM_BACKCOLOR;
                cf->dwEffects &= ~CFE_AUTOBACKCOLOR;
                cf->crBackColor = ColorToRGB(StyleServices()->GetStyleColor(enabled ? scEdit : scEditDisabled));
            }
        }
    }
    TRichEditStyleHook::WndProc(Message);
}

void TkxRichEditStyleHook::PaintNC(TCanvas* Canvas) {
    auto* edit = dynamic_cast<TkxCustomRichEdit*>(Control());
    // An enabled edit frame takes the place of the style's border, so the hook then paints none.
    if (edit && edit->GetFrame()->GetEnabled()) return;
    TRichEditStyleHook::PaintNC(Canvas);
}

// ---- start-up

VELMORA_INITIALIZATION(kxriched, 1300) {
    RegisterClasses({TkxDBRichEdit::StaticClass()});
    // Windows gives the same id to every program that registers the same name, so these strings
    // must stay exactly as they are for data to be exchanged.
    gCF_RTFUTF8 = RegisterClipboardFormat(u"RTF in UTF8");
    gCF_RTFNCR = RegisterClipboardFormat(u"RTF with NCRs for nonASCII");
    gCF_RTF = RegisterClipboardFormat(u"Rich Text Format");
    // The hook is registered for each of the two classes, and the finalization removes both
    // registrations again.
    TCustomStyleEngine::RegisterStyleHook(TkxCustomRichEdit::StaticClass(), TkxRichEditStyleHook::StaticClass());
    TCustomStyleEngine::RegisterStyleHook(TkxDBRichEdit::StaticClass(), TkxRichEditStyleHook::StaticClass());
}

VELMORA_FINALIZATION(kxriched) {
    kxRemoveTemporaryFolder();
    TCustomStyleEngine::UnRegisterStyleHook(TkxDBRichEdit::StaticClass(), TkxRichEditStyleHook::StaticClass());
    TCustomStyleEngine::UnRegisterStyleHook(TkxCustomRichEdit::StaticClass(), TkxRichEditStyleHook::StaticClass());
}

} // namespace velmora

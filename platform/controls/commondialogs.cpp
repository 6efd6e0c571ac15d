/*
 * Runs the common dialogs and settles the properties they leave behind. A modal dialog goes
 * through ShowThroughService, which asks the installed service, else the library's own form when a
 * user is there, else answers Cancel; the subclass then corrects the accepted values, such as a
 * font size or a page range. Find and replace keep a showing flag instead: Execute sets it, the
 * find and replace buttons demand it and CloseDialog clears it. The service is a single value that
 * all these dialogs share.
 */
#include "platform/controls/commondialogs.h"

#include "platform/classes/publishing.h"
#include "platform/controls/dialogforms.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/focus.h"
#include "platform/windows/queue.h"

#include <algorithm>

namespace velmora {

namespace {
// Built on first use, so a service can be installed during another unit's start-up whatever the
// order of static construction. Until one is installed the function object is empty and tests as
// false.
TCommonDialogService& DialogService() {
    static TCommonDialogService service;
    return service;
}
} // namespace

TCommonDialogService SetCommonDialogService(TCommonDialogService Service) {
    // The old service is moved out before the new one goes in, so a caller can put it back later
    // by passing the answer to this function again.
    TCommonDialogService old = std::move(DialogService());
    DialogService() = std::move(Service);
    return old;
}

// ---- TCommonDialog

TCommonDialog::TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}

// The inner call is virtual: a subclass that overrides only the HWND overload still has its own
// checks run from here.
bool TCommonDialog::Execute() { return Execute(GetActiveWindow()); }

bool TCommonDialog::Execute(HWND ParentWnd) { return ShowThroughService(ParentWnd); }

void TCommonDialog::DoShow() {
    if (OnShow) OnShow(this);
}

void TCommonDialog::DoClose() {
    if (OnClose) OnClose(this);
}

// The answer stays false when there is neither a service nor a user, yet OnShow and OnClose fire
// in that case too.
bool TCommonDialog::ShowThroughService(HWND ParentWnd) {
    DoShow();
    bool accepted = false;
    if (DialogService()) {
        // A copy: the service may install another one while it runs.
        const TCommonDialogService service = DialogService();
        accepted = service(this, ParentWnd);
    } else if (HasMessageWaiter()) {
        // A user at real windows: our own form asks.
        accepted = ShowCommonDialogForm(this, ParentWnd);
    }
    // OnClose comes before the subclass corrects the accepted values, so its handler can still
    // see, for example, a font size outside the limits.
    DoClose();
    return accepted;
}

VELMORA_PUBLISHED(TCommonDialog) {
    r.Property(u"Ctl3D", &TCommonDialog::GetCtl3D, &TCommonDialog::SetCtl3D).Default(true);
    r.Property(u"HelpContext", &TCommonDialog::GetHelpContext, &TCommonDialog::SetHelpContext).Default(0);
    r.Event(u"OnShow", &TCommonDialog::OnShow);
    r.Event(u"OnClose", &TCommonDialog::OnClose);
}

// ---- TOpenDialog

TOpenDialog::TOpenDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), FFiles(std::make_unique<TStringList>()), FHistoryList(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::Execute(HWND ParentWnd) {
    // Emptied before the dialog runs, so that names from an earlier run are not taken for this
    // one's. After Cancel FileName is not restored here.
    FFiles->Clear();
    const String before = FFileName;
    if (!ShowThroughService(ParentWnd)) return false;
    // Brings FileName and Files into step. With multi-select and Files holding "a.txt" and
    // "b.txt", FileName becomes "a.txt"; without multi-select Files is rebuilt from FileName
    // alone, whatever was put in it.
    if (!FOptions.Contains(ofAllowMultiSelect) || FFiles->GetCount() == 0) {
        FFiles->Clear();
        if (!FFileName.empty()) FFiles->Add(FFileName);
    } else {
        FFileName = FFiles->GetStrings(0);
    }
    // An OK without a name counts as Cancel, and OnCanClose is not asked.
    if (FFileName.empty()) return false;
    // Starts as true, so a handler that leaves it alone accepts the choice.
    bool canClose = true;
    if (OnCanClose) OnCanClose(this, canClose);
    // A refusal brings back the name from before the call and drops the chosen files; other
    // properties changed meanwhile, such as FilterIndex, keep their new values.
    if (!canClose) {
        FFileName = before;
        FFiles->Clear();
        return false;
    }
    const String ext = ExtractFileExt(FFileName);
    // The extension carries its dot and DefaultExt is compared without one, hence substr(1); an
    // empty extension has no dot to drop. With DefaultExt "txt", "a.TXT" matches, while "a.doc"
    // and plain "a" differ. An empty DefaultExt never counts as different.
    const bool different = !FDefaultExt.empty() && !SameText(ext.empty() ? ext : ext.substr(1), FDefaultExt);
    // Both branches write the option, so a mark left by an earlier run does not survive a matching
    // name.
    if (different)
        FOptions.Include(ofExtensionDifferent);
    else
        FOptions.Exclude(ofExtensionDifferent);
    return true;
}

// Cuts the filter at each bar, then joins the parts two by two. "Text|*.txt|All" gives the parts
// "Text", "*.txt" and "All", and so the pairs ("Text", "*.txt") and ("All", "").
std::vector<std::pair<String, String>> TOpenDialog::FilterPairs() const {
    std::vector<String> parts;
    std::size_t start = 0;
    // The test is <= because start equals the size after a closing bar: "A|" must still yield its
    // empty second part.
    while (start <= FFilter.size()) {
        const std::size_t bar = FFilter.find(u'|', start);
        parts.push_back(FFilter.substr(start, bar == String::npos ? String::npos : bar - start));
        if (bar == String::npos) break;
        start = bar + 1;
    }
    std::vector<std::pair<String, String>> pairs;
    // The loop above makes one empty part even from an empty filter; without this line it would
    // become a pair of empty texts.
    if (FFilter.empty()) return pairs;
    for (std::size_t i = 0; i < parts.size(); i += 2)
        pairs.emplace_back(parts[i], i + 1 < parts.size() ? parts[i + 1] : String());
    return pairs;
}

// The defaults equal the field initializers in the class, so change both together. Files is left
// out, being a result of Execute.
VELMORA_PUBLISHED(TOpenDialog) {
    r.Property(u"DefaultExt", &TOpenDialog::GetDefaultExt, &TOpenDialog::SetDefaultExt);
    r.Property(u"FileName", &TOpenDialog::GetFileName, &TOpenDialog::SetFileName);
    r.Property(u"Filter", &TOpenDialog::GetFilter, &TOpenDialog::SetFilter);
    r.Property(u"FilterIndex", &TOpenDialog::GetFilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
    r.Property(u"InitialDir", &TOpenDialog::GetInitialDir, &TOpenDialog::SetInitialDir);
    r.Property(u"Options", &TOpenDialog::GetOptions, &TOpenDialog::SetOptions)
        .Default(TOpenOptions{ofHideReadOnly, ofEnableSizing});
    r.Property(u"OptionsEx", &TOpenDialog::GetOptionsEx, &TOpenDialog::SetOptionsEx).Default(TOpenOptionsEx{});
    r.Property(u"Title", &TOpenDialog::GetTitle, &TOpenDialog::SetTitle);
    r.Property(u"FileEditStyle", &TOpenDialog::GetFileEditStyle, &TOpenDialog::SetFileEditStyle).Default(fsEdit);
    r.Property(u"HistoryList", &TOpenDialog::GetHistoryList, &TOpenDialog::SetHistoryList);
    r.Event(u"OnCanClose", &TOpenDialog::OnCanClose);
    r.Event(u"OnFolderChange", &TOpenDialog::OnFolderChange);
    r.Event(u"OnSelectionChange", &TOpenDialog::OnSelectionChange);
    r.Event(u"OnTypeChange", &TOpenDialog::OnTypeChange);
}

// ---- TFontDialog

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFont(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute(HWND ParentWnd) {
    if (!ShowThroughService(ParentWnd)) return false;
    // std::clamp needs its lower bound not above the upper one, so a reversed range is ignored, as
    // is a MaxFontSize of 0. With limits 8 and 20, size 72 becomes 20 and size 6 becomes 8.
    if (FOptions.Contains(fdLimitSize) && FMaxFontSize >= FMinFontSize && FMaxFontSize > 0)
        FFont->SetSize(std::clamp(FFont->GetSize(), FMinFontSize, FMaxFontSize));
    return true;
}

void TFontDialog::ClickApply() {
    if (OnApply) OnApply(this, FHandle);
}

VELMORA_PUBLISHED(TFontDialog) {
    r.Property(u"Font", &TFontDialog::GetFont, &TFontDialog::SetFont);
    r.Property(u"Device", &TFontDialog::GetDevice, &TFontDialog::SetDevice).Default(fdScreen);
    r.Property(u"MinFontSize", &TFontDialog::GetMinFontSize, &TFontDialog::SetMinFontSize).Default(0);
    r.Property(u"MaxFontSize", &TFontDialog::GetMaxFontSize, &TFontDialog::SetMaxFontSize).Default(0);
    r.Property(u"Options", &TFontDialog::GetOptions, &TFontDialog::SetOptions).Default(TFontDialogOptions{fdEffects});
    r.Event(u"OnApply", &TFontDialog::OnApply);
}

// ---- TColorDialog

TColorDialog::TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner), FCustomColors(std::make_unique<TStringList>()) {}

TColorDialog::~TColorDialog() = default;

// This dialog has no Execute of its own: the base runs it and the chosen colour is kept as it is.
VELMORA_PUBLISHED(TColorDialog) {
    r.Property(u"Color", &TColorDialog::GetColor, &TColorDialog::SetColor).Default(clBlack);
    r.Property(u"CustomColors", &TColorDialog::GetCustomColors, &TColorDialog::SetCustomColors);
    r.Property(u"Options", &TColorDialog::GetOptions, &TColorDialog::SetOptions).Default(TColorDialogOptions{});
}

// ---- TPrintDialog

bool TPrintDialog::Execute(HWND ParentWnd) {
    if (!ShowThroughService(ParentWnd)) return false;
    // The chosen PrintRange decides here, not the poPageNums option. With pages 1 to 10 allowed, a
    // request for 0 to 25 becomes 1 to 10; a MaxPage of 0 means no limits are applied.
    if (FPrintRange == prPageNums && FMaxPage >= FMinPage && FMaxPage > 0) {
        FFromPage = std::clamp(FFromPage, FMinPage, FMaxPage);
        FToPage = std::clamp(FToPage, FMinPage, FMaxPage);
    }
    // Runs for any PrintRange and after the clamping, so swapped pages stay within the limits: 9
    // to 4 becomes 4 to 9. A ToPage of 0 leaves both as they are.
    if (FFromPage > FToPage && FToPage > 0) std::swap(FFromPage, FToPage);
    return true;
}

VELMORA_PUBLISHED(TPrintDialog) {
    r.Property(u"Collate", &TPrintDialog::GetCollate, &TPrintDialog::SetCollate).Default(false);
    r.Property(u"Copies", &TPrintDialog::GetCopies, &TPrintDialog::SetCopies).Default(0);
    r.Property(u"FromPage", &TPrintDialog::GetFromPage, &TPrintDialog::SetFromPage).Default(0);
    r.Property(u"ToPage", &TPrintDialog::GetToPage, &TPrintDialog::SetToPage).Default(0);
    r.Property(u"MinPage", &TPrintDialog::GetMinPage, &TPrintDialog::SetMinPage).Default(0);
    r.Property(u"MaxPage", &TPrintDialog::GetMaxPage, &TPrintDialog::SetMaxPage).Default(0);
    r.Property(u"Options", &TPrintDialog::GetOptions, &TPrintDialog::SetOptions).Default(TPrintDialogOptions{});
    r.Property(u"PrintRange", &TPrintDialog::GetPrintRange, &TPrintDialog::SetPrintRange).Default(prAllPages);
    r.Property(u"PrintToFile", &TPrintDialog::GetPrintToFile, &TPrintDialog::SetPrintToFile).Default(false);
}

// ---- TPageSetupDialog

bool TPageSetupDialog::Execute(HWND ParentWnd) {
    if (!ShowThroughService(ParentWnd)) return false;
    // Each side is raised on its own: with a minimum of 500, a margin of 250 becomes 500 and one
    // of 700 stays. The default Options lack psoMinMargins, so the minimums then have no effect.
    if (FOptions.Contains(psoMinMargins)) {
        FMarginLeft = std::max(FMarginLeft, FMinMarginLeft);
        FMarginTop = std::max(FMarginTop, FMinMarginTop);
        FMarginRight = std::max(FMarginRight, FMinMarginRight);
        FMarginBottom = std::max(FMarginBottom, FMinMarginBottom);
    }
    return true;
}

VELMORA_PUBLISHED(TPageSetupDialog) {
    r.Property(u"MarginLeft", &TPageSetupDialog::GetMarginLeft, &TPageSetupDialog::SetMarginLeft).Default(0);
    r.Property(u"MarginTop", &TPageSetupDialog::GetMarginTop, &TPageSetupDialog::SetMarginTop).Default(0);
    r.Property(u"MarginRight", &TPageSetupDialog::GetMarginRight, &TPageSetupDialog::SetMarginRight).Default(0);
    r.Property(u"MarginBottom", &TPageSetupDialog::GetMarginBottom, &TPageSetupDialog::SetMarginBottom).Default(0);
    r.Property(u"MinMarginLeft", &TPageSetupDialog::GetMinMarginLeft, &TPageSetupDialog::SetMinMarginLeft).Default(0);
    r.Property(u"MinMarginTop", &TPageSetupDialog::GetMinMarginTop, &TPageSetupDialog::SetMinMarginTop).Default(0);
    r.Property(u"MinMarginRight", &TPageSetupDialog::GetMinMarginRight, &TPageSetupDialog::SetMinMarginRight)
        .Default(0);
    r.Property(u"MinMarginBottom", &TPageSetupDialog::GetMinMarginBottom, &TPageSetupDialog::SetMinMarginBottom)
        .Default(0);
    r.Property(u"PageWidth", &TPageSetupDialog::GetPageWidth, &TPageSetupDialog::SetPageWidth).Default(0);
    r.Property(u"PageHeight", &TPageSetupDialog::GetPageHeight, &TPageSetupDialog::SetPageHeight).Default(0);
    r.Property(u"Options", &TPageSetupDialog::GetOptions, &TPageSetupDialog::SetOptions)
        .Default(TPageSetupDialogOptions{psoDefaultMinMargins});
    r.Property(u"Units", &TPageSetupDialog::GetUnits, &TPageSetupDialog::SetUnits).Default(pmDefault);
}

// ---- TFindDialog and TReplaceDialog

TFindDialog::TFindDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

TFindDialog::~TFindDialog() = default;

// Does not use ShowThroughService, since that would fire OnClose as soon as the modeless dialog is
// up. A call while the dialog shows answers true without a second OnShow.
bool TFindDialog::Execute(HWND ParentWnd) {
    if (FShowing) return true;
    DoShow();
    bool shown = false;
    // The condition holds a copy, so the running service may install another one.
    if (TCommonDialogService service = DialogService())
        shown = service(this, ParentWnd);
    else if (HasMessageWaiter())
        shown = ShowCommonDialogForm(this, ParentWnd);
    // Set only after the service has answered; until then the find and replace buttons throw and
    // CloseDialog does nothing.
    FShowing = shown;
    return shown;
}

// The flag is cleared first, so a nested call, from an OnClose handler for instance, returns at
// once and OnClose fires once per showing.
void TFindDialog::CloseDialog() {
    if (!FShowing) return;
    FShowing = false;
    CloseCommonDialogForm(this);
    DoClose();
}

void TFindDialog::CheckShowing() const {
    if (!FShowing) throw EInvalidOperation(SFindDialogNotShowing);
}

void TFindDialog::ClickFindNext() {
    CheckShowing();
    FOptions.Include(frFindNext);
    // Leaves one of the three action flags set and the user's other options untouched: {frDown,
    // frReplace} becomes {frDown, frFindNext}. This must precede Find, whose handler may read the
    // options.
    FOptions -= TFindOptions{frReplace, frReplaceAll};
    Find();
}

void TFindDialog::Find() {
    if (OnFind) OnFind(this);
}

void TReplaceDialog::ClickReplace() {
    CheckShowing();
    FOptions.Include(frReplace);
    FOptions -= TFindOptions{frReplaceAll, frFindNext};
    Replace();
}

// Replace and Replace All fire the same OnReplace; its handler tells them apart only by frReplace
// or frReplaceAll in Options.
void TReplaceDialog::ClickReplaceAll() {
    CheckShowing();
    FOptions.Include(frReplaceAll);
    FOptions -= TFindOptions{frReplace, frFindNext};
    Replace();
}

void TReplaceDialog::Replace() {
    if (OnReplace) OnReplace(this);
}

VELMORA_PUBLISHED(TFindDialog) {
    r.Property(u"FindText", &TFindDialog::GetFindText, &TFindDialog::SetFindText);
    r.Property(u"Options", &TFindDialog::GetOptions, &TFindDialog::SetOptions).Default(TFindOptions{frDown});
    // Left and Top are the two halves of the one stored position.
    r.Property(u"Left", &TFindDialog::GetLeft, &TFindDialog::SetLeft).Default(-1);
    r.Property(u"Top", &TFindDialog::GetTop, &TFindDialog::SetTop).Default(-1);
    r.Event(u"OnFind", &TFindDialog::OnFind);
}

VELMORA_PUBLISHED(TReplaceDialog) {
    r.Property(u"ReplaceText", &TReplaceDialog::GetReplaceText, &TReplaceDialog::SetReplaceText);
    r.Event(u"OnReplace", &TReplaceDialog::OnReplace);
}

// TCommonDialog, the shared base, is not in the list; a new dialog class needs its own entry to be
// registered here.
VELMORA_INITIALIZATION(commondialogs, 400) {
    RegisterClasses({TOpenDialog::StaticClass(), TSaveDialog::StaticClass(), TFontDialog::StaticClass(),
                     TColorDialog::StaticClass(), TPrintDialog::StaticClass(), TPrinterSetupDialog::StaticClass(),
                     TPageSetupDialog::StaticClass(), TFindDialog::StaticClass(), TReplaceDialog::StaticClass()});
}

} // namespace velmora

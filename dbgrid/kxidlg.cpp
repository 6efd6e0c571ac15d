/*
 * Shows a dataset in a modal grid where the user finds a record by typing, and wraps that dialog
 * in lookup and search components. ExecuteKXLookupDlg creates the form and fills in its settings
 * before ShowModal; the choice is simply the record the dataset stands on at the end. DoShow runs
 * the init handlers, binds the dataset, orders the columns and sizes the window, in that order. A
 * change in the search-order combo repeats the last two steps. With a shadow table, the component
 * copies the position over before and after the dialog.
 */
#include "dbgrid/kxidlg.h"
#include "platform/classes/publishing.h"

#include "dbgrid/kxdbdlg.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxstr.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/buttons.h"
#include "platform/controls/controls_messages.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/headercontrol.h"
#include "platform/controls/label.h"
#include "platform/controls/panels.h"
#include "platform/controls/statusbar.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/application.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/sysmetrics.h"

#include <algorithm>

namespace velmora {

namespace {

// Layout numbers below are written for 96 pixels per inch and pass through here; a number used
// without Px is in plain pixels.
Integer Px(Integer Value) { return kxAdjustPixels(Value, 96); }

// ClassNameIs compares the object's own class name, so a class derived from TTable does not count
// as TTable. Null answers false.
Boolean IsClass(TObject* Object, const char16_t* Name) { return Object && Object->ClassNameIs(Name); }

} // namespace

// ---- search-order combo

TkxTempKeyCombo::TkxTempKeyCombo(TComponent* AOwner) : TkxKeyCombo(AOwner) {
    // Null when the owner is not the dialog; Change then does no more than the inherited work.
    LookupDlg = dynamic_cast<TkxLookupDlg*>(AOwner);
}

void TkxTempKeyCombo::KeyDown(Word& Key, TShiftState Shift) {
    // Down opens a closed list instead of stepping to the next entry, which would re-sort at once.
    // Clearing Key ends the handling; Alt+Down and an open list go to the inherited code.
    if (Key == VK_DOWN && !Shift.Contains(ssAlt) && !IsDroppedDown()) {
        SetFocus();
        SetDroppedDown(true);
        Key = 0;
        return;
    }
    TkxKeyCombo::KeyDown(Key, Shift);
}

void TkxTempKeyCombo::Change() {
    TkxKeyCombo::Change();
    // Element 1 marks a combo change in progress. KeyComboChange reaches UpdateLimits through
    // ResizeControls, and UpdateLimits returns early while the mark is set, so a new search order
    // does not recompute the limits. The mark must also be cleared when the dialog throws, or
    // later limit updates would be skipped.
    Patch.PutElement({1}, Variant(true));
    try {
        if (LookupDlg) LookupDlg->KeyComboChange();
    } catch (...) {
        Patch.PutElement({1}, Variant(false));
        throw;
    }
    Patch.PutElement({1}, Variant(false));
}

// ---- the form

VELMORA_MESSAGES(TkxLookupDlg) { m.On(CM_SHOWINGCHANGED, &TkxLookupDlg::CMShowingChanged); }

// Builds every control in code, without a dataset. ExecuteKXLookupDlg replaces several of the
// values set here, such as the grid's options and the caption, before the form shows.
TkxLookupDlg::TkxLookupDlg(TComponent* AOwner) : TForm(AOwner) {
    SetCaption(u"Lookup");
    // Sizeable from the start: the layout makes it so while the form shows,
    // and a border change then would make the window anew mid-show.
    SetKeyPreview(true);
    SetClientWidth(Px(344));
    SetClientHeight(Px(343));
    SetColor(clBtnFace);
    GetFont()->SetName(u"Segoe UI");
    GetFont()->SetHeight(-12);
    GetFont()->SetStyle(TFontStyles{fsBold});

    pnlSearchChar = new TPanel(this);
    pnlSearchChar->SetParent(this);
    pnlSearchChar->SetAlign(alTop);
    pnlSearchChar->SetHeight(Px(47));
    pnlSearchChar->SetBevelOuter(bvNone);
    SearchCharacterLabel = new TLabel(this);
    SearchCharacterLabel->SetParent(pnlSearchChar);
    SearchCharacterLabel->SetBounds(Px(8), Px(4), Px(120), Px(15));
    SearchCharacterLabel->SetCaption(u"&Search Characters");
    kxIncrementalSearch1 = new TkxIncrementalSearch(this);
    kxIncrementalSearch1->SetParent(pnlSearchChar);
    kxIncrementalSearch1->SetBounds(Px(8), Px(21), Px(329), Px(20));
    kxIncrementalSearch1->SetAnchors(TAnchors{akLeft, akTop, akRight});
    kxIncrementalSearch1->SetHint(u"Enter characters for incremental search");
    kxIncrementalSearch1->SetTabOrder(0);
    SearchCharacterLabel->SetFocusControl(kxIncrementalSearch1);

    pnlButton = new TPanel(this);
    pnlButton->SetParent(this);
    pnlButton->SetAlignWithMargins(true);
    pnlButton->GetMargins()->SetBounds(Px(8), Px(1), Px(6), Px(2));
    pnlButton->SetAlign(alBottom);
    pnlButton->SetHeight(Px(41));
    pnlButton->SetBevelOuter(bvNone);
    UserButtonPanel = new TPanel(this);
    UserButtonPanel->SetParent(pnlButton);
    UserButtonPanel->SetAlign(alLeft);
    UserButtonPanel->SetWidth(Px(224));
    UserButtonPanel->SetBevelInner(bvRaised);
    UserButtonPanel->SetBevelOuter(bvLowered);
    UserButton1 = new TButton(this);
    UserButton1->SetParent(UserButtonPanel);
    UserButton1->SetBounds(Px(12), Px(6), Px(89), Px(26));
    // The user buttons stay hidden until ResizeControls finds a caption on them. Their click code
    // reads the handler at the time of the click, since ExecuteKXLookupDlg assigns it after
    // construction.
    UserButton1->SetVisible(false);
    UserButton1->OnClick = [this](TObject*) {
        if (FUserButton1Click) FUserButton1Click(this, ThisDataSet);
    };
    UserButton2 = new TButton(this);
    UserButton2->SetParent(UserButtonPanel);
    UserButton2->SetBounds(Px(124), Px(6), Px(89), Px(26));
    UserButton2->SetVisible(false);
    UserButton2->OnClick = [this](TObject*) {
        if (FUserButton2Click) FUserButton2Click(this, ThisDataSet);
    };
    pnlOKCancel = new TPanel(this);
    pnlOKCancel->SetParent(pnlButton);
    pnlOKCancel->SetAlign(alClient);
    pnlOKCancel->SetBevelOuter(bvNone);

    // The search-order panel sits below the grid, above the buttons.
    pnlSearchBy = new TPanel(this);
    pnlSearchBy->SetParent(this);
    pnlSearchBy->SetAlign(alBottom);
    pnlSearchBy->SetHeight(Px(47));
    pnlSearchBy->SetBevelOuter(bvNone);
    SortByLabel = new TLabel(this);
    SortByLabel->SetParent(pnlSearchBy);
    SortByLabel->SetBounds(Px(8), Px(6), Px(80), Px(15));
    SortByLabel->SetCaption(u"Search &By");
    SortByLabel->SetVisible(false);

    DataSource1 = new TDataSource(this);
    DataSource1->OnDataChange = [this](TObject* Sender, TField* Field) { DataSourceDataChange(Sender, Field); };
    // The search box and the grid share one data source, so a record found by typing becomes the
    // grid's current row. The source has no dataset until DoShow.
    kxIncrementalSearch1->SetDataSource(DataSource1);
    kxDBGrid1 = new TkxDBGrid(this);
    kxDBGrid1->SetParent(this);
    kxDBGrid1->SetAlignWithMargins(true);
    kxDBGrid1->GetMargins()->SetLeft(Px(8));
    kxDBGrid1->GetMargins()->SetTop(0);
    kxDBGrid1->GetMargins()->SetRight(Px(7));
    kxDBGrid1->SetAlign(alClient);
    kxDBGrid1->SetDataSource(DataSource1);
    kxDBGrid1->SetOptions(TkxDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines,
                                           dgTabs, dgAlwaysShowSelection, dgConfirmDelete, dgPerfectRowFit});
    kxDBGrid1->SetTitleColor(clBtnFace);
    kxDBGrid1->GetTitleFont()->Assign(GetFont());
    kxDBGrid1->SetTitleLines(1);
    kxDBGrid1->SetTitleButtons(false);
    kxDBGrid1->SetFixedCols(0);
    kxDBGrid1->SetShowHorzScrollBar(true);
    // Layout persistence stays off unless a handler switches it on; its
    // store is then this section of the dialog's own ini file.
    TkxIniAttributes* ini = kxDBGrid1->GetIniAttributes();
    ini->SetEnabled(false);
    ini->SetFileName(u"kxLookupDlg.ini");
    ini->SetSectionName(u"kxLookupDlgkxDBGrid1");
    ini->SetDelimiter(u";;");
    ini->SetUnicodeIniFile(false);
    kxDBGrid1->OnDblClick = [this](TObject* Sender) { GridDblClick(Sender); };
    kxDBGrid1->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
        GridMouseDown(Sender, Button, Shift, X, Y);
    };
    // Without TFields the first column decides which field is searched, so dragging another column
    // to the front has to update the search box.
    kxDBGrid1->OnColumnMoved = [this](TObject*, Integer, Integer) { UpdateSearchField(); };

    // Two status controls are built and both stay hidden; StatusControl picks the one to use,
    // depending on whether a custom style is active.
    StatusHeaderOld = new THeaderControl(this);
    StatusHeaderOld->SetParent(this);
    StatusHeaderOld->SetVisible(false);
    StatusHeaderOld->SetHint(u"Table Name and current record position");
    StatusHeaderOld->GetSections()->Add();
    StatusHeaderOld->GetSections()->Add();
    StatusHeader = new TStatusBar(this);
    StatusHeader->SetParent(this);
    StatusHeader->SetVisible(false);
    for (Integer i = 0; i < 2; ++i) StatusHeader->GetPanels()->Add()->SetWidth(50);
    StatusHeader->GetPanels()->GetItems(0)->SetAlignment(taCenter);
    StatusHeader->GetPanels()->GetItems(0)->SetBevel(pbRaised);

    OKBtn = kxCreateCommonButton(pnlOKCancel, bkOK);
    OKBtn->SetTabOrder(0);
    OKBtn->SetDefault(true);
    OKBtn->SetLeft(Px(8));
    OKBtn->SetTop(Px(7));
    OKBtn->SetVisible(true);
    CancelBtn = kxCreateCommonButton(pnlOKCancel, bkCancel);
    CancelBtn->SetTabOrder(1);
    CancelBtn->SetLeft(Px(8));
    CancelBtn->SetTop(Px(7));
    CancelBtn->SetVisible(true);

    // The combo finds the dialog through its owner, so the form itself has to own it for Change to
    // reach KeyComboChange.
    kxKeyCombo1 = new TkxTempKeyCombo(this);
    kxKeyCombo1->SetParent(pnlSearchBy);
    kxKeyCombo1->SetVisible(true);
    kxKeyCombo1->SetShowHint(true);
    kxKeyCombo1->SetLeft(Px(8));
    kxKeyCombo1->SetTop(Px(23));
    // Leaves the same margin on both sides: at 96 pixels per inch, 344 - 2 * 8 = 328. The anchors
    // keep this up when the form is resized.
    kxKeyCombo1->SetWidth(GetClientWidth() - 2 * kxKeyCombo1->GetLeft());
    kxKeyCombo1->SetAnchors(TAnchors{akLeft, akTop, akRight});
    SortByLabel->SetFocusControl(kxKeyCombo1);
    // The height of -12 set earlier is in pixels and equals 9 points at 96 pixels per inch. Above
    // that density the size is given in points, so the text grows with the screen.
    if (Screen->GetPixelsPerInch() > 96) {
        GetFont()->SetName(u"Segoe UI");
        GetFont()->SetSize(9);
    }

    OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
    OnKeyUp = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyUp(Sender, Key, Shift); };
    OnCloseQuery = [this](TObject* Sender, Boolean& CanClose) { FormCloseQuery(Sender, CanClose); };
    OnResize = [this](TObject* Sender) { FormResize(Sender); };
}

// DoShow calls this after the init handlers, so the texts and the font style set here replace what
// a handler gave these controls.
void TkxLookupDlg::ApplyIntl() {
    TkxSearchDialogIntl* texts = kxInternational->GetSearchDialog();
    GetFont()->SetStyle(kxInternational->GetDialogFontStyle());
    SearchCharacterLabel->SetCaption(texts->GetSearchCharLabel());
    SortByLabel->SetCaption(texts->GetSearchByLabel());
    kxIncrementalSearch1->SetHint(texts->GetSearchCharHint());
    kxKeyCombo1->SetHint(texts->GetSearchByHint());
}

void TkxLookupDlg::DoShow() {
    // While set, KeyComboChange keeps the search text and ResizeControls places the window. It is
    // cleared on the error path as well, since a form left in this state would jump on later
    // resizes.
    InShow = true;
    try {
        TRect work;
        kxGetWorkingRect(work);
        MaxHeight = Px(MaxHeight);
        const Integer screenW = Screen->GetWidth() - 40;
        // A limit of 0 means none was given and takes the screen's size less a margin. On a 1920
        // by 1080 screen that is 1880 wide and 880 high; a limit of 500 stays 500.
        MaxWidth = MaxWidth == 0 ? screenW : std::min(MaxWidth, screenW);
        MaxHeight = MaxHeight == 0 ? Screen->GetHeight() - 200 : std::min(MaxHeight, Screen->GetHeight());
        // A first position, worked out from the largest size because the real one is not known
        // yet. The top is kept from going above the screen.
        SetTop(std::max(0, (work.Top + work.Bottom - MaxHeight) / 2));
        SetLeft((work.Left + work.Right - (MaxWidth + 40)) / 2);
        const Integer top = GetTop(), left = GetLeft();
        // Kept so that the code after the handlers can tell what they changed.
        const Integer maxW = MaxWidth, maxH = MaxHeight;
        OrigLeft = left;
        if (auto* combo = dynamic_cast<TkxDBLookupComboDlg*>(CallingComponent))
            kxIncrementalSearch1->SetSearchDelay(combo->GetSearchDelay());
        if (CallingComponent)
            kxIncrementalSearch1->OnPerformCustomSearch = kxGetOnPerformCustomSearch(CallingComponent);
        const auto& global = kxInternational->OnInitVelmoraDialog;
        // The init handlers run for the first showing alone, as Activate sets initialized. An
        // OrigLeft of -1 tells ResizeControls to centre the window.
        if ((!FOnInitDialog && !global) || initialized) {
            OrigLeft = -1;
        } else {
            if (global) global(CallingComponent, this);
            if (FOnInitDialog) FOnInitDialog(this);
            // The window is placed again when a handler changed a limit but left the position
            // alone; a position chosen by the handler wins.
            if (MaxWidth != maxW && GetLeft() == left) SetLeft((work.Left + work.Right - (MaxWidth + 40)) / 2);
            if (MaxHeight != maxH && GetTop() == top) SetTop((work.Top + work.Bottom - MaxHeight) / 2);
            // Compares with the left edge from before the handlers. A move by the handler or by
            // the line for MaxWidth above is kept; otherwise ResizeControls centres the window.
            OrigLeft = GetLeft() == left ? -1 : GetLeft();
        }
        TIndexDefs* defs = nullptr;
        // For a dataset that is neither TTable nor TClientDataSet, has no index definitions and
        // may not list its fields, there is no search order to choose, so the combo is dropped.
        // Options is changed before ResizeControls reads it.
        if (ThisDataSet && !IsClass(ThisDataSet, u"TTable") && !IsClass(ThisDataSet, u"TClientDataSet") &&
            !kxGetIndexDefs(ThisDataSet, defs) && !kxKeyCombo1->UseAllFields(ThisDataSet) &&
            !Options.Contains(opShowAllFields))
            Options.Exclude(opShowSearchBy);
        // The combo lists the fields of a dataset without indexes only when
        // told to; else it would refuse the binding below with a warning.
        if (Options.Contains(opShowAllFields)) kxKeyCombo1->SetShowAllFields(true);
        if (!Options.Contains(opShowSearchBy)) kxKeyCombo1->SetKeySource(nullptr);
        // The grid gets its dataset here, after the handlers, so a handler that replaced
        // ThisDataSet or changed Options is still honoured.
        DataSource1->SetDataSet(ThisDataSet);
        ApplyIntl();
        // The columns must be in their final order before ResizeControls measures them and before
        // the combo is set up from the grid.
        AdjustColumnsToIndex();
        kxIncrementalSearch1->SetPictureMaskFromField(PictureMaskFromField);
        ResizeControls();
        if (Options.Contains(opShowSearchBy)) kxKeyCombo1->InitComboWithGrid(kxDBGrid1);
        TForm::DoShow();
    } catch (...) {
        InShow = false;
        throw;
    }
    InShow = false;
}

void TkxLookupDlg::Activate() {
    // Focus, status line and starting text are handled at the first activation; coming back to the
    // window later must not overwrite what the user has typed.
    if (!initialized) {
        if (kxIncrementalSearch1->GetVisible() && kxIncrementalSearch1->CanFocus()) kxIncrementalSearch1->SetFocus();
        WriteStatusInfo();
        initialized = true;
        if (!FSearchText.empty()) kxIncrementalSearch1->SetText(FSearchText);
        if (!kxIncrementalSearch1->GetText().empty()) {
            // With match text shown, the preset text is searched at once. Otherwise the caret goes
            // behind the text, so typing adds to it.
            if (kxIncrementalSearch1->GetShowMatchText())
                kxIncrementalSearch1->FindValue();
            else
                kxIncrementalSearch1->SetSelStart(Integer(kxIncrementalSearch1->GetText().size()));
        }
    }
    TForm::Activate();
}

void TkxLookupDlg::UpdateLimits() {
    // Skipped during a combo change, see TkxTempKeyCombo::Change; the window height then also
    // stays until ResizeControls fits it to the rows.
    if (kxKeyCombo1->Patch[1].AsBoolean()) return;
    const Integer screenW = Screen->GetWidth() - 40;
    if (MaxWidth == 0)
        MaxWidth = screenW;
    else if (Screen->GetPixelsPerInch() <= 96)
        MaxWidth = std::min(MaxWidth, screenW);
    else
        MaxWidth = std::min(kxAdjustPixels(MaxWidth, GetCurrentPPI()), screenW);
    MaxHeight = MaxHeight == 0 ? Screen->GetHeight() - 200 : std::min(MaxHeight, Screen->GetHeight());
    // Opens the window to its full allowed height first. ResizeControls later shrinks it to the
    // rows when the dataset is active.
    SetHeight(MaxHeight);
}

// Everything that shows, fills or tests the status line has to ask here, so that the visible
// control is also the one that gets the text.
TControl* TkxLookupDlg::StatusControl() {
    if (kxIsCustomStyle(this)) return StatusHeader;
    return StatusHeaderOld;
}

Integer TkxLookupDlg::CentredLeft() {
    TMonitor* monitor = DefaultMonitorFor();
    // Centres by the main screen's width and then shifts to the monitor. With a 1920 wide screen,
    // a form 400 wide and a monitor starting at 1920, the result is 760 + 1920 = 2680.
    return (Screen->GetWidth() - GetWidth()) / 2 + (monitor ? monitor->GetLeft() : 0);
}

// Fits the window around its content, from the controls inwards: status line, buttons, limits,
// width from the columns, search row, and height last. It runs when the form shows and after each
// combo change, so each step has to give a sound result when repeated.
void TkxLookupDlg::ResizeControls() {
    SetBorderStyle(bsSizeable);
    // The status line is for TTable alone, and appears when the table is open and can number its
    // records.
    if (Options.Contains(opShowStatusBar) && IsClass(ThisDataSet, u"TTable")) {
        TControl* status = StatusControl();
        const Boolean show = ThisDataSet->GetActive() && ThisDataSet->IsSequenced();
        // Just below the grid, as wide as the grid.
        status->SetAlignWithMargins(true);
        // The margins copy the grid's edges. With a client width of 344 and a grid at 8 that is
        // 329 wide, the right margin is 344 - 329 - 8 = 7.
        status->GetMargins()->SetBounds(kxDBGrid1->GetLeft(), 0,
                                        GetClientWidth() - kxDBGrid1->GetWidth() - kxDBGrid1->GetLeft(), 0);
        // Top is set before the alignment because controls docked to the bottom stack by their
        // position; this keeps the status line next to the grid.
        status->SetTop(kxDBGrid1->GetTop() + kxDBGrid1->GetHeight());
        status->SetAlign(alBottom);
        status->SetVisible(show);
    }
    // Side by side with the combo, the search box can get narrower than its own label, which would
    // then run into the next one; the short text takes over.
    if (Options.Contains(opShowSearchBy) && Options.Contains(opGroupControls) &&
        kxIncrementalSearch1->GetWidth() < SearchCharacterLabel->GetWidth())
        SearchCharacterLabel->SetCaption(kxInternational->GetSearchDialog()->GetSearchCharShortLabel());
    if (!Options.Contains(opShowSearchBy)) pnlSearchBy->SetVisible(false);
    Integer reserved = 0;
    const Boolean user1 = !UserButton1->GetCaption().empty(), user2 = !UserButton2->GetCaption().empty();
    if (Options.Contains(opShowOKCancel) || user1 || user2) {
        pnlButton->SetVisible(true);
        // Holds the right edge of the last button placed. At 96 pixels per inch with buttons 89
        // wide, the first ends at 99, the second runs from 112 to 201, and the panel becomes 214
        // wide. With one button missing, the other moves up.
        Integer right = 0;
        UserButton1->SetVisible(user1);
        UserButton2->SetVisible(user2);
        if (user1) {
            UserButton1->SetLeft(Px(10));
            right = UserButton1->GetLeft() + UserButton1->GetWidth();
        }
        if (user2) {
            UserButton2->SetLeft(right + Px(13));
            right = UserButton2->GetLeft() + UserButton2->GetWidth();
        }
        UserButtonPanel->SetVisible(user1 || user2);
        if (user1 || user2) UserButtonPanel->SetWidth(right + Px(13));
        if (Options.Contains(opShowOKCancel)) {
            pnlOKCancel->SetVisible(true);
            // Leaves a 13 pixel gap after both buttons. In a panel 300 wide with buttons 75 wide,
            // OK stands at 300 - 2 * 88 = 124 and Cancel at 212, ending at 287. The anchors set
            // below hold them to the right edge from then on.
            OKBtn->SetLeft(pnlOKCancel->GetWidth() - 2 * (Px(13) + OKBtn->GetWidth()));
            CancelBtn->SetLeft(OKBtn->GetLeft() + OKBtn->GetWidth() + Px(13));
            OKBtn->SetTabStop(true);
            CancelBtn->SetTabStop(true);
            OKBtn->SetAnchors(TAnchors{akTop, akRight});
            CancelBtn->SetAnchors(TAnchors{akTop, akRight});
            // The width both buttons need, used below as a floor for the window: 8 + 2 * (13 + 75)
            // = 184 for buttons 75 wide.
            reserved = Px(8) + 2 * (Px(13) + OKBtn->GetWidth());
        } else {
            pnlOKCancel->SetVisible(false);
            // Without OK and Cancel the user buttons' panel takes over the whole row.
            UserButtonPanel->SetAlign(alClient);
        }
    } else {
        pnlButton->SetVisible(false);
    }
    UpdateLimits();
    // The columns' width, within the limits and never narrower than the
    // buttons need.
    Integer total = 0;
    for (Integer i = 0; i < kxDBGrid1->GetColCount(); ++i)
        total += kxDBGrid1->GetColWidths(i) + kxDBGrid1->GetGridLineWidth();
    // A difference of more than 10 pixels between outer and client width means that a scroll bar
    // really takes up room; a smaller one is just the border.
    if (kxDBGrid1->GetShowVertScrollBar() && kxDBGrid1->GetWidth() - kxDBGrid1->GetClientWidth() > 10)
        total += GetSystemMetrics(SM_CXHTHUMB) + 4;
    const Integer userW = UserButtonPanel->GetVisible() ? UserButtonPanel->GetWidth() : 0;
    // Adds the space around the grid to the columns' width. Columns of 500 in a window of 344 with
    // a grid of 329 ask for 515, cut off at MaxWidth.
    const Integer fromGrid = std::min(total + GetClientWidth() - kxDBGrid1->GetWidth(), MaxWidth);
    const Integer fromButtons =
        std::max(reserved + userW + GetClientWidth() - pnlButton->GetWidth(), GetClientWidth() - Px(100));
    SetClientWidth(std::max(fromGrid, fromButtons));
    // Columns narrower than the grid: the last one fills the rest.
    const Integer last = kxDBGrid1->GetColCount() - 1;
    // With columns totalling 250 in a client width of 300, a last column of 60 grows to 110. The
    // first test guards a grid without columns.
    if (last >= 0 && total < kxDBGrid1->GetClientWidth())
        kxDBGrid1->SetColWidthsPixels(last, kxDBGrid1->GetColWidths(last) + kxDBGrid1->GetClientWidth() - total +
                                                Px(1) - 1);
    if (Options.Contains(opShowSearchBy)) {
        pnlSearchBy->SetVisible(true);
        if (Options.Contains(opGroupControls)) {
            // Both controls get half of the grid's width less a gap of 20. For a grid 329 wide
            // that is 154 each, so the combo starts at 8 + 154 + 20 = 182.
            const Integer half = (kxDBGrid1->GetWidth() - Px(20)) / 2;
            kxIncrementalSearch1->SetWidth(half);
            // Label and combo move to the upper panel before pnlSearchBy is hidden below; left in
            // it, they would vanish with it.
            SortByLabel->SetParent(pnlSearchChar);
            kxKeyCombo1->SetParent(pnlSearchChar);
            kxKeyCombo1->SetWidth(half);
            kxKeyCombo1->SetLeft(kxIncrementalSearch1->GetLeft() + kxIncrementalSearch1->GetWidth() + 20);
            kxKeyCombo1->SetTop(kxIncrementalSearch1->GetTop());
            SortByLabel->SetLeft(kxKeyCombo1->GetLeft());
            SortByLabel->SetTop(SearchCharacterLabel->GetTop());
            kxKeyCombo1->SetTabOrder(1);
            pnlSearchBy->SetVisible(false);
        } else {
            kxKeyCombo1->SetLeft(Px(8));
            kxKeyCombo1->SetTop(Px(23));
        }
        kxKeyCombo1->SetVisible(true);
        SortByLabel->SetVisible(true);
        kxKeyCombo1->SetKeySource(DataSource1);
    }
    if (ThisDataSet && ThisDataSet->GetActive())
        SetHeight(std::min(MaxHeight, kxDBGrid1->CalcPerfectClientHeight() + GetHeight() - kxDBGrid1->GetClientHeight()));
    // The left edge is set during the showing alone, so a later change of search order leaves the
    // window where the user put it.
    if (InShow) SetLeft(OrigLeft >= 0 ? OrigLeft : CentredLeft());
}

void TkxLookupDlg::FormResize(TObject*) {
    if (initialized && !Options.Contains(opShowOKCancel)) {
        // Out of sight, but Enter and Escape still reach them.
        OKBtn->SetTop(GetHeight() + 100);
        CancelBtn->SetTop(GetHeight() + 100);
    }
    if (Options.Contains(opShowSearchBy) && Options.Contains(opGroupControls)) {
        // Repeats the division made in ResizeControls, since the two halves have to follow the
        // grid's width when the user drags the border.
        const Integer half = (kxDBGrid1->GetWidth() - Px(20)) / 2;
        kxIncrementalSearch1->SetWidth(half);
        kxKeyCombo1->SetLeft(kxIncrementalSearch1->GetLeft() + kxIncrementalSearch1->GetWidth() + Px(20));
        SortByLabel->SetLeft(kxKeyCombo1->GetLeft());
        kxKeyCombo1->SetWidth(half);
    }
}

void TkxLookupDlg::WriteStatusInfo() {
    if (GetShowing()) Repaint();
    TDataSet* ds = DataSource1->GetDataSet();
    // A dataset that is closed or cannot number its records leaves the old text in place.
    if (!ds || !ds->GetActive() || !ds->IsSequenced()) return;
    // The dataset's cursor can stand on another buffered record; moving it to the active one first
    // makes GetRecNo answer for the row the user sees.
    ds->UpdateCursorPos();
    const Integer rec = ds->GetRecNo(), count = ds->GetRecordCount();
    // A negative number means that the position or the count is not known, so nothing is written.
    if (rec < 0 || count < 0) return;
    TkxSearchDialogIntl* texts = kxInternational->GetSearchDialog();
    const String name = TrimRight(kxGetTableName(ds));
    // With the labels "Rec" and "of", the third of 120 records reads "Rec 3 of 120".
    const String position = texts->GetStatusRecLabel() + u" " + IntToStr(rec) + u" " + texts->GetStatusOfLabel() +
                            u" " + IntToStr(count);
    if (StatusControl() == StatusHeader) {
        TStatusPanel* first = StatusHeader->GetPanels()->GetItems(0);
        TStatusPanel* second = StatusHeader->GetPanels()->GetItems(1);
        first->SetText(u" " + name);
        // TextWidth measures with the canvas font, so this has to match the bar's font before the
        // first panel is sized to the name. The second panel takes the remaining width.
        StatusHeader->GetCanvas()->GetFont()->Assign(StatusHeader->GetFont());
        first->SetWidth(StatusHeader->GetCanvas()->TextWidth(name) + 10);
        second->SetWidth(StatusHeader->GetWidth() - first->GetWidth());
        second->SetText(position);
    } else {
        StatusHeaderOld->GetSections()->GetItems(0)->SetText(name);
        StatusHeaderOld->GetSections()->GetItems(1)->SetText(position);
    }
}

void TkxLookupDlg::DataSourceDataChange(TObject*, TField*) {
    // Runs on every data change, so a hidden status line costs no counting of records.
    if (StatusControl()->GetVisible()) WriteStatusInfo();
}

void TkxLookupDlg::CMShowingChanged(TMessage& Message) {
    // NT-family systems: the first showing change makes the window anew
    // (after the form style and owner are settled) and the showing then
    // runs once on the new window.
    TOSVersionInfo version;
    GetVersionEx(version);
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT && !FShowingChanged) {
        // Set before RecreateWnd, because the new window sends this message again. Without the
        // flag already in place the method would keep calling itself.
        FShowingChanged = true;
        RecreateWnd();
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxLookupDlg::UpdateSearchField() {
    // Makes the first column the searched field, but leaves the choice to AdjustColumnsToIndex
    // when the grid uses TFields or when a TTable has index fields to go by.
    if (kxDBGrid1->GetUseTFields() || kxDBGrid1->GetFieldCount() == 0) return;
    if (IsClass(ThisDataSet, u"TTable") && kxGetIndexFieldCount(ThisDataSet) >= 1) return;
    if (TField* f = kxDBGrid1->GetColField(0)) kxIncrementalSearch1->SetSearchField(f->GetFieldName());
}

void TkxLookupDlg::AdjustColumnsToIndex() {
    // Gives the first column as a default, which stays when the method returns early below. Past
    // that point the sort order decides and the field is set anew.
    UpdateSearchField();
    TDataSet* ds = ThisDataSet;
    if (!ds) return;
    TIndexDefs* defs = nullptr;
    const Boolean hasDefs = kxGetIndexDefs(ds, defs) && defs && defs->GetCount() > 0;
    const Boolean byField = kxKeyCombo1->UseAllFields(ds);
    const Boolean table = IsClass(ds, u"TTable"), client = IsClass(ds, u"TClientDataSet");
    if (!table && !client && !hasDefs && !byField) return;
    kxIncrementalSearch1->SetSearchField(String());
    std::vector<TField*> sort;
    // A TTable yields the fields of its index in order. The second branch finds the one field
    // whose title is chosen in the combo. Other datasets with index definitions leave the list
    // empty, and no column moves.
    if (table) {
        for (Integer i = 0; i < kxGetIndexFieldCount(ds); ++i)
            if (TField* f = kxGetIndexFields(ds, i)) sort.push_back(f);
    } else if (client || !hasDefs || byField) {
        if (TField* f = ds->FindField(kxGetFieldNameFromTitle(ds, kxKeyCombo1->GetText()))) sort.push_back(f);
    }
    // Holds back screen updates while columns move. DisableControls counts its calls, so both ways
    // out have to call EnableControls once, or the dataset's controls would stay frozen.
    ds->DisableControls();
    try {
        const Boolean reorder = !Options.Contains(opDisableReorderColumns);
        TStrings* selected = kxDBGrid1->GetSelected();
        if (kxDBGrid1->GetUseTFields()) {
            if (!sort.empty()) kxDataSetUpdateFieldProperties(ds, selected);
            Integer k = 0;
            for (TField* f : sort) {
                // Hidden fields are passed over without using up a position, so the visible sort
                // fields stand together at the front, and the first of them becomes the searched
                // field.
                if (!f->GetVisible()) continue;
                if (reorder) f->SetIndex(k);
                if (k == 0) kxIncrementalSearch1->SetSearchField(f->GetFieldName());
                ++k;
            }
        } else {
            Boolean first = true;
            for (Integer k = 0; k < Integer(sort.size()); ++k) {
                Integer at = -1;
                if (!kxFindSelected(selected, sort[size_t(k)]->GetFieldName(), at)) continue;
                // Brings the sort fields to the front of the list. With ID, City, Name and a sort
                // on City, Name, the first step gives City, ID, Name and the second City, Name,
                // ID. A sort field that is not in the list is skipped and not added.
                if (reorder && at != k && k < selected->GetCount()) selected->Move(at, k);
                if (first) kxIncrementalSearch1->SetSearchField(sort[size_t(k)]->GetFieldName());
                first = false;
            }
            // Without TFields the grid's columns come from the list itself:
            // lay them out again in the new order.
            kxDBGrid1->ApplySelected();
            if (ThisDataSet->GetActive()) kxDBGrid1->LayoutChanged();
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

void TkxLookupDlg::KeyComboChange() {
    // Text typed for the old order does not fit the new one. During the showing it is kept, as it
    // may be the text the dialog was opened with.
    if (!InShow) kxIncrementalSearch1->Clear();
    AdjustColumnsToIndex();
    ResizeControls();
    // An open list keeps the focus, so the user can go on stepping through the orders; once it is
    // closed, typing goes to the search box again.
    if (!kxKeyCombo1->IsDroppedDown() && kxIncrementalSearch1->CanFocus()) kxIncrementalSearch1->SetFocus();
    if (FOnSortChange) FOnSortChange(this);
}

void TkxLookupDlg::FormKeyDown(TObject*, Word& Key, TShiftState) {
    // With the combo focused, Enter, Escape and the arrows belong to its list. FormKeyUp then
    // handles Enter and Escape.
    if (GetActiveControl() == kxKeyCombo1) return;
    if (Key == VK_ESCAPE) {
        SetModalResult(mrCancel);
    } else if (Key == VK_RETURN) {
        // Moving the focus first lets the control that had it finish its exit handling before the
        // dialog closes.
        if (OKBtn->CanFocus()) OKBtn->SetFocus();
        SetModalResult(mrOk);
    } else if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) {
        // The focus stays in the search box while the grid moves its row. Clearing Key keeps the
        // box from acting on the same key.
        kxDBGrid1->Perform(WM_KEYDOWN, Key, 0);
        Key = 0;
    }
}

void TkxLookupDlg::FormKeyUp(TObject*, Word& Key, TShiftState) {
    // Acts on the key's release, so that the combo has dealt with the press; Enter or Escape there
    // ends the choice of an order and not the dialog.
    if ((Key == VK_RETURN || Key == VK_ESCAPE) && GetActiveControl() == kxKeyCombo1) {
        kxKeyCombo1->SetDroppedDown(false);
        if (kxIncrementalSearch1->CanFocus()) kxIncrementalSearch1->SetFocus();
    }
}

void TkxLookupDlg::FormCloseQuery(TObject*, Boolean& CanClose) {
    // While the list is open a request to close is refused, and neither the search event nor the
    // close handler runs.
    if (kxKeyCombo1->IsDroppedDown()) {
        CanClose = false;
        return;
    }
    // Raises the search box's timer event by hand, ahead of FOnCloseDialog, so the handler runs
    // after it.
    kxIncrementalSearch1->OnEditTimerEvent(this);
    if (FOnCloseDialog) FOnCloseDialog(this);
}

void TkxLookupDlg::GridMouseDown(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
    // The press comes before the double click, so GridDblClick can read here which kind of cell
    // was hit. Negative coordinates mean a point outside the cells and count as no memo.
    const TGridCoord cell = kxDBGrid1->MouseCoord(X, Y);
    ClickedMemoField = cell.X >= 0 && cell.Y >= 0 && kxDBGrid1->IsMemoField(cell.X, cell.Y);
}

void TkxLookupDlg::GridDblClick(TObject*) {
    // In an editable grid a double click belongs to the editing and does not choose the record.
    if (kxDBGrid1->CanEditGrid()) return;
    // A memo cell's double click opens its memo dialog; it does not choose.
    if (ClickedMemoField && !kxDBGrid1->GetMemoAttributes().Contains(mDisableDialog)) return;
    SetModalResult(mrOk);
}

// ---- running it

Boolean ExecuteKXLookupDlg(TCustomForm* AOwner, TComponent* Caller, TStrings* Selected, TDataSet* DataSet,
                           TkxDBLookupDlgOptions Options, TkxDBGridOptions GridOptions, TColor GridColor,
                           TAlignment GridTitleAlignment, const String& Caption, Integer MaxWidth,
                           Integer MaxHeight, TEditCharCase CharCase, const String& UserButton1Caption,
                           const String& UserButton2Caption, TkxUserButtonEvent OnUserButton1Click,
                           TkxUserButtonEvent OnUserButton2Click, TkxOnInitDialogEvent OnInitDialog,
                           TkxOnInitDialogEvent OnCloseDialog, TNotifyEvent OnSortChange,
                           const String& SearchText, Boolean UseTFields, Boolean PictureMaskFromField) {
    // Application is the owner, but the unique_ptr frees the form on every way out. The dataset
    // belongs to the caller and is detached before that, after an error as well.
    std::unique_ptr<TkxLookupDlg> dlg(new TkxLookupDlg(Application));
    const auto done = [&] {
        dlg->DataSource1->SetDataSet(nullptr);
    };
    try {
        dlg->SetCaption(Caption);
        // A normal window would open behind a calling form that stays on top, and being modal it
        // would block that form unseen.
        if (AOwner && AOwner->GetFormStyle() == fsStayOnTop) dlg->SetFormStyle(fsStayOnTop);
        TkxDBGrid* grid = dlg->kxDBGrid1;
        const Boolean haveSelected = Selected && Selected->GetCount() > 0;
        if (haveSelected) {
            grid->SetSelected(Selected);
        } else {
            TStrings* list = grid->GetSelected();
            list->Clear();
            if (!DataSet || !DataSet->GetActive()) {
                MessageDlg(u"DataSet for this component must be active.", mtInformation, TMsgDlgButtons{mbOK}, 0);
            } else {
                for (Integer i = 0; i < DataSet->GetFieldCount(); ++i) {
                    TField* f = DataSet->GetFields()->GetFields(i);
                    if (!f->GetVisible()) continue;
                    // Builds a column entry from the field: name, width, label and F, separated by
                    // tabs. A visible field City with width 20 and label Town gives City, 20,
                    // Town, F.
                    list->Add(f->GetFieldName() + u"\t" + IntToStr(f->GetDisplayWidth()) + u"\t" +
                              f->GetDisplayLabel() + u"\tF");
                }
            }
        }
        dlg->PictureMaskFromField = PictureMaskFromField;
        dlg->CallingComponent = Caller;
        if (TObject* owner = kxGetPictureControl(Caller, DataSet))
            if (TStrings* masks = kxGetPictureMasks(owner)) grid->SetPictureMasks(masks);
        if (TObject* owner = kxGetControlTypeControl(Caller, DataSet))
            if (TStrings* types = kxGetControlType(owner)) grid->SetControlType(types);
        grid->SetUseTFields(UseTFields);
        // Replaces the whole option set from the constructor, so an option the caller leaves out
        // is off.
        grid->SetOptions(GridOptions);
        if (GridOptions.Contains(dgMultiSelect))
            grid->SetMultiSelectOptions(TkxMultiSelectOptions{msoAutoUnselect, msoShiftSelect});
        grid->SetColor(GridColor);
        grid->SetTitleAlignment(GridTitleAlignment);
        dlg->ThisDataSet = DataSet;
        // Needs a column list from the caller: the entries built above came from the fields
        // themselves, so there is nothing to write back to them.
        if (haveSelected && UseTFields && DataSet) kxDataSetUpdateFieldProperties(DataSet, Selected);
        dlg->Options = Options;
        dlg->MaxWidth = MaxWidth;
        // Exactly 209 is taken as 372; other values pass unchanged, so 210 stays 210.
        dlg->MaxHeight = MaxHeight == 209 ? 372 : MaxHeight;
        dlg->kxIncrementalSearch1->SetCharCase(CharCase);
        dlg->FSearchText = SearchText;
        grid->SetFixedCols(Options.Contains(opFixFirstColumn) ? 1 : 0);
        dlg->FUserButton1Click = std::move(OnUserButton1Click);
        dlg->FUserButton2Click = std::move(OnUserButton2Click);
        dlg->FOnInitDialog = std::move(OnInitDialog);
        dlg->FOnCloseDialog = std::move(OnCloseDialog);
        dlg->FOnSortChange = std::move(OnSortChange);
        // An empty caption keeps its button hidden, see ResizeControls, even when a click handler
        // was given.
        dlg->UserButton1->SetCaption(UserButton1Caption);
        dlg->UserButton2->SetCaption(UserButton2Caption);
        // DoShow and Activate run inside this call, so each setting must be in place before it.
        // Closing other than through mrOk answers False.
        const Boolean result = dlg->ShowModal() == mrOk;
        done();
        return result;
    } catch (...) {
        done();
        throw;
    }
}

// ---- the components

TkxCustomLookupDialog::TkxCustomLookupDialog(TComponent* AOwner)
    : TkxCustomDialog(AOwner), FControlType(std::make_unique<TStringList>()),
      FPictureMasks(std::make_unique<TStringList>()), FSelected(std::make_unique<TStringList>()) {
    FGridOptions = TkxDBGridOptions{dgTitles,   dgIndicator, dgColumnResize,        dgColLines,      dgRowLines,
                                    dgTabs,     dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgPerfectRowFit};
    FCaption = dynamic_cast<TkxLookupDialog*>(this) ? u"Lookup" : u"Search";
}

TkxCustomLookupDialog::~TkxCustomLookupDialog() = default;

TDataSet* TkxCustomLookupDialog::GetPrimaryDataSet() {
    throw EInvalidOperation(
        u"Derived classes of \"TkxCustomLookupDialog\" must implement function \"GetPrimaryDataSet\"");
}

void TkxCustomLookupDialog::DoSyncDataSets(TDataSet* MoveDataSet, TDataSet* BaseDataSet) {
    if (FOnSyncDataSets) FOnSyncDataSets(this, MoveDataSet, BaseDataSet);
}

void TkxCustomLookupDialog::SetLookupTable(TDataSet* Value) {
    FLookupTable = Value;
    // The dataset may live on another form. The request makes it report its end to Notification,
    // which clears the pointer.
    if (Value) Value->FreeNotification(this);
}

void TkxCustomLookupDialog::SetSyncTable(TDataSet* Value) {
    FSyncTable = Value;
    if (Value) Value->FreeNotification(this);
}

void TkxCustomLookupDialog::Notification(TComponent* AComponent, TOperation Operation) {
    TkxCustomDialog::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Tested one by one and without else, as the same dataset can be set in both places.
    if (AComponent == FLookupTable) FLookupTable = nullptr;
    if (AComponent == FSyncTable) FSyncTable = nullptr;
}

// Answers False so that a failed check can show its message and leave Execute in a single
// statement.
Boolean TkxCustomLookupDialog::Warn(const String& Text) {
    MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}, 0);
    return false;
}

Boolean TkxCustomLookupDialog::Run(TDataSet* DataSet) {
    // The settings are read at each call, so changes between two runs take effect. The component
    // passes itself as the caller and gives no starting search text.
    return ExecuteKXLookupDlg(Screen->GetActiveForm(), this, FSelected.get(), DataSet, FOptions, FGridOptions,
                              FGridColor, FGridTitleAlignment, FCaption, FMaxWidth, FMaxHeight, FCharCase,
                              FUserButton1Caption, FUserButton2Caption, FUserButton1Click, FUserButton2Click,
                              FOnInitDialog, FOnCloseDialog, FOnSortChange, String(), FUseTFields,
                              FPictureMaskFromField);
}

// Without a shadow table the user browses the search table itself, so its position moves along
// even when the dialog is cancelled. With one, the shadow is browsed and the search table is moved
// after OK.
Boolean TkxCustomLookupDialog::Execute() {
    TDataSet* shadow = FLookupTable;
    TDataSet* search = FSyncTable;
    const String NotActive = u"Search Table is not active.";
    if (!shadow) {
        if (dynamic_cast<TkxLookupDialog*>(this)) return Warn(u"You must define a lookupTable.");
        if (!search) return Warn(u"You must define a searchTable.");
        if (!search->GetActive()) return Warn(NotActive);
        return Run(search);
    }
    if (shadow == search)
        return Warn(u"Your SearchTable and ShadowSearchTable must reference two distinct TDataSet objects, but each "
                    u"must reference the same physical table.");
    // Compares database and table names, because a position can be carried over just between two
    // datasets on the same table.
    if (search && (!kxEqualStr(kxGetDatabaseName(shadow), kxGetDatabaseName(search)) ||
                   !kxEqualStr(kxGetTableName(shadow), kxGetTableName(search))))
        return Warn(u"Your SearchTable and ShadowSearchTable must reference two distinct TDataSet objects, and each "
                    u"must reference the same physical table.");
    if (!shadow->GetActive() || (search && !search->GetActive())) return Warn(NotActive);
    const Boolean kxShadow = IsClass(shadow, u"TkxTable"), kxSearch = IsClass(search, u"TkxTable");
    // Both settings are read by name from the dataset, which lets this unit work without knowing
    // the class.
    const auto sqlByRange = [](TDataSet* D) {
        return kxGetVariable(D, u"IsSQLBased") == Variant(true) && kxGetVariable(D, u"SyncSQLByRange") == Variant(true);
    };
    if (search) {
        // A failed synchronisation is reported, and the dialog still opens
        // on the shadow's current record.
        try {
            if (kxShadow) {
                if (!sqlByRange(shadow)) {
                    // A range left by a narrowing search could keep the wanted record out of
                    // reach, so it is cancelled before GoToCurrent runs.
                    if (kxGetVariable(shadow, u"NarrowSearch") == Variant(true))
                        kxSetVariable(shadow, u"CancelRange", Variant());
                } else if (kxSearch) {
                    kxSetVariableObject(shadow, u"SyncSQLTable", search);
                }
            }
            // Two datasets of class TkxTable can copy the position directly. For other pairs the
            // application's OnSyncDataSets has to do it, and without a handler nothing is moved.
            if (kxShadow && kxSearch)
                kxSetVariableObject(shadow, u"GoToCurrent", search);
            else
                DoSyncDataSets(shadow, search);
        } catch (const EAbort&) {
        } catch (...) {
            Application->HandleException(this);
        }
    }
    // Cancelling returns here, before the search table has been touched.
    if (!Run(shadow)) return false;
    if (!search) return true;
    if (kxSearch && sqlByRange(search) && kxShadow) kxSetVariableObject(search, u"SyncSQLTable", shadow);
    // Nothing was chosen in an empty shadow: the search table stays, and the
    // confirmed dialog still answers True.
    if (shadow->GetBof() && shadow->GetEof()) return true;
    if (kxShadow && kxSearch)
        kxSetVariableObject(search, u"GoToCurrent", shadow);
    else
        DoSyncDataSets(search, shadow);
    return true;
}

TkxLookupDialog::TkxLookupDialog(TComponent* AOwner) : TkxCustomLookupDialog(AOwner) { FCaption = u"Lookup"; }

Boolean TkxLookupDialog::Execute() {
    if (!FLookupTable) return Warn(u"You must define a lookupTable.");
    if (!FLookupTable->GetActive()) return Warn(u"Search Table is not active.");
    // No copying of positions here: the user browses the lookup table itself, which stays on the
    // record where the dialog was left.
    return Run(FLookupTable);
}

TkxSearchDialog::TkxSearchDialog(TComponent* AOwner) : TkxCustomLookupDialog(AOwner) { FCaption = u"Search"; }

// ---- published

namespace {

// A template over the final class, so both components register the same properties through their
// own type. As in Delphi's form streaming, a property at its default is not written, so the values
// given here have to agree with the fields' initial values.
template <class T>
void CommonPublished(TPublishedBuilder<T>& r) {
    r.Property(u"Selected", &T::GetSelected, &T::SetSelectedFields);
    r.Property(u"GridTitleAlignment", &T::GetGridTitleAlignment, &T::SetGridTitleAlignment).Default(taLeftJustify);
    r.Property(u"GridColor", &T::GetGridColor, &T::SetGridColor).Type(TypeInfoColor()).Default(clWindow);
    r.Property(u"Options", &T::GetOptions, &T::SetOptions).Default(TkxDBLookupDlgOptions{opShowOKCancel, opShowSearchBy});
    r.Property(u"GridOptions", &T::GetGridOptions, &T::SetGridOptions).NoDefault();
    r.Property(u"Caption", &T::GetCaption, &T::SetCaption);
    r.Property(u"MaxWidth", &T::GetMaxWidth, &T::SetMaxWidth).Default(0);
    r.Property(u"MaxHeight", &T::GetMaxHeight, &T::SetMaxHeight).Default(360);
    r.Property(u"CharCase", &T::GetCharCase, &T::SetCharCase).Default(ecNormal);
    r.Property(u"PictureMaskFromField", &T::GetPictureMaskFromField, &T::SetPictureMaskFromField).Default(false);
    r.Property(u"UseTFields", &T::GetUseTFields, &T::SetUseTFields).Default(true);
    r.Property(u"UserButton1Caption", &T::GetUserButton1Caption, &T::SetUserButton1Caption);
    r.Property(u"UserButton2Caption", &T::GetUserButton2Caption, &T::SetUserButton2Caption);
    r.Event(u"OnUserButton1Click", &T::FUserButton1Click);
    r.Event(u"OnUserButton2Click", &T::FUserButton2Click);
    r.Event(u"OnInitDialog", &T::FOnInitDialog);
    r.Event(u"OnCloseDialog", &T::FOnCloseDialog);
    r.Event(u"OnSortChange", &T::FOnSortChange);
    r.Event(u"OnPerformCustomSearch", &T::FOnPerformCustomSearch);
    r.Property(u"ControlType", &T::GetControlType, &T::SetControlType);
    r.Property(u"ControlInfoInDataset", &T::GetControlInfoInDataset, &T::SetControlInfoInDataset).Default(true);
    r.Property(u"PictureMaskFromDataset", &T::GetPictureMaskFromDataSet, &T::SetPictureMaskFromDataSet).Default(true);
    r.Property(u"PictureMasks", &T::GetPictureMasks, &T::SetPictureMasks);
}

} // namespace

VELMORA_PUBLISHED(TkxLookupDialog) {
    using Self = TkxLookupDialog;
    CommonPublished(r);
    r.Property(u"LookupTable", &Self::GetLookupTable, &Self::SetLookupTable);
}

VELMORA_PUBLISHED(TkxSearchDialog) {
    using Self = TkxSearchDialog;
    CommonPublished(r);
    // The names cross over: SearchTable is stored in FSyncTable, while ShadowSearchTable shares
    // FLookupTable with the other component's LookupTable. Execute reads them in that sense.
    r.Property(u"SearchTable", &Self::GetSyncTable, &Self::SetSyncTable);
    r.Property(u"ShadowSearchTable", &Self::GetLookupTable, &Self::SetLookupTable);
    r.Event(u"OnSyncDataSets", &Self::FOnSyncDataSets);
}

VELMORA_INITIALIZATION(kxidlg, 1700) {
    // Registered so that a form stream can create the components by class name.
    RegisterClasses({TkxLookupDialog::StaticClass(), TkxSearchDialog::StaticClass()});
}

} // namespace velmora

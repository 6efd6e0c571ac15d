/*
 * Edits the items of a combo box either as plain lines in a memo or as pairs of displayed and
 * stored value in a grid, and also builds the about box. kxEditComboList passes in the list and
 * the mapping flag, FormShow loads the matching page, and WriteItems puts the result back after
 * OK. The check box switches pages and converts the contents. The init flag separates loading from
 * user changes, and changed, together with the memo's modified state, decides whether leaving
 * without OK asks first.
 */
#include "design/kxprpcom.h"

#include "design/kxdsgnlayout_internal.h"
#include "foundation/kxcommon.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/bevel.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/memo.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panels.h"
#include "platform/controls/stringgrid.h"
#include "platform/windows/application.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/sysmetrics.h"

#include <algorithm>
#include <memory>

namespace velmora {

using design::Place;
using design::PlaceBitBtn;
using design::PlaceLabel;

namespace {

// Splits an item at its tabs. "Red\tR" gives "Red" for index 0 and "R" for any other index.
// Without a tab the whole line is part 0 and the second part is empty; text after a second tab is
// dropped.
String TabPart(const String& Line, Integer Index) {
    const size_t tab = Line.find(u'\t');
    if (Index == 0) return Line.substr(0, tab);
    if (tab == String::npos) return String();
    const String rest = Line.substr(tab + 1);
    return rest.substr(0, rest.find(u'\t'));
}

} // namespace

TkxPrpEditComboList::TkxPrpEditComboList(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"kxPrpEditComboList");
    SetCaption(u"Edit Combo List");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(360);
    SetClientHeight(318);
    GetFont()->SetName(u"MS Sans Serif");
    GetFont()->SetHeight(-11);
    GetFont()->SetStyle(TFontStyles{fsBold});
    SetKeyPreview(true);

    // A notebook: the pages are chosen by the mapping box, not by tabs.
    Notebook = Place<TPageControl>(this, this, u"Notebook", 7, 7, 344, 227);
    MapListPage = new TTabSheet(this);
    MapListPage->SetName(u"MapListPage");
    MapListPage->SetPageControl(Notebook);
    MapListPage->SetTabVisible(false);
    NoMapListPage = new TTabSheet(this);
    NoMapListPage->SetName(u"NoMapListPage");
    NoMapListPage->SetPageControl(Notebook);
    NoMapListPage->SetTabVisible(false);

    StringGrid1 = Place<TStringGrid>(MapListPage, this, u"StringGrid1", 0, 0, 344, 227);
    StringGrid1->SetColCount(2);
    // Row 0 holds the headings, so item i lives in row i + 1. The rest of the code keeps at least
    // two rows, which leaves one editable row even for an empty list.
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetDefaultRowHeight(19);
    StringGrid1->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing,
                                         goEditing, goTabs, goAlwaysShowEditor});
    StringGrid1->SetCells(0, 0, u"Displayed Value");
    StringGrid1->SetCells(1, 0, u"Stored Value");
    StringGrid1->OnKeyDown = [this](TObject*, Word& Key, TShiftState Shift) { StringGrid1KeyDown(Key, Shift); };
    Memo1 = Place<TMemo>(NoMapListPage, this, u"Memo1", 0, 0, 344, 227);

    Panel1 = Place<TPanel>(this, this, u"Panel1", 7, 236, 345, 37);
    SeparateStoredList = Place<TCheckBox>(Panel1, this, u"SeparateStoredList", 8, 10, 230, 17);
    SeparateStoredList->SetCaption(u"&Map Displayed Value to Stored Value");
    SeparateStoredList->OnClick = [this](TObject*) { SeparateStoredListClick(); };
    btnRemoveItem = Place<TButton>(Panel1, this, u"btnRemoveItem", 256, 6, 81, 25);
    btnRemoveItem->SetCaption(u"Remove Item");
    btnRemoveItem->SetVisible(false);
    btnRemoveItem->OnClick = [this](TObject*) { RemoveItem(); };
    Button1 = Place<TButton>(this, this, u"Button1", 7, 284, 81, 25);
    Button1->SetCaption(u"&Clear List");
    Button1->SetHint(u"Clear Entire List");
    Button1->SetShowHint(true);
    Button1->OnClick = [this](TObject*) { ClearList(); };
    OKBtn = PlaceBitBtn(this, this, u"OKBtn", bkOK, 190, 284, 77, 27);
    // FormCloseQuery reads this flag to let OK through without the question about changes.
    OKBtn->OnClick = [this](TObject*) { okBtnPressed = true; };
    CancelBtn = PlaceBitBtn(this, this, u"CancelBtn", bkCancel, 275, 284, 77, 27);

    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
    OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
    AfterConstruction();
}

// The index of the last row, not a count: four rows give 3, which is also the number of item rows.
Integer TkxPrpEditComboList::LastRow() const { return StringGrid1->GetRowCount() - 1; }

// Both cells must be empty; a row with just a stored value still counts as filled.
Boolean TkxPrpEditComboList::IsEmptyRow(Integer Row) const {
    return StringGrid1->GetCells(0, Row).empty() && StringGrid1->GetCells(1, Row).empty();
}

void TkxPrpEditComboList::FormShow(TObject*) {
    SetKeyPreview(true);
    startWidth1 = 111;
    if (MapList) {
        // Three items need four rows with the heading; an empty list still gets two.
        StringGrid1->SetRowCount(std::max(Items->GetCount() + 1, 2));
        for (Integer i = 0; i < Items->GetCount(); ++i) {
            StringGrid1->SetCells(0, i + 1, TabPart(Items->GetStrings(i), 0));
            StringGrid1->SetCells(1, i + 1, TabPart(Items->GetStrings(i), 1));
        }
    } else {
        Memo1->GetLines()->Assign(Items);
        // Loading is not an edit, and FormCloseQuery treats a modified memo as a change.
        Memo1->SetModified(false);
    }
    // Checking the box shows the page that belongs to the state; the
    // handler copies nothing yet because init is still clear.
    SeparateStoredList->SetChecked(MapList);
    // Called directly as well, since setting a box to the state it already has need not raise a
    // click.
    SeparateStoredListClick();
    init = true;
    CalcColumnWidths();
}

// Before init is set this just shows the right page. Afterwards it also converts the contents:
// memo lines become pairs, or the displayed column becomes memo lines and the stored values are
// dropped.
void TkxPrpEditComboList::SeparateStoredListClick() {
    if (changingMapCheckbox) return;
    changingMapCheckbox = true;
    // Clears the guard on each way out, including the early returns and an exception.
    struct TClear {
        Boolean& Flag;
        ~TClear() { Flag = false; }
    } clear{changingMapCheckbox};

    btnRemoveItem->SetVisible(SeparateStoredList->GetChecked());
    if (init) changed = true;
    if (SeparateStoredList->GetChecked()) {
        Notebook->SetActivePage(MapListPage);
        if (init) {
            TStrings* lines = Memo1->GetLines();
            StringGrid1->SetRowCount(std::max(2, lines->GetCount() + 1));
            // With no memo lines the loop below writes nothing, so the one remaining row has to be
            // emptied here.
            for (Integer c = 0; c < 2; ++c) StringGrid1->SetCells(c, 1, String());
            for (Integer i = 0; i < lines->GetCount(); ++i) {
                StringGrid1->SetCells(0, i + 1, lines->GetStrings(i));
                // Each line starts out mapped to itself: "Red" is shown as "Red" and stored as
                // "Red" until the user changes it.
                StringGrid1->SetCells(1, i + 1, lines->GetStrings(i));
            }
            if (StringGrid1->CanFocus()) StringGrid1->SetFocus();
        }
        CalcColumnWidths();
        return;
    }
    if (init && MessageDlg(u"Your mapped values will be lost! Are you sure you want to use a unmapped drop-down list?",
                           mtConfirmation, mbYesNo, 0) == mrNo) {
        // Ticking the box again can raise another click; changingMapCheckbox is still set, so that
        // nested call returns at once. The grid page was not left, so its values are intact.
        SeparateStoredList->SetChecked(true);
        btnRemoveItem->SetVisible(true);
        return;
    }
    Notebook->SetActivePage(NoMapListPage);
    if (init) {
        TStrings* lines = Memo1->GetLines();
        lines->Clear();
        for (Integer r = 1; r <= LastRow(); ++r) lines->Add(StringGrid1->GetCells(0, r));
        Memo1->SetModified(false);
        if (Memo1->CanFocus()) Memo1->SetFocus();
    }
}

void TkxPrpEditComboList::CalcColumnWidths() {
    Integer width1 = startWidth1;
    // When not all item rows are visible, the stored column gives up the width of a scroll bar
    // thumb. The displayed column takes what remains: a client width of 340 and a stored width of
    // 111 leave 340 - 111 - 4 = 225.
    if (StringGrid1->GetVisibleRowCount() < StringGrid1->GetRowCount() - 1) width1 -= GetSystemMetrics(SM_CXHTHUMB);
    StringGrid1->SetColWidths(1, width1);
    StringGrid1->SetColWidths(0, std::max(0, StringGrid1->GetClientWidth() - width1 - 4));
}

void TkxPrpEditComboList::AddRow() {
    StringGrid1->SetRowCount(StringGrid1->GetRowCount() + 1);
    for (Integer c = 0; c < 2; ++c) StringGrid1->SetCells(c, LastRow(), String());
}

// Moves the rows below up by one, then drops the last. With A, B, C in rows 1 to 3 and the cursor
// on A, the rows become B, C. A single item row is emptied instead of removed, because the count
// stays at two or more.
void TkxPrpEditComboList::DeleteCurrentRow() {
    const Integer row = StringGrid1->GetRow();
    const Integer last = LastRow();
    for (Integer r = row; r < last; ++r)
        for (Integer c = 0; c < 2; ++c) StringGrid1->SetCells(c, r, StringGrid1->GetCells(c, r + 1));
    for (Integer c = 0; c < 2; ++c) StringGrid1->SetCells(c, last, String());
    const Integer count = std::max(StringGrid1->GetRowCount() - 1, 2);
    // The cursor must be inside the grid before it shrinks. Deleting row 3 of four rows leaves a
    // count of 3, so the cursor goes to row 2.
    if (StringGrid1->GetRow() >= count) StringGrid1->SetRow(count - 1);
    StringGrid1->SetRowCount(count);
}

// Makes the grid grow and shrink as the user moves: leaving a filled last row appends a row, and
// leaving an empty one removes it. Setting Key to 0 marks a move as finished here, so that the
// grid does not move the cursor a second time.
void TkxPrpEditComboList::StringGrid1KeyDown(Word& Key, TShiftState Shift) {
    const Integer rowsBefore = StringGrid1->GetRowCount();
    const Word key = Key;
    if (key == VK_BACK || key == VK_SPACE || key == VK_DELETE || (key >= 48 && key <= 111) || key > 145)
        changed = true;
    const Boolean tabOrEnter = key == VK_TAB || key == VK_RETURN;
    // Moving backwards is left to the grid.
    if (tabOrEnter && Shift.Contains(ssShift)) return;
    const Integer row = StringGrid1->GetRow();
    const Integer col = StringGrid1->GetCol();
    if (tabOrEnter) {
        if (row == LastRow()) {
            if (col == 0) {
                StringGrid1->SetCol(1);
                if (key == VK_TAB) Key = 0;
            } else if (!IsEmptyRow(row)) {
                AddRow();
                StringGrid1->SetRow(LastRow());
                StringGrid1->SetCol(0);
                if (key == VK_TAB) Key = 0;
            }
        } else if (col == 1 && IsEmptyRow(row)) {
            // The following row slides into the freed place, so the cursor keeps its row and just
            // returns to the first column.
            DeleteCurrentRow();
            Key = 0;
            StringGrid1->SetCol(0);
            StringGrid1->SetEditorMode(true);
        } else if (key == VK_RETURN) {
            if (col == 0) {
                StringGrid1->SetCol(1);
            } else {
                StringGrid1->SetRow(row + 1);
                StringGrid1->SetCol(0);
            }
            StringGrid1->SetEditorMode(true);
        }
    } else if (key == VK_UP) {
        if (row > 1 && IsEmptyRow(row)) {
            const Boolean wasLast = row == LastRow();
            DeleteCurrentRow();
            // Deleting the last row already moved the cursor up inside DeleteCurrentRow; another
            // step here would skip a row.
            if (!wasLast) StringGrid1->SetRow(row - 1);
            Key = 0;
        }
    } else if (key == VK_DOWN) {
        if (row == LastRow()) {
            if (!IsEmptyRow(row)) {
                AddRow();
                StringGrid1->SetRow(LastRow());
                StringGrid1->SetCol(0);
            }
            Key = 0;
        } else if (IsEmptyRow(row)) {
            // The next row moves up under the cursor, which gives the effect of Down without
            // changing the row.
            DeleteCurrentRow();
            Key = 0;
        }
    } else if (key == VK_INSERT) {
        if (!IsEmptyRow(row)) {
            AddRow();
            // Copies from the bottom up so no value is overwritten before it is moved. With the
            // cursor on row 2 of three items, row 3 goes to 4, row 2 to 3, and row 2 is then
            // emptied.
            for (Integer r = LastRow(); r > row; --r)
                for (Integer c = 0; c < 2; ++c) StringGrid1->SetCells(c, r, StringGrid1->GetCells(c, r - 1));
            for (Integer c = 0; c < 2; ++c) StringGrid1->SetCells(c, row, String());
        }
    } else if (key == VK_DELETE && Shift.Contains(ssCtrl)) {
        DeleteCurrentRow();
        Key = 0;
    }
    CalcColumnWidths();
    // Catches rows added or removed by keys that the test at the top does not count as edits, such
    // as Tab or Insert.
    if (StringGrid1->GetRowCount() != rowsBefore) changed = true;
}

void TkxPrpEditComboList::RemoveItem() {
    const Integer row = StringGrid1->GetRow();
    // Needs at least two item rows, so the last one left cannot be removed with the button.
    if (StringGrid1->GetRowCount() >= 3 && row >= 1 && row <= LastRow()) {
        for (Integer r = row; r < LastRow(); ++r)
            for (Integer c = 0; c < 2; ++c) StringGrid1->SetCells(c, r, StringGrid1->GetCells(c, r + 1));
        StringGrid1->SetRowCount(StringGrid1->GetRowCount() - 1);
        StringGrid1->SetRow(std::min(row, LastRow()));
        // The rows changed: leaving without OK asks first.
        changed = true;
        CalcColumnWidths();
    }
    if (StringGrid1->CanFocus()) StringGrid1->SetFocus();
}

// Clears the page in use; the list passed in by the caller stays untouched until OK.
void TkxPrpEditComboList::ClearList() {
    if (MessageDlg(u"Are you sure you want to clear the entire list?", mtConfirmation, mbYesNo, 0) != mrYes) return;
    changed = true;
    if (SeparateStoredList->GetChecked()) {
        StringGrid1->SetRowCount(2);
        for (Integer c = 0; c < 2; ++c) StringGrid1->SetCells(c, 1, String());
        CalcColumnWidths();
    } else {
        Memo1->GetLines()->Clear();
    }
}

void TkxPrpEditComboList::FormCloseQuery(TObject*, bool& CanClose) {
    if ((changed || Memo1->GetModified()) && !okBtnPressed)
        CanClose = MessageDlg(u"Changes have been made!  Are you sure you want to cancel?", mtConfirmation, mbYesNo,
                              0) == mrYes;
    // Reset after each attempt, so a later close without OK asks again.
    okBtnPressed = false;
}

void TkxPrpEditComboList::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        SetModalResult(mrCancel);
        Key = 0;
    } else if (Key == VK_F1) {
        kxALinkHelp(GetHandle(), u"TkxDBComboBox_Items");
        Key = 0;
    }
}

// The reverse of loading: a grid row "Red", "R" is written as "Red\tR", which TabPart splits
// again. An empty stored value still gets its tab.
void TkxPrpEditComboList::WriteItems(TStrings* List) {
    if (!SeparateStoredList->GetChecked()) {
        List->Assign(Memo1->GetLines());
        return;
    }
    List->Clear();
    // A stored value without a displayed value is no item.
    for (Integer r = 1; r <= LastRow(); ++r)
        if (!StringGrid1->GetCells(0, r).empty())
            List->Add(StringGrid1->GetCells(0, r) + u"\t" + StringGrid1->GetCells(1, r));
}

// Items and MapList change only after OK. A null list throws instead of returning false, so a
// caller can tell it from Cancel.
Boolean kxEditComboList(TStrings* Items, Boolean& MapList) {
    if (!Items) throw EInvalidOperation(u"There is no item list to edit");
    auto form = std::make_unique<TkxPrpEditComboList>(Application);
    form->Items = Items;
    form->MapList = MapList;
    if (form->ShowModal() != mrOk) return false;
    form->WriteItems(Items);
    MapList = form->SeparateStoredList->GetChecked();
    return true;
}

// ---------------------------------------------------------------- about

TVLAboutForm::TVLAboutForm(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"VLAboutForm");
    SetCaption(u"About Velmora");
    SetBorderStyle(bsDialog);
    // Without border icons the OK button is the visible way out; being the default button, it also
    // answers Enter.
    SetBorderIcons(TBorderIcons{});
    SetPosition(poScreenCenter);
    SetClientWidth(288);
    SetClientHeight(194);
    MakerLabel = PlaceLabel(this, this, u"MakerLabel", u"Daskette Software presents", 16, 8);
    ProductName = PlaceLabel(this, this, u"ProductName", u"Velmora", 16, 28);
    ProductName->GetFont()->SetName(u"Times New Roman");
    ProductName->GetFont()->SetHeight(-37);
    ProductName->GetFont()->SetStyle(TFontStyles{fsBold});
    Version = PlaceLabel(this, this, u"Version", String(), 16, 80);
    // A fixed width is needed for the text to wrap; with automatic sizing the label would follow
    // its caption.
    Version->SetAutoSize(false);
    Version->SetWidth(249);
    Version->SetWordWrap(true);
    Notice = PlaceLabel(this, this, u"Notice", u"Data-aware components for C++ on Linux.", 16, 120);
    Bevel1 = Place<TBevel>(this, this, u"Bevel1", 8, 144, 272, 2);
    Bevel1->SetShape(bsTopLine);
    OKButton = Place<TButton>(this, this, u"OKButton", 106, 156, 75, 25);
    OKButton->SetCaption(u"&OK");
    OKButton->SetDefault(true);
    OKButton->SetModalResult(mrOk);
    // The version text is read each time the window is shown, so the label is created empty.
    OnShow = [this](TObject*) { Version->SetCaption(AVersion); };
    AfterConstruction();
}

} // namespace velmora

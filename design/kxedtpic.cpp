/*
 * Shows one section of the mask library in a grid and hands the chosen row back to a design
 * window. The grid is the working copy: LoadSection fills it, EditMask and DeleteMask change its
 * cells and set MaskChanged, and SaveSection writes it back. Row 0 is kept for the headings, so
 * entries start at row 1, yet the heading texts and the fixed row are only set in FormShow, after
 * loading. kxPickLibraryMask runs these steps in order and touches the library only after OK.
 */
#include "design/kxedtpic.h"

#include "design/kxdsgnlayout_internal.h"
#include "design/kxpicdb.h"
#include "design/vldsgn.h"
#include "edits/kxdbedit.h"
#include "platform/classes/inifiles.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/stringgrid.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"

#include <algorithm>
#include <memory>

namespace velmora {

using design::Place;
using design::PlaceBitBtn;

namespace {

// The hourglass while a window is being made.
class THourGlass {
public:
    // The previous cursor is saved and put back by the destructor, so it also returns when making
    // the window throws. Screen may be null, and then nothing is changed.
    THourGlass() : FSaved(Screen ? Screen->GetCursor() : 0) {
        if (Screen) Screen->SetCursor(crHourGlass);
    }
    ~THourGlass() {
        if (Screen) Screen->SetCursor(FSaved);
    }

private:
    SmallInt FSaved;
};

} // namespace

TkxPictureDialog::TkxPictureDialog(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"kxPictureDialog");
    SetCaption(u"Select/Edit Picture Masks");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(481);
    SetClientHeight(306);
    GetFont()->SetName(u"Segoe UI");
    GetFont()->SetHeight(-12);
    // Lets FormKeyDown see Enter before the focused control does.
    SetKeyPreview(true);
    StringGrid1 = Place<TStringGrid>(this, this, u"StringGrid1", 0, 0, 481, 261);
    StringGrid1->SetColCount(2);
    // One heading row and one data row: the smallest grid, and what remains when the section is
    // empty.
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetFixedRows(0);
    StringGrid1->SetColWidths(0, 229);
    StringGrid1->SetColWidths(1, 242);
    StringGrid1->SetDefaultRowHeight(19);
    StringGrid1->SetScrollBars(TScrollStyle::ssVertical);
    StringGrid1->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
    StringGrid1->OnDblClick = [this](TObject*) { SetModalResult(mrOk); };
    BitBtn1 = Place<TBitBtn>(this, this, u"BitBtn1", 16, 273, 75, 25);
    BitBtn1->SetCaption(u"&Edit Mask");
    BitBtn1->OnClick = [this](TObject*) { EditMask(); };
    BitBtn2 = Place<TBitBtn>(this, this, u"BitBtn2", 112, 273, 75, 25);
    BitBtn2->SetCaption(u"&Delete Mask");
    BitBtn2->OnClick = [this](TObject*) {
        if (MessageDlg(u"Are you sure you wish to delete this picture mask?", mtInformation, mbYesNo, 0) == mrYes)
            DeleteMask();
    };
    OKBtn = PlaceBitBtn(this, this, u"OKBtn", bkOK, 292, 272, 77, 27);
    CancelBtn = PlaceBitBtn(this, this, u"CancelBtn", bkCancel, 388, 272, 77, 27);
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
    AfterConstruction();
}

void TkxPictureDialog::LoadSection(const String& Section, const String& CurrentMask) {
    TStringList lines;
    IniPict()->ReadSectionValues(Section, &lines);
    for (Integer i = 0; i < lines.GetCount(); ++i) {
        // Line i goes to row i + 1, so the grid needs i + 2 rows: the third line (i = 2) makes it
        // 4 rows high and lands in row 3.
        StringGrid1->SetRowCount(i + 2);
        StringGrid1->SetCells(0, i + 1, lines.GetNames(i));
        StringGrid1->SetCells(1, i + 1, lines.GetValueFromIndex(i));
        if (lines.GetValueFromIndex(i) == CurrentMask) StringGrid1->SetRow(i + 1);
    }
}

void TkxPictureDialog::SaveSection(const String& Section) {
    TCustomIniFile* ini = IniPict();
    // Erased first, as entries that were deleted or renamed in the grid would otherwise stay in
    // the library.
    ini->EraseSection(Section);
    for (Integer r = 1; r < StringGrid1->GetRowCount(); ++r) {
        String description = StringGrid1->GetCells(0, r);
        String mask = StringGrid1->GetCells(1, r);
        // Runs before the test for an empty description, so that the test sees the text that would
        // be written. Both strings are local copies; the grid is not changed.
        kxVerifyPictureKeyValue(description, mask);
        // An emptied row is no entry: an empty key would be written as a bare
        // "=" line.
        if (Trim(description).empty()) continue;
        ini->WriteString(Section, description, mask);
    }
}

void TkxPictureDialog::EditMask() {
    const Integer row = StringGrid1->GetRow();
    std::unique_ptr<TkxEditMaskForm> editor;
    {
        // The inner block ends the hourglass before ShowModal, so the user does not work in the
        // editor under a busy cursor.
        THourGlass busy;
        editor = std::make_unique<TkxEditMaskForm>(this);
        editor->Description->SetText(StringGrid1->GetCells(0, row));
        editor->MaskEdit->SetText(StringGrid1->GetCells(1, row));
    }
    // Without OK neither the cells nor MaskChanged are touched.
    if (editor->ShowModal() != mrOk) return;
    MaskChanged = true;
    StringGrid1->SetCells(0, row, editor->Description->GetText());
    StringGrid1->SetCells(1, row, editor->MaskEdit->GetText());
}

void TkxPictureDialog::DeleteMask() {
    const Integer count = StringGrid1->GetRowCount();
    const Integer row = StringGrid1->GetRow();
    // While the dialog is shown the fixed row count is 1, which keeps the headings from being
    // deleted.
    if (row < StringGrid1->GetFixedRows() || row >= count) return;
    // With 4 rows and row 2 current, row 3 is copied into row 2, then cleared, and the grid
    // shrinks to 3 rows.
    for (Integer r = row; r < count - 1; ++r)
        for (Integer c = 0; c < 2; ++c) StringGrid1->SetCells(c, r, StringGrid1->GetCells(c, r + 1));
    for (Integer c = 0; c < 2; ++c) StringGrid1->SetCells(c, count - 1, String());
    // Never below two rows: when the only data row is deleted, it stays as the blank row cleared
    // above.
    const Integer newCount = std::max(count - 1, 2);
    // The current row is moved inside the new range before the grid shrinks.
    if (StringGrid1->GetRow() >= newCount) StringGrid1->SetRow(newCount - 1);
    StringGrid1->SetRowCount(newCount);
    MaskChanged = true;
}

void TkxPictureDialog::FormShow(TObject*) {
    StringGrid1->SetCells(0, 0, u"Description");
    StringGrid1->SetCells(1, 0, u"Mask");
    StringGrid1->SetFixedRows(1);
    // Row 0 has just become the heading, so it can no longer be the current row.
    if (StringGrid1->GetRow() < 1) StringGrid1->SetRow(1);
    const Integer visible = StringGrid1->GetVisibleRowCount();
    // Scrolls just far enough to show the current row at the bottom: with 12 visible rows, top row
    // 1 and row 15 current, the top row becomes 4 and rows 4 to 15 show.
    if (StringGrid1->GetRow() >= StringGrid1->GetTopRow() + visible)
        StringGrid1->SetTopRow(StringGrid1->GetRow() - visible + 1);
}

void TkxPictureDialog::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    if (OKBtn->CanFocus()) OKBtn->SetFocus();
    SetModalResult(mrOk);
    // Clearing the key keeps the Enter from being handled again by the focused control.
    Key = 0;
}

Boolean kxPickLibraryMask(TComponent* Owner, const String& Section, TCustomEdit* MaskBox, TCustomEdit* Description) {
    auto picker = std::make_unique<TkxPictureDialog>(Owner);
    picker->LoadSection(Section, MaskBox ? MaskBox->GetText() : String());
    const Boolean ok = picker->ShowModal() == mrOk;
    // Edits and deletions are kept only when the user confirms them.
    if (!ok) return false;
    if (picker->MaskChanged) picker->SaveSection(Section);
    const Integer row = picker->StringGrid1->GetRow();
    if (Description) Description->SetText(picker->StringGrid1->GetCells(0, row));
    // The box takes the mask as it stands in the grid, not the cleaned copy that SaveSection
    // wrote.
    if (MaskBox) MaskBox->SetText(picker->StringGrid1->GetCells(1, row));
    return true;
}

} // namespace velmora

// The mask library picker: one section of the library in a grid, to choose
// an entry, edit one or delete one. kxPickLibraryMask runs it for a design
// window: the row whose mask equals the window's mask box is current; on OK
// the box and the description control take the chosen row, and the
// library's section is written back when entries were edited or deleted.
// Cancel leaves the library and the window as they were.
#pragma once

#include "platform/controls/forms.h"

namespace velmora {

class TBitBtn;
class TCustomEdit;
class TStringGrid;

class TkxPictureDialog : public TForm {
    VELMORA_CLASS(TkxPictureDialog, TForm)
public:
    explicit TkxPictureDialog(TComponent* AOwner);

    // Set when an entry was edited or deleted.
    Boolean MaskChanged = false;

    TStringGrid* StringGrid1 = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TBitBtn* BitBtn2 = nullptr;
    TBitBtn* OKBtn = nullptr;
    TBitBtn* CancelBtn = nullptr;

    // Fills the grid with the section's lines; the last line whose mask is
    // exactly CurrentMask becomes the current row.
    void LoadSection(const String& Section, const String& CurrentMask);
    // Replaces the section with the grid's rows, each cleaned; rows without
    // a description are not written.
    void SaveSection(const String& Section);
    // "&Edit Mask": the current row in the entry editor.
    void EditMask();
    // "&Delete Mask", after the user agrees: the rows below move up; the
    // last data row is emptied rather than removed.
    void DeleteMask();

private:
    void FormShow(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
};

// The picker protocol of the design windows. Description may be null.
Boolean kxPickLibraryMask(TComponent* Owner, const String& Section, TCustomEdit* MaskBox, TCustomEdit* Description);

} // namespace velmora

// The tab dialog of the rich edit: the tab stops of the selection's
// paragraphs as a list in ascending order, shown and typed in the rich
// edit's measurement units. One modal form per call; on OK only the tab
// stops change (at most the paragraph format's 32), through one
// SetParaFormat. Stops outside 0 to 22 inches, or no number, are ignored.
#pragma once

#include "platform/controls/forms.h"

namespace velmora {

class TButton;
class TEdit;
class TGroupBox;
class TListBox;
class TkxCustomRichEdit;

class TkxRichTabDialog : public TForm {
    VELMORA_CLASS(TkxRichTabDialog, TForm)
public:
    explicit TkxRichTabDialog(TComponent* AOwner);

    void ApplyIntl();
    // Adds the stop typed in Edit1 in its place in the list (a text the
    // list holds already is not added twice) and empties the edit.
    void SetButtonClick(TObject* Sender);
    // Clear: the selected stops go; Clear All: every stop goes.
    void Button2Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    // While the edit has the focus Enter adds the stop instead of closing.
    void Edit1Enter(TObject* Sender);
    void Edit1Exit(TObject* Sender);
    void Edit1KeyPress(TObject* Sender, Char& Key);
    void OKButtonClick(TObject* Sender);

    TGroupBox* GroupBox1 = nullptr;
    TEdit* Edit1 = nullptr;
    TListBox* ListBox1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TButton* OKButton = nullptr;
    TButton* Button3 = nullptr;
    TButton* Button4 = nullptr;

    TkxCustomRichEdit* richedit = nullptr;
};

// The tab dialog for RichEdit's selection; True when it closed with OK
// (the tab stops were applied).
Boolean kxRichTabDlg(TkxCustomRichEdit* RichEdit);

} // namespace velmora

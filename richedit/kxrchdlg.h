// The paragraph dialog of the rich edit: alignment, indents, spacing before
// and after and line spacing of the selection's paragraphs, shown and typed
// in the rich edit's measurement units and stored in twips. One modal form
// per call; the rich edit changes only on OK, through one SetParaFormat.
// An invalid value keeps the dialog open with the focus on it.
#pragma once

#include "platform/controls/forms.h"

namespace velmora {

class TBevel;
class TButton;
class TComboBox;
class TEdit;
class TLabel;
class TPanel;
class TkxCustomRichEdit;
class TkxDBComboBox;

class TkxRichParagraphDialog : public TForm {
    VELMORA_CLASS(TkxRichParagraphDialog, TForm)
public:
    explicit TkxRichParagraphDialog(TComponent* AOwner);

    // Texts, hints, help context and the item lists from the rich edit's
    // texts and options; then the layout for longer texts.
    void ApplyIntl();
    void FormCreate(TObject* Sender);
    // Checks every value; at the first that fails the focus moves there
    // and the dialog stays open.
    void OKClick(TObject* Sender);
    void LineSpacingComboBoxChange(TObject* Sender);
    void LineSpacingComboBoxClick(TObject* Sender);
    void WithinParagraphEditKeyPress(TObject* Sender, Char& Key);

    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;
    TPanel* Panel1 = nullptr;
    TLabel* AlignmentLabel = nullptr;
    TkxDBComboBox* AlignmentCombo = nullptr;
    TLabel* GroupBox1 = nullptr;
    TBevel* Bevel1 = nullptr;
    TLabel* LeftLabel = nullptr;
    TEdit* LeftEdit = nullptr;
    TLabel* RightLabel = nullptr;
    TEdit* RightEdit = nullptr;
    TLabel* FirstLineLabel = nullptr;
    TEdit* FirstLineEdit = nullptr;
    TLabel* SpacingGroup = nullptr;
    TBevel* Bevel2 = nullptr;
    TLabel* BeforeParagraphLabel = nullptr;
    TEdit* BeforeParagraphEdit = nullptr;
    TLabel* AfterParagraphLabel = nullptr;
    TEdit* AfterParagraphEdit = nullptr;
    TLabel* WithinParagraphLabel = nullptr;
    TComboBox* LineSpacingComboBox = nullptr;
    TLabel* WithinParagraphAt = nullptr;
    TEdit* WithinParagraphEdit = nullptr;

    TkxCustomRichEdit* RichEdit = nullptr;
};

// The paragraph dialog for RichEdit's selection; True when it closed with
// OK (the format was applied).
Boolean kxRichEditParagraphDlg(TkxCustomRichEdit* RichEdit);

// The value test the paragraph and tab dialogs share: trailing apostrophes,
// blanks and the letters of "cm" removed, the rest empty or a number whose
// value in twips lies within Min .. Max.
Boolean kxRichUnitValueValid(TkxCustomRichEdit* RichEdit, const String& Text, Integer Min, Integer Max);
// The text without its trailing unit characters.
String kxRichStripUnits(const String& Text);
// The text in twips; 0 for an empty text.
Integer kxRichUnitTextToTwips(TkxCustomRichEdit* RichEdit, const String& Text);

} // namespace velmora

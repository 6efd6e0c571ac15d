/*
 * Shows a small modal dialog for one library entry, a description and a mask. The caller fills
 * both boxes before ShowModal and reads them back after mrOk; nothing is stored here. Keyboard and
 * buttons both end in a modal result, which the close query then checks.
 */
#include "design/kxpicdb.h"

#include "design/kxdsgnlayout_internal.h"
#include "edits/kxdbedit.h"
#include "foundation/kxcommon.h"
#include "platform/controls/dialogs.h"
#include "platform/windows/keyboard.h"

namespace velmora {

using design::Place;
using design::PlaceBitBtn;
using design::PlaceLabel;

TkxEditMaskForm::TkxEditMaskForm(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"kxEditMaskForm");
    SetCaption(u"Edit Picture Mask Database");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(317);
    SetClientHeight(269);
    SetKeyPreview(true);
    Label1 = PlaceLabel(this, this, u"Label1", u"&Description", 16, 14);
    Description = Place<TkxDBEdit>(this, this, u"Description", 16, 32, 281, 77);
    Description->SetWordWrap(true);
    // Long text wraps, but Enter adds no line break; the form uses that key for OK.
    Description->SetWantReturns(false);
    Label2 = PlaceLabel(this, this, u"Label2", u"&Picture Mask", 16, 118);
    MaskEdit = Place<TkxDBEdit>(this, this, u"MaskEdit", 16, 136, 281, 77);
    MaskEdit->SetWordWrap(true);
    MaskEdit->SetWantReturns(false);
    MaskEdit->GetFont()->SetName(u"Courier New");
    OKBtn = PlaceBitBtn(this, this, u"OKBtn", bkOK, 68, 232, 77, 27);
    CancelBtn = PlaceBitBtn(this, this, u"CancelBtn", bkCancel, 164, 232, 77, 27);
    SetActiveControl(Description);
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
    OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
    AfterConstruction();
}

void TkxEditMaskForm::FormCloseQuery(TObject*, bool& CanClose) {
    // The check applies to OK alone, so Cancel works with an empty description. The mask is not
    // tested and may be empty.
    if (GetModalResult() == mrOk && Description->GetText().empty()) {
        MessageDlg(u"Description cannot be blank", mtInformation, TMsgDlgButtons{mbOK}, 0);
        CanClose = false;
    }
}

void TkxEditMaskForm::FormKeyDown(TObject*, Word& Key, TShiftState) {
    switch (Key) {
    case VK_ESCAPE: SetModalResult(mrCancel); break;
    case VK_RETURN: SetModalResult(mrOk); break;
    case VK_F1: kxALinkHelp(GetHandle(), u"Picture_Masks"); break;
    // Other keys return before Key is zeroed, so ordinary typing still reaches the edit boxes.
    default: return;
    }
    Key = 0;
}

} // namespace velmora

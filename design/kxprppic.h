// The picture-mask design window ("Design Picture Mask") and the entry
// routines that design an edit's picture mask in it. Each routine answers
// True only when the window closed with OK; the target changes only then.
#pragma once

#include "design/kxmaskwnd.h"

namespace velmora {

class TCustomEdit;
class TWinControl;
class TkxCustomMaskEdit;
class TkxDBPicture;

class TkxEditPictureForm : public TkxMaskDesignForm {
    VELMORA_CLASS(TkxEditPictureForm, TkxMaskDesignForm)
public:
    explicit TkxEditPictureForm(TComponent* AOwner);

    String OrigPictureMask;
    Boolean OrigAutoFill = false;

protected:
    void MaskChanged(const String& Mask) override;
    void FlagChanged(Boolean Checked) override;
    Boolean SampleValid(const String& Text) override;
    Boolean MaskSyntaxValid() override;
    String Description(const String& Mask) override;
    String ValidText() override { return u"Value is valid"; }
    String InvalidValueText() override { return u"Picture does not accept value"; }
    String ValidSyntaxText() override { return u"Picture is valid"; }
    String InvalidSyntaxText() override { return u"Invalid Picture Syntax"; }
    String OrigMask() override { return OrigPictureMask; }
    Boolean OrigFlag() override { return OrigAutoFill; }
};

// The edit's Picture.PictureMask and AutoFill.
Boolean kxPrpEdit_PictureMask(TkxCustomMaskEdit* Edit);
// Any edit's published PictureMask and PictureMaskAutoFill.
Boolean kxPrpEdit_PictureMaskGen(TCustomEdit* Edit);
// A stand-alone picture object, through a hidden edit on Parent; its
// AllowInvalidExit is kept.
Boolean kxPrpEdit_PictureMask3(TkxDBPicture* Picture, TWinControl* Parent);

} // namespace velmora

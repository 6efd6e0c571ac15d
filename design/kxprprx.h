// The regular-expression design window ("Design Regular Expression") and
// the entry routines that design an edit's expression in it. The texts of
// the application's kxInternational are left as they are: the window
// carries no texts-and-options component of its own.
#pragma once

#include "design/kxmaskwnd.h"

namespace velmora {

class TWinControl;
class TkxController;
class TkxIntl;
class TkxCustomMaskEdit;
class TkxRegexMask;

class TkxEditRegexForm : public TkxMaskDesignForm {
    VELMORA_CLASS(TkxEditRegexForm, TkxMaskDesignForm)
public:
    explicit TkxEditRegexForm(TComponent* AOwner);

    String OrigRegexMask;
    Boolean OrigCaseSensitive = true;

    TkxController* kxController1 = nullptr;
    TkxIntl* kxIntl1 = nullptr;

protected:
    void MaskChanged(const String& Mask) override;
    void FlagChanged(Boolean Checked) override;
    Boolean SampleValid(const String& Text) override;
    Boolean MaskSyntaxValid() override;
    String Description(const String& Mask) override;
    String ValidText() override { return u"Value is valid"; }
    String InvalidValueText() override { return u"Regular Expression does not accept value"; }
    String ValidSyntaxText() override { return u"Regular Expression is valid"; }
    String InvalidSyntaxText() override { return u"Invalid Regular Expression Syntax"; }
    String OrigMask() override { return OrigRegexMask; }
    Boolean OrigFlag() override { return OrigCaseSensitive; }
};

// The edit's RegexMask.Mask and CaseSensitive.
Boolean kxPrpEdit_RegexMask(TkxCustomMaskEdit* Edit);
// A stand-alone expression object, through a hidden edit on Parent; its
// ErrorMessage is kept.
Boolean kxPrpEdit_RegexMask3(TkxRegexMask* Mask, TWinControl* Parent);

} // namespace velmora

// TCustomLabel and TLabel: windowless text. An "&" in the caption marks the
// accelerator character (underlined; "&&" is a plain "&"); pressing it with
// Alt focuses the label's FocusControl. The label may size itself to its
// text (AutoSize), wrap words within its width (WordWrap, then AutoSize
// fits the height), align the text in it, and let its parent show through
// (Transparent).
#pragma once

#include "platform/classes/alignment.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/graphiccontrol.h"

namespace velmora {

VELMORA_ENUM(TTextLayout, tlTop, tlCenter, tlBottom);
VELMORA_ENUM(TEllipsisPosition, epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis);

class TCustomLabel : public TGraphicControl {
    VELMORA_CLASS_PUBLISHED(TCustomLabel, TGraphicControl)
    VELMORA_MESSAGE_MAP(TCustomLabel)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TCustomLabel(TComponent* AOwner);

    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    void SetAutoSize(bool Value) override;
    // The control the accelerator focuses (freed: none).
    TWinControl* GetFocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);
    TTextLayout GetLayout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    bool GetShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    bool GetTransparent() const { return !FControlStyle.Contains(csOpaque); }
    void SetTransparent(bool Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    // Where text that does not fit is shortened with "..." (single lines).
    TEllipsisPosition GetEllipsisPosition() const { return FEllipsisPosition; }
    void SetEllipsisPosition(TEllipsisPosition Value);

protected:
    // The text drawn (the caption).
    virtual String GetLabelText();
    // Draws (or with DT_CALCRECT measures) the text into Rect.
    virtual void DoDrawText(TRect& Rect, UINT Flags);
    void Paint() override;
    // The size of the text, from the left edge (the right one for
    // right-justified text) when AutoSize holds.
    virtual void AdjustBounds();
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    void CMDialogChar(TCMDialogChar& Message);
    void CMTextChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMEnabledChanged(TMessage& Message);

private:
    UINT TextFlags() const;

    TAlignment FAlignment = taLeftJustify;
    TWinControl* FFocusControl = nullptr;
    TTextLayout FLayout = tlTop;
    bool FShowAccelChar = true;
    bool FWordWrap = false;
    TEllipsisPosition FEllipsisPosition = epNone;
};

class TLabel : public TCustomLabel {
    VELMORA_CLASS_PUBLISHED(TLabel, TCustomLabel)
public:
    explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

} // namespace velmora

// The rows of a list box or a combo box as a string list: read from and
// written to the control's window through its row messages, or kept by the
// control while it has no window. The two controls ask their windows the
// same questions under different message ids (the table below); what they
// do differently (keeping a row's selection, its data, clearing) stays with
// each control's strings.
#pragma once

#include "platform/classes/stringlist.h"
#include "platform/windows/messages.h"

namespace velmora {

class TWinControl;

// The row messages of one window class.
struct TRowMessages {
    UINT GetCount;
    UINT GetTextLen;
    UINT GetText;
    UINT AddString;
    UINT InsertString;
    UINT FindStringExact;
};

class TWindowRowStrings : public TStrings {
    VELMORA_CLASS(TWindowRowStrings, TStrings)
public:
    Integer Add(const String& S) override;
    String Get(Integer Index) const override;
    Integer GetCount() const override;
    void Insert(Integer Index, const String& S) override;
    Integer IndexOf(const String& S) const override;

protected:
    TWindowRowStrings(TWinControl* AControl, const TRowMessages& AMessages)
        : FControl(AControl), FMessages(AMessages) {}

    void SetUpdateState(Boolean Updating) override;
    void CheckIndex(Integer Index) const;
    bool HasWindow() const;
    HWND Window() const;

    // The rows the control keeps while it has no window.
    virtual Integer SavedCount() const = 0;
    virtual String SavedText(Integer Index) const = 0;
    virtual Integer AddSaved(const String& S) = 0;
    virtual void InsertSaved(Integer Index, const String& S) = 0;

private:
    TWinControl* FControl;
    const TRowMessages FMessages;
};

} // namespace velmora

// An edit that shows and changes one field of a dataset: the sample's
// small stand-in for a data-aware edit. Typing puts the dataset into edit
// mode (refused with a beep when the field or dataset cannot change),
// leaving the edit writes the text to the field, Escape brings the field's
// value back.
#pragma once

#include "platform/controls/edit.h"
#include "platform/data/datalink.h"

namespace velmora {

class TFieldEdit : public TEdit {
    VELMORA_CLASS(TFieldEdit, TEdit)
public:
    explicit TFieldEdit(TComponent* AOwner);
    ~TFieldEdit() override;

    void Bind(TDataSource* Source, const String& FieldName);
    TField* GetField() const { return FDataLink->GetField(); }

protected:
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void DoExit() override;

private:
    void ShowField();
    std::unique_ptr<TFieldDataLink> FDataLink;
    bool FShowing = false;
};

} // namespace velmora

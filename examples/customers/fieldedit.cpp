/*
 * Ties an edit's text to a dataset field through a data link. A key that would change the text
 * first asks the link for edit mode, Change then marks the link as modified, and leaving the edit
 * has the link call back to write the text. FShowing keeps text set by ShowField from counting as
 * typing.
 */
#include "examples/customers/fieldedit.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/shell.h"

namespace velmora {

TFieldEdit::TFieldEdit(TComponent* AOwner) : TEdit(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = [this](TObject*) { ShowField(); };
    FDataLink->OnActiveChange = [this](TObject*) { ShowField(); };
    FDataLink->OnEditingChange = [this](TObject*) { ShowField(); };
    FDataLink->OnUpdateData = [this](TObject*) {
        if (TField* field = GetField()) field->SetText(GetText());
    };
}

// Detached while the edit is still whole, since the link's events call back into it.
TFieldEdit::~TFieldEdit() { FDataLink->SetDataSource(nullptr); }

void TFieldEdit::Bind(TDataSource* Source, const String& FieldName) {
    FDataLink->SetDataSource(Source);
    FDataLink->SetFieldName(FieldName);
    ShowField();
}

void TFieldEdit::ShowField() {
    if (FDataLink->GetModified() && FDataLink->GetEditing()) return; // keep what is being typed
    FShowing = true;
    TField* field = GetField();
    if (!field)
        SetText(String());
    else
        SetText(FDataLink->GetEditing() ? field->GetEditText() : field->GetDisplayText());
    FShowing = false;
    SetModified(false);
}

void TFieldEdit::Change() {
    if (!FShowing) FDataLink->Modified();
    TEdit::Change();
}

void TFieldEdit::KeyDown(Word& Key, TShiftState Shift) {
    TEdit::KeyDown(Key, Shift);
    // These keys change the text without passing KeyPress, so edit mode is requested here; a zero
    // key drops the change.
    if ((Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift))) && !FDataLink->Edit()) Key = 0;
}

void TFieldEdit::KeyPress(Char& Key) {
    TEdit::KeyPress(Key);
    if (Key == VK_ESCAPE) {
        FDataLink->Reset();
        SelectAll();
        Key = 0;
        return;
    }
    // 8 is Backspace; other control characters pass without edit mode.
    if ((Key >= 32 || Key == 8) && !FDataLink->Edit()) {
        MessageBeep(0);
        Key = 0;
    }
}

void TFieldEdit::DoExit() {
    try {
        // If the field refuses the text, focus returns here and the exception goes on, so
        // TEdit::DoExit is not reached.
        FDataLink->UpdateRecord();
    } catch (...) {
        SelectAll();
        SetFocus();
        throw;
    }
    TEdit::DoExit();
}

} // namespace velmora

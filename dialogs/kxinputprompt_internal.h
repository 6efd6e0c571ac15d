// What the two value prompts share: which fields they edit in date-time
// pickers, how a picker takes a text, and their showing step.
#pragma once

#include "platform/data/field.h"

namespace velmora {

class TCustomForm;
class TkxDBDateTimePicker;

namespace kxinput {

// Date, date-time and time-stamp fields are edited in pickers (a time
// field is not).
Boolean UseDateTimePicker(TField* Field);
// The picker edits date and time for date-time and time-stamp fields, the
// date alone for date fields.
void PreparePicker(TkxDBDateTimePicker* Picker, TField* Field);
// The picker shows Value read as a date and a time when it is one, else as
// a date; a text that is neither leaves the picker as it was.
void SetPickerText(TkxDBDateTimePicker* Picker, const String& Value);
// The caption the grid's title menu texts give, and the dialogs' global
// initialisation event (with the grid when the prompt belongs to the
// title filter menu's form).
void ShowPrompt(TCustomForm* Form);

} // namespace kxinput
} // namespace velmora

// The per-field settings lists: which list applies, reading and writing
// their lines, and the checks built on them.
#include "foundation/kxcommon.h"

#include "foundation/kxintl.h"
#include "foundation/kxpict.h"
#include "foundation/kxstr.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/customframe.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/data/datalink.h"
#include "platform/data/dataset.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/regex.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/shell.h"

#include <exception>
#include <optional>
#include <vector>

namespace velmora {

namespace {

// Separates the parts of picture, regex and selected-field lines; the control-type list uses a
// semicolon instead. Nothing escapes it, so a field name or mask that held one would be read back
// as two parts.
constexpr Char TAB = u'\t';

// The TAB-separated parts of a settings line.
std::vector<String> Parts(const String& Line, Char Delim) {
    // The result holds at least one part, even for an empty line, so callers may read parts[0]
    // unchecked. Neighbouring delimiters give an empty part: with a semicolon, "A;;B" yields "A",
    // "" and "B".
    std::vector<String> parts;
    size_t start = 0;
    for (size_t p; (p = Line.find(Delim, start)) != String::npos; start = p + 1)
        parts.push_back(Line.substr(start, p - start));
    parts.push_back(Line.substr(start));
    return parts;
}

// A part past the end reads as empty, so a short line is accepted and a flag missing from it comes
// out false through Flag.
String Part(const std::vector<String>& Parts, size_t Index) { return Index < Parts.size() ? Parts[Index] : String(); }

// A part that must be there: the platform's list-index error otherwise.
const String& PartAt(const std::vector<String>& Parts, size_t Index) {
    if (Index >= Parts.size()) throw EListError(Format(SListIndexError, {Integer(Index)}));
    return Parts[Index];
}

// Only a capital T is true; "t", "True" and an empty part are false. FlagText writes the matching
// letters.
Boolean Flag(const String& Part) { return Part == u"T"; }

const Char* FlagText(Boolean Value) { return Value ? u"T" : u"F"; }

// The first TAB part of a line.
String FieldPart(const String& Line) {
    const size_t tab = Line.find(TAB);
    return tab == String::npos ? Line : Line.substr(0, tab);
}

// The first line of a TAB-separated list for the field, ASCII case ignored;
// -1 when none.
Integer FirstLineFor(TStrings* List, const String& FieldName) {
    // A null list gives the same answer as a list without the field, so readers can pass on a list
    // getter's result unchecked.
    if (!List) return -1;
    const String wanted = UpperCase(FieldName);
    for (Integer i = 0; i < List->GetCount(); ++i)
        if (UpperCase(FieldPart(List->GetStrings(i))) == wanted) return i;
    return -1;
}

TDataSet* DataSetOf(TObject* Control, TDataSet* DataSet) {
    // A dataset passed in wins over the control's own. The result is null when the control has no
    // data source or the source has no dataset.
    if (DataSet) return DataSet;
    TDataSource* source = kxGetDataSource(Control);
    return source ? source->GetDataSet() : nullptr;
}

String TextOf(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V) ? String() : V.AsString(); }

Boolean IsTkxTable(TObject* Component) { return kxIsClass(Component, u"TkxTable"); }

// The field of that name, ASCII case ignored; null when none.
TField* FieldNamed(TDataSet* DataSet, const String& FieldName) {
    const String wanted = UpperCase(FieldName);
    for (TField* f : *DataSet->GetFields())
        if (UpperCase(f->GetFieldName()) == wanted) return f;
    return nullptr;
}

} // namespace

// ---- source selection

TObject* kxGetPictureControl(TObject* Control, TDataSet* DataSet) {
    TDataSet* dataSet = DataSetOf(Control, DataSet);
    // Both conditions are needed: the control must take its mask from the dataset, and the dataset
    // must have a picture list. Otherwise the control itself is the source.
    if (kxGetPictureMaskFromDataSet(Control) && kxGetPictureMasks(dataSet)) return dataSet;
    return Control;
}

TObject* kxGetControlTypeControl(TObject* Control, TDataSet* DataSet) {
    TDataSet* dataSet = DataSetOf(Control, DataSet);
    if (kxGetControlInfoInDataSet(Control) && kxGetControlType(dataSet)) return dataSet;
    return Control;
}

// ---- readers

void kxPictureByField(TObject* Component, const String& FieldName, Boolean FromTable, String& Mask,
                      Boolean& AutoFill, Boolean& UsePictureMask) {
    // These values stand only when the field has no line. Once a line is found its parts decide,
    // so a line with just a name and a mask turns both flags off.
    Mask.clear();
    AutoFill = true;
    UsePictureMask = true;
    TStrings* list = kxGetPictureMasks(Component);
    const Integer line = FirstLineFor(list, FieldName);
    if (line >= 0) {
        const std::vector<String> parts = Parts(list->GetStrings(line), TAB);
        Mask = Part(parts, 1);
        AutoFill = Flag(Part(parts, 2));
        UsePictureMask = Flag(Part(parts, 3));
    }
    if (!FromTable || !IsTkxTable(Component)) return;
    // A table's own picture wins over the listed one, while the flags read above stay. Reading can
    // therefore write: when the list holds a mask too, its line is rewritten. The empty mask
    // passed on does not delete that line as long as kxPdxPictureMask finds the table's picture,
    // which kxSetPictureMask then puts in its place.
    const String own = TextOf(kxGetVariableWithParams(Component, u"GetDBPicture", FieldName));
    if (own.empty()) return;
    // The table keeps its own picture in the field's line.
    if (!Mask.empty()) kxSetPictureMask(Component, FieldName, String(), AutoFill, UsePictureMask, true, true, false);
    Mask = own;
}

void kxRegexByField(TObject* Component, const String& FieldName, String& Regex, Boolean& CaseSensitive,
                    String& ErrorMsg) {
    Regex.clear();
    // Matching is case-sensitive without a line, but a line that lacks its third part reads as
    // case-insensitive.
    CaseSensitive = true;
    ErrorMsg.clear();
    TStrings* list = kxGetRegexMasks(Component);
    const Integer line = FirstLineFor(list, FieldName);
    if (line < 0) return;
    const std::vector<String> parts = Parts(list->GetStrings(line), TAB);
    Regex = Part(parts, 1);
    CaseSensitive = Flag(Part(parts, 2));
    ErrorMsg = Part(parts, 3);
}

void kxDataSet_GetControl(TObject* Component, const String& FieldName, String& ControlType, String& Parameters) {
    ControlType.clear();
    Parameters.clear();
    TStrings* list = kxGetControlType(Component);
    if (!list) return;
    // The search runs from the end, so the last of several lines for a field counts, and the name
    // must match in case too, unlike in FirstLineFor.
    for (Integer i = list->GetCount() - 1; i >= 0; --i) {
        const String line = list->GetStrings(i);
        const size_t first = line.find(u';');
        if (line.substr(0, first) != FieldName) continue;
        if (first == String::npos) return;
        const size_t second = line.find(u';', first + 1);
        // For "State;CheckBox;1;0" the semicolons are at 5 and 14, so the type is the 8 characters
        // from 6, "CheckBox". The rest, "1;0", stays whole as the parameters, cut at 255
        // characters.
        ControlType = line.substr(first + 1, second == String::npos ? String::npos : second - first - 1);
        if (second != String::npos) Parameters = line.substr(second + 1, 255);
        return;
    }
}

String kxPdxPictureMask(TObject* DataSet, const String& FieldName) {
    // The field is checked before the table is asked for its picture; other datasets and unknown
    // fields give an empty string.
    if (!IsTkxTable(DataSet) || !kxDataSetIsValidField(DataSet, FieldName)) return String();
    return TextOf(kxGetVariableWithParams(DataSet, u"GetDBPicture", FieldName));
}

Boolean kxFindSelected(TStrings* List, const String& FieldName, Integer& Index) {
    const Integer line = FirstLineFor(List, FieldName);
    // Index is left untouched when the field is not found, so callers must test the result first.
    if (line < 0) return false;
    Index = line;
    return true;
}

// ---- writers

void kxSetPictureMask(TObject* Component, const String& FieldName, const String& Mask, Boolean AutoFill,
                      Boolean UsePictureMask, Boolean TakeMask, Boolean TakeAutoFill, Boolean TakeUsePictureMask) {
    TStrings* list = kxGetPictureMasks(Component);
    if (!list) return;
    String mask = Mask;
    // For a TkxTable the table's own picture replaces the Mask argument, even an empty one.
    if (IsTkxTable(Component)) {
        const String own = kxPdxPictureMask(Component, FieldName);
        if (!own.empty()) mask = own;
    }
    const Integer line = FirstLineFor(list, FieldName);
    Boolean autoFill = AutoFill;
    Boolean usePictureMask = UsePictureMask;
    if (line >= 0) {
        const std::vector<String> parts = Parts(list->GetStrings(line), TAB);
        // A Take flag that is false keeps the stored part and drops the argument. This matters
        // only for an existing line; a new one is made from the arguments, whatever the Take flags
        // say.
        if (!TakeMask) mask = Part(parts, 1);
        if (!TakeAutoFill) autoFill = Flag(Part(parts, 2));
        if (!TakeUsePictureMask) usePictureMask = Flag(Part(parts, 3));
    }
    const String text = FieldName + TAB + mask + TAB + FlagText(autoFill) + TAB + FlagText(usePictureMask);
    if (line >= 0) {
        // A line exists only for a field with a mask: an empty mask deletes it together with its
        // flags, and with no line to delete nothing is added.
        if (mask.empty())
            list->Delete(line);
        else
            list->SetStrings(line, text);
    } else if (!mask.empty()) {
        list->Add(text);
    }
}

void kxSetRegexMasks(TObject* Component, const String& FieldName, const String& Regex, Boolean CaseSensitive,
                     const String& ErrorMsg) {
    TStrings* list = kxGetRegexMasks(Component);
    if (!list) return;
    // The whole line is rebuilt, so the caller must pass all the values, including those that do
    // not change. An empty Regex removes the line.
    const String text = FieldName + TAB + Regex + TAB + FlagText(CaseSensitive) + TAB + ErrorMsg;
    const Integer line = FirstLineFor(list, FieldName);
    if (line >= 0) {
        if (Regex.empty())
            list->Delete(line);
        else
            list->SetStrings(line, text);
    } else if (!Regex.empty()) {
        list->Add(text);
    }
}

void kxDataSet_SetControl(TObject* Component, const String& FieldName, const String& ControlType,
                          const String& Parameters) {
    TStrings* list = kxGetControlType(Component);
    if (!list) return;
    const String wanted = LowerCase(FieldName);
    for (Integer i = 0; i < list->GetCount(); ++i) {
        const String line = list->GetStrings(i);
        // The name is written back as the line spells it, not as the caller did, since
        // kxDataSet_GetControl compares names exactly.
        const String field = line.substr(0, line.find(u';'));
        if (LowerCase(field) != wanted) continue;
        // An empty type or "field" stands for no special control, so the existing line goes. The
        // return below ends the loop, so the shifted indexes after Delete do no harm.
        if (ControlType.empty() || SameText(ControlType, u"field"))
            list->Delete(i);
        else
            list->SetStrings(i, field + u";" + ControlType + u";" + Parameters);
        return;
    }
    list->Add(FieldName + u";" + ControlType + u";" + Parameters);
}

void kxDataSetUpdateSelected(TDataSet* DataSet, TStrings* List) {
    if (!DataSet || !List) throw EArgumentException(u"kxDataSetUpdateSelected needs a dataset and a list");
    // The old content is lost. The new lines follow the dataset's field order and hold name,
    // display width and label, the layout kxDataSetUpdateFieldProperties reads back.
    List->Clear();
    for (TField* f : *DataSet->GetFields())
        if (f->GetVisible())
            List->Add(f->GetFieldName() + TAB + IntToStr(f->GetDisplayWidth()) + TAB + f->GetDisplayLabel());
}

void kxDataSetUpdateFieldProperties(TDataSet* DataSet, TStrings* List) {
    if (!DataSet) throw EArgumentException(u"kxDataSetUpdateFieldProperties needs a dataset");
    // Must be paired with EnableControls on both ways out: after the loop, and in the outer catch
    // before the exception goes on.
    DataSet->DisableControls();
    // A malformed line must not leave the fields after it hidden: every line
    // is applied, and the first failure is raised at the end.
    std::exception_ptr firstError;
    try {
        const std::vector<TField*> fields(DataSet->GetFields()->begin(), DataSet->GetFields()->end());
        // All fields are hidden first and the listed ones shown again below, so a null or empty
        // List leaves the dataset with no visible field.
        for (TField* f : fields) f->SetVisible(false);
        for (Integer i = 0; List && i < List->GetCount(); ++i) {
            const std::vector<String> parts = Parts(List->GetStrings(i), TAB);
            TField* field = FieldNamed(DataSet, parts[0]);
            // A name the dataset does not know is skipped without an error.
            if (!field) continue;
            // Each setting on its own, so one bad part spoils no other.
            auto apply = [&](auto&& Step) {
                try {
                    Step();
                } catch (const Exception&) {
                    // Only the first failure is kept. For a line with just a name, both the width
                    // and the label raise EListError; the width's is the one reported, and the
                    // field is still placed and shown.
                    if (!firstError) firstError = std::current_exception();
                }
            };
            apply([&] { field->SetDisplayWidth(StrToInt(PartAt(parts, 1))); });
            apply([&] { field->SetDisplayLabel(PartAt(parts, 2)); });
            // The line number becomes the field's position, so the list order sets the display
            // order. Skipped lines count as well.
            field->SetIndex(i);
            field->SetVisible(true);
        }
    } catch (...) {
        DataSet->EnableControls();
        throw;
    }
    DataSet->EnableControls();
    // Raised only after EnableControls, so the controls are live again when the caller sees the
    // error.
    if (firstError) std::rethrow_exception(firstError);
}

// ---- the control-type list's controls

void kxClearControls(TComponent* Control) {
    // The list may belong to the dataset rather than to Control; the Clear at the end then empties
    // it for the dataset.
    TObject* source = kxGetControlTypeControl(Control, nullptr);
    TStrings* list = kxGetControlType(source);
    if (!list) return;
    // The nearest frame or form that owns Control.
    TComponent* root = kxGetOwnerFrameOrForm(Control ? Control->GetOwner() : nullptr);
    for (Integer i = 0; i < list->GetCount(); ++i) {
        const std::vector<String> parts = Parts(list->GetStrings(i), u';');
        if (parts.size() < 2 || !isKXEditControl(parts[1])) continue;
        // An edit-control line without a third part raises EListError here, root or not, and the
        // list is then not cleared.
        const String& name = PartAt(parts, 2);
        // Without an owning frame or form no control can be looked up by name, so none is unbound,
        // but the list is still emptied.
        if (!root) continue;
        TComponent* named = root->FindComponent(name);
        if (!kxIsClass(named, u"TWinControl")) continue;
        kxSetControlDataSource(named, nullptr);
        kxSetControlDataField(named, String());
    }
    list->Clear();
}

// ---- typing and values checked against a picture

Boolean kxApplyPictureMask(TCustomEdit* Edit, const String& Mask, Boolean AutoFill, Char& Key) {
    if (!Edit) throw EArgumentException(u"kxApplyPictureMask needs an edit");
    // Control characters such as Backspace (8) are left to the edit: the result is false and Key
    // keeps its value.
    if (Key < 32 || Key == 255) return false;
    const String oldText = Edit->GetText();
    const Integer oldLen = Length(oldText);
    const Integer selStart = Edit->GetSelStart();
    const Integer selLength = Edit->GetSelLength();
    // Only typing at the end is handled here.
    if (selStart < oldLen - selLength) return false;
    // An empty edit counts as fully selected, as all three numbers are 0.
    const Boolean allSelected = selStart == 0 && selLength == oldLen;

    // SelStart counts from 0 and Copy from 1, hence the + 1. In "12345" with the last two
    // selected, typing 9 gives "123" + "9" + "" = "1239".
    String candidate = Copy(oldText, 1, selStart) + Key + Copy(oldText, selStart + selLength + 1, 32767);
    TkxPictureValidator validator(Mask, AutoFill);
    const TkxPicResult result = validator.Picture(candidate, AutoFill);
    if (result == prComplete || result == prIncomplete) {
        const Integer newLen = Length(candidate);
        Edit->SetText(candidate);
        // After the new text when all of it was replaced; after what the key
        // (and any literals filled in) added when the text grew (complete) or
        // nothing was selected (incomplete); else one past the old caret.
        const Boolean followsGrowth = result == prComplete ? newLen > oldLen : selLength == 0;
        // If "12" with the caret at 2 becomes a complete "123-", the caret goes to 4 + 2 - 2 = 4,
        // behind the filled-in literal. If the last three of "12345" are replaced by 9, the text
        // "129" is shorter, so the caret goes to 2 + 1 = 3.
        const Integer caret = allSelected ? newLen : followsGrowth ? newLen + selStart - oldLen : selStart + 1;
        Edit->SetSelStart(caret);
        if (result == prComplete) Edit->SetSelLength(0);
    } else if (result == prError) {
        MessageBeep(MB_OK); // the selection reaches the end here
    }
    // The key is used up whatever the validator answered; otherwise the edit would insert the
    // character a second time, or insert a rejected one.
    Key = 0;
    return true;
}

Boolean kxValidPictureValue(TCustomEdit* Edit, const String& Mask) {
    if (!Edit) throw EArgumentException(u"kxValidPictureValue needs an edit");
    String text = Edit->GetText();
    // Nothing typed or no mask passes. Beyond that only a complete match does: a value that is
    // merely a good beginning fails.
    if (text.empty() || Mask.empty()) return true;
    TkxPictureValidator validator(Mask, false);
    return validator.Picture(text, false) == prComplete;
}

// ---- checks

void kxValidatePictureFields(TDataSet* DataSet, const TkxInvalidValueEvent& OnInvalidValue) {
    if (!DataSet) throw EArgumentException(u"kxValidatePictureFields needs a dataset");
    for (TField* field : *DataSet->GetFields()) {
        String mask;
        Boolean autoFill = false, usePictureMask = false;
        // Passing true lets a TkxTable's own picture take precedence, which may also rewrite the
        // field's line in the list.
        kxPictureByField(DataSet, field->GetFieldName(), true, mask, autoFill, usePictureMask);
        if (mask.empty()) continue;
        String text = field->GetAsString();
        if (text.empty()) continue;
        TkxPictureValidator validator(mask, false);
        if (validator.Picture(text, false) == prComplete) continue;
        // A read-only field is passed over even when its value does not fit, as the user could not
        // correct it.
        if (field->GetReadOnly()) continue;
        // Focus moves before the event and the error, so the user is already at the field when the
        // message appears. DatabaseError raises, so the loop stops at the first bad field.
        field->FocusControl();
        if (OnInvalidValue) OnInvalidValue(DataSet, field);
        DatabaseError(kxInternational->GetUserMessages()->GetPictureValidateError() + field->GetDisplayName());
    }
}

Boolean RegexMatch(const String& Regex, Boolean IgnoreCase, const String& Text) {
    // An empty value passes without a look at the pattern, even one that demands characters.
    if (Text.empty()) return true;
    TRegExOptions options;
    if (IgnoreCase) options.Include(roIgnoreCase);
    // A match anywhere in Text is enough, so a pattern meant for the whole value needs its own
    // anchors.
    return TRegEx(Regex, options).IsMatch(Text);
}

Boolean RegexSyntaxValid(const String& Regex) {
    try {
        // Building the expression is the whole test; nothing is matched. Exceptions other than
        // ERegularExpressionError go on to the caller.
        TRegEx check(Regex, TRegExOptions{roNotEmpty});
        return true;
    } catch (const ERegularExpressionError&) {
        return false;
    }
}

} // namespace velmora

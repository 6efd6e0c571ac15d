// What a grid cell holds besides its field: control types and the column
// cache, masks and where they come from, the editor's queries, the display
// text, and the write-back of the editor's text into the field.
#include "grid/kxdbigrd.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxpaintoptions.h"
#include "foundation/kxpict.h"
#include "foundation/kxstr.h"
#include "foundation/kxsystem.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/paint.h"
#include "platform/windows/stylebits.h"

#include <cmath>

namespace velmora {

namespace {

bool IsEditStyle(const String& Type) { return isKXEditControl(Type); }

// Empty parts are kept and the result has at least one element, so callers may read index 0
// unchecked. "a;;b" gives "a", "" and "b"; an empty string gives one empty part.
std::vector<String> SplitAt(const String& S, Char Delim) {
    std::vector<String> parts;
    String cur;
    for (Char c : S) {
        if (c == Delim) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

} // namespace

// ---- control types and the column cache

TStrings* TkxCustomDBGrid::GetControlTypeList() {
    // The dataset's list is used only when FControlInfoInDataset is on, a data source is set and
    // kxGetControlType finds a list there. Otherwise the grid's own list answers. GetControlInfo
    // picks its owner by the same test, so the two must be changed together.
    TDataSet* ds = FDataLink->GetDataSet();
    if (FControlInfoInDataset && GetDataSource() && ds)
        if (TStrings* list = kxGetControlType(ds)) return list;
    return FControlType.get();
}

void TkxCustomDBGrid::GetControlInfo(const String& AFieldName, String& AControlType, String& AParameters) {
    TDataSet* ds = FDataLink->GetDataSet();
    TObject* owner = this;
    if (FControlInfoInDataset && GetDataSource() && ds && kxGetControlType(ds)) owner = ds;
    kxDataSet_GetControl(owner, AFieldName, AControlType, AParameters);
}

TObject* TkxCustomDBGrid::GetPictureControl() { return kxGetPictureControl(this, FDataLink->GetDataSet()); }

// Builds one item for each grid column, the indicator included, so that GetCacheColInfo can index
// the cache by grid column. The item is pushed before the field is looked up: a column without a
// field keeps a blank item, and the later columns do not shift.
void TkxCustomDBGrid::InitCacheColInfo() {
    ClearCache();
    for (Integer c = 0; c < GetColCount(); ++c) {
        auto* item = new TkxCacheColInfoItem;
        FColCache.push_back(item);
        // With FIndicatorOffset at 1, grid column 0 gives -1 and stays blank, while column 3 gives
        // field 2.
        const Integer i = c - FIndicatorOffset;
        TField* f = i >= 0 && i < GetFieldCount() ? FDataLink->GetFields(i) : nullptr;
        if (!f) continue;
        GetControlInfo(f->GetFieldName(), item->ControlType, item->ControlData);
        if (IsEditStyle(item->ControlType)) {
            std::vector<String> parts = SplitAt(item->ControlData, u';');
            // The second part of the control data is the always-paint flag: "Edit1;T" sets it,
            // "Edit1" or "Edit1;F" does not.
            item->AlwaysPaints = parts.size() > 1 && parts[1] == u"T";
            TWinControl* control = nullptr;
            // The date-time picker is shared by the grid and not a column's own control, so a
            // column that resolves to it takes the branch below and loses its cached type.
            if (IsCustomEditCell(c, 1, control) && control && control != FDateTimePicker) {
                item->CustomControl = control;
            } else {
                // Without its control the type goes, but rich text the grid
                // paints itself.
                item->AlwaysPaints = false;
                if (!SameText(item->ControlType, u"RichEdit")) item->ControlType.clear();
            }
        }
    }
}

TkxCacheColInfoItem* TkxCustomDBGrid::GetCacheColInfo(Integer ACol) const {
    return ACol >= 0 && ACol < Integer(FColCache.size()) ? FColCache[ACol] : nullptr;
}

Boolean TkxCustomDBGrid::ShouldShowCustomControls() {
    if (FEditControlOptions.Contains(ecoDisableCustomControls)) return false;
    // In a grid that cannot be edited, and without AlwaysShowControls, only a current column whose
    // cached item has AlwaysPaints gets past this test. Design mode and row selection are ruled
    // out afterwards for either case.
    if (!CanEditGrid() && !AlwaysShowControls) {
        TkxCacheColInfoItem* item = GetCacheColInfo(GetCol());
        if (!item || !item->AlwaysPaints) return false;
    }
    return !GetComponentState().Contains(csDesigning) && !FOptions.Contains(dgRowSelect);
}

Boolean TkxCustomDBGrid::IsValidCell(Integer ACol, Integer ARow) {
    const Integer i = DbCol(ACol);
    return GetDataSource() && FDataLink->GetDataSet() && i >= 0 && i < GetFieldCount() && DbRow(ARow) >= 0;
}

// Looks for a line of the form field;CheckBox;on;off. "Paid;CheckBox;Y;N" gives "Y" and "N". Field
// name and type are compared with exact case, lines with fewer than four parts are passed over,
// and both outputs stay untouched when the answer is false.
Boolean TkxCustomDBGrid::IsCheckBox(Integer col, Integer row, String& checkboxon, String& checkboxoff) {
    if (!IsValidCell(col, row)) return false;
    TField* f = FDataLink->GetFields(DbCol(col));
    if (!f) return false;
    TStrings* list = GetControlTypeList();
    for (Integer i = 0; i < list->GetCount(); ++i) {
        std::vector<String> parts = SplitAt(list->GetStrings(i), u';');
        if (parts.size() > 3 && parts[0] == f->GetFieldName() && parts[1] == u"CheckBox") {
            checkboxon = parts[2];
            checkboxoff = parts[3];
            return true;
        }
    }
    return false;
}

Boolean TkxCustomDBGrid::IsSelectedCheckbox(Integer col) {
    String on, off;
    if (!IsCheckBox(col, 1, on, off)) return false;
    TField* f = FDataLink->GetFields(DbCol(col));
    return f && f->GetCalculated() && LowerCase(f->GetFieldName()) == u"selected";
}

// A blob field of one of the four listed types counts at once. Any other field, blobs of other
// types included, is still put to kxIsRichEditField.
Boolean TkxCustomDBGrid::IsMemoField(Integer ACol, Integer ARow) {
    if (ARow < FTitleOffset) return false;
    TField* f = GetColField(DbCol(ACol));
    if (!f) return false;
    if (dynamic_cast<TBlobField*>(f)) {
        const TFieldType t = f->GetDataType();
        if (t == ftMemo || t == ftOraBlob || t == ftOraClob || t == ftWideMemo) return true;
    }
    return kxIsRichEditField(f, false);
}

TField* TkxCustomDBGrid::GetColField(Integer DataCol) {
    return DataCol >= 0 && DataCol < GetFieldCount() ? FDataLink->GetFields(DataCol) : nullptr;
}

String TkxCustomDBGrid::GetFieldValue(Integer DataCol) {
    TField* f = GetColField(DataCol);
    return f ? f->GetDisplayText() : String();
}

// Splits display text from address at "#". "Manual#intro" gives "Manual" and "intro"; "intro" or
// "intro#" gives "intro" for both, because an empty address falls back to the display text.
void TkxCustomDBGrid::GetURLLink(const String& value, String& URLDisplayString, String& URLLinkAddress) {
    std::vector<String> parts = SplitAt(value, u'#');
    URLDisplayString = parts[0];
    URLLinkAddress = parts.size() > 1 ? parts[1] : String();
    if (URLLinkAddress.empty()) URLLinkAddress = URLDisplayString;
}

TColor TkxCustomDBGrid::GetHighlightColor() {
    const TColor active = FPaintOptions->GetActiveRecordColor();
    return active != clNone ? active : clHighlight;
}

// ---- masks

void TkxCustomDBGrid::SetPictureMask(const String& AFieldName, const String& Mask) {
    if (!GetDataSource()) return;
    kxSetPictureMask(GetPictureControl(), AFieldName, Mask, true, true, true, false, false);
}

// Changes the flag only for a field that already has a mask line; a field without one is left
// alone and gets no new line.
void TkxCustomDBGrid::SetPictureAutoFill(const String& AFieldName, Boolean AutoFill) {
    if (!GetDataSource()) return;
    TObject* owner = GetPictureControl();
    TStrings* list = kxGetPictureMasks(owner);
    Integer line = -1;
    if (!list || !kxFindSelected(list, AFieldName, line)) {
        // kxFindSelected matches TAB lists; picture lines are ";"-separated.
        line = -1;
        for (Integer i = 0; list && i < list->GetCount(); ++i)
            if (kxEqualStr(SplitAt(list->GetStrings(i), u';')[0], AFieldName)) {
                line = i;
                break;
            }
    }
    if (line < 0) return;
    kxSetPictureMask(owner, AFieldName, String(), AutoFill, true, false, true, false);
}

void TkxCustomDBGrid::SetRegex(const String& AFieldName, const String& Mask, Boolean CaseSensitive,
                               const String& ErrorMsg) {
    kxSetRegexMasks(this, AFieldName, Mask, CaseSensitive, ErrorMsg);
}

void TkxCustomDBGrid::Sort(const String& AFieldName, Boolean descending) {
    if (OnBeforeMenuSort) {
        // An assigned handler replaces the sort unless it sets doDefault to true. OnAfterMenuSort
        // fires only when the grid has sorted by itself.
        Boolean doDefault = false;
        OnBeforeMenuSort(this, AFieldName, descending, doDefault);
        if (!doDefault) return;
    }
    TDataSet* ds = FDataLink->GetDataSet();
    if (!GetDataSource() || !ds) return;
    kxDataSetSort(ds, AFieldName, descending, FTitleMenuAttributes->GetOptions().Contains(sfoCreateIndexes));
    if (OnAfterMenuSort) OnAfterMenuSort(this, AFieldName, descending);
}

// ---- the editor's queries

Boolean TkxCustomDBGrid::CanEditAcceptKey(Char Key) {
    TField* f = GetSelectedField();
    return FDataLink->GetActive() && GetFieldCount() > 0 && f && f->IsValidChar(Key);
}

Integer TkxCustomDBGrid::GetEditLimit() {
    TField* f = GetSelectedField();
    return f && dynamic_cast<TStringField*>(f) ? f->GetSize() : 0;
}

String TkxCustomDBGrid::GetEditMask(Integer ACol, Integer) {
    if (!FDataLink->GetActive()) return String();
    TField* f = GetColField(DbCol(ACol));
    return f ? f->GetEditMask() : String();
}

// Handing the text to the editor also primes FEditText, the buffer that SetEditText replaces and
// UpdateData writes. An editor opened and left without typing therefore writes back the text it
// was given.
String TkxCustomDBGrid::GetEditText(Integer ACol, Integer) {
    String text;
    if (FDataLink->GetActive())
        if (TField* f = GetColField(DbCol(ACol))) text = f->GetEditText();
    FEditText = text;
    return text;
}

void TkxCustomDBGrid::SetEditText(Integer, Integer, const String& Value) {
    FEditText = Value;
}

// All refusals come before FDataLink->Edit, so asking about a column that may not be changed does
// not put the dataset into edit state. A true answer means that the link is now editing and marked
// as modified.
Boolean TkxCustomDBGrid::CanEditModify() {
    TDataSet* ds = FDataLink->GetDataSet();
    TDataSource* src = GetDataSource();
    // Bof and Eof together mean that there are no records. Editing would then start a new one,
    // which needs dgAllowInsert.
    if (ds && src && ds->Bof() && ds->Eof() && src->GetState() == dsBrowse && !FKeyOptions.Contains(dgAllowInsert))
        return false;
    if (FReadOnly || !FDataLink->GetActive() || FDataLink->GetReadOnly() || GetFieldCount() == 0) return false;
    TField* f = GetSelectedField();
    if (!f) return false;
    if (!f->GetCanModify()) {
        // A calculated or lookup field may still be edited when FEditCalculated is on and the
        // field itself is not read-only.
        const bool nonPhysical = f->GetCalculated() || f->GetLookup();
        if (!(FEditCalculated && nonPhysical && !f->GetReadOnly())) return false;
    }
    if (GetSelectedProp(FSelected.get(), f->GetFieldName(), sptUpdateReadOnly) == u"T") return false;
    FDataLink->Edit();
    const Boolean editing = FDataLink->GetEditing();
    if (editing) FDataLink->Modified();
    return editing;
}

// ---- write-back

void TkxCustomDBGrid::ValidationErrorUsingMask(TField* Field, const String& Msg) {
    // With kxInternational set, the error is its to report and this method may return to its
    // caller. Without it an exception ends the write, with SMaskEditErr as the text when Msg is
    // empty.
    if (kxInternational) {
        kxInternational->ValidationErrorUsingMask(this, Field, Msg);
        return;
    }
    throw EInvalidOperation(Msg.empty() ? String(SMaskEditErr) : Msg);
}

// Checks FEditText, then has WriteEditText store it. A regular expression takes precedence: the
// picture mask is read only when the field has no expression.
void TkxCustomDBGrid::UpdateData() {
    TField* f = GetSelectedField();
    // The masks of the field, read at the moment of writing.
    if (f) {
        String regex, error;
        Boolean caseSensitive = true;
        kxRegexByField(this, f->GetFieldName(), regex, caseSensitive, error);
        if (!regex.empty()) {
            if (!RegexMatch(regex, !caseSensitive, FEditText)) ValidationErrorUsingMask(f, error);
        } else {
            String mask;
            Boolean autoFill = true, usePicture = true;
            kxPictureByField(GetPictureControl(), f->GetFieldName(), false, mask, autoFill, usePicture);
            if (!mask.empty() && usePicture) {
                TkxPictureValidator validator(mask, autoFill);
                // The validator gets a copy, so the text that is stored is the one in FEditText,
                // whatever IsValid does to its argument.
                String text = FEditText;
                if (!validator.IsValid(text)) {
                    TDataSet* ds = FDataLink->GetDataSet();
                    // The dataset's handler takes the place of the grid's own error. The value is
                    // not written in either case.
                    if (TkxInvalidValueEvent handler = kxGetOnInvalidValue(ds))
                        handler(ds, f);
                    else
                        ValidationErrorUsingMask(f, String());
                    return;
                }
            }
        }
    }
    if (!f) return;
    // The published grid reports the change itself when the field's own
    // notification did not.
    SetPatch(0, Variant(false));
    WriteEditText(f);
    if (IsPublishedGrid() && !PatchBoolean(0)) DoFieldChanged(f);
}

// Tries dates first, then formatted numbers, and leaves the rest to SetEditText. A date field
// whose text kxStrToDate does not accept also ends up there.
void TkxCustomDBGrid::WriteEditText(TField* f) {
    const String& text = FEditText;
    const TFieldType t = f->GetDataType();
    if (dynamic_cast<TDateTimeField*>(f) || t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp) {
        if (kxStrToDate(text)) {
            TDateTime date = 0;
            if (!kxScanDate(text, date)) return;
            const TDateTime whole = StrToDateTime(text);
            // The day comes from kxScanDate and only the time of day from StrToDateTime. A date of
            // 45000 and a whole of 45000.75 give 45000.75, which is 18:00 on that day.
            f->SetAsDateTime(date + (whole - std::floor(whole)));
            return;
        }
    }
    auto* numeric = dynamic_cast<TNumericField*>(f);
    const bool isInt = dynamic_cast<TIntegerField*>(f) != nullptr;
    const bool isFloat = dynamic_cast<TFloatField*>(f) != nullptr;
    // Only a field with a display format is parsed here, as kxStrToFloat2 reads the text by that
    // format. Empty text and unformatted numbers go to SetEditText.
    if (numeric && (isInt || isFloat) && !text.empty() && !numeric->GetDisplayFormat().empty()) {
        Extended value = 0;
        if (kxStrToFloat2(text, value, numeric->GetDisplayFormat())) {
            if (isFloat) {
                f->SetAsFloat(value);
            } else {
                // An integer column takes whole numbers only: "12.6" is
                // refused, never rounded to 13.
                if (value != std::floor(value)) throw EConvertError(Format(SInvalidInteger, {text}));
                f->SetAsFloat(value);
            }
            // OnSetText runs after the value is stored, so a handler sees the parsed value in the
            // field and can replace it.
            if (f->OnSetText) f->OnSetText(f, text);
            return;
        }
    }
    f->SetEditText(text);
}

} // namespace velmora

/*
 * Replaces a lookup combo's drop-down grid with a separate lookup dialog and carries the chosen
 * record back into the combo and its bound field. DropDown drives it all: it places the lookup
 * table on the current value, calls RunDialog, and on acceptance writes the result back. A
 * calculated field and an ordinary one take separate branches, which differ in how they search and
 * what they write. Past the read-only test, each way out runs the same closing step once,
 * exceptions included, and DisableControls is paired with EnableControls on both outcomes.
 */
#include "dbgrid/kxdbdlg.h"
#include "platform/classes/publishing.h"

#include "foundation/kxcommon.h"
#include "lookup/kxdblooklist.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/dialogs.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/window.h"

namespace velmora {

namespace {

// "CustNo;Name" gives "CustNo", and a text without a semicolon comes back whole.
String FirstToken(const String& Text) {
    const auto at = Text.find(u';');
    return at == String::npos ? Text : Text.substr(0, at);
}

} // namespace

TkxDBLookupComboDlg::TkxDBLookupComboDlg(TComponent* AOwner)
    : TkxDBLookupCombo(AOwner), FPictureMasks(std::make_unique<TStringList>()) {
    FGridOptions = TkxDBGridOptions{dgTitles,   dgIndicator, dgColumnResize,        dgColLines,      dgRowLines,
                                    dgTabs,     dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgPerfectRowFit};
    // Must agree with the published default of ButtonStyle: a value equal to the default is not
    // stored with the form, so on loading it comes from here.
    SetButtonStyle(cbsEllipsis);
    // The popup grid is never shown: its window has nothing to follow.
    if (TkxPopupGrid* grid = GetGrid()) grid->IgnoreDataChanges = true;
}

TkxDBLookupComboDlg::~TkxDBLookupComboDlg() = default;

Boolean TkxDBLookupComboDlg::RunDialog(TDataSet* Lookup, const String& SearchText) {
    // Settings and handlers are read at each call, so changes made in OnDropDown still reach the
    // dialog. DropDown treats a True result as an accepted record.
    return ExecuteKXLookupDlg(Screen->GetActiveForm(), this, GetSelected(), Lookup, FOptions, FGridOptions,
                              FGridColor, FGridTitleAlignment, FCaption, FMaxWidth, FMaxHeight, GetCharCase(),
                              FUserButton1Caption, FUserButton2Caption, FUserButton1Click, FUserButton2Click,
                              FOnInitDialog, FOnCloseDialog, FOnSortChange, SearchText, GetUseTFields(),
                              FPictureMaskFromField);
}

void TkxDBLookupComboDlg::DropDown() {
    if (GetReadOnly()) return;
    // Copied before any handler runs: the handler in force at the start is the one called at the
    // end, even if OnCloseUp is replaced meanwhile.
    const TNotifyCloseUpEvent closeUp = OnCloseUp;
    if (OnDropDown) OnDropDown(this);
    // Read after OnDropDown, so that handler may still assign or open the lookup table.
    TDataSet* lookup = GetLookupTable();
    TkxPopupGrid* grid = GetGrid();
    TFieldDataLink* link = GetFieldLink();
    TDataSet* edited = link && link->GetDataSource() ? link->GetDataSource()->GetDataSet() : nullptr;
    Boolean changed = false;
    // Captures by reference, so it sees the value changed has when it runs. That flag is set only
    // in the calculated-field branch. UpdateCursorPos comes before Resync so that the records are
    // fetched again around the current one.
    const auto finish = [&] {
        if (!(GetStyle() == csDropDownList && !GetAutoDropDown())) SelectAll();
        FLastSearchKey.clear();
        RefreshButton();
        SkipDataChange = false;
        if (changed && lookup && lookup->GetActive()) {
            lookup->UpdateCursorPos();
            lookup->Resync({});
        }
    };
    if (!lookup || !lookup->GetActive()) {
        MessageDlg(u"No lookup table specified!", mtWarning, TMsgDlgButtons{mbOK}, 0);
        RefreshButton();
        finish();
        return;
    }
    try {
        TStrings* selected = GetSelected();
        // An empty column list gets one entry of name, width and label separated by tabs, such as
        // "CustNo", 10, "Customer". It goes into the list itself because RunDialog reads
        // GetSelected again. If no field is found, the list stays empty.
        if (selected->GetCount() == 0) {
            TField* f = IsKXCalculatedField() && grid ? grid->GetDisplayFld()
                                                       : lookup->FindField(FirstToken(GetLookupField()));
            if (f)
                selected->Add(f->GetFieldName() + u"\t" + IntToStr(f->GetDisplayWidth()) + u"\t" +
                              f->GetDisplayLabel());
        }
        String searchText;
        // With match text shown, what follows the caret was filled in and not typed: "Smith" with
        // the selection starting at 2 searches for "Sm". The max keeps a negative start from
        // turning into a huge length.
        if (GetAutoDropDown() && InAutoDropDown)
            searchText = GetShowMatchText() ? GetText().substr(0, size_t(std::max(0, GetSelStart()))) : GetText();
        if (edited && IsKXCalculatedField()) {
            if (!InAutoDropDown && grid) grid->DoLookup(true);
            // ClassNameIs compares the exact class name, so a descendant of TkxTable keeps its
            // index. A table with a master source is left alone too, as its index serves the link
            // to the master.
            if (!HasMasterSource() && lookup->ClassNameIs(u"TkxTable") && GetOrderByDisplay())
                SetToIndexContainingFields(selected);
            const Boolean ok = RunDialog(lookup, searchText);
            // Starts after the dialog has closed, so bound controls stay live while it is open.
            // The count is nested, and a missed EnableControls would leave them frozen.
            edited->DisableControls();
            try {
                Boolean modified = false;
                if (ok) {
                    InList = true;
                    if (!GetLookupField().empty()) UpdateFromCurrentSelection();
                    KxChangeFromLink(lookup, modified);
                    if (grid) SetText(grid->GetDisplayValue());
                }
                // Set before the handler is called, so the table is resynchronized even if the
                // handler raises. The handler is told whether anything was modified, whereas the
                // other branch reports whether the dialog was accepted.
                changed = modified;
                if (closeUp) closeUp(this, lookup, edited, modified);
            } catch (...) {
                edited->EnableControls();
                throw;
            }
            edited->EnableControls();
        } else {
            const String value = GetLookupValue();
            if (value.empty() || IsLookupRequired()) {
                if (lookup->ClassNameIs(u"TkxTable") && !HasMasterSource() && !GetLookupField().empty())
                    SetToIndexContainingField(GetLookupField());
                // Without a grid the lookup counts as having one key field. A count of two
                // searches with two values and any larger count with three.
                const Integer count = grid ? grid->lookupFieldCount : 1;
                if (count <= 1) {
                    // kxFindKey needs an index, so a table reporting no index fields, or a combo
                    // set to sequential search, goes through FindRecord with an exact match.
                    if (!UseSeqSearch() && kxGetVariable(lookup, u"IndexFieldCount") != Variant(0))
                        kxFindKey({value});
                    else
                        FindRecord(value, GetLookupField(), mtExactMatch,
                                   GetSeqSearchOptions().Contains(ssoCaseSensitive), false);
                } else if (count == 2) {
                    kxFindKey({value, GetValue2()});
                } else {
                    kxFindKey({value, SetValue2(), SetValue3()});
                }
            }
            // Waits until the key search is done, because that search relies on the index of the
            // lookup field. For a client cursor the index is named by the first column's field,
            // the part before the first tab.
            if (GetOrderByDisplay() && !HasMasterSource()) {
                if (lookup->ClassNameIs(u"TkxTable"))
                    SetToIndexContainingFields(selected);
                else if (kxIsClientCursor(lookup) && selected->GetCount() > 0)
                    kxSetTableIndex(lookup, selected->GetStrings(0).substr(0, selected->GetStrings(0).find(u'\t')));
            }
            const Boolean ok = RunDialog(lookup, searchText);
            if (edited) edited->DisableControls();
            try {
                // Stays on through the write-back and the close-up handler; the closing step turns
                // it off again, also after an exception.
                SkipDataChange = true;
                if (ok) {
                    InList = true;
                    if (!GetLookupField().empty()) {
                        TField* source = lookup->FindField(FirstToken(GetLookupField()));
                        // Taken before Edit, so nothing the edit sets off can alter the text to be
                        // written.
                        const String text = source ? source->GetText() : String();
                        if (link) link->Edit();
                        // With no bound field there is nothing to write, so the combo just takes
                        // the selection and shows its display value.
                        if (!link || !link->GetField()) {
                            UpdateFromCurrentSelection();
                            if (grid) SetText(grid->GetDisplayValue());
                        }
                        TField* field = link ? link->GetField() : nullptr;
                        // Edit may leave the data set in browse state, for instance on a read-only
                        // link; the record and the combo's text then stay as they are.
                        if (field && (edited->GetState() == dsEdit || edited->GetState() == dsInsert)) {
                            // UpdateRecord passes data on only for a link marked as modified, so
                            // the mark has to come first. The display text is set in between
                            // because the field itself holds the key.
                            link->Modified();
                            field->SetText(text);
                            UpdateFromCurrentSelection();
                            if (grid && grid->GetDisplayFld()) SetText(grid->GetDisplayFld()->GetText());
                            link->UpdateRecord();
                        }
                    }
                } else if (InAutoDropDown && GetStyle() == csDropDownList && HandleAllocated()) {
                    // Cancelling a list that typing had opened sends Escape through the combo's
                    // own key handling.
                    SendMessage(GetHandle(), WM_CHAR, WPARAM(VK_ESCAPE), 0);
                }
                if (closeUp) closeUp(this, lookup, edited, ok);
            } catch (...) {
                if (edited) edited->EnableControls();
                throw;
            }
            if (edited) edited->EnableControls();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

VELMORA_PUBLISHED(TkxDBLookupComboDlg) {
    using Self = TkxDBLookupComboDlg;
    // NoDefault entries are stored with the form whatever their value; those with a Default are
    // left out when they equal it.
    r.Property(u"GridOptions", &Self::GetGridOptions, &Self::SetGridOptions).NoDefault();
    r.Property(u"GridColor", &Self::GetGridColor, &Self::SetGridColor).Type(TypeInfoColor()).NoDefault();
    r.Property(u"GridTitleAlignment", &Self::GetGridTitleAlignment, &Self::SetGridTitleAlignment).NoDefault();
    r.Property(u"Options", &Self::GetOptions, &Self::SetOptions).Default(TkxDBLookupDlgOptions{opShowOKCancel, opShowSearchBy});
    r.Property(u"Caption", &Self::GetCaption, &Self::SetCaption);
    r.Property(u"MaxWidth", &Self::GetMaxWidth, &Self::SetMaxWidth).NoDefault();
    r.Property(u"MaxHeight", &Self::GetMaxHeight, &Self::SetMaxHeight).NoDefault();
    r.Property(u"ButtonStyle", &Self::GetButtonStyle, &Self::SetButtonStyle).Default(cbsEllipsis);
    r.Property(u"UserButton1Caption", &Self::GetUserButton1Caption, &Self::SetUserButton1Caption);
    r.Property(u"UserButton2Caption", &Self::GetUserButton2Caption, &Self::SetUserButton2Caption);
    r.Property(u"PictureMaskFromField", &Self::GetPictureMaskFromField, &Self::SetPictureMaskFromField).Default(false);
    r.Property(u"PictureMasks", &Self::GetPictureMasks, &Self::SetPictureMasks);
    r.Property(u"PictureMaskFromDataset", &Self::GetPictureMaskFromDataSet, &Self::SetPictureMaskFromDataSet)
        .Default(true);
    r.Event(u"OnUserButton1Click", &Self::FUserButton1Click);
    r.Event(u"OnUserButton2Click", &Self::FUserButton2Click);
    r.Event(u"OnInitDialog", &Self::FOnInitDialog);
    r.Event(u"OnCloseDialog", &Self::FOnCloseDialog);
    r.Event(u"OnSortChange", &Self::FOnSortChange);
}

VELMORA_INITIALIZATION(kxdbdlg, 1710) { RegisterClasses({TkxDBLookupComboDlg::StaticClass()}); }

} // namespace velmora

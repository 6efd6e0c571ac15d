// The published grid: the class, its published members and lifecycle, the
// field list, fixed columns, row positioning and ordering. The in-cell
// controls and cell texts are in kxdbgrid_controls.cpp, the multi-selection
// in kxdbgrid_select.cpp, the input handling in kxdbgrid_input.cpp.
#include "dbgrid/kxdbgrid.h"

#include "foundation/kxcommon.h"
#include "foundation/kxpaintoptions.h"
#include "lookup/kxdblook.h"
#include "richedit/kxriched.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/controls/stylehooks.h"
#include "platform/data/dataset.h"
#include "platform/rtl/casing.h"
#include "platform/windows/focus.h"
#include "platform/windows/messages.h"
#include "platform/windows/window.h"

namespace velmora {

// ---- the layout settings

VELMORA_PUBLISHED(TkxIniAttributes) {
    using T = TkxIniAttributes;
    // Each Default value here repeats the matching member initializer in the class. A change to
    // one needs the same change to the other, or the published default and a newly made object
    // disagree.
    r.Property(u"Enabled", &T::GetEnabled, &T::SetEnabled).Default(false);
    r.Property(u"SaveToRegistry", &T::GetSaveToRegistry, &T::SetSaveToRegistry).Default(false);
    r.Property(u"FileName", &T::GetFileName, &T::SetFileName);
    r.Property(u"SectionName", &T::GetSectionName, &T::SetSectionName);
    r.Property(u"Delimiter", &T::GetDelimiter, &T::SetDelimiter);
    r.Property(u"CheckNewFields", &T::GetCheckNewFields, &T::SetCheckNewFields).Default(false);
    r.Property(u"IgnoreTitles", &T::GetIgnoreTitles, &T::SetIgnoreTitles).Default(false);
    r.Property(u"UnicodeIniFile", &T::GetUnicodeIniFile, &T::SetUnicodeIniFile).NoDefault();
}

// Copies the raw fields instead of calling the getters. GetFileName and GetSectionName answer
// effective names, so copying through them would turn a computed default into an explicit setting
// of the target. Owner and FFormName are left alone because they tie the object to its own grid
// and form.
void TkxIniAttributes::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TkxIniAttributes*>(Source)) {
        FFileName = s->FFileName;
        FSectionName = s->FSectionName;
        FDelimiter = s->FDelimiter;
        FEnabled = s->FEnabled;
        FSaveToRegistry = s->FSaveToRegistry;
        FCheckNewFields = s->FCheckNewFields;
        FIgnoreTitles = s->FIgnoreTitles;
        FUnicodeIniFile = s->FUnicodeIniFile;
        return;
    }
    // Reached for a source of another type and also for a null Source, since dynamic_cast gives
    // null for both; the base class decides what happens then.
    TPersistent::Assign(Source);
}

// ---- the published members

VELMORA_PUBLISHED(TkxDBGrid) {
    using T = TkxDBGrid;
    using E = TkxCustomDBGrid;
    // The platform's members the grid shows.
    r.Property(u"Align", &T::GetAlign, &T::SetAlign).Default(alNone);
    r.Property(u"Anchors", &T::GetAnchors, &T::SetAnchors).Default(TAnchors{akLeft, akTop});
    r.Property(u"BiDiMode", &T::GetBiDiMode, &T::SetBiDiMode).Stored(&T::IsBiDiModeStored);
    r.Property(u"BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(bsSingle);
    r.Property(u"Color", &T::GetColor, &T::SetColor).Type(TypeInfoColor()).Stored(&T::IsOwnColor);
    r.Property(u"Constraints", &T::GetConstraints, &T::SetConstraints);
    r.Property(u"Ctl3D", &T::GetCtl3D, &T::SetCtl3D).Stored(&T::IsCtl3DStored);
    r.Property(u"DragCursor", &T::GetDragCursor, &T::SetDragCursor).Type(TypeInfoCursor()).Default(crDrag);
    r.Property(u"DragKind", &T::GetDragKind, &T::SetDragKind).Default(dkDrag);
    r.Property(u"DragMode", &T::GetDragMode, &T::SetDragMode).Default(dmManual);
    r.Property(u"Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
    r.Property(u"Font", &T::GetFont, &T::SetFont).Stored(&T::IsOwnFont);
    r.Property(u"ParentBiDiMode", &T::GetParentBiDiMode, &T::SetParentBiDiMode).Default(true);
    r.Property(u"ParentColor", &T::GetParentColor, &T::SetParentColor).Default(false);
    r.Property(u"ParentCtl3D", &T::GetParentCtl3D, &T::SetParentCtl3D).Default(true);
    r.Property(u"ParentFont", &T::GetParentFont, &T::SetParentFont).Default(true);
    r.Property(u"ParentShowHint", &T::GetParentShowHint, &T::SetParentShowHint).Default(true);
    r.Property(u"PopupMenu", &T::GetPopupMenu, &T::SetPopupMenu);
    r.Property(u"ShowHint", &T::GetShowHint, &T::SetShowHint).Stored(&T::IsOwnShowHint);
    r.Property(u"TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(TTabOrder(-1));
    r.Property(u"TabStop", &T::GetTabStop, &T::SetTabStop).Default(true);
    r.Property(u"Visible", &T::GetVisible, &T::SetVisible).Default(true);
    r.Event(u"OnClick", &T::OnClick);
    r.Event(u"OnDblClick", &T::OnDblClick);
    r.Event(u"OnDragDrop", &T::OnDragDrop);
    r.Event(u"OnDragOver", &T::OnDragOver);
    r.Event(u"OnEndDrag", &T::OnEndDrag);
    r.Event(u"OnEnter", &T::OnEnter);
    r.Event(u"OnExit", &T::OnExit);
    r.Event(u"OnKeyDown", &T::OnKeyDown);
    r.Event(u"OnKeyPress", &T::OnKeyPress);
    r.Event(u"OnKeyUp", &T::OnKeyUp);
    r.Event(u"OnMouseDown", &T::OnMouseDown);
    r.Event(u"OnMouseMove", &T::OnMouseMove);
    r.Event(u"OnMouseUp", &T::OnMouseUp);

    // The engine's settings (DataSource, the settings lists and their
    // switches come with the engine's own table).
    r.Property(u"Options", &E::GetOptions, &E::SetOptions)
        .Default(TkxDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                  dgConfirmDelete, dgCancelOnExit, dgWordWrap});
    r.Property(u"KeyOptions", &E::GetKeyOptions, &E::SetKeyOptions)
        .Default(TkxDBGridKeyOptions{dgAllowDelete, dgAllowInsert});
    r.Property(u"MultiSelectOptions", &E::GetMultiSelectOptions, &E::SetMultiSelectOptions)
        .Default(TkxMultiSelectOptions{});
    r.Property(u"EditControlOptions", &E::GetEditControlOptions, &E::SetEditControlOptions)
        .Default(TkxEditControlOptions{ecoSearchOwnerForm});
    r.Property(u"ReadOnly", &E::GetReadOnly, &E::SetReadOnly).Default(false);
    r.Property(u"EditCalculated", &E::GetEditCalculated, &E::SetEditCalculated).Default(false);
    r.Property(u"UseTFields", &E::GetUseTFields, &E::SetUseTFields).Default(true);
    r.Property(u"Selected", &E::GetSelected, &E::SetSelected);
    r.Property(u"TitleFont", &E::GetTitleFont, &E::SetTitleFont);
    // Bound to the grid's own setter, not the engine's as its neighbours are, because this setter
    // also skips unchanged values and lays the grid out again.
    r.Property(u"TitleColor", &T::GetTitleColor, &T::SetTitleColor).Type(TypeInfoColor()).NoDefault();
    r.Property(u"TitleAlignment", &E::GetTitleAlignment, &E::SetTitleAlignment).NoDefault();
    r.Property(u"TitleLines", &E::GetTitleLines, &E::SetTitleLines).NoDefault();
    r.Property(u"TitleButtons", &E::GetTitleButtons, &E::SetTitleButtons).NoDefault();
    r.Property(u"RowHeightPercent", &E::GetRowHeightPercent, &E::SetRowHeightPercent).Default(100);
    r.Property(u"ShowVertScrollBar", &E::GetShowVertScrollBar, &E::SetShowVertScrollBar).Default(true);
    r.Property(u"ShowHorzScrollBar", &E::GetShowHorzScrollBar, &E::SetShowHorzScrollBar).NoDefault();
    r.Property(u"IndicatorColor", &E::GetIndicatorColor, &E::SetIndicatorColor).Stored(false);
    r.Property(u"IndicatorIconColor", &E::GetIndicatorIconColor, &E::SetIndicatorIconColor)
        .Type(TypeInfoColor())
        .Default(clNone);
    r.Property(u"IndicatorButton", &E::GetIndicatorButton, &E::SetIndicatorButton).Stored(false);
    r.Property(u"ImageList", &E::GetImageList, &E::SetImageList);
    r.Property(u"TitleImageList", &E::GetTitleImageList, &E::SetTitleImageList);
    r.Property(u"LineColors", &E::GetLineColors, &E::SetLineColors);
    r.Property(u"LineStyle", &E::GetLineStyle, &E::SetLineStyle).Default(glsDynamic);
    r.Property(u"HideAllLines", &E::GetHideAllLines, &E::SetHideAllLines).Default(false);
    r.Property(u"FooterColor", &E::GetFooterColor, &E::SetFooterColor).Type(TypeInfoColor()).Default(clBtnFace);
    r.Property(u"FooterCellColor", &E::GetFooterCellColor, &E::SetFooterCellColor)
        .Type(TypeInfoColor())
        .Default(clBtnFace);
    r.Property(u"FooterHeight", &E::GetFooterHeight, &E::SetFooterHeight).Default(0);
    r.Property(u"DragVertOffset", &E::GetDragVertOffset, &E::SetDragVertOffset).Default(15);
    r.Property(u"PadColumnStyle", &E::GetPadColumnStyle, &E::SetPadColumnStyle).Default(pcsPadHeaderAndData);
    r.Property(u"PaintOptions", &E::GetPaintOptions, &E::SetPaintOptions);
    r.Property(u"GroupFieldName", &E::GetGroupFieldName, &E::SetGroupFieldName);
    r.Property(u"DisableThemesInTitle", &E::GetDisableThemesInTitle, &E::SetDisableThemesInTitle).Default(false);
    r.Property(u"TouchPan", &E::GetTouchPan, &E::SetTouchPan).Default(false);
    r.Property(u"DittoAttributes", &E::GetDittoAttributes, &E::SetDittoAttributes);
    r.Property(u"TitleMenuAttributes", &E::GetTitleMenuAttributes, &E::SetTitleMenuAttributes);

    // The published grid's own.
    r.Property(u"MemoAttributes", &T::GetMemoAttributes, &T::SetMemoAttributes)
        .Default(TkxMemoAttributes{mSizeable, mWordWrap});
    r.Property(u"IniAttributes", &T::GetIniAttributes, &T::SetIniAttributes);
    r.Property(u"ExportOptions", &T::GetExportOptions, &T::SetExportOptions);
    r.Property(u"LoadAllRTF", &T::GetLoadAllRTF, &T::SetLoadAllRTF).Default(false);
    r.Property(u"DisableThemes", &T::GetDisableThemes, &T::SetDisableThemes).Default(false);
    // This is the number of fixed data columns. TCustomGrid has a property of the same name that
    // also counts the indicator column; AdjustLeftCol converts one into the other.
    r.Property(u"FixedCols", &T::GetFixedCols, &T::SetFixedCols).NoDefault();
    r.Event(u"OnMemoOpen", &T::OnMemoOpen);
    r.Event(u"OnMemoClose", &T::OnMemoClose);
    r.Event(u"OnMultiSelectRecord", &T::OnMultiSelectRecord);
    r.Event(u"OnMultiSelectAllRecords", &T::OnMultiSelectAllRecords);
    r.Event(u"OnMultiSelectRecordRange", &T::OnMultiSelectRecordRange);
    r.Event(u"OnExportField", &T::OnExportField);
    r.Event(u"OnExportFormat", &T::OnExportFormat);
    r.Event(u"OnExportSYLKFormat", &T::OnExportSYLKFormat);
    r.Event(u"OnCreateDateTimePicker", &T::OnCreateDateTimePicker);

    // The engine's events.
    r.Event(u"OnBeforePaint", &E::OnBeforePaint);
    r.Event(u"OnDrawFooterCell", &E::OnDrawFooterCell);
    r.Event(u"OnDrawDataCell", &E::OnDrawDataCell);
    r.Event(u"OnCalcCellColors", &E::OnCalcCellColors);
    r.Event(u"OnBeforeDrawCell", &E::OnBeforeDrawCell);
    r.Event(u"OnAfterDrawCell", &E::OnAfterDrawCell);
    r.Event(u"OnCalcTitleAttributes", &E::OnCalcTitleAttributes);
    r.Event(u"OnCalcTitleImage", &E::OnCalcTitleImage);
    r.Event(u"OnDrawTitleCell", &E::OnDrawTitleCell);
    r.Event(u"OnDrawGroupHeaderCell", &E::OnDrawGroupHeaderCell);
    r.Event(u"OnRowChanged", &E::OnRowChanged);
    r.Event(u"OnCellChanged", &E::OnCellChanged);
    r.Event(u"OnTopRowChanged", &E::OnTopRowChanged);
    r.Event(u"OnLeftColChanged", &E::OnLeftColChanged);
    r.Event(u"OnColEnter", &E::OnColEnter);
    r.Event(u"OnColExit", &E::OnColExit);
    r.Event(u"OnFieldChanged", &E::OnFieldChanged);
    r.Event(u"OnUpdateFooter", &E::OnUpdateFooter);
    r.Event(u"OnCheckValue", &E::OnCheckValue);
    r.Event(u"OnColumnMoved", &E::OnColumnMoved);
    r.Event(u"OnColWidthChanged", &E::OnColWidthChanged);
    r.Event(u"OnBeforeMenuSort", &E::OnBeforeMenuSort);
    r.Event(u"OnAfterMenuSort", &E::OnAfterMenuSort);
    r.Event(u"OnURLOpen", &E::OnURLOpen);
    r.Event(u"OnDitto", &E::OnDitto);
    r.Event(u"OnTitleButtonClick", &E::OnTitleButtonClick);
    r.Event(u"OnCanShowTitleDropDown", &E::OnCanShowTitleDropDown);
    r.Event(u"OnQuerySortField", &E::OnQuerySortField);
    r.Event(u"OnAfterMenuFilter", &E::OnAfterMenuFilter);
    r.Event(u"OnCanSort", &E::OnCanSort);
    r.Event(u"OnCanFilter", &E::OnCanFilter);
    r.Event(u"OnCanGroup", &E::OnCanGroup);
    r.Event(u"OnPopupTitleDropDown", &E::OnPopupTitleDropDown);
    r.Event(u"OnBeforeMenuGroup", &E::OnBeforeMenuGroup);
    r.Event(u"OnBeforeMenuClearGroup", &E::OnBeforeMenuClearGroup);
    r.Event(u"OnBeforeMenuColumnRemove", &E::OnBeforeMenuColumnRemove);
    r.Event(u"OnBeforeMenuColumnAdd", &E::OnBeforeMenuColumnAdd);
    r.Event(u"OnBeforeMenuGetFilterValue", &E::OnBeforeMenuGetFilterValue);
    r.Event(u"OnBeforeMenuGetFilterRange", &E::OnBeforeMenuGetFilterRange);
    r.Event(u"OnAddSelectColumn", &E::OnAddSelectColumn);
    r.Event(u"OnInitSelectColumnsDialog", &E::OnInitSelectColumnsDialog);
    r.Event(u"OnCanShowCustomControl", &E::OnCanShowCustomControl);
    r.Event(u"OnCreateHintWindow", &E::OnCreateHintWindow);

    // What controls of the lower layers ask of a grid by name.
    r.Method(u"GetSelectedFields", &T::GetSelectedFields).Public();
    r.Method(u"GetEffectiveTextColor", &T::GetEffectiveTextColor).Public();
    // The published name differs from the method bound to it: the bound method takes four separate
    // edges and builds the TRect itself. Callers look it up by this string, so renaming the C++
    // method is harmless but changing the string is not.
    r.Method(u"PaintActiveRowBackground", &T::PaintActiveRowBackgroundAt).Public();
    r.Method(u"IsActiveRowAlternatingColor", &T::IsActiveRowAlternatingColor).Public();
    r.Property(u"SkipHideControls", &T::GetSkipHideControls, &T::SetSkipHideControls).Public();
}

VELMORA_MESSAGES(TkxDBGrid) {
    m.On(WM_PAINT, &TkxDBGrid::WMPaint);
    m.On(WM_CHAR, &TkxDBGrid::WMChar);
    m.On(WM_LBUTTONDBLCLK, &TkxDBGrid::WMLButtonDblClk);
    m.On(CM_CTL3DCHANGED, &TkxDBGrid::CMCtl3DChanged);
    m.On(CM_DESIGNHITTEST, &TkxDBGrid::CMDesignHitTest);
}

VELMORA_INITIALIZATION(kxdbgrid, 4130) {
    // Registering the class lets form streaming find it by name; the style hook is tied to the
    // same class object.
    RegisterClasses({TkxDBGrid::StaticClass()});
    TStyleManager::Engine()->RegisterStyleHook(TkxDBGrid::StaticClass(), TkxDBGridStyleHook::StaticClass());
}

// ---- construction

TkxDBGrid::TkxDBGrid(TComponent* AOwner) : TkxCustomDBGrid(AOwner) {
    OrigSelected = std::make_unique<TStringList>();
    SelectedRecordList = std::make_unique<TStringList>();
    FIniAttributes = std::make_unique<TkxIniAttributes>(this);
    FIniAttributes->SetFileName(String());
    FIniAttributes->SetSectionName(String());
    FIniAttributes->SetDelimiter(u";;");
    FIniAttributes->SetEnabled(false);
    FExportOptions = std::make_unique<TkxExportOptions>(this);
    // Makes the first CreateWnd consider loading the stored layout; CreateWnd clears it.
    FDirtyIni = true;
    // The setter also calls RedrawGrid, which returns at its guard while there is no data source
    // with a data set. The same set of values stands in the member initializer and in the
    // published default, so keep all three alike.
    SetMemoAttributes(TkxMemoAttributes{mSizeable, mWordWrap});
    FFixedCols = 0;
    Bookmarks = std::make_unique<TkxBookmarkList>(this);
    GridIsLoaded = false;
    AlwaysShowControls = false;
    CurrentCustomEdit = nullptr;
    CreatePatch();
}

TkxDBGrid::~TkxDBGrid() {
    // Set before anything else so that a LinkActive arriving during teardown can tell that the
    // grid is going.
    FDestroying = true;
    if (FIniAttributes->GetEnabled()) {
        // The layout is written while the lists and the other owned objects still exist; the
        // resets below take them away.
        SaveToIniFile();
        // Switched off after the save, so a LinkActive later in this destructor finds the layout
        // disabled and does not write it a second time.
        FIniAttributes->SetEnabled(false);
    }
    OrigSelected.reset();
    Bookmarks->DataChanged();
    // From here on Bookmarks is null, which is why LinkActive and GetSelectedBookmarkCount test it
    // before use.
    Bookmarks.reset();
    if (ShiftSelectMode) ShiftSelectBookmark.clear();
    // Each dependent hears of the grid's end (opRemove) through the free
    // notification AddDependent set up, once, when the grid goes.
    FDependentComponents.clear();
    SelectedRecordList.reset();
    FExportOptions.reset();
    CurrentCustomEdit = nullptr;
    // The title menu's form is created on first need, so this may be null, and deleting null does
    // nothing. The pointer is cleared afterwards so that nothing later in the teardown finds a
    // stale form.
    delete FormGridFilterTypes;
    FormGridFilterTypes = nullptr;
}

// Drops the grid's raw pointers to a component that is being destroyed, which would otherwise
// dangle. The tests are independent instead of an else chain because one component can fill
// several roles: a picker that is also the current in-cell control must be cleared from both
// members.
void TkxDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
    TkxCustomDBGrid::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == CurrentCustomEdit) CurrentCustomEdit = nullptr;
    if (AComponent == FDateTimePicker) FDateTimePicker = nullptr;
    if (AComponent == TempRichEdit) TempRichEdit = nullptr;
    if (AComponent == FormGridFilterTypes) FormGridFilterTypes = nullptr;
    // Erasing a component that was not a dependent changes nothing, so no lookup is needed first.
    std::erase(FDependentComponents, AComponent);
}

// Null and already listed components are ignored, so the list holds no duplicates. Adding A twice
// and removing it once leaves A out of the list.
void TkxDBGrid::AddDependent(TComponent* Component) {
    if (!Component || std::find(FDependentComponents.begin(), FDependentComponents.end(), Component) !=
                          FDependentComponents.end())
        return;
    FDependentComponents.push_back(Component);
    // The free notification works in both directions: if the dependent is destroyed first,
    // Notification takes it off the list, and if the grid goes first, the dependent is told.
    Component->FreeNotification(this);
}

void TkxDBGrid::RemoveDependent(TComponent* Component) {
    // A component that is not listed returns here, so a notification link it has with the grid for
    // some other reason is not cut.
    if (std::erase(FDependentComponents, Component) == 0) return;
    // The link is released from both sides, undoing what AddDependent set up.
    Component->RemoveFreeNotification(this);
    RemoveFreeNotification(Component);
}

// The three export questions ignore the Grid argument and pass this, because the events are typed
// for TkxDBGrid and not for the engine class. Without a handler, Accept keeps the value the caller
// gave it.
void TkxDBGrid::DoExportField(TkxCustomDBGrid* /*Grid*/, TField* Field, Boolean& Accept) {
    if (OnExportField) OnExportField(this, Field, Accept);
}

// With no handler the caller's format string comes back unchanged; DoExportFormat works the same
// way.
void TkxDBGrid::DoExportSYLKFormat(TkxCustomDBGrid* /*Grid*/, TField* Field, String& SYLKFormat) {
    if (OnExportSYLKFormat) OnExportSYLKFormat(this, Field, SYLKFormat);
}

void TkxDBGrid::DoExportFormat(TkxCustomDBGrid* /*Grid*/, TField* Field, String& Format) {
    if (OnExportFormat) OnExportFormat(this, Field, Format);
}

// ---- lifecycle

void TkxDBGrid::Loaded() {
    // The form's name is recorded before the inherited Loaded runs, because the default section
    // name of the stored layout is built from form and grid. Without a parent form the recorded
    // name stays as it was.
    if (TCustomForm* form = GetParentForm(this)) FIniAttributes->SetFormName(form->GetName());
    TkxCustomDBGrid::Loaded();
    GridIsLoaded = true;
    if (!doneInitControls) RefreshDisplay();
}

void TkxDBGrid::CreateWnd() {
    // The inherited call comes first so that the window exists by the time a stored layout is
    // applied.
    TkxCustomDBGrid::CreateWnd();
    if (FDirtyIni) {
        // Cleared before the load, so a window re-created during or after it does not load the
        // stored layout over later changes. It is cleared even when the layout is disabled:
        // enabling it afterwards does not make the next re-creation load it.
        FDirtyIni = false;
        if (FIniAttributes->GetEnabled()) LoadFromIniFile();
    }
}

void TkxDBGrid::LinkActive(Boolean Value) {
    // While this flag is set, SetColumnAttributes does not rewrite the Selected list from the data
    // set's fields, which may be appearing or disappearing at this moment.
    inLinkActive = true;
    try {
        if (Bookmarks) Bookmarks->LinkActive(Value);
        // The anchor of a shift selection is a bookmark into the data as it was before the change,
        // so it is dropped together with the mode.
        ShiftSelectMode = false;
        ShiftSelectBookmark.clear();
        if (FDestroying && FIniAttributes->GetEnabled()) SaveToIniFile();
        if (FDateTimePicker) SetStrProp(FDateTimePicker, u"DataField", String());
        TkxCustomDBGrid::LinkActive(Value);
        // Runs after the inherited call, when the link's new state is in place; a link that has
        // just closed has no fields to apply the list to.
        if (GetDataLink()->GetActive()) RedrawGrid();
    } catch (...) {
        // The flag must fall on the failure path too, or SetColumnAttributes would go on skipping
        // the update of Selected.
        inLinkActive = false;
        throw;
    }
    inLinkActive = false;
}

void TkxDBGrid::SetMemoAttributes(TkxMemoAttributes Value) {
    // There is no test for an unchanged value, so each assignment costs a full RedrawGrid.
    FMemoAttributes = Value;
    RedrawGrid();
}

void TkxDBGrid::SetTitleColor(TColor Value) {
    // An unchanged color returns before the relayout. A new one matters beyond the title row,
    // since CellColor also uses it for the fixed data columns.
    if (Value == GetTitleColor()) return;
    TkxCustomDBGrid::SetTitleColor(Value);
    LayoutChanged();
}

// ---- the field list

void TkxDBGrid::RedrawGrid() {
    // Brings the in-cell controls and the field list back in step with the data set. It needs a
    // data source with a data set and a Selected list; without them, or when called again from
    // inside its own guarded part, it returns having done nothing.
    TDataSource* source = GetDataSource();
    TDataSet* ds = source ? source->GetDataSet() : nullptr;
    if (redrawingGrid || !GetSelected() || !ds) return;
    ResetProportionalWidths();
    if (GetOptions().Contains(dgProportionalColResize)) LayoutChanged();
    InitControls();
    // Holds back the data set's notifications while field properties change. Calls nest, so each
    // exit below, normal or by exception, must make exactly one matching EnableControls.
    ds->DisableControls();
    try {
        CurrentCustomEdit = nullptr;
        if (GetControlInfoInDataset()) {
            auto list = [&](const Char* Name) {
                // The lists are looked up by property name because a plain TDataSet does not
                // declare them. The result is null when the property is absent or is not a
                // TStrings.
                return GetPropInfo(ds, Name) ? dynamic_cast<TStrings*>(GetObjectProp(ds, Name)) : nullptr;
            };
            kxDataSetRemoveObsolete(ds, list(u"LookupFields"), list(u"LookupLinks"), list(u"ControlType"));
        }
        // From here to the end a nested RedrawGrid returns at once, as does
        // UpdateSelectedProperty, so the list cannot be rewritten while it is being applied.
        redrawingGrid = true;
        const bool designing = GetComponentState().Contains(csDesigning);
        if (GetSelected()->GetCount() > 0) {
            bool calculated = false;
            for (TField* f : *ds->GetFields())
                if (f->GetCalculated()) calculated = true;
            // At run time a single calculated field is enough to skip ApplySelected: with five
            // fields of which one is calculated, the list is not applied here. In the designer it
            // is applied regardless.
            if (designing || !calculated) ApplySelected();
        }
        if (designing) {
            if (GetUseTFields()) UpdateSelectedProperty();
            UpdateRowCount();
        }
    } catch (...) {
        // Mirrors the normal exit below; a flag left set would turn away later redraws, and a
        // missing EnableControls would leave the attached controls frozen.
        redrawingGrid = false;
        initialized = true;
        ds->EnableControls();
        throw;
    }
    // Cleared before EnableControls, because the notifications released there can lead back into
    // the grid and would be turned away by the flag.
    redrawingGrid = false;
    // Opens the gate in UpdateSelectedProperty, which holds until a first redraw has run.
    initialized = true;
    ds->EnableControls();
}

// Pushes the Selected list into the data set's field properties, the opposite direction of
// UpdateSelectedProperty. This happens only with UseTFields on and a list that is not empty; the
// current in-cell control is refreshed in either case.
void TkxDBGrid::ApplySelected() {
    if (!GetSelected()) return;
    ResetProportionalWidths();
    if (GetUseTFields() && GetSelected()->GetCount() > 0) {
        // Taken from the data link, while RedrawGrid goes through the data source. With no data
        // set there are no fields to change, so the display alone is refreshed.
        TDataSet* ds = GetDataLink()->GetDataSet();
        if (ds) {
            kxDataSetUpdateFieldProperties(ds, GetSelected());
            LayoutChanged();
        } else {
            RefreshDisplay();
        }
    }
    RefreshActiveControl();
}

// Reads the field properties back into the Selected list, at design time only.
void TkxDBGrid::UpdateSelectedProperty() {
    TDataSource* source = GetDataSource();
    TDataSet* ds = source ? source->GetDataSet() : nullptr;
    // The test of initialized protects a list that came in with the form: before the first redraw
    // it may not have reached the fields, and reading them back would overwrite it.
    if (redrawingGrid || !GetSelected() || !ds || !initialized) return;
    TCustomForm* form = GetParentForm(this);
    // A form without a designer means the application is running, and there the list is left as it
    // is.
    if (!form || !form->GetDesigner()) return;
    kxDataSetUpdateSelected(ds, GetSelected());
}

void TkxDBGrid::RestoreDesignSelected() {
    // The original list is copied, not handed over, so the layout can be restored any number of
    // times.
    GetSelected()->Assign(OrigSelected.get());
    ApplySelected();
}

void TkxDBGrid::SetColumnAttributes() {
    // Skipped while the link is opening or closing, when the fields are not a dependable source
    // for the list.
    if (GetUseTFields() && !inLinkActive) UpdateSelectedProperty();
    AdjustLeftCol();
    TkxCustomDBGrid::SetColumnAttributes();
    if (GetDataLink()->GetActive()) {
        for (Integer i = 0; i < GetFieldCount(); ++i) {
            TField* f = GetDataLink()->GetFields(i);
            // Field indexes start at 0 and grid columns include the indicator: with an offset of
            // 1, field 2 sits in column 3. If the grid has only three columns, 3 is out of range
            // and the field is skipped below.
            const Integer c = i + FIndicatorOffset;
            if (!f || !f->GetCalculated() || c >= GetColCount()) continue;
            TWinControl* control = nullptr;
            String kind, parameters;
            GetControlInfo(f->GetFieldName(), kind, parameters);
            // A calculated column gets a tab stop when it has something to operate or show: an
            // in-cell control, a checkbox, or an image. The control is probed in the first row
            // below the title, and both the answer and the returned pointer must confirm it.
            if ((IsCustomEditCell(c, FTitleOffset, control) && control) || IsSelectedCheckbox(c) ||
                SameText(kind, u"Bitmap") || SameText(kind, u"ImageIndex"))
                SetTabStops(c, true);
        }
    }
    RefreshActiveControl();
}

// ---- fixed columns

void TkxDBGrid::SetFixedCols(Integer Value) {
    // The range is checked only in the designer with an active link; other values are stored as
    // given and AdjustLeftCol ignores those it cannot use. With an indicator offset of 1 and six
    // columns, 4 passes (4 + 1 < 6) and 5 is refused, leaving the old value in place.
    if (GetComponentState().Contains(csDesigning) && GetDataLink()->GetActive() &&
        (Value < 0 || Value + XIndicatorOffset() >= GetColCount())) {
        MessageDlg(u"Invalid value for FixedCols", mtWarning, {mbOK}, 0);
        return;
    }
    // Only the count is stored here; AdjustLeftCol, called from SetColumnAttributes, carries it
    // over to TCustomGrid.
    FFixedCols = Value;
    LayoutChanged();
}

void TkxDBGrid::AdjustLeftCol() {
    // The base grid counts the indicator among its fixed columns: an offset of 1 and two fixed
    // data columns give 3.
    const Integer fixed = XIndicatorOffset() + FFixedCols;
    TDataSet* ds = GetDataLink()->GetDataSet();
    // Besides stopping when the count is already right, this leaves the base grid's previous count
    // alone when the data set is closed, the value is negative, or no scrolling column would
    // remain.
    if (TCustomGrid::GetFixedCols() == fixed || !ds || !ds->GetActive() || fixed >= GetColCount() || FFixedCols < 0) return;
    TCustomGrid::SetFixedCols(fixed);
    // Applies only while the grid is not scrolled sideways, that is when the first visible
    // scrolling column directly follows the fixed ones, for example left column 3 with three
    // fixed. The selection then starts at field 0, inside the fixed part.
    if (GetOptions().Contains(dgFixedEditable) && GetLeftCol() == TCustomGrid::GetFixedCols()) SetSelectedIndex(0);
    for (Integer c = 0; c <= fixed && c < GetColCount(); ++c) SetTabStops(c, false);
}

TColor TkxDBGrid::CellColor(Integer ACol, Integer /*ARow*/) {
    // DbCol turns the grid column into a data column. With FFixedCols at 2, data columns 0 and 1
    // take the title color and those from 2 on take the grid's color.
    return DbCol(ACol) >= FFixedCols ? GetColor() : GetTitleColor();
}

// ---- rows and order

Integer TkxDBGrid::ActiveRow() { return DbRow(GetRow()); }

TField* TkxDBGrid::ActiveField() { return GetSelectedField(); }

// Matches the name without regard to case and takes the first hit. The index passed on is a field
// index, so no indicator offset is added; an unknown name or an inactive link leaves the selection
// where it was.
void TkxDBGrid::SetActiveField(const String& AFieldName) {
    if (!GetDataLink()->GetActive()) return;
    for (Integer i = 0; i < GetFieldCount(); ++i) {
        TField* f = GetDataLink()->GetFields(i);
        if (f && SameText(f->GetFieldName(), AFieldName)) {
            SetSelectedIndex(i);
            return;
        }
    }
}

// Scrolls until the current record stands in data row CurrentRow, counted from 0, by pushing the
// cursor past the window's edge and then returning to that row.
void TkxDBGrid::ScrollCurrentToTop(Integer CurrentRow) {
    TDataSet* ds = GetDataLink()->GetDataSet();
    if (!ds || !ds->GetActive()) return;
    const Integer active = ActiveRow();
    // Take ten visible rows and a target of 2. From row 7 the distance is 10 - 1 - 2 = 7: the
    // cursor runs to the bottom row and scrolls five rows, which lifts the record from 7 to 2.
    // From row 1 the distance is -2, which scrolls one row the other way and brings the record
    // down to 2.
    const Integer distance = active < CurrentRow ? -CurrentRow : GetVisibleRowCount() - 1 - CurrentRow;
    if (distance == 0) return;
    ds->DisableControls();
    try {
        const Integer moved = ds->MoveBy(distance);
        // MoveBy answers how far it really got. Near either end of the data it may stop short, say
        // 4 of 7; those 4 are then taken back so that the same record stays current, though not in
        // the requested row.
        if (moved != distance)
            ds->MoveBy(-moved);
        else
            SetActiveRow(CurrentRow);
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

void TkxDBGrid::SetOrder(const String& AFieldName, Boolean AClientCursor) {
    TDataSet* ds = GetDataLink()->GetDataSet();
    if (!ds) return;
    // Properties and class names are probed by name, so the grid needs no ADO headers. The order
    // of the tests matters: the value is read only after the property is known to exist.
    const bool clientSide = GetPropInfo(ds, u"CursorLocation") && GetOrdProp(ds, u"CursorLocation") == 1 &&
                            (kxIsClass(ds, u"TADOTable") || kxIsClass(ds, u"TADODataSet"));
    if (kxIsClass(ds, u"TClientDataSet") || AClientCursor || clientSide) {
        // A data set on this route without IndexFieldNames keeps its order silently; there is no
        // fallback to kxSetTableIndex.
        if (GetPropInfo(ds, u"IndexFieldNames")) SetStrProp(ds, u"IndexFieldNames", AFieldName);
    } else {
        kxSetTableIndex(ds, AFieldName);
    }
}

// ---- fields the grid shows

void TkxDBGrid::SetFieldValue(Integer ACol, const String& Value) {
    // ACol is a field index without the indicator offset, and an index out of range is ignored.
    // The data set is not put into edit state here, so that is up to the caller.
    if (!GetDataLink()->GetActive() || ACol < 0 || ACol >= GetFieldCount()) return;
    if (TField* f = GetDataLink()->GetFields(ACol)) f->SetText(Value);
}

Boolean TkxDBGrid::IsActiveControl() {
    // Within a form the grid itself must be the active control, so an in-cell control holding the
    // focus gives false.
    if (TCustomForm* form = GetParentForm(this)) return form->GetActiveControl() == this;
    // Asked before GetHandle, which would otherwise create the window just to answer the question.
    if (!HandleAllocated()) return false;
    // Without a form the focus decides: the walk from the focused window up through its parents
    // also finds the grid when one of its child windows has the focus. The full qualification
    // selects the window functions over class members of the same name.
    for (HWND w = ::velmora::GetFocus(); w; w = ::velmora::GetParent(w))
        if (w == GetHandle()) return true;
    return false;
}

} // namespace velmora

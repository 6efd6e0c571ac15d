// Every published class of the packages, streamed to a form's text and back
// with each of its published members set away from its default, and with
// each at its declared default: a member published with a wrong default or
// stored rule comes back changed. The packages link every folder of the
// pack, so the classes are found where a form file finds them: in the class
// registry (the pack's classes by their prefixes), with the faces that only
// the design-time registration will register. Which platform members the
// faces must publish at all is a list of names, checked last.
#include "buttons/kxbutton.h"
#include "datasets/kxclient.h"
#include "dialogs/kxfltdlgform.h"
#include "dialogs/kxlocate.h"
#include "filter/kxfltdlg.h"
#include "buttons/kxcheckbox.h"
#include "buttons/kxradiogroup.h"
#include "buttons/kxtreeview.h"
#include "datetime/kxdbdatetimepicker.h"
#include "datetime/kxmonthcalendar.h"
#include "dbgrid/kxdbgrid.h"
#include "dbgrid/kxexpandbutton.h"
#include "dbgrid/kxgridselectcolumns.h"
#include "dbgrid/kxidlg.h"
#include "edits/kxdbcomb.h"
#include "edits/kxdbedit.h"
#include "edits/kximagecombo.h"
#include "edits/kxkeycb.h"
#include "edits/kxmemo.h"
#include "foundation/kxintl.h"
#include "recordview/kxdatainspector.h"
#include "recordview/kxrcdpnl.h"
#include "recordview/kxrcdvw.h"
#include "richedit/kxriched.h"
#include "spellcheck/kxrichedspellxp.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/controls/memo.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/support/controlstest.h"
#include "tests/support/publishedstreaming.h"

namespace velmora {
namespace {

// The pack's own event types, beside the platform's that TRoundTripForm has.
class TPackRoundTripForm : public test::TRoundTripForm {
    VELMORA_CLASS_PUBLISHED(TPackRoundTripForm, test::TRoundTripForm)
public:
    using TRoundTripForm::TRoundTripForm;

    void DataSetHandler(TDataSet*) {}
    void DataSetErrorHandler(TDataSet*, EDatabaseError&, TDataAction&) {}
    void FilterRecordHandler(TDataSet*, Boolean&) {}
    void InvalidValueHandler(TDataSet*, TField*) {}
    void PictureErrorHandler(TObject*, TField*, String&, Boolean&) {}
    void InitDialogHandler(TObject*, TCustomForm*) {}
    void MemoDialogHandler(TkxMemoDlg*) {}
    void MemoButtonHandler(TkxMemoDlg*, TMemo*) {}
    void CheckValueHandler(TObject*, Boolean) {}
    void AddHistoryItemHandler(TObject*, const String&, Boolean&) {}
    Integer ItemsCompareHandler(TkxComboExItems*, TkxComboExItem*, TkxComboExItem*) { return 0; }
    void KeyComboCloseUpHandler(TkxKeyCombo*, Boolean) {}
    void AfterSearchHandler(TkxIncrementalSearch*, Boolean) {}
    void PerformSearchHandler(TObject*, TDataSet*, const String&, const String&, Boolean, Boolean&) {}
    void CreateRadioButtonHandler(TkxCustomRadioGroup*, TkxRadioButton*) {}
    void NodeHandler(TObject*, TkxTreeNode*) {}
    void NodeAllowHandler(TObject*, TkxTreeNode*, Boolean&) {}
    void NodeEditedHandler(TObject*, TkxTreeNode*, String&) {}
    void NodeCompareHandler(TObject*, TkxTreeNode*, TkxTreeNode*, Integer, Integer&) {}
    void NodeAttributesHandler(TObject*, TkxTreeNode*, TkxItemStates) {}
    void NodeDrawTextHandler(TObject*, TkxTreeNode*, TRect, TkxItemStates, Boolean&) {}
    void NodeMouseHandler(TObject*, TkxTreeNode*, TMouseButton, TShiftState, Integer, Integer) {}
    void NodeMouseMoveHandler(TObject*, TkxTreeNode*, TShiftState, Integer, Integer) {}
    void CalcBoldDayHandler(TObject*, TDate, Integer, Integer, Integer, Boolean&) {}
    void ProtectChangeHandler(TObject*, Integer, Integer, bool&) {}
    void ResizeRequestHandler(TObject*, TRect) {}
    void RichEditDialogHandler(TForm*) {}
    void RichEditMenuHandler(TForm*, TkxCustomRichEdit*, Boolean&) {}
    void HeaderFooterHandler(TkxCustomRichEdit*, TRect, Integer, String&, String&, String&, Boolean&) {}
    void URLOpenHandler(TkxCustomRichEdit*, const String&, Boolean&) {}
    void LookupCloseUpHandler(TObject*, TDataSet*, TDataSet*, Boolean) {}
    void NotInListHandler(TObject*, TDataSet*, const String&, Boolean&) {}
    void LocateDlgHandler(TkxLocateDlg*) {}
    void LocateSelectFieldHandler(TkxLocateDlg*, const String&) {}
    void FilterSummaryHandler(TObject*, TList*, Boolean&) {}
    void AfterMenuFilterHandler(TObject*, const String&, TkxGridFilterAction) {}
    void PopupTitleDropDownHandler(TObject*, TPopupMenu*) {}
    void MenuFilterValueHandler(TObject*, const String&, String&, String&, Boolean&, Boolean&) {}
    void MenuFilterRangeHandler(TObject*, const String&, String&, String&, String&, Boolean&, Boolean&) {}
    void FilterEncodeValueHandler(TFieldType, const String&, String&) {}
    void FilterEncodeDateTimeHandler(TDateTime, TFieldType, const String&, String&) {}
    void FilterSelectFieldHandler(TObject*, const String&, String&, TStrings*) {}
    void FilterTempDataSetHandler(TObject*, TDataSet*, TDataSet*) {}
    void RecordViewBeforeCreateHandler(TkxRecordViewForm*, TField*, Boolean&) {}
    void RecordViewAfterCreateHandler(TkxRecordViewForm*, TField*, TControl*) {}
    void RecordViewEffectsHandler(TkxRecordViewForm*, TField*, TControl*, TkxEditFrame*, TkxButtonEffects*) {}
    void RecordViewFormHandler(TkxRecordViewForm*) {}
    void RecordViewCancelHandler(TForm*, Boolean&) {}
    void RecordPanelBeforeCreateHandler(TObject*, TField*, Boolean&) {}
    void RecordPanelAfterCreateHandler(TObject*, TField*, TControl*) {}
    void RecordPanelEffectsHandler(TObject*, TField*, TControl*, TkxEditFrame*, TkxButtonEffects*) {}
    void FilterAcceptRecordHandler(TObject*, TDataSet*, Boolean&, Boolean&) {}
    void GridMemoOpenHandler(TkxDBGrid*, TkxMemoDialog*) {}
    void GridMemoCloseHandler(TkxDBGrid*, Boolean) {}
    void GridSelectRecordHandler(TkxDBGrid*, Boolean, Boolean&) {}
    void GridSelectRangeHandler(TkxDBGrid*, const TBookmark&, const TBookmark&) {}
    void GridExportFieldHandler(TkxDBGrid*, TField*, Boolean&) {}
    void GridExportFormatHandler(TkxDBGrid*, TField*, String&) {}
    void GridCreatePickerHandler(TObject*, TkxDBCustomDateTimePicker*) {}
    void LookupUserButtonHandler(TObject*, TDataSet*) {}
    void LookupInitDialogHandler(TkxLookupDlg*) {}
    void CalendarMouseHandler(TObject*, TMouseButton, TShiftState, Integer, Integer, Integer, Integer, Integer) {}
    void CalendarMouseMoveHandler(TObject*, TShiftState, Integer, Integer, Integer, Integer, Integer) {}
    void GridDrawFooterCellHandler(TObject*, TCanvas*, const TRect&, TField*, const String&, Boolean&) {}
    void GridDrawDataCellHandler(TObject*, const TRect&, TField*, TGridDrawState) {}
    void GridCalcCellColorsHandler(TObject*, TField*, TGridDrawState, Boolean, TFont*, TBrush*) {}
    void GridCustomDrawCellHandler(TkxCustomDBGrid*, TkxCustomDrawGridCellInfo*) {}
    void GridCalcTitleAttributesHandler(TObject*, const String&, TFont*, TBrush*, TAlignment&) {}
    void GridCalcTitleImageHandler(TObject*, TField*, TkxTitleImageAttributes&) {}
    void GridDrawTitleCellHandler(TObject*, TCanvas*, TField*, const TRect&, Boolean&) {}
    void GridDrawGroupHeaderHandler(TObject*, TCanvas*, const String&, const TRect&, Boolean&) {}
    void GridColumnHandler(TObject*, Integer) {}
    void GridFieldHandler(TObject*, TField*) {}
    void GridColumnMovedHandler(TObject*, Integer, Integer) {}
    void GridBeforeMenuSortHandler(TObject*, const String&, Boolean, Boolean&) {}
    void GridMenuSortHandler(TObject*, const String&, Boolean) {}
    void GridURLOpenHandler(TObject*, String&, TField*, Boolean&) {}
    void GridDittoHandler(TObject*, TDataSet*, TField*, String&, Boolean&) {}
    void GridTitleButtonHandler(TObject*, const String&) {}
    void GridInitSelectColumnsHandler(TCustomForm*, TkxSelectColumnsTreeView*, Boolean&) {}
    void GridQuerySortFieldHandler(TObject*, String&, Boolean&) {}
    void GridCanShowControlHandler(TObject*, TWinControl*, TField*, Boolean&) {}
    void GridHintWindowHandler(TObject*, TkxGridHintWindow*, TField*, const TRect&, Boolean&, Integer&, Integer&,
                               Boolean&) {}
    void InspectorHandler(TkxDataInspector*) {}
    void InspectorItemHandler(TkxDataInspector*, TkxInspectorItem*) {}
    void InspectorItemChangedHandler(TkxDataInspector*, TkxInspectorItem*, const String&) {}
    void InspectorItemAllowHandler(TkxDataInspector*, TkxInspectorItem*, Boolean&) {}
    void InspectorCustomEditHandler(TkxDataInspector*, TkxInspectorItem*, TWinControl*, Boolean&) {}
    void InspectorHintHandler(TObject*, TkxInspectorHintWindow*, TField*, TRect, Boolean&, Integer&, Integer&,
                              Boolean&) {}
    void InspectorDataCellHandler(TkxDataInspector*, TkxInspectorItem*, Boolean, TRect, Boolean&) {}
    void InspectorIndicatorCellHandler(TkxDataInspector*, Integer, TRect, Boolean&) {}
    void InspectorCaptionCellHandler(TkxDataInspector*, TkxInspectorItem*, Boolean, TRect, TRect, Boolean&) {}
    void InspectorPaintTextHandler(TkxDataInspector*, TkxInspectorItem*, String&) {}
    void InspectorPickerHandler(TkxDataInspector*, TkxDBCustomDateTimePicker*) {}
    void InspectorComboHandler(TkxDataInspector*, TkxDBComboBox*) {}
    void InspectorValidationHandler(TkxDataInspector*, TkxInspectorItem*, String&, Boolean&) {}
    void FilterDlgHandler(TkxFilterDlg*) {}
    void FilterExecuteSQLHandler(TkxFilterDlg*, TDataSet*) {}
    void CheckVisibleButtonHandler(TkxExpandButton*, TDataSet*, Boolean&) {}
};

VELMORA_PUBLISHED(TPackRoundTripForm) {
    using T = TPackRoundTripForm;
    r.Method(u"DataSetHandler", &T::DataSetHandler);
    r.Method(u"AfterMenuFilterHandler", &T::AfterMenuFilterHandler);
    r.Method(u"GridInitSelectColumnsHandler", &T::GridInitSelectColumnsHandler);
    r.Method(u"PopupTitleDropDownHandler", &T::PopupTitleDropDownHandler);
    r.Method(u"MenuFilterValueHandler", &T::MenuFilterValueHandler);
    r.Method(u"MenuFilterRangeHandler", &T::MenuFilterRangeHandler);
    r.Method(u"DataSetErrorHandler", &T::DataSetErrorHandler);
    r.Method(u"FilterRecordHandler", &T::FilterRecordHandler);
    r.Method(u"InvalidValueHandler", &T::InvalidValueHandler);
    r.Method(u"PictureErrorHandler", &T::PictureErrorHandler);
    r.Method(u"InitDialogHandler", &T::InitDialogHandler);
    r.Method(u"MemoDialogHandler", &T::MemoDialogHandler);
    r.Method(u"MemoButtonHandler", &T::MemoButtonHandler);
    r.Method(u"CheckValueHandler", &T::CheckValueHandler);
    r.Method(u"AddHistoryItemHandler", &T::AddHistoryItemHandler);
    r.Method(u"ItemsCompareHandler", &T::ItemsCompareHandler);
    r.Method(u"KeyComboCloseUpHandler", &T::KeyComboCloseUpHandler);
    r.Method(u"AfterSearchHandler", &T::AfterSearchHandler);
    r.Method(u"PerformSearchHandler", &T::PerformSearchHandler);
    r.Method(u"CreateRadioButtonHandler", &T::CreateRadioButtonHandler);
    r.Method(u"NodeHandler", &T::NodeHandler);
    r.Method(u"NodeAllowHandler", &T::NodeAllowHandler);
    r.Method(u"NodeEditedHandler", &T::NodeEditedHandler);
    r.Method(u"NodeCompareHandler", &T::NodeCompareHandler);
    r.Method(u"NodeAttributesHandler", &T::NodeAttributesHandler);
    r.Method(u"NodeDrawTextHandler", &T::NodeDrawTextHandler);
    r.Method(u"NodeMouseHandler", &T::NodeMouseHandler);
    r.Method(u"NodeMouseMoveHandler", &T::NodeMouseMoveHandler);
    r.Method(u"CalcBoldDayHandler", &T::CalcBoldDayHandler);
    r.Method(u"ProtectChangeHandler", &T::ProtectChangeHandler);
    r.Method(u"ResizeRequestHandler", &T::ResizeRequestHandler);
    r.Method(u"RichEditDialogHandler", &T::RichEditDialogHandler);
    r.Method(u"RichEditMenuHandler", &T::RichEditMenuHandler);
    r.Method(u"HeaderFooterHandler", &T::HeaderFooterHandler);
    r.Method(u"URLOpenHandler", &T::URLOpenHandler);
    r.Method(u"LookupCloseUpHandler", &T::LookupCloseUpHandler);
    r.Method(u"NotInListHandler", &T::NotInListHandler);
    r.Method(u"LocateDlgHandler", &T::LocateDlgHandler);
    r.Method(u"LocateSelectFieldHandler", &T::LocateSelectFieldHandler);
    r.Method(u"FilterSummaryHandler", &T::FilterSummaryHandler);
    r.Method(u"FilterEncodeValueHandler", &T::FilterEncodeValueHandler);
    r.Method(u"FilterEncodeDateTimeHandler", &T::FilterEncodeDateTimeHandler);
    r.Method(u"FilterSelectFieldHandler", &T::FilterSelectFieldHandler);
    r.Method(u"FilterTempDataSetHandler", &T::FilterTempDataSetHandler);
    r.Method(u"RecordViewBeforeCreateHandler", &T::RecordViewBeforeCreateHandler);
    r.Method(u"RecordViewAfterCreateHandler", &T::RecordViewAfterCreateHandler);
    r.Method(u"RecordViewEffectsHandler", &T::RecordViewEffectsHandler);
    r.Method(u"RecordViewFormHandler", &T::RecordViewFormHandler);
    r.Method(u"RecordViewCancelHandler", &T::RecordViewCancelHandler);
    r.Method(u"RecordPanelBeforeCreateHandler", &T::RecordPanelBeforeCreateHandler);
    r.Method(u"RecordPanelAfterCreateHandler", &T::RecordPanelAfterCreateHandler);
    r.Method(u"RecordPanelEffectsHandler", &T::RecordPanelEffectsHandler);
    r.Method(u"FilterAcceptRecordHandler", &T::FilterAcceptRecordHandler);
    r.Method(u"GridMemoOpenHandler", &T::GridMemoOpenHandler);
    r.Method(u"GridMemoCloseHandler", &T::GridMemoCloseHandler);
    r.Method(u"GridSelectRecordHandler", &T::GridSelectRecordHandler);
    r.Method(u"GridSelectRangeHandler", &T::GridSelectRangeHandler);
    r.Method(u"GridExportFieldHandler", &T::GridExportFieldHandler);
    r.Method(u"GridExportFormatHandler", &T::GridExportFormatHandler);
    r.Method(u"GridCreatePickerHandler", &T::GridCreatePickerHandler);
    r.Method(u"CalendarMouseHandler", &T::CalendarMouseHandler);
    r.Method(u"LookupUserButtonHandler", &T::LookupUserButtonHandler);
    r.Method(u"LookupInitDialogHandler", &T::LookupInitDialogHandler);
    r.Method(u"CalendarMouseMoveHandler", &T::CalendarMouseMoveHandler);
    r.Method(u"GridDrawFooterCellHandler", &T::GridDrawFooterCellHandler);
    r.Method(u"GridDrawDataCellHandler", &T::GridDrawDataCellHandler);
    r.Method(u"GridCalcCellColorsHandler", &T::GridCalcCellColorsHandler);
    r.Method(u"GridCustomDrawCellHandler", &T::GridCustomDrawCellHandler);
    r.Method(u"GridCalcTitleAttributesHandler", &T::GridCalcTitleAttributesHandler);
    r.Method(u"GridCalcTitleImageHandler", &T::GridCalcTitleImageHandler);
    r.Method(u"GridDrawTitleCellHandler", &T::GridDrawTitleCellHandler);
    r.Method(u"GridDrawGroupHeaderHandler", &T::GridDrawGroupHeaderHandler);
    r.Method(u"GridColumnHandler", &T::GridColumnHandler);
    r.Method(u"GridFieldHandler", &T::GridFieldHandler);
    r.Method(u"GridColumnMovedHandler", &T::GridColumnMovedHandler);
    r.Method(u"GridBeforeMenuSortHandler", &T::GridBeforeMenuSortHandler);
    r.Method(u"GridMenuSortHandler", &T::GridMenuSortHandler);
    r.Method(u"GridURLOpenHandler", &T::GridURLOpenHandler);
    r.Method(u"GridDittoHandler", &T::GridDittoHandler);
    r.Method(u"GridTitleButtonHandler", &T::GridTitleButtonHandler);
    r.Method(u"GridQuerySortFieldHandler", &T::GridQuerySortFieldHandler);
    r.Method(u"GridCanShowControlHandler", &T::GridCanShowControlHandler);
    r.Method(u"GridHintWindowHandler", &T::GridHintWindowHandler);
    r.Method(u"InspectorHandler", &T::InspectorHandler);
    r.Method(u"InspectorItemHandler", &T::InspectorItemHandler);
    r.Method(u"InspectorItemChangedHandler", &T::InspectorItemChangedHandler);
    r.Method(u"InspectorItemAllowHandler", &T::InspectorItemAllowHandler);
    r.Method(u"InspectorCustomEditHandler", &T::InspectorCustomEditHandler);
    r.Method(u"InspectorHintHandler", &T::InspectorHintHandler);
    r.Method(u"InspectorDataCellHandler", &T::InspectorDataCellHandler);
    r.Method(u"InspectorIndicatorCellHandler", &T::InspectorIndicatorCellHandler);
    r.Method(u"InspectorCaptionCellHandler", &T::InspectorCaptionCellHandler);
    r.Method(u"InspectorPaintTextHandler", &T::InspectorPaintTextHandler);
    r.Method(u"InspectorPickerHandler", &T::InspectorPickerHandler);
    r.Method(u"InspectorComboHandler", &T::InspectorComboHandler);
    r.Method(u"InspectorValidationHandler", &T::InspectorValidationHandler);
    r.Method(u"FilterDlgHandler", &T::FilterDlgHandler);
    r.Method(u"FilterExecuteSQLHandler", &T::FilterExecuteSQLHandler);
    r.Method(u"CheckVisibleButtonHandler", &T::CheckVisibleButtonHandler);
}

// A navigator's button lives only in a navigator (any other parent is
// refused), so its form-file trip is the navigator's own test.
bool IsPackClass(TClass c) {
    const String name = c->Name;
    if (name == u"TkxNavButton") return false;
    return name.rfind(u"Tk", 0) == 0 || name.rfind(u"Tpq", 0) == 0;
}

class PublishedStreamingTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        RegisterClasses({TPackRoundTripForm::StaticClass(), TkxTreeView::StaticClass(),
                         TkxSelectColumnsTreeView::StaticClass(),
                         TkxIncrementalSearch::StaticClass(), TkxMemoDialog::StaticClass(),
                         TkxIntl::StaticClass(), TkxController::StaticClass(),
                         TkxClientDataSet::StaticClass(), TkxDBRichEditMSWord::StaticClass()});
    }
};

// The members whose value, by design, is not what a form file gives back.
test::TPublishedRoundTrip PackRoundTrip() {
    test::TPublishedRoundTrip trip([] { return new TPackRoundTripForm(nullptr); });
    // An aligned control takes its bounds from its parent once loaded.
    trip.Skip(u"Align");
    // A table opens only on a file of its name, a client dataset only on
    // its data.
    trip.Skip(u"TkxTable.Active");
    trip.Skip(u"TkxClientDataSet.Active");
    // Not stored: the application fills the client dataset's field lines
    // at run time.
    trip.Skip(u"TkxClientDataSet.FieldInfo");
    // A data-aware group stores ItemIndex only without a data source: the
    // field chooses the button.
    trip.Skip(u"TkxRadioGroup.ItemIndex");
    // Show the pack's version or name; they take no value.
    trip.Skip(u"TkxIntl.VersionVelmora");
    trip.Skip(u"TkxDBCustomDateTimePicker.Velmora");
    // The date-time picker's own: a picker with a border of its own and a
    // height of its own read back without them.
    trip.Skip(u"TkxDBCustomDateTimePicker.BorderStyle");
    trip.Skip(u"TkxDBCustomDateTimePicker.Height");
    // The round trip turns the picker into a date picker (UnboundDataType
    // moves to kxDTEdtDate), whose time of day is always 0.
    trip.Skip(u"TkxDBCustomDateTimePicker.Time");
    // The month calendar refuses a date outside MinDate and MaxDate, which
    // the trip sets to values of its own; its time of day follows the date.
    trip.Skip(u"TkxMonthCalendar.Date");
    trip.Skip(u"TkxMonthCalendar.Time");
    // A button that takes no focus leaves the tab order when it is loaded.
    trip.Skip(u"TkxButton.TabStop");
    // The data-aware edits align as their field (or UnboundAlignment) says;
    // the platform edit's Alignment they show is read from the edit, written
    // to their own.
    trip.Skip(u"TkxDBCustomEdit.Alignment");
    // Anchors are written against a fixed default, while an aligned control
    // (a tool button is made aligned) takes its alignment's anchors.
    trip.Skip(u"TkxToolButton.Anchors");
    // The combos' own: a custom button glyph kept after another ButtonStyle
    // is not written, and a text set by the program does not follow
    // CharCase (or, in the combo box, does not take) as a read one does.
    trip.Skip(u"TkxDBComboDlg.ButtonGlyph");
    trip.Skip(u"TkxDBLookupComboDlg.ButtonGlyph");
    trip.Skip(u"TkxDBComboDlg.Text");
    trip.Skip(u"TkxDBComboBox.Text");
    // A data-aware rich edit shows its field's text.
    trip.Skip(u"TkxDBRichEdit.Lines");
    // The grid keeps neither in form files: the indicator colour is set by
    // the program, the corner button is made by it.
    trip.Skip(u"TkxDBGrid.IndicatorColor");
    trip.Skip(u"TkxDBGrid.IndicatorButton");
    // A scroll position stays within its bar's range, which the record-view
    // panel sets from its content: with none there is nowhere to scroll.
    trip.Skip(u"TControlScrollBar.Position");
    // Kept for old form files only: it takes no value and is never stored.
    trip.Skip(u"TkxRecordViewDialog.NavigatorVisibleButtons");
    return trip;
}

void ExpectSurvives(const test::TRoundTripResult& Result) {
    EXPECT_TRUE(Result.Differences.empty()) << Result.Report();
    EXPECT_TRUE(Result.NotSet.empty()) << Result.Report();
}

TEST_F(PublishedStreamingTest, EveryPublishedMemberSurvivesTheFormsText) {
    test::TPublishedRoundTrip trip = PackRoundTrip();
    const std::vector<TClass> classes = test::RegisteredComponentClasses(IsPackClass);
    ASSERT_GT(classes.size(), 20u);
    for (TClass c : classes) {
        SCOPED_TRACE(StringToUtf8(c->Name));
        try {
            ExpectSurvives(trip.Run(c));
        } catch (const Exception& e) {
            ADD_FAILURE() << StringToUtf8(e.Message());
        }
    }
}

// A member set to its declared default is not written: it must then be
// what the component is made with.
TEST_F(PublishedStreamingTest, EveryDefaultIsTheValueAtCreation) {
    test::TPublishedRoundTrip trip = PackRoundTrip();
    for (TClass c : test::RegisteredComponentClasses(IsPackClass)) {
        SCOPED_TRACE(StringToUtf8(c->Name));
        try {
            ExpectSurvives(trip.RunAtDefaults(c));
        } catch (const Exception& e) {
            ADD_FAILURE() << StringToUtf8(e.Message());
        }
    }
}

// The platform's members that the faces show as their own; form files
// keep them only when they are published.
TEST_F(PublishedStreamingTest, FacesPublishThePlatformMembersTheyShow) {
    const struct {
        TClass Class;
        const char16_t* Names;
    } faces[] = {
        {TkxKeyCombo::StaticClass(),
         u"ButtonGlyph MaxLength Anchors Constraints AutoSize BorderStyle Color Ctl3D Enabled Font ParentColor "
         u"ParentCtl3D ParentFont ParentShowHint PopupMenu ShowHint TabOrder TabStop Visible DragCursor DragKind "
         u"DragMode OnChange OnClick OnDblClick OnDragDrop OnDragOver OnEndDrag OnEnter OnExit OnKeyDown "
         u"OnKeyPress OnKeyUp"},
        {TkxButton::StaticClass(),
         u"Action DoubleBuffered ParentDoubleBuffered DragCursor DragKind DragMode StyleElements OnDragDrop "
         u"OnDragOver OnEndDrag OnStartDrag"},
        {TkxCheckBox::StaticClass(), u"Action BiDiMode ParentBiDiMode DoubleBuffered ParentDoubleBuffered"},
        {TkxRadioButton::StaticClass(), u"Action BiDiMode ParentBiDiMode OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp"},
        {TkxRadioGroup::StaticClass(),
         u"BiDiMode ParentBiDiMode Touch DoubleBuffered ParentDoubleBuffered OnEndDock OnStartDock OnGesture"},
        {TkRadioGroup::StaticClass(), u"BiDiMode ParentBiDiMode"},
        {TkxDataInspector::StaticClass(),
         u"Align Anchors BiDiMode BorderStyle Constraints Ctl3D DragCursor DragKind DragMode Enabled Font "
         u"ParentBiDiMode ParentColor ParentCtl3D ParentFont ParentShowHint PopupMenu ShowHint TabOrder TabStop "
         u"Visible Touch StyleElements DoubleBuffered ParentDoubleBuffered OnClick OnDblClick OnDragDrop "
         u"OnDragOver OnEndDock OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseMove "
         u"OnMouseUp OnMouseWheelDown OnMouseWheelUp OnStartDock OnStartDrag OnContextPopup OnGesture"},
        {TkxDBEdit::StaticClass(), u"PopupMenu"},
        {TkxDBComboBox::StaticClass(), u"PopupMenu"},
        {TkxIncrementalSearch::StaticClass(), u"PopupMenu"},
        {TkxTreeView::StaticClass(),
         u"BiDiMode ParentBiDiMode Ctl3D ParentCtl3D DragCursor DragKind DragMode OnDragDrop OnDragOver "
         u"OnEndDrag OnStartDrag OnEndDock OnStartDock Touch OnGesture"},
    };
    for (const auto& face : faces) {
        SCOPED_TRACE(StringToUtf8(face.Class->Name));
        const String names = face.Names;
        for (size_t start = 0; start < names.size();) {
            size_t end = names.find(u' ', start);
            if (end == String::npos) end = names.size();
            const String name = names.substr(start, end - start);
            start = end + 1;
            PPropInfo p = GetPropInfo(face.Class, name);
            EXPECT_TRUE(p && p->Published) << StringToUtf8(name);
        }
    }
}

} // namespace
} // namespace velmora

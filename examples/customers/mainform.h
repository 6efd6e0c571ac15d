// The sample's main form: a tool bar to move through the customers and save,
// a page of the current customer's fields with the list of their orders,
// a page of every order, a tree of the customers by country, and a status
// bar with the position and the state. A data inspector page shows the
// current customer and the current one of their orders as one tree.
#pragma once

#include "buttons/kxbutton.h"
#include "examples/customers/customerdata.h"
#include "buttons/kxcheckbox.h"
#include "buttons/kxradiogroup.h"
#include "buttons/kxtoolbar.h"
#include "buttons/kxtreeview.h"
#include "dbgrid/kxexport.h"
#include "datetime/kxdbdatetimepicker.h"
#include "edits/kxdbcomb.h"
#include "edits/kxdbedit.h"
#include "edits/kxkeycb.h"
#include "edits/kxdbspin.h"
#include "edits/kxdotdot.h"
#include "edits/kximagecombo.h"
#include "examples/customers/fieldedit.h"
#include "datetime/kxmonthcalendar.h"
#include "dbgrid/kxdbdlg.h"
#include "dbgrid/kxdbgrid.h"
#include "dbgrid/kxexpandbutton.h"
#include "grid/kxdbigrd.h"
#include "lookup/kxdblook.h"
#include "recordview/kxdatainspector.h"
#include "recordview/kxrcdpnl.h"
#include "recordview/kxrcdvw.h"
#include "richedit/kxriched.h"
#include "spellcheck/kxrichedspellxp.h"
#include "platform/controls/forms.h"
#include "platform/controls/image.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/menus.h"
#include "platform/controls/memo.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panels.h"
#include "platform/controls/statusbar.h"
#include "platform/controls/toolbar.h"

#include <memory>
#include <vector>

namespace velmora {

class TButton;
class TkxDBNavigator;
class TkxFilterDialog;

// Registers the sample's plain-text converter (built beside the program) for
// import and export under the format class "Text", as an installer would:
// the rich edit finds converters only in the registry.
void RegisterNotesConverter();

class TMainForm : public TForm {
    VELMORA_CLASS(TMainForm, TForm)
public:
    TMainForm(TComponent* AOwner, TCustomerData* Data);
    ~TMainForm() override;
    void BeforeDestruction() override;

    TCustomerData* GetData() const { return FData; }
    // The row of shaped buttons on the customer page: first, prior, next,
    // last and save.
    const std::vector<TkxButton*>& GetShapedButtons() const { return FShapedButtons; }
    TPageControl* GetPages() const { return FPages; }
    TTabSheet* GetCustomerPage() const { return FCustomerPage; }
    TTabSheet* GetOrdersPage() const { return FOrdersPage; }
    TTabSheet* GetCountryPage() const { return FCountryPage; }
    TTabSheet* GetCustomerListPage() const { return FCustomerListPage; }
    TTabSheet* GetInspectorPage() const { return FInspectorPage; }
    TkxDataInspector* GetInspector() const { return FInspector; }
    TkxDBGrid* GetCustomerGrid() const { return FCustomerGrid; }
    TkxDBComboBox* GetGridCountryCombo() const { return FGridCountryCombo; }
    TkxDBGrid* GetCustomerOrdersGrid() const { return FCustomerOrdersGrid; }
    TkxExpandButton* GetCustomerOrdersButton() const { return FCustomerOrdersButton; }
    // The customers under their countries; choosing one makes it current.
    TkxTreeView* GetCountryTree() const { return FCountryTree; }
    TStatusBar* GetStatusBar() const { return FStatusBar; }
    TToolBar* GetToolBar() const { return FToolBar; }
    // The pack's tool bar under it: first, prior, next and last as arrow
    // images of the bar's list, a separator, and save.
    TkxToolBar* GetSpeedBar() const { return FSpeedBar; }
    const std::vector<TkxToolButton*>& GetSpeedButtons() const { return FSpeedButtons; }
    // The navigator on the tool bar: first, prior, next, last, post and
    // cancel, then locate, record view and find (the customers in the
    // search dialog).
    TkxDBNavigator* GetNavigator() const { return FNavigator; }
    // The current customer field by field in a dialog, opened from the
    // navigator's record-view button; the country combo of the customer page
    // is lent to it.
    TkxRecordViewDialog* GetRecordView() const { return FRecordView; }
    // The current order field by field under the orders grid.
    TkxRecordViewPanel* GetOrderPanel() const { return FOrderPanel; }
    // The navigator's button of that style name ("First", "Prior", "Next",
    // "Last", "Post", "Cancel", "LocateDialog", "RecordViewDialog",
    // "SearchDialog") or the tool
    // button with that caption ("Save"); null when none.
    TControl* FindButton(const String& Caption) const;
    // The edit of a customer field, or null.
    TkxDBComboBox* GetCountryCombo() const { return FCountryCombo; }
    TkxDBComboDlg* GetContactDialog() const { return FContactDialog; }
    // The customer's standing (the Active field) chosen with its image.
    TkxImageCombo* GetStandingCombo() const { return FStandingCombo; }
    TCustomEdit* FindEdit(const String& FieldName) const;
    TListBox* GetCustomerOrders() const { return FCustomerOrders; }
    // The customer's notes: formatted text bound to the Notes BLOB, spell
    // checked in the word processor.
    TkxDBRichEditMSWord* GetNotes() const { return FNotes; }
    TListBox* GetAllOrders() const { return FAllOrders; }
    // Every order in the grid above the list.
    TkxDBGrid* GetOrdersGrid() const { return FOrdersGrid; }
    TkxDBLookupCombo* GetGridOrderCustomer() const { return FGridOrderCustomer; }
    TkxDBLookupComboDlg* GetOrderCustomerDlg() const { return FOrderCustomerDlg; }
    TkxDBMonthCalendar* GetOrderCalendar() const { return FOrderCalendar; }
    // Under the grid, the current order's sale date and ship date in
    // date-time pickers (the grid cannot host them in its cells yet).
    TkxDBDateTimePicker* GetOrderDatePicker() const { return FOrderDate; }
    TkxDBDateTimePicker* GetShipDatePicker() const { return FShipDate; }
    // The order's customer, picked by company from the customers.
    TkxDBLookupCombo* GetOrderCustomerCombo() const { return FOrderCustomer; }

    // The customer grid's menu: "Export..." asks for a file (its type by
    // the file type chosen) and writes the customers as the grid shows them.
    TPopupMenu* GetCustomerGridMenu() const { return FCustomerGridMenu; }
    TkxExportOptions* GetCustomerExport() const { return FCustomerExport.get(); }
    // Writes the customer grid to FileName as Type; a failure is shown and
    // leaves an existing file as it was.
    void ExportCustomers(const String& FileName, TkxGridExportType Type);

    // Posts and saves; a failure is shown and leaves the saved copy as it was.
    void SaveData();
    // The current customer's notes read from a plain-text file, or written to
    // one, through the registered text converter of the class "Text". An
    // import puts the record in edit mode and holds the text until it is
    // posted; a failed conversion raises EkxRTFError and leaves the notes.
    void ImportNotes(const String& FileName);
    void ExportNotes(const String& FileName);
    // The current customer's notes spell-checked in the word processor
    // ("Spelling" on the tool bar, or the notes' own menu). Corrections put
    // the record in edit mode and are held until it is posted; True when
    // there were any to make.
    Boolean SpellCheckNotes();
    // The current customer's notes printed on the current printer, or shown
    // in the print preview, with the company in the header and the page
    // number in the footer; the job is named after the company.
    void PrintNotes();
    // The notes in the rich text editor window; True when the user kept
    // the changes.
    Boolean EditNotes();
    void PreviewNotes();

private:
    void PrepareNotesPrint();
    void BuildToolBar();
    void BuildSpeedBar();
    void BuildCustomerPage();
    void BuildOrdersPage();
    void BuildOrdersGrid();
    void BuildCustomerOrdersDetail();
    void BuildOrderDates();
    void BuildOrderPanel();
    void BuildOrderPicks();
    TkxDBDateTimePicker* AddDatePicker(TWinControl* Parent, const String& Caption, const String& FieldName,
                                       Integer Left);
    void BuildShapedButtons();
    void BuildCountryPage();
    void BuildCustomerListPage();
    void BuildInspectorPage();
    void FillCountryTree();
    TToolButton* AddButton(const String& Caption, TNotifyEvent Action);
    TFieldEdit* AddEdit(TWinControl* Parent, const String& Caption, const String& FieldName, Integer Left, Integer Top,
                        Integer Width);
    // A data-aware edit that checks what is typed against a mask.
    TkxDBEdit* AddMaskedEdit(TWinControl* Parent, const String& Caption, const String& FieldName, Integer Left,
                             Integer Top, Integer Width);
    // A data-aware spin edit: numbers step by Increment, dates and times
    // by the part under the caret.
    TkxDBSpinEdit* AddSpinEdit(TWinControl* Parent, const String& Caption, const String& FieldName, Integer Left,
                               Integer Top, Integer Width);
    void BuildStandingCombo();
    // Names and places an edit with its label in front of it.
    void PlaceEdit(TCustomEdit* Edit, TWinControl* Parent, const String& Caption, const String& FieldName,
                   Integer Left, Integer Top, Integer Width);
    void CustomerChanged();
    void FillCustomerOrders();
    void FillAllOrders();
    void UpdateStatus();

    TCustomerData* FData;
    TToolBar* FToolBar = nullptr;
    TkxToolBar* FSpeedBar = nullptr;
    std::vector<TkxToolButton*> FSpeedButtons;
    TStatusBar* FStatusBar = nullptr;
    TPageControl* FPages = nullptr;
    TTabSheet* FCustomerPage = nullptr;
    TTabSheet* FOrdersPage = nullptr;
    TTabSheet* FCountryPage = nullptr;
    TTabSheet* FCustomerListPage = nullptr;
    TTabSheet* FInspectorPage = nullptr;
    TkxDataInspector* FInspector = nullptr;
    TkxDBGrid* FCustomerGrid = nullptr;
    TkxDBComboBox* FGridCountryCombo = nullptr;
    TkxDBGrid* FCustomerOrdersGrid = nullptr;
    TkxExpandButton* FCustomerOrdersButton = nullptr;
    TPopupMenu* FCustomerGridMenu = nullptr;
    std::unique_ptr<TkxExportOptions> FCustomerExport;
    TkxTreeView* FCountryTree = nullptr;
    TLabel* FCountryName = nullptr;
    // The country picked by name and stored as its code, and the contact
    // edited in a dialog of its own.
    TkxDBComboBox* FCountryCombo = nullptr;
    TkxDBComboDlg* FContactDialog = nullptr;
    TkxImageCombo* FStandingCombo = nullptr;
    TkxCheckBox* FActive = nullptr;
    TkxRadioGroup* FStatus = nullptr;
    TkxDBRichEditMSWord* FNotes = nullptr;
    TImage* FLogo = nullptr;
    TListBox* FCustomerOrders = nullptr;
    TListBox* FAllOrders = nullptr;
    TkxDBGrid* FOrdersGrid = nullptr;
    TPanel* FOrderDates = nullptr;
    TkxDBDateTimePicker* FOrderDate = nullptr;
    TkxDBDateTimePicker* FShipDate = nullptr;
    TkxDBLookupCombo* FOrderCustomer = nullptr;
    TkxDBLookupCombo* FGridOrderCustomer = nullptr;
    TkxDBLookupComboDlg* FOrderCustomerDlg = nullptr;
    TkxDBMonthCalendar* FOrderCalendar = nullptr;
    std::vector<TkxButton*> FShapedButtons;
    std::vector<TToolButton*> FButtons;
    TkxDBNavigator* FNavigator = nullptr;
    TkxRecordViewDialog* FRecordView = nullptr;
    TkxRecordViewPanel* FOrderPanel = nullptr;
    TkxFilterDialog* FSearch = nullptr;
    std::vector<TFieldEdit*> FEdits;
    std::vector<TkxDBEdit*> FMaskedEdits;
    std::vector<TkxDBSpinEdit*> FSpinEdits;
    class TOrdersLink;
    std::unique_ptr<TOrdersLink> FOrdersLink;
    bool FShowingCustomer = false;
    bool FFillingOrders = false;
};

} // namespace velmora

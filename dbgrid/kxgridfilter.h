// TkxFormGridFilterTypes: the never-shown form that owns a grid's title
// drop-down menu and the filter dialog through which every menu filter is
// applied. Opening the menu sets each item's visibility, enabled state and
// check mark from the field's type, the grid's title-menu options and the
// dataset's indexes; the items sort, filter (one criterion per field, kept
// in the filter dialog between openings), group, and hide or add columns.
//
// Contract: the grid creates the form on first need and frees it; the
// criteria belong to the filter dialog. A before-filter handler that throws,
// a cancelled prompt or an ApplyFilter answer of False leave the filters as
// they were; errors while the dialog applies or the grid sorts reach the
// caller of the click, and the criterion stays.
#pragma once

#include "buttons/kxtreeview.h"
#include "foundation/kxmenuitem.h"
#include "grid/kxdbigrd.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"

namespace velmora {

class TImageList;
class TkxFieldInfo;
class TkxFilterDialog;
class TkxGridTitleMenuIntl;

// Item states of the pack's tree views; the menu itself does not use them.
VELMORA_ENUM(TkxpqItemState, kxpqisSelected, kxpqisGrayed, kxpqisDisabled, kxpqisChecked, kxpqisFocused,
             kxpqisDefault, kxpqisHot, kxpqisMarked, kxpqisIndeterminate);
using TkxpqItemStates = TSet<TkxpqItemState>;
// TkxTreeViewCheckboxType is the tree view's own (kxtreeview.h), not a second one.

class TkxFormGridFilterTypes : public TForm {
    VELMORA_CLASS_PUBLISHED(TkxFormGridFilterTypes, TForm)
public:
    explicit TkxFormGridFilterTypes(TComponent* AOwner);
    ~TkxFormGridFilterTypes() override;

    String GetFieldName();
    TField* GetField();
    TDataSet* GetDataSet();
    TkxFieldInfo* FindItem(const String& AFieldName);
    void RemoveItem(const String& AFieldName);
    void DialogApplyFilter(const String& AFieldName, TkxGridFilterAction Action);
    void SortAscending(const String& AFieldName = String());
    void SortDescending(const String& AFieldName = String());
    void ClearFilter();
    Boolean IsClientCursor();
    Boolean HaveAscendingIndexDefs();
    Boolean HaveDescendingIndexDefs();
    void ApplyIntl();

    // The menu's handlers.
    void PopupFilterMenuPopup(TObject* Sender);
    void FilterMenuItemClick(TObject* Sender);
    void ClearFilter1Click(TObject* Sender);
    void GroupBy1Click(TObject* Sender);
    void ClearGroupBy1Click(TObject* Sender);
    void RemoveColumn1Click(TObject* Sender);
    void AddRemoveColumns1Click(TObject* Sender);
    void AddColumnsClick(TObject* Sender);

    TCustomGrid* GetGrid() const { return Grid; }
    TkxCustomDBGrid* DBGrid() const { return dynamic_cast<TkxCustomDBGrid*>(Grid); }

    TCustomGrid* Grid = nullptr;
    TkxColumn* Column = nullptr;
    TComponent* FilterDialog = nullptr;

    TImageList* ImageList1 = nullptr;
    TPopupMenu* PopupFilterMenu = nullptr;
    TkxMenuItem *SortSmallesttoLargest1, *SortLargesttoSmallest1, *N1, *ClearFilter1;
    TkxMenuItem *NumberFilters1, *Equals1, *Doesnotequal1, *LessThan1, *GreaterThan1, *Between1,
        *NullSeparatorNumber, *IsNull2, *IsNotNull2;
    TkxMenuItem *DateFilters1, *Equals3, *NullSeparatorDate, *IsNull3, *IsNotNull3, *N3, *Before1, *After1,
        *Between2, *N4, *Tomorrow1, *Today1, *Yesterday1, *N5, *NextWeek1, *ThisWeek1, *LastWeek1, *N6,
        *NextMonth1, *ThisMonth1, *LastMonth1, *N7, *NextQuarter1, *ThisQuarter1, *LastQuarter1, *N8,
        *NextYear1, *ThisYear1, *LastYear1;
    TkxMenuItem *TextFilters1, *Equals2, *Doesnotequal2, *Startswith1, *Doesnotstartwith1, *Contains1,
        *Doesnotcontain1, *Endswith1, *Doesnotendwith1, *NullSeparatorText, *IsNull1, *IsNotNull1;
    TkxMenuItem *N2, *ClearGroupBy1, *GroupBy1, *N9, *AddRemoveColumns1, *RemoveColumn1, *AddColumnsAfter1,
        *AddColumnsBefore1;

private:
    TkxFilterDialog* Dialog() const;
    TkxMenuItem* NewItem(TMenuItem* Parent, const String& Name, const String& Caption, Integer Tag,
                         const String& (TkxGridTitleMenuIntl::*Text)() const, TNotifyEvent OnClick);
    void BuildMenu();
    void SetItemChecks(TkxFieldInfo* C, const String& NullChar);
    void AddCriterion(TkxFieldInfo* Info);

    // Each item with its caption property, for ApplyIntl.
    std::vector<std::pair<TkxMenuItem*, const String& (TkxGridTitleMenuIntl::*)() const>> FTexts;
};

// The bounds of a date period item (Tags 111 to 125) on the day Today, as
// days; False for any other Tag.
Boolean kxGridFilterPeriod(Integer Tag, TDateTime Today, TDateTime& First, TDateTime& Last);

} // namespace velmora

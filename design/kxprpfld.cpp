/*
 * Lets the user pick names that are not yet in a current list, drawn either from a dataset's
 * fields or from a given list. Both entry routines go through RunPicker, which sets the form's
 * source members, fills the list, shows the form modally and, after OK, appends the selected names
 * to the caller's selection. The form borrows the dataset and the lists, so they must stay alive
 * while it is open.
 */
#include "design/kxprpfld.h"

#include "design/kxdesign.h"
#include "design/kxdsgnlayout_internal.h"
#include "foundation/kxcommon.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/bevel.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/listbox.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/windows/application.h"
#include "platform/windows/keyboard.h"

#include <memory>

namespace velmora {

using design::Place;
using design::PlaceBitBtn;
using design::PlaceLabel;

namespace {

constexpr const Char* DialogName = u"SelectColumnsForm";

Boolean RunPicker(TDataSet* DataSet, TStrings* AvailList, TStrings* CurrentList, TStrings* Selection) {
    auto form = std::make_unique<TkxSelectField>(Application);
    form->MyDataSet = DataSet;
    form->AvailList = AvailList;
    form->CurrentList = CurrentList;
    // A null AvailList means the names come from the dataset. The sources and this flag must be
    // set before FillList, which reads them all.
    form->FilterListFlag = AvailList != nullptr;
    form->FillList();
    if (form->ShowModal() != mrOk) return false;
    TListBox* list = form->ListBox1;
    for (Integer i = 0; i < list->GetCount(); ++i)
        if (list->GetSelected(i) && Selection) Selection->Add(list->GetItems()->GetStrings(i));
    return true;
}

} // namespace

TkxSelectField::TkxSelectField(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"kxSelectField");
    SetCaption(u"Add Fields");
    SetClientWidth(243);
    SetClientHeight(278);
    GetFont()->SetName(u"Segoe UI");
    GetFont()->SetHeight(-12);
    // Lets the form see F1 before the focused control does.
    SetKeyPreview(true);
    Bevel1 = Place<TBevel>(this, this, u"Bevel1", 6, 6, 231, 236);
    Bevel1->SetShape(bsFrame);
    Label1 = PlaceLabel(this, this, u"Label1", u"&Available Fields", 12, 8);
    ListBox1 = Place<TListBox>(this, this, u"ListBox1", 12, 24, 223, 187);
    ListBox1->SetMultiSelect(true);
    ListBox1->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    SortAvailCheckbox = Place<TCheckBox>(this, this, u"SortAvailCheckbox", 18, 219, 200, 17);
    SortAvailCheckbox->SetCaption(u"&Sort By Table Field Order");
    // Changing the order rebuilds the list from its source, so names selected before the click are
    // no longer selected.
    SortAvailCheckbox->OnClick = [this](TObject*) { FillList(); };
    OKBtn = PlaceBitBtn(this, this, u"OKBtn", bkOK, 18, 247, 77, 27);
    CancelBtn = PlaceBitBtn(this, this, u"CancelBtn", bkCancel, 114, 247, 77, 27);
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
    AfterConstruction();
}

void TkxSelectField::FillList() {
    TStrings* items = ListBox1->GetItems();
    items->Clear();
    // Unchecked means alphabetical. With sorting off, names stay in the order they are added,
    // which is the order of the dataset or of AvailList.
    ListBox1->SetSorted(!SortAvailCheckbox->GetChecked());
    auto offer = [&](const String& Name) {
        if (kxGetListIndex(CurrentList, Name) < 0) items->Add(Name);
    };
    if (FilterListFlag) {
        if (AvailList)
            for (Integer i = 0; i < AvailList->GetCount(); ++i) offer(AvailList->GetStrings(i));
    } else if (MyDataSet) {
        for (Integer i = 0; i < MyDataSet->GetFieldCount(); ++i) offer(MyDataSet->GetFields()->GetFields(i)->GetFieldName());
    }
}

void TkxSelectField::FormShow(TObject*) { kxRestoreFormPosition(this, DialogName); }
// Runs on OK and on Cancel alike; both entry routines share the one stored position.
void TkxSelectField::FormClose(TObject*, TCloseAction&) { kxSaveFormPosition(this, DialogName); }

void TkxSelectField::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_F1) return;
    kxALinkHelp(GetHandle(), u"Select_Fields_Dialog_Box");
    // Zeroing the key marks it as handled, so the focused control does not get it too.
    Key = 0;
}

Boolean kxDlgSelectFields(TDataSet* DataSet, TStrings* CurrentList, TStrings* Selection) {
    return RunPicker(DataSet, nullptr, CurrentList, Selection);
}

Boolean kxDlgSelectFilterFields(TStrings* AvailList, TStrings* CurrentList, TStrings* Selection) {
    // Stands in for a null AvailList so that RunPicker stays in list mode. It lives until the
    // modal form has closed.
    auto empty = std::make_unique<TStringList>();
    return RunPicker(nullptr, AvailList ? AvailList : empty.get(), CurrentList, Selection);
}

} // namespace velmora

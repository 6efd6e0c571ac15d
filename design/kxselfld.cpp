/*
 * Builds the field selection dialog, runs it modally and puts its result, or the state before it,
 * into the caller's list and dataset. kxSelectTableFields copies the field list and a TSnapshot
 * first, because filling the dialog and editing in it already write to the live objects. It then
 * splits the dataset's field names between DstList (chosen) and SrcListItems (the rest). The
 * form's handlers work on the shared curField and GSelected, with InSelectDest holding back writes
 * while the boxes are filled. OK calls ApplyOK and, when settings are kept in the fields, reorders
 * and shows or hides them; Cancel restores both copies.
 */
#include "design/kxselfld.h"

#include "design/kxdesign.h"
#include "design/kxdsgnlayout_internal.h"
#include "design/kxedtpic.h"
#include "design/kxselfld_internal.h"
#include "design/vldsgn.h"
#include "edits/kxdbedit.h"
#include "edits/kxdotdot.h"
#include "foundation/kxcommon.h"
#include "grid/kxdbigrd.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/combobox.h"
#include "platform/controls/customframe.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/controls/memo.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panels.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/design/datasetdesigner.h"
#include "platform/design/designintf.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/application.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/timercomponent.h"

#include <algorithm>
#include <map>

namespace velmora {

using design::Place;
using design::PlaceBitBtn;
using design::PlaceLabel;

namespace selfld {

// Keeps empty parts, so positions stay fixed: with a tab as separator, "Name<tab><tab>Title" gives
// "Name", "" and "Title". An empty line gives one empty part, so the result has at least one
// element and parts[0] can be read without a check.
std::vector<String> Split(const String& Line, Char Separator) {
    std::vector<String> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = Line.find(Separator, start);
        // The last part has no separator after it; a count of npos takes the rest of the line.
        parts.push_back(Line.substr(start, at == String::npos ? String::npos : at - start));
        if (at == String::npos) return parts;
        start = at + 1;
    }
}

// Translates a kind, as listed in ControlTypeEdit, to the name of a Notebook page. The two
// spellings differ in places ("CheckBox" and "Checkbox", "URL-Link" and "URLLink"), so a kind or
// page added in BuildEditControlPage needs its pair here. An unknown kind gives an empty string.
String PageOfKind(const String& Kind) {
    static const std::map<String, String> pages{
        {u"Field", u"Field"},       {u"Bitmap", u"Bitmap"},         {u"CheckBox", u"Checkbox"},
        {u"CustomEdit", u"LookupCombo"}, {u"LookupCombo", u"LookupCombo"}, {u"Combo", u"LookupCombo"},
        {u"ImageIndex", u"ImageIndex"}, {u"URL-Link", u"URLLink"}, {u"RichEdit", u"RichEdit"}};
    auto it = pages.find(Kind);
    return it == pages.end() ? String() : it->second;
}

} // namespace selfld

namespace {

// The key for the saved window position. FormShow and FormClose must use the same one, or the
// position stored on closing is not found on the next opening.
constexpr const Char* DialogName = u"GridColumns";

// The sheet is owned by Owner, which frees it, and is shown in Pages; the returned pointer is only
// borrowed.
TTabSheet* AddPage(TPageControl* Pages, TComponent* Owner, const Char* Name, const String& Caption) {
    auto* page = new TTabSheet(Owner);
    page->SetName(Name);
    page->SetPageControl(Pages);
    page->SetCaption(Caption);
    return page;
}

// Everything the dialog may change besides Selected, as it was when the
// dialog opened: the settings lists of the component and the dataset, and
// the display properties and order of the dataset's fields.
class TSnapshot {
public:
    // Must be built before anything is written to the fields or the settings lists, since whatever
    // state it finds is the state that Restore returns to.
    TSnapshot(TComponent* Component, TDataSet* DataSet) : FDataSet(DataSet) {
        // The casts give both pointers one type, which the braced list needs. A list that an
        // object does not have comes back null and is skipped, so component and dataset may
        // support different sets of settings.
        for (TObject* owner : {static_cast<TObject*>(Component), static_cast<TObject*>(DataSet)})
            for (const Char* name : {u"ControlType", u"PictureMasks", u"RegexMasks", u"LookupFields", u"LookupLinks"})
                if (TStrings* list = kxGetStrings(owner, name)) {
                    // A deep copy, because the dialog edits the original list in place.
                    auto copy = std::make_unique<TStringList>();
                    copy->Assign(list);
                    FLists.push_back({list, std::move(copy)});
                }
        for (Integer i = 0; i < DataSet->GetFieldCount(); ++i) {
            TField* f = DataSet->GetFields()->GetFields(i);
            FFields.push_back({f, f->GetDisplayWidth(), f->GetDisplayLabel(), f->GetIndex(), f->GetVisible()});
        }
    }
    // Puts back the lists, then the display properties, then the field order. Lists, widths,
    // titles and positions are written only where they differ, so an untouched dialog causes few
    // change notifications.
    void Restore() {
        for (auto& [list, copy] : FLists)
            if (!list->Equals(copy.get())) list->Assign(copy.get());
        // Keeps bound controls from redrawing after every single change; it must be paired with
        // the EnableControls at the end.
        FDataSet->DisableControls();
        for (const TFieldState& s : FFields) {
            if (s.Field->GetDisplayWidth() != s.Width) s.Field->SetDisplayWidth(s.Width);
            if (s.Field->GetDisplayLabel() != s.Label) s.Field->SetDisplayLabel(s.Label);
            s.Field->SetVisible(s.Visible);
        }
        // Positions are restored from the lowest up, because moving one field shifts others. With
        // original order A, B, C and present order C, A, B: A goes to 0 (A, C, B), then B to 1 (A,
        // B, C), and C is already at 2. In another order, a later move could displace a field that
        // was already placed.
        std::vector<TFieldState> byIndex = FFields;
        std::sort(byIndex.begin(), byIndex.end(), [](const TFieldState& a, const TFieldState& b) { return a.Index < b.Index; });
        for (const TFieldState& s : byIndex)
            if (s.Field->GetIndex() != s.Index) s.Field->SetIndex(s.Index);
        FDataSet->EnableControls();
    }

private:
    // Holds a plain pointer to the field, so the dataset's field objects must outlive the
    // snapshot.
    struct TFieldState {
        TField* Field;
        Integer Width;
        String Label;
        Integer Index;
        Boolean Visible;
    };
    TDataSet* FDataSet;
    // Each pair is the live list, which is borrowed, and its copy, which is owned here.
    std::vector<std::pair<TStrings*, std::unique_ptr<TStringList>>> FLists;
    std::vector<TFieldState> FFields;
};

// The components whose names a control-type line may give, walked into
// embedded frames.
void CollectControls(TComponent* Container, TStrings* EditControls, TStrings* RichEdits) {
    // Goes through the components owned by Container and sorts their names into two lists: rich
    // edits, and the other controls that can be attached to a field. Names are added as they
    // stand, without the name of the frame they come from.
    for (Integer i = 0; i < Container->GetComponentCount(); ++i) {
        TComponent* c = Container->GetComponents(i);
        const Boolean windowed = dynamic_cast<TWinControl*>(c) != nullptr;
        if (!c->GetName().empty()) {
            // The order of the tests matters: a rich edit with DataSource and DataField properties
            // would also pass the general test at the end, so it has to be caught before that and
            // sent to its own list.
            if (dynamic_cast<TkxDBCustomEdit*>(c) || kxIsClass(c, u"TkxDBCustomLookupCombo"))
                EditControls->Add(c->GetName());
            else if (kxIsClass(c, u"TkxCustomRichEdit"))
                RichEdits->Add(c->GetName());
            else if (windowed && (GetPropInfo(c, u"Velmora") ||
                                  (GetPropInfo(c, u"DataSource") &&
                                   (GetPropInfo(c, u"DataField") || kxIsClass(c, u"TkxDataInspector")))))
                EditControls->Add(c->GetName());
        }
        // A frame owns its inner controls itself, so they do not appear among Container's
        // components and need their own walk. This stands outside the name test, so a frame
        // without a name is searched too.
        if (dynamic_cast<TCustomFrame*>(c)) CollectControls(c, EditControls, RichEdits);
    }
}

} // namespace

// ---------------------------------------------------------------- the form

TSelFieldsForm::TSelFieldsForm(TComponent* AOwner) : TForm(AOwner), SrcListItems(std::make_unique<TStringList>()) {
    // Creates the whole form in code. The dataset, the lists and the property type are not known
    // yet; kxSelectTableFields sets them between construction and ShowModal, and the handlers rely
    // on them from then on.
    SetName(u"SelFieldsForm");
    SetCaption(u"Select Fields");
    SetClientWidth(475);
    SetClientHeight(249);
    GetFont()->SetName(u"Segoe UI");
    GetFont()->SetHeight(-12);
    // Lets the form see keys before the focused control does; FormKeyDown needs this to catch the
    // arrows while an edit box has the focus.
    SetKeyPreview(true);

    RightPanel = Place<TPanel>(this, this, u"RightPanel", 207, 0, 268, 249);
    RightPanel->SetAlign(alRight);
    RightPanel->SetCaption(u"");
    RightPanel->SetBevelOuter(bvNone);
    GroupBox1 = Place<TGroupBox>(this, this, u"GroupBox1", 0, 0, 207, 249);
    GroupBox1->SetAlign(alClient);
    GroupBox1->SetCaption(u"Selected Fields");
    DstList = Place<TListBox>(GroupBox1, this, u"DstList", 5, 15, 196, 200);
    DstList->SetMultiSelect(true);
    DstList->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    DstList->OnClick = [this](TObject*) { SelectDest(DstList->GetItemIndex()); };
    DstList->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { ListKeyDown(Sender, Key, Shift); };
    // Shift and Ctrl clicks extend the multiple selection, so they must not start a drag. For a
    // plain click the row is remembered as the drag's source, and BeginDrag(false) waits for the
    // mouse to move, so a simple click still selects.
    DstList->OnMouseDown = [this](TObject*, TMouseButton, TShiftState Shift, Integer, Integer Y) {
        if (Shift.Contains(ssShift) || Shift.Contains(ssCtrl)) return;
        dragFromRow = RowAt(Y);
        DstList->BeginDrag(false);
    };
    // Back over the list, automatic scrolling stops. Only a drag that began in this list may be
    // dropped.
    DstList->OnDragOver = [this](TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
        GoForwards = GoBackwards = false;
        Accept = Source == DstList;
    };
    DstList->OnDragDrop = [this](TObject*, TObject*, Integer, Integer Y) { DropAt(Y); };
    // Above or below the list, the drag scrolls it.
    auto outside = [this](TObject* Sender, TObject*, Integer, Integer Y, TDragState, bool& Accept) {
        auto* over = dynamic_cast<TControl*>(Sender);
        // Y arrives in the coordinates of whichever control the mouse is over, so it goes through
        // screen coordinates to the list's own. Borders aside, with the list at 15 and 200 high, Y
        // = 10 in the group box becomes -5 and scrolls back, while Y = 230 becomes 215 and scrolls
        // forward. X plays no part and stays 0.
        const TPoint p = DstList->ScreenToClient(over ? over->ClientToScreen(TPoint{0, Y}) : TPoint{0, Y});
        GoBackwards = p.Y < 0;
        GoForwards = p.Y > DstList->GetHeight();
        // Refuses the drop here; the handler only sets the scrolling direction.
        Accept = false;
    };
    OnDragOver = outside;
    GroupBox1->OnDragOver = outside;
    InsertNewLineButton = Place<TSpeedButton>(GroupBox1, this, u"InsertNewLineButton", 5, 219, 21, 25);
    InsertNewLineButton->SetHint(u"Insert Line Break");
    InsertNewLineButton->OnClick = [this](TObject*) { InsertNewLine(); };
    AddFieldsButton = Place<TButton>(GroupBox1, this, u"AddFieldsButton", 29, 219, 86, 25);
    AddFieldsButton->SetCaption(u"&Add Fields");
    AddFieldsButton->OnClick = [this](TObject*) { AddFields(); };
    RemoveFieldsButton = Place<TButton>(GroupBox1, this, u"RemoveFieldsButton", 117, 219, 86, 25);
    RemoveFieldsButton->SetCaption(u"&Remove Fields");
    RemoveFieldsButton->OnClick = [this](TObject*) { RemoveFields(); };

    SelectedFieldCaption = Place<TGroupBox>(RightPanel, this, u"SelectedFieldCaption", 4, 0, 262, 210);
    SelectedFieldCaption->SetCaption(u"Field Properties");
    PageControl1 = Place<TPageControl>(SelectedFieldCaption, this, u"PageControl1", 6, 16, 250, 188);
    PageControl1->SetTabPosition(tpBottom);
    // The pages must exist before the Build methods run, since those place their controls on them.
    DisplayPage = AddPage(PageControl1, this, u"DisplayPage", u"Display");
    EditControlPage = AddPage(PageControl1, this, u"EditControlPage", u"Edit Control");
    MasksPage = AddPage(PageControl1, this, u"MasksPage", u"Masks");
    LinksPage = AddPage(PageControl1, this, u"LinksPage", u"Links");
    BuildDisplayPage();
    BuildEditControlPage();
    BuildMasksPage();
    BuildLinksPage();
    OKBtn = PlaceBitBtn(RightPanel, this, u"OKBtn", bkOK, 22, 216, 77, 27);
    CancelBtn = PlaceBitBtn(RightPanel, this, u"CancelBtn", bkCancel, 104, 216, 77, 27);
    HelpBtn = Place<TBitBtn>(RightPanel, this, u"HelpBtn", 186, 216, 77, 27);
    HelpBtn->SetKind(bkHelp);
    HelpBtn->SetVisible(false);

    // Ticks 20 times a second, so scrolling can go on while the mouse rests outside the list and
    // sends no new drag events. FormClose switches it off.
    ScrollTimer = new TTimer(this);
    ScrollTimer->SetInterval(50);
    ScrollTimer->OnTimer = [this](TObject*) { ScrollStep(); };

    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnActivate = [this](TObject* Sender) { FormActivate(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
    AfterConstruction();
}

// Defined here because the header only declares TStringList, and the unique_ptr that owns one
// needs the complete type to delete it.
TSelFieldsForm::~TSelFieldsForm() = default;

void TSelFieldsForm::BuildDisplayPage() {
    WidthLabel = PlaceLabel(DisplayPage, this, u"WidthLabel", u"&Width", 8, 8);
    DisplayWidth = Place<TEdit>(DisplayPage, this, u"DisplayWidth", 8, 24, 60, 21);
    DisplayWidth->SetHint(u"Field display width in grid");
    PlaceLabel(DisplayPage, this, u"TitleLabel", u"&Title", 8, 50);
    DisplayTitle = Place<TEdit>(DisplayPage, this, u"DisplayTitle", 8, 66, 226, 21);
    DisplayTitle->SetHint(u"Field Title in grid");
    ReadOnlyCB = Place<TCheckBox>(DisplayPage, this, u"ReadOnlyCB", 80, 26, 120, 17);
    ReadOnlyCB->SetCaption(u"Read only");
    GroupNameLabel = PlaceLabel(DisplayPage, this, u"GroupNameLabel", u"&Group Name", 8, 92);
    GroupName = Place<TEdit>(DisplayPage, this, u"GroupName", 8, 108, 226, 21);
    GroupName->SetHint(u"Grouping Name");
    UseTFieldCheckbox = Place<TCheckBox>(DisplayPage, this, u"UseTFieldCheckbox", 8, 136, 226, 17);
    UseTFieldCheckbox->SetCaption(u"Store display settings in TFields");

    // Writes one property of the shown field to its line in Selected. It reads curField without a
    // check, so each handler must first return when there is none. The handlers hold their own
    // copies of this lambda, which outlive this method.
    auto update = [this](const String& Value, TkxUpdateSelected Kind) {
        UpdateSelectedProp(GSelected, curField->GetFieldName(), Value, Kind, -1);
    };
    DisplayWidth->OnChange = [this, update](TObject*) {
        // While InSelectDest is set, the text changes because a field is being shown and not
        // because the user typed, so nothing is written back. The handlers below have the same
        // guard.
        if (InSelectDest || !curField) return;
        // An emptied box, as happens while a width is being retyped, is no number, so the field
        // keeps its width until there are digits again.
        if (useTFields && !DisplayWidth->GetText().empty()) curField->SetDisplayWidth(StrToInt(DisplayWidth->GetText()));
        update(DisplayWidth->GetText(), sptUpdateWidth);
    };
    DisplayTitle->OnChange = [this, update](TObject*) {
        if (InSelectDest || !curField) return;
        if (useTFields) curField->SetDisplayLabel(DisplayTitle->GetText());
        update(DisplayTitle->GetText(), sptUpdateLabel);
    };
    // Unlike width and title, this setting goes only to Selected, as "T" or "F", whatever
    // useTFields says; the same holds for the group name.
    ReadOnlyCB->OnClick = [this, update](TObject*) {
        if (InSelectDest || !curField) return;
        update(ReadOnlyCB->GetChecked() ? u"T" : u"F", sptUpdateReadOnly);
    };
    GroupName->OnChange = [this, update](TObject*) {
        if (InSelectDest || !curField) return;
        update(GroupName->GetText(), sptUpdateGroup);
    };
    // Only changes the mode. The fields get their new order and visibility after OK, in
    // kxSelectTableFields.
    UseTFieldCheckbox->OnClick = [this](TObject*) {
        useTFields = UseTFieldCheckbox->GetChecked();
        GroupName->SetEnabled(!useTFields);
        GroupNameLabel->SetEnabled(!useTFields);
    };
}

void TSelFieldsForm::BuildEditControlPage() {
    PlaceLabel(EditControlPage, this, u"ControlTypeLabel", u"&Control Type", 8, 8);
    ControlTypeEdit = Place<TComboBox>(EditControlPage, this, u"ControlTypeEdit", 8, 24, 226, 21);
    ControlTypeEdit->SetStyle(csDropDownList);
    ControlTypeEdit->SetHint(u"Select Grid Control Type");
    // These texts are the keys that PageOfKind looks up. "RichEdit" is added later, in FormShow.
    for (const Char* kind : {u"Field", u"Bitmap", u"CheckBox", u"CustomEdit", u"ImageIndex", u"URL-Link"})
        ControlTypeEdit->GetItems()->Add(kind);
    ControlTypeEdit->OnChange = [this](TObject*) { ControlTypeChanged(); };
    Notebook = Place<TPageControl>(EditControlPage, this, u"Notebook", 4, 50, 234, 100);
    // Makes a page without a visible tab, so the user cannot switch kinds here and the page
    // follows the control type. Name must be one of the values PageOfKind returns.
    auto page = [this](const Char* Name) {
        TTabSheet* p = AddPage(Notebook, this, Name, Name);
        p->SetTabVisible(false);
        return p;
    };
    TTabSheet* bitmap = page(u"Bitmap");
    BitmapScalingCombo = Place<TComboBox>(bitmap, this, u"BitmapScalingCombo", 4, 4, 200, 21);
    BitmapScalingCombo->SetStyle(csDropDownList);
    for (const Char* s : {u"Original Size", u"Stretch To Fit", u"Fit Height", u"Fit Width"})
        BitmapScalingCombo->GetItems()->Add(s);
    RasterCombo = Place<TComboBox>(bitmap, this, u"RasterCombo", 4, 30, 200, 21);
    RasterCombo->SetStyle(csDropDownList);
    for (const Char* s : {u"Source Copy", u"Source Paint", u"Source And", u"Source Invert", u"Source Erase",
                          u"Not Source Copy", u"Not Source Erase", u"Merge Paint"})
        RasterCombo->GetItems()->Add(s);
    TTabSheet* check = page(u"Checkbox");
    PlaceLabel(check, this, u"CheckOnLabel", u"Value when checked: ", 4, 4);
    CheckOnValue = Place<TEdit>(check, this, u"CheckOnValue", 4, 20, 200, 21);
    PlaceLabel(check, this, u"CheckOffLabel", u"Value when unchecked: ", 4, 46);
    CheckOffValue = Place<TEdit>(check, this, u"CheckOffValue", 4, 62, 200, 21);
    TTabSheet* lookup = page(u"LookupCombo");
    PlaceLabel(lookup, this, u"ControlNameLabel", u"Control Name", 4, 4);
    DBLookupComboList = Place<TComboBox>(lookup, this, u"DBLookupComboList", 4, 20, 200, 21);
    DBLookupComboList->SetSorted(true);
    DBLookupComboList->SetHint(u"Select control to attach to field");
    // The open list is drawn in the normal text colour, whatever colour the box had. The old
    // colour comes back on closing only if nothing was chosen; after a choice the normal colour
    // stays.
    DBLookupComboList->OnDropDown = [this](TObject*) {
        OrigColor = DBLookupComboList->GetFont()->GetColor();
        DBLookupComboList->GetFont()->SetColor(clWindowText);
    };
    DBLookupComboList->OnCloseUp = [this](TObject*) {
        if (DBLookupComboList->GetItemIndex() < 0) DBLookupComboList->GetFont()->SetColor(OrigColor);
    };
    ControlAlwaysPaints = Place<TCheckBox>(lookup, this, u"ControlAlwaysPaints", 4, 48, 200, 17);
    ControlAlwaysPaints->SetCaption(u"Control Always Paints");
    // Left empty on purpose of the kind: "Field" has no parameters, but PageOfKind still needs a
    // page to name. "URLLink" below is the same.
    page(u"Field");
    TTabSheet* rich = page(u"RichEdit");
    DBRichEditComboList = Place<TComboBox>(rich, this, u"DBRichEditComboList", 4, 20, 200, 21);
    DBRichEditComboList->SetSorted(true);
    RTFControlAlwaysPaints = Place<TCheckBox>(rich, this, u"RTFControlAlwaysPaints", 4, 48, 200, 17);
    RTFControlAlwaysPaints->SetCaption(u"Control Always Paints");
    TTabSheet* image = page(u"ImageIndex");
    ShrinkToFit = Place<TCheckBox>(image, this, u"ShrinkToFit", 4, 4, 200, 17);
    ShrinkToFit->SetCaption(u"&Shrink to Fit");
    page(u"URLLink");
}

void TSelFieldsForm::BuildMasksPage() {
    MasksPageControl = Place<TPageControl>(MasksPage, this, u"MasksPageControl", 2, 2, 242, 156);
    PicturePage = AddPage(MasksPageControl, this, u"PicturePage", u"&Picture Mask");
    RegexPage = AddPage(MasksPageControl, this, u"RegexPage", u"Regular Expression");
    PictureMaskEdit = Place<TkxDBComboDlg>(PicturePage, this, u"PictureMaskEdit", 4, 4, 226, 21);
    PictureMaskEdit->SetShowButton(true);
    // The button opens the mask library, which is given both the edit and its description box. The
    // regular expression page does the same with its own section.
    PictureMaskEdit->OnCustomDlg = [this](TObject*) {
        kxPickLibraryMask(this, kxPictureMasksSection, PictureMaskEdit, PictureDescription);
    };
    // Looks the description up again on each change, so it follows typed masks as well as picked
    // ones.
    PictureMaskEdit->OnChange = [this](TObject*) {
        PictureDescription->SetText(kxIniGetPictureDescription(PictureMaskEdit->GetText()));
    };
    PictureDescription = Place<TMemo>(PicturePage, this, u"PictureDescription", 4, 28, 226, 37);
    PictureDescription->SetEnabled(false);
    UsePictureMask = Place<TCheckBox>(PicturePage, this, u"UsePictureMask", 4, 70, 226, 17);
    UsePictureMask->SetCaption(u" Us&e Mask to Edit Field in Grid");
    AutoFillCheckbox = Place<TCheckBox>(PicturePage, this, u"AutoFillCheckbox", 4, 88, 120, 17);
    AutoFillCheckbox->SetCaption(u" Auto &Fill");
    DesignPictureButton = Place<TButton>(PicturePage, this, u"DesignPictureButton", 132, 96, 97, 27);
    DesignPictureButton->SetCaption(u"De&sign Mask");
    DesignPictureButton->OnClick = [this](TObject*) { DesignPictureMask(); };

    RegexEdit = Place<TkxDBComboDlg>(RegexPage, this, u"RegexEdit", 4, 4, 226, 21);
    RegexEdit->SetShowButton(true);
    RegexEdit->OnCustomDlg = [this](TObject*) {
        kxPickLibraryMask(this, kxRegexMasksSection, RegexEdit, RegexDescription);
    };
    RegexEdit->OnChange = [this](TObject*) {
        RegexDescription->SetText(kxIniGetRegexDescription(RegexEdit->GetText()));
    };
    RegexDescription = Place<TMemo>(RegexPage, this, u"RegexDescription", 4, 28, 226, 37);
    RegexDescription->SetEnabled(false);
    RegexErrorMsgEdit = Place<TMemo>(RegexPage, this, u"RegexErrorMsgEdit", 4, 68, 226, 30);
    RegexErrorMsgEdit->SetEnabled(false);
    CaseSensitiveRegexCheckBox = Place<TCheckBox>(RegexPage, this, u"CaseSensitiveRegexCheckBox", 4, 102, 120, 17);
    CaseSensitiveRegexCheckBox->SetCaption(u"Case Sensitive");
    DesignRegexButton = Place<TButton>(RegexPage, this, u"DesignRegexButton", 132, 100, 97, 27);
    DesignRegexButton->SetCaption(u"Design Mask");
    DesignRegexButton->OnClick = [this](TObject*) { DesignRegexMask(); };
}

void TSelFieldsForm::BuildLinksPage() {
    PlaceLabel(LinksPage, this, u"LinkedTableLabel", u"Linked Table:", 8, 8);
    LookupTableCaption = PlaceLabel(LinksPage, this, u"LookupTableCaption", u"???", 90, 8);
    PlaceLabel(LinksPage, this, u"DisplayFieldLabel", u"Display Field:", 8, 28);
    LookupFieldCaption = PlaceLabel(LinksPage, this, u"LookupFieldCaption", u"???", 90, 28);
    ClearLinkButton = Place<TButton>(LinksPage, this, u"ClearLinkButton", 8, 56, 100, 25);
    ClearLinkButton->SetCaption(u"&Clear Link");
    ClearLinkButton->OnClick = [this](TObject*) { ClearLink(); };
    EditLookupButton = Place<TButton>(LinksPage, this, u"EditLookupButton", 112, 56, 126, 25);
    EditLookupButton->SetCaption(u"&Select Link and Field");
    EditLookupButton->SetEnabled(false);
}

void TSelFieldsForm::FormShow(TObject*) {
    // Runs after kxSelectTableFields has filled in the form's data, so this is where the controls
    // can first reflect it.
    kxRestoreFormPosition(this, DialogName);
    UseTFieldCheckbox->SetChecked(useTFields);
    // Set directly, so that the state does not depend on whether setting the checkbox fires its
    // OnClick.
    GroupName->SetEnabled(!useTFields);
    GroupNameLabel->SetEnabled(!useTFields);
    // The check keeps a second showing from adding the kind twice.
    if (ControlTypeEdit->GetItems()->IndexOf(u"RichEdit") < 0) ControlTypeEdit->GetItems()->Add(u"RichEdit");
    if (propertyType == sptObjectViewType) WidthLabel->SetCaption(u"&Height");
}

void TSelFieldsForm::FormActivate(TObject*) {
    // Activation happens again whenever the user comes back from another window; without this
    // flag, the selection and the page would be reset each time.
    if (initialized) return;
    if (DstList->GetCount() == 0) {
        ClearDisplayBoxes();
        ReadOnlyCB->SetChecked(false);
    } else {
        // With no current row the index is -1, which becomes 0, the first field. The list is known
        // not to be empty here.
        SelectDest(std::max(DstList->GetItemIndex(), 0));
        if (DstList->CanFocus()) DstList->SetFocus();
    }
    PageControl1->SetActivePage(DisplayPage);
    initialized = true;
}

void TSelFieldsForm::FormClose(TObject*, TCloseAction&) {
    ScrollTimer->SetEnabled(false);
    kxSaveFormPosition(this, DialogName);
}

// Lets the user step through the fields with Up and Down while staying in the width, title or
// group box, for instance to type one width after another.
void TSelFieldsForm::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if (Key == VK_F1) {
        kxALinkHelp(GetHandle(), u"Select_Fields_Dialog_Box");
        Key = 0;
        return;
    }
    if ((Key != VK_UP && Key != VK_DOWN) || Shift.Contains(ssCtrl)) return;
    TWinControl* active = GetActiveControl();
    // In other controls the arrows keep their usual meaning. The list itself is among them, as it
    // has its own handler, ListKeyDown.
    if (active && active != DisplayWidth && active != DisplayTitle && active != GroupName) return;
    const Integer current = DstList->GetItemIndex();
    // At either end the key is passed on unchanged. With no current row (-1), Down gives 0 and
    // selects the first row, while Up gives -2 and does nothing.
    const Integer next = current + (Key == VK_UP ? -1 : 1);
    if (next < 0 || next >= DstList->GetCount()) return;
    // The list allows multiple selection, so the old row is deselected by hand; otherwise it could
    // stay marked beside the new one.
    if (current >= 0) DstList->SetSelected(current, false);
    DstList->SetItemIndex(next);
    SelectDest(next);
    // Marks the key as used, so the edit box does not move its caret as well.
    Key = 0;
}

// ---------------------------------------------------------------- opening

Boolean kxSelectTableFields(TComponent* Component, TDataSet* DataSet, TStrings*& Selected, Boolean& UseTFields,
                            IDesigner* Designer, TkxSelectedPropertyType PropertyType) {
    // The form is owned by the unique_ptr, so the early returns below and the exception free it
    // too.
    auto form = std::make_unique<TSelFieldsForm>(Application);
    if (!DataSet) {
        MessageDlg(u"Data source must reference an Velmora compatible TDataSet.", mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    // A closed dataset can still be edited if it has persistent fields; without them there is
    // nothing to list until it is opened.
    if (!DataSet->GetActive() && DataSet->GetFieldCount() == 0) {
        MessageDlg(u"Cannot edit field properties.  Dataset must be active or have persistent fields.", mtError,
                   TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    if (!Selected) throw EInvalidOperation(u"The component has no field list");
    form->Component = Component;
    form->gridTable = DataSet;
    // The dataset's list is used only if the component asks for it and the dataset has one;
    // otherwise the component's own list is edited.
    TStrings* datasetTypes = kxGetControlType(DataSet);
    form->controlType = kxGetControlInfoInDataSet(Component) && datasetTypes ? datasetTypes : kxGetControlType(Component);
    // A component and dataset without a ControlType list: the kinds cannot
    // be kept, so the page that edits them is not offered.
    std::unique_ptr<TStringList> noControlTypes;
    if (!form->controlType) {
        // An empty stand-by list keeps controlType from being null for the form's code; what is
        // written to it is dropped on return.
        noControlTypes = std::make_unique<TStringList>();
        form->controlType = noControlTypes.get();
        form->EditControlPage->SetTabVisible(false);
    }
    form->useTFields = UseTFields;
    form->propertyType = PropertyType;
    form->GSelected = Selected;
    // Both copies must be taken before the loop over Selected below, which may already change
    // widths and titles of the fields. Taken later, they would make Cancel keep those changes.
    TStringList original;
    original.Assign(Selected);
    TSnapshot snapshot(Component, DataSet);

    // the control-name lists
    form->DBLookupComboList->GetItems()->Clear();
    form->DBRichEditComboList->GetItems()->Clear();
    TComponent* container = nullptr;
    // At design time a component inside a frame sees that frame's controls, and otherwise those of
    // the designer's root. Without a designer, the form that owns the component is searched.
    if (Designer) {
        TComponent* owner = Component ? Component->GetOwner() : nullptr;
        container = dynamic_cast<TCustomFrame*>(owner) ? owner : Designer->GetRoot();
    } else {
        container = kxGetOwnerForm(Component);
    }
    if (container) CollectControls(container, form->DBLookupComboList->GetItems(), form->DBRichEditComboList->GetItems());
    if (!Designer) ShowMessage(u"calling designer is nil");

    // the list
    DataSet->DisableControls();
    // Starts with every field as not chosen; the next loop removes those found in Selected. With
    // fields A, B, C and the single line "B<tab>10<tab>Title", DstList ends up with B and
    // SrcListItems with A and C.
    for (Integer i = 0; i < DataSet->GetFieldCount(); ++i)
        form->SrcListItems->Add(DataSet->GetFields()->GetFields(i)->GetFieldName());
    for (Integer i = 0; i < Selected->GetCount(); ++i) {
        const std::vector<String> parts = selfld::Split(Selected->GetStrings(i), u'\t');
        TField* field = DataSet->FindField(parts[0]);
        if (!field) {
            // A name the dataset does not know is left out of the list, except for the line break
            // marker, which is no field but takes up a row.
            if (parts[0] == kxNewLineItem) form->DstList->GetItems()->Add(kxNewLineItem);
            continue;
        }
        // In this mode the fields hold the display settings, so the line's width and title are
        // copied to them first. Missing parts leave the field as it is.
        if (UseTFields) {
            Integer width = 0;
            // A width that is no number leaves the field's own.
            if (parts.size() > 1 && TryStrToInt(parts[1], width)) field->SetDisplayWidth(width);
            if (parts.size() > 2) field->SetDisplayLabel(parts[2]);
        }
        form->DstList->GetItems()->Add(field->GetFieldName());
        const Integer at = form->SrcListItems->IndexOf(field->GetFieldName());
        // The index is -1 when a field is named twice in Selected, since its first line already
        // removed it.
        if (at >= 0) form->SrcListItems->Delete(at);
    }
    DataSet->EnableControls();

    // set-up by the kind of component
    if (PropertyType == sptRecordViewType) {
        form->UseTFieldCheckbox->SetChecked(false);
        form->UseTFieldCheckbox->SetEnabled(false);
    } else {
        // Line breaks are offered for record views only. Elsewhere the two remaining buttons share
        // the list's width: at 5 and 196 wide, each gets 98, at 5 and at 103.
        form->InsertNewLineButton->SetVisible(false);
        const Integer left = form->DstList->GetLeft();
        const Integer half = form->DstList->GetWidth() / 2;
        form->AddFieldsButton->SetBounds(left, form->AddFieldsButton->GetTop(), half, form->AddFieldsButton->GetHeight());
        form->RemoveFieldsButton->SetBounds(left + half, form->RemoveFieldsButton->GetTop(), half,
                                            form->RemoveFieldsButton->GetHeight());
        if (PropertyType == sptDataSetType) form->UseTFieldCheckbox->SetEnabled(false);
    }

    const Boolean ok = form->ShowModal() == mrOk;
    if (ok) {
        // Has to come first: it stores the settings of the field still being shown, which no
        // change of selection has saved yet.
        form->ApplyOK();
        UseTFields = form->useTFields;
        if (form->useTFields) {
            DataSet->DisableControls();
            for (Integer i = 0; i < form->SrcListItems->GetCount(); ++i)
                if (TField* f = DataSet->FindField(form->SrcListItems->GetStrings(i))) f->SetVisible(false);
            TStrings* items = form->DstList->GetItems();
            for (Integer i = 0; i < items->GetCount(); ++i)
                if (TField* f = DataSet->FindField(items->GetStrings(i))) {
                    // Line breaks also count as rows, so i can pass the last valid position. With
                    // 3 fields, a field in row 4 is placed at 2.
                    f->SetIndex(std::min(i, DataSet->GetFieldCount() - 1));
                    f->SetVisible(true);
                }
            DataSet->EnableControls();
        }
    } else {
        // Copies the old lines back into the same list object, so the caller's pointer stays
        // valid; the snapshot then covers the settings lists and the fields.
        Selected->Assign(&original);
        snapshot.Restore();
    }
    // The fields editor following the dataset reads the fields again; it is
    // the IDE's, so it is not freed here.
    if (TDataSetDesigner* designer = GetDataSetDesigner(DataSet)) designer->Refresh();
    return ok;
}

} // namespace velmora

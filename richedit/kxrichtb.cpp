/*
 * Lets the user edit the tab stops of a rich edit's paragraphs in a modal dialog. kxRichTabDlg
 * fills the list box from the current paragraph format, runs the form and, on OK, converts the
 * list back to twips and applies it. The list box text is the only store of the stops while the
 * dialog is open, so cancelling needs no undo. Set and Enter both add through SetButtonClick,
 * which keeps the list sorted, and OK first takes in a value still waiting in the edit.
 */
#include "richedit/kxrichtb.h"

#include "richedit/kxrchdlg.h"
#include "richedit/kxriched.h"

#include "foundation/kxintl.h"
#include "foundation/kxsystem.h"
#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/controls/panels.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/application.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"

#include <vector>

namespace velmora {

namespace {

constexpr Integer kMaxTwips = 31680; // 22 inches

// Owner and Parent differ for the controls inside the group box: the form owns them, while
// GroupBox1 only hosts them.
template <class C>
C* Place(TWinControl* Parent, TComponent* Owner, const Char* Name, Integer L, Integer T, Integer W, Integer H) {
    auto* c = new C(Owner);
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetBounds(L, T, W, H);
    return c;
}

TButton* PlaceButton(TWinControl* Parent, TComponent* Owner, const Char* Name, Integer L, Integer T, Integer W,
                     const Char* Caption) {
    auto* b = Place<TButton>(Parent, Owner, Name, L, T, W, 25);
    b->SetCaption(Caption);
    return b;
}

} // namespace

TkxRichTabDialog::TkxRichTabDialog(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"kxRichTabDialog");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(257);
    SetClientHeight(192);
    SetCaption(u"Tabs");
    GetFont()->SetName(u"MS Sans Serif");
    GetFont()->SetHeight(-11);

    GroupBox1 = Place<TGroupBox>(this, this, u"GroupBox1", 8, 8, 160, 177);
    GroupBox1->SetCaption(u"&Tab Stop Position");
    GroupBox1->SetTabOrder(0);
    Edit1 = Place<TEdit>(GroupBox1, this, u"Edit1", 8, 20, 142, 21);
    Edit1->OnEnter = [this](TObject* Sender) { Edit1Enter(Sender); };
    Edit1->OnExit = [this](TObject* Sender) { Edit1Exit(Sender); };
    Edit1->OnKeyPress = [this](TObject* Sender, Char& Key) { Edit1KeyPress(Sender, Key); };
    ListBox1 = Place<TListBox>(GroupBox1, this, u"ListBox1", 8, 43, 142, 97);
    // Several stops can be marked and removed with one click on Clear.
    ListBox1->SetMultiSelect(true);
    Button1 = PlaceButton(GroupBox1, this, u"Button1", 8, 146, 67, u"&Set");
    Button1->OnClick = [this](TObject* Sender) { SetButtonClick(Sender); };
    Button2 = PlaceButton(GroupBox1, this, u"Button2", 82, 146, 67, u"Cl&ear");
    Button2->OnClick = [this](TObject* Sender) { Button2Click(Sender); };

    OKButton = PlaceButton(this, this, u"OKButton", 175, 12, 75, u"&OK");
    OKButton->SetDefault(true);
    OKButton->SetModalResult(mrOk);
    OKButton->SetTabOrder(1);
    OKButton->OnClick = [this](TObject* Sender) { OKButtonClick(Sender); };
    Button3 = PlaceButton(this, this, u"Button3", 176, 44, 75, u"Cancel");
    Button3->SetCancel(true);
    Button3->SetModalResult(mrCancel);
    Button3->SetTabOrder(2);
    Button4 = PlaceButton(this, this, u"Button4", 176, 152, 75, u"Clear A&ll");
    Button4->SetTabOrder(3);
    Button4->OnClick = [this](TObject* Sender) { Button4Click(Sender); };
    SetActiveControl(Edit1);
    AfterConstruction();
}

// Replaces the constructor's captions with the localized ones. The hints depend on the edit's
// options, so richedit must be set before this is called.
void TkxRichTabDialog::ApplyIntl() {
    // At 120 dpi, for instance, the scalable font takes over from the constructor's MS Sans Serif.
    if (Screen && Screen->GetPixelsPerInch() > 96) GetFont()->SetName(u"Segoe UI");
    TkxRichEditTabDlg* t = kxInternational->GetRichEdit()->GetTabDialog();
    SetHelpContext(t->GetHelpContext());
    SetCaption(t->GetTabDlgCaption());
    GroupBox1->SetCaption(t->GetTabGroupBoxCaption());
    Button1->SetCaption(t->GetSetTabButtonCaption());
    Button2->SetCaption(t->GetClearTabButtonCaption());
    Button4->SetCaption(t->GetClearAllButtonCaption());
    OKButton->SetCaption(kxInternational->GetBtnOKCaption());
    Button3->SetCaption(kxInternational->GetBtnCancelCaption());
    if (richedit && richedit->GetEditorOptions().Contains(reoShowHints)) {
        const std::pair<TControl*, String> hints[] = {{Edit1, t->GetTabPositionEditHint()},
                                                      {ListBox1, t->GetListBoxHint()},
                                                      {Button1, t->GetSetButtonHint()},
                                                      {Button2, t->GetClearButtonHint()},
                                                      {Button4, t->GetClearAllButtonHint()}};
        for (const auto& [control, hint] : hints) {
            control->SetHint(hint);
            control->SetShowHint(true);
        }
    }
}

// Adds the edit's value as a stop. Empty, non-numeric or out-of-range input and duplicates return
// early and leave the edit's text as it was.
void TkxRichTabDialog::SetButtonClick(TObject*) {
    if (!richedit || Edit1->GetText().empty()) return;
    const String number = kxRichStripUnits(Edit1->GetText());
    // StrToFloat raises on bad text, so the value is tested first.
    if (number.empty() || !kxStrToFloat(number)) return;
    const Double value = StrToFloat(number);
    const Integer twips = richedit->UnitsToTwips(value);
    if (twips < 0 || twips > kMaxTwips) return;
    const String text = richedit->FormatUnitStr(value);
    TStrings* items = ListBox1->GetItems();
    // Duplicates are found by formatted text, so two values that format alike count as one stop.
    if (items->IndexOf(text) >= 0) return;
    // The new stop goes before the first larger one, or at the end. With 1440 and 4320 in the
    // list, 2880 stops at index 1 and is inserted there.
    Integer at = items->GetCount();
    for (Integer i = 0; i < items->GetCount(); ++i)
        if (kxRichUnitTextToTwips(richedit, items->Get(i)) > twips) {
            at = i;
            break;
        }
    items->Insert(at, text);
    Edit1->SetText(String());
}

void TkxRichTabDialog::Button2Click(TObject*) { ListBox1->DeleteSelected(); }

void TkxRichTabDialog::Button4Click(TObject*) { ListBox1->GetItems()->Clear(); }

// While the edit has the focus OK is not the default button, so Enter reaches Edit1KeyPress
// instead of closing the dialog.
void TkxRichTabDialog::Edit1Enter(TObject*) { OKButton->SetDefault(false); }

void TkxRichTabDialog::Edit1Exit(TObject*) { OKButton->SetDefault(true); }

void TkxRichTabDialog::Edit1KeyPress(TObject* Sender, Char& Key) {
    if (Key != Char(VK_RETURN)) return;
    // Clearing the key keeps the edit from handling Enter as well. With text, Enter adds a stop;
    // with an empty edit, it closes the dialog as OK would.
    Key = 0;
    if (!Edit1->GetText().empty()) SetButtonClick(Sender);
    else SetModalResult(mrOk);
}

void TkxRichTabDialog::OKButtonClick(TObject* Sender) {
    if (Edit1->GetText().empty() || !richedit) return;
    if (kxRichUnitValueValid(richedit, Edit1->GetText(), -kMaxTwips, kMaxTwips)) {
        SetButtonClick(Sender);
        return;
    }
    Edit1->SetFocus();
    // Undoes the button's mrOk, so the dialog stays open for the value to be corrected.
    SetModalResult(mrNone);
}

Boolean kxRichTabDlg(TkxCustomRichEdit* RichEdit) {
    if (!RichEdit) throw EInvalidOperation(u"The tab dialog needs a rich edit");
    auto form = std::make_unique<TkxRichTabDialog>(Application);
    TkxRichTabDialog* d = form.get();
    d->richedit = RichEdit;
    d->ApplyIntl();
    // The paragraph format is read from the window, so its handle must exist first.
    RichEdit->HandleNeeded();
    TkxParaFormat2 pf;
    RichEdit->GetParaFormat(pf);
    // The bound keeps the loop within rgxTabs whatever count comes back. The mask keeps the low 24
    // bits, the position, and drops the alignment and leader bits above: 0x010005A0 becomes 0x5A0,
    // or 1440 twips.
    for (Integer i = 0; i < std::min<Integer>(pf.cTabCount, MAX_TAB_STOPS); ++i)
        d->ListBox1->GetItems()->Add(RichEdit->FormatUnitStr(RichEdit->TwipsToUnits(pf.rgxTabs[i] & 0x00FFFFFF)));
    if (d->ShowModal() != mrOk) return false;
    std::vector<Integer> tabs;
    TStrings* items = d->ListBox1->GetItems();
    for (Integer i = 0; i < items->GetCount() && i < MAX_TAB_STOPS; ++i)
        tabs.push_back(kxRichUnitTextToTwips(RichEdit, items->Get(i)));
    // The option set names only the tabs, so the zeros passed for the other settings aren't meant
    // to be applied. An emptied list passes a count of 0.
    RichEdit->SetParaFormat(TkxRichEditParaOptions{rpoTabs}, String(), false, 0, 0, 0, Integer(tabs.size()),
                            tabs.data(), 0, 0, 0, 0);
    return true;
}

} // namespace velmora

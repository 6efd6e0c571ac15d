/*
 * Shows the common dialogs as ordinary forms. ShowCommonDialogForm picks a function by the
 * dialog's class; it fills a TDialogForm from the dialog's properties and, once the user accepts,
 * copies the fields back. The file, font, colour, print and setup forms are modal and live on the
 * stack of the function that runs them. Find and replace forms are modeless: the dialog owns them,
 * FindForms records them, and their button handlers do the work until CloseCommonDialogForm takes
 * them away.
 */
#include "platform/controls/dialogforms.h"

#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/graphics/color.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"

#include <algorithm>
#include <map>
#include <vector>

namespace velmora {

namespace {

constexpr Integer kWidth = 320;
constexpr Integer kPad = 8;
constexpr Integer kRow = 24;

// A dialog form laid out top to bottom: labelled fields, then a row of
// buttons at the right.
class TDialogForm : public TForm {
public:
    TDialogForm(TComponent* AOwner, const String& Caption) : TForm(AOwner) {
        SetBorderStyle(bsDialog);
        SetPosition(poScreenCenter);
        SetCaption(Caption);
        SetClientWidth(kWidth);
    }
    ~TDialogForm() override;

    TLabel* AddLabel(const String& Text) {
        auto* l = new TLabel(this);
        l->SetBounds(kPad, FY + 4, kWidth - 2 * kPad, kRow - 6);
        l->SetCaption(Text);
        l->SetParent(this);
        FY += kRow - 6;
        return l;
    }
    TEdit* AddEdit(const String& Label, const String& Text) {
        TLabel* l = AddLabel(Label);
        auto* e = new TEdit(this);
        l->SetFocusControl(e);
        e->SetBounds(kPad, FY + 2, kWidth - 2 * kPad, kRow - 2);
        e->SetText(Text);
        e->SetParent(this);
        FY += kRow + 2;
        if (!FFirst) FFirst = e;
        return e;
    }
    TCheckBox* AddCheck(const String& Caption, bool Checked) {
        auto* c = new TCheckBox(this);
        c->SetBounds(kPad, FY + 2, kWidth - 2 * kPad, kRow - 4);
        c->SetCaption(Caption);
        c->SetChecked(Checked);
        c->SetParent(this);
        FY += kRow;
        return c;
    }
    // Shows one to five rows of 16 pixels: three items make a box 54 high, seven stop at 86, and
    // an empty list still gets one row. An index out of range is not applied.
    TListBox* AddList(const String& Label, const std::vector<String>& Items, Integer Index) {
        AddLabel(Label);
        auto* l = new TListBox(this);
        const Integer rows = Integer(std::min<std::size_t>(Items.size(), 5));
        l->SetBounds(kPad, FY + 2, kWidth - 2 * kPad, std::max(rows, 1) * 16 + 6);
        l->SetParent(this);
        for (const String& s : Items)
            l->GetItems()->Add(s);
        if (Index >= 0 && Index < Integer(Items.size())) l->SetItemIndex(Index);
        FY += l->GetHeight() + 6;
        return l;
    }
    // The button gets its place and parent only in Finish, because its width depends on how many
    // there are.
    TButton* AddButton(const String& Caption, TModalResult Result) {
        auto* b = new TButton(this);
        b->SetCaption(Caption);
        b->SetModalResult(Result);
        FButtons.push_back(b);
        return b;
    }
    // Puts the buttons in their row and gives the form its height.
    void Finish() {
        // Call this last: a field added later would land on the button row, and a button added
        // later would get no parent. The minimum of 1 avoids a division by zero below.
        const Integer n = std::max<Integer>(Integer(FButtons.size()), 1);
        // The buttons share the 304 pixels between the margins, with gaps of 4, and are at most 80
        // wide: two get 80, the four of the replace form get 73.
        const Integer w = std::min<Integer>(80, (kWidth - 2 * kPad - 4 * (n - 1)) / n);
        // Starts one gap beyond the right margin, since the loop subtracts first. Going from the
        // last button to the first keeps them left to right in the order added: two of 80 land at
        // 232 and then 148.
        Integer x = kWidth - kPad + 4;
        const Integer y = FY + kPad;
        for (auto it = FButtons.rbegin(); it != FButtons.rend(); ++it) {
            x -= w + 4;
            (*it)->SetBounds(x, y, w, 25);
            (*it)->SetParent(this);
        }
        SetClientHeight(y + 25 + kPad);
        if (FFirst) SetActiveControl(FFirst);
    }
    // OK and Cancel, as the modal forms end.
    void OkCancel() {
        AddButton(SOKButton, mrOk)->SetDefault(true);
        AddButton(SCancelButton, mrCancel)->SetCancel(true);
        Finish();
    }
    // Any result other than mrOk counts as cancelled.
    bool Run() { return ShowModal() == mrOk; }

private:
    // Top of the next free row. Each Add method except AddButton moves it down, so fields must be
    // added in the order they appear. A first edit takes it from 8 to 26 for the label and to 52
    // for the box.
    Integer FY = kPad;
    // The first edit added, which Finish makes the active control; null on a form without edits.
    TWinControl* FFirst = nullptr;
    std::vector<TButton*> FButtons;
};

// Text that is not a number gives Default. The range is not checked here; callers do that where it
// matters.
Integer NumberIn(TEdit* E, Integer Default) {
    return StrToIntDef(E->GetText(), Default);
}

bool RunFileForm(TOpenDialog* D, HWND) {
    const bool save = dynamic_cast<TSaveDialog*>(D) != nullptr;
    TDialogForm f(nullptr, !D->GetTitle().empty() ? D->GetTitle()
                           : save                 ? String(u"Save As")
                                                  : String(u"Open"));
    // Without a file name the field starts with the initial folder, ready for a name to be typed
    // after it.
    String shown = D->GetFileName();
    if (shown.empty() && !D->GetInitialDir().empty())
        shown = IncludeTrailingPathDelimiter(D->GetInitialDir());
    TEdit* name = f.AddEdit(u"File name:", shown);
    TListBox* types = nullptr;
    const auto filters = D->FilterPairs();
    if (!filters.empty()) {
        std::vector<String> names;
        for (const auto& p : filters)
            names.push_back(p.first);
        // FilterIndex counts from 1 and the list from 0, hence the shift here and the opposite one
        // when the choice is stored. An index of 0 becomes -1 and selects nothing.
        types = f.AddList(u"Files of type:", names, D->GetFilterIndex() - 1);
    }
    f.OkCancel();
    if (!f.Run()) return false;
    String file = name->GetText();
    // A name that does not begin with a slash is taken relative to InitialDir: with /home/docs and
    // the default extension txt, notes becomes /home/docs/notes.txt. An empty name stays empty.
    if (!file.empty() && file[0] != u'/' && !D->GetInitialDir().empty())
        file = IncludeTrailingPathDelimiter(D->GetInitialDir()) + file;
    // A name without extension takes the default one.
    if (!file.empty() && !D->GetDefaultExt().empty() && ExtractFileExt(file).empty())
        file += u"." + D->GetDefaultExt();
    D->SetFileName(file);
    if (types && types->GetItemIndex() >= 0) D->SetFilterIndex(types->GetItemIndex() + 1);
    return true;
}

bool RunFontForm(TFontDialog* D, HWND) {
    TDialogForm f(nullptr, u"Font");
    TFont* font = D->GetFont();
    TEdit* face = f.AddEdit(u"Font:", font->GetName());
    TEdit* size = f.AddEdit(u"Size:", IntToStr(font->GetSize()));
    // The style at the start. Where the form has no underline or strikeout box, take falls back on
    // it, so those effects are kept.
    const TFontStyles st = font->GetStyle();
    TCheckBox* bold = f.AddCheck(u"Bold", st.Contains(fsBold));
    TCheckBox* italic = f.AddCheck(u"Italic", st.Contains(fsItalic));
    TCheckBox* under =
        D->GetOptions().Contains(fdEffects) ? f.AddCheck(u"Underline", st.Contains(fsUnderline)) : nullptr;
    TCheckBox* strike =
        D->GetOptions().Contains(fdEffects) ? f.AddCheck(u"Strikeout", st.Contains(fsStrikeOut)) : nullptr;
    // Writes the fields straight into the dialog's font, for Apply as well as OK. An empty name or
    // a size not above zero leaves that part of the font alone.
    auto take = [&] {
        if (!face->GetText().empty()) font->SetName(face->GetText());
        const Integer s = NumberIn(size, font->GetSize());
        if (s > 0) font->SetSize(s);
        TFontStyles ns;
        if (bold->GetChecked()) ns.Include(fsBold);
        if (italic->GetChecked()) ns.Include(fsItalic);
        if (under ? under->GetChecked() : st.Contains(fsUnderline)) ns.Include(fsUnderline);
        if (strike ? strike->GetChecked() : st.Contains(fsStrikeOut)) ns.Include(fsStrikeOut);
        font->SetStyle(ns);
    };
    // mrNone keeps the form open after a click. Capturing by reference works because the form runs
    // modally inside this function, so the locals outlive every click.
    if (D->GetOptions().Contains(fdApplyButton))
        f.AddButton(u"Apply", mrNone)->OnClick = [&](TObject*) {
            take();
            D->ClickApply();
        };
    f.OkCancel();
    // Cancel leaves the font as it was, also after Apply.
    TFont before;
    before.Assign(font);
    if (!f.Run()) {
        font->Assign(&before);
        return false;
    }
    take();
    return true;
}

bool RunColorForm(TColorDialog* D, HWND) {
    TDialogForm f(nullptr, u"Color");
    TEdit* colour = f.AddEdit(u"Color (a name such as clRed, or $BBGGRR):", ColorToString(D->GetColor()));
    f.OkCancel();
    // Shows the same form again until its text gives a colour or the user cancels.
    for (;;) {
        if (!f.Run()) return false;
        TColor c = clNone;
        // A colour name is tried first, then StringToColor, which raises on text it cannot read;
        // the field then goes back to the dialog's current colour.
        if (IdentToColor(colour->GetText(), c)) {
            D->SetColor(c);
            return true;
        }
        try {
            D->SetColor(StringToColor(colour->GetText()));
            return true;
        } catch (const Exception&) {
            // Not a colour: the form asks again.
            colour->SetText(ColorToString(D->GetColor()));
        }
    }
}

bool RunPrintForm(TPrintDialog* D, HWND) {
    TDialogForm f(nullptr, u"Print");
    TEdit* copies = f.AddEdit(u"Number of copies:", IntToStr(std::max(D->GetCopies(), 1)));
    // Holds only the ranges the options allow, so positions vary: Pages is at 2 with poSelection
    // and at 1 without. The code therefore matches entries by their text, both when selecting and
    // when reading back.
    std::vector<String> ranges{u"All pages"};
    if (D->GetOptions().Contains(poSelection)) ranges.push_back(u"Selection");
    if (D->GetOptions().Contains(poPageNums)) ranges.push_back(u"Pages");
    auto indexOf = [&](const String& s) {
        for (std::size_t i = 0; i < ranges.size(); ++i)
            if (ranges[i] == s) return Integer(i);
        // A range the options do not offer falls back to the first entry, All pages.
        return 0;
    };
    const Integer current = D->GetPrintRange() == prSelection  ? indexOf(u"Selection")
                            : D->GetPrintRange() == prPageNums ? indexOf(u"Pages")
                                                               : 0;
    TListBox* range = f.AddList(u"Print range:", ranges, current);
    TEdit* from =
        D->GetOptions().Contains(poPageNums) ? f.AddEdit(u"From page:", IntToStr(D->GetFromPage())) : nullptr;
    TEdit* to =
        D->GetOptions().Contains(poPageNums) ? f.AddEdit(u"To page:", IntToStr(D->GetToPage())) : nullptr;
    TCheckBox* collate = f.AddCheck(u"Collate", D->GetCollate());
    TCheckBox* toFile =
        D->GetOptions().Contains(poPrintToFile) ? f.AddCheck(u"Print to file", D->GetPrintToFile()) : nullptr;
    f.OkCancel();
    if (!f.Run()) return false;
    // Text that is no number, zero and negative values all become one copy.
    D->SetCopies(std::max(NumberIn(copies, 1), 1));
    const Integer r = range->GetItemIndex();
    // With nothing selected the index is out of range and All pages is used.
    const String picked =
        r >= 0 && r < Integer(ranges.size()) ? ranges[std::size_t(r)] : String(u"All pages");
    D->SetPrintRange(picked == u"Selection" ? prSelection : picked == u"Pages" ? prPageNums : prAllPages);
    // Without poPageNums there are no page fields, and the dialog keeps its page numbers.
    if (from) D->SetFromPage(NumberIn(from, D->GetFromPage()));
    if (to) D->SetToPage(NumberIn(to, D->GetToPage()));
    D->SetCollate(collate->GetChecked());
    if (toFile) D->SetPrintToFile(toFile->GetChecked());
    return true;
}

bool RunPageSetupForm(TPageSetupDialog* D, HWND) {
    TDialogForm f(nullptr, u"Page Setup");
    // When margins are disabled the four pointers stay null, and this same flag keeps them from
    // being read after the form closes.
    const bool margins = !D->GetOptions().Contains(psoDisableMargins);
    TEdit* left = margins ? f.AddEdit(u"Left margin:", IntToStr(D->GetMarginLeft())) : nullptr;
    TEdit* top = margins ? f.AddEdit(u"Top margin:", IntToStr(D->GetMarginTop())) : nullptr;
    TEdit* right = margins ? f.AddEdit(u"Right margin:", IntToStr(D->GetMarginRight())) : nullptr;
    TEdit* bottom = margins ? f.AddEdit(u"Bottom margin:", IntToStr(D->GetMarginBottom())) : nullptr;
    f.OkCancel();
    if (!f.Run()) return false;
    if (margins) {
        // Text that is not a number keeps the old margin; a negative one becomes 0.
        D->SetMarginLeft(std::max(NumberIn(left, D->GetMarginLeft()), 0));
        D->SetMarginTop(std::max(NumberIn(top, D->GetMarginTop()), 0));
        D->SetMarginRight(std::max(NumberIn(right, D->GetMarginRight()), 0));
        D->SetMarginBottom(std::max(NumberIn(bottom, D->GetMarginBottom()), 0));
    }
    return true;
}

bool RunPrinterSetupForm(TCommonDialog*, HWND) {
    TDialogForm f(nullptr, u"Print Setup");
    // There is nothing to choose, so the answer is just whether OK was pressed.
    f.AddLabel(u"Printer: PDF file");
    f.OkCancel();
    return f.Run();
}

// ---- find and replace: modeless forms, one per showing dialog

std::map<TCommonDialog*, TDialogForm*>& FindForms() {
    // The form showing for each find or replace dialog. The map does not own the forms:
    // CloseCommonDialogForm removes an entry, or the form's destructor does if the form goes
    // first.
    static std::map<TCommonDialog*, TDialogForm*> forms;
    return forms;
}

// Defined here because it needs FindForms. Without it, a form freed along with its dialog would
// leave a dangling pointer in the map. Modal forms pass through too and find no entry.
TDialogForm::~TDialogForm() {
    auto& forms = FindForms();
    for (auto it = forms.begin(); it != forms.end();)
        it = it->second == this ? forms.erase(it) : std::next(it);
}

// Returns with the form still showing. The handlers run after this function has ended, so they
// capture the pointers by value; references to its locals would dangle.
bool ShowFindForm(TFindDialog* D, HWND) {
    auto* replace = dynamic_cast<TReplaceDialog*>(D);
    // Owned by the dialog, so it goes with it at the latest.
    auto* f = new TDialogForm(D, replace ? u"Replace" : u"Find");
    TEdit* what = f->AddEdit(u"Find what:", D->GetFindText());
    TEdit* with = replace ? f->AddEdit(u"Replace with:", replace->GetReplaceText()) : nullptr;
    const TFindOptions o = D->GetOptions();
    // A hide option leaves the pointer null, and take then keeps that search option as it was; a
    // disable option still shows the box, but greyed. A replace form has no direction box.
    TCheckBox* matchCase =
        o.Contains(frHideMatchCase) ? nullptr : f->AddCheck(u"Match case", o.Contains(frMatchCase));
    TCheckBox* whole = o.Contains(frHideWholeWord)
                           ? nullptr
                           : f->AddCheck(u"Match whole word only", o.Contains(frWholeWord));
    TCheckBox* down =
        replace || o.Contains(frHideUpDown) ? nullptr : f->AddCheck(u"Search down", o.Contains(frDown));
    if (matchCase && o.Contains(frDisableMatchCase)) matchCase->SetEnabled(false);
    if (whole && o.Contains(frDisableWholeWord)) whole->SetEnabled(false);
    if (down && o.Contains(frDisableUpDown)) down->SetEnabled(false);
    // The form's fields go into the dialog before each button's operation.
    auto take = [=] {
        D->SetFindText(what->GetText());
        if (with) replace->SetReplaceText(with->GetText());
        // Read afresh rather than taken from the copy made at the start, so option changes made
        // while the form is open are not lost.
        TFindOptions n = D->GetOptions();
        auto set = [&n](TCheckBox* c, TFindOption opt) {
            if (!c) return;
            if (c->GetChecked())
                n.Include(opt);
            else
                n.Exclude(opt);
        };
        set(matchCase, frMatchCase);
        set(whole, frWholeWord);
        set(down, frDown);
        D->SetOptions(n);
    };
    TButton* next = f->AddButton(u"Find Next", mrNone);
    next->SetDefault(true);
    next->OnClick = [=](TObject*) {
        take();
        D->ClickFindNext();
    };
    if (replace) {
        f->AddButton(u"Replace", mrNone)->OnClick = [=](TObject*) {
            take();
            replace->ClickReplace();
        };
        f->AddButton(u"Replace All", mrNone)->OnClick = [=](TObject*) {
            take();
            replace->ClickReplaceAll();
        };
    }
    TButton* cancel = f->AddButton(SCancelButton, mrNone);
    cancel->SetCancel(true);
    cancel->OnClick = [D](TObject*) { D->CloseDialog(); };
    // The window's close box closes the dialog too.
    f->OnClose = [D](TObject*, TCloseAction& Action) {
        Action = caHide;
        // The check keeps a dialog that has already ended from being closed a second time.
        if (D->GetShowing()) D->CloseDialog();
    };
    f->Finish();
    // Both must be zero or more to place the form; otherwise it stays centred on the screen. The
    // position mode changes first, since centring would override the coordinates.
    if (D->GetLeft() >= 0 && D->GetTop() >= 0) {
        f->SetPosition(poDesigned);
        f->SetLeft(D->GetLeft());
        f->SetTop(D->GetTop());
    }
    // Recorded before Show, so that a close arriving while the form comes up can find it.
    FindForms()[D] = f;
    f->Show();
    return true;
}

} // namespace

// Save dialogs go through the open branch and replace dialogs through the find branch, where a
// further cast tells them apart. For a modal form true means accepted; for find and replace it
// means only that the form is up. False stands for a cancelled form and also for a class with no
// form here.
bool ShowCommonDialogForm(TCommonDialog* Dialog, HWND ParentWnd) {
    if (auto* d = dynamic_cast<TFindDialog*>(Dialog)) return ShowFindForm(d, ParentWnd);
    if (auto* d = dynamic_cast<TOpenDialog*>(Dialog)) return RunFileForm(d, ParentWnd);
    if (auto* d = dynamic_cast<TFontDialog*>(Dialog)) return RunFontForm(d, ParentWnd);
    if (auto* d = dynamic_cast<TColorDialog*>(Dialog)) return RunColorForm(d, ParentWnd);
    if (auto* d = dynamic_cast<TPrintDialog*>(Dialog)) return RunPrintForm(d, ParentWnd);
    if (auto* d = dynamic_cast<TPageSetupDialog*>(Dialog)) return RunPageSetupForm(d, ParentWnd);
    if (dynamic_cast<TPrinterSetupDialog*>(Dialog)) return RunPrinterSetupForm(Dialog, ParentWnd);
    return false;
}

void CloseCommonDialogForm(TCommonDialog* Dialog) {
    auto it = FindForms().find(Dialog);
    if (it == FindForms().end()) return;
    TDialogForm* f = it->second;
    // Removed before hiding, so a nested call for the same dialog finds no entry and returns.
    FindForms().erase(it);
    // Possibly from one of the form's own buttons: freed once that is done.
    f->Hide();
    f->Release();
}

} // namespace velmora

/*
 * Lets the user edit the alignment, indents and spacing of a rich edit's selected paragraphs in a
 * modal dialog. kxRichEditParagraphDlg is the way in: it builds the form, hands it the rich edit,
 * shows the current format as unit texts and, after OK, turns the texts back into twips and
 * applies them. RichEdit must be set before ApplyIntl, and ApplyIntl must run before a list entry
 * is selected, because it clears and refills the lists. While the form is up, the line spacing
 * rule and its value field steer each other, and OKClick holds the form open on a bad value.
 */
#include "richedit/kxrchdlg.h"

#include "richedit/kxriched.h"

#include "edits/kxdbcomb.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxsystem.h"
#include "platform/controls/bevel.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/menus.h"
#include "platform/controls/panels.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/application.h"
#include "platform/windows/screen.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// An inch has 1440 twips, so 22 * 1440 = 31680. OKClick accepts this distance on both sides of
// zero, which is what lets an indent be negative.
constexpr Integer kMaxTwips = 31680; // 22 inches either way

// Creates a windowed or graphic control of type C. Owner frees it, Parent shows it, so the pointer
// returned is only borrowed and must not be deleted. Bounds are in the parent's client
// coordinates.
template <class C>
C* Place(TWinControl* Parent, TComponent* Owner, const Char* Name, Integer L, Integer T, Integer W, Integer H) {
    auto* c = new C(Owner);
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetBounds(L, T, W, H);
    return c;
}

// Labels get a position but no size. Passing Focus ties the label to a field, so that the letter
// after & in the caption moves the focus there; the group headings pass none.
TLabel* PlaceLabel(TWinControl* Parent, TComponent* Owner, const Char* Name, Integer L, Integer T,
                   const Char* Caption, TWinControl* Focus = nullptr) {
    auto* l = new TLabel(Owner);
    l->SetName(Name);
    l->SetParent(Parent);
    l->SetLeft(L);
    l->SetTop(T);
    l->SetCaption(Caption);
    if (Focus) l->SetFocusControl(Focus);
    return l;
}

// The order is a contract: the index is the paragraph format's line spacing rule, read and written
// as a number. Rules 0 to 2 need no value, 3 and 4 take a measure, and 5 takes a count of lines.
const Char* const kSpacingRules[] = {u"Single", u"1.5 Lines", u"Double", u"At least", u"Exactly", u"Multiple"};

// Falls back to 96, the resolution the form's coordinates are laid out for, when there is no
// Screen object.
Integer ScreenPPI() { return Screen ? Screen->GetPixelsPerInch() : 96; }

} // namespace

// Works from the end and stops at the first character outside the set, so "2.5 cm" loses m, c and
// the blank and becomes "2.5". A text of nothing but units, such as "cm", becomes empty;
// characters in front are kept, a leading blank included.
String kxRichStripUnits(const String& Text) {
    String s = Text;
    while (!s.empty() && String(u"' cmCM").find(s.back()) != String::npos) s.pop_back();
    return s;
}

// An empty field passes, matching kxRichUnitTextToTwips, which reads it as 0. Text that is no
// number fails before StrToFloat is reached, so the conversion does not raise. The limits are
// inclusive and compared as Double, before any rounding to whole twips: in inches, 22 gives 31680
// and still passes against kMaxTwips, 22.1 does not.
Boolean kxRichUnitValueValid(TkxCustomRichEdit* RichEdit, const String& Text, Integer Min, Integer Max) {
    const String s = kxRichStripUnits(Text);
    if (s.empty()) return true;
    if (!kxStrToFloat(s)) return false;
    const Double twips = RichEdit->UnitsToTwips(StrToFloat(s));
    return twips >= Min && twips <= Max;
}

Integer kxRichUnitTextToTwips(TkxCustomRichEdit* RichEdit, const String& Text) {
    // an empty field means no indent or spacing
    if (kxRichStripUnits(Text).empty()) return 0;
    // Only the test for empty uses the stripped text; the conversion gets the text as typed, units
    // included. Callers are expected to have checked it with kxRichUnitValueValid first.
    return RichEdit->UnitStrToTwips(Text);
}

// ---------------------------------------------------------------- the form

TkxRichParagraphDialog::TkxRichParagraphDialog(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"kxRichParagraphDialog");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(331);
    SetClientHeight(229);
    SetCaption(u"Paragraph");
    GetFont()->SetName(u"MS Sans Serif");
    GetFont()->SetHeight(-11);

    Panel1 = Place<TPanel>(this, this, u"Panel1", 6, 8, 321, 185);
    Panel1->SetBevelInner(bvRaised);
    Panel1->SetBevelOuter(bvLowered);
    Panel1->SetCaption(u"");
    Panel1->SetTabOrder(0);

    AlignmentCombo = Place<TkxDBComboBox>(Panel1, this, u"AlignmentCombo", 72, 9, 89, 21);
    AlignmentCombo->SetStyle(csDropDownList);
    // Left unsorted so that the entries stay in the order they are added, left, centre, right,
    // whatever the language.
    AlignmentCombo->SetSorted(false);
    AlignmentCombo->SetMapList(false);
    for (const Char* item : {u"Left", u"Center", u"Right"}) AlignmentCombo->GetItems()->Add(item);
    AlignmentLabel = PlaceLabel(Panel1, this, u"AlignmentLabel", 8, 12, u"Ali&gnment", AlignmentCombo);

    GroupBox1 = PlaceLabel(Panel1, this, u"GroupBox1", 7, 41, u"Indentation");
    Bevel1 = Place<TBevel>(Panel1, this, u"Bevel1", 68, 48, 250, 2);
    Bevel1->SetShape(bsTopLine);
    LeftEdit = Place<TEdit>(Panel1, this, u"LeftEdit", 72, 59, 65, 21);
    LeftLabel = PlaceLabel(Panel1, this, u"LeftLabel", 19, 62, u"&Left:", LeftEdit);
    RightEdit = Place<TEdit>(Panel1, this, u"RightEdit", 192, 59, 65, 21);
    RightLabel = PlaceLabel(Panel1, this, u"RightLabel", 157, 62, u"&Right:", RightEdit);
    RightLabel->SetAlignment(taRightJustify);
    FirstLineEdit = Place<TEdit>(Panel1, this, u"FirstLineEdit", 72, 85, 65, 21);
    FirstLineLabel = PlaceLabel(Panel1, this, u"FirstLineLabel", 19, 88, u"First line:", FirstLineEdit);

    SpacingGroup = PlaceLabel(Panel1, this, u"SpacingGroup", 7, 111, u"Spacing");
    Bevel2 = Place<TBevel>(Panel1, this, u"Bevel2", 54, 118, 263, 2);
    Bevel2->SetShape(bsTopLine);
    BeforeParagraphEdit = Place<TEdit>(Panel1, this, u"BeforeParagraphEdit", 72, 127, 57, 21);
    BeforeParagraphLabel =
        PlaceLabel(Panel1, this, u"BeforeParagraphLabel", 19, 130, u"&Before:", BeforeParagraphEdit);
    AfterParagraphEdit = Place<TEdit>(Panel1, this, u"AfterParagraphEdit", 72, 153, 57, 21);
    AfterParagraphLabel = PlaceLabel(Panel1, this, u"AfterParagraphLabel", 19, 156, u"Aft&er:", AfterParagraphEdit);
    LineSpacingComboBox = Place<TComboBox>(Panel1, this, u"LineSpacingComboBox", 152, 154, 81, 21);
    LineSpacingComboBox->SetStyle(csDropDownList);
    for (const Char* rule : kSpacingRules) LineSpacingComboBox->GetItems()->Add(rule);
    // Both events lead to the same handler. If one pick raises both, the second run only writes
    // the same default value again.
    LineSpacingComboBox->OnChange = [this](TObject* Sender) { LineSpacingComboBoxChange(Sender); };
    LineSpacingComboBox->OnClick = [this](TObject* Sender) { LineSpacingComboBoxClick(Sender); };
    WithinParagraphLabel =
        PlaceLabel(Panel1, this, u"WithinParagraphLabel", 153, 138, u"Li&ne spacing:", LineSpacingComboBox);
    WithinParagraphEdit = Place<TEdit>(Panel1, this, u"WithinParagraphEdit", 243, 153, 65, 21);
    WithinParagraphEdit->OnKeyPress = [this](TObject* Sender, Char& Key) { WithinParagraphEditKeyPress(Sender, Key); };
    WithinParagraphAt = PlaceLabel(Panel1, this, u"WithinParagraphAt", 243, 138, u"&At", WithinParagraphEdit);

    // Tab order is counted inside Panel1, separately from the panel and the two buttons, which
    // take 0, 1 and 2 on the form itself. A new field has to be put into this list at its place in
    // the reading order.
    Integer order = 0;
    for (TWinControl* c : std::initializer_list<TWinControl*>{AlignmentCombo, LeftEdit, RightEdit, FirstLineEdit,
                                                              BeforeParagraphEdit, AfterParagraphEdit,
                                                              LineSpacingComboBox, WithinParagraphEdit})
        c->SetTabOrder(order++);

    OKBtn = Place<TButton>(this, this, u"OKBtn", 166, 200, 75, 25);
    OKBtn->SetCaption(u"&OK");
    OKBtn->SetDefault(true);
    // The button's result asks to close the form; OKClick takes that back with mrNone when a value
    // does not pass.
    OKBtn->SetModalResult(mrOk);
    // Anchored right, so both buttons follow the edge when ApplyIntl widens the form for longer
    // labels.
    OKBtn->SetAnchors(TAnchors{akTop, akRight});
    OKBtn->SetTabOrder(1);
    OKBtn->OnClick = [this](TObject* Sender) { OKClick(Sender); };
    CancelBtn = Place<TButton>(this, this, u"CancelBtn", 248, 200, 75, 25);
    CancelBtn->SetCaption(u"Cancel");
    CancelBtn->SetCancel(true);
    CancelBtn->SetModalResult(mrCancel);
    CancelBtn->SetAnchors(TAnchors{akTop, akRight});
    CancelBtn->SetTabOrder(2);
    SetActiveControl(AlignmentCombo);
    // Assigned before AfterConstruction, the point at which a form of this kind raises OnCreate.
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    AfterConstruction();
}

void TkxRichParagraphDialog::FormCreate(TObject*) {}

// Replaces the constructor's English texts and needs RichEdit for the options; without one it goes
// on with a default option set. Call it once per form and before any selection is made, since both
// lists are emptied here.
void TkxRichParagraphDialog::ApplyIntl() {
    if (ScreenPPI() > 96) GetFont()->SetName(u"Segoe UI");
    TkxRichEditParagraphDlg* t = kxInternational->GetRichEdit()->GetParagraphDialog();
    SetHelpContext(t->GetHelpContext());
    SetCaption(t->GetParagraphDlgCaption());
    GroupBox1->SetCaption(t->GetIndentationGroupBoxCaption());
    LeftLabel->SetCaption(t->GetLeftEditCaption());
    RightLabel->SetCaption(t->GetRightEditCaption());
    FirstLineLabel->SetCaption(t->GetFirstLineEditCaption());
    AlignmentLabel->SetCaption(t->GetAlignmentCaption());
    SpacingGroup->SetCaption(t->GetSpacingGroupCaption());
    BeforeParagraphLabel->SetCaption(t->GetBeforeParagraphCaption());
    AfterParagraphLabel->SetCaption(t->GetAfterParagraphCaption());
    WithinParagraphLabel->SetCaption(t->GetWithinParagraphCaption());
    WithinParagraphAt->SetCaption(t->GetWithinParagraphAtCaption());
    OKBtn->SetCaption(kxInternational->GetBtnOKCaption());
    CancelBtn->SetCaption(kxInternational->GetBtnCancelCaption());
    const TkxRichEditOptions options = RichEdit ? RichEdit->GetEditorOptions() : TkxRichEditOptions();
    if (options.Contains(reoShowHints)) {
        const std::pair<TControl*, String> hints[] = {{LeftEdit, t->GetLeftEditHint()},
                                                      {RightEdit, t->GetRightEditHint()},
                                                      {FirstLineEdit, t->GetFirstLineEditHint()},
                                                      {AlignmentCombo, t->GetAlignmentHint()}};
        for (const auto& [control, hint] : hints) {
            control->SetHint(hint);
            control->SetShowHint(true);
        }
    }
    TStrings* align = AlignmentCombo->GetItems();
    align->Clear();
    align->Add(t->GetAlignLeft());
    align->Add(t->GetAlignCenter());
    align->Add(t->GetAlignRight());
    // Justify is the fourth entry and is offered only when the editor's options ask for it. The
    // choice is later passed on as text, not as an index, so the list's length does not shift the
    // others.
    if (options.Contains(reoShowJustifyButton)) align->Add(t->GetAlignJustify());
    const String rules[] = {t->GetSpacingSingle(),  t->GetSpacing1_5(),     t->GetSpacingDouble(),
                            t->GetSpacingAtLeast(), t->GetSpacingExactly(), t->GetSpacingMultiple()};
    TStrings* spacing = LineSpacingComboBox->GetItems();
    spacing->Clear();
    // A rule without a global text keeps its English name, so the list has six entries in every
    // language and the index stays equal to the rule number.
    for (Integer i = 0; i < 6; ++i) spacing->Add(rules[i].empty() ? String(kSpacingRules[i]) : rules[i]);

    // longer texts: labels centred on their controls, the spacing column
    // moved right as far as its labels need
    const std::pair<TLabel*, TControl*> beside[] = {
        {AlignmentLabel, AlignmentCombo},      {LeftLabel, LeftEdit},
        {RightLabel, RightEdit},               {FirstLineLabel, FirstLineEdit},
        {BeforeParagraphLabel, BeforeParagraphEdit}, {AfterParagraphLabel, AfterParagraphEdit}};
    // Half the difference in height goes above the label: a field at top 59 with height 21 and a
    // label 13 high gives 59 + (21 - 13) / 2 = 63.
    for (const auto& [label, control] : beside)
        label->SetTop(control->GetTop() + (control->GetHeight() - label->GetHeight()) / 2);
    // The canvas measures with its own font, so it is given the form's font first; hotkey marks
    // are stripped because & is not drawn as a character.
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    const Integer widest = std::max(canvas->TextWidth(StripHotkey(BeforeParagraphLabel->GetCaption())),
                                    canvas->TextWidth(StripHotkey(AfterParagraphLabel->GetCaption())));
    const Integer needed = widest + kxAdjustPixels(2, 96) + BeforeParagraphLabel->GetLeft();
    // The column moves only to the right and only when a label would reach the field. With labels
    // starting at 19, the widest 60 and a gap of 2, needed is 81; the fields at 72 move by 9 and
    // the form grows by the same 9. Shorter texts leave the layout alone.
    if (BeforeParagraphEdit->GetLeft() < needed) {
        const Integer delta = needed - BeforeParagraphEdit->GetLeft();
        for (TControl* c : std::initializer_list<TControl*>{BeforeParagraphEdit, AfterParagraphEdit,
                                                            WithinParagraphLabel, LineSpacingComboBox,
                                                            WithinParagraphAt, WithinParagraphEdit})
            c->SetLeft(c->GetLeft() + delta);
        SetWidth(GetWidth() + delta);
    }
}

// The fields are tested in this fixed order and the first failure ends the check, so one press of
// OK reports one field. Nothing is written to the rich edit here; that happens after ShowModal has
// returned mrOk.
void TkxRichParagraphDialog::OKClick(TObject*) {
    if (!RichEdit) return;
    for (TEdit* e : {LeftEdit, FirstLineEdit, RightEdit, BeforeParagraphEdit, AfterParagraphEdit}) {
        if (!kxRichUnitValueValid(RichEdit, e->GetText(), -kMaxTwips, kMaxTwips)) {
            e->SetFocus();
            SetModalResult(mrNone);
            return;
        }
    }
    const String at = WithinParagraphEdit->GetText();
    if (!at.empty() && !kxRichUnitValueValid(RichEdit, at, -kMaxTwips, kMaxTwips)) {
        WithinParagraphEdit->SetFocus();
        SetModalResult(mrNone);
    }
}

void TkxRichParagraphDialog::LineSpacingComboBoxChange(TObject*) {
    // Each change of rule starts from an empty value. Otherwise a measure left over from rule 3 or
    // 4 would be read as a number of lines under rule 5.
    WithinParagraphEdit->SetText(String());
    const Integer rule = LineSpacingComboBox->GetItemIndex();
    if (rule == 3 || rule == 4) {
        // a sixth of an inch, or the same in centimetres
        Double units = 1.0 / 6;
        if (RichEdit && RichEdit->GetMeasurementUnits() == muCentimeters) units *= 2.537;
        // Cut to two decimals, not rounded: a sixth of an inch, 0.1666, becomes 0.16, and in
        // centimetres 0.4228 becomes 0.42.
        units = std::trunc(units * 100) / 100;
        WithinParagraphEdit->SetText(RichEdit ? RichEdit->FormatUnitStr(units) : FloatToStr(units));
    } else if (rule == 5) {
        // Under rule 5 the field counts lines, so the start value is a single line, without a
        // unit.
        WithinParagraphEdit->SetText(u"1");
    }
}

void TkxRichParagraphDialog::LineSpacingComboBoxClick(TObject* Sender) { LineSpacingComboBoxChange(Sender); }

// Key is left as it is, so the typed character still reaches the field after the rule has changed.
// An index of -1, no rule chosen, is not touched, nor are rules 3 to 5, which take a value
// already.
void TkxRichParagraphDialog::WithinParagraphEditKeyPress(TObject*, Char&) {
    // a value typed for a fixed rule means a multiple of lines
    if (LineSpacingComboBox->GetItemIndex() >= 0 && LineSpacingComboBox->GetItemIndex() <= 2)
        LineSpacingComboBox->SetItemIndex(5);
}

// ---------------------------------------------------------------- the entry

Boolean kxRichEditParagraphDlg(TkxCustomRichEdit* RichEdit) {
    if (!RichEdit) throw EInvalidOperation(u"The paragraph dialog needs a rich edit");
    // The unique_ptr frees the form on every way out, exceptions included; d is only a shorter
    // name for it.
    std::unique_ptr<TkxRichParagraphDialog> form = std::make_unique<TkxRichParagraphDialog>(Application);
    TkxRichParagraphDialog* d = form.get();
    d->RichEdit = RichEdit;
    d->ApplyIntl();
    TkxRichEditParagraphDlg* t = kxInternational->GetRichEdit()->GetParagraphDialog();
    // The window handle is made before the first query of the paragraph format and of the
    // control's version.
    RichEdit->HandleNeeded();

    Integer offset = 0, right = 0, start = 0;
    // start is the first line's indent and offset is how far the following lines lie from it. The
    // dialog shows it the other way round, Left for the following lines and First line relative to
    // them: start 360 and offset 360 appear as Left 720 and First line -360.
    RichEdit->GetParaIndent(offset, right, start);
    auto shown = [RichEdit](Integer Twips) { return RichEdit->RoundedFormatUnitStr(RichEdit->TwipsToUnits(Twips), 0); };
    d->LeftEdit->SetText(shown(start + offset));
    d->FirstLineEdit->SetText(shown(-offset));
    d->RightEdit->SetText(shown(right));

    TkxParaFormat2 pf;
    RichEdit->GetParaFormat(pf);
    // Spacing before, after and between lines belongs to the second version of the paragraph
    // format, so a version 1 control gets these fields disabled further down.
    const Boolean extended = RichEdit->GetRichEditVersion() > 1;
    if (extended) {
        auto spacing = [RichEdit](Integer Twips) {
            return RichEdit->RoundedFormatUnitStr(RichEdit->TwipsToUnits(Twips), 100);
        };
        d->BeforeParagraphEdit->SetText(spacing(pf.dySpaceBefore));
        d->AfterParagraphEdit->SetText(spacing(pf.dySpaceAfter));
        // Clamped so that an unexpected rule still selects an existing entry of the list.
        const Integer rule = std::clamp<Integer>(pf.bLineSpacingRule, 0, 5);
        // The rule is selected before the value is filled in, because LineSpacingComboBoxChange
        // empties that field.
        d->LineSpacingComboBox->SetItemIndex(rule);
        // Under rule 5 the format stores twentieths of a line, so 30 is shown as 1.5; rules 3 and
        // 4 store twips and are shown in the rich edit's units.
        if (rule == 5) d->WithinParagraphEdit->SetText(FloatToStr(pf.dyLineSpacing / 20.0));
        else if (rule >= 3) d->WithinParagraphEdit->SetText(spacing(pf.dyLineSpacing));
        else d->WithinParagraphEdit->SetText(String());
    }
    switch (pf.wAlignment) {
    case PFA_JUSTIFY: d->AlignmentCombo->SetText(t->GetAlignJustify()); break;
    case PFA_RIGHT: d->AlignmentCombo->SetText(t->GetAlignRight()); break;
    case PFA_CENTER: d->AlignmentCombo->SetText(t->GetAlignCenter()); break;
    default: d->AlignmentCombo->SetText(t->GetAlignLeft()); break;
    }
    if (!extended) {
        for (TEdit* e : {d->BeforeParagraphEdit, d->AfterParagraphEdit}) {
            e->SetText(u"0");
            e->SetEnabled(false);
        }
        d->WithinParagraphEdit->SetText(String());
        d->WithinParagraphEdit->SetEnabled(false);
        d->LineSpacingComboBox->SetItemIndex(0);
        d->LineSpacingComboBox->SetEnabled(false);
    }

    if (d->ShowModal() != mrOk) return false;
    const Integer first = kxRichUnitTextToTwips(RichEdit, d->FirstLineEdit->GetText());
    const Integer left = kxRichUnitTextToTwips(RichEdit, d->LeftEdit->GetText());
    // The following lines sit at Left and the first line at Left + First
    // line, also when that reaches left of the edge: the dialog then shows
    // again what was typed.
    const Integer newOffset = -first;
    const Integer newStart = first + left;
    const Integer newRight = kxRichUnitTextToTwips(RichEdit, d->RightEdit->GetText());
    const Integer before = kxRichUnitTextToTwips(RichEdit, d->BeforeParagraphEdit->GetText());
    const Integer after = kxRichUnitTextToTwips(RichEdit, d->AfterParagraphEdit->GetText());
    // No selection, index -1, is taken as rule 0, single spacing.
    const Integer rule = std::max(d->LineSpacingComboBox->GetItemIndex(), 0);
    const String at = d->WithinParagraphEdit->GetText();
    Integer lineSpacing = 0;
    if (rule == 5) {
        const String lines = kxRichStripUnits(at);
        // Lines are stored in twentieths and cut to a whole number: "1.5" gives 30 and "1.17"
        // gives 23. An empty field or one that is no number gives 20, one line.
        lineSpacing = !lines.empty() && kxStrToFloat(lines) ? Integer(std::trunc(StrToFloat(lines) * 20)) : 20;
    } else if (!at.empty()) {
        lineSpacing = kxRichUnitTextToTwips(RichEdit, at);
    }
    // One call changes the seven listed attributes together. The indents go in the order offset,
    // right, start, the same as GetParaIndent returns them, and the alignment goes as the text
    // shown in the list.
    RichEdit->SetParaFormat(TkxRichEditParaOptions{rpoAlignment, rpoLeftIndent, rpoRightIndent, rpoFirstLineIndent,
                                                   rpoSpaceBefore, rpoSpaceAfter, rpoLineSpacing},
                            d->AlignmentCombo->GetText(), false, newOffset, newRight, newStart, 0, nullptr, before,
                            after, lineSpacing, rule);
    return true;
}

} // namespace velmora

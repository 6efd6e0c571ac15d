/*
 * Builds a fixed-size modal window around a three-column grid and fills it with one row of texts
 * per filter criterion. kxFilterDialogView creates the window, sizes the grid to the list, turns
 * each entry into three texts through kxFilterSummaryRow and blocks until the user closes it. The
 * column titles come from FormCreate, the font style from ApplyIntl when the window shows. Row 0
 * belongs to the titles, so criterion i goes to row i + 1.
 */
#include "dialogs/kxfltvw.h"

#include "filter/kxfltdlg.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxstr.h"
#include "platform/controls/buttons.h"
#include "platform/controls/stringgrid.h"
#include "platform/windows/application.h"
#include "platform/windows/screen.h"

#include <algorithm>
#include <memory>

namespace velmora {

namespace {

Integer ScreenPPI() { return Screen ? Screen->GetPixelsPerInch() : 96; }

// In a caption an ampersand marks the access key; a grid cell has none, so the mark is taken out
// of the label texts.
String NoAmpersand(const String& S) { return strRemoveChar(S, u'&'); }

} // namespace

TkxFilterDialogView::TkxFilterDialogView(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"kxFilterDialogView");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(544);
    SetClientHeight(206);
    SetCaption(u"Show Search Summary");
    GetFont()->SetName(u"Segoe UI");
    GetFont()->SetHeight(-12);
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };

    StringGrid1 = new TStringGrid(this);
    StringGrid1->SetName(u"StringGrid1");
    StringGrid1->SetParent(this);
    StringGrid1->SetBounds(8, 9, 528, 154);
    StringGrid1->SetColCount(3);
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetDefaultRowHeight(18);
    // goEditing lets a cell open its editor, which is what makes text selectable; StringGrid1Enter
    // then makes that editor read-only.
    StringGrid1->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing});
    StringGrid1->SetScrollBars(ssVertical);
    StringGrid1->SetTabStop(false);
    StringGrid1->OnEnter = [this](TObject* Sender) { StringGrid1Enter(Sender); };
    StringGrid1->OnDrawCell = [this](TObject* Sender, Integer C, Integer R, const TRect& Rect, TGridDrawState S) {
        StringGrid1DrawCell(Sender, C, R, Rect, S);
    };

    // Below the client area: it only answers Escape.
    CancelBtn = new TBitBtn(this);
    CancelBtn->SetName(u"CancelBtn");
    CancelBtn->SetParent(this);
    CancelBtn->SetKind(bkCancel);
    CancelBtn->SetBounds(192, 302, 77, 27);
    CancelBtn->SetTabStop(false);
    AfterConstruction();

    // These widths replace the ones set above. Before scaling, the columns take 120 + 150 + 197 =
    // 467 of the grid's 471 pixels.
    SetWidth(kxAdjustPixels(499, 96));
    StringGrid1->SetWidth(kxAdjustPixels(471, 96));
    StringGrid1->SetColWidths(0, kxAdjustPixels(120, 96));
    StringGrid1->SetColWidths(1, kxAdjustPixels(150, 96));
    StringGrid1->SetColWidths(2, kxAdjustPixels(197, 96));
    OKBtn = kxCreateCommonButton(this, bkOK);
    OKBtn->SetTabOrder(0);
    // Multiplying first keeps the fraction: at 144 pixels per inch the gap is 9 * 144 / 96 = 13,
    // while 144 / 96 taken first would be 1 and leave it at 9.
    OKBtn->SetTop(StringGrid1->GetTop() + StringGrid1->GetHeight() + 9 * ScreenPPI() / 96);
    // The form's width must be final by now, since the button is centred in the client width.
    OKBtn->SetLeft((GetClientWidth() - OKBtn->GetWidth()) / 2);
    OKBtn->SetVisible(true);
}

// Writes into StringGrid1, so the grid has to exist before the create event can run.
void TkxFilterDialogView::FormCreate(TObject*) {
    TkxFilterDialogIntl* t = kxInternational->GetFilterDialog();
    StringGrid1->SetCells(0, 0, t->GetSummaryFieldLabel());
    StringGrid1->SetCells(1, 0, t->GetSummarySearchLabel());
    StringGrid1->SetCells(2, 0, t->GetSummaryValueLabel());
    // An empty translated caption keeps the built-in one from the constructor.
    if (!t->GetSummaryCaption().empty()) SetCaption(t->GetSummaryCaption());
}

void TkxFilterDialogView::FormShow(TObject*) { ApplyIntl(); }

void TkxFilterDialogView::ApplyIntl() { GetFont()->SetStyle(kxInternational->GetDialogFontStyle()); }

// Cell texts can be selected, never changed.
void TkxFilterDialogView::StringGrid1Enter(TObject*) {
    // The in-place editor is created on demand, so edit mode is switched on briefly to get hold of
    // it, then off again so that entering the grid opens no cell.
    StringGrid1->SetEditorMode(true);
    if (TInplaceEdit* editor = StringGrid1->GetInplaceEditor()) editor->SetReadOnly(true);
    StringGrid1->SetEditorMode(false);
}

// The grid's own drawing stays.
void TkxFilterDialogView::StringGrid1DrawCell(TObject*, Integer, Integer, const TRect&, TGridDrawState) {}

// An entry that is not a TkxFieldInfo gives an empty row instead of an error. If Component is not
// a TkxFilterDialog, the operator test below simply gets no operator words.
TkxFilterSummaryRow kxFilterSummaryRow(TComponent* Component, TObject* FieldInfo) {
    auto* info = dynamic_cast<TkxFieldInfo*>(FieldInfo);
    auto* dialog = dynamic_cast<TkxFilterDialog*>(Component);
    TkxFilterSummaryRow row;
    if (!info) return row;
    TkxFilterDialogIntl* t = kxInternational->GetFilterDialog();
    switch (info->MatchType) {
    case fdMatchStart:
    case fdMatchAny:
    case fdMatchExact: {
        row.Field = info->DisplayLabel;
        row.SearchType = NoAmpersand(info->MatchType == fdMatchStart ? t->GetMatchStartLabel()
                                     : info->MatchType == fdMatchAny ? t->GetMatchAnyLabel()
                                                                     : t->GetMatchExactLabel());
        row.Value = info->FilterValue;
        if (info->NonMatching) {
            Boolean isOr = false, isAnd = false;
            const String op =
                kxGetFilterOperator(info->FilterValue, dialog ? dialog->GetFieldOperators() : nullptr, isOr, isAnd);
            // With "NOT" as the text, the value 5 becomes "NOT 5". A value in which an operator
            // was found, say "A or B", becomes "NOT (A or B)", so that the negation visibly covers
            // all of it.
            row.Value = t->GetViewSummaryNotText() +
                        (op.empty() ? u" " + info->FilterValue : u" (" + info->FilterValue + u")");
        }
        break;
    }
    case fdMatchRange:
        row.Field = info->DisplayLabel;
        row.SearchType = NoAmpersand(t->GetByRangeLabel());
        // Either bound may be empty: 10 and 20 give ">=10, <=20", a maximum of 20 alone gives
        // "<=20", and no bounds leave the value empty.
        if (!info->MinValue.empty()) row.Value = u">=" + info->MinValue;
        if (!info->MinValue.empty() && !info->MaxValue.empty()) row.Value += u", ";
        if (!info->MaxValue.empty()) row.Value += u"<=" + info->MaxValue;
        break;
    default: break;
    }
    return row;
}

void kxFilterDialogView(TComponent* Component, TList* AList) {
    // Application is the owner, but the unique_ptr destroys the form as soon as this function
    // returns or throws.
    std::unique_ptr<TkxFilterDialogView> view(new TkxFilterDialogView(Application));
    const Integer count = AList ? AList->GetCount() : 0;
    // The title row needs one row below it: an empty list shows it empty.
    view->StringGrid1->SetRowCount(std::max(count + 1, 2));
    for (Integer i = 0; i < count; ++i) {
        // The list holds untyped pointers, so each entry must have been stored as a TObject
        // pointer for this cast to hold.
        const TkxFilterSummaryRow row = kxFilterSummaryRow(Component, static_cast<TObject*>(AList->Get(i)));
        view->StringGrid1->SetCells(0, i + 1, row.Field);
        view->StringGrid1->SetCells(1, i + 1, row.SearchType);
        view->StringGrid1->SetCells(2, i + 1, row.Value);
    }
    const String caption = kxInternational->GetFilterDialog()->GetSummaryCaption();
    if (!caption.empty()) view->SetCaption(caption);
    view->ShowModal();
}

} // namespace velmora

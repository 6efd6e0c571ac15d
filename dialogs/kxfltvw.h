// The search summary: a modal window that lists the filter dialog's
// criteria as a read-only table, one row per criterion (field, kind of
// search, value). kxFilterDialogView fills it, shows it and frees it; the
// filter dialog reaches it through the view routine its window's unit
// installs.
#pragma once

#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/rtl/list.h"

namespace velmora {

class TBitBtn;
class TButton;
class TStringGrid;

class TkxFilterDialogView : public TForm {
    VELMORA_CLASS(TkxFilterDialogView, TForm)
public:
    explicit TkxFilterDialogView(TComponent* AOwner);

    void ApplyIntl();

    TStringGrid* StringGrid1 = nullptr;
    TBitBtn* CancelBtn = nullptr;
    TButton* OKBtn = nullptr;

private:
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void StringGrid1Enter(TObject* Sender);
    void StringGrid1DrawCell(TObject* Sender, Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State);
};

// The summary of the TkxFieldInfo entries of AList for the TkxFilterDialog
// Component (whose operator words and NOT text it reads); returns once the
// window is closed.
void kxFilterDialogView(TComponent* Component, TList* AList);

// The three texts of a criterion's row: label, kind of search, value. A
// criterion of another kind than start, anywhere, exact or range gives
// three empty texts.
struct TkxFilterSummaryRow {
    String Field;
    String SearchType;
    String Value;
};
TkxFilterSummaryRow kxFilterSummaryRow(TComponent* Component, TObject* FieldInfo);

} // namespace velmora

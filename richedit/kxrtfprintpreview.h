// The print preview of the rich edit: one modal window per Preview call
// that shows the text page by page as Print lays it out, with the print
// header and footer. Each page is rendered by the rich edit itself into a
// metafile with the printer as reference (the same text area and page as
// printing), then drawn scaled into a paint box; the window zooms, moves
// between pages and prints a page range through the rich edit's Print.
#pragma once

#include "platform/controls/forms.h"
#include "platform/richtext/richedit_messages.h"

#include <memory>
#include <vector>

namespace velmora {

class TCustomImageList;
class TGraphic;
class TLabel;
class TMetafile;
class TPaintBox;
class TPopupMenu;
class TPrintDialog;
class TScrollBox;
class TSpeedButton;
class TkxCustomRichEdit;
class TkxDBComboBox;
class TkxDBSpinEdit;
class TkxToolBar;
class TkxToolButton;

class TkxRtfPreviewForm : public TForm {
    VELMORA_CLASS(TkxRtfPreviewForm, TForm)
public:
    explicit TkxRtfPreviewForm(TComponent* AOwner);
    ~TkxRtfPreviewForm() override;
    void BeforeDestruction() override;

    // Shows the preview of arichedit modally; EAssertionFailed without one.
    static void Preview(TkxCustomRichEdit* arichedit);
    void PreparePreview(TkxCustomRichEdit* edit);
    // Finds the pages (their first and last character) once.
    void Paginate();
    // Page Index into FMetafile: Mode 0 measures, -1 draws. Answers the
    // first character of the next page.
    Integer RenderPage(Integer Index, Integer Mode);
    void DrawPage(Integer Index);
    void VerifyPagenum(Integer Index);
    void UpdateZoom();
    // The print header and footer of the page shown, in printer pixels.
    void PrintHeader(TCanvas* Canvas);
    // Graphic stretched into Rect at the aspect Width : Height, centred
    // across or from the top left; EAssertionFailed for no canvas or a
    // size of 0 or less.
    static void DrawScaled(TCanvas* Canvas, const TRect& Rect, TGraphic* Graphic, Integer Width, Integer Height);

    void FormShow(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void zoomComboChange(TObject* Sender);
    void kxDBSpinEdit1Change(TObject* Sender);
    void ScrollBox1Resize(TObject* Sender);
    void PaintBox1Paint(TObject* Sender);
    // Prints a page range chosen in the print dialog.
    void ToolButton2Click(TObject* Sender);
    // Prints the first page from its metafile.
    void ToolButton1Click(TObject* Sender);
    void ToolButton5Click(TObject* Sender);

    TkxToolBar* ToolBar1 = nullptr;
    TkxToolButton* ToolButton2 = nullptr;
    TkxDBComboBox* zoomCombo = nullptr;
    TSpeedButton* ToolButton5 = nullptr;
    TLabel* Label1 = nullptr;
    TkxDBSpinEdit* kxDBSpinEdit1 = nullptr;
    TScrollBox* ScrollBox1 = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    TPrintDialog* PrintDialog = nullptr;
    TCustomImageList* RichEditButtonIcons = nullptr;
    TCustomImageList* RichEditButtonIcons200 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;

    std::unique_ptr<TMetafile> FMetafile;
    TkxCustomRichEdit* FRichedit = nullptr;
    std::vector<TCharRange> FPages;
    TRect FPagerect;
    TRect FPrintRect;
    Double FZoomFactor = 1;
    Integer NumPages = 0;
};

} // namespace velmora

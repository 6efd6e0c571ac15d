#include "richedit/kxricheditbar.h"

#include "richedit/kxriched.h"

#include "platform/classes/publishing.h"
#include "platform/graphics/canvas.h"

namespace velmora {

TkxRichEditBarOptions DefaultRichEditBarOptions() {
    return {rebShowLoad,   rebShowSaveAs, rebShowPrint, rebShowPrintPreview, rebShowPageSetup,    rebShowFormatBar,
            rebShowToolBar, rebShowHints, rebShowRuler, rebFlatButtons,      rebShowJustifyButton, rebShowZoomCombo};
}

// ---------------------------------------------------------------- the frame (work in progress)

TkxRichBarFrame::TkxRichBarFrame(TComponent* AOwner) : TFrame(AOwner) {}
TkxRichBarFrame::~TkxRichBarFrame() = default;
void TkxRichBarFrame::ResizeBar() {}
void TkxRichBarFrame::Initialize() {}
void TkxRichBarFrame::RefreshControls() {}
void TkxRichBarFrame::InitColorMenu() {}
TPopupMenu* TkxRichBarFrame::EffectiveColorMenu() { return ColorMenu; }
void TkxRichBarFrame::SetRichEditFontName(const String&) {}
void TkxRichBarFrame::FontNameComboCloseUp(TObject*, Boolean) {}
void TkxRichBarFrame::FontSizeComboCloseUp(TObject*, Boolean) {}
void TkxRichBarFrame::FontSizeComboExit(TObject*) {}
void TkxRichBarFrame::FontSizeComboEnter(TObject*) {}
void TkxRichBarFrame::FontSizeComboKeyDown(TObject*, Word&, TShiftState) {}
void TkxRichBarFrame::BoldButtonMouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer) {}
void TkxRichBarFrame::NumberingButtonMouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer) {}
void TkxRichBarFrame::BoldButtonClick(TObject*) {}
void TkxRichBarFrame::ItalicButtonClick(TObject*) {}
void TkxRichBarFrame::UnderlineButtonClick(TObject*) {}
void TkxRichBarFrame::ColorButtonClick(TObject*) {}
void TkxRichBarFrame::LeftButtonClick(TObject*) {}
void TkxRichBarFrame::CenterButtonClick(TObject*) {}
void TkxRichBarFrame::RightButtonClick(TObject*) {}
void TkxRichBarFrame::JustifyButtonClick(TObject*) {}
void TkxRichBarFrame::NumberingButtonClick(TObject*) {}
void TkxRichBarFrame::BulletButtonClick(TObject*) {}
void TkxRichBarFrame::HighlightButtonClick(TObject*) {}
void TkxRichBarFrame::ColorClick(TObject*) {}
void TkxRichBarFrame::NewButtonClick(TObject*) {}
void TkxRichBarFrame::LoadButtonClick(TObject*) {}
void TkxRichBarFrame::SaveAsButtonClick(TObject*) {}
void TkxRichBarFrame::PrintButtonClick(TObject*) {}
void TkxRichBarFrame::PrintPreviewButtonClick(TObject*) {}
void TkxRichBarFrame::FindButtonClick(TObject*) {}
void TkxRichBarFrame::SpellButtonClick(TObject*) {}
void TkxRichBarFrame::CutButtonClick(TObject*) {}
void TkxRichBarFrame::CopyButtonClick(TObject*) {}
void TkxRichBarFrame::PasteButtonClick(TObject*) {}
void TkxRichBarFrame::UndoButtonClick(TObject*) {}
void TkxRichBarFrame::RedoButtonClick(TObject*) {}
void TkxRichBarFrame::FormatOptionsButtonClick(TObject*) {}
void TkxRichBarFrame::InsertObjectButtonClick(TObject*) {}
void TkxRichBarFrame::ZoomComboCloseUp(TObject*, Boolean) {}
void TkxRichBarFrame::Font1Click(TObject*) {}
void TkxRichBarFrame::Paragraph1Click(TObject*) {}
void TkxRichBarFrame::Tabs1Click(TObject*) {}
void TkxRichBarFrame::RichEditBarEnter(TObject*) {}
TkxRichEditBar* TkxRichBarFrame::Bar() const { return dynamic_cast<TkxRichEditBar*>(GetOwner()); }
void TkxRichBarFrame::PopupBelow(TPopupMenu*, TControl*, Boolean) {}
void TkxRichBarFrame::StyleClick(TObject*, Integer) {}
void TkxRichBarFrame::AlignmentClick(const String&) {}

// ---------------------------------------------------------------- the bar

VELMORA_PUBLISHED(TkxRichEditBar) {
    using Self = TkxRichEditBar;
    r.Property(u"RichEdit", &Self::GetRichEdit);
    r.Property(u"Options", &Self::GetOptions, &Self::SetOptions).Default(DefaultRichEditBarOptions());
}

VELMORA_MESSAGES(TkxRichEditBar) {
    m.On(WM_COMMAND, &TkxRichEditBar::WMCommand);
    m.On(WM_MEASUREITEM, &TkxRichEditBar::WMMeasureItem);
    m.On(WM_DRAWITEM, &TkxRichEditBar::WMDrawItem);
}

TkxRichEditBar::TkxRichEditBar(TComponent* AOwner) : TPanel(AOwner), FOptions(DefaultRichEditBarOptions()) {
    FCanvas = std::make_unique<TCanvas>();
    RichEdit1 = new TkxDBRichEdit(this);
    RichEdit1->SetSubComponent(true);
    RichEdit1->SetName(u"RichEdit");
}
TkxRichEditBar::~TkxRichEditBar() = default;
void TkxRichEditBar::SetOptions(TkxRichEditBarOptions Value) { FOptions = Value; }
void TkxRichEditBar::RichEditBarFrameNeeded() {}
void TkxRichEditBar::UpdateControlPositions() {}
void TkxRichEditBar::ApplyIntl() {}
void TkxRichEditBar::AdjustToolBarComponents(std::initializer_list<TControl*>) {}
void TkxRichEditBar::UpdateForDpi() {}
void TkxRichEditBar::InvertIcons() {}
void TkxRichEditBar::RichEditSelectionChange(TObject*) {}
void TkxRichEditBar::RichEditGutterWidthChange(TObject*) {}
TkxToolBar* TkxRichEditBar::GetToolBar() { RichEditBarFrameNeeded(); return RichEditBarFrame ? RichEditBarFrame->Toolbar : nullptr; }
TkxToolBar* TkxRichEditBar::GetFormatBar() { RichEditBarFrameNeeded(); return RichEditBarFrame ? RichEditBarFrame->FormatBar : nullptr; }
TkxRulerPanel* TkxRichEditBar::GetRuler() { RichEditBarFrameNeeded(); return RichEditBarFrame ? RichEditBarFrame->kxRulerPanel : nullptr; }
void TkxRichEditBar::RefreshControls() { if (RichEditBarFrame) RichEditBarFrame->RefreshControls(); }
void TkxRichEditBar::GetChildren(TGetChildProc Proc, TComponent* Root) { TPanel::GetChildren(Proc, Root); }
void TkxRichEditBar::SetParent(TWinControl* AParent) { TPanel::SetParent(AParent); }
void TkxRichEditBar::ScaleForPPI(Integer NewPPI) { TPanel::ScaleForPPI(NewPPI); }
void TkxRichEditBar::Loaded() { TPanel::Loaded(); }
void TkxRichEditBar::ReadState(TReader* Reader) { TPanel::ReadState(Reader); }
void TkxRichEditBar::CreateWnd() { TPanel::CreateWnd(); }
void TkxRichEditBar::Resize() { TPanel::Resize(); }
void TkxRichEditBar::Notification(TComponent* AComponent, TOperation Operation) { TPanel::Notification(AComponent, Operation); }
void TkxRichEditBar::WMCommand(TMessage& Message) { DefaultHandler(Message); }
void TkxRichEditBar::WMMeasureItem(TMessage& Message) { DefaultHandler(Message); }
void TkxRichEditBar::WMDrawItem(TMessage& Message) { DefaultHandler(Message); }

} // namespace velmora

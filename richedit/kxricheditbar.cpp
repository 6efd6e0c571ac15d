// The rich edit bar: the panel, its embedded rich edit, the layout of the
// frame's bars and ruler, texts, icon sets and the colour menu's drawing.
// What the controls do lives in kxricheditbar_frame.cpp.
#include "richedit/kxricheditbar.h"

#include "richedit/kxriched.h"
#include "richedit/kxruler.h"

#include "buttons/kxtoolbar.h"
#include "edits/kxdbcomb.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/bevel.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/text.h"
#include "platform/windows/messages.h"
#include "platform/windows/screen.h"

#include <algorithm>

namespace velmora {

// The constructor and the published default both use this set, so an untouched bar counts as
// unchanged and its options need no storing. If the two sets differed, a stored form could come
// back with other options. rebShowSpellCheck and rebInvertColorsInToolbar are left out, so both
// must be asked for.
TkxRichEditBarOptions DefaultRichEditBarOptions() {
    return {rebShowLoad,      rebShowSaveAs,    rebShowPrint,         rebShowPrintPreview,
            rebShowPageSetup, rebShowFormatBar, rebShowToolBar,       rebShowHints,
            rebShowRuler,     rebFlatButtons,   rebShowJustifyButton, rebShowZoomCombo};
}

VELMORA_PUBLISHED(TkxRichEditBar) {
    using Self = TkxRichEditBar;
    // Without a setter the embedded rich edit can't be swapped; its own properties are still
    // reached through this one.
    r.Property(u"RichEdit", &Self::GetRichEdit);
    r.Property(u"Options", &Self::GetOptions, &Self::SetOptions).Default(DefaultRichEditBarOptions());
}

// The bar's window gets these for the colour menu: the size and drawing of its owner-drawn items,
// then the command when one is picked.
VELMORA_MESSAGES(TkxRichEditBar) {
    m.On(WM_COMMAND, &TkxRichEditBar::WMCommand);
    m.On(WM_MEASUREITEM, &TkxRichEditBar::WMMeasureItem);
    m.On(WM_DRAWITEM, &TkxRichEditBar::WMDrawItem);
}

// Only the rich edit is made here. The frame with the bars and ruler waits for
// RichEditBarFrameNeeded, so code that may run before then has to test RichEditBarFrame or call
// that method.
TkxRichEditBar::TkxRichEditBar(TComponent* AOwner) : TPanel(AOwner), FOptions(DefaultRichEditBarOptions()) {
    FCanvas = std::make_unique<TCanvas>();
    RichEdit1 = new TkxDBRichEdit(this);
    RichEdit1->SetHideScrollBars(true);
    RichEdit1->SetGutterWidth(6);
    RichEdit1->SetHideSelection(false);
    RichEdit1->SetScrollBars(ssVertical);
    // As a subcomponent the rich edit is stored as part of the bar's RichEdit property and not as
    // a separate component of the form.
    RichEdit1->SetSubComponent(true);
    RichEdit1->SetName(u"RichEdit");
    RichEdit1->SetParentFont(false);
    // In the bar until the frame's panel takes it, so that settings that
    // need its window find one once the bar has a parent.
    RichEdit1->SetParent(this);
    // The bar is one piece in the designer: nothing is dropped into it.
    TControlStyle style = GetControlStyle();
    style.Exclude(csAcceptsControls);
    SetControlStyle(style);
}

TkxRichEditBar::~TkxRichEditBar() {
    // The controls go with their parents before this runs; what is left of
    // the frame goes now (Notification forgot whatever went already).
    delete RichEditBarFrame;
    RichEditBarFrame = nullptr;
}

// Options may arrive before there is a frame, as when a form is read. They are then just kept, and
// Loaded, CreateWnd or SetParent applies them through UpdateControlPositions. That layout doesn't
// read rebInvertColorsInToolbar; Loaded does.
void TkxRichEditBar::SetOptions(TkxRichEditBarOptions Value) {
    FOptions = Value;
    if (RichEditBarFrame) UpdateControlPositions();
}

// Asking for a bar builds the frame if needed, so this getter and the two below work before the
// bar has a window, at the price of creating controls as a side effect.
TkxToolBar* TkxRichEditBar::GetToolBar() {
    RichEditBarFrameNeeded();
    return RichEditBarFrame->Toolbar;
}

TkxToolBar* TkxRichEditBar::GetFormatBar() {
    RichEditBarFrameNeeded();
    return RichEditBarFrame->FormatBar;
}

TkxRulerPanel* TkxRichEditBar::GetRuler() {
    RichEditBarFrameNeeded();
    // May be null even with a frame present; the layout and the event handlers test for it before
    // use.
    return RichEditBarFrame->kxRulerPanel;
}

void TkxRichEditBar::RefreshControls() {
    if (RichEditBarFrame) RichEditBarFrame->RefreshControls();
}

// ---------------------------------------------------------------- life

void TkxRichEditBar::RichEditBarFrameNeeded() {
    // Makes the method cheap to call from anywhere. The field is set before the controls are
    // moved, so a call reached during the setup below returns here and doesn't build a second
    // frame.
    if (RichEditBarFrame) return;
    RichEditBarFrame = new TkxRichBarFrame(this);
    TkxRichBarFrame* f = RichEditBarFrame;
    // Hidden inside the bar, so that its controls find a window above them
    // until the panel moves over.
    f->SetParent(this);
    // The rich edit moves into the frame's panel and is handed to the frame before Initialize
    // runs, so the frame is set up with its editor in place.
    RichEdit1->SetParent(f->RichEditBar);
    f->RichEdit1 = RichEdit1;
    f->Initialize();
    // Only the inner panel moves out to fill the bar. The frame itself stays a hidden child that
    // holds the buttons, menus and image lists as fields.
    f->RichEditBar->SetParent(this);
    f->RichEditBar->SetAlign(alClient);
    // Hooked up last, so changes made during the setup don't come back into the bar. Both
    // assignments replace a handler set on the rich edit earlier.
    RichEdit1->OnSelectionChange = [this](TObject* Sender) { RichEditSelectionChange(Sender); };
    RichEdit1->OnGutterWidthChange = [this](TObject* Sender) { RichEditGutterWidthChange(Sender); };
}

void TkxRichEditBar::ReadState(TReader* Reader) {
    // The stored properties of "RichEdit" are read into the embedded rich
    // edit through the read-only property itself: the reader never asks for
    // a new one.
    RegisterClass(TkxDBRichEdit::StaticClass());
    // The stored text goes into the rich edit's window: it needs its place
    // on the frame's panel, inside the bar, first.
    if (GetParent()) RichEditBarFrameNeeded();
    // Runs after the two preparations above, because the inherited call is the one that reads the
    // stored properties and text.
    TPanel::ReadState(Reader);
}

void TkxRichEditBar::Loaded() {
    TPanel::Loaded();
    // In the designer the steps below are left out; the bars still appear there through CreateWnd
    // or SetParent.
    if (GetComponentState().Contains(csDesigning)) return;
    RichEditBarFrameNeeded();
    UpdateControlPositions();
    // The selection and gutter handlers ignore a hidden rich edit, so once it is shown the buttons
    // are brought up to date by an explicit refresh.
    RichEdit1->SetVisible(true);
    RefreshControls();
    TkxRulerPanel* ruler = RichEditBarFrame->kxRulerPanel;
    // With the printer-size width the ruler has to follow the rich edit's width, and the right
    // drag button is put in its place after the ruler has its new size.
    if (RichEdit1->EffectiveEditWidth() == rewPrinterSize && ruler) {
        ruler->UpdateSize(RichEdit1);
        ruler->UpdateDragIcons();
        if (ruler->RightDragButton) ruler->UpdateRulerProp(ruler->RightDragButton);
    }
    if (kxIsCustomStyle(this)) {
        RichEdit1->RecreateWnd();
        // InvertIcons changes the image list in place, so it belongs in this one-time step; a
        // further call would invert the icons again.
        if (FOptions.Contains(rebInvertColorsInToolbar)) InvertIcons();
    }
    UpdateForDpi();
}

void TkxRichEditBar::CreateWnd() {
    TPanel::CreateWnd();
    // A bar made in code gets no Loaded call, so the frame and the layout are also ensured when
    // the window is made.
    RichEditBarFrameNeeded();
    UpdateControlPositions();
}

void TkxRichEditBar::Resize() {
    TPanel::Resize();
    // Resizing can happen before the frame exists. The guard keeps a mere change of size from
    // building it too early.
    if (RichEditBarFrame) UpdateControlPositions();
}

void TkxRichEditBar::Notification(TComponent* AComponent, TOperation Operation) {
    TPanel::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == RichEdit1) RichEdit1 = nullptr;
    // Besides sparing the destructor a second delete, the cleared pointer makes the tests on it
    // hold again. RichEditBarFrameNeeded would then build a new frame.
    if (AComponent == RichEditBarFrame) RichEditBarFrame = nullptr;
}

void TkxRichEditBar::GetChildren(TGetChildProc Proc, TComponent* Root) {
    // The frame is made by the bar, not stored: a bar written as its own
    // root would otherwise write the frame as its child.
    TPanel::GetChildren(
        [this, &Proc](TComponent* Child) {
            if (Child != RichEditBarFrame) Proc(Child);
        },
        Root);
}
void TkxRichEditBar::SetParent(TWinControl* AParent) {
    TPanel::SetParent(AParent);
    // Placed on a form, the bar shows its bars whether or not its window was
    // made yet, so what a form file stores of its rich edit does not depend
    // on that; a bar being read gets its frame when loaded.
    const TComponentState state = GetComponentState();
    // A null parent means the bar is being taken off its form, and a bar under destruction must
    // not grow new controls. In both cases nothing more is done.
    if (AParent && !RichEditBarFrame && !state.Contains(csLoading) && !state.Contains(csReading) &&
        !state.Contains(csDestroying)) {
        RichEditBarFrameNeeded();
        UpdateControlPositions();
    }
}
void TkxRichEditBar::ScaleForPPI(Integer NewPPI) {
    TPanel::ScaleForPPI(NewPPI);
}

void TkxRichEditBar::RichEditSelectionChange(TObject*) {
    if (RichEdit1->GetVisible() && RichEditBarFrame) RichEditBarFrame->RefreshControls();
}

void TkxRichEditBar::RichEditGutterWidthChange(TObject*) {
    // While loading, the ruler is left alone, since Loaded lays everything out at the end. After
    // that a new gutter width shifts the text, so the ruler is measured again before the buttons
    // are refreshed.
    if (!RichEdit1->GetVisible() || GetComponentState().Contains(csLoading) || !RichEditBarFrame) return;
    if (RichEditBarFrame->kxRulerPanel) RichEditBarFrame->kxRulerPanel->UpdateSize(RichEdit1);
    RichEditBarFrame->RefreshControls();
}

// ---------------------------------------------------------------- layout

void TkxRichEditBar::UpdateControlPositions() {
    RichEditBarFrameNeeded();
    TkxRichBarFrame* f = RichEditBarFrame;
    f->ResizeBar();
    const TkxRichEditBarOptions o = FOptions;
    f->LoadButton->SetVisible(o.Contains(rebShowLoad));
    f->SaveAsButton->SetVisible(o.Contains(rebShowSaveAs));
    f->PrintButton->SetVisible(o.Contains(rebShowPrint));
    f->PrintPreviewButton->SetVisible(o.Contains(rebShowPrintPreview));
    // The separator after the print buttons stays while at least one of the two is shown.
    f->Sep2->SetVisible(o.Contains(rebShowPrint) || o.Contains(rebShowPrintPreview));
    f->JustifyButton->SetVisible(o.Contains(rebShowJustifyButton));
    f->SpellButton->SetVisible(o.Contains(rebShowSpellCheck));
    ApplyIntl();
    // Two settings of the rich edit decide here, not the bar's options: its popup menu must offer
    // the command and OLE must not be disabled.
    f->InsertObjectButton->SetVisible(RichEdit1->GetPopupOptions().Contains(rpoPopupInsertObject) &&
                                      !RichEdit1->GetOleOptions().Contains(reoDisableOLE));
    // The bar's option is not enough; the global compatibility setting can keep the zoom box
    // hidden for every bar.
    f->ZoomCombo->SetVisible(o.Contains(rebShowZoomCombo) &&
                             kxInternational->GetCompatibilty()->GetRichEditEnableZoom());

    TPanel* inner = f->RichEditBar;
    const Boolean showTool = o.Contains(rebShowToolBar), showFormat = o.Contains(rebShowFormatBar),
                  showRuler = o.Contains(rebShowRuler);
    // The bars and the ruler are aligned to the top; their top margins put
    // each at the y the layout gives it.
    Integer y = 0, alignedBottom = 0;
    if (showTool) {
        f->Toolbar->SetWidth(inner->GetWidth());
        f->Toolbar->SetVisible(true);
        alignedBottom = f->Toolbar->GetTop() + f->Toolbar->GetHeight();
        y = alignedBottom + 2;
        f->FormatBarBevel->SetVisible(showFormat);
        if (showFormat) f->FormatBarBevel->SetBounds(0, alignedBottom, inner->GetWidth(), 2);
    } else {
        f->Toolbar->SetVisible(false);
        f->FormatBarBevel->SetVisible(false);
    }
    if (showFormat) {
        f->FormatBar->SetAlignWithMargins(true);
        // Continuing the example, the margin is 32 - 30 = 2. A format bar 28 high then ends at 60,
        // and y becomes 62.
        f->FormatBar->GetMargins()->SetBounds(0, y - alignedBottom, 0, 0);
        f->FormatBar->SetVisible(true);
        alignedBottom = y + f->FormatBar->GetHeight();
        y = alignedBottom + 2;
        f->RulerBevel->SetVisible(showRuler);
        if (showRuler) f->RulerBevel->SetTop(y);
    } else {
        f->FormatBar->SetVisible(false);
        f->RulerBevel->SetVisible(false);
    }
    TkxRulerPanel* ruler = f->kxRulerPanel;
    if (showRuler && ruler) {
        ruler->SetAlignWithMargins(true);
        // The ruler starts one below y to leave room for its bevel: here its margin is 63 - 60 = 3
        // and its top 63. With both bars hidden, y and alignedBottom are 0 and the margin is 1.
        ruler->GetMargins()->SetBounds(0, y + 1 - alignedBottom, 0, 3);
        ruler->SetTop(y + 1);
        ruler->SetVisible(true);
        ruler->SetAlign(alTop);
        // Reads the top back after aligning, so the real position counts. A ruler 26 high at 63
        // gives 63 + 26 + 2 = 91.
        y = ruler->GetTop() + ruler->GetHeight() + 2;
    } else if (ruler) {
        ruler->SetVisible(false);
        f->RulerBevel->SetVisible(false);
    }
    // The rich edit fills the rest below y.
    RichEdit1->SetAlign(alNone);
    // The height is kept from going negative in a small bar: with y at 91, a panel 400 high leaves
    // 309, one 60 high leaves 0.
    RichEdit1->SetBounds(0, y, inner->GetWidth(), std::max(inner->GetHeight() - y, 0));
    if (ruler) {
        // The ruler takes its measure from the rich edit, so this must follow the SetBounds above.
        ruler->UpdateSize(RichEdit1);
        ruler->UpdateDragIcons();
        f->RulerBevel->SetBounds(0, ruler->GetTop() - 1, inner->GetWidth(), 2);
    }
    f->RichEditBevel->SetBounds(0, RichEdit1->GetTop() - 1, inner->GetWidth(), 2);
    f->RichEditBevel->SetVisible(false);
}

// Puts each control one pixel right of the one before; the first stays where it is and sets the
// start. With a first control at 0 and 120 wide, the second goes to 121. Nulls are skipped, but
// visibility isn't looked at, so a hidden control keeps its place in the chain.
void TkxRichEditBar::AdjustToolBarComponents(std::initializer_list<TControl*> Controls) {
    TControl* previous = nullptr;
    for (TControl* c : Controls) {
        if (!c) continue;
        if (previous) c->SetLeft(previous->GetLeft() + previous->GetWidth() + 1);
        previous = c;
    }
}

void TkxRichEditBar::ApplyIntl() {
    RichEditBarFrameNeeded();
    TkxRichBarFrame* f = RichEditBarFrame;
    // The rich edit's own option governs the hints. When it is off, hints set earlier are left as
    // they are, while the lining up below still happens.
    if (RichEdit1->GetEditorOptions().Contains(reoShowHints)) {
        TkxDBRichEditIntl* t = kxInternational->GetRichEdit();
        auto hint = [](TControl* Control, const String& Text, Boolean Show) {
            Control->SetHint(Text);
            // False leaves the control's ShowHint untouched; it doesn't switch it off.
            if (Show) Control->SetShowHint(true);
        };
        // Some texts may be missing from a translation; for these an English text stands in, so
        // the button isn't left without a hint.
        auto orDefault = [](const String& Text, const String& Fallback) {
            return Text.empty() ? Fallback : Text;
        };
        hint(f->FontNameCombo, t->GetFontNameComboHint(), true);
        hint(f->FontSizeCombo, t->GetFontSizeComboHint(), true);
        hint(f->NewButton, t->GetNewButtonHint(), true);
        hint(f->LoadButton, t->GetLoadButtonHint(), true);
        hint(f->SaveAsButton, t->GetSaveAsButtonHint(), true);
        hint(f->PrintButton, t->GetPrintButtonHint(), true);
        hint(f->PrintPreviewButton, t->GetPrintPreviewButtonHint(), true);
        hint(f->FindButton, t->GetFindButtonHint(), true);
        hint(f->CutButton, t->GetCutButtonHint(), true);
        hint(f->CopyButton, t->GetCopyButtonHint(), true);
        hint(f->UndoButton, t->GetUndoButtonHint(), true);
        hint(f->SpellButton, t->GetSpellCheckHint(), true);
        hint(f->FormatOptionsButton, t->GetFormatCaptionHint(), true);
        hint(f->RedoButton, orDefault(t->GetRedoButtonHint(), u"Redo | Reverses the last undo action"), true);
        hint(f->ZoomCombo, orDefault(t->GetZoomComboHint(), u"Zoom | Zoom the text"), false);
        hint(f->PasteButton, t->GetPasteButtonHint(), true);
        hint(f->BoldButton, t->GetBoldButtonHint(), true);
        hint(f->ColorButton, t->GetColorButtonHint(), true);
        hint(f->InsertObjectButton, t->GetInsertObjectHint(), true);
        hint(f->UnderlineButton, t->GetUnderlineButtonHint(), true);
        hint(f->ItalicButton, t->GetItalicButtonHint(), true);
        hint(f->LeftButton, t->GetLeftButtonHint(), true);
        hint(f->CenterButton, t->GetCenterButtonHint(), true);
        hint(f->JustifyButton, t->GetJustifyButtonHint(), true);
        hint(f->RightButton, t->GetRightButtonHint(), true);
        hint(f->BulletButton, t->GetBulletButtonHint(), true);
        hint(f->NumberingButton,
             orDefault(t->GetNumberingButtonHint(), u"Numbering | Makes the selection numbered"), true);
        hint(f->HighlightButton, t->GetHighlightButtonHint(), true);
        hint(f->Toolbar, t->GetToolbarHint(), false);
        hint(f->FormatBar, t->GetFormatBarHint(), false);
    }
    // The order of each list is the order on screen, so a new button has to be added at its place
    // here as well as in the hints.
    AdjustToolBarComponents({f->FontNameCombo, f->FontSizeCombo, f->BoldButton, f->ItalicButton,
                             f->UnderlineButton, f->ColorButton, f->FontStyleSep, f->LeftButton,
                             f->CenterButton, f->RightButton, f->JustifyButton, f->AlignmentSep,
                             f->NumberingButton, f->BulletButton, f->HighlightButton});
    AdjustToolBarComponents({f->NewButton,
                             f->LoadButton,
                             f->SaveAsButton,
                             f->Sep1,
                             f->PrintButton,
                             f->PrintPreviewButton,
                             f->Sep2,
                             f->FindButton,
                             f->SpellButton,
                             f->Sep3,
                             f->CutButton,
                             f->CopyButton,
                             f->PasteButton,
                             f->Sep4,
                             f->UndoButton,
                             f->RedoButton,
                             f->Sep5,
                             f->FormatOptionsButton,
                             f->InsertObjectButton,
                             f->Sep6,
                             f->ZoomCombo});
}

// ---------------------------------------------------------------- icons

void TkxRichEditBar::UpdateForDpi() {
    RichEditBarFrameNeeded();
    TkxRichBarFrame* f = RichEditBarFrame;
    const Integer ppi = Screen->GetPixelsPerInch();
    if (kxInternational->GetHiResSettings()->IsEnabled()) {
        TFont* nameFont = f->FontNameCombo->GetFont();
        // Caps the font name box at size 9, then gives the other two boxes the same size so that
        // the three match.
        if (nameFont->GetSize() > 9) nameFont->SetSize(9);
        f->FontSizeCombo->GetFont()->SetSize(nameFont->GetSize());
        f->ZoomCombo->GetFont()->SetSize(nameFont->GetSize());
        TImageList* bar = nullptr;
        // The larger set is tested first: 192 and up takes the 200 icons, 144 to 191 the 150 ones,
        // so 168 uses the latter. Below 144 bar stays null and the toolbars keep the images they
        // have.
        if (ppi >= 192) {
            bar = f->RichEditButtonIcons200;
            f->FormatMenu->SetImages(f->FormatImages200);
        } else if (ppi >= 144) {
            bar = f->RichEditButtonIcons150;
            f->FormatMenu->SetImages(f->FormatImages150);
        }
        if (bar) {
            kxConvertToGrayScale(bar, {14, 27}, clNone, clNone);
            f->Toolbar->SetImages(bar);
            f->FormatBar->SetImages(bar);
        } else {
            f->FormatMenu->SetImages(f->FormatImages);
        }
    } else if (ppi < 144) {
        f->FormatMenu->SetImages(f->FormatImages);
    }

    // The rest builds copies of the two menus, needed only under a custom style.
    if (!kxIsCustomStyle(this)) return;
    TCustomForm* form = GetParentForm(this);
    TComponent* owner = form ? static_cast<TComponent*>(form) : static_cast<TComponent*>(f);
    // The format menu's copy is made anew on each call so that it takes over the images chosen
    // above. The first time the pointer is null and the delete does nothing.
    delete f->NewFormatMenu;
    f->NewFormatMenu = kxCloneMenu(f->FormatMenu, owner);
    f->NewFormatMenu->SetImages(f->FormatMenu->GetImages());
    // The copies go with the frame, whoever owns them.
    f->NewFormatMenu->FreeNotification(f);
    // The colour menu's copy is made once. Later calls stop here, so its swatch images are not
    // drawn again.
    if (f->NewColorMenu) return;
    f->NewColorMenu = kxCloneMenu(f->ColorMenu, owner);
    f->NewColorMenu->FreeNotification(f);
    TImageList* images = f->ColorImages;
    f->NewColorMenu->SetImages(images);
    // Emptying the list first makes the image added for item i land at index i, which is the index
    // the item is given below.
    images->Clear();
    TBitmap probe;
    if (form) probe.GetCanvas()->GetFont()->Assign(form->GetFont());
    const Integer w = kxAdjustPixels(40, 96);
    // The form's font sets the swatch height; the minimum of 1 keeps the image size valid.
    const Integer h = std::max(probe.GetCanvas()->TextHeight(u"A"), 1);
    images->SetSize(w, h);
    TMenuItem* items = f->NewColorMenu->GetItems();
    for (Integer i = 0; i < items->GetCount(); ++i) {
        TMenuItem* item = items->GetItems(i);
        TBitmap b;
        b.SetSize(w, h);
        TCanvas* c = b.GetCanvas();
        c->GetBrush()->SetColor(clWhite);
        c->FillRect(Rect(0, 0, w, h));
        c->GetBrush()->SetColor(clBlack);
        c->FillRect(Rect(1, 1, w - 2, h - 2));
        // The item's Tag holds its colour as a number; DrawColorItem reads it the same way.
        c->GetBrush()->SetColor(TColor(item->GetTag()));
        c->FillRect(Rect(2, 2, w - 4, h - 4));
        // White is the transparent colour, so the outer edge left white above lets the menu's
        // background through.
        images->AddMasked(&b, clWhite);
        item->SetImageIndex(i);
    }
    f->InitColorMenu();
}

void TkxRichEditBar::InvertIcons() {
    RichEditBarFrameNeeded();
    TImageList* icons = RichEditBarFrame->RichEditButtonIcons;
    static constexpr Integer kLineIcons[] = {0, 1, 2, 4, 5, 6, 7, 8, 11, 13, 16, 22, 23, 25, 28, 29, 31, 32};
    for (Integer index : kLineIcons) {
        // A list shorter than the table is tolerated: indexes past its end are passed over.
        if (index >= icons->GetCount()) continue;
        TBitmap b;
        if (!icons->GetBitmap(index, &b)) continue;
        // Fixes three bytes per pixel, which the steps of 3 below rely on. The pointer is fetched
        // anew for each row, since rows may be padded.
        b.SetPixelFormat(pf24bit);
        for (Integer y = 0; y < b.GetHeight(); ++y) {
            Byte* p = static_cast<Byte*>(b.GetScanLine(y));
            for (Integer x = 0; x < b.GetWidth(); ++x, p += 3) {
                p[0] = Byte(255 - p[0]);
                p[1] = Byte(255 - p[1]);
                p[2] = Byte(255 - p[2]);
                // A pixel that comes out black was white before. It becomes fuchsia, the colour
                // masked out below, so white areas turn transparent. A dark grey of 64, 64, 64
                // just becomes 191, 191, 191.
                if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
                    p[0] = 255; // fuchsia: blue and red
                    p[2] = 255;
                }
            }
        }
        icons->ReplaceMasked(index, &b, clFuchsia);
    }
}

// ---------------------------------------------------------------- the colour menu

void TkxRichEditBar::MeasureColorItem(TMenuItem* Item, TCanvas* ACanvas, Integer& Width, Integer& Height) {
    // Measuring may come without a canvas, as from WMMeasureItem; the scratch bitmap then lends
    // one.
    TBitmap measure;
    TCanvas* c = ACanvas ? ACanvas : measure.GetCanvas();
    c->GetFont()->Assign(Screen->GetMenuFont());
    const String caption = Item->GetCaption();
    Height = c->TextHeight(caption) + 2;
    // The swatch width must stay the same as in DrawColorItem, or captions get cut off or leave a
    // gap. A caption 60 wide with a swatch of 40 gives 105.
    Width = c->TextWidth(caption) + kxAdjustPixels(40, 96) + 5;
}

void TkxRichEditBar::DrawColorItem(TMenuItem* Item, TCanvas* ACanvas, const TRect& ARect, Boolean Selected) {
    TCanvas* c = ACanvas;
    if (Selected) {
        c->GetBrush()->SetColor(clHighlight);
        c->GetPen()->SetColor(clBlack);
        c->GetFont()->SetColor(clHighlightText);
    } else {
        c->GetBrush()->SetColor(clBtnFace);
        c->GetPen()->SetColor(clWindowText);
        c->GetFont()->SetColor(clWindowText);
    }
    c->GetBrush()->SetStyle(bsSolid);
    c->FillRect(ARect);
    // In a row from 0, 0 to 105, 18 with a swatch 40 wide, the swatch spans 3 to 43 across and 2
    // to 16 down, and the caption starts at 46.
    const TRect swatch =
        Rect(ARect.Left + 3, ARect.Top + 2, ARect.Left + 3 + kxAdjustPixels(40, 96), ARect.Bottom - 2);
    TRect text = Rect(swatch.Right + 3, ARect.Top, ARect.Right, ARect.Bottom);
    // A clear brush lets the row's background show behind the caption. It must be solid again
    // before the swatch, or the colour wouldn't be filled in.
    c->GetBrush()->SetStyle(bsClear);
    String caption = Item->GetCaption();
    c->TextRect(text, caption, TTextFormat{tfSingleLine, tfVerticalCenter});
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(TColor(Item->GetTag()));
    c->Rectangle(swatch);
}

void TkxRichEditBar::WMMeasureItem(TMessage& Message) {
    auto* mis = reinterpret_cast<TMeasureItemStruct*>(Message.LParam);
    // Other owner-drawn controls send this message too, so anything but a menu item goes on to the
    // default handling. For menus itemData is taken to be the TMenuItem itself, which whoever sets
    // up such an item must ensure.
    if (!mis || mis->CtlType != ODT_MENU || !mis->itemData) {
        DefaultHandler(Message);
        return;
    }
    auto* item = reinterpret_cast<TMenuItem*>(mis->itemData);
    Integer w = 0, h = 0;
    MeasureColorItem(item, nullptr, w, h);
    mis->itemWidth = UINT(w);
    mis->itemHeight = UINT(h);
    Message.Result = 1;
}

void TkxRichEditBar::WMDrawItem(TMessage& Message) {
    auto* dis = reinterpret_cast<TDrawItemStruct*>(Message.LParam);
    if (!dis || dis->CtlType != ODT_MENU || !dis->itemData || !dis->hDC) {
        DefaultHandler(Message);
        return;
    }
    auto* item = reinterpret_cast<TMenuItem*>(dis->itemData);
    // The device context is lent by Windows for this message only. The shared canvas lets go of it
    // on both ways out, by exception too, so that it never keeps a handle that is no longer valid.
    FCanvas->SetHandle(dis->hDC);
    try {
        // itemState is a set of flags, so the selected bit is tested by itself and other states
        // may be set along with it.
        DrawColorItem(item, FCanvas.get(), dis->rcItem, (dis->itemState & ODS_SELECTED) != 0);
    } catch (...) {
        FCanvas->SetHandle(nullptr);
        throw;
    }
    FCanvas->SetHandle(nullptr);
    Message.Result = 1;
}

void TkxRichEditBar::WMCommand(TMessage& Message) {
    // Notification code 0: a menu command; the colour menu's items click.
    if (HIWORD(Message.WParam) == 0 && RichEditBarFrame) {
        // The menu in use can be the original or the copy made for a custom style, so the frame is
        // asked for it. A command that isn't found there goes on to the default handling.
        if (TPopupMenu* menu = RichEditBarFrame->EffectiveColorMenu())
            if (TMenuItem* item = menu->FindItem(Integer(LOWORD(Message.WParam)), fkCommand)) {
                item->Click();
                return;
            }
    }
    DefaultHandler(Message);
}

VELMORA_INITIALIZATION(kxricheditbar, 1320) {
    // Registering the class lets the form reader create the bar from the class name stored in a
    // form.
    RegisterClasses({TkxRichEditBar::StaticClass()});
}

} // namespace velmora

// The frame of the rich edit bar: its controls as the form resource lays
// them out, and what each of them does to the rich edit.
#include "richedit/kxricheditbar.h"

#include "richedit/kxriched.h"
#include "richedit/kxriched_internal.h"
#include "richedit/kxruler.h"

#include "buttons/kxtoolbar.h"
#include "edits/kxdbcomb.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxsystem.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/bevel.h"
#include "platform/controls/commondialogs.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/imagelist.h"
#include "platform/printing/printers.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/screen.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// What each of the bar's 35 images shows, drawn here rather than kept as
// files: a short mark per command, in the order of the image indexes.
constexpr const char16_t* kIconMarks[35] = {
    u"B", u"\u2022", u"\u2261", u"",  u"I",  u"\u2190", u"\u2192", u"",   u"U", u"",  u"",       u"?",
    u"",  u"",       u"N",      u"P", u"ab", u"O",      u"S",      u"C",  u"X", u"V", u"\u21b7", u"\u21b6",
    u"A", u"\u2263", u"H",      u"Q", u"F",  u"",       u"+",      u"1.", u"x", u"c", u"v"};

// Mark drawn in Ink on a Size-pixel image: the text is drawn on white and
// each pixel becomes ink or fuchsia (transparent), so no blend of ink and
// the transparent colour fringes the mark.
void DrawMark(TBitmap& B, Integer Size, const String& Mark, TColor Ink, TFontStyles Style) {
    // Three bytes per pixel, stored blue, green, red. The scan line loop below steps by three and
    // writes in that order, so another pixel format would break it.
    B.SetPixelFormat(pf24bit);
    B.SetSize(Size, Size);
    TCanvas* c = B.GetCanvas();
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, Size, Size));
    c->GetFont()->SetName(u"Arial");
    // A negative height asks for the character height without the internal leading. Sizes 16, 24
    // and 32 give -12, -18 and -24, so the mark fills three quarters of the image at each
    // resolution.
    c->GetFont()->SetHeight(-(Size * 3) / 4);
    c->GetFont()->SetColor(clBlack);
    c->GetFont()->SetStyle(Style);
    // With a clear brush the text is drawn without a background box, which leaves the white fill
    // around the glyphs for the threshold below.
    c->GetBrush()->SetStyle(bsClear);
    // An empty mark leaves the bitmap white, which the loop turns wholly into fuchsia. The result
    // is a blank image that still takes up its index, so the marks after it keep their numbers.
    if (!Mark.empty()) {
        const TSize t = c->TextExtent(Mark);
        c->TextOut((Size - t.cx) / 2, (Size - t.cy) / 2, Mark);
    }
    // A TColor may name a system colour. Its real red, green and blue parts are needed before they
    // can be written as bytes.
    const COLORREF ink = ColorToRGB(Ink);
    for (Integer y = 0; y < Size; ++y) {
        Byte* p = static_cast<Byte*>(B.GetScanLine(y));
        for (Integer x = 0; x < Size; ++x, p += 3) {
            // The limit is an average of 160 per channel. A smoothed edge pixel of 159, 159, 159
            // sums to 477 and becomes ink, while 160, 160, 160 sums to 480 and becomes
            // transparent.
            const Boolean inked = p[0] + p[1] + p[2] < 3 * 160;
            // Pixels that are not ink get 255, 0, 255, which is exactly the clFuchsia that the
            // callers pass to AddMasked. A shade that differed at all would show up as a coloured
            // pixel.
            p[0] = inked ? GetBValue(ink) : 255;
            p[1] = inked ? GetGValue(ink) : 0;
            p[2] = inked ? GetRValue(ink) : 255;
        }
    }
}

// Images of Size pixels, one per mark; fuchsia is transparent.
void FillBarIcons(TCustomImageList* List, Integer Size) {
    // The list takes its image size before the first image is added, and DrawMark makes bitmaps of
    // the same Size.
    List->SetSize(Size, Size);
    for (Integer i = 0; i < 35; ++i) {
        // Images 32 to 34 are the grey twins of cut, copy and paste, which RefreshControls shows
        // while those buttons are disabled. Image 24, the A of the colour button, is red.
        const TColor ink = i >= 32 ? clGray : (i == 24 ? clRed : clBlack);
        TFontStyles style;
        if (i == 0) style.Include(fsBold);
        if (i == 4) style.Include(fsItalic);
        if (i == 8) style.Include(fsUnderline);
        TBitmap b;
        DrawMark(b, Size, kIconMarks[i], ink, style);
        // Images are appended in loop order, so the list index equals the position in kIconMarks.
        // The image numbers given to the buttons depend on this.
        List->AddMasked(&b, clFuchsia);
    }
}

// The format menu's two images: a letter for the font, a pilcrow for the
// paragraph.
void FillFormatIcons(TCustomImageList* List, Integer Size) {
    List->SetSize(Size, Size);
    // The order matters: the constructor gives image 0 to the Font item and image 1 to the
    // Paragraph item.
    for (const char16_t* mark : {u"F", u"\u00b6"}) {
        TBitmap b;
        DrawMark(b, Size, mark, clNavy, {});
        List->AddMasked(&b, clFuchsia);
    }
}

// One line of the colour menu. The constructor turns Caption into the item's caption and name and
// stores Color in its Tag, where ColorClick finds it again.
struct TColorEntry {
    const char16_t* Caption;
    Integer Color;
};
// The values are laid out as blue, green, red from the high byte down: Red is 255, Lime is 255 *
// 256 = 65280 and Blue is 255 * 65536 = 16711680. The 0 for Automatic is a start value that
// InitColorMenu replaces, finding the entry by its caption.
constexpr TColorEntry kColors[] = {{u"Black", 0},        {u"Maroon", 128},       {u"Green", 32768},
                                   {u"Olive", 32896},    {u"Navy", 8388608},     {u"Purple", 8388736},
                                   {u"Teal", 8421376},   {u"Gray", 8421504},     {u"Silver", 12632256},
                                   {u"Red", 255},        {u"Lime", 65280},       {u"Yellow", 65535},
                                   {u"Blue", 16711680},  {u"Fuchsia", 16711935}, {u"Aqua", 16776960},
                                   {u"White", 16777215}, {u"Automatic", 0}};

// The list belongs to Owner, which frees it, so callers keep a plain pointer. The name must be
// unique among Owner's components.
TImageList* NewImageList(TComponent* Owner, const String& Name) {
    auto* list = new TImageList(Owner);
    list->SetName(Name);
    return list;
}

// A two-pixel separating line. Its top, width and alignment are left as they are by default;
// callers here set none of them.
TBevel* NewBevel(TComponent* Owner, TWinControl* Parent, const String& Name) {
    auto* bevel = new TBevel(Owner);
    bevel->SetName(Name);
    bevel->SetParent(Parent);
    bevel->SetShape(bsTopLine);
    bevel->SetHeight(2);
    return bevel;
}

// The caption is cleared after the name is set, because naming a control can copy the name into
// its caption, and the bar would then show it as text.
TkxToolBar* NewBar(TComponent* Owner, TWinControl* Parent, const String& Name, TCustomImageList* Images) {
    auto* bar = new TkxToolBar(Owner);
    bar->SetName(Name);
    bar->SetParent(Parent);
    bar->SetAlign(alTop);
    bar->SetHeight(25);
    bar->SetBevelOuter(bvNone);
    bar->SetCaption(u"");
    bar->SetImages(Images);
    return bar;
}

} // namespace

// ---------------------------------------------------------------- the frame

TkxRichBarFrame::TkxRichBarFrame(TComponent* AOwner) : TFrame(AOwner) {
    // The order of construction matters below: the image lists come before the menu and bars that
    // use them, the panel before the bars, and the bars before their buttons. Whatever depends on
    // the rich edit waits for Initialize, since RichEdit1 is still null here.
    SetName(u"RichBarFrame");
    SetVisible(false);

    // The same icons are drawn at 16, 24 and 32 pixels, that is 100, 150 and 200 percent. Both
    // bars start out with the 16-pixel list.
    RichEditButtonIcons = NewImageList(this, u"RichEditButtonIcons");
    FillBarIcons(RichEditButtonIcons, 16);
    RichEditButtonIcons150 = NewImageList(this, u"RichEditButtonIcons150");
    FillBarIcons(RichEditButtonIcons150, 24);
    RichEditButtonIcons200 = NewImageList(this, u"RichEditButtonIcons200");
    FillBarIcons(RichEditButtonIcons200, 32);
    FormatImages = NewImageList(this, u"FormatImages");
    FillFormatIcons(FormatImages, 16);
    FormatImages150 = NewImageList(this, u"FormatImages150");
    FillFormatIcons(FormatImages150, 24);
    FormatImages200 = NewImageList(this, u"FormatImages200");
    FillFormatIcons(FormatImages200, 32);
    ColorImages = NewImageList(this, u"ColorImages");

    // The load, save and print handlers use these three dialogs without testing for null, so the
    // fields have to be filled from here on.
    kxriched_detail::CreateRichTextFileDialogs(this, PrintDialog1, OpenDialog1, SaveDialog1);

    ColorMenu = new TPopupMenu(this);
    ColorMenu->SetName(u"ColorMenu");
    // Names are the caption plus a 1, such as Maroon1. No click handler is set here; the items get
    // theirs from InitColorMenu.
    for (const TColorEntry& entry : kColors) {
        auto* item = new TMenuItem(this);
        item->SetName(String(entry.Caption) + u"1");
        item->SetCaption(entry.Caption);
        item->SetTag(entry.Color);
        ColorMenu->GetItems()->Add(item);
    }
    FormatMenu = new TPopupMenu(this);
    FormatMenu->SetName(u"FormatMenu");
    FormatMenu->SetImages(FormatImages);
    auto formatItem = [this](TMenuItem*& Item, const String& Name, const String& Caption, TImageIndex Image,
                             void (TkxRichBarFrame::*Handler)(TObject*)) {
        Item = new TMenuItem(this);
        Item->SetName(Name);
        Item->SetCaption(Caption);
        Item->SetImageIndex(Image);
        // Handler is captured by value because the closure outlives this constructor. Item is a
        // reference to the frame's field, so the field itself receives the new item.
        Item->OnClick = [this, Handler](TObject* Sender) { (this->*Handler)(Sender); };
        FormatMenu->GetItems()->Add(Item);
    };
    // The image numbers are those of FillFormatIcons; -1 leaves Tabs without an image.
    formatItem(Font1, u"Font1", u"Font", 0, &TkxRichBarFrame::Font1Click);
    formatItem(Paragraph1, u"Paragraph1", u"Paragraph", 1, &TkxRichBarFrame::Paragraph1Click);
    formatItem(Tabs1, u"Tabs1", u"Tabs", -1, &TkxRichBarFrame::Tabs1Click);

    // Owner and parent are separate things: the frame remains the owner of this panel and its
    // contents even after the panel is given another parent.
    RichEditBar = new TPanel(this);
    RichEditBar->SetName(u"RichEditBar");
    RichEditBar->SetParent(this);
    RichEditBar->SetBevelOuter(bvNone);
    RichEditBar->SetParentColor(true);
    RichEditBar->SetCaption(u"");
    RichEditBar->SetBounds(0, 0, 500, 300);
    RichEditBar->OnEnter = [this](TObject* Sender) { RichEditBarEnter(Sender); };

    Toolbar = NewBar(this, RichEditBar, u"Toolbar", RichEditButtonIcons);
    FormatBar = NewBar(this, RichEditBar, u"FormatBar", RichEditButtonIcons);
    // Controls aligned to the top stack in order of their Top. Starting at 0 + 25 = 25 puts the
    // format bar under the tool bar.
    FormatBar->SetTop(Toolbar->GetTop() + Toolbar->GetHeight());
    FormatBarBevel = NewBevel(this, RichEditBar, u"FormatBarBevel");
    RulerBevel = NewBevel(this, RichEditBar, u"RulerBevel");
    RichEditBevel = NewBevel(this, RichEditBar, u"RichEditBevel");

    using Handler = void (TkxRichBarFrame::*)(TObject*);
    // Counts the controls made on the current bar. The button and combo helpers share it by
    // reference, so both kinds draw from one sequence.
    Integer left = 0;
    auto button = [this, &left](TkxToolBar* Bar, const String& Name, TImageIndex Image, Handler OnClick) {
        auto* b = new TkxToolButton(this);
        b->SetName(Name);
        b->SetParent(Bar);
        // The slot number times 30 is only a sorting position: the third control starts at 60.
        // Alignment to the left then packs the controls by their Left, so the order of creation is
        // the order on screen, whatever their widths.
        b->SetBounds(left++ * 30, 1, 23, 23);
        b->SetFlat(true);
        b->SetAlign(alLeft);
        b->SetAlignWithMargins(true);
        b->GetMargins()->SetBounds(0, 1, 0, 1);
        b->SetImageIndex(Image);
        // Separators pass a null handler and so end up with no OnClick.
        if (OnClick) b->OnClick = [this, OnClick](TObject* Sender) { (this->*OnClick)(Sender); };
        return b;
    };
    auto separator = [&button](TkxToolBar* Bar, const String& Name) {
        // Going through the button helper gives the separator its slot in the row; it then differs
        // in style, width and missing image.
        TkxToolButton* b = button(Bar, Name, -1, nullptr);
        b->SetStyle(kxtoolbar::tbsSeparator);
        b->SetWidth(8);
        return b;
    };
    // A check button of its own group that may go up again.
    Integer group = 10;
    auto check = [&button, &group](TkxToolBar* Bar, const String& Name, TImageIndex Image, Handler OnClick) {
        TkxToolButton* b = button(Bar, Name, Image, OnClick);
        // The groups run from 10 for bold to 15 for highlight. With one button to a group,
        // pressing one does not release another, and the alignment buttons' group 2 stays apart.
        b->SetGroupIndex(group++);
        b->SetAllowAllUp(true);
        return b;
    };
    auto combo = [this, &left](TkxToolBar* Bar, const String& Name, Integer Width) {
        auto* c = new TkxDBComboBox(this);
        c->SetName(Name);
        c->SetParent(Bar);
        c->SetBounds(left++ * 30, 1, Width, 22);
        c->SetAlign(alLeft);
        c->SetAlignWithMargins(true);
        c->GetMargins()->SetBounds(0, 1, 1, 1);
        return c;
    };

    // ---- the format bar
    FontNameCombo = combo(FormatBar, u"FontNameCombo", 180);
    // Nothing can be typed into this combo. Names missing from its list can still appear, because
    // RefreshControls puts them in as text.
    FontNameCombo->SetStyle(csDropDownList);
    FontNameCombo->SetSorted(true);
    FontNameCombo->SetDropDownCount(20);
    FontNameCombo->OnCloseUp = [this](TObject* Sender, Boolean Select) {
        FontNameComboCloseUp(Sender, Select);
    };
    FontSizeCombo = combo(FormatBar, u"FontSizeCombo", 40);
    // Unlike the font name, a size may be typed, so 13 is possible though it is not in the list.
    // FontSizeComboExit applies what was typed.
    FontSizeCombo->SetStyle(csDropDown);
    for (const char16_t* size : {u"8", u"9", u"10", u"11", u"12", u"14", u"16", u"18", u"20", u"22", u"24",
                                 u"26", u"28", u"36", u"48", u"72"})
        FontSizeCombo->GetItems()->Add(size);
    // One digit is required and two more are optional, so 8, 72 and 120 all fit.
    FontSizeCombo->GetPicture()->SetPictureMask(u"#[#][#]");
    FontSizeCombo->OnCloseUp = [this](TObject* Sender, Boolean Select) {
        FontSizeComboCloseUp(Sender, Select);
    };
    FontSizeCombo->OnExit = [this](TObject* Sender) { FontSizeComboExit(Sender); };
    FontSizeCombo->OnEnter = [this](TObject* Sender) { FontSizeComboEnter(Sender); };
    FontSizeCombo->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) {
        FontSizeComboKeyDown(Sender, Key, Shift);
    };
    // One handler serves bold, italic, underline, colour and bullet. It notes the button's state
    // before the click toggles it, which the click handlers for the styles and bullets rely on.
    const TMouseEvent styleDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                         Integer Y) { BoldButtonMouseDown(Sender, Button, Shift, X, Y); };
    BoldButton = check(FormatBar, u"BoldButton", 0, &TkxRichBarFrame::BoldButtonClick);
    BoldButton->OnMouseDown = styleDown;
    ItalicButton = check(FormatBar, u"ItalicButton", 4, &TkxRichBarFrame::ItalicButtonClick);
    ItalicButton->OnMouseDown = styleDown;
    UnderlineButton = check(FormatBar, u"UnderlineButton", 8, &TkxRichBarFrame::UnderlineButtonClick);
    UnderlineButton->OnMouseDown = styleDown;
    ColorButton = button(FormatBar, u"ColorButton", 24, &TkxRichBarFrame::ColorButtonClick);
    ColorButton->OnMouseDown = styleDown;
    FontStyleSep = separator(FormatBar, u"FontStyleSep");
    // The alignment buttons share group 2 and may not all go up, so pressing one releases the one
    // that was down. RefreshControls depends on this: it sets one button down and does not touch
    // the other three.
    auto aligned = [&button](TkxToolBar* Bar, const String& Name, TImageIndex Image, Handler OnClick) {
        TkxToolButton* b = button(Bar, Name, Image, OnClick);
        b->SetGroupIndex(2);
        return b;
    };
    LeftButton = aligned(FormatBar, u"LeftButton", 5, &TkxRichBarFrame::LeftButtonClick);
    CenterButton = aligned(FormatBar, u"CenterButton", 2, &TkxRichBarFrame::CenterButtonClick);
    RightButton = aligned(FormatBar, u"RightButton", 6, &TkxRichBarFrame::RightButtonClick);
    JustifyButton = aligned(FormatBar, u"JustifyButton", 25, &TkxRichBarFrame::JustifyButtonClick);
    AlignmentSep = separator(FormatBar, u"AlignmentSep");
    NumberingButton = check(FormatBar, u"NumberingButton", 31, &TkxRichBarFrame::NumberingButtonClick);
    NumberingButton->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                          Integer Y) {
        NumberingButtonMouseDown(Sender, Button, Shift, X, Y);
    };
    BulletButton = check(FormatBar, u"BulletButton", 1, &TkxRichBarFrame::BulletButtonClick);
    BulletButton->OnMouseDown = styleDown;
    // No mouse-down handler here: HighlightButtonClick reads the button's state after the toggle
    // instead of tempDown.
    HighlightButton = check(FormatBar, u"HighlightButton", 26, &TkxRichBarFrame::HighlightButtonClick);

    // ---- the tool bar
    left = 0;
    // The counter was set back to 0 above, since positions count within one bar.
    NewButton = button(Toolbar, u"NewButton", 14, &TkxRichBarFrame::NewButtonClick);
    LoadButton = button(Toolbar, u"LoadButton", 17, &TkxRichBarFrame::LoadButtonClick);
    SaveAsButton = button(Toolbar, u"SaveAsButton", 18, &TkxRichBarFrame::SaveAsButtonClick);
    Sep1 = separator(Toolbar, u"Sep1");
    PrintButton = button(Toolbar, u"PrintButton", 15, &TkxRichBarFrame::PrintButtonClick);
    PrintPreviewButton =
        button(Toolbar, u"PrintPreviewButton", 27, &TkxRichBarFrame::PrintPreviewButtonClick);
    Sep2 = separator(Toolbar, u"Sep2");
    FindButton = button(Toolbar, u"FindButton", 11, &TkxRichBarFrame::FindButtonClick);
    SpellButton = button(Toolbar, u"SpellButton", 16, &TkxRichBarFrame::SpellButtonClick);
    Sep3 = separator(Toolbar, u"Sep3");
    CutButton = button(Toolbar, u"CutButton", 20, &TkxRichBarFrame::CutButtonClick);
    CopyButton = button(Toolbar, u"CopyButton", 19, &TkxRichBarFrame::CopyButtonClick);
    PasteButton = button(Toolbar, u"PasteButton", 21, &TkxRichBarFrame::PasteButtonClick);
    Sep4 = separator(Toolbar, u"Sep4");
    UndoButton = button(Toolbar, u"UndoButton", 23, &TkxRichBarFrame::UndoButtonClick);
    RedoButton = button(Toolbar, u"RedoButton", 22, &TkxRichBarFrame::RedoButtonClick);
    Sep5 = separator(Toolbar, u"Sep5");
    FormatOptionsButton =
        button(Toolbar, u"FormatOptionsButton", 28, &TkxRichBarFrame::FormatOptionsButtonClick);
    FormatOptionsButton->SetCaption(u"Format");
    FormatOptionsButton->SetHint(u"Format");
    InsertObjectButton =
        button(Toolbar, u"InsertObjectButton", 30, &TkxRichBarFrame::InsertObjectButtonClick);
    Sep6 = separator(Toolbar, u"Sep6");
    UserButtonSep = separator(Toolbar, u"UserButtonSep");
    UserButtonSep->SetVisible(false);
    ZoomCombo = combo(Toolbar, u"ZoomCombo", 70);
    ZoomCombo->SetStyle(csDropDownList);
    // The order must match kFactors in ZoomComboCloseUp, which turns the item's index into a
    // factor without reading its text. An entry added here needs its factor at the same place
    // there.
    for (const char16_t* zoom : {u"500%", u"200%", u"150%", u"100%", u"75%", u"50%", u"25%"})
        ZoomCombo->GetItems()->Add(zoom);
    ZoomCombo->OnCloseUp = [this](TObject* Sender, Boolean Select) { ZoomComboCloseUp(Sender, Select); };
}

// Deleting null does nothing, so this holds when no copies were made. If a copy's owner freed it
// earlier, Notification has already cleared the pointer and it is not freed twice.
TkxRichBarFrame::~TkxRichBarFrame() {
    delete NewFormatMenu;
    delete NewColorMenu;
}

// Clears the pointers to components that are going away. With RichEdit1 null, RefreshControls,
// ResizeBar and the handlers that test it return without doing anything.
void TkxRichBarFrame::Notification(TComponent* AComponent, TOperation Operation) {
    TFrame::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == NewFormatMenu) NewFormatMenu = nullptr;
    if (AComponent == NewColorMenu) NewColorMenu = nullptr;
    if (AComponent == RichEdit1) RichEdit1 = nullptr;
}

// The bar is found through ownership. The result is null when the frame belongs to something else,
// so callers test it before use.
TkxRichEditBar* TkxRichBarFrame::Bar() const {
    return dynamic_cast<TkxRichEditBar*>(GetOwner());
}

// The ruler and its marker do not exist before Initialize, and a resize can come earlier, hence
// the chain of tests. With the ruler's right edge at 500 and a marker 9 pixels wide, the limit is
// 500 - 4 = 496.
void TkxRichBarFrame::ResizeBar() {
    if (!RichEdit1 || !RichEdit1->HandleAllocated() || !kxRulerPanel || !kxRulerPanel->RightDragButton)
        return;
    TkxTrackIcon* right = kxRulerPanel->RightDragButton;
    right->SetMaxValue(kxRulerPanel->RulerRect.Right - right->GetWidth() / 2);
}

// RichEdit1 must be set before this call, as the font and zoom steps read from it. The lists are
// filled before RefreshControls runs, because it looks up the selection's font in them.
void TkxRichBarFrame::Initialize() {
    // Once: a second call refills the lists but keeps the ruler it made.
    if (!kxRulerPanel) kxRulerPanel = new TkxRulerPanel(this);
    kxRulerPanel->SetName(u"kxRulerPanel");
    kxRulerPanel->RichEdit = RichEdit1;
    kxRulerPanel->SetParentColor(true);
    kxRulerPanel->SetParent(RichEditBar);
    kxRulerPanel->SetBevelOuter(bvNone);
    kxRulerPanel->SetCaption(u"");
    // With the format bar at 25 and 25 high, the ruler starts at 25 + 25 + 10 = 60, below both
    // bars.
    kxRulerPanel->SetTop(FormatBar->GetTop() + FormatBar->GetHeight() + 10);
    kxRulerPanel->SetHeight(30);
    kxRulerPanel->UpdateSize(RichEdit1);
    kxRulerPanel->CreateDragButtons();
    kxRulerPanel->SetAlign(alNone);

    // The fonts the rich edit can show; in printer-width mode only those the
    // printer has as well, so the screen shows what will print.
    TStrings* items = FontNameCombo->GetItems();
    // The update bracket keeps the combo from reacting to every single font, and clearing first
    // keeps a second call from doubling the list.
    items->BeginUpdate();
    items->Clear();
    TStrings* screenFonts = Screen->GetFonts();
    const Boolean printerOnly = RichEdit1->EffectiveEditWidth() == rewPrinterSize;
    // The printer is asked for its fonts only in printer-width mode. A null list means no filter
    // in the loop below.
    TStrings* printerFonts = printerOnly ? Printer()->GetFonts() : nullptr;
    for (Integer i = 0; i < screenFonts->GetCount(); ++i) {
        const String name = screenFonts->GetStrings(i);
        if (printerFonts && printerFonts->IndexOf(name) < 0) continue;
        items->Add(name);
    }
    items->EndUpdate();

    // The small addend makes up for binary rounding: a factor of 0.29 times 100 comes out just
    // below 29, and plain truncation would show 28%. A factor of 1 gives "100%", which is in the
    // list.
    const String zoom = IntToStr(Integer(std::trunc(RichEdit1->GetZoomFactor() * 100 + 1e-9))) + u"%";
    const Integer at = ZoomCombo->GetItems()->IndexOf(zoom);
    if (at >= 0)
        ZoomCombo->SetItemIndex(at);
    else {
        // A zoom outside the list, such as 110%, is shown as text with no item selected.
        ZoomCombo->SetItemIndex(-1);
        ZoomCombo->SetText(zoom);
    }

    // RefreshControls returns early while the rich edit has no window; the colour menu is set up
    // either way.
    RefreshControls();
    InitColorMenu();
    if (!FCanvas) FCanvas = std::make_unique<TCanvas>();
}

// Data flows one way here, from the rich edit to the bars. Handlers call this after a change so
// that the buttons show what the edit really holds, not what was clicked.
void TkxRichBarFrame::RefreshControls() {
    if (!RichEdit1 || !RichEdit1->HandleAllocated()) return;
    TTextAttributes* sel = RichEdit1->GetSelAttributes();
    const TFontStyles style = sel->GetStyle();
    BoldButton->SetDown(style.Contains(fsBold));
    UnderlineButton->SetDown(style.Contains(fsUnderline));
    ItalicButton->SetDown(style.Contains(fsItalic));

    const String name = sel->GetName();
    const Integer nameAt = FontNameCombo->GetItems()->IndexOf(name);
    if (nameAt >= 0) {
        FontNameCombo->SetItemIndex(nameAt);
        // Puts the colour back to normal, since an earlier selection may have left it red.
        FontNameCombo->GetFont()->SetColor(clWindowText);
    } else {
        // a drop-down list shows only its items' texts: the name is put
        // in as the combo's text itself
        FontNameCombo->SetItemIndex(-1);
        FontNameCombo->SetText(name);
        // Red marks a face that is not in the list, for instance one the printer lacks in
        // printer-width mode.
        FontNameCombo->GetFont()->SetColor(clRed);
    }

    const String size = IntToStr(sel->GetSize());
    const Integer sizeAt = FontSizeCombo->GetItems()->IndexOf(size);
    if (sizeAt >= 0)
        FontSizeCombo->SetItemIndex(sizeAt);
    else {
        // A size such as 13 has no item, so the selection is dropped and the number is shown as
        // text.
        FontSizeCombo->SetItemIndex(-1);
        FontSizeCombo->SetComboText(size);
    }

    const TkxRichEditNumberingLetter numbering = RichEdit1->GetNumbering();
    BulletButton->SetDown(numbering == renBullet);
    // Relies on the enumeration placing the numbered styles after renBullet. Bullet tests for
    // equality and numbering for greater, so the two buttons cannot both be down.
    NumberingButton->SetDown(numbering > renBullet);
    // Both sides are resolved to real colours first, so a system colour and the equal plain value
    // count as the same.
    HighlightButton->SetDown(ColorToRGB(RichEdit1->GetTextBackgroundColor()) ==
                             ColorToRGB(RichEdit1->GetHighlightColor()));

    // Right and centre are known from the alignment itself. Justified text falls into the default
    // branch, where the paragraph format is read to tell it from left-aligned text.
    switch (RichEdit1->GetParagraph()->GetAlignment()) {
    case taRightJustify:
        RightButton->SetDown(true);
        break;
    case taCenter:
        CenterButton->SetDown(true);
        break;
    default: {
        TkxParaFormat2 pf;
        RichEdit1->GetParaFormat(pf);
        (pf.wAlignment == PFA_JUSTIFY ? JustifyButton : LeftButton)->SetDown(true);
    }
    }

    const Boolean readOnly = RichEdit1->GetReadOnly();
    // Two conditions must hold: the edit can take what is on the clipboard, and it is not
    // read-only. The image follows the same result, 21 in black or 34 in grey.
    const Boolean canPaste = RichEdit1->CanPaste() && !readOnly;
    PasteButton->SetEnabled(canPaste);
    PasteButton->SetImageIndex(canPaste ? 21 : 34);
    UndoButton->SetEnabled(RichEdit1->CanUndo());
    UndoButton->SetImageIndex(23);
    RedoButton->SetEnabled(RichEdit1->CanRedo());
    const Boolean selected = RichEdit1->GetSelLength() > 0;
    // True without a custom style, and under one only when the high-resolution settings are on. It
    // affects the image of the cut button, not whether the button is enabled.
    const Boolean plainIcons =
        !kxIsCustomStyle(RichEdit1) || kxInternational->GetHiResSettings()->IsEnabled();
    const Boolean canCut = selected && !readOnly;
    CutButton->SetEnabled(canCut);
    CutButton->SetImageIndex(canCut && plainIcons ? 20 : 32);
    // Copying does not change the text, so a selection is enough even when the edit is read-only.
    CopyButton->SetEnabled(selected);
    CopyButton->SetImageIndex(selected ? 19 : 33);
    if (kxRulerPanel) kxRulerPanel->UpdateDragIcons();
}

// Callers ask again at each use and do not keep the result, because the copy can appear later or
// be cleared by Notification.
TPopupMenu* TkxRichBarFrame::EffectiveColorMenu() {
    return kxIsCustomStyle(this) && NewColorMenu ? NewColorMenu : ColorMenu;
}

// Sets up the menu that is in effect at the time of the call, and only that one. A copy that takes
// over later has to pass through here as well to get its click handlers from this frame.
void TkxRichBarFrame::InitColorMenu() {
    TPopupMenu* menu = EffectiveColorMenu();
    TMenuItem* items = menu->GetItems();
    const Boolean ownerDraw = !kxIsCustomStyle(this);
    menu->SetOwnerDraw(ownerDraw);
    for (Integer i = 0; i < items->GetCount(); ++i) {
        TMenuItem* item = items->GetItems(i);
        if (ownerDraw) {
            // The platform's menu asks the item itself; it answers as the
            // bar answers the system's owner-draw messages.
            item->OnMeasureItem = [this, item](TObject*, TCanvas* ACanvas, Integer& Width, Integer& Height) {
                if (TkxRichEditBar* bar = Bar()) bar->MeasureColorItem(item, ACanvas, Width, Height);
            };
            item->OnAdvancedDrawItem = [this, item](TObject*, TCanvas* ACanvas, TRect ARect,
                                                    TOwnerDrawState State) {
                if (TkxRichEditBar* bar = Bar())
                    bar->DrawColorItem(item, ACanvas, ARect, State.Contains(odSelected));
            };
        }
        // Set with and without owner drawing, since choosing a colour works the same in both
        // cases.
        item->OnClick = [this](TObject* Sender) { ColorClick(Sender); };
    }
    // Automatic takes the edit's own font colour at this moment, or the window text colour when
    // there is no edit. A later change of that font reaches the menu with the next call.
    if (TMenuItem* automatic = items->Find(u"Automatic"))
        automatic->SetTag(RichEdit1 ? RichEdit1->GetFont()->GetColor() : clWindowText);
}

void TkxRichBarFrame::ColorClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || !RichEdit1) return;
    // BeginEditing comes before the change, the same order as in the size, face, cut and paste
    // handlers.
    RichEdit1->BeginEditing();
    RichEdit1->GetSelAttributes()->SetColor(TColor(item->GetTag()));
}

void TkxRichBarFrame::SetRichEditFontName(const String& Name) {
    // Choosing the face the selection already has ends here, so it does not begin an edit.
    if (!RichEdit1 || RichEdit1->GetSelAttributes()->GetName() == Name) return;
    TkxCharFormat2 cf;
    // The mask limits the message to face and character set; size, style and colour of the
    // selection stay as they are. Sending both together keeps the character set in step with the
    // face.
    cf.dwMask = CFM_FACE | CFM_CHARSET;
    // LF_FACESIZE is 32 and includes the terminating zero, so at most 31 characters are copied.
    // The copy itself does not write that zero.
    const String face = Name.substr(0, LF_FACESIZE - 1);
    std::copy(face.begin(), face.end(), cf.szFaceName);
    cf.bCharSet = RichEdit1->GetCharSetOfFontName(Name);
    RichEdit1->BeginEditing();
    SendMessage(RichEdit1->GetHandle(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

// ---- the format bar

void TkxRichBarFrame::FontNameComboCloseUp(TObject*, Boolean Select) {
    // Select is false when the list was closed without a choice.
    if (!Select) return;
    SetRichEditFontName(FontNameCombo->GetText());
    // Focus goes back to the text so that typing carries on there with the new face.
    if (RichEdit1->CanFocus()) RichEdit1->SetFocus();
    RefreshControls();
}

void TkxRichBarFrame::FontSizeComboCloseUp(TObject*, Boolean Select) {
    const String text = FontSizeCombo->GetText();
    // StrToInt raises an exception on text that is not a number, so kxStrToInt tests it first.
    if (!Select || text.empty() || !kxStrToInt(text)) return;
    RichEdit1->BeginEditing();
    RichEdit1->GetSelAttributes()->SetSize(StrToInt(text));
    if (RichEdit1->CanFocus()) RichEdit1->SetFocus();
    RefreshControls();
}

// This is how a typed size gets applied. The refresh runs in any case, so an empty or unusable
// entry is replaced by the selection's real size.
void TkxRichBarFrame::FontSizeComboExit(TObject*) {
    const String text = FontSizeCombo->GetText();
    if (!text.empty() && kxStrToInt(text)) {
        RichEdit1->BeginEditing();
        RichEdit1->GetSelAttributes()->SetSize(StrToInt(text));
    }
    RefreshControls();
}

void TkxRichBarFrame::FontSizeComboEnter(TObject*) {
    // With all the text selected, typing a new size replaces the old one.
    FontSizeCombo->SelectAll();
}

void TkxRichBarFrame::FontSizeComboKeyDown(TObject*, Word& Key, TShiftState) {
    // Key is passed by reference, and zero means the key has been dealt with. Enter does not apply
    // the size; that happens on leaving the combo.
    if (Key == VK_RETURN) Key = 0;
}

void TkxRichBarFrame::BoldButtonMouseDown(TObject* Sender, TMouseButton, TShiftState, Integer, Integer) {
    // Another kind of sender leaves tempDown as it was.
    if (auto* b = dynamic_cast<TkxCustomSpeedButton*>(Sender)) tempDown = b->GetDown();
}

void TkxRichBarFrame::NumberingButtonMouseDown(TObject* Sender, TMouseButton, TShiftState, Integer, Integer) {
    if (auto* b = dynamic_cast<TkxCustomSpeedButton*>(Sender)) tempDown = b->GetDown();
}

// Turns a style to the opposite of what it was when the mouse went down. If bold was on, tempDown
// is true and SetBold gets false. The field is shared by several buttons, so it is meaningful just
// for the click that follows the mouse-down.
void TkxRichBarFrame::StyleClick(TObject*, Integer Style) {
    if (!RichEdit1) return;
    switch (Style) {
    case fsBold:
        RichEdit1->SetBold(!tempDown);
        break;
    case fsItalic:
        RichEdit1->SetItalic(!tempDown);
        break;
    // Underline is the one other style the click handlers pass.
    default:
        RichEdit1->SetUnderline(!tempDown);
        break;
    }
    RefreshControls();
}

void TkxRichBarFrame::BoldButtonClick(TObject* Sender) {
    StyleClick(Sender, fsBold);
}
void TkxRichBarFrame::ItalicButtonClick(TObject* Sender) {
    StyleClick(Sender, fsItalic);
}
void TkxRichBarFrame::UnderlineButtonClick(TObject* Sender) {
    StyleClick(Sender, fsUnderline);
}

void TkxRichBarFrame::PopupBelow(TPopupMenu* Menu, TControl* Button) {
    // For a button 23 pixels high whose top-left corner is at 100, 50 on the screen, the menu
    // opens at 99, 73.
    const TPoint p = Button->ClientToScreen(Point(-1, Button->GetHeight()));
    Menu->Popup(p.X, p.Y);
}

void TkxRichBarFrame::ColorButtonClick(TObject*) {
    if (kxIsCustomStyle(this)) {
        PopupBelow(EffectiveColorMenu(), ColorButton);
        return;
    }
    // The system's menu tracking, owned by the bar's window: the bar
    // measures the owner-drawn items and clicks the one chosen.
    TkxRichEditBar* bar = Bar();
    // Without a bar there is no window to own the menu tracking, so no menu opens.
    if (!bar) return;
    const TPoint p = ColorButton->ClientToScreen(Point(-1, ColorButton->GetHeight()));
    TrackPopupMenuFor(EffectiveColorMenu(), p.X, p.Y, tbLeftButton, bar->GetHandle());
}

void TkxRichBarFrame::AlignmentClick(const String& Alignment) {
    if (!RichEdit1) return;
    // The option set holds rpoAlignment alone; the arguments after the alignment text are all
    // false, zero or null.
    RichEdit1->SetParaFormat(TkxRichEditParaOptions{rpoAlignment}, Alignment, false, 0, 0, 0, 0, nullptr, 0,
                             0, 0, 0);
    RefreshControls();
}

void TkxRichBarFrame::LeftButtonClick(TObject*) {
    // The alignment is passed as the paragraph dialog's own text for it, in the language in use.
    // The four handlers take it from there, so a translated caption does not need a change here.
    AlignmentClick(kxInternational->GetRichEdit()->GetParagraphDialog()->GetAlignLeft());
}
void TkxRichBarFrame::CenterButtonClick(TObject*) {
    AlignmentClick(kxInternational->GetRichEdit()->GetParagraphDialog()->GetAlignCenter());
}
void TkxRichBarFrame::RightButtonClick(TObject*) {
    AlignmentClick(kxInternational->GetRichEdit()->GetParagraphDialog()->GetAlignRight());
}
void TkxRichBarFrame::JustifyButtonClick(TObject*) {
    AlignmentClick(kxInternational->GetRichEdit()->GetParagraphDialog()->GetAlignJustify());
}

void TkxRichBarFrame::NumberingButtonClick(TObject*) {
    if (!RichEdit1) return;
    RichEdit1->BeginEditing();
    // Decided by the edit's current numbering, not by tempDown. Any numbered style goes to none;
    // plain and bulleted paragraphs both go to Arabic numbers.
    RichEdit1->SetNumbering(RichEdit1->GetNumbering() > renBullet ? renNone : renArabic);
    RefreshControls();
}

void TkxRichBarFrame::BulletButtonClick(TObject*) {
    if (!RichEdit1) return;
    // As with the styles, tempDown holds the state before the click, so its opposite is what the
    // user asked for.
    RichEdit1->SetBullet(!tempDown);
    RefreshControls();
}

void TkxRichBarFrame::HighlightButtonClick(TObject*) {
    if (!RichEdit1) return;
    RichEdit1->BeginEditing();
    // The button has already toggled by now: down means highlight, up passes TColor(-1) in place
    // of a colour.
    RichEdit1->SetTextBackgroundColor(HighlightButton->GetDown() ? RichEdit1->GetHighlightColor()
                                                                 : TColor(-1));
    RefreshControls();
}

// ---- the tool bar

namespace {

// The editor window's own handler of a file command when the rich edit
// sits on that window; false elsewhere.
Boolean RunWindowHandler(TkxCustomRichEdit* Edit, const String& Handler, TObject* Sender) {
    // A null edit gives a null form and so false. False tells the caller to carry out the command
    // itself.
    TCustomForm* form = Edit ? GetParentForm(Edit) : nullptr;
    if (!form || !kxIsClass(form, u"TkxRichEditForm")) return false;
    // The handler is looked up by name at run time, so the strings passed in must match the
    // window's method names exactly; the compiler cannot check them. If the name is not found, the
    // caller's own action runs.
    PMethodInfo m = MethodAddress(form, Handler);
    if (!m) return false;
    InvokeMethod(form, m, {Variant(Sender)});
    return true;
}

} // namespace

void TkxRichBarFrame::NewButtonClick(TObject*) {
    // Any answer but OK, including closing the dialog, leaves the text alone.
    if (MessageDlg(kxInternational->GetUserMessages()->GetRichEditClearWarning(), mtConfirmation,
                   TMsgDlgButtons{mbOK, mbCancel}, 0) != mrOk)
        return;
    RichEdit1->BeginEditing();
    RichEdit1->Clear();
    // Set after Clear, so the emptied text counts as a change whatever state Clear leaves behind.
    RichEdit1->SetModified(true);
    RefreshControls();
}

void TkxRichBarFrame::LoadButtonClick(TObject* Sender) {
    // The window's handler does the whole job when there is one; the dialog below is for a rich
    // edit placed elsewhere.
    if (RunWindowHandler(RichEdit1, u"Load1Click", Sender)) return;
    if (!OpenDialog1->Execute()) return;
    RichEdit1->GetLines()->LoadFromFile(OpenDialog1->GetFileName());
    if (RichEdit1->CanFocus()) RichEdit1->SetFocus();
}

void TkxRichBarFrame::SaveAsButtonClick(TObject* Sender) {
    if (RunWindowHandler(RichEdit1, u"SaveAs1Click", Sender)) return;
    if (!SaveDialog1->Execute()) return;
    const String name = SaveDialog1->GetFileName();
    // The question comes up only for a file that exists. No and Cancel both end the command
    // without going back to the file dialog.
    if (FileExists(name) && MessageDlg(Format(u"OK to overwrite %s", {name}), mtConfirmation,
                                       TMsgDlgButtons{mbYes, mbNo, mbCancel}, 0) != mrYes)
        return;
    // Filter indexes count from 1, so this is the second file type in the dialog.
    if (SaveDialog1->GetFilterIndex() == 2) {
        // plain text only for this save; the control stays rich afterwards,
        // also when the save fails
        RichEdit1->SetPlainText(true);
        try {
            RichEdit1->GetLines()->SaveToFile(name);
        } catch (...) {
            RichEdit1->SetPlainText(false);
            // The error goes on to the caller once the rich mode is back.
            throw;
        }
        RichEdit1->SetPlainText(false);
    } else {
        RichEdit1->GetLines()->SaveToFile(name);
    }
}

void TkxRichBarFrame::PrintButtonClick(TObject* Sender) {
    if (RunWindowHandler(RichEdit1, u"Print1Click", Sender)) return;
    // Set before the dialog is shown, so the user sees it preselected and can still turn it off.
    PrintDialog1->SetCollate(true);
    if (!PrintDialog1->Execute()) return;
    RichEdit1->Print(RichEdit1->GetPrintJobName());
}

void TkxRichBarFrame::PrintPreviewButtonClick(TObject*) {
    RichEdit1->PrintPreview();
}
void TkxRichBarFrame::FindButtonClick(TObject*) {
    RichEdit1->ExecuteFindDialog();
}
void TkxRichBarFrame::SpellButtonClick(TObject*) {
    RichEdit1->MSWordSpellChecker();
}

void TkxRichBarFrame::CutButtonClick(TObject*) {
    RichEdit1->BeginEditing();
    RichEdit1->CutToClipboard();
    RefreshControls();
}

void TkxRichBarFrame::CopyButtonClick(TObject*) {
    // No BeginEditing here, as copying leaves the text unchanged.
    RichEdit1->CopyToClipboard();
    RefreshControls();
}

void TkxRichBarFrame::PasteButtonClick(TObject*) {
    RichEdit1->BeginEditing();
    RichEdit1->PasteFromClipboard();
    RefreshControls();
}

void TkxRichBarFrame::UndoButtonClick(TObject*) {
    // Undo goes straight to the control as a message. The refresh matters afterwards because both
    // undo and redo may have become possible or impossible.
    SendMessage(RichEdit1->GetHandle(), EM_UNDO, 0, 0);
    RefreshControls();
}

void TkxRichBarFrame::RedoButtonClick(TObject*) {
    SendMessage(RichEdit1->GetHandle(), EM_REDO, 0, 0);
    RefreshControls();
}

void TkxRichBarFrame::FormatOptionsButtonClick(TObject*) {
    // The same choice as EffectiveColorMenu makes, for the format menu: the copy under a custom
    // style if it exists, else the original.
    PopupBelow(kxIsCustomStyle(this) && NewFormatMenu ? NewFormatMenu : FormatMenu, FormatOptionsButton);
}

void TkxRichBarFrame::InsertObjectButtonClick(TObject*) {
    RichEdit1->InsertObjectDialog();
}

void TkxRichBarFrame::ZoomComboCloseUp(TObject*, Boolean) {
    // Runs parallel to the items of ZoomCombo: index 2 is "150%" and gives 1.5.
    static constexpr Double kFactors[] = {5, 2, 1.5, 1, 0.75, 0.5, 0.25};
    const Integer index = ZoomCombo->GetItemIndex();
    // An index outside the table, including -1 for no selected item, gives a factor of 1.
    const Double factor = index >= 0 && index < Integer(std::size(kFactors)) ? kFactors[index] : 1;
    RichEdit1->SetZoomFactor(factor);
    // The ruler is measured after the new zoom is set, its markers then move through
    // RefreshControls, and the repaint comes last so that it draws both.
    if (kxRulerPanel) kxRulerPanel->UpdateSize(RichEdit1);
    RefreshControls();
    if (kxRulerPanel) kxRulerPanel->Invalidate();
}

void TkxRichBarFrame::Font1Click(TObject*) {
    RichEdit1->ExecuteFontDialog();
    // The dialog may have changed face, size or style, which the format bar shows.
    RefreshControls();
}

void TkxRichBarFrame::Paragraph1Click(TObject*) {
    RichEdit1->ExecuteParagraphDialog();
    // The paragraph dialog can move the indents, so the ruler's markers are brought up to date.
    if (kxRulerPanel) kxRulerPanel->UpdateDragIcons();
}

void TkxRichBarFrame::Tabs1Click(TObject*) {
    RichEdit1->ExecuteTabDialog();
}

void TkxRichBarFrame::RichEditBarEnter(TObject*) {}

} // namespace velmora

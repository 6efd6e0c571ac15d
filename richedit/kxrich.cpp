/*
 * Runs the window in which a rich edit's text is edited apart from its source. FormShow copies
 * OrigRichEdit into RichEdit1, fits the menus, bar, ruler and status bar to the editor options and
 * takes over the application's hint event, which FormClose gives back. Commands act on RichEdit1
 * and mostly end in RefreshControls, which brings the menu in line with the text and selection.
 * The modal result carries the outcome: FormCloseQuery settles on mrOk for changes to keep and
 * mrCancel for changes to drop. Page setup and the file dialogs are at the end.
 */
#include "richedit/kxrich.h"

#include "richedit/kxriched_internal.h"
#include "richedit/kxricheditbar.h"
#include "richedit/kxruler.h"

#include "buttons/kxtoolbar.h"
#include "edits/kxdbcomb.h"
#include "edits/kxdotdot.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/classes/publishing.h"
#include "platform/controls/bevel.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/menus.h"
#include "platform/controls/statusbar.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/styles.h"
#include "platform/printing/pagesetup.h"
#include "platform/printing/printers.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/application.h"
#include "platform/windows/geometry.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/services.h"
#include "platform/windows/sysmetrics.h"

#include <cmath>

namespace velmora {

namespace {


// The colour items of the bar's colour menu, with their colours as tags.
struct TColorItem {
    // Becomes the menu item's caption as it stands.
    const Char* Caption;
    Integer Tag;
};
// The tags are colour values with red in the lowest byte: Red is 255 and Blue is 255 * 65536 =
// 16711680. Black and Automatic share tag 0, so only the caption or name tells them apart. The
// position gives each item its name, ColorItem1 to ColorItem17.
const TColorItem kColorItems[] = {
    {u"Black", 0},          {u"Maroon", 128},       {u"Green", 32768},      {u"Olive", 32896},
    {u"Navy", 8388608},     {u"Purple", 8388736},   {u"Teal", 8421376},     {u"Gray", 8421504},
    {u"Silver", 12632256},  {u"Red", 255},          {u"Lime", 65280},       {u"Yellow", 65535},
    {u"Blue", 16711680},    {u"Fuchsia", 16711935}, {u"Aqua", 16776960},    {u"White", 16777215},
    {u"Automatic", 0},
};

// Plain square images standing for the window's icons: the images are drawn
// here rather than kept as files.
void FillIcons(TCustomImageList* List, Integer Size, Integer Count) {
    List->SetSize(Size, Size);
    for (Integer i = 0; i < Count; ++i) {
        TBitmap b;
        b.SetSize(Size, Size);
        TCanvas* c = b.GetCanvas();
        // The ground is painted in the same fuchsia that AddMasked receives below, so the rim
        // around the square comes out transparent.
        c->GetBrush()->SetColor(clFuchsia);
        c->FillRect(Rect(0, 0, Size, Size));
        // Each index gets a fill of its own: 0 gives 0x404040, 1 gives 0x404040 + 0x0B1F37 =
        // 0x4B5F77. The remainder stays below 0xBFBFBF, so the sum is at most 0xFFFFFE and never
        // runs past 24 bits.
        c->GetBrush()->SetColor(TColor(0x404040 + (i * 0x0B1F37) % 0xBFBFBF));
        c->GetPen()->SetColor(clBlack);
        // The rim is an eighth of the size, 2 pixels for 16 and 4 for 32, so both sizes show the
        // same picture.
        const Integer m = Size / 8;
        c->Rectangle(m, m, Size - m, Size - m);
        List->AddMasked(&b, clFuchsia);
    }
}

// Adds the item at the end of Parent, so the order of the calls is the order in the menu. Owner
// frees the item. An image of -1 and scNone stand for no picture and no shortcut.
TMenuItem* NewItem(TComponent* Owner, TMenuItem* Parent, const Char* Name, const Char* Caption,
                   TImageIndex Image = -1, TShortCut Key = scNone) {
    auto* item = new TMenuItem(Owner);
    item->SetName(Name);
    item->SetCaption(Caption);
    item->SetImageIndex(Image);
    item->SetShortCut(Key);
    Parent->Add(item);
    return item;
}

// Letter must be a capital: the virtual key codes of letters equal their capital characters, and a
// small letter would name a different key.
TShortCut Ctrl(Char Letter) { return ShortCut(Word(Letter), TShiftState{ssCtrl}); }

// The text a caption falls back to when the global texts leave it empty.
String OrDefault(const String& Value, const Char* Default) { return Value.empty() ? String(Default) : Value; }

} // namespace

// Both handlers pass the message on to the inherited handling as well: WMCommand before its own
// work, WMClose after it.
VELMORA_MESSAGES(TkxRichEditForm) {
    m.On(WM_COMMAND, &TkxRichEditForm::WMCommand);
    m.On(WM_CLOSE, &TkxRichEditForm::WMClose);
}

// Makes the handlers reachable by name. The names are plain text, so the compiler does not notice
// when a renamed method and its entry no longer match.
VELMORA_PUBLISHED(TkxRichEditForm) {
    using Self = TkxRichEditForm;
    r.Method(u"FormCreate", &Self::FormCreate);
    r.Method(u"FormDestroy", &Self::FormDestroy);
    r.Method(u"FormShow", &Self::FormShow);
    r.Method(u"FormClose", &Self::FormClose);
    r.Method(u"FormCloseQuery", &Self::FormCloseQuery);
    r.Method(u"FormKeyPress", &Self::FormKeyPress);
    r.Method(u"FormKeyUp", &Self::FormKeyUp);
    r.Method(u"FormResize", &Self::FormResize);
    r.Method(u"FormChangeHint", &Self::FormChangeHint);
    r.Method(u"HorzScrollRichEdit", &Self::HorzScrollRichEdit);
    r.Method(u"HandleDropDownKeysForCombo", &Self::HandleDropDownKeysForCombo);
    r.Method(u"RichEdit1SelectionChange", &Self::RichEdit1SelectionChange);
    r.Method(u"Load1Click", &Self::Load1Click);
    r.Method(u"SaveAs1Click", &Self::SaveAs1Click);
    r.Method(u"SaveExit1Click", &Self::SaveExit1Click);
    r.Method(u"PrintPreviewButtonClick", &Self::PrintPreviewButtonClick);
    r.Method(u"Print1Click", &Self::Print1Click);
    r.Method(u"PageSetup1Click", &Self::PageSetup1Click);
    r.Method(u"Exit1Click", &Self::Exit1Click);
    r.Method(u"Edit1Click", &Self::Edit1Click);
    r.Method(u"Undo1Click", &Self::Undo1Click);
    r.Method(u"Redo1Click", &Self::Redo1Click);
    r.Method(u"Cut1Click", &Self::Cut1Click);
    r.Method(u"Copy1Click", &Self::Copy1Click);
    r.Method(u"Paste1Click", &Self::Paste1Click);
    r.Method(u"Clear1Click", &Self::Clear1Click);
    r.Method(u"SelectAll1Click", &Self::SelectAll1Click);
    r.Method(u"Find1Click", &Self::Find1Click);
    r.Method(u"FindNext1Click", &Self::FindNext1Click);
    r.Method(u"Replace1Click", &Self::Replace1Click);
    r.Method(u"Toolbar1Click", &Self::Toolbar1Click);
    r.Method(u"FormatBar1Click", &Self::FormatBar1Click);
    r.Method(u"StatusBar1Click", &Self::StatusBar1Click);
    r.Method(u"Ruler1Click", &Self::Ruler1Click);
    r.Method(u"InsertObject1Click", &Self::InsertObject1Click);
    r.Method(u"Font1Click", &Self::Font1Click);
    r.Method(u"Paragraph1Click", &Self::Paragraph1Click);
    r.Method(u"Tabs1Click", &Self::Tabs1Click);
    r.Method(u"Spelling1Click", &Self::Spelling1Click);
    r.Method(u"BoldButtonClick", &Self::BoldButtonClick);
    r.Method(u"ItalicButtonClick", &Self::ItalicButtonClick);
    r.Method(u"UnderlineButtonClick", &Self::UnderlineButtonClick);
    r.Method(u"BoldButtonMouseDown", &Self::BoldButtonMouseDown);
    r.Method(u"LeftButtonClick", &Self::LeftButtonClick);
    r.Method(u"CenterButtonClick", &Self::CenterButtonClick);
    r.Method(u"RightButtonClick", &Self::RightButtonClick);
    r.Method(u"JustifyButtonClick", &Self::JustifyButtonClick);
    r.Method(u"BulletButtonClick", &Self::BulletButtonClick);
    r.Method(u"NumberingButtonClick", &Self::NumberingButtonClick);
    r.Method(u"HighlightButtonClick", &Self::HighlightButtonClick);
    r.Method(u"NewButtonClick", &Self::NewButtonClick);
    r.Method(u"SaveAsButtonClick", &Self::SaveAsButtonClick);
    r.Method(u"PrintButtonClick", &Self::PrintButtonClick);
    r.Method(u"FindButtonClick", &Self::FindButtonClick);
    r.Method(u"CutButtonClick", &Self::CutButtonClick);
    r.Method(u"CopyButtonClick", &Self::CopyButtonClick);
    r.Method(u"PasteButtonClick", &Self::PasteButtonClick);
    r.Method(u"UndoButtonClick", &Self::UndoButtonClick);
    r.Method(u"RedoButtonClick", &Self::RedoButtonClick);
    r.Method(u"SpellButtonClick", &Self::SpellButtonClick);
    r.Method(u"FontNameComboCloseUp", &Self::FontNameComboCloseUp);
    r.Method(u"FontSizeComboCloseUp", &Self::FontSizeComboCloseUp);
    r.Method(u"FontNameComboDropDown", &Self::FontNameComboDropDown);
    r.Method(u"BulletStyle1Click", &Self::BulletStyle1Click);
}

// Builds the parts that do not depend on the text to edit. RichEdit1, OrigRichEdit and the
// optional bar are set from outside before the window is shown, and FormShow does the rest.
TkxRichEditForm::TkxRichEditForm(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"kxRichEditForm");
    SetClientWidth(594);
    SetClientHeight(439);
    SetColor(clBtnFace);
    GetFont()->SetName(u"Segoe UI");
    GetFont()->SetHeight(-12);
    SetCaption(u"Edit Rich Text");
    // The form sees keys before the focused control does. FormKeyDown, FormKeyPress and FormKeyUp
    // depend on this to handle Escape, Ctrl+Z and the style keys while the text has the focus.
    SetKeyPreview(true);

    ToolBarBevel = new TBevel(this);
    ToolBarBevel->SetName(u"ToolBarBevel");
    ToolBarBevel->SetParent(this);
    ToolBarBevel->SetShape(bsTopLine);
    ToolBarBevel->SetAlign(alTop);
    ToolBarBevel->SetHeight(2);

    StatusBar = new TStatusBar(this);
    StatusBar->SetName(u"StatusBar");
    StatusBar->SetParent(this);
    // Not aligned, because FormResize places the status bar under the text itself.
    StatusBar->SetAlign(alNone);
    StatusBar->SetBounds(0, 420, 594, 19);
    // Panel 0 shows hints and gets its real width in FormResize. Panels 1 and 2 show Caps Lock and
    // Num Lock. The widths are for 96 dpi and FormShow scales panels 1 to 3.
    const struct {
        Integer Width;
        TStatusPanelBevel Bevel;
    } panels[] = {{300, pbNone}, {32, pbLowered}, {32, pbLowered}, {18, pbNone}};
    for (const auto& p : panels) {
        TStatusPanel* panel = StatusBar->GetPanels()->Add();
        panel->SetWidth(p.Width);
        panel->SetBevel(p.Bevel);
    }

    kxriched_detail::CreateRichTextFileDialogs(this, PrintDialog1, OpenDialog1, SaveDialog1);

    // BuildMenus hands this list to the main menu, so it has to exist before that call. The menu
    // items' image indices, up to 33 in RefreshControls, must stay below its count of 35.
    RichEditButtonIcons = new TImageList(this);
    RichEditButtonIcons->SetName(u"RichEditButtonIcons");
    FillIcons(RichEditButtonIcons, 16, 35);
    RichEditButtonIcons200 = new TImageList(this);
    RichEditButtonIcons200->SetName(u"RichEditButtonIcons200");
    FillIcons(RichEditButtonIcons200, 32, 36);
    ImageList1 = new TImageList(this);
    ImageList1->SetName(u"ImageList1");
    FillIcons(ImageList1, 16, 17);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(u"PopupMenu1");
    Integer n = 0;
    for (const TColorItem& c : kColorItems) {
        auto* item = new TMenuItem(this);
        item->SetName(u"ColorItem" + IntToStr(++n));
        item->SetCaption(c.Caption);
        item->SetTag(c.Tag);
        PopupMenu1->GetItems()->Add(item);
    }

    BuildMenus();

    // The events are assigned before AfterConstruction so that OnCreate finds its handler, which
    // makes FCanvas.
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
    OnKeyPress = [this](TObject* Sender, Char& Key) { FormKeyPress(Sender, Key); };
    OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
    OnKeyUp = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyUp(Sender, Key, Shift); };
    OnResize = [this](TObject* Sender) { FormResize(Sender); };
    AfterConstruction();
}

TkxRichEditForm::~TkxRichEditForm() = default;

// Creates the whole main menu with English captions; ApplyIntl later puts the global texts in
// their place and FormShow hides what the options leave out. Call it once, as the items are owned
// by the form under fixed names.
void TkxRichEditForm::BuildMenus() {
    MainMenu1 = new TMainMenu(this);
    MainMenu1->SetName(u"MainMenu1");
    MainMenu1->SetImages(RichEditButtonIcons);
    TMenuItem* root = MainMenu1->GetItems();
    // Binds an item to a member function. The lambda stored in the item keeps its own copy of this
    // and Handler, so it outlives the call; the items belong to the form and go with it.
    auto on = [this](TMenuItem* Item, void (TkxRichEditForm::*Handler)(TObject*)) {
        Item->OnClick = [this, Handler](TObject* Sender) { (this->*Handler)(Sender); };
    };

    // The numbers passed as images are indices into the menu's image list. An item without one
    // keeps -1.
    File1 = NewItem(this, root, u"File1", u"&File");
    Load1 = NewItem(this, File1, u"Load1", u"&Load", 9);
    on(Load1, &TkxRichEditForm::Load1Click);
    SaveAs1 = NewItem(this, File1, u"SaveAs1", u"Save &As", 10);
    on(SaveAs1, &TkxRichEditForm::SaveAs1Click);
    SaveExit1 = NewItem(this, File1, u"SaveExit1", u"&Save and Exit", -1, Ctrl(u'S'));
    on(SaveExit1, &TkxRichEditForm::SaveExit1Click);
    FileSep1 = NewItem(this, File1, u"FileSep1", cLineCaption);
    PrintPreview1 = NewItem(this, File1, u"PrintPreview1", u"Print Pre&view", 27);
    on(PrintPreview1, &TkxRichEditForm::PrintPreviewButtonClick);
    Print1 = NewItem(this, File1, u"Print1", u"&Print", 15, Ctrl(u'P'));
    on(Print1, &TkxRichEditForm::Print1Click);
    PageSetup1 = NewItem(this, File1, u"PageSetup1", u"Page Set&up");
    on(PageSetup1, &TkxRichEditForm::PageSetup1Click);
    FileSep2 = NewItem(this, File1, u"FileSep2", cLineCaption);
    Exit1 = NewItem(this, File1, u"Exit1", u"E&xit");
    on(Exit1, &TkxRichEditForm::Exit1Click);

    Edit1 = NewItem(this, root, u"Edit1", u"&Edit", -1, Ctrl(u'Z'));
    on(Edit1, &TkxRichEditForm::Edit1Click);
    Undo1 = NewItem(this, Edit1, u"Undo1", u"&Undo", 23, Ctrl(u'Z'));
    on(Undo1, &TkxRichEditForm::Undo1Click);
    Redo1 = NewItem(this, Edit1, u"Redo1", u"&Redo", 22, Ctrl(u'Y'));
    on(Redo1, &TkxRichEditForm::Redo1Click);
    EditSep1 = NewItem(this, Edit1, u"EditSep1", cLineCaption);
    Cut1 = NewItem(this, Edit1, u"Cut1", u"Cu&t", 20, Ctrl(u'X'));
    on(Cut1, &TkxRichEditForm::Cut1Click);
    Copy1 = NewItem(this, Edit1, u"Copy1", u"&Copy", 19, Ctrl(u'C'));
    on(Copy1, &TkxRichEditForm::Copy1Click);
    Paste1 = NewItem(this, Edit1, u"Paste1", u"&Paste", 12, Ctrl(u'V'));
    on(Paste1, &TkxRichEditForm::Paste1Click);
    Clear1 = NewItem(this, Edit1, u"Clear1", u"Cle&ar");
    on(Clear1, &TkxRichEditForm::Clear1Click);
    SelectAll1 = NewItem(this, Edit1, u"SelectAll1", u"Select A&ll", -1, Ctrl(u'A'));
    on(SelectAll1, &TkxRichEditForm::SelectAll1Click);
    EditSep2 = NewItem(this, Edit1, u"EditSep2", cLineCaption);
    Find1 = NewItem(this, Edit1, u"Find1", u"&Find", 11, Ctrl(u'F'));
    on(Find1, &TkxRichEditForm::Find1Click);
    FindNext1 = NewItem(this, Edit1, u"FindNext1", u"Find &Next", -1, ShortCut(VK_F3, {}));
    on(FindNext1, &TkxRichEditForm::FindNext1Click);
    Replace1 = NewItem(this, Edit1, u"Replace1", u"R&eplace", -1, Ctrl(u'H'));
    on(Replace1, &TkxRichEditForm::Replace1Click);

    View1 = NewItem(this, root, u"View1", u"&View");
    Toolbar1 = NewItem(this, View1, u"Toolbar1", u"&Toolbar");
    on(Toolbar1, &TkxRichEditForm::Toolbar1Click);
    FormatBar1 = NewItem(this, View1, u"FormatBar1", u"&Format Bar");
    on(FormatBar1, &TkxRichEditForm::FormatBar1Click);
    StatusBar1 = NewItem(this, View1, u"StatusBar1", u"&Status Bar");
    on(StatusBar1, &TkxRichEditForm::StatusBar1Click);
    Ruler1 = NewItem(this, View1, u"Ruler1", u"&Ruler");
    on(Ruler1, &TkxRichEditForm::Ruler1Click);
    // Only a starting state: FormShow sets the checks again from what is really visible.
    for (TMenuItem* item : {Toolbar1, FormatBar1, StatusBar1, Ruler1}) item->SetChecked(true);
    OptionsSep = NewItem(this, View1, u"OptionsSep", cLineCaption);
    Options1 = NewItem(this, View1, u"Options1", u"&Options");
    // Hidden and without a handler; the same goes for Date and Time and for Help below.
    OptionsSep->SetVisible(false);
    Options1->SetVisible(false);

    Insert1 = NewItem(this, root, u"Insert1", u"&Insert");
    DateandTime1 = NewItem(this, Insert1, u"DateandTime1", u"Date and Time");
    DateandTime1->SetVisible(false);
    InsertObject1 = NewItem(this, Insert1, u"InsertObject1", u"&Object...");
    on(InsertObject1, &TkxRichEditForm::InsertObject1Click);

    Format1 = NewItem(this, root, u"Format1", u"F&ormat");
    Font1 = NewItem(this, Format1, u"Font1", u"&Font", 29);
    on(Font1, &TkxRichEditForm::Font1Click);
    Paragraph1 = NewItem(this, Format1, u"Paragraph1", u"&Paragraph", 28);
    on(Paragraph1, &TkxRichEditForm::Paragraph1Click);
    Tabs1 = NewItem(this, Format1, u"Tabs1", u"&Tabs");
    on(Tabs1, &TkxRichEditForm::Tabs1Click);

    Help1 = NewItem(this, root, u"Help1", u"Help");
    Help1->SetVisible(false);

    Tools1 = NewItem(this, root, u"Tools1", u"&Tools");
    Spelling1 = NewItem(this, Tools1, u"Spelling1", u"&Spelling", 16);
    on(Spelling1, &TkxRichEditForm::Spelling1Click);

    // Attached last, once all the menus are in place.
    SetMenu(MainMenu1);
}

// ---------------------------------------------------------------- form events

void TkxRichEditForm::FormCreate(TObject*) { FCanvas = std::make_unique<TCanvas>(); }

// Counterpart of FormCreate: the canvas lives from OnCreate to OnDestroy.
void TkxRichEditForm::FormDestroy(TObject*) { FCanvas.reset(); }

// Without a rich edit the answer is false, so callers that go on to use RichEdit1 still need their
// own test for null.
Boolean TkxRichEditForm::ReadOnly() { return RichEdit1 && RichEdit1->GetReadOnly(); }

void TkxRichEditForm::FormShow(TObject*) {
    // The caller must have set both rich edits. RichEditBar1 may be null, and each step below that
    // uses it tests for it. The steps build on one another: the options are settled before the
    // menus and bar read them, and the bar is settled before ApplyIntl copies hints from its
    // buttons.
    if (!RichEdit1 || !OrigRichEdit) throw EInvalidOperation(u"The editor window has no rich edit to edit");
    // 1. the bar goes into the window, which makes its frame; its ruler
    // works on the window's rich edit
    if (RichEditBar1) {
        RichEditBar1->SetBevelOuter(bvNone);
        RichEditBar1->SetBevelInner(bvNone);
        RichEditBar1->SetParent(this);
        RichEditBar1->RichEditBarFrameNeeded();
        RulerPanel = RichEditBar1->GetRuler();
        // The ruler would otherwise have no link to the editor whose indents it shows and moves.
        if (RulerPanel) RulerPanel->RichEdit = RichEdit1;
    }

    // 2. the window shows the hints while it is open
    OrigOnHint = Application->OnHint;
    // The previous handler has been put into OrigOnHint just above. That has to come before
    // ApplyIntl, which can set the event to null when hints are off; FormClose restores the saved
    // one.
    Application->OnHint = [this](TObject* Sender) { FormChangeHint(Sender); };

    // 3. the source's text, selection and zoom, the source left unmodified
    const Boolean sourceModified = OrigRichEdit->GetModified();
    const Double zoom = RichEdit1->GetZoomFactor();
    OrigRichEdit->CopyRichEditTo(RichEdit1);
    RichEdit1->SetSelStart(OrigRichEdit->GetSelStart());
    if (zoom != 1) RichEdit1->SetZoomFactor(OrigRichEdit->GetZoomFactor());
    // Gives the source the flag it had before the copy, so merely opening the window cannot mark
    // it as changed.
    OrigRichEdit->SetModified(sourceModified);

    // 4.
    if (Screen) Screen->SetCursor(crDefault);
    RichEdit1->SetGutterWidth(8);
    UpdateStatusBar();
    RefreshControls();
    // Copying the text in may have set the flag. Clearing it here means that FormCloseQuery asks
    // only about changes made in this window.
    RichEdit1->SetModified(false);

    // 5. what a read-only or unchecked text cannot offer
    TkxRichEditOptions options = RichEdit1->GetEditorOptions();
    const Boolean readOnly = ReadOnly();
    // Loading, saving, the bars, the ruler and spelling are taken away from a read-only text.
    // Print, preview and page setup are not in the list and stay as the options have them.
    if (readOnly)
        for (TkxRichEditOption o : {reoShowLoad, reoShowSaveAs, reoShowSaveExit, reoShowFormatBar, reoShowToolBar,
                                    reoShowStatusBar, reoShowRuler, reoShowSpellCheck})
            options.Exclude(o);
    // Spelling is offered only where something can carry it out: a class with a checker of its own
    // or an OnSpellCheck handler.
    if (!kxIsClass(RichEdit1, u"TkxDBRichEditMSWord") && !RichEdit1->OnSpellCheck) options.Exclude(reoShowSpellCheck);
    // The reduced set is stored back, so ApplyIntl and FormKeyPress, which ask the rich edit
    // again, work with the same options as this method.
    RichEdit1->SetEditorOptions(options);

    // 6. menu items from the options
    Load1->SetVisible(options.Contains(reoShowLoad));
    SaveAs1->SetVisible(options.Contains(reoShowSaveAs));
    Print1->SetVisible(options.Contains(reoShowPrint));
    PrintPreview1->SetVisible(options.Contains(reoShowPrintPreview));
    const Boolean spelling = options.Contains(reoShowSpellCheck) && !readOnly;
    Tools1->SetVisible(spelling);
    Spelling1->SetVisible(spelling);
    // Date and Time is hidden from the start, so Insert Object is the one entry this menu can
    // show. The whole Insert menu therefore appears and disappears with it.
    const Boolean insertObject =
        options.Contains(reoShowInsertObject) && !RichEdit1->GetOleOptions().Contains(reoDisableOLE) && !readOnly;
    InsertObject1->SetVisible(insertObject);
    Insert1->SetVisible(insertObject);
    // The separator before Exit is shown as soon as one of the three printing entries above it is.
    FileSep2->SetVisible(options.Contains(reoShowPrint) || options.Contains(reoShowPrintPreview) ||
                         options.Contains(reoShowPageSetup));
    PageSetup1->SetVisible(options.Contains(reoShowPageSetup));
    SaveExit1->SetVisible(options.Contains(reoShowSaveExit));
    FileSep1->SetVisible(options.Contains(reoShowLoad) || options.Contains(reoShowSaveExit));
    StatusBar->SetVisible(options.Contains(reoShowStatusBar));

    // 7. the bar shows what the editor options ask for
    if (RichEditBar1) {
        // Editor and bar options are two separate sets, paired here one by one. An editor option
        // reaches the bar only if it has a row in this table.
        const std::pair<TkxRichEditOption, TkxRichEditBarOption> map[] = {
            {reoShowToolBar, rebShowToolBar},         {reoShowFormatBar, rebShowFormatBar},
            {reoShowRuler, rebShowRuler},             {reoShowLoad, rebShowLoad},
            {reoShowSaveAs, rebShowSaveAs},           {reoShowPrint, rebShowPrint},
            {reoShowPrintPreview, rebShowPrintPreview}, {reoShowPageSetup, rebShowPageSetup},
            {reoFlatButtons, rebFlatButtons},         {reoShowHints, rebShowHints},
            {reoShowSpellCheck, rebShowSpellCheck},   {reoShowZoomCombo, rebShowZoomCombo},
            {reoShowJustifyButton, rebShowJustifyButton}};
        TkxRichEditBarOptions barOptions;
        for (const auto& [editor, bar] : map)
            if (options.Contains(editor)) barOptions.Include(bar);
        // The bar gets a whole new set instead of additions to its old one, so an option left out
        // of the editor's set is also switched off in the bar.
        RichEditBar1->SetOptions(barOptions);
        TkxRichBarFrame* f = RichEditBar1->GetRichEditBarFrame();
        f->FormatOptionsButton->SetVisible(false);
        // Read after SetOptions, which decides whether the button in front of this separator is
        // shown.
        f->Sep6->SetVisible(f->InsertObjectButton->GetVisible());
    }

    // 8. a read-only text has nothing to format or arrange
    if (readOnly) {
        Format1->SetVisible(false);
        View1->SetVisible(false);
    }
    // The checks follow what is visible, not what the options asked for; without a bar they are
    // off.
    Toolbar1->SetChecked(GetToolBar() && GetToolBar()->GetVisible());
    FormatBar1->SetChecked(GetFormatBar() && GetFormatBar()->GetVisible());
    Ruler1->SetChecked(RulerPanel && RulerPanel->GetVisible());
    StatusBar1->SetChecked(StatusBar->GetVisible());

    // 9. the source's own buttons join the tool bar
    if (RichEditBar1) {
        TkxRichBarFrame* f = RichEditBar1->GetRichEditBarFrame();
        for (TSpeedButton* user : {OrigRichEdit->GetUserSpeedButton1(), OrigRichEdit->GetUserSpeedButton2()}) {
            if (!user) continue;
            // A new button stands in for the source's button, which stays with its own parent. It
            // takes over the click handler, hint and glyph as they are now, and the form owns it.
            auto* button = new TkxToolButton(this);
            button->SetParent(f->Toolbar);
            button->OnClick = user->OnClick;
            button->SetHint(user->GetHint());
            button->SetShowHint(user->GetShowHint());
            if (!user->GetGlyph()->GetEmpty()) {
                // The glyph goes into the image list of the bar's frame, so it is first stretched
                // to that list's icon size. The button then refers to it by the index AddMasked
                // returns.
                TCustomImageList* icons = f->RichEditButtonIcons;
                TBitmap image;
                image.SetSize(icons->GetWidth(), icons->GetHeight());
                image.GetCanvas()->StretchDraw(Rect(0, 0, icons->GetWidth(), icons->GetHeight()), user->GetGlyph());
                // The glyph's top left pixel names the transparent colour, so that corner has to
                // belong to the background.
                const TColor transparent = user->GetGlyph()->GetCanvas()->GetPixel(0, 0);
                button->SetImageIndex(icons->AddMasked(&image, transparent));
            }
            f->UserButtonSep->SetVisible(true);
            // A position well to the right of the separator makes the tool bar place the button
            // behind it.
            button->SetLeft(f->UserButtonSep->GetLeft() + 100);
            user->SetFlat(OrigRichEdit->GetEditorOptions().Contains(reoFlatButtons));
        }
    }

    // 10. the designed size at the window's resolution
    const Integer ppi = GetCurrentPPI() > 0 ? GetCurrentPPI() : 96;
    // The window is designed for 96 dpi. At 144 a width of 600 becomes 600 * 144 / 96 = 900; at 96
    // nothing is touched.
    if (ppi != 96) {
        SetWidth(MulDiv(GetWidth(), ppi, 96));
        SetHeight(MulDiv(GetHeight(), ppi, 96));
    }
    // Panel 0 is left out because FormResize computes its width from the window's.
    for (Integer i = 1; i <= 3; ++i) {
        TStatusPanel* panel = StatusBar->GetPanels()->GetItems(i);
        panel->SetWidth(kxAdjustPixels(panel->GetWidth(), 96));
    }

    // 11. texts, then the application's and the control's own say
    ApplyIntl();
    // Both hooks run after the texts are set, so a caption they change is kept. The size, the menu
    // images and the combo boxes' key handlers are still set after them.
    if (kxInternational && kxInternational->OnInitVelmoraDialog) kxInternational->OnInitVelmoraDialog(OrigRichEdit, this);
    RichEdit1->DoInitDialog(this);

    // 12.
    RichEdit1->OnHorzScroll = [this](TObject* Sender) { HorzScrollRichEdit(Sender); };
    // Lays out once by hand, after the hooks and options have settled which parts are visible.
    FormResize(this);
    // A first choice of menu images; the hi-res branch at the end replaces it when it applies.
    if (options.Contains(reoShowMainMenuIcons)) MainMenu1->SetImages(ImageList1);
    else MainMenu1->SetImages(nullptr);
    if (RichEdit1->CanFocus()) RichEdit1->SetFocus();
    if (RichEditBar1) {
        TkxRichBarFrame* f = RichEditBar1->GetRichEditBarFrame();
        // Tells the window when Escape closes an open list, so that FormKeyPress does not take the
        // same key as a wish to close the window.
        for (TkxDBComboBox* combo : {f->FontNameCombo, f->FontSizeCombo, f->ZoomCombo})
            combo->OnHandleDropDownKeys = [this](TObject* Sender, Word& Key, TShiftState Shift) {
                HandleDropDownKeysForCombo(Sender, Key, Shift);
            };
        // 13.
        RichEditBar1->UpdateForDpi();
    }

    // 14. the hi-res menus: grey images toward the menu's colours, shortcuts
    // after a tab
    if (kxInternational && kxInternational->GetHiResSettings()->IsEnabled()) {
        const Boolean themed = kxUseThemes(this);
        const TColor text = themed ? TColor(clWindowText) : TColor(clMenuText);
        const TColor back = themed ? TColor(clMenuBar) : TColor(clWindow);
        kxConvertToGrayScale(RichEditButtonIcons200, {14, 27}, text, back);
        MainMenu1->SetImages(RichEditButtonIcons200);
        // Has to follow ApplyIntl, because setting a caption again would drop the tab that is
        // added here.
        FixMenus(MainMenu1->GetItems());
    }
}

// Goes through the item's children at every depth and leaves the item itself alone, so it can be
// started with the menu's invisible root. A null item ends the walk.
void TkxRichEditForm::FixMenus(TMenuItem* Item) {
    if (!Item) return;
    for (Integer i = 0; i < Item->GetCount(); ++i) {
        TMenuItem* sub = Item->GetItems(i);
        if (sub->GetShortCut() != scNone) sub->SetCaption(sub->GetCaption() + u"\t");
        FixMenus(sub);
    }
}

void TkxRichEditForm::FormClose(TObject*, TCloseAction&) {
    // Also undoes the null that ApplyIntl sets when hints are off. The lambda set in FormShow
    // refers to this form and must not stay behind in Application after the window has closed.
    Application->OnHint = OrigOnHint;
    OrigOnHint = nullptr;
}

// Only what the user chose to keep is written back. A close that already
// carries Cancel (Exit, Escape) never keeps the changes: with
// reoNoConfirmation it ends at once, otherwise a modified text asks. A close
// from the frame carries no choice of its own: reoNoConfirmation keeps the
// changes without asking, otherwise a modified text asks.
void TkxRichEditForm::FormCloseQuery(TObject*, bool& CanClose) {
    // The mark is read once and cleared at once. If the user then stays in the window, the next
    // close, perhaps through Exit, is not mistaken for one from the frame.
    const Boolean fromFrame = FFrameClose;
    FFrameClose = false;
    CanClose = true;
    const TModalResult result = fromFrame ? mrNone : GetModalResult();
    // Save and Exit has already decided, so there is no question.
    if (result == mrOk) return;
    const Boolean noConfirmation = OrigRichEdit && OrigRichEdit->GetEditorOptions().Contains(reoNoConfirmation);
    if (noConfirmation) {
        // With confirmation off, a close from the frame comes here as mrNone and keeps the
        // changes, while Exit comes with mrCancel and drops them.
        SetModalResult(result == mrNone ? mrOk : mrCancel);
        return;
    }
    if (RichEdit1 && RichEdit1->GetModified() && !ReadOnly()) {
        const Integer answer = MessageDlg(kxInternational->GetUserMessages()->GetRichEditExitWarning(),
                                          mtConfirmation, mbYesNoCancel, 0);
        // Yes turns the close into mrOk even when it began as Exit. Cancel keeps the window open.
        // No falls through to mrCancel at the end, as does a text that was not changed or is
        // read-only.
        if (answer == mrYes) {
            SetModalResult(mrOk);
            return;
        }
        if (answer == mrCancel) {
            CanClose = false;
            return;
        }
    }
    SetModalResult(mrCancel);
}

void TkxRichEditForm::WMClose(TMessage& Message) {
    // The platform's Close gives a modal form Cancel at once; the close query
    // still has to know that no command chose it.
    FFrameClose = GetFormState().Contains(fsModal);
    // The inherited handling leads to FormCloseQuery, so the mark has to be set before this call.
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxRichEditForm::WMCommand(TMessage& Message) {
    // The inherited handling comes first, so the controls get their notifications before the
    // window looks for a menu command.
    VELMORA_INHERITED_MESSAGE(Message);
    // A menu choice has 0 in the high word. Accelerators and control notifications with another
    // code end here.
    if (HIWORD(Message.WParam) != 0) return;
    const Word command = LOWORD(Message.WParam);
    // the window's own menu first: the platform's form leaves menu
    // commands to the form that owns the menu
    if (MainMenu1->DispatchCommand(command)) return;
    // The colour items hang in a popup menu of their own, outside the main menu, and are found by
    // their command number. Only the top level is searched, which is all this menu has.
    for (Integer i = 0; i < PopupMenu1->GetItems()->GetCount(); ++i) {
        TMenuItem* item = PopupMenu1->GetItems()->GetItems(i);
        if (item->GetCommand() == command) {
            item->Click();
            return;
        }
    }
}

// Handles Escape and the Ctrl letters for the whole window. Setting Key to 0 marks a character as
// used, so the text does not receive it as well.
void TkxRichEditForm::FormKeyPress(TObject*, Char& Key) {
    if (!RichEdit1) return;
    // Escape closes a read-only window, closes an editable one if reoCloseOnEscape is set, and
    // otherwise undoes the last step.
    if (Key == VK_ESCAPE) {
        if (ReadOnly()) {
            Close();
        } else if (RichEdit1->GetEditorOptions().Contains(reoCloseOnEscape)) {
            // HandleDropDownKeysForCombo has set SkipClose on the key press that closed a list.
            // The character of that same press uses it up here, and the next Escape closes the
            // window.
            if (SkipClose) SkipClose = false;
            else Close();
        } else {
            Undo1Click(this);
        }
        Key = 0;
        return;
    }
    // GetKeyState is negative while the key is held. The test is essential: Tab also arrives as
    // character 9, the same as Ctrl+I, and would otherwise switch italic.
    if (GetKeyState(VK_CONTROL) >= 0) return;
    // Ctrl+Z undoes when the key is released; the control's own undo on
    // the character would take a second step back
    if (Key == 0x1A) {
        Key = 0;
        return;
    }
    // Ctrl+B, Ctrl+U and Ctrl+I arrive as their control characters
    TFontStyle style;
    switch (Key) {
    case 2: style = fsBold; break;
    case 21: style = fsUnderline; break;
    case 9: style = fsItalic; break;
    default: return;
    }
    // The current style of the selection decides the direction: bold text becomes plain, anything
    // else becomes bold.
    const Boolean on = RichEdit1->GetSelAttributes()->GetStyle().Contains(style);
    if (style == fsBold) RichEdit1->SetBold(!on);
    else if (style == fsUnderline) RichEdit1->SetUnderline(!on);
    else RichEdit1->SetItalic(!on);
    RefreshControls();
    Key = 0;
}

// Works together with FormKeyPress: the character of the key has its own message, so it still
// arrives after Key is zeroed here. Combinations with Alt pass through, since AltGr counts as
// Ctrl+Alt and types characters on some keyboards.
void TkxRichEditForm::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    // The rich edit control toggles these styles on the key itself; the
    // window toggles them once, on the character, so the control's own
    // toggle is held back.
    if (Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && (Key == u'B' || Key == u'I' || Key == u'U')) Key = 0;
}

void TkxRichEditForm::FormKeyUp(TObject*, Word& Key, TShiftState Shift) {
    // Undo1Click sets FUndoneOnKey when it runs while Ctrl and Z are both down, which is the
    // shortcut's way. The release then only clears the mark. If the shortcut did not run, the undo
    // happens here, with Z already up, so the mark stays false.
    if (Key == Word(u'Z') && Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && !Shift.Contains(ssShift)) {
        // one undo per press: the Undo item's shortcut may have undone already
        if (FUndoneOnKey) FUndoneOnKey = false;
        else Undo1Click(this);
    }
    // Done after each key, because Caps Lock and Num Lock may be among them.
    UpdateStatusBar();
}

void TkxRichEditForm::HandleDropDownKeysForCombo(TObject* Sender, Word& Key, TShiftState) {
    auto* combo = dynamic_cast<TkxDBCustomCombo*>(Sender);
    // Only an Escape that finds the list open counts; with the list closed the key keeps its usual
    // meaning. A sender that is not a combo box of this family is ignored.
    if (Key == VK_ESCAPE && combo && combo->IsDroppedDown()) SkipClose = true;
}

void TkxRichEditForm::RichEdit1SelectionChange(TObject*) {
    // While the text is not visible, selection changes cause no refresh; FormShow makes one
    // itself.
    if (RichEdit1 && RichEdit1->GetVisible()) RefreshControls();
}

void TkxRichEditForm::FormChangeHint(TObject*) {
    if (StatusBar->GetPanels()->GetCount() > 0) StatusBar->GetPanels()->GetItems(0)->SetText(Application->GetHint());
}

void TkxRichEditForm::HorzScrollRichEdit(TObject*) {
    if (!RichEdit1 || !RulerPanel || !RichEdit1->HandleAllocated()) return;
    // The ruler moves against the scroll position: with the text scrolled 120 pixels to the right,
    // the ruler's left edge goes to -120 and its marks stay above the text they measure.
    RulerPanel->SetLeft(-GetScrollPos(RichEdit1->GetHandle(), SB_HORZ));
}

void TkxRichEditForm::FormResize(TObject*) {
    // Without a window handle there is no client area to lay out. FormShow calls this method
    // itself once everything is in place.
    if (!RichEdit1 || !HandleAllocated()) return;
    // Holds back painting while the sizes are changing in several steps.
    RichEdit1->SkipPaint = true;
    try {
        const Integer frame = GetSystemMetrics(SM_CXSIZEFRAME);
        // The other panels take 32 + 32 + 18 = 82 pixels at 96 dpi, which fits into the 90 set
        // aside here. The lower limit of 0 covers a very narrow window.
        StatusBar->GetPanels()->GetItems(0)->SetWidth(std::max(0, GetWidth() - kxAdjustPixels(90, 96) - 2 * frame));
        const Integer statusHeight = StatusBar->GetVisible() ? StatusBar->GetHeight() : 0;
        // With a bar, the bar is what gets sized, as it takes up the client area; without one the
        // rich edit fills the space itself.
        TControl* body = RichEditBar1 ? static_cast<TControl*>(RichEditBar1) : RichEdit1;
        // the window's width less its frame, which here may still be wider
        // than the client area the frame leaves
        const Integer width = std::min(GetWidth() - 2 * frame, GetClientWidth());
        // The status bar's height is taken off only while it is visible, so hiding it gives its
        // room to the text.
        body->SetBounds(0, 0, std::max(0, width), std::max(0, GetClientHeight() - statusHeight));
        if (StatusBar->GetVisible())
            StatusBar->SetBounds(0, body->GetTop() + body->GetHeight(), RichEdit1->GetWidth(), StatusBar->GetHeight());
    } catch (const Exception&) {
        RichEdit1->SkipPaint = false;
        ShowMessage(u"Error in resize");
    }
    // The text's formatting rectangle depends on the new size, so it is set after the bounds and
    // before painting resumes.
    RichEdit1->SetEditRect();
    // Painting is on again before Invalidate, so the finished layout is drawn in one go.
    RichEdit1->SkipPaint = false;
    RichEdit1->Invalidate();
}

// ---------------------------------------------------------------- texts

void TkxRichEditForm::ApplyIntl() {
    // Reads the editor options and the bar's hints, so both must be settled first, as FormShow
    // sees to.
    if (!kxInternational || !RichEdit1) return;
    TkxDBRichEditIntl* t = kxInternational->GetRichEdit();
    if (RichEdit1->GetEditorOptions().Contains(reoShowHints)) {
        // the menu items say what the bar's buttons of the same command say
        if (TkxRichBarFrame* f = RichEditBar1 ? RichEditBar1->GetRichEditBarFrame() : nullptr) {
            const std::pair<TMenuItem*, TControl*> same[] = {
                {Load1, f->LoadButton}, {SaveAs1, f->SaveAsButton}, {Print1, f->PrintButton},
                {PrintPreview1, f->PrintPreviewButton}, {Undo1, f->UndoButton}, {Cut1, f->CutButton},
                {Copy1, f->CopyButton}, {Paste1, f->PasteButton}, {Find1, f->FindButton}};
            for (const auto& [item, button] : same) item->SetHint(button->GetHint());
            f->Font1->SetHint(t->GetFontHint());
            f->Paragraph1->SetHint(t->GetParagraphHint());
            f->Tabs1->SetHint(t->GetTabsHint());
        } else {
            // Without a bar there are no buttons to copy from, and the hints come straight from
            // the global texts.
            Load1->SetHint(t->GetLoadButtonHint());
            SaveAs1->SetHint(t->GetSaveAsButtonHint());
            Print1->SetHint(t->GetPrintButtonHint());
            PrintPreview1->SetHint(t->GetPrintPreviewButtonHint());
            Undo1->SetHint(t->GetUndoButtonHint());
            Cut1->SetHint(t->GetCutButtonHint());
            Copy1->SetHint(t->GetCopyButtonHint());
            Paste1->SetHint(t->GetPasteButtonHint());
            Find1->SetHint(t->GetFindButtonHint());
        }
        SaveExit1->SetHint(t->GetSaveExitHint());
        PageSetup1->SetHint(t->GetPageSetupHint());
        Exit1->SetHint(t->GetExitHint());
        Clear1->SetHint(t->GetClearHint());
        SelectAll1->SetHint(t->GetSelectAllHint());
        FindNext1->SetHint(t->GetFindNextHint());
        Replace1->SetHint(t->GetReplaceHint());
        InsertObject1->SetHint(t->GetInsertObjectHint());
        Spelling1->SetHint(t->GetSpellCheckHint());
        Toolbar1->SetHint(t->GetToolbarHint());
        FormatBar1->SetHint(t->GetFormatBarHint());
        StatusBar1->SetHint(t->GetViewStatusBarHint());
        Options1->SetHint(t->GetOptionsHint());
        Font1->SetHint(t->GetFontHint());
        Paragraph1->SetHint(t->GetParagraphHint());
        Tabs1->SetHint(t->GetTabsHint());
    } else {
        // no hints while the window is open; FormClose gives the handler back
        Application->OnHint = nullptr;
    }
    // Captions are set whether hints are on or off. They replace those from BuildMenus completely,
    // & letters included.
    TkxRichEditMenuLabels* m = t->GetMenuLabels();
    File1->SetCaption(m->GetFileCaption());
    Load1->SetCaption(m->GetLoadCaption());
    SaveAs1->SetCaption(m->GetSaveAsCaption());
    SaveExit1->SetCaption(m->GetSaveExitCaption());
    Print1->SetCaption(m->GetPrintCaption());
    PrintPreview1->SetCaption(m->GetPrintPreviewCaption());
    PageSetup1->SetCaption(m->GetPageSetupCaption());
    Exit1->SetCaption(m->GetExitCaption());
    Edit1->SetCaption(m->GetEditCaption());
    Undo1->SetCaption(m->GetUndoCaption());
    Cut1->SetCaption(m->GetCutCaption());
    Copy1->SetCaption(m->GetCopyCaption());
    Paste1->SetCaption(m->GetPasteCaption());
    Clear1->SetCaption(m->GetClearCaption());
    SelectAll1->SetCaption(m->GetSelectallCaption());
    Find1->SetCaption(m->GetFindCaption());
    FindNext1->SetCaption(m->GetFindNextCaption());
    Replace1->SetCaption(m->GetReplaceCaption());
    InsertObject1->SetCaption(m->GetInsertObjectCaption());
    // Insert, Ruler and Redo fall back to the English caption when the global text is empty. The
    // other captions take the global text as it is.
    Insert1->SetCaption(OrDefault(m->GetInsertCaption(), u"&Insert"));
    Ruler1->SetCaption(OrDefault(m->GetRulerCaption(), u"&Ruler"));
    Redo1->SetCaption(OrDefault(m->GetRedoCaption(), u"&Redo"));
    View1->SetCaption(m->GetViewCaption());
    Tools1->SetCaption(m->GetToolCaption());
    Spelling1->SetCaption(m->GetSpellCheckCaption());
    Toolbar1->SetCaption(m->GetToolbarCaption());
    FormatBar1->SetCaption(m->GetFormatBarCaption());
    StatusBar1->SetCaption(m->GetViewStatusBarCaption());
    Options1->SetCaption(m->GetOptionsCaption());
    Format1->SetCaption(m->GetFormatCaption());
    Font1->SetCaption(m->GetFontCaption());
    Paragraph1->SetCaption(m->GetParagraphCaption());
    Tabs1->SetCaption(m->GetTabsCaption());
    Help1->SetCaption(m->GetHelpCaption());
}

// ---------------------------------------------------------------- state

Boolean TkxRichEditForm::HasText() {
    // An empty control may report no line or one empty line, and neither counts as text. Two empty
    // lines do. Looking at the count and the first line avoids fetching the whole text on each
    // refresh.
    TStrings* lines = RichEdit1->ILines();
    const Integer count = lines->GetCount();
    return count > 1 || (count == 1 && !lines->GetStrings(0).empty());
}

Boolean TkxRichEditForm::HasSelection() { return RichEdit1->GetSelLength() > 0; }

// Brings the bar and the menu items in line with the text, selection and undo state. It changes
// nothing in the text, so it can be called after any command, and it does nothing before RichEdit1
// is set.
void TkxRichEditForm::RefreshControls() {
    if (!RichEdit1) return;
    if (RichEditBar1) RichEditBar1->RefreshControls();
    const Boolean readOnly = ReadOnly();
    const Boolean text = HasText();
    const Boolean selection = HasSelection();
    // Pasting, cutting, clearing and replacing change the text and are off when it is read-only;
    // copying and finding stay available.
    Paste1->SetEnabled(RichEdit1->CanPaste() && !readOnly);
    Undo1->SetEnabled(RichEdit1->CanUndo());
    Redo1->SetEnabled(RichEdit1->CanRedo());
    Cut1->SetEnabled(selection && !readOnly);
    const Boolean customStyle = TStyleManager::IsCustomStyleActive();
    const Boolean hiRes = kxInternational && kxInternational->GetHiResSettings()->IsEnabled();
    if (!Cut1->GetEnabled()) Cut1->SetImageIndex(32);
    else Cut1->SetImageIndex(customStyle && !hiRes ? 32 : 20);
    Copy1->SetEnabled(selection);
    // Copy has a second picture, 33, for its disabled state; 19 is the one BuildMenus gave it.
    Copy1->SetImageIndex(selection ? 19 : 33);
    Clear1->SetEnabled(selection && !readOnly);
    SelectAll1->SetEnabled(text);
    Find1->SetEnabled(text);
    FindNext1->SetEnabled(RichEdit1->CanFindNext());
    Replace1->SetEnabled(text && !readOnly);
}

void TkxRichEditForm::UpdateStatusBar() {
    TStatusPanels* panels = StatusBar->GetPanels();
    if (panels->GetCount() < 3 || !kxInternational) return;
    TkxDBRichEditIntl* t = kxInternational->GetRichEdit();
    // One byte per virtual key. The lowest bit is the toggle state of a lock key, the highest
    // would say whether it is held down, so only & 1 tells if the lock is on.
    Byte keys[256] = {};
    GetKeyboardState(keys);
    panels->GetItems(2)->SetText(keys[VK_NUMLOCK] & 1 ? t->GetNUMLockCaption() : String());
    panels->GetItems(1)->SetText(keys[VK_CAPITAL] & 1 ? t->GetCAPLockCaption() : String());
}

// Null without a bar, as with GetFormatBar, so callers test the result before using it.
TkxToolBar* TkxRichEditForm::GetToolBar() { return RichEditBar1 ? RichEditBar1->GetToolBar() : nullptr; }

TkxToolBar* TkxRichEditForm::GetFormatBar() { return RichEditBar1 ? RichEditBar1->GetFormatBar() : nullptr; }

// Sets both bars at once. A caller that means to change one passes the other's present visibility,
// as Toolbar1Click and FormatBar1Click do; the bar's other options are kept.
void TkxRichEditForm::UpdateFormatToolBar(Boolean ShowToolBar, Boolean ShowFormatBar) {
    if (!RichEditBar1) return;
    TkxRichEditBarOptions options = RichEditBar1->GetOptions();
    if (ShowToolBar) options.Include(rebShowToolBar);
    else options.Exclude(rebShowToolBar);
    if (ShowFormatBar) options.Include(rebShowFormatBar);
    else options.Exclude(rebShowFormatBar);
    RichEditBar1->SetOptions(options);
}

// ---------------------------------------------------------------- commands

Boolean TkxRichEditForm::DoMenuEvent(const TkxRTFNotifyEvent& Event) {
    // The built-in action is the default. An application's handler stops it by setting the flag to
    // false, and a command without a handler simply goes on.
    Boolean doDefault = true;
    if (Event && OrigRichEdit) Event(this, RichEdit1, doDefault);
    return doDefault;
}

void TkxRichEditForm::Load1Click(TObject*) {
    // The events belong to the source control, where the application assigned them, though the
    // handler is given the window's own rich edit to work on.
    if (!DoMenuEvent(OrigRichEdit ? OrigRichEdit->OnMenuLoadClick : TkxRTFNotifyEvent{})) return;
    if (!OpenDialog1->Execute()) return;
    RichEdit1->GetLines()->LoadFromFile(OpenDialog1->GetFileName());
    // loading clears the control's own flag, yet the text did change:
    // Save and Exit must write the loaded text back
    RichEdit1->SetModified(true);
    if (RichEdit1->CanFocus()) RichEdit1->SetFocus();
}

void TkxRichEditForm::SaveAs1Click(TObject*) {
    if (!DoMenuEvent(OrigRichEdit ? OrigRichEdit->OnMenuSaveAsClick : TkxRTFNotifyEvent{})) return;
    if (!SaveDialog1->Execute()) return;
    const String name = SaveDialog1->GetFileName();
    // Any answer but Yes gives up the save altogether; the user is not taken back to the file
    // dialog.
    if (FileExists(name) &&
        MessageDlg(Format(u"OK to overwrite %s", {name}), mtConfirmation, mbYesNoCancel, 0) != mrYes)
        return;
    // Filter indices count from 1, so 2 is the second entry in CreateRichTextFileDialogs, the text
    // files. Changing the order of the filters there means changing this number.
    if (SaveDialog1->GetFilterIndex() == 2) {
        RichEdit1->SetPlainText(true);
        // Plain text mode is needed only for this one save. It is switched off on failure too,
        // before the error goes on, or later saves would lose the formatting.
        try {
            RichEdit1->GetLines()->SaveToFile(name);
        } catch (...) {
            RichEdit1->SetPlainText(false);
            throw;
        }
        RichEdit1->SetPlainText(false);
    } else {
        RichEdit1->GetLines()->SaveToFile(name);
    }
}

void TkxRichEditForm::SaveExit1Click(TObject*) {
    if (!DoMenuEvent(OrigRichEdit ? OrigRichEdit->OnMenuSaveAndExitClick : TkxRTFNotifyEvent{})) return;
    // Setting the result starts the close. FormCloseQuery lets mrOk through without a question.
    SetModalResult(mrOk);
}

void TkxRichEditForm::Print1Click(TObject*) {
    if (!DoMenuEvent(OrigRichEdit ? OrigRichEdit->OnMenuPrintClick : TkxRTFNotifyEvent{})) return;
    PrintDialog1->SetCollate(true);
    if (!PrintDialog1->Execute()) return;
    RichEdit1->Print(OrigRichEdit ? OrigRichEdit->GetPrintJobName() : String());
}

void TkxRichEditForm::PrintPreviewButtonClick(TObject*) { RichEdit1->PrintPreview(); }

void TkxRichEditForm::PageSetup1Click(TObject*) {
    std::unique_ptr<TkxPageSetupDialog> dialog(new TkxPageSetupDialog(this));
    // Execute raises an error without a rich edit, so this has to be set first.
    dialog->RichEdit1 = RichEdit1;
    if (!dialog->Execute()) return;
    // With a printer-sized text the ruler has to follow the new paper and margins. Otherwise only
    // the formatting rectangle is set again.
    if (RichEdit1->EffectiveEditWidth() == rewPrinterSize && RulerPanel) {
        RulerPanel->UpdateSize(RichEdit1);
        RulerPanel->UpdateDragIcons();
    } else {
        RichEdit1->SetEditRect();
    }
}

// Asks for a close without keeping; FormCloseQuery may still offer to save a modified text.
void TkxRichEditForm::Exit1Click(TObject*) { SetModalResult(mrCancel); }

// Refreshes as the menu opens, because the clipboard can change without any selection change in
// this window.
void TkxRichEditForm::Edit1Click(TObject*) { RefreshControls(); }

void TkxRichEditForm::Undo1Click(TObject*) {
    // Records whether the call came from the keyboard, with Ctrl and Z both held, so that
    // FormKeyUp does not undo a second time for the same press. A click on the item leaves it
    // false.
    FUndoneOnKey = GetKeyState(VK_CONTROL) < 0 && GetKeyState(u'Z') < 0;
    if (RichEdit1->HandleAllocated()) SendMessage(RichEdit1->GetHandle(), EM_UNDO, 0, 0);
    RefreshControls();
}

void TkxRichEditForm::Redo1Click(TObject*) {
    if (RichEdit1->HandleAllocated()) SendMessage(RichEdit1->GetHandle(), EM_REDO, 0, 0);
    RefreshControls();
}

void TkxRichEditForm::Cut1Click(TObject*) { RichEdit1->CutToClipboard(); }
void TkxRichEditForm::Copy1Click(TObject*) { RichEdit1->CopyToClipboard(); }
void TkxRichEditForm::Paste1Click(TObject*) { RichEdit1->PasteFromClipboard(); }
void TkxRichEditForm::Clear1Click(TObject*) { RichEdit1->ClearSelection(); }
void TkxRichEditForm::SelectAll1Click(TObject*) { RichEdit1->SelectAll(); }
void TkxRichEditForm::Find1Click(TObject*) { RichEdit1->ExecuteFindDialog(); }
void TkxRichEditForm::FindNext1Click(TObject*) { RichEdit1->FindNextMatch(); }
void TkxRichEditForm::Replace1Click(TObject*) { RichEdit1->ExecuteReplaceDialog(); }

void TkxRichEditForm::Font1Click(TObject*) {
    RichEdit1->ExecuteFontDialog();
    RefreshControls();
}

void TkxRichEditForm::Paragraph1Click(TObject*) {
    RichEdit1->ExecuteParagraphDialog();
    // The dialog may have changed the indents, which the ruler shows as drag icons.
    if (RulerPanel) RulerPanel->UpdateDragIcons();
}

void TkxRichEditForm::Tabs1Click(TObject*) { RichEdit1->ExecuteTabDialog(); }
void TkxRichEditForm::InsertObject1Click(TObject*) { RichEdit1->InsertObjectDialog(); }
void TkxRichEditForm::Spelling1Click(TObject*) { RichEdit1->MSWordSpellChecker(); }

void TkxRichEditForm::Toolbar1Click(TObject*) {
    TkxToolBar* tool = GetToolBar();
    TkxToolBar* format = GetFormatBar();
    if (!tool || !format) return;
    // Each bar's visibility is read from the bar itself: this one is reversed, the other passed on
    // unchanged. The check is then taken from the result, and FormResize lays the window out
    // again.
    UpdateFormatToolBar(!tool->GetVisible(), format->GetVisible());
    Toolbar1->SetChecked(tool->GetVisible());
    FormResize(this);
}

void TkxRichEditForm::FormatBar1Click(TObject*) {
    TkxToolBar* tool = GetToolBar();
    TkxToolBar* format = GetFormatBar();
    if (!tool || !format) return;
    UpdateFormatToolBar(tool->GetVisible(), !format->GetVisible());
    FormatBar1->SetChecked(format->GetVisible());
    FormResize(this);
}

void TkxRichEditForm::StatusBar1Click(TObject*) {
    StatusBar->SetVisible(!StatusBar->GetVisible());
    StatusBar1->SetChecked(StatusBar->GetVisible());
    FormResize(this);
}

void TkxRichEditForm::Ruler1Click(TObject*) {
    if (!RichEditBar1 || !RulerPanel) return;
    // Works on the bar's present options, so the tool bar and format bar stay as they are.
    TkxRichEditBarOptions options = RichEditBar1->GetOptions();
    if (RulerPanel->GetVisible()) options.Exclude(rebShowRuler);
    else options.Include(rebShowRuler);
    RichEditBar1->SetOptions(options);
    Ruler1->SetChecked(RulerPanel->GetVisible());
    FormResize(this);
}

// ---- handlers for buttons an application adds

namespace {
// Gives null for a sender of another class, so the callers test before reading the button's state.
TSpeedButton* SpeedButtonOf(TObject* Sender) { return dynamic_cast<TSpeedButton*>(Sender); }
} // namespace

void TkxRichEditForm::BoldButtonMouseDown(TObject* Sender, TMouseButton, TShiftState, Integer, Integer) {
    // Remembers the state the button had before the click, since the click itself may change it.
    // The bold, italic, underline and bullet handlers share this one field, so their buttons need
    // this handler for mouse down.
    if (TSpeedButton* b = SpeedButtonOf(Sender)) tempDown = b->GetDown();
}

void TkxRichEditForm::BoldButtonClick(TObject*) {
    // The new style is the opposite of the remembered state: a button that was down on the press,
    // bold on, gives SetBold(false).
    RichEdit1->SetBold(!tempDown);
    RefreshControls();
}

void TkxRichEditForm::ItalicButtonClick(TObject*) {
    RichEdit1->SetItalic(!tempDown);
    RefreshControls();
}

void TkxRichEditForm::UnderlineButtonClick(TObject*) {
    RichEdit1->SetUnderline(!tempDown);
    RefreshControls();
}

void TkxRichEditForm::LeftButtonClick(TObject*) {
    RichEdit1->GetParagraph()->SetAlignment(taLeftJustify);
    RefreshControls();
}

void TkxRichEditForm::CenterButtonClick(TObject*) {
    RichEdit1->GetParagraph()->SetAlignment(taCenter);
    RefreshControls();
}

void TkxRichEditForm::RightButtonClick(TObject*) {
    RichEdit1->GetParagraph()->SetAlignment(taRightJustify);
    RefreshControls();
}

void TkxRichEditForm::JustifyButtonClick(TObject*) {
    // The alignment type used by the three handlers above has no value for justified text, hence
    // this call by name. Only rpoAlignment is listed, so the zeros for indents and spacing are not
    // applied.
    RichEdit1->SetParaFormat(TkxRichEditParaOptions{rpoAlignment}, u"AlignJustify", false, 0, 0, 0, 0, nullptr, 0,
                             0, 0, 0);
    RefreshControls();
}

void TkxRichEditForm::BulletButtonClick(TObject*) {
    RichEdit1->SetBullet(!tempDown);
    RefreshControls();
}

void TkxRichEditForm::NumberingButtonClick(TObject*) {
    // Any state other than Arabic numbering, including another numbering style, becomes Arabic; a
    // second click takes it off.
    RichEdit1->SetNumbering(RichEdit1->GetNumbering() == renArabic ? renNone : renArabic);
    RefreshControls();
}

void TkxRichEditForm::HighlightButtonClick(TObject* Sender) {
    TSpeedButton* b = SpeedButtonOf(Sender);
    // A button that is up, or a sender that is no speed button, passes TColor(-1) in place of the
    // highlight colour.
    RichEdit1->SetTextBackgroundColor(b && b->GetDown() ? RichEdit1->GetHighlightColor() : TColor(-1));
    RefreshControls();
}

void TkxRichEditForm::NewButtonClick(TObject*) {
    RichEdit1->GetLines()->Clear();
    // Marks the emptied text as changed, as Load1Click does for a loaded one, so closing treats it
    // as an edit.
    RichEdit1->SetModified(true);
}

// These handlers only forward to the menu commands, so an added button goes through the same menu
// events, questions and refreshes as the menu item.
void TkxRichEditForm::SaveAsButtonClick(TObject* Sender) { SaveAs1Click(Sender); }
void TkxRichEditForm::PrintButtonClick(TObject* Sender) { Print1Click(Sender); }
void TkxRichEditForm::FindButtonClick(TObject* Sender) { Find1Click(Sender); }
void TkxRichEditForm::CutButtonClick(TObject* Sender) { Cut1Click(Sender); }
void TkxRichEditForm::CopyButtonClick(TObject* Sender) { Copy1Click(Sender); }
void TkxRichEditForm::PasteButtonClick(TObject* Sender) { Paste1Click(Sender); }
void TkxRichEditForm::UndoButtonClick(TObject* Sender) { Undo1Click(Sender); }
void TkxRichEditForm::RedoButtonClick(TObject* Sender) { Redo1Click(Sender); }
void TkxRichEditForm::SpellButtonClick(TObject* Sender) { Spelling1Click(Sender); }

// ---------------------------------------------------------------- page setup

namespace {

// Moves the shown dialog, without resizing it, to the screen's horizontal
// centre and a third of the free height from the top.
void PageSetupHook(HWND Dialog) {
    if (!Dialog) return;
    TRect r;
    GetWindowRect(Dialog, r);
    const Integer sw = GetSystemMetrics(SM_CXSCREEN);
    const Integer sh = GetSystemMetrics(SM_CYSCREEN);
    // SWP_NOSIZE makes Windows ignore the two zeros for the size. On a 1920 by 1080 screen a
    // dialog of 600 by 500 goes to (1920 - 600) / 2 = 660 and (1080 - 500) / 3 = 193.
    SetWindowPos(Dialog, nullptr, (sw - r.Width()) / 2, (sh - r.Height()) / 3, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

bool TkxPageSetupDialog::Execute(HWND) {
    // Fills the system's page setup from the rich edit and the current printer, shows it, and
    // writes the choices to both. Until the user confirms, neither the margins nor the printer are
    // changed.
    if (!RichEdit1) throw EInvalidOperation(u"The page setup has no rich edit");
    TPageSetupDlg dlg;
    dlg.hwndOwner = Application->GetHandle();
    Printer()->GetPrinter(dlg.Device, dlg.Driver, dlg.Port, dlg.DevMode);
    dlg.lpfnPageSetupHook = PageSetupHook;
    dlg.Flags = PSD_ENABLEPAGESETUPHOOK | PSD_MARGINS;
    // A text as wide as its window does not depend on a paper size, so the paper choice is
    // disabled.
    if (RichEdit1->EffectiveEditWidth() == rewWindowSize) dlg.Flags |= PSD_DISABLEPAPER;
    // Tells the system dialog which whole units the margins are in; it has to match the factor of
    // 1000 used below.
    dlg.Flags |= RichEdit1->GetMeasurementUnits() == muInches ? PSD_INTHOUSANDTHSOFINCHES
                                                              : PSD_INHUNDREDTHSOFMILLIMETERS;
    TkxPrintMargins* margins = RichEdit1->GetPrintMargins();
    // One factor serves both units: an inch has 1000 thousandths, and a centimetre has 1000
    // hundredths of a millimetre. So 0.75 inch goes in as 750 and 2.5 cm as 2500. Fractions beyond
    // that are cut off.
    dlg.rtMargin = TRect{Integer(std::trunc(margins->GetLeft() * 1000)), Integer(std::trunc(margins->GetTop() * 1000)),
                         Integer(std::trunc(margins->GetRight() * 1000)),
                         Integer(std::trunc(margins->GetBottom() * 1000))};
    if (RichEdit1->EffectiveEditWidth() == rewPrinterSize) dlg.DevMode.dmPaperSize = short(RichEdit1->GetPrintPageSize());
    // Raises the dialog's show and close events around the system call; DoClose also runs when the
    // user cancels.
    DoShow();
    const bool ok = PageSetupDlg(dlg);
    DoClose();
    if (!ok) return false;
    margins->SetLeft(dlg.rtMargin.Left / 1000.0);
    margins->SetTop(dlg.rtMargin.Top / 1000.0);
    margins->SetRight(dlg.rtMargin.Right / 1000.0);
    margins->SetBottom(dlg.rtMargin.Bottom / 1000.0);
    // Paper and orientation are taken out before SetPrinter is handed the address of the same
    // device mode, so the values used below are the user's.
    const Integer paper = dlg.DevMode.dmPaperSize;
    const Boolean landscape = dlg.DevMode.dmOrientation == DMORIENT_LANDSCAPE;
    Printer()->SetPrinter(dlg.Device, dlg.Driver, dlg.Port, &dlg.DevMode);
    Printer()->SetOrientation(landscape ? poLandscape : poPortrait);
    RichEdit1->SetPrintPageSize(paper);
    // Comes last, when the printer, margins and paper size have all been set.
    RichEdit1->UpdatePrinter();
    return true;
}

// Hands back three dialogs through the reference parameters. Owner frees them, so the caller must
// not. Opening and saving share one filter, whose second entry SaveAs1Click recognises as plain
// text.
void kxriched_detail::CreateRichTextFileDialogs(TComponent* Owner, TPrintDialog*& Print, TOpenDialog*& Open,
                                                TSaveDialog*& Save) {
    const String filter = u"Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT";
    Print = new TPrintDialog(Owner);
    Print->SetName(u"PrintDialog1");
    Open = new TOpenDialog(Owner);
    Open->SetName(u"OpenDialog1");
    Open->SetFilter(filter);
    Save = new TSaveDialog(Owner);
    Save->SetName(u"SaveDialog1");
    Save->SetFilter(filter);
    // Added by the save dialog when the user types a name without an extension.
    Save->SetDefaultExt(u"rtf");
}

} // namespace velmora

// Menus: the item tree (TMenuItem), the menus that hold one (TMenu,
// TMainMenu, TPopupMenu), shortcut texts, caption accelerators and the
// builders NewItem / NewLine / NewSubMenu / NewMenu / NewPopupMenu.
//
// A menu owns its root item (Items); the items below it are components with
// an owner of their own (the form) and a parent item. An item frees its
// sub-items when it is freed, and leaves its parent when it is freed, so an
// item goes exactly once whichever of owner or parent goes first.
//
// Opening a popup menu is modal and goes through the popup service: tests
// script which item the user picks; a presenter shows a real menu. As on the
// platform, the command of the chosen item is posted: Popup returns when the
// menu closes and the item's OnClick runs when the message loop next takes
// messages.
#pragma once

#include "platform/controls/ownerdraw.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/imagelist.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/keyboard.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class TCanvas;
class TMenu;
class TMenuItem;

VELMORA_EXCEPTION(EMenuError, Exception);

VELMORA_ENUM(TMenuBreak, mbNone, mbBreak, mbBarBreak);
VELMORA_ENUM(TMenuItemAutoFlag, maAutomatic, maManual, maParent);
using TMenuAutoFlag = TMenuItemAutoFlag; // a menu's own flag: maAutomatic or maManual
VELMORA_ENUM(TPopupAlignment, paLeft, paRight, paCenter);
VELMORA_ENUM(TTrackButton, tbRightButton, tbLeftButton);
VELMORA_ENUM(TMenuAnimations, maLeftToRight, maRightToLeft, maTopToBottom, maBottomToTop, maNone);
using TMenuAnimation = TSet<TMenuAnimations>;
enum TFindItemKind { fkCommand, fkHandle, fkShortCut };

using TMenuChangeEvent = std::function<void(TObject* Sender, TMenuItem* Source, bool Rebuild)>;
using TMenuDrawItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected)>;
using TAdvancedMenuDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State)>;
using TMenuMeasureItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height)>;

// The caption that makes an item a separator line.
inline constexpr Char cLineCaption[] = u"-";
// The accelerator mark of captions ("&File"; "&&" is a literal ampersand).
inline constexpr Char cHotkeyPrefix = u'&';

// ---- shortcuts
// "Ctrl+C", "Shift+Ctrl+Del", "F5", "Alt+BkSp" ...; empty for a key without a
// name (and for scNone).
String ShortCutToText(TShortCut ShortCut);
// The reverse, ignoring case ("ctrl+c"); scNone (0) for text that names no key.
TShortCut TextToShortCut(const String& Text);

// ---- caption accelerators
// The caption without its accelerator mark ("&&" stays one "&").
String StripHotkey(const String& Text);
// The accelerator character (upper-cased) or 0 when the caption has none.
Char GetHotkey(const String& Text);
// Whether the character is the caption's accelerator (case-insensitive).
bool IsAccel(Word VK, const String& Str);
// Captions equal apart from their accelerator marks and case.
bool AnsiSameCaption(const String& Text1, const String& Text2);

class TMenuItem : public TComponent {
    VELMORA_CLASS_PUBLISHED(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    // ---- the tree
    Integer GetCount() const { return Integer(FItems.size()); }
    // EMenuError (SMenuIndexError) outside 0..Count-1.
    TMenuItem* GetItems(Integer Index) const;
    TMenuItem* GetParent() const { return FParent; }
    // Appends / inserts; an item that already has a parent raises EMenuError
    // (SMenuReinserted), an index outside 0..Count EMenuError (SMenuIndexError).
    void Add(TMenuItem* Item);
    void Add(const std::vector<TMenuItem*>& AItems);
    void Insert(Integer Index, TMenuItem* Item);
    // Takes the item out (it is not freed).
    void Delete(Integer Index);
    // EMenuError (SMenuNotFound) when the item is not a sub-item.
    void Remove(TMenuItem* Item);
    // Frees every sub-item.
    void Clear();
    Integer IndexOf(const TMenuItem* Item) const;
    // The sub-item with this caption, accelerator marks and case ignored.
    TMenuItem* Find(const String& ACaption) const;
    // Position in the parent; setting it moves the item (clamped to the
    // parent's range). -1 without a parent.
    Integer GetMenuIndex() const;
    void SetMenuIndex(Integer Value);
    // Separators before / after this item in its parent; answer the new item.
    TMenuItem* InsertNewLineBefore(TMenuItem* AItem);
    TMenuItem* InsertNewLineAfter(TMenuItem* AItem);
    // The menu this item belongs to (through its root), or null.
    TMenu* GetParentMenu() const;
    bool IsLine() const { return FCaption == cLineCaption; }
    // Visible and enabled through every parent up to the root.
    bool IsEffectivelyEnabled() const;

    // ---- properties
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value);
    bool GetChecked() const { return FChecked; }
    // Checking a radio item unchecks the radio items of its group among its
    // siblings.
    void SetChecked(bool Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    // The menu's default item, shown bold; at most one per parent.
    bool GetDefault() const { return FDefault; }
    void SetDefault(bool Value);
    bool GetRadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value);
    Byte GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Byte Value);
    // A click checks the item (radio items) or toggles its check mark.
    bool GetAutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    TMenuBreak GetBreak() const { return FBreak; }
    void SetBreak(TMenuBreak Value);
    TShortCut GetShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    TImageIndex GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(TImageIndex Value);
    // Created on first read; setting copies.
    TBitmap* GetBitmap();
    void SetBitmap(TBitmap* Value);
    bool HasBitmap() const { return FBitmap && !FBitmap->GetEmpty(); }
    const String& GetHint() const { return FHint; }
    void SetHint(const String& Value) { FHint = Value; }
    Integer GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }
    // Images of the sub-items (else the parent's, up to the menu's Images).
    TCustomImageList* GetSubMenuImages() const { return FSubMenuImages; }
    void SetSubMenuImages(TCustomImageList* Value);
    TMenuItemAutoFlag GetAutoHotkeys() const { return FAutoHotkeys; }
    void SetAutoHotkeys(TMenuItemAutoFlag Value);
    TMenuItemAutoFlag GetAutoLineReduction() const { return FAutoLineReduction; }
    void SetAutoLineReduction(TMenuItemAutoFlag Value);
    // The command id posted when the item is chosen (unique while it lives).
    Word GetCommand() const { return FCommand; }
    // The images drawn for this item: the parent's SubMenuImages, up the
    // tree, else the menu's Images.
    TCustomImageList* GetImageList() const;

    // Whether sub-items get accelerators / redundant separators hidden, with
    // maParent resolved through the parents to the menu.
    bool IsAutoHotkeys() const;
    bool IsAutoLineReduction() const;
    // Gives visible sub-items without an accelerator one (first free letter
    // or digit of the caption) when IsAutoHotkeys; answers whether any
    // caption changed. Recurses into sub-menus.
    bool RethinkHotkeys();
    // Hides separators at the start, at the end and after another visible
    // separator, and shows the others again, when IsAutoLineReduction;
    // answers whether any changed. Recurses into sub-menus.
    bool RethinkLines();

    // ---- actions of the user
    // Enabled items only: AutoCheck, then OnClick.
    virtual void Click();

    // ---- drawing (called by the menu presenter for owner-drawn menus)
    // OnDrawItem when assigned, else the platform's drawing.
    virtual void DrawItem(TCanvas* ACanvas, const TRect& ARect, bool Selected);
    // With OnDrawItem or OnAdvancedDrawItem: DrawItem, then
    // OnAdvancedDrawItem; otherwise the platform's drawing.
    virtual void AdvancedDrawItem(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State, bool TopLevel);
    // The platform's size of the item, then OnMeasureItem.
    virtual void MeasureItem(TCanvas* ACanvas, Integer& Width, Integer& Height);

    // ---- streaming
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, Integer Order) override;
    // Joins the item the reader reads it into (a menu or an item).
    void ReadState(TReader* Reader) override;

    TNotifyEvent OnClick;
    TMenuDrawItemEvent OnDrawItem;
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;
    TMenuMeasureItemEvent OnMeasureItem;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Tells the menu (OnChange) that this item changed.
    virtual void MenuChanged(bool Rebuild);

private:
    friend class TMenu;
    void TurnSiblingsOff();
    void InternalRemove(TMenuItem* Item);

    std::vector<TMenuItem*> FItems;
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr; // set on a menu's root item
    String FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    bool FDefault = false;
    bool FRadioItem = false;
    bool FAutoCheck = false;
    Byte FGroupIndex = 0;
    TMenuBreak FBreak = mbNone;
    TShortCut FShortCut = scNone;
    TImageIndex FImageIndex = -1;
    std::unique_ptr<TBitmap> FBitmap;
    String FHint;
    Integer FHelpContext = 0;
    TCustomImageList* FSubMenuImages = nullptr;
    TMenuItemAutoFlag FAutoHotkeys = maParent;
    TMenuItemAutoFlag FAutoLineReduction = maParent;
    Word FCommand = 0;
};

class TMenu : public TComponent {
    VELMORA_CLASS_PUBLISHED(TMenu, TComponent)
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;

    TMenuItem* GetItems() const { return FItems.get(); }
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    // Items are drawn by AdvancedDrawItem / MeasureItem (also when Images
    // is set).
    bool GetOwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool Value);
    TMenuAutoFlag GetAutoHotkeys() const { return FAutoHotkeys; }
    void SetAutoHotkeys(TMenuAutoFlag Value);
    TMenuAutoFlag GetAutoLineReduction() const { return FAutoLineReduction; }
    void SetAutoLineReduction(TMenuAutoFlag Value);
    // Whether items are laid out right to left (the presenter mirrors them).
    bool GetRightToLeft() const { return FRightToLeft; }
    void SetRightToLeft(bool Value) { FRightToLeft = Value; }
    bool IsRightToLeft() const { return FRightToLeft; }

    // The item with this command (fkCommand) or shortcut (fkShortCut),
    // anywhere in the tree; null when none.
    TMenuItem* FindItem(Integer Value, TFindItemKind Kind) const;
    // Clicks the item with this command; answers whether there was one.
    bool DispatchCommand(Word ACommand);
    // A key message (WM_KEYDOWN / WM_SYSKEYDOWN) that is the shortcut of an
    // enabled item whose parents are enabled clicks it; answers true then.
    virtual bool IsShortCut(TWMKey& Message);

    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, Integer Order) override;

    TMenuChangeEvent OnChange;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild);
    void Loaded() override;

private:
    friend class TMenuItem;
    void ImageListChange(TObject* Sender);

    std::unique_ptr<TMenuItem> FItems;
    TCustomImageList* FImages = nullptr;
    std::unique_ptr<TChangeLink> FImageChangeLink;
    bool FOwnerDraw = false;
    TMenuAutoFlag FAutoHotkeys = maAutomatic;
    TMenuAutoFlag FAutoLineReduction = maAutomatic;
    bool FRightToLeft = false;
};

// The menu bar of a form (the form's Menu).
class TMainMenu : public TMenu {
    VELMORA_CLASS_PUBLISHED(TMainMenu, TMenu)
public:
    explicit TMainMenu(TComponent* AOwner);

    bool GetAutoMerge() const { return FAutoMerge; }
    void SetAutoMerge(bool Value) { FAutoMerge = Value; }

private:
    bool FAutoMerge = false;
};

class TPopupMenu : public TMenu {
    VELMORA_CLASS_PUBLISHED(TPopupMenu, TMenu)
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    // Opens the menu with its corner at the screen point (X, Y) (which
    // corner: Alignment) and returns when it closes: OnPopup, then the
    // accelerators and separators are rethought, then the popup service
    // runs; a chosen item's command is posted (see the top of this file),
    // then OnClose. Re-entered while open: nothing happens.
    virtual void Popup(Integer X, Integer Y);
    TPoint GetPopupPoint() const { return FPopupPoint; }
    // The control (or other component) the menu was opened for; the
    // control's context-menu handling sets it.
    TComponent* GetPopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* Value);
    TPopupAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }
    bool GetAutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool Value) { FAutoPopup = Value; }
    TTrackButton GetTrackButton() const { return FTrackButton; }
    void SetTrackButton(TTrackButton Value) { FTrackButton = Value; }
    TMenuAnimation GetMenuAnimation() const { return FMenuAnimation; }
    void SetMenuAnimation(TMenuAnimation Value) { FMenuAnimation = Value; }
    Integer GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }
    // Whether the menu is open now.
    bool GetPopupShowing() const { return FShowing; }

    TNotifyEvent OnPopup;
    TNotifyEvent OnClose;

protected:
    virtual void DoPopup(TObject* Sender);
    virtual void DoClose();
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TPoint FPopupPoint{-1, -1};
    TComponent* FPopupComponent = nullptr;
    TPopupAlignment FAlignment = paLeft;
    bool FAutoPopup = true;
    TTrackButton FTrackButton = tbRightButton;
    TMenuAnimation FMenuAnimation;
    Integer FHelpContext = 0;
    bool FShowing = false;
};

// ---- the popup service
// What the service is told when a popup menu opens.
struct TPopupMenuRequest {
    TPopupMenu* Menu = nullptr;
    TPoint Point;                      // the screen point given to Popup
    TPopupAlignment Alignment = paLeft;
    TTrackButton TrackButton = tbRightButton;
};
// Answers the item the user chose (a visible, enabled item of the menu
// without sub-items, reached through visible, enabled parents) or null when
// the menu was dismissed. Choosing anything else raises EMenuError.
using TPopupMenuService = std::function<TMenuItem*(const TPopupMenuRequest& Request)>;
// Installs the service (null: none; every menu is then dismissed); answers
// the previous one.
TPopupMenuService SetPopupMenuService(TPopupMenuService Service);

// The window the commands of chosen popup items are posted to (WM_COMMAND,
// wParam the item's Command); its procedure clicks the item of any live
// popup menu that has that command.
HWND PopupListWindow();

// The system's tracking of a popup menu for an owner window: the menu shows
// through the popup service like Popup but without OnPopup and OnClose; an
// owner-drawn menu first has the owner measure each visible item
// (WM_MEASUREITEM, ODT_MENU, item data the TMenuItem); the chosen item's
// command is sent to the owner (WM_COMMAND, notification code 0), whose
// handler decides what it does. Answers whether an item was chosen.
bool TrackPopupMenuFor(TPopupMenu* Menu, Integer X, Integer Y, TTrackButton Button, HWND Owner);

// ---- builders. Items are made without an owner; their parent frees them.
TMenuItem* NewItem(const String& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled, TNotifyEvent AOnClick,
                   Integer hCtx = 0, const String& AName = String());
TMenuItem* NewLine();
TMenuItem* NewSubMenu(const String& ACaption, Integer hCtx, const String& AName,
                      const std::vector<TMenuItem*>& Items, bool AEnabled = true);
TMainMenu* NewMenu(TComponent* Owner, const String& AName, const std::vector<TMenuItem*>& Items);
TPopupMenu* NewPopupMenu(TComponent* Owner, const String& AName, TPopupAlignment Alignment, bool AutoPopup,
                         const std::vector<TMenuItem*>& Items);

// ---- drawing: the platform's look of menu items, used for menus that are
// not owner-drawn and as the default of the owner-draw virtuals.
// The platform's size of an item (separators are thin, top-level items fit
// their caption).
TSize MenuItemDefaultSize(TMenuItem* Item, TCanvas* ACanvas, bool TopLevel);
// Draws the item into ARect in the state given (odSelected: highlighted).
void DrawMenuItemDefault(TMenuItem* Item, TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State,
                         bool TopLevel);

// A popup (the visible sub-items of Parent) as the presenter lays it out:
// columns begin at items with Break, each item as wide as its column.
struct TMenuItemLayout {
    TMenuItem* Item = nullptr;
    TRect Rect; // in the popup's coordinates
};
std::vector<TMenuItemLayout> LayoutPopupMenu(TMenuItem* Parent, TCanvas* ACanvas, TSize& PopupSize);
// Paints the popup (frame, background, items) at the canvas origin; the
// item Hot (or none) is highlighted. Owner-drawn menus draw their items
// through AdvancedDrawItem.
void PaintPopupMenu(TMenuItem* Parent, TCanvas* ACanvas, TMenuItem* Hot = nullptr, bool NoAccel = false);
// A menu bar of the visible top-level items, left to right, in Rect.
std::vector<TMenuItemLayout> LayoutMenuBar(TMenu* Menu, TCanvas* ACanvas, const TRect& Rect);
void PaintMenuBar(TMenu* Menu, TCanvas* ACanvas, const TRect& Rect, TMenuItem* Hot = nullptr);

} // namespace velmora

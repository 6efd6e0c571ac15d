/*
 * Keeps menus as trees of item objects without native menu handles, and turns keys, accelerators
 * and command ids into clicks on those items. Each menu owns a hidden root item; a change in an
 * item climbs the parent links to that root and leaves through the menu's OnChange. A popup menu
 * asks an installed service function which item was chosen and posts the item's command id to a
 * hidden window, whose procedure looks the id up in the live popup menus and clicks the item. The
 * ids in use, the live popup menus, the service and the window handle are shared by the whole
 * process.
 */
#include "platform/controls/menus.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/queue.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <set>

namespace velmora {

// ---- shortcut texts

namespace {

// A key without a name gives an empty string, which ShortCutToText turns into an empty text.
// TextToShortCut searches through this same function, so a name added here works in both
// directions; if two keys shared a name, the lower code would win.
String KeyName(Word Key) {
    switch (Key) {
    case VK_BACK: return SmkcBkSp;
    case VK_TAB: return SmkcTab;
    case VK_RETURN: return SmkcEnter;
    case VK_ESCAPE: return SmkcEsc;
    case VK_SPACE: return SmkcSpace;
    case VK_PRIOR: return SmkcPgUp;
    case VK_NEXT: return SmkcPgDn;
    case VK_END: return SmkcEnd;
    case VK_HOME: return SmkcHome;
    case VK_LEFT: return SmkcLeft;
    case VK_UP: return SmkcUp;
    case VK_RIGHT: return SmkcRight;
    case VK_DOWN: return SmkcDown;
    case VK_INSERT: return SmkcIns;
    case VK_DELETE: return SmkcDel;
    case VK_PAUSE: return u"Pause";
    case VK_CAPITAL: return u"Caps Lock";
    case VK_NUMLOCK: return u"Num Lock";
    case VK_SCROLL: return u"Scroll Lock";
    case VK_MULTIPLY: return u"Num *";
    case VK_ADD: return u"Num +";
    case VK_SUBTRACT: return u"Num -";
    case VK_DECIMAL: return u"Num Del";
    case VK_DIVIDE: return u"Num /";
    case VK_OEM_1: return u";";
    case VK_OEM_PLUS: return u"=";
    case VK_OEM_COMMA: return u",";
    case VK_OEM_MINUS: return u"-";
    case VK_OEM_PERIOD: return u".";
    case VK_OEM_2: return u"/";
    case VK_OEM_3: return u"`";
    case VK_OEM_4: return u"[";
    case VK_OEM_5: return u"\\";
    case VK_OEM_6: return u"]";
    case VK_OEM_7: return u"'";
    default: break;
    }
    // The virtual key codes of digits and Latin letters equal their character codes. Below,
    // VK_NUMPAD0 + 7 gives "Num 7" and VK_F1 + 11 gives "F12".
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) return String(1, Char(Key));
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) return u"Num " + String(1, Char(u'0' + Key - VK_NUMPAD0));
    if (Key >= VK_F1 && Key <= VK_F24) return u"F" + IntToStr(Key - VK_F1 + 1);
    return String();
}

// The size test comes first, so a text shorter than the prefix is no match. Case is ignored.
bool StartsWithText(const String& s, const String& prefix) {
    return s.size() >= prefix.size() && AnsiSameText(s.substr(0, prefix.size()), prefix);
}

} // namespace

String ShortCutToText(TShortCut ShortCut) {
    // The low byte holds the key and the bits above it the modifiers. The modifiers are written in
    // the fixed order Shift, Ctrl, Alt, while TextToShortCut takes them in any order.
    const String name = KeyName(Word(ShortCut & 0xFF));
    if (name.empty()) return String();
    String result;
    if (ShortCut & scShift) result += SmkcShift;
    if (ShortCut & scCtrl) result += SmkcCtrl;
    if (ShortCut & scAlt) result += SmkcAlt;
    return result + name;
}

TShortCut TextToShortCut(const String& Text) {
    String rest = Text;
    TShortCut shift = 0;
    // Each pass strips one modifier from the front until none matches. A repeated modifier changes
    // nothing, since the bits are joined with "or".
    for (;;) {
        // A modifier must leave a key name behind it ("Num +" and "-" are keys).
        if (StartsWithText(rest, SmkcShift) && rest.size() > String(SmkcShift).size()) {
            shift |= scShift;
            rest.erase(0, String(SmkcShift).size());
        } else if (StartsWithText(rest, SmkcCtrl) && rest.size() > String(SmkcCtrl).size()) {
            shift |= scCtrl;
            rest.erase(0, String(SmkcCtrl).size());
        } else if (StartsWithText(rest, SmkcAlt) && rest.size() > String(SmkcAlt).size()) {
            shift |= scAlt;
            rest.erase(0, String(SmkcAlt).size());
        } else {
            break;
        }
    }
    // Since a modifier is stripped only when something follows it, this holds just for an empty
    // Text.
    if (rest.empty()) return scNone;
    // The search starts at VK_BACK (0x08), the lowest code KeyName knows. For a Ctrl prefix
    // followed by "s" it stops at 0x53, and the result is 0x53 with scCtrl added. An unknown name
    // ends in scNone, whatever modifiers came before it.
    for (Word key = 0x08; key <= 0xFF; ++key) {
        const String name = KeyName(key);
        if (!name.empty() && AnsiSameText(name, rest)) return TShortCut(key | shift);
    }
    return scNone;
}

// ---- caption accelerators

String StripHotkey(const String& Text) {
    // A doubled prefix stands for one literal character and a single one is dropped, even at the
    // end: "Save && E&xit" becomes "Save & Exit".
    String result;
    result.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == cHotkeyPrefix) {
            if (i + 1 < Text.size() && Text[i + 1] == cHotkeyPrefix) {
                result += cHotkeyPrefix;
                ++i;
            }
            continue;
        }
        result += Text[i];
    }
    return result;
}

Char GetHotkey(const String& Text) {
    // The bound leaves out the last character, because a prefix there has nothing to mark. In
    // "R&&D &Go" the pair is stepped over as a whole, so its second half is not taken for a
    // prefix, and the result is 'G'.
    for (std::size_t i = 0; i + 1 < Text.size(); ++i) {
        if (Text[i] != cHotkeyPrefix) continue;
        if (Text[i + 1] == cHotkeyPrefix) {
            ++i;
            continue;
        }
        return AnsiUpperCase(String(1, Text[i + 1]))[0];
    }
    return 0;
}

bool IsAccel(Word VK, const String& Str) {
    const Char hot = GetHotkey(Str);
    // The key code is compared as a character, which suits letters and digits. The test for 0
    // keeps a caption without an accelerator from matching key code 0.
    return hot != 0 && hot == AnsiUpperCase(String(1, Char(VK)))[0];
}

bool AnsiSameCaption(const String& Text1, const String& Text2) {
    return AnsiSameText(StripHotkey(Text1), StripHotkey(Text2));
}

// ---- command ids

namespace {

// A static inside the function is constructed at the first call, so an item created during
// start-up finds the set ready.
std::set<Word>& CommandsInUse() {
    static std::set<Word> used;
    return used;
}

// Ids are 16 bits wide because WM_COMMAND carries them in one word, and 0 is never given out. The
// search goes on from the last id instead of taking the lowest free one, so a released id comes
// back only after the counter has gone round. The 65535 tries cover every id once before the error
// is raised.
Word AllocateCommand() {
    static Word next = 0;
    std::set<Word>& used = CommandsInUse();
    for (Integer tries = 0; tries < 0xFFFF; ++tries) {
        next = Word(next + 1);
        if (next == 0) next = 1;
        if (used.insert(next).second) return next;
    }
    throw EMenuError(SOutOfResources);
}

void ReleaseCommand(Word Command) { CommandsInUse().erase(Command); }

// Index may equal Count here, as an insertion can go behind the last item. GetItems and Delete
// refuse that value.
void CheckMenuIndex(Integer Index, Integer Count) {
    if (Index < 0 || Index > Count) throw EMenuError(SMenuIndexError);
}

} // namespace

// ---- TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(AllocateCommand()) {}

TMenuItem::~TMenuItem() {
    // Sub-items go with their parent; each leaves this list as it goes.
    while (!FItems.empty()) delete FItems.back();
    // The parent must drop its pointer before this item is gone. InternalRemove is used because,
    // unlike Remove, it does not raise when the item is missing.
    if (FParent) FParent->InternalRemove(this);
    ReleaseCommand(FCommand);
}

TMenuItem* TMenuItem::GetItems(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) throw EMenuError(SMenuIndexError);
    return FItems[std::size_t(Index)];
}

void TMenuItem::Add(TMenuItem* Item) { Insert(GetCount(), Item); }

// Items are added one by one: when one is refused, those before it stay in the menu.
void TMenuItem::Add(const std::vector<TMenuItem*>& AItems) {
    for (TMenuItem* item : AItems) Add(item);
}

void TMenuItem::Insert(Integer Index, TMenuItem* Item) {
    if (!Item) return;
    // An item has one parent at a time, so it must be removed from the old one first.
    if (Item->FParent) throw EMenuError(SMenuReinserted);
    CheckMenuIndex(Index, GetCount());
    // Walking up from this item, itself included, finds an Item that is an ancestor. Accepting it
    // would close a loop and the walks up the parent links would not end.
    for (const TMenuItem* p = this; p; p = p->FParent)
        if (p == Item) throw EMenuError(SMenuReinserted);
    FItems.insert(FItems.begin() + Index, Item);
    // The parent link is set before the radio check, because TurnSiblingsOff finds the siblings
    // through it. A checked radio item that joins a group thus unchecks the one that was on.
    Item->FParent = this;
    if (Item->FRadioItem && Item->FChecked) Item->TurnSiblingsOff();
    MenuChanged(true);
}

// Detaches the item without freeing it, so the caller has to free it or add it elsewhere. Clear,
// in contrast, frees the items.
void TMenuItem::Delete(Integer Index) {
    if (Index < 0 || Index >= GetCount()) throw EMenuError(SMenuIndexError);
    TMenuItem* item = FItems[std::size_t(Index)];
    FItems.erase(FItems.begin() + Index);
    item->FParent = nullptr;
    MenuChanged(true);
}

void TMenuItem::Remove(TMenuItem* Item) {
    const Integer i = IndexOf(Item);
    if (i < 0) throw EMenuError(SMenuNotFound);
    Delete(i);
}

// Called from an item's destructor. The item leaves the list here, which is what lets the loops
// that delete FItems.back() come to an end.
void TMenuItem::InternalRemove(TMenuItem* Item) {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    if (it == FItems.end()) return;
    FItems.erase(it);
    Item->FParent = nullptr;
    if (!GetComponentState().Contains(csDestroying)) MenuChanged(true);
}

void TMenuItem::Clear() {
    while (!FItems.empty()) delete FItems.back();
}

Integer TMenuItem::IndexOf(const TMenuItem* Item) const {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : Integer(it - FItems.begin());
}

// Looks at direct sub-items only, ignoring case and accelerator marks: "open" finds "&Open". The
// first match wins.
TMenuItem* TMenuItem::Find(const String& ACaption) const {
    for (TMenuItem* item : FItems)
        if (AnsiSameCaption(item->FCaption, ACaption)) return item;
    return nullptr;
}

Integer TMenuItem::GetMenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

void TMenuItem::SetMenuIndex(Integer Value) {
    if (!FParent) return;
    TMenuItem* parent = FParent;
    const Integer count = parent->GetCount();
    // This item is in the parent's list, so count is at least 1 and the clamp has a valid range.
    Value = std::clamp(Value, 0, count - 1);
    const Integer current = parent->IndexOf(this);
    if (Value == current) return;
    // Value is the position after the move. Moving B to 2 in A B C D first gives A C D and then A
    // C B D. The lists are edited directly so that the parent link stays and one change is
    // reported.
    parent->FItems.erase(parent->FItems.begin() + current);
    parent->FItems.insert(parent->FItems.begin() + Value, this);
    parent->MenuChanged(true);
}

// The index is looked up before the separator is created, so an unknown AItem raises with nothing
// to free.
TMenuItem* TMenuItem::InsertNewLineBefore(TMenuItem* AItem) {
    const Integer i = IndexOf(AItem);
    if (i < 0) throw EMenuError(SMenuNotFound);
    TMenuItem* line = NewLine();
    Insert(i, line);
    return line;
}

TMenuItem* TMenuItem::InsertNewLineAfter(TMenuItem* AItem) {
    const Integer i = IndexOf(AItem);
    if (i < 0) throw EMenuError(SMenuNotFound);
    TMenuItem* line = NewLine();
    // Behind the last item, i + 1 equals the count, which Insert accepts as an append.
    Insert(i + 1, line);
    return line;
}

// Only a menu's root item has FMenu set, so an item in a tree that belongs to no menu gets null.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* p = this;
    while (p->FParent) p = p->FParent;
    return p->FMenu;
}

// A hidden or disabled ancestor counts against the item as well. The walk stops at the menu's root
// item, whose own flags are not looked at.
bool TMenuItem::IsEffectivelyEnabled() const {
    for (const TMenuItem* p = this; p && !p->FMenu; p = p->FParent)
        if (!p->FEnabled || !p->FVisible) return false;
    return true;
}

void TMenuItem::SetCaption(const String& Value) {
    if (FCaption == Value) return;
    FCaption = Value;
    // Setters pass true where the menu has to be built anew, as for caption, visibility or
    // shortcut, and false for state such as checked or enabled. Equal values return early and
    // report nothing.
    MenuChanged(true);
}

// Keeps at most one checked radio item for each group under a parent. The field is written
// directly and each item that changes reports it. Items that are not radio items are left alone,
// even with the same group index.
void TMenuItem::TurnSiblingsOff() {
    if (!FParent) return;
    for (TMenuItem* item : FParent->FItems)
        if (item != this && item->FRadioItem && item->FGroupIndex == FGroupIndex && item->FChecked) {
            item->FChecked = false;
            item->MenuChanged(false);
        }
}

void TMenuItem::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    // The own flag is already set here, so a listener told about a sibling sees the new choice.
    // Unchecking does not pick another item: a group may have none checked.
    if (Value && FRadioItem) TurnSiblingsOff();
    MenuChanged(false);
}

void TMenuItem::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    MenuChanged(false);
}

void TMenuItem::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    MenuChanged(true);
}

void TMenuItem::SetDefault(bool Value) {
    if (FDefault == Value) return;
    // One default for each parent. The loop clears this item too, so it has to run before the
    // assignment below. Setting false leaves the siblings as they are.
    if (Value && FParent)
        for (TMenuItem* item : FParent->FItems) item->FDefault = false;
    FDefault = Value;
    MenuChanged(false);
}

void TMenuItem::SetRadioItem(bool Value) {
    if (FRadioItem == Value) return;
    FRadioItem = Value;
    if (FChecked && FRadioItem) TurnSiblingsOff();
    MenuChanged(false);
}

void TMenuItem::SetGroupIndex(Byte Value) {
    if (FGroupIndex == Value) return;
    FGroupIndex = Value;
    // Moving a checked radio item into another group unchecks the one that was on there.
    if (FChecked && FRadioItem) TurnSiblingsOff();
    MenuChanged(false);
}

void TMenuItem::SetBreak(TMenuBreak Value) {
    if (FBreak == Value) return;
    FBreak = Value;
    MenuChanged(true);
}

void TMenuItem::SetShortCut(TShortCut Value) {
    if (FShortCut == Value) return;
    FShortCut = Value;
    MenuChanged(true);
}

void TMenuItem::SetImageIndex(TImageIndex Value) {
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    MenuChanged(true);
}

// The bitmap is created at the first request, so even reading it allocates one and the result is
// not null.
TBitmap* TMenuItem::GetBitmap() {
    if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
    return FBitmap.get();
}

void TMenuItem::SetBitmap(TBitmap* Value) {
    GetBitmap()->Assign(Value);
    MenuChanged(true);
}

void TMenuItem::SetSubMenuImages(TCustomImageList* Value) {
    if (FSubMenuImages == Value) return;
    // The free notification pairs with Notification, which clears the pointer when the list goes
    // away. The old list is released first, so it no longer reports to this item.
    if (FSubMenuImages) FSubMenuImages->RemoveFreeNotification(this);
    FSubMenuImages = Value;
    if (Value) Value->FreeNotification(this);
    MenuChanged(true);
}

void TMenuItem::SetAutoHotkeys(TMenuItemAutoFlag Value) {
    if (FAutoHotkeys == Value) return;
    FAutoHotkeys = Value;
    MenuChanged(true);
}

void TMenuItem::SetAutoLineReduction(TMenuItemAutoFlag Value) {
    if (FAutoLineReduction == Value) return;
    FAutoLineReduction = Value;
    MenuChanged(true);
}

TCustomImageList* TMenuItem::GetImageList() const {
    // Starts at the parent, because an item's SubMenuImages serve its sub-items and not the item
    // itself. The nearest list wins; at the root item the menu's own images are the last resort.
    for (const TMenuItem* p = FParent; p; p = p->FParent) {
        if (p->FSubMenuImages) return p->FSubMenuImages;
        if (p->FMenu) return p->FMenu->GetImages();
    }
    return nullptr;
}

bool TMenuItem::IsAutoHotkeys() const {
    // The nearest setting other than maParent decides. At the root item the menu is asked before
    // the item's own flag, and a tree without a menu counts as automatic.
    for (const TMenuItem* p = this; p; p = p->FParent) {
        if (p->FMenu) return p->FMenu->GetAutoHotkeys() == maAutomatic;
        if (p->FAutoHotkeys != maParent) return p->FAutoHotkeys == maAutomatic;
    }
    return true;
}

bool TMenuItem::IsAutoLineReduction() const {
    for (const TMenuItem* p = this; p; p = p->FParent) {
        if (p->FMenu) return p->FMenu->GetAutoLineReduction() == maAutomatic;
        if (p->FAutoLineReduction != maParent) return p->FAutoLineReduction == maAutomatic;
    }
    return true;
}

bool TMenuItem::RethinkHotkeys() {
    bool changed = false;
    if (IsAutoHotkeys()) {
        // All accelerators set by hand are gathered before any is given out, so an early item
        // cannot take one that a later item has. For "Open", "&Options", "Print" the set starts
        // with O; then "Open" becomes "O&pen" and "Print", with P now taken, becomes "P&rint".
        std::set<Char> used;
        for (TMenuItem* item : FItems)
            if (Char hot = GetHotkey(item->FCaption)) used.insert(hot);
        for (TMenuItem* item : FItems) {
            if (!item->FVisible || item->IsLine() || GetHotkey(item->FCaption) != 0) continue;
            const String& caption = item->FCaption;
            for (std::size_t i = 0; i < caption.size(); ++i) {
                const Char c = caption[i];
                if (c == cHotkeyPrefix) {
                    ++i; // "&&": a literal ampersand, never an accelerator
                    continue;
                }
                // A character that changes with upper or lower case counts as a letter, so
                // accented letters qualify too. Spaces and punctuation are passed over.
                const bool letterOrDigit = (c >= u'0' && c <= u'9') || AnsiUpperCase(String(1, c)) != String(1, c) ||
                                           AnsiLowerCase(String(1, c)) != String(1, c);
                if (!letterOrDigit) continue;
                const Char upper = AnsiUpperCase(String(1, c))[0];
                if (used.count(upper)) continue;
                used.insert(upper);
                // Works on a copy, since caption refers to the item's own string. The field is
                // then assigned without SetCaption, so the level reports one change at the end and
                // not one for each item. When every character is taken, the item stays without an
                // accelerator.
                String withHot = caption;
                withHot.insert(i, 1, cHotkeyPrefix);
                item->FCaption = withHot;
                changed = true;
                break;
            }
        }
    }
    // Each submenu is handled with a set of its own, as accelerators have to differ only among
    // items of one level.
    for (TMenuItem* item : FItems)
        if (item->RethinkHotkeys()) changed = true;
    if (changed) MenuChanged(true);
    return changed;
}

bool TMenuItem::RethinkLines() {
    bool changed = false;
    if (IsAutoLineReduction()) {
        TMenuItem* lastVisible = nullptr; // the last item shown so far
        for (TMenuItem* item : FItems) {
            if (!item->IsLine()) {
                if (item->FVisible) lastVisible = item;
                continue;
            }
            // A separator is shown only behind a visible item that is no separator itself. From
            // line, A, line, line, B, line this hides the first and the fourth, and the step after
            // the loop hides the last, leaving A, line, B. A separator hidden before comes back
            // when visible items surround it again.
            const bool show = lastVisible && !lastVisible->IsLine();
            if (item->FVisible != show) {
                item->FVisible = show;
                changed = true;
            }
            if (show) lastVisible = item;
        }
        // A separator left at the end goes too.
        if (lastVisible && lastVisible->IsLine()) {
            lastVisible->FVisible = false;
            changed = true;
        }
    }
    for (TMenuItem* item : FItems)
        if (item->RethinkLines()) changed = true;
    if (changed) MenuChanged(true);
    return changed;
}

void TMenuItem::Click() {
    if (!FEnabled) return;
    // The check mark changes before the handler runs, so OnClick sees the new state. A radio item
    // is only ever switched on by a click; another item of its group switches it off.
    if (FAutoCheck) SetChecked(FRadioItem ? true : !FChecked);
    if (OnClick) OnClick(this);
}

void TMenuItem::DrawItem(TCanvas* ACanvas, const TRect& ARect, bool Selected) {
    // A handler takes over the drawing completely; the state set below is built only for the
    // default drawing.
    if (OnDrawItem) {
        OnDrawItem(this, ACanvas, ARect, Selected);
        return;
    }
    TOwnerDrawState state;
    if (Selected) state.Include(odSelected);
    if (!FEnabled) state = state + TOwnerDrawState{odDisabled, odGrayed};
    if (FChecked) state.Include(odChecked);
    if (FDefault) state.Include(odDefault);
    DrawMenuItemDefault(this, ACanvas, ARect, state, false);
}

void TMenuItem::AdvancedDrawItem(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State, bool TopLevel) {
    if (OnDrawItem || OnAdvancedDrawItem) {
        // Both handlers run when both are set, the advanced one last and so on top. DrawItem gets
        // just the selected flag, but with OnDrawItem set it goes straight to that handler.
        if (OnDrawItem) DrawItem(ACanvas, ARect, State.Contains(odSelected));
        if (OnAdvancedDrawItem) OnAdvancedDrawItem(this, ACanvas, ARect, State);
        return;
    }
    DrawMenuItemDefault(this, ACanvas, ARect, State, TopLevel);
}

void TMenuItem::MeasureItem(TCanvas* ACanvas, Integer& Width, Integer& Height) {
    // Top level means a direct child of the root item of a main menu.
    const bool topLevel = FParent && dynamic_cast<TMainMenu*>(FParent->FMenu) != nullptr;
    const TSize size = MenuItemDefaultSize(this, ACanvas, topLevel);
    Width = size.cx;
    Height = size.cy;
    // The handler receives the default size and may change either value through the references.
    if (OnMeasureItem) OnMeasureItem(this, ACanvas, Width, Height);
}

TComponent* TMenuItem::GetParentComponent() const {
    // The root item stays hidden from streaming: its children name the menu as their parent, and
    // SetParentComponent turns a menu back into its root item.
    if (FParent && FParent->FMenu) return FParent->FMenu;
    return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
    // Removal comes first because Insert refuses an item that still has a parent. A null Value
    // leaves the item detached.
    if (FParent) FParent->Remove(this);
    if (!Value) return;
    if (auto* menu = dynamic_cast<TMenu*>(Value)) {
        menu->GetItems()->Add(this);
    } else if (auto* item = dynamic_cast<TMenuItem*>(Value)) {
        item->Add(this);
    } else {
        throw EMenuError(SMenuNotFound);
    }
}

void TMenuItem::ReadState(TReader* Reader) {
    TComponent* parent = Reader->GetParent();
    // Setting the same parent again would remove the item and append it at the end, so an
    // unchanged parent is left alone.
    if (parent && parent != GetParentComponent()) SetParentComponent(parent);
    inherited::ReadState(Reader);
}

void TMenuItem::GetChildren(TGetChildProc Proc, TComponent* Root) {
    for (TMenuItem* item : FItems)
        if (item->GetOwner() == Root) Proc(item);
}

void TMenuItem::SetChildOrder(TComponent* Child, Integer Order) {
    // A child that sits under another item is ignored, so its position there is not disturbed.
    if (auto* item = dynamic_cast<TMenuItem*>(Child); item && item->FParent == this) item->SetMenuIndex(Order);
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FSubMenuImages) FSubMenuImages = nullptr;
}

void TMenuItem::MenuChanged(bool Rebuild) {
    if (GetComponentState().Contains(csDestroying)) return;
    TMenu* menu = GetParentMenu();
    if (menu && !menu->GetComponentState().Contains(csDestroying))
        menu->MenuChanged(this, FMenu ? nullptr : this, Rebuild);
}

VELMORA_PUBLISHED(TMenuItem) {
    r.Property(u"Caption", &TMenuItem::GetCaption, &TMenuItem::SetCaption);
    r.Property(u"Checked", &TMenuItem::GetChecked, &TMenuItem::SetChecked).Default(false);
    r.Property(u"Enabled", &TMenuItem::GetEnabled, &TMenuItem::SetEnabled).Default(true);
    r.Property(u"Visible", &TMenuItem::GetVisible, &TMenuItem::SetVisible).Default(true);
    r.Property(u"Default", &TMenuItem::GetDefault, &TMenuItem::SetDefault).Default(false);
    r.Property(u"RadioItem", &TMenuItem::GetRadioItem, &TMenuItem::SetRadioItem).Default(false);
    r.Property(u"GroupIndex", &TMenuItem::GetGroupIndex, &TMenuItem::SetGroupIndex).Default(0);
    r.Property(u"AutoCheck", &TMenuItem::GetAutoCheck, &TMenuItem::SetAutoCheck).Default(false);
    r.Property(u"Break", &TMenuItem::GetBreak, &TMenuItem::SetBreak).Default(mbNone);
    r.Property(u"ShortCut", &TMenuItem::GetShortCut, &TMenuItem::SetShortCut).Default(0);
    r.Property(u"ImageIndex", &TMenuItem::GetImageIndex, &TMenuItem::SetImageIndex).Default(-1);
    // Since reading this property creates the bitmap, HasBitmap decides about storing it.
    r.Property(u"Bitmap", &TMenuItem::GetBitmap, &TMenuItem::SetBitmap).Stored(&TMenuItem::HasBitmap);
    r.Property(u"Hint", &TMenuItem::GetHint, &TMenuItem::SetHint);
    r.Property(u"HelpContext", &TMenuItem::GetHelpContext, &TMenuItem::SetHelpContext).Default(0);
    r.Property(u"SubMenuImages", &TMenuItem::GetSubMenuImages, &TMenuItem::SetSubMenuImages);
    r.Property(u"AutoHotkeys", &TMenuItem::GetAutoHotkeys, &TMenuItem::SetAutoHotkeys).Default(maParent);
    r.Property(u"AutoLineReduction", &TMenuItem::GetAutoLineReduction, &TMenuItem::SetAutoLineReduction)
        .Default(maParent);
    r.Event(u"OnClick", &TMenuItem::OnClick);
    r.Event(u"OnDrawItem", &TMenuItem::OnDrawItem);
    r.Event(u"OnAdvancedDrawItem", &TMenuItem::OnAdvancedDrawItem);
    r.Event(u"OnMeasureItem", &TMenuItem::OnMeasureItem);
}

// ---- TMenu

TMenu::TMenu(TComponent* AOwner)
    : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)),
      FImageChangeLink(std::make_unique<TChangeLink>()) {
    // This back link marks the root item and ends the climbs made by GetParentMenu and its kin.
    FItems->FMenu = this;
    FImageChangeLink->OnChange = [this](TObject* Sender) { ImageListChange(Sender); };
}

TMenu::~TMenu() {
    // The image list's link goes before the items, so no change reaches a
    // half-destroyed menu.
    if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
    // Freed here in the destructor's body, since an item that leaves the tree may still reach this
    // menu through the root's FMenu.
    FItems.reset();
}

void TMenu::SetImages(TCustomImageList* Value) {
    if (FImages == Value) return;
    if (FImages) {
        // Two ties are kept to the list: the change link tells of altered pictures, the free
        // notification of the list's end. Both must be undone on the old list before the pointer
        // is replaced.
        FImages->UnRegisterChanges(FImageChangeLink.get());
        FImages->RemoveFreeNotification(this);
    }
    FImages = Value;
    if (Value) {
        Value->RegisterChanges(FImageChangeLink.get());
        Value->FreeNotification(this);
    }
    MenuChanged(this, nullptr, true);
}

void TMenu::SetOwnerDraw(bool Value) {
    if (FOwnerDraw == Value) return;
    FOwnerDraw = Value;
    MenuChanged(this, nullptr, true);
}

void TMenu::SetAutoHotkeys(TMenuAutoFlag Value) {
    // A menu has no parent to ask, so maParent is stored as maAutomatic. The items' lookups depend
    // on this when they compare the menu's value with maAutomatic.
    if (Value == maParent) Value = maAutomatic;
    if (FAutoHotkeys == Value) return;
    FAutoHotkeys = Value;
    MenuChanged(this, nullptr, true);
}

void TMenu::SetAutoLineReduction(TMenuAutoFlag Value) {
    if (Value == maParent) Value = maAutomatic;
    if (FAutoLineReduction == Value) return;
    FAutoLineReduction = Value;
    MenuChanged(this, nullptr, true);
}

namespace {
// Searches depth first in menu order, each item before its sub-items, so with equal shortcuts the
// first one wins. The scNone test keeps a search for that value from finding items without a
// shortcut.
TMenuItem* FindIn(TMenuItem* Parent, Integer Value, TFindItemKind Kind) {
    for (Integer i = 0; i < Parent->GetCount(); ++i) {
        TMenuItem* item = Parent->GetItems(i);
        if (Kind == fkCommand && item->GetCommand() == Value) return item;
        if (Kind == fkShortCut && item->GetShortCut() != scNone && item->GetShortCut() == Value) return item;
        if (TMenuItem* found = FindIn(item, Value, Kind)) return found;
    }
    return nullptr;
}
} // namespace

TMenuItem* TMenu::FindItem(Integer Value, TFindItemKind Kind) const {
    if (Kind == fkHandle) return nullptr; // menus have no handles here
    return FindIn(FItems.get(), Value, Kind);
}

bool TMenu::DispatchCommand(Word ACommand) {
    TMenuItem* item = FindItem(ACommand, fkCommand);
    if (!item) return false;
    // The result tells whether the id belongs to this menu, not whether a handler ran: a disabled
    // item ignores the click and the answer is still true.
    item->Click();
    return true;
}

bool TMenu::IsShortCut(TWMKey& Message) {
    const TShortCut shortCut = ShortCut(Message.CharCode(), KeyDataToShiftState(Message.KeyData()));
    if (shortCut == scNone) return false;
    TMenuItem* item = FindItem(shortCut, fkShortCut);
    // The whole chain of parents is checked here, because Click looks at the item's own flag only.
    // The first item with the shortcut decides; if it is disabled, the key is left unhandled.
    if (!item || !item->IsEffectivelyEnabled()) return false;
    item->Click();
    return true;
}

void TMenu::GetChildren(TGetChildProc Proc, TComponent* Root) { FItems->GetChildren(Proc, Root); }

void TMenu::SetChildOrder(TComponent* Child, Integer Order) { FItems->SetChildOrder(Child, Order); }

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) {
        // The list is going away, so dropping the pointer is enough; the change link is not
        // unregistered from it.
        FImages = nullptr;
        MenuChanged(this, nullptr, true);
    }
}

void TMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
    // Changes made while the menu loads are held back, and Loaded reports a single full rebuild in
    // their place.
    if (GetComponentState().Contains(csLoading) || GetComponentState().Contains(csDestroying)) return;
    if (OnChange) OnChange(Sender, Source, Rebuild);
}

void TMenu::Loaded() {
    inherited::Loaded();
    MenuChanged(this, nullptr, true);
}

void TMenu::ImageListChange(TObject* Sender) {
    // New pictures leave the items as they are, so no rebuild is asked for.
    if (Sender == FImages) MenuChanged(FImages, nullptr, false);
}

VELMORA_PUBLISHED(TMenu) {
    r.Property(u"Images", &TMenu::GetImages, &TMenu::SetImages);
    r.Property(u"OwnerDraw", &TMenu::GetOwnerDraw, &TMenu::SetOwnerDraw).Default(false);
    r.Property(u"AutoHotkeys", &TMenu::GetAutoHotkeys, &TMenu::SetAutoHotkeys).Default(maAutomatic);
    r.Property(u"AutoLineReduction", &TMenu::GetAutoLineReduction, &TMenu::SetAutoLineReduction)
        .Default(maAutomatic);
    r.Event(u"OnChange", &TMenu::OnChange);
}

// ---- TMainMenu

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

VELMORA_PUBLISHED(TMainMenu) { r.Property(u"AutoMerge", &TMainMenu::GetAutoMerge, &TMainMenu::SetAutoMerge).Default(false); }

// ---- popup menus and their service

namespace {

// Holds each popup menu from its constructor to its destructor. The window procedure relies on it
// to tell whether a pointer may still be used.
std::vector<TPopupMenu*>& LivePopupMenus() {
    static std::vector<TPopupMenu*> menus;
    return menus;
}

TPopupMenuService& PopupService() {
    static TPopupMenuService service;
    return service;
}

HWND& PopupListHandle() {
    static HWND handle = nullptr;
    return handle;
}

void PopupListWndProc(TMessage& Message) {
    // A high word of 0 marks a command from a menu; notifications from controls carry other codes
    // there and go to the default procedure.
    if (Message.Msg == WM_COMMAND && HIWORD(Message.WParam) == 0) {
        const Word command = LOWORD(Message.WParam);
        // A copy: a click may free menus.
        const std::vector<TPopupMenu*> menus = LivePopupMenus();
        for (TPopupMenu* menu : menus) {
            auto& live = LivePopupMenus();
            // A pointer in the copy is followed only while the live list still has it.
            if (std::find(live.begin(), live.end(), menu) == live.end()) continue;
            if (menu->DispatchCommand(command)) return;
        }
        return;
    }
    Message.Result = DefWindowProc(PopupListHandle(), Message.Msg, Message.WParam, Message.LParam);
}

// Checks the service's answer: a leaf of this very menu, no separator, and enabled and visible up
// to the root item.
bool IsChoosable(TPopupMenu* Menu, TMenuItem* Item) {
    if (!Item || Item->GetCount() > 0 || Item->IsLine() || Item->GetParentMenu() != Menu) return false;
    return Item->IsEffectivelyEnabled();
}

} // namespace

// Hands back the previous service, so a caller can install its own for a while and then restore
// the old one.
TPopupMenuService SetPopupMenuService(TPopupMenuService Service) {
    TPopupMenuService old = std::move(PopupService());
    PopupService() = std::move(Service);
    return old;
}

HWND PopupListWindow() {
    HWND& h = PopupListHandle();
    // Created at the first use, and again if the window has been destroyed since.
    if (!h || !IsWindow(h)) h = AllocateHWnd(&PopupListWndProc);
    return h;
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) { LivePopupMenus().push_back(this); }

TPopupMenu::~TPopupMenu() {
    auto& live = LivePopupMenus();
    // The menu leaves the list before the base destructor frees its items, so no command is
    // dispatched into them afterwards.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void TPopupMenu::SetPopupComponent(TComponent* Value) {
    if (FPopupComponent == Value) return;
    if (FPopupComponent) FPopupComponent->RemoveFreeNotification(this);
    FPopupComponent = Value;
    if (Value) Value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

void TPopupMenu::DoPopup(TObject* Sender) {
    if (OnPopup) OnPopup(Sender);
}

void TPopupMenu::DoClose() {
    if (OnClose) OnClose(this);
}

void TPopupMenu::Popup(Integer X, Integer Y) {
    if (FShowing) return;
    FPopupPoint = TPoint{X, Y};
    // OnPopup comes first because its handler may add, hide or rename items. Accelerators and
    // separators are then worked out for the menu as it will be shown.
    DoPopup(this);
    GetItems()->RethinkHotkeys();
    GetItems()->RethinkLines();

    TMenuItem* chosen = nullptr;
    {
        FShowing = true;
        // The guard resets the flag even when the service raises; otherwise the test at the top
        // would refuse every later call.
        struct TShowingGuard {
            bool& Flag;
            ~TShowingGuard() { Flag = false; }
        } guard{FShowing};
        if (const TPopupMenuService& service = PopupService()) {
            TPopupMenuRequest request;
            request.Menu = this;
            request.Point = FPopupPoint;
            request.Alignment = FAlignment;
            request.TrackButton = FTrackButton;
            // The service sees the menu only; a copy keeps it stable if the
            // service installs another one.
            const TPopupMenuService current = service;
            chosen = current(request);
        }
    }
    if (chosen && !IsChoosable(this, chosen)) throw EMenuError(Format(SMenuChoiceInvalid, {chosen->GetCaption()}));
    // Posted and not clicked at once: the item's OnClick runs when the queue is next read, by
    // which time Popup has gone on to OnClose.
    if (chosen) PostMessage(PopupListWindow(), WM_COMMAND, MAKEWPARAM(chosen->GetCommand(), 0), 0);
    DoClose();
}

// Unlike Popup, this raises neither OnPopup nor OnClose and does not rework accelerators or
// separators. The caller supplies the button, and the command goes to Owner instead of the hidden
// window.
bool TrackPopupMenuFor(TPopupMenu* Menu, Integer X, Integer Y, TTrackButton Button, HWND Owner) {
    if (!Menu || Menu->GetPopupShowing()) return false;
    if (Owner && Menu->GetOwnerDraw()) {
        TMenuItem* items = Menu->GetItems();
        for (Integer i = 0; i < items->GetCount(); ++i) {
            TMenuItem* item = items->GetItems(i);
            if (!item->GetVisible()) continue;
            TMeasureItemStruct mis;
            mis.CtlType = ODT_MENU;
            mis.itemID = item->GetCommand();
            // The item pointer travels in itemData, so the owner can reach the item without a
            // search by id.
            mis.itemData = reinterpret_cast<std::uintptr_t>(item);
            SendMessage(Owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
        }
    }
    TMenuItem* chosen = nullptr;
    if (const TPopupMenuService& service = PopupService()) {
        TPopupMenuRequest request;
        request.Menu = Menu;
        request.Point = TPoint{X, Y};
        request.Alignment = Menu->GetAlignment();
        request.TrackButton = Button;
        const TPopupMenuService current = service;
        chosen = current(request);
    }
    if (chosen && !IsChoosable(Menu, chosen)) throw EMenuError(Format(SMenuChoiceInvalid, {chosen->GetCaption()}));
    if (!chosen) return false;
    // Sent, not posted: the owner has handled the command when this returns. Without an owner the
    // choice shows only in the result.
    if (Owner) SendMessage(Owner, WM_COMMAND, MAKEWPARAM(chosen->GetCommand(), 0), 0);
    return true;
}

VELMORA_PUBLISHED(TPopupMenu) {
    r.Property(u"Alignment", &TPopupMenu::GetAlignment, &TPopupMenu::SetAlignment).Default(paLeft);
    r.Property(u"AutoPopup", &TPopupMenu::GetAutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
    r.Property(u"TrackButton", &TPopupMenu::GetTrackButton, &TPopupMenu::SetTrackButton).Default(tbRightButton);
    r.Property(u"MenuAnimation", &TPopupMenu::GetMenuAnimation, &TPopupMenu::SetMenuAnimation);
    r.Property(u"HelpContext", &TPopupMenu::GetHelpContext, &TPopupMenu::SetHelpContext).Default(0);
    r.Event(u"OnPopup", &TPopupMenu::OnPopup);
    r.Event(u"OnClose", &TPopupMenu::OnClose);
}

// ---- builders

TMenuItem* NewItem(const String& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled, TNotifyEvent AOnClick,
                   Integer hCtx, const String& AName) {
    // The item has no owner. Once added to a parent it is freed with that parent; until then it is
    // the caller's to free, which is why a refused name deletes it here.
    auto* item = new TMenuItem(nullptr);
    try {
        item->SetName(AName);
    } catch (...) {
        delete item;
        throw;
    }
    item->SetCaption(ACaption);
    item->SetShortCut(AShortCut);
    item->SetChecked(AChecked);
    item->SetEnabled(AEnabled);
    item->OnClick = std::move(AOnClick);
    item->SetHelpContext(hCtx);
    return item;
}

TMenuItem* NewLine() {
    auto* item = new TMenuItem(nullptr);
    // A separator is an ordinary item set apart by its caption.
    item->SetCaption(cLineCaption);
    return item;
}

TMenuItem* NewSubMenu(const String& ACaption, Integer hCtx, const String& AName, const std::vector<TMenuItem*>& Items,
                      bool AEnabled) {
    TMenuItem* item = NewItem(ACaption, scNone, false, AEnabled, nullptr, hCtx, AName);
    // The sub-items now belong to the new item and are freed with it.
    item->Add(Items);
    return item;
}

namespace {
// A name the owner refuses frees the new menu and the items meant for it.
void NameNewMenu(TMenu* Menu, const String& AName, const std::vector<TMenuItem*>& Items) {
    try {
        Menu->SetName(AName);
    } catch (...) {
        delete Menu;
        // The items are not in the menu yet, so deleting the menu does not free them. This is why
        // both callers set the name before they add the items.
        for (TMenuItem* item : Items) delete item;
        throw;
    }
}
} // namespace

TMainMenu* NewMenu(TComponent* Owner, const String& AName, const std::vector<TMenuItem*>& Items) {
    auto* menu = new TMainMenu(Owner);
    NameNewMenu(menu, AName, Items);
    menu->GetItems()->Add(Items);
    return menu;
}

TPopupMenu* NewPopupMenu(TComponent* Owner, const String& AName, TPopupAlignment Alignment, bool AutoPopup,
                         const std::vector<TMenuItem*>& Items) {
    auto* menu = new TPopupMenu(Owner);
    NameNewMenu(menu, AName, Items);
    menu->SetAlignment(Alignment);
    menu->SetAutoPopup(AutoPopup);
    menu->GetItems()->Add(Items);
    return menu;
}

// Form files name menu classes; the reader finds them by name.
VELMORA_INITIALIZATION(menus, 400) {
    // The common base TMenu is not registered, just the classes a form can hold.
    RegisterClasses({TMenuItem::StaticClass(), TMainMenu::StaticClass(), TPopupMenu::StaticClass()});
}

} // namespace velmora

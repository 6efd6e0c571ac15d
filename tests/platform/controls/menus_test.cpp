/*
 * Tests menus from shortcut texts and captions up through the item tree, commands, popups,
 * streaming and painting. Most tests build a menu in memory and call it directly; popups run
 * through a service that takes its choices from a script, so nobody has to click. A choice is
 * queued before Popup is called. The chosen command is posted, not run on the spot, so the click
 * arrives when messages are pumped afterwards. The later fixtures put menus on a real form, to
 * paint them in several looks and to open one by a right click.
 */
#include "platform/controls/menus.h"

#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "platform/controls/customcontrol.h"
#include "platform/windows/messages.h"
#include "platform/windows/window.h"
#include "tests/platform/controls/looks.h"
#include "tests/platform/controls/pixelprobe.h"
#include "tests/support/canvastrace.h"
#include "tests/support/input.h"
#include "tests/support/fixture.h"
#include "tests/support/menuscript.h"

#include <memory>

namespace velmora {
namespace {

using test::PopupsShown;
using test::PumpMessages;
using test::ScriptPopupChoices;

class MenusTest : public test::VelmoraTest {};

// ---- shortcut texts

TEST_F(MenusTest, ShortCutTextTable) {
    struct Case {
        TShortCut ShortCut;
        const Char* Text;
    };
    // Each value is a key code combined with modifier flags. The text names the modifiers in the
    // fixed order Shift, Ctrl, Alt, however the flags were combined. In "Ctrl+Num +" and "Ctrl+-"
    // the key's name ends in a sign, so the text cannot simply be cut at every plus.
    const Case cases[] = {
        {TShortCut('C' | scCtrl), u"Ctrl+C"},
        {TShortCut('Z' | scCtrl | scShift), u"Shift+Ctrl+Z"},
        {TShortCut(VK_DELETE | scShift | scCtrl | scAlt), u"Shift+Ctrl+Alt+Del"},
        {TShortCut(VK_F5), u"F5"},
        {TShortCut(VK_F12 | scAlt), u"Alt+F12"},
        {TShortCut(VK_BACK | scAlt), u"Alt+BkSp"},
        {TShortCut(VK_RETURN | scCtrl), u"Ctrl+Enter"},
        {TShortCut(VK_ESCAPE), u"Esc"},
        {TShortCut(VK_SPACE | scCtrl), u"Ctrl+Space"},
        {TShortCut(VK_PRIOR), u"PgUp"},
        {TShortCut(VK_NEXT), u"PgDn"},
        {TShortCut(VK_HOME), u"Home"},
        {TShortCut(VK_END), u"End"},
        {TShortCut(VK_LEFT), u"Left"},
        {TShortCut(VK_UP), u"Up"},
        {TShortCut(VK_RIGHT), u"Right"},
        {TShortCut(VK_DOWN | scCtrl), u"Ctrl+Down"},
        {TShortCut(VK_INSERT | scShift), u"Shift+Ins"},
        {TShortCut(VK_TAB | scCtrl), u"Ctrl+Tab"},
        {TShortCut('0' | scCtrl), u"Ctrl+0"},
        {TShortCut(VK_NUMPAD7), u"Num 7"},
        {TShortCut(VK_ADD | scCtrl), u"Ctrl+Num +"},
        {TShortCut(VK_OEM_MINUS | scCtrl), u"Ctrl+-"},
        {TShortCut(VK_OEM_PERIOD), u"."},
    };
    // Both directions are checked on the same row, so a name that reads back as another key fails.
    for (const Case& c : cases) {
        EXPECT_EQ(ShortCutToText(c.ShortCut), String(c.Text)) << std::hex << c.ShortCut;
        EXPECT_EQ(TextToShortCut(c.Text), c.ShortCut) << std::hex << c.ShortCut;
    }
}

TEST_F(MenusTest, ShortCutTextEdges) {
    EXPECT_EQ(ShortCutToText(scNone), u"");
    EXPECT_EQ(ShortCutToText(TShortCut(0xFF | scCtrl)), u""); // a key without a name
    // The modifiers are read in either order and letter case does not matter, although
    // ShortCutToText writes only one form.
    EXPECT_EQ(TextToShortCut(u"ctrl+shift+a"), TShortCut('A' | scCtrl | scShift));
    EXPECT_EQ(TextToShortCut(u""), scNone);
    // Modifiers without a key give no shortcut at all, rather than one made of flags alone. The
    // next two checks treat an unknown key name and an unknown modifier in the same way.
    EXPECT_EQ(TextToShortCut(u"Ctrl+"), scNone);
    EXPECT_EQ(TextToShortCut(u"Ctrl+Nothing"), scNone);
    EXPECT_EQ(TextToShortCut(u"Hyper+A"), scNone);
    EXPECT_EQ(ShortCut('S', {ssCtrl}), TShortCut('S' | scCtrl));
}

TEST_F(MenusTest, CaptionAccelerators) {
    struct Case {
        const Char* Caption;
        const Char* Stripped;
        // The upper-case letter, or 0 when the caption marks none.
        Char Hotkey;
    };
    // A doubled '&' stands for one shown '&' and marks nothing. In "&&&x" the first two give that
    // '&' and the third marks the x, so the text is "&x" with the hotkey X. A lone '&' at the end
    // is dropped.
    const Case cases[] = {
        {u"&File", u"File", u'F'},   {u"Save &as", u"Save as", u'A'}, {u"Fish && &chips", u"Fish & chips", u'C'},
        {u"No accel", u"No accel", 0}, {u"Trailing&", u"Trailing", 0}, {u"&&&x", u"&x", u'X'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripHotkey(c.Caption), String(c.Stripped));
        EXPECT_EQ(GetHotkey(c.Caption), c.Hotkey);
    }
    EXPECT_TRUE(IsAccel('F', u"&File"));
    EXPECT_TRUE(IsAccel('f', u"&File"));
    EXPECT_FALSE(IsAccel('I', u"&File"));
    // The captions differ in the hotkey mark and in letter case, and neither counts.
    EXPECT_TRUE(AnsiSameCaption(u"&Open...", u"open..."));
}

// ---- the item tree

TEST_F(MenusTest, TreeOperationsAndTheirErrors) {
    auto menu = std::make_unique<TPopupMenu>(nullptr);
    // The items of a menu hang below a root item that the menu provides; tests add to the root and
    // not to the menu itself.
    TMenuItem* root = menu->GetItems();
    TMenuItem* a = NewItem(u"&A", scNone, false, true, nullptr);
    TMenuItem* b = NewItem(u"&B", scNone, false, true, nullptr);
    root->Add(a);
    // Inserted at 0 after A was added, so B comes first and A moves to index 1.
    root->Insert(0, b);
    EXPECT_EQ(root->GetItems(0), b);
    EXPECT_EQ(a->GetMenuIndex(), 1);
    EXPECT_EQ(a->GetParentMenu(), menu.get());
    // Find compares captions without the hotkey mark and without regard to case.
    EXPECT_EQ(root->Find(u"a"), a);

    try {
        root->Add(a);
        FAIL() << "reinserting must raise";
    } catch (const EMenuError& e) {
        EXPECT_EQ(e.Message(), u"Menu inserted twice");
    }
    // Held by a smart pointer because both calls below refuse the item. An item that was not
    // inserted stays with the caller and must be freed there.
    auto stray = std::unique_ptr<TMenuItem>(NewItem(u"x", scNone, false, true, nullptr));
    try {
        root->Insert(5, stray.get());
        FAIL() << "a bad index must raise";
    } catch (const EMenuError& e) {
        EXPECT_EQ(e.Message(), u"Menu index out of range");
    }
    // Two items are in the menu, so 2 is the first index past the end.
    EXPECT_THROW(root->GetItems(2), EMenuError);
    try {
        root->Remove(stray.get());
        FAIL() << "removing a stranger must raise";
    } catch (const EMenuError& e) {
        EXPECT_EQ(e.Message(), u"Sub-menu is not in menu");
    }
    // An item cannot go below itself.
    TMenuItem* sub = NewItem(u"sub", scNone, false, true, nullptr);
    a->Add(sub);
    // Delete takes the item out without freeing it, and its sub-item stays below it. It has to be
    // out first, or the next call would fail merely because the item already has a parent.
    root->Delete(root->IndexOf(a));
    // Accepting this would make a loop, with each of the two items standing below the other.
    EXPECT_THROW(sub->Add(a), EMenuError);
    // Back in the menu, the item and its sub-item are freed with it.
    root->Add(a);

    // Moves the item among its siblings. The order was B, A and becomes A, B.
    a->SetMenuIndex(0);
    EXPECT_EQ(root->GetItems(0), a);
}

TEST_F(MenusTest, InsertNewLineNeedsASubItem) {
    auto menu = std::make_unique<TPopupMenu>(nullptr);
    TMenuItem* a = NewItem(u"A", scNone, false, true, nullptr);
    menu->GetItems()->Add(a);
    // The line is placed next to one of the called item's own sub-items, and an item is not a
    // sub-item of itself.
    EXPECT_THROW(a->InsertNewLineBefore(a), EMenuError);
    // Called on the parent this time. The new line is returned and stands directly after the given
    // item.
    TMenuItem* line = menu->GetItems()->InsertNewLineAfter(a);
    EXPECT_TRUE(line->IsLine());
    EXPECT_EQ(line->GetMenuIndex(), 1);
}

TEST_F(MenusTest, ItemsGoOnceWhicheverOfOwnerAndParentGoesFirst) {
    // Owner first: the form frees the items, each leaving its parent.
    {
        auto form = std::make_unique<TComponent>(nullptr);
        auto* menu = new TPopupMenu(form.get());
        auto* file = new TMenuItem(form.get());
        auto* open = new TMenuItem(form.get());
        menu->GetItems()->Add(file);
        file->Add(open);
        // The form owns the menu and both items, while the items also hang in a tree. Nothing can
        // be asserted afterwards: a second delete of the same item would show as a crash or a heap
        // error.
        form.reset();
    }
    // Parent first: freeing the menu frees its items, which leave the owner.
    {
        auto form = std::make_unique<TComponent>(nullptr);
        auto* menu = new TPopupMenu(form.get());
        auto* file = new TMenuItem(form.get());
        file->Add(new TMenuItem(form.get()));
        menu->GetItems()->Add(file);
        // The menu, the item and its sub-item. The menu's root item is not counted, since the form
        // does not own it.
        EXPECT_EQ(form->GetComponentCount(), 3);
        delete menu;
        // Items freed by their parent have to sign off from the owner. Otherwise the form would
        // later free them a second time.
        EXPECT_EQ(form->GetComponentCount(), 0);
    }
    // A sub-item freed on its own leaves its parent.
    {
        auto menu = std::make_unique<TPopupMenu>(nullptr);
        TMenuItem* a = NewItem(u"A", scNone, false, true, nullptr);
        menu->GetItems()->Add(a);
        delete a;
        EXPECT_EQ(menu->GetItems()->GetCount(), 0);
    }
}

TEST_F(MenusTest, CommandsAreUniqueAndDispatched) {
    auto menu = std::make_unique<TMainMenu>(nullptr);
    Integer clicks = 0;
    TMenuItem* a = NewItem(u"A", scNone, false, true, [&](TObject*) { ++clicks; });
    TMenuItem* b = NewItem(u"B", scNone, false, true, nullptr);
    // The two items sit one level down, so the lookup and the dispatch by command have to search
    // sub-menus too.
    menu->GetItems()->Add(NewSubMenu(u"Sub", 0, u"", {a, b}));
    EXPECT_NE(a->GetCommand(), b->GetCommand());
    EXPECT_EQ(menu->FindItem(a->GetCommand(), fkCommand), a);
    EXPECT_TRUE(menu->DispatchCommand(a->GetCommand()));
    EXPECT_EQ(clicks, 1);
    // No item answers to command 0, and false tells the caller that nothing was clicked.
    EXPECT_FALSE(menu->DispatchCommand(Word(0)));
}

// ---- check marks

TEST_F(MenusTest, RadioItemsOfAGroupExcludeEachOther) {
    auto menu = std::make_unique<TPopupMenu>(nullptr);
    TMenuItem* root = menu->GetItems();
    std::vector<TMenuItem*> items;
    // All four items start in the same group, and SetAutoCheck makes a click check the item
    // without a handler.
    for (const Char* c : {u"One", u"Two", u"Three", u"Other"}) {
        TMenuItem* item = NewItem(c, scNone, false, true, nullptr);
        item->SetRadioItem(true);
        item->SetAutoCheck(true);
        root->Add(item);
        items.push_back(item);
    }
    // Moved to a group of its own before anything is checked, so that its mark is independent of
    // the other three.
    items[3]->SetGroupIndex(2);
    items[3]->SetChecked(true);
    items[0]->SetChecked(true);
    // Checking Two has to take the mark from One, while Other in group 2 is left alone.
    items[1]->SetChecked(true);
    EXPECT_FALSE(items[0]->GetChecked());
    EXPECT_TRUE(items[1]->GetChecked());
    EXPECT_TRUE(items[3]->GetChecked()) << "another group keeps its mark";

    items[2]->Click();
    EXPECT_TRUE(items[2]->GetChecked());
    EXPECT_FALSE(items[1]->GetChecked());
    items[2]->Click(); // a radio item stays checked
    EXPECT_TRUE(items[2]->GetChecked());

    // Joining the group by index unchecks the group's checked item.
    items[3]->SetGroupIndex(0);
    // Other arrives in group 0 with its mark set. The newcomer keeps the mark and Three, checked
    // until now, loses it.
    EXPECT_FALSE(items[2]->GetChecked());

    // Not a radio item, so a second click takes the check mark away again.
    TMenuItem* toggle = NewItem(u"Toggle", scNone, false, true, nullptr);
    toggle->SetAutoCheck(true);
    root->Add(toggle);
    toggle->Click();
    EXPECT_TRUE(toggle->GetChecked());
    toggle->Click();
    EXPECT_FALSE(toggle->GetChecked());
    toggle->SetEnabled(false);
    toggle->Click();
    EXPECT_FALSE(toggle->GetChecked()) << "a disabled item ignores clicks";
}

TEST_F(MenusTest, OnlyOneDefaultItemPerParent) {
    auto menu = std::make_unique<TPopupMenu>(nullptr);
    TMenuItem* a = NewItem(u"A", scNone, false, true, nullptr);
    TMenuItem* b = NewItem(u"B", scNone, false, true, nullptr);
    menu->GetItems()->Add({a, b});
    a->SetDefault(true);
    b->SetDefault(true);
    // Setting the default on B cleared it on A, as their parent allows one default item.
    EXPECT_FALSE(a->GetDefault());
    EXPECT_TRUE(b->GetDefault());
}

// ---- shortcuts of a menu

TEST_F(MenusTest, ShortCutClicksAnEnabledItem) {
    auto menu = std::make_unique<TMainMenu>(nullptr);
    Integer saves = 0;
    TMenuItem* save = NewItem(u"&Save", TShortCut('S' | scCtrl), false, true, [&](TObject*) { ++saves; });
    TMenuItem* file = NewSubMenu(u"&File", 0, u"", {save});
    menu->GetItems()->Add(file);

    Byte keys[256] = {};
    // The high bit of a key's entry means that the key is down. The modifiers are taken from this
    // state, because the message names only the S.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    TMessage m{WM_KEYDOWN, 'S', 0, 0};
    TWMKey key(m);
    // The call does not merely answer: on a match it also clicks the item, which is why the count
    // goes up.
    EXPECT_TRUE(menu->IsShortCut(key));
    EXPECT_EQ(saves, 1);

    file->SetEnabled(false);
    EXPECT_FALSE(menu->IsShortCut(key)) << "a disabled parent hides the shortcut";
    // The parent is enabled again so that the released Ctrl is the sole reason for the refusal
    // that follows.
    file->SetEnabled(true);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_FALSE(menu->IsShortCut(key));
    // Still one: neither of the two refused calls clicked the item.
    EXPECT_EQ(saves, 1);
}

// ---- popups

TEST_F(MenusTest, PopupChoiceThroughTheScriptedService) {
    auto menu = std::unique_ptr<TPopupMenu>(
        NewPopupMenu(nullptr, u"Menu", paRight, true,
                     {NewItem(u"&Cut", scNone, false, true, nullptr), NewLine(),
                      NewSubMenu(u"&More", 0, u"", {NewItem(u"&Deep", scNone, false, true, nullptr)})}));
    std::vector<std::string> events;
    menu->OnPopup = [&](TObject*) { events.push_back("popup"); };
    menu->OnClose = [&](TObject*) { events.push_back("close"); };
    menu->GetItems()->Find(u"More")->Find(u"Deep")->OnClick = [&](TObject*) { events.push_back("deep"); };

    // The path names the captions without their hotkey marks, one level after the other. It has to
    // be queued before Popup, which asks for a choice while it runs.
    ScriptPopupChoices({u"More/Deep"});
    // Returns when the menu is closed, with OnPopup and OnClose already called. The click on the
    // chosen item is still waiting in the message queue.
    menu->Popup(100, 120);
    EXPECT_EQ(events, (std::vector<std::string>{"popup", "close"})) << "the command is posted";
    PumpMessages();
    EXPECT_EQ(events, (std::vector<std::string>{"popup", "close", "deep"}));

    ASSERT_EQ(PopupsShown().size(), 1u);
    EXPECT_EQ(PopupsShown()[0].Menu, menu.get());
    EXPECT_EQ(PopupsShown()[0].Point, (TPoint{100, 120}));
    EXPECT_EQ(PopupsShown()[0].Alignment, paRight);
    EXPECT_EQ(menu->GetPopupPoint(), (TPoint{100, 120}));

    // Nothing scripted: the menu is dismissed and nothing is clicked.
    events.clear();
    // The script was used up by the first popup, so this one has nothing to choose.
    menu->Popup(0, 0);
    PumpMessages();
    EXPECT_EQ(events, (std::vector<std::string>{"popup", "close"}));
}

TEST_F(MenusTest, TrackingForAnOwnerMeasuresAndSendsTheCommandThere) {
    auto menu = std::unique_ptr<TPopupMenu>(
        NewPopupMenu(nullptr, u"Menu", paLeft, true,
                     {NewItem(u"Red", scNone, false, true, nullptr), NewItem(u"Hidden", scNone, false, true, nullptr),
                      NewItem(u"Blue", scNone, false, true, nullptr)}));
    menu->GetItems()->Find(u"Hidden")->SetVisible(false);
    std::vector<std::string> events;
    menu->OnPopup = [&](TObject*) { events.push_back("popup"); };
    menu->GetItems()->Find(u"Blue")->OnClick = [&](TObject*) { events.push_back("clicked"); };
    std::vector<TMenuItem*> measured;
    std::vector<WPARAM> commands;
    // A plain window stands in for an owner that is not a control. It records the items it is
    // asked to measure and the commands it receives.
    HWND owner = AllocateHWnd([&](TMessage& M) {
        if (M.Msg == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<TMeasureItemStruct*>(M.LParam);
            EXPECT_EQ(mis->CtlType, ODT_MENU);
            // The item data of a measure message carries the menu item itself, so the owner can
            // tell which one to measure.
            measured.push_back(reinterpret_cast<TMenuItem*>(mis->itemData));
        } else if (M.Msg == WM_COMMAND) {
            commands.push_back(M.WParam);
        }
    });

    // not owner-drawn: nothing to measure; the command goes to the owner only
    ScriptPopupChoices({u"Blue"});
    EXPECT_TRUE(TrackPopupMenuFor(menu.get(), 10, 20, tbLeftButton, owner));
    PumpMessages();
    const Word blue = menu->GetItems()->Find(u"Blue")->GetCommand();
    // The high word of a WM_COMMAND sent by a menu is 0, and the low word is the command of the
    // item.
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(blue, 0)}));
    EXPECT_TRUE(measured.empty());
    EXPECT_TRUE(events.empty()) << "no OnPopup, and the owner decides what a command does";
    ASSERT_EQ(PopupsShown().size(), 1u);
    EXPECT_EQ(PopupsShown()[0].Point, (TPoint{10, 20}));

    menu->SetOwnerDraw(true);
    EXPECT_FALSE(TrackPopupMenuFor(menu.get(), 0, 0, tbLeftButton, owner)) << "dismissed";
    // Measuring happens before a choice is made, so it takes place even though the menu is then
    // dismissed. The hidden item is left out.
    EXPECT_EQ(measured, (std::vector<TMenuItem*>{menu->GetItems()->Find(u"Red"), menu->GetItems()->Find(u"Blue")}));
    EXPECT_EQ(commands.size(), 1u);
    // The window's procedure refers to local variables of this test, so the window has to go
    // before they do.
    DeallocateHWnd(owner);
}

TEST_F(MenusTest, PopupRefusesItemsTheUserCannotChoose) {
    auto menu = std::make_unique<TPopupMenu>(nullptr);
    TMenuItem* off = NewItem(u"Off", scNone, false, false, nullptr);
    TMenuItem* parent = NewSubMenu(u"Parent", 0, u"", {NewItem(u"Child", scNone, false, true, nullptr)});
    // Two different reasons for refusal: the first item is disabled, and the second opens a
    // sub-menu and is no command.
    menu->GetItems()->Add({off, parent});
    for (const Char* path : {u"Off", u"Parent"}) {
        ScriptPopupChoices({path});
        try {
            menu->Popup(0, 0);
            FAIL() << "choosing an unusable item must raise";
        } catch (const EMenuError& e) {
            EXPECT_NE(e.Message().find(u"cannot be chosen"), String::npos);
        }
        // The error leaves Popup halfway, and the flag has to be reset on that way out too.
        EXPECT_FALSE(menu->GetPopupShowing());
    }
    // An item of another menu.
    auto other = std::make_unique<TPopupMenu>(nullptr);
    TMenuItem* foreign = NewItem(u"Foreign", scNone, false, true, nullptr);
    other->GetItems()->Add(foreign);
    // Replaces the script by a service that answers with an item of the other menu. No path could
    // name such an item, so this is the way to test the check on the answer.
    SetPopupMenuService([&](const TPopupMenuRequest&) { return foreign; });
    EXPECT_THROW(menu->Popup(0, 0), EMenuError);
}

TEST_F(MenusTest, AClickMayFreeTheMenu) {
    // A raw pointer, because the click handler deletes the menu; a smart pointer would free it
    // again at the end.
    auto* menu = new TPopupMenu(nullptr);
    menu->GetItems()->Add(NewItem(u"Close", scNone, false, true, [&](TObject*) { delete menu; }));
    ScriptPopupChoices({u"Close"});
    menu->Popup(0, 0);
    PumpMessages(); // the handler frees the menu; nothing runs on it afterwards
    // Getting here is the result. Any use of the menu after its handler returned would have shown
    // up while messages were pumped.
    SUCCEED();
}

TEST_F(MenusTest, PostedCommandOfAFreedMenuIsIgnored) {
    auto menu = std::make_unique<TPopupMenu>(nullptr);
    bool clicked = false;
    menu->GetItems()->Add(NewItem(u"Go", scNone, false, true, [&](TObject*) { clicked = true; }));
    ScriptPopupChoices({u"Go"});
    menu->Popup(0, 0);
    // The menu goes after the command was posted and before it is delivered. The delivery must
    // find that the menu no longer exists instead of using its old address.
    menu.reset();
    PumpMessages();
    EXPECT_FALSE(clicked);
}

TEST_F(MenusTest, AutomaticHotkeysAndLineReductionOnPopup) {
    auto menu = std::make_unique<TPopupMenu>(nullptr);
    // The indexes are 0 line, 1 Copy, 2 Cut, 3 and 4 lines, 5 Paste and 6 line.
    menu->GetItems()->Add({NewLine(), NewItem(u"Copy", scNone, false, true, nullptr),
                           NewItem(u"&Cut", scNone, false, true, nullptr), NewLine(), NewLine(),
                           NewItem(u"Paste", scNone, false, true, nullptr), NewLine()});
    menu->Popup(0, 0);
    TMenuItem* root = menu->GetItems();
    // The marked captions are respected first, so C belongs to Cut although Copy stands above it.
    // Copy then takes its next letter, o.
    EXPECT_EQ(root->GetItems(1)->GetCaption(), u"C&opy") << "C is taken by &Cut";
    EXPECT_EQ(root->GetItems(2)->GetCaption(), u"&Cut");
    EXPECT_EQ(root->GetItems(5)->GetCaption(), u"&Paste");
    // The line at the top, the second of the two adjoining lines and the line at the end separate
    // nothing and are hidden. They stay in the menu, so the indexes do not shift.
    const bool visible[] = {false, true, true, true, false, true, false};
    for (Integer i = 0; i < 7; ++i) EXPECT_EQ(root->GetItems(i)->GetVisible(), visible[i]) << i;

    auto manual = std::make_unique<TPopupMenu>(nullptr);
    // With manual hotkeys the popup leaves captions as they are.
    manual->SetAutoHotkeys(maManual);
    manual->GetItems()->Add(NewItem(u"2024", scNone, false, true, nullptr));
    manual->Popup(0, 0);
    EXPECT_EQ(manual->GetItems()->GetItems(0)->GetCaption(), u"2024");
}

// ---- streaming

// A form's part in streaming: its components without a parent component.
class TMenuHost : public TComponent {
    VELMORA_CLASS(TMenuHost, TComponent)
public:
    using TComponent::TComponent;
    // Hands over only the components that have no parent and belong to the given root. Menu items
    // have a parent and are left out, because their menu writes them; otherwise they would be
    // written twice.
    void GetChildren(TGetChildProc Proc, TComponent* Root) override {
        for (Integer i = 0; i < GetComponentCount(); ++i)
            if (!GetComponents(i)->HasParent() && GetComponents(i)->GetOwner() == Root) Proc(GetComponents(i));
    }
};

TEST_F(MenusTest, MenusStreamWithTheirItemTree) {
    auto root = std::make_unique<TMenuHost>(nullptr);
    // Names are needed on both sides: the text is searched for one, and the menu is looked up by
    // name after reading.
    root->SetName(u"Host");
    auto* menu = new TPopupMenu(root.get());
    menu->SetName(u"PopupMenu1");
    menu->SetAlignment(paCenter);
    // The root owns the items, while their place in the menu comes from Add below. The stream has
    // to preserve both relations.
    auto* edit = new TMenuItem(root.get());
    edit->SetName(u"Edit1");
    edit->SetCaption(u"&Edit");
    auto* copy = new TMenuItem(root.get());
    copy->SetName(u"Copy1");
    copy->SetCaption(u"&Copy");
    copy->SetShortCut(TShortCut('C' | scCtrl));
    // Not the default value, so it must be written and read back for the last check to hold.
    copy->SetRadioItem(true);
    menu->GetItems()->Add(edit);
    edit->Add(copy);

    TBytesStream out;
    WriteComponent(&out, root.get());
    // The text form is made from the same bytes and serves to show that the nested item was
    // written as an object of its own.
    const String text = ObjectBinaryToText(out.GetBytes());
    EXPECT_NE(text.find(u"object Copy1: TMenuItem"), String::npos) << StringToUtf8(text);

    auto back = std::make_unique<TMenuHost>(nullptr);
    // A new stream over the written bytes starts at their beginning, while the first one stands at
    // its end.
    TBytesStream in(out.GetBytes());
    ReadComponent(&in, back.get());
    auto* menu2 = dynamic_cast<TPopupMenu*>(back->FindComponent(u"PopupMenu1"));
    // Stops the test here, since the checks below go through this pointer.
    ASSERT_NE(menu2, nullptr);
    EXPECT_EQ(menu2->GetAlignment(), paCenter);
    ASSERT_EQ(menu2->GetItems()->GetCount(), 1);
    TMenuItem* edit2 = menu2->GetItems()->GetItems(0);
    EXPECT_EQ(edit2->GetCaption(), u"&Edit");
    ASSERT_EQ(edit2->GetCount(), 1);
    EXPECT_EQ(edit2->GetItems(0)->GetShortCut(), TShortCut('C' | scCtrl));
    EXPECT_TRUE(edit2->GetItems(0)->GetRadioItem());
}

// ---- drawing

std::unique_ptr<TBitmap> Surface(Integer w, Integer h) {
    auto bmp = std::make_unique<TBitmap>(w, h);
    return bmp;
}

TEST_F(MenusTest, OwnerDrawnItemsDrawThroughTheirHandlers) {
    auto menu = std::make_unique<TPopupMenu>(nullptr);
    // Without this setting on the menu the items are not handed to their drawing handlers.
    menu->SetOwnerDraw(true);
    TMenuItem* plain = NewItem(u"&Plain", TShortCut('P' | scCtrl), true, true, nullptr);
    TMenuItem* custom = NewItem(u"Custom", scNone, false, false, nullptr);
    TMenuItem* line = NewLine();
    menu->GetItems()->Add({plain, line, custom});
    std::vector<TOwnerDrawState> states;
    // Replaces the item's default size. The width of 300 is also what makes this item the widest
    // of the menu.
    custom->OnMeasureItem = [](TObject*, TCanvas*, Integer& W, Integer& H) {
        W = 300;
        H = 40;
    };
    custom->OnAdvancedDrawItem = [&](TObject*, TCanvas* c, TRect r, TOwnerDrawState s) {
        states.push_back(s);
        c->GetBrush()->SetColor(clRed);
        c->FillRect(r);
    };

    auto bmp = Surface(400, 200);
    TSize size;
    // One entry comes back for each item in menu order, so index 2 is the custom item. The canvas
    // is needed to measure the texts.
    const auto layout = LayoutPopupMenu(menu->GetItems(), bmp->GetCanvas(), size);
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_EQ(layout[2].Rect.Height(), 40);
    EXPECT_EQ(layout[0].Rect.Width(), 300) << "items take their column's width";
    EXPECT_GT(layout[0].Rect.Height(), layout[1].Rect.Height()) << "separators are thin";

    // Starts after the layout, so that only the painting is recorded.
    test::TTraceScope trace;
    // The custom item is passed as the selected one, and the final true asks for captions without
    // underlined hotkeys. The three states checked below come from these two arguments and from
    // the item being disabled.
    PaintPopupMenu(menu->GetItems(), bmp->GetCanvas(), custom, true);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_TRUE(states[0].Contains(odSelected));
    EXPECT_TRUE(states[0].Contains(odDisabled));
    EXPECT_TRUE(states[0].Contains(odNoAccel));
    EXPECT_NE(test::FindTracedText(trace.Trace(), u"Ctrl+P"), nullptr) << "the default drawing shows the shortcut";
    EXPECT_EQ(test::FindTracedText(trace.Trace(), u"Custom"), nullptr) << "the handler alone draws its item";
    // Five pixels inside the item's rectangle the fill of the handler must show, which proves that
    // it drew on the real canvas and in the right place.
    EXPECT_EQ(test::PixelAt(*bmp->GetSurface(), layout[2].Rect.Left + 5, layout[2].Rect.Top + 5), RGB(255, 0, 0));
}

TEST_F(MenusTest, OnDrawItemRunsBeforeOnAdvancedDrawItem) {
    auto menu = std::make_unique<TPopupMenu>(nullptr);
    menu->SetOwnerDraw(true);
    TMenuItem* item = NewItem(u"Both", scNone, false, true, nullptr);
    menu->GetItems()->Add(item);
    std::vector<std::string> calls;
    item->OnDrawItem = [&](TObject*, TCanvas*, TRect, bool selected) {
        calls.push_back(selected ? "draw selected" : "draw");
    };
    item->OnAdvancedDrawItem = [&](TObject*, TCanvas*, TRect, TOwnerDrawState) { calls.push_back("advanced"); };
    auto bmp = Surface(100, 40);
    // The item is drawn directly, without a menu painting around it. The state set is reduced to a
    // single selected flag for OnDrawItem, and the advanced handler comes second and so can draw
    // over the first.
    item->AdvancedDrawItem(bmp->GetCanvas(), Rect(0, 0, 100, 20), {odSelected}, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"draw selected", "advanced"}));
}

TEST_F(MenusTest, PopupAndMenuBarSnapshots) {
    auto images = std::make_unique<TImageList>(nullptr);
    {
        // The bitmap ends with this block, long before the images are drawn. The list therefore
        // has to keep its own copy.
        TBitmap glyph(16, 16);
        glyph.GetCanvas()->GetBrush()->SetColor(clBlue);
        glyph.GetCanvas()->FillRect(Rect(0, 0, 16, 16));
        glyph.GetCanvas()->GetBrush()->SetColor(clYellow);
        glyph.GetCanvas()->FillRect(Rect(4, 4, 12, 12));
        // The mask colour does not occur in the glyph, so no part of the picture is transparent.
        images->AddMasked(&glyph, clFuchsia);
    }
    auto menu = std::make_unique<TMainMenu>(nullptr);
    TMenuItem* file = NewSubMenu(
        u"&File", 0, u"",
        {NewItem(u"&New", TShortCut('N' | scCtrl), false, true, nullptr),
         NewItem(u"&Open...", TShortCut('O' | scCtrl), false, true, nullptr), NewLine(),
         NewItem(u"&Word wrap", scNone, true, true, nullptr), NewItem(u"Disabled", scNone, false, false, nullptr),
         NewSubMenu(u"&Recent", 0, u"", {NewItem(u"a.txt", scNone, false, true, nullptr)})});
    TMenuItem* radio = NewItem(u"&Radio", scNone, true, true, nullptr);
    radio->SetRadioItem(true);
    file->Add(radio);
    file->GetItems(0)->SetDefault(true);
    // The index is set before the menu has an image list. The first painting therefore runs with
    // an index that has no picture behind it.
    file->GetItems(1)->SetImageIndex(0);
    TMenuItem* next = NewItem(u"Second column", scNone, false, true, nullptr);
    // Starts a new column with a dividing bar, so the layout has to place this item beside the
    // others and not below them.
    next->SetBreak(mbBarBreak);
    file->Add(next);
    menu->GetItems()->Add({file, NewItem(u"&Edit", scNone, false, true, nullptr),
                           NewItem(u"&Help", scNone, false, false, nullptr)});

    auto bmp = Surface(420, 240);
    TCanvas* c = bmp->GetCanvas();
    c->GetBrush()->SetColor(clAppWorkSpace);
    c->FillRect(Rect(0, 0, 420, 240));
    PaintMenuBar(menu.get(), c, Rect(0, 0, 420, 20), file);
    TSize size;
    // The size has to be known before the popup's bitmap can be made. The layout is run for that
    // alone and its item rectangles are dropped.
    LayoutPopupMenu(file, c, size);
    auto popup = Surface(size.cx, size.cy);
    // Open is the highlighted item. The pixel probed further down lies just below the height of
    // the first item, so it falls into the top of this second one, away from its text.
    PaintPopupMenu(file, popup->GetCanvas(), file->GetItems(1));
    // The popup goes directly below the menu bar, which is 20 pixels high.
    c->Draw(0, 20, popup.get());
    test::SaveSnapshot(*bmp->GetSurface(), "menus_system");
    // The hot item of the popup shows the highlight colour.
    EXPECT_EQ(test::PixelAt(*popup->GetSurface(), size.cx / 4, 3 + MenuItemDefaultSize(file->GetItems(0), c, false).cy + 2),
              GetSysColor(COLOR_HIGHLIGHT));

    menu->SetImages(images.get());
    // Painted again with the image list and without a highlighted item. There is no check on the
    // result; the drawing with pictures has to run through.
    PaintPopupMenu(file, popup->GetCanvas(), nullptr);
}

// A window that shows a menu bar with one of its popups open, as a
// presenter draws them.
class TMenuView : public TCustomControl {
public:
    // Keeps both pointers without owning them, so the menu has to live as long as the view is
    // painted.
    TMenuView(TComponent* AOwner, TMenu* Menu, TMenuItem* Open) : TCustomControl(AOwner), FMenu(Menu), FOpen(Open) {}

protected:
    // Lays the popup out at each painting, because fonts and sizes may change with the look. The
    // bitmap takes its size from that layout and is copied below the bar.
    void Paint() override {
        TCanvas* c = GetCanvas();
        PaintMenuBar(FMenu, c, Rect(0, 0, GetClientWidth(), 20), FOpen);
        TSize size;
        LayoutPopupMenu(FOpen, c, size);
        TBitmap popup(size.cx, size.cy);
        PaintPopupMenu(FOpen, popup.GetCanvas(), FOpen->GetItems(1));
        c->Draw(0, 20, &popup);
    }

private:
    TMenu* FMenu;
    TMenuItem* FOpen;
};

class MenuLooksTest : public test::LooksTest {};

TEST_F(MenuLooksTest, MenuBarAndPopupPaintInEveryLook) {
    // The form owns the menu and the view, so both go when this pointer does.
    std::unique_ptr<TForm> form(ShowForm(Bounds(50, 50, 420, 260)));
    auto* menu = new TMainMenu(form.get());
    TMenuItem* file = NewSubMenu(
        u"&File", 0, u"",
        {NewItem(u"&New", TShortCut('N' | scCtrl), false, true, nullptr),
         NewItem(u"&Open...", TShortCut('O' | scCtrl), false, true, nullptr), NewLine(),
         NewItem(u"&Word wrap", scNone, true, true, nullptr), NewItem(u"Disabled", scNone, false, false, nullptr),
         NewSubMenu(u"&Recent", 0, u"", {NewItem(u"a.txt", scNone, false, true, nullptr)})});
    TMenuItem* radio = NewItem(u"&Radio", scNone, true, true, nullptr);
    radio->SetRadioItem(true);
    file->Add(radio);
    TMenuItem* pictured = NewItem(u"&Bitmap", scNone, false, true, nullptr);
    TBitmap* bitmap = pictured->GetBitmap();
    // The bitmap belongs to the item, which creates it when asked. It is filled with plain red so
    // that a single pixel can identify it later.
    bitmap->SetSize(16, 16);
    bitmap->GetCanvas()->GetBrush()->SetColor(clRed);
    bitmap->GetCanvas()->FillRect(Rect(0, 0, 16, 16));
    // Added last on purpose: its row is found again below as the last entry of the layout.
    file->Add(pictured);
    file->GetItems(0)->SetDefault(true);
    menu->GetItems()->Add({file, NewItem(u"&Edit", scNone, false, true, nullptr),
                           NewItem(u"&Help", scNone, false, false, nullptr)});
    auto* view = new TMenuView(form.get(), menu, file);
    view->SetParent(form.get());
    view->SetBounds(0, 0, 400, 230);
    // Paints the form once for each look and returns a colour count for each. The pixel checks
    // further down rely on the last look still being in force.
    const std::vector<std::size_t> colours = SnapshotInEveryLook(form.get(), "menus");
    for (std::size_t n : colours) EXPECT_GT(n, 4u);
    // the custom look shows the menu in its own colours
    ASSERT_EQ(colours.size(), 3u);
    // At 300 across, the point lies in the 20 pixel high bar, to the right of the three short
    // captions, where only the background shows.
    EXPECT_EQ(test::PixelOf(form.get(), view, TPoint{300, 5}), ColorToRGB(StyleServices()->GetSystemColor(clMenuBar)));
    // the item's bitmap stands in its glyph column
    TBitmap probe(400, 230);
    TSize size;
    // Repeats the layout that the view made while painting, since the view does not keep it. Both
    // use the same items, so the rectangles agree.
    const std::vector<TMenuItemLayout> layout = LayoutPopupMenu(file, probe.GetCanvas(), size);
    const TRect row = layout.back().Rect;
    // The rectangle counts from the popup's own top. The bar's 20 pixels are added to reach the
    // same place in the view, at half the height of the row.
    EXPECT_EQ(test::PixelOf(form.get(), view, TPoint{row.Left + 10, 20 + (row.Top + row.Bottom) / 2}), ColorToRGB(clRed));
}

class MenuInputTest : public test::ControlsTest {};

TEST_F(MenuInputTest, ARightClickPopsUpTheControlsMenuWhenAutoPopup) {
    std::unique_ptr<TForm> form(ShowForm());
    auto* panel = new TCustomControl(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(10, 10, 200, 100);
    auto* menu = new TPopupMenu(form.get());
    std::vector<std::string> events;
    TMenuItem* hidden = NewItem(u"&Hidden", scNone, false, true, nullptr);
    hidden->SetVisible(false);
    menu->GetItems()->Add({NewItem(u"&Copy", scNone, false, true, [&](TObject*) { events.push_back("copy"); }),
                           hidden, NewItem(u"&Paste", scNone, false, true, nullptr)});
    menu->OnPopup = [&](TObject*) { events.push_back("popup"); };
    panel->SetPopupMenu(menu);
    ScriptPopupChoices({u"Copy"});
    // Pressed in the panel's own coordinates, while the popup is recorded in screen coordinates;
    // hence the conversion in the check below.
    test::Click(panel->GetHandle(), TPoint{20, 30}, ssRight);
    // Delivers the posted command, without which "copy" would be missing from the events.
    Pump();
    EXPECT_EQ(events, (std::vector<std::string>{"popup", "copy"}));
    ASSERT_EQ(PopupsShown().size(), 1u);
    EXPECT_EQ(PopupsShown()[0].Menu, menu);
    EXPECT_EQ(PopupsShown()[0].Point, test::ScreenPoint(panel->GetHandle(), TPoint{20, 30})) << "at the cursor";
    EXPECT_EQ(PopupsShown()[0].Captions, (std::vector<String>{u"&Copy", u"&Paste"})) << "hidden items are not shown";
    // The menu remembers which control it was opened for, so handlers of a menu shared by several
    // controls can tell them apart.
    EXPECT_EQ(menu->GetPopupComponent(), panel);
    // a hidden item cannot be chosen
    ScriptPopupChoices({u"Hidden"});
    EXPECT_THROW(menu->Popup(0, 0), EMenuError);
    // without AutoPopup the right click leaves the menu closed
    menu->SetAutoPopup(false);
    // The refused popup above may have left an event behind, and it may have been recorded as
    // shown. The list is emptied and the count is taken anew, so that the checks speak for the
    // next click alone.
    events.clear();
    const std::size_t shown = PopupsShown().size();
    test::Click(panel->GetHandle(), TPoint{20, 30}, ssRight);
    Pump();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(PopupsShown().size(), shown);
}

} // namespace
} // namespace velmora

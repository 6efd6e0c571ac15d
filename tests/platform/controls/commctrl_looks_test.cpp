// The tree-view and month-calendar window classes on a form of the class
// library: painted in every look, and heard by a control made on them.
#include "platform/controls/wincontrol.h"
#include "platform/windowclasses/monthcalwnd.h"
#include "platform/windowclasses/treeviewwnd.h"
#include "tests/platform/controls/looks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velmora {
namespace {

// Fills in the date only, which is all that the calendar messages below are given.
TSystemTime St(Word y, Word m, Word d) {
    TSystemTime st;
    st.wYear = y;
    st.wMonth = m;
    st.wDay = d;
    return st;
}

// The index is shifted into the state-image bits of the item's state. The mask limits the change
// to those bits, so the item's selected and expanded states survive.
void SetStateImage(HWND tree, HTREEITEM item, UINT index) {
    TTVItem st;
    st.mask = TVIF_STATE;
    st.hItem = item;
    st.state = INDEXTOSTATEIMAGEMASK(index);
    st.stateMask = TVIS_STATEIMAGEMASK;
    SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&st));
}

// A control of the class library made on the tree-view class, as the
// pack's tree view is: the tree's notifications come back to it reflected.
class TWrappedTree : public TWinControl {
    VELMORA_CLASS(TWrappedTree, TWinControl)
public:
    using TWinControl::TWinControl;
    // Notification codes in the order in which they arrived.
    std::vector<UINT> Reflected;

protected:
    void CreateParams(TCreateParams& Params) override {
        // The inherited call fills in Params first; the window class is then chosen on top of
        // that.
        TWinControl::CreateParams(Params);
        CreateSubClass(Params, u"SysTreeView32");
    }
    void WndProc(TMessage& Message) override {
        // The header belongs to the sender and is valid only while the message is handled, so the
        // code is copied out and no pointer is kept.
        if (Message.Msg == CN_NOTIFY) Reflected.push_back(reinterpret_cast<TNMHdr*>(Message.LParam)->code);
        TWinControl::WndProc(Message);
    }
};

class TreeViewLooksTest : public test::LooksTest {};

TEST_F(TreeViewLooksTest, AWrappingControlHearsItsNotificationsReflected) {
    std::unique_ptr<TForm> form(ShowForm());
    auto* tree = new TWrappedTree(form.get());
    tree->SetBoundsRect(Bounds(10, 10, 150, 100));
    tree->SetParent(form.get());
    TTVInsertStruct is;
    is.hParent = TVI_ROOT;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT;
    // pszText takes a pointer to writable text, hence a String of its own instead of the literal;
    // it must live until the insert message returns.
    String text = u"reflected";
    is.item.pszText = text.data();
    const LPARAM item = SendMessage(tree->GetHandle(), TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is));
    // Forgets whatever creating the window and inserting the item sent, so that only the
    // selection's notifications are compared.
    tree->Reflected.clear();
    SendMessage(tree->GetHandle(), TVM_SELECTITEM, TVGN_CARET, item);
    EXPECT_EQ(tree->Reflected, (std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED}));
}

TEST_F(TreeViewLooksTest, PaintsInEveryLook) {
    std::unique_ptr<TForm> owned(ShowForm(Bounds(100, 100, 260, 200)));
    TForm* form = owned.get();
    // A plain window and not a control of the library: nothing here deletes it, and it is
    // destroyed along with the form's window.
    HWND tree = CreateWindowEx(WS_EX_CLIENTEDGE, u"SysTreeView32", u"",
                               WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                   TVS_CHECKBOXES | TVS_SHOWSELALWAYS,
                               8, 8, 230, 170, form->GetHandle(), 1, nullptr, nullptr);
    // Appends an item under the given parent and returns its handle, so calls can be nested to
    // build a branch. The local string is enough because SendMessage returns only after the item
    // has been inserted.
    auto add = [&](HTREEITEM parent, const Char* text) {
        TTVInsertStruct is;
        is.hParent = parent;
        is.hInsertAfter = TVI_LAST;
        is.item.mask = TVIF_TEXT;
        String s = text;
        is.item.pszText = s.data();
        return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
    };
    const HTREEITEM fruit = add(TVI_ROOT, u"Fruit");
    add(fruit, u"Apple");
    const HTREEITEM pear = add(fruit, u"Pear");
    add(pear, u"Conference");
    add(TVI_ROOT, u"Vegetables");
    // Nuts gets a child but is never expanded, so the picture has a closed branch beside the two
    // open ones.
    add(add(TVI_ROOT, u"Nuts"), u"Walnut");
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(fruit));
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(pear));
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(pear));
    // With TVS_CHECKBOXES, state image 2 is the ticked box.
    SetStateImage(tree, fruit, 2);
    const std::vector<std::size_t> colours = SnapshotInEveryLook(form, "treeview");
    // One count for each of the three looks.
    ASSERT_EQ(colours.size(), 3u);
    for (std::size_t c : colours) EXPECT_GT(c, 4u);
}

class MonthCalLooksTest : public test::LooksTest {};

TEST_F(MonthCalLooksTest, PaintsInEveryLook) {
    std::unique_ptr<TForm> form(ShowForm(Bounds(100, 100, 560, 240)));
    // The 10 by 10 size is provisional; the real one comes from the calendar's own minimum, which
    // can be asked for only once the window exists.
    HWND cal = CreateWindowEx(WS_EX_CLIENTEDGE, u"SysMonthCal32", u"",
                              WS_CHILD | WS_VISIBLE | MCS_MULTISELECT | MCS_WEEKNUMBERS | MCS_DAYSTATE, 4, 4, 10, 10,
                              form->GetHandle(), 1, nullptr, nullptr);
    TRect min;
    SendMessage(cal, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&min));
    // Twice the minimum width makes room for two months side by side.
    SetWindowPos(cal, nullptr, 0, 0, min.Width() * 2 + 4, min.Height() + 4, SWP_NOMOVE | SWP_NOZORDER);
    // A fixed today keeps the picture independent of the day on which the test runs.
    TSystemTime today = St(2024, 5, 20);
    SendMessage(cal, MCM_SETTODAY, 0, reinterpret_cast<LPARAM>(&today));
    TSystemTime range[2] = {St(2024, 5, 6), St(2024, 5, 9)};
    SendMessage(cal, MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(range));
    // One mask for each month, with bit 0 for the first day: bits 0 and 14 make the 1st and the
    // 15th bold. Four masks cover the two full months and the partly shown ones before and after
    // them.
    std::vector<MONTHDAYSTATE> bold(4, (1u << 0) | (1u << 14));
    SendMessage(cal, MCM_SETDAYSTATE, 4, reinterpret_cast<LPARAM>(bold.data()));
    const std::vector<std::size_t> colours = SnapshotInEveryLook(form.get(), "monthcal");
    ASSERT_EQ(colours.size(), 3u);
    for (std::size_t c : colours) EXPECT_GT(c, 4u);
}

} // namespace
} // namespace velmora

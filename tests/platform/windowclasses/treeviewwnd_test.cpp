/*
 * Drives a SysTreeView32 window through messages, mouse and keyboard and checks its items,
 * notifications, geometry and painting. The fixture's form hears each WM_NOTIFY and passes it to
 * one method, which records it and then answers through a function or a fixed value that the test
 * has set for that code. Small helpers wrap the TVM_ messages, so the tests speak in item handles.
 * Many tests begin with the same six items and clear the record just before the step they examine.
 * Those that need other styles destroy the tree and make another in its place.
 */
#include "platform/windowclasses/treeviewwnd.h"

#include "platform/graphics/imagelist.h"
#include "platform/graphics/surface.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/focus.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/mouse.h"
#include "platform/windows/timers.h"
#include "tests/support/canvastrace.h"
#include "tests/support/input.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::WindowTest;

// The state mask names the image bits alone, so bold, cut, selected and the other state bits of
// the item stay as they were.
void SetStateImage(HWND tree, HTREEITEM item, UINT index) {
    TTVItem st;
    st.mask = TVIF_STATE;
    st.hItem = item;
    st.state = INDEXTOSTATEIMAGEMASK(index);
    st.stateMask = TVIS_STATEIMAGEMASK;
    SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&st));
}

// One notification as the parent heard it.
struct THeard {
    // Which of the fields below are filled depends on the code; the rest keep their defaults, so a
    // null handle may just mean that the code carries none.
    UINT Code = 0;
    HTREEITEM New = nullptr;
    HTREEITEM Old = nullptr;
    UINT Action = 0;
    String Text;        // TVN_ENDLABELEDIT: the edited text
    bool NullText = false;
    DWORD Stage = 0;    // NM_CUSTOMDRAW
};

class TreeViewWndTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        FForm = Make("form", WS_POPUP | WS_VISIBLE, Bounds(100, 100, 400, 400));
        // The handler is in place before the tree is made, and it reads FReact and FAnswers at
        // each call, so a test can change the answers at any time.
        On(FForm, WM_NOTIFY, [this](HWND, UINT, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
            handled = true;
            return Heard(reinterpret_cast<TNMHdr*>(lp));
        });
        FTree = MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    }

    HWND MakeTree(DWORD style, Integer id = 1) {
        HWND h = CreateWindowEx(0, u"SysTreeView32", u"", WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 160, FForm, id,
                                nullptr, nullptr);
        // Handles the messages left from creation, so the first paint is not mixed up with what
        // the test does next.
        Pump();
        return h;
    }

    // Records first, answers second. A function in FReact wins over a value in FAnswers, and a
    // code with neither gets 0, which lets the tree go on.
    LRESULT Heard(TNMHdr* hdr) {
        THeard h;
        h.Code = hdr->code;
        switch (hdr->code) {
        case TVN_SELCHANGING:
        case TVN_SELCHANGED:
        case TVN_ITEMEXPANDING:
        case TVN_ITEMEXPANDED:
        case TVN_DELETEITEM:
        case TVN_BEGINDRAG:
        case TVN_BEGINRDRAG: {
            // TVN_DELETEITEM names its item in itemOld, the selection codes use both, and the
            // expansion and drag codes use itemNew.
            auto* nm = reinterpret_cast<TNMTreeView*>(hdr);
            h.New = nm->itemNew.hItem;
            h.Old = nm->itemOld.hItem;
            h.Action = nm->action;
            break;
        }
        case TVN_BEGINLABELEDIT:
        case TVN_ENDLABELEDIT:
        case TVN_GETDISPINFO: {
            auto* di = reinterpret_cast<TNMTVDispInfo*>(hdr);
            h.New = di->item.hItem;
            // A null text must be told from an empty one: at the end of a label edit it means that
            // the edit was cancelled.
            h.NullText = di->item.pszText == nullptr;
            // The text is copied, as the pointer is good only while the notification lasts. It is
            // not read for TVN_GETDISPINFO, where the buffer is there for the answer.
            if (di->item.pszText && hdr->code == TVN_ENDLABELEDIT) h.Text = di->item.pszText;
            break;
        }
        case NM_CUSTOMDRAW: h.Stage = reinterpret_cast<TNMCustomDraw*>(hdr)->dwDrawStage; break;
        default: break;
        }
        // Paint notifications come whenever a window is drawn. Leaving them out by default lets
        // tests compare exact lists of codes.
        if (hdr->code != NM_CUSTOMDRAW || FKeepCustomDraw) FHeard.push_back(h);
        if (auto it = FReact.find(hdr->code); it != FReact.end()) {
            // A copy is called, because erasing the map entry from inside the function would
            // otherwise destroy it while it runs.
            auto react = it->second; // it may take itself away
            return react(hdr);
        }
        // Looked up with count first, so that asking for a code without an answer adds no entry to
        // the map.
        return FAnswers.count(hdr->code) ? FAnswers[hdr->code] : 0;
    }

    // Returns null when the tree refuses the parent or the sibling to insert after, which several
    // tests rely on.
    HTREEITEM Insert(HTREEITEM parent, const String& text, HTREEITEM after = TVI_LAST, HWND tree = nullptr) {
        TTVInsertStruct is;
        is.hParent = parent;
        is.hInsertAfter = after;
        is.item.mask = TVIF_TEXT | TVIF_PARAM;
        // pszText points to writable characters, so a constant text needs a copy that lives until
        // the message returns.
        String copy = text;
        is.item.pszText = copy.data();
        // Parameters count up from 1 in the order of the calls, refused ones included. The
        // caller's sort in ChildrenSortByTextOrByTheCaller orders by them.
        is.item.lParam = LPARAM(++FParam);
        return reinterpret_cast<HTREEITEM>(
            SendMessage(tree ? tree : FTree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
    }
    // The code is one of the TVGN_ relations; the handle is where to start and may be null for
    // codes such as TVGN_ROOT or TVGN_CARET.
    HTREEITEM Next(WPARAM code, HTREEITEM h = nullptr, HWND tree = nullptr) {
        return reinterpret_cast<HTREEITEM>(
            SendMessage(tree ? tree : FTree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(h)));
    }
    String Text(HTREEITEM h) {
        Char buffer[100] = {};
        TTVItem it;
        it.mask = TVIF_TEXT;
        it.hItem = h;
        it.pszText = buffer;
        it.cchTextMax = 100;
        // The marker sets a refused handle apart from an item whose text is empty.
        if (!SendMessage(FTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it))) return u"<failed>";
        return buffer;
    }
    // Asks for all the state bits, the state image index among them; callers mask out what they
    // need.
    UINT State(HTREEITEM h) { return UINT(SendMessage(FTree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(h), 0xFFFF)); }
    bool Expanded(HTREEITEM h) { return State(h) & TVIS_EXPANDED; }
    LRESULT Expand(HTREEITEM h, WPARAM how) { return SendMessage(FTree, TVM_EXPAND, how, reinterpret_cast<LPARAM>(h)); }
    LRESULT Select(HTREEITEM h) {
        return SendMessage(FTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(h));
    }
    HTREEITEM Caret() { return Next(TVGN_CARET); }
    // TVM_GETITEMRECT takes the item handle in the first bytes of the rectangle it is to fill,
    // hence the memcpy. A failed message gives an empty rectangle, which is how tests recognise a
    // hidden or unknown item.
    TRect Rect(HTREEITEM h, bool textOnly = true) {
        TRect r;
        std::memcpy(static_cast<void*>(&r), &h, sizeof(h));
        if (!SendMessage(FTree, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&r))) return TRect{};
        return r;
    }
    // Three pixels into the label at half its height: on the text, and clear of the button, the
    // images and the neighbouring rows.
    TPoint LabelPoint(HTREEITEM h) {
        const TRect r = Rect(h);
        return {r.Left + 3, (r.Top + r.Bottom) / 2};
    }
    std::vector<UINT> Codes() const {
        std::vector<UINT> c;
        for (const THeard& h : FHeard) c.push_back(h.Code);
        return c;
    }
    long CountOf(UINT code) const {
        return std::count_if(FHeard.begin(), FHeard.end(), [&](const THeard& h) { return h.Code == code; });
    }
    // Used where a code such as NM_SETFOCUS may come along but is not what the test is about.
    std::vector<UINT> CodesWithout(std::initializer_list<UINT> skip) const {
        std::vector<UINT> c;
        for (const THeard& h : FHeard)
            if (std::find(skip.begin(), skip.end(), h.Code) == skip.end()) c.push_back(h.Code);
        return c;
    }
    // Takes the focus for the tree first, so it cannot be used for keys meant for the label
    // editor; tests call test::KeyPress for those.
    void Key(Word vk, TShiftState shift = {}) {
        SetFocus(FTree);
        test::KeyPress(vk, shift);
        Pump();
    }
    // Characters go to whichever window has the focus, which is the tree for type-ahead and the
    // editor during a label edit.
    void Type(const String& text) {
        for (Char c : text) QueueCharInput(c);
        Pump();
    }
    const THeard& Last(UINT code) const {
        // The empty record is static so that the reference returned stays good when no
        // notification has this code.
        static const THeard none{};
        for (auto it = FHeard.rbegin(); it != FHeard.rend(); ++it)
            if (it->Code == code) return *it;
        return none;
    }
    // A tree of:  A (A1, A2 (A2a)), B, C
    void Fill() {
        // Everything starts collapsed, so just the three root rows show. Three texts begin with A
        // and two of these with Avocado, which the type-ahead test uses.
        A = Insert(TVI_ROOT, u"Apple");
        A1 = Insert(A, u"Apricot");
        A2 = Insert(A, u"Avocado");
        A2a = Insert(A2, u"Avocado seed");
        B = Insert(TVI_ROOT, u"Banana");
        C = Insert(TVI_ROOT, u"Cherry");
    }

    HWND FForm = nullptr, FTree = nullptr;
    std::vector<THeard> FHeard;
    std::map<UINT, LRESULT> FAnswers;
    // Functions called in place of a fixed answer. They receive the live structure and may change
    // it, for example to supply a text or a colour.
    std::map<UINT, std::function<LRESULT(TNMHdr*)>> FReact;
    bool FKeepCustomDraw = false;
    Integer FParam = 0;
    // The handles are not reset when items are deleted, so a test can go on to use them as stale
    // ones.
    HTREEITEM A = nullptr, A1 = nullptr, A2 = nullptr, A2a = nullptr, B = nullptr, C = nullptr;
};

TEST_F(TreeViewWndTest, ItemsAreFoundByEveryNavigationCode) {
    Fill();
    const HTREEITEM first = Insert(TVI_ROOT, u"Aardvark", TVI_FIRST);
    // The root level now reads Aardvark, Apple, Banana, blueberry, Cherry. An order that put small
    // letters after capitals would place blueberry behind Cherry.
    const HTREEITEM sorted = Insert(TVI_ROOT, u"blueberry", TVI_SORT); // case-blind: after Banana
    const HTREEITEM after = Insert(A, u"Aubergine", A1);
    // A opens but A2 stays closed. So the row after A2 is B, and A2a has no visible successor
    // because it is hidden itself.
    Expand(A, TVE_EXPAND);
    Select(A2);
    // The drop highlight is kept apart from the caret: C gets it while A2 stays selected, and both
    // are asked for below.
    SendMessage(FTree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(C));
    struct TCase {
        WPARAM Code;
        HTREEITEM From;
        HTREEITEM Want;
    } cases[] = {
        {TVGN_ROOT, nullptr, first},       {TVGN_CHILD, nullptr, first},     {TVGN_CHILD, TVI_ROOT, first},
        {TVGN_CHILD, A, A1},               {TVGN_NEXT, A1, after},           {TVGN_NEXT, after, A2},
        {TVGN_PREVIOUS, A1, nullptr},      {TVGN_NEXT, B, sorted},           {TVGN_NEXT, sorted, C},
        {TVGN_PARENT, A2, A},              {TVGN_PARENT, A, nullptr},        {TVGN_NEXTVISIBLE, A, A1},
        {TVGN_NEXTVISIBLE, A2, B},         {TVGN_NEXTVISIBLE, A2a, nullptr}, {TVGN_PREVIOUSVISIBLE, B, A2},
        {TVGN_PREVIOUSVISIBLE, first, nullptr}, {TVGN_FIRSTVISIBLE, nullptr, first},
        {TVGN_LASTVISIBLE, nullptr, C},    {TVGN_CARET, nullptr, A2},        {TVGN_DROPHILITE, nullptr, C},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.Code);
        EXPECT_EQ(Next(c.Code, c.From), c.Want);
    }
    // The six items of Fill and the three added here, counted whether they show or not.
    EXPECT_EQ(SendMessage(FTree, TVM_GETCOUNT, 0, 0), 9);
    // an item inserted after a handle that is not its sibling is refused
    EXPECT_EQ(Insert(B, u"x", A1), nullptr);
    // The refused insertion left nothing behind.
    EXPECT_EQ(SendMessage(FTree, TVM_GETCOUNT, 0, 0), 9);
}

TEST_F(TreeViewWndTest, StaleAndForeignHandlesAnswerFailure) {
    Fill();
    const HWND other = MakeTree(0, 2);
    // A handle that is alive but belongs to the other tree, which this one must not take for its
    // own.
    const HTREEITEM foreign = Insert(TVI_ROOT, u"elsewhere", TVI_LAST, other);
    // Takes A1, A2 and A2a along, so their handles are stale without having been deleted by name.
    ASSERT_TRUE(SendMessage(FTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(A)));
    // Deleted parent, deleted descendants, an item of another tree and a number that was never a
    // handle must all get the same refusal from each message.
    for (HTREEITEM stale : {A, A1, A2a, foreign, TreeItemFromValue(12345678)}) {
        const LPARAM lp = reinterpret_cast<LPARAM>(stale);
        EXPECT_EQ(Text(stale), u"<failed>");
        TTVItem set;
        set.mask = TVIF_PARAM;
        set.hItem = stale;
        EXPECT_FALSE(SendMessage(FTree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&set)));
        EXPECT_FALSE(Expand(stale, TVE_EXPAND));
        EXPECT_FALSE(Select(stale));
        EXPECT_FALSE(SendMessage(FTree, TVM_DELETEITEM, 0, lp));
        EXPECT_FALSE(SendMessage(FTree, TVM_ENSUREVISIBLE, 0, lp));
        EXPECT_EQ(Next(TVGN_CHILD, stale), nullptr);
        EXPECT_EQ(Next(TVGN_NEXT, stale), nullptr);
        EXPECT_TRUE(Rect(stale).IsEmpty());
        EXPECT_EQ(SendMessage(FTree, TVM_EDITLABEL, 0, lp), 0);
        EXPECT_EQ(SendMessage(FTree, TVM_CREATEDRAGIMAGE, 0, lp), 0);
        EXPECT_EQ(SendMessage(FTree, TVM_GETITEMSTATE, WPARAM(lp), 0xFFFF), 0);
        EXPECT_EQ(Insert(stale, u"orphan"), nullptr);
    }
    EXPECT_FALSE(SendMessage(FTree, TVM_GETITEM, 0, 0));
    EXPECT_EQ(SendMessage(FTree, TVM_INSERTITEM, 0, 0), 0);
    // B and C are left: none of the refused messages removed or added an item.
    EXPECT_EQ(SendMessage(FTree, TVM_GETCOUNT, 0, 0), 2);
}

TEST_F(TreeViewWndTest, DeletingTellsEveryDescendantChildrenFirst) {
    Fill();
    FHeard.clear();
    ASSERT_TRUE(SendMessage(FTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(A)));
    // Old is read because TVN_DELETEITEM names its item in itemOld.
    std::vector<HTREEITEM> gone;
    for (const THeard& h : FHeard)
        if (h.Code == TVN_DELETEITEM) gone.push_back(h.Old);
    // Depth first, and each item after its children: A1, then A2a before its parent A2, and A
    // last. A parent can thus free what belongs to a child while the item above still exists.
    EXPECT_EQ(gone, (std::vector<HTREEITEM>{A1, A2a, A2, A}));
    // a handler that deletes another item meanwhile is safe
    FHeard.clear();
    FReact[TVN_DELETEITEM] = [this](TNMHdr*) -> LRESULT {
        // The function takes itself away first; otherwise the nested deletion of C would call it
        // again.
        FReact.erase(TVN_DELETEITEM);
        SendMessage(FTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(C));
        return 0;
    };
    SendMessage(FTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(B));
    // B and the C deleted inside its notification are both gone, and A went before them.
    EXPECT_EQ(SendMessage(FTree, TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Next(TVGN_ROOT), nullptr);
    // the window's own end tells the items too
    Fill();
    FHeard.clear();
    DestroyWindow(FTree);
    // None of the six items is expanded, yet each one is told: being hidden makes no difference.
    EXPECT_EQ(CountOf(TVN_DELETEITEM), 6);
}

TEST_F(TreeViewWndTest, ItemPartsAndCallBacksComeBackThroughGetItem) {
    Fill();
    TTVItem set;
    set.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM | TVIF_CHILDREN;
    set.hItem = B;
    set.iImage = 3;
    set.iSelectedImage = 4;
    // Holds more than is to be set: the mask in the next line decides, and TVIS_EXPANDED is
    // missing from it. The item must not come back expanded.
    set.state = TVIS_BOLD | TVIS_CUT | TVIS_FOCUSED | INDEXTOSTATEIMAGEMASK(5) | TVIS_EXPANDED;
    set.stateMask = TVIS_BOLD | TVIS_CUT | TVIS_FOCUSED | TVIS_STATEIMAGEMASK; // expanded is not in the mask
    set.lParam = 77;
    set.cChildren = 1;
    ASSERT_TRUE(SendMessage(FTree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&set)));
    TTVItem get;
    get.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM | TVIF_CHILDREN;
    get.hItem = B;
    // All state bits are asked for, so a bit that slipped past the mask would show in the
    // comparison.
    get.stateMask = 0xFFFF;
    ASSERT_TRUE(SendMessage(FTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get)));
    EXPECT_EQ(get.iImage, 3);
    EXPECT_EQ(get.iSelectedImage, 4);
    EXPECT_EQ(get.state, TVIS_BOLD | TVIS_CUT | TVIS_FOCUSED | INDEXTOSTATEIMAGEMASK(5));
    EXPECT_EQ(get.lParam, 77);
    EXPECT_EQ(get.cChildren, 1);
    // a small buffer gets as much of the text as fits, with its zero
    Char small[4];
    TTVItem text;
    text.mask = TVIF_TEXT;
    text.hItem = B;
    text.pszText = small;
    // The size counts the closing zero, so three characters of Banana fit.
    text.cchTextMax = 4;
    SendMessage(FTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&text));
    EXPECT_EQ(String(small), u"Ban");

    // call-backs ask the parent each time; DI_SETITEM keeps the answer
    set = TTVItem{};
    set.mask = TVIF_TEXT | TVIF_IMAGE;
    set.hItem = C;
    // From here on the tree keeps no text or image of its own for this item and must ask for them.
    set.pszText = LPSTR_TEXTCALLBACK;
    set.iImage = I_IMAGECALLBACK;
    SendMessage(FTree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&set));
    Integer asked = 0;
    // Answers the text and the image separately, depending on what the mask asks for, and counts
    // the requests.
    FReact[TVN_GETDISPINFO] = [&](TNMHdr* hdr) -> LRESULT {
        auto* di = reinterpret_cast<TNMTVDispInfo*>(hdr);
        ++asked;
        if (di->item.mask & TVIF_TEXT) {
            const String s = u"called back, and a long text it is";
            // Leaves room for the zero: with the 100 characters that Text offers, at most 99 are
            // copied.
            const std::size_t n = std::min<std::size_t>(s.size(), std::size_t(di->item.cchTextMax - 1));
            std::copy_n(s.begin(), n, di->item.pszText);
            di->item.pszText[n] = 0;
        }
        if (di->item.mask & TVIF_IMAGE) {
            di->item.iImage = 9;
            // Tells the tree to store the image just given. The text answer above does not set the
            // flag, so the text is asked for each time.
            di->item.mask |= TVIF_DI_SETITEM;
        }
        return 0;
    };
    EXPECT_EQ(Text(C), u"called back, and a long text it is");
    EXPECT_EQ(Text(C), u"called back, and a long text it is");
    // Two reads of the text, two requests: nothing was kept.
    EXPECT_EQ(asked, 2);
    get = TTVItem{};
    get.mask = TVIF_IMAGE;
    get.hItem = C;
    SendMessage(FTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get));
    SendMessage(FTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get));
    EXPECT_EQ(get.iImage, 9);
    // Two for the texts and one for the first of the two image reads.
    EXPECT_EQ(asked, 3) << "the image was kept after the first answer";
}

TEST_F(TreeViewWndTest, ExpansionByMessageTellsTheParentUntilExpandedOnce) {
    Fill();
    // The steps share one tree and build on each other. The first expansion sets
    // TVIS_EXPANDEDONCE, after which expanding by message is silent. The last step deletes the
    // three descendants of A and so gives three TVN_DELETEITEM.
    struct TStep {
        HTREEITEM* Item;
        WPARAM How;
        LRESULT Result;
        bool ExpandedAfter;
        std::vector<UINT> Heard;
    } steps[] = {
        {&A, TVE_EXPAND, TRUE, true, {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}},
        {&A, TVE_EXPAND, FALSE, true, {}},
        {&A, TVE_COLLAPSE, TRUE, false, {}},
        {&A, TVE_TOGGLE, TRUE, true, {}},
        {&B, TVE_EXPAND, FALSE, false, {}}, // nothing to expand
        {&A, TVE_COLLAPSE | TVE_COLLAPSERESET, TRUE, false, {TVN_DELETEITEM, TVN_DELETEITEM, TVN_DELETEITEM}},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(testing::Message() << "how " << s.How);
        FHeard.clear();
        EXPECT_EQ(Expand(*s.Item, s.How), s.Result);
        EXPECT_EQ(Expanded(*s.Item), s.ExpandedAfter);
        EXPECT_EQ(Codes(), s.Heard);
    }
    EXPECT_EQ(Next(TVGN_CHILD, A), nullptr) << "the reset took the children";
    // With the mark gone, the next expansion of A would tell the parent again, which is what a
    // branch filled on demand needs.
    EXPECT_FALSE(State(A) & TVIS_EXPANDEDONCE);
    // the parent may refuse, and may fill a branch marked as having children
    TTVItem kids;
    kids.mask = TVIF_CHILDREN;
    kids.hItem = B;
    // B has no real children. The flag alone makes the tree try to expand it and so ask the
    // parent.
    kids.cChildren = 1;
    SendMessage(FTree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&kids));
    // TRUE from TVN_ITEMEXPANDING forbids the expansion.
    FAnswers[TVN_ITEMEXPANDING] = TRUE;
    EXPECT_FALSE(Expand(B, TVE_EXPAND));
    EXPECT_FALSE(Expanded(B));
    FAnswers.clear();
    // The child is inserted while the tree is waiting for the answer, so the tree must look for
    // children after the notification and not before it.
    FReact[TVN_ITEMEXPANDING] = [this](TNMHdr*) -> LRESULT {
        Insert(B, u"Banana leaf");
        return 0;
    };
    EXPECT_TRUE(Expand(B, TVE_EXPAND));
    EXPECT_EQ(Text(Next(TVGN_NEXTVISIBLE, B)), u"Banana leaf");
}

TEST_F(TreeViewWndTest, SelectionTellsOldAndNewAndFollowsCollapseAndDelete) {
    Fill();
    Expand(A, TVE_EXPAND);
    FHeard.clear();
    EXPECT_TRUE(Select(A2));
    // Exactly two notifications: the question, then the report once the selection has changed.
    ASSERT_EQ(FHeard.size(), 2u);
    EXPECT_EQ(FHeard[0].Code, TVN_SELCHANGING);
    EXPECT_EQ(FHeard[1].Code, TVN_SELCHANGED);
    EXPECT_EQ(FHeard[1].New, A2);
    EXPECT_EQ(FHeard[1].Old, nullptr);
    EXPECT_EQ(FHeard[1].Action, TVC_UNKNOWN);
    EXPECT_TRUE(State(A2) & TVIS_SELECTED);
    // TRUE refuses the change, so the message fails and the caret stays on A2.
    FAnswers[TVN_SELCHANGING] = TRUE;
    EXPECT_FALSE(Select(B));
    EXPECT_EQ(Caret(), A2);
    FAnswers.clear();
    // selecting a hidden item shows it
    EXPECT_TRUE(Select(A2a));
    // A is open already; A2 had to be opened to bring its child into view.
    EXPECT_TRUE(Expanded(A2));
    // collapsing an ancestor takes the caret up to it
    SendMessage(FTree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(A));
    // The caret was on A2a, two levels down, and goes straight to the item that was collapsed.
    EXPECT_EQ(Caret(), A);
    // deleting the caret moves it to the next sibling, else the previous, else the parent
    SendMessage(FTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(A));
    EXPECT_EQ(Caret(), B);
    // C goes first, so that B is left without a sibling or parent and deleting it leaves no caret
    // at all.
    SendMessage(FTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(C));
    SendMessage(FTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(B));
    EXPECT_EQ(Caret(), nullptr);
}

TEST_F(TreeViewWndTest, KeysMoveExpandAndSearch) {
    Fill();
    Select(A);
    // Each row starts where the one before ended. Right first opens A and then enters it; Left
    // goes from A2 up to A and then closes it. Page Down reaches C at once, because three rows fit
    // into the window. Backspace goes from A1 to its parent.
    struct TCase {
        Word Key;
        HTREEITEM* Caret;
        bool AExpanded;
    } cases[] = {
        {VK_RIGHT, &A, true},  {VK_RIGHT, &A1, true}, {VK_DOWN, &A2, true},   {VK_LEFT, &A, true},
        {VK_LEFT, &A, false},  {VK_ADD, &A, true},    {VK_SUBTRACT, &A, false}, {VK_END, &C, false},
        {VK_HOME, &A, false},  {VK_NEXT, &C, false},  {VK_PRIOR, &A, false},   {VK_MULTIPLY, &A, true},
        {VK_DOWN, &A1, true},  {VK_BACK, &A, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.Key);
        Key(c.Key);
        EXPECT_EQ(Caret(), *c.Caret);
        EXPECT_EQ(Expanded(A), c.AExpanded);
    }
    // Nothing opened A2 by itself, so it can only have been the multiply key.
    EXPECT_TRUE(Expanded(A2)) << "* opens the whole branch";
    // user expansion always tells the parent, with the caret change by keyboard
    FHeard.clear();
    // From A to A1, which changes the caret but expands nothing, so the last notification is about
    // the selection.
    Key(VK_DOWN);
    ASSERT_FALSE(FHeard.empty());
    EXPECT_EQ(FHeard.back().Action, TVC_BYKEYBOARD);
    // type-ahead: a prefix typed quickly, case-blind; a pause starts anew
    // (the numeric-pad keys above typed characters of their own)
    Key(VK_HOME);
    // Longer than the pause that ends a search, so characters typed before do not become part of
    // the new prefix.
    Clock::Advance(1500);
    Type(u"av");
    // With av, Apple and Apricot drop out and Avocado is the first match. Avocado seed starts the
    // same way but stands below it.
    EXPECT_EQ(Caret(), A2);
    Clock::Advance(1500);
    Type(u"c");
    EXPECT_EQ(Caret(), C);
    Char search[10];
    // No time has passed since the c, so this adds to the prefix. Cherry still matches, and the
    // search text is two characters long.
    Type(u"h");
    EXPECT_EQ(SendMessage(FTree, TVM_GETISEARCHSTRING, 0, reinterpret_cast<LPARAM>(search)), 2);
    EXPECT_EQ(String(search), u"ch");
}

TEST_F(TreeViewWndTest, HitTestNamesEveryPartOfARow) {
    Fill();
    const TRect label = Rect(A);
    const TRect row = Rect(A, false);
    // The width of one level. Positions are worked out from it, so the test does not depend on the
    // default indent.
    const Integer indent = Integer(SendMessage(FTree, TVM_GETINDENT, 0, 0));
    const Integer y = (label.Top + label.Bottom) / 2;
    // Without textOnly the rectangle is that of the whole row and starts at the left edge, not at
    // the label.
    EXPECT_EQ(row.Left, 0);
    EXPECT_EQ(label.Left, indent) << "lines at root give the root level its own indent";
    // The three rows end well above y 150 in a window 160 high, so that point is inside the client
    // area but on no item. The last four points lie outside it, one on each side, and name the
    // side.
    struct TCase {
        TPoint Point;
        UINT Flags;
        HTREEITEM Item;
    } cases[] = {
        {{indent / 2, y}, TVHT_ONITEMBUTTON, A},
        {{label.Left + 1, y}, TVHT_ONITEMLABEL, A},
        {{label.Right + 5, y}, TVHT_ONITEMRIGHT, A},
        {{indent / 2, Rect(B).Top + 2}, TVHT_ONITEMINDENT, B}, // no children, no button
        {{20, 150}, TVHT_NOWHERE, nullptr},
        {{20, -5}, TVHT_ABOVE, nullptr},
        {{20, 500}, TVHT_BELOW, nullptr},
        {{-3, 20}, TVHT_TOLEFT, nullptr},
        {{900, 20}, TVHT_TORIGHT, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Point.X << "," << c.Point.Y);
        TTVHitTestInfo info;
        info.pt = c.Point;
        // The item comes back twice, as the result of the message and in hItem, and the two must
        // agree.
        EXPECT_EQ(SendMessage(FTree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)),
                  reinterpret_cast<LRESULT>(c.Item));
        EXPECT_EQ(info.flags, c.Flags);
        EXPECT_EQ(info.hItem, c.Item);
    }
    // a hidden item has no rectangle; rows follow each other by the item height
    EXPECT_TRUE(Rect(A1).IsEmpty());
    // A is collapsed, so B is the very next row although A has children.
    EXPECT_EQ(Rect(B).Top, label.Top + Integer(SendMessage(FTree, TVM_GETITEMHEIGHT, 0, 0)));
    EXPECT_EQ(SendMessage(FTree, TVM_SETITEMHEIGHT, 25, 0), label.Height());
    // 25 is odd and is rounded down.
    EXPECT_EQ(SendMessage(FTree, TVM_GETITEMHEIGHT, 0, 0), 24) << "heights are even without TVS_NONEVENHEIGHT";
}

TEST_F(TreeViewWndTest, ClicksExpandSelectAndStartDrags) {
    Fill();
    // The focus is taken now, so that the later clicks do not add NM_SETFOCUS to the lists
    // compared.
    SetFocus(FTree);
    Pump();
    const Integer indent = Integer(SendMessage(FTree, TVM_GETINDENT, 0, 0));
    // the button toggles
    test::Click(FTree, {indent / 2, (Rect(A).Top + Rect(A).Bottom) / 2});
    EXPECT_TRUE(Expanded(A));
    EXPECT_EQ(CodesWithout({NM_SETFOCUS}), (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    // a click on a label: NM_CLICK while the old caret still holds, then the change
    FHeard.clear();
    // A value that is no item, so that the null expected below proves that the handler ran and did
    // find no caret.
    HTREEITEM caretAtClick = TreeItemFromValue(-1);
    FReact[NM_CLICK] = [&](TNMHdr*) -> LRESULT {
        caretAtClick = Caret();
        return 0;
    };
    test::Click(FTree, LabelPoint(B));
    EXPECT_EQ(caretAtClick, nullptr);
    EXPECT_EQ(Caret(), B);
    // The click is reported first, which gives the parent a chance to act before the selection
    // moves.
    EXPECT_EQ(Codes(), (std::vector<UINT>{NM_CLICK, TVN_SELCHANGING, TVN_SELCHANGED}));
    EXPECT_EQ(FHeard.back().Action, TVC_BYMOUSE);
    FReact.clear();
    // a double click on a label tells the parent, then toggles
    Clock::Advance(1000);
    FHeard.clear();
    test::DoubleClick(FTree, LabelPoint(A));
    EXPECT_EQ(CountOf(NM_DBLCLK), 1);
    // The button click above opened A, so toggling closes it.
    EXPECT_FALSE(Expanded(A));
    // the right button
    Clock::Advance(1000);
    FHeard.clear();
    test::Click(FTree, LabelPoint(C), ssRight);
    // A right click leaves the caret alone, so no selection codes follow NM_RCLICK.
    EXPECT_EQ(Codes(), (std::vector<UINT>{NM_RCLICK}));
    // pressing and moving drags
    FHeard.clear();
    test::DragTo(test::ScreenPoint(FTree, LabelPoint(B)), test::ScreenPoint(FTree, {LabelPoint(B).X + 30, LabelPoint(B).Y + 30}));
    // The drag takes the place of the click: neither NM_CLICK nor a selection change is heard.
    ASSERT_EQ(CodesWithout({}).size(), 1u);
    EXPECT_EQ(FHeard[0].Code, TVN_BEGINDRAG);
    EXPECT_EQ(FHeard[0].New, B);
    EXPECT_EQ(Caret(), A) << "a drag leaves the selection where the double click put it";
    // ... unless drag and drop is off
    SetWindowLong(FTree, GWL_STYLE, GetWindowLong(FTree, GWL_STYLE) | TVS_DISABLEDRAGDROP);
    FHeard.clear();
    test::DragTo(test::ScreenPoint(FTree, LabelPoint(C)), test::ScreenPoint(FTree, {LabelPoint(C).X + 30, LabelPoint(C).Y + 30}));
    EXPECT_TRUE(FHeard.empty());
}

TEST_F(TreeViewWndTest, CheckBoxesToggleByClickAndSpace) {
    DestroyWindow(FTree);
    FTree = MakeTree(TVS_CHECKBOXES | TVS_LINESATROOT);
    const HTREEITEM item = Insert(TVI_ROOT, u"tick me");
    EXPECT_EQ(State(item) & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1)) << "a new item shows an empty box";
    const TRect label = Rect(item);
    const Integer indent = Integer(SendMessage(FTree, TVM_GETINDENT, 0, 0));
    // The indent, 16 pixels of box and one pixel of gap.
    EXPECT_EQ(label.Left, indent + 16 + 1) << "the box takes its room before the label";
    // Eight pixels in is the middle of the box.
    test::Click(FTree, {indent + 8, (label.Top + label.Bottom) / 2});
    EXPECT_EQ(State(item) & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    // The space key works on the caret item, so the item is selected first.
    Select(item);
    Key(VK_SPACE);
    // Image 1 is the empty box and 2 the ticked one; Space turned it back to 1.
    EXPECT_EQ(State(item) & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
}

TEST_F(TreeViewWndTest, LabelsAreEditedInAnEditChild) {
    DestroyWindow(FTree);
    FTree = MakeTree(TVS_EDITLABELS | TVS_LINESATROOT);
    Fill();
    // the parent may refuse; it sees the editor already while it decides
    HWND seen = nullptr;
    // Notes the editor at the moment of the question, then refuses with TRUE.
    FReact[TVN_BEGINLABELEDIT] = [&](TNMHdr*) -> LRESULT {
        seen = reinterpret_cast<HWND>(SendMessage(FTree, TVM_GETEDITCONTROL, 0, 0));
        return TRUE;
    };
    EXPECT_EQ(SendMessage(FTree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(B)), 0);
    // Proves that the handler ran and that the editor existed by then; without it the next check
    // would mean nothing.
    ASSERT_TRUE(seen);
    EXPECT_FALSE(IsWindow(seen)) << "a refused editor goes";
    EXPECT_EQ(SendMessage(FTree, TVM_GETEDITCONTROL, 0, 0), 0);
    FReact.clear();
    // Enter keeps the text when the parent accepts it
    HWND edit = reinterpret_cast<HWND>(SendMessage(FTree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(B)));
    ASSERT_TRUE(edit);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(FTree, TVM_GETEDITCONTROL, 0, 0)), edit);
    EXPECT_EQ(GetWindowTextString(edit), u"Banana");
    EXPECT_EQ(GetFocus(), edit);
    // The editor opens with its whole text selected, so typing replaces Banana and is not added to
    // it.
    Type(u"Plantain");
    test::KeyPress(VK_RETURN);
    Pump();
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(SendMessage(FTree, TVM_GETEDITCONTROL, 0, 0), 0);
    // The parent hears the new text even though it goes on to reject it.
    EXPECT_EQ(Last(TVN_ENDLABELEDIT).Text, u"Plantain");
    EXPECT_EQ(Text(B), u"Banana") << "the parent did not accept it";
    // For this code TRUE means accept, whereas for TVN_BEGINLABELEDIT it means refuse.
    FAnswers[TVN_ENDLABELEDIT] = TRUE;
    SendMessage(FTree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(B));
    Type(u"Plantain");
    test::KeyPress(VK_RETURN);
    Pump();
    EXPECT_EQ(Text(B), u"Plantain");
    // Escape cancels: the parent hears a null text and nothing changes
    SendMessage(FTree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(C));
    Type(u"zzz");
    test::KeyPress(VK_ESCAPE);
    Pump();
    EXPECT_TRUE(Last(TVN_ENDLABELEDIT).NullText);
    EXPECT_EQ(Text(C), u"Cherry");
    // a second click on the selected label edits after the double-click time
    SetFocus(FTree);
    // A must hold the caret and the tree the focus before the click, since a click that just
    // selects an item does not start an edit.
    Select(A);
    Pump();
    test::Click(FTree, LabelPoint(A));
    // Not yet: the click could still be the first half of a double click.
    EXPECT_EQ(SendMessage(FTree, TVM_GETEDITCONTROL, 0, 0), 0);
    // Runs just past the time in which a second click would count, and then lets the timer message
    // arrive.
    Clock::Advance(GetDoubleClickTime() + 10);
    Pump();
    edit = reinterpret_cast<HWND>(SendMessage(FTree, TVM_GETEDITCONTROL, 0, 0));
    ASSERT_TRUE(edit);
    // ending now, and deleting the edited item, close the editor
    EXPECT_TRUE(SendMessage(FTree, TVM_ENDEDITLABELNOW, TRUE, 0));
    EXPECT_FALSE(IsWindow(edit));
    // No edit is in progress any more, so there is nothing to end.
    EXPECT_FALSE(SendMessage(FTree, TVM_ENDEDITLABELNOW, TRUE, 0));
    edit = reinterpret_cast<HWND>(SendMessage(FTree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(A1)));
    // Deletes the parent of the edited item, so the editor must also close when its item goes
    // along with an ancestor.
    SendMessage(FTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(A));
    EXPECT_FALSE(IsWindow(edit));
}

TEST_F(TreeViewWndTest, ChildrenSortByTextOrByTheCaller) {
    const HTREEITEM p = Insert(TVI_ROOT, u"p");
    // With p inserted first, these get the parameters 2 to 5 in the order written.
    for (const Char* s : {u"delta", u"Alpha", u"charlie", u"Bravo"}) Insert(p, s);
    EXPECT_TRUE(SendMessage(FTree, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(p)));
    std::vector<String> order;
    for (HTREEITEM c = Next(TVGN_CHILD, p); c; c = Next(TVGN_NEXT, c)) order.push_back(Text(c));
    EXPECT_EQ(order, (std::vector<String>{u"Alpha", u"Bravo", u"charlie", u"delta"}));
    TTVSortCB cb;
    cb.hParent = p;
    // Larger parameters come first: Bravo 5, charlie 4, Alpha 3, delta 2.
    cb.lpfnCompare = [](LPARAM a, LPARAM b, LPARAM) { return Integer(b - a); }; // inserted last first
    EXPECT_TRUE(SendMessage(FTree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&cb)));
    order.clear();
    for (HTREEITEM c = Next(TVGN_CHILD, p); c; c = Next(TVGN_NEXT, c)) order.push_back(Text(c));
    EXPECT_EQ(order, (std::vector<String>{u"Bravo", u"charlie", u"Alpha", u"delta"}));
    EXPECT_FALSE(SendMessage(FTree, TVM_SORTCHILDRENCB, 0, 0));
}

TEST_F(TreeViewWndTest, CustomDrawAsksOnlyForTheRowsShown) {
    // Far more rows than 160 pixels can hold, so drawing all of them would show in the count.
    for (Integer i = 0; i < 200; ++i) Insert(TVI_ROOT, u"item " + IntToStr(i));
    // Custom draw is left out of the record by default; here it is what the test counts.
    FKeepCustomDraw = true;
    // The same answer goes to each stage: at the start of the paint it asks to be told of the
    // items and of the end.
    FAnswers[NM_CUSTOMDRAW] = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    FHeard.clear();
    InvalidateRect(FTree, nullptr, TRUE);
    Pump();
    std::vector<DWORD> stages;
    for (const THeard& h : FHeard)
        if (h.Code == NM_CUSTOMDRAW) stages.push_back(h.Stage);
    ASSERT_GE(stages.size(), 3u);
    EXPECT_EQ(stages.front(), CDDS_PREPAINT);
    EXPECT_EQ(stages.back(), CDDS_POSTPAINT);
    // the items of the last paint
    const auto lastPaint = std::find(stages.rbegin(), stages.rend(), CDDS_PREPAINT).base();
    // The reverse search steps to just behind the last CDDS_PREPAINT, so an earlier paint in the
    // same record is not counted in.
    const auto items = std::count(lastPaint, stages.end(), CDDS_ITEMPREPAINT);
    const LRESULT fit = SendMessage(FTree, TVM_GETVISIBLECOUNT, 0, 0);
    EXPECT_GE(items, fit);
    // The visible count covers rows that fit whole. One more may show in part at the bottom and is
    // drawn as well.
    EXPECT_LE(items, fit + 1);
    // skipping the whole paint leaves only the background
    FAnswers[NM_CUSTOMDRAW] = CDRF_SKIPDEFAULT;
    FHeard.clear();
    InvalidateRect(FTree, nullptr, TRUE);
    Pump();
    // After a skipped paint neither items nor the end are announced, so the opening question
    // stands alone.
    EXPECT_EQ(CountOf(NM_CUSTOMDRAW), 1);
}

TEST_F(TreeViewWndTest, PaintingAsksCallBackTextsOfTheShownRowsOnly) {
    // Written out and not done through Insert, which always gives a text; here the text must be a
    // call-back.
    for (Integer i = 0; i < 300; ++i) {
        TTVInsertStruct is;
        is.hParent = TVI_ROOT;
        is.hInsertAfter = TVI_LAST;
        is.item.mask = TVIF_TEXT;
        is.item.pszText = LPSTR_TEXTCALLBACK;
        SendMessage(FTree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is));
    }
    Integer asked = 0;
    FReact[TVN_GETDISPINFO] = [&](TNMHdr* hdr) -> LRESULT {
        auto* di = reinterpret_cast<TNMTVDispInfo*>(hdr);
        ++asked;
        di->item.pszText[0] = u'x';
        di->item.pszText[1] = 0;
        return 0;
    };
    Pump();
    // Drops the requests made before the scroll, so the limit below holds for the scrolled paint
    // alone.
    asked = 0;
    // The low word is the scroll code and the high word the position, so this goes to the middle
    // of the list.
    SendMessage(FTree, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 150), 0);
    InvalidateRect(FTree, nullptr, TRUE);
    Pump();
    const LRESULT fit = SendMessage(FTree, TVM_GETVISIBLECOUNT, 0, 0);
    EXPECT_GT(asked, 0);
    // One row more than fits may show in part. The other rows, out of 300, must not be asked
    // about.
    EXPECT_LE(asked, fit + 1);
}

TEST_F(TreeViewWndTest, DragImageAndRedrawSwitch) {
    Fill();
    const HIMAGELIST image =
        reinterpret_cast<HIMAGELIST>(SendMessage(FTree, TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(B)));
    ASSERT_TRUE(image);
    TCustomImageList* list = TCustomImageList::FromHandle(image);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetCount(), 1);
    // The image is as wide as the label, so it shows the text alone and not the whole row.
    EXPECT_EQ(list->GetWidth(), Rect(B).Width());
    // The list belongs to the caller, who destroys it. The second call finds the handle already
    // gone.
    EXPECT_TRUE(ImageList_Destroy(image));
    EXPECT_FALSE(ImageList_Destroy(image));
    // with redrawing off, inserting paints nothing until it is back on
    SendMessage(FTree, WM_SETREDRAW, FALSE, 0);
    // Clears what is waiting to be painted, so that an update region found below can come only
    // from the insertion.
    ValidateRect(FTree, nullptr);
    Insert(TVI_ROOT, u"quiet");
    TRect update;
    EXPECT_FALSE(GetUpdateRect(FTree, &update, FALSE));
    SendMessage(FTree, WM_SETREDRAW, TRUE, 0);
    // Turning redrawing on marks the tree for painting, and so the quiet item appears after all.
    EXPECT_TRUE(GetUpdateRect(FTree, &update, FALSE));
}

TEST_F(TreeViewWndTest, ANotificationHandlerMayDestroyTheTree) {
    Fill();
    // The answer 0 allows the change, but the window is gone by the time the tree gets it. The
    // selection must fail and not go on with a destroyed tree.
    FReact[TVN_SELCHANGING] = [this](TNMHdr*) -> LRESULT {
        DestroyWindow(FTree);
        return 0;
    };
    EXPECT_FALSE(Select(B));
    EXPECT_FALSE(IsWindow(FTree));
}

TEST_F(TreeViewWndTest, ImageListsMakeRoomBeforeTheLabel) {
    Fill();
    const Integer indent = Integer(SendMessage(FTree, TVM_GETINDENT, 0, 0));
    // With no images this equals the indent; it is read before any list is set.
    const Integer plain = Rect(A).Left;
    TImageList images(nullptr);
    images.SetSize(20, 24);
    TImageList states(nullptr);
    states.SetSize(12, 12);
    EXPECT_EQ(SendMessage(FTree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images.GetHandle())), 0);
    // The image is 20 pixels wide and one pixel of gap follows it.
    EXPECT_EQ(Rect(A).Left, plain + 20 + 1);
    EXPECT_EQ(SendMessage(FTree, TVM_GETITEMHEIGHT, 0, 0), 24) << "rows grow to the images";
    // a state image takes room only on the items that show one
    SendMessage(FTree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(states.GetHandle()));
    SetStateImage(FTree, A, 1);
    // Both images count, each with its own gap: 12 + 1 and 20 + 1.
    EXPECT_EQ(Rect(A).Left, indent + 12 + 20 + 2);
    // B was given no state image, so its label starts 13 pixels further left than A's.
    EXPECT_EQ(Rect(B).Left, indent + 20 + 1);
    TTVHitTestInfo info;
    // Four pixels into the state image. The second point lies past its 12 pixels and the gap, in
    // the item's own image.
    info.pt = {indent + 4, (Rect(A).Top + Rect(A).Bottom) / 2};
    SendMessage(FTree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.flags, TVHT_ONITEMSTATEICON);
    info.pt.X = indent + 12 + 4;
    SendMessage(FTree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.flags, TVHT_ONITEMICON);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessage(FTree, TVM_GETIMAGELIST, TVSIL_STATE, 0)), states.GetHandle());
    // a list freed while the tree still names it draws nothing and breaks nothing
    {
        // The list is destroyed at the end of this block while the tree still holds its handle.
        TImageList gone(nullptr);
        SendMessage(FTree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(gone.GetHandle()));
    }
    InvalidateRect(FTree, nullptr, TRUE);
    Pump();
    // The handle no longer leads to a list, so the label moves back to the indent, just as if no
    // list were set.
    EXPECT_EQ(Rect(B).Left, indent) << "no live list, no room";
}

TEST_F(TreeViewWndTest, ItemCustomDrawCanSkipOrRecolourARow) {
    Fill();
    FKeepCustomDraw = true;
    std::vector<UINT> states;
    FReact[NM_CUSTOMDRAW] = [&](TNMHdr* hdr) -> LRESULT {
        auto* cd = reinterpret_cast<TNMTVCustomDraw*>(hdr);
        // Without this answer the tree would not ask about single items at all.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (cd->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
        // Collected before the answers differ, so the skipped and the recoloured row are counted
        // too.
        states.push_back(cd->nmcd.uItemState);
        const auto item = reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec);
        if (item == B) return CDRF_SKIPDEFAULT;
        if (item == C) {
            cd->clrText = RGB(255, 0, 0);
            cd->clrTextBk = RGB(0, 0, 255);
            // Tells the tree that the structure was changed and the colours in it are to be used.
            return CDRF_NEWFONT;
        }
        return CDRF_DODEFAULT;
    };
    // Focus, selection and invalidation all come before the one Pump, so they end in a single
    // paint with one state for each row.
    SetFocus(FTree);
    Select(A);
    InvalidateRect(FTree, nullptr, TRUE);
    Pump();
    ASSERT_EQ(states.size(), 3u) << "A, B and C show";
    // A has the caret and the tree the focus, so both flags are set; B in the next line has
    // neither.
    EXPECT_EQ(states[0], CDIS_SELECTED | CDIS_FOCUS);
    EXPECT_EQ(states[1], 0u);
    TSurface* surface = GetWindowSurface(FForm);
    ASSERT_TRUE(surface);
    auto countIn = [&](const TRect& r, COLORREF colour) {
        // Where the tree stands in the form, whose surface holds the pixels.
        TPoint origin{10, 10};
        Integer n = 0;
        for (Integer y = r.Top; y < r.Bottom; ++y)
            for (Integer x = r.Left; x < r.Right; ++x)
                if (test::PixelAt(*surface, origin.X + x, origin.Y + y) == colour) ++n;
        return n;
    };
    const COLORREF window = COLORREF(ColorToRGB(clWindow));
    const TRect b = Rect(B);
    // Not one pixel differs from the window colour, so neither text nor a selection was drawn.
    EXPECT_EQ(countIn(b, window), b.Width() * b.Height()) << "the skipped row keeps only the background";
    EXPECT_GT(countIn(Rect(C), RGB(0, 0, 255)), 0) << "the parent's colours";
    EXPECT_GT(countIn(Rect(C), RGB(255, 0, 0)), 0);
}

TEST_F(TreeViewWndTest, LinesRunToTheLastSiblingAndNoFurther) {
    Fill();
    Expand(A, TVE_EXPAND);
    // A colour nothing else in the tree is expected to use, so that each matching pixel is part of
    // a line.
    const COLORREF line = RGB(0, 200, 0);
    SendMessage(FTree, TVM_SETLINECOLOR, 0, LPARAM(line));
    InvalidateRect(FTree, nullptr, TRUE);
    Pump();
    TSurface* surface = GetWindowSurface(FForm);
    ASSERT_TRUE(surface);
    const Integer indent = Integer(SendMessage(FTree, TVM_GETINDENT, 0, 0));
    // dots in a column of the tree, between two client rows
    auto dots = [&](Integer x, Integer top, Integer bottom) {
        // The lines are dotted, so tests ask for more than none and not for a full column.
        Integer n = 0;
        for (Integer y = top; y < bottom; ++y)
            if (test::PixelAt(*surface, 10 + x, 10 + y) == line) ++n;
        return n;
    };
    // Each level's line runs down the middle of its own indent.
    const Integer rootColumn = indent / 2, childColumn = indent + indent / 2;
    // The rows from the top are A, A1, A2, B, C. So A2 is the last child and C the last root,
    // where a line has to stop.
    const TRect a = Rect(A, false), a2 = Rect(A2, false), c = Rect(C, false);
    // One pixel here, and two in the checks below, leave room around the middle of the row, where
    // the line begins or ends.
    EXPECT_EQ(dots(rootColumn, 0, a.Top + a.Height() / 2 - 1), 0) << "the first root's line starts at its middle";
    EXPECT_GT(dots(rootColumn, a2.Top, a2.Bottom), 0) << "A's line passes its children's rows on to B";
    EXPECT_GT(dots(childColumn, a2.Top, a2.Top + a2.Height() / 2), 0) << "down to the last child";
    EXPECT_EQ(dots(childColumn, a2.Top + a2.Height() / 2 + 2, a2.Bottom), 0) << "and no further";
    EXPECT_EQ(dots(rootColumn, c.Top + c.Height() / 2 + 2, c.Bottom + 20), 0) << "nothing below the last root";
}

TEST_F(TreeViewWndTest, StylesChangeHowClicksSelect) {
    DestroyWindow(FTree);
    // Made without TVS_HASLINES, since full-row select does not work together with lines.
    FTree = MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SINGLEEXPAND | TVS_FULLROWSELECT);
    Fill();
    SetFocus(FTree);
    Pump();
    // full-row select: a click right of the label selects; single expand opens it
    const TRect a = Rect(A);
    // Past the end of the text, a place where a tree without full-row select would change nothing.
    test::Click(FTree, {a.Right + 20, (a.Top + a.Bottom) / 2});
    EXPECT_EQ(Caret(), A);
    EXPECT_TRUE(Expanded(A));
    Clock::Advance(1000);
    test::Click(FTree, LabelPoint(B));
    EXPECT_EQ(Caret(), B);
    EXPECT_FALSE(Expanded(A)) << "the branch left closes";
    // the parent may keep the old branch open
    Expand(A, TVE_EXPAND);
    // TVN_SINGLEEXPAND asks before the old branch is closed; this answer leaves it as it is.
    FAnswers[TVN_SINGLEEXPAND] = TVNRET_SKIPOLD;
    FHeard.clear();
    Clock::Advance(1000);
    test::Click(FTree, LabelPoint(C));
    // The selection itself goes on as usual; just the closing of A is skipped.
    EXPECT_EQ(Caret(), C);
    EXPECT_TRUE(Expanded(A));
    EXPECT_EQ(CountOf(TVN_SINGLEEXPAND), 1);
}

TEST_F(TreeViewWndTest, SettingsAnswerTheirPreviousValue) {
    // One row sends Set and compares its result with Previous, then sends Get and compares with
    // After. The two scroll time rows follow each other: the second finds the 250 that the first
    // one set, and its 10 is raised to 100. Colours never set answer -1 for text and background,
    // but the line colour has a default value of its own. TVM_SETINDENT gives TRUE and not the old
    // indent.
    struct TCase {
        UINT Set, Get;
        WPARAM WParam;
        LPARAM LParam;
        LRESULT Previous, After;
    } cases[] = {
        {TVM_SETBKCOLOR, TVM_GETBKCOLOR, 0, LPARAM(RGB(1, 2, 3)), -1, LRESULT(RGB(1, 2, 3))},
        {TVM_SETTEXTCOLOR, TVM_GETTEXTCOLOR, 0, LPARAM(RGB(4, 5, 6)), -1, LRESULT(RGB(4, 5, 6))},
        {TVM_SETLINECOLOR, TVM_GETLINECOLOR, 0, LPARAM(RGB(7, 8, 9)), LRESULT(LONG(0xFF000000u)),
         LRESULT(RGB(7, 8, 9))},
        {TVM_SETSCROLLTIME, TVM_GETSCROLLTIME, 250, 0, 100, 250},
        {TVM_SETSCROLLTIME, TVM_GETSCROLLTIME, 10, 0, 250, 100}, // not below 100 ms
        {TVM_SETINDENT, TVM_GETINDENT, 30, 0, TRUE, 30},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Set);
        EXPECT_EQ(SendMessage(FTree, c.Set, c.WParam, c.LParam), c.Previous);
        EXPECT_EQ(SendMessage(FTree, c.Get, 0, 0), c.After);
    }
}

// A parent may set an item's state while that item paints: only a change
// asks for another paint.
TEST_F(TreeViewWndTest, SettingAnItemRepaintsItsRowOnlyWhenItChanges) {
    DestroyWindow(FTree);
    // With check boxes a new item already has state image 1, so the first row of the table sets
    // what is there and must not repaint.
    FTree = MakeTree(TVS_CHECKBOXES | TVS_LINESATROOT);
    Fill();
    Pump();
    // The whole row and not the label, since a repaint covers images and button too.
    const TRect row = Rect(B, false);
    // The rows build on each other: cut is new the first time and old the second, and so is the
    // children flag. Only the fields named by Mask take effect, the others are filled in but
    // ignored.
    struct TCase {
        const char* What;
        UINT Mask;
        UINT State, StateMask;
        Integer Image, Children;
        bool Repaints;
    } cases[] = {
        {"same state image", TVIF_STATE, INDEXTOSTATEIMAGEMASK(1), TVIS_STATEIMAGEMASK, 0, 0, false},
        {"other state image", TVIF_STATE, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK, 0, 0, true},
        {"cut", TVIF_STATE, TVIS_CUT, TVIS_CUT, 0, 0, true},
        {"cut again", TVIF_STATE, TVIS_CUT, TVIS_CUT, 0, 0, false},
        {"same image", TVIF_IMAGE, 0, 0, 0, 0, false},
        {"other image", TVIF_IMAGE, 0, 0, 3, 0, true},
        {"image call-back", TVIF_IMAGE, 0, 0, I_IMAGECALLBACK, 0, true},
        {"children flag", TVIF_CHILDREN, 0, 0, 0, 1, true},
        {"same children flag", TVIF_CHILDREN, 0, 0, 0, 1, false},
        {"param", TVIF_PARAM, 0, 0, 0, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Clears the update region before each row, so a repaint caused by the row before is not
        // counted again.
        ValidateRect(FTree, nullptr);
        TTVItem it;
        it.mask = c.Mask;
        it.hItem = B;
        it.state = c.State;
        it.stateMask = c.StateMask;
        it.iImage = c.Image;
        it.cChildren = c.Children;
        // Matters for the last row alone. The parameter does change there, from 5 to 77, but it is
        // not drawn, so no repaint follows.
        it.lParam = 77;
        ASSERT_TRUE(SendMessage(FTree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it)));
        TRect pending;
        const bool repaints = GetUpdateRect(FTree, &pending, FALSE);
        EXPECT_EQ(repaints, c.Repaints);
        if (repaints) {
            // The region begins at B's row and not at the top of the tree, so the row of A is not
            // painted again.
            EXPECT_EQ(pending.Top, row.Top);
        }
    }
}

// Without TVS_NOTOOLTIPS the tree keeps a tool tip that shows a label cut
// off by the right edge whole while the mouse is on it; the text request
// goes to the tree's own window, which a subclass may answer first.
TEST_F(TreeViewWndTest, ToolTipsShowCutOffLabelsWhole) {
    DestroyWindow(FTree);
    FTree = MakeTree(TVS_LINESATROOT | TVS_NOTOOLTIPS);
    EXPECT_EQ(SendMessage(FTree, TVM_GETTOOLTIPS, 0, 0), 0);
    DestroyWindow(FTree);
    FTree = MakeTree(TVS_LINESATROOT);
    const HWND tip = reinterpret_cast<HWND>(SendMessage(FTree, TVM_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(GetClassName(tip), String(TOOLTIPS_CLASS));
    const HTREEITEM fits = Insert(TVI_ROOT, u"fits");
    // The tree is 200 pixels wide, so this label runs past its right edge while the short one ends
    // before it.
    const String longText = u"a label far too long for the two hundred pixels of this tree";
    const HTREEITEM cut = Insert(TVI_ROOT, longText);
    Pump();
    // The mouse is on a label here, but one that shows whole, so the tip has nothing to add.
    test::MouseMove(FTree, LabelPoint(fits));
    Pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    test::MouseMove(FTree, LabelPoint(cut));
    Pump();
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(GetWindowTextString(tip), longText);
    TRect at;
    GetWindowRect(tip, at);
    TPoint label = Rect(cut).TopLeft();
    // The tip's rectangle is in screen coordinates, so the label's corner is converted before the
    // two are compared: the tip lies exactly over the label.
    ClientToScreen(FTree, label);
    EXPECT_EQ(at.TopLeft(), label);
    // off the label, a press, or the item gone: hidden
    test::MouseMove(FTree, LabelPoint(fits));
    Pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    test::MouseMove(FTree, LabelPoint(cut));
    Pump();
    ASSERT_TRUE(IsWindowVisible(tip));
    // The mouse has not moved, so the deletion itself must hide the tip.
    SendMessage(FTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(cut));
    EXPECT_FALSE(IsWindowVisible(tip));
    // a tool tip given in its place is the giver's to keep
    EXPECT_EQ(SendMessage(FTree, TVM_SETTOOLTIPS, 0, 0), reinterpret_cast<LRESULT>(tip));
    // The tree has given up its tip in exchange for none, so destroying the tree no longer takes
    // the tip along and the test must destroy it.
    DestroyWindow(FTree);
    FTree = nullptr;
    EXPECT_TRUE(IsWindow(tip));
    DestroyWindow(tip);
}

TEST_F(TreeViewWndTest, TheLabelEditorGrowsWithItsText) {
    DestroyWindow(FTree);
    FTree = MakeTree(TVS_EDITLABELS | TVS_LINESATROOT);
    const HTREEITEM item = Insert(TVI_ROOT, u"ab");
    const HWND edit = reinterpret_cast<HWND>(SendMessage(FTree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(item)));
    ASSERT_NE(edit, nullptr);
    // Measured anew at each call, because the editor is resized while text is typed.
    auto width = [&] {
        TRect r;
        GetWindowRect(edit, r);
        return r.Width();
    };
    EXPECT_EQ(width(), 48) << "at least 48 pixels";
    // Puts the insertion point behind the two letters. With the text still selected, typing would
    // replace it.
    SendMessage(edit, EM_SETSEL, 2, 2);
    Type(u" and a good deal more");
    const Integer grown = width();
    EXPECT_GT(grown, 48);
    TRect client;
    GetClientRect(FTree, client);
    Type(u" and more still, well beyond the right edge of the tree");
    TRect r;
    GetWindowRect(edit, r);
    // The right edge is turned into tree coordinates to be compared with the client area, which
    // starts at 0.
    TPoint right{r.Right, r.Top};
    ScreenToClient(FTree, right);
    // The text is longer than the tree is wide, so growth has to stop at the edge and the editor
    // scrolls instead.
    EXPECT_LE(right.X, client.Right);
}

TEST_F(TreeViewWndTest, EnsureVisibleOpensAndScrolls) {
    for (Integer i = 0; i < 40; ++i) Insert(TVI_ROOT, u"row " + IntToStr(i));
    const HTREEITEM parent = Insert(TVI_ROOT, u"parent");
    // Two closed levels lie above this item, and both must open before it can show.
    const HTREEITEM deep = Insert(Insert(parent, u"child"), u"grandchild");
    FHeard.clear();
    EXPECT_TRUE(SendMessage(FTree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(deep)));
    EXPECT_TRUE(Expanded(parent));
    // One for the parent and one for the child; the item itself has nothing to open.
    EXPECT_EQ(CountOf(TVN_ITEMEXPANDED), 2);
    const TRect r = Rect(deep);
    TRect client;
    GetClientRect(FTree, client);
    EXPECT_GE(r.Top, 0);
    EXPECT_LE(r.Bottom, client.Bottom);
    EXPECT_EQ(Next(TVGN_LASTVISIBLE), deep);
    // More than 40 rows do not fit into 160 pixels, so showing the last one moves the first out of
    // view.
    EXPECT_NE(Next(TVGN_FIRSTVISIBLE), Next(TVGN_ROOT)) << "scrolled down";
    // The message answers TRUE when it had to open or scroll something, so FALSE here is not an
    // error.
    EXPECT_FALSE(SendMessage(FTree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(deep))) << "nothing more to do";
    // a branch the parent keeps closed keeps its items hidden
    const HTREEITEM shut = Insert(TVI_ROOT, u"shut");
    const HTREEITEM inside = Insert(shut, u"inside");
    // Refuses each expansion from now on, so the item's branch cannot be opened for it.
    FAnswers[TVN_ITEMEXPANDING] = TRUE;
    SendMessage(FTree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(inside));
    EXPECT_FALSE(Expanded(shut));
    EXPECT_TRUE(Rect(inside).IsEmpty());
    FAnswers.clear();
    // TVGN_FIRSTVISIBLE scrolls an item to the top
    const HTREEITEM fifth = Next(TVGN_NEXT, Next(TVGN_NEXT, Next(TVGN_NEXT, Next(TVGN_NEXT, Next(TVGN_ROOT)))));
    // Four steps on from the first root item. Enough rows follow it to fill the window, so it can
    // really stand at the top.
    EXPECT_TRUE(SendMessage(FTree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(fifth)));
    EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), fifth);
    EXPECT_EQ(Rect(fifth).Top, 0);
}

TEST_F(TreeViewWndTest, TrackSelectMakesTheItemUnderTheMouseHot) {
    DestroyWindow(FTree);
    FTree = MakeTree(TVS_TRACKSELECT | TVS_LINESATROOT);
    Fill();
    // Holds the state each item had when it was last drawn, as a later paint overwrites an earlier
    // one.
    std::map<HTREEITEM, UINT> drawn;
    FReact[NM_CUSTOMDRAW] = [&](TNMHdr* hdr) -> LRESULT {
        auto* cd = reinterpret_cast<TNMTVCustomDraw*>(hdr);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
            drawn[reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec)] = cd->nmcd.uItemState;
        return CDRF_DODEFAULT;
    };
    test::MouseMove(FTree, LabelPoint(B));
    Pump();
    EXPECT_EQ(drawn[B] & CDIS_HOT, CDIS_HOT);
    test::MouseMove(FTree, LabelPoint(C));
    Pump();
    // B counted as hot before. The flag can be gone from the map only if B was drawn again when
    // the mouse left it, so this checks the repaint of the old item as well as the new one.
    EXPECT_EQ(drawn[B] & CDIS_HOT, 0u);
    EXPECT_EQ(drawn[C] & CDIS_HOT, CDIS_HOT);
}

} // namespace
} // namespace velmora

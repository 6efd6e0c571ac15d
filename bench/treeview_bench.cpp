// The tree-view window class at size: inserting 100,000 items at the root
// and deleting them all again,
// expanding and collapsing a node of 10,000 children (with the rows it
// shows built again each time), and painting a window-full of rows out of
// trees of 1,000 to 100,000 items. Painting should cost the same whatever
// the tree holds, since only the rows shown are looked at.
#include "platform/windowclasses/treeviewwnd.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/windows/scrollbars.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/window.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace velmora;

HWND MakeTree() {
    return CreateWindowEx(0, u"SysTreeView32", u"",
                          WS_POPUP | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 0, 300, 400,
                          nullptr, 0, nullptr, nullptr);
}

HTREEITEM Insert(HWND tree, HTREEITEM parent, String& text) {
    TTVInsertStruct is;
    is.hParent = parent;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT;
    is.item.pszText = text.data();
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
}

void BM_Insert100k(benchmark::State& state) {
    String text = u"an item of the tree";
    for (auto _ : state) {
        HWND tree = MakeTree();
        for (Integer i = 0; i < 100000; ++i) Insert(tree, TVI_ROOT, text);
        benchmark::DoNotOptimize(SendMessage(tree, TVM_GETCOUNT, 0, 0));
        state.PauseTiming();
        DestroyWindow(tree);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Insert100k)->Unit(benchmark::kMillisecond);

// Deleting every item of a tree whose rows were shown: each item goes with
// its TVN_DELETEITEM, the shown rows are dropped once.
void BM_DeleteAll100kShown(benchmark::State& state) {
    String text = u"an item of the tree";
    for (auto _ : state) {
        state.PauseTiming();
        HWND tree = MakeTree();
        for (Integer i = 0; i < 100000; ++i) Insert(tree, TVI_ROOT, text);
        SendMessage(tree, TVM_GETNEXTITEM, TVGN_LASTVISIBLE, 0); // the rows are built
        state.ResumeTiming();
        SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        state.PauseTiming();
        DestroyWindow(tree);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteAll100kShown)->Unit(benchmark::kMillisecond);

void BM_ExpandCollapse10kChildren(benchmark::State& state) {
    HWND tree = MakeTree();
    String text = u"a child";
    HTREEITEM node = Insert(tree, TVI_ROOT, text);
    for (Integer i = 0; i < 10000; ++i) Insert(tree, node, text);
    for (Integer i = 0; i < 1000; ++i) Insert(tree, TVI_ROOT, text);
    for (auto _ : state) {
        SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node));
        benchmark::DoNotOptimize(SendMessage(tree, TVM_GETNEXTITEM, TVGN_LASTVISIBLE, 0));
        SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(node));
        benchmark::DoNotOptimize(SendMessage(tree, TVM_GETNEXTITEM, TVGN_LASTVISIBLE, 0));
    }
    DestroyWindow(tree);
}
BENCHMARK(BM_ExpandCollapse10kChildren)->Unit(benchmark::kMillisecond);

void BM_PaintShownRows(benchmark::State& state) {
    HWND tree = MakeTree();
    String text = u"a row to paint";
    const Integer count = Integer(state.range(0));
    for (Integer i = 0; i < count / 10; ++i) {
        HTREEITEM parent = Insert(tree, TVI_ROOT, text);
        for (Integer k = 0; k < 9; ++k) Insert(tree, parent, text);
        SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
    }
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 300, 400);
    const HGDIOBJ old = SelectObject(dc, ToGdiObj(bmp));
    // scrolled into the middle of the tree
    SendMessage(tree, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, Word(std::min(count / 2, 30000))), 0);
    for (auto _ : state) SendMessage(tree, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    SelectObject(dc, old);
    DeleteObject(ToGdiObj(bmp));
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    DestroyWindow(tree);
}
BENCHMARK(BM_PaintShownRows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

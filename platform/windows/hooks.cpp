/*
 * Keeps a linked chain of hook procedures for each kind in use and runs it for the message code
 * through the wnd_detail functions. RunChain calls the newest live hook; that hook decides whether
 * older ones run by calling CallNextHookEx, which finds its place from the top of the Running
 * stack. Chains may nest, as when a hook sends a message that starts another chain, and the stack
 * keeps their positions apart.
 */
#include "platform/windows/hooks.h"

#include "platform/windows/queue.h"
#include "platform/windows/window_internal.h"

#include <map>
#include <memory>
#include <vector>

namespace velmora {

namespace {

// A chain is a list from the newest hook to the oldest. Removing a hook
// unlinks it from its predecessor but leaves its own link, so a chain that
// is running through it still reaches the hooks after it.
struct THookNode {
    HHOOK Handle = nullptr;
    HOOKPROC Proc;
    bool Dead = false;
    std::shared_ptr<THookNode> Next;
};

struct THookState {
    std::map<Integer, std::shared_ptr<THookNode>> Heads;
    // Weak, so the handle table does not keep a node alive once the chain and running calls let go
    // of it.
    std::map<HHOOK, std::pair<Integer, std::weak_ptr<THookNode>>> ByHandle;
    std::vector<std::shared_ptr<THookNode>> Running; // the hook each chain in progress is in
    std::uintptr_t NextId = 0x30010;
};

THookState& State() {
    static THookState s;
    return s;
}

// Skips removed hooks that a running chain can still reach through an old link. With A, B, C and A
// running, removing A and then B leaves A linked to the dead B, and the walk goes on to C.
std::shared_ptr<THookNode> FirstLive(std::shared_ptr<THookNode> n) {
    while (n && n->Dead) n = n->Next;
    return n;
}

LRESULT Invoke(const std::shared_ptr<THookNode>& node, Integer code, WPARAM wp, LPARAM lp) {
    THookState& s = State();
    s.Running.push_back(node);
    // Pops on a normal return and on an exception from the hook alike, so an outer chain finds its
    // own node on top again.
    struct TPop {
        ~TPop() { State().Running.pop_back(); }
    } pop;
    return node->Proc(code, wp, lp);
}

LRESULT RunChain(Integer kind, Integer code, WPARAM wp, LPARAM lp) {
    THookState& s = State();
    auto it = s.Heads.find(kind);
    if (it == s.Heads.end()) return 0;
    std::shared_ptr<THookNode> first = FirstLive(it->second);
    if (!first) return 0;
    return Invoke(first, code, wp, lp);
}

bool Offered(Integer kind) {
    return kind == WH_KEYBOARD || kind == WH_MOUSE || kind == WH_GETMESSAGE || kind == WH_CALLWNDPROC;
}

} // namespace

namespace wnd_detail {

void CallWndProcHooks(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The struct lives in this frame, so hooks may use the pointer during the call but not keep
    // it.
    TCWPStruct cwp{lp, wp, msg, h};
    RunChain(WH_CALLWNDPROC, HC_ACTION, 1, reinterpret_cast<LPARAM>(&cwp));
}

void GetMessageHooks(TMsg& msg, UINT removeFlag) {
    RunChain(WH_GETMESSAGE, HC_ACTION, removeFlag, reinterpret_cast<LPARAM>(&msg));
}

bool KeyboardHooksSwallow(Integer code, WPARAM vk, LPARAM keyData) {
    return RunChain(WH_KEYBOARD, code, vk, keyData) != 0;
}

bool MouseHooksSwallow(Integer code, UINT msg, TPoint pt, HWND target, LRESULT hit) {
    TMouseHookStruct mhs{pt, target, UINT(hit), 0};
    return RunChain(WH_MOUSE, code, msg, reinterpret_cast<LPARAM>(&mhs)) != 0;
}

void ResetHooks() {
    THookState& s = State();
    s.Heads.clear();
    s.ByHandle.clear();
}

} // namespace wnd_detail

HHOOK SetWindowsHookEx(Integer idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
    if (!Offered(idHook) || !proc) return nullptr;
    if (threadId != 0 && threadId != GetCurrentThreadId()) return nullptr;
    THookState& s = State();
    auto node = std::make_shared<THookNode>();
    node->Handle = reinterpret_cast<HHOOK>(s.NextId);
    s.NextId += 4;
    node->Proc = std::move(proc);
    // The old head becomes the successor, which puts the newest hook first; a chain already
    // running moves away from the head and does not meet it.
    node->Next = s.Heads[idHook];
    s.Heads[idHook] = node;
    s.ByHandle[node->Handle] = {idHook, node};
    return node->Handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    THookState& s = State();
    auto it = s.ByHandle.find(hook);
    if (it == s.ByHandle.end()) return FALSE;
    const Integer kind = it->second.first;
    std::shared_ptr<THookNode> node = it->second.second.lock();
    s.ByHandle.erase(it);
    if (!node) return FALSE;
    node->Dead = true;
    std::shared_ptr<THookNode>& head = s.Heads[kind];
    if (head == node) {
        head = node->Next;
    } else {
        for (std::shared_ptr<THookNode> p = head; p; p = p->Next)
            if (p->Next == node) {
                p->Next = node->Next;
                break;
            }
    }
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK, Integer code, WPARAM wParam, LPARAM lParam) {
    THookState& s = State();
    if (s.Running.empty()) return 0;
    // Starts from the running hook, not from the handle. Invoke then pushes the hook found, so a
    // CallNextHookEx inside that one moves a step further.
    std::shared_ptr<THookNode> next = FirstLive(s.Running.back()->Next);
    if (!next) return 0;
    return Invoke(next, code, wParam, lParam);
}

} // namespace velmora

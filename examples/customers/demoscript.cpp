/*
 * Turns a list of scripted steps into mouse and key input for the main form. A step's action only
 * queues input; the caller has it handled, for instance with PumpMessages, before running the next
 * step. That order matters, because a step finds its controls and works out screen positions when
 * it runs, from what the earlier steps left on the screen.
 */
#include "examples/customers/demoscript.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/windows/application.h"
#include "platform/windows/input.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/queue.h"

namespace velmora {

const Char* const kDemoEditSuffix = u" (edited)";
const Char* const kDemoOrderItemsTyped = u"7";

void PumpMessages() {
    for (int i = 0; i < 10000; ++i) {
        TMsg msg;
        // Only looks: HandleMessage takes the message out. The loop's limit ends the pump even if
        // handling keeps queuing new messages, and an exception is reported without stopping the
        // rest.
        if (!PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE)) return;
        try {
            Application->HandleMessage();
        } catch (...) {
            Application->HandleException(nullptr);
        }
    }
}

void QueueClickAt(TControl* Control) {
    // The position is fixed now, not when the click is handled, so the control must already be in
    // place. It must not be null, which FindButton and FindEdit return when nothing matches.
    const TPoint p = Control->ClientToScreen({Control->GetWidth() / 2, Control->GetHeight() / 2});
    QueueMouseInput(WM_MOUSEMOVE, p);
    QueueMouseInput(WM_LBUTTONDOWN, p);
    QueueMouseInput(WM_LBUTTONUP, p);
}

void QueueKey(Word Key) {
    QueueKeyInput(Key, true);
    QueueKeyInput(Key, false);
}

void QueueTyping(const String& Text) {
    for (Char c : Text) {
        const SHORT scan = VkKeyScan(c);
        if (scan == -1) {
            QueueCharInput(c);
            continue;
        }
        // The low byte is the key, and bit 0x100 says that Shift is needed. On a US keyboard "("
        // is the 9 key with Shift, so Shift goes down before the key and up after it.
        const Word vk = Word(scan & 0xFF);
        const bool shift = (scan & 0x100) != 0;
        if (shift) QueueKeyInput(VK_SHIFT, true);
        QueueKey(vk);
        if (shift) QueueKeyInput(VK_SHIFT, false);
    }
}

const std::vector<TDemoStep>& DemoSteps() {
    static const std::vector<TDemoStep> steps = {
        {[](TMainForm* f) { QueueClickAt(f->FindButton(u"Next")); }, nullptr},
        {[](TMainForm* f) { QueueClickAt(f->FindButton(u"Next")); }, nullptr},
        {[](TMainForm* f) {
             QueueClickAt(f->FindEdit(u"Company"));
             // The click may put the caret in the middle of the name; End makes the suffix an
             // addition.
             QueueKey(VK_END);
             QueueTyping(kDemoEditSuffix);
         },
         nullptr},
        {[](TMainForm* f) { QueueClickAt(f->FindButton(u"Post")); }, "customer.png"},
        {[](TMainForm* f) {
             // Every customer in a grid, with the active check boxes and logos.
             const TRect tab = f->GetPages()->TabRect(3);
             // A tab is an area of the page control and no control itself, so QueueClickAt cannot
             // aim at it. Tabs count from 0 in the order the form builds its pages.
             const TPoint p = f->GetPages()->ClientToScreen({(tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2});
             QueueMouseInput(WM_MOUSEMOVE, p);
             QueueMouseInput(WM_LBUTTONDOWN, p);
             QueueMouseInput(WM_LBUTTONUP, p);
         },
         "customer_list.png"},
        {[](TMainForm* f) {
             const TRect tab = f->GetPages()->TabRect(1);
             const TPoint p = f->GetPages()->ClientToScreen({(tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2});
             QueueMouseInput(WM_MOUSEMOVE, p);
             QueueMouseInput(WM_LBUTTONDOWN, p);
             QueueMouseInput(WM_LBUTTONUP, p);
         },
         nullptr},
        // The first order ships a month later: back to the month, one up.
        {[](TMainForm* f) {
             QueueClickAt(f->GetShipDatePicker());
             // The picker shows mm/dd/yyyy hh:nn, so the month is at most four parts left of the
             // click.
             for (int i = 0; i < 5; ++i) QueueKey(VK_LEFT);
             QueueKey(VK_UP);
         },
         "orders.png"},
        {[](TMainForm* f) {
             // The first order's items, edited in place through its picture.
             TkxCustomDBGrid* grid = f->GetOrdersGrid();
             // Field indexes start at 0 while the grid's column 0 is its indicator; row 0 holds
             // the titles. This holds while the columns follow the field order.
             const Integer col = f->GetData()->GetOrders()->FieldByName(u"Items")->GetIndex() + 1;
             const TRect cell = grid->CellRect(col, 1);
             const TPoint p = grid->ClientToScreen({(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
             QueueMouseInput(WM_MOUSEMOVE, p);
             QueueMouseInput(WM_LBUTTONDOWN, p);
             QueueMouseInput(WM_LBUTTONUP, p);
             QueueKey(VK_F2);
             QueueTyping(kDemoOrderItemsTyped);
             QueueKey(VK_RETURN);
         },
         "orders_edited.png"},
        {[](TMainForm* f) { QueueClickAt(f->FindButton(u"Save")); }, nullptr},
    };
    return steps;
}

} // namespace velmora

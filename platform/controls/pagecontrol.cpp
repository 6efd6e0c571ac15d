// TPageControl and TTabSheet: pages chosen by tabs.
#include "platform/controls/pagecontrol.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/comctlpaint.h"
#include "platform/controls/controlpaint.h"
#include "platform/controls/forms.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/keyboard.h"

#include <algorithm>

namespace velmora {

namespace {

// The tab row starts this far from the control's side.
constexpr Integer TabsIndent = 2;
// Room around a tab's caption.
constexpr Integer TabTextMargin = 6;
// The active tab stands out by this much.
constexpr Integer ActiveGrowth = 2;
// Pages sit this far inside the pane.
constexpr Integer PaneInset = 4;

} // namespace

// ---- TTabSheet

VELMORA_MESSAGES(TTabSheet) {
    m.On(CM_TEXTCHANGED, &TTabSheet::CMTextChanged);
}

// A page starts hidden and fills the area the page control leaves for it; SetActivePage is what
// brings it into view.
TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csOpaque};
    SetAlign(alClient);
    SetVisible(false);
}

// Leaves the page control first, so its list and active page never point at a destroyed sheet.
TTabSheet::~TTabSheet() {
    if (FPageControl) FPageControl->RemovePage(this);
}

// Leaves the old page control before the parent changes and joins the new one after, when the page
// is already its child. RemovePage clears FPageControl, so a move between two page controls still
// reaches InsertPage, while setting the same parent again does not insert the page twice.
void TTabSheet::SetParent(TWinControl* AParent) {
    // A page's parent is its page control, if it has one.
    if (FPageControl && AParent != FPageControl) FPageControl->RemovePage(this);
    TWinControl::SetParent(AParent);
    if (auto* pages = dynamic_cast<TPageControl*>(AParent); pages && FPageControl != pages) pages->InsertPage(this);
}

// Goes through SetParent so that parent and page control stay in step; null takes the page out of
// both.
void TTabSheet::SetPageControl(TPageControl* Value) {
    if (FPageControl == Value) return;
    SetParent(Value);
}

// FPageControl is set only while the page is in FPages, so the search finds it.
Integer TTabSheet::GetPageIndex() const {
    if (!FPageControl) return -1;
    const auto& pages = FPageControl->FPages;
    return Integer(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// Value is the index the page ends up at: in A, B, C, moving A to 2 first leaves B, C and then
// gives B, C, A. The active page is held by pointer, so moving pages does not change it.
void TTabSheet::SetPageIndex(Integer Value) {
    if (!FPageControl) return;
    auto& pages = FPageControl->FPages;
    Value = std::clamp(Value, 0, Integer(pages.size()) - 1);
    const Integer at = GetPageIndex();
    if (at == Value) return;
    pages.erase(pages.begin() + at);
    pages.insert(pages.begin() + Value, this);
    FPageControl->TabsChanged();
}

// Counts the visible tabs before this one: in A, B, C with B's tab hidden, C has tab index 1 but
// page index 2.
Integer TTabSheet::GetTabIndex() const {
    if (!FPageControl || !FTabVisible) return -1;
    Integer index = 0;
    for (TTabSheet* p : FPageControl->FPages) {
        if (p == this) return index;
        if (p->FTabVisible) ++index;
    }
    return -1;
}

// Affects the tab alone. An active page stays in view without its tab, and the page control's
// TabIndex is then -1.
void TTabSheet::SetTabVisible(bool Value) {
    if (FTabVisible == Value) return;
    FTabVisible = Value;
    if (FPageControl) FPageControl->TabsChanged();
}

// The caption sets the tab's width, which can move other tabs to another row and so change the
// area for pages.
void TTabSheet::CMTextChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (FPageControl) FPageControl->TabsChanged();
}

VELMORA_PUBLISHED(TTabSheet) {
    controlpublish::Common(r, alClient);
    controlpublish::Caption(r);
    // Not stored, since the order in which pages are inserted already gives it.
    r.Property(u"PageIndex", &TTabSheet::GetPageIndex, &TTabSheet::SetPageIndex).Stored(false);
    r.Property(u"TabVisible", &TTabSheet::GetTabVisible, &TTabSheet::SetTabVisible).Default(true);
}

// ---- TPageControl

VELMORA_MESSAGES(TPageControl) {
    m.On(CM_DIALOGKEY, &TPageControl::CMDialogKey);
    m.On(CM_FONTCHANGED, &TPageControl::CMFontChanged);
    m.On(CM_ENTER, &TPageControl::CMEnter);
    m.On(CM_EXIT, &TPageControl::CMExit);
}

TPageControl::TPageControl(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetColor(clBtnFace);
    SetParentColor(false);
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
}

// Cuts the pages' links back, so a sheet destroyed later does not call RemovePage on a page
// control that is gone.
TPageControl::~TPageControl() {
    for (TTabSheet* p : FPages) p->FPageControl = nullptr;
    FPages.clear();
    FActivePage = nullptr;
}

TTabSheet* TPageControl::GetPages(Integer Index) const {
    if (Index < 0 || Index >= GetPageCount()) throw EListError(Format(SListIndexError, {Index}));
    return FPages[Index];
}

// The page is linked before SetActivePage, which refuses a page whose FPageControl is not this
// one. It is hidden first, so only the active page shows.
void TPageControl::InsertPage(TTabSheet* Page) {
    FPages.push_back(Page);
    Page->FPageControl = this;
    Page->SetVisible(false);
    // The first page shows until another is chosen (a form file's
    // ActivePage is set after its pages are read).
    if (!FActivePage) SetActivePage(Page);
    TabsChanged();
}

// Removing the active page activates the next one with a visible tab, wrapping: in A, B, C,
// removing C shows A. Without such a page none is active. A page not in the list is ignored.
void TPageControl::RemovePage(TTabSheet* Page) {
    const auto it = std::find(FPages.begin(), FPages.end(), Page);
    if (it == FPages.end()) return;
    TTabSheet* next = nullptr;
    if (Page == FActivePage && !FComponentState.Contains(csDestroying)) {
        // Must be found while Page is still in the list, as the search starts from its index. The
        // search may come round to Page itself, which then means there is no other.
        next = FindNextPage(Page, true, true);
        if (next == Page) next = nullptr;
    }
    FPages.erase(std::find(FPages.begin(), FPages.end(), Page));
    Page->FPageControl = nullptr;
    if (Page == FActivePage) {
        // Cleared before the next page is activated, so SetActivePage does not treat the removed
        // page as the old one and move focus from it or hide it.
        FActivePage = nullptr;
        if (next) SetActivePage(next);
    }
    if (!FComponentState.Contains(csDestroying)) TabsChanged();
}

// Realigns as well as repaints, because a change in the number of tab rows moves the pages. Does
// nothing during destruction.
void TPageControl::TabsChanged() {
    if (FComponentState.Contains(csDestroying)) return;
    Realign();
    Invalidate();
}

// The change from code: no OnChanging and no OnChange. UserSelect wraps it for the user's choices.
void TPageControl::SetActivePage(TTabSheet* Value) {
    if (Value && Value->FPageControl != this) throw EInvalidOperation(u"The page is not one of this page control");
    if (Value == FActivePage) return;
    TTabSheet* old = FActivePage;
    TCustomForm* form = GetParentForm(this);
    // The focus leaves a page that goes out of sight first: a control that
    // refuses to let it go (raising on exit) keeps its page.
    if (form && old && old->ContainsControl(form->GetActiveControl())) {
        // Moving the focus can run exit handlers, so both the control and the new page are
        // watched.
        TControlGuard alive(this), page(Value);
        if (CanFocus())
            SetFocus();
        else
            form->SetActiveControl(nullptr);
        // The handlers may have freed the control, freed or moved the page, or activated another
        // page; in each case this change is dropped. A null Value has no page to check.
        if (!alive || (Value && (!page || Value->FPageControl != this)) || FActivePage != old) return;
    }
    // Set before the visibility changes, so code they run already sees the new active page. The
    // new page is shown before the old one is hidden, so the pane is not left bare between them.
    FActivePage = Value;
    if (Value) {
        Value->BringToFront();
        Value->SetVisible(true);
    }
    if (old) old->SetVisible(false);
    Realign();
    Invalidate();
}

Integer TPageControl::GetActivePageIndex() const { return FActivePage ? FActivePage->GetPageIndex() : -1; }

void TPageControl::SetActivePageIndex(Integer Value) {
    if (Value == -1) {
        SetActivePage(nullptr);
        return;
    }
    SetActivePage(GetPages(Value));
}

Integer TPageControl::GetTabIndex() const { return FActivePage ? FActivePage->GetTabIndex() : -1; }

// The counter moves on only at visible tabs: with A hidden and B, C visible, index 1 gives C. Null
// past the last.
TTabSheet* TPageControl::VisibleTab(Integer Index) {
    Integer i = 0;
    for (TTabSheet* p : FPages)
        if (p->FTabVisible && i++ == Index) return p;
    return nullptr;
}

void TPageControl::SetTabIndex(Integer Value) {
    if (Value == -1) {
        SetActivePage(nullptr);
        return;
    }
    // Only -1 means no page; any other negative value is reported as an error like one past the
    // last tab.
    TTabSheet* page = Value >= 0 ? VisibleTab(Value) : nullptr;
    if (!page) throw EListError(Format(SListIndexError, {Value}));
    SetActivePage(page);
}

void TPageControl::SetTabPosition(TTabPosition Value) {
    if (FTabPosition == Value) return;
    FTabPosition = Value;
    TabsChanged();
}

void TPageControl::SetMultiLine(bool Value) {
    if (FMultiLine == Value) return;
    FMultiLine = Value;
    TabsChanged();
}

// CurPage itself is the last candidate, so a page that alone has a visible tab is returned as its
// own successor.
TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) {
    if (FPages.empty()) return nullptr;
    const Integer count = GetPageCount();
    Integer start = CurPage ? CurPage->GetPageIndex() : -1;
    // Without a current page the start is chosen so that the first step lands on page 0 going
    // forward and on the last page going back. With three pages, forward starts at 2 and (2 + 1) %
    // 3 is 0.
    if (start < 0 || start >= count) start = GoForward ? count - 1 : 0;
    Integer i = start;
    for (Integer n = 0; n < count; ++n) {
        // Adding count before subtracting keeps the index from going negative: from 0 back in
        // three pages gives 2.
        i = GoForward ? (i + 1) % count : (i + count - 1) % count;
        TTabSheet* p = FPages[i];
        if (!CheckTabVisible || p->FTabVisible) return p;
    }
    return nullptr;
}

bool TPageControl::CanChange() {
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    return allow;
}

void TPageControl::Change() {
    if (OnChange) OnChange(this);
}

// Picking the page already active asks and fires nothing. The guards are needed because OnChanging
// and the focus change can run code that frees the control.
void TPageControl::UserSelect(TTabSheet* Page) {
    if (!Page || Page == FActivePage) return;
    TControlGuard alive(this), page(Page);
    if (!CanChange() || !alive) return;
    // The handler may have freed the page or taken it away.
    if (!page || Page->FPageControl != this) return;
    SetActivePage(Page);
    if (alive) Change();
}

// With no page to go to the search gives null, which UserSelect ignores.
void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
    TTabSheet* page = FindNextPage(FActivePage, GoForward, CheckTabVisible);
    UserSelect(page);
}

// Brings the page forward when it is asked to be shown, through SetActivePage and so without the
// change events.
void TPageControl::ShowControl(TControl* AControl) {
    if (auto* page = dynamic_cast<TTabSheet*>(AControl); page && page->FPageControl == this) SetActivePage(page);
    TCustomControl::ShowControl(AControl);
}

// Depends on the font and not on the tabs' captions, so all rows have the same height.
Integer TPageControl::TabHeight() { return MeasureCaption(GetFont(), String()).cy + TabTextMargin; }

// Worked out afresh on each call, so painting, hit testing and the page area agree. The result
// holds visible tabs only, so its index is the tab index. The first pass sets sides and rows; the
// second sets top and bottom, which for tabs at the bottom needs the total number of rows.
std::vector<TPageControl::TTabPlace> TPageControl::LayoutTabs() {
    std::vector<TTabPlace> tabs;
    const Integer height = TabHeight();
    const Integer right = GetWidth() - TabsIndent;
    Integer x = TabsIndent, row = 0;
    for (TTabSheet* p : FPages) {
        if (!p->FTabVisible) continue;
        const Integer w = MeasureCaption(GetFont(), p->GetCaption()).cx + 2 * TabTextMargin;
        // In a control 200 wide, tabs 80 wide take 2..82 and 82..162; a third would end at 242,
        // past 198, and starts row 1 at 2. A tab too wide for any row stays first on its row
        // instead of leaving an empty one before it.
        if (FMultiLine && x > TabsIndent && x + w > right) {
            x = TabsIndent;
            ++row;
        }
        tabs.push_back({p, TRect{x, 0, x + w, height}, row});
        x += w;
    }
    const Integer rows = tabs.empty() ? 0 : tabs.back().Row + 1;
    // Rows run from the outer edge towards the pane.
    for (TTabPlace& t : tabs) {
        // With tabs 19 high along the top, row 0 starts at 2 and row 1 at 21. The first 2 pixels
        // are left for the active tab to grow into.
        const Integer top = FTabPosition == tpTop ? ActiveGrowth + t.Row * height
                                                  : GetHeight() - ActiveGrowth - (rows - t.Row) * height;
        t.Rect.Top = top;
        t.Rect.Bottom = top + height;
    }
    return tabs;
}

Integer TPageControl::GetRowCount() {
    const auto tabs = LayoutTabs();
    // Rows only grow along the list, so the last tab has the highest.
    return tabs.empty() ? 0 : tabs.back().Row + 1;
}

TRect TPageControl::TabRect(Integer Index) {
    const auto tabs = LayoutTabs();
    if (Index < 0 || Index >= Integer(tabs.size())) return {};
    return tabs[Index].Rect;
}

// Tests the plain tab places, without the active tab's growth.
Integer TPageControl::IndexOfTabAt(Integer X, Integer Y) {
    const auto tabs = LayoutTabs();
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].Rect.Contains({X, Y})) return Integer(i);
    return -1;
}

// For a control of 289 by 193 with one row of tabs 19 high on top, the tabs take 21, the pane is
// 0,21,289,193 and the pages get 4,25,285,189.
TRect TPageControl::GetDisplayRect() {
    TRect pane{0, 0, GetWidth(), GetHeight()};
    const Integer rows = GetRowCount();
    if (rows > 0) {
        const Integer tabs = ActiveGrowth + rows * TabHeight();
        if (FTabPosition == tpTop)
            pane.Top = std::min(pane.Bottom, tabs);
        else
            pane.Bottom = std::max(pane.Top, pane.Bottom - tabs);
    }
    TRect r = InflatedRect(pane, -PaneInset, -PaneInset);
    // The inset can turn a very small pane inside out; this makes it empty instead.
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

// Replaces the incoming rectangle, so aligned pages fill the area inside the pane and keep off the
// tabs.
void TPageControl::AdjustClientRect(TRect& Rect) {
    Rect = GetDisplayRect();
    TCustomControl::AdjustClientRect(Rect);
}

// The inherited call and the page change can both run handlers that free the control, hence the
// checks after each.
void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (!alive || Button != mbLeft) return;
    const Integer index = IndexOfTabAt(X, Y);
    if (index < 0) return;
    UserSelect(VisibleTab(index));
    if (alive && CanFocus() && !Focused()) SetFocus();
}

void TPageControl::CMDialogKey(TCMDialogKey& Message) {
    // A negative key state means the key is down. Alt must be up, so Ctrl+Alt+Tab passes through
    // to the inherited handling.
    if (Message.CharCode() == VK_TAB && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
        TCustomForm* form = GetParentForm(this);
        TWinControl* active = form ? form->GetActiveControl() : nullptr;
        if (active && ContainsControl(active)) {
            SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
            // The key counts as handled even when OnChanging refuses the change.
            Message.Result = 1;
            return;
        }
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

// The font sets the size of every tab, and with it the space left for pages.
void TPageControl::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    TabsChanged();
}

// The active tab shows a focus rectangle, so gaining focus needs a repaint; CMExit does the same
// for losing it.
void TPageControl::CMEnter(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    Invalidate();
}

void TPageControl::CMExit(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    Invalidate();
}

void TPageControl::SetOwnerDraw(bool Value) {
    if (FOwnerDraw == Value) return;
    FOwnerDraw = Value;
    // The tabs keep their places whoever draws them, so a repaint is enough.
    Invalidate();
}

// Paints the background, the pane, the inactive tabs and then the active tab, which has to be last
// because it overlaps its neighbours and the pane's edge.
void TPageControl::Paint() {
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    HDC dc = canvas->GetHandle();
    const TControlLook look = CurrentLook();
    TCustomStyleServices* styles = StyleServices();
    canvas->GetBrush()->SetStyle(bsSolid);
    // The parent's colour goes behind the tabs, so the free part of their row blends into the
    // parent.
    canvas->GetBrush()->SetColor(LookColor(GetParent() ? GetParent()->GetColor() : GetColor()));
    canvas->FillRect(GetClientRect());

    const bool top = FTabPosition == tpTop;
    const TRect display = GetDisplayRect();
    // Undoes the inset of GetDisplayRect to get the pane back.
    const TRect pane = InflatedRect(display, PaneInset, PaneInset);
    if (look == TControlLook::Classic) {
        TRect r = pane;
        DrawEdge(dc, r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
    } else {
        styles->DrawElement(dc, styles->GetElementDetails(ttPane), pane);
    }

    const auto tabs = LayoutTabs();
    const UINT flags = UINT(DrawTextBiDiModeFlags(Integer(DT_CENTER | DT_SINGLELINE | DT_VCENTER)));
    auto paintTab = [&](const TTabPlace& t, bool active) {
        TRect r = t.Rect;
        if (active) {
            // A top tab at 82,2,162,21 becomes 80,0,164,22: two wider on each side, up to the
            // control's edge, and one pixel over the pane to cover its edge line.
            r = InflatedRect(r, ActiveGrowth, 0);
            // Grows out and joins the pane.
            if (top) {
                r.Top -= ActiveGrowth;
                r.Bottom += 1;
            } else {
                r.Bottom += ActiveGrowth;
                r.Top -= 1;
            }
        }
        if (FOwnerDraw && OnDrawTab) {
            OnDrawTab(this, t.Page->GetTabIndex(), r, active);
            return;
        }
        const bool enabled = GetEnabled();
        TColor color;
        if (look == TControlLook::Classic) {
            canvas->GetBrush()->SetColor(GetColor());
            canvas->FillRect(r);
            TRect edge = r;
            // The side towards the pane gets no edge, so the tab opens into it.
            DrawEdge(dc, edge, EDGE_RAISED, (top ? BF_LEFT | BF_TOP | BF_RIGHT : BF_LEFT | BF_BOTTOM | BF_RIGHT) | BF_SOFT);
            color = GetFont()->GetColor();
        } else {
            const TThemedTab element = !enabled ? ttTabItemDisabled : active ? ttTabItemSelected : ttTabItemNormal;
            const TThemedElementDetails details = styles->GetElementDetails(element);
            styles->DrawElement(dc, details, r);
            color = CaptionColor(GetFont(), active ? sfTabTextActiveNormal : sfTabTextInactiveNormal);
            TColor c;
            // A custom style's own text colour for the element, if it has one, replaces the
            // general caption colour.
            if (look == TControlLook::Custom && styles->GetElementColor(details, ecTextColor, c)) color = c;
        }
        // Based on the place before growth, so the caption only shifts one pixel away from the
        // pane when its tab becomes active.
        TRect text = t.Rect;
        if (active) text = MovedRect(text, 0, top ? -1 : 1);
        if (!enabled && look == TControlLook::Classic)
            DrawDisabledText(canvas, t.Page->GetCaption(), text, flags);
        else
            DrawControlText(canvas, t.Page->GetCaption(), text, flags, enabled ? color : LookColor(clGrayText));
        if (active && Focused()) {
            TRect focus = InflatedRect(t.Rect, -3, -3);
            // The focus rectangle's pattern depends on the DC's text and background colours, which
            // drawing the caption may have changed.
            SetTextColor(dc, ColorToRGB(clBtnText));
            SetBkColor(dc, ColorToRGB(clBtnFace));
            DrawFocusRect(dc, &focus);
        }
    };
    const TTabPlace* activeTab = nullptr;
    for (const TTabPlace& t : tabs) {
        if (t.Page == FActivePage)
            activeTab = &t;
        else
            paintTab(t, false);
    }
    // Null when no page is active or the active page's tab is hidden.
    if (activeTab) paintTab(*activeTab, true);
}

VELMORA_PUBLISHED(TPageControl) {
    controlpublish::Common(r);
    controlpublish::Windowed(r, true);
    r.Property(u"ActivePage", &TPageControl::GetActivePage, &TPageControl::SetActivePage);
    r.Property(u"MultiLine", &TPageControl::GetMultiLine, &TPageControl::SetMultiLine).Default(false);
    r.Property(u"OwnerDraw", &TPageControl::GetOwnerDraw, &TPageControl::SetOwnerDraw).Default(false);
    // Not stored, as ActivePage already records the choice.
    r.Property(u"TabIndex", &TPageControl::GetTabIndex, &TPageControl::SetTabIndex).Default(-1).Stored(false);
    r.Property(u"TabPosition", &TPageControl::GetTabPosition, &TPageControl::SetTabPosition).Default(tpTop);
    r.Event(u"OnChange", &TPageControl::OnChange);
    r.Event(u"OnChanging", &TPageControl::OnChanging);
    r.Event(u"OnDrawTab", &TPageControl::OnDrawTab);
}

VELMORA_INITIALIZATION(pagecontrol, 400) {
    RegisterClasses({TPageControl::StaticClass(), TTabSheet::StaticClass()});
}

} // namespace velmora

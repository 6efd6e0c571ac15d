// TPageControl and TTabSheet: pages stacked in one place, one shown at a
// time, chosen by the row of tabs along the top or bottom edge. A tab sheet
// joins a page control by having it as parent (or PageControl); only the
// active page is visible. A user changing the page (a click on a tab,
// Ctrl+Tab and Ctrl+Shift+Tab) asks OnChanging first, which may refuse, and
// fires OnChange after; a change from code fires neither.
#pragma once

#include "platform/controls/controlpublish.h"
#include "platform/controls/customcontrol.h"

#include <functional>
#include <vector>

namespace velmora {

class TPageControl;

VELMORA_ENUM(TTabPosition, tpTop, tpBottom);

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;
// An owner-drawn tab: the visible tab's index, where it shows (client
// coordinates, the active tab grown as it shows) and whether it is active.
// The handler paints on the control's canvas.
using TDrawTabEvent = std::function<void(TObject* Control, Integer TabIndex, const TRect& Rect, bool Active)>;

class TTabSheet : public TWinControl {
    VELMORA_CLASS_PUBLISHED(TTabSheet, TWinControl)
    VELMORA_MESSAGE_MAP(TTabSheet)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;

    void SetParent(TWinControl* AParent) override;

    TPageControl* GetPageControl() const { return FPageControl; }
    void SetPageControl(TPageControl* Value);
    // Its place among the page control's pages; -1 outside one. Setting
    // moves it (clamped to the pages).
    Integer GetPageIndex() const;
    void SetPageIndex(Integer Value);
    // Its place among the visible tabs; -1 when its tab is hidden.
    Integer GetTabIndex() const;
    bool GetTabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Value);

protected:
    void CMTextChanged(TMessage& Message);

private:
    friend class TPageControl;
    TPageControl* FPageControl = nullptr;
    bool FTabVisible = true;
};

class TPageControl : public TCustomControl {
    VELMORA_CLASS_PUBLISHED(TPageControl, TCustomControl)
    VELMORA_MESSAGE_MAP(TPageControl)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;

    Integer GetPageCount() const { return Integer(FPages.size()); }
    // EListError outside 0..PageCount-1.
    TTabSheet* GetPages(Integer Index) const;
    TTabSheet* GetActivePage() const { return FActivePage; }
    // Shows the page (null: none); EInvalidOperation for a page of another
    // control.
    void SetActivePage(TTabSheet* Value);
    Integer GetActivePageIndex() const;
    // -1 shows no page; EListError outside -1..PageCount-1.
    void SetActivePageIndex(Integer Value);
    // The active page's place among the visible tabs (-1: none).
    Integer GetTabIndex() const;
    // Activates the page of that visible tab; EListError outside the tabs.
    void SetTabIndex(Integer Value);
    TTabPosition GetTabPosition() const { return FTabPosition; }
    void SetTabPosition(TTabPosition Value);
    // Tabs that do not fit on one row go onto more rows.
    bool GetMultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value);
    // With OwnerDraw and an OnDrawTab handler the handler paints every tab
    // (background and caption); the pane stays the control's.
    bool GetOwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool Value);

    // The page after (or before) CurPage, wrapping; with CheckTabVisible only
    // pages whose tabs show. Null when there is none.
    TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible);
    // The user's move to the next (previous) page: OnChanging may refuse it.
    void SelectNextPage(bool GoForward, bool CheckTabVisible = true);
    // Where the visible tab Index shows, in client coordinates (empty for
    // one outside the tabs).
    TRect TabRect(Integer Index);
    // The visible tab at a client point; -1 when none is.
    Integer IndexOfTabAt(Integer X, Integer Y);
    // The area pages take.
    TRect GetDisplayRect();
    Integer GetRowCount();

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;
    TDrawTabEvent OnDrawTab;

protected:
    virtual bool CanChange();
    virtual void Change();
    void AdjustClientRect(TRect& Rect) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void ShowControl(TControl* AControl) override;
    void CMDialogKey(TCMDialogKey& Message);
    void CMFontChanged(TMessage& Message);
    void CMEnter(TMessage& Message);
    void CMExit(TMessage& Message);

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* Page);
    void RemovePage(TTabSheet* Page);
    void TabsChanged();
    // The user's choice of a page: OnChanging, the change, OnChange.
    void UserSelect(TTabSheet* Page);
    struct TTabPlace {
        TTabSheet* Page;
        TRect Rect;
        Integer Row;
    };
    std::vector<TTabPlace> LayoutTabs();
    Integer TabHeight();
    TTabSheet* VisibleTab(Integer Index);

    std::vector<TTabSheet*> FPages;
    TTabSheet* FActivePage = nullptr;
    TTabPosition FTabPosition = tpTop;
    bool FMultiLine = false;
    bool FOwnerDraw = false;
};

} // namespace velmora

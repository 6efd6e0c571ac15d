// TWinControl: a control with a window of its own. It holds child controls
// (graphic ones it paints and routes the mouse to, windowed ones with their
// own windows), aligns them, takes the keyboard focus in tab order, and turns
// key messages into KeyDown/KeyPress/KeyUp.
//
// The window is made when the control first shows inside a form (or when
// Handle is asked for) from CreateParams, and destroyed with its control or
// by DestroyHandle; RecreateWnd makes it again, keeping bounds, text, the
// children and the focus. Messages the control's classes do not handle go to
// the window class's own procedure (the system class a control subclasses,
// else DefWindowProc).
//
// Focus: when a window takes the focus, the form moves its focused control
// there: CM_EXIT to each control left (innermost first), then CM_ENTER to
// each control entered (outermost first); their DoExit/DoEnter fire OnExit
// and OnEnter. An exception from CM_EXIT refuses the move: the focus stays
// (or goes back) where it was and the exception passes on.
#pragma once

#include "platform/controls/control.h"
#include "platform/graphics/drawtools.h"

#include <vector>

namespace velmora {

class TCustomForm;
class TStyleHook;

using TTabOrder = SmallInt;

// Whether controls take the newer look: a single border becomes the sunken
// client edge on a control with Ctl3D. On unless a program turns it off.
extern bool NewStyleControls;

class TWinControl : public TControl {
    VELMORA_CLASS_PUBLISHED(TWinControl, TControl)
    VELMORA_MESSAGE_MAP(TWinControl)
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // ---- the window
    // Makes the window when there is none (EInvalidOperation when a child
    // control has no parent window).
    HWND GetHandle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded() { GetHandle(); }
    // A window outside the class library that holds this control.
    HWND GetParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND Value);
    // Destroys and makes the window again (nothing without a window).
    void RecreateWnd();
    // Whether the window is shown (the control and its parents visible).
    bool GetShowing() const { return FShowing; }
    // Whether a control dragged to dock (DragKind dkDock) may be dropped
    // into this one.
    bool GetDockSite() const { return FDockSite; }
    void SetDockSite(bool Value) { FDockSite = Value; }
    // The device context of the client area for drawing outside WM_PAINT.
    HDC GetDeviceContext(HWND& WindowHandle) override;

    // ---- children
    Integer GetControlCount() const { return Integer(FControls.size() + FWinControls.size()); }
    // Graphic controls first, then windowed ones, each in z-order (bottom
    // first). EListError outside 0..ControlCount-1.
    TControl* GetControls(Integer Index) const;
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    // Whether AControl is this control or one inside it.
    bool ContainsControl(const TControl* AControl) const;
    // The topmost visible child under a client point (enabled only unless
    // AllowDisabled; windowed children too with AllowWinControls, AllLevels
    // then looking inside the windowed child found).
    TControl* ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls = false, bool AllLevels = false);
    // Sends the message to every child until one answers non-zero.
    void Broadcast(TMessage& Message);
    // Sends Msg (wParam 0, lParam 0) to every child.
    void NotifyControls(UINT Msg);
    // Makes a child seen (a page control turns to the page holding it); the
    // base passes the request to its own parent.
    virtual void ShowControl(TControl* AControl);
    // Moves a child to the top (or bottom) of its siblings of its kind.
    void SetChildZOrder(TControl* AControl, bool TopMost);

    // ---- alignment
    TPadding* GetPadding() const { return FPadding.get(); }
    void SetPadding(TPadding* Value) { FPadding->Assign(Value); }
    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();
    bool AlignDisabled() const { return FAlignLevel != 0; }
    void Realign() { AlignControl(nullptr); }
    // Places the aligned and anchored children (needs the window).
    void AlignControl(TControl* AControl);
    TAlignInsertBeforeEvent OnAlignInsertBefore;
    TAlignPositionEvent OnAlignPosition;

    // ---- focus and tab order
    // Visible and enabled up to its form.
    virtual bool CanFocus();
    // The window has the keyboard focus.
    virtual bool Focused();
    // Makes this control the form's active control and focuses it
    // (EInvalidOperation when it cannot take the focus or has no form).
    virtual void SetFocus();
    TTabOrder GetTabOrder() const;
    // Moves the control in its parent's tab order (clamped to it).
    void SetTabOrder(TTabOrder Value);
    bool GetTabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    // The windowed controls inside this one in tab order, depth first.
    void GetTabOrderList(std::vector<TWinControl*>& List);
    // The control after (or before) CurControl in tab order that can take
    // the focus, wrapping; CheckTabStop skips those without TabStop,
    // CheckParent those whose parent is not this control.
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);
    // Focuses the control FindNextControl answers.
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

    // ---- painting
    void Invalidate() override;
    void Update() override;
    void Repaint() override;
    // Paints the control and its windowed children into DC at (X, Y), with
    // csPaintCopy set while it does.
    void PaintTo(HDC DC, Integer X, Integer Y);
    bool GetDoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value);
    bool GetParentDoubleBuffered() const { return FParentDoubleBuffered; }
    void SetParentDoubleBuffered(bool Value);
    // Whether the parent's background shows through (csParentBackground).
    bool GetParentBackground() const { return FControlStyle.Contains(csParentBackground); }
    void SetParentBackground(bool Value);
    TBrush* GetBrush() const { return FBrush.get(); }

    // ---- 3D look: Ctl3D follows the parent while ParentCtl3D holds; a
    // change is CM_CTL3DCHANGED to the control and CM_PARENTCTL3DCHANGED to
    // its children.
    bool GetCtl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    bool GetParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool Value);
    // Stored only while it is the control's own, not its parent's.
    bool IsCtl3DStored() const { return !FParentCtl3D; }

    // ---- bevels, drawn between the border and the client area (which
    // they take room from) while BevelKind is not bkNone
    TBevelEdges GetBevelEdges() const { return FBevelEdges; }
    void SetBevelEdges(TBevelEdges Value);
    TBevelCut GetBevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut GetBevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    TBevelKind GetBevelKind() const { return FBevelKind; }
    void SetBevelKind(TBevelKind Value);
    // At least 1 (EInvalidOperation otherwise).
    TBevelWidth GetBevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(TBevelWidth Value);
    // The room the bevels take on each side (left, top, right, bottom).
    TRect BevelMargins() const;
    // Paints the bevels in the non-client area (after the frame).
    void PaintBevels();

    // ---- input method
    TImeMode GetImeMode() const { return FImeMode; }
    void SetImeMode(TImeMode Value) { FImeMode = Value; }
    const TImeName& GetImeName() const { return FImeName; }
    void SetImeName(const TImeName& Value) { FImeName = Value; }

    // Mirrors the children left to right (alLeft and alRight swap), and
    // with AllLevels theirs as well.
    virtual void FlipChildren(bool AllLevels);

    // ---- geometry
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    TRect GetClientRect() override;
    TPoint GetClientOrigin() override;
    void ScaleForPPI(Integer NewPPI) override;

    // ---- streaming
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, Integer Order) override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

protected:
    virtual void CreateParams(TCreateParams& Params);
    // The window style of a single border: the sunken client edge for a
    // control with Ctl3D under new-style controls, else a line.
    void AddSingleBorder(TCreateParams& Params) const;
    // Mirrors the direct children (FlipChildren's work on one level).
    virtual void DoFlipChildren();
    // Makes the control a subclass of a system window class ("EDIT" ...).
    void CreateSubClass(TCreateParams& Params, const String& ControlClassName);
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& Params);
    virtual void DestroyWnd();
    virtual void DestroyWindowHandle();
    void CreateHandle();
    void DestroyHandle();
    // Bounds read back from the window.
    void UpdateBounds();
    // Shows or hides the window as the control's and its parents' state asks.
    void UpdateControlState();
    void UpdateShowing();
    // The form moves its focus away from this control (and its children
    // when Removing).
    void RemoveFocus(bool Removing);

    void WndProc(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    // The window procedure: every message of the window comes here.
    void MainWndProc(TMessage& Message);
    // The hook the active custom style has for this control's class, made
    // on first use; null under the system style or without one.
    TStyleHook* GetStyleHook();
    // The parts Hook overrides painted by it; true when it took the message.
    bool HookPaints(TStyleHook* Hook, TMessage& Message);

    virtual void DoEnter();
    virtual void DoExit();
    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyPress(Char& Key);
    virtual void KeyUp(Word& Key, TShiftState Shift);
    // True when the key was taken (by the form's preview or KeyDown...).
    bool DoKeyDown(TWMKey& Message);
    bool DoKeyPress(TWMKey& Message);
    bool DoKeyUp(TWMKey& Message);

    virtual void PaintWindow(HDC DC);
    void PaintHandler(TWMPaint& Message);
    void PaintControls(HDC DC, TControl* First);
    // Routes a mouse message to the graphic child under it (or holding the
    // capture); true when one took it.
    bool IsControlMouseMsg(TWMMouse& Message);

    virtual void AlignControls(TControl* AControl, TRect& Rect);
    // The client area less the padding: where children are aligned.
    virtual void AdjustClientRect(TRect& Rect);
    virtual bool CustomAlignInsertBefore(TControl* C1, TControl* C2);
    virtual void CustomAlignPosition(TControl* Control, Integer& NewLeft, Integer& NewTop, Integer& NewWidth,
                                     Integer& NewHeight, TRect& AlignRect, const TAlignInfo& AlignInfo);
    virtual void ControlsAligned() {}
    void ChangeScale(Integer M, Integer D, bool IsDpiChange) override;
    void ReadState(TReader* Reader) override;
    void Loaded() override;
    void BeforeDestruction() override;

    // Message handlers.
    void WMPaint(TWMPaint& Message);
    void WMEraseBkgnd(TWMEraseBkgnd& Message);
    void WMWindowPosChanged(TWMWindowPosChanged& Message);
    void WMSize(TWMSize& Message);
    void WMMove(TWMMove& Message);
    void WMNCDestroy(TWMNCDestroy& Message);
    void WMKillFocus(TWMKillFocus& Message);
    void WMKeyDown(TWMKeyDown& Message);
    void WMSysKeyDown(TWMSysKeyDown& Message);
    void WMKeyUp(TWMKeyUp& Message);
    void WMSysKeyUp(TWMSysKeyUp& Message);
    void WMChar(TWMChar& Message);
    void WMSetCursor(TWMSetCursor& Message);
    void WMMouseLeave(TMessage& Message);
    void CNKeyDown(TWMKeyDown& Message);
    void CNKeyUp(TWMKeyUp& Message);
    void CNChar(TWMChar& Message);
    void CNSysKeyDown(TWMKeyDown& Message);
    void CNSysChar(TWMChar& Message);
    void CMEnter(TCMEnter& Message);
    void CMExit(TCMExit& Message);
    void CMChildKey(TCMChildKey& Message);
    void CMDialogKey(TCMDialogKey& Message);
    void CMDialogChar(TCMDialogChar& Message);
    void CMFocusChanged(TCMFocusChanged& Message);
    void CMVisibleChanged(TMessage& Message);
    void CMEnabledChanged(TMessage& Message);
    void CMShowingChanged(TMessage& Message);
    void CMColorChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMShowHintChanged(TMessage& Message);
    void CMBiDiModeChanged(TMessage& Message);
    void CMRecreateWnd(TMessage& Message);
    void CMInvalidate(TMessage& Message);
    void CMCursorChanged(TMessage& Message);
    void CMDoubleBufferedChanged(TMessage& Message);
    void CMParentDoubleBufferedChanged(TMessage& Message);
    void CMCtl3DChanged(TMessage& Message);
    void CMParentCtl3DChanged(TMessage& Message);
    void WMNCCalcSize(TMessage& Message);
    void WMNCPaint(TMessage& Message);
    void WMGesture(TMessage& Message);
    void WMHelp(TMessage& Message);

    HWND FHandle = nullptr;
    TFNWndProc FDefWndProc = nullptr;

private:
    friend class TControl;
    friend class TCustomForm;

    // The class procedure of every control window: it hands the window to
    // the control being created (subclassing it to the control's procedure).
    static LRESULT InitWndProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
    void ReleaseWindowAndChildren();
    void Insert(TControl* AControl);
    void Remove(TControl* AControl);
    void UpdateTabOrder(TTabOrder Value);
    void FixupTabList();
    void AlignControlNow(TControl* AControl);
    void DoPosition(TControl* Control, TAlign Align, const TAlignInfo& Info, TRect& Rect);
    void DoAlign(TControl* AControl, TAlign Align, TRect& Rect);
    bool AlignWork();
    void UpdateMouseControl(TControl* Control);
    HWND PrecedingWindow(TWinControl* Control);
    void PaddingChanged(TObject* Sender);

    std::vector<TControl*> FControls;    // graphic children
    std::vector<TWinControl*> FWinControls;
    std::vector<TWinControl*> FTabList;
    std::unique_ptr<TPadding> FPadding;
    std::unique_ptr<TBrush> FBrush;
    TFNWndProc FObjectInstance = nullptr;
    HWND FParentWindow = nullptr;
    Integer FAlignLevel = 0;
    TTabOrder FTabOrder = -1;
    bool FTabStop = false;
    bool FShowing = false;
    bool FDoubleBuffered = false;
    bool FParentDoubleBuffered = true;
    bool FMouseTracking = false;
    bool FCtl3D = true;
    bool FDockSite = false;
    bool FParentCtl3D = true;
    TBevelEdges FBevelEdges{beLeft, beTop, beRight, beBottom};
    TBevelCut FBevelInner = bvRaised;
    TBevelCut FBevelOuter = bvLowered;
    TBevelKind FBevelKind = bkNone;
    TBevelWidth FBevelWidth = 1;
    TImeMode FImeMode = imDontCare;
    TImeName FImeName;
    std::unique_ptr<TStyleHook> FStyleHook;
};

// The control whose window this is, or null.
TWinControl* FindControl(HWND Handle);

} // namespace velmora

// TControl: the base of every visual component. It has bounds inside its
// parent, alignment and anchors, size constraints, visibility and enabled
// state, colour and font (each inherited from the parent while ParentColor or
// ParentFont holds), a caption, a hint, a cursor and a bidirectional mode; it
// takes messages through Perform and its WindowProc (see controls_messages.h)
// and turns mouse messages into click, double-click and mouse events.
//
// A control is owned as any component (its owner frees it) and shown inside
// its Parent, a windowed control that lists it among its Controls. Freeing a
// control takes it out of its parent. A control may be freed by its own event
// handler: what runs after the handler checks that the control still exists
// (TControlGuard).
#pragma once

#include "platform/controls/controls_messages.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/margins.h"
#include "platform/controls/sizeconstraints.h"
#include "platform/graphics/drawtools.h"

#include <memory>

namespace velmora {

class TBasicAction;
class TControlActionLink;
class TPopupMenu;
class TReader;
class TTouchManager;
class TDragImageList;

class TControl : public TComponent {
    VELMORA_CLASS_PUBLISHED(TControl, TComponent)
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // ---- messages
    static const TMessageTable& MessageTable();
    virtual const TMessageTable& GetMessageTable() const { return MessageTable(); }
    // Sends a message through WindowProc; answers its Result.
    LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    // The procedure Perform and the window call: WndProc unless replaced
    // (subclassing keeps the old one and calls it).
    TWndMethod GetWindowProc();
    void SetWindowProc(TWndMethod Value) { FWindowProc = std::move(Value); }
    // The class's handler for the message, else DefaultHandler.
    virtual void Dispatch(TMessage& Message);
    // The handling of messages no handler takes: the control's text.
    virtual void DefaultHandler(TMessage& Message);
    // Dispatch starting at an ancestor's table (VELMORA_INHERITED_MESSAGE).
    void DispatchFrom(const TMessageTable& Table, TMessage& Message);

    // ---- parent and position
    TWinControl* GetParent() const { return FParent; }
    // Moves the control under another windowed control (null: none). A
    // control cannot be its own parent or be put inside one of its own
    // children (EInvalidOperation).
    virtual void SetParent(TWinControl* AParent);
    Integer GetLeft() const { return FLeft; }
    void SetLeft(Integer Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    Integer GetTop() const { return FTop; }
    void SetTop(Integer Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    // The new bounds pass the resize events and the constraints first.
    virtual void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
    TRect GetBoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
    // The client area in the control's own coordinates.
    virtual TRect GetClientRect();
    Integer GetClientWidth() { return GetClientRect().Right; }
    virtual void SetClientWidth(Integer Value);
    Integer GetClientHeight() { return GetClientRect().Bottom; }
    virtual void SetClientHeight(Integer Value);
    // Screen position of the client area's top-left corner.
    virtual TPoint GetClientOrigin();
    TPoint ClientToScreen(TPoint Point);
    TPoint ScreenToClient(TPoint Point);
    // Between this control's client coordinates and an ancestor's (the
    // parent when null); EInvalidOperation when AParent is not an ancestor.
    TPoint ClientToParent(TPoint Point, TWinControl* AParent = nullptr);
    TPoint ParentToClient(TPoint Point, TWinControl* AParent = nullptr);

    // ---- alignment
    TAlign GetAlign() const { return FAlign; }
    void SetAlign(TAlign Value);
    TAnchors GetAnchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);
    bool GetAlignWithMargins() const { return FAlignWithMargins; }
    void SetAlignWithMargins(bool Value);
    TMargins* GetMargins() const { return FMargins.get(); }
    void SetMargins(TMargins* Value) { FMargins->Assign(Value); }
    TSizeConstraints* GetConstraints() const { return FConstraints.get(); }
    void SetConstraints(TSizeConstraints* Value) { FConstraints->Assign(Value); }
    bool GetAutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool Value);
    // Asks the parent to place its aligned controls again.
    virtual void RequestAlign();
    virtual void AdjustSize();

    // ---- state
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    void Show();
    void Hide() { SetVisible(false); }
    virtual bool GetEnabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);
    TControlState GetControlState() const { return FControlState; }
    void SetControlState(TControlState Value) { FControlState = Value; }
    TControlStyle GetControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }

    // ---- appearance
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    bool GetParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    bool GetParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TCursor GetCursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    TBiDiMode GetBiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode Value);
    bool GetParentBiDiMode() const { return FParentBiDiMode; }
    // BiDiMode is stored only while it is the control's own, not its parent's
    // (public, for the publishing groups of every face class).
    bool IsBiDiModeStored() const { return !FParentBiDiMode; }
    void SetParentBiDiMode(bool Value);

    // Right-to-left helpers: true only on a Middle-East system (see
    // IsMiddleEastLocale) with the matching bidirectional mode.
    bool IsRightToLeft();
    virtual bool UseRightToLeftAlignment();
    virtual bool UseRightToLeftReading();
    virtual bool UseRightToLeftScrollBar();
    // DrawText flags with DT_RIGHT/DT_LEFT swapped for right-to-left
    // alignment and DT_RTLREADING added for right-to-left reading.
    Integer DrawTextBiDiModeFlags(Integer Flags);
    Integer DrawTextBiDiModeFlagsReadingOnly();

    // ---- text
    String GetText();
    void SetText(const String& Value);
    String GetCaption() { return GetText(); }
    void SetCaption(const String& Value) { SetText(Value); }
    Integer GetTextLen();
    // Copies at most BufSize-1 characters and a terminating zero.
    Integer GetTextBuf(Char* Buffer, Integer BufSize);
    void SetTextBuf(const Char* Buffer);

    // ---- hints and menus
    const String& GetHint() const { return FHint; }
    void SetHint(const String& Value) { FHint = Value; }
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool GetParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value);
    // The menu the control opens on WM_CONTEXTMENU (a right click or the
    // menu key) unless OnContextPopup handles it.
    TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);

    // ---- custom styles: the parts the active custom style paints
    TStyleElements GetStyleElements() const { return FStyleElements; }
    void SetStyleElements(TStyleElements Value);

    // ---- help: F1 on a control asks the application for the help of the
    // nearest control, itself or up its parents, that has some (a context
    // or a keyword, as its HelpType says).
    THelpContext GetHelpContext() const { return FHelpContext; }
    // Also makes HelpType htContext.
    void SetHelpContext(THelpContext Value);
    const String& GetHelpKeyword() const { return FHelpKeyword; }
    // Also makes HelpType htKeyword.
    void SetHelpKeyword(const String& Value);
    THelpType GetHelpType() const { return FHelpType; }
    void SetHelpType(THelpType Value) { FHelpType = Value; }
    // Whether the control has help of its HelpType to offer.
    bool HasHelp() const;

    // ---- touch
    TTouchManager* GetTouch() const { return FTouch.get(); }
    void SetTouch(TTouchManager* Value);
    TGestureEvent OnGesture;

    // ---- drag and drop (see dragdrop.h)
    TDragMode GetDragMode() const { return FDragMode; }
    // Virtual: a control whose window detects drags itself follows the mode.
    virtual void SetDragMode(TDragMode Value) { FDragMode = Value; }
    TDragKind GetDragKind() const { return FDragKind; }
    void SetDragKind(TDragKind Value) { FDragKind = Value; }
    TCursor GetDragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor Value) { FDragCursor = Value; }
    // Starts dragging this control: at once, or once the mouse has moved
    // Threshold pixels (-1: the system's drag distance) with the button down.
    void BeginDrag(bool Immediate, Integer Threshold = -1);
    // Ends this control's drag: dropped where it is, or cancelled.
    void EndDrag(bool Drop);
    bool Dragging() const;
    // The images shown while this control is dragged; none by default.
    virtual TDragImageList* GetDragImages() { return nullptr; }
    // The drag of this control starts; the default fires OnStartDrag, which
    // may give the drag object.
    virtual void DoStartDrag(TDragObject*& DragObject);
    // The drag of this control ended on Target (null: refused or cancelled).
    virtual void DoEndDrag(TObject* Target, Integer X, Integer Y);
    // A drag to dock this control starts; the default fires OnStartDock,
    // which may give the dock object.
    virtual void DoStartDock(TDragDockObject*& DragObject);
    // The control was docked in (or floated to) Target, or its dock drag was
    // cancelled (Target null); fires OnEndDock.
    virtual void DoEndDock(TObject* Target, Integer X, Integer Y);
    // Something was dropped on this control; the default fires OnDragDrop.
    virtual void DragDrop(TObject* Source, Integer X, Integer Y);
    // ---- floating and docking (see dockform.h)
    // Puts the control in a new floating host at ScreenPos (its client
    // area); true when it floats there.
    bool ManualFloat(const TRect& ScreenPos);
    // Moves the control into NewDockSite (aligned to ControlSide); a null
    // site floats it where it is. True when it moved.
    bool ManualDock(TWinControl* NewDockSite, TControl* DropControl = nullptr, TAlign ControlSide = alNone);
    // Whether the control is alone in a floating host made for it.
    bool GetFloating() const;
    // The windowed control it is docked in: its parent while floating or
    // docked by ManualDock, else null.
    TWinControl* GetHostDockSite() const;
    // The class of floating hosts (a windowed control class; TCustomDockForm
    // unless set).
    TClass GetFloatingDockSiteClass() const;
    void SetFloatingDockSiteClass(TClass Value) { FFloatingDockSiteClass = Value; }
    TStartDockEvent OnStartDock;
    TEndDockEvent OnEndDock;

    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;

    // ---- painting
    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    virtual void BringToFront();
    virtual void SendToBack();
    // Whether the control holds the mouse capture.
    bool GetMouseCapture();
    void SetMouseCapture(bool Value);

    // ---- actions
    TBasicAction* GetAction();
    void SetAction(TBasicAction* Value);
    TControlActionLink* GetActionLink() const { return FActionLink.get(); }
    // Asks the action to update the control (idle-time updating).
    virtual void InitiateAction();
    // Whether the control carried out (updated) an action aimed at it.
    virtual bool ExecuteAction(TBasicAction* Action);
    virtual bool UpdateAction(TBasicAction* Action);

    // ---- scaling
    Integer GetCurrentPPI() const { return FCurrentPPI; }
    // Scales the control (and, for containers, its children) from its
    // current resolution to NewPPI.
    virtual void ScaleForPPI(Integer NewPPI);

    // ---- streaming
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

    // ---- events
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;
    TCanResizeEvent OnCanResize;
    TConstrainedResizeEvent OnConstrainedResize;
    TContextPopupEvent OnContextPopup;

protected:
    virtual void WndProc(TMessage& Message);

    // The properties a control takes from its parent until it is given its
    // own value (Color, Font, ShowHint, BiDiMode, DoubleBuffered).
    // SetOwnValue gives it its own Value in Field: it stops following the
    // parent (ParentField) and hears Changed when the value is new.
    template <class T> void SetOwnValue(T& Field, bool& ParentField, T Value, UINT Changed) {
        ParentField = false;
        if (Field == Value) return;
        Field = Value;
        Perform(Changed, 0, 0);
    }
    // SetParentFlag sets whether it follows the parent; while it has a
    // parent and is not being read, it hears ParentChanged and so takes the
    // parent's value.
    void SetParentFlag(bool& ParentField, bool Value, UINT ParentChanged);

    // The palette the control's picture needs (none here; a control showing
    // a bitmap answers the bitmap's).
    virtual HPALETTE GetPalette() { return nullptr; }
    // Mouse and click virtuals; the defaults fire the events.
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    // Whole-notch wheel turns become DoMouseWheelDown/Up unless OnMouseWheel
    // handles the turn; answers whether it was handled.
    virtual bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos);
    virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
    virtual void DoContextPopup(TPoint MousePos, bool& Handled);
    // A drag is over this control; Accept starts as whether OnDragOver is
    // assigned, which then decides.
    virtual void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
    // A gesture this control takes (its Touch settings list it); the
    // default fires OnGesture.
    virtual void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled);
    virtual void Resize();
    virtual bool CanResize(Integer& NewWidth, Integer& NewHeight);
    virtual bool CanAutoSize(Integer& NewWidth, Integer& NewHeight);
    virtual void ConstrainedResize(Integer& MinWidth, Integer& MinHeight, Integer& MaxWidth, Integer& MaxHeight);
    // The resize events and constraints applied to a proposed size; false
    // when the size is refused.
    bool CheckNewSize(Integer& NewWidth, Integer& NewHeight);
    void DoConstrainedResize(Integer& NewWidth, Integer& NewHeight);
    virtual void ConstraintsChanged();

    // Scales bounds, constraints, margins and font by M/D.
    virtual void ChangeScale(Integer M, Integer D, bool IsDpiChange);

    // Invalidates the control's area of its parent.
    void InvalidateControl(bool IsVisible, bool IsOpaque);
    // Whether the control paints (visible, or designed).
    bool IsVisibleOrDesigned() const;
    // The control's device context: its parent's window, moved to the
    // control's origin; WindowHandle receives the window to release it to.
    virtual HDC GetDeviceContext(HWND& WindowHandle);
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);
    // The class of the link SetAction makes (a TControlActionLink class
    // that can be made with the control as its client).
    virtual TClass GetActionLinkClass() const;
    void DoActionChange(TObject* Sender);

    void ReadState(TReader* Reader) override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void BeforeDestruction() override;

    // Anchor rules are taken from the bounds the control has now.
    void UpdateAnchorRules();
    virtual void UpdateBoundsRect(const TRect& R);
    // The parent's client size the anchors refer to.
    TPoint ParentClientSize();
    void SendCancelMode(TControl* Sender);

    // Stored rules of the properties face classes publish.
    bool IsColorStored() const { return !FParentColor; }
    bool IsFontStored() const { return !FParentFont; }
    bool IsShowHintStored() const { return !FParentShowHint; }
    bool IsCaptionStored() const;
    bool IsEnabledStored() const;
    bool IsHintStored() const;
    bool IsOnClickStored() const;
    bool IsVisibleStored() const;
    TBasicAction* GetPublishedAction() const;

    Integer FLeft = 0;
    Integer FTop = 0;
    Integer FWidth = 0;
    Integer FHeight = 0;
    TControlStyle FControlStyle;
    TControlState FControlState;
    bool FAnchorMove = false;
    bool FAligningLoaded = false; // asking to be aligned after being read, not moved
    TPoint FAnchorRules;
    TPoint FOriginalParentSize;
    Integer FCurrentPPI = 96;

    // Message handlers.
    void WMLButtonDown(TWMLButtonDown& Message);
    void WMRButtonDown(TWMRButtonDown& Message);
    void WMMButtonDown(TWMMButtonDown& Message);
    void WMLButtonDblClk(TWMLButtonDblClk& Message);
    void WMRButtonDblClk(TWMRButtonDblClk& Message);
    void WMMButtonDblClk(TWMMButtonDblClk& Message);
    void WMLButtonUp(TWMLButtonUp& Message);
    void WMRButtonUp(TWMRButtonUp& Message);
    void WMMButtonUp(TWMMButtonUp& Message);
    void WMMouseMove(TWMMouseMove& Message);
    void WMMouseWheel(TMessage& Message);
    void WMContextMenu(TWMContextMenu& Message);
    void WMCancelMode(TWMCancelMode& Message);
    void CMMouseWheel(TCMMouseWheel& Message);
    void CMEnabledChanged(TMessage& Message);
    void CMVisibleChanged(TMessage& Message);
    void CMColorChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMParentColorChanged(TMessage& Message);
    void CMParentFontChanged(TMessage& Message);
    void CMParentShowHintChanged(TMessage& Message);
    void CMParentBiDiModeChanged(TMessage& Message);
    void CMBiDiModeChanged(TMessage& Message);
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void CMHitTest(TCMHitTest& Message);
    void CMGesture(TMessage& Message);
    void CMDrag(TMessage& Message);

private:
    friend class TWinControl;
    friend class TCustomForm;
    friend class TControlCanvas;
    friend class TControlGuard;

    void DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift);
    void DoMouseUp(TWMMouse& Message, TMouseButton Button);
    void FontChanged(TObject* Sender);
    void AlignWithMarginsChanged(TObject* Sender);
    void DoConstraintsChange(TObject* Sender);

    TWinControl* FParent = nullptr;
    TWndMethod FWindowProc;
    TAlign FAlign = alNone;
    TAnchors FAnchors{akLeft, akTop};
    bool FAlignWithMargins = false;
    std::unique_ptr<TMargins> FMargins;
    std::unique_ptr<TSizeConstraints> FConstraints;
    bool FAutoSize = false;
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor = clWindow;
    bool FParentColor = true;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    TCursor FCursor = crDefault;
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentBiDiMode = true;
    String FText;
    String FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TPopupMenu* FPopupMenu = nullptr;
    std::unique_ptr<TControlActionLink> FActionLink;
    Integer FWheelAccumulator = 0;
    TStyleElements FStyleElements = AllStyleElements;
    THelpContext FHelpContext = 0;
    String FHelpKeyword;
    THelpType FHelpType = htContext;
    std::unique_ptr<TTouchManager> FTouch;
    TDragMode FDragMode = dmManual;
    TDragKind FDragKind = dkDrag;
    TCursor FDragCursor = crDrag;
    TWinControl* FHostDockSite = nullptr;
    TClass FFloatingDockSiteClass = nullptr;
    // Guards watching this control (TControlGuard), newest first.
    class TControlGuard* FGuards = nullptr;
};

// Watches a control across a call that may free it:
//     TControlGuard alive(this);
//     Click();
//     if (!alive) return;
class TControlGuard {
public:
    explicit TControlGuard(TControl* Control);
    ~TControlGuard();
    TControlGuard(const TControlGuard&) = delete;
    TControlGuard& operator=(const TControlGuard&) = delete;

    explicit operator bool() const { return FControl != nullptr; }
    TControl* Control() const { return FControl; }

private:
    friend class TControl;
    TControl* FControl;
    TControlGuard* FNext = nullptr;
};

// The control that captured the mouse (a windowed control through its
// window, a graphic control through its parent's), or null.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);

} // namespace velmora

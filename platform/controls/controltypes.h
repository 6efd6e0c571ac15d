// The types every control shares: alignment and anchors, control state and
// style, bidirectional modes, cursors, mouse buttons, the event types, modal
// results and window-creation parameters.
#pragma once

#include "platform/classes/component.h"
#include "platform/graphics/color.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/window.h"

#include <functional>

namespace velmora {

class TControl;
class TWinControl;

VELMORA_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom);
using TAlignSet = TSet<TAlign>;

VELMORA_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom);
using TAnchors = TSet<TAnchorKind>;

// The anchors each alignment implies.
TAnchors AnchorAlign(TAlign Align);

VELMORA_ENUM(TBiDiMode, bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly);

// What a control is doing now (not stored).
VELMORA_ENUM(TControlStateItem, csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing,
             csCreating, csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking, csDesignerHide, csPanning,
             csRecreating, csAligning, csGlassPaint, csPrintClient);
using TControlState = TSet<TControlStateItem>;

// What a control is: fixed by its class in the constructor.
VELMORA_ENUM(TControlStyleItem, csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed,
             csSetCaption, csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible,
             csReplicatable, csNoStdEvents, csDisplayDragImage, csReflector, csActionClient, csMenuEvents,
             csNeedsBorderPaint, csParentBackground, csPannable, csAlignWithMargins, csGestures,
             csPaintBlackOpaqueOnGlass, csOverrideStylePaint);
using TControlStyle = TSet<TControlStyleItem>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Right-to-left text: the system answers for bidirectional modes only when it
// runs a right-to-left (Middle-East) locale. Off by default.
bool IsMiddleEastLocale();
void SetMiddleEastLocale(bool Value);

// ---- cursors: the screen's cursor list by number
using TCursor = SmallInt;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
inline constexpr TCursor crSize = crSizeAll;

// "crArrow" ... and back; false for a value without a name.
bool CursorToIdent(Integer Cursor, String& Ident);
bool IdentToCursor(const String& Ident, Integer& Cursor);
// The cursor type of published Cursor properties (streams as crXXX).
PTypeInfo TypeInfoCursor();

// ---- modal results
using TModalResult = Integer;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;
inline constexpr TModalResult mrHelp = 9;
inline constexpr TModalResult mrTryAgain = 10;
inline constexpr TModalResult mrContinue = 11;
inline constexpr TModalResult mrAll = 12;
inline constexpr TModalResult mrNoToAll = 13;
inline constexpr TModalResult mrYesToAll = 14;

// ---- events
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, Integer X, Integer Y)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent =
    std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, Char& Key)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TCanResizeEvent = std::function<void(TObject* Sender, Integer& NewWidth, Integer& NewHeight, bool& Resize)>;
using TConstrainedResizeEvent = std::function<void(TObject* Sender, Integer& MinWidth, Integer& MinHeight,
                                                   Integer& MaxWidth, Integer& MaxHeight)>;

// What alCustom placement is told about the control being placed.
struct TAlignInfo {
    std::vector<TControl*> AlignList;
    Integer ControlIndex = 0;
    TAlign Align = alNone;
    Integer Scratch = 0;
};
using TAlignInsertBeforeEvent = std::function<bool(TWinControl* Sender, TControl* C1, TControl* C2)>;
using TAlignPositionEvent =
    std::function<void(TWinControl* Sender, TControl* Control, Integer& NewLeft, Integer& NewTop, Integer& NewWidth,
                       Integer& NewHeight, TRect& AlignRect, const TAlignInfo& AlignInfo)>;

// ---- bevels of windowed controls: drawn between the border and the client
// area, on the edges named, each cut not bvNone BevelWidth pixels wide.
VELMORA_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace);
VELMORA_ENUM(TBevelKind, bkNone, bkTile, bkSoft, bkFlat);
VELMORA_ENUM(TBevelEdge, beLeft, beTop, beRight, beBottom);
using TBevelEdges = TSet<TBevelEdge>;
using TBevelWidth = Integer;

// ---- the parts of a control a custom style paints (the rest keeps the
// control's own font, colour and border).
VELMORA_ENUM(TStyleElement, seFont, seClient, seBorder);
using TStyleElements = TSet<TStyleElement>;
inline constexpr TStyleElements AllStyleElements{seFont, seClient, seBorder};

// ---- input method settings: kept and streamed, there is no input method here
VELMORA_ENUM(TImeMode, imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata,
             imChinese, imSHanguel, imHanguel);
using TImeName = String;

// ---- help
VELMORA_ENUM(THelpType, htKeyword, htContext);
using THelpContext = Integer;

// ---- touch gestures
VELMORA_ENUM(TInteractiveGesture, igZoom, igPan, igRotate, igTwoFingerTap, igPressAndTap);
using TInteractiveGestures = TSet<TInteractiveGesture>;
VELMORA_ENUM(TInteractiveGestureOption, igoPanSingleFingerHorizontal, igoPanSingleFingerVertical, igoPanInertia,
             igoPanGutter, igoParentPassthrough);
using TInteractiveGestureOptions = TSet<TInteractiveGestureOption>;
VELMORA_ENUM(TInteractiveGestureFlag, gfBegin, gfInertia, gfEnd);
using TInteractiveGestureFlags = TSet<TInteractiveGestureFlag>;
using TGestureID = Integer;
inline constexpr TGestureID igiZoom = 3;
inline constexpr TGestureID igiPan = 4;
inline constexpr TGestureID igiRotate = 5;
inline constexpr TGestureID igiTwoFingerTap = 6;
inline constexpr TGestureID igiPressAndTap = 7;
// The interactive gesture a gesture id belongs to; false for another id.
bool GestureOfID(TGestureID ID, TInteractiveGesture& Gesture);

// One step of a gesture as a control sees it (Location in its client
// coordinates; screen coordinates in WM_GESTURE).
struct TGestureEventInfo {
    TGestureID GestureID = 0;
    TPoint Location;
    TInteractiveGestureFlags Flags;
    Double Angle = 0;
    Integer Distance = 0;
    TPoint InertiaVector;
    TPoint TapLocation;
};
using TGestureEvent = std::function<void(TObject* Sender, const TGestureEventInfo& EventInfo, bool& Handled)>;

// ---- drag and drop
VELMORA_ENUM(TDragMode, dmManual, dmAutomatic);
VELMORA_ENUM(TDragKind, dkDrag, dkDock);
VELMORA_ENUM(TDragState, dsDragEnter, dsDragLeave, dsDragMove);
// What CM_DRAG (WParam) asks of a control; LParam points to a TDragRec.
enum TDragMessage { dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop, dmDragCancel, dmFindTarget };
class TDragObject;
struct TDragRec {
    TPoint Pos;                   // the cursor, screen coordinates
    TDragObject* Source = nullptr;
    TControl* Target = nullptr;
    bool Docking = false;
};
// Source: the control dragged (or the drag object of a drag that is not a
// control's); X and Y in the target's client coordinates.
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, Integer X, Integer Y)>;
using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
// Target: the control dropped on, or null for a refused or cancelled drag.
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, Integer X, Integer Y)>;
class TDragDockObject;
using TStartDockEvent = std::function<void(TObject* Sender, TDragDockObject*& DragObject)>;
// Target: the dock site the control went to (a floating host when floated).
using TEndDockEvent = std::function<void(TObject* Sender, TObject* Target, Integer X, Integer Y)>;

// ---- window creation
struct TCreateParams {
    String Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    Integer X = 0;
    Integer Y = 0;
    Integer Width = 0;
    Integer Height = 0;
    HWND WndParent = nullptr;
    Pointer Param = nullptr;
    TWndClass WindowClass;
    String WinClassName;
};

} // namespace velmora

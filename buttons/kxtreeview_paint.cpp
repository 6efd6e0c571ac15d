// The tree view's own painting: the control lays out and scrolls the items,
// the view paints each of them (lines, expand buttons, images, state glyphs,
// highlight and text) in the control's custom-draw stages, through one
// memory bitmap per paint.
#include "buttons/kxtreeview.h"

#include "buttons/kxcheckbox.h"
#include "foundation/kxcommon.h"
#include "platform/controls/controls_messages.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/resources.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/windows/paint.h"
#include "platform/windows/screen.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

namespace {

// Draws a tree item from geometry worked out backwards from its text rectangle: LevelRect steps
// left past the image and state columns, and the lines, button, check box and images take their
// places from the result. WMPaint gives the inherited handler a memory DC, the control calls back
// into CustomDraw for each stage, and CustomDraw runs EndItemPainting per item. FCanvas and
// FPixelIndent are set at the prepaint stage and shared by the painting methods, so these must run
// between prepaint and postpaint. FSkipErase links WMPaint with WMEraseBkgnd. Lengths passed
// through Px are written for 96 dpi.
Integer Px(Integer v) { return kxAdjustPixels(v, 96); }

// The check size of the pack's check box, measured as it measures it.
TSize CheckSize() {
    TSize size{0, 0};
    TkxCheckBox::GetCheckSize(size.cx, size.cy);
    return size;
}

} // namespace

// A null Node yields a default-constructed rectangle, so this method may be called without a test,
// unlike LevelRect, which dereferences its node at once.
TRect TkxCustomTreeView::ItemRect(TkxTreeNode* Node, Boolean TextOnly) {
    return Node ? Node->DisplayRect(TextOnly) : TRect();
}

// The vertical offset from R.Top is rounded up to an even number: height 18 gives half 9 and
// offset 10, height 16 gives offset 8. DottedLine puts its dots two pixels apart, so an even
// offset lets horizontal and vertical lines meet on a dot.
TPoint TkxCustomTreeView::GetCenterPoint(const TRect& R) const {
    const Integer half = R.Height() / 2;
    return Point(R.Left + R.Width() / 2, R.Top + half + (half % 2 != 0 ? 1 : 0));
}

TRect TkxCustomTreeView::LevelRect(TkxTreeNode* Node) {
    TRect lr = Node->DisplayRect(true);
    lr.Right = lr.Left;
    lr.Left = lr.Right - FPixelIndent;
    // An image index of -2 reserves no image column at all. Other negative indexes, such as -1,
    // keep the column blank so that the texts stay aligned.
    const Boolean images = FImages && Node->FImageIndex != -2;
    if (images) {
        const Integer d = Px(2) + FImages->GetWidth();
        lr.Left -= d;
        lr.Right -= d;
    }
    // A positive state index that is a multiple of 16 has nothing in its low four bits, which is
    // all the control's state image field can hold, so by itself it takes no space.
    if (UseStateImages(Node) || (Node->FStateIndex > 0 && Node->FStateIndex % 16 != 0)) {
        const Integer d = FStateImages ? FStateImages->GetWidth() + Px(1) : SharedStateImages()->GetWidth();
        lr.Left -= d;
        lr.Right -= d;
    }
    if (images) {
        lr.Left += 1;
        lr.Right += 1;
    }
    return lr;
}

// Gives the x of the vertical line, which is also the button's centre. The min expression is the
// same one PaintImage uses for half a check box; at 96 dpi a height of 18 gives 2 + 4 = 6, so x is
// LR.Left + 7. Change both together to keep button and box in proportion.
Integer TkxCustomTreeView::StartX(TkxTreeNode* Node, const TRect& LR) {
    (void)Node;
    return LR.Left + Px(1) + std::min(Px(2) + LR.Height() / 4, Px(6));
}

// Meant for horizontal or vertical lines: it advances by whole pixels, so a small slope would be
// lost in the integer division. For a length of 18, step is 9, each move is 2 pixels, and the even
// values of i draw 10 dots at 0, 2, up to 18. Equal points still draw one dot.
void TkxCustomTreeView::DottedLine(TPoint P1, TPoint P2) {
    const Integer dx = P2.X - P1.X, dy = P2.Y - P1.Y;
    const Integer n = std::max(std::abs(dx), std::abs(dy));
    const Integer step = std::max(1, n / 2);
    TPoint p = P1;
    for (Integer i = 0; i <= n; ++i) {
        if (i % 2 == 0) {
            FCanvas->MoveTo(p.X, p.Y);
            // LineTo leaves out its end point, so this short diagonal sets just the pixel at p.
            FCanvas->LineTo(p.X + 1, p.Y + 1);
            p.X += dx / step;
            p.Y += dy / step;
        }
    }
}

void TkxCustomTreeView::PaintLines(TkxTreeNode* Node) {
    TRect lr = LevelRect(Node);
    if (FOptions.Contains(kxtvoShowLines)) {
        FCanvas->GetPen()->SetColor(FLineColor);
        const TRect row = ItemRect(Node, false);
        // Walks from the node up to its root and draws each level's part of the vertical line
        // within this row alone. The x comes from the ancestor's cell and the y range from the
        // row, so neighbouring rows join into one line.
        for (TkxTreeNode* a = Node; a; a = a->GetParent()) {
            TRect alr = LevelRect(a);
            alr.Top = row.Top;
            alr.Bottom = row.Bottom;
            const Integer x = StartX(a, alr);
            TPoint p1{x, row.Top}, p2{x, row.Bottom};
            if (a == Node) {
                // The very first root node has nothing above it, so its line starts at the row's
                // centre instead of the top.
                if (!Node->GetPrevSibling() && !Node->GetParent()) p1.Y += GetCenterPoint(alr).Y - row.Top;
                // The last sibling's line stops at the horizontal stub: for a row height of 18 it
                // ends at Bottom - 8, which is Top + 10, the value GetCenterPoint gives.
                if (!Node->GetNextSibling()) p2.Y = row.Bottom - (row.Height() / 2 - 1);
                DottedLine(p1, p2);
            } else if (a->GetNextSibling()) {
                DottedLine(p1, p2);
            }
        }
    }
    lr = LevelRect(Node);
    // kxtvoShowRoot matters just for nodes without a parent; child nodes get their stub whenever
    // lines are shown.
    if ((FOptions.Contains(kxtvoShowRoot) || Node->GetParent()) && FOptions.Contains(kxtvoShowLines)) {
        const Integer y = GetCenterPoint(lr).Y;
        const Integer right =
            (CheckboxNeeded(Node) && UseStateImages(Node)) || FMultiSelectAttributes->GetEnabled() ? lr.Right - 2 : lr.Right;
        DottedLine(Point(StartX(Node, lr), y), Point(right, y));
    }
    // The button comes after the lines because its filled square has to cover the crossing beneath
    // it.
    if (Node->GetHasChildren())
        PaintButton(Node, Point(StartX(Node, lr), GetCenterPoint(lr).Y), std::max(lr.Height() / 2, 8));
}

// P is the centre of the button. The extra pixel at the right and bottom makes the square
// odd-sized, so the sign has a true middle: Size 9 gives half 4 and q 2, a square of 9 pixels and
// a bar of 5. The themed branch returns early since the theme glyph already includes the sign, and
// it leaves the brush untouched.
void TkxCustomTreeView::PaintButton(TkxTreeNode* Node, TPoint P, Integer Size) {
    if (!FOptions.Contains(kxtvoShowButtons)) return;
    const Integer half = Size / 2, q = half / 2;
    TRect b{P.X - half, P.Y - half, P.X + half + 1, P.Y + half + 1};
    const TColor brush = FCanvas->GetBrush()->GetColor();
    const HDC dc = FCanvas->GetHandle();
    if (FOptions.Contains(kxtvoExpandButtons3D)) {
        FCanvas->GetBrush()->SetColor(clBtnFace);
        FCanvas->FillRect(b);
        const Boolean pushed = Down && Node == MouseNode;
        TRect f{b.Left, b.Top, b.Right + 1, b.Bottom + 1};
        DrawFrameControl(dc, f, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? UINT(DFCS_PUSHED) : 0u));
        if (ColorToRGB(GetColor()) == ColorToRGB(clWhite)) {
            FCanvas->GetPen()->SetColor(clBtnFace);
            FCanvas->MoveTo(b.Left - 1, b.Bottom);
            FCanvas->LineTo(b.Left - 1, b.Top - 1);
            FCanvas->LineTo(b.Right + 1, b.Top - 1);
        }
        // The sign and its square move by one pixel together, so the sign follows the pressed
        // frame.
        if (pushed) {
            P.X += 1;
            P.Y += 1;
            b = Rect(b.Left + 1, b.Top + 1, b.Right + 1, b.Bottom + 1);
        }
    } else if (kxUseThemes(this)) {
        TCustomStyleServices* s = StyleServices();
        s->DrawElement(dc, s->GetElementDetails(Node->GetExpanded() ? ttGlyphOpened : ttGlyphClosed), b);
        return;
    } else {
        FCanvas->GetBrush()->SetColor(clWhite);
        FCanvas->FillRect(b);
        FCanvas->GetBrush()->SetColor(clBtnShadow);
        FCanvas->FrameRect(b);
    }
    FCanvas->GetBrush()->SetColor(GetColor());
    FCanvas->GetPen()->SetColor(clBlack);
    // The vertical stroke turns the minus into a plus, so it is drawn for collapsed nodes only;
    // the horizontal stroke below serves both.
    if (!Node->GetExpanded()) {
        FCanvas->MoveTo(P.X, b.Top + q);
        FCanvas->LineTo(P.X, b.Bottom - q);
    }
    FCanvas->MoveTo(b.Left + q, P.Y);
    FCanvas->LineTo(b.Right - q, P.Y);
    FCanvas->GetBrush()->SetColor(brush);
}

// Draws the node image first and then the state column, which holds either a check box or radio
// button drawn here or a picture from FStateImages. It relies on FPixelIndent through LevelRect
// and on the highlight having been filled already.
void TkxCustomTreeView::PaintImage(TkxTreeNode* Node, TkxItemStates State) {
    const TRect lr = LevelRect(Node);
    const Boolean useState = UseStateImages(Node);
    const HDC dc = FCanvas->GetHandle();
    if (FImages && Node->FImageIndex >= 0 && Node->FImageIndex < FImages->GetCount()) {
        Integer x = lr.Right;
        // The state column begins at lr.Right and the image follows it. With text at 100 and both
        // lists 16 wide at 96 dpi, lr.Right is 66, the state picture takes 66..82 and the image
        // 82..98.
        if (useState) x += FStateImages ? FStateImages->GetWidth() : 16;
        const Integer y = lr.Top + (lr.Height() - FImages->GetHeight()) / 2;
        Integer index = Node->FImageIndex;
        if (State.Contains(kxisSelected) && Node->FSelectedIndex >= 0 && Node->FSelectedIndex < FImages->GetCount())
            index = Node->FSelectedIndex;
        TkxTreeNode* drop = GetDropTarget();
        // While a drop target exists it alone looks selected, and the really selected node is
        // shown plain until the drag ends.
        const Boolean shownSelected = (Node->GetSelected() && !drop) || drop == Node;
        UINT style = ILD_TRANSPARENT;
        std::uint32_t fg = CLR_NONE;
        if (shownSelected && FImages->GetBlendColor() != clNone && !IsRowSelect()) {
            style |= ILD_SELECTED;
            fg = CLR_DEFAULT;
        } else if (Node->GetCut()) {
            style |= ILD_SELECTED;
            fg = 0x00FFFFFF;
        }
        // Overlay masks count from 1 and have four bits, so index 0 becomes 1 and anything from 14
        // up becomes 15.
        if (Node->FOverlayIndex >= 0) style |= IndexToOverlayMask(UINT(std::min(Node->FOverlayIndex, 14) + 1));
        ImageList_DrawEx(FImages->GetHandle(), index, FCanvas->GetHandle(), x, y, 0, 0, CLR_NONE, fg, style);
    }
    if (!useState) return;
    if (!CheckboxNeeded(Node)) {
        if (FStateImages)
            FStateImages->Draw(FCanvas.get(), lr.Right, lr.Top + (lr.Height() - FStateImages->GetHeight()) / 2,
                               Node->FStateIndex, true);
        return;
    }
    const Integer cy = GetCenterPoint(lr).Y;
    const Integer h = std::min(Px(2) + lr.Height() / 4, Px(6));
    // With h 6 this is a square of 13 pixels centred on cy, one pixel right of the indent cell.
    TRect b{lr.Right + 1, cy - h, lr.Right + 2 * h + 2, cy + h + 1};
    const Boolean themes = kxUseThemes(this);
    const Boolean hot = LastMouseMoveNode == Node && LastMouseHitTest.Contains(kxhtOnStateIcon);
    const Boolean hiDpi = Screen->GetPixelsPerInch() > 96;
    const TSize cs = CheckSize();
    // Above 96 dpi the theme's check size replaces the capped h, which would otherwise keep the
    // box independent of the size the theme really draws.
    if (hiDpi && themes) b = Rect(lr.Right + 1, cy - cs.cx / 2, lr.Right + cs.cx + 2, cy + cs.cx / 2 + 1);
    const Boolean radio = Node->IsRadioGroup();
    if (!themes) {
        UINT st = (radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK);
        if (FOptions.Contains(kxtvoFlatCheckBoxes)) st |= DFCS_FLAT;
        if (Node->FGrayed) st |= DFCS_INACTIVE;
        if (Node->FChecked) st |= DFCS_CHECKED;
        DrawFrameControl(dc, b, DFC_BUTTON, st);
        return;
    }
    TCustomStyleServices* s = StyleServices();
    TThemedButton d;
    if (radio) {
        if (hot) ClickedNode = Node;
        d = Node->FChecked ? (hot ? tbRadioButtonCheckedHot : tbRadioButtonCheckedNormal)
                           : (hot ? tbRadioButtonUncheckedHot : tbRadioButtonUncheckedNormal);
        if (!GetEnabled()) d = tbRadioButtonCheckedDisabled;
    } else if (Node->FGrayed) {
        d = Node->FChecked ? tbCheckBoxCheckedDisabled : tbCheckBoxUncheckedDisabled;
    } else {
        d = Node->FChecked ? (hot ? tbCheckBoxCheckedHot : tbCheckBoxCheckedNormal)
                           : (hot ? tbCheckBoxUncheckedHot : tbCheckBoxUncheckedNormal);
    }
    TRect e = b;
    if (hiDpi && radio) {
        // b is one pixel wider than the check size, so a radio button is centred in its exact size
        // rather than stretched.
        e = Bounds(b.Left + (b.Width() - cs.cx) / 2, b.Top + (b.Height() - cs.cy) / 2, cs.cx, cs.cy);
    }
    s->DrawElement(dc, s->GetElementDetails(d), e);
}

// Resets font and brush for the node before CalcNodeAttributes can change them. With multi-select
// on, only FMultiSelected decides the highlight; otherwise it is the selected node or the drop
// target. An unfocused tree with kxtvoHideSelection keeps the plain colours.
void TkxCustomTreeView::LoadCanvasDefaults(TkxTreeNode* Node, TkxItemStates State) {
    (void)State;
    FCanvas->GetFont()->Assign(GetFont());
    FCanvas->GetBrush()->SetColor(GetColor());
    TkxTreeNode* drop = GetDropTarget();
    const Boolean shownSelected = (Node->GetSelected() && (!drop || drop == Node)) || drop == Node;
    const Boolean focused = Focused();
    if (shownSelected && !FMultiSelectAttributes->GetEnabled()) {
        if (focused) {
            FCanvas->GetBrush()->SetColor(clHighlight);
            FCanvas->GetFont()->SetColor(clHighlightText);
        } else if (!FOptions.Contains(kxtvoHideSelection)) {
            // If the inactive colour equals the background the selection would vanish, so a mid
            // grey takes its place.
            FCanvas->GetBrush()->SetColor(FInactiveFocusColor == GetColor() ? TColor(0x808080) : FInactiveFocusColor);
            FCanvas->GetFont()->SetColor(GetFont()->GetColor());
        }
    } else if (FMultiSelectAttributes->GetEnabled() && Node->FMultiSelected) {
        FCanvas->GetBrush()->SetColor(clHighlight);
        FCanvas->GetFont()->SetColor(clHighlightText);
    } else {
        FCanvas->GetBrush()->SetColor(GetColor());
        FCanvas->GetFont()->SetColor(GetFont()->GetColor());
    }
}

// Outside the designer, a state list holding exactly one picture is emptied and the control is
// given the shared list instead. An emptied list no longer matches the count test, so later paints
// skip this.
void TkxCustomTreeView::BeginPainting() {
    if (!GetComponentState().Contains(csDesigning) && FStateImages && FStateImages->GetCount() == 1) {
        FStateImages->Clear();
        if (HandleAllocated())
            SendMessage(GetHandle(), TVM_SETIMAGELIST, TVSIL_STATE,
                        reinterpret_cast<LPARAM>(SharedStateImages()->GetHandle()));
    }
}

// The order of steps matters: state index first, then lines and button, which alter pen and brush,
// then the node's colours, the highlight, the images and last the text. Running LoadCanvasDefaults
// before PaintLines would let the button drawing disturb what it set.
void TkxCustomTreeView::EndItemPainting(TkxTreeNode* Node, TRect T, TkxItemStates State) {
    // the control's state image follows StateIndex
    const Integer shown = Integer((Node->GetStateIndex() & TVIS_STATEIMAGEMASK) >> 12);
    // The control stores the state image in four bits, so the comparison uses the index limited to
    // 0..15; a node index of 20 is compared as 15 and does not trigger an update on each paint.
    const Integer wanted = Node->FStateIndex >= 1 ? std::min(Node->FStateIndex, 15) : 0;
    if (shown != wanted) {
        const Integer s = Node->FStateIndex;
        // For an index of 0 or more, the stored value now differs from the one passed, so the
        // setter cannot mistake the call for no change.
        Node->FStateIndex = -1;
        Node->SetStateIndex(s);
    }
    PaintLines(Node);
    if (MultiSelectCheckboxNeeded(Node)) Node->SetStateIndex(1);
    LoadCanvasDefaults(Node, State);
    if (State.Contains(kxisHot) || (FOptions.Contains(kxtvoAutoURL) && !Node->FStringData.empty())) {
        // A selected node in a focused tree keeps the highlight text colour, since blue would be
        // hard to read on the highlight.
        if (!(State.Contains(kxisSelected) && Focused())) FCanvas->GetFont()->SetColor(clBlue);
        FCanvas->GetFont()->SetStyle(TFontStyles{fsUnderline});
    }
    // Runs after the defaults and before the font style is read, so a bold or italic style set on
    // the canvas here is included in the measuring below.
    CalcNodeAttributes(Node, State);
    const HDC dc = FCanvas->GetHandle();
    const TFontStyles fs = FCanvas->GetFont()->GetStyle();
    if (fs.Contains(fsBold) || fs.Contains(fsItalic)) {
        TRect m = T;
        FCanvas->Refresh();
        DrawText(FCanvas->GetHandle(), GetDisplayText(Node), m, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
        // The control sized T without knowing the canvas style, and bold or italic text can need
        // more room. The 4 extra pixels cover the insets of t2, 2 at the left and 1 at the right:
        // left 100 and a measured 57 give a right edge of 161.
        T.Right = T.Left + m.Width() + 4;
    }
    // Rectangle draws its outline with this pen, so a focused item's border blends with the
    // background instead of taking the black left by PaintButton.
    FCanvas->GetPen()->SetColor(GetColor());
    TRect h = T;
    const Boolean multi = FMultiSelectAttributes->GetEnabled();
    if (IsRowSelect()) {
        // With row selection the highlight runs to near the control's right edge and back over the
        // image and state columns: text at 100 with both 16 wide starts it at 100 - 16 - 16 - 4 =
        // 64.
        h.Right = GetWidth() - 4;
        const Boolean images = FImages && Node->FImageIndex != -2;
        const Boolean states = UseStateImages(Node);
        if (images) h.Left -= FImages->GetWidth();
        if (states) h.Left -= FStateImages ? FStateImages->GetWidth() : 16;
        if (images || states) h.Left -= 4;
        // The fill below stops one pixel short of h.Bottom; this makes up for it so that
        // single-select rows are filled to full height.
        if (!multi) h.Bottom += 1;
    }
    const Boolean editing = IsEditing();
    // The selected item gets neither highlight nor text while an edit is open, because the edit
    // box stands in its place. In multi-select mode only nodes in the selection are filled.
    if ((!editing || !State.Contains(kxisSelected)) && FCanvas->GetBrush()->GetColor() != clNone &&
        (!multi || Node->FMultiSelected)) {
        if (State.Contains(kxisFocused))
            FCanvas->Rectangle(h);
        else
            FCanvas->FillRect(Rect(h.Left, h.Top, h.Right, h.Bottom - 1));
    }
    // Has to follow the fill, which covers the image columns in row-select mode and would wipe the
    // pictures out.
    PaintImage(Node, State);
    TRect t2{T.Left + 2, T.Top + 1, T.Right - 1, T.Bottom - 1};
    const Integer oldMode = SetBkMode(dc, TRANSPARENT);
    try {
        if (!editing || !State.Contains(kxisSelected)) {
            Boolean def = true;
            DoDrawText(this, Node, t2, State, def);
            // When DoDrawText clears def, the default text and the focus rectangle are both
            // skipped.
            if (def) {
                FCanvas->Refresh();
                const HDC cdc = FCanvas->GetHandle();
                SetBkColor(cdc, ColorToRGB(FCanvas->GetBrush()->GetColor()));
                SetTextColor(cdc, ColorToRGB(FCanvas->GetFont()->GetColor()));
                SetBkMode(cdc, TRANSPARENT);
                DrawText(cdc, Node->FText, t2, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
                if (State.Contains(kxisFocused) && Focused() && (!IsRowSelect() || multi)) FCanvas->DrawFocusRect(h);
            }
        }
    } catch (...) {
        SetBkMode(dc, oldMode == TRANSPARENT ? OPAQUE : OPAQUE);
        throw;
    }
    SetBkMode(FCanvas->GetHandle(), OPAQUE);
}

// Handles one stage per call and its result tells the control what to do next. Prepaint must ask
// for item notifications, or the item stage would not arrive; the item stage returns
// CDRF_SKIPDEFAULT so that the control does not draw over the finished item.
LRESULT TkxCustomTreeView::CustomDraw(TNMTVCustomDraw& CD) {
    auto& nm = CD.nmcd;
    switch (nm.dwDrawStage) {
    case CDDS_PREPAINT:
        // LevelRect reads this cached indent for each item, so it has to be refreshed before the
        // first one is painted.
        FPixelIndent = PixelIndent();
        FCanvas->SetHandle(nm.hdc);
        FCanvas->GetFont()->Assign(GetFont());
        FCanvas->GetBrush()->SetColor(GetColor());
        BeginPainting();
        DisplayedItems = 0;
        return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPREPAINT: {
        TkxTreeNode* node = FTreeNodes->GetNode(reinterpret_cast<HTREEITEM>(nm.dwItemSpec));
        ++DisplayedItems;
        if (!node) return CDRF_DODEFAULT;
        TkxItemStates state;
        // Keeps the nine flags from CDIS_SELECTED to CDIS_INDETERMINATE. TkxItemStates must list
        // its members in the same bit order, or states would be mixed up.
        state = TkxItemStates::FromBits(nm.uItemState & 0x1FF);
        FCanvas->GetFont()->Assign(GetFont());
        FCanvas->GetBrush()->SetColor(GetColor());
        if (state.Contains(kxisSelected)) {
            FCanvas->GetFont()->SetColor(clHighlightText);
            FCanvas->GetBrush()->SetColor(clHighlight);
        }
        const TRect t = node->DisplayRect(true);
        nm.rc = t;
        BeginItemPainting(node, t, state);
        // The DC belongs to the control, so fonts, colours and modes selected for one item are
        // undone before the next, also when painting throws. PaintItem runs after the restore and
        // starts from the control's own settings.
        const Integer saved = SaveDC(nm.hdc);
        try {
            EndItemPainting(node, t, state);
        } catch (...) {
            RestoreDC(nm.hdc, saved);
            throw;
        }
        RestoreDC(nm.hdc, saved);
        PaintItem(node);
        return CDRF_SKIPDEFAULT | CDRF_NOTIFYPOSTPAINT;
    }
    case CDDS_POSTPAINT:
        EndPainting();
        // The DC is valid for this paint only, so the canvas must let go of it.
        FCanvas->SetHandle(nullptr);
        return CDRF_DODEFAULT;
    default: return CDRF_DODEFAULT;
    }
}

// A result of 1 reports the background as erased. While WMPaint has the flag set, this keeps the
// window from being blanked just before the bitmap is copied over it, which would flicker.
void TkxCustomTreeView::WMEraseBkgnd(TMessage& Message) {
    if (FSkipErase) {
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomTreeView::WMPaint(TMessage& Message) {
    if (FTreeNodes->GetUpdateCount() > 0) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    const HWND H = GetHandle();
    TRect client = GetClientRect();
    TRect u;
    // Must come before BeginPaint, which validates the region and would leave nothing to read.
    GetUpdateRect(H, &u, FALSE);
    u.Bottom = std::min(u.Bottom, client.Bottom);
    // With no pending update area the whole client area is copied.
    if (u.Left == 0 && u.Top == 0 && u.Right == 0 && u.Bottom == 0) u = client;
    const Boolean savedSkip = FSkipErase;
    // An empty tree keeps the normal erase. The old value is put back on both exits, so an
    // exception cannot leave erasing switched off.
    FSkipErase = FTreeNodes->GetCount() > 0;
    try {
        // A non-zero WParam is a DC supplied by the sender; drawing goes straight there, with no
        // second buffer.
        if (Message.WParam) {
            VELMORA_INHERITED_MESSAGE(Message);
        } else {
            const HDC screen = GetDC(nullptr);
            // Made from the screen DC because a new memory DC holds a monochrome bitmap and would
            // give a monochrome copy. The minimum of 1 avoids a zero-sized request when the client
            // area is empty.
            const HBITMAP bmp = CreateCompatibleBitmap(screen, std::max(1, client.Width()), std::max(1, client.Height()));
            const HDC mem = CreateCompatibleDC(screen);
            ReleaseDC(nullptr, screen);
            // The old bitmap must be selected back before clean-up, as a bitmap still selected
            // into a DC cannot be deleted.
            const HGDIOBJ old = SelectObject(mem, ToGdiObj(bmp));
            try {
                TPaintStruct ps;
                const HDC dc = BeginPaint(H, ps);
                // Passing the memory DC as WParam makes the inherited handler draw there. The
                // bitmap has the size of the client area, so both sides of BitBlt use the same
                // coordinates and only the update rectangle is copied.
                TMessage paint{WM_PAINT, reinterpret_cast<WPARAM>(mem), 0, 0};
                try {
                    VELMORA_INHERITED_MESSAGE(paint);
                    BitBlt(dc, u.Left, u.Top, u.Width(), u.Height(), mem, u.Left, u.Top, SRCCOPY);
                } catch (...) {
                    EndPaint(H, ps);
                    throw;
                }
                EndPaint(H, ps);
            } catch (...) {
                SelectObject(mem, old);
                DeleteDC(mem);
                DeleteObject(ToGdiObj(bmp));
                throw;
            }
            SelectObject(mem, old);
            DeleteDC(mem);
            DeleteObject(ToGdiObj(bmp));
        }
    } catch (...) {
        FSkipErase = savedSkip;
        throw;
    }
    FSkipErase = savedSkip;
}

// Draws the hint text in the link style used by the tree when the node has string data and
// kxtvoAutoURL is on. An owner that is not a tree view, or a missing node, falls back to the
// normal hint colour.
void TkxTreeHintWindow::Paint() {
    TCanvas* c = GetCanvas();
    TRect r = GetClientRect();
    r.Left += 2;
    r.Top += 2;
    auto* view = dynamic_cast<TkxCustomTreeView*>(GetOwner());
    if (Node && view && !Node->GetStringData().empty() && view->GetOptions().Contains(kxtvoAutoURL)) {
        c->GetFont()->SetColor(clBlue);
        c->GetFont()->SetStyle(c->GetFont()->GetStyle() + TFontStyles{fsUnderline});
    } else {
        c->GetFont()->SetColor(clInfoText);
    }
    // A clear brush keeps the text from painting a block over the hint's background.
    c->GetBrush()->SetStyle(bsClear);
    String text = GetCaption();
    DrawText(c->GetHandle(), text, r, DT_NOPREFIX | DT_WORDBREAK);
}

} // namespace velmora

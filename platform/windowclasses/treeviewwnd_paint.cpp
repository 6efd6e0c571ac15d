// How a tree-view window paints: the background, then each shown row that
// the update region touches (no other item is looked at), with NM_CUSTOMDRAW
// to the parent before and after the whole paint and each item. The
// default drawing of a row: dotted lines to the ancestors, the expand button
// (a classic plus/minus box, or the style's tree glyph in the themed and
// custom looks), the state image or check box, the image, the label with
// its highlight, and the focus rectangle.
#include "platform/windowclasses/stdpaint.h"
#include "platform/windowclasses/treeviewwnd_internal.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/windows/geometry.h"
#include "platform/windows/paint.h"

#include <algorithm>

namespace velmora::treeview {

namespace {

// TTree's colour fields may hold these two values in place of a real colour. Paint replaces them
// with look colours before it fills or draws with them.
constexpr COLORREF ClrNone = 0xFFFFFFFFu;
constexpr COLORREF ClrDefault = 0xFF000000u;

COLORREF Look(TColor c) { return COLORREF(ColorToRGB(LookColor(c))); }

void Fill(HDC dc, const TRect& r, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Every second pixel, on the pixels whose coordinates add up to an even
// number, so that the lines of neighbouring rows meet without a gap.
void DottedV(HDC dc, Integer x, Integer y1, Integer y2, COLORREF c) {
    // With x = 9 and a row from 16 to 32, 9 + 16 is odd, so the first dot is at 17 and the last at
    // 31. The next row starts at 33, which keeps the spacing across the border.
    for (Integer y = y1 + ((x + y1) & 1); y < y2; y += 2) SetPixel(dc, x, y, c);
}
void DottedH(HDC dc, Integer x1, Integer x2, Integer y, COLORREF c) {
    for (Integer x = x1 + ((x1 + y) & 1); x < x2; x += 2) SetPixel(dc, x, y, c);
}

Integer CellCentre(const TTree& t, const TItem& item) {
    // With an indent of 19 and lines at the root, level 0 has its centre at 9 and level 1 at 28.
    // Without them the cells move one indent left, so level 1 is at 9 and level 0 falls outside
    // the client area at -10, which is why ShowsLine leaves roots out then.
    return (item.Level + (t.RootLines() ? 0 : -1)) * t.Indent + t.Indent / 2;
}

bool ShowsLine(const TTree& t, const TItem& item) { return item.Level > 0 || t.RootLines(); }

void PaintLines(TTree& t, HDC dc, const TItem& item, const TItemGeometry& g, COLORREF colour) {
    const Integer cy = g.Row.Top + g.Row.Height() / 2;
    // An ancestor with a later sibling has a line that must pass through this row to reach it. One
    // without has ended its line at its own row, so its column stays blank here.
    for (const TItem* a = item.Parent; a; a = a->Parent)
        if (a->Next && ShowsLine(t, *a)) DottedV(dc, CellCentre(t, *a), g.Row.Top, g.Row.Bottom, colour);
    if (!ShowsLine(t, item)) return;
    const Integer cx = CellCentre(t, item);
    const bool firstRoot = !item.Parent && !item.Prev;
    // The first root has nothing above it, so its line starts at the middle of the row. A last
    // sibling's line ends there, and the + 1 is needed because DottedV leaves out its end pixel.
    DottedV(dc, cx, firstRoot ? cy : g.Row.Top, item.Next ? g.Row.Bottom : cy + 1, colour);
    DottedH(dc, cx, g.Cell.Right, cy, colour);
}

// PaintRow draws the button after the lines, so it covers the part of them that runs through the
// cell. The right and bottom edges of the box are exclusive, which makes it 9 by 9 around the
// centre.
void PaintButton(TTree& t, HDC dc, const TItem& item, const TItemGeometry& g) {
    const Integer cx = CellCentre(t, item), cy = g.Row.Top + g.Row.Height() / 2;
    const TRect box{cx - 4, cy - 4, cx + 5, cy + 5};
    if (CurrentLook() != TControlLook::Classic) {
        // the style's glyph at its own size, no wider than the indent
        const TThemedElementDetails e = StyleServices()->GetElementDetails(item.Expanded() ? ttGlyphOpened : ttGlyphClosed);
        TSize size{9, 9};
        StyleServices()->GetElementSize(dc, e, esActual, size);
        // A 24 by 24 glyph in a 16 pixel row with an indent of 19 is cut down to 19 by 16. The
        // inner max keeps the upper bound for the width at 9 or more when the indent is smaller,
        // as std::clamp needs bounds in order.
        const Integer w = std::clamp(size.cx, 9, std::max(9, t.Indent)), h = std::clamp(size.cy, 9, g.Row.Height());
        StyleServices()->DrawElement(dc, e, TRect{cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h});
        return;
    }
    Fill(dc, box, Look(clWindow));
    HBRUSH frame = CreateSolidBrush(Look(clBtnShadow));
    FrameRect(dc, &box, frame);
    DeleteObject(frame);
    const COLORREF sign = Look(clWindowText);
    // Both bars run from two pixels before the centre to two after it, five in all. The horizontal
    // one alone is the minus of an expanded item, and the vertical one below turns it into a plus.
    for (Integer x = box.Left + 2; x < box.Right - 2; ++x) SetPixel(dc, x, cy, sign);
    if (!item.Expanded())
        for (Integer y = box.Top + 2; y < box.Bottom - 2; ++y) SetPixel(dc, cx, y, sign);
}

void PaintState(TTree& t, HDC dc, const TItem& item, const TItemGeometry& g) {
    const UINT index = item.StateImage();
    if (TCustomImageList* list = ImageListOf(t.StateList)) {
        const Integer y = g.State.Top + (g.State.Height() - list->GetHeight()) / 2;
        ImageList_DrawEx(t.StateList, Integer(index), dc, g.State.Left, y, 0, 0, CLR_NONE, CLR_DEFAULT,
                         ILD_TRANSPARENT);
        return;
    }
    // A state list that is set but can no longer be found draws nothing. The built-in boxes appear
    // just when no list was set and the window has the check box style.
    if (t.StateList || !t.Has(TVS_CHECKBOXES)) return;
    // the control's own check boxes: image 1 unchecked, 2 checked
    TRect box = CenteredRect(g.State, 13, 13);
    // State bits of 0x1000 give index 1, unchecked, and 0x2000 give index 2, checked. Higher
    // indexes count as checked too.
    const bool checked = index >= 2;
    const bool enabled = IsWindowEnabled(t.Wnd) != FALSE;
    if (CurrentLook() != TControlLook::Classic) {
        TThemedButton b = checked ? tbCheckBoxCheckedNormal : tbCheckBoxUncheckedNormal;
        if (!enabled) b = checked ? TThemedButton(tbCheckBoxCheckedDisabled) : TThemedButton(tbCheckBoxUncheckedDisabled);
        StyleServices()->DrawElement(dc, StyleServices()->GetElementDetails(b), box);
        return;
    }
    DrawFrameControl(dc, box, DFC_BUTTON,
                     DFCS_BUTTONCHECK | (checked ? UINT(DFCS_CHECKED) : 0u) | (enabled ? 0u : UINT(DFCS_INACTIVE)));
}

void PaintImage(TTree& t, HDC dc, TItem& item, const TItemGeometry& g, bool selected) {
    TCustomImageList* list = ImageListOf(t.Normal);
    if (!list) return;
    // For a call-back image this asks the parent, whose handler may destroy the window. PaintRow
    // therefore tests t.Dead as soon as PaintImage returns.
    const Integer index = DisplayImage(t, item, selected);
    if (index < 0 || index >= list->GetCount()) return;
    // The overlay bits of an item's state sit where the image list's draw style expects its
    // overlay index, so they pass over without a shift. A cut item is drawn with the selected
    // blend.
    UINT style = ILD_TRANSPARENT | (item.State & TVIS_OVERLAYMASK);
    if (item.State & TVIS_CUT) style |= ILD_SELECTED;
    const Integer y = g.Image.Top + (g.Image.Height() - list->GetHeight()) / 2;
    ImageList_DrawEx(t.Normal, index, dc, g.Image.Left, y, 0, 0, CLR_NONE, CLR_DEFAULT, style);
}

struct TColours {
    COLORREF Text;
    COLORREF Back;
    bool Filled; // the label gets a background of its own
};

// The order of the tests is the order of precedence: disabled, drop target or focused selection,
// selection kept without focus, hot item, plain. A disabled window shows no highlight at all, just
// grey text.
TColours ItemColours(const TTree& t, const TItem& item, COLORREF text, COLORREF back) {
    const bool enabled = IsWindowEnabled(t.Wnd) != FALSE;
    const bool selected = &item == t.Caret || (item.State & TVIS_SELECTED);
    const bool drop = &item == t.Drop || (item.State & TVIS_DROPHILITED);
    if (!enabled) return {Look(clGrayText), back, false};
    // While there is a drop target, the highlight belongs to it. A focused caret elsewhere fails
    // this test and, through !t.Drop, the next one as well, so it is drawn without a fill until
    // the drop target is cleared.
    if (drop || (selected && t.Focused && (!t.Drop || &item == t.Drop)))
        return {Look(clHighlightText), Look(clHighlight), true};
    if (selected && t.Has(TVS_SHOWSELALWAYS) && !t.Drop) return {Look(clWindowText), Look(clBtnFace), true};
    if (&item == t.Hot) return {Look(clHotLight), back, false};
    return {text, back, false};
}

// The default drawing of one row. Font: the one in the DC.
void PaintRow(TTree& t, HDC dc, TItem& item, const TItemGeometry& g, COLORREF text, COLORREF back, COLORREF lines,
              bool ownColours) {
    if (t.Has(TVS_HASLINES)) PaintLines(t, dc, item, g, lines);
    if (g.Button) PaintButton(t, dc, item, g);
    if (!g.State.IsEmpty()) PaintState(t, dc, item, g);
    // Here just the caret counts, while ItemColours also accepts an item that carries
    // TVIS_SELECTED itself. Such an item gets the highlight but keeps its normal image and has no
    // focus rectangle.
    const bool selected = &item == t.Caret;
    if (!g.Image.IsEmpty()) PaintImage(t, dc, item, g, selected);
    // Asking the parent for the image may have ended the window, and the code below reads its
    // style through t.Wnd.
    if (t.Dead) return;
    TColours c = ItemColours(t, item, text, back);
    // Colours from a custom draw handler replace the highlight too. The handler was given the
    // highlight colours of a selected row, so leaving them unchanged keeps the fill. A background
    // of ClrNone or the window colour means no fill.
    if (ownColours) c = {text, back, back != ClrNone && back != Look(clWindow)};
    const bool fullRow = t.Has(TVS_FULLROWSELECT);
    TRect area = g.Text;
    // The fill starts at the label even in full row mode, so it does not cover the lines, button
    // and images already drawn to its left.
    if (fullRow && c.Filled) area.Right = g.Row.Right;
    if (c.Filled) Fill(dc, area, c.Back);
    // The item being edited keeps its background and focus rectangle but not its text, which would
    // otherwise show around the edit control.
    if (&item != t.EditItem) {
        const String& label = g.Label;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, c.Text);
        // The label rectangle includes 2 pixels of margin on each side, taken off again here. The
        // max keeps the right edge from passing to the left of the text start when the label is
        // very narrow.
        TRect r{g.Text.Left + 2, g.Text.Top, std::max(g.Text.Left + 2, g.Text.Right - 2), g.Text.Bottom};
        DrawText(dc, label, r,
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT | (t.Has(TVS_RTLREADING) ? UINT(DT_RTLREADING) : 0u));
        if (&item == t.Hot && !c.Filled)
            for (Integer x = r.Left; x < r.Right; ++x) SetPixel(dc, x, r.Bottom - 2, c.Text);
    }
    if (selected && t.Focused) {
        const TRect focus = fullRow ? TRect{g.Text.Left, g.Row.Top, g.Row.Right, g.Row.Bottom} : g.Text;
        SetTextColor(dc, Look(clWindowText));
        SetBkColor(dc, Look(clWindow));
        DrawFocusRect(dc, &focus);
    }
}

// The answer holds the CDRF_ bits that steer the rest of the paint. The parent's handler runs
// inside this call and may change or destroy the tree, so callers test t.Dead before they touch
// the tree again.
LRESULT CustomDraw(TTree& t, TNMTVCustomDraw& cd) { return Notify(t, NM_CUSTOMDRAW, cd.nmcd.hdr); }

// The state is worked out anew for each notification, because a handler may have moved the caret
// or the hot item in between. A drop target is reported as selected, in line with its highlight.
UINT DrawState(const TTree& t, const TItem& item) {
    UINT s = 0;
    if (&item == t.Caret || (item.State & TVIS_SELECTED) || &item == t.Drop) s |= CDIS_SELECTED;
    if (&item == t.Caret && t.Focused) s |= CDIS_FOCUS;
    if (&item == t.Hot) s |= CDIS_HOT;
    if (!IsWindowEnabled(t.Wnd)) s |= CDIS_DISABLED;
    return s;
}

} // namespace

void Paint(TTree& t, HDC dc) {
    const TRect client = ClientRect(t);
    const COLORREF back = t.Back == ClrNone ? Look(clWindow) : t.Back;
    const COLORREF text = t.TextColor == ClrNone ? Look(clWindowText) : t.TextColor;
    const COLORREF lines = t.LineColor == ClrDefault || t.LineColor == ClrNone ? Look(clGrayText) : t.LineColor;
    Fill(dc, client, back);
    const HGDIOBJ oldFont = SelectObject(dc, ToGdiObj(t.Font));

    TNMTVCustomDraw cd;
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = client;
    cd.clrText = text;
    cd.clrTextBk = back;
    const LRESULT pre = CustomDraw(t, cd);
    if (t.Dead) return;
    // A handler that skips the default here has taken over the whole paint: no rows are drawn and
    // no post-paint notification follows.
    if (pre & CDRF_SKIPDEFAULT) {
        SelectObject(dc, oldFont);
        return;
    }

    // The rows are brought up to date after the pre-paint notification, since its handler may have
    // added, removed or expanded items.
    EnsureRows(t);
    TRect clip;
    if (GetClipBox(dc, &clip) == 0 /* no clip region */ || clip.IsEmpty()) clip = client;
    const Integer h = ItemHeight(t);
    // With rows 16 high, Top at 3 and a clip from 20 to 50, the first row is 3 + 20 / 16 = 4 and
    // the last 3 + 49 / 16 = 6. The - 1 is there because the bottom edge is exclusive. An empty
    // tree gives a last row of -1 and the loop does not run.
    const Integer firstRow = t.Top + std::max(0, clip.Top) / h;
    const Integer lastRow = std::min<Integer>(Integer(t.Rows.size()) - 1, t.Top + (std::min(clip.Bottom, client.Bottom) - 1) / h);
    for (Integer row = firstRow; row <= lastRow; ++row) {
        if (t.RowsDirty) {
            // a handler changed the tree while it was painted: paint again
            InvalidateRect(t.Wnd, nullptr, TRUE);
            break;
        }
        TItem* item = t.Rows[std::size_t(row)];
        const TItemGeometry g = Geometry(t, *item);
        if (t.Dead) return;
        // Fonts and colours that the handler or PaintRow select are undone by the matching
        // RestoreDC, so one row's settings do not leak into the next.
        const Integer saved = SaveDC(dc);
        SelectObject(dc, ToGdiObj((item->State & TVIS_BOLD) && t.BoldFont ? t.BoldFont : t.Font));
        // These colours are what the handler gets to see. Unless it supplies its own, PaintRow
        // works them out again from the tree as the handler left it.
        const TColours c = ItemColours(t, *item, text, back);
        LRESULT answer = CDRF_DODEFAULT;
        bool own = false;
        COLORREF itemText = text, itemBack = back;
        if (pre & CDRF_NOTIFYITEMDRAW) {
            // The id is kept because the handler may delete the item and leave the pointer
            // dangling. The lookup after the call gives null in that case, and the paint stops and
            // is asked for again.
            const std::uintptr_t id = item->Id;
            TNMTVCustomDraw ic;
            ic.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            ic.nmcd.hdc = dc;
            ic.nmcd.rc = g.Row;
            ic.nmcd.dwItemSpec = id;
            ic.nmcd.uItemState = DrawState(t, *item);
            ic.nmcd.lItemlParam = item->Param;
            ic.clrText = c.Text;
            ic.clrTextBk = c.Filled ? c.Back : back;
            ic.iLevel = item->Level;
            answer = CustomDraw(t, ic);
            if (t.Dead) return;
            item = t.Find(reinterpret_cast<HTREEITEM>(id));
            if (!item || t.RowsDirty) {
                RestoreDC(dc, saved);
                InvalidateRect(t.Wnd, nullptr, TRUE);
                break;
            }
            // Changed colours count just when the handler also returns CDRF_NEWFONT. Without that
            // bit they are ignored and the row has its usual look.
            if (answer & CDRF_NEWFONT) {
                own = true;
                itemText = ic.clrText;
                itemBack = ic.clrTextBk;
            }
        }
        if (!(answer & CDRF_SKIPDEFAULT)) PaintRow(t, dc, *item, g, itemText, itemBack, lines, own);
        if (t.Dead) return;
        RestoreDC(dc, saved);
        if (answer & CDRF_NOTIFYPOSTPAINT) {
            TNMTVCustomDraw post;
            post.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
            post.nmcd.hdc = dc;
            post.nmcd.rc = g.Row;
            post.nmcd.dwItemSpec = item->Id;
            post.nmcd.uItemState = DrawState(t, *item);
            post.nmcd.lItemlParam = item->Param;
            post.iLevel = item->Level;
            CustomDraw(t, post);
            if (t.Dead) return;
            EnsureRows(t);
        }
    }
    if (pre & CDRF_NOTIFYPOSTPAINT) {
        TNMTVCustomDraw post;
        post.nmcd.dwDrawStage = CDDS_POSTPAINT;
        post.nmcd.hdc = dc;
        post.nmcd.rc = client;
        CustomDraw(t, post);
        if (t.Dead) return;
    }
    SelectObject(dc, oldFont);
}

// The drag image is the item's normal image followed by its label, on the window colour and one
// row high. Finding the geometry, text or image may call the parent, and the result is null if the
// window was destroyed meanwhile.
HIMAGELIST CreateDragImage(TTree& t, TItem& item) {
    const TItemGeometry g = Geometry(t, item);
    if (t.Dead) return nullptr;
    const String label = DisplayText(t, item);
    if (t.Dead) return nullptr;
    const Integer imageWidth = g.Image.IsEmpty() ? 0 : g.Image.Width();
    // A 16 pixel image and a label rectangle of 54 give a width of 70, with the text starting at
    // 18. The lower limit of 1 avoids an empty bitmap.
    const Integer width = std::max(1, imageWidth + g.Text.Width());
    const Integer height = std::max(1, g.Row.Height());
    TBitmap bmp(width, height);
    HDC dc = bmp.GetCanvas()->GetHandle();
    Fill(dc, TRect{0, 0, width, height}, Look(clWindow));
    if (TCustomImageList* list = ImageListOf(t.Normal)) {
        // The normal image is used even when the item is the caret. An index outside the list
        // leaves the image's place blank.
        const Integer index = DisplayImage(t, item, false);
        if (t.Dead) return nullptr;
        if (index >= 0 && index < list->GetCount())
            ImageList_DrawEx(t.Normal, index, dc, 0, (height - list->GetHeight()) / 2, 0, 0, CLR_NONE, CLR_DEFAULT,
                             ILD_TRANSPARENT);
    }
    const HGDIOBJ old = SelectObject(dc, ToGdiObj(t.Font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Look(clWindowText));
    TRect r{imageWidth + 2, 0, width, height};
    DrawText(dc, label, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    SelectObject(dc, old);
    auto* list = new TDragImageList(nullptr);
    list->SetSize(width, height);
    list->Add(&bmp, nullptr);
    return list->GetHandle();
}

} // namespace velmora::treeview

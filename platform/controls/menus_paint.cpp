// The platform's look of menus: item sizes, the classic item drawing, and
// the layout and painting of popups and menu bars that a presenter (and a
// test's snapshot) shows.
#include "platform/controls/controlpaint.h"
#include "platform/controls/menus.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/windows/sysmetrics.h"

#include <algorithm>

namespace velmora {

namespace {

// Turns a menu's visible items into rectangles and then into pixels. PaintPopupMenu and
// PaintMenuBar each run their layout function first and draw into the rectangles it returns, so
// nothing is cached between paints. Both steps ask UsesOwnerDraw about an item: either it measures
// and draws itself, or MenuItemDefaultSize and DrawMenuItemDefault do so. Those two have to keep
// to the same constants and conditions, since one reserves the space that the other fills. The
// canvas is shared state, because measuring an item also changes the font style.
constexpr Integer GlyphBox = 16;        // check marks and bitmaps
constexpr Integer TextGap = 4;          // between the glyph column and the caption
constexpr Integer ShortCutGap = 16;     // between the caption and its shortcut
constexpr Integer ArrowColumn = 16;     // the sub-menu arrow at the right
constexpr Integer SeparatorHeight = 9;
constexpr Integer BarItemPadding = 6;   // left and right of a menu-bar caption
constexpr Integer PopupBorder = 3;      // frame and margin round a popup's items

// A system colour as the active style shows it.
TColor Look(TColor Color) { return StyleServices()->GetSystemColor(Color); }

TCustomImageList* ImagesOf(const TMenuItem* Item) { return Item->GetImageList(); }

// False for a missing list and for an index outside 0 to GetCount() - 1. Once this returns true,
// callers use ImagesOf without a null check.
bool HasImage(const TMenuItem* Item) {
    TCustomImageList* images = ImagesOf(Item);
    return images && Item->GetImageIndex() >= 0 && Item->GetImageIndex() < images->GetCount();
}

// The width of the check-and-image column of a popup's items.
Integer GlyphColumn(const TMenuItem* Item) {
    // At least 16 wide, plus 4 of padding: a list 16 wide gives 20, one 24 wide gives 28. The
    // list's width counts even when this item shows no image, so captions of items sharing a list
    // line up.
    Integer w = GlyphBox;
    if (TCustomImageList* images = ImagesOf(Item)) w = std::max(w, images->GetWidth());
    return w + 4;
}

// The canvas font of an item: bold for the default item.
void UseItemFont(TCanvas* Canvas, const TMenuItem* Item, TOwnerDrawState State) {
    // Only the bold flag changes; other styles survive. The Exclude branch matters because items
    // share the canvas: without it, those after the default item would stay bold.
    TFontStyles style = Canvas->GetFont()->GetStyle();
    if (Item->GetDefault() || State.Contains(odDefault))
        style.Include(fsBold);
    else
        style.Exclude(fsBold);
    Canvas->GetFont()->SetStyle(style);
}

Integer CaptionWidth(TCanvas* Canvas, const String& Caption) {
    TRect r{0, 0, 0, 0};
    // DT_CALCRECT makes the call fit r to the text instead of drawing it. The result depends on
    // the current canvas font, so UseItemFont has to run first.
    DrawControlText(Canvas, Caption, r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS, Canvas->GetFont()->GetColor());
    return r.Width();
}

// A menu with an image list takes this path too, even with OwnerDraw off; an item without a parent
// menu gets the default drawing. Layout and painting must share this test, or an item would be
// drawn at a size measured by the other path.
bool UsesOwnerDraw(TMenuItem* Item) {
    TMenu* menu = Item->GetParentMenu();
    return menu && (menu->GetOwnerDraw() || menu->GetImages());
}

// Tries the image, then the bitmap, then the check mark, and stops at the first that applies. A
// checked item with an image is marked by a framed checker pattern behind it; one with a bitmap
// gets no extra mark here.
void DrawItemGlyph(TMenuItem* Item, TCanvas* Canvas, const TRect& Column, TOwnerDrawState State, TColor TextColor) {
    const bool enabled = !State.Contains(odDisabled);
    if (HasImage(Item)) {
        TCustomImageList* images = ImagesOf(Item);
        const TRect at = CenteredRect(Column, images->GetWidth(), images->GetHeight());
        if (Item->GetChecked()) {
            TRect box = InflatedRect(at, 1, 1);
            FillChecker(Canvas, box, clBtnFace, clBtnHighlight);
            Frame3D(Canvas, box, clBtnShadow, clBtnHighlight, 1);
        }
        images->Draw(Canvas, at.Left, at.Top, Item->GetImageIndex(), enabled);
        return;
    }
    if (Item->HasBitmap()) {
        TBitmap* bitmap = Item->GetBitmap();
        // Each side is capped on its own, so a 32 by 8 bitmap is squeezed to 16 by 8, while one
        // within 16 by 16 keeps its size.
        const TRect at = CenteredRect(Column, std::min(GlyphBox, bitmap->GetWidth()),
                                      std::min(GlyphBox, bitmap->GetHeight()));
        Canvas->StretchDraw(at, bitmap);
        return;
    }
    if (Item->GetChecked()) {
        const TRect box = CenteredRect(Column, GlyphBox, GlyphBox);
        if (Item->GetRadioItem())
            DrawBulletGlyph(Canvas, box, TextColor);
        else
            DrawCheckGlyph(Canvas, box, TextColor);
    }
}

} // namespace

TSize MenuItemDefaultSize(TMenuItem* Item, TCanvas* ACanvas, bool TopLevel) {
    UseItemFont(ACanvas, Item, {});
    const Integer textHeight = ACanvas->TextHeight(u"Wg");
    if (TopLevel) {
        Integer w = CaptionWidth(ACanvas, Item->GetCaption()) + 2 * BarItemPadding;
        if (HasImage(Item)) w += ImagesOf(Item)->GetWidth() + TextGap;
        return {w, std::max(GetSystemMetrics(SM_CYMENU), textHeight + 4)};
    }
    // Asks for no more than the glyph column; LayoutPopupMenu later stretches the separator to the
    // full column width.
    if (Item->IsLine()) return {GlyphColumn(Item), SeparatorHeight};
    // The arrow column is reserved even without a sub-menu. With a glyph column of 20, a caption
    // of 60 and a shortcut of 40, w is 20 + 4 + 60 + 16 = 100, then 100 + 16 + 40 = 156.
    Integer w = GlyphColumn(Item) + TextGap + CaptionWidth(ACanvas, Item->GetCaption()) + ArrowColumn;
    if (Item->GetShortCut() != scNone && Item->GetCount() == 0)
        w += ShortCutGap + CaptionWidth(ACanvas, ShortCutToText(Item->GetShortCut()));
    Integer h = std::max(GetSystemMetrics(SM_CYMENU), textHeight + 6);
    if (HasImage(Item)) h = std::max(h, ImagesOf(Item)->GetHeight() + 4);
    return {w, h};
}

void DrawMenuItemDefault(TMenuItem* Item, TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State,
                         bool TopLevel) {
    const bool selected = State.Contains(odSelected) || State.Contains(odHotLight);
    const bool enabled = !State.Contains(odDisabled) && !State.Contains(odGrayed);
    // Selection wins over the level: a selected item is clHighlight in a bar and in a popup alike,
    // and only unselected ones differ.
    const TColor face = Look(TopLevel && !selected ? clMenuBar : selected ? clHighlight : clMenu);
    const TColor textColor = Look(selected ? clHighlightText : clMenuText);
    ACanvas->GetBrush()->SetStyle(bsSolid);
    ACanvas->GetBrush()->SetColor(face);
    ACanvas->FillRect(ARect);
    UseItemFont(ACanvas, Item, State);

    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
    if (State.Contains(odNoAccel)) flags |= DT_HIDEPREFIX;
    // Takes the rectangle by value, so the caption and the shortcut can be drawn from the same
    // one. Selected disabled text is drawn plainly in grey; DrawDisabledText serves only the
    // unselected case.
    auto caption = [&](TRect r, const String& text, UINT more) {
        if (enabled)
            DrawControlText(ACanvas, text, r, flags | more, textColor);
        else if (selected)
            DrawControlText(ACanvas, text, r, flags | more, Look(clGrayText));
        else
            DrawDisabledText(ACanvas, text, r, flags | more);
    };

    if (TopLevel) {
        TRect r = ARect;
        if (HasImage(Item)) {
            TCustomImageList* images = ImagesOf(Item);
            images->Draw(ACanvas, r.Left + BarItemPadding / 2, r.Top + (r.Height() - images->GetHeight()) / 2,
                         Item->GetImageIndex(), enabled);
            r.Left += images->GetWidth() + TextGap;
        }
        caption(r, Item->GetCaption(), DT_CENTER);
        return;
    }

    if (Item->IsLine()) {
        // A dark line above a light one reads as a groove. With Top 0 and a height of 9, y is 4 -
        // 1 = 3, so the lines lie at 3 and 4.
        const Integer y = ARect.Top + ARect.Height() / 2 - 1;
        ACanvas->GetPen()->SetColor(Look(clBtnShadow));
        ACanvas->MoveTo(ARect.Left + 1, y);
        ACanvas->LineTo(ARect.Right - 1, y);
        ACanvas->GetPen()->SetColor(Look(clBtnHighlight));
        ACanvas->MoveTo(ARect.Left + 1, y + 1);
        ACanvas->LineTo(ARect.Right - 1, y + 1);
        return;
    }

    const TRect column{ARect.Left, ARect.Top, ARect.Left + GlyphColumn(Item), ARect.Bottom};
    DrawItemGlyph(Item, ACanvas, column, State, enabled ? textColor : Look(clGrayText));

    // Caption and shortcut share this rectangle from opposite ends. In an item 156 wide with a
    // glyph column of 20 it runs from 24 to 140: a caption of 60 ends at 84 and a shortcut of 40
    // starts at 100, which leaves ShortCutGap between them.
    TRect text{column.Right + TextGap, ARect.Top, ARect.Right - ArrowColumn, ARect.Bottom};
    caption(text, Item->GetCaption(), DT_LEFT);
    if (Item->GetShortCut() != scNone && Item->GetCount() == 0) caption(text, ShortCutToText(Item->GetShortCut()), DT_RIGHT);
    if (Item->GetCount() > 0) {
        const TRect arrow{ARect.Right - ArrowColumn, ARect.Top, ARect.Right, ARect.Bottom};
        DrawArrowGlyph(ACanvas, arrow, TGlyphDirection::Right, enabled ? textColor : Look(clGrayText));
    }
}

// Stacks visible items downwards and starts a new column at a break. Items of 50 by 20 and 70 by
// 20, then an mbBarBreak item of 40 by 20, give a first column from 3 to 73 and a second starting
// at 75; PopupSize becomes 118 by 46. Without visible items it is 6 by 6.
std::vector<TMenuItemLayout> LayoutPopupMenu(TMenuItem* Parent, TCanvas* ACanvas, TSize& PopupSize) {
    std::vector<TMenuItemLayout> layout;
    std::vector<std::size_t> columnStarts;
    Integer x = PopupBorder, y = PopupBorder, columnWidth = 0, bottom = PopupBorder;
    // An item's final width is known only when its column is complete. This reads columnWidth by
    // reference, so it must run before that is reset for the next column.
    auto closeColumn = [&](std::size_t from) {
        for (std::size_t i = from; i < layout.size(); ++i) layout[i].Rect.Right = layout[i].Rect.Left + columnWidth;
    };
    std::size_t columnFrom = 0;
    for (Integer i = 0; i < Parent->GetCount(); ++i) {
        TMenuItem* item = Parent->GetItems(i);
        if (!item->GetVisible()) continue;
        Integer w = 0, h = 0;
        if (UsesOwnerDraw(item)) {
            item->MeasureItem(ACanvas, w, h);
        } else {
            const TSize s = MenuItemDefaultSize(item, ACanvas, false);
            w = s.cx;
            h = s.cy;
        }
        // A break on the first visible item is ignored, as there is no column to close yet. The 2
        // extra pixels for mbBarBreak hold the divider that PaintPopupMenu draws.
        if (item->GetBreak() != mbNone && !layout.empty()) {
            closeColumn(columnFrom);
            x += columnWidth + (item->GetBreak() == mbBarBreak ? 2 : 0);
            y = PopupBorder;
            columnWidth = 0;
            columnFrom = layout.size();
        }
        layout.push_back({item, Bounds(x, y, w, h)});
        columnWidth = std::max(columnWidth, w);
        y += h;
        bottom = std::max(bottom, y);
    }
    closeColumn(columnFrom);
    PopupSize = {x + columnWidth + PopupBorder, bottom + PopupBorder};
    return layout;
}

void PaintPopupMenu(TMenuItem* Parent, TCanvas* ACanvas, TMenuItem* Hot, bool NoAccel) {
    // Starts from a fresh default font, so nothing left on the canvas affects the measuring that
    // follows.
    ACanvas->GetFont()->Assign(std::make_unique<TFont>().get());
    TSize size;
    const std::vector<TMenuItemLayout> layout = LayoutPopupMenu(Parent, ACanvas, size);
    TRect frame{0, 0, size.cx, size.cy};
    ACanvas->GetBrush()->SetStyle(bsSolid);
    ACanvas->GetBrush()->SetColor(Look(clMenu));
    ACanvas->FillRect(frame);
    Frame3D(ACanvas, frame, Look(cl3DLight), Look(cl3DDkShadow), 1);
    Frame3D(ACanvas, frame, Look(clBtnHighlight), Look(clBtnShadow), 1);
    for (std::size_t i = 0; i < layout.size(); ++i) {
        TMenuItem* item = layout[i].Item;
        // The divider fills the 2 pixels the layout left before this column and runs the full
        // inner height, not just the item's. The i > 0 test mirrors the layout, which ignores a
        // break on the first item.
        if (item->GetBreak() == mbBarBreak && i > 0) {
            const Integer x = layout[i].Rect.Left - 2;
            ACanvas->GetPen()->SetColor(Look(clBtnShadow));
            ACanvas->MoveTo(x, PopupBorder);
            ACanvas->LineTo(x, size.cy - PopupBorder);
            ACanvas->GetPen()->SetColor(Look(clBtnHighlight));
            ACanvas->MoveTo(x + 1, PopupBorder);
            ACanvas->LineTo(x + 1, size.cy - PopupBorder);
        }
        TOwnerDrawState state;
        // A separator is never shown as selected, even when it is the hot item.
        if (item == Hot && !item->IsLine()) state.Include(odSelected);
        if (!item->GetEnabled()) state = state + TOwnerDrawState{odDisabled, odGrayed};
        if (item->GetChecked()) state.Include(odChecked);
        if (item->GetDefault()) state.Include(odDefault);
        if (NoAccel) state.Include(odNoAccel);
        if (UsesOwnerDraw(item))
            item->AdvancedDrawItem(ACanvas, layout[i].Rect, state, false);
        else
            DrawMenuItemDefault(item, ACanvas, layout[i].Rect, state, false);
    }
}

std::vector<TMenuItemLayout> LayoutMenuBar(TMenu* Menu, TCanvas* ACanvas, const TRect& Rect) {
    std::vector<TMenuItemLayout> layout;
    Integer x = Rect.Left;
    TMenuItem* root = Menu->GetItems();
    for (Integer i = 0; i < root->GetCount(); ++i) {
        TMenuItem* item = root->GetItems(i);
        if (!item->GetVisible()) continue;
        Integer w = 0, h = 0;
        if (UsesOwnerDraw(item)) {
            item->MeasureItem(ACanvas, w, h);
        } else {
            const TSize s = MenuItemDefaultSize(item, ACanvas, true);
            w = s.cx;
            h = s.cy;
        }
        // Items form a single row without wrapping, and their height is cut to the bar's bottom
        // edge.
        layout.push_back({item, TRect{x, Rect.Top, x + w, std::min(Rect.Bottom, Rect.Top + h)}});
        x += w;
    }
    return layout;
}

// Unlike PaintPopupMenu, this keeps the caller's canvas font, so the caller chooses the bar's
// typeface and size. The hot item is passed as odHotLight, which DrawMenuItemDefault treats like
// odSelected.
void PaintMenuBar(TMenu* Menu, TCanvas* ACanvas, const TRect& Rect, TMenuItem* Hot) {
    ACanvas->GetBrush()->SetStyle(bsSolid);
    ACanvas->GetBrush()->SetColor(Look(clMenuBar));
    ACanvas->FillRect(Rect);
    for (const TMenuItemLayout& l : LayoutMenuBar(Menu, ACanvas, Rect)) {
        TOwnerDrawState state;
        if (l.Item == Hot) state.Include(odHotLight);
        if (!l.Item->GetEnabled()) state = state + TOwnerDrawState{odDisabled, odGrayed};
        if (UsesOwnerDraw(l.Item))
            l.Item->AdvancedDrawItem(ACanvas, l.Rect, state, true);
        else
            DrawMenuItemDefault(l.Item, ACanvas, l.Rect, state, true);
    }
}

} // namespace velmora

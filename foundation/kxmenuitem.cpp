/*
 * Paints menu items in the themed, classic and mirrored classic looks. AdvancedDrawItem first
 * gives way to drawing handlers, then picks one painter by system version, theme state and reading
 * direction. Each painter works outwards from the glyph: the glyph's rectangle fixes where the
 * text area starts, and the caption's measured rectangle fixes where the shortcut goes, so the
 * steps cannot be reordered freely. No state is kept between calls; each painter computes its
 * TDrawState again, and the canvas's brush and font carry colours from one step to the next.
 */
#include "foundation/kxmenuitem.h"

#include "platform/classes/classregistry.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/graphics/themeparts.h"
#include "platform/windowclasses/stdpaint.h"
#include "platform/windows/sysmetrics.h"

#include <algorithm>

namespace velmora {

namespace {

// Goes behind the image of a checked item in the themed look, where it stands in for a check mark.
// TColor keeps red in the low byte and blue in the third, hence the reversed order.
constexpr TColor CheckedImageBack = TColor(105 << 16 | 214 << 8 | 255); // RGB(255, 214, 105)

// What one call draws with: computed afresh, nothing kept.
struct TDrawState {
    bool Selected = false;
    // Each flag means "this system or later", not that one system: version 6.1 on the NT platform
    // sets Win98, Win2000, WinXP and Vista together.
    bool Win98 = false, Win2000 = false, WinXP = false, FlatMenus = false, Vista = false;
    TCustomImageList* Images = nullptr;
    bool ValidIndex = false;
    bool DrawsImage = false;
};

TDrawState StateOf(TMenuItem* Item, TOwnerDrawState State) {
    TDrawState s;
    s.Selected = State.Contains(odSelected);
    // Version 4.0 fails and 4.10 passes. The next two lines work the same way: 5.0 on NT sets
    // Win2000 but not WinXP, and 5.1 sets both.
    s.Win98 = Win32MajorVersion > 4 || (Win32MajorVersion == 4 && Win32MinorVersion > 0);
    s.Win2000 = Win32MajorVersion > 4 && Win32Platform == VER_PLATFORM_WIN32_NT;
    s.WinXP = Win32MajorVersion > 5 || (Win32MajorVersion == 5 && Win32MinorVersion >= 1);
    BOOL flat = FALSE;
    // Flat menus are asked about only on XP or later with styles available; otherwise flat keeps
    // its FALSE.
    if (s.WinXP && StyleServices()->GetAvailable()) SystemParametersInfo(SPI_GETFLATMENU, 0, &flat, 0);
    s.FlatMenus = flat != FALSE;
    s.Vista = Win32MajorVersion >= 6;
    s.Images = Item->GetImageList();
    // With ten images, indexes 0 to 9 are valid; -1 and 10 are not, and nothing is drawn from the
    // list for them.
    s.ValidIndex = s.Images && Item->GetImageIndex() >= 0 && Item->GetImageIndex() < s.Images->GetCount();
    // Also true for a checked item with neither a valid index nor a bitmap: the list then only
    // lends its cell size, and a check or bullet is drawn in that cell.
    s.DrawsImage = s.Images && (s.ValidIndex || (Item->GetChecked() && !Item->HasBitmap()));
    return s;
}

TThemedElementDetails Part(Integer APart, Integer AState) {
    return TThemedElementDetails::Create(teMenu, APart, AState);
}

TSize PartSize(HDC DC, Integer APart, Integer AState) {
    // Starts at zero, so a query that leaves s untouched yields an empty size instead of random
    // numbers.
    TSize s{0, 0};
    StyleServices()->GetElementSize(DC, Part(APart, AState), esActual, s);
    return s;
}

TElementMargins PartMargins(HDC DC, Integer APart, Integer AState, TElementMargin Kind) {
    TElementMargins m;
    StyleServices()->GetElementMargins(DC, Part(APart, AState), Kind, m);
    return m;
}

// Leaves the canvas brush solid and in Color. Callers that need the earlier colour afterwards must
// put it back, as the classic painters do with itemBrush.
void Fill(TCanvas* C, const TRect& R, TColor Color) {
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(Color);
    C->FillRect(R);
}

void Bold(TCanvas* C) {
    TFontStyles st = C->GetFont()->GetStyle();
    st.Include(fsBold);
    C->GetFont()->SetStyle(st);
}

// The platform's menu text: in the font's colour, or the disabled look.
void MenuText(TCanvas* C, const String& Text, TRect& R, UINT Flags, bool Enabled, bool Selected) {
    // Measuring takes this path even for a disabled item, since no pixels are drawn and the look
    // does not matter.
    if ((Flags & DT_CALCRECT) || Enabled)
        DrawControlText(C, Text, R, Flags, C->GetFont()->GetColor());
    else if (Selected)
        DrawControlText(C, Text, R, Flags, clGrayText);
    else
        DrawDisabledText(C, Text, R, Flags);
}

// Draws (or, with DT_CALCRECT, measures) a caption with the popup item's
// themed text.
void ThemedText(TMenuItem* Item, TCanvas* C, String Text, TRect& R, UINT Flags, bool RightToLeft) {
    if (RightToLeft) Flags |= DT_RIGHT | DT_RTLREADING;
    // An empty caption, or a lone "&" that shows nothing, gets a space so that the measured
    // rectangle still has the height of a text line. Text is taken by value for this reason.
    if ((Flags & DT_CALCRECT) && (Text.empty() || Text == u"&")) Text += u" ";
    // A clear brush keeps the text from painting a box over the background and highlight drawn
    // before it.
    C->GetBrush()->SetStyle(bsClear);
    if (Item->GetDefault()) Bold(C);
    StyleServices()->DrawText(C->GetHandle(), Part(MENU_POPUPITEM, Item->GetEnabled() ? MPI_NORMAL : MPI_DISABLED),
                              Text, R, Flags, C->GetFont()->GetColor());
}

// Centres a box of 16 by 16 in G, but uses the bitmap's own size in a direction where it is below
// Limit. With a limit of 20, a bitmap 18 wide keeps 18, while one 24 wide is squeezed to 16.
TRect Bitmap16In(const TRect& G, TBitmap* B, TSize Limit) {
    Integer w = 16, h = 16;
    if (B->GetWidth() < Limit.cx) w = B->GetWidth();
    if (B->GetHeight() < Limit.cy) h = B->GetHeight();
    return CenteredRect(G, w, h);
}

} // namespace

void TkxMenuItem::AdvancedDrawItem(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State, bool TopLevel) {
    const TDrawState s = StateOf(this, State);
    TMenu* menu = GetParentMenu();
    // Handlers take over only when the item has a menu that is owner-drawn or has images. DrawItem
    // runs first, so whatever OnAdvancedDrawItem paints lies on top, and none of the painters
    // below runs.
    if (menu && (menu->GetOwnerDraw() || menu->GetImages()) && (OnAdvancedDrawItem || OnDrawItem)) {
        DrawItem(ACanvas, ARect, s.Selected);
        if (OnAdvancedDrawItem) OnAdvancedDrawItem(this, ACanvas, ARect, State);
        return;
    }
    if (s.Vista && StyleServices()->GetEnabled()) {
        DrawThemed(ACanvas, ARect, State, TopLevel, menu && menu->IsRightToLeft());
        return;
    }
    // The canvas starts as the menu's: its colours, its text colour.
    ACanvas->GetBrush()->SetColor(s.Selected ? clHighlight : clMenu);
    // The brush and font colours set here are input for the classic painters, which read the brush
    // back as the item's own colour.
    ACanvas->GetFont()->SetColor(s.Selected ? clHighlightText : clMenuText);
    if (!menu || menu->IsRightToLeft())
        DrawClassicMirrored(ACanvas, ARect, State, TopLevel);
    else
        DrawClassic(ACanvas, ARect, State, TopLevel);
}

// Sizing is left wholly to the base class; the painters have to fit their layout into the
// rectangle that results.
void TkxMenuItem::MeasureItem(TCanvas* ACanvas, Integer& Width, Integer& Height) {
    TMenuItem::MeasureItem(ACanvas, Width, Height);
}

// Draws in layers: background, gutter, glyph, highlight, then text. R mirrors the layout, with the
// glyph column at the right edge. ARect is a copy, and the later rectangles are all derived from
// it.
void TkxMenuItem::DrawThemed(TCanvas* C, TRect ARect, TOwnerDrawState State, bool TopLevel, bool R) {
    const TDrawState s = StateOf(this, State);
    HDC dc = C->GetHandle();
    TCustomStyleServices* ss = StyleServices();
    const bool enabled = GetEnabled();

    // 1. background and text colour
    if (TopLevel) {
        TColor text = clMenuText;
        if (s.Selected || State.Contains(odHotLight)) {
            C->GetBrush()->SetColor(clMenuHighlight);
            // The font changes only if the theme supplies a colour; otherwise the canvas keeps the
            // one it came with.
            if (ss->GetElementColor(Part(MENU_BARITEM, enabled ? MBI_NORMAL : MBI_DISABLED), ecTextColor, text))
                C->GetFont()->SetColor(text);
        } else {
            C->GetBrush()->SetColor(clMenuBar);
        }
        C->GetBrush()->SetStyle(bsSolid);
        C->FillRect(ARect);
    } else {
        ss->DrawElement(dc, Part(MENU_POPUPBACKGROUND, 0), ARect);
        TColor text = clMenuText;
        if (ss->GetElementColor(Part(MENU_POPUPITEM, enabled ? MPI_NORMAL : MPI_DISABLED), ecTextColor, text))
            C->GetFont()->SetColor(text);
    }

    // 2-3. the check's size, margins and rectangle
    const Integer checkState = GetRadioItem() ? (enabled ? MC_BULLETNORMAL : MC_BULLETDISABLED)
                                              : (enabled ? MC_CHECKMARKNORMAL : MC_CHECKMARKDISABLED);
    const TSize CS = PartSize(dc, MENU_POPUPCHECK, checkState);
    const TElementMargins CM = PartMargins(dc, MENU_POPUPCHECK, checkState, emContent);
    // The margin on one side is counted twice, so the box is even around the mark: a check 16 wide
    // with a right margin of 3 gives 22.
    const Integer cw = CS.cx + 2 * CM.cxRightWidth, ch = CS.cy + 2 * CM.cyBottomHeight;
    TRect Ck = R ? TRect{ARect.Right - cw, ARect.Top, ARect.Right, ARect.Top + ch}
                 : TRect{ARect.Left, ARect.Top, ARect.Left + cw, ARect.Top + ch};

    // 4. the glyph's rectangle, grown for larger images; the check centred in it
    TRect G = Ck;
    if (s.Images) {
        // Grows by the excess over the bare check, so the margins survive. Left to right, images
        // 24 wide against a check of 16 widen the box from 22 to 30, and the check moves right by
        // (30 - 22) / 2 = 4.
        if (s.Images->GetHeight() > CS.cy) G.Bottom += s.Images->GetHeight() - CS.cy;
        if (s.Images->GetWidth() > CS.cx) {
            if (R)
                G.Left -= s.Images->GetWidth() - CS.cx;
            else
                G.Right += s.Images->GetWidth() - CS.cx;
        }
        Ck = MovedRect(Ck, (G.Right - Ck.Right) / 2, (G.Bottom - Ck.Bottom) / 2);
    }

    // 5. the gutter
    TRect U = G;
    // Mirrored, the gutter starts where the glyph box ends and runs left. In the other direction U
    // keeps the glyph box and extends past it, so one element lies behind both.
    if (R) U.Right = G.Left;
    const TSize GS = PartSize(dc, MENU_POPUPGUTTER, 0);
    const TElementMargins GM = PartMargins(dc, MENU_POPUPGUTTER, 0, emSizing);
    if (R) {
        U.Left -= GS.cx + CM.cxRightWidth;
        U.Right -= GM.cxRightWidth;
    } else {
        U.Right += GS.cx + CM.cxLeftWidth + GM.cxLeftWidth;
    }
    if (!TopLevel) ss->DrawElement(dc, Part(MENU_POPUPGUTTER, 0), U);

    // 6. the glyph
    if (!IsLine()) {
        // The order sets the priority: a valid image wins over the check mark, and the check mark
        // over the item's bitmap. A checked item with an image shows its state by the fill behind
        // the image.
        if (s.ValidIndex) {
            if (GetChecked()) Fill(C, Ck, CheckedImageBack);
            s.Images->Draw(C, G.Left + (G.Width() - s.Images->GetWidth()) / 2,
                           G.Top + (G.Height() - s.Images->GetHeight()) / 2, GetImageIndex(), enabled);
        } else if (GetChecked()) {
            if (!TopLevel) {
                // The background must come first, or it would cover the mark. Menu-bar items get
                // neither.
                ss->DrawElement(dc, Part(MENU_POPUPCHECKBACKGROUND, enabled ? MCB_NORMAL : MCB_DISABLED), Ck);
                ss->DrawElement(dc, Part(MENU_POPUPCHECK, checkState), Ck);
            }
        } else if (HasBitmap()) {
            C->StretchDraw(Bitmap16In(G, GetBitmap(), CS), GetBitmap());
        }
    }

    // 7. the hot popup item
    if (s.Selected && !TopLevel) ss->DrawElement(dc, Part(MENU_POPUPITEM, MPI_HOT), ARect);

    // 8-9. the text area
    const TElementMargins IM = PartMargins(dc, MENU_POPUPITEM, MPI_NORMAL, emSizing);
    const TSize SS = PartSize(dc, MENU_POPUPSUBMENU, MSM_NORMAL);
    TRect T = ARect;
    if (!TopLevel) {
        if (R)
            T.Right = U.Left - IM.cxLeftWidth;
        else
            T.Left = U.Right + IM.cxLeftWidth;
        // Room for the submenu arrow is kept on every popup item but separators, whether or not it
        // has children, so the shortcuts end at the same place.
        if (!IsLine()) {
            if (R)
                T.Left += SS.cx;
            else
                T.Right -= SS.cx;
        }
    } else {
        // A bar item has no gutter, so its caption starts after the glyph box if there is a glyph,
        // else after the item's margin.
        const bool glyph = (s.Images && GetImageIndex() != -1) || HasBitmap();
        const Integer indent = glyph ? G.Width() : IM.cxLeftWidth;
        if (R)
            T.Right = ARect.Right - indent;
        else
            T.Left = ARect.Left + indent;
    }

    // 10. the separator
    if (IsLine()) {
        // The line starts one pixel beyond the gutter. The return that follows keeps separators
        // away from the caption and shortcut steps.
        TRect S = ARect;
        if (R)
            S.Right = U.Left - 1;
        else
            S.Left = U.Right + 1;
        S.Bottom -= PartMargins(dc, MENU_POPUPSEPARATOR, 0, emSizing).cyBottomHeight;
        ss->DrawElement(dc, Part(MENU_POPUPSEPARATOR, 0), S);
        return;
    }

    // 11. the caption, centred vertically
    UINT flags = DT_LEFT | DT_EXPANDTABS | DT_SINGLELINE;
    if (State.Contains(odNoAccel)) flags |= DT_HIDEPREFIX;
    // Measured first, then drawn: DT_CALCRECT shrinks M to the text. A text 16 high in an area 22
    // high then moves down by 3.
    TRect M = T;
    ThemedText(this, C, GetCaption(), M, flags | DT_CALCRECT | DT_NOCLIP, R);
    if (R) {
        // Measuring left M as wide as the text; right alignment needs the full width back.
        M.Left = T.Left;
        M.Right = T.Right;
    }
    M = MovedRect(M, 0, (T.Height() - M.Height()) / 2);
    ThemedText(this, C, GetCaption(), M, flags, R);

    // 12. the shortcut
    if (!TopLevel && GetShortCut() != scNone && GetCount() == 0) {
        const String text = ShortCutToText(GetShortCut());
        TRect K = M;
        if (R) {
            K.Left = 2 * SS.cx + IM.cxLeftWidth + IM.cxRightWidth;
            K.Right = K.Left + C->TextWidth(text);
        } else {
            // The shortcut's area runs from the caption's end to the space kept for the arrow, and
            // the text is aligned to its right side.
            K.Left = M.Right;
            K.Right = T.Right - SS.cx - IM.cxLeftWidth;
        }
        MenuText(C, text, K, flags | DT_RIGHT, enabled, s.Selected);
    }
}

// Lays the item out from its left edge. Before XP the selected look is built from edges and a
// highlight beside the glyph; from XP on, the fill covers the whole item first. The brush colour
// left by AdvancedDrawItem is the starting point.
void TkxMenuItem::DrawClassic(TCanvas* C, TRect ARect, TOwnerDrawState State, bool TopLevel) {
    const TDrawState s = StateOf(this, State);
    const bool hot = State.Contains(odHotLight);
    const bool styled = StyleServices()->GetEnabled();
    // 1-2. colours and background
    if (s.WinXP && (s.FlatMenus || styled)) {
        if (s.Selected || hot) {
            C->GetBrush()->SetColor(styled ? clMenuHighlight : clHighlight);
            C->GetFont()->SetColor(clHighlightText);
        } else if (TopLevel) {
            C->GetBrush()->SetColor(clMenuBar);
        }
    }
    // Saved because filling the check's box changes the brush, and the selected bar item may need
    // this colour again.
    const TColor itemBrush = C->GetBrush()->GetColor();
    C->GetBrush()->SetStyle(bsSolid);
    // An older system's selected item is not filled here, because step 8 fills its text area and
    // leaves the glyph's cell alone.
    if (!s.Selected || s.WinXP) C->FillRect(ARect);
    // 3. the glyph's corner
    TRect G{ARect.Left + 1, ARect.Top + 1, ARect.Left + 1, ARect.Top + 1};
    bool glyph = false;
    if (IsLine()) {
        // 4. a separator: a line across the middle, no glyph, no caption
        C->FillRect(ARect);
        // A band two pixels high around the middle: for an item 8 high it spans offsets 3 to 5,
        // and BF_TOP draws along its upper side.
        TRect line{ARect.Left, ARect.Top + ARect.Height() / 2 - 1, ARect.Right, ARect.Top + ARect.Height() / 2 + 1};
        DrawEdge(C->GetHandle(), line, EDGE_ETCHED, BF_TOP);
        return;
    }
    // 5. the glyph
    if (s.DrawsImage || HasBitmap()) {
        glyph = true;
        G.Right = G.Left + (s.DrawsImage ? s.Images->GetWidth() : 16);
        G.Bottom = G.Top + (s.DrawsImage ? s.Images->GetHeight() : 16);
        // Before XP a checked glyph sits in a filled box and is moved by one pixel, which goes
        // with the sunken edge drawn around it later.
        if (GetChecked() && !s.WinXP) {
            TRect box{G.Left, G.Top, G.Right + 1, G.Bottom + 1};
            if (s.Selected)
                Fill(C, box, clBtnFace);
            else
                FillChecker(C, box, clBtnFace, clBtnHighlight);
            C->GetBrush()->SetColor(itemBrush);
            G.Left += 1;
            G.Top += 1;
        }
        if (s.ValidIndex) {
            s.Images->Draw(C, G.Left, G.Top, GetImageIndex(), GetEnabled());
        } else if (GetChecked() && s.DrawsImage) {
            const TRect box = MovedRect(CenteredRect(G, 16, 16), 1, 1);
            if (GetRadioItem())
                DrawBulletGlyph(C, box, clBtnText);
            else
                DrawCheckGlyph(C, box, clBtnText);
        } else if (HasBitmap()) {
            TBitmap* b = GetBitmap();
            TRect at = G;
            // A smaller bitmap is centred: 12 wide in a cell of 16 starts at 2 + 1 = 3. A side
            // that is not smaller keeps the cell's size, so StretchDraw squeezes larger bitmaps to
            // fit.
            if (b->GetWidth() < G.Width()) {
                at.Left = G.Left + (G.Width() - b->GetWidth()) / 2 + 1;
                at.Right = at.Left + b->GetWidth();
            }
            if (b->GetHeight() < G.Height()) {
                at.Top = G.Top + (G.Height() - b->GetHeight()) / 2 + 1;
                at.Bottom = at.Top + b->GetHeight();
            }
            C->StretchDraw(at, b);
        }
        if (GetChecked()) {
            G.Right -= 1;
            G.Bottom -= 1;
        }
    } else if (s.Images && !TopLevel) {
        // Nothing is drawn, but the width of an image is still reserved, so captions line up with
        // those of items that have one.
        G.Right = G.Left + s.Images->GetWidth();
        G.Bottom = G.Top + s.Images->GetHeight();
    }
    // 6-7. the glyph's frame
    G = TRect{G.Left - 1, G.Top - 1, G.Right + 2, G.Bottom + 2};
    if (!s.WinXP && (GetChecked() || (s.Selected && glyph)))
        DrawEdge(C->GetHandle(), G, GetChecked() ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    // 8. the selected text area
    TRect T = ARect;
    if (s.Selected) {
        // Keeps the highlight off the glyph's cell, so the glyph and its edge stay visible beside
        // it.
        if (glyph) T.Left = G.Right + 1;
        Fill(C, T, (!s.Win98 || !TopLevel) ? clHighlight : itemBrush);
    }
    // 9. a menu-bar item's edge
    if (TopLevel && s.Win98 && !(s.FlatMenus && s.WinXP)) {
        if (s.Selected)
            DrawEdge(C->GetHandle(), ARect, BDR_SUNKENOUTER, BF_RECT);
        else if (hot)
            DrawEdge(C->GetHandle(), ARect, BDR_RAISEDINNER, BF_RECT);
        // A bar item that is not selected has its text area one pixel higher, so the caption drops
        // when the item is selected.
        if (!s.Selected) T = MovedRect(T, 0, -1);
    }
    // 10-13. the caption and the shortcut
    if (!s.Selected || !glyph) T.Left = G.Right + 1;
    // T.Left is now one past the glyph's frame in either case: a selected item with a glyph got it
    // in step 8, the others on the line above.
    T.Left += 2;
    T.Right -= 1;
    UINT flags = DT_LEFT | DT_EXPANDTABS | DT_SINGLELINE;
    if (s.Win2000 && State.Contains(odNoAccel)) flags |= DT_HIDEPREFIX;
    // Keeps the whole text area, since M shrinks to the caption when measured; centring and the
    // shortcut's right end both need it.
    const TRect SR = T;
    if (State.Contains(odDefault)) Bold(C);
    C->GetBrush()->SetStyle(bsClear);
    TRect M = T;
    MenuText(C, GetCaption(), M, flags | DT_CALCRECT | DT_NOCLIP, GetEnabled(), s.Selected);
    M = MovedRect(M, 0, (SR.Height() - M.Height()) / 2);
    // Before XP the pressed bar item's caption also moves one pixel right, to go with the sunken
    // edge.
    if (TopLevel && s.Selected && s.Win98 && !s.WinXP) M = MovedRect(M, 1, 0);
    MenuText(C, GetCaption(), M, flags, GetEnabled(), s.Selected);
    // From Vista on, an item with children shows no shortcut; on earlier systems it does.
    if (!TopLevel && GetShortCut() != scNone && (!s.Vista || GetCount() == 0)) {
        TRect K{M.Right, M.Top, SR.Right - 10, M.Bottom};
        MenuText(C, ShortCutToText(GetShortCut()), K, flags | DT_RIGHT, GetEnabled(), s.Selected);
    }
}

// The counterpart of DrawClassic with the glyph at the right edge and the text running towards the
// left. The steps are the same, but several conditions and pixel offsets differ, so a change in
// one painter cannot simply be copied to the other.
void TkxMenuItem::DrawClassicMirrored(TCanvas* C, TRect ARect, TOwnerDrawState State, bool TopLevel) {
    const TDrawState s = StateOf(this, State);
    const bool hot = State.Contains(odHotLight);
    const bool styled = StyleServices()->GetEnabled();
    if (s.WinXP && (s.FlatMenus || styled)) {
        if (s.Selected || hot) {
            C->GetBrush()->SetColor(styled ? clMenuHighlight : clHighlight);
            C->GetFont()->SetColor(clHighlightText);
        } else if (TopLevel) {
            C->GetBrush()->SetColor(clMenuBar);
        }
    }
    const TColor itemBrush = C->GetBrush()->GetColor();
    C->GetBrush()->SetStyle(bsSolid);
    // On XP or later a selected item that is checked is not filled here; its box and its text area
    // are filled separately below.
    if (!s.Selected || (s.WinXP && !GetChecked())) C->FillRect(ARect);
    // The glyph hangs from the right edge and grows leftwards.
    TRect G{ARect.Right - 1, ARect.Top + 1, ARect.Right - 1, ARect.Top + 1};
    bool glyph = false;
    if (IsLine()) {
        C->FillRect(ARect);
        TRect line{ARect.Left, ARect.Top + ARect.Height() / 2 - 1, ARect.Right, ARect.Top + ARect.Height() / 2 + 1};
        DrawEdge(C->GetHandle(), line, EDGE_ETCHED, BF_TOP);
        return;
    }
    if (s.DrawsImage || HasBitmap()) {
        glyph = true;
        G.Left = G.Right - (s.DrawsImage ? s.Images->GetWidth() : 16);
        G.Bottom = G.Top + (s.DrawsImage ? s.Images->GetHeight() : 16);
        // Unlike in DrawClassic, the box behind a checked glyph is drawn on every system version,
        // and the glyph moves away from the right edge.
        if (GetChecked()) {
            TRect box{G.Left - 1, G.Top, G.Right, G.Bottom + 1};
            if (s.Selected)
                Fill(C, box, clBtnFace);
            else
                FillChecker(C, box, clBtnFace, clBtnHighlight);
            C->GetBrush()->SetColor(itemBrush);
            G.Right -= 1;
            G.Top += 1;
        }
        if (s.ValidIndex) {
            s.Images->Draw(C, G.Left, G.Top, GetImageIndex(), GetEnabled());
        } else if (GetChecked() && s.DrawsImage) {
            const TRect box = MovedRect(CenteredRect(G, 16, 16), -1, 1);
            if (GetRadioItem())
                DrawBulletGlyph(C, box, clBtnText);
            else
                DrawCheckGlyph(C, box, clBtnText);
        } else if (HasBitmap()) {
            TBitmap* b = GetBitmap();
            TRect at = G;
            if (b->GetWidth() < G.Width()) {
                // Centred from the right: 12 wide in a cell of 16 ends at 2 - 1 = 1 pixel inside
                // the cell's right side, and the left side follows from the width.
                at.Right = G.Right - (G.Width() - b->GetWidth()) / 2 + 1;
                at.Left = at.Right - b->GetWidth();
            }
            if (b->GetHeight() < G.Height()) {
                at.Top = G.Top + (G.Height() - b->GetHeight()) / 2 + 1;
                at.Bottom = at.Top + b->GetHeight();
            }
            C->StretchDraw(at, b);
        }
        if (GetChecked()) {
            G.Left += 1;
            G.Bottom -= 1;
        }
    } else if (s.Images && !TopLevel) {
        G.Left = G.Right - s.Images->GetWidth();
        G.Bottom = G.Top + s.Images->GetHeight();
    }
    // The wider allowance is on the left here, the side that faces the caption.
    G = TRect{G.Left - 2, G.Top - 1, G.Right + 1, G.Bottom + 2};
    if (GetChecked() || (!s.WinXP && s.Selected && glyph))
        DrawEdge(C->GetHandle(), G, GetChecked() ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    TRect T = ARect;
    if (s.Selected) {
        if (glyph) T.Right = G.Left - 1;
        Fill(C, T, (!s.Win98 || !TopLevel) ? clHighlight : itemBrush);
    }
    if (TopLevel && s.Win98 && !(s.FlatMenus && s.WinXP)) {
        if (s.Selected)
            DrawEdge(C->GetHandle(), ARect, BDR_SUNKENOUTER, BF_RECT);
        else if (hot)
            DrawEdge(C->GetHandle(), ARect, BDR_RAISEDINNER, BF_RECT);
        if (!s.Selected) T = MovedRect(T, 0, -1);
    }
    if (!s.Selected || !glyph) T.Right = G.Left - 1;
    T.Right -= 2;
    T.Left += 1;
    UINT flags = DT_RIGHT | DT_EXPANDTABS | DT_SINGLELINE | DT_RTLREADING;
    if (s.Win2000 && State.Contains(odNoAccel)) flags |= DT_HIDEPREFIX;
    const TRect SR = T;
    if (State.Contains(odDefault)) Bold(C);
    C->GetBrush()->SetStyle(bsClear);
    TRect M = T;
    MenuText(C, GetCaption(), M, flags | DT_CALCRECT | DT_NOCLIP, GetEnabled(), s.Selected);
    // Restores the full width after measuring, so that DT_RIGHT sets the caption against the
    // glyph's side; only the measured height is kept.
    M.Left = SR.Left;
    M.Right = SR.Right;
    M = MovedRect(M, 0, (SR.Height() - M.Height()) / 2);
    if (TopLevel && s.Selected && s.Win98) M = MovedRect(M, 1, 0);
    MenuText(C, GetCaption(), M, flags, GetEnabled(), s.Selected);
    if (!TopLevel && GetShortCut() != scNone && (!s.Vista || GetCount() == 0)) {
        const String text = ShortCutToText(GetShortCut());
        // The shortcut starts at a fixed 10 pixels and is exactly as wide as its text, so the
        // alignment flag cannot shift it.
        TRect K{10, M.Top, 10 + C->TextWidth(text), M.Bottom};
        MenuText(C, text, K, (flags & ~UINT(DT_RIGHT | DT_LEFT)) | DT_RIGHT, GetEnabled(), s.Selected);
    }
}

// Makes the class known to the class registry, so it has to run before anything looks the class up
// there.
void kxMenuItemRegister() { RegisterClass(TkxMenuItem::StaticClass()); }

} // namespace velmora

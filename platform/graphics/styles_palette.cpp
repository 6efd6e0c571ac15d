// The colours of the three looks: the classic look draws in the system
// colours (so a changed colour table shows at once), the themed and the
// custom look in their own palettes; the custom look also answers its own
// colours for the system colours.
#include "platform/graphics/styles_internal.h"

namespace velmora::styles {

namespace {

// Being constexpr, it lets both palettes below be built at compile time. Their values are matched
// to the TPalette fields by position alone, and the names written beside them are not checked by
// the compiler. A field inserted into the struct therefore needs a value at the same place in both
// tables, or each later colour moves to the wrong field.
constexpr COLORREF C(Byte r, Byte g, Byte b) { return RGB(r, g, b); }

// The themed look: flat and light.
constexpr TPalette Light = {
    /*Window*/ C(255, 255, 255), /*WindowText*/ C(30, 30, 30), /*Face*/ C(243, 243, 243), /*FaceText*/ C(30, 30, 30),
    /*Frame*/ C(156, 174, 196),
    /*Button*/ C(236, 236, 238), /*ButtonHot*/ C(224, 236, 249), /*ButtonPressed*/ C(204, 222, 243),
    /*ButtonDisabled*/ C(244, 244, 244),
    /*ButtonBorder*/ C(172, 172, 176), /*ButtonBorderHot*/ C(64, 128, 206), /*ButtonBorderPressed*/ C(40, 96, 164),
    /*ButtonBorderDisabled*/ C(210, 210, 210),
    /*ButtonText*/ C(30, 30, 30), /*ButtonTextDisabled*/ C(160, 160, 160),
    /*Accent*/ C(46, 112, 196), /*AccentHot*/ C(70, 136, 218), /*AccentPressed*/ C(30, 86, 156),
    /*AccentText*/ C(255, 255, 255), /*AccentLight*/ C(214, 230, 248),
    /*EditBg*/ C(255, 255, 255), /*EditBgDisabled*/ C(244, 244, 244), /*EditBorder*/ C(138, 138, 146),
    /*EditBorderHot*/ C(96, 96, 100), /*EditText*/ C(30, 30, 30), /*EditTextDisabled*/ C(160, 160, 160),
    /*Glyph*/ C(80, 80, 84), /*GlyphHot*/ C(46, 112, 196), /*GlyphDisabled*/ C(184, 184, 184),
    /*Header*/ C(246, 246, 247), /*HeaderHot*/ C(232, 241, 251), /*HeaderPressed*/ C(214, 229, 245),
    /*HeaderBorder*/ C(214, 214, 218), /*HeaderText*/ C(50, 50, 54),
    /*Cell*/ C(255, 255, 255), /*CellText*/ C(30, 30, 30), /*GridLine*/ C(226, 226, 230),
    /*Selection*/ C(204, 226, 248), /*SelectionText*/ C(16, 16, 16), /*SelectionInactive*/ C(228, 228, 232),
    /*ItemHot*/ C(232, 241, 251),
    /*ToolTipBg*/ C(250, 250, 250), /*ToolTipBorder*/ C(140, 140, 146), /*ToolTipText*/ C(60, 60, 64),
    /*MenuBg*/ C(249, 249, 249), /*MenuBar*/ C(243, 243, 243), /*MenuHot*/ C(220, 233, 248),
    /*MenuText*/ C(30, 30, 30), /*MenuTextDisabled*/ C(160, 160, 160), /*MenuSeparator*/ C(214, 214, 218),
    /*MenuBorder*/ C(200, 200, 204), /*MenuGutter*/ C(240, 240, 242),
    /*Track*/ C(240, 240, 240), /*TrackPressed*/ C(220, 220, 222), /*Thumb*/ C(192, 192, 196),
    /*ThumbHot*/ C(164, 164, 168), /*ThumbPressed*/ C(124, 124, 128),
    /*TabNormal*/ C(236, 236, 238), /*TabHot*/ C(224, 236, 249), /*TabSelected*/ C(255, 255, 255),
    /*TabBorder*/ C(206, 206, 210),
    /*Caption*/ C(220, 230, 242), /*CaptionInactive*/ C(243, 243, 243), /*CaptionText*/ C(30, 30, 30),
    /*CaptionTextInactive*/ C(136, 136, 136), /*CaptionButtonHot*/ C(200, 214, 232),
    /*CaptionButtonPressed*/ C(176, 196, 222), /*CloseHot*/ C(196, 43, 28), /*CloseText*/ C(255, 255, 255),
    /*Highlight*/ C(46, 112, 196), /*HighlightText*/ C(255, 255, 255), /*GrayText*/ C(160, 160, 160),
    /*InfoBk*/ C(250, 250, 250), /*InfoText*/ C(60, 60, 64), /*Desktop*/ C(60, 90, 130),
};

// "Velmora Slate": the built-in dark custom style.
constexpr TPalette Slate = {
    /*Window*/ C(30, 33, 38), /*WindowText*/ C(230, 230, 232), /*Face*/ C(42, 46, 53), /*FaceText*/ C(226, 228, 232),
    /*Frame*/ C(58, 63, 71),
    /*Button*/ C(58, 63, 71), /*ButtonHot*/ C(70, 80, 96), /*ButtonPressed*/ C(47, 53, 61),
    /*ButtonDisabled*/ C(48, 52, 58),
    /*ButtonBorder*/ C(90, 97, 107), /*ButtonBorderHot*/ C(111, 168, 232), /*ButtonBorderPressed*/ C(143, 189, 240),
    /*ButtonBorderDisabled*/ C(65, 70, 77),
    /*ButtonText*/ C(232, 232, 234), /*ButtonTextDisabled*/ C(122, 127, 134),
    /*Accent*/ C(76, 154, 240), /*AccentHot*/ C(104, 172, 246), /*AccentPressed*/ C(56, 126, 206),
    /*AccentText*/ C(16, 19, 26), /*AccentLight*/ C(46, 68, 96),
    /*EditBg*/ C(35, 39, 45), /*EditBgDisabled*/ C(42, 46, 52), /*EditBorder*/ C(85, 92, 102),
    /*EditBorderHot*/ C(122, 130, 141), /*EditText*/ C(230, 230, 232), /*EditTextDisabled*/ C(122, 127, 134),
    /*Glyph*/ C(200, 204, 210), /*GlyphHot*/ C(104, 172, 246), /*GlyphDisabled*/ C(102, 107, 114),
    /*Header*/ C(44, 48, 56), /*HeaderHot*/ C(58, 66, 78), /*HeaderPressed*/ C(37, 42, 49),
    /*HeaderBorder*/ C(71, 77, 86), /*HeaderText*/ C(216, 220, 226),
    /*Cell*/ C(30, 33, 38), /*CellText*/ C(230, 230, 232), /*GridLine*/ C(58, 63, 71),
    /*Selection*/ C(46, 91, 142), /*SelectionText*/ C(255, 255, 255), /*SelectionInactive*/ C(56, 62, 72),
    /*ItemHot*/ C(52, 60, 72),
    /*ToolTipBg*/ C(47, 51, 58), /*ToolTipBorder*/ C(92, 99, 109), /*ToolTipText*/ C(230, 230, 232),
    /*MenuBg*/ C(38, 42, 48), /*MenuBar*/ C(42, 46, 53), /*MenuHot*/ C(59, 70, 86),
    /*MenuText*/ C(230, 230, 232), /*MenuTextDisabled*/ C(111, 116, 123), /*MenuSeparator*/ C(67, 73, 81),
    /*MenuBorder*/ C(63, 69, 77), /*MenuGutter*/ C(34, 38, 44),
    /*Track*/ C(38, 41, 47), /*TrackPressed*/ C(30, 33, 38), /*Thumb*/ C(76, 82, 91),
    /*ThumbHot*/ C(94, 101, 111), /*ThumbPressed*/ C(115, 123, 134),
    /*TabNormal*/ C(48, 52, 59), /*TabHot*/ C(58, 66, 78), /*TabSelected*/ C(30, 33, 38),
    /*TabBorder*/ C(71, 77, 86),
    /*Caption*/ C(26, 29, 34), /*CaptionInactive*/ C(36, 39, 44), /*CaptionText*/ C(230, 230, 232),
    /*CaptionTextInactive*/ C(138, 143, 150), /*CaptionButtonHot*/ C(58, 63, 71),
    /*CaptionButtonPressed*/ C(74, 80, 90), /*CloseHot*/ C(196, 43, 28), /*CloseText*/ C(255, 255, 255),
    /*Highlight*/ C(46, 91, 142), /*HighlightText*/ C(255, 255, 255), /*GrayText*/ C(122, 127, 134),
    /*InfoBk*/ C(47, 51, 58), /*InfoText*/ C(230, 230, 232), /*Desktop*/ C(20, 22, 26),
};

// The palette is null here, so code must test Kind or OwnSystemColors before it follows the
// pointer. ElementPaint does the first, StyleColor and SystemColor the second.
constexpr TLook Classic{lkClassic, nullptr, false, false};
// Elements are painted from Light, but with OwnSystemColors false, style, font and system colour
// queries still answer system colours instead of palette entries.
constexpr TLook Themed{lkFlat, &Light, false, false};
// The one look here that replaces system colours. Setting OwnSystemColors on a look requires a
// non-null palette, since the query functions below dereference it as soon as they see the flag.
constexpr TLook SlateStyle{lkFlat, &Slate, true, true};

TColor T(COLORREF c) { return TColor(c); }

// Collects the colours of one element for both looks. The order is fill, border, text, glyph, far
// fill, and clNone marks a part the element does not have, so callers pass it explicitly when a
// later argument is needed.
TElementPaint Paint(TColor fill, TColor border, TColor text, TColor glyph = clNone, TColor fill2 = clNone) {
    TElementPaint p;
    p.Fill = fill;
    // A missing far colour is replaced by the near one, so an element without a gradient has equal
    // ends and can be treated as a fade that does not change. If the fill itself is clNone, both
    // ends are clNone.
    p.Fill2 = fill2 == clNone ? fill : fill2;
    p.Border = border;
    p.Text = text;
    p.Glyph = glyph;
    return p;
}

// Both disabled states count, including the one with the pointer over the element. Code that
// compares State with vsDisabled directly would miss vsDisabledHot.
bool Disabled(const TElementInfo& e) { return e.State == vsDisabled || e.State == vsDisabledHot; }

// Answers symbolic system colours rather than RGB values, which is what lets a change in the
// system colour table reach the classic look without any update here. The switch names every
// visual and has no default, so a compiler that warns about unhandled enum values can point out a
// newly added one.
TElementPaint ClassicPaint(const TElementInfo& e) {
    const bool off = Disabled(e);
    const TColor text = off ? clGrayText : clBtnText;
    switch (e.Visual) {
    case vPushButton:
    case vComboReadOnly:
    case vUserButton:
        return Paint(clBtnFace, e.State == vsDefaulted ? clWindowFrame : cl3DDkShadow, text);
    case vCheckBox:
    case vRadioButton:
        // A pressed or disabled box loses its window-coloured inside. The glyph turns to the
        // shadow colour when disabled and also for Variant 2, so an enabled mixed box has a grey
        // mark on a clWindow fill, while a checked one has its mark in clWindowText.
        return Paint((e.State == vsPressed || off) ? clBtnFace : clWindow, clBtnShadow,
                     off ? clGrayText : clWindowText, (off || e.Variant == 2) ? clBtnShadow : clWindowText);
    case vGroupBox: return Paint(clNone, clBtnShadow, off ? clGrayText : clWindowText);
    case vComboButton:
    case vScrollArrow:
    case vSpinButton:
    case vCaptionButton:
        return Paint(clBtnFace, cl3DDkShadow, text, off ? clBtnShadow : clBtnText);
    case vComboBackground: return Paint(clWindow, clNone, clWindowText);
    case vComboBorder:
    case vEditBorder:
    case vEditText:
    case vEditBackground: {
        // State holds a single value, so read-only and selected cannot occur together. Read-only
        // takes the button face as its fill but keeps the normal window text, whereas disabled
        // changes both the fill and the text.
        TColor fill = (off || e.State == vsReadOnly) ? clBtnFace : e.State == vsSelected ? clHighlight : clWindow;
        TColor t = off ? clGrayText : e.State == vsSelected ? clHighlightText : clWindowText;
        return Paint(fill, e.Visual == vEditBackground ? clNone : clBtnShadow, t);
    }
    case vEditCaret: return Paint(clWindowText, clNone, clNone);
    case vCell:
        return e.State == vsSelected ? Paint(clHighlight, clSilver, clHighlightText)
                                     : Paint(clWindow, clSilver, clWindowText);
    case vFixedCell: return Paint(clBtnFace, cl3DDkShadow, clBtnText);
    case vGridSortArrow:
    case vGridIndicator: return Paint(clNone, clNone, clWindowText, clWindowText);
    case vHeaderItem: return Paint(clBtnFace, clBtnShadow, clBtnText);
    case vHeaderSortArrow: return Paint(clNone, clNone, clBtnText, clBtnShadow);
    case vMenuBarBackground: return Paint(clMenuBar, clNone, clMenuText);
    case vMenuBarItem: {
        // Pressed is lit just like hot, so the item keeps its highlight while it is held down. The
        // popup item further down lights up for vsHot alone.
        bool lit = e.State == vsHot || e.State == vsPressed;
        return Paint(lit ? clMenuHighlight : clMenuBar, clNone,
                     off ? clGrayText : lit ? clHighlightText : clMenuText);
    }
    case vPopupBackground:
    case vPopupGutter: return Paint(clMenu, clNone, clMenuText);
    case vPopupBorders: return Paint(clNone, clBtnShadow, clNone);
    case vPopupCheck:
    case vPopupSubMenu: return Paint(clNone, clNone, off ? clGrayText : clMenuText, off ? clGrayText : clMenuText);
    case vPopupCheckBackground: return Paint(clMenu, clBtnShadow, clNone);
    case vPopupItem: {
        // A disabled item under the pointer has the state vsDisabledHot, not vsHot, so it stays on
        // the menu colour with grey text and shows no highlight.
        bool lit = e.State == vsHot;
        return Paint(lit ? clHighlight : clMenu, clNone, off ? clGrayText : lit ? clHighlightText : clMenuText);
    }
    case vPopupSeparator: return Paint(clNone, clBtnShadow, clNone);
    case vProgressBar: return Paint(clBtnFace, clBtnShadow, clBtnText);
    case vProgressChunk: return Paint(clHighlight, clNone, clHighlightText);
    case vScrollThumb: return Paint(clBtnFace, cl3DDkShadow, clNone);
    case vScrollTrack: return Paint(e.State == vsPressed ? cl3DDkShadow : clScrollBar, clNone, clNone);
    case vSizeBox: return Paint(clBtnFace, clNone, clNone, clBtnShadow);
    case vTabItem:
    case vTabPane: return Paint(clBtnFace, cl3DDkShadow, text);
    case vTabBody: return Paint(clBtnFace, clNone, clBtnText);
    case vToolButton:
    case vToolDropDownButton:
    case vToolSplitButton:
    case vToolSplitDropDown: return Paint(clBtnFace, clBtnShadow, text, off ? clBtnShadow : clBtnText);
    case vToolSeparator: return Paint(clNone, clBtnShadow, clNone);
    case vToolTip:
    case vHint: return Paint(clInfoBk, clInfoText, clInfoText);
    case vToolTipClose: return Paint(clInfoBk, clNone, clInfoText, clInfoText);
    case vTreeItem: {
        // The two selected states differ in text as well as fill: with focus the text becomes
        // clHighlightText, without it the fill is clBtnFace and the text stays clWindowText. Hot
        // changes only the text.
        TColor fill = e.State == vsSelected ? clHighlight : e.State == vsSelectedNotFocus ? clBtnFace : clWindow;
        TColor t = e.State == vsSelected ? clHighlightText
                   : e.State == vsHot    ? clHotLight
                   : off                 ? clGrayText
                                         : clWindowText;
        return Paint(fill, clNone, t);
    }
    case vTreeGlyph: return Paint(clWindow, clBtnShadow, clNone, clWindowText);
    case vTreeBranch: return Paint(clNone, clBtnShadow, clNone);
    case vCaption:
        // Only vsNormal means an active caption, and any other state gets the inactive colours.
        // The last argument is the far end of the caption gradient.
        if (e.State == vsNormal) return Paint(clActiveCaption, clNone, clCaptionText, clNone, clGradientActiveCaption);
        return Paint(clInactiveCaption, clNone, clInactiveCaptionText, clNone, clGradientInactiveCaption);
    // The test runs the other way round from the caption: only vsInactive gives the inactive
    // border, so an unexpected state counts as active here but as inactive there.
    case vFrame: return Paint(e.State == vsInactive ? clInactiveBorder : clActiveBorder, cl3DDkShadow, clNone);
    case vNone: break;
    }
    return {};
}

// Push-button-like colours of a flat look by state.
TElementPaint FlatButton(const TPalette& p, TVisualState s) {
    // States without a case share the normal colours, so a focused button looks like an idle one.
    // A defaulted button differs from normal only in its border, which takes the accent colour.
    switch (s) {
    case vsHot: return Paint(T(p.ButtonHot), T(p.ButtonBorderHot), T(p.ButtonText), T(p.Glyph));
    case vsPressed: return Paint(T(p.ButtonPressed), T(p.ButtonBorderPressed), T(p.ButtonText), T(p.Glyph));
    case vsDisabled:
        return Paint(T(p.ButtonDisabled), T(p.ButtonBorderDisabled), T(p.ButtonTextDisabled), T(p.GlyphDisabled));
    case vsDefaulted: return Paint(T(p.Button), T(p.Accent), T(p.ButtonText), T(p.Glyph));
    default: return Paint(T(p.Button), T(p.ButtonBorder), T(p.ButtonText), T(p.Glyph));
    }
}

// The flat counterpart of ClassicPaint: it reads only the palette it is given, so its results are
// plain RGB values or clNone. A new visual needs a case in both functions, because each falls
// through to an element with no colours.
TElementPaint FlatPaint(const TPalette& p, const TElementInfo& e) {
    const bool off = Disabled(e);
    switch (e.Visual) {
    case vPushButton:
    case vComboReadOnly:
    case vUserButton: return FlatButton(p, e.State);
    case vCheckBox:
    case vRadioButton: {
        TColor text = T(off ? p.ButtonTextDisabled : p.WindowText);
        bool on = e.Variant != 0;
        // Returning here puts disabled ahead of the checked state, so a disabled checked box never
        // gets the accent fill. The code below can assume an enabled element.
        if (off) return Paint(T(p.EditBgDisabled), T(p.ButtonBorderDisabled), text, T(p.GlyphDisabled));
        // Any non-zero variant counts as on, so checked and mixed boxes share this accent block,
        // with equal fill and border and the mark in AccentText. Radio buttons go on to the code
        // below, where a set one keeps a light fill and shows the accent in its border and dot.
        if (on && e.Visual == vCheckBox) {
            COLORREF a = e.State == vsHot ? p.AccentHot : e.State == vsPressed ? p.AccentPressed : p.Accent;
            return Paint(T(a), T(a), text, T(p.AccentText));
        }
        COLORREF fill = e.State == vsHot ? p.ButtonHot : e.State == vsPressed ? p.ButtonPressed : p.EditBg;
        // Being on comes before hot and pressed, so a set radio button keeps its accent border
        // throughout. Hot and pressed then show only in its fill and glyph.
        COLORREF border = on                    ? p.Accent
                          : e.State == vsHot    ? p.ButtonBorderHot
                          : e.State == vsPressed ? p.ButtonBorderPressed
                                                : p.EditBorder;
        COLORREF glyph = e.State == vsPressed ? p.AccentPressed : e.State == vsHot ? p.AccentHot : p.Accent;
        return Paint(T(fill), T(border), text, T(glyph));
    }
    case vGroupBox: return Paint(clNone, T(off ? p.ButtonBorderDisabled : p.HeaderBorder),
                                 T(off ? p.ButtonTextDisabled : p.WindowText));
    case vComboButton: {
        COLORREF fill = e.State == vsHot ? p.ButtonHot : e.State == vsPressed ? p.ButtonPressed
                        : off ? p.EditBgDisabled : p.EditBg;
        return Paint(T(fill), clNone, T(p.EditText), T(off ? p.GlyphDisabled : p.Glyph));
    }
    case vComboBackground: return Paint(T(p.EditBg), clNone, T(p.EditText));
    case vComboBorder:
    case vEditBorder:
    case vEditText:
    case vEditBackground: {
        COLORREF fill = off ? p.EditBgDisabled : e.State == vsReadOnly ? p.Face
                        : e.State == vsSelected ? p.Selection : p.EditBg;
        // Focus shows only in the border. In the Light palette a focused edit keeps the fill 255,
        // 255, 255 and the text 30, 30, 30, and its border changes from 138, 138, 146 to 46, 112,
        // 196.
        COLORREF border = off                     ? p.ButtonBorderDisabled
                          : e.State == vsFocused  ? p.Accent
                          : e.State == vsHot      ? p.EditBorderHot
                                                  : p.EditBorder;
        COLORREF text = off ? p.EditTextDisabled : e.State == vsSelected ? p.SelectionText : p.EditText;
        // Of the four visuals that share this case, only the background has no border; the others
        // differ by state alone.
        return Paint(T(fill), e.Visual == vEditBackground ? clNone : T(border), T(text));
    }
    case vEditCaret: return Paint(T(p.EditText), clNone, clNone);
    case vCell:
        if (e.State == vsSelected) return Paint(T(p.Selection), T(p.GridLine), T(p.SelectionText));
        // Only variant 2 fades, from Cell to Face; variants 0 and 1 pass Cell twice and come out
        // solid. Selected cells have returned already without a far colour, so a selected gradient
        // cell is one solid colour.
        return Paint(T(p.Cell), T(p.GridLine), T(p.CellText), clNone,
                     e.Variant == 2 ? T(p.Face) : T(p.Cell));
    case vFixedCell: {
        COLORREF fill = e.State == vsHot ? p.HeaderHot : e.State == vsPressed ? p.HeaderPressed : p.Header;
        // The far end stays Face in every state while the near end follows the state, so a hot
        // gradient cell runs from HeaderHot to Face.
        return Paint(T(fill), T(p.HeaderBorder), T(p.HeaderText), clNone,
                     e.Variant == 2 ? T(p.Face) : T(fill));
    }
    case vGridSortArrow:
    case vGridIndicator: return Paint(clNone, clNone, T(p.CellText), T(p.Glyph));
    case vHeaderItem: {
        COLORREF fill = e.State == vsHot ? p.HeaderHot : e.State == vsPressed ? p.HeaderPressed : p.Header;
        return Paint(T(fill), T(p.HeaderBorder), T(p.HeaderText));
    }
    case vHeaderSortArrow: return Paint(clNone, clNone, T(p.HeaderText), T(p.Glyph));
    case vMenuBarBackground: return Paint(T(p.MenuBar), clNone, T(p.MenuText));
    case vMenuBarItem: {
        // Unlike in the classic look, the highlight does not change the text colour, so MenuHot
        // has to stay readable behind MenuText. Keep this in mind when either colour changes in a
        // palette.
        bool lit = e.State == vsHot || e.State == vsPressed;
        return Paint(T(lit ? p.MenuHot : p.MenuBar), clNone, T(off ? p.MenuTextDisabled : p.MenuText));
    }
    case vPopupBackground: return Paint(T(p.MenuBg), clNone, T(p.MenuText));
    case vPopupBorders: return Paint(clNone, T(p.MenuBorder), clNone);
    case vPopupCheck:
    case vPopupSubMenu: {
        TColor c = T(off ? p.MenuTextDisabled : p.MenuText);
        return Paint(clNone, clNone, c, c);
    }
    case vPopupCheckBackground:
        // The bitmap kind, variant 1, keeps the plain menu colour inside and only its outline
        // marks it. The check kind is filled with AccentLight. Disabled changes the outline alone.
        return Paint(T(e.Variant == 1 ? p.MenuBg : p.AccentLight), T(off ? p.MenuSeparator : p.Accent), clNone);
    case vPopupGutter: return Paint(T(p.MenuGutter), T(p.MenuSeparator), clNone);
    case vPopupItem: {
        bool lit = e.State == vsHot || e.State == vsDisabledHot;
        // Fill and border use different tests on purpose of state: vsHot gets both MenuHot and an
        // outline, while vsDisabledHot gets the outline over the plain MenuBg, so a disabled item
        // still shows where the pointer is without looking selectable.
        return Paint(T(e.State == vsHot ? p.MenuHot : p.MenuBg), lit ? T(p.MenuSeparator) : clNone,
                     T(off ? p.MenuTextDisabled : p.MenuText));
    }
    case vPopupSeparator: return Paint(clNone, T(p.MenuSeparator), clNone);
    case vProgressBar: return Paint(T(p.Track), T(p.ButtonBorder), T(p.WindowText));
    case vProgressChunk: return Paint(T(p.Accent), clNone, T(p.AccentText));
    case vScrollArrow:
    case vSpinButton: {
        // Spin buttons share the case label but take the full button colours, border included.
        // Only scroll arrows reach the code below, which blends them into the track and gives them
        // no border.
        if (e.Visual == vSpinButton) {
            TElementPaint b = FlatButton(p, e.State);
            return b;
        }
        COLORREF fill = e.State == vsHot ? p.ThumbHot : e.State == vsPressed ? p.ThumbPressed : p.Track;
        // A pressed arrow switches to the Window colour to stand out from ThumbPressed. In Light
        // that is 255, 255, 255 on 124, 124, 128, and in Slate 30, 33, 38 on 115, 123, 134.
        COLORREF glyph = off ? p.GlyphDisabled : e.State == vsPressed ? p.Window : p.Glyph;
        return Paint(T(fill), clNone, clNone, T(glyph));
    }
    case vScrollThumb: {
        // A disabled thumb takes the Track colour and so merges with an unpressed track.
        COLORREF c = e.State == vsHot ? p.ThumbHot : e.State == vsPressed ? p.ThumbPressed
                     : off ? p.Track : p.Thumb;
        // The far fill carries Track here, although the thumb's own colour is in Fill. Code that
        // reads Fill2 for a thumb gets the colour of its surroundings, not a second thumb colour.
        return Paint(T(c), clNone, clNone, clNone, T(p.Track));
    }
    case vScrollTrack: return Paint(T(e.State == vsPressed ? p.TrackPressed : p.Track), clNone, clNone);
    case vSizeBox: return Paint(T(p.Face), clNone, clNone, T(p.Glyph));
    case vTabItem: {
        // A focused tab counts as selected, so it keeps the TabSelected fill, which is also the
        // fill of the pane and the body. The accent is passed as the glyph colour for every tab,
        // so selection must be judged from the state and not from that field.
        bool sel = e.State == vsSelected || e.State == vsFocused;
        COLORREF fill = sel ? p.TabSelected : e.State == vsHot ? p.TabHot : p.TabNormal;
        return Paint(T(fill), T(p.TabBorder), T(off ? p.ButtonTextDisabled : p.WindowText), T(p.Accent));
    }
    case vTabPane: return Paint(T(p.TabSelected), T(p.TabBorder), T(p.WindowText));
    case vTabBody: return Paint(T(p.TabSelected), clNone, T(p.WindowText));
    case vToolButton:
    case vToolDropDownButton:
    case vToolSplitButton:
    case vToolSplitDropDown: {
        TColor text = T(off ? p.ButtonTextDisabled : p.ButtonText);
        TColor glyph = T(off ? p.GlyphDisabled : p.Glyph);
        switch (e.State) {
        case vsHot: return Paint(T(p.ButtonHot), T(p.ButtonBorderHot), text, glyph);
        case vsPressed: return Paint(T(p.ButtonPressed), T(p.ButtonBorderPressed), text, glyph);
        case vsChecked: return Paint(T(p.AccentLight), T(p.Accent), text, glyph);
        case vsCheckedHot: return Paint(T(p.ButtonHot), T(p.Accent), text, glyph);
        // In the remaining states a tool button has neither fill nor border, only text and glyph
        // colours, so what lies behind it has to be painted by someone else. Disabled buttons end
        // up here too and differ by their greyed text and glyph.
        default: return Paint(clNone, clNone, text, glyph);
        }
    }
    case vToolSeparator: return Paint(clNone, T(p.MenuSeparator), clNone);
    case vToolTip: return Paint(T(p.ToolTipBg), T(p.ToolTipBorder), T(p.ToolTipText));
    // Same colours as the tool tip except for the far fill: a hint runs from ToolTipBg to Face,
    // while a tool tip has equal ends.
    case vHint: return Paint(T(p.ToolTipBg), T(p.ToolTipBorder), T(p.ToolTipText), clNone, T(p.Face));
    case vToolTipClose: {
        COLORREF fill = e.State == vsHot ? p.ButtonHot : e.State == vsPressed ? p.ButtonPressed : p.ToolTipBg;
        return Paint(T(fill), clNone, T(p.ToolTipText), T(p.ToolTipText));
    }
    case vTreeItem: {
        COLORREF fill = e.State == vsSelected         ? p.Selection
                        : e.State == vsSelectedNotFocus ? p.SelectionInactive
                        : e.State == vsHot              ? p.ItemHot
                                                        : p.Window;
        // Disabled changes the text but not the fill. Selection without focus keeps WindowText, so
        // SelectionInactive must contrast with WindowText, and Selection with SelectionText.
        COLORREF text = off ? p.ButtonTextDisabled : e.State == vsSelected ? p.SelectionText : p.WindowText;
        return Paint(T(fill), clNone, T(text));
    }
    case vTreeGlyph: return Paint(clNone, clNone, clNone, T(e.State == vsHot ? p.GlyphHot : p.Glyph));
    case vTreeBranch: return Paint(clNone, T(p.GridLine), clNone);
    case vCaption: {
        bool active = e.State == vsNormal;
        return Paint(T(active ? p.Caption : p.CaptionInactive), clNone,
                     T(active ? p.CaptionText : p.CaptionTextInactive));
    }
    case vFrame: return Paint(T(e.State == vsInactive ? p.CaptionInactive : p.Frame), clNone, clNone);
    case vCaptionButton: {
        bool close = e.Variant == WP_CLOSEBUTTON || e.Variant == WP_SMALLCLOSEBUTTON;
        // The close colour applies only while hot; a pressed close button uses the same fill as
        // the other buttons. The glyph follows the same rule, so CloseText appears only together
        // with CloseHot.
        COLORREF fill = e.State == vsHot     ? (close ? p.CloseHot : p.CaptionButtonHot)
                        : e.State == vsPressed ? p.CaptionButtonPressed
                                               : p.Caption;
        COLORREF glyph = off ? p.CaptionTextInactive : (close && e.State == vsHot) ? p.CloseText : p.CaptionText;
        return Paint(T(fill), clNone, clNone, T(glyph));
    }
    case vNone: break;
    }
    return {};
}

} // namespace

const TLook& ClassicLook() { return Classic; }
const TLook& ThemedLook() { return Themed; }
const TLook& SlateLook() { return SlateStyle; }

// Kind decides which painter runs, and the palette is dereferenced only for a non-classic look, so
// every flat look must carry one. Callers get symbolic system colours from the classic look and
// RGB values from the flat ones.
TElementPaint ElementPaint(const TLook& look, const TElementInfo& e) {
    if (look.Kind == lkClassic) return ClassicPaint(e);
    return FlatPaint(*look.Palette, e);
}

namespace {

// The system colours a style answers for each style colour and font colour.
TColor SystemStyleColor(TStyleColor c) {
    // Only borders, list-like and edit surfaces and hints are singled out. The default covers
    // everything else, including the disabled edit, combo box and list colours, which therefore
    // answer the button face instead of the window colour.
    switch (c) {
    case scBorder: return clWindowFrame;
    case scComboBox:
    case scEdit:
    case scGrid:
    case scListBox:
    case scListView:
    case scTreeView: return clWindow;
    case scHintGradientBase:
    case scHintGradientEnd: return clInfoBk;
    default: return clBtnFace;
    }
}

// Groups the font roles by meaning: disabled, highlighted, caption, menu, button-like, and window
// text for the rest. The result is always symbolic, because StyleFontColor passes it on to
// SystemColor for custom styles. A role added to the enum but not listed here silently becomes
// clWindowText.
TColor SystemFontColor(TStyleFont f) {
    switch (f) {
    case sfButtonTextDisabled:
    case sfCheckBoxTextDisabled:
    case sfComboBoxItemDisabled:
    case sfEditBoxTextDisabled:
    case sfGroupBoxTextDisabled:
    case sfHeaderSectionTextDisabled:
    case sfListItemTextDisabled:
    case sfMenuItemTextDisabled:
    case sfPanelTextDisabled:
    case sfPopupMenuItemTextDisabled:
    case sfRadioButtonTextDisabled:
    case sfStatusPanelTextDisabled:
    case sfTabTextActiveDisabled:
    case sfTabTextInactiveDisabled:
    case sfTextLabelDisabled:
    case sfToolItemTextDisabled:
    case sfTreeItemTextDisabled:
    case sfWindowTextDisabled: return clGrayText;
    case sfComboBoxItemSelected:
    case sfEditBoxTextSelected:
    case sfGridItemSelected:
    case sfListItemTextSelected:
    case sfMenuItemTextHot:
    case sfMenuItemTextSelected:
    case sfPopupMenuItemTextHot:
    case sfPopupMenuItemTextSelected:
    case sfTreeItemTextSelected: return clHighlightText;
    case sfCaptionTextNormal:
    case sfSmCaptionTextNormal: return clCaptionText;
    case sfCaptionTextInactive:
    case sfSmCaptionTextInactive: return clInactiveCaptionText;
    case sfMenuItemTextNormal:
    case sfPopupMenuItemTextNormal: return clMenuText;
    case sfButtonTextFocused:
    case sfButtonTextHot:
    case sfButtonTextNormal:
    case sfButtonTextPressed:
    case sfGridItemFixedHot:
    case sfGridItemFixedNormal:
    case sfGridItemFixedPressed:
    case sfHeaderSectionTextHot:
    case sfHeaderSectionTextNormal:
    case sfHeaderSectionTextPressed:
    case sfPanelTextNormal:
    case sfStatusPanelTextNormal:
    case sfTabTextActiveHot:
    case sfTabTextActiveNormal:
    case sfTabTextInactiveHot:
    case sfTabTextInactiveNormal:
    case sfToolItemTextHot:
    case sfToolItemTextNormal:
    case sfToolItemTextSelected: return clBtnText;
    default: return clWindowText;
    }
}

} // namespace

TColor StyleColor(const TLook& look, TStyleColor c) {
    TColor sys = SystemStyleColor(c);
    // This early return also protects the dereference below, since the classic look has no
    // palette. The themed look leaves here as well, so for it scButtonHot answers clBtnFace
    // although its buttons are painted with ButtonHot.
    if (!look.OwnSystemColors) return sys;
    const TPalette& p = *look.Palette;
    switch (c) {
    case scBorder: return T(p.ButtonBorder);
    case scButtonDisabled: return T(p.ButtonDisabled);
    case scButtonFocused:
    case scButtonHot: return T(p.ButtonHot);
    case scButtonNormal: return T(p.Button);
    case scButtonPressed: return T(p.ButtonPressed);
    case scComboBox:
    case scEdit:
    case scListBox: return T(p.EditBg);
    case scComboBoxDisabled:
    case scEditDisabled:
    case scListBoxDisabled: return T(p.EditBgDisabled);
    case scGrid:
    case scListView:
    case scTreeView: return T(p.Window);
    case scHintGradientBase:
    case scHintGradientEnd: return T(p.ToolTipBg);
    // Roles not listed above take the face colour, matching the clBtnFace default of
    // SystemStyleColor.
    default: return T(p.Face);
    }
}

TColor StyleFontColor(const TLook& look, TStyleFont f) {
    if (!look.OwnSystemColors) return SystemFontColor(f);
    // Goes through the system colour first, so font roles need no table of their own per palette.
    // For a pressed button in Slate the steps are sfButtonTextPressed, clBtnText, COLOR_BTNTEXT
    // and then ButtonText, 232, 232, 234.
    return SystemColor(look, SystemFontColor(f));
}

TColor SystemColor(const TLook& look, TColor c) {
    // Only values with 0xFF in the top byte are symbolic system colours; plain RGB values have 0
    // there and pass through unchanged. The palette results are plain RGB too, so mapping a colour
    // twice gives the same answer as mapping it once.
    if (!look.OwnSystemColors || (std::uint32_t(c) >> 24) != 0xFF) return c;
    const TPalette& p = *look.Palette;
    // The low byte is the system colour index. For example, 0xFF00000F gives 15, COLOR_BTNFACE,
    // which becomes Face, in Slate 42, 46, 53.
    switch (c & 0xFF) {
    case COLOR_SCROLLBAR: return T(p.Track);
    case COLOR_BACKGROUND: return T(p.Desktop);
    case COLOR_ACTIVECAPTION:
    // Both ends of the caption gradient map to one entry, so a caption drawn from the system
    // colours comes out solid under a custom style. The inactive pair below works the same way.
    case COLOR_GRADIENTACTIVECAPTION: return T(p.Caption);
    case COLOR_INACTIVECAPTION:
    case COLOR_GRADIENTINACTIVECAPTION: return T(p.CaptionInactive);
    case COLOR_MENU: return T(p.MenuBg);
    case COLOR_MENUBAR: return T(p.MenuBar);
    case COLOR_MENUHILIGHT: return T(p.MenuHot);
    case COLOR_WINDOW: return T(p.Window);
    case COLOR_WINDOWFRAME: return T(p.ButtonBorder);
    case COLOR_MENUTEXT: return T(p.MenuText);
    case COLOR_WINDOWTEXT: return T(p.WindowText);
    case COLOR_CAPTIONTEXT: return T(p.CaptionText);
    case COLOR_INACTIVECAPTIONTEXT: return T(p.CaptionTextInactive);
    case COLOR_ACTIVEBORDER:
    case COLOR_INACTIVEBORDER: return T(p.Frame);
    case COLOR_APPWORKSPACE: return T(p.Face);
    case COLOR_HIGHLIGHT: return T(p.Highlight);
    case COLOR_HIGHLIGHTTEXT: return T(p.HighlightText);
    case COLOR_BTNFACE: return T(p.Face);
    case COLOR_BTNSHADOW: return T(p.ButtonBorder);
    case COLOR_GRAYTEXT: return T(p.GrayText);
    case COLOR_BTNTEXT: return T(p.ButtonText);
    case COLOR_BTNHIGHLIGHT: return T(p.ButtonHot);
    // Bevels drawn with system colours rely on light and dark edges around Face. In Slate the
    // highlight, ButtonHot at 70, 80, 96, is lighter than Face at 42, 46, 53, and this shadow,
    // Window at 30, 33, 38, is darker.
    case COLOR_3DDKSHADOW: return T(p.Window);
    case COLOR_3DLIGHT: return T(p.Button);
    case COLOR_INFOTEXT: return T(p.InfoText);
    case COLOR_INFOBK: return T(p.InfoBk);
    case COLOR_HOTLIGHT: return T(p.Accent);
    // An index without a palette entry comes back still symbolic, so callers cannot assume that
    // the result is a plain RGB value.
    default: return c;
    }
}

} // namespace velmora::styles

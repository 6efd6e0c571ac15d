// The part and state numbers of the theme classes, with the platform's
// published values: an element is a class (TThemedElement), a part and a
// state. Code that builds element details by number (a menu drawing its
// popup parts) uses these; the style services' tables use them too.
#pragma once

#include "platform/rtl/types.h"

namespace velmora {

// ---- button
enum : Integer { BP_PUSHBUTTON = 1, BP_RADIOBUTTON = 2, BP_CHECKBOX = 3, BP_GROUPBOX = 4, BP_USERBUTTON = 5 };
// The states count from 1, and so do the other state lists here, so a zero-initialised state
// matches none of them. Normal, hot, pressed, disabled as 1 to 4 is the commonest order but not a
// universal one; check the list of the part at hand before reusing a number.
enum : Integer { PBS_NORMAL = 1, PBS_HOT = 2, PBS_PRESSED = 3, PBS_DISABLED = 4, PBS_DEFAULTED = 5 };
// Two runs of four in the same order, so a checked state is its unchecked one plus 4:
// RBS_UNCHECKEDPRESSED 3 becomes RBS_CHECKEDPRESSED 7.
enum : Integer {
    RBS_UNCHECKEDNORMAL = 1, RBS_UNCHECKEDHOT = 2, RBS_UNCHECKEDPRESSED = 3, RBS_UNCHECKEDDISABLED = 4,
    RBS_CHECKEDNORMAL = 5, RBS_CHECKEDHOT = 6, RBS_CHECKEDPRESSED = 7, RBS_CHECKEDDISABLED = 8,
};
// Three runs of four: 0, 4 or 8 for unchecked, checked or mixed, plus 1 to 4 for normal, hot,
// pressed or disabled. Mixed and disabled gives 8 + 4 = 12.
enum : Integer {
    CBS_UNCHECKEDNORMAL = 1, CBS_UNCHECKEDHOT = 2, CBS_UNCHECKEDPRESSED = 3, CBS_UNCHECKEDDISABLED = 4,
    CBS_CHECKEDNORMAL = 5, CBS_CHECKEDHOT = 6, CBS_CHECKEDPRESSED = 7, CBS_CHECKEDDISABLED = 8,
    CBS_MIXEDNORMAL = 9, CBS_MIXEDHOT = 10, CBS_MIXEDPRESSED = 11, CBS_MIXEDDISABLED = 12,
};
enum : Integer { GBS_NORMAL = 1, GBS_DISABLED = 2 };

// ---- combo box
enum : Integer {
    CP_DROPDOWNBUTTON = 1, CP_BACKGROUND = 2, CP_TRANSPARENTBACKGROUND = 3, CP_BORDER = 4, CP_READONLY = 5,
    CP_DROPDOWNBUTTONRIGHT = 6, CP_DROPDOWNBUTTONLEFT = 7,
};
enum : Integer { CBXS_NORMAL = 1, CBXS_HOT = 2, CBXS_PRESSED = 3, CBXS_DISABLED = 4 };
// Disabled is 3 here but 4 in the CBXS, CBB and CBRO lists, so a state number can't be carried
// over from one combo box list to another.
enum : Integer { CBTBS_NORMAL = 1, CBTBS_HOT = 2, CBTBS_DISABLED = 3, CBTBS_FOCUSED = 4 };
enum : Integer { CBB_NORMAL = 1, CBB_HOT = 2, CBB_FOCUSED = 3, CBB_DISABLED = 4 };
enum : Integer { CBRO_NORMAL = 1, CBRO_HOT = 2, CBRO_PRESSED = 3, CBRO_DISABLED = 4 };

// ---- edit
enum : Integer { EP_EDITTEXT = 1, EP_CARET = 2, EP_BACKGROUND = 3, EP_EDITBORDER_NOSCROLL = 6 };
// ETS_SELECTED takes 3, which puts the states from disabled on one higher than their EBS
// namesakes: ETS_FOCUSED is 5, EBS_FOCUSED is 4.
enum : Integer {
    ETS_NORMAL = 1, ETS_HOT = 2, ETS_SELECTED = 3, ETS_DISABLED = 4, ETS_FOCUSED = 5, ETS_READONLY = 6, ETS_ASSIST = 7,
};
enum : Integer { EBS_NORMAL = 1, EBS_HOT = 2, EBS_DISABLED = 3, EBS_FOCUSED = 4, EBS_READONLY = 5, EBS_ASSIST = 6 };
// Focused comes before disabled, the reverse of the EBS list: 3 means focused here and disabled
// there.
enum : Integer { EPSN_NORMAL = 1, EPSN_HOT = 2, EPSN_FOCUSED = 3, EPSN_DISABLED = 4 };

// ---- header
enum : Integer { HP_HEADERITEM = 1, HP_HEADERITEMLEFT = 2, HP_HEADERITEMRIGHT = 3, HP_HEADERSORTARROW = 4 };
enum : Integer { HIS_NORMAL = 1, HIS_HOT = 2, HIS_PRESSED = 3 };
enum : Integer { HSAS_SORTEDUP = 1, HSAS_SORTEDDOWN = 2 };

// ---- menu
enum : Integer {
    MENU_BARBACKGROUND = 7, MENU_BARITEM = 8, MENU_POPUPBACKGROUND = 9, MENU_POPUPBORDERS = 10,
    MENU_POPUPCHECK = 11, MENU_POPUPCHECKBACKGROUND = 12, MENU_POPUPGUTTER = 13, MENU_POPUPITEM = 14,
    MENU_POPUPSEPARATOR = 15, MENU_POPUPSUBMENU = 16,
};
enum : Integer { MB_ACTIVE = 1, MB_INACTIVE = 2 };
// The disabled run repeats the first three states plus 3, so a disabled item keeps its hot or
// pushed state: MBI_HOT 2 becomes MBI_DISABLEDHOT 5.
enum : Integer {
    MBI_NORMAL = 1, MBI_HOT = 2, MBI_PUSHED = 3, MBI_DISABLED = 4, MBI_DISABLEDHOT = 5, MBI_DISABLEDPUSHED = 6,
};
// Kind and availability share one number: a bullet is the check mark plus 2, disabled is normal
// plus 1, so a disabled bullet is 1 + 2 + 1 = 4.
enum : Integer { MC_CHECKMARKNORMAL = 1, MC_CHECKMARKDISABLED = 2, MC_BULLETNORMAL = 3, MC_BULLETDISABLED = 4 };
// Disabled comes first here, unlike MC, MPI and MSM, where 1 is normal.
enum : Integer { MCB_DISABLED = 1, MCB_NORMAL = 2, MCB_BITMAP = 3 };
// With no pushed state, the disabled run starts at 3, so the step is 2 and not the 3 of MBI:
// MPI_HOT 2 becomes MPI_DISABLEDHOT 4.
enum : Integer { MPI_NORMAL = 1, MPI_HOT = 2, MPI_DISABLED = 3, MPI_DISABLEDHOT = 4 };
enum : Integer { MSM_NORMAL = 1, MSM_DISABLED = 2 };

// ---- progress
enum : Integer { PP_BAR = 1, PP_BARVERT = 2, PP_CHUNK = 3, PP_CHUNKVERT = 4 };

// ---- scroll bar
enum : Integer {
    SBP_ARROWBTN = 1, SBP_THUMBBTNHORZ = 2, SBP_THUMBBTNVERT = 3, SBP_LOWERTRACKHORZ = 4, SBP_UPPERTRACKHORZ = 5,
    SBP_LOWERTRACKVERT = 6, SBP_UPPERTRACKVERT = 7, SBP_SIZEBOX = 10,
};
// One list serves the four arrow directions: 0, 4, 8 or 12 for up, down, left or right, plus the
// SCRBS number of the same condition. Right and pressed gives 12 + 3 = 15.
enum : Integer {
    ABS_UPNORMAL = 1, ABS_UPHOT = 2, ABS_UPPRESSED = 3, ABS_UPDISABLED = 4,
    ABS_DOWNNORMAL = 5, ABS_DOWNHOT = 6, ABS_DOWNPRESSED = 7, ABS_DOWNDISABLED = 8,
    ABS_LEFTNORMAL = 9, ABS_LEFTHOT = 10, ABS_LEFTPRESSED = 11, ABS_LEFTDISABLED = 12,
    ABS_RIGHTNORMAL = 13, ABS_RIGHTHOT = 14, ABS_RIGHTPRESSED = 15, ABS_RIGHTDISABLED = 16,
};
enum : Integer { SCRBS_NORMAL = 1, SCRBS_HOT = 2, SCRBS_PRESSED = 3, SCRBS_DISABLED = 4 };
enum : Integer { SZB_RIGHTALIGN = 1, SZB_LEFTALIGN = 2 };

// ---- spin (up-down) buttons
enum : Integer { SPNP_UP = 1, SPNP_DOWN = 2, SPNP_UPHORZ = 3, SPNP_DOWNHORZ = 4 };
enum : Integer { UPS_NORMAL = 1, UPS_HOT = 2, UPS_PRESSED = 3, UPS_DISABLED = 4 };

// ---- tab
enum : Integer { TABP_TABITEM = 1, TABP_TOPTABITEM = 5, TABP_PANE = 9, TABP_BODY = 10 };
// State 3 is selected, where the button lists have pressed; there is no pressed state for a tab.
enum : Integer { TIS_NORMAL = 1, TIS_HOT = 2, TIS_SELECTED = 3, TIS_DISABLED = 4, TIS_FOCUSED = 5 };

// ---- tool bar
enum : Integer {
    TP_BUTTON = 1, TP_DROPDOWNBUTTON = 2, TP_SPLITBUTTON = 3, TP_SPLITBUTTONDROPDOWN = 4, TP_SEPARATOR = 5,
    TP_SEPARATORVERT = 6,
};
// Checked and hot checked are normal and hot plus 4. The rule stops there: pressed and disabled
// have no checked counterparts.
enum : Integer { TS_NORMAL = 1, TS_HOT = 2, TS_PRESSED = 3, TS_DISABLED = 4, TS_CHECKED = 5, TS_HOTCHECKED = 6 };

// ---- tool tip
enum : Integer { TTP_STANDARD = 1, TTP_STANDARDTITLE = 2, TTP_BALLOON = 3, TTP_BALLOONTITLE = 4, TTP_CLOSE = 5 };
enum : Integer { TTSS_NORMAL = 1, TTSS_LINK = 2 };
enum : Integer { TTCS_NORMAL = 1, TTCS_HOT = 2, TTCS_PRESSED = 3 };

// ---- tree view
enum : Integer { TVP_TREEITEM = 1, TVP_GLYPH = 2, TVP_BRANCH = 3, TVP_HOTGLYPH = 4 };
// A selected item has two numbers that aren't adjacent, 3 and, without the focus, 5, so a test for
// selection has to name both.
enum : Integer { TREIS_NORMAL = 1, TREIS_HOT = 2, TREIS_SELECTED = 3, TREIS_DISABLED = 4, TREIS_SELECTEDNOTFOCUS = 5 };
enum : Integer { GLPS_CLOSED = 1, GLPS_OPENED = 2 };

// ---- window
enum : Integer {
    // The part numbers have gaps (2 to 7, 9 to 13 and more), so they can't be walked as a range or
    // index a dense table.
    WP_CAPTION = 1, WP_SMALLCAPTION = 2, WP_FRAMELEFT = 7, WP_FRAMERIGHT = 8, WP_FRAMEBOTTOM = 9,
    WP_SYSBUTTON = 13, WP_MINBUTTON = 15, WP_MAXBUTTON = 17, WP_CLOSEBUTTON = 18, WP_SMALLCLOSEBUTTON = 19,
    WP_RESTOREBUTTON = 21, WP_HELPBUTTON = 23,
};
enum : Integer { CS_ACTIVE = 1, CS_INACTIVE = 2, CS_DISABLED = 3 };
enum : Integer { FS_ACTIVE = 1, FS_INACTIVE = 2 };
// The states of every caption button (system, minimise, maximise, close,
// restore, help).
enum : Integer { CBS_NORMAL = 1, CBS_HOT = 2, CBS_PUSHED = 3, CBS_DISABLED = 4 };

// ---- hint windows (drawn by the style services only; no system theme class)
enum : Integer { HNTP_HINT = 1 };
enum : Integer { HNTS_NORMAL = 1, HNTS_BALLOON = 2 };

// ---- grid (drawn by the style services only; no system theme class)
enum : Integer {
    GP_CELL = 1, GP_CLASSICCELL = 2, GP_GRADIENTCELL = 3, GP_FIXEDCELL = 4, GP_CLASSICFIXEDCELL = 5,
    GP_GRADIENTFIXEDCELL = 6, GP_SORTARROW = 7, GP_INDICATOR = 8,
};
enum : Integer {
    // A selected row is split by position: its left end, middle and right end are separate states,
    // apart from the single selected cell of GCS_SELECTED.
    GCS_NORMAL = 1, GCS_SELECTED = 2, GCS_ROWSELECTEDLEFT = 3, GCS_ROWSELECTEDCENTER = 4, GCS_ROWSELECTEDRIGHT = 5,
};
enum : Integer { GFCS_NORMAL = 1, GFCS_HOT = 2, GFCS_PRESSED = 3 };
enum : Integer { GSAS_ASCENDING = 1, GSAS_DESCENDING = 2 };
enum : Integer { GIS_ARROW = 1, GIS_EDIT = 2, GIS_INSERT = 3, GIS_MULTIDOT = 4, GIS_MULTIARROW = 5 };

} // namespace velmora

// The lookup combo's drop-down and close-up: filling, sizing and placing the
// list, the shared mouse hook that closes it on a click outside, and taking
// the chosen row or a typed text that is not in the lookup table.
#include "lookup/kxdblook.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxstr.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/controls/memo.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/application.h"
#include "platform/windows/caret.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/hooks.h"
#include "platform/windows/messages.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/timercomponent.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

namespace {

// One hook for every lookup combo of the process. It is not counted: any
// combo's close-up of a dropped list, or any combo's destructor, removes it.
HHOOK gLookupMouseHook = nullptr;

// Clearing the handle lets this be called again without harm and makes the next DropDown install a
// new hook, because DropDown installs one only while the handle is null.
void RemoveLookupMouseHook() {
    if (gLookupMouseHook) UnhookWindowsHookEx(gLookupMouseHook);
    gLookupMouseHook = nullptr;
}

// Left and top belong to the rectangle, right and bottom do not: for a list from X 100 to 300, a
// click at 299 is inside and one at 300 is outside.
Boolean PointIn(const TRect& R, TPoint P) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; }

// The hook only observes. It passes the message on first and returns that result on every path, so
// the click still reaches its target. The combo is found through the screen's active control,
// since the hook procedure carries no reference to the combo that installed it.
LRESULT kxLookupComboHookProc(Integer Code, WPARAM WParam, LPARAM LParam) {
    const LRESULT result = CallNextHookEx(gLookupMouseHook, Code, WParam, LParam);
    if (WParam != WM_LBUTTONDOWN && WParam != WM_NCLBUTTONDOWN) return result;
    auto* combo = dynamic_cast<TkxDBCustomLookupCombo*>(Screen->GetActiveControl());
    if (!combo || !combo->IsDroppedDown()) return result;
    const auto* info = reinterpret_cast<const TMouseHookStruct*>(LParam);
    TRect listRect, comboRect;
    // GetWindowRect answers in screen coordinates, as does the hook's point, so they compare
    // directly. The cancel message is posted, not sent, so the close-up runs from the message
    // queue and not inside the hook. Its zero LParam gives CMCancelMode a null sender, which
    // counts as a click outside.
    GetWindowRect(combo->GetGrid()->GetHandle(), listRect);
    GetWindowRect(combo->GetHandle(), comboRect);
    if (!PointIn(listRect, info->pt) && !PointIn(comboRect, info->pt))
        PostMessage(combo->GetHandle(), CM_CANCELMODE, 0, 0);
    return result;
}

Boolean HiRes() { return kxInternational && kxInternational->GetHiResSettings()->GetEnabled(); }

} // namespace

Boolean TkxDBCustomLookupCombo::MouseHookInstalled() { return gLookupMouseHook != nullptr; }

void TkxDBCustomLookupCombo::RemoveMouseHook() { RemoveLookupMouseHook(); }

// ---- sizing and placing

Integer TkxDBCustomLookupCombo::ListHeight() {
    // For 8 rows of 17 pixels with row lines and one title line this gives (1 + 8) * (17 + 1) + 2
    // + 3 = 167, plus ExtraHeight. In high-resolution mode the title row's actual height replaces
    // the estimate by title lines. FItemCount must be settled before the call.
    const TkxDBLookupListOptions options = GetOptions();
    const Integer r = options.Contains(loRowLines) ? 1 : 0;
    const Integer h = FGrid->GetDefaultRowHeight();
    const Integer t = options.Contains(loTitles) ? 1 : 0;
    const Integer n = FItemCount;
    if (HiRes()) {
        if (t) return FGrid->GetRowHeights(0) + (h + r) * n + 3 * t + ExtraHeight;
        return (h + r) * n + 2 + ExtraHeight;
    }
    return (t * FGrid->GetTitleLines() + n) * (h + r) + 2 + 3 * t + ExtraHeight;
}

// Skip drops columns from the right-hand end. The sum starts with a scroll thumb's width plus one
// pixel.
Integer TkxDBCustomLookupCombo::GetWidthForGrid(Integer Skip) {
    Integer result = GetSystemMetrics(SM_CXHTHUMB) + 1;
    TCanvas* canvas = FGrid->GetCanvas();
    const Boolean titles = GetOptions().Contains(loTitles);
    auto measure = [&](TFont* Font, const String& Text) {
        canvas->GetFont()->Assign(Font);
        return canvas->TextWidth(Text);
    };
    auto column = [&](Integer Chars, const String& Title) {
        // The width is counted in characters, measured by the digit zero. Ten characters of 7
        // pixels and a 1-pixel grid line make 71; with titles shown, a 90-pixel title widens the
        // column to 90.
        Integer w = measure(FGrid->GetFont(), u"0") * Chars + FGrid->GetGridLineWidth();
        if (titles) w = std::max(w, measure(FGrid->GetTitleFont(), Title));
        result += w;
    };
    if (GetUseTFields()) {
        const Integer count = FGrid->GetFieldCount() - Skip;
        for (Integer i = 0; i < count; ++i)
            if (TField* f = FGrid->GetDataLink()->GetFields(i)) column(f->GetDisplayWidth(), f->GetDisplayLabel());
    } else {
        TStrings* selected = GetSelected();
        const Integer count = selected->GetCount() - Skip;
        for (Integer i = 0; i < count; ++i) {
            // A Selected line holds the field name, width and title separated by tabs. A missing
            // or non-numeric width counts as 0, which leaves just the grid line or, with titles
            // on, the title's width.
            const String line = selected->GetStrings(i);
            column(StrToIntDef(kxGetToken(line, u"\t", 1), 0), kxGetToken(line, u"\t", 2));
        }
    }
    return result;
}

void TkxDBCustomLookupCombo::RedrawListGrid() {
    if (GetWidth() <= 20) return;
    const TPoint origin = GetClientOrigin();
    Integer height = ListHeight();
    // A bordered combo overlaps its list by one pixel, so the two borders join.
    Integer y = origin.Y + GetHeight() - (GetBorderStyle() == bsNone ? 0 : 1);
    TRect work;
    kxGetWorkingRect(work);
    const Integer workHeight = work.Height() > 0 ? work.Height() : Screen->GetHeight();
    // The list goes above the combo when it would run past the working height, and back below when
    // there is no room above either. With the combo at 700, 24 high and bordered, a list of 167
    // and a working height of 768, 723 + 167 is too much, so y becomes 700 - 167 + 1 = 534.
    if (workHeight < y + height) {
        y = origin.Y - height + 1;
        if (y < 0) y = origin.Y + GetHeight() - 1;
    }
    const Integer buttonWidth = FBtnControl && FBtnControl->GetVisible() ? FBtnControl->GetWidth() : 0;
    const Integer wanted = FDropDownWidth != 0 ? FDropDownWidth : GetWidthForGrid(0) + buttonWidth;
    TCustomForm* form = GetParentForm(this);
    auto* realForm = dynamic_cast<TForm*>(form);
    // The list of a stay-on-top form must itself be topmost, or the form would cover it.
    const HWND order = realForm && realForm->GetFormStyle() == fsStayOnTop ? HWND_TOPMOST : HWND_TOP;
    Integer width, x;
    // The wanted width is capped by the room on the side the list grows towards, but never falls
    // below the combo's width less 4. Left-aligned at X 900 on a 1024-pixel desktop, a 100-pixel
    // combo wanting 300 gets min(1024 - 900 - 2, 300) = 122. Right-aligned, x is worked back from
    // the combo's right edge.
    if (FDropDownAlignment == taRightJustify) {
        width = std::max(GetWidth() - 4, std::min(GetWidth() + origin.X - 2, wanted));
        x = origin.X + 1 + GetWidth() - width;
    } else {
        width = std::max(GetWidth() - 4, std::min(Screen->GetDesktopWidth() - origin.X - 2, wanted));
        x = origin.X;
    }
    const Integer r = GetOptions().Contains(loRowLines) ? 1 : 0;
    const Integer t = GetOptions().Contains(loTitles) ? 1 : 0;
    // The last column is left out because it may be cut off at the edge. If the columns before it
    // already fill the list, the height is recomputed with room for a horizontal scroll bar. An
    // empty list keeps its plain height.
    const Integer columnsWidth = GetWidthForGrid(1) + FGrid->GetColCount() * FGrid->GetGridLineWidth() + buttonWidth + 1;
    if (columnsWidth >= width && FItemCount > 0) {
        height = kxAdjustPixels(GetSystemMetrics(SM_CYHSCROLL), 96) + (FItemCount + t) *
                 (FGrid->GetDefaultRowHeight() + r) + 5 + ExtraHeight;
        if (r) height -= 2;
    }
    FGrid->SetBounds(x, y, width, height);
    if (FGrid->HandleAllocated())
        SetWindowPos(FGrid->GetHandle(), order, x, y, width, height, SWP_NOACTIVATE);
}

// ---- dropping down

void TkxDBCustomLookupCombo::DropDown() {
    // Event handlers called below may ask for a drop-down again; the flag turns that into a no-op.
    // The guard clears it on early returns and exceptions too.
    if (InDropDownEvent) return;
    InDropDownEvent = true;
    struct Guard {
        Boolean& Flag;
        ~Guard() { Flag = false; }
    } guard{InDropDownEvent};

    // Read once at the start: a list opened by typing must leave the user's text and selection
    // alone, and several steps below depend on that.
    const Boolean fromTyping = InAutoDropDown;
    // When the display field is also the value, pending typed text goes to the record before the
    // lookup runs.
    if (FGrid->FValueFld && FGrid->FValueFld == FGrid->FDisplayFld && !fromTyping) FFieldLink->UpdateRecord();
    // A custom search also takes a fresh restore point here, which a rejected or abandoned entry
    // falls back to.
    if (OnPerformCustomSearch) {
        FFieldLink->UpdateRecord();
        OldDisplayValue = GetText();
        OldLookupValue = GetLookupValue();
    }
    // This runs before the lookup table is read, so a handler can still assign or open one.
    if (OnBeforeDropDown) OnBeforeDropDown(this);
    TDataSet* lookup = GetLookupTable();
    if (!lookup) {
        MessageDlg(u"No lookup table specified!", mtWarning, {mbOK}, 0);
        return;
    }
    FGrid->SetColor(FDropDownGridOptions->GetColor());
    FGrid->SetTitleLines(FDropDownGridOptions->GetTitleLines());
    FGrid->SetTitleAlignment(FDropDownGridOptions->GetTitleAlignment());
    if (IsDroppedDown() || GetWidth() <= 20) return;

    // With -1 no row counts as chosen: UpdateFromCurrentSelection then leaves a dropped list's
    // values alone, and CommitCloseUp copies no second or third field.
    FGrid->FHiliteRow = -1;
    // Without chosen columns, one is made from the first lookup field, or from the display field
    // for a calculated field. The line has the form name, tab, width, tab, label, and it stays in
    // Selected for later drop-downs.
    if (GetSelected()->GetCount() == 0) {
        const String first = kxGetToken(GetLookupField(), u";", 0);
        TField* f = IsKXCalculatedField() ? FGrid->FDisplayFld : lookup->FindField(first);
        if (f) GetSelected()->Add(f->GetFieldName() + u"\t" + IntToStr(f->GetDisplayWidth()) + u"\t" + f->GetDisplayLabel());
    }
    if (!fromTyping) {
        TDataSet* own = GetDataSource() ? GetDataSource()->GetDataSet() : nullptr;
        if (kxIsClass(lookup, u"TkxQuery") && kxGetControlDataSource(lookup) && own && own->GetCanModify())
            EnableEdit();
    }
    FGrid->DoLookup(true);
    if (GetUseTFields()) kxDataSetUpdateFieldProperties(lookup, GetSelected());
    else FGrid->LayoutChanged();
    if (OnDropDown) OnDropDown(this);

    FItemCount = FDropDownCount == 0 ? 1 : FDropDownCount;
    FGrid->SetHeight(ListHeight());
    FGrid->BeAccurate = true;
    if (FGrid->GetScrollBars() == TScrollStyle::ssHorizontal || FGrid->GetScrollBars() == TScrollStyle::ssBoth)
        if (FGrid->HandleAllocated()) SetScrollRange(FGrid->GetHandle(), SB_HORZ, 0, 0, true);
    OldShowHint = Application->GetShowHint();
    Application->SetShowHint(false);

    RedrawListGrid();
    FGrid->UpdateRowCount();
    FGrid->BeAccurate = false;
    FGrid->SetImageList(FImageList);

    // A table that searches by range changes its record count as the range changes, so the count
    // at this moment is no basis for shrinking the list.
    const Boolean searchesByRange =
        kxIsClass(lookup, u"TkxTable") &&
        (kxGetVariable(lookup, u"SyncSQLByRange") == Variant(true) ||
         kxGetVariable(lookup, u"isSQLBased") == Variant(true) || kxGetVariable(lookup, u"NarrowSearch") == Variant(true));
    // The data link counts the records it has buffered, so fewer than FItemCount means the rows
    // would not fill the list. With 8 rows allowed and 3 records, the list shrinks to 3.
    const Integer records = FGrid->GetDataLink()->GetRecordCount();
    const Boolean shrink = !GetOptions().Contains(loFixedDropDownHeight) && records < FItemCount && !searchesByRange;
    if (shrink) {
        // The scroll bar style takes effect only on a newly created window. Text and selection are
        // saved first and data changes are ignored meanwhile, so that rebuilding the list does not
        // disturb what is being typed.
        const String text = GetText();
        const Integer selStart = GetSelStart(), selLength = GetSelLength();
        FItemCount = records;
        FGrid->SetHeight(ListHeight());
        SkipDataChange = true;
        try {
            const Boolean horizontal = FGrid->GetWidth() < GetWidthForGrid(1);
            FGrid->SetScrollBars(horizontal ? TScrollStyle::ssHorizontal : TScrollStyle::ssNone);
            if (FGrid->HandleAllocated()) FGrid->RecreateWnd();
            FGrid->HandleNeeded();
        } catch (...) {
            SkipDataChange = false;
            throw;
        }
        SkipDataChange = false;
        RedrawListGrid();
        if (GetText() != text) SetText(text);
        // Only a typed search with match text gets its selection back, because the selected part
        // is the completion; otherwise the caret goes to the end.
        if (fromTyping && FShowMatchText) {
            SetSelStart(selStart);
            SetSelLength(selLength);
        } else {
            SetSelStart(Integer(GetText().size()));
        }
    } else if (FGrid->GetScrollBars() == TScrollStyle::ssNone || FGrid->GetScrollBars() == TScrollStyle::ssHorizontal) {
        SkipDataChange = true;
        try {
            // An earlier, shrunken drop-down may have taken the vertical scroll bar away; a list
            // that is full again needs it back.
            FGrid->SetScrollBars(FGrid->GetScrollBars() == TScrollStyle::ssHorizontal ? TScrollStyle::ssBoth : TScrollStyle::ssVertical);
            if (FGrid->HandleAllocated()) FGrid->RecreateWnd();
        } catch (...) {
            SkipDataChange = false;
            throw;
        }
        SkipDataChange = false;
    }
    if (GetLookupField().empty()) FGrid->FDisplayValue = GetText();
    FGrid->SetColumnAttributes();
    FGrid->UpdateRowCount();
    FGrid->UpdateScrollBar();
    FGrid->firstPaint = true;
    FGrid->SetVisible(true);
    FLastSearchKey = FGrid->FDisplayValue;

    // Focus stays with the combo, so keys keep arriving at the edit while the list is open.
    if (HandleAllocated()) ::velmora::SetFocus(GetHandle());
    // The qualified call sets the inherited edit's read-only state and bypasses the combo's own
    // SetReadOnly.
    TCustomEdit::SetReadOnly(!CanEdit());
    if (!fromTyping && (!FShowMatchText || GetSelLength() == 0 || GetSelStart() == 0)) SelectAll();
    if (HandleAllocated()) ShowCaret(GetHandle());
    Invalidate();
    // Installed last, so the early returns above leave no hook behind. It is limited to the
    // current thread, and a hook already in place is reused.
    if (!gLookupMouseHook) gLookupMouseHook = SetWindowsHookEx(WH_MOUSE, kxLookupComboHookProc, nullptr, GetCurrentThreadId());
}

// ---- choosing

void TkxDBCustomLookupCombo::UpdateFromCurrentSelection() {
    // A running timer means the last typed characters have not been searched yet, so the
    // highlighted row may be out of date. The search step runs at once and takes the place of the
    // row.
    if (FTimer && FTimer->GetEnabled()) {
        FTimer->SetEnabled(false);
        OnEditTimerEvent(this);
        return;
    }
    if (IsDroppedDown() && FGrid->FHiliteRow < 0) return;
    // Making the row active lets the fields below read the highlighted record from the data link's
    // buffer. The dataset's own cursor is brought there later, in CloseUp.
    if (!kxIsClass(this, u"TkxDBLookupComboDlg") && FGrid->FHiliteRow >= 0)
        FGrid->GetDataLink()->SetActiveRecord(FGrid->FHiliteRow);
    if (FGrid->FDisplayFld) FGrid->FDisplayValue = FGrid->FDisplayFld->GetText();
    // This also holds when both fields are null; the value then simply follows the display value.
    if (FGrid->FValueFld == FGrid->FDisplayFld) FGrid->FValue = FGrid->FDisplayValue;
    else if (FGrid->FValueFld) FGrid->FValue = FGrid->FValueFld->GetText();
    if (FGrid->FValueFld2) FGrid->FValue2 = FGrid->FValueFld2->GetText();
    if (FGrid->FValueFld3) FGrid->FValue3 = FGrid->FValueFld3->GetText();
}

// ---- closing up

void TkxDBCustomLookupCombo::CMCancelMode(TMessage& Message) {
    auto* sender = reinterpret_cast<TControl*>(Message.LParam);
    // CloseUp discards an entry on a bound combo that is not being edited, so typed text outside
    // the list first brings the record into edit mode. This happens even if the sender is one of
    // the combo's own parts.
    if (GetModified() && !InList) {
        EnableEdit();
        if (FFieldLink->GetEditing()) FFieldLink->Modified();
    }
    // A click on the combo's own button or list must not close the list.
    if (sender && (sender == this || sender == FBtnControl || sender == FButton || sender == FGrid)) return;
    if (IsDroppedDown()) {
        // This may run a pending search and so change InList, which is why InList is tested
        // afterwards. CloseUp is called for a closed list as well, where it checks the typed text.
        UpdateFromCurrentSelection();
        if (InList) GridClick(this);
    }
    CloseUp(true);
}

void TkxDBCustomLookupCombo::RestoreOldValues() {
    // The lookup value and the text are assigned after SetDisplayValue, so the old ones stand
    // whatever that call looked up.
    SetDisplayValue(OldDisplayValue);
    FGrid->FValue = OldLookupValue;
    SetText(OldDisplayValue);
    if (Focused()) SelectAll();
}

void TkxDBCustomLookupCombo::HideList() {
    // A hidden combo is shown just while its list is being hidden, then hidden again. Repeated
    // calls do no harm, and one close-up can make several.
    const Boolean wasVisible = GetVisible();
    if (!wasVisible) SetVisible(true);
    if (FGrid->HandleAllocated())
        SetWindowPos(FGrid->GetHandle(), nullptr, 0, 0, 0, 0,
                     SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    FGrid->SetVisible(false);
    if (!wasVisible) SetVisible(false);
}

// A dropped list closes in this order: settle text that is not in the list, drop the commit if the
// record cannot take it, commit, hide, resynchronise the lookup table, then report through
// OnCloseUp.
void TkxDBCustomLookupCombo::CloseUp(Boolean Modified) {
    if (InCloseUpEvent) return;
    if (!IsDroppedDown()) {
        CheckClosedListEntry();
        return;
    }
    InCloseUpEvent = true;
    const Boolean wasInList = InList;
    Boolean accepted = false;
    // Every exit from here on must run this once, or later close-ups would be ignored and
    // application hints would stay off.
    auto endEvent = [&] {
        InCloseUpEvent = false;
        RemoveLookupMouseHook();
        Application->SetShowHint(OldShowHint);
    };
    try {
        const Boolean calculated = IsKXCalculatedField();
        const Boolean displayIsValue = FGrid->FDisplayFld == FGrid->FValueFld;
        // Unlisted text is handled if the field link is editing, the field is calculated, or the
        // combo is unbound and not read-only. Otherwise Modified is cleared further down.
        if (Modified && !wasInList &&
            !(!FFieldLink->GetEditing() && !calculated && (GetDataSource() || GetReadOnly()))) {
            // The list goes away before OnNotInList, so it does not cover a dialog the handler may
            // show.
            HideList();
            Invalidate();
            InList = true;
            // Without a handler, free typing is accepted as it stands when display and value are
            // the same field. With a handler, its answer decides, except that empty text is
            // accepted without asking.
            if ((FStyle == csDropDown && displayIsValue) || OnNotInList) {
                accepted = true;
                if (OnNotInList && !GetText().empty()) {
                    ProcessingNotInList = true;
                    Boolean accept = true;
                    OnNotInList(this, GetLookupTable(), GetText(), accept);
                    kxFixMouseDown();
                    accepted = accept;
                }
                if (accepted) OldDisplayValue = GetText();
                ProcessingNotInList = false;
                // A rejected entry puts back the old text and value and ends here, with no commit
                // and no OnCloseUp.
                if (!accepted) {
                    SetDisplayValue(OldDisplayValue);
                    if (GetText() != OldDisplayValue) SetText(OldDisplayValue);
                    SetValue(OldLookupValue);
                    endEvent();
                    return;
                }
                if (displayIsValue) {
                    const String text = GetText();
                    SetValue(text);
                    SetDisplayValue(text);
                    if (TField* f = FFieldLink->GetField())
                        if (f->GetText() != text) f->SetText(text);
                } else if (!calculated) {
                    // The value is read from the record the lookup table is on after the handler,
                    // which may have added one for the typed text.
                    if (FGrid->FValueFld) FGrid->FValue = FGrid->FValueFld->GetText();
                    if (!GetDataSource()) SetText(TypedInText);
                }
            } else if (FStyle == csDropDown && GetText() != OldDisplayValue) {
                SetDisplayValue(OldDisplayValue);
                if (!calculated) FGrid->FValue = OldLookupValue;
                SetText(OldDisplayValue);
            }
        }
        if (Modified && !FFieldLink->GetEditing() && !calculated && (GetDataSource() || GetReadOnly()))
            Modified = false;
        if (Modified) CommitCloseUp(Modified, wasInList, accepted);
        HideList();
        Invalidate();
        if (!Editable() && HandleAllocated()) HideCaret(GetHandle());
        if (Modified) {
            TDataSet* lookup = GetLookupTable();
            const Boolean packTable = lookup && kxIsClass(lookup, u"TkxTable");
            // The increment must be matched by a decrement even if the resynchronising throws.
            if (packTable) kxSetVariable(lookup, u"INFINDRECORDCOUNT_INC", Variant());
            try {
                if (lookup && lookup->GetActive()) {
                    // Choosing a row only changed the active record in the buffers.
                    // UpdateCursorPos moves the dataset's cursor to it, and Resync refills the
                    // buffers around it.
                    lookup->UpdateCursorPos();
                    lookup->Resync({});
                }
            } catch (...) {
                if (packTable) kxSetVariable(lookup, u"INFINDRECORDCOUNT_DEC", Variant());
                throw;
            }
            if (packTable) kxSetVariable(lookup, u"INFINDRECORDCOUNT_DEC", Variant());
            // The committed value becomes the new restore point.
            OldDisplayValue = GetText();
            OldLookupValue = GetLookupValue();
        }
        SetModified(Modified);
        TDataSet* fill = GetDataSource() ? GetDataSource()->GetDataSet() : nullptr;
        // The handler sees Modified as CommitCloseUp left it. InCloseUpEvent is still set, so a
        // CloseUp called from the handler returns at once.
        if (OnCloseUp) OnCloseUp(this, GetLookupTable(), fill, Modified);
        endEvent();
    } catch (...) {
        FGrid->SetVisible(false);
        ProcessingNotInList = ChangingFromLink = false;
        Invalidate();
        endEvent();
        throw;
    }
}

// There are three cases: an unbound combo only updates itself, a calculated field leaves the work
// to KxChangeFromLink, and a bound field is written only if something differs. Only the last two
// can change Modified.
void TkxDBCustomLookupCombo::CommitCloseUp(Boolean& Modified, Boolean WasInList, Boolean Accepted) {
    const Boolean displayIsValue = FGrid->FDisplayFld == FGrid->FValueFld;
    if (!GetDataSource()) {
        if (WasInList && !Accepted)
            SetText(displayIsValue ? GetLookupValue() : (FGrid->FDisplayFld ? FGrid->FDisplayFld->GetText() : String()));
        if (WasInList) {
            GridClick(this);
        } else if (!Accepted && (FStyle == csDropDownList || !displayIsValue)) {
            if (FAllowClearKey) {
                SetText(u"");
                FGrid->FValue = u"";
            } else if (FStyle == csDropDownList) {
                if (GetText() != OldDisplayValue) SetText(OldDisplayValue);
                SetDisplayValue(OldDisplayValue);
                SetValue(OldLookupValue);
            }
        }
        return;
    }
    if (IsKXCalculatedField()) {
        Invalidate();
        HideList();
        KxChangeFromLink(GetLookupTable(), Modified);
        if (TField* f = FFieldLink->GetField()) SetText(f->GetText());
        SelectAll();
        return;
    }
    TField* field = FFieldLink->GetField();
    TDataSet* edited = GetDataSource()->GetDataSet();
    // For a bound field the caller's flag is replaced by a real comparison. If the field already
    // reads 12 and 12 is chosen again, with the companion fields equal too, Modified stays false
    // and CloseUp skips the resynchronising.
    Modified = false;
    if (FGrid->FHiliteRow >= 0 && edited) {
        // The second and third fields are matched by name in the edited dataset; one that is
        // missing there is skipped.
        for (TField* lf : {FGrid->FValueFld2, FGrid->FValueFld3}) {
            if (!lf) continue;
            TField* ef = edited->FindField(lf->GetFieldName());
            if (!ef) continue;
            if (ef->GetText() != lf->GetText()) Modified = true;
            ef->SetAsString(lf->GetText());
        }
    }
    if (field && field->GetText() != FGrid->FValue) Modified = true;
    if (Modified) {
        // Writing the field sends a data change back through the field link; the flag marks it as
        // the combo's own and is cleared on failure too.
        ChangingFromLink = true;
        try {
            if (FStyle == csDropDownList && !WasInList && !displayIsValue) SetText(FGrid->FDisplayValue);
            if (field) field->SetAsString(FGrid->FValue);
        } catch (...) {
            // If the write is refused, an unfocused combo shows the old value again, while a
            // focused one keeps the current entry.
            if (!Focused()) {
                FGrid->FDisplayValue = OldDisplayValue;
                FGrid->FValue = OldLookupValue;
                SetText(OldDisplayValue);
            }
            ChangingFromLink = false;
            Invalidate();
            throw;
        }
    } else if (FStyle == csDropDownList && !WasInList) {
        FGrid->FDisplayValue = OldDisplayValue;
        if (OnNotInList && !Accepted) FGrid->FValue = OldLookupValue;
        SetText(OldDisplayValue);
    }
    ChangingFromLink = false;
    Invalidate();
}

// PerformSearch decides InList here, after UpdateSearchIndex has set the search to the display
// field. Empty text counts as not in the list, but the handler is not asked about it.
void TkxDBCustomLookupCombo::CheckClosedListEntry() {
    if (!FGrid->FDisplayFld) return;
    const Boolean displayCalculated = FGrid->FDisplayFld->GetCalculated();
    if (OnNotInList && GetText() != OldDisplayValue && !ProcessingNotInList &&
        (IsKXCalculatedField() || !displayCalculated)) {
        UpdateSearchIndex(true);
        if (!GetText().empty()) PerformSearch();
        else InList = false;
        if (!InList) {
            ProcessingNotInList = true;
            try {
                Boolean accept = true;
                if (!GetText().empty()) {
                    OnNotInList(this, GetLookupTable(), GetText(), accept);
                    kxFixMouseDown();
                }
                if (!accept) RestoreOldValues();
            } catch (...) {
                ProcessingNotInList = false;
                throw;
            }
            ProcessingNotInList = false;
        }
        // Taking the current text as the old one keeps the same entry from being questioned again
        // at the next close-up.
        OldDisplayValue = GetText();
    } else if (FStyle == csDropDown && FGrid->FDisplayFld != FGrid->FValueFld && GetText() != OldDisplayValue &&
               !ProcessingNotInList && !InList) {
        RestoreOldValues();
    }
}

} // namespace velmora

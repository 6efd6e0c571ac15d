// TkxCustomDBGrid: the special cells. A column whose control type is
// "CheckBox", "Bitmap", "ImageIndex", or an edit-style control that paints
// in every row, is not written as text: its cells show a check box drawn
// from the field's value, a picture read from a BLOB field, an image picked
// from ImageList by a number field, or a copy of the column's control
// painted into the cell (the control holds csPaintCopy while it paints).
// Painting never raises for a value it cannot show: a BLOB that is not a
// picture paints an empty cell.
#include "grid/kxdbigrd.h"
#include "grid/kxdbigrd_internal.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxpaintoptions.h"
#include "foundation/kxstr.h"
#include "platform/classes/typinfo.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Splits at semicolons without trimming or dropping anything: "a;;b" gives "a", an empty part and
// "b", and a closing semicolon adds an empty last part.
std::vector<String> Params(const String& S) {
    std::vector<String> parts;
    String cur;
    for (Char c : S) {
        if (c == u';') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

String Param(const String& S, std::size_t Index) {
    const std::vector<String> parts = Params(S);
    return Index < parts.size() ? parts[Index] : String();
}

// The raster operation a "Bitmap" column names; SRCCOPY for anything else.
TCopyMode GetCopyMode(const String& Name) {
    static const struct {
        const char16_t* Name;
        TCopyMode Mode;
    } modes[] = {{u"Source Copy", cmSrcCopy},         {u"Source Paint", cmSrcPaint},
                 {u"Source And", cmSrcAnd},           {u"Source Invert", cmSrcInvert},
                 {u"Source Erase", cmSrcErase},       {u"Not Source Copy", cmNotSrcCopy},
                 {u"Not Source Erase", cmNotSrcErase}, {u"Merge Paint", cmMergePaint}};
    for (const auto& m : modes)
        if (Name == m.Name) return m.Mode;
    return cmSrcCopy;
}

bool IsNumberField(TField* Field) {
    return dynamic_cast<TIntegerField*>(Field) || dynamic_cast<TFloatField*>(Field);
}

// Mirrors a box about its right edge for a right-to-left grid.
TRect MirrorBox(TRect R) {
    // The old left edge is kept because the next line overwrites it. A box from 10 to 20 becomes
    // 19 to 29, still 10 wide.
    const Integer left = R.Left;
    R.Left = R.Right - 1;
    R.Right = 2 * R.Right - left - 1;
    return R;
}

// Puts a value back however the painting step ends.
template <class F>
struct TFinally {
    // Runs in a destructor, so it must not throw: an exception leaving it would end the program.
    // Whatever it captures by reference must be declared before the guard, as locals are destroyed
    // in reverse order.
    F Action;
    ~TFinally() { Action(); }
};
template <class F>
TFinally(F) -> TFinally<F>;

} // namespace

void TkxCustomDBGrid::DoOnCanShowCustomControl(TWinControl* Control, TField* Field, Boolean& canShow) {
    if (OnCanShowCustomControl) OnCanShowCustomControl(this, Control, Field, canShow);
}

// True means the cell is finished, lines included; false tells the caller that nothing was drawn
// here and the cell is still to be painted. Each special kind reads and paints its field inside a
// TActiveRecordScope for the row's record, and calls Draw3DLines once that scope has closed.
Boolean TkxCustomDBGrid::HandleKXControls(Integer ACol, Integer ARow, TGridDrawState State) {
    if (!IsValidCell(ACol, ARow) || !FDataLink->GetActive()) return false;
    const Integer dataCol = DbCol(ACol), dataRow = DbRow(ARow);
    TField* field = GetColField(dataCol);
    TkxCacheColInfoItem* item = GetCacheColInfo(ACol);
    if (!field || !item) return false;
    const String type = item->ControlType;
    const TRect rect = CellRect(ACol, ARow);
    TkxCustomDrawGridCellInfo* info = DrawCellInfo.get();
    TCanvas* canvas = GetCanvas();
    const Integer record = FTopRecord + dataRow + FRowOffset;

    if (type == u"Bitmap") {
        {
            TActiveRecordScope scope(FDataLink.get(), record);
            if (info->DefaultDrawContents) DisplayBitMap(field, item->ControlData, ACol, ARow, rect, State);
        }
        Draw3DLines(rect, ACol, State, ARow);
        return true;
    }
    if (type == u"ImageIndex") {
        {
            TActiveRecordScope scope(FDataLink.get(), record);
            // The colours come first and unconditionally, so a cell whose field is no number, or a
            // grid without an ImageList, still gets its background.
            DrawCellColors(field, ACol, ARow, rect, State);
            if (ChangedBrushColor) canvas->FillRect(rect);
            if (IsNumberField(field) && FImageList && info->DefaultDrawContents)
                DisplayBitmapFromImageList(field, item->ControlData, ACol, ARow, rect, State);
        }
        Draw3DLines(rect, ACol, State, ARow);
        return true;
    }
    if (type == u"CheckBox") {
        {
            TActiveRecordScope scope(FDataLink.get(), record);
            // ControlData holds the checked text, then the unchecked one, as in "Yes;No".
            const String on = Param(item->ControlData, 0), off = Param(item->ControlData, 1);
            const Boolean isBoolean = dynamic_cast<TBooleanField*>(field) != nullptr;
            // A calculated field named "selected", in any letter case, shows what IsSelected
            // reports for the record and not a value of its own.
            const Boolean selectionColumn = field->GetCalculated() && LowerCase(field->GetFieldName()) == u"selected";
            String value;
            Boolean booleanValue = false;
            if (selectionColumn) {
                value = IsSelected() ? on : off;
            } else {
                value = ReadCellText(dataCol);
                try {
                    if (isBoolean) booleanValue = !field->GetIsNull() && field->GetAsBoolean();
                } catch (const std::exception&) {
                    booleanValue = false;
                }
            }
            DrawCellColors(field, ACol, ARow, rect, State);
            if (ChangedBrushColor) canvas->FillRect(rect);
            const Integer size =
                kxInternational && kxInternational->GetHiResSettings()->GetEnabled() ? kxAdjustPixels(12, 96) : 10;
            TRect box;
            box.Left = (rect.Left + rect.Right - size) / 2;
            box.Top = (rect.Top + rect.Bottom - size) / 2;
            box.Right = box.Left + size;
            box.Bottom = box.Top + size;
            if (info->DefaultDrawContents) {
                Boolean checked;
                // Outside plain Boolean columns the cell's text decides: text equal to the checked
                // text ticks the box, and anything else, not just the unchecked text, leaves it
                // clear.
                if (!isBoolean || IsSelectedCheckbox(ACol)) {
                    checked = kxEqualStr(value, on);
                } else {
                    checked = booleanValue;
                    // When the column's checked text is the word for false, the box stands for the
                    // opposite of the field, so false, and null with it, shows as checked.
                    if (LowerCase(on) == LowerCase(String(STextFalse))) checked = !checked;
                }
                DrawCheckBox(box, ACol, ARow, checked);
            }
        }
        Draw3DLines(rect, ACol, State, ARow);
        return true;
    }
    if (kxEqualStr(type, u"CustomEdit") || kxEqualStr(type, u"RichEdit")) {
        TWinControl* control = nullptr;
        if (!IsCustomEditCell(ACol, ARow, control) || !control || control == FDateTimePicker) return false;
        // The tests run in this order because Images is read only after GetPropInfo has found that
        // the control has such a property; a combo without an image list does not count as an
        // image combo.
        const Boolean imageCombo = kxIsClass(control, u"TkxImageCombo") && GetPropInfo(control, u"Images") &&
                                   GetObjectProp(control, u"Images") != nullptr;
        const Boolean paintsAlways = item->AlwaysPaints || kxIsClass(control, u"TkxExpandButton") ||
                                     kxIsClass(control, u"TkxRadioGroup") || kxIsClass(control, u"TkxCheckbox") ||
                                     imageCombo || kxIsClass(control, u"TkxMonthCalendar");
        if (!paintsAlways) return false;
        {
            TActiveRecordScope scope(FDataLink.get(), record);
            const Boolean current = ACol == GetCol() && ARow == GetRow();
            if (!info->DefaultDrawContents) {
                // Only the background and the lines.
            } else if (current && control->GetVisible() && control->GetLeft() < GetClientWidth()) {
                // The live control shows itself.
            } else if (PPropInfo asExpanded = current && kxIsClass(control, u"TkxExpandButton") && IsDropDownGridShowing()
                                                  ? GetExtendedPropInfo(control, u"PaintAsExpanded")
                                                  : nullptr) {
                // The control also paints other cells of the column, so PaintAsExpanded is raised
                // for this one cell and put back by the guard even if painting raises. asExpanded
                // is null, and this branch skipped, when the property is missing or the cell is
                // not the current one with its drop-down grid open.
                const Int64 saved = GetOrdProp(control, asExpanded);
                SetOrdProp(control, asExpanded, 1);
                TFinally restore{[&] { SetOrdProp(control, asExpanded, saved); }};
                PaintInactiveCustomControl(control, field, ACol, ARow, rect, State);
            } else if (imageCombo && dynamic_cast<TkxDBCustomEdit*>(control)) {
                auto* combo = static_cast<TkxDBCustomEdit*>(control);
                const Boolean shown = combo->GetShowButton();
                combo->SetShowButton(false);
                TFinally restore{[&] { combo->SetShowButton(shown); }};
                PaintInactiveCustomControl(control, field, ACol, ARow, rect, State);
            } else {
                PaintInactiveCustomControl(control, field, ACol, ARow, rect, State);
            }
        }
        Draw3DLines(rect, ACol, State, ARow);
        return true;
    }
    return false;
}

// ---- check boxes

void TkxCustomDBGrid::DrawCheckBox(const TRect& Rect, Integer ACol, Integer ARow, Boolean Checked) {
    const TkxCheckBoxInGridStyle style = kxInternational ? kxInternational->GetCheckBoxInGridStyle() : cbStyleAuto;
    if (style == cbStyleCheckmark || style == cbStyleCheckmarkFlat || (style == cbStyleAuto && NewStyleControls)) {
        DrawCheckBox_Checkmark(Rect, ACol, ARow, Checked);
        return;
    }
    TCanvas* canvas = GetCanvas();
    const Boolean readOnly = GetColumn(DbCol(ACol))->GetReadOnly();
    // The frame is larger than the mark: one pixel more at the left and top, two at the right and
    // bottom, so a 10-pixel Rect gets a 13-pixel frame. DrawCheckBox_Checkmark uses the same box.
    TRect box{Rect.Left - 1, Rect.Top - 1, Rect.Right + 2, Rect.Bottom + 2};
    if (kxIsCustomStyle(nullptr)) box.Bottom -= 1;
    if (UseRightToLeftAlignment()) box = MirrorBox(box);
    DrawFrameControl(canvas->GetHandle(), box, DFC_BUTTON, UINT(DFCS_BUTTONCHECK) | (readOnly ? UINT(DFCS_INACTIVE) : 0u));
    if (!Checked) return;
    const Integer L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
    const TColor saved = canvas->GetPen()->GetColor();
    canvas->GetPen()->SetColor(clBlack);
    canvas->GetPen()->SetWidth(1);
    // A cross made of two diagonals, each three adjacent lines thick. LineTo leaves out its end
    // point, so in a box from 0 to 10 the first line covers 8,2 to 2,8 and the fourth 2,2 to 8,8.
    const TPoint strokes[6][2] = {{{R - 2, T + 2}, {L + 1, B - 1}}, {{R - 3, T + 2}, {L + 1, B - 2}},
                                  {{R - 2, T + 3}, {L + 2, B - 1}}, {{L + 2, T + 2}, {R - 1, B - 1}},
                                  {{L + 3, T + 2}, {R - 1, B - 2}}, {{L + 2, T + 3}, {R - 2, B - 1}}};
    for (const auto& s : strokes) {
        canvas->MoveTo(s[0].X, s[0].Y);
        canvas->LineTo(s[1].X, s[1].Y);
    }
    canvas->GetPen()->SetColor(saved);
}

void TkxCustomDBGrid::DrawCheckBox_Checkmark(const TRect& Rect, Integer ACol, Integer /*ARow*/, Boolean Checked) {
    TCanvas* canvas = GetCanvas();
    const Boolean readOnly = GetColumn(DbCol(ACol))->GetReadOnly();
    TRect box{Rect.Left - 1, Rect.Top - 1, Rect.Right + 2, Rect.Bottom + 2};
    if (kxIsCustomStyle(nullptr)) box.Bottom = Rect.Bottom + 1;
    if (UseRightToLeftAlignment()) box = MirrorBox(box);
    if (UseThemes()) {
        TCustomStyleServices* style = StyleServices();
        const TThemedButton part = readOnly ? (Checked ? tbCheckBoxCheckedDisabled : tbCheckBoxUncheckedDisabled)
                                            : (Checked ? tbCheckBoxCheckedNormal : tbCheckBoxUncheckedNormal);
        style->DrawElement(canvas->GetHandle(), style->GetElementDetails(part), box);
        return;
    }
    UINT state = DFCS_BUTTONCHECK;
    if (Checked) state |= DFCS_CHECKED;
    if (kxInternational && kxInternational->GetCheckBoxInGridStyle() == cbStyleCheckmarkFlat) state |= DFCS_FLAT;
    if (readOnly) state |= DFCS_INACTIVE;
    DrawFrameControl(canvas->GetHandle(), box, DFC_BUTTON, state);
}

// ---- pictures

void TkxCustomDBGrid::SaveToBitmap(TField* Field, TBitmap* Bitmap) {
    // A field that is null or no BLOB leaves Bitmap untouched. The caller passes an empty bitmap
    // and takes one that is still empty to mean that there is nothing to show.
    if (!dynamic_cast<TBlobField*>(Field) || Field->GetIsNull()) return;
    TDataSet* ds = Field->GetDataSet();
    try {
        std::unique_ptr<TStream> blob(ds->CreateBlobStream(Field, bmRead));
        if (!blob) return;
        TBytes bytes(std::size_t(std::max<Int64>(0, blob->GetSize())));
        blob->SetPosition(0);
        if (!bytes.empty()) blob->ReadBuffer(bytes.data(), Integer(bytes.size()));
        // A graphic field's header: count 1, type 0x0100, the size of the rest.
        std::size_t start = 0;
        // The highest read is u16(6), which takes bytes 6 and 7, hence at least 8 bytes. In a BLOB
        // of 1008 bytes the header must give 1000; if a single test fails, the data is taken as a
        // picture from its first byte.
        if (bytes.size() >= 8) {
            const auto u16 = [&](std::size_t i) { return unsigned(bytes[i]) | unsigned(bytes[i + 1]) << 8; };
            const std::uint32_t size = std::uint32_t(u16(4)) | std::uint32_t(u16(6)) << 16;
            if (u16(0) == 1 && u16(2) == 0x0100 && size == bytes.size() - 8) start = 8;
        }
        TMemoryStream data;
        if (bytes.size() > start) data.WriteBuffer(bytes.data() + start, Integer(bytes.size() - start));
        data.SetPosition(0);
        TPicture picture;
        picture.LoadFromStream(&data);
        TGraphic* graphic = picture.GetGraphic();
        if (!graphic || graphic->GetWidth() <= 0 || graphic->GetHeight() <= 0) return;
        Bitmap->SetSize(graphic->GetWidth(), graphic->GetHeight());
        Bitmap->GetCanvas()->Draw(0, 0, graphic);
    } catch (const std::exception&) {
        // Not a picture (or a truncated one): the cell shows its colours only.
        Bitmap->SetSize(0, 0);
    }
}

void TkxCustomDBGrid::DisplayBitMap(TField* Field, const String& Parameters, Integer ACol, Integer ARow,
                                    const TRect& Rect, TGridDrawState State) {
    TField* source = Field;
    if (Field->GetCalculated()) {
        String key;
        TField* display = nullptr;
        if (!kxDataSetLookupDisplayField(Field, key, display) || !display) {
            DrawCellColors(Field, ACol, ARow, Rect, State);
            return;
        }
        source = display;
    } else if (Field->GetLookup()) {
        TDataSet* lookup = Field->GetLookupDataSet();
        TField* keyField = Field->GetDataSet()->FindField(Field->GetKeyFields());
        // The order counts: the data set and key field are checked before use, and the record is
        // found before the result field is fetched, since the picture is read from the record the
        // lookup data set then stands on. The last test also assigns source.
        if (!lookup || !keyField ||
            !kxDataSetFindRecord(lookup, keyField->GetAsString(), Field->GetLookupKeyFields(), mtExactMatch, false) ||
            !(source = lookup->FindField(Field->GetLookupResultField()))) {
            DrawCellColors(Field, ACol, ARow, Rect, State);
            return;
        }
    }
    TBitmap picture;
    TDataSet* ds = FDataLink->GetDataSet();
    if (!(ds && ds->GetState() == dsInsert && ARow == GetRow())) SaveToBitmap(source, &picture);
    if (picture.GetEmpty() || picture.GetWidth() <= 0 || picture.GetHeight() <= 0) {
        DrawCellColors(Field, ACol, ARow, Rect, State);
        return;
    }
    TCanvas* canvas = GetCanvas();
    const TCopyMode savedMode = canvas->GetCopyMode();
    TFinally restore{[&] { canvas->SetCopyMode(savedMode); }};
    canvas->SetCopyMode(GetCopyMode(Param(Parameters, 1)));
    // Modes such as Source And combine the picture with what is already in the cell, so the
    // colours must be painted before the copy.
    DrawCellColors(Field, ACol, ARow, Rect, State);
    const Integer c = FOptions.Contains(dgColLines) ? 1 : 0, r = FOptions.Contains(dgRowLines) ? 1 : 0;
    const Integer W = Rect.Width(), H = Rect.Height();
    const Integer w = picture.GetWidth(), h = picture.GetHeight();
    const Integer L = Rect.Left, T = Rect.Top;
    TCanvas* from = picture.GetCanvas();
    // Four names are known; with another one nothing is copied and the cell keeps its colours.
    const String mode = Param(Parameters, 0);
    if (mode == u"Original Size") {
        // A picture too large for the cell loses its right and bottom parts. With both kinds of
        // lines on, it is copied unscaled, one pixel in: 16 columns go to L + 1 up to L + 17.
        const TRect src{0, 0, std::min(w, W - 1), std::min(h, H - 1)};
        canvas->CopyRect(TRect{L + c, T + r, L + src.Width() + 1, T + src.Height() + 1}, from, src);
    } else if (mode == u"Stretch To Fit") {
        canvas->CopyRect(Rect, from, TRect{0, 0, w, h});
    } else if (mode == u"Fit Height") {
        // The width the picture has at the cell's height; Int64 keeps the product from
        // overflowing. A 200 x 100 picture in a cell 20 high becomes 40 wide. If the cell is only
        // 30 wide, the left 200 * 30 / 40 = 150 columns are shown, so the proportions stay.
        const Integer s = Integer(Int64(w) * H / h);
        Integer srcWidth = w, width = s;
        if (s > W) {
            srcWidth = Integer(Int64(w) * W / std::max(1, s));
            width = W;
        }
        if (width > 2 && H > 2) canvas->CopyRect(TRect{L + c, T, L + width, T + H - r}, from, TRect{0, 0, srcWidth, h});
    } else if (mode == u"Fit Width") {
        // The same with the sides exchanged: a 100 x 200 picture in a 50 x 40 cell would be 100
        // high, so its top 200 * 40 / 100 = 80 rows are shown.
        const Integer t = Integer(Int64(W) * h / w);
        Integer srcHeight = h, height = t;
        if (t > H) {
            srcHeight = Integer(Int64(h) * H / std::max(1, t));
            height = H;
        }
        if (W > 2 && height > 2)
            canvas->CopyRect(TRect{L + c, T, L + W, T + height - r}, from, TRect{0, 0, w, srcHeight});
    }
    if (HighlightCell(DbCol(ACol), DbRow(ARow), String(), State)) {
        const TColor saved = canvas->GetBrush()->GetColor();
        canvas->GetBrush()->SetColor(clHighlight);
        canvas->FrameRect(Rect);
        canvas->GetBrush()->SetColor(saved);
        SkipLineDrawing = true;
    }
}

// The image is put together in an off-screen bitmap that already has the cell's background, then
// copied over. FImageList must exist; HandleKXControls checks it before calling.
void TkxCustomDBGrid::DisplayBitmapFromImageList(TField* Field, const String& Parameters, Integer ACol, Integer ARow,
                                                 const TRect& Rect, TGridDrawState State) {
    DrawCellColors(Field, ACol, ARow, Rect, State);
    TCanvas* canvas = GetCanvas();
    TCustomImageList* list = FImageList;
    const Integer lw = list->GetWidth(), lh = list->GetHeight();
    const Integer W = Rect.Width(), H = Rect.Height();
    TBitmap work;
    work.SetSize(lw, lh);
    TColor fill = canvas->GetBrush()->GetColor();
    if (UseAlternatingRow(DbRow(ARow)) && !State.Contains(gdSelected)) fill = FPaintOptions->GetAlternatingRowColor();
    work.GetCanvas()->GetBrush()->SetColor(fill);
    TRect target;
    // Centred, but never starting before the cell: in a cell from 0 to 20 an image 16 wide goes to
    // 2 up to 18, one 32 wide to 0 up to 20.
    target.Left = std::max(Rect.Left, (Rect.Left + Rect.Right - lw) / 2);
    target.Top = std::max(Rect.Top, (Rect.Top + Rect.Bottom - lh) / 2);
    target.Right = target.Left + std::min(lw, W);
    target.Bottom = target.Top + std::min(lh, H);
    const TRect source{0, 0, std::min(W - 2, lw), std::min(H - 2, lh)};
    // For a transparent list the background is taken from the canvas as already painted, so
    // DrawCellColors must have run by now.
    if (list->GetDrawingStyle() == dsTransparent)
        work.GetCanvas()->CopyRect(TRect{0, 0, target.Width(), target.Height()}, canvas, target);
    else
        work.GetCanvas()->FillRect(TRect{0, 0, lw, lh});
    if (!Field->GetIsNull()) {
        Int64 index;
        if (dynamic_cast<TFloatField*>(Field)) {
            const Double v = Field->GetAsFloat();
            // NaN and infinities are refused before the conversion, which is undefined for them,
            // and the limit of 2e9 keeps the index within Integer. 2.9 gives 2, and -0.5 gives 0,
            // the first image.
            index = std::isfinite(v) && std::fabs(v) < 2e9 ? Int64(std::trunc(v)) : -1;
        } else {
            index = Field->GetAsLargeInt();
        }
        if (index >= 0 && index < list->GetCount()) list->Draw(work.GetCanvas(), 0, 0, Integer(index));
    }
    if (Param(Parameters, 0) == u"Shrink To Fit")
        canvas->CopyRect(target, work.GetCanvas(), TRect{0, 0, lw, lh});
    else if (source.Width() > 0 && source.Height() > 0)
        canvas->CopyRect(TRect{target.Left, target.Top, target.Left + source.Width(), target.Top + source.Height()},
                         work.GetCanvas(), source);
    if (isDrawFocusRect) kxDrawFocusRect(canvas, Rect);
}

// ---- copies of in-cell controls

void TkxCustomDBGrid::PaintInactiveCustomControl(TWinControl* Control, TField* Field, Integer ACol, Integer ARow,
                                                 const TRect& Rect, TGridDrawState State) {
    const Integer W = Rect.Width(), H = Rect.Height();
    // The control paints itself at its own size, so it must first match the cell. With
    // DisableSizing it may grow but not shrink; a control of 100 in a cell of 80 stays 100, and
    // PaintControl clips the rest.
    if (Control->GetWidth() != W || Control->GetHeight() != H) {
        if (GetColumn(DbCol(ACol))->GetDisableSizing()) {
            if (W > Control->GetWidth()) Control->SetWidth(W);
            if (H > Control->GetHeight()) Control->SetHeight(H);
        } else {
            Control->SetWidth(W);
            Control->SetHeight(H);
        }
    }
    TCanvas* canvas = GetCanvas();
    canvas->Lock();
    SetBkMode(canvas->GetHandle(), TRANSPARENT);
    TFinally restore{[&] {
        SetBkMode(canvas->GetHandle(), OPAQUE);
        canvas->Unlock();
    }};
    DrawCellColors(Field, ACol, ARow, Rect, State);
    try {
        DrawDataCell(Rect, GetColField(DbCol(ACol)), State);
    } catch (...) {
        // A failing drawing handler costs this cell its control's copy.
        return;
    }
    // The fill must stand between the handler, which may have changed the brush, and PaintControl,
    // whose copy it would paint over.
    if (ChangedBrushColor) canvas->FillRect(Rect);
    PaintControl(Control, Field, Rect);
}

void TkxCustomDBGrid::PaintControl(TWinControl* Control, TField* Field, const TRect& Rect) {
    Boolean canShow = true;
    DoOnCanShowCustomControl(Control, Field, canShow);
    if (!canShow) return;
    TCanvas* canvas = GetCanvas();
    HDC dc = canvas->GetHandle();
    // csPaintCopy makes a data-aware control paint the field's value in the active record in place
    // of its edit state, which is why HandleKXControls selects the record first.
    Control->SetControlState(Control->GetControlState() + TControlState{csPaintCopy});
    // Saves the origin and the clip region, which the steps below change; RestoreDC undoes both
    // together, even if painting raises.
    const Integer saved = SaveDC(dc);
    TFinally restore{[&] {
        RestoreDC(dc, saved);
        Control->SetControlState(Control->GetControlState() - TControlState{csPaintCopy});
    }};
    const Integer b = kxGetBorder(Control) ? 1 : 0;
    TPoint origin;
    if (UseRightToLeftAlignment()) {
        ChangeOrientation(false);
        origin = TPoint{GetClientWidth() - Rect.Right + b, Rect.Top + b};
    } else {
        origin = TPoint{Rect.Left + b, Rect.Top + b};
    }
    // Moves the logical point 0,0 to the cell's corner, as the control paints from its own origin.
    // The clip follows because its rectangle is in these shifted coordinates.
    OffsetWindowOrgEx(dc, -origin.X, -origin.Y, nullptr);
    IntersectClipRect(dc, 0, 0, Rect.Width(), Rect.Height());
    // The handle in wParam makes the control paint on the grid's canvas instead of its own window.
    Control->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), Rect.Height());
    if (kxIsClass(Control, u"TkxDataInspector")) return;
    // A parent's WM_PAINT leaves out child windows, so the visible ones are painted separately at
    // their places in the control.
    for (Integer i = 0; i < Control->GetControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(Control->GetControls(i));
        if (child && child->GetVisible()) child->PaintTo(dc, child->GetLeft(), child->GetTop());
    }
}

} // namespace velmora

// Control and field helpers: paint-copy tests, combo button faces, keyboard
// tricks, owner and field lookups, rich-text fields, system versions.
#include "foundation/kxcommon.h"

#include "foundation/kxstr.h"
#include "platform/controls/control.h"
#include "platform/controls/forms.h"
#include "platform/controls/customframe.h"
#include "platform/controls/wincontrol.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/text.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/typinfo.h"
#include "platform/richtext/richedit.h"
#include "platform/windows/application.h"
#include "platform/rtl/encoding.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/sysmetrics.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace velmora {

// ---- paint-copy and parent tests

Boolean kxInPaintCopyState(TControlState ControlState) { return ControlState.Contains(csPaintCopy); }

namespace {

// Looks at the immediate parent only: a control on a panel inside a grid does not count. The class
// test climbs the ancestors, so a parent derived from ClassName does. A null control or parent
// gives false.
Boolean ParentIs(TControl* Control, const String& ClassName) {
    return Control && kxIsClass(Control->GetParent(), ClassName);
}

// Reads the control without a null test. The callers put their parent test first in the &&, which
// has already turned a null control away; keep that order.
Boolean InPaintCopy(TControl* Control) { return kxInPaintCopyState(Control->GetControlState()); }

} // namespace

Boolean IsInGrid(TControl* Control) { return ParentIs(Control, u"TCustomGrid"); }

Boolean IsInGridPaint(TControl* Control) { return IsInGrid(Control) && InPaintCopy(Control); }

// True just while the grid paints a cell by means of the control; the same control shown as the
// live editor in that grid gives false.
Boolean IsInkxGridPaint(TControl* Control) {
    return ParentIs(Control, u"TkxCustomDBGrid") && InPaintCopy(Control);
}

Boolean IsInkxObjectView(TControl* Control) { return ParentIs(Control, u"TkxDataInspector"); }

Boolean IsInkxObjectViewPaint(TControl* Control) { return IsInkxObjectView(Control) && InPaintCopy(Control); }

// ---- combo button faces

namespace {

void DrawButtonEdge(HDC DC, const TRect& Rect, TButtonState State, Boolean NoEdge, Boolean Transparent,
                    TControlState ControlState) {
    UINT flags = 0;
    // During a paint copy the button is drawn raised even when State is bsDown, so a pressed
    // button in the active editor does not show up pressed in the other cells.
    if (State == bsDown && !kxInPaintCopyState(ControlState)) flags |= BF_FLAT;
    if (!Transparent) flags |= BF_MIDDLE;
    // Without an edge nothing is drawn, not even the middle fill, since both come from the one
    // DrawEdge call.
    if (NoEdge) return;
    TRect r = Rect;
    DrawEdge(DC, r, EDGE_RAISED, BF_RECT | flags);
}

} // namespace

void kxDrawEllipsis(TCanvas* Canvas, const TRect& Rect, TButtonState State, Boolean, Boolean NoEdge,
                    Boolean Transparent, TControlState ControlState) {
    if (!Canvas) return;
    HDC dc = Canvas->GetHandle();
    DrawButtonEdge(dc, Rect, State, NoEdge, Transparent, ControlState);
    // The dot size is an eighth of the width, and at least 1 so that the dots do not vanish on a
    // narrow button. Left 0 and right 17 give 18 >> 3 = 2.
    const Integer w = std::max(1, (Rect.Right + 1 - Rect.Left) >> 3);
    // A pressed button moves the dots one pixel right and down.
    const Integer d = State == bsDown ? 1 : 0;
    // This is the left side of the middle dot. With left 0, right 17 and the button up it is 8 - 1
    // = 7; the outer dots then start at 3 and 11, leaving gaps one dot wide.
    const Integer x = Rect.Left + d + ((Rect.Right - Rect.Left) >> 1) - 1;
    const Integer y = Rect.Top + d + ((Rect.Bottom + 1 - Rect.Top) >> 1) - 1;
    PatBlt(dc, x - 2 * w, y, w, w, BLACKNESS);
    PatBlt(dc, x, y, w, w, BLACKNESS);
    PatBlt(dc, x + 2 * w, y, w, w, BLACKNESS);
}

void kxDrawGlyph(TBitmap* Bitmap, TCanvas* Canvas, const TRect& Rect, TButtonState State, Boolean, Boolean NoEdge,
                 Boolean Transparent, TControlState ControlState) {
    if (!Canvas) return;
    DrawButtonEdge(Canvas->GetHandle(), Rect, State, NoEdge, Transparent, ControlState);
    // Without a bitmap the edge drawn above remains as a blank button face.
    if (Bitmap) Canvas->CopyRect(Rect, Bitmap->GetCanvas(), Rect);
}

void kxDrawDropDownArrow(TCanvas* Canvas, const TRect& Rect, TButtonState State, Boolean Enabled,
                         TControlState ControlState) {
    if (!Canvas) return;
    UINT flags = DFCS_SCROLLCOMBOBOX;
    // A disabled button takes precedence over State, so it is not drawn pressed. When enabled, a
    // state other than bsUp shows as pressed, except in a paint copy.
    if (!Enabled)
        flags |= DFCS_INACTIVE;
    else if (State != bsUp && !kxInPaintCopyState(ControlState))
        flags |= DFCS_PUSHED | DFCS_FLAT;
    TRect r = Rect;
    DrawFrameControl(Canvas->GetHandle(), r, DFC_SCROLL, flags);
}

void kxDrawFocusRect(TCanvas* Canvas, const TRect& Rect) {
    if (!Canvas) return;
    // The brush style, pen colour and text colour are saved because the canvas belongs to the
    // caller, who goes on painting with it.
    const TBrushStyle brushStyle = Canvas->GetBrush()->GetStyle();
    const TColor penColor = Canvas->GetPen()->GetColor();
    HDC dc = Canvas->GetHandle();
    const COLORREF textColor = GetTextColor(dc);
    // A clear brush keeps Rectangle from filling the inside, so what is already painted there
    // stays visible under the outline.
    Canvas->GetBrush()->SetStyle(bsClear);
    Canvas->GetPen()->SetColor(clHighlight);
    Canvas->Rectangle(Rect);
    SetTextColor(Canvas->GetHandle(), ColorToRGB(clHighlight));
    // Brush and pen are put back before the focus rectangle is drawn, while the highlight text
    // colour stays until after it.
    Canvas->GetBrush()->SetStyle(brushStyle);
    Canvas->GetPen()->SetColor(penColor);
    TRect r = Rect;
    // On a right-to-left canvas left and right are exchanged for this call, in a copy, so the
    // caller's rectangle is unchanged.
    if (Canvas->GetCanvasOrientation() == coRightToLeft) std::swap(r.Left, r.Right);
    Canvas->DrawFocusRect(r);
    SetTextColor(Canvas->GetHandle(), textColor);
}

Boolean kxIsSingleLineEdit(HDC DC, const TRect& Rect, UINT Flags) {
    TRect r = Rect;
    // DT_CALCRECT measures without drawing, and the one blank yields the height of a text line in
    // the current font.
    const Integer lineHeight = DrawText(DC, u" ", 1, &r, Flags | DT_CALCRECT);
    // A line height of 13 with borders of 1 gives 13 + 2 + 3 = 18, so a rectangle 18 high counts
    // as single-line and one 19 high does not.
    return lineHeight + 2 * GetSystemMetrics(SM_CYBORDER) + 3 >= Rect.Bottom - Rect.Top;
}

// ---- keyboard and mouse

void kxPlayKeystroke(HWND Window, Word Key, Word ShiftKey) {
    std::array<Byte, 256> saved{};
    GetKeyboardState(saved.data());
    std::array<Byte, 256> pressed = saved;
    // In the key state table 0x80 marks a key as down and 0x01 as toggled. The mask keeps the
    // index inside the 256 entries.
    pressed[Key & 0xFF] = 0x81;
    pressed[ShiftKey & 0xFF] = 0x81;
    SetKeyboardState(pressed.data());
    // The state is back before the keys are handled: a key played with Alt
    // carries Alt in its key data, as a typed one does.
    const LPARAM data = ShiftKey == VK_MENU ? LPARAM(1 | AltMask) : LPARAM(1);
    // The messages are posted, not sent, so this returns before the window handles them. The 1 in
    // the key data is the repeat count.
    PostMessage(Window, WM_KEYDOWN, Key, data);
    PostMessage(Window, WM_KEYUP, Key, data);
    SetKeyboardState(saved.data());
}

// Clears the Alt entry in the calling thread's key state table and leaves the other keys as they
// were, so later state queries on this thread see Alt as up.
void kxClearAltChar() {
    std::array<Byte, 256> state{};
    GetKeyboardState(state.data());
    state[VK_MENU] = 0;
    SetKeyboardState(state.data());
}

void kxFixMouseDown() {
    TCustomForm* form = Screen ? Screen->GetActiveForm() : nullptr;
    if (!form) return;
    TWinControl* target = nullptr;
    // The form itself is tried first, then its direct child controls in order, stopping at the
    // first that still holds the button state. Controls nested deeper are not searched.
    if (form->GetControlState().Contains(csLButtonDown)) {
        target = form;
    } else {
        for (Integer i = 0; i < form->GetControlCount(); ++i) {
            auto* child = dynamic_cast<TWinControl*>(form->GetControls(i));
            if (child && child->GetControlState().Contains(csLButtonDown)) {
                target = child;
                break;
            }
        }
    }
    // HandleAllocated is tested first because asking a control for its handle would create the
    // window. The posted button-up lets the control end its pressed state through its normal
    // message handling.
    if (target && target->HandleAllocated()) PostMessage(target->GetHandle(), WM_LBUTTONUP, 0, 0);
}

Boolean kxMemAvail(Integer) { return false; }

// ---- owners, lists and fields

TCustomForm* kxGetOwnerForm(TComponent* Component) {
    // The search begins with the component itself, so a form is returned as its own owner form. It
    // follows owners, not parents, and gives null when the chain ends without a form.
    for (TComponent* c = Component; c; c = c->GetOwner())
        if (auto* form = dynamic_cast<TCustomForm*>(c)) return form;
    return nullptr;
}

TWinControl* kxGetOwnerFrameOrForm(TComponent* Component) {
    for (TComponent* c = Component; c; c = c->GetOwner()) {
        if (auto* form = dynamic_cast<TCustomForm*>(c)) return form;
        // The nearest of the two wins: a component owned by a frame gets the frame here, while
        // kxGetOwnerForm would go on to the form that owns it.
        if (auto* frame = dynamic_cast<TCustomFrame*>(c)) return frame;
    }
    return nullptr;
}

// Gives the index of the first match. A null list and a text that is not found both give -1.
Integer kxGetListIndex(TStrings* Strings, const String& Text) {
    if (!Strings) return -1;
    for (Integer i = 0; i < Strings->GetCount(); ++i)
        if (kxEqualStr(Strings->GetStrings(i), Text)) return i;
    return -1;
}

String kxGetFieldNameFromTitle(TDataSet* DataSet, const String& Title) {
    if (!DataSet) return String();
    // A tilde in a title counts as a blank on both sides of the comparison, so "Last Name" finds a
    // field labelled "Last~Name". The first match gives its field name; no match gives an empty
    // string.
    const String title = strReplaceChar(Title, u'~', u' ');
    for (Integer i = 0; i < DataSet->GetFieldCount(); ++i) {
        TField* field = DataSet->GetFields()->GetFields(i);
        if (kxEqualStr(strReplaceChar(field->GetDisplayLabel(), u'~', u' '), title)) return field->GetFieldName();
    }
    return String();
}

Boolean isKXEditControl(const String& Kind) {
    return kxEqualStr(Kind, u"CustomEdit") || kxEqualStr(Kind, u"LookupCombo") || kxEqualStr(Kind, u"Combo") ||
           kxEqualStr(Kind, u"RichEdit");
}

// Control is written just before returning true and keeps its old value otherwise, so callers must
// go by the result and not by the pointer.
Boolean kxIsCustomEditCell(TComponent* Owner, TComponent* Form, TField* Field, TWinControl*& Control) {
    if (!Form || !Field) return false;
    TStrings* list = kxGetControlType(kxGetControlTypeControl(Owner, Field->GetDataSet()));
    if (!list) return false;
    TStringList parts;
    for (Integer i = 0; i < list->GetCount(); ++i) {
        // A line reads field, kind, control name, as in "City;CustomEdit;CityEdit". Lines with
        // fewer than two parts, for another field or of a kind that is not an edit style are
        // passed over.
        strBreakApart(list->GetStrings(i), u";", &parts);
        if (parts.GetCount() < 2) continue;
        if (!kxEqualStr(parts.GetStrings(0), Field->GetFieldName())) continue;
        const String kind = parts.GetStrings(1);
        if (!isKXEditControl(kind) && kind != u"RichEdit") continue;
        // The first line that names an edit-style kind decides.
        if (parts.GetCount() < 3) return false;
        // The name is resolved through Form, and the component found must be a windowed control;
        // otherwise the cell has no custom editor.
        auto* found = dynamic_cast<TWinControl*>(Form->FindComponent(parts.GetStrings(2)));
        if (!found) return false;
        Control = found;
        return true;
    }
    return false;
}

Boolean kxIsRichEditField(TField* Field, Boolean CheckContent) {
    auto* blob = dynamic_cast<TBlobField*>(Field);
    if (!blob) return false;
    TDataSet* dataSet = blob->GetDataSet();
    if (TStrings* list = kxGetControlType(dataSet)) {
        // A field can be declared rich text in the dataset's own list, as in "Notes;RichEdit", and
        // then its content is not read. The prefix test is case-sensitive.
        const String prefix = blob->GetFieldName() + u";RichEdit";
        for (Integer i = 0; i < list->GetCount(); ++i)
            if (list->GetStrings(i).starts_with(prefix)) return true;
    }
    if (!CheckContent) return false;
    // Wide text is compared as a string, since its characters take two bytes each and would not
    // match the five-byte ANSI test below.
    if (blob->GetBlobType() == ftWideMemo) return Copy(blob->GetAsString(), 1, 5) == u"{\\rtf";
    if (!dataSet) return false;
    std::unique_ptr<TStream> stream(dataSet->CreateBlobStream(blob, bmRead));
    if (!stream) return false;
    // The blanks stand in for bytes a short blob does not deliver, so content of fewer than five
    // bytes cannot match the signature.
    TBytes head(5, Byte(' '));
    stream->Read(head.data(), 5);
    return TEncoding::ANSI()->GetString(head) == u"{\\rtf";
}

namespace {

// The hidden rich edit that reads rich text: the pack's own by class name
// (it sits above the foundation), else the platform's.
TCustomRichEdit* CreateHiddenRichEdit(TComponent* Parent) {
    TCustomRichEdit* edit = nullptr;
    TClass cls = GetClass(u"TkxDBRichEdit");
    // The registered class is used only if it can be created this way and derives from
    // TCustomRichEdit; the static_cast depends on that second test.
    if (cls && cls->CreateOwned && cls->InheritsFrom(TCustomRichEdit::StaticClass()))
        edit = static_cast<TCustomRichEdit*>(cls->CreateOwned(Parent));
    else
        edit = new TRichEdit(Parent);
    try {
        edit->SetVisible(false);
        // The control needs a parent window before its own can exist. When Parent is not a
        // windowed control, the application's window serves instead.
        if (auto* parent = dynamic_cast<TWinControl*>(Parent)) edit->SetParent(parent);
        else edit->SetParentWindow(Application->GetHandle());
    } catch (...) {
        // The caller has not received the pointer yet, so a half-prepared control has to be
        // deleted here before the exception goes on.
        delete edit;
        throw;
    }
    return edit;
}

} // namespace

// RichEdit and Stream are in-out: null ones are created on the first call and handed back, so
// later calls reuse them. The stream has no owner component, so the caller has to free it.
String RichEditTextToPlainText(TComponent* Parent, const String& Text, TCustomRichEdit*& RichEdit, TStream*& Stream) {
    if (Stream) {
        // A reused stream is emptied, or the tail of a longer earlier text would be loaded along
        // with a shorter new one.
        Stream->SetPosition(0);
        Stream->SetSize(0);
    } else {
        Stream = new TStringStream();
    }
    const TBytes bytes = TEncoding::UTF8()->GetBytes(Text);
    if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), Integer(bytes.size()));
    if (!RichEdit) RichEdit = CreateHiddenRichEdit(Parent);
    // Writing left the position at the end; without this the load would find nothing to read.
    Stream->SetPosition(0);
    // The published Lines: the pack's rich edit loads through its own loader.
    auto* lines = dynamic_cast<TStrings*>(GetObjectProp(RichEdit, u"Lines"));
    if (!lines) lines = RichEdit->GetLines();
    if (bytes.empty()) lines->Clear();
    else lines->LoadFromStream(Stream);
    return RichEdit->GetText();
}

void RichEditTextToPlainText(TComponent* Parent, Char* Buffer, Integer& Size, TCustomRichEdit*& RichEdit,
                             TStream*& Stream) {
    // On this early return Size keeps its value and nothing is created.
    if (!Buffer || Size <= 0) return;
    // the whole text is read; only what is written back is held to Size
    std::size_t length = 0;
    while (Buffer[length] != 0) ++length;
    const String text = RichEditTextToPlainText(Parent, String(Buffer, length), RichEdit, Stream);
    // On entry Size is the room in the buffer including the terminator, on return the number of
    // characters written. With Size 10 and a plain text of 25, nine characters and the zero are
    // stored and Size becomes 9, so set it again before reusing the buffer.
    const Integer written = std::min<Integer>(Integer(text.size()), Size - 1);
    std::copy_n(text.data(), written, Buffer);
    Buffer[written] = 0;
    Size = written;
}

// ---- system versions

Boolean IsVista() {
    // The entry point GetLocaleInfoEx came with version 6; a version 5
    // system never exports it.
    return Win32MajorVersion > 5;
}

namespace {

// The file version of a library from its version resource: major in the
// high word, minor in the low word; false when it has none.
Boolean FileVersionOf(const String& FileName, TVSFixedFileInfo& Info) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSize(FileName, &handle);
    if (!size) return false;
    std::vector<Byte> block(size);
    if (!GetFileVersionInfo(FileName, handle, size, block.data())) return false;
    Pointer value = nullptr;
    UINT length = 0;
    if (!VerQueryValue(block.data(), u"\\", &value, &length) || !value || length < sizeof(TVSFixedFileInfo))
        return false;
    // The pointer from VerQueryValue leads into block, which goes away on return, so the structure
    // is copied out.
    Info = *static_cast<const TVSFixedFileInfo*>(value);
    return true;
}

// Zero means that no version has been read yet. A failed read leaves it at zero, so the next call
// tries again.
Cardinal ComCtlVersion = 0;

} // namespace

Cardinal kxGetComCtlVersion() {
    if (ComCtlVersion == 0) {
        TVSFixedFileInfo info;
        if (FileVersionOf(u"comctl32.dll", info)) ComCtlVersion = info.dwFileVersionMS;
    }
    return ComCtlVersion;
}

Boolean IsVistaComCtrlVersion() {
    if (!IsVista()) return false;
    const Cardinal version = kxGetComCtlVersion();
    if (version == 0) return false;
    // The major number is in the high word: 0x00050052 splits into 5 and 82 and is accepted, while
    // 5.81 is not. An unreadable version was already answered with false above.
    const Cardinal major = version >> 16;
    const Cardinal minor = version & 0xFFFF;
    return (major == 5 && minor >= 82) || major >= 6;
}

Boolean UpdatedVCL4Version() {
    TVSFixedFileInfo info;
    // If the library's version cannot be read, the answer is true.
    if (!FileVersionOf(u"vcldb40.bpl", info)) return true;
    return (info.dwFileVersionLS >> 16) >= 5 && (info.dwFileVersionLS & 0xFFFF) >= 0x68;
}

} // namespace velmora

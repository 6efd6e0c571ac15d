/*
 * Each row operation asks HasWindow first: with a window it sends the message id from FMessages,
 * without one it goes to the saved-row virtuals. Negative replies become EOutOfResources when
 * adding, -1 when searching and an empty string when reading.
 */
#include "platform/controls/rowstrings.h"

#include "platform/controls/wincontrol.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

#include <algorithm>

namespace velmora {

bool TWindowRowStrings::HasWindow() const { return FControl->HandleAllocated(); }

HWND TWindowRowStrings::Window() const { return FControl->GetHandle(); }

void TWindowRowStrings::CheckIndex(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
}

Integer TWindowRowStrings::GetCount() const {
    if (!HasWindow()) return SavedCount();
    return Integer(SendMessage(Window(), FMessages.GetCount, 0, 0));
}

String TWindowRowStrings::Get(Integer Index) const {
    CheckIndex(Index);
    if (!HasWindow()) return SavedText(Index);
    // The extra character leaves room for the terminating null the window writes; the resize below
    // cuts the string to the length actually copied.
    const HWND h = Window();
    String s(std::size_t(std::max<LRESULT>(SendMessage(h, FMessages.GetTextLen, WPARAM(Index), 0), 0)) + 1,
             Char(0));
    const LRESULT n = SendMessage(h, FMessages.GetText, WPARAM(Index), reinterpret_cast<LPARAM>(s.data()));
    s.resize(std::size_t(std::max<LRESULT>(n, 0)));
    return s;
}

Integer TWindowRowStrings::Add(const String& S) {
    if (!HasWindow()) return AddSaved(S);
    const LRESULT i = SendMessage(Window(), FMessages.AddString, 0, reinterpret_cast<LPARAM>(S.c_str()));
    if (i < 0) throw EOutOfResources(SOutOfResources);
    return Integer(i);
}

// Index may equal GetCount, which appends, so CheckIndex is too strict here: with 3 rows, 3 is
// accepted and 4 raises.
void TWindowRowStrings::Insert(Integer Index, const String& S) {
    if (Index < 0 || Index > GetCount()) Error(SListIndexError, Index);
    if (!HasWindow()) {
        InsertSaved(Index, S);
        return;
    }
    if (SendMessage(Window(), FMessages.InsertString, WPARAM(Index), reinterpret_cast<LPARAM>(S.c_str())) < 0)
        throw EOutOfResources(SOutOfResources);
}

Integer TWindowRowStrings::IndexOf(const String& S) const {
    if (!HasWindow()) return TStrings::IndexOf(S);
    // Starting at -1 makes the window search from its first row.
    const LRESULT i =
        SendMessage(Window(), FMessages.FindStringExact, WPARAM(-1), reinterpret_cast<LPARAM>(S.c_str()));
    return i < 0 ? -1 : Integer(i);
}

void TWindowRowStrings::SetUpdateState(Boolean Updating) {
    if (!HasWindow()) return;
    SendMessage(Window(), WM_SETREDRAW, Updating ? 0 : 1, 0);
    // Rows changed while redrawing was off were not painted, hence the refresh.
    if (!Updating) FControl->Refresh();
}

} // namespace velmora

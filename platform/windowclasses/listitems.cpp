/*
 * Keeps the rows of a list in one vector and finds positions in it. AddSorted picks its place by
 * binary search and hands over to Insert, while the finders share Search and differ just in their
 * match test.
 */
#include "platform/windowclasses/listitems.h"

#include "platform/rtl/casing.h"

#include <algorithm>

namespace velmora {

Integer TListItems::Insert(Integer Index, const String& Text, std::uintptr_t Data) {
    if (Index == -1) Index = Count();
    if (Index < 0 || Index > Count()) return -1;
    FItems.insert(FItems.begin() + Index, TItem{Text, Data, false, 0});
    return Index;
}

Integer TListItems::AddSorted(const String& Text, std::uintptr_t Data) {
    // the first row that sorts after Text
    Integer lo = 0, hi = Count();
    // Rows before lo sort at or before Text, rows from hi on sort after it, so the list must
    // already be in order. For B in A, B, C the search ends at 2, behind the equal row.
    while (lo < hi) {
        const Integer mid = (lo + hi) / 2;
        if (AnsiCompareText(FItems[std::size_t(mid)].Text, Text) <= 0) lo = mid + 1;
        else hi = mid;
    }
    return Insert(lo, Text, Data);
}

Boolean TListItems::Delete(Integer Index) {
    if (!Valid(Index)) return false;
    FItems.erase(FItems.begin() + Index);
    return true;
}

template <class Match> Integer TListItems::Search(Integer Start, Match match) const {
    const Integer n = Count();
    if (n == 0) return -1;
    // Start itself comes last: with 4 rows and Start 2 the order is 3, 0, 1, 2. An invalid Start
    // begins at row 0.
    const Integer from = Valid(Start) ? Start + 1 : 0;
    for (Integer k = 0; k < n; ++k) {
        const Integer i = (from + k) % n;
        if (match(FItems[std::size_t(i)])) return i;
    }
    return -1;
}

Integer TListItems::FindPrefix(Integer Start, const String& Prefix) const {
    const String p = AnsiUpperCase(Prefix);
    return Search(Start, [&](const TItem& it) {
        return it.Text.size() >= Prefix.size() && AnsiUpperCase(it.Text.substr(0, Prefix.size())) == p;
    });
}

Integer TListItems::FindExact(Integer Start, const String& Text) const {
    return Search(Start, [&](const TItem& it) { return AnsiSameText(it.Text, Text); });
}

Integer TListItems::FindData(Integer Start, std::uintptr_t Data) const {
    return Search(Start, [&](const TItem& it) { return it.Data == Data; });
}

Integer TListItems::SelectedCount() const {
    return Integer(std::count_if(FItems.begin(), FItems.end(), [](const TItem& it) { return it.Selected; }));
}

} // namespace velmora

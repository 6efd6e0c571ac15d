// The rows of a list box or a combo box's list: text, data and selection of
// each, inserting in sorted order, and the searches by prefix and by whole
// text that wrap around the end.
#pragma once

#include "platform/rtl/types.h"

#include <cstdint>
#include <vector>

namespace velmora {

class TListItems {
public:
    struct TItem {
        String Text;
        std::uintptr_t Data = 0;
        Boolean Selected = false;
        Integer Height = 0; // rows of different heights (owner-drawn variable)
    };

    Integer Count() const { return Integer(FItems.size()); }
    Boolean Valid(Integer Index) const { return Index >= 0 && Index < Count(); }
    TItem& operator[](Integer Index) { return FItems[std::size_t(Index)]; }
    const TItem& operator[](Integer Index) const { return FItems[std::size_t(Index)]; }

    // Inserts before Index (-1 or Count(): at the end); answers the index,
    // -1 for an index outside the list.
    Integer Insert(Integer Index, const String& Text, std::uintptr_t Data = 0);
    // Inserts in the order of the locale's collation ignoring case, after
    // the rows that compare equal.
    Integer AddSorted(const String& Text, std::uintptr_t Data = 0);
    Boolean Delete(Integer Index);
    void Clear() { FItems.clear(); }

    // The first row after Start whose text begins with Prefix, ignoring
    // case, going round past the end back to Start itself; Start -1 searches
    // from the top. -1 when none.
    Integer FindPrefix(Integer Start, const String& Prefix) const;
    // As FindPrefix for the whole text.
    Integer FindExact(Integer Start, const String& Text) const;
    // As FindPrefix for rows whose data equals Data.
    Integer FindData(Integer Start, std::uintptr_t Data) const;

    Integer SelectedCount() const;

private:
    template <class Match> Integer Search(Integer Start, Match match) const;

    std::vector<TItem> FItems;
};

} // namespace velmora

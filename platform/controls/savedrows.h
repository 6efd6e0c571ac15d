// The rows a list box or a combo box keeps while it has no window, and the
// one row among them (the selection) whose place must follow it when the
// rows are sorted, by the control itself or by a sorted window taking them.
#pragma once

#include "platform/rtl/casing.h"
#include "platform/rtl/types.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace velmora {

// Where one row lands while rows are added one by one to a window that may
// sort them: Added(k, At) for the k-th row put at At moves the rows from At
// on down by one.
struct TFollowedRow {
    Integer Row = -1;   // the followed row's place among the rows added
    Integer Index = -1; // its place in the window, -1 until it is added

    void Added(Integer K, Integer At) {
        if (K == Row)
            Index = At;
        else if (Index >= 0 && At <= Index)
            ++Index;
    }
};

// Inserts R before the row at At; Followed moves down with its row.
template <class Row> void InsertSavedRow(std::vector<Row>& Rows, Integer& Followed, Integer At, Row R) {
    Rows.insert(Rows.begin() + At, std::move(R));
    if (Followed >= At) ++Followed;
}

// Adds R at the end or, Sorted, after the rows whose Text sorts before it or
// with it (as a sorted window files it); answers where it went.
template <class Row> Integer AddSavedRow(std::vector<Row>& Rows, Integer& Followed, Row R, bool Sorted) {
    Integer at = Integer(Rows.size());
    if (Sorted)
        at = Integer(
            std::upper_bound(Rows.begin(), Rows.end(), R.Text,
                             [](const String& s, const Row& r) { return AnsiCompareText(s, r.Text) < 0; }) -
            Rows.begin());
    InsertSavedRow(Rows, Followed, at, std::move(R));
    return at;
}

// Deletes the row at At; Followed is -1 when it was that row, and moves up
// with its row when it was after it.
template <class Row> void DeleteSavedRow(std::vector<Row>& Rows, Integer& Followed, Integer At) {
    Rows.erase(Rows.begin() + At);
    if (Followed == At)
        Followed = -1;
    else if (Followed > At)
        --Followed;
}

// Sorts Rows by their Text in the locale's order ignoring case, rows that
// compare equal keeping their order (as a sorted window files them); Followed,
// a row's place or -1, moves with its row.
template <class Row> void SortSavedRows(std::vector<Row>& Rows, Integer& Followed) {
    std::vector<std::size_t> order(Rows.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return AnsiCompareText(Rows[a].Text, Rows[b].Text) < 0;
    });
    std::vector<Row> sorted;
    sorted.reserve(Rows.size());
    Integer followed = -1;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (Integer(order[k]) == Followed) followed = Integer(k);
        sorted.push_back(std::move(Rows[order[k]]));
    }
    Rows = std::move(sorted);
    Followed = followed;
}

} // namespace velmora

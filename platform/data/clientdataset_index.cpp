// The client dataset's indexes: defining, choosing and maintaining them, and
// the key searches and ranges that run on the current index.
#include "platform/data/clientdataset.h"

#include "platform/data/clientdatapacket.h"
#include "platform/data/clientdataset_internal.h"

#include "platform/data/datalink.h"
#include "platform/data/filterexpr.h"
#include "platform/data/standins.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace velmora {

namespace {

// "[Last Name];City:D" -> names, descending and case-insensitive marks.
void ParseIndexFieldNames(const String& Names, std::vector<String>& Out, std::vector<Boolean>& Desc,
                          std::vector<Boolean>& CaseIns) {
    // The three lists grow in step, so position i in each describes the same field. Marks are
    // taken off before the brackets are.
    for (String n : SplitFieldNames(Names)) {
        Boolean d = false, ci = false;
        auto colon = n.rfind(u':');
        // A colon counts as the start of marks if no closing bracket comes after it, so in "[a:D]"
        // it stays part of the name, while in "[a]:D" it does not.
        if (colon != String::npos && n.find(u']', colon) == String::npos) {
            String mods = UpperCase(n.substr(colon + 1));
            // The suffix must consist of the letters A, D and N; otherwise the colon and what
            // follows stay in the name. "City:DN" gives City with both marks set, "City:X" stays
            // whole, and "City:" loses its bare colon with no mark set. A is accepted but changes
            // nothing.
            if (mods.find_first_not_of(u"ADN") == String::npos) {
                d = mods.find(u'D') != String::npos;
                ci = mods.find(u'N') != String::npos;
                n = n.substr(0, colon);
            }
        }
        String clean;
        for (Char c : n)
            if (c != u'[' && c != u']') clean += c;
        Out.push_back(clean);
        Desc.push_back(d);
        CaseIns.push_back(ci);
    }
}

Boolean NameInList(const String& Name, const String& List) {
    for (const String& n : SplitFieldNames(List))
        if (SameText(n, Name)) return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------- indexes

TIndexEntry TCustomClientDataSet::EntryFor(const TIndex& Ix, TRecId Id) const {
    // The entry carries a comparison key made for one index: the sequence value for a natural
    // index, or a summary of the first key column. Further columns are not in it, so comparisons
    // on them go back to the record through the id.
    TIndexEntry e;
    e.Id = Id;
    if (Ix.Natural)
        e.K1 = NaturalKey(FSeq[Id]);
    else
        FStore.Summarize(e, Ix.Cols[0], Ix.CaseIns[0]);
    return e;
}

// Makes the counterpart of EntryFor for key values that belong to no record. The id keeps its
// default, so such an entry suits CompareKey, which reads the values themselves when the summaries
// are not enough, and not Less, which reads records by id.
TIndexEntry TCustomClientDataSet::KeyEntry(const TIndex& Ix, const TRowValues& Key) const {
    TIndexEntry e;
    if (!Ix.Natural) FStore.SummarizeValues(Key, Ix.Cols[0], Ix.CaseIns[0], e);
    return e;
}

// Most comparisons of a search are decided by the first column's summaries:
// that case is inline in the searches, the rest reads the records.
inline Boolean TCustomClientDataSet::Less(const TIndex& Ix, const TIndexEntry& A, const TIndexEntry& B) const {
    // Natural entries are decided by their sequence values alone, without going to a column or a
    // record.
    if (Ix.Natural) return A.K1 < B.K1;
    const Integer r = TRecordStore::CompareSummaries(A, B, Ix.FirstCaseIns);
    // A tie on the first column is final when there is just that column. Otherwise r is handed on,
    // so that a first column already found equal is not compared again.
    if (r == TRecordStore::Undecided || (r == 0 && !Ix.OneColumn)) return LessByRecords(Ix, A, B, r);
    // A descending column reverses the test here, but ties skip this line: TieLess settles them
    // the same way whichever direction the column has.
    if (r != 0) return Ix.FirstDesc ? r > 0 : r < 0;
    return TieLess(A, B);
}

// First is the result already known for column 0, or Undecided, in which case that column is read
// from the records too. The first column that differs decides, and its own direction mark applies
// to it.
Boolean TCustomClientDataSet::LessByRecords(const TIndex& Ix, const TIndexEntry& A, const TIndexEntry& B,
                                            Integer First) const {
    for (size_t i = 0; i < Ix.Cols.size(); ++i) {
        Integer r = i == 0 ? First : TRecordStore::Undecided;
        if (r == TRecordStore::Undecided) r = FStore.CompareRows(A.Id, B.Id, Ix.Cols[i], Ix.CaseIns[i]);
        if (r != 0) return Ix.Desc[i] ? r > 0 : r < 0;
    }
    return TieLess(A, B);
}

// Tells where an entry lies relative to a key in index order: below zero before it, above zero
// after it, zero when the compared columns match. There is no tie-break by record, so a partial
// key matches a whole run of entries. With Fields at 0 every entry matches.
Integer TCustomClientDataSet::CompareKey(const TIndex& Ix, const TIndexEntry& A, const TRowValues& Key,
                                         const TIndexEntry& KeySum, Integer Fields) const {
    Integer n = std::min<Integer>(Fields, static_cast<Integer>(Ix.Cols.size()));
    for (Integer i = 0; i < n; ++i) {
        Integer r = i == 0 ? TRecordStore::CompareSummaries(A, KeySum, Ix.CaseIns[0]) : TRecordStore::Undecided;
        if (r == TRecordStore::Undecided) r = FStore.CompareToValues(A.Id, Key, Ix.Cols[i], Ix.CaseIns[i]);
        // The sign is turned for a descending column so that callers can treat a negative result
        // as "earlier in the index". With the order 30, 20, 10 and the key 20, entry 30 compares
        // greater by value but yields a negative result.
        if (r != 0) return Ix.Desc[i] ? -r : r;
    }
    return 0;
}

// Finds a boundary position by bisection: with After false the first entry that is not before the
// key, with After true the first one past the matching run. In 10, 20, 20, 30 the key 20 gives 1
// and 3. When no such entry exists the answer is the size of the order.
Integer TCustomClientDataSet::KeyBound(const TIndex& Ix, const TRowValues& Key, Integer Fields, Boolean After) const {
    const TIndexEntry sum = KeyEntry(Ix, Key);
    return static_cast<Integer>(Ix.Order.partition_point([&](const TIndexEntry& e) {
        Integer r = CompareKey(Ix, e, Key, sum, Fields);
        return r < 0 || (After && r == 0);
    }));
}

// Rebuilds the order from the live records of the store, replacing what the index held. The key
// columns and the cached first-column marks must be set before this, because EntryFor and Less
// read them.
void TCustomClientDataSet::BuildIndex(TIndex& Ix) {
    std::vector<TIndexEntry> order;
    order.reserve(FStore.LiveCount());
    for (TRecId id = 0; id < FStore.IdCount(); ++id)
        if (FStore.IsLive(id)) order.push_back(EntryFor(Ix, id));
    // The order is total (ties go by the natural order), so a plain sort
    // gives what a stable one would; the ids are in order already when
    // they follow the natural order.
    if (!ById(Ix))
        std::sort(order.begin(), order.end(), [this, &Ix](const TIndexEntry& a, const TIndexEntry& b) {
            return Less(Ix, a, b);
        });
    // The slots belong to the tree as it is laid out by this call, so Where can be filled in after
    // it and not before.
    Ix.Order.assign(std::move(order));
    Ix.Stale = false;
    // A natural index keeps no slot map. IndexRemove finds its entries by counting live ids or by
    // a search instead.
    if (Ix.Natural) return;
    // Cleared first, or ids that are no longer in the order would keep the slots of the former
    // layout.
    Ix.Where.Clear();
    Ix.Order.visit_slots([&Ix](const TIndexEntry& e, std::uint32_t slot) { Ix.Where.Set(e.Id, slot); });
}

namespace {

// At most this many indexes are searched side by side; more go in turns.
constexpr size_t kSideBySide = 4;

} // namespace

// A search for where a record is in an index, or goes: the entry, and how
// far down the index's tree the search went.
struct TCustomClientDataSet::TProbe {
    TIndex* Ix = nullptr;
    // Filled by EntryFor before a search by key. It stays at its default for probes whose place is
    // known or counted.
    TIndexEntry Entry;
    TCountedTree<TIndexEntry>::TPlace Block;
    // Has a meaning when Done or Seek is set, except for skipped probes and for entries already
    // taken out through their slot.
    size_t Place = 0;
    Boolean Done = false; // Place is known without a search
    Boolean Seek = false; // Place is known: only the way down to it is taken
    Boolean Hinted = false; // the entry is looked for in the leaf of Slot first
    Boolean Skip = false;   // the index is not kept now (see SkipsNatural)
    Boolean Erased = false; // the entry is out already
    // Read from the index's Where map, for hinted probes. It names a spot in the tree's storage
    // and is not a position in the order.
    std::uint32_t Slot = 0;
};

// True when the natural order is the same as the order of record ids. A position can then be had
// by counting the live ids below a record, with no entry to compare.
Boolean TCustomClientDataSet::ById(const TIndex& Ix) const { return Ix.Natural && FSeqFollowsIds; }

// Says whether an insert or removal may pass this index by. That holds for a natural index in id
// order that is not the current one: BuildIndex can make it again from the live ids without
// sorting. The call also has an effect, since it empties the index and marks it stale.
Boolean TCustomClientDataSet::SkipsNatural(TIndex& Ix) {
    if (!ById(Ix) || &Ix == FCurrent) return false;
    if (!Ix.Stale) {
        // What it holds goes out of date now: its memory goes back.
        Ix.Order.clear();
        Ix.Stale = true;
    }
    return true;
}

// Has to run before the order of an index that SkipsNatural may have emptied is read. SelectIndex
// does so as it makes an index current.
void TCustomClientDataSet::Freshen(TIndex& Ix) {
    if (Ix.Stale) BuildIndex(Ix);
}

void TCustomClientDataSet::StartFind(TProbe& P) const {
    P.Block = P.Ix->Order.find_begin();
}

// Takes one search one level further down and returns whether there is more to go. A Seek probe
// descends by its known position, the others by comparing entries.
Boolean TCustomClientDataSet::StepFind(TProbe& P) const {
    const TIndex& ix = *P.Ix;
    if (P.Seek) return ix.Order.seek_step(P.Block, P.Place);
    const TIndexEntry& e = P.Entry;
    return ix.Order.find_step(P.Block, [&](const TIndexEntry& x) { return Less(ix, x, e); });
}

// Moves the searches down in rounds, one level for each unfinished probe, until a round reports
// nothing more to do. Afterwards Block holds the place where the final search within the block
// starts.
void TCustomClientDataSet::StepAll(TProbe* Probes, size_t N, Boolean Inserting) const {
    for (Boolean more = true; more;) {
        more = false;
        for (size_t k = 0; k < N; ++k) {
            TProbe& q = Probes[k];
            if (q.Done) continue;
            if (Inserting) {
                const TIndex& x = *q.Ix;
                // The |= does not short-circuit, so each probe still takes its step when an
                // earlier one has already reported more. The test passes over entries that are not
                // after the new one, which puts the new entry behind its equals.
                more |= x.Order.find_step(q.Block, [&](const TIndexEntry& y) { return !Less(x, q.Entry, y); });
            } else {
                more |= StepFind(q);
            }
        }
    }
}

// Completes a search that StepFind or StepAll has brought down to its block, and returns the
// position of the record, or -1 when the index does not hold it.
Integer TCustomClientDataSet::FinishFind(const TProbe& P) const {
    const TIndex& ix = *P.Ix;
    const TIndexEntry& e = P.Entry;
    const TRecId id = e.Id;
    size_t p = ix.Order.partition_point_in(P.Block, [&](const TIndexEntry& x) { return Less(ix, x, e); });
    // The bisection gives the first entry not less than the one sought, which may be another
    // record's, so the id has to be checked before the position is believed.
    if (p < ix.Order.size() && ix.Order[p].Id == id) return static_cast<Integer>(p);
    // A record whose stored keys changed behind the index (the collation
    // locale changed since it was built): find it by scan.
    size_t f = ix.Order.find_if([id](const TIndexEntry& x) { return x.Id == id; });
    return f == ix.Order.size() ? -1 : static_cast<Integer>(f);
}

Integer TCustomClientDataSet::PositionIn(const TIndex& Ix, TRecId Id) const {
    // With live ids 0, 2 and 5, record 5 has two live ids below it and so stands at position 2. A
    // record that is not live has no position.
    if (ById(Ix)) return FStore.IsLive(Id) ? FStore.LiveBefore(Id) : -1;
    TProbe probe;
    // The probe's pointer is not const because inserting and removing share the type. The search
    // made here does not change the index.
    probe.Ix = const_cast<TIndex*>(&Ix);
    probe.Entry = EntryFor(Ix, Id);
    StartFind(probe);
    while (StepFind(probe)) {
    }
    return FinishFind(probe);
}

Integer TCustomClientDataSet::PositionOf(TRecId Id) const {
    if (!FCurrent) return -1;
    // Most often the record asked for is the one at the cursor.
    if (FCursor >= 0 && size_t(FCursor) < FCurrent->Order.size() && FCurrent->Order[size_t(FCursor)].Id == Id)
        return FCursor;
    // The cursor was on another record or outside the order, so the position is searched for.
    return PositionIn(*FCurrent, Id);
}

// The indexes are searched side by side, one level of their trees at a
// time, so that the nodes of all the searches come from memory together
// rather than one after another.
Integer TCustomClientDataSet::IndexInsert(TRecId Id) {
    // Puts the record into the indexes that are kept at present and returns its position in the
    // current one, or -1 when none of them is current. The record's key values must be in the
    // store beforehand, since EntryFor and the comparisons read them there.
    Integer current = -1;
    // With six indexes the first turn handles four and the second the remaining two, so the probes
    // fit in a fixed array on the stack.
    for (size_t from = 0; from < FIndexes.size(); from += kSideBySide) {
        const size_t n = std::min(kSideBySide, FIndexes.size() - from);
        TProbe probes[kSideBySide];
        for (size_t k = 0; k < n; ++k) {
            TProbe& q = probes[k];
            q.Ix = FIndexes[from + k].get();
            TIndex& x = *q.Ix;
            if (SkipsNatural(x)) {
                // Done keeps StepAll from stepping this probe, and Skip keeps the insertion below
                // from treating its Place as real.
                q.Skip = q.Done = true;
                continue;
            }
            q.Entry = EntryFor(x, Id);
            // Records often come in the order's own order (the natural one,
            // rising numbers): then the place is the end.
            const size_t size = x.Order.size();
            // One comparison with the last entry replaces the search: if the new entry is not
            // before it, it goes at the end. After 10, 20, 30 an entry of 40 gets place 3.
            if (size > 0 && !Less(x, q.Entry, x.Order.back())) {
                q.Place = size;
                q.Done = true;
            } else {
                q.Block = x.Order.find_begin();
            }
        }
        StepAll(probes, n, true);
        for (size_t k = 0; k < n; ++k) {
            TProbe& q = probes[k];
            if (q.Skip) continue;
            TIndex& x = *q.Ix;
            // The searches stop at a block, and the exact place within it is found here with the
            // same test that StepAll used, so that both agree on the side of equal entries.
            size_t p = q.Done ? q.Place
                              : x.Order.partition_point_in(q.Block, [&](const TIndexEntry& y) {
                                    return !Less(x, q.Entry, y);
                                });
            if (x.Natural)
                x.Order.insert(p, q.Entry);
            else
                x.Order.insert(p, q.Entry, [&x](const TIndexEntry& e, std::uint32_t slot) { x.Where.Set(e.Id, slot); });
            // The position is that of the new entry after insertion, counted over the whole order
            // and not from the start of the active range.
            if (&x == FCurrent) current = static_cast<Integer>(p);
        }
    }
    return current;
}

// A hint to the memory system that changes no result. Finished probes need no key, and natural
// ones take theirs from the sequence and not from a column.
void TCustomClientDataSet::PrefetchKeys(TRecId Id, const TProbe* Probes, size_t N) const {
    for (size_t k = 0; k < N; ++k)
        if (!Probes[k].Done && !Probes[k].Ix->Natural) FStore.PrefetchValue(Id, Probes[k].Ix->Cols[0]);
}

// Meant to be called ahead of IndexRemove for the same record: it starts loading the row and the
// slots that will be read there. Indexes with no slot recorded for the id are passed over.
void TCustomClientDataSet::PrefetchRemove(TRecId Id) const {
    FStore.Prefetch(Id);
    for (const auto& ix : FIndexes)
        if (const std::uint32_t* slot = ix->Where.At(Id)) __builtin_prefetch(slot);
}

// Takes the record out of the indexes and returns the position it had in the current one, or -1 if
// it was not found there. The record must still be live and readable in the store, because the
// natural position is counted from the live ids and the key searches read its values. Each probe
// takes the cheapest way open to it: the cursor, a count, a slot, or a search by key.
Integer TCustomClientDataSet::IndexRemove(TRecId Id) {
    Integer current = -1;
    for (size_t from = 0; from < FIndexes.size(); from += kSideBySide) {
        const size_t n = std::min(kSideBySide, FIndexes.size() - from);
        TProbe probes[kSideBySide];
        // The row goes with the record (and a search's entry reads it):
        // fetched first, with the slots the entries were placed in.
        FStore.Prefetch(Id);
        for (size_t k = 0; k < n; ++k) {
            TProbe& q = probes[k];
            q.Ix = FIndexes[from + k].get();
            if (SkipsNatural(*q.Ix)) {
                // A skipped index holds no entries, so there is nothing to take out. Both flags
                // are needed, because the later loops test Done or Skip in different combinations.
                q.Skip = q.Done = true;
            } else if (q.Ix == FCurrent && FCursor >= 0 && size_t(FCursor) < FCurrent->Order.size() &&
                       FCurrent->Order[size_t(FCursor)].Id == Id) {
                // Most often the record removed is the one at the cursor.
                q.Place = size_t(FCursor);
                q.Done = true;
            } else if (ById(*q.Ix)) {
                // The natural order needs no entry and no search, only the
                // way down to the place.
                q.Place = size_t(FStore.LiveBefore(Id));
                q.Seek = true;
                StartFind(q);
            } else if (q.Ix != FCurrent && q.Ix->Where.At(Id)) {
                // Not for the current order: IndexRemove answers the place
                // in it, which a slot does not give.
                q.Hinted = true;
                __builtin_prefetch(q.Ix->Where.At(Id));
            }
        }
        // The first steps down run while those come; then the leaves the
        // slots name start to come, and the rest of the way down runs while
        // they do, so that its last node (a leaf) and those leaves come
        // together.
        for (Boolean more = true, named = false; more || !named;) {
            more = false;
            for (size_t k = 0; k < n; ++k)
                if (probes[k].Seek) more |= StepFind(probes[k]);
            if (named) continue;
            named = true;
            for (size_t k = 0; k < n; ++k) {
                TProbe& q = probes[k];
                if (!q.Hinted) continue;
                // The slot value is read here and not where its load was started, so that the
                // steps taken in between cover the wait for memory.
                q.Slot = *q.Ix->Where.At(Id);
                q.Ix->Order.prefetch_slot(q.Slot);
            }
        }
        // The entry at the cursor (its leaf was just read) goes while those
        // leaves come.
        for (size_t k = 0; k < n; ++k) {
            TProbe& q = probes[k];
            // Apart from skipped probes, Done is set at this point just for the entry at the
            // cursor, so this erases from the current index and Place is the answer to return.
            if (q.Skip || !q.Done) continue;
            q.Ix->Order.erase(q.Place);
            current = Integer(q.Place);
            q.Erased = true;
        }
        for (size_t k = 0; k < n; ++k) {
            TProbe& q = probes[k];
            // The id is compared within the leaf that the slot names. If the entry is not found
            // there, Done stays unset and the probe goes on to the search by key below.
            if (q.Hinted && q.Ix->Order.erase_in(q.Slot, [Id](const TIndexEntry& e) { return e.Id == Id; }))
                q.Done = q.Erased = true;
        }
        // The others search by key: their records' texts start to come
        // before their entries are made.
        PrefetchKeys(Id, probes, n);
        for (size_t k = 0; k < n; ++k) {
            TProbe& q = probes[k];
            // What is left are probes that had no shortcut, or whose slot did not lead to the
            // entry. They start from the top of the tree with a full entry.
            if (q.Done || q.Seek) continue;
            q.Entry = EntryFor(*q.Ix, Id);
            StartFind(q);
        }
        StepAll(probes, n, false);
        for (size_t k = 0; k < n; ++k) {
            TProbe& q = probes[k];
            if (q.Skip || q.Erased) continue; // left, or out already
            // Seek probes already carry their counted position, and the others finish their search
            // here. A result of -1 means the index does not hold the record: nothing is erased,
            // and for the current index -1 is returned.
            Integer p = q.Done || q.Seek ? Integer(q.Place) : FinishFind(q);
            if (p >= 0) q.Ix->Order.erase(size_t(p));
            if (q.Ix == FCurrent) current = p;
        }
    }
    return current;
}

// Looks among the built indexes first, leaving out temporary ones, and then among the definitions,
// building the index on the spot. Raises an error when there is no such definition or when no
// index exists yet.
TCustomClientDataSet::TIndex* TCustomClientDataSet::FindIndexByName(const String& Name) {
    for (auto& ix : FIndexes)
        if (!ix->Temporary && SameText(ix->Name, Name)) return ix.get();
    // A definition added to IndexDefs while open is built when first chosen.
    Integer i = FIndexDefs->IndexOf(Name);
    if (i < 0 || FIndexes.empty()) DatabaseErrorFmt(SIndexNotFound, {Name});
    TIndexDef* d = FIndexDefs->GetItems(i);
    return MakeIndex(d->GetName(), d->GetFields(), d->GetOptions(), d->GetDescFields(), d->GetCaseInsFields());
}

// Parses the field list, builds the order and hands the index over to FIndexes as the last step.
// An error on the way therefore leaves the list of indexes as it was, and the half-made index is
// freed.
TCustomClientDataSet::TIndex* TCustomClientDataSet::MakeIndex(const String& Name, const String& Fields,
                                                              TIndexOptions Options, const String& DescFields,
                                                              const String& CaseInsFields) {
    auto ix = std::make_unique<TIndex>();
    ix->Name = Name;
    ix->Fields = Fields;
    ix->Options = Options;
    std::vector<String> names;
    std::vector<Boolean> desc, ci;
    ParseIndexFieldNames(Fields, names, desc, ci);
    if (names.empty()) DatabaseErrorFmt(SIndexNotFound, {Name});
    for (size_t i = 0; i < names.size(); ++i) {
        TField* f = FieldByName(names[i]);
        // Key columns must be stored data fields. Calculated fields, lookups and blobs are
        // refused.
        if (f->GetFieldKind() != fkData || f->GetFieldNo() <= 0 || f->IsBlob())
            DatabaseErrorFmt(SNotIndexField, {names[i]});
        // Field numbers start at 1 and store columns at 0, so field number 3 becomes column 2.
        // GetIndexField adds the 1 back.
        ix->Cols.push_back(f->GetFieldNo() - 1);
        // A column is descending if its own mark, the option for the whole index or the separate
        // field list says so. These add up: none of them can turn the direction back to ascending.
        ix->Desc.push_back(desc[i] || Options.Contains(ixDescending) || NameInList(names[i], DescFields));
        ix->CaseIns.push_back(ci[i] || Options.Contains(ixCaseInsensitive) || NameInList(names[i], CaseInsFields));
    }
    // Copies of the first column's marks, which Less reads on its short path. They must be set
    // before BuildIndex, which sorts with Less.
    ix->FirstDesc = ix->Desc[0];
    ix->FirstCaseIns = ix->CaseIns[0];
    ix->OneColumn = ix->Cols.size() == 1;
    BuildIndex(*ix);
    if (Options.Contains(ixUnique) || Options.Contains(ixPrimary)) {
        // Equal keys stand next to each other once sorted, so comparing neighbours is enough. With
        // A, B, B the pair at i = 2 matches in all columns and raises the key violation.
        for (size_t i = 1; i < ix->Order.size(); ++i) {
            Boolean same = true;
            for (size_t c = 0; c < ix->Cols.size() && same; ++c)
                same = FStore.CompareRows(ix->Order[i - 1].Id, ix->Order[i].Id, ix->Cols[c], ix->CaseIns[c]) == 0;
            if (same) DatabaseError(SKeyViolation);
        }
    }
    FIndexes.push_back(std::move(ix));
    // The list holds pointers to the indexes, so the returned address stays good when the list
    // grows, until that index is erased.
    return FIndexes.back().get();
}

// Makes an index current, with null meaning the first one, then recomputes the range and tries to
// stay on the same record. While the dataset is closed it stops after bringing the index up to
// date.
void TCustomClientDataSet::SelectIndex(TIndex* Ix) {
    TRecId keep = NoRec;
    Boolean browsing = GetState() == dsBrowse && GetBufferedRecordCount() > 0;
    // The record is remembered by id, since its position means nothing in another order.
    if (browsing) keep = Buf(ActiveBuffer())->RecId;
    // A temporary index goes when another order is chosen.
    if (FCurrent && FCurrent->Temporary && FCurrent != Ix) {
        TIndex* old = FCurrent;
        // FCurrent is moved off the temporary index before that index is freed, so it does not
        // point at freed memory.
        FCurrent = Ix;
        FIndexes.erase(std::remove_if(FIndexes.begin(), FIndexes.end(),
                                      [old](const std::unique_ptr<TIndex>& p) { return p.get() == old; }),
                       FIndexes.end());
    }
    FCurrent = Ix ? Ix : FIndexes[0].get();
    // Done after FCurrent is set, since SkipsNatural spares the current index: from here on
    // inserts and removals keep it up to date.
    Freshen(*FCurrent);
    if (!FCursorOpen) return;
    if (FMasterLink && FMasterLink->GetActive()) MasterChanged(nullptr);
    // FLo and FHi are positions in the former order, so they must be worked out again before they
    // are compared with the record's new position.
    UpdateRange();
    Integer p = FStore.IsLive(keep) ? PositionOf(keep) : -1;
    // A position of -1 fails this test too, because UpdateRange leaves FLo at 0 or above. A record
    // that is gone or outside the new range sends the cursor to the first record.
    if (p >= FLo && p < FHi) {
        FCursor = p;
        Resync({});
    } else {
        First();
    }
}

// Replaces the definitions alone. Indexes already built stay as they are, and a new definition is
// built when FindIndexByName first asks for it.
void TCustomClientDataSet::SetIndexDefs(TIndexDefs* Value) {
    FIndexDefs->Assign(Value);
}

void TCustomClientDataSet::SetIndexName(const String& Value) {
    if (GetActive()) CheckBrowseMode();
    // The index name and the index field names exclude each other: setting one clears the other.
    // While closed, the value is simply kept.
    FIndexName = Value;
    FIndexFieldNames.clear();
    if (!FCursorOpen) return;
    SelectIndex(Value.empty() ? FIndexes[0].get() : FindIndexByName(Value));
}

void TCustomClientDataSet::SetIndexFieldNames(const String& Value) {
    if (GetActive()) CheckBrowseMode();
    FIndexFieldNames = Value;
    FIndexName.clear();
    if (FIndexes.empty()) return;  // closed: the order is made at open
    // An empty list goes back to the first index, and SelectIndex drops the temporary one, if that
    // was current.
    if (Value.empty()) {
        SelectIndex(FIndexes[0].get());
        return;
    }
    // Reuse a defined index on exactly these fields, else make one.
    std::vector<String> names;
    std::vector<Boolean> desc, ci;
    ParseIndexFieldNames(Value, names, desc, ci);
    // The columns must match in number, order, direction and case mark. "Name:D" can thus reuse an
    // index whose descending order came from its options, but not one that is ascending on Name.
    for (auto& ix : FIndexes) {
        if (ix->Natural || ix->Cols.size() != names.size()) continue;
        Boolean same = true;
        for (size_t i = 0; i < names.size() && same; ++i) {
            TField* f = FindField(names[i]);
            // An unknown field name makes the comparison fail here without an error. MakeIndex
            // then reports it when it looks the field up.
            same = f && f->GetFieldNo() - 1 == ix->Cols[i] && ix->Desc[i] == desc[i] && ix->CaseIns[i] == ci[i];
        }
        if (same) {
            SelectIndex(ix.get());
            return;
        }
    }
    TIndex* ix = MakeIndex(u"", Value, {}, String(), String());
    // Marked before it is selected, so that SelectIndex frees it once another order is chosen and
    // FindIndexByName does not offer it.
    ix->Temporary = true;
    SelectIndex(ix);
}

void TCustomClientDataSet::AddIndex(const String& Name, const String& Fields, TIndexOptions Options,
                                    const String& DescFields, const String& CaseInsFields, Integer GroupingLevel) {
    if (Name.empty() || FIndexDefs->IndexOf(Name) >= 0) DatabaseErrorFmt(SDuplicateIndexName, {Name});
    // The index is built before its definition is added, so an unsuitable field or a duplicate key
    // raises an error and leaves no definition behind. While closed, the definition alone is
    // recorded.
    if (FCursorOpen) MakeIndex(Name, Fields, Options, DescFields, CaseInsFields);
    TIndexDef* d = FIndexDefs->Add(Name, Fields, Options);
    d->SetDescFields(DescFields);
    d->SetCaseInsFields(CaseInsFields);
    d->SetGroupingLevel(GroupingLevel);
}

void TCustomClientDataSet::DeleteIndex(const String& Name) {
    Integer i = FIndexDefs->IndexOf(Name);
    if (i < 0) DatabaseErrorFmt(SIndexNotFound, {Name});
    if (GetActive()) CheckBrowseMode();
    FIndexDefs->Delete(i);
    TIndex* ix = nullptr;
    for (auto& p : FIndexes)
        if (!p->Temporary && !p->Natural && SameText(p->Name, Name)) ix = p.get();
    // A definition that was never built has no index to free, so removing the definition was
    // enough.
    if (!ix) return;
    // The current index must be given up before it is erased, because FCurrent and the range
    // positions refer to it.
    if (ix == FCurrent) {
        FIndexName.clear();
        SelectIndex(FIndexes[0].get());
    }
    FIndexes.erase(std::remove_if(FIndexes.begin(), FIndexes.end(),
                                  [ix](const std::unique_ptr<TIndex>& p) { return p.get() == ix; }),
                   FIndexes.end());
}

Integer TCustomClientDataSet::GetIndexFieldCount() const {
    return FCurrent ? static_cast<Integer>(FCurrent->Cols.size()) : 0;
}

TField* TCustomClientDataSet::GetIndexField(Integer Index) const {
    if (!FCurrent || Index < 0 || Index >= static_cast<Integer>(FCurrent->Cols.size())) DatabaseError(SFieldIndexError);
    return FieldByNumber(FCurrent->Cols[Index] + 1);
}

// Columns are compared by their zero-based number. Fields without a positive field number cannot
// be key columns and are ruled out first.
Boolean TCustomClientDataSet::IsIndexField(const TField* Field) const {
    if (!FCurrent || Field->GetFieldNo() <= 0) return false;
    return std::find(FCurrent->Cols.begin(), FCurrent->Cols.end(), Field->GetFieldNo() - 1) != FCurrent->Cols.end();
}

// ---------------------------------------------------------------- keys and ranges

Integer TCustomClientDataSet::LowerBound(const TRowValues& Key, Integer Fields, Boolean After) const {
    // Needs a current index. The After argument turns it into an upper bound, as UpdateRange uses
    // it for inclusive ends.
    return KeyBound(*FCurrent, Key, Fields, After);
}

// Counts the leading key columns that have a value and stops at the first gap, since an index can
// be searched by a prefix of its columns only. With the first and third of three columns set, the
// answer is 1.
Integer TCustomClientDataSet::KeyFieldsSet(const TRowValues& Key) const {
    Integer n = 0;
    for (Integer c : FCurrent->Cols) {
        if (!FStore.GetValue(Key, c, nullptr)) break;
        ++n;
    }
    return n;
}

// Works out the visible part of the current order as positions from FLo up to but not including
// FHi. The master key and the range each narrow it, so with both active the overlap remains. It
// has to be called again when the index, the master key or the range changes.
void TCustomClientDataSet::UpdateRange() {
    if (!FCurrent) {
        FLo = FHi = 0;
        return;
    }
    Integer lo = 0, hi = static_cast<Integer>(FCurrent->Order.size());
    if (FMasterActive) {
        // An active master with no usable key fields, or with more than the index has columns,
        // shows no records at all and not the whole set.
        if (FMasterFieldCount == 0 || FMasterFieldCount > static_cast<Integer>(FCurrent->Cols.size())) {
            lo = hi = 0;
        } else {
            lo = std::max(lo, LowerBound(FMasterKey, FMasterFieldCount, false));
            hi = std::min(hi, LowerBound(FMasterKey, FMasterFieldCount, true));
        }
    }
    if (FRangeActive) {
        if (FRangeStartFields > 0) lo = std::max(lo, LowerBound(FRangeStart, FRangeStartFields, FRangeStartExcl));
        // In 10, 20, 20, 30 a range from 20 to 30 gives 1 and 4. An exclusive start moves the
        // lower bound to 3, while an exclusive end moves the upper one to 3. A side with no fields
        // set stays open.
        if (FRangeEndFields > 0) hi = std::min(hi, LowerBound(FRangeEnd, FRangeEndFields, !FRangeEndExcl));
    }
    FLo = lo;
    // A start beyond the end becomes an empty range and not a negative one: from 30 to 10 in 10,
    // 20, 20, 30 gives lo 3 and hi 1, so both bounds end at 3.
    FHi = std::max(lo, hi);
}

// Common entry to the key-editing state for the lookup key and the two range ends. FKeyIndex
// records which buffer is meant, and the KeyExclusive and KeyFieldCount accessors go by it, also
// after the state has ended.
void TCustomClientDataSet::PrepareKey(TKeyIndex Which, Boolean Clear) {
    CheckBrowseMode();
    if (GetIndexFieldCount() == 0) DatabaseError(SNoFieldIndexes);
    FKeyIndex = Which;
    TBuf* k = FKeyBuffers[Which].get();
    // A buffer that was never filled is initialised even for the Edit variants. Otherwise these
    // keep the earlier values together with their exclusive flag and field count.
    if (Clear || k->Values.Fixed.empty()) {
        FStore.InitValues(k->Values);
        FKeyExclusive[Which] = false;
        FKeyFieldCount[Which] = 0;
    }
    k->HasValues = true;
    SetState(dsSetKey);
    DataEvent(deDataSetChange, 0);
}

// The Set variants begin with an empty key, and the Edit variants continue with the one already
// there.
void TCustomClientDataSet::SetKey() { PrepareKey(kiLookup, true); }
void TCustomClientDataSet::EditKey() { PrepareKey(kiLookup, false); }
void TCustomClientDataSet::SetRangeStart() { PrepareKey(kiRangeStart, true); }
void TCustomClientDataSet::SetRangeEnd() { PrepareKey(kiRangeEnd, true); }
void TCustomClientDataSet::EditRangeStart() { PrepareKey(kiRangeStart, false); }
void TCustomClientDataSet::EditRangeEnd() { PrepareKey(kiRangeEnd, false); }

Boolean TCustomClientDataSet::GetKeyExclusive() const { return FKeyExclusive[FKeyIndex]; }

void TCustomClientDataSet::SetKeyExclusive(Boolean Value) {
    // Outside the key state FKeyIndex merely names the buffer edited last, so writing is refused,
    // while reading is allowed.
    if (GetState() != dsSetKey) DatabaseError(SNotInSetKey);
    FKeyExclusive[FKeyIndex] = Value;
}

Integer TCustomClientDataSet::GetKeyFieldCount() const { return FKeyFieldCount[FKeyIndex]; }

void TCustomClientDataSet::SetKeyFieldCount(Integer Value) {
    if (GetState() != dsSetKey) DatabaseError(SNotInSetKey);
    // A count of 0, which negative values become, means that the searches work the number out from
    // the columns that have values.
    FKeyFieldCount[FKeyIndex] = std::max(0, Value);
}

void TCustomClientDataSet::AssignKeyValues(std::initializer_list<Variant> Values) {
    Integer i = 0;
    for (const Variant& v : Values) {
        // Values beyond the number of index columns are ignored. With fewer values the remaining
        // columns are not touched, which after a Set call leaves a partial key.
        if (i >= GetIndexFieldCount()) break;
        GetIndexField(i++)->SetAsVariant(v);
    }
}

// Moves to the first record in the visible range that matches the key and passes the filter. When
// there is none it returns false without moving the cursor or raising scroll events.
Boolean TCustomClientDataSet::GotoKey() {
    CheckBrowseMode();
    if (GetIndexFieldCount() == 0) DatabaseError(SNoFieldIndexes);
    const TRowValues& key = FKeyBuffers[kiLookup]->Values;
    if (key.Fixed.empty()) return false;
    Integer n = FKeyFieldCount[kiLookup] > 0 ? FKeyFieldCount[kiLookup] : KeyFieldsSet(key);
    if (n == 0) return false;
    TRecordBuffer tmp = TempBuffer();
    const TIndexEntry sum = KeyEntry(*FCurrent, key);
    // Several entries may match, and the filter may refuse some of them, so the loop walks on
    // through the matching run. The first entry that differs ends it, because the order puts equal
    // keys together.
    for (Integer p = std::max(FLo, LowerBound(key, n, false)); p < FHi; ++p) {
        const TIndexEntry& e = FCurrent->Order[size_t(p)];
        if (CompareKey(*FCurrent, e, key, sum, n) != 0) break;
        Buf(tmp)->RecId = e.Id;
        // The same scratch buffer serves each candidate, so it is marked as holding no values of
        // its own before the filter looks at it.
        Buf(tmp)->HasValues = false;
        if (!FilterAccepts(tmp)) continue;
        DoBeforeScroll();
        FCursor = p;
        Resync({rmExact, rmCenter});
        DoAfterScroll();
        return true;
    }
    return false;
}

void TCustomClientDataSet::GotoNearest() {
    CheckBrowseMode();
    if (GetIndexFieldCount() == 0) DatabaseError(SNoFieldIndexes);
    const TRowValues& key = FKeyBuffers[kiLookup]->Values;
    Integer n = key.Fixed.empty() ? 0
                : FKeyFieldCount[kiLookup] > 0 ? FKeyFieldCount[kiLookup] : KeyFieldsSet(key);
    // With no key the start of the range is taken. An exclusive key goes past the matching
    // entries, so 20 in 10, 20, 20, 30 leads to position 3 and not 1.
    Integer p = n == 0 ? FLo : LowerBound(key, n, FKeyExclusive[kiLookup]);
    // The search covers the whole index, so the result is brought into the visible range. This
    // relies on FLo not exceeding FHi, which UpdateRange sees to.
    p = std::clamp(p, FLo, FHi);
    DoBeforeScroll();
    // On the nearest record or, past the end, the last one.
    FCursor = p >= FHi ? FHi : p - 1;
    TRecordBuffer tmp = TempBuffer();
    if (GetRecord(tmp, p >= FHi ? gmPrior : gmNext, false) != grOK) {
        First();
        return;
    }
    Resync({rmCenter});
    DoAfterScroll();
}

void TCustomClientDataSet::SetKeyValues(std::initializer_list<Variant> KeyValues) {
    SetKey();
    try {
        AssignKeyValues(KeyValues);
    } catch (...) {
        // A value that cannot be assigned must not leave the dataset in the key state, so that
        // state is cancelled before the error goes on to the caller.
        Cancel();
        throw;
    }
}

Boolean TCustomClientDataSet::FindKey(std::initializer_list<Variant> KeyValues) {
    SetKeyValues(KeyValues);
    return GotoKey();
}

void TCustomClientDataSet::FindNearest(std::initializer_list<Variant> KeyValues) {
    SetKeyValues(KeyValues);
    GotoNearest();
}

void TCustomClientDataSet::ApplyRange() {
    CheckBrowseMode();
    if (GetIndexFieldCount() == 0) DatabaseError(SNoFieldIndexes);
    // The range works on its own copy of the two keys. Editing a range key afterwards has no
    // effect on the records shown until this is called again.
    FRangeStart = FKeyBuffers[kiRangeStart]->Values;
    FRangeEnd = FKeyBuffers[kiRangeEnd]->Values;
    // A key that was never prepared counts as 0 fields, and UpdateRange then leaves that end of
    // the range open.
    FRangeStartFields = FRangeStart.Fixed.empty() ? 0
                        : FKeyFieldCount[kiRangeStart] > 0 ? FKeyFieldCount[kiRangeStart] : KeyFieldsSet(FRangeStart);
    FRangeEndFields = FRangeEnd.Fixed.empty() ? 0
                      : FKeyFieldCount[kiRangeEnd] > 0 ? FKeyFieldCount[kiRangeEnd] : KeyFieldsSet(FRangeEnd);
    FRangeStartExcl = FKeyExclusive[kiRangeStart];
    FRangeEndExcl = FKeyExclusive[kiRangeEnd];
    FRangeActive = true;
    UpdateRange();
    First();
}

void TCustomClientDataSet::CancelRange() {
    CheckBrowseMode();
    if (!FRangeActive) return;
    // The key buffers are left alone, so a later ApplyRange can bring the same range back.
    FRangeActive = false;
    UpdateRange();
    First();
}

void TCustomClientDataSet::SetRange(std::initializer_list<Variant> StartValues,
                                    std::initializer_list<Variant> EndValues) {
    // The start key has to be filled before SetRangeEnd, which switches FKeyIndex to the other
    // buffer. Both keys start out empty, so nothing of an earlier range remains.
    SetRangeStart();
    AssignKeyValues(StartValues);
    SetRangeEnd();
    AssignKeyValues(EndValues);
    ApplyRange();
}

} // namespace velmora

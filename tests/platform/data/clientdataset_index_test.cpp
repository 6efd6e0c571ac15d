// The client dataset's indexes against a plain model: random appends,
// inserts, edits of indexed fields, deletes, index switches, locates,
// ranges, bookmarks and a save and reload, with every order checked against
// a std::stable_sort of the natural order under the same comparison.
#include "platform/data/clientdataset.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <thread>

namespace velmora {
namespace {

struct Rec {
    Integer ID = 0;
    std::optional<String> Name, City;
    std::optional<Double> Amount;
};

// One column of an order: which value, descending, without case.
struct Key {
    int Field; // 0 Name, 1 City, 2 Amount, 3 ID
    bool Desc = false;
    bool CaseIns = false;
};

struct Order {
    const char16_t* IndexName; // "" for IndexFieldNames
    const char16_t* FieldNames;
    std::vector<Key> Keys;
};

// The orders the test switches between: the natural one, defined indexes
// and one made from IndexFieldNames.
const std::vector<Order>& Orders() {
    static const std::vector<Order> orders = {
        {u"", u"", {}},
        {u"ByName", u"", {{0, false, true}}},
        {u"ByNameCase", u"", {{0, false, false}}},
        {u"ByCityAmount", u"", {{1, false, false}, {2, true, false}}},
        {u"ByAmountDesc", u"", {{2, true, false}}},
        {u"", u"Name:D;ID", {{0, true, false}, {3, false, false}}},
    };
    return orders;
}

// Nulls first, then by value, as the platform collates texts.
int CompareField(const Rec& a, const Rec& b, const Key& k) {
    auto nulls = [](bool ha, bool hb) { return ha == hb ? 0 : (ha ? 1 : -1); };
    int r = 0;
    if (k.Field == 3) {
        r = a.ID < b.ID ? -1 : a.ID > b.ID;
    } else if (k.Field == 2) {
        if (!a.Amount || !b.Amount) r = nulls(bool(a.Amount), bool(b.Amount));
        else r = *a.Amount < *b.Amount ? -1 : *a.Amount > *b.Amount;
    } else {
        const auto& x = k.Field == 0 ? a.Name : a.City;
        const auto& y = k.Field == 0 ? b.Name : b.City;
        if (!x || !y) {
            r = nulls(bool(x), bool(y));
        } else {
            r = k.CaseIns ? AnsiCompareText(*x, *y) : AnsiCompareStr(*x, *y);
            if (r == 0 && !k.CaseIns) r = x->compare(*y);
            r = r < 0 ? -1 : r > 0;
        }
    }
    return k.Desc ? -r : r;
}

class Model {
public:
    std::vector<Rec> Records;     // by ID; ID 0 for none (deleted)
    bool Live(Integer id) const { return id < Integer(Records.size()) && Records[id].ID; }
    Rec& operator[](Integer id) {
        if (id >= Integer(Records.size())) Records.resize(id + 1);
        return Records[id];
    }
    std::vector<Integer> Natural; // IDs in the natural order
    unsigned Version = 0;         // moved on by every change

    const std::vector<Integer>& Sorted(size_t o) const {
        auto& cached = FSorted[o];
        if (cached.first != Version + 1) cached = {Version + 1, Sort(Orders()[o])};
        return cached.second;
    }

    // Whether record a sorts before b in order o (ties: the natural order).
    bool Before(size_t o, Integer a, Integer b) const {
        for (const Key& k : Orders()[o].Keys) {
            int r = CompareField(Records[a], Records[b], k);
            if (r) return r < 0;
        }
        return NaturalPlace(a) < NaturalPlace(b);
    }
    // The place of a record in order o, counted without sorting.
    Integer Place(size_t o, Integer id) const {
        Integer n = 0;
        for (Integer other : Natural) n += Before(o, other, id);
        return n;
    }

private:
    size_t NaturalPlace(Integer id) const {
        if (FPlacesVersion != Version + 1) {
            FPlaces.clear();
            for (size_t k = 0; k < Natural.size(); ++k) FPlaces[Natural[k]] = k;
            FPlacesVersion = Version + 1;
        }
        return FPlaces.at(id);
    }
    mutable std::map<size_t, std::pair<unsigned, std::vector<Integer>>> FSorted;
    mutable std::map<Integer, size_t> FPlaces;
    mutable unsigned FPlacesVersion = 0;

    std::vector<Integer> Sort(const Order& o) const {
        std::vector<Integer> ids = Natural;
        std::stable_sort(ids.begin(), ids.end(), [&](Integer a, Integer b) {
            for (const Key& k : o.Keys) {
                int r = CompareField(Records[a], Records[b], k);
                if (r) return r < 0;
            }
            return false;
        });
        return ids;
    }
};

// Texts that press on the summaries: shared prefixes longer than they
// cover, case, spaces and punctuation, characters past ASCII, the root
// collation's "l" + middle dot contraction, and the same text in two
// spellings.
String RandomText(std::mt19937& rnd, const std::vector<String>& seen) {
    static const std::vector<String> pieces = {u"a", u"A", u"b", u"B", u"z", u"Z", u" ", u"-", u"'", u"0",
                                               u"9", u"l", u"L", u"\u00B7", u"\u00E9", u"e\u0301", u"\u00DF",
                                               u"\u00F8", u"_", u"~", u"Name 000", u"abcdefghijklmnopq"};
    String s;
    if (!seen.empty() && rnd() % 3 == 0) {
        // A near neighbour of a text already there.
        s = seen[rnd() % seen.size()];
        if (!s.empty() && rnd() % 2) {
            size_t at = rnd() % s.size();
            s[at] = s[at] >= u'a' && s[at] <= u'z' ? Char(s[at] - 32) : u'a';
        } else {
            s += pieces[rnd() % pieces.size()];
        }
    } else {
        for (int n = int(rnd() % 8); n > 0; --n) s += pieces[rnd() % pieces.size()];
    }
    return s.substr(0, 30);
}

class ClientDataSetIndexModel : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        ds = test::BuildDataSet(&owner, {{u"ID:Integer", u"Name:String(40)", u"City:String(20)", u"Amount:Float"}});
        ds->AddIndex(u"ByName", u"Name", {ixCaseInsensitive});
        ds->AddIndex(u"ByNameCase", u"Name", {});
        ds->AddIndex(u"ByCityAmount", u"City;Amount", {}, u"Amount");
        ds->AddIndex(u"ByAmountDesc", u"Amount", {ixDescending});
        FindFields();
    }

    // The fields are made again when the dataset is loaded.
    void FindFields() {
        name = ds->FieldByName(u"Name");
        city = ds->FieldByName(u"City");
        amount = ds->FieldByName(u"Amount");
        id = ds->FieldByName(u"ID");
    }

    void Use(size_t o) {
        current = o;
        const Order& order = Orders()[o];
        if (*order.FieldNames)
            ds->SetIndexFieldNames(order.FieldNames);
        else
            ds->SetIndexName(order.IndexName);
    }

    void Assign(const Rec& r) {
        id->SetAsInteger(r.ID);
        r.Name ? name->SetAsString(*r.Name) : name->Clear();
        r.City ? city->SetAsString(*r.City) : city->Clear();
        r.Amount ? amount->SetAsFloat(*r.Amount) : amount->Clear();
    }

    Rec RandomRec(Integer ID) {
        static const Double amounts[] = {0.0, -0.0, 1.5, -2.0, 7.0, 1e9};
        Rec r;
        r.ID = ID;
        // An empty text is stored as no value.
        if (rnd() % 10) r.Name = RandomText(rnd, names);
        if (r.Name && r.Name->empty()) r.Name.reset();
        if (r.Name) names.push_back(*r.Name);
        if (rnd() % 10) r.City = String(1, Char(u'a' + rnd() % 4));
        if (rnd() % 8) r.Amount = amounts[rnd() % std::size(amounts)];
        return r;
    }

    std::vector<Integer> Walk() {
        std::vector<Integer> ids;
        for (ds->First(); !ds->GetEof(); ds->Next()) ids.push_back(id->GetAsInteger());
        return ids;
    }

    Integer Some() {
        return model.Natural[rnd() % model.Natural.size()];
    }

    void Check(const char* When) {
        SCOPED_TRACE(When);
        const std::vector<Integer>& expected = model.Sorted(current);
        ASSERT_EQ(Walk(), expected) << "order " << current;
        ASSERT_EQ(ds->GetRecordCount(), Integer(expected.size()));
    }

    TComponent owner{nullptr};
    TClientDataSet* ds = nullptr;
    TField *id = nullptr, *name = nullptr, *city = nullptr, *amount = nullptr;
    Model model;
    std::mt19937 rnd{2027};
    std::vector<String> names;
    size_t current = 0;

    void RunRandomChanges(int InsideFrom);
};

// Random appends, inserts, edits, deletes, searches, ranges, bookmarks and
// index switches, every order checked against the model now and then.
// Records are inserted inside the natural order from step InsideFrom on
// (before that, every record comes after all the others).
void ClientDataSetIndexModel::RunRandomChanges(int InsideFrom) {
    Integer nextId = 1;
    std::vector<std::pair<TBookmark, Integer>> marks;
    std::map<Integer, TBookmark> places; // each live record's bookmark
    for (int step = 0; step < 5000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        unsigned op = rnd() % 100;
        // A first thousand records, then a mix.
        if (model.Natural.size() < 30 || step < 1000 || op < 35) {
            // Append, or (in the natural order, on a record) insert before it.
            Rec r = RandomRec(nextId++);
            bool before =
                step >= InsideFrom && current == 0 && !ds->GetEof() && !model.Natural.empty() && rnd() % 2;
            if (before) {
                Integer at = id->GetAsInteger();
                ds->Insert();
                model.Natural.insert(std::find(model.Natural.begin(), model.Natural.end(), at), r.ID);
            } else {
                ds->Append();
                model.Natural.push_back(r.ID);
            }
            Assign(r);
            ds->Post();
            model[r.ID] = r;
            ++model.Version;
            ASSERT_EQ(id->GetAsInteger(), r.ID);
            places[r.ID] = ds->GetBookmark();
        } else if (op < 55) {
            // An edit of an indexed field.
            Integer target = Some();
            ds->GotoBookmark(places[target]);
            Rec& r = model[target];
            Rec changed = RandomRec(target);
            ds->Edit();
            switch (rnd() % 3) {
            case 0: r.Name = changed.Name; break;
            case 1: r.City = changed.City; break;
            default: r.Amount = changed.Amount; break;
            }
            Assign(r);
            ds->Post();
            ++model.Version;
            ASSERT_EQ(id->GetAsInteger(), target);
        } else if (op < 70) {
            Integer target = Some();
            // Now and then found by a search rather than by its bookmark.
            if (rnd() % 8)
                ds->GotoBookmark(places[target]);
            else
                ASSERT_TRUE(ds->Locate(u"ID", target, {}));
            ASSERT_EQ(id->GetAsInteger(), target);
            ds->Delete();
            places.erase(target);
            model[target] = Rec();
            model.Natural.erase(std::find(model.Natural.begin(), model.Natural.end(), target));
            ++model.Version;
        } else if (op < 76) {
            Use(rnd() % Orders().size());
            Check("index switch");
        } else if (op < 88) {
            // Locate a name (as stored or in other case), which is the first
            // match in the current order, at its place there.
            Integer target = Some();
            if (!model[target].Name) continue;
            String key = *model[target].Name;
            bool caseIns = rnd() % 2;
            if (caseIns) key = AnsiUpperCase(key);
            std::optional<Integer> match;
            for (Integer i : model.Natural) {
                const auto& n = model[i].Name;
                if (n && (caseIns ? AnsiCompareText(*n, key) == 0 : *n == key) &&
                    (!match || model.Before(current, i, *match)))
                    match = i;
            }
            TLocateOptions options;
            if (caseIns) options.Include(loCaseInsensitive);
            ASSERT_EQ(ds->Locate(u"Name", key, options), bool(match));
            if (!match) continue;
            ASSERT_EQ(id->GetAsInteger(), *match);
            ASSERT_EQ(ds->GetRecNo(), model.Place(current, *match) + 1);
        } else if (op < 93 && Orders()[current].Keys.size() >= 1 && !Orders()[current].Keys[0].Desc) {
            // A range over the first field of an ascending order.
            const Order& o = Orders()[current];
            Rec lo = model[Some()], hi = model[Some()];
            auto field = o.Keys[0].Field == 0 ? name : o.Keys[0].Field == 1 ? city : amount;
            auto value = [&](const Rec& r) {
                return o.Keys[0].Field == 0   ? (r.Name ? Variant(*r.Name) : Null())
                       : o.Keys[0].Field == 1 ? (r.City ? Variant(*r.City) : Null())
                                              : (r.Amount ? Variant(*r.Amount) : Null());
            };
            if (VarIsNull(value(lo)) || VarIsNull(value(hi))) continue;
            if (CompareField(lo, hi, o.Keys[0]) > 0) std::swap(lo, hi);
            ds->SetRange({value(lo)}, {value(hi)});
            std::vector<Integer> expected;
            for (Integer i : model.Sorted(current)) {
                const Rec& r = model[i];
                if (CompareField(r, lo, o.Keys[0]) >= 0 && CompareField(r, hi, o.Keys[0]) <= 0)
                    expected.push_back(i);
            }
            ASSERT_EQ(Walk(), expected) << "range on " << StringToUtf8(field->GetFieldName());
            ds->CancelRange();
        } else if (op < 96) {
            Integer target = Some();
            ds->GotoBookmark(places[target]);
            marks.emplace_back(ds->GetBookmark(), target);
            if (marks.size() > 12) marks.erase(marks.begin());
        } else {
            // Bookmarks of live records lead back to them, at their place.
            for (auto& [mark, target] : marks) {
                if (!model.Live(target)) {
                    EXPECT_FALSE(ds->BookmarkValid(mark));
                    continue;
                }
                ds->GotoBookmark(mark);
                ASSERT_EQ(id->GetAsInteger(), target);
                ASSERT_EQ(ds->GetRecNo(), model.Place(current, target) + 1);
            }
        }
        if (step % 250 == 0) Check("now and then");
        if (step == 2000) {
            // Saved and loaded again: the natural order and the indexes are
            // those of the model still.
            std::string packet = ds->SaveToString();
            ds->LoadFromString(packet);
            FindFields();
            // Bookmarks are of one session: find each record again.
            marks.clear();
            places.clear();
            for (ds->First(); !ds->GetEof(); ds->Next()) places[id->GetAsInteger()] = ds->GetBookmark();
            Use(0);
            Check("reloaded");
            Use(3);
            Check("reloaded, by an index");
        }
    }
    for (size_t o = 0; o < Orders().size(); ++o) {
        Use(o);
        Check("at the end");
    }
}

TEST_F(ClientDataSetIndexModel, RandomChangesKeepEveryOrderAsThePlainSort) { RunRandomChanges(0); }

// While the records come in the order of their ids, the natural order is
// left alone under another order and made again when chosen, saved, or
// inserted into.
TEST_F(ClientDataSetIndexModel, RandomChangesInIdOrderThenInsideKeepEveryOrder) { RunRandomChanges(3000); }

// A thread that has not read the collation's orders leaves a small store's
// texts without summaries, and reads the orders once it has compared enough
// texts: orders, searches and ranges hold before and after, with entries of
// both kinds side by side.
TEST_F(ClientDataSetIndexModel, RandomChangesBeforeAndAfterTheCollationsOrdersAreRead) {
    std::thread([this] {
        EXPECT_FALSE(CollationOrdersRead());
        RunRandomChanges(0);
        EXPECT_TRUE(CollationOrdersRead());
    }).join();
}

} // namespace
} // namespace velmora

/*
 * Runs a pointer list through its editing, lookup, sorting and capacity operations, and checks the
 * resulting contents and the notifications sent. Items are addresses of single letters, so both
 * can be compared as short strings such as "abd" and "-c ". A logging subclass turns each
 * notification into text, while a helper spells out the list from index 0 upward. The notification
 * and error tests walk tables of lambdas, each paired with the outcome it must produce.
 */
#include "platform/rtl/exceptions.h"
#include "platform/rtl/list.h"
#include "tests/support/fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::VelmoraTest;

// Items are addresses into this array, so that logs can name them.
char gItems[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
// Takes letters 'a' to 'h' only: the offset from 'a' indexes the eight-element array directly, so
// 'c' gives the address of element 2.
Pointer P(char c) { return &gItems[c - 'a']; }

// Records every notification as "+a" (added), "-a" (deleted), "^a" (extracted).
class TLoggingList : public TList {
public:
    // Clears here, while the object is still a TLoggingList and Log is alive. During the base
    // destructor a virtual call would no longer reach the Notify override below.
    ~TLoggingList() override { Clear(); }
    std::string Log;

protected:
    // Reads the letter through Ptr without a null test, so it relies on the list sending no
    // notification for nil entries. The "insert nil" and "grow" cases expect an empty log for that
    // reason.
    void Notify(Pointer Ptr, TListNotification Action) override {
        Log += Action == lnAdded ? '+' : (Action == lnDeleted ? '-' : '^');
        Log += *static_cast<char*>(Ptr);
        Log += ' ';
    }
};

std::string Letters(TList& l) {
    std::string s;
    // A nil entry becomes '0', so a list of four letters grown to six reads "abcd00".
    for (Integer i = 0; i < l.GetCount(); ++i) s += l.Get(i) ? *static_cast<char*>(l.Get(i)) : '0';
    return s;
}

class ListTest : public VelmoraTest {};

// Each case works on a fresh list of a, b, c, d. Put on an occupied slot reports the old item
// before the new one, and says nothing if both are the same pointer. Clear and a shrinking
// SetCount report deletions from the end backwards.
TEST_F(ListTest, OperationsNotifyWhatTheyAddDeleteAndExtract) {
    struct {
        const char* what;
        std::function<void(TList&)> run;
        std::string letters;
        std::string log;
    } cases[] = {
        {"insert", [](TList& l) { l.Insert(1, P('e')); }, "aebcd", "+e "},
        {"add", [](TList& l) { EXPECT_EQ(l.Add(P('e')), 4); }, "abcde", "+e "},
        {"insert nil", [](TList& l) { l.Insert(0, nullptr); }, "0abcd", ""},
        {"delete", [](TList& l) { l.Delete(2); }, "abd", "-c "},
        {"remove", [](TList& l) { EXPECT_EQ(l.Remove(P('b')), 1); }, "acd", "-b "},
        {"remove absent", [](TList& l) { EXPECT_EQ(l.Remove(P('h')), -1); }, "abcd", ""},
        {"extract", [](TList& l) { EXPECT_EQ(l.Extract(P('d')), P('d')); }, "abc", "^d "},
        {"extract absent", [](TList& l) { EXPECT_EQ(l.Extract(P('h')), nullptr); }, "abcd", ""},
        {"replace", [](TList& l) { l.Put(0, P('f')); }, "fbcd", "-a +f "},
        {"replace same", [](TList& l) { l.Put(0, P('a')); }, "abcd", ""},
        {"clear", [](TList& l) { l.Clear(); }, "", "-d -c -b -a "},
        {"shrink", [](TList& l) { l.SetCount(2); }, "ab", "-d -c "},
        {"grow", [](TList& l) { l.SetCount(6); }, "abcd00", ""},
        {"move down", [](TList& l) { l.Move(0, 2); }, "bcad", ""},
        {"move up", [](TList& l) { l.Move(3, 1); }, "adbc", ""},
        {"exchange", [](TList& l) { l.Exchange(0, 3); }, "dbca", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TLoggingList l;
        for (char ch : std::string("abcd")) l.Add(P(ch));
        // Drops the four "+" entries made by the setup, so that the log holds only what the
        // operation under test reports.
        l.Log.clear();
        c.run(l);
        EXPECT_EQ(Letters(l), c.letters);
        EXPECT_EQ(l.Log, c.log);
    }
}

// All but the last two rows share one list of two items, so valid indexes are 0 and 1. Last on an
// empty list reports -1, which is its count minus one.
TEST_F(ListTest, IndexErrorsNameTheIndex) {
    TList l;
    l.Add(P('a'));
    l.Add(P('b'));
    struct {
        std::function<void()> run;
        String message;
    } cases[] = {
        {[&] { l.Get(2); }, u"List index out of bounds (2)"},
        {[&] { l.Get(-1); }, u"List index out of bounds (-1)"},
        {[&] { l.Put(5, nullptr); }, u"List index out of bounds (5)"},
        {[&] { l.Insert(3, nullptr); }, u"List index out of bounds (3)"},
        {[&] { l.Delete(2); }, u"List index out of bounds (2)"},
        {[&] { l.Move(0, 2); }, u"List index out of bounds (2)"},
        {[&] { l.Exchange(-1, 0); }, u"List index out of bounds (-1)"},
        {[&] { l.SetCount(-1); }, u"List count out of bounds (-1)"},
        {[&] { l.SetCapacity(1); }, u"List capacity out of bounds (1)"},
        {[&] { TList().First(); }, u"List index out of bounds (0)"},
        {[&] { TList().Last(); }, u"List index out of bounds (-1)"},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            // Reached only if the call returned normally. It records the failure without ending
            // the loop, so the remaining rows still run.
            ADD_FAILURE() << "no error for " << testing::PrintToString(c.message);
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // The rejected calls above all hit this same list, so its contents show that none of them
    // changed it before raising.
    EXPECT_EQ(Letters(l), "ab");
}

// Nil counts as an ordinary entry for searching and for First and Last. Pack then drops the nils
// and keeps the others in order.
TEST_F(ListTest, NilEntriesAreKeptUntilPacked) {
    TList l;
    l.Add(nullptr);
    l.Add(P('a'));
    l.Add(nullptr);
    l.Add(P('b'));
    EXPECT_EQ(l.IndexOf(nullptr), 0);
    EXPECT_EQ(l.First(), nullptr);
    EXPECT_EQ(l.Last(), P('b'));
    l.Pack();
    EXPECT_EQ(Letters(l), "ab");
}

TEST_F(ListTest, SortIsStableAndARaisingCompareLeavesTheList) {
    // Compare by letter groups: a,b equal; c,d equal.
    auto group = [](Pointer p) { return (*static_cast<char*>(p) - 'a') / 2; };
    TList l;
    for (char ch : std::string("dcbahg")) l.Add(P(ch));
    // The groups of d, c, b, a, h, g are 1, 1, 0, 0, 3, 3. Stability keeps b before a, d before c
    // and h before g, which gives "badchg".
    l.Sort([&](Pointer x, Pointer y) { return group(x) - group(y); });
    EXPECT_EQ(Letters(l), "badchg");

    int calls = 0;
    auto failing = [&](Pointer x, Pointer y) -> Integer {
        // Sorting six items takes at least five comparisons, so the fourth is sure to be reached
        // and the exception leaves in the middle of the sort.
        if (++calls == 4) throw EInvalidOperation(u"compare failed");
        return *static_cast<char*>(x) - *static_cast<char*>(y);
    };
    EXPECT_THROW(l.Sort(failing), EInvalidOperation);
    // A completed sort by letter would give "abcdgh". The old order must survive whole, with no
    // item lost or half moved.
    EXPECT_EQ(Letters(l), "badchg");
}

TEST_F(ListTest, CapacityGrowsAndIsKeptAboveTheCount) {
    TList l;
    EXPECT_EQ(l.GetCapacity(), 0);
    for (int i = 0; i < 100; ++i) l.Add(nullptr);
    EXPECT_GE(l.GetCapacity(), 100);
    l.SetCapacity(500);
    EXPECT_EQ(l.GetCapacity(), 500);
    EXPECT_EQ(l.GetCount(), 100);
    // Expand returns the list itself. Here there is plenty of room, with 100 entries in a capacity
    // of 500.
    EXPECT_EQ(l.Expand(), &l);
    // Clear gives up the reserved capacity too, not just the entries.
    l.Clear();
    EXPECT_EQ(l.GetCapacity(), 0);
    EXPECT_EQ(l.GetCount(), 0);
}

} // namespace
} // namespace velmora

/*
 * Checks when an object list frees its items and when it only lets go of them. Each TTracked
 * appends its letter to a shared string as it dies, so the string gives both the objects freed and
 * their order. One test runs every operation on an owning list, the other covers extraction and
 * lists without ownership.
 */
#include "platform/classes/contnrs.h"
#include "tests/support/fixture.h"

#include <functional>
#include <string>

namespace velmora {
namespace {

using test::VelmoraTest;

// Writes its name to a shared log when freed.
class TTracked : public TObject {
public:
    // Keeps a reference to the log, so the string must outlive the object.
    TTracked(char name, std::string& log) : FName(name), FLog(log) {}
    ~TTracked() override { FLog += FName; }

private:
    char FName;
    std::string& FLog;
};

class ObjectListTest : public VelmoraTest {};

TEST_F(ObjectListTest, AnOwningListFreesWhatItLoses) {
    struct {
        const char* what;
        std::function<void(TObjectList&, TTracked* items[])> run;
        // Letters logged by the operation alone. Shrinking three items to one gives "cb", as the
        // last goes first, while replacing item 0 with null frees a and keeps the count at 3.
        std::string freed;
        Integer count;
    } cases[] = {
        {"delete", [](TObjectList& l, TTracked**) { l.Delete(1); }, "b", 2},
        {"remove", [](TObjectList& l, TTracked** it) { EXPECT_EQ(l.Remove(it[2]), 2); }, "c", 2},
        {"clear, last first", [](TObjectList& l, TTracked**) { l.Clear(); }, "cba", 0},
        {"shrink", [](TObjectList& l, TTracked**) { l.SetCount(1); }, "cb", 1},
        {"replace", [](TObjectList& l, TTracked**) { l.SetItems(0, nullptr); }, "a", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string log;
        {
            // The inner scope destroys the list before the log is checked for all three letters.
            TObjectList l;
            TTracked* items[3] = {new TTracked('a', log), new TTracked('b', log), new TTracked('c', log)};
            for (TTracked* t : items) l.Add(t);
            c.run(l, items);
            EXPECT_EQ(log, c.freed);
            EXPECT_EQ(l.GetCount(), c.count);
        }
        EXPECT_EQ(log.size(), 3u) << "the destructor frees the rest: " << log;
    }
}

TEST_F(ObjectListTest, ExtractAndANonOwningListLeaveObjectsAlive) {
    std::string log;
    // These live on the stack, so a list that freed either one would be deleting memory that never
    // came from new.
    TTracked a('a', log), b('b', log);
    {
        TObjectList owning;
        owning.Add(&a);
        owning.Add(&b);
        EXPECT_EQ(owning.Extract(&a), &a);
        EXPECT_EQ(owning.Extract(&a), nullptr);
        EXPECT_EQ(owning.IndexOf(&b), 0);
        // Ownership must be given up before Clear, because b is still in the list.
        owning.SetOwnsObjects(false);
        owning.Clear();
    }
    {
        TObjectList borrowing(false);
        EXPECT_FALSE(borrowing.GetOwnsObjects());
        borrowing.Add(&a);
        borrowing.Insert(0, &b);
        EXPECT_EQ(borrowing.First(), &b);
        EXPECT_EQ(borrowing.Last(), &a);
        borrowing.Delete(0);
    }
    EXPECT_EQ(log, "");
}

} // namespace
} // namespace velmora

// The record store across its chunks: many rows, an arena of several
// chunks, values larger than a chunk, rewrites that compact the arena, and
// comparisons of values where they lie.
#include "platform/data/recordstore.h"
#include "platform/rtl/numconv.h"
#include "tests/support/fixture.h"

namespace velmora {
namespace {

class RecordStoreTest : public test::VelmoraTest {};

String TextFor(Integer I, Integer Round) {
    return u"text " + IntToStr(I) + u" of round " + IntToStr(Round) + String(std::size_t(I % 40), u'x');
}

TEST_F(RecordStoreTest, ValuesSurviveChunksLargeValuesAndCompaction) {
    TRecordStore store;
    store.Define({ftInteger, ftString, ftBlob});
    const Integer count = 40000; // more rows than a chunk holds, texts over several arena chunks
    for (Integer i = 0; i < count; ++i) {
        TRecId id = store.AddRow();
        ASSERT_EQ(id, TRecId(i));
        Int64 v = i;
        store.Set(id, 0, &v);
        String s = TextFor(i, 0);
        store.Set(id, 1, &s);
    }
    // A blob larger than an arena chunk, between two ordinary values.
    TBytes big(3u << 20);
    for (std::size_t k = 0; k < big.size(); ++k) big[k] = Byte(k * 7);
    store.Set(17, 2, &big);
    TBytes small = {1, 2, 3};
    store.Set(18, 2, &small);
    // Rewrites leave garbage enough to compact the arena, more than once.
    const Integer rounds = 6;
    for (Integer round = 1; round <= rounds; ++round)
        for (Integer i = 0; i < count; i += 2) {
            String s = TextFor(i, round);
            store.Set(TRecId(i), 1, &s);
        }
    store.DeleteRow(5);
    store.Set(7, 1, nullptr);

    for (Integer i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        if (i == 5) {
            EXPECT_FALSE(store.IsLive(5));
            continue;
        }
        Int64 v = -1;
        ASSERT_TRUE(store.Get(TRecId(i), 0, &v));
        ASSERT_EQ(v, i);
        String s;
        if (i == 7) {
            EXPECT_FALSE(store.Get(7, 1, &s));
            continue;
        }
        ASSERT_TRUE(store.Get(TRecId(i), 1, &s));
        ASSERT_EQ(s, TextFor(i, i % 2 ? 0 : rounds));
    }
    TBytes b;
    ASSERT_TRUE(store.Get(17, 2, &b));
    EXPECT_EQ(b, big);
    ASSERT_TRUE(store.Get(18, 2, &b));
    EXPECT_EQ(b, small);
    // In place, the texts compare as they read.
    EXPECT_LT(store.CompareRows(2, 3, 1, false), 0); // "text 2 ..." before "text 3 ..."
    EXPECT_EQ(store.CompareRows(4, 4, 1, false), 0);
    EXPECT_GT(store.CompareRows(1, 7, 1, false), 0); // a null comes first
    EXPECT_GT(store.CompareRows(18, 17, 2, false), 0); // bytes 1 2 3 after 0 7 14 ...
    EXPECT_GT(store.MemoryUsed(), big.size());
}

} // namespace
} // namespace velmora

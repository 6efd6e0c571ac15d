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

// Whole records through one values buffer used again and again, as the
// dataset's edit buffers are: a rewrite replaces and clears columns of a
// row that had values, and a cleared buffer holds nothing of before.
TEST_F(RecordStoreTest, WholeRecordsThroughAReusedValuesBuffer) {
    TRecordStore store;
    store.Define({ftInteger, ftString, ftBlob, ftFloat});
    TRecId a = store.AddRow(), b = store.AddRow();
    TRowValues v;
    store.InitValues(v);
    Int64 i = 42;
    String s = u"a text longer than a short one";
    TBytes y = {9, 8, 7};
    Double d = 2.5;
    store.SetValue(v, 0, &i);
    store.SetValue(v, 1, &s);
    store.SetValue(v, 2, &y);
    store.SetValue(v, 3, &d);
    store.Write(a, v);

    // Read back, clear two columns, change one, and write over the row.
    store.Read(a, v);
    store.SetValue(v, 0, nullptr);
    store.SetValue(v, 2, nullptr);
    String t = u"another";
    store.SetValue(v, 1, &t);
    store.Write(a, v);
    Int64 gi = 0;
    String gs;
    TBytes gy;
    Double gd = 0;
    EXPECT_FALSE(store.Get(a, 0, &gi));
    ASSERT_TRUE(store.Get(a, 1, &gs));
    EXPECT_EQ(gs, t);
    EXPECT_FALSE(store.Get(a, 2, &gy));
    ASSERT_TRUE(store.Get(a, 3, &gd));
    EXPECT_EQ(gd, 2.5);

    // The same buffer cleared: every column null and empty, in the buffer
    // and in a row written from it.
    store.Read(a, v);
    store.InitValues(v);
    for (Integer c = 0; c < 4; ++c) EXPECT_FALSE(store.GetValue(v, c, nullptr)) << c;
    EXPECT_TRUE(v.Str[1].empty());
    EXPECT_TRUE(v.Bin[2].empty());
    store.SetValue(v, 2, &y);
    store.Write(b, v);
    EXPECT_FALSE(store.Get(b, 0, &gi));
    EXPECT_FALSE(store.Get(b, 1, &gs));
    ASSERT_TRUE(store.Get(b, 2, &gy));
    EXPECT_EQ(gy, y);
    EXPECT_FALSE(store.Get(b, 3, &gd));
    // The first row is as it was.
    ASSERT_TRUE(store.Get(a, 1, &gs));
    EXPECT_EQ(gs, t);
}

} // namespace
} // namespace velmora

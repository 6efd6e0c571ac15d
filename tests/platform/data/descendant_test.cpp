// A dataset written only against the descendant protocol, over a vector of
// records: the window, searching, filters, calculated fields and bookmarks
// all come from TDataSet itself.
#include "platform/data/dataset.h"
#include "platform/data/datalink.h"
#include "platform/rtl/numconv.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"

#include <cstring>

namespace velmora {
namespace {

// The cursor FCur runs from -1 (before the first record) to Recs.size() (after the last). Each
// buffer remembers the index of its record and reads through to Recs, unless Own says that it
// carries values of its own. Edits therefore stay in the buffer until InternalPost copies them
// into the vector.
class TVectorDataSet : public TDataSet {
public:
    explicit TVectorDataSet(TComponent* AOwner) : TDataSet(AOwner) {}
    ~TVectorDataSet() override {
        // Closing has to happen here, while this class's overrides can still be called; in the
        // base destructor they no longer exist.
        Destroying();
        Close();
    }
    struct TRec {
        Int64 V;
        String S;
    };
    std::vector<TRec> Recs;

    Integer GetRecordCount() const override { return static_cast<Integer>(Recs.size()); }
    Integer GetRecNo() const override {
        return GetBufferedRecordCount() ? Buf(ActiveBuffer())->Index + 1 : -1;
    }
    // GetRecNo counts positions in the whole vector, so under a filter the numbers have gaps.
    Boolean IsSequenced() const override { return !GetFiltered(); }

protected:
    struct TBuf {
        Integer Index = -1;
        TBookmarkFlag Flag = bfCurrent;
        Boolean Own = false;  // holds edited values
        TRec Values{0, String()};
        Boolean VNull = true, SNull = true;
    };
    static TBuf* Buf(TRecordBuffer B) { return reinterpret_cast<TBuf*>(B); }

    // TBuf holds a String, so buffers need new and delete, not raw memory.
    TRecordBuffer AllocRecordBuffer() override { return reinterpret_cast<TRecordBuffer>(new TBuf); }
    void FreeRecordBuffer(TRecordBuffer& B) override {
        delete Buf(B);
        B = nullptr;
    }
    // Steps until a record passes the filter or an end is reached. The cursor is held at -1 or n,
    // so a step back from an end finds a record: with 12 records, gmNext from 11 stops at 12 with
    // grEOF, and gmPrior then reads 11. The buffer is filled before FilterAccepts is given it.
    TGetResult GetRecord(TRecordBuffer B, TGetMode Mode, Boolean) override {
        Integer n = static_cast<Integer>(Recs.size());
        for (;;) {
            if (Mode == gmNext) ++FCur;
            if (Mode == gmPrior) --FCur;
            if (FCur < 0) {
                FCur = -1;
                return grBOF;
            }
            if (FCur >= n) {
                FCur = n;
                return grEOF;
            }
            *Buf(B) = TBuf{FCur, bfCurrent, false, {0, String()}, true, true};
            if (FilterAccepts(B)) return grOK;
            // gmCurrent never moves the cursor, so looping on a rejected record would not end.
            if (Mode == gmCurrent) return grError;
        }
    }
    void InternalOpen() override {
        GetFieldDefs()->Clear();
        GetFieldDefs()->Add(u"V", ftLargeint);
        GetFieldDefs()->Add(u"S", ftString, 10);
        if (GetFieldCount() == 0) CreateFields();
        BindFields(true);
        FOpen = true;
        // Before the first record, so that the first gmNext reads index 0.
        FCur = -1;
    }
    void InternalClose() override {
        BindFields(false);
        DestroyFields();
        FOpen = false;
    }
    Boolean IsCursorOpen() const override { return FOpen; }
    void InternalFirst() override { FCur = -1; }
    void InternalLast() override { FCur = static_cast<Integer>(Recs.size()); }
    // Own is set because index -1 has no record in Recs to read from.
    void InternalInitRecord(TRecordBuffer B) override { *Buf(B) = TBuf{-1, bfInserted, true, {0, String()}, true, true}; }
    void InternalEdit() override {
        TBuf* b = Buf(ActiveBuffer());
        b->Own = true;
        // Works on a copy, so the vector keeps the stored values until the post.
        b->Values = Recs[b->Index];
        b->VNull = b->SNull = false;
    }
    void InternalPost() override {
        TBuf* b = Buf(ActiveBuffer());
        if (GetState() == dsEdit) {
            Recs[b->Index] = b->Values;
            FCur = b->Index;
        } else {
            // A buffer flagged bfEOF or without an index goes to the end; otherwise the new record
            // takes the place of the one at Index and pushes it back.
            Integer at = b->Flag == bfEOF || b->Index < 0 ? static_cast<Integer>(Recs.size()) : b->Index;
            Recs.insert(Recs.begin() + at, b->Values);
            FCur = at;
        }
    }
    void InternalInsert() override {
        TBuf* b = Buf(ActiveBuffer());
        // Remembers where the post should insert; a cursor outside the records gives -1, which
        // InternalPost takes as the end.
        b->Index = FCur >= 0 && FCur < static_cast<Integer>(Recs.size()) ? FCur : -1;
    }
    void InternalDelete() override { Recs.erase(Recs.begin() + Buf(ActiveBuffer())->Index); }
    void InternalGotoBookmark(const TBookmark& B) override {
        Integer i;
        std::memcpy(&i, B.data(), sizeof(i));
        // A bookmark is just an index, and the vector may have shrunk since it was taken.
        if (i < 0 || i >= static_cast<Integer>(Recs.size())) DatabaseError(u"gone");
        FCur = i;
    }
    void InternalSetToRecord(TRecordBuffer B) override {
        Integer i = Buf(B)->Index;
        // A buffer without a record puts the cursor after the last one.
        FCur = i < 0 ? static_cast<Integer>(Recs.size()) : i;
    }
    void GetBookmarkData(TRecordBuffer B, TBookmark& Data) const override {
        Data.resize(sizeof(Integer));
        std::memcpy(Data.data(), &Buf(B)->Index, sizeof(Integer));
    }
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer B) const override { return Buf(B)->Flag; }
    void SetBookmarkFlag(TRecordBuffer B, TBookmarkFlag F) override { Buf(B)->Flag = F; }
    // False means null or no active record. Out may be null when the caller wants only that
    // answer, hence the checks before each copy.
    Boolean GetFieldData(const TField* Field, void* Out) const override {
        TRecordBuffer rb = GetActiveRecBuf();
        if (!rb) return false;
        TBuf* b = Buf(rb);
        Boolean isV = Field->GetFieldNo() == 1;
        if (b->Own && (isV ? b->VNull : b->SNull)) return false;
        const TRec& r = b->Own ? b->Values : Recs[b->Index];
        // A record has no null mark for S, so an empty string stands for null.
        if (!isV && r.S.empty()) return false;
        if (Out && isV) *static_cast<Int64*>(Out) = r.V;
        if (Out && !isV) *static_cast<String*>(Out) = r.S;
        return true;
    }
    void SetFieldData(TField* Field, const void* In) override {
        TBuf* b = Buf(GetActiveRecBuf());
        if (Field->GetFieldNo() == 1) {
            // A null In clears the field; the value is reset along with the mark.
            b->VNull = !In;
            b->Values.V = In ? *static_cast<const Int64*>(In) : 0;
        } else {
            b->SNull = !In;
            b->Values.S = In ? *static_cast<const String*>(In) : String();
        }
        DataEvent(deFieldChange, reinterpret_cast<NativeInt>(Field));
    }

private:
    Integer FCur = -1;
    Boolean FOpen = false;
};

class DescendantTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        ds = new TVectorDataSet(&owner);
        // V runs from 10 to 120 and S from s1 to s12, so the record at index i has V = (i + 1) *
        // 10.
        for (Integer i = 1; i <= 12; ++i) ds->Recs.push_back({i * 10, u"s" + IntToStr(i)});
        ds->Open();
    }
    TComponent owner{nullptr};
    TVectorDataSet* ds = nullptr;
};

TEST_F(DescendantTest, TheBaseGivesEveryDescendantTheWindowAndSearching) {
    TDataSource src(nullptr);
    src.SetDataSet(ds);
    test::TRecordingLink link;
    link.SetDataSource(&src);
    link.SetBufferCount(4);
    // From index 0 to index 6 with four rows: the window 0..3 has to move by 3 to 3..6, which
    // shows 40 to 70 with the active record in the last row.
    EXPECT_EQ(ds->MoveBy(6), 6);
    EXPECT_EQ(link.Log().back(), "DataSetScrolled(3)");
    EXPECT_EQ(link.Visible(u"V"), (std::vector<String>{u"40", u"50", u"60", u"70"}));

    EXPECT_TRUE(ds->Locate(u"S", u"S11", {loCaseInsensitive}));
    EXPECT_EQ(ds->FieldByName(u"V")->GetAsInteger(), 110);
    EXPECT_EQ(ds->Lookup(u"V", 30, u"S").AsString(), u"s3");
    // Taken after the Lookup, so the record number 11 below also shows that looking up 30 left the
    // cursor on s11.
    TBookmark b = ds->GetBookmark();
    ds->First();
    ds->GotoBookmark(b);
    EXPECT_EQ(ds->GetRecNo(), 11);

    ds->SetFilter(u"V > 35 and V < 75");
    ds->SetFiltered(true);
    EXPECT_EQ(test::Column(ds, u"V"), (std::vector<String>{u"40", u"50", u"60", u"70"}));
    ds->SetFiltered(false);
    link.SetDataSource(nullptr);
}

TEST_F(DescendantTest, EditingThroughTheProtocol) {
    ds->MoveBy(2);
    // The cursor is on index 2 (V = 30), so the new record becomes Recs[2] and 30 moves to index
    // 3.
    ds->Insert();
    ds->FieldByName(u"V")->SetAsInteger(25);
    ds->FieldByName(u"S")->SetAsString(u"new");
    ds->Post();
    EXPECT_EQ(ds->Recs[2].S, u"new");
    EXPECT_EQ(ds->FieldByName(u"V")->GetAsInteger(), 25);
    ds->Edit();
    ds->FieldByName(u"S")->SetAsString(u"changed");
    ds->Post();
    EXPECT_EQ(ds->Recs[2].S, u"changed");
    // Removing index 2 brings 30 back to that place, where it becomes the current record.
    ds->Delete();
    EXPECT_EQ(ds->Recs.size(), 12u);
    EXPECT_EQ(ds->FieldByName(u"V")->GetAsInteger(), 30);
    ds->Append();
    ds->FieldByName(u"V")->SetAsInteger(999);
    ds->Post();
    EXPECT_EQ(ds->Recs.back().V, 999);
    ds->Last();
    EXPECT_EQ(ds->FieldByName(u"V")->GetAsInteger(), 999);
    ds->Refresh();
    EXPECT_EQ(ds->FieldByName(u"V")->GetAsInteger(), 999);
}

} // namespace
} // namespace velmora

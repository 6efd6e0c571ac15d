// Fields: conversions and their errors, text forms, layout changes, blobs.
#include "platform/classes/typinfo.h"
#include "platform/data/clientdataset.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"

#include <memory>

namespace velmora {
namespace {

// One record with a field of each type under test, left in edit state so that tests can assign at
// once. Tests that need a browsing dataset call Cancel or Post first. A cell reading "null" leaves
// its field null.
class FieldTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        ds = test::BuildDataSet(&owner, {
            {u"I:Integer", u"S:String(5)", u"F:Float", u"B:Boolean", u"D:Date", u"T:Time", u"DT:DateTime",
             u"Sm:Smallint", u"W:Word", u"L:Largeint", u"C:Currency", u"N:BCD", u"M:Memo", u"WM:WideMemo",
             u"Bl:Blob", u"Y:Bytes(4)", u"SG:Single", u"TS:TimeStamp"},
            {u"42", u"abc", u"2.5", u"True", u"2024-03-05", u"14:07:09", u"2024-03-05 14:07:09", u"7", u"9",
             u"9000000000", u"12.5", u"3.25", u"memo text", u"wide", u"null", u"null", u"0.5", u"2024-03-05"},
        });
        ds->Edit();
    }
    // Takes narrow names so that the case tables can use plain literals. An unknown name raises,
    // so the result needs no null check.
    TField* F(const char* Name) { return ds->FieldByName(S(Name)); }
    TComponent owner{nullptr};
    TClientDataSet* ds = nullptr;
};

// The classes come from the column types alone, as no field was created by hand.
TEST_F(FieldTest, DefaultFieldsHaveThePlatformsClasses) {
    struct Case {
        const char* Field;
        const char* Class;
    };
    const Case cases[] = {{"I", "TIntegerField"},   {"S", "TStringField"},     {"F", "TFloatField"},
                          {"B", "TBooleanField"},   {"D", "TDateField"},       {"T", "TTimeField"},
                          {"DT", "TDateTimeField"}, {"Sm", "TSmallintField"},  {"W", "TWordField"},
                          {"L", "TLargeintField"},  {"C", "TCurrencyField"},   {"N", "TBCDField"},
                          {"M", "TMemoField"},      {"WM", "TWideMemoField"},  {"Bl", "TBlobField"},
                          {"Y", "TBytesField"},     {"SG", "TSingleField"},    {"TS", "TSQLTimeStampField"}};
    for (const Case& c : cases) EXPECT_EQ(F(c.Field)->ClassName(), S(c.Class)) << c.Field;
    EXPECT_TRUE(F("M")->IsBlob());
    EXPECT_FALSE(F("S")->IsBlob());
    // Field numbers start at 1, unlike GetIndex, which starts at 0.
    EXPECT_EQ(F("I")->GetFieldNo(), 1);
    EXPECT_EQ(F("C")->GetAlignment(), taRightJustify);
}

TEST_F(FieldTest, ReadsEachValueInEachForm) {
    EXPECT_EQ(F("I")->GetAsString(), u"42");
    EXPECT_EQ(F("I")->GetAsFloat(), 42.0);
    EXPECT_EQ(F("S")->GetAsString(), u"abc");
    EXPECT_EQ(F("F")->GetAsInteger(), 2);  // rounds half to even
    EXPECT_EQ(F("F")->GetAsString(), u"2.5");
    EXPECT_TRUE(F("B")->GetAsBoolean());
    EXPECT_EQ(F("B")->GetAsString(), u"True");
    EXPECT_EQ(F("D")->GetAsDateTime(), EncodeDate(2024, 3, 5));
    // Cells are given in ISO form, but a date reads back in the short format of the current
    // settings.
    EXPECT_EQ(F("D")->GetAsString(), u"3/5/2024");
    EXPECT_EQ(F("T")->GetAsString(), u"2:07:09 PM");
    // Does not fit in 32 bits, so a detour through Integer would spoil it.
    EXPECT_EQ(F("L")->GetAsLargeInt(), 9000000000LL);
    // Currency counts ten-thousandths: 12.5 * 10000 = 125000.
    EXPECT_EQ(F("C")->GetAsCurrency(), Currency::FromScaled(125000));
    EXPECT_EQ(F("N")->GetAsString(), u"3.25");
    EXPECT_EQ(F("M")->GetAsString(), u"memo text");
    EXPECT_EQ(F("WM")->GetAsString(), u"wide");
    EXPECT_EQ(F("SG")->GetAsFloat(), 0.5);
    EXPECT_EQ(VarType(F("I")->GetValue()), varInteger);
    EXPECT_EQ(VarType(F("L")->GetValue()), varInt64);
    EXPECT_EQ(VarType(F("D")->GetValue()), varDate);
    EXPECT_TRUE(VarIsNull(F("Bl")->GetValue()));
}

// Text that is no number and a number outside the field's range fail with different messages:
// 'abc' is refused as an integer, while 3000000000 is read and then held against the limits of the
// field.
TEST_F(FieldTest, BadValuesRaiseThePlatformsErrors) {
    struct Case {
        const char* Field;
        const char* Text;
        const char* Message;
    };
    const Case cases[] = {
        {"I", "abc", "'abc' is not a valid integer value"},
        {"I", "3000000000", "3000000000 is not a valid value for field 'I'. The allowed range is -2147483648 to 2147483647"},
        {"Sm", "40000", "40000 is not a valid value for field 'Sm'. The allowed range is -32768 to 32767"},
        {"W", "-1", "-1 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
        {"F", "1.2.3", "'1.2.3' is not a valid floating point value"},
        {"B", "maybe", "'maybe' is not a valid boolean value for field 'B'"},
        {"D", "31/31/2024", "'31/31/2024' is not a valid date"},
        {"T", "25:99", "'25:99' is not a valid time"},
        {"N", "1e5x", "'1e5x' is not a valid currency value"},
    };
    for (const Case& c : cases) {
        try {
            F(c.Field)->SetAsString(S(c.Text));
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.Field << " = " << c.Text;
        } catch (Exception& e) {
            EXPECT_EQ(e.Message(), S(c.Message)) << c.Field;
        }
    }
    EXPECT_EQ(F("I")->GetAsInteger(), 42);  // the value stays
    try {
        // Refused because of the field's type; the stored True plays no part.
        F("B")->GetAsDateTime();
        ADD_FAILURE();
    } catch (EDatabaseError& e) {
        EXPECT_EQ(e.Message(), u"Cannot access field 'B' as type DateTime");
    }
    try {
        ds->FieldByName(u"Missing");
        ADD_FAILURE();
    } catch (EDatabaseError& e) {
        EXPECT_EQ(e.Message(), u"Field 'Missing' not found");
    }
    // Text that is too long raises nothing: of eight characters the first five are kept.
    F("S")->SetAsString(u"abcdefgh");
    EXPECT_EQ(F("S")->GetAsString(), u"abcde");  // cut to the size
}

// Empty text makes a string field null. A null integer still reads as 0 or as empty text, so only
// GetIsNull or the variant tells it from a stored 0.
TEST_F(FieldTest, NullsAndClear) {
    F("S")->SetAsString(u"");
    EXPECT_TRUE(F("S")->GetIsNull());
    F("I")->Clear();
    EXPECT_TRUE(F("I")->GetIsNull());
    EXPECT_EQ(F("I")->GetAsInteger(), 0);
    EXPECT_EQ(F("I")->GetAsString(), u"");
    F("I")->SetValue(Null());
    EXPECT_TRUE(VarIsNull(F("I")->GetValue()));
    F("I")->SetValue(Variant(17));
    EXPECT_EQ(F("I")->GetAsInteger(), 17);
    // A variant holding text is converted to the field's own type.
    F("F")->SetValue(Variant(u"7.25"));
    EXPECT_EQ(F("F")->GetAsFloat(), 7.25);
}

TEST_F(FieldTest, DisplayAndEditTextFollowFormatsAndEvents) {
    auto* f = static_cast<TFloatField*>(F("F"));
    f->SetDisplayFormat(u"#,##0.00");
    f->SetEditFormat(u"0.000");
    f->SetAsFloat(1234.5);
    // The display format groups and rounds for showing, the edit format gives plain digits that
    // can be typed back: 1234.5 becomes 1,234.50 and 1234.500.
    EXPECT_EQ(f->GetDisplayText(), u"1,234.50");
    EXPECT_EQ(f->GetText(), u"1234.500");
    auto* c = static_cast<TFloatField*>(F("C"));
    EXPECT_EQ(c->GetDisplayText(), u"$12.50");
    EXPECT_EQ(c->GetEditText(), u"12.50");
    auto* b = static_cast<TBooleanField*>(F("B"));
    // The text for true comes first, the one for false after the semicolon. Input may be shortened
    // and in either case, so "n" is taken as No.
    b->SetDisplayValues(u"Yes;No");
    EXPECT_EQ(b->GetDisplayText(), u"Yes");
    b->SetAsString(u"n");
    EXPECT_FALSE(b->GetAsBoolean());
    auto* d = static_cast<TDateTimeField*>(F("D"));
    d->SetDisplayFormat(u"yyyy-mm-dd");
    EXPECT_EQ(d->GetDisplayText(), u"2024-03-05");
    // Blob fields show a type name instead of their content: in capitals for M, which has text,
    // and in mixed case for Bl, which is null.
    EXPECT_EQ(F("M")->GetDisplayText(), u"(MEMO)");
    EXPECT_EQ(F("Bl")->GetDisplayText(), u"(Blob)");

    TField* i = F("I");
    // Called for both texts, with DisplayText telling them apart. It reads GetAsString, which does
    // not come back through this event.
    i->OnGetText = [](TField* Sender, String& Text, Boolean DisplayText) {
        Text = (DisplayText ? u"#" : u"") + Sender->GetAsString();
    };
    // Replaces the normal conversion, which would reject "xyz"; here its length, 3, is stored.
    i->OnSetText = [](TField* Sender, const String& Text) { Sender->SetAsInteger(static_cast<Integer>(Text.size())); };
    EXPECT_EQ(i->GetDisplayText(), u"#42");
    EXPECT_EQ(i->GetText(), u"42");
    i->SetText(u"xyz");
    EXPECT_EQ(i->GetAsInteger(), 3);
}

TEST_F(FieldTest, MovingAFieldReordersAndAnnouncesTheLayout) {
    ds->Cancel();
    TDataSource src(nullptr);
    src.SetDataSet(ds);
    test::TRecordingLink link;
    link.SetDataSource(&src);
    // Attaching the link may log as well; only what the move causes is to be compared.
    link.Log().clear();
    F("F")->SetIndex(0);
    EXPECT_EQ(ds->GetFields()->GetFields(0)->GetFieldName(), u"F");
    EXPECT_EQ(ds->GetFields()->GetFields(1)->GetFieldName(), u"I");
    EXPECT_EQ(F("F")->GetIndex(), 0);
    EXPECT_EQ(link.Log(), (std::vector<std::string>{"LayoutChanged"}));
    link.Log().clear();
    // Hiding and relabelling each change the layout, so two notices are due.
    F("S")->SetVisible(false);
    F("S")->SetDisplayLabel(u"Short");
    EXPECT_EQ(link.Log(), (std::vector<std::string>{"LayoutChanged", "LayoutChanged"}));
    EXPECT_EQ(F("S")->GetDisplayName(), u"Short");
    EXPECT_EQ(F("S")->GetDisplayWidth(), 5);
    link.SetDataSource(nullptr);
}

TEST_F(FieldTest, BlobsThroughStreamsAndFields) {
    auto* bl = static_cast<TBlobField*>(F("Bl"));
    // Includes 0 and bytes above 127, which any handling as text would cut short or alter.
    TBytes data{0, 1, 2, 255, 128};
    {
        std::unique_ptr<TStream> w(ds->CreateBlobStream(bl, bmWrite));
        w->WriteBuffer(data.data(), static_cast<Int64>(data.size()));
    }
    EXPECT_EQ(bl->GetAsBytes(), data);
    EXPECT_EQ(bl->GetBlobSize(), 5);
    TMemoryStream out;
    bl->SaveToStream(&out);
    EXPECT_EQ(out.GetSize(), 5);
    {
        std::unique_ptr<TStream> r(ds->CreateBlobStream(bl, bmRead));
        TBytes back(5);
        r->ReadBuffer(back.data(), 5);
        EXPECT_EQ(back, data);
    }
    TMemoryStream in;
    // Shorter than the five bytes already there, so leftovers of the old content would show.
    TBytes more{9, 9};
    in.WriteBuffer(more.data(), 2);
    // Writing left the position at the end; loading starts from the current position.
    in.SetPosition(0);
    bl->LoadFromStream(&in);
    EXPECT_EQ(bl->GetAsBytes(), more);
    F("M")->SetAsString(u"h\u00e9llo");
    // The accented letter takes two bytes and the other four one each.
    EXPECT_EQ(F("M")->GetAsBytes().size(), 6u);  // UTF-8
    F("WM")->SetAsString(u"h\u00e9llo");
    // Five characters of two bytes each.
    EXPECT_EQ(F("WM")->GetAsBytes().size(), 10u);  // UTF-16
    ds->Post();
    EXPECT_EQ(F("M")->GetAsString(), u"h\u00e9llo");
    // The post above ended the editing, and a write stream needs edit state.
    EXPECT_THROW(ds->CreateBlobStream(bl, bmWrite), EDatabaseError);  // not editing
}

// During an edit the old value comes from the stored record (42) and the new one from the edit
// buffer (7). Posting makes 7 the stored value, so the old value follows.
TEST_F(FieldTest, OldValueKeepsTheStoredRecordWhileEditing) {
    F("I")->SetAsInteger(7);
    EXPECT_EQ(F("I")->GetOldValue().AsInteger(), 42);
    EXPECT_EQ(F("I")->GetNewValue().AsInteger(), 7);
    ds->Post();
    EXPECT_EQ(F("I")->GetOldValue().AsInteger(), 7);
}

// The flag works on two levels: on a field it blocks that field alone, on the dataset it blocks S
// too, although S itself was never marked, and Edit raises.
TEST_F(FieldTest, ReadOnlyFieldsRefuseWrites) {
    F("I")->SetReadOnly(true);
    EXPECT_FALSE(F("I")->GetCanModify());
    EXPECT_TRUE(F("S")->GetCanModify());
    // Leaves the edit state that SetUp began before the dataset is made read-only.
    ds->Cancel();
    ds->SetReadOnly(true);
    EXPECT_FALSE(F("S")->GetCanModify());
    EXPECT_THROW(ds->Edit(), EDatabaseError);
}

TEST_F(FieldTest, PublishedPropertiesByName) {
    ds->Cancel();
    TField* s = F("S");
    EXPECT_EQ(GetStrProp(s, u"FieldName"), u"S");
    // Without a label of its own a field's label is its name, which form
    // files do not keep.
    EXPECT_EQ(s->GetDisplayLabel(), u"S");
    EXPECT_EQ(GetStrProp(s, u"DisplayLabel"), u"S");
    EXPECT_FALSE(IsStoredProp(s, u"DisplayLabel"));
    SetStrProp(s, u"DisplayLabel", u"Short");
    EXPECT_EQ(s->GetDisplayName(), u"Short");
    EXPECT_EQ(s->GetDisplayLabel(), u"Short");
    EXPECT_TRUE(IsStoredProp(s, u"DisplayLabel"));
    // An empty label removes the field's own one, and the name shows again.
    s->SetDisplayLabel(u"");
    EXPECT_EQ(GetStrProp(s, u"DisplayLabel"), u"S");
    // A Boolean property is set by its ordinal, 0 for false.
    SetOrdProp(s, u"Visible", 0);
    EXPECT_FALSE(s->GetVisible());
    EXPECT_EQ(GetOrdProp(s, u"Size"), 5);
    EXPECT_EQ(GetEnumProp(s, u"FieldKind"), u"fkData");
    EXPECT_EQ(GetEnumProp(F("F"), u"Alignment"), u"taRightJustify");
    EXPECT_NE(GetPropInfo(F("F"), u"DisplayFormat"), nullptr);
    // String fields publish no DisplayFormat, and asking for it yields null instead of raising.
    EXPECT_EQ(GetPropInfo(s, u"DisplayFormat"), nullptr);
    EXPECT_EQ(GetOrdProp(ds, u"Filtered"), 0);
    EXPECT_NE(GetPropInfo(ds, u"OnFilterRecord"), nullptr);
}

TEST_F(FieldTest, ValidCharsByType) {
    EXPECT_TRUE(F("I")->IsValidChar(u'5'));
    EXPECT_FALSE(F("I")->IsValidChar(u'x'));
    EXPECT_TRUE(F("S")->IsValidChar(u'x'));
    // String fields take letters but no control characters.
    EXPECT_FALSE(F("S")->IsValidChar(u'\x01'));
}

} // namespace
} // namespace velmora

/*
 * Checks the streaming of components: object to binary, binary to text, and the whole way back.
 * MakeForm builds a form with many kinds of property, the small helpers move it through memory
 * streams, and the tests compare the objects, the exact text or the error messages. Conversion
 * between text and binary handles syntax and limits only, while matching names and values to real
 * properties happens when the binary is read into components. The later tests cover damaged input,
 * limits on nesting, names and numbers, reading into existing components, references between
 * separate roots, and loading from resources.
 */
#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/platform/classes/samples.h"
#include "tests/support/fixture.h"
#include "tests/support/formtext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace velmora {
namespace {

using namespace sample;

TBytes WriteToBytes(TComponent* c) {
    TBytesStream s;
    WriteComponent(&s, c);
    return s.GetBytes();
}

// Passing no root makes the reader create the component named in the data, and the caller owns the
// result. A read error passes through to the caller.
std::unique_ptr<TComponent> ReadFromBytes(const TBytes& data) {
    TBytesStream s(data);
    return std::unique_ptr<TComponent>(ReadComponent(&s));
}

std::unique_ptr<TComponent> ReadFromText(const String& text) { return test::ReadFormText(text); }

// A form with every kind of member set away from its default.
std::unique_ptr<TSampleForm> MakeForm() {
    auto form = std::make_unique<TSampleForm>(nullptr);
    form->SetName(u"Form1");
    form->SetTitle(u"Title");
    // The shape is created before the circle and therefore written first, yet its Buddy names the
    // circle. Reading must cope with a reference to a component that does not exist yet.
    auto* shape = new TSampleShape(form.get());
    shape->SetName(u"Shape1");
    auto* circle = new TSampleCircle(form.get());
    circle->SetName(u"Circle1");
    circle->SetRadius(7);
    // Packs two positions into one integer, the low 16 bits for left and the high 16 for top. The
    // text form shows them as Left = 10 and Top = 20.
    circle->SetDesignInfo((20 << 16) | 10);
    shape->SetCaption(u"It's \u00e9t\u00e9\r\nline two \u4e2d");
    shape->SetWidth(100);
    shape->SetAlign(saClient);
    shape->SetOptions({soBold, soItalic});
    shape->SetVisible(false);
    shape->SetRatio(0.1);
    // The scaled value counts ten-thousandths, so 123456 is 12.3456.
    shape->SetPrice(Currency::FromScaled(123456));
    // Two to the fortieth does not fit in 32 bits, so a reader or writer that narrows the value
    // would be caught.
    shape->SetBig(-(Int64(1) << 40));
    shape->SetInitial(u'Z');
    shape->GetFont()->SetName(u"Serif");
    shape->GetFont()->SetSize(12);
    shape->SetBuddy(circle);
    shape->SetHint(u"(none)"); // not stored
    shape->SetCode("ansi");
    shape->SetShortName(u"short");
    shape->SetStamp(46377.25);
    shape->FCount = 3;
    shape->SetTag(-2);
    auto* item = static_cast<TSampleItem*>(shape->GetItems()->Add());
    item->SetLabel(u"one");
    item->SetValue(1);
    static_cast<TSampleItem*>(shape->GetItems()->Add())->SetLabel(u"two");
    shape->GetLines()->Add(u"first");
    shape->GetLines()->Add(u"second 'quoted'");
    shape->Data = {0, 1, 2, 0xFE, 0xFF};
    // The handler is looked up by its name on the form, and the stream stores that name, not an
    // address. Reading it back needs a root that has a method called ShapeChanged.
    SetMethodProp(shape, u"OnChange", MakeMethod(form.get(), MethodAddress(form.get(), u"ShapeChanged")));
    return form;
}

class FilerTest : public test::VelmoraTest {};

TEST_F(FilerTest, AComponentSurvivesWriteTextBinaryRead) {
    auto form = MakeForm();
    // Goes through both converters, so a loss in either the binary or the text form shows up in
    // the checks below.
    String text = ObjectBinaryToText(WriteToBytes(form.get()));
    std::vector<String> log;
    std::unique_ptr<TComponent> read = ReadFromText(text);

    auto* f = dynamic_cast<TSampleForm*>(read.get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetName(), u"Form1");
    EXPECT_EQ(f->GetTitle(), u"Title");
    ASSERT_EQ(f->GetComponentCount(), 2);
    auto* s = dynamic_cast<TSampleShape*>(f->FindComponent(u"Shape1"));
    auto* c = dynamic_cast<TSampleCircle*>(f->FindComponent(u"Circle1"));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(s->GetCaption(), u"It's \u00e9t\u00e9\r\nline two \u4e2d");
    EXPECT_EQ(s->GetWidth(), 100);
    EXPECT_EQ(s->GetAlign(), saClient);
    EXPECT_EQ(s->GetOptions(), (TSampleOptions{soBold, soItalic}));
    EXPECT_FALSE(s->GetVisible());
    // Compared exactly, so the text must carry enough digits to give back the same double.
    EXPECT_EQ(s->GetRatio(), 0.1);
    EXPECT_EQ(s->GetPrice().Value, 123456);
    EXPECT_EQ(s->GetBig(), -(Int64(1) << 40));
    EXPECT_EQ(s->GetInitial(), u'Z');
    EXPECT_EQ(s->GetFont()->GetName(), u"Serif");
    EXPECT_EQ(s->GetFont()->GetSize(), 12);
    EXPECT_EQ(s->GetBuddy(), c); // the reference was resolved after reading
    // The hint was set to "(none)" but is kept out of the stream, so the new shape still has its
    // initial empty hint.
    EXPECT_EQ(s->GetHint(), u"");
    EXPECT_EQ(s->GetCode(), "ansi");
    EXPECT_EQ(s->GetShortName(), u"short");
    EXPECT_EQ(s->GetStamp(), 46377.25);
    EXPECT_EQ(s->FCount, 3);
    EXPECT_EQ(s->GetTag(), -2);
    ASSERT_EQ(s->GetItems()->GetCount(), 2);
    EXPECT_EQ(static_cast<TSampleItem*>(s->GetItems()->GetItems(0))->GetLabel(), u"one");
    EXPECT_EQ(static_cast<TSampleItem*>(s->GetItems()->GetItems(0))->GetValue(), 1);
    EXPECT_EQ(static_cast<TSampleItem*>(s->GetItems()->GetItems(1))->GetLabel(), u"two");
    EXPECT_EQ(s->GetLines()->GetText(), u"first\nsecond 'quoted'\n");
    EXPECT_EQ(s->Data, (TBytes{0, 1, 2, 0xFE, 0xFF}));
    EXPECT_EQ(c->GetRadius(), 7);
    EXPECT_EQ(c->GetDesignInfo(), (20 << 16) | 10);
    // The event calls the read form's published method.
    ASSERT_TRUE(static_cast<bool>(s->OnChange));
    // Fires the event to prove that it is bound to the newly read form, whose handler adds the
    // sender to Changes.
    s->OnChange(s);
    ASSERT_EQ(f->Changes.size(), 1u);
    EXPECT_EQ(f->Changes[0], s);
    // Loaded ran once on each, and the loading state is over.
    EXPECT_EQ(s->LoadedCount, 1);
    EXPECT_FALSE(s->GetComponentState().Contains(csLoading));
    EXPECT_FALSE(f->GetComponentState().Contains(csReading));

    // Written again, the same data comes out.
    EXPECT_EQ(ObjectBinaryToText(WriteToBytes(f)), text);
}

TEST_F(FilerTest, TextFormShowsEachKindOfValue) {
    auto form = MakeForm();
    auto* shape = static_cast<TSampleShape*>(form->FindComponent(u"Shape1"));
    // The 70 letters pass the length of one quoted piece, so the text splits them into 64 and 6
    // joined by a plus sign. The quote is doubled inside its string, and the tab follows as #9
    // because it is a control character.
    shape->SetCaption(String(70, u'x') + u"'\t");
    String text = ObjectBinaryToText(WriteToBytes(form.get()));
    // The whole text is compared, so the order of properties, the indentation and the omissions
    // all count. Hint is missing because it is not stored, and the circle's Width because it
    // equals that class's default. An empty collection is still written, as Items = <>. The suffix
    // c marks the currency value and d the date.
    EXPECT_EQ(text, String(uR"(object Form1: TSampleForm
  Title = 'Title'
  object Shape1: TSampleShape
    Tag = -2
    Caption = 
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' +
      'xxxxxx'''#9
    Width = 100
    Align = saClient
    Options = [soBold, soItalic]
    Visible = False
    Ratio = 0.1
    Price = 12.3456c
    Big = -1099511627776
    Initial = 'Z'
    Font.Name = 'Serif'
    Font.Size = 12
    Buddy = Circle1
    Code = 'ansi'
    ShortName = 'short'
    Stamp = 46377.25d
    Count = 3
    Items = <
      item
        Label = 'one'
        Value = 1
      end
      item
        Label = 'two'
      end>
    Lines.Strings = (
      'first'
      'second ''quoted''')
    OnChange = ShapeChanged
    Data = {
      000102FEFF}
  end
  object Circle1: TSampleCircle
    Font.Name = 'Sans'
    Items = <>
    Radius = 7
    Left = 10
    Top = 20
  end
end)"));
}

TEST_F(FilerTest, DefaultsAndStoredRulesKeepValuesOut) {
    TSampleCircle circle(nullptr);
    circle.SetName(u"C");
    String text = ObjectBinaryToText(WriteToBytes(&circle));
    // Width 100 is the circle's default; the rest are the shape's defaults.
    EXPECT_EQ(text, u"object C: TSampleCircle\n  Font.Name = 'Sans'\n  Items = <>\nend");
    circle.SetWidth(64);
    // An empty set differs from the default options, so it has to be written as []. Visible is set
    // to its default here and must stay out.
    circle.SetOptions({});
    circle.SetVisible(true);
    text = ObjectBinaryToText(WriteToBytes(&circle));
    EXPECT_NE(text.find(u"Width = 64"), String::npos);
    EXPECT_NE(text.find(u"Options = []"), String::npos);
    EXPECT_EQ(text.find(u"Visible"), String::npos);
}

TEST_F(FilerTest, TextValuesReadIntoTheirKinds) {
    std::unique_ptr<TComponent> read = ReadFromText(uR"(
object S: TSampleShape
  Caption = 'a'#13#10'b' + 'c'#$263A
  Width = $20
  Ratio = 1.5E3
  Price = 2.5
  Initial = 'q'
  Options = []
  Stamp = 2
  Big = 5
  Data = {
    0a 0B
    0c}
end)");
    // Each value is spelled differently from what the writer would produce. $20 is hexadecimal 32,
    // 1.5E3 is 1500, and a price of 2.5 is stored as 25000 ten-thousandths. The caption joins
    // quoted pieces, character codes and a plus sign into one string, and the binary block mixes
    // letter case and runs over two lines.
    auto* s = static_cast<TSampleShape*>(read.get());
    EXPECT_EQ(s->GetCaption(), u"a\r\nbc\u263A");
    EXPECT_EQ(s->GetWidth(), 32);
    EXPECT_EQ(s->GetRatio(), 1500);
    EXPECT_EQ(s->GetPrice().Value, 25000);
    EXPECT_EQ(s->GetInitial(), u'q');
    EXPECT_TRUE(s->GetOptions().Empty());
    EXPECT_EQ(s->GetStamp(), 2);
    EXPECT_EQ(s->GetBig(), 5);
    EXPECT_EQ(s->Data, (TBytes{10, 11, 12}));
}

TEST_F(FilerTest, IntegerIdentifiersAndVariantsStream) {
    TSampleTable table(nullptr);
    table.SetName(u"T");
    table.SetColor(0xFF);
    table.SetValue(VarArrayOf({1, u"two", 2.5, true}));
    String text = ObjectBinaryToText(WriteToBytes(&table));
    // 0xFF has a registered identifier, so the color is written as clSampleRed and not as 255. The
    // variant array becomes a list whose elements keep their own kinds.
    EXPECT_EQ(text, u"object T: TSampleTable\n  Value = (\n    1\n    'two'\n    2.5\n    True)\n"
                    u"  Color = clSampleRed\nend");
    std::unique_ptr<TComponent> read = ReadFromText(text);
    auto* t = static_cast<TSampleTable*>(read.get());
    EXPECT_EQ(t->GetColor(), 0xFF);
    EXPECT_EQ(VarToStr(t->GetValue()[1]), u"two");
    EXPECT_TRUE(t->GetValue()[3].AsBoolean());
    // Null is a value of its own, but cannot be an array's element.
    table.SetValue(Null());
    // The temporary component lives until the end of this statement, long enough for its value to
    // be examined.
    EXPECT_TRUE(VarIsNull(static_cast<TSampleTable*>(ReadFromBytes(WriteToBytes(&table)).get())->GetValue()));
    table.SetValue(VarArrayOf({1, Null()}));
    EXPECT_THROW(WriteToBytes(&table), EWriteError);
    // A value without an identifier is a number.
    table.SetColor(12);
    // An empty variant is left out of the stream, unlike Null above, so only the color remains in
    // the text.
    table.SetValue(Variant());
    EXPECT_EQ(ObjectBinaryToText(WriteToBytes(&table)), u"object T: TSampleTable\n  Color = 12\nend");
    // The text converter accepts any identifier, so the unknown color name is rejected only when
    // the property is set.
    EXPECT_THROW(ReadFromText(u"object T: TSampleTable\n  Color = clNoSuch\nend"), EReadError);
    EXPECT_EQ(TypeInfoSampleColor()->Name, u"TSampleColor");
}

TEST_F(FilerTest, BadValuesRaiseReadErrorsNamingComponentAndProperty) {
    struct Case {
        const char* what;
        // Property lines placed inside Shape1. Each is valid syntax, so the fault lies only in how
        // it fits the class.
        const Char* body;
        // The full message, including the path to the value. For a nested value the path goes
        // through the collection, as in Shape1.Items[0].Label, and for a sub-property through its
        // parent, as in Shape1.Font.Colour.
        const Char* message;
    } cases[] = {
        {"unknown property", u"Colour = 5", u"Error reading Shape1.Colour: Property Colour does not exist"},
        {"string for an integer", u"Width = 'wide'", u"Error reading Shape1.Width: Invalid property value"},
        {"integer out of range", u"Width = 99999999999", u"Error reading Shape1.Width: Invalid property value"},
        {"unknown member", u"Align = saLeft", u"Error reading Shape1.Align: Invalid property value"},
        {"unknown set member", u"Options = [soBold, soUnderline]",
         u"Error reading Shape1.Options: Invalid property value"},
        {"read-only property", u"Area = 4", u"Error reading Shape1.Area: Property is read-only"},
        {"missing method", u"OnChange = Nowhere", u"Error reading Shape1.OnChange: Invalid property value"},
        {"unknown sub-property", u"Font.Colour = 1", u"Error reading Shape1.Font.Colour: Property Font.Colour does not exist"},
        {"bad collection item", u"Items = <\n item\n Label = 5\n end>",
         u"Error reading Shape1.Items[0].Label: Invalid property value"},
        {"wrong reference class", u"Buddy = Form1", u"Error reading Shape1.Buddy: Invalid property value"},
        {"two characters", u"Initial = 'ab'", u"Error reading Shape1.Initial: Invalid property value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A second shape follows the bad one, so the error strikes while there are still
        // components to be read.
        String text = String(u"object Form1: TSampleForm\n  object Shape1: TSampleShape\n    ") + c.body +
                      u"\n  end\n  object Shape2: TSampleShape\n  end\nend";
        // Done outside the try block, because this step must succeed for every case. The expected
        // error belongs to the reader.
        TBytes binary = ObjectTextToBinary(text);
        try {
            ReadFromBytes(binary);
            ADD_FAILURE() << "read without error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // Reading into an existing root leaves it as it was.
        TSampleForm root(nullptr);
        TBytesStream in(binary);
        EXPECT_THROW(ReadComponent(&in, &root), EReadError);
        // Shape1 had already been created under this root when the error came, so a count of zero
        // shows that the partial work was undone. The loading flag must be cleared too, or the
        // root would go on behaving as if a read were in progress.
        EXPECT_EQ(root.GetComponentCount(), 0);
        EXPECT_FALSE(root.GetComponentState().Contains(csLoading));
    }
}

TEST_F(FilerTest, TruncatedAndDamagedStreamsRaiseAndLeaveNothingBehind) {
    auto form = MakeForm();
    TBytes good = WriteToBytes(form.get());
    // Every truncation is a read error; nothing created survives (the
    // sanitizers see leaks and stray accesses).
    for (size_t n = 0; n < good.size(); ++n) {
        // Takes the first n bytes, from an empty stream up to one byte short of the whole. Even
        // the loss of the last byte must be noticed.
        TBytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(ReadFromBytes(cut), EReadError) << "cut at " << n;
    }
    // Damage anywhere ends in an error or in a component, never in a crash.
    for (size_t i = 0; i < good.size(); ++i) {
        // Each byte in turn is replaced by a zero, a large positive and an all-ones value, which
        // hits type tags, lengths, names and data alike. Some changes still give readable data, so
        // success is accepted as well.
        for (Byte value : {Byte(0x00), Byte(0x7F), Byte(0xFF)}) {
            TBytes bad = good;
            bad[i] = value;
            try {
                ReadFromBytes(bad);
            } catch (const Exception&) {
            }
        }
    }
    TBytes bad = good;
    // Spoils the signature at the start of the data, which the reader has to check before anything
    // else.
    bad[0] = 'X';
    EXPECT_THROW(ReadFromBytes(bad), EReadError);
    // A string claiming more bytes than there are.
    String text = u"object S: TSampleShape\n  Caption = 'abc'\nend";
    TBytes small = ObjectTextToBinary(text);
    auto pos = std::search(small.begin(), small.end(), std::begin("Caption") , std::begin("Caption") + 7);
    ASSERT_NE(pos, small.end());
    // The seven letters of the property name are followed directly by the byte that tells the kind
    // of value.
    size_t tagAt = static_cast<size_t>(pos - small.begin()) + 7;
    TBytes hugeString = small;
    hugeString[tagAt] = vaLString;
    // The inserted bytes fall where the long string's length is expected, so the claimed length is
    // far more than the few bytes left. The reader must fail with a read error and not trust the
    // number.
    hugeString.insert(hugeString.begin() + static_cast<std::ptrdiff_t>(tagAt) + 1, {0xFF, 0xFF, 0xFF});
    EXPECT_THROW(ReadFromBytes(hugeString), EReadError);
    TBytes badTag = small;
    badTag[tagAt] = 0xEE;
    try {
        ReadFromBytes(badTag);
        FAIL();
    } catch (const EReadError& e) {
        // The property name was read before the bad tag, so the message can say where the damage
        // lies.
        EXPECT_EQ(e.Message(), u"Error reading S.Caption: Invalid stream format");
    }
}

TEST_F(FilerTest, ReaderStopsAtTheEndOfItsData) {
    TSampleShape shape(nullptr);
    shape.SetName(u"S");
    TBytesStream s;
    WriteComponent(&s, &shape);
    Int64 end = s.GetPosition();
    // Bytes that do not belong to the component. The reader must leave the stream exactly at the
    // end of its own data, so that whatever follows can be read next.
    s.WriteBuffer("tail", 4);
    s.SetPosition(0);
    std::unique_ptr<TComponent> read(ReadComponent(&s));
    EXPECT_EQ(s.GetPosition(), end);
    // A reader given fewer bytes than the component needs fails within them.
    s.SetPosition(0);
    // The missing byte is still present in the stream, so the failure has to come from the
    // reader's own limit and not from the stream running out.
    TReader limited(&s, end - 1);
    EXPECT_THROW(limited.ReadRootComponent(nullptr), EReadError);
}

TEST_F(FilerTest, DeepNestingIsRefused) {
    String text = u"object S: TSampleTable\n  Value = ";
    // Every bracket opens a list inside a list. Without a depth limit, a short text like this
    // could drive a recursive parser as deep as its author liked.
    for (int i = 0; i < 300; ++i) text += u"(";
    for (int i = 0; i < 300; ++i) text += u")";
    text += u"\nend";
    EXPECT_THROW(ObjectTextToBinary(text), EParserError);
    // The same built directly in binary.
    TBytesStream s;
    TWriter w(&s);
    // Writes the parts in the order the reader expects: signature, class name, component name,
    // then a property name and its value. This bypasses the text parser's limit, so the reader
    // must have its own.
    w.WriteSignature();
    w.WriteStr(u"TSampleTable");
    w.WriteStr(u"S");
    w.WriteStr(u"Value");
    for (int i = 0; i < 300; ++i) w.WriteListBegin();
    for (int i = 0; i < 300; ++i) w.WriteListEnd();
    // The nested value is already closed. These two ends close the component's property list and
    // its list of children.
    w.WriteListEnd();
    w.WriteListEnd();
    EXPECT_THROW(ReadFromBytes(s.GetBytes()), EReadError);
}

TEST_F(FilerTest, TextErrorsNameTheLine) {
    struct Case {
        const Char* text;
        const Char* message;
    } cases[] = {
        {u"object S: TSampleShape\n  Width 5\nend", u"'=' expected on line 2"},
        {u"object S: TSampleShape\n  Caption = 'open\nend", u"Invalid string constant on line 2"},
        {u"object S: TSampleShape\n  Data = {0A0}\nend", u"Invalid binary value on line 2"},
        {u"object S: TSampleShape\n  Width = 5\n", u"'end' expected on line 3"},
        {u"thing S: TSampleShape\nend", u"'object' expected on line 1"},
        {u"object S: TSampleShape\n  Options = [a b]\nend", u"',' expected on line 2"},
    };
    // Names are short strings in the binary form: 255 bytes at most.
    const String longName(256, u'N');
    // Only the first 20 characters of the name are quoted in the message, followed by three dots.
    const String tooLong = u"Name 'NNNNNNNNNNNNNNNNNNNN...' is longer than 255 bytes";
    // A class name's length byte must not read as a record's prefix (0xF0 up).
    const String classTooLong = u"Name 'NNNNNNNNNNNNNNNNNNNN...' is longer than 239 bytes on line 1";
    // With no colon, the single name after the keyword is the class name, so the third case meets
    // the limit of 239 and not 255. For a sub-property the whole dotted path counts: "Font." and
    // 256 letters make 261, and the quoted 20 characters are those five and 15 letters.
    const std::pair<String, String> names[] = {
        {u"object " + longName + u": TSampleShape\nend", tooLong + u" on line 1"},
        {u"object S: " + String(240, u'N') + u"\nend", classTooLong},
        {u"object " + String(240, u'N') + u"\nend", classTooLong},
        {u"object S: TSampleShape\n  " + longName + u" = 1\nend", tooLong + u" on line 2"},
        {u"object S: TSampleShape\n  Options = [a, " + longName + u"]\nend", tooLong + u" on line 2"},
        {u"object S: TSampleShape\n  Font." + longName + u" = 1\nend", u"Name 'Font.NNNNNNNNNNNNNNN...' is longer than 255 bytes on line 2"},
        {u"object S: TSampleShape\n  Shape = " + longName + u"\nend", tooLong + u" on line 2"},
    };
    for (const auto& [text, message] : names) {
        try {
            ObjectTextToBinary(text);
            ADD_FAILURE() << "parsed";
        } catch (const EParserError& e) {
            EXPECT_EQ(StringToUtf8(e.Message()), StringToUtf8(message));
        }
    }
    // Both names are exactly at their limits and must still be accepted.
    EXPECT_NO_THROW(ObjectTextToBinary(u"object " + String(255, u'N') + u": " + String(239, u'C') + u"\nend"));
    EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(u"object " + String(239, u'C') + u"\nend")),
              u"object " + String(239, u'C') + u"\nend");
    for (const Case& c : cases) {
        try {
            ObjectTextToBinary(String(c.text));
            ADD_FAILURE() << "parsed";
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST_F(FilerTest, SingleValuesBeyondTheirRangeAreRefusedInText) {
    // The largest single's text reads back as the largest single, also
    // written with more digits than it needs.
    const String largest = u"object S: TSampleShape\n  Width = 3.4028235E+38s\nend";
    EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(largest)), largest);
    EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(u"object S: TSampleShape\n  Width = -3.40282356e38s\nend")),
              u"object S: TSampleShape\n  Width = -3.4028235E+38s\nend");
    // Half a step beyond it rounds to infinity, which the text cannot give back.
    for (const Char* value : {u"3.4028236E38s", u"-1e39s", u"1" u"22222222222222222222222222222222222222222222222222s"}) {
        // The largest single is about 3.40282347E38, and values from about 3.40282357E38 round to
        // infinity. So 3.40282356e38 above still rounds down to the largest, while 3.4028236E38 is
        // refused. The long run of digits overflows without any exponent.
        try {
            ObjectTextToBinary(u"object S: TSampleShape\n  Width = " + String(value) + u"\nend");
            ADD_FAILURE() << StringToUtf8(value) << " parsed";
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), u"Number expected on line 2") << StringToUtf8(value);
        }
    }
}

TEST_F(FilerTest, SinglesThatAreNotFiniteConvertToTextAndBack) {
    // Such a single can come only from a binary form: put its bits in place
    // of a finite one's.
    const TBytes finite = ObjectTextToBinary(u"object S: TSampleShape\n  Width = 1.5s\nend");
    // Its four bytes serve as the search pattern for finding the value inside the binary form.
    // This relies on the stream holding singles in the byte order of the machine running the test.
    const float one_and_a_half = 1.5f;
    const auto at = std::search(finite.begin(), finite.end(), reinterpret_cast<const std::uint8_t*>(&one_and_a_half),
                                reinterpret_cast<const std::uint8_t*>(&one_and_a_half) + 4);
    ASSERT_NE(at, finite.end());
    struct Case {
        float Value;
        const char* Text;
    };
    for (const Case& c : {Case{HUGE_VALF, "INFs"}, Case{-HUGE_VALF, "-INFs"},
                          Case{std::numeric_limits<float>::quiet_NaN(), "NANs"}}) {
        TBytes binary = finite;
        // Overwrites the value in place. The size stays the same, so the rest of the binary form
        // remains valid.
        std::memcpy(&binary[size_t(at - finite.begin())], &c.Value, 4);
        const String text = ObjectBinaryToText(binary);
        EXPECT_EQ(text, u"object S: TSampleShape\n  Width = " + Utf8ToString(c.Text) + u"\nend");
        // Equality of the bytes is needed here, since a NaN never compares equal to itself as a
        // number.
        EXPECT_EQ(ObjectTextToBinary(text), binary) << c.Text;
    }
    // A double keeps its own spelling.
    const String doubles = u"object S: TSampleShape\n  Width = -INF\n  Height = NAN\nend";
    // Without the suffix s the values are read as doubles, so the two sizes stay distinct in the
    // text even when they are not finite.
    EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(doubles)), doubles);
}

TEST_F(FilerTest, InheritedComponentsReadIntoExistingOnes) {
    TSampleForm root(nullptr);
    auto* shape = new TSampleShape(&root);
    shape->SetName(u"Shape1");
    // The word inherited tells the reader to look up Shape1 under the root and not create it. The
    // count therefore stays at 1, and the shape made above receives the new width.
    TBytes data = ObjectTextToBinary(String(
        u"object Form1: TSampleForm\n  inherited Shape1: TSampleShape\n    Width = 5\n  end\nend"));
    TBytesStream in(data);
    ReadComponent(&in, &root);
    EXPECT_EQ(root.GetComponentCount(), 1);
    EXPECT_EQ(shape->GetWidth(), 5);
    EXPECT_EQ(root.GetName(), u"Form1");

    TBytes missing = ObjectTextToBinary(String(
        u"object Form1: TSampleForm\n  inherited Shape9: TSampleShape\n  end\nend"));
    TBytesStream in2(missing);
    try {
        ReadComponent(&in2, &root);
        FAIL();
    } catch (const EReadError& e) {
        // The root has no Shape9. The reader reports this and does not create a component in its
        // place.
        EXPECT_EQ(e.Message(), u"Ancestor for 'Shape9' not found");
    }
}

// The root that FindDataModule can offer. While it is null, the lookup finds nothing.
TSampleForm* gDataModule = nullptr;
// Matches the name without regard to case and returns null for any other. The same function
// pointer is used to register it and to remove it.
TComponent* FindDataModule(const String& Name) {
    return gDataModule && SameText(Name, gDataModule->GetName()) ? gDataModule : nullptr;
}

TEST_F(FilerTest, ReferencesToOtherRootsWaitForThem) {
    String text = u"object Form2: TSampleForm\n  object Shape1: TSampleShape\n    Buddy = Module1.Circle1\n  end\nend";
    std::unique_ptr<TComponent> form = ReadFromText(text);
    auto* shape = static_cast<TSampleShape*>(form->FindComponent(u"Shape1"));
    // No lookup function is registered yet, so Module1 is unknown. The read still succeeds, and
    // the reference is kept for later.
    EXPECT_EQ(shape->GetBuddy(), nullptr);

    TSampleForm module(nullptr);
    module.SetName(u"Module1");
    auto* circle = new TSampleCircle(&module);
    circle->SetName(u"Circle1");
    gDataModule = &module;
    RegisterFindGlobalComponentProc(&FindDataModule);
    // Tries the waiting references again, now that the module can be found by name.
    GlobalFixupReferences();
    EXPECT_EQ(shape->GetBuddy(), circle);

    // Known at reading time, the other root's component is found at once.
    std::unique_ptr<TComponent> form3 = ReadFromText(text);
    EXPECT_EQ(static_cast<TSampleShape*>(form3->FindComponent(u"Shape1"))->GetBuddy(), circle);
    // The lookup is removed and the pointer cleared while the module still exists. Both would
    // otherwise outlast this test and lead to a destroyed object.
    UnregisterFindGlobalComponentProc(&FindDataModule);
    gDataModule = nullptr;
    form3.reset();
    // The form was declared before the module and would be destroyed after it. Freeing it here
    // lets its shape go while the circle it refers to is still alive.
    form.reset();

    // A form freed while its reference waits leaves nothing behind.
    std::unique_ptr<TComponent> waiting = ReadFromText(text);
    waiting.reset();
    // The waiting reference must have gone with its form, or this call would touch the freed
    // shape.
    GlobalFixupReferences();
}

TEST_F(FilerTest, FormResourcesLoadAncestorsFirst) {
    SetComponentResourceFinder([](const String& name, TBytes& data) {
        // The finder is asked for the class name in capitals. For any other name it returns false,
        // which is what makes the later request for TNOTHERE raise EResNotFound.
        if (name != u"TSAMPLEFORM") return false;
        data = ObjectTextToBinary(String(u"object Form1: TSampleForm\n  Title = 'from resource'\nend"));
        return true;
    });
    TSampleForm form(nullptr);
    // The second argument is the ancestor at which loading stops. The result is true because a
    // resource was found for the form's own class.
    EXPECT_TRUE(InitInheritedComponent(&form, TComponent::StaticClass()));
    EXPECT_EQ(form.GetTitle(), u"from resource");
    EXPECT_THROW(ReadComponentRes(u"TNOTHERE", &form), EResNotFound);
    // The finder is global, so it is removed here to keep it from serving later tests.
    SetComponentResourceFinder(nullptr);
}

} // namespace
} // namespace velmora

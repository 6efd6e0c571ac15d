/*
 * Exercises run-time type information from both ends: members are found by name, read, written or
 * called through what the lookup returns, and the outcome is compared with the object's own
 * getters and fields. Lookups report absence with null, while accessors and calls raise, and the
 * tests keep these two manners apart. The fixtures build new sample objects for each test, so
 * defaults such as a Width of 64 hold at its start. Two local holder classes add fields and an
 * unpublished method, which the last test reaches through the extended lookups.
 */
#include "platform/classes/typinfo.h"
#include "platform/classes/publishing.h"
#include "platform/rtl/exceptions.h"
#include "tests/platform/classes/samples.h"
#include "tests/support/fixture.h"

#include <memory>

namespace velmora {
namespace {

using namespace sample;

// A holder of objects and services it does not publish: the extended type
// information reaches them by name.
class TSampleHolder : public TComponent {
    VELMORA_CLASS_PUBLISHED(TSampleHolder, TComponent)
public:
    explicit TSampleHolder(TComponent* AOwner) : TComponent(AOwner) {}
    Integer Resets = 0;
    void Shown() {}

private:
    // Private on purpose: the test can run it through its method information and then read the
    // effect in Resets.
    void Reset() { ++Resets; }
    // An owning pointer beside the plain FLink, so that the field lookup has to unwrap one and
    // read the other directly.
    std::unique_ptr<TSampleFont> FFont = std::make_unique<TSampleFont>();
    // Not owned: the test points it at an object of the fixture and the holder must not free it.
    TObject* FLink = nullptr;
    // The test framework forms this class name from fixture and test name. Renaming the test, or
    // moving it to another namespace, takes away its access to FFont and FLink.
    friend class TypInfoTest_ExtendedInformationReachesFieldsAndUnpublishedMethods_Test;
};

// Has one registered field of its own, so finding FFont or FLink from here means climbing to the
// parent, and asking the parent for FExtra must fail.
class TSampleHolderChild : public TSampleHolder {
    VELMORA_CLASS_PUBLISHED(TSampleHolderChild, TSampleHolder)
public:
    explicit TSampleHolderChild(TComponent* AOwner) : TSampleHolder(AOwner) {}
    TObject* FExtra = nullptr;
};

// Registers the members under the names the lookups use. The names are plain strings, so they have
// to be kept in step with the members by hand.
VELMORA_PUBLISHED(TSampleHolder) {
    r.Method(u"Shown", &TSampleHolder::Shown);
    // Public() keeps Reset out of MethodAddress and GetMethodList, while GetExtendedMethodInfo
    // still finds it.
    r.Method(u"Reset", &TSampleHolder::Reset).Public();
    r.Field(u"FFont", &TSampleHolder::FFont);
    r.Field(u"FLink", &TSampleHolder::FLink);
}

// The parent's fields are not repeated here; lookups reach them through the parent class.
VELMORA_PUBLISHED(TSampleHolderChild) { r.Field(u"FExtra", &TSampleHolderChild::FExtra); }

// Supplies a shape and a circle derived from it. Both are made without an owner component, so the
// unique pointers alone free them. Tests compare the two to tell inherited members from the
// circle's own.
class TypInfoTest : public test::VelmoraTest {
protected:
    std::unique_ptr<TSampleShape> shape = std::make_unique<TSampleShape>(nullptr);
    std::unique_ptr<TSampleCircle> circle = std::make_unique<TSampleCircle>(nullptr);
};

// ClassNameIs looks at the object's own class name, ignoring case, so the parent's name gives
// false. InheritsFrom is the question that climbs the parents.
TEST_F(TypInfoTest, ClassTestsByNameFollowTheParentsWithoutCase) {
    TClass c = circle->ClassType();
    EXPECT_TRUE(c->ClassNameIs(u"tsamplecircle"));
    EXPECT_FALSE(c->ClassNameIs(u"TSampleShape"));
    std::vector<String> chain;
    // The walk ends after TObject, whose ClassParent is null.
    for (TClass k = c; k; k = k->ClassParent()) chain.push_back(k->ClassName());
    EXPECT_EQ(chain, (std::vector<String>{u"TSampleCircle", u"TSampleShape", u"TComponent", u"TPersistent",
                                          u"TObject"}));
    EXPECT_TRUE(circle->InheritsFrom(TSampleShape::StaticClass()));
}

// Covers the lookups that answer null or false for something absent, then the accessors, which
// raise in the same situation.
TEST_F(TypInfoTest, LookupIsCaseInsensitiveWalksParentsAndReportsAbsence) {
    PPropInfo p = GetPropInfo(circle.get(), u"caption");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Name, u"Caption");
    // Owner is the class that declares the property, not the class of the object asked.
    EXPECT_EQ(p->Owner, TSampleShape::StaticClass());
    EXPECT_NE(GetPropInfo(circle.get(), u"NAME"), nullptr); // from TComponent
    EXPECT_EQ(GetPropInfo(circle.get(), u"Nothing"), nullptr);
    // A bare nullptr carries no type, so the cast states that a missing instance is meant. The
    // answer is null, not an exception.
    EXPECT_EQ(GetPropInfo(static_cast<TObject*>(nullptr), u"Caption"), nullptr);
    // The property exists, but its kind is not in the filter, and that counts as not found.
    EXPECT_EQ(GetPropInfo(circle.get(), u"Caption", TTypeKinds{tkInteger}), nullptr);
    EXPECT_TRUE(IsPublishedProp(circle.get(), u"RADIUS"));
    // Radius is declared by the circle, and a lookup from the parent does not see what descendants
    // add.
    EXPECT_FALSE(IsPublishedProp(shape.get(), u"Radius"));
    // A class without members of its own sees its parent's.
    EXPECT_TRUE(IsPublishedProp(TSampleSquare::StaticClass(), u"Width"));
    // Public members are not published.
    EXPECT_FALSE(IsPublishedProp(shape.get(), u"Secret"));

    EXPECT_TRUE(PropIsType(shape.get(), u"Align", tkEnumeration));
    EXPECT_EQ(PropType(shape.get(), u"Options"), tkSet);
    // Caught by hand because the message matters here as well as the type: it must carry the name
    // that was asked for.
    try {
        PropType(shape.get(), u"Nothing");
        FAIL();
    } catch (const EPropertyError& e) {
        EXPECT_EQ(e.Message(), u"Property Nothing does not exist");
    }
    // An unknown name, a null property info and a null instance all raise the same exception type
    // from the accessors.
    EXPECT_THROW(GetOrdProp(shape.get(), u"Nothing"), EPropertyError);
    EXPECT_THROW(GetStrProp(shape.get(), static_cast<PPropInfo>(nullptr)), EPropertyError);
    EXPECT_THROW(GetStrProp(nullptr, GetPropInfo(shape.get(), u"Caption")), EPropertyError);
}

// Several types share a kind and differ by type name: Boolean is an enumeration, while Double,
// Currency and TDateTime are all tkFloat. Code that must tell them apart has to look at the type
// name as well. The event is listed with an empty type name.
TEST_F(TypInfoTest, KindsOfTheSampleProperties) {
    struct Case {
        const Char* name;
        TTypeKind kind;
        const Char* typeName;
    } cases[] = {
        {u"Caption", tkUString, u"string"},    {u"Width", tkInteger, u"Integer"},
        {u"Align", tkEnumeration, u"TSampleAlign"}, {u"Options", tkSet, u"set of TSampleOption"},
        {u"Visible", tkEnumeration, u"Boolean"}, {u"Ratio", tkFloat, u"Double"},
        {u"Price", tkFloat, u"Currency"},      {u"Big", tkInt64, u"Int64"},
        {u"Initial", tkWChar, u"WideChar"},    {u"Font", tkClass, u"TSampleFont"},
        {u"Buddy", tkClass, u"TSampleShape"},  {u"Code", tkLString, u"AnsiString"},
        {u"ShortName", tkString, u"ShortString"}, {u"Stamp", tkFloat, u"TDateTime"},
        {u"Count", tkInteger, u"Integer"},     {u"OnChange", tkMethod, u""},
        {u"Tag", tkInt64, u"Int64"},
    };
    for (const Case& c : cases) {
        PPropInfo p = GetPropInfo(shape.get(), c.name);
        // Stops before the null would be dereferenced. The message narrows the name character by
        // character, which works because the names in the table are plain ASCII.
        ASSERT_NE(p, nullptr) << std::string(c.name, c.name + std::char_traits<Char>::length(c.name));
        EXPECT_EQ(p->PropType->Kind, c.kind);
        EXPECT_EQ(p->PropType->Name, c.typeName);
    }
    EXPECT_EQ(GetObjectPropClass(GetPropInfo(shape.get(), u"Font")), TSampleFont::StaticClass());
}

// Writes through the by-name setters and, for many kinds, reads back through the object's own
// getter, so two matching mistakes in a setter and its by-name reader would not cancel out.
TEST_F(TypInfoTest, EveryKindRoundTripsByName) {
    TSampleShape* s = shape.get();
    SetStrProp(s, u"Caption", u"Hello");
    EXPECT_EQ(GetStrProp(s, u"CAPTION"), u"Hello");
    SetOrdProp(s, u"Width", -12);
    EXPECT_EQ(GetOrdProp(s, u"Width"), -12);
    // Enumeration names are matched without case and read back in their declared spelling, so
    // SATOP returns as saTop.
    SetEnumProp(s, u"Align", u"SATOP");
    EXPECT_EQ(s->GetAlign(), saTop);
    EXPECT_EQ(GetEnumProp(s, u"Align"), u"saTop");
    // The same property also takes the ordinal, and the name read back follows it.
    SetOrdProp(s, u"Align", saClient);
    EXPECT_EQ(GetEnumProp(s, u"Align"), u"saClient");
    // Reading a set accepts brackets and a space after the comma. Writing gives no spaces, and
    // gives brackets only when the last argument asks for them.
    SetSetProp(s, u"Options", u"[soBold, soItalic]");
    EXPECT_EQ(s->GetOptions(), (TSampleOptions{soBold, soItalic}));
    EXPECT_EQ(GetSetProp(s, u"Options", true), u"[soBold,soItalic]");
    EXPECT_EQ(GetSetProp(s, u"Options"), u"soBold,soItalic");
    SetSetProp(s, u"Options", u"");
    EXPECT_TRUE(s->GetOptions().Empty());
    SetOrdProp(s, u"Visible", 0);
    EXPECT_FALSE(s->GetVisible());
    EXPECT_EQ(GetEnumProp(s, u"Visible"), u"False");
    SetFloatProp(s, u"Ratio", 2.5);
    EXPECT_EQ(GetFloatProp(s, u"Ratio"), 2.5);
    SetFloatProp(s, u"Price", 12.3456);
    // Currency keeps ten-thousandths in an integer: 12.3456 times 10000 is 123456.
    EXPECT_EQ(s->GetPrice().Value, 123456);
    // Bit 40 lies beyond 32 bits, so a value cut to an Integer on the way would come back as 0.
    SetInt64Prop(s, u"Big", Int64(1) << 40);
    EXPECT_EQ(GetInt64Prop(s, u"Big"), Int64(1) << 40);
    SetOrdProp(s, u"Initial", u'Z');
    EXPECT_EQ(s->GetInitial(), u'Z');
    SetStrProp(s, u"Code", u"abc\u00e9");
    // The accented letter becomes the single byte E9 and returns as the same character, so the
    // text is converted in both directions rather than copied.
    EXPECT_EQ(s->GetCode(), "abc\xe9");
    EXPECT_EQ(GetStrProp(s, u"Code"), u"abc\u00e9");
    SetStrProp(s, u"ShortName", u"short");
    EXPECT_EQ(s->GetShortName(), u"short");
    SetOrdProp(s, u"Count", 7);
    EXPECT_EQ(s->FCount, 7);
    SetInt64Prop(s, u"Tag", -5);
    EXPECT_EQ(s->GetTag(), -5);

    // Object properties: the setter copies into the owned object.
    TSampleFont f;
    // The font lives on the stack, which is fine for a property whose setter copies; one that kept
    // the pointer would be left dangling.
    f.SetName(u"Serif");
    SetObjectProp(s, u"Font", &f);
    EXPECT_EQ(s->GetFont()->GetName(), u"Serif");
    EXPECT_EQ(GetObjectProp(s, u"Font"), s->GetFont());
    // The third argument names the class the object must have. A font is no component, so the
    // answer is null although the property holds an object.
    EXPECT_EQ(GetObjectProp(s, u"Font", TComponent::StaticClass()), nullptr);
    // Buddy keeps the pointer itself, and a circle is accepted because it descends from
    // TSampleShape.
    SetObjectProp(s, u"Buddy", circle.get());
    EXPECT_EQ(s->GetBuddy(), circle.get());
    EXPECT_THROW(SetObjectProp(s, u"Buddy", &f), EPropertyError); // not a shape
    SetObjectProp(s, u"Buddy", nullptr);
    EXPECT_EQ(s->GetBuddy(), nullptr);
}

// Runs calls that must be refused, then checks that the refused writes left the old values in
// place.
TEST_F(TypInfoTest, WrongKindsValuesAndReadOnlyRaise) {
    TSampleShape* s = shape.get();
    // Each call is wrapped in a function so that it runs inside EXPECT_THROW and not while the
    // table is being built.
    struct Case {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"string read of an integer", [&] { GetStrProp(s, u"Width"); }},
        {"ordinal read of a string", [&] { GetOrdProp(s, u"Caption"); }},
        {"float read of an object", [&] { GetFloatProp(s, u"Font"); }},
        {"read-only write", [&] { SetOrdProp(s, u"Area", 3); }},
        {"enumeration out of range", [&] { SetOrdProp(s, u"Align", 9); }},
        {"Boolean out of range", [&] { SetOrdProp(s, u"Visible", 2); }},
        {"set bit beyond the members", [&] { SetOrdProp(s, u"Options", 1 << 5); }},
        {"integer out of range", [&] { SetOrdProp(s, u"Width", Int64(1) << 40); }},
        {"event of another type", [&] {
             // The function is well formed but takes an int, whereas OnChange is a TNotifyEvent
             // taking a TObject*. The setter has to notice the difference itself, since TMethod
             // hides the type from the compiler.
             SetMethodProp(s, u"OnChange", TMethod::From(std::function<void(int)>([](int) {})));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(c.call(), EPropertyError);
    }
    // Align was offered 9 above and still has its default, so the range is checked before anything
    // is stored.
    EXPECT_EQ(s->GetAlign(), saNone);
    // Area still reads 4096, not the 3 that the read-only write tried to store.
    EXPECT_EQ(GetOrdProp(s, u"Area"), 64 * 64);
    try {
        SetEnumProp(s, u"Align", u"saLeft");
        FAIL();
    } catch (const EPropertyConvertError& e) {
        // A name that is no member raises EPropertyConvertError, and the message quotes that name.
        EXPECT_EQ(e.Message(), u"Invalid property element: saLeft");
    }
    // One unknown name is enough to reject the list, even though soBold before it is valid.
    EXPECT_THROW(SetSetProp(s, u"Options", u"[soBold,soNone]"), EPropertyConvertError);
}

// An event value comes in two forms: a plain function, with no method information behind it, and a
// published method with its instance. Only the second can be traced back to a name.
TEST_F(TypInfoTest, EventsByNameKeepThePublishedMethodTheyCall) {
    TSampleShape* s = shape.get();
    EXPECT_FALSE(GetMethodProp(s, u"OnChange").Assigned());

    // A plain function: readable back as its type.
    int calls = 0;
    SetMethodProp(s, u"OnChange", TMethod::From(TNotifyEvent([&](TObject*) { ++calls; })));
    s->OnChange(s);
    EXPECT_EQ(calls, 1);
    TMethod m = GetMethodProp(s, u"OnChange");
    EXPECT_TRUE(m.Assigned());
    // No published method stands behind a plain function, so there is nothing to report here,
    // although the value is assigned and can be called.
    EXPECT_EQ(m.Code, nullptr);
    // As must be asked for the type that was put in. The call reaches the same lambda, which
    // raises the count from 1 to 2.
    m.As<TNotifyEvent>()(s);
    EXPECT_EQ(calls, 2);

    // Bound to a published method of another object: the method and its
    // instance can be read back (as form files store them).
    PMethodInfo clicked = MethodAddress(circle.get(), u"CLICKED");
    ASSERT_NE(clicked, nullptr);
    EXPECT_EQ(MethodName(clicked), u"Clicked");
    // Replaces the lambda, and the method information is joined with the object it is to run on.
    SetMethodProp(s, u"OnChange", MakeMethod(circle.get(), clicked));
    s->OnChange(s);
    EXPECT_EQ(circle->Clicks, 1);
    m = GetMethodProp(s, u"OnChange");
    EXPECT_EQ(m.Code, clicked);
    // Code tells which method, Data on which object; a writer of form files needs both.
    EXPECT_EQ(m.Data, circle.get());
    // The same value assigns to another event of the type.
    SetMethodProp(circle.get(), u"OnChange", m);
    // The sender is null, yet the circle counts the click: the instance comes from the event's
    // Data and not from the argument.
    circle->OnChange(nullptr);
    EXPECT_EQ(circle->Clicks, 2);

    // A method of another signature does not bind to the event.
    EXPECT_THROW(SetMethodProp(s, u"OnChange", MakeMethod(circle.get(), MethodAddress(circle.get(), u"Describe"))),
                 EPropertyError);
    EXPECT_EQ(MethodAddress(circle.get(), u"Nothing"), nullptr);

    // An empty TMethod is how an event is cleared by name.
    SetMethodProp(s, u"OnChange", TMethod());
    EXPECT_FALSE(static_cast<bool>(s->OnChange));
}

// Name and Tag from TComponent lead, the shape's own follow, and Radius of the circle closes the
// list. Inserting a published property in a sample class shifts this order, so the expected list
// has to follow.
TEST_F(TypInfoTest, PropListIsInDeclarationOrderParentsFirst) {
    std::vector<String> names;
    for (PPropInfo p : GetPropList(TSampleCircle::StaticClass())) names.push_back(p->Name);
    std::vector<String> expected{u"Name",    u"Tag",    u"Caption", u"Width", u"Align",    u"Options",
                                 u"Visible", u"Ratio",  u"Price",   u"Big",   u"Initial",  u"Font",
                                 u"Buddy",   u"Hint",   u"Area",    u"Code",  u"ShortName", u"Stamp",
                                 u"Count",   u"Items",  u"Lines",  u"OnChange", u"Radius"};
    EXPECT_EQ(names, expected);
    // The redeclared Width keeps its place and carries the new default.
    PPropInfo w = GetPropInfo(circle.get(), u"Width");
    EXPECT_EQ(w->Owner, TSampleCircle::StaticClass());
    EXPECT_EQ(w->Default, 100);
    // The redeclaration belongs to the circle; the shape's own information keeps its default of
    // 64.
    EXPECT_EQ(GetPropInfo(shape.get(), u"Width")->Default, 64);
    EXPECT_FALSE(GetPropInfo(shape.get(), u"Caption")->HasDefault);

    TPropList events = GetPropList(shape.get(), tkMethods);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->Name, u"OnChange");
    // The last argument asks for order by name instead of declaration, which puts Align first and
    // Width last.
    TPropList sorted = GetPropList(shape.get(), tkProperties, true);
    EXPECT_EQ(sorted.front()->Name, u"Align");
    EXPECT_EQ(sorted.back()->Name, u"Width");
}

// Here the order is the opposite of GetPropList: the circle's own Width and Radius come before
// what it inherits.
TEST_F(TypInfoTest, ExtendedListingIncludesPublicMembersMostDerivedFirst) {
    TPropList ext = GetExtendedPropList(TSampleCircle::StaticClass());
    // Guards the indexing below: a shorter list ends the test instead of being read past its end.
    ASSERT_GE(ext.size(), 3u);
    EXPECT_EQ(ext[0]->Name, u"Width");
    EXPECT_EQ(ext[0]->Owner, TSampleCircle::StaticClass());
    EXPECT_EQ(ext[1]->Name, u"Radius");
    PPropInfo secret = GetExtendedPropInfo(circle.get(), u"secret");
    ASSERT_NE(secret, nullptr);
    // The same record type serves both lookups, so this flag is what tells a public member from a
    // published one.
    EXPECT_FALSE(secret->Published);
    SetStrProp(circle.get(), secret, u"hidden");
    EXPECT_EQ(circle->GetSecret(), u"hidden");
    // With two declarations of Width in the chain, the one nearest to the object's class is found.
    EXPECT_EQ(GetExtendedPropInfo(circle.get(), u"Width")->Owner, TSampleCircle::StaticClass());
}

// Whether a property is stored can depend on its present value: the same Hint is skipped as (none)
// and stored as x.
TEST_F(TypInfoTest, StoredRulesAndEnumNames) {
    TSampleShape* s = shape.get();
    s->SetHint(u"(none)");
    EXPECT_FALSE(IsStoredProp(s, u"Hint"));
    s->SetHint(u"x");
    EXPECT_TRUE(IsStoredProp(s, u"Hint"));
    EXPECT_FALSE(IsStoredProp(s, u"Name"));
    EXPECT_TRUE(IsStoredProp(s, u"Caption"));

    PTypeInfo align = TypeInfo<TSampleAlign>();
    // Ordinals count from 0: saNone 0, saTop 1, saBottom 2, saClient 3.
    EXPECT_EQ(GetEnumName(align, 2), u"saBottom");
    EXPECT_EQ(GetEnumName(align, 7), u"");
    EXPECT_EQ(GetEnumValue(align, u"SACLIENT"), 3);
    // An unknown name gives -1 here, whereas SetEnumProp raises for the same name. Callers of
    // GetEnumValue must check for it.
    EXPECT_EQ(GetEnumValue(align, u"saLeft"), -1);
    EXPECT_EQ(GetEnumValue(TypeInfo<bool>(), u"true"), 1);
    // A type without member names has its ordinal written as a decimal number.
    EXPECT_EQ(GetEnumName(TypeInfo<Integer>(), -42), u"-42");
    EXPECT_EQ(TypeInfo<TSampleOptions>()->CompType, align == align ? TypeInfo<TSampleOption>() : nullptr);
    EXPECT_EQ(TypeInfo<TOperation>()->EnumNames, (std::vector<String>{u"opInsert", u"opRemove"}));
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

using namespace sample;

// Provides a new table object without an owner for each test of calls by name.
class InvokeTest : public test::VelmoraTest {
protected:
    std::unique_ptr<TSampleTable> table = std::make_unique<TSampleTable>(nullptr);
};

// The braces after the method name are its argument list, and braces nested within them form one
// open-array argument. Arguments are converted to the parameter types at the call.
TEST_F(InvokeTest, VariableProtocolIsCalledByNameWithVariantsAndOpenArrays) {
    TSampleTable* t = table.get();
    table->IndexName = u"ByName";
    PMethodInfo get = MethodAddress(t, u"getvariable");
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(VarToStr(InvokeMethod(t, get, {u"IndexName"})), u"ByName");
    EXPECT_EQ(InvokeMethod(t, get, {u"indexfieldcount"}).AsInteger(), 2);
    // An unknown variable answers Empty, which differs from the Null that GetVariableWithParams2
    // gives for an unknown name below. Callers can tell the two apart.
    EXPECT_TRUE(VarIsEmpty(InvokeMethod(t, get, {u"Unknown"})));

    EXPECT_EQ(VarToStr(InvokeMethod(t, u"GetVariableWithParams2", {u"SetRange", {u"A", u"B"}, {u"Z"}})),
              u"AB..Z");
    // A ready-made vector is taken as an open array just like nested braces, and {} stands for an
    // empty one. The one start value and no end value give k1 followed by the two dots.
    std::vector<TVarRec> start{u"k1"};
    EXPECT_EQ(VarToStr(InvokeMethod(t, u"GetVariableWithParams2", {u"SETRANGE", start, {}})), u"k1..");
    EXPECT_TRUE(VarIsNull(InvokeMethod(t, u"GetVariableWithParams2", {u"Other", {}, {}})));

    EXPECT_EQ(InvokeMethodObject(t, MethodAddress(t, u"GetVariableObject"), {u"Self", Null()}), t);
    EXPECT_EQ(InvokeMethodObject(t, MethodAddress(t, u"GetVariableObject"), {u"None", Null()}), nullptr);

    // A method without a result still yields a Variant, and it is Empty.
    EXPECT_TRUE(VarIsEmpty(InvokeMethod(t, u"SetVariable", {u"IndexName", u"Second"})));
    EXPECT_EQ(t->IndexName, u"Second");

    // The third parameter is an enumeration: it accepts the member's name here and its ordinal in
    // the next call. LastCall shows saTop and saClient, so both arrived as members.
    Variant found = InvokeMethod(t, u"kxFindRecord", {u"found", u"Code", u"saTop", true});
    EXPECT_TRUE(found.AsBoolean());
    EXPECT_EQ(t->LastCall, u"found/Code/saTop/cs");
    EXPECT_FALSE(InvokeMethod(t, u"kxFindRecord", {u"x", u"Code", Integer(saClient), false}).AsBoolean());
    EXPECT_EQ(t->LastCall, u"x/Code/saClient/ci");
}

// Compares exact messages, since they are what tells a caller which argument was wrong. Positions
// in them count from 1: saLeft, third in its list, is reported as argument 3.
TEST_F(InvokeTest, BadCallsRaiseClearErrors) {
    TSampleTable* t = table.get();
    struct Case {
        const char* what;
        std::function<void()> call;
        const Char* message;
    } cases[] = {
        {"absent method", [&] { InvokeMethod(t, u"Nothing", {}); }, u"Method Nothing not found"},
        {"too few arguments", [&] { InvokeMethod(t, u"GetVariable", {}); }, u"Parameter count mismatch"},
        {"array for a string", [&] { InvokeMethod(t, u"GetVariable", {{u"a"}}); },
         u"Invalid argument 1 for method GetVariable"},
        {"value for an open array", [&] { InvokeMethod(t, u"GetVariableWithParams2", {u"SETRANGE", u"a", {}}); },
         u"Invalid argument 2 for method GetVariableWithParams2"},
        {"unknown enumeration name", [&] { InvokeMethod(t, u"kxFindRecord", {u"a", u"b", u"saLeft", true}); },
         u"Invalid argument 3 for method kxFindRecord"},
        {"var parameter", [&] { InvokeMethod(t, u"Adjust", {Variant(static_cast<TObject*>(t)), true}); },
         u"Method Adjust cannot be called by name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // A Null where a string is expected does not convert.
    EXPECT_THROW(InvokeMethod(t, u"GetVariable", {Null()}), EVariantError);
    // The instance must have the method's class.
    TSampleShape other(nullptr);
    // The method information comes from the table's class. It is refused for a shape before the
    // method could run on the wrong object.
    EXPECT_THROW(InvokeMethod(&other, MethodAddress(t, u"GetVariable"), {u"x"}), EInvalidCast);
}

// GetPropValue prefers names for enumerations, sets and Booleans. Passing false asks for the raw
// value, so saNone becomes 0.
TEST_F(InvokeTest, PropValuesConvertByKind) {
    TSampleShape s(nullptr);
    TSampleTable* t = table.get();
    EXPECT_EQ(VarToStr(GetPropValue(&s, u"Align")), u"saNone");
    EXPECT_EQ(GetPropValue(&s, u"Align", false).AsInteger(), 0);
    EXPECT_EQ(VarToStr(GetPropValue(&s, u"Visible")), u"True");
    // Even without names, a Boolean stays a Boolean variant and does not turn into a number.
    EXPECT_EQ(VarType(GetPropValue(&s, u"Visible", false)), varBoolean);
    EXPECT_EQ(VarToStr(GetPropValue(&s, u"Options")), u"soFramed");
    // Price and Stamp are both of kind tkFloat, yet each variant keeps its own type, so a currency
    // or a date is still recognizable afterwards.
    EXPECT_EQ(VarType(GetPropValue(&s, u"Price")), varCurrency);
    EXPECT_EQ(VarType(GetPropValue(&s, u"Stamp")), varDate);
    EXPECT_EQ(GetPropValue(&s, u"Font").AsObject(), s.GetFont());

    SetPropValue(&s, u"Align", u"saBottom");
    SetPropValue(&s, u"Visible", false);
    SetPropValue(&s, u"Options", u"[soBold]");
    // Text is parsed for a number property, and in the next line a number is written out for a
    // text property.
    SetPropValue(&s, u"Width", u"42");
    SetPropValue(&s, u"Caption", 12);
    SetPropValue(&s, u"Initial", u"Q");
    SetPropValue(&s, u"Price", 1.5);
    SetPropValue(&s, u"Big", Int64(1) << 35);
    EXPECT_EQ(s.GetAlign(), saBottom);
    EXPECT_FALSE(s.GetVisible());
    EXPECT_EQ(s.GetOptions(), TSampleOptions{soBold});
    EXPECT_EQ(s.GetWidth(), 42);
    EXPECT_EQ(s.GetCaption(), u"12");
    EXPECT_EQ(s.GetInitial(), u'Q');
    // Four decimals are kept as an integer, so 1.5 is held as 15000.
    EXPECT_EQ(s.GetPrice().Value, 15000);
    EXPECT_EQ(s.GetBig(), Int64(1) << 35);
    // Null has no integer meaning, so it raises and is not stored as 0.
    EXPECT_THROW(SetPropValue(&s, u"Width", Null()), EVariantError);
    EXPECT_THROW(SetPropValue(&s, u"Align", u"saNowhere"), EPropertyConvertError);

    EXPECT_EQ(PropType(t, u"Value"), tkVariant);
    SetVariantProp(t, u"Value", VarArrayOf({1, u"two"}));
    // The array counts from 0, which makes index 1 the second element.
    EXPECT_EQ(VarToStr(GetVariantProp(t, u"value")[1]), u"two");
    // For a Variant property Null is a value like others and is stored, unlike for Width above.
    SetPropValue(t, u"Value", Null());
    EXPECT_TRUE(VarIsNull(t->GetValue()));
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// The name must match the friend declaration in TSampleHolder, because the test touches the
// private FFont and FLink.
TEST_F(TypInfoTest, ExtendedInformationReachesFieldsAndUnpublishedMethods) {
    TSampleHolderChild holder(nullptr);
    // Fields, any case, the parents' too; unique and plain pointers.
    EXPECT_EQ(GetObjectField(&holder, u"ffont"), holder.FFont.get());
    EXPECT_EQ(GetObjectField(&holder, u"FLink"), nullptr);
    // Both pointers lead to objects of the fixture, which outlive this local holder.
    holder.FLink = shape.get();
    holder.FExtra = circle.get();
    EXPECT_EQ(GetObjectField(&holder, u"FLink"), shape.get());
    EXPECT_EQ(GetObjectField(&holder, u"FExtra"), circle.get());
    PFieldInfo extra = GetFieldInfo(holder.ClassType(), u"FExtra");
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->Owner, TSampleHolderChild::StaticClass());
    // The search goes from a class to its parents, so a field added by the child is unknown to the
    // parent.
    EXPECT_EQ(GetFieldInfo(TSampleHolder::StaticClass(), u"FExtra"), nullptr);
    // Absent fields and instances answer nothing.
    EXPECT_EQ(GetObjectField(&holder, u"FNothing"), nullptr);
    // A missing instance or class is answered with null, so callers need not test for it first.
    EXPECT_EQ(GetObjectField(nullptr, u"FFont"), nullptr);
    EXPECT_EQ(GetFieldInfo(nullptr, u"FFont"), nullptr);
    // Fields are not properties.
    EXPECT_EQ(GetPropInfo(&holder, u"FFont"), nullptr);

    // An unpublished method is invisible to the published lookups and
    // callable through the extended ones.
    EXPECT_EQ(MethodAddress(&holder, u"Reset"), nullptr);
    for (PMethodInfo m : GetMethodList(holder.ClassType())) EXPECT_NE(m->Name, u"Reset");
    PMethodInfo reset = GetExtendedMethodInfo(&holder, u"RESET");
    ASSERT_NE(reset, nullptr);
    // InvokeMethod does not ask whether the method is published; the method information is enough.
    InvokeMethod(&holder, reset, {});
    EXPECT_EQ(holder.Resets, 1);
    // The same pointer comes back from both lookups, so method informations can be compared by
    // address, whichever way they were found.
    EXPECT_EQ(GetExtendedMethodInfo(&holder, u"Shown"), MethodAddress(&holder, u"Shown"));
    EXPECT_EQ(GetExtendedMethodInfo(&holder, u"Nothing"), nullptr);
    EXPECT_EQ(GetExtendedMethodInfo(static_cast<TObject*>(nullptr), u"Reset"), nullptr);
}

} // namespace
} // namespace velmora

// Late-bound calls by name: the class registry, argument matching, errors
// as result codes and exceptions, reference counting.
#include "platform/automation/comobj.h"
#include "platform/automation/oleerrors.h"
#include "tests/support/fixture.h"

namespace velmora::test {
namespace {

// Calls a small automation server by member name and checks values, error codes and object
// lifetimes. The fixture registers the class factory before each test, CreateOleObject finds it by
// program identifier, and Call, Get and Set then reach the lambdas that the server's constructor
// registered. The exception type tells failures apart: EOleException for what a member itself
// raised, a plain EOleSysError for a refused call. A shared counter of live servers, set back in
// SetUp, lets the lifetime test see each release.
constexpr TCLSID CLSID_Adder{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

Integer LiveAdders = 0;

// A small server: Add(A, B, Scale) answers (A + B) * Scale (Scale 1 when not
// given); Fail(Code) raises; Total is a read/write property, Id read-only;
// Child answers another object.
class TAdder : public TAutoDispatch {
public:
    TAdder() : TAutoDispatch(u"Test.Adder") {
        ++LiveAdders;
        // Only Scale has a written default. A and B read as 0 when missing, so a call with just
        // Scale 7 gives (0 + 0) * 7 = 0.
        DefineMethod(u"Add", {u"A", u"B", u"Scale"}, [](const TDispArgs& Args) {
            return OleVariant((Args.AsInteger(0) + Args.AsInteger(1)) * Args.AsInteger(2, 1));
        });
        // Both paths throw, so without the written return type the lambda's result would be
        // deduced as void.
        DefineMethod(u"Fail", {u"Code"}, [](const TDispArgs& Args) -> OleVariant {
            // A given Code travels in an EOleSysError; without one the exception carries no code
            // and the caller gets E_FAIL.
            if (Args.Has(0))
                throw EOleSysError(u"Refused by the adder", HRESULT(Args.AsInteger(0)));
            throw EInvalidOperation(u"Plain failure");
        });
        // Both accessors capture this, so they must not outlive the adder whose FTotal they use.
        DefineProperty(
            u"Total", [this] { return OleVariant(FTotal); },
            [this](const OleVariant& V) { FTotal = V.AsVariant().AsInteger(); });
        // Without a setter the property is read-only, and writing it answers
        // DISP_E_MEMBERNOTFOUND.
        DefineProperty(u"Id", [] { return OleVariant(String(u"adder")); });
        // Each read makes a new adder with its own FTotal. The returned variant holds the
        // reference, so the parent does not keep the child alive.
        DefineProperty(u"Child", [] { return OleVariant(TComPtr<IDispatch>(new TAdder)); });
    }
    ~TAdder() override { --LiveAdders; }

private:
    Integer FTotal = 0;
};

class AutomationTest : public VelmoraTest {
protected:
    // Registers anew for each test, because the registry test removes this class and then puts a
    // failing factory under the same identifier.
    void SetUp() override {
        VelmoraTest::SetUp();
        LiveAdders = 0;
        RegisterComClass({CLSID_Adder, u"Test.Adder", u"Test Adder Object", u"Adder",
                          [] { return TComPtr<IUnknown>(static_cast<IDispatch*>(new TAdder)); }});
    }
};

TEST_F(AutomationTest, ArgumentsReachTheMethodByPositionAndByName) {
    OleVariant Adder = CreateOleObject(u"test.adder"); // program identifiers ignore case
    struct Case {
        const char* Label;
        std::vector<OleVariant> Args;
        std::vector<TNamedArg> Named;
        Integer Expected;
    };
    // Positional values fill the parameters from the left, and named ones follow in any order and
    // letter case. In "mixed", A is 2 by position and B is 1 and Scale 3 by name: (2 + 1) * 3 = 9.
    const Case Cases[] = {
        {"positional", {2, 3}, {}, 5},
        {"all positional", {2, 3, 10}, {}, 50},
        {"named only", {}, {{u"b", 4}, {u"A", 1}}, 5},
        {"mixed", {2}, {{u"Scale", 3}, {u"B", 1}}, 9},
        {"missing ones are not passed", {}, {{u"Scale", 7}}, 0},
        {"strings convert", {String(u"20"), 1}, {}, 21},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Label);
        EXPECT_EQ(Adder.Call(u"ADD", C.Args, C.Named).AsVariant().AsInteger(), C.Expected);
    }
}

TEST_F(AutomationTest, PropertiesReadWriteAndAnswerObjects) {
    OleVariant Adder = CreateOleObject(u"Test.Adder");
    Adder.Set(u"Total", 42);
    EXPECT_EQ(Adder.Get(u"total").AsVariant().AsInteger(), 42);
    // A property read through a call, as late binding does.
    EXPECT_EQ(Adder.Call(u"Id").AsVariant().AsString(), u"adder");
    OleVariant Child = Adder.Get(u"Child");
    ASSERT_TRUE(Child.IsDispatch());
    EXPECT_EQ(Child.Call(u"Add", {1, 1}).AsVariant().AsInteger(), 2);
    // An object reference has no plain value to convert to, and in the next line a number has no
    // members to call.
    EXPECT_THROW(Child.AsVariant(), EVariantError);
    EXPECT_THROW(OleVariant(5).Call(u"Add"), EVariantError);
}

TEST_F(AutomationTest, FailuresComeBackWithTheirCodes) {
    OleVariant Adder = CreateOleObject(u"Test.Adder");
    struct Case {
        const char* Label;
        std::function<void()> Call;
        HRESULT Code;
    };
    // In "a parameter twice" the position already fills A before the name does so again. In "wrong
    // kind of argument" the conversion fails inside Add's own lambda, yet it must come back as a
    // result code.
    const Case Cases[] = {
        {"unknown member", [&] { Adder.Call(u"Subtract", {1}); }, DISP_E_UNKNOWNNAME},
        {"too many arguments", [&] { Adder.Call(u"Add", {1, 2, 3, 4}); }, DISP_E_BADPARAMCOUNT},
        {"unknown parameter name", [&] { Adder.Call(u"Add", {}, {{u"C", 1}}); }, DISP_E_PARAMNOTFOUND},
        {"a parameter twice", [&] { Adder.Call(u"Add", {1}, {{u"A", 1}}); }, E_INVALIDARG},
        {"wrong kind of argument", [&] { Adder.Call(u"Add", {String(u"two"), 1}); }, DISP_E_TYPEMISMATCH},
        {"writing a read-only property", [&] { Adder.Set(u"Id", String(u"x")); }, DISP_E_MEMBERNOTFOUND},
        {"reading a method as a property", [&] { Adder.Get(u"Add"); }, DISP_E_MEMBERNOTFOUND},
        {"arguments to a property", [&] { Adder.Get(u"Total", {1}); }, DISP_E_BADPARAMCOUNT},
        {"unknown program identifier", [] { CreateOleObject(u"No.Such"); }, CO_E_CLASSSTRING},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Label);
        // EOleException is a kind of EOleSysError, so its handler has to come first or the second
        // would take both.
        try {
            C.Call();
            ADD_FAILURE() << "no exception";
        } catch (const EOleException&) {
            ADD_FAILURE() << "a result code, not the object's exception";
        } catch (const EOleSysError& E) {
            EXPECT_EQ(E.ErrorCode, C.Code);
            EXPECT_FALSE(E.Message().empty());
        }
    }
}

TEST_F(AutomationTest, ExceptionsInsideAMemberReachTheCallerWithSourceAndText) {
    OleVariant Adder = CreateOleObject(u"Test.Adder");
    try {
        // The code has its top bit set, so it is cast to Integer to travel as an argument; the
        // member casts it back to HRESULT with the same bits.
        Adder.Call(u"Fail", {Integer(0x800A0042)});
        FAIL();
    } catch (const EOleException& E) {
        EXPECT_EQ(E.ErrorCode, HRESULT(0x800A0042));
        EXPECT_EQ(E.Message(), u"Refused by the adder");
        EXPECT_EQ(E.Source, u"Test.Adder");
    }
    try {
        Adder.Call(u"Fail");
        FAIL();
    } catch (const EOleException& E) {
        EXPECT_EQ(E.ErrorCode, E_FAIL);
        EXPECT_EQ(E.Message(), u"Plain failure");
    }
    // The object still answers afterwards.
    EXPECT_EQ(Adder.Call(u"Add", {1, 2}).AsVariant().AsInteger(), 3);
}

TEST_F(AutomationTest, ObjectsLiveExactlyAsLongAsTheirReferences) {
    {
        OleVariant Adder = CreateOleObject(u"Test.Adder");
        OleVariant Child = Adder.Get(u"Child");
        EXPECT_EQ(LiveAdders, 2);
        // Drops the only reference to the parent. The child has its own in the other variant, so
        // the count goes from 2 to 1.
        Adder = OleVariant();
        EXPECT_EQ(LiveAdders, 1);
        void* Unknown = nullptr;
        ASSERT_EQ(Child.AsDispatch()->QueryInterface(IID_IUnknown, &Unknown), S_OK);
        // QueryInterface hands out a counted reference. Without this Release the child would
        // outlive the block and the final count would be 1.
        static_cast<IUnknown*>(Unknown)->Release();
        // Starts as a non-null value that is never dereferenced, so the null afterwards proves
        // that the failed query cleared it.
        void* Other = reinterpret_cast<void*>(1);
        EXPECT_EQ(Child.AsDispatch()->QueryInterface(TIID{9, 9, 9, {}}, &Other), E_NOINTERFACE);
        EXPECT_EQ(Other, nullptr);
    }
    EXPECT_EQ(LiveAdders, 0);
}

TEST_F(AutomationTest, TheRegistryAnswersNamesAndCodes) {
    TCLSID Id;
    ASSERT_EQ(CLSIDFromProgID(u"Test.Adder", Id), S_OK);
    EXPECT_EQ(Id, CLSID_Adder);
    String S;
    EXPECT_EQ(OleRegGetUserType(CLSID_Adder, USERCLASSTYPE_FULL, S), S_OK);
    EXPECT_EQ(S, u"Test Adder Object");
    EXPECT_EQ(OleRegGetUserType(CLSID_Adder, USERCLASSTYPE_SHORT, S), S_OK);
    EXPECT_EQ(S, u"Adder");
    void* P = nullptr;
    EXPECT_EQ(CoCreateInstance(TCLSID{1, 2, 3, {}}, IID_IDispatch, &P), REGDB_E_CLASSNOTREG);
    UnregisterComClass(CLSID_Adder);
    EXPECT_EQ(CLSIDFromProgID(u"Test.Adder", Id), CO_E_CLASSSTRING);
    // An entry with no factory is refused when it is registered, not later when an object is asked
    // for.
    EXPECT_THROW(RegisterComClass({CLSID_Adder, u"", u"", u"", nullptr}), EOleError);
    // A factory that fails gives E_FAIL, not its exception.
    RegisterComClass({CLSID_Adder, u"Test.Broken", u"", u"",
                      []() -> TComPtr<IUnknown> { throw EInvalidOperation(u"cannot start"); }});
    EXPECT_EQ(CoCreateInstance(CLSID_Adder, IID_IDispatch, &P), E_FAIL);
    // The first three fields are padded with zeros to 8, 4 and 4 hex digits. The eight bytes
    // follow as two and six, so 3 and 4 give 0304.
    EXPECT_EQ(GUIDToString(CLSID_Adder), u"{12345678-0001-0002-0304-05060708090A}");
}

} // namespace
} // namespace velmora::test

/*
 * Exercises helpers that work on any object by the name of its class, property, event or method
 * instead of by its compile-time type. The test classes publish members through registration
 * blocks, and the helpers are then called on an object that has the member, on one that lacks it
 * and often on nil. Most of the expectations are tables of cases run in a loop, where some rows
 * depend on what earlier rows wrote. TkxTestTable keeps a log of the calls it receives, so tests
 * can compare names, arguments and order. Two pieces of state reach beyond single objects:
 * VLUseOldGetIndexDefs, which the fixture resets, and the message queue, which the Escape tests
 * fill and drain.
 */
#include "foundation/kxcommon.h"

#include "platform/classes/publishing.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/wincontrol.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datalink.h"
#include "platform/data/fielddefs.h"
#include "platform/data/params.h"
#include "platform/data/standins.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/list.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/focus.h"
#include "platform/windows/input.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/queue.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"
#include "tests/support/windowtest.h"

#include <functional>
#include <memory>

namespace velmora {
namespace {

using test::VelmoraTest;

// The order gives the ordinals: tbsNone is 0 and reads as no border, tbsSingle is 1 and reads as a
// border.
VELMORA_ENUM(TTestBorderStyle, tbsNone, tbsSingle);
// tctProc has ordinal 2, which is the number the kxGetCommandType case expects.
VELMORA_ENUM(TTestCommandType, tctText, tctTable, tctProc);
using TTestCalcColorsEvent = std::function<void(TObject* Sender, Integer Row)>;

// A control-like component publishing what the by-name readers look for,
// each away from the reader's default.
class TTestEditBox : public TComponent {
    VELMORA_CLASS_PUBLISHED(TTestEditBox, TComponent)
public:
    // The lists are created here, so their getters never return null. An owner, when given, frees
    // the box, which is why several tests create it with new and do not delete it.
    explicit TTestEditBox(TComponent* AOwner)
        : TComponent(AOwner), FPictureMasks(std::make_unique<TStringList>()),
          FRegexMasks(std::make_unique<TStringList>()), FControlType(std::make_unique<TStringList>()),
          FParams(std::make_unique<TParams>(this)) {}

    TStrings* GetPictureMasks() const { return FPictureMasks.get(); }
    // Assign copies the lines into the box's own list, so the caller keeps ownership of the list
    // it passes.
    void SetPictureMasks(TStrings* v) { FPictureMasks->Assign(v); }
    TStrings* GetRegexMasks() const { return FRegexMasks.get(); }
    TStrings* GetControlType() const { return FControlType.get(); }
    TParams* GetParams() const { return FParams.get(); }

    // These pointers are borrowed: the box never frees what they refer to, and a test must keep
    // the targets alive while it uses them.
    TDataSource* FDataSource = nullptr;
    TDataSet* FDataSet = nullptr;
    TDataSource* FMasterSource = nullptr;
    TComponent* FConnection = nullptr;
    TComponent* FDataBase = nullptr;
    TStrings* FOther = nullptr; // an object property of another class than the reader wants
    // This and the next field are False because their readers answer True when the property is
    // absent. A True here could not be told from the default.
    Boolean FControlInfoInDataset = false;
    Boolean FPictureMaskFromDataSet = false;
    // For this flag the default answer is False, so the published value is True for the same
    // reason.
    Boolean FReadOnly = true;
    Boolean FWantReturns = true;
    Boolean FParamCheck = true;
    Boolean FRequestLive = false;
    Boolean FPictureMaskAutoFill = true;
    Boolean FEditCalculated = true;
    Boolean FValidateWithMask = true;
    Boolean FTransparent = true;
    // A non-zero ordinal, so that kxGetBorder has to answer True while an object without the
    // property gives False.
    TTestBorderStyle FBorderStyle = tbsSingle;
    TTestCommandType FCommandType = tctProc;
    Integer FCursorLocation = 3;
    Integer FMaxRecords = 0;
    Integer FCount = 7;
    String FDatabaseName = u"DBDEMOS";
    String FConnectionString = u"Provider=X";
    String FTableName = u"customer.db";
    String FSessionName = u"Default";
    String FPictureMask = u"###";
    // This field and FWideName have the same C++ type. Only the type given at registration makes
    // the string writer treat them differently.
    String FShortName = u"short";
    String FWideName = u"wide";
    AnsiString FCode = "code";
    String FDataField = u"Name";
    TkxOnFilterOptions FOnFilterOptions{ofoShowHourGlass};
    TkxInvalidValueEvent OnInvalidValue;
    TkxPerformSearchEvent OnPerformCustomSearch;
    TTestCalcColorsEvent OnCalcCellColors;

private:
    std::unique_ptr<TStringList> FPictureMasks;
    std::unique_ptr<TStringList> FRegexMasks;
    std::unique_ptr<TStringList> FControlType;
    std::unique_ptr<TParams> FParams;
};

// Connects the names that the helpers look up with the members that hold the values. A name that
// is changed here makes the matching reader fall back to its default without any compile error.
VELMORA_PUBLISHED(TTestEditBox) {
    using Self = TTestEditBox;
    r.Property(u"PictureMasks", &Self::GetPictureMasks, &Self::SetPictureMasks);
    // Registered with a getter alone, unlike PictureMasks, so the list can be read by name and
    // changed through its own methods, but no setter is offered.
    r.Property(u"RegexMasks", &Self::GetRegexMasks);
    r.Property(u"ControlType", &Self::GetControlType);
    // LookupFields shares the ControlType list, and LookupLinks below shares the RegexMasks list.
    // The reader cases therefore expect those same two pointers again.
    r.Property(u"LookupFields", &Self::GetControlType);
    r.Property(u"LookupLinks", &Self::GetRegexMasks);
    r.Property(u"Params", &Self::GetParams);
    r.Property(u"DataSource", &Self::FDataSource);
    r.Property(u"DataSet", &Self::FDataSet);
    r.Property(u"MasterSource", &Self::FMasterSource);
    r.Property(u"Connection", &Self::FConnection);
    r.Property(u"DataBase", &Self::FDataBase);
    r.Property(u"Other", &Self::FOther);
    r.Property(u"ControlInfoInDataset", &Self::FControlInfoInDataset);
    r.Property(u"PictureMaskFromDataSet", &Self::FPictureMaskFromDataSet);
    r.Property(u"ReadOnly", &Self::FReadOnly);
    r.Property(u"WantReturns", &Self::FWantReturns);
    r.Property(u"ParamCheck", &Self::FParamCheck);
    r.Property(u"RequestLive", &Self::FRequestLive);
    r.Property(u"PictureMaskAutoFill", &Self::FPictureMaskAutoFill);
    r.Property(u"EditCalculated", &Self::FEditCalculated);
    r.Property(u"ValidateWithMask", &Self::FValidateWithMask);
    r.Property(u"Transparent", &Self::FTransparent);
    r.Property(u"BorderStyle", &Self::FBorderStyle);
    r.Property(u"CommandType", &Self::FCommandType);
    r.Property(u"CursorLocation", &Self::FCursorLocation);
    r.Property(u"MaxRecords", &Self::FMaxRecords);
    r.Property(u"Count", &Self::FCount);
    r.Property(u"DatabaseName", &Self::FDatabaseName);
    r.Property(u"ConnectionString", &Self::FConnectionString);
    r.Property(u"TableName", &Self::FTableName);
    r.Property(u"SessionName", &Self::FSessionName);
    r.Property(u"PictureMask", &Self::FPictureMask);
    // The type is overridden because a String member would otherwise count as a long string. With
    // the short string type, kxSetString has to refuse it.
    r.Property(u"ShortName", &Self::FShortName).Type(TypeInfoShortString());
    r.Property(u"WideName", &Self::FWideName).Type(TypeInfoWideString());
    // An AnsiString member, which lets the write test cover a narrow long string next to the wide
    // ones.
    r.Property(u"Code", &Self::FCode);
    r.Property(u"DataField", &Self::FDataField);
    r.Property(u"OnFilterOptions", &Self::FOnFilterOptions);
    // Events are registered separately from properties and are fetched by readers that return
    // something callable.
    r.Event(u"OnInvalidValue", &Self::OnInvalidValue);
    r.Event(u"OnPerformCustomSearch", &Self::OnPerformCustomSearch);
    r.Event(u"OnCalcCellColors", &Self::OnCalcCellColors);
}

// A descendant that also publishes AlwaysTransparent.
class TTestPanel : public TTestEditBox {
    VELMORA_CLASS_PUBLISHED(TTestPanel, TTestEditBox)
public:
    using TTestEditBox::TTestEditBox;
    // Starts False, the opposite of the inherited FTransparent, so the two flags disagree from the
    // beginning.
    Boolean FAlwaysTransparent = false;
};

VELMORA_PUBLISHED(TTestPanel) { r.Property(u"AlwaysTransparent", &TTestPanel::FAlwaysTransparent); }

// A dataset answering the variable protocol, as the pack's tables do: names
// compared after ASCII upper-casing; what it does not know changes nothing.
class TkxTestTable : public TClientDataSet {
    VELMORA_CLASS_PUBLISHED(TkxTestTable, TClientDataSet)
public:
    using TClientDataSet::TClientDataSet;

    // Answers by upper-cased name. An unknown name gives an unassigned Variant, which differs from
    // the Null that the kxGetVariable helper returns when an object has no such method, so callers
    // can tell the two situations apart.
    Variant GetVariable(const String& VariableName) {
        // The log entry comes first and keeps the name as it was passed, so calls that fail or are
        // not understood are recorded too.
        Log.push_back(u"GetVariable(" + VariableName + u")");
        const String name = UpperCase(VariableName);
        if (name == u"INDEXNAME") return IndexName;
        if (name == u"ISSQLBASED") return true;
        // Gives the tests a dataset that raises from inside a call made by name.
        if (name == u"FAIL") throw EDatabaseError(u"cannot answer");
        return Variant();
    }
    Variant GetVariableWithParams(const String& VariableName, const Variant& Params) {
        // The parameter is turned into text without a check, so callers are expected to pass
        // something that has a text form.
        Log.push_back(u"GetVariableWithParams(" + VariableName + u", " + Params.AsString() + u")");
        if (UpperCase(VariableName) == u"GETDBPICTURE") return String(u"picture of " + Params.AsString());
        return Variant();
    }
    // Records both value lists on one line with a bar between them. For start values A and end
    // values M the entry ends in "A | M)".
    Variant GetVariableWithParams2(const String& VariableName, TOpenArray StartValues, TOpenArray EndValues) {
        String s = u"GetVariableWithParams2(" + VariableName;
        // Start values follow a comma and end values follow a space, so with Smith and John and no
        // end values the text is "Smith, John |".
        for (const TVarRec& v : StartValues) s += u", " + v.VString();
        s += u" |";
        for (const TVarRec& v : EndValues) s += u" " + v.VString();
        Log.push_back(s + u")");
        if (UpperCase(VariableName) == u"KXFINDKEY") return true;
        // Unknown names give Null here and an unassigned Variant in the two methods above. The
        // protocol test checks both kinds, so they must stay distinct.
        return Null();
    }
    TObject* GetVariableObject(const String& VariableName, const Variant& Param) {
        // Null is written out as a word before any conversion to text is tried, which keeps it
        // visible in the log.
        Log.push_back(u"GetVariableObject(" + VariableName + u", " + (VarIsNull(Param) ? u"Null" : Param.AsString()) +
                      u")");
        // The address points into this table, so it is valid only while the table lives and the
        // caller must not free it.
        if (UpperCase(VariableName) == u"LOOKUPTABLES") return &LookupTables;
        return nullptr;
    }
    void SetVariable(const String& VariableName, const Variant& value) {
        // An unassigned value is logged by name, since as plain text it could not be told from an
        // empty string.
        Log.push_back(u"SetVariable(" + VariableName + u", " + (VarIsEmpty(value) ? u"Unassigned" : value.AsString()) +
                      u")");
        // Only the index name is stored. Other names leave a log entry and change nothing.
        if (UpperCase(VariableName) == u"INDEXNAME") IndexName = value.AsString();
    }
    void SetVariableObject(const String& VariableName, TObject* Value) {
        // A null object is accepted and logged as nil, so ClassName is never called on a null
        // pointer.
        Log.push_back(u"SetVariableObject(" + VariableName + u", " + (Value ? Value->ClassName() : u"nil") + u")");
    }
    bool kxFindRecord(const String& KeyValue, const String& LookupField, TkxLocateMatchType MatchType,
                      bool CaseSensitive) {
        // The match type is logged by its enum name and the flag as T or F, which shows that both
        // arguments arrived unchanged through the call by name.
        Log.push_back(u"kxFindRecord(" + KeyValue + u", " + LookupField + u", " + GetEnumName(TypeInfo<TkxLocateMatchType>(), MatchType) +
                      u", " + (CaseSensitive ? u"T" : u"F") + u")");
        // The key value alone decides the result. The other arguments matter only for the log.
        return KeyValue == u"found";
    }

    String IndexName = u"ByName";
    TList LookupTables;
    std::vector<String> Log;
};

// The helpers find these methods by the registered text, so the C++ member names alone would not
// be enough.
VELMORA_PUBLISHED(TkxTestTable) {
    using Self = TkxTestTable;
    r.Method(u"GetVariable", &Self::GetVariable);
    r.Method(u"GetVariableWithParams", &Self::GetVariableWithParams);
    r.Method(u"GetVariableWithParams2", &Self::GetVariableWithParams2);
    r.Method(u"GetVariableObject", &Self::GetVariableObject);
    r.Method(u"SetVariable", &Self::SetVariable);
    r.Method(u"SetVariableObject", &Self::SetVariableObject);
    r.Method(u"kxFindRecord", &Self::kxFindRecord);
}

// A dataset whose IndexDefs is public, not published.
class TTestPublicDefs : public TComponent {
    VELMORA_CLASS_PUBLISHED(TTestPublicDefs, TComponent)
public:
    explicit TTestPublicDefs(TComponent* AOwner) : TComponent(AOwner), FIndexDefs(std::make_unique<TIndexDefs>(nullptr)) {}
    TIndexDefs* GetIndexDefs() const { return FIndexDefs.get(); }

private:
    std::unique_ptr<TIndexDefs> FIndexDefs;
};

// Marking the property as public keeps it out of the published ones. It can then be found only by
// a lookup that also lists public members.
VELMORA_PUBLISHED(TTestPublicDefs) { r.Property(u"IndexDefs", &TTestPublicDefs::GetIndexDefs).Public(); }

// IndexDefs published, but holding something else.
class TTestOtherDefs : public TComponent {
    VELMORA_CLASS_PUBLISHED(TTestOtherDefs, TComponent)
public:
    using TComponent::TComponent;
    // Stays null in the tests. What matters is the declared class, which is not an index
    // definition collection.
    TStrings* FIndexDefs = nullptr;
};

VELMORA_PUBLISHED(TTestOtherDefs) { r.Property(u"IndexDefs", &TTestOtherDefs::FIndexDefs); }

class KxByNameTest : public VelmoraTest {
protected:
    void TearDown() override {
        // The switch is global, so it is put back after each test, even one that stopped early,
        // and a later test starts with the newer lookup.
        VLUseOldGetIndexDefs = false;
        VelmoraTest::TearDown();
    }
};

// ---- class tests

TEST_F(KxByNameTest, ClassTestsFollowTheParentChainInAnyCase) {
    // The two tables come from different branches below TDataSet, so a name from one branch has to
    // fail on the other.
    TkxTestTable table(nullptr);
    TADOTable ado(nullptr);
    struct Case {
        const TObject* object;
        const char16_t* name;
        bool is;
    };
    // The rows cover the class itself, its ancestors up to TObject, changed letter case, a class
    // from another branch, a name one letter short, an empty name and a null object. The short
    // name shows that a prefix is not enough.
    const Case cases[] = {
        {&table, u"TkxTestTable", true},
        {&table, u"tkxtesttable", true},
        {&table, u"TClientDataSet", true},
        {&table, u"TCustomClientDataSet", true},
        {&table, u"TDataSet", true},
        {&table, u"TComponent", true},
        {&table, u"TObject", true},
        {&table, u"TADOTable", false},
        {&table, u"TkxTestTabl", false},
        {&table, u"", false},
        {&ado, u"tcustomadodataset", true},
        {&ado, u"TADODataSet", false},
        {nullptr, u"TObject", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.name));
        EXPECT_EQ(kxIsClass(c.object, c.name), c.is);
        if (c.object) {
            // The overload taking a class must agree with the one taking an object. The null row
            // is skipped here because there is no object to ask for its class.
            EXPECT_EQ(kxIsClass(c.object->ClassType(), c.name), c.is);
        }
    }
    // The cast selects the class overload, since a bare null pointer could match either one.
    EXPECT_FALSE(kxIsClass(static_cast<TClass>(nullptr), u"TObject"));
}

// ---- theme tests

// A windowed control publishing DisableThemes.
class TThemeBox : public TWinControl {
    VELMORA_CLASS_PUBLISHED(TThemeBox, TWinControl)
public:
    // The flag is set at construction, so a box has its value before it is placed under a parent.
    TThemeBox(TComponent* AOwner, Boolean Disable) : TWinControl(AOwner), FDisableThemes(Disable) {}
    Boolean FDisableThemes = false;
};

VELMORA_PUBLISHED(TThemeBox) { r.Property(u"DisableThemes", &TThemeBox::FDisableThemes); }

// Stands in for the pack's controller, by name.
class TkxController : public TComponent {
    VELMORA_CLASS_PUBLISHED(TkxController, TComponent)
public:
    using TComponent::TComponent;
    // True on purpose: the controller's class name has to outweigh this value in one helper while
    // the other still obeys it.
    Boolean FDisableThemes = true;
};

VELMORA_PUBLISHED(TkxController) { r.Property(u"DisableThemes", &TkxController::FDisableThemes); }

// The search for DisableThemes looks at the control, then its parent, then its grandparent, and
// stops at the first one that has the property. A False found early therefore hides a True further
// up.
TEST_F(KxByNameTest, ThemesFollowTheNearestDisableThemesUpToTheGrandparent) {
    TComponent owner(nullptr);
    // The owner frees the controls, while the parent forms the chain that the search climbs. The
    // two links are independent, so all controls can share one owner.
    auto plain = [&](TWinControl* Parent) {
        auto* c = new TWinControl(&owner);
        c->SetParent(Parent);
        return c;
    };
    auto box = [&](TWinControl* Parent, Boolean Disable) {
        auto* c = new TThemeBox(&owner, Disable);
        c->SetParent(Parent);
        return c;
    };
    // The chain is disabling, child, grandchild, greatGrandchild. The True at the top reaches
    // grandchild, which is two steps away, but not greatGrandchild, which is three steps away.
    TThemeBox* disabling = box(nullptr, true);
    TWinControl* child = plain(disabling);
    TWinControl* grandchild = plain(child);
    TWinControl* greatGrandchild = plain(grandchild);
    TThemeBox* ownFalse = box(child, false); // its grandparent sets it, it clears it
    TThemeBox* ownTrue = box(nullptr, true);
    TThemeBox* parentFalse = box(disabling, false);
    TWinControl* underParentFalse = plain(parentFalse);
    TWinControl* orphan = plain(nullptr);
    TComponent component(nullptr);

    // The themes member is the answer when theming is available. The loops below combine it with
    // the current state of the application.
    struct Case {
        const char* name;
        TComponent* control;
        bool themes;
    };
    const Case cases[] = {
        {"the control's own True", ownTrue, false},
        {"the parent's True", child, false},
        {"the grandparent's True", grandchild, false},
        {"beyond the grandparent", greatGrandchild, true},
        {"its own False before the grandparent's True", ownFalse, true},
        {"the parent's False before the grandparent's True", underParentFalse, true},
        {"no property anywhere", orphan, true},
        {"a component without parents", &component, true},
        {"nil", nullptr, true},
    };
    for (Boolean themed : {true, false}) {
        // Set before the inner loop so that every case is asked in both states.
        SetAppThemed(themed);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (themed ? " themed" : " not themed"));
            // Without enabled style services nothing paints with themes.
            EXPECT_EQ(kxUseThemes(c.control), c.themes && themed);
            // No custom style is active yet, so this answer is False for all cases, whatever their
            // DisableThemes says.
            EXPECT_FALSE(kxIsCustomStyle(c.control));
        }
    }

    // The loop above ended with SetAppThemed(false), so every True that follows comes from the
    // custom style and not from system theming.
    TStyleManager::SetStyle(u"Velmora Slate");
    TkxController controller(nullptr);
    EXPECT_TRUE(kxIsCustomStyle(&controller)); // its DisableThemes is not asked
    // The same object gets opposite answers: the custom style counts for it, but its DisableThemes
    // still turns theme painting off.
    EXPECT_FALSE(kxUseThemes(&controller));
    EXPECT_TRUE(kxIsCustomStyle(nullptr));
    // For these controls both helpers follow DisableThemes, unlike for the controller above.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " custom style");
        EXPECT_EQ(kxUseThemes(c.control), c.themes);
        EXPECT_EQ(kxIsCustomStyle(c.control), c.themes);
    }
}

// ---- properties by name

TEST_F(KxByNameTest, ReadersAnswerThePropertyOrTheirDefault) {
    TComponent owner(nullptr);
    // The objects are created on the heap under one owner on the stack, which frees them when the
    // test ends.
    auto* box = new TTestEditBox(&owner);
    auto* source = new TDataSource(&owner);
    auto* table = new TkxTestTable(&owner);
    auto* connection = new TComponent(&owner);
    // The links are set before the cases run, so that each object reader has a non-null answer
    // that differs from its default.
    box->FDataSource = source;
    box->FDataSet = table;
    box->FMasterSource = source;
    box->FConnection = connection;
    box->FDataBase = connection;
    // Lacks the properties that the readers look for, so it shows the default of each one.
    auto* bare = new TComponent(&owner);

    using TRead = std::function<Variant(TObject*)>;
    // Wrapping pointers in a Variant lets objects, numbers, flags and strings share one table and
    // one comparison.
    auto obj = [](TObject* o) { return Variant(o); };
    struct Case {
        const char* name;
        TRead read;
        Variant published;
        Variant absent;
    };
    // Some rows show a conversion. The name count finds the property Count and gives 7, an ordinal
    // read of a string gives 0, tctProc becomes 2 and tbsSingle becomes True. The box has no
    // AlwaysTransparent, so that reader answers from Transparent. Two readers default to True, and
    // their rows expect False from the box.
    const Case cases[] = {
        {"kxGetPictureMasks", [&](TObject* o) { return obj(kxGetPictureMasks(o)); }, obj(box->GetPictureMasks()),
         obj(nullptr)},
        {"kxGetRegexMasks", [&](TObject* o) { return obj(kxGetRegexMasks(o)); }, obj(box->GetRegexMasks()),
         obj(nullptr)},
        {"kxGetControlType", [&](TObject* o) { return obj(kxGetControlType(o)); }, obj(box->GetControlType()),
         obj(nullptr)},
        {"kxGetLookupFields", [&](TObject* o) { return obj(kxGetLookupFields(o)); }, obj(box->GetControlType()),
         obj(nullptr)},
        {"kxGetLookupLinks", [&](TObject* o) { return obj(kxGetLookupLinks(o)); }, obj(box->GetRegexMasks()),
         obj(nullptr)},
        {"kxGetStrings(Other)", [&](TObject* o) { return obj(kxGetStrings(o, u"DataSource")); }, obj(nullptr),
         obj(nullptr)}, // an object of another class is no list
        {"kxGetControlDataSource", [&](TObject* o) { return obj(kxGetControlDataSource(o)); }, obj(source),
         obj(nullptr)},
        {"kxGetDataSource", [&](TObject* o) { return obj(kxGetDataSource(o)); }, obj(source), obj(nullptr)},
        {"kxGetDataSet", [&](TObject* o) { return obj(kxGetDataSet(o)); }, obj(table), obj(nullptr)},
        {"kxGetControlMasterSource", [&](TObject* o) { return obj(kxGetControlMasterSource(o)); }, obj(source),
         obj(nullptr)},
        {"kxGetConnection", [&](TObject* o) { return obj(kxGetConnection(o)); }, obj(connection), obj(nullptr)},
        {"kxGetIBDatabase", [&](TObject* o) { return obj(kxGetIBDatabase(o)); }, obj(connection), obj(nullptr)},
        {"kxGetParamsProp", [&](TObject* o) { return obj(kxGetParamsProp(o)); }, obj(box->GetParams()),
         obj(nullptr)},
        {"kxGetOrdProp(Count)", [&](TObject* o) { return Variant(kxGetOrdProp(o, u"count")); }, Variant(7),
         Variant(0)},
        {"kxGetOrdProp(string)", [&](TObject* o) { return Variant(kxGetOrdProp(o, u"TableName")); }, Variant(0),
         Variant(0)},
        {"kxGetCommandType", [&](TObject* o) { return Variant(kxGetCommandType(o)); }, Variant(2), Variant(0)},
        {"kxGetDatabaseCursorType", [&](TObject* o) { return Variant(kxGetDatabaseCursorType(o)); }, Variant(3),
         Variant(0)},
        {"kxGetValidateWithMask", [&](TObject* o) { return Variant(kxGetValidateWithMask(o)); }, Variant(true),
         Variant(false)},
        {"kxGetControlInfoInDataSet", [&](TObject* o) { return Variant(kxGetControlInfoInDataSet(o)); },
         Variant(false), Variant(true)},
        {"kxGetPictureMaskFromDataSet", [&](TObject* o) { return Variant(kxGetPictureMaskFromDataSet(o)); },
         Variant(false), Variant(true)},
        {"kxGetReadOnly", [&](TObject* o) { return Variant(kxGetReadOnly(o)); }, Variant(true), Variant(false)},
        {"kxGetBorder", [&](TObject* o) { return Variant(kxGetBorder(o)); }, Variant(true), Variant(false)},
        {"kxGetWantReturns", [&](TObject* o) { return Variant(kxGetWantReturns(o)); }, Variant(true),
         Variant(false)},
        {"kxGetParamCheck", [&](TObject* o) { return Variant(kxGetParamCheck(o)); }, Variant(true), Variant(false)},
        {"kxGetControlAutoFill", [&](TObject* o) { return Variant(kxGetControlAutoFill(o)); }, Variant(true),
         Variant(false)},
        {"kxGetEditCalculated", [&](TObject* o) { return Variant(kxGetEditCalculated(o)); }, Variant(true),
         Variant(false)},
        {"kxGetAlwaysTransparent", [&](TObject* o) { return Variant(kxGetAlwaysTransparent(o)); }, Variant(true),
         Variant(false)},
        {"kxHaveDatabase", [&](TObject* o) { return Variant(kxHaveDatabase(o)); }, Variant(true), Variant(false)},
        {"kxGetDatabaseName", [&](TObject* o) { return Variant(kxGetDatabaseName(o)); }, Variant(u"DBDEMOS"),
         Variant(u"")},
        {"kxGetConnectionString", [&](TObject* o) { return Variant(kxGetConnectionString(o)); },
         Variant(u"Provider=X"), Variant(u"")},
        {"kxGetTableName", [&](TObject* o) { return Variant(kxGetTableName(o)); }, Variant(u"customer.db"),
         Variant(u"")},
        {"kxGetSessionName", [&](TObject* o) { return Variant(kxGetSessionName(o)); }, Variant(u"Default"),
         Variant(u"")},
        {"kxGetControlPictureMask", [&](TObject* o) { return Variant(kxGetControlPictureMask(o)); },
         Variant(u"###"), Variant(u"")},
        // Not a windowed control: no data field is read.
        {"kxGetControlDataField", [&](TObject* o) { return Variant(kxGetControlDataField(o)); }, Variant(u""),
         Variant(u"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(VarSameValue(c.read(box), c.published));
        EXPECT_TRUE(VarSameValue(c.read(bare), c.absent));
        // A null object must give the same default as an object without the property, so callers
        // need no check of their own.
        EXPECT_TRUE(VarSameValue(c.read(nullptr), c.absent));
    }
}

TEST_F(KxByNameTest, TransparencyPrefersAlwaysTransparent) {
    TTestPanel panel(nullptr);
    // The two flags are set to opposite values in both directions, so the answer reveals which one
    // was used.
    panel.FTransparent = true;
    panel.FAlwaysTransparent = false;
    EXPECT_FALSE(kxGetAlwaysTransparent(&panel));
    panel.FAlwaysTransparent = true;
    panel.FTransparent = false;
    EXPECT_TRUE(kxGetAlwaysTransparent(&panel));
}

TEST_F(KxByNameTest, EventsReadByName) {
    TTestEditBox box(nullptr);
    // An event nobody has assigned reads as empty, and asking a null object gives the same result.
    EXPECT_FALSE(kxGetOnInvalidValue(&box));
    EXPECT_FALSE(kxGetOnPerformCustomSearch(&box));
    // This reader returns a TMethod, which is asked through Assigned instead of being tested
    // directly.
    EXPECT_FALSE(kxGetCalcCellColorsEvent(&box).Assigned());
    EXPECT_FALSE(kxGetOnInvalidValue(nullptr));

    TField* seen = nullptr;
    box.OnInvalidValue = [&](TDataSet*, TField* Field) { seen = Field; };
    Integer rows = 0;
    box.OnCalcCellColors = [&](TObject*, Integer Row) { rows += Row; };
    box.OnPerformCustomSearch = [](TObject*, TDataSet*, const String&, const String&, Boolean, Boolean& Found) {
        Found = true;
    };
    // The event is read again after the assignment. The empty value read earlier does not follow
    // later changes.
    TkxInvalidValueEvent invalid = kxGetOnInvalidValue(&box);
    ASSERT_TRUE(invalid);
    // The address serves only as a recognisable value. It is passed on and compared, and must
    // never be used as a field.
    auto* marker = reinterpret_cast<TField*>(&box);
    invalid(nullptr, marker);
    EXPECT_EQ(seen, marker);
    Boolean found = false;
    kxGetOnPerformCustomSearch(&box)(nullptr, nullptr, u"", u"", false, found);
    EXPECT_TRUE(found);
    TMethod calc = kxGetCalcCellColorsEvent(&box);
    ASSERT_TRUE(calc.Assigned());
    // A TMethod does not state its signature, so the caller names the event type before calling.
    // Row 4 is added to rows, taking it from 0 to 4.
    calc.As<TTestCalcColorsEvent>()(nullptr, 4);
    EXPECT_EQ(rows, 4);
}

TEST_F(KxByNameTest, StringWritesTakeOnlyLongStrings) {
    TTestEditBox box(nullptr);
    struct Case {
        const char16_t* prop;
        bool written;
    };
    // Long, wide and narrow strings are written, and the name matches in any letter case. A short
    // string, a number, an object and an unknown name are refused.
    const Case cases[] = {
        {u"TableName", true}, {u"tablename", true}, {u"WideName", true}, {u"Code", true},
        {u"ShortName", false}, {u"Count", false}, {u"DataSource", false}, {u"NoSuchProperty", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.prop));
        EXPECT_EQ(kxSetString(&box, c.prop, u"new"), c.written);
    }
    EXPECT_EQ(box.FTableName, u"new");
    EXPECT_EQ(box.FWideName, u"new");
    EXPECT_EQ(box.FCode, "new");
    // A refused write must leave the old value in place, which the returned False alone would not
    // prove.
    EXPECT_EQ(box.FShortName, u"short");
    EXPECT_EQ(box.FCount, 7);
    EXPECT_EQ(box.FDataSource, nullptr);
    EXPECT_FALSE(kxSetString(nullptr, u"TableName", u"x"));
}

TEST_F(KxByNameTest, WritersSetTheirPropertyAndSayWhether) {
    TComponent owner(nullptr);
    // The box starts with its declared values, and several rows rely on them to make a write
    // visible.
    auto* box = new TTestEditBox(&owner);
    auto* bare = new TComponent(&owner);
    auto* connection = new TComponent(&owner);
    auto* table = new TkxTestTable(&owner);
    auto* source = new TDataSource(&owner);
    using TWrite = std::function<Boolean(TObject*)>;
    struct Case {
        const char* name;
        TWrite write;
        bool written;
        // Looks at the box itself, so a row passes only if the value really changed, or really
        // stayed as it was when the write is refused.
        std::function<bool()> check;
    };
    // The order of the rows matters. The first one turns ReadOnly off, which is what lets the
    // later kxSetReadOnly row show a change to True. Writing a Boolean to the integer Count stores
    // 1 over the starting 7, while writing one to a string property is refused.
    const Case cases[] = {
        {"kxSetBoolean(ReadOnly)", [](TObject* o) { return kxSetBoolean(o, u"ReadOnly", false); }, true,
         [&] { return !box->FReadOnly; }},
        {"kxSetBoolean(Count)", [](TObject* o) { return kxSetBoolean(o, u"Count", true); }, true,
         [&] { return box->FCount == 1; }},
        {"kxSetBoolean(string)", [](TObject* o) { return kxSetBoolean(o, u"TableName", true); }, false,
         [&] { return box->FTableName == u"customer.db"; }},
        {"kxSetRequestLive", [](TObject* o) { return kxSetRequestLive(o, true); }, true,
         [&] { return box->FRequestLive; }},
        {"kxSetParamCheck", [](TObject* o) { return kxSetParamCheck(o, false); }, true,
         [&] { return !box->FParamCheck; }},
        {"kxSetReadOnly", [](TObject* o) { return kxSetReadOnly(o, true); }, true, [&] { return box->FReadOnly; }},
        {"kxSetBorder", [](TObject* o) { return kxSetBorder(o, false); }, true,
         [&] { return box->FBorderStyle == tbsNone; }},
        {"kxSetConnection", [&](TObject* o) { return kxSetConnection(o, connection); }, true,
         [&] { return box->FConnection == connection; }},
        {"kxSetIBDatabase", [&](TObject* o) { return kxSetIBDatabase(o, connection); }, true,
         [&] { return box->FDataBase == connection; }},
        {"kxSetConnectionString", [](TObject* o) { return kxSetConnectionString(o, u"cs"); }, true,
         [&] { return box->FConnectionString == u"cs"; }},
        {"kxSetDatabaseName", [](TObject* o) { return kxSetDatabaseName(o, u"db"); }, true,
         [&] { return box->FDatabaseName == u"db"; }},
        {"kxSetTableName", [](TObject* o) { return kxSetTableName(o, u"t"); }, true,
         [&] { return box->FTableName == u"t"; }},
        {"kxSetSessionName", [](TObject* o) { return kxSetSessionName(o, u"s"); }, true,
         [&] { return box->FSessionName == u"s"; }},
        {"kxSetDatabaseCursorType", [](TObject* o) { return kxSetDatabaseCursorType(o, 1); }, true,
         [&] { return box->FCursorLocation == 1; }},
        {"kxSetDatabaseMaxRecords", [](TObject* o) { return kxSetDatabaseMaxRecords(o, 50); }, true,
         [&] { return box->FMaxRecords == 50; }},
        // Only windowed controls take a data source, dataset or field.
        {"kxSetControlDataSource", [&](TObject* o) { return kxSetControlDataSource(o, source); }, false,
         [&] { return box->FDataSource == nullptr; }},
        {"kxSetControlDataSet", [&](TObject* o) { return kxSetControlDataSet(o, table, u"DataSet"); }, false,
         [&] { return box->FDataSet == nullptr; }},
        {"kxSetControlDataField", [](TObject* o) { return kxSetControlDataField(o, u"Other"); }, false,
         [&] { return box->FDataField == u"Name"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.write(box), c.written);
        // Runs directly after the write to the box, before a later row can change the same
        // property.
        EXPECT_TRUE(c.check());
        // The same write on an object without the property, and then on nil, has to report False
        // without raising.
        EXPECT_FALSE(c.write(bare));
        EXPECT_FALSE(c.write(nullptr));
    }
    // These two writers report nothing, so the result can be seen only in the box.
    kxSetControlPictureMask(box, u"&&&");
    kxSetControlAutoFill(box, false);
    EXPECT_EQ(box->FPictureMask, u"&&&");
    EXPECT_FALSE(box->FPictureMaskAutoFill);
    kxSetControlPictureMask(bare, u"x"); // nothing to write, no error
    kxSetControlAutoFill(nullptr, true);
}

TEST_F(KxByNameTest, ObjectWritesOnDataSets) {
    TTestEditBox box(nullptr);
    TkxTestTable table(nullptr);
    TComponent plain(nullptr);
    // The Connection property takes any component; DataBase too.
    EXPECT_TRUE(kxSetConnection(&box, &table));
    EXPECT_EQ(box.FConnection, &table);
    // Writing nil clears the link and still counts as a successful write.
    EXPECT_TRUE(kxSetConnection(&box, nullptr));
    EXPECT_EQ(box.FConnection, nullptr);
    // An IB dataset's Database.
    TIBCustomDataSet ib(nullptr);
    EXPECT_TRUE(kxSetIBDatabase(&ib, &plain));
    EXPECT_EQ(kxGetIBDatabase(&ib), &plain);
    // Shows that a dataset of this class counts as having a database even though it is not a
    // TTestEditBox with a DataBase property.
    EXPECT_TRUE(kxHaveDatabase(&ib));
}

// The ADO classes expect names with spaces in brackets, so the helper adds them for those classes
// alone and passes the text through for others.
TEST_F(KxByNameTest, IndexFieldNamesForADOGetBrackets) {
    struct Case {
        const char16_t* names;
        const char16_t* ado;   // what an ADO table or dataset gets
    };
    // With "First Name;Last" the first part has a space and gets brackets, while Last stays bare.
    // Doubled brackets shrink to a single pair, existing ones are not doubled, and an empty part
    // between two semicolons is kept.
    const Case cases[] = {
        {u"[First Name];Last", u"[First Name];Last"},
        {u"First Name;Last", u"[First Name];Last"},
        {u"[[First Name]];City Code", u"[First Name];[City Code]"},
        {u"Name", u"Name"},
        {u"", u""},
        {u"A;;B", u"A;;B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.names));
        // New datasets are made for each case, so no index from the previous row can affect the
        // result.
        TADOTable adoTable(nullptr);
        TADODataSet adoData(nullptr);
        TClientDataSet client(nullptr);
        EXPECT_TRUE(kxSetIndexFieldNames(&adoTable, c.names));
        EXPECT_TRUE(kxSetIndexFieldNames(&adoData, c.names));
        EXPECT_TRUE(kxSetIndexFieldNames(&client, c.names));
        EXPECT_EQ(GetStrProp(&adoTable, u"IndexFieldNames"), c.ado);
        EXPECT_EQ(GetStrProp(&adoData, u"IndexFieldNames"), c.ado);
        // The client dataset receives the text exactly as given, including doubled brackets.
        EXPECT_EQ(GetStrProp(&client, u"IndexFieldNames"), c.names);
    }
    TComponent bare(nullptr);
    EXPECT_FALSE(kxSetIndexFieldNames(&bare, u"A"));
}

// The result is True only for the list property. Text written into a string property still returns
// False, so callers cannot read False as proof that nothing was written.
TEST_F(KxByNameTest, SQLLinesGoToStringOrListProperties) {
    TStringList lines;
    lines.Add(u"select *");
    lines.Add(u"from customer");

    TFDRdbmsDataSet fd(nullptr);
    EXPECT_TRUE(kxSetSQLProp(&fd, &lines, u"SQL"));
    EXPECT_EQ(fd.GetSQL()->GetCount(), 2);
    EXPECT_EQ(fd.GetSQL()->GetStrings(1), u"from customer");
    // The dataset keeps its own list and receives copied lines, so the source list may be changed
    // or destroyed afterwards.
    EXPECT_NE(fd.GetSQL(), &lines);

    TClientDataSet client(nullptr);
    EXPECT_FALSE(kxSetSQLProp(&client, &lines, u"CommandText"));
    // The two lines are joined by one line break, with none after the last line.
    EXPECT_EQ(GetStrProp(&client, u"CommandText"), u"select *\r\nfrom customer");

    // A simple dataset's command belongs to its inner dataset.
    TSimpleDataSet simple(nullptr);
    EXPECT_FALSE(kxSetSQLProp(&simple, &lines, u"CommandText"));
    // The text is read from the inner dataset, because that is where the helper has to put it.
    EXPECT_EQ(GetStrProp(simple.GetDataSet(), u"CommandText"), u"select *\r\nfrom customer");

    EXPECT_FALSE(kxSetSQLProp(&client, &lines, u"ReadOnly"));
    // A property that is neither a list nor a string is left alone.
    EXPECT_FALSE(GetOrdProp(&client, u"ReadOnly"));
    EXPECT_FALSE(kxSetSQLProp(&client, &lines, u"NoSQLHere"));
    EXPECT_FALSE(kxSetSQLProp(nullptr, &lines, u"SQL"));
    TStringList empty;
    EXPECT_FALSE(kxSetSQLProp(&client, &empty, u"CommandText"));
    // An empty list replaces the earlier command with an empty text, so it is a real write and not
    // a request to be ignored.
    EXPECT_EQ(GetStrProp(&client, u"CommandText"), u"");
}

TEST_F(KxByNameTest, ParamsAreCopiedIntoTheDataSetsCollection) {
    TTestEditBox box(nullptr);
    TParams params;
    // One parameter has a value and the next has none, so the copy is tried with both kinds.
    params.CreateParam(ftString, u"City", ptInput)->SetValue(u"Paris");
    params.CreateParam(ftInteger, u"Id", ptInput);
    EXPECT_TRUE(kxSetParamsProp(&box, &params));
    // Stopping here on a wrong count avoids looking up a parameter that was not copied.
    ASSERT_EQ(box.GetParams()->GetCount(), 2);
    EXPECT_EQ(box.GetParams()->ParamByName(u"City")->GetValue().AsString(), u"Paris");
    TComponent bare(nullptr);
    EXPECT_FALSE(kxSetParamsProp(&bare, &params));
    EXPECT_EQ(kxGetParamsProp(&bare), nullptr);
}

// ---- filter options

TEST_F(KxByNameTest, FilterOptionsByNameOrFromFiltered) {
    TComponent owner(nullptr);
    // The first row describes the fields and the following rows are records. This dataset has no
    // OnFilterOptions property, so the reader falls back to Filtered.
    TClientDataSet* plain = test::BuildDataSet(&owner, {{u"ID:Integer"}, {u"1"}});
    EXPECT_EQ(kxGetOnFilterOptions(plain), TkxOnFilterOptions());
    plain->SetFiltered(true);
    // Filtered can express only on or off, so the answer contains ofoEnabled and no other option.
    EXPECT_EQ(kxGetOnFilterOptions(plain), TkxOnFilterOptions{ofoEnabled});
    kxSetOnFilterEnabled(plain, false); // no such property: nothing happens
    EXPECT_TRUE(plain->GetFiltered());
    EXPECT_EQ(kxGetOnFilterOptions(nullptr), TkxOnFilterOptions());
}

// A dataset publishing OnFilterOptions, as the pack's datasets do.
class TTestFilterTable : public TClientDataSet {
    VELMORA_CLASS_PUBLISHED(TTestFilterTable, TClientDataSet)
public:
    using TClientDataSet::TClientDataSet;
    // Starts without ofoEnabled, so that switching it on is visible while the other option has to
    // be preserved.
    TkxOnFilterOptions FOnFilterOptions{ofoCancelOnEscape};
};

VELMORA_PUBLISHED(TTestFilterTable) { r.Property(u"OnFilterOptions", &TTestFilterTable::FOnFilterOptions); }

TEST_F(KxByNameTest, FilterEnabledSwitchesOneOption) {
    TTestFilterTable table(nullptr);
    table.SetFiltered(true); // the published options win over Filtered
    EXPECT_EQ(kxGetOnFilterOptions(&table), TkxOnFilterOptions{ofoCancelOnEscape});
    kxSetOnFilterEnabled(&table, true);
    EXPECT_EQ(table.FOnFilterOptions, (TkxOnFilterOptions{ofoEnabled, ofoCancelOnEscape}));
    // Switching on an option that is already set must change nothing.
    kxSetOnFilterEnabled(&table, true);
    EXPECT_EQ(table.FOnFilterOptions, (TkxOnFilterOptions{ofoEnabled, ofoCancelOnEscape}));
    kxSetOnFilterEnabled(&table, false);
    // Only ofoEnabled is removed. The set returns to its starting value instead of becoming empty.
    EXPECT_EQ(table.FOnFilterOptions, TkxOnFilterOptions{ofoCancelOnEscape});
}

// The Escape helper reads the thread's message queue, so these tests need a real window that has
// the keyboard focus.
class KxEscapeTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        FWnd = Make("edit", WS_POPUP | WS_VISIBLE, TRect{0, 0, 100, 20});
        // Handles the messages caused by creating the window before the focus moves. The second
        // call does the same for the focus change, so a test starts with its own key messages.
        Pump();
        SetFocus(FWnd);
        Pump();
        FTable = std::make_unique<TTestFilterTable>(nullptr);
        // Both options are on, so a test can see ofoEnabled disappear while ofoCancelOnEscape
        // stays.
        FTable->FOnFilterOptions = TkxOnFilterOptions{ofoEnabled, ofoCancelOnEscape};
    }
    void TearDown() override {
        // The table goes before the window support is torn down, the reverse of the order in which
        // they were set up.
        FTable.reset();
        WindowTest::TearDown();
    }
    // The keyboard messages waiting, without taking them.
    std::vector<std::pair<UINT, WPARAM>> Pending() {
        // Messages are removed from the queue as they are collected, so a second call returns only
        // those that arrived in between. The tests use this to start again with an empty queue.
        std::vector<std::pair<UINT, WPARAM>> out;
        TMsg msg;
        while (PeekMessage(msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) out.push_back({msg.message, msg.wParam});
        return out;
    }
    HWND FWnd = nullptr;
    std::unique_ptr<TTestFilterTable> FTable;
};

TEST_F(KxEscapeTest, EscapeStopsTheFilterEvent) {
    // A full key press queues a key-down and then a key-up, so the test can tell which of the two
    // was consumed.
    QueueKeyInput(VK_ESCAPE, true);
    QueueKeyInput(VK_ESCAPE, false);
    EXPECT_TRUE(kxProcessEscapeFilterEvent(FTable.get()));
    // The helper turns off ofoEnabled and leaves the cancel option alone, so Escape works again
    // the next time filtering is switched on.
    EXPECT_EQ(FTable->FOnFilterOptions, TkxOnFilterOptions{ofoCancelOnEscape});
    // Only the key-down was taken.
    const std::vector<std::pair<UINT, WPARAM>> left = {{WM_KEYUP, VK_ESCAPE}};
    EXPECT_EQ(Pending(), left);
}

TEST_F(KxEscapeTest, OtherKeysStayQueued) {
    QueueKeyInput(u'A', true);
    QueueKeyInput(u'A', false);
    EXPECT_FALSE(kxProcessEscapeFilterEvent(FTable.get()));
    EXPECT_FALSE(kxProcessEscapeFilterEvent(FTable.get())); // looking again takes nothing either
    // The options must be untouched as long as no Escape key-down has been found.
    EXPECT_EQ(FTable->FOnFilterOptions, (TkxOnFilterOptions{ofoEnabled, ofoCancelOnEscape}));
    const std::vector<std::pair<UINT, WPARAM>> left = {{WM_KEYDOWN, u'A'}, {WM_KEYUP, u'A'}};
    // This also empties the queue, so the count of 2 further down includes only the two messages
    // posted next.
    EXPECT_EQ(Pending(), left);

    // A posted key message and an Escape that is not a key-down.
    PostMessage(FWnd, WM_KEYUP, VK_ESCAPE, 0);
    // Character 27 is what Escape produces as WM_CHAR. It has the right key but the wrong message,
    // so it must not stop the filter.
    PostMessage(FWnd, WM_CHAR, 27, 0);
    EXPECT_FALSE(kxProcessEscapeFilterEvent(FTable.get()));
    EXPECT_EQ(Pending().size(), 2u);
    EXPECT_FALSE(kxProcessEscapeFilterEvent(FTable.get())); // nothing waiting
    // Messages outside the keyboard range are not looked at.
    PostMessage(FWnd, WM_USER, 0, 0);
    // The Escape is queued behind a message outside the keyboard range, and the helper has to find
    // it without handling that other message first.
    PostMessage(FWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(kxProcessEscapeFilterEvent(FTable.get()));
    TMsg msg;
    ASSERT_TRUE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    // The first message left is WM_USER, so the helper took the Escape from behind it and kept the
    // rest.
    EXPECT_EQ(msg.message, WM_USER);
}

// ---- dataset services

TEST_F(KxByNameTest, DataSetServices) {
    TComponent owner(nullptr);
    TClientDataSet* ds = test::BuildDataSet(&owner, {{u"ID:Integer", u"Last_Name:String(20)"}, {u"1", u"a"}, {u"2", u"b"}});
    // Field names match in any letter case, but the whole name is needed: Name alone does not
    // match Last_Name.
    EXPECT_TRUE(kxDataSetIsValidField(ds, u"last_name"));
    EXPECT_TRUE(kxDataSetIsValidField(ds, u"ID"));
    EXPECT_FALSE(kxDataSetIsValidField(ds, u"Name"));
    TTestEditBox box(nullptr);
    // An object that is not a dataset gives False instead of an error.
    EXPECT_FALSE(kxDataSetIsValidField(&box, u"ID"));
    EXPECT_FALSE(kxDataSetIsValidField(nullptr, u"ID"));

    EXPECT_TRUE(kxDataSet(ds));
    EXPECT_FALSE(kxDataSet(nullptr));
    // The bookmarks come from records 1 and 2, so their order is known. Comparing them gives -1
    // forwards, 1 backwards and 0 for a bookmark with itself.
    const TBookmark first = ds->GetBookmark();
    ds->Next();
    const TBookmark second = ds->GetBookmark();
    EXPECT_EQ(kxDataSetCompareBookmarks(ds, first, second), -1);
    EXPECT_EQ(kxDataSetCompareBookmarks(ds, second, first), 1);
    EXPECT_EQ(kxDataSetCompareBookmarks(ds, first, first), 0);
}

TEST_F(KxByNameTest, FindRecordCallsThePublishedMethod) {
    TkxTestTable table(nullptr);
    // The result comes from the table's own method, which accepts only the key "found". The log
    // then shows that the match type and the flag reached it.
    EXPECT_TRUE(kxTableFindRecord(&table, u"found", u"Name", mtPartialMatchStart, true));
    EXPECT_FALSE(kxTableFindRecord(&table, u"other", u"City", mtPartialMatchAny, false));
    const std::vector<String> log = {u"kxFindRecord(found, Name, mtPartialMatchStart, T)",
                                     u"kxFindRecord(other, City, mtPartialMatchAny, F)"};
    EXPECT_EQ(table.Log, log);
    TClientDataSet plain(nullptr);
    // The key would have succeeded on the test table, so this False comes from the missing method.
    EXPECT_FALSE(kxTableFindRecord(&plain, u"found", u"Name", mtExactMatch, true));
    EXPECT_FALSE(kxTableFindRecord(nullptr, u"found", u"Name", mtExactMatch, true));
}

TEST_F(KxByNameTest, IndexDefsPublishedOrPublic) {
    TClientDataSet client(nullptr);
    TTestPublicDefs publicDefs(nullptr);
    TTestOtherDefs otherDefs(nullptr);
    TComponent bare(nullptr);
    struct Case {
        // The old flag selects the lookup to use, found is the returned Boolean, and defs is the
        // pointer expected afterwards.
        bool old;
        TObject* dataSet;
        bool found;
        TIndexDefs* defs;
    };
    // The Boolean tells whether a property of that name was found, not whether it held index
    // definitions. That is why the object with a list in its IndexDefs gives True together with a
    // null pointer. The public property is found by the newer lookup and missed by the old one.
    const Case cases[] = {
        {false, &client, true, client.GetIndexDefs()},
        {true, &client, true, client.GetIndexDefs()},
        {false, &publicDefs, true, publicDefs.GetIndexDefs()}, // public: found by the extended listing
        {true, &publicDefs, false, nullptr},
        {false, &otherDefs, true, nullptr}, // published, of another class
        {true, &otherDefs, true, nullptr},
        {false, &bare, false, nullptr},
        {true, &bare, false, nullptr},
        {false, nullptr, false, nullptr},
        {true, nullptr, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dataSet ? StringToUtf8(c.dataSet->ClassName()) : "nil") + (c.old ? " old" : ""));
        VLUseOldGetIndexDefs = c.old;
        // A non-null starting value shows that the helper clears the output when it finds nothing
        // usable. It is only compared, never used as an object.
        auto* marker = reinterpret_cast<TIndexDefs*>(&bare);
        TIndexDefs* defs = marker;
        EXPECT_EQ(kxGetIndexDefs(c.dataSet, defs), c.found);
        EXPECT_EQ(defs, c.defs);
    }
}

// ---- the variable protocol

TEST_F(KxByNameTest, VariableProtocolCallsTheDataSet) {
    TkxTestTable table(nullptr);
    EXPECT_EQ(kxGetVariable(&table, u"IndexName").AsString(), u"ByName");
    EXPECT_TRUE(kxGetVariable(&table, u"IsSQLBased").AsBoolean());
    // The unassigned Variant is the table's own answer for an unknown name and has to come through
    // unchanged, not turned into Null.
    EXPECT_TRUE(VarIsEmpty(kxGetVariable(&table, u"Unknown")));
    EXPECT_EQ(kxGetVariableWithParams(&table, u"GetDBPicture", u"Phone").AsString(), u"picture of Phone");
    EXPECT_TRUE(kxGetVariableWithParams2(&table, u"KXFINDKEY", {u"Smith", u"John"}, {}).AsBoolean());
    // Null is again the table's own answer here, which the log entry confirms, because a missing
    // method would give the same value without an entry.
    EXPECT_TRUE(VarIsNull(kxGetVariableWithParams2(&table, u"SetRange", {u"A"}, {u"M"})));
    EXPECT_EQ(kxGetVariableObject(&table, u"LookupTables", Null()), &table.LookupTables);
    EXPECT_EQ(kxGetVariableObject(&table, u"IndexFields", 2), nullptr);
    kxSetVariable(&table, u"IndexName", u"ByCity");
    EXPECT_EQ(table.IndexName, u"ByCity");
    // An unassigned Variant is a legal value for commands that need no argument, and it must
    // arrive as unassigned.
    kxSetVariable(&table, u"CancelRange", Variant());
    kxSetVariableObject(&table, u"GotoCurrent", &table);
    kxSetVariableObject(&table, u"SyncSQLTable", nullptr);
    const std::vector<String> log = {
        u"GetVariable(IndexName)",
        u"GetVariable(IsSQLBased)",
        u"GetVariable(Unknown)",
        u"GetVariableWithParams(GetDBPicture, Phone)",
        u"GetVariableWithParams2(KXFINDKEY, Smith, John |)",
        u"GetVariableWithParams2(SetRange, A | M)",
        u"GetVariableObject(LookupTables, Null)",
        u"GetVariableObject(IndexFields, 2)",
        u"SetVariable(IndexName, ByCity)",
        u"SetVariable(CancelRange, Unassigned)",
        u"SetVariableObject(GotoCurrent, TkxTestTable)",
        u"SetVariableObject(SyncSQLTable, nil)",
    };
    // Comparing the whole log proves the order, the unchanged letter case of the names, and that
    // no call was repeated or dropped.
    EXPECT_EQ(table.Log, log);
}

TEST_F(KxByNameTest, VariableProtocolWithoutTheMethods) {
    TClientDataSet plain(nullptr);
    // The casts give both entries the same pointer type, so the dataset without the methods and
    // the null object run through identical checks.
    for (TObject* o : {static_cast<TObject*>(&plain), static_cast<TObject*>(nullptr)}) {
        EXPECT_TRUE(VarIsNull(kxGetVariable(o, u"IndexName")));
        EXPECT_TRUE(VarIsNull(kxGetVariableWithParams(o, u"GetDBPicture", u"x")));
        EXPECT_TRUE(VarIsNull(kxGetVariableWithParams2(o, u"SetRange", {u"a"}, {u"b"})));
        EXPECT_EQ(kxGetVariableObject(o, u"LookupTables", Null()), nullptr);
        kxSetVariable(o, u"IndexName", u"x");
        kxSetVariableObject(o, u"GotoCurrent", &plain);
    }
    // The dataset has an index name of its own. It must stay empty, because kxSetVariable goes
    // through the published method and does not fall back to a property.
    EXPECT_EQ(plain.GetIndexName(), u"");
}

// A dataset answering only part of the protocol, as the pack's query does.
class TTestPartialQuery : public TClientDataSet {
    VELMORA_CLASS_PUBLISHED(TTestPartialQuery, TClientDataSet)
public:
    using TClientDataSet::TClientDataSet;
    // Here too an unknown name gives an unassigned Variant, which lets the test tell an asked
    // dataset from a missing method.
    Variant GetVariable(const String& VariableName) {
        return UpperCase(VariableName) == u"ISLIVEQUERY" ? Variant(true) : Variant();
    }
    TObject* GetVariableObject(const String& VariableName, const Variant&) {
        return UpperCase(VariableName) == u"LOOKUPTABLES" ? &LookupTables : nullptr;
    }
    TList LookupTables;
};

// Two of the protocol's methods are registered, and the others have to be handled as absent.
VELMORA_PUBLISHED(TTestPartialQuery) {
    r.Method(u"GetVariable", &TTestPartialQuery::GetVariable);
    r.Method(u"GetVariableObject", &TTestPartialQuery::GetVariableObject);
}

TEST_F(KxByNameTest, EachMethodOfTheProtocolIsLookedUpOnItsOwn) {
    TTestPartialQuery query(nullptr);
    EXPECT_TRUE(kxGetVariable(&query, u"IsLiveQuery").AsBoolean());
    EXPECT_TRUE(VarIsEmpty(kxGetVariable(&query, u"IsSQLBased"))); // asked, not known
    EXPECT_EQ(kxGetVariableObject(&query, u"LookupTables", Null()), &query.LookupTables);
    // What it does not publish answers as if nothing were there.
    EXPECT_TRUE(VarIsNull(kxGetVariableWithParams(&query, u"GetDBPicture", u"Name")));
    EXPECT_TRUE(VarIsNull(kxGetVariableWithParams2(&query, u"FindKey", {u"1"}, {})));
    // This and the next call have no method to reach, so they pass if they return without raising.
    kxSetVariable(&query, u"IndexName", u"ByName");
    kxSetVariableObject(&query, u"GotoCurrent", &query);
    // The search method is looked up separately as well, so answering variables does not imply
    // that searching works.
    EXPECT_FALSE(kxTableFindRecord(&query, u"x", u"Name", mtExactMatch, false));
}

// The helpers add no handling of their own around the call: an error raised in the dataset reaches
// the caller with its type and message intact.
TEST_F(KxByNameTest, WhatTheDataSetRaisesPassesOn) {
    TkxTestTable table(nullptr);
    try {
        kxGetVariable(&table, u"fail");
        // Reached only if the exception was swallowed, which would otherwise let the test pass
        // without checking anything.
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), u"cannot answer");
    }
}

} // namespace
} // namespace velmora

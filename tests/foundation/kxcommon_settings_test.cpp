/*
 * Checks the kx routines that read and write per-field settings held as text lines: picture masks,
 * regular expressions, control types and field layouts. The small classes at the top publish such
 * lists as properties, and the tests fill a list, call one routine with the component, then
 * compare the output parameters or the list's lines. The same lists feed the later tests, where a
 * dataset is checked against its pictures before posting and a form's controls are unbound by
 * name. Tab-separated lines carry masks and field layouts, semicolon-separated ones carry control
 * types. Which list counts depends on the control's switches, its data source and the dataset, so
 * several tests vary just those.
 */
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/classes/publishing.h"

#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/customframe.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datalink.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/shell.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"

#include <functional>
#include <map>
#include <memory>

namespace velmora {
namespace {

using test::VelmoraTest;

// A control publishing its own settings lists and data source.
class TTestGrid : public TComponent {
    VELMORA_CLASS_PUBLISHED(TTestGrid, TComponent)
public:
    using TComponent::TComponent;
    TStrings* GetPictureMasks() const { return FPictureMasks.get(); }
    TStrings* GetRegexMasks() const { return FRegexMasks.get(); }
    TStrings* GetControlType() const { return FControlType.get(); }
    // Borrowed, not owned: the test creates the source under some owner and assigns it here, and
    // null means the grid has no dataset to ask.
    TDataSource* FDataSource = nullptr;
    // Both switches start as true, so a grid bound to a dataset with lists uses the dataset's; a
    // test that wants the grid's own lists has to turn them off first.
    Boolean FPictureMaskFromDataSet = true;
    Boolean FControlInfoInDataSet = true;

private:
    // The lists belong to the grid and the getters lend plain pointers, so a list obtained from a
    // grid must not be used after that grid is gone.
    std::unique_ptr<TStringList> FPictureMasks = std::make_unique<TStringList>();
    std::unique_ptr<TStringList> FRegexMasks = std::make_unique<TStringList>();
    std::unique_ptr<TStringList> FControlType = std::make_unique<TStringList>();
};

// The tests pass these objects to the routines as plain components or objects, so the settings
// have to be reachable through the property names registered here. Renaming one here would cut the
// link even though the C++ members stay the same.
VELMORA_PUBLISHED(TTestGrid) {
    using Self = TTestGrid;
    r.Property(u"PictureMasks", &Self::GetPictureMasks);
    r.Property(u"RegexMasks", &Self::GetRegexMasks);
    r.Property(u"ControlType", &Self::GetControlType);
    r.Property(u"DataSource", &Self::FDataSource);
    r.Property(u"PictureMaskFromDataSet", &Self::FPictureMaskFromDataSet);
    r.Property(u"ControlInfoInDataSet", &Self::FControlInfoInDataSet);
}

// A control with lists but without the two source switches (they read True).
class TTestLookup : public TComponent {
    VELMORA_CLASS_PUBLISHED(TTestLookup, TComponent)
public:
    using TComponent::TComponent;
    TStrings* GetPictureMasks() const { return FPictureMasks.get(); }
    TDataSource* FDataSource = nullptr;

private:
    std::unique_ptr<TStringList> FPictureMasks = std::make_unique<TStringList>();
};

// ControlType and the two switches are left out on purpose of the cases below: the lookup shows
// what a routine assumes when a property does not exist.
VELMORA_PUBLISHED(TTestLookup) {
    r.Property(u"PictureMasks", &TTestLookup::GetPictureMasks);
    r.Property(u"DataSource", &TTestLookup::FDataSource);
}

// A dataset publishing the lists, as the pack's datasets do.
class TTestDataSet : public TClientDataSet {
    VELMORA_CLASS_PUBLISHED(TTestDataSet, TClientDataSet)
public:
    using TClientDataSet::TClientDataSet;
    TStrings* GetPictureMasks() const { return FPictureMasks.get(); }
    TStrings* GetControlType() const { return FControlType.get(); }

private:
    std::unique_ptr<TStringList> FPictureMasks = std::make_unique<TStringList>();
    std::unique_ptr<TStringList> FControlType = std::make_unique<TStringList>();
};

VELMORA_PUBLISHED(TTestDataSet) {
    r.Property(u"PictureMasks", &TTestDataSet::GetPictureMasks);
    r.Property(u"ControlType", &TTestDataSet::GetControlType);
}

// Stands in for the pack's table: its own (Paradox) pictures by field.
class TkxTable : public TTestDataSet {
    VELMORA_CLASS_PUBLISHED(TkxTable, TTestDataSet)
public:
    using TTestDataSet::TTestDataSet;
    // Variable names match in any case, but the field name in Params is looked up exactly. A known
    // variable without a picture answers an empty string, whereas an unknown variable answers an
    // unassigned Variant.
    Variant GetVariableWithParams(const String& VariableName, const Variant& Params) {
        if (UpperCase(VariableName) != u"GETDBPICTURE") return Variant();
        auto it = OwnPictures.find(Params.AsString());
        return it == OwnPictures.end() ? Variant(String()) : Variant(it->second);
    }
    // Keyed by field name with case-sensitive order, so an entry for Zip is not found under zip.
    std::map<String, String> OwnPictures;
};

VELMORA_PUBLISHED(TkxTable) { r.Method(u"GetVariableWithParams", &TkxTable::GetVariableWithParams); }

// Fills a dataset of our own class from a table literal.
template <class T>
T* Build(TComponent* Owner, std::initializer_list<test::TTableRow> Table) {
    // The first row of the table holds the field specs and the others hold records, so at least
    // one row is required. The new dataset belongs to Owner, and the returned pointer is only
    // borrowed.
    auto* ds = new T(Owner);
    auto it = Table.begin();
    for (const String& spec : *it) {
        // A spec is split at its first colon: Phone:String gives the name Phone and the type
        // String.
        const size_t colon = spec.find(u':');
        const String name = spec.substr(0, colon);
        const String type = spec.substr(colon + 1);
        // A prefix test, so a type that merely starts with String also counts. The size is fixed
        // at 20 whatever the spec says, and every other type becomes an integer field.
        if (type.rfind(u"String", 0) == 0)
            ds->GetFieldDefs()->Add(name, ftString, 20);
        else
            ds->GetFieldDefs()->Add(name, ftInteger);
    }
    ds->CreateDataSet();
    // The increment before the loop steps over the row of specs; a table with nothing else gives
    // an empty dataset.
    for (++it; it != Table.end(); ++it) {
        ds->Append();
        Integer i = 0;
        // Values go to the fields by position, so a row has to follow the order of the specs.
        for (const String& v : *it) test::AssignLiteral(ds->GetFields()->GetFields(i++), v);
        ds->Post();
    }
    // Appending leaves the cursor on the last record, so it is moved back for tests that look at
    // the current record.
    ds->First();
    return ds;
}

class KxSettingsTest : public VelmoraTest {};

// Joins the parts with one tab between neighbours, the form in which mask and field lines are
// stored. An empty last part still leaves its tab behind, which the expected lines for an empty
// regular expression message depend on.
String Tabbed(std::initializer_list<const char16_t*> parts) {
    String s;
    for (const char16_t* p : parts) {
        if (!s.empty() || p != *parts.begin()) s += u'\t';
        s += p;
    }
    return s;
}

// ---- readers

TEST_F(KxSettingsTest, PictureMasksFirstMatchAnyCase) {
    TTestGrid grid(nullptr);
    // A picture line reads field name, mask, auto-fill flag, use flag. This line and the next
    // differ in every part after the name, so the outcome tells which of the two was taken.
    grid.GetPictureMasks()->Add(Tabbed({u"NAME", u"a", u"F", u"F"}));
    grid.GetPictureMasks()->Add(Tabbed({u"name", u"b", u"T", u"T"}));
    grid.GetPictureMasks()->Add(Tabbed({u"Phone", u"###-####"}));
    grid.GetPictureMasks()->Add(Tabbed({u"Zip", u"#####", u"t", u"TRUE"}));
    // A line with a name and nothing else still counts as found: it gives an empty mask and two
    // false flags, not the true defaults of a field that has no line.
    grid.GetPictureMasks()->Add(u"Bare");
    struct Case {
        TObject* component;
        const char16_t* field;
        const char16_t* mask;
        bool autoFill, use;
    };
    // A plain component publishes no PictureMasks, which has to end in the same defaults as a list
    // without the field.
    TComponent bare(nullptr);
    const Case cases[] = {
        {&grid, u"Name", u"a", false, false},
        {&grid, u"Phone", u"###-####", false, false}, // missing flags are false
        {&grid, u"Zip", u"#####", false, false},      // only "T" is true
        {&grid, u"Bare", u"", false, false},
        {&grid, u"City", u"", true, true},            // no line: the defaults
        {&bare, u"Name", u"", true, true},
        {nullptr, u"Name", u"", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.field));
        String mask = u"old";
        // Each output starts as the opposite of what is expected, and the mask as old, so a
        // routine that leaves a parameter untouched fails the case.
        Boolean autoFill = !c.autoFill, use = !c.use;
        kxPictureByField(c.component, c.field, false, mask, autoFill, use);
        EXPECT_EQ(mask, c.mask);
        EXPECT_EQ(autoFill, c.autoFill);
        EXPECT_EQ(use, c.use);
    }
}

TEST_F(KxSettingsTest, RegexMasksFirstMatchAnyCase) {
    TTestGrid grid(nullptr);
    // A regular expression line reads field name, expression, case-sensitive flag, message.
    grid.GetRegexMasks()->Add(Tabbed({u"EMAIL", u"^\\S+@\\S+$", u"F", u"Not an address"}));
    grid.GetRegexMasks()->Add(Tabbed({u"email", u"x", u"T", u"second"}));
    grid.GetRegexMasks()->Add(Tabbed({u"Code", u"[A-Z]+"}));
    String regex, msg;
    // Starts as true so that the false expected below has to come from the F in the line.
    Boolean caseSensitive = true;
    kxRegexByField(&grid, u"Email", regex, caseSensitive, msg);
    EXPECT_EQ(regex, u"^\\S+@\\S+$");
    EXPECT_FALSE(caseSensitive);
    EXPECT_EQ(msg, u"Not an address");
    // The line for Code ends after the expression, so the flag reads false and the message is
    // emptied, although the variables still hold the values of the previous call.
    kxRegexByField(&grid, u"Code", regex, caseSensitive, msg);
    EXPECT_EQ(regex, u"[A-Z]+");
    EXPECT_FALSE(caseSensitive);
    EXPECT_EQ(msg, u"");
    // A field without a line clears the expression and puts case sensitivity back to true, the
    // opposite of a line whose flag is missing.
    kxRegexByField(&grid, u"City", regex, caseSensitive, msg);
    EXPECT_EQ(regex, u"");
    EXPECT_TRUE(caseSensitive);
    kxRegexByField(nullptr, u"City", regex, caseSensitive, msg);
    EXPECT_TRUE(caseSensitive);
}

TEST_F(KxSettingsTest, ControlTypesLastExactMatch) {
    TTestGrid grid(nullptr);
    TStrings* l = grid.GetControlType();
    l->Add(u"Active;CheckBox;True;False");
    // The later of two lines for one field wins. It has no parameters, so the True;False of the
    // first line must not show through.
    l->Add(u"Active;Bitmap;");
    l->Add(u"Flag;CheckBox");
    l->Add(u"Link;URL-Link;http://x;y");
    // Parameters are cut at 255 characters: of the 300 stored here, 45 are dropped.
    l->Add(u"Long;Combo;" + String(300, u'p'));
    // Without a semicolon there is no kind, so the line gives the same empty answer as a missing
    // field.
    l->Add(u"Alone");
    struct Case {
        const char16_t* field;
        String kind, params;
    };
    const Case cases[] = {
        {u"Active", u"Bitmap", u""},
        {u"active", u"", u""}, // exact case
        {u"Flag", u"CheckBox", u""},
        {u"Link", u"URL-Link", u"http://x;y"},
        {u"Long", u"Combo", String(255, u'p')},
        {u"Alone", u"", u""},
        {u"Missing", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.field));
        // Both outputs start with text so that the empty results have to be written by the
        // routine.
        String kind = u"x", params = u"y";
        kxDataSet_GetControl(&grid, c.field, kind, params);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(params, c.params);
    }
    String kind = u"x", params = u"y";
    kxDataSet_GetControl(nullptr, u"Active", kind, params);
    EXPECT_EQ(kind, u"");
    EXPECT_EQ(params, u"");
}

TEST_F(KxSettingsTest, TheDataSetsListAppliesWhenTheControlAsks) {
    TComponent owner(nullptr);
    // The two datasets differ in what they publish: this one has both lists, while the next is a
    // plain client dataset with neither.
    auto* listed = Build<TTestDataSet>(&owner, {{u"ID:Integer"}});
    TClientDataSet* unlisted = test::BuildDataSet(&owner, {{u"ID:Integer"}});
    auto* source = new TDataSource(&owner);
    auto* grid = new TTestGrid(&owner);
    auto* lookup = new TTestLookup(&owner);
    grid->FDataSource = source;
    lookup->FDataSource = source;
    // The last two members are the objects whose lists should apply, as the routines return the
    // object that holds the list and not the list itself.
    struct Case {
        TObject* control;
        TDataSet* sourceDataSet;
        TDataSet* given;
        bool fromDataSet;
        TObject* picture;
        TObject* controlType;
    };
    const Case cases[] = {
        {grid, listed, nullptr, true, listed, listed},
        {grid, listed, nullptr, false, grid, grid},
        {grid, unlisted, nullptr, true, grid, grid},     // the dataset publishes no lists
        {grid, unlisted, listed, true, listed, listed},  // the dataset given wins over the source's
        {grid, nullptr, nullptr, true, grid, grid},
        {lookup, listed, nullptr, true, listed, listed}, // no switches: they read True
    };
    for (const Case& c : cases) {
        // Grid and lookup share one source, so changing its dataset here sets the scene for
        // whichever control the case uses.
        source->SetDataSet(c.sourceDataSet);
        // Both switches move together because one case checks both routines; the lookup has no
        // switches, so this line does not affect it.
        grid->FPictureMaskFromDataSet = grid->FControlInfoInDataSet = c.fromDataSet;
        EXPECT_EQ(kxGetPictureControl(c.control, c.given), c.picture);
        // For the lookup the answer is the dataset even though the lookup itself publishes no
        // ControlType list.
        EXPECT_EQ(kxGetControlTypeControl(c.control, c.given), c.controlType);
    }
}

TEST_F(KxSettingsTest, ATablesOwnPictureWins) {
    TComponent owner(nullptr);
    auto* table = Build<TkxTable>(&owner, {{u"Phone:String", u"Zip:String", u"City:String"}});
    table->OwnPictures = {{u"Phone", u"(###)###-####"}, {u"Zip", u"#####"}};
    TStrings* list = table->GetPictureMasks();
    // The mask old differs from the table's picture for Phone, which makes it visible whose
    // picture was used and whether the line was rewritten.
    list->Add(Tabbed({u"Phone", u"old", u"T", u"F"}));
    list->Add(Tabbed({u"City", u"&*?", u"F", u"T"}));

    String mask;
    Boolean autoFill, use;
    // Both pictures: the table's wins and is kept in the line.
    kxPictureByField(table, u"Phone", true, mask, autoFill, use);
    EXPECT_EQ(mask, u"(###)###-####");
    EXPECT_TRUE(autoFill);
    EXPECT_FALSE(use);
    // Only the mask is replaced in the stored line; the T and F flags stay and are the ones
    // returned above.
    EXPECT_EQ(list->GetStrings(0), Tabbed({u"Phone", u"(###)###-####", u"T", u"F"}));
    // Only the table's picture: answered, the list left alone.
    kxPictureByField(table, u"Zip", true, mask, autoFill, use);
    EXPECT_EQ(mask, u"#####");
    // Zip has a picture in the table but no line, and the count of 2 shows that asking for it adds
    // none.
    EXPECT_EQ(list->GetCount(), 2);
    // Without the from-table flag, or without a picture of its own, the list.
    kxPictureByField(table, u"Phone", false, mask, autoFill, use);
    // This answer comes from the list, yet it is not old: the first call has already written the
    // table's picture into the line. Without that call the result would differ, so the order
    // matters.
    EXPECT_EQ(mask, u"(###)###-####");
    kxPictureByField(table, u"City", true, mask, autoFill, use);
    EXPECT_EQ(mask, u"&*?");

    EXPECT_EQ(kxPdxPictureMask(table, u"Zip"), u"#####");
    EXPECT_EQ(kxPdxPictureMask(table, u"zip"), u""); // the table is asked for the name as given
    EXPECT_EQ(kxPdxPictureMask(table, u"Missing"), u"");
    auto* other = Build<TTestDataSet>(&owner, {{u"Zip:String"}});
    // This dataset does not publish the method that asks for a picture, and the answer is an empty
    // mask instead of an error.
    EXPECT_EQ(kxPdxPictureMask(other, u"Zip"), u"");
    EXPECT_EQ(kxPdxPictureMask(nullptr, u"Zip"), u"");
}

TEST_F(KxSettingsTest, SelectedLines) {
    TStringList list;
    list.Add(Tabbed({u"ID", u"5", u"Number"}));
    list.Add(Tabbed({u"Name", u"20", u"Customer", u"grid part"}));
    list.Add(u"City");
    Integer index = -1;
    // The name is the part before the first tab and matches in any case; City below has no tab, so
    // there the whole line is the name.
    EXPECT_TRUE(kxFindSelected(&list, u"name", index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(kxFindSelected(&list, u"CITY", index));
    EXPECT_EQ(index, 2);
    // The value 7 is no valid position in a list of three lines, so finding it again afterwards
    // proves that a failed search leaves the index alone.
    index = 7;
    EXPECT_FALSE(kxFindSelected(&list, u"Zip", index));
    EXPECT_EQ(index, 7);
    EXPECT_FALSE(kxFindSelected(nullptr, u"ID", index));
}

// ---- writers

TEST_F(KxSettingsTest, SetPictureMaskTakesWhatItIsTold) {
    // The take flags say which of the three values are to be stored. A value whose flag is false
    // is ignored and the line keeps its own.
    struct Case {
        const char* name;
        const char16_t* field;
        const char16_t* mask;
        bool autoFill, use, takeMask, takeAutoFill, takeUse;
        std::vector<String> lines;
    };
    const String name = Tabbed({u"Name", u"&*?", u"T", u"F"});
    const String zip = Tabbed({u"ZIP", u"#####", u"F", u"T"});
    // An empty mask deletes the line only when the mask is taken, so keep the mask passes one
    // without losing the line. A replaced line keeps its place but takes the caller's spelling, so
    // ZIP becomes zip.
    const Case cases[] = {
        {"replace all", u"Name", u"!*@", false, true, true, true, true, {Tabbed({u"Name", u"!*@", u"F", u"T"}), zip}},
        {"keep the mask", u"Name", u"", false, true, false, true, true, {Tabbed({u"Name", u"&*?", u"F", u"T"}), zip}},
        {"keep the flags", u"Name", u"##", false, true, true, false, false, {Tabbed({u"Name", u"##", u"T", u"F"}), zip}},
        {"empty mask deletes", u"name", u"", true, true, true, true, true, {zip}},
        {"field name as passed", u"zip", u"#", true, true, true, true, true, {name, Tabbed({u"zip", u"#", u"T", u"T"})}},
        {"new line", u"City", u"###", true, false, true, true, true,
         {name, zip, Tabbed({u"City", u"###", u"T", u"F"})}},
        {"nothing to add", u"City", u"", true, false, true, true, true, {name, zip}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new grid for each case keeps the lines written by one case out of the next.
        TTestGrid grid(nullptr);
        grid.GetPictureMasks()->Add(name);
        grid.GetPictureMasks()->Add(zip);
        kxSetPictureMask(&grid, c.field, c.mask, c.autoFill, c.use, c.takeMask, c.takeAutoFill, c.takeUse);
        std::vector<String> lines;
        for (Integer i = 0; i < grid.GetPictureMasks()->GetCount(); ++i)
            lines.push_back(grid.GetPictureMasks()->GetStrings(i));
        EXPECT_EQ(lines, c.lines);
    }
    // Neither a null component nor one without a list has anywhere to store the mask; the calls
    // have to return without raising, and an exception would fail the test.
    kxSetPictureMask(nullptr, u"Name", u"#", true, true, true, true, true);
    TComponent bare(nullptr);
    kxSetPictureMask(&bare, u"Name", u"#", true, true, true, true, true);
}

TEST_F(KxSettingsTest, SetRegexMasks) {
    TTestGrid grid(nullptr);
    TStrings* l = grid.GetRegexMasks();
    kxSetRegexMasks(&grid, u"Code", u"^[A-Z]{3}$", false, u"Three letters");
    EXPECT_EQ(l->GetStrings(0), Tabbed({u"Code", u"^[A-Z]{3}$", u"F", u"Three letters"}));
    // CODE finds the line stored as Code, so the line is replaced and not added a second time, and
    // the name takes the new spelling.
    kxSetRegexMasks(&grid, u"CODE", u"^\\d+$", true, u"");
    // Stops the test here if the count is wrong, before the next line reads an entry that may not
    // be there.
    ASSERT_EQ(l->GetCount(), 1);
    EXPECT_EQ(l->GetStrings(0), Tabbed({u"CODE", u"^\\d+$", u"T", u""}));
    kxSetRegexMasks(&grid, u"Other", u"", true, u"x"); // nothing to remove, nothing added
    EXPECT_EQ(l->GetCount(), 1);
    // An empty expression removes the line, again matching the name in any case.
    kxSetRegexMasks(&grid, u"code", u"", true, u"");
    EXPECT_EQ(l->GetCount(), 0);
    TComponent bare(nullptr);
    kxSetRegexMasks(&bare, u"Code", u"x", true, u"");
}

TEST_F(KxSettingsTest, SetControlType) {
    struct Case {
        const char16_t* field;
        const char16_t* kind;
        const char16_t* params;
        std::vector<String> lines;
    };
    // Writing matches field names in any case, unlike reading. An empty kind or the kind field, in
    // any case, removes an existing line and ignores the parameters. When the field has no line,
    // the kind field is stored like any other, as Field;field; shows. Empty parameters still leave
    // the second semicolon.
    const Case cases[] = {
        {u"active", u"Bitmap", u"", {u"Active;Bitmap;", u"Photo;Bitmap;"}}, // the old spelling stays
        {u"Active", u"field", u"", {u"Photo;Bitmap;"}},
        {u"Active", u"FIELD", u"x", {u"Photo;Bitmap;"}},
        {u"Active", u"", u"", {u"Photo;Bitmap;"}},
        {u"Field", u"field", u"", {u"Active;CheckBox;True;False", u"Photo;Bitmap;", u"Field;field;"}},
        {u"Notes", u"RichEdit", u"RichEdit1", {u"Active;CheckBox;True;False", u"Photo;Bitmap;", u"Notes;RichEdit;RichEdit1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.field) + " " + StringToUtf8(c.kind));
        TTestGrid grid(nullptr);
        grid.GetControlType()->Add(u"Active;CheckBox;True;False");
        grid.GetControlType()->Add(u"Photo;Bitmap;");
        kxDataSet_SetControl(&grid, c.field, c.kind, c.params);
        std::vector<String> lines;
        for (Integer i = 0; i < grid.GetControlType()->GetCount(); ++i) lines.push_back(grid.GetControlType()->GetStrings(i));
        EXPECT_EQ(lines, c.lines);
    }
    TComponent bare(nullptr);
    kxDataSet_SetControl(&bare, u"Active", u"CheckBox", u"");
}

// ---- the field list

TEST_F(KxSettingsTest, UpdateSelectedListsTheVisibleFields) {
    TComponent owner(nullptr);
    TClientDataSet* ds =
        test::BuildDataSet(&owner, {{u"ID:Integer", u"Name:String(20)", u"Secret:String(8)", u"City:String(15)"}});
    // A hidden field gets no line, so three of the four fields are expected.
    ds->FieldByName(u"Secret")->SetVisible(false);
    ds->FieldByName(u"Name")->SetDisplayLabel(u"Customer");
    ds->FieldByName(u"City")->SetDisplayWidth(30);
    TStringList list;
    // The old line must be gone afterwards, since the routine refills the list and does not add to
    // it.
    list.Add(u"old");
    kxDataSetUpdateSelected(ds, &list);
    ASSERT_EQ(list.GetCount(), 3);
    // A line reads field name, display width, label. For ID nothing was set, so these are the
    // field's own defaults: width 10 and its name as label.
    EXPECT_EQ(list.GetStrings(0), Tabbed({u"ID", u"10", u"ID"}));
    EXPECT_EQ(list.GetStrings(1), Tabbed({u"Name", u"20", u"Customer"}));
    EXPECT_EQ(list.GetStrings(2), Tabbed({u"City", u"30", u"City"}));
}

// Field name, visible, width and label, in field order.
std::vector<String> Layout(TDataSet* ds) {
    std::vector<String> out;
    // Each field becomes one string with a plus for visible or a minus for hidden: City+12:Town is
    // a visible City, 12 wide, labelled Town.
    for (TField* f : *ds->GetFields())
        out.push_back(f->GetFieldName() + (f->GetVisible() ? u"+" : u"-") + IntToStr(f->GetDisplayWidth()) + u":" +
                      f->GetDisplayLabel());
    return out;
}

TEST_F(KxSettingsTest, UpdateFieldPropertiesAppliesAFieldList) {
    TComponent owner(nullptr);
    TClientDataSet* ds = test::BuildDataSet(&owner, {{u"ID:Integer", u"Name:String(20)", u"City:String(15)"}});
    TStringList list;
    // The position of a line is the position its field moves to, and names match in any case. City
    // goes to 0, the unknown Gone uses up 1 and ID goes to 2, which leaves the unlisted Name
    // hidden at 1 with its old width and label.
    list.Add(Tabbed({u"city", u"12", u"Town"}));
    list.Add(Tabbed({u"Gone", u"5", u"counted"})); // no such field, but its place counts
    list.Add(Tabbed({u"ID", u"4", u"No.", u"grid part"}));
    kxDataSetUpdateFieldProperties(ds, &list);
    const std::vector<String> expected = {u"City+12:Town", u"Name-20:Name", u"ID+4:No."};
    EXPECT_EQ(Layout(ds), expected);
    // The dataset's controls must not stay disabled once the layout has been applied.
    EXPECT_FALSE(ds->ControlsDisabled());

    kxDataSetUpdateFieldProperties(ds, nullptr); // no list: every field hidden
    for (TField* f : *ds->GetFields()) EXPECT_FALSE(f->GetVisible());
}

TEST_F(KxSettingsTest, AMalformedLineHidesNoFieldAfterIt) {
    struct Case {
        const char* name;
        String bad;
        const char16_t* message;
        std::vector<String> layout;
    };
    // The usable parts of a bad line still apply. With the width wide, Name keeps 20 but takes the
    // label Who; with the label missing, it takes the width 30 and keeps its label. The layouts
    // here describe the state before the list's last line is applied.
    const Case cases[] = {
        {"width not a number", Tabbed({u"Name", u"wide", u"Who"}), u"'wide' is not a valid integer value",
         {u"ID+4:No.", u"Name+20:Who", u"City+12:Town"}},
        {"too few parts", Tabbed({u"Name", u"30"}), u"List index out of bounds (2)",
         {u"ID+4:No.", u"Name+30:Name", u"City+12:Town"}},
        {"field alone", String(u"Name"), u"List index out of bounds (1)", {u"ID+4:No.", u"Name+20:Name", u"City+12:Town"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TComponent owner(nullptr);
        TClientDataSet* ds = test::BuildDataSet(&owner, {{u"ID:Integer", u"Name:String(20)", u"City:String(15)"}});
        TStringList list;
        list.Add(Tabbed({u"ID", u"4", u"No."}));
        list.Add(c.bad);
        list.Add(Tabbed({u"City", u"12", u"Town"}));
        // The width x is the second failure, yet the message expected is the one for the earlier
        // bad line. The label again is still applied, so the routine works through the whole list
        // before it raises.
        list.Add(Tabbed({u"ID", u"x", u"again"})); // a later failure is not the one raised
        try {
            kxDataSetUpdateFieldProperties(ds, &list);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
            // A width that is no number is a conversion error, a missing part a list-index error.
            const bool listError = dynamic_cast<const EListError*>(&e) != nullptr;
            const bool convertError = dynamic_cast<const EConvertError*>(&e) != nullptr;
            // The expected class is read off the expected message: text starting with List index
            // means a list error, and the other case has to be a conversion error.
            EXPECT_EQ(listError, String(c.message).rfind(u"List index", 0) == 0);
            EXPECT_EQ(convertError, !listError);
        }
        std::vector<String> layout = Layout(ds);
        // The last line moved ID to the end and relabelled it.
        std::vector<String> expected = c.layout;
        // ID stands first in the case's layout, so that entry is dropped and added again at the
        // end. Its width stays 4 because x could not be converted.
        expected.erase(expected.begin());
        expected.push_back(u"ID+4:again");
        EXPECT_EQ(layout, expected);
        // The controls have to be enabled again even though the routine ended with an exception.
        EXPECT_FALSE(ds->ControlsDisabled());
    }
}

// ---- checks

class TFocusLink : public TDataLink {
public:
    std::vector<String> Focused;

protected:
    void FocusControl(TField** Field) override {
        // The name is copied first because the field pointer it is read through is then set to
        // null for the caller.
        Focused.push_back((*Field)->GetFieldName());
        *Field = nullptr;
    }
};

TEST_F(KxSettingsTest, ValidatePictureFieldsBeforePosting) {
    TComponent owner(nullptr);
    // The single record holds one value of each sort: AB fits its picture, 12a breaks the five
    // digits at its third character, and the phone is empty.
    auto* ds = Build<TTestDataSet>(&owner, {{u"Code:String", u"Zip:String", u"Phone:String"}, {u"AB", u"12a", u""}});
    ds->GetPictureMasks()->Add(Tabbed({u"Code", u"&&", u"T", u"T"}));
    ds->GetPictureMasks()->Add(Tabbed({u"Zip", u"#####", u"T", u"T"}));
    ds->GetPictureMasks()->Add(Tabbed({u"Phone", u"###-####", u"T", u"T"})); // empty text is valid
    auto* source = new TDataSource(&owner);
    source->SetDataSet(ds);
    TFocusLink link;
    // The link has to hang on the dataset's source, otherwise the request to focus the field would
    // not reach it.
    link.SetDataSource(source);
    std::vector<String> reported;
    TkxInvalidValueEvent onInvalid = [&](TDataSet* DataSet, TField* Field) {
        EXPECT_EQ(DataSet, ds);
        reported.push_back(Field->GetFieldName());
    };
    // Label and name now differ, which shows that the message uses the label while the handler
    // receives the field itself.
    ds->FieldByName(u"Zip")->SetDisplayLabel(u"Postal code");
    try {
        kxValidatePictureFields(ds, onInvalid);
        ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), u"Invalid characters. Field : Postal code");
    }
    EXPECT_EQ(reported, std::vector<String>{u"Zip"});
    EXPECT_EQ(link.Focused, std::vector<String>{u"Zip"});

    // Without a handler the error still comes, in the global's words.
    kxInternational->GetUserMessages()->SetPictureValidateError(u"Ung\u00fcltig: ");
    EXPECT_THROW(kxValidatePictureFields(ds, nullptr), EDatabaseError);
    // Only read-only fields are invalid: nothing is raised.
    ds->FieldByName(u"Zip")->SetReadOnly(true);
    kxValidatePictureFields(ds, onInvalid);
    ds->FieldByName(u"Zip")->SetReadOnly(false);
    // The stored value can only change in edit mode; 12345 fills the five digits, so the next
    // check has nothing to report.
    ds->Edit();
    ds->FieldByName(u"Zip")->SetAsString(u"12345");
    ds->Post();
    kxValidatePictureFields(ds, onInvalid);
    // Only the first call reported Zip: the second had no handler, the third passed over the field
    // and the last found a valid value.
    EXPECT_EQ(reported.size(), 1u);
    link.SetDataSource(nullptr);
}

TEST_F(KxSettingsTest, ATablesOwnPictureDecidesBeforePosting) {
    TComponent owner(nullptr);
    auto* table = Build<TkxTable>(&owner, {{u"Zip:String", u"Area:String"}, {u"12345", u"123"}});
    table->GetPictureMasks()->Add(Tabbed({u"Zip", u"#####", u"T", u"T"}));
    // Area holds 123, which fits, so the first check raises nothing.
    table->OwnPictures[u"Area"] = u"###"; // a picture the list does not name
    kxValidatePictureFields(table, nullptr);
    // The value 12345 fits the list's five digits but not these three, so the error expected below
    // can only come from the table's picture.
    table->OwnPictures[u"Zip"] = u"###"; // the table's own picture wins over the list
    std::vector<String> reported;
    try {
        kxValidatePictureFields(table, [&](TDataSet*, TField* Field) { reported.push_back(Field->GetFieldName()); });
        ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), u"Invalid characters. Field : Zip");
    }
    EXPECT_EQ(reported, std::vector<String>{u"Zip"});
}

TEST_F(KxSettingsTest, RegularExpressions) {
    struct Case {
        const char16_t* regex;
        bool ignoreCase;
        const char16_t* text;
        bool matches;
    };
    // The second member ignores case, the reverse of the case-sensitive flag in the regular
    // expression lines. The last row needs case folding beyond ASCII, as a small accented e has to
    // match its capital.
    const Case cases[] = {
        {u"\\d{3}", false, u"abc123", true}, // not anchored
        {u"^\\d{3}$", false, u"abc123", false},
        {u"\\d{3}", false, u"", true},        // an empty text passes
        {u"^[a-z]+$", false, u"ABC", false},
        {u"^[a-z]+$", true, u"ABC", true},
        {u"\u00e9", true, u"\u00c9T\u00c9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.regex) + " " + StringToUtf8(c.text));
        EXPECT_EQ(RegexMatch(c.regex, c.ignoreCase, c.text), c.matches);
    }
    // A broken expression raises as soon as there is text to test it on.
    EXPECT_THROW(RegexMatch(u"([a-z", false, u"x"), ERegularExpressionError);
    EXPECT_TRUE(RegexMatch(u"([a-z", false, u"")); // nothing to match: the expression is not built

    EXPECT_TRUE(RegexSyntaxValid(u"^\\d+$"));
    EXPECT_TRUE(RegexSyntaxValid(u"a*"));
    EXPECT_FALSE(RegexSyntaxValid(u"([a-z"));
    // The expression a{2,1} is malformed because its lower bound exceeds the upper one. An empty
    // expression, checked next, counts as invalid too.
    EXPECT_FALSE(RegexSyntaxValid(u"a{2,1}"));
    EXPECT_FALSE(RegexSyntaxValid(u""));
}

// ---- typing against a picture outside the masked edits

class KxPictureTypingTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        FForm = ShowForm();
        FEdit = new TEdit(FForm);
        FEdit->SetParent(FForm);
        FEdit->SetBounds(10, 10, 150, 21);
        // The edit needs its parent and bounds before it is asked to take the focus.
        FEdit->SetFocus();
        Pump();
    }
    void TearDown() override {
        // The form owns the edit, so deleting it removes both, and this happens before the base
        // class takes down its own set-up.
        delete FForm;
        ControlsTest::TearDown();
    }
    TForm* FForm = nullptr;
    TEdit* FEdit = nullptr;
};

TEST_F(KxPictureTypingTest, KeysTypedAtTheEnd) {
    struct Case {
        const char16_t* mask;
        bool autoFill;
        const char16_t* text;
        Integer selStart, selLength;
        Char key;
        bool consumed;
        const char16_t* after;
        Integer caret;
        Integer beeps;
    };
    // A key is handled only when the selection ends where the text ends. In 123-45 with start 5
    // and length 1 the sum is 6, the full length, so 9 replaces the 5 and gives 123-49; in 12 with
    // start 1 and length 0 the key is left to the edit. A malformed mask swallows the key without
    // a beep.
    const Case cases[] = {
        {u"###-####", true, u"12", 2, 0, u'3', true, u"123-", 4, 0},          // the literal follows
        {u"###-####", false, u"12", 2, 0, u'3', true, u"123", 3, 0},
        {u"###-####", true, u"123-456", 7, 0, u'7', true, u"123-4567", 8, 0}, // complete
        {u"###-####", true, u"123-4567", 0, 8, u'5', true, u"5", 1, 0},       // the whole text replaced
        {u"###-####", true, u"123-4567", 7, 1, u'9', true, u"123-4569", 8, 0},
        {u"###-####", true, u"123-45", 5, 1, u'9', true, u"123-49", 6, 0},
        {u"&&", true, u"a", 1, 0, u'b', true, u"AB", 2, 0},                   // rewritten as the picture says
        {u"###-####", true, u"12", 2, 0, u'x', true, u"12", 2, 1},            // refused with a beep
        {u"###-####", true, u"123-4567", 8, 0, u'8', true, u"123-4567", 8, 1}, // nothing more fits
        {u"[#", true, u"1", 1, 0, u'2', true, u"1", 1, 0},                     // a malformed mask changes nothing
        {u"###-####", true, u"12", 1, 0, u'3', false, u"12", 1, 0},           // inside the text: not handled here
        {u"###-####", true, u"12", 0, 1, u'3', false, u"12", 0, 0},
        {u"###-####", true, u"12", 2, 0, Char(8), false, u"12", 2, 0},        // control characters pass
        {u"@@@", true, u"ab", 2, 0, Char(255), false, u"ab", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.mask) + " " + StringToUtf8(c.text) + " +" + std::to_string(Integer(c.key)));
        FEdit->SetText(c.text);
        FEdit->SetSelStart(c.selStart);
        FEdit->SetSelLength(c.selLength);
        // Read before the call because the counter runs on from case to case; only the difference
        // belongs to this key.
        const Integer beeps = BeepCount();
        Char key = c.key;
        EXPECT_EQ(kxApplyPictureMask(FEdit, c.mask, c.autoFill, key), c.consumed);
        // A handled key is set to zero so that the edit does not insert it again, while one not
        // handled has to come back unchanged.
        EXPECT_EQ(key, c.consumed ? Char(0) : c.key);
        EXPECT_EQ(FEdit->GetText(), c.after);
        EXPECT_EQ(FEdit->GetSelStart(), c.caret);
        // The selection is checked only when the key was consumed without a beep; for a refused
        // key the table states just the text and the caret.
        if (c.consumed && c.beeps == 0) {
            EXPECT_EQ(FEdit->GetSelLength(), 0);
        }
        EXPECT_EQ(BeepCount() - beeps, c.beeps);
    }
}

TEST_F(KxPictureTypingTest, ValidPictureValue) {
    struct Case {
        const char16_t* mask;
        const char16_t* text;
        bool valid;
    };
    // Brackets enclose an optional part, so 123 is complete for ###[-####] but not for ###-####.
    // The text ab passes && although typing would turn it into capitals.
    const Case cases[] = {
        {u"###-####", u"123-4567", true},
        {u"###-####", u"123-456", false}, // incomplete
        {u"###-####", u"123", false},
        {u"###-####", u"", true},          // an empty text always passes
        {u"", u"anything", true},           // and so does every text without a mask
        {u"&&", u"ab", true},
        {u"[#", u"1", false},               // a malformed mask passes nothing
        {u"###[-####]", u"123", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.mask) + " " + StringToUtf8(c.text));
        FEdit->SetText(c.text);
        EXPECT_EQ(kxValidPictureValue(FEdit, c.mask), c.valid);
        EXPECT_EQ(FEdit->GetText(), c.text); // the check rewrites nothing
    }
}

// ---- clearing the controls a control-type list names

// A data-aware windowed control, by name.
class TTestDBEdit : public TWinControl {
    VELMORA_CLASS_PUBLISHED(TTestDBEdit, TWinControl)
public:
    using TWinControl::TWinControl;
    // Borrowed like the grid's source; clearing a control's binding sets this to null and empties
    // the field name.
    TDataSource* FDataSource = nullptr;
    String FDataField;
};

// Both names have to exist on the control, since a routine that is given only the grid reaches
// this class through its published properties.
VELMORA_PUBLISHED(TTestDBEdit) {
    r.Property(u"DataSource", &TTestDBEdit::FDataSource);
    r.Property(u"DataField", &TTestDBEdit::FDataField);
}

// The same settings on a component that is not windowed.
class TTestDBLabel : public TComponent {
    VELMORA_CLASS_PUBLISHED(TTestDBLabel, TComponent)
public:
    using TComponent::TComponent;
    TDataSource* FDataSource = nullptr;
    String FDataField;
};

VELMORA_PUBLISHED(TTestDBLabel) {
    r.Property(u"DataSource", &TTestDBLabel::FDataSource);
    r.Property(u"DataField", &TTestDBLabel::FDataField);
}

class KxClearControlsTest : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        FForm = new TForm(nullptr);
        FSource = new TDataSource(FForm);
        FGrid = new TTestGrid(FForm);
        // With the switch off the grid's own list is in use; only the test about the dataset's
        // list turns it on again.
        FGrid->FControlInfoInDataSet = false;
    }
    void TearDown() override {
        // The form owns the source, the grid and the controls created under it, so this one delete
        // releases them all.
        delete FForm;
        VelmoraTest::TearDown();
    }
    template <class T>
    T* Bound(TComponent* Owner, const String& Name) {
        // T needs a constructor taking an owner and the two binding members. All controls start
        // with the same source and field name, so a cleared binding stands out from an untouched
        // one.
        auto* c = new T(Owner);
        c->SetName(Name);
        c->FDataSource = FSource;
        c->FDataField = u"Field";
        return c;
    }
    TForm* FForm = nullptr;
    TDataSource* FSource = nullptr;
    TTestGrid* FGrid = nullptr;
};

TEST_F(KxClearControlsTest, UnbindsTheNamedControlsAndEmptiesTheList) {
    TTestDBEdit* nameEdit = Bound<TTestDBEdit>(FForm, u"NameEdit");
    TTestDBEdit* cityCombo = Bound<TTestDBEdit>(FForm, u"CityCombo");
    TTestDBEdit* notesEdit = Bound<TTestDBEdit>(FForm, u"NotesEdit");
    TTestDBEdit* lookup = Bound<TTestDBEdit>(FForm, u"Lookup1");
    TTestDBEdit* other = Bound<TTestDBEdit>(FForm, u"OtherEdit");
    TTestDBLabel* label = Bound<TTestDBLabel>(FForm, u"Label1");
    TStrings* list = FGrid->GetControlType();
    // The third part names the component to unbind. The field name in front plays no part in the
    // search: all controls here are bound to a field called Field.
    list->Add(u"Name;CustomEdit;NameEdit");
    list->Add(u"City;combo;CityCombo"); // kinds in any case
    list->Add(u"Notes;RichEdit;NotesEdit");
    list->Add(u"Code;LookupCombo;Lookup1");
    list->Add(u"Memo;LookupCombo;Label1"); // not windowed: left bound
    list->Add(u"Active;CheckBox;OtherEdit"); // not a kind with a control on the form
    list->Add(u"Extra;CustomEdit;Missing");  // no such component
    list->Add(u"Plain");
    kxClearControls(FGrid);
    for (TTestDBEdit* e : {nameEdit, cityCombo, notesEdit, lookup}) {
        SCOPED_TRACE(StringToUtf8(e->GetName()));
        EXPECT_EQ(e->FDataSource, nullptr);
        EXPECT_EQ(e->FDataField, u"");
    }
    EXPECT_EQ(other->FDataSource, FSource);
    EXPECT_EQ(other->FDataField, u"Field");
    EXPECT_EQ(label->FDataSource, FSource);
    // Every line goes, including those that unbound nothing.
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(KxClearControlsTest, TheNearestFrameOrFormIsSearched) {
    // A grid on a frame finds the frame's controls, not the form's.
    auto* frame = new TFrame(FForm);
    // The frame owns the grid and the form owns the frame, so going up from the grid meets the
    // frame first.
    auto* grid = new TTestGrid(frame);
    grid->FControlInfoInDataSet = false;
    TTestDBEdit* onForm = Bound<TTestDBEdit>(FForm, u"Edit1");
    // Two components may share the name Edit1 because their owners differ, and that name alone
    // cannot tell which should be cleared.
    TTestDBEdit* onFrame = Bound<TTestDBEdit>(frame, u"Edit1");
    grid->GetControlType()->Add(u"Name;CustomEdit;Edit1");
    kxClearControls(grid);
    EXPECT_EQ(onFrame->FDataSource, nullptr);
    EXPECT_EQ(onForm->FDataSource, FSource);

    // Without an owning form nothing is looked up; the list still empties.
    TTestGrid loose(nullptr);
    loose.FControlInfoInDataSet = false;
    loose.GetControlType()->Add(u"Name;CustomEdit;Edit1");
    kxClearControls(&loose);
    EXPECT_EQ(onForm->FDataSource, FSource);
    EXPECT_EQ(loose.GetControlType()->GetCount(), 0);
}

TEST_F(KxClearControlsTest, TheDataSetsListWhenTheControlTakesItFromThere) {
    TTestDataSet* ds = Build<TTestDataSet>(FForm, {{u"Name:String"}, {u"a"}});
    FSource->SetDataSet(ds);
    FGrid->FDataSource = FSource;
    FGrid->FControlInfoInDataSet = true;
    TTestDBEdit* edit = Bound<TTestDBEdit>(FForm, u"NameEdit");
    ds->GetControlType()->Add(u"Name;CustomEdit;NameEdit");
    // The same line is in both lists, so the edit would be unbound either way; the two counts at
    // the end show which list was used.
    FGrid->GetControlType()->Add(u"Name;CustomEdit;NameEdit");
    kxClearControls(FGrid);
    EXPECT_EQ(edit->FDataSource, nullptr);
    EXPECT_EQ(ds->GetControlType()->GetCount(), 0);
    EXPECT_EQ(FGrid->GetControlType()->GetCount(), 1); // the control's own list is not the one in use
}

TEST_F(KxClearControlsTest, ALineWithoutItsControlNameRaisesAndKeepsTheList) {
    FGrid->GetControlType()->Add(u"Name;CustomEdit");
    // The kind CustomEdit calls for a control name, and reading the missing third part raises a
    // list error. The list is emptied only after its lines are handled, so the line is still
    // there.
    EXPECT_THROW(kxClearControls(FGrid), EListError);
    EXPECT_EQ(FGrid->GetControlType()->GetCount(), 1);
    // Other kinds need no third part.
    FGrid->GetControlType()->SetStrings(0, u"Active;CheckBox");
    kxClearControls(FGrid);
    EXPECT_EQ(FGrid->GetControlType()->GetCount(), 0);
    kxClearControls(nullptr); // nothing to clear
}

TEST_F(KxSettingsTest, RoutinesWithoutTheirDataSetListOrEditRaise) {
    TStringList list;
    TComponent owner(nullptr);
    TClientDataSet* ds = test::BuildDataSet(&owner, {{u"ID:Integer"}});
    Char key = u'1';
    // Unlike the readers and writers above, which accept a null component, these routines cannot
    // work without their main argument. For the field properties only a missing dataset is an
    // error: a missing list hides every field instead.
    const std::function<void()> calls[] = {
        [&] { kxDataSetUpdateSelected(nullptr, &list); },
        [&] { kxDataSetUpdateSelected(ds, nullptr); },
        [&] { kxDataSetUpdateFieldProperties(nullptr, &list); },
        [&] { kxValidatePictureFields(nullptr, nullptr); },
        [&] { kxApplyPictureMask(nullptr, u"#", true, key); },
        [&] { kxValidPictureValue(nullptr, u"#"); },
        [&] { kxDataSetCompareBookmarks(nullptr, TBookmark(), TBookmark()); },
    };
    for (const auto& call : calls) EXPECT_THROW(call(), EArgumentException);
    // The failed picture call must not have consumed the key, which the lambda passed by
    // reference.
    EXPECT_EQ(key, u'1');
}

} // namespace
} // namespace velmora

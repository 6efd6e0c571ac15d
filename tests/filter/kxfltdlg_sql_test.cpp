// The criteria as SQL: the condition per field type and option, the merge
// into real SQL texts line by line and as a whole, the field list of the
// tables a query reads, and injection values run on SQLite through the
// engine's query.
#include "tests/filter/filterfixture.h"

#include "platform/classes/classregistry.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/services.h"

#include <algorithm>
#include <cmath>

namespace velmora::filtertest {
namespace {

// A dialog whose field list the test gives.
class TFixedFieldsDialog : public TkxFilterDialog {
public:
    using TkxFilterDialog::TkxFilterDialog;
    // Does nothing, so the entries a test adds through AddDBFieldInfo stay as they are and no
    // table has to exist for them.
    void InitQueryFields() override {}
};

// Copies the lines into a vector so that a test compares them one by one with a literal list,
// where a difference in line breaks counts as much as one in the words.
std::vector<String> LinesOf(TStrings* Lines) {
    std::vector<String> out;
    for (Integer i = 0; i < Lines->GetCount(); ++i) out.push_back(Lines->Get(i));
    return out;
}

// Adds a scripted filter window to the folder and owner of the base fixture. Unless a test changes
// the script, the window answers OK and reports the criteria as changed.
class SQLTest : public FilterTest {
protected:
    void SetUp() override {
        FilterTest::SetUp();
        // Has to follow the base SetUp, which sets the window factory to null and would take this
        // script's factory away again.
        FWindow = std::make_unique<TWindowScript>();
    }
    void TearDown() override {
        // The installed factory holds a pointer to this script. Resetting the script first removes
        // the factory with it, so no window can be made from a dead script while the base frees
        // the components.
        FWindow.reset();
        FilterTest::TearDown();
    }
    // Builds a dialog over a query that is not opened, with a field list made by hand. Query,
    // source and dialog belong to FOwner, so a caller need not free them, and each call starts
    // from a fresh SQL text.
    TFixedFieldsDialog* Fixed() {
        auto* query = new TQuery(FOwner.get());
        query->GetSQL()->SetText(u"select * from T");
        auto* source = new TDataSource(FOwner.get());
        source->SetDataSet(query);
        auto* d = new TFixedFieldsDialog(FOwner.get());
        d->SetDataSource(source);
        d->SetFilterMethod(fdByQueryModify);
        struct TEntry {
            const char16_t* Logical;
            const char16_t* Physical;
            const char16_t* Table;
            TFieldType Type;
            Integer Size;
        };
        // The entries differ in what the SQL writer must handle: no table, an alias, a column with
        // a blank, a table name with a point, and the field types. Size 10 matters for ranges,
        // where an upper bound is filled up to that length.
        for (const TEntry& e : std::vector<TEntry>{{u"Name", u"NAME", u"", ftString, 10},
                                                    {u"CName", u"NAME", u"C", ftString, 10},
                                                    {u"OrderDate", u"Order Date", u"ORD", ftString, 10},
                                                    {u"CustName", u"NAME", u"CUST.DB", ftString, 10},
                                                    {u"Age", u"AGE", u"", ftInteger, 0},
                                                    {u"Active", u"ACTIVE", u"", ftBoolean, 0},
                                                    {u"Stamp", u"STAMP", u"", ftTimeStamp, 0},
                                                    {u"At", u"AT", u"", ftDateTime, 0},
                                                    {u"Notes", u"NOTES", u"", ftMemo, 0}}) {
            TkxDBFieldInfo* info = d->AddDBFieldInfo();
            // A criterion names the logical field; the physical name and the table are what end up
            // in the condition. CName with table C thus becomes C.NAME.
            info->LogicalFieldName = e.Logical;
            info->PhysicalFieldName = e.Physical;
            info->TableName = e.Table;
            info->FieldType = e.Type;
            info->Size = e.Size;
        }
        return d;
    }
    std::unique_ptr<TWindowScript> FWindow;
};

// Holds the arguments of AddCriterion as a table row. Value is left empty for a range, which reads
// Min and Max instead, and an empty bound leaves that side open.
struct TCriterion {
    const char16_t* Field;
    TkxFilterMatchType Match;
    String Value;
    String Min = String();
    String Max = String();
    Boolean CaseSensitive = false;
    Boolean NonMatching = false;
};

TEST_F(SQLTest, ConditionPerTypeCaseAndQuoting) {
    // The whole part of a date value is its day number; taking the expected text from there keeps
    // the last case free of a hand-computed number.
    const String day = IntToStr(Int64(std::floor(EncodeDate(2024, 3, 5))));
    struct TCase {
        const char* Name;
        std::vector<TCriterion> Criteria;
        std::vector<String> Lines;
    };
    // Each case pairs criteria with the exact lines expected. The value 50%_! shows the escaping:
    // its own signs become !%, !_ and !!, while the % added for the start match stays bare, and
    // the escape clause appears because of them. In the range case the upper bound c is filled
    // with z to the field's ten characters, so that longer names starting with c still fall
    // inside.
    const std::vector<TCase> cases = {
        {"case-insensitive start with an alias", {{u"CName", fdMatchStart, u"smi"}}, {u"(Upper(C.NAME) like 'SMI%')"}},
        {"a quote is doubled, never put in double quotes",
         {{u"Name", fdMatchExact, u"o'hara", u"", u"", true}}, {u"(NAME='o''hara')"}},
        {"a column with a blank", {{u"OrderDate", fdMatchExact, u"x", u"", u"", true}}, {u"(ORD.\"Order Date\"='x')"}},
        {"a table with a point, case-sensitive",
         {{u"CustName", fdMatchExact, u"x", u"", u"", true}}, {u"(\"CUST.DB\".NAME='x')"}},
        {"a table with a point, case-insensitive",
         {{u"CustName", fdMatchExact, u"x"}}, {u"(Upper(\"CUST.DB\".NAME)='X')"}},
        {"the null word", {{u"Name", fdMatchExact, u"null", u"", u"", true}}, {u"(NAME is NULL)"}},
        {"a value and the null word",
         {{u"Name", fdMatchExact, u"smith or null", u"", u"", true}}, {u"(NAME='smith' or NAME is NULL)"}},
        {"typed wildcards match themselves",
         {{u"Name", fdMatchStart, u"50%_!"}}, {u"(Upper(NAME) like '50!%!_!!%' escape '!')"}},
        {"an exact memo goes through like", {{u"Notes", fdMatchExact, u"a%", u"", u"", true}},
         {u"(NOTES like 'a!%' escape '!')"}},
        {"numbers from their values", {{u"Age", fdMatchExact, u" 030 or 40"}}, {u"(AGE=30 or AGE=40)"}},
        {"a number ignores the wildcard of its match", {{u"Age", fdMatchStart, u"3"}}, {u"(AGE=3)"}},
        {"Booleans", {{u"Active", fdMatchExact, u"true"}, {u"Active", fdMatchExact, u"1"}},
         {u"(ACTIVE=TRUE)", u" and", u"(ACTIVE=1)"}},
        {"ranges", {{u"Age", fdMatchRange, u"", u"20", u"30"}, {u"Name", fdMatchRange, u"", u"a'b", u"c"}},
         {u"   AGE >= 20", u" and", u"   AGE <= 30", u" and", u"   NAME >= 'a''b'", u" and", u"   NAME <= 'czzzzzzzzz'"}},
        {"non-matching first and second",
         {{u"Name", fdMatchExact, u"a", u"", u"", true, true}, {u"Age", fdMatchExact, u"1", u"", u"", false, true}},
         {u"  not", u"(NAME='a')", u"  and not", u"(AGE=1)"}},
        {"date-time in the day-first mode",
         {{u"At", fdMatchExact, DateTimeToStr(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0))}},
         {u"(   AT='5/3/2024 14:7:9')"}},
        {"a time-stamp range as day numbers", {{u"Stamp", fdMatchRange, u"", DateToStr(EncodeDate(2024, 3, 5)), u""}},
         {u"   STAMP >= " + day}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFixedFieldsDialog* d = Fixed();
        // These two settings show in the last two cases: the day comes before the month in the
        // literal for At, and Stamp is compared with a day number instead of a quoted date.
        d->SetQueryFormatDateMode(qfdDayMonthYear);
        d->GetFilterPropertyOptions()->SetTimeStampAsValue(true);
        for (const TCriterion& k : c.Criteria)
            AddCriterion(d, k.Field, k.Match, k.Value, k.Min, k.Max, k.CaseSensitive, k.NonMatching);
        TStringList lines;
        EXPECT_TRUE(d->ExecuteDialog(false, &lines));
        EXPECT_EQ(LinesOf(&lines), c.Lines);
        // The dialog must keep the same lines in its own clause as it hands out through the list
        // passed in.
        EXPECT_EQ(LinesOf(d->SQLWhereClause.get()), c.Lines);
        // A message box would mean that a criterion was refused, even if the lines happened to
        // agree.
        EXPECT_TRUE(ScriptedDialogs().Asked().empty());
    }
}

TEST_F(SQLTest, DateLiteralsPerMode) {
    // The criterion gets its text from the same conversion family that reads it back, so the test
    // does not depend on how dates are written on the machine. The expected literals have a fixed
    // form of their own.
    const String date = DateToStr(EncodeDate(2024, 3, 5));
    const String time = TimeToStr(EncodeTime(4, 7, 9, 0));
    struct TCase {
        TkxQueryFormatDateMode Mode;
        std::vector<String> Lines;
    };
    // The mode changes the order of the date parts and puts the year first in the last case, but
    // leaves the time alone. Parts carry no leading zeros: 04:07:09 becomes 4:7:9.
    const std::vector<TCase> cases = {
        {qfdMonthDayYear, {u"(ON='3/5/2024')", u" and", u"(   TM='4:7:9')"}},
        {qfdDayMonthYear, {u"(ON='5/3/2024')", u" and", u"(   TM='4:7:9')"}},
        {qfdYearMonthDay, {u"(ON='2024/3/5')", u" and", u"(   TM='4:7:9')"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        TFixedFieldsDialog* d = Fixed();
        // Adds a pure date and a pure time field to the fixed list. Their table name is not set,
        // so the columns appear without a prefix.
        for (auto [name, type] : {std::pair{u"On", ftDate}, std::pair{u"Tm", ftTime}}) {
            TkxDBFieldInfo* e = d->AddDBFieldInfo();
            e->LogicalFieldName = name;
            e->PhysicalFieldName = UpperCase(name);
            e->FieldType = type;
        }
        d->SetQueryFormatDateMode(c.Mode);
        AddCriterion(d, u"On", fdMatchExact, date);
        AddCriterion(d, u"Tm", fdMatchExact, time);
        TStringList lines;
        EXPECT_TRUE(d->ExecuteDialog(false, &lines));
        EXPECT_EQ(LinesOf(&lines), c.Lines);
    }
}

// Checks that a refusal is all or nothing: a good criterion stands before the bad one, and neither
// may leave a trace in the query or in the stored clause.
TEST_F(SQLTest, RefusedValuesAndMissingFieldsLeaveEverythingAsItWas) {
    struct TCase {
        TCriterion Criterion;
        Boolean Converts; // raises the conversion error, else a missing field
    };
    // Typed fields must refuse text that does not convert, in a plain value as well as in either
    // bound of a range. The last case converts nothing, because its field is not in the list.
    const std::vector<TCase> cases = {
        {{u"Age", fdMatchExact, u"1);DELETE FROM T;--"}, true},
        {{u"Active", fdMatchExact, u"x' OR '1'='1"}, true},
        {{u"Age", fdMatchRange, u"", u"1) or (1=1", u""}, true},
        {{u"Age", fdMatchRange, u"", u"", u"1;--"}, true},
        {{u"At", fdMatchExact, u"x'); DROP TABLE T; --"}, true},
        {{u"Nowhere", fdMatchExact, u"x"}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Criterion.Value + c.Criterion.Min + c.Criterion.Max));
        TFixedFieldsDialog* d = Fixed();
        AddCriterion(d, u"Name", fdMatchExact, u"a");
        AddCriterion(d, c.Criterion.Field, c.Criterion.Match, c.Criterion.Value, c.Criterion.Min, c.Criterion.Max);
        // A marker from an earlier run. If the clause were emptied or refilled before the values
        // had been converted, this line would be gone.
        d->SQLWhereClause->Add(u"(before)");
        // The messages are counted below, so those of an earlier case must not be among them.
        ScriptedDialogs().Clear();
        if (c.Converts) {
            EXPECT_THROW(d->Execute(), EConvertError);
        } else {
            // A missing field does not raise: Execute returns false after exactly one message that
            // names the field.
            EXPECT_FALSE(d->Execute());
            ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
            EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"TkxFilterDialog: Field not found (Nowhere)");
        }
        // The cast holds because Fixed attaches a TQuery as the dataset.
        auto* query = static_cast<TQuery*>(d->GetPrimaryDataSet());
        EXPECT_EQ(LinesOf(query->GetSQL()), (std::vector<String>{u"select * from T"}));
        EXPECT_EQ(LinesOf(d->SQLWhereClause.get()), (std::vector<String>{u"(before)"}));
    }
}

// ---- merging into the SQL text

TEST_F(SQLTest, MergeLineByLine) {
    const String w = u"(NAME='A')";
    struct TCase {
        std::vector<String> Before;
        std::vector<String> After;
    };
    // An existing condition is put in brackets before the new one is joined: without them, X=1 or
    // Y=2 And NAME='A' would pass every row with X=1. The closing bracket starts a new line, since
    // after "-- last" it would be part of the SQL comment. Keywords inside brackets or quotes do
    // not count as clauses, and in a union this mode extends just the first select.
    const std::vector<TCase> cases = {
        {{u"select * from T"}, {u"select * from T", u"Where", w}},
        {{u"select * from T where X=1"}, {u"select * from T where (X=1", u") And", w}},
        {{u"select * from T", u"order by NAME"}, {u"select * from T", u"Where", w, u"order by NAME"}},
        {{u"select * from T order by NAME"}, {u"select * from T", u"Where", w, u"order by NAME"}},
        {{u"select * from T where X=1 order by NAME"}, {u"select * from T where (X=1 ", u") And", w, u"order by NAME"}},
        {{u"select * from T where X=1 or Y=2"}, {u"select * from T where (X=1 or Y=2", u") And", w}},
        {{u"select * from T where", u"X=1", u"order by N"}, {u"select * from T where (", u"X=1", u") And", w, u"order by N"}},
        {{u"select (select max(B) from U where U.K=T.K) M from T"},
         {u"select (select max(B) from U where U.K=T.K) M from T", u"Where", w}},
        {{u"select *", u"from (select * from T where X=1) S", u"where Y=2"},
         {u"select *", u"from (select * from T where X=1) S", u"where (Y=2", u") And", w}},
        {{u"select NAME from T where ID in (select REF from U where KIND=10) order by NAME"},
         {u"select NAME from T where (ID in (select REF from U where KIND=10) ", u") And", w, u"order by NAME"}},
        {{u"select CITY, count(*) from T", u"group by CITY", u"having count(*) > 1"},
         {u"select CITY, count(*) from T", u"Where", w, u"group by CITY", u"having count(*) > 1"}},
        {{u"select * from T where NOTE = 'order by where' -- last"},
         {u"select * from T where (NOTE = 'order by where' -- last", u") And", w}},
        {{u"select A from T union select A from U"}, {u"select A from T", u"Where", w, u"union select A from U"}},
        {{u"select * from T for update"}, {u"select * from T", u"Where", w, u"for update"}},
        {{u"select * from T plan (T natural)"}, {u"select * from T", u"Where", w, u"plan (T natural)"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Before[0]));
        auto* query = new TQuery(FOwner.get());
        // The text is added line by line because the split into lines is part of what is tested; a
        // clause may start a line or stand in the middle of one.
        for (const String& l : c.Before) query->GetSQL()->Add(l);
        TkxFilterDialog* d = Dialog(query);
        TStringList where;
        where.Add(w);
        // Called directly with a ready clause, so no criteria, field list or window take part in
        // these cases.
        d->ReplaceWhereClause(&where);
        EXPECT_EQ(LinesOf(query->GetSQL()), c.After);
    }
}

TEST_F(SQLTest, MergeTheWholeTextSelectBySelect) {
    struct TCase {
        const char16_t* Before;
        const char16_t* After;
    };
    // Here both selects of a union get the condition, unlike in the line-by-line merge. A union or
    // select inside brackets or quotes belongs to the outer condition and is not split off. When a
    // bracket is left open, the text comes back unchanged.
    const std::vector<TCase> cases = {
        {u"select name from T where id in (select ref from U where kind=10) order by name",
         u"select name from T where ( id in (select ref from U where kind=10) ) AND (NAME='A') order by name"},
        {u"select a from T union select a from U",
         u"select a from T WHERE (NAME='A')  union select a from U WHERE (NAME='A') "},
        {u"select * from T", u"select * from T WHERE (NAME='A') "},
        {u"select a from T where x=1 or y=2 group by a", u"select a from T where ( x=1 or y=2 ) AND (NAME='A') group by a"},
        {u"select * from T where id in (select a from U union select b from V)",
         u"select * from T where ( id in (select a from U union select b from V) ) AND (NAME='A') "},
        {u"select * from T where x = 'union select'", u"select * from T where ( x = 'union select' ) AND (NAME='A') "},
        {u"select * from T where (x=1", u"select * from T where (x=1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Before));
        auto* query = new TQuery(FOwner.get());
        query->GetSQL()->Add(c.Before);
        TkxFilterDialog* d = Dialog(query);
        // Element 3 of Patch switches ReplaceWhereClause from the line-by-line merge to the one
        // over the whole text. It has to be set before the call.
        d->Patch.PutElement({3}, true);
        TStringList where;
        where.Add(u"(NAME='A')");
        d->ReplaceWhereClause(&where);
        // GetText ends the single line with a line break, which the expected text must therefore
        // carry too.
        EXPECT_EQ(query->GetSQL()->GetText(), String(c.After) + u"\n");
    }
}

TEST_F(SQLTest, ParameterValuesSurviveTheRewrite) {
    auto* query = new TQuery(FOwner.get());
    query->GetSQL()->SetText(u"select * from T where ID > :LOW");
    // The value is set before the rewrite, because a new SQL text can make a query build its
    // parameters anew; the filter has to carry the 7 across.
    query->ParamByName(u"LOW")->SetAsInteger(7);
    TkxFilterDialog* d = Dialog(query);
    TStringList where;
    where.Add(u"(NAME='A')");
    d->ReplaceWhereClause(&where);
    EXPECT_EQ(LinesOf(query->GetSQL()), (std::vector<String>{u"select * from T where (ID > :LOW", u") And", u"(NAME='A')"}));
    EXPECT_EQ(query->ParamByName(u"LOW")->GetAsInteger(), 7);

    // A text property is read and written as lines.
    TClientDataSet* client = test::BuildNumbered(FOwner.get(), 2);
    // A client dataset keeps its command in a string property rather than in a list of lines. The
    // merged lines come back joined by CR LF, without a break at the end.
    SetStrProp(client, u"CommandText", u"select * from T order by ID");
    TkxFilterDialog* cd = Dialog(client);
    cd->ReplaceWhereClause(&where);
    EXPECT_EQ(GetStrProp(client, u"CommandText"), u"select * from T\r\nWhere\r\n(NAME='A')\r\norder by ID");
}

// ---- on SQLite

class EngineTest : public SQLTest {
protected:
    // Opens a query on the test's SQLite file. It belongs to FOwner, but a test may delete it
    // earlier to let go of the table.
    TQuery* Query(const String& Text) {
        auto* q = new TQuery(FOwner.get());
        q->SetDatabaseName(File());
        q->GetSQL()->SetText(Text);
        q->Open();
        return q;
    }
    // Reads the count through a query of its own, so the result does not depend on a filter set on
    // another query, and deletes it at once.
    Integer Count(const String& Table) {
        TQuery* q = Query(u"select count(*) as N from " + Table);
        const Integer n = q->FieldByName(u"N")->GetAsInteger();
        delete q;
        return n;
    }
    // With fmUseSQL the dialog finds the tables in the query's own text and reads the fields of
    // each through a temporary query.
    TkxFilterDialog* SQLDialog(TQuery* Q) {
        TkxFilterDialog* d = Dialog(Q);
        d->SetFilterMethod(fdByQueryModify);
        d->SetFieldsFetchMethod(fmUseSQL);
        return d;
    }
};

TEST_F(EngineTest, TheFieldListHasEveryTableOfFromWithItsAlias) {
    Sql(u"CREATE TABLE CUSTOMER (CUSTNO INTEGER, NAME VARCHAR(20))");
    Sql(u"CREATE TABLE ORDERS (ORDERNO INTEGER, CUSTNO INTEGER, AMOUNT FLOAT)");
    Sql(u"INSERT INTO CUSTOMER VALUES (1, 'Smith'), (2, 'Jones')");
    Sql(u"INSERT INTO ORDERS VALUES (10, 1, 5.5), (11, 2, 7), (12, 1, 9)");
    // One alias is written without AS and one with it; both forms must be recognised.
    TQuery* q = Query(u"select C.NAME, O.ORDERNO from CUSTOMER C, ORDERS AS O where C.CUSTNO = O.CUSTNO");
    TkxFilterDialog* d = SQLDialog(q);
    d->InitFields();
    std::vector<String> got;
    for (Integer i = 0; i < d->GetFieldList()->GetCount(); ++i) {
        auto* e = static_cast<TkxDBFieldInfo*>(d->GetFieldList()->Get(i));
        got.push_back(e->LogicalFieldName + u"|" + e->PhysicalFieldName + u"|" + e->TableName);
    }
    // The list comes from the tables, not from the selected columns, so AMOUNT is there although
    // the query does not return it. CUSTNO exists in both tables and is listed once, under the
    // first, which keeps a lookup by logical name unique.
    EXPECT_EQ(got, (std::vector<String>{u"CUSTNO|CUSTNO|C", u"NAME|NAME|C", u"ORDERNO|ORDERNO|O", u"AMOUNT|AMOUNT|O"}));
    EXPECT_EQ(d->GetDBInfoForField(u"AMOUNT")->FieldType, ftFloat);

    // A criterion on each table, by its alias, keeps the join's condition.
    AddCriterion(d, u"NAME", fdMatchStart, u"sm");
    AddCriterion(d, u"AMOUNT", fdMatchRange, u"", u"6", u"");
    d->ApplyFilter();
    EXPECT_TRUE(q->GetActive());
    // Smith has the orders 10 and 12 with the amounts 5.5 and 9, and the lower bound 6 leaves
    // order 12.
    EXPECT_EQ(test::Column(q, u"ORDERNO"), (std::vector<String>{u"12"}));
    EXPECT_EQ(LinesOf(q->GetSQL()),
              (std::vector<String>{u"select C.NAME, O.ORDERNO from CUSTOMER C, ORDERS AS O where (C.CUSTNO = O.CUSTNO",
                                   u") And", u"(Upper(C.NAME) like 'SM%')", u" and", u"   O.AMOUNT >= 6"}));
    // The next application starts from the text before the first; clearing
    // puts it back.
    d->ClearFilter();
    AddCriterion(d, u"ORDERNO", fdMatchExact, u"11");
    d->ApplyFilter();
    // Order 11 belongs to Jones. Had the condition on SM% stayed in the text, no row would be
    // left.
    EXPECT_EQ(test::Column(q, u"NAME"), (std::vector<String>{u"Jones"}));
    d->ClearFilter();
    EXPECT_EQ(LinesOf(q->GetSQL()), (std::vector<String>{
                                        u"select C.NAME, O.ORDERNO from CUSTOMER C, ORDERS AS O where C.CUSTNO = O.CUSTNO"}));

    // A quoted name keeps its point and takes the alias after it.
    TQuery* quoted = Query(u"select * from CUSTOMER");
    // Set after opening, because the database has no table of this name and the query could not be
    // opened with it.
    quoted->GetSQL()->SetText(u"select * from \"customer.db\" C");
    TkxFilterDialog* qd = SQLDialog(quoted);
    std::vector<String> temps;
    // The event hands over the temporary query while its text can still be changed. The test notes
    // the text the dialog made, then puts in one that the database can run.
    qd->OnInitTempDataSet = [&](TObject*, TDataSet*, TDataSet* Temp) {
        temps.push_back(static_cast<TQuery*>(Temp)->GetSQL()->GetStrings(0));
        static_cast<TQuery*>(Temp)->GetSQL()->SetText(u"select * from CUSTOMER");
    };
    qd->InitFields();
    // The temporary text names the table without its quotes and without the alias; the alias
    // reappears in the entry's TableName below.
    EXPECT_EQ(temps, (std::vector<String>{u"Select * from CUSTOMER.DB"}));
    ASSERT_EQ(qd->GetFieldList()->GetCount(), 2);
    EXPECT_EQ(static_cast<TkxDBFieldInfo*>(qd->GetFieldList()->Get(0))->TableName, u"C");
}

TEST_F(EngineTest, FieldOriginsAndTheTableClass) {
    TClientDataSet* ds = test::BuildDataSet(FOwner.get(), {{u"ORDERNO:Integer", u"Name:String(8)"}});
    ds->FieldByName(u"ORDERNO")->SetOrigin(u"ORDERS.ORDERNO");
    TkxFilterDialog* d = Dialog(ds);
    d->SetFilterMethod(fdByQueryModify);
    d->SetFieldsFetchMethod(fmUseTFields);
    // This table serves the fields that have no origin: Name gets PEOPLE, while ORDERNO keeps the
    // ORDERS from its origin.
    d->GetSQLTables()->Add()->SetTableName(u"PEOPLE");
    d->InitFields();
    auto entry = [&](Integer i) {
        auto* e = static_cast<TkxDBFieldInfo*>(d->GetFieldList()->Get(i));
        return e->LogicalFieldName + u"|" + e->PhysicalFieldName + u"|" + e->TableName;
    };
    EXPECT_EQ(entry(0), u"ORDERNO|ORDERNO|ORDERS");
    EXPECT_EQ(entry(1), u"Name|Name|PEOPLE");
    // With element 2 of Patch set, the origin no longer decides the table, so ORDERNO moves to
    // PEOPLE as well.
    d->Patch.PutElement({2}, true);
    d->InitFields();
    EXPECT_EQ(entry(0), u"ORDERNO|ORDERNO|PEOPLE");

    // An engine dataset reads its tables through the registered table
    // class; without one the error passes and nothing is listed.
    Sql(u"CREATE TABLE T (ID INTEGER, NAME VARCHAR(5))");
    TQuery* q = Query(u"select * from T");
    TkxFilterDialog* td = Dialog(q);
    td->SetFilterMethod(fdByQueryModify);
    EXPECT_THROW(td->InitFields(), EClassNotFound);
    RegisterClass(TTable::StaticClass());
    td->InitFields();
    // The class registry is shared by the whole program. Unregistering before the first ASSERT
    // makes sure that a failed check, which leaves the test at once, cannot leave the class
    // registered for other tests.
    UnRegisterClass(TTable::StaticClass());
    ASSERT_EQ(td->GetFieldList()->GetCount(), 2);
    EXPECT_EQ(td->GetDBInfoForField(u"NAME")->TableName, u"T");
    EXPECT_EQ(td->GetDBInfoForField(u"NAME")->Size, 5);
}

// For each value, fills T with rows that match it fully, partly or not at all, filters by it, and
// compares the result with a comparison done in C++. The row counts at the end show that no
// statement hidden in a value was run.
TEST_F(EngineTest, InjectionValuesReturnWhatAPlainComparisonWouldAndLeaveTheTablesIntact) {
    Sql(u"CREATE TABLE T (ID INTEGER, NAME VARCHAR(40), ACTIVE BOOLEAN, AMOUNT INTEGER)");
    Sql(u"CREATE TABLE U (ID INTEGER)");
    Sql(u"INSERT INTO U VALUES (1), (2)");
    for (const String& v : InjectionValues()) {
        SCOPED_TRACE(StringToUtf8(v));
        Sql(u"DELETE FROM T");
        TkxFieldOperators ops;
        Boolean isOr = false, isAnd = false;
        const String op = kxGetFilterOperator(v, &ops, isOr, isAnd);
        Integer pos = 1;
        const String first = Trim(kxGetFilterToken(v, op, pos));
        // Row IDs are the positions here plus one, as PlainMatches numbers them. For the value ',
        // which holds no operator word, the rows are plain, ', 'tail, ' and 'x: an exact match
        // gives 2 and 4, a start match 2 to 5.
        const std::vector<String> names = {u"plain", v, v + u"tail", first, first + u"x"};
        auto* p = new TParams();
        p->CreateParam(ftInteger, u"ID", ptInput);
        p->CreateParam(ftString, u"NAME", ptInput);
        for (size_t i = 0; i < names.size(); ++i) {
            p->ParamByName(u"ID")->SetAsInteger(Integer(i) + 1);
            // Bound parameters store the value as it is. Writing it into the INSERT text would
            // need the very quoting that is being tested.
            p->ParamByName(u"NAME")->SetAsString(names[i]);
            Session()->OpenDatabase(File())->Execute(u"INSERT INTO T VALUES (:ID, :NAME, 1, 10)", p);
        }
        delete p;

        // The query's own condition passes all five rows, so a row missing from the result was
        // kept out by the criterion.
        TQuery* q = Query(u"select * from T where ID > 100 or ID < 100");
        for (TkxFilterMatchType match : {fdMatchExact, fdMatchStart}) {
            TkxFilterDialog* d = SQLDialog(q);
            // Case-sensitive, because PlainMatches compares the characters as they stand.
            AddCriterion(d, u"NAME", match, v, u"", u"", true);
            d->ApplyFilter();
            std::vector<Integer> got = Ids(q);
            // The query has no order by, so the order of its rows is not promised and must not
            // decide the comparison.
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, PlainMatches(names, v, match == fdMatchStart));
            // Puts the query's text back before the dialog goes, so that the next dialog on the
            // same query starts from the plain text.
            d->ClearFilter();
            delete d;
        }
        {
            TkxFilterDialog* d = SQLDialog(q);
            AddCriterion(d, u"NAME", fdMatchRange, u"", v, v);
            d->ApplyFilter();
            // A range takes the value whole, not token by token. The upper bound is filled with z
            // to the column's 40 characters, which is why the row with tail added still lies
            // inside the range.
            const String high = kxPadUpperRange(40, v, u'z');
            std::vector<Integer> expected;
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] >= v && names[i] <= high) expected.push_back(Integer(i) + 1);
            std::vector<Integer> got = Ids(q);
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, expected);
            d->ClearFilter();
            delete d;
        }
        // Booleans and numbers refuse them before anything runs.
        q->Close();
        // The query must be open at this point, since the checks below show that a refused filter
        // has not closed it.
        q->Open();
        // Covers both typed columns and each bound. In the last case the lower bound 1 is valid,
        // so the refusal has to come from the upper one.
        for (const TCriterion& k : std::vector<TCriterion>{{u"ACTIVE", fdMatchExact, v},
                                                           {u"AMOUNT", fdMatchExact, v},
                                                           {u"AMOUNT", fdMatchRange, u"", v, u""},
                                                           {u"AMOUNT", fdMatchRange, u"", u"1", v}}) {
            TkxFilterDialog* d = SQLDialog(q);
            AddCriterion(d, k.Field, k.Match, k.Value, k.Min, k.Max);
            EXPECT_THROW(d->ApplyFilter(), EConvertError);
            EXPECT_TRUE(q->GetActive());
            EXPECT_EQ(LinesOf(q->GetSQL()), (std::vector<String>{u"select * from T where ID > 100 or ID < 100"}));
            delete d;
        }
        EXPECT_EQ(Count(u"T"), Integer(names.size()));
        EXPECT_EQ(Count(u"U"), 2);
        // Lets go of the table before the next round empties it.
        delete q;
    }
    EXPECT_TRUE(ScriptedDialogs().Asked().empty());
}

TEST_F(EngineTest, SQLTheDatabaseRefusesIsShownAndRaised) {
    Sql(u"CREATE TABLE T (ID INTEGER, NAME VARCHAR(5))");
    TQuery* q = Query(u"select * from T");
    // The hand-made list lets a column through that the table does not have, so the error comes
    // from the database and not from the field lookup.
    TFixedFieldsDialog* d = new TFixedFieldsDialog(FOwner.get());
    auto* source = new TDataSource(FOwner.get());
    source->SetDataSet(q);
    d->SetDataSource(source);
    d->SetFilterMethod(fdByQueryModify);
    TkxDBFieldInfo* e = d->AddDBFieldInfo();
    e->LogicalFieldName = u"Missing";
    e->PhysicalFieldName = u"MISSING";
    e->FieldType = ftInteger;
    AddCriterion(d, u"Missing", fdMatchExact, u"1");
    Boolean heard = false;
    // The scripted window has no form to give, so Form is expected to be null. The flag also
    // proves that the event comes even when the statement then fails.
    d->OnExecuteSQL = [&](TkxFilterDlg* Form, TDataSet* Query) { heard = Form == nullptr && Query == q; };
    EXPECT_THROW(d->Execute(), EDatabaseError);
    EXPECT_TRUE(heard);
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    // The user sees the complete merged text, with a carriage return after each line, in addition
    // to the exception the caller gets.
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"Unable to Execute SQL:\rselect * from T\rWhere\r(MISSING=1)\r");
    EXPECT_FALSE(q->GetActive());
}

} // namespace
} // namespace velmora::filtertest

// Filtering by the SQL text: reading the SQL lines, merging a WHERE
// condition into them and the list of fields the SQL's tables hold.
//
// The merge reads the text as words that know their bracket depth, so a
// sub-query in the select list, in FROM or in the condition never takes
// the place of the outer query's clauses, and a quoted text is one word
// whatever it holds. The existing condition goes into brackets before the
// dialog's is joined to it with AND: an OR in it cannot swallow the filter.
#include "filter/kxfltdlg.h"

#include "filter/kxfltdlg_internal.h"
#include "foundation/kxcommon.h"
#include "foundation/kxstr.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/component.h"
#include "platform/classes/typinfo.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/data/params.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"

#include <memory>
#include <utility>

namespace velmora {
namespace kxfltdlg {

// Lines stays nil when the dialog has no command dataset, when the dataset lacks the SQL property,
// or when a class property holds something other than a TStrings. FOwned holds the list in the two
// cases where one is made here, so Lines must not be used after this object is gone.
TSQLLines::TSQLLines(TkxFilterDialog* Dialog) {
    TDataSet* ds = Dialog->GetCommandTextDataSet(nullptr);
    if (!ds) return;
    PPropInfo prop = GetPropInfo(ds, Dialog->GetSQLPropertyname());
    if (!prop) return;
    if (tkStrings.Contains(prop->PropType->Kind)) {
        FOwned = std::make_unique<TStringList>();
        FOwned->SetText(GetStrProp(ds, prop));
        Lines = FOwned.get();
    } else if (prop->PropType->Kind == tkClass) {
        auto* held = dynamic_cast<TStrings*>(GetObjectProp(ds, prop));
        if (!held) return;
        if (Dialog->IsWideSql(ds, prop)) {
            FOwned = std::make_unique<TStringList>();
            FOwned->Assign(held);
            Lines = FOwned.get();
        } else {
            // Here Lines is the dataset's own list: a change made through it would be a change to
            // the dataset's SQL, while in the other branches it would touch a separate list.
            Lines = held;
        }
    }
}

namespace {

// Lower-case letters are left out because ReadSQLWords tests characters of the upper-cased text. A
// letter outside A-Z becomes a word of its own.
Boolean IsSQLWordChar(Char C) {
    return (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9') || C == u'$' || C == u'.' || C == u'_';
}

Boolean IsBlank(Char C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n'; }

} // namespace

// The text is upper-cased once so that callers can compare keywords directly. They apply Start and
// Stop to the text in its own case, which relies on UpperCase keeping every character at its
// offset. For "a in (1)" the words are A, IN, "(", "1" and ")", with depths 0, 0, 0, 1 and 1.
std::vector<TSQLWord> ReadSQLWords(const String& Text) {
    const String up = UpperCase(Text);
    std::vector<TSQLWord> words;
    Integer depth = 0;
    size_t i = 0;
    while (i < up.size()) {
        const Char c = up[i];
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        TSQLWord w;
        w.Start = i;
        // Taken before the bracket is counted, so "(" carries the depth outside it and ")" the
        // depth inside it. ProcessQuery adds or subtracts one to get the depth after such a word.
        w.Depth = depth;
        if (c == u'\'' || c == u'"') {
            size_t j = i + 1;
            for (;;) {
                // Looks for the same kind of quote that opened the word, so a double quote inside
                // single quotes is plain text. In 'it''s' the search from offset 1 finds the quote
                // at 3, sees another at 4, goes on from 5 and closes at 6, which makes Stop 7.
                const size_t close = up.find(c, j);
                if (close == String::npos) {
                    j = up.size();
                    break;
                }
                if (close + 1 < up.size() && up[close + 1] == c) {
                    j = close + 2;
                    continue;
                }
                j = close + 1;
                break;
            }
            w.Stop = j;
        } else if (IsSQLWordChar(c)) {
            size_t j = i;
            while (j < up.size() && IsSQLWordChar(up[j])) ++j;
            w.Stop = j;
        } else {
            w.Stop = i + 1;
            // A bracket inside a quoted text does not get here, since the quote branch has already
            // taken the whole text as one word.
            if (c == u'(') ++depth;
            else if (c == u')') --depth;
        }
        w.Text = up.substr(w.Start, w.Stop - w.Start);
        i = w.Stop;
        words.push_back(std::move(w));
    }
    return words;
}

// The comparison is exact, so Word must be upper-case, as ReadSQLWords gives it. Callers test the
// depth themselves: an ORDER inside brackets is also a keyword here.
Boolean IsClauseKeyword(const String& Word) {
    return Word == u"WHERE" || Word == u"GROUP" || Word == u"HAVING" || Word == u"UNION" || Word == u"PLAN" ||
           Word == u"ORDER" || Word == u"FOR";
}

// O'Neil becomes 'O''Neil', which ReadSQLWords reads back as one word. An empty value gives two
// quotes, an empty literal.
String QuotedLiteral(const String& Value) {
    String out = u"'";
    for (Char c : Value) {
        if (c == u'\'') out += u'\'';
        out += c;
    }
    return out + u"'";
}

} // namespace kxfltdlg

using kxfltdlg::IsClauseKeyword;
using kxfltdlg::ReadSQLWords;
using kxfltdlg::TSQLWord;

namespace {

// The list holds plain pointers, so the entries must be deleted before Clear drops them. Pointers
// to entries kept elsewhere are dangling afterwards.
void FreeDBFieldInfos(TList* List) {
    for (Integer i = 0; i < List->GetCount(); ++i) delete static_cast<TkxDBFieldInfo*>(List->Get(i));
    List->Clear();
}

// The lines of a list joined into one text, and where each line starts in it.
String JoinLines(const std::vector<String>& Lines, std::vector<size_t>& Starts) {
    // The line feed after each line keeps the last word of one line from running into the first of
    // the next, and counts in the offsets: "Select *" and "from T" start at 0 and 9.
    String text;
    for (const String& line : Lines) {
        Starts.push_back(text.size());
        text += line + u"\n";
    }
    return text;
}

size_t LineOf(const std::vector<size_t>& Starts, size_t Offset) {
    size_t line = 0;
    while (line + 1 < Starts.size() && Starts[line + 1] <= Offset) ++line;
    return line;
}

// The line-by-line merge: the WHERE lines go after the first clause
// keyword's condition, or before that keyword, or at the end.
void MergeByLines(std::vector<String>& L, const std::vector<String>& W) {
    std::vector<size_t> starts;
    const String text = JoinLines(L, starts);
    const std::vector<TSQLWord> words = ReadSQLWords(text);
    // Keywords inside brackets are passed over, so the WHERE or ORDER of a sub-query does not
    // decide where the condition goes.
    size_t k = 0;
    while (k < words.size() && !(words[k].Depth == 0 && IsClauseKeyword(words[k].Text))) ++k;

    // Without a clause keyword the text is select list and FROM alone, and the condition can
    // simply follow as new lines.
    if (k == words.size()) {
        L.push_back(u"Where");
        L.insert(L.end(), W.begin(), W.end());
        return;
    }
    const TSQLWord& key = words[k];
    const size_t keyLine = LineOf(starts, key.Start);

    // The existing condition runs from this WHERE to the next clause keyword at depth 0, or to the
    // last word of the text. Line and split mark that end, the place where the dialog's lines are
    // put in.
    if (key.Text == u"WHERE") {
        size_t e = k + 1;
        while (e < words.size() && !(words[e].Depth == 0 && IsClauseKeyword(words[e].Text))) ++e;
        size_t line = 0;
        size_t split = 0; // 0-based column in that line
        if (e < words.size()) {
            line = LineOf(starts, words[e].Start);
            split = words[e].Start - starts[line];
        } else {
            const TSQLWord& last = words.back();
            line = LineOf(starts, last.Start);
            split = last.Stop - starts[line];
        }
        // The existing condition opens a bracket just after WHERE...
        String& whereLine = L[keyLine];
        size_t open = key.Stop - starts[keyLine];
        while (open < whereLine.size() && (whereLine[open] == u' ' || whereLine[open] == u'\t')) ++open;
        if (open >= whereLine.size()) {
            // The bracket is about to be appended to this same line, so an end at or past its old
            // length has to move behind the two new characters. This must be worked out before the
            // line grows.
            if (line == keyLine && split >= whereLine.size()) split = whereLine.size() + 2;
            whereLine += u" (";
        } else {
            // In "where a=1 order by b" the bracket goes in at column 6, and split moves from 10
            // to 11 to stay on "order". The line is then cut into "where (a=1 " and "order by b",
            // with the closing bracket and the dialog's lines between them.
            whereLine.insert(open, u"(");
            if (line == keyLine && split >= open) ++split;
        }
        const String before = L[line].substr(0, split);
        const String after = L[line].substr(split);
        std::vector<String> add;
        // ... and closes it at the start of the line that joins the
        // dialog's, so that a comment ending the condition cannot hide it.
        add.push_back(u") And");
        add.insert(add.end(), W.begin(), W.end());
        if (!after.empty()) add.push_back(after);
        size_t at = line;
        // When the closing keyword starts its line, nothing is left in front of it: the line is
        // taken out and comes back as the last of the added lines. Otherwise the front part stays
        // in place and the added lines go below it.
        if (before.empty()) {
            L.erase(L.begin() + std::ptrdiff_t(line));
        } else {
            L[line] = before;
            ++at;
        }
        L.insert(L.begin() + std::ptrdiff_t(at), add.begin(), add.end());
        return;
    }

    // The first keyword is not WHERE, so there is no condition yet and a new one goes before that
    // keyword. "select * from T order by A" becomes "select * from T", "Where", the dialog's lines
    // and "order by A".
    const String& keyText = L[keyLine];
    const size_t col = key.Start - starts[keyLine];
    String head = keyText.substr(0, col);
    if (!head.empty() && (head.back() == u' ' || head.back() == u'\t')) head.pop_back();
    strStripPreceding(head, strWhiteSpace());
    std::vector<String> add;
    if (!head.empty()) add.push_back(head);
    add.push_back(u"Where");
    add.insert(add.end(), W.begin(), W.end());
    // The keyword line is cut when real text stood before the keyword, as that text now has its
    // own line. With mere blanks before it, the line stays whole and keeps its indent.
    if (!head.empty()) L[keyLine] = keyText.substr(col);
    L.insert(L.begin() + std::ptrdiff_t(keyLine), add.begin(), add.end());
}

} // namespace

// The whole-text merge, select by select.
namespace kxfltdlg {
namespace {

// Inserts S at Offset, after a blank when none is there, and answers the
// length inserted.
size_t InsertAt(String& Text, size_t Offset, String S) {
    // The length returned includes this blank. ReplaceWhereClause relies on it to find the next
    // select after the text has grown.
    if (Offset > 0 && !IsBlank(Text[Offset - 1])) S = u" " + S;
    Text.insert(Offset, S);
    return S.size();
}

Boolean IsSetOperator(const String& W) { return W == u"UNION" || W == u"INTERSECT" || W == u"EXCEPT"; }

// The select that starts at Pos ends before the next set operator outside
// brackets (End), and the next one starts after it (Next); without one
// both are past the text.
void GetNextQuery(const String& Text, size_t Pos, size_t& End, size_t& Next) {
    // Next is one past the length so that the loop in ReplaceWhereClause, which runs while pos is
    // at most the length, ends after the last select.
    End = Text.size();
    Next = Text.size() + 1;
    // The words are read anew on each call because ProcessQuery has changed the text, and older
    // offsets would no longer fit.
    for (const TSQLWord& w : ReadSQLWords(Text)) {
        if (w.Start < Pos || w.Depth != 0 || !IsSetOperator(w.Text)) continue;
        End = w.Start;
        Next = w.Stop;
        return;
    }
}

// Merges T into the select that runs from Pos to End; answers the length
// inserted.
size_t ProcessQuery(String& Text, size_t Pos, size_t End, const String& T) {
    // The condition goes before the first GROUP or ORDER at the depth of the SELECT, or else at
    // the end of the select. An answer of 0 means the text was left as it was.
    const std::vector<TSQLWord> words = ReadSQLWords(Text);
    size_t i = 0;
    // Words between the set operator and SELECT, such as the ALL of UNION ALL, are skipped here.
    while (i < words.size() && (words[i].Start < Pos || words[i].Text != u"SELECT")) {
        if (words[i].Start >= End) return 0;
        ++i;
    }
    if (i == words.size() || words[i].Start >= End) return 0;
    const Integer depth = words[i].Depth;
    const TSQLWord* where = nullptr;
    size_t at = End;
    Integer last = depth;
    for (++i; i < words.size() && words[i].Start < End; ++i) {
        const TSQLWord& w = words[i];
        // Tracks the depth after the latest word. In "(select a from t)" SELECT has depth 1 and
        // the closing bracket brings last to 0, so the select is left alone rather than given a
        // condition outside its bracket.
        last = w.Depth + (w.Text == u"(" ? 1 : w.Text == u")" ? -1 : 0);
        if (w.Depth != depth) continue;
        // A sub-query's WHERE lies deeper and has been skipped by the depth test. A later WHERE at
        // the same depth does not replace the first.
        if (!where && w.Text == u"WHERE") {
            where = &w;
            continue;
        }
        if (w.Text == u"GROUP" || w.Text == u"ORDER") {
            at = w.Start;
            last = depth;
            break;
        }
    }
    if (last != depth) return 0; // the select ends inside brackets
    if (at == End) {
        // The end of the select: the end of the text, or before the set
        // operator, without the blanks before it.
        while (at > Pos && IsBlank(Text[at - 1])) --at;
    }
    if (!where) return InsertAt(Text, at, u"WHERE " + T + u" ");
    // The later position is filled first, so that where->Stop, measured before any change, still
    // points just after WHERE. "WHERE A=1 ORDER BY B" with C=2 becomes "WHERE ( A=1 ) AND C=2
    // ORDER BY B"; the answer is 10 for the joined part plus 2 for the opening bracket.
    size_t added = InsertAt(Text, at, u") AND " + T + u" ");
    Text.insert(where->Stop, u" (");
    return added + 2;
}

} // namespace
} // namespace kxfltdlg

// Works on copies of the SQL lines and hands the finished text to ReplaceRemoteSQL in one go. An
// empty SQL or an empty condition list leaves the dataset untouched.
void TkxFilterDialog::ReplaceWhereClause(TStrings* Lines) {
    kxfltdlg::TSQLLines sql(this);
    if (!sql.Lines || !Lines || sql.Lines->GetCount() == 0 || Lines->GetCount() == 0) return;
    TDataSet* target = GetCommandTextDataSet(nullptr);
    // The parameters are copied before the SQL is replaced and set again after it, so their values
    // do not depend on what the replacement does to the dataset's own list.
    std::unique_ptr<TParams> params;
    if (TParams* p = kxGetParamsProp(target)) {
        params = std::make_unique<TParams>();
        params->Assign(p);
    }

    TStringList result;
    // The line merge puts the condition in one place, at the first outer clause. The whole-text
    // merge puts it into each select joined by a set operator, as far as ProcessQuery accepts that
    // select.
    if (!Patch.GetElement({3}).AsBoolean()) {
        std::vector<String> l, w;
        for (Integer i = 0; i < sql.Lines->GetCount(); ++i) l.push_back(sql.Lines->Get(i));
        for (Integer i = 0; i < Lines->GetCount(); ++i) w.push_back(Lines->Get(i));
        MergeByLines(l, w);
        for (const String& s : l) result.Add(s);
    } else {
        String t;
        for (Integer i = 0; i < Lines->GetCount(); ++i) t += (i ? u"\n" : u"") + Lines->Get(i);
        // A blank condition would leave a bare WHERE or AND in the text.
        if (Trim(t).empty()) return;
        String text;
        for (Integer i = 0; i < sql.Lines->GetCount(); ++i) text += (i ? u"\n" : u"") + sql.Lines->Get(i);
        size_t pos = 0;
        while (pos <= text.size()) {
            size_t end = 0, next = 0;
            kxfltdlg::GetNextQuery(text, pos, end, next);
            const size_t added = kxfltdlg::ProcessQuery(text, pos, end, t);
            // Next was measured before the insertion, so the inserted length is added. In "SELECT
            // A FROM T UNION SELECT B FROM U" next is 21; inserting " WHERE X=1 " adds 11, and the
            // second select is read from 32, just after the moved UNION.
            pos = next + added;
        }
        result.SetText(text);
    }
    ReplaceRemoteSQL(&result);
    if (params) kxSetParamsProp(target, params.get());
}

// ---- the SQL field list

namespace {

// A logical name no entry of the list has yet: "_1" appended as often as
// needed.
Boolean FldInList(TList* List, const String& Name) {
    // Names that differ in case alone count as the same.
    for (Integer i = 0; i < List->GetCount(); ++i)
        if (SameText(static_cast<TkxDBFieldInfo*>(List->Get(i))->LogicalFieldName, Name)) return true;
    return false;
}

// With ID and ID_1 both in the list, a further ID becomes ID_1_1, because the suffix is added to
// the name last tried.
String ComputeFieldName(TList* List, String Name) {
    while (FldInList(List, Name)) Name += u"_1";
    return Name;
}

// "TABLE.COLUMN": the last word is the column, the one before it, up to
// its first point, the table (none for an origin of one word).
void UpdateFromFieldOrigin(TkxDBFieldInfo* Entry, const String& Origin) {
    // Quoted parts are read as one word and lose their quotes, and blanks inside a name do not
    // split it.
    const TkxGetWordOptions options{kxgwSkipLeadingBlanks, kxgwQuotesAsWords, kxgwStripQuotes, kxgwSpacesInWords};
    std::vector<String> parts;
    Integer pos = 1;
    while (pos >= 1 && pos <= Length(Origin)) {
        const Integer before = pos;
        String w = kxGetWord(Origin, pos, options, u".");
        // Ends the loop when the reader does not move on, which would otherwise repeat the same
        // word for ever.
        if (pos <= before) break;
        if (!w.empty() && w != u".") parts.push_back(w);
    }
    if (parts.empty()) return;
    Entry->PhysicalFieldName = parts.back();
    // The point added to the name gives strPreceding one to stop at even when the name has none.
    Entry->TableName = parts.size() > 1 ? strPreceding(parts[parts.size() - 2] + u".", u'.') : String();
}

TFieldDef* FieldDefOf(TDataSet* DataSet, const String& Name) {
    const Integer i = DataSet->GetFieldDefs()->IndexOf(Name);
    return i >= 0 ? DataSet->GetFieldDefs()->GetItems(i) : nullptr;
}

// Words after which a name in FROM is not followed by its alias.
Boolean EndsTableName(const String& W) {
    // The words are compared in upper case and with their quotes, so a table named "ORDER" in
    // double quotes is still taken as a name.
    static const char16_t* const words[] = {u"WHERE", u"GROUP", u"HAVING", u"UNION", u"PLAN",  u"ORDER",
                                             u"FOR",   u"INTERSECT", u"EXCEPT", u"JOIN", u"INNER", u"LEFT",
                                             u"RIGHT", u"FULL", u"OUTER", u"CROSS", u"NATURAL", u"ON",
                                             u"USING", u"LIMIT", u"OFFSET", u"WINDOW"};
    for (const char16_t* w : words)
        if (W == w) return true;
    return false;
}

Boolean IsQuoted(const String& W) { return !W.empty() && (W[0] == u'\'' || W[0] == u'"'); }

// Takes off the first and last character; a quote doubled inside the name stays doubled.
String Unquoted(const String& W) { return W.size() >= 2 ? W.substr(1, W.size() - 2) : String(); }

// The first character is enough, since ReadSQLWords does not mix name characters with others in a
// word. A comma or a bracket fails the test and so ends the table list.
Boolean IsNameWord(const String& W) {
    if (W.empty()) return false;
    if (IsQuoted(W)) return true;
    const Char c = W[0];
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'$' || c == u'.' || c == u'_';
}

// The tables of the first FROM outside brackets, each with its alias (its
// own name when it has none), in upper case.
std::vector<std::pair<String, String>> TablesOfFrom(TStrings* Lines) {
    // Reads names separated by commas: "from Orders o, Items" gives ORDERS with alias O and ITEMS
    // with alias ITEMS. The first word that is neither name, alias nor comma ends the list, and a
    // FROM that opens with a bracket gives none.
    String text;
    for (Integer i = 0; i < Lines->GetCount(); ++i) text += Lines->Get(i) + u"\n";
    const std::vector<TSQLWord> words = ReadSQLWords(text);
    std::vector<std::pair<String, String>> tables;
    size_t i = 0;
    while (i < words.size() && !(words[i].Depth == 0 && words[i].Text == u"FROM")) ++i;
    if (i == words.size()) return tables;
    ++i;
    while (i < words.size() && IsNameWord(words[i].Text) && !EndsTableName(words[i].Text)) {
        const String name = IsQuoted(words[i].Text) ? Unquoted(words[i].Text) : words[i].Text;
        String alias = name;
        ++i;
        if (i < words.size() && words[i].Text == u"AS") ++i;
        if (i < words.size() && IsNameWord(words[i].Text) && !EndsTableName(words[i].Text)) {
            alias = IsQuoted(words[i].Text) ? Unquoted(words[i].Text) : words[i].Text;
            ++i;
        }
        tables.emplace_back(name, alias);
        if (i >= words.size() || words[i].Text != u",") break;
        ++i;
    }
    return tables;
}

} // namespace

// Fills the field list in one of three ways: from the dataset's own fields, from the description
// lines of a client dataset, or by opening each table in a temporary dataset and reading its
// columns.
void TkxFilterDialog::InitQueryFields() {
    TDataSet* ds = GetPrimaryDataSet();
    if (!ds) return;
    TList* list = FFldList.get();

    if (FFieldsFetchMethod == fmUseTFields) {
        FreeDBFieldInfos(list);
        // Brought up to date first because the types and sizes below come from the field
        // definitions where there is one, and from the field itself otherwise.
        ds->GetFieldDefs()->Update();
        String firstTable;
        if (FSQLTables->GetCount() > 0) {
            TkxSQLTablesCollectionItem* item = FSQLTables->GetItem(0);
            firstTable = item->GetTableAliasName().empty() ? item->GetTableName() : item->GetTableAliasName();
        }
        for (Integer i = 0; i < ds->GetFieldCount(); ++i) {
            TField* f = ds->GetFields()->GetFields(i);
            TkxDBFieldInfo* e = AddDBFieldInfo();
            e->LogicalFieldName = f->GetFieldName();
            e->PhysicalFieldName = f->GetFieldName();
            e->TableName = firstTable;
            TFieldDef* def = FieldDefOf(ds, f->GetFieldName());
            // The first table is a default for every field. A field's origin, when it has one and
            // this patch element is off, replaces both the table and the physical name.
            if (!Patch.GetElement({2}).AsBoolean() && !f->GetOrigin().empty()) UpdateFromFieldOrigin(e, f->GetOrigin());
            e->FieldType = def ? def->GetDataType() : f->GetDataType();
            e->Size = def ? def->GetSize() : f->GetSize();
            e->DisplayLabel = f->GetDisplayLabel();
        }
        return;
    }

    kxfltdlg::TSQLLines sql(this);
    // Leaves before the old entries are freed, so a dataset without SQL text keeps the list it
    // had.
    if (!sql.Lines) return;
    FreeDBFieldInfos(list);

    const Boolean bde = kxIsClass(ds, u"TBDEDataSet") && FFieldsFetchMethod == fmUseTTable;
    const Boolean client = kxIsClass(ds, u"TClientDataSet");
    // Created with the dialog as owner, but freed by this pointer when the method ends, also on an
    // early return or an exception. For a client dataset it stays empty.
    std::unique_ptr<TComponent> temp;
    if (bde) temp.reset(TComponentClass(FindClass(u"TTable")).Create(this));
    else if (!client) temp.reset(TComponentClass(ds->ClassType()).Create(this));
    auto* tempDs = dynamic_cast<TDataSet*>(temp.get());

    std::vector<std::pair<String, String>> tables;
    // Tables set up in the dialog take the place of those read from the SQL, which is then not
    // parsed for names.
    if (FSQLTables->GetCount() > 0) {
        for (Integer i = 0; i < FSQLTables->GetCount(); ++i) {
            TkxSQLTablesCollectionItem* item = FSQLTables->GetItem(i);
            if (item->GetTableName().empty()) continue;
            tables.emplace_back(item->GetTableName(), item->GetTableAliasName().empty() ? item->GetTableName()
                                                                                        : item->GetTableAliasName());
        }
    } else {
        tables = TablesOfFrom(sql.Lines);
    }

    // Column names met so far in all tables, compared without case. A column ID found in two
    // tables is listed once, under the alias of the first.
    std::vector<String> met;
    auto seen = [&met](const String& N) {
        for (const String& m : met)
            if (SameText(m, N)) return true;
        return false;
    };
    for (const auto& [table, alias] : tables) {
        if (client) {
            auto* info = kxGetStrings(ds, u"FieldInfo");
            if (!info) return;
            for (Integer i = 0; i < info->GetCount(); ++i) {
                const String line = info->Get(i);
                TkxDBFieldInfo* e = AddDBFieldInfo();
                // The tokens of a line are, in order, physical name, logical name, table, label,
                // type name and size. An unknown type name gives ftUnknown, and a size that is not
                // a number gives 0.
                e->PhysicalFieldName = kxGetToken(line, u";", 0);
                e->LogicalFieldName = kxGetToken(line, u";", 1);
                e->TableName = kxGetToken(line, u";", 2);
                e->DisplayLabel = kxGetToken(line, u";", 3);
                const Integer type = GetEnumValue(VelmoraEnumInfo(static_cast<TFieldType*>(nullptr)),
                                                  kxGetToken(line, u";", 4));
                e->FieldType = type >= 0 ? TFieldType(type) : ftUnknown;
                e->Size = StrToIntDef(kxGetToken(line, u";", 5), 0);
            }
            continue;
        }
        // Nil when the class created above is not a dataset.
        if (!tempDs) return;
        if (bde) {
            kxSetDatabaseName(tempDs, kxGetDatabaseName(ds));
            kxSetSessionName(tempDs, kxGetSessionName(ds));
            kxSetTableName(tempDs, table);
            kxSetReadOnly(tempDs, true);
        } else {
            kxSetDatabaseName(tempDs, kxGetDatabaseName(ds));
            kxSetSessionName(tempDs, kxGetSessionName(ds));
            if (kxIsClass(ds, u"TCustomADODataSet")) kxSetConnectionString(tempDs, kxGetConnectionString(ds));
            if (kxIsClass(ds, u"TIBCustomDataSet")) kxSetIBDatabase(tempDs, kxGetIBDatabase(ds));
            if (kxIsClass(ds, u"TCustomADODataSet") || kxIsClass(ds, u"TFDRdbmsDataSet") ||
                kxIsClass(ds, u"TSimpleDataSet"))
                kxSetConnection(tempDs, kxGetConnection(ds));
            if (kxIsClass(ds, u"TCustomADODataSet") || kxIsClass(ds, u"TIBCustomDataSet")) {
                kxSetDatabaseCursorType(tempDs, 0);
                // Just the columns are read from this opening, not the data, so one record is
                // enough.
                kxSetDatabaseMaxRecords(tempDs, 1);
            }
            TStringList select;
            // The select needs the real table name; the alias goes into the entry's TableName,
            // where it matches the names the dialog's SQL uses.
            select.Add(u"Select * from " + table);
            PPropInfo prop = GetPropInfo(tempDs, GetSQLPropertyname());
            if (!prop) return;
            kxSetSQLProp(tempDs, &select, GetSQLPropertyname());
        }
        // Comes after the connection and SQL settings and before Open, so that what it changes on
        // the temporary dataset counts for this opening.
        DoInitTempDataSet(ds, tempDs);
        tempDs->Open();
        const std::vector<String> names = tempDs->GetFieldNames();
        for (const String& n : names) {
            if (seen(n)) continue;
            met.push_back(n);
            TkxDBFieldInfo* e = AddDBFieldInfo();
            e->LogicalFieldName = ComputeFieldName(list, n);
            e->TableName = alias;
            e->PhysicalFieldName = n;
            if (TFieldDef* def = FieldDefOf(tempDs, n)) {
                e->FieldType = def->GetDataType();
                e->Size = def->GetSize();
            }
            // The label comes from the temporary dataset's field, then from the filtered dataset's
            // field of that name, and last from the column name itself.
            if (TField* f = tempDs->FindField(n)) e->DisplayLabel = f->GetDisplayLabel();
            else if (TField* own = ds->FindField(n)) e->DisplayLabel = own->GetDisplayLabel();
            else e->DisplayLabel = n;
        }
        // The next table has other columns: the fields this opening made
        // go with it.
        tempDs->Close();
        tempDs->GetFields()->Clear();
    }
}

} // namespace velmora

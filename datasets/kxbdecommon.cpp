// The engine datasets' shared routines, on the engine's calls and on the
// foundation's services by name.
#include "datasets/kxbdecommon.h"

#include "foundation/kxcommon.h"
#include "platform/controls/dialogs.h"
#include "platform/data/field.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/list.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/unicode.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

// Both helpers show a dialog with only an OK button and ignore its result, so a caller must still
// return its own failure value.
void Warn(const String& Text) { MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}, 0); }
void Fail(const String& Text) { MessageDlg(Text, mtError, TMsgDlgButtons{mbOK}, 0); }

// The folder of a database: the folder itself, or the one holding its file.
String DatabaseFolder(TDBDataSet* DataSet) {
    TDatabase* db = DataSet->GetDatabase();
    if (!db) return String();
    const String dir = db->GetDirectory();
    // The setting may name a file or be relative: when it isn't an existing folder, it is made
    // absolute before its last part is cut off.
    return DirectoryExists(dir) ? dir : ExtractFileDir(ExpandFileName(dir));
}

Boolean IsPath(const String& Name) { return Name.find(u'/') != String::npos || Name.find(u'\\') != String::npos; }

} // namespace

// ---------------------------------------------------------------- answer tables

Boolean kxSaveAnswerTable(TDBDataSet* DataSet, hDBICur Cursor, const String& TableName) {
    // TableName takes three forms: ":alias:path", a path with a slash in it, and a bare table
    // name. The first is rewritten into the second, paths are written by a batch move, and bare
    // names are left to the engine.
    if (TableName.empty() || !DataSet) return false;
    String name = TableName;
    String folder;
    if (name[0] == u':') {
        name.erase(0, 1);
        // Pos counts from 1, so p is also the zero-based index just past the second colon. For
        // ":work:out/res.db" the name is now "work:out/res.db" and p is 5: Copy takes "work" and
        // substr(5) takes "out/res.db". A missing second colon (0) or an empty alias (1) leaves
        // dir empty and ends in the error below.
        const Integer p = Pos(u":", name);
        String dir, path;
        if (p >= 2) {
            dir = kxGetAlias(Copy(name, 1, p - 1));
            path = name.substr(static_cast<size_t>(p));
        }
        if (dir.empty()) {
            Fail(u"Invalid Alias in QBE");
            return false;
        }
        for (Char& c : path)
            if (c == u'\\') c = u'/';
        // A slash is added only when neither side brings one: "/data" and "res.db" give
        // "/data/res.db".
        if (!dir.empty() && !path.empty())
            name = dir.back() == u'/' || path[0] == u'/' ? dir + path : dir + u"/" + path;
        else
            name = dir + path;
        folder = dir;
    }
    try {
        if (IsPath(name)) {
            // A table file: copied whole into place, and only inside the
            // alias's (or the database's) folder.
            if (folder.empty()) folder = DatabaseFolder(DataSet);
            // Rewinds the cursor so that the copy starts at the first record, wherever earlier
            // reads left it.
            Check(DbiSetToBegin(Cursor));
            Integer moved = 0;
            Check(DbiBatchMove(Cursor, DataSet->GetDBHandle(), name, u"PARADOX", batCOPY, true, true, true, folder,
                               moved));
            return true;
        }
        // Here a failure comes back as a code and is shown with the engine's own text; failures
        // raised by Check in the path branch reach the handler below instead.
        const DBIResult rc = DbiMakePermanent(Cursor, name, true);
        if (rc != DBIERR_NONE) {
            Fail(DbiErrorText(rc) + u"(" + name + u")");
            return false;
        }
        return DbiSaveChanges(Cursor) == DBIERR_NONE;
    } catch (const std::exception&) {
        // By now name is the expanded path if an alias was given, so the message shows the real
        // target.
        Warn(u"Unable to create answer table " + name);
        return false;
    }
}

// Searches the alias's configuration entries for "path", ignoring case. An empty result covers an
// unreadable alias as well as one without a path, and kxSaveAnswerTable treats both as an invalid
// alias.
String kxGetAlias(const String& Alias) {
    TStringList entries;
    if (DbiOpenCfgInfoList(u"\\Databases\\" + Alias + u"\\db info", &entries) != DBIERR_NONE) return String();
    for (Integer i = 0; i < entries.GetCount(); ++i)
        if (LowerCase(entries.GetNames(i)) == u"path") return entries.GetValueFromIndex(i);
    return String();
}

// ---------------------------------------------------------------- memo reads

Integer kxCallbackMemoRead(TBDEDataSet* DataSet, TRecordBuffer RecBuf, Byte* Dest, Integer MaxLen, TField* Field) {
    // Check raises on this code, so the lines below can rely on both pointers.
    if (!DataSet || !Field) Check(DBIERR_INVALIDPARAM);
    hDBICur cur = DataSet->GetHandle();
    const Word field = static_cast<Word>(Field->GetFieldNo());
    // Once opened, the blob has to be freed on each way out, including before the Check that
    // raises on a read error.
    Check(DbiOpenBlob(cur, RecBuf, field, dbiREADONLY));
    Cardinal read = 0;
    if (MaxLen > 0 && Dest) {
        // One byte of the destination is kept for the terminating zero.
        const Cardinal room = static_cast<Cardinal>(std::min(MaxLen, kxFilterMemoSize()) - 1);
        DBIResult rc = room > 0 ? DbiGetBlob(cur, RecBuf, field, 0, room, Dest, read) : DBIERR_NONE;
        // A refused offset 0 is taken as a memo without data and gives an empty text. Reaching the
        // end of the blob is no error either: the memo was just shorter than the room.
        if (rc == DBIERR_INVALIDBLOBOFFSET) {
            read = 0;
        } else if (rc != DBIERR_NONE && rc != DBIERR_ENDOFBLOB) {
            DbiFreeBlob(cur, RecBuf, field);
            Check(rc);
        }
        // The engine's native character set is the program's own (UTF-8):
        // a memo needs no transliteration.
        Dest[read] = 0;
    }
    DbiFreeBlob(cur, RecBuf, field);
    // The count leaves out the terminating zero. Without a destination or a positive MaxLen it is
    // 0 and nothing is written.
    return static_cast<Integer>(read);
}

// ---------------------------------------------------------------- lookup values

namespace {

// Writes the lookup record's key values into the detail's key fields.
Boolean WriteKeys(TDataSet* DataSet, const std::vector<String>& DetailFields, const std::vector<Variant>& Values) {
    // Fields and values are paired by position. Equal values are skipped so that an unchanged key
    // isn't assigned again, and the result tells whether anything was written.
    Boolean changed = false;
    for (size_t i = 0; i < DetailFields.size() && i < Values.size(); ++i) {
        TField* f = DataSet->FieldByName(DetailFields[i]);
        if (f->GetAsVariant() == Values[i]) continue;
        f->SetAsVariant(Values[i]);
        changed = true;
    }
    return changed;
}

std::vector<String> SplitSemicolons(const String& Line);

// Field names as a key field list gives them (";"-separated).
std::vector<String> SplitNames(const String& Names) {
    // Blank names are dropped and the rest trimmed: "A; ;B" gives A and B.
    std::vector<String> r;
    for (const String& n : SplitSemicolons(Names))
        if (!Trim(n).empty()) r.push_back(Trim(n));
    return r;
}

// Empty parts are kept, so "a;;b" gives three parts and an empty line gives one. Callers that pick
// parts by index depend on this.
std::vector<String> SplitSemicolons(const String& Line) {
    std::vector<String> parts;
    size_t start = 0;
    for (;;) {
        size_t p = Line.find(u';', start);
        parts.push_back(Line.substr(start, p == String::npos ? String::npos : p - start));
        if (p == String::npos) break;
        start = p + 1;
    }
    return parts;
}

// The key values of the lookup record whose KeyField holds Text: the
// lookup dataset is searched and put back where it stood.
Boolean FindKeyValues(TDataSet* Lookup, const String& ResultField, const String& Text,
                      const std::vector<String>& KeyFields, std::vector<Variant>& Values) {
    if (!Lookup || !Lookup->GetActive() || KeyFields.empty()) return false;
    const TBookmark mark = Lookup->GetBookmark();
    Boolean found = false;
    // Keeps linked controls from following the temporary move; both the normal and the exception
    // path must enable them again.
    Lookup->DisableControls();
    try {
        if (Lookup->Locate(ResultField, Variant(Text), TLocateOptions{})) {
            // The values are read before the bookmark is restored, while the found record is still
            // current.
            for (const String& k : KeyFields) Values.push_back(Lookup->FieldByName(k)->GetAsVariant());
            found = true;
        }
        if (!mark.empty() && Lookup->BookmarkValid(mark)) Lookup->GotoBookmark(mark);
    } catch (...) {
        Lookup->EnableControls();
        throw;
    }
    Lookup->EnableControls();
    return found;
}

} // namespace

Boolean kxSetLookupField(TDataSet* DataSet, TField* Field) {
    if (!DataSet || !Field) return false;
    // The detail record is being edited by the control that changed the
    // lookup field; a record in browse mode is left alone.
    if (DataSet->GetState() != dsEdit && DataSet->GetState() != dsInsert) return false;
    const String text = Field->GetAsString();
    if (Field->GetFieldKind() == fkLookup) {
        std::vector<String> keys = SplitNames(Field->GetKeyFields());
        std::vector<String> lookupKeys = SplitNames(Field->GetLookupKeyFields());
        // The two lists are matched by position, so unequal lengths can't be paired.
        if (keys.empty() || keys.size() != lookupKeys.size()) return false;
        std::vector<Variant> values;
        if (!FindKeyValues(Field->GetLookupDataSet(), Field->GetLookupResultField(), text, lookupKeys, values))
            return false;
        return WriteKeys(DataSet, keys, values);
    }
    TStrings* lookupFields = kxGetLookupFields(DataSet);
    TStrings* lookupLinks = kxGetLookupLinks(DataSet);
    TList* tables = kxGetLookupTables(DataSet);
    if (!lookupFields || !lookupLinks || !tables) return false;
    Boolean found = false;
    // Links are held in a parallel list: entry i there belongs to line i here. A line holds the
    // field name, database, table and result field, in that order.
    for (Integer i = 0; i < lookupFields->GetCount(); ++i) {
        std::vector<String> line = SplitSemicolons(lookupFields->GetStrings(i));
        if (line.size() < 4 || !SameText(line[0], Field->GetFieldName())) continue;
        if (i >= lookupLinks->GetCount()) break;
        String tableName = line[2];
        if (line.size() >= 6 && line.back() == u"N") {
            // With the "N" mark the table name loses everything from its first dot, so "orders.db"
            // is compared as "orders".
            const size_t dot = tableName.find(u'.');
            if (dot != String::npos) tableName.resize(dot);
        }
        const String links = lookupLinks->GetStrings(i);
        TDataSet* table = nullptr;
        for (Integer k = 0; k < tables->GetCount(); ++k) {
            auto* t = dynamic_cast<TDataSet*>(static_cast<TObject*>(tables->GetItems(k)));
            if (!t) continue;
            // The links are compared too, so two lookups on the same table with different keys
            // stay apart.
            if (kxGetDatabaseName(t) == line[1] && kxGetTableName(t) == tableName &&
                LowerCase(kxGetVariable(t, u"CalcLookupLinks").AsString()) == LowerCase(links)) {
                table = t;
                break;
            }
        }
        if (!table) break;
        // The link pairs: a detail field, then the lookup field it holds.
        std::vector<String> pairs = SplitSemicolons(links);
        std::vector<String> detail, lookup;
        // "CustNo;Id;Region;Code" gives detail fields CustNo and Region, and lookup fields Id and
        // Code. An unpaired last part is ignored.
        for (size_t p = 0; p + 1 < pairs.size(); p += 2) {
            detail.push_back(pairs[p]);
            lookup.push_back(pairs[p + 1]);
        }
        std::vector<Variant> values;
        found = FindKeyValues(table, line[3], text, lookup, values);
        if (found) WriteKeys(DataSet, detail, values);
    }
    return found;
}

// ---------------------------------------------------------------- statement texts

std::unique_ptr<char[]> kxGetQueryText(TStrings* Strings, Boolean SQLMode) {
    std::vector<std::string> lines;
    size_t size = 1;
    const Integer count = Strings ? Strings->GetCount() : 0;
    for (Integer i = 0; i < count; ++i) {
        // Lines are converted first because the buffer is sized in UTF-8 bytes, not characters.
        lines.push_back(StringToUtf8(Strings->GetStrings(i)));
        // A separator is counted for each line but written only between lines, so the text fits.
        // For "ab" and "c" in SQL mode the size is 1+3+2=6, and "ab c" with its zero uses 5.
        size += lines.back().size() + (SQLMode ? 1 : 2);
    }
    auto text = std::make_unique<char[]>(size);
    size_t at = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            if (SQLMode) {
                text[at++] = ' ';
            } else {
                text[at++] = '\r';
                text[at++] = '\n';
            }
        }
        std::memcpy(text.get() + at, lines[i].data(), lines[i].size());
        at += lines[i].size();
    }
    // With no lines, or null Strings, this zero is the whole text.
    text[at] = 0;
    return text;
}

} // namespace velmora

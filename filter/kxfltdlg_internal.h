// What the parts of the filter dialog's unit share: the SQL lines of a
// dataset as one list whatever property holds them, and the SQL word reader
// that tracks brackets and quoted texts over the whole text.
#pragma once

#include "platform/classes/stringlist.h"
#include "platform/rtl/types.h"

#include <memory>
#include <vector>

namespace velmora {

class TDataSet;
class TkxFilterDialog;

namespace kxfltdlg {

// The SQL text of the dialog's command dataset: a string property gives a
// new list with its text, a TWideStringList one with its lines, a TStrings
// is used in place. Lines is nil without such a property.
class TSQLLines {
public:
    explicit TSQLLines(TkxFilterDialog* Dialog);
    TStrings* Lines = nullptr;

private:
    std::unique_ptr<TStringList> FOwned;
};

// One word of an SQL text, read from its upper-cased form: a quoted text
// with its quotes (a doubled quote inside runs on), a run of A-Z, digits,
// "$", "." and "_", or any other single character. Start and Stop are
// 0-based offsets into the text (Stop one past the word); Depth is the
// bracket depth before the word.
struct TSQLWord {
    String Text;
    size_t Start = 0;
    size_t Stop = 0;
    Integer Depth = 0;
};

// Every word of Text. A quote left open runs to the end of the text.
std::vector<TSQLWord> ReadSQLWords(const String& Text);

// The clause keywords that end a WHERE condition in the line-by-line merge.
Boolean IsClauseKeyword(const String& Word);

// A literal in single quotes with every inner single quote doubled.
String QuotedLiteral(const String& Value);

} // namespace kxfltdlg
} // namespace velmora

// The filter-text evaluator behind TDataSet::Filter.
//
// Syntax (keywords in any case):
//   expr       := or
//   or         := and { OR and }
//   and        := not { AND not }
//   not        := NOT not | predicate
//   predicate  := operand [ op operand | IS [NOT] NULL | [NOT] LIKE operand
//                          | [NOT] IN ( operand { , operand } ) ]
//   op         := = | <> | != | < | > | <= | >=
//   operand    := field | literal | UPPER ( operand ) | LOWER ( operand )
//                 | ( expr )
//   field      := name | [ any text but ] ]
//   literal    := 'text' | "text" (a doubled quote inside is one quote)
//                 | number (digits, "." decimals, exponent; a leading -)
//                 | TRUE | FALSE | NULL
// A name is a letter or "_" followed by letters, digits, "_" and ".".
// A quoted literal compared with a date, time, number or Boolean field is
// read as a value of that field's type (dates in the locale's format or as
// yyyy-mm-dd); numbers are written with "." whatever the locale.
// Comparing with "= 'abc*'" matches texts that begin with "abc" unless the
// filter options hold foNoPartialCompare; LIKE takes "%" for any run of
// characters and "_" for one. foCaseInsensitive compares texts without case.
// A comparison with a null field value is false; "= NULL" and "<> NULL" are
// the IS NULL tests.
//
// Malformed text raises EDatabaseError naming the position and the problem;
// no input makes the parser fail in any other way (nesting is limited).
#pragma once

#include "platform/data/dbcommon.h"
#include "platform/rtl/variant.h"

#include <memory>
#include <vector>

namespace velmora {

class TDataSet;
class TField;

class TFilterExpression {
public:
    // Parses Text; raises EDatabaseError for malformed text.
    explicit TFilterExpression(const String& Text);
    ~TFilterExpression();
    TFilterExpression(const TFilterExpression&) = delete;
    TFilterExpression& operator=(const TFilterExpression&) = delete;

    // The field names the expression refers to, in order of appearance.
    std::vector<String> FieldNames() const;
    // Resolves the field names against the dataset's fields and reads the
    // literals compared with them as values of their types; raises
    // EDatabaseError for an unknown field or a literal that does not fit.
    void Bind(TDataSet* DataSet);
    // Whether the record the bound fields read passes.
    Boolean Evaluate(TFilterOptions Options) const;

    struct TNode;

private:
    std::unique_ptr<TNode> FRoot;
    String FText;
};

} // namespace velmora

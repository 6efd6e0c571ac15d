/*
 * Turns a filter text into a tree and tests that tree against the values the dataset's fields hold
 * at the time. The constructor splits the text into tokens and parses them, raising with a 1-based
 * position on bad syntax. Bind then looks up the fields by name and converts literals to the types
 * of the fields they are compared with. Evaluate walks the tree and may be called repeatedly,
 * since it changes nothing in it. Bind has to come first, because an unbound field reads as null.
 * The tree holds plain pointers to the fields, so those must stay alive while it is evaluated.
 */
#include "platform/data/filterexpr.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"

#include <cmath>

namespace velmora {

namespace {

// Field is a name written in brackets, Name a bare one that matched no keyword. End closes the
// token list, and the parser relies on it as a stop mark.
enum class TTok { End, Name, Field, Str, Num, LParen, RParen, Comma, Op, And, Or, Not, Is, Null, Like, In, True,
                  False };

struct TToken {
    TTok Kind = TTok::End;
    String Text;
    Integer Pos = 1;  // 1-based position in the text
};

// MaxDepth bounds the parser's own recursion. MaxNodes counts operators and IN items: a chain such
// as A AND B AND C leans left and grows one level per operator, and evaluation recurses down it.
// The 2000th counted node passes and the next raises.
constexpr Integer MaxDepth = 100;
constexpr Integer MaxNodes = 2000;

[[noreturn]] void ParseError(Integer Pos, const String& What) {
    DatabaseErrorFmt(SFilterExprInvalid, {IntToStr(Pos), What});
}

bool IsNameStart(Char c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c > 127; }
// A dot may occur inside a bare name, so a qualified name such as T.Code stays one token.
bool IsNameChar(Char c) { return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'.'; }
bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }

std::vector<TToken> Tokenize(const String& S) {
    std::vector<TToken> out;
    size_t i = 0;
    while (true) {
        while (i < S.size() && (S[i] == u' ' || S[i] == u'\t' || S[i] == u'\r' || S[i] == u'\n')) ++i;
        TToken t;
        t.Pos = static_cast<Integer>(i) + 1;
        if (i >= S.size()) {
            out.push_back(t);
            return out;
        }
        Char c = S[i];
        if (c == u'[') {
            // Everything up to the first closing bracket is the name, spaces and keywords
            // included, so [Order Date] and [Like] both name fields. A closing bracket cannot
            // itself be part of the name.
            size_t j = S.find(u']', i + 1);
            if (j == String::npos) ParseError(t.Pos, SFilterUnclosedBracket);
            t.Kind = TTok::Field;
            t.Text = S.substr(i + 1, j - i - 1);
            if (t.Text.empty()) ParseError(t.Pos, SFilterNoOperand);
            i = j + 1;
        } else if (c == u'\'' || c == u'"') {
            Char q = c;
            size_t j = i + 1;
            String text;
            for (;;) {
                if (j >= S.size()) ParseError(t.Pos, SFilterUnterminated);
                if (S[j] == q) {
                    // A doubled quote stands for one quote character: 'O''Brien' gives O'Brien.
                    // The other kind of quote needs no doubling inside the literal.
                    if (j + 1 < S.size() && S[j + 1] == q) {
                        text += q;
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += S[j++];
            }
            t.Kind = TTok::Str;
            t.Text = text;
            i = j + 1;
        } else if (IsDigit(c) || (c == u'.' && i + 1 < S.size() && IsDigit(S[i + 1]))) {
            size_t j = i;
            while (j < S.size() && IsDigit(S[j])) ++j;
            if (j < S.size() && S[j] == u'.') {
                ++j;
                while (j < S.size() && IsDigit(S[j])) ++j;
            }
            // The exponent is taken only when a digit follows it. In 2e+ the number ends after 2,
            // and the e begins a name token that the parser then rejects.
            if (j < S.size() && (S[j] == u'e' || S[j] == u'E')) {
                size_t k = j + 1;
                if (k < S.size() && (S[k] == u'+' || S[k] == u'-')) ++k;
                if (k < S.size() && IsDigit(S[k])) {
                    while (k < S.size() && IsDigit(S[k])) ++k;
                    j = k;
                }
            }
            t.Kind = TTok::Num;
            t.Text = S.substr(i, j - i);
            i = j;
        } else if (IsNameStart(c)) {
            size_t j = i;
            while (j < S.size() && IsNameChar(S[j])) ++j;
            t.Text = S.substr(i, j - i);
            // Keywords match in any case, while Text keeps the spelling as typed for error
            // messages and field lookup.
            String u = UpperCase(t.Text);
            t.Kind = u == u"AND" ? TTok::And : u == u"OR" ? TTok::Or : u == u"NOT" ? TTok::Not
                   : u == u"IS" ? TTok::Is : u == u"NULL" ? TTok::Null : u == u"LIKE" ? TTok::Like
                   : u == u"IN" ? TTok::In : u == u"TRUE" ? TTok::True : u == u"FALSE" ? TTok::False
                   : TTok::Name;
            i = j;
        } else if (c == u'(') {
            t.Kind = TTok::LParen;
            ++i;
        } else if (c == u')') {
            t.Kind = TTok::RParen;
            ++i;
        } else if (c == u',') {
            t.Kind = TTok::Comma;
            ++i;
        } else if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
            t.Kind = TTok::Op;
            // Two-character operators are tried first; otherwise <= would be split into < and =.
            String two = S.substr(i, 2);
            if (two == u"<>" || two == u"<=" || two == u">=" || two == u"!=") {
                t.Text = two;
                i += 2;
            } else if (c == u'!') {
                ParseError(t.Pos, DbFormat(SFilterUnexpected, {String(1, c)}));
            } else {
                t.Text = String(1, c);
                ++i;
            }
        } else if (c == u'-') {
            // A minus only starts a negative number.
            size_t j = i + 1;
            // The sign becomes its own token and ParseOperand joins it to the number. There is no
            // subtraction or negation of fields, so a minus before a space or a name raises here.
            if (j < S.size() && (IsDigit(S[j]) || S[j] == u'.')) {
                t.Kind = TTok::Op;
                t.Text = u"-";
                ++i;
            } else {
                ParseError(t.Pos, DbFormat(SFilterUnexpected, {String(1, c)}));
            }
        } else {
            ParseError(t.Pos, DbFormat(SFilterUnexpected, {String(1, c)}));
        }
        out.push_back(std::move(t));
    }
}

enum class TCmp { Eq, Ne, Lt, Gt, Le, Ge };

} // namespace

// One node type serves all kinds, and Kids depends on Kind. Or, And, Compare and Like have two;
// Not, IsNull, Upper and Lower have one; FieldRef and Const have none. In keeps the tested value
// first and the list items after it. Negate is used by IsNull, Like and In for their NOT forms.
// Field is not owned and stays null until Bind.
struct TFilterExpression::TNode {
    enum TKind { Or, And, Not, Compare, IsNull, Like, In, FieldRef, Const, Upper, Lower } Kind;
    TCmp Cmp = TCmp::Eq;
    Boolean Negate = false;
    String Name;       // field name
    Integer Pos = 1;
    TField* Field = nullptr;
    Variant Value;     // constant
    std::vector<std::unique_ptr<TNode>> Kids;

    explicit TNode(TKind K) : Kind(K) {}
};

namespace {

using TNode = TFilterExpression::TNode;
using PNode = std::unique_ptr<TNode>;

// Recursive descent with one method per precedence level, loosest first: OR, AND, NOT, predicate,
// operand. FToks is never altered after construction, so a reference obtained from Peek still
// names the same token after Take moves on.
class TParser {
public:
    explicit TParser(const String& Text) : FToks(Tokenize(Text)) {}

    PNode Parse() {
        if (Peek().Kind == TTok::End) ParseError(Peek().Pos, SFilterExprEmpty);
        PNode n = ParseOr();
        // The whole text must be used up. In A = 1 B the leftover B raises instead of being
        // ignored.
        if (Peek().Kind != TTok::End) Unexpected();
        return n;
    }

private:
    const TToken& Peek() const { return FToks[FPos]; }
    // Stays on the End token instead of passing it, which keeps Peek within the list however often
    // this is called.
    TToken Take() { return FToks[FPos < FToks.size() - 1 ? FPos++ : FPos]; }
    [[noreturn]] void Unexpected() const {
        const TToken& t = Peek();
        if (t.Kind == TTok::End) ParseError(t.Pos, SFilterNoOperand);
        String text = t.Kind == TTok::Str ? u"'" + t.Text + u"'" : t.Kind == TTok::Field ? u"[" + t.Text + u"]" : t.Text;
        if (text.empty()) text = t.Kind == TTok::LParen ? u"(" : t.Kind == TTok::RParen ? u")" : u",";
        ParseError(t.Pos, DbFormat(SFilterUnexpected, {text}));
    }
    // Each parenthesis counts twice, here and again in the ParseOr inside it. With the outermost
    // ParseOr at depth 1, 49 nested pairs reach 99 and pass, while the 50th reaches 101 and
    // raises.
    void Enter() {
        if (++FDepth > MaxDepth) ParseError(Peek().Pos, SFilterTooDeep);
    }
    void Leave() { --FDepth; }
    // Takes the ')' that closes a list or a bracketed part.
    void TakeCloseParen() {
        if (Peek().Kind != TTok::RParen) {
            if (Peek().Kind == TTok::End) ParseError(Peek().Pos, SFilterMissingParen);
            Unexpected();
        }
        Take();
    }

    PNode Binary(TNode::TKind K, PNode L, PNode R) {
        // Long chains of operators nest as deeply as parentheses do.
        if (++FNodes > MaxNodes) ParseError(Peek().Pos, SFilterTooDeep);
        auto n = std::make_unique<TNode>(K);
        n->Kids.push_back(std::move(L));
        n->Kids.push_back(std::move(R));
        return n;
    }

    // The loop builds to the left: A OR B OR C becomes (A OR B) OR C. Because the operands come
    // from ParseAnd, A OR B AND C groups as A OR (B AND C).
    PNode ParseOr() {
        Enter();
        PNode l = ParseAnd();
        while (Peek().Kind == TTok::Or) {
            Take();
            l = Binary(TNode::Or, std::move(l), ParseAnd());
        }
        Leave();
        return l;
    }

    PNode ParseAnd() {
        PNode l = ParseNot();
        while (Peek().Kind == TTok::And) {
            Take();
            l = Binary(TNode::And, std::move(l), ParseNot());
        }
        return l;
    }

    PNode ParseNot() {
        if (Peek().Kind == TTok::Not) {
            Take();
            Enter();
            auto n = std::make_unique<TNode>(TNode::Not);
            // The operand is a whole predicate, so NOT A = 1 AND B = 2 reads as (NOT (A = 1)) AND
            // (B = 2).
            n->Kids.push_back(ParseNot());
            Leave();
            return n;
        }
        return ParsePredicate();
    }

    // Takes at most one comparison, so A = B = C fails on the second operator. With no operator
    // the operand is returned alone, which lets a Boolean field serve as a condition.
    PNode ParsePredicate() {
        PNode l = ParseOperand();
        const TToken& t = Peek();
        // A minus is an Op token too. Left in, it would fall through the chain below and be taken
        // for >=.
        if (t.Kind == TTok::Op && t.Text != u"-") {
            TToken op = Take();
            TCmp c = op.Text == u"=" ? TCmp::Eq : op.Text == u"<>" || op.Text == u"!=" ? TCmp::Ne
                   : op.Text == u"<" ? TCmp::Lt : op.Text == u">" ? TCmp::Gt : op.Text == u"<=" ? TCmp::Le : TCmp::Ge;
            // An ordinary Compare with null is false, so = NULL and <> NULL are turned into null
            // tests. Other operators stay a Compare and, against NULL, answer false.
            if (Peek().Kind == TTok::Null && (c == TCmp::Eq || c == TCmp::Ne)) {
                Take();
                auto n = std::make_unique<TNode>(TNode::IsNull);
                n->Negate = c == TCmp::Ne;
                n->Kids.push_back(std::move(l));
                return n;
            }
            PNode r = Binary(TNode::Compare, std::move(l), ParseOperand());
            r->Cmp = c;
            r->Pos = op.Pos;
            return r;
        }
        if (t.Kind == TTok::Is) {
            Take();
            auto n = std::make_unique<TNode>(TNode::IsNull);
            if (Peek().Kind == TTok::Not) {
                Take();
                n->Negate = true;
            }
            if (Peek().Kind != TTok::Null) Unexpected();
            Take();
            n->Kids.push_back(std::move(l));
            return n;
        }
        Boolean negate = false;
        // Looking one token ahead is in range, because a Not token always has at least End after
        // it.
        if (t.Kind == TTok::Not && (FToks[FPos + 1].Kind == TTok::Like || FToks[FPos + 1].Kind == TTok::In)) {
            Take();
            negate = true;
        }
        if (Peek().Kind == TTok::Like) {
            Integer pos = Take().Pos;
            PNode r = Binary(TNode::Like, std::move(l), ParseOperand());
            r->Negate = negate;
            r->Pos = pos;
            return r;
        }
        if (Peek().Kind == TTok::In) {
            Integer pos = Take().Pos;
            if (Peek().Kind != TTok::LParen) Unexpected();
            Take();
            auto n = std::make_unique<TNode>(TNode::In);
            n->Negate = negate;
            n->Pos = pos;
            n->Kids.push_back(std::move(l));
            // The list needs at least one item: for IN () the closing parenthesis reaches
            // ParseOperand, which rejects it.
            for (;;) {
                n->Kids.push_back(ParseOperand());
                if (++FNodes > MaxNodes) ParseError(Peek().Pos, SFilterTooDeep);
                if (Peek().Kind == TTok::Comma) {
                    Take();
                    continue;
                }
                TakeCloseParen();
                break;
            }
            return n;
        }
        return l;
    }

    PNode ParseOperand() {
        const TToken& t = Peek();
        switch (t.Kind) {
        case TTok::LParen: {
            Take();
            Enter();
            PNode n = ParseOr();
            Leave();
            TakeCloseParen();
            return n;
        }
        case TTok::Field: {
            auto n = std::make_unique<TNode>(TNode::FieldRef);
            n->Pos = t.Pos;
            n->Name = Take().Text;
            return n;
        }
        case TTok::Name: {
            TToken name = Take();
            // An opening parenthesis makes a bare name a function call, so UPPER alone is still a
            // field name. A bracketed name never takes this path.
            if (Peek().Kind == TTok::LParen) {
                String u = UpperCase(name.Text);
                if (u != u"UPPER" && u != u"LOWER")
                    ParseError(name.Pos, DbFormat(SFilterUnknownFunction, {name.Text}));
                Take();
                Enter();
                auto n = std::make_unique<TNode>(u == u"UPPER" ? TNode::Upper : TNode::Lower);
                n->Kids.push_back(ParseOr());
                Leave();
                TakeCloseParen();
                return n;
            }
            auto n = std::make_unique<TNode>(TNode::FieldRef);
            n->Pos = name.Pos;
            n->Name = name.Text;
            return n;
        }
        case TTok::Str: {
            auto n = std::make_unique<TNode>(TNode::Const);
            n->Pos = t.Pos;
            n->Value = Take().Text;
            return n;
        }
        case TTok::Num: {
            auto n = std::make_unique<TNode>(TNode::Const);
            n->Pos = t.Pos;
            n->Value = NumberValue(Take().Text, n->Pos);
            return n;
        }
        case TTok::Op:
            if (t.Text == u"-") {
                Integer pos = Take().Pos;
                if (Peek().Kind != TTok::Num) Unexpected();
                auto n = std::make_unique<TNode>(TNode::Const);
                n->Pos = pos;
                // The sign is joined to the text before conversion, so -9223372036854775808 is
                // read as an Int64. Its digits alone would exceed that type.
                n->Value = NumberValue(u"-" + Take().Text, pos);
                return n;
            }
            Unexpected();
        case TTok::True:
        case TTok::False: {
            auto n = std::make_unique<TNode>(TNode::Const);
            n->Pos = t.Pos;
            n->Value = Take().Kind == TTok::True;
            return n;
        }
        case TTok::Null: {
            auto n = std::make_unique<TNode>(TNode::Const);
            n->Pos = t.Pos;
            n->Value = Null();
            Take();
            return n;
        }
        default:
            Unexpected();
        }
    }

    // A whole number stays an Int64 so that large values compare exactly: 5 gives Int64 and 5.0
    // gives Double. Digits too large for Int64, such as 9223372036854775808, fall through to
    // Double. Text that does not parse, or parses to a value that is not finite, raises at Pos.
    static Variant NumberValue(const String& Text, Integer Pos) {
        Int64 i;
        if (Text.find_first_of(u".eE") == String::npos && TryStrToInt64(Text, i)) return Variant(i);
        Extended d;
        if (!TryStrToFloat(Text, d, TFormatSettings::Invariant()) || !std::isfinite(d))
            ParseError(Pos, DbFormat(SFilterUnexpected, {Text}));
        return Variant(static_cast<Double>(d));
    }

    std::vector<TToken> FToks;
    size_t FPos = 0;
    Integer FDepth = 0;
    Integer FNodes = 0;
};

// ---- evaluation helpers

bool IsNullish(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V); }

bool IsTextKind(TNativeKind K) { return K == TNativeKind::Str || K == TNativeKind::Bytes; }

// A literal read as a value of the field's kind; raises when it does not fit.
Variant ConvertLiteral(const Variant& V, TField* Field, Integer Pos) {
    if (IsNullish(V)) return V;
    TNativeKind k = NativeKindOf(Field->GetDataType());
    String text = VarIsStr(V) ? V.AsString() : String();
    auto bad = [&]() -> Variant {
        ParseError(Pos, DbFormat(SFilterBadValue, {VarToStr(V), Field->GetFieldName()}));
    };
    try {
        switch (k) {
        case TNativeKind::Int:
        case TNativeKind::Float:
        case TNativeKind::Curr: {
            // A numeric literal is kept unchanged, which preserves an Int64. True and False do not
            // fit a numeric field.
            if (!VarIsStr(V)) return VarIsType(V, varBoolean) ? bad() : V;
            Extended d;
            // The invariant format is tried first, so '1.5' means the same under each locale; the
            // local format is only a second chance.
            if (TryStrToFloat(text, d, TFormatSettings::Invariant()) || TryStrToFloat(text, d))
                return Variant(static_cast<Double>(d));
            return bad();
        }
        case TNativeKind::Bool: {
            if (VarIsType(V, varBoolean)) return V;
            if (VarIsStr(V)) {
                Boolean b;
                if (TryStrToBool(text, b)) return Variant(b);
                return bad();
            }
            return Variant(V.AsDouble() != 0);
        }
        case TNativeKind::DateTime: {
            // A bare number is taken as a date-time value in days. Booleans are refused.
            if (!VarIsStr(V)) return VarIsNumeric(V) && !VarIsType(V, varBoolean) ? VarFromDateTime(V.AsDouble()) : bad();
            TDateTime d;
            if (TryStrToDateTime(text, d) || TryStrToDate(text, d) || TryStrToTime(text, d)) return VarFromDateTime(d);
            // Local formats have been tried by now. This last attempt accepts a year-first text
            // such as 2024-03-05 when the local format rejects it.
            TFormatSettings iso = TFormatSettings::Invariant();
            iso.ShortDateFormat = u"yyyy-MM-dd";
            iso.DateSeparator = u'-';
            if (TryStrToDateTime(text, d, iso)) return VarFromDateTime(d);
            return bad();
        }
        case TNativeKind::Str:
        case TNativeKind::Bytes:
            return Variant(VarToStr(V));
        case TNativeKind::None:
            return bad();
        }
    } catch (EVariantError&) {
        return bad();
    } catch (EConvertError&) {
        return bad();
    }
    return V;
}

// In the pattern % matches a run of characters, possibly empty, and _ exactly one. For text abcb
// and pattern a%b, the b first matches at offset 1, but text remains after the pattern ends. The
// match returns to the %, lets it absorb one character more, and succeeds with the b at offset 3.
// Each step uses up one unit of budget, and running out counts as no match.
bool MatchLike(const String& S, size_t si, const String& P, size_t pi, bool ci, Integer& budget) {
    // Iterative with one backtrack point for %: linear for one %, bounded
    // otherwise by the budget.
    size_t starP = String::npos, starS = 0;
    while (si < S.size()) {
        if (--budget < 0) return false;
        if (pi < P.size() && P[pi] == u'%') {
            starP = pi++;
            starS = si;
        } else if (pi < P.size() &&
                   (P[pi] == u'_' || P[pi] == S[si] || (ci && AnsiLowerChar(P[pi]) == AnsiLowerChar(S[si])))) {
            ++pi;
            ++si;
        } else if (starP != String::npos) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < P.size() && P[pi] == u'%') ++pi;
    return pi == P.size();
}

// Compares two non-null values: <0, 0, >0; answers false in Ok when they
// cannot be compared.
Integer CompareValues(const Variant& A, const Variant& B, Boolean CaseInsensitive, Boolean& Ok) {
    Ok = true;
    if (VarIsStr(A) || VarIsStr(B)) {
        if (VarIsStr(A) && VarIsStr(B)) {
            const String a = A.AsString(), b = B.AsString();
            return CaseInsensitive ? AnsiCompareText(a, b) : CompareStr(a, b);
        }
        // A text against a number: compare as numbers when the text reads as one.
        Extended d;
        const Variant& s = VarIsStr(A) ? A : B;
        const Variant& n = VarIsStr(A) ? B : A;
        if (!TryStrToFloat(s.AsString(), d, TFormatSettings::Invariant())) {
            Ok = false;
            return 0;
        }
        Double x = n.AsDouble();
        Integer r = d < x ? -1 : d > x ? 1 : 0;
        // The result so far orders the text against the number, so it is turned round when the
        // text is B. For A = 10 and B = '9' the text gives -1, and the answer is 1.
        return VarIsStr(A) ? r : -r;
    }
    if (VarIsType(A, varBoolean) || VarIsType(B, varBoolean)) {
        Boolean a = A.AsBoolean(), b = B.AsBoolean();
        return a == b ? 0 : (a ? 1 : -1);
    }
    if (VarIsArray(A) || VarIsArray(B)) {
        Ok = false;
        return 0;
    }
    // Compared as integers because a Double cannot tell apart neighbours above 2^53, such as
    // 9007199254740992 and 9007199254740993.
    if (VarType(A) == varInt64 && VarType(B) == varInt64) {
        Int64 a = A.AsInt64(), b = B.AsInt64();
        return a < b ? -1 : a > b ? 1 : 0;
    }
    Double a = A.AsDouble(), b = B.AsDouble();
    // Without this, NaN would be neither less nor greater and so come out as equal.
    if (std::isnan(a) || std::isnan(b)) {
        Ok = false;
        return 0;
    }
    return a < b ? -1 : a > b ? 1 : 0;
}

// Value and Test call each other. Value handles constants, fields, UPPER and LOWER and passes the
// other kinds to Test; Test does the reverse through Truth. Each kind needs its own case in
// exactly one of them, or the two would recurse without end.
struct TEval {
    TFilterOptions Options;

    Variant Value(const TNode& N) const {
        switch (N.Kind) {
        case TNode::Const:
            return N.Value;
        case TNode::FieldRef:
            return N.Field ? N.Field->GetAsVariant() : Null();
        case TNode::Upper:
        case TNode::Lower: {
            Variant v = Value(*N.Kids[0]);
            // Null passes through UPPER and LOWER unchanged, so a null test on the result still
            // works.
            if (IsNullish(v)) return v;
            String s = VarToStr(v);
            return Variant(N.Kind == TNode::Upper ? AnsiUpperCase(s) : AnsiLowerCase(s));
        }
        default:
            return Variant(Test(N));
        }
    }

    Boolean Truth(const Variant& V) const {
        if (IsNullish(V)) return false;
        if (VarIsType(V, varBoolean)) return V.AsBoolean();
        if (VarIsStr(V)) {
            Boolean b;
            return TryStrToBool(V.AsString(), b) && b;
        }
        if (VarIsArray(V)) return false;
        return V.AsDouble() != 0;
    }

    Boolean Equalish(const Variant& A, const Variant& B, Boolean AllowPartial) const {
        Boolean ci = Options.Contains(foCaseInsensitive);
        // With partial compare on, 'Sm*' equals Smith: the star is dropped and the value is cut to
        // two characters. A lone * leaves an empty pattern that fits each non-null value. Under
        // foNoPartialCompare the star is an ordinary character.
        if (AllowPartial && VarIsStr(B) && !Options.Contains(foNoPartialCompare)) {
            String pat = B.AsString();
            if (!pat.empty() && pat.back() == u'*') {
                pat.pop_back();
                String s = VarToStr(A);
                // A shorter value cannot match, and the resize below would pad it with null
                // characters.
                if (s.size() < pat.size()) return false;
                s.resize(pat.size());
                return ci ? AnsiCompareText(s, pat) == 0 : s == pat;
            }
        }
        Boolean ok;
        Integer r = CompareValues(A, B, ci, ok);
        return ok && r == 0;
    }

    // Logic has two values, not three. A comparison with null is false, so for a null A both A = 1
    // and A <> 1 are false, while NOT (A = 1) is true.
    Boolean Test(const TNode& N) const {
        switch (N.Kind) {
        case TNode::Or:
            return Test(*N.Kids[0]) || Test(*N.Kids[1]);
        case TNode::And:
            return Test(*N.Kids[0]) && Test(*N.Kids[1]);
        case TNode::Not:
            return !Test(*N.Kids[0]);
        case TNode::IsNull:
            return IsNullish(Value(*N.Kids[0])) != N.Negate;
        case TNode::Compare: {
            Variant a = Value(*N.Kids[0]), b = Value(*N.Kids[1]);
            if (IsNullish(a) || IsNullish(b)) return false;
            if (N.Cmp == TCmp::Eq) return Equalish(a, b, N.Kids[1]->Kind == TNode::Const);
            // Values that cannot be compared count as not equal, so <> is true for them while the
            // ordering operators below answer false. Only a constant on the right can carry the
            // partial-compare star.
            if (N.Cmp == TCmp::Ne) return !Equalish(a, b, N.Kids[1]->Kind == TNode::Const);
            Boolean ok;
            Integer r = CompareValues(a, b, Options.Contains(foCaseInsensitive), ok);
            if (!ok) return false;
            switch (N.Cmp) {
            case TCmp::Lt: return r < 0;
            case TCmp::Gt: return r > 0;
            case TCmp::Le: return r <= 0;
            case TCmp::Ge: return r >= 0;
            default: return false;
            }
        }
        case TNode::Like: {
            Variant a = Value(*N.Kids[0]), p = Value(*N.Kids[1]);
            if (IsNullish(a) || IsNullish(p)) return false;
            // Each LIKE test starts with its own budget of 1048576 steps.
            Integer budget = 1 << 20;
            return MatchLike(VarToStr(a), 0, VarToStr(p), 0, Options.Contains(foCaseInsensitive), budget) != N.Negate;
        }
        case TNode::In: {
            Variant a = Value(*N.Kids[0]);
            // A null value is neither in the list nor outside it: IN and NOT IN both answer false.
            if (IsNullish(a)) return false;
            Boolean found = false;
            for (size_t i = 1; i < N.Kids.size() && !found; ++i) {
                Variant b = Value(*N.Kids[i]);
                // Null items are skipped, so 2 NOT IN (1, NULL) is true, unlike in standard SQL.
                if (!IsNullish(b)) found = Equalish(a, b, false);
            }
            return found != N.Negate;
        }
        default:
            return Truth(Value(N));
        }
    }
};

void CollectNames(const TNode& N, std::vector<String>& Out) {
    // A field used twice is listed twice, in the order of the text.
    if (N.Kind == TNode::FieldRef) Out.push_back(N.Name);
    for (const auto& k : N.Kids) CollectNames(*k, Out);
}

// The field a value side refers to, looking through UPPER and LOWER.
TField* SideField(const TNode& N) {
    if (N.Kind == TNode::FieldRef) return N.Field;
    return nullptr;
}

void BindNode(TNode& N, TDataSet* DataSet) {
    for (auto& k : N.Kids) BindNode(*k, DataSet);
    if (N.Kind == TNode::FieldRef) {
        // Children are bound first, so the sides of a comparison already have their fields when
        // the literals are converted below. If a name is not found, nodes visited earlier stay
        // bound.
        N.Field = DataSet->FindField(N.Name);
        if (!N.Field) DatabaseErrorFmt(SFieldNotFound, {N.Name});
        return;
    }
    if (N.Kind == TNode::Compare || N.Kind == TNode::In) {
        // Literals compared with a field take the field's type.
        TField* f = SideField(*N.Kids[0]);
        // A comparison may have its field on the right, as in 5 = Age. For IN only the tested
        // value decides the type, not a field in the list.
        if (!f && N.Kind == TNode::Compare) f = SideField(*N.Kids[1]);
        // Without a plain field reference on a side, as in UPPER(Name) = 'X', the literals stay as
        // parsed.
        if (!f) return;
        for (auto& k : N.Kids)
            if (k->Kind == TNode::Const) {
                // A trailing * keeps the literal a text for the partial compare.
                if (N.Kind == TNode::Compare && VarIsStr(k->Value) && IsTextKind(NativeKindOf(f->GetDataType())))
                    continue;
                // The converted value replaces the literal in the tree, so a later Bind starts
                // from it. A number compared with a text field becomes text here: Code = 5 tests
                // against '5'.
                k->Value = ConvertLiteral(k->Value, f, k->Pos);
            }
    }
}

} // namespace

TFilterExpression::TFilterExpression(const String& Text) : FText(Text) {
    TParser p(Text);
    // A syntax error raises before the object exists, so the other methods can rely on a root
    // node.
    FRoot = p.Parse();
}

// Defined here because destroying the tree needs the complete TNode type, which only this source
// file has.
TFilterExpression::~TFilterExpression() = default;

std::vector<String> TFilterExpression::FieldNames() const {
    std::vector<String> r;
    CollectNames(*FRoot, r);
    return r;
}

void TFilterExpression::Bind(TDataSet* DataSet) { BindNode(*FRoot, DataSet); }

// Options are applied per call and not stored in the tree, so one bound expression can be tested
// under different case and partial-compare rules.
Boolean TFilterExpression::Evaluate(TFilterOptions Options) const {
    TEval e{Options};
    return e.Test(*FRoot);
}

} // namespace velmora

// The filter compiler: a recursive-descent parser that checks its progress
// with a stack of grammar symbols, builds a tree of nodes (every constant
// typed by the field it is compared with) and writes the tree in post-order
// into one buffer laid out as the engine's filter expression.
#include "datasets/kxfilter.h"

#include "foundation/kxstacks.h"
#include "foundation/kxsystem.h"
#include "platform/controls/dialogs.h"
#include "platform/data/field.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/unicode.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace velmora {

namespace {

// Operands and operators are read up to this many characters; a longer one
// is refused rather than cut (the rest would be read as text after the
// expression).
constexpr size_t MaxOperand = 64;
constexpr Cardinal LiteralArea = 1000;
// One slot per node, sized for the largest kind, a constant: 4 + 4 + 2 + 2 + 2 bytes. Binary and
// field nodes fill 12 and leave the last two zero.
constexpr Cardinal NodeSize = 14;
constexpr Cardinal HeaderSize = 10;
// The native form of a name or text is cut to this many bytes.
constexpr size_t MaxNative = 255;

// The state of the one compile in progress.
struct TCompile {
    String Input;
    // Set only while ParseL peeks for AND or OR; were it set for operands, the field name ORDERNO
    // would be read as OR.
    Boolean LogicalNext = false;
    // Matched tokens and grammar symbols; Reduce checks their number, not their content.
    TStackStr Symbols;
    TStackPtr Nodes;
    TTable* Table = nullptr;
    TBytes Buffer;
    Cardinal NodeIndex = 0;
    Cardinal LiteralOffset = 0;
    Cardinal LiteralStart = 0;
    // Numbers the field nodes from 1 as they are written; it is not the field's position in the
    // table.
    Word FieldCount = 0;
    // Set when a literal does not fit the literal area.
    Boolean Overflow = false;

    ~TCompile() {
        // Whatever the parse left on the node stack goes with it.
        while (Nodes.count() > 0) delete static_cast<TNode*>(Nodes.pop());
    }
};

// Lets the node methods reach the buffer without a parameter, and marks a compile as running.
TCompile* Current = nullptr;

void Wr16(Byte* P, Word V) {
    P[0] = Byte(V);
    P[1] = Byte(V >> 8);
}
void Wr32(Byte* P, Cardinal V) {
    for (int i = 0; i < 4; ++i) P[i] = Byte(V >> (8 * i));
}

// ---- tokens

Boolean IsNameStart(Char C) {
    return C == 33 || C == 35 || C == 36 || C == 42 || C == 43 || C == 45 || C == 47 || (C >= 63 && C <= 255);
}
// Blanks and digits may follow the first character, so Last Name 2 is one token; a relational sign
// or a parenthesis ends it.
Boolean IsNameChar(Char C) { return IsNameStart(C) || C == 32 || (C >= u'0' && C <= u'9'); }
Boolean IsDigit(Char C) { return C >= u'0' && C <= u'9'; }
Boolean IsRelSign(Char C) { return C == u'<' || C == u'=' || C == u'>'; }

Boolean StartsUpper(const String& S, const char* Word) {
    size_t n = std::strlen(Word);
    if (S.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        Char c = S[i];
        if (c >= u'a' && c <= u'z') c = Char(c - 32);
        if (c != Char(Word[i])) return false;
    }
    return true;
}

void SkipBlanks(TCompile& S) {
    size_t i = 0;
    while (i < S.Input.size() && (S.Input[i] == u' ' || S.Input[i] == u'\t')) ++i;
    S.Input.erase(0, i);
}

// The next token; it stays in the input.
String Peek(TCompile& S) {
    SkipBlanks(S);
    const String& in = S.Input;
    if (in.empty()) return String();
    String tok;
    const Char c = in[0];
    if (c == u'(' || c == u')') {
        tok = in.substr(0, 1);
    } else if (IsRelSign(c)) {
        // Two signs in a row are taken together even when they form no operator: ParseR does not
        // know =<, leaves it unread, and the compile is refused.
        tok = in.substr(0, in.size() > 1 && IsRelSign(in[1]) ? 2 : 1);
    } else if (S.LogicalNext && StartsUpper(in, "AND")) {
        tok = in.substr(0, 3);
    } else if (S.LogicalNext && StartsUpper(in, "OR")) {
        tok = in.substr(0, 2);
    } else if (IsNameStart(c)) {
        size_t j = 1;
        while (j < in.size() && IsNameChar(in[j])) ++j;
        tok = in.substr(0, j);
    } else {
        size_t j = 0;
        if (in[j] == u'-') ++j;
        const size_t digits = j;
        while (j < in.size() && IsDigit(in[j])) ++j;
        // At least one digit is needed, so a lone separator gives no token. With a point as the
        // separator 5.25 is taken whole, while 5.2.1 stops after 5.2.
        if (j > digits) {
            // A decimal number (the locale's separator once), else an integer.
            const String sep = kxDecimalSeparator();
            if (!sep.empty() && in.compare(j, sep.size(), sep) == 0) {
                j += sep.size();
                while (j < in.size() && IsDigit(in[j])) ++j;
            }
            tok = in.substr(0, j);
        } else if (c == u'"') {
            // The quotes stay in the token until traverse strips them. They let a text hold the
            // slashes of a date or the word AND; unquoted, CA AND City is read as one name.
            // Without a closing quote the token stays empty and Match refuses it.
            const size_t q = in.find(u'"', 1);
            if (q != String::npos) tok = in.substr(0, q + 1);
        }
    }
    while (!tok.empty() && tok.back() == u' ') tok.pop_back();
    return tok;
}

Boolean Match(TCompile& S, const String& Token) {
    SkipBlanks(S);
    // Refusing an empty token is what stops the parse at the end of the text or at an unreadable
    // character.
    if (Token.empty() || S.Input.compare(0, Token.size(), Token) != 0) return false;
    S.Input.erase(0, Token.size());
    S.Symbols.push(Token);
    return true;
}

Boolean Reduce(TCompile& S, Integer N, const String& Symbol) {
    if (S.Symbols.count() < N) return false;
    for (Integer i = 0; i < N; ++i) S.Symbols.pop();
    S.Symbols.push(Symbol);
    return true;
}

// ---- nodes

TDataType DataTypeOf(TFieldType T) {
    // Decides the binary form of a constant compared with such a field. For types not listed the
    // operand gets dtUnknown, which traverse writes as a field name, not as a constant.
    switch (T) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
        return dtString;
    case ftSmallint:
    case ftWord:
        return dtSmallInt;
    case ftInteger:
    case ftAutoInc:
        return dtInteger;
    case ftBoolean:
        return dtBoolean;
    case ftFloat:
    case ftCurrency:
        return dtFloat;
    case ftBCD:
        return dtBCD;
    case ftDate:
        return dtDate;
    case ftTime:
        return dtTime;
    case ftDateTime:
        return dtDateTime;
    default:
        return dtUnknown;
    }
}

// An operand is pushed alone; an operator takes the two topmost nodes and pushes the joined tree.
// The right side comes off first because it was pushed last. Both are held by unique_ptr, so a
// refusal frees them.
Boolean MakeNode(TCompile& S, TNodeType Type, const String& Operator) {
    if (Type == Variable) {
        S.Nodes.push(new TNode(Variable, Operator, nullptr, nullptr));
        return true;
    }
    if (S.Nodes.count() < 2) return false;
    std::unique_ptr<TNode> right(static_cast<TNode*>(S.Nodes.pop()));
    std::unique_ptr<TNode> left(static_cast<TNode*>(S.Nodes.pop()));
    if (left->nodeType == Variable) {
        // An operand on the left must name a field, and that field's type is given to the right
        // side. So State = Region compares a string field State with the text Region, and 5 = Qty
        // looks for a field named 5.
        TField* f = S.Table->FindField(left->nodeOperator);
        if (!f) {
            MessageDlg(left->nodeOperator + u"\rField not found in Table. ", mtWarning, TMsgDlgButtons{mbOK}, 0);
            return false;
        }
        right->dataType = DataTypeOf(f->GetDataType());
        // A BCD field's Size is its number of decimals, needed later as the constant's scale.
        if (f->GetDataType() == ftBCD) right->bcdSize = static_cast<Cardinal>(f->GetSize());
    }
    S.Nodes.push(new TNode(Type, Operator, left.release(), right.release()));
    return true;
}

// ---- grammar

Boolean ParseL(TCompile& S);

Boolean ParseF(TCompile& S) {
    const String t = Peek(S);
    // The parentheses leave no node; the symbols (, L and ) become one P.
    if (t == u"(") return Match(S, t) && ParseL(S) && Match(S, u")") && Reduce(S, 3, u"P");
    if (t.size() > MaxOperand) return false;
    return Match(S, t) && Reduce(S, 1, u"P") && MakeNode(S, Variable, t);
}

Boolean ParseT(TCompile& S) {
    if (!ParseF(S) || !Reduce(S, 1, u"T")) return false;
    for (;;) {
        const String t = Peek(S);
        if (t != u"*" && t != u"/") return true;
        if (!Match(S, t) || !ParseT(S) || !Reduce(S, 3, u"T") || !MakeNode(S, Arithmetic, t)) return false;
    }
}

Boolean ParseE(TCompile& S) {
    if (!ParseT(S) || !Reduce(S, 1, u"E")) return false;
    for (;;) {
        const String t = Peek(S);
        if (t != u"+" && t != u"-") return true;
        if (!Match(S, t) || !ParseT(S) || !Reduce(S, 3, u"E") || !MakeNode(S, Arithmetic, t)) return false;
    }
}

// Takes one comparison at most: in A < B < C the second sign stays unread and the compile is
// refused. The comparison is optional, so a single operand passes too.
Boolean ParseR(TCompile& S) {
    if (!ParseE(S) || !Reduce(S, 1, u"R")) return false;
    const String t = Peek(S);
    if (t == u"<" || t == u"<>" || t == u"<=" || t == u">=" || t == u"=" || t == u">") {
        if (!Match(S, t) || !ParseE(S) || !Reduce(S, 3, u"R") || !MakeNode(S, Relational, t)) return false;
    }
    return true;
}

// AND and OR have the same rank and group from the left: A=1 OR B=2 AND C=3 becomes (A=1 OR B=2)
// AND C=3, and parentheses are needed for any other grouping.
Boolean ParseL(TCompile& S) {
    if (!ParseR(S) || !Reduce(S, 1, u"L")) return false;
    for (;;) {
        S.LogicalNext = true;
        const String t = Peek(S);
        S.LogicalNext = false;
        const String u = UpperCase(t);
        if (u != u"AND" && u != u"OR") return true;
        if (!Match(S, t) || !ParseR(S) || !Reduce(S, 3, u"L") || !MakeNode(S, Logical, t)) return false;
    }
}

// ---- writing

Byte* NextSlot(TNode& N) {
    TCompile& S = *Current;
    // Slots are filled from the last to the first, so the root, which traverse writes last, lands
    // in slot 0. For Qty = 5 the index starts at 3: Qty gets offset 28, the constant 14, the equal
    // sign 0. Offsets count from the first node, not from the start of the buffer.
    --S.NodeIndex;
    N.nodeOffset = static_cast<Integer>(S.NodeIndex * NodeSize);
    return S.Buffer.data() + HeaderSize + S.NodeIndex * NodeSize;
}

// Appends a literal; answers its offset (0 and the overflow flag when it
// does not fit).
Cardinal AddLiteral(const void* Data, size_t Size) {
    TCompile& S = *Current;
    // Writing goes on after an overflow with 0 as the offset; kxCompileFilter tests the flag once
    // at the end and drops the result.
    if (S.LiteralOffset + Size > LiteralArea) {
        S.Overflow = true;
        return 0;
    }
    const Cardinal at = S.LiteralOffset;
    std::memcpy(S.Buffer.data() + S.LiteralStart + at, Data, Size);
    S.LiteralOffset += static_cast<Cardinal>(Size);
    return at;
}

// The text in the database's native character set (UTF-8), at most 255
// bytes (cut at a character boundary), zero-terminated.
std::string Native(const String& Text) {
    std::string n = StringToUtf8(Text);
    if (n.size() > MaxNative) {
        // Steps back over continuation bytes: if a two-byte character occupies bytes 254 and 255,
        // cut falls to 254 and the character is dropped whole. With the zero added the result has
        // at most 256 bytes.
        size_t cut = MaxNative;
        while (cut > 0 && (static_cast<Byte>(n[cut]) & 0xC0) == 0x80) --cut;
        n.resize(cut);
    }
    n.push_back('\0');
    return n;
}

void WriteConstant(TNode& N, Word Type, const void* Value, size_t Size) {
    const Cardinal at = AddLiteral(Value, Size);
    Byte* p = NextSlot(N);
    Wr32(p, nodeCONST);
    Wr32(p + 4, canCONST);
    Wr16(p + 8, Type);
    Wr16(p + 10, static_cast<Word>(Size));
    Wr16(p + 12, static_cast<Word>(at));
}

// A text not listed gives canDIV; traverse passes only operators the parser has matched, so what
// is left is the division sign.
Integer OperatorCode(const String& Op) {
    if (Op == u"=") return canEQ;
    if (Op == u"<>") return canNE;
    if (Op == u">") return canGT;
    if (Op == u"<") return canLT;
    if (Op == u">=") return canGE;
    if (Op == u"<=") return canLE;
    if (Op == u"+") return canADD;
    if (Op == u"-") return canSUB;
    if (Op == u"*") return canMUL;
    return canDIV;
}

// Day number (day 1 = 1 January of year 1) and milliseconds since midnight.
Integer DayNumber(TDateTime D) { return static_cast<Integer>(Trunc(D)) + DateDelta; }
// The absolute value serves days before 30 December 1899: -1.25 means 6:00 there, and 0.25 gives
// 21600000.
Integer TimeMs(TDateTime D) { return static_cast<Integer>(std::llround(std::fabs(Frac(D)) * 86400000.0)); }

} // namespace

// ---------------------------------------------------------------- TNode

TNode::TNode(TNodeType a_NodeType, const String& a_nodeOperator, TNode* a_child1, TNode* a_child2,
             TDataType a_dataType)
    : nodeType(a_NodeType), dataType(a_dataType), nodeOperator(a_nodeOperator), child1(a_child1), child2(a_child2) {}

TNode::~TNode() {
    delete child1;
    delete child2;
}

// The number of slots to reserve; it has to equal the number traverse fills, one per node.
Integer TNode::nodeCount() const {
    return 1 + (child1 ? child1->nodeCount() : 0) + (child2 ? child2->nodeCount() : 0);
}

void TNode::traverse() {
    // Children first: addBinaryNode stores their offsets, which are known only once they are
    // written.
    if (child1) child1->traverse();
    if (child2) child2->traverse();
    switch (nodeType) {
    case Logical:
        addBinaryNode(UpperCase(nodeOperator) == u"AND" ? canAND : canOR);
        return;
    case Relational:
    case Arithmetic:
        addBinaryNode(OperatorCode(nodeOperator));
        return;
    case Variable:
        break;
    }
    // Quotes come off for text, date, time and Boolean constants only. A quoted number keeps them,
    // so Qty = "5" on an integer field makes StrToInt raise.
    String text = nodeOperator;
    switch (dataType) {
    case dtString:
    case dtDateTime:
    case dtDate:
    case dtTime:
    case dtBoolean:
        if (!text.empty() && text[0] == u'"')
            text = text.size() >= 2 ? text.substr(1, text.size() - 2) : String();
        else
            while (!text.empty() && text.back() == u' ') text.pop_back();
        break;
    default:
        break;
    }
    switch (dataType) {
    case dtString: addConstantStringNode(text); break;
    case dtDateTime: addConstantDateTimeNode(text); break;
    case dtDate: addConstantDateNode(text); break;
    case dtTime: addConstantTimeNode(text); break;
    case dtBoolean: addConstantBooleanNode(text); break;
    case dtFloat: addConstantFloatNode(text); break;
    case dtInteger: addConstantIntegerNode(text); break;
    case dtSmallInt: addConstantSmallIntNode(text); break;
    case dtBCD: addConstantBCDNode(text, dtBCD, bcdSize); break;
    case dtUnknown: addFieldNode(text); break;
    }
}

void TNode::addBinaryNode(Integer a_operation) {
    Byte* p = NextSlot(*this);
    Wr32(p, nodeBINARY);
    Wr32(p + 4, static_cast<Cardinal>(a_operation));
    Wr16(p + 8, static_cast<Word>(child1->nodeOffset));
    Wr16(p + 10, static_cast<Word>(child2->nodeOffset));
}

void TNode::addFieldNode(const String& fieldName) {
    const std::string name = Native(fieldName);
    const Cardinal at = AddLiteral(name.data(), name.size());
    Byte* p = NextSlot(*this);
    Wr32(p, nodeFIELD);
    Wr32(p + 4, canFIELD);
    Wr16(p + 8, ++Current->FieldCount);
    Wr16(p + 10, static_cast<Word>(at));
}

// The stored size counts the closing zero: CA takes three bytes.
void TNode::addConstantStringNode(const String& constantValue) {
    const std::string v = Native(constantValue);
    WriteConstant(*this, fldZSTRING, v.data(), v.size());
}

void TNode::addConstantFloatNode(const String& constantValue) {
    const Double v = StrToFloat(constantValue);
    WriteConstant(*this, fldFLOAT, &v, 8);
}

void TNode::addConstantBCDNode(const String& constantValue, TDataType /*ADataType*/, Cardinal a_bcdSize) {
    FMTBcd bcd;
    if (DbiBcdFromFloat(StrToFloat(constantValue), 32, static_cast<Word>(std::min<Cardinal>(a_bcdSize, 32)), bcd) !=
        DBIERR_NONE)
        throw EConvertError(u"'" + constantValue + u"' is not a valid BCD value");
    WriteConstant(*this, fldBCD, &bcd, sizeof bcd);
}

void TNode::addConstantIntegerNode(const String& constantValue) {
    Byte v[4];
    // The cast keeps the bit pattern: -1 becomes FF FF FF FF.
    Wr32(v, static_cast<Cardinal>(StrToInt(constantValue)));
    WriteConstant(*this, fldINT32, v, 4);
}

void TNode::addConstantSmallIntNode(const String& constantValue) {
    Byte v[2];
    Wr16(v, static_cast<Word>(StrToInt(constantValue) & 0xFFFF));
    WriteConstant(*this, fldINT16, v, 2);
}

void TNode::addConstantDateTimeNode(const String& constantValue) {
    const TDateTime d = Pos(u" ", constantValue) > 0 ? StrToDateTime(constantValue) : StrToDate(constantValue);
    // Milliseconds counted from day 0: for 1 January 1900, 6:00, this is 693596 * 86400000 +
    // 21600000. A Double holds such whole numbers exactly.
    const Double v = static_cast<Double>(DayNumber(d)) * 86400000.0 + TimeMs(d);
    WriteConstant(*this, fldTIMESTAMP, &v, 8);
}

void TNode::addConstantDateNode(const String& constantValue) {
    Byte v[4];
    Wr32(v, static_cast<Cardinal>(DayNumber(StrToDate(constantValue))));
    WriteConstant(*this, fldDATE, v, 4);
}

void TNode::addConstantTimeNode(const String& constantValue) {
    Byte v[4];
    Wr32(v, static_cast<Cardinal>(TimeMs(StrToTime(constantValue))));
    WriteConstant(*this, fldTIME, v, 4);
}

void TNode::addConstantBooleanNode(const String& constantValue) {
    Byte v[2];
    // Only the first letter counts: True and t are true, while an empty text, Yes or 1 gives
    // false.
    const Boolean t = !constantValue.empty() && (constantValue[0] == u'T' || constantValue[0] == u't');
    Wr16(v, t ? Word(0xFFFF) : Word(0));
    WriteConstant(*this, fldBOOL, v, 2);
}

// ---------------------------------------------------------------- compiling

Boolean kxCompileFilter(const String& Text, TTable* Table, TBytes& Buffer) {
    // Emptied first, so after a refusal or an exception the caller holds no old expression.
    Buffer.clear();
    // A message box from MakeNode can let other code run; a compile started then is refused here,
    // before TDone exists, and so leaves Current to the outer one.
    if (!Table || Current) return false;
    TCompile state;
    state.Input = Text;
    state.Table = Table;
    Current = &state;
    // Resets Current on every way out, including the conversion exceptions constants can raise;
    // otherwise all later compiles would be refused.
    struct TDone {
        ~TDone() { Current = nullptr; }
    } done;
    if (!ParseL(state)) return false;
    // The whole text must be one expression: anything after it is refused,
    // not dropped.
    SkipBlanks(state);
    if (!state.Input.empty() || state.Nodes.count() != 1) return false;
    std::unique_ptr<TNode> root(static_cast<TNode*>(state.Nodes.pop()));
    const Cardinal count = static_cast<Cardinal>(root->nodeCount());
    // At most 4608 nodes fit: they need 10 + 64512 + 1000 = 65522 bytes, and one more gives 65536.
    const Cardinal size = HeaderSize + NodeSize * count + LiteralArea;
    if (size > 0xFFFF) return false; // sizes and offsets are 16-bit
    state.Buffer.assign(size, 0);
    state.NodeIndex = count;
    state.LiteralStart = HeaderSize + NodeSize * count;
    root->traverse();
    if (state.Overflow) return false;
    Byte* h = state.Buffer.data();
    Wr16(h, 1);
    // The total counts only the literal bytes used, though the buffer keeps its full length. Qty =
    // 5 on an integer field has 3 nodes, so the literals start at 10 + 42 = 52; the name with its
    // zero and the number take 4 bytes each, and the total is 60.
    Wr16(h + 2, static_cast<Word>(state.LiteralStart + state.LiteralOffset));
    Wr16(h + 4, static_cast<Word>(count));
    Wr16(h + 6, static_cast<Word>(HeaderSize));
    Wr16(h + 8, static_cast<Word>(state.LiteralStart));
    Buffer = std::move(state.Buffer);
    return true;
}

// ---------------------------------------------------------------- installing

namespace {

// Driver modules that take filter texts for tables of other types, in the
// order they are looked for; only already loaded ones are used.
const char16_t* const DriverModules[] = {u"SDE32", u"SDE3032", u"SDE2532"};
// The texts a driver takes: a zeroed buffer of this many bytes.
constexpr size_t DriverTextBuffer = 257;

Boolean DriverFilter(const String& Text, TTable* Table) {
    hDBICur cur = Table->GetHandle();
    if (Text.empty()) {
        if (Table->GetActive() && cur) {
            DbiDropFilter(cur, nullptr);
            Table->Refresh();
        }
        return true;
    }
    TDriverEntry select = nullptr, query = nullptr;
    // The first loaded module decides; if it lacks one of the entries, the next is not tried and
    // the filter is refused.
    for (const char16_t* m : DriverModules) {
        if (!DbiDriverModuleLoaded(m)) continue;
        select = DbiDriverEntry(m, u"SX_SELECT");
        query = DbiDriverEntry(m, u"SX_QUERY");
        break;
    }
    if (!select || !query || !cur) return false;
    const std::string text = StringToUtf8(Text);
    if (text.size() >= DriverTextBuffer) return false; // never cut a filter text
    char buffer[DriverTextBuffer] = {};
    std::memcpy(buffer, text.data(), text.size());
    const Word area = static_cast<Word>(reinterpret_cast<NativeInt>(cur));
    // The cursor is selected before the query runs; select answers the earlier selection, which is
    // put back afterwards.
    const Word previous = select(reinterpret_cast<NativeInt>(cur));
    query(reinterpret_cast<NativeInt>(buffer));
    if (previous != area) select(previous);
    if (Table->GetActive()) Table->Refresh();
    return true;
}

// Types numbered below 5 take a compiled expression; kxSetFilter passes the rest to DriverFilter
// as text.
Boolean StandardType(TTable* Table) { return static_cast<Integer>(Table->GetTableType()) < 5; }

} // namespace

void kxRemoveFilter(TBDEDataSet* DataSet, hDBIFilter& Filter) {
    // The test matters: a null handle given to DbiDropFilter would drop all filters of the cursor.
    // On a closed dataset the filter has gone with the cursor, so the handle is only forgotten.
    if (!Filter) return;
    if (DataSet && DataSet->GetHandle()) {
        DbiDeactivateFilter(DataSet->GetHandle(), Filter);
        DbiDropFilter(DataSet->GetHandle(), Filter);
    }
    Filter = nullptr;
}

Boolean kxSetFilter(const String& Text, TTable* Table, hDBIFilter& Filter, Boolean Force) {
    if (!Table) return false;
    // For a closed table the text is not compiled, so True says nothing about its syntax. Force
    // goes on for a table that has a cursor but is not Active.
    if (!Table->GetActive() && !Force) {
        Filter = nullptr;
        return true;
    }
    if (!StandardType(Table)) return DriverFilter(Text, Table);
    if (!Text.empty()) {
        TBytes buffer;
        // Compiled before the old filter is removed, so a text that does not compile leaves that
        // one at work.
        if (!Table->GetHandle() || !kxCompileFilter(Text, Table, buffer)) return false;
        kxRemoveFilter(Table, Filter);
        hDBIFilter added = nullptr;
        if (DbiAddFilter(Table->GetHandle(), reinterpret_cast<NativeInt>(Table), 1, false, buffer.data(), nullptr,
                         added) != DBIERR_NONE) {
            Filter = nullptr;
            return false;
        }
        Filter = added;
        // A filter added to the cursor has no effect until it is activated.
        DbiActivateFilter(Table->GetHandle(), Filter);
    } else {
        kxRemoveFilter(Table, Filter);
    }
    if (Table->GetActive()) Table->Refresh();
    return true;
}

// Leaves the filters already on the cursor in force; a record must then pass all active ones.
// Filter's old value is overwritten without being dropped, so the caller must not pass a handle it
// still needs. An empty text is refused, since it does not parse.
Boolean kxAddFilter(const String& Text, TTable* Table, hDBIFilter& Filter) {
    if (!Table || !Table->GetHandle() || !StandardType(Table)) return false;
    TBytes buffer;
    if (!kxCompileFilter(Text, Table, buffer)) return false;
    hDBIFilter added = nullptr;
    if (DbiAddFilter(Table->GetHandle(), reinterpret_cast<NativeInt>(Table), 1, false, buffer.data(), nullptr, added) !=
        DBIERR_NONE)
        return false;
    Filter = added;
    DbiActivateFilter(Table->GetHandle(), Filter);
    if (Table->GetActive()) {
        // Keeps the controls from following First; the calls must pair, so EnableControls also
        // runs before an exception goes on.
        Table->DisableControls();
        try {
            Table->First();
        } catch (...) {
            Table->EnableControls();
            throw;
        }
        Table->EnableControls();
        Table->Refresh();
    }
    return true;
}

Boolean kxSetFilterFunction(pfGENFilter Callback, TBDEDataSet* DataSet, hDBIFilter& Filter) {
    if (!DataSet) return false;
    // Done even when a callback follows, so a refused callback leaves the dataset without the old
    // one as well. A null Callback just removes.
    kxRemoveFilter(DataSet, Filter);
    if (Callback) {
        if (!DataSet->GetHandle()) return false;
        hDBIFilter added = nullptr;
        if (DbiAddFilter(DataSet->GetHandle(), reinterpret_cast<NativeInt>(DataSet), 1, false, nullptr, Callback,
                         added) != DBIERR_NONE) {
            Filter = nullptr;
            return false;
        }
        Filter = added;
        DbiActivateFilter(DataSet->GetHandle(), Filter);
    }
    if (DataSet->GetActive()) {
        auto* table = dynamic_cast<TTable*>(DataSet);
        // A table with an index is refreshed; other datasets get the engine's cursor moved to the
        // active record and the records around it fetched again.
        if (table && (!table->GetIndexName().empty() || !table->GetIndexFieldNames().empty())) {
            table->Refresh();
        } else {
            DataSet->UpdateCursorPos();
            DataSet->Resync(TResyncMode{});
        }
    }
    return true;
}

} // namespace velmora

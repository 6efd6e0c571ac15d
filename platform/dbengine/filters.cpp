// Filters on engine cursors: expression buffers checked and decoded once
// when added and interpreted per fetched record, and record callbacks;
// field and blob reads out of record buffers for the callbacks; the BCD
// form of numbers.
#include "platform/dbengine/engine_internal.h"

#include "platform/rtl/casing.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/unicode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora {

namespace {

// These casts only reinterpret the opaque handle or buffer and check nothing, so callers test for
// null before they use the result.
dbi::TCursor* CursorOf(hDBICur H) { return reinterpret_cast<dbi::TCursor*>(H); }
dbi::TRecord* RecOf(TRecordBuffer B) { return reinterpret_cast<dbi::TRecord*>(B); }

// Both readers build little-endian values byte by byte, so bytes 0x34 0x12 give 0x1234 whatever
// the alignment of P. The Cardinal casts in Rd32 keep the top byte from being shifted into the
// sign bit of an int.
Word Rd16(const Byte* P) { return Word(P[0] | (P[1] << 8)); }
Cardinal Rd32(const Byte* P) { return Cardinal(P[0]) | Cardinal(P[1]) << 8 | Cardinal(P[2]) << 16 | Cardinal(P[3]) << 24; }

constexpr Double MsPerDay = 86400000.0;

// Decodes and checks an expression buffer against the cursor's columns.
// Every offset is checked against the sizes the header gives; an operand
// always lies after its parent (the buffer is written in post-order from
// the last slot), so a well-formed buffer has no cycles.
DBIResult DecodeExpression(const dbi::TCursor& Cur, const Byte* Expr, std::vector<dbi::TFilterNode>& Nodes) {
    const Word version = Rd16(Expr);
    const Word total = Rd16(Expr + 2);
    const Word count = Rd16(Expr + 4);
    const Word nodeStart = Rd16(Expr + 6);
    const Word litStart = Rd16(Expr + 8);
    // Nodes take 14 bytes each and may not overlap the header or the literals. With 3 nodes
    // starting at offset 10, the literals can begin no earlier than 10 + 42 = 52. Testing litStart
    // against nodeStart first keeps the subtraction from going negative, and the last test does
    // the same for litSize.
    if (version != 1 || count == 0 || nodeStart < 10 || litStart < nodeStart ||
        Cardinal(litStart - nodeStart) < Cardinal(count) * 14 || total < litStart)
        return DBIERR_INVALIDFILTER;
    const Byte* lit = Expr + litStart;
    const Cardinal litSize = Cardinal(total - litStart);
    Nodes.assign(count, dbi::TFilterNode());
    // Each slot is validated, whether or not the root reaches it, so Evaluate can index Nodes and
    // Columns without checks of its own. Slot 0 is the root, because Accepts starts there.
    for (Word i = 0; i < count; ++i) {
        const Byte* n = Expr + nodeStart + Cardinal(i) * 14;
        dbi::TFilterNode& d = Nodes[i];
        d.Class = static_cast<Integer>(Rd32(n));
        d.Op = static_cast<Integer>(Rd32(n + 4));
        // Operand offsets count bytes from the first node, so 28 means slot 2. An offset inside a
        // node, past the last one, or at or before the current slot is refused, which also makes
        // the recursion in Evaluate end.
        auto child = [&](Word Offset, Integer& Index) {
            if (Offset % 14 != 0 || Offset / 14 >= count || Offset / 14 <= i) return false;
            Index = Offset / 14;
            return true;
        };
        switch (d.Class) {
        case nodeBINARY:
            // The range tests depend on the canXX constants being ordered, with the comparisons
            // from canEQ to canLE and the arithmetic from canADD to canDIV. Evaluate treats an
            // operator it doesn't list as a comparison, so nothing else may pass here.
            if (!((d.Op >= canEQ && d.Op <= canLE) || d.Op == canAND || d.Op == canOR ||
                  (d.Op >= canADD && d.Op <= canDIV)))
                return DBIERR_INVALIDFILTER;
            if (!child(Rd16(n + 8), d.Left) || !child(Rd16(n + 10), d.Right)) return DBIERR_INVALIDFILTER;
            break;
        case nodeFIELD: {
            if (d.Op != canFIELD) return DBIERR_INVALIDFILTER;
            Cardinal at = Rd16(n + 10);
            // The name is stored as a literal offset without a length, so its terminating zero has
            // to be found within the literal area; the search can't run beyond the declared total.
            const Byte* end = at < litSize ? static_cast<const Byte*>(std::memchr(lit + at, 0, litSize - at)) : nullptr;
            if (!end) return DBIERR_INVALIDFILTER;
            String name = Utf8ToString(std::string_view(reinterpret_cast<const char*>(lit + at),
                                                        static_cast<size_t>(end - (lit + at))));
            // The name is resolved to a column index once, here, and the first match wins. The
            // index is used for each record later, so the cursor's column order must not change
            // while the filter exists.
            for (size_t c = 0; c < Cur.Columns.size(); ++c)
                if (SameText(Cur.Columns[c].Name, name)) {
                    d.Col = static_cast<Integer>(c);
                    break;
                }
            // This relies on a fresh TFilterNode starting with a negative Col, which stays
            // negative when no column matched.
            if (d.Col < 0) return DBIERR_NOSUCHFIELD;
            if (Cur.Columns[static_cast<size_t>(d.Col)].IsBlob()) return DBIERR_NOTSUPPORTED;
            break;
        }
        case nodeCONST: {
            if (d.Op != canCONST) return DBIERR_INVALIDFILTER;
            const Word type = Rd16(n + 8), size = Rd16(n + 10);
            const Cardinal at = Rd16(n + 12);
            // Both terms come from 16-bit fields, so the sum can't overflow a Cardinal. Once it
            // passes, the size test in each case below is enough to make reading v valid.
            if (at + size > litSize) return DBIERR_INVALIDFILTER;
            const Byte* v = lit + at;
            auto want = [&](Word Size) { return size == Size; };
            switch (type) {
            case fldZSTRING: {
                // The stored size includes the terminating zero: "abc" has size 4, and 3 bytes are
                // converted. An empty text therefore has size 1, and size 0 is an error.
                if (size == 0 || v[size - 1] != 0) return DBIERR_INVALIDFILTER;
                d.Text = true;
                d.Str = Utf8ToString(std::string_view(reinterpret_cast<const char*>(v), size - 1u));
                break;
            }
            case fldDATE:
                if (!want(4)) return DBIERR_INVALIDFILTER;
                // Subtracting DateDelta puts dates on the same day scale as the timestamps below,
                // so the two kinds can be compared directly.
                d.Num = static_cast<Double>(static_cast<Integer>(Rd32(v))) - DateDelta;
                d.Temporal = true;
                break;
            case fldBOOL:
                if (!want(2)) return DBIERR_INVALIDFILTER;
                d.Num = Rd16(v) != 0 ? 1 : 0;
                break;
            case fldINT16:
                if (!want(2)) return DBIERR_INVALIDFILTER;
                // The cast through SmallInt restores the sign: 0xFFFF becomes -1, not 65535.
                d.Num = static_cast<SmallInt>(Rd16(v));
                break;
            case fldINT32:
                if (!want(4)) return DBIERR_INVALIDFILTER;
                d.Num = static_cast<Integer>(Rd32(v));
                break;
            case fldFLOAT:
                if (!want(8)) return DBIERR_INVALIDFILTER;
                std::memcpy(&d.Num, v, 8);
                break;
            case fldBCD: {
                if (!want(34)) return DBIERR_INVALIDFILTER;
                FMTBcd b;
                std::memcpy(&b, v, 34);
                // The BCD is turned into a Double now, so a bad precision or digit is reported
                // when the filter is added, not while records are fetched.
                if (DbiBcdToFloat(b, d.Num) != DBIERR_NONE) return DBIERR_INVALIDFILTER;
                break;
            }
            case fldTIME:
                if (!want(4)) return DBIERR_INVALIDFILTER;
                // A time becomes a fraction of a day: 43200000 ms gives 0.5.
                d.Num = Rd32(v) / MsPerDay;
                d.Temporal = true;
                break;
            case fldTIMESTAMP: {
                if (!want(8)) return DBIERR_INVALIDFILTER;
                Double ms;
                std::memcpy(&ms, v, 8);
                d.Num = ms / MsPerDay - DateDelta;
                d.Temporal = true;
                break;
            }
            default:
                return DBIERR_INVALIDFILTER;
            }
            break;
        }
        default:
            return DBIERR_INVALIDFILTER;
        }
    }
    return DBIERR_NONE;
}

// A value while an expression is worked out.
struct TEval {
    enum TKind { kNull, kNum, kText } Kind = kNull;
    Double Num = 0;
    const String* Str = nullptr;
    Boolean Temporal = false;
};

TEval Evaluate(const std::vector<dbi::TFilterNode>& Nodes, Integer Index, const dbi::TCursor& Cur, const dbi::TRecord& R);

// Null counts as false. A record is therefore rejected when its whole expression comes out null,
// for instance through arithmetic on a blank field.
Boolean Truth(const TEval& V) {
    if (V.Kind == TEval::kNum) return V.Num != 0;
    if (V.Kind == TEval::kText) return !V.Str->empty();
    return false;
}

Boolean Compare(Integer Op, const TEval& A, const TEval& B) {
    // A null operand or a mix of text and number makes every comparison false, canNE included. A
    // blank field thus matches neither "= 5" nor "<> 5".
    if (A.Kind == TEval::kNull || B.Kind == TEval::kNull || A.Kind != B.Kind) return false;
    Integer c;
    if (A.Kind == TEval::kText) {
        // Text is compared by code unit, so upper and lower case differ and no locale order
        // applies.
        c = A.Str->compare(*B.Str);
    } else if (A.Temporal || B.Temporal) {
        // Dates and times read from text and those built from day numbers
        // and milliseconds may differ in the last bits.
        const Double d = A.Num - B.Num;
        // The tolerance of 1e-9 day is about 0.09 ms. One millisecond is about 1.16e-8 day, so
        // times a whole millisecond apart still compare as different.
        c = std::fabs(d) < 1e-9 ? 0 : d < 0 ? -1 : 1;
    } else {
        c = A.Num < B.Num ? -1 : A.Num > B.Num ? 1 : 0;
    }
    switch (Op) {
    case canEQ: return c == 0;
    case canNE: return c != 0;
    case canGT: return c > 0;
    case canLT: return c < 0;
    case canGE: return c >= 0;
    case canLE: return c <= 0;
    default: return false;
    }
}

// Walks the tree from slot Index by recursion. It relies on DecodeExpression having checked
// operators, operand slots and column indexes, and on the record holding a value for each column a
// field node refers to.
TEval Evaluate(const std::vector<dbi::TFilterNode>& Nodes, Integer Index, const dbi::TCursor& Cur, const dbi::TRecord& R) {
    const dbi::TFilterNode& n = Nodes[static_cast<size_t>(Index)];
    TEval r;
    switch (n.Class) {
    case nodeCONST:
        if (n.Text) {
            r.Kind = TEval::kText;
            r.Str = &n.Str;
        } else {
            r.Kind = TEval::kNum;
            r.Num = n.Num;
            r.Temporal = n.Temporal;
        }
        return r;
    case nodeFIELD: {
        const dbi::TColumn& c = Cur.Columns[static_cast<size_t>(n.Col)];
        const dbi::TValue& v = R.V[static_cast<size_t>(n.Col)];
        // The result is still kNull at this point, so blank fields, and stores the switch doesn't
        // handle, reach the parent operator as null.
        if (v.Null) return r;
        switch (c.Store) {
        case dbi::TStore::Int:
            r.Kind = TEval::kNum;
            r.Num = static_cast<Double>(v.I);
            break;
        case dbi::TStore::Bool:
            r.Kind = TEval::kNum;
            r.Num = v.I != 0 ? 1 : 0;
            break;
        case dbi::TStore::Float:
            r.Kind = TEval::kNum;
            r.Num = v.D;
            break;
        case dbi::TStore::Date:
        case dbi::TStore::Time:
        case dbi::TStore::DateTime:
            r.Kind = TEval::kNum;
            r.Num = v.D;
            r.Temporal = true;
            break;
        case dbi::TStore::Text:
            r.Kind = TEval::kText;
            r.Str = &v.Str();
            break;
        default:
            break;
        }
        return r;
    }
    default:
        break;
    }
    switch (n.Op) {
    case canAND:
        r.Kind = TEval::kNum;
        // The logic is two-valued: Truth turns a null operand into false, so the result is always
        // 1 or 0. The right side isn't evaluated when the left side already decides.
        r.Num = Truth(Evaluate(Nodes, n.Left, Cur, R)) && Truth(Evaluate(Nodes, n.Right, Cur, R)) ? 1 : 0;
        return r;
    case canOR:
        r.Kind = TEval::kNum;
        r.Num = Truth(Evaluate(Nodes, n.Left, Cur, R)) || Truth(Evaluate(Nodes, n.Right, Cur, R)) ? 1 : 0;
        return r;
    case canADD:
    case canSUB:
    case canMUL:
    case canDIV: {
        TEval a = Evaluate(Nodes, n.Left, Cur, R), b = Evaluate(Nodes, n.Right, Cur, R);
        // Text and null can't take part in arithmetic; the result is null, which makes an
        // enclosing comparison false.
        if (a.Kind != TEval::kNum || b.Kind != TEval::kNum) return r;
        r.Kind = TEval::kNum;
        // One temporal operand is enough to mark the result, so a date plus a number of days is
        // later compared with the tolerance in Compare.
        r.Temporal = a.Temporal || b.Temporal;
        switch (n.Op) {
        case canADD: r.Num = a.Num + b.Num; break;
        case canSUB: r.Num = a.Num - b.Num; break;
        case canMUL: r.Num = a.Num * b.Num; break;
        default:
            if (b.Num == 0) return TEval(); // as SQL: a division by zero is blank
            r.Num = a.Num / b.Num;
            break;
        }
        return r;
    }
    default:
        r.Kind = TEval::kNum;
        r.Num = Compare(n.Op, Evaluate(Nodes, n.Left, Cur, R), Evaluate(Nodes, n.Right, Cur, R)) ? 1 : 0;
        return r;
    }
}

// Only addresses are compared and Filter is never dereferenced, so a handle that isn't in this
// cursor's list can be refused without touching it.
Boolean Owns(dbi::TCursor* Cur, hDBIFilter Filter) {
    for (const auto& f : Cur->Filters)
        if (f.get() == Filter) return true;
    return false;
}

// Must run after any change to the Active flags or removal from the list, because Accepts trusts
// ActiveFilters and skips all filters when it is 0. Changed is called even if the count comes out
// the same.
void Recount(dbi::TCursor* Cur) {
    Cur->ActiveFilters = 0;
    for (const auto& f : Cur->Filters)
        if (f->Active) ++Cur->ActiveFilters;
    Cur->Changed();
}

} // namespace

namespace dbi {

// A record has to pass each active filter, and the first refusal ends the walk. Filters are in
// ascending Priority order, so a lower number is tested first.
Boolean TCursor::Accepts(TRecord& R) {
    if (ActiveFilters == 0) return true;
    Boolean callbacks = false;
    for (const auto& f : Filters)
        if (f->Active && f->Callback) callbacks = true;
    // Without callbacks nothing can alter the list during the walk, so it is read in place and no
    // vector is allocated per record.
    if (!callbacks) {
        for (const auto& f : Filters)
            if (f->Active && !f->Nodes.empty() && !Truth(Evaluate(f->Nodes, 0, *this, R))) return false;
        return true;
    }
    // Callbacks may add or drop filters (or read the record): walk a copy.
    std::vector<TDbiFilterObj*> run;
    run.reserve(Filters.size());
    for (const auto& f : Filters)
        if (f->Active) run.push_back(f.get());
    for (TDbiFilterObj* f : run) {
        // When a filter has both an expression and a callback, the callback is asked only about
        // records the expression let through.
        if (!f->Nodes.empty() && !Truth(Evaluate(f->Nodes, 0, *this, R))) return false;
        if (f->Callback) {
            // Pos counts from zero and the callback gets a number from one, so Pos 0 is passed as
            // 1. A negative Pos means there is no position, and RowId is passed instead.
            const Integer recNo = R.Pos >= 0 ? static_cast<Integer>(R.Pos + 1) : static_cast<Integer>(R.RowId);
            if (f->Callback(f->ClientData, reinterpret_cast<TRecordBuffer>(&R), recNo) == 0) return false;
        }
    }
    return true;
}

} // namespace dbi

// ---------------------------------------------------------------- filters

DBIResult DbiAddFilter(hDBICur Cursor, NativeInt ClientData, Word Priority, Boolean /*CanAbort*/, const Byte* Expr,
                       pfGENFilter Callback, hDBIFilter& Filter) {
    // Clearing the handle first means that it is nil after each error return below.
    Filter = nullptr;
    if (!Cursor) return DBIERR_INVALIDHNDL;
    if (!Expr && !Callback) return DBIERR_INVALIDPARAM;
    dbi::TCursor* cur = CursorOf(Cursor);
    auto f = std::make_unique<TDbiFilterObj>();
    f->ClientData = ClientData;
    f->Priority = Priority;
    f->Callback = Callback;
    if (Expr) {
        DBIResult rc = DecodeExpression(*cur, Expr, f->Nodes);
        if (rc != DBIERR_NONE) return rc;
    }
    // The handle is the object's own address, taken before ownership moves into the list. It stays
    // valid when the list grows, since only the owning pointers move.
    Filter = f.get();
    // Inserting before the first higher priority keeps the list sorted and equal priorities in
    // order of adding. Adding 2 to 1, 2, 5 gives 1, 2, 2, 5 with the new one third. ActiveFilters
    // isn't updated here; that happens on activation.
    auto at = std::find_if(cur->Filters.begin(), cur->Filters.end(),
                           [&](const auto& g) { return g->Priority > Priority; });
    cur->Filters.insert(at, std::move(f));
    return DBIERR_NONE;
}

namespace {

// One filter of the cursor, or all of them (a nil handle), switched on or off.
DBIResult SetFilterActive(hDBICur Cursor, hDBIFilter Filter, Boolean Active) {
    if (!Cursor) return DBIERR_INVALIDHNDL;
    dbi::TCursor* cur = CursorOf(Cursor);
    if (!Filter) {
        for (auto& f : cur->Filters) f->Active = Active;
    } else {
        // Ownership is checked before the handle is dereferenced, so a handle from another cursor
        // gives an error and changes nothing.
        if (!Owns(cur, Filter)) return DBIERR_INVALIDHNDL;
        Filter->Active = Active;
    }
    Recount(cur);
    return DBIERR_NONE;
}

} // namespace

DBIResult DbiActivateFilter(hDBICur Cursor, hDBIFilter Filter) { return SetFilterActive(Cursor, Filter, true); }

DBIResult DbiDeactivateFilter(hDBICur Cursor, hDBIFilter Filter) { return SetFilterActive(Cursor, Filter, false); }

DBIResult DbiDropFilter(hDBICur Cursor, hDBIFilter Filter) {
    if (!Cursor) return DBIERR_INVALIDHNDL;
    dbi::TCursor* cur = CursorOf(Cursor);
    // A nil handle drops all filters of the cursor. Once dropped, a handle is no longer found in
    // the list, and later calls with it return DBIERR_INVALIDHNDL.
    if (!Filter) {
        cur->Filters.clear();
    } else {
        auto it = std::find_if(cur->Filters.begin(), cur->Filters.end(), [&](const auto& f) { return f.get() == Filter; });
        if (it == cur->Filters.end()) return DBIERR_INVALIDHNDL;
        cur->Filters.erase(it);
    }
    Recount(cur);
    return DBIERR_NONE;
}

Boolean DbiFiltersAccept(hDBICur Cursor, TRecordBuffer RecBuf) {
    // With no cursor or record there is nothing to test, and the answer is to accept.
    if (!Cursor || !RecBuf) return true;
    return CursorOf(Cursor)->Accepts(*RecOf(RecBuf));
}

// ---------------------------------------------------------------- BCD

DBIResult DbiBcdFromFloat(Double Value, Word Precision, Word Places, FMTBcd& Bcd) {
    Bcd = FMTBcd();
    if (Precision == 0 || Precision > 64 || Places > Precision || !std::isfinite(Value)) return DBIERR_INVALIDPARAM;
    const Boolean negative = Value < 0;
    // The digits of the rounded value, as text: exact for what a double holds.
    char text[400];
    // The largest double has 309 integer digits, so with a point, at most 64 places and the
    // terminator the text fits the 400 bytes.
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(Places), std::fabs(Value));
    std::string digits;
    for (const char* p = text; *p; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    // Leading zeros of the integer part do not count towards the precision.
    size_t first = 0;
    while (first + Places < digits.size() && digits[first] == '0') ++first;
    digits = digits.substr(first);
    // A number too large for the precision is an error, not cut short. Bcd is then still in its
    // cleared state.
    if (digits.size() > Precision) return DBIERR_INVALIDPARAM;
    // Padding to exactly Precision digits lines the last decimal up with the end, which is where
    // DbiBcdToFloat counts the places from.
    digits.insert(0, Precision - digits.size(), '0');
    Bcd.iPrecision = Byte(Precision);
    Bcd.iSignSpecialPlaces = Byte((negative ? 0x80 : 0) | (Places & 0x3F));
    for (size_t i = 0; i < digits.size(); ++i) {
        const Byte d = Byte(digits[i] - '0');
        Bcd.iFraction[i / 2] |= (i % 2 == 0) ? Byte(d << 4) : d;
    }
    return DBIERR_NONE;
}

// Rebuilds the decimal text and parses it, the reverse of DbiBcdFromFloat. Digits 001250 with 2
// places get a point before index 4, giving "0012.50" and so 12.5. Value is 0 after an error.
DBIResult DbiBcdToFloat(const FMTBcd& Bcd, Double& Value) {
    Value = 0;
    const Word precision = Bcd.iPrecision, places = Bcd.iSignSpecialPlaces & 0x3F;
    if (precision == 0 || precision > 64 || places > precision) return DBIERR_INVALIDPARAM;
    std::string text;
    for (Word i = 0; i < precision; ++i) {
        const Byte b = Bcd.iFraction[i / 2];
        const Byte d = (i % 2 == 0) ? Byte(b >> 4) : Byte(b & 0x0F);
        // A half byte can hold up to 15, so values above 9 are refused before they become
        // characters that aren't digits.
        if (d > 9) return DBIERR_INVALIDPARAM;
        if (i == precision - places) text += '.';
        text += char('0' + d);
    }
    Value = std::strtod(text.c_str(), nullptr);
    if (Bcd.iSignSpecialPlaces & 0x80) Value = -Value;
    return DBIERR_NONE;
}

// ---------------------------------------------------------------- record buffers

DBIResult DbiGetField(hDBICur Cursor, Word FieldNumber, TRecordBuffer RecBuf, void* Dest, Boolean& Blank) {
    Blank = true;
    if (!Cursor || !RecBuf) return DBIERR_INVALIDHNDL;
    dbi::TCursor* cur = CursorOf(Cursor);
    dbi::TRecord* r = RecOf(RecBuf);
    if (FieldNumber == 0 || FieldNumber > cur->Columns.size() || FieldNumber > r->V.size()) return DBIERR_NOSUCHFIELD;
    const dbi::TColumn& c = cur->Columns[FieldNumber - 1u];
    if (c.IsBlob()) return DBIERR_NOTSUPPORTED;
    const dbi::TValue& v = r->V[FieldNumber - 1u];
    Blank = v.Null;
    if (!v.Null && Dest) dbi::GetNative(c, v, Dest);
    return DBIERR_NONE;
}

namespace {

// Shared check for the blob calls. Cur and Col may be used only after DBIERR_NONE, since some
// error paths leave one or both unset.
DBIResult BlobColumn(hDBICur Cursor, TRecordBuffer RecBuf, Word FieldNumber, dbi::TCursor*& Cur, size_t& Col) {
    if (!Cursor || !RecBuf) return DBIERR_INVALIDHNDL;
    Cur = CursorOf(Cursor);
    if (FieldNumber == 0 || FieldNumber > Cur->Columns.size() || FieldNumber > RecOf(RecBuf)->V.size())
        return DBIERR_NOSUCHFIELD;
    Col = FieldNumber - 1u;
    if (!Cur->Columns[Col].IsBlob()) return DBIERR_TYPEMISMATCH;
    return DBIERR_NONE;
}

} // namespace

DBIResult DbiOpenBlob(hDBICur Cursor, TRecordBuffer RecBuf, Word FieldNumber, DBIOpenMode /*OpenMode*/) {
    dbi::TCursor* cur;
    size_t col;
    DBIResult rc = BlobColumn(Cursor, RecBuf, FieldNumber, cur, col);
    if (rc != DBIERR_NONE) return rc;
    dbi::TRecord* r = RecOf(RecBuf);
    try {
        // The value is fetched only if the record doesn't hold it yet. Engine exceptions are
        // turned into result codes here, and the blob isn't marked open when loading fails.
        if (!r->V[col].Loaded) cur->LoadBlob(*r, static_cast<Integer>(col));
    } catch (const EDBEngineError& e) {
        return e.GetErrorCode();
    }
    // The open marks belong to the cursor and column, not to the record, so a caller moving to
    // another record opens again to get that record's value loaded. They are flags, not counts:
    // one DbiFreeBlob undoes several opens.
    if (cur->OpenBlobs.size() < cur->Columns.size()) cur->OpenBlobs.resize(cur->Columns.size(), 0);
    cur->OpenBlobs[col] = 1;
    return DBIERR_NONE;
}

DBIResult DbiGetBlobSize(hDBICur Cursor, TRecordBuffer RecBuf, Word FieldNumber, Cardinal& Size) {
    Size = 0;
    dbi::TCursor* cur;
    size_t col;
    DBIResult rc = BlobColumn(Cursor, RecBuf, FieldNumber, cur, col);
    if (rc != DBIERR_NONE) return rc;
    // OpenBlobs is sized only by the first DbiOpenBlob, so a column beyond its end counts as not
    // open.
    if (col >= cur->OpenBlobs.size() || !cur->OpenBlobs[col]) return DBIERR_BLOBNOTOPENED;
    const dbi::TValue& v = RecOf(RecBuf)->V[col];
    Size = v.Null ? 0 : static_cast<Cardinal>(v.Y.size());
    return DBIERR_NONE;
}

DBIResult DbiGetBlob(hDBICur Cursor, TRecordBuffer RecBuf, Word FieldNumber, Cardinal Offset, Cardinal Len,
                     Byte* Dest, Cardinal& Read) {
    Read = 0;
    dbi::TCursor* cur;
    size_t col;
    DBIResult rc = BlobColumn(Cursor, RecBuf, FieldNumber, cur, col);
    if (rc != DBIERR_NONE) return rc;
    if (col >= cur->OpenBlobs.size() || !cur->OpenBlobs[col]) return DBIERR_BLOBNOTOPENED;
    const dbi::TValue& v = RecOf(RecBuf)->V[col];
    // Offsets past the end are refused here, so the subtraction below can't wrap. A null blob is
    // refused even at offset 0, while reading 0 bytes exactly at the end succeeds.
    if (v.Null || Offset > v.Y.size() || (Offset == v.Y.size() && Len > 0)) return DBIERR_INVALIDBLOBOFFSET;
    if (Len > 0 && !Dest) return DBIERR_INVALIDPARAM;
    const size_t n = std::min<size_t>(Len, v.Y.size() - Offset);
    if (n > 0) std::memcpy(Dest, v.Y.data() + Offset, n);
    Read = static_cast<Cardinal>(n);
    // A short read still delivers its bytes: for a 10-byte blob, Offset 8 and Len 5 copy 2 bytes,
    // set Read to 2 and return DBIERR_ENDOFBLOB.
    return n < Len ? DBIERR_ENDOFBLOB : DBIERR_NONE;
}

DBIResult DbiFreeBlob(hDBICur Cursor, TRecordBuffer RecBuf, Word FieldNumber) {
    dbi::TCursor* cur;
    size_t col;
    DBIResult rc = BlobColumn(Cursor, RecBuf, FieldNumber, cur, col);
    if (rc != DBIERR_NONE) return rc;
    if (col >= cur->OpenBlobs.size() || !cur->OpenBlobs[col]) return DBIERR_BLOBNOTOPENED;
    // Only the mark is cleared; the bytes already loaded stay in the record.
    cur->OpenBlobs[col] = 0;
    return DBIERR_NONE;
}

} // namespace velmora

// ---------------------------------------------------------------- driver modules

namespace velmora {

namespace {
struct TDriverModule {
    String Name;
    std::vector<std::pair<String, TDriverEntry>> Entries;
};
// The list is a local static built on first use, so modules can register during static
// initialization whatever the order of the source files.
std::vector<TDriverModule>& DriverModules() {
    static std::vector<TDriverModule> modules;
    return modules;
}
// The returned pointer points into the vector and is good only until a module is added or the list
// is cleared.
TDriverModule* FindModule(const String& Name) {
    for (TDriverModule& m : DriverModules())
        if (SameText(m.Name, Name)) return &m;
    return nullptr;
}
} // namespace

// Calls with the same module name add to one module. An empty EntryName or null Entry still
// registers the module, so DbiDriverModuleLoaded reports it without any entry.
void DbiRegisterDriverModule(const String& ModuleName, const String& EntryName, TDriverEntry Entry) {
    TDriverModule* m = FindModule(ModuleName);
    if (!m) {
        DriverModules().push_back(TDriverModule{ModuleName, {}});
        m = &DriverModules().back();
    }
    if (!EntryName.empty() && Entry) m->Entries.emplace_back(EntryName, Entry);
}

void DbiUnregisterDriverModules() { DriverModules().clear(); }

Boolean DbiDriverModuleLoaded(const String& ModuleName) { return FindModule(ModuleName) != nullptr; }

TDriverEntry DbiDriverEntry(const String& ModuleName, const String& EntryName) {
    TDriverModule* m = FindModule(ModuleName);
    if (!m) return nullptr;
    // Entry names are exact, as a library's exported names are.
    for (const auto& e : m->Entries)
        if (e.first == EntryName) return e.second;
    return nullptr;
}

} // namespace velmora

// Basic types of the platform: integers, characters, strings, geometry, sets.
#pragma once

#include <cstdint>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

namespace velmora {

using Integer = std::int32_t;
using Cardinal = std::uint32_t;
using LongInt = std::int32_t;
using LongWord = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using Word = std::uint16_t;
using SmallInt = std::int16_t;
using ShortInt = std::int8_t;
using Byte = std::uint8_t;
using Boolean = bool;
using Char = char16_t;
using WideChar = char16_t;
using AnsiChar = char;
using Double = double;
using Single = float;
using Extended = double;
using NativeInt = std::intptr_t;
using NativeUInt = std::uintptr_t;
using Pointer = void*;

// UTF-16 text, as the platform's strings. Literals are u"...".
using String = std::u16string;
using UnicodeString = std::u16string;
using WideString = std::u16string;
// 8-bit text in the ANSI code page (or raw bytes); used only at the edges.
using AnsiString = std::string;
using RawByteString = std::string;

using TBytes = std::vector<Byte>;
using TDateTime = double;
using TDate = double;
using TTime = double;
using TColor = std::int32_t;

// Currency: a fixed-point value with four decimals, stored as a scaled Int64.
struct Currency {
    // Being an integer, it compares and orders exactly, without the rounding a double would bring.
    Int64 Value = 0; // the amount times 10000
    // Takes an amount that is already scaled: 12.34 is passed as 123400.
    static Currency FromScaled(Int64 v) { Currency c; c.Value = v; return c; }
    constexpr bool operator==(const Currency&) const = default;
    constexpr auto operator<=>(const Currency&) const = default;
};

struct TPoint {
    Integer X = 0;
    Integer Y = 0;
    constexpr bool operator==(const TPoint&) const = default;
};

struct TSize {
    Integer cx = 0;
    Integer cy = 0;
    constexpr bool operator==(const TSize&) const = default;
};

// Right and bottom are exclusive, as the platform's rectangles.
struct TRect {
    Integer Left = 0;
    Integer Top = 0;
    Integer Right = 0;
    Integer Bottom = 0;
    // Turns negative when Right lies left of Left; nothing here normalizes the edges, so test
    // IsEmpty before using it as a size.
    constexpr Integer Width() const { return Right - Left; }
    constexpr Integer Height() const { return Bottom - Top; }
    // Inverted rectangles count as empty too, not just those of zero width or height.
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    constexpr TPoint BottomRight() const { return {Right, Bottom}; }
    // Half-open on both axes: Rect(0, 0, 10, 10) contains (9, 9) but not (10, 9), so adjoining
    // rectangles never both claim a point.
    constexpr bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    constexpr bool operator==(const TRect&) const = default;
};

constexpr TRect Rect(Integer l, Integer t, Integer r, Integer b) { return {l, t, r, b}; }
// Takes a size where Rect takes the far corner: Bounds(10, 20, 30, 40) is the rectangle {10, 20,
// 40, 60}.
constexpr TRect Bounds(Integer l, Integer t, Integer w, Integer h) { return {l, t, l + w, t + h}; }
constexpr TPoint Point(Integer x, Integer y) { return {x, y}; }

// A set over an enumeration whose members have ordinals 0..63, as the
// platform's sets. The raw bits are what stored formats and by-name reads see.
template <typename E>
class TSet {
    static_assert(std::is_enum_v<E>, "TSet needs an enumeration");

public:
    constexpr TSet() = default;
    // Members are merged one by one, so duplicates and order in the list make no difference.
    constexpr TSet(std::initializer_list<E> members) {
        for (E m : members) Include(m);
    }
    // Takes the bits unchecked. A bit that matches no enumerator stays in the set, counts in Empty
    // and equality, and is visited by iteration.
    static constexpr TSet FromBits(UInt64 bits) { TSet s; s.FBits = bits; return s; }
    constexpr UInt64 Bits() const { return FBits; }

    constexpr bool Contains(E m) const { return (FBits & Bit(m)) != 0; }
    constexpr TSet& Include(E m) { FBits |= Bit(m); return *this; }
    constexpr TSet& Exclude(E m) { FBits &= ~Bit(m); return *this; }
    constexpr bool Empty() const { return FBits == 0; }

    constexpr TSet operator+(TSet o) const { return FromBits(FBits | o.FBits); }
    // Difference: members of this set that o lacks. Clearing with the complement leaves bits found
    // only in o without effect.
    constexpr TSet operator-(TSet o) const { return FromBits(FBits & ~o.FBits); }
    constexpr TSet operator*(TSet o) const { return FromBits(FBits & o.FBits); }
    constexpr TSet& operator+=(TSet o) { FBits |= o.FBits; return *this; }
    constexpr TSet& operator-=(TSet o) { FBits &= ~o.FBits; return *this; }
    constexpr TSet& operator*=(TSet o) { FBits &= o.FBits; return *this; }
    constexpr bool operator==(const TSet&) const = default;
    // Subset test, as the platform's `<=` on sets.
    constexpr bool operator<=(TSet o) const { return (FBits & ~o.FBits) == 0; }

    // Visits members in ascending ordinal order by stepping FPos from one set bit to the next. For
    // the bits 1010 (ordinals 1 and 3) it stands at 1, then 3, then 64, which is the end.
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = E;
        using difference_type = std::ptrdiff_t;
        using pointer = const E*;
        using reference = E;
        // Skipping at once puts begin() on the first member, or straight on 64 for an empty set,
        // where it equals end().
        constexpr iterator(UInt64 bits, int pos) : FBits(bits), FPos(pos) { Skip(); }
        constexpr E operator*() const { return static_cast<E>(FPos); }
        constexpr iterator& operator++() { ++FPos; Skip(); return *this; }
        constexpr iterator operator++(int) { iterator t = *this; ++*this; return t; }
        // Compares positions alone, so it is meaningful only between iterators of the same set.
        constexpr bool operator==(const iterator& o) const { return FPos == o.FPos; }
        constexpr bool operator!=(const iterator& o) const { return FPos != o.FPos; }

    private:
        // The bound is tested before the shift because shifting a 64-bit value by 64 is undefined.
        constexpr void Skip() {
            while (FPos < 64 && !(FBits & (UInt64(1) << FPos))) ++FPos;
        }
        // A copy of the bits, so changing the set during a loop does not affect the members that
        // loop visits.
        UInt64 FBits;
        int FPos;
    };
    constexpr iterator begin() const { return iterator(FBits, 0); }
    constexpr iterator end() const { return iterator(FBits, 64); }

private:
    // The one must be widened before shifting, or ordinals from 32 up would fall outside a 32-bit
    // int. An ordinal of 64 or more is out of range for the shift.
    static constexpr UInt64 Bit(E m) { return UInt64(1) << static_cast<unsigned>(m); }
    UInt64 FBits = 0;
};

// An interface identifier, and the answers of an interface query.
struct TGUID {
    Cardinal D1 = 0;
    Word D2 = 0;
    Word D3 = 0;
    Byte D4[8] = {};
    constexpr bool operator==(const TGUID&) const = default;
};
using HRESULT = LongInt;
inline constexpr HRESULT S_OK = 0;
// The constant exceeds the largest LongInt, so the cast wraps it to a negative value, the sign
// that marks a failed HRESULT.
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002);

} // namespace velmora

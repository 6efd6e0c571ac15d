/*
 * Converts between 64-bit doubles and the 80-bit floats of the stream format, and offers one-call
 * entry points for writing and reading components. Form data is fetched through a single
 * process-wide finder, taken as binary when it starts with the signature and converted from text
 * otherwise, then read into the instance. Nothing is found until a finder is set, so
 * SetComponentResourceFinder has to run before forms load.
 */
#include "platform/classes/filer.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/msgfmt.h"
#include "platform/classes/objtext.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

#include <cmath>
#include <cstring>

namespace velmora {

TFiler::TFiler(TStream* Stream) : FStream(Stream) {}

TFiler::~TFiler() = default;

// ---- the 80-bit extended format

namespace detail {

void DoubleToExtended(double Value, Byte Out[10]) {
    UInt64 bits;
    std::memcpy(&bits, &Value, 8);
    bool negative = bits >> 63;
    int exp = static_cast<int>((bits >> 52) & 0x7FF);
    UInt64 frac = bits & ((UInt64(1) << 52) - 1);
    UInt64 mantissa = 0;
    int extExp = 0;
    if (exp == 0x7FF) {
        extExp = 0x7FFF;
        mantissa = (UInt64(1) << 63) | (frac << 11);
    } else if (exp == 0 && frac == 0) {
        extExp = 0;
    } else if (exp == 0) {
        // Subnormal: normalise, the extended format has the range for it.
        int unbiased = -1022;
        // The fraction moves up 11 places, then shifts until the explicit top bit is set, the
        // exponent falling by one each time. The smallest subnormal needs 52 shifts, giving -1074
        // and a stored 15309.
        mantissa = frac << 11;
        while (!(mantissa >> 63)) {
            mantissa <<= 1;
            --unbiased;
        }
        extExp = unbiased + 16383;
    } else {
        // Extended stores the leading one that a double implies: 1.0 becomes mantissa 2^63 with
        // exponent 16383.
        mantissa = (UInt64(1) << 63) | (frac << 11);
        extExp = exp - 1023 + 16383;
    }
    for (int i = 0; i < 8; ++i) Out[i] = static_cast<Byte>(mantissa >> (8 * i));
    Word top = static_cast<Word>((negative ? 0x8000 : 0) | extExp);
    Out[8] = static_cast<Byte>(top);
    Out[9] = static_cast<Byte>(top >> 8);
}

double ExtendedToDouble(const Byte In[10]) {
    UInt64 mantissa = 0;
    for (int i = 0; i < 8; ++i) mantissa |= UInt64(In[i]) << (8 * i);
    Word top = static_cast<Word>(In[8] | (In[9] << 8));
    bool negative = top >> 15;
    int extExp = top & 0x7FFF;
    double v;
    // The mantissa is taken as an integer although 63 of its bits are fraction, hence the extra 63
    // subtracted below. Values beyond a double's range end as infinity or zero.
    if (extExp == 0 && mantissa == 0)
        v = 0.0;
    else if (extExp == 0x7FFF)
        v = (mantissa << 1) == 0 ? HUGE_VAL : std::nan("");
    else
        v = std::ldexp(static_cast<double>(mantissa), extExp - 16383 - 63);
    return negative ? -v : v;
}

} // namespace detail

// ---- whole components

void WriteComponent(TStream* Stream, TComponent* Instance) {
    TWriter writer(Stream);
    writer.WriteRootComponent(Instance);
}

TComponent* ReadComponent(TStream* Stream, TComponent* Instance) {
    TReader reader(Stream);
    return reader.ReadRootComponent(Instance);
}

// ---- form resources

namespace {

TComponentResourceFinder& ResourceFinder() {
    static TComponentResourceFinder finder;
    return finder;
}

bool FindResourceData(const String& ResName, TBytes& Data) {
    return ResourceFinder() && ResourceFinder()(ResName, Data);
}

TComponent* ReadResourceData(const TBytes& Data, TComponent* Instance) {
    TBytesStream input(Data);
    // Fewer than four bytes cannot hold the signature and are treated as text.
    bool binary = Data.size() >= 4 && std::memcmp(Data.data(), "TPF0", 4) == 0;
    if (binary) return ReadComponent(&input, Instance);
    TMemoryStream converted;
    ObjectTextToBinary(&input, &converted);
    // Conversion leaves the position at the end of what it wrote, so rewind before reading.
    converted.SetPosition(0);
    return ReadComponent(&converted, Instance);
}

String UpperAscii(const String& s) {
    String out = s;
    for (Char& c : out)
        if (c >= u'a' && c <= u'z') c = Char(c - 32);
    return out;
}

} // namespace

void SetComponentResourceFinder(TComponentResourceFinder Finder) { ResourceFinder() = std::move(Finder); }

TComponent* ReadComponentRes(const String& ResName, TComponent* Instance) {
    TBytes data;
    if (!FindResourceData(ResName, data)) throw EResNotFound(detail::FormatMsg(SResNotFound, {ResName}));
    return ReadResourceData(data, Instance);
}

bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor) {
    if (!Instance) return false;
    std::vector<TClass> chain;
    // Collected from the class upward and walked in reverse, so a descendant's data is read over
    // its ancestor's. RootAncestor itself is left out, and a class without data is skipped.
    for (TClass c = Instance->ClassType(); c && c != RootAncestor; c = c->Parent) chain.push_back(c);
    bool found = false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        TBytes data;
        if (!FindResourceData(UpperAscii((*it)->Name), data)) continue;
        ReadResourceData(data, Instance);
        found = true;
    }
    return found;
}

} // namespace velmora

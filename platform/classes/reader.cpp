/*
 * Rebuilds a tree of components from a binary stream that starts with "TPF0". ReadRootComponent
 * drives it: a component's ReadState leads back to ReadData, which reads the properties one by one
 * and then the child components, each by the same route. References between components are only
 * noted while reading and are set once the whole tree exists; a name not found then goes to a
 * process-wide list that GlobalFixupReferences works through. FOwner, FParent and FCurrent follow
 * the position in the tree and are put back when a nested component is done.
 */
#include "platform/classes/classregistry.h"
#include "platform/classes/collection.h"
#include "platform/classes/filer.h"
#include "platform/classes/msgfmt.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/unicode.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

// A reading error already naming its component and property: passed up
// through the enclosing properties unchanged.
class EPropertyReadError : public EReadError {
public:
    using EReadError::EReadError;
};

// Deeper nesting than any form has is taken for damaged data.
constexpr Integer kMaxDepth = 200;

// A reference whose target was not found when its root had been read. Instance may be a nested
// object or collection item; Component is the component that was being read at the time, which
// lets RemoveFixupsOf find the entry for such an inner object too.
struct TPendingFixup {
    TPersistent* Instance;
    PPropInfo PropInfo;
    String Name;
    TComponent* Component;
};

// Built on first use, so it does not depend on the order in which static objects of different
// source files are set up.
std::vector<TPendingFixup>& PendingFixups() {
    static std::vector<TPendingFixup> list;
    return list;
}

std::vector<TComponent* (*)(const String&)>& GlobalFinders() {
    static std::vector<TComponent* (*)(const String&)> list;
    return list;
}

String InstanceName(TPersistent* Instance) {
    if (auto* c = dynamic_cast<TComponent*>(Instance)) return c->GetName();
    return Instance->GetNamePath();
}

// A reference "Name", "Root.Name", "Owner" or "Form.Name" to a component.
TComponent* ResolveReference(TComponent* Root, const String& Name) {
    // Without a dot, dot is npos and head is the whole name. "Form1.Panel1" gives dot 5 and head
    // "Form1", and the loop below then looks for "Panel1" inside it.
    size_t dot = Name.find(u'.');
    String head = Name.substr(0, dot);
    TComponent* base = nullptr;
    // An unnamed root must not match an empty head, as a name such as ".Edit1" would give; hence
    // the test for an empty root name.
    if (Root && (SameText(head, u"Owner") || (!Root->GetName().empty() && SameText(head, Root->GetName()))))
        base = Root;
    // The root's own components come before the global finders, so a local name hides a global
    // one. With a null Root, only the global finders are asked.
    if (!base && Root) base = Root->FindComponent(head);
    if (!base) base = FindGlobalComponent(head);
    // Goes down one part per turn. A part that is not found makes base null, which ends the loop
    // and the whole lookup with nullptr.
    while (base && dot != String::npos) {
        size_t next = Name.find(u'.', dot + 1);
        String part = Name.substr(dot + 1, next == String::npos ? String::npos : next - dot - 1);
        // "Owner" after a dot climbs to the owner of the component reached so far, while as the
        // first part it stands for the root.
        base = SameText(part, u"Owner") ? base->GetOwner() : base->FindComponent(part);
        dot = next;
    }
    return base;
}

} // namespace

// Like TPendingFixup, with the property path added so that a setter failing in ResolveFixups can
// still be reported by property.
struct TReader::TFixup {
    TPersistent* Instance;
    PPropInfo PropInfo;
    String Name;
    TComponent* Component;
    String PropPath;
};

// Null and repeated finders are ignored, so one Unregister call is enough however often a finder
// was registered.
void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
    auto& list = GlobalFinders();
    if (Proc && std::find(list.begin(), list.end(), Proc) == list.end()) list.push_back(Proc);
}

void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
    auto& list = GlobalFinders();
    list.erase(std::remove(list.begin(), list.end(), Proc), list.end());
}

// Asks the finders in the order they were registered; the first component returned wins.
TComponent* FindGlobalComponent(const String& Name) {
    for (auto proc : GlobalFinders())
        if (TComponent* c = proc(Name)) return c;
    return nullptr;
}

// Tries the waiting references again, by global lookup alone since there is no root here. Entries
// still without a target stay in the list for a later call.
void GlobalFixupReferences() {
    auto& list = PendingFixups();
    for (size_t i = 0; i < list.size();) {
        TComponent* target = ResolveReference(nullptr, list[i].Name);
        if (!target) {
            ++i;
            continue;
        }
        // Copied and erased before the setter runs: the setter may change this list, and an entry
        // whose setter throws is not tried again. The index stays put, because erasing entry 1 of
        // 3 moves the old entry 2 into its place.
        TPendingFixup f = list[i];
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        SetObjectProp(f.Instance, f.PropInfo, target);
    }
}

namespace detail {

// Drops the waiting references that would be written into this component or an object read as part
// of it. GlobalFixupReferences writes through the stored Instance pointer, so entries must not
// outlive that object.
void RemoveFixupsOf(TComponent* Component) {
    auto& list = PendingFixups();
    if (list.empty()) return;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const TPendingFixup& f) {
                                  return f.Component == Component ||
                                         f.Instance == static_cast<TPersistent*>(Component);
                              }),
               list.end());
}

void ClearPendingFixups() { PendingFixups().clear(); }

} // namespace detail

// The way back into the reader: ReadRootComponent and ReadComponent set FCurrent and the loading
// flags before they call this.
void TComponent::ReadState(TReader* Reader) { Reader->ReadData(this); }

// ---- the reader

TReader::TReader(TStream* Stream, Int64 Size) : TFiler(Stream) {
    // FEnd is an absolute stream position. A negative Size means up to the end of the stream, and
    // a Size that is too large is cut: position 100, Size 50 and a stream of 120 bytes give 120,
    // not 150.
    Int64 size = Stream->GetSize();
    Int64 pos = Stream->GetPosition();
    FEnd = Size < 0 || pos + Size > size ? size : pos + Size;
}

// Defaulted here because TFixup is complete only in this source file, and destroying FFixups needs
// the full type.
TReader::~TReader() = default;

namespace {
// Counts one level of nesting for the life of a scope. Components, properties, collections,
// variants and skipped values share the one counter, so the limit applies to their sum: level 200
// is accepted and level 201 throws.
struct TDepthGuard {
    Integer& Depth;
    explicit TDepthGuard(Integer& d) : Depth(d) {
        if (++Depth > kMaxDepth) {
            // A constructor that throws gets no destructor call, so the count has to be taken back
            // here.
            --Depth;
            throw EReadError(SInvalidImage);
        }
    }
    ~TDepthGuard() { --Depth; }
};
} // namespace

[[noreturn]] void TReader::PropValueError() { throw EReadError(SInvalidPropertyValue); }

// Tests against FEnd rather than the end of the stream. Lengths are stored as signed 32-bit
// numbers, so the test for a negative count also stops a damaged length before it is cast to
// size_t.
void TReader::CheckAvailable(Int64 Count) {
    if (Count < 0 || FStream->GetPosition() + Count > FEnd) throw EReadError(SReadError);
}

void TReader::ReadBytes(void* Data, Int64 Count) {
    if (Count <= 0) return;
    CheckAvailable(Count);
    FStream->ReadBuffer(Data, Count);
}

std::string TReader::ReadRawBytes(Int64 Count) {
    // Checked before the string is allocated; otherwise a damaged length could ask for gigabytes
    // before the read failed.
    CheckAvailable(Count);
    std::string bytes(static_cast<size_t>(Count), '\0');
    ReadBytes(bytes.data(), Count);
    return bytes;
}

TValueType TReader::ReadValue() {
    Byte b = ReadRaw<Byte>();
    if (b > vaDouble) throw EReadError(SInvalidImage);
    return static_cast<TValueType>(b);
}

// Peeks at the type byte and steps back over it. The typed Read methods consume that byte
// themselves, so callers can choose one of them by its result.
TValueType TReader::NextValue() {
    TValueType v = ReadValue();
    FStream->Seek(-1, soCurrent);
    return v;
}

// Looks without consuming; the caller still has to take the closing byte with ReadListEnd.
bool TReader::EndOfList() {
    // A raw look: what follows may be a component's prefix byte, not a value.
    Byte b = ReadRaw<Byte>();
    FStream->Seek(-1, soCurrent);
    return b == vaNull;
}

void TReader::ReadListBegin() {
    if (ReadValue() != vaList) PropValueError();
}

void TReader::ReadListEnd() {
    if (ReadValue() != vaNull) PropValueError();
}

void TReader::ReadSignature() {
    char sig[4];
    ReadBytes(sig, 4);
    if (std::memcmp(sig, "TPF0", 4) != 0) throw EReadError(SInvalidImage);
}

// One length byte and then up to 255 bytes of UTF-8, with no type byte in front, unlike
// ReadString. Class, component and property names are stored this way.
String TReader::ReadStr() {
    return Utf8ToString(ReadRawBytes(ReadRaw<Byte>()));
}

// Accepts whichever width was stored and extends the sign: vaInt8 followed by 0xFF gives -1.
Int64 TReader::ReadInteger() {
    switch (ReadValue()) {
    case vaInt8:
        return ReadRaw<std::int8_t>();
    case vaInt16:
        return ReadRaw<std::int16_t>();
    case vaInt32:
        return ReadRaw<std::int32_t>();
    case vaInt64:
        return ReadRaw<Int64>();
    default: PropValueError();
    }
}

bool TReader::ReadBoolean() {
    TValueType v = ReadValue();
    if (v != vaTrue && v != vaFalse) PropValueError();
    return v == vaTrue;
}

String TReader::ReadString() {
    TValueType v = ReadValue();
    switch (v) {
    case vaString:
    case vaLString: {
        // The short form has a one-byte length, the long form a signed four-byte one. A negative
        // length is refused by CheckAvailable inside ReadRawBytes.
        Int64 len = v == vaString ? Int64(ReadRaw<Byte>()) : Int64(ReadRaw<std::int32_t>());
        return detail::AnsiToString(ReadRawBytes(len));
    }
    case vaWString: {
        std::int32_t count = ReadRaw<std::int32_t>();
        // The count is in characters of two bytes, unlike the byte count of vaUTF8String. It is
        // widened to Int64 before doubling so that it cannot overflow, and checked before the
        // string is allocated.
        CheckAvailable(Int64(count) * 2);
        String s(static_cast<size_t>(count), u'\0');
        ReadBytes(s.data(), Int64(count) * 2);
        return s;
    }
    case vaUTF8String:
        return Utf8ToString(ReadRawBytes(ReadRaw<std::int32_t>()));
    default: PropValueError();
    }
}

// Takes either a character code from 0 to 0xFFFF or a string of exactly one UTF-16 unit.
Char TReader::ReadChar() {
    TValueType v = NextValue();
    if (v == vaInt8 || v == vaInt16 || v == vaInt32 || v == vaInt64) {
        Int64 code = ReadInteger();
        if (code < 0 || code > 0xFFFF) PropValueError();
        return static_cast<Char>(code);
    }
    String s = ReadString();
    if (s.size() != 1) PropValueError();
    return s[0];
}

// Some identifiers are stored as a bare type byte. Turning them back into text lets ReadPropValue
// look up a Boolean like any other enumeration, by the name "True" or "False".
String TReader::ReadIdent() {
    switch (ReadValue()) {
    case vaIdent: return ReadStr();
    case vaFalse: return u"False";
    case vaTrue: return u"True";
    case vaNil: return u"nil";
    case vaNull: return u"Null";
    default: PropValueError();
    }
}

double TReader::ReadFloat() {
    // A whole number may be stored as an integer even for a floating-point property. Only a peek
    // is made here because ReadInteger reads the type byte again.
    switch (NextValue()) {
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: return static_cast<double>(ReadInteger());
    default: break;
    }
    switch (ReadValue()) {
    case vaExtended: {
        Byte ext[10];
        ReadBytes(ext, 10);
        return detail::ExtendedToDouble(ext);
    }
    case vaDouble:
    case vaDate:
        return ReadRaw<double>();
    case vaSingle:
        return ReadRaw<Single>();
    case vaCurrency:
        // Stored as an integer count of ten-thousandths: 12345 stands for 1.2345.
        return static_cast<double>(ReadRaw<Int64>()) / 10000.0;
    default: PropValueError();
    }
}

Single TReader::ReadSingle() { return static_cast<Single>(ReadFloat()); }

Currency TReader::ReadCurrency() {
    // A stored currency goes over as its scaled integer, without passing through a double and its
    // rounding.
    if (NextValue() == vaCurrency) {
        ReadValue();
        return Currency::FromScaled(ReadRaw<Int64>());
    }
    double d = ReadFloat() * 10000.0;
    // Written as a positive range test so that NaN fails it too. The limit lies just inside the
    // range of Int64, which keeps the cast below defined.
    if (!(d > -9.2e18 && d < 9.2e18)) PropValueError();
    // Rounds halves away from zero: 1.23456 becomes 12345.6, then 12346.1, and is cut to 12346;
    // the negative value gives -12346.
    return Currency::FromScaled(static_cast<Int64>(d < 0 ? d - 0.5 : d + 0.5));
}

TDateTime TReader::ReadDate() { return ReadFloat(); }

TBytes TReader::ReadBinary() {
    if (ReadValue() != vaBinary) PropValueError();
    std::int32_t count = ReadRaw<std::int32_t>();
    CheckAvailable(count);
    TBytes data(static_cast<size_t>(count));
    ReadBytes(data.data(), count);
    return data;
}

// The stored type decides the type of the variant: widths up to 32 bits give an Integer, vaInt64
// keeps 64 bits. A list becomes a variant array, its elements read by recursion under the depth
// guard.
Variant TReader::ReadVariant() {
    TDepthGuard guard(FDepth);
    switch (NextValue()) {
    case vaNil: ReadValue(); return Variant();
    case vaNull: ReadValue(); return Null();
    case vaInt8:
    case vaInt16:
    case vaInt32: return Variant(static_cast<Integer>(ReadInteger()));
    case vaInt64: return Variant(ReadInteger());
    case vaExtended:
    case vaDouble: return Variant(ReadFloat());
    case vaSingle: return Variant(ReadSingle());
    case vaCurrency: return Variant(ReadCurrency());
    case vaDate: return VarFromDateTime(ReadDate());
    case vaTrue:
    case vaFalse: return Variant(ReadBoolean());
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String: return Variant(ReadString());
    case vaList: {
        ReadListBegin();
        std::vector<Variant> items;
        while (!EndOfList()) items.push_back(ReadVariant());
        ReadListEnd();
        // The bounds are inclusive, so three items give {0, 2} and an empty list gives {0, -1}.
        Variant a = VarArrayCreate({0, static_cast<Integer>(items.size()) - 1}, varVariant);
        for (size_t i = 0; i < items.size(); ++i) a.PutElement({static_cast<Integer>(i)}, items[i]);
        return a;
    }
    default: PropValueError();
    }
}

// Steps over one complete value of whatever type, nested ones included. The sizes here have to
// match what the Read methods consume, or everything after the skipped value is read out of step.
void TReader::SkipValue() {
    TDepthGuard guard(FDepth);
    // Seek by itself knows nothing of FEnd, so the distance is checked first; this also refuses
    // negative lengths, which would move backwards.
    auto skip = [this](Int64 n) {
        CheckAvailable(n);
        FStream->Seek(n, soCurrent);
    };
    switch (ReadValue()) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: return;
    case vaList:
        while (!EndOfList()) SkipValue();
        ReadListEnd();
        return;
    case vaInt8: skip(1); return;
    case vaInt16: skip(2); return;
    case vaInt32:
    case vaSingle: skip(4); return;
    case vaInt64:
    case vaDouble:
    case vaDate:
    case vaCurrency: skip(8); return;
    case vaExtended: skip(10); return;
    case vaIdent: ReadStr(); return;
    case vaString:
        skip(ReadRaw<Byte>());
        return;
    case vaLString:
    case vaUTF8String:
    case vaBinary:
        skip(ReadRaw<std::int32_t>());
        return;
    case vaWString:
        skip(Int64(ReadRaw<std::int32_t>()) * 2);
        return;
    case vaSet:
        // A set is a run of names closed by an empty one, not by a vaNull byte.
        while (!ReadStr().empty()) {
        }
        return;
    case vaCollection:
        while (!EndOfList()) {
            TValueType v = NextValue();
            // An item may have an integer in front of its list of properties; it is read and
            // dropped, as in ReadCollection.
            if (v == vaInt8 || v == vaInt16 || v == vaInt32) ReadInteger();
            ReadListBegin();
            while (!EndOfList()) {
                ReadStr();
                SkipValue();
            }
            ReadListEnd();
        }
        // Closes the collection itself; the ReadListEnd inside the loop closed the last item.
        ReadListEnd();
        return;
    }
}

// The prefix byte is optional and known by its four high bits. 0xF2 is a prefix with flag bits 2,
// while 0x07 is the length of a seven-letter class name and is put back for ReadStr.
void TReader::ReadPrefix(TFilerFlags& Flags, Integer& ChildPos) {
    Flags = TFilerFlags();
    ChildPos = 0;
    Byte b = ReadRaw<Byte>();
    if ((b & 0xF0) == 0xF0) {
        Flags = TFilerFlags::FromBits(b & 0x07);
        if (Flags.Contains(ffChildPos)) ChildPos = static_cast<Integer>(ReadInteger());
    } else {
        FStream->Seek(-1, soCurrent);
    }
}

// ---- components

TComponent* TReader::ReadRootComponent(TComponent* Root) {
    FLoaded.clear();
    FCreated.clear();
    FFixups.clear();
    bool rootGiven = Root != nullptr;
    try {
        ReadSignature();
        TFilerFlags flags;
        Integer childPos;
        ReadPrefix(flags, childPos);
        String className = ReadStr();
        String name = ReadStr();
        if (!Root) {
            TComponentClass cls(FindClass(className));
            Root = cls.Create(nullptr);
            FCreated.push_back(Root);
        }
        FRoot = Root;
        FLookupRoot = Root;
        FOwner = Root;
        FParent = nullptr;
        if (Root->GetName() != name) Root->SetName(name);
        Root->FComponentState += TComponentState{csLoading, csReading};
        // Listed before its children are read, so Loaded later reaches a parent before its
        // children.
        FLoaded.push_back(Root);
        FCurrent = Root;
        Root->ReadState(this);
        // Has to wait until the whole tree is read, since a property can refer to a component
        // stored further on.
        ResolveFixups();
        // Two separate loops: csReading is off for the whole list before the first Loaded runs, as
        // Loaded may look at other components.
        for (TComponent* c : FLoaded) c->FComponentState.Exclude(csReading);
        for (TComponent* c : FLoaded) c->Loaded();
    } catch (...) {
        // Runs before the deletes so that FLoaded still holds live pointers. It resets the flags
        // only on components that survive, namely a given root and inherited ones.
        for (TComponent* c : FLoaded)
            if (std::find(FCreated.begin(), FCreated.end(), c) == FCreated.end())
                c->FComponentState -= TComponentState{csLoading, csReading};
        // Backwards, so that a component is deleted before the owner that was created ahead of it.
        for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it) delete *it;
        if (!rootGiven) Root = nullptr;
        FLoaded.clear();
        FCreated.clear();
        FFixups.clear();
        throw;
    }
    FLoaded.clear();
    FCreated.clear();
    return Root;
}

// Reads one component with its properties and children. With no Component given, ffInherited means
// that it already exists under the current owner and is found by name; otherwise it is created
// from the stored class name.
TComponent* TReader::ReadComponent(TComponent* Component) {
    TDepthGuard guard(FDepth);
    TFilerFlags flags;
    Integer childPos;
    ReadPrefix(flags, childPos);
    String className = ReadStr();
    String name = ReadStr();
    TComponent* result = Component;
    if (!result) {
        TComponent* owner = FOwner ? FOwner : FRoot;
        if (flags.Contains(ffInherited)) {
            result = owner ? owner->FindComponent(name) : nullptr;
            if (!result) throw EReadError(detail::FormatMsg(SAncestorNotFound, {name}));
        } else {
            TComponentClass cls(FindClass(className));
            result = cls.Create(owner);
            // Recorded before SetName, which may throw, so that the cleanup in ReadRootComponent
            // finds it.
            FCreated.push_back(result);
            result->SetName(name);
        }
    }
    if (flags.Contains(ffInline)) result->SetInline(true);
    result->FComponentState += TComponentState{csLoading, csReading};
    // Listed once even if it is met again, so that Loaded is called once for it.
    if (std::find(FLoaded.begin(), FLoaded.end(), result) == FLoaded.end()) FLoaded.push_back(result);
    if (flags.Contains(ffChildPos) && FParent) FParent->SetChildOrder(result, childPos);
    // FCurrent is stored with each reference that is read; putting it back on both paths ties
    // later ones to the enclosing component again.
    TComponent* saved = FCurrent;
    FCurrent = result;
    try {
        result->ReadState(this);
    } catch (...) {
        FCurrent = saved;
        throw;
    }
    FCurrent = saved;
    return result;
}

// The stored form is two lists in a row, properties and then children, each closed by a vaNull
// byte and neither with an opening byte.
void TReader::ReadData(TComponent* Instance) {
    while (!EndOfList()) ReadProperty(Instance);
    ReadListEnd();
    TComponent* savedOwner = FOwner;
    TComponent* savedParent = FParent;
    TComponent* childOwner = Instance->GetChildOwner();
    // Owner and parent apply to the children of this instance only. Both are put back afterwards,
    // also on an error, so that its siblings get the outer ones.
    FOwner = childOwner ? childOwner : FRoot;
    FParent = Instance->GetChildParent();
    try {
        while (!EndOfList()) ReadComponent(nullptr);
        ReadListEnd();
    } catch (...) {
        FOwner = savedOwner;
        FParent = savedParent;
        throw;
    }
    FOwner = savedOwner;
    FParent = savedParent;
}

namespace {
// The name a defined property is being looked for under, while the instance's
// DefineProperties runs.
thread_local const String* tDefinedName = nullptr;
// Set by the Define methods when they take the name, and tested by ReadProperty after
// DefineProperties returns. Kept per thread, so readers on different threads do not mix.
thread_local bool tDefinedHandled = false;
} // namespace

// Reads one name and its value. Published properties are tried first, then those the instance
// declares in DefineProperties; a name neither one knows is an error.
void TReader::ReadProperty(TPersistent* AInstance) {
    TDepthGuard guard(FDepth);
    FPropName = ReadStr();
    // A copy, because nested properties overwrite FPropName and the error message below needs this
    // one.
    String propName = FPropName;
    try {
        TPersistent* instance = AInstance;
        size_t start = 0;
        size_t dot;
        // Walks to the object that holds the last part: "Font.Size" is found at dot 4, the object
        // in Font becomes the instance, and "Size" is left over. Each part before the last must be
        // a class property with an object in it.
        while ((dot = propName.find(u'.', start)) != String::npos) {
            String part = propName.substr(start, dot - start);
            PPropInfo p = GetPropInfo(instance, part, TTypeKinds{tkClass});
            auto* next = p ? dynamic_cast<TPersistent*>(GetObjectProp(instance, p)) : nullptr;
            if (!next) detail::RaiseUnknownProperty(propName);
            instance = next;
            start = dot + 1;
        }
        String last = propName.substr(start);
        if (PPropInfo p = GetPropInfo(instance, last)) {
            ReadPropValue(instance, p);
            return;
        }
        // Saved because the callback of a defined property can itself read properties and come
        // through here again. Restoring also matters as the pointer leads to a local string.
        const String* savedName = tDefinedName;
        bool savedHandled = tDefinedHandled;
        tDefinedName = &last;
        tDefinedHandled = false;
        try {
            instance->DefineProperties(this);
        } catch (...) {
            tDefinedName = savedName;
            tDefinedHandled = savedHandled;
            throw;
        }
        bool handled = tDefinedHandled;
        tDefinedName = savedName;
        tDefinedHandled = savedHandled;
        if (!handled) detail::RaiseUnknownProperty(propName);
    } catch (const EPropertyReadError&) {
        throw;
    } catch (const Exception& e) {
        // Names AInstance, where the path starts, and not the inner object the walk reached.
        throw EPropertyReadError(
            detail::FormatMsg(SPropertyException, {InstanceName(AInstance), u".", propName, e.Message()}));
    }
}

// Called back by DefineProperties for each name it offers. Names are compared without regard to
// case, and the first match with a read procedure takes the value.
void TReader::DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc, bool) {
    if (!tDefinedName || tDefinedHandled || !ReadData || !SameText(Name, *tDefinedName)) return;
    tDefinedHandled = true;
    const String* saved = tDefinedName;
    tDefinedName = nullptr; // nested definitions do not match this name
    try {
        ReadData(this);
    } catch (...) {
        tDefinedName = saved;
        throw;
    }
    tDefinedName = saved;
}

void TReader::DefineBinaryProperty(const String& Name, TStreamProc ReadData, TStreamProc, bool) {
    if (!tDefinedName || tDefinedHandled || !ReadData || !SameText(Name, *tDefinedName)) return;
    tDefinedHandled = true;
    // The block is read whole into memory first, so the reader stands behind it however much of it
    // ReadData uses.
    TBytesStream data(ReadBinary());
    ReadData(&data);
}

void TReader::ReadPropValue(TPersistent* Instance, PPropInfo PropInfo) {
    PTypeInfo t = PropInfo->PropType;
    // Class properties without a setter are let through because a collection is filled in place;
    // the nil and reference cases make the test themselves.
    if (!PropInfo->IsWritable() && t->Kind != tkClass) throw EPropertyError(SReadOnlyProperty);
    switch (t->Kind) {
    case tkInteger: {
        // An integer property may hold the name of a constant; the converter registered for its
        // type turns the name into a number.
        if (NextValue() == vaIdent) {
            String ident = ReadIdent();
            TIdentToInt toInt = FindIdentToInt(t);
            Integer v = 0;
            if (!toInt || !toInt(ident, v)) PropValueError();
            SetOrdProp(Instance, PropInfo, v);
        } else {
            SetOrdProp(Instance, PropInfo, ReadInteger());
        }
        return;
    }
    case tkChar:
    case tkWChar: SetOrdProp(Instance, PropInfo, ReadChar()); return;
    case tkEnumeration: {
        Integer v = GetEnumValue(t, ReadIdent());
        if (v < 0) PropValueError();
        SetOrdProp(Instance, PropInfo, v);
        return;
    }
    case tkSet: {
        if (ReadValue() != vaSet) PropValueError();
        UInt64 bits = 0;
        // Each name sets the bit of its ordinal: ordinals 0 and 2 give 1 + 4 = 5. Ordinals from 64
        // up are refused since the mask has 64 bits.
        for (String name = ReadStr(); !name.empty(); name = ReadStr()) {
            Integer v = t->CompType ? GetEnumValue(t->CompType, name) : -1;
            if (v < 0 || v >= 64) PropValueError();
            bits |= UInt64(1) << v;
        }
        SetOrdProp(Instance, PropInfo, static_cast<Int64>(bits));
        return;
    }
    case tkFloat:
        if (t->FloatType == ftCurr)
            PropInfo->Access->SetCurrencyScaled(Instance, ReadCurrency().Value);
        else
            SetFloatProp(Instance, PropInfo, ReadFloat());
        return;
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: {
        // Wide and UTF-8 text for such a property takes the general path below.
        if (t->ValueClass == TValueClass::AnsiString && (NextValue() == vaString || NextValue() == vaLString)) {
            // 8-bit text keeps its bytes.
            String latin = ReadString();
            SetAnsiStrProp(Instance, PropInfo, detail::StringToAnsi(latin));
            return;
        }
        SetStrProp(Instance, PropInfo, ReadString());
        return;
    }
    case tkInt64: SetInt64Prop(Instance, PropInfo, ReadInteger()); return;
    case tkVariant: SetVariantProp(Instance, PropInfo, ReadVariant()); return;
    case tkClass:
        switch (NextValue()) {
        case vaNil:
            ReadValue();
            if (!PropInfo->IsWritable()) PropValueError();
            SetObjectProp(Instance, PropInfo, nullptr);
            return;
        case vaCollection: {
            auto* collection = dynamic_cast<TCollection*>(GetObjectProp(Instance, PropInfo));
            if (!collection) PropValueError();
            ReadCollection(collection);
            return;
        }
        case vaIdent: {
            if (!PropInfo->IsWritable()) PropValueError();
            String name = ReadIdent();
            // Only noted, not set, because the target may not have been read yet; ResolveFixups
            // sets it.
            FFixups.push_back({Instance, PropInfo, name, FCurrent, FPropName});
            return;
        }
        default: PropValueError();
        }
    case tkMethod: {
        if (NextValue() == vaNil) {
            ReadValue();
            SetMethodProp(Instance, PropInfo, TMethod());
            return;
        }
        String name = ReadIdent();
        // Event handlers are looked up on the root, whichever component the event belongs to.
        PMethodInfo m = MethodAddress(FRoot, name);
        if (!m) PropValueError();
        SetMethodProp(Instance, PropInfo, MakeMethod(FRoot, m));
        return;
    }
    default: PropValueError();
    }
}

void TReader::ReadCollection(TCollection* Collection) {
    TDepthGuard guard(FDepth);
    if (ReadValue() != vaCollection) PropValueError();
    Collection->BeginUpdate();
    try {
        // Stored items replace the present ones; a stored collection without items leaves the
        // present ones alone.
        if (!EndOfList()) Collection->Clear();
        while (!EndOfList()) {
            TValueType v = NextValue();
            if (v == vaInt8 || v == vaInt16 || v == vaInt32) ReadInteger();
            TCollectionItem* item = Collection->Add();
            ReadListBegin();
            while (!EndOfList()) ReadProperty(item);
            ReadListEnd();
        }
        ReadListEnd();
    } catch (...) {
        Collection->EndUpdate();
        throw;
    }
    Collection->EndUpdate();
}

void TReader::ResolveFixups() {
    // Moved out first, so that FFixups is already empty if a setter below throws.
    std::vector<TFixup> fixups = std::move(FFixups);
    FFixups.clear();
    for (const TFixup& f : fixups) {
        TComponent* target = ResolveReference(FRoot, f.Name);
        if (!target) {
            // Waits for the root that holds it (another form or data module).
            PendingFixups().push_back({f.Instance, f.PropInfo, f.Name, f.Component});
            continue;
        }
        try {
            SetObjectProp(f.Instance, f.PropInfo, target);
        } catch (const Exception& e) {
            throw EPropertyReadError(
                detail::FormatMsg(SPropertyException, {InstanceName(f.Instance), u".", f.PropPath, e.Message()}));
        }
    }
}

} // namespace velmora

#include "platform/rtl/registrystore.h"

#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/unicode.h"
#include "platform/rtl/wholefile.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace velmora {

namespace regdetail {

String FoldName(const String& Name) {
    return AnsiUpperCase(Name);
}

TBytes StringData(const String& Text) {
    TBytes data;
    data.reserve(Text.size() * 2 + 2);
    for (Char c : Text) {
        data.push_back(Byte(c & 0xFF));
        data.push_back(Byte(c >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

String StringOfData(const TBytes& Data) {
    String text;
    for (size_t i = 0; i + 1 < Data.size(); i += 2)
        text += Char(Data[i] | (Data[i + 1] << 8));
    if (!text.empty() && text.back() == 0) text.pop_back();
    return text;
}

TRegKey* TRegKey::SubKey(const String& KeyName) const {
    auto it = SubKeys.find(FoldName(KeyName));
    return it == SubKeys.end() ? nullptr : it->second.get();
}

TRegKey& TRegKey::AddSubKey(const String& KeyName) {
    auto& slot = SubKeys[FoldName(KeyName)];
    if (!slot) {
        slot = std::make_unique<TRegKey>();
        slot->Name = KeyName;
    }
    return *slot;
}

TRegValue* TRegKey::FindValue(const String& ValueName) {
    String fold = FoldName(ValueName);
    auto it = std::find_if(Values.begin(), Values.end(), [&](const TRegValue& v) { return v.Fold == fold; });
    return it == Values.end() ? nullptr : &*it;
}

TRegValue& TRegKey::SetValue(const String& ValueName, TRegDataType Kind, TBytes Data) {
    TRegValue* value = FindValue(ValueName);
    if (!value) {
        Values.push_back(TRegValue{ValueName, FoldName(ValueName), Kind, {}});
        value = &Values.back();
    }
    value->Kind = Kind;
    value->Data = std::move(Data);
    return *value;
}

Boolean TRegKey::DeleteValue(const String& ValueName) {
    String fold = FoldName(ValueName);
    return std::erase_if(Values, [&](const TRegValue& v) { return v.Fold == fold; }) > 0;
}

} // namespace regdetail

using regdetail::StringData;
using regdetail::StringOfData;
using regdetail::TRegKey;
using regdetail::TRegValue;

namespace {

struct TRootInfo {
    HKEY Key;
    const Char* Name;
};

constexpr std::array<TRootInfo, 5> Roots{{
    {HKEY_CLASSES_ROOT, u"HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, u"HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, u"HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, u"HKEY_USERS"},
    {HKEY_CURRENT_CONFIG, u"HKEY_CURRENT_CONFIG"},
}};

constexpr std::string_view FirstLine = "VELMORA REGISTRY 1";
constexpr Char DefaultFileName[] = u"registry.txt";

using TRootKeys = std::array<std::unique_ptr<TRegKey>, Roots.size()>;

TRootKeys EmptyRoots() {
    TRootKeys roots;
    for (size_t i = 0; i < Roots.size(); ++i) {
        roots[i] = std::make_unique<TRegKey>();
        roots[i]->Name = Roots[i].Name;
    }
    return roots;
}

// ---- writing the file

Boolean IsHigh(Char c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
Boolean IsLow(Char c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

void AppendHex(String& Out, Cardinal Value, Integer Digits) {
    static constexpr Char digits[] = u"0123456789ABCDEF";
    for (Integer shift = (Digits - 1) * 4; shift >= 0; shift -= 4)
        Out += digits[(Value >> shift) & 15];
}

// The characters a quoted text writes as a backslash and a letter, and the
// letters the reader turns back into them. Other controls are written as a
// backslash, 'u' and four hex digits.
struct TEscape {
    Char Letter;
    Char Value;
};
constexpr TEscape Escapes[] = {
    {u'\\', u'\\'}, {u'"', u'"'}, {u'n', u'\n'}, {u'r', u'\r'}, {u't', u'\t'}, {u'0', Char(0)},
};

const TEscape* EscapeFor(Char Value) {
    for (const TEscape& e : Escapes)
        if (e.Value == Value) return &e;
    return nullptr;
}

const TEscape* EscapeOfLetter(Char Letter) {
    for (const TEscape& e : Escapes)
        if (e.Letter == Letter) return &e;
    return nullptr;
}

void AppendQuoted(String& Out, const String& Text) {
    Out += u'"';
    for (size_t i = 0; i < Text.size(); ++i) {
        Char c = Text[i];
        if (const TEscape* e = EscapeFor(c)) {
            Out += u'\\';
            Out += e->Letter;
            continue;
        }
        if (IsHigh(c) && i + 1 < Text.size() && IsLow(Text[i + 1])) {
            Out += c;
            Out += Text[++i];
        } else if (c < 0x20 || c == 0x7F || IsHigh(c) || IsLow(c)) {
            // Controls and unpaired surrogates: UTF-8 cannot carry the latter.
            Out += u"\\u";
            AppendHex(Out, c, 4);
        } else {
            Out += c;
        }
    }
    Out += u'"';
}

void AppendValue(String& Out, const TRegValue& Value) {
    AppendQuoted(Out, Value.Name);
    Out += u'=';
    switch (Value.Kind) {
    case rdString:
        AppendQuoted(Out, StringOfData(Value.Data));
        break;
    case rdExpandString:
        Out += u"expand:";
        AppendQuoted(Out, StringOfData(Value.Data));
        break;
    case rdInteger: {
        Cardinal v = 0;
        for (size_t i = 0; i < 4 && i < Value.Data.size(); ++i)
            v |= Cardinal(Value.Data[i]) << (8 * i);
        Out += u"dword:";
        AppendHex(Out, v, 8);
        break;
    }
    default:
        Out += u"hex:";
        for (size_t i = 0; i < Value.Data.size(); ++i) {
            if (i > 0) Out += u',';
            AppendHex(Out, Value.Data[i], 2);
        }
        break;
    }
    Out += u'\n';
}

void AppendKey(String& Out, const String& Path, const TRegKey& Key, Boolean IsRoot) {
    // A key with subkeys and no values needs no line: its subkeys imply it.
    if (!Key.Values.empty() || (Key.SubKeys.empty() && !IsRoot)) {
        Out += u"\n[" + Path + u"]\n";
        for (const auto& value : Key.Values)
            AppendValue(Out, value);
    }
    for (const auto& [fold, sub] : Key.SubKeys)
        AppendKey(Out, Path + u"\\" + sub->Name, *sub, false);
}

TBytes Serialize(const TRootKeys& RootKeys) {
    String text = Utf8ToString(FirstLine) + u"\n";
    for (size_t i = 0; i < Roots.size(); ++i)
        AppendKey(text, Roots[i].Name, *RootKeys[i], true);
    std::string utf8 = StringToUtf8(text);
    return TBytes(utf8.begin(), utf8.end());
}

// ---- reading the file

struct TDamaged {
    Integer Line;
    String Why;
};

class TLineParser {
public:
    TLineParser(const String& Line, Integer Number) : FLine(Line), FNumber(Number) {}

    [[noreturn]] void Fail(const String& Why) const { throw TDamaged{FNumber, Why}; }

    Boolean AtEnd() const { return FPos >= FLine.size(); }

    Boolean Take(std::u16string_view Text) {
        if (FLine.compare(FPos, Text.size(), Text) != 0) return false;
        FPos += Text.size();
        return true;
    }

    String Quoted() {
        if (!Take(u"\"")) Fail(u"a quoted text was expected");
        String out;
        while (FPos < FLine.size()) {
            Char c = FLine[FPos++];
            if (c == u'"') return out;
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (FPos >= FLine.size()) break;
            Char letter = FLine[FPos++];
            if (const TEscape* e = EscapeOfLetter(letter))
                out += e->Value;
            else if (letter == u'u')
                out += Char(Hex(4, 4));
            else
                Fail(u"unknown escape \\" + String(1, letter));
        }
        Fail(u"a quoted text is not closed");
    }

    // MinDigits to MaxDigits hexadecimal digits.
    Cardinal Hex(size_t MinDigits, size_t MaxDigits) {
        Cardinal value = 0;
        size_t count = 0;
        while (count < MaxDigits && FPos < FLine.size()) {
            Char c = FLine[FPos];
            Integer d = c >= u'0' && c <= u'9'   ? c - u'0'
                        : c >= u'A' && c <= u'F' ? c - u'A' + 10
                        : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                                 : -1;
            if (d < 0) break;
            value = value * 16 + Cardinal(d);
            ++FPos;
            ++count;
        }
        if (count < MinDigits) Fail(u"hexadecimal digits were expected");
        return value;
    }

private:
    const String& FLine;
    Integer FNumber;
    size_t FPos = 0;
};

void ParseValue(TLineParser& P, TRegKey& Key) {
    String name = P.Quoted();
    if (!P.Take(u"=")) P.Fail(u"'=' was expected after the value name");
    if (Key.FindValue(name)) P.Fail(u"the value \"" + name + u"\" is given twice");
    if (P.Take(u"expand:")) {
        Key.SetValue(name, rdExpandString, StringData(P.Quoted()));
    } else if (P.Take(u"dword:")) {
        Cardinal v = P.Hex(1, 8);
        Key.SetValue(name, rdInteger, TBytes{Byte(v), Byte(v >> 8), Byte(v >> 16), Byte(v >> 24)});
    } else if (P.Take(u"hex:")) {
        TBytes data;
        while (!P.AtEnd()) {
            if (!data.empty() && !P.Take(u",")) P.Fail(u"',' was expected between bytes");
            data.push_back(Byte(P.Hex(2, 2)));
        }
        Key.SetValue(name, rdBinary, std::move(data));
    } else {
        Key.SetValue(name, rdString, StringData(P.Quoted()));
    }
    if (!P.AtEnd()) P.Fail(u"unexpected text after the value");
}

TRegKey& ParseHeader(TLineParser& P, const String& Line, TRootKeys& RootKeys) {
    if (Line.back() != u']') P.Fail(u"a key line must end with ']'");
    String path = Line.substr(1, Line.size() - 2);
    size_t start = 0;
    TRegKey* key = nullptr;
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == String::npos) end = path.size();
        String name = path.substr(start, end - start);
        if (name.empty()) P.Fail(u"a key name is empty");
        if (!key) {
            for (size_t i = 0; i < Roots.size() && !key; ++i)
                if (SameText(name, Roots[i].Name)) key = RootKeys[i].get();
            if (!key) P.Fail(u"unknown root key " + name);
        } else {
            key = &key->AddSubKey(name);
        }
        start = end + 1;
    }
    return *key;
}

TRootKeys Parse(const TBytes& Bytes) {
    TRootKeys roots = EmptyRoots();
    if (Bytes.empty()) return roots;
    TRegKey* key = nullptr;
    Integer number = 0;
    size_t start = 0;
    while (start < Bytes.size()) {
        size_t end = std::find(Bytes.begin() + Int64(start), Bytes.end(), Byte('\n')) - Bytes.begin();
        std::string_view raw(reinterpret_cast<const char*>(Bytes.data()) + start, end - start);
        start = end + 1;
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        String line = Utf8ToString(raw);
        TLineParser parser(line, number);
        if (StringToUtf8(line) != raw) parser.Fail(u"the line is not UTF-8 text");
        if (number == 1) {
            if (raw != FirstLine) parser.Fail(u"this is not a registry store file");
            continue;
        }
        if (line.empty()) continue;
        if (line.front() == u'[') {
            key = &ParseHeader(parser, line, roots);
        } else {
            if (!key) parser.Fail(u"a value comes before any key");
            ParseValue(parser, *key);
        }
    }
    return roots;
}

// ---- the store in use

struct TStoreState {
    Boolean Memory = false;
    String FileName;   // as given to UseFile; empty for the default file
    String LoadedFrom; // the file the contents came from and go to
    Boolean Loaded = false;
    Boolean Dirty = false;
    TRootKeys RootKeys;

    ~TStoreState() {
        // A last chance for changes that no CloseKey managed to write.
        if (Memory || !Loaded || !Dirty) return;
        String why;
        TryReplaceWholeFile(LoadedFrom, Serialize(RootKeys), why);
    }
};

TStoreState& State() {
    static TStoreState state;
    return state;
}

String ResolvedFileName(const TStoreState& S) {
    return S.FileName.empty() ? UserConfigFolder() + DefaultFileName : ResolveConfigFileName(S.FileName);
}

void Load(TStoreState& S) {
    String name = ResolvedFileName(S);
    TRootKeys roots;
    if (FileExists(name)) {
        TBytes bytes;
        String why;
        if (!TryReadWholeFile(name, bytes, why))
            throw ERegistryException(Format(SRegStoreReadError, {name, why}));
        try {
            roots = Parse(bytes);
        } catch (const TDamaged& damaged) {
            throw ERegistryException(Format(SRegStoreDamaged, {name, damaged.Line, damaged.Why}));
        }
    } else {
        roots = EmptyRoots();
    }
    S.RootKeys = std::move(roots);
    S.LoadedFrom = name;
    S.Loaded = true;
    S.Dirty = false;
}

} // namespace

void TRegistryStore::UseMemory() {
    TStoreState& s = State();
    s.Memory = true;
    s.FileName.clear();
    s.LoadedFrom.clear();
    s.Loaded = true;
    s.Dirty = false;
    s.RootKeys = EmptyRoots();
}

void TRegistryStore::UseFile(const String& FileName) {
    Flush();
    TStoreState& s = State();
    s.Memory = false;
    s.FileName = FileName;
    s.LoadedFrom.clear();
    s.Loaded = false;
    s.Dirty = false;
    s.RootKeys = TRootKeys();
}

String TRegistryStore::GetFileName() {
    const TStoreState& s = State();
    if (s.Memory) return String();
    return s.Loaded ? s.LoadedFrom : ResolvedFileName(s);
}

void TRegistryStore::Flush() {
    TStoreState& s = State();
    if (s.Memory || !s.Loaded || !s.Dirty) return;
    String why;
    if (!TryReplaceWholeFile(s.LoadedFrom, Serialize(s.RootKeys), why))
        throw ERegistryException(Format(SRegStoreWriteError, {s.LoadedFrom, why}));
    s.Dirty = false;
}

regdetail::TRegKey* TRegistryStore::Root(HKEY Key) {
    TStoreState& s = State();
    for (size_t i = 0; i < Roots.size(); ++i) {
        if (Roots[i].Key != Key) continue;
        if (!s.Loaded) Load(s);
        return s.RootKeys[i].get();
    }
    return nullptr;
}

void TRegistryStore::Changed() {
    State().Dirty = true;
}

} // namespace velmora

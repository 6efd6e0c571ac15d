/*
 * Gives access to the tree of keys and typed values in TRegistryStore, both by key path and in the
 * form of an ini file. A call turns a path into a TKeyRef, a key paired with access rights, and
 * the value helpers test those rights before they read or write. Changes end in Changed, which
 * writes the store out at once unless FLazyWrite is set. TRegIniFile maps a section to a sub key
 * and looks it up afresh in each call; TRegistryIniFile wraps one and stores integers and floats
 * in typed form.
 */
#include "platform/classes/registry.h"

#include "platform/classes/stringlist.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace velmora {

using regdetail::StringData;
using regdetail::StringOfData;
using regdetail::TRegKey;
using regdetail::TRegValue;

namespace {

constexpr Char Delim = u'\\';

// The names of a key path, empty ones skipped; False when a name holds a
// control character (a key name the store does not accept).
Boolean SplitPath(const String& Path, std::vector<String>& Names) {
    // On False, Names may hold the names ahead of the bad one, so callers have to test the result
    // before using it.
    Names.clear();
    size_t start = 0;
    // The bound includes Path.size() so that the piece after the last delimiter is handled too;
    // substr accepts that position and gives an empty name. "\A\\B" splits into "", "A", "" and
    // "B", of which A and B are kept.
    while (start <= Path.size()) {
        size_t end = Path.find(Delim, start);
        if (end == String::npos) end = Path.size();
        String name = Path.substr(start, end - start);
        for (Char c : name)
            if (c < 0x20 || c == 0x7F) return false;
        // The store's file is UTF-8: such a name would come back as U+FFFD.
        if (HasUnpairedSurrogate(name)) return false;
        if (!name.empty()) Names.push_back(std::move(name));
        start = end + 1;
    }
    return true;
}

// Puts a split path into one plain form, without doubled, leading or trailing delimiters. No names
// give an empty string.
String JoinPath(const std::vector<String>& Names) {
    String path;
    for (const auto& name : Names)
        path += (path.empty() ? u"" : u"\\") + name;
    return path;
}

// A leading delimiter means a path from the root key; other paths start at the open key, if there
// is one.
Boolean IsAbsolute(const String& Path) {
    return !Path.empty() && Path.front() == Delim;
}

// Lowest byte first, whatever the machine: 258 is 0x0102 and gives 02 01 00 00. ReadIntegerOf puts
// the bytes together in the same order.
TBytes IntegerData(Integer Value) {
    auto v = Cardinal(Value);
    return TBytes{Byte(v), Byte(v >> 8), Byte(v >> 16), Byte(v >> 24)};
}

// The bytes as they lie in memory, in the machine's own order; ReadDoubleOf copies them back
// unchanged.
TBytes DoubleData(Double Value) {
    TBytes data(sizeof Value);
    std::memcpy(data.data(), &Value, sizeof Value);
    return data;
}

Boolean IsStringKind(TRegDataType Kind) {
    return Kind == rdString || Kind == rdExpandString;
}

[[noreturn]] void RaiseRegistry(const Char* Text, const String& Name) {
    throw ERegistryException(Format(Text, {Name}));
}

// Two digits for each byte, the high half first: 0x0F gives "0F", so the text is twice as long as
// the data.
String HexOf(const TBytes& Data) {
    static constexpr Char digits[] = u"0123456789ABCDEF";
    String text;
    for (Byte b : Data) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

} // namespace

// ---- TRegistry

TRegistry::TRegistry() : TRegistry(KEY_ALL_ACCESS) {}

TRegistry::TRegistry(LongWord AAccess) : FAccess(AAccess) {}

TRegistry::~TRegistry() {
    // CloseKey writes the store out and may fail. An exception leaving a destructor would end the
    // program, so it is reported on stderr instead.
    try {
        CloseKey();
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

// Walks the path again on each call instead of keeping a pointer, because the open key may have
// been deleted in the meantime; the result then has a null Key, which callers test for. With no
// key open it gives the root key.
TRegistry::TKeyRef TRegistry::CurrentKey() {
    TRegKey* key = TRegistryStore::Root(FRootKey);
    if (!FKeyOpen) return {key, FAccess};
    std::vector<String> names;
    SplitPath(FCurrentPath, names);
    for (const auto& name : names) {
        if (!key) break;
        key = key->SubKey(name);
    }
    return {key, FCurrentAccess};
}

// Resolves a path from the root or the open key and, if asked, adds the keys that are missing. A
// null Key in the result means a bad path, a missing key, or no right to create one.
TRegistry::TKeyRef TRegistry::FindKey(const String& Path, Boolean Create) {
    TKeyRef base =
        IsAbsolute(Path) || !FKeyOpen ? TKeyRef{TRegistryStore::Root(FRootKey), FAccess} : CurrentKey();
    std::vector<String> names;
    // The whole path is checked before the walk starts, so a bad name at its end cannot leave half
    // the keys created.
    if (!base.Key || !SplitPath(Path, names)) return {};
    Boolean created = false;
    TRegKey* key = base.Key;
    for (const auto& name : names) {
        TRegKey* sub = key->SubKey(name);
        if (!sub) {
            if (!Create || !(base.Access & KEY_CREATE_SUB_KEY)) return {};
            sub = &key->AddSubKey(name);
            created = true;
        }
        key = sub;
    }
    // Reported once for the whole path, so creating several levels writes the store out once.
    if (created) Changed();
    return {key, base.Access};
}

// Makes Key the open key. The lookup comes first, so a failed call leaves the key that was open as
// it was.
Boolean TRegistry::OpenKey(const String& Key, Boolean CanCreate) {
    Boolean relative = !IsAbsolute(Key) && FKeyOpen;
    TKeyRef key = FindKey(Key, CanCreate);
    if (!key.Key) return false;
    std::vector<String> names;
    SplitPath(Key, names);
    String path = JoinPath(names);
    // With "Software" open, "App" gives "Software\App", and an empty Key stays at "Software". An
    // absolute path replaces the old one.
    if (relative && !FCurrentPath.empty()) path = path.empty() ? FCurrentPath : FCurrentPath + Delim + path;
    FCurrentPath = path;
    FKeyOpen = true;
    // The rights are fixed when the key is opened; CurrentKey hands these out even if FAccess
    // changes later.
    FCurrentAccess = FAccess;
    return true;
}

Boolean TRegistry::OpenKeyReadOnly(const String& Key) {
    LongWord access = FAccess;
    // OpenKey takes its rights from FAccess, so that is swapped for the length of the call. It is
    // put back on both paths; otherwise keys opened later would be read-only as well.
    FAccess = KEY_READ;
    Boolean opened = false;
    try {
        opened = OpenKey(Key, false);
    } catch (...) {
        FAccess = access;
        throw;
    }
    FAccess = access;
    return opened;
}

void TRegistry::CloseKey() {
    FKeyOpen = false;
    FCurrentPath.clear();
    FCurrentAccess = 0;
    // Writes out what lazy writing has held back. It comes last, so the key is closed even if
    // writing fails.
    TRegistryStore::Flush();
}

// Failure raises an exception, so the result is True whenever the call returns. A key that exists
// already counts as success, and the open key does not change.
Boolean TRegistry::CreateKey(const String& Key) {
    if (!FindKey(Key, true).Key) RaiseRegistry(SRegCreateFailed, Key);
    return true;
}

// Removes the key together with everything below it. A bad path, a missing key or a missing right
// gives False, not an exception, and a path without names is refused, so the root cannot be
// deleted this way.
Boolean TRegistry::DeleteKey(const String& Key) {
    std::vector<String> names;
    if (!SplitPath(Key, names) || names.empty()) return false;
    String last = names.back();
    names.pop_back();
    // JoinPath drops the leading delimiter, so it is put back; without it "\A\B" would look for A
    // under the open key. For a plain "B" the parent path is empty, which means the open key
    // itself.
    String parentPath = (IsAbsolute(Key) ? u"\\" : u"") + JoinPath(names);
    TKeyRef parent = FindKey(parentPath, false);
    if (!parent.Key || !(parent.Access & KEY_CREATE_SUB_KEY)) return false;
    // Sub keys are filed under their folded names, so the name has to be folded the same way to be
    // found.
    if (parent.Key->SubKeys.erase(regdetail::FoldName(last)) == 0) return false;
    Changed();
    return true;
}

Boolean TRegistry::KeyExists(const String& Key) {
    return FindKey(Key, false).Key != nullptr;
}

Boolean TRegistry::HasSubKeys() {
    TKeyRef key = CurrentKey();
    return key.Key && !key.Key->SubKeys.empty();
}

// Lists the names in their kept spelling, not the folded form they are filed under. Without a key
// or the right to list, Strings is filled from an empty list.
void TRegistry::GetKeyNames(TStrings* Strings) {
    std::vector<String> names;
    TKeyRef key = CurrentKey();
    if (key.Key && (key.Access & KEY_ENUMERATE_SUB_KEYS))
        for (const auto& [fold, sub] : key.Key->SubKeys)
            names.push_back(sub->Name);
    FillStrings(Strings, names);
}

void TRegistry::GetValueNames(TStrings* Strings) {
    std::vector<String> names;
    TKeyRef key = CurrentKey();
    if (key.Key && (key.Access & KEY_QUERY_VALUE))
        for (const auto& value : key.Key->Values)
            names.push_back(value.Name);
    FillStrings(Strings, names);
}

// A missing key, a missing right and a missing value all give nullptr, so callers treat an
// unreadable value like one that is not there.
regdetail::TRegValue* TRegistry::FindValueOf(TKeyRef Key, const String& Name) {
    if (!Key.Key || !(Key.Access & KEY_QUERY_VALUE)) return nullptr;
    return Key.Key->FindValue(Name);
}

Boolean TRegistry::ValueExists(const String& Name) {
    return FindValueOf(CurrentKey(), Name) != nullptr;
}

Boolean TRegistry::DeleteValue(const String& Name) {
    TKeyRef key = CurrentKey();
    if (!key.Key || !(key.Access & KEY_SET_VALUE) || !key.Key->DeleteValue(Name)) return false;
    Changed();
    return true;
}

// Value is set in both cases: when nothing is found it gets the defaults of TRegDataInfo, not what
// the caller had in it.
Boolean TRegistry::GetDataInfo(const String& ValueName, TRegDataInfo& Value) {
    TRegValue* value = FindValueOf(CurrentKey(), ValueName);
    Value = value ? TRegDataInfo{value->Kind, Integer(value->Data.size())} : TRegDataInfo{};
    return value != nullptr;
}

// -1 means that there is no such value, which keeps it apart from an empty one of size 0.
Integer TRegistry::GetDataSize(const String& ValueName) {
    TRegDataInfo info;
    return GetDataInfo(ValueName, info) ? info.DataSize : -1;
}

TRegDataType TRegistry::GetDataType(const String& ValueName) {
    TRegDataInfo info;
    GetDataInfo(ValueName, info);
    return info.RegData;
}

// To be called after each change to the tree. With FLazyWrite set, the store is only marked, and
// the data is written by a later Flush, such as the one in CloseKey.
void TRegistry::Changed() {
    TRegistryStore::Changed();
    if (!FLazyWrite) TRegistryStore::Flush();
}

// The one place where values are stored. Unlike the delete methods, it raises when the key is
// missing or may not be written.
void TRegistry::WriteValueOf(TKeyRef Key, const String& Name, TRegDataType Kind, TBytes Data) {
    if (!Key.Key || !(Key.Access & KEY_SET_VALUE)) RaiseRegistry(SRegSetDataFailed, Name);
    Key.Key->SetValue(Name, Kind, std::move(Data));
    Changed();
}

// A missing value reads as an empty string, whereas the integer and double versions raise. A value
// of another type raises here too.
String TRegistry::ReadStringOf(TKeyRef Key, const String& Name) {
    TRegValue* value = FindValueOf(Key, Name);
    if (!value) return String();
    if (!IsStringKind(value->Kind)) RaiseRegistry(SInvalidRegType, Name);
    return StringOfData(value->Data);
}

Integer TRegistry::ReadIntegerOf(TKeyRef Key, const String& Name) {
    TRegValue* value = FindValueOf(Key, Name);
    if (!value) RaiseRegistry(SRegGetDataFailed, Name);
    // The size is tested along with the type because the next lines read exactly four bytes.
    if (value->Kind != rdInteger || value->Data.size() != 4) RaiseRegistry(SInvalidRegType, Name);
    const TBytes& d = value->Data;
    // Each byte is widened to unsigned before the shift, as a high byte of 0x80 or more would
    // overflow a signed int. FE FF FF FF becomes 0xFFFFFFFE, which is -2.
    return Integer(Cardinal(d[0]) | Cardinal(d[1]) << 8 | Cardinal(d[2]) << 16 | Cardinal(d[3]) << 24);
}

Double TRegistry::ReadDoubleOf(TKeyRef Key, const String& Name) {
    TRegValue* value = FindValueOf(Key, Name);
    if (!value) RaiseRegistry(SRegGetDataFailed, Name);
    if (value->Kind != rdBinary || value->Data.size() != sizeof(Double)) RaiseRegistry(SInvalidRegType, Name);
    Double result;
    // Copied byte by byte because the data need not be aligned for a Double.
    std::memcpy(&result, value->Data.data(), sizeof result);
    return result;
}

String TRegistry::ReadString(const String& Name) {
    return ReadStringOf(CurrentKey(), Name);
}

void TRegistry::WriteString(const String& Name, const String& Value) {
    WriteValueOf(CurrentKey(), Name, rdString, StringData(Value));
}

void TRegistry::WriteExpandString(const String& Name, const String& Value) {
    WriteValueOf(CurrentKey(), Name, rdExpandString, StringData(Value));
}

Integer TRegistry::ReadInteger(const String& Name) {
    return ReadIntegerOf(CurrentKey(), Name);
}

void TRegistry::WriteInteger(const String& Name, Integer Value) {
    WriteValueOf(CurrentKey(), Name, rdInteger, IntegerData(Value));
}

Boolean TRegistry::ReadBool(const String& Name) {
    return ReadInteger(Name) != 0;
}

void TRegistry::WriteBool(const String& Name, Boolean Value) {
    WriteInteger(Name, Value ? 1 : 0);
}

Double TRegistry::ReadFloat(const String& Name) {
    return ReadDoubleOf(CurrentKey(), Name);
}

void TRegistry::WriteFloat(const String& Name, Double Value) {
    WriteValueOf(CurrentKey(), Name, rdBinary, DoubleData(Value));
}

// Dates and times are stored as plain doubles, and the six methods here differ in name only.
// ReadDate does not cut off a time of day that was stored with the date.
TDateTime TRegistry::ReadDateTime(const String& Name) {
    return ReadFloat(Name);
}
void TRegistry::WriteDateTime(const String& Name, TDateTime Value) {
    WriteFloat(Name, Value);
}
TDateTime TRegistry::ReadDate(const String& Name) {
    return ReadFloat(Name);
}
void TRegistry::WriteDate(const String& Name, TDateTime Value) {
    WriteFloat(Name, Value);
}
TDateTime TRegistry::ReadTime(const String& Name) {
    return ReadFloat(Name);
}
void TRegistry::WriteTime(const String& Name, TDateTime Value) {
    WriteFloat(Name, Value);
}

// Returns the number of bytes copied, 0 for a missing or empty value. A buffer that is too small
// raises; there is no partial copy.
Integer TRegistry::ReadBinaryData(const String& Name, void* Buffer, Integer BufSize) {
    TRegValue* value = FindValueOf(CurrentKey(), Name);
    if (!value) return 0;
    // Compared as signed 64-bit numbers; with unsigned ones a negative BufSize would look huge and
    // pass.
    if (value->Kind != rdBinary || Int64(value->Data.size()) > Int64(BufSize))
        RaiseRegistry(SInvalidRegType, Name);
    if (!value->Data.empty()) std::memcpy(Buffer, value->Data.data(), value->Data.size());
    return Integer(value->Data.size());
}

void TRegistry::WriteBinaryData(const String& Name, const void* Buffer, Integer BufSize) {
    // A null Buffer is accepted with size 0 and stores an empty value.
    if (BufSize < 0 || (!Buffer && BufSize > 0)) RaiseRegistry(SRegSetDataFailed, Name);
    const auto* bytes = static_cast<const Byte*>(Buffer);
    WriteValueOf(CurrentKey(), Name, rdBinary, BufSize > 0 ? TBytes(bytes, bytes + BufSize) : TBytes());
}

void TRegistry::SetRootKey(HKEY Value) {
    // The open path belongs to the old root, so it is closed before the root changes; otherwise
    // CurrentKey would look for it under the new one.
    CloseKey();
    FRootKey = Value;
}

// ---- TRegIniFile

TRegIniFile::TRegIniFile(const String& FileName) : TRegIniFile(FileName, KEY_ALL_ACCESS) {}

TRegIniFile::TRegIniFile(const String& FileName, LongWord AAccess) : TRegistry(AAccess), FFileName(FileName) {
    // Creates the file's key if the rights allow it. The section methods build absolute paths, so
    // they work whichever key is open.
    OpenKey(FileName, true);
}

// File "App" and section "Main" give "\App\Main", and an empty section means the file's own key.
// When creating, failure raises; when only looking, the result has a null Key.
TRegistry::TKeyRef TRegIniFile::SectionKey(const String& Section, Boolean Create) {
    String path = u"\\" + FFileName + (Section.empty() ? u"" : u"\\" + Section);
    TKeyRef key = FindKey(path, Create);
    if (Create && !key.Key) RaiseRegistry(SRegCreateFailed, path.substr(1));
    return key;
}

String TRegIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
    TKeyRef key = SectionKey(Section, false);
    // Default stands in for a missing value only; one that is there but is not text raises in
    // ReadStringOf.
    return FindValueOf(key, Ident) ? ReadStringOf(key, Ident) : Default;
}

void TRegIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
    WriteValueOf(SectionKey(Section, true), Ident, rdString, StringData(Value));
}

Integer TRegIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
    TKeyRef key = SectionKey(Section, false);
    TRegValue* value = FindValueOf(key, Ident);
    if (!value) return Default;
    // Text is the usual form, since WriteInteger stores it that way: "42" gives 42, and text that
    // is no number gives Default. An rdInteger value is read directly, and other types raise.
    if (IsStringKind(value->Kind)) return StrToIntDef(StringOfData(value->Data), Default);
    return ReadIntegerOf(key, Ident);
}

// Stored as text like in an ini file, whereas TRegistryIniFile stores an rdInteger. ReadInteger
// accepts both.
void TRegIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
    WriteString(Section, Ident, IntToStr(Value));
}

Boolean TRegIniFile::ReadBool(const String& Section, const String& Ident, Boolean Default) {
    // The default goes through as 1 or 0, and any number other than 0 counts as True.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const String& Section, const String& Ident, Boolean Value) {
    WriteString(Section, Ident, Value ? u"1" : u"0");
}

void TRegIniFile::ReadSection(const String& Section, TStrings* Strings) {
    std::vector<String> names;
    TKeyRef key = SectionKey(Section, false);
    if (key.Key && (key.Access & KEY_QUERY_VALUE))
        for (const auto& value : key.Key->Values)
            names.push_back(value.Name);
    FillStrings(Strings, names);
}

// Sections are the direct sub keys of the file's key, which the empty section name stands for;
// deeper keys are not listed.
void TRegIniFile::ReadSections(TStrings* Strings) {
    std::vector<String> names;
    TKeyRef key = SectionKey(String(), false);
    if (key.Key && (key.Access & KEY_ENUMERATE_SUB_KEYS))
        for (const auto& [fold, sub] : key.Key->SubKeys)
            names.push_back(sub->Name);
    FillStrings(Strings, names);
}

void TRegIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
    std::vector<String> lines;
    TKeyRef key = SectionKey(Section, false);
    if (key.Key && (key.Access & KEY_QUERY_VALUE)) {
        for (const auto& value : key.Key->Values) {
            // Shown as name=value lines: text as it is, an rdInteger in decimal, the rest as
            // hexadecimal digits. Bytes 01 FF under "Mask" give "Mask=01FF".
            String text = IsStringKind(value.Kind)  ? StringOfData(value.Data)
                          : value.Kind == rdInteger ? IntToStr(ReadIntegerOf(key, value.Name))
                                                    : HexOf(value.Data);
            lines.push_back(value.Name + u"=" + text);
        }
    }
    FillStrings(Strings, lines);
}

void TRegIniFile::EraseSection(const String& Section) {
    // An empty section would leave only the file name in the path, and the file's whole key would
    // be deleted; hence the test. The base class is named because the two-argument DeleteKey below
    // hides its one-argument version.
    if (!Section.empty()) TRegistry::DeleteKey(u"\\" + FFileName + u"\\" + Section);
}

// Removes one value, not a key. If the section, the value or the right is missing, nothing happens
// and the store is not marked as changed.
void TRegIniFile::DeleteKey(const String& Section, const String& Ident) {
    TKeyRef key = SectionKey(Section, false);
    if (key.Key && (key.Access & KEY_SET_VALUE) && key.Key->DeleteValue(Ident)) Changed();
}

// ---- TRegistryIniFile

TRegistryIniFile::TRegistryIniFile(const String& FileName) : TRegistryIniFile(FileName, KEY_ALL_ACCESS) {}

TRegistryIniFile::TRegistryIniFile(const String& FileName, LongWord AAccess)
    : TCustomIniFile(FileName), FRegIniFile(std::make_unique<TRegIniFile>(FileName, AAccess)) {}

TRegistryIniFile::~TRegistryIniFile() = default;

String TRegistryIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
    return FRegIniFile->ReadString(Section, Ident, Default);
}

void TRegistryIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
    FRegIniFile->WriteString(Section, Ident, Value);
}

Integer TRegistryIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
    return FRegIniFile->ReadInteger(Section, Ident, Default);
}

void TRegistryIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
    // Goes past TRegIniFile::WriteInteger, which would store text, and writes the typed four-byte
    // form.
    FRegIniFile->WriteValueOf(FRegIniFile->SectionKey(Section, true), Ident, rdInteger, IntegerData(Value));
}

// Shared by the float, date and time readers. An eight-byte binary value is taken as it is, text
// goes through Convert, and whatever else is stored gives Default without an exception.
template <class TConvert>
Double TRegistryIniFile::ReadDouble(const String& Section, const String& Ident, Double Default,
                                    TConvert Convert) {
    TRegIniFile::TKeyRef key = FRegIniFile->SectionKey(Section, false);
    TRegValue* value = FRegIniFile->FindValueOf(key, Ident);
    if (!value) return Default;
    if (value->Kind == rdBinary && value->Data.size() == sizeof(Double))
        return FRegIniFile->ReadDoubleOf(key, Ident);
    Double result;
    // result has no starting value, so it may be used only after Convert has reported success.
    if (IsStringKind(value->Kind) && Convert(StringOfData(value->Data), result)) return result;
    return Default;
}

// Stored as raw bytes, so no digits are lost and the value does not depend on the regional
// settings at the time of reading.
void TRegistryIniFile::WriteDouble(const String& Section, const String& Ident, Double Value) {
    FRegIniFile->WriteValueOf(FRegIniFile->SectionKey(Section, true), Ident, rdBinary, DoubleData(Value));
}

Double TRegistryIniFile::ReadFloat(const String& Section, const String& Ident, Double Default) {
    return ReadDouble(Section, Ident, Default, [](const String& Text, Double& Value) {
        // The default format settings are tried first, then the invariant ones, so that a text
        // such as "1.5" can still be read where the decimal separator is a comma.
        return TryStrToFloat(Text, Value) || TryStrToFloat(Text, Value, TFormatSettings::Invariant());
    });
}

TDateTime TRegistryIniFile::ReadDate(const String& Section, const String& Ident, TDateTime Default) {
    return ReadDouble(Section, Ident, Default,
                      [](const String& Text, Double& Value) { return TryStrToDate(Text, Value); });
}

TDateTime TRegistryIniFile::ReadTime(const String& Section, const String& Ident, TDateTime Default) {
    return ReadDouble(Section, Ident, Default,
                      [](const String& Text, Double& Value) { return TryStrToTime(Text, Value); });
}

TDateTime TRegistryIniFile::ReadDateTime(const String& Section, const String& Ident, TDateTime Default) {
    return ReadDouble(Section, Ident, Default,
                      [](const String& Text, Double& Value) { return TryStrToDateTime(Text, Value); });
}

void TRegistryIniFile::WriteFloat(const String& Section, const String& Ident, Double Value) {
    WriteDouble(Section, Ident, Value);
}
void TRegistryIniFile::WriteDate(const String& Section, const String& Ident, TDateTime Value) {
    WriteDouble(Section, Ident, Value);
}
void TRegistryIniFile::WriteTime(const String& Section, const String& Ident, TDateTime Value) {
    WriteDouble(Section, Ident, Value);
}
void TRegistryIniFile::WriteDateTime(const String& Section, const String& Ident, TDateTime Value) {
    WriteDouble(Section, Ident, Value);
}

// Appends nothing and returns 0 when the value is missing or empty; otherwise returns the number
// of bytes written.
Integer TRegistryIniFile::ReadBinaryStream(const String& Section, const String& Name, TStream* Value) {
    TRegIniFile::TKeyRef key = FRegIniFile->SectionKey(Section, false);
    TRegValue* value = FRegIniFile->FindValueOf(key, Name);
    if (!value) return 0;
    // Hexadecimal text, as an ini file holds binary data.
    if (IsStringKind(value->Kind)) return TCustomIniFile::ReadBinaryStream(Section, Name, Value);
    if (value->Kind != rdBinary) RaiseRegistry(SInvalidRegType, Name);
    if (value->Data.empty()) return 0;
    // The stream is set back to where the data begins, so the caller can read it straight away.
    Int64 start = Value->GetPosition();
    Value->WriteBuffer(value->Data.data(), Int64(value->Data.size()));
    Value->SetPosition(start);
    return Integer(value->Data.size());
}

void TRegistryIniFile::WriteBinaryStream(const String& Section, const String& Name, TStream* Value) {
    // Takes what lies between the current position and the end: position 10 in a stream of 30
    // bytes gives 20. A position past the end gives 0 instead of a negative size.
    TBytes bytes(size_t(std::max<Int64>(Value->GetSize() - Value->GetPosition(), 0)));
    Value->ReadBuffer(bytes.data(), Int64(bytes.size()));
    FRegIniFile->WriteValueOf(FRegIniFile->SectionKey(Section, true), Name, rdBinary, std::move(bytes));
}

// Looks only; asking for a section does not create it.
Boolean TRegistryIniFile::SectionExists(const String& Section) {
    return FRegIniFile->SectionKey(Section, false).Key != nullptr;
}

Boolean TRegistryIniFile::ValueExists(const String& Section, const String& Ident) {
    return FRegIniFile->FindValueOf(FRegIniFile->SectionKey(Section, false), Ident) != nullptr;
}

void TRegistryIniFile::ReadSection(const String& Section, TStrings* Strings) {
    FRegIniFile->ReadSection(Section, Strings);
}

void TRegistryIniFile::ReadSections(TStrings* Strings) {
    FRegIniFile->ReadSections(Strings);
}

void TRegistryIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
    FRegIniFile->ReadSectionValues(Section, Strings);
}

void TRegistryIniFile::EraseSection(const String& Section) {
    FRegIniFile->EraseSection(Section);
}

void TRegistryIniFile::DeleteKey(const String& Section, const String& Ident) {
    FRegIniFile->DeleteKey(Section, Ident);
}

// Needed for changes held back by lazy writing; without it, each change has already been written
// out by Changed.
void TRegistryIniFile::UpdateFile() {
    TRegistryStore::Flush();
}

} // namespace velmora

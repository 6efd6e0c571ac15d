// The registry: TRegistry (keys and typed values under a root key),
// TRegIniFile (ini-style access: the sections are the subkeys of one key)
// and TRegistryIniFile (a TCustomIniFile over TRegIniFile). They work on the
// process's registry store (registrystore.h).
//
// Key paths use '\'. A path starting with '\' starts at the root key; any
// other path starts at the open key (at the root when none is open). Empty
// components are skipped; a name holding a control character or an unpaired
// UTF-16 surrogate is refused.
// With no key open, value operations work on the root key itself.
//
// Access rights are taken when a key is opened: Access for OpenKey,
// KEY_READ for OpenKeyReadOnly. Writing a value needs KEY_SET_VALUE, and so
// does deleting one; creating and deleting keys needs KEY_CREATE_SUB_KEY;
// reading values needs KEY_QUERY_VALUE and listing subkeys
// KEY_ENUMERATE_SUB_KEYS. A write refused raises ERegistryException "Failed to
// set data for 'Name'", as does a write to a key deleted meanwhile.
//
// Values (the platform's representations): strings REG_SZ / REG_EXPAND_SZ,
// integers REG_DWORD, Booleans as integers (0 is False), floats and date-times
// as 8 bytes of REG_BINARY, binary data REG_BINARY. Reading a value of
// another kind raises ERegistryException "Invalid data type for 'Name'";
// reading a missing value raises "Failed to get data for 'Name'", except that
// ReadString answers '' and ReadBinaryData 0.
//
// LazyWrite (the default) writes the store when the key is closed (CloseKey,
// SetRootKey, the destructor); without it every change is written at once. Writing the store can raise
// ERegistryException; the destructor cannot, and reports a failure on the standard error stream instead (the
// changes stay in the store, for the next close to write).
#pragma once

#include "platform/classes/inifiles.h"
#include "platform/rtl/object.h"
#include "platform/rtl/registrystore.h"
#include "platform/rtl/types.h"

namespace velmora {

class TStrings;

inline constexpr LongWord KEY_QUERY_VALUE = 0x0001;
inline constexpr LongWord KEY_SET_VALUE = 0x0002;
inline constexpr LongWord KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr LongWord KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr LongWord KEY_NOTIFY = 0x0010;
inline constexpr LongWord KEY_CREATE_LINK = 0x0020;
inline constexpr LongWord KEY_READ = 0x20019;
inline constexpr LongWord KEY_WRITE = 0x20006;
inline constexpr LongWord KEY_EXECUTE = KEY_READ;
inline constexpr LongWord KEY_ALL_ACCESS = 0xF003F;

struct TRegDataInfo {
    TRegDataType RegData = rdUnknown;
    Integer DataSize = 0;
};

class TRegistry : public TObject {
    VELMORA_CLASS(TRegistry, TObject)
public:
    // Root HKEY_CURRENT_USER, Access KEY_ALL_ACCESS, LazyWrite on.
    TRegistry();
    explicit TRegistry(LongWord AAccess);
    ~TRegistry() override;

    // ---- keys
    // Opens the key in place of the open one, creating it (with the keys
    // above it) when CanCreate and the access allows; False when it does not
    // exist or cannot be made (the open key stays open).
    Boolean OpenKey(const String& Key, Boolean CanCreate);
    Boolean OpenKeyReadOnly(const String& Key);
    // Writes the store when it changed (see LazyWrite); no key stays open.
    void CloseKey();
    // Creates the key without opening it; True when it exists already.
    // A key that cannot be created raises ERegistryException.
    Boolean CreateKey(const String& Key);
    // Deletes the key with everything under it; False when it does not exist,
    // is a root, or may not be deleted.
    Boolean DeleteKey(const String& Key);
    Boolean KeyExists(const String& Key);
    Boolean HasSubKeys();
    // The subkeys of the open key, in name order / its values, in creation order.
    void GetKeyNames(TStrings* Strings);
    void GetValueNames(TStrings* Strings);

    // ---- values of the open key
    Boolean ValueExists(const String& Name);
    Boolean DeleteValue(const String& Name);
    // False (and rdUnknown, 0) when the value does not exist.
    Boolean GetDataInfo(const String& ValueName, TRegDataInfo& Value);
    // Bytes, a string's terminating NUL included; -1 when the value does not exist.
    Integer GetDataSize(const String& ValueName);
    TRegDataType GetDataType(const String& ValueName);

    String ReadString(const String& Name);
    void WriteString(const String& Name, const String& Value);
    void WriteExpandString(const String& Name, const String& Value);
    Integer ReadInteger(const String& Name);
    void WriteInteger(const String& Name, Integer Value);
    Boolean ReadBool(const String& Name);
    void WriteBool(const String& Name, Boolean Value);
    Double ReadFloat(const String& Name);
    void WriteFloat(const String& Name, Double Value);
    TDateTime ReadDateTime(const String& Name);
    void WriteDateTime(const String& Name, TDateTime Value);
    TDateTime ReadDate(const String& Name);
    void WriteDate(const String& Name, TDateTime Value);
    TDateTime ReadTime(const String& Name);
    void WriteTime(const String& Name, TDateTime Value);
    // Copies the value's bytes into Buffer and answers their count; a value
    // larger than BufSize raises "Invalid data type".
    Integer ReadBinaryData(const String& Name, void* Buffer, Integer BufSize);
    void WriteBinaryData(const String& Name, const void* Buffer, Integer BufSize);

    // ---- properties
    HKEY GetRootKey() const { return FRootKey; }
    // Closes the open key.
    void SetRootKey(HKEY Value);
    // The open key's path from the root, without a leading '\'; '' when none.
    const String& GetCurrentPath() const { return FCurrentPath; }
    LongWord GetAccess() const { return FAccess; }
    void SetAccess(LongWord Value) { FAccess = Value; }
    Boolean GetLazyWrite() const { return FLazyWrite; }
    void SetLazyWrite(Boolean Value) { FLazyWrite = Value; }

protected:
    // A key of the store and the rights it was reached with.
    struct TKeyRef {
        regdetail::TRegKey* Key = nullptr;
        LongWord Access = 0;
    };
    // The open key (the root when none is open); Key null when it is gone.
    TKeyRef CurrentKey();
    // The key of Path from the open key or, with a leading '\', the root;
    // created when Create and the rights allow. Null when it cannot be had.
    TKeyRef FindKey(const String& Path, Boolean Create);
    // The typed reads and writes, on a given key.
    String ReadStringOf(TKeyRef Key, const String& Name);
    Integer ReadIntegerOf(TKeyRef Key, const String& Name);
    Double ReadDoubleOf(TKeyRef Key, const String& Name);
    void WriteValueOf(TKeyRef Key, const String& Name, TRegDataType Kind, TBytes Data);
    regdetail::TRegValue* FindValueOf(TKeyRef Key, const String& Name);
    // After a change to the store: written at once unless LazyWrite.
    void Changed();

private:
    HKEY FRootKey = HKEY_CURRENT_USER;
    String FCurrentPath;
    Boolean FKeyOpen = false;
    LongWord FCurrentAccess = 0;
    LongWord FAccess;
    Boolean FLazyWrite = true;
};

// Ini-style access to the registry: the key FileName (under
// HKEY_CURRENT_USER, opened and created by the constructor) holds one subkey
// per section and one value per key; the section '' is the key itself.
// Strings are REG_SZ values; integers and Booleans are written as decimal
// strings and read from strings or REG_DWORD values. A missing section or
// value reads as the Default.
class TRegIniFile : public TRegistry {
    VELMORA_CLASS(TRegIniFile, TRegistry)
public:
    explicit TRegIniFile(const String& FileName);
    TRegIniFile(const String& FileName, LongWord AAccess);

    using TRegistry::DeleteKey;
    using TRegistry::ReadBool;
    using TRegistry::ReadInteger;
    using TRegistry::ReadString;
    using TRegistry::WriteBool;
    using TRegistry::WriteInteger;
    using TRegistry::WriteString;

    String ReadString(const String& Section, const String& Ident, const String& Default);
    void WriteString(const String& Section, const String& Ident, const String& Value);
    Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
    void WriteInteger(const String& Section, const String& Ident, Integer Value);
    Boolean ReadBool(const String& Section, const String& Ident, Boolean Default);
    void WriteBool(const String& Section, const String& Ident, Boolean Value);
    // The value names of the section / the sections / "Name=Value" lines
    // (integers in decimal, binary data in hexadecimal).
    void ReadSection(const String& Section, TStrings* Strings);
    void ReadSections(TStrings* Strings);
    void ReadSectionValues(const String& Section, TStrings* Strings);
    // Deletes the section's subkey, with what it holds.
    void EraseSection(const String& Section);
    void DeleteKey(const String& Section, const String& Ident);

    const String& GetFileName() const { return FFileName; }

protected:
    friend class TRegistryIniFile;
    // The section's key (Create: made when missing; raises when it cannot be).
    TKeyRef SectionKey(const String& Section, Boolean Create);

private:
    String FFileName;
};

// A TCustomIniFile over TRegIniFile. Besides strings: integers as REG_DWORD,
// floats and date-times as the registry's 8-byte binary values (strings in the
// ini forms are read too), binary streams as REG_BINARY. UpdateFile writes the
// store.
class TRegistryIniFile : public TCustomIniFile {
    VELMORA_CLASS(TRegistryIniFile, TCustomIniFile)
public:
    explicit TRegistryIniFile(const String& FileName);
    TRegistryIniFile(const String& FileName, LongWord AAccess);
    ~TRegistryIniFile() override;

    String ReadString(const String& Section, const String& Ident, const String& Default) override;
    void WriteString(const String& Section, const String& Ident, const String& Value) override;
    Integer ReadInteger(const String& Section, const String& Ident, Integer Default) override;
    void WriteInteger(const String& Section, const String& Ident, Integer Value) override;
    Double ReadFloat(const String& Section, const String& Ident, Double Default) override;
    void WriteFloat(const String& Section, const String& Ident, Double Value) override;
    TDateTime ReadDate(const String& Section, const String& Ident, TDateTime Default) override;
    TDateTime ReadTime(const String& Section, const String& Ident, TDateTime Default) override;
    TDateTime ReadDateTime(const String& Section, const String& Ident, TDateTime Default) override;
    void WriteDate(const String& Section, const String& Ident, TDateTime Value) override;
    void WriteTime(const String& Section, const String& Ident, TDateTime Value) override;
    void WriteDateTime(const String& Section, const String& Ident, TDateTime Value) override;
    Integer ReadBinaryStream(const String& Section, const String& Name, TStream* Value) override;
    void WriteBinaryStream(const String& Section, const String& Name, TStream* Value) override;
    Boolean SectionExists(const String& Section) override;
    Boolean ValueExists(const String& Section, const String& Ident) override;
    void ReadSection(const String& Section, TStrings* Strings) override;
    void ReadSections(TStrings* Strings) override;
    void ReadSectionValues(const String& Section, TStrings* Strings) override;
    void EraseSection(const String& Section) override;
    void DeleteKey(const String& Section, const String& Ident) override;
    void UpdateFile() override;

    TRegIniFile* GetRegIniFile() const { return FRegIniFile.get(); }

private:
    // The 8-byte binary value, or the ini text read by Convert; else Default.
    template <class TConvert>
    Double ReadDouble(const String& Section, const String& Ident, Double Default, TConvert Convert);
    void WriteDouble(const String& Section, const String& Ident, Double Value);

    std::unique_ptr<TRegIniFile> FRegIniFile;
};

} // namespace velmora

// The registry store: the tree of keys and values that TRegistry reads and
// writes, kept in one text file of our own or, for tests, only in memory.
//
// Roots: HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT,
// HKEY_USERS and HKEY_CURRENT_CONFIG, each starting empty. Key and value
// names are compared without case and keep the spelling they were created
// with. Subkeys enumerate in name order (without case), values in the order
// they were created.
//
// The file (UTF-8; by default "registry.txt" in the user's configuration
// folder) is read at the store's first use and written when it changed, by
// TRegistry's CloseKey and destructor (or Flush). Its form:
//     VELMORA REGISTRY 1
//     [HKEY_CURRENT_USER\Software\Daskette\VelmoraSydney]
//     "Masks IniFile"="VelmoraMasks.ini"
//     "Path"=expand:"$HOME/masks"
//     "Count"=dword:0000002A
//     "History"=hex:61,62,0D,0A
// one header line per key (so keys without values survive), its values
// below it; in quoted text \\ \" \n \r \t \0 and \uXXXX escape what a line
// cannot hold. A file that does not read as this form is never replaced or
// discarded: every use of the store raises ERegistryException naming the file
// and the line, until the file is mended or removed.
//
// One process owns the file at a time: the store does not merge changes that
// another process made to it after it was read. The store is not thread-safe.
#pragma once

#include "platform/rtl/types.h"

#include <map>
#include <memory>
#include <vector>

namespace velmora {

using HKEY = NativeUInt;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

namespace regdetail {

// A value as the platform's registry holds it: strings as UTF-16 LE with a
// terminating NUL, integers as 4 little-endian bytes, binary data as given.
struct TRegValue {
    String Name;
    String Fold;
    TRegDataType Kind = rdUnknown;
    TBytes Data;
};

struct TRegKey {
    String Name;
    std::map<String, std::unique_ptr<TRegKey>> SubKeys; // by folded name
    std::vector<TRegValue> Values;

    TRegKey* SubKey(const String& Name) const;
    TRegKey& AddSubKey(const String& Name);
    TRegValue* FindValue(const String& Name);
    TRegValue& SetValue(const String& Name, TRegDataType Kind, TBytes Data);
    Boolean DeleteValue(const String& Name);
};

// How names are compared.
String FoldName(const String& Name);
// A string value's bytes and back (the terminating NUL is dropped).
TBytes StringData(const String& Text);
String StringOfData(const TBytes& Data);

} // namespace regdetail

class TRegistryStore {
public:
    // Installs an empty store that lives in memory only: what tests use. It
    // replaces the store in use as it is, unsaved changes and all.
    static void UseMemory();
    // Installs the store of FileName (the default file when empty), read at
    // its first use. The store being replaced is written first when it has
    // unsaved changes (a failure raises and nothing is replaced).
    static void UseFile(const String& FileName = String());
    // The file of the store: the default one resolved now when none was
    // given; empty for a memory store.
    static String GetFileName();
    // Writes the store when it changed since it was read or last written;
    // ERegistryException when the file cannot be written (the changes stay
    // in memory, to be written by a later call).
    static void Flush();

    // For TRegistry: the root's key (null for an unknown root), reading the
    // file at the first use; and the notice that something changed.
    static regdetail::TRegKey* Root(HKEY Key);
    static void Changed();
};

} // namespace velmora

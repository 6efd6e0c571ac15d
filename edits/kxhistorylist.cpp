/*
 * Keeps a list of strings and moves it between memory and either an ini file section or a registry
 * value. Load and Save choose the storage by StorageType and pass the work to the matching pair of
 * methods; the registry pair goes through SaveToStream and LoadFromStream, the ini pair handles
 * one key per entry. The result of GetFileName serves as the ini file's name or as the registry
 * key, and Section as the ini section or the value's name. A completed Load sets FLoaded, which
 * the destructor requires before it saves.
 */
#include "edits/kxhistorylist.h"
#include "platform/classes/publishing.h"

#include "foundation/kxintl.h"
#include "foundation/kxstr.h"
#include "platform/classes/component.h"
#include "platform/classes/inifiles.h"
#include "platform/classes/registry.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/application.h"

#include <vector>

namespace velmora {

// The defaults given here equal the initial values of the fields in the class declaration; the two
// have to change together.
VELMORA_PUBLISHED(TkxHistoryList) {
    using Self = TkxHistoryList;
    r.Property(u"Enabled", &Self::GetEnabled, &Self::SetEnabled).Default(false);
    r.Property(u"Section", &Self::GetSection, &Self::SetSection);
    r.Property(u"FileName", &Self::GetFileName, &Self::SetFileName);
    r.Property(u"MaxSize", &Self::GetMaxSize, &Self::SetMaxSize).Default(-1);
    r.Property(u"StorageType", &Self::GetStorageType, &Self::SetStorageType).Default(stIniFile);
    r.Property(u"MRUEnabled", &Self::GetMRUEnabled, &Self::SetMRUEnabled).Default(false);
    r.Property(u"MRUMaxSize", &Self::GetMRUMaxSize, &Self::SetMRUMaxSize).Default(2);
    r.Property(u"SaveToList", &Self::GetSaveToList, &Self::SetSaveToList).Default(true);
}

// ---- TkxHistoryList

TkxHistoryList::TkxHistoryList() : FList(std::make_unique<TStringList>()) {}

TkxHistoryList::~TkxHistoryList() {
    // A destructor cannot pass the failure on: the application reports it,
    // as its message loop reports any other.
    try {
        // FLoaded keeps a list that was never read from storage from replacing what is stored
        // there, for instance after a first Load that threw.
        if (FLoaded && !OwnerDesigning()) Save();
    } catch (...) {
        if (Application) Application->HandleException(nullptr);
    }
}

Boolean TkxHistoryList::OwnerDesigning() const {
    return Owner && Owner->GetComponentState().Contains(csDesigning);
}

void TkxHistoryList::SetEnabled(Boolean Value) {
    if (Value != FEnabled) FEnabled = Value;
}

void TkxHistoryList::SetSection(const String& Value) {
    if (Value != FSection) FSection = Value;
}

void TkxHistoryList::SetFileName(const String& Value) {
    if (Value != FFileName) FFileName = Value;
}

void TkxHistoryList::SetMaxSize(Integer Value) {
    if (Value != FMaxSize) FMaxSize = Value;
}

void TkxHistoryList::SetStorageType(TkxStorageType Value) {
    if (Value != FStorageType) FStorageType = Value;
}

TStrings* TkxHistoryList::GetList() const { return FList.get(); }

// Copies the entries and leaves FLoaded alone, so a list filled only this way is not saved by the
// destructor.
void TkxHistoryList::SetList(TStrings* Value) { FList->Assign(Value); }

String TkxHistoryList::GetFileName() const {
    if (!FFileName.empty()) return FFileName;
    if (kxInternational && !kxInternational->GetIniFileName().empty()) return kxInternational->GetIniFileName();
    // The executable's name serves ini storage only, so registry storage without a configured name
    // gets an empty result, and Load and Save then leave the storage alone.
    if (FStorageType != stIniFile || !Owner || OwnerDesigning()) return String();
    // The executable's name before its first period; a name without one is
    // taken whole, so that the file is never the bare ".ini".
    const String exe = Application->GetExeName();
    String name = kxExtractFileNameOnly(exe);
    if (name.empty()) name = ExtractFileName(exe);
    if (name.empty()) return String();
    return ResolveConfigFileName(name + u".ini");
}

void TkxHistoryList::Load(TStrings* SyncList) {
    const String fileName = GetFileName();
    if (!FSection.empty() && !fileName.empty()) {
        if (FStorageType == stRegistry) LoadFromRegistry(SyncList, FSection, HKEY_CURRENT_USER, fileName);
        else LoadFromIniFile(SyncList, FSection, fileName);
        // Reached only when the read did not throw. A section or value that does not exist yet
        // still counts as loaded, so a first run can save its entries.
        FLoaded = true;
    } else {
        SynchWithList(SyncList);
    }
}

void TkxHistoryList::Save() {
    const String fileName = GetFileName();
    if (FSection.empty() || fileName.empty()) return;
    if (FStorageType == stRegistry) SaveToRegistry(FSection, fileName, HKEY_CURRENT_USER);
    else SaveToIniFile(FSection, fileName);
}

void TkxHistoryList::SaveToStream(TStream* Stream) {
    if (FMaxSize > 0)
        while (FList->GetCount() > FMaxSize) FList->Delete(0);
    FList->SaveToStream(Stream);
}

void TkxHistoryList::LoadFromStream(TStream* Stream) { FList->LoadFromStream(Stream); }

void TkxHistoryList::SaveToRegistry(const String& Value, const String& Key, HKEY RootKey) {
    TMemoryStream stream;
    SaveToStream(&stream);
    TRegistry reg;
    reg.SetRootKey(RootKey);
    if (!reg.OpenKey(Key, true)) throw ERegistryException(Format(u"Failed to create key %s", {Key}));
    try {
        reg.WriteBinaryData(Value, stream.GetMemory(), Integer(stream.GetSize()));
    } catch (...) {
        reg.CloseKey();
        throw;
    }
    reg.CloseKey();
}

void TkxHistoryList::LoadFromRegistry(TStrings* SynchList, const String& Value, HKEY RootKey, const String& Key) {
    TRegistry reg;
    reg.SetRootKey(RootKey);
    if (!reg.OpenKey(Key, true)) throw ERegistryException(Format(u"Failed to create key %s", {Key}));
    try {
        // A missing or empty value leaves both FList and SynchList as they were.
        const Integer size = reg.ValueExists(Value) ? reg.GetDataSize(Value) : 0;
        if (size > 0) {
            std::vector<Byte> buffer(static_cast<size_t>(size));
            reg.ReadBinaryData(Value, buffer.data(), size);
            TPointerStream stream(buffer.data(), size, true);
            LoadFromStream(&stream);
            SynchWithList(SynchList);
        }
    } catch (...) {
        reg.CloseKey();
        throw;
    }
    reg.CloseKey();
}

void TkxHistoryList::SaveToIniFile(const String& Section, const String& IniFile) {
    TIniFile ini(IniFile);
    // Without the erase, keys of an earlier, longer list would stay in the section and come back
    // as entries at the next load.
    ini.EraseSection(Section);
    const Integer count = FList->GetCount();
    // With 5 entries and a MaxSize of 3, first is 2 and the keys 2, 3 and 4 are written. Unlike in
    // SaveToStream, FList itself keeps its older entries.
    const Integer first = FMaxSize > 0 ? std::max(count - FMaxSize, 0) : 0;
    for (Integer i = first; i < count; ++i) ini.WriteString(Section, IntToStr(i), FList->Get(i));
}

void TkxHistoryList::LoadFromIniFile(TStrings* SynchList, const String& Section, const String& IniFile) {
    FList->Clear();
    TIniFile ini(IniFile);
    TStringList keys;
    ini.ReadSection(Section, &keys);
    // The key names are not interpreted: the entries take the order in which ReadSection returns
    // the keys.
    for (Integer i = 0; i < keys.GetCount(); ++i) FList->Add(ini.ReadString(Section, keys.Get(i), String()));
    SynchWithList(SynchList);
}

void TkxHistoryList::SynchWithList(TStrings* Strings) {
    if (!Strings) return;
    for (Integer i = 0; i < FList->GetCount(); ++i)
        if (Strings->IndexOf(FList->Get(i)) < 0) Strings->Add(FList->Get(i));
}

// With the default MRUMaxSize of 2, a list of one entry gives 1 and a list of five gives 2.
Integer TkxHistoryList::EffectiveMRUCount() const {
    if (!FEnabled || !FMRUEnabled) return 0;
    return std::min(FMRUMaxSize, FList->GetCount());
}

} // namespace velmora

// The history of values a combo box has seen: kept in memory oldest first,
// persisted between runs in an ini file section (one key per entry, the key
// being the entry's index) or in one raw-bytes registry value of the current
// user, merged into the combo's item list, and the number of recent entries
// the combo shows on top. Storage errors are not caught here: they reach the
// caller as the platform's exceptions. The registry value is read back
// through the platform's TPointerStream over the value's bytes.
#pragma once

#include "platform/classes/persistent.h"
#include "platform/classes/typinfo.h"
#include "platform/rtl/registrystore.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/types.h"

#include <memory>

namespace velmora {

class TComponent;
class TStrings;
class TStringList;

VELMORA_ENUM(TkxStorageType, stRegistry, stIniFile);

class TkxHistoryList : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxHistoryList, TPersistent)
public:
    TkxHistoryList();
    // Saves once more when the list was loaded and the owner is not being
    // designed.
    ~TkxHistoryList() override;

    Boolean GetEnabled() const { return FEnabled; }
    void SetEnabled(Boolean Value);
    const String& GetSection() const { return FSection; }
    void SetSection(const String& Value);
    // The stored name; else the global default ini file name; else, for an
    // ini file of a running owner, the executable's name before its first
    // period with ".ini" (the whole name when it has no period). A bare
    // name resolves into the user's configuration folder.
    String GetFileName() const;
    void SetFileName(const String& Value);
    Integer GetMaxSize() const { return FMaxSize; }
    void SetMaxSize(Integer Value);
    TkxStorageType GetStorageType() const { return FStorageType; }
    void SetStorageType(TkxStorageType Value);
    Boolean GetMRUEnabled() const { return FMRUEnabled; }
    void SetMRUEnabled(Boolean Value) { FMRUEnabled = Value; }
    Integer GetMRUMaxSize() const { return FMRUMaxSize; }
    void SetMRUMaxSize(Integer Value) { FMRUMaxSize = Value; }
    Boolean GetSaveToList() const { return FSaveToList; }
    void SetSaveToList(Boolean Value) { FSaveToList = Value; }
    // The entries, oldest first.
    TStrings* GetList() const;
    void SetList(TStrings* Value);

    // Reads storage when Section and the file name are both set; otherwise
    // only adds to SyncList the entries it lacks.
    void Load(TStrings* SyncList);
    void Save();
    // With MaxSize above 0 the list first keeps only its newest entries.
    void SaveToStream(TStream* Stream);
    void LoadFromStream(TStream* Stream);
    void SaveToRegistry(const String& Value, const String& Key, HKEY RootKey);
    void LoadFromRegistry(TStrings* SynchList, const String& Value, HKEY RootKey, const String& Key);
    void SaveToIniFile(const String& Section, const String& IniFile);
    void LoadFromIniFile(TStrings* SynchList, const String& Section, const String& IniFile);
    // Adds to Strings every entry it lacks (by Strings' own IndexOf).
    void SynchWithList(TStrings* Strings);
    // 0 unless Enabled and MRUEnabled; else MRUMaxSize, at most the count.
    Integer EffectiveMRUCount() const;

    // The component that owns the history (set by the owning control).
    TComponent* Owner = nullptr;

private:
    Boolean OwnerDesigning() const;

    Boolean FEnabled = false;
    String FSection;
    String FFileName;
    Integer FMaxSize = -1;
    TkxStorageType FStorageType = stIniFile;
    Boolean FMRUEnabled = false;
    Integer FMRUMaxSize = 2;
    Boolean FSaveToList = true;
    std::unique_ptr<TStringList> FList;
    Boolean FLoaded = false;
};

} // namespace velmora

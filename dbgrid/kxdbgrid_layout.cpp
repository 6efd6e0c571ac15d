// The published grid's layout persistence: the column layout kept as one
// key per column (the field name) in an ini file, a UTF-16 ini file or a
// registry key. A value holds width, title and read-only flag (and a group
// name) joined by the attributes' delimiter. A part that itself holds the
// delimiter is written in double quotes (inner quotes doubled) so that it
// reads back whole; every other value is written as it stands.
#include "dbgrid/kxdbgrid.h"

#include "foundation/kxintl.h"
#include "foundation/kxstr.h"
#include "platform/classes/inifiles.h"
#include "platform/classes/registry.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "platform/data/dbcommon.h"
#include "platform/data/field.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/application.h"

#include <memory>
#include <vector>

namespace velmora {

namespace {

const String SFileNameRequired = u"FileName required when saving to registry";
const String SDirectoryNotExist = u"Directory does not exist";
const String SDelimiterRequired = u"Key delimiter required";
const String SDelimiterNotFound = u"Key Delimiter Not Found";

void Warn(const String& Text) { MessageDlg(Text, mtWarning, {mbOK}, 0); }

Boolean Designing(const TComponent* C) { return C && C->GetComponentState().Contains(csDesigning); }

std::vector<String> SplitTab(const String& Line) {
    std::vector<String> parts;
    size_t start = 0;
    for (;;) {
        const size_t tab = Line.find(u'\t', start);
        parts.push_back(Line.substr(start, tab == String::npos ? String::npos : tab - start));
        if (tab == String::npos) return parts;
        start = tab + 1;
    }
}

// A part as stored: quoted only when it holds the delimiter.
String StoredPart(const String& Part, const String& Delimiter) {
    if (Part.find(Delimiter) == String::npos) return Part;
    String quoted = u"\"";
    for (Char c : Part) {
        if (c == u'"') quoted += u'"';
        quoted += c;
    }
    return quoted + u'"';
}

// The parts of a stored value. A part in double quotes whose unquoted text
// holds the delimiter is one the writer quoted; anything else is literal,
// cut at each delimiter from left to right without overlapping matches.
std::vector<String> StoredParts(const String& Value, const String& Delimiter) {
    std::vector<String> parts;
    size_t pos = 0;
    for (;;) {
        if (pos < Value.size() && Value[pos] == u'"') {
            String text;
            size_t i = pos + 1;
            bool closed = false;
            while (i < Value.size()) {
                if (Value[i] == u'"') {
                    if (i + 1 < Value.size() && Value[i + 1] == u'"') {
                        text += u'"';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                text += Value[i++];
            }
            const bool atEnd = i == Value.size();
            if (closed && text.find(Delimiter) != String::npos &&
                (atEnd || Value.compare(i, Delimiter.size(), Delimiter) == 0)) {
                parts.push_back(text);
                if (atEnd) return parts;
                pos = i + Delimiter.size();
                continue;
            }
        }
        const size_t next = Value.find(Delimiter, pos);
        parts.push_back(Value.substr(pos, next == String::npos ? String::npos : next - pos));
        if (next == String::npos) return parts;
        pos = next + Delimiter.size();
    }
}

Boolean IsInteger(const String& S) {
    Integer v = 0;
    return TryStrToInt(S, v);
}

Integer IndexOfFieldLine(TStrings* List, const String& FieldName) {
    for (Integer i = 0; i < List->GetCount(); ++i)
        if (SameText(SplitTab(List->Get(i))[0], FieldName)) return i;
    return -1;
}

// The effective file name has a folder that is not there.
Boolean MissingDirectory(const String& FileName) {
    const String dir = ExtractFileDir(FileName);
    return !dir.empty() && !DirectoryExists(dir);
}

} // namespace

// ---- attributes

String TkxIniAttributes::GetFileName() const {
    if (!FFileName.empty() || !kxInternational || !kxInternational->GetConnected()) return FFileName;
    if (!kxInternational->GetIniFileName().empty()) return kxInternational->GetIniFileName();
    if (FSaveToRegistry || Designing(Owner)) return String();
    // The executable's name before its first period, in the user's
    // configuration folder rather than wherever the program was started.
    const String exe = ExtractFileName(Application->GetExeName());
    const size_t dot = exe.find(u'.');
    const String name = dot == String::npos ? exe : exe.substr(0, dot);
    if (name.empty()) return String();
    return ResolveConfigFileName(name + u".ini");
}

String TkxIniAttributes::GetSectionName() const {
    if (!FSectionName.empty()) return FSectionName;
    if (!Owner || Designing(Owner)) return String();
    return FFormName + Owner->GetName();
}

// ---- saving

void TkxDBGrid::SaveToIniFile() {
    if (Designing(this)) return;
    TkxIniAttributes* attrs = FIniAttributes.get();
    const String fileName = attrs->GetFileName();
    const String section = attrs->GetSectionName();
    const String delimiter = attrs->GetDelimiter();
    const Boolean registry = attrs->GetSaveToRegistry();
    if (registry && fileName.empty()) {
        if (!FDestroying) Warn(SFileNameRequired);
        return;
    }
    if (!registry && MissingDirectory(fileName)) {
        if (!FDestroying) Warn(SDirectoryNotExist);
        return;
    }
    if (delimiter.empty()) {
        Warn(SDelimiterRequired);
        return;
    }
    // Nothing to name the file by: the profile functions would store nothing.
    if (fileName.empty()) return;

    // Keys and values first, so that a line that cannot be stored leaves
    // the store as it was.
    std::vector<std::pair<String, String>> entries;
    TDataSet* ds = GetDataLink()->GetDataSet();
    if (GetUseTFields()) {
        for (Integer i = 0; i < GetDataLink()->GetFieldCount(); ++i) {
            TField* field = GetDataLink()->GetFields(i);
            if (!field) continue;
            TkxColumn* column = ColumnByName(field->GetFieldName());
            const Boolean readOnly = field->GetReadOnly() || GetReadOnly() || (column && column->GetReadOnly());
            entries.emplace_back(field->GetFieldName(), IntToStr(field->GetDisplayWidth()) + delimiter +
                                                            StoredPart(field->GetDisplayLabel(), delimiter) +
                                                            delimiter + (readOnly ? u"T" : u"F"));
        }
    } else {
        TStrings* selected = GetSelected();
        for (Integer i = 0; i < selected->GetCount(); ++i) {
            std::vector<String> parts = SplitTab(selected->Get(i));
            if (parts[0].empty()) continue;
            // A short line, or one without a width, is completed from its
            // field (its column would read the same line), so that what is
            // stored reads back.
            TField* field = ds ? ds->FindField(parts[0]) : nullptr;
            if (parts.size() < 3) parts.resize(3), parts[2] = field ? field->GetDisplayLabel() : parts[0];
            if (parts[1].empty()) parts[1] = IntToStr(field ? field->GetDisplayWidth() : 0);
            String value = parts[1] + delimiter + StoredPart(parts[2], delimiter) + delimiter +
                           (parts.size() < 4 ? String(u"F") : parts[3]);
            if (parts.size() == 5 && !parts[4].empty()) value += delimiter + StoredPart(parts[4], delimiter);
            entries.emplace_back(parts[0], value);
        }
    }

    try {
        std::unique_ptr<TCustomIniFile> store;
        if (registry) store = std::make_unique<TRegistryIniFile>(fileName);
        else if (attrs->GetUnicodeIniFile()) store = std::make_unique<TMemIniFile>(fileName, TEncoding::Unicode());
        else store = std::make_unique<TIniFile>(fileName);
        if (!entries.empty()) store->ReplaceSection(section, entries);
        store->UpdateFile();
    } catch (const Exception& E) {
        // A destructor cannot raise: the failure is shown instead.
        if (!FDestroying) throw;
        MessageDlg(E.Message(), mtWarning, {mbOK}, 0);
    }
}

// ---- loading

void TkxDBGrid::LoadFromIniFile() {
    if (Designing(this)) return;
    OrigSelected->Assign(GetSelected());
    TkxIniAttributes* attrs = FIniAttributes.get();
    const String fileName = attrs->GetFileName();
    const String section = attrs->GetSectionName();
    const String delimiter = attrs->GetDelimiter();
    const Boolean registry = attrs->GetSaveToRegistry();
    if (registry && fileName.empty()) {
        Warn(SFileNameRequired);
        return;
    }
    if (delimiter.empty()) {
        Warn(SDelimiterRequired);
        return;
    }
    if (!registry && MissingDirectory(fileName)) {
        Warn(SDirectoryNotExist);
        return;
    }
    if (fileName.empty()) return;

    TStringList backup;
    backup.Assign(GetSelected());
    TStringList pairs;
    {
        std::unique_ptr<TCustomIniFile> store;
        if (registry) store = std::make_unique<TRegistryIniFile>(fileName);
        else store = std::make_unique<TIniFile>(fileName);
        store->ReadSectionValues(section, &pairs);
    }
    if (pairs.GetCount() == 0) return;

    TDataSet* ds = GetDataLink()->GetDataSet();
    TStringList loaded;
    Boolean dropped = false;
    for (Integer i = 0; i < pairs.GetCount(); ++i) {
        const String key = pairs.GetNames(i);
        const String value = pairs.GetValueFromIndex(i);
        if (value.find(delimiter) == String::npos) {
            Warn(SDelimiterNotFound);
            GetSelected()->Clear();
            if (!GetUseTFields()) GetSelected()->Assign(&backup);
            return;
        }
        const std::vector<String> parts = StoredParts(value, delimiter);
        // A line the grid could not read is left out, not handed on.
        if (key.empty() || parts.size() < 3 || !IsInteger(parts[0])) {
            dropped = true;
            continue;
        }
        String line = key;
        for (const String& part : parts) line += u'\t' + part;
        loaded.Add(line);
        if (attrs->GetIgnoreTitles()) {
            String title;
            if (GetUseTFields() && ds) {
                title = ds->FieldByName(key)->GetDisplayLabel();
            } else {
                const Integer at = IndexOfFieldLine(&backup, key);
                if (at >= 0) {
                    const std::vector<String> old = SplitTab(backup.Get(at));
                    title = old.size() > 2 ? old[2] : String();
                } else if (ds) {
                    title = ds->FieldByName(key)->GetDisplayLabel();
                } else {
                    DatabaseErrorFmt(SFieldNotFound, {key});
                }
            }
            if (title.empty()) title = key;
            UpdateSelectedProp(&loaded, key, title, sptUpdateLabel, loaded.GetCount() - 1);
        }
    }
    if (dropped) Warn(SDelimiterNotFound);
    if (attrs->GetCheckNewFields()) {
        for (Integer i = 0; i < backup.GetCount(); ++i) {
            const String name = SplitTab(backup.Get(i))[0];
            if (IndexOfFieldLine(&loaded, name) < 0) loaded.Add(backup.Get(i));
        }
    }
    GetSelected()->Assign(&loaded);
    ApplySelected();
}

} // namespace velmora

/*
 * Keeps one ini file object behind Library(), whose pointer is null while no file is open. Reads
 * and writes reach it through IniPict(), which opens the file first, so callers need no set-up.
 * Closing only flushes what is open. Freeing drops the object, and the next access looks the file
 * name up again.
 */
#include "design/vldsgn.h"

#include "platform/classes/inifiles.h"
#include "platform/classes/registry.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/unitinit.h"

#include <memory>

namespace velmora {

namespace {

std::unique_ptr<TCustomIniFile>& Library() {
    static std::unique_ptr<TCustomIniFile> ini;
    return ini;
}

String LibraryFileName() {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    String name;
    if (reg.OpenKeyReadOnly(u"\\Software\\Daskette\\VelmoraSydney") && reg.ValueExists(u"Masks IniFile"))
        name = reg.ReadString(u"Masks IniFile");
    return name.empty() ? String(u"VelmoraMasks.ini") : name;
}

String DescriptionOf(const String& Section, const String& Mask) {
    TStringList lines;
    IniPict()->ReadSectionValues(Section, &lines);
    String found;
    // The loop does not stop at a match: with A=00000 followed by B=00000 it returns B.
    for (Integer i = 0; i < lines.GetCount(); ++i)
        if (lines.GetValueFromIndex(i) == Mask) found = lines.GetNames(i);
    return found;
}

} // namespace

TCustomIniFile* IniPict() {
    kxOpenPictureIni();
    return Library().get();
}

void kxOpenPictureIni() {
    if (!Library()) Library() = std::make_unique<TIniFile>(LibraryFileName());
}

void kxClosePictureIni() {
    if (Library()) Library()->UpdateFile();
}

void kxFreePictureIni() { Library().reset(); }

String kxIniGetPictureDescription(const String& Mask) { return DescriptionOf(kxPictureMasksSection, Mask); }
String kxIniGetRegexDescription(const String& Mask) { return DescriptionOf(kxRegexMasksSection, Mask); }

void kxVerifyPictureKeyValue(String& Description, String& Mask) {
    // The description becomes the ini key, which an '=' would end early: Zip=US is stored under
    // Zip US. The mask is the value, so it keeps its '='.
    for (Char& c : Description)
        if (c < 32 || c == u'=') c = u' ';
    String clean;
    for (Char c : Mask)
        if (c >= 32) clean += c;
    Mask = clean;
}

void kxSaveLibraryMask(const String& Section, String Description, String Mask) {
    kxVerifyPictureKeyValue(Description, Mask);
    IniPict()->WriteString(Section, Description, Mask);
}

// The package's unload frees the library.
VELMORA_INITIALIZATION(vldsgn, 12101) {}
VELMORA_FINALIZATION(vldsgn) { kxFreePictureIni(); }

} // namespace velmora

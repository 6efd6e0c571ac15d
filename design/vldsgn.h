// The mask library of the design package: named picture masks and named
// regular expressions in one ini file, sections "Picture Masks" and "Regex
// Masks", one Description=Mask line each. The file's name comes from the
// current user's registry ("Masks IniFile" under
// \Software\Daskette\VelmoraSydney), "VelmoraMasks.ini" when unset; it is
// opened at first use and written through at every write. Nothing at run
// time reads it.
#pragma once

#include "platform/rtl/types.h"

namespace velmora {

class TCustomIniFile;

inline constexpr Char kxPictureMasksSection[] = u"Picture Masks";
inline constexpr Char kxRegexMasksSection[] = u"Regex Masks";

// The library, opened first when it is not open.
TCustomIniFile* IniPict();
// Opens the library; nothing when it is open.
void kxOpenPictureIni();
// Flushes the library; it stays open.
void kxClosePictureIni();
// Frees the library (the package's unload); the next use opens it again.
void kxFreePictureIni();

// The description of the last line of the section whose mask is exactly
// Mask; empty when none.
String kxIniGetPictureDescription(const String& Mask);
String kxIniGetRegexDescription(const String& Mask);
// Cleans a line for writing: characters below code 32 and '=' in the
// description become blanks; characters below code 32 leave the mask.
void kxVerifyPictureKeyValue(String& Description, String& Mask);
// Writes the cleaned Description=Mask into the section, replacing a line
// with that description.
void kxSaveLibraryMask(const String& Section, String Description, String Mask);

} // namespace velmora

// Text converters: reading files of foreign formats into the rich edit and
// writing its text out in them, through the converter libraries other
// products register with the system (platform/windows/textconverters.h).
//
// TkxRtfConverterList lists the registered converters of one direction and
// builds the filter an open or save dialog needs. TkxRTFConverter loads one
// converter library, checks and initialises it, runs one conversion between
// a file and a rich edit's text, and turns a conversion code into a message.
//
// Loading a converter runs its code: that is the point of a converter. It is
// loaded only from the full path its registration names, never looked for
// elsewhere. Only one conversion runs at a time in the process: the
// callbacks reach the transfer buffer and the stream through the unit.
#pragma once

#include "platform/classes/stringlist.h"
#include "platform/rtl/object.h"
#include "platform/rtl/registrystore.h"
#include "platform/windows/textconverters.h"

#include <memory>

namespace velmora {

class TkxCustomRichEdit;

using TkxConvertCallbackOut = PFN_RTFOUT;
using TkxConvertCallbackIn = PFN_RTFIN;

// The converters registered for one direction. The five lists are parallel:
// entry i of each describes one converter, in the sorted order of
// Description.
class TkxRtfConverterList : public TObject {
    VELMORA_CLASS(TkxRtfConverterList, TObject)
public:
    // The converters under HKEY_LOCAL_MACHINE's text-converter key for the
    // direction, and FilterList built from them.
    explicit TkxRtfConverterList(Boolean import);
    ~TkxRtfConverterList() override;

    // Adds the converters under regPath + "Import" (or "Export") of regRoot,
    // each description followed by " - " + appName when appName is given,
    // and the built-in HTML entry unless a class "html" (any case) is listed.
    // FilterList is not rebuilt.
    void GetConverterList(HKEY regRoot, const String& regPath, const String& appName, Boolean import);

    std::unique_ptr<TStringList> RawDescription; // "Name" as registered
    std::unique_ptr<TStringList> libpath;        // "Path": the library's full path
    std::unique_ptr<TStringList> Description;    // sorted, duplicates accepted
    std::unique_ptr<TStringList> formatClass;    // the registry key's name
    std::unique_ptr<TStringList> Filters;        // "*.ext;*.ext"
    // "Description (Filters)|Filters", entries joined by "|".
    String FilterList;

private:
    void AddEntry(const String& Desc, const String& Raw, const String& Path, const String& Class,
                  const String& Filter);
};

// One converter library, loaded and initialised for one conversion.
class TkxRTFConverter : public TObject {
    VELMORA_CLASS(TkxRTFConverter, TObject)
public:
    // Loads the library; a failure shows its message and leaves the
    // converter unloaded (nothing raises).
    TkxRTFConverter(HWND hwnd, const String& libpath);
    ~TkxRTFConverter() override;

    void LoadLibrary(HWND hwnd, const String& libpath);
    void UnloadLibrary();

    // Converts the file to RTF and, when the converter succeeded, loads it
    // into the rich edit; a failed conversion leaves the rich edit as it
    // was. Answers the conversion code (-14 when no converter is loaded).
    FCE ForeignToRTF(TkxCustomRichEdit* richedit, const String& FilePath, const String& formatClass);
    // Writes the rich edit's text to the file through the converter;
    // answers the conversion code (-14 when the converter cannot export).
    FCE RTFToForeign(TkxCustomRichEdit* richedit, const String& FilePath, const String& formatClass);
    // True when the converter says the file is in its format.
    Boolean IsKnownFormat(const String& FilePath);
    // The converter's own text for the code, else the fixed text of the code.
    String GetErrorMessage(FCE ErrorCode);

    HMODULE FLibrary = nullptr;
    PFN_InitConverter32 InitConverter32 = nullptr;
    PFN_UninitConverter UninitConverter = nullptr;
    PFN_IsFormatCorrect32 IsFormatCorrect32 = nullptr;
    PFN_ForeignToRtf32 ForeignToRtf32 = nullptr;
    PFN_RtfToForeign32 RtfToForeign32 = nullptr;
    PFN_RegisterApp RegisterApp = nullptr;
    PFN_CchFetchLpszError CchFetchLpszError = nullptr;
    PFN_GetNames GetReadNames = nullptr;
    PFN_GetNames GetWriteNames = nullptr;
    PFN_FRegisterConverter RegisterConverter = nullptr;

private:
    void ClearEntryPoints();
};

} // namespace velmora

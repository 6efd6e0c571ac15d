// The published text-converter interface: a converter is a shared library,
// installed and registered by another product, that converts files of one
// format to RTF and back. This header is what both sides share: the types
// of its exported C functions, the callbacks a host passes to them and the
// conversion codes they answer. Converters are listed in the registry under
// HKEY_LOCAL_MACHINE, "Software\Microsoft\Shared Tools\Text Converters",
// then "Import" or "Export", one key per format class holding the string
// values "Name", "Path" (the library's full path) and "Extensions" (the
// file extensions, separated by spaces).
//
// Strings cross as global memory blocks (globalmem.h) holding zero-
// terminated text in the system's ANSI code page; RTF crosses in pieces
// through one transfer buffer that the host allocates and the callbacks
// fill or empty. The host's module name is UTF-16.
#pragma once

#include "platform/rtl/handles.h"
#include "platform/rtl/registrystore.h"
#include "platform/windows/globalmem.h"

#include <cstdint>

namespace velmora {

// A conversion code: 0 success, negative a failure (the codes below, or
// any other a converter chooses).
using FCE = std::int16_t;

inline constexpr FCE fceNoErr = 0;
inline constexpr FCE fceOpenInFileErr = -1;
inline constexpr FCE fceReadErr = -2;
inline constexpr FCE fceWriteErr = -4;
inline constexpr FCE fceInvalidFile = -5;
inline constexpr FCE fceNoMemory = -8;
inline constexpr FCE fceOpenOutFileErr = -12;
inline constexpr FCE fceUserCancel = -13;
inline constexpr FCE fceWrongFileType = -14;

// The size of the transfer buffer a host hands to a conversion.
inline constexpr std::size_t TextConverterBufferSize = 16384;

extern "C" {

// Import: the converter has put cchBuff bytes of RTF at the start of the
// transfer buffer, nPercent of the file being done; answer 0 to go on, or a
// code to stop the conversion with.
using PFN_RTFOUT = std::int32_t (*)(std::int32_t cchBuff, std::int32_t nPercent);
// Export: fill the transfer buffer with the next RTF bytes and answer their
// count (0 at the end of the text) or a negative code.
using PFN_RTFIN = std::int32_t (*)(std::int32_t rgfOptions, std::int32_t p2);

// The exported functions, by their exported names.
// "InitConverter32": 0 refuses (the converter cannot work).
using PFN_InitConverter32 = std::int32_t (*)(HWND hwnd, const char16_t* szModule);
// "UninitConverter"
using PFN_UninitConverter = void (*)();
// "IsFormatCorrect32": 1 when the file is in the converter's format.
using PFN_IsFormatCorrect32 = FCE (*)(HGLOBAL ghszFile, HGLOBAL ghszClass);
// "ForeignToRtf32"
using PFN_ForeignToRtf32 = FCE (*)(HGLOBAL hFile, void* pStorage, HGLOBAL hBuffer, HGLOBAL hClass, HGLOBAL hSubset,
                                   PFN_RTFOUT OutFunction);
// "RtfToForeign32"
using PFN_RtfToForeign32 = FCE (*)(HGLOBAL hFile, void* pStorage, HGLOBAL hBuffer, HGLOBAL hClass,
                                   PFN_RTFIN InFunction);
// "RegisterApp"
using PFN_RegisterApp = HGLOBAL (*)(std::int32_t lFlags, void* lpFuture);
// "CchFetchLpszError": the text of a code in lpszError (cb bytes), answering
// its length; 0 when the converter has no text for it.
using PFN_CchFetchLpszError = std::int32_t (*)(std::int32_t fce, char* lpszError, std::int32_t cb);
// "GetReadNames", "GetWriteNames"
using PFN_GetNames = void (*)(HGLOBAL haszClass, HGLOBAL haszDescrip, HGLOBAL haszExt);
// "FRegisterConverter"
using PFN_FRegisterConverter = std::int32_t (*)(HKEY hkeyRoot);

} // extern "C"

} // namespace velmora

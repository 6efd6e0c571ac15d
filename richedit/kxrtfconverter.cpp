// The registered converters and one conversion through a converter library.
#include "richedit/kxrtfconverter.h"

#include "foundation/kxstr.h"
#include "platform/classes/registry.h"
#include "platform/controls/dialogs.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/modules.h"
#include "platform/rtl/streams.h"
#include "platform/windows/application.h"
#include "richedit/kxriched.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace velmora {

namespace {

constexpr Char ConvertersKey[] = u"\\Software\\Microsoft\\Shared Tools\\Text Converters\\";

// What the registry gives, as the converters' ANSI world sees it.
String ThroughAnsi(const String& S) {
    TEncoding* ansi = TEncoding::ANSI();
    return ansi->GetString(ansi->GetBytes(S));
}

// "doc dot" -> "*.doc;*.dot"; the list ends at the first empty piece.
String WildcardsOf(const String& Extensions) {
    String list;
    Integer pos = 1;
    for (;;) {
        String piece = strGetToken(Extensions, u" ", pos);
        if (piece.empty()) break;
        if (!list.empty()) list += u';';
        list += u"*." + piece;
    }
    return list;
}

// ---- the conversion in progress, as the callbacks reach it

HGLOBAL gTransferBuffer = 0;
TMemoryStream* gConversionStream = nullptr;

// Sets the unit's transfer buffer and stream for one conversion, and clears
// them however it ends.
class TConversionScope {
public:
    TConversionScope(HGLOBAL Buffer, TMemoryStream* Stream) {
        gTransferBuffer = Buffer;
        gConversionStream = Stream;
    }
    ~TConversionScope() {
        gTransferBuffer = 0;
        gConversionStream = nullptr;
    }
    TConversionScope(const TConversionScope&) = delete;
    TConversionScope& operator=(const TConversionScope&) = delete;
};

// Global blocks the conversion allocated, freed when it ends.
class TBlocks {
public:
    ~TBlocks() {
        for (HGLOBAL h : FBlocks)
            if (h) GlobalFree(h);
    }
    HGLOBAL Add(HGLOBAL h) {
        FBlocks.push_back(h);
        return h;
    }
    Boolean AllMade() const { return std::find(FBlocks.begin(), FBlocks.end(), HGLOBAL(0)) == FBlocks.end(); }

private:
    std::vector<HGLOBAL> FBlocks;
};

// A string for the converter: its ANSI bytes and a terminating zero, in a
// block of exactly that size. 0 when the block cannot be had.
HGLOBAL TextHandle(const String& S) {
    TBytes bytes = TEncoding::ANSI()->GetBytes(S);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    if (!h) return 0;
    Byte* p = static_cast<Byte*>(GlobalLock(h));
    if (!p) {
        GlobalFree(h);
        return 0;
    }
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    p[bytes.size()] = 0;
    GlobalUnlock(h);
    return h;
}

HGLOBAL TransferBuffer() {
    return GlobalAlloc(GHND, TextConverterBufferSize);
}

// The converter delivered cchBuff bytes of RTF in the transfer buffer.
std::int32_t RtfOut(std::int32_t cchBuff, std::int32_t /*nPercent*/) {
    if (!gTransferBuffer || !gConversionStream) return fceNoMemory;
    // A piece larger than the buffer (or negative) would read memory that is
    // not the converter's output.
    if (cchBuff < 0 || std::size_t(cchBuff) > GlobalSize(gTransferBuffer)) return fceInvalidFile;
    void* p = GlobalLock(gTransferBuffer);
    if (!p) return fceNoMemory;
    std::int32_t result = 0;
    try {
        gConversionStream->WriteBuffer(p, cchBuff);
    } catch (...) {
        result = fceNoMemory;
    }
    GlobalUnlock(gTransferBuffer);
    return result;
}

// The converter asks for the next piece of RTF: up to a buffer's worth, 0 at
// the end.
std::int32_t RtfIn(std::int32_t /*rgfOptions*/, std::int32_t /*p2*/) {
    if (!gTransferBuffer || !gConversionStream) return fceNoMemory;
    void* p = GlobalLock(gTransferBuffer);
    if (!p) return fceNoMemory;
    std::int32_t result;
    try {
        const Integer size = Integer(std::min(GlobalSize(gTransferBuffer), TextConverterBufferSize));
        result = gConversionStream->Read(p, size);
    } catch (...) {
        result = fceWriteErr;
    }
    GlobalUnlock(gTransferBuffer);
    return result;
}

template <class T>
void Resolve(HMODULE Module, T& Field, const char16_t* Name) {
    Field = reinterpret_cast<T>(GetProcAddress(Module, Name));
}

} // namespace

// ---- TkxRtfConverterList

TkxRtfConverterList::TkxRtfConverterList(Boolean import)
    : RawDescription(std::make_unique<TStringList>()),
      libpath(std::make_unique<TStringList>()),
      Description(std::make_unique<TStringList>()),
      formatClass(std::make_unique<TStringList>()),
      Filters(std::make_unique<TStringList>()) {
    Description->SetSorted(true);
    Description->SetDuplicates(dupAccept);
    GetConverterList(HKEY_LOCAL_MACHINE, ConvertersKey, String(), import);
    for (Integer i = 0; i < Description->GetCount(); ++i) {
        if (i > 0) FilterList += u'|';
        FilterList += Description->Get(i) + u" (" + Filters->Get(i) + u")|" + Filters->Get(i);
    }
}

TkxRtfConverterList::~TkxRtfConverterList() = default;

void TkxRtfConverterList::AddEntry(const String& Desc, const String& Raw, const String& Path, const String& Class,
                                   const String& Filter) {
    const Integer i = Description->Add(Desc);
    RawDescription->Insert(i, Raw);
    libpath->Insert(i, Path);
    formatClass->Insert(i, Class);
    Filters->Insert(i, Filter);
}

void TkxRtfConverterList::GetConverterList(HKEY regRoot, const String& regPath, const String& appName,
                                           Boolean import) {
    const String keyPath = regPath + (import ? u"Import" : u"Export");
    TStringList names;
    {
        TRegistry reg(KEY_READ);
        reg.SetRootKey(regRoot);
        if (reg.OpenKeyReadOnly(keyPath)) {
            reg.GetKeyNames(&names);
            reg.CloseKey();
        }
    }
    for (Integer k = 0; k < names.GetCount(); ++k) {
        const String className = names.Get(k);
        String name, path, extensions;
        {
            TRegistry reg(KEY_READ);
            reg.SetRootKey(regRoot);
            if (!reg.OpenKeyReadOnly(keyPath + u"\\" + className)) continue;
            name = ThroughAnsi(reg.ReadString(u"Name"));
            path = ThroughAnsi(reg.ReadString(u"Path"));
            extensions = ThroughAnsi(reg.ReadString(u"Extensions"));
            reg.CloseKey();
        }
        if (name.empty() || path.empty()) continue;
        const String desc = appName.empty() ? name : name + u" - " + appName;
        AddEntry(desc, name, path, ThroughAnsi(className), WildcardsOf(extensions));
    }
    for (Integer i = 0; i < formatClass->GetCount(); ++i)
        if (LowerCase(formatClass->Get(i)) == u"html") return;
    AddEntry(u"HTML Document", u"HTML Document", u"c:\\windows\\system32\\html.iec", u"html",
             u"*.html;*.htm;*.htx");
}

// ---- TkxRTFConverter

TkxRTFConverter::TkxRTFConverter(HWND hwnd, const String& libpath) {
    ClearEntryPoints();
    LoadLibrary(hwnd, libpath);
}

TkxRTFConverter::~TkxRTFConverter() {
    UnloadLibrary();
}

void TkxRTFConverter::ClearEntryPoints() {
    FLibrary = nullptr;
    InitConverter32 = nullptr;
    UninitConverter = nullptr;
    IsFormatCorrect32 = nullptr;
    ForeignToRtf32 = nullptr;
    RtfToForeign32 = nullptr;
    RegisterApp = nullptr;
    CchFetchLpszError = nullptr;
    GetReadNames = nullptr;
    GetWriteNames = nullptr;
    RegisterConverter = nullptr;
}

void TkxRTFConverter::LoadLibrary(HWND hwnd, const String& libpath) {
    // Only the full path the registration names is loaded (the loader
    // refuses anything else); the library's code runs from here on.
    HMODULE module = velmora::LoadLibrary(libpath);
    if (!module) {
        ShowMessage(u"Unable to load library " + libpath);
        return;
    }
    FLibrary = module;
    Resolve(module, InitConverter32, u"InitConverter32");
    Resolve(module, UninitConverter, u"UninitConverter");
    Resolve(module, IsFormatCorrect32, u"IsFormatCorrect32");
    Resolve(module, ForeignToRtf32, u"ForeignToRtf32");
    Resolve(module, RtfToForeign32, u"RtfToForeign32");
    Resolve(module, RegisterApp, u"RegisterApp");
    Resolve(module, CchFetchLpszError, u"CchFetchLpszError");
    Resolve(module, GetReadNames, u"GetReadNames");
    Resolve(module, GetWriteNames, u"GetWriteNames");
    Resolve(module, RegisterConverter, u"FRegisterConverter");
    if (!InitConverter32 || !IsFormatCorrect32 || !ForeignToRtf32) {
        UnloadLibrary();
        ShowMessage(u"Unable to initialize library (required entry points missing)");
        return;
    }
    const String module_name = Application ? Application->GetExeName() : String();
    if (InitConverter32(hwnd, module_name.c_str()) == 0) {
        UnloadLibrary();
        ShowMessage(u"Unable to initialize library (initialization failed)");
    }
}

void TkxRTFConverter::UnloadLibrary() {
    if (FLibrary && UninitConverter) UninitConverter();
    if (FLibrary) FreeLibrary(FLibrary);
    ClearEntryPoints();
}

FCE TkxRTFConverter::ForeignToRTF(TkxCustomRichEdit* richedit, const String& FilePath, const String& formatClass) {
    // A converter that failed to load or initialise has nothing to call.
    if (!FLibrary || !ForeignToRtf32) return fceWrongFileType;
    std::unique_ptr<TMemoryStream> stream(new (std::nothrow) TMemoryStream());
    if (!stream) return fceNoMemory;
    FCE code;
    {
        TBlocks blocks;
        HGLOBAL file = blocks.Add(TextHandle(FilePath));
        HGLOBAL cls = blocks.Add(TextHandle(formatClass));
        HGLOBAL subset = blocks.Add(TextHandle(String()));
        HGLOBAL buffer = blocks.Add(TransferBuffer());
        if (!blocks.AllMade()) return fceNoMemory;
        TConversionScope scope(buffer, stream.get());
        code = ForeignToRtf32(file, nullptr, buffer, cls, subset, RtfOut);
    }
    // The converter wrote into a scratch stream: the rich edit takes it only
    // when the conversion succeeded, so a failure leaves its text as it was.
    if (code == fceNoErr) {
        stream->SetPosition(0);
        richedit->GetLines()->LoadFromStream(stream.get());
    }
    return code;
}

FCE TkxRTFConverter::RTFToForeign(TkxCustomRichEdit* richedit, const String& FilePath, const String& formatClass) {
    if (!RtfToForeign32) return fceWrongFileType;
    std::unique_ptr<TMemoryStream> stream(new (std::nothrow) TMemoryStream());
    if (!stream) return fceNoMemory;
    try {
        richedit->GetLines()->SaveToStream(stream.get());
    } catch (...) {
        return fceNoMemory;
    }
    stream->SetPosition(0);
    TBlocks blocks;
    HGLOBAL file = blocks.Add(TextHandle(FilePath));
    HGLOBAL cls = blocks.Add(TextHandle(formatClass));
    HGLOBAL buffer = blocks.Add(TransferBuffer());
    if (!blocks.AllMade()) return fceNoMemory;
    TConversionScope scope(buffer, stream.get());
    return RtfToForeign32(file, nullptr, buffer, cls, RtfIn);
}

Boolean TkxRTFConverter::IsKnownFormat(const String& FilePath) {
    if (!FLibrary || !IsFormatCorrect32) return false;
    TBlocks blocks;
    HGLOBAL file = blocks.Add(TextHandle(FilePath));
    HGLOBAL cls = blocks.Add(TextHandle(String()));
    if (!blocks.AllMade()) return false;
    return IsFormatCorrect32(file, cls) == 1;
}

String TkxRTFConverter::GetErrorMessage(FCE ErrorCode) {
    if (CchFetchLpszError) {
        char text[256] = {};
        if (CchFetchLpszError(ErrorCode, text, Integer(sizeof text)) != 0) {
            text[sizeof text - 1] = 0;
            const std::size_t length = std::strlen(text);
            if (length > 0)
                return TEncoding::ANSI()->GetString(reinterpret_cast<const Byte*>(text), length);
        }
        // A converter with no text for the code says what one without texts
        // would: the user never sees an empty message.
    }
    switch (ErrorCode) {
    case fceOpenInFileErr: return u"Could not open input file";
    case fceReadErr: return u"Error during read";
    case fceWriteErr: return u"Error during write";
    case fceInvalidFile: return u"Invalid data in conversion file";
    case fceNoMemory: return u"Out of memory";
    case fceOpenOutFileErr: return u"Could not open output file";
    case fceUserCancel: return u"Conversion cancelled by user";
    case fceWrongFileType: return u"Wrong file type for this converter";
    default: return u"Error importing or exporting";
    }
}

} // namespace velmora

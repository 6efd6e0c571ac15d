/*
 * Owns one graphic of a kind chosen at run time and replaces it as a whole. Loading picks a class
 * by file extension, by leading bytes or by a stored class name, fills a fresh object and only
 * then passes it to Take, the one place that changes FGraphic. A load that raises therefore leaves
 * the old graphic in place. Changes inside the held graphic come back through its OnChange and go
 * out as the picture's own.
 */
#include "platform/graphics/picture.h"

#include "platform/classes/filer.h"
#include "platform/graphics/rasterimage.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"

namespace velmora {

namespace {

using TMake = std::unique_ptr<TGraphic> (*)();

template <class G>
std::unique_ptr<TGraphic> Make() {
    return std::make_unique<G>();
}

struct TFormat {
    const Char* Extension;
    TMake Create;
};

// LoadFromFile lowers the extension before comparing exactly, so entries must be lower case and
// without the dot.
constexpr TFormat Formats[] = {
    {u"bmp", &Make<TBitmap>},     {u"dib", &Make<TBitmap>},     {u"png", &Make<TPngImage>},
    {u"jpg", &Make<TJPEGImage>},  {u"jpeg", &Make<TJPEGImage>}, {u"jpe", &Make<TJPEGImage>},
    {u"jfif", &Make<TJPEGImage>}, {u"ico", &Make<TIcon>},
};

struct TNamedClass {
    const Char* Name;
    TMake Create;
};

// These names are matched against the ones stored in form files, so changing one makes data saved
// under it unreadable.
constexpr TNamedClass Classes[] = {
    {u"TBitmap", &Make<TBitmap>},
    {u"TPngImage", &Make<TPngImage>},
    {u"TJPEGImage", &Make<TJPEGImage>},
    {u"TIcon", &Make<TIcon>},
};

// A dot before the last separator belongs to a folder: "a.b/file" gives an empty string,
// "x.tar.PNG" gives "PNG".
String ExtensionOf(const String& fileName) {
    std::size_t dot = fileName.rfind(u'.');
    std::size_t slash = fileName.find_last_of(u"/\\");
    if (dot == String::npos || (slash != String::npos && dot < slash)) return {};
    return fileName.substr(dot + 1);
}

String Substitute1(const String& fmt, const String& a) {
    String out = fmt;
    auto p = out.find(u"%s");
    if (p != String::npos) out.replace(p, 2, a);
    return out;
}

// The graphic a stream's first bytes announce.
std::unique_ptr<TGraphic> ForSignature(const TBytes& data) {
    switch (DetectImageFormat(data.data(), data.size())) {
    case ifBMP: return std::make_unique<TBitmap>();
    case ifPNG: return std::make_unique<TPngImage>();
    case ifJPEG: return std::make_unique<TJPEGImage>();
    default: break;
    }
    // An icon file starts with a zero word and then type 1, low byte first; a cursor has type 2
    // and is refused.
    if (data.size() >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0)
        return std::make_unique<TIcon>();
    throw EInvalidGraphic(SUnknownImageFormat);
}

} // namespace

TPicture::TPicture() = default;

TPicture::~TPicture() = default;

void TPicture::Changed(TObject*) {
    if (OnChange) OnChange(this);
}

// The previous graphic is destroyed here, so pointers got earlier from GetGraphic, GetBitmap or
// GetIcon dangle afterwards. OnChange fires once, also when the picture is emptied.
void TPicture::Take(std::unique_ptr<TGraphic> graphic) {
    FGraphic = std::move(graphic);
    if (FGraphic) FGraphic->OnChange = [this](TObject* s) { Changed(s); };
    Changed(this);
}

void TPicture::SetGraphic(TGraphic* Value) {
    // Also covers null on an empty picture; neither case notifies.
    if (Value == FGraphic.get()) return;
    if (!Value) {
        Take(nullptr);
        return;
    }
    // The copy is made from Value's run-time class, so a PNG stays a PNG instead of becoming some
    // common kind.
    TObject* made = Value->ClassType()->CreateDefault ? Value->ClassType()->CreateDefault() : nullptr;
    auto* copy = dynamic_cast<TGraphic*>(made);
    if (!copy) {
        delete made;
        throw EInvalidGraphic(SUnknownImageFormat);
    }
    std::unique_ptr<TGraphic> owned(copy);
    // Copying before Take means that a failing Assign frees only the copy, and that the filling
    // itself doesn't reach the picture's OnChange.
    owned->Assign(Value);
    Take(std::move(owned));
}

void TPicture::Assign(TPersistent* Source) {
    if (!Source) {
        SetGraphic(nullptr);
        return;
    }
    if (auto* p = dynamic_cast<TPicture*>(Source)) {
        if (p != this) SetGraphic(p->FGraphic.get());
        return;
    }
    if (auto* g = dynamic_cast<TGraphic*>(Source)) {
        SetGraphic(g);
        return;
    }
    TPersistent::Assign(Source);
}

void TPicture::AssignTo(TPersistent* Dest) {
    if (FGraphic && dynamic_cast<TGraphic*>(Dest)) {
        Dest->Assign(FGraphic.get());
        return;
    }
    TPersistent::AssignTo(Dest);
}

TBitmap* TPicture::GetBitmap() {
    // The cast gives null for an empty picture too, so merely asking for the bitmap can discard
    // the graphic and fire OnChange.
    if (!dynamic_cast<TBitmap*>(FGraphic.get())) Take(std::make_unique<TBitmap>());
    return static_cast<TBitmap*>(FGraphic.get());
}

TIcon* TPicture::GetIcon() {
    if (!dynamic_cast<TIcon*>(FGraphic.get())) Take(std::make_unique<TIcon>());
    return static_cast<TIcon*>(FGraphic.get());
}

void TPicture::LoadFromFile(const String& FileName) {
    String ext = LowerCase(ExtensionOf(FileName));
    for (const TFormat& f : Formats)
        if (ext == f.Extension) {
            std::unique_ptr<TGraphic> g = f.Create();
            g->LoadFromFile(FileName);
            Take(std::move(g));
            return;
        }
    throw EInvalidGraphic(Substitute1(SUnknownExtension, ext));
}

void TPicture::SaveToFile(const String& FileName) {
    // An empty picture writes nothing, and the name's extension is not consulted here.
    if (FGraphic) FGraphic->SaveToFile(FileName);
}

void TPicture::LoadFromStream(TStream* Stream) {
    TBytes data = ReadRestOfStream(Stream);
    // The kind must be found before the next line moves the bytes away.
    std::unique_ptr<TGraphic> g = ForSignature(data);
    TBytesStream bytes(std::move(data));
    g->LoadFromStream(&bytes);
    Take(std::move(g));
}

void TPicture::SaveToStream(TStream* Stream) {
    if (FGraphic) FGraphic->SaveToStream(Stream);
}

void TPicture::DefineProperties(TFiler* Filer) {
    auto read = [this](TStream* s) {
        // The layout is a length byte, that many name characters, then the graphic's data: "TIcon"
        // is stored as 5 and five letters. Length 0 empties the picture.
        Byte len = 0;
        s->ReadBufferData(len);
        std::string name(len, '\0');
        if (len) s->ReadBuffer(name.data(), len);
        if (name.empty()) {
            Take(nullptr);
            return;
        }
        String cls(name.begin(), name.end());
        for (const TNamedClass& c : Classes)
            if (SameText(cls, c.Name)) {
                std::unique_ptr<TGraphic> g = c.Create();
                g->ReadData(s);
                Take(std::move(g));
                return;
            }
        throw EInvalidGraphic(SUnknownImageFormat);
    };
    auto write = [this](TStream* s) {
        std::string name;
        if (FGraphic) {
            String cls = FGraphic->ClassName();
            name.assign(cls.begin(), cls.end());
        }
        Byte len = Byte(name.size());
        s->WriteBufferData(len);
        if (len) s->WriteBuffer(name.data(), len);
        if (FGraphic) FGraphic->WriteData(s);
    };
    // The last argument says whether there is anything to store: a missing or empty graphic has no
    // data worth writing.
    Filer->DefineBinaryProperty(u"Data", read, write, FGraphic && !FGraphic->GetEmpty());
}

} // namespace velmora

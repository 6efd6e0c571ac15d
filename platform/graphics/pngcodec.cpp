#include "platform/graphics/pngcodec.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>

namespace velmora {

// libpng reports errors by calling our error function, which longjmps back
// to the setjmp in the Decode/Encode functions below. Those functions hold
// no C++ objects with destructors: everything that must survive (or be
// freed after) an error lives in the caller's frame, which then raises.

namespace {

[[noreturn]] void Invalid() { throw EInvalidGraphic(SInvalidGraphicImage); }

void OnError(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
void OnWarning(png_structp, png_const_charp) {}

struct TMemoryInput {
    const Byte* Data;
    std::size_t Size;
    std::size_t Pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* in = static_cast<TMemoryInput*>(png_get_io_ptr(png));
    if (count > in->Size - in->Pos) png_error(png, "truncated");
    std::memcpy(out, in->Data + in->Pos, count);
    in->Pos += count;
}

// What the decoder fills; owned by the caller.
struct TPngTarget {
    std::vector<Byte> Rgba; // 4 bytes a pixel, R G B A
    std::vector<png_bytep> Rows;
    png_uint_32 Width = 0, Height = 0;
    std::vector<std::uint32_t> Palette;
    int BitDepth = 0;
    bool Alpha = false;

    bool Allocate(png_uint_32 w, png_uint_32 h) {
        if (w == 0 || h == 0 || !ImageSizeAllowed(w, h)) return false;
        Width = w;
        Height = h;
        Rgba.resize(std::size_t(w) * h * 4);
        Rows.resize(h);
        for (png_uint_32 y = 0; y < h; ++y) Rows[y] = &Rgba[std::size_t(y) * w * 4];
        return true;
    }
};

bool Decode(png_structp png, png_infop info, TPngTarget& t) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    int channels = png_get_channels(png, info);
    t.BitDepth = colorType == PNG_COLOR_TYPE_PALETTE ? depth : depth * channels;
    t.Alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) && entries)
            for (int i = 0; i < count; ++i)
                t.Palette.push_back(0xFF000000u | std::uint32_t(entries[i].red) << 16 | std::uint32_t(entries[i].green) << 8 |
                                    entries[i].blue);
    }
    // Everything to 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(png_get_image_width(png, info)) * 4) return false;
    if (!t.Allocate(png_get_image_width(png, info), png_get_image_height(png, info))) return false;
    png_read_image(png, t.Rows.data());
    png_read_end(png, nullptr);
    return true;
}

struct TReadStructs {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    ~TReadStructs() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }
};

} // namespace

TRasterImage ReadPng(const Byte* data, std::size_t size) {
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) Invalid();
    TReadStructs s;
    s.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!s.Png) throw EOutOfMemory(SOutOfResources);
    s.Info = png_create_info_struct(s.Png);
    if (!s.Info) throw EOutOfMemory(SOutOfResources);
    TMemoryInput input{data, size, 0};
    png_set_read_fn(s.Png, &input, ReadFromMemory);
    png_set_user_limits(s.Png, png_uint_32(MaxImageDimension), png_uint_32(MaxImageDimension));
    TPngTarget t;
    if (!Decode(s.Png, s.Info, t)) Invalid();

    TRasterImage img(Integer(t.Width), Integer(t.Height));
    img.BitDepth = t.BitDepth;
    img.Palette = std::move(t.Palette);
    bool anyAlpha = false;
    for (std::size_t i = 0; i < img.Pixels.size(); ++i) {
        const Byte* p = &t.Rgba[i * 4];
        img.Pixels[i] = std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        anyAlpha = anyAlpha || p[3] != 0xFF;
    }
    img.HasAlpha = t.Alpha && anyAlpha;
    return img;
}

// ---------------------------------------------------------------- writing

namespace {

struct TMemoryOutput {
    TBytes Bytes;
    bool Failed = false;
};

void WriteToMemory(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<TMemoryOutput*>(png_get_io_ptr(png));
    try {
        out->Bytes.insert(out->Bytes.end(), data, data + count);
    } catch (...) { // no exception may cross libpng's frames
        out->Failed = true;
        png_error(png, "out of memory");
    }
}
void FlushMemory(png_structp) {}

// One row of 0xAARRGGBB pixels as the file's R G B (A) bytes; `out` holds
// one byte more than the row.
void PackRow(const std::uint32_t* px, Integer width, bool alpha, Byte* out) {
    if (alpha) {
        for (Integer x = 0; x < width; ++x, out += 4) {
            out[0] = Byte(px[x] >> 16);
            out[1] = Byte(px[x] >> 8);
            out[2] = Byte(px[x]);
            out[3] = Byte(px[x] >> 24);
        }
        return;
    }
    if constexpr (std::endian::native == std::endian::little) {
        // One 4-byte store a pixel (R G B and a byte the next pixel
        // overwrites) rather than three: `out` has a byte to spare.
        for (Integer x = 0; x < width; ++x, out += 3) {
            const std::uint32_t rgb = __builtin_bswap32(px[x]) >> 8; // 0x00BBGGRR: R G B in memory
            std::memcpy(out, &rgb, 4);
        }
        return;
    }
    for (Integer x = 0; x < width; ++x, out += 3) {
        out[0] = Byte(px[x] >> 16);
        out[1] = Byte(px[x] >> 8);
        out[2] = Byte(px[x]);
    }
}

// The rows are packed one at a time into `row` (the caller's, a row and a
// byte long): no copy of the whole image is made.
bool Encode(png_structp png, png_infop info, const TPixelView& view, bool alpha, Byte* row, TPngEffort effort) {
    if (setjmp(png_jmpbuf(png))) return false;
    if (effort == peFastest) {
        // No filter and a fast level: trying every filter per row and the
        // default level cost most of a snapshot's time, and on screens of
        // flat colours the unfiltered rows deflate both faster and smaller
        // than filtered ones. On such screens level 2 with a smaller hash
        // table (memory level 6) is both faster than level 1 at the
        // default table and a few per cent smaller: its longer matches
        // skip more of the input.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, 2);
        png_set_compression_mem_level(png, 6);
    }
    png_set_IHDR(png, info, png_uint_32(view.Width), png_uint_32(view.Height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (Integer y = 0; y < view.Height; ++y) {
        PackRow(view.Row(y), view.Width, alpha, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

struct TWriteStructs {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    ~TWriteStructs() { png_destroy_write_struct(&Png, Info ? &Info : nullptr); }
};

TBytes WriteRows(const TPixelView& view, bool alpha, TPngEffort effort) {
    std::vector<Byte> row(std::size_t(view.Width) * (alpha ? 4 : 3) + 1); // PackRow's spare byte
    TWriteStructs s;
    s.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!s.Png) throw EOutOfMemory(SOutOfResources);
    s.Info = png_create_info_struct(s.Png);
    if (!s.Info) throw EOutOfMemory(SOutOfResources);
    TMemoryOutput out;
    png_set_write_fn(s.Png, &out, WriteToMemory, FlushMemory);
    if (!Encode(s.Png, s.Info, view, alpha, row.data(), effort)) {
        if (out.Failed) throw EOutOfMemory(SOutOfResources);
        throw EInvalidGraphicOperation(SInvalidGraphicImage);
    }
    return std::move(out.Bytes);
}

} // namespace

TBytes WritePng(const TRasterImage& image, TPngEffort Effort) {
    if (image.IsEmpty() || image.Pixels.size() != std::size_t(image.Width) * std::size_t(image.Height))
        throw EInvalidGraphicOperation(SInvalidImageSize);
    bool alpha = false;
    for (std::uint32_t px : image.Pixels) alpha = alpha || (px >> 24) != 0xFF;
    // The rows are only read.
    const TPixelView view{const_cast<std::uint32_t*>(image.Pixels.data()), image.Width, image.Height, image.Width * 4};
    return WriteRows(view, alpha, Effort);
}

TBytes WriteOpaquePng(const TPixelView& view) {
    if (!view.Data || view.Width <= 0 || view.Height <= 0 || !ImageSizeAllowed(view.Width, view.Height))
        throw EInvalidGraphicOperation(SInvalidImageSize);
    return WriteRows(view, false, peFastest);
}

} // namespace velmora

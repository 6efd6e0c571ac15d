#include "platform/graphics/jpegcodec.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <jerror.h>
#include <jpeglib.h>

namespace velmora {

// libjpeg's fatal errors call error_exit, which would end the program; ours
// longjmps back to Decode, which holds no C++ objects with destructors: the
// decompressor and the buffers belong to ReadJpeg's frame, which destroys
// them and raises. A file that ends early or whose scan data is damaged is
// an error too (libjpeg would only warn and fill the rest with grey).

namespace {

struct TErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
};

[[noreturn]] void OnErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<TErrorManager*>(cinfo->err)->Jump, 1); }

// The warnings that mean the scan data is cut short or damaged: libjpeg
// would carry on and fill what it could not decode with grey.
void OnEmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF: case JWRN_HIT_MARKER: case JWRN_HUFF_BAD_CODE: case JWRN_MUST_RESYNC:
    case JWRN_EXTRANEOUS_DATA: case JWRN_BOGUS_PROGRESSION: case JWRN_NOT_SEQUENTIAL:
        OnErrorExit(cinfo);
    default:
        break;
    }
}

void OnOutputMessage(j_common_ptr) {}

struct TJpegTarget {
    std::vector<std::uint32_t> Pixels;
    std::vector<JSAMPLE> Line;
    JDIMENSION Width = 0, Height = 0;
    int Components = 0;
    bool Cmyk = false, AdobeInverted = false;

    bool Allocate(JDIMENSION w, JDIMENSION h, int components) {
        if (w == 0 || h == 0 || !ImageSizeAllowed(w, h) || components < 1 || components > 4) return false;
        Width = w;
        Height = h;
        Components = components;
        // Rows are added as they decode: a header is no promise of the data,
        // and a short file must not cost the whole image first.
        Pixels.reserve(std::size_t(w) * h);
        Line.resize(std::size_t(w) * std::size_t(components));
        return true;
    }

    void StoreLine() {
        Pixels.resize(Pixels.size() + Width);
        std::uint32_t* out = &Pixels[Pixels.size() - Width];
        const JSAMPLE* in = Line.data();
        for (JDIMENSION x = 0; x < Width; ++x, in += Components) {
            std::uint32_t r, g, b;
            if (Cmyk) {
                // Adobe writes CMYK inverted (255 = no ink).
                std::uint32_t c = in[0], m = in[1], yl = in[2], k = in[3];
                if (!AdobeInverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yl = 255 - yl;
                    k = 255 - k;
                }
                r = c * k / 255;
                g = m * k / 255;
                b = yl * k / 255;
            } else if (Components == 1) {
                r = g = b = in[0];
            } else {
                r = in[0];
                g = in[1];
                b = in[2];
            }
            out[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
};

bool Decode(jpeg_decompress_struct* cinfo, TErrorManager* err, const Byte* data, std::size_t size, TJpegTarget& t) {
    if (setjmp(err->Jump)) return false;
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(cinfo, TRUE);
    // Before the decompressor sets up its buffers for the whole image.
    if (!ImageSizeAllowed(cinfo->image_width, cinfo->image_height)) return false;
    t.Cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    t.AdobeInverted = cinfo->saw_Adobe_marker;
    cinfo->out_color_space = t.Cmyk ? JCS_CMYK : cinfo->jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(cinfo);
    if (!t.Allocate(cinfo->output_width, cinfo->output_height, cinfo->output_components)) return false;
    if (t.Cmyk && t.Components != 4) return false;
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = t.Line.data();
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
        t.StoreLine();
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

} // namespace

TRasterImage ReadJpeg(const Byte* data, std::size_t size) {
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) throw EInvalidGraphic(SInvalidGraphicImage);
    jpeg_decompress_struct cinfo{};
    TErrorManager err{};
    cinfo.err = jpeg_std_error(&err.Base);
    err.Base.error_exit = OnErrorExit;
    err.Base.emit_message = OnEmitMessage;
    err.Base.output_message = OnOutputMessage;
    struct TGuard {
        jpeg_decompress_struct* C;
        ~TGuard() { jpeg_destroy_decompress(C); } // safe on a never-created struct (no memory manager yet)
    } guard{&cinfo};
    TJpegTarget t;
    if (!Decode(&cinfo, &err, data, size, t)) throw EInvalidGraphic(SInvalidGraphicImage);

    TRasterImage img;
    img.Width = Integer(t.Width);
    img.Height = Integer(t.Height);
    img.Pixels = std::move(t.Pixels);
    img.BitDepth = t.Components == 1 ? 8 : 24;
    return img;
}

} // namespace velmora

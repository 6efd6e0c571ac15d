#include "platform/graphics/fonts.h"

#include "platform/rtl/casing.h"
#include "platform/rtl/unicode.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

// Loops worth vectorising at the optimisation level of the build.
#if defined(__GNUC__) && !defined(__clang__)
#define VELMORA_VECTORIZE __attribute__((optimize("tree-vectorize")))
#else
#define VELMORA_VECTORIZE
#endif

#ifndef VELMORA_FONTS_CONF
#define VELMORA_FONTS_CONF ""
#endif

namespace velmora::gdi {

namespace {

// Layouts kept per face before the cache starts afresh: a count for the many
// short texts of a form, and a total length so that an edit holding a long
// line, laid out anew at each keystroke, cannot fill the memory.
constexpr std::size_t MaxCachedLayouts = 4096;
constexpr std::size_t MaxCachedCodeUnits = std::size_t(1) << 20;

// Shaping contexts by antialiasing and base direction. Hinting is fixed so
// metrics are the same on every machine with the same fonts.
struct TPangoState {
    PangoFontMap* FontMap = nullptr;
    PangoContext* Contexts[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}}; // [antialias][rtl]
};

void ShutdownFonts();

TPangoState*& PangoStatePtr() {
    static TPangoState* state = nullptr;
    return state;
}

TPangoState& Pango() {
    static TPangoState* state = [] {
        EnsureFontConfig();
        auto* s = new TPangoState;
        s->FontMap = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(s->FontMap), 96);
        for (int aa = 0; aa < 2; ++aa)
            for (int rtl = 0; rtl < 2; ++rtl) {
                PangoContext* c = pango_font_map_create_context(s->FontMap);
                cairo_font_options_t* o = cairo_font_options_create();
                cairo_font_options_set_antialias(o, aa ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
                cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
                cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
                cairo_font_options_set_subpixel_order(o, CAIRO_SUBPIXEL_ORDER_DEFAULT);
                pango_cairo_context_set_font_options(c, o);
                cairo_font_options_destroy(o);
                pango_context_set_base_dir(c, rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
                pango_context_set_round_glyph_positions(c, TRUE);
                s->Contexts[aa][rtl] = c;
            }
        PangoStatePtr() = s;
        // Fontconfig and the leaf libraries keep caches that only an orderly
        // shutdown gives back; leak checkers at exit count them otherwise.
        std::atexit(ShutdownFonts);
        return s;
    }();
    return *state;
}

Integer PangoToPixels(int v) { return Integer(std::lround(double(v) / PANGO_SCALE)); }

// Where a prefix underline goes below the baseline: inside the descent.
Integer UnderlineOffset(const TFaceMetrics& m) {
    double y = std::max(1.0, std::round(m.UnderlinePosition));
    if (y + m.UnderlineThickness > m.Descent) y = std::max(1.0, m.Descent - m.UnderlineThickness);
    return Integer(y);
}

} // namespace

void EnsureFontConfig() {
    static bool done = [] {
        const char* path = VELMORA_FONTS_CONF;
        struct stat st;
        if (!std::getenv("FONTCONFIG_FILE") && path[0] && stat(path, &st) == 0) setenv("FONTCONFIG_FILE", path, 0);
        return true;
    }();
    (void)done;
}

// A glyph rasterised once: coverage bytes over its ink box, placed relative
// to the pen position on the baseline.
struct TGlyphMask {
    Integer Left = 0;
    Integer Top = 0;
    Integer Width = 0;
    Integer Height = 0;
    std::vector<Byte> Alpha;
};

struct TPlacedGlyph {
    const TGlyphMask* Mask;
    Integer X; // from the run's start, pixels
    Integer Y; // from the baseline, pixels
};

struct TLayoutEntry {
    // Made when something needs the layout itself; a plain text (see
    // PlainText) is shaped without one, which skips the line breaking
    // analysis and the line a layout builds.
    PangoLayout* Layout = nullptr;
    std::string Utf8;                    // the text of the plain runs
    std::vector<PangoGlyphItem*> Plain;  // its runs, owned, in order
    bool PlainShaped = false;
    signed char IsPlain = -1;            // PlainText of the entry's text; -1: not looked at yet
    // Whether the run can be drawn from a cached mask: plain glyphs of
    // outline fonts, no decorations. 0 = not looked at yet.
    int Blit = 0;
    // The whole run's coverage, relative to its start on the baseline, with
    // the covered span of each row.
    TGlyphMask Mask;
    std::vector<std::pair<Integer, Integer>> Spans;
    // The caret positions of the text, made on first use.
    std::vector<Integer> Caret;
    bool CaretReady = false;
};

namespace {

void FreeEntry(TLayoutEntry& e) {
    if (e.Layout) g_object_unref(e.Layout);
    for (PangoGlyphItem* g : e.Plain) pango_glyph_item_free(g);
}

struct TGlyphKey {
    PangoFont* Font;
    PangoGlyph Glyph;
    bool operator==(const TGlyphKey&) const = default;
};

struct TGlyphKeyHash {
    std::size_t operator()(const TGlyphKey& k) const {
        return std::hash<const void*>()(k.Font) ^ (std::size_t(k.Glyph) * 0x9E3779B97F4A7C15ull);
    }
};

// Glyph masks by font and glyph; the fonts are held until shutdown.
std::unordered_map<TGlyphKey, std::unique_ptr<TGlyphMask>, TGlyphKeyHash>& GlyphMasks() {
    static auto* masks = new std::unordered_map<TGlyphKey, std::unique_ptr<TGlyphMask>, TGlyphKeyHash>;
    return *masks;
}

std::unordered_set<PangoFont*>& HeldFonts() {
    static auto* fonts = new std::unordered_set<PangoFont*>;
    return *fonts;
}

const TGlyphMask* GlyphMask(PangoFont* font, PangoGlyph glyph) {
    auto& masks = GlyphMasks();
    TGlyphKey key{font, glyph};
    auto it = masks.find(key);
    if (it != masks.end()) return it->second.get();
    auto m = std::make_unique<TGlyphMask>();
    cairo_scaled_font_t* sf = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
    cairo_glyph_t g{glyph, 0, 0};
    cairo_text_extents_t ext;
    cairo_scaled_font_glyph_extents(sf, &g, 1, &ext);
    if (ext.width > 0 && ext.height > 0) {
        m->Left = Integer(std::floor(ext.x_bearing)) - 1;
        m->Top = Integer(std::floor(ext.y_bearing)) - 1;
        m->Width = Integer(std::ceil(ext.x_bearing + ext.width)) + 1 - m->Left;
        m->Height = Integer(std::ceil(ext.y_bearing + ext.height)) + 1 - m->Top;
        Integer stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, m->Width);
        std::vector<Byte> buf(std::size_t(stride) * std::size_t(m->Height), 0);
        cairo_surface_t* s = cairo_image_surface_create_for_data(buf.data(), CAIRO_FORMAT_A8, m->Width, m->Height, stride);
        cairo_t* cr = cairo_create(s);
        cairo_set_scaled_font(cr, sf);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        g.x = -m->Left;
        g.y = -m->Top;
        cairo_show_glyphs(cr, &g, 1);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        cairo_surface_destroy(s);
        m->Alpha.resize(std::size_t(m->Width) * std::size_t(m->Height));
        for (Integer y = 0; y < m->Height; ++y)
            std::copy_n(buf.data() + std::size_t(y) * stride, m->Width, m->Alpha.data() + std::size_t(y) * m->Width);
    } else {
        m->Width = m->Height = 0;
    }
    if (HeldFonts().insert(font).second) g_object_ref(font);
    const TGlyphMask* result = m.get();
    masks.emplace(key, std::move(m));
    return result;
}

// Looks at a layout's glyphs once and keeps where each goes.
void PrepareBlit(TLayoutEntry& e, const std::vector<PangoGlyphItem*>& runs) {
    e.Blit = 2;
    int x = 0;
    std::vector<TPlacedGlyph> glyphs;
    for (PangoGlyphItem* run : runs) {
        PangoFont* font = run->item->analysis.font;
        if (!font || !PANGO_IS_CAIRO_FONT(font)) return;
        PangoGlyphString* gs = run->glyphs;
        for (int i = 0; i < gs->num_glyphs; ++i) {
            const PangoGlyphInfo& gi = gs->glyphs[i];
            if (gi.glyph & PANGO_GLYPH_UNKNOWN_FLAG) return; // drawn as a hex box by the renderer
            if (gi.glyph != PANGO_GLYPH_EMPTY)
                glyphs.push_back({GlyphMask(font, gi.glyph), PangoToPixels(x + gi.geometry.x_offset),
                                  PangoToPixels(gi.geometry.y_offset)});
            x += gi.geometry.width;
        }
    }
    // One mask for the run: glyph coverages combined as painting them one
    // over the other would.
    TGlyphMask& m = e.Mask;
    bool any = false;
    Integer l = 0, t = 0, rr = 0, b = 0;
    for (const TPlacedGlyph& pg : glyphs) {
        if (pg.Mask->Width == 0) continue;
        Integer gl = pg.X + pg.Mask->Left, gt = pg.Y + pg.Mask->Top;
        Integer gr = gl + pg.Mask->Width, gb = gt + pg.Mask->Height;
        if (!any) {
            l = gl, t = gt, rr = gr, b = gb;
            any = true;
        } else {
            l = std::min(l, gl), t = std::min(t, gt), rr = std::max(rr, gr), b = std::max(b, gb);
        }
    }
    if (any) {
        m.Left = l;
        m.Top = t;
        m.Width = rr - l;
        m.Height = b - t;
        m.Alpha.assign(std::size_t(m.Width) * std::size_t(m.Height), 0);
        for (const TPlacedGlyph& pg : glyphs) {
            const TGlyphMask* g = pg.Mask;
            for (Integer y = 0; y < g->Height; ++y) {
                Byte* out = m.Alpha.data() + std::size_t(pg.Y + g->Top + y - t) * m.Width + (pg.X + g->Left - l);
                const Byte* in = g->Alpha.data() + std::size_t(y) * g->Width;
                for (Integer x = 0; x < g->Width; ++x)
                    if (in[x]) out[x] = Byte(out[x] + in[x] - (out[x] * in[x] + 127) / 255);
            }
        }
        e.Spans.resize(std::size_t(m.Height));
        for (Integer y = 0; y < m.Height; ++y) {
            const Byte* row = m.Alpha.data() + std::size_t(y) * m.Width;
            Integer a = 0, z = m.Width;
            while (a < z && !row[a]) ++a;
            while (z > a && !row[z - 1]) --z;
            e.Spans[std::size_t(y)] = {a, z};
        }
    }
    e.Blit = 1;
}

} // namespace

class TFontFace {
public:
    PangoFontDescription* Desc = nullptr;
    PangoAttrList* Attrs = nullptr; // underline, strike-out
    bool Antialias = true;
    TFaceMetrics Metrics;
    std::unordered_map<String, TLayoutEntry> Layouts[2]; // [rtl]
    std::size_t CachedCodeUnits[2] = {0, 0};

    TFontFace() = default;
    TFontFace(const TFontFace&) = delete;
    TFontFace& operator=(const TFontFace&) = delete;
    ~TFontFace() {
        for (auto& map : Layouts)
            for (auto& [text, e] : map) FreeEntry(e);
        if (PlainAttrs) pango_attr_list_unref(PlainAttrs);
        if (Attrs) pango_attr_list_unref(Attrs);
        if (Desc) pango_font_description_free(Desc);
    }

    // The layout of a text, shaped once. The entry asked for last is checked
    // first, so measuring the same line again neither copies nor hashes it.
    TLayoutEntry& Entry(std::u16string_view text, bool rtl) {
        const int side = rtl ? 1 : 0;
        if (const String* key = LastKey[side];
            key && key->size() == text.size() && std::equal(text.begin(), text.end(), key->begin()))
            return *LastEntry[side];
        auto& map = Layouts[side];
        std::size_t& units = CachedCodeUnits[side];
        String owned(text);
        auto it = map.find(owned);
        if (it == map.end()) {
            if (map.size() >= MaxCachedLayouts || units + text.size() > MaxCachedCodeUnits) {
                for (auto& [t, e] : map) FreeEntry(e);
                map.clear();
                LastKey[side] = nullptr;
                LastEntry[side] = nullptr;
                units = 0;
            }
            units += text.size();
            it = map.emplace(std::move(owned), TLayoutEntry()).first;
        }
        // Elements of the map keep their place until they are erased, which
        // only the clearing above does.
        LastKey[side] = &it->first;
        LastEntry[side] = &it->second;
        return it->second;
    }

    PangoLayout* Layout(std::u16string_view text, bool rtl) { return LayoutOf(Entry(text, rtl), text, rtl); }

    PangoLayout* LayoutOf(TLayoutEntry& e, std::u16string_view text, bool rtl) {
        if (e.Layout) return e.Layout;
        PangoLayout* l = pango_layout_new(Pango().Contexts[Antialias ? 1 : 0][rtl ? 1 : 0]);
        pango_layout_set_font_description(l, Desc);
        pango_layout_set_single_paragraph_mode(l, TRUE);
        pango_layout_set_auto_dir(l, FALSE);
        if (Attrs) pango_layout_set_attributes(l, Attrs);
        std::string utf8 = StringToUtf8(String(text));
        pango_layout_set_text(l, utf8.data(), int(utf8.size()));
        e.Layout = l;
        return l;
    }

    // A text whose runs can be shaped without a layout giving the same
    // glyphs and places: left to right, undecorated, and of characters that
    // each stand alone (no marks joining them, no controls, nothing a
    // layout treats apart such as a soft hyphen).
    // PlainText of an entry's text, looked at once.
    bool PlainEntry(TLayoutEntry& e, std::u16string_view text, bool rtl) const {
        if (e.IsPlain < 0) e.IsPlain = PlainText(text, rtl) ? 1 : 0;
        return e.IsPlain == 1;
    }

    bool PlainText(std::u16string_view text, bool rtl) const {
        if (rtl || Attrs) return false;
        for (char16_t c : text)
            if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || c >= 0x300) return false;
        return true;
    }

    // The runs of a plain text, itemized and shaped as a one-line layout of
    // it would be.
    const std::vector<PangoGlyphItem*>& PlainRuns(TLayoutEntry& e, std::u16string_view text) {
        if (e.PlainShaped) return e.Plain;
        e.PlainShaped = true;
        e.Utf8 = StringToUtf8(String(text));
        if (!PlainAttrs) {
            PlainAttrs = pango_attr_list_new();
            pango_attr_list_insert(PlainAttrs, pango_attr_font_desc_new(Desc));
        }
        PangoContext* context = Pango().Contexts[Antialias ? 1 : 0][0];
        const int length = int(e.Utf8.size());
        GList* items = pango_itemize(context, e.Utf8.data(), 0, length, PlainAttrs, nullptr);
        const PangoShapeFlags flags =
            pango_context_get_round_glyph_positions(context) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE;
        for (GList* i = items; i; i = i->next) {
            auto* item = static_cast<PangoItem*>(i->data);
            PangoGlyphString* glyphs = pango_glyph_string_new();
            pango_shape_with_flags(e.Utf8.data() + item->offset, item->length, e.Utf8.data(), length,
                                   &item->analysis, glyphs, flags);
            PangoGlyphItem* run = g_slice_new0(PangoGlyphItem);
            run->item = item;
            run->glyphs = glyphs;
            e.Plain.push_back(run);
        }
        g_list_free(items);
        return e.Plain;
    }

private:
    PangoAttrList* PlainAttrs = nullptr; // the face's description, for itemizing plain texts
    const String* LastKey[2] = {nullptr, nullptr};
    TLayoutEntry* LastEntry[2] = {nullptr, nullptr};
};

namespace {

PangoFontDescription* MakeDescription(const String& family, Integer weight, bool italic, double em) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, StringToUtf8(family).c_str());
    pango_font_description_set_weight(d, PangoWeight(std::clamp(weight, 100, 1000)));
    pango_font_description_set_style(d, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d, em * PANGO_SCALE);
    return d;
}

// The cell height (ascent plus descent, each rounded) of a family at an em
// size: a positive lfHeight asks for the largest em whose cell fits it.
Integer CellHeightAt(const String& family, Integer weight, bool italic, double em) {
    PangoFontDescription* d = MakeDescription(family, weight, italic, em);
    PangoFont* f = pango_font_map_load_font(Pango().FontMap, Pango().Contexts[1][0], d);
    Integer cell = Integer(std::lround(em * 1.15));
    if (f) {
        PangoFontMetrics* m = pango_font_get_metrics(f, nullptr);
        cell = PangoToPixels(pango_font_metrics_get_ascent(m)) + PangoToPixels(pango_font_metrics_get_descent(m));
        pango_font_metrics_unref(m);
        g_object_unref(f);
    }
    pango_font_description_free(d);
    return cell;
}

double EmForCellHeight(const String& family, Integer weight, bool italic, double cell) {
    double em = std::max(1.0, std::round(cell / 1.15));
    while (em > 1 && CellHeightAt(family, weight, italic, em) > cell) em -= 1;
    while (CellHeightAt(family, weight, italic, em + 1) <= cell) em += 1;
    return em;
}

void LoadMetrics(TFontFace& face, double em, Integer weight) {
    TFaceMetrics& m = face.Metrics;
    m.EmHeight = Integer(std::lround(em));
    m.Weight = weight;
    PangoFont* f = pango_font_map_load_font(Pango().FontMap, Pango().Contexts[face.Antialias ? 1 : 0][0], face.Desc);
    if (!f) {
        m.Ascent = m.EmHeight;
        m.Height = m.EmHeight;
        m.AveCharWidth = std::max(1, m.EmHeight / 2);
        m.MaxCharWidth = m.EmHeight;
        return;
    }
    PangoFontMetrics* pm = pango_font_get_metrics(f, nullptr);
    m.Ascent = PangoToPixels(pango_font_metrics_get_ascent(pm));
    m.Descent = PangoToPixels(pango_font_metrics_get_descent(pm));
    m.Height = m.Ascent + m.Descent;
    m.InternalLeading = std::max(0, m.Height - m.EmHeight);
    m.ExternalLeading = std::max(0, PangoToPixels(pango_font_metrics_get_height(pm)) - m.Height);
    m.AveCharWidth = std::max(1, PangoToPixels(pango_font_metrics_get_approximate_char_width(pm)));
    m.UnderlinePosition = -double(pango_font_metrics_get_underline_position(pm)) / PANGO_SCALE;
    m.UnderlineThickness = std::max(1.0, std::round(double(pango_font_metrics_get_underline_thickness(pm)) / PANGO_SCALE));
    pango_font_metrics_unref(pm);
    cairo_scaled_font_t* sf = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(f));
    if (sf) {
        cairo_font_extents_t fe;
        cairo_scaled_font_extents(sf, &fe);
        m.MaxCharWidth = std::max<Integer>(m.AveCharWidth, Integer(std::ceil(fe.max_x_advance)));
    } else {
        m.MaxCharWidth = m.AveCharWidth * 2;
    }
    PangoFontDescription* actual = pango_font_describe(f);
    if (const char* fam = pango_font_description_get_family(actual)) m.Family = Utf8ToString(fam);
    pango_font_description_free(actual);
    g_object_unref(f);
    // Fixed-pitch faces: '.' and 'W' advance alike.
    // (each layout is read before the next is asked for: asking may start
    // the face's cache afresh)
    int wn = 0, ww = 0;
    pango_layout_get_size(face.Layout(u".", false), &wn, nullptr);
    pango_layout_get_size(face.Layout(u"W", false), &ww, nullptr);
    m.PitchAndFamily = wn == ww ? 0 : 1; // the platform sets bit 0 for variable pitch
}

std::map<std::string, std::unique_ptr<TFontFace>>& Faces() {
    static auto* faces = new std::map<std::string, std::unique_ptr<TFontFace>>;
    return *faces;
}

// The leak checker's entry point, present only in a program built with it.
extern "C" __attribute__((weak)) int __lsan_do_recoverable_leak_check();

// Whether a leak check runs when the program ends: only then are the leaf
// libraries' static caches given back. Their reset is a debugging aid that
// aborts when a font is still held elsewhere (seen at the end of short
// programs, while the font map's own thread still works), so a program
// without the check leaves the caches to the end of the process.
bool LeakCheckAtExit() {
    if (!__lsan_do_recoverable_leak_check) return false;
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* options = std::getenv(name); options && std::strstr(options, "detect_leaks=0")) return false;
    return true;
}

void ShutdownFonts() {
    delete &Faces();
    delete &GlyphMasks();
    for (PangoFont* f : HeldFonts()) g_object_unref(f);
    delete &HeldFonts();
    TPangoState* s = PangoStatePtr();
    if (!s) return;
    for (auto& byAa : s->Contexts)
        for (PangoContext* c : byAa) g_object_unref(c);
    g_object_unref(s->FontMap);
    delete s;
    PangoStatePtr() = nullptr;
    if (LeakCheckAtExit()) {
        cairo_debug_reset_static_data();
        FcFini();
    }
}

} // namespace

TFontFace* GetFontFace(const LOGFONT& lf, double scaleY) {
    String family = GetFaceName(lf);
    if (family.empty()) family = u"MS Sans Serif";
    Integer weight = lf.lfWeight <= 0 ? FW_NORMAL : lf.lfWeight;
    bool italic = lf.lfItalic != 0;
    bool antialias = lf.lfQuality != NONANTIALIASED_QUALITY;
    double scale = std::fabs(scaleY) > 0 ? std::fabs(scaleY) : 1.0;
    std::string key = StringToUtf8(LowerCase(family)) + "|" + std::to_string(lf.lfHeight) + "|" +
                      std::to_string(std::lround(scale * 1000)) + "|" + std::to_string(weight) + "|" +
                      (italic ? "i" : "") + (lf.lfUnderline ? "u" : "") + (lf.lfStrikeOut ? "s" : "") +
                      (antialias ? "a" : "");
    auto& faces = Faces();
    auto it = faces.find(key);
    if (it != faces.end()) return it->second.get();

    double em;
    if (lf.lfHeight < 0) em = -double(lf.lfHeight) * scale;
    else if (lf.lfHeight > 0) em = EmForCellHeight(family, weight, italic, std::round(lf.lfHeight * scale));
    else em = 12 * scale;
    em = std::max(1.0, std::round(em));

    auto face = std::make_unique<TFontFace>();
    face->Antialias = antialias;
    face->Desc = MakeDescription(family, weight, italic, em);
    if (lf.lfUnderline || lf.lfStrikeOut) {
        face->Attrs = pango_attr_list_new();
        if (lf.lfUnderline) pango_attr_list_insert(face->Attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (lf.lfStrikeOut) pango_attr_list_insert(face->Attrs, pango_attr_strikethrough_new(TRUE));
    }
    LoadMetrics(*face, em, weight);
    TFontFace* result = face.get();
    faces.emplace(std::move(key), std::move(face));
    return result;
}

const TFaceMetrics& FaceMetrics(const TFontFace* face) { return face->Metrics; }

namespace {
int RunsWidth(const std::vector<PangoGlyphItem*>& runs);
} // namespace

Integer FaceTextWidth(TFontFace* face, std::u16string_view text, bool rtl) {
    if (text.empty()) return 0;
    TLayoutEntry& e = face->Entry(text, rtl);
    if (face->PlainEntry(e, text, rtl)) return PangoToPixels(RunsWidth(face->PlainRuns(e, text)));
    int w = 0;
    pango_layout_get_size(face->LayoutOf(e, text, rtl), &w, nullptr);
    return PangoToPixels(w);
}

namespace {

// The x (Pango units, from the line's left end) of the leading edge of each
// character of a one-line layout, by byte index in the layout's text (the
// entry at the end is the line's width); -1 where no character starts or the
// runs are unusual, for the line to answer. Asking the line index by index
// walks it from the start each time, which made long texts quadratic; this
// walks the runs once and gives the same answers: a character inside a
// grapheme stands where the grapheme starts (where its run starts when the
// grapheme began in another run), and graphemes sharing a cluster (a
// ligature) split its width evenly.
std::vector<int> CaretX(const char* text, int start, int end, const std::vector<PangoGlyphItem*>& runs,
                        const PangoLogAttr* attrs, int nattrs) {
    std::vector<int> x(std::size_t(end) + 1, -1);
    // Character number of each byte where a character starts.
    std::vector<int> charAt(std::size_t(end) + 1, -1);
    int chars = 0;
    for (const char* p = text; p < text + end; p = g_utf8_next_char(p)) charAt[std::size_t(p - text)] = chars++;
    // without the analysis every character is a place for the caret (the
    // plain texts, whose characters each stand alone)
    auto cursor = [&](int byte) {
        int c = charAt[std::size_t(byte)];
        return c >= 0 && (!attrs || (c < nattrs && attrs[c].is_cursor_position));
    };
    int runX = 0;
    for (PangoGlyphItem* run : runs) {
        const PangoItem* item = run->item;
        const PangoGlyphString* gs = run->glyphs;
        const bool rtlRun = item->analysis.level % 2;
        int width = 0;
        for (int i = 0; i < gs->num_glyphs; ++i) width += gs->glyphs[i].geometry.width;
        // Clusters in logical order: first byte (from the run's start) and
        // the x of their leading edge; a cluster's trailing edge is the
        // leading edge of the next.
        std::vector<std::pair<int, int>> clusters;
        int w = rtlRun ? width : 0;
        for (int k = 0; k < gs->num_glyphs; ++k) {
            int i = rtlRun ? gs->num_glyphs - 1 - k : k;
            if (clusters.empty() || gs->log_clusters[i] != clusters.back().first)
                clusters.emplace_back(gs->log_clusters[i], w);
            w += rtlRun ? -gs->glyphs[i].geometry.width : gs->glyphs[i].geometry.width;
        }
        // Clusters out of logical order are left to the line.
        bool ordered = true;
        for (std::size_t k = 1; k < clusters.size(); ++k) ordered = ordered && clusters[k].first > clusters[k - 1].first;
        const int runEnd = std::min(item->offset + item->length, end);
        std::size_t ci = 0;
        int lastCursor = -1;  // byte of the last grapheme start in this run
        long long before = 0; // grapheme starts in the cluster before this character
        long long all = -1;   // in the whole cluster; -1: not counted yet
        for (int b = item->offset; ordered && b < runEnd; b = int(g_utf8_next_char(text + b) - text)) {
            if (charAt[std::size_t(b)] < 0) break;
            if (!cursor(b) && b > start) {
                // Inside a grapheme.
                x[std::size_t(b)] = lastCursor >= 0 ? x[std::size_t(lastCursor)] : runX;
                continue;
            }
            lastCursor = b;
            if (clusters.empty()) {
                x[std::size_t(b)] = runX;
                continue;
            }
            const int idx = b - item->offset;
            while (ci + 1 < clusters.size() && clusters[ci + 1].first <= idx) ++ci, all = -1;
            if (clusters[ci].first > idx) continue; // before the first cluster: left to the line
            const int stop = ci + 1 < clusters.size() ? clusters[ci + 1].first : item->length;
            const int sx = clusters[ci].second;
            const int ex = ci + 1 < clusters.size() ? clusters[ci + 1].second : (rtlRun ? 0 : width);
            if (all < 0) {
                before = all = 0;
                for (int q = item->offset + clusters[ci].first; q < std::min(item->offset + stop, end);
                     q = int(g_utf8_next_char(text + q) - text)) {
                    if (charAt[std::size_t(q)] < 0) break;
                    if (cursor(q)) {
                        if (q < b) ++before;
                        ++all;
                    }
                }
            }
            x[std::size_t(b)] = runX + (all == 0 ? sx : int(((all - before) * sx + before * ex) / all));
            if (cursor(b)) ++before;
        }
        runX += width;
    }
    x[std::size_t(end)] = runX;
    return x;
}

std::vector<PangoGlyphItem*> LineRuns(PangoLayoutLine* line) {
    std::vector<PangoGlyphItem*> runs;
    for (GSList* r = line->runs; r; r = r->next) runs.push_back(static_cast<PangoGlyphItem*>(r->data));
    return runs;
}

// The runs of a text in visual order: shaped plainly or the layout's line.
std::vector<PangoGlyphItem*> FaceRuns(TFontFace* face, TLayoutEntry& e, std::u16string_view text, bool rtl) {
    if (face->PlainEntry(e, text, rtl)) return face->PlainRuns(e, text);
    PangoLayoutLine* line = pango_layout_get_line_readonly(face->LayoutOf(e, text, rtl), 0);
    return line ? LineRuns(line) : std::vector<PangoGlyphItem*>{};
}

int RunsWidth(const std::vector<PangoGlyphItem*>& runs) {
    int w = 0;
    for (const PangoGlyphItem* run : runs)
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) w += run->glyphs->glyphs[i].geometry.width;
    return w;
}

} // namespace

namespace {

// The caret positions of a non-empty text, from its plain runs or from its
// layout.
std::vector<Integer> MeasureCarets(TFontFace* face, TLayoutEntry& e, std::u16string_view text, bool rtl, bool plain) {
    std::vector<Integer> pos(text.size() + 1, 0);
    std::vector<int> caret;
    PangoLayoutLine* line = nullptr;
    int width = 0;
    if (plain) {
        const std::vector<PangoGlyphItem*>& runs = face->PlainRuns(e, text);
        caret = CaretX(e.Utf8.data(), 0, int(e.Utf8.size()), runs, nullptr, 0);
        width = RunsWidth(runs);
    } else {
        PangoLayout* l = face->LayoutOf(e, text, rtl);
        line = pango_layout_get_line_readonly(l, 0);
        int nattrs = 0;
        const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(l, &nattrs);
        caret = CaretX(pango_layout_get_text(l), line->start_index, line->start_index + line->length, LineRuns(line),
                       attrs, nattrs);
        pango_layout_get_size(l, &width, nullptr);
    }
    int byte = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int x = caret[std::min(std::size_t(byte), caret.size() - 1)];
        if (x < 0 && !line) {
            // not expected of a plain text; the layout knows
            line = pango_layout_get_line_readonly(face->LayoutOf(e, text, rtl), 0);
        }
        if (x < 0) pango_layout_line_index_to_x(line, byte, 0, &x);
        pos[i] = PangoToPixels(x);
        char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            pos[i + 1] = pos[i];
            ++i;
            byte += 4;
        } else {
            byte += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
    }
    pos[text.size()] = PangoToPixels(width);
    if (!rtl)
        for (std::size_t i = 1; i < pos.size(); ++i) pos[i] = std::max(pos[i], pos[i - 1]);
    return pos;
}

} // namespace

const std::vector<Integer>& FaceCaretPositions(TFontFace* face, std::u16string_view text, bool rtl) {
    static const std::vector<Integer> none{0};
    if (text.empty()) return none;
    TLayoutEntry& e = face->Entry(text, rtl);
    if (e.CaretReady) return e.Caret;
    e.Caret = MeasureCarets(face, e, text, rtl, face->PlainEntry(e, text, rtl));
    e.CaretReady = true;
    return e.Caret;
}

std::vector<Integer> FaceLayoutCaretPositions(TFontFace* face, std::u16string_view text, bool rtl) {
    if (text.empty()) return {0};
    TLayoutEntry e;
    std::vector<Integer> pos = MeasureCarets(face, e, text, rtl, false);
    FreeEntry(e);
    return pos;
}

namespace {

// Paints a colour through coverage bytes. Branch-free, so the compiler does
// several pixels at once: coverage 0 leaves a pixel and 255 gives the colour
// exactly.
VELMORA_VECTORIZE void BlendSpan(std::uint32_t* row, const Byte* cover, Integer n, std::uint32_t color) {
    const std::uint32_t r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    for (Integer i = 0; i < n; ++i) {
        std::uint32_t al = cover[i], na = 255 - al, d = row[i];
        std::uint32_t tr = ((d >> 16) & 0xFF) * na + r * al + 128;
        std::uint32_t tg = ((d >> 8) & 0xFF) * na + g * al + 128;
        std::uint32_t tb = (d & 0xFF) * na + b * al + 128;
        row[i] = 0xFF000000u | ((tr + (tr >> 8)) >> 8) << 16 | ((tg + (tg >> 8)) >> 8) << 8 | ((tb + (tb >> 8)) >> 8);
    }
}

} // namespace

bool FaceBlitRun(TFontFace* face, const String& text, const TRunBlit& how) {
    if (text.empty()) return true;
    TLayoutEntry& e = face->Entry(text, how.Rtl);
    if (e.Blit == 0) {
        if (face->Attrs) e.Blit = 2;
        else PrepareBlit(e, FaceRuns(face, e, text, how.Rtl));
    }
    if (e.Blit != 1) return false;
    const TPixelView& v = *how.Target;
    const std::uint32_t solid = 0xFF000000u | how.Color;
    const TGlyphMask& m = e.Mask;
    for (const TRect& c : *how.Clip) {
        if (how.TextShown && m.Width > 0) {
            Integer gx = how.X + m.Left, gy = how.Y + m.Top;
            Integer y0 = std::max(gy, c.Top), y1 = std::min(gy + m.Height, c.Bottom);
            for (Integer y = y0; y < y1; ++y) {
                auto [s0, s1] = e.Spans[std::size_t(y - gy)];
                Integer x0 = std::max(gx + s0, c.Left), x1 = std::min(gx + s1, c.Right);
                if (x1 > x0)
                    BlendSpan(v.Row(y) + x0, m.Alpha.data() + std::size_t(y - gy) * m.Width + (x0 - gx), x1 - x0,
                              how.Color);
            }
        }
        if (how.Underlines && !how.Underlines->empty()) {
            const std::vector<Integer>& pos = FaceCaretPositions(face, text, how.Rtl);
            const TFaceMetrics& m = face->Metrics;
            Integer uy = how.Y + UnderlineOffset(m), uh = Integer(m.UnderlineThickness);
            for (std::size_t i : *how.Underlines) {
                if (i >= text.size()) continue;
                Integer x0 = how.X + std::min(pos[i], pos[i + 1]), x1 = how.X + std::max(pos[i], pos[i + 1]);
                for (Integer y = std::max(uy, c.Top); y < std::min(uy + uh, c.Bottom); ++y)
                    for (Integer x = std::max(x0, c.Left); x < std::min(x1, c.Right); ++x) v.Row(y)[x] = solid;
            }
        }
    }
    return true;
}

void FaceDrawRun(TNativeContext* cairo, TFontFace* face, const String& text, const TRunDraw& how) {
    if (text.empty()) return;
    cairo_t* cr = cairo;
    TLayoutEntry& e = face->Entry(text, how.Rtl);
    const bool plain = face->PlainEntry(e, text, how.Rtl);
    cairo_save(cr);
    cairo_translate(cr, how.X, how.Baseline);
    if (how.Angle != 0) cairo_rotate(cr, -how.Angle);
    cairo_set_source_rgb(cr, ((how.Color >> 16) & 0xFF) / 255.0, ((how.Color >> 8) & 0xFF) / 255.0,
                         (how.Color & 0xFF) / 255.0);
    if (how.TextShown) {
        if (plain) {
            // run after run, with the text for devices that keep it
            int x = 0;
            for (PangoGlyphItem* run : face->PlainRuns(e, text)) {
                cairo_move_to(cr, double(x) / PANGO_SCALE, 0);
                pango_cairo_show_glyph_item(cr, e.Utf8.data(), run);
                for (int i = 0; i < run->glyphs->num_glyphs; ++i) x += run->glyphs->glyphs[i].geometry.width;
            }
        } else {
            cairo_move_to(cr, 0, 0);
            pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(face->LayoutOf(e, text, how.Rtl), 0));
        }
    }
    if (how.Underlines && !how.Underlines->empty()) {
        const std::vector<Integer>& pos = FaceCaretPositions(face, text, how.Rtl);
        const TFaceMetrics& m = face->Metrics;
        double y = UnderlineOffset(m);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        for (std::size_t i : *how.Underlines) {
            if (i >= text.size()) continue;
            Integer x0 = std::min(pos[i], pos[i + 1]), x1 = std::max(pos[i], pos[i + 1]);
            if (x1 > x0) cairo_rectangle(cr, x0, y, x1 - x0, m.UnderlineThickness);
        }
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

} // namespace velmora::gdi

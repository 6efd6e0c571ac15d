// Printing a 100-page document to PDF: the rich edit formats and draws its
// pages with EM_FORMATRANGE on the printer's canvas, beside the same text
// laid out and drawn by Cairo and Pango straight onto a PDF surface (the
// peer: what the printer's path costs over the libraries it stands on).
// Both write the whole text on Letter pages with an inch of margin in
// 10-point Liberation Sans; the text is what the rich edit fits on 100 pages
// (the peer, spacing its lines a little wider, takes a few more).
// PrintBesideCairoPango runs the two in turns for their ratio.
#include "platform/printing/printers.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/window.h"

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

using namespace velmora;

// Paragraphs of ordinary prose: 100 pages of the rich edit's.
const std::vector<std::string>& Paragraphs() {
    static const std::vector<std::string> paras = [] {
        const char* words[] = {"printing", "the", "document", "with", "a", "header", "and", "footer", "pages",
                               "margins", "of", "an", "inch", "text", "flows", "from", "line", "to", "next", "page"};
        std::vector<std::string> out;
        unsigned seed = 7;
        for (int p = 0; p < 1745; ++p) {
            std::string s = "Paragraph " + std::to_string(p + 1) + ":";
            const int n = 30 + int((seed = seed * 1103515245 + 12345) >> 16) % 40;
            for (int w = 0; w < n; ++w) s += std::string(" ") + words[(seed = seed * 1103515245 + 12345) >> 16 & 15];
            s += ".";
            out.push_back(s);
        }
        return out;
    }();
    return paras;
}

std::string OutFile(const char* name) { return StringToUtf8(GetTempDirectory()) + name; }

HWND MakeRichEdit() {
    HWND rich = CreateWindowEx(0, u"RICHEDIT50W", u"", WS_POPUP | ES_MULTILINE, 0, 0, 600, 400, nullptr, 0, nullptr,
                               nullptr);
    String text;
    for (const std::string& p : Paragraphs()) text += S(p) + u"\r";
    SendMessage(rich, EM_EXLIMITTEXT, 0, LPARAM(0x7FFFFFFF));
    SendMessage(rich, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    TCharFormat2 cf;
    cf.dwMask = CFM_FACE | CFM_SIZE;
    cf.yHeight = 200;
    std::memcpy(cf.szFaceName, u"Arial", sizeof(u"Arial"));
    SendMessage(rich, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf));
    return rich;
}

// One document: every page formatted and drawn; answers the page count.
int PrintRichEditOnce(HWND rich, TPrinter* p) {
    // the control's length: paragraphs end in CR alone
    TGetTextLengthEx how;
    how.flags = GTL_NUMCHARS;
    const LONG length = LONG(SendMessage(rich, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&how), 0));
    p->GetPageLog().Clear();
    p->BeginDoc();
    HDC dc = p->GetHandle();
    TFormatRange fr;
    fr.hdc = fr.hdcTarget = dc;
    fr.rcPage = {0, 0, 12240, 15840};
    fr.rc = {1440, 1440, 12240 - 1440, 15840 - 1440};
    fr.chrg = {0, -1};
    int pages = 0;
    for (; fr.chrg.cpMin < length; ++pages) {
        if (pages) p->NewPage();
        fr.chrg.cpMin = LONG(SendMessage(rich, EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&fr)));
    }
    SendMessage(rich, EM_FORMATRANGE, 0, 0);
    p->EndDoc();
    return pages;
}

TPrinter* FilePrinter(const std::string& file) {
    TPrinter* p = Printer();
    p->SetPrinterIndex(1);
    p->SetFileName(S(file));
    return p;
}

void PrintThroughRichEdit(benchmark::State& state) {
    HWND rich = MakeRichEdit();
    const std::string file = OutFile("velmora-bench-richedit.pdf");
    TPrinter* p = FilePrinter(file);
    int pages = 0;
    for (auto _ : state) pages = PrintRichEditOnce(rich, p);
    state.counters["pages"] = pages;
    DestroyWindow(rich);
    if (!std::getenv("KEEP")) std::remove(file.c_str());
}

int PrintCairoPangoOnce(const std::string& file) {
    int pages = 0;
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 612, 792);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // Sizes in points on the PDF page.
    pango_cairo_context_set_resolution(pango_layout_get_context(layout), 72);
    pango_layout_context_changed(layout);
    PangoFontDescription* font = pango_font_description_from_string("Liberation Sans 10");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, (612 - 144) * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    double y = 72;
    pages = 1;
    for (const std::string& para : Paragraphs()) {
        pango_layout_set_text(layout, para.c_str(), int(para.size()));
        const int lines = pango_layout_get_line_count(layout);
        for (int i = 0; i < lines; ++i) {
            PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
            PangoRectangle logical;
            pango_layout_line_get_pixel_extents(line, nullptr, &logical);
            if (y + logical.height > 792 - 72) {
                cairo_show_page(cr);
                ++pages;
                y = 72;
            }
            cairo_move_to(cr, 72, y - logical.y);
            pango_cairo_show_layout_line(cr, line);
            y += logical.height;
        }
    }
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return pages;
}

void PrintThroughCairoPango(benchmark::State& state) {
    const std::string file = OutFile("velmora-bench-cairo.pdf");
    int pages = 0;
    for (auto _ : state) pages = PrintCairoPangoOnce(file);
    state.counters["pages"] = pages;
    if (!std::getenv("KEEP")) std::remove(file.c_str());
}

// The two in turns, each round timed by the thread's CPU clock, so that both
// see the same phases of a shared machine; "ratio" is the rich edit's time
// over the peer's.
double ThreadMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void PrintBesideCairoPango(benchmark::State& state) {
    HWND rich = MakeRichEdit();
    const std::string file = OutFile("velmora-bench-richedit.pdf"), peerFile = OutFile("velmora-bench-cairo.pdf");
    TPrinter* p = FilePrinter(file);
    double rich_ms = 0, peer_ms = 0;
    for (auto _ : state) {
        const double t0 = ThreadMs();
        PrintRichEditOnce(rich, p);
        const double t1 = ThreadMs();
        PrintCairoPangoOnce(peerFile);
        const double t2 = ThreadMs();
        rich_ms += t1 - t0;
        peer_ms += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["rich_ms"] = rich_ms / n;
    state.counters["peer_ms"] = peer_ms / n;
    state.counters["ratio"] = rich_ms / peer_ms;
    DestroyWindow(rich);
    if (!std::getenv("KEEP")) {
        std::remove(file.c_str());
        std::remove(peerFile.c_str());
    }
}

BENCHMARK(PrintThroughRichEdit)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PrintThroughCairoPango)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PrintBesideCairoPango)->Unit(benchmark::kMillisecond)->MinTime(6.0);

} // namespace

int main(int argc, char** argv) {
    // The same font mapping the platform's text uses, for the peer too.
    setenv("FONTCONFIG_FILE", VELMORA_FONTS_CONF, 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete SetPrinter(nullptr);
    return 0;
}

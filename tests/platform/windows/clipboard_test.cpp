/*
 * Tests the clipboard on two levels: the shared Clipboard() object and the plain functions beneath
 * it, such as OpenClipboard and SetClipboardData. Both work on the same contents, so a test can
 * write through one and read through the other. The plain functions need a fixed order of open,
 * empty, set and close, and emptying is what makes the opening window the owner. Handles placed on
 * the clipboard then belong to it. The last test covers the global memory blocks that carry the
 * data.
 */
#include "platform/windows/clipboard.h"

#include "platform/graphics/gdiobjects.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace velmora {
namespace {

using test::WindowTest;

class ClipboardTest : public WindowTest {
protected:
    // Reads a format as raw bytes up to the first zero, so the data must be terminated. The
    // clipboard has to be open for the read, and the text is copied into the string before the
    // block is unlocked. A missing format gives an empty string.
    std::string Ansi(UINT format) {
        OpenClipboard(nullptr);
        THandle h = GetClipboardData(format);
        std::string s = h ? std::string(static_cast<const char*>(GlobalLock(h))) : std::string();
        GlobalUnlock(h);
        CloseClipboard();
        return s;
    }
    std::vector<UINT> Formats() {
        std::vector<UINT> out;
        // Enumeration starts from 0, passes the previous format to get the next and ends when 0
        // comes back.
        for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) out.push_back(f);
        return out;
    }
};

TEST_F(ClipboardTest, TextGoesBothWays) {
    Clipboard()->SetAsText(u"Grüße €5");
    EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT)) << "made from the Unicode text";
    // Only Unicode text was set; the other three entries are derived from it and listed after it.
    EXPECT_EQ(Formats(), (std::vector<UINT>{CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT, CF_LOCALE}));
    EXPECT_EQ(Clipboard()->GetAsText(), u"Grüße €5");
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // breaks, the e after DF and the 5 after 80 would become part of the escapes.
    EXPECT_EQ(Ansi(CF_TEXT), "Gr\xFC\xDF" "e \x80" "5") << "code page 1252";
    EXPECT_EQ(Ansi(CF_OEMTEXT), "Gr??e ?5");
    // ANSI text set by another program reads as Unicode
    OpenClipboard(nullptr);
    EmptyClipboard();
    // Six bytes hold the five characters and the terminating zero.
    HGLOBAL h = GlobalAlloc(GHND, 6);
    std::memcpy(GlobalLock(h), "caf\xE9\x99", 6);
    GlobalUnlock(h);
    // From here the clipboard owns the block, so the test does not free it.
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), h);
    CloseClipboard();
    EXPECT_EQ(Clipboard()->GetAsText(), u"café™");
    Char buf[4];
    // A buffer of 4 holds 3 characters and the terminator, so the text is cut and the result
    // counts only the characters copied.
    EXPECT_EQ(Clipboard()->GetTextBuf(buf, 4), 3);
    EXPECT_EQ(String(buf), u"caf");
}

TEST_F(ClipboardTest, RegisteredFormatsAndBinaryData) {
    const UINT html = RegisterClipboardFormat(u"HTML Format");
    EXPECT_GE(html, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat(u"html format"), html) << "case-insensitive";
    EXPECT_EQ(RegisterWindowMessage(u"HTML Format"), html) << "one table for both";
    EXPECT_EQ(ClipboardFormatName(html), u"HTML Format");
    EXPECT_EQ(ClipboardFormatName(CF_TEXT), u"");
    EXPECT_EQ(RegisterClipboardFormat(u""), 0u);
    EXPECT_EQ(CF_HTMLFORMAT(), html) << "the browsers' HTML format is that registered name";
    // several formats set together inside Open ... Close
    const Byte bytes[] = {1, 2, 0, 3};
    TClipboard* c = Clipboard();
    c->Open();
    // The size 9 covers the 8 characters of markup and the terminating zero.
    c->SetBuffer(Word(html), "<b>x</b>", 9);
    // The zero in the middle of the bytes shows that the data is stored by size and not cut like a
    // string.
    c->SetBuffer(CF_SYLK, bytes, 4);
    c->SetAsText(u"x");
    c->Close();
    EXPECT_TRUE(c->HasFormat(Word(html)));
    EXPECT_TRUE(c->HasFormat(CF_SYLK));
    EXPECT_EQ(c->GetFormats(0), Word(html));
    // Six formats come from three sets: HTML, SYLK, the Unicode text and the three derived from
    // that text.
    EXPECT_EQ(c->GetFormatCount(), 6);
    THandle data = c->GetAsHandle(CF_SYLK);
    ASSERT_EQ(GlobalSize(data), 4u);
    EXPECT_EQ(std::memcmp(GlobalLock(data), bytes, 4), 0);
    GlobalUnlock(data);
    // outside Open ... Close each set empties the clipboard first
    c->SetAsText(u"only");
    EXPECT_FALSE(c->HasFormat(Word(html)));
    c->Clear();
    EXPECT_EQ(CountClipboardFormats(), 0);
    EXPECT_EQ(c->GetAsText(), u"");
}

TEST_F(ClipboardTest, TheClipboardIsOpenedByOneWindowAtATime) {
    HWND a = Make("a", WS_POPUP, Bounds(0, 0, 10, 10));
    HWND b = Make("b", WS_POPUP, Bounds(0, 0, 10, 10));
    EXPECT_FALSE(EmptyClipboard()) << "not open";
    EXPECT_EQ(SetClipboardData(CF_TEXT, GlobalAlloc(GHND, 1)), 0u) << "not open";
    EXPECT_TRUE(OpenClipboard(a));
    EXPECT_FALSE(OpenClipboard(b));
    // The object reports a clipboard held by another window with an exception, where OpenClipboard
    // just returns FALSE.
    EXPECT_THROW(Clipboard()->SetAsText(u"x"), Exception);
    EXPECT_EQ(GetOpenClipboardWindow(), a);
    EXPECT_TRUE(EmptyClipboard());
    // Window a became the owner through EmptyClipboard, and it stays so after closing; that is why
    // it is told below when b empties the clipboard.
    EXPECT_EQ(GetClipboardOwner(), a);
    CloseClipboard();
    EXPECT_EQ(GetClipboardData(CF_TEXT), 0u) << "reading needs it open too";
    // the owner hears when another empties it
    OpenClipboard(b);
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(Count(a, WM_DESTROYCLIPBOARD), 1u);
    EXPECT_EQ(GetClipboardOwner(), b);
}

TEST_F(ClipboardTest, PromisedDataIsRenderedByTheOwnerWhenAskedFor) {
    HWND owner = Make("owner", WS_POPUP, Bounds(0, 0, 10, 10));
    const UINT rtf = RegisterClipboardFormat(u"Rich Text Format");
    On(owner, WM_RENDERFORMAT, [](HWND, UINT, WPARAM fmt, LPARAM, bool& handled) {
        HGLOBAL h = GlobalAlloc(GHND, 6);
        std::memcpy(GlobalLock(h), "{\\rtf}", 6);
        GlobalUnlock(h);
        // The handler sets the data without opening the clipboard, since the reader that asked for
        // the format already has it open.
        SetClipboardData(UINT(fmt), h);
        handled = true;
        return LRESULT(0);
    });
    OpenClipboard(owner);
    EmptyClipboard();
    // A zero handle promises the format without supplying data. The format counts as available
    // from now on, but WM_RENDERFORMAT is sent only when someone reads it.
    SetClipboardData(rtf, 0);
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(rtf));
    EXPECT_EQ(Count(owner, WM_RENDERFORMAT), 0u);
    const THandle h = Clipboard()->GetAsHandle(Word(rtf));
    EXPECT_EQ(Count(owner, WM_RENDERFORMAT), 1u);
    ASSERT_EQ(GlobalSize(h), 6u);
    EXPECT_EQ(std::memcmp(GlobalLock(h), "{\\rtf}", 6), 0);
    GlobalUnlock(h);
}

TEST_F(ClipboardTest, ABitmapSetOnTheClipboardBelongsToIt) {
    HBITMAP bmp = CreateBitmap(4, 4, 1, 32, nullptr);
    ASSERT_NE(bmp, nullptr);
    OpenClipboard(nullptr);
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, reinterpret_cast<THandle>(bmp));
    // Reading gives back the same handle and not a copy, so the reader must not delete it.
    EXPECT_EQ(GetClipboardData(CF_BITMAP), reinterpret_cast<THandle>(bmp));
    EmptyClipboard(); // frees it
    CloseClipboard();
    EXPECT_FALSE(DeleteObject(bmp)) << "already freed";
}

TEST_F(ClipboardTest, MemoryBlocks) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 3);
    auto* p = static_cast<Byte*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    // The OR of the three bytes is 0 only if all of them are, although GMEM_ZEROINIT was not asked
    // for.
    EXPECT_EQ(p[0] | p[1] | p[2], 0) << "zeroed";
    // FALSE is the normal result here: the single lock has been released and the lock count is
    // back to 0.
    EXPECT_FALSE(GlobalUnlock(h));
    // GlobalFree answers 0 on success and returns the handle itself on failure, the reverse of
    // most calls.
    EXPECT_EQ(GlobalFree(h), 0u);
    EXPECT_EQ(GlobalFree(h), h) << "not a block any more";
    EXPECT_EQ(GlobalLock(h), nullptr);
}

} // namespace
} // namespace velmora

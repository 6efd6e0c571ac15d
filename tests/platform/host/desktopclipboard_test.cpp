// The hook through which a presenter's desktop clipboard fills the
// in-process store before the program reads it.
#include "platform/windows/clipboard.h"

#include "tests/support/windowtest.h"

#include <functional>

namespace velmora::test {
namespace {

class DesktopClipboardTest : public WindowTest {};

TEST_F(DesktopClipboardTest, TheDesktopRefillsTheStoreBeforeEachReadButNotFromInsideItself) {
    int refreshes = 0;
    String desktop = u"from another program";
    SetClipboardRefresh([&] {
        ++refreshes;
        // The refresh reads and writes through the ordinary calls.
        if (Clipboard()->GetAsText() != desktop) Clipboard()->SetAsText(desktop);
    });
    EXPECT_EQ(Clipboard()->GetAsText(), u"from another program");
    EXPECT_EQ(refreshes, 1) << "the refresh's own reads do not refresh again";

    const struct {
        const char* Read;
        std::function<void()> Act;
    } reads[] = {
        {"IsClipboardFormatAvailable", [] { IsClipboardFormatAvailable(CF_UNICODETEXT); }},
        {"CountClipboardFormats", [] { CountClipboardFormats(); }},
        {"EnumClipboardFormats(0)", [] { EnumClipboardFormats(0); }},
        {"OpenClipboard", [] {
             OpenClipboard(nullptr);
             CloseClipboard();
         }},
    };
    for (const auto& r : reads) {
        refreshes = 0;
        r.Act();
        EXPECT_EQ(refreshes, 1) << r.Read;
    }

    // While the program holds the clipboard open, the store is left alone.
    ASSERT_TRUE(OpenClipboard(nullptr));
    refreshes = 0;
    desktop = u"changed meanwhile";
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(refreshes, 0);
    CloseClipboard();

    SetClipboardRefresh(nullptr);
    EXPECT_EQ(Clipboard()->GetAsText(), u"from another program");
}

} // namespace
} // namespace velmora::test

/*
 * Checks which addresses and files may be handed to the desktop to open. The tests go from the
 * address rule, through the rule for a whole request, to ShellExecute with the desktop opener
 * installed. A request has to be a plain open without parameters, and its target an openable
 * address or a file picked earlier. The picked files and the installed opener are state that
 * outlives a single call, so the tests set and clear them in a fixed order.
 */
#include "platform/host/shellopen.h"

#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"

#include <string>

namespace velmora::test {
namespace {

class ShellOpenTest : public VelmoraTest {};

// Each refused row breaks one rule, so a failure names the rule through Why. The String
// constructor with a length of 20 counts the 19 characters of the address plus the control
// character after it. The row for length has 20 + 2048 = 2068 characters, all of them otherwise
// acceptable.
TEST_F(ShellOpenTest, OnlyWebAndMailAddressesWithNothingHiddenInThemOpen) {
    const struct {
        String Address;
        bool Openable;
        const char* Why;
    } cases[] = {
        {u"http://example.com", true, "http"},
        {u"https://example.com/path?q=1#top", true, "https with path, query and fragment"},
        {u"HTTPS://EXAMPLE.COM", true, "the scheme in any case"},
        {u"mailto:someone@example.com", true, "mail"},
        {u"MailTo:a@b.example?subject=Hi%20there", true, "mail with a subject"},
        {u"https://b\u00FCcher.example/", true, "a non-ASCII host"},
        {u"", false, "empty"},
        {u"file:///etc/passwd", false, "file address"},
        {u"javascript:alert(1)", false, "script"},
        {u"ftp://example.com", false, "another scheme"},
        {u"example.com", false, "no scheme"},
        {u"-http://example.com", false, "leading '-' (an option to the opener)"},
        {u"--help", false, "an option"},
        {u" http://example.com", false, "leading space"},
        {u"http:example.com", false, "http without //"},
        {u"http://", false, "http without a host"},
        {u"http:///etc/passwd", false, "http with an empty host"},
        {u"mailto:", false, "mail without an address"},
        {u"https://exa mple.com", false, "a space"},
        {u"http://example.com\n", false, "a line feed"},
        {String(u"http://example.com/\x01", 20), false, "a control character"},
        {u"http://example.com/\u0085", false, "a C1 control"},
        {u"http://example.com/\u202Egnp.exe", false, "a direction override"},
        {u"http://example.com/\u2028", false, "a line separator"},
        {String(u"http://example.com/") + Char(0xD800), false, "a broken surrogate pair"},
        {u"https://example.com/" + String(2048, u'a'), false, "too long"},
    };
    for (const auto& c : cases) EXPECT_EQ(IsOpenableAddress(c.Address), c.Openable) << c.Why;
}

TEST_F(ShellOpenTest, AnOpenWithoutParametersOfAnAddressOrAPickedFileIsAllowed) {
    // Builds a record with only the three fields these cases vary; the rest keep their defaults.
    auto request = [](const String& op, const String& file, const String& params = String()) {
        TShellExecuteRecord r;
        r.Operation = op;
        r.File = file;
        r.Parameters = params;
        return r;
    };
    const String report = u"/home/user/Report 2024.pdf";
    // Asked before AddPickedFile, this shows that the later yes for the same path comes from the
    // pick and not from the path itself.
    EXPECT_FALSE(IsShellOpenAllowed(request(u"open", report))) << "not picked";
    AddPickedFile(report);
    AddPickedFile(u"notes.txt");                // relative names are not remembered
    AddPickedFile(String(u"/tmp/a\nb.txt", 12)); // remembered, but never opened
    const struct {
        TShellExecuteRecord Request;
        bool Allowed;
        const char* Why;
    } cases[] = {
        {request(u"open", u"https://example.com"), true, "open an address"},
        {request(u"", u"mailto:a@example.com"), true, "the default operation"},
        {request(u"OPEN", u"https://example.com"), true, "the operation in any case"},
        {request(u"print", u"https://example.com"), false, "another operation"},
        {request(u"runas", u"https://example.com"), false, "another operation"},
        {request(u"open", u"https://example.com", u"--new-window"), false, "parameters"},
        {request(u"open", u"javascript:alert(1)"), false, "not an openable address"},
        {request(u"open", report), true, "a picked file"},
        {request(u"open", u"/home/user/other.pdf"), false, "a file not picked"},
        {request(u"open", u"notes.txt"), false, "a relative name"},
        {request(u"open", String(u"/tmp/a\nb.txt", 12)), false, "a picked name with a control character"},
    };
    for (const auto& c : cases) EXPECT_EQ(IsShellOpenAllowed(c.Request), c.Allowed) << c.Why;

    // The same request that was allowed in the table is refused once the list is cleared.
    ClearPickedFiles();
    EXPECT_FALSE(IsShellOpenAllowed(request(u"open", report)));
}

TEST_F(ShellOpenTest, TheDesktopOpenerRefusesWhatIsNotAllowedAndShellExecuteSaysSo) {
    // The desktop opener is installed here, so the address must be one the rule refuses; an
    // allowed one would start a program on the machine running the test.
    SetShellOpener(&OpenOnDesktop);
    const HINSTANCE r = ShellExecute(nullptr, u"open", u"javascript:alert(1)", u"", u"", 1);
    // Reset before the first check, because a failing ASSERT leaves the function at once.
    SetShellOpener(nullptr);
    // ShellExecute returns its error code in the shape of a handle, so it is compared as an
    // integer.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(r), SE_ERR_ACCESSDENIED);
    // A refused call is recorded as well, with the file as the caller gave it.
    ASSERT_EQ(ShellExecutesRecorded().size(), 1u);
    EXPECT_EQ(ShellExecutesRecorded()[0].File, u"javascript:alert(1)");
}

} // namespace
} // namespace velmora::test

/*
 * Decides which shell requests may reach the desktop and starts xdg-open for those. OpenOnDesktop
 * first asks IsShellOpenAllowed, which wants an open operation without parameters and either an
 * address that IsOpenableAddress accepts or a name in the picked set. That set is one
 * function-static store, filled by AddPickedFile and emptied by ClearPickedFiles, so a file has to
 * be picked before it can be opened. The launcher forks twice and learns of a failed exec through
 * a pipe.
 */
#include "platform/host/shellopen.h"

#include "platform/rtl/unicode.h"

#include <cerrno>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr std::size_t kMaxAddress = 2048;

std::set<String>& Picked() {
    static std::set<String> files;
    return files;
}

// Characters that must not appear in anything handed to the desktop.
bool IsHiding(Char c) {
    if (c <= 0x20 || (c >= 0x7F && c <= 0x9F)) return true;    // controls and white space
    if (c == 0x2028 || c == 0x2029 || c == 0x00A0) return true;  // separators, no-break space
    if (c == 0x200E || c == 0x200F) return true;                 // direction marks
    if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) return true; // direction overrides
    return false;
}

bool HasBrokenSurrogates(const String& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const Char c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate needs a low one right after it, and the pair is then skipped as
            // one: D83D DE00 passes, while a lone DE00 or a D83D at the end is broken.
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return true;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

Char Lower(Char c) { return c >= u'A' && c <= u'Z' ? Char(c - u'A' + u'a') : c; }

String LowerAscii(const String& s) {
    String out;
    for (Char c : s) out.push_back(Lower(c));
    return out;
}

bool IsOpenOperation(const String& op) {
    return op.empty() || LowerAscii(op) == u"open";
}

// Starts `program` with one argument, detached (its parent exits at once, so
// nothing is left to reap). Answers whether the program could be started:
// the pipe closes on a successful exec and carries errno otherwise.
bool LaunchDetached(const std::string& program, const std::string& argument) {
    int fds[2];
    // Close-on-exec is what makes a successful execvp close the write end by itself, so the parent
    // reads end of file.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        if (fork() == 0) {
            setsid();
            execvp(argv[0], argv);
            const int err = errno;
            (void)!write(fds[1], &err, sizeof err);
            _exit(127);
        }
        _exit(0);
    }
    // The parent drops its own write end before reading; with it open, the read would never see
    // end of file.
    close(fds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    while ((n = read(fds[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    close(fds[0]);
    return n == 0;
}

} // namespace

bool IsOpenableAddress(const String& address) {
    if (address.empty() || address.size() > kMaxAddress || HasBrokenSurrogates(address)) return false;
    for (Char c : address)
        if (IsHiding(c)) return false;
    const std::size_t colon = address.find(u':');
    if (colon == String::npos) return false;
    const String scheme = LowerAscii(address.substr(0, colon));
    const String rest = address.substr(colon + 1);
    if (scheme == u"http" || scheme == u"https") {
        if (rest.size() < 3 || rest.compare(0, 2, u"//") != 0) return false;
        const Char first = rest[2];
        return first != u'/' && first != u'?' && first != u'#';
    }
    if (scheme == u"mailto") return !rest.empty();
    return false;
}

void AddPickedFile(const String& fileName) {
    if (!fileName.empty() && fileName[0] == u'/') Picked().insert(fileName);
}

bool IsPickedFile(const String& fileName) { return Picked().count(fileName) != 0; }

void ClearPickedFiles() { Picked().clear(); }

bool IsShellOpenAllowed(const TShellExecuteRecord& request) {
    if (!IsOpenOperation(request.Operation) || !request.Parameters.empty()) return false;
    if (IsOpenableAddress(request.File)) return true;
    if (!IsPickedFile(request.File) || HasBrokenSurrogates(request.File)) return false;
    // Spaces are allowed here, unlike in addresses, since file names may hold them; control
    // characters are refused.
    for (Char c : request.File)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

bool OpenOnDesktop(const TShellExecuteRecord& request) {
    if (!IsShellOpenAllowed(request)) return false;
    return LaunchDetached("xdg-open", StringToUtf8(request.File));
}

} // namespace velmora

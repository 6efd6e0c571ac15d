/*
 * Takes path strings apart and queries or changes the file system through std::filesystem. The
 * Extract and Change routines work on the text alone, around the last delimiter, and never look at
 * the disk. The others convert the name to a UTF-8 path first and use the error_code overloads, so
 * a file system error comes back as false, -1 or a fallback value instead of a C++ exception.
 */
#include "platform/rtl/fileutils.h"

#include "platform/rtl/unicode.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace fs = std::filesystem;

namespace {

fs::path ToPath(const String& s) { return fs::path(StringToUtf8(s)); }

size_t LastDelimiter(const String& s) { return s.find_last_of(PathDelim); }

} // namespace

String ExtractFilePath(const String& fileName) {
    size_t p = LastDelimiter(fileName);
    return p == String::npos ? String() : fileName.substr(0, p + 1);
}

String ExtractFileDir(const String& fileName) {
    size_t p = LastDelimiter(fileName);
    if (p == String::npos) return String();
    // For "/file" the delimiter is itself the folder, so "/" is answered; cutting it off would
    // leave an empty string.
    if (p == 0) return String(1, PathDelim);
    return fileName.substr(0, p);
}

String ExtractFileName(const String& fileName) {
    size_t p = LastDelimiter(fileName);
    return p == String::npos ? fileName : fileName.substr(p + 1);
}

String ExtractFileExt(const String& fileName) {
    size_t dot = fileName.find_last_of(u'.');
    size_t delim = LastDelimiter(fileName);
    // A dot before the last delimiter belongs to a folder: "a.b/c" has no extension.
    if (dot == String::npos || (delim != String::npos && dot < delim)) return String();
    return fileName.substr(dot);
}

String ChangeFileExt(const String& fileName, const String& ext) {
    String e = ExtractFileExt(fileName);
    return fileName.substr(0, fileName.size() - e.size()) + ext;
}

String IncludeTrailingPathDelimiter(const String& path) {
    if (!path.empty() && path.back() == PathDelim) return path;
    return path + PathDelim;
}

String ExcludeTrailingPathDelimiter(const String& path) {
    // The size check keeps the root "/" whole.
    if (path.size() > 1 && path.back() == PathDelim) return path.substr(0, path.size() - 1);
    return path;
}

String ExpandFileName(const String& fileName) {
    std::error_code ec;
    fs::path p = fs::absolute(ToPath(fileName), ec);
    if (ec) return fileName;
    // Normalizing is purely textual: "." and ".." are folded without resolving symbolic links, so
    // the file need not exist.
    return Utf8ToString(p.lexically_normal().string());
}

bool IsPathDelimiter(const String& s, Integer index) {
    return index >= 1 && size_t(index) <= s.size() && s[size_t(index) - 1] == PathDelim;
}

bool FileExists(const String& fileName) {
    std::error_code ec;
    return !fileName.empty() && fs::is_regular_file(ToPath(fileName), ec);
}

bool DirectoryExists(const String& dir) {
    std::error_code ec;
    return !dir.empty() && fs::is_directory(ToPath(dir), ec);
}

bool ForceDirectories(const String& dir) {
    if (dir.empty()) return false;
    std::error_code ec;
    fs::create_directories(ToPath(dir), ec);
    // create_directories answers false for a folder that was already there, so success is judged
    // by whether the folder exists now.
    return DirectoryExists(dir);
}

bool DeleteFile(const String& fileName) {
    std::error_code ec;
    // remove reports a missing file as false without setting ec, so deleting a file that is not
    // there counts as failure.
    return fs::remove(ToPath(fileName), ec) && !ec;
}

bool RenameFile(const String& oldName, const String& newName) {
    // The rename below would replace an existing file, so this check has to come first.
    if (FileExists(newName)) return false; // the platform does not overwrite
    std::error_code ec;
    fs::rename(ToPath(oldName), ToPath(newName), ec);
    return !ec;
}

Int64 FileSizeOf(const String& fileName) {
    std::error_code ec;
    auto n = fs::file_size(ToPath(fileName), ec);
    return ec ? -1 : Int64(n);
}

String GetTempDirectory() {
    std::error_code ec;
    fs::path p = fs::temp_directory_path(ec);
    if (ec) p = "/tmp";
    return IncludeTrailingPathDelimiter(Utf8ToString(p.string()));
}

String GetTempFileName(const String& prefix) {
    static std::mt19937_64 gen{std::random_device{}()};
    String dir = GetTempDirectory();
    // Each try draws 32 random bits as eight hex digits; only a name is chosen, no file is
    // created.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%08llx.tmp", static_cast<unsigned long long>(gen() & 0xFFFFFFFFull));
        String name = dir + prefix + Utf8ToString(buf);
        if (!FileExists(name)) return name;
    }
    return dir + prefix + u"fallback.tmp";
}

String UserConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // An empty variable counts as unset, here and for HOME below.
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.config";
    }
    return IncludeTrailingPathDelimiter(Utf8ToString(base)) + u"velmora/";
}

String ResolveConfigFileName(const String& fileName) {
    // Even "./a.ini" counts as having a folder and stays as it is; only "a.ini" moves to the
    // configuration folder.
    if (fileName.find(PathDelim) != String::npos) return fileName;
    return UserConfigFolder() + fileName;
}

String SysErrorMessage(int errorCode) { return Utf8ToString(std::strerror(errorCode)); }

// Read this right after the failing call, as later library calls may overwrite errno.
int GetLastOSError() { return errno; }

} // namespace velmora

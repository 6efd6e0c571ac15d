// File names and the file system, as the platform's routines name them.
// Paths are Strings; '/' is the path delimiter on this system.
#pragma once

#include "platform/rtl/types.h"

namespace velmora {

inline constexpr Char PathDelim = u'/';
inline constexpr Char DriveDelim = u'\0';
inline constexpr Char PathSep = u':';

String ExtractFilePath(const String& fileName);   // with the trailing delimiter
String ExtractFileDir(const String& fileName);    // without it
String ExtractFileName(const String& fileName);
String ExtractFileExt(const String& fileName);    // ".txt", or "" when none
String ChangeFileExt(const String& fileName, const String& ext);
String IncludeTrailingPathDelimiter(const String& path);
String ExcludeTrailingPathDelimiter(const String& path);
String ExpandFileName(const String& fileName);
bool IsPathDelimiter(const String& s, Integer index); // 1-based

bool FileExists(const String& fileName);
bool DirectoryExists(const String& dir);
bool ForceDirectories(const String& dir);
bool DeleteFile(const String& fileName);
bool RenameFile(const String& oldName, const String& newName);
Int64 FileSizeOf(const String& fileName); // -1 when missing

// The system's temporary folder, with a trailing delimiter.
String GetTempDirectory();
// A new, unused file name in the temporary folder starting with prefix.
String GetTempFileName(const String& prefix);

// The user's configuration folder for this system: $XDG_CONFIG_HOME/velmora/,
// else ~/.config/velmora/ (with a trailing delimiter; created on demand by
// writers, not here). Tests point XDG_CONFIG_HOME at a folder of their own.
String UserConfigFolder();
// A bare file name (no folder) resolves into UserConfigFolder(); a name
// with a folder is kept as it is.
String ResolveConfigFileName(const String& fileName);

// The text of the last system error (errno), for file error messages.
String SysErrorMessage(int errorCode);
int GetLastOSError();

} // namespace velmora

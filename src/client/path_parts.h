#pragma once
// Folder and file-name parts of the Windows paths the server names, and the
// names a file takes on its way into place. Paths are in the ANSI code page:
// the second byte of a double-byte character may look like a backslash and
// is never taken for one.
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace morvalen::client {

struct PathParts {
  std::string folder;  // up to and including the last backslash; empty when there is none
  std::string name;
};

PathParts SplitPath(std::string_view path);

// NAME.EXT -> BASE + "_BackUpFile" + EXT, where BASE is the name before its
// first dot and EXT the last extension with its dot ("a.b.dll" ->
// "a_BackUpFile.dll"; a name without a dot gives "_BackUpFile"). Older runs
// left backups under exactly these names. Different files can share one
// ("a.txt" and "a.b.txt"); `number` 2 and up gives further names of the
// same form ("a_BackUpFile2.txt") for when the first is taken.
std::string BackupName(std::string_view name, int number = 1);
// Where the new content is written before it takes the installed name.
std::string NewFileName(std::string_view name, int number = 1);
// BASE + "_DelFile_" + "YYYYMMDDHHNNSSZZZ" + EXT.
std::string DeletionName(std::string_view name, const platform::LocalDateTime& now);

}  // namespace morvalen::client

/*
 * ReadFileProcess strips a leading "(DEL)" mark and treats a null stream as a deletion; otherwise
 * it writes through WriteReplacing. For an "Update" file it then passes the path to
 * NoteMainFileVersion, which copies its version into the run state. Each file outcome is logged as
 * L3 or E1 and returned as 1 or 0.
 */
#include "client/direct_file_apply.h"

#include <exception>
#include <string>

#include "common/exception_text.h"
#include "common/text_rules.h"

namespace morvalen::client {
namespace {

constexpr std::string_view kFuncFile = "uClient.ReadFileProcess";

// A deletion order names its file after this mark.
constexpr std::string_view kDeleteMark = "(DEL)";

// The text after the last backslash, or the whole path when there is none.
std::string FileNameOf(std::string_view path) {
  const std::size_t at = path.find_last_of('\\');
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

// Folds ASCII letters only, so "Vardo2.exe" matches "vardo2.exe".
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Empty when the path has no backslash, and WriteReplacing then creates no folder.
std::string FolderOf(std::string_view path) {
  const std::size_t at = path.find_last_of('\\');
  return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at));
}

}  // namespace

bool DirectFileApply::WriteReplacing(const std::string& path, std::string_view bytes) {
  const std::string folder = FolderOf(path);
  if (!folder.empty() && !files_.DirectoryExists(folder)) files_.CreateDirectories(folder);
  // For "C:\a.txt" the content first goes to "C:\a.txt_New". When the old file cannot be removed,
  // the new one is dropped and the old one stays.
  const std::string fresh = path + "_New";
  if (!files_.WriteFile(fresh, bytes)) return false;
  if (files_.FileExists(path) && !files_.RemoveFile(path)) {
    files_.RemoveFile(fresh);
    return false;
  }
  return files_.RenameFile(fresh, path);
}

int DirectFileApply::ReadFileProcess(std::string_view ProcType, const protocol::MemoryStream* ReadStream,
                                     std::string_view FilePath, std::int64_t, std::int64_t, bool) {
  std::string path(FilePath);
  // rfind from position 0 tests for the mark as a prefix; a path without it is deleted as it
  // stands.
  if (path.rfind(kDeleteMark, 0) == 0) path.erase(0, kDeleteMark.size());
  try {
    if (ReadStream == nullptr) {
      // A file already gone counts as removed, so a repeated deletion order still returns 1.
      const bool removed = !files_.FileExists(path) || files_.RemoveFile(path);
      log_.LogFileWrite(0, removed ? "L3" : "E1", kFuncFile,
                        std::string(ProcType) + " - Delete, " + path, removed ? "1" : "-1");
      return removed ? 1 : 0;
    }
    const bool written = WriteReplacing(path, ReadStream->data);
    if (written && ProcType == "Update") NoteMainFileVersion(path);
    log_.LogFileWrite(0, written ? "L3" : "E1", kFuncFile,
                      std::string(ProcType) + " - Write, " + path + ", " + std::to_string(ReadStream->Size()),
                      written ? "1" : "-1");
    return written ? 1 : 0;
  } catch (const std::exception& e) {
    log_.LogFileWrite(0, "E1", kFuncFile, common::ExceptionText(e) + ", " + path, "-1");
    return 0;
  }
}

void DirectFileApply::NoteMainFileVersion(const std::string& path) {
  const int code = run_.config.CurProgramCode;
  if (!protocol::IsProgramSlot(code)) return;
  protocol::TUpdateListInfo& info = run_.UpdateListInfo[static_cast<std::size_t>(code)];
  // The main name is trimmed, so "vardo2.exe " with its trailing space still matches.
  if (!SameNameIgnoringCase(FileNameOf(path), common::Trim(info.UPDATE_MAIN_NAME))) return;
  // The server version changes only when the reader returns a version.
  if (const auto version = versions_.Read(path)) info.UPDATE_SERVER_VERS = version->ToString();
}

int DirectFileApply::ReadIniProcess(std::string_view FilePath, std::string_view FieldGroup,
                                    std::string_view FieldName, std::string_view FieldValue) {
  try {
    return ini_.IniWrite(FilePath, FieldGroup, FieldName, FieldValue) ? 1 : 0;
  } catch (const std::exception& e) {
    log_.LogFileWrite(0, "E1", "uClient.ReadIniProcess", common::ExceptionText(e), "-1");
    return 0;
  }
}

}  // namespace morvalen::client

#include "client/direct_file_apply.h"

#include <exception>
#include <string>

#include "common/exception_text.h"

namespace morvalen::client {
namespace {

constexpr std::string_view kFuncFile = "uClient.ReadFileProcess";

std::string FolderOf(std::string_view path) {
  const std::size_t at = path.find_last_of('\\');
  return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at));
}

}  // namespace

bool DirectFileApply::WriteReplacing(const std::string& path, std::string_view bytes) {
  const std::string folder = FolderOf(path);
  if (!folder.empty() && !files_.DirectoryExists(folder)) files_.CreateDirectories(folder);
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
  const std::string path(FilePath);
  try {
    if (ReadStream == nullptr) {
      const bool removed = !files_.FileExists(path) || files_.RemoveFile(path);
      log_.LogFileWrite(0, removed ? "L3" : "E1", kFuncFile,
                        std::string(ProcType) + " - Delete, " + path, removed ? "1" : "-1");
      return removed ? 1 : 0;
    }
    const bool written = WriteReplacing(path, ReadStream->data);
    log_.LogFileWrite(0, written ? "L3" : "E1", kFuncFile,
                      std::string(ProcType) + " - Write, " + path + ", " + std::to_string(ReadStream->Size()),
                      written ? "1" : "-1");
    return written ? 1 : 0;
  } catch (const std::exception& e) {
    log_.LogFileWrite(0, "E1", kFuncFile, common::ExceptionText(e) + ", " + path, "-1");
    return 0;
  }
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

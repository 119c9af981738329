#pragma once
// The received files and script items put in place (ReadFileProcess,
// ReadIniProcess) and the removal of the upload's temporary file
// (ProcFileDelete). Called on the receive thread; the one window change, the
// "Register... " text, goes to the main window through show_file_path.
//
// A file is written beside the installed one as it arrives (CreateNewFile:
// NAME_NewFile.EXT, once the drive was found to have room for it) and
// swapped in only when it is complete, so a failure leaves the old file in
// place and no new file behind. Between BeginBlock and EndBlock the files
// of a data block are kept until the whole block has arrived and then
// swapped in together (InstallTogether), or all deleted. A path the server
// names is checked before anything is written there.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/apply_port.h"
#include "client/safe_replace.h"
#include "common/ini_access.h"
#include "common/system_utilities.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/shell_start.h"
#include "protocol/log_port.h"
#include "protocol/update_run.h"

namespace morvalen::client {

struct FileApplyPorts {
  platform::FileSystem& files;
  platform::ShellStart& shell;
  const platform::Clock& clock;
  common::SystemUtilities& utilities;
  common::IniAccess& ini;
  protocol::UpdateRun& run;
  std::int64_t owner_window = 0;  // FHNO, the owner of the registration program's start
  RetryPolicy retry = {};
  // Where the replacement journal is kept; empty: JournalPath of the program.
  std::string journal = {};
};

// The names the service client's desktop shortcuts carry (UTF-8 here).
inline constexpr std::string_view kServiceClientName = "Selvane.exe";
inline constexpr std::string_view kServiceShortcut1 = "DOVEZ Azarev";
inline constexpr std::string_view kServiceShortcut2 = "모르발렌 에이전트 업데이터";

class FileApply final : public ApplyPort {
 public:
  // Until Attach, lines go to log and the file-path text nowhere.
  FileApply(FileApplyPorts ports, protocol::LogPort& log);
  ~FileApply() override;
  FileApply(const FileApply&) = delete;
  FileApply& operator=(const FileApply&) = delete;

  // The main window: its log panel and its file-path text.
  void Attach(protocol::LogPort& log, std::function<void(std::string_view)> show_file_path);

  // Refused paths and a missing folder that cannot be made are logged by
  // ReadFileProcess, as before; a drive without room for FileSize bytes is
  // logged here ("E1", "... not enough space: N bytes needed, M free").
  std::unique_ptr<IncomingFile> CreateNewFile(std::string_view ProcType, std::string_view FilePath,
                                              std::int64_t FileSize) override;
  int ReadFileProcess(std::string_view ProcType, IncomingFile* ReadStream, std::string_view FilePath,
                      std::int64_t FileSize, std::int64_t FileSizeALL, bool OCXReg) override;
  int ReadIniProcess(std::string_view FilePath, std::string_view FieldGroup, std::string_view FieldName,
                     std::string_view FieldValue) override;
  int ProcFileDelete(std::string_view FilePath);
  // Files received meanwhile are registered and their versions recorded
  // once the block is in place; a block that is not installed says so in
  // one "E1" line when files that had arrived complete are deleted with it.
  void BeginBlock() override;
  bool EndBlock(bool whole) override;

 private:
  // A received file, complete and checked, waiting to take its name.
  struct Staged {
    std::string proc_type, path;
    std::int64_t size = 0;
    bool ocx = false;
    std::string fresh;
  };
  bool Install(const std::vector<Staged>& files);
  ReplaceJournal Journal();
  // A replacement an earlier run left in the journal is settled before a new
  // file is made; the names it still holds when it cannot be are returned.
  std::vector<std::string> SettleEarlierReplacement();
  void DeleteNewFiles(const std::vector<Staged>& files);
  void LogReplaceFailure(const Staged& file, const ReplaceResult& result);
  int DeleteOrder(std::string_view path);
  int WriteFile(std::string_view ProcType, IncomingFile* ReadStream, std::string_view FilePath,
                std::int64_t FileSize, bool OCXReg);
  void RegisterControl(std::string_view ProcType, std::string_view FilePath, bool OCXReg);
  void RecordMainVersion(std::string_view ProcType, std::string_view name, std::string_view FilePath);
  bool PathRefused(std::string_view function, std::string_view step, std::string_view path);
  std::string Code() const;
  protocol::TUpdateResultStatus& Counters();

  FileApplyPorts ports_;
  protocol::LogPort* log_;
  std::function<void(std::string_view)> show_file_path_;
  bool in_block_ = false;
  std::vector<Staged> staged_;
};

}  // namespace morvalen::client

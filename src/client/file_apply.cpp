/*
 * Puts files received from the server in place and applies INI items. CreateNewFile runs as
 * content arrives: it checks the path and free space, settles an earlier replacement left in the
 * journal, and opens a new file beside the target. ReadFileProcess then runs a deletion order or
 * WriteFile, which checks the received size and the new file. WriteFile installs it at once or,
 * between BeginBlock and EndBlock, stages it so a block's files install together. After
 * installation, controls are registered and main-file versions recorded; counters go to the run's
 * result status for the current program code.
 */
#include "client/file_apply.h"

#include <exception>

#include "client/path_parts.h"
#include "client/replace_journal.h"
#include "client/replace_repair.h"
#include "client/run_text.h"
#include "common/exception_text.h"
#include "common/number_format.h"
#include "common/text_rules.h"
#include "protocol/server_path_check.h"

namespace morvalen::client {
namespace {

constexpr std::string_view kFuncReadFile = "uClient.ReadFileProcess";
constexpr std::string_view kFuncReadIni = "uClient.ReadIniProcess";
constexpr std::string_view kFuncProcFileDelete = "uClient.ProcFileDelete";
constexpr std::string_view kDeletePrefix = "(DEL)";
constexpr int kFolderSystem = 0x25;  // the system folder, home of regsvr32.exe

// "Update Process[07] - " for an update, "[11]" for a script, empty for other kinds.
std::string RegisterPrefix(std::string_view ProcType) {
  if (ProcType == "Update") return "Update Process[07] - ";
  if (ProcType == "Script") return "Update Process[11] - ";
  return {};
}

// Compares the extension after the last dot without case: "a.ocx" is a control, while "ocx" with
// no dot and "a.ocx.bak" are not.
bool IsControl(std::string_view path) {
  const std::string_view name = FileNamePart(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext(name.substr(dot));
  for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return ext == ".OCX";
}

// The received content on its way into place: NAME_NewFile.EXT beside the
// installed file, or nowhere when the path is refused, the drive has no
// room for it or the new file cannot be made. Its new file goes with it
// unless it was put in place.
class NewFile final : public IncomingFile {
 public:
  // kSpace tells WriteFile the failure was already logged. kNotCreated makes WriteFile report the
  // file as not created.
  enum class Refusal { kNone, kSpace, kNotCreated };

  // A refused file has no file system and no output, but still counts its bytes, so WriteFile's
  // size check works.
  explicit NewFile(Refusal refusal) : refusal_(refusal) {}
  NewFile(platform::FileSystem& files, std::string path, std::unique_ptr<platform::OutputFile> out)
      : files_(&files), path_(std::move(path)), out_(std::move(out)) {}
  // The output is closed before the file is removed.
  ~NewFile() override {
    out_.reset();
    if (files_ != nullptr && !kept_) files_->RemoveFile(path_);
  }

  // The size counts every byte. After the first failed write, written_ stays false and later bytes
  // are not written, so CheckNewFile sees a partial file.
  void Write(std::string_view bytes) override {
    size_ += bytes.size();
    if (out_ && written_) written_ = out_->Write(bytes);
  }
  std::uint64_t Size() const override { return size_; }

  Refusal refusal() const { return refusal_; }
  const std::string& path() const { return path_; }
  // Every byte reached the file so far.
  bool written() const { return written_; }
  void Close() { out_.reset(); }
  // The file apply takes the new file over.
  void Kept() { kept_ = true; }

 private:
  Refusal refusal_ = Refusal::kNone;
  platform::FileSystem* files_ = nullptr;  // set when the new file was made
  std::string path_;
  std::unique_ptr<platform::OutputFile> out_;
  std::uint64_t size_ = 0;
  // Starts true, so an empty file counts as fully written.
  bool written_ = true;
  bool kept_ = false;
};

// Unlike RegisterPrefix, every kind other than "Script" gets "07" here.
std::string RegisterStep(std::string_view ProcType) { return ProcType == "Script" ? "11" : "07"; }

}  // namespace

// The log is held by pointer so Attach can replace it.
FileApply::FileApply(FileApplyPorts ports, protocol::LogPort& log) : ports_(std::move(ports)), log_(&log) {}

// New files still staged by an unfinished block are deleted with the object.
FileApply::~FileApply() { DeleteNewFiles(staged_); }

void FileApply::Attach(protocol::LogPort& log, std::function<void(std::string_view)> show_file_path) {
  log_ = &log;
  show_file_path_ = std::move(show_file_path);
}

std::string FileApply::Code() const { return ports_.run.UpdateDefaultInfo().PROGRAM_CODE; }

// PROGRAM_CODE is trimmed and parsed, and anything else falls to slot 0: " 6" selects 6, while
// "abc" or a code outside the program slots selects 0.
protocol::TUpdateResultStatus& FileApply::Counters() {
  const std::int64_t code = common::ParseInteger(common::Trim(Code())).value_or(0);
  return ports_.run.UpdateResultStatus[protocol::IsProgramSlot(static_cast<int>(code)) ? code : 0];
}

// A path that is not an absolute drive or UNC path, climbs out with "..",
// holds characters or device names Windows refuses, or is too long.
bool FileApply::PathRefused(std::string_view function, std::string_view step, std::string_view path) {
  // Logs the reason and the echoed path as E1, and returns true when the path is refused.
  const protocol::ServerPathProblem problem = protocol::CheckServerPath(path);
  if (problem == protocol::ServerPathProblem::kNone) return false;
  log_->LogFileWrite(0, "E1", function,
                     std::string(step) + "Invalid Path(" + Code() + "), " +
                         std::string(protocol::ServerPathProblemText(problem)) +
                         ", Path = " + common::EchoedServerText(path),
                     protocol::kLogFail);
  return true;
}

std::unique_ptr<IncomingFile> FileApply::CreateNewFile(std::string_view, std::string_view FilePath,
                                                       std::int64_t FileSize) {
  using Refusal = NewFile::Refusal;
  try {
    if (protocol::CheckServerPath(FilePath) != protocol::ServerPathProblem::kNone)
      return std::make_unique<NewFile>(Refusal::kNotCreated);  // WriteFile refuses the path and says so
    const PathParts parts = SplitPath(FilePath);
    if (!ports_.files.DirectoryExists(parts.folder) && !ports_.files.CreateDirectories(parts.folder))
      return std::make_unique<NewFile>(Refusal::kNotCreated);
    // Not a limit on size: a file the drive cannot hold fails before a
    // byte of it is written, instead of filling the disk on its way.
    const std::optional<std::uint64_t> free = ports_.files.FreeSpace(parts.folder);
    // Free space that cannot be read lets the file through. With 4,000 bytes free, a 5,000-byte
    // file is refused and logged with both numbers grouped.
    if (free && static_cast<std::uint64_t>(FileSize) > *free) {
      log_->LogFileWrite(0, "E1", kFuncReadFile,
                         "Update Process[07] - Download File Error(" + Code() + "), File Name = " + parts.name +
                             ", not enough space: " + common::GroupThousands(FileSize) + " bytes needed, " +
                             common::GroupThousands(static_cast<long long>(*free)) + " free",
                         protocol::kLogFail);
      return std::make_unique<NewFile>(Refusal::kSpace);
    }
    // The journal is settled first. Then every path it still records, and each new file staged in
    // this block, is passed as taken, so FreeNewFilePath picks a name none of them uses.
    std::vector<std::string> taken = SettleEarlierReplacement();
    for (const Staged& staged : staged_) taken.push_back(staged.fresh);
    std::string fresh = FreeNewFilePath(ports_.files, FilePath, taken);
    // An empty name means no free name was found, and it is handled like a file that could not be
    // created.
    std::unique_ptr<platform::OutputFile> out = fresh.empty() ? nullptr : ports_.files.CreateOutput(fresh);
    if (!out) return std::make_unique<NewFile>(Refusal::kNotCreated);
    return std::make_unique<NewFile>(ports_.files, std::move(fresh), std::move(out));
  } catch (const std::exception&) {
    return std::make_unique<NewFile>(Refusal::kNotCreated);  // ReadFileProcess tells
  }
}

int FileApply::ReadFileProcess(std::string_view ProcType, IncomingFile* ReadStream, std::string_view FilePath,
                               std::int64_t FileSize, std::int64_t, bool OCXReg) {
  try {
    // The launcher knows no deletion orders: such a path is refused as a file path.
    if (!ports_.run.IsTollink() && FilePath.substr(0, kDeletePrefix.size()) == kDeletePrefix)
      return DeleteOrder(FilePath.substr(kDeletePrefix.size()));
    return WriteFile(ProcType, ReadStream, FilePath, FileSize, OCXReg);
  } catch (const std::exception& error) {
    log_->LogFileWrite(0, "E1", kFuncReadFile,
                       common::ExceptionText(error) + ", " + std::string(ProcType) + ", " +
                           common::EchoedServerText(FilePath) + ", " + std::to_string(FileSize),
                       protocol::kLogFail);
    return 0;
  }
}

int FileApply::DeleteOrder(std::string_view path) {
  // The path is checked after the "(DEL)" mark is removed.
  if (PathRefused(kFuncReadFile, "Update Process[11] - Delete File ", path)) return 0;
  const PathParts parts = SplitPath(path);
  // The time-based name is used only for the service client, as the rename target. For other files
  // it is replaced by the plain name before deletion.
  std::string target = DeletionName(parts.name, ports_.clock.LocalNow());
  const std::string installed = parts.folder + parts.name;
  // A missing file counts as done (1); the log line shows the folder with the time-based name.
  if (!ports_.files.FileExists(installed)) {
    log_->LogWriteDisplay(0, "L4", kFuncReadFile, protocol::kLogOk,
                          "Update Process[11] - Delete File Not Found(" + Code() + "), Path = " + parts.folder + target,
                          true);
    return 1;
  }
  // Rename and remove go through PatientFiles with the retry settings from the ports, logging
  // under the file function.
  PatientFiles files(ports_.files, *log_, kFuncReadFile, ports_.retry);
  // A failed rename or delete is the order's outcome, logged on its own line.
  auto report = [&](bool done, const std::string& order_path) {
    log_->LogWriteDisplay(0, done ? "L4" : "E4", kFuncReadFile, done ? protocol::kLogOk : protocol::kLogFail,
                          "Update Process[11] - Delete File(" + Code() + "), Path = " + order_path, true);
    return done ? 1 : 0;
  };
  // The renamed file is the one removed, and the desktop shortcuts go only after the rename
  // succeeded.
  if (parts.name == kServiceClientName) {
    // The service client may be running: a renamed executable can go even then.
    if (!files.Rename(installed, parts.folder + target)) return report(false, installed);
    ports_.utilities.SysDeleteDesktopShortcut(Ansi(kServiceShortcut1));
    ports_.utilities.SysDeleteDesktopShortcut(Ansi(kServiceShortcut2));
  } else {
    target = parts.name;
  }
  return report(files.Remove(parts.folder + target), parts.folder + target);
}

int FileApply::WriteFile(std::string_view ProcType, IncomingFile* ReadStream, std::string_view FilePath,
                         std::int64_t FileSize, bool OCXReg) {
  if (PathRefused(kFuncReadFile, "Update Process[07] - Download File ", FilePath)) return 0;
  const PathParts parts = SplitPath(FilePath);
  if (!ports_.files.DirectoryExists(parts.folder) && !ports_.files.CreateDirectories(parts.folder)) {
    throw std::runtime_error("Create Folder Error, " + parts.folder);
  }
  // Without content the file is written empty.
  std::unique_ptr<IncomingFile> empty;
  if (ReadStream == nullptr) ReadStream = (empty = CreateNewFile(ProcType, FilePath, 0)).get();
  auto* file = dynamic_cast<NewFile*>(ReadStream);
  // Only a NewFile made by CreateNewFile can be installed.
  if (file == nullptr) throw std::invalid_argument("a received file of another kind");
  const std::int64_t read_size = static_cast<std::int64_t>(file->Size());
  // A size that differs from what the server announced is logged, and nothing is installed.
  if (read_size != FileSize) {
    log_->LogFileWrite(0, "E1", kFuncReadFile,
                       "Update Process[07] - Download File Error(" + Code() + ")" + ", File Name = " + parts.name +
                           ", Read Size = " + Bytes(read_size) + ", File Size = " + Bytes(FileSize),
                       protocol::kLogFail);
    return 1;
  }
  if (file->refusal() == NewFile::Refusal::kSpace) return 0;  // logged when it was found
  // Ends the output before CheckNewFile inspects the file on disk.
  file->Close();
  // A file never made is reported under the name it would have had beside the target.
  const ReplaceResult checked = file->refusal() == NewFile::Refusal::kNotCreated
                                    ? NewFileNotCreated(parts.folder + NewFileName(parts.name), file->Size())
                                    : CheckNewFile(ports_.files, file->path(), file->Size(), file->written());
  Staged staged{std::string(ProcType), std::string(FilePath), FileSize, OCXReg, file->path()};
  if (!checked.ok()) {
    LogReplaceFailure(staged, checked);
    return 0;
  }
  // Stops NewFile's destructor from removing the file. From here the staged list or Install holds
  // the path, and DeleteNewFiles removes it on failure.
  file->Kept();
  // Inside a block, 1 only means the file was accepted; EndBlock installs it.
  if (in_block_) {
    staged_.push_back(std::move(staged));
    return 1;
  }
  return Install({staged}) ? 1 : 0;
}

void FileApply::LogReplaceFailure(const Staged& file, const ReplaceResult& result) {
  log_->LogFileWrite(0, "E1", kFuncReadFile,
                     "Exception Error - EFCreateError, " + result.detail + ", " + file.proc_type + ", " + file.path +
                         ", " + std::to_string(file.size),
                     protocol::kLogFail);
}

// The files take their names together; then, in the order they came, the
// controls among them are registered and the main file's version recorded.
bool FileApply::Install(const std::vector<Staged>& files) {
  PatientFiles patient(ports_.files, *log_, kFuncReadFile, ports_.retry);
  ReplaceJournal journal = Journal();
  std::vector<StagedFile> swap;
  for (const Staged& file : files) swap.push_back({file.path, file.fresh});
  std::size_t failed = 0;
  // failed receives the index of the file that did not take its name, and only that entry is
  // logged; then the new files of the whole set are deleted.
  const ReplaceResult replaced = InstallTogether(patient, journal, swap, failed);
  if (!replaced.ok()) {
    LogReplaceFailure(files[failed], replaced);
    DeleteNewFiles(files);
    return false;
  }
  // Registration and version recording follow the order the files came in.
  for (const Staged& file : files) {
    // The launcher registers no controls; its counters stay 0.
    if (!ports_.run.IsTollink() && IsControl(file.path)) RegisterControl(file.proc_type, file.path, file.ocx);
    RecordMainVersion(file.proc_type, SplitPath(file.path).name, file.path);
  }
  return true;
}

ReplaceJournal FileApply::Journal() {
  // An empty journal path in the ports selects the default for the kind of run.
  return {ports_.files, ports_.journal.empty() ? JournalPath(ports_.run.IsTollink()) : ports_.journal};
}

// SettleJournal handles a replacement the journal still records, logging through RepairLog. When a
// record survives, its installed, backup and new paths are returned as taken.
std::vector<std::string> FileApply::SettleEarlierReplacement() {
  ReplaceJournal journal = Journal();
  PatientFiles patient(ports_.files, *log_, kFuncReadFile, ports_.retry);
  SettleJournal(patient, journal, RepairLog(*log_, kFuncReadFile));
  ReplaceRecord left;
  std::vector<std::string> held;
  if (journal.Read(left) == ReplaceJournal::State::kRecorded)
    for (const JournalEntry& e : left.entries) held.insert(held.end(), {e.installed, e.backup, e.fresh});
  return held;
}

void FileApply::DeleteNewFiles(const std::vector<Staged>& files) {
  for (const Staged& file : files)
    if (ports_.files.FileExists(file.fresh)) ports_.files.RemoveFile(file.fresh);
}

// New files staged by a block that never ended are deleted before the next block starts.
void FileApply::BeginBlock() {
  DeleteNewFiles(staged_);
  staged_.clear();
  in_block_ = true;
}

// whole tells whether the block arrived complete. An empty block returns whole, and a complete
// block that installs returns true. An incomplete block deletes its new files and logs one line,
// e.g. "Received Files Deleted = 3". A failed install of a single file returns false without that
// line.
bool FileApply::EndBlock(bool whole) {
  in_block_ = false;
  // The list is moved out before installing. staged_ is cleared after the move because a
  // moved-from vector is only valid, not empty.
  const std::vector<Staged> staged = std::move(staged_);
  staged_.clear();
  if (staged.empty()) return whole;
  try {
    if (whole && Install(staged)) return true;
    if (!whole) DeleteNewFiles(staged);
    // One file that failed to take its name has said so on its own line.
    if (whole && staged.size() == 1) return false;
    log_->LogFileWrite(0, "E1", kFuncReadFile,
                       "Update Process[" + RegisterStep(staged.front().proc_type) + "] - Block Not Installed(" +
                           Code() + "), Installed Files Kept, Received Files Deleted = " +
                           std::to_string(staged.size()),
                       protocol::kLogFail);
  } catch (const std::exception& error) {
    DeleteNewFiles(staged);
    log_->LogFileWrite(0, "E1", kFuncReadFile, common::ExceptionText(error), protocol::kLogFail);
  }
  return false;
}

// Each control is counted. With OCXReg false it counts as passed. Otherwise RegisterOcx is called
// with 0 and then with 1, and a 1 from the second call is success. Failing that, regsvr32 /s is
// started from the system folder, or by bare name when the folder is unknown.
void FileApply::RegisterControl(std::string_view ProcType, std::string_view FilePath, bool OCXReg) {
  protocol::TUpdateResultStatus& counters = Counters();
  ++counters.UpdateRegOCXCount;
  const std::string prefix = RegisterPrefix(ProcType);
  const std::string where = Code() + "), Path = " + std::string(FilePath);
  auto note = [&](std::string_view type, protocol::LogResult result, const std::string& text) {
    // Only "Update" and "Script" files get log lines; other kinds are counted silently.
    if (!prefix.empty()) log_->LogWriteDisplay(0, type, kFuncReadFile, result, prefix + text, true);
  };
  if (!OCXReg) {
    ++counters.UpdateRegOCXPass;
    note("L4", protocol::kLogOk, "Not Register OCX(" + where);
    return;
  }
  if (show_file_path_) show_file_path_("Register... " + std::string(FilePath));
  ports_.utilities.RegisterOcx(FilePath, 0);
  if (ports_.utilities.RegisterOcx(FilePath, 1) == 1) {
    ++counters.UpdateRegOCXSuccess;
    note("L4", protocol::kLogOk, "RegistServer OCX(" + where);
    return;
  }
  std::string system_folder;
  ports_.utilities.SysGetWindowsPath(kFolderSystem, system_folder);
  const std::string program =
      system_folder.empty() ? std::string("regsvr32.exe") : common::Trim(system_folder) + "\\regsvr32.exe";
  const std::string arguments[] = {"/s", std::string(FilePath)};
  const std::int64_t started =
      ports_.shell.Open({program, arguments, std::string(), static_cast<platform::WindowHandle>(ports_.owner_window)});
  // A result above 32 counts as success, and 32 or below as failure.
  if (started > 32) {
    ++counters.UpdateRegOCXSuccess;
    note("L4", protocol::kLogOk, "ShellExecute OCX(" + where + ", ShellExecute = " + std::to_string(started));
  } else {
    ++counters.UpdateRegOCXFail;
    note("E4", protocol::kLogFail, "Regist Error OCX(" + where + ", ShellExecute = " + std::to_string(started));
  }
}

// For the current slot, an "Update" file whose trimmed name equals the update list's main name, or
// a "Script" file matching the script list's main name, gets its file version written into that
// list's server version. The name comparison keeps case.
void FileApply::RecordMainVersion(std::string_view ProcType, std::string_view name, std::string_view FilePath) {
  const int slot = ports_.run.config.CurProgramCode;
  if (!protocol::IsProgramSlot(slot)) return;
  std::string* version = nullptr;
  if (ProcType == "Update" && common::Trim(name) == common::Trim(ports_.run.UpdateListInfo[slot].UPDATE_MAIN_NAME)) {
    version = &ports_.run.UpdateListInfo[slot].UPDATE_SERVER_VERS;
  } else if (ProcType == "Script" &&
             common::Trim(name) == common::Trim(ports_.run.ScriptListInfo[slot].SCRIPT_MAIN_NAME)) {
    version = &ports_.run.ScriptListInfo[slot].SCRIPT_SERVER_VERS;
  }
  if (version) ports_.utilities.SysGetFileVersion(FilePath, *version);
}

int FileApply::ReadIniProcess(std::string_view FilePath, std::string_view FieldGroup, std::string_view FieldName,
                              std::string_view FieldValue) {
  try {
    // The step prefix is empty, so the log line starts with "Invalid Path(".
    if (PathRefused(kFuncReadIni, "", FilePath)) return 0;
    // A script changes existing INI files only: writing would create a missing one.
    if (!ports_.files.FileExists(FilePath)) {
      log_->LogFileWrite(0, "E1", kFuncReadIni, "IniFile Not Found - " + std::string(FilePath), protocol::kLogFail);
      return 0;
    }
    // An IniWrite failure returns 0 with no line logged here.
    if (!ports_.ini.IniWrite(FilePath, FieldGroup, FieldName, FieldValue)) return 0;
    // Only this exact item, UpdateServiceUsed = "2" under UpdateInfo in a file named
    // UpdateConfig.ini, also calls RegisterStartProgram with 2 and the run's configuration.
    if (FileNamePart(FilePath) == "UpdateConfig.ini" && FieldGroup == "UpdateInfo" &&
        FieldName == "UpdateServiceUsed" && FieldValue == "2") {
      ports_.utilities.RegisterStartProgram(2, ports_.run.config);
    }
    return 1;
  } catch (const std::exception& error) {
    log_->LogFileWrite(0, "E1", kFuncReadIni,
                       common::ExceptionText(error) + ", " + std::string(FilePath) + ", " + std::string(FieldGroup) +
                           ", " + std::string(FieldName) + ", " + std::string(FieldValue),
                       protocol::kLogFail);
    return 0;
  }
}

// A missing file counts as deleted. A failed removal is thrown and logged as E1 with 0; a removal
// is logged as step 08 with 1.
int FileApply::ProcFileDelete(std::string_view FilePath) {
  try {
    if (!ports_.files.FileExists(FilePath)) return 1;
    PatientFiles files(ports_.files, *log_, kFuncProcFileDelete, ports_.retry);
    if (!files.Remove(FilePath)) throw std::runtime_error("Delete Error, " + std::string(FilePath));
    log_->LogWriteDisplay(0, "L4", kFuncProcFileDelete, protocol::kLogOk,
                          "Update Process[08] - Delete TempFile(" + Code() + "), Path = " + std::string(FilePath), true);
    return 1;
  } catch (const std::exception& error) {
    log_->LogFileWrite(0, "E1", kFuncProcFileDelete, common::ExceptionText(error) + ", " + std::string(FilePath),
                       protocol::kLogFail);
    return 0;
  }
}

}  // namespace morvalen::client

/*
 * Loads the update client's settings from its INI file into UpdateConfig and the log writer, and
 * derives identity codes when the file holds none, writing them back. IniInfoRead builds a Loader
 * and runs its steps in a fixed order. First missing start keys are created and settings and
 * identity are read. An empty update code is then derived, and the program list is built, followed
 * by running state and the title suffix. Launcher mode (IsTollink) skips the widget, card-program
 * and running checks and lists a single program. A std::exception from any step ends the load with
 * result 0, and failed INI writes are reported either way.
 */
#include "common/config_loader.h"

#include <algorithm>
#include <cstdint>

#include "common/exception_text.h"
#include "common/ini_access.h"
#include "common/managed_programs.h"
#include "common/program_window.h"
#include "common/system_utilities.h"
#include "common/program_arguments.h"
#include "common/text_rules.h"

namespace morvalen::common {
namespace {

// Passed as the fallback so that a key reading back exactly this text counts as absent from the
// file.
constexpr std::string_view kMissing = "-9999";
constexpr int kCodeWidth = 10;
// The largest ten-digit value; IdentityNumber rejects anything above it.
constexpr std::int64_t kLargestCode = 9999999999;

// Exactly ten decimal digits: the only form an identity code is stored in.
bool IsTenDigits(std::string_view text) {
  return text.size() == kCodeWidth && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number that fits the ten-digit identity format; anything else (negative,
// longer, not a number) counts as absent, so nothing malformed is derived
// from it or written back.
std::optional<std::int64_t> IdentityNumber(std::string_view text) {
  // For example, "42" yields 42, while "-5" and "12345678901" yield nullopt.
  std::optional<std::int64_t> number = ParseInteger(text);
  if (!number || *number < 0 || *number > kLargestCode) return std::nullopt;
  return number;
}

std::string Path(std::string_view folder, std::string_view file) { return std::string(folder) + std::string(file); }

// Everything one load needs, so the steps stay small.
class Loader {
 public:
  Loader(const platform::Platform& platform, LogWriter& log, UpdateConfig& config)
      : platform_(platform), log_(log), config_(config), ini_(platform.files, log) {}

  void Run();
  // The count is kept by IniAccess, so IniInfoRead can report it even after a step threw.
  int FailedWrites() const { return ini_.FailedWrites(); }

 private:
  std::string Read(std::string_view section, std::string_view key, std::string_view fallback) {
    return ini_.IniRead(config_.ConfigFilePath, section, key, fallback);
  }
  void Write(std::string_view section, std::string_view key, std::string_view value) {
    ini_.IniWrite(config_.ConfigFilePath, section, key, value);
  }
  std::int64_t ReadNumber(std::string_view section, std::string_view key, std::string_view fallback,
                          std::int64_t non_number) {
    // non_number stands in whenever ParseInteger rejects the text that was read.
    return ParseInteger(Read(section, key, fallback)).value_or(non_number);
  }
  // A setting held in a 32-bit integer: a number beyond that range is not a
  // number for it (it must not wrap into a small, meaningful one).
  int ReadInt32(std::string_view section, std::string_view key, std::string_view fallback, int non_number) {
    std::int64_t value = ReadNumber(section, key, fallback, non_number);
    // For example, 4294967297 gives non_number instead of wrapping to 1.
    return value < INT32_MIN || value > INT32_MAX ? non_number : static_cast<int>(value);
  }
  std::string FileVersion(std::string_view path) {
    std::string version;
    SystemUtilities(platform_, log_).SysGetFileVersion(path, version);
    return version;
  }
  std::string TessarinPath() const { return Path(kMorvalenFolder, kTessarinFileName); }
  std::string ZadiziConfigPath() const { return Path(kToolBarFolder, kZadiziConfigFileName); }
  // VTR_ComNo of Tessarin.ini, trimmed and without "-".
  std::string TessarinComNo() {
    return RemoveAll(Trim(ini_.IniRead(TessarinPath(), "VtrInfo", "VTR_ComNo", "")), "-");
  }
  // `digits` new decimal digits, the first drawn from 0..first_bound-1.
  std::string RandomDigits(int first_bound) {
    // RandomDigits(1) always starts with '0', and RandomDigits(2) starts with '0' or '1'; nine
    // random digits follow, giving ten in all.
    std::string text(1, static_cast<char>('0' + platform_.random.Below(first_bound)));
    for (int i = 0; i < 9; ++i) text += static_cast<char>('0' + platform_.random.Below(10));
    return text;
  }

  void CreateMissingStartKeys();
  void ReadSettings();
  void ReadIdentity();
  void DeriveIdentity();
  void TakeCodeFrom(const std::string& candidate, bool& source_flag);
  void DeriveTemporaryIdentity();
  void DeriveLauncherIdentity();
  void CheckWidget();
  void NoteCardPrograms();
  void BuildProgramList();
  void BuildLauncherProgramList();
  bool ExtraConditionHolds(int code) const;
  void NoteRunningPrograms();
  bool IsRunning(int code) const;
  void SetTitleSuffix();

  const platform::Platform& platform_;
  LogWriter& log_;
  UpdateConfig& config_;
  IniAccess ini_;
  bool widget_condition_ = false;
  bool mozala_exists_ = false, vardo_exists_ = false, tuvik_exists_ = false, kelvo_exists_ = false;
};

// Order matters here. ReadSettings sets UpdateSwitchCode and TemporaryNo before ReadIdentity and
// DeriveIdentity use them. The widget and card-program flags are set before BuildProgramList
// filters on them, and NoteRunningPrograms walks the list just built.
void Loader::Run() {
  log_.FormInfo.FVERSION = FileVersion(Path(kUpdateFolder, kTollexFileName));
  config_.ConfigFilePath = Path(kUpdateFolder, kConfigFileName);
  CreateMissingStartKeys();
  ReadSettings();
  ReadIdentity();
  if (Trim(config_.UpdateDefaultInfo.UPDATE_CODE).empty()) DeriveIdentity();
  if (!config_.IsTollink()) {
    CheckWidget();
    NoteCardPrograms();
  }
  config_.IsTollink() ? BuildLauncherProgramList() : BuildProgramList();
  log_.SetLogStyle();
  if (!config_.IsTollink()) NoteRunningPrograms();
  SetTitleSuffix();
}

void Loader::CreateMissingStartKeys() {
  // A default is written only for an absent key, so values already in the file are kept.
  for (const char* key : {"DelayConnect", "DelayClient"})
    if (Read("StartDelay", key, kMissing) == kMissing) Write("StartDelay", key, "200");
  if (Read("UpdateLink", "LinkCode", kMissing) == kMissing) Write("UpdateLink", "LinkCode", "");
  if (Read("UpdateSwitch", "Code", kMissing) == kMissing) Write("UpdateSwitch", "Code", "");
}

void Loader::ReadSettings() {
  log_.LogWriteFlag = ReadInt32("Log", "LogWriteFlag", "1", 1);
  log_.LogDeleteFlag = ReadInt32("Log", "LogDeleteFlag", "1", 1);
  config_.AutoStartRegType = ReadInt32("UpdateInfo", "AutoStartRegType", "0", 0);
  config_.AutoStartRegPath0 = Read("UpdateInfo", "AutoStartRegPath0", "");
  config_.AutoStartRegPath1 = Read("UpdateInfo", "AutoStartRegPath1", "");
  // ParseInteger gives an optional, and a nullopt compares unequal to 1, so unparsable text turns
  // the flag off.
  config_.MessageOutput = ParseInteger(Read("UpdateInfo", "MessageOutput", "1")) == 1;
  config_.ReExecute = ParseInteger(Read("UpdateInfo", "ReExecute", "0")) == 1;
  config_.UpdateServiceUsed = ReadInt32("UpdateInfo", "UpdateServiceUsed", "2", 2);
  config_.DelayConnect = ReadNumber("StartDelay", "DelayConnect", "200", 200);
  config_.DelayClient = ReadNumber("StartDelay", "DelayClient", "200", 200);
  config_.LinkCode = Read("UpdateLink", "LinkCode", "");
  config_.UpdateSwitchCode = ReadInt32("UpdateSwitch", "Code", "0", 0);
  config_.TemporaryNo = Trim(Read("UpdateInfo", "TemporaryNo", "0"));
}

void Loader::ReadIdentity() {
  TUpdateDefaultInfo& info = config_.UpdateDefaultInfo;
  info.UPDATE_CODE = RemoveAll(Trim(Read("UpdateInfo", "UpdateCode", "")), "-");
  info.DEVICE_CODE = RemoveAll(Trim(Read("UpdateInfo", "DeviceCode", "")), "-");
  info.BUSINESS_NO = RemoveAll(Trim(Read("UpdateInfo", "BusinessNo", "")), "-");
  // Each INIT_* flag is true when the key reads "0", which is also the default, and false for any
  // other text.
  info.INIT_SYSTEM = Trim(Read("UpdateInfo", "InitialSystem", "0")) == "0";
  info.INIT_UPDATE = Trim(Read("UpdateInfo", "InitialUpdate", "0")) == "0";
  info.INIT_SCRIPT = Trim(Read("UpdateInfo", "InitialScript", "0")) == "0";
  // Switch codes 1 and 2 select a temporary identity; a ten-digit TemporaryNo then fills an empty
  // device code.
  const bool temporary = config_.UpdateSwitchCode == 1 || config_.UpdateSwitchCode == 2;
  if (temporary && IsTenDigits(config_.TemporaryNo) && Trim(info.DEVICE_CODE).empty())
    info.DEVICE_CODE = config_.TemporaryNo;
}

void Loader::DeriveIdentity() {
  // Temporary mode takes precedence over launcher mode.
  if (config_.UpdateSwitchCode == 1 || config_.UpdateSwitchCode == 2) return DeriveTemporaryIdentity();
  if (config_.IsTollink()) return DeriveLauncherIdentity();
  const bool tessarin = platform_.files.FileExists(TessarinPath());
  const bool zadizi_config = platform_.files.FileExists(ZadiziConfigPath());
  // The Tessarin number is tried first. The Zadizi company number is used only when the code is
  // still empty afterwards. For example, a VTR_ComNo of 123-45-67890 becomes 1234567890 and is
  // taken.
  if (tessarin) TakeCodeFrom(TessarinComNo(), config_.UpdateCodeFromVtr);
  if (Trim(config_.UpdateDefaultInfo.UPDATE_CODE).empty() && zadizi_config)
    TakeCodeFrom(RemoveAll(Trim(ini_.IniRead(ZadiziConfigPath(), "Company", "No", "")), "-"),
                 config_.UpdateCodeFromCompany);
}

// A ten-character number becomes both the update code and the business number.
void Loader::TakeCodeFrom(const std::string& candidate, bool& source_flag) {
  // Any candidate other than exactly ten digits leaves config, file and source flag unchanged.
  if (!IsTenDigits(candidate)) return;
  config_.UpdateDefaultInfo.UPDATE_CODE = candidate;
  Write("UpdateInfo", "UpdateCode", candidate);
  config_.UpdateDefaultInfo.BUSINESS_NO = candidate;
  Write("UpdateInfo", "BusinessNo", candidate);
  source_flag = true;
}

void Loader::DeriveTemporaryIdentity() {
  // An absent, malformed or zero TemporaryNo is replaced by a random number whose first digit is
  // 0.
  std::int64_t number = IdentityNumber(Read("UpdateInfo", "TemporaryNo", "0")).value_or(0);
  if (number == 0) number = *ParseInteger(RandomDigits(1));
  TUpdateDefaultInfo& info = config_.UpdateDefaultInfo;
  // The same padded number becomes update code, device code and TemporaryNo, and it is written
  // back so later loads reuse it.
  info.UPDATE_CODE = info.DEVICE_CODE = config_.TemporaryNo = ZeroPadded(number, kCodeWidth);
  Write("UpdateInfo", "UpdateCode", info.UPDATE_CODE);
  Write("UpdateInfo", "TemporaryNo", info.UPDATE_CODE);

  // Without the Tessarin file the business number is zeros, and a ten-digit ComNo is taken as is.
  // Otherwise its first ten characters are parsed: "12345678901" gives 1234567890, and text that
  // IdentityNumber rejects gives 1.
  if (!platform_.files.FileExists(TessarinPath())) {
    info.BUSINESS_NO = ZeroPadded(0, kCodeWidth);
  } else if (std::string com_no = TessarinComNo(); IsTenDigits(com_no)) {
    info.BUSINESS_NO = com_no;
  } else {
    info.BUSINESS_NO = ZeroPadded(IdentityNumber(com_no.substr(0, kCodeWidth)).value_or(1), kCodeWidth);
  }
  Write("UpdateInfo", "BusinessNo", info.BUSINESS_NO);
}

// The launcher identifies itself by a temporary device code only.
void Loader::DeriveLauncherIdentity() {
  TUpdateDefaultInfo& info = config_.UpdateDefaultInfo;
  // The launcher's update and business codes are always zeros.
  info.UPDATE_CODE = info.BUSINESS_NO = ZeroPadded(0, kCodeWidth);
  std::int64_t number = IdentityNumber(Read("UpdateInfo", "TemporaryNo", "0")).value_or(0);
  if (number == 0) {
    // The draw is written back only when nonzero; an all-zero draw is not stored and leaves the
    // device code all zeros.
    const std::string text = RandomDigits(2);
    number = *ParseInteger(text);
    if (number != 0) Write("UpdateInfo", "TemporaryNo", text);
  }
  info.DEVICE_CODE = ZeroPadded(number, kCodeWidth);
}

void Loader::CheckWidget() {
  const std::string program = Path(kToolBarFolder, kZadiziFileName);
  if (!platform_.files.FileExists(program)) return;
  const std::string version = FileVersion(program);
  if (ParseInteger(RemoveAll(version, "1.0.0.")).value_or(0) < 7) {
    for (const char* key : {"22Display", "101Display", "192Display"})
      ini_.IniWrite(ZadiziConfigPath(), "FieldData", key, "1");
  }
  // Program code 2 is included only when a version was read and it is not 1.0.0.4.
  widget_condition_ = !Trim(version).empty() && version != "1.0.0.4";
}

void Loader::NoteCardPrograms() {
  auto exists = [&](const char* file) { return platform_.files.FileExists(Path(kMorvalenFolder, file)); };
  vardo_exists_ = exists("vardo2.exe");
  kelvo_exists_ = exists("kelvo2.exe");
  mozala_exists_ = exists("mozala2.exe");
  tuvik_exists_ = exists("tuvik2.exe");
}

// Codes 2 and 5 to 8 depend on the widget or a card program being present; every other code
// passes.
bool Loader::ExtraConditionHolds(int code) const {
  switch (code) {
    case 2: return widget_condition_;
    case 5: return mozala_exists_;
    case 6: return vardo_exists_;
    case 7: return tuvik_exists_;
    case 8: return kelvo_exists_;
    default: return true;
  }
}

void Loader::BuildProgramList() {
  config_.ProgramCodeList.clear();
  config_.ProgramPathList.clear();
  config_.ProgramCount = config_.ProgramPos = 0;
  // When a program is requested, only its code is kept and the extra conditions are not checked.
  const auto requested = RequestedProgram(config_);
  for (int slot = 0; slot < kProgramSlots; ++slot) {
    // A slot reading "0", which is also the default for an absent key, is skipped.
    const std::string text = Read("UpdateList", "Code" + std::to_string(slot), "0");
    if (text == "0") continue;
    // 64-bit, checked before it is narrowed: a code must not wrap into 0..99.
    const std::int64_t wide_code = ParseInteger(text).value_or(-1);
    const std::string path = Read("UpdateList", "Path" + std::to_string(slot), "");
    // Codes outside 0..kProgramSlots-1 are dropped, as is text that is not a number, which becomes
    // -1.
    if (wide_code < 0 || wide_code >= kProgramSlots) continue;
    const int code = static_cast<int>(wide_code);
    if (requested ? code != *requested : !ExtraConditionHolds(code)) continue;
    // The first accepted code becomes current unless a code is already set.
    if (config_.CurProgramCode == 0) config_.CurProgramCode = code;
    config_.ProgramCodeList.push_back(std::to_string(code));
    config_.ProgramPathList.push_back(path);
    ++config_.ProgramCount;
  }
}

// The launcher handles one program only: the update client itself.
void Loader::BuildLauncherProgramList() {
  config_.ProgramCodeList.clear();
  config_.ProgramPathList.clear();
  config_.ProgramRunningList.clear();
  config_.ProgramReExecList.clear();
  config_.ProgramCount = config_.ProgramPos = 0;
  // Without a Code0 key the launcher list stays empty; any value, even "0", yields the one entry.
  if (Read("UpdateList", "Code0", kMissing) == kMissing) return;
  config_.ProgramCodeList.push_back("0");
  config_.ProgramPathList.push_back(Path(kUpdateFolder, kTollexFileName));
  config_.ProgramCount = 1;
}

void Loader::NoteRunningPrograms() {
  config_.ProgramRunningList.clear();
  config_.ProgramReExecList.clear();
  for (const std::string& text : config_.ProgramCodeList) {
    // Each entry came from std::to_string in BuildProgramList, so it parses. The two lists built
    // here stay index-aligned with ProgramCodeList.
    const int code = static_cast<int>(*ParseInteger(text));
    config_.ProgramRunningList.push_back(IsRunning(code) ? "1" : "0");
    config_.ProgramReExecList.push_back("0");
  }
}

// A nonzero result from FindProgramWindow marks the program as running.
bool Loader::IsRunning(int code) const { return FindProgramWindow(platform_.windows, code) != 0; }

void Loader::SetTitleSuffix() {
  config_.TitleSuffix = {};
  // Only a requested program gets a suffix, placed in slot 0 and built from ExecParam1.
  if (RequestedProgram(config_)) config_.TitleSuffix[0] = " {" + config_.ExecParam1 + "}";
}

}  // namespace

// Returns 1 on success and 0 when a step threw; the error is logged and fields set before the
// throw keep their values. failed_writes may be null.
int IniInfoRead(const platform::Platform& platform, LogWriter& log, UpdateConfig& config, int* failed_writes) {
  Loader loader(platform, log, config);
  int result = 1;
  try {
    loader.Run();
  } catch (const std::exception& error) {
    log.LogFileWrite(log.FormInfo.FHNO, "E1", "pDefine.IniInfoRead", ExceptionText(error), "-1");
    result = 0;
  }
  if (failed_writes) *failed_writes = loader.FailedWrites();
  return result;
}

}  // namespace morvalen::common

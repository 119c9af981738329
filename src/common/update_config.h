#pragma once
// Settings and identity of an update program, loaded once at start-up by
// IniInfoRead, plus the list of programs handled in this run.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace morvalen::common {

// Tollex and Tollink share this code; each difference is one branch on this.
enum class ProgramVariant { kTollex, kTollink };

// Identity of the installation.
struct TUpdateDefaultInfo {
  std::string UPDATE_CODE;   // valid when exactly 10 characters
  std::string DEVICE_CODE;   // valid when exactly 10 characters
  std::string PROGRAM_CODE;  // two-digit code of the program being handled
  std::string BUSINESS_NO;
  bool INIT_SYSTEM = false;
  bool INIT_UPDATE = false;
  bool INIT_SCRIPT = false;
};

struct UpdateConfig {
  ProgramVariant variant = ProgramVariant::kTollex;
  bool IsTollink() const { return variant == ProgramVariant::kTollink; }

  // Command-line arguments 1..4 ("" when absent).
  std::string ExecParam1, ExecParam2, ExecParam3, ExecParam4;

  std::string ConfigFilePath;
  std::int64_t DelayConnect = 200;
  std::int64_t DelayClient = 200;
  std::string LinkCode;
  int UpdateSwitchCode = 0;
  int AutoStartRegType = 0;
  std::string AutoStartRegPath0, AutoStartRegPath1;
  bool MessageOutput = false;
  bool ReExecute = false;
  int UpdateServiceUsed = 0;
  std::string TemporaryNo;

  TUpdateDefaultInfo UpdateDefaultInfo;
  bool UpdateCodeFromVtr = false;
  bool UpdateCodeFromCompany = false;

  // Programs handled in this run: parallel lists, one entry per program.
  std::vector<std::string> ProgramCodeList;     // codes as decimal text
  std::vector<std::string> ProgramPathList;     // executable paths
  std::vector<std::string> ProgramRunningList;  // "1" when its window existed at start
  std::vector<std::string> ProgramReExecList;   // server's re-execution flag, "0" at start
  int ProgramCount = 0;
  int ProgramPos = 0;
  int CurProgramCode = 0;
  std::string CurProgramPath;
  std::string CurProgramVersion;

  std::array<std::string, 4> TitleSuffix;
};

}  // namespace morvalen::common

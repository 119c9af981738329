/*
 * Runs the update programs' start and end chores through a shared context: config, log, INI,
 * files, clock, message boxes and system utilities. The start methods return 1 at once when a
 * single program was requested. Otherwise they act on the configured codes through the INI, the
 * disk or the logon registration, and return 1. In every method an exception is logged as E1 and
 * turned into 0. TollinkChange parks the current launcher under a _Temp name before the upgrade
 * takes its name; its first step tidies a parked image left by an earlier run.
 */
#include "client/self_replacement.h"

#include <exception>

#include "client/run_text.h"
#include "common/exception_text.h"
#include "common/program_arguments.h"
#include "common/text_rules.h"

namespace morvalen::client {
namespace {

constexpr std::string_view kUpdateInfo = "UpdateInfo";
constexpr std::string_view kFuncChange = "uClient.TollinkChange";

// The fields are zero-padded and joined without separators into 17 digits (4+2+2+2+2+2+3), so each
// move of the old client gets a name unique to the millisecond.
std::string Timestamp(const platform::LocalDateTime& t) {
  return common::ZeroPadded(t.year, 4) + common::ZeroPadded(t.month, 2) + common::ZeroPadded(t.day, 2) +
         common::ZeroPadded(t.hour, 2) + common::ZeroPadded(t.minute, 2) + common::ZeroPadded(t.second, 2) +
         common::ZeroPadded(t.millisecond, 3);
}

}  // namespace

bool SelfReplacement::StartedForOneProgram() const { return common::RequestedProgram(ctx_.config).has_value(); }

int SelfReplacement::UpdateInitialSet() {
  try {
    if (StartedForOneProgram()) return 1;
    // The first-use question is Tollex's; the launcher only honours the answer.
    if (ctx_.config.UpdateServiceUsed == 0 && !ctx_.config.IsTollink()) {
      const platform::MessageBoxAnswer answer = ctx_.boxes.Show(
          {.text = Ansi("타르니아 업데이트 서비스를 사용하시겠습니까?          \r\n\r\n"
                        "[Yes] 사용,  [No] 미사용 (미사용 시 최초 1회만 실행)          "),
           .caption = {},
           .icon = platform::MessageBoxIcon::kInformation,
           .buttons = platform::MessageBoxButtons::kYesNo,
           .owner = static_cast<platform::WindowHandle>(ctx_.log.FormInfo.FHNO)});
      // Yes stores 1 and No stores 2. Any other answer stores 0, so the question is asked again at
      // the next start.
      const int used = answer == platform::MessageBoxAnswer::kYes  ? 1
                       : answer == platform::MessageBoxAnswer::kNo ? 2
                                                                   : 0;
      ctx_.config.UpdateServiceUsed = used;
      ctx_.ini.IniWrite(ctx_.config.ConfigFilePath, kUpdateInfo, "UpdateServiceUsed", std::to_string(used));
      // A fresh No only calls the registration with mode 2 and keeps the window open for this run;
      // a stored 2 below also closes it.
      if (used == 2) ctx_.system.RegisterStartProgram(2, ctx_.config);
    } else if (ctx_.config.UpdateServiceUsed == 2) {
      ctx_.system.RegisterStartProgram(2, ctx_.config);
      if (ctx_.close_window) ctx_.close_window();
    }
    return 1;
  } catch (const std::exception& e) {
    ctx_.log.LogFileWrite(0, "E1", "uClient.UpdateInitialSet", common::ExceptionText(e), "-1");
    return 0;
  }
}

int SelfReplacement::UpdateStartSet() {
  try {
    if (StartedForOneProgram()) return 1;
    // Type 1 registers only when the service is in use, and type 2 registers mode 2 whatever the
    // answer. Any other type leaves the registration alone.
    if (ctx_.config.AutoStartRegType == 1 && ctx_.config.UpdateServiceUsed == 1) {
      ctx_.system.RegisterStartProgram(1, ctx_.config);
    } else if (ctx_.config.AutoStartRegType == 2) {
      ctx_.system.RegisterStartProgram(2, ctx_.config);
    }
    return 1;
  } catch (const std::exception& e) {
    ctx_.log.LogFileWrite(0, "E1", "uClient.UpdateStartSet", common::ExceptionText(e), "-1");
    return 0;
  }
}

void SelfReplacement::MoveOldServiceClient(std::string_view suffix) {
  // The suffix keeps the names from the two calling branches apart.
  const std::string target =
      "C:\\Morvalen\\Update\\Selvane_" + Timestamp(ctx_.clock.LocalNow()) + std::string(suffix);
  const std::string names = std::string(kOldServiceClientPath) + " -> " + target;
  if (ctx_.files.RenameFile(kOldServiceClientPath, target)) {
    ctx_.log.LogFileWrite(ctx_.log.FormInfo.FHNO, "L1", "uClient.UpdateSystemChange",
                          "Rename Old System - Success, " + names, "1");
  } else {
    ctx_.log.LogFileWrite(ctx_.log.FormInfo.FHNO, "E1", "uClient.UpdateSystemChange",
                          "Rename Old System - Fail, " + names, "-1");
  }
}

void SelfReplacement::RemoveOldShortcuts() {
  ctx_.system.SysDeleteDesktopShortcut("DOVEZ Azarev");
  ctx_.system.SysDeleteDesktopShortcut(Ansi("모르발렌 에이전트 업데이터"));
}

int SelfReplacement::UpdateSystemChange() {
  try {
    if (StartedForOneProgram()) return 1;
    const int mode = ctx_.config.UpdateSwitchCode;
    // Code 3 is rewritten as 4 in both the INI and the config before the move, so later starts
    // take the lighter branch below. Code 0 switches only when INIT_UPDATE is set.
    if (mode == 3 || (mode == 0 && ctx_.config.UpdateDefaultInfo.INIT_UPDATE)) {
      if (mode == 3) {
        ctx_.ini.IniWrite(ctx_.config.ConfigFilePath, "UpdateSwitch", "Code", "4");
        ctx_.config.UpdateSwitchCode = 4;
      }
      if (ctx_.files.FileExists(kOldServiceClientPath)) MoveOldServiceClient(".exeTemp");
      RemoveOldShortcuts();
      ctx_.system.SysCreateDesktopShortcut(Ansi("타르니아 업데이트"), "", kLauncherPath, "C:\\Morvalen\\Update",
                                           Ansi("업데이트 바로가기 자동생성"));
    } else if (mode == 4 && ctx_.files.FileExists(kOldServiceClientPath)) {
      // With code 4, the old client is moved only if it is on the disk again, and no shortcut is
      // created.
      MoveOldServiceClient(".exeTemp2");
      RemoveOldShortcuts();
    }
    return 1;
  } catch (const std::exception& e) {
    ctx_.log.LogFileWrite(0, "E1", "uClient.UpdateSystemChange", common::ExceptionText(e), "-1");
    return 0;
  }
}

void SelfReplacement::LogSwap(bool ok, const std::string& message) {
  ctx_.log.LogFileWrite(0, ok ? "L1" : "E1", kFuncChange, message, ok ? "1" : "-1");
}

int SelfReplacement::TollinkChange() {
  const std::string A(kLauncherPath), U(kLauncherUpgradePath), T = A + "_Temp";
  try {
    platform::FileSystem& files = ctx_.files;
    // Step 00 tidies an earlier swap. With the launcher in place, a leftover parked image is
    // deleted; with the launcher missing, a run that is not the launcher renames the parked image
    // back.
    if (files.FileExists(A) && files.FileExists(T)) {
      if (files.RemoveFile(T)) LogSwap(true, "Tollink[00] - Delete(" + T + ")");
    } else if (!ctx_.config.IsTollink() && !files.FileExists(A) && files.FileExists(T)) {
      if (files.RenameFile(T, A)) LogSwap(true, "Tollink[00] - Rename(" + T + " -> " + A + ")");
    }
    // Without an upgrade file there is nothing to swap.
    if (!files.FileExists(U)) return 1;
    LogSwap(true, "Tollink[01] - Exists(" + U + ")");
    // If parking fails, the current launcher stays and the upgrade file waits for a later run.
    // Each failure returns 1 after its log line; 0 is kept for exceptions.
    if (files.FileExists(A) && !files.RenameFile(A, T)) {
      LogSwap(false, "Tollink[02] - Rename Fail(" + A + " -> " + T + ")");
      return 1;
    }
    LogSwap(true, "Tollink[02] - Rename(" + A + " -> " + T + ")");
    // If this rename fails, the launcher name is left empty; step 00 restores the parked image on
    // the next run that is not the launcher.
    if (!files.RenameFile(U, A)) {
      LogSwap(false, "Tollink[03] - Rename Fail(" + U + " -> " + A + ")");
      return 1;
    }
    LogSwap(true, "Tollink[03] - Rename(" + U + " -> " + A + ")");
    // The running launcher cannot delete its own parked image: its next run does.
    if (ctx_.config.IsTollink()) return 1;
    if (files.FileExists(T) && files.RemoveFile(T)) {
      LogSwap(true, "Tollink[04] - Delete(" + T + ")");
    } else {
      LogSwap(false, "Tollink[04] - Delete Fail(" + T + ")");
    }
    return 1;
  } catch (const std::exception& e) {
    ctx_.log.LogFileWrite(0, "E1", kFuncChange, common::ExceptionText(e) + ", " + A + " -> " + U, "-1");
    return 0;
  }
}

}  // namespace morvalen::client

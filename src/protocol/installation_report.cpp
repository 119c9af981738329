/*
 * Builds the two installation texts of the R102 request from files on disk: REMARK_02 flags from
 * which files exist and from the update settings, and the REMARK_03 identity from INI values.
 * Every call reads the disk again, and missing files or keys become fixed zero-filled or empty
 * defaults instead of errors. IniText is the single INI reader, and its fallback covers a missing
 * file, section or key alike.
 */
#include "protocol/installation_report.h"

#include <algorithm>
#include <string_view>

#include "common/ini_file.h"
#include "common/managed_programs.h"
#include "common/text_rules.h"

namespace morvalen::protocol {
namespace {

using common::kMorvalenFolder;
using common::kToolBarFolder;
using common::kUpdateFolder;

// Each path is the folder constant and the file name joined as they stand.
const std::string kUpdateConfigIni = std::string(kUpdateFolder) + std::string(common::kConfigFileName);
const std::string kTessarinIni = std::string(kMorvalenFolder) + std::string(common::kTessarinFileName);
const std::string kSelvaneIni = std::string(kUpdateFolder) + std::string(common::kSelvaneConfigFileName);

char Presence(const platform::FileSystem& files, std::string_view folder, std::string_view name) {
  return files.FileExists(std::string(folder) + std::string(name)) ? '1' : '0';
}

// A value of an INI file; fallback when the file, section or key is missing.
std::string IniText(const platform::FileSystem& files, std::string_view path, std::string_view section,
                    std::string_view key, std::string_view fallback) {
  common::IniValue value = common::ReadIniValue(files, path, section, key);
  return value.status == common::IniStatus::kOk ? value.value : std::string(fallback);
}

// Only a value of exactly ten characters after trimming is kept, digits or not; a missing file
// gives "0", which becomes ten zeros.
std::string TemporaryNumber(const platform::FileSystem& files) {
  std::string number = common::Trim(IniText(files, kUpdateConfigIni, "UpdateInfo", "TemporaryNo", "0"));
  return number.size() == 10 ? number : "0000000000";
}

// Empty text is not all digits, so an empty business number counts as malformed.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The business number the service client stored, for the temporary-number identity.
std::string ServiceClientBusinessNumber(const platform::FileSystem& files) {
  // A missing file gives ten zeros, while an existing file with a value that is empty or not all
  // digits gives "0000000009". Hyphens are removed first, so "123-45-67890" becomes "1234567890".
  if (!files.FileExists(kSelvaneIni)) return "0000000000";
  std::string number =
      common::RemoveAll(common::Trim(IniText(files, kSelvaneIni, "CustomerInfo", "business_number", "")), "-");
  if (!AllDigits(number)) return "0000000009";
  return number.substr(0, 19);
}

}  // namespace

// The layout is one code character, four program flags, one flag, the switch code, ten characters
// of temporary number and three more flags: 1 + 4 + 1 + 1 + 10 + 3 = 20 when the switch code has
// one digit.
std::string InstallationFlags(const UpdateRun& run, const platform::FileSystem& files) {
  const common::UpdateConfig& config = run.config;
  std::string flags;
  // When both settings are set, UpdateCodeFromVtr wins and gives '1'.
  flags += config.UpdateCodeFromVtr ? '1' : config.UpdateCodeFromCompany ? '2' : '0';
  for (std::string_view card : {"vardo2.exe", "kelvo2.exe", "mozala2.exe", "tuvik2.exe"})
    flags += Presence(files, kMorvalenFolder, card);
  if (run.IsTollink()) {
    flags += Presence(files, kUpdateFolder, common::kTollexFileName);
  } else {
    flags += '1';
  }
  flags += std::to_string(config.UpdateSwitchCode) + TemporaryNumber(files);
  flags += Presence(files, common::kKioskFolder, common::kKioskFileName);
  flags += Presence(files, kUpdateFolder, common::kSelvaneFileName);
  flags += Presence(files, kToolBarFolder, common::kZadiziFileName);
  return flags;
}

// Three sources by run kind and mode: the Tollink terminal id (19 zeros by default), the service
// client's business number for modes 1 and 2, and otherwise the sub-mall id, or empty when the
// Tessarin file is missing. The first two sources are cut to 19 characters here, and the business
// number inside its own helper.
std::string InstallationIdentity(const UpdateRun& run, const platform::FileSystem& files) {
  if (run.IsTollink()) {
    return IniText(files, kTessarinIni, "ComInfo", "TermId_V10", "0000000000000000000").substr(0, 19);
  }
  int mode = run.config.UpdateSwitchCode;
  if (mode == 1 || mode == 2) return ServiceClientBusinessNumber(files);
  if (!files.FileExists(kTessarinIni)) return "";
  return IniText(files, kTessarinIni, "VtrInfo", "VTR_SKP_SUBMALL_ID", "").substr(0, 19);
}

}  // namespace morvalen::protocol

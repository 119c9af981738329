#pragma once
// Where the card terminal keeps its settings, and its two INI routines. Paths
// are fixed Windows paths; texts are ANSI bytes.
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace morvalen::approval {

inline constexpr std::string_view kSettingsFile = "C:\\Morvalen\\Vardo_setting.ini";
inline constexpr std::string_view kServerSection = "TessarinInfo";
inline constexpr std::string_view kServerIpKey = "vardo_Ip";
inline constexpr std::string_view kServerPortKey = "vardo_Port";
inline constexpr std::string_view kIssueCodeKey = "vardo_Issue_code";
inline constexpr std::string_view kStoreSection = "ComInfo";
inline constexpr std::string_view kStoreNameKey = "Name";
inline constexpr std::string_view kStoreNumberKey = "Number";
inline constexpr std::string_view kStoreTelephoneKey = "Telephone";
inline constexpr std::string_view kStoreAddressKey = "Address";
inline constexpr std::string_view kStorePrintKey = "Print";
inline constexpr std::string_view kCustomerFile = "C:\\Morvalen\\Update\\Selvane.ini";
inline constexpr std::string_view kCustomerSection = "CustomerInfo";
inline constexpr std::string_view kBusinessNumberKey = "business_number";

// The value with blanks around it removed (at most 1023 bytes, as the profile
// API's buffer allows); empty when the file, section or key is missing.
std::string GetIniValue(const platform::FileSystem& files, std::string_view section, std::string_view key,
                        std::string_view file);
// Writes the value, creating file, section and key as needed; false when the
// file cannot be written.
bool PutIniValue(platform::FileSystem& files, std::string_view section, std::string_view key,
                 std::string_view value, std::string_view file);

// The number in "vardo_Port": decimal digits only, 1..65535; nullopt otherwise.
std::optional<int> ParseServerPort(std::string_view text);

}  // namespace morvalen::approval

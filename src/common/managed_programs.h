#pragma once
// The fixed table of managed programs and the installation's well-known files.
#include <string>
#include <string_view>

namespace morvalen::common {

inline constexpr int kProgramSlots = 100;

// Display name of a program code ("" for codes that are not listed).
std::string_view ProgramName(int code);
// Window class (or, for the kiosk, window title) that finds the running program.
std::string_view ProgramWindow(int code);
// True when the program is found by its window title instead of its class.
bool ProgramFoundByTitle(int code);

// Well-known folders and files (ANSI code page).
inline constexpr std::string_view kUpdateFolder = "C:\\Morvalen\\Update\\";
inline constexpr std::string_view kMorvalenFolder = "C:\\Morvalen\\";
inline constexpr std::string_view kToolBarFolder = "C:\\Morvalen\\ToolBar\\";
inline constexpr std::string_view kConfigFileName = "UpdateConfig.ini";
inline constexpr std::string_view kTollexFileName = "Tollex.exe";
inline constexpr std::string_view kTessarinFileName = "Tessarin.ini";
inline constexpr std::string_view kZadiziConfigFileName = "MorvalenZadiziConfig.ini";
inline constexpr std::string_view kZadiziFileName = "MorvalenZadizi.exe";
inline constexpr std::string_view kSelvaneConfigFileName = "Selvane.ini";
inline constexpr std::string_view kSelvaneFileName = "Selvane.exe";
inline constexpr std::string_view kKioskFolder = "C:\\Morvalen\\Kiosk\\Brantel\\";
inline constexpr std::string_view kKioskFileName = "Kiosk_Brantel.exe";

}  // namespace morvalen::common

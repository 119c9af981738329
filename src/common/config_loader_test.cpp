/*
 * Checks IniInfoRead against a temporary drive whose clock, random digits, window list and file
 * versions are all in memory. It covers created start keys and defaults, the parsing rules for
 * stored values, how the identity codes are derived, which programs enter the list and which are
 * running, and damaged or unwritable settings. The last tests cover IniAccess caching and
 * ReadServerSettings. Tests that need a clean start build their own Installation and pass it to
 * Services, so the loader sees only that drive.
 */
#include "common/config_loader.h"

#include <gtest/gtest.h>

#include <map>

#include "common/ini_file.h"
#include "common/server_settings.h"
#include "common/value_encoding.h"
#include "platform/posix/posix_platform.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_file_versions.h"
#include "platform/testing/fake_random.h"
#include "platform/testing/forwarding_files.h"
#include "platform/testing/temp_root.h"
#include "platform/text_codec.h"

namespace morvalen::common {
namespace {

// kConfig is the file the loader creates and writes back to. The tests write VTR_ComNo into
// kTessarin and Company/No into kZadiziConfig as the two other sources of the identity codes.
constexpr const char* kConfig = "C:\\Morvalen\\Update\\UpdateConfig.ini";
constexpr const char* kTessarin = "C:\\Morvalen\\Tessarin.ini";
constexpr const char* kZadiziConfig = "C:\\Morvalen\\ToolBar\\MorvalenZadiziConfig.ini";

// An empty installation: the update and widget folders exist.
struct Installation : platform::testing::TempDrive {
  // Only the two folders are made, so every settings file starts absent; that is the missing-file
  // case unless a test writes one first.
  Installation() {
    files.CreateDirectories("C:\\Morvalen\\Update");
    files.CreateDirectories("C:\\Morvalen\\ToolBar");
  }
};

class ConfigLoaderTest : public ::testing::Test {
 protected:
  // ASSERT_EQ inside a helper only returns from the helper, but the test is still marked failed,
  // so a case never silently runs on settings it could not store.
  void Ini(const char* path, const char* section, const char* key, const std::string& value) {
    ASSERT_EQ(WriteIniValue(drive.files, path, section, key, value), IniStatus::kOk);
  }
  // Every status other than kOk becomes nullopt, so a key that was never written can be told apart
  // from one stored as an empty string.
  std::optional<std::string> Stored(const char* path, const char* section, const char* key) {
    IniValue v = ReadIniValue(drive.files, path, section, key);
    return v.status == IniStatus::kOk ? std::optional(v.value) : std::nullopt;
  }
  void Touch(const char* path) { drive.files.WriteFile(path, "MZ"); }

  // Loads as the given program with the given first argument.
  int Load(ProgramVariant variant = ProgramVariant::kTollex, std::string param1 = "") {
    // The config is reset on every call, so a second Load in one test starts from defaults; drive,
    // log, windows and random keep their state between loads.
    config = UpdateConfig{};
    config.variant = variant;
    config.ExecParam1 = std::move(param1);
    // The header requires FNAME to be set before IniInfoRead, so it is set here for each variant.
    log.FormInfo.FNAME = variant == ProgramVariant::kTollex ? "Tollex" : "Tollink";
    return IniInfoRead(platform, log, config);
  }
  std::vector<std::string> Codes() const { return config.ProgramCodeList; }
  // The loader's services on the given drive and versions; the rest in memory.
  platform::Platform Services(platform::FileSystem& files, platform::FileVersionReader& file_versions) {
    return {files,        clock,     random,    windows,        file_versions, windows,
            os.registry, os.system, os.ocx,    os.shell_links, os.shell};
  }

  // Members are built in declaration order: os uses drive, and platform and log use drive,
  // versions and clock, so those must be declared above them.
  Installation drive;
  platform::testing::FakeClock clock;
  // The values are returned in this order, and each bound asked for is recorded in `bounds`, which
  // later tests inspect.
  platform::testing::FakeRandom random{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  platform::MemoryWindows windows;
  platform::testing::FakeFileVersions versions;
  platform::PosixPlatform os{drive.root.path()};
  platform::Platform platform = Services(drive.files, versions);
  LogWriter log{drive.files, clock};
  UpdateConfig config;
};

TEST_F(ConfigLoaderTest, MissingFileIsCreatedWithTheStartKeysAndDefaultsApply) {
  EXPECT_EQ(Load(), 1);
  // The exact bytes fix CRLF line ends and the creation order: both delays at 200, then an empty
  // LinkCode and an empty Code.
  EXPECT_EQ(drive.files.ReadFile(kConfig),
            "[StartDelay]\r\nDelayConnect=200\r\nDelayClient=200\r\n[UpdateLink]\r\nLinkCode=\r\n"
            "[UpdateSwitch]\r\nCode=\r\n");
  EXPECT_EQ(config.DelayConnect, 200);
  EXPECT_EQ(config.DelayClient, 200);
  EXPECT_EQ(log.LogWriteFlag, 1);
  EXPECT_EQ(log.LogDeleteFlag, 1);
  EXPECT_TRUE(config.MessageOutput);
  EXPECT_FALSE(config.ReExecute);
  EXPECT_EQ(config.UpdateServiceUsed, 2);
  EXPECT_EQ(config.TemporaryNo, "0");
  EXPECT_EQ(config.UpdateDefaultInfo.UPDATE_CODE, "");
  EXPECT_TRUE(config.UpdateDefaultInfo.INIT_SYSTEM);
  EXPECT_EQ(config.ProgramCount, 0);
  EXPECT_EQ(log.LogStyle().LogItemStartData, "[ ") << "the style is set at the end";
}

TEST_F(ConfigLoaderTest, StoredValuesAreReadByTheirRules) {
  Ini(kConfig, "StartDelay", "DelayConnect", "-9999");
  Ini(kConfig, "StartDelay", "DelayClient", "5000000000");
  Ini(kConfig, "Log", "LogWriteFlag", "x");
  Ini(kConfig, "UpdateInfo", "UpdateCode", " 12-345-678-90 ");
  Ini(kConfig, "UpdateInfo", "InitialSystem", " 0 ");
  Ini(kConfig, "UpdateInfo", "InitialUpdate", "1");
  Ini(kConfig, "UpdateInfo", "InitialScript", "abc");
  Ini(kConfig, "UpdateInfo", "MessageOutput", "2");
  Ini(kConfig, "UpdateInfo", "ReExecute", "1");
  Ini(kConfig, "UpdateInfo", "UpdateServiceUsed", "zero");
  // Each stored value is chosen to hit one rule: an out-of-range delay, a delay wider than 32
  // bits, non-numeric text, a code with blanks and dashes, padded and unusual flag texts, and a
  // word where a number belongs.
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(Stored(kConfig, "StartDelay", "DelayConnect"), "200") << "-9999 counts as missing";
  EXPECT_EQ(config.DelayConnect, 200);
  // 5000000000 is kept as it is, so DelayClient holds more than 32 bits; only the negative
  // DelayConnect is treated as missing and rewritten.
  EXPECT_EQ(config.DelayClient, 5000000000);
  EXPECT_EQ(log.LogWriteFlag, 1);
  // The blanks and dashes are removed, so " 12-345-678-90 " gives ten digits.
  EXPECT_EQ(config.UpdateDefaultInfo.UPDATE_CODE, "1234567890");
  // The flags do not simply follow their text: " 0 " leaves INIT_SYSTEM true, "1" leaves
  // INIT_UPDATE false, "abc" gives false and MessageOutput "2" gives false.
  EXPECT_TRUE(config.UpdateDefaultInfo.INIT_SYSTEM);
  EXPECT_FALSE(config.UpdateDefaultInfo.INIT_UPDATE);
  EXPECT_FALSE(config.UpdateDefaultInfo.INIT_SCRIPT);
  EXPECT_FALSE(config.MessageOutput);
  EXPECT_TRUE(config.ReExecute);
  EXPECT_EQ(config.UpdateServiceUsed, 2);
}

TEST_F(ConfigLoaderTest, UpdateCodeComesFromTessarinThenFromTheWidgetSettings) {
  struct Case {
    const char* vtr_com_no;  // nullptr: no Tessarin.ini
    const char* company_no;  // nullptr: no widget settings
    const char* expected_code;
    bool from_vtr, from_company;
  } cases[] = {
      {"123-456-7890", "2222222222", "1234567890", true, false},
      {"12345", "2222-222-222", "2222222222", false, true},
      {nullptr, "2222222222", "2222222222", false, true},
      {"abcdefghij", nullptr, "", false, false},
      {nullptr, "222222222x", "", false, false},
  };
  // Trace: "123-456-7890" is ten digits once the dashes go, so kTessarin wins. "12345" has five
  // digits, so it is passed over and the widget's "2222-222-222" becomes 2222222222. Text that is
  // not digits in the only source present leaves the code empty and sets neither flag.
  for (const Case& c : cases) {
    // Each case gets a fresh drive, so an UpdateCode written back by one case cannot feed the
    // next.
    Installation fresh;
    if (c.vtr_com_no) WriteIniValue(fresh.files, kTessarin, "VtrInfo", "VTR_ComNo", c.vtr_com_no);
    if (c.company_no) WriteIniValue(fresh.files, kZadiziConfig, "Company", "No", c.company_no);
    platform::Platform p = Services(fresh.files, versions);
    LogWriter fresh_log(fresh.files, clock);
    UpdateConfig loaded;
    ASSERT_EQ(IniInfoRead(p, fresh_log, loaded), 1);
    SCOPED_TRACE(std::string(c.vtr_com_no ? c.vtr_com_no : "-") + " / " + (c.company_no ? c.company_no : "-"));
    EXPECT_EQ(loaded.UpdateDefaultInfo.UPDATE_CODE, c.expected_code);
    EXPECT_EQ(loaded.UpdateDefaultInfo.BUSINESS_NO, c.expected_code);
    EXPECT_EQ(loaded.UpdateCodeFromVtr, c.from_vtr);
    EXPECT_EQ(loaded.UpdateCodeFromCompany, c.from_company);
    // Besides the loaded fields, the chosen code is checked as stored under UpdateCode and
    // BusinessNo in kConfig.
    IniValue written = ReadIniValue(fresh.files, kConfig, "UpdateInfo", "UpdateCode");
    EXPECT_EQ(written.value, c.expected_code);
    EXPECT_EQ(ReadIniValue(fresh.files, kConfig, "UpdateInfo", "BusinessNo").value, c.expected_code);
  }
}

TEST_F(ConfigLoaderTest, TemporaryNumberIdentityIsGeneratedOnceAndReused) {
  // Switch code 1 selects the temporary identity; the kTessarin number only supplies the business
  // number here.
  Ini(kConfig, "UpdateSwitch", "Code", "1");
  Ini(kTessarin, "VtrInfo", "VTR_ComNo", "987-654-3210");
  ASSERT_EQ(Load(), 1);
  // First digit 0, then the scripted digits 1..9.
  EXPECT_EQ(random.bounds, std::vector<int>({1, 10, 10, 10, 10, 10, 10, 10, 10, 10}));
  EXPECT_EQ(config.UpdateDefaultInfo.UPDATE_CODE, "0123456789");
  EXPECT_EQ(config.UpdateDefaultInfo.DEVICE_CODE, "0123456789");
  // BUSINESS_NO comes from kTessarin with its dashes removed, while UPDATE_CODE and DEVICE_CODE
  // are the drawn number.
  EXPECT_EQ(config.UpdateDefaultInfo.BUSINESS_NO, "9876543210");
  EXPECT_EQ(Stored(kConfig, "UpdateInfo", "UpdateCode"), "0123456789");
  EXPECT_EQ(Stored(kConfig, "UpdateInfo", "TemporaryNo"), "0123456789");
  EXPECT_EQ(Stored(kConfig, "UpdateInfo", "BusinessNo"), "9876543210");

  // A second run: the stored code is used; nothing new is drawn.
  Ini(kConfig, "UpdateInfo", "UpdateCode", "");
  random.bounds.clear();
  ASSERT_EQ(Load(), 1);
  EXPECT_TRUE(random.bounds.empty());
  EXPECT_EQ(config.UpdateDefaultInfo.UPDATE_CODE, "0123456789");
  EXPECT_EQ(config.UpdateDefaultInfo.DEVICE_CODE, "0123456789") << "device code taken from TemporaryNo";
}

TEST_F(ConfigLoaderTest, TemporaryIdentityBusinessNumberRules) {
  struct Case {
    const char* vtr_com_no;  // nullptr: no Tessarin.ini
    const char* expected;
  } cases[] = {{nullptr, "0000000000"}, {"12-34567890", "1234567890"}, {"12345678901", "1234567890"},
               {"123", "0000000123"},   {"", "0000000001"},            {"abc", "0000000001"}};
  // Trace with switch code 2: no kTessarin gives ten zeros, "12-34567890" gives 1234567890, an
  // 11-digit text keeps its first ten, "123" is left-padded to 0000000123, and an empty or
  // non-digit text gives 0000000001.
  for (const Case& c : cases) {
    Installation fresh;
    WriteIniValue(fresh.files, kConfig, "UpdateSwitch", "Code", "2");
    // A stored "55" is left-padded to 0000000055, which the test expects as UPDATE_CODE in every
    // case.
    WriteIniValue(fresh.files, kConfig, "UpdateInfo", "TemporaryNo", "55");
    if (c.vtr_com_no) WriteIniValue(fresh.files, kTessarin, "VtrInfo", "VTR_ComNo", c.vtr_com_no);
    platform::Platform p = Services(fresh.files, versions);
    LogWriter fresh_log(fresh.files, clock);
    UpdateConfig loaded;
    ASSERT_EQ(IniInfoRead(p, fresh_log, loaded), 1);
    EXPECT_EQ(loaded.UpdateDefaultInfo.UPDATE_CODE, "0000000055");
    EXPECT_EQ(loaded.UpdateDefaultInfo.BUSINESS_NO, c.expected) << (c.vtr_com_no ? c.vtr_com_no : "no file");
  }
}

TEST_F(ConfigLoaderTest, AStoredNumberThatCannotBeATenDigitIdentityCountsAsAbsent) {
  struct Case {
    const char* temporary_no;
    const char* expected;  // the identity loaded and written back
  } cases[] = {
      {"-9223372036854775808", "0123456789"}, {"-5", "0123456789"},   {"12345678901", "0123456789"},
      {"9223372036854775807", "0123456789"},  {"abc", "0123456789"},  {"0000000042", "0000000042"},
      {"9999999999", "9999999999"},           {"-000000005", "0123456789"},
  };
  // Both variants must reject the same texts: negative numbers, signed or padded texts such as
  // "-000000005", more than ten digits, the 64-bit extremes and words. Rejected values are redrawn
  // and written back; only ten plain digits are kept.
  for (ProgramVariant variant : {ProgramVariant::kTollex, ProgramVariant::kTollink}) {
    for (const Case& c : cases) {
      Installation fresh;
      WriteIniValue(fresh.files, kConfig, "UpdateSwitch", "Code", "1");
      WriteIniValue(fresh.files, kConfig, "UpdateInfo", "TemporaryNo", c.temporary_no);
      // A new FakeRandom for each case makes every redraw start from 0 again; the fixture's random
      // would already be used up after the first case.
      platform::testing::FakeRandom digits{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
      platform::Platform p = Services(fresh.files, versions);
      // This copies each service from p but swaps in digits as the random source.
      platform::Platform with_digits{p.files, p.clock, digits, p.windows, p.versions, p.processes,
                                     p.registry, p.system, p.ocx, p.shell_links, p.shell};
      LogWriter fresh_log(fresh.files, clock);
      UpdateConfig loaded;
      loaded.variant = variant;
      ASSERT_EQ(IniInfoRead(with_digits, fresh_log, loaded), 1);
      const std::string name = std::string(c.temporary_no) + (variant == ProgramVariant::kTollink ? " (Tollink)" : "");
      EXPECT_EQ(loaded.UpdateDefaultInfo.UPDATE_CODE, c.expected) << name;
      EXPECT_EQ(loaded.UpdateDefaultInfo.DEVICE_CODE, c.expected) << name;
      EXPECT_EQ(ReadIniValue(fresh.files, kConfig, "UpdateInfo", "TemporaryNo").value, c.expected) << name;
      EXPECT_EQ(ReadIniValue(fresh.files, kConfig, "UpdateInfo", "UpdateCode").value, c.expected) << name;
    }
  }
}

TEST_F(ConfigLoaderTest, NumbersBeyondTheirRangeAreNotTakenForSmallerOnes) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"UpdateSwitch", "Code", "4294967297"},  // would wrap to 1: the temporary identity
      {"Log", "LogWriteFlag", "4294967301"},   // would wrap to 5
      {"UpdateInfo", "AutoStartRegType", "-4294967295"},
      {"UpdateInfo", "UpdateServiceUsed", "4294967296"},
  };
  // Each case stores a single out-of-range value on a fresh drive. For example, 4294967297 is 2^32
  // + 1; cut to 32 bits it would be 1 and would select the temporary identity.
  for (const Case& c : cases) {
    Installation fresh;
    WriteIniValue(fresh.files, kConfig, c.section, c.key, c.value);
    platform::Platform p = Services(fresh.files, versions);
    LogWriter fresh_log(fresh.files, clock);
    UpdateConfig loaded;
    ASSERT_EQ(IniInfoRead(p, fresh_log, loaded), 1);
    // All five defaults are checked in every case, so a wrap in any one key shows up, for instance
    // as a drawn UPDATE_CODE instead of an empty one.
    EXPECT_EQ(loaded.UpdateSwitchCode, 0) << c.key;
    EXPECT_EQ(loaded.UpdateDefaultInfo.UPDATE_CODE, "") << c.key;
    EXPECT_EQ(fresh_log.LogWriteFlag, 1) << c.key;
    EXPECT_EQ(loaded.AutoStartRegType, 0) << c.key;
    EXPECT_EQ(loaded.UpdateServiceUsed, 2) << c.key;
  }
}

TEST_F(ConfigLoaderTest, ProgramListRules) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> slots;  // slot, code text
    std::vector<const char*> present_files;          // in C:\Morvalen
    std::string param1;
    std::vector<std::string> expected;
  } cases[] = {
      {"card program absent", {{0, "0"}, {1, "6"}}, {}, "", {}},
      {"card program present", {{0, "0"}, {1, "6"}}, {"vardo2.exe"}, "", {"6"}},
      {"requested code ignores the condition", {{0, "0"}, {1, "6"}}, {}, "6", {"6"}},
      {"requested code with blanks around it", {{1, "6"}, {2, "7"}}, {"vardo2.exe"}, " 7 ", {"7"}},
      {"another code requested", {{0, "0"}, {1, "6"}}, {"vardo2.exe"}, "3", {}},
      {"duplicates and unknowns", {{1, "1"}, {2, "1"}, {3, "50"}, {4, "98"}}, {}, "", {"1", "1", "50", "98"}},
      {"out of range and non-numeric", {{5, "150"}, {6, "abc"}, {7, "-1"}, {8, "3"}}, {}, "", {"3"}},
      {"each card program by its own file",
       {{1, "5"}, {2, "7"}, {3, "8"}, {4, "6"}},
       {"mozala2.exe", "kelvo2.exe"},
       "",
       {"5", "8"}},
      {"widget without a known version", {{1, "2"}, {2, "3"}}, {}, "", {"3"}},
      {"blank argument is no filter", {{99, "1"}}, {}, " ", {"1"}},
      {"text 00 is code 0", {{1, "00"}}, {}, "", {"0"}},
      {"codes beyond 32 bits do not wrap",
       {{1, "4294967302"}, {2, "-9223372036854775808"}, {3, "4294967297"}, {4, "18446744073709551617"}},
       {"vardo2.exe"},
       "",
       {}},
      {"a requested code beyond 32 bits matches nothing", {{1, "6"}}, {}, "4294967302", {}},
  };
  // Trace: in slots 0 and 1 ("0" and "6"), code 6 is listed only if vardo2.exe exists or
  // ExecParam1 asks for 6, and slot 0's code is not listed. Duplicates and unknown codes such as
  // 50 and 98 stay. 150, -1 and "abc" are dropped, "00" becomes "0", and values beyond 32 bits
  // never wrap onto a real code.
  for (const Case& c : cases) {
    Installation fresh;
    for (auto& [slot, code] : c.slots) {
      // Each slot gets both a Code and a Path key.
      WriteIniValue(fresh.files, kConfig, "UpdateList", ("Code" + std::to_string(slot)).c_str(), code);
      WriteIniValue(fresh.files, kConfig, "UpdateList", ("Path" + std::to_string(slot)).c_str(),
                    "C:\\p" + std::to_string(slot) + ".exe");
    }
    // Each file named in the case is created in the C:\Morvalen folder before the load.
    for (const char* file : c.present_files) fresh.files.WriteFile(std::string("C:\\Morvalen\\") + file, "MZ");
    platform::Platform p = Services(fresh.files, versions);
    LogWriter fresh_log(fresh.files, clock);
    UpdateConfig loaded;
    loaded.ExecParam1 = c.param1;
    ASSERT_EQ(IniInfoRead(p, fresh_log, loaded), 1);
    EXPECT_EQ(loaded.ProgramCodeList, c.expected) << c.name;
    EXPECT_EQ(loaded.ProgramCount, static_cast<int>(c.expected.size())) << c.name;
    EXPECT_EQ(loaded.ProgramPathList.size(), c.expected.size()) << c.name;
    EXPECT_EQ(loaded.ProgramRunningList.size(), c.expected.size()) << c.name;
    // Every listed program starts with a re-execute mark of "0", and CurProgramCode is the first
    // listed code.
    EXPECT_EQ(loaded.ProgramReExecList, std::vector<std::string>(c.expected.size(), "0")) << c.name;
    EXPECT_EQ(loaded.CurProgramCode, c.expected.empty() ? 0 : std::stoi(c.expected[0])) << c.name;
  }
}

TEST_F(ConfigLoaderTest, WidgetVersionDecidesItsConditionAndDisplaySettings) {
  struct Case {
    std::optional<platform::FileVersion> version;
    bool handled;
    bool display_written;
  } cases[] = {
      {platform::FileVersion{1, 0, 0, 4}, false, true},
      {platform::FileVersion{1, 0, 0, 6}, true, true},
      {platform::FileVersion{1, 0, 0, 7}, true, false},
      {platform::FileVersion{2, 0, 0, 1}, true, true},  // "2.0.0.1" is no number: counts as 0
      {std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    Installation fresh;
    fresh.files.WriteFile("C:\\Morvalen\\ToolBar\\MorvalenZadizi.exe", "MZ");
    WriteIniValue(fresh.files, kConfig, "UpdateList", "Code1", "2");
    platform::testing::FakeFileVersions fresh_versions;
    if (c.version) fresh_versions.Set("C:\\Morvalen\\ToolBar\\MorvalenZadizi.exe", *c.version);
    platform::Platform p = Services(fresh.files, fresh_versions);
    LogWriter fresh_log(fresh.files, clock);
    UpdateConfig loaded;
    ASSERT_EQ(IniInfoRead(p, fresh_log, loaded), 1);
    std::string label = c.version ? c.version->ToString() : "no version";
    EXPECT_EQ(loaded.ProgramCount, c.handled ? 1 : 0) << label;
    IniValue display = ReadIniValue(fresh.files, kZadiziConfig, "FieldData", "101Display");
    EXPECT_EQ(display.status == IniStatus::kOk && display.value == "1", c.display_written) << label;
  }
}

TEST_F(ConfigLoaderTest, RunningProgramsAreFoundByClassOrByTitle) {
  Ini(kConfig, "UpdateList", "Code1", "1");
  Ini(kConfig, "UpdateList", "Code2", "4");
  Ini(kConfig, "UpdateList", "Code3", "3");
  Ini(kConfig, "UpdateList", "Code4", "50");
  windows.Add("TFrmMain", "Agent");
  windows.Add("SomeClass", platform::Utf8ToAnsi("브란텔키오스크"));
  windows.Add(platform::Utf8ToAnsi("브란텔키오스크"), "");  // a class of that name does not count for code 4
  windows.Add("", "");                                       // nor does a nameless window for an unlisted code
  // Codes 1 and 4 are expected to be running because of the first two windows; 3 and 50 are not.
  ASSERT_EQ(Load(), 1);
  EXPECT_EQ(config.ProgramRunningList, std::vector<std::string>({"1", "1", "0", "0"}));
}

TEST_F(ConfigLoaderTest, TitleSuffixAndVersionField) {
  versions.Set("C:\\Morvalen\\Update\\Tollex.exe", {24, 7, 25, 42});
  // A numeric first argument becomes the suffix " {6}", and FVERSION is the executable's four
  // version parts joined by dots.
  ASSERT_EQ(Load(ProgramVariant::kTollex, "6"), 1);
  EXPECT_EQ(config.TitleSuffix[0], " {6}");
  EXPECT_EQ(log.FormInfo.FVERSION, "24.7.25.42");
  // A first argument that is not a number gives an empty suffix.
  ASSERT_EQ(Load(ProgramVariant::kTollex, "x"), 1);
  EXPECT_EQ(config.TitleSuffix[0], "");
}

TEST_F(ConfigLoaderTest, LauncherDifferences) {
  Ini(kTessarin, "VtrInfo", "VTR_ComNo", "1234567890");
  Ini(kConfig, "UpdateList", "Code0", "7");
  Ini(kConfig, "UpdateList", "Code1", "1");
  windows.Add("TfrmClient", "running Tollex");
  // The first scripted value, 1, becomes the first digit because the kTollink variant draws it
  // with bound 2; the draws give 1234567890.
  random = platform::testing::FakeRandom{1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  ASSERT_EQ(Load(ProgramVariant::kTollink), 1);
  // For this variant UPDATE_CODE and BUSINESS_NO are ten zeros, even though kTessarin holds a
  // valid number.
  EXPECT_EQ(config.UpdateDefaultInfo.UPDATE_CODE, "0000000000");
  EXPECT_EQ(config.UpdateDefaultInfo.BUSINESS_NO, "0000000000");
  EXPECT_EQ(random.bounds[0], 2) << "first digit from 0..1";
  EXPECT_EQ(config.UpdateDefaultInfo.DEVICE_CODE, "1234567890");
  EXPECT_EQ(Stored(kConfig, "UpdateInfo", "TemporaryNo"), "1234567890");
  // Only TemporaryNo is stored; UpdateCode and BusinessNo are never written for this variant.
  EXPECT_EQ(Stored(kConfig, "UpdateInfo", "UpdateCode"), std::nullopt);
  EXPECT_EQ(Stored(kConfig, "UpdateInfo", "BusinessNo"), std::nullopt);
  EXPECT_FALSE(config.UpdateCodeFromVtr);
  // The list holds only Code0's entry, as code "0" with the variant's own executable path; it has
  // no running or re-execute entries.
  EXPECT_EQ(config.ProgramCodeList, std::vector<std::string>({"0"}));
  EXPECT_EQ(config.ProgramPathList, std::vector<std::string>({"C:\\Morvalen\\Update\\Tollex.exe"}));
  EXPECT_TRUE(config.ProgramRunningList.empty());
  EXPECT_TRUE(config.ProgramReExecList.empty());

  // Without Code0 the launcher's list is empty; a stored number is reused.
  drive.files.WriteFile(kConfig, "[UpdateInfo]\r\nTemporaryNo=42\r\n");
  random.bounds.clear();
  ASSERT_EQ(Load(ProgramVariant::kTollink), 1);
  EXPECT_EQ(config.ProgramCount, 0);
  EXPECT_EQ(config.UpdateDefaultInfo.DEVICE_CODE, "0000000042");
  EXPECT_TRUE(random.bounds.empty());
}

TEST_F(ConfigLoaderTest, DamagedConfigurationFallsBackToDefaults) {
  std::string binary;
  // 64 KiB of bytes, each the top byte of the index times a constant, so the content is not text.
  for (int i = 0; i < 65536; ++i) binary += static_cast<char>((i * 2654435761u) >> 24);
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"binary", binary},
      {"byte-order mark", "\xEF\xBB\xBF[Log]\r\nLogDeleteFlag=3\r\n"},
      {"no final line break", "[Log]\r\nLogDeleteFlag=3"},
      {"keys outside sections", "LogDeleteFlag=4\r\n[Log]\r\nLogDeleteFlag=3\r\n"},
      {"10 MB line", "[Log]\r\nx=" + std::string(10 << 20, 'y') + "\r\nLogDeleteFlag=3\r\n"},
  };
  // Expected: the binary file is read as having no keys, so LogDeleteFlag keeps its default of 1.
  // A byte-order mark, a missing final line break, keys placed before any section and a 10 MB line
  // must all still yield [Log] LogDeleteFlag=3.
  for (const Case& c : cases) {
    Installation fresh;
    fresh.files.WriteFile(kConfig, c.content);
    platform::Platform p = Services(fresh.files, versions);
    LogWriter fresh_log(fresh.files, clock);
    UpdateConfig loaded;
    EXPECT_EQ(IniInfoRead(p, fresh_log, loaded), 1) << c.name;
    EXPECT_EQ(loaded.DelayClient, 200) << c.name;
    EXPECT_EQ(fresh_log.LogDeleteFlag, c.content == binary ? 1 : 3) << c.name;
  }
}

TEST_F(ConfigLoaderTest, UnwritableConfigurationIsLoggedAndDefaultsApply) {
  // A folder at the settings path makes every write fail while the load goes on.
  drive.files.CreateDirectories(kConfig);  // a folder where the file should be
  log.LogWriteFlag = 5;
  ASSERT_EQ(Load(), 1);
  EXPECT_EQ(config.DelayClient, 200);
  std::string text = drive.files.ReadFile(log.LogFile()).value_or("");
  // The load still returns 1 with defaults, and the failed IniWrite's message appears in the log
  // file.
  EXPECT_NE(text.find("Cannot write file C:\\Morvalen\\Update\\UpdateConfig.ini"), std::string::npos) << text;
}

// Counts the whole-file reads of each path.
class CountingFiles final : public platform::testing::ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  std::optional<std::string> ReadFile(std::string_view path) const override {
    // Each whole-file read is counted per path and then forwarded to the wrapped file system.
    ++reads_[std::string(path)];
    return disk_.ReadFile(path);
  }
  int Reads(const std::string& path) const { return reads_[path]; }

 private:
  // The map is mutable because ReadFile is const.
  mutable std::map<std::string, int> reads_;
};

TEST_F(ConfigLoaderTest, AWholeLoadReadsEachSettingsFileOnce) {
  std::string settings = "[StartDelay]\r\nDelayConnect=1\r\nDelayClient=2\r\n[UpdateLink]\r\nLinkCode=\r\n"
                         "[UpdateSwitch]\r\nCode=\r\n[UpdateInfo]\r\nUpdateCode=1234567890\r\n[UpdateList]\r\n";
  for (int slot = 1; slot < 100; ++slot)
    settings += "Code" + std::to_string(slot) + "=1\r\nPath" + std::to_string(slot) + "=C:\\p.exe\r\n";
  settings += "[Big]\r\nline=" + std::string(1 << 20, 'x') + "\r\n";
  drive.files.WriteFile(kConfig, settings);
  CountingFiles counting(drive.files);
  platform::Platform p = Services(counting, versions);
  config.variant = ProgramVariant::kTollex;
  log.FormInfo.FNAME = "Tollex";
  ASSERT_EQ(IniInfoRead(p, log, config), 1);
  EXPECT_EQ(config.ProgramCount, 99);
  EXPECT_EQ(counting.Reads(kConfig), 1) << "the file was read again for keys of the same load";
}

TEST_F(ConfigLoaderTest, ALoadedFileIsReadAgainWhenAnotherWriterChangedIt) {
  drive.files.WriteFile(kConfig, "[UpdateInfo]\r\nSI=a\r\n");
  CountingFiles counting(drive.files);
  IniAccess ini(counting, log);
  EXPECT_EQ(ini.IniRead(kConfig, "UpdateInfo", "SI", "-"), "a");
  ASSERT_TRUE(ini.IniWrite(kConfig, "UpdateInfo", "SP", "b"));
  EXPECT_EQ(ini.IniRead(kConfig, "UpdateInfo", "SP", "-"), "b");
  // The count is taken after a read, a write of the same file and a read of the written key.
  const int reads_after_own_write = counting.Reads(kConfig);
  EXPECT_EQ(ini.IniRead(kConfig, "UpdateInfo", "SI", "-"), "a");
  EXPECT_EQ(counting.Reads(kConfig), reads_after_own_write) << "our own write is known without a read";
  // A write made outside this IniAccess must be seen on the next read, which reads the file again.
  Ini(kConfig, "UpdateInfo", "SI", "changed by another program");
  EXPECT_EQ(ini.IniRead(kConfig, "UpdateInfo", "SI", "-"), "changed by another program");
  // Once the file is removed, the read falls back to its default.
  drive.files.RemoveFile(kConfig);
  EXPECT_EQ(ini.IniRead(kConfig, "UpdateInfo", "SI", "-"), "-");
}

TEST_F(ConfigLoaderTest, ServerSettingsDecodeWithNumericDefaults) {
  struct Case {
    const char* sp;  // nullptr: missing
    const char* st;
    int port, timeout;
  } cases[] = {{nullptr, nullptr, 64211, 3000},
               {"NjUwMDA=", "NTAwMA==", 65000, 5000},
               {"YWJj", "!!", 64211, 3000},
               {"", "", 64211, 3000}};
  IniAccess ini(drive.files, log);
  for (const Case& c : cases) {
    // The whole file is rewritten each time, so SP and ST left over from an earlier case cannot
    // remain.
    drive.files.WriteFile(kConfig, "[UpdateInfo]\r\nSI=MTI3LjAuMC4x\r\n");
    if (c.sp) Ini(kConfig, "UpdateInfo", "SP", c.sp);
    if (c.st) Ini(kConfig, "UpdateInfo", "ST", c.st);
    ServerSettings settings = ReadServerSettings(ini, kConfig);
    EXPECT_EQ(settings.Addr, "127.0.0.1");
    // The cases pair encoded texts with the numbers they must give. Undecodable, non-numeric or
    // empty values fall back to 64211 and 3000.
    EXPECT_EQ(settings.Port, c.port) << (c.sp ? c.sp : "missing");
    EXPECT_EQ(settings.ConnectTimeOut, c.timeout) << (c.st ? c.st : "missing");
  }
}

}  // namespace
}  // namespace morvalen::common

/*
 * Checks the INI routines on a temporary drive. A missing file, section or key reads as empty.
 * Written values read back with trailing blanks removed, and section and key names match whatever
 * their case.
 */
#include "approval/terminal_settings.h"

#include <gtest/gtest.h>

#include "platform/testing/temp_root.h"

namespace morvalen::approval {
namespace {

TEST(TerminalSettingsTest, MissingFileSectionOrKeyReadsEmpty) {
  platform::testing::TempDrive drive;
  // The folder holding the customer file is made first so that both writes below can succeed.
  ASSERT_TRUE(drive.files.CreateDirectories("C:\\Morvalen\\Update"));
  EXPECT_EQ(GetIniValue(drive.files, "TessarinInfo", "vardo_Ip", kSettingsFile), "");
  // Once this key exists the file and its section exist too, so the next two reads test a missing
  // key and a missing section on their own.
  ASSERT_TRUE(PutIniValue(drive.files, "TessarinInfo", "vardo_Ip", "127.0.0.1", kSettingsFile));
  EXPECT_EQ(GetIniValue(drive.files, "TessarinInfo", "vardo_Port", kSettingsFile), "");
  EXPECT_EQ(GetIniValue(drive.files, "ComInfo", "vardo_Ip", kSettingsFile), "");
}

TEST(TerminalSettingsTest, WrittenValuesReadBackTrimmed) {
  platform::testing::TempDrive drive;
  ASSERT_TRUE(drive.files.CreateDirectories("C:\\Morvalen\\Update"));
  ASSERT_TRUE(PutIniValue(drive.files, "ComInfo", "Address", "Seoul 1-2   ", kSettingsFile));
  ASSERT_TRUE(PutIniValue(drive.files, "CustomerInfo", "business_number", "1234567890", kCustomerFile));
  EXPECT_EQ(GetIniValue(drive.files, "ComInfo", "Address", kSettingsFile), "Seoul 1-2");
  // Lower- and upper-case names still find the value stored under "CustomerInfo" and
  // "business_number".
  EXPECT_EQ(GetIniValue(drive.files, "customerinfo", "BUSINESS_NUMBER", kCustomerFile), "1234567890");
}

}  // namespace
}  // namespace morvalen::approval

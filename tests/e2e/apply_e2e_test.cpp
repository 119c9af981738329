// Whole Tollex runs against the update-server simulator that put real files
// in place below a temporary C:\ drive: update files through the safe
// replacement, a script that edits INI files and replaces and deletes files,
// and an upload that the simulator stores and unpacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "real_run.h"
#include "simulator_thread.h"

namespace morvalen {
namespace {

namespace fs = std::filesystem;

using Simulator = testing::SimulatorThread;
using client::ConnectionOptions;
using testing::RealRun;

bool Contains(const std::vector<std::string>& lines, std::string_view part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

TEST(ApplyAgainstSimulatorTest, UpdateFilesReplaceTheInstalledOnes) {
  Simulator sim("[Program 6]\nupdate_id = 1001\nget_code = 0000\nmain_name = vardo2.exe\n"
                "file1 = C:\\Morvalen\\vardo2.exe | 0 | text:new terminal\n"
                "file2 = C:\\Morvalen\\Pad.ocx | 1 | text:control\n"
                "file3 = C:\\Morvalen\\Help\\Deep\\a.b.txt | 0 | random:100000\n");
  RealRun r(sim.port());
  r.t.drive.files.WriteFile("C:\\Morvalen\\vardo2.exe", "old terminal");
  r.t.drive.files.WriteFile("C:\\Morvalen\\vardo2_BackUpFile.exe", "left by an older run");
  ASSERT_TRUE(r.t.RunToEnd());
  sim.Stop();
  EXPECT_EQ(r.Read("C:\\Morvalen\\vardo2.exe"), "new terminal");
  EXPECT_EQ(r.Read("C:\\Morvalen\\Pad.ocx"), "control");
  EXPECT_EQ(r.t.drive.files.FileSize("C:\\Morvalen\\Help\\Deep\\a.b.txt"), 100000u);
  std::vector<std::string> names;
  for (const auto& e : r.t.drive.files.ListDirectory("C:\\Morvalen", "*"))
    if (!e.is_directory) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Pad.ocx", "vardo2.exe", "vardo2_BackUpFile.exe"}))
      << "no backup or new file of this run is left";
  EXPECT_EQ(r.Read("C:\\Morvalen\\vardo2_BackUpFile.exe"), "left by an older run") << "no journal names it";
  const protocol::TUpdateResultStatus& result = r.t.run->UpdateResultStatus[6];
  EXPECT_TRUE(result.UpdateComplete);
  EXPECT_EQ(result.UpdateRegOCXCount, 1);
  // The control is no real control here: registration falls back to the registration program.
  EXPECT_EQ(result.UpdateRegOCXSuccess, 1);
  ASSERT_EQ(r.os.shell.starts().size(), 1u);
  EXPECT_EQ(r.os.shell.starts()[0].parameters, "\"/s\" \"C:\\Morvalen\\Pad.ocx\"");
  EXPECT_TRUE(r.t.presenter.HasLog("ShellExecute OCX(06), Path = C:\\Morvalen\\Pad.ocx"));
}

TEST(ApplyAgainstSimulatorTest, ScriptEditsIniFilesAndReplacesAndDeletesFiles) {
  Simulator sim("[Program 6]\nscript_id = 2001\n"
                "item1 = ini | C:\\Morvalen\\Vardo_setting.ini | Server | Port | 9100\n"
                "item2 = ini | C:\\Morvalen\\Update\\UpdateConfig.ini | UpdateInfo | UpdateServiceUsed | 2\n"
                "item3 = ini | C:\\Morvalen\\Missing.ini | A | B | C\n"
                "item4 = file | C:\\Morvalen\\Help\\notes.txt | text:notes v2\n"
                "item5 = delete | C:\\Morvalen\\old.dll\n"
                "item6 = file | Help\\relative.txt | text:refused\n");
  RealRun r(sim.port());
  r.t.run->config.AutoStartRegPath0 = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  r.os.registry.CreateKey(platform::RegistryHive::kCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run");
  (*r.os.registry.Find(platform::RegistryHive::kCurrentUser,
                       "Software\\Microsoft\\Windows\\CurrentVersion\\Run"))["MORVALENUPDATESERVICE"] = "x";
  r.t.drive.files.WriteFile("C:\\Morvalen\\Vardo_setting.ini", "[Server]\r\nPort=9000\r\n");
  r.t.drive.files.CreateDirectories("C:\\Morvalen\\Help");
  r.t.drive.files.WriteFile("C:\\Morvalen\\Help\\notes.txt", "notes v1");
  r.t.drive.files.WriteFile("C:\\Morvalen\\old.dll", "old");
  ASSERT_TRUE(r.t.RunToEnd());
  sim.Stop();
  EXPECT_EQ(r.t.ini.IniRead("C:\\Morvalen\\Vardo_setting.ini", "Server", "Port", ""), "9100");
  EXPECT_EQ(r.t.ini.IniRead("C:\\Morvalen\\Update\\UpdateConfig.ini", "UpdateInfo", "UpdateServiceUsed", ""), "2");
  EXPECT_TRUE(r.os.registry.Find(platform::RegistryHive::kCurrentUser,
                                 "Software\\Microsoft\\Windows\\CurrentVersion\\Run")->empty());
  EXPECT_FALSE(r.t.drive.files.FileExists("C:\\Morvalen\\Missing.ini"));
  // The refused file item fails the script's block: its other file stays as it was.
  EXPECT_EQ(r.Read("C:\\Morvalen\\Help\\notes.txt"), "notes v1");
  EXPECT_FALSE(r.t.drive.files.FileExists("C:\\Morvalen\\old.dll"));
  const protocol::TUpdateResultStatus& result = r.t.run->UpdateResultStatus[6];
  EXPECT_TRUE(result.ScriptComplete);
  EXPECT_EQ(result.ScriptIniCount, 2);
  EXPECT_TRUE(result.ScriptIniError);
  // A failed item fails the script's result as the server gets it.
  const std::string record = sim.RecordText();
  EXPECT_NE(record.find("CW246"), std::string::npos) << record;
  EXPECT_EQ(record.find("CW241"), std::string::npos) << record;
  const std::string log = r.LogText();
  EXPECT_NE(log.find("IniFile Not Found - C:\\Morvalen\\Missing.ini"), std::string::npos);
  EXPECT_NE(log.find("Invalid Path(06), not an absolute drive or network path"), std::string::npos) << log;
}

// A file that is not put in place fails its download however it failed:
// the installed file stays, the update's result and the code sent to the
// server say so (CW146, a size error), and nothing claims success.
TEST(ApplyAgainstSimulatorTest, FilesThatAreNotPutInPlaceFailTheDownload) {
  const struct {
    const char* name;
    const char* file;
    std::uint64_t disk_space;  // 0: no limit
    std::uint64_t reported_free;  // 0: the disk's own figure
    const char* logged;
  } cases[] = {
      {"body damaged on the way", "C:\\Morvalen\\vardo2.exe | 0 | random:81920 | damaged", 0, 0,
       "gzip trailer does not match the data"},
      {"disk full", "C:\\Morvalen\\vardo2.exe | 0 | random:700000", 491520, 0, "Write Error, 491520 of 700000"},
      // Beyond one write-behind buffer: the disk fills while the writer
      // thread writes, the receive loop reads on.
      {"disk full while the writer thread writes", "C:\\Morvalen\\vardo2.exe | 0 | random:3500000", 2000000, 0,
       "Write Error, 2000000 of 3500000"},
      {"drive too small", "C:\\Morvalen\\vardo2.exe | 0 | random:3500000", 0, 1000000,
       "not enough space: 3,500,000 bytes needed, 1,000,000 free"},
      {"path refused", "Morvalen\\vardo2.exe | 0 | random:1000", 0, 0, "Invalid Path(06)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Simulator sim(std::string("[Program 6]\nupdate_id = 1001\nget_code = 0000\nfile1 = ") + c.file + "\n");
    RealRun r(sim.port());
    if (c.disk_space != 0) r.disk.FillDiskAfter(c.disk_space);
    if (c.reported_free != 0) r.disk.ReportFreeSpace(c.reported_free);
    r.t.drive.files.WriteFile("C:\\Morvalen\\vardo2.exe", "old terminal");
    ASSERT_TRUE(r.t.RunToEnd());
    sim.Stop();
    EXPECT_EQ(r.Read("C:\\Morvalen\\vardo2.exe"), "old terminal");
    EXPECT_EQ(r.Read("C:\\Morvalen\\vardo2_NewFile.exe"), "<missing>") << "the new file is removed";
    const protocol::TUpdateResultStatus& result = r.t.run->UpdateResultStatus[6];
    EXPECT_TRUE(result.UpdateSizeError);
    EXPECT_EQ(result.UpdateFileCount, 0);
    EXPECT_EQ(result.UpdateFileSize, 0);
    const std::string record = sim.RecordText();
    EXPECT_NE(record.find("CW146"), std::string::npos) << record;
    EXPECT_EQ(record.find("CW141"), std::string::npos) << record;
    EXPECT_TRUE(Contains(r.t.presenter.steps, "파일 다운로드 에러"));
    EXPECT_NE(r.LogText().find(c.logged), std::string::npos) << r.LogText();
    EXPECT_EQ(r.LogText().find("Download File Complete"), std::string::npos);
  }
}

// The connection breaks off in the middle of a file of several write-behind
// buffers, while the writer thread writes: the installed file stays, the
// part written is removed, and the run ends without a result of success.
TEST(ApplyAgainstSimulatorTest, FileCutOffInTheMiddleLeavesNothingBehind) {
  Simulator sim("[Program 6]\nupdate_id = 1001\nget_code = 0000\n"
                "file1 = C:\\Morvalen\\vardo2.exe | 0 | random:6000000\n"
                "[Faults]\nR103 = cut-block 4000000\n");
  RealRun r(sim.port());
  r.t.run->config.ExecParam2 = "1";  // a start execution ends by itself after a break
  r.t.drive.files.WriteFile("C:\\Morvalen\\vardo2.exe", "old terminal");
  ASSERT_TRUE(r.t.RunToEnd());
  sim.Stop();
  EXPECT_EQ(r.Read("C:\\Morvalen\\vardo2.exe"), "old terminal");
  EXPECT_EQ(r.Read("C:\\Morvalen\\vardo2_NewFile.exe"), "<missing>");
  EXPECT_FALSE(r.t.run->UpdateResultStatus[6].UpdateComplete);
  EXPECT_EQ(r.t.run->UpdateResultStatus[6].UpdateFileCount, 0);
  EXPECT_EQ(sim.RecordText().find("CW141"), std::string::npos);
  EXPECT_NE(r.LogText().find("In A Data Block"), std::string::npos) << r.LogText();
}

// A block that fails after some of its files arrived complete (a cut
// between two files, a stall, a damaged later file, a total that does not
// match) leaves every installed file as it was and no new file behind; the
// next run installs the whole block.
TEST(ApplyAgainstSimulatorTest, BlockThatFailsChangesNothingAndTheNextRunInstallsItWhole) {
  const std::string program =
      "[Program 6]\nupdate_id = 1001\nget_code = 0000\nmain_name = vardo2.exe\n"
      "file1 = C:\\Morvalen\\vardo2.exe | 0 | text:new terminal\n"
      "file2 = C:\\Morvalen\\Kelpa.dll | 0 | random:300000\n";
  const std::string file3 = "file3 = C:\\Morvalen\\Help\\readme.txt | 0 | text:new readme";
  const struct {
    const char* name;
    std::string scenario;
    const char* logged;
  } cases[] = {
      {"cut between two files", program + file3 + "\n[Faults]\nR103 = cut-after-item 1\n", "In A Data Block"},
      {"stall before the last file", program + file3 + "\n[Faults]\nR103 = cut-after-item 2, stall\n",
       "Block Stalled - "},
      {"damaged later file", program + file3 + " | damaged\n", "gzip trailer does not match the data"},
      {"total that does not match", program + file3 + "\n[Faults]\nR103 = size 300010\n",
       "Block Not Installed(06), Installed Files Kept, Received Files Deleted = 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Simulator faulty(c.scenario);
    RealRun r(faulty.port());
    r.t.run->config.ExecParam2 = "1";  // a start execution ends by itself after a break
    r.t.drive.files.WriteFile("C:\\Morvalen\\vardo2.exe", "old terminal");
    r.t.drive.files.WriteFile("C:\\Morvalen\\Kelpa.dll", "old library");
    ConnectionOptions options;
    options.block_stall_limit = std::chrono::milliseconds(500);
    ASSERT_TRUE(r.t.RunToEnd(std::chrono::seconds(20), options));
    faulty.Stop();
    EXPECT_EQ(r.Read("C:\\Morvalen\\vardo2.exe"), "old terminal");
    EXPECT_TRUE(r.Read("C:\\Morvalen\\Kelpa.dll") == "old library");
    EXPECT_FALSE(r.t.drive.files.FileExists("C:\\Morvalen\\Help\\readme.txt"));
    EXPECT_EQ(r.Files("C:\\Morvalen"), (std::vector<std::string>{"Kelpa.dll", "vardo2.exe"}));
    EXPECT_EQ(r.Files("C:\\Morvalen\\Help"), std::vector<std::string>{});
    EXPECT_EQ(r.t.run->UpdateResultStatus[6].UpdateFileCount, 0);
    EXPECT_EQ(faulty.RecordText().find("CW141"), std::string::npos);
    EXPECT_NE(r.LogText().find(c.logged), std::string::npos) << r.LogText();

    Simulator whole(program + file3 + "\n");
    r.Again(whole.port());
    ASSERT_TRUE(r.t.RunToEnd());
    whole.Stop();
    EXPECT_EQ(r.Read("C:\\Morvalen\\vardo2.exe"), "new terminal");
    EXPECT_EQ(r.t.drive.files.FileSize("C:\\Morvalen\\Kelpa.dll"), 300000u);
    EXPECT_EQ(r.Read("C:\\Morvalen\\Help\\readme.txt"), "new readme");
    EXPECT_EQ(r.Files("C:\\Morvalen"), (std::vector<std::string>{"Kelpa.dll", "vardo2.exe"}));
    EXPECT_NE(whole.RecordText().find("CW141"), std::string::npos) << whole.RecordText();
  }
}

TEST(ApplyAgainstSimulatorTest, ScriptFileThatIsNotPutInPlaceFailsTheScript) {
  Simulator sim("[Program 6]\nscript_id = 2001\n"
                "item1 = ini | C:\\Morvalen\\Vardo_setting.ini | Server | Port | 9100\n"
                "item2 = file | Help\\relative.txt | text:refused\n"
                "item3 = delete | C:\\Morvalen\\..\\old.dll\n");
  RealRun r(sim.port());
  r.t.drive.files.WriteFile("C:\\Morvalen\\Vardo_setting.ini", "[Server]\r\nPort=9000\r\n");
  ASSERT_TRUE(r.t.RunToEnd());
  sim.Stop();
  const protocol::TUpdateResultStatus& result = r.t.run->UpdateResultStatus[6];
  EXPECT_EQ(result.ScriptIniCount, 1);
  EXPECT_EQ(result.ScriptFileCount, 0);
  EXPECT_TRUE(result.ScriptSizeError);
  EXPECT_NE(sim.RecordText().find("CW246"), std::string::npos) << sim.RecordText();
}

TEST(ApplyAgainstSimulatorTest, UploadIsStoredAndUnpackedByTheServer) {
  const fs::path uploads = fs::temp_directory_path() / ("morvalen-uploads-" + std::to_string(::getpid()));
  fs::remove_all(uploads);
  Simulator sim("[Program 6]\nupdate_id = 1001\nget_code = 0101\nfile1 = C:\\Morvalen\\x.txt | 0 | text:x\n",
                uploads.string());
  RealRun r(sim.port());
  r.t.drive.files.WriteFile("C:\\Morvalen\\Update\\Log\\old.log", "earlier log lines");
  ASSERT_TRUE(r.t.RunToEnd());
  sim.Stop();
  const std::string record = sim.RecordText();
  EXPECT_NE(record.find("file name=UpdateConfig.ini"), std::string::npos) << record;
  EXPECT_NE(record.find("folder name=Log.zip"), std::string::npos) << record;
  // The first upload of the first connection.
  const fs::path stored = uploads / "1.1";
  std::ifstream ini(stored / "UpdateConfig.ini", std::ios::binary);
  std::string ini_text((std::istreambuf_iterator<char>(ini)), {});
  EXPECT_EQ(ini_text, r.Read("C:\\Morvalen\\Update\\UpdateConfig.ini"));
  const std::string check = "cd " + stored.string() + " && unzip -tq Log.zip >/dev/null && unzip -l Log.zip";
  FILE* pipe = ::popen(check.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) listing += buffer;
  EXPECT_EQ(::pclose(pipe), 0) << listing;
  EXPECT_NE(listing.find("old.log"), std::string::npos) << listing;
  EXPECT_NE(listing.find("UpdateServiceRTempFile.txt"), std::string::npos) << listing;
  // The archive goes at A104; the marker never stays.
  EXPECT_FALSE(r.t.drive.files.FileExists("C:\\Morvalen\\Update\\Log.zip"));
  EXPECT_FALSE(r.t.drive.files.FileExists("C:\\Morvalen\\Update\\Log\\UpdateServiceRTempFile.txt"));
  fs::remove_all(uploads);
}

}  // namespace
}  // namespace morvalen

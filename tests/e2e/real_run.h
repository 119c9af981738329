#pragma once
// A Tollex run whose files, INI edits and uploads are real, below a
// temporary C:\ drive. Files are put in place through `disk`, which passes
// everything on until a test arms a fault.
#include <algorithm>
#include <string>
#include <vector>
#include <string_view>

#include "client/client_upload.h"
#include "client/file_apply.h"
#include "client/testing/faulty_file_system.h"
#include "client/testing/test_run.h"
#include "common/system_utilities.h"
#include "platform/posix/posix_file_reader.h"
#include "platform/posix/posix_platform.h"

namespace morvalen::testing {

struct RealRun {
  explicit RealRun(int port) : t(common::ProgramVariant::kTollex, port) {
    t.real_apply = &apply;
    t.real_uploader = &upload;
    t.on_client = [this](client::UpdateClient& window) {
      apply.Attach(window.Log(), [&window](std::string_view text) { window.SetFilePath(text); });
    };
    t.drive.files.CreateDirectories("C:\\Morvalen\\Update\\Log");
  }
  std::string Read(std::string_view path) { return t.drive.files.ReadFile(path).value_or("<missing>"); }
  // The files of a folder, sorted, without its subfolders.
  std::vector<std::string> Files(std::string_view folder) {
    std::vector<std::string> names;
    for (const auto& e : t.drive.files.ListDirectory(folder, "*"))
      if (!e.is_directory) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
  }
  // Ready for another run on the same drive, against the server at `port`.
  void Again(int port) {
    protocol::Program_Initialize(*t.run);
    t.server = {"127.0.0.1", port, 200};
    t.run->config.ProgramPos = 0;
  }
  std::string LogText() {
    std::string all;
    for (const auto& e : t.drive.files.ListDirectory("C:\\Morvalen\\Update\\Log\\Tollex", "*.log"))
      all += t.drive.files.ReadFile("C:\\Morvalen\\Update\\Log\\Tollex\\" + e.name).value_or("");
    return all;
  }

  client::testing::TestRun t;
  client::testing::FaultyFileSystem disk{t.drive.files};
  platform::PosixPlatform os{t.drive.root.path()};
  platform::PosixFileReader reader{t.drive.files};
  common::SystemUtilities utilities{os.Get(), t.log};
  protocol::LogWriterPort file_log{t.log};
  client::FileApply apply{{disk, os.shell, t.clock, utilities, t.ini, *t.run, 0, {}}, file_log};
  client::ClientUpload upload{{t.drive.files, reader, t.clock, t.log, file_log,
                               [this](std::string_view path) { return apply.ProcFileDelete(path); }}};
};

}  // namespace morvalen::testing

#pragma once
// One whole update run on this machine for tests and benchmarks: real event
// loop, sockets, threads and timers; a temporary C:\ drive; the recording
// window and apply stand-ins. Short time-outs.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "client/testing/recording_apply.h"
#include "client/testing/recording_presenter.h"
#include "client/update_client.h"
#include "common/ini_access.h"
#include "common/log_writer.h"
#include "common/server_settings.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_event_loop.h"
#include "platform/posix/posix_tcp_socket.h"
#include "platform/testing/fake_file_versions.h"
#include "platform/testing/temp_root.h"
#include "protocol/system_values.h"
#include "protocol/update_run.h"

namespace morvalen::client::testing {

struct TestRun {
  explicit TestRun(common::ProgramVariant variant = common::ProgramVariant::kTollex, int port = 1) {
    common::UpdateConfig& config = run->config;
    config.variant = variant;
    config.ConfigFilePath = "C:\\Morvalen\\Update\\UpdateConfig.ini";
    config.UpdateDefaultInfo.UPDATE_CODE = "1234567890";
    config.UpdateDefaultInfo.DEVICE_CODE = "0000000001";
    config.UpdateDefaultInfo.BUSINESS_NO = "2208112345";
    SetPrograms({variant == common::ProgramVariant::kTollink ? "0" : "6"});
    versions.Set("C:\\Morvalen\\vardo2.exe", {1, 0, 0, 7});
    versions.Set("C:\\Morvalen\\Update\\Tollex.exe", {1, 0, 0, 3});
    drive.files.WriteFile(config.ConfigFilePath, "[UpdateInfo]\r\n");
    protocol::Program_Initialize(*run);
    server.Port = port;
    config.DelayClient = config.DelayConnect = 10;
  }

  void SetPrograms(std::initializer_list<std::string> codes) {
    common::UpdateConfig& config = run->config;
    config.ProgramCodeList.clear();
    config.ProgramPathList.clear();
    for (const std::string& code : codes) {
      config.ProgramCodeList.push_back(code);
      config.ProgramPathList.push_back(code == "0" ? "C:\\Morvalen\\Update\\Tollex.exe" : "C:\\Morvalen\\vardo2.exe");
    }
    config.ProgramRunningList.assign(config.ProgramCodeList.size(), "0");
    config.ProgramReExecList.assign(config.ProgramCodeList.size(), "0");
    config.ProgramCount = static_cast<int>(config.ProgramCodeList.size());
    config.ProgramPos = 0;
  }

  // Runs until the run finishes, the window is closed or an error box shows,
  // at most `limit`. False when the limit ran out.
  bool RunToEnd(std::chrono::milliseconds limit = std::chrono::seconds(20), ConnectionOptions options = {}) {
    client = std::make_unique<UpdateClient>(*run, ports(), options);
    client->UseServer(server);
    if (on_client) on_client(*client);
    bool ended = false;
    presenter.on_end = [&] {
      ended = true;
      loop.Quit();
    };
    auto watchdog = loop.CreateTimer([&] { loop.Quit(); });
    watchdog->SetInterval(limit);
    watchdog->SetEnabled(true);
    client->Start();
    loop.Run();
    watchdog->SetEnabled(false);
    client->Program_Finalization();
    return ended;
  }

  // Every line of the daily log so far.
  std::string LogText() {
    std::string all;
    if (log.LogFolder().empty()) return all;
    for (const auto& entry : drive.files.ListDirectory(log.LogFolder(), "*.log"))
      all += drive.files.ReadFile(log.LogFolder() + entry.name).value_or("");
    return all;
  }

  ClientPorts ports() {
    return {loop,      other_sockets ? *other_sockets : sockets, drive.files, versions,
            log,       ini,     system,
            presenter, real_apply ? *real_apply : apply, real_uploader ? *real_uploader : uploader, programs};
  }

  // Where the run connects: this machine, a short connect time-out.
  common::ServerSettings server{"127.0.0.1", 1, 200};
  platform::testing::TempDrive drive;
  platform::PosixClock clock;
  common::LogWriter log{drive.files, clock};
  common::IniAccess ini{drive.files, log};
  platform::testing::FakeFileVersions versions;
  protocol::FixedSystemValues system{"10.0", "192.168.0.10", "1A2B3C4D"};
  platform::PosixEventLoop loop;
  platform::PosixSocketFactory sockets;
  RecordingPresenter presenter;
  RecordingApply apply;
  AnnouncementOnlyUploader uploader;
  NoRunningPrograms programs;
  // The real operations in place of the recording ones, when a test sets them;
  // on_client plugs them into the window once it exists.
  ApplyPort* real_apply = nullptr;
  FileUploader* real_uploader = nullptr;
  platform::SocketFactory* other_sockets = nullptr;
  std::function<void(UpdateClient&)> on_client;
  std::unique_ptr<protocol::UpdateRun> run = std::make_unique<protocol::UpdateRun>();
  std::unique_ptr<UpdateClient> client;
};

}  // namespace morvalen::client::testing

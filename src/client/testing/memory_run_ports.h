#pragma once
// The update run's ports for driving receive steps by hand, all in memory:
// memory files, a fixed clock and system values, an event loop that runs
// hand-overs at once, the recording window and apply stand-ins (applied
// contents dropped) and no upload. The caller brings the sockets.
#include "client/apply_port.h"
#include "client/testing/recording_apply.h"
#include "client/testing/recording_presenter.h"
#include "client/update_client.h"
#include "common/ini_access.h"
#include "common/log_writer.h"
#include "platform/posix/posix_event_loop.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_file_versions.h"
#include "protocol/system_values.h"
#include "protocol/testing/memory_files.h"

namespace morvalen::client::testing {

struct MemoryRunPorts {
  MemoryRunPorts() {
    log.LogWriteFlag = 0;
    apply.keep_content = false;
  }

  ClientPorts With(platform::SocketFactory& sockets) {
    return {loop, sockets, files, versions, log, ini, system, presenter, apply, uploader, programs};
  }

  protocol::testing::MemoryFiles files;
  platform::testing::FakeClock clock;
  platform::testing::FakeFileVersions versions;
  common::LogWriter log{files, clock};
  common::IniAccess ini{files, log};
  protocol::FixedSystemValues system{"10.0", "127.0.0.1", "1234ABCD"};
  platform::PosixEventLoop loop;
  RecordingPresenter presenter;
  RecordingApply apply;
  AnnouncementOnlyUploader uploader;
  NoRunningPrograms programs;
};

}  // namespace morvalen::client::testing

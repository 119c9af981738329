// One whole Tollex run with the real file operations, alone in its process,
// so that the memory a run needs can be measured from outside:
//
//   update_run_process PORT [PATH ...]
//
// Runs against the update server at 127.0.0.1:PORT below a temporary drive C:
// (removed at the end) until the run has finished, at most 15
// minutes, and prints
//   idle_kb=N      resident memory once everything is set up, before the run
//   peak_kb=N      the most the process held until the run's end
//   finished=0|1 complete=0|1 size_error=0|1 files=N bytes=N
//   sha256 PATH HEX    (or "missing PATH") for each Windows PATH named, as installed
// Exit status 0 when the run finished, 1 when it did not.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "process_memory.h"
#include "real_run.h"
#include "sha256.h"

namespace {

using namespace morvalen;

void PrintDigest(platform::PosixFileSystem& files, const std::string& path) {
  const int fd = ::open(files.HostPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::printf("missing %s\n", path.c_str());
    return;
  }
  testing::Sha256 digest;
  std::string buffer(1 << 20, '\0');
  ssize_t got;
  while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) digest.Update(std::string_view(buffer.data(), got));
  ::close(fd);
  std::printf("sha256 %s %s\n", path.c_str(), digest.Hex().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: update_run_process PORT [C:\\PATH ...]\n");
    return 2;
  }
  testing::RealRun r(std::stoi(argv[1]));
  const long idle = testing::ProcessStatusKb("VmRSS");
  const bool finished = r.t.RunToEnd(std::chrono::minutes(15));
  const long peak = testing::ProcessStatusKb("VmHWM");
  const protocol::TUpdateResultStatus& result = r.t.run->UpdateResultStatus[6];
  std::printf("idle_kb=%ld\npeak_kb=%ld\n", idle, peak);
  std::printf("finished=%d complete=%d size_error=%d files=%d bytes=%lld\n", finished ? 1 : 0,
              result.UpdateComplete ? 1 : 0, result.UpdateSizeError ? 1 : 0, result.UpdateFileCount,
              static_cast<long long>(result.UpdateFileSize));
  for (int i = 2; i < argc; ++i) PrintDigest(r.t.drive.files, argv[i]);
  std::fflush(stdout);
  return finished ? 0 : 1;
}

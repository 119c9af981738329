// One of the writers of the concurrent-writers test:
//   ini_key_writer ROOT FILE GO PREFIX COUNT
// waits until the file GO exists (so that every writer starts at the same
// moment), then writes COUNT keys PREFIX_0 .. PREFIX_<COUNT-1> of FILE, one
// call each: into the section [PREFIX] and into the shared section [Shared].
// Exit 0 when every write reported success, 1 otherwise, 2 on bad arguments.
#include <chrono>
#include <string>
#include <thread>

#include "child_processes.h"
#include "common/ini_file.h"

int main(int argc, char** argv) {
  using namespace morvalen;
  if (argc != 6) return 2;
  const std::string root = argv[1], file = argv[2], go = argv[3], prefix = argv[4];
  const int count = std::stoi(argv[5]);
  auto files = concurrency::OpenFiles(root);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!files->FileExists(go)) {
    if (std::chrono::steady_clock::now() > give_up) return 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    const std::string key = prefix + "_" + std::to_string(i);
    ok &= common::WriteIniValue(*files, file, prefix, key, "v" + std::to_string(i)) == common::IniStatus::kOk;
    ok &= common::WriteIniValue(*files, file, "Shared", key, prefix) == common::IniStatus::kOk;
  }
  return ok ? 0 : 1;
}

#include "apps/morvalen-tool/tool_platform.h"
#include "platform/posix/memory_machine_locks.h"
#include "platform/posix/posix_file_reader.h"
#include "platform/posix/posix_library_loader.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/posix_tcp_socket.h"

namespace morvalen::tool {
namespace {

class PosixToolPlatform final : public ToolPlatform {
 public:
  explicit PosixToolPlatform(std::filesystem::path root) : platform_(std::move(root)) {}
  platform::Platform Get() override { return platform_.Get(); }
  platform::SocketFactory& Sockets() override { return sockets_; }
  platform::FileReader& Reader() override { return reader_; }
  platform::LibraryLoader& Libraries() override { return libraries_; }
  platform::MachineLocks& Locks() override { return locks_; }
  // The host folder becomes C:\ of a file system of its own.
  CopiedLogs Copied(const std::string& folder) override {
    // Each call builds a new file system over the host folder and a reader over it, and the
    // members keep both alive as long as the platform.
    copied_files_ = std::make_unique<platform::PosixFileSystem>(std::filesystem::path(folder));
    copied_reader_ = std::make_unique<platform::PosixFileReader>(*copied_files_);
    return {*copied_files_, *copied_reader_, "C:\\"};
  }

 private:
  platform::PosixPlatform platform_;
  // Declared after platform_, so platform_.files already exists when this reader is built on it.
  platform::PosixFileReader reader_{platform_.files};
  platform::PosixSocketFactory sockets_;
  platform::PosixLibraryLoader libraries_;
  platform::MemoryMachineLocks locks_;
  std::unique_ptr<platform::PosixFileSystem> copied_files_;
  std::unique_ptr<platform::PosixFileReader> copied_reader_;
};

}  // namespace

std::unique_ptr<ToolPlatform> MakeToolPlatform(const std::optional<std::string>& root) {
  // Without --root the working folder becomes C:\.
  return std::make_unique<PosixToolPlatform>(root.value_or("."));
}

// The arguments pass through unchanged, with the program name as the first entry.
std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

void WriteText(std::FILE* stream, std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stream); }
void InstallCrashTrace() {}

void UseBinaryStandardInput() {}

}  // namespace morvalen::tool

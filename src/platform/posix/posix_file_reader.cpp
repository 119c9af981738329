/*
 * Opens a mapped Windows path for reading. The returned object owns the descriptor and reads
 * chunks sized by the caller.
 */
#include "platform/posix/posix_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace morvalen::platform {
namespace {

class PosixInputFile final : public InputFile {
 public:
  explicit PosixInputFile(int fd) : fd_(fd) {}
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;
  ~PosixInputFile() override { ::close(fd_); }

  std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t got = ::read(fd_, buffer, size);
      // 0 means end of file; an interrupted read is retried, and any other error gives nullopt.
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) return std::nullopt;
    }
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<InputFile> PosixFileReader::OpenRead(std::string_view path) const {
  int fd = ::open(files_.HostPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  // Directories and devices can open, but only regular files are kept; for anything else the
  // descriptor is closed and nullptr returned.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixInputFile>(fd);
}

}  // namespace morvalen::platform

/*
 * Takes an exclusive flock on a lock file. Because flock cannot wait with a limit, it polls with
 * non-blocking attempts until the deadline, and the returned holder owns the descriptor.
 */
#include "platform/posix/posix_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace morvalen::platform {
namespace {

class FlockHolder final : public FileLock {
 public:
  explicit FlockHolder(int fd) : fd_(fd) {}
  FlockHolder(const FlockHolder&) = delete;
  FlockHolder& operator=(const FlockHolder&) = delete;
  ~FlockHolder() override { ::close(fd_); }  // closing releases the lock

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<FileLock> LockHostFile(const std::filesystem::path& lock_file, std::chrono::milliseconds timeout) {
  // O_CREAT makes the lock file on first use. O_CLOEXEC keeps the descriptor, and with it the
  // lock, out of started programs.
  int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  // flock has no time-out of its own: poll, starting fast because a settings
  // rewrite takes a few milliseconds.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::chrono::milliseconds pause(1);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const auto now = std::chrono::steady_clock::now();
    // Only a lock held elsewhere or an interrupted call is retried; any other error fails at once.
    // A zero timeout makes exactly one attempt.
    if ((errno != EWOULDBLOCK && errno != EINTR) || now >= deadline) {
      ::close(fd);
      return nullptr;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    // Pauses run 1, 2, 4, 8, 16 and then stay at 20 ms, and the sleep above never passes the
    // deadline.
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
  return std::make_unique<FlockHolder>(fd);
}

}  // namespace morvalen::platform

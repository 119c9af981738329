/*
 * Runs the fake update server on a loopback socket. Listen must succeed before Run, which accepts
 * connections, turns away those past max_connections with a ServerFull line and gives each
 * accepted one a worker thread running Serve. Serve reads lines through a Connection bound to one
 * deadline, records each line and answer, asks the scenario server for an Answer, applies the
 * matched Fault and sends the bytes through Deliver. Lines starting with the upload announcement
 * go to ReceiveUpload, which reads the announced parts and may store and unpack them. Stop sets
 * the shared atomic flag and shuts down every open socket; mutex_ guards open_fds_ and finished_,
 * and changed_ wakes Run's final wait and Pause.
 */
#include "server_host.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "common/value_encoding.h"
#include "loopback_listener.h"
#include "protocol/stream_compression.h"
#include "quiet_log_port.h"

namespace morvalen::tools {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPollSliceMs = 200;  // how often a waiting thread looks at the stop flag
// One recv fills a stack buffer of this size, which bounds what a single Fill adds.
constexpr std::size_t kReceiveChunk = 64 * 1024;
// Gap between the pieces of a chunk fault; the pause ends early on Stop.
constexpr int kChunkPauseMs = 5;
// Bytes of an answer gathered before they leave in one send.
constexpr std::size_t kDeliverBatch = std::size_t{64} << 10;
// Five bytes, the byte 0x02 followed by F104; ReceiveUpload skips exactly five when it takes the
// selector.
const std::string kUploadAnnouncement = std::string(1, '\x02') + "F104";

// Removes at most one trailing CR, so CRLF and LF lines compare alike; the raw line is recorded
// before this.
std::string WithoutCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return std::string(line);
}

// A name the client chose, made safe to use inside our folder: its last path
// element, without control bytes; never "." or "..".
std::string SafeFileName(const std::string& name) {
  // Both separators are looked for, so Windows and POSIX paths both lose their folders; colons are
  // dropped too, so a C: prefix does not remain.
  std::size_t slash = name.find_last_of("/\\");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string safe;
  for (char c : base)
    if (static_cast<unsigned char>(c) >= 0x20 && c != ':') safe += c;
  // Example: "dir/" leaves an empty base and becomes unnamed.
  if (safe.empty() || safe == "." || safe == "..") return "unnamed";
  return safe;
}

// Truncates any earlier file; true only when opening and writing both left the stream good.
bool WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::optional<std::uint64_t> Digits(const std::string& text) {
  // Only plain digits: no sign, space or empty text. At most 19 digits keeps the value below 2^64
  // (19 nines is under 1.8e19), so stoull cannot throw.
  if (text.empty() || text.size() > 19) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoull(text);
}

// Two decimal digits of an upload selector; 0 for anything else.
int SelectorNumber(std::string_view selector, std::size_t at) {
  // Example: selector "0100" gives 1 at 0 and 0 at 2.
  if (selector.size() < at + 2) return 0;
  char a = selector[at], b = selector[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return 0;
  return (a - '0') * 10 + (b - '0');
}

}  // namespace

// One accepted socket with the connection's deadline: buffered line reads,
// exact-length reads and sends that all give up at the deadline or on Stop().
class UpdateServerHost::Connection {
 public:
  // kTooLong comes only from ReadLine; kStopped means the host's stop flag was seen.
  enum class Status { kOk, kClosed, kDeadline, kTooLong, kStopped };

  // stopping_ refers to the host's flag, so a Connection must not outlive its host.
  Connection(int fd, Clock::time_point deadline, const std::atomic<bool>& stopping)
      : fd_(fd), deadline_(deadline), stopping_(stopping) {}

  // One line without its LF (a CR stays); kTooLong past kMaxLineBytes.
  Status ReadLine(std::string& line) {
    // Searches only from scanned_, so bytes already known to hold no LF are not scanned again
    // after each Fill.
    for (;;) {
      std::size_t lf = buffer_.find('\n', scanned_);
      // An LF found past kMaxLineBytes still counts as too long, even though the line is complete.
      if (lf > kMaxLineBytes && lf != std::string::npos) return Status::kTooLong;
      if (lf != std::string::npos) {
        line = buffer_.substr(0, lf);
        // Bytes after the LF stay buffered for the next ReadLine or ReadExact.
        buffer_.erase(0, lf + 1);
        scanned_ = 0;
        return Status::kOk;
      }
      scanned_ = buffer_.size();
      // With no LF yet, a buffer already past the limit can no longer become a valid line.
      if (buffer_.size() > kMaxLineBytes) return Status::kTooLong;
      if (Status s = Fill(); s != Status::kOk) return s;
    }
  }

  // Uses buffered bytes first, then receives more; bytes beyond count stay in buffer_ for the next
  // read.
  Status ReadExact(std::uint64_t count, std::string& out) {
    out.clear();
    out.reserve(static_cast<std::size_t>(count));
    while (out.size() < count) {
      if (buffer_.empty()) {
        if (Status s = Fill(); s != Status::kOk) return s;
      }
      std::size_t take = std::min<std::uint64_t>(count - out.size(), buffer_.size());
      out.append(buffer_, 0, take);
      buffer_.erase(0, take);
    }
    // The buffer's front changed, so the LF-free count no longer holds.
    scanned_ = 0;
    return Status::kOk;
  }

  // Waits for writability before each nonblocking send so that the deadline and Stop are honoured;
  // MSG_NOSIGNAL makes a closed peer an error instead of SIGPIPE.
  Status Send(std::string_view bytes) {
    while (!bytes.empty()) {
      if (Status s = Wait(POLLOUT); s != Status::kOk) return s;
      ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      // A send that would block or was interrupted is retried after another Wait.
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      if (n <= 0) return Status::kClosed;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return Status::kOk;
  }

  // Reads nothing more and sends nothing: waits until the client closes its
  // end (kClosed), the deadline or the server's stop.
  Status Hold() {
    // Only POLLRDHUP is requested, so incoming data does not end the hold; hangups and errors,
    // which poll always reports, also end it as kClosed.
    if (Status s = Wait(POLLRDHUP); s != Status::kOk) return s;
    return Status::kClosed;
  }

  // Negative once the deadline has passed.
  std::int64_t RemainingMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
  }
  // Received bytes not yet consumed, recorded as an unterminated tail when the connection ends.
  const std::string& unread() const { return buffer_; }

 private:
  // Polls in slices of at most kPollSliceMs, so the stop flag and deadline are rechecked at least
  // that often; for example 1000 ms left means up to five 200 ms polls. A timeout or EINTR loops.
  Status Wait(short events) {
    for (;;) {
      if (stopping_) return Status::kStopped;
      std::int64_t left = RemainingMs();
      if (left <= 0) return Status::kDeadline;
      pollfd p{fd_, events, 0};
      int rc = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, kPollSliceMs)));
      if (rc > 0) return Status::kOk;
      if (rc < 0 && errno != EINTR) return Status::kClosed;
    }
  }

  Status Fill() {
    if (Status s = Wait(POLLIN); s != Status::kOk) return s;
    // 64 KiB on the stack for each call.
    char chunk[kReceiveChunk];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) return Status::kOk;
    // Zero bytes means the peer closed; after Stop's shutdown the same result is reported as
    // kStopped instead.
    if (n <= 0) return stopping_ ? Status::kStopped : Status::kClosed;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return Status::kOk;
  }

  int fd_;
  Clock::time_point deadline_;
  const std::atomic<bool>& stopping_;
  std::string buffer_;
  std::size_t scanned_ = 0;  // bytes of buffer_ known to hold no LF
};

// record is held by reference and must outlive the host.
UpdateServerHost::UpdateServerHost(Scenario scenario, ServerOptions options, Record& record)
    : server_(std::move(scenario)), options_(std::move(options)), record_(record) {}

UpdateServerHost::~UpdateServerHost() {
  // Stop shuts the sockets down; the listening socket is closed only here.
  Stop();
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

bool UpdateServerHost::Listen() {
  listen_fd_ = OpenLoopbackListener(options_.port, port_);
  // A negative descriptor means the listener could not be opened.
  return listen_fd_ >= 0;
}

void UpdateServerHost::Stop() {
  // Done under mutex_ because Run checks stopping_ under the same lock before inserting a
  // descriptor, so no new connection escapes the shutdown loop.
  std::lock_guard lock(mutex_);
  stopping_ = true;
  if (listen_fd_ >= 0) ::shutdown(listen_fd_, SHUT_RDWR);  // wakes the accepting poll
  // Shutdown rather than close wakes a worker's poll or recv while its thread still owns the
  // descriptor; the worker closes it itself.
  for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  // Wakes Pause and Run's wait for open connections.
  changed_.notify_all();
}

void UpdateServerHost::Run() {
  // Keyed by thread id, so finished workers can be found and joined.
  std::map<std::thread::id, std::thread> threads;
  // Joins workers that reported themselves finished; swapping under the lock keeps the joins
  // outside it, because a worker takes mutex_ before it can finish.
  auto reap = [&] {
    std::vector<std::thread::id> done;
    {
      std::lock_guard lock(mutex_);
      done.swap(finished_);
    }
    for (std::thread::id id : done) {
      // The id is always present: a worker may finish before emplace, but reap runs only on this
      // thread, after the emplace.
      threads.at(id).join();
      threads.erase(id);
    }
  };
  while (!stopping_) {
    reap();
    pollfd p{listen_fd_, POLLIN, 0};
    // The timeout lets stopping_ be rechecked every kPollSliceMs; Stop's shutdown of the listener
    // also wakes this poll.
    if (::poll(&p, 1, kPollSliceMs) <= 0) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    // A failed accept is skipped and the loop polls again.
    if (fd < 0) continue;
    std::uint64_t id = next_id_++;
    {
      std::unique_lock lock(mutex_);
      // At the limit, or once stopping, the client gets one nonblocking attempt to send the
      // ServerFull line instead of a thread, so a full socket buffer cannot hold up accepting.
      if (stopping_ || open_fds_.size() >= static_cast<std::size_t>(options_.max_connections)) {
        // Recording and sending happen without the lock.
        lock.unlock();
        record_.Write(id, "open");
        record_.Write(id, "answer", "ServerFull (connection limit)");
        std::string line = server_.ServerFullLine();
        ::send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        record_.Write(id, "close", "connection limit");
        ::close(fd);
        continue;
      }
      // Added before the thread starts so that Stop can shut it down and the limit counts it.
      open_fds_.insert(fd);
    }
    // The worker removes and closes its descriptor and reports its id under the lock, then
    // notifies Run.
    std::thread worker([this, fd, id] {
      Serve(fd, id);
      std::lock_guard lock(mutex_);
      open_fds_.erase(fd);
      ::close(fd);
      finished_.push_back(std::this_thread::get_id());
      changed_.notify_all();
    });
    std::thread::id tid = worker.get_id();
    threads.emplace(tid, std::move(worker));
  }
  {
    std::unique_lock lock(mutex_);
    // After the loop ends, waits until every worker has closed its connection; Stop's shutdowns
    // make their reads end.
    changed_.wait(lock, [&] { return open_fds_.empty(); });
  }
  reap();
  // Joins the remaining workers, including those that finished after the last reap.
  for (auto& [id, thread] : threads) thread.join();
}

bool UpdateServerHost::Pause(std::int64_t ms) {
  std::unique_lock lock(mutex_);
  // Sleeps up to ms but wakes on Stop; false means stopping. A zero or negative ms returns at
  // once.
  return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping_.load(); });
}

void UpdateServerHost::Serve(int fd, std::uint64_t id) {
  using Status = Connection::Status;
  record_.Write(id, "open");
  // One deadline for the whole connection, counted from its start.
  Connection connection(fd, Clock::now() + std::chrono::milliseconds(options_.deadline_ms), stopping_);
  // Counts upload announcements from 1, used as the occurrence for F104#N rules.
  int uploads = 0;
  bool stalled = false;  // a stall fault: the server reads on but sends nothing
  // Gives each request its occurrence number for #N rules; the first of a type is 1.
  std::map<std::string, int> requests_of_type;
  std::string reason;
  std::string next_request;  // a request that arrived where upload lines were due
  for (;;) {
    std::string line;
    Status status = Status::kOk;
    // A request handed back by ReceiveUpload was read and recorded there, so it skips both here.
    bool handed_back = !next_request.empty();  // read and recorded already
    if (handed_back) {
      line.swap(next_request);
    } else {
      status = connection.ReadLine(line);
    }
    if (status != Status::kOk) {
      // Bytes received without a final LF are recorded before the close.
      if (!connection.unread().empty()) record_.Write(id, "unterminated", EscapeBytes(connection.unread()));
      reason = status == Status::kClosed     ? "by the client"
               : status == Status::kDeadline ? "deadline"
               : status == Status::kTooLong  ? "line longer than " + std::to_string(kMaxLineBytes) + " bytes"
                                             : "server stopped";
      break;
    }
    if (!handed_back) record_.Write(id, "line", EscapeBytes(line));
    std::string text = WithoutCr(line);
    if (text.rfind(kUploadAnnouncement, 0) == 0) {
      ++uploads;
      const Fault* hold = server_.scenario().FaultFor("F104", std::nullopt, uploads);
      if (hold != nullptr && hold->stop_reading) {
        reason = StopReading(connection, id);
        break;
      }
      // False means ReceiveUpload already recorded the close, so Serve returns without writing its
      // own.
      if (!ReceiveUpload(connection, id, uploads, text, next_request)) return;
      continue;
    }
    std::optional<Request> request = ParseRequest(text);
    // While stalled, every line is still read and recorded, but none is answered.
    if (!request || stalled) {
      record_.Write(id, "ignored", stalled ? "(stalled)" : "");
      continue;
    }
    request->occurrence = ++requests_of_type[request->type];
    Answer answer = server_.Respond(*request);
    const Fault* fault = answer.fault;
    // The delay is capped at the time left; for example delay 250 with 100 ms left pauses 100 ms
    // and the next read then hits the deadline. Pause fails only on stop.
    if (fault != nullptr && fault->delay_ms &&
        !Pause(std::min<std::int64_t>(*fault->delay_ms, connection.RemainingMs()))) {
      reason = "server stopped";
      break;
    }
    // These checks run in order, so a rule with both silent and close sends nothing and keeps the
    // connection open.
    if (fault != nullptr && fault->silent) {
      record_.Write(id, "answer", "none (silent)");
      continue;
    }
    if (fault != nullptr && fault->close) {
      reason = "instead of answering";
      break;
    }
    if (fault != nullptr && fault->stop_reading) {
      record_.Write(id, "answer", "none (stopped reading)");
      reason = StopReading(connection, id);
      break;
    }
    // A server_full fault is recorded as ServerFull; the bytes sent still come from the Answer.
    record_.Write(id, "answer", fault != nullptr && fault->server_full ? "ServerFull" : answer.Summary());
    Deliver(connection, id, answer);
    // Any cut fault ends answering: with stall the connection stays open and ignores later
    // requests, otherwise it closes after the bytes sent.
    bool cut = fault != nullptr && (fault->cut || fault->cut_block || fault->cut_after_item);
    if (cut && fault->stall) {
      stalled = true;
      record_.Write(id, "stalled", "after " + std::to_string(answer.BytesToSend()) + " bytes");
    } else if (cut || (fault != nullptr && fault->server_full)) {
      reason = cut ? "cut after " + std::to_string(answer.BytesToSend()) + " bytes" : "after ServerFull";
      break;
    }
  }
  record_.Write(id, "close", reason);
}

std::string UpdateServerHost::StopReading(Connection& connection, std::uint64_t id) {
  // Hold's status becomes the close reason; kStopped and any other status read as a server stop.
  record_.Write(id, "stopped reading");
  switch (connection.Hold()) {
    case Connection::Status::kClosed: return "by the client";
    case Connection::Status::kDeadline: return "deadline";
    default: return "server stopped";
  }
}

// The answer's pieces (its line, a block's lines and items) leave together,
// in sends of up to kDeliverBatch bytes: what follows a line is on its way
// with it, as from a server that writes a whole answer at once, so that a
// client's look at what follows an announced block sees it. A chunk fault
// sends its small pieces one by one, with pauses.
void UpdateServerHost::Deliver(Connection& connection, std::uint64_t id, const Answer& answer) {
  const Fault* fault = answer.fault;
  // Zero means no chunk fault, and pieces are gathered into batches.
  const std::size_t chunk = fault != nullptr && fault->chunk ? *fault->chunk : 0;
  std::string batch;
  auto send = [&](std::string_view bytes) {
    if (connection.Send(bytes) == Connection::Status::kOk) return true;
    record_.Write(id, "send", "failed");
    return false;
  };
  // Pieces go to the callback in order, and a false return from it reports a failed send or a
  // stop; leftover batch bytes are sent only when Stream returns true.
  const bool went_on = answer.bytes.Stream(answer.BytesToSend(), [&](std::string_view piece) {
    if (chunk == 0) {
      batch += piece;
      // Example: pieces of 40 KiB and 30 KiB leave as one 70 KiB send once the total reaches 64
      // KiB; a smaller tail waits for the end.
      if (batch.size() < kDeliverBatch) return true;
      const bool sent = send(batch);
      batch.clear();
      return sent;
    }
    while (!piece.empty()) {
      const std::size_t n = std::min(chunk, piece.size());
      if (!send(piece.substr(0, n))) return false;
      piece.remove_prefix(n);
      // Every chunk is followed by a pause, which also ends delivery on Stop.
      if (!Pause(kChunkPauseMs)) return false;
    }
    return true;
  });
  if (went_on && !batch.empty()) send(batch);
}

// The parts announced by "F104" + selector: for each, identity, name and size
// lines and that many bytes. False when the connection is to be closed.
bool UpdateServerHost::ReceiveUpload(Connection& connection, std::uint64_t id, int number,
                                     std::string_view announcement, std::string& next_request) {
  using Status = Connection::Status;
  // The announcement starts with the five prefix bytes, so substr(5) cannot overrun; one trailing
  // 0x03 byte is dropped.
  std::string_view selector = announcement.substr(5);
  if (!selector.empty() && selector.back() == '\x03') selector.remove_suffix(1);
  std::vector<std::string> parts;
  // A nonzero first digit pair announces a file part and a nonzero second pair a folder part, in
  // that order; "0100" announces only a file, "0101" both, non-digits neither.
  if (SelectorNumber(selector, 0) != 0) parts.push_back("file");
  if (SelectorNumber(selector, 2) != 0) parts.push_back("folder");
  std::filesystem::path folder;
  if (!options_.uploads.empty()) {
    // Each upload gets its own subfolder, named connection id dot upload number (e.g. 3.2), so
    // repeated uploads do not overwrite each other.
    folder = std::filesystem::path(options_.uploads) / (std::to_string(id) + "." + std::to_string(number));
    std::error_code ignored;
    // A failure here surfaces later as store-failed.
    std::filesystem::create_directories(folder, ignored);
  }
  auto fail = [&](const std::string& reason) {
    record_.Write(id, "close", reason);
    return false;
  };
  for (const std::string& part : parts) {
    std::string lines[3];  // identity, name, size
    for (std::string& line : lines) {
      Status s = connection.ReadLine(line);
      if (s != Status::kOk) return fail("during the upload");
      record_.Write(id, "line", EscapeBytes(line));
      line = WithoutCr(line);
      // A client whose upload fails skips the parts left and sends its
      // request all the same: answer that request.
      if (ParseRequest(line)) {
        record_.Write(id, "upload", std::to_string(number) + " " + part + " not sent");
        next_request = line;
        return true;
      }
    }
    // lines[2] is the size line; a sign or space makes it invalid.
    std::optional<std::uint64_t> size = Digits(lines[2]);
    if (!size) return fail("upload size is not a number");
    // Checked before reading, so an oversized announced size is refused without buffering the
    // data.
    if (*size > options_.max_upload_bytes)
      return fail("upload part larger than " + std::to_string(options_.max_upload_bytes) + " bytes");
    std::string data;
    if (connection.ReadExact(*size, data) != Status::kOk) return fail("during the upload data");
    // The name line is base64; when it fails to decode, the raw line is recorded and the file is
    // stored as unnamed.
    std::optional<std::string> decoded = common::DecodeBase64(lines[1], common::Base64Mode::kLenient);
    std::string name = SafeFileName(decoded.value_or(""));
    std::string event = std::to_string(number) + " " + part + " name=" + EscapeBytes(decoded.value_or(lines[1])) +
                        " size=" + std::to_string(*size);
    if (!folder.empty()) {
      // A file part is stored as received with .gz appended and unpacked beside it under the plain
      // name; a folder part is stored only as received.
      std::filesystem::path stored = folder / (part == "file" ? name + ".gz" : name);
      event += WriteFile(stored, data) ? " stored=" + stored.string() : " store-failed";
      if (part == "file") {
        QuietLogPort log;
        protocol::MemoryStream in{std::move(data), 0}, out;
        const bool unpacked = protocol::IdDeCompressStream(log, 0, name, in, out, static_cast<std::int64_t>(*size),
                                                           options_.max_upload_bytes);
        if (unpacked && WriteFile(folder / name, out.data))
          event += " unpacked=" + (folder / name).string();
        else
          event += " unpack-failed";
      }
    }
    record_.Write(id, "upload", event);
  }
  // All announced parts arrived; Serve goes on reading requests.
  return true;
}

}  // namespace morvalen::tools

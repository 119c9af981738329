/*
 * Serves the approval simulator on loopback TCP. Serve hands each accepted connection to a
 * detached thread and counts it in open_connections_ under open_mutex_, while ServeOne answers a
 * single connection on the caller's thread. Handle reads one request, records it, gets a reply
 * from the shared server under server_mutex_ and lets Answer seal the reply and apply its fault on
 * the wire. Stop sets stopping_ and shuts the listening socket; the destructor then waits for the
 * count to reach zero, because detached threads still use this object.
 */
#include "server_host.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <system_error>
#include <thread>

#include "approval/telegram_frame.h"
#include "loopback_listener.h"
#include "openssl_aead.h"

namespace morvalen::tools {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

void SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE; an error or
    // zero ends sending silently.
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::string Garbage() {
  static std::mt19937 engine{std::random_device{}()};
  static std::mutex engine_mutex;
  std::lock_guard lock(engine_mutex);
  std::string bytes = "0040";
  // Each character is '!' plus a value from 0 to 89, so it lies from '!' to 'z'.
  for (int i = 0; i < 40; ++i) bytes += static_cast<char>('!' + engine() % 90);
  return bytes;
}

// What the record keeps of bytes that are no request: enough to see what they
// were, never a flood.
std::string Excerpt(const std::string& bytes) {
  constexpr size_t kKept = 256;
  // For 300 bytes the result is the first 256 and " ... (300 bytes)".
  if (bytes.size() <= kKept) return bytes;
  return bytes.substr(0, kKept) + " ... (" + std::to_string(bytes.size()) + " bytes)";
}

}  // namespace

std::string EscapeRecordLine(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line;
  line.reserve(bytes.size());
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b == '\\') {
      line += "\\\\";
    } else if (b < 0x20 || b == 0x7F) {
      // A carriage return, 0x0D, gives "\x0D": 0x0D >> 4 is 0 and 0x0D & 15 is 13, which is 'D';
      // bytes from 0x80 up pass through unchanged.
      line += "\\x";
      line += kHex[b >> 4];
      line += kHex[b & 15];
    } else {
      line += c;
    }
  }
  return line;
}

ApprovalServerHost::~ApprovalServerHost() {
  Stop();
  std::unique_lock lock(open_mutex_);
  // Detached Serve threads still use this object, so it waits until each has decremented the count
  // and notified.
  open_changed_.wait(lock, [this] { return open_connections_ == 0; });
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

bool ApprovalServerHost::Listen(int port) {
  listen_fd_ = OpenLoopbackListener(port, port_);
  return listen_fd_ >= 0;
}

bool ApprovalServerHost::ServeOne() {
  int fd = ::accept(listen_fd_, nullptr, nullptr);
  if (fd < 0) return false;
  Handle(fd);
  return true;
}

void ApprovalServerHost::Serve() {
  while (!stopping_) {
    int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) {
      if (stopping_) return;
      continue;  // a connection that went away before it was accepted
    }
    std::unique_lock lock(open_mutex_);
    if (open_connections_ >= limits_.max_connections) {
      ::close(fd);
      continue;
    }
    // Counted before the thread starts, so the destructor waits for it even if the thread has not
    // run yet.
    ++open_connections_;
    lock.unlock();
    try {
      std::thread([this, fd] {
        Handle(fd);
        std::lock_guard done(open_mutex_);
        --open_connections_;
        open_changed_.notify_all();
      }).detach();
    } catch (const std::system_error&) {  // no thread to be had: this client is turned away
      ::close(fd);
      std::lock_guard done(open_mutex_);
      --open_connections_;
      open_changed_.notify_all();
    }
  }
}

void ApprovalServerHost::Stop() {
  stopping_ = true;
  if (listen_fd_ >= 0) ::shutdown(listen_fd_, SHUT_RDWR);  // wakes a blocked accept
}

void ApprovalServerHost::Handle(int fd) {
  std::string received;
  Request request = ReadRequest(fd, received);
  if (request.status == Request::Status::kUndecryptable) Record("UNDECRYPTABLE " + Excerpt(received));
  if (request.status == Request::Status::kOk) {
    Record(request.plain);
    ApprovalServer::Reply reply;
    {
      // Only Respond holds the lock; Answer runs outside it, so a delayed or held answer does not
      // stall other connections.
      std::lock_guard lock(server_mutex_);
      reply = server_.Respond(request.plain);
    }
    Answer(fd, reply);
  }
  ::close(fd);
}

// Reads one wire frame within the overall deadline and the byte bound. As the
// terminal does, it takes the length characters as a hint only: the request
// ends when what has arrived opens, when the client closes or pauses, or at
// the bound.
ApprovalServerHost::Request ApprovalServerHost::ReadRequest(int fd, std::string& received) {
  approval::WireFrameAssembler frame;
  auto open = [this](std::string_view cipher_text) { return krypel::OpenText(OpenSslAead(), key_, cipher_text); };
  const auto deadline = steady_clock::now() + limits_.deadline;
  char buffer[4096];
  while (!frame.full()) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) return {};
    // Before any byte the wait is the whole remaining time; after one, a pause of quiet_gap ends
    // the request. With quiet_gap 400 ms and 150 ms left, the wait is 150 ms.
    auto wait = frame.empty() ? left : std::min(left, limits_.quiet_gap);
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(std::max<milliseconds::rep>(wait.count(), 1)));
    if (ready < 0) return {};
    if (ready == 0) {
      // Silence before any byte, or a timeout that was the deadline itself, drops the request even
      // if bytes arrived.
      if (frame.empty() || wait == left) return {};
      break;  // a pause after something arrived: take what arrived
    }
    size_t room = limits_.max_request_bytes - received.size();
    // Asking for one byte past room exposes an oversized request: with a bound of 4096 and 4000
    // received, room is 96, and 97 bytes arriving are refused.
    ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, room + 1), 0);
    if (n <= 0) {
      if (frame.empty()) return {};
      break;
    }
    if (static_cast<size_t>(n) > room) {
      Record("REFUSED more than " + std::to_string(limits_.max_request_bytes) + " bytes");
      return {};
    }
    received.append(buffer, static_cast<size_t>(n));
    frame.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    // Once the announced length is in, an opening is tried; if it fails, reading goes on, since
    // the length is only a hint.
    if (frame.ReachedAnnounced()) {
      if (std::optional<std::string> plain = approval::OpenArrived(frame, open))
        return {Request::Status::kOk, std::move(*plain)};
    }
  }
  if (std::optional<std::string> plain = approval::OpenArrived(frame, open))
    return {Request::Status::kOk, std::move(*plain)};
  return {Request::Status::kUndecryptable, {}};
}

// Holds a connection the fault leaves unanswered until the client closes it,
// the server stops or kSilentHold has passed.
void ApprovalServerHost::HoldUntilClosed(int fd) {
  const auto end = steady_clock::now() + kSilentHold;
  char buffer[512];
  while (!stopping_ && steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    // Polling in 100 ms steps lets Stop end the hold within about that time; bytes the client
    // sends meanwhile are read and dropped.
    int ready = ::poll(&p, 1, 100);
    if (ready < 0) return;
    if (ready > 0 && ::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
  }
}

void ApprovalServerHost::Answer(int fd, const ApprovalServer::Reply& reply) {
  const Fault& f = reply.fault;
  // Silent, lose and garbage return before any sealing, so no nonce is drawn for them.
  if (f.kind == Fault::Kind::kSilent) return HoldUntilClosed(fd);
  if (f.kind == Fault::Kind::kLose) return;  // handled, then the connection closes unanswered
  if (f.kind == Fault::Kind::kGarbage) return SendAll(fd, Garbage());
  std::optional<krypel::Nonce> nonce = RandomNonce();
  std::optional<std::string> cipher_text =
      nonce ? krypel::SealText(OpenSslAead(), key_, *nonce, reply.frame) : std::nullopt;
  if (!cipher_text) return;
  if (f.kind == Fault::Kind::kCorrupt) {
    // The middle cipher-text character swaps between 'A' and 'B'; the frame is then built and sent
    // whole through the default case.
    char& c = (*cipher_text)[cipher_text->size() / 2];
    c = c == 'A' ? 'B' : 'A';  // still Base64, no longer the sealed text
  }
  std::string wire = approval::BuildWireFrame(*cipher_text);
  switch (f.kind) {
    case Fault::Kind::kDelay:
      std::this_thread::sleep_for(milliseconds(f.value));
      SendAll(fd, wire);
      break;
    case Fault::Kind::kSplit: {
      size_t pieces = static_cast<size_t>(std::max(f.value, 1));
      // step rounds up so the pieces cover the wire: 100 bytes in 3 pieces gives 34, 34 and 32; a
      // value under 1 counts as one piece.
      size_t step = (wire.size() + pieces - 1) / pieces;
      for (size_t at = 0; at < wire.size(); at += step) {
        SendAll(fd, std::string_view(wire).substr(at, step));
        std::this_thread::sleep_for(milliseconds(20));
      }
      break;
    }
    case Fault::Kind::kCut:
      SendAll(fd, std::string_view(wire).substr(0, static_cast<size_t>(f.value)));
      break;
    case Fault::Kind::kLength:
      // The first four characters give way to f.code; a code of another length changes the wire's
      // size.
      wire.replace(0, 4, f.code);
      SendAll(fd, wire);
      break;
    default:
      SendAll(fd, wire);
  }
}

void ApprovalServerHost::Record(std::string_view line) {
  if (record_ == nullptr) return;
  // Connection threads record concurrently; the lock keeps their lines whole.
  std::lock_guard lock(record_mutex_);
  *record_ << EscapeRecordLine(line) << '\n';
  record_->flush();
}

}  // namespace morvalen::tools

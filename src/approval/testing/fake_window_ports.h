/*
 * Test versions of the window services. Sockets change state only when the test calls Accept,
 * Refuse, Deliver or PeerClose, and each of these raises the matching event on the owner at once.
 * Message boxes and the printer keep each request, converted back to UTF-8, for the test to check
 * afterwards. Their hooks and fail_at let a test act inside a modal box or make printing fail at a
 * chosen step.
 */
#pragma once
// Stand-ins for the window services: sockets that a test drives by hand,
// message boxes and a printer that record what they were asked.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "approval/window_ports.h"
#include "platform/message_boxes.h"
#include "platform/text_codec.h"

namespace morvalen::approval::testing {

// Connect only records the target and counts the attempt; the connection stays pending until the
// test calls Accept or Refuse.
class FakeSocket final : public AsyncSocket {
 public:
  enum class State { kClosed, kConnecting, kOpen };
  explicit FakeSocket(AsyncSocketEvents& events) : events_(events) {}

  void Connect(std::string_view to_host, int to_port) override {
    state = State::kConnecting;
    host = to_host;
    port = to_port;
    ++connects;
  }
  bool Send(std::string_view bytes) override {
    // A send before Accept, or after any close, returns false and records nothing.
    if (state != State::kOpen) return false;
    sent.emplace_back(bytes);
    return true;
  }
  // A local close raises no event; only PeerClose reports OnClosed to the owner.
  void Close() override { state = State::kClosed; }

  // The test's side of the wire.
  void Accept() {
    state = State::kOpen;
    events_.OnConnected();
  }
  void Refuse() {
    state = State::kClosed;
    events_.OnConnectFailed();
  }
  void Deliver(std::string_view bytes) {
    // Bytes delivered to a socket that is not open are dropped without an event.
    if (state == State::kOpen) events_.OnDataArrival(bytes);
  }
  void PeerClose() {
    // A second PeerClose, or one after Close, does nothing, so OnClosed is raised once for each
    // open connection.
    if (state == State::kClosed) return;
    state = State::kClosed;
    events_.OnClosed();
  }

  State state = State::kClosed;
  std::string host;
  int port = 0;
  int connects = 0;
  std::vector<std::string> sent;

 private:
  AsyncSocketEvents& events_;
};

class FakeSocketFactory final : public AsyncSocketFactory {
 public:
  std::unique_ptr<AsyncSocket> Create(AsyncSocketEvents& events) override {
    auto socket = std::make_unique<FakeSocket>(events);
    // Only the raw pointer is kept; it dangles once the socket's owner destroys the socket.
    sockets.push_back(socket.get());
    return socket;
  }
  std::vector<FakeSocket*> sockets;  // in order of creation, owned by their users
};

class RecordingMessages final : public platform::MessageBoxes {
 public:
  struct Shown {
    std::string text, title;  // UTF-8
    platform::MessageBoxIcon icon;
  };
  platform::MessageBoxAnswer Show(const platform::MessageBoxRequest& request) override {
    // Stored as UTF-8 so tests compare against source literals, not code-page bytes.
    shown.push_back({platform::AnsiToUtf8(request.text), platform::AnsiToUtf8(request.caption), request.icon});
    // Lets a test act while the modal box is open, for example deliver data or fire a timer.
    if (on_show) on_show();
    return platform::MessageBoxAnswer::kOk;
  }
  // Always reports that no box was found, whatever the caption.
  bool CloseByCaption(std::string_view) override { return false; }
  std::vector<Shown> shown;
  std::function<void()> on_show;  // runs while the box is "open"
};

// Every byte 1.5 mm wide; fails from the call numbered fail_at (0 = never).
class RecordingPrinter final : public Printer {
 public:
  struct Op {
    std::string kind;  // "start", "font", "text", "rect", "end", "abort"
    double x = 0, y = 0, x2 = 0, y2 = 0;
    std::string text;  // UTF-8
  };
  bool StartDocument() override { return Record(Named("start")); }
  bool SetFont(std::string_view face, int points, bool bold) override {
    // The font op reuses fields: x holds the point size, y is 1 for bold, and text holds the face
    // name.
    return Record({"font", double(points), bold ? 1.0 : 0.0, 0, 0, std::string(face)});
  }
  // Width counts bytes, so a character taking two ANSI bytes measures 3.0 mm.
  double TextWidth(std::string_view text) override { return 1.5 * double(text.size()); }
  bool PrintText(double x, double y, std::string_view text) override {
    return Record({"text", x, y, 0, 0, platform::AnsiToUtf8(text)});
  }
  bool Rectangle(double left, double top, double right, double bottom) override {
    return Record({"rect", left, top, right, bottom, std::string()});
  }
  bool EndDocument() override { return Record(Named("end")); }
  // Abort goes around Record, so it is always recorded and never counts toward fail_at.
  void AbortDocument() override { ops.push_back(Named("abort")); }
  std::string LastError() const override { return "printer offline"; }

  std::vector<Op> ops;
  int fail_at = 0;

 private:
  static Op Named(const char* kind) { return {kind, 0, 0, 0, 0, std::string()}; }
  // With fail_at = 3, the start and font calls succeed and the third call and every later one
  // return false. Failed calls are counted but leave no op.
  bool Record(Op op) {
    ++calls_;
    if (fail_at != 0 && calls_ >= fail_at) return false;
    ops.push_back(std::move(op));
    return true;
  }
  int calls_ = 0;
};

}  // namespace morvalen::approval::testing

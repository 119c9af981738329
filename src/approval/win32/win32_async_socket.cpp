/*
 * Each Socket registers its handle with the factory under a message number taken from NextMessage.
 * The factory's hidden window routes WSAAsyncSelect notifications by that number to OnEvent, which
 * turns them into calls on the events. Failures found before a connection starts are not reported
 * from inside Connect. Instead they get a ticket in pending_ and a posted message, so
 * OnConnectFailed reaches the events later, from the message loop. Close drops both the handle's
 * entry and any pending ticket, so neither kind of message reaches a closed socket.
 */
#include "approval/win32/win32_async_socket.h"

#include <ws2tcpip.h>

#include <string>

namespace morvalen::approval::win32 {
namespace {

constexpr UINT kConnectFailedMessage = WM_APP + 2;
// The ring of message numbers of the connections' notifications.
constexpr UINT kFirstSocketMessage = WM_APP + 0x100;
// The numbers WM_APP+0x100 up to WM_APP+0x2FF, each given its own handler in the factory's
// constructor.
constexpr UINT kSocketMessages = 512;
constexpr int kReadChunk = 4096;

}  // namespace

class Win32AsyncSocketFactory::Socket final : public AsyncSocket {
 public:
  Socket(Win32AsyncSocketFactory& owner, AsyncSocketEvents& events) : owner_(owner), events_(events) {}
  ~Socket() override { Close(); }

  void Connect(std::string_view host, int port) override {
    Close();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string name(host), service = std::to_string(port);
    // Only IPv4 addresses are asked for, and only the first one found is tried.
    if (::getaddrinfo(name.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
      return ReportFailureLater();
    }
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    message_ = owner_.NextMessage();
    bool started = socket_ != INVALID_SOCKET &&
                   ::WSAAsyncSelect(socket_, owner_.window_.handle(), message_, FD_CONNECT | FD_READ | FD_CLOSE) == 0;
    if (started) {
      // Registered before connect so that the FD_CONNECT notification finds this socket.
      owner_.open_[message_] = {socket_, this};
      // WSAAsyncSelect makes the socket non-blocking, so connect normally ends with WSAEWOULDBLOCK
      // and the outcome arrives later as FD_CONNECT.
      int result = ::connect(socket_, found->ai_addr, static_cast<int>(found->ai_addrlen));
      started = result == 0 || ::WSAGetLastError() == WSAEWOULDBLOCK;
    }
    ::freeaddrinfo(found);
    if (!started) {
      Close();
      ReportFailureLater();
    }
  }

  bool Send(std::string_view bytes) override {
    // Sending needs FD_CONNECT to have reported success.
    if (socket_ == INVALID_SOCKET || !connected_) return false;
    while (!bytes.empty()) {
      int sent = ::send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
      if (sent == SOCKET_ERROR) {
        if (::WSAGetLastError() != WSAEWOULDBLOCK) return false;
        ::Sleep(1);  // the frames are small; the buffer frees at once
        continue;
      }
      bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
  }

  void Close() override {
    // A failure report still waiting in the queue is dropped along with its ticket.
    if (ticket_ != 0) owner_.pending_.erase(ticket_);
    ticket_ = 0;
    connected_ = false;
    if (socket_ == INVALID_SOCKET) return;
    owner_.open_.erase(message_);
    ::closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }

  void OnEvent(WORD event, WORD error) {
    switch (event) {
      case FD_CONNECT:
        if (error != 0) {
          Close();
          events_.OnConnectFailed();
          return;
        }
        connected_ = true;
        events_.OnConnected();
        return;
      case FD_READ:
        ReadAvailable();
        return;
      case FD_CLOSE:
        // What is left is read first; OnClosed follows only if no event handler closed or
        // reconnected the socket during the reads.
        if (ReadAvailable() && socket_ != INVALID_SOCKET) {
          Close();
          events_.OnClosed();
        }
        return;
      default:
        return;
    }
  }

  void OnConnectFailed() {
    // The factory has already removed the ticket from pending_.
    ticket_ = 0;
    events_.OnConnectFailed();
  }

 private:
  // Hands on what has arrived; false when the socket was closed meanwhile.
  bool ReadAvailable() {
    char buffer[kReadChunk];
    SOCKET handle = socket_;
    // An event handler may close or reconnect the socket, so the loop ends as soon as socket_ no
    // longer holds this handle.
    while (socket_ == handle && handle != INVALID_SOCKET) {
      int got = ::recv(handle, buffer, sizeof buffer, 0);
      // Zero means the peer closed, and below zero means WSAEWOULDBLOCK or an error; either way
      // reading stops.
      if (got <= 0) break;
      events_.OnDataArrival(std::string_view(buffer, static_cast<size_t>(got)));
    }
    return socket_ == handle;
  }

  void ReportFailureLater() {
    // Tickets start at 1, because 0 means that none is pending.
    ticket_ = owner_.next_ticket_++;
    owner_.pending_[ticket_] = this;
    ::PostMessageW(owner_.window_.handle(), kConnectFailedMessage, ticket_, 0);
  }

  Win32AsyncSocketFactory& owner_;
  AsyncSocketEvents& events_;
  SOCKET socket_ = INVALID_SOCKET;
  UINT message_ = 0;  // this connection's notifications
  bool connected_ = false;
  unsigned ticket_ = 0;
};

Win32AsyncSocketFactory::Win32AsyncSocketFactory() : next_message_(kFirstSocketMessage) {
  for (UINT message = kFirstSocketMessage; message < kFirstSocketMessage + kSocketMessages; ++message)
    window_.On(message, [this, message](WPARAM w, LPARAM l) { OnSocketMessage(message, w, l); });
  window_.On(kConnectFailedMessage, [this](WPARAM w, LPARAM) { OnConnectFailedMessage(w); });
}

UINT Win32AsyncSocketFactory::NextMessage() {
  for (UINT tried = 0; tried < kSocketMessages; ++tried) {
    UINT message = next_message_;
    next_message_ = message + 1 < kFirstSocketMessage + kSocketMessages ? message + 1 : kFirstSocketMessage;
    if (open_.find(message) == open_.end()) return message;
  }
  return next_message_;  // more open connections than numbers: the terminal has four
}

std::unique_ptr<AsyncSocket> Win32AsyncSocketFactory::Create(AsyncSocketEvents& events) {
  return std::make_unique<Socket>(*this, events);
}

void Win32AsyncSocketFactory::OnSocketMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  auto found = open_.find(message);
  // A connection closed meanwhile: its late notifications are dropped.
  if (found == open_.end() || found->second.handle != static_cast<SOCKET>(wparam)) return;
  found->second.socket->OnEvent(WSAGETSELECTEVENT(lparam), WSAGETSELECTERROR(lparam));
}

void Win32AsyncSocketFactory::OnConnectFailedMessage(WPARAM wparam) {
  auto found = pending_.find(static_cast<unsigned>(wparam));
  if (found == pending_.end()) return;
  Socket* socket = found->second;
  pending_.erase(found);
  socket->OnConnectFailed();
}

}  // namespace morvalen::approval::win32

#pragma once
// One of the terminal's sockets (login, transaction, automatic cancellation,
// card inquiry) as the windows use it: opened to the server of the settings,
// one request sent when it connects, one response handed over when it is
// whole. Events arrive on the window thread; Close may be called at any
// moment, also from inside a handler.
//
// The response ends when what has arrived decrypts, or when the server
// closes or goes quiet for kQuietGap; its four length characters are only a
// hint and never cut it (ResponseAssembler). Each response is handed over
// once; later bytes are ignored.
#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "approval/countdown_timer.h"
#include "approval/telegram_exchange.h"
#include "approval/telegram_frame.h"
#include "approval/telegram_log.h"
#include "approval/terminal_services.h"

namespace morvalen::approval {

inline constexpr std::chrono::milliseconds kQuietGap{1500};
// How long the main window waits for the answer to a transaction or to an
// automatic cancellation.
inline constexpr std::chrono::milliseconds kResponseTimeout{10000};

class TelegramConnection final : private AsyncSocketEvents {
 public:
  struct Handlers {
    std::function<void()> connected;
    // Unreachable server, or no usable host or port in the settings.
    std::function<void()> connect_failed;
    // kOk with the decrypted frame; kUndecryptable when what arrived cannot
    // be read; kClosed when the server closed without a word.
    std::function<void(const ReceivedTelegram&)> response;
  };

  // `exchange` decides what the log masks.
  TelegramConnection(TerminalServices& services, Exchange exchange, Handlers handlers);
  ~TelegramConnection() override;
  TelegramConnection(const TelegramConnection&) = delete;
  TelegramConnection& operator=(const TelegramConnection&) = delete;

  // Closes the socket, then connects to "vardo_Ip" : "vardo_Port".
  void Open();
  // Frames the body, logs it with the prefix, encrypts and sends it.
  // kCipherFailed or kSendFailed when nothing left (logged as such).
  TelegramStatus Send(std::string_view body, std::string_view log_prefix);
  // Sends a wire frame encrypted before; the caller has logged it.
  // kSendFailed when it did not leave (logged as such).
  TelegramStatus SendWire(std::string_view wire);
  void Close();

 private:
  void OnConnected() override;
  void OnConnectFailed() override;
  void OnDataArrival(std::string_view bytes) override;
  void OnClosed() override;
  // Hands over what has arrived as the response.
  void Finish();

  TerminalServices& services_;
  Exchange exchange_;
  Handlers handlers_;
  std::unique_ptr<AsyncSocket> socket_;
  std::unique_ptr<platform::Timer> quiet_timer_;
  ResponseAssembler response_;
  bool awaiting_ = false;
};

}  // namespace morvalen::approval

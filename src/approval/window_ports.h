#pragma once
// The services the terminal's windows need beyond the telegram routines:
// sockets whose events arrive on the window thread, and the receipt printer.
// Every event is delivered on the one window thread; none is delivered from
// inside the call that caused it.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace morvalen::approval {

class AsyncSocketEvents {
 public:
  virtual ~AsyncSocketEvents() = default;
  virtual void OnConnected() = 0;
  // The host could not be resolved or did not accept.
  virtual void OnConnectFailed() = 0;
  virtual void OnDataArrival(std::string_view bytes) = 0;
  // The peer closed or the connection broke after it was made.
  virtual void OnClosed() = 0;
};

// A TCP client socket that reports through events instead of blocking.
// Close may be called at any moment; no event of a closed connection arrives
// afterwards.
class AsyncSocket {
 public:
  virtual ~AsyncSocket() = default;
  // Closes any earlier connection and starts connecting.
  virtual void Connect(std::string_view host, int port) = 0;
  // Queues every byte; false when the connection is not open or failed.
  virtual bool Send(std::string_view bytes) = 0;
  virtual void Close() = 0;
};

class AsyncSocketFactory {
 public:
  virtual ~AsyncSocketFactory() = default;
  virtual std::unique_ptr<AsyncSocket> Create(AsyncSocketEvents& events) = 0;
};

// One printed page in millimetres from its top left corner. A failing call
// leaves its reason in LastError (ANSI); the caller then aborts the document.
class Printer {
 public:
  virtual ~Printer() = default;
  virtual bool StartDocument() = 0;
  virtual bool SetFont(std::string_view face, int points, bool bold) = 0;
  // Width of the text in the current font, in millimetres.
  virtual double TextWidth(std::string_view text) = 0;
  virtual bool PrintText(double x, double y, std::string_view text) = 0;
  virtual bool Rectangle(double left, double top, double right, double bottom) = 0;
  // Ends the document, which sends the page to the printer.
  virtual bool EndDocument() = 0;
  virtual void AbortDocument() = 0;
  virtual std::string LastError() const = 0;
};

}  // namespace morvalen::approval

/*
 * Tests SocketReader against PieceSocket, which returns one queued string per Receive. A string
 * longer than the requested maximum is split and its rest kept at the front of the queue. The
 * "<wait>" entry turns into a timeout, and an empty queue turns into a default result that the
 * reader treats as the end.
 */
#include "client/socket_reader.h"

#include <gtest/gtest.h>

#include <deque>

namespace morvalen::client {
namespace {

using namespace std::chrono_literals;

SocketReader::Consumer Into(std::string& out) {
  // Appends each piece, so `out` holds the whole exact read in arrival order.
  return [&out](std::string_view bytes) { out.append(bytes); };
}

// Hands out the given pieces one per Receive, then reports the end.
class PieceSocket final : public platform::TcpSocket {
 public:
  explicit PieceSocket(std::deque<std::string> pieces) : pieces_(std::move(pieces)) {}
  bool Connect(std::string_view, int, std::chrono::milliseconds) override { return true; }
  platform::SendStatus Send(std::string_view, std::chrono::milliseconds) override { return platform::SendStatus::kSent; }
  platform::SocketReceive Receive(std::size_t max, std::chrono::milliseconds) override {
    if (pieces_.empty()) return {};
    std::string piece = std::move(pieces_.front());
    pieces_.pop_front();
    // A marker entry, not data: this receive reports a timeout with no bytes.
    if (piece == "<wait>") return {platform::SocketReceive::Status::kTimeout, {}};
    if (piece.size() > max) {  // at most max, as the port promises
      pieces_.push_front(piece.substr(max));
      piece.resize(max);
    }
    return {platform::SocketReceive::Status::kData, std::move(piece)};
  }
  void Close() override {}

 private:
  std::deque<std::string> pieces_;
};

TEST(SocketReaderTest, LinesAndExactReadsSplitAnyWayKeepWhatFollows) {
  // One A103-like stream, cut at awkward places: inside CR LF, inside the
  // data, and with the next line arriving together with the data's end.
  const std::deque<std::string> cuts[] = {
      {"line one\r\nline", " two\r", "\nDATA", "DATAnext\r\n"},
      {"line one\r\nline two\r\nDATADATAnext\r\n"},
      {"l", "ine one\n", "line two\r\n", "D", "ATAD", "AT", "A", "next", "\r\n"},
  };
  for (const auto& pieces : cuts) {
    PieceSocket socket(pieces);
    SocketReader reader;
    reader.Attach(&socket);
    EXPECT_EQ(reader.ReadLn(platform::kWaitForever), "line one");
    EXPECT_EQ(reader.ReadLn(platform::kWaitForever), "line two");
    std::string data;
    std::vector<std::int64_t> progress;
    reader.ReadExact(8, Into(data), platform::kWaitForever, [&](std::int64_t n) { progress.push_back(n); });
    EXPECT_EQ(data, "DATADATA");
    ASSERT_FALSE(progress.empty());
    // However many receives the data took, the last progress report equals the full count of 8.
    EXPECT_EQ(progress.back(), 8);
    // The bytes that came with the end of the data stay buffered and form the next line.
    EXPECT_EQ(reader.ReadLn(platform::kWaitForever), "next");
  }
}

TEST(SocketReaderTest, EndAndStallAreErrors) {
  PieceSocket ended({"partial"});
  SocketReader reader;
  reader.Attach(&ended);
  // "partial" never gets an LF, so the end of the queue is raised while the line is still
  // unfinished.
  EXPECT_THROW(reader.ReadLn(platform::kWaitForever), ConnectionClosed);

  PieceSocket stalled({"DA", "<wait>"});
  reader.Attach(&stalled);
  std::string data;
  EXPECT_THROW(reader.ReadExact(4, Into(data), 10ms, nullptr), ReadTimedOut);
  // Bytes received before the stall were already handed to the consumer when the timeout was
  // thrown.
  EXPECT_EQ(data, "DA");
}

// However much is announced, the bytes pass through in pieces of at most
// kExactChunk: nothing is held for the whole count.
TEST(SocketReaderTest, HugeAnnouncedSizePassesThroughInBoundedPieces) {
  std::deque<std::string> pieces{"abc"};
  // Three receives of 3 * kExactChunk bytes each, so the socket supplies 3 + 9 * kExactChunk bytes
  // in all.
  for (int i = 0; i < 3; ++i) pieces.push_back(std::string(3 * kExactChunk, static_cast<char>('x' + i)));
  PieceSocket socket(pieces);
  SocketReader reader;
  reader.Attach(&socket);
  std::uint64_t total = 0;
  std::size_t largest = 0;
  auto count = [&](std::string_view piece) {
    total += piece.size();
    largest = std::max(largest, piece.size());
  };
  // A count of 2^50 is far beyond what the socket supplies, so the read ends with ConnectionClosed
  // once every byte has passed through.
  EXPECT_THROW(reader.ReadExact(std::uint64_t{1} << 50, count, platform::kWaitForever, nullptr), ConnectionClosed);
  EXPECT_EQ(total, 3 + 9 * kExactChunk);
  EXPECT_LE(largest, kExactChunk);
}

TEST(SocketReaderTest, LineWithoutEndIsCutOffAtTheLimit) {
  std::deque<std::string> pieces;
  // This queues 18 chunks of 64 KiB. After 17 chunks, 1114112 bytes are buffered, which exceeds
  // 1048576, so LineTooLong is thrown before the queue runs out.
  for (std::size_t sent = 0; sent <= kMaxLineBytes + kReadChunk; sent += kReadChunk) pieces.push_back(std::string(kReadChunk, 'x'));
  PieceSocket socket(pieces);
  SocketReader reader;
  reader.Attach(&socket);
  EXPECT_THROW(reader.ReadLn(platform::kWaitForever), LineTooLong);
}

}  // namespace
}  // namespace morvalen::client

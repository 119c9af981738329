#pragma once
// What the simulated update server answers to one request telegram: the
// response line and, after A103 and A203, the data block of files or script
// items, with the scenario's faults on the content applied. Faults on the
// delivery (delay, cut, chunk, silent, close, server-full) are left to the
// connection, which finds them in Answer::fault.
//
// Answers by request type, for the program code of the request:
//   R101 -> A101  the scenario's device code
//   R102 -> A102  update information, execute delays, main file name,
//                 re-execution flag and upload selector of the program
//   R103 -> A103  file count and total size, then the file block
//   R104 -> A104  confirmation
//   R202 -> A202  script information
//   R203 -> A203  item count, file count and total size, then the items
//   R204 -> A204  confirmation
//   R301 -> A301  confirmation (also after a client error code)
// A request whose result code has the outcome 0 (the client could not build
// it) is answered with the outcome 0 of its group and no data. An R102 with
// the outcome 6 (information only) is answered SW12A.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generated_content.h"
#include "scenario.h"

namespace morvalen::tools {

struct Request {
  std::string type;                 // "R102"
  std::string line;                 // the 150 bytes
  std::optional<int> program_code;  // the PROGRAM_CODE field as a number 0..99
  int occurrence = 0;               // the how-manieth of its type on the connection; 0: not counted
};

// A request telegram: 150 bytes beginning with STX and a known request type
// (a CR before the LF is dropped first); nullopt for anything else. The ETX
// is not required: a telegram the client could not build travels without it.
std::optional<Request> ParseRequest(std::string_view line);

// The bytes of one answer in order: small texts of its own, views of the
// compressed files the server holds and generated files compressed as they
// go out, so a large update is neither copied nor held.
class AnswerBytes {
 public:
  void Append(std::string text);
  void Append(AnswerBytes&& more);
  // bytes must outlive the answer (they belong to the server).
  void AppendShared(std::string_view bytes);
  // The gzip form of generated content from byte `skip` on; it must outlive
  // the answer.
  void AppendGenerated(const GeneratedGzip& gzip, std::uint64_t skip = 0);
  std::uint64_t size() const { return size_; }
  // Hands the first `limit` bytes to `take` in pieces, in order; stops when
  // `take` returns false. False when it stopped early.
  bool Stream(std::uint64_t limit, const std::function<bool(std::string_view)>& take) const;
  std::string Flatten() const;

 private:
  struct Piece {
    std::string own;
    std::string_view shared;
    const GeneratedGzip* generated = nullptr;
    std::uint64_t skip = 0;
    bool is_shared = false;
  };
  std::vector<Piece> pieces_;
  std::uint64_t size_ = 0;
};

struct Answer {
  std::string type, result;  // as sent; empty for a raw or ServerFull line
  AnswerBytes bytes;         // response line and data block
  std::uint64_t block_size = 0;
  std::vector<std::uint64_t> item_ends;  // where each item of the data block ends in it
  const Fault* fault = nullptr;

  // "A102 SW121 +N block bytes [faults]" for the record.
  std::string Summary() const;
  // How many bytes go out: all, or as many as a cut, cut-block or cut-after-item allows.
  std::uint64_t BytesToSend() const;
};

class UpdateServer {
 public:
  // Compresses every file of the scenario once, here.
  explicit UpdateServer(Scenario scenario);
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  Answer Respond(const Request& request) const;
  const Scenario& scenario() const { return scenario_; }
  // STX "ServerFull" ETX and the line end.
  std::string ServerFullLine() const;

 private:
  struct Totals {
    std::uint64_t count = 0, size = 0, items = 0;
  };
  Totals UpdateTotals(const ProgramEntry& program) const;
  Totals ScriptTotals(const ProgramEntry& program) const;
  void AppendFile(AnswerBytes& block, const ServedFile& file, bool corrupt) const;
  std::string Line(std::string_view text) const;
  std::string Number(std::uint64_t value, std::size_t width) const;

  Scenario scenario_;
  std::map<const ServedFile*, std::string> compressed_;
  std::map<const ServedFile*, std::unique_ptr<GeneratedGzip>> generated_;
};

}  // namespace morvalen::tools

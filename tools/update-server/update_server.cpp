/*
 * Turns request lines into the simulated server's answers, shaped by the scenario and its faults.
 * ParseRequest checks a line and yields a Request. Respond looks up the fault for that request,
 * fills the response fields for its type and, for R103 and R203, builds a data block after the
 * answer line. Answer bytes are held by AnswerBytes as a list of pieces: owned text, views into
 * gzip data the constructor prepared once, or generated gzip streams. Stream hands out those
 * pieces up to a byte limit, which BytesToSend derives from the fault's cut settings.
 */
#include "update_server.h"

#include <algorithm>
#include <set>

#include "common/value_encoding.h"
#include "protocol/stream_compression.h"
#include "protocol/telegram_layout.h"
#include "quiet_log_port.h"
#include "response_builder.h"

namespace morvalen::tools {
namespace {

// A well-formed line whose type is not one of these eight makes ParseRequest return nullopt, just
// like a malformed line.
const std::set<std::string_view> kRequestTypes = {"R101", "R102", "R103", "R104", "R202", "R203", "R204", "R301"};

// Callers pass only lines that ParseRequest has already accepted at kRequestSize bytes, so the
// slice at the layout's offset and width always lies inside the line.
std::string_view RequestField(std::string_view line, std::string_view name) {
  const protocol::FieldLayout& field = protocol::RequestField(name);
  return line.substr(field.offset, field.width);
}

// Strips blanks from both ends, so "   6 " gives "6" and a field of only blanks gives an empty
// string.
std::string Trimmed(std::string_view text) {
  std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return std::string(text.substr(begin, text.find_last_not_of(' ') - begin + 1));
}

// Accepts one or two digits once the blanks are trimmed: " 6" gives 6, while "", "123", "6a" and
// "1 2" all give nullopt.
std::optional<int> ProgramCode(std::string_view field) {
  std::string text = Trimmed(field);
  if (text.empty() || text.size() > 2) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoi(text);
}

std::string Base64(std::string_view utf8) { return common::EncodeBase64(utf8); }

}  // namespace

// The line must be exactly kRequestSize bytes after one trailing CR is dropped, and it must start
// with STX; the byte at the ETX position is not checked. The stored line excludes that CR.
std::optional<Request> ParseRequest(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() != protocol::kRequestSize || line[0] != protocol::kSTX) return std::nullopt;
  std::string_view type = line.substr(1, 4);
  if (kRequestTypes.count(type) == 0) return std::nullopt;
  return Request{std::string(type), std::string(line), ProgramCode(RequestField(line, "PROGRAM_CODE"))};
}

void AnswerBytes::Append(std::string text) {
  size_ += text.size();
  Piece piece;
  piece.own = std::move(text);
  pieces_.push_back(std::move(piece));
}

// Resetting more is what keeps its size_ from staying stale once its pieces have been moved out;
// Respond relies on this when it moves the block.
void AnswerBytes::Append(AnswerBytes&& more) {
  size_ += more.size_;
  for (Piece& p : more.pieces_) pieces_.push_back(std::move(p));
  more = AnswerBytes();
}

// Only a view is stored, so the bytes must outlive this AnswerBytes; Respond passes entries of
// compressed_, which the UpdateServer owns.
void AnswerBytes::AppendShared(std::string_view bytes) {
  size_ += bytes.size();
  Piece piece;
  piece.shared = bytes;
  piece.is_shared = true;
  pieces_.push_back(std::move(piece));
}

// The first skip bytes of the generated stream are left out, and the size is clamped: a 1000-byte
// stream with skip 2 adds 998, and a skip past the end adds 0.
void AnswerBytes::AppendGenerated(const GeneratedGzip& gzip, std::uint64_t skip) {
  size_ += gzip.size() - std::min(skip, gzip.size());
  Piece piece;
  piece.generated = &gzip;
  piece.skip = skip;
  pieces_.push_back(std::move(piece));
}

// Returns false only when take refused bytes while the limit still had room. Example: pieces of
// 208 and 5000 bytes with a limit of 248. The first piece passes whole and leaves 40. The second
// is cut to 40 bytes, and give returns false because the limit is used up. That stops a generated
// stream early, but since the limit is 0 the loop counts it as success.
bool AnswerBytes::Stream(std::uint64_t limit, const std::function<bool(std::string_view)>& take) const {
  // Each piece is cut where the limit runs out.
  auto give = [&](std::string_view bytes) {
    if (limit == 0) return false;
    bytes = bytes.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(limit, bytes.size())));
    limit -= bytes.size();
    return take(bytes) && limit > 0;
  };
  for (const Piece& p : pieces_) {
    if (limit == 0) return true;
    const bool went_on = p.generated != nullptr ? p.generated->Stream(p.skip, give)
                                                : give(p.is_shared ? p.shared : std::string_view(p.own));
    if (!went_on && limit > 0) return false;
  }
  return true;
}

// Uses the full size as the limit, so every piece is copied into a single string.
std::string AnswerBytes::Flatten() const {
  std::string all;
  all.reserve(static_cast<std::size_t>(size_));
  Stream(size_, [&](std::string_view bytes) {
    all += bytes;
    return true;
  });
  return all;
}

// Answers built from server_full or raw_line leave type empty and are summarised as "raw". A cut
// R103 reads like "A103 <result> +5040 block bytes [cut 300]".
std::string Answer::Summary() const {
  std::string text = type.empty() ? "raw" : type + " " + result;
  if (block_size > 0) text += " +" + std::to_string(block_size) + " block bytes";
  if (fault != nullptr) text += " [" + fault->text + "]";
  return text;
}

// Checks cut first, then cut_block, then cut_after_item. cut_block counts block bytes only: with a
// 208-byte line and a 5040-byte block, a cut_block of 40 sends 248. With cut_after_item n, 0 sends
// the line alone, n up to the item count ends at that item's entry in item_ends, and a larger n
// sends everything.
std::uint64_t Answer::BytesToSend() const {
  std::uint64_t all = bytes.size();
  if (fault == nullptr) return all;
  if (fault->cut) return std::min(*fault->cut, all);
  if (fault->cut_block) return std::min(all - block_size + *fault->cut_block, all);
  if (fault->cut_after_item) {
    const std::uint64_t n = *fault->cut_after_item;
    return n == 0 ? all - block_size : n <= item_ends.size() ? all - block_size + item_ends[n - 1] : all;
  }
  return all;
}

// Prepares every served file once, both the program files and the file items of the scripts. Sized
// generated files get a GeneratedGzip, and the rest are compressed into compressed_. Both maps are
// keyed by the address of the file inside scenario_, which AppendFile looks up with the same
// references.
UpdateServer::UpdateServer(Scenario scenario) : scenario_(std::move(scenario)) {
  QuietLogPort log;
  auto compress = [&](const ServedFile& file) {
    protocol::MemoryStream in{file.content, 0}, out;
    // For a damaged file, one bit of the middle byte is flipped before compressing. The empty
    // check keeps the index valid.
    if (file.damaged && !in.data.empty()) in.data[in.data.size() / 2] ^= 0x20;
    protocol::IdCompressStream(log, 0, file.path, in, out, static_cast<std::int64_t>(in.Size()));
    if (file.damaged && out.data.size() >= 8) {
      // The trailer of the true content after the body of the altered one.
      protocol::MemoryStream true_in{file.content, 0}, true_out;
      protocol::IdCompressStream(log, 0, file.path, true_in, true_out, static_cast<std::int64_t>(true_in.Size()));
      // A gzip stream ends in an 8-byte CRC-32 and length trailer. Swapping in the true content's
      // trailer leaves a stream that inflates to the altered bytes at the right length, so the
      // reader's CRC check fails.
      out.data.replace(out.data.size() - 8, 8, true_out.data.substr(true_out.data.size() - 8));
    }
    compressed_[&file] = std::move(out.data);
  };
  auto prepare = [&](const ServedFile& file) {
    if (file.generated_size) {
      generated_[&file] = std::make_unique<GeneratedGzip>(*file.generated_size);
    } else {
      compress(file);
    }
  };
  for (const auto& [code, program] : scenario_.programs) {
    for (const ServedFile& file : program.files) prepare(file);
    for (const ScriptItem& item : program.items)
      if (item.kind == ScriptItem::Kind::kFile) prepare(item.file);
  }
}

// Every line ends with the scenario's line_end, so the line and block framing follows the
// scenario.
std::string UpdateServer::Line(std::string_view text) const { return std::string(text) + scenario_.line_end; }

std::string UpdateServer::Number(std::uint64_t value, std::size_t width) const {
  return PadNumber(value, width, scenario_.zero_padded_numbers);
}

std::string UpdateServer::ServerFullLine() const {
  return Line(std::string(1, protocol::kSTX) + "ServerFull" + std::string(1, protocol::kETX));
}

// Counts program.files and sums their content sizes; Respond uses these as the R102 and R103
// totals.
UpdateServer::Totals UpdateServer::UpdateTotals(const ProgramEntry& program) const {
  Totals t;
  for (const ServedFile& file : program.files) {
    ++t.count;
    t.size += file.ContentSize();
  }
  return t;
}

// Every file item counts as a file, deletions and "E" items included: the
// client counts a deletion as a file received, and an "E" item is a file
// the server could not provide, which the client must see as missing.
UpdateServer::Totals UpdateServer::ScriptTotals(const ProgramEntry& program) const {
  // items counts every script entry, ini and type lines included. Only file items add to size.
  Totals t;
  for (const ScriptItem& item : program.items) {
    ++t.items;
    if (item.kind == ScriptItem::Kind::kFile || item.kind == ScriptItem::Kind::kDelete ||
        item.kind == ScriptItem::Kind::kSkip)
      ++t.count;
    if (item.kind == ScriptItem::Kind::kFile) t.size += item.file.ContentSize();
  }
  return t;
}

// The size lines give the announced sizes when the scenario sets them and the real ones otherwise.
// The gzip bytes sent are always the real ones, so the announced sizes can differ from what
// follows.
void UpdateServer::AppendFile(AnswerBytes& block, const ServedFile& file, bool corrupt) const {
  block.Append(Line(std::to_string(file.announced_size.value_or(file.ContentSize()))));
  if (file.generated_size) {
    const GeneratedGzip& gz = *generated_.at(&file);
    block.Append(Line(std::to_string(file.announced_compressed_size.value_or(gz.size()))));
    if (corrupt || file.corrupt) {
      // The same damage as below: a wrong second magic byte.
      block.Append(std::string{'\x1f', static_cast<char>(0x8b ^ 0x55)});
      block.AppendGenerated(gz, 2);
    } else {
      block.AppendGenerated(gz);
    }
    return;
  }
  const std::string& gz = compressed_.at(&file);
  block.Append(Line(std::to_string(file.announced_compressed_size.value_or(gz.size()))));
  // A stream shorter than two bytes is sent unchanged even when corruption is asked for.
  if ((corrupt || file.corrupt) && gz.size() >= 2) {
    // A wrong second magic byte: no gzip reader takes the stream.
    block.Append(std::string{gz[0], static_cast<char>(gz[1] ^ 0x55)});
    block.AppendShared(std::string_view(gz).substr(2));
  } else {
    block.AppendShared(gz);
  }
}

// The fault is chosen by type, program code and this request's occurrence count.
Answer UpdateServer::Respond(const Request& request) const {
  Answer answer;
  answer.fault = scenario_.FaultFor(request.type, request.program_code, request.occurrence);
  static const Fault kNoFault;
  const Fault& fault = answer.fault != nullptr ? *answer.fault : kNoFault;
  // A server_full fault ends here: the only output is the ServerFull line, and type stays empty.
  if (fault.server_full) {
    answer.bytes.Append(ServerFullLine());
    return answer;
  }

  const std::string& req = request.line;
  // -1 is passed when the program code was not one or two digits.
  const ProgramEntry& program = scenario_.Program(request.program_code.value_or(-1));
  std::string type = "A" + request.type.substr(1);
  // This is the last character of the 5-wide RESULT_CODE field. Right alignment keeps it at offset
  // + 4 even for shorter codes; for "CW131" it is '1'. A '0' there suppresses every data block and
  // forces the '0' result below.
  char client_outcome = req[protocol::RequestField("RESULT_CODE").offset + 4];
  bool build_error = client_outcome == '0';

  ResponseFields f;
  f["MSG_TYPE"] = type;
  // These fields are echoed back trimmed, and the type branches below may overwrite them.
  for (std::string_view name : {"UPDATE_CODE", "DEVICE_CODE", "PROGRAM_CODE", "PROGRAM_VERS", "BUSINESS_NO"})
    f[std::string(name)] = Trimmed(RequestField(req, name));

  AnswerBytes block;
  std::string result;
  Totals totals;
  if (request.type == "R101") {
    f["DEVICE_CODE"] = scenario_.device_code;
    result = scenario_.device_result;
  } else if (request.type == "R102") {
    // A client outcome of '6' takes precedence. Next comes the program's fixed result, then the
    // scenario's result when the program has no files, and otherwise the '1' code.
    if (client_outcome == '6')
      result = ResultCode(type, 'A');
    else if (!program.update_result.empty())
      result = program.update_result;
    else
      result = program.files.empty() ? scenario_.update_result : ResultCode(type, '1');
    // Totals are filled only for the '1' result; any other result reports zeros unless a fault
    // sets them.
    if (result == ResultCode(type, '1')) totals = UpdateTotals(program);
    f["UPDATE_ID"] = program.update_id;
    f["UPDATE_PERM"] = program.update_perm;
    // Two zero-padded 6-digit delays share this field, so delays of 30 and 5 give "000030000005".
    f["SCRIPT_SIZE"] =
        PadNumber(static_cast<std::uint64_t>(program.connect_delay.value_or(scenario_.connect_delay)), 6, true) +
        PadNumber(static_cast<std::uint64_t>(program.client_delay.value_or(scenario_.client_delay)), 6, true);
    f["REMARK_01"] = program.main_name;
    f["REMARK_02"] = program.reexecute;
    f["REMARK_03"] = program.get_code;
  } else if (request.type == "R103") {
    result = ResultCode(type, '1');
    f["UPDATE_ID"] = Trimmed(RequestField(req, "UPDATE_ID"));
    if (!build_error) {
      totals = UpdateTotals(program);
      for (const ServedFile& file : program.files) {
        block.Append(Line(Base64(file.path)));
        block.Append(Line(file.register_line));
        AppendFile(block, file, fault.corrupt_gzip);
        // item_ends holds the block offset after each file, which BytesToSend uses to cut at a
        // file boundary.
        answer.item_ends.push_back(block.size());
      }
    }
  } else if (request.type == "R202") {
    if (!program.script_result.empty())
      result = program.script_result;
    else
      result = program.items.empty() ? scenario_.script_result : ResultCode(type, '1');
    if (result == ResultCode(type, '1')) totals = ScriptTotals(program);
    f["SCRIPT_ID"] = program.script_id;
    f["SCRIPT_TYPE"] = program.script_type;
    f["SCRIPT_PERM"] = program.script_perm;
    f["REMARK_01"] = program.main_name;
  } else if (request.type == "R203") {
    result = ResultCode(type, '1');
    f["SCRIPT_ID"] = program.script_id;
    if (!build_error) {
      totals = ScriptTotals(program);
      for (const ScriptItem& item : program.items) {
        // Each item opens with a kind line: "0" for an ini entry with four Base64 lines, and "1"
        // for a file, a deletion (path prefixed "(DEL)") or an "E" skip. A type item writes only
        // its own line.
        switch (item.kind) {
          case ScriptItem::Kind::kIni:
            block.Append(Line("0"));
            for (const std::string* text : {&item.ini_path, &item.section, &item.key, &item.value})
              block.Append(Line(Base64(*text)));
            break;
          case ScriptItem::Kind::kFile:
            block.Append(Line("1"));
            block.Append(Line(Base64(item.file.path)));
            AppendFile(block, item.file, fault.corrupt_gzip);
            break;
          case ScriptItem::Kind::kDelete:
            block.Append(Line("1"));
            block.Append(Line(Base64("(DEL)" + item.file.path)));
            break;
          case ScriptItem::Kind::kSkip:
            block.Append(Line("1"));
            block.Append(Line(Base64("E")));
            break;
          case ScriptItem::Kind::kType:
            block.Append(Line(item.type_line));
            break;
        }
        answer.item_ends.push_back(block.size());
      }
    }
  } else {  // R104, R204, R301: confirmations
    result = ResultCode(type, '1');
    if (request.type == "R104") f["UPDATE_ID"] = Trimmed(RequestField(req, "UPDATE_ID"));
  }
  // A build error from the client overrides any result chosen above.
  if (build_error) result = ResultCode(type, '0');

  // Fault totals replace the computed ones before they are formatted, so the announced counts can
  // disagree with the block.
  if (fault.count) totals.count = *fault.count;
  if (fault.size) totals.size = *fault.size;
  if (fault.items) totals.items = *fault.items;
  if (request.type == "R102" || request.type == "R103") {
    f["UPDATE_COUNT"] = Number(totals.count, 4);
    f["UPDATE_SIZE"] = Number(totals.size, 20);
  } else if (request.type == "R202" || request.type == "R203") {
    f["SCRIPT_COUNT"] = Number(totals.count, 4);
    f["SCRIPT_SIZE"] = Number(totals.size, 20);
    f["REMARK_02"] = Number(totals.items, 20);
  }

  // The override order is db_error, then an explicit result, then the fault's raw fields last, so
  // those fields can overwrite even MSG_TYPE and RESULT_CODE.
  if (fault.db_error) result = ResultCode(type, 'F');
  if (fault.result) result = *fault.result;
  if (fault.type) type = *fault.type;
  f["MSG_TYPE"] = type;
  f["RESULT_CODE"] = result;
  for (const auto& [name, text] : fault.fields) f[name] = text;

  if (fault.raw_line) {
    answer.bytes.Append(Line(*fault.raw_line));
  } else {
    answer.type = type;
    answer.result = result;
    answer.bytes.Append(Line(BuildResponse(f)));
  }
  // A raw block replaces the built one and clears item_ends. A cut_after_item of 1 or more then
  // finds no item and sends everything.
  if (fault.raw_block) {
    block = AnswerBytes();
    block.Append(*fault.raw_block);
    answer.item_ends.clear();
  }
  // block_size must be taken before the move, because moving resets block to size 0.
  answer.block_size = block.size();
  answer.bytes.Append(std::move(block));
  return answer;
}

}  // namespace morvalen::tools

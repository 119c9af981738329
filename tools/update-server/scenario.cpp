/*
 * Turns scenario text into a Scenario and answers lookups into it at run time. ReadSections splits
 * the text into sections of key/value pairs, and ParseScenario hands each section to ReadServer,
 * ReadFaults or ReadProgram, which check every value through Number, FieldText, Content and
 * ReadFault. Every failure is thrown as BadValue; inner readers give the bare problem and outer
 * ones prefix the section and key, until ParseScenario turns it into the error text. Program and
 * FaultFor are the run-time lookups, and Unescape decodes the escapes of text: content and fault
 * texts.
 */
#include "scenario.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "response_builder.h"

namespace morvalen::tools {
namespace {

// RandomBytes builds random: content whole in memory, so it gets a low cap; generated: content is
// never built whole here, so its cap is far higher.
constexpr std::uint64_t kMaxRandomBytes = std::uint64_t{1} << 31;
constexpr std::uint64_t kMaxGeneratedBytes = std::uint64_t{1} << 50;
constexpr int kMaxNumberedEntries = 9999;
// A [Faults] key must begin with one of these types or with F104; ReadFaults upper-cases the key's
// first four characters before looking them up.
const std::set<std::string> kRequestTypes = {"R101", "R102", "R103", "R104", "R202", "R203", "R204", "R301"};
// The upload announcement, which takes the fault stop-reading.
const std::string kUploadType = "F104";

// A failure of one value; carries the message to show.
struct BadValue {
  std::string message;
};

// Drops blanks, tabs and CR at both ends, so lines of a CRLF file lose the CR left before each LF.
// An all-blank text gives an empty string.
std::string Trim(std::string_view text) {
  std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(" \t\r");
  return std::string(text.substr(begin, end - begin + 1));
}

// Only A to Z are folded, so the bytes of UTF-8 names pass unchanged and the result does not
// depend on the C locale.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

// Every separator starts a new part, so "a||b" gives three parts with an empty middle one, and an
// empty text gives one empty part. Each part is trimmed.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(Trim(std::string_view(text).substr(start, at - start)));
  parts.push_back(Trim(std::string_view(text).substr(start)));
  return parts;
}

// The 19-digit limit keeps std::stoull from overflowing, since every 19-digit number is below
// 2^64. Empty, signed, spaced or longer text fails with a message built from `what`. For example,
// Number("0500", 3600000, "delay") is 500, while "5e3" throws.
std::uint64_t Number(const std::string& text, std::uint64_t high, const std::string& what) {
  bool digits = !text.empty() && text.size() <= 19 &&
                std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  std::uint64_t value = digits ? std::stoull(text) : 0;
  if (!digits || value > high)
    throw BadValue{what + " wants a whole number up to " + std::to_string(high) + ", not \"" + text + "\""};
  return value;
}

// A text that goes into a response field as it is.
std::string FieldText(const std::string& text, std::size_t width, const std::string& what) {
  // Width and character range are checked when the scenario loads, so a value too long for its
  // response field is reported at start. A device_code of 11 characters fails with "device_code is
  // longer than 10 characters".
  if (text.size() > width) throw BadValue{what + " is longer than " + std::to_string(width) + " characters"};
  for (unsigned char c : text)
    if (c < 0x20 || c >= 0x7F) throw BadValue{what + " must be printable ASCII"};
  return text;
}

// Binary mode keeps every byte, CR included, as stored. A path that cannot be opened becomes a
// BadValue, so a missing file stops the server at start.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BadValue{"cannot read " + path};
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// An xorshift generator seeded from a fixed constant mixed with the count, so the same N always
// gives the same bytes. Each byte is the top eight bits of the state after three shift-xor steps.
// The string is allocated whole first, which can throw for large N; ParseScenario catches that.
std::string RandomBytes(std::uint64_t count) {
  std::uint64_t state = 0x9E3779B97F4A7C15ULL ^ count;
  std::string bytes(static_cast<std::size_t>(count), '\0');
  for (char& b : bytes) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    b = static_cast<char>(state >> 56);
  }
  return bytes;
}

std::string HexBytes(const std::string& hex) {
  // Digits decode directly; OR-ing 0x20 turns 'A' to 'F' into 'a' to 'f', so both cases work. Any
  // other character throws with the whole hex text in the message.
  auto digit = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(c | 0x20);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw BadValue{"hex: wants hexadecimal digits, not \"" + hex + "\""};
  };
  // Odd length is rejected before any digit is read, so hex[i + 1] stays in range. For example,
  // "4a7C" gives the two bytes 0x4A and 0x7C.
  if (hex.size() % 2 != 0) throw BadValue{"hex: wants an even number of digits"};
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2)
    bytes += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
  return bytes;
}

std::string Content(const std::string& source, const std::string& base_dir) {
  // after: the rest of source past a prefix that rfind(prefix, 0) has already found at the start.
  auto after = [&](std::string_view prefix) { return source.substr(prefix.size()); };
  if (source.rfind("file:", 0) == 0) {
    std::string path = after("file:");
    if (path.empty()) throw BadValue{"file: wants a path"};
    // A path counts as absolute only when it starts with '/'; anything else is joined to the
    // scenario's folder.
    return ReadWholeFile(path.front() == '/' ? path : base_dir + "/" + path);
  }
  if (source.rfind("text:", 0) == 0) {
    // text: uses Unescape, so a "|" that would otherwise split the entry is written \x7C.
    std::optional<std::string> text = Unescape(after("text:"));
    if (!text) throw BadValue{"bad escape in " + source};
    return *text;
  }
  if (source.rfind("hex:", 0) == 0) return HexBytes(after("hex:"));
  if (source.rfind("random:", 0) == 0) return RandomBytes(Number(after("random:"), kMaxRandomBytes, "random:"));
  // generated: never gets here, because ReadFileSource handles it before calling Content; the
  // message lists it because both readers report through this one.
  throw BadValue{"content must start with file:, text:, hex:, random: or generated:, not \"" + source + "\""};
}

// CONTENT [| usize=N] [| csize=N] [| corrupt] [| damaged], starting at parts[first].
void ReadFileSource(const std::vector<std::string>& parts, std::size_t first, const std::string& base_dir,
                    ServedFile& file) {
  // parts[first] is the content source and every later part is an option.
  if (parts.size() <= first) throw BadValue{"a file entry needs its content"};
  if (parts[first].rfind("generated:", 0) == 0) {
    // substr(10) skips "generated:". Only generated_size is set and content stays empty, so
    // ContentSize reports N without allocating N bytes.
    file.generated_size = Number(parts[first].substr(10), kMaxGeneratedBytes, "generated:");
  } else {
    file.content = Content(parts[first], base_dir);
  }
  // Options may come in any order; a repeated usize or csize keeps its last value, and an unknown
  // word fails.
  for (std::size_t i = first + 1; i < parts.size(); ++i) {
    const std::string& option = parts[i];
    if (option.rfind("usize=", 0) == 0) {
      file.announced_size = Number(option.substr(6), UINT64_MAX / 2, "usize");
    } else if (option.rfind("csize=", 0) == 0) {
      file.announced_compressed_size = Number(option.substr(6), UINT64_MAX / 2, "csize");
    } else if (option == "corrupt") {
      file.corrupt = true;
    } else if (option == "damaged") {
      file.damaged = true;
    } else {
      throw BadValue{"unknown file option \"" + option + "\""};
    }
  }
  // Checked after every option is read, so damaged is refused with generated: content wherever it
  // is placed in the entry.
  if (file.damaged && file.generated_size) throw BadValue{"damaged does not go with generated: content"};
}

ServedFile ReadFileEntry(const std::string& value, const std::string& base_dir) {
  std::vector<std::string> parts = Split(value, '|');
  // Split trims each part, so the blanks around the bars in "PATH | REGISTER | CONTENT" do not
  // reach path or register_line.
  if (parts.size() < 3) throw BadValue{"a file wants PATH | REGISTER | CONTENT"};
  ServedFile file;
  file.path = parts[0];
  file.register_line = parts[1];
  if (file.path.empty()) throw BadValue{"a file wants a path"};
  ReadFileSource(parts, 2, base_dir, file);
  return file;
}

ScriptItem ReadItem(const std::string& value, const std::string& base_dir) {
  ScriptItem item;
  // The kind is the text before the first bar, or the whole value when there is no bar (substr(0,
  // npos)), so "skip" and "type 7" need none.
  std::size_t bar = value.find('|');
  std::string kind = Lower(Trim(value.substr(0, bar)));
  if (kind == "ini") {
    std::vector<std::string> parts = Split(value, '|');
    if (parts.size() < 5) throw BadValue{"an ini item wants ini | PATH | SECTION | KEY | VALUE"};
    item.kind = ScriptItem::Kind::kIni;
    item.ini_path = parts[1];
    item.section = parts[2];
    item.key = parts[3];
    std::size_t at = 0;
    // The value is everything after the fourth bar rather than parts[4], so an INI value may
    // contain bars: "ini | a.ini | S | K | x|y" stores "x|y". The check of at least five parts
    // guarantees four bars.
    for (int k = 0; k < 4; ++k) at = value.find('|', at) + 1;
    item.value = Trim(value.substr(at));
  } else if (kind == "file") {
    std::vector<std::string> parts = Split(value, '|');
    if (parts.size() < 3) throw BadValue{"a file item wants file | PATH | CONTENT"};
    item.kind = ScriptItem::Kind::kFile;
    item.file.path = parts[1];
    ReadFileSource(parts, 2, base_dir, item.file);
  } else if (kind == "delete") {
    std::vector<std::string> parts = Split(value, '|');
    // Exactly two parts are wanted, so anything after the path is an error rather than being
    // ignored.
    if (parts.size() != 2 || parts[1].empty()) throw BadValue{"a delete item wants delete | PATH"};
    item.kind = ScriptItem::Kind::kDelete;
    item.file.path = parts[1];
  } else if (kind == "skip") {
    item.kind = ScriptItem::Kind::kSkip;
  } else if (kind.rfind("type ", 0) == 0) {
    item.kind = ScriptItem::Kind::kType;
    // Takes the original value past its first five characters. ReadSections has already trimmed
    // the value, so "TYPE 7" gives "7".
    item.type_line = Trim(value.substr(5));
  } else {
    throw BadValue{"an item is ini, file, delete, skip or type N, not \"" + value + "\""};
  }
  return item;
}

// Each comma-separated action is a word and an optional argument after its first blank; the word
// is lower-cased and the argument keeps its case. Because the value is split at commas first, a
// comma inside raw, block or field text must be written \x2C.
Fault ReadFault(const std::string& value) {
  Fault fault;
  fault.text = value;
  for (const std::string& action : Split(value, ',')) {
    std::size_t blank = action.find(' ');
    std::string word = Lower(action.substr(0, blank));
    std::string arg = blank == std::string::npos ? "" : Trim(action.substr(blank + 1));
    auto escaped = [&] {
      std::optional<std::string> text = Unescape(arg);
      if (!text) throw BadValue{"bad escape in \"" + action + "\""};
      return *text;
    };
    // Actions set separate members, so one value can combine several, such as "delay 500, cut
    // 3000". An action given twice keeps its last argument.
    if (word == "delay") fault.delay_ms = static_cast<int>(Number(arg, 3600000, "delay"));
    else if (word == "server-full") fault.server_full = true;
    else if (word == "type") fault.type = FieldText(arg, 4, "type");
    else if (word == "result") fault.result = FieldText(arg, 5, "result");
    else if (word == "db-error") fault.db_error = true;
    else if (word == "count") fault.count = Number(arg, 9999, "count");
    else if (word == "size") fault.size = Number(arg, UINT64_MAX / 2, "size");
    else if (word == "items") fault.items = Number(arg, UINT64_MAX / 2, "items");
    else if (word == "corrupt-gzip") fault.corrupt_gzip = true;
    else if (word == "raw") fault.raw_line = escaped();
    else if (word == "block") fault.raw_block = escaped();
    else if (word == "cut") fault.cut = Number(arg, UINT64_MAX / 2, "cut");
    else if (word == "cut-block") fault.cut_block = Number(arg, UINT64_MAX / 2, "cut-block");
    else if (word == "cut-after-item") fault.cut_after_item = Number(arg, 9999, "cut-after-item");
    else if (word == "stall") fault.stall = true;
    else if (word == "chunk") fault.chunk = static_cast<std::size_t>(Number(arg, 1 << 20, "chunk"));
    else if (word == "silent") fault.silent = true;
    else if (word == "close") fault.close = true;
    else if (word == "stop-reading") fault.stop_reading = true;
    else if (word == "field") {
      // The name is upper-cased so that "field device_code=" matches DEVICE_CODE in the layout.
      // The text is unescaped but not cut here; BuildResponse cuts it to the field's width.
      std::size_t equals = arg.find('=');
      if (equals == std::string::npos) throw BadValue{"field wants NAME=TEXT"};
      std::string name = Trim(arg.substr(0, equals));
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
      std::optional<std::string> text = Unescape(arg.substr(equals + 1));
      if (!text) throw BadValue{"bad escape in \"" + action + "\""};
      if (!IsResponseField(name)) throw BadValue{"no response field " + name};
      fault.fields[name] = *text;
    } else {
      throw BadValue{"unknown fault action \"" + action + "\""};
    }
    // Checked on each pass, so "chunk 0" fails whatever follows it.
    if (fault.chunk && *fault.chunk == 0) throw BadValue{"chunk wants at least 1"};
  }
  // The cut modes are counted after the loop, so order does not matter: "stall, cut 10" is
  // accepted, while "cut 10, cut-block 5" is not.
  const int cuts = (fault.cut ? 1 : 0) + (fault.cut_block ? 1 : 0) + (fault.cut_after_item ? 1 : 0);
  if (fault.stall && cuts == 0) throw BadValue{"stall goes with cut, cut-block or cut-after-item"};
  if (cuts > 1) throw BadValue{"cut, cut-block and cut-after-item exclude each other"};
  return fault;
}

// The scenario file's lines as sections of key/value pairs in file order.
struct RawSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;  // lower-case key, value
};

// Splits the text at LF and trims each line. The line number counts every line, blank and comment
// lines included, so messages point at the file's own lines. Section names must be unique whatever
// their case. Keys need be unique only within a section, because `keys` is cleared at each header.
std::vector<RawSection> ReadSections(std::string_view text) {
  std::vector<RawSection> sections;
  std::set<std::string> section_names;
  std::set<std::string> keys;
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    std::string line = Trim(text.substr(start, end == std::string_view::npos ? text.size() - start : end - start));
    start = end == std::string_view::npos ? text.size() : end + 1;
    // A UTF-8 byte order mark at the start of the first line is removed, so a file saved with one
    // can still open with a section or a comment.
    if (number == 0 && line.rfind("\xEF\xBB\xBF", 0) == 0) line = Trim(line.substr(3));
    std::string where = "line " + std::to_string(number + 1) + ": ";
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']') throw BadValue{where + "a section line ends in ]"};
      std::string name = Trim(line.substr(1, line.size() - 2));
      if (!section_names.insert(Lower(name)).second) throw BadValue{where + "section [" + name + "] given twice"};
      sections.push_back({name, {}});
      keys.clear();
      continue;
    }
    std::size_t equals = line.find('=');
    if (equals == std::string::npos || sections.empty())
      throw BadValue{where + "expected KEY = VALUE inside a section"};
    std::string key = Lower(Trim(line.substr(0, equals)));
    std::string value = Trim(line.substr(equals + 1));
    // One pair of matching quotes is removed: 'a b' becomes a b. A value that opens with one quote
    // character and closes with the other is kept as written.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // Keys are already lower-cased here, so File1 and file1 in one section clash.
    if (!keys.insert(key).second) throw BadValue{where + key + " given twice"};
    sections.back().keys.emplace_back(key, value);
  }
  return sections;
}

// fileN / itemN: N, or 0 when the key is not of that form.
int EntryNumber(const std::string& key, std::string_view prefix) {
  // Accepts one to four digits after the prefix with no leading zero, so only 1 to 9999. "file12"
  // gives 12, while "file0", "file01", "file10000" and "filex" give 0 and end in ReadProgram's "is
  // not known".
  if (key.rfind(prefix, 0) != 0 || key.size() == prefix.size() || key.size() > prefix.size() + 4) return 0;
  std::string digits = key.substr(prefix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) || digits[0] == '0')
    return 0;
  return std::stoi(digits);
}

int Delay(const std::string& value, const std::string& what) {
  // The bound also keeps the cast to int exact.
  return static_cast<int>(Number(value, 999999, what));
}

// Values are compared as written, so "numbers = Zeros" or "line_end = CRLF" falls to the last
// branch and is reported as not known.
void ReadServer(const RawSection& section, Scenario& s) {
  for (const auto& [key, value] : section.keys) {
    if (key == "device_code") s.device_code = FieldText(value, 10, key);
    else if (key == "device_result") s.device_result = FieldText(value, 5, key);
    else if (key == "update_result") s.update_result = FieldText(value, 5, key);
    else if (key == "script_result") s.script_result = FieldText(value, 5, key);
    else if (key == "connect_delay") s.connect_delay = Delay(value, key);
    else if (key == "client_delay") s.client_delay = Delay(value, key);
    else if (key == "numbers" && (value == "zeros" || value == "blanks")) s.zero_padded_numbers = value == "zeros";
    else if (key == "line_end" && (value == "crlf" || value == "lf")) s.line_end = value == "crlf" ? "\r\n" : "\n";
    else throw BadValue{"[Server] " + key + " = " + value + " is not known"};
  }
}

template <typename T>
void Numbered(std::map<int, T>& entries, std::vector<T>& out, const std::string& what) {
  // std::map iterates in ascending number, so entries come out in number order whatever their
  // order in the file. The first gap throws: file1 and file3 give "file2 is missing".
  int expected = 1;
  for (auto& [n, entry] : entries) {
    if (n != expected) throw BadValue{what + std::to_string(expected) + " is missing"};
    out.push_back(std::move(entry));
    ++expected;
  }
}

ProgramEntry ReadProgram(const RawSection& section, const std::string& base_dir) {
  ProgramEntry p;
  std::map<int, ServedFile> files;
  std::map<int, ScriptItem> items;
  for (const auto& [key, value] : section.keys) {
    try {
      if (key == "update_id") p.update_id = FieldText(value, 12, key);
      else if (key == "update_perm") p.update_perm = FieldText(value, 1, key);
      else if (key == "update_result") p.update_result = FieldText(value, 5, key);
      else if (key == "main_name") p.main_name = FieldText(value, 20, key);
      else if (key == "reexecute") p.reexecute = FieldText(value, 20, key);
      else if (key == "get_code") p.get_code = FieldText(value, 20, key);
      else if (key == "connect_delay") p.connect_delay = Delay(value, key);
      else if (key == "client_delay") p.client_delay = Delay(value, key);
      else if (key == "script_id") p.script_id = FieldText(value, 12, key);
      else if (key == "script_type") p.script_type = FieldText(value, 1, key);
      else if (key == "script_perm") p.script_perm = FieldText(value, 1, key);
      else if (key == "script_result") p.script_result = FieldText(value, 5, key);
      else if (int n = EntryNumber(key, "file"); n > 0) files[n] = ReadFileEntry(value, base_dir);
      else if (int m = EntryNumber(key, "item"); m > 0) items[m] = ReadItem(value, base_dir);
      else throw BadValue{"is not known"};
    } catch (const BadValue& bad) {
      // The error is re-thrown with the section and key in front, for example "[Program 6] file2:
      // random: wants a whole number up to ...".
      throw BadValue{"[" + section.name + "] " + key + ": " + bad.message};
    }
  }
  Numbered(files, p.files, "file");
  Numbered(items, p.items, "item");
  // Numbered has already refused gaps, so these counts are also the highest numbers used.
  if (p.files.size() > static_cast<std::size_t>(kMaxNumberedEntries) ||
      p.items.size() > static_cast<std::size_t>(kMaxNumberedEntries))
    throw BadValue{"[" + section.name + "] has too many entries"};
  return p;
}

void ReadFaults(const RawSection& section, Scenario& s) {
  for (const auto& [key, value] : section.keys) {
    // Keys arrive lower-cased, so the first four characters are raised to match the request types.
    // Key "r103.06#2" gives type R103, program 6 and occurrence 2, stored as "R103.6#2", the same
    // form FaultFor builds.
    std::string type = key.substr(0, 4);
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
    const bool upload = type == kUploadType;
    if (kRequestTypes.count(type) == 0 && !upload) throw BadValue{"[Faults] " + key + ": not a request type"};
    std::string rest = key.substr(4), name = type;
    std::size_t hash = rest.find('#');
    std::string program = rest.substr(0, hash);
    if (!program.empty()) {
      if (program[0] != '.' || upload) throw BadValue{"[Faults] " + key + ": a key is TYPE[.PROGRAM][#N] or F104[#N]"};
      // Reading the code as a number and printing it again makes "R102.06" and "R102.6" one name,
      // so the second of them is rejected as given twice.
      name += "." + std::to_string(Number(program.substr(1), 99, "[Faults] " + key + " program code"));
    }
    if (hash != std::string::npos) {
      std::uint64_t n = Number(rest.substr(hash + 1), 9999, "[Faults] " + key + " occurrence");
      // #0 is refused because FaultFor treats occurrence 0 as "no occurrence" and never builds a
      // "#0" key.
      if (n == 0) throw BadValue{"[Faults] " + key + ": occurrences count from 1"};
      name += "#" + std::to_string(n);
    }
    if (s.faults.count(name) != 0) throw BadValue{"[Faults] " + key + " given twice"};
    try {
      s.faults[name] = ReadFault(value);
      // Counting the comma-separated parts also rejects "stop-reading, stop-reading" for F104.
      if (upload && (!s.faults[name].stop_reading || Split(value, ',').size() != 1))
        throw BadValue{"after the upload announcement only stop-reading"};
    } catch (const BadValue& bad) {
      throw BadValue{"[Faults] " + key + ": " + bad.message};
    }
  }
}

}  // namespace

const ProgramEntry& Scenario::Program(int code) const {
  // A static empty entry is returned by reference, so callers need no null check: its lists are
  // empty and its texts are blank.
  static const ProgramEntry kNothing;
  auto it = programs.find(code);
  return it == programs.end() ? kNothing : it->second;
}

const Fault* Scenario::FaultFor(std::string_view type, std::optional<int> program_code, int occurrence) const {
  std::string base(type);
  std::string program = program_code ? "." + std::to_string(*program_code) : "";
  std::string nth = occurrence > 0 ? "#" + std::to_string(occurrence) : "";
  // Keys are tried from most to least specific, and the first one present wins. R103 with program
  // 6 and occurrence 2 tries "R103.6#2", "R103#2", "R103.6" and then "R103". Without a program, or
  // with occurrence 0, the forms that need them are left out.
  std::vector<std::string> keys;
  if (!nth.empty() && !program.empty()) keys.push_back(base + program + nth);
  if (!nth.empty()) keys.push_back(base + nth);
  if (!program.empty()) keys.push_back(base + program);
  keys.push_back(base);
  for (const std::string& key : keys) {
    auto it = faults.find(key);
    if (it != faults.end()) return &it->second;
  }
  return nullptr;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A backslash at the very end has nothing after it to escape, so the text fails.
    if (++i >= text.size()) return std::nullopt;
    switch (text[i]) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      case 'x': {
        // With i at the 'x', both i + 1 and i + 2 must be inside the text: "\x7C" gives '|', while
        // "\x7" at the end fails.
        if (i + 2 >= text.size()) return std::nullopt;
        std::string hex(text.substr(i + 1, 2));
        if (!std::isxdigit(static_cast<unsigned char>(hex[0])) ||
            !std::isxdigit(static_cast<unsigned char>(hex[1])))
          return std::nullopt;
        out += static_cast<char>(std::stoi(hex, nullptr, 16));
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::optional<Scenario> ParseScenario(std::string_view utf8_text, const std::string& base_dir, std::string& error) {
  Scenario s;
  try {
    for (const RawSection& section : ReadSections(utf8_text)) {
      std::string name = Lower(section.name);
      if (name == "server") {
        ReadServer(section, s);
      } else if (name == "faults") {
        ReadFaults(section, s);
      } else if (name.rfind("program ", 0) == 0) {
        // The "program " prefix is matched on the lower-cased name, then the rest is trimmed and
        // read as 0 to 99, so "[Program  06]" is program 6.
        int code = static_cast<int>(Number(Trim(name.substr(8)), 99, "[" + section.name + "] program code"));
        // ReadSections refuses only identical names, so "Program 6" and "Program 06" get past it
        // and meet here.
        if (s.programs.count(code) != 0) throw BadValue{"program " + std::to_string(code) + " given twice"};
        s.programs[code] = ReadProgram(section, base_dir);
      } else {
        throw BadValue{"unknown section [" + section.name + "]"};
      }
    }
  } catch (const BadValue& bad) {
    // The partly filled scenario is dropped; only the message reaches the caller.
    error = bad.message;
    return std::nullopt;
  } catch (const std::exception& e) {  // allocation of a large random: content
    error = e.what();
    return std::nullopt;
  }
  return s;
}

}  // namespace morvalen::tools

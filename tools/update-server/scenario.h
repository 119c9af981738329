#pragma once
// What the simulated update server holds and how it misbehaves, read from a
// scenario file in INI form (UTF-8; paths and texts go on the wire as Base64
// of their UTF-8 bytes; values that go into response fields are printable
// ASCII). Every section and key is optional: an empty scenario is a server
// with nothing to update. Names compare without regard to letter case; blanks
// around names and values are dropped, and one pair of quotes around a whole
// value; lines starting with ";" or "#" are comments. An unknown section or
// key, a key given twice or a bad value is an error, so typing mistakes show.
//
//   [Server]
//   device_code   = 0000000001  device code assigned in every A101 (empty: blanks)
//   device_result = SW111       result code of A101
//   update_result = SW129       A102 of a program without update files
//   script_result = SW225       A202 of a program without script items
//   connect_delay = 200         execute delays of every A102, milliseconds,
//   client_delay  = 200         0..999999, sent as two six-digit numbers
//   numbers       = zeros       padding of counts and sizes: zeros | blanks
//   line_end      = crlf        end of every line the server sends: crlf | lf
//
//   [Program 6]                 what the server holds for program code 6 (0..99)
//   update_id     = 1001        A102 UPDATE_ID (up to 12 characters)
//   update_perm   = 1           A102 UPDATE_PERM (one character)
//   update_result = SW121       default: SW121 with files, else [Server] update_result
//   main_name     = vardo2.exe  REMARK_01 of A102 and A202 (up to 20 characters)
//   reexecute     = 1           A102 REMARK_02
//   get_code      = 0100        A102 REMARK_03: the upload selector
//   connect_delay = 1500        override the [Server] delays for this program
//   client_delay  = 3000
//   file1 = C:\Morvalen\vardo2.exe | 0 | file:payload/vardo2.exe
//   file2 = C:\Morvalen\Zeta.ocx   | 1 | text:hello | usize=99 | csize=7 | corrupt
//   file3 = C:\Morvalen\a.dll      | 0 | random:81920 | damaged
//   script_id     = 2001        A202 SCRIPT_ID (up to 12 characters)
//   script_type   = 1           A202 SCRIPT_TYPE (one character)
//   script_perm   = 1           A202 SCRIPT_PERM (one character)
//   script_result = SW221       default: SW221 with items, else [Server] script_result
//   item1 = ini    | C:\Morvalen\Vardo_setting.ini | Section | Key | Value
//   item2 = file   | C:\Morvalen\Help\a.txt | text:abc   (same options as fileN)
//   item3 = delete | C:\Morvalen\old.dll      sent as the path "(DEL)" + path
//   item4 = skip                              a file item with the path "E"
//   item5 = type 7                            a type line holding "7", nothing more
//
//   fileN and itemN are numbered from 1 without gaps (at most 9999). A file
//   entry is PATH | REGISTER (the register line, "1" for a control) | CONTENT,
//   then options: usize=N or csize=N announce that size instead of the true
//   one; corrupt damages the gzip header so that nothing decompresses;
//   damaged sends a body damaged on the way: it decompresses in full, to
//   data of the right length whose middle byte differs from what the gzip
//   trailer (CRC-32) states.
//   CONTENT is file:PATH (relative to the scenario's folder), text:TEXT
//   (UTF-8 bytes; escapes \r \n \t \\ \xHH, so \x7C for "|"), hex:HEX,
//   random:N (N pseudo-random bytes, the same for the same N; N up to 2^31),
//   or generated:N (N bytes of text that compresses well, made as they are
//   sent and never held whole, N up to 2^50: generated_content.h; not with
//   damaged). "update-server --generate N" writes the same bytes.
//
//   [Faults]
//   R102    = delay 500         key: request type, optionally "." and a program
//   R103.6  = cut 3000          code, optionally "#" and N (only the N-th such
//   R101#1  = field DEVICE_CODE=  request on a connection, counted from 1);
//                               value: actions separated by commas. The most
//                               specific key wins: TYPE.P#N, TYPE#N, TYPE.P, TYPE
//
// Fault actions:
//   delay MS       wait before answering
//   server-full    answer the line STX "ServerFull" ETX and close the connection
//   type XXXX      message type of the answer (a wrong type: "type A104")
//   result CODE    result code of the answer ("result SW12F")
//   db-error       result code with the outcome F of the answer's group
//   field NAME=TEXT  set one response field to TEXT (escapes \xHH, \\),
//                  right-aligned with blanks, cut to the field's width
//   count N / size N / items N   announce N files / N bytes / N script items
//                  in A102, A103, A202 or A203 instead of the true numbers
//   corrupt-gzip   every file of the data block gets a damaged gzip header
//   raw TEXT       send TEXT (escapes \r \n \xHH \\) and the line end instead
//                  of the response line; a data block still follows
//   block TEXT     send TEXT (same escapes) instead of the data block
//   cut N          send only the first N bytes of the answer (response line
//                  and data block together), then close the connection
//   cut-block N    send the response line and the first N bytes of the data
//                  block, then close the connection
//   cut-after-item N  send the response line and the data block up to the
//                  end of its N-th item (a file of A103, an item of A203),
//                  then close the connection (0: the response line only)
//   stall          with cut, cut-block or cut-after-item: keep the connection open instead,
//                  sending nothing more and answering nothing more
//   chunk N        write the answer in pieces of N bytes, 5 ms apart
//   silent         no answer to this request; the connection stays open and
//                  later requests are answered
//   close          close the connection instead of answering
//   stop-reading   no answer, and nothing more is read or sent on this
//                  connection: a client that sends on finds no room, and the
//                  server holds the connection until the client closes it.
//                  Also after the upload announcement, as the key F104 (or
//                  F104#N, the N-th upload on a connection), which takes this
//                  action only
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvalen::tools {

// One file of an update or a script: where it goes on the client, and the
// bytes the server holds for it.
struct ServedFile {
  std::string path;  // UTF-8
  std::string register_line = "0";
  std::string content;                                     // unless generated
  std::optional<std::uint64_t> generated_size;             // generated:N
  std::optional<std::uint64_t> announced_size;             // usize=
  std::optional<std::uint64_t> announced_compressed_size;  // csize=
  bool corrupt = false;
  bool damaged = false;

  std::uint64_t ContentSize() const { return generated_size.value_or(content.size()); }
};

struct ScriptItem {
  enum class Kind { kIni, kFile, kDelete, kSkip, kType };
  Kind kind = Kind::kIni;
  std::string ini_path, section, key, value;  // kIni
  ServedFile file;                            // kFile; kDelete uses file.path
  std::string type_line;                      // kType
};

struct ProgramEntry {
  std::string update_id, update_perm, update_result;
  std::string main_name, reexecute, get_code;
  std::optional<int> connect_delay, client_delay;
  std::vector<ServedFile> files;
  std::string script_id, script_type, script_perm, script_result;
  std::vector<ScriptItem> items;
};

struct Fault {
  std::string text;  // as written in the scenario, for the record
  std::optional<int> delay_ms;
  bool server_full = false;
  std::optional<std::string> type, result;
  bool db_error = false;
  std::map<std::string, std::string> fields;  // response field name -> text
  std::optional<std::uint64_t> count, size, items;
  bool corrupt_gzip = false;
  std::optional<std::string> raw_line, raw_block;
  std::optional<std::uint64_t> cut, cut_block, cut_after_item;
  bool stall = false;
  std::optional<std::size_t> chunk;
  bool silent = false;
  bool close = false;
  bool stop_reading = false;
};

struct Scenario {
  std::string device_code = "0000000001";
  std::string device_result = "SW111";
  std::string update_result = "SW129";
  std::string script_result = "SW225";
  int connect_delay = 200, client_delay = 200;
  bool zero_padded_numbers = true;
  std::string line_end = "\r\n";
  std::map<int, ProgramEntry> programs;  // by program code
  std::map<std::string, Fault> faults;   // by "R102", "R102.6", "R102#2" or "R102.6#2"; "F104", "F104#2"

  // The program's entry; an empty one when the scenario has none.
  const ProgramEntry& Program(int code) const;
  // The fault for the occurrence-th request of its type on a connection, the
  // most specific key first; nullptr if none.
  const Fault* FaultFor(std::string_view type, std::optional<int> program_code, int occurrence = 0) const;
};

// nullopt with a message in `error` when the text cannot be used. base_dir
// resolves relative file: paths; the files are read here, so a missing file
// is an error at start rather than during a run.
std::optional<Scenario> ParseScenario(std::string_view utf8_text, const std::string& base_dir, std::string& error);

// Decodes the escapes \r \n \t \\ and \xHH; nullopt for a malformed escape.
std::optional<std::string> Unescape(std::string_view text);

}  // namespace morvalen::tools

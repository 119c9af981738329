#pragma once
// Helpers of the simulator's tests: request telegrams written field by field
// from the wire layout (not with the client's builder), and a plain gunzip.
#include <zlib.h>

#include <optional>
#include <string>

namespace morvalen::tools::testing {

inline std::string Right(std::string value, std::size_t width) {
  return value.size() >= width ? value : std::string(width - value.size(), ' ') + value;
}

struct RequestValues {
  std::string type = "R102";
  std::string update_code = "1234567890";
  std::string device_code = "0000000001";
  std::string program_code = "6";
  std::string version = "1.0.0.7";
  std::string result_code;  // default: "CW" + group + "1"
  std::string update_id, script_id;
  std::string business_no = "2208112345";
  std::string remark1, remark2, remark3;
};

// 150 bytes: STX, the twelve fields right-aligned with blanks, ETX.
inline std::string RequestTelegram(const RequestValues& v) {
  std::string result = v.result_code.empty() ? std::string("CW") + v.type[1] + v.type[3] + "1" : v.result_code;
  return "\x02" + v.type + Right(v.update_code, 10) + Right(v.device_code, 10) + Right(v.program_code, 5) +
         Right(v.version, 20) + Right(result, 5) + Right(v.update_id, 12) + Right(v.script_id, 12) +
         Right(v.business_no, 10) + Right(v.remark1, 20) + Right(v.remark2, 20) + Right(v.remark3, 20) + "\x03";
}

inline std::string RequestTelegram(std::string type, std::string program_code = "6") {
  RequestValues v;
  v.type = std::move(type);
  v.program_code = std::move(program_code);
  return RequestTelegram(v);
}

// The bytes of a complete gzip stream; nullopt when it is not one.
inline std::optional<std::string> Gunzip(const std::string& gz) {
  z_stream zs{};
  if (inflateInit2(&zs, 31) != Z_OK) return std::nullopt;
  std::string out;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  zs.avail_in = static_cast<uInt>(gz.size());
  int rc = Z_OK;
  char buffer[65536];
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    rc = inflate(&zs, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - zs.avail_out);
    if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;
  }
  bool complete = rc == Z_STREAM_END && zs.avail_in == 0;
  inflateEnd(&zs);
  if (!complete) return std::nullopt;
  return out;
}

}  // namespace morvalen::tools::testing

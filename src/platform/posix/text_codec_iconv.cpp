#include <iconv.h>

#include <cerrno>

#include "platform/text_codec.h"

namespace morvalen::platform {
namespace {

// Length of the UTF-8 sequence starting at p (1 when it is not a valid one).
size_t Utf8SequenceLength(const char* p, size_t left) {
  auto lead = static_cast<unsigned char>(*p);
  size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (n > left) return 1;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
  return n;
}

// One converter per direction and thread, opened at its first use: opening
// one costs more than converting a short text.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (usable()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts with iconv; an invalid or unmappable character becomes one '?' and
// the conversion resumes after it.
std::string Convert(bool from_utf8, std::string_view input) {
  // ASCII is the same in both encodings; most texts are ASCII.
  bool ascii = true;
  for (char c : input) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return std::string(input);
  thread_local Converter to_utf8("UTF-8", "CP949"), to_ansi("CP949", "UTF-8");
  const Converter& converter = from_utf8 ? to_ansi : to_utf8;
  if (!converter.usable()) return std::string(input);
  iconv_t cd = converter.get();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh start for each text
  std::string out;
  out.reserve(input.size() * 2);
  char* in = const_cast<char*>(input.data());
  size_t in_left = input.size();
  char buffer[4096];
  while (in_left > 0) {
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    size_t rc = iconv(cd, &in, &in_left, &dst, &dst_left);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      out += '?';
      size_t skip = from_utf8 ? Utf8SequenceLength(in, in_left) : 1;
      in += skip;
      in_left -= skip;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

}  // namespace

std::string AnsiToUtf8(std::string_view ansi) { return Convert(false, ansi); }

std::string Utf8ToAnsi(std::string_view utf8) { return Convert(true, utf8); }

}  // namespace morvalen::platform

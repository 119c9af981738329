/*
 * Builds response telegrams by walking the response layout in order and filling each field from
 * the named texts. It also supplies the number padding, field-name check and result-code helpers
 * that the server uses for field values.
 */
#include "response_builder.h"

#include "protocol/telegram_layout.h"

namespace morvalen::tools {

std::string BuildResponse(const ResponseFields& fields) {
  std::string telegram;
  telegram.reserve(protocol::kResponseSize);
  for (const protocol::FieldLayout& field : protocol::kResponseLayout) {
    auto it = fields.find(field.name);
    std::string text;
    if (it != fields.end())
      text = it->second.substr(0, field.width);
    else if (field.name == "STX")
      text = std::string(1, protocol::kSTX);
    else if (field.name == "ETX")
      text = std::string(1, protocol::kETX);
    // Right-aligns the text: a named "7" in a four-wide field becomes three blanks and then "7". A
    // field that is not named, other than STX and ETX, is all blanks.
    telegram += std::string(field.width - text.size(), ' ') + text;
  }
  return telegram;
}

std::string PadNumber(std::uint64_t value, std::size_t width, bool zeros) {
  std::string digits = std::to_string(value);
  // PadNumber(42, 5, true) gives "00042", while PadNumber(123456, 4, false) gives "123456"
  // unchanged.
  if (digits.size() >= width) return digits;
  return std::string(width - digits.size(), zeros ? '0' : ' ') + digits;
}

bool IsResponseField(std::string_view name) {
  for (const protocol::FieldLayout& field : protocol::kResponseLayout)
    if (field.name == name) return true;
  return false;
}

std::string ResultCode(std::string_view message_type, char outcome) {
  std::string code = "SW";
  code += message_type.size() > 1 ? message_type[1] : ' ';
  code += message_type.size() > 3 ? message_type[3] : ' ';
  code += outcome;
  return code;
}

}  // namespace morvalen::tools

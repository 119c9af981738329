#pragma once
// Wire layouts of the update server's telegrams: fixed-width character fields
// with no padding between them. A request is 150 bytes, a response 206.
#include <array>
#include <cstddef>
#include <string_view>

namespace morvalen::protocol {

inline constexpr char kSTX = '\x02';
inline constexpr char kETX = '\x03';
inline constexpr std::size_t kRequestSize = 150;
inline constexpr std::size_t kResponseSize = 206;

struct FieldLayout {
  std::string_view name;
  std::size_t offset;
  std::size_t width;
};

inline constexpr std::array<FieldLayout, 14> kRequestLayout{{
    {"STX", 0, 1},
    {"MSG_TYPE", 1, 4},
    {"UPDATE_CODE", 5, 10},
    {"DEVICE_CODE", 15, 10},
    {"PROGRAM_CODE", 25, 5},
    {"PROGRAM_VERS", 30, 20},
    {"RESULT_CODE", 50, 5},
    {"UPDATE_ID", 55, 12},
    {"SCRIPT_ID", 67, 12},
    {"BUSINESS_NO", 79, 10},
    {"REMARK_01", 89, 20},
    {"REMARK_02", 109, 20},
    {"REMARK_03", 129, 20},
    {"ETX", 149, 1},
}};

inline constexpr std::array<FieldLayout, 26> kResponseLayout{{
    {"STX", 0, 1},
    {"MSG_TYPE", 1, 4},
    {"UPDATE_CODE", 5, 10},
    {"DEVICE_CODE", 15, 10},
    {"PROGRAM_CODE", 25, 5},
    {"PROGRAM_VERS", 30, 20},
    {"RESULT_CODE", 50, 5},
    {"UPDATE_ID", 55, 12},
    {"UPDATE_TYPE", 67, 1},
    {"UPDATE_RUN", 68, 1},
    {"UPDATE_PERM", 69, 1},
    {"UPDATE_MODE", 70, 1},
    {"UPDATE_COUNT", 71, 4},
    {"UPDATE_SIZE", 75, 20},
    {"SCRIPT_ID", 95, 12},
    {"SCRIPT_TYPE", 107, 1},
    {"SCRIPT_RUN", 108, 1},
    {"SCRIPT_PERM", 109, 1},
    {"SCRIPT_MODE", 110, 1},
    {"SCRIPT_COUNT", 111, 4},
    {"SCRIPT_SIZE", 115, 20},
    {"BUSINESS_NO", 135, 10},
    {"REMARK_01", 145, 20},
    {"REMARK_02", 165, 20},
    {"REMARK_03", 185, 20},
    {"ETX", 205, 1},
}};

// Offset and width of a request field by name; the layout is checked to be
// gap-free at compile time below.
constexpr const FieldLayout& RequestField(std::string_view name) {
  for (const FieldLayout& field : kRequestLayout)
    if (field.name == name) return field;
  return kRequestLayout.front();  // not reached for the names of the layout
}

namespace layout_check {
template <std::size_t N>
constexpr bool GapFree(const std::array<FieldLayout, N>& layout, std::size_t total) {
  std::size_t next = 0;
  for (const FieldLayout& field : layout) {
    if (field.offset != next) return false;
    next += field.width;
  }
  return next == total;
}
static_assert(GapFree(kRequestLayout, kRequestSize));
static_assert(GapFree(kResponseLayout, kResponseSize));
}  // namespace layout_check

}  // namespace morvalen::protocol

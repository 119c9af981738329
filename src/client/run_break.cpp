/*
 * Maps each RunBreak to its name for the log and to its step text in UTF-8.
 */
#include "client/run_break.h"

namespace morvalen::client {

std::string_view RunBreakName(RunBreak why) {
  switch (why) {
    case RunBreak::kConnectionLost: return "Connection Lost";
    case RunBreak::kBlockStalled: return "Block Stalled";
    case RunBreak::kNoAnswer: return "No Answer";
    case RunBreak::kBrokenBlock: return "Broken Block";
  }
  // Reached only for a value outside the four enumerators, which falls back to the first reason's
  // name.
  return "Connection Lost";
}

std::string_view RunBreakText(RunBreak why) {
  switch (why) {
    case RunBreak::kConnectionLost: return "서버 연결 끊김";
    case RunBreak::kBlockStalled: return "다운로드 중단";
    case RunBreak::kNoAnswer: return "서버 응답 없음";
    case RunBreak::kBrokenBlock: return "다운로드 데이터 오류";
  }
  return "서버 연결 끊김";
}

}  // namespace morvalen::client

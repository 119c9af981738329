/*
 * Builds the result report, one block per program slot in code order. A slot gets an update block,
 * a script block, or both. A slot that ran neither phase but has an error gets a stopped block
 * naming the missing code instead. DescribePhase picks each phase's result and content lines from
 * the slot's phase fields and sets the report's failure flags. Because those flags are shared by
 * every slot, an earlier program's failure changes the wording of later ones. The box texts wrap
 * the finished report for the failure and completion dialogs.
 */
#include "client/result_report.h"

#include <string_view>

#include "client/run_phase.h"
#include "client/run_text.h"
#include "client/update_client.h"
#include "common/text_rules.h"

namespace morvalen::client {
namespace {

// The ten blanks that end most lines; the tests compare them exactly.
const std::string kBlanks = "          ";
const std::string kBreak = "\r\n";

// As the tests show, "R102 - 설치 에러" becomes "설치 에러": the part before the dash is dropped.
std::string Split(std::string_view message) {
  std::string split;
  UpdateClient::SplitMessage(message, "-", split);
  return split;
}

// A "continue" detail loses the word for error while nothing has failed yet:
// the program simply had nothing to do.
std::string ContinueDetail(std::string_view message, bool failed) {
  std::string split = Split(message);
  // `failed` is the report-wide flag, so the word stays once any earlier program failed. In the
  // test, slot 2 (SW129) loses it, slot 5 (SW140) fails, and slot 7 (SW128) then keeps it.
  return failed ? split : common::RemoveAll(split, Ansi("에러"));
}

bool IsNothingToDo(std::string_view code, std::string_view a, std::string_view b, std::string_view c) {
  return code == a || code == b || code == c;
}

// The name is trimmed and the code shown in two digits: code 6 with " vardo2.exe " gives "[06]
// vardo2.exe".
std::string Head(int code, std::string_view name) {
  return Ansi("프로그램 구분 : [") + TwoDigits(code) + "] " + common::Trim(name) + kBlanks;
}

struct PhaseLines {
  std::string result, content;
};

// The result and content lines of a phase: a communication error, a phase
// ended without a download, a failed item, or `done` when it went well.
// `failed` is set when the phase failed.
PhaseLines DescribePhase(const protocol::TUpdateResultStatus& slot, RunPhase phase, std::string_view done,
                         bool& failed) {
  const PhaseFields fields = FieldsOf(slot, phase);
  const PhaseSteps& steps = StepsOf(phase);
  const std::string label = Ansi(steps.report_result);
  const std::string what = Ansi(steps.report_content);
  // The checks go in priority order: communication error, ended without a download, failed item,
  // success. Only the first match is reported.
  if (slot.UpdateError) {
    failed = true;
    return {label + Ansi("통신오류") + kBlanks, what + Split(slot.UpdateErrorMsg) + kBlanks};
  }
  if (fields.carried_on()) {
    const auto& quiet = steps.nothing_to_do;
    std::string result;
    // For the update phase these are SW127 to SW129. Any other continue code, such as SW140, means
    // the phase could not go on and counts as a failure.
    if (IsNothingToDo(fields.continue_code(), quiet[0], quiet[1], quiet[2])) {
      result = label + Ansi("진행사항 없음") + kBlanks;
    } else {
      failed = true;
      result = label + Ansi("진행불가") + kBlanks;
    }
    return {result, what + ContinueDetail(fields.continue_msg(), failed) + kBlanks};
  }
  if (fields.size_error()) {
    failed = true;
    return {label + Ansi("다운로드 에러") + kBlanks, what + Split(fields.size_error_msg()) + kBlanks};
  }
  // `done` is used as passed. The update content carries its own blanks; the script's "Ini(..),
  // File(..)" has none.
  return {label + Ansi("정상완료") + kBlanks, what + std::string(done)};
}

void AddUpdateBlock(const protocol::UpdateRun& run, int code, const std::string& reg, ResultReport& report) {
  // `code` runs from 0 to kProgramSlots - 1 and indexes the slot and list arrays alike.
  const protocol::TUpdateResultStatus& slot = run.UpdateResultStatus[static_cast<std::size_t>(code)];
  const protocol::TUpdateListInfo& info = run.UpdateListInfo[static_cast<std::size_t>(code)];
  const PhaseLines lines = DescribePhase(slot, RunPhase::kUpdate,
                                         info.UPDATE_LOCAL_VERS + " -> " + info.UPDATE_SERVER_VERS + kBlanks,
                                         report.update_failed);
  report.text += Head(code, info.UPDATE_MAIN_NAME) + kBreak + lines.result + kBreak + lines.content + kBreak;
  // When the script phase also ran, the registration line is written once, at the end of the
  // script block.
  if (!slot.ScriptOn) report.text += reg + kBreak + kBreak;
  // `shown` is set only here, so a program that ran only its script, or stopped, leaves it false.
  report.shown = true;
}

void AddScriptBlock(const protocol::UpdateRun& run, int code, const std::string& reg, ResultReport& report) {
  const protocol::TUpdateResultStatus& slot = run.UpdateResultStatus[static_cast<std::size_t>(code)];
  const PhaseLines lines = DescribePhase(
      slot, RunPhase::kScript,
      "Ini(" + ByteCount(slot.ScriptIniCount) + "), File(" + ByteCount(slot.ScriptFileCount) + ")",
      report.script_failed);
  const std::string body = lines.result + kBreak + lines.content + kBreak + reg + kBreak + kBreak;
  // After an update block the script lines continue the same block without a second head. A script
  // alone is headed by its main script file.
  if (slot.UpdateOn) {
    report.text += body;
  } else {
    report.text += Head(code, run.ScriptListInfo[static_cast<std::size_t>(code)].SCRIPT_MAIN_NAME) + kBreak + body;
  }
}

std::string CodeDetail(std::string_view label, const std::string& value, bool known) {
  if (!known) return kBreak + Ansi(label) + "N/A" + kBlanks;
  // The length is that of the untrimmed value: "12345" shows as "12345(5)".
  return kBreak + Ansi(label) + value + "(" + std::to_string(value.size()) + ")" + kBlanks;
}

// A program stopped before any download, or a run that failed before the first program.
void AddStoppedBlock(const protocol::UpdateRun& run, int code, ResultReport& report) {
  const protocol::TUpdateResultStatus& slot = run.UpdateResultStatus[static_cast<std::size_t>(code)];
  const common::UpdateConfig& config = run.config;
  // A stopped program marks both phases as failed, whatever the error code.
  report.update_failed = true;
  report.script_failed = true;
  const std::string name = common::Trim(run.UpdateListInfo[static_cast<std::size_t>(code)].UPDATE_MAIN_NAME);
  std::string head;
  // Slot 0 with configured programs is headed as "[00] Tollex.exe", not by its list name.
  if (code == 0 && config.ProgramCount > 0) {
    head = Ansi("프로그램 구분 : [") + "00" + "] " + "Tollex.exe" + kBlanks;
  } else if (name.empty()) {
    head = Ansi("프로그램 구분 : N/A") + kBlanks;
  } else {
    head = Head(code, name);
  }
  std::string detail, hint;
  const common::TUpdateDefaultInfo& identity = run.UpdateDefaultInfo();
  // Only CW314 and CW315 add a detail and a hint. Other codes, such as "95" in the tests, get just
  // the error line.
  if (slot.UpdateErrorCode == "CW314") {
    detail = CodeDetail("업데이트 코드 : ", identity.UPDATE_CODE, !common::Trim(identity.UPDATE_CODE).empty());
    hint = kBreak + kBreak + Ansi("※ 에이전트 또는 고객지원 사업자번호 설정 필요") + kBlanks;
  } else if (slot.UpdateErrorCode == "CW315") {
    detail = CodeDetail("프로그램 코드 : ", identity.PROGRAM_CODE,
                        !common::Trim(identity.PROGRAM_CODE).empty() && config.ProgramCount != 0);
    hint = kBreak + kBreak + Ansi("※ 업데이트 프로그램 코드 설정 필요(IniFile)") + kBlanks;
  }
  report.text += head + kBreak + Ansi("업데이트 결과 : 진행불가") + kBlanks + kBreak + Ansi("업데이트 내용 : ") +
                 Split(slot.UpdateErrorMsg) + kBlanks + detail + hint + kBreak + kBreak;
}

}  // namespace

ResultReport ComposeResultReport(const protocol::UpdateRun& run) {
  ResultReport report;
  for (int code = 0; code < protocol::kProgramSlots; ++code) {
    const protocol::TUpdateResultStatus& slot = run.UpdateResultStatus[static_cast<std::size_t>(code)];
    // Built for every slot, and used by whichever blocks that slot writes.
    const std::string reg = Ansi("레지스트 등록 : 등록(") + std::to_string(slot.UpdateRegOCXSuccess) + "), " +
                            Ansi("예외(") + std::to_string(slot.UpdateRegOCXPass) + "), " + Ansi("오류(") +
                            std::to_string(slot.UpdateRegOCXFail) + ")" + kBlanks;
    if (slot.UpdateOn) AddUpdateBlock(run, code, reg, report);
    if (slot.ScriptOn) AddScriptBlock(run, code, reg, report);
    // The stopped block is written only when neither phase started.
    if (!slot.UpdateOn && !slot.ScriptOn && slot.UpdateError) AddStoppedBlock(run, code, report);
  }
  return report;
}

std::string WithoutTrailingBreak(std::string text) {
  const std::string twice = kBreak + kBreak;
  // Four bytes are checked first, so "a\r\n\r\n" loses both breaks. Only one pair goes:
  // "a\r\n\r\n\r\n" becomes "a\r\n".
  if (text.size() >= 4 && text.compare(text.size() - 4, 4, twice) == 0) {
    text.resize(text.size() - 4);
  } else if (text.size() >= 2 && text.compare(text.size() - 2, 2, kBreak) == 0) {
    text.resize(text.size() - 2);
  }
  return text;
}

std::string FailureBoxText(const std::string& report) {
  return Ansi("시스템 업데이트를 진행할 수 없습니다.") + kBlanks + kBreak + kBreak + report;
}

std::string CompletionBoxText(const std::string& report) {
  return Ansi("시스템 업데이트가 완료되었습니다.") + kBlanks + kBreak + kBreak + report + kBreak + kBreak +
         Ansi("※ 5초 후 자동으로 종료됩니다.");
}

std::string CompletionBoxCaption() { return Ansi("## 타르니아 업데이트 ##"); }

}  // namespace morvalen::client

/*
 * Builds one fixed-width request telegram into run.RequestBuffer. CreateRequestMsg clears the
 * buffers, checks the number, and has a RequestDraft fill the field values and work out an outcome
 * digit, which CreateResultCode turns into RESULT_CODE. The fields are then padded by Concatenate
 * and copied, cut to kRequestSize. If STX and ETX are not at the two ends afterwards, a field
 * overflowed, and the result field is overwritten with the outcome-0 code. Building a request also
 * changes the run: R102 sets InitReason, and R104 and R204 record size-error codes and texts and
 * success in the current program's result slot.
 */
#include "protocol/request_builder.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "common/exception_text.h"
#include "common/program_arguments.h"
#include "protocol/installation_report.h"
#include "protocol/message_functions.h"
#include "common/text_rules.h"

namespace morvalen::protocol {
namespace {

// Empty records read when CurProgramCode is not a program slot, so the fields taken from them come
// out blank or zero.
const TUpdateListInfo kNoListInfo{};
const TUpdateResultStatus kNoResultStatus{};

bool IsRequestNumber(int number) {
  switch (number) {
    // Negative numbers are mapped through std::abs before this check, so -102 is accepted as 102.
    case 101: case 102: case 103: case 104: case 202: case 203: case 204:
    case 301: case 900: case 901: case 902: case 903:
      return true;
    default:
      return false;
  }
}

bool IsEndOfCommunication(int number) { return number == 301 || number >= 900; }

// The integer a setting or a record's text holds, blanks around it allowed.
std::optional<std::int64_t> Number(std::string_view text) { return common::ParseInteger(common::Trim(text)); }

// One request in the making: the field values before padding and the
// outcome digit of its result code.
class RequestDraft {
 public:
  // The message type comes from the number: 104 gives "R104", while 301 and 900 to 903 all give
  // "R301".
  RequestDraft(UpdateRun& run, const RequestEnvironment& env, std::int64_t handle, int number)
      : run_(run), env_(env), handle_(handle), number_(number),
        msg_type_(IsEndOfCommunication(number) ? "R301" : "R" + std::to_string(number)) {}

  // R101 leaves DEVICE_CODE and PROGRAM_CODE unset. FillPerType runs before ResultCode because the
  // code is made from its outcome.
  TRequest_AnsiStr Fields() {
    const common::UpdateConfig& config = run_.config;
    const common::TUpdateDefaultInfo& info = config.UpdateDefaultInfo;
    fields_.MSG_TYPE = msg_type_;
    fields_.UPDATE_CODE = info.UPDATE_CODE;
    fields_.BUSINESS_NO = info.BUSINESS_NO;
    if (number_ != 101) {
      fields_.DEVICE_CODE = info.DEVICE_CODE;
      fields_.PROGRAM_CODE = std::to_string(config.CurProgramCode);
    }
    outcome_ = FillPerType();
    fields_.RESULT_CODE = ResultCode(outcome_);
    return fields_;
  }

  // When CreateResultCode fails, the code stays empty. R104 with outcome 9 gives "CW149".
  std::string ResultCode(int outcome) {
    std::string code;
    CreateResultCode(env_.log, handle_, "C", "W", msg_type_, outcome, code);
    return code;
  }

  // The current program's result slot, when the code indexes the tables.
  TUpdateResultStatus* ResultSlot() {
    // Only a code accepted by IsProgramSlot indexes UpdateResultStatus; any other code gives null.
    int code = run_.config.CurProgramCode;
    return IsProgramSlot(code) ? &run_.UpdateResultStatus[code] : nullptr;
  }

 private:
  const TUpdateListInfo& ListSlot() const {
    int code = run_.config.CurProgramCode;
    return IsProgramSlot(code) ? run_.UpdateListInfo[code] : kNoListInfo;
  }
  const TUpdateResultStatus& ResultSlotOrEmpty() {
    TUpdateResultStatus* slot = ResultSlot();
    return slot ? *slot : kNoResultStatus;
  }

  // The default branch serves 301 and 900 to 903, the only other numbers IsRequestNumber lets
  // through.
  int FillPerType() {
    switch (number_) {
      case 101: return FillR101();
      case 102: return FillR102();
      case 103: return FillR103();
      case 104: return FillR104();
      case 202: return FillR202();
      case 203: return IdentityOutcome(1);
      case 204: return FillR204();
      default: return FillR301();
    }
  }

  // The checks every request but R101 and R301 makes first; 0 when all pass.
  int IdentityChecks() const {
    // The first failing check decides the outcome: UPDATE_CODE not ten characters gives 2,
    // DEVICE_CODE gives 3, and a code that is not a program slot gives 4.
    const common::TUpdateDefaultInfo& info = run_.config.UpdateDefaultInfo;
    if (info.UPDATE_CODE.size() != 10) return 2;
    if (info.DEVICE_CODE.size() != 10) return 3;
    if (!IsProgramSlot(run_.config.CurProgramCode)) return 4;
    return 0;
  }
  int IdentityOutcome(int otherwise) const {
    int failed = IdentityChecks();
    return failed != 0 ? failed : otherwise;
  }

  // The three values are stored even when a check fails. The checks run in order: a blank OS
  // version gives 4, a blank IP gives 3, and a blank serial or "N" gives 2.
  int FillR101() {
    std::string os = env_.system.OsVersion().substr(0, 20);
    std::string ip = env_.system.LocalIp().substr(0, 20);
    std::string serial = env_.system.VolumeSerial().substr(0, 20);
    fields_.REMARK_01 = os;
    fields_.REMARK_02 = ip;
    fields_.REMARK_03 = serial;
    if (common::Trim(os).empty()) return 4;
    if (common::Trim(ip).empty()) return 3;
    if (common::Trim(serial).empty() || serial == "N") return 2;
    return 1;
  }

  int FillR102() {
    const common::UpdateConfig& config = run_.config;
    fields_.PROGRAM_VERS = config.CurProgramVersion;
    // InitReason is stored on the run before REMARK_03 is built, because REMARK_03 starts with its
    // digit.
    run_.InitReason = R102InitReason();
    if (run_.InitReason != 0) fields_.REMARK_01 = "INIT";
    if (run_.IsTollink()) {
      fields_.UPDATE_ID = std::to_string(common::ArgumentNumber(config.ExecParam2).value_or(0)) +
                          common::ZeroPadded(run_.ConnectedNowConnectCount, 2) +
                          common::ZeroPadded(run_.ConnectedReConnectCount, 2);
    } else {
      std::optional<std::int64_t> link = Number(config.LinkCode);
      // SCRIPT_ID is set only when LinkCode parses to 1 or more; otherwise it stays empty.
      if (link && *link >= 1) fields_.SCRIPT_ID = std::to_string(*link);
    }
    fields_.REMARK_02 = InstallationFlags(run_, env_.files);
    fields_.REMARK_03 = std::to_string(run_.InitReason) + InstallationIdentity(run_, env_.files);

    // The fields above are filled even when this check fails. Only then do inquiry-only modes give
    // 6: mode 1 for Tollink runs, and mode 1 or 2 otherwise. An empty version gives 5.
    if (int failed = IdentityChecks(); failed != 0) return failed;
    int mode = config.UpdateSwitchCode;
    bool inquiry_only = run_.IsTollink() ? mode == 1 : mode == 1 || mode == 2;
    if (inquiry_only) return 6;
    if (common::Trim(config.CurProgramVersion).empty()) return 5;
    return 1;
  }

  // A Tollink run goes only by INIT_SYSTEM. Any other run gives 1 for INIT_UPDATE and 2 when the
  // current program's file is missing.
  int R102InitReason() const {
    const common::UpdateConfig& config = run_.config;
    if (run_.IsTollink()) return config.UpdateDefaultInfo.INIT_SYSTEM ? 1 : 0;
    if (config.UpdateDefaultInfo.INIT_UPDATE) return 1;
    if (!env_.files.FileExists(config.CurProgramPath)) return 2;
    return 0;
  }

  int FillR103() {
    fields_.PROGRAM_VERS = run_.config.CurProgramVersion;
    fields_.UPDATE_ID = ListSlot().UPDATE_ID;
    return IdentityOutcome(1);
  }

  // REMARK fields come from the slot, or from empty records, before the checks. After
  // IdentityChecks passes, the code is a program slot, so ResultSlot cannot be null below.
  int FillR104() {
    const TUpdateListInfo& list = ListSlot();
    const TUpdateResultStatus& result = ResultSlotOrEmpty();
    fields_.PROGRAM_VERS = run_.config.CurProgramVersion;
    fields_.UPDATE_ID = list.UPDATE_ID;
    if (!run_.IsTollink()) fields_.SCRIPT_ID = list.UPDATE_GET_CODE;
    fields_.REMARK_01 = list.UPDATE_SERVER_VERS;
    fields_.REMARK_02 = std::to_string(result.UpdateFileCount);
    fields_.REMARK_03 = std::to_string(result.UpdateFileSize);

    if (int failed = IdentityChecks(); failed != 0) return failed;
    TUpdateResultStatus& slot = *ResultSlot();
    // The outcome is decided in this order: 9, 5, 6, 8, 7, then 1. UpdateSuccess is set only on
    // outcome 1, and a size error stores its code and text in the slot.
    if (!run_.IsTollink() && slot.UpdateContinue && slot.UpdateContinueCode == "CW149") return 9;
    if (slot.UpdateContinue && !slot.UpdateNotExist && !slot.UpdateAlready) return 5;
    if (slot.UpdateSizeError) {
      slot.UpdateSizeErrorCode = ResultCode(6);
      CreateResultMsg(env_.log, handle_, slot.UpdateSizeErrorCode, slot.UpdateSizeErrorMsg);
      return 6;
    }
    if (slot.UpdateNotExist) return 8;
    if (slot.UpdateAlready) return 7;
    slot.UpdateSuccess = true;
    return 1;
  }

  int FillR202() {
    if (run_.config.UpdateDefaultInfo.INIT_SCRIPT) fields_.REMARK_01 = "INIT";
    return IdentityOutcome(1);
  }

  // Same order as R104 without outcome 9, but here ScriptNotExist gives 7 and ScriptAlready gives
  // 8.
  int FillR204() {
    const TUpdateResultStatus& result = ResultSlotOrEmpty();
    fields_.REMARK_01 = std::to_string(result.ScriptIniCount);
    fields_.REMARK_02 = std::to_string(result.ScriptFileCount);
    fields_.REMARK_03 = std::to_string(result.ScriptFileSize);

    if (int failed = IdentityChecks(); failed != 0) return failed;
    TUpdateResultStatus& slot = *ResultSlot();
    if (slot.ScriptContinue && !slot.ScriptNotExist && !slot.ScriptAlready) return 5;
    if (slot.ScriptSizeError) {
      slot.ScriptSizeErrorCode = ResultCode(6);
      CreateResultMsg(env_.log, handle_, slot.ScriptSizeErrorCode, slot.ScriptSizeErrorMsg);
      return 6;
    }
    if (slot.ScriptNotExist) return 7;
    if (slot.ScriptAlready) return 8;
    return 1;
  }

  // R301, and R900 to R903 which travel as R301 with their own outcome.
  int FillR301() {
    fields_.PROGRAM_VERS = run_.config.CurProgramVersion;
    const TUpdateResultStatus& result = ResultSlotOrEmpty();
    if (result.UpdateError) {
      std::optional<std::int64_t> error = Number(result.UpdateErrorCode);
      if (error && *error >= 90 && *error <= 95) return static_cast<int>(*error - 80);
    }
    return number_ == 301 ? 1 : number_ - 898;
  }

  UpdateRun& run_;
  const RequestEnvironment& env_;
  const std::int64_t handle_;
  const int number_;
  const std::string msg_type_;
  TRequest_AnsiStr fields_;
  int outcome_ = 0;
};

// The fields padded to their widths and joined; STX and ETX as they are.
std::string Concatenate(LogPort& log, const TRequest_AnsiStr& fields) {
  std::string telegram;
  telegram.reserve(kRequestSize);
  for (std::size_t i = 0; i < kRequestLayout.size(); ++i) {
    const std::string& value = fields.*kRequestMembers[i];
    std::string padded;
    FillData(log, static_cast<int>(kRequestLayout[i].width), value, ' ', padded, "L");
    telegram += padded;
  }
  return telegram;
}

}  // namespace

int CreateRequestMsg(UpdateRun& run, const RequestEnvironment& env, std::int64_t SocketHandle, int MsgNo) {
  try {
    // The buffers are cleared before the number is checked, so a rejected number still leaves them
    // cleared.
    ClearTelegramBuffers(run);
    const int number = std::abs(MsgNo);
    if (!IsRequestNumber(number)) throw std::invalid_argument("not a request type: " + std::to_string(MsgNo));

    RequestDraft draft(run, env, SocketHandle, number);
    TRequest_AnsiStr fields = draft.Fields();
    // STX and ETX are set after Fields, so no FillR function decides them.
    fields.STX = std::string(1, kSTX);
    fields.ETX = std::string(1, kETX);
    const std::string telegram = Concatenate(env.log, fields);
    // At most kRequestSize bytes are copied; a longer telegram is cut, and a shorter one leaves
    // the rest of the buffer as it was.
    std::copy_n(telegram.begin(), std::min(telegram.size(), kRequestSize), run.RequestBuffer.begin());

    if (run.RequestBuffer.front() != kSTX || run.RequestBuffer.back() != kETX) {
      // A value overflowed its field and shifted what follows it: the
      // telegram goes out with the build-error code in its result field.
      const FieldLayout& result_field = RequestField("RESULT_CODE");
      // Outcome 0 on the same type, for example "CW120" for R102. The field is zero-filled first,
      // so a shorter code leaves NUL bytes after it.
      std::string build_error = draft.ResultCode(0);
      char* target = run.RequestBuffer.data() + result_field.offset;
      std::fill_n(target, result_field.width, '\0');
      std::copy_n(build_error.begin(), std::min(build_error.size(), result_field.width), target);
      // The request no longer carries the success code.
      if (number == 104) {
        if (TUpdateResultStatus* slot = draft.ResultSlot()) slot->UpdateSuccess = false;
      }
    }
    // A build error still returns 1, since the telegram goes out with its error code; only an
    // exception returns 0.
    return 1;
  } catch (const std::exception& e) {
    MessageLogWrite(env.log, SocketHandle, "E1", "pMessage.CreateRequestMsg", kLogFail, common::ExceptionText(e),
                    true);
    return 0;
  }
}

}  // namespace morvalen::protocol

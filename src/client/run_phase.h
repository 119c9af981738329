#pragma once
// The two phases of a program's run: the update (its files) and the script
// (INI items and files). Each asks for information, asks for the download,
// waits for the data block and sends the result; each keeps its outcome in
// its own fields of the program's result slot. One code path serves both,
// with the phase as its parameter.
#include <string_view>

#include "client/run_request.h"
#include "protocol/run_records.h"

namespace morvalen::client {

enum class RunPhase { kUpdate, kScript };

// The phase's fields of a result slot (const or not).
template <class Slot>
struct PhaseFields {
  Slot& slot;
  RunPhase phase;

  bool update() const { return phase == RunPhase::kUpdate; }
  // The download was asked for.
  auto& on() const { return update() ? slot.UpdateOn : slot.ScriptOn; }
  // The data block has been read.
  auto& complete() const { return update() ? slot.UpdateComplete : slot.ScriptComplete; }
  // The phase ended without a download, for the reason of continue_code.
  auto& carried_on() const { return update() ? slot.UpdateContinue : slot.ScriptContinue; }
  auto& continue_code() const { return update() ? slot.UpdateContinueCode : slot.ScriptContinueCode; }
  auto& continue_msg() const { return update() ? slot.UpdateContinueMsg : slot.ScriptContinueMsg; }
  // An item of the block failed.
  auto& size_error() const { return update() ? slot.UpdateSizeError : slot.ScriptSizeError; }
  auto& size_error_msg() const { return update() ? slot.UpdateSizeErrorMsg : slot.ScriptSizeErrorMsg; }
};

template <class Slot>
PhaseFields<Slot> FieldsOf(Slot& slot, RunPhase phase) {
  return {slot, phase};
}

// The steps, texts and requests of a phase as the run shows, logs and sends
// them (texts in UTF-8).
struct PhaseSteps {
  int progress_step;              // 6, 10: the download asked for (or stopped)
  int result_step;                // 8, 12: the result sent
  std::string_view stopped;       // the step text when the phase ended without a download
  std::string_view skip_log;      // its log line, before the program code
  std::string_view result_text;   // the step text of the result
  std::string_view result_log;    // its log line, before the program code
  RunRequest result_request;      // the request that sends the result
  // The continue codes that mean nothing was to be done (no failure).
  std::string_view nothing_to_do[3];
  // The report's labels of the result and the content.
  std::string_view report_result;
  std::string_view report_content;
};

const PhaseSteps& StepsOf(RunPhase phase);

}  // namespace morvalen::client

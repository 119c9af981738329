#pragma once
// The result report of an update run: what ResultMessage shows after the
// last exchange, composed from the run records. Texts are in the ANSI code
// page; most lines end in ten blanks, which belong to them.
#include <string>

#include "protocol/update_run.h"

namespace morvalen::client {

struct ResultReport {
  std::string text;  // the blocks of every program code 0..99, line breaks at the end kept
  bool update_failed = false;
  bool script_failed = false;
  bool shown = false;  // an update block was written
};

// The report of every program slot, in program code order.
ResultReport ComposeResultReport(const protocol::UpdateRun& run);

// The report text without its trailing "\r\n\r\n" (or, failing that, "\r\n").
std::string WithoutTrailingBreak(std::string text);

// The error box text of a run with a failed update or script.
std::string FailureBoxText(const std::string& report);
// The completion dialog's text and caption.
std::string CompletionBoxText(const std::string& report);
std::string CompletionBoxCaption();

}  // namespace morvalen::client

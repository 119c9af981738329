#pragma once
// The report as a compact table for a terminal (UTF-8): one row per run with
// its E1 lines beneath (the first few), one row per card-terminal day, and
// what could not be read.
#include <string>

#include "support/run_report.h"

namespace morvalen::support {

inline constexpr int kErrorLinesShown = 3;

std::string RenderReportTable(const Report& report);

}  // namespace morvalen::support

#pragma once
// The report as one self-contained HTML page (UTF-8; no scripts, fonts or
// pictures from outside): a timeline per program with one mark per run (per
// day for the card terminal) coloured by outcome and linked to its row, the
// run table, each failed or unfinished run's log lines one click away (in a
// <details> element of its row), the card terminal's days and the files that
// could not be read whole.
#include <string>

#include "platform/file_system.h"
#include "support/run_report.h"

namespace morvalen::support {

// E1 lines listed in a run's row at most (all are among its log lines).
inline constexpr std::size_t kErrorLinesListed = kErrorLinesKept;
// Lines of one run shown on the page at most: the first and the last half.
inline constexpr std::size_t kRunLinesShown = 1000;
// Bytes of one run read for the page at most: the first and the last half.
inline constexpr std::uint64_t kRunBytesRead = 2 << 20;

// `files` reads the failed runs' lines back from their logs; `generated` says
// when the page was made (shown as it is).
std::string RenderReportHtml(const Report& report, const platform::FileSystem& files, std::string_view generated);

}  // namespace morvalen::support

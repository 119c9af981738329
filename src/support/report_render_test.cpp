/*
 * Tests the two renderings of one report built from written test logs: the plain-text table and
 * the HTML page. The fixture writes two Tollex runs and a Tollink run with card terminal requests.
 * Each test builds a report over the 14 days ending on the logs' day and searches the output for
 * expected substrings. FailingReader wraps the real reader so that one file breaks off after its
 * first read. This checks that the report names that file and still reads the others.
 */
#include <gtest/gtest.h>

#include "platform/crash_trace.h"
#include "support/report_html.h"
#include "support/report_table.h"
#include "support/run_report.h"
#include "support/testing/written_logs.h"

namespace morvalen::support {
namespace {

using testing::RequestTelegram;
using testing::ResponseTelegram;

// Reads like the real reader, except that one file fails half-way.
class FailingReader final : public platform::FileReader {
 public:
  // `real` is held by reference and must outlive this reader.
  FailingReader(const platform::FileReader& real, std::string failing) : real_(real), failing_(std::move(failing)) {}
  std::unique_ptr<platform::InputFile> OpenRead(std::string_view path) const override {
    auto file = real_.OpenRead(path);
    // Only the named path is broken; other paths, and a failed open, pass through unchanged.
    if (path != failing_ || !file) return file;
    struct Broken final : platform::InputFile {
      explicit Broken(std::unique_ptr<platform::InputFile> file) : inner(std::move(file)) {}
      std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
        // The first read returns at most 40 bytes of the real file. Each later read fails with
        // nullopt, so the file ends part-way on a read error.
        if (reads++ > 0) return std::nullopt;
        return inner->Read(buffer, std::min<std::size_t>(size, 40));
      }
      std::unique_ptr<platform::InputFile> inner;
      int reads = 0;
    };
    return std::make_unique<Broken>(std::move(file));
  }

 private:
  const platform::FileReader& real_;
  std::string failing_;
};

class ReportRenderTest : public ::testing::Test {
 protected:
  ReportRenderTest() {
    log.Run("Tollex");
    log.At(9, 0, 0);
    log.Step(5, "Request Update Infomation(06)");
    log.Send(RequestTelegram("R104", 6, "1.0.0.1", "CW141", "1.0.0.2"));
    log.Send(RequestTelegram("R204", 6, "", "CW241"));
    log.Send(RequestTelegram("R301", 6, "1.0.0.1", "CW311"));
    log.Recv(ResponseTelegram("A301", "SW311"));
    // Second Tollex run: a single E1 line whose text holds markup and '&'. This makes it the
    // failed run and checks that the page escapes its text.
    log.Run("Tollex");
    log.At(12, 0, 0);
    log.Line("E1", "Exception Error - EIdSocketError, <script>alert(1)</script> & more", "-1");
    // Tollink run with one terminal request answered "00" and one answered "17". The table expects
    // one approval of 12,000, one refusal of 5,000 and the run as unfinished.
    log.Run("Tollink");
    log.At(13, 0, 0);
    log.Line("L1", "Program Start - Tollink");
    log.TerminalRequest("0500", "12000");
    log.TerminalResponse("00");
    log.TerminalRequest("0500", "5000");
    log.TerminalResponse("17");
  }
  Report Build(const platform::FileReader& reader) {
    // LastDays with 14 gives the range the table's headline is expected to show.
    return BuildReport({log.drive.files, reader, InstallationLogFolders()}, Period::LastDays({2026, 12, 16}, 14));
  }

  testing::WrittenLog log;
};

TEST_F(ReportRenderTest, TableShowsEachRunAndDay) {
  const std::string table = RenderReportTable(Build(log.reader));
  for (const char* expected : {
           "Update runs 2026-12-03 to 2026-12-16: 3 (1 updated, 0 nothing to do, 1 failed, 1 unfinished)",
           "2026-12-16  09:00:00  09:00:00  0:00     Tollex 1.0.0.1    updated        "
           "[06 바르도] updated 1.0.0.1 -> 1.0.0.2, script applied",
           "failed         Exception Error - EIdSocketError, <script>alert(1)</script> & more",
           "            E1 12:00:00.000 uClient.UpdateProcess: Exception Error",
           "Tollink 1.0.0.1   unfinished     the log ends before the run's end",
           "2026-12-16  13:00:01  13:00:04      1      12,000      0                  1       5,000      0\n",
           "refused: 17 미등록카드번호 ×1",
           "Logs read: 2 files",
       }) {
    EXPECT_NE(table.find(expected), std::string::npos) << "missing: " << expected << "\n" << table;
  }
  // The card number in the written telegrams must not reach the output.
  EXPECT_EQ(table.find("94101234"), std::string::npos) << "no card number";
}

TEST_F(ReportRenderTest, PageStandsAloneAndKeepsFailedRunsLinesOneClickAway) {
  const std::string page = RenderReportHtml(Build(log.reader), log.drive.files, "2026-12-16 14:00");
  // Any of these would mean the page loads something from outside or runs a script.
  for (const char* outside : {"<script", "src=", "url(", "@import", "<link", "https:"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; more"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"#run-2\"><rect"), std::string::npos) << "the timeline mark links to its row";
  const std::size_t updated = page.find("<tr id=\"run-1\" class=\"updated\">");
  const std::size_t failed = page.find("<tr id=\"run-2\" class=\"failed\">");
  const std::size_t unfinished = page.find("<tr id=\"run-3\" class=\"unfinished\">");
  ASSERT_NE(updated, std::string::npos);
  ASSERT_NE(failed, std::string::npos);
  ASSERT_NE(unfinished, std::string::npos);
  // The updated run's row, up to where the failed row starts, must hold no <details>.
  EXPECT_EQ(page.substr(updated, failed - updated).find("<details>"), std::string::npos);
  const std::string failed_row = page.substr(failed, unfinished - failed);
  const std::size_t details = failed_row.find("<details><summary>log lines</summary><pre>");
  ASSERT_NE(details, std::string::npos);
  // Both searches start at the <details> element, so hits come from the reread log lines and not
  // from the errors list.
  EXPECT_NE(failed_row.find("## Tollex Start ==", details), std::string::npos) << "the run's own lines";
  EXPECT_NE(failed_row.find("[ E1 ] [ uClient.UpdateProcess", details), std::string::npos);
  EXPECT_NE(page.substr(unfinished).find("<details>"), std::string::npos);
  EXPECT_NE(page.find("[06 바르도] updated 1.0.0.1 → 1.0.0.2, script applied"), std::string::npos);
  EXPECT_NE(page.find("<tr id=\"day-20261216\">"), std::string::npos);
  EXPECT_EQ(page.find("94101234"), std::string::npos) << "no card number";
}

// A crash is counted and shown apart from the runs that only stopped, its
// lines one click away like a failed run's.
TEST(ReportRender, CrashedRunIsShownAsCrashed) {
  testing::WrittenLog log;
  log.Run("Tollink");
  // Built with platform::CrashMessage and logged under platform::kCrashFunction, which the report
  // is expected to take as a crash.
  const std::string crash = platform::CrashMessage({0xC0000005, "Tollink.exe", 0x42, "Tollink_20261216_090000_7.dmp"});
  log.Line("E1", crash, "-1", platform::kCrashFunction);
  const Report report =
      BuildReport({log.drive.files, log.reader, InstallationLogFolders()}, Period::LastDays({2026, 12, 16}, 14));
  const std::string table = RenderReportTable(report);
  // Crashed appears in the headline only when nonzero, so it reads ", 1 crashed)" while service
  // off stays out.
  for (const std::string& expected : {std::string("1 (0 updated, 0 nothing to do, 0 failed, 0 unfinished, 1 crashed)"),
                                      "crashed        " + crash}) {
    EXPECT_NE(table.find(expected), std::string::npos) << "missing: " << expected << "\n" << table;
  }
  const std::string page = RenderReportHtml(report, log.drive.files, "2026-12-16 14:00");
  const std::size_t row = page.find("<tr id=\"run-1\" class=\"crashed\">");
  ASSERT_NE(row, std::string::npos);
  EXPECT_NE(page.find("<details>", row), std::string::npos);
}

TEST_F(ReportRenderTest, FileThatBreaksOffIsNamedAndTheRestIsRead) {
  // Breaks the file log.File() names; the expected message shows it is the Tollex log.
  FailingReader reader(log.reader, log.drive.files.FullPath(log.File()));
  const Report report = Build(reader);
  ASSERT_EQ(report.files.size(), 2u);
  EXPECT_TRUE(report.files[0].read_failed);
  // The terminal's day is still counted although the other file failed.
  EXPECT_EQ(report.days.size(), 1u) << "the terminal's file is read all the same";
  EXPECT_EQ(report.days[0].approvals.count, 1);
  const std::string table = RenderReportTable(report);
  EXPECT_NE(table.find("Tollex_20261216.log: could not be read to its end"), std::string::npos) << table;
}

}  // namespace
}  // namespace morvalen::support

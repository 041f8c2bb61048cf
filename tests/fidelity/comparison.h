/* comparison.h - our player against the references over the module corpus: per-file results,
 * the table of documented reasons for each disagreement, and the markdown report.
 *
 * A file agrees on duration when our walk's length is within 1 % of libopenmpt's first
 * subsong, and on rows when our player reads exactly the (position, row) sequence libxmp plays
 * up to the song's end or first revisit. On the rows both agree on, the channels are compared
 * tick by tick with libxmp (tick_trace.h); a file agrees on ticks when at least 99 % of its
 * sounding channel-ticks agree. Every disagreement needs a row in the reasons file; a reason
 * whose file now agrees is stale.
 */
#ifndef ZIB_FIDELITY_COMPARISON_H
#define ZIB_FIDELITY_COMPARISON_H

#include <string>
#include <vector>

#include "our_walk.h"
#include "reference.h"
#include "tick_trace.h"

struct CorpusFile {
  std::string file;    // name within the corpus folder
  std::string format;  // detected_format of the manifest: mod31, s3m, xm
};

struct FileResult {
  CorpusFile entry;
  double reference_seconds = -1;
  bool reference_rows_ok = false;
  std::vector<RowStep> reference_rows;
  OurWalk ours;
  bool duration_agrees = false;
  bool rows_agree = false;
  std::string row_difference;  // where the sequences part, when they do
  bool ticks_compared = false;
  std::string ticks_error;     // why not, when !ticks_compared
  TickAgreement ticks;
  bool ticks_agree = false;
};

struct Reason {
  std::string file;
  std::string kind;  // "duration", "rows" or "ticks"
  std::string text;
  int line = 0;
};

constexpr double kDurationTolerance = 0.01;
constexpr double kTicksAgree = 0.99;  // a file's share of agreeing channel-ticks to pass
constexpr double kTicksGoal = 0.95;   // the share that the goal figure counts files at

/* The MOD, S3M and XM files of the corpus manifest, in manifest order. */
std::vector<CorpusFile> corpus_files(const std::string &modules_dir);

FileResult compare_file(const std::string &modules_dir, const CorpusFile &entry,
                        const std::string &zibmod);

/* The comparison's verdicts, exposed for their own tests. */
bool durations_agree(double ours, double reference);
/* Empty when equal, else where the two sequences part. */
std::string row_difference(const std::vector<RowStep> &ours, const std::vector<RowStep> &ref);
/* How many rows from the start the two sequences share. */
size_t common_rows(const std::vector<RowStep> &ours, const std::vector<RowStep> &ref);

/* Reads file<TAB>kind<TAB>reason lines (kind: duration, rows or ticks; '#' comments and blank
 * lines skipped). Malformed lines are reported in problems. */
std::vector<Reason> load_reasons(const std::string &path, std::vector<std::string> *problems);

/* Every unexplained disagreement, stale reason, duplicate and unknown file, one text each. */
std::vector<std::string> check_reasons(const std::vector<FileResult> &results,
                                       const std::vector<Reason> &reasons);

/* Files whose channel-ticks agree at least at kTicksGoal. */
int files_at_goal(const std::vector<FileResult> &results);

std::string render_report(const std::vector<FileResult> &results,
                          const std::vector<Reason> &reasons);

#endif

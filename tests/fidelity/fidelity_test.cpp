// Our loaders and player against libopenmpt (song length) and libxmp (the rows played) over the
// shared module corpus; every disagreement must carry a documented reason in reasons.tsv.
// With ZIB_FIDELITY_DOC set to a path, the corpus test also writes its report there
// (the fidelity-doc build target does this for docs/fidelity.md).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "comparison.h"

namespace {

std::string modules_dir() {
  const char *shared = std::getenv("ZIB_SHARED_DIR");
  if (!shared || !*shared) return "";
  std::string dir = std::string(shared) + "/modules";
  struct stat st;
  return stat((dir + "/MANIFEST.tsv").c_str(), &st) == 0 ? dir : "";
}

TEST(FidelityVerdicts, DurationsAgreeWithinOnePercentOnly) {
  struct Case {
    double ours, reference;
    bool agree;
  } cases[] = {
      {100.0, 100.0, true}, {100.99, 100.0, true}, {99.0, 100.0, true},
      {101.01, 100.0, false}, {98.9, 100.0, false},
      {-1, 100.0, false},  // our walk failed
      {0.0, 0.0, false},   // a reference that measured nothing proves nothing
  };
  for (const Case &c : cases)
    EXPECT_EQ(durations_agree(c.ours, c.reference), c.agree) << c.ours << " vs " << c.reference;
}

TEST(FidelityVerdicts, RowDifferenceNamesWhereTheSequencesPart) {
  const std::vector<RowStep> ref = {{0, 0}, {0, 1}, {1, 0}};
  EXPECT_EQ(row_difference(ref, ref), "");
  EXPECT_EQ(row_difference({{0, 0}, {0, 2}, {1, 0}}, ref), "row 1: ours 0/2, libxmp 0/1");
  EXPECT_EQ(row_difference({{0, 0}, {0, 1}}, ref),
            "ours stops after 2 rows, libxmp goes on at 1/0");
  EXPECT_EQ(row_difference({{0, 0}, {0, 1}, {1, 0}, {1, 1}}, ref),
            "libxmp stops after 3 rows, ours goes on at 1/1");
}

TEST(FidelityVerdicts, WalkOutputIsReadWithItsRows) {
  OurWalk w = parse_walk_output(
      "{\"duration_seconds\": 7.68, \"ticks\": 384, \"rows\": 2, \"end\": \"song-end\"}\n"
      "{\"position\": 0, \"row\": 0}\n{\"position\": 0, \"row\": 1}\n");
  EXPECT_TRUE(w.ok);
  EXPECT_DOUBLE_EQ(w.seconds, 7.68);
  EXPECT_EQ(w.ticks, 384);
  EXPECT_EQ(w.end, "song-end");
  EXPECT_EQ(w.rows, (std::vector<RowStep>{{0, 0}, {0, 1}}));
  EXPECT_FALSE(parse_walk_output("Unable to open x.mod\n").ok);
}

TEST(FidelityVerdicts, ReasonsMustMatchTheDisagreementsExactly) {
  FileResult agrees, late;
  agrees.entry = {"a.mod", "mod31"};
  agrees.duration_agrees = agrees.rows_agree = true;
  late.entry = {"b.xm", "xm"};
  late.rows_agree = true;  // duration differs
  std::vector<FileResult> results = {agrees, late};

  EXPECT_EQ(check_reasons(results, {{"b.xm", "duration", "tempo rule", 1}}).size(), 0u);
  // Unexplained, stale, unknown and duplicate rows are each one problem.
  EXPECT_EQ(check_reasons(results, {}).size(), 1u);
  EXPECT_EQ(check_reasons(results, {{"b.xm", "duration", "x", 1}, {"a.mod", "rows", "x", 2}})
                .size(),
            1u);
  EXPECT_EQ(check_reasons(results, {{"b.xm", "duration", "x", 1}, {"c.s3m", "rows", "x", 2}})
                .size(),
            1u);
  EXPECT_EQ(check_reasons(results, {{"b.xm", "duration", "x", 1}, {"b.xm", "duration", "y", 2}})
                .size(),
            1u);
}

TEST(FidelityCorpus, AgreesWithReferencePlayersOrSaysWhy) {
  const std::string dir = modules_dir();
  if (dir.empty()) GTEST_SKIP() << "no module corpus under ZIB_SHARED_DIR";
#ifndef ZIB_ZIBMOD
  GTEST_SKIP() << "zibmod is not part of this build";
#else
  std::vector<std::string> problems;
  const std::vector<Reason> reasons = load_reasons(ZIB_FIDELITY_REASONS, &problems);
  std::vector<FileResult> results;
  for (const CorpusFile &f : corpus_files(dir)) results.push_back(compare_file(dir, f, ZIB_ZIBMOD));
  ASSERT_FALSE(results.empty()) << "no MOD, S3M or XM in " << dir;

  if (const char *doc = std::getenv("ZIB_FIDELITY_DOC")) {
    std::ofstream out(doc);
    out << render_report(results, reasons);
    EXPECT_TRUE(out.good()) << "cannot write " << doc;
  }

  for (const std::string &p : check_reasons(results, reasons)) problems.push_back(p);
  for (const std::string &p : problems) ADD_FAILURE() << p;

  int dur_ok = 0, rows_ok = 0;
  for (const FileResult &r : results) {
    dur_ok += r.duration_agrees;
    rows_ok += r.rows_agree;
  }
  const int n = static_cast<int>(results.size());
  std::printf("fidelity: duration agrees on %d of %d, rows on %d of %d\n", dur_ok, n, rows_ok, n);
  EXPECT_GE(dur_ok * 100, 80 * n) << "duration agreement below 80 %";
  EXPECT_GE(rows_ok * 100, 80 * n) << "row agreement below 80 %";
#endif
}

}  // namespace

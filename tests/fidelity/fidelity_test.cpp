// Our loaders and player against libopenmpt (song length) and libxmp (the rows played) over the
// shared module corpus; every disagreement must carry a documented reason in reasons.tsv.
// With ZIB_FIDELITY_DOC set to a path, the corpus test also writes its report there
// (the fidelity-doc build target does this for docs/fidelity.md).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "built_modules.h"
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
      "{\"duration_seconds\": 7.68, \"ticks\": 384, \"rows\": 2, \"end\": \"song_end\"}\n"
      "{\"position\": 0, \"row\": 0}\n{\"position\": 0, \"row\": 1}\n");
  EXPECT_TRUE(w.ok);
  EXPECT_DOUBLE_EQ(w.seconds, 7.68);
  EXPECT_EQ(w.ticks, 384);
  EXPECT_EQ(w.end, "song_end");
  EXPECT_EQ(w.rows, (std::vector<RowStep>{{0, 0}, {0, 1}}));
  EXPECT_FALSE(parse_walk_output("Unable to open x.mod\n").ok);
}

#ifdef ZIB_ZIBMOD
// The parser against what the tool really prints for a song that plays once to its end.
TEST(FidelityVerdicts, RealWalkOfABuiltModuleEndsWithTheSong) {
  const std::string path = built::write("walk.mod", built::mod(428, 0));
  const OurWalk w = our_walk(ZIB_ZIBMOD, path);
  ASSERT_TRUE(w.ok) << w.error;
  EXPECT_EQ(w.end, "song_end");
  EXPECT_EQ(w.rows.size(), 64u);
  EXPECT_NEAR(w.seconds, 64 * 6 / 50.0, 0.01);
}
#endif

// One tick of one channel on each side.
TickTrace one_tick(const ChannelTick &cell) {
  TickTrace t;
  t.ok = true;
  t.channels = 1;
  t.steps.push_back({0, 0, 0, 0});
  t.cells.push_back(cell);
  return t;
}

ChannelTick note_at(double hz, int volume) { return ChannelTick{true, hz, volume, 0, false}; }

TEST(FidelityTicks, ChannelTicksAgreeOnSoundPitchAndVolume) {
  const ChannelTick off{};
  ChannelTick ending = off;
  ending.at_end = true;
  const struct {
    const char *what;
    ChannelTick ours, ref;
    long counted, agreeing;
  } cases[] = {
      {"both silent: not counted", off, off, 0, 0},
      {"a note at volume 0 is silent", note_at(8363, 0), off, 0, 0},
      {"same note", note_at(8363, 40), note_at(8363, 40), 1, 1},
      {"9 cents apart", note_at(8363 * std::exp2(9 / 1200.0), 40), note_at(8363, 40), 1, 1},
      {"11 cents apart", note_at(8363, 40), note_at(8363 * std::exp2(11 / 1200.0), 40), 1, 0},
      {"volumes one step apart", note_at(8363, 40), note_at(8363, 41), 1, 1},
      {"volumes two steps apart", note_at(8363, 42), note_at(8363, 40), 1, 0},
      {"silence against volume 1", off, note_at(8363, 1), 1, 1},
      {"silence against volume 2", note_at(8363, 2), off, 1, 0},
      {"our one-shot sample ends within a tick of the reference's", ending, note_at(8363, 40), 1,
       1},
  };
  for (const auto &c : cases) {
    const TickAgreement a = compare_traces(one_tick(c.ours), one_tick(c.ref), 1.0);
    EXPECT_EQ(a.counted, c.counted) << c.what;
    EXPECT_EQ(a.agreeing, c.agreeing) << c.what;
    EXPECT_EQ(a.example.empty(), c.counted == c.agreeing) << c.what;
  }
}

TEST(FidelityTicks, ScaleAppliesToTheReferenceAndMissingTicksDisagree) {
  // The MOD clock convention: a PAL-clocked reference note equals ours once scaled.
  const TickTrace ours = one_tick(note_at(kNtscClock / 428, 64));
  const TickTrace ref = one_tick(note_at(kPalClock / 428, 64));
  EXPECT_EQ(compare_traces(ours, ref, 1.0).agreeing, 0);
  EXPECT_EQ(compare_traces(ours, ref, kNtscClock / kPalClock).agreeing, 1);

  // Rows 0 and 1 of speed 2; ours holds row 0 one tick longer, on which one channel of two
  // sounds. Row 1 still pairs with row 1.
  TickTrace longer;
  longer.ok = true;
  longer.channels = 2;
  for (const TickStep &s : std::vector<TickStep>{{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 2},
                                                 {1, 0, 1, 0}, {1, 0, 1, 1}})
    longer.steps.push_back(s);
  longer.cells.assign(10, note_at(8363, 64));
  longer.cells[2 * 2 + 1] = ChannelTick{};  // channel 1 silent on the extra tick
  TickTrace shorter = longer;
  shorter.steps.erase(shorter.steps.begin() + 2);
  shorter.cells.erase(shorter.cells.begin() + 4, shorter.cells.begin() + 6);
  const TickAgreement a = compare_traces(longer, shorter, 1.0);
  EXPECT_EQ(a.counted, 9);
  EXPECT_EQ(a.agreeing, 8);
  EXPECT_EQ(a.length, 1);
  EXPECT_EQ(a.example.rfind("position 0, row 0, tick 2, channel 0: ours 8363 Hz", 0), 0u)
      << a.example;
}

// The rate libxmp really plays a built module's square wave at, from its output's crossings.
double measured_rate(const std::vector<short> &pcm, int mix_rate) {
  long first = -1, last = -1, crossings = 0;
  int previous = 0;
  for (size_t i = 0; i < pcm.size(); i++) {
    const int sign = pcm[i] > 0 ? 1 : (pcm[i] < 0 ? -1 : 0);
    if (sign && previous && sign != previous) {
      crossings++;
      if (first < 0) first = static_cast<long>(i);
      last = static_cast<long>(i);
    }
    if (sign) previous = sign;
  }
  if (crossings < 3) return 0;
  const double cycles = (crossings - 1) / 2.0;
  return cycles * mix_rate / (last - first) * built::kCycleFrames;
}

// The conversion the corpus comparison rests on: libxmp's channel period, turned into Hz by
// reference_frequency, is the rate libxmp's output really has; and our player plays the same
// notes within the pitch tolerance (MOD after the clock convention).
TEST(FidelityPitch, ReferencePeriodsConvertToTheRateLibxmpPlays) {
  const struct {
    const char *what;
    built::Bytes file;
    bool mod;
    double expected;  // the rate the note should play at, where it is plain
  } cases[] = {
      {"MOD period 428 plays at the PAL clock", built::mod(428, 0), true, kPalClock / 428},
      {"MOD period 214, finetune +7", built::mod(214, 7), true, kPalClock / 214 * std::exp2(7 / 96.0)},
      {"MOD period 856, finetune -8", built::mod(856, 8), true, kPalClock / 856 * std::exp2(-8 / 96.0)},
      {"S3M C-4 at 8363", built::s3m(0x40, 8363), false, 8363},
      {"S3M C-4 at 22050", built::s3m(0x40, 22050), false, 22050},
      {"S3M A-5 at 8363", built::s3m(0x59, 8363), false, 8363 * std::exp2(21 / 12.0)},
      {"XM linear C-4", built::xm(49, 0, 0, true), false, 8363},
      {"XM linear, finetune +64, relative +12", built::xm(49, 64, 12, true), false,
       8363 * 2 * std::exp2(0.5 / 12)},
      {"XM Amiga C-4", built::xm(49, 0, 0, false), false, 8363},
      {"XM Amiga, finetune -48", built::xm(49, -48, 0, false), false,
       8363 * std::exp2(-48 / 128.0 / 12)},
      {"XM Amiga, finetune +112", built::xm(49, 112, 0, false), false,
       8363 * std::exp2(112 / 128.0 / 12)},
  };
  constexpr int kMixRate = 48000;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = built::write(c.mod ? "pitch.mod" : "pitch.bin", c.file);
    std::vector<short> pcm;
    unsigned period = 0;
    ASSERT_TRUE(reference_render(path, kMixRate, 40, &pcm, &period));
    const double played = measured_rate(pcm, kMixRate);
    EXPECT_LT(cents_apart(reference_frequency(period, c.mod), played), 1.0)
        << "period " << period << " -> " << reference_frequency(period, c.mod) << " Hz, played "
        << played << " Hz";
    EXPECT_LT(cents_apart(played, c.expected), 2.0) << played << " Hz";

    const TickTrace ours = our_tick_trace(path, 1);
    ASSERT_TRUE(ours.ok) << ours.error;
    ASSERT_FALSE(ours.steps.empty());
    ASSERT_TRUE(ours.at(0, 0).on);
    const double scale = c.mod ? kNtscClock / kPalClock : 1.0;
    EXPECT_LT(cents_apart(ours.at(0, 0).hz, played * scale), kPitchCents)
        << "ours " << ours.at(0, 0).hz << " Hz";
  }
}

TEST(FidelityVerdicts, ReasonsMustMatchTheDisagreementsExactly) {
  FileResult agrees, late;
  agrees.entry = {"a.mod", "mod31"};
  agrees.duration_agrees = agrees.rows_agree = agrees.ticks_agree = true;
  late.entry = {"b.xm", "xm"};
  late.rows_agree = late.ticks_agree = true;  // duration differs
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
  // Ticks are a kind of their own: explained separately, stale when the file agrees.
  results[0].ticks_agree = false;
  EXPECT_EQ(check_reasons(results, {{"b.xm", "duration", "x", 1}}).size(), 1u);
  EXPECT_EQ(check_reasons(results, {{"b.xm", "duration", "x", 1}, {"a.mod", "ticks", "y", 2}})
                .size(),
            0u);
  EXPECT_EQ(check_reasons(results, {{"b.xm", "duration", "x", 1}, {"a.mod", "ticks", "y", 2},
                                    {"b.xm", "ticks", "z", 3}})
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

  int dur_ok = 0, rows_ok = 0, ticks_ok = 0;
  for (const FileResult &r : results) {
    dur_ok += r.duration_agrees;
    rows_ok += r.rows_agree;
    ticks_ok += r.ticks_agree;
  }
  const int n = static_cast<int>(results.size());
  std::printf("fidelity: duration agrees on %d of %d, rows on %d of %d, ticks on %d of %d, "
              "%d of %d files at the tick goal\n",
              dur_ok, n, rows_ok, n, ticks_ok, n, files_at_goal(results), n);
  EXPECT_GE(dur_ok * 100, 80 * n) << "duration agreement below 80 %";
  EXPECT_GE(rows_ok * 100, 80 * n) << "row agreement below 80 %";
#endif
}

}  // namespace

// The real modules of the shared corpus: every MOD, S3M and XM loads and plays, every IT is
// refused, and the counts agree with an independent player's except where a rule of our
// loaders says otherwise (the table below names the rule for every difference).
#include <fstream>
#include <map>
#include <sstream>

#include "tests/loaders/builders.h"

namespace {

using Row = std::map<std::string, std::string>;

// Parses a tab-separated file whose first line names the columns, giving one map per later line.
// Fields past the header, and columns that a short line lacks, are left out. A file that cannot be
// opened gives an empty list.
std::vector<Row> read_tsv(const std::string &path) {
  std::vector<Row> rows;
  std::ifstream in(path);
  std::string line;
  std::vector<std::string> head;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) fields.push_back(field);
    // The first line becomes the header and produces no row.
    if (head.empty()) {
      head = fields;
      continue;
    }
    Row row;
    for (size_t i = 0; i < head.size() && i < fields.size(); i++) row[head[i]] = fields[i];
    rows.push_back(row);
  }
  return rows;
}

// How one of our counts relates to libopenmpt's for one file, and why.
struct Difference {
  const char *file;
  const char *field;
  int delta;
  const char *rule;
};

// Each entry adds its delta to the reference count for one file and field. file_delta returns the
// first match, so if a pair were listed twice only its first delta would count.
constexpr Difference kDifferences[] = {
    {"bb__bb.s3m", "patterns", -10, "S3M pattern count comes from the orders: 10 stored patterns are never played"},
    {"pachi-data__menu.s3m", "patterns", -1, "S3M pattern count comes from the orders"},
    {"gweled__autonom.s3m", "orders", -7, "S3M order clean-up drops 7 '+++' markers"},
    {"pachi-data__credits.s3m", "orders", -1, "S3M order clean-up drops an inner end marker"},
    {"pachi-data__menu.s3m", "orders", -3, "S3M order clean-up drops 3 '+++' markers"},
    {"pachi-data__stage3.s3m", "orders", -6, "S3M order clean-up drops 6 '+++' markers"},
    {"pachi-data__stage4.s3m", "orders", -2, "S3M order clean-up drops 2 inner end markers"},
    {"penguin-command__datajack.s3m", "orders", -13, "S3M order clean-up drops 10 '+++' and 3 inner end markers"},
    {"njam-data__satisfy.xm", "patterns", +1, "XM extra pattern: an order names pattern 17 of 17"},
    {"rafkill-data__song4.xm", "patterns", +1, "XM extra pattern: an order names pattern 33 of 33"},
};

// Differences that hold for a whole format.
int format_delta(const std::string &format, const std::string &field) {
  if (format == "xm" && field == "samples") return 1;  // the silent sample at the end
  return 0;
}

// Returns 0 when no entry names both the file and the field, so an unlisted file must match the
// reference exactly.
int file_delta(const std::string &file, const std::string &field) {
  for (const Difference &d : kDifferences)
    if (file == d.file && field == d.field) return d.delta;
  return 0;
}

class CorpusTest : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    dir_ = corpus_dir();
    // GTEST_SKIP in SetUp returns at once and skips the test body, so neither test runs without
    // the corpus.
    if (dir_.empty()) GTEST_SKIP() << "no module corpus (ZIB_SHARED_DIR)";
    // Maps each file name to the format the manifest detected. r.at throws if a row lacks either
    // column.
    for (const Row &r : read_tsv(dir_ + "/MANIFEST.tsv")) format_[r.at("file")] = r.at("detected_format");
    reference_ = read_tsv(dir_ + "/REFERENCE.tsv");
  }
  std::string dir_;
  std::map<std::string, std::string> format_;
  std::vector<Row> reference_;
};

TEST_F(CorpusTest, EveryModuleLoadsWithTheReferenceCountsOrIsARefusedIt) {
  // Keeps an empty or truncated reference table from passing with nothing checked.
  ASSERT_GE(reference_.size(), 60u);
  int loaded = 0;
  for (const Row &ref : reference_) {
    const std::string file = ref.at("file"), format = format_[file];
    const std::string path = dir_ + "/" + file;
    SCOPED_TRACE(file);
    MODULE_INFO info;
    ASSERT_EQ(get_module_info(path.c_str(), &info), 1) << error_text;
    // Maps each format to the type number get_module_info reports. A file the manifest does not
    // list reads as an empty format, and at() then throws, as it does for any format outside these
    // four.
    const std::map<std::string, int> types = {{"mod31", 2}, {"s3m", 3}, {"xm", 4}, {"it", 5}};
    EXPECT_EQ(info.type, types.at(format));
    ZODED *m = load_module(path.c_str());
    if (format == "it") {
      EXPECT_EQ(m, nullptr);
      EXPECT_STREQ(error_text, "IT support is not completed yet. Wait a few more versions");
      continue;
    }
    ASSERT_NE(m, nullptr) << error_text;
    loaded++;
    const std::pair<const char *, int> ours[] = {
        {"channels", m->channel_count}, {"patterns", m->pattern_count},
        {"orders", m->song_length},     {"samples", m->sample_count},
        {"instruments", m->instrument_count},
    };
    for (const auto &[field, value] : ours) {
      // Expected equals reference plus the format delta plus the file delta. For example, a
      // reference of 20 patterns for bb__bb.s3m expects 10.
      const int expected = std::stoi(ref.at(std::string("ompt_") + field)) +
                           format_delta(format, field) + file_delta(file, field);
      EXPECT_EQ(value, expected) << field;
    }
    EXPECT_EQ(m->speed, std::stoi(ref.at("ompt_speed")));
    EXPECT_EQ(m->tempo, std::stoi(ref.at("ompt_tempo")));
    // Nothing about this playback is compared; the loop only has to get through 300 ticks and
    // return.
    play_silently(m, 300);
    music_destroy(m);
  }
  // Since every non-IT row either loads or stops the test, exactly 59 rows must be non-IT files.
  EXPECT_EQ(loaded, 59);
}

TEST_F(CorpusTest, UmxPackagesWrapCorpusModulesAtTheScanLimits) {
  // Each case places a corpus file at offset at after the four tag bytes; type is what
  // get_module_info must report for the package.
  const struct {
    const char *file;
    size_t at;  // where the module starts inside the package
    int type;
  } cases[] = {
      {"bb__bb2.s3m", 459, 7},        // "SCRM" in the last window the scan looks at
      {"vor__mph.xm", 503, 8},        // the XM signature in the last window
      {"solarwolf__arg.xm", 4, 8},    // right after the package tag
      {"pingus-data__success_1.it", 200, 9},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string plain = dir_ + "/" + c.file;
    Bytes package;
    package.u8(0xC1).u8(0x83).u8(0x2A).u8(0x9E).to(c.at);
    const std::vector<uint8_t> module = read_file(plain);
    package.b.insert(package.b.end(), module.begin(), module.end());
    write_file("wrapped.umx", package.b);
    MODULE_INFO info, plain_info;
    ASSERT_EQ(get_module_info("wrapped.umx", &info), 1);
    ASSERT_EQ(get_module_info(plain.c_str(), &plain_info), 1);
    EXPECT_EQ(info.type, c.type);
    EXPECT_EQ(std::string(info.name), std::string(plain_info.name));
    ZODED *wrapped = load_module("wrapped.umx");
    ZODED *original = load_module(plain.c_str());
    // A wrapped IT must be refused with the same text as a plain one, so there is nothing to
    // compare.
    if (c.type == 9) {
      EXPECT_EQ(wrapped, nullptr);
      EXPECT_STREQ(error_text, "IT support is not completed yet. Wait a few more versions");
      continue;
    }
    ASSERT_NE(wrapped, nullptr) << error_text;
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(wrapped->pattern_count, original->pattern_count);
    EXPECT_EQ(wrapped->sample_count, original->sample_count);
    for (int s = 0; s < original->sample_count; s++) {
      ASSERT_EQ(wrapped->samples[s].len, original->samples[s].len);
      EXPECT_EQ(std::memcmp(wrapped->samples[s].data, original->samples[s].data,
                            original->samples[s].len), 0);
    }
    // Only pattern 0 is compared, as raw NOTE_INFO bytes. Its size comes from the original's rows
    // times its channel count.
    const int cells = original->patterns[0].rows * original->channel_count;
    EXPECT_EQ(std::memcmp(wrapped->patterns[0].notes, original->patterns[0].notes,
                          sizeof(NOTE_INFO) * cells), 0);
    music_destroy(wrapped);
    music_destroy(original);
  }
  // One byte further and the XM signature is out of reach of the scan.
  Bytes late;
  // The signature starts at 504, one past 503, the last XM offset the scan found above.
  late.u8(0xC1).u8(0x83).u8(0x2A).u8(0x9E).to(504).raw("Extended Module: ").fill(400);
  write_file("late.umx", late.b);
  EXPECT_EQ(find_umx_xm("late.umx"), -1);
}

}  // namespace

// MOD files: signatures, the 15-sample layout, sample and loop rules, cells, damaged files.
#include "tests/loaders/builders.h"

namespace {

// Lengths and loop values count 16-bit words, as in the file; volume defaults to 64.
struct ModSample {
  int length_words = 0, finetune = 0, volume = 64, loop_start_words = 0, loop_words = 0;
};

// A MOD file: samples (15 or 31), song, orders (rest 0), signature, patterns of cells, data.
struct ModFile {
  // 15 leaves out the signature, giving the old layout.
  int sample_slots = 31;
  std::vector<ModSample> samples;
  int song_length = 1, restart = 0;
  std::vector<int> orders{0};
  std::string signature = "M.K.";
  // Cells written per row; the tests set it to the count the signature stands for.
  int channels = 4;
  std::vector<uint32_t> cells;  // set cells of pattern 0, row by row; the rest stay empty
  std::vector<uint8_t> sample_data;
  size_t cut = 0;  // bytes removed from the end

  // Writes one pattern for each number up to the highest of all 128 orders, whatever the song
  // length, so orders {0, 1, 0, 3} give four patterns.
  Bytes build() const {
    Bytes b;
    b.text("mod tune", 20);
    for (int i = 0; i < sample_slots; i++) {
      const ModSample s = i < static_cast<int>(samples.size()) ? samples[i] : ModSample{};
      b.text("smp", 22).be16(s.length_words).u8(s.finetune).u8(s.volume);
      b.be16(s.loop_start_words).be16(s.loop_words);
    }
    b.u8(song_length).u8(restart);
    int highest = 0;
    for (int i = 0; i < 128; i++) {
      const int o = i < static_cast<int>(orders.size()) ? orders[i] : 0;
      highest = o > highest ? o : highest;
      b.u8(o);
    }
    // Without the signature, 15 slots give 20 + 15 × 30 + 2 + 128 = 600 bytes before the patterns.
    if (sample_slots == 31) b.raw(signature);
    for (int p = 0; p <= highest; p++)
      for (int i = 0; i < 64 * channels; i++)
        b.be32(p == 0 && i < static_cast<int>(cells.size()) ? cells[i] : 0);
    b.b.insert(b.b.end(), sample_data.begin(), sample_data.end());
    // A cut larger than the sample data removes pattern bytes.
    b.b.resize(b.size() - cut);
    return b;
  }
};

// The 4 bytes of a cell: sample, period, command, parameter.
uint32_t mod_cell(int sample, int period, int command, int parameter) {
  // For example, mod_cell(0x13, 428, 0xC, 0x40) is 0x11AC3C40. The period must fit in 12 bits to
  // stay clear of the sample's high nibble.
  return (static_cast<uint32_t>(sample & 0xF0) << 24) | (static_cast<uint32_t>(period) << 16) |
         (static_cast<uint32_t>(sample & 0x0F) << 12) | (command << 8) | parameter;
}

class ModTest : public LoaderTest {};

// Known tags are detected (1) and set the channel count; unknown tags give -1 yet still load as
// four channels.
TEST_F(ModTest, SignaturesGiveChannelCounts) {
  const struct {
    const char *tag;
    int detected, channels;
  } cases[] = {
      {"M.K.", 1, 4}, {"M!K!", 1, 4}, {"FLT4", 1, 4}, {"6CHN", 1, 6}, {"8CHN", 1, 8},
      {"10CH", 1, 10}, {"64CH", 1, 64}, {"CD81", 1, 8}, {"OKTA", 1, 8}, {"16CN", 1, 16},
      {"32CN", 1, 32}, {"32FW", -1, 4}, {"ABCD", -1, 4},
  };
  for (const auto &c : cases) {
    ModFile mod;
    mod.signature = c.tag;
    mod.channels = c.channels;
    write_file("sig.mod", mod.build().b);
    EXPECT_EQ(detect_mod31("sig.mod"), c.detected) << c.tag;
    ZODED *m = load_mod("sig.mod", 31);  // unlisted signatures still load, with 4 channels
    ASSERT_NE(m, nullptr) << c.tag << ": " << error_text;
    EXPECT_EQ(m->channel_count, c.channels) << c.tag;
    music_destroy(m);
  }
  EXPECT_EQ(detect_mod31("missing.mod"), -1);
}

TEST_F(ModTest, HeaderSamplesAndCellsFollowTheMODRules) {
  ModFile mod;
  // Fine-tunes 5, 9 and 0x1F map to tunings 8651, 7941 and 8280. Loops count words, so sample 3's
  // loop runs from byte 2 to byte 6.
  mod.samples = {
      {2, 0, 64, 1, 1},    // loop of 1 word: no loop
      {1, 5, 10, 0, 0},    // length of 1 word: empty
      {3, 9, 70, 1, 2},    // loop inside: 2..6 bytes
      {2, 0x1F, 0, 0, 4},  // fine-tune byte above 15 uses its low nibble; loop past the end
  };
  mod.song_length = 2;
  mod.restart = 1;
  mod.orders = {0, 1, 0, 3};  // order 3 lies beyond the song but still counts
  mod.cells = {mod_cell(0x13, 428, 0xC, 0x40), mod_cell(2, 0, 0xF, 0x06), 0, mod_cell(1, 856, 0, 0)};
  // Sample 2 counts as empty and takes no file bytes, so sample 3 reads 1 to 6 and sample 4 gets
  // the three 9s plus one missing byte.
  mod.sample_data = {0x00, 0x7F, 0x80, 0xFF, /* sample 2 */ 1, 2, 3, 4, 5, 6, /* sample 3 */ 9, 9, 9};
  write_file("rules.mod", mod.build().b);
  ZODED *m = load_mod("rules.mod", 31);
  ASSERT_NE(m, nullptr) << error_text;
  EXPECT_STREQ(m->name, "mod tune");
  // There are four patterns because the highest order is 3, though the song plays only two.
  EXPECT_EQ(m->pattern_count, 4);
  EXPECT_EQ(m->song_length, 2);
  EXPECT_EQ(m->restart_position, 1) << "a restart inside the song stays";
  EXPECT_EQ(m->sample_count, 31);
  EXPECT_EQ(m->instrument_count, 0);
  EXPECT_EQ(m->flags, 0);
  EXPECT_EQ(m->speed, 6);
  EXPECT_EQ(m->tempo, 125);
  EXPECT_EQ(m->global_volume, 64);
  // The channels pan left, right, right, left.
  EXPECT_EQ(m->channel_pan[0], 0);
  EXPECT_EQ(m->channel_pan[1], 255);
  EXPECT_EQ(m->channel_pan[2], 255);
  EXPECT_EQ(m->channel_pan[3], 0);

  const SAMPLE_INFO *si = m->sample_info;
  EXPECT_EQ(si[0].length, 4);
  EXPECT_EQ(si[0].loop, 0);
  EXPECT_EQ(m->samples[0].loop_start, 0u);
  EXPECT_EQ(m->samples[0].loop_end, 4u);
  // Each byte is flipped by 0x80: 0x00 becomes 0x80 and 0x7F becomes 0xFF.
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t *>(m->samples[0].data),
                                 static_cast<uint8_t *>(m->samples[0].data) + 4),
            (std::vector<uint8_t>{0x80, 0xFF, 0x00, 0x7F}));
  EXPECT_EQ(si[1].length, 0);
  EXPECT_EQ(m->samples[1].len, 0u);
  EXPECT_NE(m->samples[1].data, nullptr);
  EXPECT_EQ(si[1].tuning, 8651);
  EXPECT_EQ(si[2].tuning, 7941);
  EXPECT_EQ(si[2].loop, LOOP_ON);
  EXPECT_EQ(si[2].loop_start, 2);
  EXPECT_EQ(si[2].loop_end, 4) << "the MOD loader keeps the loop length here";
  EXPECT_EQ(m->samples[2].loop_end, 6u);
  EXPECT_EQ(static_cast<uint8_t *>(m->samples[2].data)[0], 0x81);
  EXPECT_EQ(si[3].tuning, 8280);
  EXPECT_EQ(m->samples[3].loop_end, 4u) << "a loop past the data is cut to the sample";
  EXPECT_EQ(static_cast<uint8_t *>(m->samples[3].data)[3], 0x80) << "missing data is silence";

  // Both sample nibbles rejoin as 0x13. Period 428 gives note 3579546 / 428 = 8363, and with no
  // volume column the volume stays 0.
  EXPECT_EQ(cell(m, 0, 0, 0).sample, 0x13);
  EXPECT_EQ(cell(m, 0, 0, 0).note, 8363);
  EXPECT_EQ(cell(m, 0, 0, 0).effect, 12);
  EXPECT_EQ(cell(m, 0, 0, 0).parameter, 0x40);
  EXPECT_EQ(cell(m, 0, 0, 0).volume, 0);
  EXPECT_EQ(cell(m, 0, 0, 1).note, 0);
  EXPECT_EQ(cell(m, 0, 0, 1).effect, 15);
  // 856 gives 3579546 / 856 = 4181.
  EXPECT_EQ(cell(m, 0, 0, 3).note, 3579546 / 856);
  EXPECT_EQ(m->patterns[3].rows, 64);
  play_silently(m, 300);
  music_destroy(m);

  for (int restart : {2, 3}) {  // at and beyond the song's end: no position to go on from
    mod.restart = restart;
    write_file("restart.mod", mod.build().b);
    m = load_mod("restart.mod", 31);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->restart_position, 0) << restart;
    music_destroy(m);
  }
}

TEST_F(ModTest, FifteenSampleFilesHaveFourChannelsAndPatternsAt600) {
  ModFile mod;
  mod.sample_slots = 15;
  mod.samples = {{2, 0, 64, 0, 0}};
  mod.cells = {mod_cell(1, 428, 0, 0)};
  mod.sample_data = {1, 2, 3, 4};
  const Bytes b = mod.build();
  // 600 header bytes, then one pattern of 64 rows × 4 channels × 4 bytes = 1024, then the 4 data
  // bytes.
  ASSERT_EQ(b.size(), 600u + 1024u + 4u);
  write_file("old.mod", b.b);
  EXPECT_EQ(detect_mod15("old.mod"), 1);
  ZODED *m = load_mod("old.mod", 15);
  ASSERT_NE(m, nullptr) << error_text;
  EXPECT_EQ(m->sample_count, 15);
  EXPECT_EQ(m->channel_count, 4);
  EXPECT_EQ(cell(m, 0, 0, 0).note, 8363);
  // This is 1 flipped by 0x80.
  EXPECT_EQ(static_cast<uint8_t *>(m->samples[0].data)[0], 0x81);
  music_destroy(m);

  mod.samples[0].finetune = 1;  // MOD15 files carry no fine-tune
  write_file("odd.mod", mod.build().b);
  EXPECT_EQ(detect_mod15("odd.mod"), 0);
  // A volume above 64 also fails detection.
  mod.samples[0] = {2, 0, 65, 0, 0};
  write_file("loud.mod", mod.build().b);
  EXPECT_EQ(detect_mod15("loud.mod"), 0);
  // A missing file gives 0 here, where detect_mod31 gave -1.
  EXPECT_EQ(detect_mod15("missing.mod"), 0);
}

TEST_F(ModTest, RefusesWrongSampleCountsAndCutPatternData) {
  // The count is refused before the file name is tried, so any.mod need not exist.
  EXPECT_EQ(load_mod("any.mod", 16), nullptr);
  EXPECT_STREQ(error_text, "MOD must be 15 or 31 instruments");
  EXPECT_EQ(load_mod("missing.mod", 31), nullptr);
  EXPECT_STREQ(error_text, "Unable to open missing.mod");

  ModFile mod;
  // Orders up to 5 mean six patterns are written and expected.
  mod.orders = {0, 5};
  mod.cut = 1;  // one byte of the sixth pattern missing
  write_file("cut.mod", mod.build().b);
  EXPECT_EQ(load_mod("cut.mod", 31), nullptr);
  EXPECT_STREQ(error_text, "MOD file is truncated");
}

}  // namespace

// The zibmod tool, run as a program: its command line (usage, help, options, exit codes),
// unreadable inputs, JSON that parsers accept, VXM conversion that reproduces itself and never
// damages an existing output, silent walks, and the two loader switches.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "tests/loaders/builders.h"

namespace {

struct Result {
  std::string out, err;
  int status;
};

std::string quote(const std::string &s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string slurp(FILE *f) {
  std::string text;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  return text;
}

// Runs a shell command line; its stdout, its stderr and its exit status.
Result shell(const std::string &command) {
  Result r{"", "", -1};
  FILE *p = popen((command + " 2>zibmod.err").c_str(), "r");
  if (!p) return r;
  r.out = slurp(p);
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const std::vector<uint8_t> err = read_file("zibmod.err");
  r.err.assign(err.begin(), err.end());
  return r;
}

const std::string kZibmod = ZIBMOD_PATH;

Result zibmod(const std::string &args) { return shell(kZibmod + " " + args); }

// Parses every line of text as JSON with Python's parser; the value of `key` in each line (as
// UTF-8 text, "None" when absent), or "NOT JSON" for a line that is not a JSON object.
std::vector<std::string> json_values(const std::string &text, const std::string &key) {
  write_file("lines.json", std::vector<uint8_t>(text.begin(), text.end()));
  const std::string script =
      "import json, sys\n"
      "for line in open('lines.json', encoding='utf-8').read().split('\\n')[:-1]:\n"
      "    try:\n"
      "        v = json.loads(line)\n"
      "        v = str(v.get(sys.argv[1])) if isinstance(v, dict) else 'NOT JSON'\n"
      "    except Exception:\n"
      "        v = 'NOT JSON'\n"
      "    sys.stdout.buffer.write(v.encode('utf-8') + b'\\0')\n";
  write_file("lines.py", std::vector<uint8_t>(script.begin(), script.end()));
  const std::string out = shell("python3 lines.py " + quote(key)).out;
  std::vector<std::string> values;
  for (size_t at = 0, zero; (zero = out.find('\0', at)) != std::string::npos; at = zero + 1)
    values.push_back(out.substr(at, zero - at));
  return values;
}

using Values = std::vector<std::string>;

// A prefix that runs a command without root's rights (where permissions are not bypassed), or
// null when there is no way to do that here.
const char *unprivileged() {
  if (geteuid() != 0) return "";
  static const bool can = std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null") == 0;
  return can ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : nullptr;
}

// A MOD of one pattern with a few notes and a looped sample; `jump` ends its last row with a
// position jump back to the start, so the song never ends. sample_words sets the sample's size.
Bytes tune_mod(bool jump, int sample_words = 8) {
  Bytes b;
  b.text("tune\x01name", 20);
  for (int i = 0; i < 31; i++)
    b.text("", 22).be16(i == 0 ? sample_words : 0).u8(0).u8(64).be16(i == 0 ? 2 : 0).be16(i == 0 ? 4 : 0);
  b.u8(2).u8(0).u8(0).u8(0).fill(126).raw("M.K.");
  for (int row = 0; row < 64; row++)
    for (int c = 0; c < 4; c++) {
      if (row % 8 == 0 && c == 0)
        b.be32(0x01000000u | (428u << 16) | 0x1000u);
      else if (jump && row == 63 && c == 1)
        b.be32(0x00000B00u);
      else
        b.be32(0);
    }
  for (int i = 0; i < 2 * sample_words; i++) b.u8(i * 16);
  return b;
}

// A 32-channel MOD of `patterns` empty patterns and no sample data: 8 KB of file per pattern,
// which the engine holds as 40 KB of notes. A VXM file packs those empty rows into a few bytes.
Bytes wide_empty_mod(int patterns) {
  Bytes b;
  b.text("wide", 20);
  for (int i = 0; i < 31; i++) b.text("", 22).be16(0).u8(0).u8(64).be16(0).be16(0);
  b.u8(patterns).u8(0);
  for (int i = 0; i < 128; i++) b.u8(i < patterns ? i : 0);
  b.raw("32CH");
  for (int i = 0; i < patterns * 64 * 32; i++) b.be32(0);
  return b;
}

// A 15-sample MOD (no signature) whose song is one row long: a note, then a pattern break.
Bytes mod15() {
  Bytes b;
  b.text("fifteen", 20);
  for (int i = 0; i < 15; i++)
    b.text("", 22).be16(i == 0 ? 8 : 0).u8(0).u8(64).be16(0).be16(i == 0 ? 1 : 0);
  b.u8(1).u8(0).u8(0).fill(127);
  for (int row = 0; row < 64; row++)
    for (int c = 0; c < 4; c++)
      b.be32(row != 0 ? 0 : c == 0 ? 0x01000000u | (428u << 16) : c == 1 ? 0x00000D00u : 0);
  for (int i = 0; i < 16; i++) b.u8(i * 16);
  return b;
}

// An S3M of one pattern. settings: the first channel settings (the rest disabled); a note is
// placed on channel 0 when `note` is set.
Bytes tiny_s3m(const std::vector<int> &settings, bool note) {
  Bytes b;
  b.text("s3m tune", 28).u8(0x1A).u8(16).le16(0);
  b.le16(2).le16(0).le16(1).le16(0).le16(0x1320).le16(2).raw("SCRM");
  b.u8(64).u8(6).u8(125).u8(0xB0).u8(0).u8(0).fill(10);
  for (int c = 0; c < 32; c++) b.u8(c < static_cast<int>(settings.size()) ? settings[c] : 255);
  b.u8(0).u8(255);
  const size_t para = b.size();
  b.le16(0).to(112);
  b.put16le(para, 112 / 16);
  Bytes rows;
  if (note) rows.u8(32).u8(0x45).u8(0);
  for (int r = 0; r < 64; r++) rows.u8(0);
  b.le16(static_cast<int>(rows.size() + 2)).append(rows);
  return b;
}

// Names in the folder that a conversion to `out` could have left behind.
std::vector<std::string> leftovers(const std::string &dir, const std::string &out) {
  std::vector<std::string> found;
  DIR *d = opendir(dir.c_str());
  for (dirent *e; d && (e = readdir(d));)
    if (std::string(e->d_name).rfind("." + out + ".", 0) == 0) found.push_back(e->d_name);
  if (d) closedir(d);
  return found;
}

class ZibmodTest : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    umask(022);
    write_file("tune.mod", tune_mod(false).b);
    write_file("junk.bin", Bytes().raw("nothing to see").b);
    mkdir("adir", 0755);
  }
};

TEST_F(ZibmodTest, CommandLineUsageHelpAndExitCodes) {
  write_file("--odd.mod", tune_mod(false).b);
  struct Case {
    const char *args;
    int status;
    const char *out;  // expected in stdout ("" : stdout must be empty)
    const char *err;  // expected in stderr ("" : stderr must be empty)
  };
  const Case cases[] = {
      {"", 2, "", "usage: zibmod COMMAND"},
      {"help", 0, "convert IN OUT", ""},
      {"--help", 0, "walk FILE", ""},
      {"help walk", 0, "usage: zibmod walk FILE [--rows] [--mod15] [--all-channels]", ""},
      {"walk --help", 0, "usage: zibmod walk FILE [--rows]", ""},
      {"convert tune.mod --help", 0, "usage: zibmod convert IN OUT", ""},
      {"help render-all", 2, "", "zibmod: help: no command 'render-all'"},
      {"help walk info", 2, "", "zibmod: help: takes one command name"},
      {"frob tune.mod", 2, "", "zibmod: unknown command 'frob'"},
      {"walk tune.mod --bogus", 2, "", "zibmod: walk: unknown option '--bogus'"},
      {"info --rows tune.mod", 2, "", "zibmod: info: unknown option '--rows'"},
      {"play -x tune.mod", 2, "", "zibmod: play: unknown option '-x'"},
      {"walk --rows=yes tune.mod", 2, "", "zibmod: walk: option '--rows' takes no value"},
      {"convert tune.mod", 2, "", "zibmod: convert: missing file name\nusage: zibmod convert IN OUT"},
      {"walk tune.mod tune.mod", 2, "", "zibmod: walk: too many file names"},
      {"info", 2, "", "zibmod: info: missing file name"},
      {"info -- --odd.mod", 0, "\"file\": \"--odd.mod\"", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = zibmod(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (*c.out)
      EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    else
      EXPECT_EQ(r.out, "");
    if (*c.err)
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    else
      EXPECT_EQ(r.err, "");
  }
  // Both ways of asking describe a command with the same text, which covers every option.
  for (const char *command : {"info", "convert", "walk", "play"}) {
    const Result help = zibmod(std::string("help ") + command);
    EXPECT_EQ(help.out, zibmod(std::string(command) + " --help").out);
    for (const char *option : {"--mod15", "--all-channels", "--help"})
      EXPECT_NE(help.out.find(option), std::string::npos) << command << " " << option;
  }
}

TEST_F(ZibmodTest, UnreadableFilesAreNamedAsSuchNotAsUnsupported) {
  write_file("locked.mod", tune_mod(false).b);
  chmod("locked.mod", 0);
  struct Case {
    const char *file;
    const char *error;
    bool needs_permissions;  // only fails for a user whom permissions bind
  };
  const Case cases[] = {
      {"missing.mod", "cannot open missing.mod: No such file or directory", false},
      {"adir", "cannot open adir: Is a directory", false},
      {"/dev/null", "cannot open /dev/null: not a regular file", false},
      {"locked.mod", "cannot open locked.mod: Permission denied", true},
      {"junk.bin", "Unsupported MOD type or unable to open file", false},
  };
  for (const Case &c : cases) {
    const char *prefix = c.needs_permissions ? unprivileged() : "";
    if (!prefix) {
      std::printf("(running as root without setpriv: %s not checked)\n", c.file);
      continue;
    }
    for (const std::string command : {"info", "walk", "convert", "play"}) {
      SCOPED_TRACE(command + " " + c.file);
      const std::string args = command + " " + c.file + (command == "convert" ? " out.vxm" : "");
      const Result r = shell(prefix + kZibmod + " " + args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err.rfind("zibmod: ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
      if (std::string(c.file) != "junk.bin") {
        EXPECT_EQ(r.err.find("Unsupported"), std::string::npos);
      }
      // info and walk also give the failure as their JSON record.
      if (command == "info" || command == "walk") {
        const Values errors = json_values(r.out, "error");
        ASSERT_EQ(errors.size(), 1u) << r.out;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << r.out;
      }
    }
  }
  EXPECT_EQ(leftovers(".", "out.vxm"), std::vector<std::string>{});
}

TEST_F(ZibmodTest, InfoPrintsOneJsonLinePerFileAndFailsOnBadOnes) {
  const Result r = zibmod("info tune.mod junk.bin");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "{\"file\": \"tune.mod\", \"type\": 2, \"type_name\": \"MOD (31 Samples)\", "
            "\"name\": \"tune\\u0001name\", \"channels\": 4, \"patterns\": 1, \"orders\": 2, "
            "\"samples\": 31, \"instruments\": 0, \"speed\": 6, \"tempo\": 125, "
            "\"global_volume\": 64, \"restart\": 0, \"flags\": 0}\n"
            "{\"file\": \"junk.bin\", \"error\": \"Unsupported MOD type or unable to open file\"}\n");
  EXPECT_EQ(r.err, "zibmod: junk.bin: Unsupported MOD type or unable to open file\n");
  EXPECT_EQ(zibmod("info tune.mod").status, 0);
}

TEST_F(ZibmodTest, FileNamesInJsonKeepValidUtf8AndEscapeTheRest) {
  struct Case {
    std::string name;     // bytes on disk
    std::string decoded;  // what a JSON parser reads back (UTF-8)
    bool verbatim;        // the name's bytes appear unescaped in the output
  };
  const Case cases[] = {
      {"m\xc3\xbcsik \xe9\x9f\xb3 \xf0\x9f\x8e\xb5.mod", "m\xc3\xbcsik \xe9\x9f\xb3 \xf0\x9f\x8e\xb5.mod", true},
      {"q\"uote\\back.mod", "q\"uote\\back.mod", false},
      {"tab\there\x7f.mod", "tab\there\x7f.mod", false},
      {"line\nbreak.mod", "line\nbreak.mod", false},
      {"c1\xc2\x85.mod", "c1\xc2\x85.mod", false},  // U+0085 is a control character too
      // Not UTF-8: a lone high byte, a cut sequence, an overlong '/', an encoded surrogate.
      {"bad\xff.mod", "bad\xc3\xbf.mod", false},
      {"cut\xe9\x9f.mod", "cut\xc3\xa9\xc2\x9f.mod", false},
      {"long\xc0\xaf.mod", "long\xc3\x80\xc2\xaf.mod", false},
      {"sur\xed\xa0\x80.mod", "sur\xc3\xad\xc2\xa0\xc2\x80.mod", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    write_file(c.name, tune_mod(false).b);
    for (const std::string command : {"info ", "walk --rows "}) {
      const Result r = zibmod(command + quote(c.name));
      EXPECT_EQ(r.status, 0) << r.err;
      const Values files = json_values(r.out, "file");
      ASSERT_FALSE(files.empty());
      EXPECT_EQ(std::count(files.begin(), files.end(), "NOT JSON"), 0) << r.out.substr(0, 200);
      EXPECT_EQ(files.back(), c.decoded);
      EXPECT_EQ(r.out.find(c.name) != std::string::npos, c.verbatim);
    }
    std::remove(c.name.c_str());
  }
}

TEST_F(ZibmodTest, ConvertingAVxmFileGivesBackTheSameBytes) {
  std::vector<std::string> inputs = {"tune.mod"};
  const std::string dir = corpus_dir();
  if (!dir.empty())
    for (const char *f : {"bb__bb2.s3m", "kball-data__music_l-dat_M1_XM.xm", "freedroid-data__starpaws.mod"})
      inputs.push_back(dir + "/" + f);
  for (const std::string &in : inputs) {
    SCOPED_TRACE(in);
    ASSERT_EQ(zibmod("convert --all-channels " + in + " first.vxm").status, 0);
    ASSERT_EQ(zibmod("convert first.vxm second.vxm").status, 0);
    const std::vector<uint8_t> first = read_file("first.vxm");
    EXPECT_GT(first.size(), 68u);
    EXPECT_EQ(first, read_file("second.vxm"));
    // The converted module is the loaded one: same counts and cells.
    ZODED *a = load_module(in.c_str());
    ZODED *b = load_module("first.vxm");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr) << error_text;
    EXPECT_EQ(a->channel_count, b->channel_count);
    EXPECT_EQ(a->pattern_count, b->pattern_count);
    EXPECT_EQ(a->sample_count, b->sample_count);
    EXPECT_EQ(a->song_length, b->song_length);
    for (int p = 0; p < a->pattern_count; p++)
      EXPECT_EQ(std::memcmp(a->patterns[p].notes, b->patterns[p].notes,
                            sizeof(NOTE_INFO) * a->patterns[p].rows * a->channel_count), 0);
    music_destroy(a);
    music_destroy(b);
  }
}

TEST_F(ZibmodTest, FailedConversionLeavesAnExistingOutputUntouched) {
  write_file("silent.s3m", tiny_s3m({}, false).b);  // every channel disabled: 0 channels
  write_file("big.mod", tune_mod(false, 4000).b);
  write_file("wide.mod", wide_empty_mod(30).b);
  ASSERT_EQ(zibmod("walk wide.mod").status, 0) << "the MOD itself loads";
  const std::vector<uint8_t> precious = {'k', 'e', 'e', 'p', 0, 1, 2};
  struct Case {
    std::string command;
    std::string error;
  };
  const std::vector<Case> cases = {
      {kZibmod + " convert junk.bin out.vxm", "zibmod: junk.bin: Unsupported MOD type"},
      {kZibmod + " convert missing.mod out.vxm", "zibmod: cannot open missing.mod"},
      {kZibmod + " convert --all-channels silent.s3m out.vxm",
       "zibmod: silent.s3m: cannot be stored as VXM: it has no channels"},
      // Its VXM file would be far smaller than the notes it holds: the loader would refuse it.
      {kZibmod + " convert wide.mod out.vxm",
       "zibmod: wide.mod: cannot be stored as VXM: the engine would refuse the file (Module needs "
       "more memory than its file size allows)"},
      // The file system refuses bytes half way: a size limit of a few hundred bytes.
      {"sh -c 'trap \"\" XFSZ; ulimit -f 1; exec " + kZibmod + " convert big.mod out.vxm'",
       "zibmod: cannot write out.vxm: File too large"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    write_file("out.vxm", precious);
    const Result r = shell(c.command);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(read_file("out.vxm"), precious);
    EXPECT_EQ(leftovers(".", "out.vxm"), std::vector<std::string>{});
  }

  // Folders that cannot take the file. Root writes into a read-only folder regardless, so that
  // case runs as an ordinary user.
  mkdir("ro", 0555);
  chmod("ro", 0555);
  EXPECT_NE(zibmod("convert tune.mod nodir/out.vxm").err.find(
                "zibmod: cannot write nodir/out.vxm: No such file or directory"),
            std::string::npos);
  EXPECT_NE(zibmod("convert tune.mod adir").err.find("zibmod: cannot write adir: Is a directory"),
            std::string::npos);
  if (const char *prefix = unprivileged()) {
    const Result r = shell(prefix + kZibmod + " convert tune.mod ro/out.vxm");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zibmod: cannot write ro/out.vxm: Permission denied\n");
    EXPECT_EQ(leftovers("ro", "out.vxm"), std::vector<std::string>{});
  }

  // A successful conversion replaces the file and keeps its mode; a new file gets the umask's.
  chmod("out.vxm", 0640);
  ASSERT_EQ(zibmod("convert tune.mod out.vxm").status, 0);
  EXPECT_NE(read_file("out.vxm"), precious);
  struct stat st;
  ASSERT_EQ(stat("out.vxm", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::remove("new.vxm");  // left by an earlier run of this test
  ASSERT_EQ(zibmod("convert tune.mod new.vxm").status, 0);
  ASSERT_EQ(stat("new.vxm", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(read_file("new.vxm"), read_file("out.vxm"));
}

TEST_F(ZibmodTest, WalkReportsDurationRowsAndHowTheSongEnds) {
  write_file("loop.mod", tune_mod(true).b);
  // Two passes over a 64-row pattern at speed 6, 125 BPM: 768 ticks of 23863 units.
  EXPECT_EQ(zibmod("walk tune.mod").out,
            "{\"file\": \"tune.mod\", \"duration_seconds\": 15.360, \"ticks\": 768, \"rows\": 128, "
            "\"end\": \"song_end\"}\n");
  const Result r = zibmod("walk loop.mod --rows");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Every line is JSON: the rows read, then the summary.
  Values rows, positions(64, "0"), ends(64, "None");
  for (int row = 0; row < 64; row++) rows.push_back(std::to_string(row));
  rows.push_back("None");
  positions.push_back("None");
  ends.push_back("loop");
  EXPECT_EQ(json_values(r.out, "row"), rows);
  EXPECT_EQ(json_values(r.out, "position"), positions);
  EXPECT_EQ(json_values(r.out, "end"), ends);
  EXPECT_NE(r.out.find("\"rows\": 64, \"end\": \"loop\""), std::string::npos);
}

TEST_F(ZibmodTest, LoaderSwitchesReachEveryCommand) {
  write_file("fifteen.mod", mod15().b);
  // Channel settings 0, 8 and 1 enabled; only channel 0 holds a note.
  write_file("sparse.s3m", tiny_s3m({0, 8, 1}, true).b);

  // Without --mod15 the signature-less file is not a module, with it every command takes it.
  for (const std::string command : {"info", "walk", "convert", "play"}) {
    SCOPED_TRACE(command);
    const std::string out = command == "convert" ? " f.vxm" : "";
    const Result off = zibmod(command + " fifteen.mod" + out);
    EXPECT_EQ(off.status, 1);
    EXPECT_NE(off.err.find("fifteen.mod: Unsupported MOD type"), std::string::npos) << off.err;
    // Allegro's sound driver, a module it unloads at exit, keeps a few bytes from install_sound
    // that no suppression can name; play's leak check is left out for that reason.
    const Result on = shell((command == "play" ? "ASAN_OPTIONS=detect_leaks=0 " : "") + kZibmod + " " +
                            command + " --mod15 fifteen.mod" + out);
    if (command == "play" && on.err.find("zibmod: no sound") != std::string::npos) {
      std::printf("(no sound device: play --mod15 loaded the file but could not be heard)\n");
      continue;
    }
    EXPECT_EQ(on.status, 0) << on.err;
    if (command == "play") {
      EXPECT_NE(on.out.find("position   0  row   0"), std::string::npos) << on.out;
    }
  }
  EXPECT_EQ(json_values(zibmod("info --mod15 fifteen.mod").out, "type_name"), Values{"MOD (15 Samples)"});
  EXPECT_EQ(json_values(zibmod("info --mod15 fifteen.mod").out, "samples"), Values{"15"});
  EXPECT_EQ(json_values(zibmod("walk --mod15 fifteen.mod").out, "rows"), Values{"1"});
  EXPECT_EQ(json_values(zibmod("info f.vxm").out, "samples"), Values{"15"});

  // An S3M gets only its used channels unless --all-channels asks for every enabled one.
  EXPECT_EQ(json_values(zibmod("info sparse.s3m").out, "channels"), Values{"1"});
  EXPECT_EQ(json_values(zibmod("info --all-channels sparse.s3m").out, "channels"), Values{"3"});
  ASSERT_EQ(zibmod("convert sparse.s3m used.vxm").status, 0);
  ASSERT_EQ(zibmod("convert --all-channels sparse.s3m all.vxm").status, 0);
  EXPECT_EQ(json_values(zibmod("info used.vxm all.vxm").out, "channels"), (Values{"1", "3"}));
  EXPECT_EQ(json_values(zibmod("walk --all-channels sparse.s3m").out, "end"), Values{"song_end"});
}

}  // namespace

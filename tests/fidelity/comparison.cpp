/* comparison.cpp - per-file verdicts, the reasons table and the report. */
#include "comparison.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

std::vector<std::string> split_tabs(const std::string &line) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) out.push_back(field);
  return out;
}

constexpr const char *kKinds[] = {"duration", "rows", "ticks"};

bool disagrees(const FileResult &r, const std::string &kind) {
  if (kind == "duration") return !r.duration_agrees;
  if (kind == "rows") return !r.rows_agree;
  return !r.ticks_agree;
}

std::string tick_share(const FileResult &r) {
  if (!r.ticks_compared) return "-";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f %% of %ld", 100.0 * r.ticks.share(), r.ticks.counted);
  return buf;
}

std::string fmt_seconds(double s) {
  if (s < 0) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", s);
  return buf;
}

std::string fmt_percent(double p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", p);
  return buf;
}

std::string percent(int part, int whole) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d of %d (%.1f %%)", part, whole,
                whole ? 100.0 * part / whole : 0.0);
  return buf;
}

// Table cells may not hold a bare '|'.
std::string cell(std::string s) {
  for (size_t at = 0; (at = s.find('|', at)) != std::string::npos; at += 2) s.replace(at, 1, "\\|");
  return s;
}

}  // namespace

std::vector<CorpusFile> corpus_files(const std::string &modules_dir) {
  std::vector<CorpusFile> files;
  std::ifstream in(modules_dir + "/MANIFEST.tsv");
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> f = split_tabs(line);
    if (f.size() < 2) continue;
    if (f[1] == "mod31" || f[1] == "mod15" || f[1] == "s3m" || f[1] == "xm")
      files.push_back({f[0], f[1]});
  }
  return files;
}

bool durations_agree(double ours, double reference) {
  if (ours < 0 || reference <= 0) return false;
  return std::fabs(ours - reference) <= kDurationTolerance * reference;
}

std::string row_difference(const std::vector<RowStep> &ours, const std::vector<RowStep> &ref) {
  const size_t common = ours.size() < ref.size() ? ours.size() : ref.size();
  char buf[160];
  for (size_t i = 0; i < common; i++) {
    if (ours[i] != ref[i]) {
      std::snprintf(buf, sizeof buf, "row %zu: ours %d/%d, libxmp %d/%d", i, ours[i].position,
                    ours[i].row, ref[i].position, ref[i].row);
      return buf;
    }
  }
  if (ours.size() == ref.size()) return "";
  if (ours.size() < ref.size())
    std::snprintf(buf, sizeof buf, "ours stops after %zu rows, libxmp goes on at %d/%d",
                  ours.size(), ref[common].position, ref[common].row);
  else
    std::snprintf(buf, sizeof buf, "libxmp stops after %zu rows, ours goes on at %d/%d",
                  ref.size(), ours[common].position, ours[common].row);
  return buf;
}

size_t common_rows(const std::vector<RowStep> &ours, const std::vector<RowStep> &ref) {
  size_t n = 0;
  while (n < ours.size() && n < ref.size() && ours[n] == ref[n]) n++;
  return n;
}

FileResult compare_file(const std::string &modules_dir, const CorpusFile &entry,
                        const std::string &zibmod) {
  FileResult r;
  r.entry = entry;
  const std::string path = modules_dir + "/" + entry.file;
  r.reference_seconds = reference_duration(path);
  r.reference_rows_ok = reference_rows(path, &r.reference_rows);
  r.ours = our_walk(zibmod, path);
  r.duration_agrees = r.ours.ok && durations_agree(r.ours.seconds, r.reference_seconds);
  if (!r.ours.ok) {
    r.row_difference = "our walk failed: " + r.ours.error;
  } else if (!r.reference_rows_ok) {
    r.row_difference = "libxmp refused the file";
  } else {
    r.row_difference = row_difference(r.ours.rows, r.reference_rows);
    r.rows_agree = r.row_difference.empty();
  }
  if (r.ours.ok && r.reference_rows_ok) {
    const size_t rows = common_rows(r.ours.rows, r.reference_rows);
    const bool mod = entry.format.compare(0, 3, "mod") == 0;
    const TickTrace ours = our_tick_trace(path, rows);
    const TickTrace ref = reference_tick_trace(path, rows, mod);
    if (!ours.ok) {
      r.ticks_error = "our trace failed: " + ours.error;
    } else if (!ref.ok) {
      r.ticks_error = ref.error;
    } else if (ours.channels != ref.channels) {
      r.ticks_error = "channel counts differ: ours " + std::to_string(ours.channels) +
                      ", libxmp " + std::to_string(ref.channels);
    } else {
      // libxmp plays MOD periods at the PAL clock, our design at the NTSC one: a constant
      // 15.9 cents that says nothing about the notes, taken out here.
      r.ticks = compare_traces(ours, ref, mod ? kNtscClock / kPalClock : 1.0);
      r.ticks_compared = true;
      r.ticks_agree = r.ticks.share() >= kTicksAgree;
    }
  } else {
    r.ticks_error = "no rows to compare";
  }
  return r;
}

std::vector<Reason> load_reasons(const std::string &path, std::vector<std::string> *problems) {
  std::vector<Reason> reasons;
  std::ifstream in(path);
  if (!in) {
    problems->push_back("cannot read " + path);
    return reasons;
  }
  std::string line;
  for (int n = 1; std::getline(in, line); n++) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = split_tabs(line);
    if (f.size() != 3 || f[0].empty() || f[2].empty() ||
        (f[1] != "duration" && f[1] != "rows" && f[1] != "ticks")) {
      problems->push_back(path + ":" + std::to_string(n) +
                          ": want file<TAB>duration|rows|ticks<TAB>reason");
      continue;
    }
    reasons.push_back({f[0], f[1], f[2], n});
  }
  return reasons;
}

std::vector<std::string> check_reasons(const std::vector<FileResult> &results,
                                       const std::vector<Reason> &reasons) {
  std::vector<std::string> problems;
  std::map<std::string, const FileResult *> by_file;
  for (const FileResult &r : results) by_file[r.entry.file] = &r;
  std::set<std::pair<std::string, std::string>> explained;
  for (const Reason &reason : reasons) {
    const std::string where = "reasons line " + std::to_string(reason.line) + " (" +
                              reason.file + ", " + reason.kind + ")";
    if (!explained.insert({reason.file, reason.kind}).second) {
      problems.push_back(where + ": duplicate");
      continue;
    }
    auto it = by_file.find(reason.file);
    if (it == by_file.end())
      problems.push_back(where + ": no such file in the corpus");
    else if (!disagrees(*it->second, reason.kind))
      problems.push_back(where + ": stale, the file now agrees");
  }
  for (const FileResult &r : results) {
    for (const char *kind : kKinds) {
      if (disagrees(r, kind) && !explained.count({r.entry.file, kind})) {
        const std::string k = kind;
        std::string detail =
            k == "duration" ? "ours " + fmt_seconds(r.ours.seconds) + " s, libopenmpt " +
                                  fmt_seconds(r.reference_seconds) + " s"
            : k == "rows"   ? r.row_difference
            : r.ticks_compared ? tick_share(r) + " agree; first: " + r.ticks.example
                               : r.ticks_error;
        problems.push_back(r.entry.file + ": " + kind + " disagrees without a reason (" +
                           detail + ")");
      }
    }
  }
  return problems;
}

int files_at_goal(const std::vector<FileResult> &results) {
  int n = 0;
  for (const FileResult &r : results) n += r.ticks_compared && r.ticks.share() >= kTicksGoal;
  return n;
}

std::string render_report(const std::vector<FileResult> &results,
                          const std::vector<Reason> &reasons) {
  std::map<std::pair<std::string, std::string>, std::string> why;
  for (const Reason &r : reasons) why[{r.file, r.kind}] = r.text;
  int dur_ok = 0, rows_ok = 0, ticks_ok = 0;
  long counted = 0, agreeing = 0;
  for (const FileResult &r : results) {
    dur_ok += r.duration_agrees;
    rows_ok += r.rows_agree;
    ticks_ok += r.ticks_agree;
    counted += r.ticks.counted;
    agreeing += r.ticks.agreeing;
  }
  const int n = static_cast<int>(results.size());

  std::ostringstream out;
  out << "# Playback fidelity against independent players\n\n"
      << "Generated by tests/fidelity (do not edit by hand). Regenerate with\n\n"
      << "    cmake --build BUILD --target fidelity-doc\n\n"
      << "For every MOD, S3M and XM file of the shared module corpus, our loaders and player\n"
      << "(through `zibmod walk --rows`) are compared with two independent players:\n\n"
      << "- duration: our walk's length against libopenmpt's first subsong, within "
      << static_cast<int>(kDurationTolerance * 100) << " %;\n"
      << "- rows: the (position, row) sequence our player reads against the one libxmp plays, "
         "up to the song's end or its first revisit. S3M positions count only real order "
         "entries, as our loader keeps them;\n"
      << "- ticks: on the rows both agree on, every tick and channel of our player (the real "
         "loaders and player, ticked by hand, through a recording voice layer) against libxmp's "
         "frame information. A channel sounds when a note is on at a volume above 0 (0..64, "
         "after envelopes, fade-out and global volume); two channel-ticks agree when both are "
         "silent, when the sounding one is within one step of silence, or when both sound with "
         "pitches within "
      << static_cast<int>(kPitchCents) << " cents and volumes within one step. Only "
         "channel-ticks on which at least one player sounds are counted. A file agrees at "
      << static_cast<int>(kTicksAgree * 100) << " %.\n\n"
      << "libxmp's channel period is an Amiga period times 4096; it plays it at 8363 x 428 / "
         "period Hz, and MOD files at the PAL clock, 3546895 / period Hz (both proven on built "
         "modules by measuring the pitch of libxmp's output). Our design turns MOD periods "
         "into frequencies with the NTSC clock, 3579546 / period, so every MOD note of ours is "
         "15.9 cents higher than libxmp's; the comparison takes that constant out.\n\n"
      << "Every disagreement has a reason in tests/fidelity/reasons.tsv.\n\n"
      << "Agreement on duration: " << percent(dur_ok, n) << ".  \n"
      << "Agreement on rows: " << percent(rows_ok, n) << ".  \n"
      << "Agreement on ticks (at least " << static_cast<int>(kTicksAgree * 100)
      << " % of a file's channel-ticks): " << percent(ticks_ok, n) << ".  \n"
      << "Files with at least " << static_cast<int>(kTicksGoal * 100)
      << " % of their channel-ticks agreeing: " << percent(files_at_goal(results), n) << ".  \n"
      << "Channel-ticks agreeing over the whole corpus: "
      << fmt_percent(counted ? 100.0 * agreeing / counted : 0.0) << " % of " << counted
      << ".\n\n"
      << "| File | Format | Ours (s) | libopenmpt (s) | Duration | Rows (ours / libxmp) | Row "
         "sequence | Channel-ticks agreeing |\n"
      << "|---|---|---:|---:|---|---|---|---:|\n";
  for (const FileResult &r : results) {
    out << "| " << cell(r.entry.file) << " | " << r.entry.format << " | "
        << fmt_seconds(r.ours.ok ? r.ours.seconds : -1) << " | "
        << fmt_seconds(r.reference_seconds) << " | " << (r.duration_agrees ? "agrees" : "differs")
        << " | " << r.ours.rows.size() << " / " << r.reference_rows.size() << " | "
        << (r.rows_agree ? "agrees" : "differs: " + cell(r.row_difference)) << " | "
        << (r.ticks_compared ? tick_share(r) : cell(r.ticks_error)) << " |\n";
  }
  out << "\n## Why the others differ\n\n| File | What | Reason |\n|---|---|---|\n";
  for (const FileResult &r : results)
    for (const char *kind : kKinds)
      if (disagrees(r, kind)) {
        auto it = why.find({r.entry.file, kind});
        out << "| " << cell(r.entry.file) << " | " << kind << " | "
            << cell(it == why.end() ? "(no reason recorded)" : it->second) << " |\n";
      }
  out << "\n## First tick disagreement of every file below "
      << static_cast<int>(kTicksAgree * 100) << " %\n\n"
      << "| File | Agreeing | Differ in sound / pitch / volume / row length | First |\n"
      << "|---|---:|---|---|\n";
  for (const FileResult &r : results)
    if (r.ticks_compared && !r.ticks_agree)
      out << "| " << cell(r.entry.file) << " | " << tick_share(r) << " | " << r.ticks.sound
          << " / " << r.ticks.pitch << " / " << r.ticks.volume << " / " << r.ticks.length
          << " | " << cell(r.ticks.example) << " |\n";
  return out.str();
}

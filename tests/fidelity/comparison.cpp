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

bool disagrees(const FileResult &r, const std::string &kind) {
  return kind == "duration" ? !r.duration_agrees : !r.rows_agree;
}

std::string fmt_seconds(double s) {
  if (s < 0) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", s);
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
        (f[1] != "duration" && f[1] != "rows")) {
      problems->push_back(path + ":" + std::to_string(n) +
                          ": want file<TAB>duration|rows<TAB>reason");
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
    for (const char *kind : {"duration", "rows"}) {
      if (disagrees(r, kind) && !explained.count({r.entry.file, kind})) {
        std::string detail = std::string(kind) == "duration"
                                 ? "ours " + fmt_seconds(r.ours.seconds) + " s, libopenmpt " +
                                       fmt_seconds(r.reference_seconds) + " s"
                                 : r.row_difference;
        problems.push_back(r.entry.file + ": " + kind + " disagrees without a reason (" +
                           detail + ")");
      }
    }
  }
  return problems;
}

std::string render_report(const std::vector<FileResult> &results,
                          const std::vector<Reason> &reasons) {
  std::map<std::pair<std::string, std::string>, std::string> why;
  for (const Reason &r : reasons) why[{r.file, r.kind}] = r.text;
  int dur_ok = 0, rows_ok = 0;
  for (const FileResult &r : results) {
    dur_ok += r.duration_agrees;
    rows_ok += r.rows_agree;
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
         "entries, as our loader keeps them.\n\n"
      << "Every disagreement has a reason in tests/fidelity/reasons.tsv.\n\n"
      << "Agreement on duration: " << percent(dur_ok, n) << ".  \n"
      << "Agreement on rows: " << percent(rows_ok, n) << ".\n\n"
      << "| File | Format | Ours (s) | libopenmpt (s) | Duration | Rows (ours / libxmp) | Row "
         "sequence |\n"
      << "|---|---|---:|---:|---|---|---|\n";
  for (const FileResult &r : results) {
    out << "| " << cell(r.entry.file) << " | " << r.entry.format << " | "
        << fmt_seconds(r.ours.ok ? r.ours.seconds : -1) << " | "
        << fmt_seconds(r.reference_seconds) << " | " << (r.duration_agrees ? "agrees" : "differs")
        << " | " << r.ours.rows.size() << " / " << r.reference_rows.size() << " | "
        << (r.rows_agree ? "agrees" : "differs: " + cell(r.row_difference)) << " |\n";
  }
  out << "\n## Why the others differ\n\n| File | What | Reason |\n|---|---|---|\n";
  for (const FileResult &r : results)
    for (const char *kind : {"duration", "rows"})
      if (disagrees(r, kind)) {
        auto it = why.find({r.entry.file, kind});
        out << "| " << cell(r.entry.file) << " | " << kind << " | "
            << cell(it == why.end() ? "(no reason recorded)" : it->second) << " |\n";
      }
  return out.str();
}

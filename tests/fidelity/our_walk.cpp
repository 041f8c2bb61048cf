/* our_walk.cpp - runs the zibmod tool and reads its walk report. */
#include "our_walk.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// The value after "key": in a one-line JSON object; empty when the key is absent.
std::string json_field(const std::string &line, const std::string &key) {
  // Searching for the key with its quotes keeps a short key from matching inside a longer one:
  // "\"row\"" is not found in "\"rows\"". Only the first match in the line is used.
  const std::string quoted = "\"" + key + "\"";
  size_t at = line.find(quoted);
  if (at == std::string::npos) return "";
  at = line.find(':', at + quoted.size());
  if (at == std::string::npos) return "";
  at++;
  while (at < line.size() && line[at] == ' ') at++;
  // A quoted value is returned without its quotes, up to the next quote character.
  if (at < line.size() && line[at] == '"') {
    size_t close = line.find('"', at + 1);
    return close == std::string::npos ? "" : line.substr(at + 1, close - at - 1);
  }
  // An unquoted value runs to the next comma or closing brace: in {"position": 3, "row": 5} the
  // key "row" gives "5".
  size_t stop = line.find_first_of(",}", at);
  return line.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
}

std::string shell_quote(const std::string &s) {
  std::string out = "'";
  // Each single quote becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s' and
  // the shell passes the text unchanged.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

OurWalk parse_walk_output(const std::string &text) {
  OurWalk w;
  std::istringstream in(text);
  std::string line;
  bool summary = false;
  while (std::getline(in, line)) {
    // Only lines opening with '{' are report lines; anything else the tool prints is skipped.
    if (line.empty() || line[0] != '{') continue;
    const std::string dur = json_field(line, "duration_seconds");
    // The summary is the one line carrying duration_seconds; if several appear, the last one's
    // fields win.
    if (dur.empty()) {  // a row line: {"position": P, "row": R}
      const std::string pos = json_field(line, "position"), row = json_field(line, "row");
      if (!pos.empty() && !row.empty())
        w.rows.push_back({std::atoi(pos.c_str()), std::atoi(row.c_str())});
      continue;
    }
    w.seconds = std::strtod(dur.c_str(), nullptr);
    w.ticks = std::strtol(json_field(line, "ticks").c_str(), nullptr, 10);
    w.end = json_field(line, "end");
    summary = true;
  }
  w.ok = summary;
  if (!summary) w.error = "no summary line";
  return w;
}

OurWalk our_walk(const std::string &zibmod, const std::string &path) {
  // stderr is merged into the pipe so that a failure message ends up in text.
  const std::string cmd = shell_quote(zibmod) + " walk " + shell_quote(path) + " --rows 2>&1";
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) {
    OurWalk w;
    w.error = "cannot run " + zibmod;
    return w;
  }
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  const int status = pclose(p);
  OurWalk w = parse_walk_output(text);
  // A non-zero status overrides any parsed summary. A tool killed by a signal reports exit -1, and
  // its first output line is cut to 120 characters.
  if (status != 0) {
    // A failed load or a sanitizer report: keep the tool's own words for the table.
    w.ok = false;
    std::string first = text.substr(0, text.find('\n'));
    if (first.size() > 120) first.resize(120);
    w.error = "zibmod exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
              (first.empty() ? "" : ": " + first);
  }
  return w;
}

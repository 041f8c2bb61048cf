// JSON string literals for names that come from files and file systems: valid UTF-8 passes
// through, everything a parser would choke on is escaped.
#include <cstdio>
#include <cstring>

#include "tools/zibmod/zibmod.h"

namespace {

// Length of the well-formed UTF-8 sequence at s (n bytes there), or 0 if it is not one: stray
// continuation bytes, overlong forms, surrogates and code points above U+10FFFF are refused.
size_t utf8_sequence(const unsigned char *s, size_t n) {
  const unsigned char c = s[0];
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (len > n || s[1] < lo || s[1] > hi) return 0;
  for (size_t i = 2; i < len; i++)
    if (s[i] < 0x80 || s[i] > 0xBF) return 0;
  return len;
}

}  // namespace

std::string json_string(const char *s, size_t n) {
  const unsigned char *u = reinterpret_cast<const unsigned char *>(s);
  size_t end = 0;
  while (end < n && u[end] != 0) end++;
  std::string out = "\"";
  for (size_t i = 0; i < end;) {
    const unsigned char c = u[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      i++;
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      i++;
    } else if (c == 0xC2 && utf8_sequence(u + i, end - i) == 2 && u[i + 1] < 0xA0) {
      char esc[8];  // U+0080 to U+009F: the second set of control characters
      std::snprintf(esc, sizeof esc, "\\u%04x", u[i + 1]);
      out += esc;
      i += 2;
    } else if (const size_t len = c >= 0x80 ? utf8_sequence(u + i, end - i) : 0) {
      out.append(s + i, len);
      i += len;
    } else {  // a control character or a byte that starts no valid sequence
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
      i++;
    }
  }
  return out + "\"";
}

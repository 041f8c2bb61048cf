// The key name table, written out independently of the code, with its odd entries.
#include "widget_env.h"

#include <map>
#include <string>

namespace {

// Returns every named code with its expected text; any code the map lacks is expected to read
// "(none)".
std::map<int, std::string> ExpectedNames() {
  // Codes 71 and 74 share the name "/", and gaps such as 61 and 86 have no entry, so the scan
  // below expects "(none)" for them.
  std::map<int, std::string> names = {
      {-5, "Mouse wheel down"}, {-4, "Mouse wheel up"}, {-3, "Mouse 2"}, {-2, "Mouse 1"},
      {42, "5 (keypad)"},       {59, "Escape"},          {60, "~"},       {62, "="},
      {63, "Back Space"},       {64, "Tab"},             {65, "{"},       {66, "}"},
      {67, "Enter"},            {68, ":"},               {69, "\""},      {70, "\\"},
      {71, "/"},                {72, "Comma"},           {73, "Stop"},    {74, "/"},
      {75, "Space"},            {76, "Insert"},          {77, "Del"},     {78, "Home"},
      {79, "End"},              {80, "Page Up"},         {81, "Page Down"}, {82, "Left Cursor"},
      {83, "Right Cursor"},     {84, "Up Cursor"},       {85, "Down Cursor"}, {87, "*"},
      {88, "-"},                {89, "+"},               {92, "Print Screen"}, {93, "Pause"},
      {115, "Left Shift"},      {116, "Right Shift"},    {117, "Left Control"}, {118, "Right Control"},
      {119, "Alt"},             {120, "Alt Gr"},         {121, "Left Win"}, {122, "Right Win"},
      {123, "Menu"},            {124, "Scroll Lock"},    {125, "Num Lock"}, {126, "Caps Lock"},
  };
  // Codes 1 to 26 get one capital each: 1 gives "A", 26 gives "Z".
  for (int k = 1; k <= 26; k++) names[k] = std::string(1, static_cast<char>('A' + k - 1));
  // Must follow the letter loop, which would otherwise leave "M" at code 13.
  names[13] = "m";  // KEY_M is shown in lower case
  for (int k = 27; k <= 36; k++) names[k] = std::string(1, static_cast<char>('0' + k - 27));
  // Codes 47 to 58 map to "F1" to "F12": 47 - 46 = 1.
  for (int k = 47; k <= 58; k++) names[k] = "F" + std::to_string(k - 46);
  return names;
}

TEST(KeyName, WholeTableMatchesAndEveryOtherCodeIsNone) {
  const auto names = ExpectedNames();
  // Scans well past both ends of the table, so out-of-range codes are held to "(none)" as well.
  for (int code = -300; code <= 600; code++) {
    const auto it = names.find(code);
    const std::string expected = it == names.end() ? "(none)" : it->second;
    // Checked first and fatally, since building a std::string from a null pointer in the next line
    // is undefined.
    ASSERT_NE(nullptr, VX_KeyName(code)) << code;
    EXPECT_EQ(expected, VX_KeyName(code)) << "code " << code;
  }
}

TEST(KeyName, OddEntries) {
  EXPECT_STREQ("m", VX_KeyName(KEY_M));
  EXPECT_STREQ("(none)", VX_KeyName(KEY_MINUS));
  EXPECT_STREQ("(none)", VX_KeyName(500));
  EXPECT_STREQ("(none)", VX_KeyName(KEY_NONE));
  EXPECT_STREQ("(none)", VX_KeyName(KEY_ENTER_PAD));
  EXPECT_STREQ("Enter", VX_KeyName(KEY_ENTER));
}

}  // namespace

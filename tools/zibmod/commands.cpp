// The command table of zibmod: one row per command, from which main.cpp builds the usage text,
// `zibmod help NAME`, `NAME --help` and the option check. A new command is one more row here
// and its run function in a file of its own.
#include "tools/zibmod/zibmod.h"

namespace {

// Every command that loads a module takes the two loader switches.
constexpr Option kMod15 = {"--mod15", nullptr,
                           "also try 15-sample MOD, a format without a signature (after every other)"};
// Both loader switches have a null value name, so parse in main.cpp takes them bare and refuses a
// form such as "--mod15=1" with "takes no value".
constexpr Option kAllChannels = {"--all-channels", nullptr,
                                 "give an S3M every enabled channel, not only those that carry data"};

// Each options array ends in an all-null row, because find_option, synopsis and print_help in
// main.cpp walk a command's options until they reach a null name; without that row they would run
// past the array. The row order is the order shown in synopsis and help.
const Option kInfoOptions[] = {kMod15, kAllChannels, {nullptr, nullptr, nullptr}};
const Option kConvertOptions[] = {kMod15, kAllChannels, {nullptr, nullptr, nullptr}};
const Option kWalkOptions[] = {
    {"--rows", nullptr, "before the summary, one line {\"position\": P, \"row\": R} per row read"},
    kMod15,
    kAllChannels,
    {nullptr, nullptr, nullptr}};
const Option kPlayOptions[] = {
    {"--loop", nullptr, "start again at the song's end instead of stopping"},
    kMod15,
    kAllChannels,
    {nullptr, nullptr, nullptr}};
// The value name "S" makes parse take the value from "--seconds=S" or from the next argument. It
// also makes the synopsis read "[--seconds S]". cmd_render checks the number itself.
const Option kRenderOptions[] = {
    {"--seconds", "S", "render exactly S seconds, looping the song as needed"},
    {"--quiet", nullptr, "no progress bar"},
    kMod15,
    kAllChannels,
    {nullptr, nullptr, nullptr}};

}  // namespace

// Each row holds the name, the operand text for usage and synopsis, the one-line summary for the
// usage list, the help text, the options, the lowest and highest operand counts (-1 means no
// limit) and the run function. For example, info with no file fails parse with "missing file
// name", and convert given three names fails with "too many file names". find_command takes the
// first row whose name matches exactly.
const Command kCommands[] = {
    {"info", "FILE...", "describe modules, one JSON line each",
     "Prints one JSON line per FILE: its format, name and the counts of a full load, or\n"
     "{\"file\": ..., \"error\": ...} when it cannot be read or loaded. Exits 1 if any FILE failed.",
     kInfoOptions, 1, -1, cmd_info},
    {"convert", "IN OUT", "write IN (any supported format) as VXM",
     "Loads IN and writes it to OUT in the engine's own VXM format. The file is written beside\n"
     "OUT under a temporary name and renamed over OUT only once it is complete, so a failed\n"
     "conversion leaves an existing OUT as it was. A module that VXM cannot hold is refused\n"
     "before anything is written.",
     kConvertOptions, 2, 2, cmd_convert},
    {"walk", "FILE", "play once silently, print duration and rows",
     "Plays FILE once through the real player with silent voices, as fast as it can, and prints\n"
     "one JSON line: its duration, ticks, rows and how it ended (\"song_end\", \"loop\" when a row\n"
     "would repeat forever, or \"tick_cap\"). Every line it prints is JSON.",
     kWalkOptions, 1, 1, cmd_walk},
    {"play", "FILE", "play through the sound card",
     "Plays FILE through Allegro's sound, showing the position, row and time on one line, until\n"
     "the song ends or Ctrl-C.",
     kPlayOptions, 1, 1, cmd_play},
    {"render", "FILE OUT.wav", "mix into a WAV file, no sound card needed",
     "Plays FILE through the real player and the engine's software mixer and writes the sound as a\n"
     "16-bit stereo 44,100 Hz WAV file. Without --seconds the song plays once and the file ends\n"
     "where walk says the song ends or first loops back; with --seconds S the song loops and the\n"
     "file holds exactly S seconds. OUT is written under a temporary name beside it and renamed\n"
     "only when complete. A progress bar shows on stderr when a render takes over a second.",
     kRenderOptions, 2, 2, cmd_render},
};

// The count comes from the array's size, so a new row needs no other change for main.cpp's loops
// to see it.
const int kCommandCount = static_cast<int>(sizeof kCommands / sizeof kCommands[0]);

// zibmod: the engine's module files from the command line. Usage, help and option checking all
// come from the command table (commands.cpp), so a command is described in one place only.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/zibmod/zibmod.h"

namespace {

// The name is compared whole, so parse must first cut any "=value" from an argument like
// "--seconds=5".
const Option *find_option(const Command *c, const std::string &name) {
  for (const Option *o = c->options; o->name; o++)
    if (name == o->name) return o;
  return nullptr;
}

// For render this gives "zibmod render FILE OUT.wav [--seconds S] [--quiet] [--mod15]
// [--all-channels]".
std::string synopsis(const Command *c) {
  std::string s = std::string("zibmod ") + c->name + " " + c->operands;
  for (const Option *o = c->options; o->name; o++)
    s += std::string(" [") + o->name + (o->value_name ? std::string(" ") + o->value_name : "") + "]";
  return s;
}

void print_usage(FILE *out) {
  std::fputs("usage: zibmod COMMAND [ARGUMENTS] [OPTIONS]\n\ncommands:\n", out);
  for (int i = 0; i < kCommandCount; i++) {
    const std::string head = std::string(kCommands[i].name) + " " + kCommands[i].operands;
    std::fprintf(out, "  %-22s %s\n", head.c_str(), kCommands[i].summary);
  }
  std::fputs("\n'zibmod help COMMAND' or 'zibmod COMMAND --help' describes a command.\n", out);
}

void print_help(const Command *c) {
  std::printf("usage: %s\n\n%s\n", synopsis(c).c_str(), c->description);
  std::printf("\noptions:\n");
  for (const Option *o = c->options; o->name; o++) {
    const std::string head = std::string(o->name) + (o->value_name ? std::string(" ") + o->value_name : "");
    std::printf("  %-16s %s\n", head.c_str(), o->help);
  }
  std::printf("  %-16s %s\n", "--help", "show this text");
}

// Splits argv into operands and known options. "--" ends the options, so a file name that starts
// with "--" can still be given.
int parse(const Command *c, int argc, char **argv, Args *args) {
  bool options_done = false;
  for (int i = 0; i < argc; i++) {
    const char *a = argv[i];
    // A lone "-" and every argument after "--" count as operands. Any other argument that starts
    // with '-', such as "-x", must name a listed option or parse fails as unknown.
    if (options_done || a[0] != '-' || std::strcmp(a, "-") == 0) {
      args->operands.push_back(a);
      continue;
    }
    if (std::strcmp(a, "--") == 0) {
      options_done = true;
      continue;
    }
    // "--seconds=5" splits into the name "--seconds" and the value "5". Without '=', the next
    // argument is used up as the value even when it looks like an option, so "--seconds --quiet"
    // takes "--quiet" as S.
    const char *eq = std::strchr(a, '=');
    const std::string name = eq ? std::string(a, eq - a) : std::string(a);
    const Option *o = find_option(c, name);
    if (!o) return usage_error(c, "unknown option '" + name + "'");
    const char *value = nullptr;
    if (o->value_name) {
      if (eq)
        value = eq + 1;
      else if (i + 1 < argc)
        value = argv[++i];
      else
        return usage_error(c, "option '" + name + "' needs a value " + o->value_name);
    } else if (eq) {
      return usage_error(c, "option '" + name + "' takes no value");
    }
    // Repeats are all kept, in order; option_value returns the last one.
    args->options.emplace_back(name, value);
  }
  // Operand counts are checked only after every option is read. A negative max_operands leaves the
  // count unbounded, as for info.
  const int n = static_cast<int>(args->operands.size());
  if (n < c->min_operands || (c->max_operands >= 0 && n > c->max_operands))
    return usage_error(c, n < c->min_operands ? "missing file name" : "too many file names");
  return kExitOk;
}

// Only arguments before "--" are searched, so a file named "--help" can still follow "--". This
// runs before parse because "--help" is in no options table and parse would refuse it.
bool asks_for_help(int argc, char **argv) {
  for (int i = 0; i < argc && std::strcmp(argv[i], "--") != 0; i++)
    if (std::strcmp(argv[i], "--help") == 0) return true;
  return false;
}

}  // namespace

const Command *find_command(const char *name) {
  for (int i = 0; i < kCommandCount; i++)
    if (std::strcmp(kCommands[i].name, name) == 0) return &kCommands[i];
  return nullptr;
}

// Returns kExitUsage so a caller such as parse can pass it straight back as the exit status.
int usage_error(const Command *c, const std::string &message) {
  std::fprintf(stderr, "zibmod: %s: %s\nusage: %s\n", c->name, message.c_str(), synopsis(c).c_str());
  return kExitUsage;
}

bool has_option(const Args *args, const char *name) {
  for (const auto &o : args->options)
    if (o.first == name) return true;
  return false;
}

// Null when the option was not given or takes no value; when it was given more than once, the last
// value wins.
const char *option_value(const Args *args, const char *name) {
  const char *value = nullptr;
  for (const auto &o : args->options)
    if (o.first == name) value = o.second;
  return value;
}

// SYSTEM_NONE starts Allegro with no display driver; render depends on this, since it runs with no
// screen or sound device.
bool start_allegro_quietly(void) {
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    std::fprintf(stderr, "zibmod: cannot start Allegro\n");
    return false;
  }
  return true;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    print_usage(stderr);
    return kExitUsage;
  }
  const char *name = argv[1];
  // With nothing more, usage goes to stdout and the exit is 0. With exactly one known command,
  // that command's help is printed. An unknown name or extra arguments give usage on stderr and
  // kExitUsage.
  if (std::strcmp(name, "help") == 0 || std::strcmp(name, "--help") == 0 || std::strcmp(name, "-h") == 0) {
    if (argc == 2) {
      print_usage(stdout);
      return kExitOk;
    }
    const Command *c = argc == 3 ? find_command(argv[2]) : nullptr;
    if (!c) {
      if (argc == 3)
        std::fprintf(stderr, "zibmod: help: no command '%s'\n", argv[2]);
      else
        std::fprintf(stderr, "zibmod: help: takes one command name\n");
      print_usage(stderr);
      return kExitUsage;
    }
    print_help(c);
    return kExitOk;
  }
  const Command *c = find_command(name);
  if (!c) {
    std::fprintf(stderr, "zibmod: unknown command '%s'\n", name);
    print_usage(stderr);
    return kExitUsage;
  }
  // argc - 2 and argv + 2 skip the program and command names, so the options and operands start at
  // index 0.
  if (asks_for_help(argc - 2, argv + 2)) {
    print_help(c);
    return kExitOk;
  }
  Args args;
  const int parsed = parse(c, argc - 2, argv + 2, &args);
  if (parsed != kExitOk) return parsed;
  // The loader switches are engine globals; every command that loads takes both options.
  enable_mod15 = has_option(&args, "--mod15") ? -1 : 0;
  // -1 turns a switch on and 0 turns it off, and both are set before run so that every load the
  // command makes sees them.
  s3m_all_channels = has_option(&args, "--all-channels") ? -1 : 0;
  return c->run(&args);
}

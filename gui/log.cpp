// The error log "vxuierr.log": one record per failure, appended across runs.
#include "gui/vx.h"
#include "gui/core_internal.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace {
int errors_logged = 0;
}

void VX_LogError(const char *format, ...) {
  va_list args;
  va_start(args, format);
  VX_LogErrorV(format, args);
  va_end(args);
}

void VX_LogErrorV(const char *format, va_list args) {
  char message[2048];
  vsnprintf(message, sizeof message, format, args);

  FILE *log = std::fopen(VX_LOG_FILE, "a");
  if (!log) {
    // "VURI" is the toolkit's old name, kept on purpose in its messages.
    allegro_message(
        "VX_LogError: VURI was unable to write the following error to the log file (the log file "
        "could not be opened):\n%s",
        message);
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::fprintf(log, "%s>%s\n\n", std::ctime(&now), message);
  std::fclose(log);
  errors_logged = 1;
}

int VX_ErrorsLogged(void) { return errors_logged; }
void vx_reset_error_flag(void) { errors_logged = 0; }

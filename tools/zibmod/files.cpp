// Files for zibmod: telling an unreadable input from an unsupported one, and replacing an output
// only once its new contents are safely on disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/zibmod/zibmod.h"

namespace {

std::string cannot(const char *verb, const char *path, const char *reason) {
  return std::string("cannot ") + verb + " " + path + ": " + reason;
}

// A PACKFILE over a stdio stream, so the engine's writers can fill a file we opened ourselves
// (and can flush, sync and close with every result checked). Closing the PACKFILE leaves the
// stream open for its owner.
int pf_fclose(void *) { return 0; }
int pf_getc(void *u) { return std::fgetc(static_cast<FILE *>(u)); }
int pf_ungetc(int c, void *u) { return std::ungetc(c, static_cast<FILE *>(u)); }
long pf_fread(void *p, long n, void *u) {
  return static_cast<long>(std::fread(p, 1, static_cast<size_t>(n), static_cast<FILE *>(u)));
}
int pf_putc(int c, void *u) { return std::fputc(c, static_cast<FILE *>(u)); }
long pf_fwrite(const void *p, long n, void *u) {
  return static_cast<long>(std::fwrite(p, 1, static_cast<size_t>(n), static_cast<FILE *>(u)));
}
int pf_fseek(void *u, int offset) { return std::fseek(static_cast<FILE *>(u), offset, SEEK_CUR); }
int pf_feof(void *u) { return std::feof(static_cast<FILE *>(u)); }
int pf_ferror(void *u) { return std::ferror(static_cast<FILE *>(u)); }

const PACKFILE_VTABLE kStdioVtable = {pf_fclose, pf_getc,  pf_ungetc, pf_fread, pf_putc,
                                      pf_fwrite, pf_fseek, pf_feof,   pf_ferror};

// The mode the finished file gets: that of the file it replaces, else what a plain create gives.
mode_t output_mode(const char *path) {
  struct stat st;
  if (stat(path, &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool check_input(const char *path, std::string *why) {
  // Non-blocking, so that naming a FIFO cannot hang the tool before it is refused.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = cannot("open", path, std::strerror(errno));
    return false;
  }
  struct stat st;
  const bool statted = fstat(fd, &st) == 0;
  const int stat_error = errno;
  close(fd);
  if (!statted) {
    *why = cannot("open", path, std::strerror(stat_error));
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    *why = cannot("open", path, std::strerror(EISDIR));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = cannot("open", path, "not a regular file");
    return false;
  }
  return true;
}

bool write_replacing_file(const char *path, const std::function<bool(FILE *, std::string *)> &write,
                          std::string *why,
                          const std::function<bool(const char *, std::string *)> &check) {
  struct stat st;
  if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
    *why = cannot("write", path, std::strerror(EISDIR));
    return false;
  }
  const std::string whole = path;
  const size_t slash = whole.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : whole.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? whole : whole.substr(slash + 1);
  if (base.size() > 200) base.resize(200);  // room for the suffix within a name's limit
  std::string temp = (slash == std::string::npos ? "" : dir) + "." + base + ".XXXXXX";
  const int fd = mkstemp(&temp[0]);
  if (fd < 0) {
    *why = cannot("write", path, std::strerror(errno));
    return false;
  }
  // From here every failure removes the temporary file.
  auto fail = [&](const std::string &message) {
    unlink(temp.c_str());
    *why = message;
    return false;
  };
  FILE *out = fdopen(fd, "wb");
  if (!out) {
    const int e = errno;
    close(fd);
    return fail(cannot("write", path, std::strerror(e)));
  }
  std::string write_error;
  errno = 0;
  const bool written = write(out, &write_error);
  int e = errno;
  // A stream error means the system refused bytes (a full disk, a size limit): its reason is
  // the one to give, not the writer's own message.
  const bool refused = std::ferror(out) != 0;
  bool ok = written && !refused;
  // Each step runs only while all before it worked; the first failure keeps its reason.
  auto step = [&](bool worked) {
    if (ok && !worked) {
      ok = false;
      e = errno;
    }
  };
  step(std::fflush(out) == 0);
  step(!ok || fchmod(fd, output_mode(path)) == 0);
  step(!ok || fsync(fd) == 0);
  step(std::fclose(out) == 0);
  if (!ok) {
    if (!written && !refused && !write_error.empty()) return fail(write_error);
    return fail(cannot("write", path, std::strerror(e ? e : EIO)));
  }
  if (check) {
    std::string check_error;
    if (!check(temp.c_str(), &check_error)) return fail(check_error);
  }
  if (rename(temp.c_str(), path) != 0) return fail(cannot("write", path, std::strerror(errno)));
  // The rename itself is on disk once the folder is synced; a folder that cannot be synced
  // still holds the complete file.
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

bool write_replacing(const char *path, const std::function<bool(PACKFILE *, std::string *)> &write,
                     std::string *why, const std::function<bool(const char *, std::string *)> &check) {
  return write_replacing_file(
      path,
      [&](FILE *out, std::string *error) {
        PACKFILE *pf = pack_fopen_vtable(&kStdioVtable, out);
        if (!pf) {
          *error = cannot("write", path, "out of memory");
          return false;
        }
        const bool written = write(pf, error);
        const int e = errno;  // the writer's reason, whatever closing the wrapper does to errno
        pack_fclose(pf);
        errno = e;
        return written;
      },
      why, check);
}

// Owned copies of texts: every widget keeps its own copy of the captions and labels given to it.
#include "gui/vx.h"

#include <cstdlib>
#include <cstring>

char *VX_CopyText(const char *text) {
  if (!text) return nullptr;
  const size_t size = std::strlen(text) + 1;
  char *copy = static_cast<char *>(std::malloc(size));
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

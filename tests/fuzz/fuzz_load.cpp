// Fuzz target: load_module over a temporary file, so every detector, loader and UMX scan sees
// the input; get_module_info describes it too. The input's size picks the S3M channel switch.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/fuzz/fuzz_common.h"

namespace {

std::string temp_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_start();
  enable_mod15 = -1;  // 15-sample files are only detected with the switch on
  temp_path = "/tmp/zib-fuzz-load-" + std::to_string(getpid()) + ".mod";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = std::fopen(temp_path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  s3m_all_channels = (size & 1) ? -1 : 0;
  MODULE_INFO info;
  get_module_info(temp_path.c_str(), &info);
  fuzz_play_and_destroy(load_module(temp_path.c_str()));
  std::remove(temp_path.c_str());
  return 0;
}

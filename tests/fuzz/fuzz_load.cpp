// Fuzz target: load_module over a temporary file, so every detector, loader and UMX scan sees
// the input; get_module_info describes it too. The input's size picks the S3M channel switch.
// The load's peak heap is held to twice the input's size plus 1 MB.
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
  ZODED *m = nullptr;
  const size_t peak = heap_peak_of([&] {
    MODULE_INFO info;
    get_module_info(temp_path.c_str(), &info);
    m = load_module(temp_path.c_str());
  });
  fuzz_check_heap(peak, size);
  fuzz_play_and_destroy(m);
  std::remove(temp_path.c_str());
  return 0;
}

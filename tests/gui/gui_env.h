// A real Allegro window for toolkit tests (the test runner provides an X display), plus helpers to
// capture message boxes and read the error log.
#ifndef TESTS_GUI_ENV_H
#define TESTS_GUI_ENV_H

#include <allegro.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vxtest {

inline std::vector<std::string> &Messages() {
  static std::vector<std::string> messages;
  return messages;
}

// allegro_message would open a blocking box under X; tests read what it would have said.
inline void CaptureMessage(const char *text) { Messages().push_back(text); }

inline std::string ReadFile(const char *path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Number of records in the error log: each ends with a blank line.
inline int LogRecords() {
  const std::string log = ReadFile("vxuierr.log");
  int count = 0;
  for (size_t at = log.find("\n\n"); at != std::string::npos; at = log.find("\n\n", at + 2)) count++;
  return count;
}

class WindowEnvironment : public ::testing::Environment {
 public:
  explicit WindowEnvironment(int depth = 32, int w = 640, int h = 480) : depth_(depth), w_(w), h_(h) {}
  void SetUp() override {
    ASSERT_EQ(0, install_allegro(SYSTEM_AUTODETECT, &errno, atexit)) << "needs an X display";
    ASSERT_EQ(0, install_timer());
    set_color_depth(depth_);
    ASSERT_EQ(0, set_gfx_mode(GFX_AUTODETECT_WINDOWED, w_, h_, 0, 0)) << allegro_error;
    system_driver->message = CaptureMessage;
  }
  void TearDown() override { allegro_exit(); }

 private:
  int depth_, w_, h_;
};

}  // namespace vxtest

#endif

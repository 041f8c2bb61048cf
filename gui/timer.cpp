// The toolkit's tick: an 8-bit counter advanced on Allegro's timer thread and read by the main
// thread for blinking. The atomic is the only thing the two threads share.
#include "gui/vx.h"
#include "gui/timer_internal.h"

#include <atomic>
#include <cstdint>

namespace {
std::atomic<std::uint8_t> tick_count{0};
signed char tick_rate = 0;

void TickHandler(void) { tick_count.fetch_add(1, std::memory_order_relaxed); }
END_OF_STATIC_FUNCTION(TickHandler)
}  // namespace

void VX_StartTimer(int rate) {
  tick_count.store(0, std::memory_order_relaxed);
  tick_rate = static_cast<signed char>(rate);
  LOCK_FUNCTION(TickHandler);
  if (rate <= 0 || install_int_ex(TickHandler, BPS_TO_TIMER(rate)) != 0)
    VX_LogError("VX_StartTimer: Unable to install timer interrupt");
}

void VX_StopTimer(void) { remove_int(TickHandler); }

int VX_TimerPhase(int scale) {
  // A rate that never arrived as a positive number would divide by zero: such a timer has no phase.
  if (tick_rate <= 0) return 0;
  const int count = tick_count.load(std::memory_order_relaxed);
  return static_cast<int>(static_cast<double>(count % tick_rate) / tick_rate * scale);
}

void vx_set_tick_count(unsigned char count) { tick_count.store(count, std::memory_order_relaxed); }
void vx_set_tick_rate(int rate) { tick_rate = static_cast<signed char>(rate); }
unsigned char vx_tick_count(void) { return tick_count.load(std::memory_order_relaxed); }

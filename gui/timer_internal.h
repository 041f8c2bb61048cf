// Test access to the tick counter, so blinking can be checked without waiting for the timer.
#ifndef VX_TIMER_INTERNAL_H
#define VX_TIMER_INTERNAL_H
void vx_set_tick_count(unsigned char count);
void vx_set_tick_rate(int rate);
unsigned char vx_tick_count(void);
#endif

// The timer hook of the PC and of the builds whose tick, like the PC's, is
// a hardware interrupt: it advances the Tickers by the build's tick length
// and then runs the handler that the vector held before, which acknowledges
// the tick and keeps the system's time. Its state goes back to load with
// pc_timer_reset (pc_vectors.h).
#pragma once

#include <cstdint>

// Points `vector` at the hook, keeping what it held (the vector table is
// written directly); each tick adds `tick_ms`.
void tick_hook_install(uint8_t vector, uint16_t tick_ms);
// Puts the kept handler back.
void tick_hook_remove();

// How a run of the program ends. Both are thrown out of a platform call and
// caught by the machine's run(); the program never sees them.
#pragma once

namespace platform {

// The program ended through DOS (interrupt 21h function 4Ch).
struct ProgramExit {
  int code;
};

// The machine was switched off from outside: the host key, a test that has
// seen enough, the end of a headless script.
struct PowerOff {};

}  // namespace platform

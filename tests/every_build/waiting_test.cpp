// The program waiting for a key or a byte, on whichever build's machine the
// test program is linked with (CORVANE_TESTED_BUILD names it in the cases): the machine must find it waiting and idle
// (sleep in the host on the real clock, jump to the next event on the fast
// one) rather than let it spin. On the fast clock every platform call costs
// a microsecond, so a program that spins makes about a million calls in a
// virtual second; one the machine idles makes 64 calls an event.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "platform/boards/machine.h"
#include "rig/rig.h"

namespace {

constexpr double kCountFrom = 3, kCountTo = 5;  // seconds, after the start-up
// A tenth of what spinning costs.
constexpr double kMostCallsPerSecond = 100'000;

struct WaitCase {
  const char* name;
  bool menu;  // the command menu open (ESC) before the count
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class Waiting : public testing::TestWithParam<WaitCase> {};

TEST_P(Waiting, PlatformCallsStayFewWhileNothingHappens) {
  rig::Rig rig;
  if (GetParam().menu) rig.key(kCountFrom - 1, 0x1B, 0x01);
  platform::Machine& machine = rig.machine_as<platform::Machine>();
  int64_t calls = 0;
  rig.at(kCountFrom, [&] { machine.on_each_platform_call([&calls] { ++calls; }); });
  rig.at(kCountTo, [&] { machine.on_each_platform_call(nullptr); });
  EXPECT_EQ(rig.boot(kCountTo + 0.5), -1);
  EXPECT_EQ(rig.screen_shows("FILE TRANSFER"), GetParam().menu) << "where it waited";
  const double per_second = double(calls) / (kCountTo - kCountFrom);
  RecordProperty("calls_per_second", std::to_string(int64_t(per_second)));
  EXPECT_GT(calls, 0) << "the program made calls while it waited";
  EXPECT_LT(per_second, kMostCallsPerSecond) << "it spun instead of idling";
}

INSTANTIATE_TEST_SUITE_P(TerminalAndMenu, Waiting,
                         testing::Values(WaitCase{"TerminalMode", false}, WaitCase{"CommandMenu", true}),
                         [](const auto& info) { return std::string(CORVANE_TESTED_BUILD "_") + info.param.name; });

}  // namespace

// Seeded campaigns of transfers over a noisy line, in the fast clock: the
// program against careful far ends, host::NoisyLine damaging bytes both
// ways at rates that spoil one 133-byte frame in twenty, ten and five, and
// files of 1 to 3000 bytes. A transfer that reports success has delivered
// the very file sent; the rest give up with a message; none hangs.
//
// A one-byte check lets a damaged frame through now and then, and the
// tests count it rather than pretend otherwise: a byte added to a block
// shifts its last data byte into the checksum's place, which matches one
// time in 256; two damages in one Kermit packet that keep its length
// match its six-bit check one time in 64. Both stay far below one
// transfer in a hundred at these rates (about a dozen blocks a transfer,
// a fifth of them damaged, half of those lengthened: 1 in 100 would be
// ten times the checksum's expectation). CRC-16 frames must never pass
// damaged.
//
// The count of transfers per protocol and direction is
// CORVANE_CAMPAIGN_TRANSFERS (default 200; the full campaign is 1000:
//   CORVANE_CAMPAIGN_TRANSFERS=1000 build/tests/program_tests --gtest_filter='*NoisyLineCampaign*'
// ); the figures go to the test's output.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <memory>
#include <random>
#include <string>

#include "core/settings.h"
#include "kermit/kermit_receive.h"
#include "kermit/kermit_send.h"
#include "machine/machine.h"
#include "program/noisy_peers.h"
#include "program/xmodem_peers.h"
#include "rig/rig.h"
#include "xmodem/transfer_commands.h"

namespace {

using namespace noisy_test;
using xmodem_test::SUB;

enum class Protocol { xmodem_checksum, xmodem_crc, modem7, tovrin, kermit };

struct Kind {
  Protocol protocol;
  const char* name;
  uint16_t transfer_mode;
  uint16_t use_crc;  // the program's setting; a receiving far end asks the same
  bool batch;
  bool header;
  // A one-byte check, which lets a damaged frame through now and then.
  bool weak_check;
};

const Kind kKinds[] = {
    {Protocol::xmodem_checksum, "XMODEM checksum", 3, 0, false, false, true},
    {Protocol::xmodem_crc, "XMODEM-CRC", 3, 1, false, false, false},
    {Protocol::modem7, "MODEM7 (checksum)", 2, 0, true, false, true},
    {Protocol::tovrin, "Tovrin (CRC)", 1, 1, true, true, false},
    {Protocol::kermit, "Kermit", 5, 0, false, false, true},
};

// Test names show the protocol, not the bytes of its row.
void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

// The frame damage the rates aim at, for a 133-byte block.
constexpr double kFrameDamage[] = {0.05, 0.1, 0.2};

double byte_rate(double frame_damage) { return 1 - std::pow(1 - frame_damage, 1.0 / 133); }

int transfers_per_campaign() {
  const char* text = std::getenv("CORVANE_CAMPAIGN_TRANSFERS");
  const int count = text != nullptr ? std::atoi(text) : 0;
  return count > 0 ? count : 200;
}

std::string padded(const std::string& data) {
  std::string out = data;
  out.resize((data.size() + 127) / 128 * 128, SUB);
  return out;
}

bool is_success(const std::string& message) {
  for (const char* success : {"Transfer complete", "All files received", "file transfer complete",
                              "All files transmitted", "All Files Recieived", "All Files Sent OK"}) {
    if (message.rfind(success, 0) == 0) return true;
  }
  return false;
}

struct Outcome {
  std::string difference;  // where a wrong file went wrong
  bool finished = false;
  std::string message;   // the prompt line's at the end
  bool file_right = false;
  bool padded_only = false;  // Tovrin: the header lost, the file padded as XMODEM's
  uint64_t damaged_bytes = 0;  // both ways
};

uint64_t damage_done(rig::Rig& rig) {
  auto& noisy = dynamic_cast<host::NoisyLine&>(*rig.com1_cable());
  return noisy.damaged_sent + noisy.damaged_received;
}

// Whether what arrived is the file sent, as the protocol delivers it.
void judge(const Kind& kind, const std::string& sent, bool exists, const std::string& got,
           Outcome& outcome) {
  outcome.difference = "none arrived";
  if (!exists) return;
  const std::string& expected = kind.protocol == Protocol::kermit ? sent : padded(sent);
  size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  outcome.difference = std::to_string(got.size()) + " bytes for " + std::to_string(expected.size()) +
                       ", the first wrong at " + std::to_string(at);
  if (kind.protocol == Protocol::kermit) {
    outcome.file_right = got == sent;
  } else if (kind.header) {
    outcome.file_right = got == sent || got == padded(sent);
    outcome.padded_only = got != sent && got == padded(sent);
  } else {
    outcome.file_right = got == padded(sent);
  }
}

rig::RigOptions options(const Kind& kind, const host::NoiseSettings& noise) {
  rig::RigOptions o;
  o.patches = {{patch_offset::baud_rate, 9600},
               {patch_offset::transfer_mode, kind.transfer_mode},
               {patch_offset::use_crc, kind.use_crc}};
  o.com1_cable = noisy_cable(noise);
  return o;
}

// The prompt line inside the status window's frame, trailing blanks dropped.
std::string message_of(rig::Rig& rig) {
  std::string text = rig.row(1).substr(3, 76);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

constexpr double kLimit_s = 3000;
// After the command, the line runs on for two seconds: its last bytes
// leave, and the far end has its say.
constexpr int16_t kDrain_10ms = 200;

Outcome program_receives(const Kind& kind, const host::NoiseSettings& noise, const std::string& data) {
  rig::Rig rig(options(kind, noise));
  std::unique_ptr<FarEnd> far;
  if (kind.protocol == Protocol::kermit) {
    far = std::make_unique<KermitFarSender>(rig, "DATA.BIN", data, 2.5);
    rig.type(1.0, "*\r");
  } else {
    far = std::make_unique<XmodemFarSender>(rig, "DATA.BIN", data, kind.batch, kind.header);
  }
  xmodem_test::Watcher watcher(rig, std::string(100, 'n'));
  Outcome outcome;
  rig.run([&] {
    if (kind.protocol == Protocol::kermit) kermit_receive_command();
    else xmodem_receive_command(kind.batch ? "*" : "data.bin");
    outcome.finished = true;
    delay_10ms(kDrain_10ms);
  }, kLimit_s);
  outcome.message = message_of(rig);
  outcome.damaged_bytes = damage_done(rig);
  const std::string path = rig.drive_dir() + "/DATA.BIN";
  judge(kind, data, std::filesystem::exists(path), xmodem_test::read_file(path), outcome);
  return outcome;
}

Outcome program_sends(const Kind& kind, const host::NoiseSettings& noise, const std::string& data) {
  rig::Rig rig(options(kind, noise));
  xmodem_test::write_file(rig.drive_dir() + "/DATA.BIN", data);
  std::unique_ptr<FarEnd> far;
  const std::vector<FarFile>* files = nullptr;
  if (kind.protocol == Protocol::kermit) {
    auto receiver = std::make_unique<KermitFarReceiver>(rig);
    files = &receiver->files;
    far = std::move(receiver);
    rig.type(1.0, "data.bin\r");
  } else {
    auto receiver = std::make_unique<XmodemFarReceiver>(rig, kind.use_crc == 1, kind.batch);
    files = &receiver->files;
    far = std::move(receiver);
  }
  xmodem_test::Watcher watcher(rig, std::string(100, 'n'));
  Outcome outcome;
  rig.run([&] {
    if (kind.protocol == Protocol::kermit) kermit_send_command();
    else xmodem_transmit_command("data.bin");
    outcome.finished = true;
    delay_10ms(kDrain_10ms);
  }, kLimit_s);
  outcome.message = message_of(rig);
  outcome.damaged_bytes = damage_done(rig);
  // The file the far end kept: the first that came with a name of ours
  // and an end.
  const std::string wanted = kind.protocol == Protocol::kermit ? "DATA.BIN"
                             : kind.batch ? xmodem_test::modem7_form("DATA.BIN")
                                          : "";
  for (const FarFile& file : *files) {
    if (file.ended && file.name == wanted) {
      judge(kind, data, true, file.data, outcome);
      break;
    }
  }
  return outcome;
}

struct Tally {
  int transfers = 0, succeeded = 0, failed_cleanly = 0, silent_corruption = 0, hung = 0;
  int failed_without_message = 0, padded_only = 0;
  uint64_t damaged_bytes = 0;
  std::map<std::string, int> failures;  // message: count
  std::vector<std::string> faults;      // what went wrong, with the seed
};

void run_campaign(const Kind& kind, bool program_is_receiver, uint64_t first_seed) {
  const int count = transfers_per_campaign();
  Tally tally;
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    const uint64_t seed = first_seed + uint64_t(i);
    std::mt19937 content{uint32_t(seed)};
    std::string data(std::uniform_int_distribution<size_t>(1, 3000)(content), '\0');
    for (char& c : data) c = char(content() & 0xFF);
    // The first transfer of each campaign goes over a clean line: the far
    // ends themselves must get a file across.
    const double rate = i == 0 ? 0 : byte_rate(kFrameDamage[i % 3]);
    const host::NoiseSettings noise{rate, seed};
    const Outcome o = program_is_receiver ? program_receives(kind, noise, data)
                                          : program_sends(kind, noise, data);
    ++tally.transfers;
    tally.damaged_bytes += o.damaged_bytes;
    const std::string where = "seed " + std::to_string(seed) + ", rate " + std::to_string(rate);
    if (!o.finished) {
      ++tally.hung;
      tally.faults.push_back("hung (" + where + "): " + o.message);
    } else if (is_success(o.message)) {
      if (o.file_right) {
        ++tally.succeeded;
        tally.padded_only += o.padded_only;
      } else {
        ++tally.silent_corruption;
        tally.faults.push_back("success with a wrong file (" + where + "): " + o.message + "; " +
                               o.difference);
      }
    } else {
      ++tally.failed_cleanly;
      ++tally.failures[o.message];
      if (o.message.empty()) ++tally.failed_without_message;
    }
    if (i == 0) {
      EXPECT_TRUE(o.finished && is_success(o.message) && o.file_right)
          << kind.name << ": a clean line: " << o.message;
    }
  }
  const double elapsed_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::printf("%s, program %s: %d transfers, %d succeeded, %d failed cleanly, %d wrong file "
              "reported as success, %d hung; %llu bytes damaged (%.1f s)\n",
              kind.name, program_is_receiver ? "receives" : "sends", tally.transfers,
              tally.succeeded, tally.failed_cleanly, tally.silent_corruption, tally.hung,
              static_cast<unsigned long long>(tally.damaged_bytes), elapsed_s);
  if (tally.padded_only > 0) {
    std::printf("  %d arrived padded (the header lost, the data whole)\n", tally.padded_only);
  }
  for (const auto& [message, n] : tally.failures) std::printf("  %5d x %s\n", n, message.c_str());
  for (const std::string& fault : tally.faults) std::printf("  FAULT %s\n", fault.c_str());

  EXPECT_EQ(tally.hung, 0) << kind.name;
  EXPECT_EQ(tally.failed_without_message, 0) << kind.name;
  if (kind.weak_check) {
    EXPECT_LE(tally.silent_corruption, tally.transfers / 100) << kind.name;
  } else {
    EXPECT_EQ(tally.silent_corruption, 0) << kind.name;
  }
  // A campaign where nearly everything fails would prove nothing.
  EXPECT_GE(tally.succeeded, tally.transfers / 2) << kind.name;
  EXPECT_GT(tally.damaged_bytes, uint64_t(tally.transfers)) << kind.name << ": the line did damage";
}

class NoisyLineCampaign : public testing::TestWithParam<Kind> {};

TEST_P(NoisyLineCampaign, TheProgramReceives) { run_campaign(GetParam(), true, 1000); }
TEST_P(NoisyLineCampaign, TheProgramSends) { run_campaign(GetParam(), false, 500000); }

INSTANTIATE_TEST_SUITE_P(Protocols, NoisyLineCampaign, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<Kind>& info) {
                           std::string name;
                           for (char c : std::string(info.param.name))
                             if (std::isalnum(uint8_t(c))) name += c;
                           return name;
                         });

}  // namespace

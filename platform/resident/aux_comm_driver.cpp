/*
 * Turns control-block calls into register accesses on one 7201 channel. Arriving bytes travel from
 * the chip through service() into the received_ queue, and control() hands them out one at a time;
 * sent bytes go straight to the chip. reset() must come before set_dtr(), since it gives
 * register5_ the value that set_dtr() modifies.
 */
#include "platform/resident/aux_comm_driver.h"

#include "platform/chips/sio7201.h"

namespace platform {
namespace {

constexpr int kControlOffset = 2;
constexpr uint8_t kCallDone = 0xFF;
constexpr uint16_t kControlBlockSize = 21, kCharacterBlockSize = 3;
constexpr int kFunction = 0, kStatus = 1, kData = 2, kTransmitSpeed = 9;
constexpr uint8_t kSetLineParameters = 0, kReceiveCharacter = 7, kTransmitStatus = 9,
                  kSendCharacter = 10;

constexpr uint8_t kChannelReset = 0x18;
constexpr uint8_t kReceiveInterruptsEveryChar = 0x18;
constexpr uint8_t kReceiver8BitsOn = 0xC1;
constexpr uint8_t kClock16Stop1 = 0x44;
constexpr uint8_t kDtrTransmitter8BitsRts = 0xEA;
constexpr uint8_t kDtr = 0x80;
constexpr uint8_t kCharAvailable = 0x01, kTransmitEmpty = 0x04;
// The chip is clocked at 16 times the bit rate: 9600 bit/s needs 153600 Hz.
constexpr uint32_t kClockMode = 16;

struct SpeedCode {
  uint8_t code;
  uint32_t rate;
};
constexpr SpeedCode kSpeedCodes[] = {
    {3, 110},   {5, 150},   {6, 200},   {7, 300},   {8, 600},   {9, 1200},  {10, 1800},
    {11, 2000}, {12, 2400}, {13, 3600}, {14, 4800}, {15, 7200}, {16, 9600}, {17, 19200},
};
constexpr uint8_t kPowerOnCode = 7;

}  // namespace

AuxCommDriver::AuxCommDriver(Sio7201& sio, int channel) : sio_(sio), channel_(channel) {}

uint32_t AuxCommDriver::rate_of_code(uint8_t code) {
  for (const SpeedCode& entry : kSpeedCodes) {
    if (entry.code == code) return entry.rate;
  }
  return 0;
}

void AuxCommDriver::reset() {
  received_.clear();
  // The channel reset comes first because it would wipe settings written before it.
  write_register(0, kChannelReset);
  write_register(1, kReceiveInterruptsEveryChar);
  write_register(4, kClock16Stop1);
  write_register(3, kReceiver8BitsOn);
  // Register 5 cannot be read back, so this copy lets set_dtr() change bit 7 alone: 0xEA becomes
  // 0x6A with DTR dropped.
  register5_ = kDtrTransmitter8BitsRts;
  write_register(5, register5_);
  sio_.channel(channel_).set_clock(rate_of_code(kPowerOnCode) * kClockMode, 1);
}

bool AuxCommDriver::control(uint8_t* block, uint16_t size) {
  if (size < kCharacterBlockSize) return false;
  switch (block[kFunction]) {
    case kSetLineParameters: return set_line_parameters(block, size);
    case kReceiveCharacter:
      if (received_.empty()) {
        block[kStatus] = 0;
        return false;
      }
      block[kData] = received_.front();
      received_.pop_front();
      block[kStatus] = kCallDone;
      return true;
    case kTransmitStatus:
      // A look changes nothing, so the result is false even when the status says ready.
      block[kStatus] = (read_register(0) & kTransmitEmpty) ? kCallDone : 0;
      return false;
    case kSendCharacter:
      sio_.write(channel_, block[kData]);
      block[kStatus] = kCallDone;
      return true;
    default:
      block[kStatus] = 0;
      return false;
  }
}

// The receive speed code is accepted but the channel has one clock for
// both directions: the transmit code sets it.
bool AuxCommDriver::set_line_parameters(uint8_t* block, uint16_t size) {
  // The length check keeps offset 9 from being read in a 3-byte block; a short block and an
  // unknown code both give rate 0, which leaves the clock as it was.
  const uint32_t rate = size >= kControlBlockSize ? rate_of_code(block[kTransmitSpeed]) : 0;
  if (rate == 0) {
    block[kStatus] = 0;
    return false;
  }
  sio_.channel(channel_).set_clock(rate * kClockMode, 1);
  block[kStatus] = kCallDone;
  return true;
}

void AuxCommDriver::set_dtr(bool raised) {
  register5_ = raised ? uint8_t(register5_ | kDtr) : uint8_t(register5_ & ~kDtr);
  write_register(5, register5_);
}

void AuxCommDriver::service() {
  while (read_register(0) & kCharAvailable) {
    // The byte is read even when the buffer is full, because reading is what clears the available
    // bit that keeps this loop going; with 512 bytes queued the newcomer is dropped.
    const uint8_t byte = sio_.read(channel_);
    if (received_.size() < kBufferSize) received_.push_back(byte);
  }
}

uint8_t AuxCommDriver::read_register(uint8_t number) {
  // This write sets the chip's register pointer for the next control access only, so the pair must
  // not be split.
  sio_.write(kControlOffset + channel_, number);
  return sio_.read(kControlOffset + channel_);
}

void AuxCommDriver::write_register(uint8_t number, uint8_t value) {
  sio_.write(kControlOffset + channel_, number);
  sio_.write(kControlOffset + channel_, value);
}

}  // namespace platform

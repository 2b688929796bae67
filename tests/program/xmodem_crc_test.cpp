// The block check of the XMODEM family: CRC-16 against the published
// CRC-16/XMODEM check value and an independent textbook computation, and
// the receiver's way of checking (data then CRC leaves zero).
#include <gtest/gtest.h>

#include <string>

#include "program/xmodem_peers.h"
#include "xmodem/crc16.h"

namespace {

uint16_t program_crc(const std::string& data) {
  crc16_reset();
  for (unsigned char c : data) crc16_update(c);
  return crc16_finish();
}

TEST(Crc16, PublishedCheckValue) { EXPECT_EQ(program_crc("123456789"), 0x31C3); }

TEST(Crc16, MatchesTheTextbookFormAndChecksToZero) {
  const std::string cases[] = {std::string(128, '\0'), std::string(128, '\xFF'),
                               xmodem_test::every_byte().substr(0, 128),
                               xmodem_test::every_byte().substr(128, 128),
                               std::string(127, 'a') + '\x1A'};
  for (const std::string& data : cases) {
    const uint16_t crc = program_crc(data);
    EXPECT_EQ(crc, xmodem_test::crc16_of(data));
    crc16_reset();
    for (unsigned char c : data) crc16_update(c);
    crc16_update(uint8_t(crc >> 8));
    crc16_update(uint8_t(crc));
    EXPECT_EQ(crc16_value(), 0) << "intact block";
    crc16_reset();
    for (unsigned char c : data) crc16_update(c);
    crc16_update(uint8_t(crc >> 8));
    crc16_update(uint8_t(crc ^ 0x01));
    EXPECT_NE(crc16_value(), 0) << "one bit off";
  }
}

}  // namespace

#include "host/lines/buffered_line.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

// A BufferedLine on one end of a socket pair; the test is the far end.
class PairLine : public host::BufferedLine {
 public:
  PairLine() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    attach_fd(fds[0]);
    far_ = fds[1];
  }
  ~PairLine() override { close(far_); }
  void close_line() { detach_fd(); }
  // What the far end can read now, without waiting.
  std::string far_end_reads() const {
    std::string got;
    char block[4096];
    pollfd p{far_, POLLIN, 0};
    while (poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
      const ssize_t n = read(far_, block, sizeof block);
      if (n <= 0) break;
      got.append(block, size_t(n));
    }
    return got;
  }

 private:
  int far_ = -1;
};

TEST(BufferedLine, EachByteIsWrittenAsItIsSentUnlessHeld) {
  PairLine line;
  line.send('a');
  EXPECT_EQ(line.far_end_reads(), "a");
  line.send('b');
  EXPECT_EQ(line.far_end_reads(), "b");
}

// The fast clock's held output: the far end gets the same bytes, in order,
// once the line is read, a block has gathered, or the line closes.
TEST(BufferedLine, HeldOutputIsWrittenWhenTheLineIsReadOrABlockGathersOrItCloses) {
  PairLine line;
  line.hold_output(true);
  for (char c : std::string("block 1")) line.send(uint8_t(c));
  EXPECT_EQ(line.far_end_reads(), "");
  EXPECT_EQ(line.receive(), -1);  // the UART asks for input
  EXPECT_EQ(line.far_end_reads(), "block 1");

  std::string many;
  for (int i = 0; i < 1500; ++i) many += char('A' + i % 26);
  for (char c : many) line.send(uint8_t(c));
  const std::string first = line.far_end_reads();
  EXPECT_GE(first.size(), 1000u);
  EXPECT_LT(first.size(), many.size());
  EXPECT_EQ(first, many.substr(0, first.size()));

  line.close_line();
  EXPECT_EQ(first + line.far_end_reads(), many);
}

}  // namespace

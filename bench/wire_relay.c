/* A serial line between two ends, watched from the middle with the host's
 * monotonic clock.
 *
 *   wire_relay LOG [--pace RATE] [--pipes] CMD_A... [--- CMD_B...]
 *
 * CMD_A runs on a raw pty (on pipes with --pipes); with CMD_B (same kind)
 * the two are joined, without it CMD_A is joined to this program's own
 * stdin and stdout (a program's exec line). With --pace each direction is
 * a wire of RATE bit/s: a byte reaches the other end when its ten bit
 * times after it was written are over, and not before the byte ahead of it
 * has gone. Without it every byte is passed on at once.
 *
 * At the end LOG gets one line per byte passed on: the time it reached the
 * other end in nanoseconds, its direction (a: from CMD_A, b: from the other
 * end) and its value in hex; then one line per command: "cpu NAME SECONDS
 * maxrss KIB" from wait4(). The relay ends when an end closes or a command
 * exits, once what it holds has been passed on. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

typedef struct {
  int64_t at_ns;
  char direction;
  uint8_t value;
} Record;

static Record *records;
static size_t record_count, record_room;

typedef struct {
  int in, out;           /* read from `in`, pass on to `out` */
  char direction;
  uint8_t queue[1 << 16];
  size_t head, tail;     /* bytes waiting: queue[head..tail) */
  int64_t arrived_ns[1 << 16];
  int64_t wire_free_ns;  /* when the byte on the wire has gone */
  int open;
} Way;

static int64_t now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static void record(int64_t at_ns, char direction, uint8_t value) {
  if (record_count == record_room) {
    record_room = record_room ? 2 * record_room : 1 << 16;
    records = realloc(records, record_room * sizeof *records);
    if (!records) exit(1);
  }
  records[record_count++] = (Record){at_ns, direction, value};
}

static pid_t spawn(char **argv, int use_pipes, int *in, int *out) {
  int child_in, child_out;
  if (use_pipes) {
    int to_child[2], from_child[2];
    if (pipe(to_child) || pipe(from_child)) exit(1);
    child_in = to_child[0];
    child_out = from_child[1];
    *out = to_child[1];
    *in = from_child[0];
  } else {
    int master, slave;
    struct termios raw;
    if (openpty(&master, &slave, NULL, NULL, NULL)) exit(1);
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    child_in = child_out = slave;
    *in = *out = master;
  }
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (!use_pipes) ioctl(child_in, TIOCSCTTY, 0);
    dup2(child_in, 0);
    dup2(child_out, 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    execvp(argv[0], argv);
    _exit(127);
  }
  close(child_in);
  if (child_out != child_in) close(child_out);
  return pid;
}

static int64_t byte_ns;
static volatile sig_atomic_t hung_up;

static void on_hangup(int signal_number) {
  (void)signal_number;
  hung_up = 1;
}

/* Takes what `way.in` has; false at its end. */
static int take(Way *way) {
  uint8_t block[4096];
  ssize_t n = read(way->in, block, sizeof block);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 1;
  if (n <= 0) return 0;
  int64_t t = now_ns();
  for (ssize_t i = 0; i < n; ++i) {
    size_t slot = way->tail++ & 0xFFFF;
    way->queue[slot] = block[i];
    way->arrived_ns[slot] = t;
  }
  return 1;
}

/* Passes on what is due; returns when the next byte is due (INT64_MAX when
 * none waits). */
static int64_t pass_on(Way *way) {
  while (way->head != way->tail) {
    size_t slot = way->head & 0xFFFF;
    int64_t due = 0;
    if (byte_ns) {
      int64_t start = way->arrived_ns[slot] > way->wire_free_ns ? way->arrived_ns[slot] : way->wire_free_ns;
      due = start + byte_ns;
      if (due > now_ns()) return due;
      way->wire_free_ns = due;
    }
    if (write(way->out, &way->queue[slot], 1) != 1) {
      if (errno == EAGAIN) return now_ns() + 100000;
      way->head = way->tail;  /* the other end has gone */
      return INT64_MAX;
    }
    record(byte_ns ? due : now_ns(), way->direction, way->queue[slot]);
    ++way->head;
  }
  return INT64_MAX;
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: wire_relay LOG [--pace RATE] [--pipes] CMD_A... [--- CMD_B...]\n");
    return 2;
  }
  const char *log_path = argv[1];
  int arg = 2, use_pipes = 0;
  for (;;) {
    if (arg + 1 < argc && strcmp(argv[arg], "--pace") == 0) {
      byte_ns = 10 * 1000000000LL / atoi(argv[arg + 1]);
      arg += 2;
    } else if (arg < argc && strcmp(argv[arg], "--pipes") == 0) {
      use_pipes = 1;
      ++arg;
    } else {
      break;
    }
  }
  char **cmd_a = argv + arg, **cmd_b = NULL;
  for (int i = arg; i < argc; ++i) {
    if (strcmp(argv[i], "---") == 0) {
      argv[i] = NULL;
      cmd_b = argv + i + 1;
      break;
    }
  }
  signal(SIGPIPE, SIG_IGN);
  /* The program whose exec line this is hangs up when it is done. */
  struct sigaction hangup;
  memset(&hangup, 0, sizeof hangup);
  hangup.sa_handler = on_hangup;
  sigaction(SIGHUP, &hangup, NULL);
  sigaction(SIGTERM, &hangup, NULL);
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  if (!cmd_b && isatty(0)) {
    struct termios raw;
    tcgetattr(0, &raw);
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
  }

  static Way a, b;
  pid_t pids[2] = {0, 0};
  const char *names[2] = {cmd_a[0], cmd_b ? cmd_b[0] : NULL};
  pids[0] = spawn(cmd_a, use_pipes, &a.in, &b.out);
  if (cmd_b) {
    pids[1] = spawn(cmd_b, use_pipes, &b.in, &a.out);
  } else {
    b.in = 0;
    a.out = 1;
  }
  a.direction = 'a';
  b.direction = 'b';
  a.open = b.open = 1;
  Way *ways[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) fcntl(ways[i]->in, F_SETFL, fcntl(ways[i]->in, F_GETFL) | O_NONBLOCK);

  struct rusage usage[2];
  memset(usage, 0, sizeof usage);
  int running = cmd_b ? 2 : 1;
  while (running == (cmd_b ? 2 : 1) && a.open && b.open && !hung_up) {
    int64_t next = INT64_MAX;
    for (int i = 0; i < 2; ++i) {
      int64_t due = pass_on(ways[i]);
      if (due < next) next = due;
    }
    struct pollfd fds[2] = {{a.in, POLLIN, 0}, {b.in, POLLIN, 0}};
    struct timespec timeout = {0, 200000000};
    if (next != INT64_MAX) {
      int64_t wait = next - now_ns();
      if (wait < 0) wait = 0;
      if (wait < 200000000) timeout.tv_nsec = wait;
    }
    if (ppoll(fds, 2, &timeout, NULL) > 0) {
      for (int i = 0; i < 2; ++i) {
        if (fds[i].revents & POLLIN) {
          if (!take(ways[i])) ways[i]->open = 0;
        } else if (fds[i].revents & (POLLHUP | POLLERR)) {
          ways[i]->open = 0;
        }
      }
    }
    for (int i = 0; i < 2; ++i) {
      if (pids[i] > 0 && wait4(pids[i], NULL, WNOHANG, &usage[i]) == pids[i]) {
        pids[i] = -pids[i];
        --running;
      }
    }
  }
  /* What is still held goes on its way. */
  for (int i = 0; i < 2; ++i) {
    if (ways[i]->open) take(ways[i]);
    for (;;) {
      int64_t due = pass_on(ways[i]);
      if (due == INT64_MAX) break;
      int64_t wait = due - now_ns();
      struct timespec pause = {0, (long)(wait > 0 ? wait : 0)};
      nanosleep(&pause, NULL);
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (pids[i] > 0) {
      kill(pids[i], SIGKILL);  /* its part is over; the program above us hangs up soon after */
      while (wait4(pids[i], NULL, 0, &usage[i]) < 0 && errno == EINTR) {
      }
    }
  }

  FILE *log = fopen(log_path, "w");
  if (!log) return 1;
  for (size_t i = 0; i < record_count; ++i) {
    fprintf(log, "%lld %c %02x\n", (long long)records[i].at_ns, records[i].direction, records[i].value);
  }
  for (int i = 0; i < 2; ++i) {
    if (!names[i]) continue;
    double cpu = usage[i].ru_utime.tv_sec + usage[i].ru_utime.tv_usec / 1e6 + usage[i].ru_stime.tv_sec +
                 usage[i].ru_stime.tv_usec / 1e6;
    const char *slash = strrchr(names[i], '/');
    fprintf(log, "cpu %s %.3f maxrss %ld\n", slash ? slash + 1 : names[i], cpu, usage[i].ru_maxrss);
  }
  fclose(log);
  return 0;
}

#!/usr/bin/env python3
"""Checks what crossed the wire between corvane_pc's telnet client and a
telnet server, from the two raw captures of a relay in between (socat -r
and -R): TO_SERVER holds the client's bytes, TO_CLIENT the server's.

  telnet_wire.py options terminal|plain TO_SERVER TO_CLIENT
      terminal: the client asks for BINARY both ways; of the server's
      requests it takes up BINARY, SUPPRESS-GO-AHEAD, TERMINAL-TYPE and
      WINDOW-SIZE on its side and lets the server take BINARY, ECHO and
      SUPPRESS-GO-AHEAD; everything else is refused, at least once.
      plain: the client asks for nothing and refuses every request.
  telnet_wire.py escapes TO_SERVER TO_CLIENT FILE SERVER_MODE CLIENT_MODE
      FILE crossed both ways. A direction is in binary mode when its
      sender's last word on BINARY was WILL, else it is a plain NVT; the
      modes must be the ones given (binary or nvt, for the bytes to the
      server and to the client). Each direction holds at least as many IAC
      IAC as FILE has 0xFF bytes; an nvt direction at least as many CR NUL
      as FILE has CRs not followed by LF, and no CR followed by anything
      but NUL or LF.
"""
import sys

IAC, SB, SE = 255, 250, 240
WILL, WONT, DO, DONT = 251, 252, 253, 254
NAMES = {WILL: "WILL", WONT: "WONT", DO: "DO", DONT: "DONT"}
BINARY, ECHO, SGA, TTYPE, NAWS = 0, 1, 3, 24, 31
CLIENT_WILL = {BINARY, SGA, TTYPE, NAWS}
SERVER_MAY = {BINARY, ECHO, SGA}


def parse(stream):
    """The negotiations (verb, option) and the data bytes of a capture, and
    how many 0xFF data bytes came as IAC IAC."""
    negotiations, data, escaped = [], bytearray(), 0
    i = 0
    while i < len(stream):
        b = stream[i]
        if b != IAC:
            data.append(b)
            i += 1
            continue
        verb = stream[i + 1] if i + 1 < len(stream) else None
        if verb == IAC:
            data.append(IAC)
            escaped += 1
            i += 2
        elif verb in NAMES:
            negotiations.append((verb, stream[i + 2]))
            i += 3
        elif verb == SB:
            end = stream.find(bytes([IAC, SE]), i)
            i = len(stream) if end < 0 else end + 2
        else:
            i += 2
    return negotiations, bytes(data), escaped


def name(verb, option):
    return "%s %d" % (NAMES[verb], option)


def check_options(kind, client, server):
    problems = []
    sent = [name(*n) for n in client]
    terminal = kind == "terminal"
    if terminal and not {"WILL 0", "DO 0"} <= set(sent):
        problems.append("the client did not ask for BINARY both ways: %s" % sent)
    refused = 0
    for verb, option in server:
        if verb not in (DO, WILL):
            continue
        agreeable = terminal and option in (CLIENT_WILL if verb == DO else SERVER_MAY)
        yes, no = (WILL, WONT) if verb == DO else (DO, DONT)
        if agreeable:
            # The server may later turn it off itself, and the client then
            # agrees: taken up once is enough.
            if name(yes, option) not in sent:
                problems.append("%s was not taken up" % name(verb, option))
        else:
            refused += 1
            if name(no, option) not in sent or name(yes, option) in sent:
                problems.append("%s was not refused" % name(verb, option))
    for verb, option in client:
        if verb in (WILL, DO) and not (terminal and option in
                                       (CLIENT_WILL if verb == WILL else SERVER_MAY)):
            problems.append("the client offered %s" % name(verb, option))
    if refused == 0:
        problems.append("the server asked for nothing to refuse")
    shown = " ".join(name(*n) for n in server if n[0] in (DO, WILL))
    return problems, "server asked %s; %d refused" % (shown, refused)


def cr_pairs(data):
    """(CR NUL, CR LF, CR followed by anything else) in a data stream."""
    nul = lf = other = 0
    for a, b in zip(data, data[1:]):
        if a == 13:
            nul += b == 0
            lf += b == 10
            other += b not in (0, 10)
    return nul, lf, other


def binary_mode(negotiations):
    """Whether the sender of these negotiations last said WILL BINARY."""
    words = [verb for verb, option in negotiations if option == BINARY and verb in (WILL, WONT)]
    return bool(words) and words[-1] == WILL


def check_escapes(captures, sent):
    problems, notes = [], []
    bare_crs = sum(1 for a, b in zip(sent, sent[1:] + b"x") if a == 13 and b != 10)
    for direction, stream, expected in captures:
        negotiations, data, escaped = parse(stream)
        mode = "binary" if binary_mode(negotiations) else "nvt"
        nul, _, other = cr_pairs(data)
        notes.append("%s: %s, %d IAC IAC, %d CR NUL" % (direction, mode, escaped, nul))
        if mode != expected:
            problems.append("%s: %s, not %s" % (direction, mode, expected))
        if escaped < sent.count(0xFF):
            problems.append("%s: %d IAC IAC for %d 0xFF" % (direction, escaped, sent.count(0xFF)))
        if mode == "nvt":
            if nul < bare_crs:
                problems.append("%s: %d CR NUL for %d CRs" % (direction, nul, bare_crs))
            if other:
                problems.append("%s: %d CRs followed by neither NUL nor LF" % (direction, other))
    return problems, "; ".join(notes)


def main():
    what, args = sys.argv[1], sys.argv[2:]
    if what == "options":
        kind, to_server, to_client = args
        problems, note = check_options(kind, parse(read(to_server))[0], parse(read(to_client))[0])
    else:
        to_server, to_client, sent, server_mode, client_mode = args
        problems, note = check_escapes([("to the server", read(to_server), server_mode),
                                        ("to the client", read(to_client), client_mode)],
                                       read(sent))
    print("  " + note)
    for p in problems:
        print("  " + p, file=sys.stderr)
    return 1 if problems else 0


def read(path):
    return open(path, "rb").read()


if __name__ == "__main__":
    sys.exit(main())

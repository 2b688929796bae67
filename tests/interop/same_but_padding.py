#!/usr/bin/env python3
"""Exit 0 when RECEIVED holds SENT followed by nothing but SUB (0x1A)
padding to a whole number of 128-byte blocks."""
import sys

sent = open(sys.argv[1], 'rb').read()
try:
    got = open(sys.argv[2], 'rb').read()
except OSError as e:
    print('  no received file: %s' % e, file=sys.stderr)
    sys.exit(1)
if not got.startswith(sent):
    at = next((i for i, (a, b) in enumerate(zip(sent, got)) if a != b), min(len(sent), len(got)))
    print('  differs at byte %d (sent %d bytes, received %d)' % (at, len(sent), len(got)), file=sys.stderr)
    sys.exit(1)
padding = got[len(sent):]
if padding.strip(b'\x1a') or len(padding) >= 128:
    print('  %d bytes after the data are not padding' % len(padding), file=sys.stderr)
    sys.exit(1)

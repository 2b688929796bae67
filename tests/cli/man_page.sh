#!/usr/bin/env bash
# The man page names every option --help names, renders without a warning,
# and the install target puts it and the programs in place.
#
# usage: man_page.sh CORVANE_PC MAN_PAGE BUILD_DIR
set -euo pipefail
exe=$(realpath "$1"); page=$(realpath "$2"); build=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

options=$("$exe" --help | grep -o -- '--[a-z0-9-]*' | sort -u)
[ -n "$options" ] || fail "--help names no options"
for option in $options; do
  grep -qF -- "${option//-/\\-}" "$page" || fail "the man page does not explain $option"
done
# Every option in --help comes with an example.
examples=$("$exe" --help | grep -c '^ *e\.g\. ' || true)
listed=$("$exe" --help | grep -cE '^  --[a-z]' || true)
[ "$examples" -ge "$listed" ] || fail "--help has $examples examples for $listed options"

if command -v groff >/dev/null; then
  warnings=$(groff -man -ww -Tutf8 "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the man page renders with warnings: $warnings"
else
  fail "groff is not installed"
fi

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for installed in share/man/man1/corvane.1 bin/corvane_pc bin/corvane_patch; do
  [ -e "$work/prefix/$installed" ] || fail "the install target leaves out $installed"
done
[ "$failures" -eq 0 ] || exit 1
echo "man page and install: ok"

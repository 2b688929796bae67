#!/usr/bin/env bash
# The README's examples, run as written in a directory laid out like a fresh
# clone (build/corvane_pc and build/corvane_patch, nothing else). Each
# corvane_pc example runs headless with a key script that quits through the
# menu; it must come up and return to DOS. An example whose line stands for
# the reader's own (ssh host, bbs.example, port 2323, /dev/ttyUSB0) may
# instead fail to reach it, in one line naming it. The patch tool's examples
# must succeed on the build they name.
set -uo pipefail
readme=$(realpath "$1")
exe=$(realpath "$2")
patch_tool=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A fresh directory per example, as a fresh clone would be.
fresh_clone() {
  rm -rf "$work/clone"
  mkdir -p "$work/clone/build"
  cp "$exe" "$work/clone/build/corvane_pc"
  cp "$patch_tool" "$work/clone/build/corvane_patch"
}

cat > "$work/quit.keys" <<'EOF'
wait-for "Type ESCape for Menu" 60
key Esc
wait-for "Command:" 30
type q
wait 60
EOF

# The code block of "Using corvane_pc": one example a line, comment after #.
examples=$(awk '/^## Using corvane_pc/ { section = 1 }
                section && /^```sh/ { block = 1; next }
                block && /^```/ { exit }
                block' "$readme" | sed 's/ *# .*$//')
[ -n "$examples" ] || fail "no examples found in $readme"

# The reader's own hosts and devices, and the programs an example relies on.
placeholders='localhost:2323|bbs\.example:23|/dev/ttyUSB0|command not found: (ssh|nc)$'

while IFS= read -r example; do
  [ -n "$example" ] || continue
  fresh_clone
  case "$example" in
    *"--help"* | *"--version"*)
      out=$(cd "$work/clone" && bash -c "$example" 2>&1)
      code=$?
      [ "$code" -eq 0 ] && grep -q "corvane_pc\|Usage" <<<"$out" || fail "$example -> exit $code: $out"
      continue
      ;;
  esac
  # An example that puts the program on COM2 must give COM2 a cable.
  if grep -qE '(^| )/2( |$)' <<<"$example" && ! grep -q -- "--com2=" <<<"$example"; then
    fail "$example: the program runs on COM2 (/2), which has no cable"
  fi
  out=$(cd "$work/clone" && bash -c "$example --headless --keys=$work/quit.keys --dump=$work/screen.txt" \
          2>&1 </dev/null)
  code=$?
  if [ "$code" -eq 0 ]; then
    grep -q "Returning to DOS" "$work/screen.txt" || fail "$example: did not quit: $(cat "$work/screen.txt")"
  elif [ "$(wc -l <<<"$out")" -ne 1 ] || ! grep -qE "$placeholders" <<<"$out"; then
    fail "$example -> exit $code: $out"
  fi
  rm -f "$work/screen.txt"
done <<<"$examples"

# The patch tool's examples, from the prose: `build/corvane_patch ...`.
patch_examples=$(grep -o '`build/corvane_patch [^`]*`' "$readme" | tr -d '`')
[ -n "$patch_examples" ] || fail "no patch tool examples found in $readme"
fresh_clone
while IFS= read -r example; do
  out=$(cd "$work/clone" && bash -c "$example" 2>&1)
  code=$?
  [ "$code" -eq 0 ] || fail "$example -> exit $code: $out"
done <<<"$patch_examples"

[ "$failures" -eq 0 ] && echo "README examples: ok"
exit "$failures"

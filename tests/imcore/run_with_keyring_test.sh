#!/bin/bash
# tests/imcore/run-with-keyring on a machine without gnome-keyring: the test
# it wraps would skip itself and pass, so the wrapper reports a capability
# skip (exit 77, named for scripts/test's summary) or, where every test must
# run, fails.
# Usage: run_with_keyring_test.sh WRAPPER
set -euo pipefail
wrapper=$1
work=$(mktemp -d /tmp/talvix-keyring-wrapper-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# A PATH where neither gnome-keyring-daemon nor dbus-run-session is found,
# and a program that would pass.
mkdir -p "$work/bin"
ln -s /bin/true "$work/bin/would-pass"
for tool in basename; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done

status=0
env -u CI -u TALVIX_REQUIRE_CAPABILITIES PATH="$work/bin" TALVIX_CAPABILITY_SKIPS="$work/skips" \
  /bin/bash "$wrapper" "$work/bin/would-pass" 2>"$work/err" || status=$?
[ "$status" -eq 77 ] || fail "without a keyring the wrapper exited $status, not 77 (skipped)"
grep -q "would-pass: gnome-keyring or dbus-run-session missing" "$work/skips" ||
  fail "the skip is not named for the run's summary: $(cat "$work/skips" 2>/dev/null)"

for required in CI=true TALVIX_REQUIRE_CAPABILITIES=1; do
  status=0
  env -u CI -u TALVIX_REQUIRE_CAPABILITIES PATH="$work/bin" "$required" \
    /bin/bash "$wrapper" "$work/bin/would-pass" 2>"$work/err" || status=$?
  [ "$status" -ne 0 ] && [ "$status" -ne 77 ] || fail "with $required the wrapper exited $status"
done
echo "a run without a keyring is a skip, or a failure where it must run"

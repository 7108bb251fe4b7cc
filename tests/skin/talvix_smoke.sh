#!/bin/bash
# Smoke test: talvix starts from the build tree and shows its skinned frame;
# the screenshot script saves a picture of it, which must be a real PNG of
# a window-sized area.
set -euo pipefail
shot_script=$1
out=$2
rm -f "$out"
"$shot_script" "$out"
[ -s "$out" ] || { echo "no screenshot written" >&2; exit 1; }
head -c 8 "$out" | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a" || { echo "not a PNG" >&2; exit 1; }
# PNG header: width and height, big-endian, at bytes 16..23.
read -r w h < <(od -An -tu1 -j16 -N8 "$out" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
echo "screenshot $out: ${w}x${h}"
[ "$w" -ge 300 ] && [ "$h" -ge 600 ] || { echo "the window is smaller than the skinned panel" >&2; exit 1; }

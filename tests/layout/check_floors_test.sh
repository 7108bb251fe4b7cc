#!/bin/bash
# The floors check against small trees: each case lays out files, runs the
# check and compares its exit status and one line it must print.
# Usage: check_floors_test.sh path/to/check-floors
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# tree NAME GIT|PLAIN FILE=CONTENT...: a tree of its own for one case.
tree() {
  local dir=$work/$1 kind=$2
  shift 2
  mkdir -p "$dir"
  for spec in "$@"; do
    mkdir -p "$dir/$(dirname "${spec%%=*}")"
    printf '%b\n' "${spec#*=}" > "$dir/${spec%%=*}"
  done
  if [ "$kind" = GIT ]; then
    git -C "$dir" init -q && git -C "$dir" add -A
  fi
  echo "$dir"
}

# expect CASE STATUS LINE TREE: the check exits STATUS and prints LINE (a
# fixed string; empty: prints nothing).
expect() {
  local name=$1 status=$2 line=$3 dir=$4 out rc
  out=$("$check" "$dir" 2>&1)
  rc=$?
  if [ "$rc" -ne "$status" ]; then
    echo "FAIL $name: exit $rc, expected $status; output:"; echo "$out"; failures=$((failures + 1)); return
  fi
  if [ -z "$line" ] && [ -n "$out" ]; then
    echo "FAIL $name: expected no output, got:"; echo "$out"; failures=$((failures + 1)); return
  fi
  if [ -n "$line" ] && ! grep -qF -- "$line" <<<"$out"; then
    echo "FAIL $name: no line '$line' in:"; echo "$out"; failures=$((failures + 1)); return
  fi
  echo "ok   $name"
}

base=(imsdk/Model.h='#pragma once' platform/core/Core.h='#include "Model.h"'
      widgets/Button.h='#include "Core.h"\n#include <vector>' client/App.cpp='#include "Button.h"\n#include "Model.h"')

expect "downward includes pass" 0 "" "$(tree down GIT "${base[@]}")"
expect "an include up a floor is named with both floors" 1 \
  "platform/core/Late.cpp:2: widgets/Button.h  (platform, stand-ins below the windows -> widgets, controls)" \
  "$(tree up GIT "${base[@]}" platform/core/Late.cpp='#include "Core.h"\n#include "Button.h"')"
expect "a path include up a floor" 1 "platform/core/Path.cpp:1: widgets/Button.h" \
  "$(tree path GIT "${base[@]}" platform/core/Path.cpp='#include "../../widgets/Button.h"')"
expect "the data model may use the XML wrapper" 0 "" \
  "$(tree xml GIT "${base[@]}" platform/xml2/wxXml2.h='#pragma once' imsdk/Dax_Xml2.h='#include "wxXml2.h"')"
expect "the data model may not use the rest of its floor above" 1 "imsdk/Uses.h:1: platform/core/Core.h" \
  "$(tree model GIT "${base[@]}" imsdk/Uses.h='#include "Core.h"')"
expect "a header of the folder's own shadows a higher one" 0 "" \
  "$(tree shadow GIT "${base[@]}" platform/core/Button.h='#pragma once' platform/core/Own.cpp='#include "Button.h"')"
expect "a name only higher floors have is up" 1 "platform/core/Both.cpp:1: widgets/Twice.h" \
  "$(tree twice GIT "${base[@]}" widgets/Twice.h= client/Twice.h= platform/core/Both.cpp='#include "Twice.h"')"
expect "same-floor folders may use each other" 0 "" \
  "$(tree side GIT "${base[@]}" softphone/Wire.h= telephony/Api.cpp='#include "Wire.h"' softphone/Cam.cpp='#include "Api.h"' telephony/Api.h=)"
expect "a link up a floor is named with its targets" 1 \
  "platform/core/CMakeLists.txt (core links buttons): widgets" \
  "$(tree link GIT "${base[@]}" widgets/CMakeLists.txt='add_library(buttons STATIC Button.cpp)' \
     platform/core/CMakeLists.txt='add_library(core STATIC Core.cpp)\n# target_link_libraries(core PUBLIC nothing)\ntarget_link_libraries(core\n  PUBLIC\n  buttons)')"
expect "a folder with code and no floor fails" 1 "newarea/: a top folder with code but no floor" \
  "$(tree unplaced GIT "${base[@]}" newarea/New.cpp='#include "Model.h"')"
expect "an upward include outside git is found too" 1 "platform/core/Late.cpp:1: widgets/Button.h" \
  "$(tree plain PLAIN "${base[@]}" platform/core/Late.cpp='#include "Button.h"')"
expect "files outside the index are not checked" 0 "" \
  "$(d=$(tree index GIT "${base[@]}"); printf '#include "Button.h"\n' > "$d/platform/core/Stray.cpp"; echo "$d")"

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }

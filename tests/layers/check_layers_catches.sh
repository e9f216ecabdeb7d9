#!/usr/bin/env bash
# The layer check fails on each kind of fault it is there for, in a small tree of its own, and
# passes on the same tree without them.
#   check_layers_catches.sh CHECK_SCRIPT
set -uo pipefail
check=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failed=0

make_tree() {
  rm -rf "$root/src"
  mkdir -p "$root/src/platform/low" "$root/src/mid" "$root/src/mid/inner" "$root/src/top"
  printf 'platform/low\nmid\nmid/inner\ntop\n' >"$root/src/folder_order.txt"
  echo '#include "platform/low/a.h"' >"$root/src/mid/b.h"
  echo '#include "mid/b.h"' >"$root/src/mid/inner/c.h"
  echo '#include "mid/inner/c.h"' >"$root/src/top/d.h"
  echo '#pragma once' >"$root/src/platform/low/a.h"
  echo '#include "top/d.h"' >"$root/src/main.cpp"
}

expect() {
  local want=$1 what=$2
  "$check" "$root" >/dev/null
  local got=$?
  if { [ "$want" = pass ] && [ $got -ne 0 ]; } || { [ "$want" = fail ] && [ $got -eq 0 ]; }; then
    echo "expected the check to $want: $what"
    failed=1
  fi
}

make_tree
expect pass "a tree without faults"

make_tree
echo '#include "top/d.h"' >>"$root/src/mid/b.h"
expect fail "an include from a lower folder to a higher one"

make_tree
printf 'platform/low\nmid\ntop\nmid/inner\n' >"$root/src/folder_order.txt"
expect fail "a nested folder ranked apart from its parent"

make_tree
mkdir -p "$root/src/stray" && echo '#pragma once' >"$root/src/stray/e.h"
expect fail "a folder missing from the order"

make_tree
echo 'std::lock_guard lock(m);' >"$root/src/mid/b.cpp"
expect fail "a plain lock in a part of the program"

make_tree
echo '#include <QWidget>' >"$root/src/top/d.h"
expect fail "Qt outside the Qt binding"

exit $failed

#!/usr/bin/env bash
# Keeps the layers apart, over the sources:
# - src/folder_order.txt lists the folders from the bottom of the program to its top, as the
#   build adds them; a file includes only its own folder and folders below it;
# - a folder nested inside another comes right after it (and its other nested folders), so
#   the tree shows the ranks;
# - only the Qt binding, the shell layer and main.cpp include Qt;
# - the parts of the program lock with platform::MarkedLock, so the headless window can tell
#   a control touched while a lock is held (a plain std::lock_guard or unique_lock hides it).
#   check_layers.sh SOURCE_DIR
set -uo pipefail
src="$1/src"
failed=0
fail() {
  echo "$*"
  failed=1
}

mapfile -t order < <(grep -v '^#' "$src/folder_order.txt" | grep -v '^[[:space:]]*$')
declare -A rank
for i in "${!order[@]}"; do
  rank[${order[$i]}]=$i
done
top=${#order[@]}

# The folder a file belongs to: the longest listed folder holding it; main.cpp is the top.
folder_of() {
  local path=$1 best="" f
  for f in "${order[@]}"; do
    if [[ $path == "$f/"* && ${#f} -gt ${#best} ]]; then
      best=$f
    fi
  done
  echo "$best"
}

# Nested folders follow their parent.
for i in "${!order[@]}"; do
  f=${order[$i]}
  parent=$(folder_of "$f")
  [ -z "$parent" ] && continue
  for ((j = rank[$parent] + 1; j < i; j++)); do
    if [[ ${order[$j]} != "$parent/"* ]]; then
      fail "folder order: $f is nested in $parent but ${order[$j]} comes between them"
    fi
  done
done

# Every folder with sources is listed.
while IFS= read -r dir; do
  rel=${dir#"$src/"}
  [ -n "$(folder_of "$rel/x")" ] || fail "folder order: $rel is not listed in src/folder_order.txt"
done < <(find "$src" -mindepth 2 \( -name '*.cpp' -o -name '*.h' \) -printf '%h\n' | sort -u)

# No include runs upward.
while IFS= read -r file; do
  rel=${file#"$src/"}
  if [ "$rel" = main.cpp ]; then
    own=$top
  else
    f=$(folder_of "$rel")
    [ -z "$f" ] && continue  # reported above as a folder not listed
    own=${rank[$f]}
  fi
  while IFS= read -r line; do
    inc=$(sed -E 's/^[0-9]+:#include "([^"]+)".*/\1/' <<<"$line")
    target=$(folder_of "$inc")
    [ -z "$target" ] && continue
    if ((rank[$target] > own)); then
      fail "upward include: $rel:${line%%:*} includes $inc ($target is above ${f:-main.cpp})"
    fi
  done < <(grep -nE '^#include "[^"]+"' "$file")
done < <(find "$src" -name '*.h' -o -name '*.cpp')

# Qt stays in the Qt binding, the shell layer and main.cpp.
while IFS= read -r hit; do
  fail "Qt outside ui/qt, platform/shell and main.cpp: $hit"
done < <(find "$src" \( -name '*.h' -o -name '*.cpp' \) -not -path "$src/ui/qt/*" \
  -not -path "$src/platform/shell/*" -not -path "$src/main.cpp" -print0 |
  xargs -0 grep -nE '#include <Q|#include "ui/qt/' /dev/null)

# The parts lock with the marked lock.
parts=()
for f in "${order[@]}"; do
  [[ $f == platform/* || $f == ui || $f == ui/* ]] && continue
  [ -d "$src/$f" ] && parts+=("$src/$f")
done
while IFS= read -r hit; do
  fail "plain lock in a part of the program (use platform::MarkedLock): $hit"
done < <(find "${parts[@]}" \( -name '*.h' -o -name '*.cpp' \) -print0 |
  xargs -0 grep -nE 'std::(lock_guard|unique_lock|scoped_lock)' /dev/null)

exit $failed

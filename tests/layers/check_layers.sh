#!/usr/bin/env bash
# Keeps the layers apart: the platform layers include nothing of the system or the window
# layer, and only the Qt binding, the shell layer and main.cpp include Qt.
#   check_layers.sh SOURCE_DIR
set -uo pipefail
src="$1/src"
failed=0

# Prints the offending lines and fails when `pattern` occurs in the given files.
forbid() {
  local what=$1 pattern=$2
  shift 2
  local hits
  hits=$(grep -nE "$pattern" "$@" 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "$what:"
    echo "$hits"
    failed=1
  fi
}

mapfile -t platform < <(find "$src/platform" -name '*.h' -o -name '*.cpp')
forbid "platform/ includes the system or the window layer" \
  '#include "(ui|app|ftp|transfer|remote_ops|local|icons|profiles|cli)/' "${platform[@]}"

mapfile -t no_qt < <(find "$src" \( -name '*.h' -o -name '*.cpp' \) \
  -not -path "$src/ui/qt/*" -not -path "$src/platform/shell/*" -not -path "$src/main.cpp")
forbid "Qt outside ui/qt, platform/shell and main.cpp" '#include <Q' "${no_qt[@]}"
forbid "the Qt binding included outside itself" '#include "ui/qt/' "${no_qt[@]}"

exit $failed

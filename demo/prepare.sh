#!/usr/bin/env bash
# demo/prepare.sh TREE LOCAL
# Makes the demo server's files at TREE: a copy of demo/remote with the generated samples and a
# sparse 5 GiB file (it takes no disk space). Makes the local sample folder at LOCAL, a copy of
# demo/local with its samples, unless LOCAL exists already (so that downloads into it stay).
# Nothing is ever written into demo/ itself.
set -euo pipefail

demo=$(cd "$(dirname "$0")" && pwd)
tree=$1
local_dir=$2
python=/usr/bin/python3

mkdir -p "$tree"
cp -r "$demo/remote/." "$tree/"
"$python" "$demo/samples.py" remote "$tree"
mkdir -p "$tree/大文件"
truncate -s 5G "$tree/大文件/系统镜像.iso"

if [ ! -d "$local_dir" ]; then
  mkdir -p "$local_dir"
  cp -r "$demo/local/." "$local_dir/"
  "$python" "$demo/samples.py" local "$local_dir"
fi

#!/usr/bin/env bash
# build.sh [DIR] [cmake options...] [--target TARGET...]: configures DIR (default build/) and builds every
# target, or only those named. The generator is CMake's own default (Make) unless the options name one
# (-G) or DIR was configured with one already; a generator asked for that differs from DIR's starts DIR's
# configuration afresh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}; shift || true
options=() targets=()
while (($#)); do
  if [ "$1" = --target ]; then
    shift
    targets=("$@")
    break
  fi
  options+=("$1")
  shift
done
generator=""
for ((i = 0; i < ${#options[@]}; i++)); do
  case "${options[i]}" in
    -G) generator=${options[i + 1]:-} ;;
    -G*) generator=${options[i]#-G} ;;
  esac
done
cache="$dir/CMakeCache.txt"
if [ -n "$generator" ] && [ -f "$cache" ] && ! grep -qx "CMAKE_GENERATOR:INTERNAL=$generator" "$cache"; then
  rm -rf "$cache" "$dir/CMakeFiles"
fi
cmake -S "$root" -B "$dir" "${options[@]}" >/dev/null
if ((${#targets[@]})); then
  cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"
else
  cmake --build "$dir" --parallel "$(nproc)"
fi

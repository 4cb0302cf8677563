#!/usr/bin/env bash
# Makes release artefacts into dist/: a Debian package for each Linux
# target (amd64, arm64, armhf, i386, riscv64), the Windows ZIP, and
# SHA256SUMS. Each is built from its preset with the program alone; the
# riscv64 program is linked statically (Debian 12 has no riscv64 libraries
# for its Depends).
#   tools/dist.sh                 builds each program for the packages alone
#   tools/dist.sh amd64 arm64     only these (amd64 arm64 armhf i386 riscv64
#                                 win64): amd64 alone needs no cross compiler
#   tools/dist.sh --from-builds   packs the programs of each preset's own build
#                                 (the test stages'), building what is missing
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
from_builds=false
[ "${1:-}" = --from-builds ] && { from_builds=true; shift; }
declare -A presets=([amd64]=release [arm64]=aarch64 [armhf]=armhf [i386]=i686 [riscv64]=riscv64 [win64]=windows)
wanted=("$@")
((${#wanted[@]})) || wanted=(amd64 arm64 armhf i386 riscv64 win64)
for name in "${wanted[@]}"; do
  [ -n "${presets[$name]:-}" ] || { echo "tools/dist.sh: no target '$name' (amd64 arm64 armhf i386 riscv64 win64)"; exit 2; }
done
if [ "${wanted[*]}" = amd64 ]; then
  bash tools/deps.sh package  # the host's compiler and what makes a package
else
  bash tools/deps.sh tests  # the cross compilers and the targets' libraries
fi
rm -rf dist
mkdir dist
for name in "${wanted[@]}"; do
  preset=${presets[$name]}
  echo "=== $preset"
  if $from_builds; then
    build=build-$preset  # each preset's binaryDir
    [ "$preset" = release ] && build=build
    [ -f "$build/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
    cmake --build "$build" --target pibench $([ "$preset" = riscv64 ] && echo pibench_static)
  else
    build="build-dist/$preset"
    options=(-DBUILD_TESTING=OFF -DPIBENCH_BENCH=OFF)
    cmake --preset "$preset" -B "$build" --no-warn-unused-cli "${options[@]}" >/dev/null
    cmake --build "$build"
  fi
  rm -rf "$build/package"
  (cd "$build" && cpack -B "$top/$build/package" >/dev/null)
  cp "$build"/package/*.deb "$build"/package/*.zip dist/ 2>/dev/null || true
done
(cd dist && shopt -s nullglob && made=(*.deb *.zip) && sha256sum -- "${made[@]}" >SHA256SUMS)
ls -l dist

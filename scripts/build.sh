#!/usr/bin/env bash
# Configures (once) and builds a preset: scripts/build.sh PRESET [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
shift || true
if [[ ! -f "build/$preset/CMakeCache.txt" ]]; then
  cmake --preset "$preset" >/dev/null
fi
args=()
for t in "$@"; do args+=(--target "$t"); done
cmake --build "build/$preset" -j "$(scripts/jobs.sh)" "${args[@]}"

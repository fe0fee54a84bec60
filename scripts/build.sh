#!/usr/bin/env bash
# Configures and builds one of the builds that CMakePresets.json names (default: plain, into
# build/): plain, asan, tsan or fuzz. Each build folder has programs.sh, the paths of its programs.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-plain}

cmake --preset "$preset" > /dev/null
cmake --build --preset "$preset"

#!/usr/bin/env bash
# Configures and builds into a build folder (default: build). Extra arguments go to CMake's
# configure step, for example -DKPX_SANITIZE=thread. The prefix is /usr, as the README's install
# commands configure it, so that the package the tests build is the one users build.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build}
shift || true

if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_INSTALL_PREFIX=/usr "$@"
fi
cmake --build "$dir"

#!/usr/bin/env bash
# Installs the build into a temporary prefix, then builds a small program
# against it twice: through find_package(Velmora) and through pkg-config.
#   check_install.sh BUILD_DIR SOURCE_DIR [EXTRA_CXX_FLAGS]
set -euo pipefail
build="$1"
source="$2"
flags="${3:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/velmora_install.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$source/tests/install/consumer" -B "$work/consumer" -G Ninja \
  -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$work/consumer" >/dev/null
export LD_LIBRARY_PATH="$work/prefix/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export FONTCONFIG_FILE="$work/prefix/share/velmora/fonts.conf"
export ASAN_OPTIONS="detect_leaks=0"
"$work/consumer/consumer"
export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig"
# shellcheck disable=SC2046,SC2086
g++ $flags -o "$work/consumer_pc" "$source/tests/install/consumer/main.cpp" $(pkg-config --cflags --libs velmora)
"$work/consumer_pc"
echo "installed copy builds and runs"

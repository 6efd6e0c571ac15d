#!/usr/bin/env bash
# Installs the build into a temporary prefix, then builds small programs
# against it, one per installed library, through find_package(Velmora), and
# the runtime and dataset ones again through pkg-config.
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
for program in consumer consumer_static consumer_dataset consumer_dataset_static consumer_platform; do
  "$work/consumer/$program"
done
export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig"
# shellcheck disable=SC2046,SC2086
g++ $flags -o "$work/consumer_pc" "$source/tests/install/consumer/main.cpp" $(pkg-config --cflags --libs velmora)
"$work/consumer_pc"
# shellcheck disable=SC2046,SC2086
g++ $flags -o "$work/consumer_dataset_pc" "$source/tests/install/consumer/dataset.cpp" \
  $(pkg-config --cflags --libs velmoradataset)
"$work/consumer_dataset_pc"
echo "installed copy builds and runs"

#!/usr/bin/env bash
# Installs the synthesis library into a temporary prefix, moves that prefix elsewhere, and
# builds the examples (C++ and C) against the moved copy alone, once with CMake's find_package
# and once with pkg-config. Each build must render a sound sample for sample as tonegen does.
#   install_test.sh BUILD_DIR SOURCE_DIR TONEGEN
set -euo pipefail
build=$1 source=$2 tonegen=$3
unset LD_LIBRARY_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for component in synth synth-dev; do
  cmake --install "$build" --component "$component" --prefix "$work/staged" >/dev/null
done
# A moved tree must still work: nothing may point back at where it was installed.
mv "$work/staged" "$work/prefix"
prefix=$work/prefix
cp -r "$source/examples" "$work/examples"

printf '4 30 10 2 1 2 1 1.5 500 2\r\n' >"$work/sound.tnf"
"$tonegen" --wav "$work/expected.wav" "$work/sound.tnf"

same_as_tonegen() { # WAV: the same format and samples as tonegen's
  python3 - "$work/expected.wav" "$1" <<'PY'
import sys, wave
expected, got = (wave.open(p, "rb") for p in sys.argv[1:3])
assert got.getparams() == expected.getparams(), (got.getparams(), expected.getparams())
assert got.getnframes() > 0
assert got.readframes(got.getnframes()) == expected.readframes(expected.getnframes()), "samples differ"
PY
}

uses_installed_library() { # PROGRAM: it loads the library from the moved prefix
  local loaded
  loaded=$(ldd "$1" | awk '$1 == "libtonbrix-synth.so.1" { print $3 }')
  [[ $loaded == "$prefix"/* ]] || { echo "$1 loads the library from '$loaded'" >&2; exit 1; }
}

strict=(-Wall -Wextra -Wpedantic -Werror)

echo "== find_package(TonbrixSynth)"
cmake -S "$work/examples" -B "$work/cmake-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_CXX_FLAGS="${strict[*]}" \
  -DCMAKE_C_FLAGS="${strict[*]}" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
for example in render_sound render_sound_c; do
  uses_installed_library "$work/cmake-build/$example"
  "$work/cmake-build/$example" "$work/sound.tnf" "$work/cmake-$example.wav"
  same_as_tonegen "$work/cmake-$example.wav"
done

echo "== pkg-config tonbrix-synth"
pc=$(find "$prefix" -name tonbrix-synth.pc)
export PKG_CONFIG_PATH=${pc%/*}
# The header alone, C++17, no include folder but the installed one.
# The package's version is the one the installed header says.
header=$(pkg-config --variable=includedir tonbrix-synth)/tonbrix_synth.h
said=$(awk '/^#define TONBRIX_SYNTH_VERSION_(MAJOR|MINOR|PATCH) / { v = v sep $3; sep = "." } END { print v }' "$header")
[[ $said == "$(pkg-config --modversion tonbrix-synth)" ]] ||
  { echo "the header says version '$said', pkg-config $(pkg-config --modversion tonbrix-synth)" >&2; exit 1; }
read -ra flags <<<"$(pkg-config --cflags --libs tonbrix-synth)"
c++ -std=c++17 "${strict[@]}" "$work/examples/render_sound.cpp" "${flags[@]}" \
  -o "$work/render_sound"
export LD_LIBRARY_PATH=$(pkg-config --variable=libdir tonbrix-synth)
uses_installed_library "$work/render_sound"
"$work/render_sound" "$work/sound.tnf" "$work/pkg-config.wav"
same_as_tonegen "$work/pkg-config.wav"
# The C header alone, C99, linked by the C compiler.
cc -std=c99 "${strict[@]}" "$work/examples/render_sound.c" "${flags[@]}" -o "$work/render_sound_c"
uses_installed_library "$work/render_sound_c"
"$work/render_sound_c" "$work/sound.tnf" "$work/pkg-config-c.wav"
same_as_tonegen "$work/pkg-config-c.wav"

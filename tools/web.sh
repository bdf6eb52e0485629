#!/usr/bin/env bash
# Builds the browser version of the game into build-web/: stride.html, .js, .wasm and .data for the page,
# and stride-node.js (+ .wasm), the same game for headless runs under node with the host's files.
#
#   tools/web.sh              install what is missing, build the dependencies once, build the game
#   tools/web.sh --deps-only  stop after the dependencies
#   tools/web.sh --compare STRIDE
#                             then play the recorded runs headless under node and with the desktop
#                             executable STRIDE, and fail unless their traces and reports are the same
#   tools/web.sh --serve      then serve the page on this machine: http://127.0.0.1:8080/stride.html
#   tools/web.sh --serve-lan  the same, open to the local network (a phone on the same Wi-Fi)
#
# The dependencies (Bullet, SDL2, SDL2_mixer) are built from Debian's source packages, fetched through a
# private package list under build-web/deps (the system's package setup is not changed), into
# build-web/deps/prefix, which later runs reuse. Delete that folder to rebuild them.
# STRIDE_WEB_BUILD names another build folder; JOBS the number of parallel jobs; PORT the served port.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${STRIDE_WEB_BUILD:-$root/build-web}
deps=$out/deps
prefix=$deps/prefix
jobs=${JOBS:-$(nproc)}
deps_only=0
desktop=""
serve=""
while [ $# -gt 0 ]; do
  case $1 in
    --deps-only) deps_only=1 ;;
    --compare)
      [ $# -ge 2 ] || { echo "--compare needs the desktop stride executable" >&2; exit 2; }
      desktop=$(realpath "$2"); shift
      [ -x "$desktop" ] || { echo "$desktop is not an executable" >&2; exit 2; } ;;
    --serve) serve=local ;;
    --serve-lan) serve=lan ;;
    -h|--help) sed -n '2,16s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
if [ -n "$serve" ] && [ -n "$desktop" ]; then echo "--serve and --compare do not go together" >&2; exit 2; fi

# ---- tools: the compiler, the headers the game shares with the desktop build, the fonts it packages,
# and the browser the page is tested in.
packages=(emscripten nodejs cmake ninja-build dpkg-dev g++ zlib1g-dev nlohmann-json3-dev libcli11-dev libstb-dev
          fonts-dejavu-core fonttools chromium)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A node installed outside the package manager serves as well.
if [ ${#missing[@]} -gt 0 ] && command -v node >/dev/null; then
  kept=(); for p in "${missing[@]}"; do [ "$p" = nodejs ] || kept+=("$p"); done; missing=("${kept[@]+"${kept[@]}"}")
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Debian's emscripten runs its JavaScript tools with the system's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# ---- dependencies, from source packages, once
sources=(bullet libsdl2 libsdl2-mixer)
stamp=$prefix/.built
want_stamp="$(emcc --version | sed -n 1p); ${sources[*]}; wav-only mixer; v1"

fetch_sources() {
  local codename uri
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || { echo "cannot tell the Debian release from /etc/os-release" >&2; exit 1; }
  # The source list names the same mirror the system installs its packages from.
  uri=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(IDENTIFIER)' |
        awk -v c="$codename" '$2 == c && $3 == "Packages" { print $1; exit }')
  [ -n "$uri" ] || { echo "no package source for $codename is configured" >&2; exit 1; }
  local apt=$deps/apt
  rm -rf "$apt" "$deps/src"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$deps/src"
  {
    echo "Types: deb-src"
    echo "URIs: $uri"
    echo "Suites: $codename"
    echo "Components: main"
    [ -f /usr/share/keyrings/debian-archive-keyring.gpg ] &&
      echo "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
  } > "$apt/web.sources"
  local opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt/parts"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
  mkdir -p "$apt/parts" && mv "$apt/web.sources" "$apt/parts/"
  echo "== fetching the source packages: ${sources[*]}"
  apt-get "${opts[@]}" update -qq
  (cd "$deps/src" && apt-get "${opts[@]}" source -qq "${sources[@]}")
}

# The one folder a source package unpacked to.
source_dir() {
  local found=()
  for d in "$deps/src/$1"-[0-9]*/; do [ -d "$d" ] && found+=("${d%/}"); done
  [ ${#found[@]} -eq 1 ] || { echo "expected one unpacked $1 source in $deps/src" >&2; exit 1; }
  echo "${found[0]}"
}

build_deps() {
  fetch_sources
  rm -rf "$prefix" "$deps/build"
  local common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
                -DCMAKE_POLICY_DEFAULT_CMP0069=NEW -Wno-dev)
  echo "== Bullet"
  emcmake cmake -S "$(source_dir bullet)" -B "$deps/build/bullet" "${common[@]}" -DBUILD_SHARED_LIBS=OFF \
    -DINSTALL_LIBS=ON -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF \
    -DBUILD_CLSOCKET=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_EGL=OFF > "$deps/bullet.log"
  cmake --build "$deps/build/bullet" -j "$jobs" --target install >> "$deps/bullet.log"
  echo "== SDL2 (its configure step takes a few minutes)"
  emcmake cmake -S "$(source_dir libsdl2)" -B "$deps/build/sdl2" "${common[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF > "$deps/sdl2.log"
  cmake --build "$deps/build/sdl2" -j "$jobs" --target install >> "$deps/sdl2.log"
  echo "== SDL2_mixer (WAV only: the game's sounds are WAV files)"
  emcmake cmake -S "$(source_dir libsdl2-mixer)" -B "$deps/build/mixer" "${common[@]}" -DBUILD_SHARED_LIBS=OFF \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2" > "$deps/mixer.log"
  cmake --build "$deps/build/mixer" -j "$jobs" --target install >> "$deps/mixer.log"
  echo "$want_stamp" > "$stamp"
}

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want_stamp" ]; then
  echo "== dependencies: reusing $prefix"
else
  build_deps
fi
[ $deps_only -eq 1 ] && exit 0

# ---- the host's program that makes the page's smaller copies of the level cards' pictures
picture_tool=$out/host/picture-copies
if [ ! -x "$picture_tool" ] || [ "$root/web/PictureCopies.cpp" -nt "$picture_tool" ]; then
  echo "== picture-copies (for the host)"
  mkdir -p "$out/host"
  c++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror "$root/web/PictureCopies.cpp" -lz -o "$picture_tool"
fi

# ---- the game
echo "== the game"
mkdir -p "$out"
emcmake cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTRIDE_WERROR=ON \
  -DSTRIDE_WEB_PREFIX="$prefix" -DSTRIDE_WEB_PICTURE_TOOL="$picture_tool" > "$out/configure.log" ||
  { cat "$out/configure.log"; exit 1; }
cmake --build "$out" -j "$jobs"

echo "== download size (bytes, and gzip -9)"
total=0; total_gz=0
for f in stride.html stride.js stride.wasm stride.data; do
  raw=$(stat -c %s "$out/$f"); gz=$(gzip -9c "$out/$f" | wc -c)
  total=$((total + raw)); total_gz=$((total_gz + gz))
  printf '  %-12s %9d %9d\n' "$f" "$raw" "$gz"
done
printf '  %-12s %9d %9d\n' total "$total" "$total_gz"
# What a phone downloads before the first frame; the build fails above it so that it stays met.
max_gz=3000000
if [ "$total_gz" -gt "$max_gz" ]; then
  echo "The page's download is $total_gz bytes gzip, above its limit of $max_gz" >&2
  exit 1
fi

if [ -n "$serve" ]; then
  lan=(); [ "$serve" = lan ] && lan=(--lan)
  exec python3 "$root/web/serve.py" "$out" --port "${PORT:-8080}" "${lan[@]+"${lan[@]}"}"
fi
[ -n "$desktop" ] || exit 0

# ---- the same recorded runs on both builds: traces byte for byte, reports but for the wall time
echo "== recorded runs, desktop and node"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=("sandbox|--scene sandbox --replay assets/replays/sandbox.json"
      "tutorial|--mode TUTORIAL --level 0 --replay assets/replays/tutorial-0.json")
status=0
for run in "${runs[@]}"; do
  name=${run%%|*}; read -r -a args <<< "${run#*|}"
  for side in desktop node; do
    if [ $side = desktop ]; then program=("$desktop"); else program=(node "$out/stride-node.js"); fi
    "${program[@]}" --headless "${args[@]}" --data-dir "$work/$side-$name" --report "$work/$side-$name.json" \
      --trace "$work/$side-$name.jsonl" > "$work/$side-$name.out" 2>&1 ||
      { echo "  $name: the $side run failed:"; cat "$work/$side-$name.out"; status=1; continue 2; }
    node -e 'const fs = require("fs"); const r = JSON.parse(fs.readFileSync(process.argv[1]));
             delete r.wall_seconds; fs.writeFileSync(process.argv[2], JSON.stringify(r));' \
      "$work/$side-$name.json" "$work/$side-$name.report"
  done
  if ! cmp -s "$work/desktop-$name.jsonl" "$work/node-$name.jsonl"; then
    echo "  $name: the traces differ: $(cmp "$work/desktop-$name.jsonl" "$work/node-$name.jsonl" 2>&1 | head -n1)"; status=1
  elif ! cmp -s "$work/desktop-$name.report" "$work/node-$name.report"; then
    echo "  $name: the reports differ"; cat "$work/desktop-$name.report"; echo; cat "$work/node-$name.report"; echo; status=1
  else
    echo "  $name: same trace ($(wc -l < "$work/node-$name.jsonl") frames) and report"
  fi
done
exit $status

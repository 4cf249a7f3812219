#!/usr/bin/env bash
# Peak memory and time of the headless batch on files made to hurt it: an SVG
# named .png declaring 16000 x 16000, a 16384 x 16384 interlaced PNG, a
# 16000 x 16000 progressive JPEG, an 11000 x 11000 RLE TGA; each alone, then
# two of each in one batch (two files in flight).
#   bench/convert/memory.sh [AMBRELO]     (default: a release build of this tree)
# TIMEOUT (seconds, default 300) stops a run that does not end.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$root/bench/out/memory"
inputs="$out/inputs"
limit="${TIMEOUT:-300}"

"$root/scripts/deps.sh" bench
ambrelo="${1:-}"
if [ -z "$ambrelo" ]; then
  cmake -S "$root" -B "$root/build-bench" -DAMBRELO_GUI=OFF -DAMBRELO_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build-bench" -j2 --target ambrelo >/dev/null
  ambrelo="$root/build-bench/ambrelo"
fi

mkdir -p "$inputs"
make_inputs() {
  cd "$inputs"
  # A few hundred bytes of SVG: a blur over the whole declared surface.
  [ -f blur.png ] || printf '%s' '<svg xmlns="http://www.w3.org/2000/svg" width="16000" height="16000"><filter id="f"><feGaussianBlur stdDeviation="200"/></filter><rect width="16000" height="16000" filter="url(#f)"/></svg>' > blur.png
  if [ ! -f interlaced.png ]; then
    # Smooth shapes, as a scan or a rendering: a file of some tens of MB.
    vips perlin shapes.v 16384 16384 --cell-size 512 --uchar
    vips bandjoin "shapes.v shapes.v shapes.v" rgb.v
    vips copy rgb.v srgb.v --interpretation srgb
    vips pngsave srgb.v interlaced.png --interlace --compression 6
    rm -f shapes.v rgb.v srgb.v
  fi
  if [ ! -f progressive.jpg ]; then
    vips black black.v 16000 16000 --bands 3
    vips linear black.v grey.v 1 128 --uchar
    vips copy grey.v srgb.v --interpretation srgb
    vips jpegsave srgb.v progressive.jpg --interlace --Q 85
    rm -f black.v grey.v srgb.v
  fi
  if [ ! -f rle.tga ]; then
    # Type 10 (RLE true colour), 24 bits, every row packets of up to 128 pixels.
    python3 - <<'PY'
import struct
width = height = 11000
header = struct.pack('<BBBHHBHHHHBB', 0, 0, 10, 0, 0, 0, 0, 0, width, height, 24, 0x20)
row = bytearray()
left = width
while left > 0:
    n = min(128, left)
    row += bytes([0x80 | (n - 1), 90, 140, 200])
    left -= n
with open('rle.tga', 'wb') as f:
    f.write(header)
    for _ in range(height):
        f.write(row)
PY
  fi
  cd - >/dev/null
}
make_inputs

# One batch over `files` (names in $inputs), in a fresh folder: peak memory
# (MB), time (s), exit status and the summary line.
run_case() {
  local name="$1"; shift
  local dir="$out/run"
  rm -rf "$dir" && mkdir -p "$dir"
  for f in "$@"; do cp "$inputs/${f%%@*}" "$dir/${f#*@}"; done
  local report="$out/time.txt"
  local status=0
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -v -o "$report" timeout -s KILL "$limit" "$ambrelo" --headless "$dir" >"$out/stdout.txt" 2>"$out/stderr.txt" || status=$?
  end=$(date +%s.%N)
  local peak
  peak=$(awk -F': ' '/Maximum resident/ {printf "%.0f", $2 / 1024}' "$report")
  local summary
  summary=$( (grep -v "^$" "$out/stdout.txt" || true) | head -3 | tr "\n" " " | cut -c1-110)
  [ "$status" -eq 137 ] && summary="tué après ${limit} s"
  printf '| %-34s | %6s Mo | %7.1f s | %3s | %s\n' "$name" "$peak" "$(echo "$end - $start" | bc)" "$status" "$summary"
}

echo "Programme : $ambrelo"
printf '| %-34s | %9s | %9s | %3s | %s\n' "entrée" "mémoire" "temps" "code" "résultat"
run_case "SVG nommé .png (16000² déclaré)" blur.png@blur.png
run_case "PNG entrelacé 16384²" interlaced.png@a.png
run_case "JPEG progressif 16000²" progressive.jpg@a.jpg
run_case "TGA RLE 11000²" rle.tga@a.tga
run_case "2 × SVG nommé .png" blur.png@a.png blur.png@b.png
run_case "2 × PNG entrelacé 16384²" interlaced.png@a.png interlaced.png@b.png
run_case "2 × JPEG progressif 16000²" progressive.jpg@a.jpg progressive.jpg@b.jpg
run_case "2 × TGA RLE 11000²" rle.tga@a.tga rle.tga@b.tga

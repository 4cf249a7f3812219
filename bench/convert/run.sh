#!/usr/bin/env bash
# Times the headless batch against the tools a user would pick instead, doing
# the same job (shorter side 1000 px, JPEG quality 85) on 20 photo-like
# 6000x4000 JPEGs, side by side in one hyperfine run; then prints the ratios
# and the peak memory of each. Then the same for 10 HEIC photos against
# heif-convert.
#   bench/convert/run.sh            (RUNS=5 by default)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$root/bench/out/convert"
photos="$out/photos"
runs="${RUNS:-5}"

"$root/scripts/deps.sh" bench
cmake -S "$root" -B "$root/build-bench" -DAMBRELO_GUI=OFF -DAMBRELO_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build-bench" -j2 --target ambrelo >/dev/null
ambrelo="$root/build-bench/ambrelo"

mkdir -p "$photos"
if [ "$(find "$photos" -maxdepth 1 -name 'photo_*.jpg' | wc -l)" -ne 20 ]; then
  echo "Génération des 20 photos de test (une seule fois)..." >&2
  g++ -O2 -std=c++20 "$here/make_photos.cpp" $(pkg-config --cflags --libs vips) -o "$out/make_photos"
  "$out/make_photos" "$photos" 20
fi
echo "Photos : $(du -sh "$photos" | cut -f1) en 20 fichiers de $(vipsheader "$photos/photo_01.jpg" | cut -d' ' -f2)" >&2

# Every tool writes into a fresh folder of its own before each run.
fresh='rm -rf "$0" && mkdir -p "$0"'
floor_cmd="find '$photos' -maxdepth 1 -name 'photo_*.jpg' -print0 | xargs -0 -P2 -I{} sh -c 'djpeg -scale 1/4 \"\$1\" | cjpeg -quality 85 > \"\$2/\$(basename \"\$1\")\"' _ {} '$out/floor'"

hyperfine --warmup 1 --runs "$runs" --export-json "$out/convert.json" \
  --prepare "rm -rf '$photos/Ambrelo_Web'" -n ambrelo "'$ambrelo' --headless '$photos' >/dev/null 2>&1" \
  --prepare "rm -rf '$out/vips' && mkdir -p '$out/vips'" -n vipsthumbnail \
    "vipsthumbnail '$photos'/photo_*.jpg -s x1000 -o '$out/vips/%s_web.jpg[Q=85,strip]'" \
  --prepare "rm -rf '$out/im' && mkdir -p '$out/im'" -n imagemagick \
    "mogrify -path '$out/im' -define jpeg:size=3000x2000 -resize x1000 -quality 85 '$photos'/photo_*.jpg" \
  --prepare "rm -rf '$out/floor' && mkdir -p '$out/floor'" -n 'djpeg|cjpeg x2' "$floor_cmd"

peak() {  # peak resident memory of a command, in MB
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {printf "%.0f", $2 / 1024}'
}
rm -rf "$photos/Ambrelo_Web"
mem_ambrelo=$(peak "$ambrelo" --headless "$photos")
rm -rf "$out/vips" && mkdir -p "$out/vips"
mem_vips=$(peak vipsthumbnail "$photos"/photo_01.jpg "$photos"/photo_02.jpg -s x1000 -o "$out/vips/%s_web.jpg[Q=85]")
copy="$photos/Ambrelo_Web/photo_01_web.jpg"

python3 - "$out/convert.json" "$mem_ambrelo" "$mem_vips" "$(vipsheader "$copy")" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
mean = {name: r["mean"] for name, r in results.items()}
a = mean["ambrelo"]
print()
print("Moyennes (s) : " + ", ".join(f"{n} {m:.2f}" for n, m in mean.items()))
print(f"ambrelo / plancher djpeg|cjpeg   : {a / mean['djpeg|cjpeg x2']:.2f} (objectif <= 1.4)")
print(f"vipsthumbnail / ambrelo          : {mean['vipsthumbnail'] / a:.2f} (objectif >= 1.8)")
print(f"ImageMagick / ambrelo            : {mean['imagemagick'] / a:.2f} (objectif >= 4)")
print(f"Mémoire maximale : ambrelo {sys.argv[2]} Mo (objectif < 150), vipsthumbnail {sys.argv[3]} Mo")
print(f"Copie : {sys.argv[4]}")
PY

# The same job on iPhone-sized HEIC photos (4032 x 3024), against libheif's
# own decoder writing the JPEG itself (heif-convert: what Debian 12 ships as
# heif-dec + cjpeg, in one program), two files at a time: the floor.
if ! command -v heif-enc >/dev/null || ! command -v heif-convert >/dev/null; then
  echo "HEIC : heif-enc et heif-convert manquent (scripts/deps.sh test les installe)." >&2
  exit 0
fi
heic="$out/heic"
mkdir -p "$heic"
if [ "$(find "$heic" -maxdepth 1 -name 'photo_*.heic' | wc -l)" -ne 10 ]; then
  echo "Génération des 10 photos HEIC de test (une seule fois)..." >&2
  [ -x "$out/make_photos" ] || g++ -O2 -std=c++20 "$here/make_photos.cpp" $(pkg-config --cflags --libs vips) -o "$out/make_photos"
  "$out/make_photos" "$heic" 10 4032 3024
  for f in "$heic"/photo_*.jpg; do heif-enc -q 60 "$f" -o "${f%.jpg}.heic" >/dev/null && rm "$f"; done
fi
heic_floor="find '$heic' -maxdepth 1 -name 'photo_*.heic' -print0 | xargs -0 -P2 -I{} sh -c 'heif-convert -q 85 \"\$1\" \"\$2/\$(basename \"\$1\" .heic).jpg\" >/dev/null' _ {} '$out/heic_floor'"
hyperfine --warmup 1 --runs "$runs" --export-json "$out/heic.json" \
  --prepare "rm -rf '$heic/Ambrelo_Web'" -n ambrelo "'$ambrelo' --headless '$heic' >/dev/null 2>&1" \
  --prepare "rm -rf '$out/heic_floor' && mkdir -p '$out/heic_floor'" -n 'heif-convert x2' "$heic_floor"
rm -rf "$heic/Ambrelo_Web"
mem_heic=$(peak "$ambrelo" --headless "$heic")
python3 - "$out/heic.json" "$mem_heic" "$(vipsheader "$heic/Ambrelo_Web/photo_01_web.jpg")" <<'PY'
import json, sys
mean = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
print()
print("HEIC, moyennes (s) : " + ", ".join(f"{n} {m:.2f}" for n, m in mean.items()))
print(f"ambrelo / plancher heif-convert  : {mean['ambrelo'] / mean['heif-convert x2']:.2f}")
print(f"Mémoire maximale : ambrelo {sys.argv[2]} Mo ; copie : {sys.argv[3]}")
PY

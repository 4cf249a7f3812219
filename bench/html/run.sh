#!/usr/bin/env bash
# Rich text to HTML: our converter against the tools a user would pick
# instead (unrtf --html, pandoc -f rtf -t html) on the same mixed-format
# message, then how our time grows from 10,000 to 100,000 characters.
#   bench/html/run.sh            (needs hyperfine, unrtf, pandoc, python3)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${BENCH_DIR:-$root/build-bench/html}
mkdir -p "$out"

for tool in hyperfine unrtf pandoc python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/deps.sh bench)" >&2; exit 2; }
done

# The converter's own command-line front end, optimised as a release build.
${CXX:-g++} -O2 -DNDEBUG -std=c++20 -I"$root/src" "$here/rtf2html_tool.cpp" \
  "$root"/src/core/html/*.cpp "$root"/src/core/app/cp1252.cpp -o "$out/rtf2html.new"
mv "$out/rtf2html.new" "$out/rtf2html"

for n in 10000 30000 100000; do
  python3 "$here/make_document.py" $n > "$out/message_$n.rtf"
done
doc="$out/message_30000.rtf"
echo "document: $(wc -c < "$doc") bytes of RTF, $("$out/rtf2html" --text "$doc" | wc -m) characters of text"

# Every tool must actually convert the document.
"$out/rtf2html" "$doc" > "$out/ambrelo.html" 2>/dev/null
unrtf --html "$doc" > "$out/unrtf.html" 2>/dev/null
pandoc -f rtf -t html "$doc" > "$out/pandoc.html"
for f in ambrelo unrtf pandoc; do
  [ "$(grep -o 'photo' "$out/$f.html" | wc -l)" -gt 100 ] || { echo "$f converted nothing" >&2; exit 1; }
done

hyperfine -N --warmup 3 --min-runs 15 --export-json "$out/compare.json" \
  -n ambrelo "$out/rtf2html $doc" \
  -n unrtf "unrtf --html $doc" \
  -n pandoc "pandoc -f rtf -t html $doc" >/dev/null 2>&1

hyperfine -N --warmup 3 --min-runs 15 --export-json "$out/linear.json" \
  -n 10000 "$out/rtf2html $out/message_10000.rtf" \
  -n 100000 "$out/rtf2html $out/message_100000.rtf" >/dev/null 2>&1

python3 - "$out/compare.json" "$out/linear.json" <<'PY'
import json, sys
cmp = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours = cmp["ambrelo"]["mean"]
print("30,000 characters, mean of at least %d runs each:" % min(len(r["times"]) for r in cmp.values()))
for name in ("ambrelo", "unrtf", "pandoc"):
    r = cmp[name]
    print("  %-8s %8.2f ms ± %5.2f   %6.2fx our time" % (name, r["mean"] * 1e3, r["stddev"] * 1e3, r["mean"] / ours))
lin = {r["command"]: r["mean"] for r in json.load(open(sys.argv[2]))["results"]}
ratio = lin["100000"] / lin["10000"]
print("growth: 10,000 chars %.2f ms, 100,000 chars %.2f ms, ratio %.2f (goal <= 12)" %
      (lin["10000"] * 1e3, lin["100000"] * 1e3, ratio))
ok = ours < cmp["unrtf"]["mean"] and ours < cmp["pandoc"]["mean"] and ratio <= 12
print("goal met" if ok else "GOAL NOT MET")
PY

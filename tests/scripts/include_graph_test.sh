#!/usr/bin/env bash
# The include check passes on the tree and fails on each kind of back edge,
# shown on a tiny tree in a temporary folder.
#   include_graph_test.sh <source dir>
set -euo pipefail
src="$1"
check="$src/scripts/include-graph.py"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$check" "$src" >/dev/null || fail "the project's own tree has a back edge"

# Each line: a file and the include it holds; the first two are allowed.
cases=(
  "mail/a.cpp core/app/x.h ok"
  "convert/a.cpp core/result.h ok"
  "app/a.cpp core/mail/x.h back"
  "registry/a.cpp core/mail/x.h back"
  "convert/a.cpp core/imaging/x.h back"
  "imaging/a.h core/gui/x.h back"
  "html/a.cpp gui/app/x.h back"
  "newthing/a.cpp core/app/x.h back"
)
for c in "${cases[@]}"; do
  read -r file include expected <<<"$c"
  rm -rf "$work/src" && mkdir -p "$work/src/core/$(dirname "$file")"
  echo "#include \"$include\"" >"$work/src/core/$file"
  if "$check" "$work" >/dev/null 2>&1; then got=ok; else got=back; fi
  [ "$got" = "$expected" ] || fail "$file including $include: $got, expected $expected"
done
echo "ok: the include check"

#!/usr/bin/env bash
# A 25 MB split send to a local STARTTLS server (aiosmtpd), against curl
# uploading the very same MIME files one after another. Prints both times,
# their ratio and the peak memory of our send.
#   bench/mail/run.sh [runs]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
runs="${1:-5}"
build="$root/build-bench"

cmake -S "$root" -B "$build" -DAMBRELO_GUI=OFF -DAMBRELO_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target ambrelo_core >/dev/null
g++ -std=c++20 -O2 -I"$root/src" "$here/bench_send.cpp" "$build/src/core/libambrelo_core.a" \
    $(pkg-config --cflags --libs gmime-3.0 libcurl) -lpthread -o "$build/bench_send"

work="$(mktemp -d)"
server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 \
    -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
    -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
mkdir -p "$work/photos" "$work/eml" "$work/out"
for i in $(seq -w 1 12); do head -c 2100000 /dev/urandom >"$work/photos/photo$i.jpg"; done

/usr/bin/python3 "$root/tests/core/mail/smtp/server.py" --sink --out "$work/out" \
    --cert "$work/cert.pem" --key "$work/key.pem" >"$work/port" &
server_pid=$!
for _ in $(seq 50); do grep -q PORT "$work/port" 2>/dev/null && break; sleep 0.1; done
port="$(awk '{print $2}' "$work/port")"
server="127.0.0.1:$port"

mails="$("$build/bench_send" "$server" "$work/cert.pem" "$work/photos" "--write-mime=$work/eml")"
echo "25.2 MB in 12 photos -> $mails mails of $(du -cb "$work"/eml/*.eml | tail -1 | cut -f1) bytes in all"

curl_send() {
    for f in "$work"/eml/mail*.eml; do
        curl -s --ssl-reqd --cacert "$work/cert.pem" --url "smtp://$server" --user anne:secret \
            --mail-from anne@example.org --mail-rcpt bench@example.org --upload-file "$f"
    done
}
now() { date +%s.%N; }

ours=(); theirs=(); maxmem=0
for _ in $(seq "$runs"); do
    t0=$(now); curl_send; t1=$(now)
    c=$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')
    o=$(/usr/bin/time -f "%M" -o "$work/mem" "$build/bench_send" "$server" "$work/cert.pem" "$work/photos" send | cut -d' ' -f1)
    mem=$(cat "$work/mem"); [ "$mem" -gt "$maxmem" ] && maxmem=$mem
    printf "run: ambrelo %.3f s (peak %d MB)   curl %.3f s\n" "$o" $((mem / 1024)) "$c"
    ours+=("$o"); theirs+=("$c")
done
median() { printf "%s\n" "$@" | sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
best() { printf "%s\n" "$@" | sort -g | head -1; }
mo=$(median "${ours[@]}"); mc=$(median "${theirs[@]}")
bo=$(best "${ours[@]}"); bestcurl=$(best "${theirs[@]}")
printf "median of %d: ambrelo %.3f s, curl %.3f s, ratio %.2f (goal <= 1.20)\n" "$runs" "$mo" "$mc" "$(awk -v a="$mo" -v b="$mc" 'BEGIN {print a / b}')"
printf "best of %d:   ambrelo %.3f s, curl %.3f s, ratio %.2f\n" "$runs" "$bo" "$bestcurl" "$(awk -v a="$bo" -v b="$bestcurl" 'BEGIN {print a / b}')"
printf "peak memory of the ambrelo send: %d MB (goal < 100); load average: %s\n" $((maxmem / 1024)) "$(cut -d' ' -f1-3 /proc/loadavg)"

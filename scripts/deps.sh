#!/usr/bin/env bash
# Installs the Debian packages this project needs. Idempotent and quiet when
# everything is already there.
#   scripts/deps.sh            build + run the program
#   scripts/deps.sh test       ... and what the tests need
#   scripts/deps.sh bench      ... and the tools the benchmarks compare against
#   scripts/deps.sh windows    ... and the Windows cross build, tested under Wine
set -euo pipefail

build=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libvips-dev
       libraw-dev libtiff-dev libcurl4-openssl-dev libgmime-3.0-dev libsecret-1-dev
       qtkeychain-qt6-dev zlib1g-dev libgtest-dev libgmock-dev qt6-translations-l10n)
test=(xvfb xauth x11-apps xcompmgr xdotool imagemagick python3 python3-aiosmtpd
      openssl libpng-dev dbus dbus-x11 gnome-keyring libsecret-tools python3-gi
      gir1.2-glib-2.0 libreoffice-writer-nogui fonts-dejavu-core at-spi2-core
      python3-pyatspi dpkg-dev file lintian desktop-file-utils appstream
      shared-mime-info xdg-utils libglib2.0-bin chromium fonts-noto-cjk
      fonts-noto-core libheif-examples libavif-bin webp libjxl-tools)
bench=(hyperfine libvips-tools libjpeg-turbo-progs libspng-dev libpng-dev unrtf
       pandoc curl time libbenchmark-dev python3-aiosmtpd openssl)
fuzz=(clang libclang-rt-14-dev)
windows=(g++-mingw-w64-x86-64-posix wine64 googletest libz-mingw-w64-dev)

want=("${build[@]}")
for group in "$@"; do
  case "$group" in
    test) want+=("${test[@]}") ;;
    bench) want+=("${bench[@]}") ;;
    fuzz) want+=("${fuzz[@]}") ;;
    windows) want+=("${windows[@]}") ;;
    *) echo "deps.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installation de : ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

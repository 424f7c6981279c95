#!/usr/bin/env bash
# Installs what the build needs on a fresh Debian 12 machine (only what is
# missing), then configures and builds. Idempotent; run from anywhere.
#   VQ_BUILD_DIR   build folder (default: build)
#   VQ_CMAKE_ARGS  extra configure arguments (e.g. -DVQ_SANITIZE=ON)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VQ_BUILD_DIR:-$root/build}"

packages=(build-essential cmake pkg-config libxml2-dev libxslt1-dev googletest libgtest-dev
          libgmock-dev libbenchmark-dev clang libclang-rt-14-dev locales duktape-dev
          libcurl4-openssl-dev libcli11-dev clang-format libcivetweb-dev)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo_prefix=()
    [[ $(id -u) -ne 0 ]] && sudo_prefix=(sudo)
    "${sudo_prefix[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_prefix[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The live view's browser tests: Debian's chromium driven by playwright-core
# from npm (tests/live/package-lock.json).
browser_packages=()
command -v chromium >/dev/null || browser_packages+=(chromium)
command -v npm >/dev/null || browser_packages+=(nodejs npm)
if ((${#browser_packages[@]})); then
    echo "setup: installing ${browser_packages[*]}"
    sudo_prefix=()
    [[ $(id -u) -ne 0 ]] && sudo_prefix=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_prefix[@]}" apt-get install -y -qq "${browser_packages[@]}" >/dev/null
fi
if [[ ! -d "$root/tests/live/node_modules/playwright-core" ]]; then
    (cd "$root/tests/live" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi

# A locale whose decimal separator is "," proves that conversions ignore it.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    if [[ $(id -u) -eq 0 ]]; then
        sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
        grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
        locale-gen >/dev/null
    fi
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${VQ_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$(nproc)"

# The component libraries just built enter their classes in the build's own
# registry, the one the README's commands use (VQFORMS_REGISTRY): the
# product libraries, and the example component of the example page.
VQFORMS_REGISTRY="$build/registry" "$build/bin/vqforms" register >/dev/null
VQFORMS_REGISTRY="$build/registry" "$build/bin/vqforms" register libvqexample.so >/dev/null

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (when root and
# something is missing). Prints what is missing otherwise.
set -u
need=(cmake ninja-build g++ pkg-config libgtest-dev googletest libbenchmark-dev libvterm-dev
      zip unzip arj lhasa tmux strace clang libclang-rt-14-dev
      groff-base dpkg-dev file binutils lintian crashmail)
missing=()
for p in "${need[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >/dev/null 2>&1 || true
    apt-get install -y -qq "${missing[@]}" || { echo "setup: apt-get install ${missing[*]} failed" >&2; exit 1; }
  else
    echo "setup: missing Debian packages: ${missing[*]} (run as root, or apt-get install them)" >&2
    exit 1
  fi
fi
# Optional: a real QWK reader for the peer test (the test skips without it).
if ! command -v mm >/dev/null 2>&1 && [ "$(id -u)" = 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq multimail >/dev/null 2>&1 || true
fi
exit 0

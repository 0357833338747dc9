#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent and non-interactive: it only asks apt for what is missing, and
# refreshes the package lists once, only when something has to be installed.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config ccache lld clang libclang-rt-14-dev
  # libraries the engines link
  libxerces-c-dev libxml-security-c-dev libssl-dev openssl
  antlr3 libantlr3c-dev libsqlite3-dev libcurl4-openssl-dev libpcre2-dev
  # Java runtime and the XSLT engine loaded through JNI
  openjdk-17-jdk-headless default-jdk-headless libsaxonhe-java
  # windowed program
  libwxgtk3.2-dev libwxgtk-webview3.2-dev xvfb xauth libgl1-mesa-dri adwaita-icon-theme
  # the user's documents folder as the desktop names it
  xdg-user-dirs
  # tests and benchmarks
  libgtest-dev libgmock-dev python3 jq libxml2-utils python3-xmltodict
  # the rule checks: the history of the checkout and the formatting of changed lines
  git clang-format
  # signatures made and checked by another implementation
  xmlsec1
  # the JSON Schema meta-schemas laid out into the build's Schemas folder
  python3-jsonschema
)

# One query for all of them: this runs before every test run.
installed=" $(dpkg-query -W -f='${Package}:${db:Status-Abbrev} ' "${packages[@]}" 2>/dev/null || true)"
missing=()
for p in "${packages[@]}"; do
  [[ "$installed" == *" $p:ii "* ]] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

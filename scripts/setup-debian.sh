#!/usr/bin/env bash
# Installs everything Zolvane needs to build, run and test on Debian 12 (run as root).
# Idempotent: packages already present are not fetched again.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache git
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-translations-l10n
    libgs-dev ghostscript
    libqpdf-dev qpdf
    libssl-dev libjpeg-dev libp11-dev libp11-kit-dev p11-kit p11-kit-modules opensc-pkcs11 opensc
    softhsm2 libsimpleini-dev libicu-dev libfontconfig-dev zlib1g-dev
    libgtest-dev googletest
    poppler-utils imagemagick libnss3-tools libpodofo-utils zip
    xvfb xauth fonts-dejavu-core locales
    libclang-rt-14-dev llvm
    dpkg-dev file lintian desktop-file-utils appstream librsvg2-bin man-db
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "Instalando pacotes: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm (for the independent PDF signers used by the tests) only when the machine has none.
if ! command -v npm >/dev/null 2>&1; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends nodejs npm
fi

# Our users' desktops run in pt_BR.UTF-8: the test suite runs under it as under C.
if ! locale -a 2>/dev/null | grep -qi '^pt_BR\.utf-\?8$'; then
    sed -i 's/^# *\(pt_BR\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^pt_BR\.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' >>/etc/locale.gen
    locale-gen pt_BR.UTF-8 >/dev/null
fi

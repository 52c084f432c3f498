#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need.
# Quick when everything is there; runs apt-get update only when something is missing.
set -euo pipefail

PACKAGES=(
    cmake ninja-build ccache pkg-config g++ mold
    make
    qt6-base-dev qt6-multimedia-dev qt6-svg-dev
    qt6-webengine-dev
    libxcb1-dev
    # --- websockets ---
    qt6-websockets-dev
    breeze-icon-theme
    fonts-dejavu-core fonts-liberation2 pulseaudio
    libjsoncpp-dev
    unixodbc unixodbc-dev
    mariadb-server odbc-mariadb
    libsqlite3-dev sqlite3
    libcurl4-openssl-dev
    zlib1g-dev
    libmbedtls-dev
    libkissfft-dev
    # --- QR codes of the machine labels; ZBar decodes them in the tests only ---
    libqrcodegencpp-dev libzbar-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    tzdata locales
    python3 openssl
    # --- the FTP server of the transfer tests ---
    python3-pyftpdlib
    # --- a private X server and its pointer for the tests that need the real window system ---
    xvfb xdotool
    # --- a window manager on that server: the title bar's close box and Alt+F4 ---
    openbox
    # --- the printed reports are read back as text and pictures ---
    poppler-utils
    # --- the English word lists that the language file's texts are checked against ---
    wamerican wbritish
    # --- the route collectors' USB serial chip (its library is opened at run time) ---
    libftdi1-dev
    # --- the video tool: OpenCV's matrices and its video module (no Qt 5), and the converter ---
    libopencv-videoio-dev libopencv-imgproc-dev ffmpeg
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    log=$(mktemp)
    if ! $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >"$log" 2>&1; then
        cat "$log"; exit 1
    fi
    rm -f "$log"
    # The ODBC tests start private servers of their own: the system's is stopped and kept
    # from starting again.
    if [[ " ${missing[*]} " == *" mariadb-server "* ]]; then
        if [ -d /run/systemd/system ]; then
            $SUDO systemctl disable --now mariadb >/dev/null 2>&1 || true
        else
            $SUDO service mariadb stop >/dev/null 2>&1 || true
            $SUDO update-rc.d mariadb disable >/dev/null 2>&1 || true
        fi
    fi
fi

# Tests run under a comma-decimal locale too.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "install-deps: generating de_DE.UTF-8"
    if [ -f /etc/locale.gen ]; then
        $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
        grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
        $SUDO locale-gen >/dev/null
    else
        $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
    fi
fi

# The OPC UA client tests run a server script of ours on Node.js; its packages are pinned by
# tests/online/opcua/package-lock.json and go into tests/online/opcua/node_modules.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    echo "install-deps: installing nodejs npm"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
fi
UA_SERVER_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/online/opcua"
if [ ! -f "$UA_SERVER_DIR/node_modules/.package-lock.json" ] ||
    ! cmp -s <(node -e 'console.log(require(process.argv[1]).packages["node_modules/node-opcua"].version)' "$UA_SERVER_DIR/package-lock.json") \
        <(node -e 'console.log(require(process.argv[1]).version)' "$UA_SERVER_DIR/node_modules/node-opcua/package.json" 2>/dev/null); then
    echo "install-deps: npm ci in $UA_SERVER_DIR"
    # Without the registry the OPC UA client tests skip and say why; nothing else needs them.
    (cd "$UA_SERVER_DIR" && npm ci --no-audit --no-fund --loglevel=error >/dev/null) ||
        echo "install-deps: npm ci failed; the OPC UA client tests will be skipped"
fi

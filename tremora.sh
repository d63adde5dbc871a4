#!/bin/sh
# Tremora's build entry point.
#   ./tremora.sh run    install dependencies, build, start the program
#   ./tremora.sh test   install dependencies, build normally and with sanitizers, run every test
#   ./tremora.sh build  build only (build/)
#   ./tremora.sh demo   as run, with the USB instrument simulated (sim/ondrix, demo scenario)
set -e
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true

configure_build() { # dir, extra cmake args...
  dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

# Registers the built Linkbridge for this user, so the program can create it (the program
# also does this itself on first use when the registration is missing).
register_bridge() {
  if [ -x build/platform/com/tremora-regsvr ] && [ -f build/bridge/libLinkbridge.so ]; then
    build/platform/com/tremora-regsvr build/bridge/libLinkbridge.so >/dev/null ||
      echo "warning: could not register build/bridge/libLinkbridge.so" >&2
  fi
}

start_display() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting Tremora under Xvfb on :99" >&2
    Xvfb :99 -screen 0 1600x1000x24 >/dev/null 2>&1 &
    export DISPLAY=:99
    sleep 1
  fi
}

run_ctest() { # dir
  (cd "$1" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS" --timeout 600)
}

case "${1:-}" in
  run)
    scripts/install-deps
    configure_build build
    register_bridge
    start_display
    exec build/app/Tremora
    ;;
  demo)
    scripts/install-deps
    configure_build build
    register_bridge
    start_display
    # The simulated converter library comes first on the library path; Linkbridge loads it
    # instead of the hardware build.
    export LD_LIBRARY_PATH="$ROOT/build/sim/ondrix${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
    export TREMORA_ONDRIX_SCENARIO="${TREMORA_ONDRIX_SCENARIO:-$ROOT/sim/ondrix/scenarios/demo.scn}"
    exec build/app/Tremora
    ;;
  test)
    scripts/install-deps
    configure_build build
    run_ctest build
    configure_build build-asan -DTREMORA_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan
    CC=clang CXX=clang++ configure_build build-fuzz -DTREMORA_FUZZ=ON
    scripts/run-fuzzers build-fuzz
    echo "All tests passed."
    ;;
  build)
    configure_build build
    ;;
  *)
    echo "usage: $0 run|test|build|demo" >&2
    exit 2
    ;;
esac

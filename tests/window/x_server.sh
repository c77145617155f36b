#!/usr/bin/env bash
# One Xvfb server for all the window suites that run on X, started and stopped
# by ctest fixtures; STATE is a file prefix where the server's display and
# process id are kept between the steps.
#
# Usage: x_server.sh start STATE     starts Xvfb on a free display
#        x_server.sh run STATE PROGRAM [ARGUMENTS...]
#                                    runs PROGRAM with DISPLAY set to that server
#        x_server.sh stop STATE      stops the server
set -euo pipefail
step=$1
state=$2
shift 2

case $step in
  start)
    if [ -f "$state.pid" ] && kill -0 "$(cat "$state.pid")" 2> /dev/null; then
      kill "$(cat "$state.pid")" || true
    fi
    rm -f "$state.display" "$state.pid"
    # Xvfb picks a free display itself and writes its number once it listens.
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$state.display" < /dev/null > "$state.log" 2>&1 &
    echo $! > "$state.pid"
    for _ in $(seq 100); do
      if [ -s "$state.display" ]; then
        echo "Xvfb on :$(cat "$state.display")"
        exit 0
      fi
      kill -0 "$(cat "$state.pid")" 2> /dev/null || break
      sleep 0.1
    done
    echo "Xvfb did not start:" >&2
    cat "$state.log" >&2
    exit 1
    ;;
  run)
    DISPLAY=:$(cat "$state.display")
    export DISPLAY
    exec "$@"
    ;;
  stop)
    if [ -f "$state.pid" ]; then
      pid=$(cat "$state.pid")
      kill "$pid" 2> /dev/null || true
      for _ in $(seq 50); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
      done
      rm -f "$state.pid" "$state.display"
    fi
    ;;
  *)
    echo "unknown step: $step" >&2
    exit 64
    ;;
esac

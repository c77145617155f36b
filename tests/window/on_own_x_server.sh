#!/usr/bin/env bash
# on_own_x_server.sh COMMAND [ARGUMENTS...]: runs COMMAND on an X server of its
# own and stops the server after it. The server picks a free display itself
# (-displayfd) and says which once it accepts connections, so that several
# suites can start servers at the same time.
set -euo pipefail

ready=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$ready" 2> /dev/null &
server=$!
trap 'kill "$server" 2> /dev/null; wait "$server" 2> /dev/null; rm -f "$ready"' EXIT

for _ in $(seq 200); do
  [ -s "$ready" ] && break
  kill -0 "$server" 2> /dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$ready" ] || { echo "Xvfb did not become ready in 10 seconds" >&2; exit 1; }

DISPLAY=:$(tr -d '[:space:]' < "$ready") "$@"

#!/usr/bin/env bash
# The manual pages render without a warning from groff or man, and the page
# of splicery-cli documents every command and option its --help names.
set -euo pipefail
# man would otherwise complain about a locale this machine lacks.
export LC_ALL=C.UTF-8
cli=$1
shift
pages=("$@")

complaints=$(mktemp)
trap 'rm -f -- "$complaints"' EXIT

status=0
for page in "${pages[@]}"; do
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "groff warns about $page:"
    echo "$warnings"
    status=1
  fi
  rendered=$(MANWIDTH=80 man --warnings -l "$page" 2> "$complaints")
  if ! grep -q '^NAME' <<< "$rendered" || [ -s "$complaints" ]; then
    echo "man does not render $page cleanly:"
    cat "$complaints"
    status=1
  fi
done

cli_page=${pages[0]}
rendered=$(MANWIDTH=80 man -l "$cli_page")
help=$("$cli" --help)
# "  splicery-cli info SOURCE" names a command; "--start" and the like name options.
commands=$(sed -n 's/^  splicery-cli \([a-z][a-z-]*\).*/\1/p' <<< "$help" | sort -u)
options=$(grep -o -- '--[a-z][a-z-]*' <<< "$help" | sort -u)
if [ -z "$commands" ] || [ -z "$options" ]; then
  echo "no commands or options found in the output of $cli --help"
  exit 1
fi
# Taken whole first: grep -q leaves a pipe early, which pipefail would count as a failure.
commands_section=$(sed -n '/^COMMANDS/,/^[A-Z]/p' <<< "$rendered")
for command in $commands; do
  # A command's entry starts a line of the COMMANDS section.
  if ! grep -q -E "^ +$command( |$)" <<< "$commands_section"; then
    echo "$cli_page does not document the command $command"
    status=1
  fi
done
for option in $options; do
  if ! grep -q -e "^ *$option\b" -e ", $option\b" <<< "$rendered"; then
    echo "$cli_page does not document the option $option"
    status=1
  fi
done
exit "$status"

#!/usr/bin/env bash
# Test: the bash completion of vantorctl, sourced on its own with a stand-in
# vantorctl on PATH that prints fixed names, completes commands, subcommands,
# key, effect and macro names (escaped, or inside the quote the line opened),
# and passes --data-dir along to `vantorctl names`.
# Usage: check_completion.sh COMPLETION_FILE
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/vantorctl" <<'EOF'
#!/bin/sh
printf '%s\n' "$*" >>"$STUB_CALLS"
while [ $# -gt 2 ]; do shift; done
case "$1 $2" in
  "names keys") printf '%s\n' Caps F1 F12 "Numpad Enter" "Numpad +" ;;
  "names effects") printf '%s\n' Static Radar Raindrop "Running water run mode" ;;
  "names macros") printf '%s\n' Burst "Build order" Reload ;;
  "names actions") printf '%s\n' disable "media:Play/Pause" ;;
  *) exit 2 ;;
esac
EOF
chmod +x "$work/bin/vantorctl"
export PATH="$work/bin:$PATH" STUB_CALLS="$work/calls"

# shellcheck source=/dev/null
source "$1" || exit 1
function=$(complete -p vantorctl 2>/dev/null | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
if [ -z "$function" ]; then
  echo "$1 registers no completion function for vantorctl" >&2
  exit 1
fi

failed=0
# check LINE WANTED...: completing at the end of LINE offers exactly WANTED.
check() {
  local line=$1
  shift
  COMP_LINE=$line COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"$line"
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function" vantorctl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got want
  got=$(printf '[%s] ' "${COMPREPLY[@]}")
  want=$(printf '[%s] ' "$@")
  if [ "$got" != "$want" ]; then
    echo "completing <$line>: got $got, wanted $want" >&2
    failed=1
  fi
}

check 'vantorctl ma' macro
check 'vantorctl --sysroot /tmp set re' response-time report-rate
check 'vantorctl key show Num' 'Numpad\ Enter' 'Numpad\ +'
check 'vantorctl key set "Numpad E' 'Numpad Enter'
check 'vantorctl --data-dir /tmp/my\ data key set Numpad\ E' 'Numpad\ Enter'
check 'vantorctl set lighting --brightness 40 --effect Ru' 'Running\ water\ run\ mode'
check 'vantorctl key set F1 macro:Bu' Burst 'Build\ order'

if ! grep -qxF -- '--data-dir /tmp/my data names keys' "$STUB_CALLS"; then
  echo "vantorctl names was not given the line's --data-dir:" >&2
  cat "$STUB_CALLS" >&2
  failed=1
fi
exit $failed

#!/bin/sh
# Builds the program and runs the unit on a PC, in the foreground, until
# Ctrl-C or SIGTERM (both give the unit's ordered shutdown).
#
#   ./run.sh               run until Ctrl-C
#   ./run.sh --seconds N   stop the unit after N seconds
#   ./run.sh --fresh       lay the unit root out anew first
#   ./run.sh --no-ecu      without the engine simulator (the CAN hub still runs)
#   ./run.sh --no-view     without the live view in the browser (at
#                          UNIT_VIEW_ADDRESS, default 127.0.0.1:8320)
# The unit root is ./unit-root, or $UNIT_ROOT; the hub listens at
# $UNIT_CAN_SERVER (default 127.0.0.1:29536). A view address that is taken
# is refused, and so is a default hub address that is taken; with
# UNIT_CAN_SERVER set the unit joins the hub that listens there.
set -e
cd "$(dirname "$0")"

RUN_SECONDS=""
FRESH=0
ECU=1
VIEW=1
VIEW_ADDRESS="${UNIT_VIEW_ADDRESS:-127.0.0.1:8320}"
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds)
      [ $# -ge 2 ] || { echo "run.sh: --seconds needs a number" >&2; exit 2; }
      # timeout(1) takes 0 (and 00 ...) for no limit at all
      case "$2" in ''|*[!0-9]*) ZERO=1;; *[1-9]*) ZERO=0;; *) ZERO=1;; esac
      [ "$ZERO" = 0 ] || { echo "run.sh: --seconds needs a whole number above 0, not '$2'" >&2; exit 2; }
      RUN_SECONDS="$2"; shift 2;;
    --fresh) FRESH=1; shift;;
    --no-ecu) ECU=0; shift;;
    --no-view) VIEW=0; shift;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0;;
    *) echo "run.sh: unknown argument '$1' (try --help)" >&2; exit 2;;
  esac
done

./scripts/deps.sh
# one build of the folder at a time: two ninjas on it at once break its logs
mkdir -p build
exec 9>build/.run-sh-build.lock
flock 9
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# everything the README uses: the unit, the tools, the touch demonstration
# and the descriptions for standard tools (build/dashboard.dbc, .a2l)
ninja -C build dashboard unitsim touch_demo tool_descriptions
exec 9>&-

ROOT="${UNIT_ROOT:-unit-root}"
case "$ROOT" in /*) ;; *) ROOT="$PWD/$ROOT";; esac
# The root as the hints name it: relative to this folder when it is in it.
case "$ROOT" in "$PWD"/*) SHOWN="${ROOT#"$PWD"/}";; *) SHOWN="$ROOT";; esac
DEFAULT_HUB=127.0.0.1:29536
HUB_ADDRESS="${UNIT_CAN_SERVER:-$DEFAULT_HUB}"
# What the hints' CAN tools need to find this hub.
CAN_ENV=""
[ "$HUB_ADDRESS" = "$DEFAULT_HUB" ] || CAN_ENV="UNIT_CAN_SERVER=$HUB_ADDRESS "
# One unit per root: its unit holds the lock (see unitsim start --help).
LOCK="$ROOT/run/unit.lock"
if [ -e "$LOCK" ] && ! flock -n "$LOCK" true 2>/dev/null; then
  UNIT_PID=$(cat "$LOCK" 2>/dev/null)
  echo "run.sh: a unit runs on $ROOT already (pid ${UNIT_PID:-?}); stop it first (Ctrl-C in its terminal or kill -TERM ${UNIT_PID:-PID})" >&2
  exit 1
fi
[ "$FRESH" = 1 ] && rm -rf "$ROOT"
# A root laid out before the unit had its XCP secrets file (the demonstration
# one, mode 0600) is laid out again; its settings image, logs and USB sticks stay.
SECRETS="$ROOT/app/data/config/xcp_secrets.conf"
if [ ! -d "$ROOT" ] || [ ! -e "$SECRETS" ]; then
  build/unitsim init "$ROOT"
fi

set +e
HUB=""
VIEW_PID=""
ECU_PID=""
IOBOARD=""
STARTED=""
# Whether pid $1 is a child of ours that has not ended (one ended but not
# yet waited for is a zombie; a pid taken by another process since is no
# child of ours).
runs() {
  STAT=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null) || return 1
  set -- $STAT
  [ "$1" != Z ] && [ "$2" = $$ ]
}
# What helper pid $1 is, for the stop's message.
helper_name() {
  case "$1" in
    "$ECU_PID") echo "the engine simulator (unitsim ecu)";;
    "$VIEW_PID") echo "the live view (unitsim view)";;
    "$IOBOARD") echo "the I/O board simulator (unitsim ioboard)";;
    "$HUB") echo "the CAN hub (unitsim canhub)";;
    *) echo "unitsim $(tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null | cut -d' ' -f2)";;
  esac
}
# Each helper gets SIGTERM and 5 s to end; one still running then gets
# SIGKILL, and is named. A signal (Ctrl-C pressed again) breaks off no wait.
stop_helpers() {
  kill -TERM $ECU_PID $VIEW_PID $IOBOARD $HUB $STARTED 2>/dev/null
  WAITED=0
  for HELPER in $ECU_PID $VIEW_PID $IOBOARD $HUB $STARTED; do
    while runs "$HELPER" && [ $WAITED -lt 50 ]; do
      sleep 0.1
      WAITED=$((WAITED + 1))
    done
    if runs "$HELPER"; then
      echo "run.sh: $(helper_name "$HELPER") (pid $HELPER) did not end within 5 s of SIGTERM: killed" >&2
      kill -KILL "$HELPER" 2>/dev/null
    fi
    while runs "$HELPER"; do
      wait "$HELPER" 2>/dev/null
    done
    wait "$HELPER" 2>/dev/null
  done
}
trap 'stop_helpers; exit 130' INT TERM

# Starts a server in the background (its output into a log), then waits up
# to 5 s for its first line, which starts with $2: 0 once it is there, 1
# when the server ended without it. STARTED holds its pid.
start_server() {
  LOG=$1; FIRST=$2; shift 2
  : >"$LOG"  # emptied here: no line of an earlier run is taken for its own
  "$@" >>"$LOG" 2>&1 &
  STARTED=$!
  WAITED=0
  while [ $WAITED -lt 50 ]; do
    grep -q "^$FIRST" "$LOG" && return 0
    kill -0 $STARTED 2>/dev/null || break
    sleep 0.1
    WAITED=$((WAITED + 1))
  done
  grep -q "^$FIRST" "$LOG" && return 0
  kill -0 $STARTED 2>/dev/null && return 0  # slow to start, but it runs
  wait $STARTED 2>/dev/null
  STARTED=""
  return 1
}
# Why the server of unitsim command $2 did not start (log $1): its message
# without its prefix; TAKEN is 1 when its address is taken, HOLDER then
# what holds it where that can be told ("pid N: COMMAND ...").
why_not() {
  WHY=$(sed -n "s/^unitsim $2: //p" "$1" | head -n 1)
  TAKEN=0
  HOLDER=""
  case "$WHY" in
    *"Address already in use"*)
      TAKEN=1
      HOLDER=$(printf '%s\n' "$WHY" | sed -n 's/.*Address already in use (\(.*\))$/\1/p');;
  esac
}

# The CAN buses: a hub where UNIT_CAN_SERVER says. Something that listens
# there already (another hub, a socketcand) is joined when UNIT_CAN_SERVER
# names it; at the default address it is refused (another ./run.sh?).
HUB_JOINED=0
if start_server "$ROOT/run/canhub.log" "canhub: listening on" build/unitsim canhub; then
  HUB=$STARTED
else
  why_not "$ROOT/run/canhub.log" canhub
  if [ "$TAKEN" = 1 ] && [ -n "${UNIT_CAN_SERVER:-}" ]; then
    HUB_JOINED=1
  elif [ "$TAKEN" = 1 ]; then
    echo "run.sh: the CAN hub's address $HUB_ADDRESS is taken${HOLDER:+ ($HOLDER)}" >&2
    echo "  stop that (another ./run.sh?), or set UNIT_CAN_SERVER=HOST:PORT: another address for" >&2
    echo "  a hub of this unit's own, or that address to join the hub there" >&2
    exit 1
  else
    echo "run.sh: no CAN hub at $HUB_ADDRESS: ${WHY:-see $ROOT/run/canhub.log}" >&2
    exit 1
  fi
fi
# The live view in a web browser, before its address is shown.
VIEW_URL=""
if [ "$VIEW" = 1 ]; then
  if start_server "$ROOT/run/view.log" "view: http" build/unitsim view "$ROOT" "$VIEW_ADDRESS"; then
    VIEW_PID=$STARTED
    VIEW_URL=$(sed -n 's/^view: //p' "$ROOT/run/view.log" | head -n 1)
  else
    why_not "$ROOT/run/view.log" view
    stop_helpers
    if [ "$TAKEN" = 1 ]; then
      echo "run.sh: the live view's address $VIEW_ADDRESS is taken${HOLDER:+ ($HOLDER)}" >&2
      echo "  stop that (another ./run.sh?), or set UNIT_VIEW_ADDRESS=HOST:PORT, or run with --no-view" >&2
    else
      echo "run.sh: no live view at $VIEW_ADDRESS: ${WHY:-see $ROOT/run/view.log}" >&2
    fi
    exit 1
  fi
fi
# The engine control unit on the buses.
if [ "$ECU" = 1 ]; then
  build/unitsim ecu >/dev/null &
  ECU_PID=$!
fi
# The I/O board on serial port 2, its log in run/ioboard.log. Its firmware
# file is laid with the simulator's own application version (so no update
# runs) when there is none; one written there stays, and the unit updates
# the board from it at its start. A board that serves the root already
# (its own unitsim ioboard) is the unit's.
IMAGE="$ROOT/app/bin/ioboard0.bin"
[ -e "$IMAGE" ] || build/unitsim ioboard --image "$IMAGE" >/dev/null
IOBOARD_LOCK="$ROOT/run/ioboard.lock"
BOARD_PID=""
if [ -e "$IOBOARD_LOCK" ] && ! flock -n "$IOBOARD_LOCK" true 2>/dev/null; then
  BOARD_PID=$(cat "$IOBOARD_LOCK" 2>/dev/null)
else
  rm -f "$ROOT/dev/ttySP2"
  build/unitsim ioboard "$ROOT" >"$ROOT/run/ioboard.log" 2>&1 &
  IOBOARD=$!
  for _ in 1 2 3 4 5 6 7 8 9 10; do [ -L "$ROOT/dev/ttySP2" ] && break; sleep 0.1; done
fi

# A hint: the command, and what it does beside it (or below a long one).
hint() {
  if [ ${#1} -le 38 ]; then printf '  %-40s%s\n' "$1" "$2"; else printf '  %s\n  %-40s%s\n' "$1" "" "$2"; fi
  shift 2
  for MORE in "$@"; do printf '  %-40s%s\n' "" "$MORE"; done
}
hints() {
  if [ -n "$VIEW_URL" ]; then
    echo
    echo "Live view: $VIEW_URL  (open it in a web browser: the screen, its keys, the USB stick)"
  fi
  echo
  echo "Unit root: $ROOT"
  echo "  the unit's devices and files are plain files there (dev/fb0, dev/watchdog,"
  echo "  sys/class/gpio/gpioN/value, sys/class/leds/*/brightness, app/, media/ ...)"
  echo "Look at the unit from another terminal:"
  hint "build/unitsim watchdog $SHOWN" "time-out, keep-alives, magic close"
  hint "build/unitsim key $SHOWN 68 down" "press a key (68 69 71 99 70); 'up' releases it" \
    "(what each key does: README, \"The five keys\")"
  hint "build/unitsim usb $SHOWN insert" "put the USB stick in; 'remove' pulls it"
  hint "cat $SHOWN/sys/class/leds/*/brightness" "the key LEDs, the buzzer, the backlight"
  hint "${CAN_ENV}build/unitsim candump can0 can1" "the frames on both CAN buses"
  hint "${CAN_ENV}build/unitsim cansend can0 7A0#1122334455667788" "put a frame on can0"
  hint "build/unitsim ecu --list" "the engine simulator's messages and fields"
  if [ "$ECU" = 1 ]; then
    hint "" "(run.sh runs the simulator itself; to run your own," \
      "e.g. ${CAN_ENV}build/unitsim ecu --stop 0x108 --set RPM=3000," "start the unit with ./run.sh --no-ecu)"
  else
    hint "" "(--no-ecu: no simulator runs; start your own, e.g." \
      "${CAN_ENV}build/unitsim ecu --stop 0x108 --set RPM=3000)"
  fi
  hint "UNIT_ROOT=$SHOWN ${CAN_ENV}build/unitsim xcp unlock cal download 0x115 ECFF upload 0x115 2" \
    "XCP on can0, unlocked with the unit's secrets" "($SHOWN/app/data/config/xcp_secrets.conf)"
  if [ -n "$BOARD_PID" ]; then
    hint "" "the I/O board on dev/ttySP2: the unitsim ioboard of pid $BOARD_PID," \
      "which served the root before run.sh started"
  else
    hint "tail -f $SHOWN/run/ioboard.log" "the I/O board simulator on dev/ttySP2: the relay" \
      "outputs the unit sets (unitsim ioboard --help)"
  fi
  hint "build/unitsim --help" "every tool of this build"
  echo "CAN: the unit's ports are clients of the hub at $HUB_ADDRESS"
  if [ "$HUB_JOINED" = 1 ]; then
    echo "  (one that listened there already: this unit joined it)"
  else
    echo "  (started here; its log: $SHOWN/run/canhub.log)"
  fi
  echo "Stop: Ctrl-C here, or kill -TERM $$"
  [ -z "$RUN_SECONDS" ] || echo "The unit stops by itself after $RUN_SECONDS s."
  echo
}
hints

# The unit runs as a child so that Ctrl-C can be turned into SIGTERM: a
# background child of a script ignores SIGINT, the trap forwards it.
# --seconds: timeout(1) sends the SIGTERM and ends with the unit (it keeps
# the unit's exit status and passes a SIGTERM of ours on), so no timer
# process outlives the unit.
if [ -n "$RUN_SECONDS" ]; then
  timeout --preserve-status -s TERM "$RUN_SECONDS" build/unitsim start "$ROOT" &
else
  build/unitsim start "$ROOT" &
fi
PID=$!
trap 'kill -TERM $PID 2>/dev/null' INT TERM
while :; do
  wait $PID
  STATUS=$?
  kill -0 $PID 2>/dev/null || break
done
stop_helpers
# A stick that is in stays in (its mount service runs on): the next unit
# on the root finds it. The record is "PID TICKS NAME", the name to the
# line end (blanks at its ends included).
STICK=""
STICK_RECORD=""
if [ -r "$ROOT/run/usb-service" ] && IFS= read -r STICK_RECORD <"$ROOT/run/usb-service"; then
  STICK_SERVICE=${STICK_RECORD%% *}
  STICK_NAME=${STICK_RECORD#* }
  STICK_NAME=${STICK_NAME#* }
fi
if [ -n "$STICK_RECORD" ] && kill -0 "$STICK_SERVICE" 2>/dev/null && [ -d "$ROOT/media/$STICK_NAME" ]; then
  STICK="; the USB stick $STICK_NAME stays in (build/unitsim usb $SHOWN remove pulls it)"
fi
echo "unit stopped (exit status $STATUS)$STICK"
exit $STATUS

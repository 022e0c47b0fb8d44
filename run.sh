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
# $UNIT_CAN_SERVER (default 127.0.0.1:29536).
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
      case "$2" in ''|*[!0-9]*|0) echo "run.sh: --seconds needs a whole number above 0, not '$2'" >&2; exit 2;; esac
      RUN_SECONDS="$2"; shift 2;;
    --fresh) FRESH=1; shift;;
    --no-ecu) ECU=0; shift;;
    --no-view) VIEW=0; shift;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0;;
    *) echo "run.sh: unknown argument '$1' (try --help)" >&2; exit 2;;
  esac
done

./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build dashboard unitsim

ROOT="${UNIT_ROOT:-unit-root}"
case "$ROOT" in /*) ;; *) ROOT="$PWD/$ROOT";; esac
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

VIEW_HINT=""
[ "$VIEW" = 1 ] && VIEW_HINT="Live view: http://$VIEW_ADDRESS/  (open it in a web browser: the screen, its keys, the USB stick)"
cat <<INFO
${VIEW_HINT:+
$VIEW_HINT}

Unit root: $ROOT
  the unit's devices and files are plain files there (dev/fb0, dev/watchdog,
  sys/class/gpio/gpioN/value, sys/class/leds/*/brightness, app/, media/ ...)
Look at the unit from another terminal:
  build/unitsim watchdog unit-root        time-out, keep-alives, magic close
  build/unitsim key unit-root 68 down     press a key (68 69 71 99 70); 'up' releases it
                                          (what each key does: README, "The five keys")
  build/unitsim usb unit-root insert      put the USB stick in; 'remove' pulls it
  cat unit-root/sys/class/leds/*/brightness
  build/unitsim candump can0 can1         the frames on both CAN buses
  build/unitsim cansend can0 7A0#1122334455667788   put a frame on can0
  build/unitsim ecu --list                the engine simulator's messages and fields
$(if [ "$ECU" = 1 ]; then cat <<ECU_ON
                                          (run.sh runs the simulator itself; to run your own,
                                          e.g. build/unitsim ecu --stop 0x108 --set RPM=3000,
                                          start the unit with ./run.sh --no-ecu)
ECU_ON
else cat <<ECU_OFF
                                          (--no-ecu: no simulator runs; start your own, e.g.
                                          build/unitsim ecu --stop 0x108 --set RPM=3000)
ECU_OFF
fi)
  UNIT_ROOT=unit-root build/unitsim xcp unlock cal download 0x115 ECFF upload 0x115 2
                                          XCP on can0, unlocked with the unit's secrets
                                          (unit-root/app/data/config/xcp_secrets.conf)
  tail -f unit-root/run/ioboard.log       the I/O board simulator on dev/ttySP2: the relay
                                          outputs the unit sets (unitsim ioboard --help)
  build/unitsim --help                    every tool of this build
CAN: the unit's ports are clients of the hub at ${UNIT_CAN_SERVER:-127.0.0.1:29536}
  (started here unless a server already listens there)
Stop: Ctrl-C here, or kill -TERM <pid>
${RUN_SECONDS:+The unit stops by itself after $RUN_SECONDS s.
}
INFO

# The unit runs as a child so that Ctrl-C can be turned into SIGTERM: a
# background child of a script ignores SIGINT, the trap forwards it.
set +e
# The CAN buses: a hub where UNIT_CAN_SERVER says; when something listens
# there already (another hub, a socketcand) this one just ends.
build/unitsim canhub >/dev/null &
HUB=$!
sleep 0.2
# The engine control unit on the buses.
ECU_PID=""
if [ "$ECU" = 1 ]; then
  build/unitsim ecu >/dev/null &
  ECU_PID=$!
fi
# The I/O board on serial port 2, with a firmware file of its own
# application's version (so no update runs); its log is run/ioboard.log.
build/unitsim ioboard --image "$ROOT/app/bin/ioboard0.bin" >/dev/null
rm -f "$ROOT/dev/ttySP2"
build/unitsim ioboard "$ROOT" >"$ROOT/run/ioboard.log" 2>&1 &
IOBOARD=$!
for _ in 1 2 3 4 5 6 7 8 9 10; do [ -L "$ROOT/dev/ttySP2" ] && break; sleep 0.1; done
# The live view in a web browser.
VIEW_PID=""
if [ "$VIEW" = 1 ]; then
  build/unitsim view "$ROOT" "$VIEW_ADDRESS" >/dev/null &
  VIEW_PID=$!
fi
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
kill -TERM $ECU_PID $VIEW_PID $IOBOARD $HUB 2>/dev/null
wait $ECU_PID $VIEW_PID $IOBOARD $HUB 2>/dev/null
echo "unit stopped (exit status $STATUS)"
exit $STATUS

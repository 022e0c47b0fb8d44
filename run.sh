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
      case "$2" in ''|*[!0-9]*) echo "run.sh: --seconds needs a whole number, not '$2'" >&2; exit 2;; esac
      RUN_SECONDS="$2"; shift 2;;
    --fresh) FRESH=1; shift;;
    --no-ecu) ECU=0; shift;;
    --no-view) VIEW=0; shift;;
    -h|--help) sed -n '2,/^set -e/{/^#/p}' "$0" | sed 's/^# \{0,1\}//'; exit 0;;
    *) echo "run.sh: unknown argument '$1' (try --help)" >&2; exit 2;;
  esac
done

./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build dashboard unitsim

ROOT="$PWD/unit-root"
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
  build/unitsim usb unit-root insert      put the USB stick in; 'remove' pulls it
  cat unit-root/sys/class/leds/*/brightness
  build/unitsim candump can0 can1         the frames on both CAN buses
  build/unitsim cansend can0 123#1122334455667788   put a frame on can0
  build/unitsim ecu --list                the engine simulator's messages and fields; it
                                          runs here unless --no-ecu (then run it yourself,
                                          e.g. with --stop 0x108 or --set RPM=3000)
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
build/unitsim start "$ROOT" &
PID=$!
trap 'kill -TERM $PID 2>/dev/null' INT TERM
TIMER=""
if [ -n "$RUN_SECONDS" ]; then
  ( sleep "$RUN_SECONDS"; kill -TERM $PID 2>/dev/null ) &
  TIMER=$!
fi
while :; do
  wait $PID
  STATUS=$?
  kill -0 $PID 2>/dev/null || break
done
[ -n "$TIMER" ] && kill $TIMER 2>/dev/null
kill -TERM $ECU_PID $VIEW_PID $IOBOARD $HUB 2>/dev/null
echo "unit stopped (exit status $STATUS)"
exit $STATUS

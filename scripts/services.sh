# Starts and stops the services that the Windows-side tests and the run command need:
# a virtual display (Xvfb) and a private PulseAudio server whose default sink is a null sink.
# Source it after common.sh; call fw_services_start [--reuse-display], and fw_services_stop at the
# end: it stops exactly what it started (its own Xvfb, its own PulseAudio, the prefix's wineserver
# unless FW_KEEP_WINESERVER=1).
# With --reuse-display (the run command) on a display that works, the player's own sound server is
# used as it is, so the game's sound and Fenwater's recording device are the real ones; a private
# null sink is started only together with a virtual display (and always for the tests).
FW_STARTED_XVFB=""
FW_PULSE_DIR=""

fw_services_start() {
  local reuse=0; [ "${1:-}" = "--reuse-display" ] && reuse=1
  if [ $reuse = 1 ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "    using the existing display $DISPLAY and your own sound server"
    return 0
  else
    local n=${FW_DISPLAY_NUM:-90} tries=0 xlog
    xlog=$(mktemp /tmp/fw-xvfb.XXXXXX)
    while :; do
      while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n+1)); done
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$xlog" 2>&1 &
      FW_STARTED_XVFB=$!
      export DISPLAY=":$n"
      # A loaded machine may take a while (up to a minute); a server that has already exited
      # (its number taken by a display these checks cannot see) gives way to the next number.
      local up=0
      for _ in $(seq 600); do
        kill -0 "$FW_STARTED_XVFB" 2>/dev/null || break
        xdpyinfo >/dev/null 2>&1 && { up=1; break; }
        sleep 0.1
      done
      # Ours, not one that answers on the same number: it must still be running.
      [ $up = 1 ] && kill -0 "$FW_STARTED_XVFB" 2>/dev/null && break
      kill "$FW_STARTED_XVFB" 2>/dev/null; wait "$FW_STARTED_XVFB" 2>/dev/null; FW_STARTED_XVFB=""
      tries=$((tries + 1))
      if [ $tries -ge 3 ]; then
        echo "error: Xvfb did not start (last tried :$n); its output:" >&2; cat "$xlog" >&2; rm -f "$xlog"
        return 1
      fi
      echo "    Xvfb did not start on :$n; trying :$((n + 1))"
      n=$((n + 1))
    done
    rm -f "$xlog"
    echo "    virtual display $DISPLAY started"
  fi
  # A private server per run: parallel runs never hear each other's sounds.
  FW_PULSE_DIR=$(mktemp -d /tmp/fw-pulse.XXXXXX)
  export PULSE_RUNTIME_PATH="$FW_PULSE_DIR"
  export PULSE_SERVER="unix:$FW_PULSE_DIR/native"
  pulseaudio -D --exit-idle-time=-1 -n --use-pid-file=yes \
    --load="module-null-sink sink_name=pond" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$FW_PULSE_DIR/native" \
    >"$FW_PULSE_DIR/log" 2>&1 || true
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  if pactl info >/dev/null 2>&1; then
    pactl set-default-sink pond >/dev/null 2>&1 || true
    pactl set-default-source pond.monitor >/dev/null 2>&1 || true
    echo "    PulseAudio with a null sink started ($FW_PULSE_DIR)"
  else
    echo "    warning: PulseAudio did not start; sound tests will fail" >&2; cat "$FW_PULSE_DIR/log" >&2
  fi
}

fw_services_stop() {
  # FW_KEEP_WINESERVER=1: the prefix is a player's (the game's), whose wineserver is not ours.
  [ "${FW_KEEP_WINESERVER:-0}" = 1 ] || wineserver -k 2>/dev/null || true
  if [ -n "$FW_PULSE_DIR" ]; then
    pulseaudio --kill 2>/dev/null || true
    sleep 0.2; rm -rf "$FW_PULSE_DIR"; FW_PULSE_DIR=""
  fi
  if [ -n "$FW_STARTED_XVFB" ]; then kill "$FW_STARTED_XVFB" 2>/dev/null || true; wait "$FW_STARTED_XVFB" 2>/dev/null || true; FW_STARTED_XVFB=""; fi
}

#!/usr/bin/env bash
# Runs every benchmark and prints its figures: the native ones (bench/native/*) directly, the
# Windows ones (bench/win/*) under Wine with a private display and PulseAudio null sink.
# Usage: scripts/bench.sh [NAME...]   (default: all; a NAME also selects NAME_* of the Windows ones)
#        scripts/bench.sh fishing --before PATH [--rounds N] [--casts N] [--game G]
#   --before PATH  compares a Fenwater.exe built from other code (e.g. main's, in a build tree
#                  of its own) with this tree's, in one sitting: the fishing benchmark runs
#                  before, after, before, after ... (N rounds, default 2; N casts each, default
#                  20), and the rounds' CPU seconds and reactions are printed side by side.
#   --game G       the stand-in game(s) fished in: pond, light or "pond light" (default both:
#                  each round fishes in the pond and in tools/lightgame, the lightest game window)
# FW_BENCH_ARGS="..." is handed to every Windows benchmark it runs (e.g. "60 --only plunge" for a
# shorter fishing_neighbour).
# FW_CLIENTS_ARGS="SECONDS [--clients N] [--only sight|sound] [--demo-no-lock]" sizes the several-clients
# benchmark (fishing_clients; default 120 s per rule, 2 clients).
# FW_TAG=NAME runs in a world of its own, as scripts/wintest.sh does (its own copy of the Wine
# prefix, display number and sound server), so that other work on the machine disturbs the
# figures as little as it can.
set -uo pipefail
source "$(dirname "$0")/common.sh"
names=()
before="" rounds=2 casts=20 games="pond light"
while [ $# -gt 0 ]; do
  case "$1" in
    --before) before="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --casts) casts="$2"; shift 2 ;;
    --game) games="$2"; shift 2 ;;
    *) names+=("$1"); shift ;;
  esac
done
[ -z "$before" ] || [ -f "$before" ] || fw_die "--before: no such file: $before"
"$FW_ROOT/scripts/setup.sh" >/dev/null || exit 1
"$FW_ROOT/scripts/build.sh" all >/dev/null || exit 1
if [ -n "${FW_TAG:-}" ]; then
  base="$WINEPREFIX"
  export WINEPREFIX="$FW_CACHE/wineprefix-$FW_TAG"
  if [ ! -f "$WINEPREFIX/.fenwater-ready" ] || [ "$base/.fenwater-ready" -nt "$WINEPREFIX/.fenwater-ready" ]; then
    fw_note "copying the Wine prefix to $WINEPREFIX"
    rm -rf "$WINEPREFIX"; cp -a "$base" "$WINEPREFIX"
  fi
  export FW_DISPLAY_NUM=${FW_DISPLAY_NUM:-$((200 + $(printf '%s' "$FW_TAG" | cksum | cut -d' ' -f1) % 500))}
fi
want=" ${names[*]:-} "
selected() { [ "$want" = "  " ] || [[ "$want" == *" $1 "* ]]; }

for b in "$FW_BUILD"/native/bench_*; do
  [ -x "$b" ] || continue
  name=$(basename "$b"); name=${name#bench_}
  selected "$name" || continue
  fw_step "benchmark $name (native)"
  "$b"
done

# The fishing benchmark, before and after interleaved: every round runs the code before, then
# the code after, against the same stand-in game and benchmark, so both meet the same load of the
# machine; with both games, each round fishes in the pond and then in the light game.
fishing_before_after() {
  local log round code out game
  log=$(mktemp -d /tmp/fw-bench-fishing.XXXXXX)
  for round in $(seq "$rounds"); do
    for game in $games; do
      for code in before after; do
        fw_step "fishing round $round, game $game, code $code ($casts casts)"
        out="$log/$round-$game-$code.txt"
        local extra=(--game "$game")
        [ "$code" = before ] && extra+=(--fenwater "$before")
        (cd "$FW_BUILD/windows/bin" && wine ./bench_fishing.exe "$casts" "${extra[@]}" 2>&1 | tr -d '\r') | tee "$out"
      done
    done
  done
  fw_step "fishing before and after, one sitting ($rounds rounds of $casts casts; CPU seconds from /proc)"
  printf '%-6s %-6s %-7s %9s %9s %10s %9s %7s %11s %10s %6s %6s\n' round game code Fenwater game wineserver X span Fenw/game \
    caught p50 p95
  for round in $(seq "$rounds"); do
    for game in $games; do
      for code in before after; do
        grep -h '^summary ' "$log/$round-$game-$code.txt" | tail -1 | awk -v r="$round" -v g="$game" -v c="$code" '{
          for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
          printf "%-6s %-6s %-7s %9.2f %9.2f %10.2f %9.2f %6.1fs %11.2f %4d of %-3d %6d %6d\n", r, g, c, v["fenwater_s"],
                 v["pond_s"], v["wineserver_s"], v["x_s"], v["span_s"], v["ratio"], v["caught"], v["splashes"],
                 v["p50"], v["p95"] }'
      done
    done
  done
  # Sums over the rounds of each game and code, and after over before.
  : > "$log/all"
  for game in $games; do
    for code in before after; do
      cat "$log"/*-"$game-$code".txt 2>/dev/null | grep '^summary ' | sed "s/^/$game $code /" >> "$log/all"
    done
  done
  awk '{ g = $1; c = $2; for (i = 4; i <= NF; ++i) { split($i, kv, "="); s[g, c, kv[1]] += kv[2] } n[g, c]++; seen[g] = 1 }
       END {
         for (g in seen) for (k = 0; k < 2; ++k) {
           c = k ? "after" : "before"
           if (!n[g, c]) continue
           printf "sum    %-6s %-7s %9.2f %9.2f %10.2f %9.2f %6.1fs %11.2f %4d of %-3d\n", g, c, s[g, c, "fenwater_s"],
                  s[g, c, "pond_s"], s[g, c, "wineserver_s"], s[g, c, "x_s"], s[g, c, "span_s"],
                  (s[g, c, "pond_s"] > 0 ? s[g, c, "fenwater_s"] / s[g, c, "pond_s"] : -1), s[g, c, "caught"],
                  s[g, c, "splashes"]
         }
         for (g in seen)
           if (n[g, "before"] && n[g, "after"] && s[g, "before", "fenwater_s"] > 0 && s[g, "before", "wineserver_s"] > 0)
             printf "%s, after / before: Fenwater.exe %.2f, wineserver %.2f, X server %.2f (CPU seconds summed over the rounds)\n",
                    g, s[g, "after", "fenwater_s"] / s[g, "before", "fenwater_s"],
                    s[g, "after", "wineserver_s"] / s[g, "before", "wineserver_s"],
                    (s[g, "before", "x_s"] > 0 ? s[g, "after", "x_s"] / s[g, "before", "x_s"] : -1)
       }' "$log/all"
  echo "(each run's whole output: $log)"
}

source "$FW_ROOT/scripts/services.sh"
trap fw_services_stop EXIT
started=0
for b in "$FW_BUILD"/windows/bin/bench_*.exe; do
  [ -f "$b" ] || continue
  name=$(basename "$b" .exe); name=${name#bench_}
  # "fishing" also runs fishing_neighbour: a benchmark's family is the part of its name before "_".
  # With --before only the fishing benchmark compares the two codes; its family runs when named.
  if [ -n "$before" ]; then selected "$name" || continue
  else selected "$name" || selected "${name%%_*}" || continue; fi
  [ $started = 1 ] || { fw_services_start || exit 1; started=1; }
  if [ "$name" = fishing ] && [ -n "$before" ]; then
    fishing_before_after
    continue
  fi
  fw_step "benchmark $name (Windows, under Wine)"
  args=()
  # Several clients: FW_CLIENTS_ARGS="90 --clients 3 --demo-no-lock" (seconds per run first);
  # every other Windows benchmark takes FW_BENCH_ARGS.
  if [ "$name" = fishing_clients ]; then read -ra args <<< "${FW_CLIENTS_ARGS:-}"
  else read -ra args <<< "${FW_BENCH_ARGS:-}"; fi
  (cd "$FW_BUILD/windows/bin" && wine "./$(basename "$b")" "${args[@]}" 2>&1 | tr -d '\r')
done

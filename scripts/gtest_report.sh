# Helpers for following GoogleTest runs. Source it after common.sh.
#   fw_gtest_progress LABEL  filter: reads a GoogleTest log on stdin as it is written and prints
#                            one line per finished test (result, name, seconds)
#   fw_gtest_failures LOG    prints every failed test of LOG in full (from its RUN line to its
#                            FAILED line), so a failure can be read without opening the log
fw_gtest_progress() {
  # A shell loop rather than awk: Debian's default awk reads a pipe in large blocks and would
  # print nothing until the run ends.
  local label="$1" line res name ms
  local re_test='^\[ +(OK|FAILED|SKIPPED) +\] ([^ ]+) \(([0-9]+) ms\)$'
  local re_suite='^\[----------\] [0-9]+ tests? from ([^ ]+) \(([0-9]+) ms total\)$'
  while IFS= read -r line; do
    line=${line%$'\r'}
    if [[ $line =~ $re_test ]]; then
      res=${BASH_REMATCH[1]}; name=${BASH_REMATCH[2]}; ms=${BASH_REMATCH[3]}
      [ "$res" = OK ] && res=ok
      printf '    %-6s %-7s %-72s %4d.%d s\n' "$label" "$res" "$name" $((ms / 1000)) $((ms % 1000 / 100))
    elif [[ $line =~ $re_suite ]]; then
      ms=${BASH_REMATCH[2]}
      printf '    %-6s suite   %-72s %4d.%d s\n' "$label" "${BASH_REMATCH[1]}" $((ms / 1000)) $((ms % 1000 / 100))
    fi
  done
}

fw_gtest_failures() {
  awk '
    { sub(/\r$/, "") }
    /^\[ RUN      \] / { name = $4; buf = $0 "\n"; inside = 1; next }
    inside { buf = buf $0 "\n" }
    inside && /^\[  FAILED  \] .*\([0-9]+ ms\)$/ { printf "%s\n", buf; inside = 0; next }
    inside && /^\[       OK \] / { inside = 0 }
    END { if (inside) printf "%s(the program ended inside this test)\n\n", buf }' "$1"
}

# Helpers for following GoogleTest runs. Source it after common.sh.
#   fw_gtest_progress LABEL  filter: reads a GoogleTest log on stdin as it is written and prints
#                            one line per finished test (result, name, seconds)
#   fw_gtest_failures LOG    prints every failed test of LOG in full (from its RUN line to its
#                            FAILED line), so a failure can be read without opening the log
fw_gtest_progress() {
  awk -v label="$1" '
    /^\[       OK \] .*\([0-9]+ ms\)$/ || /^\[  FAILED  \] .*\([0-9]+ ms\)$/ || /^\[  SKIPPED \] .*\([0-9]+ ms\)$/ {
      res = substr($0, 4, 6); gsub(/ /, "", res)
      name = $4
      ms = $0; sub(/.*\(/, "", ms); sub(/ ms\)$/, "", ms)
      tag = (res == "OK") ? "ok" : res
      printf "    %-9s %-7s %-70s %6.1f s\n", label, tag, name, ms / 1000.0
      fflush()
    }
    /^\[----------\] [0-9]+ tests? from .* \([0-9]+ ms total\)$/ {
      suite = $5; ms = $0; sub(/.*\(/, "", ms); sub(/ ms total\)$/, "", ms)
      printf "    %-9s suite   %-70s %6.1f s\n", label, suite, ms / 1000.0
      fflush()
    }'
}

fw_gtest_failures() {
  awk '
    /^\[ RUN      \] / { name = $4; buf = $0 "\n"; inside = 1; next }
    inside { buf = buf $0 "\n" }
    inside && /^\[  FAILED  \] .*\([0-9]+ ms\)$/ { printf "%s\n", buf; inside = 0; next }
    inside && /^\[       OK \] / { inside = 0 }
    END { if (inside) printf "%s(the program ended inside this test)\n\n", buf }' "$1"
}

#!/bin/sh
# SPDX-License-Identifier: MIT
# The window road of the real program from a cold start: OLM_Pilesorts is started under Xvfb on a generated
# study (bench/StudyGenerator.h, written by WindowBench) and the time is read from its status texts, which
# the program prints with their time since its start when the "olm.status" logging category is on.
#
#   bench/window_road.sh [BUILD_DIR] [DISPLAY_NUMBER] [ROUNDS]
#
# Per study and round: start (process start to "Reading pilesorts ..."), read, check, process (the scaling
# of both maps included: both are drawn before "Processed." is shown), and the road from reading to
# "Processed."; "road less pause" leaves out the 750 ms the load log stays on screen after a successful
# load, a wait the program makes on purpose. Medians over the rounds; the machine and its load beside them.
set -eu
build=${1:-build}
display=${2:-99}
rounds=${3:-3}
program="$build/apps/OLM_Pilesorts"
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
[ -x "$build/bench/WindowBench" ] || { echo "no $build/bench/WindowBench: build first" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) processors"
for shape in 200x2000 500x5000; do
    study="$work/study_$shape.txt"
    "$build/bench/WindowBench" "--olm_write_study=$shape:$study"
    for round in $(seq "$rounds"); do
        data="$work/data_${shape}_$round"
        mkdir -p "$data"
        trace="$work/trace_${shape}_$round.txt"
        # The program runs until "Processed." is shown, then it is ended.
        DISPLAY=":$display" QT_QPA_PLATFORM=xcb OLM_DATA_DIR="$data" \
            QT_LOGGING_RULES="olm.status.info=true" QT_MESSAGE_PATTERN="%{time process} %{message}" \
            "$program" skiplogo "$study" 2>"$trace" &
        pid=$!
        waited=0
        until grep -q " Processed\.$" "$trace" 2>/dev/null; do
            if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -gt 1200 ]; then
                echo "$shape round $round: no \"Processed.\"" >&2
                cat "$trace" >&2
                exit 1
            fi
            sleep 0.1
            waited=$((waited + 1))
        done
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        awk -v shape="$shape" -v load="$(cut -d' ' -f1 /proc/loadavg)" '
            { t = $1; $1 = ""; text = substr($0, 2) }
            text == "Reading pilesorts ..." && !read { read = t; next }
            read && !checking && text == "Data integrity checking ..." { checking = t; readEnd = last; next }
            checking && !checkEnd && text == "(none)" { checkEnd = t; next }
            checking && text == "Processing pilesorts ..." && !processing { processing = t; next }
            processing && text == "Processed." { done = t; exit }
            { last = t }
            END {
                printf "%s start %.2f read %.2f check %.2f process %.2f road %.2f road_less_pause %.2f load %s\n",
                    shape, read, readEnd - read, checkEnd - checking, done - processing, done - read,
                    done - read - 0.75, load
            }' "$trace"
    done
done | awk '
    /^machine/ { print; next }
    {
        key = $1; n[key]++; order[key] = order[key] ? order[key] : ++keys; name[order[key]] = key
        for (f = 2; f < NF; f += 2) { v[key, $f, n[key]] = $(f + 1); field[f] = $f }
        print "  round: " $0
    }
    END {
        for (k = 1; k <= keys; k++) {
            key = name[k]; line = key " median of " n[key] ":"
            for (f = 2; f in field; f += 2) {
                c = 0
                for (r = 1; r <= n[key]; r++) { a[++c] = v[key, field[f], r] }
                for (i = 1; i <= c; i++) for (j = i + 1; j <= c; j++) if (a[j] < a[i]) { x = a[i]; a[i] = a[j]; a[j] = x }
                line = line " " field[f] " " a[int((c + 1) / 2)]
            }
            print line " s"
        }
    }'

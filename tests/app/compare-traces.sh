#!/bin/sh
# Plays one recorded game with several builds of the game and compares their
# traces byte for byte: a leaderboard server re-simulating a phone's game
# must reach the very same frames, whichever compiler and optimisation level
# built either side.
#
#   compare-traces.sh [--perturbed-libm LIBRARY] REPLAY SEED OUT-DIR PROGRAM...
#
# The first program's trace is the reference. With --perturbed-libm the first
# program also plays with that library preloaded, a maths library whose
# results are one unit in the last place off (tests/app/perturbed-libm), as
# another platform's may be. A trace without a result sheet
# means the replay no longer plays a whole game (the rules changed): record
# the games again (see tests/app/RecordedGamesTest.cpp).
set -u

perturbed=""
if [ "${1:-}" = "--perturbed-libm" ]; then
    perturbed=${2:-}
    shift 2
fi
if [ $# -lt 4 ] || { [ -z "$perturbed" ] && [ $# -lt 5 ]; }; then
    echo "usage: $0 [--perturbed-libm LIBRARY] REPLAY SEED OUT-DIR PROGRAM [PROGRAM...]" >&2
    exit 2
fi
replay=$1
seed=$2
out=$3
shift 3

if [ ! -f "$replay" ]; then
    echo "no recorded game at $replay" >&2
    exit 1
fi
if [ -n "$perturbed" ] && [ ! -f "$perturbed" ]; then
    echo "no perturbed maths library at $perturbed" >&2
    exit 1
fi
for program in "$@"; do
    if [ ! -x "$program" ]; then
        echo "no game program at $program: build its preset first (make test builds them all)" >&2
        exit 1
    fi
done

rm -rf "$out"
mkdir -p "$out"
# Sanitizer builds keep quiet about the process-wide allocations left at exit.
ASAN_OPTIONS=detect_leaks=0
export ASAN_OPTIONS

# Runs: one per program, then the first one again with the perturbed library.
runs=$#
[ -z "$perturbed" ] || runs=$((runs + 1))
first=$1

n=0
reference=""
failed=0
while [ "$n" -lt "$runs" ]; do
    n=$((n + 1))
    preload=""
    if [ "$n" -le $# ]; then
        eval "program=\${$n}"
    else
        program=$first
        preload=$perturbed
    fi
    trace="$out/trace$n.jsonl"
    if ! LD_PRELOAD=$preload "$program" --headless --seed "$seed" --replay "$replay" --trace "$trace" \
        --save-dir "$out/saves$n" > "$out/output$n.txt" 2>&1; then
        echo "$program failed on $replay:" >&2
        tail -n 20 "$out/output$n.txt" >&2
        exit 1
    fi
    if [ -n "$preload" ]; then
        # The loader only warns when it cannot preload; that run would prove nothing.
        if grep -q "cannot be preloaded" "$out/output$n.txt"; then
            cat "$out/output$n.txt" >&2
            exit 1
        fi
        program="$program with $preload"
    fi
    if ! grep -q '"event":"result"' "$trace"; then
        echo "$program never reached the result sheet with $replay (trace: $trace)" >&2
        exit 1
    fi
    if [ -z "$reference" ]; then
        reference=$trace
        referenceProgram=$program
        continue
    fi
    if ! cmp -s "$reference" "$trace"; then
        echo "traces differ: $referenceProgram and $program with $replay" >&2
        diff "$reference" "$trace" | head -n 20 >&2
        failed=1
    fi
done
[ "$failed" -eq 0 ] || exit 1
echo "$n runs traced $(wc -l < "$reference") identical lines for $(basename "$replay")"

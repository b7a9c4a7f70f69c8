#!/usr/bin/env python3
"""Prints make bench's summary table.

Reads two kinds of input, each file named on the command line:
  *.jsonl  one row per line, written by a measuring program (BENCH_SUMMARY):
           {"bench": "...", "row": "...", ...figures}; a row without "row"
           is named by its "game".
  *.json   a Google Benchmark result file (--benchmark_out): the programs
           and benchmarks listed in GOOGLE_ROWS become rows.
A new row needs nothing here: write a line to the summary file. Columns
are the figures named in COLUMNS, in that order, for any row that has them.
"""
import json
import os
import sys

# (figure key, column heading, format)
COLUMNS = [
    ("allocsPerFrame", "allocs/frame", "{:.4f}"),
    ("lateAllocsPerFrame", "late allocs/frame", "{:.4f}"),
    ("framesWithAllocs", "frames with allocs", "{:.0f}"),
    ("meanUpdateUs", "mean frame µs", "{:.1f}"),
    ("fps", "fps", "{:.1f}"),
    ("p50FrameMs", "p50 ms", "{:.2f}"),
    ("p99FrameMs", "p99 ms", "{:.2f}"),
    ("p99WorkMs", "p99 work ms", "{:.2f}"),
    ("slowestFrameMs", "slowest ms", "{:.2f}"),
    ("drawCallsPerFrame", "draw calls/frame", "{:.0f}"),
    ("lateOwnAllocsPerFrame", "late own allocs/frame", "{:.2f}"),
    ("chopsSucceeded", "chops ok", "{:d}"),
    ("recordedChops", "of chops", "{:d}"),
    ("rssStartupMB", "RSS start MB", "{:.1f}"),
    ("rssPlayStartMB", "RSS play MB", "{:.1f}"),
    ("rssEndMB", "RSS end MB", "{:.1f}"),
    ("realTimeFactor", "× real (wall)", "{:.0f}"),
    ("cpuRealTimeFactor", "× real (CPU)", "{:.0f}"),
    ("secondsToShot", "shot after s", "{:.2f}"),
    ("cpuMs", "CPU ms", "{:.0f}"),
    ("wallMs", "wall ms", "{:.0f}"),
    ("rssMB", "RSS MB", "{:.1f}"),
    ("startupSeconds", "start-up s", "{:.3f}"),
]

# Google Benchmark results shown in the table: program -> benchmark names.
GOOGLE_ROWS = {
    "VerifyBench": ["BM_VerifyTimeAttackGame"],
    "GameStartupBench": ["BM_StartupToInteractiveTitle"],
}


def google_rows(path):
    program = os.path.basename(path).rsplit(".", 1)[0]
    wanted = GOOGLE_ROWS.get(program)
    if not wanted:
        return []
    with open(path) as f:
        data = json.load(f)
    rows = []
    for b in data.get("benchmarks", []):
        name = b.get("run_name", b.get("name", ""))
        if name.split("/")[0] not in wanted:
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}.get(b.get("time_unit", "ns"), 1e-6)
        rows.append({"bench": program, "row": name.split("/")[0],
                     "cpuMs": b["cpu_time"] * scale, "wallMs": b["real_time"] * scale})
    return rows


def main(paths):
    rows = []
    for path in paths:
        if not os.path.exists(path):
            continue
        if path.endswith(".jsonl"):
            with open(path) as f:
                rows += [json.loads(line) for line in f if line.strip()]
        else:
            rows += google_rows(path)
    if not rows:
        print("no benchmark figures")
        return
    used = [c for c in COLUMNS if any(c[0] in r for r in rows)]
    table = [["bench", "row"] + [c[1] for c in used]]
    for r in rows:
        cells = [str(r.get("bench", "")), str(r.get("row", r.get("game", "")))]
        for key, _, fmt in used:
            cells.append(fmt.format(r[key]) if isinstance(r.get(key), (int, float)) else "")
        table.append(cells)
    widths = [max(len(row[i]) for row in table) for i in range(len(table[0]))]
    for n, row in enumerate(table):
        print("  ".join(cell.ljust(w) if i < 2 else cell.rjust(w) for i, (cell, w) in enumerate(zip(row, widths))))
        if n == 0:
            print("  ".join("-" * w for w in widths))


if __name__ == "__main__":
    main(sys.argv[1:])

#!/usr/bin/python3
"""Plays a recorded game (tests/data/replays) with the browser build in
headless Chromium, headless as a verifier plays it, and checks that its trace
equals, byte for byte, the trace of the same game played by a native build of
the game. Every recorded game unless one is named.
Usage: replay_trace_test.py BUILD_WEB_FOLDER NATIVE_GAME_PROGRAM [REPLAY...]"""
import os
import pathlib
import subprocess
import sys
import tempfile
import time

from webpage import browser, serve

# Every recorded game was played with this seed (tests/app/RecordedGamesTest.cpp).
SEED = "7"
# The browser's language is the page's; both runs are told the same one.
LANG = "ja"
ROOT = pathlib.Path(__file__).resolve().parents[2]


def native_trace(program, replay, folder):
    trace = folder / "native.jsonl"
    env = dict(os.environ, VORNIK_CONTENT=str(ROOT / "content"), ASAN_OPTIONS="detect_leaks=0")
    subprocess.run([program, "--headless", "--seed", SEED, "--lang", LANG, "--replay", str(replay), "--trace", str(trace),
                    "--save-dir", str(folder / "native-save")], check=True, env=env, capture_output=True)
    return trace.read_text()


def browser_trace(web, replay):
    server = serve(web)
    driver = browser()
    try:
        run = {"files": {"/replay.jsonl": replay.read_text()},
               "args": ["--headless", "--seed", SEED, "--lang", LANG, "--replay", "/replay.jsonl", "--trace", "/trace.jsonl"]}
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                               {"source": "window.vornikTestRun = " + __import__("json").dumps(run) + ";"})
        started = time.time()
        driver.get(f"http://127.0.0.1:{server.server_port}/index.html")
        deadline = time.time() + 240
        while driver.execute_script("return window.vornikExitCode === undefined") and time.time() < deadline:
            time.sleep(0.5)
        code = driver.execute_script("return window.vornikExitCode")
        log = driver.execute_script("return window.vornikLog")
        assert code == 0, f"the browser's run ended with {code}:\n" + "\n".join(log[-20:])
        print(f"browser: played {replay.name} in {time.time() - started:.1f} s")
        return driver.execute_script("return FS.readFile('/trace.jsonl', { encoding: 'utf8' })")
    finally:
        driver.quit()
        server.shutdown()


def compare(web, program, replay):
    with tempfile.TemporaryDirectory() as tmp:
        folder = pathlib.Path(tmp)
        reference = native_trace(program, replay, folder)
        traced = browser_trace(web, replay)
        (pathlib.Path(web) / f"trace-{replay.stem}.jsonl").write_text(traced)
    if '"event":"result"' not in reference:
        print(f"FAIL: the native game never reached the result sheet with {replay.name}")
        return False
    if traced != reference:
        a, b = reference.splitlines(), traced.splitlines()
        first = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
        print(f"FAIL: the traces of {replay.name} differ from line {first + 1} "
              f"(native {len(a)} lines, browser {len(b)}):")
        print("native: ", a[first] if first < len(a) else "(end)")
        print("browser:", b[first] if first < len(b) else "(end)")
        return False
    print(f"{replay.name}: {len(reference.splitlines())} identical lines")
    return True


def main():
    web, program = sys.argv[1], sys.argv[2]
    replays = [pathlib.Path(r) for r in sys.argv[3:]] or sorted((ROOT / "tests/data/replays").glob("*.jsonl"))
    if not replays:
        print("FAIL: no recorded game to play")
        return 1
    results = [compare(web, program, replay) for replay in replays]
    print("PASS" if all(results) else "FAIL")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())

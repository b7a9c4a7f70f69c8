#!/usr/bin/python3
"""Takes the same frames of the same recorded game with the browser build in
headless Chromium (WebGL2 through SwiftShader) and with the native game
rendering off-screen (Mesa), and compares them pixel by pixel: the title, and
play in the middle of a chop's effects (particles, dust, the speed lines,
the score pop-up). The two rasterisers may round an edge or a blend
differently; anything more is a fault of the browser build.
Usage: screenshot_test.py BUILD_WEB_FOLDER NATIVE_GAME_PROGRAM"""
import base64
import json
import os
import pathlib
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from webpage import browser, decode_png, serve

ROOT = pathlib.Path(__file__).resolve().parents[2]
WIDTH, HEIGHT = 540, 1170
SEED, LANG = "7", "ja"
# The title once its buttons are in; play as the second chop's tiles fly.
SHOTS = {"title": 0.9, "play": 9.6}
# How far a channel may differ at a pixel: SwiftShader and Mesa's llvmpipe
# interpolate and blend with different rounding, which moves a colour by a
# step or two, more in soft gradients run through the post-processing.
TOLERANCE = 8
# Edges are rasterised with different coverage rules, so a pixel on an edge
# may take the colour of either side; such pixels are few.
MAX_OFF_SHARE = 0.01


def replay():
    """The recorded Time Attack game up to its second chop, with the pictures."""
    lines = []
    for line in (ROOT / "tests/data/replays/timeattack.jsonl").read_text().splitlines():
        if json.loads(line)["at"] < 9.5:
            lines.append(line)
    lines += [json.dumps({"at": at, "screenshot": f"{name}.png"}) for name, at in SHOTS.items()]
    lines.append(json.dumps({"at": max(SHOTS.values()) + 0.1, "quit": True}))
    return "\n".join(sorted(lines, key=lambda line: json.loads(line)["at"])) + "\n"


def flags(script):
    return ["--headless", "--offscreen", "--seed", SEED, "--lang", LANG, "--replay", script]


def native_shots(program, script, folder):
    (folder / "replay.jsonl").write_text(script)
    env = dict(os.environ, VORNIK_CONTENT=str(ROOT / "content"), ASAN_OPTIONS="detect_leaks=0")
    subprocess.run([program, *flags("replay.jsonl"), "--save-dir", "save", "--window", f"{WIDTH}x{HEIGHT}"],
                   check=True, env=env, cwd=folder, capture_output=True)
    return {name: (folder / f"{name}.png").read_bytes() for name in SHOTS}


def browser_shots(web, script):
    server = serve(web)
    driver = browser(WIDTH, HEIGHT + 200)
    try:
        # The canvas takes the page's size: the native window's.
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": True})
        run = {"files": {"/replay.jsonl": script}, "args": flags("/replay.jsonl")}
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                               {"source": "window.vornikTestRun = " + json.dumps(run) + ";"})
        driver.get(f"http://127.0.0.1:{server.server_port}/index.html")
        deadline = time.time() + 120
        while driver.execute_script("return window.vornikExitCode === undefined") and time.time() < deadline:
            log = driver.execute_script("return window.vornikLog || []")
            errors = [line for line in log if line.startswith("vornik:")]
            assert not errors, "the browser's run failed:\n" + "\n".join(errors)
            time.sleep(0.5)
        code = driver.execute_script("return window.vornikExitCode")
        log = driver.execute_script("return window.vornikLog")
        assert code == 0, f"the browser's run ended with {code}:\n" + "\n".join(log[-20:])
        shots = {}
        for name in SHOTS:
            encoded = driver.execute_script("""
                const bytes = FS.readFile(arguments[0]);
                let text = '';
                for (let i = 0; i < bytes.length; i += 0x8000)
                    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
                return btoa(text);""", f"/{name}.png")
            shots[name] = base64.b64decode(encoded)
        return shots
    finally:
        driver.quit()
        server.shutdown()


def compare(name, native, web, folder):
    """Prints and returns whether the pictures agree; writes a map of the
    pixels that do not beside the build (white where they differ)."""
    wn, hn, a = decode_png(native)
    wb, hb, b = decode_png(web)
    if (wn, hn) != (wb, hb):
        print(f"FAIL: {name}: native {wn} x {hn}, browser {wb} x {hb}")
        return False
    worst = off = 0
    total = 0
    diff = bytearray()
    for ra, rb in zip(a, b):
        diff.append(0)
        for i in range(0, len(ra), 3):
            d = max(abs(ra[i] - rb[i]), abs(ra[i + 1] - rb[i + 1]), abs(ra[i + 2] - rb[i + 2]))
            worst = max(worst, d)
            total += d
            if d > TOLERANCE:
                off += 1
            diff.append(255 if d > TOLERANCE else 0)
    pixels = wn * hn
    share = off / pixels
    print(f"{name}: {share:.3%} of the pixels differ by more than {TOLERANCE} in a channel; "
          f"mean difference {total / pixels:.2f}, largest {worst}")
    if share > MAX_OFF_SHARE:
        (pathlib.Path(folder) / f"shot-{name}-native.png").write_bytes(native)
        (pathlib.Path(folder) / f"shot-{name}-browser.png").write_bytes(web)
        write_grey_png(pathlib.Path(folder) / f"shot-{name}-diff.png", wn, hn, bytes(diff))
        print(f"FAIL: {name}: more than {MAX_OFF_SHARE:.0%} of the pixels differ "
              f"(shot-{name}-native.png, -browser.png and -diff.png in {folder})")
        return False
    return True


def write_grey_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) +
                     chunk(b"IEND", b""))


def main():
    web, program = sys.argv[1], str(pathlib.Path(sys.argv[2]).resolve())
    script = replay()
    try:
        with tempfile.TemporaryDirectory() as tmp:
            native = native_shots(program, script, pathlib.Path(tmp))
        web_shots = browser_shots(web, script)
    except AssertionError as e:
        print("FAIL:", e)
        return 1
    results = [compare(name, native[name], web_shots[name], web) for name in SHOTS]
    print("PASS" if all(results) else "FAIL")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())

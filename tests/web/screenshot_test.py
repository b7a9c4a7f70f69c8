#!/usr/bin/python3
"""Takes the same frames of the same recorded game with the browser build in
headless Chromium and with the native game rendering off-screen (Mesa), and
compares them pixel by pixel: the title, and play in the middle of a chop's
effects (particles, dust, speed lines, the score pop-up, the post-processing).

The browser draws twice. Through the machine's GL (ANGLE over Mesa's
llvmpipe, the native run's rasteriser) the pictures must agree to a step of
rounding everywhere: any fault of the browser build's shaders, textures,
blending or layout shows. Through SwiftShader, the software GPU of the other
browser tests, they may differ as two rasterisers do (edges, the sampling of
shrunk glyphs), in a small share of the pixels.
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
# Per backend: how far a channel may differ at a pixel, and the share of the
# pixels that may differ by more.
#  - gl-egl: the same rasteriser; only the last bit of a blend may round the
#    other way (measured: at most 1).
#  - swiftshader: edges of thin geometry fall on other pixels, and the glyph
#    atlas shrunk to half size on a phone is sampled differently at a glyph's
#    lower edge (measured: 0.3-0.8 % of the pixels beyond 8).
BACKENDS = {"gl-egl": (2, 0.0), "swiftshader": (8, 0.015)}


def replay():
    """The recorded Time Attack game up to its second chop, with the pictures."""
    last = max(SHOTS.values())
    commands = [json.loads(line) for line in (ROOT / "tests/data/replays/timeattack.jsonl").read_text().splitlines()]
    commands = [c for c in commands if c["at"] < last]
    commands += [{"at": at, "screenshot": f"{name}.png"} for name, at in SHOTS.items()]
    commands.append({"at": last + 0.1, "quit": True})
    return "".join(json.dumps(c) + "\n" for c in sorted(commands, key=lambda c: c["at"]))


def flags(script):
    return ["--headless", "--offscreen", "--seed", SEED, "--lang", LANG, "--replay", script]


def native_shots(program, script, folder):
    (folder / "replay.jsonl").write_text(script)
    env = dict(os.environ, VORNIK_CONTENT=str(ROOT / "content"), ASAN_OPTIONS="detect_leaks=0")
    subprocess.run([program, *flags("replay.jsonl"), "--save-dir", "save", "--window", f"{WIDTH}x{HEIGHT}"],
                   check=True, env=env, cwd=folder, capture_output=True)
    return {name: decode_png((folder / f"{name}.png").read_bytes()) for name in SHOTS}


def browser_shots(web, script, angle):
    server = serve(web)
    driver = browser(WIDTH, HEIGHT + 200, angle)
    try:
        # The canvas takes the page's size: the native window's.
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": True})
        run = {"files": {"/replay.jsonl": script}, "args": flags("/replay.jsonl")}
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                               {"source": "window.vornikTestRun = " + json.dumps(run) + ";"})
        driver.get(f"http://127.0.0.1:{server.server_port}/index.html")
        renderer = driver.execute_script("""
            const gl = document.createElement('canvas').getContext('webgl2');
            const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
            return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : 'unknown';""")
        print(f"{angle}: {renderer}")
        deadline = time.time() + 120
        while driver.execute_script("return window.vornikExitCode === undefined"):
            log = driver.execute_script("return window.vornikLog || []")
            errors = [line for line in log if line.startswith("vornik:")]
            assert not errors, "the browser's run failed:\n" + "\n".join(errors)
            assert time.time() < deadline, "the browser's run did not end within 120 s"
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


def grey_png(width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def compare(label, native, png, tolerance, max_share, folder):
    """Prints and returns whether the pictures agree. On a failure the
    browser's picture and a map of the pixels beyond the tolerance (white)
    are left beside the build."""
    wn, hn, a = native
    wb, hb, b = decode_png(png)
    if (wn, hn) != (wb, hb):
        print(f"FAIL: {label}: native {wn} x {hn}, browser {wb} x {hb}")
        return False
    worst = off = total = 0
    diff = bytearray()
    for ra, rb in zip(a, b):
        diff.append(0)
        for i in range(0, len(ra), 3):
            d = max(abs(ra[i] - rb[i]), abs(ra[i + 1] - rb[i + 1]), abs(ra[i + 2] - rb[i + 2]))
            worst = max(worst, d)
            total += d
            off += d > tolerance
            diff.append(255 if d > tolerance else 0)
    share = off / (wn * hn)
    print(f"{label}: {share:.3%} of the pixels differ by more than {tolerance} in a channel "
          f"(allowed {max_share:.1%}); mean difference {total / (wn * hn):.2f}, largest {worst}")
    if share <= max_share:
        return True
    name = label.replace(" ", "-")
    (pathlib.Path(folder) / f"shot-{name}.png").write_bytes(png)
    (pathlib.Path(folder) / f"shot-{name}-diff.png").write_bytes(grey_png(wn, hn, bytes(diff)))
    print(f"FAIL: {label}: see shot-{name}.png and shot-{name}-diff.png in {folder}")
    return False


def main():
    web, program = sys.argv[1], str(pathlib.Path(sys.argv[2]).resolve())
    script = replay()
    results = []
    try:
        with tempfile.TemporaryDirectory() as tmp:
            native = native_shots(program, script, pathlib.Path(tmp))
        for angle, (tolerance, max_share) in BACKENDS.items():
            shots = browser_shots(web, script, angle)
            results += [compare(f"{name} {angle}", native[name], shots[name], tolerance, max_share, web)
                        for name in SHOTS]
    except AssertionError as e:
        print("FAIL:", e)
        return 1
    print("PASS" if all(results) else "FAIL")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())

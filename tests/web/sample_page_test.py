#!/usr/bin/python3
"""Loads the browser build of the engine sample in a real headless Chromium
(software WebGL2 through SwiftShader) and checks that it runs its frames to the
end and draws a picture. Usage: sample_page_test.py BUILD_WEB_FOLDER"""
import functools
import http.server
import io
import sys
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

FRAMES = 120


def serve(folder):
    class Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

        def log_message(self, *args):
            pass

    handler = functools.partial(Handler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                 "--no-sandbox", "--window-size=540,960"):
        options.add_argument(flag)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def distinct_colours(png):
    """How many different colours the screenshot holds (a blank page has one)."""
    import zlib
    import struct
    data = io.BytesIO(png)
    assert data.read(8) == b"\x89PNG\r\n\x1a\n"
    width = height = 0
    idat = b""
    while True:
        length, kind = struct.unpack(">I4s", data.read(8))
        body = data.read(length)
        data.read(4)
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "unexpected PNG format"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    colours = set()
    previous = bytearray(stride)
    pos = 0
    for _ in range(height):
        filt = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if filt == 1:
                line[i] = (line[i] + left) & 255
            elif filt == 2:
                line[i] = (line[i] + up) & 255
            elif filt == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif filt == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        for i in range(0, stride, channels * 7):
            colours.add(bytes(line[i:i + 3]))
        previous = line
    return colours


def main():
    folder = sys.argv[1]
    server = serve(folder)
    driver = browser()
    try:
        driver.get(f"http://127.0.0.1:{server.server_port}/sample.html?frames={FRAMES}")
        deadline = time.time() + 120
        log = []
        while time.time() < deadline:
            log = driver.execute_script("return window.vornikLog || []")
            if any(f"{FRAMES} frames" in line for line in log):
                break
            time.sleep(0.5)
        print("\n".join(log))
        if not any(f"{FRAMES} frames" in line for line in log):
            print(f"FAIL: the page did not report {FRAMES} frames")
            return 1
        errors = [line for line in log if "error" in line.lower()]
        png = driver.get_screenshot_as_png()
        with open(f"{folder}/sample-screenshot.png", "wb") as f:
            f.write(png)
        colours = distinct_colours(png)
        print(f"screenshot: {len(colours)} distinct colours")
        if errors:
            print("FAIL: the page logged errors")
            return 1
        if len(colours) < 8:
            print("FAIL: the screenshot is blank")
            return 1
        print("PASS")
        return 0
    finally:
        driver.quit()
        server.shutdown()


if __name__ == "__main__":
    sys.exit(main())

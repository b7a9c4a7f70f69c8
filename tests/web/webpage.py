"""What the browser tests share: the build folder's server on a free port, a
headless Chromium with software WebGL2 (SwiftShader), and a PNG reader for
its screenshots."""
import functools
import importlib.machinery
import importlib.util
import io
import pathlib
import struct
import threading
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

ROOT = pathlib.Path(__file__).resolve().parents[2]


def serve(folder, sent=None):
    """tools/web/serve's server (precompressed copies, revalidated caching) on
    a free port of 127.0.0.1, in a thread of the test. With a list `sent`, each
    answer with a body (a 200) adds to it its file's name and the bytes of the
    body it sends (a 304 sends none)."""
    server = _server_module().make_server(folder, "127.0.0.1", 0, quiet=True)
    if sent is not None:
        made = server.RequestHandlerClass  # the handler class with the folder bound

        class Counting(made.func):
            def send_response(self, code, message=None):
                self.counted_code = code
                super().send_response(code, message)

            def send_header(self, keyword, value):
                if keyword == "Content-Length" and getattr(self, "counted_code", None) == 200:
                    sent.append((self.path.split("?")[0].lstrip("/") or "index.html", int(value)))
                super().send_header(keyword, value)

        server.RequestHandlerClass = functools.partial(Counting, *made.args, **made.keywords)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def _server_module():
    loader = importlib.machinery.SourceFileLoader("web_serve", str(ROOT / "tools/web/serve"))
    spec = importlib.util.spec_from_loader("web_serve", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def browser(width=540, height=960, angle="swiftshader"):
    """`angle` is the backend WebGL2 goes through: "swiftshader" (software
    Vulkan, the default of every test) or "gl-egl" (the machine's GL, here
    Mesa's llvmpipe, the rasteriser of the native off-screen runs)."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--use-gl=angle", f"--use-angle={angle}", "--enable-unsafe-swiftshader",
                 "--no-sandbox", "--autoplay-policy=user-gesture-required", f"--window-size={width},{height}"):
        options.add_argument(flag)
    if angle != "swiftshader":
        # Chromium keeps a software GL driver off its list of GPUs it uses.
        options.add_argument("--ignore-gpu-blocklist")
        options.add_argument("--enable-gpu")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def decode_png(png):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA PNG."""
    data = io.BytesIO(png)
    assert data.read(8) == b"\x89PNG\r\n\x1a\n", "not a PNG"
    width = height = channels = 0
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
    rows = []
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
        rgb = bytes(line) if channels == 3 else bytes(b for i, b in enumerate(line) if i % 4 != 3)
        rows.append(rgb)
        previous = line
    return width, height, rows


def distinct_colours(png, step=7):
    """The different colours among every `step`-th pixel (a blank page has one)."""
    _, _, rows = decode_png(png)
    return {row[i:i + 3] for row in rows for i in range(0, len(row), 3 * step)}


def changed_share(png_a, png_b, tolerance=24):
    """The share of pixels whose colour differs by more than `tolerance` in a channel."""
    wa, ha, a = decode_png(png_a)
    wb, hb, b = decode_png(png_b)
    assert (wa, ha) == (wb, hb), "screenshots of different sizes"
    changed = total = 0
    for ra, rb in zip(a, b):
        for i in range(0, len(ra), 3 * 3):
            total += 1
            if any(abs(ra[i + k] - rb[i + k]) > tolerance for k in range(3)):
                changed += 1
    return changed / total

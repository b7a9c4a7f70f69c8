#!/usr/bin/python3
"""`make web-serve`'s server (tools/web/serve, run here as its own process on a
free port) sends each file as the precompressed copy the browser accepts,
with the file's own type, the right Content-Encoding and revalidated caching:
  - a folder of a few files compressed by tools/web/compress: every coding an
    Accept-Encoding header may ask for, copies that decode to the file, 304
    for a known ETag, a stale copy never sent, files without copies as they
    are;
  - the build in Chromium: the page, script, wasm and content package come
    compressed and the game draws its first frame; prints the download per
    part, as sent and as decoded;
  - a first visit sends each file once (the service worker's copies for
    offline play are revalidated, not downloaded again).
Usage: serve_test.py BUILD_WEB_FOLDER"""
import collections
import gzip
import http.client
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import brotli

from webpage import browser, serve

ROOT = pathlib.Path(__file__).resolve().parents[2]
SERVE = ROOT / "tools/web/serve"
COMPRESS = ROOT / "tools/web/compress"


def start(folder):
    process = subprocess.Popen([str(SERVE), "0", str(folder)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True)
    line = process.stdout.readline()
    assert "http://localhost:" in line, f"tools/web/serve did not start: {line!r}"
    return process, int(line.split("http://localhost:")[1].split("/")[0])


def get(port, path, accept=None, headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        sent = dict(headers or {})
        if accept is not None:
            sent["Accept-Encoding"] = accept
        connection.request("GET", path, headers=sent)
        reply = connection.getresponse()
        return reply.status, {k.lower(): v for k, v in reply.getheaders()}, reply.read()
    finally:
        connection.close()


def decode(coding, body):
    return {"br": brotli.decompress, "gzip": gzip.decompress, None: lambda b: b}[coding](body)


def check_codings(folder):
    page = b"<!doctype html><title>t</title>" + b"<p>words words words</p>" * 200
    wasm = bytes(range(256)) * 400
    (folder / "index.html").write_bytes(page)
    (folder / "game.wasm").write_bytes(wasm)
    (folder / "icon.png").write_bytes(b"\x89PNG\r\n\x1a\n" + bytes(300))
    subprocess.run([str(COMPRESS), str(folder)], check=True, capture_output=True)
    assert (folder / "game.wasm.br").exists() and (folder / "game.wasm.gz").exists(), "no compressed copies"
    assert not (folder / "icon.png.gz").exists(), "a PNG was compressed"
    process, port = start(folder)
    try:
        # Accept-Encoding -> the coding sent.
        cases = [("gzip, deflate, br", "br"), ("gzip, deflate", "gzip"), ("br;q=0, gzip", "gzip"),
                 ("gzip;q=0.5, br;q=0.1", "br"), ("*", "br"), ("*;q=0, gzip", "gzip"), ("identity", None),
                 ("", None), (None, None), ("br;q=abc", None), ("GZIP", "gzip")]
        etags = set()
        for accept, coding in cases:
            status, headers, body = get(port, "/game.wasm", accept)
            assert status == 200, f"{accept!r}: {status}"
            assert headers.get("content-encoding") == coding, f"{accept!r}: sent {headers.get('content-encoding')}"
            assert headers["content-type"] == "application/wasm", f"{accept!r}: {headers['content-type']}"
            assert int(headers["content-length"]) == len(body), f"{accept!r}: wrong length"
            assert decode(coding, body) == wasm, f"{accept!r}: the {coding} copy is not the file"
            assert headers.get("vary") == "Accept-Encoding" and headers.get("cache-control") == "no-cache", headers
            etags.add((coding, headers["etag"]))
            again, headers, body = get(port, "/game.wasm", accept, {"If-None-Match": headers["etag"]})
            assert again == 304 and body == b"", f"{accept!r}: a known ETag was answered {again}"
        assert len({tag for _, tag in etags}) == 3, f"one ETag for different bytes: {etags}"
        status, headers, body = get(port, "/", "gzip")
        assert status == 200 and headers.get("content-encoding") == "gzip" and decode("gzip", body) == page, headers
        assert headers["content-type"].startswith("text/html"), headers
        status, headers, body = get(port, "/icon.png", "gzip, br")
        assert status == 200 and "content-encoding" not in headers and "vary" not in headers, headers
        assert get(port, "/missing.js", "br")[0] == 404
        # A file rebuilt after its copies: the copies are stale and not sent.
        time.sleep(0.01)
        (folder / "game.wasm").write_bytes(wasm[::-1])
        status, headers, body = get(port, "/game.wasm", "br, gzip")
        assert "content-encoding" not in headers and body == wasm[::-1], "a stale copy was sent"
    finally:
        process.terminate()
        process.wait(10)
    print(f"serving: {len(cases)} Accept-Encoding headers, 304s, a stale copy, a PNG, a 404: as expected")


def check_in_browser(web):
    process, port = start(web)
    driver = browser(540, 1170)
    try:
        driver.get(f"http://127.0.0.1:{port}/index.html")
        deadline = time.time() + 60
        while not driver.execute_script("return !!window.vornikFrames"):
            assert time.time() < deadline, "the game drew no frame within 60 s"
            time.sleep(0.25)
        entries = driver.execute_script("""
            return [performance.getEntriesByType('navigation')[0], ...performance.getEntriesByType('resource')]
                .map((e) => [e.name.split('/').pop() || 'index.html', e.encodedBodySize, e.decodedBodySize]);""")
    finally:
        driver.quit()
        process.terminate()
        process.wait(10)
    sizes = {name: (sent, decoded) for name, sent, decoded in entries}
    print(f"{'part':24} {'sent':>10} {'decoded':>10}")
    for name, (sent, decoded) in sorted(sizes.items(), key=lambda item: -item[1][1]):
        print(f"{name:24} {sent:>10,} {decoded:>10,}")
    print(f"{'all':24} {sum(s for s, _ in sizes.values()):>10,} {sum(d for _, d in sizes.values()):>10,}")
    for part in ("index.html", "vornik.js", "vornik.wasm", "vornik.data"):
        assert part in sizes, f"{part} was not loaded: {sorted(sizes)}"
        sent, decoded = sizes[part]
        assert decoded == os.path.getsize(os.path.join(web, part)), f"{part}: decoded {decoded} bytes"
        assert sent < decoded, f"{part} came uncompressed ({sent} of {decoded} bytes)"


def check_first_visit(web):
    """A first visit downloads each file once: the service worker's copies for
    offline play come from what the page downloaded (revalidated, 304), not
    from a second download."""
    sent = []
    server = serve(web, sent)
    driver = browser(540, 1170)
    try:
        driver.get(f"http://127.0.0.1:{server.server_port}/index.html")
        deadline = time.time() + 60
        while not driver.execute_script("return !!window.vornikFrames && !!navigator.serviceWorker.controller"):
            assert time.time() < deadline, "no frame and no service worker within 60 s"
            time.sleep(0.25)
        # The worker is in control once its copies are made.
        time.sleep(1.0)
    finally:
        driver.quit()
        server.shutdown()
    times = collections.Counter(name for name, _ in sent)
    print(f"first visit: {sum(size for _, size in sent):,} bytes sent in {len(sent)} answers with a body")
    again = {name: n for name, n in times.items() if n > 1}
    assert not again, f"sent more than once on a first visit: {again}"
    for part in ("index.html", "vornik.js", "vornik.wasm", "vornik.data", "sw.js"):
        assert part in times, f"{part} was not sent: {sorted(times)}"


def main():
    web = sys.argv[1]
    try:
        with tempfile.TemporaryDirectory() as tmp:
            check_codings(pathlib.Path(tmp))
        check_in_browser(web)
        check_first_visit(web)
    except AssertionError as e:
        print("FAIL:", e)
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The browser build's figures, measured in headless Chromium at a phone's
size (540 x 1170, touch, WebGL2 through SwiftShader) and printed; a measuring
program, not a test (make web-test does not run it):
  - the download: every file the first visit fetches (the page's and its
    service worker's requests, counted at the server: what it sent with a
    200, so revalidations answered 304 add nothing), with the gzip and brotli
    sizes of each part, and the content package split by folder (the font
    subset among them, each folder compressed on its own);
  - the time to the interactive title: from navigation until the game places
    the title's Start button (it takes a tap from then), on a first visit
    (a new browser profile: nothing cached) and on a visit after it (the
    service worker's cache), LOADS times each, and once on a first visit over
    a throttled link (10 Mbit/s, 40 ms);
  - the frame time on the title and in play (a Survival stack coming in and
    standing), SECONDS of frames each, median and 99th percentile.
Usage: page_figures_measure.py BUILD_WEB_FOLDER [LOADS [SECONDS]]"""
import collections
import gzip
import json
import pathlib
import re
import sys
import time

import brotli

from game_page_test import HEIGHT, WIDTH, Page
from webpage import browser, serve


# A phone's mobile link, as the DevTools protocol throttles one.
LINK_BYTES_PER_SECOND = 10e6 / 8
LINK_LATENCY_MS = 40


def to_title(page):
    """Seconds from navigation to the title's Start button being placed
    (polled every 20 ms), and that button's point."""
    deadline = time.time() + 120
    while time.time() < deadline:
        point = page.point("TitlePanel._startButton")
        if point:
            return page.js("return performance.now()") / 1000, point
        time.sleep(0.02)
    page.check_alive()
    raise AssertionError("the title did not come within 120 s")


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, round(share * len(ordered)) - 1))]


def frames(page, seconds):
    # The page keeps its last 600 intervals: taken every second.
    take = "const f = window.vornikFrames, i = f.intervals; f.intervals = []; return i"
    page.js(take)
    intervals = []
    end = time.time() + seconds
    while time.time() < end:
        time.sleep(min(1.0, max(0.0, end - time.time())))
        intervals += page.js(take)
    return f"{len(intervals)} frames, p50 {percentile(intervals, 0.5):.1f} ms, " \
           f"p99 {percentile(intervals, 0.99):.1f} ms, worst {max(intervals):.1f} ms"


def package_parts(web):
    """The content package's files by folder: {folder: bytes}."""
    script = (web / "vornik.js").read_text()
    match = re.search(r'loadPackage\((\{"files":.*?\})\)', script)
    assert match, "no package listing in vornik.js"
    listing = json.loads(match.group(1))
    data = (web / "vornik.data").read_bytes()
    parts = collections.defaultdict(bytearray)
    for entry in listing["files"]:
        names = entry["filename"].strip("/").split("/")
        folder = "/".join(names[:2]) if names[0] == "content" and len(names) > 2 else names[0]
        parts[folder] += data[int(entry["start"]):int(entry["end"])]
    return parts


def sizes_line(name, raw, zipped, brotlied, width=34):
    return f"{name:{width}} {raw:>11,} {zipped:>11,} {brotlied:>11,}"


def download(web, sent):
    fetched = collections.Counter()
    for name, size in sent:
        fetched[name] += size
    print(f"first visit, sent with a 200 (page and service worker): {sum(fetched.values()):,} bytes")
    for name, size in fetched.most_common():
        print(f"  {name:32} {size:>11,}")
    print(f"\n{'part':34} {'raw':>11} {'gzip -9':>11} {'brotli 11':>11}")
    totals = [0, 0, 0]
    originals = sorted({name.removesuffix(".br").removesuffix(".gz") for name in fetched}
                       | {"index.html", "vornik.js", "vornik.wasm", "vornik.data"})
    for name in originals:
        path = web / name
        if not path.is_file():
            continue
        raw = path.stat().st_size
        zipped = (web / (name + ".gz")).stat().st_size if (web / (name + ".gz")).exists() else raw
        brotlied = (web / (name + ".br")).stat().st_size if (web / (name + ".br")).exists() else raw
        totals = [t + v for t, v in zip(totals, (raw, zipped, brotlied))]
        print(sizes_line(name, raw, zipped, brotlied))
    print(sizes_line("all", *totals))
    print("\nthe content package by folder, each compressed on its own:")
    for folder, data in sorted(package_parts(web).items(), key=lambda item: -len(item[1])):
        print(sizes_line("  " + folder, len(data), len(gzip.compress(bytes(data), 9)),
                         len(brotli.compress(bytes(data), quality=11))))


def main():
    web = pathlib.Path(sys.argv[1])
    loads = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 8.0
    sent = []
    server = serve(web, sent)
    url = f"http://127.0.0.1:{server.server_port}/index.html"
    first, again = [], []
    try:
        for run in range(loads):
            driver = browser(WIDTH, HEIGHT + 200)
            page = Page(driver)
            try:
                page.phone()
                del sent[:]
                driver.get(url)
                first.append(to_title(page)[0])
                # The service worker has the build before the next visit.
                deadline = time.time() + 60
                while not page.js("return !!navigator.serviceWorker.controller") and time.time() < deadline:
                    time.sleep(0.2)
                time.sleep(1.0)
                if run == 0:
                    visit = list(sent)
                driver.get(url)
                seconds_to_title, start = to_title(page)
                again.append(seconds_to_title)
                if run == 0:
                    time.sleep(2.0)
                    title_frames = frames(page, seconds)
                    page.choose_survival(start)
                    page.tap(page.wait_for("TalkPanel._skipButton"))
                    time.sleep(3.0)
                    play_frames = frames(page, seconds)
                    page.check_alive()
            finally:
                driver.quit()
        # A first visit over a phone's link rather than from this machine.
        driver = browser(WIDTH, HEIGHT + 200)
        try:
            Page(driver).phone()
            driver.execute_cdp_cmd("Network.enable", {})
            driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": False, "latency": LINK_LATENCY_MS, "downloadThroughput": LINK_BYTES_PER_SECOND,
                "uploadThroughput": LINK_BYTES_PER_SECOND / 2})
            driver.get(url)
            linked = to_title(Page(driver))[0]
        finally:
            driver.quit()
    finally:
        server.shutdown()
    download(web, visit)
    print(f"\ntime to the interactive title over {loads} loads each:")
    print("  first visit: " + ", ".join(f"{s:.2f} s" for s in first))
    print("  next visit:  " + ", ".join(f"{s:.2f} s" for s in again))
    print(f"  first visit over a link of {LINK_BYTES_PER_SECOND * 8 / 1e6:.0f} Mbit/s and {LINK_LATENCY_MS} ms: "
          f"{linked:.2f} s")
    print(f"\nframe time at {WIDTH} x {HEIGHT}, SwiftShader, {seconds:.0f} s each:")
    print("  title: " + title_frames)
    print("  play:  " + play_frames)
    return 0


if __name__ == "__main__":
    sys.exit(main())

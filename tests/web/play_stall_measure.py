#!/usr/bin/python3
"""Measures the browser build's frames from the tap that starts a Time
Attack game to the first stack standing ready (headless Chromium at a
phone's size, software WebGL2 through SwiftShader, as game_page_test.py):
the longest frame, the frame of the tap and the longest frame after it, so
that a stall while the camera moves in or when the stack arrives shows.
Prints the figures; fails only when the page does not play.
Usage: play_stall_measure.py BUILD_WEB_FOLDER [GAME_FLAG...]
(flags for the game, such as --redraw-static, to compare)"""
import json
import sys
import time

from game_page_test import HEIGHT, WIDTH, Page
from webpage import browser, serve


def main():
    folder = sys.argv[1]
    server = serve(folder)
    driver = browser(WIDTH, HEIGHT + 200)
    page = Page(driver)
    try:
        page.phone()
        if len(sys.argv) > 2:
            run = {"args": sys.argv[2:]}
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                   {"source": "window.vornikTestRun = " + json.dumps(run) + ";"})
        driver.get(f"http://127.0.0.1:{server.server_port}/index.html")
        start = page.wait_for("TitlePanel._startButton", timeout=60)
        time.sleep(1.0)
        page.tap(start)
        normal = page.wait_for("TitlePanel._normalButton")
        time.sleep(0.5)
        page.js("window.vornikFrames.intervals = []")
        page.tap(normal)
        # The camera moves in, the stack comes and the old master talks: about
        # six seconds; the frames are kept for ten.
        time.sleep(8.0)
        page.check_alive()
        intervals = page.js("return window.vornikFrames.intervals")
        assert len(intervals) > 60, f"only {len(intervals)} frames in 8 s of play"
        worst = max(range(len(intervals)), key=lambda i: intervals[i])
        ordered = sorted(intervals)
        print(f"frames from the tap: {len(intervals)}; median {ordered[len(ordered) // 2]:.1f} ms; "
              f"longest {intervals[worst]:.0f} ms (frame {worst}, "
              f"{sum(intervals[:worst]) / 1000:.2f} s after the tap)")
        later = intervals[worst + 1:]
        if later:
            print(f"longest after it: {max(later):.0f} ms; frames over 100 ms: "
                  f"{sum(1 for i in intervals if i > 100)}")
        at, slow = 0.0, []
        for ms in intervals:
            at += ms / 1000
            if ms > 100:
                slow.append(f"{ms:.0f} ms at {at:.2f} s")
        print("frames over 100 ms: " + ", ".join(slow))
        return 0
    finally:
        driver.quit()
        server.shutdown()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Loads the browser build of the engine sample in a real headless Chromium
(software WebGL2 through SwiftShader) and checks that it runs its frames to the
end and draws a picture. Usage: sample_page_test.py BUILD_WEB_FOLDER"""
import sys
import time

from webpage import browser, distinct_colours, serve

FRAMES = 120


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

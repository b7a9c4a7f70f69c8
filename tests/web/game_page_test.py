#!/usr/bin/python3
"""Plays the browser build of the game in a real headless Chromium at a
phone's size (540 x 1170, touch, software WebGL2 through SwiftShader): the
title, a Survival game ended by a touch held and released that chops through
tiles (what it broke read from the game's trace) but not the number the mode
asks for, the result and back to the title, every press a touch through the
browser's own input (DevTools protocol). Checks that each screen drew, that the
save data written is there again after a reload, and prints the load time and
frame times.
Usage: game_page_test.py BUILD_WEB_FOLDER"""
import json
import statistics
import sys
import time

from webpage import browser, changed_share, decode_png, distinct_colours, serve

WIDTH, HEIGHT = 540, 1170
# Long enough to break tiles (a first stack's six, with this hold); a press of
# a few frames breaks none.
CHOP_HOLD = 0.6


class Page:
    def __init__(self, driver):
        self.driver = driver

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def point(self, target):
        """The element's centre in CSS pixels, or None while it is not on screen."""
        return self.js("""
            if (typeof Module === 'undefined' || !Module.ccall || !window.vornikFrames) return null;
            const answer = Module.ccall('vornik_screen_point', 'string', ['string'], [arguments[0]]);
            if (!answer) return null;
            const canvas = Module.canvas, scale = canvas.width / canvas.getBoundingClientRect().width;
            const [x, y] = answer.split(' ').map(Number);
            return [x / scale, y / scale];""", target)

    def wait_for(self, target, timeout=30.0, tap_meanwhile=()):
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.check_alive()
            p = self.point(target)
            if p:
                return p
            for other in tap_meanwhile:
                q = self.point(other)
                if q:
                    self.tap(q)
            time.sleep(0.25)
        raise AssertionError(f"{target} did not appear within {timeout} s")

    def check_alive(self):
        errors = [line for line in self.log() if "[error]" in line or "vornik:" in line]
        if errors:
            raise AssertionError("the game reported errors:\n" + "\n".join(errors))

    def log(self):
        return self.js("return window.vornikLog || []")

    def touch(self, kind, point=None):
        points = [{"x": point[0], "y": point[1], "id": 1}] if point else []
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def tap(self, point, hold=0.1):
        self.touch("touchStart", point)
        time.sleep(hold)
        self.touch("touchEnd")

    def key(self, kind, key, code, vk):
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": kind, "key": key, "code": code, "windowsVirtualKeyCode": vk, "location": 1})

    def canvas_shot(self):
        return self.driver.get_screenshot_as_png()

    def phone(self, height=HEIGHT, scale=1, touch=True):
        """The page as a phone's: its size, pixel ratio and (once) a touch screen."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": WIDTH, "height": height, "deviceScaleFactor": scale, "mobile": True})
        if touch:
            self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def choose_survival(self, start):
        """Start, then Survival: held Shift and Control open it on a first visit."""
        self.tap(start)
        time.sleep(0.8)
        self.key("rawKeyDown", "Shift", "ShiftLeft", 16)
        self.key("rawKeyDown", "Control", "ControlLeft", 17)
        self.tap(self.wait_for("TitlePanel._survivalModeButton"))
        time.sleep(0.5)
        self.key("keyUp", "Control", "ControlLeft", 17)
        self.key("keyUp", "Shift", "ShiftLeft", 16)


def chops_traced(page):
    """The chops of the game's trace so far (its lines in the page's log)."""
    chops = []
    for line in page.log():
        if line.startswith("{") and '"event":"chop"' in line:
            chops.append(json.loads(line))
    return chops


def check_drawn(name, png, folder):
    # Kept beside the build for whoever looks into a failure.
    with open(f"{folder}/test-{name}.png", "wb") as f:
        f.write(png)
    colours = len(distinct_colours(png))
    print(f"{name}: {colours} distinct colours")
    assert colours >= 16, f"the {name} screenshot is blank"


def wait_until(page, script, timeout=10.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if page.js("return " + script):
            return
        time.sleep(0.2)
    raise AssertionError(f"not so within {timeout} s: {script}")


def storage_refused(page, origin):
    """The browser refuses the save data (its quota for the page is one byte):
    the player is told, the game goes on with its data in memory, and once the
    browser takes data again the page's next attempt stores all of it."""
    driver = page.driver
    driver.get(origin + "/manifest.webmanifest")
    driver.execute_cdp_cmd("Storage.overrideQuotaForOrigin", {"origin": origin, "quotaSize": 1})
    driver.get(origin + "/index.html")
    page.wait_for("TitlePanel._startButton", timeout=60)
    # The game writes its first settings on its first start.
    wait_until(page, "save.failing", timeout=20)
    notice = page.js("const n = document.getElementById('notice'); return [n.style.display, n.textContent]")
    print("with the storage refused the page says:", notice[1])
    assert notice[0] == "block" and "could not be saved" in notice[1], f"no clear notice: {notice}"
    frames = page.js("return window.vornikFrames.count")
    time.sleep(1.0)
    assert page.js("return window.vornikFrames.count") > frames, "the game stopped when its data could not be stored"
    in_memory = page.js("return listSaveFiles()")
    assert "save.db" in in_memory, f"the game's data is not even in memory: {in_memory}"

    driver.execute_cdp_cmd("Storage.overrideQuotaForOrigin", {"origin": origin})
    wait_until(page, "!save.failing && save.writes > 0", timeout=30)
    assert page.js("return document.getElementById('notice').style.display") == "none", "the notice stayed"
    driver.refresh()
    wait_until(page, "window.vornikLoadedSave", timeout=60)
    loaded = page.js("return window.vornikLoadedSave")
    assert loaded == in_memory, f"after the storage came back the reload found {loaded}, not {in_memory}"
    print("storage refused, then back: nothing lost")


def main():
    folder = sys.argv[1]
    server = serve(folder)
    driver = browser(WIDTH, HEIGHT + 200)
    page = Page(driver)
    try:
        page.phone()
        # The game's trace on its standard output (the page's log): what a
        # chop broke, as the game judged it.
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                               {"source": 'window.vornikTestRun = {args: ["--trace", "-"]};'})
        url = f"http://127.0.0.1:{server.server_port}/index.html"
        driver.get(url)

        # The title, once its buttons have come in.
        start = page.wait_for("TitlePanel._startButton", timeout=60)
        loaded_ms = page.js("return window.vornikFrames.first")
        title_ms = page.js("return performance.now()")
        time.sleep(1.5)
        title = page.canvas_shot()
        check_drawn("title", title, folder)
        # The Start button is red beside its label (its image's colour, which
        # the interface's shader multiplies in).
        _, _, rows = decode_png(title)
        x, y = int(start[0] - 110), int(start[1])
        red, green, blue = rows[y][3 * x:3 * x + 3]
        print(f"Start button beside its label: rgb({red}, {green}, {blue})")
        assert red > 150 and red > green + 80 and red > blue + 80, "the Start button is not red"
        size = page.js("return [Module.canvas.width, Module.canvas.height]")
        assert size == [WIDTH, HEIGHT], f"the canvas is {size}, not the phone's {WIDTH} x {HEIGHT}"

        page.choose_survival(start)
        page.tap(page.wait_for("TalkPanel._skipButton"))

        # The stack comes in; a press too short to break a tile ends the game.
        # Frame times over two seconds of play with nothing else asked of the
        # browser (a screenshot stalls its frames).
        time.sleep(4.5)
        page.js("window.vornikFrames.intervals = []")
        time.sleep(2.0)
        intervals = page.js("return window.vornikFrames.intervals")
        play = page.canvas_shot()
        check_drawn("play", play, folder)
        share = changed_share(title, play)
        print(f"play differs from the title in {share:.0%} of the pixels")
        assert share > 0.05, "the play screen looks like the title"
        # A press held long enough to break tiles, released: unless it broke
        # exactly the tiles the mode asks for, it ends the game. A press before
        # the stack has settled is not taken: presses until one ends the game,
        # and the talk after it skipped.
        deadline = time.time() + 60
        end = None
        while not end:
            assert time.time() < deadline, "no result within 60 s of chopping"
            page.check_alive()
            skip = page.point("TalkPanel._skipButton")
            if skip:
                page.tap(skip)
            else:
                page.tap((WIDTH / 2, HEIGHT / 2), hold=CHOP_HOLD)
            time.sleep(1.5)
            end = page.point("ResultPanel._endButton")
        chops = chops_traced(page)
        print("chops:", ", ".join(f"{c['touchCount']} of {c['tiles']} tiles" for c in chops))
        assert any(c["touchCount"] > 0 for c in chops), f"no held touch broke a tile: {chops}"
        time.sleep(1.0)
        result = page.canvas_shot()
        check_drawn("result", result, folder)
        assert changed_share(play, result) > 0.05, "the result screen looks like the play screen"
        page.tap(end)
        page.wait_for("TitlePanel._startButton", timeout=30)
        print("title -> Survival -> result -> title: played")

        # Whatever the game wrote is in IndexedDB once the page's writes are done.
        deadline = time.time() + 10
        while page.js("return save.busy || save.writes === 0") and time.time() < deadline:
            time.sleep(0.2)
        assert page.js("return save.ready && !save.failing"), "save data was not stored: " + str(page.js("return save.problem"))
        before = page.js("return listSaveFiles()")
        assert "save.db" in before, f"the game wrote no save file: {before}"
        driver.refresh()
        deadline = time.time() + 60
        while page.js("return window.vornikLoadedSave || null") is None and time.time() < deadline:
            time.sleep(0.2)
        after = page.js("return window.vornikLoadedSave || null")
        print(f"save files before the reload {before}, loaded after it {after}")
        assert after == before, "the save data after the reload is not what was written"
        page.wait_for("TitlePanel._startButton", timeout=60)
        page.check_alive()

        # Offline after the first visit: the service worker serves the build.
        wait_until(page, "navigator.serviceWorker.controller", timeout=30)
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        driver.refresh()
        page.wait_for("TitlePanel._startButton", timeout=60)
        # The home screen opens the folder's own address.
        driver.get(url.removesuffix("index.html"))
        page.wait_for("TitlePanel._startButton", timeout=60)
        driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        print("offline: the title came from the service worker's cache, at index.html and at the folder's address")

        # Another origin (its own storage) for the refused storage.
        storage_refused(page, f"http://localhost:{server.server_port}")

        frame_ms = statistics.median(intervals)
        print(f"first frame {loaded_ms / 1000:.2f} s after navigation, title's Start button there by "
              f"{title_ms / 1000:.2f} s; frame time in play over 2 s: "
              f"median {frame_ms:.1f} ms ({1000 / frame_ms:.0f} fps), worst {max(intervals):.1f} ms")
        print("PASS")
        return 0
    except AssertionError as e:
        print("FAIL:", e)
        print("\n".join(page.log()[-40:]))
        return 1
    finally:
        driver.quit()
        server.shutdown()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Name entry in a phone's browser, in a real headless Chromium at a phone's
size (540 x 1170, touch; at 1 and at 2 device pixels to a CSS pixel, as
phones have, so the field's place goes from the game's pixels to the page's
through the ratio): after a Survival game the ranking's name field is
touched, which must focus the page's own text field there (a phone opens its
keyboard for nothing else); with the keyboard up (the viewport shortened) the
game keeps its size and the field stays in sight; a Japanese name goes in
through the input method (composed, then committed as kanji), a refused
character, a delete and everything selected and deleted at once through the
field, Enter confirms, the keyboard goes, and the name is stored.
Usage: text_entry_test.py BUILD_WEB_FOLDER"""
import sys
import time

from game_page_test import HEIGHT, WIDTH, Page, wait_until
from webpage import browser, decode_png, serve

KEYBOARD_UP = 640  # the viewport's height left above a phone keyboard


def play_to_ranking(page):
    """Survival ended by a chop too short to break a tile, then the ranking."""
    start = page.wait_for("TitlePanel._startButton", timeout=60)
    time.sleep(1.5)  # the title takes no touch while it comes in
    page.choose_survival(start)
    deadline = time.time() + 90
    while not page.point("ResultPanel._endButton"):
        assert time.time() < deadline, "no result within 90 s"
        page.check_alive()
        skip = page.point("TalkPanel._skipButton")
        page.tap(skip if skip else (WIDTH / 2, HEIGHT / 2), hold=0.05)
        time.sleep(1.5)
    # The result's buttons take touches once the sheet is in: pressed again until the ranking opens.
    deadline = time.time() + 30
    while not page.point("LeaderboardPanel._nameText"):
        assert time.time() < deadline, "the ranking did not open within 30 s"
        page.tap(page.wait_for("ResultPanel._rankingButton", timeout=10))
        for _ in range(12):
            if page.point("LeaderboardPanel._nameText"):
                break
            time.sleep(0.25)
    time.sleep(0.6)  # the sheet fades in
    return page.wait_for("LeaderboardPanel._nameText")


def field_state(page):
    return page.js("""
        const f = document.querySelector('#text-entry input'), r = f.getBoundingClientRect();
        const c = Module.canvas, cr = c.getBoundingClientRect();
        return {focused: document.activeElement === f, value: f.value, shown: f.offsetParent !== null,
                top: r.top, bottom: r.bottom, canvas: [c.width, c.height], canvasTop: cr.top, canvasHeight: cr.height,
                visible: window.visualViewport.height};""")


def crop(png, box, scale):
    """The part of a screenshot (device pixels) in `box` (CSS pixels)."""
    _, _, rows = decode_png(png)
    x0, y0, x1, y1 = (int(v * scale) for v in box)
    return [row[3 * x0:3 * x1] for row in rows[y0:y1]]


def entry(folder, server, scale):
    driver = browser(WIDTH, HEIGHT + 200)
    page = Page(driver)
    try:
        page.phone(HEIGHT, scale)
        driver.get(f"http://127.0.0.1:{server.server_port}/index.html")
        name = play_to_ranking(page)

        # The page's text field lies over the game's, waiting for a touch.
        over = page.js("return document.elementFromPoint(arguments[0], arguments[1]) === "
                       "document.querySelector('#text-entry input')", name[0], name[1])
        assert over, "no text field of the page over the name field"
        assert not field_state(page)["focused"], "the field took the focus before it was touched"
        page.tap(name)
        wait_until(page, "document.activeElement === document.querySelector('#text-entry input')")
        print("a touch on the name field focused the page's text field")

        # The keyboard takes the lower part of the screen.
        page.phone(KEYBOARD_UP, scale, touch=False)
        wait_until(page, f"window.visualViewport.height === {KEYBOARD_UP}")
        time.sleep(0.5)
        state = field_state(page)
        print("keyboard up:", state)
        assert state["canvas"] == [WIDTH * scale, HEIGHT * scale], f"the game was resized to {state['canvas']}"
        assert state["canvasHeight"] == HEIGHT, "the canvas was squeezed"
        assert state["focused"], "the field lost the focus when the keyboard came up"
        assert 0 <= state["top"] and state["bottom"] <= KEYBOARD_UP, "the field is hidden behind the keyboard"
        # The game's own field moved with it: touches still land on the game where it draws.
        moved = page.point("LeaderboardPanel._nameText")
        assert abs(moved[1] + state["canvasTop"] - (state["top"] + state["bottom"]) / 2) < 2, \
            "the page's field and the game's are apart"

        # Japanese through the input method: composed, shown, then committed as kanji.
        box = (state["top"], state["bottom"])
        region = (WIDTH * 0.2, box[0], WIDTH * 0.8, box[1])
        before = crop(driver.get_screenshot_as_png(), region, scale)
        driver.execute_cdp_cmd("Input.imeSetComposition", {"text": "やまだ", "selectionStart": 3, "selectionEnd": 3})
        time.sleep(0.5)
        shot = driver.get_screenshot_as_png()
        with open(f"{folder}/test-text-entry.png", "wb") as f:  # for whoever looks into a failure
            f.write(shot)
        composing = crop(shot, region, scale)
        assert composing != before, "the composition is not shown in the game's field"
        driver.execute_cdp_cmd("Input.insertText", {"text": "山田"})
        time.sleep(0.3)
        # A character the game refuses is gone from the page's copy after a frame.
        driver.execute_cdp_cmd("Input.insertText", {"text": "!"})
        wait_until(page, "document.querySelector('#text-entry input').value === '山田'", timeout=5)
        driver.execute_cdp_cmd("Input.insertText", {"text": "7"})
        time.sleep(0.3)
        page.key("rawKeyDown", "Backspace", "Backspace", 8)
        page.key("keyUp", "Backspace", "Backspace", 8)
        time.sleep(0.3)
        assert field_state(page)["value"] == "山田", f"typed {field_state(page)['value']!r}, not 山田"
        # The field's own editing: everything selected and deleted at once
        # empties the game's name too (else its copy comes back), then the
        # name goes in again.
        for kind in ("rawKeyDown", "keyUp"):
            driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
                "type": kind, "key": "a", "code": "KeyA", "windowsVirtualKeyCode": 65, "modifiers": 2})
        page.key("rawKeyDown", "Backspace", "Backspace", 8)
        page.key("keyUp", "Backspace", "Backspace", 8)
        time.sleep(0.3)
        assert field_state(page)["value"] == "", f"{field_state(page)['value']!r} left after deleting everything"
        driver.execute_cdp_cmd("Input.insertText", {"text": "山田"})
        wait_until(page, "document.querySelector('#text-entry input').value === '山田'", timeout=5)

        # Done: the entry ends and the keyboard goes.
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": "keyDown", "key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13, "text": "\r"})
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": "keyUp", "key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13})
        wait_until(page, "!document.querySelector('#text-entry input').offsetParent", timeout=5)
        state = field_state(page)
        assert not state["focused"], "the field kept the focus (and the keyboard) after the entry"
        page.phone(HEIGHT, scale, touch=False)
        wait_until(page, f"Module.canvas.getBoundingClientRect().top === 0 && "
                         f"Module.canvas.getBoundingClientRect().height === {HEIGHT}")

        # Stored on the board under the name typed.
        wait_until(page, "FS.readFile('/save/leaderboard.db').length > 0", timeout=5)
        stored = bytes(page.js("return Array.from(FS.readFile('/save/leaderboard.db'))"))
        assert "山田".encode() in stored, "the name is not on the stored board"
        assert "山田7".encode() not in stored, "the deleted 7 was stored"
        page.check_alive()
        print(f"name entry at {scale} device pixels to a CSS pixel: as it should be")
        return True
    except AssertionError as e:
        print(f"FAIL at {scale} device pixels to a CSS pixel:", e)
        with open(f"{folder}/test-text-entry-failure.png", "wb") as f:
            f.write(driver.get_screenshot_as_png())
        print("\n".join(page.log()[-40:]))
        return False
    finally:
        driver.quit()


def main():
    folder = sys.argv[1]
    server = serve(folder)
    try:
        if not all(entry(folder, server, scale) for scale in (1, 2)):
            return 1
        print("PASS")
        return 0
    finally:
        server.shutdown()


if __name__ == "__main__":
    sys.exit(main())

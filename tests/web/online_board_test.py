#!/usr/bin/python3
"""The browser build on a real online board: vornik-board started here on a
free port with its embedded store and the real run verifier, allowing the
page's origin only. The game in headless Chromium plays the recorded
Choiwari game, opens the ranking screen from the result, types a name and
submits; the server verifies the run and the screen shows its rank. The
server's answers let the page's origin read them and no other origin: a
page of another origin is refused by the browser.
Usage: online_board_test.py BUILD_WEB_FOLDER BOARD_PROGRAM VERIFY_PROGRAM"""
import http.client
import json
import pathlib
import subprocess
import sys
import tempfile
import time

from webpage import browser, serve

ROOT = pathlib.Path(__file__).resolve().parents[2]
# The recorded game's seed and language (tests/app/RecordedGamesTest.cpp).
SEED, LANG = "7", "ja"
NAME = "ブラウザ"
CHOIWARI = 2


def start_board(program, verifier, folder, origin):
    port_file = folder / "port"
    log = open(folder / "board.log", "wb")
    process = subprocess.Popen([program, "--data", str(folder / "data"), "--port", "0", "--port-file", str(port_file),
                                "--verifier", verifier, "--allow-origin", origin], stderr=log, stdout=log)
    deadline = time.time() + 20
    while not port_file.exists() or not port_file.read_text().strip():
        assert process.poll() is None, "vornik-board exited at start:\n" + (folder / "board.log").read_text()
        assert time.time() < deadline, "vornik-board did not start within 20 s"
        time.sleep(0.05)
    return process, int(port_file.read_text())


def ask(port, method, path, origin, headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        connection.request(method, path, headers={"Origin": origin, **(headers or {})})
        reply = connection.getresponse()
        return reply.status, {k.lower(): v for k, v in reply.getheaders()}, reply.read()
    finally:
        connection.close()


def check_origins(port, allowed, other):
    """The server's own answers: the page's origin is told it may read them
    (and that the answer depends on the origin); any other is told nothing."""
    status, headers, _ = ask(port, "GET", f"/v1/boards/{CHOIWARI}/top?period=all", allowed)
    assert status == 200, f"the board answered {status}"
    assert headers.get("access-control-allow-origin") == allowed, f"the page's origin is not allowed: {headers}"
    assert "origin" in headers.get("vary", "").lower(), f"no Vary: Origin on an origin's answer: {headers}"
    preflight = {"Access-Control-Request-Method": "POST",
                 "Access-Control-Request-Headers": "authorization, content-type, idempotency-key"}
    status, headers, _ = ask(port, "OPTIONS", f"/v1/boards/{CHOIWARI}/submissions", allowed, preflight)
    assert status == 204 and headers.get("access-control-allow-origin") == allowed, \
        f"the page's preflight was answered {status} {headers}"
    assert "POST" in headers.get("access-control-allow-methods", ""), f"POST not allowed: {headers}"
    for origin in (other, "http://board.example", "null"):
        status, headers, _ = ask(port, "GET", f"/v1/boards/{CHOIWARI}/top?period=all", origin)
        assert "access-control-allow-origin" not in headers, f"{origin} may read the answers: {headers}"
        status, headers, _ = ask(port, "OPTIONS", f"/v1/boards/{CHOIWARI}/submissions", origin, preflight)
        assert status == 403 and "access-control-allow-origin" not in headers, \
            f"{origin}'s preflight was answered {status} {headers}"
    print(f"the board allows {allowed} and refuses {other}, http://board.example and null")


def replay():
    """The recorded Choiwari game to its result sheet; then the ranking
    screen, a name typed and submitted. The run goes on while the server
    answers (in its own time, not the game's)."""
    commands = []
    for line in (ROOT / "tests/data/replays/choiwari.jsonl").read_text().splitlines():
        command = json.loads(line)
        if command.get("click", "").startswith("ResultPanel.") or command.get("quit"):
            break
        commands.append(command)
    shown = commands[-1]["at"] + 3.3
    commands += [{"at": shown, "click": "ResultPanel._rankingButton"},
                 {"at": shown + 1.0, "text": NAME},
                 {"at": shown + 1.3, "click": "LeaderboardPanel._submitButton"}]
    return "".join(json.dumps(c, ensure_ascii=False) + "\n" for c in commands)


def trace_lines(driver):
    lines = []
    for line in driver.execute_script("return window.vornikLog || []"):
        if line.startswith("{"):
            lines.append(json.loads(line))
        elif line.startswith("vornik:"):
            raise AssertionError("the game failed: " + line)
    return lines


def wait_for(driver, match, what, timeout=60):
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = [e for e in trace_lines(driver) if match(e)]
        if found:
            return found[0]
        time.sleep(0.2)
    board = [e for e in trace_lines(driver) if e["event"] in ("leaderboard", "state", "log")]
    raise AssertionError(f"no {what} within {timeout} s; the game's board lines:\n" +
                         "\n".join(json.dumps(e, ensure_ascii=False) for e in board[-30:]))


def answer(what):
    return lambda e: e["event"] == "leaderboard" and e.get("answer") == what


def play_and_submit(driver, page, board_port):
    run = {"files": {"/replay.jsonl": replay(),
                     "/settings.json": json.dumps({"boardUrl": f"http://127.0.0.1:{board_port}"})},
           "env": {"VORNIK_CONFIG": "/settings.json"},
           "args": ["--headless", "--seed", SEED, "--lang", LANG, "--replay", "/replay.jsonl", "--trace", "-"]}
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                           {"source": "window.vornikTestRun = " + json.dumps(run) + ";"})
    started = time.time()
    driver.get(page + "/index.html")
    result = wait_for(driver, lambda e: e["event"] == "result", "result sheet")
    assert result["gameMode"] == "Choiwari" and result["score"] > 0, f"not a Choiwari game with points: {result}"
    submitted = wait_for(driver, answer("submit"), "answer to the submission")
    print(f"submitted {result['score']} points as {NAME}: {json.dumps(submitted, ensure_ascii=False)} "
          f"({time.time() - started:.1f} s after the page opened)")
    assert submitted["status"] == 200, f"the submission was answered {submitted}"
    assert submitted["rank"] == 1, f"the only game on the board is not first: {submitted}"
    wait_for(driver, lambda e: e["event"] == "leaderboard" and e.get("screen") == "Leaderboard.Sent", "sent line")
    mine = wait_for(driver, answer("player"), "the player's own entry")
    assert mine["rank"] == 1, f"the ranking screen's own entry: {mine}"
    print(f"the ranking screen shows rank {mine['rank']}")
    return result["score"]


def refused_elsewhere(driver, other, board_port):
    """A page of an origin the server does not allow cannot read it: the
    browser stops the request."""
    driver.get(other + "/manifest.webmanifest")
    outcome = driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        fetch(arguments[0]).then((r) => done('read ' + r.status), (e) => done('refused: ' + e));""",
                                          f"http://127.0.0.1:{board_port}/v1/boards/{CHOIWARI}/top?period=all")
    print(f"from {other} the browser's fetch was {outcome}")
    assert outcome.startswith("refused"), f"a page of {other} read the board: {outcome}"


def main():
    web, board_program, verifier = sys.argv[1], sys.argv[2], sys.argv[3]
    server = serve(web)
    page = f"http://127.0.0.1:{server.server_port}"
    # Another origin on the same server: the same host by another name.
    other = f"http://localhost:{server.server_port}"
    driver = board = None
    with tempfile.TemporaryDirectory() as tmp:
        folder = pathlib.Path(tmp)
        try:
            board, board_port = start_board(board_program, verifier, folder, page)
            check_origins(board_port, page, other)
            driver = browser(540, 1170)
            driver.set_script_timeout(20)
            score = play_and_submit(driver, page, board_port)
            # The server holds the game under the name typed.
            status, _, body = ask(board_port, "GET", f"/v1/boards/{CHOIWARI}/top?period=all", page)
            entries = json.loads(body).get("entries", [])
            assert status == 200 and [(e.get("name"), e.get("score")) for e in entries] == [(NAME, score)], \
                f"the board holds {body!r}"
            refused_elsewhere(driver, other, board_port)
            print("PASS")
            return 0
        except AssertionError as e:
            print("FAIL:", e)
            if (folder / "board.log").exists():
                print("vornik-board's log:\n" + (folder / "board.log").read_text()[-3000:])
            return 1
        finally:
            if driver:
                driver.quit()
            if board:
                board.terminate()
                board.wait(10)
            server.shutdown()


if __name__ == "__main__":
    sys.exit(main())

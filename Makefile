# The commands a newcomer needs. Each installs what is missing first.
.PHONY: install build play headless board test bench clean web web-deps web-serve web-test

install:
	tools/install

build: install
	cmake --preset release
	cmake --build --preset release

play: build
	./build/release/app/vornik

headless: build
	./build/release/app/sample --headless --frames 600

board: build
	./build/release/app/board/vornik-board --data board-data --port 8080 --verifier build/release/app/verify/vornik-verify

# Both compilers: every test under gcc with sanitizers and under clang
# optimised, warnings as errors; the clang build's tests also play the recorded
# games with the gcc builds' programs (unoptimised, and the optimised
# simulation-only one a server runs) and compare the traces.
test: install
	cmake --preset sanitize
	cmake --build --preset sanitize
	cmake --preset clang
	cmake --build --preset clang
	cmake --preset release
	cmake --build --preset release --target vornik vornik-sim
	ctest --preset sanitize
	ctest --preset clang

bench: build
	@for b in build/release/bench/*Bench; do echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; done

# The browser build (tools/web): the libraries first (cached in ~/.cache/vornik-web).
web-deps: install
	tools/web/deps

web: web-deps
	tools/web/build

web-serve: web
	tools/web/serve

# The game played in headless Chromium at a phone's size; the recorded games
# played in the browser must trace as the native game's do; the engine sample.
web-test: web
	cmake --preset release
	cmake --build --preset release --target vornik-sim
	tests/web/game_page_test.py build/web
	tests/web/replay_trace_test.py build/web build/release/app/vornik-sim
	tests/web/sample_page_test.py build/web

clean:
	rm -rf build

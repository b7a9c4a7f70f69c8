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

# Every benchmark, then one summary table of the figures the issues track
# (tools/bench_summary.py: a measuring program adds a row by writing a line
# to $$BENCH_SUMMARY; Google Benchmark programs leave their results beside it).
BENCH_OUT = build/release/bench/results
bench: build
	@rm -rf $(BENCH_OUT) && mkdir -p $(BENCH_OUT)
	@for b in build/release/bench/*Bench; do echo "== $$b"; \
	  BENCH_SUMMARY=$(BENCH_OUT)/summary.jsonl $$b --benchmark_min_time=0.2 \
	    --benchmark_out=$(BENCH_OUT)/$$(basename $$b).json --benchmark_out_format=json || exit 1; done
	@echo; echo "== summary"; python3 tools/bench_summary.py $(BENCH_OUT)/summary.jsonl $(BENCH_OUT)/*.json

# The browser build (tools/web): the libraries first (cached in ~/.cache/vornik-web).
web-deps: install
	tools/web/deps

web: web-deps
	tools/web/build

web-serve: web
	tools/web/serve

# The game played in headless Chromium at a phone's size; the recorded games
# played in the browser must trace as the native game's do, and its frames
# must look as the native off-screen renderer's; a game submitted from the
# browser to a real online board; the build served compressed; the engine
# sample.
web-test: web
	cmake --preset release
	cmake --build --preset release --target vornik vornik-sim vornik-board vornik-verify
	tests/web/game_page_test.py build/web
	tests/web/replay_trace_test.py build/web build/release/app/vornik-sim
	tests/web/screenshot_test.py build/web build/release/app/vornik
	tests/web/online_board_test.py build/web build/release/app/board/vornik-board build/release/app/verify/vornik-verify
	tests/web/serve_test.py build/web
	tests/web/sample_page_test.py build/web
	tests/web/text_entry_test.py build/web

clean:
	rm -rf build

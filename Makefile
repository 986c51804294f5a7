# Entry points for a fresh Debian 12 machine: `make run` and `make test`; `make bench` runs the
# speed measurements; `make fuzz` runs the fuzz targets (clang, libFuzzer) for FUZZ_SECONDS each,
# FUZZ_JOBS at once.
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")

FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 4

.PHONY: deps fuzz-deps run build install test bench fuzz clean

deps:
	bash scripts/install-deps

build: deps
	cmake -S . -B build/release -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS)

# Installs the binary, its help pages, the .desktop file and the icon under PREFIX (default ~/.local),
# then lets the desktop know which links the application opens (update-desktop-database).
PREFIX ?= $(HOME)/.local
install: deps
	cmake -S . -B build/release -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$(PREFIX)"
	cmake --build build/release -j $(JOBS)
	cmake --install build/release
	update-desktop-database "$(PREFIX)/share/applications"

run: build
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
		./build/release/app/reelcast; \
	else \
		echo "No display found: running Reelcast under Xvfb (xvfb-run)."; \
		xvfb-run -a ./build/release/app/reelcast; \
	fi

# The tests build with clang and lld, which compile and link this tree about twice as fast as gcc
# with sanitizers on. Most tests wait on sockets, timers and players more than on the processor:
# twice as many run at once as there are build jobs. A test that skipped every case counts as
# skipped, not passed; the cases skipped inside tests that ran are listed at the end.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
test: deps
	cmake -S . -B build/test -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
		-DREELCAST_SANITIZE=ON -DREELCAST_TESTS=ON
	cmake --build build/test -j $(JOBS)
	rm -rf build/test/skipped
	cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS); \
		status=$$?; bash ../../tests/support/list-skips.sh skipped; exit $$status

# The speed measurements: a Release build without sanitizers, each benchmark run in turn (they time
# the machine's cores and disk, so never side by side). A benchmark that fails does not stop the
# others; the failed ones are named at the end and fail the target.
bench: deps
	cmake -S . -B build/bench -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DREELCAST_BENCHMARKS=ON
	cmake --build build/bench -j $(JOBS)
	@failed=""; for b in build/bench/benchmarks/bench_*; do \
		[ -f "$$b" ] && [ -x "$$b" ] || continue; \
		echo "== $$(basename $$b)"; \
		QT_QPA_PLATFORM=offscreen "$$b"; code=$$?; \
		if [ $$code -ne 0 ]; then echo "== $$(basename $$b) FAILED (exit $$code)"; failed="$$failed $$(basename $$b)"; fi; \
	done; \
	if [ -n "$$failed" ]; then echo "benchmarks that failed:$$failed"; exit 1; fi; \
	echo "every benchmark ran to its end"

fuzz-deps: deps
	bash scripts/install-fuzz-deps

fuzz: fuzz-deps
	cmake -S . -B build/fuzz -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
		-DCMAKE_CXX_COMPILER=clang++ -DREELCAST_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS) --target fuzz_all
	bash fuzz/run-fuzzers.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf build

# The two commands a newcomer needs: `make play` and `make test`.
# Both install missing Debian packages first, then build.
JOBS ?= $(shell nproc)
BUILD := build
ARGS ?=

.PHONY: deps build play test bench clang format clean

deps:
	@bash scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The window when there is a display; headless play (as in a terminal over ssh) otherwise.
play: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && $(BUILD)/vellicor window --probe 2>/dev/null; then \
	  $(BUILD)/vellicor window $(ARGS); \
	else \
	  echo "make play: no display, playing headless"; $(BUILD)/vellicor play $(ARGS); \
	fi

test: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 300

bench: build
	@$(BUILD)/bench/vellicor_bench

clang:
	@bash scripts/install-deps clang
	@cmake --preset clang >/dev/null
	@cmake --build build-clang -j $(JOBS)

format:
	@find platform engine game app tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-debug build-clang

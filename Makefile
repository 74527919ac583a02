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

play: build
	@$(BUILD)/vellicor play $(ARGS)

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

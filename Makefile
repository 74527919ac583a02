# The two commands a newcomer needs: `make play` and `make test`.
# Every target installs missing Debian packages first, then builds only what it runs.
JOBS ?= $(shell nproc)
BUILD := build
ARGS ?=
SECONDS ?= 60

# Ninja when it is installed, unless the build folder was already set up with another tool.
generator = $(shell if [ -f $(1)/CMakeCache.txt ]; then sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' $(1)/CMakeCache.txt; \
  elif command -v ninja >/dev/null 2>&1; then echo Ninja; else echo 'Unix Makefiles'; fi)
configure = cmake --preset $(1) -G "$(call generator,$(2))" >/dev/null

.PHONY: deps build play test hand-game bench debug clang asan fuzz format format-check package clean

deps:
	@bash scripts/install-deps

build: deps
	@$(call configure,default,$(BUILD))
	@cmake --build $(BUILD) -j $(JOBS)

# The window when there is a display; headless play (as in a terminal over ssh) otherwise.
# Builds only the program it runs.
play: deps
	@$(call configure,default,$(BUILD))
	@cmake --build $(BUILD) -j $(JOBS) --target vellicor
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && $(BUILD)/vellicor window --probe 2>/dev/null; then \
	  $(BUILD)/vellicor window $(ARGS); \
	else \
	  echo "make play: no display, playing headless"; $(BUILD)/vellicor play $(ARGS); \
	fi

test: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 300

# The whole first game played by real clicks and keys under Xvfb, from the menu through the
# tutorial and level 1 back to the menu: a few minutes, so not part of `make test`.
hand-game: build
	@python3 tests/window/ui_check.py $(BUILD)/vellicor scenes game

bench: deps
	@$(call configure,default,$(BUILD))
	@cmake --build $(BUILD) -j $(JOBS) --target vellicor_bench
	@$(BUILD)/bench/vellicor_bench

debug: deps
	@$(call configure,debug,build-debug)
	@cmake --build build-debug -j $(JOBS)

clang:
	@bash scripts/install-deps clang
	@$(call configure,clang,build-clang)
	@cmake --build build-clang -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer (Clang).
asan:
	@bash scripts/install-deps ci
	@$(call configure,asan,build-asan)
	@cmake --build build-asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS) --timeout 600

# Each fuzz target for SECONDS seconds (docs in CONTRIBUTING.md).
fuzz:
	@bash scripts/install-deps ci
	@$(call configure,asan,build-asan)
	@cmake --build build-asan -j $(JOBS) --target fuzz_scene_loader fuzz_scenario fuzz_profile_values \
	  fuzz_model fuzz_sound fuzz_config
	@bash scripts/fuzz build-asan $(SECONDS)

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

format-check:
	@bash scripts/install-deps ci
	@git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run -Werror

# A .deb of a release build (build-release/vellicor_*.deb).
package: deps
	@$(call configure,release,build-release)
	@cmake --build build-release -j $(JOBS)
	@cd build-release && cpack

clean:
	rm -rf $(BUILD) build-debug build-clang build-asan build-release

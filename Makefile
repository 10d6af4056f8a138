# Quick start: `make run` opens the window, `make test` runs every test.
# Both install missing Debian packages first (as root; otherwise they say
# which are missing).

BUILD      ?= build
WINBUILD   ?= build-windows
JOBS       ?= $(shell nproc)
FUZZ_TIME  ?= 60

.PHONY: run test package windows deps deps-app build programs cli bench sanitize fuzz clean screenshot toolpath-picture relief-pictures layout-picture setup-picture door-pictures

# The window needs only the programs: a first run builds no tests.
run: programs
	./$(BUILD)/grovanta

programs: deps-app
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DGROVANTA_TESTS=OFF -DGROVANTA_BENCH=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target grovanta grovanta-cli

test: windows build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory package

# grovanta-cli.exe for Windows x86-64 (MinGW-w64, one static program) and a
# zip with it, the README and the licences; the engine's tests for Windows;
# Wine made ready for the tests.
windows: deps
	@./tools/windows-deps.sh $(CURDIR)/$(WINBUILD)/deps
	@[ -f $(WINBUILD)/CMakeCache.txt ] || cmake -S . -B $(WINBUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DGROVANTA_WINDOWS_DEPS=$(CURDIR)/$(WINBUILD)/deps -DCMAKE_BUILD_TYPE=Release -DGROVANTA_GUI=OFF \
	  -DGROVANTA_TESTS=ON -DGROVANTA_BENCH=OFF >/dev/null
	@cmake --build $(WINBUILD) -j $(JOBS) --target grovanta-cli engine_tests
	@./tools/windows-zip.sh $(WINBUILD) $(WINBUILD)/deps
	@./tools/wine-ready.sh

# The Debian package of both programs, checked with lintian and run from a
# throwaway root.
package: build
	cd $(BUILD) && cpack >/dev/null
	./tools/check-package.sh $$(ls -t $(BUILD)/grovanta_*_amd64.deb | head -1)

deps-app:
	@./tools/install-deps.sh app

deps:
	@./tools/install-deps.sh all

# (With the Windows program built, its tests under Wine are among the tests.)
build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DGROVANTA_TESTS=ON -DGROVANTA_BENCH=ON \
	  -DGROVANTA_WINDOWS_CLI=$(if $(wildcard $(WINBUILD)/grovanta-cli.exe),$(CURDIR)/$(WINBUILD)/grovanta-cli.exe,) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

cli: programs
	./$(BUILD)/grovanta-cli --help

bench: build
	./$(BUILD)/grovanta-bench
	./tools/bench-solid.sh $(BUILD)
	./tools/bench-batch.sh $(BUILD)

# All tests built with AddressSanitizer and UndefinedBehaviorSanitizer, at
# -O1 with line tables: -O2 -g takes two to three times as long to compile
# and the reports need no more than lines.
sanitize: deps
	@cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGROVANTA_SANITIZE=ON -DGROVANTA_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# libFuzzer targets built with clang; each runs FUZZ_TIME seconds.
fuzz: deps
	@CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGROVANTA_FUZZ=ON \
	  -DGROVANTA_GUI=OFF -DGROVANTA_TESTS=OFF -DGROVANTA_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) >/dev/null
	./tools/run-fuzzers.sh build-fuzz $(FUZZ_TIME)

# Screenshots of the window under Xvfb, into docs/.
screenshot: build
	xvfb-run -a -s "-screen 0 1700x1100x24" ./$(BUILD)/grovanta-shots docs

# One layer's tool paths as the G-code tests simulate them, into docs/.
toolpath-picture: build
	cd $(BUILD) && GROVANTA_TOOLPATH_PICTURE=$(CURDIR)/$(BUILD)/toolpaths.ppm \
	  ./gcode_tests --gtest_filter='*/mm_defaults' >/dev/null
	/usr/bin/python3 tools/ppm-to-png.py $(BUILD)/toolpaths.ppm docs/toolpaths-layer1.png

# The start design carved with a 1 in ball-nose and with a 90 degree V-bit,
# shaded by the program itself, scaled down into docs/.
relief-pictures: programs
	mkdir -p $(BUILD)/relief
	./$(BUILD)/grovanta-cli --formats relief --basename ball --out $(BUILD)/relief
	./$(BUILD)/grovanta-cli --formats relief --tool-shape vbit --vbit-angle 90 --basename vbit --out $(BUILD)/relief
	/usr/bin/python3 tools/shrink-png.py $(BUILD)/relief/ball_Relief.png docs/carved-ball.png 640
	/usr/bin/python3 tools/shrink-png.py $(BUILD)/relief/ball_Relief.png docs/carved-ball-detail.png --middle 640
	/usr/bin/python3 tools/shrink-png.py $(BUILD)/relief/vbit_Relief.png docs/carved-vbit.png 640

# The start design's setup sheet for the GRBL router, its page drawn by
# poppler into docs/.
setup-picture: programs
	mkdir -p $(BUILD)/setup
	./$(BUILD)/grovanta-cli --machine grbl-router --formats setup --basename Door --out $(BUILD)/setup >/dev/null
	pdftoppm -r 80 -png -singlefile $(BUILD)/setup/Door_Setup.pdf docs/setup-sheet

# An arched door and a cathedral door with a frame, shaded by the program,
# scaled down into docs/.
door-pictures: programs
	mkdir -p $(BUILD)/doors
	./$(BUILD)/grovanta-cli --panel-width 16 --panel-height 24 --groove-sets 18 --outline arched --arch-rise 4 \
	  --frame-width 2 --formats relief --basename arched --out $(BUILD)/doors >/dev/null
	./$(BUILD)/grovanta-cli --panel-width 16 --panel-height 24 --groove-sets 18 --outline cathedral --arch-rise 5 \
	  --arch-inset 3 --cathedral-shoulder 1.5 --frame-width 2 --formats relief --basename cathedral --out $(BUILD)/doors >/dev/null
	/usr/bin/python3 tools/shrink-png.py $(BUILD)/doors/arched_Relief.png docs/door-arched.png 360
	/usr/bin/python3 tools/shrink-png.py $(BUILD)/doors/cathedral_Relief.png docs/door-cathedral.png 360

# The cabinet example's overview (docs/cabinet.csv), scaled down into docs/.
layout-picture: programs
	mkdir -p $(BUILD)/layout
	./$(BUILD)/grovanta-cli --mm --layout docs/cabinet.csv --formats eps --basename Side --out $(BUILD)/layout >/dev/null
	/usr/bin/python3 tools/shrink-png.py $(BUILD)/layout/Side_Layout.png docs/cabinet-layout.png 1200

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz

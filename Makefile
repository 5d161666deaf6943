# The two commands of the README:
#   make run   set up, build (Release) and start Tavelio from build/dist/
#   make test  set up, build and run every test, the Debian package's and
#              the Windows build's too
# and, for the Debian package alone:
#   make deb       build tavelio_<version>_amd64.deb and its source package
#                  into build/deb
#   make deb-test  build it, then check it (lintian, validators), try the
#                  unpacked program (tests/deb/test_package.sh) and build
#                  its source package in a clean root without network
#                  (tests/deb/test_clean_build.sh)
# and, for Windows alone:
#   make windows       cross-build tavelio.exe with MinGW-w64 into build/windows
#   make test-windows  that build's command line, window, Windows-only
#                      sources and portable platform tests under Wine,
#                      against the Linux build
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
WIN_BUILD ?= build/windows
DEB_DIR ?= $(BUILD)/deb

.PHONY: setup build run check test test-asan test-tsan sanitizer-test bench deb deb-test windows test-windows clean

setup:
	./scripts/setup.sh

# The benchmarks are built by make bench alone.
build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTAVELIO_BENCHMARKS=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/dist/tavelio

# The daily loop: the Release build's suites only.
check: build
	./scripts/run_tests.sh $(BUILD)

# Every suite runs three times: the Release build, then under
# AddressSanitizer (with UndefinedBehaviorSanitizer) and ThreadSanitizer;
# then the Debian package is built and tried, and the Windows build runs
# under Wine.
test: build
	./scripts/run_tests.sh $(BUILD)
	$(MAKE) sanitizer-test SANITIZER=address SAN_BUILD=build-asan
	$(MAKE) sanitizer-test SANITIZER=thread SAN_BUILD=build-tsan
	$(MAKE) deb-test
	$(MAKE) test-windows

test-asan: setup
	$(MAKE) sanitizer-test SANITIZER=address SAN_BUILD=build-asan

test-tsan: setup
	$(MAKE) sanitizer-test SANITIZER=thread SAN_BUILD=build-tsan

sanitizer-test:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVELIO_SANITIZER=$(SANITIZER) -DTAVELIO_BENCHMARKS=OFF $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	./scripts/run_tests.sh $(SAN_BUILD)

bench: build
	cmake -S . -B $(BUILD) -DTAVELIO_BENCHMARKS=ON
	cmake --build $(BUILD) -j $(JOBS)
	./scripts/run_benchmarks.sh $(BUILD)

# dpkg-buildpackage over debian/, on a copy of the source in $(DEB_DIR),
# where it leaves the package (scripts/build_deb.sh).
deb: setup
	JOBS=$(JOBS) ./scripts/build_deb.sh $(DEB_DIR)

# The package checked and tried out without installing it; then its source
# package built again as a build daemon would, in a clean Debian 12 root
# without network, and the result compared with it. The root is made once
# (scripts/clean_root.sh: debootstrap and the Build-Depends, from the
# network) before the check, which has none.
deb-test: deb
	./tests/deb/test_package.sh $(DEB_DIR)
	./scripts/clean_root.sh $(DEB_DIR) >/dev/null
	JOBS=$(JOBS) ./tests/deb/test_clean_build.sh $(DEB_DIR)

# The libraries come from a cache outside the build tree that
# build_windows_deps.sh fills once (it prints the prefix to use).
windows:
	./scripts/setup_windows.sh
	prefix=$$(./scripts/build_windows_deps.sh) && \
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DTAVELIO_MINGW_PREFIX="$$prefix" -DCMAKE_BUILD_TYPE=Release \
	  -DTAVELIO_BENCHMARKS=OFF -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(WIN_BUILD) -j $(JOBS)

# The Linux build gives the program the results are compared with, the test
# support (loopback speech server, Xvfb) and the test program itself. Its
# packages are set up after the Windows build's, never beside them (make -j
# would run two apt-get at once). The Wine prefix is made once under
# ~/.cache/tavelio/wineprefix.
test-windows: windows
	./scripts/setup.sh
	cmake --build $(WIN_BUILD) --target windows_tests -j $(JOBS)
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) --target wine_tests -j $(JOBS)
	TAVELIO_WINDOWS_BUILD=$(abspath $(WIN_BUILD)) ./$(BUILD)/tests/wine_tests

clean:
	rm -rf $(BUILD) build-asan build-tsan

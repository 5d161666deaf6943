# The two commands of the README:
#   make run   set up, build (Release) and start Tavelio from build/dist/
#   make test  set up, build and run every test
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: setup build run test test-asan test-tsan sanitizer-test bench clean

setup:
	./scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/dist/tavelio

# Every suite runs three times: the Release build, then under
# AddressSanitizer (with UndefinedBehaviorSanitizer) and ThreadSanitizer.
test: build
	./scripts/run_tests.sh $(BUILD)
	$(MAKE) sanitizer-test SANITIZER=address SAN_BUILD=build-asan
	$(MAKE) sanitizer-test SANITIZER=thread SAN_BUILD=build-tsan

test-asan: setup
	$(MAKE) sanitizer-test SANITIZER=address SAN_BUILD=build-asan

test-tsan: setup
	$(MAKE) sanitizer-test SANITIZER=thread SAN_BUILD=build-tsan

sanitizer-test:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVELIO_SANITIZER=$(SANITIZER) -DTAVELIO_BENCHMARKS=OFF $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	./scripts/run_tests.sh $(SAN_BUILD)

bench: build
	./scripts/run_benchmarks.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-tsan

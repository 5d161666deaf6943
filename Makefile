# The two commands of the README:
#   make run   set up, build (Release) and start Tavelio from build/dist/
#   make test  set up, build and run every test
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: setup build run test test-asan test-tsan bench clean

setup:
	./scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/dist/tavelio

test: build
	./scripts/run_tests.sh $(BUILD)

bench: build
	./scripts/run_benchmarks.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-tsan

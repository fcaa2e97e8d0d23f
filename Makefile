# A thin layer over CMake. `make run` builds vornc and compiles the bundled example;
# `make test` builds with g++ and with clang++ (warnings as errors, the latter under
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test in both.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
CMAKE ?= cmake
BUILD := build
EXAMPLE ?= examples/hello.bas

.PHONY: all build run test test-gcc test-clang-sanitize bench clean

all: build

build:
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVORNC_TESTS=OFF >/dev/null
	$(CMAKE) --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/vornc $(EXAMPLE) $(BUILD)/$(notdir $(EXAMPLE:.bas=.asm))
	@echo "The assembly text is in $(BUILD)/$(notdir $(EXAMPLE:.bas=.asm))"

test: test-gcc test-clang-sanitize

test-gcc:
	$(CMAKE) -S . -B $(BUILD)-gcc -DCMAKE_CXX_COMPILER=g++ -DVORNC_WERROR=ON -DVORNC_BENCH=ON >/dev/null
	$(CMAKE) --build $(BUILD)-gcc -j $(JOBS)
	cd $(BUILD)-gcc && ctest --output-on-failure -j $(JOBS)

test-clang-sanitize:
	$(CMAKE) -S . -B $(BUILD)-clang-sanitize -DCMAKE_CXX_COMPILER=clang++ -DVORNC_WERROR=ON -DVORNC_SANITIZE=ON -DVORNC_BENCH=ON >/dev/null
	$(CMAKE) --build $(BUILD)-clang-sanitize -j $(JOBS)
	cd $(BUILD)-clang-sanitize && ctest --output-on-failure -j $(JOBS)

# Builds Release with the benchmarks, times vornc against cat and cp on a generated
# 1,000,000-line program (with start-up and scaling runs), then runs the microbenchmarks.
bench:
	$(CMAKE) -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DVORNC_TESTS=OFF -DVORNC_BENCH=ON >/dev/null
	$(CMAKE) --build $(BUILD)-bench -j $(JOBS)
	$(BUILD)-bench/bin/run_bench $(BUILD)-bench/bin/vornc $(BUILD)-bench/bin/gen_program $(BUILD)-bench/work
	$(BUILD)-bench/bin/micro_bench

clean:
	rm -rf $(BUILD) $(BUILD)-gcc $(BUILD)-clang-sanitize $(BUILD)-bench

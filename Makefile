# A thin layer over CMake. `make run` builds the tools, compiles the bundled example, assembles
# it and runs the image;
# `make test` builds with g++ and with clang++ (warnings as errors, the latter under
# AddressSanitizer and UndefinedBehaviorSanitizer), runs every test in both, builds and
# checks the Debian package, and fuzzes for two minutes (`make fuzz-smoke`). `make install
# PREFIX=...` installs, `make deb` packages.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
CMAKE ?= cmake
CPACK ?= cpack
BUILD := build
EXAMPLE ?= examples/hello.bas

.PHONY: all build run test test-gcc test-clang-sanitize lint format format-check bench fuzz-smoke fuzz-vornls fuzz-dap install deb check-deb clean

all: build

build:
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVORNC_TESTS=OFF >/dev/null
	$(CMAKE) --build $(BUILD) -j $(JOBS)

# The whole road: compile, assemble into an S-record image with a listing, run the image.
EXAMPLE_OUT := $(BUILD)/$(notdir $(EXAMPLE:.bas=))
run: build
	$(BUILD)/bin/vornc $(EXAMPLE) $(EXAMPLE_OUT).asm
	@echo "The assembly text is in $(EXAMPLE_OUT).asm"
	$(BUILD)/bin/vornasm -l $(EXAMPLE_OUT).lst -o $(EXAMPLE_OUT).s19 $(EXAMPLE_OUT).asm
	@echo "The image is in $(EXAMPLE_OUT).s19, its listing in $(EXAMPLE_OUT).lst; vornsim runs the image:"
	$(BUILD)/bin/vornsim $(EXAMPLE_OUT).s19

# Every phase runs, also after one has failed; the test runs come last, so that their summary
# and then the list of the phases that failed close the output.
TEST_PHASES := lint fuzz-smoke check-deb test-gcc test-clang-sanitize
test:
	@failed=""; for phase in $(TEST_PHASES); do \
	  $(MAKE) --no-print-directory $$phase || failed="$$failed $$phase"; \
	done; \
	if [ -n "$$failed" ]; then echo "make test: these phases failed:$$failed"; exit 1; fi; \
	echo "make test: every phase passed ($(TEST_PHASES))"

# clang-tidy's checks of .clang-tidy on every source of src/ (with the compile commands of a
# plain build), then the format check; either fails on any finding. src/wasi/ is left out: it
# is built only for wasm32-wasi, against wasi-libc, and declares calls glibc has its own way.
lint: format-check
	$(CMAKE) -S . -B $(BUILD)-lint -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DVORNC_TESTS=OFF >/dev/null
	ls src/*/*.cpp | grep -v '^src/wasi/' | xargs -P $(JOBS) -n 4 clang-tidy -p $(BUILD)-lint --quiet 2>&1 \
	  | { grep -E '(warning|error): ' && exit 1 || exit 0; }

# Every C++ file of src/, tests/ and bench/ is held to .clang-format; `make format` applies it.
FORMATTED = $(shell find src tests bench -name '*.cpp' -o -name '*.h')
format:
	@clang-format -i $(FORMATTED)
format-check:
	@clang-format --dry-run --Werror $(FORMATTED)

test-gcc:
	$(CMAKE) -S . -B $(BUILD)-gcc -DCMAKE_CXX_COMPILER=g++ -DVORNC_WERROR=ON -DVORNC_BENCH=ON >/dev/null
	$(CMAKE) --build $(BUILD)-gcc -j $(JOBS)
	cd $(BUILD)-gcc && ctest --output-on-failure -j $(JOBS)

test-clang-sanitize:
	$(CMAKE) -S . -B $(BUILD)-clang-sanitize -DCMAKE_CXX_COMPILER=clang++ -DVORNC_WERROR=ON -DVORNC_SANITIZE=ON -DVORNC_BENCH=ON >/dev/null
	$(CMAKE) --build $(BUILD)-clang-sanitize -j $(JOBS)
	cd $(BUILD)-clang-sanitize && ctest --output-on-failure -j $(JOBS)

# Builds Release with the benchmarks, times vornc against cat and cp on a generated
# 1,000,000-line program (with start-up and scaling runs), vornasm against vornc on the largest
# program that fits in the MC6800's memory, vorncheck against vornc's pipe form on a
# 1,000,000-line label-heavy program, vornopt's gains on the realistic programs and its
# time against vornasm's, then runs the microbenchmarks of the compiler and of the CPU, and the
# debugger and the debug adapter against plain vornsim.
bench:
	$(CMAKE) -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DVORNC_TESTS=OFF -DVORNC_BENCH=ON >/dev/null
	$(CMAKE) --build $(BUILD)-bench -j $(JOBS)
	$(BUILD)-bench/bin/run_bench $(BUILD)-bench/bin/vornc $(BUILD)-bench/bin/gen_program $(BUILD)-bench/work
	$(BUILD)-bench/bin/asm_bench $(BUILD)-bench/bin/vornc $(BUILD)-bench/bin/vornasm $(BUILD)-bench/work
	$(BUILD)-bench/bin/check_bench $(BUILD)-bench/bin/vornc $(BUILD)-bench/bin/vorncheck $(BUILD)-bench/work
	$(BUILD)-bench/bin/opt_bench bench/programs $(BUILD)-bench/bin/vornc $(BUILD)-bench/bin/vornopt \
	  $(BUILD)-bench/bin/vornasm $(BUILD)-bench/work
	$(BUILD)-bench/bin/micro_bench
	$(BUILD)-bench/bin/cpu_bench
	$(BUILD)-bench/bin/debug_bench $(BUILD)-bench/bin/vornsim $(BUILD)-bench/work-debug
	$(BUILD)-bench/bin/dap_bench $(BUILD)-bench/bin/vornsim $(BUILD)-bench/work-dap

# Builds the libFuzzer targets with clang++ and fuzzes the compiler for FUZZ_SECONDS from its
# seed corpus, then the assembler, the image files, vorncheck, the simulator and the optimizer for
# TOOL_FUZZ_SECONDS each from theirs; what they find is left in $(BUILD)-fuzz/artifacts/.
# Longer runs: see tests/fuzz/README.md.
FUZZ_SECONDS ?= 60
TOOL_FUZZ_SECONDS ?= 15
TOOL_FUZZ_TARGETS := asm:corpus-asm:asm.dict image:corpus-image:image.dict check:corpus:vornc.dict sim:corpus-sim: \
  opt:corpus-opt:asm.dict
fuzz-smoke:
	$(CMAKE) -S . -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVORNC_WERROR=ON -DVORNC_SANITIZE=ON -DVORNC_FUZZ=ON >/dev/null
	$(CMAKE) --build $(BUILD)-fuzz -j $(JOBS) --target vornc_fuzz asm_fuzz image_fuzz check_fuzz sim_fuzz opt_fuzz
	rm -rf $(BUILD)-fuzz/smoke-corpus && mkdir -p $(BUILD)-fuzz/smoke-corpus $(BUILD)-fuzz/artifacts
	$(BUILD)-fuzz/bin/vornc_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=10 -max_len=8192 \
	  -dict=tests/fuzz/vornc.dict -artifact_prefix=$(BUILD)-fuzz/artifacts/ -print_final_stats=1 \
	  $(BUILD)-fuzz/smoke-corpus tests/fuzz/corpus >$(BUILD)-fuzz/smoke.log 2>&1 \
	  || { tail -n 60 $(BUILD)-fuzz/smoke.log; exit 1; }
	@grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' $(BUILD)-fuzz/smoke.log
	@for entry in $(TOOL_FUZZ_TARGETS); do \
	  name=$${entry%%:*}; rest=$${entry#*:}; seeds=$${rest%%:*}; dict=$${rest#*:}; \
	  rm -rf $(BUILD)-fuzz/smoke-$$name && mkdir -p $(BUILD)-fuzz/smoke-$$name; \
	  echo "$${name}_fuzz:"; \
	  $(BUILD)-fuzz/bin/$${name}_fuzz -max_total_time=$(TOOL_FUZZ_SECONDS) -timeout=10 -max_len=4096 \
	    $${dict:+-dict=tests/fuzz/$$dict} -artifact_prefix=$(BUILD)-fuzz/artifacts/ -print_final_stats=1 \
	    $(BUILD)-fuzz/smoke-$$name tests/fuzz/$$seeds >$(BUILD)-fuzz/smoke-$$name.log 2>&1 \
	    || { tail -n 60 $(BUILD)-fuzz/smoke-$$name.log; exit 1; }; \
	  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' $(BUILD)-fuzz/smoke-$$name.log; \
	done

# The same for vornls: the client's byte stream through the framing and the server, from the
# seed sessions in tests/fuzz/lsp_corpus (not part of `make test`).
fuzz-vornls:
	$(CMAKE) -S . -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVORNC_WERROR=ON -DVORNC_SANITIZE=ON -DVORNC_FUZZ=ON >/dev/null
	$(CMAKE) --build $(BUILD)-fuzz -j $(JOBS) --target vornls_fuzz
	rm -rf $(BUILD)-fuzz/lsp-corpus && mkdir -p $(BUILD)-fuzz/lsp-corpus $(BUILD)-fuzz/artifacts
	$(BUILD)-fuzz/bin/vornls_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=10 -max_len=16384 \
	  -artifact_prefix=$(BUILD)-fuzz/artifacts/ -print_final_stats=1 \
	  $(BUILD)-fuzz/lsp-corpus tests/fuzz/lsp_corpus >$(BUILD)-fuzz/vornls.log 2>&1 \
	  || { tail -n 60 $(BUILD)-fuzz/vornls.log; exit 1; }
	@grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' $(BUILD)-fuzz/vornls.log

# The same for vornsim --dap, from the seed sessions in tests/fuzz/dap_corpus (not part of
# `make test`); it runs in the source folder, where the seeds find tests/dap/sum.bas.
fuzz-dap:
	$(CMAKE) -S . -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVORNC_WERROR=ON -DVORNC_SANITIZE=ON -DVORNC_FUZZ=ON >/dev/null
	$(CMAKE) --build $(BUILD)-fuzz -j $(JOBS) --target dap_fuzz
	rm -rf $(BUILD)-fuzz/dap-corpus && mkdir -p $(BUILD)-fuzz/dap-corpus $(BUILD)-fuzz/artifacts
	$(BUILD)-fuzz/bin/dap_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=10 -max_len=16384 \
	  -artifact_prefix=$(BUILD)-fuzz/artifacts/ -print_final_stats=1 \
	  $(BUILD)-fuzz/dap-corpus tests/fuzz/dap_corpus >$(BUILD)-fuzz/dap.log 2>&1 \
	  || { tail -n 60 $(BUILD)-fuzz/dap.log; exit 1; }
	@grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' $(BUILD)-fuzz/dap.log

# The programs, their manual pages, the README, the language guide and the examples, under
# PREFIX (DESTDIR, when given, is put in front of every path, for staging).
install: build
	DESTDIR="$(DESTDIR)" $(CMAKE) --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, left in $(BUILD)-deb/. Its programs are built with the flags Debian
# builds its own packages with, every hardening feature on (dpkg-buildflags, from dpkg-dev);
# the build type's -O3 comes after their -O2 and wins.
DEB_BUILDFLAGS := DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
deb:
	$(CMAKE) -S . -B $(BUILD)-deb -DCMAKE_BUILD_TYPE=Release -DVORNC_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_BUILDFLAGS) CPPFLAGS) $$($(DEB_BUILDFLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_BUILDFLAGS) LDFLAGS)" >/dev/null
	$(CMAKE) --build $(BUILD)-deb -j $(JOBS)
	rm -f $(BUILD)-deb/vornc_*.deb
	cd $(BUILD)-deb && $(CPACK) -G DEB >/dev/null
	@ls $(BUILD)-deb/vornc_*.deb

check-deb: deb
	tests/package/check_deb.sh $(BUILD)-deb

clean:
	rm -rf $(BUILD) $(BUILD)-gcc $(BUILD)-clang-sanitize $(BUILD)-deb $(BUILD)-fuzz $(BUILD)-bench $(BUILD)-wasm

# `make simulate` compiles the example with vornc and runs it with vornsim.
.PHONY: simulate
simulate: build
	@$(BUILD)/bin/vornc $(EXAMPLE) $(BUILD)/$(notdir $(EXAMPLE:.bas=.asm)) >$(BUILD)/vornc.log || { cat $(BUILD)/vornc.log; exit 1; }
	$(BUILD)/bin/vornsim $(BUILD)/$(notdir $(EXAMPLE:.bas=.asm))

# `make web` builds vornc, vorncheck, vornasm and vornsim for wasm32-wasi (cmake/wasm32-wasi.cmake:
# Debian's clang-14, wasi-libc and libc++ for wasm32; one thread, no exceptions), then bundles
# the playground page (web/) with esbuild into one static folder, $(BUILD)/web/. `make serve`
# serves that folder on 127.0.0.1 and prints its address.
.PHONY: web web-tools serve
WEB_BUILD := $(BUILD)-wasm
WEB_OUT := $(BUILD)/web
PORT ?= 8000
web: web-tools
	tests/support/npm_ci.sh "$$(command -v npm)" web $(WEB_BUILD)/npm
	node web/build.mjs $(WEB_BUILD)/npm/node_modules $(WEB_BUILD)/bin $(WEB_OUT)

serve:
	@test -f $(WEB_OUT)/index.html || { echo "no playground in $(WEB_OUT): run make web first"; exit 1; }
	@echo "The playground is at http://127.0.0.1:$(PORT)/ (Ctrl-C ends the server)"
	python3 -m http.server --bind 127.0.0.1 --directory $(WEB_OUT) $(PORT)

# The playground's transfer size, its time to the first findings and the tools' speed in the
# page against the native Release build (bench/web_bench.js).
.PHONY: web-bench
web-bench: web
	$(CMAKE) -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DVORNC_TESTS=OFF -DVORNC_BENCH=ON >/dev/null
	$(CMAKE) --build $(BUILD)-bench -j $(JOBS) --target vornc vornasm vornsim gen_program
	NODE_PATH=$(WEB_BUILD)/npm/node_modules node bench/web_bench.js "$$(command -v chromium)" $(WEB_OUT) \
	  $(BUILD)-bench/bin $(BUILD)-bench/bin/gen_program $(BUILD)-bench/web

web-tools:
	$(CMAKE) -S . -B $(WEB_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DVORNC_THREADS=OFF -DVORNC_TESTS=OFF -DVORNC_STATIC_RUNTIME=OFF >/dev/null
	$(CMAKE) --build $(WEB_BUILD) -j $(JOBS) --target vornc vorncheck vornasm vornsim

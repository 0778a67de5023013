# make run    installs what is missing, builds the programs only and starts Tavio (ARGS= hands it
#             arguments)
# make test   installs what is missing, builds, checks the layers and the format, and runs every
#             test inside a private test session
# make install  builds a release and installs it for this user under ~/.local (the program, the
#               desktop entry that handles tavio: links, the MIME type of the family's references)
# make uninstall  removes what make install wrote, and the start at login
# make bench  builds everything and runs the benchmarks
# make fuzz   builds the libFuzzer targets with clang in their own folder and runs each
#             (FUZZ_RUNS= inputs each, or FUZZ_SECONDS= seconds each when that is set)
BUILD ?= build
INSTALL_BUILD ?= build-install
PREFIX := $(HOME)/.local
FUZZ_BUILD ?= build-fuzz
FUZZ_RUNS ?= 1000000
FUZZ_SECONDS ?=
FUZZERS := http_request mcp_hub inbox sources defaults sessions ntfy_line otp_uri otp_migration \
	calendar links google_chat script_header themes mcp_rules quick_links
JOBS ?= $(shell nproc)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# The compiler cache stays inside the clone, unless one is already chosen; npm's too, so that
# an install leaves nothing in the home that uninstall would not take away.
export CCACHE_DIR ?= $(CURDIR)/.cache/ccache
export npm_config_cache ?= $(CURDIR)/.cache/npm

.PHONY: deps configure build programs run test install uninstall bench fuzz format clean

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIO_BENCH=ON \
		$(if $(CI),-DTAVIO_WERROR=ON) >/dev/null

configure: deps $(BUILD)/build.ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only tavio, the code picker and what they load, not the tests and benchmarks.
programs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target programs

run: programs
	@$(BUILD)/Tavio/tavio $(ARGS)

test: build
	@scripts/check-layers
	@scripts/check-format
	@scripts/test-session ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

install: deps
	@cmake -S . -B $(INSTALL_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
		-DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null
	@cmake --build $(INSTALL_BUILD) -j $(JOBS)
	@scripts/install-home install $(INSTALL_BUILD) "$(PREFIX)"

uninstall:
	@scripts/install-home uninstall $(INSTALL_BUILD) "$(PREFIX)"

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] && "$$b"; done
	@bench/mcp-load.sh $(BUILD)/Tavio/tavio $(BUILD)
	@bench/startup.sh $(BUILD)/Tavio/tavio

fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTAVIO_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) $(foreach f,$(FUZZERS),--target fuzz_$(f))
	@for f in $(FUZZERS); do \
		mkdir -p $(FUZZ_BUILD)/corpus/$$f $(FUZZ_BUILD)/crashes/$$f; \
		echo "fuzz_$$f: $(if $(FUZZ_SECONDS),$(FUZZ_SECONDS) s,$(FUZZ_RUNS) runs)"; \
		$(FUZZ_BUILD)/fuzz/fuzz_$$f $(if $(FUZZ_SECONDS),-max_total_time=$(FUZZ_SECONDS),-runs=$(FUZZ_RUNS)) \
			-max_len=8192 -print_final_stats=1 \
			-artifact_prefix=$(FUZZ_BUILD)/crashes/$$f/ \
			$(FUZZ_BUILD)/corpus/$$f fuzz/seeds/$$f 2>$(FUZZ_BUILD)/fuzz_$$f.log \
			|| { tail -40 $(FUZZ_BUILD)/fuzz_$$f.log; exit 1; }; \
		grep -E '^stat::number_of_executed_units|Done' $(FUZZ_BUILD)/fuzz_$$f.log; \
	done

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) $(FUZZ_BUILD) $(INSTALL_BUILD)

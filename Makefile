# The two set-up commands of the README. Both install what is missing on a
# Debian machine, configure and build; `run` then starts the program and
# `test` runs every test (the ones in a real X server too).
#
# `run` builds the program alone; `test` configures the same build folder
# with the tests and benchmarks on top, so going from one to the other
# recompiles nothing of the program, only what the other one adds.

BUILD    ?= build
ASAN_BUILD ?= build-asan
PREFIX   ?= /usr/local
JOBS     ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DVIRETA_WERROR=ON
endif

# What building and running the program needs: the compiler, CMake, Qt's
# development package (it brings Qt's libraries, its X platform plugin and
# the OpenGL headers its CMake files ask for), the Japanese font the
# captions are set in, and Qt's translation tools that compile translations/.
RUN_PACKAGES = cmake make g++ pkg-config qt6-base-dev fonts-ipafont-gothic qt6-tools-dev qt6-l10n-tools

# What `make deb` adds: the library dependency check of the Debian package
# (dpkg-shlibdeps, which CPack finds the binaries for with `file`).
DEB_PACKAGES = dpkg-dev file

# What the tests add on top: GoogleTest, valgrind (the drawing benchmark
# counts instructions with callgrind), clang and its runtime for the fuzz
# tests, the X server and desktop tools the journeys drive the program with
# (xtrace reads what the program sends the X server),
# and the package's checks.
TEST_PACKAGES = libgtest-dev valgrind python3 clang libclang-rt-14-dev \
                xvfb xauth openbox xdotool wmctrl x11-utils xclip imagemagick xtrace \
                librsvg2-bin desktop-file-utils weston xwayland qt6-wayland libgtk-3-bin \
                libxcb1-dev \
                $(DEB_PACKAGES) lintian appstream \
                $(TEST_A11Y_PACKAGES) $(TEST_WINDOW_MANAGERS)

# The journey through the accessibility bus runs the bus of at-spi2-core in
# a D-Bus session of its own and drives the program from Debian's Python
# with pyatspi; the screen reader's journey runs Orca, whose speech goes to
# speech-dispatcher's dummy module.
TEST_A11Y_PACKAGES = at-spi2-core python3-pyatspi gir1.2-atspi-2.0 dbus orca speech-dispatcher

# The window managers that the journeys run the program under (and the
# session bus two of them need).
TEST_WINDOW_MANAGERS = xfwm4 metacity kwin-x11 mutter icewm fluxbox dbus

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Installs those of the packages given that are not installed yet.
define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update -q -o DPkg::Lock::Timeout=600 && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 $$missing; \
	fi
endef

CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)

.PHONY: all deps test-deps deb-deps configure test-configure build test-build run test bench deb install clean

all: build

deps:
	$(call install_missing,$(RUN_PACKAGES))

test-deps:
	$(call install_missing,$(RUN_PACKAGES) $(TEST_PACKAGES))

deb-deps:
	$(call install_missing,$(RUN_PACKAGES) $(DEB_PACKAGES))

configure: deps
	$(CONFIGURE) -DVIRETA_TESTS=OFF -DVIRETA_BENCH=OFF

test-configure: test-deps
	$(CONFIGURE) -DVIRETA_TESTS=ON -DVIRETA_BENCH=ON

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test-build: test-configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/vireta

# The unit tests once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a folder of their own.
test: test-build
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD) -DVIRETA_SANITIZE=ON -DVIRETA_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure --no-tests=error -j $(JOBS)

bench: test-build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

# The Debian package, from the install rules: BUILD/deb/vireta_<version>-1_<arch>.deb,
# to install with `sudo apt-get install ./BUILD/deb/vireta_*.deb`.
deb: deb-deps configure
	cmake --build $(BUILD) -j $(JOBS) --target package

# Installs the program, its icons, its desktop entry and its AppStream data
# under PREFIX, e.g. `sudo make install` or `make install PREFIX=$HOME/.local`;
# the entry names the program by its full path there.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)

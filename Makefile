# The two set-up commands of the README. Both install what is missing on a
# Debian machine, configure and build; `run` then starts the program and
# `test` runs every test (the ones in a real X server too).

BUILD    ?= build
PREFIX   ?= /usr/local
JOBS     ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DVIRETA_WERROR=ON
endif

# Build tools, the one library, a Japanese font, and the desktop tools that
# the tests in a real X server (and under Wayland, through Xwayland) drive
# the program with.
PACKAGES = cmake make g++ pkg-config qt6-base-dev libgl-dev libgtest-dev libbenchmark-dev \
           fonts-ipafont-gothic python3 clang libclang-rt-14-dev \
           xvfb xauth openbox xdotool wmctrl x11-utils xclip imagemagick \
           librsvg2-bin desktop-file-utils weston xwayland qt6-wayland libgtk-3-bin \
           libxcb1-dev
# The window managers that the journeys run the program under (and the
# session bus two of them need): for the tests only.
TEST_WINDOW_MANAGERS = xfwm4 metacity kwin-x11 mutter icewm fluxbox dbus
PACKAGES += $(TEST_WINDOW_MANAGERS)

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test bench install clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update -q -o DPkg::Lock::Timeout=600 && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/vireta

test: build
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

# Installs the program, its icon and its desktop entry under PREFIX, e.g.
# `sudo make install` or `make install PREFIX=$HOME/.local`; the entry names
# the program by its full path there.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)

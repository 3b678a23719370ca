// How long the program takes from exec until its splash is mapped and until
// the splash's pixels are on the screen, beside a bare Qt 6 window that shows
// the same picture in the same place. Each gets an X server of its own, made
// alike (twin servers, started together), so both see the same machine in
// the same run; the rounds alternate which one starts first. Under openbox
// and on a bare server.
//
// Prints the median of each and the median of the rounds' ratios program /
// bare window. Target: at most 1.10 for both figures, with and without a
// window manager.
//
//   startup_bench [rounds, default 21] [path of the program, default ../vireta]
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The bare window: frameless like the splash, the splash's picture, centred.
int bareWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    const QImage picture(QStringLiteral(VIRETA_SPLASH_PNG));
    // Without its picture the bare window would change no pixel on the
    // screen's black, and its figures would be missing.
    if (picture.isNull()) {
        std::fprintf(stderr, "startup_bench: the splash picture %s cannot be read\n", VIRETA_SPLASH_PNG);
        return 1;
    }
    struct Window : QWidget {
        QImage picture;
        void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, picture); }
    } w;
    w.picture = picture;
    w.setWindowFlags(Qt::FramelessWindowHint);
    w.setFixedSize(picture.size());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    w.move(screen.center() - QPoint(picture.width() / 2, picture.height() / 2));
    w.show();
    return app.exec();
}

pid_t spawn(const std::vector<std::string>& args, const std::string& display, const std::string& home) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        unsetenv("QT_QPA_PLATFORM");
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void end(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

struct Server {
    pid_t xvfb = 0, wm = 0;
    std::string display;
};

Server startServer(bool withWm, const std::string& home) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    Server s;
    s.xvfb = fork();
    if (s.xvfb == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-wr", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    if (n <= 0) {
        std::fprintf(stderr, "Xvfb did not start\n");
        std::exit(1);
    }
    s.display = ":" + std::to_string(std::atoi(buf));
    if (withWm) s.wm = spawn({"openbox"}, s.display, home);
    std::this_thread::sleep_for(std::chrono::milliseconds(withWm ? 1500 : 300));
    return s;
}

// A desktop has a session bus, and both starts connect to it as they show
// their first window (the accessibility bridge): one of our own, as on a
// desktop, when dbus-daemon is there. Without one the bridge's failed
// attempt to start one is part of both starts.
pid_t startSessionBus() {
    int fds[2];
    if (pipe(fds) != 0) return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", ("--print-address=" + fd).c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string address;
    char buf[256];
    ssize_t n;
    while (address.find('\n') == std::string::npos && (n = read(fds[0], buf, sizeof buf)) > 0)
        address.append(buf, size_t(n));
    close(fds[0]);
    if (address.empty()) {
        waitpid(pid, nullptr, 0);
        return 0;
    }
    address.erase(address.find('\n'));
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return pid;
}

struct Times {
    double mapped = -1, pixels = -1;
};

std::uint32_t centrePixel(xcb_connection_t* c, xcb_window_t root, int x, int y) {
    auto* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(x), std::int16_t(y), 1, 1, ~0u), nullptr);
    if (!reply) return 0;
    std::uint32_t v = 0;
    std::memcpy(&v, xcb_get_image_data(reply), std::min<int>(4, xcb_get_image_data_length(reply)));
    std::free(reply);
    return v;
}

// One start: exec to the first window mapped on the root (the window
// manager's frame, or the window itself on a bare server) and to the first
// change of the screen's centre pixel.
Times measure(const Server& server, const std::vector<std::string>& command, const std::string& home) {
    xcb_connection_t* c = xcb_connect(server.display.c_str(), nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    const int cx = screen->width_in_pixels / 2, cy = screen->height_in_pixels / 2;
    const std::uint32_t before = centrePixel(c, screen->root, cx, cy);
    Times t;
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(command, server.display, home);
    auto ms = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    while ((t.mapped < 0 || t.pixels < 0) && ms() < 5000) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY && t.mapped < 0) t.mapped = ms();
            std::free(e);
        }
        if (t.pixels < 0 && centrePixel(c, screen->root, cx, cy) != before) t.pixels = ms();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    end(pid);
    xcb_disconnect(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return t;
}

double median(std::vector<double> v) {
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The first (q = 1) or third (q = 3) quartile, nearest rank.
double quartile(std::vector<double> v, int q) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * size_t(q) / 4)];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0) return bareWindow(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    namespace fs = std::filesystem;
    const fs::path self = fs::canonical("/proc/self/exe");
    const std::string program = argc > 2 ? argv[2] : (self.parent_path().parent_path() / "vireta").string();
    if (!fs::is_regular_file(VIRETA_SPLASH_PNG)) {
        std::fprintf(stderr, "startup_bench: the bare window's picture %s is not there\n", VIRETA_SPLASH_PNG);
        return 1;
    }
    const fs::path home = fs::temp_directory_path() / ("startup_bench." + std::to_string(getpid()));
    fs::create_directories(home / ".config");
    // A copy in a folder of its own: the program keeps its settings.ini
    // beside itself, and every start measured ends as a logout does, with
    // the settings saved; the copy leaves the original's folder alone.
    const fs::path copy = home / "program" / "vireta";
    fs::create_directories(copy.parent_path());
    fs::copy_file(program, copy);
    const pid_t bus = startSessionBus();
    std::printf("exec to splash mapped / to its pixels, median of %d, ms; ratio: median of the rounds' ratios\n",
                rounds);
    std::printf("%s\n", bus ? "with a session bus of its own" : "no session bus (dbus-daemon not found)");
    std::printf("  %-14s %9s %9s %9s %9s %8s %8s\n", "", "program", "", "bare Qt", "", "ratio", "");
    std::printf("  %-14s %9s %9s %9s %9s %8s %8s\n", "", "mapped", "pixels", "mapped", "pixels", "mapped", "pixels");
    bool met = true;
    for (const bool withWm : {true, false}) {
        Server a = startServer(withWm, home.string()), b = startServer(withWm, home.string());
        std::vector<double> pm, pp, bm, bp;
        for (int r = 0; r < rounds; ++r) {
            // Alternate which twin goes first.
            for (int k = 0; k < 2; ++k) {
                if ((k == 0) == (r % 2 == 0)) {
                    const Times t = measure(a, {copy.string()}, home.string());
                    pm.push_back(t.mapped);
                    pp.push_back(t.pixels);
                } else {
                    const Times t = measure(b, {self.string(), "--bare-window"}, home.string());
                    bm.push_back(t.mapped);
                    bp.push_back(t.pixels);
                }
            }
        }
        const double m1 = median(pm), p1 = median(pp), m2 = median(bm), p2 = median(bp);
        // The ratio of each round's pair (the two starts next to each other
        // in time, on twin servers), then their median: a machine whose load
        // drifts during the run moves both starts of a pair alike.
        std::vector<double> rm, rp;
        for (size_t i = 0; i < pm.size() && i < bm.size(); ++i) {
            if (pm[i] > 0 && bm[i] > 0) rm.push_back(pm[i] / bm[i]);
            if (pp[i] > 0 && bp[i] > 0) rp.push_back(pp[i] / bp[i]);
        }
        const double rm1 = median(rm), rp1 = median(rp);
        std::printf("  %-14s %9.1f %9.1f %9.1f %9.1f %8.2f %8.2f   (quartiles %.2f-%.2f, %.2f-%.2f)\n",
                    withWm ? "openbox" : "no window mgr", m1, p1, m2, p2, rm1, rp1, quartile(rm, 1), quartile(rm, 3),
                    quartile(rp, 1), quartile(rp, 3));
        met = met && m1 > 0 && p1 > 0 && rm1 <= 1.10 && rp1 <= 1.10;
        for (Server* s : {&a, &b}) {
            end(s->wm);
            end(s->xvfb);
        }
    }
    end(bus);
    fs::remove_all(home);
    std::printf("target (at most 1.10 times the bare window): %s\n", met ? "met" : "missed");
    return 0;
}

// Real faults for the tests, not injected ones. Those a test cannot undo in
// its own process (a file-size limit, a memory limit, a program that would
// eat all memory) are provoked in a forked child, and the parent then looks
// at what the child left on disk; a full disk is a small tmpfs.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace testsupport {

// What became of a child: its exit code, or the signal that ended it, or
// neither when it was still running at the deadline (it is killed then).
struct ChildEnd {
    int exitCode = -1;
    int signal = 0;
    bool timedOut = false;
};

// Runs body in a forked child, which ends with body's result at once (no
// destructor, no test framework; 125 when body throws). What the child does to the windows
// stays in the child.
inline ChildEnd RunInChild(const std::function<int()>& body, std::chrono::seconds timeout = std::chrono::seconds(60)) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        // Nothing may leave the child but its exit code: an exception let
        // through would have the child run the rest of the tests.
        int code = 125;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) return {};
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return {-1, 0, true};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status)) return {WEXITSTATUS(status), 0, false};
    return {-1, WIFSIGNALED(status) ? WTERMSIG(status) : 0, false};
}

// Lets the calling process map at most extra more bytes than it has now:
// an allocation beyond that fails instead of taking the machine's memory.
inline bool LimitMemoryGrowth(unsigned long long extra) {
    unsigned long long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return false;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    if (!read) return false;
    const rlimit limit{rlim_t(pages * (unsigned long long)sysconf(_SC_PAGESIZE) + extra), RLIM_INFINITY};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// Lets the calling process write files of at most bytes; a write beyond
// that fails with EFBIG instead of ending the process.
inline bool LimitFileSize(unsigned long long bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// A tmpfs of a few KiB mounted on an empty folder for the life of the
// object. Mounting needs root; where it cannot be done, whyNot() says why.
class SmallDisk {
public:
    SmallDisk(const QString& folder, int kib) : folder_(QFile::encodeName(folder)) {
        if (geteuid() != 0) {
            whyNot_ = "mounting a small tmpfs needs root";
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
        if (mount("tmpfs", folder_.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
            whyNot_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) umount2(folder_.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& whyNot() const { return whyNot_; }

    // Writes a file of the given name until the disk is full; true when
    // the disk then is full.
    bool fill(const QString& name) const {
        const QByteArray path = folder_ + '/' + QFile::encodeName(name);
        const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const QByteArray block(4096, 'f');
        int error = 0;
        // Whole pages first, then single bytes into what is left of the last.
        for (const qsizetype size : {block.size(), qsizetype(1)}) {
            for (;;) {
                if (write(fd, block.constData(), size_t(size)) < 0) {
                    error = errno;
                    break;
                }
            }
        }
        close(fd);
        return error == ENOSPC;
    }

private:
    QByteArray folder_;
    bool mounted_ = false;
    std::string whyNot_;
};

}  // namespace testsupport

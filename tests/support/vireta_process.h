// The built program run as a person runs it from a shell: its own process,
// its exit status, what it wrote to standard output and standard error.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not exit by itself in time
    QByteArray out, err;
};

// Runs the program with the arguments, in the folder given, with no display
// in its environment unless one is named. Plain fork and exec, so that it
// also works in a child that has become another user.
inline ProgramRun RunVireta(const QStringList& args, const QString& folder, const QString& display = {},
                            int timeoutSeconds = 60) {
    ProgramRun run;
    QTemporaryDir capture;
    const QByteArray outPath = QFile::encodeName(capture.filePath(QStringLiteral("out")));
    const QByteArray errPath = QFile::encodeName(capture.filePath(QStringLiteral("err")));
    std::vector<std::string> argStrings{VIRETA_BINARY};
    for (const QString& a : args) argStrings.push_back(QFile::encodeName(a).toStdString());
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        const std::string var(*e);
        if (var.rfind("DISPLAY=", 0) == 0 || var.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            var.rfind("QT_QPA_PLATFORM=", 0) == 0)
            continue;
        envStrings.push_back(var);
    }
    if (!display.isEmpty()) envStrings.push_back("DISPLAY=" + display.toStdString());
    std::vector<char*> argv, envp;
    for (auto& s : argStrings) argv.push_back(s.data());
    for (auto& s : envStrings) envp.push_back(s.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const QByteArray cwd = QFile::encodeName(folder);

    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(cwd.constData()) != 0)
            _exit(127);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (child < 0) return run;
    int wstatus = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (waitpid(child, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &wstatus, 0);
            wstatus = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (wstatus != -1 && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
    QFile outFile(QFile::decodeName(outPath)), errFile(QFile::decodeName(errPath));
    if (outFile.open(QIODevice::ReadOnly)) run.out = outFile.readAll();
    if (errFile.open(QIODevice::ReadOnly)) run.err = errFile.readAll();
    return run;
}

}  // namespace testsupport

#include "tests/support/ordinary_user.h"

#include <QFile>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace testsupport {

void RunAsOrdinaryUser(const std::function<void()>& body, const QStringList& ownFolders) {
    if (geteuid() != 0) {
        body();
        return;
    }
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "no user \"nobody\" to run as";
    // The child's report of a failed check goes out through the same stdout:
    // nothing written so far may be written twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) {
        for (const QString& folder : ownFolders)
            if (chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid) != 0) _exit(101);
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(100);
        body();
        std::fflush(nullptr);
        // No destructors, no exit handlers: they belong to the test process.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the check as an ordinary user did not end normally";
    switch (WEXITSTATUS(status)) {
        case 0:
            break;
        case 100:
            ADD_FAILURE() << "could not become \"nobody\"";
            break;
        case 101:
            ADD_FAILURE() << "could not give the folders to \"nobody\"";
            break;
        default:
            ADD_FAILURE() << "a check as an ordinary user failed (its message is above)";
    }
}

}  // namespace testsupport

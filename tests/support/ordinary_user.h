// Permission checks as an ordinary user. Root reads and writes anywhere, and
// CI runs the tests as root, so a check of what a user may not do would show
// nothing there.
#pragma once

#include <QStringList>

#include <functional>

namespace testsupport {

// Runs body as an ordinary user: directly when the test is one already,
// else in a child process that has become "nobody". GoogleTest's checks in
// body count for the test either way. The folders named are made that
// user's own first (as its home would be), so body can make files there
// and set their permissions as their owner.
void RunAsOrdinaryUser(const std::function<void()>& body, const QStringList& ownFolders = {});

}  // namespace testsupport

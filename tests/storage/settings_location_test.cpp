// Where settings.ini goes: beside a portable copy that may write in its
// folder, in the user's configuration folder for an installed copy (even
// run by root) and for one that may not write beside itself.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "app/forms/runtime.h"
#include "app/module1.h"
#include "storage/settings_file.h"
#include "storage/settings_location.h"
#include "storage/textlines.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/temp_dir.h"

namespace {

const QFileDevice::Permissions kReadOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
const QFileDevice::Permissions kOpen =
    kReadOnly | QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

class SettingsLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        forms::testing::resetSeams();
        ResetModule1();
        // Folders an ordinary user may look into: the test may run as root
        // and check as nobody.
        QFile::setPermissions(dir.path(), kReadOnly | QFileDevice::WriteOwner);
        program = dir.mkdir(QStringLiteral("bin"));
        configParent = dir.mkdir(QStringLiteral("home"));
        QFile::setPermissions(configParent, kOpen);
        config = configParent + QStringLiteral("/config/vireta");
        forms::testing::seams().appPath = program;
        forms::testing::seams().configPath = config;
    }
    void TearDown() override {
        QFile::setPermissions(program, kOpen);
        forms::testing::resetSeams();
    }

    testsupport::TempDir dir;
    QString program, configParent, config;
};

TEST_F(SettingsLocationTest, AProgramInAWritableFolderKeepsItsSettingsBesideItself) {
    EXPECT_EQ(SettingsFolder(), program);
    EXPECT_EQ(SettingsPath(), program + QStringLiteral("/settings.ini"));
    EXPECT_FALSE(QFileInfo::exists(config)) << "no configuration folder is made for nothing";
}

TEST_F(SettingsLocationTest, AProgramInAReadOnlyFolderUsesTheUsersConfigurationFolder) {
    ASSERT_TRUE(QFile::setPermissions(program, kReadOnly));
    // A user who cannot write in the program's folder once it is read-only.
    testsupport::RunAsOrdinaryUser([&] {
        EXPECT_FALSE(forms::App::PathWritable());
        EXPECT_EQ(SettingsFolder(), config);
        EXPECT_TRUE(QFileInfo(config).isDir()) << "made, with its parents";
        EXPECT_EQ(SettingsPath(), config + QStringLiteral("/settings.ini"));
        EXPECT_NO_THROW(WriteTextFile(SettingsPath(), QStringLiteral("[vireta settings file]")));
    });
    EXPECT_TRUE(QFileInfo::exists(config + QStringLiteral("/settings.ini")));
    EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral("/settings.ini")));
}

TEST_F(SettingsLocationTest, AnInstalledCopyUsesTheUsersConfigurationFolderEvenWhereItMayWrite) {
    // Root may write in /usr/bin, and a settings.ini there would belong to no
    // package; a writable folder under /opt is no portable copy either.
    const QString opt = QStringLiteral("/opt");
    for (const QString& folder : {QStringLiteral("/usr/bin"), opt}) {
        SCOPED_TRACE(folder.toStdString());
        forms::testing::seams().appPath = folder;
        EXPECT_EQ(SettingsFolder(), config);
    }
}

TEST(InstalledFolderTest, TheSystemsFoldersAndTheInstallPrefixAreInstalledOthersPortable) {
    testsupport::TempDir dir;
    const QString bindir = dir.mkdir(QStringLiteral("prefix/bin"));
    const QString portable = dir.mkdir(QStringLiteral("portable"));
    ASSERT_TRUE(QFile::link(bindir, dir.path() + QStringLiteral("/to-bindir")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin"), dir.path() + QStringLiteral("/to-usr-bin")));
    ASSERT_TRUE(QFile::link(portable, dir.path() + QStringLiteral("/to-portable")));
    const struct {
        QString folder;
        bool installed;
    } cases[] = {
        {QStringLiteral("/usr/bin"), true},
        {QStringLiteral("/usr/local/bin"), true},
        {QStringLiteral("/usr"), true},
        {QStringLiteral("/bin"), true},
        {QStringLiteral("/opt/vireta/bin"), true},
        {QStringLiteral("/usr/bin/"), true},
        {bindir, true},
        {bindir + QStringLiteral("/"), true},
        {dir.path() + QStringLiteral("/to-bindir"), true},
        {dir.path() + QStringLiteral("/to-usr-bin"), true},
        {portable, false},
        {dir.path() + QStringLiteral("/to-portable"), false},
        {dir.path() + QStringLiteral("/prefix"), false},
        {bindir + QStringLiteral("/sub"), false},
        // A name that merely begins like a system folder is none.
        {QStringLiteral("/usrlocal/bin"), false},
        {QStringLiteral("/optional"), false},
        {QStringLiteral("/binaries"), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(IsInstalledFolder(c.folder, bindir), c.installed);
    }
    EXPECT_FALSE(IsInstalledFolder(portable, QString())) << "no install prefix known";
}

TEST_F(SettingsLocationTest, TheConfigurationFolderIsTheDesktopsOneForThePrograms) {
    // Without the test's folder, the program asks the platform, which
    // follows the desktop's XDG_CONFIG_HOME.
    forms::testing::seams().configPath.reset();
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configParent));
    const QString path = forms::App::ConfigPath();
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
    EXPECT_TRUE(path.startsWith(configParent + QLatin1Char('/'))) << path.toStdString();
    EXPECT_TRUE(QFileInfo(path).isDir());
}

}  // namespace

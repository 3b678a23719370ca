// Where settings.ini goes: beside a program that may write in its folder,
// in the user's configuration folder for one installed in a system folder.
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

// How the program starts: its command line, a screen name given on it, and where the settings
// file goes.
#include "app/AppController.h"
#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/RoomLauncher.h"
#include "app/SettingsFolder.h"
#include "chat/ChatScanner.h"
#include "chatroom/ChatRoom.h"
#include "platform/ProductNames.h"
#include "session/Session.h"
#include "support/TestChatRoom.h"
#include "support/TestEnv.h"
#include "support/TestPlatform.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

Q_DECLARE_METATYPE(CommandLine::Action)

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void streamOptions_data();
    void streamOptions();
    void screenNameGivenAtStartIsObeyedAtOnce();
    void roomUserIsTheRoomsOwnName();
    void settingsFolder();
};

void TestStartup::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("screenName");
    using A = CommandLine::Action;
    QTest::newRow("nothing") << QStringList{} << A::Run << "";
    QTest::newRow("name folded") << QStringList{"--screen-name", " Bob Smith "} << A::Run
                                 << "bobsmith";
    QTest::newRow("name with =") << QStringList{"--screen-name=BOB"} << A::Run << "bob";
    QTest::newRow("name of spaces") << QStringList{"--screen-name", "  "} << A::Error << "";
    QTest::newRow("name missing") << QStringList{"--screen-name"} << A::Error << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << A::Error << "";
    QTest::newRow("argument") << QStringList{"song.mp3"} << A::Error << "";
    QTest::newRow("help") << QStringList{"-h"} << A::Help << "";
    QTest::newRow("help wins") << QStringList{"--version", "--help"} << A::Help << "";
    QTest::newRow("version") << QStringList{"--version"} << A::Version << "";
    QTest::newRow("library folder") << QStringList{"--library", "."} << A::Run << "";
    QTest::newRow("all formats") << QStringList{"--all-formats"} << A::Run << "";
    QTest::newRow("library not a folder") << QStringList{"--library", "gone/"} << A::Error << "";
    QTest::newRow("Qt's own options")
        << QStringList{"-platform", "offscreen", "-reverse"} << A::Run << "";
}

void TestStartup::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, screenName);
    const CommandLine options(QStringList{"zandoramp"} + arguments);
    QCOMPARE(options.action(), action);
    QCOMPARE(options.error().isEmpty(), action != CommandLine::Action::Error);
    QCOMPARE(options.screenName(), screenName);
    QCOMPARE(options.allFormats(), arguments.contains("--all-formats"));
}

void TestStartup::streamOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    // The stream as its settings read back: our own server, the Icecast mount, the bit rate and
    // the listeners (all of them / from one address); "error" for a mistake on the command line.
    QTest::addColumn<QString>("stream");
    const QString password = QStringLiteral(ZAMP_SOURCE_DIR "/LICENSE");
    QTest::newRow("port only") << QStringList{"--stream", "8001"} << "127.0.0.1:8001  128 32/8";
    QTest::newRow("every address")
        << QStringList{"--stream", "0.0.0.0:8000"} << "0.0.0.0:8000  128 32/8";
    QTest::newRow("IPv6") << QStringList{"--stream=[::]:8000", "--stream-listeners", "5"}
                          << "[::]:8000  128 5/2";
    QTest::newRow("IPv6 without brackets") << QStringList{"--stream", "::1:8000"} << "error";
    QTest::newRow("port out of range") << QStringList{"--stream", "65536"} << "error";
    QTest::newRow("localhost") << QStringList{"--stream", "localhost:8000"}
                               << "127.0.0.1:8000  128 32/8";
    QTest::newRow("a host name") << QStringList{"--stream", "example.org:8000"} << "error";
    QTest::newRow("icecast")
        << QStringList{"--stream-to", "icecast://example.org/live", "--stream-password-file",
                       password,      "--stream-bitrate",           "192"}
        << " icecast://source@example.org:8000/live 192 32/8";
    QTest::newRow("icecast user and port")
        << QStringList{"--stream-to",
                       "icecast://dj@[::1]:9000/a/b.mp3",
                       "--stream-password-file",
                       password,
                       "--stream",
                       "9001"}
        << "127.0.0.1:9001 icecast://dj@[::1]:9000/a/b.mp3 128 32/8";
    QTest::newRow("icecast without a password file")
        << QStringList{"--stream-to", "icecast://example.org/live"} << "error";
    QTest::newRow("password in the address")
        << QStringList{"--stream-to", "icecast://source:secret@example.org/live",
                       "--stream-password-file", password}
        << "error";
    QTest::newRow("no mount") << QStringList{"--stream-to", "icecast://example.org/",
                                             "--stream-password-file", password}
                              << "error";
    QTest::newRow("not an MP3 bit rate")
        << QStringList{"--stream", "8000", "--stream-bitrate", "100"} << "error";
    QTest::newRow("companion alone") << QStringList{"--stream-bitrate", "128"} << "error";
    QTest::newRow("a room behind one router")
        << QStringList{"--stream", "8000", "--stream-listeners-per-address", "40"}
        << "127.0.0.1:8000  128 32/32";
    QTest::newRow("none per address")
        << QStringList{"--stream", "8000", "--stream-listeners-per-address", "0"} << "error";
    QTest::newRow("per address without our own server")
        << QStringList{"--stream-to", "icecast://example.org/live",     "--stream-password-file",
                       password,      "--stream-listeners-per-address", "2"}
        << "error";
    QTest::newRow("not a url") << QStringList{"--stream", "8000", "--stream-url", "radio"}
                               << "error";
}

void TestStartup::streamOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, stream);
    const CommandLine options(QStringList{"zandoramp"} + arguments);
    if (stream == QLatin1String("error")) {
        QCOMPARE(options.action(), CommandLine::Action::Error);
        QVERIFY(!options.error().isEmpty());
        return;
    }
    QCOMPARE(options.action(), CommandLine::Action::Run);
    QVERIFY(options.stream());
    const StreamSettings &settings = *options.stream();
    QCOMPARE(QStringLiteral("%1 %2 %3 %4")
                 .arg(settings.listenText(), settings.icecastText())
                 .arg(settings.bitrate)
                 .arg(QStringLiteral("%1/%2")
                          .arg(settings.maxListeners)
                          .arg(settings.listenersPerAddress())),
             stream);
    // As the settings file keeps them, they read back the same.
    StreamSettings back;
    if (settings.serves())
        QCOMPARE(back.setListen(settings.listenText()), QString());
    if (settings.pushes())
        QCOMPARE(back.setIcecast(settings.icecastText()), QString());
    QCOMPARE(back.listenText(), settings.listenText());
    QCOMPARE(back.icecastText(), settings.icecastText());
}

void TestStartup::screenNameGivenAtStartIsObeyedAtOnce() {
    TestPlatform platform;
    platform.chat.ownName = "Tester";
    AppController controller(platform.platform());
    controller.setScreenName("tester");
    controller.setLibraryFolder(testenv::mediaDir());
    controller.start();
    MainWindow *first = controller.mainWindow();
    QCOMPARE(first->GetSetting("xdir"), testenv::mediaDir());
    // The greeting is the first line the scan reads; it must not close the name again.
    QVERIFY(platform.chat.html.contains(product::loadAnnouncement()));
    first->session().scanner().tick();
    platform.chat.say("Tester", "ar", "12:00:01");
    first->session().scanner().tick();
    QVERIFY(first->findChild<QCheckBox *>("chkRandom")->isChecked());

    // The name holds for the whole run, so a restart by Clear Settings keeps it.
    platform.dialogs.okCancelAnswer = true;
    QPointer<MainWindow> old = first;
    first->Label6_Click();
    QTRY_VERIFY(old.isNull());
    QCOMPARE(controller.mainWindow()->findChild<QLabel *>("labSN")->text(), "tester");
    QSignalSpy finished(&controller, &AppController::finished);
    controller.mainWindow()->close();
    QTRY_COMPARE(finished.size(), 1);
}

void TestStartup::roomUserIsTheRoomsOwnName() {
    // The player started beside the room, now or earlier, obeys the room's own user.
    TestChatRoom room;
    room.setUserName("Dj Me");
    QCOMPARE(RoomLauncher::roomUserName(room.socketPath()), "Dj Me");
    // No answer (no room, or an older one that refuses the question): the name a new room takes,
    // the login name of the password database, even where the environment claims another.
    const passwd *me = ::getpwuid(::getuid());
    QVERIFY(me);
    const QString expected = QString::fromLocal8Bit(me->pw_name);
    const bool hadUser = qEnvironmentVariableIsSet("USER");
    const QByteArray user = qgetenv("USER");
    qputenv("USER", "not-" + expected.toLocal8Bit());
    const QString roomUser = ChatRoom::loginName();
    const QString playerUser = RoomLauncher::roomUserName(room.socketPath() + ".gone");
    hadUser ? qputenv("USER", user) : qunsetenv("USER");
    QCOMPARE(roomUser, expected);
    QCOMPARE(playerUser, expected);
}

void TestStartup::settingsFolder() {
    QTemporaryDir portable;
    QCOMPARE(SettingsFolder::forProgram(portable.path()), portable.path());
    // Even root, who could write there, keeps its settings out of the packaged files.
    QCOMPARE(SettingsFolder::forProgram("/usr/bin"), SettingsFolder::userFolder());
    QCOMPARE(SettingsFolder::forProgram(portable.filePath("gone")), SettingsFolder::userFolder());
    QVERIFY(QDir(portable.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                .isEmpty());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

/*
 * Checks the installer's text rules without opening a form: the folder it offers, how a
 * Windows-style folder becomes a local one, how a browsed folder is completed, and which hotkeys
 * are valid. The rules take strings and the results are compared as strings or as a bool. Each
 * _data function fills the table for the test of the same name, and one further test chains two
 * rules to fix the default on Linux.
 */
#include "setup/InstallRules.h"

#include <QtTest>

using namespace kv::installer;

class TestInstallRules : public QObject {
    Q_OBJECT
private slots:
    // Three outcomes are expected. A desktop in a profile under C:\Documents and Settings gives a
    // Kvane folder beside it, one under the Windows folder gives Program Files, and anything else
    // gives C:\Kvane\.
    void defaultFolder_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("folder");
        QTest::newRow("profile desktop") << R"(C:\Documents and Settings\Ann\Desktop)"
                                         << R"(C:\Documents and Settings\Ann\Kvane\)";
        // Case is ignored when matching, but the part taken over from the input keeps its own
        // case.
        QTest::newRow("profile desktop, other case") << R"(c:\DOCUMENTS AND SETTINGS\ann\DESKTOP)"
                                                     << R"(c:\DOCUMENTS AND SETTINGS\ann\Kvane\)";
        // The last part must be Desktop; under another name the profile is not recognised and the
        // fallback applies.
        QTest::newRow("profile, desktop named otherwise")
            << R"(C:\Documents and Settings\Ann\Schreibtisch)"
            << R"(C:\Kvane\)";
        QTest::newRow("Windows 9x desktop") << R"(C:\WINDOWS\DESKTOP)"
                                            << R"(C:\Program Files\Kvane\)";
        // The result is fixed text and not built from the input: a lower-case c: still gives C:.
        QTest::newRow("Windows 9x desktop, lower case") << R"(c:\windows\desktop)"
                                                        << R"(C:\Program Files\Kvane\)";
        // Ends in Desktop within a user's profile too, yet the place under WINNT decides, so the
        // profile is not used.
        QTest::newRow("NT profile") << R"(C:\WINNT\Profiles\Ann\Desktop)"
                                    << R"(C:\Program Files\Kvane\)";
        QTest::newRow("other drive") << R"(D:\Documents and Settings\Ann\Desktop)"
                                     << R"(C:\Kvane\)";
        QTest::newRow("Linux desktop") << "/home/ann/Desktop"
                                       << R"(C:\Kvane\)";
        QTest::newRow("no desktop") << ""
                                    << R"(C:\Kvane\)";
    }
    void defaultFolder()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, folder);
        QCOMPARE(QString::fromStdString(DefaultInstallFolder(desktop.toStdString())), folder);
    }

    void localFolder_data()
    {
        QTest::addColumn<QString>("windowsForm");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("local");
        QTest::newRow("default") << R"(C:\Kvane\)"
                                 << "/home/ann"
                                 << "/home/ann/Kvane/";
        // A slash at the end of the home folder must not be doubled.
        QTest::newRow("home with slash") << R"(C:\Kvane\)"
                                         << "/home/ann/"
                                         << "/home/ann/Kvane/";
        QTest::newRow("lower-case drive") << R"(c:\Kvane\)"
                                          << "/root"
                                          << "/root/Kvane/";
        QTest::newRow("deeper") << R"(C:\Program Files\Kvane\)"
                                << "/home/ann"
                                << "/home/ann/Program Files/Kvane/";
        // Without a drive the folder is taken as it stands and the home folder plays no part.
        QTest::newRow("already local") << "/opt/Kvane/"
                                       << "/home/ann"
                                       << "/opt/Kvane/";
    }
    void localFolder()
    {
        QFETCH(QString, windowsForm);
        QFETCH(QString, home);
        QFETCH(QString, local);
        QCOMPARE(QString::fromStdString(LocalFolder(windowsForm.toStdString(), home.toStdString())),
                 local);
    }

    // The two rules in a row: the Linux desktop matches no Windows pattern and gives C:\Kvane\,
    // which then becomes Kvane in the home folder. SetupFixture::installFolder relies on this
    // result.
    void linuxDefaultIsKvaneInHome()
    {
        QCOMPARE(LocalFolder(DefaultInstallFolder("/home/ann/Desktop"), "/home/ann"),
                 std::string("/home/ann/Kvane/"));
    }

    // Kvane is added unless the choice already ends in it, and the result ends in exactly one
    // separator.
    void folderFromChoice_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<char>("separator");
        QTest::addColumn<QString>("folder");
        QTest::newRow("drive root") << R"(D:\)" << '\\' << R"(D:\Kvane\)";
        QTest::newRow("a folder") << R"(C:\Tools)" << '\\' << R"(C:\Tools\Kvane\)";
        QTest::newRow("named Kvane") << R"(C:\Tools\Kvane)" << '\\' << R"(C:\Tools\Kvane\)";
        QTest::newRow("named Kvane, final separator")
            << R"(C:\Tools\Kvane\)" << '\\' << R"(C:\Tools\Kvane\)";
        // Unlike the match in DefaultInstallFolder, this one respects case, so kvane is an
        // ordinary folder and gets a Kvane inside it.
        QTest::newRow("named kvane: case counts")
            << R"(C:\Tools\kvane)" << '\\' << R"(C:\Tools\kvane\Kvane\)";
        QTest::newRow("root") << "/" << '/' << "/Kvane/";
        QTest::newRow("home") << "/home/ann" << '/' << "/home/ann/Kvane/";
        QTest::newRow("home Kvane") << "/home/ann/Kvane" << '/' << "/home/ann/Kvane/";
        // An empty choice stays empty; adding to it would give a folder nobody picked.
        QTest::newRow("nothing chosen") << "" << '/' << "";
    }
    void folderFromChoice()
    {
        QFETCH(QString, chosen);
        QFETCH(char, separator);
        QFETCH(QString, folder);
        QCOMPARE(QString::fromStdString(FolderFromChoice(chosen.toStdString(), separator)), folder);
    }

    void withoutFinalSeparator_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("just");
        QTest::newRow("folder") << "/home/ann/Kvane/"
                                << "/home/ann/Kvane";
        QTest::newRow("no separator") << "/home/ann/Kvane"
                                      << "/home/ann/Kvane";
        // Removing the only character would leave an empty path, so the root is the exception.
        QTest::newRow("root stays") << "/"
                                    << "/";
    }
    void withoutFinalSeparator()
    {
        QFETCH(QString, folder);
        QFETCH(QString, just);
        QCOMPARE(QString::fromStdString(WithoutFinalSeparator(folder.toStdString(), '/')), just);
    }

    // Valid means exactly one byte from A to Z. The rows for @ and [ are the direct neighbours of
    // that range in ASCII, 0x40 and 0x5B.
    void hotkey_data()
    {
        // Bytes and not QString, because a lone 0xC4 is not valid UTF-8 and would be changed on
        // the way through QString.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("P") << QByteArray("P") << true;
        QTest::newRow("A") << QByteArray("A") << true;
        QTest::newRow("Z") << QByteArray("Z") << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("two letters") << QByteArray("PQ") << false;
        QTest::newRow("lower case") << QByteArray("p") << false;
        QTest::newRow("before A") << QByteArray("@") << false;
        QTest::newRow("after Z") << QByteArray("[") << false;
        QTest::newRow("digit") << QByteArray("1") << false;
        // One letter to the reader but two bytes, so it fails by length.
        QTest::newRow("accented, UTF-8") << QByteArray("\xc3\x84") << false;
        // One byte long, so only the range check can refuse it. The value is negative where char
        // is signed and above Z where it is not, and both must fail.
        QTest::newRow("accented, one byte") << QByteArray("\xc4") << false;
    }
    void hotkey()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QCOMPARE(IsValidHotkey(text.toStdString()), valid);
    }
};

// The rules need no application object, so none is made.
QTEST_APPLESS_MAIN(TestInstallRules)
#include "tst_install_rules.moc"

/*
 * Checks how a stored entry line is taken apart for sending and how the two user messages are
 * worded. Each row supplies the hidden part of a line; the test puts the description and its
 * padding in front, calls loadForSend() once and compares fields, filled-in commands, target and
 * item texts. The commands and the items are checked separately because unfilled variables stay in
 * the first and are left out of the second.
 */
#include "send/SendQueue.h"
#include "support/TestText.h"

#include <QtTest>

using namespace kv;
using kv::test::cp;

namespace
{

std::string bytes(const QString &utf8)
{
    return cp(utf8.toUtf8().constData());
}

// Only the text of each item is compared, with its braces still on. The kinds and keystrokes are
// covered by the script language tests.
QStringList texts(const std::vector<script::Item> &items)
{
    QStringList list;
    for (const auto &item : items)
        list << QString::fromStdString(cp1252::toUtf8(item.text));
    return list;
}

} // namespace

class TestSendQueue : public QObject
{
    Q_OBJECT
private slots:
    // An entry line as it stands in the list, and what Send loads from it.
    void loadForSend_data()
    {
        QTest::addColumn<QString>("hidden"); // the line after the description and its pad
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("commands");
        QTest::addColumn<QString>("target"); // "kind path", empty when the line has none
        QTest::addColumn<QStringList>("items");
        // The hidden part is user ID, password and script, each after a ¥ sign.
        QTest::newRow("default script, both fields")
            << "¥me¥pw¥{@USER@}  {TAB}  {@PASSWORD@}"
            << "me"
            << "pw"
            << "{me}  {TAB}  {pw}"
            << "" << QStringList { "{me}", "{TAB}", "{pw}" };
        // ¤¤ stands for an empty field. The unfilled {@USER@} remains in the commands, but the
        // items begin with {TAB}.
        QTest::newRow("empty user ID: only tab and password")
            << "¥¤¤¥pw¥{@USER@}  {TAB}  {@PASSWORD@}"
            << ""
            << "pw"
            << "{@USER@}  {TAB}  {pw}"
            << "" << QStringList { "{TAB}", "{pw}" };
        // Both password variables stay in the commands. Of the items, only the upper-case one is
        // dropped; the lower-case one is kept and will be typed.
        QTest::newRow("empty password, lower-case variable kept as text")
            << "¥me¥¤¤¥{@user@}  {@password@}  {@PASSWORD@}"
            << "me"
            << ""
            << "{me}  {@password@}  {@PASSWORD@}"
            << "" << QStringList { "{me}", "{@password@}" };
        QTest::newRow("program target")
            << "¥u¥p¥{@PROGRAM@}  {@MSG_BOX@}  {@USER@}ÇÇ/usr/bin/xtermÇ-P"
            << "u"
            << "p"
            << "{@PROGRAM@}  {@MSG_BOX@}  {u}"
            << "P /usr/bin/xterm" << QStringList { "{@PROGRAM@}", "{@MSG_BOX@}", "{u}" };
        // The address contains ÇÇ itself. The target starts at the first ÇÇ after the script, so
        // "ÇÇ1" remains part of the path, and the closing Ç-W gives the kind.
        QTest::newRow("web target")
            << "¥u¥p¥{@PROGRAM@}  {PAUSE}ÇÇhttps://a.example/x?q=ÇÇ1Ç-W"
            << "u"
            << "p"
            << "{@PROGRAM@}  {PAUSE}"
            << "W https://a.example/x?q=ÇÇ1" << QStringList { "{@PROGRAM@}", "{PAUSE}" };
        // Ç-P doesn't end the line here and no ÇÇ comes before it, so nothing is cut from the
        // script.
        QTest::newRow("marker without a target: all of it is script")
            << "¥u¥p¥{Ç-P}"
            << "u"
            << "p"
            << "{Ç-P}"
            << "" << QStringList { "{Ç-P}" };
        // The password is not filled in inside the user ID, otherwise the result would be "{apw}".
        QTest::newRow("a user ID holding the password variable is put in as it is")
            << "¥a@password@¥pw¥{@USER@}"
            << "a@password@"
            << "pw"
            << "{a@password@}"
            << "" << QStringList { "{a@password@}" };
        QTest::newRow("empty script") << "¥u¥¤¤¥"
                                      << "u"
                                      << ""
                                      << ""
                                      << "" << QStringList { "" };
    }
    void loadForSend()
    {
        QFETCH(QString, hidden);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, commands);
        QFETCH(QString, target);
        QFETCH(QStringList, items);

        // The description must come back as "Bank account", without the leading bullet and without
        // the 65 spaces of padding that follow it.
        const std::string line = bytes("• Bank account") + std::string(65, ' ') + bytes(hidden);
        const send::LoadedEntry loaded = send::loadForSend(line);
        QCOMPARE(loaded.description, std::string("Bank account"));
        QCOMPARE(loaded.userId, bytes(user));
        QCOMPARE(loaded.password, bytes(password));
        QCOMPARE(loaded.commands, bytes(commands));
        QCOMPARE(loaded.hasTarget, !target.isEmpty());
        // Kind and path are compared only when there is a target, joined by a space in the same
        // way as the row writes them.
        if (loaded.hasTarget)
            QCOMPARE(loaded.targetKind + ' ' + loaded.targetPath, bytes(target));
        QCOMPARE(texts(loaded.items), items);
    }

    void messages()
    {
        // An empty path still takes up its line, so three line breaks follow each other here.
        QCOMPARE(send::programMissingMessage(""),
            std::string("Program doesn't exist at\n\n\nNo other keystrokes will be sent."));
        QCOMPARE(send::programMissingMessage("/opt/a b"),
            std::string("Program doesn't exist at\n/opt/a b\n\nNo other keystrokes will "
                        "be sent."));
        QCOMPARE(send::waitingMessage("P"),
            std::string("Waiting for program to load.\n\nPress OK when you are ready to "
                        "continue\nsending keystrokes from Keyvane.."));
        QCOMPARE(send::waitingMessage("W"),
            std::string("Waiting for web page to load.\n\nPress OK when you are ready to "
                        "continue\nsending keystrokes from Keyvane.."));
    }
};

QTEST_APPLESS_MAIN(TestSendQueue)
#include "tst_send_queue.moc"

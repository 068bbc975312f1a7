// The printers behind the module loaded at the first print: a module that cannot be loaded is
// told to the user with its path and the reason, and printing stops there; the real module
// answers for the system's printers.
#include "core/platform/qt/LazyPrinters.h"
#include "support/ScriptedDesktop.h"

#include <QFile>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace kv;
using kv::test::ScriptedDesktop;

class TestPrintModule : public QObject {
    Q_OBJECT
private slots:
    void moduleThatCannotBeLoaded_data()
    {
        QTest::addColumn<QByteArray>("contents"); // empty: no file at all
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("reason"); // part of the loader's reason
        QFile real(QStringLiteral(KV_PRINT_MODULE_PATH));
        QVERIFY(real.open(QIODevice::ReadOnly));
        const QByteArray module = real.readAll();
        QTest::newRow("missing") << QByteArray() << 0700 << "No such file";
        QTest::newRow("not a library") << QByteArray("text, not a library\n") << 0700 << "damaged";
        QTest::newRow("cut short") << module.left(module.size() / 2) << 0700 << "damaged";
        QTest::newRow("in a folder others can write")
            << module << 0777 << "other users can change its folder";
    }
    void moduleThatCannotBeLoaded()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, folderMode);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        ScriptedDesktop desk(dir.path().toStdString());
        const QString path = dir.filePath(QStringLiteral("libkvprint.so"));
        if (!contents.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), mode_t(folderMode)), 0);
        LazyPrinters printers(desk.platform().folder(), desk.platform().dialogs());

        QVERIFY(printers.current().deviceName.isEmpty());
        QVERIFY(printers.installed().isEmpty());
        QVERIFY(!printers.makeCurrent(QStringLiteral("Office")));
        QVERIFY(!printers.showPrintDialog({}).accepted);
        const auto boxes = desk.messageBoxes();
        QCOMPARE(boxes.size(), 1u);
        QCOMPARE(boxes[0].icon, MsgIcon::Critical);
        QVERIFY2(boxes[0].text.contains(path), qPrintable(boxes[0].text));
        QVERIFY2(boxes[0].text.contains(QStringLiteral("cannot be loaded")),
                 qPrintable(boxes[0].text));
        QVERIFY2(boxes[0].text.contains(reason), qPrintable(boxes[0].text));

        PrintError error;
        QVERIFY(!printers.openDocument({}, &error));
        QCOMPARE(error.number, 482);
        QVERIFY(!error.description.empty());
    }

    void realModuleAnswersForTheSystemsPrinters()
    {
        // The program folder the module was built into.
        ScriptedDesktop desk(std::filesystem::path(KV_PRINT_MODULE_PATH).parent_path());
        LazyPrinters printers(desk.platform().folder(), desk.platform().dialogs());

        QCOMPARE(printers.installed(), QPrinterInfo::availablePrinterNames());
        QCOMPARE(printers.current().deviceName.isEmpty(),
                 QPrinterInfo::availablePrinterNames().isEmpty());
        PrintError error;
        // An open document that ends unprinted is aborted: nothing reaches a printer.
        if (!printers.openDocument({}, &error))
            QVERIFY2(error.description.find("module") == std::string::npos,
                     error.description.c_str());
        QVERIFY(desk.messageBoxes().empty());
    }
};

QTEST_MAIN(TestPrintModule)
#include "tst_print_module.moc"

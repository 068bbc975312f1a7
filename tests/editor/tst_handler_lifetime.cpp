// The editing handlers filter the events of the main window's controls and reach the window's
// other members from their filters. Closing the program destroys the window; its controls
// still receive events while they are torn down (focus, hide, child removal), so a filter that
// outlived them would read freed controls. The handlers must be gone first.

#include "EditFormsFixture.h"
#include "editor/EntryFormHandlers.h"
#include "editor/ListHandlers.h"
#include "editor/ScriptEditorHandlers.h"

#include <QLabel>

using namespace kv;
using namespace kv::test;

using ControlOf = std::function<QWidget *(Password_frm &)>;
Q_DECLARE_METATYPE(ControlOf)

class TestHandlerLifetime : public QObject
{
    Q_OBJECT
private slots:
    void handlersGoBeforeTheControlsTheyWatch_data();
    void handlersGoBeforeTheControlsTheyWatch();
};

void TestHandlerLifetime::handlersGoBeforeTheControlsTheyWatch_data()
{
    QTest::addColumn<ControlOf>("control");
    QTest::addColumn<bool>("scriptView");
    const auto row = [](const char *name, ControlOf control, bool scriptView) {
        QTest::newRow(name) << control << scriptView;
    };
    row("lstChoices", [](Password_frm &w) { return w.lstChoices; }, true);
    row("lstChoices viewport", [](Password_frm &w) { return w.lstChoices->viewport(); }, true);
    row("txtCommands", [](Password_frm &w) { return w.txtCommands; }, true);
    row("lstDesc", [](Password_frm &w) { return w.lstDesc; }, false);
    row("lstDesc viewport", [](Password_frm &w) { return w.lstDesc->viewport(); }, false);
    row("txtDescription", [](Password_frm &w) { return w.txtDescription; }, false);
    row("txtUserID", [](Password_frm &w) { return w.txtUserID; }, false);
    row("txtPass", [](Password_frm &w) { return w.txtPass; }, false);
    row("lblRandom", [](Password_frm &w) { return w.lblRandom; }, false);
}

void TestHandlerLifetime::handlersGoBeforeTheControlsTheyWatch()
{
    QFETCH(ControlOf, control);
    QFETCH(bool, scriptView);
    SetupWindow s({ entry("One", "u", "p"), entry("Two", "u", "p") });
    if (scriptView)
        s.w.cmdAdvanced->click();
    QWidget *watched = control(s.w);
    // The control (or the box round a viewport) holds the focus, so it gets focus and hide
    // events while the window goes.
    for (QWidget *w = watched; w && w != &s.w; w = w->parentWidget())
        if (w->focusPolicy() != Qt::NoFocus) {
            w->setFocus();
            break;
        }
    s.w.selectEntry(0);

    EditorHandlers *handlers = EditorHandlers::of(s.w);
    QVERIFY(handlers);
    const QList<QPointer<QObject>> filters { handlers, &handlers->entryForm(), &handlers->list(),
        &handlers->scriptEditor() };
    QStringList aliveAtTeardown;
    connect(watched, &QObject::destroyed, this, [&] {
        for (const QPointer<QObject> &filter : filters)
            if (filter)
                aliveAtTeardown << filter->objectName();
    });
    delete s.f.main.data();
    QCOMPARE(aliveAtTeardown, QStringList());
}

QTEST_MAIN(TestHandlerLifetime)
#include "tst_handler_lifetime.moc"

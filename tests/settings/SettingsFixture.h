#pragma once

#include "core/Globals.h"
#include "core/HelpTexts.h"
#include "core/Password_frm.h"
#include "settings/Defaults_frm.h"
#include "support/ScriptedDesktop.h"

#include <QApplication>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <string>

namespace kv::test
{

// The main window in setup mode with the given state, and the settings window opened from it.
struct SettingsFixture {
    QTemporaryDir dir;
    ScriptedDesktop desk { dir.path().toStdString() };
    QPointer<Password_frm> main { new Password_frm };

    ~SettingsFixture()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != main.data() && qobject_cast<Form *>(w))
                delete w;
        delete main.data();
    }

    Holders &holders() { return main->holders(); }

    // The main window in setup mode with these settings applied, the settings window not yet
    // open.
    void prepare(const std::string &defaults, const std::string &admin = "secret1")
    {
        holders().txtDefaults = defaults;
        holders().txtAdmin = admin;
        holders().txtQuestion = "Old question?";
        main->applyDefaults();
        main->ShowSetup();
        main->show();
    }

    Defaults_frm *open(const std::string &defaults, const std::string &admin = "secret1")
    {
        prepare(defaults, admin);
        main->cmdDefaults->click();
        return settings();
    }

    static Defaults_frm *settings()
    {
        return qobject_cast<Defaults_frm *>(FindForm(QStringLiteral("Defaults_frm")));
    }
};

} // namespace kv::test

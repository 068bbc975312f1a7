/*
 * Gives each installer test a throwaway user: it builds the folders and payload, points the
 * process's HOME and XDG variables at them and then puts up the scripted desktop. Tests open the
 * form with openSetup and afterwards compare what was installed through the path getters, which
 * spell out where things are expected. Teardown runs the other way, with windows first, then the
 * desktop, then the folders. The variables stay set for the whole process, so two fixtures must
 * not be alive at once.
 */
#pragma once

#include "setup/Setup1_frm.h"
#include "support/ScriptedDesktop.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/stat.h>

namespace kv::test {

// A fresh user for each test: home, data, config and runtime folders in a temporary folder,
// a setup folder holding the payload (the real shortcut library, small stand-ins for the
// programs, which are only copied), and the scripted desktop with the installer's title.
class SetupFixture {
public:
    SetupFixture()
    {
        const std::filesystem::path root = m_root.path().toStdString();
        m_setup = root / "Setup";
        m_home = root / "home";
        m_data = root / "data";
        m_config = root / "config";
        m_runtime = root / "run";
        for (const auto &folder : {m_setup, m_home, m_data, m_config, m_runtime})
            std::filesystem::create_directories(folder);
        ::chmod(m_runtime.c_str(), 0700);
        qputenv("HOME", m_home.c_str());
        qputenv("XDG_DATA_HOME", m_data.c_str());
        qputenv("XDG_CONFIG_HOME", m_config.c_str());
        qputenv("XDG_RUNTIME_DIR", m_runtime.c_str());

        writeFile(m_setup / "Kvane", "the program, version 2");
        writeFile(m_setup / "libkvprint.so", "the print module");
        writeFile(m_setup / "libkvwayland.so", "the Wayland module");
        writeFile(m_setup / "kvhotkey", "the hotkey listener");
        writeFile(m_setup / "Readme.txt", "Keyvane readme");
        // This one must be a real library, because the installer binds a function in it.
        std::filesystem::copy_file(KV_VANECUT_PATH, m_setup / "libvanecut.so");
        m_desktop = std::make_unique<ScriptedDesktop>(m_setup, QStringLiteral("Keyvane Setup"));
    }
    ~SetupFixture()
    {
        // Windows of their own only: a combo box's pop-up is top-level too, but owned by its box.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!w->parent())
                windows << w;
        // Deleting one window may take another with it. The QPointer to that one is then null, and
        // deleting null does nothing.
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
        m_desktop.reset();
    }

    static void writeFile(const std::filesystem::path &path, const std::string &bytes)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the bytes can be read back at once.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // A file that cannot be opened reads as an empty string.
    static std::string readFile(const std::filesystem::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Permission bits without the file type, or 0 if the path does not exist. lstat looks at a
    // link itself, so callers that want the target's mode must resolve the path first.
    static unsigned mode(const std::filesystem::path &path)
    {
        struct stat st { };
        return ::lstat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
    }

    // The fixture keeps no pointer to the form. If it is still alive at the end, the destructor
    // finds it among the top-level windows.
    installer::Setup1_frm *openSetup()
    {
        auto *w = new installer::Setup1_frm;
        w->show();
        return w;
    }

    ScriptedDesktop &desktop() { return *m_desktop; }
    const std::filesystem::path &setupFolder() const { return m_setup; }
    const std::filesystem::path &home() const { return m_home; }
    std::filesystem::path installFolder() const { return m_home / "Kvane"; }
    std::filesystem::path tempLibrary() const { return m_runtime / "KVNTemp" / "libvanecut.so"; }
    std::filesystem::path desktopEntry() const
    {
        return m_data / "applications" / "Keyvane.desktop";
    }
    std::filesystem::path autostartEntry() const
    {
        return m_config / "autostart" / "kvhotkey.desktop";
    }
    const std::filesystem::path &dataFolder() const { return m_data; }
    const std::filesystem::path &runtimeFolder() const { return m_runtime; }

private:
    // Declared first and so destroyed last: the folder tree is removed only after everything that
    // uses it.
    QTemporaryDir m_root;
    std::filesystem::path m_setup, m_home, m_data, m_config, m_runtime;
    std::unique_ptr<ScriptedDesktop> m_desktop;
};

} // namespace kv::test

#pragma once

#include "core/Password_frm.h"
#include "store/Cipher.h"
#include "store/EntryLine.h"
#include "store/LegacyPassFile.h"
#include "store/PassFile.h"
#include "support/ScriptedDesktop.h"

#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace kv::test
{

// A program folder of its own, the scripted desktop over it and a main window that has not run
// its start-up sequence.
struct PasswordFixture {
    QTemporaryDir dir;
    std::filesystem::path folder { dir.path().toStdString() };
    std::filesystem::path passFile = folder / "Pw.kvn";
    ScriptedDesktop desk { folder };
    std::unique_ptr<Password_frm> main = std::make_unique<Password_frm>();

    Holders &holders() { return main->holders(); }

    // Writes a password file the way the program saves one, with one entry per description.
    void writePassFile(const std::string &password, const std::string &question,
        const std::string &answer, const std::string &defaults,
        const std::vector<std::string> &descriptions)
    {
        writeFile(password, question, answer, defaults, descriptions, false);
    }
    // The same in the old format, line by line, as earlier builds saved it.
    void writeOldPassFile(const std::string &password, const std::string &question,
        const std::string &answer, const std::string &defaults,
        const std::vector<std::string> &descriptions)
    {
        writeFile(password, question, answer, defaults, descriptions, true);
    }
    void writeFile(const std::string &password, const std::string &question,
        const std::string &answer, const std::string &defaults,
        const std::vector<std::string> &descriptions, bool oldFormat)
    {
        Holders h;
        h.txtAdmin = password;
        h.txtQuestion = question;
        h.txtAnswer = answer;
        h.txtDefaults = defaults;
        for (const auto &d : descriptions)
            h.lstDesc.push_back(entryline::build({ d, "user", "pw", "{@USER@}", {}, 'P' }));
        const SaveResult saved = oldFormat
            ? desk.platform().files().writeFile(passFile,
                  LegacyPassFileBytes(h, desk.platform().random()))
            : SavePassFile(passFile, h, desk.platform().files());
        QVERIFY2(saved.ok, saved.error.c_str());
    }

    // Adds a line that decrypts with the password to a text without field markers.
    void appendDamagedEntry(const std::string &password)
    {
        std::ofstream out(passFile, std::ios::binary | std::ios::app);
        out << EncryptText("no field markers here", password, 0, desk.platform().random())
            << "\r\n";
    }

    static std::string bytesOf(const std::filesystem::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }
};

} // namespace kv::test

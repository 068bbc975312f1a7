// kv_demofile: writes a small password file for the demonstration run (scripts/demo).
//
//   kv_demofile <file> <password> [filler [defaults]]
//
// The file is written exactly as Keyvane writes its own, with the given password as the key
// and two entries, "Demo mail" first, followed by <filler> full-size entries (500-character
// description, 40-character user ID and password, a full keystroke budget) for timing runs,
// and the Defaults string <defaults> (settings such as the skin; "100000" when not given). On success it prints one line per entry (description and
// user ID, never the stored password) and exits 0; otherwise it prints why and exits 1.

#include "core/platform/RandomSource.h"
#include "core/platform/qt/QtFileServices.h"
#include "store/Cp1252.h"
#include "store/EntryLine.h"
#include "store/Holders.h"
#include "store/PassFile.h"

#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace
{

class SystemRandom : public kv::RandomSource
{
public:
    double uniform() override { return QRandomGenerator::system()->generateDouble(); }
};

struct DemoEntry {
    const char *description;
    const char *user;
    const char *password; // UTF-8
};

constexpr DemoEntry kEntries[] = {
    { "Demo mail", "alice", "S3cret!é" },
    { "Demo shop", "bob", "Shop-2024" },
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 5 || argv[2][0] == '\0') {
        std::fprintf(stderr, "usage: kv_demofile <file> <password> [filler [defaults]]\n");
        return 1;
    }
    const long filler = argc >= 4 ? std::strtol(argv[3], nullptr, 10) : 0;
    if (filler < 0 || filler > 100000) {
        std::fprintf(stderr, "kv_demofile: filler must be 0 to 100000 entries\n");
        return 1;
    }
    const std::optional<std::string> key = kv::cp1252::fromUtf8(argv[2]);
    if (!key) {
        std::fprintf(stderr, "kv_demofile: the password has characters Keyvane cannot store\n");
        return 1;
    }

    kv::Holders holders;
    holders.txtAdmin = *key;
    holders.txtQuestion = "Demo question?";
    if (argc == 5)
        holders.txtDefaults = argv[4];
    for (const DemoEntry &demo : kEntries) {
        kv::Entry entry;
        entry.description = demo.description;
        entry.userId = demo.user;
        entry.password = kv::cp1252::fromUtf8(demo.password).value();
        entry.keystrokes = "{@USER@}  {TAB}  {@PASSWORD@}";
        holders.lstDesc.push_back(kv::entryline::build(entry));
    }
    for (long i = 0; i < filler; ++i) {
        kv::Entry entry;
        entry.description = "Filler " + std::to_string(i) + " " + std::string(480, 'd');
        entry.description.resize(500, 'd');
        entry.userId = std::string(40, 'u');
        entry.password = std::string(40, 'p');
        entry.keystrokes = "{@USER@}  {TAB}  {@PASSWORD@}  " + std::string(700, 'k');
        holders.lstDesc.push_back(kv::entryline::build(entry));
    }

    SystemRandom random;
    kv::QtFileServices files;
    const kv::SaveResult saved = kv::SavePassFile(argv[1], holders, files);
    if (!saved.ok) {
        std::fprintf(stderr, "kv_demofile: %s\n", saved.error.c_str());
        return 1;
    }
    for (const DemoEntry &demo : kEntries)
        std::printf("%s\t%s\n", demo.description, demo.user);
    return 0;
}

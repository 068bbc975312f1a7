/*
 * Checks that importing is repeatable: it reads a password file, tests the listed lines against
 * the entry rules, saves them through the normal writer into memory and imports that file again.
 */
#include "FuzzChecks.h"

#include "store/EntryLine.h"
#include "store/FixedValues.h"
#include "store/Holders.h"
#include "store/ImportReader.h"
#include "store/PassFile.h"
#include "support/MemoryFiles.h"

namespace kv::fuzz {

std::string checkImport(std::string_view data)
{
    const LoadInput in = parseLoadInput(data);
    const ImportRead read = ReadImportFile(loadedBytes(in), in.key);
    if (read.status != ImportRead::Status::Listed) {
        if (!read.entryLines.empty() || read.skipped != 0)
            return "a file that was not listed gave entries or skipped lines";
        return {};
    }
    for (const std::string &line : read.entryLines)
        if (!entryline::isAcceptable(line))
            return "an imported line breaks the entry-line rules";

    // What an import lists, written as the program writes a password file with the same
    // password, is listed again whole and unchanged.
    Holders holders;
    // The two sides take a missing password differently: the import gets the empty key as typed,
    // while the holders need the no-password key spelled out.
    holders.txtAdmin = in.key.empty() ? std::string(fixed::kNoPasswordKey) : in.key;
    holders.lstDesc = read.entryLines;
    MemoryFiles files;
    const SaveResult saved = SavePassFile("Pw.kvn", holders, files);
    if (!saved.ok)
        return "saving the imported entries failed: " + saved.error;
    const ImportRead again = ReadImportFile(files.contents("Pw.kvn"), in.key);
    // The first import may skip lines, but this file holds only lines that were already accepted,
    // so one skipped here breaks the property.
    if (again.status != ImportRead::Status::Listed || again.skipped != 0)
        return "a file written with the imported entries was not listed whole";
    if (again.entryLines != read.entryLines)
        return "writing and importing again changed the imported entries";
    return {};
}

} // namespace kv::fuzz

/*
 * Turns folder paths and hotkey text into the values the installer uses, by string work alone.
 * DefaultInstallFolder answers in Windows form, which LocalFolder then maps to this system; the
 * later functions take the separator as an argument.
 */
#include "setup/InstallRules.h"

#include <algorithm>
#include <cctype>

namespace kv::installer {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 are where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

std::string DefaultInstallFolder(std::string_view desktopPath)
{
    // Each prefix compared below is exactly 18 characters long, and "\desktop" is 8. Cutting 7
    // characters keeps the backslash: "C:\Documents and Settings\ann\Desktop" becomes
    // "C:\Documents and Settings\ann\Kvane\".
    const std::string first = lower(desktopPath.substr(0, 18));
    const std::string last
        = lower(desktopPath.size() > 8 ? desktopPath.substr(desktopPath.size() - 8) : desktopPath);
    if (first == "c:\\documents and s") {
        if (last == "\\desktop")
            return std::string(desktopPath.substr(0, desktopPath.size() - 7)) + "Kvane\\";
        return "C:\\Kvane\\";
    }
    if (first == "c:\\windows\\desktop" || first == "c:\\winnt\\profiles\\")
        return "C:\\Program Files\\Kvane\\";
    return "C:\\Kvane\\";
}

std::string LocalFolder(std::string_view windowsForm, std::string_view home)
{
    std::string rest(windowsForm);
    std::string out;
    if (rest.size() >= 3 && (rest[0] == 'C' || rest[0] == 'c') && rest[1] == ':'
        && rest[2] == '\\') {
        out = home;
        // A home of "/" already ends in a slash, so "C:\Kvane\" becomes "/Kvane/", not "//Kvane/".
        if (!endsWith(out, "/"))
            out += '/';
        rest.erase(0, 3);
    }
    std::replace(rest.begin(), rest.end(), '\\', '/');
    return out + rest;
}

std::string FolderFromChoice(std::string_view chosen, char separator)
{
    if (chosen.empty())
        return {};
    std::string folder(chosen);
    if (folder.back() != separator)
        folder += separator;
    const std::string named = std::string("Kvane") + separator;
    if (!endsWith(folder, named))
        folder += named;
    return folder;
}

std::string WithoutFinalSeparator(std::string_view folder, char separator)
{
    if (folder.size() > 1 && folder.back() == separator)
        folder.remove_suffix(1);
    return std::string(folder);
}

bool IsValidHotkey(std::string_view text)
{
    // The size test comes first, so empty text never reaches text[0].
    return text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z';
}

} // namespace kv::installer

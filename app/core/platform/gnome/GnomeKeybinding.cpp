#include "core/platform/gnome/GnomeKeybinding.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace kv::gnome {

namespace {

constexpr const char *kListSchema = "org.gnome.settings-daemon.plugins.media-keys";
constexpr const char *kEntrySchema
    = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr const char *kListKey = "custom-keybindings";

template <typename T>
struct Unref {
    // unique_ptr never calls its deleter on a null pointer, so no check is needed here.
    void operator()(T *p) const { g_object_unref(p); }
};
using Settings = std::unique_ptr<GSettings, Unref<GSettings>>;
struct SchemaUnref {
    void operator()(GSettingsSchema *s) const { g_settings_schema_unref(s); }
};
using Schema = std::unique_ptr<GSettingsSchema, SchemaUnref>;

Schema lookup(const char *id)
{
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    // TRUE also searches the parent sources. The result is null for a schema that is not
    // installed, which callers must test: GSettings aborts the program when told to open a missing
    // schema by name.
    return Schema(source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr);
}

} // namespace

// Serves both as the place of the entry and as its mark in the list. If it changed, an entry
// written under the old path would count as a foreign shortcut, and holderOf would report it as
// holding the key.
const char *const GnomeKeybinding::kPath
    = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/keyvane/";

// Keeps the order of the user's entries and leaves exactly one of ours: {A, own, B, own} becomes
// {A, own, B}, and {A} becomes {A, own}. A list that already has it once comes back equal, which
// install uses to skip the write.
std::vector<std::string> GnomeKeybinding::withOwnEntry(const std::vector<std::string> &list)
{
    std::vector<std::string> out;
    bool listed = false;
    for (const std::string &entry : list) {
        if (entry == kPath) {
            if (listed)
                continue;
            listed = true;
        }
        out.push_back(entry);
    }
    if (!listed)
        out.emplace_back(kPath);
    return out;
}

// The letter is lowered, so 'K' gives "<Control><Alt>k".
std::string GnomeKeybinding::accelerator(char letter)
{
    return std::string("<Control><Alt>") + char(std::tolower(static_cast<unsigned char>(letter)));
}

std::string GnomeKeybinding::command(const std::filesystem::path &program)
{
    // Inside single quotes nothing is special but the quote itself, which closes, is escaped
    // and reopens.
    std::string quoted = "'";
    // A program at /opt/it's/kv becomes '/opt/it'\''s/kv', which a shell-style parser reads back
    // as one argument.
    for (const char c : program.string())
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

GnomeKeybinding::Result GnomeKeybinding::install(const std::filesystem::path &program, char letter)
{
    const Schema list = lookup(kListSchema);
    const Schema entry = lookup(kEntrySchema);
    if (!list || !entry)
        return {false,
                "GNOME's keyboard shortcut settings (gnome-settings-daemon) are not "
                "installed"};
    GSettingsBackend *backend = g_settings_backend_get_default();
    const bool lasting = backend
        && std::string(G_OBJECT_TYPE_NAME(backend)) != "GMemorySettingsBackend"
        && std::string(G_OBJECT_TYPE_NAME(backend)) != "GNullSettingsBackend";
    if (backend)
        g_object_unref(backend);
    if (!lasting)
        return {false,
                "the desktop's settings store (dconf) is not available, so a shortcut "
                "would not be kept"};

    // The entry first, so the daemon never sees it listed half made.
    const Settings own(g_settings_new_full(entry.get(), nullptr, kPath));
    const bool entryOk = g_settings_set_string(own.get(), "name", "Keyvane")
        && g_settings_set_string(own.get(), "command", command(program).c_str())
        && g_settings_set_string(own.get(), "binding", accelerator(letter).c_str());

    const Settings media(g_settings_new_full(list.get(), nullptr, nullptr));
    gchar **current = g_settings_get_strv(media.get(), kListKey);
    std::vector<std::string> before;
    for (gchar **p = current; p && *p; ++p)
        before.emplace_back(*p);
    g_strfreev(current);
    const std::vector<std::string> after = withOwnEntry(before);
    std::vector<const gchar *> values;
    for (const std::string &path : after)
        values.push_back(path.c_str());
    values.push_back(nullptr);
    const bool listOk
        = after == before || g_settings_set_strv(media.get(), kListKey, values.data());
    g_settings_sync();
    if (!entryOk || !listOk)
        return {false, "GNOME's settings refused the shortcut"};
    return {true, {}};
}

} // namespace kv::gnome

// Before Qt's headers: GIO names struct fields after Qt's keywords.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include "core/platform/hotkey/GnomeKeybinding.h"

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
    return Schema(source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr);
}

// A path GSettings takes for a relocatable schema; any other list entry names no shortcut.
bool isSettingsPath(const std::string &path)
{
    return path.size() > 1 && path.front() == '/' && path.back() == '/'
        && path.find("//") == std::string::npos;
}

std::string stringOf(GSettings *settings, const char *key)
{
    gchar *value = g_settings_get_string(settings, key);
    std::string out = value ? value : "";
    g_free(value);
    return out;
}

// The schemas whose keys hold the desktop's own shortcuts, as GNOME Settings' keyboard panel
// lists them; a schema that is not installed holds none.
constexpr const char *kBuiltInSchemas[] = {
    kListSchema,
    "org.gnome.desktop.wm.keybindings",
    "org.gnome.shell.keybindings",
    "org.gnome.mutter.keybindings",
    "org.gnome.mutter.wayland.keybindings",
};

// The description of the first key of the schema that holds Ctrl+Alt+letter, empty when none.
std::string builtInHolder(const char *id, char letter)
{
    const Schema schema = lookup(id);
    if (!schema)
        return {};
    const Settings settings(g_settings_new_full(schema.get(), nullptr, nullptr));
    gchar **keys = g_settings_schema_list_keys(schema.get());
    std::string holder;
    for (gchar **key = keys; key && *key && holder.empty(); ++key) {
        GVariant *value = g_settings_get_value(settings.get(), *key);
        std::vector<std::string> accelerators;
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
            accelerators.emplace_back(g_variant_get_string(value, nullptr));
        } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
            const gchar **strv = g_variant_get_strv(value, nullptr);
            for (const gchar **p = strv; p && *p; ++p)
                accelerators.emplace_back(*p);
            g_free(strv);
        }
        g_variant_unref(value);
        if (std::none_of(accelerators.begin(), accelerators.end(), [letter](const auto &a) {
                return GnomeKeybinding::isCtrlAltLetter(a, letter);
            }))
            continue;
        GSettingsSchemaKey *described = g_settings_schema_get_key(schema.get(), *key);
        const char *summary = g_settings_schema_key_get_summary(described);
        holder = std::string("GNOME's shortcut \"") + (summary && *summary ? summary : *key) + '"';
        g_settings_schema_key_unref(described);
    }
    g_strfreev(keys);
    return holder;
}

std::vector<std::string> listOf(GSettings *media)
{
    gchar **current = g_settings_get_strv(media, kListKey);
    std::vector<std::string> list;
    for (gchar **p = current; p && *p; ++p)
        list.emplace_back(*p);
    g_strfreev(current);
    return list;
}

// Stores the list where it differs from what it was.
bool storeList(GSettings *media, const std::vector<std::string> &before,
               const std::vector<std::string> &after)
{
    if (after == before)
        return true;
    std::vector<const gchar *> values;
    for (const std::string &path : after)
        values.push_back(path.c_str());
    values.push_back(nullptr);
    return g_settings_set_strv(media, kListKey, values.data());
}

} // namespace

const char *const GnomeKeybinding::kPath
    = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/keyvane/";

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

std::vector<std::string> GnomeKeybinding::withoutOwnEntry(const std::vector<std::string> &list)
{
    std::vector<std::string> out;
    for (const std::string &entry : list)
        if (entry != kPath)
            out.push_back(entry);
    return out;
}

std::string GnomeKeybinding::accelerator(char letter)
{
    return std::string("<Control><Alt>") + char(std::tolower(static_cast<unsigned char>(letter)));
}

std::string GnomeKeybinding::command(const std::filesystem::path &program)
{
    // The daemon doubles every % of the command and hands it to GLib as a desktop entry's Exec
    // (g_app_info_create_from_commandline), which turns %% back into %, then splits the words
    // as the shell does. So the path's % stay as they are, and the path is one word in double
    // quotes, as the Exec rules quote, with the characters the shell still reads there
    // (" ` $ \) escaped by a backslash.
    std::string quoted = "\"";
    for (const char c : program.string()) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

bool GnomeKeybinding::isCtrlAltLetter(const std::string &accelerator, char letter)
{
    bool control = false;
    bool alt = false;
    std::size_t at = 0;
    while (at < accelerator.size() && accelerator[at] == '<') {
        const std::size_t end = accelerator.find('>', at);
        if (end == std::string::npos)
            return false;
        std::string modifier = accelerator.substr(at + 1, end - at - 1);
        for (char &c : modifier)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (modifier == "control" || modifier == "ctrl" || modifier == "ctl"
            || modifier == "primary")
            control = true;
        else if (modifier == "alt" || modifier == "mod1")
            alt = true;
        else
            return false; // Shift, Super, ...: another key
        at = end + 1;
    }
    const std::string key = accelerator.substr(at);
    return control && alt && key.size() == 1
        && std::tolower(static_cast<unsigned char>(key[0]))
        == std::tolower(static_cast<unsigned char>(letter));
}

std::string GnomeKeybinding::holderOf(char letter)
{
    const Schema list = lookup(kListSchema);
    const Schema entry = lookup(kEntrySchema);
    if (list && entry) {
        const Settings media(g_settings_new_full(list.get(), nullptr, nullptr));
        gchar **paths = g_settings_get_strv(media.get(), kListKey);
        std::string holder;
        for (gchar **path = paths; path && *path && holder.empty(); ++path) {
            if (std::string(*path) == kPath || !isSettingsPath(*path))
                continue;
            const Settings custom(g_settings_new_full(entry.get(), nullptr, *path));
            if (custom && isCtrlAltLetter(stringOf(custom.get(), "binding"), letter))
                holder = "your custom shortcut \"" + stringOf(custom.get(), "name") + '"';
        }
        g_strfreev(paths);
        if (!holder.empty())
            return holder;
    }
    for (const char *id : kBuiltInSchemas)
        if (std::string holder = builtInHolder(id, letter); !holder.empty())
            return holder;
    return {};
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

    if (const std::string holder = holderOf(letter); !holder.empty())
        return {false,
                holder
                    + " already uses that key, and GNOME would start only one of them; run "
                      "Setup again and choose another letter"};

    // The entry first, so the daemon never sees it listed half made.
    const Settings own(g_settings_new_full(entry.get(), nullptr, kPath));
    const bool entryOk = g_settings_set_string(own.get(), "name", "Keyvane")
        && g_settings_set_string(own.get(), "command", command(program).c_str())
        && g_settings_set_string(own.get(), "binding", accelerator(letter).c_str());

    const Settings media(g_settings_new_full(list.get(), nullptr, nullptr));
    const std::vector<std::string> before = listOf(media.get());
    const bool listOk = storeList(media.get(), before, withOwnEntry(before));
    g_settings_sync();
    if (!entryOk || !listOk)
        return {false, "GNOME's settings refused the shortcut"};
    return {true, {}};
}

GnomeKeybinding::Result GnomeKeybinding::uninstall()
{
    const Schema list = lookup(kListSchema);
    const Schema entry = lookup(kEntrySchema);
    if (!list || !entry)
        return {true, {}}; // no GNOME settings: no entry of ours either
    // Out of the list first, so the daemon never serves an entry half taken back.
    const Settings media(g_settings_new_full(list.get(), nullptr, nullptr));
    const std::vector<std::string> before = listOf(media.get());
    const bool listOk = storeList(media.get(), before, withoutOwnEntry(before));
    const Settings own(g_settings_new_full(entry.get(), nullptr, kPath));
    for (const char *key : {"name", "command", "binding"})
        g_settings_reset(own.get(), key);
    g_settings_sync();
    if (!listOk)
        return {false, "GNOME's settings refused to take the shortcut back"};
    return {true, {}};
}

HotkeyRegistration GnomeKeybinding::registerKey(char letter, const std::filesystem::path &program)
{
    return serviceRegistration(letter, QStringLiteral("a GNOME keyboard shortcut"),
                               install(program, letter));
}

QString GnomeKeybinding::unregisterKey()
{
    return serviceUnregistration(uninstall());
}

} // namespace kv::gnome

// GNOME, KDE and sway named in comments: free. getenv("HOME") too.
/* a block comment naming KWin
   over two lines */ const char *home = std::getenv("HOME");
const char *url = "http://example.org/"; const bool set = qEnvironmentVariableIsSet("X");
const char *fake = "/* no comment */ Hyprland";
const char quote = '"'; const char *name = "sway"; // and "KDE" after it is free
const char *kDefault = "kWindows9x: neither a desktop nor a read";

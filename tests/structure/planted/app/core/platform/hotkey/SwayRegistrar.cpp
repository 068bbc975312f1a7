// Keeps the command name swaymsg as a literal; nothing runs here.
const char *command = "swaymsg";

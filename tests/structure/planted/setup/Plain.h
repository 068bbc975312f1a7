/* Declares the process environment array and defines one string, inline so includers share it. */
extern char **environ;
inline const char *desktop = "GNOME-Classic";

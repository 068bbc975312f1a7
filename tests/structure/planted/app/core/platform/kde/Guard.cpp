// Points at the constant text KWin; nothing is looked up here.
const char *script = "KWin";

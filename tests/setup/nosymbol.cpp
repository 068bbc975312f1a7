// A shared library with an export, but not the one the installer binds.
extern "C" int NotCreateShortcut()
{
    return 0;
}

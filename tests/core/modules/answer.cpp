// A module with one export, for the module loader's tests.
extern "C" __attribute__((visibility("default"))) int kvTestAnswer()
{
    return 42;
}

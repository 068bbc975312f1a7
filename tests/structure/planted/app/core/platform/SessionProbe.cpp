// Reads SWAYSOCK from the environment; the pointer is null when unset.
const char *socket = std::getenv("SWAYSOCK");

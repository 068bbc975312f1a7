#include "CheapKeyDerivation.h"

// Linked into every unit and gui test: their files are opened with the stand-in derivation.
// End-to-end journeys leave this out, as their files are opened by the real program.
namespace {
const bool g_installed = [] {
    kv::replaceKeyDerivation(&kv::testing::cheapKeyDerivation);
    return true;
}();
} // namespace

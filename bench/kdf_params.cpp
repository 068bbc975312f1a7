// Prints the Argon2id cost Keyvane gives a newly set password on this machine, as measured by
// its own calibration: "<MiB> <passes> <lanes>" (bench/kdf-compare times a guess at it).
#include "store/KeyDerivation.h"

#include <cstdio>

int main()
{
    const kv::KdfParams params = kv::measuredKdfParams();
    std::printf("%u %u %u\n", unsigned(params.memoryKiB / 1024), unsigned(params.passes),
                unsigned(params.lanes));
    return 0;
}

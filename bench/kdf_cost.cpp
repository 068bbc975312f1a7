// One Argon2id derivation at the given parameters, as a guess against a password file costs:
// prints wall-clock seconds, CPU seconds (user + system of the whole process, every lane's
// thread included) and the process's peak resident memory.
//
//   kdf_cost [--lib argon2|sodium] [--mib N] [--passes N] [--lanes N] [--threads N] [--runs N]
//            [--huge 1]
//
// --lib argon2 is the reference library (lanes and threads); --lib sodium is libsodium's
// crypto_pwhash (always one lane, one thread). Each run is measured on its own; with --runs > 1
// the memory is allocated afresh every time, as for a user's unlock. --huge 1 (libargon2 only)
// hands the library memory advised for transparent huge pages, which cuts the page faults of
// the first pass (the system time) where the kernel allows it. One line per run:
//   lib=argon2 mib=64 passes=3 lanes=2 threads=2 wall=0.123 cpu=0.245 user=0.2 sys=0.04 maxrss_mib=65.1
#include <argon2.h>
#include <sodium.h>

#include <sys/mman.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Options {
  std::string lib = "argon2";
  unsigned mib = 64;
  unsigned passes = 3;
  unsigned lanes = 1;
  unsigned threads = 0;  // 0: as many as lanes
  unsigned runs = 1;
  bool huge = false;
};

size_t g_mapped = 0;  // one derivation at a time: the size of the mapping handed out

int allocateHuge(uint8_t** memory, size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return ARGON2_MEMORY_ALLOCATION_ERROR;
  madvise(p, bytes, MADV_HUGEPAGE);
  g_mapped = bytes;
  *memory = static_cast<uint8_t*>(p);
  return ARGON2_OK;
}

void freeHuge(uint8_t* memory, size_t bytes) { munmap(memory, bytes ? bytes : g_mapped); }

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const char* value = argv[i + 1];
    const auto number = [&] { return unsigned(std::strtoul(value, nullptr, 10)); };
    if (key == "--lib") o.lib = value;
    else if (key == "--mib") o.mib = number();
    else if (key == "--passes") o.passes = number();
    else if (key == "--lanes") o.lanes = number();
    else if (key == "--threads") o.threads = number();
    else if (key == "--runs") o.runs = number();
    else if (key == "--huge") o.huge = number() != 0;
    else return false;
  }
  if (argc % 2 == 0) return false;
  if (o.threads == 0) o.threads = o.lanes;
  const bool libOk =
      o.lib == "argon2" || (o.lib == "sodium" && !o.huge && o.lanes == 1 && o.threads == 1);
  return libOk && o.mib > 0 && o.passes > 0 && o.lanes > 0 && o.runs > 0;
}

// Returns 0 on success; the derived key is written to out.
int derive(const Options& o, unsigned char (&out)[32]) {
  static const char password[] = "a wrong guess";
  static const unsigned char salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  if (o.lib == "sodium") {
    return crypto_pwhash(out, sizeof out, password, sizeof password - 1, salt, o.passes,
                         size_t(o.mib) << 20, crypto_pwhash_ALG_ARGON2ID13);
  }
  argon2_context ctx{};
  ctx.out = out;
  ctx.outlen = sizeof out;
  ctx.pwd = reinterpret_cast<uint8_t*>(const_cast<char*>(password));
  ctx.pwdlen = sizeof password - 1;
  ctx.salt = const_cast<uint8_t*>(salt);
  ctx.saltlen = sizeof salt;
  ctx.t_cost = o.passes;
  ctx.m_cost = o.mib * 1024;  // KiB
  ctx.lanes = o.lanes;
  ctx.threads = o.threads;
  ctx.version = ARGON2_VERSION_13;
  ctx.flags = ARGON2_DEFAULT_FLAGS;
  if (o.huge) {
    ctx.allocate_cbk = allocateHuge;
    ctx.free_cbk = freeHuge;
  }
  return argon2id_ctx(&ctx);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: kdf_cost [--lib argon2|sodium] [--mib N] [--passes N] [--lanes N] "
                 "[--threads N] [--runs N] [--huge 1]\n(sodium: one lane, one thread, no --huge)\n");
    return 2;
  }
  if (sodium_init() < 0) return 1;
  for (unsigned run = 0; run < o.runs; ++run) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    unsigned char key[32];
    const int rc = derive(o, key);
    const auto end = std::chrono::steady_clock::now();
    getrusage(RUSAGE_SELF, &after);
    if (rc != 0) {
      std::fprintf(stderr, "derivation failed (%d)\n", rc);
      return 1;
    }
    const double user = seconds(after.ru_utime) - seconds(before.ru_utime);
    const double sys = seconds(after.ru_stime) - seconds(before.ru_stime);
    std::printf(
        "lib=%s%s mib=%u passes=%u lanes=%u threads=%u wall=%.3f cpu=%.3f user=%.3f sys=%.3f "
        "maxrss_mib=%.1f\n",
        o.lib.c_str(), o.huge ? "+huge" : "", o.mib, o.passes, o.lanes, o.threads,
        std::chrono::duration<double>(end - start).count(), user + sys, user, sys,
        double(after.ru_maxrss) / 1024.0);
    std::fflush(stdout);
  }
  return 0;
}

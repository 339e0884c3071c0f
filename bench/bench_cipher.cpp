// Throughput of the engine's ciphers (CBC, mode 1) and hashes against the reference
// implementations: OpenSSL's Blowfish CBC (legacy provider), libgcrypt's Twofish and
// GOST CBC (OpenSSL has neither), OpenSSL's SHA-1 (the same work as SHA-0 bar one
// rotation) and zlib's crc32. Prints "ours / reference" ratios after the table.
#include <benchmark/benchmark.h>
#include <gcrypt.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/modules/cipher/enc_blowfish.h"
#include "db/modules/cipher/enc_gost.h"
#include "db/modules/cipher/enc_twofish.h"
#include "db/modules/gcrypt_init.h"
#include "db/modules/hash/hash_sha.h"
#include "db/modules/hashes.h"

namespace {

// 1 MiB is a whole number of 8-byte and 16-byte blocks, so the CBC runs need no padding.
constexpr size_t kSize = 1 << 20;

// One buffer shared by all benchmarks and filled on first use. The cipher benchmarks encrypt it in
// place, so its contents change as they run; its size does not.
std::vector<uint8_t>& Data() {
  static std::vector<uint8_t> d = [] {
    std::vector<uint8_t> v(kSize);
    // Keeps bits 24 to 31 of the product, which scatters neighbouring indexes: i = 1 gives 158 and
    // i = 2 gives 60.
    for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(i * 2654435761u >> 24);
    return v;
  }();
  return d;
}

// The key is set once before the loop, so key setup is not timed, while Done is called after every
// buffer and is. main registers this with modes 0 and 1.
template <class TCipher>
void BM_Ours_CBC(benchmark::State& state, uint8_t mode) {
  TCipher c;
  c.InitKey("benchmark password");
  c.SetMode(mode);
  auto& d = Data();
  for (auto _ : state) {
    c.EncodeBuffer(d.data(), d.data(), d.size());
    c.Done();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_OpenSSL_BF_CBC(benchmark::State& state) {
  OSSL_PROVIDER_load(nullptr, "legacy");
  // Loading a provider explicitly stops OpenSSL from loading the default one by itself, so both
  // are requested.
  OSSL_PROVIDER_load(nullptr, "default");
  EVP_CIPHER* bf = EVP_CIPHER_fetch(nullptr, "BF-CBC", nullptr);
  if (!bf) {
    // A skipped run records no rate, so PrintRatio leaves out the Blowfish line instead of
    // printing a false figure.
    state.SkipWithError("OpenSSL legacy provider has no BF-CBC");
    return;
  }
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  const unsigned char key[20] = {1, 2, 3}, iv[8] = {};
  // The cipher is chosen first without a key, because the key length must be changed to 20 bytes
  // before the key is handed over.
  EVP_EncryptInit_ex2(ctx, bf, nullptr, nullptr, nullptr);
  EVP_CIPHER_CTX_set_key_length(ctx, 20);
  EVP_EncryptInit_ex2(ctx, nullptr, key, iv, nullptr);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  auto& d = Data();
  int len = 0;
  for (auto _ : state) {
    // The chain runs on from one iteration to the next; there is no new IV inside the loop.
    EVP_EncryptUpdate(ctx, d.data(), &len, d.data(), int(d.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
  EVP_CIPHER_CTX_free(ctx);
  EVP_CIPHER_free(bf);
}

void BM_Gcrypt_CBC(benchmark::State& state, int algo) {  // algo: GCRY_CIPHER_*
  qv::EnsureGcrypt();
  gcry_cipher_hd_t h;
  gcry_cipher_open(&h, algo, GCRY_CIPHER_MODE_CBC, 0);
  // The GOST standard leaves the S-boxes open, so a parameter set has to be named by its
  // identifier. Twofish has nothing to choose here.
  if (algo == GCRY_CIPHER_GOST28147)
    gcry_cipher_ctl(h, GCRYCTL_SET_SBOX, (void*)"1.2.643.2.2.30.0", 0);
  const unsigned char key[32] = {1, 2, 3}, iv[16] = {};
  // The length is asked of the library: 16 bytes for Twofish-128 and 32 for GOST, both within the
  // 32-byte array. The IV length below works the same way, with 16 and 8.
  gcry_cipher_setkey(h, key, gcry_cipher_get_algo_keylen(algo));
  auto& d = Data();
  for (auto _ : state) {
    gcry_cipher_setiv(h, iv, gcry_cipher_get_algo_blklen(algo));
    // A null input of length 0 tells libgcrypt to encrypt the output buffer in place.
    gcry_cipher_encrypt(h, d.data(), d.size(), nullptr, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
  gcry_cipher_close(h);
}

void BM_Ours_SHA0(benchmark::State& state) {
  qv::THash_SHA h;
  auto& d = Data();
  for (auto _ : state) {
    // Each iteration is a complete hash from Init to Done, to match the one-shot EVP_Digest call
    // in the reference.
    h.Init();
    h.Calc(d.data(), d.size());
    h.Done();
    benchmark::DoNotOptimize(h.DigestKey()[0]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_OpenSSL_SHA1(benchmark::State& state) {
  auto& d = Data();
  unsigned char md[20];
  unsigned int n = 0;
  for (auto _ : state) {
    EVP_Digest(d.data(), d.size(), md, &n, EVP_sha1(), nullptr);
    benchmark::DoNotOptimize(md[0]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_Ours_CRC32(benchmark::State& state) {
  auto& d = Data();
  for (auto _ : state) benchmark::DoNotOptimize(qv::Crc32Checksum(d.data(), d.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_Zlib_CRC32(benchmark::State& state) {
  auto& d = Data();
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0, d.data(), uInt(d.size())));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

// Collects bytes per second by benchmark name while printing the usual table.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  // The base class prints the table first. Runs without a byte rate leave no entry, and a later
  // run of the same name replaces the earlier one.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      auto it = r.counters.find("bytes_per_second");
      if (it != r.counters.end()) FRates[r.benchmark_name()] = it->second.value;
    }
  }
  // Prints nothing when either side is missing, for instance after a command-line filter, or when
  // the reference rate is 0. The figures are rates, so 800 MB/s against 1000 MB/s prints 0.80x,
  // and higher is better.
  void PrintRatio(const char* ours, const char* ref, const char* target) const {
    auto a = FRates.find(ours), b = FRates.find(ref);
    if (a == FRates.end() || b == FRates.end() || b->second == 0) return;
    std::printf("%-22s / %-22s = %.2fx  (%s)\n", ours, ref, a->second / b->second, target);
  }

 private:
  std::map<std::string, double> FRates;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace benchmark;
  // The trailing argument is passed to the function after the state. PrintRatio looks results up
  // by these exact names, so a renamed benchmark silently loses its ratio line. The mode 0 runs
  // appear only in the table.
  RegisterBenchmark("Blowfish/ours_mode1", BM_Ours_CBC<qv::TEnc_Blowfish>, 1);
  RegisterBenchmark("Blowfish/ours_mode0", BM_Ours_CBC<qv::TEnc_Blowfish>, 0);
  RegisterBenchmark("Blowfish/openssl_cbc", BM_OpenSSL_BF_CBC);
  RegisterBenchmark("Twofish/ours_mode1", BM_Ours_CBC<qv::TEnc_Twofish>, 1);
  RegisterBenchmark("Twofish/ours_mode0", BM_Ours_CBC<qv::TEnc_Twofish>, 0);
  RegisterBenchmark("Twofish/gcrypt128_cbc", BM_Gcrypt_CBC, GCRY_CIPHER_TWOFISH128);
  RegisterBenchmark("Gost/ours_mode1", BM_Ours_CBC<qv::TEnc_Gost>, 1);
  RegisterBenchmark("Gost/ours_mode0", BM_Ours_CBC<qv::TEnc_Gost>, 0);
  RegisterBenchmark("Gost/gcrypt_cbc", BM_Gcrypt_CBC, GCRY_CIPHER_GOST28147);
  RegisterBenchmark("SHA/ours_sha0", BM_Ours_SHA0);
  RegisterBenchmark("SHA/openssl_sha1", BM_OpenSSL_SHA1);
  RegisterBenchmark("CRC32/ours", BM_Ours_CRC32);
  RegisterBenchmark("CRC32/zlib", BM_Zlib_CRC32);
  Initialize(&argc, argv);
  TRatioReporter reporter;
  RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (throughput, higher is better for ours):\n");
  reporter.PrintRatio("Blowfish/ours_mode1", "Blowfish/openssl_cbc", "target >= 0.8");
  reporter.PrintRatio("Twofish/ours_mode1", "Twofish/gcrypt128_cbc", "reference");
  reporter.PrintRatio("Gost/ours_mode1", "Gost/gcrypt_cbc", "wrapper overhead");
  reporter.PrintRatio("SHA/ours_sha0", "SHA/openssl_sha1",
                      "reference; OpenSSL may use SHA CPU instructions");
  reporter.PrintRatio("CRC32/ours", "CRC32/zlib", "target >= 1.0");
  Shutdown();
  return 0;
}

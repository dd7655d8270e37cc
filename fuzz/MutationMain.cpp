// A seeded mutation loop for toolchains without libFuzzer: runs every file of the seed corpus,
// then mutants of them (bit flips, byte changes, cut and copied runs, splices, interesting
// numbers) through the same LLVMFuzzerTestOneInput, for a number of runs and at most some
// seconds. Same seed, same inputs.
//   fuzz_x_loop CORPUS_DIR [RUNS] [MAX_SECONDS] [SEED]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

const char* const kInteresting[] = {"0",          "-1",          "2147483647",
                                    "2147483648", "-2147483649", "4294967296",
                                    "1e39",       "1e300",       "inf",
                                    "nan",        "0x10",        "1.5",
                                    "\xff\xfe",   "\x01",        "[[[[[[[[[[",
                                    "\"",         "\\u0000",     "# ",
                                    "\n",         "        ",    "99999999999999999999"};

Bytes mutate(const Bytes& in, const std::vector<Bytes>& corpus, std::mt19937_64& rng) {
  Bytes b = in;
  const int steps = 1 + static_cast<int>(rng() % 4);
  for (int s = 0; s < steps; ++s) {
    const size_t n = b.size();
    switch (rng() % 7) {
      case 0:  // flip a bit
        if (n) b[rng() % n] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 1:  // a random byte
        if (n) b[rng() % n] = static_cast<uint8_t>(rng());
        break;
      case 2: {  // cut a run
        if (!n) break;
        const size_t at = rng() % n, len = 1 + rng() % std::min<size_t>(n - at, 64);
        b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + len));
        break;
      }
      case 3: {  // copy a run elsewhere
        if (!n) break;
        const size_t from = rng() % n, len = 1 + rng() % std::min<size_t>(n - from, 64);
        const Bytes run(b.begin() + static_cast<long>(from),
                        b.begin() + static_cast<long>(from + len));
        b.insert(b.begin() + static_cast<long>(rng() % (n + 1)), run.begin(), run.end());
        break;
      }
      case 4: {  // an interesting token
        const std::string t = kInteresting[rng() % std::size(kInteresting)];
        b.insert(b.begin() + static_cast<long>(n ? rng() % (n + 1) : 0), t.begin(), t.end());
        break;
      }
      case 5: {  // splice with another seed
        const Bytes& other = corpus[rng() % corpus.size()];
        if (other.empty()) break;
        const size_t cut = n ? rng() % n : 0, from = rng() % other.size();
        b.resize(cut);
        b.insert(b.end(), other.begin() + static_cast<long>(from), other.end());
        break;
      }
      default:  // overwrite a digit run with a big number
        for (size_t i = n ? rng() % n : 0; i < n; ++i)
          if (b[i] >= '0' && b[i] <= '9') {
            const std::string t = kInteresting[2 + rng() % 6];
            b.insert(b.begin() + static_cast<long>(i), t.begin(), t.end());
            break;
          }
    }
    if (b.size() > 1 << 16) b.resize(1 << 16);
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR [RUNS] [MAX_SECONDS] [SEED]\n", argv[0]);
    return 2;
  }
  const long runs = argc > 2 ? std::atol(argv[2]) : 2000;
  const double maxSeconds = argc > 3 ? std::atof(argv[3]) : 20.0;
  std::mt19937_64 rng(argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1);
  std::vector<Bytes> corpus;
  for (const auto& e : std::filesystem::directory_iterator(argv[1])) {
    std::ifstream in(e.path(), std::ios::binary);
    corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (corpus.empty()) corpus.emplace_back();
  for (const Bytes& b : corpus) LLVMFuzzerTestOneInput(b.data(), b.size());
  // The time bound only stops the loop early on a slow machine; the inputs stay the same.
  const auto start = std::chrono::steady_clock::now();
  long done = 0;
  for (; done < runs; ++done) {
    const Bytes b = mutate(corpus[rng() % corpus.size()], corpus, rng);
    LLVMFuzzerTestOneInput(b.data(), b.size());
    if (done % 64 == 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >
            maxSeconds)
      break;
  }
  std::printf("%s: %zu seeds and %ld mutants ran clean\n", argv[0], corpus.size(), done);
  return 0;
}

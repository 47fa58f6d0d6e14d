/*
 * Writes a messages file of a chosen length and a matching control file. The messages file is
 * streamed to disk as one producer block, then for each message a header block and its text padded
 * to whole blocks. Sizes and words come from one generator with a fixed seed, so adding or
 * reordering a draw changes everything after it.
 */
#include "tests/support/large_packet.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace dov::test {
namespace {

constexpr std::size_t block = 128;

// Cuts or pads to exactly `width`, so that the replacements in the header below keep its length
// and the later offsets.
std::string field(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

}  // namespace

std::uintmax_t write_large_messages(const std::string& path, int count) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::vector<char> buffer(1 << 20);
  // Must come before the first write, and the buffer has to outlive the stream, which is closed
  // before the function returns.
  std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
  std::mt19937 rng(12345);
  std::fwrite(field("Produced by the qwk2kyr benchmark", block).data(), 1, block, f);
  static const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "QWK",
                                      "mail", "packet", "reader", "conference", "message", "reply", "a"};
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text.clear();
    const std::size_t want = std::uniform_int_distribution<std::size_t>(20, 900)(rng);
    while (text.size() < want) {
      const std::size_t line = std::uniform_int_distribution<std::size_t>(0, 110)(rng);
      std::size_t start = text.size();
      // Words are added whole, so a line may run somewhat past its drawn length, and a length of 0
      // gives an empty line.
      while (text.size() - start < line) {
        text += words[rng() % 16];
        text += ' ';
      }
      text += '\xE3';
    }
    // Rounds up to whole blocks: 300 characters give (300 + 127) / 128 = 3 blocks, padded to 384.
    const std::size_t blocks = (text.size() + block - 1) / block;
    text.resize(blocks * block, ' ');
    std::string h(block, ' ');
    h.replace(0, 1, (i % 7 == 0) ? "*" : " ");
    h.replace(1, 7, field(std::to_string(i), 7));
    h.replace(8, 8, "07-04-91");
    h.replace(16, 5, "13:45");
    h.replace(21, 25, field(i % 10 == 0 ? "BENCH USER" : "All", 25));
    h.replace(46, 25, field("Sender " + std::to_string(i % 97), 25));
    h.replace(71, 25, field("Subject " + std::to_string(i), 25));
    // Each message refers to the one before it, and the first has 0.
    h.replace(108, 8, field(std::to_string(i > 1 ? i - 1 : 0), 8));
    // The count includes the header block, hence the extra 1.
    h.replace(116, 6, field(std::to_string(blocks + 1), 6));
    h[122] = '\xE1';
    h[123] = static_cast<char>(i % 3);
    h[124] = 0;
    std::fwrite(h.data(), 1, h.size(), f);
    std::fwrite(text.data(), 1, text.size(), f);
  }
  std::fclose(f);
  return std::filesystem::file_size(path);
}

void write_large_control(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // The eleventh line, "2", is the highest conference index; conferences 0 to 2 match the i % 3 in
  // the message headers.
  const char* text =
      "Bench Board\r\nSpringfield\r\n555-1212\r\nSam Sysop\r\n1234,BENCH\r\n12-20-26,19:30:00\r\nBench User\r\n"
      "\r\n0\r\n65535\r\n2\r\n0\r\nMain\r\n1\r\nGeneral\r\n2\r\nThird\r\n\r\n\r\n\r\n";
  std::fputs(text, f);
  std::fclose(f);
}

}  // namespace dov::test

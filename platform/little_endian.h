// Binary numbers in the package's files are little-endian: the low byte
// first. These read and write them in any buffer of bytes (std::string,
// std::string_view, std::array<std::uint8_t, N>, std::span ...).
//
// Precondition of every call: the buffer holds the bytes at `at` (two for
// 16 bits, four for 32); the caller has checked the length it read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ranges>

namespace dov::little_endian {

template <class B>
concept byte_buffer = std::ranges::contiguous_range<B> && sizeof(std::ranges::range_value_t<B>) == 1;

namespace detail {
template <byte_buffer B>
constexpr std::uint32_t byte_at(const B& bytes, std::size_t at) {
  return static_cast<std::uint8_t>(std::ranges::data(bytes)[at]);
}
template <byte_buffer B>
constexpr void set_byte(B& bytes, std::size_t at, std::uint32_t value) {
  using byte = std::ranges::range_value_t<B>;
  std::ranges::data(bytes)[at] = static_cast<byte>(static_cast<std::uint8_t>(value & 0xFF));
}
}  // namespace detail

template <byte_buffer B>
constexpr std::uint16_t get16(const B& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(detail::byte_at(bytes, at) | detail::byte_at(bytes, at + 1) << 8);
}

template <byte_buffer B>
constexpr std::uint32_t get32(const B& bytes, std::size_t at) {
  return detail::byte_at(bytes, at) | detail::byte_at(bytes, at + 1) << 8 | detail::byte_at(bytes, at + 2) << 16 |
         detail::byte_at(bytes, at + 3) << 24;
}

template <byte_buffer B>
constexpr void put16(B& bytes, std::size_t at, std::uint16_t value) {
  detail::set_byte(bytes, at, value);
  detail::set_byte(bytes, at + 1, static_cast<std::uint32_t>(value) >> 8);
}

template <byte_buffer B>
constexpr void put32(B& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) detail::set_byte(bytes, at + i, value >> (8 * i));
}

}  // namespace dov::little_endian

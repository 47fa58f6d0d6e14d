#include "editor/library.h"

#include <new>

namespace dov::kwil {

block library::allocate(std::size_t n) {
  return block(new (std::nothrow) std::uint8_t[n]());
}

}  // namespace dov::kwil

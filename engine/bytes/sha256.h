// The SHA-256 digest of bytes given in pieces, as sha256sum prints it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace splicery {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Add(std::span<const std::uint8_t> bytes);
  // The digest of everything added, in lowercase hexadecimal; ends the hashing.
  std::string HexDigest();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace splicery

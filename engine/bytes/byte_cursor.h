// Positional reads and writes over a span that never go past its end: an
// access that does not fit reads zeros or writes nothing and marks the
// cursor as having run out, so that a caller checks once at the end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace splicery {

// Where a cursor stands in bytes it may not pass, and whether it ran out.
class CursorPlace {
 public:
  explicit CursorPlace(std::size_t size) : size_(size) {}

  std::size_t Position() const { return at_; }
  std::size_t Remaining() const { return size_ - at_; }
  // Whether an access asked for more than there was.
  bool RanOut() const { return ran_out_; }

  bool Seek(std::size_t position) {
    if (position > size_) return Fail();
    at_ = position;
    return true;
  }

 protected:
  // Moves on by `count` when that many are left; where it stood, or none.
  std::optional<std::size_t> Take(std::size_t count) {
    if (count > Remaining()) {
      Fail();
      return std::nullopt;
    }
    const std::size_t from = at_;
    at_ += count;
    return from;
  }

 private:
  bool Fail() {
    ran_out_ = true;
    return false;
  }

  std::size_t size_;
  std::size_t at_ = 0;
  bool ran_out_ = false;
};

class ByteReader : public CursorPlace {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : CursorPlace(bytes.size()), bytes_(bytes) {}

  // The byte `ahead` bytes on, without moving; 0 past the end.
  std::uint8_t Peek(std::size_t ahead = 0) const { return ahead < Remaining() ? bytes_[Position() + ahead] : 0; }
  std::uint8_t ReadByte() {
    const std::span<const std::uint8_t> byte = Read(1);
    return byte.empty() ? 0 : byte[0];
  }
  std::uint16_t ReadBigEndian16() {
    const std::span<const std::uint8_t> field = Read(2);
    return field.empty() ? 0 : static_cast<std::uint16_t>(field[0] << 8 | field[1]);
  }
  // The next `count` bytes; none, and the cursor stays, when fewer are left.
  std::span<const std::uint8_t> Read(std::size_t count) {
    const std::optional<std::size_t> from = Take(count);
    return from ? bytes_.subspan(*from, count) : std::span<const std::uint8_t>();
  }
  bool Skip(std::size_t count) { return Take(count).has_value(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

class ByteWriter : public CursorPlace {
 public:
  explicit ByteWriter(std::span<std::uint8_t> bytes) : CursorPlace(bytes.size()), bytes_(bytes) {}

  bool WriteByte(std::uint8_t byte) { return Fill(1, byte); }
  bool WriteBigEndian16(std::uint16_t value) {
    const std::uint8_t field[2] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF)};
    return Write(field);
  }
  // Writes all of `bytes`, or nothing when they do not fit.
  bool Write(std::span<const std::uint8_t> bytes) {
    const std::optional<std::size_t> from = Take(bytes.size());
    if (from) std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(*from));
    return from.has_value();
  }
  bool Fill(std::size_t count, std::uint8_t byte) {
    const std::optional<std::size_t> from = Take(count);
    if (from) std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(*from), count, byte);
    return from.has_value();
  }

 private:
  std::span<std::uint8_t> bytes_;
};

}  // namespace splicery

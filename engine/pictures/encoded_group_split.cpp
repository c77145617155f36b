/*
 * Checks an encoder's output and takes it apart into one group header and its pictures, each with
 * its place in display order. The stream is first divided at its headers into units, which are
 * then walked in order; the first one to break a rule ends the split with a reason in `failure`.
 * Sequence headers and sequence end codes bound the units but add nothing to the result.
 */
#include "pictures/encoded_group_split.h"

#include <vector>

#include "bytes/byte_cursor.h"
#include "index/picture_index.h"
#include "mpeg/start_code_scanner.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// The start code, then 25 bits of time code, closed_gop and broken_link.
constexpr std::size_t kGopHeaderSize = 8;
constexpr std::uint8_t kClosedGopBit = 0x40;  // in the header's last byte
// The picture header's fixed fields, up to its picture_coding_type.
constexpr std::size_t kPictureTypeFieldsSize = 6;

// A stretch of the stream from one header's start code to the next one's.
struct Unit {
  std::uint8_t code = 0;
  std::span<const std::uint8_t> bytes;
};

bool BeginsUnit(std::uint8_t code) {
  return code == kSequenceHeaderCode || code == kGroupOfPicturesCode || code == kPictureCode ||
         code == kSequenceEndCode;
}

// Slices, extensions and user data stay in the unit of the header before them.
std::vector<Unit> UnitsOf(std::span<const std::uint8_t> stream) {
  std::vector<Unit> units;
  std::size_t unit_start = stream.size();
  ForEachStartCode(stream, [&](std::size_t at, std::uint8_t code) {
    if (!BeginsUnit(code)) return;
    // A unit's length is known only when the next header turns up, so its bytes are filled in
    // then; the last unit gets the rest of the stream after the loop.
    if (!units.empty()) units.back().bytes = stream.subspan(unit_start, at - unit_start);
    units.push_back({code, {}});
    unit_start = at;
  });
  if (!units.empty()) units.back().bytes = stream.subspan(unit_start);
  return units;
}

// The picture must have at least kPictureTypeFieldsSize bytes, which TakePicture checks first.
PictureCodingType CodingTypeOf(std::span<const std::uint8_t> picture) {
  ByteReader reader(picture);
  reader.Skip(kPictureTypeFieldsSize - 1);
  return static_cast<PictureCodingType>((reader.ReadByte() >> 3) & 0x07);
}

std::optional<std::vector<std::uint8_t>> GopHeaderOf(const Unit& unit, std::string& failure) {
  ByteReader reader(unit.bytes);
  const std::span<const std::uint8_t> header = reader.Read(kGopHeaderSize);
  // Since extensions and user data stay in the unit, a group header followed by either is refused
  // here as too long.
  if (header.empty() || reader.Remaining() != 0) {
    failure = "the encoder's group header is not " + std::to_string(kGopHeaderSize) + " bytes";
    return std::nullopt;
  }
  // Pictures of a group that is not closed may need the group before it to be decoded.
  if ((header.back() & kClosedGopBit) == 0) {
    failure = "the encoder's group is not closed";
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(header.begin(), header.end());
}

// The picture's temporal_reference: its place in display order in its group.
std::uint32_t TemporalReferenceOf(std::span<const std::uint8_t> picture) {
  ByteReader reader(picture);
  reader.Skip(kStartCodePrefix.size() + 1);
  // Bytes 0x00 and 0x90 give 0 << 2 | 2 = 2; the lower bits of the second byte hold the coding
  // type.
  const std::uint32_t high = reader.ReadByte();
  return high << 2 | static_cast<std::uint32_t>(reader.ReadByte() >> 6);
}

bool TakePicture(const Unit& unit, bool b_pictures, ReencodedGroup& group, std::string& failure) {
  if (unit.bytes.size() < kPictureTypeFieldsSize) {
    failure = "the encoder's picture " + std::to_string(group.pictures.size()) + " is cut short";
    return false;
  }
  const PictureCodingType type = CodingTypeOf(unit.bytes);
  const PictureCodingType wanted = group.pictures.empty() ? PictureCodingType::Intra : PictureCodingType::Predicted;
  // The test for an empty group keeps a B picture from coming first even when B pictures are
  // allowed.
  if (type != wanted && !(b_pictures && !group.pictures.empty() && type == PictureCodingType::Bidirectional)) {
    failure = "the encoder's picture " + std::to_string(group.pictures.size()) + " has type " +
              PictureTypeLetter(type) + ", not " + PictureTypeLetter(wanted);
    return false;
  }
  group.pictures.emplace_back(unit.bytes.begin(), unit.bytes.end());
  group.shown.push_back(TemporalReferenceOf(unit.bytes));
  return true;
}

}  // namespace

std::optional<ReencodedGroup> SplitEncodedGroup(std::span<const std::uint8_t> stream, std::size_t picture_count,
                                                bool b_pictures, std::string& failure) {
  const std::vector<Unit> units = UnitsOf(stream);
  // Bytes before the first header belong to no unit and would be lost unnoticed, so they are
  // refused. An empty stream has no units and fails here too.
  if (units.empty() || units.front().bytes.data() != stream.data()) {
    failure = "the encoder's stream does not begin with a header";
    return std::nullopt;
  }
  ReencodedGroup group;
  for (const Unit& unit : units) {
    if (unit.code == kGroupOfPicturesCode) {
      // Also catches a header that comes after pictures, so all the pictures belong to the one
      // group.
      if (!group.gop_header.empty() || !group.pictures.empty()) {
        failure = "the encoder began a second group";
        return std::nullopt;
      }
      std::optional<std::vector<std::uint8_t>> header = GopHeaderOf(unit, failure);
      if (!header) return std::nullopt;
      group.gop_header = std::move(*header);
    } else if (unit.code == kPictureCode) {
      if (group.gop_header.empty()) {
        failure = "the encoder's first picture has no group header";
        return std::nullopt;
      }
      if (!TakePicture(unit, b_pictures, group, failure)) return std::nullopt;
    }
  }
  // Checked last, as too few pictures can only be told at the end of the stream.
  if (group.pictures.size() != picture_count) {
    failure =
        "the encoder gave " + std::to_string(group.pictures.size()) + " pictures of " + std::to_string(picture_count);
    return std::nullopt;
  }
  return group;
}

}  // namespace splicery

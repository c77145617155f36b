/*
 * Builds small packets by hand, has ParsePacketHeader read them, and compares the offsets, stamp
 * size and flag it reports with a table. The rows hold just the bytes that vary, and Packet puts
 * the six fixed ones in front. A row that must be refused is checked for giving no header, and its
 * zeros are not compared.
 */
#include "mpeg/packet_header.h"

#include <gtest/gtest.h>

#include <vector>

namespace splicery {
namespace {

struct HeaderCase {
  const char* name;
  std::vector<std::uint8_t> fields;  // after the start code and length
  bool parsed;
  // Counted from the packet's first byte, so the first byte of fields is at 6; 0 means no buffer
  // field.
  std::size_t buffer_field_offset;
  std::size_t stamps_size;
  std::size_t payload_offset;
  bool mpeg2;
};

std::vector<std::uint8_t> Packet(const std::vector<std::uint8_t>& fields) {
  // The length's high byte stays zero, so fields may hold at most 255 bytes.
  std::vector<std::uint8_t> packet = {0x00, 0x00, 0x01, 0xE0, 0x00, static_cast<std::uint8_t>(fields.size())};
  packet.insert(packet.end(), fields.begin(), fields.end());
  return packet;
}

TEST(PacketHeader, ReadsEachKindOfHeaderAndRefusesWhatDoesNotFit) {
  // The last two bytes hold the low 15 bits above a marker bit: 0x4651 >> 1 is 9000. The higher
  // bits are zero.
  const std::vector<std::uint8_t> pts = {0x21, 0x00, 0x01, 0x46, 0x51};  // 9000 ticks
  std::vector<std::uint8_t> buffered_pts = {0x60, 0x2E};
  buffered_pts.insert(buffered_pts.end(), pts.begin(), pts.end());
  // Sixteen is the most stuffing accepted, as the seventeen-byte row shows. The payload starts at
  // 6 + 16 + 1 = 23, the closing 0x0F counting as one byte of stamps.
  std::vector<std::uint8_t> stuffed_marker(16, 0xFF);
  stuffed_marker.push_back(0x0F);
  std::vector<std::uint8_t> overstuffed(17, 0xFF);
  overstuffed.push_back(0x0F);
  const HeaderCase cases[] = {
      {"pts", pts, true, 0, 5, 11, false},
      {"buffer field and pts", buffered_pts, true, 6, 5, 13, false},
      {"pts and dts", {0x31, 0, 1, 0x46, 0x51, 0x11, 0, 1, 0x46, 0x51, 0xAA}, true, 0, 10, 16, false},
      {"sixteen stuffing bytes and no stamps", stuffed_marker, true, 0, 1, 23, false},
      {"mpeg-2 header with a pts", {0x81, 0x80, 0x05, 0x21, 0x00, 0x01, 0x46, 0x51, 0xCC}, true, 0, 5, 14, true},
      {"mpeg-2 header with stuffing and no stamps", {0x81, 0x00, 0x02, 0xFF, 0xFF, 0xCC}, true, 0, 0, 11, true},
      {"mpeg-2 pts longer than the header data", {0x81, 0x80, 0x02, 0xAA, 0xBB, 0xCC}, false, 0, 0, 0, false},
      {"seventeen stuffing bytes", overstuffed, false, 0, 0, 0, false},
      {"pts cut short", {0x21, 0x00, 0x01}, false, 0, 0, 0, false},
      {"buffer field at the end", {0x60, 0x2E}, false, 0, 0, 0, false},
      {"mpeg-2 header data past the end", {0x81, 0x80, 0x05, 0xAA}, false, 0, 0, 0, false},
      {"unknown flags", {0xC5, 0xAA}, false, 0, 0, 0, false},
      {"no fields at all", {}, false, 0, 0, 0, false},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> packet = Packet(c.fields);
    const std::optional<PacketHeader> header = ParsePacketHeader(packet);
    ASSERT_EQ(header.has_value(), c.parsed);
    if (!header) continue;
    EXPECT_EQ(header->buffer_field_offset, c.buffer_field_offset);
    EXPECT_EQ(header->stamps_size, c.stamps_size);
    EXPECT_EQ(header->payload_offset, c.payload_offset);
    EXPECT_EQ(header->mpeg2, c.mpeg2);
    // Five bytes are a pts and ten a pts with a dts; sizes 1 and 0 carry no time.
    EXPECT_EQ(header->pts.has_value(), c.stamps_size == 5 || c.stamps_size == 10);
    if (header->pts) {
      EXPECT_EQ(*header->pts, 9000u);
    }
  }
}

}  // namespace
}  // namespace splicery

// Byte layout of the MPEG-1 system and video headers the engine reads or
// writes. Every start code, size and table lives here once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace splicery {

// Start codes: the prefix 00 00 01 and one code byte.
inline constexpr std::array<std::uint8_t, 3> kStartCodePrefix = {0x00, 0x00, 0x01};
inline constexpr std::uint8_t kPackCode = 0xBA;
inline constexpr std::uint8_t kSystemHeaderCode = 0xBB;
inline constexpr std::uint8_t kSequenceHeaderCode = 0xB3;
inline constexpr std::uint8_t kVideoStream0Code = 0xE0;
inline constexpr std::uint8_t kGroupOfPicturesCode = 0xB8;
inline constexpr std::uint8_t kPictureCode = 0x00;
inline constexpr std::uint8_t kPaddingStreamCode = 0xBE;
inline constexpr std::uint8_t kEndCode = 0xB9;
inline constexpr std::uint8_t kSequenceEndCode = 0xB7;

inline constexpr std::array<std::uint8_t, 4> kPackStartCode = {0x00, 0x00, 0x01, kPackCode};
inline constexpr std::array<std::uint8_t, 4> kVideoPacketCode = {0x00, 0x00, 0x01, kVideoStream0Code};
inline constexpr std::array<std::uint8_t, 4> kGopStartCode = {0x00, 0x00, 0x01, kGroupOfPicturesCode};
inline constexpr std::array<std::uint8_t, 4> kPictureStartCode = {0x00, 0x00, 0x01, kPictureCode};
inline constexpr std::array<std::uint8_t, 4> kEndCodeBytes = {0x00, 0x00, 0x01, kEndCode};

// Header sizes, counted from the first byte of the start code.
inline constexpr int kPackHeaderSize = 12;
inline constexpr int kPacketHeaderSize = 6;       // start code and 16-bit length
inline constexpr int kSystemHeaderFixedSize = 6;  // start code and 16-bit length
inline constexpr int kSequenceHeaderFieldsSize = 8;

// Inside a packet header: stuffing before the fields (at most 16 bytes), the
// STD buffer field, a time stamp, and the byte that marks a header without
// time stamps.
inline constexpr std::uint8_t kStuffingByte = 0xFF;
inline constexpr int kMaxPacketStuffing = 16;
inline constexpr std::size_t kBufferFieldSize = 2;
inline constexpr std::size_t kTimeStampSize = 5;
inline constexpr std::uint8_t kNoStampsMarker = 0x0F;
// Time stamps count ticks of the 90 kHz system clock.
inline constexpr double kTicksPerSecond = 90000.0;

// Pel aspect ratio by code, as single-precision values.
inline constexpr std::array<float, 16> kAspectRatioTable = {0.0f,    1.0f,    0.6735f, 0.7031f, 0.7615f, 0.8055f,
                                                            0.8437f, 0.8935f, 0.9375f, 0.9815f, 1.0255f, 1.0695f,
                                                            1.125f,  1.1575f, 1.2015f, -1.0f};

// Picture rate by code (codes 1 to 8 are defined), as single-precision values.
inline constexpr std::array<float, 10> kFrameRateTable = {0.0f,  23.976f, 24.0f,  25.0f, 29.97f,
                                                          30.0f, 50.0f,   59.94f, 60.0f, -1.0f};

// Header field rules; `h` points at the first byte of the start code.
inline int MuxRateOf(const std::uint8_t* h) {
  return static_cast<int>(((static_cast<std::uint32_t>(h[9]) << 16 | h[10] << 8 | h[11]) >> 1) & 0x3FFFFF);
}
inline int LengthFieldOf(const std::uint8_t* h) { return h[4] * 256 + h[5]; }
inline int WidthOf(const std::uint8_t* h) { return (h[4] << 4) | (h[5] >> 4); }
inline int HeightOf(const std::uint8_t* h) { return ((h[5] & 0x0F) << 8) | h[6]; }
inline int AspectCodeOf(const std::uint8_t* h) { return h[7] >> 4; }
inline int RateCodeOf(const std::uint8_t* h) { return h[7] & 0x0F; }
inline bool IsIntraPicture(const std::uint8_t* h) { return (h[5] & 0x38) == 0x08; }

}  // namespace splicery

// Codes and sizes the picture index reads as well.
namespace splicery {

inline constexpr std::uint8_t kUserDataCode = 0xB2;
inline constexpr std::uint8_t kExtensionCode = 0xB5;
// The extension that follows every MPEG-2 sequence header, by its identifier.
inline constexpr int kSequenceExtensionId = 1;
inline constexpr std::uint8_t kPrivateStream2Code = 0xBF;
inline constexpr std::uint8_t kLastVideoStreamCode = 0xEF;
inline constexpr std::uint8_t kFirstSliceCode = 0x01;
inline constexpr std::uint8_t kLastSliceCode = 0xAF;
inline bool IsVideoStream(std::uint8_t code) { return code >= kVideoStream0Code && code <= kLastVideoStreamCode; }
inline constexpr std::uint8_t kFirstAudioStreamCode = 0xC0;
inline constexpr std::uint8_t kLastAudioStreamCode = 0xDF;
inline bool IsAudioStream(std::uint8_t code) { return code >= kFirstAudioStreamCode && code <= kLastAudioStreamCode; }

// An MPEG-2 pack header before its stuffing bytes; the low 3 bits of its last byte count them.
inline constexpr int kMpeg2PackHeaderSize = 14;

}  // namespace splicery

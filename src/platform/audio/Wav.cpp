/*
 * Turns blocks of interleaved float samples into WAV bytes on disk, either as 32-bit floats or as
 * 16-bit integers. Open writes a header for zero frames to reserve its space, Write appends
 * samples and counts frames, and Close writes the header again over the first one with the final
 * count. That overwrite works because the header length depends on the format alone, which stays
 * fixed between Open and Close. The open file handle is the shared state that tells whether Write
 * and Close have anything to do.
 */
#include "platform/audio/Wav.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace engine::audio {

// Float samples are written straight from memory.
static_assert(std::endian::native == std::endian::little, "the WAV writer assumes a little-endian host");

namespace {

// Stores the low 16 bits, low byte first, and moves the caller's pointer on, so successive calls
// lay fields end to end.
void Put16(unsigned char*& p, uint32_t v) {
  *p++ = static_cast<unsigned char>(v & 0xFF);
  *p++ = static_cast<unsigned char>((v >> 8) & 0xFF);
}
void Put32(unsigned char*& p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p, v >> 16);
}
// Copies exactly four characters without the terminator, which is why the "fmt " tag needs its
// trailing space.
void PutTag(unsigned char*& p, const char* tag) {
  std::memcpy(p, tag, 4);
  p += 4;
}

}  // namespace

bool WavWriter::Open(const std::string& path, DumpFormat format, int channels, int sampleRate) {
  // Finishes any file still open, so a writer can be reused. If the new file can't be opened, the
  // old one is already closed and Write does nothing.
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  format_ = format;
  channels_ = channels;
  sampleRate_ = sampleRate;
  frames_ = 0;
  WriteHeader();
  return true;
}

// Float files carry the extended fmt chunk and a fact chunk, as the format asks of non-PCM data.
void WavWriter::WriteHeader() {
  const bool isFloat = format_ == DumpFormat::Float32;
  const uint32_t bytesPerSample = isFloat ? 4 : 2;
  const uint64_t dataBytes64 = frames_ * static_cast<uint64_t>(channels_) * bytesPerSample;
  // The cap leaves 255 bytes of headroom below the 32-bit limit, so adding at most 50 header bytes
  // for the RIFF size can't wrap.
  const uint32_t dataBytes = static_cast<uint32_t>(std::min<uint64_t>(dataBytes64, 0xFFFFFF00u));
  const uint32_t fmtBytes = isFloat ? 18 : 16;
  const uint32_t factBytes = isFloat ? 12 : 0;
  // The float header takes 58 bytes and the PCM one 44, so both fit.
  unsigned char header[64];
  unsigned char* p = header;
  PutTag(p, "RIFF");
  // Counts everything after this field: 36 + dataBytes for PCM, 50 + dataBytes for float.
  Put32(p, 4 + (8 + fmtBytes) + factBytes + 8 + dataBytes);
  PutTag(p, "WAVE");
  PutTag(p, "fmt ");
  Put32(p, fmtBytes);
  Put16(p, isFloat ? 3 : 1);
  Put16(p, static_cast<uint32_t>(channels_));
  Put32(p, static_cast<uint32_t>(sampleRate_));
  Put32(p, static_cast<uint32_t>(sampleRate_) * static_cast<uint32_t>(channels_) * bytesPerSample);
  Put16(p, static_cast<uint32_t>(channels_) * bytesPerSample);
  Put16(p, bytesPerSample * 8);
  if (isFloat) {
    Put16(p, 0);
    PutTag(p, "fact");
    Put32(p, 4);
    Put32(p, static_cast<uint32_t>(std::min<uint64_t>(frames_, 0xFFFFFFFFu)));
  }
  PutTag(p, "data");
  Put32(p, dataBytes);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header, 1, static_cast<size_t>(p - header), file_);
  // Returns to the end so that the next samples go after the existing data.
  std::fseek(file_, 0, SEEK_END);
}

void WavWriter::Write(const float* interleaved, int frames) {
  if (!file_ || frames <= 0) return;
  // Converted in small chunks on the stack: the dump never allocates.
  constexpr int kChunk = 512;
  const int total = frames * channels_;
  for (int start = 0; start < total; start += kChunk) {
    const int n = std::min(kChunk, total - start);
    if (format_ == DumpFormat::Float32) {
      float buf[kChunk];
      for (int i = 0; i < n; ++i) {
        const float v = interleaved[start + i];
        // NaN and infinities become silence; clamping alone would let NaN through.
        buf[i] = std::isfinite(v) ? std::clamp(v, -1.f, 1.f) : 0.f;
      }
      std::fwrite(buf, sizeof(float), static_cast<size_t>(n), file_);
    } else {
      unsigned char buf[kChunk * 2];
      for (int i = 0; i < n; ++i) {
        const float v = interleaved[start + i];
        const float c = std::isfinite(v) ? std::clamp(v, -1.f, 1.f) : 0.f;
        // Scaling by 32767 keeps both ends in range: 1 gives 32767 and -1 gives -32767.
        const auto s = static_cast<int16_t>(std::lrint(c * 32767.f));
        const auto u = static_cast<uint16_t>(s);
        buf[2 * i] = static_cast<unsigned char>(u & 0xFF);
        buf[2 * i + 1] = static_cast<unsigned char>(u >> 8);
      }
      std::fwrite(buf, 1, static_cast<size_t>(n) * 2, file_);
    }
  }
  frames_ += static_cast<uint64_t>(frames);
}

void WavWriter::Close() {
  if (!file_) return;
  WriteHeader();
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace engine::audio

// Streams interleaved float samples into a WAV file (32-bit float or 16-bit PCM). The sizes in
// the header are patched when the file is closed. Internal to the audio module.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/audio/Audio.h"

namespace engine::audio {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { Close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool Open(const std::string& path, DumpFormat format, int channels, int sampleRate);
  void Write(const float* interleaved, int frames);  // samples are clamped to [-1, 1]
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  uint64_t Frames() const { return frames_; }

 private:
  void WriteHeader();

  std::FILE* file_ = nullptr;
  DumpFormat format_ = DumpFormat::Float32;
  int channels_ = 2;
  int sampleRate_ = kSampleRate;
  uint64_t frames_ = 0;
};

}  // namespace engine::audio

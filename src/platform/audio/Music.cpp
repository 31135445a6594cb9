// The two music loops, written by a tiny sequencer. Every note is rendered with wrap-around,
// so a note that rings past the last bar sounds at the start: the loops join without a seam.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/SynthKit.h"

namespace engine::audio {
namespace {

using namespace synth;

float Hz(int semitonesFromA4) { return dsp::NoteHz(static_cast<float>(semitonesFromA4)); }

class Song {
 public:
  Song(float bpm, int bars) : beat_(60.f / bpm), bars_(bars) {
    buf_.assign(static_cast<size_t>(std::lround(Beats() * beat_ * kSr)), 0.f);
  }
  float Beats() const { return static_cast<float>(bars_ * 4); }
  float At(float beat) const { return beat * beat_; }

  // Adds a part at `beat` with wrap-around.
  void Place(float beat, const Buf& part, float gain) {
    const int s0 = Frames(At(beat));
    for (size_t i = 0; i < part.size(); ++i) AddAt(buf_, s0 + static_cast<int>(i), part[i] * gain, true);
  }

  // Parts repeat a lot (the same chord every four bars, the same bass note all bar long), so
  // each distinct one is rendered once.
  // Key: the part's kind and numbers mixed into one value.
  static uint64_t Key(std::initializer_list<int64_t> values) {
    uint64_t h = 1469598103934665603ull;
    for (int64_t v : values) h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull;
    return h;
  }
  static int64_t Milli(float v) { return std::lround(v * 1000.f); }

  template <typename F>
  const Buf& Cached(uint64_t key, F&& render) {
    auto it = cache_.find(key);
    if (it == cache_.end()) it = cache_.emplace(key, render()).first;
    return it->second;
  }

  void Pad(float beat, float beats, const std::vector<int>& notes, float gain, float cutoff) {
    uint64_t key = Key({1, Milli(beats), Milli(cutoff)});
    for (int n : notes) key = Key({static_cast<int64_t>(key), n});
    Place(beat, Cached(key, [&] { return RenderPad(beats, notes, cutoff); }), gain);
  }
  void Bass(float beat, float beats, int note, float gain) {
    Place(beat, Cached(Key({2, Milli(beats), note}), [&] { return RenderBass(beats, note); }),
          gain);
  }
  void Pluck(float beat, int note, float gain, float tau = 0.18f) {
    Place(beat, Cached(Key({3, Milli(tau), note}), [&] { return RenderPluck(note, tau); }),
          gain);
  }
  void Kick(float beat, float gain) { Place(beat, Cached(Key({4}), [&] { return RenderKick(); }), gain); }
  // Drums keep a few variants each so repeats are not machine-identical.
  void Snare(float beat, float gain, uint32_t seed) {
    Place(beat, Cached(Key({5, seed % 4}), [&] { return RenderSnare(seed % 4 + 1); }), gain);
  }
  void Hat(float beat, float gain, bool open, uint32_t seed) {
    Place(beat, Cached(Key({open ? 7 : 6, seed % 4}), [&] { return RenderHat(open, seed % 4 + 1); }),
          gain);
  }

  SoundBuffer Done() {
    for (float& v : buf_) v = Drive(v, 1.3f);  // glue the mix a little
    Normalize(buf_);
    SoundBuffer out;
    out.samples = std::move(buf_);
    out.loopable = true;
    return out;
  }

 private:
  Buf RenderPad(float beats, const std::vector<int>& notes, float cutoff) const {
    const float len = At(beats) + 0.6f;
    Buf part = Silence(len);
    for (int n : notes) {
      for (float detune : {0.996f, 1.004f}) {
        AddTone(part, {.start = 0, .duration = len, .hz0 = Hz(n) * detune, .amp = 0.12f, .attack = 0.25f,
                       .tau = 6.f, .release = 0.55f, .wave = Wave::Saw, .vibratoHz = 4.5f, .vibratoDepth = 0.0015f});
      }
    }
    dsp::Biquad f;
    f.LowPass(cutoff, 0.6f, kSr);
    for (float& v : part) v = f.Process(v);
    return part;
  }

  Buf RenderBass(float beats, int note) const {
    const float len = At(beats) * 0.92f;
    Buf part = Silence(len + 0.02f);
    AddTone(part, {.start = 0, .duration = len, .hz0 = Hz(note), .amp = 0.5f, .attack = 0.004f, .tau = 0.5f,
                   .release = 0.02f, .wave = Wave::Saw});
    AddTone(part, {.start = 0, .duration = len, .hz0 = Hz(note), .amp = 0.6f, .attack = 0.004f, .tau = 1.f, .release = 0.02f});
    dsp::Biquad f;
    for (size_t i = 0; i < part.size(); ++i) {
      if ((i & 31) == 0) f.LowPass(250.f + 1400.f * std::exp(-static_cast<float>(i) / kSr / 0.06f), 0.9f, kSr);
      part[i] = f.Process(part[i]);
    }
    return part;
  }

  static Buf RenderPluck(int note, float tau) {
    Buf part = Silence(tau * 5.f);
    AddTone(part, {.start = 0, .duration = tau * 5.f, .hz0 = Hz(note), .amp = 0.5f, .attack = 0.002f, .tau = tau,
                   .release = 0.05f, .wave = Wave::Triangle});
    AddTone(part, {.start = 0, .duration = tau * 3.f, .hz0 = Hz(note) * 1.002f, .amp = 0.18f, .attack = 0.002f,
                   .tau = tau * 0.6f, .release = 0.05f, .wave = Wave::Square});
    dsp::Biquad f;
    f.LowPass(3500.f, 0.7f, kSr);
    for (float& v : part) v = f.Process(v);
    return part;
  }

  static Buf RenderKick() {
    Buf part = Silence(0.45f);
    AddTone(part, {.start = 0, .duration = 0.45f, .hz0 = 140.f, .hz1 = 42.f, .amp = 1.f, .attack = 0.001f, .tau = 0.16f});
    AddNoise(part, {.start = 0, .duration = 0.01f, .amp = 0.3f, .tau = 0.002f, .filter = Filter::LowPass, .hz0 = 3000,
                    .seed = 9000});
    return part;
  }

  static Buf RenderSnare(uint32_t seed) {
    Buf part = Silence(0.3f);
    AddNoise(part, {.start = 0, .duration = 0.3f, .amp = 0.8f, .tau = 0.07f, .filter = Filter::BandPass, .hz0 = 1900,
                    .q = 0.7f, .seed = seed});
    AddTone(part, {.start = 0, .duration = 0.12f, .hz0 = 200.f, .hz1 = 160.f, .amp = 0.5f, .attack = 0.001f, .tau = 0.04f});
    return part;
  }

  static Buf RenderHat(bool open, uint32_t seed) {
    const float len = open ? 0.25f : 0.06f;
    Buf part = Silence(len);
    AddNoise(part, {.start = 0, .duration = len, .amp = 0.6f, .tau = open ? 0.08f : 0.015f, .filter = Filter::HighPass,
                    .hz0 = 7000, .seed = seed});
    return part;
  }

 private:
  float beat_;
  int bars_;
  Buf buf_;
  std::map<uint64_t, Buf> cache_;
};

}  // namespace

// Menu: an easy 120 bpm groove over IV – V – iii – vi in C, twice, the second time with a tune.
SoundBuffer MakeMenuMusic() {
  Song s(120.f, 8);
  const std::vector<std::vector<int>> chords = {
      {-16, -12, -9, -5},  // Fmaj7
      {-14, -10, -7, -5},  // G6
      {-17, -14, -10, -7}, // Em7
      {-12, -9, -5, -2},   // Am7
  };
  const int roots[] = {-28, -26, -29, -24};  // F2 G2 E2 A2
  // The tune for the second pass, as (beat in bar, semitone) per bar.
  const std::vector<std::vector<std::pair<float, int>>> tune = {
      {{0.f, 7}, {1.f, 8}, {1.5f, 7}, {2.f, 3}, {3.f, 0}},
      {{0.f, 2}, {1.f, 3}, {2.f, 5}, {3.f, 7}},
      {{0.f, 10}, {1.5f, 7}, {2.f, 5}, {3.f, 3}},
      {{0.f, 3}, {1.f, 0}, {2.f, 3}, {2.5f, 5}, {3.f, 7}},
  };
  uint32_t seed = 1;
  for (int bar = 0; bar < 8; ++bar) {
    const int c = bar % 4;
    const float b0 = static_cast<float>(bar * 4);
    s.Pad(b0, 4.f, chords[static_cast<size_t>(c)], 0.55f, 1400.f);
    for (int e = 0; e < 8; ++e) {
      const float at = b0 + 0.5f * static_cast<float>(e);
      s.Bass(at, 0.5f, roots[c] + ((e == 3 || e == 7) ? 12 : 0), 0.45f);
      s.Hat(at, e % 2 ? 0.25f : 0.4f, e == 7, ++seed);
      // Arpeggio through the chord, an octave up.
      const auto& ch = chords[static_cast<size_t>(c)];
      s.Pluck(at, ch[static_cast<size_t>((e * 3) % 4)] + 12, 0.22f, 0.12f);
    }
    s.Kick(b0, 0.9f);
    s.Kick(b0 + 2.5f, 0.6f);
    s.Kick(b0 + 2.f, 0.8f);
    s.Snare(b0 + 1.f, 0.45f, ++seed);
    s.Snare(b0 + 3.f, 0.45f, ++seed);
    if (bar >= 4)
      for (const auto& [beat, note] : tune[static_cast<size_t>(c)]) s.Pluck(b0 + beat, note, 0.5f, 0.3f);
  }
  return s.Done();
}

// Ride: a driving 140 bpm loop in E minor, i – VI – III – VII.
SoundBuffer MakeRideMusic() {
  Song s(140.f, 8);
  const std::vector<std::vector<int>> chords = {
      {-17, -14, -10},  // Em
      {-21, -17, -14},  // C
      {-14, -10, -7},   // G
      {-19, -15, -12},  // D
  };
  const int roots[] = {-29, -33, -26, -31};  // E2 C2 G2 D2
  uint32_t seed = 100;
  for (int bar = 0; bar < 8; ++bar) {
    const int c = bar % 4;
    const float b0 = static_cast<float>(bar * 4);
    s.Pad(b0, 4.f, chords[static_cast<size_t>(c)], 0.4f, 1800.f);
    for (int q = 0; q < 4; ++q) s.Kick(b0 + static_cast<float>(q), 0.9f);
    s.Snare(b0 + 1.f, 0.5f, ++seed);
    s.Snare(b0 + 3.f, 0.5f, ++seed);
    if (bar % 2 == 1) s.Snare(b0 + 3.75f, 0.3f, ++seed);
    for (int x = 0; x < 16; ++x) {
      const float at = b0 + 0.25f * static_cast<float>(x);
      s.Bass(at, 0.25f, roots[c] + (x % 4 == 2 ? 12 : 0), x % 4 == 0 ? 0.5f : 0.38f);
      if (x % 2 == 0) s.Hat(at, x % 4 == 2 ? 0.35f : 0.22f, x % 4 == 2, ++seed);
    }
    // Off-beat stabs of the chord's top notes.
    for (int o = 0; o < 4; ++o)
      for (int n : chords[static_cast<size_t>(c)]) s.Pluck(b0 + static_cast<float>(o) + 0.5f, n + 12, 0.16f, 0.08f);
    if (bar >= 4) {
      const int line[] = {7, 10, 12, 10};
      for (int k = 0; k < 4; ++k) s.Pluck(b0 + static_cast<float>(k), line[k] - (c == 1 ? 2 : 0), 0.35f, 0.22f);
    }
  }
  return s.Done();
}

}  // namespace engine::audio

/*
 * Synthesises engine sounds from wavetables. Build turns each entry of kCharacters into single
 * cycles for closed and open throttle at several harmonic counts; BuildTables must have run before
 * a voice renders, since TableSample reads the shared tables directly. A name is resolved to a
 * character index and a variation, Begin resets a voice with them, and each Render call glides
 * towards the given targets and adds its samples to the output. Release only starts a fade; Render
 * completes it and marks the voice inactive.
 */
#include "platform/audio/EngineSynth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <mutex>

#include "platform/audio/Audio.h"

namespace engine::audio {
namespace {

using dsp::Clamp;

constexpr float kSr = static_cast<float>(kSampleRate);

// The characters. Numbers are voicing choices made by ear: lower, lumpier and more jittery for
// the big singles and twins, higher, smoother and brighter for the fours.
constexpr EngineCharacter kCharacters[] = {
    {.name = "Single", .cylinders = 1, .firingDegrees = {0, 0, 0, 0}, .cylinderGain = {1, 0, 0, 0},
     .cornerLow = 1.6f, .cornerHigh = 3.2f, .rolloffLow = 2.2f, .rolloffHigh = 1.25f,
     .lowpassMinHz = 650.f, .lowpassMaxHz = 2600.f, .body1Hz = 105.f, .body1Db = 4.f,
     .body2Hz = 470.f, .body2Db = 3.f, .jitter = 0.16f, .wobble = 0.006f, .combustionNoise = 0.44f,
     .intakeNoise = 0.60f, .crackle = 0.55f, .gain = 0.52f, .tunedHarmonic = 1},
    {.name = "Twin", .cylinders = 2, .firingDegrees = {0, 270, 0, 0}, .cylinderGain = {1, 0.9f, 0, 0},
     .cornerLow = 1.3f, .cornerHigh = 2.8f, .rolloffLow = 2.2f, .rolloffHigh = 1.25f,
     .lowpassMinHz = 850.f, .lowpassMaxHz = 3200.f, .body1Hz = 135.f, .body1Db = 3.5f,
     .body2Hz = 610.f, .body2Db = 2.5f, .jitter = 0.11f, .wobble = 0.005f, .combustionNoise = 0.36f,
     .intakeNoise = 0.56f, .crackle = 0.45f, .gain = 0.45f, .tunedHarmonic = 2},
    {.name = "VTwin", .cylinders = 2, .firingDegrees = {0, 405, 0, 0}, .cylinderGain = {1, 0.86f, 0, 0},
     .cornerLow = 1.2f, .cornerHigh = 2.6f, .rolloffLow = 2.3f, .rolloffHigh = 1.3f,
     .lowpassMinHz = 700.f, .lowpassMaxHz = 2800.f, .body1Hz = 115.f, .body1Db = 4.f,
     .body2Hz = 520.f, .body2Db = 3.f, .jitter = 0.14f, .wobble = 0.008f, .combustionNoise = 0.40f,
     .intakeNoise = 0.52f, .crackle = 0.5f, .gain = 0.4f, .tunedHarmonic = 2},
    {.name = "Triple", .cylinders = 3, .firingDegrees = {0, 240, 480, 0}, .cylinderGain = {1, 0.94f, 1.04f, 0},
     .cornerLow = 1.2f, .cornerHigh = 2.6f, .rolloffLow = 2.2f, .rolloffHigh = 1.25f,
     .lowpassMinHz = 1100.f, .lowpassMaxHz = 4200.f, .body1Hz = 185.f, .body1Db = 3.f,
     .body2Hz = 820.f, .body2Db = 2.5f, .jitter = 0.08f, .wobble = 0.004f, .combustionNoise = 0.32f,
     .intakeNoise = 0.52f, .crackle = 0.35f, .gain = 0.41f, .tunedHarmonic = 3},
    {.name = "Four", .cylinders = 4, .firingDegrees = {0, 182, 357, 541}, .cylinderGain = {1, 0.95f, 1.04f, 0.93f},
     .cornerLow = 1.1f, .cornerHigh = 2.6f, .rolloffLow = 2.1f, .rolloffHigh = 1.2f,
     .lowpassMinHz = 1400.f, .lowpassMaxHz = 5200.f, .body1Hz = 250.f, .body1Db = 2.5f,
     .body2Hz = 1100.f, .body2Db = 2.f, .jitter = 0.05f, .wobble = 0.003f, .combustionNoise = 0.28f,
     .intakeNoise = 0.48f, .crackle = 0.3f, .gain = 0.41f, .tunedHarmonic = 4},
    {.name = "V4", .cylinders = 4, .firingDegrees = {0, 90, 360, 450}, .cylinderGain = {1, 0.92f, 1.03f, 0.9f},
     .cornerLow = 1.1f, .cornerHigh = 2.4f, .rolloffLow = 2.2f, .rolloffHigh = 1.25f,
     .lowpassMinHz = 1200.f, .lowpassMaxHz = 4600.f, .body1Hz = 200.f, .body1Db = 3.f,
     .body2Hz = 900.f, .body2Db = 2.5f, .jitter = 0.07f, .wobble = 0.004f, .combustionNoise = 0.30f,
     .intakeNoise = 0.50f, .crackle = 0.4f, .gain = 0.46f, .tunedHarmonic = 2},
    {.name = "Electric", .cylinders = 0, .firingDegrees = {}, .cylinderGain = {},
     .cycleHzPerRpm = 4.f / 60.f, .cornerLow = 3.f, .cornerHigh = 6.f, .rolloffLow = 2.f, .rolloffHigh = 1.5f,
     .lowpassMinHz = 2500.f, .lowpassMaxHz = 7000.f, .body1Hz = 900.f, .body1Db = 2.f,
     .body2Hz = 3200.f, .body2Db = 2.f, .jitter = 0.f, .wobble = 0.0015f, .combustionNoise = 0.00f,
     .intakeNoise = 0.10f, .crackle = 0.f, .gain = 0.48f, .tunedHarmonic = 1, .electric = true},
};
constexpr int kCharacterCount = static_cast<int>(sizeof(kCharacters) / sizeof(kCharacters[0]));
constexpr auto kCharacterNames = [] {
  std::array<std::string_view, kCharacterCount> names{};
  for (int i = 0; i < kCharacterCount; ++i) names[static_cast<size_t>(i)] = kCharacters[i].name;
  return names;
}();

constexpr int kStride = EngineVoice::kTableSize + 1;  // one guard sample for interpolation
// Filled by Build and only read afterwards, so pointers into it stay valid and voices can share it
// without a lock.
std::vector<float> gTables;  // [character][load table][mip level][kStride]
std::once_flag gTablesOnce;

// Character is the outermost index, then load, then mip level: character 4 with load table 1
// starts at block 9 * kMipLevels. Build relies on the same layout when it writes.
const float* Table(int character, int loadTable, int mip) {
  return gTables.data() +
         static_cast<size_t>(((character * 2 + loadTable) * EngineVoice::kMipLevels + mip) * kStride);
}

// Harmonic magnitudes and phases of one cycle; `bright` selects the high-load voicing.
std::complex<float> Harmonic(const EngineCharacter& ch, int k, bool bright) {
  // Electric characters return early with a fixed list of amplitudes, because they have no
  // cylinders to sum over.
  const float kf = static_cast<float>(k);
  if (ch.electric) {
    // A motor's tone: the electrical frequency with a few odd harmonics, and an inverter whine
    // high up that rises with load.
    float a = 0;
    switch (k) {
      case 1: a = 1.f; break;
      case 2: a = 0.10f; break;
      case 3: a = 0.28f; break;
      case 5: a = 0.12f; break;
      case 7: a = 0.07f; break;
      case 11: a = 0.03f; break;
      case 12: a = bright ? 0.16f : 0.05f; break;
      case 24: a = bright ? 0.10f : 0.02f; break;
      default: break;
    }
    return {a, 0.f};
  }
  const float order = static_cast<float>(std::max(1, ch.cylinders));
  const float corner = (bright ? ch.cornerHigh : ch.cornerLow) * order;
  const float rolloff = bright ? ch.rolloffHigh : ch.rolloffLow;
  // Flat below the corner, then falling by rolloff * 6 dB per octave. The corner scales with the
  // cylinder count, so a Twin at low load turns over at harmonic 1.3 * 2 = 2.6.
  const float envelope = std::pow(1.f + std::pow(kf / corner, 2.f), -rolloff * 0.5f);
  // The phase of a one-pole response makes each pulse rise fast and decay slowly, like a
  // blow-down pulse, instead of a symmetric spike. The pipe smears the upper harmonics' phases,
  // which also keeps the peaks (and the limiter) down without changing the spectrum.
  dsp::Noise scatter(static_cast<uint32_t>(k) * 2654435761u + 12345u);
  // The noise is seeded by k alone, so a harmonic gets the same smear in both load tables and at
  // every mip level of a character, and blending those tables does not set different smears
  // against each other. The smear reaches its full range at harmonic 6 * order, which is 12 for a
  // Twin.
  const float smear = dsp::kPi * std::min(1.f, kf / (6.f * order)) * scatter.Bipolar();
  const float pulsePhase = -std::atan(kf / corner) + smear;
  // Closed-throttle cycles are more uneven than full-power ones.
  const float spread = bright ? 1.f : 1.6f;
  std::complex<float> sum{0, 0};
  for (int c = 0; c < ch.cylinders; ++c) {
    const float gain = 1.f + (ch.cylinderGain[static_cast<size_t>(c)] - 1.f) * spread;
    // Firing angles span a four-stroke cycle of 720 degrees, and a delay turns harmonic k by k
    // times its share of the cycle. For the Triple at 0, 240 and 480 the three terms nearly cancel
    // at k = 1 and add up to 2.98 at k = 3 in the bright table, which is why it sounds at three
    // times the cycle rate.
    const float angle = -dsp::kTwoPi * kf * ch.firingDegrees[static_cast<size_t>(c)] / 720.f;
    sum += std::polar(gain, angle);
  }
  // The pipe is tuned to the firing frequency, which is what makes the pitch follow the rpm.
  const float tuned = k == ch.tunedHarmonic ? 1.8f : 1.f;
  return sum * std::polar(envelope * tuned, pulsePhase);
}

void Build() {
  const int n = EngineVoice::kTableSize;
  gTables.assign(static_cast<size_t>(kCharacterCount * 2 * EngineVoice::kMipLevels * kStride), 0.f);
  std::vector<std::complex<float>> bins(static_cast<size_t>(n));
  for (int c = 0; c < kCharacterCount; ++c) {
    for (int t = 0; t < 2; ++t) {
      for (int m = 0; m < EngineVoice::kMipLevels; ++m) {
        // Level 0 holds 16 harmonics and each further level doubles that, so a low note can use a
        // rich table and a high one a table that does not alias.
        const int harmonics = 16 << m;
        // The transform works in place, so the previous table's samples must be cleared. Bin 0
        // stays zero, which keeps a constant offset out of the cycle.
        std::fill(bins.begin(), bins.end(), std::complex<float>{0, 0});
        for (int k = 1; k <= harmonics && k < n / 2; ++k) {
          const std::complex<float> h = Harmonic(kCharacters[c], k, t == 1);
          bins[static_cast<size_t>(k)] = h;
          // Mirroring the conjugate makes the inverse transform real, so taking only the real part
          // below loses nothing.
          bins[static_cast<size_t>(n - k)] = std::conj(h);
        }
        dsp::Fft(bins, true);
        float* out = const_cast<float*>(Table(c, t, m));
        double energy = 0;
        for (int i = 0; i < n; ++i) {
          out[i] = bins[static_cast<size_t>(i)].real();
          energy += static_cast<double>(out[i]) * out[i];
        }
        // Every table at the same RMS, so crossfading levels and loads keeps the loudness.
        const float rms = static_cast<float>(std::sqrt(energy / n));
        // This also absorbs the missing 1/n of the unscaled inverse transform. A silent table
        // stays silent instead of dividing by zero.
        const float scale = rms > 0 ? 0.25f / rms : 0.f;
        for (int i = 0; i < n; ++i) out[i] *= scale;
        // Must follow the scaling: the guard repeats the finished first sample, so interpolation
        // past the last one joins the cycle's start.
        out[n] = out[0];
      }
    }
  }
}

// tolower is undefined for negative values other than EOF, hence the detour through unsigned char.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// FNV-1a over lower-cased characters, so spelling a suffix in capitals gives the same voice. Zero
// is replaced because a variation of 0 means none.
uint32_t Hash(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<uint8_t>(Lower(c))) * 16777619u;
  return h ? h : 1u;
}

// Per-block smoothing factor for a time constant.
float BlockAlpha(float seconds, int frames) { return 1.f - std::exp(-static_cast<float>(frames) / (seconds * kSr)); }

}  // namespace

// Tries the whole name first, then the part before the first separator: "Twin_Scrambler" gives the
// Twin's index and the hash of "Scrambler". Returns -1 when neither matches or the name starts
// with a separator. variation may be null; otherwise it is set to 0 unless a suffix was used.
int ResolveEngineCharacter(std::string_view eventName, uint32_t* variation) {
  if (variation) *variation = 0;
  for (int i = 0; i < kCharacterCount; ++i)
    if (EqualsNoCase(eventName, kCharacters[i].name)) return i;
  const size_t cut = eventName.find_first_of("_- :");
  if (cut == std::string_view::npos || cut == 0) return -1;
  const std::string_view base = eventName.substr(0, cut);
  for (int i = 0; i < kCharacterCount; ++i) {
    if (EqualsNoCase(base, kCharacters[i].name)) {
      if (variation) *variation = Hash(eventName.substr(cut + 1));
      return i;
    }
  }
  return -1;
}

// Unlike ResolveEngineCharacter, this respects case and accepts no suffix.
int EngineCharacterIndex(std::string_view exactName) {
  for (int i = 0; i < kCharacterCount; ++i)
    if (kCharacters[i].name == exactName) return i;
  return -1;
}

// Out-of-range indices are clamped, so -1 from a failed lookup yields the first character, not an
// error.
const EngineCharacter& EngineCharacterAt(int index) {
  return kCharacters[std::clamp(index, 0, kCharacterCount - 1)];
}

int EngineCharacterCount() { return kCharacterCount; }

std::span<const std::string_view> EngineCharacterNames() { return kCharacterNames; }

// Repeated calls are harmless, and a thread that arrives during the build waits until the tables
// are complete.
void EngineVoice::BuildTables() { std::call_once(gTablesOnce, Build); }

// Puts every piece of running state back to a known start, so a reused voice carries nothing over.
// Equal variation and generation give the same noise sequence.
void EngineVoice::Begin(int character, uint32_t variation, uint32_t generation, const EngineTargets& start) {
  character_ = std::clamp(character, 0, kCharacterCount - 1);
  ch_ = &kCharacters[character_];
  generation_ = generation;
  active_ = true;
  releasing_ = false;
  phase_ = 0;
  // The floor of 1 Hz keeps the division by the average frequency in Render finite.
  cycleHz_ = std::max(1.f, start.rpm * ch_->cycleHzPerRpm * start.pitch);
  load_ = slowLoad_ = Clamp(start.load, 0.f, 1.f);
  volume_ = 0;  // rises from silence: no click at the start
  release_ = 1;
  pulseGain_ = pulseGainTarget_ = 1;
  burst_ = pop_ = 0;
  cutGain_ = 1;
  limiterClock_ = 0;
  noise_ = dsp::Noise(0x51ED270Bu ^ (variation * 2654435761u) ^ (generation * 40503u));
  if (variation != 0) {
    dsp::Noise v(variation);
    // Each named variation gets fixed offsets: formants within 10%, low-pass within 12% and jitter
    // within 25% of the character. The three draws share one sequence, so reordering them would
    // change how existing names sound.
    formantScale_ = 0.9f + 0.2f * v.Unipolar();
    lowpassScale_ = 0.88f + 0.24f * v.Unipolar();
    jitterScale_ = 0.75f + 0.5f * v.Unipolar();
  } else {
    formantScale_ = lowpassScale_ = jitterScale_ = 1;
  }
  wobbleFilter_ = dsp::OnePole{};
  wobbleFilter_.a = 0.02f;
  pulseGainFilter_ = dsp::OnePole{};
  pulseGainFilter_.SetTime(0.0015f, kSr);
  // Starting at 1 instead of the default 0 keeps the gain from dipping at the start; cutFilter_
  // needs the same.
  pulseGainFilter_.y = 1;
  cutFilter_ = dsp::OnePole{};
  cutFilter_.SetTime(0.003f, kSr);
  cutFilter_.y = 1;
  // Clears only the histories. The pop filter and DC blocker are tuned here once, while Render
  // retunes the other four for each block.
  for (dsp::Biquad* f : {&intake_, &popFilter_, &lowpass_, &body1_, &body2_, &dcBlock_}) f->Reset();
  popFilter_.BandPass(1400.f, 0.8f, kSr);
  dcBlock_.HighPass(25.f, 0.707f, kSr);
}

void EngineVoice::Release() { releasing_ = true; }

// Interpolates along the cycle, then between two mip levels, then between the closed and open
// throttle tables. It expects phase in [0, 1], a non-negative mip and load in [0, 1].
float EngineVoice::TableSample(float phase, float mip, float load) const {
  const float pos = phase * kTableSize;
  // A phase just below 1 can round up to 1.0f; the clamp then gives the last index with a fraction
  // of 1, which reads the guard sample.
  const int i = std::min(static_cast<int>(pos), kTableSize - 1);
  const float frac = pos - static_cast<float>(i);
  const int m0 = std::min(static_cast<int>(mip), kMipLevels - 1);
  const int m1 = std::min(m0 + 1, kMipLevels - 1);
  const float mw = mip - static_cast<float>(m0);
  auto read = [&](int t, int m) {
    const float* tab = Table(character_, t, m);
    return tab[i] + (tab[i + 1] - tab[i]) * frac;
  };
  const float dull = read(0, m0) + (read(0, m1) - read(0, m0)) * mw;
  const float bright = read(1, m0) + (read(1, m1) - read(1, m0)) * mw;
  return dull + (bright - dull) * load;
}

// Adds to out instead of overwriting it, so voices can be summed into one buffer. A call renders
// at most kMaxBlock samples, so longer spans have to be split by the caller.
void EngineVoice::Render(float* out, int frames, const EngineTargets& targets) {
  if (!active_ || frames <= 0) return;
  const EngineCharacter& ch = *ch_;
  frames = std::min(frames, kMaxBlock);

  // Block-rate targets, ramped linearly across the block so nothing steps audibly.
  const float rpm = Clamp(targets.rpm, 0.f, 30000.f);
  const float rpmNorm = Clamp(rpm / 12000.f, 0.f, 1.f);
  wobbleFilter_.Process(noise_.Bipolar());
  const float wobble = 1.f + ch.wobble * 8.f * wobbleFilter_.y;
  const float targetHz = Clamp(rpm * ch.cycleHzPerRpm * Clamp(targets.pitch, 0.1f, 4.f), 1.f, 900.f) * wobble;
  // Moves only part of the way to the target: 48 frames with a 12 ms time constant cover about 8%
  // of the gap.
  const float endHz = cycleHz_ + (targetHz - cycleHz_) * BlockAlpha(0.012f, frames);
  const float loadTarget = Clamp(targets.load, 0.f, 1.f);
  const float endLoad = load_ + (loadTarget - load_) * BlockAlpha(loadTarget > load_ ? 0.010f : 0.025f, frames);
  // Trails the real load by about 180 ms; the difference between the two is how a closing throttle
  // is noticed further down.
  slowLoad_ += (loadTarget - slowLoad_) * BlockAlpha(0.18f, frames);

  // The fade lasts 30 ms, which is 1440 samples at 48 kHz.
  if (releasing_) release_ = std::max(0.f, release_ - static_cast<float>(frames) / (0.03f * kSr));
  // With no load and no revs an electric motor falls to 0.2 * 0.6 = 0.12 of full loudness, a
  // combustion engine only to 0.55 * 0.8 = 0.44, so it still idles audibly.
  const float loudness = ch.electric ? (0.2f + 0.8f * endLoad) * (0.6f + 0.4f * rpmNorm)
                                     : (0.55f + 0.45f * endLoad) * (0.8f + 0.2f * rpmNorm);
  const float volTarget = Clamp(targets.volume, 0.f, 4.f) * loudness * ch.gain * release_;
  const float endVolume = volume_ + (volTarget - volume_) * BlockAlpha(0.008f, frames);

  const float avgHz = 0.5f * (cycleHz_ + endHz);
  // Chooses the level whose top harmonic lies near 12 kHz: 375 Hz gives log2(4) - 1 = 1, a table
  // of 32 harmonics. The next richer level reaches at most twice that, which stays within the 24
  // kHz limit. The small margin at the top keeps a level above m0 to blend with.
  mip_ = Clamp(std::log2(1500.f / avgHz) - 1.f, 0.f, static_cast<float>(kMipLevels - 1) - 0.001f);

  const float avgLoad = 0.5f * (load_ + endLoad);
  // Designing a filter replaces its coefficients but keeps its history, so retuning every block
  // does not restart it.
  lowpass_.LowPass(dsp::Lerp(ch.lowpassMinHz, ch.lowpassMaxHz, avgLoad) * lowpassScale_ * (0.75f + 0.25f * rpmNorm),
                   0.707f, kSr);
  body1_.Peak(ch.body1Hz * formantScale_, 1.4f, ch.body1Db * (0.6f + 0.4f * avgLoad), kSr);
  body2_.Peak(ch.body2Hz * formantScale_, 1.6f, ch.body2Db * (0.6f + 0.4f * avgLoad), kSr);
  intake_.BandPass((700.f + 1800.f * rpmNorm) * formantScale_, 1.2f, kSr);

  // A closing throttle at speed makes the exhaust pop.
  const float overrun = rpm > 3500.f ? Clamp((slowLoad_ - endLoad) * 3.f, 0.f, 1.f) : 0.f;

  float cutTarget = 1.f;
  if (targets.redline > 0.f && rpm >= targets.redline - 30.f) {
    limiterClock_ += static_cast<float>(frames) / kSr;
    // While the limiter is engaged, firing is cut for the first 32 ms of every 70 ms. The test
    // runs once per block, and cutFilter_ rounds off the edges.
    if (std::fmod(limiterClock_, 0.07f) < 0.032f) cutTarget = 0.1f;
  } else {
    limiterClock_ = 0;
  }
  const bool cutting = cutTarget < 1.f;

  const float firingHz = avgHz * static_cast<float>(std::max(1, ch.cylinders));
  // The burst's time constant is 0.3 of the mean firing interval, so about 4% is left when the
  // next evenly spaced pulse arrives, at any rpm.
  const float burstDecay = std::exp(-firingHz / (0.3f * kSr));
  const float popDecay = std::exp(-1.f / (0.004f * kSr));
  const float jitter = ch.jitter * jitterScale_ * (1.3f - 0.5f * avgLoad);

  const float invFrames = 1.f / static_cast<float>(frames);
  const float dHz = (endHz - cycleHz_) * invFrames;
  const float dLoad = (endLoad - load_) * invFrames;
  const float dVol = (endVolume - volume_) * invFrames;
  float hz = cycleHz_, load = load_, vol = volume_;

  for (int s = 0; s < frames; ++s) {
    const double prev = phase_;
    phase_ += hz / kSr;
    const bool wrapped = phase_ >= 1.0;
    if (wrapped) phase_ -= 1.0;
    if (!ch.electric) {
      for (int c = 0; c < ch.cylinders; ++c) {
        const double at = ch.firingDegrees[static_cast<size_t>(c)] / 720.0;
        // Finds the sample in which the phase passes a firing angle. After a wrap, the angle may
        // lie in the old cycle's tail or the new one's head: going from 0.9999 to 0.0001 fires the
        // cylinder at 0 but not one at 0.75. Without the wrap case, a cylinder at 0 would never
        // fire.
        const bool crossed = wrapped ? (prev < at || phase_ >= at) : (prev < at && phase_ >= at);
        if (!crossed) continue;
        // Each firing draws a new strength, held until the next one. A Single with no load and no
        // variation varies by 0.16 * 1.3, about 21% either way.
        pulseGainTarget_ = 1.f + jitter * noise_.Bipolar();
        burst_ = 1.f;
        // Rolled once per firing: a Single in full overrun pops with a chance of 0.55 * 0.5,
        // roughly 28%.
        const float popChance = ch.crackle * (0.5f * overrun + (cutting ? 0.35f : 0.f));
        if (popChance > 0.f && noise_.Unipolar() < popChance) pop_ = 0.5f + 0.5f * noise_.Unipolar();
      }
    }
    pulseGain_ = pulseGainFilter_.Process(pulseGainTarget_);
    cutGain_ = cutFilter_.Process(cutTarget);

    const float tone = TableSample(static_cast<float>(phase_), mip_, load) * pulseGain_ * cutGain_;
    burst_ *= burstDecay;
    const float white = noise_.Bipolar();
    const float combustion = white * burst_ * ch.combustionNoise * (0.3f + 0.7f * load) * cutGain_;
    // Intake noise grows with the square of the load, from 0.15 through 0.40 at half load to 1.15.
    // It is not scaled by cutGain_, so it carries on while the firing is cut.
    const float intake = intake_.Process(white * (0.35f + 0.65f * burst_)) * ch.intakeNoise * (0.15f + load * load);
    pop_ *= popDecay;
    const float popSig = pop_ > 1e-4f ? popFilter_.Process(noise_.Bipolar()) * pop_ * 1.5f : 0.f;

    float y = lowpass_.Process(tone + combustion + intake);
    // Pops join after the low-pass and body filters, so they stay bright when a closed throttle
    // has dulled the rest.
    y = body2_.Process(body1_.Process(y)) + popSig;
    y = dcBlock_.Process(y);
    out[s] += y * vol;

    hz += dHz;
    load += dLoad;
    vol += dVol;
  }
  // Storing the exact end values discards the rounding error that the per-sample additions gather.
  cycleHz_ = endHz;
  load_ = endLoad;
  volume_ = endVolume;
  // The smoothed volume lags behind release_, so the voice waits for both; stopping at the end of
  // the fade alone could click.
  if (releasing_ && release_ <= 0.f && volume_ < 1e-4f) active_ = false;
}

}  // namespace engine::audio

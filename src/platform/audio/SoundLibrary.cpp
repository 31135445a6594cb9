// The synthesised sound effects. Every sound is built from tones, filtered noise and bells with
// fixed seeds, so the library is identical on every run; each is normalised to a -6 dBFS peak.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/SynthKit.h"
#include "platform/runtime/Log.h"

namespace engine::audio {

// In Music.cpp.
SoundBuffer MakeMenuMusic();
SoundBuffer MakeRideMusic();

namespace {

using namespace synth;

// Last step for the effects here. A one-shot gets its edges faded so it doesn't click; a loop is
// left alone, since a fade would be heard as a dip at each repeat. Fading comes before
// normalising, so the peak is measured on what will really be played.
SoundBuffer Finish(Buf b, bool loopable = false, float peak = kMinus6Db) {
  if (!loopable) FadeEdges(b, 0.0005f, 0.004f);
  Normalize(b, peak);
  SoundBuffer out;
  out.samples = std::move(b);
  out.loopable = loopable;
  return out;
}

// A heavy low thud: a sine falling in pitch plus a muffled noise hit.
void AddThump(Buf& b, float start, float hz0, float hz1, float amp, float tau, uint32_t seed) {
  // All lengths hang on tau. With 0.09 the tone lasts 0.54 s and the noise 0.27 s, so the noise
  // marks the blow and the tone carries the weight.
  AddTone(b, {.start = start, .duration = tau * 6, .hz0 = hz0, .hz1 = hz1, .amp = amp, .attack = 0.002f, .tau = tau});
  AddNoise(b, {.start = start, .duration = tau * 3, .amp = amp * 0.6f, .attack = 0.0005f, .tau = tau * 0.35f,
               .filter = Filter::LowPass, .hz0 = 900, .q = 0.8f, .seed = seed});
}

// Crumpling sheet metal: noise through several narrow inharmonic resonances with a fast decay,
// re-struck a few times.
void AddCrunch(Buf& b, float start, float amp, float tau, float spread, uint32_t seed) {
  // One generator supplies the times, levels, pitches and the seeds of the bursts. Adding or
  // removing a draw shifts the ones after it and so changes the whole sound.
  dsp::Noise r(seed);
  const float bodies[] = {420.f, 970.f, 1730.f, 2890.f, 4150.f};
  for (int hitIndex = 0; hitIndex < 4; ++hitIndex) {
    // The first hit lands exactly on start at full level and takes no draw. The later three fall
    // up to spread afterwards and are softer: a draw of 0.5 gives 0.55 of amp.
    const float t0 = start + (hitIndex == 0 ? 0.f : r.Unipolar() * spread);
    const float a = amp * (hitIndex == 0 ? 1.f : 0.35f + 0.4f * r.Unipolar());
    for (float hz : bodies) {
      // Five resonant bursts per hit, each with its own seed, detuning and decay, so no two hits
      // ring alike. Initialisers in braces are evaluated left to right, which keeps the order of
      // draws fixed.
      AddNoise(b, {.start = t0, .duration = tau * 5, .amp = a * 1.6f, .attack = 0.0008f, .tau = tau * (0.6f + r.Unipolar()),
                   .filter = Filter::BandPass, .hz0 = hz * (0.9f + 0.2f * r.Unipolar()), .q = 6.f,
                   .seed = r.NextU32()});
    }
    // A short bright tick on top gives each hit its edge; with the five bands that makes 24 bursts
    // per crunch.
    AddNoise(b, {.start = t0, .duration = 0.05f, .amp = a * 0.5f, .tau = 0.012f, .filter = Filter::HighPass,
                 .hz0 = 2500, .seed = r.NextU32()});
  }
}

// Glass: many tiny bright grains thinning out over time.
void AddShatter(Buf& b, float start, float length, float amp, uint32_t seed) {
  dsp::Noise r(seed);
  const int grains = 48;
  for (int i = 0; i < grains; ++i) {
    const float u = r.Unipolar();
    // Squaring pulls the grains towards the start: a draw of 0.5 lands a quarter of the way in,
    // not halfway.
    const float t = start + length * u * u;  // dense at first
    // Uses the same u as the time, so late grains are also quieter. At u = 0.5 the first factor is
    // 0.6, and the second draw varies the level further.
    const float a = amp * (1.f - 0.8f * u) * (0.4f + 0.6f * r.Unipolar());
    // About half the grains ring as small bells and the rest are noise ticks, so the glass both
    // tinkles and crackles.
    if (r.Unipolar() < 0.5f) {
      AddBell(b, t, 2500.f + 5000.f * r.Unipolar(), a * 0.5f, 0.03f + 0.05f * r.Unipolar(), {1.f, 1.73f, 2.41f});
    } else {
      AddNoise(b, {.start = t, .duration = 0.04f, .amp = a, .tau = 0.006f + 0.01f * r.Unipolar(),
                   .filter = Filter::BandPass, .hz0 = 3000.f + 6000.f * r.Unipolar(), .q = 3.f, .seed = r.NextU32()});
    }
  }
}

// Bits of the bike tumbling down the road.
void AddDebris(Buf& b, float start, float length, int count, float amp, uint32_t seed) {
  dsp::Noise r(seed);
  for (int i = 0; i < count; ++i) {
    const float u = static_cast<float>(i) / static_cast<float>(count);
    // Each piece gets its own slot of length / count and is shifted by at most part of that slot.
    // The pieces therefore stay in order and spread out, unlike the shatter's free scatter. A
    // count of zero adds nothing.
    const float t = start + length * (u + 0.6f * r.Unipolar() / static_cast<float>(count));
    const float a = amp * (1.f - 0.7f * u);
    AddNoise(b, {.start = t, .duration = 0.12f, .amp = a, .tau = 0.02f + 0.03f * r.Unipolar(),
                 .filter = Filter::BandPass, .hz0 = 250.f + 900.f * r.Unipolar(), .q = 2.5f, .seed = r.NextU32()});
    // Some pieces also ring like metal, at the same moment as their knock and about a third of its
    // level.
    if (r.Unipolar() < 0.4f)
      AddBell(b, t, 600.f + 1400.f * r.Unipolar(), a * 0.35f, 0.05f, {1.f, 2.76f, 5.4f});
  }
}

SoundBuffer MakeCrash(int variant) {
  // Variants are 77 seeds apart and the layers use seed to seed + 4, so no two variants share a
  // seed. Higher variants are longer, lower and carry more debris: variant 0 lasts 1.6 s with 6
  // pieces, variant 3 lasts 2.35 s with 12.
  const uint32_t seed = 1000u + static_cast<uint32_t>(variant) * 77u;
  const float length = 1.6f + 0.25f * static_cast<float>(variant);
  Buf b = Silence(length);
  AddThump(b, 0.f, 95.f - 8.f * static_cast<float>(variant), 38.f, 0.9f, 0.09f, seed);
  AddCrunch(b, 0.f, 0.5f, 0.06f + 0.01f * static_cast<float>(variant), 0.25f, seed + 1);
  // Variant 2 is the one crash without glass, which sets it apart from its neighbours by more than
  // pitch.
  if (variant != 2) AddShatter(b, 0.01f, 0.7f, 0.35f, seed + 2);
  // Debris begins after the first blow and its span ends 0.25 s before the buffer does, which
  // leaves room for the last 0.12 s knock to finish.
  AddDebris(b, 0.25f, length - 0.5f, 6 + 2 * variant, 0.35f, seed + 3);
  // A scrape along the tarmac under everything.
  AddNoise(b, {.start = 0.15f, .duration = length - 0.2f, .amp = 0.18f, .attack = 0.1f, .tau = 0.5f,
               .release = 0.3f, .filter = Filter::BandPass, .hz0 = 1800, .hz1 = 900, .q = 1.5f, .seed = seed + 4});
  return Finish(std::move(b));
}

// Built from the same parts as a crash but over in about half a second. The re-strikes fall within
// 0.08 s, so they merge into one blow, and here variant 2 is the one that does get glass.
SoundBuffer MakeImpact(int variant) {
  const uint32_t seed = 2000u + static_cast<uint32_t>(variant) * 31u;
  Buf b = Silence(0.55f + 0.08f * static_cast<float>(variant));
  AddThump(b, 0.f, 120.f - 15.f * static_cast<float>(variant), 50.f, 0.8f, 0.06f, seed);
  AddCrunch(b, 0.f, 0.55f, 0.045f, 0.08f, seed + 1);
  if (variant == 2) AddShatter(b, 0.005f, 0.2f, 0.2f, seed + 2);
  return Finish(std::move(b));
}

// A vehicle rushing past: band noise that falls in pitch (Doppler) and swells then fades, with
// the car's own hum under it.
SoundBuffer MakeTrafficPass(int variant) {
  // Everything is computed sample by sample, because pitch, level and filters all follow the
  // distance in time from peakAt, the moment the vehicle goes by.
  const float length = 1.1f + 0.2f * static_cast<float>(variant);
  const float peakAt = 0.42f + 0.05f * static_cast<float>(variant);
  Buf b = Silence(length);
  dsp::Noise noise(3000u + static_cast<uint32_t>(variant));
  dsp::Biquad band, low;
  Osc hum(Wave::Saw);
  dsp::Biquad humFilter;
  humFilter.LowPass(400.f, 0.7f, kSr);
  const float hi = 2200.f - 300.f * static_cast<float>(variant), lo = 480.f + 60.f * static_cast<float>(variant);
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kSr;
    // Time from the peak, scaled differently on each side: the level is down to 37% at 0.16 s
    // before the peak but not until 0.32 s after it, so the vehicle arrives twice as fast as it
    // leaves.
    const float x = (t - peakAt) / (t < peakAt ? 0.16f : 0.32f);
    const float env = std::exp(-x * x);
    // The sweep is steepest as the vehicle passes, like a real Doppler shift.
    const float s = 0.5f - 0.5f * std::tanh((t - peakAt) / 0.12f);
    // Blends on a ratio scale, so the fall sounds even to the ear. s runs from near 1 through 0.5
    // at the peak to near 0; for variant 0 that is 2200 Hz, then about 1028 Hz, then 480 Hz.
    const float hz = lo * std::pow(hi / lo, s);
    // Filter coefficients are costly to work out and the pitch moves slowly, so they are refreshed
    // every 32 samples. Index 0 passes the test, so the filters are set before they are first
    // used.
    if ((i & 31) == 0) {
      band.BandPass(hz, 0.9f, kSr);
      low.LowPass(hz * 2.5f, 0.7f, kSr);
    }
    // A single noise value feeds both filters, so the hiss and the body under it move together as
    // one sound.
    const float n = noise.Bipolar();
    const float whoosh = band.Process(n) * 0.9f + low.Process(n) * 0.25f;
    // The hum bends with the same s as the noise, but less: for variant 0 it drops from about 95
    // Hz to about 75 Hz.
    const float humHz = (85.f + 10.f * static_cast<float>(variant)) * (0.88f + 0.24f * s);
    const float h = humFilter.Process(hum.Next(humHz)) * 0.35f;
    b[i] = (whoosh + h) * env;
  }
  return Finish(std::move(b));
}

// Horns: two (or three) slightly dissonant reed tones, rich in harmonics and pinched by a
// body resonance. `beeps` lists (start, length) pairs.
void AddHorn(Buf& b, const std::vector<float>& hz, const std::vector<std::pair<float, float>>& beeps, float body,
             float attack, Wave wave) {
  // Each beep is rendered in a buffer of its own and then mixed in, so filtering and drive act on
  // that beep alone and not on what b already holds.
  for (const auto& [start, len] : beeps) {
    Buf part = Silence(len);
    for (size_t k = 0; k < hz.size(); ++k)
      AddTone(part, {.start = 0, .duration = len, .hz0 = hz[k], .amp = 0.5f, .attack = attack, .tau = 1000.f,
                     .release = 0.03f, .wave = wave, .vibratoHz = 5.5f, .vibratoDepth = 0.002f});
    // Declared inside the loop so each beep starts with clean filter state and nothing rings over
    // from the one before.
    dsp::Biquad res, low;
    res.Peak(body, 2.f, 8.f, kSr);
    low.LowPass(body * 4.f, 0.7f, kSr);
    // Drive comes last, on the summed and filtered tones, so the notes of the chord distort
    // together as one horn would.
    for (float& v : part) v = Drive(low.Process(res.Process(v)), 1.8f);
    // The final false turns wrap-around off: these are one-shots, and a tail folded back to the
    // start would be wrong.
    const int s0 = Frames(start);
    for (size_t i = 0; i < part.size(); ++i) AddAt(b, s0 + static_cast<int>(i), part[i], false);
  }
}

SoundBuffer MakeCarHorn(int variant) {
  // The buffer must outlast the last beep. Variant 0 ends at 0.55 s of 0.6; the double beep ends
  // at 0.32 + 0.4 = 0.72 s of 0.75.
  Buf b = Silence(variant == 0 ? 0.6f : 0.75f);
  if (variant == 0) AddHorn(b, {415.f, 500.f}, {{0.f, 0.55f}}, 1100.f, 0.01f, Wave::Square);
  else AddHorn(b, {440.f, 554.f}, {{0.f, 0.22f}, {0.32f, 0.4f}}, 1300.f, 0.008f, Wave::Square);
  return Finish(std::move(b));
}

SoundBuffer MakeBusHorn(int variant) {
  Buf b = Silence(1.0f);
  // A single long blast or a short and a long one; both finish at 0.95 s, inside the one-second
  // buffer.
  if (variant == 0) AddHorn(b, {262.f, 330.f}, {{0.f, 0.95f}}, 800.f, 0.03f, Wave::Saw);
  else AddHorn(b, {294.f, 349.f}, {{0.f, 0.35f}, {0.45f, 0.5f}}, 750.f, 0.025f, Wave::Saw);
  return Finish(std::move(b));
}

SoundBuffer MakeTruckHorn(int variant) {
  // Air horns: a low chord with a slow, breathy attack.
  Buf b = Silence(1.5f);
  if (variant == 0) AddHorn(b, {155.f, 196.f, 233.f}, {{0.f, 1.4f}}, 520.f, 0.09f, Wave::Saw);
  else AddHorn(b, {139.f, 175.f, 208.f}, {{0.f, 0.5f}, {0.65f, 0.8f}}, 480.f, 0.08f, Wave::Saw);
  // Faint band-passed noise runs under the whole blast, through the gap between the two beeps as
  // well, and stands for the escaping air.
  AddNoise(b, {.start = 0, .duration = 1.45f, .amp = 0.05f, .attack = 0.05f, .tau = 0.6f, .filter = Filter::BandPass,
               .hz0 = 1500, .q = 1.f, .seed = 4100u + static_cast<uint32_t>(variant)});
  return Finish(std::move(b));
}

// Held while the button is down, so it loops: whole cycles of every tone fit in one second.
SoundBuffer MakeBikeHorn() {
  Buf c = Silence(1.0f);
  for (float hz : {470.f, 590.f}) {
    // A fresh oscillator per tone. Frequencies must be whole numbers of hertz here: 470 Hz ends
    // the second on a full cycle, while 470.5 Hz would stop halfway through one and click at each
    // repeat.
    Osc o(Wave::Pulse25);
    for (float& v : c) v += o.Next(hz) * 0.5f;
  }
  dsp::Biquad res, low;
  res.Peak(1500.f, 2.f, 8.f, kSr);
  low.LowPass(6000.f, 0.7f, kSr);
  // A plain pass would start the filters from rest, leaving the opening samples at odds with the
  // ones that end the loop. Looped sounds are filtered through ProcessLooped for that reason.
  ProcessLooped(c, [&](float x, size_t) { return Drive(low.Process(res.Process(x)), 1.8f); });
  return Finish(std::move(c), true);
}

SoundBuffer MakeMetalScrapeLoop() {
  // The 3 Hz squeal below makes six whole cycles in these two seconds. Change the length or the
  // rate and the product must stay a whole number.
  const float length = 2.0f;
  Buf b = Silence(length);
  dsp::Noise noise(5000);
  for (float& v : b) v = noise.Bipolar();
  // Grinding: the contact pressure wanders; a periodic random curve keeps the loop seamless.
  Buf grind = Silence(length);
  dsp::Noise g(5001);
  for (float& v : grind) v = g.Bipolar();
  dsp::OnePole gLow;
  // Slowing white noise to below about 9 Hz turns it into a wandering curve, but also makes it
  // very small, hence the peak measured after filtering.
  gLow.SetCutoff(9.f, kSr);
  ProcessLooped(grind, [&](float x, size_t) { return gLow.Process(x); });
  const float gp = Peak(grind);
  dsp::Biquad r1, r2, r3, hp;
  r1.BandPass(2150.f, 14.f, kSr);
  r2.BandPass(3420.f, 18.f, kSr);
  r3.BandPass(5230.f, 12.f, kSr);
  hp.HighPass(900.f, 0.7f, kSr);
  ProcessLooped(b, [&](float x, size_t i) {
    // Dividing by the peak brings the curve within -1 to 1, so the pressure stays between 0.1 and
    // 1 and the scrape never falls fully silent.
    const float p = 0.55f + 0.45f * grind[i] / gp;
    const float t = static_cast<float>(i) / kSr;
    const float squeal = 0.5f + 0.5f * std::sin(dsp::kTwoPi * 3.f * t);  // 3 cycles per loop
    return (hp.Process(x) * 0.35f + r1.Process(x) * 3.f * squeal + r2.Process(x) * 2.5f + r3.Process(x) * 2.f) * p;
  });
  return Finish(std::move(b), true);
}

SoundBuffer MakeCoin() {
  Buf b = Silence(0.5f);
  AddBell(b, 0.f, 988.f, 0.5f, 0.05f, {1.f, 2.f, 3.01f});
  // The second, higher bell enters 70 ms later while the first may still sound, and has the longer
  // tau, so the ear is left with the upper note.
  AddBell(b, 0.07f, 1319.f, 0.6f, 0.16f, {1.f, 2.f, 3.01f, 4.2f});
  return Finish(std::move(b));
}

// One tick per pass: looped, it counts at about twelve per second.
SoundBuffer MakeCoinCounter() {
  Buf b = Silence(0.085f);
  AddBell(b, 0.f, 1760.f, 0.5f, 0.018f, {1.f, 2.f, 3.01f});
  AddNoise(b, {.start = 0, .duration = 0.01f, .amp = 0.2f, .tau = 0.002f, .filter = Filter::HighPass, .hz0 = 4000, .seed = 5100});
  // Finish doesn't fade loops, so the fade is done here. Unlike the steady loops, this one is a
  // single tick and has to begin and end in silence to repeat without a click.
  FadeEdges(b, 0.0003f, 0.01f);
  return Finish(std::move(b), true);
}

// Layers in order of arrival: a crack, a falling sub tone, a roar whose filter closes from 2500 to
// 180 Hz, a slower brown rumble and finally debris.
SoundBuffer MakeExplosion() {
  Buf b = Silence(2.6f);
  AddNoise(b, {.start = 0, .duration = 0.06f, .amp = 0.8f, .tau = 0.012f, .seed = 6000});  // the crack
  AddTone(b, {.start = 0, .duration = 1.6f, .hz0 = 75.f, .hz1 = 28.f, .amp = 0.9f, .attack = 0.004f, .tau = 0.35f});
  AddNoise(b, {.start = 0, .duration = 2.5f, .amp = 0.9f, .attack = 0.01f, .tau = 0.55f, .release = 0.4f,
               .filter = Filter::LowPass, .hz0 = 2500, .hz1 = 180, .q = 0.8f, .seed = 6001});
  AddNoise(b, {.start = 0.05f, .duration = 2.5f, .amp = 0.8f, .attack = 0.1f, .tau = 0.9f, .release = 0.5f,
               .filter = Filter::LowPass, .hz0 = 260, .q = 0.7f, .seed = 6002, .brown = true});
  AddDebris(b, 0.3f, 1.6f, 8, 0.15f, 6003);
  // Driving the finished mix squeezes the layers together and lets the quiet tail come up against
  // the blast. Finish then sets the level, so a change of drive alters density and not peak.
  for (float& v : b) v = Drive(v, 1.5f);
  return Finish(std::move(b));
}

SoundBuffer MakeHit() {
  Buf b = Silence(0.4f);
  // A higher, shorter thump than the crash uses, with a triangle knock and a bright tick over it,
  // so it reads as a quick punch.
  AddThump(b, 0.f, 190.f, 60.f, 0.9f, 0.05f, 6100);
  AddTone(b, {.start = 0, .duration = 0.2f, .hz0 = 420.f, .hz1 = 300.f, .amp = 0.3f, .attack = 0.001f, .tau = 0.04f,
              .wave = Wave::Triangle});
  AddNoise(b, {.start = 0, .duration = 0.03f, .amp = 0.5f, .tau = 0.005f, .filter = Filter::HighPass, .hz0 = 2000, .seed = 6101});
  return Finish(std::move(b));
}

// Note helpers for the jingles: semitones from A4.
float Note(int semis) { return dsp::NoteHz(static_cast<float>(semis)); }
// Twelve steps make an octave, so D5 + 12 is D6 and C7 - 12 is 15, the same note as C6.
constexpr int C5 = 3, D5 = 5, E5 = 7, F5 = 8, G5 = 10, A5 = 12, B5 = 14, C6 = 15, E6 = 19, G6 = 22, C7 = 27;
constexpr int G4 = -2, C4 = -9, E4 = -5;

// A plucked, slightly square chime for jingles.
void AddChime(Buf& b, float start, int note, float amp, float tau, float duration = 0.8f) {
  // Three layers make the chime: this triangle for the note itself, a quieter octave that fades
  // sooner, and a faint square.
  AddTone(b, {.start = start, .duration = duration, .hz0 = Note(note), .amp = amp, .attack = 0.002f, .tau = tau,
              .release = 0.05f, .wave = Wave::Triangle});
  AddTone(b, {.start = start, .duration = duration, .hz0 = Note(note) * 2.f, .amp = amp * 0.3f, .attack = 0.002f,
              .tau = tau * 0.5f, .release = 0.05f});
  // Slightly sharp on purpose, so it beats against the main tone: a 1000 Hz note would waver 4.5
  // times a second. It lasts half as long, which leaves the tail pure.
  AddTone(b, {.start = start, .duration = duration * 0.5f, .hz0 = Note(note) * 1.0045f, .amp = amp * 0.25f,
              .attack = 0.002f, .tau = tau * 0.7f, .release = 0.05f, .wave = Wave::Square});
}

// A soft brass-like note: a saw through a low-pass that opens at the attack.
void AddBrass(Buf& b, float start, float duration, int note, float amp) {
  // Rendered apart from b because the moving filter below must colour this note alone and not the
  // ones already mixed.
  Buf part = Silence(duration);
  AddTone(part, {.start = 0, .duration = duration, .hz0 = Note(note), .amp = amp, .attack = 0.03f, .tau = 2.f,
                 .release = 0.12f, .wave = Wave::Saw, .vibratoHz = 5.f, .vibratoDepth = 0.003f});
  // A second saw, 0.3% sharp and without vibrato, thickens the note as if two players held it.
  AddTone(part, {.start = 0, .duration = duration, .hz0 = Note(note) * 1.003f, .amp = amp * 0.7f, .attack = 0.03f,
                 .tau = 2.f, .release = 0.12f, .wave = Wave::Saw});
  dsp::Biquad f;
  for (size_t i = 0; i < part.size(); ++i) {
    const float t = static_cast<float>(i) / kSr;
    // The cutoff starts at 3500 Hz and settles towards 900 Hz, passing about 1856 Hz after 0.15 s,
    // so each note speaks brightly and then mellows. It is refreshed every 32 samples, as that is
    // often enough for a slow sweep.
    if ((i & 31) == 0) f.LowPass(900.f + 2600.f * std::exp(-t / 0.15f), 0.9f, kSr);
    part[i] = f.Process(part[i]);
  }
  const int s0 = Frames(start);
  for (size_t i = 0; i < part.size(); ++i) AddAt(b, s0 + static_cast<int>(i), part[i], false);
}

void AddSparkle(Buf& b, float start, float length, int count, float amp, uint32_t seed) {
  dsp::Noise r(seed);
  for (int i = 0; i < count; ++i) {
    // Evenly spaced with a small random delay, so it glitters without a clear beat: ten bells over
    // 0.7 s sit about 70 ms apart. Levels fall steadily to a little under half of amp for ten
    // bells.
    const float t = start + length * static_cast<float>(i) / static_cast<float>(count) + 0.02f * r.Unipolar();
    AddBell(b, t, 2600.f + 2400.f * r.Unipolar(), amp * (1.f - 0.6f * static_cast<float>(i) / static_cast<float>(count)),
            0.06f, {1.f, 2.01f});
  }
}

SoundBuffer MakeLevelUp() {
  Buf b = Silence(1.3f);
  const int notes[] = {C5, E5, G5, C6};
  // A C major arpeggio, one note every 0.09 s. The last note gets a longer tau so the run comes to
  // rest on it.
  for (int i = 0; i < 4; ++i) AddChime(b, 0.09f * static_cast<float>(i), notes[i], 0.45f, i == 3 ? 0.45f : 0.18f, 1.0f);
  // Enters at 0.27 s, together with the fourth note, and turns the final C6 into a chord.
  AddChime(b, 0.27f, E6, 0.2f, 0.4f, 0.9f);
  AddSparkle(b, 0.3f, 0.7f, 10, 0.12f, 7000);
  return Finish(std::move(b));
}

SoundBuffer MakeFeatureUnlock() {
  Buf b = Silence(1.2f);
  for (int n : {G5, C6, E6}) AddChime(b, 0.f, n, 0.3f, 0.2f, 0.5f);
  // The second chord follows at 0.18 s and is held twice as long as the first. It ends at 1.18 s,
  // just inside the 1.2 s buffer.
  for (int n : {A5, D5 + 12, F5 + 12}) AddChime(b, 0.18f, n, 0.3f, 0.5f, 1.0f);
  AddSparkle(b, 0.15f, 0.8f, 12, 0.1f, 7100);
  return Finish(std::move(b));
}

SoundBuffer MakeMissionReward() {
  Buf b = Silence(1.6f);
  // Notes last 0.16 s but start 0.15 s apart, so each overlaps the next by 10 ms and the fanfare
  // has no gaps.
  AddBrass(b, 0.00f, 0.16f, G4, 0.4f);
  AddBrass(b, 0.15f, 0.16f, C5, 0.4f);
  AddBrass(b, 0.30f, 0.16f, E5, 0.4f);
  for (int n : {C5, E5, G5}) AddBrass(b, 0.45f, 1.1f, n, 0.3f);
  // The root an octave below gives the closing chord its weight. Chord notes are quieter than the
  // lead-in because four of them add up.
  AddBrass(b, 0.45f, 1.1f, C4, 0.3f);
  AddSparkle(b, 0.5f, 0.9f, 8, 0.08f, 7200);
  return Finish(std::move(b));
}

SoundBuffer MakeBuy(int variant) {
  Buf b = Silence(0.9f);
  if (variant == 0) {
    // Till drawer and bell.
    AddNoise(b, {.start = 0, .duration = 0.08f, .amp = 0.5f, .tau = 0.015f, .filter = Filter::BandPass, .hz0 = 900, .q = 2.f, .seed = 7300});
    AddBell(b, 0.05f, 2093.f, 0.5f, 0.25f, {1.f, 1.34f, 2.01f, 2.76f});
    AddBell(b, 0.05f, 2637.f, 0.35f, 0.22f, {1.f, 2.01f});
  } else {
    // A handful of coins.
    dsp::Noise r(7301);
    // Nine coins about 30 ms apart, each nudged at random, with the level sinking from 0.3 to 0.18
    // as the handful settles.
    for (int i = 0; i < 9; ++i)
      AddBell(b, 0.03f * static_cast<float>(i) + 0.02f * r.Unipolar(), 2400.f + 2600.f * r.Unipolar(),
              0.3f * (1.f - 0.05f * static_cast<float>(i)), 0.07f, {1.f, 1.58f, 2.33f});
    AddChime(b, 0.1f, C7 - 12, 0.3f, 0.25f, 0.7f);
  }
  return Finish(std::move(b));
}

// One tick at the start of a one-second buffer: looped, it ticks once a second.
SoundBuffer MakeClockTick() {
  Buf b = Silence(1.0f);
  AddNoise(b, {.start = 0, .duration = 0.03f, .amp = 0.6f, .tau = 0.004f, .filter = Filter::BandPass, .hz0 = 3200, .q = 1.5f, .seed = 7400});
  AddBell(b, 0.f, 1250.f, 0.35f, 0.012f, {1.f, 2.3f});
  return Finish(std::move(b), true);
}

SoundBuffer MakeButtonClick() {
  Buf b = Silence(0.07f);
  // The tone drops from 1900 to 1300 Hz in 50 ms: too short to be heard as a pitch, it gives the
  // click some body.
  AddTone(b, {.start = 0, .duration = 0.05f, .hz0 = 1900.f, .hz1 = 1300.f, .amp = 0.5f, .attack = 0.0005f, .tau = 0.008f});
  AddNoise(b, {.start = 0, .duration = 0.01f, .amp = 0.3f, .tau = 0.0015f, .filter = Filter::HighPass, .hz0 = 3000, .seed = 7500});
  return Finish(std::move(b));
}

SoundBuffer MakeWheelieEnd() {
  Buf b = Silence(0.55f);
  AddThump(b, 0.f, 80.f, 42.f, 0.9f, 0.07f, 7600);
  AddNoise(b, {.start = 0.01f, .duration = 0.12f, .amp = 0.4f, .tau = 0.025f, .filter = Filter::BandPass, .hz0 = 320, .q = 2.f, .seed = 7601});
  // The chain and fork rattle as the suspension settles.
  dsp::Noise r(7602);
  // Five small rattles, roughly 40 ms apart, fall from 0.12 to 0.048 in level.
  for (int i = 0; i < 5; ++i)
    AddBell(b, 0.03f + 0.04f * static_cast<float>(i) + 0.01f * r.Unipolar(), 900.f + 900.f * r.Unipolar(),
            0.12f * (1.f - 0.15f * static_cast<float>(i)), 0.02f, {1.f, 2.7f});
  return Finish(std::move(b));
}

SoundBuffer MakeRainLoop() {
  const float length = 4.f;
  Buf b = Silence(length);
  dsp::Noise n(8000);
  for (float& v : b) v = n.Bipolar() * 0.5f;
  // Drops, each a tiny filtered tick; written with wrap-around so the loop has no seam.
  dsp::Noise r(8001);
  // About 225 drops a second. One that starts at 3.995 s runs 7 ms past the end, and wrap places
  // that part at the start of the loop.
  for (int i = 0; i < 900; ++i) {
    const float t = length * r.Unipolar();
    AddNoise(b, {.start = t, .duration = 0.012f, .amp = 0.5f + 0.8f * r.Unipolar(), .tau = 0.002f,
                 .filter = Filter::BandPass, .hz0 = 1800.f + 5000.f * r.Unipolar(), .q = 2.f, .seed = r.NextU32(), .wrap = true});
  }
  dsp::Biquad hp, lp, lp2;
  hp.HighPass(350.f, 0.7f, kSr);
  lp.LowPass(7500.f, 0.7f, kSr);
  lp2.LowPass(900.f, 0.7f, kSr);
  // Filtering comes after the drops are mixed in, so they share the tone of the noise bed and
  // don't sit on top of it.
  ProcessLooped(b, [&](float x, size_t) {
    const float f = hp.Process(x);
    return lp.Process(f) + lp2.Process(f) * 0.6f;  // some body: rain on the road, not just hiss
  });
  return Finish(std::move(b), true);
}

SoundBuffer MakeWindLoop() {
  const float length = 4.f;
  Buf b = Silence(length);
  dsp::Noise n(8100);
  for (float& v : b) v = n.Bipolar();
  dsp::Biquad band, band2, low;
  ProcessLooped(b, [&](float x, size_t i) {
    const float t = static_cast<float>(i) / kSr;
    // Gusts and a wandering pitch: whole cycles per loop, so the loop is seamless.
    const float gust = 0.6f + 0.25f * std::sin(dsp::kTwoPi * 0.5f * t) + 0.15f * std::sin(dsp::kTwoPi * 1.25f * t + 1.f);
    // In four seconds the rates 0.25, 0.5, 1 and 1.25 Hz make 1, 2, 4 and 5 whole cycles. Any new
    // rate has to be a multiple of 0.25 Hz, or the level or pitch would jump at the seam. The
    // centre stays between 110 and 730 Hz.
    const float centre = 420.f + 220.f * std::sin(dsp::kTwoPi * 0.25f * t + 0.5f) + 90.f * std::sin(dsp::kTwoPi * 1.f * t);
    if ((i & 31) == 0) {
      band.BandPass(centre, 1.6f, kSr);
      band2.BandPass(centre * 2.7f, 6.f, kSr);  // a faint whistle
      low.LowPass(300.f, 0.6f, kSr);
    }
    return (band.Process(x) * 1.2f + band2.Process(x) * 0.35f + low.Process(x) * 0.5f) * gust;
  });
  return Finish(std::move(b), true);
}

SoundBuffer MakeThunder(int variant) {
  // Higher variants sound further away: they are longer, have more rolls and a lower cutoff, and
  // start later without the crack. Variant 0 has 4 rolls in 3.5 s, variant 2 has 6 in 5.1 s.
  const float length = 3.5f + 0.8f * static_cast<float>(variant);
  Buf b = Silence(length);
  const uint32_t seed = 8200u + 13u * static_cast<uint32_t>(variant);
  if (variant == 0) {  // close: a sharp crack first
    AddNoise(b, {.start = 0, .duration = 0.25f, .amp = 0.7f, .attack = 0.002f, .tau = 0.06f, .filter = Filter::HighPass, .hz0 = 700, .seed = seed});
  }
  dsp::Noise r(seed + 1);
  const int rolls = 4 + variant;
  for (int i = 0; i < rolls; ++i) {
    // Rolls start within roughly the first 55% of the sound, so the rest is left for them to die
    // away. The random delay keeps them from forming a rhythm.
    const float t = (variant == 0 ? 0.05f : 0.2f) + (length * 0.55f) * static_cast<float>(i) / static_cast<float>(rolls) +
                    0.2f * r.Unipolar();
    const float a = (1.f - 0.12f * static_cast<float>(i)) * (0.6f + 0.4f * r.Unipolar());
    // Capping the length keeps each roll's release inside the buffer. In variant 0 a roll starting
    // at 1.6 s is cut from 2.2 s to 1.9 s and so still fades out properly.
    AddNoise(b, {.start = t, .duration = std::min(2.2f, length - t), .amp = a, .attack = 0.03f + 0.08f * r.Unipolar(),
                 .tau = 0.35f + 0.4f * r.Unipolar(), .release = 0.3f, .filter = Filter::LowPass,
                 .hz0 = 420.f - 60.f * static_cast<float>(variant), .q = 0.8f, .seed = r.NextU32(), .brown = true});
  }
  // A very low bed under the whole sound joins the rolls, so there are no holes between them.
  AddNoise(b, {.start = 0.1f, .duration = length - 0.1f, .amp = 0.5f, .attack = 0.3f, .tau = 1.2f, .release = 0.5f,
               .filter = Filter::LowPass, .hz0 = 120, .q = 0.7f, .seed = seed + 2, .brown = true});
  return Finish(std::move(b));
}

SoundBuffer MakeSlotMachine() {
  Buf b = Silence(0.09f);
  AddNoise(b, {.start = 0, .duration = 0.015f, .amp = 0.5f, .tau = 0.002f, .filter = Filter::BandPass, .hz0 = 2500, .q = 1.5f, .seed = 8300});
  AddBell(b, 0.f, 1568.f, 0.4f, 0.025f, {1.f, 2.f, 2.99f});
  return Finish(std::move(b));
}

SoundBuffer MakeSpin() {
  Buf b = Silence(1.6f);
  AddTone(b, {.start = 0, .duration = 1.5f, .hz0 = 280.f, .hz1 = 1100.f, .amp = 0.3f, .attack = 0.05f, .tau = 3.f,
              .release = 0.3f, .wave = Wave::Triangle, .vibratoHz = 11.f, .vibratoDepth = 0.03f});
  AddNoise(b, {.start = 0, .duration = 1.5f, .amp = 0.5f, .attack = 0.3f, .tau = 3.f, .release = 0.4f,
               .filter = Filter::BandPass, .hz0 = 500, .hz1 = 3500, .q = 2.f, .seed = 8400});
  // A ratchet speeding up.
  float t = 0;
  // The time limit ends this loop, not the count: 22 ticks fit before 1.45 s. The count is a
  // backstop in case the spacing is made smaller.
  for (int i = 0; i < 30 && t < 1.45f; ++i) {
    AddNoise(b, {.start = t, .duration = 0.01f, .amp = 0.25f, .tau = 0.002f, .filter = Filter::BandPass, .hz0 = 3000, .q = 2.f,
                 .seed = 8401u + static_cast<uint32_t>(i)});
    // The gap shrinks by 7% per tick from 0.11 s, and the fixed 0.02 s keeps it from closing up
    // altogether.
    t += 0.09f * std::pow(0.93f, static_cast<float>(i)) + 0.02f;
  }
  return Finish(std::move(b));
}

SoundBuffer MakeFinish() {
  Buf b = Silence(2.0f);
  AddBrass(b, 0.00f, 0.14f, C5, 0.4f);
  AddBrass(b, 0.13f, 0.14f, C5, 0.4f);
  AddBrass(b, 0.26f, 0.14f, C5, 0.4f);
  // Three quick C5 notes lead here. The held chord, its low root and the cymbal all enter at 0.42
  // s so they land as one.
  for (int n : {C5, E5, G5, C6}) AddBrass(b, 0.42f, 1.4f, n, 0.25f);
  AddBrass(b, 0.42f, 1.4f, C4, 0.3f);
  AddNoise(b, {.start = 0.42f, .duration = 1.5f, .amp = 0.15f, .attack = 0.003f, .tau = 0.5f, .release = 0.3f,
               .filter = Filter::HighPass, .hz0 = 5000, .seed = 8500});  // cymbal
  return Finish(std::move(b));
}

SoundBuffer MakeHitDamage() {
  Buf b = Silence(0.4f);
  AddThump(b, 0.f, 110.f, 55.f, 0.9f, 0.05f, 8600);
  AddNoise(b, {.start = 0, .duration = 0.08f, .amp = 0.6f, .tau = 0.015f, .filter = Filter::LowPass, .hz0 = 1600, .seed = 8601});
  return Finish(std::move(b));
}

SoundBuffer MakeDamageHit() {
  Buf b = Silence(0.35f);
  AddNoise(b, {.start = 0, .duration = 0.06f, .amp = 0.8f, .tau = 0.008f, .filter = Filter::BandPass, .hz0 = 1300, .q = 1.2f, .seed = 8700});
  AddBell(b, 0.f, 690.f, 0.35f, 0.04f, {1.f, 2.32f, 4.1f});  // the baton's wood/rubber body
  // Enters 5 ms after the slap, so the hard contact is heard first and the weight follows.
  AddThump(b, 0.005f, 140.f, 70.f, 0.5f, 0.04f, 8701);
  return Finish(std::move(b));
}

SoundBuffer MakeUnlock() {
  Buf b = Silence(0.8f);
  AddNoise(b, {.start = 0, .duration = 0.02f, .amp = 0.5f, .tau = 0.003f, .filter = Filter::BandPass, .hz0 = 2200, .q = 2.f, .seed = 8800});
  AddNoise(b, {.start = 0.06f, .duration = 0.02f, .amp = 0.4f, .tau = 0.003f, .filter = Filter::BandPass, .hz0 = 1600, .q = 2.f, .seed = 8801});
  AddChime(b, 0.08f, E6, 0.35f, 0.12f, 0.4f);
  // Two clicks, the second lower, are followed by E6 and then B6, seven semitones up, so the sound
  // ends on a rise.
  AddChime(b, 0.18f, B5 + 12, 0.35f, 0.3f, 0.6f);
  return Finish(std::move(b));
}

SoundBuffer MakeRocket() {
  Buf b = Silence(2.6f);
  dsp::Noise n(8900);
  dsp::Biquad lp, rumble;
  rumble.LowPass(120.f, 0.7f, kSr);
  Osc whistle(Wave::Sine);
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kSr;
    // Rises over 0.25 s, holds until 0.6 s, then decays: 37% is left at 1.3 s and about 6% at the
    // end, which the edge fade in Finish takes to silence.
    const float env = std::min(1.f, t / 0.25f) * std::exp(-std::max(0.f, t - 0.6f) / 0.7f);
    // The hiss brightens as the rocket gathers speed, from 500 Hz to 5500 Hz over 1.2 s, after
    // which the cutoff holds.
    if ((i & 31) == 0) lp.LowPass(500.f + 5000.f * std::min(1.f, t / 1.2f), 0.9f, kSr);
    const float x = n.Bipolar();
    // The exponent makes the whistle climb by equal ratios: 400 Hz at the start, about 894 Hz at
    // 0.9 s and 2000 Hz from 1.8 s on.
    const float whistleHz = 400.f * std::pow(5.f, std::min(1.f, t / 1.8f));
    b[i] = (lp.Process(x) * 0.7f + rumble.Process(x) * 1.5f) * env + whistle.Next(whistleHz) * 0.12f * env;
  }
  return Finish(std::move(b));
}

SoundBuffer MakeFill() {
  Buf b = Silence(1.1f);
  AddTone(b, {.start = 0, .duration = 0.95f, .hz0 = 300.f, .hz1 = 1200.f, .amp = 0.35f, .attack = 0.03f, .tau = 10.f,
              .release = 0.05f, .wave = Wave::Triangle, .vibratoHz = 14.f, .vibratoDepth = 0.01f});
  // Tracks the first tone an octave above; both glide up two octaves in the same time, so they
  // stay in step.
  AddTone(b, {.start = 0, .duration = 0.95f, .hz0 = 600.f, .hz1 = 2400.f, .amp = 0.08f, .attack = 0.03f, .tau = 10.f,
              .release = 0.05f, .wave = Wave::Square});
  // Starts 20 ms before the glide ends, so the rise runs straight into the chime, and finishes
  // exactly at the 1.1 s buffer length.
  AddChime(b, 0.93f, C7 - 12, 0.35f, 0.06f, 0.17f);
  return Finish(std::move(b));
}

// Both signals share one recipe. The go signal is an octave higher and over three times as long,
// so it can't be mistaken for another beep.
SoundBuffer MakeCountdown(bool go) {
  Buf b = Silence(go ? 0.7f : 0.22f);
  const float hz = go ? 1760.f : 880.f;
  const float len = go ? 0.65f : 0.18f;
  AddTone(b, {.start = 0, .duration = len, .hz0 = hz, .amp = 0.4f, .attack = 0.003f, .tau = go ? 0.5f : 0.15f,
              .release = 0.03f, .wave = Wave::Square});
  AddTone(b, {.start = 0, .duration = len, .hz0 = hz, .amp = 0.4f, .attack = 0.003f, .tau = go ? 0.5f : 0.15f, .release = 0.03f});
  Buf out = Silence(static_cast<float>(b.size()) / kSr);
  dsp::Biquad lp;
  // Softens the square wave's upper harmonics; the sine beneath it at the same pitch strengthens
  // the note itself.
  lp.LowPass(5000.f, 0.7f, kSr);
  for (size_t i = 0; i < b.size(); ++i) out[i] = lp.Process(b[i]);
  return Finish(std::move(out));
}

}  // namespace

// Builds all the sounds and hands them to the mixer, returning when the last is registered. It
// lists the jobs, renders them on a few threads, then registers the results from the calling
// thread alone. A later call finds the menu music and does nothing.
void RegisterBuiltInSounds() {
  Mixer& m = Mixer::Get();
  if (m.Has(sound::kMenuMusic)) return;  // built already

  struct Job {
    // A view and not a copy, so the named text has to live until registration at the end.
    std::string_view name;
    std::function<SoundBuffer()> make;
    SoundBuffer result;
  };
  // The list must be complete before a thread starts, because growing it could move jobs that
  // workers are using. Menu music has to stay first, since the closing loop registers the list
  // backwards.
  std::vector<Job> jobs;
  auto add = [&](std::string_view name, std::function<SoundBuffer()> make) { jobs.push_back({name, std::move(make), {}}); };
  // The longest first, so the workers finish together.
  add(sound::kMenuMusic, MakeMenuMusic);
  add(sound::kRideMusic, MakeRideMusic);
  // The variant number is captured by value: the job runs long after this loop has ended, when a
  // reference to i would point at nothing.
  for (int i = 0; i < 4; ++i) add(sound::kCrash[i], [i] { return MakeCrash(i); });
  for (int i = 0; i < 3; ++i) add(sound::kThunder[i], [i] { return MakeThunder(i); });
  add(sound::kExplosion, MakeExplosion);
  add(sound::kRainLoop, MakeRainLoop);
  add(sound::kWindLoop, MakeWindLoop);
  for (int i = 0; i < 3; ++i) add(sound::kImpact[i], [i] { return MakeImpact(i); });
  for (int i = 0; i < 3; ++i) add(sound::kTrafficPass[i], [i] { return MakeTrafficPass(i); });
  for (int i = 0; i < 2; ++i) {
    add(sound::kCarHorn[i], [i] { return MakeCarHorn(i); });
    add(sound::kBusHorn[i], [i] { return MakeBusHorn(i); });
    add(sound::kTruckHorn[i], [i] { return MakeTruckHorn(i); });
    add(sound::kBuy[i], [i] { return MakeBuy(i); });
  }
  add(sound::kBikeHorn, MakeBikeHorn);
  add(sound::kMetalScrapeLoop, MakeMetalScrapeLoop);
  add(sound::kCoin, MakeCoin);
  add(sound::kCoinCounter, MakeCoinCounter);
  add(sound::kHit, MakeHit);
  add(sound::kLevelUp, MakeLevelUp);
  add(sound::kFeatureUnlock, MakeFeatureUnlock);
  add(sound::kMissionReward, MakeMissionReward);
  add(sound::kClockTick, MakeClockTick);
  add(sound::kButtonClick, MakeButtonClick);
  add(sound::kWheelieEnd, MakeWheelieEnd);
  add(sound::kSlotMachine, MakeSlotMachine);
  add(sound::kSpin, MakeSpin);
  add(sound::kFinish, MakeFinish);
  add(sound::kHitDamage, MakeHitDamage);
  add(sound::kDamageHit, MakeDamageHit);
  add(sound::kUnlock, MakeUnlock);
  add(sound::kRocket, MakeRocket);
  add(sound::kFill, MakeFill);
  add(sound::kCountdownBeep, [] { return MakeCountdown(false); });
  add(sound::kCountdownGo, [] { return MakeCountdown(true); });

  // Every sound is a pure function of fixed seeds, so building them on a few threads gives the
  // same library as building them one by one, in a fraction of the start-up time.
  std::atomic<size_t> next{0};
  auto work = [&] {
    // fetch_add hands each index to exactly one thread, so no two write the same result and no
    // lock is needed. A thread stops once it draws an index past the end.
    for (size_t i; (i = next.fetch_add(1)) < jobs.size();) jobs[i].result = jobs[i].make();
  };
  // hardware_concurrency may return 0, and subtracting 1 from that would wrap round to a huge
  // number; max prevents it. One core or an unknown count gives no helpers, two cores give one,
  // four or more give three.
  const unsigned helpers = std::min(3u, std::max(1u, std::thread::hardware_concurrency()) - 1u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < helpers; ++t) {
    try {
      // The thread gets its own copy of work, but that copy still refers to jobs and next here, so
      // the threads must be joined before this function returns.
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no threads to be had: this thread does it all
    }
  }
  // The calling thread takes jobs too, which both uses its core and gets everything built when
  // there are no helpers.
  work();
  // Running out of indices doesn't mean the helpers have finished their last sound. Joining waits
  // for that and makes their results visible here before they are moved out.
  for (std::thread& t : threads) t.join();

  // The menu music goes in last: its presence marks the library as built.
  for (size_t i = jobs.size(); i-- > 0;) m.RegisterSound(jobs[i].name, std::move(jobs[i].result));
}

}  // namespace engine::audio

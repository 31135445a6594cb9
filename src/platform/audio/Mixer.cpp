// The mixer. Main-thread methods turn calls into small commands on a lock-free ring; Render
// (the device callback, or the app when there is no device) applies them at the start of each
// call and mixes in 64-frame blocks, ramping every gain across a block so changes never click.
//
// Bus layout: Effects and Engine → reverb send → master; Music and Ui → master dry. The master
// has a peak limiter and a soft clipper, so the output never leaves [-1, 1].
#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <unordered_map>

#include "platform/audio/Audio.h"
#include "platform/audio/Dsp.h"
#include "platform/audio/EngineSynth.h"
#include "platform/audio/Reverb.h"
#include "platform/audio/Wav.h"
#include "platform/runtime/Log.h"

namespace engine::audio {
namespace {

// The scratch buffers in Impl are sized by this, and EngineVoice::Render accepts at most 256
// frames, so the block length must stay within that limit.
constexpr int kBlock = 64;                  // frames per mixing block (1.3 ms)
constexpr size_t kCommandCapacity = 2048;
constexpr size_t kDumpRingFloats = 1 << 18;  // 2.7 s of stereo while a device runs
constexpr float kSr = static_cast<float>(kSampleRate);
// This is a linear slew. At 1/480 per frame a 64-frame block moves a gain by at most 0.133, so a
// fall from 1 to 0 lands in the eighth block.
constexpr float kGainSlewPerFrame = 1.f / (0.010f * kSr);  // group/master: full scale in 10 ms
constexpr float kVolumeGlideSeconds = 0.005f;              // SetVolume
constexpr float kLimiterThreshold = 0.89f;
constexpr float kLimiterRelease = 1.f / (0.08f * kSr);  // per sample: recovers over ~80 ms
// A voice handle packs the slot into its low 6 bits and a generation into the remaining 26, so
// raising this shortens the generation range.
constexpr int kSlotBits = 6;
static_assert((1 << kSlotBits) >= kMaxVoices);

struct SoundData {
  std::string name;
  SoundBuffer buffer;
};

enum class Op : uint8_t {
  Play, Stop, Volume, Pitch, Pan, Fade, StopGroup, StopEverything, GroupGain, MasterGain, ReverbWet,
  EngineStart, EngineStop
};

// One message from the main thread to the audio side. It carries plain values plus a pointer to
// sample data that has to outlive the command and the voice it starts, which is why registered
// sounds are kept for the life of the mixer.
struct Command {
  Op op = Op::Play;
  uint8_t slot = 0;
  uint8_t group = 0;
  bool loop = false;
  uint32_t gen = 0;
  const float* samples = nullptr;  // Play
  uint32_t length = 0;              // Play: frames
  uint8_t character = 0;            // EngineStart
  uint32_t variation = 0;           // EngineStart
  // Play uses volume, pitch, pan and fade-in seconds. Fade uses volume and seconds. The stop
  // commands put their fade time in a, and the remaining ones that carry a value put it there too.
  float a = 0, b = 0, c = 0, d = 0;  // the values, in the order of the call's arguments
};

// Playback state owned by the audio side. Volume and envelope are separate factors, so a stop or
// fade-in can run while FadeTo is still moving the volume. Both are ramped linearly towards their
// targets by a per-frame step.
struct Voice {
  const float* samples = nullptr;
  uint32_t length = 0;
  bool loop = false;
  bool active = false;
  bool stopAtZero = false;
  int group = 0;
  uint32_t gen = 0;
  double pos = 0;
  float pitch = 1, pitchTarget = 1;
  float pan = 0, panTarget = 0;
  float volume = 1, volumeTarget = 1, volumeStep = 0;  // step: per frame
  float env = 1, envTarget = 1, envStep = 0;           // fade-in / stop envelope
};

// The live engine parameters bypass the command ring, since just the latest value matters and a
// full ring cannot drop it. The fields are independent atomics read with relaxed order, so one
// block may combine a new rpm with the previous load.
struct EngineShared {
  std::atomic<float> rpm{1000.f}, load{0.f}, volume{1.f}, pitch{1.f}, redline{0.f};
};

// Main-thread bookkeeping for an engine. inUse turns false as soon as a stop is sent, while the
// matching EngineVoice may still be fading out on the audio side.
struct EngineSlot {
  bool inUse = false;
  uint32_t gen = 0;
  uint64_t stoppedAt = 0;  // serial of the last stop: the longest-idle slot is reused first
  int character = -1;
  char eventName[64] = {};
};

struct StringHash {
  using is_transparent = void;
  // Together with is_transparent and std::equal_to<> this lets byName be searched with a
  // string_view without building a std::string for each lookup.
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

float Approach(float value, float target, float maxStep) {
  // The min and max stop the value exactly on its target, so a step that is too large cannot
  // overshoot and a finished ramp compares equal to its target.
  if (value < target) return std::min(target, value + maxStep);
  return std::max(target, value - maxStep);
}

// Clamps, and replaces a NaN or infinity by `fallback` with one log line per kind of value.
float Sane(float v, float lo, float hi, float fallback, const char* what) {
  // std::clamp passes a NaN through, so non-finite input has to be caught before it. The set of
  // reported kinds has no lock, so this belongs to the main-thread methods and must not be called
  // while rendering.
  if (!std::isfinite(v)) {
    static std::set<std::string> reported;
    if (reported.insert(what).second) Log::Warn("Audio: {} is not a number; using {}", what, fallback);
    return fallback;
  }
  return std::clamp(v, lo, hi);
}

int GroupIndex(Group g) {
  const int i = static_cast<int>(g);
  // An out-of-range enum value falls back to Effects, because the result indexes the group arrays
  // on both threads.
  return i >= 0 && i < kGroupCount ? i : static_cast<int>(Group::Effects);
}

float SoftClip(float x) {
  constexpr float t = 0.9f;
  const float a = std::fabs(x);
  if (a <= t) return x;
  // The curve continues the straight part at 0.9 with the same slope and approaches 1 without
  // passing it. For x = 1.0 the tanh argument is 1, giving 0.9 + 0.1 × 0.762 = 0.976.
  const float y = t + (1.f - t) * std::tanh((a - t) / (1.f - t));
  return x < 0 ? -y : y;
}

}  // namespace

struct Mixer::Impl {
  // ---- main thread ----
  std::vector<std::unique_ptr<SoundData>> sounds;  // never shrinks: voices point into it
  std::unordered_map<std::string, const SoundData*, StringHash, std::equal_to<>> byName;
  std::set<std::string, std::less<>> warnedNames;
  // The generation last handed out for each slot. A slot is free when finishedGen holds the same
  // number, which is also the starting state, as both begin at 0.
  std::array<uint32_t, kMaxVoices> issuedGen{};
  std::array<uint64_t, kMaxVoices> startSerial{};
  std::array<bool, kMaxVoices> slotLoops{};
  // A shared, increasing counter that orders voice starts and engine stops, used to find the
  // oldest voice or the longest-idle engine slot.
  uint64_t serial = 0;
  std::array<EngineSlot, kMaxEngines> engineSlots{};
  uint32_t engineGenCounter = 0;
  std::array<float, kGroupCount> groupVolume{};
  std::array<bool, kGroupCount> groupMuted{};
  float masterVolume = 1;
  bool initialised = false;
  bool sdlAudio = false;
  SDL_AudioDeviceID device = 0;
  double pumpCarry = 0;
  WavWriter dump;
  bool warnedRingFull = false;

  // ---- shared ----
  dsp::SpscRing<Command, kCommandCapacity> commands;
  std::array<std::atomic<uint32_t>, kMaxVoices> finishedGen{};
  std::array<EngineShared, kMaxEngines> engineShared;
  std::atomic<uint64_t> framesRendered{0};
  std::atomic<bool> deviceRunning{false};
  std::atomic<bool> capture{false};
  std::atomic<uint32_t> dumpDropped{0};
  dsp::SpscRing<float, kDumpRingFloats> dumpRing;

  // ---- audio thread (the main thread when there is no device) ----
  std::array<Voice, kMaxVoices> voices{};
  std::array<EngineVoice, kMaxEngines> engines{};
  std::array<float, kGroupCount> groupCur{}, groupTarget{};
  float masterCur = 1, masterTarget = 1;
  float wetCur = 0, wetTarget = 0;
  bool reverbIdle = true;
  float limiterGain = 1;
  Reverb reverb;
  float fxL[kBlock], fxR[kBlock], dryL[kBlock], dryR[kBlock], wetL[kBlock], wetR[kBlock], mono[kBlock];

  Impl() {
    EngineVoice::BuildTables();
    groupVolume.fill(1.f);
    groupMuted.fill(false);
    ResetState();
  }

  // Only while no device thread runs.
  void ResetState() {
    // Queued commands are thrown away first, so a Play from before the reset cannot start a voice
    // afterwards.
    Command discard;
    while (commands.Pop(discard)) {
    }
    for (int i = 0; i < kMaxVoices; ++i) {
      voices[static_cast<size_t>(i)] = Voice{};
      // Marking the last issued generation as finished frees every slot and makes old handles
      // report that they are not playing. issuedGen itself is kept, so the next Play in a slot
      // gets a new number and an old handle cannot match it. engineGenCounter is left running for
      // the same reason.
      finishedGen[static_cast<size_t>(i)].store(issuedGen[static_cast<size_t>(i)]);
    }
    for (EngineVoice& e : engines) e = EngineVoice{};
    for (EngineSlot& s : engineSlots) s = EngineSlot{};
    groupVolume.fill(1.f);
    groupMuted.fill(false);
    groupCur.fill(1.f);
    groupTarget.fill(1.f);
    masterVolume = masterCur = masterTarget = 1;
    wetCur = wetTarget = 0;
    reverb.Clear();
    reverbIdle = true;
    limiterGain = 1;
    pumpCarry = 0;
    framesRendered.store(0);
  }

  bool Send(const Command& c) {
    // The ring allows one consumer. While a device runs that is its callback, so a full ring can
    // only be reported from here; without a device the main thread is the consumer and may drain
    // it itself.
    if (commands.Push(c)) return true;
    if (!deviceRunning.load(std::memory_order_acquire)) {
      // Nobody else consumes: apply what is queued here and make room.
      Drain();
      return commands.Push(c);
    }
    if (!warnedRingFull) {
      warnedRingFull = true;
      Log::Warn("Audio: command queue full; dropping commands until the device catches up");
    }
    return false;
  }

  // ---------------- audio side ----------------
  void Finish(int slot) {
    Voice& v = voices[static_cast<size_t>(slot)];
    v.active = false;
    // The release store pairs with the acquire loads in AllocateSlot and IsPlaying. It is the one
    // signal that hands the slot back to the main thread, so it comes after the voice has been
    // made inactive.
    finishedGen[static_cast<size_t>(slot)].store(v.gen, std::memory_order_release);
  }

  void StopVoice(Voice& v, float seconds) {
    v.envTarget = 0;
    v.stopAtZero = true;
    // A stop without a fade time still takes one block of 64 frames, which avoids the click of a
    // hard cut.
    const float frames = seconds > 0 ? seconds * kSr : static_cast<float>(kBlock);
    // The step is derived from the current envelope, so the fade lasts the requested time from
    // wherever it starts. A voice at 0.5 stopped over 1 s gets 0.5 / 48000 per frame. The floor
    // keeps the step above zero for a voice that is already silent.
    v.envStep = std::max(v.env, 1e-6f) / frames;
  }

  Voice* Target(const Command& c) {
    Voice& v = voices[c.slot];
    // Commands for a voice that has ended, or whose slot now holds another generation, are
    // ignored, so a late Stop cannot hit a newer sound.
    return v.active && v.gen == c.gen ? &v : nullptr;
  }

  void Apply(const Command& c) {
    switch (c.op) {
      case Op::Play: {
        Voice& v = voices[c.slot];
        // Starting from a fresh Voice clears every ramp and stop flag of the previous occupant,
        // which may still be sounding when AllocateSlot had to take over a busy slot.
        v = Voice{};
        v.samples = c.samples;
        v.length = c.length;
        v.loop = c.loop;
        v.active = true;
        v.group = c.group;
        v.gen = c.gen;
        // Current values and targets are set together, so a new voice begins at its requested
        // volume, pitch and pan instead of gliding there from the defaults.
        v.volume = v.volumeTarget = c.a;
        v.pitch = v.pitchTarget = c.b;
        v.pan = v.panTarget = c.c;
        if (c.d > 0) {
          v.env = 0;
          v.envTarget = 1;
          v.envStep = 1.f / (c.d * kSr);
        }
        break;
      }
      case Op::Stop:
        if (Voice* v = Target(c)) StopVoice(*v, c.a);
        break;
      case Op::Volume:
      case Op::Fade:
        if (Voice* v = Target(c)) {
          v->volumeTarget = c.a;
          const float seconds = c.op == Op::Volume ? kVolumeGlideSeconds : std::max(c.b, 1e-4f);
          // The step is sized so the change takes the given time whatever its distance. SetVolume
          // from 1 to 0.5 over 5 ms moves 0.5 / 240 per frame and arrives in the fourth block. The
          // 1e-4 s floor on Fade prevents a division by zero.
          v->volumeStep = std::fabs(c.a - v->volume) / (seconds * kSr);
        }
        break;
      case Op::Pitch:
        if (Voice* v = Target(c)) v->pitchTarget = c.a;
        break;
      case Op::Pan:
        if (Voice* v = Target(c)) v->panTarget = c.a;
        break;
      case Op::StopGroup:
        for (Voice& v : voices)
          if (v.active && v.group == c.group) StopVoice(v, c.a);
        break;
      case Op::StopEverything:
        for (Voice& v : voices)
          if (v.active) StopVoice(v, c.a);
        break;
      case Op::GroupGain:
        groupTarget[c.group] = c.a;
        break;
      case Op::MasterGain:
        masterTarget = c.a;
        break;
      case Op::ReverbWet:
        wetTarget = c.a;
        break;
      case Op::EngineStart: {
        EngineTargets t;
        // The values are read when the command is applied, not when it was sent. If SetRpm(5000)
        // follows Start before the next Render, the voice begins at 5000 rpm rather than at the
        // 1000 stored by Start.
        t.rpm = engineShared[c.slot].rpm.load(std::memory_order_relaxed);
        t.pitch = engineShared[c.slot].pitch.load(std::memory_order_relaxed);
        engines[c.slot].Begin(c.character, c.variation, c.gen, t);
        break;
      }
      case Op::EngineStop:
        // The generation check keeps a stop meant for an earlier engine from releasing one that
        // has since begun in the same slot.
        if (engines[c.slot].Active() && engines[c.slot].Generation() == c.gen) engines[c.slot].Release();
        break;
    }
  }

  void Drain() {
    Command c;
    while (commands.Pop(c)) Apply(c);
  }

  void MixVoice(int slot, int n, const float* gStart, const float* gEnd) {
    Voice& v = voices[static_cast<size_t>(slot)];
    // The gain at the block's start is taken before the ramps advance and the one at its end after
    // them, and the mix moves linearly between the two. The group gains come in as such a pair as
    // well, so consecutive blocks join without a step.
    const float v0 = v.volume * v.env * gStart[v.group];
    v.volume = Approach(v.volume, v.volumeTarget, v.volumeStep * static_cast<float>(n));
    v.env = Approach(v.env, v.envTarget, v.envStep * static_cast<float>(n));
    if (v.envTarget == 0.f && v.env < 1e-5f) v.env = 0.f;  // rounding must not add a block to a fade
    const float v1 = v.volume * v.env * gEnd[v.group];
    // Pitch and pan close 30 % of the remaining distance per block, so after ten blocks, about 13
    // ms, less than 3 % is left. Both are constant within a block.
    v.pitch += (v.pitchTarget - v.pitch) * 0.3f;
    v.pan += (v.panTarget - v.pan) * 0.3f;
    // The rate is in source samples per output frame, so at pitch 1 a buffer plays at the mixer's
    // own sample rate. The floor keeps the position moving forward, so a one-shot reaches its end.
    const double rate = std::max(0.01f, v.pitch);

    if (v0 <= 0.f && v1 <= 0.f) {
      // Inaudible (muted group, silent fade): keep time moving without mixing.
      v.pos += rate * n;
      if (v.pos >= v.length) {
        if (v.loop) v.pos = std::fmod(v.pos, static_cast<double>(v.length));
        else Finish(slot);
      }
    } else {
      const bool toFx = v.group == static_cast<int>(Group::Effects) || v.group == static_cast<int>(Group::Engine);
      float* outL = toFx ? fxL : dryL;
      float* outR = toFx ? fxR : dryR;
      // Pan -1 … 1 maps to an angle of 0 … 90°. At pan 0.5 it is 67.5°, so the left gain is 0.383
      // × 1.414 = 0.54 while the right one would be 1.31 and is capped at 1: panning lowers the
      // far side without boosting the near one.
      const float angle = (std::clamp(v.pan, -1.f, 1.f) + 1.f) * (dsp::kPi / 4.f);
      // Centre is unity on both sides; a hard pan is unity on one side.
      const float pl = std::min(1.f, std::cos(angle) * 1.41421356f);
      const float pr = std::min(1.f, std::sin(angle) * 1.41421356f);
      const float dg = (v1 - v0) / static_cast<float>(n);
      float g = v0;
      const float* data = v.samples;
      const uint32_t len = v.length;
      double pos = v.pos;
      for (int s = 0; s < n; ++s) {
        const uint32_t i = static_cast<uint32_t>(pos);
        const float frac = static_cast<float>(pos - i);
        const float a = data[i];
        // Past the last sample a loop interpolates towards its first one, which keeps the seam
        // smooth, and a one-shot towards zero, so it ends on silence. The index i is below len
        // here because pos is wrapped or the voice finished as soon as it reaches the end.
        const float b = i + 1 < len ? data[i + 1] : (v.loop ? data[0] : 0.f);
        const float x = (a + (b - a) * frac) * g;
        outL[s] += x * pl;
        outR[s] += x * pr;
        g += dg;
        pos += rate;
        if (pos >= len) {
          if (v.loop) {
            // fmod keeps the fractional overshoot, so the loop length stays exact at any pitch,
            // and it also copes with a step longer than the whole buffer.
            pos = std::fmod(pos, static_cast<double>(len));
          } else {
            Finish(slot);
            break;
          }
        }
      }
      v.pos = pos;
    }
    // Checked after mixing, so the block in which the envelope reaches zero is still heard as a
    // ramp. The active test avoids finishing a voice twice when it ran out of samples in the same
    // block.
    if (v.active && v.stopAtZero && v.env <= 0.f) Finish(slot);
  }

  void RenderBlock(float* out, int n) {
    std::fill_n(fxL, n, 0.f);
    std::fill_n(fxR, n, 0.f);
    std::fill_n(dryL, n, 0.f);
    std::fill_n(dryR, n, 0.f);

    float gStart[kGroupCount], gEnd[kGroupCount];
    for (int g = 0; g < kGroupCount; ++g) {
      // All voices of a group share one start and end gain per block, so the ramp is advanced once
      // here and not per voice.
      gStart[g] = groupCur[static_cast<size_t>(g)];
      groupCur[static_cast<size_t>(g)] =
          Approach(groupCur[static_cast<size_t>(g)], groupTarget[static_cast<size_t>(g)], kGainSlewPerFrame * n);
      gEnd[g] = groupCur[static_cast<size_t>(g)];
    }
    const float mStart = masterCur;
    masterCur = Approach(masterCur, masterTarget, kGainSlewPerFrame * n);

    for (int i = 0; i < kMaxVoices; ++i)
      if (voices[static_cast<size_t>(i)].active) MixVoice(i, n, gStart, gEnd);

    const int eg = static_cast<int>(Group::Engine);
    for (int e = 0; e < kMaxEngines; ++e) {
      EngineVoice& ev = engines[static_cast<size_t>(e)];
      if (!ev.Active()) continue;
      EngineShared& sh = engineShared[static_cast<size_t>(e)];
      EngineTargets t;
      t.rpm = sh.rpm.load(std::memory_order_relaxed);
      t.load = sh.load.load(std::memory_order_relaxed);
      t.volume = sh.volume.load(std::memory_order_relaxed);
      t.pitch = sh.pitch.load(std::memory_order_relaxed);
      t.redline = sh.redline.load(std::memory_order_relaxed);
      // EngineVoice::Render adds to its output, so the scratch buffer has to be cleared for each
      // engine.
      std::fill_n(mono, n, 0.f);
      ev.Render(mono, n, t);
      const float dg = (gEnd[eg] - gStart[eg]) / static_cast<float>(n);
      float g = gStart[eg];
      for (int s = 0; s < n; ++s, g += dg) {
        fxL[s] += mono[s] * g;
        fxR[s] += mono[s] * g;
      }
    }

    // The tunnel reverb glides in and out over about 0.3 s.
    const float wStart = wetCur;
    // An exponential approach with a time constant of 0.3 s, so 63 % of a change is done after
    // that time. Putting n in the exponent gives a short last block its proportional share. The
    // snap below ends the approach, which would otherwise not reach zero and would keep the reverb
    // running.
    wetCur += (wetTarget - wetCur) * (1.f - std::exp(-static_cast<float>(n) / (0.3f * kSr)));
    if (std::fabs(wetCur - wetTarget) < 1e-4f) wetCur = wetTarget;
    std::fill_n(wetL, n, 0.f);
    std::fill_n(wetR, n, 0.f);
    // The start value is tested too, so the block in which the level reaches zero is still
    // processed and the tail ramps out instead of being cut.
    if (wetCur > 1e-4f || wStart > 1e-4f) {
      reverbIdle = false;
      reverb.Process(fxL, fxR, wetL, wetR, n, wStart, wetCur);
    } else if (!reverbIdle) {
      reverb.Clear();  // so the next tunnel does not start with the last one's tail
      reverbIdle = true;
    }

    const float dm = (masterCur - mStart) / static_cast<float>(n);
    float m = mStart;
    for (int s = 0; s < n; ++s, m += dm) {
      float l = (fxL[s] + wetL[s] + dryL[s]) * m;
      float r = (fxR[s] + wetR[s] + dryR[s]) * m;
      // A NaN or infinity would otherwise reach the limiter gain, which is carried over to later
      // samples. The frame is silenced and the limiter starts again from unity.
      if (!std::isfinite(l) || !std::isfinite(r)) {
        l = r = 0;
        limiterGain = 1;
      }
      // Both channels share one gain taken from the louder one, so limiting does not shift the
      // stereo image.
      const float peak = std::max(std::fabs(l), std::fabs(r));
      // The attack is immediate: a peak of 2.0 sets the gain to 0.445 and that sample leaves at
      // 0.89. On release the gain rises after the test, so a very hot signal can land slightly
      // above the threshold, which SoftClip then bounds.
      if (peak * limiterGain > kLimiterThreshold) limiterGain = kLimiterThreshold / peak;
      // The tiny constant lets the gain land exactly on 1 instead of creeping towards it.
      else limiterGain = std::min(1.f, limiterGain + (1.f - limiterGain) * kLimiterRelease + 1e-6f);
      out[2 * s] = SoftClip(l * limiterGain);
      out[2 * s + 1] = SoftClip(r * limiterGain);
    }
  }

  void CaptureForDump(const float* out, int frames) {
    if (!capture.load(std::memory_order_acquire)) return;
    // Without a device the caller is the main thread and may write the file directly. In the
    // device callback file access could stall the sound, so samples go through the ring and the
    // main thread writes them.
    if (!deviceRunning.load(std::memory_order_acquire)) {
      dump.Write(out, frames);
      return;
    }
    const size_t count = static_cast<size_t>(frames) * 2;
    // A callback's samples are taken completely or dropped completely, and the loss is counted in
    // frames. This side is the ring's sole producer, so the free space cannot shrink between the
    // check and the pushes.
    if (dumpRing.Free() < count) {
      dumpDropped.fetch_add(static_cast<uint32_t>(frames), std::memory_order_relaxed);
      return;
    }
    for (size_t i = 0; i < count; ++i) dumpRing.Push(out[i]);
  }

  void DrainDumpRing(bool write) {
    float buf[1024];
    size_t n = 0;
    float x;
    // With write false this just empties the ring. The buffer holds 512 stereo frames, hence the
    // halved counts passed to Write.
    while (dumpRing.Pop(x)) {
      buf[n++] = x;
      if (n == 1024) {
        if (write) dump.Write(buf, 512);
        n = 0;
      }
    }
    if (write && n >= 2) dump.Write(buf, static_cast<int>(n / 2));
  }

  // ---------------- main side ----------------
  int AllocateSlot() {
    // Any slot whose last issued generation has finished is free, and the lowest one is taken.
    for (int i = 0; i < kMaxVoices; ++i)
      if (finishedGen[static_cast<size_t>(i)].load(std::memory_order_acquire) == issuedGen[static_cast<size_t>(i)])
        return i;
    // All busy: reuse the oldest one-shot, or the oldest loop if everything loops.
    int best = 0;
    uint64_t bestKey = UINT64_MAX;
    for (int i = 0; i < kMaxVoices; ++i) {
      // Adding 2^62 ranks every loop behind every one-shot. With a loop started at serial 3 and
      // one-shots at 8 and 12, the one-shot at 8 is replaced, although the loop is older.
      const uint64_t key = startSerial[static_cast<size_t>(i)] + (slotLoops[static_cast<size_t>(i)] ? (1ull << 62) : 0);
      if (key < bestKey) {
        bestKey = key;
        best = i;
      }
    }
    return best;
  }

  // A handle's slot when it still names the voice last issued there; -1 otherwise.
  int SlotOf(VoiceHandle h, uint32_t* gen) const {
    if (!h.Valid()) return -1;
    const int slot = static_cast<int>(h.id & ((1u << kSlotBits) - 1));
    *gen = h.id >> kSlotBits;
    // Once a slot has been issued again its generation differs, so an old handle stops resolving
    // at once, even before the audio side has replaced the voice.
    if (slot >= kMaxVoices || issuedGen[static_cast<size_t>(slot)] != *gen) return -1;
    return slot;
  }

  void SendVoice(Op op, VoiceHandle h, float a, float b = 0) {
    uint32_t gen = 0;
    const int slot = SlotOf(h, &gen);
    if (slot < 0) return;
    Command c;
    c.op = op;
    c.slot = static_cast<uint8_t>(slot);
    c.gen = gen;
    c.a = a;
    c.b = b;
    Send(c);
  }

  void SendGroupGain(int g) {
    Command c;
    c.op = Op::GroupGain;
    c.group = static_cast<uint8_t>(g);
    // The mute is applied to the value sent, not to the stored volume. Setting 0.5 while muted
    // sends 0, and unmuting later sends the 0.5.
    c.a = groupMuted[static_cast<size_t>(g)] ? 0.f : groupVolume[static_cast<size_t>(g)];
    Send(c);
  }

  void StopEngineSlot(int slot) {
    EngineSlot& s = engineSlots[static_cast<size_t>(slot)];
    if (!s.inUse) return;
    Command c;
    c.op = Op::EngineStop;
    c.slot = static_cast<uint8_t>(slot);
    c.gen = s.gen;
    Send(c);
    s.inUse = false;
    // Stamped at the stop, so Start prefers slots that have been idle longer and this voice has
    // time to finish its release.
    s.stoppedAt = ++serial;
    s.character = -1;
  }

  void CloseDevice() {
    if (device != 0) {
      SDL_CloseAudioDevice(device);  // waits for the callback to return
      device = 0;
    }
    // Cleared after the device is closed: while the flag is set, Send leaves the ring to the
    // callback, and clearing it earlier would let two threads consume it.
    deviceRunning.store(false, std::memory_order_release);
    if (sdlAudio) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      sdlAudio = false;
    }
  }
};

namespace {
void SDLCALL AudioCallback(void* user, Uint8* stream, int len) {
  static_cast<Mixer*>(user)->Render(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}
}  // namespace

Mixer& Mixer::Get() {
  static Mixer mixer;
  return mixer;
}

Mixer::Mixer() : impl_(new Impl) {}

Mixer::~Mixer() {
  // Process exit: no logging here, the log may already be gone.
  impl_->capture.store(false);
  if (impl_->device != 0) SDL_CloseAudioDevice(impl_->device);
  impl_->device = 0;
  impl_->deviceRunning.store(false);
  impl_->dump.Close();
  delete impl_;
}

// Initialising again shuts the previous session down first, because ResetState may not run beside
// a device thread. Without a usable device the mixer still works, with PumpHeadless doing the
// rendering.
void Mixer::Init(bool headless) {
  Impl& m = *impl_;
  if (m.initialised) Shutdown();
  m.ResetState();
  m.initialised = true;
  if (headless) return;

  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warn("Audio: no audio device ({}); continuing silently", SDL_GetError());
    return;
  }
  m.sdlAudio = true;
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;  // about 10.7 ms per callback
  want.callback = AudioCallback;
  want.userdata = this;
  // No allowed changes: SDL converts to whatever the hardware wants, we always mix 48 kHz stereo.
  m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (m.device == 0) {
    Log::Warn("Audio: cannot open an audio device ({}); continuing silently", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m.sdlAudio = false;
    return;
  }
  // SDL opens a device paused, so no callback has run yet. The flag has to be set before
  // unpausing, or the first callback could take the no-device path in CaptureForDump and write the
  // file from the audio thread.
  m.deviceRunning.store(true, std::memory_order_release);
  Log::Info("Audio: {} at {} Hz", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "device", kSampleRate);
  SDL_PauseAudioDevice(m.device, 0);
}

void Mixer::Shutdown() {
  Impl& m = *impl_;
  // The dump is finished first so samples still in the ring reach the file. The state is reset
  // last, when the callback can no longer touch it.
  StopDump();
  m.CloseDevice();
  m.ResetState();
  m.initialised = false;
}

bool Mixer::HasDevice() const { return impl_->deviceRunning.load(std::memory_order_acquire); }

void Mixer::Render(float* interleavedStereo, int frames) {
  if (!interleavedStereo || frames <= 0) return;
  Impl& m = *impl_;
  // Commands take effect at the start of a call, so with 512-frame callbacks a change waits for
  // the next callback before it is heard.
  m.Drain();
  for (int done = 0; done < frames;) {
    // A request that is not a multiple of 64 ends in a shorter block: 100 frames become 64 and 36.
    // The linear ramps scale with the block length, so their duration stays the same.
    const int n = std::min(kBlock, frames - done);
    m.RenderBlock(interleavedStereo + 2 * done, n);
    done += n;
  }
  m.framesRendered.fetch_add(static_cast<uint64_t>(frames), std::memory_order_relaxed);
  m.CaptureForDump(interleavedStereo, frames);
}

bool Mixer::StartDump(const std::string& path, DumpFormat format) {
  Impl& m = *impl_;
  StopDump();
  if (!m.dump.Open(path, format, 2, kSampleRate)) {
    Log::Warn("Audio: cannot write the audio dump '{}'", path);
    return false;
  }
  m.DrainDumpRing(false);  // leftovers of an earlier dump
  m.dumpDropped.store(0);
  // Capturing is enabled last, once the file is open and the ring and drop counter are cleared, so
  // the audio side adds nothing from before the dump began.
  m.capture.store(true, std::memory_order_release);
  return true;
}

void Mixer::StopDump() {
  Impl& m = *impl_;
  if (!m.dump.IsOpen()) return;
  m.capture.store(false, std::memory_order_release);
  m.DrainDumpRing(true);
  const uint32_t dropped = m.dumpDropped.exchange(0);
  if (dropped > 0) Log::Warn("Audio: the dump missed {} frames (not collected in time)", dropped);
  m.dump.Close();
}

bool Mixer::IsDumping() const { return impl_->dump.IsOpen(); }

void Mixer::PumpHeadless(float seconds) {
  Impl& m = *impl_;
  // With a device running this renders nothing and just moves captured samples to the file. It
  // needs regular calls during a dump, since the ring holds about 2.7 s before frames are dropped.
  if (m.deviceRunning.load(std::memory_order_acquire)) {
    if (m.dump.IsOpen()) m.DrainDumpRing(true);
    return;
  }
  if (!std::isfinite(seconds) || seconds <= 0) return;
  // The fraction of a frame is carried to the next call, so the rendered time does not drift.
  // Steps of 1/144 s are 333.3 frames: most calls render 333 and about every third 334. A single
  // step is capped at 10 s.
  m.pumpCarry += std::min(seconds, 10.f) * static_cast<double>(kSampleRate);
  int frames = static_cast<int>(m.pumpCarry);
  m.pumpCarry -= frames;
  float buf[2 * 512];
  while (frames > 0) {
    const int n = std::min(frames, 512);
    Render(buf, n);
    frames -= n;
  }
}

void Mixer::SetGroupVolume(Group group, float volume) {
  const int g = GroupIndex(group);
  impl_->groupVolume[static_cast<size_t>(g)] = Sane(volume, 0.f, 4.f, 1.f, "group volume");
  impl_->SendGroupGain(g);
}

float Mixer::GroupVolume(Group group) const { return impl_->groupVolume[static_cast<size_t>(GroupIndex(group))]; }

void Mixer::SetGroupMute(Group group, bool muted) {
  const int g = GroupIndex(group);
  impl_->groupMuted[static_cast<size_t>(g)] = muted;
  impl_->SendGroupGain(g);
}

bool Mixer::GroupMuted(Group group) const { return impl_->groupMuted[static_cast<size_t>(GroupIndex(group))]; }

void Mixer::SetMasterVolume(float volume) {
  impl_->masterVolume = Sane(volume, 0.f, 4.f, 1.f, "master volume");
  Command c;
  c.op = Op::MasterGain;
  c.a = impl_->masterVolume;
  impl_->Send(c);
}

float Mixer::MasterVolume() const { return impl_->masterVolume; }

void Mixer::SetReverb(float wet01) {
  Command c;
  c.op = Op::ReverbWet;
  c.a = Sane(wet01, 0.f, 1.f, 0.f, "reverb amount");
  impl_->Send(c);
}

void Mixer::RegisterSound(std::string_view name, SoundBuffer buffer) {
  Impl& m = *impl_;
  size_t fixed = 0;
  // Samples are cleaned once here so the mixing loop can read them without checks.
  for (float& s : buffer.samples) {
    if (!std::isfinite(s)) {
      s = 0;
      ++fixed;
    } else if (s > 1.f || s < -1.f) {
      s = std::clamp(s, -1.f, 1.f);
      ++fixed;
    }
  }
  if (fixed > 0) Log::Warn("Audio: sound '{}' had {} samples outside [-1, 1]; clamped", name, fixed);
  if (buffer.samples.empty()) Log::Warn("Audio: sound '{}' is empty", name);
  auto data = std::make_unique<SoundData>();
  data->name = std::string(name);
  data->buffer = std::move(buffer);
  const SoundData* raw = data.get();
  m.sounds.push_back(std::move(data));
  // Registering a name again redirects later Play calls to the new data. The earlier buffer stays
  // in sounds, so voices already playing it and pointers returned by Find remain valid.
  m.byName.insert_or_assign(std::string(name), raw);
}

bool Mixer::Has(std::string_view name) const { return impl_->byName.find(name) != impl_->byName.end(); }

const SoundBuffer* Mixer::Find(std::string_view name) const {
  const auto it = impl_->byName.find(name);
  return it == impl_->byName.end() ? nullptr : &it->second->buffer;
}

std::vector<std::string> Mixer::SoundNames() const {
  std::vector<std::string> names;
  names.reserve(impl_->byName.size());
  for (const auto& [name, data] : impl_->byName) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

VoiceHandle Mixer::Play(std::string_view soundName, const PlayParams& params) {
  Impl& m = *impl_;
  const auto it = m.byName.find(soundName);
  if (it == m.byName.end()) {
    if (m.warnedNames.find(soundName) == m.warnedNames.end()) {
      m.warnedNames.emplace(soundName);
      Log::Warn("Audio: no sound named '{}'", soundName);
    }
    return {};
  }
  const SoundBuffer& buffer = it->second->buffer;
  if (buffer.samples.empty()) return {};

  const int slot = m.AllocateSlot();
  const auto s = static_cast<size_t>(slot);
  const uint32_t previous = m.issuedGen[s];
  // The generation wraps within its 26 bits and skips 0, the number that marks a slot as not yet
  // issued, so a handle's id is never 0 either.
  uint32_t gen = (previous + 1) & ((1u << (32 - kSlotBits)) - 1);
  if (gen == 0) gen = 1;
  m.issuedGen[s] = gen;

  Command c;
  c.op = Op::Play;
  c.slot = static_cast<uint8_t>(slot);
  c.group = static_cast<uint8_t>(GroupIndex(params.group));
  c.loop = params.loop;
  c.gen = gen;
  c.samples = buffer.samples.data();
  c.length = static_cast<uint32_t>(buffer.samples.size());
  c.a = Sane(params.volume, 0.f, 4.f, 1.f, "voice volume");
  c.b = Sane(params.pitch, 0.05f, 8.f, 1.f, "voice pitch");
  c.c = Sane(params.pan, -1.f, 1.f, 0.f, "voice pan");
  c.d = Sane(params.fadeInSeconds, 0.f, 60.f, 0.f, "fade-in time");
  if (!m.Send(c)) {
    // If the command was not queued, the old generation is restored. A free slot counts as free
    // again, and the handle of a voice about to be replaced keeps working.
    m.issuedGen[s] = previous;
    return {};
  }
  m.startSerial[s] = ++m.serial;
  m.slotLoops[s] = params.loop;
  // Slot 5 with generation 3 gives 3 × 64 + 5 = 197, which SlotOf splits back into 197 & 63 = 5
  // and 197 >> 6 = 3.
  return VoiceHandle{(gen << kSlotBits) | static_cast<uint32_t>(slot)};
}

void Mixer::Stop(VoiceHandle voice, float fadeOutSeconds) {
  impl_->SendVoice(Op::Stop, voice, Sane(fadeOutSeconds, 0.f, 60.f, 0.f, "fade-out time"));
}

void Mixer::SetVolume(VoiceHandle voice, float volume) {
  impl_->SendVoice(Op::Volume, voice, Sane(volume, 0.f, 4.f, 1.f, "voice volume"));
}

void Mixer::SetPitch(VoiceHandle voice, float pitch) {
  impl_->SendVoice(Op::Pitch, voice, Sane(pitch, 0.05f, 8.f, 1.f, "voice pitch"));
}

void Mixer::SetPan(VoiceHandle voice, float pan) { impl_->SendVoice(Op::Pan, voice, Sane(pan, -1.f, 1.f, 0.f, "voice pan")); }

void Mixer::FadeTo(VoiceHandle voice, float volume, float seconds) {
  impl_->SendVoice(Op::Fade, voice, Sane(volume, 0.f, 4.f, 1.f, "voice volume"),
                   Sane(seconds, 0.f, 60.f, 0.f, "fade time"));
}

bool Mixer::IsPlaying(VoiceHandle voice) const {
  uint32_t gen = 0;
  const int slot = impl_->SlotOf(voice, &gen);
  // This is true from the moment Play returns, before the audio side has seen the command, because
  // finishedGen still holds an earlier generation.
  return slot >= 0 && impl_->finishedGen[static_cast<size_t>(slot)].load(std::memory_order_acquire) != gen;
}

void Mixer::StopAll(Group group, float fadeOutSeconds) {
  Impl& m = *impl_;
  Command c;
  c.op = Op::StopGroup;
  c.group = static_cast<uint8_t>(GroupIndex(group));
  c.a = Sane(fadeOutSeconds, 0.f, 60.f, 0.f, "fade-out time");
  m.Send(c);
  // Engines are not in the voice list, so they are stopped one by one. They use their own short
  // release and do not follow fadeOutSeconds.
  if (group == Group::Engine)
    for (int e = 0; e < kMaxEngines; ++e) m.StopEngineSlot(e);
}

void Mixer::StopAll(float fadeOutSeconds) {
  Impl& m = *impl_;
  Command c;
  c.op = Op::StopEverything;
  c.a = Sane(fadeOutSeconds, 0.f, 60.f, 0.f, "fade-out time");
  m.Send(c);
  for (int e = 0; e < kMaxEngines; ++e) m.StopEngineSlot(e);
}

uint64_t Mixer::FramesRendered() const { return impl_->framesRendered.load(std::memory_order_relaxed); }

// ---------------- EngineSound ----------------

EngineSound::~EngineSound() { Stop(); }

EngineSound::EngineSound(EngineSound&& other) noexcept : slot_(other.slot_), generation_(other.generation_) {
  // The source gives up its slot, otherwise its destructor would stop the engine that now belongs
  // to this object.
  other.slot_ = -1;
  other.generation_ = 0;
}

EngineSound& EngineSound::operator=(EngineSound&& other) noexcept {
  if (this != &other) {
    Stop();
    slot_ = other.slot_;
    generation_ = other.generation_;
    other.slot_ = -1;
    other.generation_ = 0;
  }
  return *this;
}

bool EngineSound::Start(std::string_view eventName) {
  Mixer::Impl& m = *Mixer::Get().impl_;
  uint32_t variation = 0;
  int character = ResolveEngineCharacter(eventName, &variation);
  if (character < 0) {
    Log::Warn("Audio: engine sound '{}' has no known character; using Four", eventName);
    character = EngineCharacterIndex("Four");
    variation = 0;
  }
  // The engine this object already plays is stopped before a slot is searched, so its slot counts
  // as available. If Start then fails, the object is left silent.
  Stop();
  int slot = -1;
  uint64_t oldest = UINT64_MAX;
  for (int e = 0; e < kMaxEngines; ++e) {
    const EngineSlot& s = m.engineSlots[static_cast<size_t>(e)];
    // Slots that have not been used have stoppedAt 0 and are taken first. Among slots stopped at
    // serials 12 and 7, the one at 7 is chosen.
    if (!s.inUse && s.stoppedAt < oldest) {
      oldest = s.stoppedAt;
      slot = e;
    }
  }
  if (slot < 0) {
    Log::Warn("Audio: all {} engine sounds are in use; '{}' stays silent", kMaxEngines, eventName);
    return false;
  }
  EngineSlot& s = m.engineSlots[static_cast<size_t>(slot)];
  s.inUse = true;
  s.gen = ++m.engineGenCounter;
  s.character = character;
  const size_t len = std::min(eventName.size(), sizeof(s.eventName) - 1);
  std::memcpy(s.eventName, eventName.data(), len);
  s.eventName[len] = '\0';

  EngineShared& sh = m.engineShared[static_cast<size_t>(slot)];
  // The defaults are stored before the command is sent, so Begin cannot pick up the rpm or pitch
  // left by the slot's previous owner.
  sh.rpm.store(1000.f);
  sh.load.store(0.f);
  sh.volume.store(1.f);
  sh.pitch.store(1.f);
  sh.redline.store(0.f);

  Command c;
  c.op = Op::EngineStart;
  c.slot = static_cast<uint8_t>(slot);
  c.gen = s.gen;
  c.character = static_cast<uint8_t>(character);
  c.variation = variation;
  if (!m.Send(c)) {
    s.inUse = false;
    return false;
  }
  slot_ = slot;
  generation_ = s.gen;
  return true;
}

bool EngineSound::IsPlaying() const {
  if (slot_ < 0) return false;
  const EngineSlot& s = Mixer::Get().impl_->engineSlots[static_cast<size_t>(slot_)];
  // The generation comparison detects that StopAll, StopAllOfEvent or a mixer reset ended this
  // engine, even if another object has since taken the slot. The setters rely on it to avoid
  // changing someone else's engine.
  return s.inUse && s.gen == generation_;
}

void EngineSound::SetVolume(float volume) {
  // A volume that is not a number becomes 0, so bad input silences the engine rather than playing
  // it at full level.
  if (IsPlaying())
    Mixer::Get().impl_->engineShared[static_cast<size_t>(slot_)].volume.store(
        Sane(volume, 0.f, 4.f, 0.f, "engine volume"), std::memory_order_relaxed);
}

void EngineSound::SetPitch(float pitch) {
  if (IsPlaying())
    Mixer::Get().impl_->engineShared[static_cast<size_t>(slot_)].pitch.store(
        Sane(pitch, 0.1f, 4.f, 1.f, "engine pitch"), std::memory_order_relaxed);
}

void EngineSound::SetRpm(float rpm) {
  if (!IsPlaying()) return;
  auto& shared = Mixer::Get().impl_->engineShared[static_cast<size_t>(slot_)].rpm;
  // A bad reading keeps the last good one rather than jumping to idle.
  shared.store(Sane(rpm, 0.f, 30000.f, shared.load(std::memory_order_relaxed), "engine rpm"),
               std::memory_order_relaxed);
}

void EngineSound::SetLoad(float load01) {
  if (IsPlaying())
    Mixer::Get().impl_->engineShared[static_cast<size_t>(slot_)].load.store(
        Sane(load01, 0.f, 1.f, 0.f, "engine load"), std::memory_order_relaxed);
}

void EngineSound::SetRedline(float rpm) {
  if (IsPlaying())
    Mixer::Get().impl_->engineShared[static_cast<size_t>(slot_)].redline.store(
        Sane(rpm, 0.f, 30000.f, 0.f, "engine redline"), std::memory_order_relaxed);
}

void EngineSound::Stop() {
  if (IsPlaying()) Mixer::Get().impl_->StopEngineSlot(slot_);
  slot_ = -1;
  generation_ = 0;
}

std::string_view EngineSound::Character() const {
  // A stopped slot has character -1, so this check must come before the index is used.
  if (!IsPlaying()) return {};
  return EngineCharacterAt(Mixer::Get().impl_->engineSlots[static_cast<size_t>(slot_)].character).name;
}

void EngineSound::StopAllOfEvent(std::string_view eventName) {
  Mixer::Impl& m = *Mixer::Get().impl_;
  for (int e = 0; e < kMaxEngines; ++e) {
    const EngineSlot& s = m.engineSlots[static_cast<size_t>(e)];
    if (s.inUse && eventName == s.eventName) m.StopEngineSlot(e);
  }
}

std::span<const std::string_view> EngineSound::CharacterNames() { return EngineCharacterNames(); }

bool EngineSound::IsKnownCharacter(std::string_view eventName) { return ResolveEngineCharacter(eventName, nullptr) >= 0; }

}  // namespace engine::audio

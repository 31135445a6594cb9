/*
 * Computes a Fourier transform in place: it reorders the input, then merges ever longer blocks
 * until one spans the array.
 */
#include "platform/audio/Dsp.h"

#include <utility>

namespace engine::audio::dsp {

void Fft(std::vector<std::complex<float>>& data, bool inverse) {
  const size_t n = data.size();
  // Other sizes return with the data untouched.
  if (n < 2 || (n & (n - 1)) != 0) return;
  // Moves each element to its bit-reversed index j; for n = 8, 1 swaps with 4 and 3 with 6.
  // Testing i < j swaps each pair only once.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(data[i], data[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    // Twiddles in double: tables of a few thousand points stay accurate to the last float bit.
    const double angle = (inverse ? 2.0 : -2.0) * 3.14159265358979323846 / static_cast<double>(len);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0, 0.0);
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<float> wf(static_cast<float>(w.real()), static_cast<float>(w.imag()));
        const std::complex<float> u = data[i + k];
        const std::complex<float> v = data[i + k + len / 2] * wf;
        data[i + k] = u + v;
        data[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

}  // namespace engine::audio::dsp

#pragma once
// Building blocks for the generated sounds: sample buffers at one rate, envelopes as curves of
// time, oscillators, filtered noise and mixing. Everything is plain arithmetic on fixed seeds,
// so a recipe gives the same samples on every run.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <utility>
#include <vector>

namespace tt::soundgen {

constexpr int RATE = 44100;
constexpr double TWO_PI = 2.0 * std::numbers::pi;

using Samples = std::vector<double>;
/// A value over time in seconds: a frequency, a cutoff or a gain.
using Curve = std::function<double(double)>;

size_t FramesFor(double seconds);
/// Time in seconds of sample `i`.
double At(size_t i);

double Decay(double t, double tau);
double Attack(double t, double seconds);
/// Exponential glide from `from` to `to` with time constant `tau`.
double Glide(double t, double from, double to, double tau);

/// A frequency or cutoff that does not move.
Curve Steady(double value);
/// A struck envelope: a click-free half-millisecond attack, then decay with time constant `tau`.
Curve Ring(double tau);
/// A held envelope: `attack` seconds in, flat, then an exponential release from `releaseAt`.
Curve Hold(double attack, double releaseAt, double tau);

// Every voice below fades out over its last few milliseconds, so one cut short in a mix does
// not click.

/// A sine whose frequency follows `hz(t)`, integrated so glides stay smooth.
Samples Sweep(double seconds, const Curve& hz, const Curve& gain);
/// A rounded square (a soft-clipped sine): the hollow, toy-like voice of the jingles.
/// `edge` 1 is nearly a sine, 4 nearly square.
Samples Buzz(double seconds, const Curve& hz, const Curve& gain, double edge);
/// Time constants after which a decaying voice is below 1% and may stop without a click.
constexpr double DIES_AWAY = 4.6;

/// A chime: a sine with a few inharmonic partials that die faster than the fundamental. It
/// lasts until it has died away.
Samples Bell(double hz, double tau);
/// A note with its octave and twelfth: brighter than a sine, softer than a buzz. It lasts
/// until it has died away.
Samples Pluck(double hz, double tau);

/// Noise through a two-pole low-pass whose cutoff follows `cutoff(t)`: rumble and thuds.
Samples FilteredNoise(double seconds, uint32_t seed, const Curve& cutoff, const Curve& gain);
/// Noise with its lows taken out below `cutoff(t)`: cracks, hiss and sparkle.
Samples Hiss(double seconds, uint32_t seed, const Curve& cutoff, const Curve& gain);
/// Sparse decaying clicks: debris and crackle.
Samples Crackle(double seconds, uint32_t seed, double perSecond, double tau);

Samples Mix(std::initializer_list<std::pair<double, Samples>> parts);
/// Adds `part` times `gain` into `into` from `at` seconds on, growing `into` when needed.
void Place(Samples& into, const Samples& part, double at, double gain = 1.0);
/// Feedback echo: a small room around a jingle. The tail is kept, so the sound grows.
Samples Echo(Samples s, double delaySeconds, double feedback, int repeats);
/// Scales to `peak` of full scale and fades the last `fadeSeconds` out, so no sound ends on
/// a click.
Samples Finish(Samples s, double peak, double fadeSeconds = 0.01);

/// Equal-tempered frequency of MIDI note `note` (69 is A4, 440 Hz).
double Note(int note);

}  // namespace tt::soundgen

/*
 * Builds sounds as arrays of samples at RATE per second. Pitch, cutoff and loudness that vary come
 * in as curves over seconds since the voice began, evaluated once per sample. Finished voices are
 * layered from a common start or placed at offsets, then optionally echoed, and levelled last.
 * Sums may leave -1..1 on the way, so levelling has to follow mixing and echo. Noise comes from
 * explicit seeds, so equal arguments give equal samples.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Noise.h"

namespace tt::soundgen {
namespace {

/// One-pole low-pass whose cutoff may change every sample.
class LowPass {
public:
    double Step(double in, double cutoffHz) {
        // The share of the gap to the input closed in one sample: 0 at cutoff 0, nearing 1 as the
        // cutoff rises. At 44.1 kHz, 3500 Hz gives about 0.39.
        const double a = 1.0 - std::exp(-TWO_PI * cutoffHz / RATE);
        y_ += a * (in - y_);
        return y_;
    }

private:
    double y_ = 0.0;
};

/// Fades the last few milliseconds out; a voice cut off mid-sound would click.
Samples FadeEnd(Samples s) {
    // A clip shorter than the fade is faded over its whole length. The loop counts back from the
    // end, so the last sample becomes exactly 0.
    const size_t fade = std::min(s.size(), FramesFor(0.008));
    for (size_t i = 0; i < fade; ++i)
        s[s.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
    return s;
}

}  // namespace

size_t FramesFor(double seconds) {
    return static_cast<size_t>(std::lround(seconds * RATE));
}

double At(size_t i) {
    return static_cast<double>(i) / RATE;
}

double Decay(double t, double tau) {
    return std::exp(-t / tau);
}

double Attack(double t, double seconds) {
    return std::min(1.0, t / seconds);
}

double Glide(double t, double from, double to, double tau) {
    // After one tau about 37% of the gap is left: 140 to 45 Hz stands near 80 Hz at t = tau.
    return to + (from - to) * std::exp(-t / tau);
}

Curve Steady(double value) {
    return [value](double) { return value; };
}

Curve Ring(double tau) {
    return [tau](double t) { return Attack(t, 0.0005) * Decay(t, tau); };
}

Curve Hold(double attack, double releaseAt, double tau) {
    return [=](double t) {
        // Decay starts at 1 when t reaches releaseAt, so the gain has no step there.
        return Attack(t, attack) * (t < releaseAt ? 1.0 : Decay(t - releaseAt, tau));
    };
}

Samples Sweep(double seconds, const Curve& hz, const Curve& gain) {
    Samples out(FramesFor(seconds));
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = At(i);
        out[i] = std::sin(phase) * gain(t);
        // Phase is summed step by step because hz can change; sin(TWO_PI * hz(t) * t) would bend
        // the pitch wrongly during a glide.
        phase += TWO_PI * hz(t) / RATE;
    }
    return FadeEnd(std::move(out));
}

Samples Buzz(double seconds, const Curve& hz, const Curve& gain, double edge) {
    Samples out(FramesFor(seconds));
    const double norm = std::tanh(edge);
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = At(i);
        // A small edge stays close to a sine, a large one nears a square. Dividing by norm keeps
        // the peaks at 1 whatever the edge, which must not be 0.
        out[i] = std::tanh(edge * std::sin(phase)) / norm * gain(t);
        phase += TWO_PI * hz(t) / RATE;
    }
    return FadeEnd(std::move(out));
}

Samples Bell(double hz, double tau) {
    struct Partial {
        double ratio, level, life;
    };
    // Struck-metal ratios: the upper partials give the "ting" and are gone before the tone.
    constexpr Partial PARTIALS[] = {
        {1.0, 1.0, 1.0}, {2.0, 0.35, 0.45}, {2.76, 0.2, 0.25}, {5.4, 0.08, 0.1}};
    Samples out(FramesFor(DIES_AWAY * tau), 0.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = At(i);
        double v = 0.0;
        // Partials near half the sample rate are left out, as those above it would fold back as
        // false lower tones. At 44.1 kHz the limit is 19845 Hz, so a 4000 Hz bell loses its 5.4
        // partial (21600 Hz).
        for (const Partial& p : PARTIALS)
            if (hz * p.ratio < RATE * 0.45)
                v += p.level * std::sin(TWO_PI * hz * p.ratio * t) * Decay(t, tau * p.life);
        out[i] = v * Attack(t, 0.002);
    }
    return FadeEnd(std::move(out));
}

Samples Pluck(double hz, double tau) {
    Samples out(FramesFor(DIES_AWAY * tau), 0.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = At(i);
        // The overtones' own decay multiplies the overall one, so the second harmonic fades with a
        // time constant of tau / 3.
        out[i] = (std::sin(TWO_PI * hz * t) +
                  0.3 * std::sin(TWO_PI * 2.0 * hz * t) * Decay(t, tau * 0.5) +
                  0.12 * std::sin(TWO_PI * 3.0 * hz * t) * Decay(t, tau * 0.3)) *
                 Attack(t, 0.002) * Decay(t, tau);
    }
    return FadeEnd(std::move(out));
}

Samples FilteredNoise(double seconds, uint32_t seed, const Curve& cutoff, const Curve& gain) {
    Samples out(FramesFor(seconds));
    // Two layers given the same seed would carry the same noise, so layers meant to sound
    // independent need different seeds.
    Noise noise(seed);
    LowPass first, second;  // two poles: a duller, rounder rumble
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = At(i);
        const double c = cutoff(t);
        out[i] = second.Step(first.Step(noise.Next(), c), c) * gain(t);
    }
    return FadeEnd(std::move(out));
}

Samples Hiss(double seconds, uint32_t seed, const Curve& cutoff, const Curve& gain) {
    Samples out(FramesFor(seconds));
    Noise noise(seed);
    LowPass lows;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = At(i);
        const double n = noise.Next();
        // Taking the low-passed part away from the same sample leaves the highs, so here cutoff is
        // the lower bound of what is heard.
        out[i] = (n - lows.Step(n, cutoff(t))) * gain(t);
    }
    return FadeEnd(std::move(out));
}

Samples Crackle(double seconds, uint32_t seed, double perSecond, double tau) {
    Samples out(FramesFor(seconds));
    Noise noise(seed);
    double level = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        // A crack starts with chance perSecond / RATE per sample, at a level from 0.5 to 1. An
        // extra draw from noise here shifts everything after it.
        if (noise.Unit() < perSecond / RATE) level = 0.5 + 0.5 * std::fabs(noise.Next());
        // Halves the crack in about 138 samples, roughly 3 ms at 44.1 kHz.
        level *= 0.995;
        out[i] = level * noise.Next() * Decay(At(i), tau);
    }
    return FadeEnd(std::move(out));
}

Samples Mix(std::initializer_list<std::pair<double, Samples>> parts) {
    size_t length = 0;
    for (const auto& [gain, s] : parts) length = std::max(length, s.size());
    Samples out(length, 0.0);
    for (const auto& [gain, s] : parts)
        for (size_t i = 0; i < s.size(); ++i) out[i] += gain * s[i];
    return out;
}

void Place(Samples& into, const Samples& part, double at, double gain) {
    const size_t start = FramesFor(at);
    // Only ever grows, so an empty buffer is a valid start and earlier material keeps its length;
    // at must not be negative.
    if (into.size() < start + part.size()) into.resize(start + part.size(), 0.0);
    for (size_t i = 0; i < part.size(); ++i) into[start + i] += gain * part[i];
}

Samples Echo(Samples s, double delaySeconds, double feedback, int repeats) {
    const size_t delay = FramesFor(delaySeconds);
    const size_t dry = s.size();
    s.resize(dry + delay * static_cast<size_t>(repeats), 0.0);
    // Each repeat is a darker copy of the one before, as a room swallows the highs.
    LowPass dark;
    // Runs forwards in place, so s[i - delay] already holds earlier echoes and these repeat in
    // turn: feedback 0.25 gives 0.25, then about 0.06, before the darkening.
    for (size_t i = delay; i < s.size(); ++i) s[i] += feedback * dark.Step(s[i - delay], 3500.0);
    return s;
}

Samples Finish(Samples s, double peak, double fadeSeconds) {
    double largest = 0.0;
    for (double v : s) largest = std::max(largest, std::fabs(v));
    // A silent or empty clip gets scale 0 instead of a division by zero.
    const double scale = largest > 0.0 ? peak / largest : 0.0;
    const size_t fade = std::min(s.size(), FramesFor(fadeSeconds));
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] *= scale;
        const size_t fromEnd = s.size() - 1 - i;
        // A fade of 0 leaves the end untouched, which a looping clip needs.
        if (fromEnd < fade) s[i] *= static_cast<double>(fromEnd) / static_cast<double>(fade);
    }
    return s;
}

double Note(int note) {
    // Note 69 is 440 Hz and 12 steps double it, so 81 gives 880 Hz.
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

}  // namespace tt::soundgen

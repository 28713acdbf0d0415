// Synthesises the game's placeholder sounds as 44.1 kHz mono 16-bit WAV files:
//     tt_soundgen <output folder>
// Everything is computed from fixed seeds, so the files come out the same on every run.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 44100;
constexpr double TWO_PI = 2.0 * std::numbers::pi;

using Samples = std::vector<double>;

size_t FramesFor(double seconds) {
    return static_cast<size_t>(std::lround(seconds * RATE));
}
double At(size_t i) {
    return static_cast<double>(i) / RATE;
}

/// Deterministic white noise in -1..1 (xorshift32).
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483647.5 - 1.0;
    }

private:
    uint32_t state_;
};

/// One-pole low-pass whose cutoff may change every sample.
class LowPass {
public:
    double Step(double in, double cutoffHz) {
        const double a = 1.0 - std::exp(-TWO_PI * cutoffHz / RATE);
        y_ += a * (in - y_);
        return y_;
    }

private:
    double y_ = 0.0;
};

double Decay(double t, double tau) {
    return std::exp(-t / tau);
}
double Attack(double t, double seconds) {
    return std::min(1.0, t / seconds);
}
/// Exponential glide from `from` to `to` Hz with time constant `tau`.
double Glide(double t, double from, double to, double tau) {
    return to + (from - to) * std::exp(-t / tau);
}

/// A sine whose frequency follows `hz(t)`, integrated so glides stay smooth.
Samples Sweep(double seconds, const std::function<double(double)>& hz,
              const std::function<double(double)>& gain) {
    Samples out(FramesFor(seconds));
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = At(i);
        out[i] = std::sin(phase) * gain(t);
        phase += TWO_PI * hz(t) / RATE;
    }
    return out;
}

/// Noise through a low-pass whose cutoff follows `cutoff(t)`, shaped by `gain(t)`.
Samples FilteredNoise(double seconds, uint32_t seed, const std::function<double(double)>& cutoff,
                      const std::function<double(double)>& gain) {
    Samples out(FramesFor(seconds));
    Noise noise(seed);
    LowPass first, second;  // two poles: a duller, rounder rumble
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = At(i);
        const double c = cutoff(t);
        out[i] = second.Step(first.Step(noise.Next(), c), c) * gain(t);
    }
    return out;
}

/// Sparse decaying clicks: debris and crackle.
Samples Crackle(double seconds, uint32_t seed, double perSecond, double tau) {
    Samples out(FramesFor(seconds));
    Noise noise(seed);
    double level = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        if ((noise.Next() + 1.0) * 0.5 < perSecond / RATE)
            level = 0.5 + 0.5 * std::fabs(noise.Next());
        level *= 0.995;
        out[i] = level * noise.Next() * Decay(At(i), tau);
    }
    return out;
}

Samples Mix(std::initializer_list<std::pair<double, Samples>> parts) {
    size_t length = 0;
    for (const auto& [gain, s] : parts) length = std::max(length, s.size());
    Samples out(length, 0.0);
    for (const auto& [gain, s] : parts)
        for (size_t i = 0; i < s.size(); ++i) out[i] += gain * s[i];
    return out;
}

/// Scales to `peak` of full scale and fades the last `fadeSeconds` out, so no sound ends on
/// a click.
Samples Finish(Samples s, double peak, double fadeSeconds = 0.01) {
    double largest = 0.0;
    for (double v : s) largest = std::max(largest, std::fabs(v));
    const double scale = largest > 0.0 ? peak / largest : 0.0;
    const size_t fade = std::min(s.size(), FramesFor(fadeSeconds));
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] *= scale;
        const size_t fromEnd = s.size() - 1 - i;
        if (fromEnd < fade) s[i] *= static_cast<double>(fromEnd) / static_cast<double>(fade);
    }
    return s;
}

// The cannon's shot: a short boom under a burst of bright noise.
Samples Fire() {
    const double len = 0.45;
    auto boomHz = [](double t) { return Glide(t, 140.0, 45.0, 0.06); };
    auto boomGain = [](double t) { return Attack(t, 0.002) * Decay(t, 0.11); };
    auto hissCutoff = [](double t) { return Glide(t, 7000.0, 350.0, 0.05); };
    auto hissGain = [](double t) { return Attack(t, 0.001) * Decay(t, 0.07); };
    return Finish(Mix({{1.0, Sweep(len, boomHz, boomGain)},
                       {0.9, FilteredNoise(len, 11, hissCutoff, hissGain)}}),
                  0.9);
}

// Blasts differ in length, depth and how long the rumble and debris last.
Samples Blast(double len, double brightHz, double dullHz, double tau, double thumpHz, uint32_t seed,
              double peak) {
    auto rumbleCutoff = [=](double t) { return Glide(t, brightHz, dullHz, tau * 0.6); };
    auto rumbleGain = [=](double t) { return Attack(t, 0.003) * Decay(t, tau); };
    auto thumpFreq = [=](double t) { return Glide(t, thumpHz, thumpHz * 0.45, tau * 0.5); };
    auto thumpGain = [=](double t) { return Attack(t, 0.002) * Decay(t, tau * 0.7); };
    return Finish(Mix({{1.0, FilteredNoise(len, seed, rumbleCutoff, rumbleGain)},
                       {0.8, Sweep(len, thumpFreq, thumpGain)},
                       {0.25, Crackle(len, seed + 1, 40.0, tau * 1.5)}}),
                  peak, 0.05);
}

/// A frequency or cutoff that does not move.
auto Steady(double value) {
    return [value](double) { return value; };
}
/// A struck envelope: a click-free half-millisecond attack, then decay with time constant `tau`.
auto Ring(double tau) {
    return [tau](double t) { return Attack(t, 0.0005) * Decay(t, tau); };
}

// A block knocked loose: a dull knock with two short wooden resonances.
Samples BlockHit() {
    const double len = 0.15;
    auto knockHz = [](double t) { return Glide(t, 220.0, 110.0, 0.02); };
    return Finish(Mix({{1.0, Sweep(len, knockHz, Ring(0.03))},
                       {0.5, Sweep(len, Steady(640.0), Ring(0.018))},
                       {0.3, Sweep(len, Steady(1170.0), Ring(0.01))},
                       {0.6, FilteredNoise(len, 23, Steady(2500.0), Ring(0.008))}}),
                  0.85);
}

// Two bright notes, the second ringing out.
Samples Coin() {
    const double len = 0.35;
    const double split = 0.07;
    auto tone = [](double t, double hz) {
        return std::sin(TWO_PI * hz * t) + 0.3 * std::sin(TWO_PI * 2 * hz * t) +
               0.12 * std::sin(TWO_PI * 3 * hz * t);
    };
    Samples out(FramesFor(len));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = At(i);
        out[i] = t < split
                     ? tone(t, 987.77) * Attack(t, 0.002)
                     : tone(t - split, 1318.51) * Decay(t - split, 0.11) * Attack(t - split, 0.002);
    }
    return Finish(out, 0.8);
}

// The UFO's drone. Every frequency is a whole number of cycles per second and the clip lasts
// exactly one second, so it loops without a seam; hence no fade.
Samples UfoHum() {
    Samples out(FramesFor(1.0));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = At(i);
        const double wobble = 1.2 * std::sin(TWO_PI * 4.0 * t);
        double saw = 0.0;
        for (int n = 1; n <= 6; ++n) saw += std::sin(TWO_PI * 110.0 * n * t + n * wobble) / n;
        const double whine = 0.35 * std::sin(TWO_PI * 880.0 * t + 3.0 * std::sin(TWO_PI * 6.0 * t));
        const double tremolo = 0.8 + 0.2 * std::sin(TWO_PI * 2.0 * t);
        out[i] = (saw + whine) * tremolo;
    }
    return Finish(out, 0.7, 0.0);
}

// A rising major arpeggio with a bell-like ring; the top note rings longest.
Samples ClearJingle() {
    const double len = 1.6;
    const double notes[] = {523.25, 659.25, 783.99, 1046.50};
    const double step = 0.12;
    Samples out(FramesFor(len), 0.0);
    for (size_t n = 0; n < std::size(notes); ++n) {
        const double start = step * static_cast<double>(n);
        const double tau = n + 1 == std::size(notes) ? 0.55 : 0.3;
        for (size_t i = FramesFor(start); i < out.size(); ++i) {
            const double t = At(i) - start;
            const double hz = notes[n];
            const double bell = std::sin(TWO_PI * hz * t) +
                                0.4 * std::sin(TWO_PI * 2.0 * hz * t) * Decay(t, tau * 0.4) +
                                0.15 * std::sin(TWO_PI * 2.76 * hz * t) * Decay(t, tau * 0.2);
            out[i] += bell * Attack(t, 0.004) * Decay(t, tau);
        }
    }
    return Finish(out, 0.85, 0.05);
}

// A short, dry tick.
Samples ButtonClick() {
    const double len = 0.05;
    return Finish(Mix({{1.0, Sweep(len, Steady(2000.0), Ring(0.006))},
                       {0.5, FilteredNoise(len, 31, Steady(6000.0), Ring(0.002))}}),
                  0.7, 0.005);
}

bool Write(const std::filesystem::path& path, const Samples& s) {
    std::vector<int16_t> pcm(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lrint(std::clamp(s[i], -1.0, 1.0) * 32767.0));
    SF_INFO info{};
    info.samplerate = RATE;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!out) {
        std::fprintf(stderr, "tt_soundgen: cannot write %s: %s\n", path.c_str(),
                     sf_strerror(nullptr));
        return false;
    }
    const auto frames = static_cast<sf_count_t>(pcm.size());
    const bool ok = sf_writef_short(out, pcm.data(), frames) == frames;
    sf_close(out);
    if (!ok) std::fprintf(stderr, "tt_soundgen: writing %s failed\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tt_soundgen <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "tt_soundgen: cannot make %s: %s\n", folder.c_str(),
                     ec.message().c_str());
        return 1;
    }
    const std::pair<const char*, std::function<Samples()>> sounds[] = {
        {"fire", Fire},
        {"blast_small", [] { return Blast(0.6, 3200.0, 300.0, 0.12, 95.0, 101, 0.75); }},
        {"blast_medium", [] { return Blast(1.0, 2400.0, 200.0, 0.24, 75.0, 202, 0.85); }},
        {"blast_large", [] { return Blast(1.6, 1700.0, 120.0, 0.42, 58.0, 303, 0.95); }},
        {"block_hit", BlockHit},
        {"coin", Coin},
        {"ufo_hum", UfoHum},
        {"clear_jingle", ClearJingle},
        {"button_click", ButtonClick},
    };
    uintmax_t total = 0;
    for (const auto& [name, make] : sounds) {
        const Samples s = make();
        const std::filesystem::path path = folder / (std::string(name) + ".wav");
        if (!Write(path, s)) return 1;
        const uintmax_t bytes = std::filesystem::file_size(path, ec);
        total += bytes;
        std::printf("%-14s %5.2f s %8ju bytes\n", name, static_cast<double>(s.size()) / RATE,
                    bytes);
    }
    std::printf("total %ju bytes\n", total);
    return 0;
}

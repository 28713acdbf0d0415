#include "SoundSet.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

#include "Noise.h"

namespace tt::soundgen {
namespace {

// MIDI note numbers of the jingles' scale (C major around C6, 1 kHz: bright but not shrill
// on a phone speaker).
constexpr int E4 = 64, F4 = 65, FSHARP4 = 66, G4 = 67, C5 = 72, E5 = 76, F5 = 77, G5 = 79, A5 = 81,
              B5 = 83, C6 = 84, D6 = 86, E6 = 88, G6 = 91, A6 = 93, C7 = 96, D7 = 98, E7 = 100,
              G7 = 103;

// The cannon's shot: a short boom (overtones for small speakers, as the blasts) under a burst
// of bright noise and the muzzle's snap.
Samples Fire() {
    const double len = 0.5;
    auto boomHz = [](double t) { return Glide(t, 140.0, 45.0, 0.06); };
    auto boomGain = [](double t) { return Attack(t, 0.002) * Decay(t, 0.11); };
    auto hissCutoff = [](double t) { return Glide(t, 7000.0, 350.0, 0.05); };
    auto hissGain = [](double t) { return Attack(t, 0.001) * Decay(t, 0.07); };
    auto airGain = [](double t) { return Attack(t, 0.01) * Decay(t, 0.16); };
    return Finish(Mix({{0.9, Buzz(len, boomHz, boomGain, 1.8)},
                       {0.9, FilteredNoise(len, 11, hissCutoff, hissGain)},
                       {0.45, Hiss(len, 12, Steady(2500.0), Ring(0.012))},
                       {0.3, FilteredNoise(len, 13, Steady(500.0), airGain)}}),
                  0.9, 0.03);
}

// Blasts differ in length, depth and how long the rumble and debris last; every one opens on
// a crack so even the small one cuts through the rumble of the others. The thump is a
// rounded square, not a sine: a phone speaker plays nothing under 200 Hz, and its
// overtones carry the weight there.
Samples Blast(double len, double brightHz, double dullHz, double tau, double thumpHz, uint32_t seed,
              double peak) {
    auto rumbleCutoff = [=](double t) { return Glide(t, brightHz, dullHz, tau * 0.6); };
    auto rumbleGain = [=](double t) { return Attack(t, 0.003) * Decay(t, tau); };
    auto thumpFreq = [=](double t) { return Glide(t, thumpHz, thumpHz * 0.45, tau * 0.5); };
    auto thumpGain = [=](double t) { return Attack(t, 0.002) * Decay(t, tau * 0.7); };
    return Finish(Mix({{1.0, FilteredNoise(len, seed, rumbleCutoff, rumbleGain)},
                       {0.7, Buzz(len, thumpFreq, thumpGain, 2.0)},
                       {0.5, Hiss(len, seed + 2, Steady(1800.0), Ring(tau * 0.1))},
                       {0.25, Crackle(len, seed + 1, 40.0, tau * 1.5)}}),
                  peak, 0.05);
}

Samples BlastSmall() {
    return Blast(0.6, 3200.0, 300.0, 0.12, 95.0, 101, 0.75);
}
Samples BlastMedium() {
    return Blast(1.0, 2400.0, 200.0, 0.24, 75.0, 202, 0.85);
}
Samples BlastLarge() {
    return Blast(1.6, 1700.0, 120.0, 0.42, 58.0, 303, 0.95);
}

/// A block struck: a falling knock, two body resonances, a scrape of noise and, for the heavy
/// ones, a little rubble.
struct Knock {
    double len, fromHz, toHz, tau, modeHz, overtoneHz, noiseHz, noiseTau;
    uint32_t seed;
    double rubble;
};

Samples BlockHit(const Knock& k) {
    auto knockHz = [&k](double t) { return Glide(t, k.fromHz, k.toHz, 0.02); };
    return Finish(Mix({{1.0, Sweep(k.len, knockHz, Ring(k.tau))},
                       {0.5, Sweep(k.len, Steady(k.modeHz), Ring(k.tau * 0.6))},
                       {0.3, Sweep(k.len, Steady(k.overtoneHz), Ring(k.tau * 0.33))},
                       {0.6, FilteredNoise(k.len, k.seed, Steady(k.noiseHz), Ring(k.noiseTau))},
                       {k.rubble, Crackle(k.len, k.seed + 1, 60.0, k.len * 0.4)}}),
                  0.85);
}

// Three weights, so a falling building does not repeat one knock.
Samples BlockHitMedium() {
    return BlockHit({0.15, 220.0, 110.0, 0.03, 640.0, 1170.0, 2500.0, 0.008, 23, 0.0});
}
Samples BlockHitLight() {
    return BlockHit({0.1, 480.0, 300.0, 0.018, 1530.0, 2710.0, 5000.0, 0.005, 41, 0.0});
}
Samples BlockHitHeavy() {
    return BlockHit({0.3, 150.0, 65.0, 0.06, 330.0, 560.0, 1100.0, 0.02, 43, 0.3});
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
        out[i] = t < split ? tone(t, Note(B5)) * Attack(t, 0.002)
                           : tone(t - split, Note(E6)) * Decay(t - split, 0.11) *
                                 Attack(t - split, 0.002);
    }
    // Many overlap in play, so it sits below the blasts.
    return Finish(out, 0.6);
}

// Repeats many times a second while the result counts coins: short and soft, or it nags.
Samples CoinTick() {
    return Finish(Bell(Note(A6), 0.02), 0.55, 0.005);
}

// The result's coins bursting out: a pop, then a shower of chimes thinning out.
Samples CoinBurst() {
    constexpr int SCALE[] = {C6, D6, E6, G6, A6, C7, D7, E7};
    auto popHz = [](double t) { return Glide(t, 300.0, 900.0, 0.01); };
    Samples out = Sweep(0.06, popHz, Ring(0.015));
    Noise pick(77);
    double at = 0.04;
    for (int i = 0; i < 12; ++i) {
        const auto note =
            SCALE[static_cast<size_t>(pick.Unit() * std::size(SCALE)) % std::size(SCALE)];
        Place(out, Bell(Note(note), 0.1), at, 1.0 - 0.05 * i);
        at += 0.035 + 0.03 * pick.Unit() + 0.004 * i;
    }
    return Finish(Echo(out, 0.09, 0.25, 2), 0.75, 0.05);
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

// The UFO hit: a zap, a thump, and its whine spiralling down as it falls apart.
Samples UfoDown() {
    const double len = 1.2;
    auto whineHz = [](double t) {
        return Glide(t, 1400.0, 160.0, 0.35) * (1.0 + 0.04 * std::sin(TWO_PI * 9.0 * t));
    };
    auto thumpHz = [](double t) { return Glide(t, 180.0, 50.0, 0.05); };
    return Finish(Mix({{0.6, Hiss(len, 61, Steady(3000.0), Ring(0.02))},
                       {0.6, Buzz(len, whineHz, Hold(0.005, 0.5, 0.2), 2.0)},
                       {0.8, Sweep(len, thumpHz, Ring(0.08))},
                       {0.2, Crackle(len, 62, 50.0, 0.3)}}),
                  0.85, 0.08);
}

// A rising major arpeggio with a bell-like ring; the top note rings longest.
Samples ClearJingle() {
    const double len = 1.6;
    const double notes[] = {Note(C5), Note(E5), Note(G5), Note(C6)};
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

/// A soft held note in the rounded-square voice, for chords under the bells; it lasts until
/// its release has died away.
Samples Held(int note, double releaseAt, double tau, double edge = 1.6) {
    return Buzz(releaseAt + DIES_AWAY * tau, Steady(Note(note)), Hold(0.01, releaseAt, tau), edge);
}

// The clear panel coming up: a pick-up note, then a ringing chord ("ta-daa").
Samples ResultClear() {
    Samples out = Pluck(Note(G5), 0.05);
    for (int note : {C6, E6, G6}) Place(out, Bell(Note(note), 0.3), 0.12, 0.6);
    Place(out, Held(C5, 0.25, 0.2), 0.12, 0.25);
    return Finish(Echo(out, 0.12, 0.25, 2), 0.8, 0.05);
}

// The boss beaten: a brassy triplet call, a held chord over a drum, and sparkle on top.
Samples BossClear() {
    Samples out;
    for (double at : {0.0, 0.1, 0.2}) Place(out, Held(G5, 0.05, 0.012, 2.5), at, 0.5);
    auto drumHz = [](double t) { return Glide(t, 110.0, 70.0, 0.08); };
    Place(out, Sweep(0.6, drumHz, Ring(0.15)), 0.3, 0.9);
    Place(out, FilteredNoise(0.4, 91, Steady(900.0), Ring(0.06)), 0.3, 0.4);
    Place(out, Held(C6, 0.7, 0.22, 2.5), 0.3, 0.45);
    for (int note : {C5, E5, G5}) Place(out, Held(note, 0.7, 0.22, 2.0), 0.3, 0.25);
    int k = 0;
    for (int note : {C7, E7, G7}) Place(out, Bell(Note(note), 0.25), 0.45 + 0.07 * k++, 0.25);
    return Finish(Echo(out, 0.13, 0.25, 3), 0.9, 0.1);
}

// The stage lost: four notes sliding down by semitones, the last one wobbling; gentle, since a
// careless player hears it often.
Samples Fail() {
    Samples out;
    const int notes[] = {G4, FSHARP4, F4, E4};
    for (size_t n = 0; n < std::size(notes); ++n) {
        const bool last = n + 1 == std::size(notes);
        const double hz = Note(notes[n]);
        auto pitch = [hz, last](double t) {
            return last ? hz * (1.0 + 0.015 * std::sin(TWO_PI * 5.0 * t) * Attack(t, 0.3)) : hz;
        };
        const double len = last ? 0.9 : 0.3;
        Place(out, Buzz(len, pitch, Hold(0.02, last ? 0.45 : 0.18, last ? 0.15 : 0.03), 1.1),
              0.28 * static_cast<double>(n));
    }
    // A held square-ish tone sounds far louder than a struck one of the same peak.
    return Finish(out, 0.5, 0.1);
}

// A short, dry tick.
Samples ButtonClick() {
    const double len = 0.05;
    return Finish(Mix({{1.0, Sweep(len, Steady(2000.0), Ring(0.006))},
                       {0.5, FilteredNoise(len, 31, Steady(6000.0), Ring(0.002))}}),
                  0.7, 0.005);
}

// An upgrade bought: a quick rise of an octave and a half, capped by a ting.
Samples PowerUp() {
    auto rise = [](double t) { return 520.0 * std::pow(3.0, std::min(t, 0.12) / 0.12); };
    Samples out = Buzz(0.25, rise, Hold(0.003, 0.1, 0.03), 1.5);
    Place(out, Bell(Note(C7), 0.05), 0.1, 0.4);
    return Finish(out, 0.6, 0.01);
}

// Tapping the city to aim: a soft low pop, heard many times a stage.
Samples AimTap() {
    auto popHz = [](double t) { return Glide(t, 900.0, 420.0, 0.012); };
    return Finish(Mix({{1.0, Sweep(0.07, popHz, Ring(0.018))},
                       {0.2, Hiss(0.07, 51, Steady(4000.0), Ring(0.002))}}),
                  0.5, 0.005);
}

// The fire-type strip scrolling: a short whoosh with a tick where it settles.
Samples SelectScroll() {
    const double len = 0.22;
    auto swell = [len](double t) { return std::sin(std::numbers::pi * std::min(t, len) / len); };
    auto cutoff = [swell](double t) { return 600.0 + 3400.0 * swell(t); };
    auto gain = [swell](double t) { return swell(t) * swell(t); };
    Samples out = FilteredNoise(len, 71, cutoff, gain);
    Place(out, Pluck(Note(G6), 0.015), 0.14, 0.35);
    return Finish(out, 0.5, 0.02);
}

// A reward handed out: a pentatonic run up, a ringing chord and a shimmer over it.
Samples Reward() {
    const int run[] = {C6, D6, E6, G6, A6, C7, D7, E7};
    Samples out;
    for (size_t n = 0; n < std::size(run); ++n)
        Place(out, Bell(Note(run[n]), 0.15), 0.045 * static_cast<double>(n),
              0.5 + 0.05 * static_cast<double>(n));
    for (int note : {C6, E6, G6, C7}) Place(out, Bell(Note(note), 0.32), 0.4, 0.45);
    auto shimmer = [](double t) {
        return Hold(0.2, 0.5, 0.25)(t) * (0.6 + 0.4 * std::sin(TWO_PI * 12.0 * t));
    };
    Place(out, Hiss(1.1, 81, Steady(6000.0), shimmer), 0.4, 0.08);
    return Finish(Echo(out, 0.1, 0.3, 3), 0.8, 0.08);
}

// A game begins: a rising whoosh into a bright chord hit with a drum under it.
Samples GameStart() {
    const double rise = 0.3;
    auto cutoff = [rise](double t) { return Glide(t, 300.0, 6000.0, rise * 1.5); };
    auto swell = [rise](double t) {
        return t < rise ? std::pow(t / rise, 2.0) : Decay(t - rise, 0.015);
    };
    Samples out = FilteredNoise(rise + 0.1, 21, cutoff, swell);
    for (int note : {C5, E5, G5, C6}) Place(out, Held(note, 0.15, 0.2, 1.8), rise, 0.3);
    Place(out, Bell(Note(C7), 0.2), rise, 0.25);
    auto drumHz = [](double t) { return Glide(t, 120.0, 60.0, 0.06); };
    Place(out, Sweep(0.4, drumHz, Ring(0.1)), rise, 0.7);
    return Finish(Echo(out, 0.11, 0.25, 2), 0.85, 0.05);
}

// A cycle completed and a new fire type unwrapped: the gift box rattles, pops open, and a
// sparkling run rises into a held major-seventh chord.
Samples NewFireType() {
    Samples out;
    double at = 0.0;
    // Hollower and quicker than a block: cardboard, not concrete.
    const Samples rattle =
        BlockHit({0.06, 700.0, 450.0, 0.01, 1900.0, 3300.0, 3500.0, 0.004, 53, 0.0});
    for (int i = 0; i < 6; ++i) {
        Place(out, rattle, at, 0.5);
        at += 0.1 - 0.01 * i;
    }
    const double open = 0.5;
    auto popHz = [](double t) { return Glide(t, 250.0, 1200.0, 0.015); };
    Place(out, Sweep(0.08, popHz, Ring(0.02)), open, 0.8);
    Place(out, Hiss(0.1, 31, Steady(3000.0), Ring(0.015)), open, 0.4);
    const int run[] = {F5, A5, C6, E6, G6, C7};
    for (size_t n = 0; n < std::size(run); ++n)
        Place(out, Bell(Note(run[n]), 0.18), open + 0.05 + 0.05 * static_cast<double>(n), 0.5);
    for (int note : {F5, A5, C6, E6}) Place(out, Held(note, 0.5, 0.2), open + 0.35, 0.22);
    return Finish(Echo(out, 0.12, 0.25, 2), 0.85, 0.1);
}

}  // namespace

const std::vector<SoundRecipe>& SoundSet() {
    static const std::vector<SoundRecipe> SET = {
        {"fire", "the cannon fires a shell (every fire type)", Fire},
        {"blast_small", "explosion of low power: standard shells, radial pellets, UFO debris",
         BlastSmall},
        {"blast_medium", "explosion of middle power: upgraded shells, pierce", BlastMedium},
        {"blast_large", "explosion of high power: fully upgraded shells, the boss core",
         BlastLarge},
        {"block_hit", "a block knocked loose or landing (middle weight)", BlockHitMedium},
        {"block_hit_light", "a small or high block knocked loose", BlockHitLight},
        {"block_hit_heavy", "a large block or a whole floor landing", BlockHitHeavy},
        {"coin", "floating coin number in play (block removed, shell, UFO)", Coin},
        {"coin_tick", "result screen counting coins (repeating tick)", CoinTick},
        {"coin_burst", "result screen: the coins burst out", CoinBurst},
        {"ufo_hum", "the UFO flying (looping)", UfoHum, true},
        {"ufo_down", "the UFO shot down", UfoDown},
        {"clear_jingle", "stage cleared: the clear effect", ClearJingle},
        {"result_clear", "result screen: the clear panel", ResultClear},
        {"boss_clear", "result screen: the boss panel (boss stage cleared)", BossClear},
        {"fail", "result screen: the failure panel", Fail},
        {"button_click", "buttons: title, selection, dialogs, result's next", ButtonClick},
        {"power_up", "an upgrade button pressed", PowerUp},
        {"aim_tap", "a tap on the city to aim", AimTap},
        {"select_scroll", "the fire-type selection scrolling left or right", SelectScroll},
        {"reward", "the title's time-based coin reward", Reward},
        {"game_start", "every main-game entry", GameStart},
        {"new_fire_type", "cycle complete: the new fire type presentation", NewFireType},
    };
    return SET;
}

}  // namespace tt::soundgen

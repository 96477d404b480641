/*
 * Synthesises the ambient sounds and stores them as WAV files. Each sound starts as white noise in
 * one buffer per channel, which is low-passed, given slow swells and overlaid with bubbles; the
 * two buffers are then scaled together and interleaved to 16 bits. All random values of a sound
 * come from one generator in sequence, so adding, removing or moving a draw changes everything
 * drawn after it. Stages before the interleaving work in doubles without a fixed level, because
 * only the final scaling sets the loudness.
 */
#include "AmbientSound.h"

#include <algorithm>
#include <cmath>

#include "ImageFiles.h"
#include "Random.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// `poles` one-pole low-passes in a row. Each runs round the loop twice and keeps only its second pass, so
// its state where the loop starts again equals its state at the end.
void Filter(std::vector<double>& x, double cutoff, int rate, int poles)
{
    for (int p = 0; p < poles; ++p) {
        std::vector<double> in = x;
        // The two weights, 1 - a and a, add up to 1, so very low frequencies keep their level. At
        // 44100 samples per second a 900 Hz cutoff gives a = exp(-0.128), about 0.88.
        const double a = std::exp(-kTwoPi * cutoff / rate);
        // Starting from 0 is wrong for a loop, but after the first pass only a share of a to the
        // power n is left of that error. This vanishes over seconds of sound, though not over a
        // handful of samples.
        double y = 0.0;
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < in.size(); ++i) {
                y = (1.0 - a) * in[i] + a * y;
                if (pass == 1) {
                    x[i] = y;
                }
            }
        }
    }
}

std::vector<double> WhiteNoise(std::size_t n, Random& random)
{
    std::vector<double> v(n);
    for (double& s : v) {
        s = static_cast<double>(random.Range(-1.0f, 1.0f));
    }
    return v;
}

// One bubble as it leaves the nozzle: a decaying sine whose pitch rises as the bubble shrinks.
void AddBubble(std::vector<double>& left, std::vector<double>& right, std::size_t start, double frequency,
               double duration, double gain, double pan, int rate)
{
    // Both channels must have the same length, and it must not be 0 because of the modulo below.
    // For an empty loop the callers never get here, as their time loops do not start.
    const std::size_t n = left.size();
    const auto length = static_cast<std::size_t>(duration * rate);
    double phase = 0.0;
    for (std::size_t k = 0; k < length; ++k) {
        const double t = static_cast<double>(k) / rate;
        // The pitch climbs in a straight line to 3.2 times its start: 400 Hz ends near 1280 Hz.
        const double f = frequency * (1.0 + 2.2 * t / duration);
        // The phase is summed step by step because the frequency changes. Using sin(2 pi f t) with
        // the changing f would sweep too fast and end at 5.4 times the start.
        phase += kTwoPi * f / rate;
        // A ramp of 1.5 ms avoids a click at the onset. By the end the decay is down to exp(-5),
        // under one percent, so the cut there is small too.
        const double attack = std::min(1.0, t / 0.0015);
        const double envelope = attack * std::exp(-5.0 * t / duration);
        const double s = gain * envelope * std::sin(phase);
        const std::size_t i = (start + k) % n;
        left[i] += s * (1.0 - pan);
        right[i] += s * pan;
    }
}

std::vector<std::int16_t> Interleave(const std::vector<double>& left, const std::vector<double>& right)
{
    // The tiny floor keeps a silent or empty sound from dividing by zero; silence stays silence.
    double peak = 1e-9;
    for (std::size_t i = 0; i < left.size(); ++i) {
        // One peak for both channels keeps the balance between left and right.
        peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    }
    // Normalised to about half of full scale: an ambient sound sits well below the music.
    const double gain = 0.5 * 32767.0 / peak;
    std::vector<std::int16_t> out(left.size() * 2);
    for (std::size_t i = 0; i < left.size(); ++i) {
        out[2 * i] = static_cast<std::int16_t>(std::lround(std::clamp(left[i] * gain, -32767.0, 32767.0)));
        out[2 * i + 1] =
            static_cast<std::int16_t>(std::lround(std::clamp(right[i] * gain, -32767.0, 32767.0)));
    }
    return out;
}

std::vector<std::int16_t> BubblingFilter(int rate, std::size_t n)
{
    Random random("sound bubbling filter");
    // The bed: the hiss and gurgle of water falling from the filter outlet.
    std::vector<double> left = WhiteNoise(n, random);
    // Each channel gets noise of its own; the same noise in both would put the water in the
    // middle.
    std::vector<double> right = WhiteNoise(n, random);
    Filter(left, 900.0, rate, 2);
    Filter(right, 900.0, rate, 2);
    std::vector<double> rumbleL = WhiteNoise(n, random);
    std::vector<double> rumbleR = WhiteNoise(n, random);
    Filter(rumbleL, 120.0, rate, 3);
    Filter(rumbleR, 120.0, rate, 3);
    const double seconds = static_cast<double>(n) / rate;
    for (std::size_t i = 0; i < n; ++i) {
        // The flow swells and eases a few whole times per loop.
        const double t = static_cast<double>(i) / rate;
        // Three and seven whole cycles fit the loop, so the swell has the same value at both ends.
        // It stays between 0.63 and 1.37.
        const double swell = 1.0 + 0.25 * std::sin(kTwoPi * 3.0 * t / seconds) +
                             0.12 * std::sin(kTwoPi * 7.0 * t / seconds + 1.0);
        // Three poles at 120 Hz leave very little of the white noise, hence the large factor for
        // the rumble.
        left[i] = swell * (0.55 * left[i] + 6.0 * rumbleL[i]);
        right[i] = swell * (0.55 * right[i] + 6.0 * rumbleR[i]);
    }
    // Bubbles leave in bursts: a burst every so often, and single bubbles between.
    double t = 0.0;
    while (t < seconds) {
        const bool burst = random.Unit() < 0.35f;
        const int count = burst ? random.Int(4, 12) : 1;
        // Bubbles of a burst advance bt while t moves on by its own step, so a long burst may
        // overlap the next event.
        double bt = t;
        for (int b = 0; b < count; ++b) {
            const double radiusFactor = random.Range(0.0f, 1.0f);
            // Squaring favours low pitches: a factor of 0.5 gives 380 + 325 = 705 Hz, not the
            // middle of the range. Lower bubbles also last longer, up to 0.068 s.
            const double frequency = 380.0 + 1300.0 * radiusFactor * radiusFactor;
            const double duration = 0.018 + 0.05 * (1.0 - radiusFactor);
            const double pan = 0.5 + random.Range(-0.35f, 0.35f);
            const auto start = static_cast<std::size_t>(bt * rate) % n;
            AddBubble(left, right, start, frequency, duration, random.Range(0.08f, 0.22f), pan, rate);
            bt += random.Range(0.015f, 0.07f);
        }
        t += burst ? random.Range(0.4f, 1.1f) : random.Range(0.08f, 0.35f);
    }
    // A last gentle low-pass takes the edge off the bubbles' onsets.
    Filter(left, 5000.0, rate, 1);
    Filter(right, 5000.0, rate, 1);
    return Interleave(left, right);
}

std::vector<std::int16_t> DeepWater(int rate, std::size_t n)
{
    Random random("sound deep water");
    const double seconds = static_cast<double>(n) / rate;
    std::vector<double> left = WhiteNoise(n, random);
    std::vector<double> right = WhiteNoise(n, random);
    Filter(left, 180.0, rate, 3);
    Filter(right, 180.0, rate, 3);
    std::vector<double> airL = WhiteNoise(n, random);
    std::vector<double> airR = WhiteNoise(n, random);
    Filter(airL, 1400.0, rate, 2);
    Filter(airR, 1400.0, rate, 2);
    // Slow drones whose frequencies and swells make whole cycles over the loop, so they join at the wrap:
    // {frequency, level, phase, swells per loop}.
    static constexpr double kDrones[][4] = {
        {55.0, 0.20, 0.0, 1.0}, {82.5, 0.12, 1.3, 2.0}, {110.0, 0.06, 2.1, 3.0}, {41.25, 0.16, 0.4, 1.0}};
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Two whole cycles per loop, moving between 0.5 and 1.
        const double breath = 0.75 + 0.25 * std::sin(kTwoPi * 2.0 * t / seconds);
        double drone = 0.0;
        for (const auto& d : kDrones) {
            // Rounded to whole cycles so that the drone joins at the wrap: 41.25 Hz over 10 s is
            // 412.5 cycles, which becomes 413, or 41.3 Hz.
            const double cycles = std::round(d[0] * seconds);
            const double wobble = 0.5 + 0.5 * std::sin(kTwoPi * d[3] * t / seconds + d[2]);
            drone += d[1] * wobble * std::sin(kTwoPi * cycles * t / seconds + d[2]);
        }
        const double pan = 0.5 + 0.2 * std::sin(kTwoPi * t / seconds);
        // The pan runs from 0.3 to 0.7, so the drone's weight moves between 0.5 and 0.9 on each
        // side while the two always add up to 1.4.
        left[i] = breath * 9.0 * left[i] + 0.10 * airL[i] + drone * (1.2 - pan);
        right[i] = breath * 9.0 * right[i] + 0.10 * airR[i] + drone * (0.2 + pan);
    }
    // Now and then a far group of bubbles, dulled by the water.
    std::vector<double> farL(n, 0.0);
    // The bubbles get buffers of their own so that the 700 Hz filter dulls them without touching
    // the bed.
    std::vector<double> farR(n, 0.0);
    double t = random.Range(0.5f, 2.0f);
    while (t < seconds) {
        const int count = random.Int(3, 8);
        double bt = t;
        for (int b = 0; b < count; ++b) {
            const auto start = static_cast<std::size_t>(bt * rate) % n;
            AddBubble(farL, farR, start, random.Range(250.0f, 700.0f), random.Range(0.04f, 0.09f),
                      random.Range(0.05f, 0.12f), 0.5 + random.Range(-0.45f, 0.45f), rate);
            bt += random.Range(0.05f, 0.2f);
        }
        t += random.Range(2.5f, 6.0f);
    }
    Filter(farL, 700.0, rate, 2);
    Filter(farR, 700.0, rate, 2);
    for (std::size_t i = 0; i < n; ++i) {
        left[i] += farL[i];
        right[i] += farR[i];
    }
    return Interleave(left, right);
}

// Appends the low `bytes` bytes of v, lowest first, as RIFF expects: 0x1234 in two bytes becomes
// 34 12.
void Put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
    }
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag)
{
    for (; *tag != '\0'; ++tag) {
        out.push_back(static_cast<std::uint8_t>(*tag));
    }
}

} // namespace

std::vector<std::int16_t> MakeAmbientSound(AmbientKind kind, int rate, float seconds)
{
    // Counts frames, not samples; the result holds two samples for each. A fraction of a frame is
    // dropped.
    const auto n = static_cast<std::size_t>(static_cast<double>(seconds) * rate);
    return kind == AmbientKind::BubblingFilter ? BubblingFilter(rate, n) : DeepWater(rate, n);
}

bool WriteWav(const std::string& path, int rate, int channels, const std::vector<std::int16_t>& samples)
{
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk, 8 for
    // the data header, then the data. Four samples give 36 + 8 = 44 in a file of 52 bytes.
    Put(out, 36 + dataBytes, 4);
    PutTag(out, "WAVEfmt ");
    Put(out, 16, 4);
    Put(out, 1, 2); // PCM
    Put(out, static_cast<std::uint32_t>(channels), 2);
    Put(out, static_cast<std::uint32_t>(rate), 4);
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    Put(out, static_cast<std::uint32_t>(rate * channels * 2), 4);
    Put(out, static_cast<std::uint32_t>(channels * 2), 2);
    Put(out, 16, 2);
    PutTag(out, "data");
    Put(out, dataBytes, 4);
    for (std::int16_t s : samples) {
        Put(out, static_cast<std::uint16_t>(s), 2);
    }
    return WriteFileBytes(path, out);
}

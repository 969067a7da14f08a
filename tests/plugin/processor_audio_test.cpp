// The block routine as a host drives it: latency reported after prepare, the kit's level at its
// defaults, bypass, the bypassed routine, peaks and the clip flag.

#include "tests/plugin/processor_fixture.h"

#include <cmath>
#include <numbers>

#include "sim/curve.h"

namespace {

using qrn_test::kitProcessor;

// Runs `seconds` of a sine through the processor in blocks of 512 and returns the output's
// amplitude at that frequency over the last tenth of a second (a whole number of periods).
double sineGainDb(QuarnelProcessor& p, double rate, double frequency, double seconds)
{
    const int total = int(seconds * rate);
    // A tenth of a second holds a whole number of periods for a frequency that is a multiple of 10
    // Hz: 100 periods at 1000 Hz, in 4410 samples at 44100 Hz. The sums below need that to be
    // exact.
    const int window = int(rate / 10.0);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    double s = 0.0, c = 0.0;
    for (int start = 0; start < total; start += 512) {
        const int n = std::min(512, total - start);
        // The last block can be short, for example 102 samples at the end of 66150. The final
        // argument lets the buffer shrink without a new allocation.
        buffer.setSize(2, n, false, false, true);
        for (int i = 0; i < n; ++i) {
            const float x = float(0.25 * std::sin(2.0 * std::numbers::pi * frequency * (start + i) / rate));
            buffer.setSample(0, i, x);
            buffer.setSample(1, i, x);
        }
        p.processBlock(buffer, midi);
        for (int i = 0; i < n; ++i) {
            const int k = start + i;
            if (k < total - window)
                continue;
            const double phase = 2.0 * std::numbers::pi * frequency * k / rate;
            // Correlating with a sine and a cosine makes the result independent of phase, so the
            // processor's latency does not matter. A sine of amplitude A gives a sum of A times
            // window / 2, hence the factor 2 / window below.
            s += buffer.getSample(0, i) * std::sin(phase);
            c += buffer.getSample(0, i) * std::cos(phase);
        }
    }
    const double amplitude = 2.0 * std::hypot(s, c) / window;
    return 20.0 * std::log10(amplitude / 0.25);
}

TEST(ProcessorAudio, ReportsTheEngineLatencyAfterPrepare)
{
    auto p = kitProcessor();
    qrn_test::HostNotices notices(*p);
    int expectedChanges = 0;
    int previous = 0;
    // 96000 comes twice: preparing again at the same rate leaves the latency as it was and must
    // send no further notice. The first rate counts as a change, since previous starts at 0 and
    // the latency is above 0.
    for (double rate : {44100.0, 48000.0, 96000.0, 96000.0}) {
        p->prepareToPlay(rate, 512);
        qrn::QuarnelEngine reference;
        reference.prepare(rate, 2);
        EXPECT_EQ(p->getLatencySamples(), reference.latency) << rate;
        EXPECT_GT(reference.latency, 0) << rate;
        if (reference.latency != previous)
            ++expectedChanges;
        previous = reference.latency;
        EXPECT_EQ(notices.latencies, expectedChanges) << "the host hears of a latency change only: " << rate;
    }
}

TEST(ProcessorAudio, KitAtItsDefaultsSoundsAsItsCurvePlusTheGain)
{
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        auto p = kitProcessor();
        p->prepareToPlay(rate, 512);
        const qrn::Setup heard = p->setupWithParameters();
        for (double f : {100.0, 1000.0, 5000.0}) {
            const auto response = qrn::curve(*p->currentDescription(), heard, {f});
            ASSERT_TRUE(response.ok) << response.error;
            // The curve is in decibels and leaves out the output gain, which is therefore added.
            const double expected = response.magnitudes[0] + p->outputGainDb();
            EXPECT_NEAR(sineGainDb(*p, rate, f, 1.5), expected, 0.05) << f << " Hz at " << rate << " Hz";
        }
    }
}

TEST(ProcessorAudio, BypassFadesToTheDelayedInput)
{
    auto p = kitProcessor();
    p->prepareToPlay(48000.0, 256);
    const int latency = p->getLatencySamples();
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    // A fixed seed makes the noise the same at each run.
    juce::Random random(7);
    std::vector<float> input;
    std::vector<float> output;
    // Input and output are kept whole across calls, so that output[k] can be set against input[k -
    // latency] over block limits.
    auto run = [&](int blocks) {
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < 256; ++i) {
                const float x = random.nextFloat() - 0.5f;
                buffer.setSample(0, i, x);
                buffer.setSample(1, i, x);
                input.push_back(x);
            }
            p->processBlock(buffer, midi);
            for (int i = 0; i < 256; ++i) output.push_back(buffer.getSample(0, i));
        }
    };
    run(40);
    const std::size_t switched = input.size();
    qrn_test::setParameter(*p, "bypass", 1.0f);
    run(20);  // 5120 samples: the 20 ms ramp (960 samples) and more

    // Counts inequalities over the last 256 samples before the switch. More than 200 are asked
    // for, not all 256, since a sample may match by chance.
    int differ = 0;
    for (std::size_t k = switched - 256; k < switched; ++k) differ += output[k] != input[k - std::size_t(latency)];
    EXPECT_GT(differ, 200) << "before the bypass the circuit is heard";
    // 1200 samples leave 240 beyond the 960 of the ramp; the remaining 3920 must equal the delayed
    // input exactly, with no tolerance.
    for (std::size_t k = switched + 1200; k < output.size(); ++k) {
        ASSERT_EQ(output[k], input[k - std::size_t(latency)]) << "sample " << k;
    }
}

TEST(ProcessorAudio, BypassedRoutineForcesBypassForItsBlockOnly)
{
    auto p = kitProcessor();
    p->prepareToPlay(44100.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    // The bypass parameter is not touched here, so the bypassed state comes from the routine alone
    // and the next ordinary block ends it.
    p->processBlockBypassed(buffer, midi);
    EXPECT_TRUE(p->view().engine().bypassed());
    p->processBlock(buffer, midi);
    EXPECT_FALSE(p->view().engine().bypassed());
}

// Bypassed from the start, the output is the input delayed by the latency, sample for sample:
// levels at the output are known exactly.
struct MeterBench {
    std::unique_ptr<QuarnelProcessor> p = kitProcessor();
    juce::MidiBuffer midi;
    int latency = 0;

    explicit MeterBench(int channels = 2)
    {
        qrn_test::setParameter(*p, "bypass", 1.0f);
        if (channels == 1) {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add(juce::AudioChannelSet::mono());
            mono.outputBuses.add(juce::AudioChannelSet::mono());
            // EXPECT and not ASSERT, because a fatal assertion returns from the function and
            // cannot be used in a constructor.
            EXPECT_TRUE(p->setBusesLayout(mono));
        }
        // The layout is set first because the processor is prepared for the channels it then has,
        // and the latency is read afterwards because preparing sets it.
        p->prepareToPlay(48000.0, 512);
        latency = p->getLatencySamples();
    }
    // A block of `value` on every channel of a buffer of `channels` channels.
    void block(float value, int channels = 2, int samples = 512)
    {
        juce::AudioBuffer<float> buffer(channels, samples);
        for (int c = 0; c < channels; ++c) juce::FloatVectorOperations::fill(buffer.getWritePointer(c), value, samples);
        p->processBlock(buffer, midi);
    }
};

TEST(ProcessorMeters, PeakOnlyRisesUntilTakenAndClipAtFullScale)
{
    MeterBench bench;
    bench.block(0.3f);
    bench.block(0.6f);
    // A new level is sent twice because the output lags by the latency: the first block still
    // starts with the previous level and the second holds the new one alone. This works while the
    // latency is at most 512 samples.
    bench.block(0.6f);
    EXPECT_FLOAT_EQ(bench.p->takePeak(0), 0.6f);
    EXPECT_FLOAT_EQ(bench.p->takePeak(1), 0.6f);
    EXPECT_EQ(bench.p->takePeak(0), 0.0f) << "no block since the last take";
    bench.block(0.2f);
    bench.block(0.2f);
    EXPECT_FLOAT_EQ(bench.p->takePeak(0), 0.6f) << "the first block still held the delayed 0.6";
    bench.block(0.2f);
    EXPECT_FLOAT_EQ(bench.p->takePeak(0), 0.2f);

    EXPECT_FALSE(bench.p->clipped());
    // 0.999 stays just below full scale, while 1.0 and -1.0 in the later blocks reach it exactly,
    // so the threshold includes full scale itself in either sign.
    bench.block(0.999f);
    bench.block(0.999f);
    EXPECT_FALSE(bench.p->clipped());
    bench.block(1.0f);
    bench.block(1.0f);
    EXPECT_TRUE(bench.p->clipped());
    bench.block(0.1f);
    bench.block(0.1f);
    EXPECT_TRUE(bench.p->clipped()) << "only the user clears it";
    bench.p->clearClip();
    EXPECT_FALSE(bench.p->clipped());
    bench.block(-1.0f);
    bench.block(-1.0f);
    EXPECT_TRUE(bench.p->clipped()) << "full scale either way";
}

TEST(ProcessorMeters, OnlyProcessedChannelsAreMetered)
{
    {
        MeterBench mono(1);
        mono.block(0.5f, 1);
        mono.block(0.5f, 1);
        EXPECT_FLOAT_EQ(mono.p->takePeak(0), 0.5f);
        EXPECT_EQ(mono.p->takePeak(1), 0.0f) << "a mono instance meters channel 1 only";
    }
    {
        MeterBench stereo;
        stereo.block(0.5f, 1);
        stereo.block(0.5f, 1);
        EXPECT_FLOAT_EQ(stereo.p->takePeak(0), 0.5f);
        EXPECT_EQ(stereo.p->takePeak(1), 0.0f) << "a one-channel buffer on a stereo bus";
    }
    {
        // A third buffer channel lies beyond the bus: untouched and not metered.
        MeterBench stereo;
        juce::AudioBuffer<float> buffer(3, 512);
        for (int i = 0; i < 512; ++i) {
            buffer.setSample(0, i, 0.25f);
            buffer.setSample(1, i, 0.25f);
            // A ramp of multiples of 1/512 is exact in float and differs at each sample, so a
            // copy, shift or scaling of the third channel would show.
            buffer.setSample(2, i, float(i) / 512.0f);
        }
        stereo.p->processBlock(buffer, stereo.midi);
        for (int i = 0; i < 512; ++i) ASSERT_EQ(buffer.getSample(2, i), float(i) / 512.0f);
        EXPECT_EQ(buffer.getSample(0, 0), 0.0f) << "channel 1 is delayed by the latency";
    }
    {
        MeterBench empty;
        empty.block(0.5f, 2, 0);
        EXPECT_EQ(empty.p->takePeak(0), 0.0f) << "a block of no samples";
    }
}

}  // namespace

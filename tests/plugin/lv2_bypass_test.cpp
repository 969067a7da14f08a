// The bypass as each format's wrapper meets it. VST3 and the Standalone take the bypass parameter
// as the host's bypass. In LV2 the host's "enabled" port alone bypasses (the wrapper calls the
// bypassed routine): the parameter is not the wrapper's bypass, which the wrapper would otherwise
// set and report to the host at every block, and a bypass parameter left on by a restored state
// is not heard, since the LV2 host offers no control of it.

#include "tests/plugin/processor_fixture.h"

namespace {

struct BypassCase {
    const char* what;
    juce::AudioProcessor::WrapperType wrapper;
    bool parameterIsTheHostsBypass;
};

TEST(Lv2Bypass, OnlyTheHostsPortBypassesTheLv2)
{
    const BypassCase cases[] = {
        {"LV2", juce::AudioProcessor::wrapperType_LV2, false},
        {"VST3", juce::AudioProcessor::wrapperType_VST3, true},
        {"Standalone", juce::AudioProcessor::wrapperType_Standalone, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        juce::AudioProcessor::setTypeOfNextNewPlugin(c.wrapper);
        auto p = qrn_test::kitProcessor();
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ(p->wrapperType, c.wrapper);
        EXPECT_EQ(p->getBypassParameter() == p->hostParameter("bypass"), c.parameterIsTheHostsBypass);
        EXPECT_EQ(p->getBypassParameter() == nullptr, !c.parameterIsTheHostsBypass);

        p->prepareToPlay(48000.0, 64);
        juce::AudioBuffer<float> buffer(2, 64);
        juce::MidiBuffer midi;
        buffer.clear();
        qrn_test::setParameter(*p, "bypass", 1.0f);
        p->processBlock(buffer, midi);
        EXPECT_EQ(p->view().engine().bypassed(), c.parameterIsTheHostsBypass) << "the parameter on";
        qrn_test::setParameter(*p, "bypass", 0.0f);
        p->processBlockBypassed(buffer, midi);
        EXPECT_TRUE(p->view().engine().bypassed()) << "the host's bypass";
        p->processBlock(buffer, midi);
        EXPECT_FALSE(p->view().engine().bypassed());
    }
}

}  // namespace

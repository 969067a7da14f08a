// A new instance: its thirteen host parameters, the state it starts in, the names hosts show in
// either language, the settings it takes over and the bus layouts it accepts.

#include "tests/plugin/processor_fixture.h"

#include <clocale>

#include "sim/curve.h"
#include "ui/prefs.h"
#include "ui/strings.h"

namespace {

using qrn_test::bench;
using qrn_test::benchProcessor;

// Writes a settings file before the processor reads it, and removes it afterwards, so that the
// other tests of the program start from the defaults again (and from French).
struct SettingsFile {
    // The file has to be on disk before benchProcessor() runs, because that call takes the start
    // settings. A failed save marks the test as failed but lets it go on.
    explicit SettingsFile(const ui::Prefs& prefs) { EXPECT_TRUE(prefs.save()); }
    // Locals are destroyed in reverse order, so a processor declared after the SettingsFile is
    // gone before the file is deleted and the language set back.
    ~SettingsFile()
    {
        ui::Prefs::file().deleteFile();
        // The language sits in the shared Strings object, which outlives the test; deleting the
        // file alone would leave the next test with the language chosen here.
        ui::Strings::get().setLanguage("fr");
    }
};

TEST(ProcessorParameters, ThirteenInHostOrderWithTheirRangesAndDefaults)
{
    auto p = benchProcessor();
    const auto& all = p->getParameters();
    // Fatal on a mismatch, since the loop and the checks after it index the list up to 12.
    ASSERT_EQ(all.size(), 13);

    // Hosts draw a parameter from isDiscrete and getNumSteps: the switches were drawn as 0-1
    // faders until they reported their twelve positions. steps 0: continuous.
    struct Expected {
        const char* id;
        float min, max, step, def;
        int steps;
        bool boolean;
    };
    // Computed from the bench circuit rather than written as a number, so the expected gain
    // follows any change of its components or default positions.
    const double gain = qrn::compensationGainDb(*bench(), qrn::defaultSetup(*bench()));
    // The row number is the host index. Defaults come from the "controls" of the bench description
    // where a control names the parameter (knob1 0.7, switch1 2). Parameters without a control
    // rest at the bottom of their range: 0 for knob5 and knob6, 1 for switch3 to switch5.
    const Expected table[] = {
        {"knob1", 0, 1, 0.0001f, 0.7f, 0, false},  {"knob2", 0, 1, 0.0001f, 0.5f, 0, false},
        {"knob3", 0, 1, 0.0001f, 0.25f, 0, false}, {"knob4", 0, 1, 0.0001f, 1.0f, 0, false},
        {"knob5", 0, 1, 0.0001f, 0.0f, 0, false},  {"knob6", 0, 1, 0.0001f, 0.0f, 0, false},
        {"switch1", 1, 12, 1, 2, 12, false},       {"switch2", 1, 12, 1, 2, 12, false},
        {"switch3", 1, 12, 1, 1, 12, false},       {"switch4", 1, 12, 1, 1, 12, false},
        {"switch5", 1, 12, 1, 1, 12, false},       {"gain", -24, 48, 0.01f, float(gain), 0, false},
        {"bypass", 0, 1, 1, 0, 2, true},
    };
    for (int i = 0; i < 13; ++i) {
        const auto& e = table[i];
        // The list holds the base parameter type; the ID, the range and the conversion to plain
        // values need the ranged one.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(all[i]);
        ASSERT_NE(parameter, nullptr) << e.id;
        EXPECT_EQ(parameter->getParameterID(), juce::String(e.id)) << "host index " << i;
        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ(range.start, e.min) << e.id;
        EXPECT_FLOAT_EQ(range.end, e.max) << e.id;
        EXPECT_FLOAT_EQ(range.interval, e.step) << e.id;
        EXPECT_FLOAT_EQ(range.skew, 1.0f) << e.id;
        // The gain's default is rounded to its 0.01 dB step.
        const float tolerance = juce::String(e.id) == "gain" ? 0.005f : 1e-4f;
        // getDefaultValue is normalised, the table is in plain units. A switch default of 2 in the
        // range 1 to 12 is stored as 1/11 and converts back to 2. For the gain, rounding to a 0.01
        // step can move the value by at most half a step, hence 0.005.
        EXPECT_NEAR(parameter->convertFrom0to1(parameter->getDefaultValue()), e.def, tolerance) << e.id;
        EXPECT_EQ(parameter->getVersionHint(), 1) << e.id;
        EXPECT_TRUE(parameter->isAutomatable()) << e.id;
        EXPECT_FALSE(parameter->isMetaParameter()) << e.id;
        EXPECT_EQ(parameter->getCategory(), juce::AudioProcessorParameter::genericParameter) << e.id;
        EXPECT_EQ(parameter->isDiscrete(), e.steps != 0) << e.id;
        // A steps value of 0 is this table's mark for a continuous parameter, not a count to
        // compare with.
        if (e.steps != 0) {
            EXPECT_EQ(parameter->getNumSteps(), e.steps) << e.id;
        }
        EXPECT_EQ(parameter->isBoolean(), e.boolean) << e.id;
    }
    EXPECT_EQ(p->getBypassParameter(), all[12]);
    EXPECT_EQ(all[11]->getLabel(), "dB");
    // With a gain of zero, the default check above could not tell a computed gain from a plain 0
    // dB.
    EXPECT_NE(gain, 0.0) << "the bench circuit should need some make-up gain";
}

TEST(ProcessorParameters, KnobTextIsTenTimesTheValueAndReadsBack)
{
    auto p = benchProcessor();
    auto* knob = p->hostParameter("knob1");
    EXPECT_EQ(knob->getText(0.5f, 1024), "5.00");
    EXPECT_EQ(knob->getText(0.1234f, 1024), "1.23");
    EXPECT_EQ(knob->getText(1.0f, 1024), "10.00");
    EXPECT_EQ(knob->getText(0.0f, 1024), "0.00");

    // Typed text is divided by ten and held within 0 to 1: "5,5" gives 0.55, "12" would be 1.2 and
    // becomes 1, "-3" becomes 0. A comma counts as a decimal point, blanks and a plus sign are
    // accepted, and empty text reads as 0.
    const struct {
        const char* typed;
        float value;
    } cases[] = {{"5.00", 0.5f}, {"5,5", 0.55f}, {" 10 ", 1.0f}, {"0.25", 0.025f},
                 {"12", 1.0f},   {"-3", 0.0f},   {"", 0.0f},     {"+2.5", 0.25f}};
    for (const auto& c : cases) EXPECT_NEAR(knob->getValueForText(c.typed), c.value, 1e-6) << c.typed;
    // A host that shows the text and lets the user type it back must land where it started.
    for (float v : {0.0f, 0.1234f, 0.5f, 0.9999f, 1.0f}) {
        // Two decimals of ten times the value are steps of 0.001 in the value, so a round trip may
        // be off by half of that. 0.1234 shows as "1.23" and returns as 0.123, which is 0.0004
        // away.
        EXPECT_NEAR(knob->getValueForText(knob->getText(v, 1024)), v, 0.0005f) << v;
    }
}

TEST(ProcessorParameters, KnobTextIgnoresTheProcessLocale)
{
    auto p = benchProcessor();
    // French and German write a decimal comma, so formatting or parsing through the C locale would
    // give "5,00" or stop at the point of "5.00".
    const char* const locales[] = {"fr_FR.UTF-8", "de_DE.UTF-8", "C.UTF-8"};
    for (const char* name : locales) {
        // For a locale the machine lacks, setlocale returns null and changes nothing, so the
        // checks would run under the previous one and report the wrong name.
        if (std::setlocale(LC_ALL, name) == nullptr)
            continue;
        EXPECT_EQ(p->hostParameter("knob1")->getText(0.5f, 1024), "5.00") << name;
        EXPECT_NEAR(p->hostParameter("knob1")->getValueForText("5.00"), 0.5f, 1e-6) << name;
    }
    // The locale belongs to the whole process. The checks above are non-fatal, so this line is
    // reached even when one fails and later tests start from "C".
    std::setlocale(LC_ALL, "C");
}

TEST(ProcessorStart, CurrentCircuitAtItsDefaultsWithBothMemories)
{
    auto p = benchProcessor();
    const auto& kit = *bench();
    const qrn::Setup defaults = qrn::defaultSetup(kit);
    EXPECT_EQ(p->currentDescription(), p->descriptionList().front());
    EXPECT_EQ(p->currentSetup(), defaults);
    EXPECT_EQ(p->liveMemory(), 0);
    EXPECT_TRUE(p->storedSettings().empty());
    const qrn::Session session = p->view().workbench().session();
    EXPECT_EQ(session.current, "banc");
    ASSERT_EQ(session.schematics.size(), 1u);
    const auto& memories = session.schematics.at("banc");
    // Both memories have to hold the full default setup, not just the active one, so that going to
    // the other one finds a valid state.
    for (const auto& m : memories.memories) {
        EXPECT_EQ(m.setup, defaults);
        EXPECT_DOUBLE_EQ(m.gain, qrn::compensationGainDb(kit, defaults));
        EXPECT_TRUE(m.storedSettings.empty());
    }
    EXPECT_EQ(memories.active, 0);
    EXPECT_EQ(memories.titleBlock, qrn::TitleBlock{});
    EXPECT_EQ(memories.view, qrn::SchematicView{});

    EXPECT_EQ(p->editCount(), 0);
    EXPECT_EQ(p->view().builtCounter(), 0);
    // No block has been played yet, so the structure built at construction is still in the
    // incoming slot. Fatal when absent, because the next line dereferences it.
    ASSERT_NE(p->view().engine().view().incoming(), nullptr) << "the first structure waits for the audio thread";
    EXPECT_TRUE(p->view().engine().view().incoming()->ok) << p->view().engine().view().incoming()->error;
    // The two sides number an unused switch differently: the engine has 0 for it, while the
    // parameter side has 1, the lowest value of its range. The two switches of the circuit read 2
    // in both.
    EXPECT_EQ(p->view().engine().latestPositions(), (std::array<int, 5>{2, 2, 0, 0, 0}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p->view().lastSwitch(i), i < 2 ? 2 : 1);

    // Parameter values are floats, so the exact comparison needs the same rounding: 0.7f is about
    // 0.69999999 as a double and would not equal 0.7. The gain below goes through float for the
    // same reason.
    EXPECT_DOUBLE_EQ(p->view().engine().knobTarget(0), double(0.7f));
    EXPECT_DOUBLE_EQ(p->view().engine().gainDb(), double(float(qrn::compensationGainDb(kit, defaults))));
    EXPECT_FALSE(p->view().engine().bypassed());
    EXPECT_EQ(p->getLatencySamples(), 0);
    EXPECT_TRUE(p->isTimerRunning());
}

TEST(ProcessorStart, FixedAnswersToTheHost)
{
    auto p = benchProcessor();
    EXPECT_EQ(p->getName(), "Quarnel");
    EXPECT_DOUBLE_EQ(p->getTailLengthSeconds(), 0.5);
    EXPECT_EQ(p->getNumPrograms(), 1);
    EXPECT_EQ(p->getCurrentProgram(), 0);
    // Indices 1 and 5 lie beyond the single program and have to give an empty name too.
    for (int i : {0, 1, 5}) EXPECT_TRUE(p->getProgramName(i).isEmpty());
    EXPECT_FALSE(p->acceptsMidi());
    EXPECT_FALSE(p->producesMidi());
    EXPECT_FALSE(p->isMidiEffect());
    EXPECT_TRUE(p->hasEditor());
    // Fatal, because getBus gives a null pointer for a bus that does not exist and the names are
    // read through it below.
    ASSERT_EQ(p->getBusCount(true), 1);
    ASSERT_EQ(p->getBusCount(false), 1);
    EXPECT_EQ(p->getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(p->getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(p->getMainBusNumInputChannels(), 2);
    EXPECT_EQ(p->getMainBusNumOutputChannels(), 2);
}

TEST(ProcessorStart, SeriesComeFromTheSettings)
{
    {
        auto p = benchProcessor();
        EXPECT_EQ(p->currentSeries().resistors, qrn::Series::E24);
        EXPECT_EQ(p->currentSeries().capacitors, qrn::Series::E12);
        EXPECT_EQ(p->currentSeries().inductors, qrn::Series::libre);
        EXPECT_EQ(p->currentSeries().pots, qrn::Series::usuelles);
    }
    ui::Prefs prefs;
    prefs.resistors = 96;
    prefs.capacitors = 6;
    prefs.inductors = 12;
    SettingsFile file(prefs);
    auto p = benchProcessor();
    EXPECT_EQ(p->currentSeries().resistors, qrn::Series::E96);
    EXPECT_EQ(p->currentSeries().capacitors, qrn::Series::E6);
    EXPECT_EQ(p->currentSeries().inductors, qrn::Series::E12);
    // There is no setting for pots: seriesFromSettings takes three numbers, and the pots keep the
    // same series whatever these are.
    EXPECT_EQ(p->currentSeries().pots, qrn::Series::usuelles);

    // Numbers that name no known series fall back to the default of their kind: 7 gives E24 for
    // resistors, 9 gives E12 for capacitors, 5 gives libre for inductors. The kinds differ in
    // their fallback, so they cannot share one conversion.
    const struct {
        int r, c, l;
        qrn::Series rs, cs, ls;
    } table[] = {
        {12, 24, 0, qrn::Series::E12, qrn::Series::E24, qrn::Series::libre},
        {48, 12, 5, qrn::Series::E48, qrn::Series::E12, qrn::Series::libre},
        {7, 9, 12, qrn::Series::E24, qrn::Series::E12, qrn::Series::E12},
    };
    for (const auto& t : table) {
        const auto s = plugin::seriesFromSettings(t.r, t.c, t.l);
        EXPECT_EQ(s.resistors, t.rs) << t.r;
        EXPECT_EQ(s.capacitors, t.cs) << t.c;
        EXPECT_EQ(s.inductors, t.ls) << t.l;
        EXPECT_EQ(s.pots, qrn::Series::usuelles);
    }
}

TEST(ProcessorBuses, MonoOrStereoWithAsManyInputsAsOutputs)
{
    auto p = benchProcessor();
    using Set = juce::AudioChannelSet;
    auto layout = [](std::initializer_list<Set> ins, std::initializer_list<Set> outs) {
        juce::AudioProcessor::BusesLayout l;
        for (const auto& s : ins) l.inputBuses.add(s);
        for (const auto& s : outs) l.outputBuses.add(s);
        return l;
    };
    // JUCE compares the number of buses with the processor's own before asking it about the
    // layout, which already refuses the rows with a missing bus. A disabled input is still one
    // bus, with no channels, so that row depends on the processor's own answer.
    const struct {
        const char* what;
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    } cases[] = {
        {"stereo in, stereo out", layout({Set::stereo()}, {Set::stereo()}), true},
        {"mono in, mono out", layout({Set::mono()}, {Set::mono()}), true},
        {"stereo in, mono out", layout({Set::stereo()}, {Set::mono()}), false},
        {"mono in, stereo out", layout({Set::mono()}, {Set::stereo()}), false},
        {"no input, stereo out", layout({}, {Set::stereo()}), false},
        {"disabled input, stereo out", layout({Set::disabled()}, {Set::stereo()}), false},
        {"surround", layout({Set::create5point1()}, {Set::create5point1()}), false},
        {"no buses", layout({}, {}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(p->checkBusesLayoutSupported(c.layout), c.accepted) << c.what;
}

TEST(ProcessorNames, FrenchNamesFollowTheCircuit)
{
    auto p = benchProcessor();
    // A computed name is the label, a blank and the section with its first letter in lower case:
    // "LEVEL" and "Aigu" give "LEVEL aigu". Both FREQ switches share a section and would be equal,
    // hence the numbers; the FREQ knob is in another section and needs none.
    const struct {
        const char* id;
        const char* name;
    } table[] = {
        {"knob1", "LEVEL aigu"},
        {"knob2", "FREQ élevé"},
        {"knob3", "Réglage fin"},  // the description's host name
        {"knob4", "TRIM "},        // no section: the pattern's blank stays
        {"knob5", "Bouton 5 (libre)"},
        {"knob6", "Bouton 6 (libre)"},
        {"switch1", "FREQ aigu 1"},  // equal names numbered in host order
        {"switch2", "FREQ aigu 2"},
        {"switch3", "Sélecteur 3 (libre)"},
        {"switch5", "Sélecteur 5 (libre)"},
        {"gain", "Gain de sortie"},
        {"bypass", "Bypass"},
    };
    for (const auto& t : table) {
        // The expected names hold accented letters as UTF-8, which a juce::String built straight
        // from a char pointer would not decode.
        EXPECT_EQ(p->hostParameter(t.id)->getName(1024), juce::String::fromUTF8(t.name)) << t.id;
    }
    EXPECT_EQ(p->hostParameter("gain")->getName(8), "Gain de ");
    // The limit counts characters, not bytes: "FREQ é" is six characters but seven bytes, and a
    // cut by bytes would split the last letter.
    EXPECT_EQ(p->hostParameter("knob2")->getName(6), juce::String::fromUTF8("FREQ é"));
    // An id that belongs to no parameter comes back unchanged as its own name.
    EXPECT_EQ(p->parameterName("nothing"), "nothing");
}

TEST(ProcessorNames, EqualNamesAreNumberedAcrossKnobsAndSwitches)
{
    // Three equal names (a host name equal to two computed ones), knobs before switches.
    std::string json = qrn_test::kBenchJson;
    const std::string from = R"("hostName": "Réglage fin")";
    // If the bench text no longer held this pair, find would return npos and replace would throw,
    // so the test cannot pass on an unaltered circuit.
    json.replace(json.find(from), from.size(), R"("hostName": "FREQ aigu")");
    const auto read = qrn::loadSchematic(json);
    ASSERT_TRUE(read.ok) << read.error;
    const auto names = plugin::parameterNamesFor(read.schematic, ui::Strings::get());
    // The description lists both switches before knob3, yet knob3 gets number 1: numbering follows
    // the host order, not the order of the controls.
    EXPECT_EQ(names.at("knob3"), "FREQ aigu 1");
    EXPECT_EQ(names.at("switch1"), "FREQ aigu 2");
    EXPECT_EQ(names.at("switch2"), "FREQ aigu 3");
    EXPECT_EQ(names.at("knob1"), "LEVEL aigu");
    EXPECT_EQ(names.at("knob5"), juce::String::fromUTF8("Bouton 5 (libre)"));
    EXPECT_EQ(names.size(), 13u);
}

TEST(ProcessorNames, EnglishSettingsGiveEnglishServiceTextsAndTellTheHost)
{
    ui::Prefs prefs;
    prefs.language = "en";
    SettingsFile file(prefs);
    auto p = benchProcessor();
    EXPECT_EQ(p->hostParameter("knob6")->getName(100), "Knob 6 (unused)");
    EXPECT_EQ(p->hostParameter("switch5")->getName(100), "Switch 5 (unused)");
    EXPECT_EQ(p->hostParameter("gain")->getName(100), "Output gain");
    // Labels and sections still come from the (French) description.
    EXPECT_EQ(p->hostParameter("knob1")->getName(100), "LEVEL aigu");

    {
        // Listening starts after construction, so the names set there are not counted, and the
        // scope ends it before the processor is destroyed.
        qrn_test::HostNotices notices(*p);
        ui::Strings::get().setLanguage("fr");
        p->refreshParameterNames();
        // Names that stay the same are not news: a host rescans every parameter when told.
        p->refreshParameterNames();
        p->useLanguage("fr");
        // The first refresh turns the English names into French and gives the one notice; the
        // second refresh and useLanguage find the same names and add none.
        EXPECT_EQ(notices.names, 1);
    }
    EXPECT_EQ(p->hostParameter("knob6")->getName(100), "Bouton 6 (libre)");
}

TEST(ProcessorNames, SectionFirstLetterLowerCasedInEveryLocale)
{
    // Accented, Greek and Cyrillic capitals take several bytes in UTF-8, so lowering byte by byte
    // with the C library would miss or damage them. Text that is empty, starts with a digit or is
    // already in lower case has to come back unchanged.
    const struct {
        const char* section;
        const char* name;
    } table[] = {
        {"Grave", "grave"}, {"Médium", "médium"}, {"Élevé", "élevé"}, {"Ωmega", "ωmega"},
        {"Жук", "жук"},     {"aigu", "aigu"},     {"", ""},           {"1er", "1er"},
        {"Œuvre", "œuvre"}, {"Ÿ", "ÿ"},
    };
    const char* const locales[] = {"C", "POSIX", "fr_FR.UTF-8", "C.UTF-8", "tr_TR.UTF-8"};
    for (const char* locale : locales) {
        if (std::setlocale(LC_ALL, locale) == nullptr)
            continue;
        for (const auto& t : table) EXPECT_EQ(plugin::sectionName(t.section), t.name) << t.section << " in " << locale;
    }
    std::setlocale(LC_ALL, "C");
    // 0xC3 opens a two-byte sequence such as É; with its second byte missing there is no letter to
    // lower.
    EXPECT_EQ(plugin::sectionName("\xC3"), "\xC3") << "a cut sequence stays as it is";
}

TEST(ProcessorBypass, OnFromOneHalfInTheBlockAndInItsText)
{
    auto p = benchProcessor();
    auto* bypass = p->getBypassParameter();
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    const struct {
        float normalised;
        bool on;
    } cases[] = {{0.0f, false}, {0.49f, false}, {0.5f, true}, {1.0f, true}};
    for (const auto& c : cases) {
        bypass->setValueNotifyingHost(c.normalised);
        buffer.clear();
        // The engine learns of the bypass from the block routine, so a block has to be played
        // before its state is read.
        p->processBlock(buffer, midi);
        EXPECT_EQ(p->view().engine().bypassed(), c.on) << c.normalised;
        // Compared with the text at the nearer end of the range rather than with fixed words, so
        // the check does not depend on the wording.
        EXPECT_EQ(bypass->getText(c.normalised, 100), bypass->getText(c.on ? 1.0f : 0.0f, 100)) << c.normalised;
        const auto* raw = p->view().parameters().getRawParameterValue("bypass");
        EXPECT_EQ(plugin::bypassOn(raw->load()), c.on) << c.normalised;
    }
    // The framework snaps what a host sets to 0 or 1; a raw value of one half can still reach the
    // block routine (written straight into the value, which the parameter tree leaves writable
    // even to a reader), and it must agree with the text.
    for (const auto& c : cases) {
        // Writing to the raw value skips the snapping, so 0.49 and 0.5 reach the block routine as
        // they are and its own threshold decides.
        p->view().parameters().getRawParameterValue("bypass")->store(c.normalised);
        p->processBlock(buffer, midi);
        EXPECT_EQ(p->view().engine().bypassed(), c.on) << "raw " << c.normalised;
    }
}

}  // namespace

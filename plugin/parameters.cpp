/*
 * Turns a circuit description into the names, value texts and layout that a host sees for its
 * parameters. The layout is built while the processor is constructed, whereas the names are
 * computed again at each refresh, so a parameter asks the processor for its name through getName
 * instead of relying on the one it was built with. The ids made from the slot number tie the two
 * together, as they key both the layout and the name map. Knob texts go through std::to_chars and
 * std::from_chars, which ignore the locale.
 */
#include "plugin/parameters.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "core/setup.h"
#include "plugin/processor.h"
#include "texts/utf8.h"
#include "ui/strings.h"

namespace plugin {

namespace {

// Lower case of one code point for the scripts a section name may be written in (Latin with its
// accented letters, Greek, Cyrillic). towlower would consult the process locale, which a host
// sets as it likes: under the "C" locale "Élevé" would stay "Élevé".
char32_t lowerOf(char32_t c)
{
    if (c >= U'A' && c <= U'Z')
        return c + 32;
    // 0xD7 is the multiplication sign, which has no lower case although it lies among the
    // capitals.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c == 0x130)
        return U'i';
    // Capitals and small letters alternate here, capitals on even code points; from 0x139 and from
    // 0x179 they are on odd ones, hence the separate ranges.
    if (c >= 0x100 && c <= 0x137)
        return (c % 2 == 0) ? c + 1 : c;
    if (c >= 0x139 && c <= 0x148)
        return (c % 2 == 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177)
        return (c % 2 == 0) ? c + 1 : c;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x179 && c <= 0x17E)
        return (c % 2 == 1) ? c + 1 : c;
    if (c == 0x386)
        return 0x3AC;
    if (c >= 0x388 && c <= 0x38A)
        return c + 37;
    if (c == 0x38C)
        return 0x3CC;
    if (c == 0x38E || c == 0x38F)
        return c + 63;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    return c;
}

}  // namespace

juce::String knobId(int slot) { return "knob" + juce::String(slot + 1); }
juce::String switchId(int slot) { return "switch" + juce::String(slot + 1); }

std::string sectionName(const std::string& section)
{
    if (section.empty())
        return {};
    // Unsigned, because a plain char may be negative for bytes from 0x80 up and would then pass as
    // ASCII.
    const auto lead = static_cast<unsigned char>(section[0]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || length > section.size())
        return section;  // not UTF-8: left as it is
    // The mask drops the length bits of the lead byte. "É" is C3 89: C3 & 1F gives 3, then (3 <<
    // 6) | 9 gives 0xC9, which lowerOf turns into 0xE9, "é".
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(section[i]);
        if ((next & 0xC0) != 0x80)
            return section;
        c = (c << 6) | (next & 0x3F);
    }
    std::string lowered;
    qrn::appendUtf8(lowered, lowerOf(c));
    return lowered + section.substr(length);
}

ParameterNames parameterNamesFor(const qrn::Schematic& schematic, const ui::Strings& strings)
{
    constexpr int kControls = qrn::kKnobSlots + qrn::kSwitchSlots;
    std::array<juce::String, kControls> ids;
    std::array<juce::String, kControls> names;
    const juce::String pattern = strings.lookup("param.named");
    auto named = [&](const qrn::Control& c) {
        return ui::Strings::replaceArgs(pattern, juce::String::fromUTF8(c.label.c_str()),
                                        juce::String::fromUTF8(sectionName(c.section).c_str()));
    };

    // Knobs fill indices 0 to 5 and switches 6 to 10, the order in which parameterLayout adds
    // them. A negative control index means that the circuit leaves the slot free, and its name
    // then carries the slot number.
    for (int i = 0; i < qrn::kKnobSlots; ++i) {
        ids[i] = knobId(i);
        const int c = schematic.knobControl(i);
        names[i] = c < 0 ? strings.tr("param.knobFree", juce::String(i + 1)) : named(schematic.controls[c]);
    }
    for (int i = 0; i < qrn::kSwitchSlots; ++i) {
        const int k = qrn::kKnobSlots + i;
        ids[k] = switchId(i);
        const int c = schematic.switchControl(i);
        names[k] = c < 0 ? strings.tr("param.switchFree", juce::String(i + 1)) : named(schematic.controls[c]);
    }
    // A name the description gives for hosts replaces the label and section.
    for (const qrn::Control& c : schematic.controls) {
        if (c.hostName.empty())
            continue;
        // The slot is checked against its own kind's count, since a knob slot of 6 would otherwise
        // overwrite the first switch's name.
        const int limit = c.isSwitch ? qrn::kSwitchSlots : qrn::kKnobSlots;
        if (c.slot < 0 || c.slot >= limit)
            continue;
        names[(c.isSwitch ? qrn::kKnobSlots : 0) + c.slot] = juce::String::fromUTF8(c.hostName.c_str());
    }

    // Two parameters a host shows with the same name cannot be told apart in its automation
    // lists: equal names get a number each, in host order.
    std::array<juce::String, kControls> numbered = names;
    std::array<bool, kControls> done{};
    // Groups are compared on the untouched names and the numbers written to the copy, so a number
    // already given cannot affect a later comparison. "Tone", "Bass", "Tone" become "Tone 1",
    // "Bass", "Tone 2".
    for (int k = 0; k < kControls; ++k) {
        if (done[k])
            continue;
        std::vector<int> group;
        for (int j = k; j < kControls; ++j) {
            if (!done[j] && names[j] == names[k])
                group.push_back(j);
        }
        for (int j : group) done[j] = true;
        if (group.size() < 2)
            continue;
        for (std::size_t j = 0; j < group.size(); ++j) {
            numbered[group[j]] = names[k] + " " + juce::String(int(j) + 1);
        }
    }

    ParameterNames result;
    for (int k = 0; k < kControls; ++k) result[ids[k]] = numbered[k];
    result[kGainId] = strings.lookup("param.gain");
    result[kBypassId] = strings.lookup("param.bypass");
    return result;
}

juce::String knobText(float value)
{
    const float shown = value * 10.0f;  // single precision, as hosts have always seen it
    // Room for any finite float in fixed notation: a sign, 39 digits, the point and two decimals
    // make 43.
    char text[48];
    const auto end = std::to_chars(text, text + sizeof text, shown, std::chars_format::fixed, 2);
    if (end.ec != std::errc())
        return "0.00";
    // to_chars writes no terminating zero, so the length has to be passed.
    return juce::String(text, std::size_t(end.ptr - text));
}

float knobValueFromText(const juce::String& text)
{
    std::string typed = text.trim().toStdString();
    std::replace(typed.begin(), typed.end(), ',', '.');
    const char* first = typed.data();
    const char* last = typed.data() + typed.size();
    // from_chars rejects a leading plus sign.
    if (first != last && *first == '+')
        ++first;
    double shown = 0.0;
    // Parsing stops at the first character that does not fit, so "7,5 x" gives 0.75. Text without
    // a number at its start gives 0, and "12" is limited to 1.
    if (std::from_chars(first, last, shown).ec != std::errc())
        shown = 0.0;
    return juce::jlimit(0.0f, 1.0f, float(shown / 10.0));
}

template <typename Base>
juce::String QuarnelNamedParameter<Base>::getName(int maximumStringLength) const
{
    return processor.parameterName(this->getParameterID()).substring(0, maximumStringLength);
}

// The body of getName is visible only in this source file, so each base in use needs its
// instantiation here, including the integer one that QuarnelSwitchParameter derives from.
template class QuarnelNamedParameter<juce::AudioParameterFloat>;
template class QuarnelNamedParameter<juce::AudioParameterInt>;
template class QuarnelNamedParameter<juce::AudioParameterBool>;

juce::AudioProcessorValueTreeState::ParameterLayout parameterLayout(QuarnelProcessor& owner, const qrn::Schematic& kit,
                                                                    double gainDefault)
{
    using Float = QuarnelNamedParameter<juce::AudioParameterFloat>;
    using Bool = QuarnelNamedParameter<juce::AudioParameterBool>;
    // The order of the add calls is the host order. Ids and ranges must stay stable, because saved
    // states find parameters by id and automation stores positions within the range.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    const auto knobAttributes = juce::AudioParameterFloatAttributes()
                                    .withStringFromValueFunction([](float v, int maximumLength) {
                                        const auto text = knobText(v);
                                        // A length of 0 or less means no limit here; substring
                                        // alone would return an empty text.
                                        return maximumLength > 0 ? text.substring(0, maximumLength) : text;
                                    })
                                    .withValueFromStringFunction(knobValueFromText);
    for (int i = 0; i < qrn::kKnobSlots; ++i) {
        const int c = kit.knobControl(i);
        // A free knob starts at 0 and a free switch at 1, its lowest position. The id also serves
        // as the framework's fixed name, which getName overrides.
        const float def = c < 0 ? 0.0f : juce::jlimit(0.0f, 1.0f, float(kit.controls[c].defaultValue));
        layout.add(std::make_unique<Float>(owner, juce::ParameterID{knobId(i), 1}, knobId(i),
                                           juce::NormalisableRange<float>(0.0f, 1.0f, 0.0001f), def, knobAttributes));
    }
    for (int i = 0; i < qrn::kSwitchSlots; ++i) {
        const int c = kit.switchControl(i);
        const int def = c < 0 ? 1 : juce::jlimit(1, 12, int(kit.controls[c].defaultValue));
        layout.add(std::make_unique<QuarnelSwitchParameter>(owner, juce::ParameterID{switchId(i), 1}, switchId(i), 1,
                                                            12, def));
    }
    layout.add(std::make_unique<Float>(owner, juce::ParameterID{kGainId, 1}, kGainId,
                                       juce::NormalisableRange<float>(-24.0f, 48.0f, 0.01f), float(gainDefault),
                                       juce::AudioParameterFloatAttributes().withLabel("dB")));
    layout.add(std::make_unique<Bool>(owner, juce::ParameterID{kBypassId, 1}, kBypassId, false));
    return layout;
}

}  // namespace plugin

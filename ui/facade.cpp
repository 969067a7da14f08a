/*
 * Turns a schematic and its setup into plain lists of sections and items, and supplies the texts
 * and cell rectangles that go with them. facadeSections builds the lists without drawing anything,
 * and facadeKey flattens them into a string by which two layouts can be compared. sectionTitle
 * capitalises a UTF-8 name one code point at a time; frequencyText and positionCell work on their
 * arguments alone, apart from the language texts. Nothing is kept between calls.
 */
#include "ui/facade.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "ui/strings.h"

namespace ui {
namespace {

constexpr juce::juce_wchar kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at `i`, moving `i` past it. A malformed sequence (stray continuation
// byte, bad lead byte, missing continuation, overlong form, surrogate, beyond U+10FFFF) yields
// U+FFFD and skips only the bytes that could still have belonged to it, so that the text after a
// broken byte survives.
juce::juce_wchar nextCodePoint(const std::string& s, std::size_t& i)
{
    // char may be signed, in which case a lead byte such as 0xC3 would be negative and miss every
    // range below.
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    // Needs i < s.size(). At least this one byte is consumed whatever follows, which is what ends
    // the loop in sectionTitle.
    const std::uint8_t lead = byte(i++);
    if (lead < 0x80)
        return lead;

    int extra = 0;
    std::uint32_t cp = 0;
    std::uint32_t lowest = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1Fu;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0Fu;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07u;
        lowest = 0x10000;
    } else
        return kReplacement;

    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed: C3 41 yields U+FFFD and then the
        // letter A.
        if (i >= s.size() || (byte(i) & 0xC0u) != 0x80u)
            return kReplacement;
        // C3 A9 starts with 3, shifts it to 0xC0 and adds 0x29, giving 0xE9.
        cp = (cp << 6) | (byte(i) & 0x3Fu);
        ++i;
    }
    // Lead bytes alone cannot rule these out: E0 80 80 is well formed byte by byte but decodes to
    // 0, below the 0x800 that three bytes must reach.
    if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    return static_cast<juce::juce_wchar>(cp);
}

// Covers ASCII, Latin-1 and two letters whose capitals are not 32 below; other characters pass
// unchanged. 0xF7 is the division sign, not a letter.
juce::juce_wchar capital(juce::juce_wchar c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    if (c == 0x153)
        return 0x152;
    if (c == 0xFF)
        return 0x178;
    return c;
}

juce::String dash() { return juce::String::charToString(0x2014); }

}  // namespace

std::vector<FacadeSection> facadeSections(const qrn::Schematic& schematic, const qrn::Setup& setup)
{
    std::vector<FacadeSection> sections;
    const auto groups = schematic.controlsBySection();
    for (std::size_t j = 0; j < groups.size(); ++j) {
        FacadeSection section;
        // Groups beyond the named sections keep an empty name.
        if (j < schematic.sections.size())
            section.name = schematic.sections[j];
        for (const int index : groups[j]) {
            const qrn::Control& control = schematic.controls[std::size_t(index)];
            FacadeItem item;
            item.control = index;
            item.isSwitch = control.isSwitch;
            item.slot = control.slot;
            if (control.isSwitch) {
                // A linked follower shows the positions its leader leaves enabled.
                int source = control.slot;
                const int link = schematic.linkOfSwitch(control.slot);
                if (qrn::linkIsSet(schematic, setup, link))
                    source = schematic.links[std::size_t(link)].slotA;
                const std::vector<bool>* bits = nullptr;
                // A slot out of range leaves bits null, and then all positions are shown.
                if (source >= 0 && source < qrn::kSwitchSlots)
                    bits = &setup.disabled[std::size_t(source)];
                for (int p = 1; p <= control.positionCount; ++p) {
                    // Positions count from 1 and bits from 0, and a missing bit means enabled:
                    // three positions with the bits false, true give 1 and 3.
                    const bool off = bits != nullptr && std::size_t(p - 1) < bits->size() &&
                                     (*bits)[std::size_t(p - 1)];
                    if (!off)
                        item.positions.push_back(p);
                }
            }
            section.items.push_back(std::move(item));
        }
        // A second pass, since an item needs its right neighbour to exist. Only directly adjacent
        // switches are joined, and the mark goes on the first of the two.
        for (std::size_t k = 1; k < section.items.size(); ++k) {
            FacadeItem& before = section.items[k - 1];
            const FacadeItem& after = section.items[k];
            if (!before.isSwitch || !after.isSwitch)
                continue;
            const int link = schematic.linkOfSwitch(before.slot);
            // The sign test keeps two equal negative results from passing for a shared link.
            if (link >= 0 && link == schematic.linkOfSwitch(after.slot))
                before.link = link;
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

juce::String facadeKey(const std::vector<FacadeSection>& sections)
{
    juce::String key;
    for (const FacadeSection& section : sections) {
        key << juce::String::fromUTF8(section.name.data(), int(section.name.size())) << "|";
        for (const FacadeItem& item : section.items) {
            // Control 4 with positions 1 and 3 and link 2 reads "4:1,3,2;". isSwitch and slot are
            // left out, as they follow from the control index within one schematic.
            key << item.control << ":";
            for (const int p : item.positions) key << p << ",";
            key << item.link << ";";
        }
    }
    return key;
}

juce::String sectionTitle(const std::string& name)
{
    juce::String title;
    std::size_t i = 0;
    while (i < name.size()) title += juce::String::charToString(capital(nextCodePoint(name, i)));
    return title;
}

juce::String frequencyText(double f)
{
    if (!std::isfinite(f) || f <= 0.0)
        return dash();
    const Strings& strings = Strings::get();
    juce::String number;
    const char* unit = "unit.hz";
    // From here on, whole kHz would round to 1000, so 999500 Hz becomes 1.00 MHz.
    if (f >= 999500.0) {
        const double v = f / 1e6;
        number = strings.number(v, v < 9.995 ? 2 : (v < 99.95 ? 1 : 0));
        unit = "unit.mhz";
    } else if (f >= 99950.0) {
        number = strings.number(std::round(f / 1000.0), 0);
        unit = "unit.khz";
    } else if (f >= 9950.0) {
        // Rounds to tenths of a kHz and drops a zero decimal: 12340 gives 12.3, 12000 gives 12.
        const double v = std::round(f / 100.0) / 10.0;
        number = strings.number(v, std::abs(v - std::round(v)) < 1e-9 ? 0 : 1);
        unit = "unit.khz";
    } else {
        // Two significant digits; a value that rounds up to 1000 Hz is written in kHz.
        const int e = int(std::floor(std::log10(f)));
        // The step is the second digit's place: 347 has e = 2 and step 10 and becomes 350; 3.47
        // has e = 0 and becomes 3.5. 996 rounds to 1000 and takes the kHz branch as 1.0.
        const double step = std::pow(10.0, e - 1);
        const double rounded = std::round(f / step) * step;
        if (rounded >= 1000.0) {
            number = strings.number(rounded / 1000.0, 1);
            unit = "unit.khz";
        } else {
            number = strings.number(rounded, e < 1 ? 1 - e : 0);
        }
    }
    return number + " " + strings.lookup(unit);
}

// Up to 8 cells form one column, more form two, with the odd one in the first. Cells are filled
// backwards, so index 0 takes the last: of 9 cells in rows of 5, index 0 has j = 8, column 1, row
// 3, at (78, 145), and index 8 is at (6, 70). Invalid arguments give an empty rectangle, which
// also keeps rows from being zero.
juce::Rectangle<float> positionCell(int shown, int index)
{
    if (shown <= 0 || index < 0 || index >= shown)
        return {};
    const int rows = shown <= 8 ? shown : (shown + 1) / 2;
    const int j = shown - 1 - index;
    const int column = j / rows;
    const int row = j % rows;
    return {6.0f + 72.0f * float(column), 70.0f + 25.0f * float(row), 60.0f, 21.0f};
}

}  // namespace ui

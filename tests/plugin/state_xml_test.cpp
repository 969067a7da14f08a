// The state's XML reading: the root's attributes read outside the framework's parser must come
// out exactly as that parser reads them, for every shape the framework writes and for the odd
// shapes it accepts; declarations and parser-costly texts are refused; the wrapper written is the
// framework's own.

#include "tests/ui/headless.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

#include "plugin/state_xml.h"

namespace {

juce::MemoryBlock wrapText(const std::string& text)
{
    juce::MemoryBlock block;
    const std::uint32_t magic = juce::ByteOrder::swapIfBigEndian(std::uint32_t(0x21324356));
    const std::uint32_t length = juce::ByteOrder::swapIfBigEndian(std::uint32_t(text.size()));
    block.append(&magic, 4);
    block.append(&length, 4);
    block.append(text.data(), text.size());
    block.append("", 1);
    return block;
}

std::unique_ptr<juce::XmlElement> read(const std::string& text)
{
    const auto block = wrapText(text);
    return plugin::readStateXml(block.getData(), int(block.getSize()));
}

TEST(StateXml, RootAttributesReadAsTheFrameworksParserReadsThem)
{
    const char* const cases[] = {
        R"(<Quarnel session="{&quot;a&quot;:&quot;&lt;b&gt; &amp; c&quot;}" schematic="kit"/>)",
        R"(<Quarnel session="&QUOT;&Amp;&aPoS;&LT;&gT;"/>)",
        R"(<Quarnel session="caf&#233; &#xE9;&#X1F600; &#10;&#13;&#9;"/>)",
        R"(<?xml version="1.0" encoding="UTF-8"?> <!-- a comment --> <?pi x?>)"
        R"(<Quarnel   schematic = 'kit'  <!-- between -->  session='it&apos;s "quoted"'><PARAM id="knob1" value="0.5"/></Quarnel>)",
        "<Quarnel session=\"caf\xC3\xA9 \xE2\x82\xAC\"\n\tsetup=\"{}\"></Quarnel>",
        R"(<Quarnel session="" setup="x"/>)",
        // Odd shapes, left to the framework's parser as a whole.
        R"(<Quarnel session="&nbsp;unknown"/>)",
        R"(<Quarnel session="&#0;zero &#xD800; surrogate"/>)",
        R"(<Quarnel session="&#;empty &#x;"/>)",
        R"(<Quarnel session="a&b" schematic="c;"/>)",
        R"(<Quarnel session="one" session="two"/>)",
        R"(<Quarnel session=unquoted/>)",
        R"(<Quarnel session="unterminated/>)",
        "<Quarnel s\xC3\xA9ssion=\"x\"/>",
        R"(< Quarnel session="gap"/>)",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        const auto expected = juce::parseXML(juce::String::fromUTF8(text));
        const auto actual = read(text);
        ASSERT_EQ(actual == nullptr, expected == nullptr);
        if (expected != nullptr) {
            EXPECT_TRUE(actual->isEquivalentTo(expected.get(), false));
            EXPECT_EQ(actual->getStringAttribute("session"), expected->getStringAttribute("session"));
        }
    }
}

// What the framework writes for any text, read back unchanged: every character it escapes.
TEST(StateXml, EveryTextTheFrameworkWritesComesBackUnchanged)
{
    juce::String session;
    for (juce::juce_wchar c = 1; c < 0x300; ++c) session += juce::String::charToString(c);
    session += juce::String::fromUTF8("\xE2\x82\xAC\xF0\x9F\x98\x80");
    juce::XmlElement root("Quarnel");
    root.setAttribute("schematic", "kit");
    root.setAttribute("session", session);
    root.createNewChildElement("PARAM")->setAttribute("value", "<&>");

    juce::MemoryBlock ours, framework;
    plugin::writeStateXml(root, ours);
    juce::AudioProcessor::copyXmlToBinary(root, framework);
    EXPECT_EQ(ours, framework);

    const auto back = plugin::readStateXml(ours.getData(), int(ours.getSize()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getStringAttribute("session"), session);
    EXPECT_TRUE(back->isEquivalentTo(&root, false));
    EXPECT_EQ(plugin::stateTexts(*back).session, session.toStdString());
}

TEST(StateXml, DeclarationsAndParserCostlyTextsAreRefused)
{
    std::string entities = "<Quarnel><PARAM id=\"knob1\" value=\"";
    for (int i = 0; i < 400000; ++i) entities += "&amp;";
    entities += "\"/></Quarnel>";

    const std::pair<const char*, std::string> cases[] = {
        {"entity expanding itself", R"(<!DOCTYPE Quarnel [<!ENTITY a "&&a;">]><Quarnel schematic="&a;"/>)"},
        {"entities of entities",
         R"(<!DOCTYPE Quarnel [<!ENTITY a "x"><!ENTITY b "&a;&a;&a;"><!ENTITY c "&b;&b;&b;">]><Quarnel schematic="&c;"/>)"},
        {"document type alone", R"(<!DOCTYPE Quarnel><Quarnel schematic="kit"/>)"},
        {"document type in lower case", R"(<!doctype Quarnel><Quarnel schematic="kit"/>)"},
        {"entity declaration after the header", R"(<?xml version="1.0"?><!ENTITY a "x"><Quarnel/>)"},
        {"declaration inside the root", R"(<Quarnel><!ENTITY a "x"></Quarnel>)"},
        {"an entity on every byte of a child", entities},
        // The framework's parser would read on past the end of the text, whichever case the x.
        {"cut inside a hexadecimal reference", R"(<Quarnel schematic="kit"><PARAM id="knob1">&#x1F)"},
        {"cut inside a capital-X reference", R"(<Quarnel schematic="kit"><PARAM id="knob1">&#X1F)"},
        {"cut after its x", R"(<Quarnel schematic="&#x)"},
        {"cut after its capital X", R"(<Quarnel schematic="&#X)"},
        // After a whole root the framework's parser stops and would give the root back: the
        // refusal is the reader's own.
        {"cut reference after the root", R"(<Quarnel schematic="kit"/>&#x1F)"},
        {"cut capital-X reference after the root", R"(<Quarnel schematic="kit"/>&#X1F)"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read(text), nullptr);
    }
    // Comments and character data are no declarations.
    EXPECT_NE(read("<!-- c --><Quarnel schematic=\"kit\"><![CDATA[x]]></Quarnel>"), nullptr);
}

TEST(StateXml, ValuesThatAreNoFiniteNumberAreDroppedAsIfMissing)
{
    const auto xml = read(
        R"(<Quarnel><PARAM id="bypass" value="nan"/><PARAM id="gain" value="-inf"/>)"
        R"(<PARAM id="knob1" value="1e999"/><PARAM id="knob2" value="1e39"/>)"
        R"(<PARAM id="knob3" value="0.25"/><PARAM id="knob4" value="abc"/><PARAM id="knob5"/></Quarnel>)");
    ASSERT_NE(xml, nullptr);
    plugin::dropNonFiniteValues(*xml);
    juce::StringArray kept;
    for (auto* child : xml->getChildIterator()) kept.add(child->getStringAttribute("id"));
    // A text that is no number at all reads as 0, which the parameter's range takes.
    EXPECT_EQ(kept.joinIntoString(","), "knob3,knob4,knob5");
}

}  // namespace

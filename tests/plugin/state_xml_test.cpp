// Outside XML read safely: what the framework writes reads as the framework's own parser reads
// it; malformed texts, the ones that broke that parser among them, declarations, deep nesting and
// counts beyond the framework elements' bounds give no XML; texts of many entities read whole. The
// host state read into our own record by its rule (what is kept, dropped or refused); parameter
// values read whatever the locale, those that are no finite number dropped; the wrapper written is
// the framework's own.

#include "tests/ui/headless.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <clocale>
#include <optional>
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

std::unique_ptr<juce::XmlElement> read(const std::string& text) { return plugin::readXmlText(text); }

std::optional<plugin::StateRecord> record(const std::string& text)
{
    const auto block = wrapText(text);
    return plugin::readStateRecord(block.getData(), int(block.getSize()));
}

std::string parametersOf(const plugin::StateRecord& r)
{
    std::string listed;
    for (const auto& p : r.parameters) listed += (listed.empty() ? "" : ",") + p.id + "=" + std::to_string(p.value);
    return listed;
}

// Well-formed texts, as the framework writes them and in the other shapes XML allows: read as the
// framework's own parser reads them (which reads these correctly).
TEST(StateXml, WellFormedTextsReadAsTheFrameworksParserReadsThem)
{
    const char* const cases[] = {
        R"(<Quarnel session="{&quot;a&quot;:&quot;&lt;b&gt; &amp; c&quot;}" schematic="kit"/>)",
        R"(<Quarnel session="caf&#233; &#xE9;&#x1F600; &#10;&#13;&#9;"/>)",
        R"(<?xml version="1.0" encoding="UTF-8"?> <!-- a comment --> <?pi x?>)"
        R"(<Quarnel   schematic = 'kit'    session='it&apos;s "quoted"'><PARAM id="knob1" value="0.5"/></Quarnel>)",
        "<Quarnel session=\"caf\xC3\xA9 \xE2\x82\xAC\"\n\tsetup=\"{}\"></Quarnel>",
        "<Quarnel session=\"line\r\nend\ttab  two\"/>",
        R"(<Quarnel session="" setup="x"/>)",
        R"(<Quarnel><PARAM id="knob1" value="0.5">text &amp; more<![CDATA[<raw>]]></PARAM></Quarnel>)",
        R"(<Quarnel schematic="kit"/>&#x1F)",
        R"(<Quarnel schematic="kit"/><Other/>)",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        const auto expected = juce::parseXML(juce::String::fromUTF8(text));
        ASSERT_NE(expected, nullptr);
        const auto actual = read(text);
        ASSERT_NE(actual, nullptr);
        EXPECT_TRUE(actual->isEquivalentTo(expected.get(), false));
        EXPECT_EQ(actual->getStringAttribute("session"), expected->getStringAttribute("session"));
    }
}

// Texts that are no well-formed XML, or that the framework's elements cannot hold, give no XML,
// the framework parser's own faults among them (inputs its fuzzing found: a read past the text's
// buffer after an entity, texts it never came back from).
TEST(StateXml, MalformedTextsGiveNoXml)
{
    const std::pair<const char*, std::string> cases[] = {
        {"entity after an element", "<Quix>&<Quix>&#x1;1F"},
        {"entity after an element, hex reference inside", "<ux>Qi&<Quix>&#x2;x#F1F"},
        // Texts the framework's parser never came back from.
        {"references and a declaration inside an unclosed element",
         R"(<Quarnel sch1matic="bench" session="&nbsp;&#1;&#xD815;&#;"><PARAM id="knob1" value="1e999<Quarnel )"
         R"(schematic="be{&quot;switch1&quot;:false},&quot;openWires&quo"/><t;:[&quot;w2&quot;,<?xml )"
         R"(version="1.0" encoding="UTF-8"?>ot;C1&quot;:&quot&quot;,&quotQuarn;P2&quot;:&quot;P2&nch">nch"e>)"
         R"(<PAR<PARatic="belnch"><P>AX1F)"},
        {"declaration inside the text of an unclosed element",
         R"(<Quar-nel schematicd="knob0">&gt;************************************t;*******************)"
         R"(*************************************aticd="knob0">&gt;<?xml version="1.0" encoding="UTF-8"?>)"
         R"(el schematic="&a;"/>)"},
        {"reference to a surrogate", R"(<Quarnel session="&#xD800;"/>)"},
        {"reference beyond Unicode", R"(<Quarnel session="&#x110000;"/>)"},
        {"attribute twice", R"(<Quarnel session="one" session="two"/>)"},
        {"unquoted attribute", R"(<Quarnel session=unquoted/>)"},
        {"unterminated attribute", R"(<Quarnel session="unterminated/>)"},
        {"comment between attributes", R"(<Quarnel a="1" <!-- c --> b="2"/>)"},
        {"blank before the name", R"(< Quarnel session="gap"/>)"},
        {"unclosed root", R"(<Quarnel session="x">)"},
        {"mismatched end", R"(<Quarnel><PARAM></Quarnel>)"},
        {"no element", "just text"},
        {"name the framework refuses", "<Quarnel><a\xC3\x97/></Quarnel>"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read(text), nullptr);
    }
}

// What is no reference the parser keeps as it stands, where the framework's parser read some of it
// (its named entities in any letter case, a capital X) and refused names that are not ASCII.
TEST(StateXml, AmpersandsThatAreNoReferenceAreKeptAsText)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<Quarnel session="&QUOT;&Amp;"/>)", "&QUOT;&Amp;"},
        {R"(<Quarnel session="&nbsp;unknown"/>)", "&nbsp;unknown"},
        {R"(<Quarnel session="a&b"/>)", "a&b"},
        {R"(<Quarnel session="&#;empty &#x;"/>)", "&#;empty &#x;"},
        {R"(<Quarnel session="&#X1F600;"/>)", "&#X1F600;"},
        {"<Quarnel s\xC3\xA9ssion=\"x\"/>", nullptr},
    };
    for (const auto& [text, session] : cases) {
        SCOPED_TRACE(text);
        const auto xml = read(text);
        ASSERT_NE(xml, nullptr);
        if (session != nullptr) {
            EXPECT_EQ(xml->getStringAttribute("session"), juce::String::fromUTF8(session));
        } else {
            EXPECT_EQ(xml->getStringAttribute(juce::String::fromUTF8("s\xC3\xA9ssion")), "x");
        }
    }
}

// The parser keeps no stack; the framework's elements recurse per level, and take time that grows
// with the square of an element's children or attributes.
TEST(StateXml, NestingAndCountsBeyondTheFrameworkElementsBoundsGiveNoXml)
{
    const auto repeated = [](const std::string& open, const std::string& piece, int count, const std::string& close) {
        std::string text = open;
        for (int i = 0; i < count; ++i) text += piece;
        return text + close;
    };
    EXPECT_NE(read(repeated("<r>", "<a/>", plugin::kMaxXmlElements - 1, "</r>")), nullptr);
    EXPECT_EQ(read(repeated("<r>", "<a/>", plugin::kMaxXmlElements, "</r>")), nullptr);
    std::string attributes = "<r";
    for (int i = 0; i < plugin::kMaxXmlAttributes; ++i) attributes += " a" + std::to_string(i) + "=\"\"";
    EXPECT_NE(read(attributes + "/>"), nullptr);
    EXPECT_EQ(read(attributes + " b=\"\"/>"), nullptr);
    // Spread over elements, they count alike.
    EXPECT_EQ(read(repeated("<r>", "<a x=\"\" y=\"\"/>", plugin::kMaxXmlAttributes / 2 + 1, "</r>")), nullptr);

    const auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += "<a>";
        for (int i = 0; i < levels; ++i) text += "</a>";
        return text;
    };
    EXPECT_NE(read(nested(64)), nullptr);
    EXPECT_EQ(read(nested(65)), nullptr);
    EXPECT_EQ(read(nested(1000000)), nullptr);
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

    const auto back = plugin::readStateRecord(ours.getData(), int(ours.getSize()));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->texts.session, session.toStdString());
    EXPECT_EQ(back->texts.schematic, "kit");
    const auto xml = read(root.toString(juce::XmlElement::TextFormat().singleLine()).toStdString());
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->isEquivalentTo(&root, false));
}

TEST(StateXml, DeclarationsAndCutTextsAreRefused)
{
    const std::pair<const char*, std::string> cases[] = {
        {"entity expanding itself", R"(<!DOCTYPE Quarnel [<!ENTITY a "&&a;">]><Quarnel schematic="&a;"/>)"},
        {"entities of entities",
         R"(<!DOCTYPE Quarnel [<!ENTITY a "x"><!ENTITY b "&a;&a;&a;"><!ENTITY c "&b;&b;&b;">]><Quarnel schematic="&c;"/>)"},
        {"document type alone", R"(<!DOCTYPE Quarnel><Quarnel schematic="kit"/>)"},
        {"document type in lower case", R"(<!doctype Quarnel><Quarnel schematic="kit"/>)"},
        {"entity declaration after the header", R"(<?xml version="1.0"?><!ENTITY a "x"><Quarnel/>)"},
        {"declaration inside the root", R"(<Quarnel><!ENTITY a "x"></Quarnel>)"},
        // The framework's parser would read on past the end of the text, whichever case the x.
        {"cut inside a hexadecimal reference", R"(<Quarnel schematic="kit"><PARAM id="knob1">&#x1F)"},
        {"cut inside a capital-X reference", R"(<Quarnel schematic="kit"><PARAM id="knob1">&#X1F)"},
        {"cut after its x", R"(<Quarnel schematic="&#x)"},
        {"cut after its capital X", R"(<Quarnel schematic="&#X)"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read(text), nullptr);
    }
    // Comments and character data are no declarations.
    EXPECT_NE(read("<!-- c --><Quarnel schematic=\"kit\"><![CDATA[x]]></Quarnel>"), nullptr);
}

// A text of many entities is read in one pass (the framework's parser copied what it had read at
// every entity, and took hours over this one).
TEST(StateXml, TextOfManyEntitiesIsReadWhole)
{
    std::string text = "<Quarnel><PARAM id=\"knob1\" value=\"";
    for (int i = 0; i < 400000; ++i) text += "&amp;";
    text += "\">";
    for (int i = 0; i < 400000; ++i) text += "&lt;";
    text += "</PARAM></Quarnel>";
    const auto xml = read(text);
    ASSERT_NE(xml, nullptr);
    const auto* child = xml->getChildElement(0);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getStringAttribute("value"), juce::String::repeatedString("&", 400000));
    EXPECT_EQ(child->getAllSubText(), juce::String::repeatedString("<", 400000));
}

TEST(StateXml, ValuesThatAreNoFiniteNumberAreDroppedAsIfMissing)
{
    const auto r = record(
        R"(<Quarnel><PARAM id="bypass" value="nan"/><PARAM id="gain" value="-inf"/>)"
        R"(<PARAM id="knob1" value="1e999"/><PARAM id="knob2" value="1e39"/>)"
        R"(<PARAM id="knob3" value="0.25"/><PARAM id="knob4" value="abc"/><PARAM id="knob5"/></Quarnel>)");
    ASSERT_TRUE(r.has_value());
    // A text that is no number at all reads as 0, which the parameter's range takes; an element
    // without a value is as good as none.
    EXPECT_EQ(parametersOf(*r), "knob3=0.250000,knob4=0.000000");
}

// The state's rule: what the record keeps of a state, and the states it refuses. Nothing the
// framework would interpret goes through (base64 attributes, other elements, anything below a
// parameter), however much of it there is.
struct RecordCase {
    const char* what;
    std::string text;
    bool read;
    const char* schematic;
    const char* session;
    const char* parameters;
};

TEST(StateXml, TheRecordKeepsWhatTheStateHoldsByItsRule)
{
    const RecordCase cases[] = {
        {"as this version writes it",
         R"(<?xml version="1.0" encoding="UTF-8"?> <Quarnel schematic="kit" session="{}" devVersion="1.0">)"
         R"(<PARAM id="knob1" value="0.5"/><PARAM id="gain" value="-3.5"/></Quarnel>)",
         true, "kit", "{}", "knob1=0.500000,gain=-3.500000"},
        {"root in another letter case", R"(<QUARNEL schematic="kit"/>)", true, "kit", "", ""},
        {"another plug-in's root", R"(<Autre schematic="kit"/>)", false, "", "", ""},
        {"a known attribute twice", R"(<Quarnel schematic="a" schematic="b"/>)", false, "", "", ""},
        {"a known attribute in another letter case, dropped", R"(<Quarnel Schematic="a"/>)", true, "", "", ""},
        {"base64 attributes dropped",
         R"(<Quarnel base64:a="2147483647." schematic="kit"><PARAM id="gain" base64:value="2000000000."/></Quarnel>)",
         true, "kit", "", ""},
        {"unknown attributes dropped, even twice", R"(<Quarnel x="1" x="2" schematic="kit"/>)", true, "kit", "", ""},
        {"unknown parameter id dropped", R"(<Quarnel><PARAM id="knob7" value="1"/></Quarnel>)", true, "", "", ""},
        {"the first element of an id kept",
         R"(<Quarnel><PARAM id="knob2" value="0.1"/><PARAM id="knob2" value="0.9"/></Quarnel>)", true, "", "",
         "knob2=0.100000"},
        {"an element without a value gives way to a later one",
         R"(<Quarnel><PARAM id="knob2"/><PARAM id="knob2" value="0.9"/></Quarnel>)", true, "", "", "knob2=0.900000"},
        {"other elements, texts and what lies below a parameter dropped",
         R"(<Quarnel schematic="kit">text<a><PARAM id="knob1" value="1"/></a><param id="knob2" value="1"/>)"
         R"(<PARAM id="knob3" value="0.5"><PARAM id="knob4" value="1"/>x</PARAM><!-- c --></Quarnel>)",
         true, "kit", "", "knob3=0.500000"},
        {"names no XML name of the framework's", "<Quarnel><a\xC3\x97/></Quarnel>", true, "", "", ""},
        {"a known text naming a surrogate", R"(<Quarnel session="&#xD800;"/>)", false, "", "", ""},
        {"an unknown text naming a surrogate, dropped", R"(<Quarnel other="&#xD800;" schematic="kit"/>)", true, "kit",
         "", ""},
        {"malformed", R"(<Quarnel schematic="kit">)", false, "", "", ""},
        {"declaration", R"(<!DOCTYPE Quarnel><Quarnel schematic="kit"/>)", false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = record(c.text);
        ASSERT_EQ(r.has_value(), c.read);
        if (!c.read)
            continue;
        EXPECT_EQ(r->texts.schematic, c.schematic);
        EXPECT_EQ(r->texts.session, c.session);
        EXPECT_EQ(parametersOf(*r), c.parameters);
    }
}

struct ValueCase {
    const char* text;
    bool finite;
    double number;  // when finite
};

// The values as the state's parameter elements hold them, under a locale whose decimal mark is a
// comma when the machine has one.
TEST(StateXml, ParameterValuesAreReadWhateverTheLocale)
{
    const ValueCase cases[] = {
        {"0.5", true, 0.5},
        {"-6.25", true, -6.25},
        {"1", true, 1.0},
        {"1e-05", true, 1e-5},
        {"3.0e38", true, 3.0e38},
        {" \t+0.25", true, 0.25},
        {"0.5abc", true, 0.5},
        {"0,5", true, 0.0},
        {"abc", true, 0.0},
        {"", true, 0.0},
        {"nan", false, 0.0},
        {"-inf", false, 0.0},
        {"infinity", false, 0.0},
        {"1e999", false, 0.0},
        {"1e39", false, 0.0},
        {"-1e39", false, 0.0},
        // An exponent of many digits overflowed the framework's number reading.
        {"1e9222222222222222222222", false, 0.0},
        {"-0.5e-9222222222222222222", false, 0.0},
        {"0.00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
         false, 0.0},
    };
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "fr_FR.UTF-8") == nullptr)
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto number = plugin::parameterValue(c.text);
        ASSERT_EQ(number.has_value(), c.finite);
        if (c.finite) {
            EXPECT_EQ(*number, c.number);
        }
    }
    std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace

// The front panel as read from a description (sections, shown positions, links between columns,
// the key that decides a rebuild), the cell geometry of a switch column, section titles and the
// frequency texts of the cells.

#include "headless.h"

#include <fstream>
#include <limits>
#include <sstream>

#include "core/description_reader.h"
#include "core/setup.h"
#include "ui/facade.h"
#include "ui/strings.h"

namespace {

std::string kitText()
{
    std::ifstream in(std::string(QRN_SOURCE_DIR) + "/resources/quarnelkit.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

qrn::Schematic load(const std::string& json)
{
    auto read = qrn::loadSchematic(json);
    EXPECT_TRUE(read.ok) << read.error;
    return read.schematic;
}

juce::String u(const char* utf8) { return juce::String::fromUTF8(utf8); }

const ui::FacadeItem* itemOfSlot(const std::vector<ui::FacadeSection>& sections, bool isSwitch, int slot)
{
    for (const auto& section : sections)
        for (const auto& item : section.items)
            if (item.isSwitch == isSwitch && item.slot == slot)
                return &item;
    return nullptr;
}

class FacadeTest : public ::testing::Test {
protected:
    void SetUp() override { ui::Strings::get().setLanguage("fr"); }
};

TEST_F(FacadeTest, KitSectionsFollowTheDescription)
{
    const auto kit = load(kitText());
    const auto sections = ui::facadeSections(kit, qrn::defaultSetup(kit));
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].name, "Aigu");
    EXPECT_EQ(sections[1].name, "M\u00e9dium");
    EXPECT_EQ(sections[2].name, "Grave");

    // Grave: BOOST, FREQ BOOST, FREQ CUT, CUT; the two switch columns share the description's
    // only link, carried by the first of them.
    const auto& low = sections[2].items;
    ASSERT_EQ(low.size(), 4u);
    EXPECT_FALSE(low[0].isSwitch);
    EXPECT_TRUE(low[1].isSwitch);
    EXPECT_TRUE(low[2].isSwitch);
    EXPECT_EQ(low[1].link, 0);
    EXPECT_EQ(low[2].link, -1);
    EXPECT_EQ(low[3].link, -1);
    EXPECT_EQ(low[1].control, 6);
    EXPECT_EQ(low[1].slot, 2);
    EXPECT_EQ(low[1].positions.size(), std::size_t(kit.controls[6].positionCount));
    EXPECT_TRUE(low[0].positions.empty());
    for (std::size_t i = 0; i < low[1].positions.size(); ++i) EXPECT_EQ(low[1].positions[i], int(i) + 1);
}

TEST_F(FacadeTest, LinkedColumnsSeparatedByAKnobGetNoLink)
{
    // The reader refuses such a description; the panel must not count on it.
    auto kit = load(kitText());
    for (auto& control : kit.controls) {
        if (control.parameter == "switch4")
            control.order = 4;
        if (control.parameter == "knob5")
            control.order = 3;
    }
    const auto sections = ui::facadeSections(kit, qrn::defaultSetup(kit));
    ASSERT_EQ(sections[2].items.size(), 4u);
    EXPECT_FALSE(sections[2].items[2].isSwitch);
    for (const auto& item : sections[2].items) EXPECT_EQ(item.link, -1);
}

TEST_F(FacadeTest, DisabledPositionsLeaveTheLeaderAndItsLinkedFollower)
{
    const auto kit = load(kitText());
    qrn::Setup setup = qrn::defaultSetup(kit);
    const auto before = ui::facadeSections(kit, setup);
    const int n = kit.controls[6].positionCount;
    ASSERT_GE(n, 3);

    // Slot 2 leads the link and slot 3 follows it.
    ASSERT_EQ(qrn::togglePosition(kit, setup, 2, 2), qrn::kToggleDone);
    const auto linked = ui::facadeSections(kit, setup);
    for (const int slot : {2, 3}) {
        const auto* column = itemOfSlot(linked, true, slot);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->positions.size(), std::size_t(n - 1)) << "slot " << slot;
        EXPECT_EQ(std::count(column->positions.begin(), column->positions.end(), 2), 0) << "slot " << slot;
    }
    EXPECT_NE(ui::facadeKey(linked), ui::facadeKey(before));

    // Unlinked, the follower shows its own positions again (all enabled) and the link stays
    // between the columns: the button is what links them again.
    qrn::setLink(kit, setup, 0, false);
    setup.disabled[3].clear();
    const auto apart = ui::facadeSections(kit, setup);
    EXPECT_EQ(itemOfSlot(apart, true, 3)->positions.size(), std::size_t(n));
    EXPECT_EQ(itemOfSlot(apart, true, 2)->positions.size(), std::size_t(n - 1));
    EXPECT_EQ(itemOfSlot(apart, true, 2)->link, 0);
    EXPECT_NE(ui::facadeKey(apart), ui::facadeKey(linked));

    // Positions of knobs and switches never rebuild the panel.
    qrn::Setup moved = qrn::defaultSetup(kit);
    moved.knobs[0] = 0.1;
    moved.switches[0] = 1;
    EXPECT_EQ(ui::facadeKey(ui::facadeSections(kit, moved)), ui::facadeKey(before));
}

TEST_F(FacadeTest, KeyWritesNamesControlsPositionsAndLinks)
{
    ui::FacadeSection section;
    section.name = "\u00c9lev\u00e9";
    section.items.push_back({3, false, 1, {}, -1});
    section.items.push_back({4, true, 0, {1, 3}, 0});
    EXPECT_EQ(ui::facadeKey({section}), u("\u00c9lev\u00e9|3:-1;4:1,3,0;"));
}

TEST_F(FacadeTest, SectionTitlesInCapitals)
{
    struct Case {
        const char* name;
        const char* title;
    };
    const Case cases[] = {
        {"aigu", "AIGU"},
        {"m\u00e9dium", "M\u00c9DIUM"},
        {"\u0153uvre \u00ff", "\u0152UVRE \u0178"},
        {"\u00e0\u00fe\u00f7", "\u00c0\u00de\u00f7"},  // division sign stays
        {"Grave 2", "GRAVE 2"},
        {"a\xff"
         "b",
         "A\ufffdB"},                  // invalid byte
        {"x\xc3", "X\ufffd"},          // truncated sequence
        {"\xc0\xaf", "\ufffd\ufffd"},  // overlong form
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::sectionTitle(c.name), u(c.title)) << c.name;
}

TEST_F(FacadeTest, FrequencyTexts)
{
    struct Case {
        double hz;
        const char* french;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {1234.0, "1,2 kHz"},  // two significant digits give 1200: kHz
        {99.4, "99 Hz"},       {0.567, "0,57 Hz"},      {12345.0, "12,3 kHz"},    {12000.0, "12 kHz"},
        {123456.0, "123 kHz"}, {2500000.0, "2,50 MHz"}, {25000000.0, "25,0 MHz"}, {150000000.0, "150 MHz"},
        {999.0, "1,0 kHz"},    {9949.0, "9,9 kHz"},     {9950.0, "10 kHz"},       {99949.0, "99,9 kHz"},
        {99950.0, "100 kHz"},  {999499.0, "999 kHz"},   {999500.0, "1,00 MHz"},   {47.0, "47 Hz"},
        {0.0123, "0,012 Hz"},  {0.0, "\u2014"},         {-3.0, "\u2014"},         {nan, "\u2014"},
        {inf, "\u2014"},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::frequencyText(c.hz), u(c.french)) << c.hz;

    ui::Strings::get().setLanguage("en");
    EXPECT_EQ(ui::frequencyText(1234.0), u("1.2 kHz"));
    ui::Strings::get().setLanguage("fr");
}

TEST_F(FacadeTest, PositionCells)
{
    struct Case {
        int shown;
        int index;
        float x;
        float y;
    };
    const Case cases[] = {
        {3, 2, 6, 70},  {3, 1, 6, 95},   {3, 0, 6, 120},  // highest on top
        {8, 0, 6, 245},                                   // eight still in one column
        {9, 8, 6, 70},  {9, 4, 6, 170},                   // positions 9 to 5 in the first column
        {9, 3, 78, 70}, {9, 0, 78, 145},                  // 4 to 1 in the second
        {10, 9, 6, 70}, {10, 5, 6, 170}, {10, 4, 78, 70}, {10, 0, 78, 170},
    };
    for (const auto& c : cases) {
        const auto cell = ui::positionCell(c.shown, c.index);
        EXPECT_EQ(cell, juce::Rectangle<float>(c.x, c.y, 60.0f, 21.0f)) << c.shown << " / " << c.index;
    }
    EXPECT_TRUE(ui::positionCell(3, 3).isEmpty());
    EXPECT_TRUE(ui::positionCell(3, -1).isEmpty());
    EXPECT_TRUE(ui::positionCell(0, 0).isEmpty());
}

}  // namespace

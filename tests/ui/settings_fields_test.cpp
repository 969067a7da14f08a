// Every field of the settings, taken from their one description: written and read back, compared,
// merged with another instance's copy. A field whose reader, writer or merge group is wrong fails
// here under its own key.

#include "headless.h"

#include "ui/prefs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qrn::SettingKind;
using S = qrn::Settings;

// Gives `s` another value than the default in one field; `variant` 0 and 1 give two such values
// where the field has them.
void change(const qrn::SettingField& f, S& s, int variant)
{
    const S defaults;
    switch (f.kind) {
    case SettingKind::flag: {
        const auto m = std::get<bool S::*>(f.member);
        s.*m = !(defaults.*m);
        break;
    }
    case SettingKind::choice:
    case SettingKind::series:
    case SettingKind::named: {
        const auto m = std::get<int S::*>(f.member);
        std::vector<int> others;
        if (f.kind == SettingKind::named) {
            for (const auto& n : f.names)
                if (n.value != defaults.*m)
                    others.push_back(n.value);
        } else {
            for (const int v : f.allowed)
                if (v != defaults.*m)
                    others.push_back(v);
        }
        ASSERT_FALSE(others.empty()) << f.key;
        s.*m = others[static_cast<size_t>(variant) % others.size()];
        break;
    }
    case SettingKind::range: s.*std::get<int S::*>(f.member) = f.allowed[0] + 1 + variant; break;
    case SettingKind::text:
        s.*std::get<std::string S::*>(f.member) = std::string("Zo\xc3\xab \xc2\xab \xce\xa9 \xc2\xbb ") +
                                                  char('a' + variant);
        break;
    case SettingKind::nonEmptyText: s.*std::get<std::string S::*>(f.member) = variant == 0 ? "en" : "de"; break;
    case SettingKind::share: s.*std::get<float S::*>(f.member) = 0.6f + 0.1f * static_cast<float>(variant); break;
    }
}

class SettingsFields : public ::testing::Test {
protected:
    void SetUp() override { ui::Prefs::file().getParentDirectory().deleteRecursively(); }
    void TearDown() override { ui::Prefs::file().getParentDirectory().deleteRecursively(); }
};

TEST_F(SettingsFields, EachFieldIsWrittenWhereItsKeySaysAndReadBack)
{
    for (const auto& f : qrn::settingFields()) {
        SCOPED_TRACE(f.key);
        ui::Prefs p;
        change(f, p, 0);
        EXPECT_FALSE(p == ui::Prefs{}) << "the comparison sees the field";
        ASSERT_TRUE(p.save());
        EXPECT_TRUE(ui::Prefs::load() == p);

        const auto json = juce::JSON::parse(ui::Prefs::file().loadFileAsString());
        const auto holder = f.object == nullptr ? json : json.getProperty(f.object, {});
        EXPECT_TRUE(holder.hasProperty(f.key));
    }
}

TEST_F(SettingsFields, EachFieldMergesWithItsGroup)
{
    const auto fields = qrn::settingFields();
    for (const auto& f : fields) {
        SCOPED_TRACE(f.key);
        const ui::Prefs base;

        // Another instance changed the field; this one did not: the file's value stays.
        ui::Prefs onFile;
        change(f, onFile, 0);
        EXPECT_TRUE(ui::Prefs::merged(onFile, base, base) == onFile);

        // This instance changed the field, and the other one changed every other field: this one's
        // value goes over the file, with the fields of its group; the others keep the file's.
        ui::Prefs mine;
        change(f, mine, 1);
        ui::Prefs others;
        for (const auto& g : fields)
            if (&g != &f)
                change(g, others, 0);
        const auto out = ui::Prefs::merged(others, base, mine);
        for (const auto& g : fields) {
            const bool fromMine = &g == &f || (f.group != qrn::MergeGroup::alone && g.group == f.group);
            EXPECT_TRUE(qrn::sameSetting(g, out, fromMine ? mine : others))
                << g.key << " should come from " << (fromMine ? "this instance" : "the file");
        }
    }
}

}  // namespace

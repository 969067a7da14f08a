#include "ui/prefs.h"

#include "texts/settings_reader.h"

#include <cmath>

namespace ui {
namespace {

constexpr juce::int64 kMaxFileSize = 1 << 20;

juce::String text(const std::string& utf8)
{
    return juce::String::fromUTF8(utf8.data(), static_cast<int>(utf8.size()));
}

Prefs fromValues(const SettingsValues& v)
{
    Prefs p;
    p.palette = v.palette;
    p.language = text(v.language);
    p.curve = v.curve;
    p.reference = v.reference;
    p.phase = v.phase;
    p.other = v.other;
    p.showStored = v.showStored;
    p.author = text(v.author);
    p.company = text(v.company);
    p.contact = text(v.contact);
    p.zoom = v.zoom;
    p.scaleDb = v.scaleDb;
    p.width = v.width;
    p.height = v.height;
    p.controls = v.controls;
    p.response = v.response;
    p.schematic = v.schematic;
    p.schematicShare = v.schematicShare;
    p.resistors = v.resistors;
    p.capacitors = v.capacitors;
    p.inductors = v.inductors;
    return p;
}

}  // namespace

juce::File Prefs::file()
{
    auto folder = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
#if JUCE_MAC
    folder = folder.getChildFile("Application Support");
#endif
    return folder.getChildFile("Orvell").getChildFile("QRN.settings");
}

Prefs Prefs::load()
{
    const auto f = file();
    // A settings file is a few hundred bytes; a huge one is not ours and is not read whole.
    if (!f.existsAsFile() || f.getSize() > kMaxFileSize)
        return {};
    juce::MemoryBlock data;
    if (!f.loadFileAsData(data))
        return {};
    return fromValues(readSettings(std::string_view(static_cast<const char*>(data.getData()), data.getSize())));
}

juce::String Prefs::toJson() const
{
    auto* root = new juce::DynamicObject();
    const juce::var keep(root);
    root->setProperty("format", 1);
    root->setProperty("palette", palette == 1 ? "ambre" : "graphite");
    root->setProperty("language", language);
    root->setProperty("showStored", showStored);

    auto* user = new juce::DynamicObject();
    user->setProperty("author", author);
    user->setProperty("company", company);
    user->setProperty("contact", contact);
    root->setProperty("user", juce::var(user));

    root->setProperty("zoom", zoom);

    auto* layers = new juce::DynamicObject();
    layers->setProperty("curve", curve);
    layers->setProperty("reference", reference);
    layers->setProperty("phase", phase);
    layers->setProperty("other", other);
    root->setProperty("layers", juce::var(layers));

    root->setProperty("scaleDb", scaleDb);

    auto* series = new juce::DynamicObject();
    series->setProperty("resistors", "E" + juce::String(resistors));
    series->setProperty("capacitors", "E" + juce::String(capacitors));
    series->setProperty("inductors", inductors == 12 ? "E12" : "libre");
    root->setProperty("series", juce::var(series));

    root->setProperty("width", width);
    root->setProperty("height", height);

    auto* views = new juce::DynamicObject();
    views->setProperty("controls", controls);
    views->setProperty("response", response);
    views->setProperty("schematic", schematic);
    root->setProperty("views", juce::var(views));

    root->setProperty("schematicShare", static_cast<double>(schematicShare));

    // The framework's writer ends lines with CR LF; the file has line feeds only.
    return juce::JSON::toString(keep).replace("\r\n", "\n");
}

void Prefs::save() const
{
    const auto f = file();
    if (!f.getParentDirectory().createDirectory())
        return;
    f.replaceWithText(toJson(), false, false, "\n");
}

Prefs Prefs::merged(const Prefs& onFile, const Prefs& base, const Prefs& mine)
{
    Prefs out = onFile;
    const auto take = [&](auto member) {
        if (!(mine.*member == base.*member))
            out.*member = mine.*member;
    };
    take(&Prefs::palette);
    take(&Prefs::language);
    take(&Prefs::curve);
    take(&Prefs::reference);
    take(&Prefs::phase);
    take(&Prefs::other);
    take(&Prefs::showStored);
    take(&Prefs::author);
    take(&Prefs::company);
    take(&Prefs::contact);
    take(&Prefs::zoom);
    take(&Prefs::scaleDb);
    take(&Prefs::resistors);
    take(&Prefs::capacitors);
    take(&Prefs::inductors);
    if (mine.width != base.width || mine.height != base.height) {
        out.width = mine.width;
        out.height = mine.height;
    }
    if (mine.controls != base.controls || mine.response != base.response || mine.schematic != base.schematic ||
        std::abs(mine.schematicShare - base.schematicShare) >= 0.0001f) {
        out.controls = mine.controls;
        out.response = mine.response;
        out.schematic = mine.schematic;
        out.schematicShare = mine.schematicShare;
    }
    return out;
}

bool Prefs::operator==(const Prefs& o) const
{
    return palette == o.palette && language == o.language && curve == o.curve && reference == o.reference &&
           phase == o.phase && other == o.other && showStored == o.showStored && author == o.author &&
           company == o.company && contact == o.contact && zoom == o.zoom && scaleDb == o.scaleDb && width == o.width &&
           height == o.height && controls == o.controls && response == o.response && schematic == o.schematic &&
           std::abs(schematicShare - o.schematicShare) < 0.0001f && resistors == o.resistors &&
           capacitors == o.capacitors && inductors == o.inductors;
}

}  // namespace ui

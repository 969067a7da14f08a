#include <BinaryData.h>

#include "core/description_reader.h"
#include "plugin/processor.h"

namespace plugin {

namespace {

// The circuit menu's order; the kit first, so that a new instance starts with it.
constexpr const char* kBuiltIn[] = {
    "quarnelkit_json",          // three-band kit
    "briquepassebas_json",      // low-pass
    "briquepassehaut_json",     // high-pass
    "briquecreux_json",         // notch
    "briquecloche_json",        // bell
    "briqueplateauaigu_json",   // treble shelf
    "briqueplateaugrave_json",  // bass shelf
};

}  // namespace

std::shared_ptr<const qrn::Schematic> loadEmbedded(const char* data, int size)
{
    const std::string text = data != nullptr && size > 0 ? std::string(data, std::size_t(size)) : std::string();
    return std::make_shared<const qrn::Schematic>(qrn::loadSchematic(text).schematic);
}

qrn::DescriptionList builtInDescriptions()
{
    qrn::DescriptionList list;
    for (const char* name : kBuiltIn) {
        int size = 0;
        const char* data = BinaryData::getNamedResource(name, size);
        list.push_back(loadEmbedded(data, size));
    }
    return list;
}

}  // namespace plugin

// Writes the picture of a circuit description as SVG, to look at what the picture builder draws:
//   render_picture description.json out.svg [--dossier] [--title] [--hits] [--width-test] [--used]
// --used dims the parts that the network structure of the default setup leaves unused, as the
// schematic view does. Test-only; not part of the plug-in.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/description_reader.h"
#include "core/setup.h"
#include "picture/picture.h"
#include "sim/structure.h"
#include "tests/picture/picture_svg.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s description.json out.svg [--dossier] [--title] [--hits] [--width-test] [--used]\n",
                     argv[0]);
        return 2;
    }
    const qrn::LoadResult loaded = qrn::loadSchematicFile(argv[1]);
    if (!loaded.ok) {
        std::fprintf(stderr, "%s: %s\n", argv[1], loaded.error.c_str());
        return 1;
    }
    qrn::PictureOptions options;
    bool hits = false;
    bool used = false;
    for (int i = 3; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--dossier"))
            options.dossier = true;
        if (!std::strcmp(argv[i], "--title"))
            options.titleBlock.show = true;
        if (!std::strcmp(argv[i], "--hits"))
            hits = true;
        if (!std::strcmp(argv[i], "--width-test"))
            options.widthTest = true;
        if (!std::strcmp(argv[i], "--used"))
            used = true;
    }
    options.titleBlock.title = loaded.schematic.name;
    options.titleBlock.description = loaded.schematic.description;
    options.titleBlock.schematic = loaded.schematic.name;
    const qrn::Setup setup = qrn::defaultSetup(loaded.schematic);
    std::vector<bool> flags;
    if (used) {
        const auto structure = qrn::buildStructure(loaded.schematic, setup);
        if (structure->ok)
            flags = structure->usedComponents;
    }
    const qrn::Picture picture = qrn::buildPicture(loaded.schematic, setup, flags, options);
    std::ofstream out(argv[2], std::ios::binary);
    out << picture_svg::toSvg(picture, hits);
    return out ? 0 : 1;
}

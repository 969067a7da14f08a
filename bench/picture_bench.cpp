// Cost of the schematic picture on the largest built-in circuit: the view rebuilds it after every
// edit on the message thread (target under 1 ms), and the dossier and the renumbering compute the
// export selection, one network build per switch variant (target under 20 ms).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/description_reader.h"
#include "core/setup.h"
#include "picture/export_selection.h"
#include "picture/picture.h"
#include "sim/structure.h"

namespace {

// The resources sit beside this folder; the largest description is the one with most parts.
const qrn::Schematic& largestBuiltIn()
{
    static const qrn::Schematic largest = [] {
        std::string dir = __FILE__;
        dir = dir.substr(0, dir.find_last_of('/')) + "/../resources/";
        qrn::Schematic best;
        for (const char* name : {"quarnelkit", "briquepassebas", "briquepassehaut", "briquecreux", "briquecloche",
                                 "briqueplateauaigu", "briqueplateaugrave"}) {
            qrn::LoadResult r = qrn::loadSchematicFile(dir + name + ".json");
            if (r.ok && r.schematic.components.size() > best.components.size())
                best = std::move(r.schematic);
        }
        return best;
    }();
    return largest;
}

void viewPicture(benchmark::State& state)
{
    const qrn::Schematic& s = largestBuiltIn();
    if (s.components.empty()) {
        state.SkipWithError("no built-in description found");
        return;
    }
    const qrn::Setup setup = qrn::defaultSetup(s);
    const std::vector<bool> used = qrn::buildStructure(s, setup)->usedComponents;
    qrn::PictureOptions options;
    options.titleBlock.show = true;
    options.titleBlock.title = s.name;
    options.titleBlock.description = s.description;
    for (auto _ : state) {
        qrn::Picture picture = qrn::buildPicture(s, setup, used, options);
        benchmark::DoNotOptimize(picture);
    }
    state.SetLabel(s.id + ", " + std::to_string(s.components.size()) + " components");
}
BENCHMARK(viewPicture)->Unit(benchmark::kMicrosecond);

void exportSelection(benchmark::State& state)
{
    const qrn::Schematic& s = largestBuiltIn();
    if (s.components.empty()) {
        state.SkipWithError("no built-in description found");
        return;
    }
    const qrn::Setup setup = qrn::defaultSetup(s);
    for (auto _ : state) {
        qrn::ExportSelection selection = qrn::exportSelection(s, setup);
        benchmark::DoNotOptimize(selection);
    }
    state.SetLabel(s.id);
}
BENCHMARK(exportSelection)->Unit(benchmark::kMillisecond);

// The dossier's picture: the export selection plus the drawing.
void dossierPicture(benchmark::State& state)
{
    const qrn::Schematic& s = largestBuiltIn();
    if (s.components.empty()) {
        state.SkipWithError("no built-in description found");
        return;
    }
    const qrn::Setup setup = qrn::defaultSetup(s);
    qrn::PictureOptions options;
    options.dossier = true;
    options.titleBlock.show = true;
    for (auto _ : state) {
        qrn::Picture picture = qrn::buildPicture(s, setup, {}, options);
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(dossierPicture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

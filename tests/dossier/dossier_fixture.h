/*
 * Supplies test input and inspects finished documents. builtIn or fromText loads a schematic,
 * input() wraps it with its default setup and the shared fonts, and the two readers at the end
 * search the written bytes as plain text, so they find only what is stored uncompressed. A failed
 * load is recorded as a test failure but does not stop the test.
 */
#pragma once

// A dossier input for a built-in or hand-made description, with the six fonts in memory, and
// readers of the written document's structure.

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/description_reader.h"
#include "dossier/dossier_input.h"

namespace dossier_fixture {

// Binary mode keeps font bytes unchanged on every platform. A file that cannot be opened gives an
// empty string, not an error.
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::shared_ptr<const qrn::Schematic> builtIn(const std::string& file)
{
    const qrn::LoadResult r = qrn::loadSchematicFile(std::string(QRN_SOURCE_DIR) + "/resources/" + file);
    EXPECT_TRUE(r.ok) << file << ": " << r.error;
    return std::make_shared<const qrn::Schematic>(r.schematic);
}

inline std::shared_ptr<const qrn::Schematic> fromText(const std::string& json)
{
    const qrn::LoadResult r = qrn::loadSchematic(json);
    EXPECT_TRUE(r.ok) << r.error;
    return std::make_shared<const qrn::Schematic>(r.schematic);
}

// The fonts are read once for the whole test program.
inline const std::vector<std::string>& fonts()
{
    static const std::vector<std::string> data = [] {
        // The order matters: the cover test loads entry k into the document's font slot k.
        const std::array<const char*, 6> files = {
            "Jost-Regular.ttf",       "Jost-Medium.ttf",          "IBMPlexMono-Regular.ttf",
            "IBMPlexMono-Medium.ttf", "CourierPrime-Regular.ttf", "CourierPrime-Bold.ttf",
        };
        std::vector<std::string> out;
        for (const char* name : files)
            out.push_back(readFile(std::string(QRN_SOURCE_DIR) + "/resources/fonts/" + name));
        return out;
    }();
    return data;
}

inline qrn::DossierInput input(std::shared_ptr<const qrn::Schematic> schematic)
{
    qrn::DossierInput in;
    // The setup is read before the next line moves the pointer away and leaves it null.
    in.setup = qrn::defaultSetup(*schematic);
    in.schematic = std::move(schematic);
    in.product = "Quarnel 5.9.7";
    in.fontData = fonts();
    return in;
}

// Matches do not overlap, and the searched text must not be empty, or the search would never
// advance.
inline std::size_t occurrences(const std::string& bytes, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + what.size())) ++n;
    return n;
}

// The page dictionaries' media boxes in file order: true where a page is wider than high.
inline std::vector<bool> landscapeBoxes(const std::string& bytes)
{
    std::vector<bool> out;
    // Only boxes starting at the origin and spaced exactly like this are found.
    const std::string key = "/MediaBox [ 0 0 ";
    for (std::size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
        const std::size_t from = at + key.size();
        const std::size_t space = bytes.find(' ', from);
        double w = 0.0;
        double h = 0.0;
        // For 842 595 the width is larger, giving true; a square page gives false.
        std::from_chars(bytes.data() + from, bytes.data() + space, w);
        std::from_chars(bytes.data() + space + 1, bytes.data() + bytes.find(' ', space + 1), h);
        out.push_back(w > h);
    }
    return out;
}

}  // namespace dossier_fixture

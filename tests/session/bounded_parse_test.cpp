// The parser of the setup, memory, session and project texts: what the JSON library reads, but of
// every array and object only the first elements or members up to the bound, so that a text of
// empty objects cannot take twenty-five times its size while it is read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/json_objects.h"

namespace qrn::json_objects {
namespace {

// A copy of what the parser keeps (the tests compare and walk it freely).
Json parseBounded(const std::string& text)
{
    ParsedJson document;
    document.parse(text);
    return *document;
}

std::string repeated(const std::string& piece, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += (i > 0 ? "," : "") + piece;
    return text;
}

std::string members(std::size_t from, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += (i > 0 ? ",\"k" : "\"k") + std::to_string(from + i) + "\":0";
    return text;
}

TEST(BoundedParse, TextsWithinTheBoundReadAsTheLibraryReadsThem)
{
    const std::vector<std::string> texts = {
        R"({"a":[1,-2,3.5,1e300,"x",true,false,null,{},[]],"b":{"c":{"d":[[]]}},"e":"\u00e9\ud83c\udf9b"})",
        "[]",
        "0",
        "\"texte\"",
        R"({"a":1,"a":2})",
        R"( { "z" : [ 1 , 2 ] , "y" : { } } )",
        "[" + repeated("{}", kMaxJsonElements) + "]",
        "{" + members(0, kMaxJsonElements) + "}",
    };
    for (const auto& text : texts) {
        const Json bounded = parseBounded(text);
        EXPECT_EQ(bounded, Json::parse(text)) << text.substr(0, 80);
        EXPECT_EQ(bounded.dump(), Json::parse(text).dump()) << text.substr(0, 80);
    }
}

TEST(BoundedParse, WhatIsNoJsonIsDiscarded)
{
    for (const char* text : {"", "{", "[1,]", "{\"a\":1} x", "[1] [2]", "1e400", "{\"a\" 1}", "\"\xff\"", "[01]"}) {
        EXPECT_TRUE(parseBounded(text).is_discarded()) << text;
        EXPECT_TRUE(Json::parse(text, nullptr, false).is_discarded()) << text;
    }
}

// Beyond the bound, elements and members are parsed (the text must still be JSON) and dropped,
// with all they hold; a member already kept may still be given again, as the library keeps the last.
TEST(BoundedParse, ElementsAndMembersBeyondTheBoundAreDroppedWithWhatTheyHold)
{
    const std::size_t k = kMaxJsonElements;
    const Json list = parseBounded("[" + repeated("{}", k) + R"(,{"beyond":[1,{"deeper":[2]}]},[3],4,"five"])");
    ASSERT_TRUE(list.is_array());
    EXPECT_EQ(list.size(), k);
    EXPECT_EQ(list.back(), Json::object());

    const Json object = parseBounded("{" + members(0, k) + R"(,"beyond":{"x":[1,2]},"k0":7,"k1":{"y":1}})");
    ASSERT_TRUE(object.is_object());
    EXPECT_EQ(object.size(), k);
    EXPECT_FALSE(object.contains("beyond"));
    EXPECT_EQ(object["k0"], 7);
    EXPECT_EQ(object["k1"], Json::parse(R"({"y":1})"));

    // The bound is each container's own: a list of full lists keeps each whole.
    const Json nested = parseBounded("{\"a\":[" + repeated("0", k) + "],\"b\":[" + repeated("1", k + 5) + "]}");
    EXPECT_EQ(nested["a"].size(), k);
    EXPECT_EQ(nested["b"].size(), k);

    EXPECT_TRUE(parseBounded("[" + repeated("{}", k) + ",{]").is_discarded()) << "a dropped part is still checked";
}

// Lists nested in a list, each within its own bound, fill the text's bound of values: what comes
// after it is dropped, what came before is kept whole.
TEST(BoundedParse, TheWholeTextKeepsNoMoreValuesThanItsBound)
{
    const std::string inner = "[" + repeated("0", kMaxJsonElements) + "]";
    const std::size_t lists = kMaxJsonValues / (kMaxJsonElements + 1) + 2;
    const Json parsed = parseBounded("[" + repeated(inner, lists) + "]");
    ASSERT_TRUE(parsed.is_array());
    std::size_t values = parsed.size();
    for (const Json& list : parsed) values += list.size();
    EXPECT_EQ(values, kMaxJsonValues);
    EXPECT_EQ(parsed.front().size(), kMaxJsonElements);
    EXPECT_LT(parsed.back().size(), kMaxJsonElements);
}

// A text nesting deeper than the formats' bound is unreadable, in a part kept or in a part dropped:
// the depth at which a document is released is bounded by it.
TEST(BoundedParse, ATextNestingDeeperThanTheBoundIsDiscarded)
{
    const auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    const Json deepest = parseBounded(nested(kMaxJsonNesting));
    EXPECT_EQ(deepest, Json::parse(nested(kMaxJsonNesting)));
    EXPECT_TRUE(parseBounded(nested(kMaxJsonNesting + 1)).is_discarded());
    const std::string full = "[" + repeated("0", kMaxJsonElements);
    EXPECT_FALSE(parseBounded(full + "," + nested(kMaxJsonNesting - 1) + "]").is_discarded());
    EXPECT_TRUE(parseBounded(full + "," + nested(kMaxJsonNesting) + "]").is_discarded()) << "in a part dropped";
    EXPECT_TRUE(parseBounded(R"({"a":)" + nested(kMaxJsonNesting) + "}").is_discarded());
}

}  // namespace
}  // namespace qrn::json_objects

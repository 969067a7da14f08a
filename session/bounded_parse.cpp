// The one parser of the setup, memory, session and project texts: the JSON library's own reader
// (linear, and refusing what is no JSON) driving a builder of ours that keeps the first
// kMaxJsonElements of every array and object, and the first kMaxJsonValues values in all, and
// parses the rest without keeping it. The library's builder keeps everything, some twenty-five
// times the text for a list of empty objects, while the readers use no more than a bounded part.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "session/json_objects.h"

namespace qrn::json_objects {
namespace {

class BoundedBuilder : public nlohmann::json_sax<Json> {
public:
    explicit BoundedBuilder(Json& target) : root(target) {}

    bool null() override { return add(Json(nullptr)); }
    bool boolean(bool v) override { return add(Json(v)); }
    bool number_integer(number_integer_t v) override { return add(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return add(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return add(Json(v)); }
    bool string(string_t& v) override { return add(Json(std::move(v))); }
    bool binary(binary_t&) override { return add(Json(nullptr)); }  // no JSON text holds one

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override
    {
        if (skipping == 0)
            pendingKey = std::move(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // Where the next value goes: null when it is dropped (its container or the text is full). A
    // key seen again replaces its value, as the library's builder does.
    Json* place()
    {
        if (open_.empty())
            return &root;
        Json& parent = *open_.back();
        const bool room = parent.size() < kMaxJsonElements || (parent.is_object() && parent.contains(pendingKey));
        if (!room || kept == kMaxJsonValues)
            return nullptr;
        ++kept;
        if (parent.is_array()) {
            parent.push_back(Json());
            return &parent.back();
        }
        return &parent[pendingKey];
    }

    bool add(Json value)
    {
        if (skipping > 0)
            return true;
        if (Json* at = place())
            *at = std::move(value);
        return true;
    }

    bool open(Json container)
    {
        // Deeper than any text of these formats: unreadable, and the release's recursion bounded.
        if (open_.size() + skipping >= kMaxJsonNesting)
            return false;
        if (skipping > 0) {
            ++skipping;
            return true;
        }
        Json* at = place();
        if (!at) {
            skipping = 1;
            return true;
        }
        *at = std::move(container);
        open_.push_back(at);
        return true;
    }

    bool close()
    {
        if (skipping > 0)
            --skipping;
        else
            open_.pop_back();
        return true;
    }

    Json& root;
    std::vector<Json*> open_;  // the containers being filled, innermost last
    std::string pendingKey;
    std::size_t skipping = 0;  // depth inside a dropped value
    std::size_t kept = 0;      // values kept below the root
};

}  // namespace

void ParsedJson::releaseJson(Json& v) noexcept
{
    if (v.is_array()) {
        auto& elements = v.get_ref<Json::array_t&>();
        for (Json& element : elements) releaseJson(element);
        elements.clear();
    } else if (v.is_object()) {
        auto& members = v.get_ref<Json::object_t&>();
        for (auto& member : members) releaseJson(member.second);
        members.clear();
    }
}

void ParsedJson::parse(const std::string& text)
{
    releaseJson(value);
    value = Json();
    BoundedBuilder builder(value);
    if (!Json::sax_parse(text, &builder)) {
        releaseJson(value);
        value = Json(Json::value_t::discarded);
    }
}

}  // namespace qrn::json_objects

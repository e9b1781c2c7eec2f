#include "shell/page_json.h"

#include <unordered_map>
#include <vector>

namespace qvx {
namespace {

// Builds the value as the parser reads it. The library's own builder looks up every key of an
// object among the members already there, one by one, when objects keep their order: a page
// could make that quadratic with one object of many keys. Here each open object keeps an index.
class BoundedBuilder final : public nlohmann::json_sax<Json> {
public:
    bool null() override { return add(Json(nullptr)); }
    bool boolean(bool value) override { return add(Json(value)); }
    bool number_integer(number_integer_t value) override { return add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return add(Json(value)); }
    bool string(string_t& value) override { return add(Json(std::move(value))); }
    bool binary(binary_t& value) override { return add(Json::binary(std::move(value))); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& key) override
    {
        m_open.back().key = std::move(key);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const Json::exception&) override
    {
        m_invalid = true;
        return false;
    }

    bool too_deep() const { return m_too_deep; }
    bool invalid() const { return m_invalid; }
    Json take() { return std::move(m_root); }

private:
    struct Open {
        Json* container;
        std::string key;  // the member the next value is for, in an object
        std::unordered_map<std::string, std::size_t> members;
    };

    // Places a value in the innermost open container (or as the whole value) and answers where.
    Json* place(Json value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Open& open = m_open.back();
        if (open.container->is_array()) {
            open.container->push_back(std::move(value));
            return &open.container->back();
        }
        Json::object_t& members = open.container->get_ref<Json::object_t&>();
        auto [found, added] = open.members.try_emplace(open.key, members.size());
        if (!added) {
            Json& earlier = (members.begin() + std::ptrdiff_t(found->second))->second;
            earlier = std::move(value);
            return &earlier;
        }
        members.emplace_back(std::move(open.key), std::move(value));
        return &members.back().second;
    }

    bool add(Json value)
    {
        place(std::move(value));
        return true;
    }

    bool open(Json container)
    {
        if (m_open.size() >= kMaxJsonDepth) {
            m_too_deep = true;
            return false;
        }
        // Only the innermost container grows, so the pointers to the outer ones stay valid.
        m_open.push_back({place(std::move(container)), {}, {}});
        return true;
    }

    bool close()
    {
        m_open.pop_back();
        return true;
    }

    Json m_root;
    std::vector<Open> m_open;
    bool m_too_deep = false;
    bool m_invalid = false;
};

}

std::string too_deep_text()
{
    return "nests arrays and objects more than " + std::to_string(kMaxJsonDepth) + " levels deep";
}

Result<Json> parse_page_json(std::string_view text)
{
    BoundedBuilder builder;
    bool parsed = Json::sax_parse(text.begin(), text.end(), &builder);
    if (builder.too_deep())
        return Error{too_deep_text()};
    if (!parsed || builder.invalid())
        return Error{"is not valid JSON"};
    return builder.take();
}

bool nests_deeper_than(const Json& value, std::size_t levels)
{
    if (!value.is_structured())
        return false;
    if (levels == 0)
        return true;
    for (const Json& element : value) {
        if (nests_deeper_than(element, levels - 1))
            return true;
    }
    return false;
}

}

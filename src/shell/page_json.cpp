#include "shell/page_json.h"

#include <optional>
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

// The value of the four hex digits at `at`, if there are four.
std::optional<unsigned> hex_unit(std::string_view text, std::size_t at)
{
    if (at + 4 > text.size())
        return std::nullopt;
    unsigned unit = 0;
    for (char c : text.substr(at, 4)) {
        unsigned digit = c >= '0' && c <= '9'   ? unsigned(c - '0')
                         : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                         : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10)
                                                : 16u;
        if (digit == 16)
            return std::nullopt;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool is_high_surrogate(unsigned unit)
{
    return (unit & 0xFC00) == 0xD800;
}

bool is_low_surrogate(unsigned unit)
{
    return (unit & 0xFC00) == 0xDC00;
}

// JSON.stringify writes half of a surrogate pair (a name pasted with a broken emoji) as an
// escape such as \ud83d, which names no character and which the JSON library refuses. The
// page's own text handling shows such a half as U+FFFD, the replacement character, and so does
// the host: answers the text with each lone half's escape written as \ufffd (of the same
// length), or nothing when the text holds none. Escapes are found by walking from backslash to
// backslash, so that an escaped backslash followed by "ud800" is left as the text it is.
std::optional<std::string> with_lone_surrogates_replaced(std::string_view text)
{
    std::optional<std::string> mended;
    std::size_t at = text.find('\\');
    while (at != std::string_view::npos && at + 1 < text.size()) {
        std::size_t next = at + 2;
        if (text[at + 1] == 'u') {
            if (std::optional<unsigned> unit = hex_unit(text, at + 2)) {
                next = at + 6;
                bool paired = false;
                if (is_high_surrogate(*unit) && text.substr(at + 6, 2) == "\\u") {
                    std::optional<unsigned> second = hex_unit(text, at + 8);
                    paired = second && is_low_surrogate(*second);
                    if (paired)
                        next = at + 12;
                }
                if (!paired && (is_high_surrogate(*unit) || is_low_surrogate(*unit))) {
                    if (!mended)
                        mended.emplace(text);
                    mended->replace(at + 2, 4, "fffd");
                }
            }
        }
        at = text.find('\\', next);
    }
    return mended;
}

}

std::string too_deep_text()
{
    return "nests arrays and objects more than " + std::to_string(kMaxJsonDepth) + " levels deep";
}

Result<Json> parse_page_json(std::string_view text)
{
    std::optional<std::string> mended = with_lone_surrogates_replaced(text);
    if (mended)
        text = *mended;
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

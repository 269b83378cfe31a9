// The ads service's settings file, <data>/ads-service.json:
//   {"fill": 1.0, "latency": 0.5, "failure": "none", "consent": "not-required",
//    "form": true, "consent_failure": "none"}
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/ads/ads_service.h"
#include "platform/json/json_text.h"

namespace fb::ads {

namespace {

// 0, 1, 60: bounds as a person writes them.
std::string plain(double v) {
    // Default stream formatting drops trailing zeros, so 60.0 gives "60" where std::to_string
    // would give "60.000000".
    std::ostringstream out;
    out << v;
    return out.str();
}

// Always throws; [[noreturn]] lets named() end on a call to it without a return statement.
[[noreturn]] void bad(const std::string& file, const std::string& field, const std::string& what) {
    throw std::runtime_error(file + ": field \"" + field + "\": " + what);
}

double number_in(const nlohmann::json& j, const std::string& file, const std::string& field,
                 double lo, double hi) {
    // Tested before get<double>(), which on a string would throw the library's own error, without
    // the file and field.
    if (!j.is_number()) bad(file, field, std::string("expected a number, got ") + j.type_name());
    const double v = j.get<double>();
    // Both bounds are allowed: for 0 to 60, 60 passes and 60.5 is refused. NaN needs the isfinite
    // test because it compares false with either bound.
    if (!std::isfinite(v) || v < lo || v > hi)
        bad(file, field, "expected a number from " + plain(lo) + " to " + plain(hi));
    return v;
}

// Matches the text against name_of(e) for the listed values, so the accepted words and the words
// in the error come from one source.
template <class E, class NameOf>
E named(const nlohmann::json& j, const std::string& file, const std::string& field,
        std::initializer_list<E> values, NameOf name_of) {
    std::string names;
    // A value that is not a string skips the search and ends in the same error as an unknown word.
    if (j.is_string())
        for (E e : values)
            if (j.get<std::string>() == name_of(e)) return e;
    for (E e : values) names += std::string(names.empty() ? "" : ", ") + name_of(e);
    // dump() keeps the quotes of a string, so "3" and 3 read differently in the message.
    bad(file, field, "expected one of " + names + ", got " + j.dump());
}

}  // namespace

ServiceSettings parse_settings(const std::string& json_text, const std::string& file) {
    nlohmann::json j;
    std::string error;
    if (!parse_json_text(json_text, file, j, error)) throw std::runtime_error(error);
    if (!j.is_object()) throw std::runtime_error(file + ": expected an object");
    ServiceSettings s;
    // Walks the keys present instead of looking up the known ones, so a misspelt key is caught. A
    // field left out keeps its ServiceSettings default.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const auto& v = it.value();
        if (key == "fill")
            s.fill = number_in(v, file, key, 0, 1);
        else if (key == "latency")
            s.latency = number_in(v, file, key, 0, 60);
        else if (key == "failure")
            s.failure = named(
                v, file, key,
                {Failure::None, Failure::Load, Failure::Show, Failure::Init, Failure::DoubleReward},
                failure_name);
        else if (key == "consent")
            s.consent = named(v, file, key,
                              {ConsentStatus::Unknown, ConsentStatus::NotRequired,
                               ConsentStatus::Required, ConsentStatus::Obtained},
                              consent_status_name);
        else if (key == "form") {
            if (!v.is_boolean()) bad(file, key, "expected true or false, got " + v.dump());
            s.form_available = v.get<bool>();
        } else if (key == "consent_failure")
            s.consent_failure = named(v, file, key,
                                      {ConsentFailure::None, ConsentFailure::Update,
                                       ConsentFailure::Load, ConsentFailure::Show},
                                      consent_failure_name);
        else
            bad(file, key,
                "unknown field (known: fill, latency, failure, consent, form, "
                "consent_failure)");
    }
    return s;
}

}  // namespace fb::ads

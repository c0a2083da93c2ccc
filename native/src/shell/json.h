#pragma once
// One JSON type for the whole native side: objects keep the order in which
// their keys were written, so what is sent across serialises in its declared
// key order.
#include <nlohmann/json.hpp>

namespace tavro {
using Json = nlohmann::ordered_json;
}

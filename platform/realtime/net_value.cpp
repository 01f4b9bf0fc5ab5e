/*
 * Converts a travelling value between its viewing and its owning form, and reads typed entries
 * from a property set. Both conversions visit the variant and change only the string alternative;
 * the typed readers share one lookup that treats an absent key and a wrong type alike.
 */
#include "platform/realtime/net_value.h"

namespace skirmish {

std::string_view netTypeName(NetType type) {
  switch (type) {
    case NetType::Int:
      return "int";
    case NetType::Float:
      return "float";
    case NetType::Bool:
      return "bool";
    case NetType::String:
      return "string";
  }
  return "unknown";
}

// The cast holds because NetType's numbers follow the order of the variant's alternatives: a bool
// sits at index 2, which is NetType::Bool. Reorder them only together.
NetType netTypeOf(const NetArg& arg) { return static_cast<NetType>(arg.index()); }
NetType netTypeOf(const PropertyValue& value) { return static_cast<NetType>(value.index()); }

PropertyValue toProperty(const NetArg& arg) {
  return std::visit(
      [](const auto& v) -> PropertyValue {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string_view>) {
          return std::string(v);
        } else {
          return v;
        }
      },
      arg);
}

// A string result views the text inside `value`, so it dangles once that property is changed or
// destroyed.
NetArg toArg(const PropertyValue& value) {
  return std::visit(
      [](const auto& v) -> NetArg {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
          return std::string_view(v);
        } else {
          return v;
        }
      },
      value);
}

namespace {
// Types are not converted: an int32 3 read through propertyFloat gives the fallback.
template <class T>
const T* findTyped(const Properties& props, std::string_view key) {
  auto it = props.find(key);
  return it == props.end() ? nullptr : std::get_if<T>(&it->second);
}
}  // namespace

int propertyInt(const Properties& props, std::string_view key, int fallback) {
  const auto* v = findTyped<std::int32_t>(props, key);
  return v != nullptr ? *v : fallback;
}

bool propertyBool(const Properties& props, std::string_view key, bool fallback) {
  const auto* v = findTyped<bool>(props, key);
  return v != nullptr ? *v : fallback;
}

float propertyFloat(const Properties& props, std::string_view key, float fallback) {
  const auto* v = findTyped<float>(props, key);
  return v != nullptr ? *v : fallback;
}

std::string propertyString(const Properties& props, std::string_view key, std::string_view fallback) {
  const auto* v = findTyped<std::string>(props, key);
  return v != nullptr ? *v : std::string(fallback);
}

}  // namespace skirmish

#pragma once
// The values that travel: message arguments and property values. Both are one of int32,
// float, bool or string; arguments hold strings as views (they live for one call), while
// properties own theirs (the room keeps them).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace skirmish {

enum class NetType : std::uint8_t { Int = 0, Float = 1, Bool = 2, String = 3 };
std::string_view netTypeName(NetType type);

// A message argument. A string argument views text owned by the caller (when sending) or
// by the packet being handled (when receiving): copy it to keep it past the call.
using NetArg = std::variant<std::int32_t, float, bool, std::string_view>;
NetType netTypeOf(const NetArg& arg);

// A property value; owns its text.
using PropertyValue = std::variant<std::int32_t, float, bool, std::string>;
NetType netTypeOf(const PropertyValue& value);
PropertyValue toProperty(const NetArg& arg);
NetArg toArg(const PropertyValue& value);

// Room or player properties by key. Ordered, so encodings and logs are stable.
using Properties = std::map<std::string, PropertyValue, std::less<>>;

// Typed reads of a property set; the fallback when the key is absent or of another type.
int propertyInt(const Properties& props, std::string_view key, int fallback);
bool propertyBool(const Properties& props, std::string_view key, bool fallback);
float propertyFloat(const Properties& props, std::string_view key, float fallback);
std::string propertyString(const Properties& props, std::string_view key, std::string_view fallback = {});

}  // namespace skirmish

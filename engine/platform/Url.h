#pragma once
// The links the game may hand to the browser: http and https only. Anything else (file:,
// javascript:, intent:, custom schemes) could run code or leak local data, so it is refused.
#include <string_view>

namespace engine {

// True for "http://host..." and "https://host..." (scheme in any case) with a non-empty rest
// and no whitespace or control characters anywhere.
bool IsOpenableUrl(std::string_view url);

}  // namespace engine

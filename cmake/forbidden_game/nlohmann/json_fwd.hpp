// Game code reads level data through registered fields (platform/data/registry.h), never
// through the JSON library: that stays inside the engine (platform/data/json.h).
#error "nlohmann/json_fwd.hpp is the engine's business: register a field, or read it through an engine loader"

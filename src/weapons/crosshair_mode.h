#pragma once

namespace game {

// The two looks of the crosshair: the normal one, and the one shown while a
// usable button is aimed at.
enum class CrosshairMode { Normal = 0, Button = 1 };

}  // namespace game

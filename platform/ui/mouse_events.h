/*
 * Mouse button and button-state types, plus handler signatures that pass the sender, the flags and
 * the coordinates.
 */
#pragma once

#include "ui/component.h"

#include <functional>

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Only the mouse button concerned; no keyboard state.
enum TShiftStateFlag : unsigned { ssLeft = 1, ssRight = 2, ssMiddle = 4 };
using TShiftState = unsigned;

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

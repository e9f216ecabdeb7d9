#pragma once
// Image: one picture of an icon list or a toolbar; the plain pixel data of platform/graphics.
#include "platform/graphics/image.h"

namespace lumaro::ui {

using Image = graphics::Image;

}  // namespace lumaro::ui

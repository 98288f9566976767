#pragma once
// Marks a course scene as an elimination; it carries no behaviour (the course's ModGame says
// how the match is played).
#include "platform/engine/Component.h"

namespace tarrow {

class mod_Elimination : public Component {};

}  // namespace tarrow

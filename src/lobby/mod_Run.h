#pragma once
// Marks a course scene as a race; it carries no behaviour (the course's ModGame says how
// the match is played).
#include "platform/engine/Component.h"

namespace tarrow {

class mod_Run : public Component {};

}  // namespace tarrow
